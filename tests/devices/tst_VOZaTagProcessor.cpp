// The formatting-tag engine: scanning, lookup, blocks, the pass-through modes and the tag list.
#include <VOZaTagProcessor.h>

#include <QStringList>
#include <gtest/gtest.h>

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
