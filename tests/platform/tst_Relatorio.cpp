// The report layer: layout and page breaks read back from the PDF, roll paper, cell formatting,
// the printer path and the preview through the modal seam, pictures, stacks, colours and measured text.
#include <Abortar.h>
#include <Decimal.h>
#include <DialogoArquivo.h>
#include <Modal.h>
#include <PastaPrograma.h>
#include <Relatorio.h>
#include <RelatorioImpressora.h>
#include <RelatorioPdf.h>
#include <RelatorioPreview.h>
#include <RespondedorTeste.h>

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <tuple>

using plat::Decimal;
using plat::TAlinhamento;
using plat::TBanda;
using plat::TCelula;
using plat::TContextoRelatorio;
using plat::TLinhaRelatorio;
using plat::TPaginaRelatorio;
using plat::TRelatorio;

namespace {

// Decodes a narrow literal as UTF-8, so accented expectations such as "Página" compare equal to
// what executar decodes from the tools' output.
QString Q(const char* s)
{
    return QString::fromUtf8(s);
}

// Parses the text as a Decimal and wraps it in a QVariant, so the amount never passes through a
// double. Bad text marks the test as failed through EXPECT_TRUE, but the value is still returned
// and the test goes on.
QVariant D(const char* texto)
{
    bool ok = false;
    const Decimal d = Decimal::deTexto(Q(texto), &ok);
    EXPECT_TRUE(ok) << texto;
    return QVariant::fromValue(d);
}

// Runs a command-line tool and returns its standard output decoded as UTF-8. A failure to start or
// a non-zero exit code is recorded with EXPECT, not thrown, so the caller still gets whatever was
// printed, possibly an empty string.
QString executar(const QString& programa, const QStringList& args)
{
    // The -1 waits without a time limit: a tool that hangs holds up the test instead of failing
    // it.
    QProcess p;
    p.start(programa, args);
    EXPECT_TRUE(p.waitForFinished(-1)) << programa.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << programa.toStdString() << ": " << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of a PDF (one page, or all when pagina is 0), as poppler reads it: column by column, or
// with `linhas` line by line as laid out.
QString textoPdf(const QString& arquivo, int pagina = 0, bool linhas = false)
{
    // The encoding is asked for explicitly because executar decodes UTF-8; the tool's own default
    // could lose the accents.
    QStringList args{QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    if (linhas)
        args << QStringLiteral("-layout");
    // First and last page are the same number, so one page comes out. With pagina 0 neither option
    // is passed and the tool covers the whole document.
    if (pagina > 0)
        args << QStringLiteral("-f") << QString::number(pagina) << QStringLiteral("-l") << QString::number(pagina);
    // The lone dash as output name sends the text to standard output, where executar picks it up,
    // instead of to a file beside the PDF.
    args << arquivo << QStringLiteral("-");
    return executar(QStringLiteral("/usr/bin/pdftotext"), args);
}

// Picks one "key: value" line out of pdfinfo's listing. The key goes into the pattern unescaped,
// so it must hold no regular expression characters. A key that is not listed gives an empty
// string, since a failed match captures nothing.
QString infoPdf(const QString& arquivo, const QString& chave)
{
    const QString saida = executar(QStringLiteral("/usr/bin/pdfinfo"), {arquivo});
    // The multiline option makes ^ and $ match at line ends; without it the pattern could match
    // only at the very start of the listing.
    const QRegularExpression re(QStringLiteral("^%1:\\s*(.*)$").arg(chave), QRegularExpression::MultilineOption);
    return re.match(saida).captured(1).trimmed();
}

// A missing "Pages" entry turns into 0, which fails the callers' comparisons rather than passing
// unnoticed.
int paginasPdf(const QString& arquivo)
{
    return infoPdf(arquivo, QStringLiteral("Pages")).toInt();
}

// "226.77 x 311.81 pts" in millimetres.
QSizeF tamanhoPdfMm(const QString& arquivo)
{
    // Splitting on spaces puts the width at 0, the "x" at 1 and the height at 2; whatever follows
    // is ignored. A point is 1/72 inch, so 226.77 * 25.4 / 72 gives 80 mm.
    const QStringList partes = infoPdf(arquivo, QStringLiteral("Page size")).split(QLatin1Char(' '));
    // Without a readable size the result is a default QSizeF, whose sides are -1, so the size
    // checks that use it fail.
    if (partes.size() < 3)
        return {};
    return QSizeF(partes.at(0).toDouble() * 25.4 / 72, partes.at(2).toDouble() * 25.4 / 72);
}

// A list of items: title, page header, column header, one row per item, the total and page numbers.
TRelatorio relatorioItens(int itens)
{
    // The shared sample for most tests below. Its content depends only on `itens`, and the
    // expected totals and page counts rely on these exact rows, so a change to a band, a font or a
    // value here moves numbers checked elsewhere.
    TRelatorio r;
    r.nome = QStringLiteral("Relação de itens");
    // A fixed text stands in for the clock, so the header's [sDataHora] can be compared literally.
    r.variaveis.insert(QStringLiteral("sDataHora"), QStringLiteral("05/03/2024 14:07"));
    r.titulo << TBanda{TCelula("RELAÇÃO DE ITENS", 0, TAlinhamento::Centro)}.comFonte(14).comNegrito();
    r.cabecalhoPagina << TBanda{TCelula("Emissão: [sDataHora]"), TCelula("Loja Centro", 40, TAlinhamento::Direita)};
    r.cabecalhoColunas << TBanda{TCelula("Código", 20), TCelula("Descrição"), TCelula("Qtde.", 25, TAlinhamento::Direita),
                                 TCelula("Valor", 30, TAlinhamento::Direita)}
                              .comNegrito()
                              .comLinhaAbaixo();
    // The quantity asks for 3 decimal places while the value names none, so the same row exercises
    // both kinds of formatting: "1.5" prints as 1,500 and the Decimal 1234.50 as 1.234,50.
    r.detalhe << TBanda{TCelula(plat::Campo(QStringLiteral("codigo")), 20), TCelula(plat::Campo(QStringLiteral("descricao"))),
                        TCelula(plat::Campo(QStringLiteral("qtde"), 3), 25, TAlinhamento::Direita),
                        TCelula(plat::Campo(QStringLiteral("valor")), 30, TAlinhamento::Direita)};
    // A computed cell: the function gets the context and builds the text from the sum and count
    // there. In the closing band those cover the whole report, so 90 items give "Total: 111.105,00
    // em 90 itens".
    r.resumo << TBanda{TCelula::Calculada([](const TContextoRelatorio& c) {
                           return QStringLiteral("Total: ") + c.soma(QStringLiteral("valor")).paraTextoBrasil(2)
                                  + QStringLiteral(" em %1 itens").arg(c.quantidade());
                       })}
                    .comLinhaAcima(TLinhaRelatorio::Dupla)
                    .comNegrito();
    // The number of pages has to be known before the first footer can be written, so this cell
    // also checks that the layout counts the pages ahead of drawing.
    r.rodapePagina << TBanda{TCelula("Página [PAGINA] de [PAGINAS]", 0, TAlinhamento::Direita)};
    // Codes start at 1001 and quantities are "1.5", "2.5" and so on, passed as text; the value is
    // the same for each row, which keeps the total easy to work out as itens * 1234.50.
    for (int i = 1; i <= itens; ++i)
        r.adicionar({{QStringLiteral("codigo"), 1000 + i},
                     {QStringLiteral("descricao"), QStringLiteral("Pão de queijo %1").arg(i)},
                     {QStringLiteral("qtde"), QStringLiteral("%1.5").arg(i)},
                     {QStringLiteral("valor"), D("1234.50")}});
    return r;
}

// Items of just under two A4 pages.
constexpr int kItensDuasPaginas = 90;

// Writes the two-page list and reads it back with poppler, so what is checked is the text and size
// that reached the file, not the layer's own idea of them.
TEST(Relatorio, DuasPaginasEmPdfComCabecalhosRodapesECelulas)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("itens.pdf"));
    const TRelatorio r = relatorioItens(kItensDuasPaginas);
    // The layer's count is checked before the file is written, then the file's own count must
    // agree. Both are ASSERTs because the rest reads pages 1 and 2 separately.
    ASSERT_EQ(plat::ContarPaginas(r), 2);
    plat::SalvarRelatorioPdf(r, arquivo);
    ASSERT_TRUE(QFile::exists(arquivo));
    ASSERT_EQ(paginasPdf(arquivo), 2);
    EXPECT_EQ(infoPdf(arquivo, QStringLiteral("Title")), Q("Relação de itens"));
    const QSizeF a4 = tamanhoPdfMm(arquivo);
    EXPECT_NEAR(a4.width(), 210, 0.5);
    EXPECT_NEAR(a4.height(), 297, 0.5);

    const QString p1 = textoPdf(arquivo, 1);
    const QString p2 = textoPdf(arquivo, 2);
    // The title only opens the report; page and column headers and the footer repeat.
    EXPECT_TRUE(p1.contains(Q("RELAÇÃO DE ITENS")));
    // The title must not repeat, unlike the page and column headers checked in the loop below.
    EXPECT_FALSE(p2.contains(Q("RELAÇÃO DE ITENS")));
    for (const QString& p : {p1, p2}) {
        EXPECT_TRUE(p.contains(QStringLiteral("Emissão: 05/03/2024 14:07")));
        EXPECT_TRUE(p.contains(Q("Descrição")));
        EXPECT_TRUE(p.contains(QStringLiteral("Loja Centro")));
    }
    EXPECT_TRUE(p1.contains(Q("Página 1 de 2")));
    EXPECT_TRUE(p2.contains(Q("Página 2 de 2")));
    // Every row once, in order, across both pages; numbers Brazilian.
    const QString todo = p1 + p2;
    // Starts before any valid position, so the first item may sit at index 0 and still pass.
    qsizetype ultimo = -1;
    // Looks for each item in the joined text of both pages: exactly one match shows that none was
    // dropped or drawn twice at the break, and the growing position shows that the order was kept.
    for (int i = 1; i <= kItensDuasPaginas; ++i) {
        // The newline closes the number: without it "Pão de queijo 1" would also match items 10 to
        // 19, and the count would not be 1.
        const QString item = QStringLiteral("Pão de queijo %1\n").arg(i);
        ASSERT_EQ(todo.count(item), 1) << i;
        const qsizetype pos = todo.indexOf(item);
        EXPECT_GT(pos, ultimo) << i;
        ultimo = pos;
    }
    EXPECT_TRUE(p1.contains(QStringLiteral("1001")));
    EXPECT_TRUE(p1.contains(QStringLiteral("1,500")));
    EXPECT_TRUE(p2.contains(QStringLiteral("90,500")));
    EXPECT_TRUE(p1.contains(QStringLiteral("1.234,50")));
    // The total belongs after the last row, so it must be missing from page 1 and present on page
    // 2, where 90 * 1234.50 = 111105.00.
    EXPECT_FALSE(p1.contains(QStringLiteral("Total:")));
    EXPECT_TRUE(p2.contains(QStringLiteral("Total: 111.105,00 em 90 itens")));
}

// Page counts must not shrink as rows are added; a few fixed points then tie the counts down.
TEST(Relatorio, QuebraDePaginaAcompanhaAQuantidadeDeLinhas)
{
    int anterior = 0;
    // The sizes must stay in ascending order, because each count is compared with the one before
    // it.
    for (int itens : {0, 1, 40, kItensDuasPaginas, 3 * kItensDuasPaginas}) {
        const int paginas = plat::ContarPaginas(relatorioItens(itens));
        // The floor of 1 covers the first round, where `anterior` is still 0: a report without
        // rows must still have a page.
        EXPECT_GE(paginas, qMax(1, anterior)) << itens;
        anterior = paginas;
    }
    EXPECT_EQ(plat::ContarPaginas(relatorioItens(0)), 1);
    EXPECT_EQ(plat::ContarPaginas(relatorioItens(40)), 1);
    // 270 rows take at least 5 pages, one less than three times two, because the title and the
    // total take their space once, not once for every 90 rows.
    EXPECT_GE(plat::ContarPaginas(relatorioItens(3 * kItensDuasPaginas)), 5);
}

// With no records there is no row to trigger any drawing, yet the title, the summary and the
// footer must appear, with the sum at 0,00 and the count at 0.
TEST(Relatorio, RelatorioVazioTemUmaPaginaComTituloEResumo)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("vazio.pdf"));
    plat::SalvarRelatorioPdf(relatorioItens(0), arquivo);
    ASSERT_EQ(paginasPdf(arquivo), 1);
    const QString t = textoPdf(arquivo);
    EXPECT_TRUE(t.contains(Q("RELAÇÃO DE ITENS")));
    EXPECT_TRUE(t.contains(QStringLiteral("Total: 0,00 em 0 itens")));
    EXPECT_TRUE(t.contains(Q("Página 1 de 1")));
}

// Checks width and height separately for upright and landscape sheets, so a page turned by the
// writer shows up as swapped sides.
TEST(Relatorio, TamanhosDePaginaChegamAoPdfSemGirar)
{
    const struct {
        TPaginaRelatorio pagina;
        double largura, altura;
    } casos[] = {
        {TPaginaRelatorio::A4(), 210, 297},
        {TPaginaRelatorio::A4(true), 297, 210},
        {TPaginaRelatorio::Carta(), 215.9, 279.4},
        {TPaginaRelatorio::Carta(true), 279.4, 215.9},
    };
    QTemporaryDir pasta;
    for (const auto& c : casos) {
        // Five rows are few enough to fit one page in each of the four sizes, which the single
        // rendered image and "Página 1 de 1" below depend on.
        TRelatorio r = relatorioItens(5);
        r.pagina = c.pagina;
        const QString arquivo = pasta.filePath(QStringLiteral("pagina.pdf"));
        plat::SalvarRelatorioPdf(r, arquivo);
        const QSizeF t = tamanhoPdfMm(arquivo);
        EXPECT_NEAR(t.width(), c.largura, 0.5) << c.largura << "x" << c.altura;
        EXPECT_NEAR(t.height(), c.altura, 0.5) << c.largura << "x" << c.altura;
        // At 72 dpi a pixel is a point, so A4 should come out near 210 * 72 / 25.4 = 595 pixels
        // wide; the tolerance of 1 leaves room for rounding. This checks the image renderer
        // against the same sizes as the PDF.
        const QList<QImage> img = plat::RenderizarPaginas(r, 72);
        ASSERT_EQ(img.size(), 1);
        EXPECT_NEAR(img.first().width(), c.largura * 72 / 25.4, 1);
        EXPECT_NEAR(img.first().height(), c.altura * 72 / 25.4, 1);
        EXPECT_TRUE(textoPdf(arquivo).contains(Q("Página 1 de 1")));
    }
}

// A record and its lists (ingredients, notes) never part across a page break.
TEST(Relatorio, RegistroESuasListasFicamNaMesmaPagina)
{
    TRelatorio r;
    r.cabecalhoPagina << TBanda{TCelula("PEDIDOS DA COZINHA")};
    r.detalhe << TBanda{TCelula("ITEM [item]: [produto]")}.comNegrito().comLinhaAcima();
    // The `lista` name must match the key used in reg.detalhes below, as that is what ties a
    // record's rows to these bands.
    plat::TSubDetalheRelatorio ingr;
    ingr.lista = QStringLiteral("ingredientes");
    ingr.cabecalho << TBanda{TCelula("INGREDIENTES DO ITEM [item]")};
    // The ingredient rows carry no "item" of their own, so [item] here has to be found in the
    // record that owns them. That is also what lets the test tell whose ingredient a printed line
    // is.
    ingr.detalhe << TBanda{TCelula("ING [item]/[descricao] [quantidade:3] [unidade]")};
    plat::TSubDetalheRelatorio obs;
    obs.lista = QStringLiteral("obs");
    obs.detalhe << TBanda{TCelula("OBS [item]/[observacao]")};
    r.subdetalhes << ingr << obs;
    const int itens = 40;
    // Records have 3 to 6 ingredients (3 + i % 4) and every third one a note, so their heights
    // differ and the page ends fall at different places within a record.
    for (int i = 1; i <= itens; ++i) {
        // The reference is used up before the next call to adicionar, which may move the records
        // when their list grows; do not keep it across rounds.
        auto& reg = r.adicionar({{QStringLiteral("item"), i}, {QStringLiteral("produto"), QStringLiteral("X-Burguer")}});
        for (int k = 1; k <= 3 + i % 4; ++k)
            reg.detalhes[QStringLiteral("ingredientes")].append(
                {{QStringLiteral("descricao"), QStringLiteral("ing%1").arg(k)},
                 {QStringLiteral("quantidade"), QStringLiteral("0.125")},
                 {QStringLiteral("unidade"), QStringLiteral("KG")}});
        if (i % 3 == 0)
            reg.detalhes[QStringLiteral("obs")].append({{QStringLiteral("observacao"), QStringLiteral("sem cebola")}});
    }
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("pedidos.pdf"));
    plat::SalvarRelatorioPdf(r, arquivo);
    const int paginas = paginasPdf(arquivo);
    // With a single page the test would prove nothing about breaks.
    ASSERT_GE(paginas, 2);
    // Counts the record headings met over the pages. Matching the 40 records at the end rules out
    // the loop passing merely because no heading was recognised.
    int vistos = 0;
    for (int p = 1; p <= paginas; ++p) {
        const QString t = textoPdf(arquivo, p);
        EXPECT_TRUE(t.contains(QStringLiteral("PEDIDOS DA COZINHA"))) << p;
        for (int i = 1; i <= itens; ++i) {
            // The colon after the number keeps "ITEM 1" from matching items 10 to 19. A page
            // without this record's heading is skipped; where the heading is found, the whole
            // record must be on that same page.
            if (!t.contains(QStringLiteral("ITEM %1: X-Burguer").arg(i)))
                continue;
            ++vistos;
            EXPECT_TRUE(t.contains(QStringLiteral("INGREDIENTES DO ITEM %1\n").arg(i))) << i;
            // The exact number of ingredient lines must be on this page. For item 7 that is 3 + 7
            // % 4 = 6 lines such as "ING 7/ing1 0,125 KG"; a part carried over to the next page
            // would leave fewer.
            EXPECT_EQ(t.count(QRegularExpression(QStringLiteral("ING %1/ing\\d 0,125 KG\n").arg(i))), 3 + i % 4) << i;
            // Both directions are checked: the note is there for items 3, 6, 9 and so on, and
            // absent for the others.
            EXPECT_EQ(t.contains(QStringLiteral("OBS %1/sem cebola").arg(i)), i % 3 == 0) << i;
        }
    }
    EXPECT_EQ(vistos, itens);
}

// Sums and counts asked for in a group's footer cover that group alone, while the same call in the
// summary covers the whole report. The groups follow changes in the field from one row to the
// next; the rows are not sorted.
TEST(Relatorio, GruposAbremEFechamComSuasSomas)
{
    TRelatorio r;
    plat::TGrupoRelatorio setor;
    setor.campo = QStringLiteral("setor");
    setor.cabecalho << TBanda{TCelula("== [setor] ==")};
    setor.rodape << TBanda{TCelula::Calculada([](const TContextoRelatorio& c) {
        // The name and the sum go in through one arg call, so a percent sign and digit inside the
        // name could not be taken for the place of the sum. The count then fills the remaining %3.
        return QStringLiteral("Subtotal %1: %2 (%3)")
            .arg(c.texto(QStringLiteral("setor")), c.soma(QStringLiteral("valor")).paraTextoBrasil(2))
            .arg(c.quantidade());
    })};
    r.grupos << setor;
    r.detalhe << TBanda{TCelula("[produto]"), TCelula("[valor:2]", 30, TAlinhamento::Direita)};
    r.resumo << TBanda{TCelula::Calculada([](const TContextoRelatorio& c) {
        return QStringLiteral("Geral: ") + c.soma(QStringLiteral("valor")).paraTextoBrasil(2);
    })};
    // The decimals differ on purpose: 0.10 + 0.20 must give exactly 0,30, and "12.5" and "3" must
    // come out with two places. In total 0.30 + 12.50 + 3.00 = 15.80.
    const struct {
        const char* setor;
        const char* produto;
        const char* valor;
    } dados[] = {
        {"BAR", "Cerveja", "0.10"}, {"BAR", "Suco", "0.20"}, {"COZINHA", "Arroz", "12.5"},
        {"BAR", "Água", "3"},       // the same value again after another is a new group
    };
    for (const auto& l : dados)
        r.adicionar({{QStringLiteral("setor"), Q(l.setor)}, {QStringLiteral("produto"), Q(l.produto)},
                     {QStringLiteral("valor"), QString::fromLatin1(l.valor)}});
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("grupos.pdf"));
    plat::SalvarRelatorioPdf(r, arquivo);
    QStringList linhas;
    // Read in layout mode, so a product and its right-aligned value stay on one line; simplified()
    // then reduces the gap between them to one space and blank lines are dropped.
    for (const QString& l : textoPdf(arquivo, 0, true).split(QLatin1Char('\n')))
        if (!l.simplified().isEmpty())
            linhas << l.simplified();
    EXPECT_EQ(linhas, (QStringList{Q("== BAR =="), Q("Cerveja 0,10"), Q("Suco 0,20"), Q("Subtotal BAR: 0,30 (2)"),
                                   Q("== COZINHA =="), Q("Arroz 12,50"), Q("Subtotal COZINHA: 12,50 (1)"),
                                   Q("== BAR =="), Q("Água 3,00"), Q("Subtotal BAR: 3,00 (1)"), Q("Geral: 15,80")}));
}

// Bands written like opening and closing tags make the nesting readable in the output: a group
// closed in the wrong order would show as crossed tags.
TEST(Relatorio, GruposAninhadosFechamDoMaisInternoParaOExterno)
{
    TRelatorio r;
    plat::TGrupoRelatorio venda, impressora;
    venda.campo = QStringLiteral("venda");
    venda.cabecalho << TBanda{TCelula("<V[venda]>")};
    venda.rodape << TBanda{TCelula("</V[venda]>")};
    impressora.campo = QStringLiteral("imp");
    impressora.cabecalho << TBanda{TCelula("<I[imp]>")};
    impressora.rodape << TBanda{TCelula("</I[imp]>")};
    // The order in the list is the nesting: the first group is the outer one.
    r.grupos << venda << impressora;
    r.detalhe << TBanda{TCelula("item[item]")};
    // The last two rows share imp 3 but differ in venda. The inner group must still close and open
    // again there, because a change in an outer group ends the groups inside it.
    const int dados[][3] = {{1, 2, 1}, {1, 2, 2}, {1, 3, 3}, {2, 3, 4}};
    for (const auto& d : dados)
        r.adicionar({{QStringLiteral("venda"), d[0]}, {QStringLiteral("imp"), d[1]}, {QStringLiteral("item"), d[2]}});
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("aninhados.pdf"));
    plat::SalvarRelatorioPdf(r, arquivo);
    // Turns line breaks and padding into single spaces, so the bands can be compared as one
    // sequence.
    const QString t = textoPdf(arquivo, 0, true).simplified();
    EXPECT_EQ(t, QStringLiteral("<V1> <I2> item1 item2 </I2> <I3> item3 </I3> </V1> <V2> <I3> item4 </I3> </V2>"));
}

// How a value becomes text for a given number of decimal places, where -1 means that none was
// asked for.
TEST(Relatorio, TextoDasCelulas)
{
    // The less obvious rows: -0.004 at two places loses its sign along with its digits; 2.675
    // rounds up to 2,68, which a binary double would miss; an integer gets its thousands point
    // only when places are given; text is treated as a number only when places are given and it
    // reads as one, so "1/2" stays. A date-time drops its seconds without rounding, 14:07:59
    // giving 14:07.
    const struct {
        QVariant valor;
        int casas;
        const char* esperado;
    } casos[] = {
        {D("1234.5"), -1, "1.234,5"},
        {D("1234.5"), 2, "1.234,50"},
        {D("-0.004"), 2, "0,00"},
        {D("2.675"), 2, "2,68"},
        {QVariant(1234), -1, "1234"},
        {QVariant(1234), 2, "1.234,00"},
        {QVariant(QStringLiteral("12.5")), 2, "12,50"},
        {QVariant(QStringLiteral("12.5")), -1, "12.5"},
        {QVariant(QStringLiteral("1/2")), 3, "1/2"},
        {QVariant(0.1), -1, "0,1"},
        {QVariant(QDate(2024, 3, 5)), -1, "05/03/2024"},
        {QVariant(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 59))), -1, "05/03/2024 14:07"},
        {QVariant(QTime(9, 5)), -1, "09:05"},
        {QVariant(true), -1, "Sim"},
        {QVariant(false), -1, "Não"},
        {QVariant(), 2, ""},
        {QVariant(QMetaType(QMetaType::QString)), -1, ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(plat::TextoRelatorio(c.valor, c.casas), Q(c.esperado)) << c.esperado;
}

// The same name is put in the variables, the record and the detail row with a different value in
// each, so the text returned tells where it was found. The row wins over the record, and the
// record over the variables.
TEST(Relatorio, MarcadoresBuscamNaLinhaNoRegistroENasVariaveis)
{
    TRelatorio r;
    r.variaveis = {{QStringLiteral("nome"), QStringLiteral("variavel")}, {QStringLiteral("sDataHora"), QStringLiteral("agora")}};
    r.adicionar({{QStringLiteral("nome"), QStringLiteral("registro")}, {QStringLiteral("VALOR"), D("7.5")}});
    const QVariantMap linha{{QStringLiteral("nome"), QStringLiteral("linha")}};
    TContextoRelatorio c;
    // The context holds a plain pointer, so the report has to outlive it; the same goes for the
    // row given in c.detalhe below.
    c.relatorio = &r;
    c.pagina = 3;
    c.paginas = 4;
    const struct {
        bool comRegistro;
        bool comLinha;
        const char* modelo;
        const char* esperado;
    } casos[] = {
        {false, false, "[nome]", "variavel"},
        {true, false, "[nome]", "registro"},
        {true, true, "[nome]", "linha"},
        {true, false, "[valor:2] [Valor]", "7,50 7,5"},  // names ignore case
        {true, false, "[sdatahora]", "agora"},
        {true, false, "[desconhecido] [F7] [a b]", "[desconhecido] [F7] [a b]"},
        {true, false, "Página [PAGINA]/[PAGINAS]", "Página 3/4"},
        {true, false, "[[nome]]", "[registro]"},
        {true, false, "sem marcas", "sem marcas"},
    };
    for (const auto& k : casos) {
        // Index 0 is the one record added above and -1 stands for being outside any record, as the
        // first case needs to reach the variable.
        c.registro = k.comRegistro ? 0 : -1;
        c.detalhe = k.comLinha ? &linha : nullptr;
        EXPECT_EQ(c.preencher(Q(k.modelo)), Q(k.esperado)) << k.modelo;
    }
}

// Roll paper: one page, 80 mm wide, as tall as its rows.
TEST(Relatorio, BobinaCresceComAsLinhas)
{
    // Reduces the item list to a receipt: roll paper, no column header and one two-cell row. The
    // long text is there to force wrapping in the description cell.
    auto cupom = [](int linhas, bool textoLongo = false) {
        TRelatorio r = relatorioItens(linhas);
        r.pagina = TPaginaRelatorio::Bobina(80);
        r.cabecalhoColunas.clear();
        r.detalhe.clear();
        r.detalhe << TBanda{TCelula(textoLongo ? QStringLiteral("[descricao] com catupiry, bacon, milho, ervilha, "
                                                                "palmito, azeitonas e orégano da casa")
                                               : QStringLiteral("[descricao]")),
                            TCelula("[valor]", 20, TAlinhamento::Direita)};
        return r;
    };
    // Heights for 1, 10, 20 and 200 rows, in that order; the checks below refer to them by index.
    QList<double> alturas;
    for (int n : {1, 10, 20, 200}) {
        const TRelatorio r = cupom(n);
        // Even 200 rows stay on a single page, since a roll grows where a sheet would break.
        EXPECT_EQ(plat::ContarPaginas(r), 1) << n;
        const QSizeF t = plat::TamanhoPaginaMm(r);
        EXPECT_NEAR(t.width(), 80, 0.01);
        alturas << t.height();
    }
    EXPECT_GT(alturas[0], 10);
    EXPECT_GT(alturas[1], alturas[0]);
    // Every row adds the same height.
    const double porLinha = (alturas[1] - alturas[0]) / 9;
    // Nine rows separate the first two heights, hence the division by 9. More than 2 mm a row
    // guards against rows that take next to no room, which would make the proportional checks
    // below pass for nothing.
    EXPECT_GT(porLinha, 2);
    // From 10 to 20 rows is 10 row heights and from 20 to 200 is 180. The second tolerance is
    // wider because rounding adds up over more rows.
    EXPECT_NEAR(alturas[2] - alturas[1], 10 * porLinha, 0.01);
    EXPECT_NEAR(alturas[3] - alturas[2], 180 * porLinha, 0.05);
    // Wrapped text grows its row.
    EXPECT_GT(plat::TamanhoPaginaMm(cupom(10, true)).height(), alturas[1] + 10 * porLinha * 0.9);

    // The PDF page has that size, with the footer right after the rows.
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("cupom.pdf"));
    plat::SalvarRelatorioPdf(cupom(20), arquivo);
    ASSERT_EQ(paginasPdf(arquivo), 1);
    const QSizeF pdf = tamanhoPdfMm(arquivo);
    EXPECT_NEAR(pdf.width(), 80, 0.5);
    // The file was made from 20 rows, so it is compared with alturas[2].
    EXPECT_NEAR(pdf.height(), alturas[2], 0.5);
    const QString t = textoPdf(arquivo);
    EXPECT_TRUE(t.contains(QStringLiteral("Pão de queijo 20")));
    EXPECT_TRUE(t.contains(QStringLiteral("Página 1 de 1")));
    EXPECT_GT(t.indexOf(QStringLiteral("Página 1 de 1")), t.indexOf(QStringLiteral("Total:")));
}

// Receipt text: 42 or 48 columns fill the roll's printable width without losing the last one.
TEST(Relatorio, TextoDeLarguraFixaCabeNaBobina)
{
    // Both widths are tried on the same roll, so the font size has to follow the number of
    // columns.
    for (int colunas : {42, 48}) {
        const QString cheia(colunas, QLatin1Char('M'));
        const QString meia(colunas / 2, QLatin1Char('M'));
        // The second argument of the roll is its side margin of 3 mm, which the limits below
        // subtract from 80. The last line looks like markers on purpose.
        const TRelatorio r = plat::RelatorioDeTexto({cheia, QString(), meia, QStringLiteral("[PAGINA] [nome]")}, colunas,
                                                    TPaginaRelatorio::Bobina(80, 3));
        const double dpi = 300;
        const QList<QImage> paginas = plat::RenderizarPaginas(r, dpi);
        ASSERT_EQ(paginas.size(), 1);
        const QImage& img = paginas.first();
        // The rightmost dark column of the full line and of the half line.
        auto direita = [&](int y0, int y1) {
            // Returns -1 when the band of rows has nothing dark, which then fails the lower limit.
            // The threshold at mid-grey leaves out the palest pixels of smoothed edges.
            int maior = -1;
            for (int y = y0; y < y1; ++y)
                for (int x = 0; x < img.width(); ++x)
                    if (qGray(img.pixel(x, y)) < 128)
                        maior = qMax(maior, x);
            return maior;
        };
        const double pxPorMm = dpi / 25.4;
        const int cheiaDir = direita(0, img.height());  // the full line is the widest
        // At 300 dpi there are 11.81 pixels to a millimetre, so the last dark column must lie
        // between 862 (73 mm) and 909 (77 mm): inside the margin, yet with at most 4 mm left
        // unused.
        EXPECT_LE(cheiaDir, int((80 - 3) * pxPorMm)) << colunas;
        EXPECT_GE(cheiaDir, int((80 - 3 - 4) * pxPorMm)) << colunas;  // fills the width
        EXPECT_EQ(plat::ContarPaginas(r), 1);

        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath(QStringLiteral("texto.pdf"));
        plat::SalvarRelatorioPdf(r, arquivo);
        // Four lines make a page wider than tall, which must not be turned.
        const QSizeF tamanho = tamanhoPdfMm(arquivo);
        // Width and height are compared separately, so a page turned on its side would fail both.
        EXPECT_NEAR(tamanho.width(), 80, 0.5);
        EXPECT_NEAR(tamanho.height(), plat::TamanhoPaginaMm(r).height(), 0.5);
        EXPECT_LT(tamanho.height(), 40);
        const QString texto = textoPdf(arquivo, 0, true);
        // Lines are trimmed before the search, because layout mode may indent them. Finding the
        // full line whole also proves that it neither wrapped nor lost a letter.
        QStringList linhas;
        for (const QString& l : texto.split(QLatin1Char('\n')))
            linhas << l.trimmed();
        EXPECT_TRUE(linhas.contains(cheia)) << colunas << texto.toStdString();
        EXPECT_TRUE(linhas.contains(QStringLiteral("[PAGINA] [nome]")));  // text is taken as it is
    }
}

// An unknown queue must raise an error that names it, so the user can tell which printer was
// meant.
TEST(Relatorio, ImpressoraInexistenteEhErroComONome)
{
    const TRelatorio r = relatorioItens(3);
    const QString fila = QStringLiteral("KESTRUNOVA_FILA_QUE_NAO_EXISTE_7731");
    // First makes sure that this machine really has no such queue; otherwise the checks below
    // would send a job to it.
    EXPECT_FALSE(plat::ImpressorasInstaladas().contains(fila));
    // Caught by hand instead of with EXPECT_THROW because the message has to be looked at;
    // ADD_FAILURE covers the case where nothing is thrown.
    try {
        plat::ImprimirRelatorio(r, fila, 1);
        ADD_FAILURE() << "no error";
    } catch (const plat::Erro& e) {
        EXPECT_TRUE(e.mensagem().contains(fila)) << e.mensagem().toStdString();
    }
    // A name made of spaces is an error as well, not a way to reach some default printer.
    EXPECT_THROW(plat::ImprimirRelatorio(r, QStringLiteral("  "), 1), plat::Erro);
}

// The printer path draws through the same code; a PDF-format printer stands for the queue.
TEST(Relatorio, ImpressoraRecebeNomeDoDocumentoECopias)
{
    QTemporaryDir pasta;
    for (int copias : {1, 2, 3}) {
        const QString arquivo = pasta.filePath(QStringLiteral("impressora%1.pdf").arg(copias));
        // With the PDF format set the printer writes to the named file, so the test needs no queue
        // installed.
        QPrinter p(QPrinter::HighResolution);
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(arquivo);
        const TRelatorio r = relatorioItens(kItensDuasPaginas);
        plat::ImprimirRelatorio(r, p, copias);
        EXPECT_EQ(p.docName(), Q("Relação de itens"));
        // Copies show up as repeated pages in the file, so 3 copies of the 2-page list make 6. The
        // page 2 check below holds for several copies only if they are collated, as otherwise the
        // file's second page would be page 1 again. The footer still says "de 2", so copies do not
        // count in the page total.
        EXPECT_EQ(paginasPdf(arquivo), 2 * copias) << copias;
        EXPECT_EQ(infoPdf(arquivo, QStringLiteral("Title")), Q("Relação de itens"));
        const QSizeF a4 = tamanhoPdfMm(arquivo);
        EXPECT_NEAR(a4.width(), 210, 0.5);
        EXPECT_NEAR(a4.height(), 297, 0.5);
        // The printer's pages read as the PDF writer's.
        EXPECT_TRUE(textoPdf(arquivo, 2).contains(Q("Página 2 de 2")));
        EXPECT_TRUE(textoPdf(arquivo, 1).contains(QStringLiteral("Pão de queijo 1\n")));
    }
}

TEST(Relatorio, PdfGravadoSoSubstituiQuandoCompleto)
{
    QTemporaryDir pasta;
    // The folder "sem_pasta" is not created, so the file cannot be opened for writing and the
    // error has to name its path.
    const QString arquivo = pasta.filePath(QStringLiteral("sem_pasta/itens.pdf"));
    try {
        plat::SalvarRelatorioPdf(relatorioItens(2), arquivo);
        ADD_FAILURE() << "no error";
    } catch (const plat::Erro& e) {
        EXPECT_TRUE(e.mensagem().contains(arquivo)) << e.mensagem().toStdString();
    }
    // The same report made in memory must run from the PDF signature to its end marker; trimmed()
    // allows for a line break after the marker.
    const QByteArray bytes = plat::RelatorioParaPdf(relatorioItens(2));
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    EXPECT_TRUE(bytes.trimmed().endsWith("%%EOF"));
}

// The registered handler takes the place of showing the window: it gets the real dialog, works its
// buttons and returns the result that VisualizarRelatorio turns into true or false.
TEST(Relatorio, PreviewPassaPelaCosturaComAsPaginas)
{
    const TRelatorio r = relatorioItens(kItensDuasPaginas);
    int vistos = 0;
    bool impresso = false;
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmPreviewRelatorio"), [&](QDialog* d) {
        // The type is checked with EXPECT and an early return, because gtest's ASSERT macros
        // return void and cannot be used in a lambda that returns int.
        auto* f = qobject_cast<TfrmPreviewRelatorio*>(d);
        EXPECT_TRUE(f);
        if (!f)
            return int(QDialog::Rejected);
        ++vistos;
        EXPECT_EQ(f->paginas(), 2);
        EXPECT_EQ(f->btnImprimir->text(), QStringLiteral("Imprimir"));
        EXPECT_EQ(f->btnFechar->text(), QStringLiteral("Fechar"));
        // A4 at the preview's 96 dpi, with something drawn on it.
        const QImage& img = f->imagemPagina(1);
        // 210 mm at 96 dpi is 793.7 pixels and 297 mm is 1122.5.
        EXPECT_NEAR(img.width(), 794, 2);
        EXPECT_NEAR(img.height(), 1123, 2);
        // Stops at the first dark pixel. Looking at every other row is enough, since text strokes
        // and rules spread over many of them.
        bool escuro = false;
        for (int y = 0; y < img.height() && !escuro; y += 2)
            for (int x = 0; x < img.width() && !escuro; ++x)
                escuro = qGray(img.pixel(x, y)) < 100;
        EXPECT_TRUE(escuro);
        f->btnImprimirClick();
        return f->result();
    });
    // The callback does the printing here, so the test sees that the button reached it and that it
    // got the report with its 90 records.
    EXPECT_TRUE(plat::VisualizarRelatorio(r, [&](const TRelatorio& rel) {
        impresso = true;
        EXPECT_EQ(rel.registros.size(), kItensDuasPaginas);
    }));
    EXPECT_EQ(vistos, 1);
    EXPECT_TRUE(impresso);
    // The handler refers to this test's local variables, so it must be removed before they go out
    // of scope.
    plat::LimparManipuladoresModais();
}

// A print error inside the preview is shown as a message and leaves the window open, so that the
// user may save a PDF or close it.
TEST(Relatorio, PreviewComFilaInexistenteRelataOErroEFicaAberto)
{
    QTemporaryDir pasta;
    plat::DefinirPastaPrograma(pasta.path());
    testsupport::RespondedorTeste resp;
    const QString fila = QStringLiteral("KESTRUNOVA_FILA_QUE_NAO_EXISTE_7731");
    bool fechado = false;
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmPreviewRelatorio"), [&](QDialog* d) {
        auto* f = qobject_cast<TfrmPreviewRelatorio*>(d);
        EXPECT_TRUE(f);
        if (!f)
            return int(QDialog::Rejected);
        // The expected message has to be announced before the click that causes it.
        resp.esperar(1);
        f->btnImprimirClick();
        // Tag still 0 and a result other than Accepted show that the failed print did not finish
        // the dialog; it takes the close button to do that.
        EXPECT_EQ(f->Tag, 0);
        EXPECT_NE(f->result(), int(QDialog::Accepted));
        f->btnFecharClick();
        // Set on the last step, so it also proves that the handler ran past the early return.
        fechado = true;
        return f->result();
    });
    EXPECT_FALSE(plat::VisualizarRelatorio(relatorioItens(3), fila, 1));
    EXPECT_TRUE(fechado);
    ASSERT_EQ(resp.mensagens().size(), 1);
    EXPECT_TRUE(resp.mensagens().at(0).texto.contains(fila));
    plat::LimparManipuladoresModais();
    plat::DefinirPastaPrograma(QString());
}

// Saving from the preview asks for a file through the replaceable file handler. Neither a save nor
// a cancelled request closes the window.
TEST(Relatorio, PreviewSalvaPdfNoArquivoEscolhidoEFicaAberto)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("itens.pdf"));
    QList<plat::PedidoArquivo> pedidos;
    // The handler reads this variable at the moment of each request. The first click therefore
    // gets the path, and the second, after it is cleared, gets the empty answer of a cancelled
    // dialog.
    QString resposta = arquivo;
    // The previous handler is kept and put back at the end, as the replacement refers to local
    // variables of this test.
    const plat::ManipuladorArquivo anterior = plat::DefinirManipuladorArquivo([&](const plat::PedidoArquivo& p) {
        pedidos << p;
        return resposta;
    });
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmPreviewRelatorio"), [&](QDialog* d) {
        auto* f = qobject_cast<TfrmPreviewRelatorio*>(d);
        EXPECT_TRUE(f);
        if (!f)
            return int(QDialog::Rejected);
        EXPECT_EQ(f->btnPdf->text(), QStringLiteral("Salvar PDF"));
        f->btnPdfClick();
        resposta.clear();  // cancelled: nothing is written
        f->btnPdfClick();
        EXPECT_EQ(f->Tag, 0);
        f->btnFecharClick();
        return f->result();
    });
    TRelatorio r = relatorioItens(3);
    // A plain name, so that the proposed file name can be checked as the report's name plus
    // ".pdf".
    r.nome = QStringLiteral("repItens");
    // False because the window was closed without printing, even though a PDF was saved.
    EXPECT_FALSE(plat::VisualizarRelatorio(r, QString(), 1));
    ASSERT_EQ(pedidos.size(), 2);
    EXPECT_TRUE(pedidos.at(0).salvar);
    EXPECT_EQ(pedidos.at(0).extensaoPadrao, QStringLiteral("pdf"));
    EXPECT_EQ(pedidos.at(0).nomeProposto, QStringLiteral("repItens.pdf"));
    // Read after both clicks, so it also shows that the cancelled one did not empty or remove the
    // file from the first.
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("%PDF-"));
    plat::LimparManipuladoresModais();
    plat::DefinirManipuladorArquivo(anterior);
}

}  // namespace

// Pictures, stacked cells, coloured text and band backgrounds, as drawn: a one-bit picture stays
// pure black and white however much it is enlarged (a QR code's modules must not blur), the stack
// reads top to bottom, and the PDF names its creator.
TEST(Relatorio, ImagensPilhasCoresEFundos)
{
    // Half of the 64 squares have each index, so the share of black is one half whichever index
    // the image paints black.
    QImage xadrez(8, 8, QImage::Format_Mono);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            xadrez.setPixel(x, y, (x + y) % 2);
    TRelatorio r;
    r.nome = QStringLiteral("Figuras");
    r.criador = QStringLiteral("Criador Teste");
    r.pagina = TPaginaRelatorio::Bobina(80);
    r.detalhe << TBanda{TCelula::Imagem(xadrez, 30, 30, TAlinhamento::Centro)};
    // The picture is 20 mm wide in a 25 mm cell, and the stack beside it takes the rest of the
    // band.
    r.detalhe << TBanda{TCelula::Imagem(xadrez, 20, 20, TAlinhamento::Esquerda, 25),
                        TCelula::Pilha({TCelula::Literal(QStringLiteral("PRIMEIRA [linha]")).comNegrito(),
                                        TCelula::Literal(QStringLiteral("SEGUNDA")).comCor(Qt::red)})};
    r.detalhe << TBanda{TCelula("FUNDO PRATA")}.comFundo(QColor(0xC0, 0xC0, 0xC0));
    // One record without fields is enough to have the detail bands drawn once.
    r.adicionar({});

    const QList<QImage> paginas = plat::RenderizarPaginas(r, 300);
    ASSERT_EQ(paginas.size(), 1);
    const QImage& p = paginas.first();
    const double pxMm = 300 / 25.4;
    // The first picture, 30 mm square and centred, inset by a pixel from its edges.
    const int x0 = qRound((80 - 30) / 2.0 * pxMm) + 2, x1 = qRound((80 + 30) / 2.0 * pxMm) - 2;
    // The picture runs from 3.3 to 33.3 mm down the page. Staying 2 pixels inside keeps its edges,
    // which may share a pixel with the paper, out of the count.
    const int y0 = qRound(3.3 * pxMm) + 2, y1 = qRound(33.3 * pxMm) - 2;
    // Sorts pixels into near black, near white and anything between. A smoothing enlargement would
    // leave greys along the borders of the squares, so a single one fails the test.
    int pretos = 0, brancos = 0, cinzas = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const int g = qGray(p.pixel(x, y));
            (g < 10 ? pretos : g > 245 ? brancos : cinzas)++;
        }
    EXPECT_EQ(cinzas, 0);
    EXPECT_NEAR(double(pretos) / (pretos + brancos), 0.5, 0.05);
    bool vermelho = false, prata = false;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            const QColor c = p.pixelColor(x, y);
            // The red limits are loose because the thin strokes of the letters are smoothed
            // against the paper; the silver background is flat and is compared exactly.
            vermelho |= c.red() > 200 && c.green() < 60 && c.blue() < 60;
            prata |= c == QColor(0xC0, 0xC0, 0xC0);
        }
    EXPECT_TRUE(vermelho);
    EXPECT_TRUE(prata);

    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("figuras.pdf"));
    plat::SalvarRelatorioPdf(r, arquivo);
    const QString t = textoPdf(arquivo);
    // A literal text keeps its brackets.
    EXPECT_LT(t.indexOf(QStringLiteral("PRIMEIRA [linha]")), t.indexOf(QStringLiteral("SEGUNDA")));
    // Needed beside the order check above: a missing text has index -1, which would count as
    // coming before the second one.
    EXPECT_GE(t.indexOf(QStringLiteral("PRIMEIRA [linha]")), 0);
    EXPECT_EQ(infoPdf(arquivo, QStringLiteral("Creator")), QStringLiteral("Criador Teste"));
    EXPECT_EQ(infoPdf(arquivo, QStringLiteral("Title")), QStringLiteral("Figuras"));
}

// A code's picture goes into the PDF, and into a print job, as a lossless one-bit image: its own
// pixels enlarged by a whole factor, never a JPEG, whose ringing greys the modules. A one-bit picture
// of other colours is left to Qt as before.
TEST(Relatorio, CodigosNoPdfEmUmBitSemPerdas)
{
    // White at index 0, as the code painters make them.
    QImage codigo(21, 21, QImage::Format_Mono);
    // Index 1 is black here, which the final comparison relies on when it expects a dark pixel for
    // index 1.
    codigo.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    // An irregular pattern with a solid first column, so a mirrored, turned or inverted picture
    // would differ in many places.
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x)
            codigo.setPixel(x, y, ((x * 5 + y * 3) % 7 < 3 || x == 0) ? 1 : 0);
    // One bit a pixel as well, but red and white, so the black-and-white path must not take it.
    QImage vermelho(8, 8, QImage::Format_Mono);
    vermelho.setColorTable({qRgb(255, 255, 255), qRgb(255, 0, 0)});
    vermelho.fill(1);
    TRelatorio r;
    r.pagina = TPaginaRelatorio::Bobina(80);
    // The code's band comes first, so it is the first picture in each PDF's list and the red one
    // is the second.
    r.detalhe << TBanda{TCelula::Imagem(codigo, 30, 30, TAlinhamento::Centro)};
    r.detalhe << TBanda{TCelula::Imagem(vermelho, 10, 10, TAlinhamento::Centro)};
    r.adicionar({});

    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("codigo.pdf"));
    const QString impressao = pasta.filePath(QStringLiteral("impressao.pdf"));
    plat::SalvarRelatorioPdf(r, arquivo);
    {
        // The block destroys the printer before its file is read below.
        QPrinter p(QPrinter::HighResolution);
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(impressao);
        plat::ImprimirRelatorio(r, p, 1);
    }
    for (const QString& pdf : {arquivo, impressao}) {
        SCOPED_TRACE(pdf.toStdString());
        // page num type width height color comp bpc enc ...
        const QStringList linhas = executar(QStringLiteral("/usr/bin/pdfimages"), {QStringLiteral("-list"), pdf})
                                       .split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
        // The two heading lines were dropped by mid(2), so exactly one line for each picture must
        // remain.
        ASSERT_EQ(linhas.size(), 2);
        const QStringList c = linhas.at(0).simplified().split(QLatin1Char(' '));
        const QStringList v = linhas.at(1).simplified().split(QLatin1Char(' '));
        // Columns 5 to 8 are colour, components, bits per component and encoding: grey, one
        // component, one bit, and "image", which the tool prints for data that is not JPEG or
        // another special format.
        EXPECT_EQ(c.mid(5, 4), (QStringList{QStringLiteral("gray"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("image")}));
        EXPECT_NE(v.at(7), QStringLiteral("1"));
        // Width must be a whole multiple of the 21 modules, and height equal to it, or some
        // modules would be wider than others.
        const int w = c.at(3).toInt();
        ASSERT_EQ(w % 21, 0);
        ASSERT_EQ(c.at(4).toInt(), w);
        // Enlarged towards the device's resolution (600 dpi: 30 mm is 708 pixels).
        EXPECT_GE(w, 21 * 30);
        // Whole by the checks above, so dividing a pixel's position by it gives the module it came
        // from. The lowest width accepted, 630 pixels, means a factor of 30.
        const int fator = w / 21;

        // Both rounds use the same prefix, so the second extraction overwrites the first one's
        // files. The tool adds the number and extension itself, "-000.png" being the first picture
        // on the page.
        const QString prefixo = pasta.filePath(QStringLiteral("img"));
        executar(QStringLiteral("/usr/bin/pdfimages"), {QStringLiteral("-png"), QStringLiteral("-f"), QStringLiteral("1"),
                                                        QStringLiteral("-l"), QStringLiteral("1"), pdf, prefixo});
        const QImage lida(prefixo + QStringLiteral("-000.png"));
        // The size is checked before the loop, which reads w by w pixels and relies on x / fator
        // staying below 21.
        ASSERT_EQ(lida.size(), QSize(w, w));
        int diferentes = 0;
        // Compares each stored pixel with its module. A difference of zero means that the data
        // survived exactly, not merely well enough to scan.
        for (int y = 0; y < w; ++y)
            for (int x = 0; x < w; ++x)
                diferentes += (qGray(lida.pixel(x, y)) < 128) != (codigo.pixelIndex(x / fator, y / fator) == 1);
        EXPECT_EQ(diferentes, 0);
    }
}

// A text measured by the layer fits a cell of that width on one line, and wraps in a narrower one.
TEST(Relatorio, TextoMedidoCabeNaCelulaDaSuaLargura)
{
    // Has several spaces, so there are places for it to wrap in the narrower cell.
    const QString texto = QStringLiteral("VALOR TOTAL DA COMPRA R$ 1.234,50");
    // A bold proportional font and a regular fixed-width one, as weight and letter widths both
    // enter the measure.
    for (const auto& [familia, pontos, negrito] :
         {std::tuple{QStringLiteral("Liberation Sans"), 6.75, true}, std::tuple{QStringLiteral("DejaVu Sans Mono"), 7.0, false}}) {
        const double largura = plat::LarguraTextoMm(texto, familia, pontos, negrito);
        // Rules out a measure of zero or nearly so, with which the comparisons below would say
        // little.
        EXPECT_GT(largura, 10);
        // Copies of the bindings: clang 14 does not capture structured bindings.
        auto altura = [&, familia = familia, pontos = pontos, negrito = negrito](double celulaMm) {
            // Wrapping is observed through the page height: a roll is as tall as its rows, so a
            // second line of text makes the page taller. The roll is 200 mm wide without margins,
            // leaving room for the 190 mm reference cell, and the empty second cell fills the
            // rest.
            TRelatorio r;
            r.pagina = TPaginaRelatorio::Bobina(200, 0);
            r.detalhe << TBanda{TCelula::Literal(texto, celulaMm).comFonte(pontos).comFamilia(familia).comNegrito(negrito),
                                TCelula::Literal(QString())};
            r.adicionar({});
            return plat::TamanhoPaginaMm(r).height();
        };
        // The cell's inner margins are 0.4 mm a side.
        EXPECT_NEAR(altura(largura + 0.9), altura(190), 0.01) << familia.toStdString();
        // One millimetre less than the text, before the inner margins are even taken off, must
        // wrap. The extra line has to add more than 1 mm, which is well beyond any rounding.
        EXPECT_GT(altura(largura - 1), altura(190) + 1) << familia.toStdString();
    }
}
