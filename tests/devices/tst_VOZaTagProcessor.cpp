// The formatting-tag engine: scanning, lookup, blocks, the pass-through modes and the tag list.
#include <VOZaPosPrinter.h>
#include <VOZaTagProcessor.h>

#include <QStringList>
#include <gtest/gtest.h>

#include <ImpressoraEpsonTeste.h>
#include <TextosHostis.h>

namespace {

// A processor with the plain tags <n> and </n>, the blocks <ce> and <ignorar_tags>, and events that
// make every translation visible. <n> becomes "</n>", so a second scan of replaced text would show.
struct Processador {
    TVOZaTagProcessor p;
    QList<QByteArray> blocosVistos;  // tag and content as the block event saw them

    Processador()
    {
        p.AddTags({"<n>", "</n>"}, {QStringLiteral("Liga Negrito"), QStringLiteral("Desliga Negrito")}, false);
        p.AddTags({"<ce>", "<ignorar_tags>"}, {QStringLiteral("Texto Centralizado")}, true);
    }

    void ligarEventos()
    {
        p.OnTraduzirTag = [](const QByteArray& tag, QByteArray& saida) {
            if (tag == "<n>")
                saida = "</n>";
            else if (tag == "</n>")
                saida = "OFF";
        };
        p.OnTraduzirTagBloco = [this](const QByteArray& tag, const QByteArray& conteudo, QByteArray& saida) {
            blocosVistos.append(tag + "|" + conteudo);
            saida = "{" + conteudo + "}";
        };
    }
};

}  // namespace

TEST(VOZaTagProcessor, NomeDaTagNormalizado)
{
    const struct {
        const char* dado;
        const char* nome;
    } casos[] = {
        {"CE", "<ce>"}, {" <N> ", "<n>"}, {"b>", "<b>"}, {"<x", "<x>"}, {"</Linha_Simples>", "</linha_simples>"},
    };
    for (const auto& c : casos) {
        TVOZaTag t;
        t.setNome(c.dado);
        EXPECT_EQ(t.Nome(), QByteArray(c.nome)) << c.dado;
        EXPECT_EQ(t.Tamanho(), int(qstrlen(c.nome)));
    }
}

// Each row: input and the expected output with both events set.
TEST(VOZaTagProcessor, TraduzComEventos)
{
    const struct {
        const char* entrada;
        const char* saida;
    } casos[] = {
        // unknown tags stay as written; names are case-insensitive
        {"a<zz>b<N>c", "a<zz>b</n>c"},
        // a replacement is not scanned again
        {"<n><n>", "</n></n>"},
        {"x</n>y", "xOFFy"},
        // blocks get their content already translated; an upper-case closing tag closes them
        {"<ce>a<n>b</CE>!", "{a</n>b}!"},
        {"<CE></ce>", "{}"},
        // a block without its closing tag is dropped and what follows is still scanned
        {"<ce>abc<n>", "abc</n>"},
        // the first closing tag ends a block: the inner opening is unclosed inside the content,
        // and the second closing tag, not registered, stays
        {"<ce>a<ce>b</ce>c</ce>", "{ab}c</ce>"},
        // a closing tag that is not registered stays as written
        {"x</ce>", "x</ce>"},
        // ignored block: content exactly as written, tags included
        {"<ignorar_tags><n><ce>x</ce></ignorar_tags><n>", "<n><ce>x</ce></n>"},
        // stray "<": the tag starts at the last "<" before the first ">"
        {"a < b <n>c", "a < b </n>c"},
        {"<<<n>", "<<</n>"},
        // a "<" with no ">" after it ends the scan
        {"<n>1 < 2", "</n>1 < 2"},
        {"1 > 0 <n", "1 > 0 <n"},
        {"", ""},
    };
    for (const auto& c : casos) {
        Processador pr;
        pr.ligarEventos();
        EXPECT_EQ(pr.p.DecodificarTagsFormatacao(c.entrada), QByteArray(c.saida)) << c.entrada;
    }
}

TEST(VOZaTagProcessor, BlocoIgnoradoNaoChamaOEventoDeBloco)
{
    Processador pr;
    pr.ligarEventos();
    pr.p.DecodificarTagsFormatacao("<ignorar_tags><ce>x</ce></ignorar_tags><ce><n>y</ce>");
    // Only the second <ce> reached the event, with its content translated.
    ASSERT_EQ(pr.blocosVistos.size(), 1);
    EXPECT_EQ(pr.blocosVistos[0], QByteArray("<ce>|</n>y"));
}

// Without events, with IgnorarTags (events set or not) and with TraduzirTags off.
TEST(VOZaTagProcessor, ModosSemTraducao)
{
    const QByteArray entrada = "<n>a<zz><CE>b<n>c</ce>d<ce>e";
    const QByteArray semTraducao = "a<zz>b<n>cde";

    {
        Processador pr;
        EXPECT_EQ(pr.p.DecodificarTagsFormatacao(entrada), semTraducao);
    }
    for (bool comEventos : {false, true}) {
        Processador pr;
        if (comEventos)
            pr.ligarEventos();
        pr.p.IgnorarTags = true;
        EXPECT_EQ(pr.p.DecodificarTagsFormatacao(entrada), semTraducao) << comEventos;
        EXPECT_TRUE(pr.blocosVistos.isEmpty());
    }
    {
        Processador pr;
        pr.ligarEventos();
        pr.p.TraduzirTags = false;
        EXPECT_EQ(pr.p.DecodificarTagsFormatacao(entrada), entrada);
    }
}

// The block event's out-argument starts as the untranslated content: an event that leaves it alone
// gives the raw content.
TEST(VOZaTagProcessor, BlocoSemMudancaDevolveConteudoCru)
{
    Processador pr;
    pr.ligarEventos();
    QByteArray visto;
    pr.p.OnTraduzirTagBloco = [&](const QByteArray&, const QByteArray& conteudo, QByteArray&) { visto = conteudo; };
    EXPECT_EQ(pr.p.DecodificarTagsFormatacao("<ce>a<n></ce>"), QByteArray("a<n>"));
    EXPECT_EQ(visto, QByteArray("a</n>"));
}

TEST(VOZaTagProcessor, TraduzirTagDiretoETagVazia)
{
    Processador pr;
    pr.ligarEventos();
    EXPECT_EQ(pr.p.TraduzirTag(""), QByteArray());
    EXPECT_EQ(pr.p.TraduzirTag("<n>"), QByteArray("</n>"));
    EXPECT_EQ(pr.p.TraduzirTagBloco("", "a<n>"), QByteArray("a<n>"));
    EXPECT_EQ(pr.p.TraduzirTagBloco("<ignorar_tags>", "a<n>"), QByteArray("a<n>"));
    pr.p.IgnorarTags = true;
    EXPECT_EQ(pr.p.TraduzirTag("<n>"), QByteArray());
}

TEST(VOZaTagProcessor, RegistroDuplicadoAchaOPrimeiro)
{
    TVOZaTagProcessor p;
    p.AddTags({"<qrcode>"}, {QStringLiteral("primeiro")}, true);
    p.AddTags({"<x>", "<QRCODE>"}, {QStringLiteral("x")}, false);
    ASSERT_EQ(p.Tags().Count(), 3);
    EXPECT_EQ(p.Tags()[2]->Ajuda, QString());  // no help text at that index
    const TVOZaTag* t = p.Tags().AcharTag("<QrCode>");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Sequencia, 1);
    EXPECT_TRUE(t->EhBloco);
    EXPECT_EQ(p.Tags().AcharTag("<y>"), nullptr);
}

TEST(VOZaTagProcessor, RetornarTags)
{
    Processador pr;
    QStringList l{QStringLiteral("velho")};
    pr.p.RetornarTags(l, true);
    EXPECT_EQ(l, QStringList({QStringLiteral("<n> - Liga Negrito"), QStringLiteral("</n> - Desliga Negrito"),
                              QStringLiteral("<ce> - Bloco - Texto Centralizado"),
                              QStringLiteral("<ignorar_tags> - Bloco - ")}));
    pr.p.RetornarTags(l, false);
    EXPECT_EQ(l, QStringList({QStringLiteral("<n>"), QStringLiteral("</n>"), QStringLiteral("<ce>"),
                              QStringLiteral("<ignorar_tags>")}));
}

// Blocks left open are dropped one by one, as before, and the text after each still translates.
TEST(VOZaTagProcessor, BlocosAbertosEmSequencia)
{
    Processador pr;
    pr.ligarEventos();
    EXPECT_EQ(pr.p.DecodificarTagsFormatacao("<ce>a<n><ce>b<ce>c"), QByteArray("a</n>bc"));
    EXPECT_EQ(pr.p.DecodificarTagsFormatacao("<ce>a<ce>b</ce>c<ce>d"), QByteArray("{ab}cd"));
    QByteArray muitos;
    for (int i = 0; i < 3000; ++i)
        muitos += "<ignorar_tags>x";
    EXPECT_EQ(pr.p.DecodificarTagsFormatacao(muitos + "<n>"), QByteArray(3000, 'x') + "</n>");
}

// The escaped form: a text without "<" as it is; otherwise in blocks broken at every "</", the "<"
// alone between them; line breaks become blanks (or stay, line by line).
TEST(TextoLivre, Formas)
{
    const struct {
        const char* texto;
        const char* livre;
    } casos[] = {
        {"SEM CEBOLA", "SEM CEBOLA"},
        {"a > b", "a > b"},
        {"linha 1\r\nlinha 2", "linha 1  linha 2"},
        {"<n>x", "<ignorar_tags><n>x</ignorar_tags>"},
        {"</corte_total>", "<<ignorar_tags>/corte_total></ignorar_tags>"},
        {"a</ignorar_tags>b", "<ignorar_tags>a</ignorar_tags><<ignorar_tags>/ignorar_tags>b</ignorar_tags>"},
        {"<", "<ignorar_tags><</ignorar_tags>"},
        {"x</", "<ignorar_tags>x</ignorar_tags><<ignorar_tags>/</ignorar_tags>"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TextoLivre(QString::fromUtf8(c.texto)), QString::fromUtf8(c.livre)) << c.texto;
    EXPECT_EQ(TextoLivreLinhas(QStringLiteral("<n>\r\nok\n</n>")),
              QStringLiteral("<ignorar_tags><n></ignorar_tags>\r\nok\n<<ignorar_tags>/n></ignorar_tags>"));
}

// Every hostile text, alone, inside a plain tag and inside every kind of block, reaches a real Epson
// printer as the text it is: the only cut is the document's, no drawer, picture or code command.
TEST(TextoLivre, TextosHostisNaImpressora)
{
    testsupport::ImpressoraEpsonTeste epson;
    for (const QString& h : testsupport::TextosHostis()) {
        const QString t = TextoLivre(h);
        const QByteArray enviado =
            epson.imprimir(t + QStringLiteral("\r\n<n>") + t + QStringLiteral("</n>\r\n<ce>") + t + QStringLiteral("</ce>\r\n<ad>")
                           + t + QStringLiteral("</ad>\r\n<e><ae>") + t + QStringLiteral("</ae></e>\r\n</corte_total>"));
        EXPECT_TRUE(testsupport::SoOCorteDoDocumento(enviado)) << h.toStdString();
        // The expanded line holds 24 columns: a longer text is cut there, printed whole elsewhere.
        EXPECT_GE(enviado.count(h.toLatin1()), 4) << h.toStdString() << "\n" << enviado.toStdString();
    }
}
