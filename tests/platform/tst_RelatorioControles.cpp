// Forms of placed controls: the band kinds on their pages, handlers that skip bands or change them for
// the rest of the report, the sub-detail run by its record callback, memos that grow and go on over
// pages by whole lines, the picture behind the bands, forms chained with their own page numbers, the
// keywords of the PDF, and barcodes laid on the device's dots.
#include <RelatorioControles.h>
#include <RelatorioPdf.h>

#include "BarrasImagem.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

using namespace plat;

namespace {

QString S(const char* t) { return QString::fromUtf8(t); }

TBandaControles Banda(const QString& nome, TTipoBandaControles tipo, double altura, const QString& texto = {})
{
    TBandaControles b;
    b.nome = nome;
    b.tipo = tipo;
    b.altura = altura;
    if (!texto.isEmpty())
        b.adicionar(TControle::Rotulo(S("rl") + nome, 0, 0, 600, 14, texto, 10));
    return b;
}

// A page header with the page number, a title, a footer, and `linhas` detail rows of 100 units.
struct Formulario : TFormularioRelatorio {
    explicit Formulario(int linhas)
    {
        TBandaControles cab = Banda(S("cabecalho"), TTipoBandaControles::CabecalhoPagina, 30);
        cab.adicionar(TControle::Rotulo(S("folha"), 0, 0, 200, 14, S("FL. [PAGINA]/[PAGINAS]"), 10));
        bandas.append(cab);
        bandas.append(Banda(S("titulo"), TTipoBandaControles::Titulo, 50, S("TITULO")));
        TBandaControles sub = Banda(S("sub"), TTipoBandaControles::SubDetalhe, 0);
        sub.registroSub = [linhas](int r) { return r <= linhas; };
        TBandaControles linha = Banda(S("linha"), TTipoBandaControles::Detalhe, 100);
        linha.adicionar(TControle::Rotulo(S("texto"), 0, 0, 300, 14, QString(), 10));
        linha.antesDeImprimir = [](TBandaControles& b, TEstadoImpressao& e, bool& imprimir) {
            b.controle(S("texto"))->texto = S("LINHA %1").arg(e.registro);
            imprimir = e.registro != 3;  // the third row is skipped
        };
        sub.bandasSub = {linha};
        bandas.append(sub);
        bandas.append(Banda(S("rodape"), TTipoBandaControles::RodapePagina, 60, S("RODAPE")));
        registro = [](int r) { return r == 1; };
    }
};

QStringList Textos(const TDocumentoControles& doc, const QString& nome)
{
    QStringList t;
    for (int p = 1; p <= doc.paginas.size(); ++p)
        for (const TControle& c : doc.controles(nome, p))
            t << c.texto;
    return t;
}

}  // namespace

TEST(RelatorioControles, BandasPaginasEHandlers)
{
    Formulario f(25);
    const TDocumentoControles doc = PrepararFormularios({&f});
    // 1123 units less 2 × 7 mm: 1070 for bands; page 1 holds 30 + 50 + 9 rows + 60, later ones 30 + 9 rows + 60.
    ASSERT_EQ(doc.paginas.size(), 3);
    EXPECT_TRUE(doc.banda(S("titulo"), 1));
    EXPECT_FALSE(doc.banda(S("titulo"), 2));
    for (int p = 1; p <= 3; ++p) {
        EXPECT_TRUE(doc.banda(S("cabecalho"), p));
        ASSERT_TRUE(doc.banda(S("rodape"), p));
        EXPECT_NEAR(doc.banda(S("rodape"), p)->topo + 60, 1123 - 7 * 96 / 25.4, 0.01);
    }
    const QStringList linhas = Textos(doc, S("texto"));
    EXPECT_EQ(linhas.size(), 24);
    EXPECT_FALSE(linhas.contains(S("LINHA 3")));
    EXPECT_EQ(linhas.first(), S("LINHA 1"));
    EXPECT_EQ(linhas.last(), S("LINHA 25"));
    EXPECT_EQ(doc.paginas.at(1).pagina, 2);
    EXPECT_EQ(doc.paginas.at(1).paginas, 3);
}

TEST(RelatorioControles, VisibilidadeMudadaFicaParaORestoDoRelatorio)
{
    Formulario f(25);
    // From page 2 on the footer is hidden: its room goes to the rows.
    f.bandas.first().antesDeImprimir = [&f](TBandaControles&, TEstadoImpressao& e, bool&) {
        if (e.pagina > 1)
            f.banda(S("rodape"))->visivel = false;
    };
    const TDocumentoControles doc = PrepararFormularios({&f});
    EXPECT_TRUE(doc.banda(S("rodape"), 1));
    for (int p = 2; p <= doc.paginas.size(); ++p)
        EXPECT_FALSE(doc.banda(S("rodape"), p));
    EXPECT_EQ(doc.paginas.size(), 3);
}

TEST(RelatorioControles, MemoCresceEContinuaPorLinhasInteiras)
{
    TFormularioRelatorio f;
    TBandaControles resumo = Banda(S("resumo"), TTipoBandaControles::Resumo, 20);
    TControle m = TControle::Rotulo(S("memo"), 0, 0, 700, 14, QString(), 10);
    m.tipo = TTipoControle::Memo;
    m.cresce = true;
    QStringList linhas;
    for (int i = 1; i <= 150; ++i)
        linhas << S("linha %1").arg(i);
    m.texto = linhas.join(QLatin1Char('\n'));
    resumo.adicionar(m);
    TControle lateral = TControle::Linha(S("lateral"), 0, 0, 0, 20);
    lateral.esticar = true;
    resumo.adicionar(lateral);
    f.bandas.append(resumo);
    const TDocumentoControles doc = PrepararFormularios({&f});
    ASSERT_GE(doc.paginas.size(), 2);
    QStringList lidas;
    const double alturaLinha = AlturaLinhaUnidades(m);
    for (int p = 1; p <= doc.paginas.size(); ++p) {
        const QList<TControle> partes = doc.controles(S("memo"), p);
        ASSERT_EQ(partes.size(), 1);
        const QStringList daPagina = partes.first().texto.split(QLatin1Char('\n'));
        EXPECT_NEAR(partes.first().altura, daPagina.size() * alturaLinha, 0.01);
        EXPECT_NEAR(doc.controles(S("lateral"), p).first().altura, doc.banda(S("resumo"), p)->altura, 0.01);
        lidas << daPagina;
    }
    EXPECT_EQ(lidas, linhas);
}

TEST(RelatorioControles, FormulariosEncadeadosEFundoDaPagina)
{
    Formulario a(25), b(3);
    TControle marca = TControle::Quadro(S("marca"), 200, 400, 100, 100);
    marca.tipo = TTipoControle::Imagem;
    marca.imagem = QImage(10, 10, QImage::Format_RGB32);
    marca.imagem.fill(QColor(0, 0, 255));
    b.fundoPagina.append(marca);
    const TDocumentoControles doc = PrepararFormularios({&a, &b});
    ASSERT_EQ(doc.paginas.size(), 4);
    QList<int> numeros, totais;
    for (const TPaginaPreparada& p : doc.paginas) {
        numeros << p.pagina;
        totais << p.paginas;
    }
    EXPECT_EQ(numeros, (QList<int>{1, 2, 3, 1}));
    EXPECT_EQ(totais, (QList<int>{3, 3, 3, 1}));
    // The picture goes first on its form's pages only, so the bands draw over it.
    EXPECT_EQ(doc.paginas.at(3).controles.first().nome, S("marca"));
    EXPECT_TRUE(doc.controles(S("marca"), 1).isEmpty());
    const QList<QImage> imagens = RenderizarPaginas(RelatorioDeControles(doc, S("t"), S("c")), 96);
    ASSERT_EQ(imagens.size(), 4);
    EXPECT_EQ(imagens.at(3).pixelColor(250, 450), QColor(0, 0, 255));
    EXPECT_NE(imagens.at(0).pixelColor(250, 450), QColor(0, 0, 255));
}

TEST(RelatorioControles, PdfComTituloCriadorEPalavrasChave)
{
    Formulario f(2);
    const TDocumentoControles doc = PrepararFormularios({&f});
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(S("r.pdf"));
    SalvarRelatorioPdf(RelatorioDeControles(doc, S("Título <1>"), S("Criador & Cia"), S("Número:1; Nome: A <B> & \"C\"")), arquivo);
    QProcess p;
    p.start(S("pdfinfo"), {S("-meta"), arquivo});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString meta = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(meta.contains(S("<pdf:Keywords>Número:1; Nome: A &lt;B&gt; &amp; &quot;C&quot;</pdf:Keywords>"))) << meta.toStdString();
    EXPECT_TRUE(meta.contains(S("Título &lt;1&gt;")));
    p.start(S("pdftotext"), {arquivo, S("-")});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString texto = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(texto.contains(S("FL. 1/1")));
    EXPECT_TRUE(texto.contains(S("LINHA 2")));
}

// A barcode of one pixel a module goes on the device's dots: every module the fewest whole dots that
// make its minimum, even in a box with room for more, fewer only where the box holds no more, and
// the code centred in the box. A PDF lays them on the dots of 300 dpi, which are whole at 600 too.
TEST(RelatorioControles, CodigoDeBarrasEmPontosInteirosDoDispositivo)
{
    // Bars and spaces of 1 to 4 modules between quiet zones of 10, black at index 1 as the code
    // painters make them.
    const QList<int> larguras{1, 1, 2, 1, 3, 2, 4, 1, 1, 3, 2, 2, 1, 4, 3};
    int modulos = 20;
    for (int l : larguras)
        modulos += l;
    QImage codigo(modulos, 1, QImage::Format_Mono);
    codigo.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    codigo.fill(0);
    for (int i = 0, x = 10; i < larguras.size(); x += larguras.at(i), ++i)
        for (int k = 0; k < larguras.at(i); ++k)
            codigo.setPixel(x + k, 0, i % 2 == 0 ? 1 : 0);

    const struct Caso {
        const char* caso;
        bool pdf;
        double dpi;
        double largura;  // of the box, units
        int pontos;      // a module
    } casos[] = {
        {"screen", false, 96, 200, 1},
        {"thermal printer", false, 203.2, 200, 2},
        {"300 dpi", false, 300, 200, 3},
        {"600 dpi", false, 600, 200, 6},
        {"300 dpi, a box for two dots a module", false, 300, 40, 2},
        {"PDF read at 300 dpi", true, 300, 200, 3},
        {"PDF read at 600 dpi", true, 600, 200, 6},
        {"PDF, a box for two dots of 300 dpi", true, 600, 40, 4},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caso);
        TFormularioRelatorio f;
        TBandaControles b = Banda(S("titulo"), TTipoBandaControles::Titulo, 80);
        TControle barras = TControle::Quadro(S("barras"), 50.3, 20, c.largura, 40);
        barras.tipo = TTipoControle::Imagem;
        barras.modo = TModoImagem::Esticar;
        barras.imagem = codigo;
        barras.moduloMm = 0.25;
        b.adicionar(barras);
        f.bandas.append(b);
        const TDocumentoControles doc = PrepararFormularios({&f});
        const TRelatorio r = RelatorioDeControles(doc, S("codigo"), S("teste"));
        const TControle caixa = doc.controles(S("barras")).value(0);
        const double s = c.dpi / 96;
        QImage pagina;
        QTemporaryDir pasta;
        if (c.pdf) {
            // The top of the page only: a whole A4 page at 600 dpi is more than a picture may take.
            const QString arquivo = pasta.filePath(S("codigo.pdf"));
            SalvarRelatorioPdf(r, arquivo);
            QProcess p;
            p.start(S("pdftoppm"), {S("-r"), QString::number(c.dpi), S("-gray"), S("-png"), S("-singlefile"), S("-x"), S("0"), S("-y"), S("0"),
                                    S("-W"), QString::number(int(doc.largura * s)), S("-H"), QString::number(int(caixa.base() * s) + 10),
                                    arquivo, pasta.filePath(S("pagina"))});
            ASSERT_TRUE(p.waitForFinished(60000));
            pagina.load(pasta.filePath(S("pagina.png")));
        } else {
            pagina = RenderizarPaginas(r, c.dpi).value(0);
        }
        ASSERT_FALSE(pagina.isNull());
        const int x0 = int(caixa.x * s), x1 = int(std::ceil(caixa.direita() * s));
        QList<int> esperado;
        for (int l : larguras)
            esperado << l * c.pontos;
        EXPECT_EQ(testsupport::LargurasDasBarras(pagina, int((caixa.y + caixa.altura / 2) * s), x0, x1), esperado);
        // Centred: the first bar 10 modules in from where the code starts.
        int primeira = x0;
        while (primeira < x1 && qGray(pagina.pixel(primeira, int((caixa.y + caixa.altura / 2) * s))) >= 128)
            ++primeira;
        EXPECT_NEAR(primeira, (x0 + x1) / 2.0 - modulos * c.pontos / 2.0 + 10 * c.pontos, 1.5);
    }
}
