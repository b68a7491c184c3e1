// The shared operations of the printouts on the report layer: the "|" spreading rule, its measured
// form, the font shrunk to fit, the logo from a file or from bytes, the PDF file's folder, the
// output settings and margins taken from the printout.
#include <DFeReportFortes.h>
#include <VOZaDFeException.h>
#include <VOZaDFeReport.h>

#include <PastaPrograma.h>
#include <Relatorio.h>

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString S(const char* texto) { return QString::fromUtf8(texto); }

QFont Fonte(const char* familia, double pontos, bool negrito = false)
{
    QFont f(S(familia));
    f.setPointSizeF(pontos);
    f.setBold(negrito);
    return f;
}

}  // namespace

TEST(DFeReportFortes, EspacejarTexto)
{
    const struct {
        const char* texto;
        int colunas;
        const char* esperado;
    } casos[] = {
        {"Total|10,00", 16, "Total      10,00"},
        {"Total|10,00", 11, "Total 10,00"},
        // Cut to the width first: the amount is lost, not the line's length.
        {"Total a pagar|10,00", 8, "Total a "},
        {"sem separador", 16, "sem separador   "},
        {"a|b|c", 7, "a  b  c"},
        // The blanks left over go one each to the last separators.
        {"a|b|c", 8, "a  b   c"},
        {"a|b|c|d", 9, "a b  c  d"},
        {"a|b|c|d", 10, "a  b  c  d"},
        {"a|b|c|d", 11, "a  b  c   d"},
        // Blanks at the ends are trimmed and the room goes to the separators.
        {"  a|b  ", 7, "a     b"},
        {"|2|UN X 5,50|11,00", 20, " 2  UN X 5,50  11,00"},
        {"", 3, "   "},
    };
    for (const auto& c : casos)
        EXPECT_EQ(EspacejarTexto(S(c.texto), c.colunas).toStdString(), S(c.esperado).toStdString())
            << c.texto << " / " << c.colunas;
}

// The widest spreading that stays narrower than the room, measured in the font given.
TEST(DFeReportFortes, EspacejarTextoGraficoCabeNaLargura)
{
    const QString texto = S("#|Cód|Descrição|Qtd|Un|Vl Unit.|Vl Total");
    for (const QFont& f : {Fonte("Liberation Sans", 6.75, true), Fonte("DejaVu Sans Mono", 7)}) {
        for (double largura : {260.0, 400.0}) {
            SCOPED_TRACE(f.family().toStdString() + " " + std::to_string(largura));
            const QString r = TDFeReportFortes::EspacejarTextoGrafico(texto, largura, f);
            EXPECT_LT(TDFeReportFortes::LarguraTexto(r, f), largura);
            EXPECT_GE(TDFeReportFortes::LarguraTexto(EspacejarTexto(texto, int(r.size()) + 1), f), largura);
            EXPECT_TRUE(r.startsWith(S("#"))) << r.toStdString();
            EXPECT_TRUE(r.endsWith(S("Vl Total"))) << r.toStdString();
        }
    }
    // The count found is the one measuring every count from the text's own length up finds, with
    // separators and without, at widths around each step, in a proportional and a fixed-pitch face.
    for (const QString& t : {texto, S("2,000 UN X 27,90|55,80"), S("|2,000|UN X 27,90|55,80"), S("PRATO DO DIA")}) {
        for (const QFont& f : {Fonte("Liberation Sans", 7), Fonte("DejaVu Sans Mono", 7)}) {
            for (double largura = 10; largura < 420; largura += 7.3) {
                int colunas = int(t.size());
                while (colunas < 2000 && TDFeReportFortes::LarguraTexto(EspacejarTexto(t, colunas + 1), f) < largura)
                    ++colunas;
                EXPECT_EQ(TDFeReportFortes::EspacejarTextoGrafico(t, largura, f), EspacejarTexto(t, colunas))
                    << t.toStdString() << " " << f.family().toStdString() << " " << largura;
            }
        }
    }
    // Room for less than the text itself: the text spread at its own length, nothing cut.
    const QFont f = Fonte("Liberation Sans", 9);
    EXPECT_EQ(TDFeReportFortes::EspacejarTextoGrafico(S("Total|10,00"), 5, f), S("Total 10,00"));
}

// The last count that fits, whatever the guess (right, off by one, far off, out of the range), and
// with a right guess in three measures.
TEST(DFeReportFortes, UltimaContagemQueCabeComQualquerPalpite)
{
    for (int desde = 3; desde <= 60; desde += 19)
        for (int ultimo = desde; ultimo <= 70; ultimo += 7)
            for (int palpite = -5; palpite <= 75; palpite += 4) {
                int medidas = 0;
                const auto cabe = [&](int n) {
                    ++medidas;
                    EXPECT_GE(n, desde) << "the first count is known to fit";
                    EXPECT_LE(n, 64);
                    return n <= ultimo;
                };
                EXPECT_EQ(TDFeReportFortes::UltimaContagemQueCabe(cabe, desde, 64, palpite), qMin(ultimo, 64))
                    << desde << " " << ultimo << " " << palpite;
                if (palpite == ultimo && ultimo < 64) {
                    EXPECT_LE(medidas, 3);
                }
            }
}

TEST(DFeReportFortes, DiminuirFonteSeNecessario)
{
    const QString url = S("https://www.sefaz.rs.gov.br/NFCE/NFCE-COM.aspx?chNFe=43240311222333000181650010000012341123456789");
    QFont f = Fonte("Liberation Sans", 9.75);
    TDFeReportFortes::DiminuirFonteSeNecessario(url, f, 250, 5);
    EXPECT_GE(f.pointSizeF(), 5);
    EXPECT_LT(f.pointSizeF(), 9.75);
    // Shrunk only as far as needed: one point more would not fit.
    if (f.pointSizeF() > 5) {
        EXPECT_LE(TDFeReportFortes::LarguraTexto(url, f), 250);
        QFont maior = f;
        maior.setPointSizeF(f.pointSizeF() + 1);
        EXPECT_GT(TDFeReportFortes::LarguraTexto(url, maior), 250);
    }
    // Never below the minimum, even when it still does not fit.
    QFont estreita = Fonte("Liberation Sans", 9.75);
    TDFeReportFortes::DiminuirFonteSeNecessario(url, estreita, 40, 5);
    EXPECT_DOUBLE_EQ(estreita.pointSizeF(), 5);
    QFont curta = Fonte("Liberation Sans", 9.75);
    TDFeReportFortes::DiminuirFonteSeNecessario(S("curta"), curta, 250, 5);
    EXPECT_DOUBLE_EQ(curta.pointSizeF(), 9.75);
}

// The caption spread and the size shrunk to are kept per text, font and room: asked in one order
// and then in the reverse, each answer is the one worked out anew, for every font, size, style and
// width that tells the cases apart.
TEST(DFeReportFortes, LegendaEFonteDiminuidaGuardadasPorTextoFonteELargura)
{
    const QString legenda = S("#|Cód|Descrição|Qtd|Un|Vl Unit.|Vl Total");
    const QString url = S("https://www.homologacao.nfce.fazenda.sp.gov.br/consulta-publica-da-nfce");
    const struct {
        QString texto;
        QFont fonte;
        double largura;
        int minimo;
    } casos[] = {
        {legenda, Fonte("Liberation Sans", 6.75, true), 260, 5},
        {legenda, Fonte("Liberation Sans", 6.75, false), 260, 5},
        {legenda, Fonte("Liberation Sans", 8, true), 260, 5},
        {legenda, Fonte("Liberation Sans", 6.75, true), 300, 5},
        {legenda, Fonte("DejaVu Sans", 6.75, true), 260, 5},
        {legenda.left(20), Fonte("Liberation Sans", 6.75, true), 260, 5},
        {url, Fonte("Liberation Sans", 9.75), 250, 5},
        {url, Fonte("Liberation Sans", 9.75, true), 250, 5},
        {url, Fonte("Liberation Sans", 9.75), 300, 5},
        {url, Fonte("Liberation Sans", 9.75), 100, 5},
        {url, Fonte("Liberation Sans", 9.75), 100, 7},
        {url, Fonte("DejaVu Sans", 9.75), 250, 5},
        {url, Fonte("Liberation Sans", 12), 250, 5},
    };
    const auto verificar = [&](const auto& c) {
        SCOPED_TRACE(c.texto.left(12).toStdString() + " " + c.fonte.family().toStdString() + " "
                     + std::to_string(c.fonte.pointSizeF()) + (c.fonte.bold() ? " bold " : " ") + std::to_string(c.largura)
                     + " " + std::to_string(c.minimo));
        EXPECT_EQ(TDFeReportFortes::EspacejarLegenda(c.texto, c.largura, c.fonte),
                  TDFeReportFortes::EspacejarTextoGrafico(c.texto, c.largura, c.fonte));
        QFont anterior = c.fonte;
        while (TDFeReportFortes::LarguraTexto(c.texto, anterior) > c.largura && anterior.pointSizeF() > c.minimo)
            anterior.setPointSizeF(qMax(double(c.minimo), anterior.pointSizeF() - 1));
        QFont f = c.fonte;
        TDFeReportFortes::DiminuirFonteSeNecessario(c.texto, f, c.largura, c.minimo);
        EXPECT_EQ(f.pointSizeF(), anterior.pointSizeF());
        EXPECT_EQ(f, anterior);
    };
    for (const auto& c : casos)
        verificar(c);
    for (auto it = std::rbegin(casos); it != std::rend(casos); ++it)
        verificar(*it);
}

TEST(DFeReportFortes, CarregarLogo)
{
    QTemporaryDir pasta;
    QImage desenho(12, 8, QImage::Format_RGB32);
    desenho.fill(Qt::blue);
    const QString arquivo = pasta.filePath(S("logo.png"));
    ASSERT_TRUE(desenho.save(arquivo));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    desenho.save(&buffer, "BMP");
    QFile lixo(pasta.filePath(S("logo.bmp")));
    ASSERT_TRUE(lixo.open(QIODevice::WriteOnly));
    lixo.write("não é imagem");
    lixo.close();

    const struct {
        const char* caso;
        QString logo;
        bool carregou;
    } casos[] = {
        {"empty", S("   "), false},
        {"a picture file", arquivo, true},
        {"the picture's bytes in the text", QString::fromLatin1(bytes), true},
        {"a file that is no picture", lixo.fileName(), false},
        {"a text that is neither", S("/nao/existe.png"), false},
    };
    for (const auto& c : casos) {
        QImage img(3, 3, QImage::Format_RGB32);
        EXPECT_EQ(TDFeReportFortes::CarregarLogo(img, c.logo), c.carregou) << c.caso;
        EXPECT_EQ(img.isNull(), !c.carregou) << c.caso;
        if (c.carregou) {
            EXPECT_EQ(img.size(), QSize(12, 8)) << c.caso;
        }
    }
}

// A logo's picture kept between receipts follows its file: written again (another picture, size or
// time), made no picture, removed and put back; and bytes in the text are each their own picture.
TEST(DFeReportFortes, CarregarLogoSegueOArquivo)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(S("logo.png"));
    const QDateTime hora = QDateTime::currentDateTimeUtc().addSecs(-3600);
    const auto escrever = [&](const QByteArray& bytes, const QDateTime& modificado) {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        ASSERT_TRUE(f.setFileTime(modificado, QFileDevice::FileModificationTime));
    };
    const auto png = [](QColor cor, QSize tamanho) {
        QImage desenho(tamanho, QImage::Format_RGB32);
        desenho.fill(cor);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        desenho.save(&buffer, "PNG");
        return bytes;
    };
    const struct {
        const char* caso;
        QByteArray bytes;  // written first unless empty; "-" removes the file
        QDateTime modificado;
        QColor cor;        // invalid: no logo
        QSize tamanho;
    } passos[] = {
        {"the first load", png(Qt::blue, {12, 8}), hora, Qt::blue, {12, 8}},
        {"the same file again", {}, {}, Qt::blue, {12, 8}},
        {"another picture of the same length, a later time", png(Qt::red, {12, 8}), hora.addSecs(10), Qt::red, {12, 8}},
        {"another length, the same time", png(Qt::green, {20, 10}), hora.addSecs(10), Qt::green, {20, 10}},
        {"no longer a picture", QByteArray("não é imagem"), hora.addSecs(20), {}, {}},
        {"removed", QByteArray("-"), {}, {}, {}},
        {"put back", png(Qt::blue, {12, 8}), hora, Qt::blue, {12, 8}},
    };
    for (const auto& p : passos) {
        SCOPED_TRACE(p.caso);
        if (p.bytes == "-")
            ASSERT_TRUE(QFile::remove(arquivo));
        else if (!p.bytes.isEmpty())
            escrever(p.bytes, p.modificado);
        QImage img;
        EXPECT_EQ(TDFeReportFortes::CarregarLogo(img, arquivo), p.cor.isValid());
        EXPECT_EQ(img.isNull(), !p.cor.isValid());
        if (p.cor.isValid()) {
            EXPECT_EQ(img.size(), p.tamanho);
            EXPECT_EQ(img.pixelColor(1, 1), p.cor);
        }
    }
    for (const QColor& cor : {QColor(Qt::yellow), QColor(Qt::cyan), QColor(Qt::yellow)}) {
        QImage img;
        EXPECT_TRUE(TDFeReportFortes::CarregarLogo(img, QString::fromLatin1(png(cor, {6, 4}))));
        EXPECT_EQ(img.pixelColor(1, 1), cor);
    }
}

TEST(DFeReportFortes, AjustarFiltroPDF)
{
    QTemporaryDir pasta;
    plat::DefinirPastaPrograma(pasta.filePath(S("prog")));
    const QString ocupado = pasta.filePath(S("arquivo"));
    QFile f(ocupado);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const struct {
        const char* caso;
        QString arquivo;
        QString esperado;
        QString erro;
    } casos[] = {
        {"a name alone goes to the program folder", S("recibo.pdf"), pasta.filePath(S("prog/recibo.pdf")), {}},
        {"a missing folder is made", pasta.filePath(S("a/b/recibo.pdf")), pasta.filePath(S("a/b/recibo.pdf")), {}},
        {"blank", S("  "), {}, S("Erro ao gerar PDF. Arquivo não informado")},
        {"a folder that cannot be made", ocupado + S("/sub/recibo.pdf"), {},
         S("Erro ao gerar PDF. Diretório: ") + ocupado + S("/sub não pode ser criado")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        try {
            EXPECT_EQ(TDFeReportFortes::AjustarFiltroPDF(c.arquivo), c.esperado);
            EXPECT_TRUE(c.erro.isEmpty());
            EXPECT_TRUE(QFileInfo(QFileInfo(c.esperado).path()).isDir());
        } catch (const EVOZaDFeException& e) {
            EXPECT_EQ(e.mensagem(), c.erro);
        }
    }
    plat::DefinirPastaPrograma(QString());
}

TEST(DFeReportFortes, SaidaEMargensDoRecibo)
{
    TVOZaDFeReport config;
    config.Impressora = S("CAIXA");
    config.SetNumCopias(3);
    config.MostraPreview = false;
    config.MargemEsquerda = 2;
    config.MargemDireita = 1.5;
    config.MargemSuperior = 4;
    config.MargemInferior = 3;
    TSaidaRelatorio saida;
    TDFeReportFortes::AjustarReport(saida, config);
    EXPECT_EQ(saida.impressora, S("CAIXA"));
    EXPECT_EQ(saida.copias, 3);
    EXPECT_FALSE(saida.preview);
    // No copies asked for keeps the engine's count.
    config.SetNumCopias(0);
    config.MostraPreview = true;
    TDFeReportFortes::AjustarReport(saida, config);
    EXPECT_EQ(saida.copias, 3);
    EXPECT_TRUE(saida.preview);

    plat::TRelatorio r;
    TDFeReportFortes::AjustarMargem(r, config);
    EXPECT_DOUBLE_EQ(r.pagina.margemEsquerda, 2);
    EXPECT_DOUBLE_EQ(r.pagina.margemDireita, 1.5);
    EXPECT_DOUBLE_EQ(r.pagina.margemSuperior, 4);
    EXPECT_DOUBLE_EQ(r.pagina.margemInferior, 3);
}
