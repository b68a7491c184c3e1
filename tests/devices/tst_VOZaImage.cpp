// Picture conversions on crafted BMP files (1-bit of odd width, 24-bit around the threshold, broken
// headers, truncated data, files that are no BMP), ASCII art and column stripes; and the image and
// logo commands of the dialects that the tag markup cannot reach (stores, erases, long forms).
#include <VOZaImage.h>
#include <VOZaPosPrinter.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

#include <Bytes.h>

namespace {

using M = TVOZaPosPrinterModelo;

// Spaces between the digit pairs are skipped by fromHex, so expected bytes can be written in
// readable groups.
QByteArray H(const char* hex)
{
    return QByteArray::fromHex(hex);
}

// Writes the low byte first, as BMP fields need: LE(100000, 4) gives A0 86 01 00. A negative
// number cast to quint32 keeps its two's complement bits, so a height of -2 becomes FE FF FF FF.
QByteArray LE(quint32 v, int bytes)
{
    QByteArray r;
    for (int i = 0; i < bytes; ++i)
        r += char((v >> (8 * i)) & 0xFF);
    return r;
}

// Gives 54 bytes: 14 of file header and 40 of picture header. The data offset lands at byte 10,
// the width at 18, the height at 22 and the image size at 34; the broken-file test patches bytes
// 10 and 34, so the field order must not move. Nothing is checked here, which lets callers build
// headers that lie.
QByteArray Cabecalho(int largura, int altura, int bits, int offset, int tamanhoImagem, int tamanhoArquivo)
{
    return "BM" + LE(quint32(tamanhoArquivo), 4) + LE(0, 4) + LE(quint32(offset), 4) + LE(40, 4) +
           LE(quint32(largura), 4) + LE(quint32(altura), 4) + LE(1, 2) + LE(quint32(bits), 2) + LE(0, 4) +
           LE(quint32(tamanhoImagem), 4) + LE(2835, 4) + LE(2835, 4) + LE(bits == 1 ? 2 : 0, 4) + LE(0, 4);
}

// A value no case passes as a real size, because 0 and -2 are sizes the tests do put in the
// header.
constexpr int kNatural = -1000;  // the art's own size

// A 1-bit BMP of the art ("1" black), palette black then white, so the file's 1 is white; rows
// bottom first, padded to four bytes, the spare bits of a row left 0.
QByteArray BMPMono(const QList<QByteArray>& arte, int largura = kNatural, int altura = kNatural)
{
    const int w = int(arte.first().size()), h = int(arte.size());
    // Bytes per row, rounded up to a multiple of four: 10 dots give (10 + 31) / 32 * 4 = 4.
    const int linha = (w + 31) / 32 * 4;
    QByteArray pixels;
    for (int r = h - 1; r >= 0; --r) {
        QByteArray bytes(linha, '\0');
        // A bit is set for each dot that is not "1", the leftmost dot in the highest bit.
        // "1100000001" becomes 3F 80 00 00: two black dots, seven white, one black, and then the
        // spare zeros.
        for (int x = 0; x < w; ++x)
            if (arte[r][x] != '1')
                bytes[x / 8] = char(quint8(bytes[x / 8]) | (0x80 >> (x % 8)));
        pixels += bytes;
    }
    // Two entries of four bytes each, which is why the pixels start at 54 + 8 = 62.
    const QByteArray paleta = H("00000000 FFFFFF00");
    // Only the header takes the forced width or height; the pixel rows still follow the art, so
    // the two can disagree on purpose.
    return Cabecalho(largura == kNatural ? w : largura, altura == kNatural ? h : altura, 1, 62, int(pixels.size()),
                     62 + int(pixels.size())) +
           paleta + pixels;
}

// A 24-bit BMP of one row of grey levels or colours (0xRRGGBB).
QByteArray BMP24(const QList<quint32>& cores)
{
    const int w = int(cores.size());
    QByteArray linha;
    // Each dot is stored blue, green, red, so the low byte of 0xRRGGBB goes first.
    for (quint32 c : cores)
        linha += char(c & 0xFF) + QByteArray(1, char((c >> 8) & 0xFF)) + char((c >> 16) & 0xFF);
    // A row must fill whole groups of four bytes: nine dots are 27 bytes and get one zero.
    while (linha.size() % 4)
        linha += '\0';
    return Cabecalho(w, 1, 24, 54, int(linha.size()), 54 + int(linha.size())) + linha;
}

// Turns the outcome of a call into text, so that one comparison covers both raising and not
// raising. Only plat::Erro is caught; an exception of another type leaves the function and fails
// the test.
std::string Mensagem(const std::function<void()>& f)
{
    try {
        f();
    } catch (const plat::Erro& e) {
        return e.mensagem().toStdString();
    }
    return "(nenhum erro)";
}

// Gives each test a temporary directory of its own, removed with its content when the test ends.
class Imagem : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Writes the bytes under the given name and returns the full path. The file is closed on
    // leaving, so the data is on disk before the caller hands the path on.
    QString gravar(const QString& nome, const QByteArray& conteudo)
    {
        const QString caminho = dir.filePath(nome);
        QFile f(caminho);
        // EXPECT and not ASSERT, because a fatal assertion can only stand in a function that
        // returns void.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
        return caminho;
    }
};

}  // namespace

TEST_F(Imagem, BMPMonocromaticoDeLarguraImpar)
{
    // Ten dots take two bytes of a row and leave six spare bits, the case in which padding could
    // print as a black bar.
    const QByteArray bmp = BMPMono({"1100000001", "0000000000"});
    EXPECT_TRUE(BMPMonocromatico(bmp));
    int w = 0, h = 0;
    // The six spare dots of each row are white.
    EXPECT_BYTES(BMPMonoToRasterStr(bmp, true, w, h), H("C0 40 00 00"));
    // The width that comes back counts whole bytes: ten dots occupy two bytes and are reported as
    // 16.
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 2);
    // Without inversion the file's bits come as they are, the spare ones set.
    EXPECT_BYTES(BMPMonoToRasterStr(bmp, false, w, h), H("3F BF FF FF"));

    // The same file as a picture file, through the decoder.
    TVOZaPosPrinter p;
    // The picture functions are reached through the dialect object, so a model is chosen before
    // PosPrinter() is asked for it.
    p.SetModelo(M::ppEscPosEpson);
    EXPECT_BYTES(p.PosPrinter().ArquivoImagemToRasterStr(gravar(QStringLiteral("mono.bmp"), bmp), w, h),
                 H("C0 40 00 00"));
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 2);
}

TEST_F(Imagem, BMP24BitsNoLimiar)
{
    TVOZaPosPrinter p;
    int w = 0, h = 0;
    // Grey 128 is white, 127 black; red's luminosity is 76, blue's 28, yellow's 226.
    const QString arquivo =
        gravar(QStringLiteral("cor.bmp"), BMP24({0x808080, 0x7F7F7F, 0xFF0000, 0x0000FF, 0xFFFF00, 0xFFFFFF, 0x000000,
                                                 0x808080, 0x000000}));
    // Black dots are 1. The nine colours give 0 1 1 1 0 0 1 0, which is 72, and then a single 1
    // padded with white, which is 80. Unlike the 1-bit file above, the width stays at the
    // picture's 9 dots.
    EXPECT_BYTES(p.PosPrinter().ArquivoImagemToRasterStr(arquivo, w, h), H("72 80"));
    EXPECT_EQ(w, 9);
    EXPECT_EQ(h, 1);
}

TEST_F(Imagem, BMPsQuebradosNaoImprimem)
{
    // Two rows of four bytes after 62 bytes of header and palette make 70 bytes; the damaged
    // variants below start from this one.
    const QByteArray bom = BMPMono({"10", "01"});
    QByteArray semLargura = BMPMono({"10", "01"}, 0);
    // The header still promises 70 bytes while 68 are left.
    QByteArray cortado = bom.left(bom.size() - 2);
    QByteArray tamanhoMentiroso = bom;
    // Byte 34 holds the image size, which now claims far more than the eight bytes of pixels
    // present.
    tamanhoMentiroso.replace(34, 4, LE(100000, 4));
    QByteArray deslocamentoMentiroso = bom;
    // Byte 10 holds the start of the pixels, now far past the end of the file.
    deslocamentoMentiroso.replace(10, 4, LE(100000, 4));
    const char* invalido = "Arquivo BMP inválido ou incompleto";
    const struct {
        const char* nome;
        QByteArray bmp;
        const char* erro;
    } casos[] = {
        {"altura 0", BMPMono({"10", "01"}, kNatural, 0), "Altura do Bitmap [0] inválida"},
        {"altura negativa", BMPMono({"10", "01"}, kNatural, -2), "Altura do Bitmap [-2] inválida"},
        {"largura 0", semLargura, invalido},
        {"dados cortados", cortado, invalido},
        {"tamanho da imagem maior que o arquivo", tamanhoMentiroso, invalido},
        {"dados depois do fim", deslocamentoMentiroso, invalido},
        {"cabeçalho cortado", bom.left(36), invalido},
        {"24 bits", BMP24({0}), "Imagem não é BMP Monocromática"},
        {"não é BMP", QByteArray("GIF89a") + QByteArray(60, '\0'), "Imagem não é BMP Monocromática"},
    };
    // The direct conversion tells its failures apart: a bad height is named with its value,
    // damaged sizes share one message, and a file of another depth or kind is reported as not
    // monochrome. The header cut at 36 bytes ends inside the image size field.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        int w = -1, h = -1;
        EXPECT_EQ(Mensagem([&] { BMPMonoToRasterStr(c.bmp, true, w, h); }), c.erro);
    }

    // As picture files: the decoder is not reached with a header that promises more than the file.
    TVOZaPosPrinter p;
    // Five dots are 15 bytes plus one of padding. Cutting three bytes below therefore takes the
    // padding and two bytes of the last dot, so real picture data is lost.
    QByteArray cor = BMP24({0, 0, 0, 0, 0});
    // Through the picture-file route each of these ends in the same message, the empty file and
    // the plain text included.
    const struct {
        const char* nome;
        QByteArray conteudo;
    } arquivos[] = {
        {"mono cortado", cortado},
        {"24 bits cortado", cor.left(cor.size() - 3)},
        {"largura 0", semLargura},
        {"texto", QByteArray("isto não é uma imagem")},
        {"PNG", H("89504E470D0A1A0A") + QByteArray(60, '\0')},
        {"vazio", QByteArray()},
    };
    int n = 0;
    for (const auto& a : arquivos) {
        SCOPED_TRACE(a.nome);
        // The counter gives each case a new file, quebrado1.bmp to quebrado6.bmp, so none can read
        // what an earlier one left.
        const QString arquivo = gravar(QStringLiteral("quebrado%1.bmp").arg(++n), a.conteudo);
        int w = -1, h = -1;
        EXPECT_EQ(Mensagem([&] { p.PosPrinter().ArquivoImagemToRasterStr(arquivo, w, h); }), invalido);
    }
}

TEST_F(Imagem, SoArquivoRegularEhLido)
{
    TVOZaPosPrinter p;
    // Started at -1 so that the zeros expected below prove that the call sets both sizes.
    int w = -1, h = -1;
    // A name of blanks is not an error: it means no picture, with empty data and both sizes 0.
    EXPECT_TRUE(p.PosPrinter().ArquivoImagemToRasterStr(QStringLiteral("  "), w, h).isEmpty());
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);

    const QString pasta = dir.filePath(QStringLiteral("pasta.bmp"));
    ASSERT_TRUE(QDir().mkpath(pasta));
    const QString fila = dir.filePath(QStringLiteral("fila.bmp"));
    // Opening a FIFO for reading blocks until a writer comes, and none does here, so the kind of
    // file has to be checked before it is opened or the test hangs.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fila).constData(), 0600), 0);
    // A directory, a FIFO, a missing file and an endless device all get the "not found" message
    // with the name as given. /dev/zero never reports an end, so reading it whole would not
    // finish.
    for (const QString& nome : {pasta, fila, dir.filePath(QStringLiteral("nada.bmp")), QStringLiteral("/dev/zero")}) {
        SCOPED_TRACE(nome.toStdString());
        EXPECT_EQ(Mensagem([&] { p.PosPrinter().ArquivoImagemToRasterStr(nome, w, h); }),
                  "Arquivo: " + nome.toStdString() + " não encontrado");
    }
}

// Covers both directions between lines of "0" and "1" and raster bytes, where "1" is a black dot.
TEST_F(Imagem, ArteAscII)
{
    int w = 0, h = 0;
    EXPECT_BYTES(AscIIToRasterStr({"1010101010101010", "0101010101010101"}, w, h), H("AA AA 55 55"));
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 2);
    // The width is the second line's: every line is cut or padded with white to its whole bytes.
    EXPECT_BYTES(AscIIToRasterStr({"111111111111", "1x1", "1"}, w, h), H("FF A0 80"));
    // The second line "1x1" sets the width to 3, so one byte per line. The first line is cut to
    // eight dots (FF), the "x" counts as white (A0), and the lone "1" is filled up with white
    // (80).
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 3);
    // A single line takes its own width.
    EXPECT_BYTES(AscIIToRasterStr({"111111111"}, w, h), H("FF 80"));
    EXPECT_EQ(w, 9);
    EXPECT_EQ(h, 1);
    // An empty list gives empty data and a height of 0 instead of an error.
    EXPECT_TRUE(AscIIToRasterStr({}, w, h).isEmpty());
    EXPECT_EQ(h, 0);

    // Back to lines: whole bytes, inverted on request, an incomplete row dropped.
    EXPECT_EQ(RasterStrToAscII(H("AA 55 0F"), 9, false), (QList<QByteArray>{"1010101001010101"}));
    // A width of 4 still takes a whole byte, so eight characters come back. In the line before, a
    // width of 9 takes two bytes per row; of the three bytes given, the last cannot fill a row and
    // is left out.
    EXPECT_EQ(RasterStrToAscII(H("F0"), 4, true), (QList<QByteArray>{"00001111"}));
    // The row length follows from the width, so a width of 0 is refused with an error.
    EXPECT_EQ(Mensagem([] { RasterStrToAscII(H("F0"), 0, false); }), "RasterStrToAscII: AWidth é obrigatório");
}

// A stripe holds the picture column by column, the top dot of a column in the highest bit. In this
// art column 0 is black in row 0 only (80), column 1 in row 1 (40), column 2 in row 2 (20) and
// column 4 in row 0 again (80).
TEST_F(Imagem, FaixasDeColunas)
{
    const QList<QByteArray> arte = {"10001", "01000", "00100"};
    const struct {
        // Height of a stripe in bytes, eight dots each. With 0 the whole art goes into one stripe,
        // here one byte for three rows; with 2 each column gets a second byte of white.
        int bytesPorColuna;
        QList<QByteArray> faixas;
    } casos[] = {
        // Columns 5 to 7 are beyond the art and white.
        {0, {H("80 40 20 00 80 00 00 00")}},
        {1, {H("80 40 20 00 80 00 00 00")}},
        {9, {H("80 40 20 00 80 00 00 00")}},  // more than the lines: the art's height in bytes
        {2, {H("8000 4000 2000 0000 8000 0000 0000 0000")}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.bytesPorColuna);
        EXPECT_EQ(AscIIToColumnStr(arte, c.bytesPorColuna), c.faixas);
    }
    // Ten rows in stripes of one byte: two stripes, the second padded with white rows.
    QList<QByteArray> alta(10, "1");
    // Ten black rows fill the first stripe with FF and leave two rows for the second, whose top
    // two bits give C0. The width of 1 is widened to eight columns, the other seven white.
    EXPECT_EQ(AscIIToColumnStr(alta, 1), (QList<QByteArray>{H("FF 00 00 00 00 00 00 00"), H("C0 00 00 00 00 00 00 00")}));
    // The same conversion from raster bytes: three rows of one byte each, with a dot in columns 0,
    // 1 and 2.
    EXPECT_EQ(RasterStrToColumnStr(H("80 40 20"), 5, 1), (QList<QByteArray>{H("80 40 20 00 00 00 00 00")}));
    EXPECT_TRUE(AscIIToColumnStr({}, 3).isEmpty());
}

// --- the dialects' image and logo commands ------------------------------------------------------------

namespace {

// A printer set to one model, with the two key codes that name a stored logo. The codes are passed
// as int for easy tables and narrowed to a byte.
struct Dialeto {
    TVOZaPosPrinter p;
    explicit Dialeto(M modelo, int kc1 = 32, int kc2 = 32)
    {
        p.SetModelo(modelo);
        p.ConfigLogo.KeyCode1 = quint8(kc1);
        p.ConfigLogo.KeyCode2 = quint8(kc2);
    }
    TVOZaPosPrinterClass& d() { return p.PosPrinter(); }
};

const QByteArray kArte = H("AA AA 55 55");  // 16 x 2
// The same art in columns: even columns are black in the top row (80), odd ones in the second
// (40), and eight such pairs make the 16 columns.
const QByteArray kFaixaLogo = H("80 40").repeated(8);

}  // namespace

// Runs each command on the same 16 x 2 art, so that the models differ only in the bytes they build
// or the error they raise. Where both the bytes and the error are empty, the model returns nothing
// and raises nothing.
TEST(ImagemDialetos, GravarApagarEImprimir)
{
    const char* legado = "VOZaPosPrinter gravando Logo em modo Legado (FS q), somente aceita a posição \"1\"";
    const char* bematech = "Bematech apenas aceitas KeyCode1=1, KeyCode2=0";
    enum Op { Gravar, Apagar, Imprimir };
    // In the 1D 28 4C rows the two bytes after the prefix count what follows: 11 parameter bytes,
    // four of art and one closing byte make 16, sent as 10 00. In the 1C 71 rows 02 00 01 00 gives
    // the size in bytes, two across and one down, so 2 * 1 * 8 = 16 column bytes follow.
    const struct {
        M modelo;
        // A second code of 0 selects the 1C 71 form on the Epson rows, which take position 1 as
        // the number 1 or as the character "1" (49). Erasing in that form stores an 8 x 8 picture
        // of white dots instead, hence its eight zero bytes.
        int kc1, kc2;
        Op op;
        QByteArray bytes;
        const char* erro;  // empty: the bytes
    } casos[] = {
        {M::ppEscPosEpson, 48, 49, Gravar, H("1D 28 4C 10 00 30 43 30 30 31 01 10 00 02 00 31 AA AA 55 55 01"), ""},
        {M::ppEscPosStar, 48, 49, Gravar, H("1D 28 4C 10 00 30 43 30 30 31 01 10 00 02 00 31 AA AA 55 55 01"), ""},
        {M::ppEscDiebold, 32, 126, Gravar, H("1D 28 4C 10 00 30 43 30 20 7E 01 10 00 02 00 31 AA AA 55 55 01"), ""},
        {M::ppEscPosEpson, 31, 49, Gravar, {}, "KeyCode1 deve estar entre 32 a 126"},
        {M::ppEscPosEpson, 49, 0, Gravar, H("1C 71 01 02 00 01 00") + kFaixaLogo, ""},
        {M::ppEscPosEpson, 1, 0, Gravar, H("1C 71 01 02 00 01 00") + kFaixaLogo, ""},
        {M::ppEscGPrinter, 50, 0, Gravar, {}, legado},
        {M::ppEscZJiang, 1, 0, Gravar, H("1C 71 01 02 00 01 00") + kFaixaLogo, ""},
        {M::ppEscBematech, 1, 0, Gravar, H("1C 71 01 02 00 01 00") + kFaixaLogo, ""},
        {M::ppEscVox, 1, 0, Gravar, H("1C 71 01 02 00 01 00") + kFaixaLogo, ""},
        {M::ppEscBematech, 2, 0, Gravar, {}, bematech},
        {M::ppCustomPos, 1, 0, Gravar, {}, "Comando GravarLogoRasterStr ainda não suportado na CustomPos"},
        {M::ppEscDaruma, 1, 0, Gravar, {}, ""},
        {M::ppEscEpsonP2, 1, 0, Gravar, {}, ""},
        {M::ppTexto, 1, 0, Gravar, {}, ""},
        {M::ppEscPosEpson, 48, 49, Apagar, H("1D 28 4C 04 00 30 42 30 31"), ""},
        {M::ppEscPosEpson, 49, 0, Apagar, H("1C 71 01 01 00 01 00 00 00 00 00 00 00 00 00"), ""},
        {M::ppEscPosEpson, 57, 0, Apagar, {}, legado},
        {M::ppEscBematech, 1, 0, Apagar, H("1C 71 01 01 00 01 00 00 00 00 00 00 00 00 00"), ""},
        {M::ppEscVox, 32, 32, Apagar, {}, bematech},
        {M::ppCustomPos, 1, 0, Apagar, {}, "Comando ApagarLogo ainda não suportado na CustomPos"},
        {M::ppEscDaruma, 1, 0, Apagar, {}, ""},
        {M::ppEscPosEpson, 32, 32, Imprimir,
         H("1D 28 4C 0E 00 30 70 30 01 01 31 10 00 02 00 AA AA 55 55 1D 28 4C 02 00 30 32"), ""},
        {M::ppEscZJiang, 32, 32, Imprimir,
         H("1D 28 4C 0E 00 30 70 30 01 01 31 10 00 02 00 AA AA 55 55 1D 28 4C 02 00 30 32"), ""},
        {M::ppCustomPos, 32, 32, Imprimir,
         H("1B 33 10 1B 2A 21 10 00") + H("80 00 00 40 00 00").repeated(8) + H("0A 1B 32"), ""},
        {M::ppEscDaruma, 32, 32, Imprimir, {}, ""},
        {M::ppEscEpsonP2, 32, 32, Imprimir, {}, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(NomeModelo(c.modelo).toStdString() + " " + std::to_string(c.kc1) + "/" + std::to_string(c.kc2) +
                     " op " + std::to_string(int(c.op)));
        // Built outside the caught call, so an error while selecting the model cannot pass for the
        // expected one.
        Dialeto x(c.modelo, c.kc1, c.kc2);
        QByteArray r;
        const std::string erro = Mensagem([&] {
            if (c.op == Gravar)
                r = x.d().ComandoGravarLogoRasterStr(kArte, 16, 2);
            else if (c.op == Apagar)
                r = x.d().ComandoApagarLogo();
            else
                r = x.d().ComandoImprimirImagemRasterStr(kArte, 16, 2);
        });
        // When a message is expected there are no bytes to compare, so the case ends here.
        if (*c.erro) {
            EXPECT_EQ(erro, c.erro);
            continue;
        }
        // Checked before the bytes, so that an unexpected error shows its text and not just an
        // empty result.
        EXPECT_EQ(erro, "(nenhum erro)");
        EXPECT_BYTES(r, c.bytes);
    }
}

TEST(ImagemDialetos, DadosAcimaDe65535BytesUsamAFormaLonga)
{
    // 2048 x 256 dots: 65,536 bytes of raster.
    const QByteArray raster(65536, '\x5A');
    // The length field of 1D 28 4C has two bytes and ends at 65,535; beyond it the command changes
    // to 1D 38 4C with four length bytes.
    Dialeto x(M::ppEscPosEpson, 48, 49);
    const QByteArray logo = x.d().ComandoGravarLogoRasterStr(raster, 2048, 256);
    EXPECT_BYTES(logo.left(19), H("1D 38 4C 0C 00 01 00 30 43 30 30 31 01 00 08 00 01 31 5A"));
    // Seven bytes of prefix and length, then 65,536 of raster and 12 of parameters: 65,548 is
    // 0x1000C, sent as 0C 00 01 00.
    EXPECT_EQ(logo.size(), 7 + 65548);
    EXPECT_BYTES(logo.right(2), H("5A 01"));
    const QByteArray imagem = x.d().ComandoImprimirImagemRasterStr(raster, 2048, 256);
    EXPECT_BYTES(imagem.left(18), H("1D 38 4C 0A 00 01 00 30 70 30 01 01 31 00 08 00 01 5A"));
    // The picture has ten parameter bytes, so 65,546 is counted. The last seven bytes are the
    // separate print command, which keeps the short form.
    EXPECT_EQ(imagem.size(), 7 + 65546 + 7);
    // Just below the limit the short form stays: 65,535 bytes of data.
    const QByteArray quase = x.d().ComandoImprimirImagemRasterStr(QByteArray(65535 - 10, '\0'), 8, 65525);
    EXPECT_BYTES(quase.left(5), H("1D 28 4C FF FF"));
}

TEST(ImagemDialetos, ColunasDeImagemAlta)
{
    // 8 x 30 all black: two stripes of 24 dots, the second padded with white.
    Dialeto x(M::ppEscBematech);
    // A spacing set by the user has to be put back after the stripes, so the command ends with 1B
    // 33 1E (30) and not with the 1B 32 of the default spacing.
    x.p.EspacoEntreLinhas = 30;
    // Rows 25 to 30 land in the second stripe as six black dots on top, FC. Each stripe repeats 1B
    // 2A 21 with its column count, 08 00, and closes with a line feed.
    EXPECT_BYTES(x.d().ComandoImprimirImagemRasterStr(QByteArray(30, '\xFF'), 8, 30),
                 H("1B 33 10 1B 2A 21 08 00") + H("FF FF FF").repeated(8) + H("0A 1B 2A 21 08 00") +
                     H("FC 00 00").repeated(8) + H("0A 1B 33 1E"));
}

TEST(ImagemDialetos, QrCodeLongoNaDaruma)
{
    Dialeto x(M::ppEscDaruma);
    // Modules this small are not sent as they are: with 2 configured, the command carries 03.
    x.p.ConfigQRCode.setLarguraModulo(2);
    const QByteArray codigo(300, 'A');
    // Level 0 becomes "M"; the module of this code is still the one read before.
    EXPECT_BYTES(x.d().ComandoQrCode(codigo), H("1B 81 2E 01 03 4D") + codigo);
    // The long code has a lasting effect: it leaves the configured module at 4, which the next
    // command, for "ab", then sends with level 0. Lengths count two bytes more than the text, so
    // 300 becomes 2E 01 and 2 becomes 04 00.
    EXPECT_EQ(x.p.ConfigQRCode.LarguraModulo(), 4);
    EXPECT_BYTES(x.d().ComandoQrCode("ab"), H("1B 81 04 00 04 00") + "ab");
    // A short code changes nothing.
    Dialeto y(M::ppEscDaruma);
    y.p.ConfigQRCode.setLarguraModulo(2);
    // 256 characters still count as short: level 0 is sent and the configured module stays at 2.
    // The length is 258, sent as 02 01.
    EXPECT_BYTES(y.d().ComandoQrCode(QByteArray(256, 'A')), H("1B 81 02 01 03 00") + QByteArray(256, 'A'));
    EXPECT_EQ(y.p.ConfigQRCode.LarguraModulo(), 2);
}

TEST_F(Imagem, ImagensPelaImpressora)
{
    ASSERT_TRUE(dir.isValid());
    TVOZaPosPrinter p;
    p.SetModelo(M::ppEscPosEpson);
    p.SetPorta(QStringLiteral("FILE:") + dir.filePath(QStringLiteral("saida.bin")));
    QList<QByteArray> enviados;
    // Collects what the printer sends, one list entry for each call.
    p.OnEnviarStringDevice = [&](const QByteArray& s, bool&) { enviados.append(s); };
    p.Ativar();
    p.Inicializar();
    // Drops what opening and initialising sent, so the counts below concern only the pictures.
    enviados.clear();

    // A picture file named in the block, and the same file as a Base64 stream.
    const QByteArray bmp = BMPMono({"1100000001", "0000000000"});
    p.Imprimir(QStringLiteral("<bmp>") + gravar(QStringLiteral("logo.bmp"), bmp) + QStringLiteral("</bmp>"));
    // The raster C0 40 00 00 is the one the direct conversion gives for this art, placed in the
    // same frame as the table's Epson picture.
    const QByteArray esperado = H("1D 28 4C 0E 00 30 70 30 01 01 31 10 00 02 00 C0 40 00 00 1D 28 4C 02 00 30 32");
    // A fatal check, because takeFirst on an empty list is not allowed. Taking the entry also
    // empties the list for the next step.
    ASSERT_EQ(enviados.size(), 1);
    EXPECT_BYTES(enviados.takeFirst(), esperado);
    p.Imprimir(QStringLiteral("<bmp>") + QString::fromLatin1(bmp.toBase64()) + QStringLiteral("</bmp>"));
    ASSERT_EQ(enviados.size(), 1);
    EXPECT_BYTES(enviados.takeFirst(), esperado);
    p.GravarLogoStream(bmp, 48, 49);
    ASSERT_EQ(enviados.size(), 1);
    EXPECT_BYTES(enviados.takeFirst(), H("1D 28 4C 10 00 30 43 30 30 31 01 10 00 02 00 31 C0 40 00 00 01"));

    // A broken picture raises and nothing of the receipt goes out.
    const QString cortado = gravar(QStringLiteral("cortado.bmp"), bmp.left(bmp.size() - 3));
    // The text before the picture is held back too, so the error leaves no half-printed receipt.
    EXPECT_EQ(Mensagem([&] { p.Imprimir(QStringLiteral("antes<bmp>") + cortado + QStringLiteral("</bmp>depois")); }),
              "Arquivo BMP inválido ou incompleto");
    EXPECT_EQ(Mensagem([&] { p.ImprimirImagemArquivo(dir.path()); }),
              "Arquivo: " + dir.path().toStdString() + " não encontrado");
    // A stream has to be monochrome, whereas a 24-bit picture file is converted by its brightness.
    EXPECT_EQ(Mensagem([&] { p.ImprimirImagemStream(BMP24({0})); }), "Imagem não é BMP Monocromática");
    EXPECT_TRUE(enviados.isEmpty());
}
