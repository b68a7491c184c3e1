// The printout base: the PDF folder and document name, the setters' limits, quantities and unit
// prices in Brazilian form under the C locale, the tag wrapping, and QR codes read back by zbarimg.
#include <VOZaDFeReport.h>
#include <VOZaDFeException.h>

#include <DecimalTeste.h>
#include "TextoTeste.h"
#include <PastaPrograma.h>

#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using testsupport::D;

namespace {

QString S(const char* texto) { return QString::fromUtf8(texto); }

// Points the program folder at a temporary directory, because the default PDF folder is built from
// it. The expected paths read it back through Programa(), in the form the platform layer returns
// it.
class Printout : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_pasta.isValid());
        plat::DefinirPastaPrograma(m_pasta.path() + S("/prog"));
    }
    // The program folder is set through a free function and not on the printout, so it would stay
    // in force for later tests if it weren't reset.
    void TearDown() override { plat::DefinirPastaPrograma(QString()); }
    QString Programa() const { return plat::PastaPrograma(); }

    QTemporaryDir m_pasta;
};

// A receipt that files its PDFs in a sub-folder of its own, as the CF-e receipts do.
class ReciboComPasta : public TVOZaDFeReport {
public:
    // No final separator is returned here, yet the tests expect ".../SAT/", so PathPDF has to
    // complete the path itself.
    QString CalcularSeparadorPathPDF(const QString& APath) const override { return APath + S("SAT"); }
};

}  // namespace

TEST_F(Printout, PastaEDocumentoDoPDF)
{
    // Each case runs its steps on a new printout and reads PathPDF and NomeDocumento back; "@"
    // stands for the program folder.
    using Passo = std::function<void(TVOZaDFeReport&)>;
    // Builds a step that can be run later on any printout. Only the pointer is captured, which is
    // enough because the arguments are string literals.
    auto Pasta = [](const char* v) -> Passo { return [v](TVOZaDFeReport& r) { r.SetPathPDF(S(v)); }; };
    auto Nome = [](const char* v) -> Passo { return [v](TVOZaDFeReport& r) { r.SetNomeDocumento(S(v)); }; };
    // Blank values are ignored, and a last part with a dot is taken as the document name. So
    // "/srv/notas/nota.pdf" is split in two, "nota.pdf" alone leaves the folder as it was, and
    // "/srv/versao1.2" gives the folder "/srv/" with the document "versao1.2".
    const struct {
        const char* caso;
        // The steps run in order on one printout, so a second step shows what it keeps of the
        // first.
        std::vector<Passo> passos;
        const char* pasta;
        const char* nome;
    } casos[] = {
        {"nothing set", {}, "@pdf/", ""},
        {"empty keeps the folder", {Pasta("/srv/pdf"), Pasta("")}, "/srv/pdf/", ""},
        {"blank keeps the folder", {Pasta("/srv/pdf/"), Pasta("   ")}, "/srv/pdf/", ""},
        {"empty never set", {Pasta("  ")}, "@pdf/", ""},
        {"full file name splits", {Pasta(" /srv/notas/nota.pdf ")}, "/srv/notas/", "nota.pdf"},
        {"file name without folder keeps the folder", {Pasta("/srv/a"), Pasta("nota.pdf")}, "/srv/a/", "nota.pdf"},
        {"dotted last folder is taken for a file", {Pasta("/srv/versao1.2")}, "/srv/", "versao1.2"},
        {"bare word is a folder", {Pasta("relatorios")}, "relatorios/", ""},
        {"bare name gets .pdf", {Nome("nota")}, "@pdf/", "nota.pdf"},
        {"name with folder moves the folder", {Nome(" /srv/b/nota.txt ")}, "/srv/b/", "nota.txt"},
        {"empty name keeps the name", {Nome("nota"), Nome(""), Nome("  ")}, "@pdf/", "nota.pdf"},
        {"folder-only name keeps the name", {Nome("nota"), Nome("/srv/c/")}, "/srv/c/", "nota.pdf"},
    };
    for (const auto& c : casos) {
        TVOZaDFeReport r;
        for (const auto& passo : c.passos)
            passo(r);
        QString esperada = S(c.pasta);
        // Replaced at run time, since the temporary folder's name changes from run to run.
        esperada.replace(S("@"), Programa());
        EXPECT_EQ(r.PathPDF(), esperada) << c.caso;
        EXPECT_EQ(r.NomeDocumento(), S(c.nome)) << c.caso;
    }
}

TEST_F(Printout, SubPastaDoPDF)
{
    ReciboComPasta recibo;
    EXPECT_EQ(recibo.PathPDF(), Programa() + S("pdf/")) << "off by default";
    recibo.UsaSeparadorPathPDF = true;
    EXPECT_EQ(recibo.PathPDF(), Programa() + S("pdf/SAT/"));
    // Only the base folder is set. The sub-folder is still added on reading, giving "/srv/x/SAT/".
    recibo.SetPathPDF(S("/srv/x"));
    EXPECT_EQ(recibo.PathPDF(), S("/srv/x/SAT/"));

    TVOZaDFeReport base;
    // The switch alone changes nothing: the sub-folder comes from the overridden method, and the
    // base one returns the path it was given.
    base.UsaSeparadorPathPDF = true;
    EXPECT_EQ(base.PathPDF(), Programa() + S("pdf/")) << "the base files in the folder itself";
}

TEST_F(Printout, LimitesDosSetters)
{
    // Values out of range are brought to the nearest limit, 0 to 4 for quantities and 0 to 10 for
    // unit prices. So 7 becomes 4 and stays 7, 11 becomes 4 and 10, and -1 becomes 0 in both.
    const struct {
        int dado, qCom, vUnCom;
    } casas[] = {{7, 4, 7}, {-1, 0, 0}, {3, 3, 3}, {4, 4, 4}, {11, 4, 10}, {10, 4, 10}, {0, 0, 0}};
    for (const auto& c : casas) {
        TVOZaDFeReport r;
        r.CasasDecimais().SetqCom(c.dado);
        r.CasasDecimais().SetvUnCom(c.dado);
        EXPECT_EQ(r.CasasDecimais().qCom(), c.qCom) << c.dado;
        EXPECT_EQ(r.CasasDecimais().vUnCom(), c.vUnCom) << c.dado;
    }
    TVOZaDFeReport r;
    r.SetNumCopias(2);
    // A negative number of copies is ignored and the earlier 2 stays, unlike the decimal places,
    // which are moved to a limit. Zero is accepted.
    r.SetNumCopias(-3);
    EXPECT_EQ(r.NumCopias(), 2);
    r.SetNumCopias(0);
    EXPECT_EQ(r.NumCopias(), 0);

    // The decimal places are a named child of the printout, and the credit line names the system.
    EXPECT_EQ(r.CasasDecimais().Name(), S("CasasDecimais"));
    EXPECT_EQ(r.CasasDecimais().Owner(), &r);
    EXPECT_TRUE(r.Sistema.contains(S("Kestrunova")));
}

TEST_F(Printout, QuantidadesEValoresUnitariosEmFormaBrasileira)
{
    // In this locale the decimal separator is a point, so the commas expected below must come from
    // the printout's own formatting and not from the system's.
    ASSERT_EQ(QLocale::system().decimalPoint(), S(".")) << "the tests run in the C locale";
    struct Caso {
        const char* valor;
        // When false, a whole quantity is printed without decimals or thousands separators: 3.0000
        // gives "3" and 1234567 stays "1234567". When true, the configured places are filled in
        // and 3 gives "3,00".
        bool forcar;
        TDetFormato formato;
        int casas;
        const char* mascara;
        const char* esperado;
    };
    // Halves round up here: 2.345 with two places gives "2,35" and 2.5 with none gives "3". In
    // masks the comma and point are written the American way and printed the Brazilian way, so
    // "#,##0.###" turns 1234.5 into "1.234,5". An empty mask falls back to "1.234,50", and plain
    // text such as " un" is kept.
    const Caso quantidades[] = {
        {"3", false, tdetInteger, 2, "", "3"},
        {"3.0000", false, tdetInteger, 2, "", "3"},
        {"3", true, tdetInteger, 2, "", "3,00"},
        {"1234.5", true, tdetInteger, 2, "", "1.234,50"},
        {"1234.5", false, tdetInteger, 2, "", "1.234,50"},
        {"1234567", false, tdetInteger, 2, "", "1234567"},
        {"0.5", true, tdetInteger, 3, "", "0,500"},
        {"2.345", true, tdetInteger, 2, "", "2,35"},
        {"2.5", true, tdetInteger, 0, "", "3"},
        {"-2.5", false, tdetInteger, 2, "", "-2,5"},
        {"1234.5", true, tdetMascara, 2, "#,##0.###", "1.234,5"},
        {"1234.5678", true, tdetMascara, 2, "0.000", "1234,568"},
        {"0.5", true, tdetMascara, 2, "#.00", ",50"},
        {"1234.5", true, tdetMascara, 2, "", "1.234,50"},
        {"12", true, tdetMascara, 2, "0 un", "12 un"},
    };
    for (const auto& c : quantidades) {
        TVOZaDFeReport r;
        r.CasasDecimais().Formato = c.formato;
        r.CasasDecimais().SetqCom(c.casas);
        r.CasasDecimais().MaskqCom = S(c.mascara);
        EXPECT_EQ(r.FormatarQuantidade(D(c.valor), c.forcar), S(c.esperado)) << c.valor << " " << c.mascara;
    }
    // Unit prices arrive as double, yet 0.1 with ten places must print "0,1000000000". A value
    // that rounds to zero loses its sign, so -0.004 gives "0,00".
    const Caso unitarios[] = {
        {"10.5", true, tdetInteger, 2, "", "10,50"},
        {"0.1", true, tdetInteger, 10, "", "0,1000000000"},
        {"1234567.891", true, tdetInteger, 3, "", "1.234.567,891"},
        {"1234.5", true, tdetInteger, 0, "", "1235"},
        {"1234.5", true, tdetMascara, 2, "R$ ,0.00", "R$ 1.234,50"},
        {"-1234.567", true, tdetMascara, 2, ",0.00", "-1.234,57"},
        {"-0.004", true, tdetMascara, 2, ",0.00", "0,00"},
    };
    for (const auto& c : unitarios) {
        TVOZaDFeReport r;
        r.CasasDecimais().Formato = c.formato;
        r.CasasDecimais().SetvUnCom(c.casas);
        r.CasasDecimais().MaskvUnCom = S(c.mascara);
        EXPECT_EQ(r.FormatarValorUnitario(QString::fromLatin1(c.valor).toDouble()), S(c.esperado)) << c.valor;
    }
}

TEST(DestacarComTag, EnvolveCadaOcorrencia)
{
    // The search is case-sensitive, so "loja" is left alone. With several tags the closing ones
    // keep the opening order, "<e><n>CNPJ:</e></n>", and are not mirrored. An empty word returns
    // the text unchanged.
    const struct {
        const char *texto, *palavra, *tag, *esperado;
    } casos[] = {
        {"Loja Sol vende Loja", "Loja", "<n>", "<n>Loja</n> Sol vende <n>Loja</n>"},
        {"loja Sol", "Loja", "<n>", "loja Sol"},
        {"CNPJ: 1", "CNPJ:", "<e><n>", "<e><n>CNPJ:</e></n> 1"},
        {"texto", "", "<n>", "texto"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TVOZaDFeReport::DestacarComTag(S(c.texto), S(c.palavra), S(c.tag)), S(c.esperado)) << c.texto;
}

// ---- QR code ------------------------------------------------------------------------------------

namespace {

// The picture as a viewer shows it (eight pixels a module, on white paper), read by zbarimg: the
// text as it decodes it, or with `bytes` the symbol's bytes untouched.
QByteArray LerComZbar(const QImage& imagem, bool bytes = false)
{
    QTemporaryDir pasta;
    // Four modules of white on each side, 32 pixels. A 23-pixel picture becomes 184 pixels wide,
    // and 248 with the margins.
    const int escala = 8, margem = 4 * escala;
    // Fast scaling repeats pixels and keeps the edges hard. Smooth scaling would blur the modules
    // into greys.
    const QImage ampliada = imagem.scaled(imagem.size() * escala, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QImage papel(ampliada.size() + QSize(2 * margem, 2 * margem), QImage::Format_RGB32);
    papel.fill(Qt::white);
    for (int y = 0; y < ampliada.height(); ++y)
        for (int x = 0; x < ampliada.width(); ++x)
            papel.setPixel(x + margem, y + margem, ampliada.pixel(x, y));
    const QString arquivo = pasta.filePath(S("qr.png"));
    // This function returns a value, so the checks are EXPECT ones: ASSERT macros work only in
    // functions returning void.
    EXPECT_TRUE(papel.save(arquivo));
    // Raw output leaves out the symbology prefix, so what is read is the decoded data alone.
    QStringList args{S("-q"), S("--raw"), S("--nodbus")};
    if (bytes)
        args << S("-Sbinary");
    QProcess p;
    p.start(S("zbarimg"), args << arquivo);
    EXPECT_TRUE(p.waitForFinished(60000)) << "zbarimg (zbar-tools) must be installed";
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QByteArray saida = p.readAllStandardOutput();
    // zbarimg ends a text result with a newline that isn't part of the symbol. In binary mode
    // nothing is cut, so that the bytes can be compared exactly.
    if (!bytes && saida.endsWith('\n'))
        saida.chop(1);
    return saida;
}

}  // namespace

TEST(PintarQRCode, CadaCodificacaoVoltaAoTexto)
{
    const QString acentuado = S("Paçoca café R$ 12,50");
    // The automatic encoding uses Latin-1 while the text fits it, so "café" takes one byte a
    // letter. The euro sign is not in that set, and the whole text then goes out as UTF-8.
    const struct {
        TQRCodeEncoding codificacao;
        QString texto;
        QByteArray bytes;
    } casos[] = {
        {qrAuto, S("https://nfce.fazenda.sp.gov.br/qrcode?p=3519|2|1|1|ABCDEF"),
         QByteArray("https://nfce.fazenda.sp.gov.br/qrcode?p=3519|2|1|1|ABCDEF")},
        {qrAuto, S("35190311222333000181650010000000121123456780"), QByteArray("35190311222333000181650010000000121123456780")},
        {qrAuto, acentuado, acentuado.toLatin1()},
        {qrAuto, S("Preço € 5"), S("Preço € 5").toUtf8()},
        {qrNumeric, S("0123456789"), QByteArray("0123456789")},
        {qrAlphanumeric, S("HTTP://NFCE.SEFAZ.BR/ $%*+-./:"), QByteArray("HTTP://NFCE.SEFAZ.BR/ $%*+-./:")},
        {qrISO88591, acentuado, acentuado.toLatin1()},
        {qrUTF8NoBOM, acentuado, acentuado.toUtf8()},
        {qrUTF8NoBOM, S("https://www.sefaz.rs.gov.br/nfce?p=1"), QByteArray("https://www.sefaz.rs.gov.br/nfce?p=1")},
        {qrUTF8BOM, acentuado, QByteArray("\xEF\xBB\xBF") + acentuado.toUtf8()},
    };
    for (const auto& c : casos) {
        QImage imagem;
        PintarQRCode(c.texto, imagem, c.codificacao);
        ASSERT_FALSE(imagem.isNull()) << c.texto.toStdString();
        EXPECT_EQ(QString::fromUtf8(LerComZbar(imagem)), c.texto) << int(c.codificacao) << " " << c.texto.toStdString();
        // The second reading tells encodings apart where the first can't: both UTF-8 modes decode
        // to the same text, but only one has the three marker bytes in front.
        EXPECT_EQ(LerComZbar(imagem, true), c.bytes) << int(c.codificacao) << " " << c.texto.toStdString();
    }
}

TEST(PintarQRCode, UmPixelPorModuloComZonaDeSilencio)
{
    // 41 digits fill a version-1 symbol (21 modules) only at correction level L.
    const QString digitos = S("12345678901234567890123456789012345678901");
    QImage imagem;
    PintarQRCode(digitos, imagem, qrNumeric);
    // The 21 modules plus one white pixel on each side.
    ASSERT_EQ(imagem.size(), QSize(23, 23));
    int pretos = 0;
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 23; ++x) {
            const QRgb p = imagem.pixel(x, y);
            ASSERT_TRUE(p == qRgb(0, 0, 0) || p == qRgb(255, 255, 255)) << x << "," << y;
            const bool borda = x == 0 || y == 0 || x == 22 || y == 22;
            if (borda) {
                EXPECT_EQ(p, qRgb(255, 255, 255)) << "quiet zone at " << x << "," << y;
            }
            // The comparison adds one for a black pixel and zero for a white one.
            pretos += p == qRgb(0, 0, 0);
        }
    // The finder pattern's corner module, just inside the quiet zone.
    EXPECT_EQ(imagem.pixel(1, 1), qRgb(0, 0, 0));
    // A low bound out of 441 modules, enough to catch a picture that is almost blank.
    EXPECT_GT(pretos, 100);
    EXPECT_EQ(QString::fromLatin1(LerComZbar(imagem)), digitos);

    // At 42 digits the symbol grows to version 2, which has 25 modules a side, 27 with the border.
    // A lower version limit or a stronger correction level would show up here or in the size check
    // above.
    PintarQRCode(digitos + S("2"), imagem, qrNumeric);
    EXPECT_EQ(imagem.size(), QSize(27, 27)) << "one digit more needs version 2";
}

TEST(PintarQRCode, TextoQueACodificacaoNaoComportaERecusado)
{
    // A small red picture can't be mistaken for a painted symbol, so any change made before the
    // refusal is noticed.
    QImage anterior(5, 5, QImage::Format_RGB32);
    anterior.fill(Qt::red);
    // A letter among digits, lower case in the alphanumeric set, the euro sign in Latin-1, and
    // 3000 bytes, more than the 2953 that the largest QR symbol holds.
    const struct {
        TQRCodeEncoding codificacao;
        QString texto;
    } casos[] = {
        {qrNumeric, S("12A4")},
        {qrAlphanumeric, S("http://minusculas")},
        {qrISO88591, S("Preço € 5")},
        {qrUTF8BOM, QString(3000, QLatin1Char('x'))},
    };
    for (const auto& c : casos) {
        QImage imagem = anterior;
        EXPECT_THROW(PintarQRCode(c.texto, imagem, c.codificacao), EVOZaDFeException) << c.texto.left(20).toStdString();
        EXPECT_EQ(imagem, anterior) << "the picture is left as it was";
    }
    QImage imagem = anterior;
    // Empty text is not an error. The earlier picture is replaced by a null one, even in the mode
    // that would have marker bytes to write.
    PintarQRCode(QString(), imagem, qrUTF8BOM);
    EXPECT_TRUE(imagem.isNull()) << "nothing to paint";
}

// The one-bit picture is the 32-bit one as Qt converts it, for symbols of several sizes and
// encodings; what the encoding refuses is refused alike.
TEST(PintarQRCode, UmBitEOMesmoQuadroConvertido)
{
    // The last row has no text, so it compares two null pictures.
    const struct {
        TQRCodeEncoding codificacao;
        QString texto;
    } casos[] = {
        {qrNumeric, S("12345678901234567890123456789012345678901")},
        {qrUTF8NoBOM, S("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=35240311222333000181650010000012341123456784|2|2|1|")
                          + QString(40, QLatin1Char('A'))},
        {qrUTF8NoBOM, S("Paçoca café R$ 12,50")},
        {qrUTF8BOM, QString(344, QLatin1Char('Q'))},
        {qrAuto, S("HTTP://NFCE.SEFAZ.BR/ $%*+-./:")},
        {qrUTF8NoBOM, QString()},
    };
    for (const auto& c : casos) {
        QImage cheio, umBit;
        PintarQRCode(c.texto, cheio, c.codificacao);
        PintarQRCodeUmBit(c.texto, umBit, c.codificacao);
        // Thresholding maps each pixel by itself, with no dither pattern spreading over its
        // neighbours, so each module stays one clear bit.
        const QImage convertido = cheio.isNull() ? cheio : cheio.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
        EXPECT_EQ(umBit.isNull(), cheio.isNull()) << c.texto.left(20).toStdString();
        EXPECT_EQ(umBit.format(), convertido.format()) << c.texto.left(20).toStdString();
        // Compared apart from the pixels, so that which index means black and which white is fixed
        // too, and not just the colours seen.
        EXPECT_EQ(umBit.colorTable(), convertido.colorTable()) << c.texto.left(20).toStdString();
        EXPECT_EQ(umBit, convertido) << c.texto.left(20).toStdString();
    }
    QImage anterior(5, 5, QImage::Format_Mono);
    anterior.fill(1);
    QImage imagem = anterior;
    // The one-bit painter must give the same guarantee as the other: it raises before touching the
    // caller's picture.
    EXPECT_THROW(PintarQRCodeUmBit(S("12A4"), imagem, qrNumeric), EVOZaDFeException);
    EXPECT_EQ(imagem, anterior) << "the picture is left as it was";
}
