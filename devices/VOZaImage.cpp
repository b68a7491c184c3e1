/*
 * Converts pictures between BMP data, packed raster rows, text rows of '0' and '1', and the column
 * bands some printers need. BMPArquivoToRasterStr is the entry for file contents: 1-bit files go
 * straight to BMPMonoToRasterStr, others are checked, decoded and thresholded by
 * BitmapToRasterStr. Column data is reached from raster by way of the text rows. In raster rows
 * the highest bit is the leftmost dot and each row starts on a new byte. Width and height come
 * back through reference parameters.
 */
#include "VOZaImage.h"

#include <QBuffer>
#include <QImage>

namespace {

const char* const kBMPInvalido = "Arquivo BMP inválido ou incompleto";

// Least significant byte first. Four-byte values are signed, so FF FF FF FF gives -1, but two-byte
// values are not, so FF FF gives 65535. The caller must have checked that the bytes exist.
qint64 LE(const QByteArray& s, int pos, int bytes)
{
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | quint8(s.at(pos + i));
    return bytes == 4 ? qint64(qint32(v)) : qint64(v);
}

[[noreturn]] void Invalido()
{
    throw EVOZaImage(QString::fromUtf8(kBMPInvalido));
}

// The pixel rows of an uncompressed BMP must lie inside the file; a short or lying header would
// otherwise read past its data.
void VerificarLinhasBMP(const QByteArray& s)
{
    // The file header takes 14 bytes and the usual information header 40, so all fields read below
    // are present.
    if (s.size() < 54)
        Invalido();
    const qint64 offset = LE(s, 10, 4);
    const qint64 largura = LE(s, 18, 4);
    qint64 altura = LE(s, 22, 4);
    const qint64 bits = LE(s, 28, 2);
    const qint64 compressao = LE(s, 30, 4);
    if (largura <= 0 || altura == 0 || bits == 0 || offset < 26)
        Invalido();
    // A negative height marks rows stored from top to bottom; only the number of rows matters
    // here.
    if (altura < 0)
        altura = -altura;
    if (compressao != 0 && compressao != 3)
        return;  // run-length data: its length is not fixed, the decoder checks it
    // BMP rows are padded to four bytes: 10 dots of 24 bits are 240 bits, which take 32 bytes. The
    // 64-bit type keeps large header values from overflowing.
    const qint64 linha = (largura * bits + 31) / 32 * 4;
    if (offset + altura * linha > s.size())
        Invalido();
}

}  // namespace

bool BMPMonocromatico(const QByteArray& AStream, bool VerificarMono)
{
    if (!AStream.startsWith("BM"))
        return false;
    if (!VerificarMono)
        return true;
    // The plane and bit counts end at byte 30, so a shorter stream cannot be judged and counts as
    // not monochrome.
    if (AStream.size() < 30)
        return false;
    return LE(AStream, 26, 2) == 1 && LE(AStream, 28, 2) == 1;
}

QByteArray BMPMonoToRasterStr(const QByteArray& AStream, bool Inverter, int& AWidth, int& AHeight)
{
    AWidth = 0;
    AHeight = 0;
    if (!BMPMonocromatico(AStream, true))
        throw EVOZaImage(QStringLiteral("Imagem não é BMP Monocromática"));
    if (AStream.size() < 38)
        Invalido();
    const qint64 offset = LE(AStream, 10, 4);
    qint64 tamanho = LE(AStream, 34, 4);
    const qint64 largura = LE(AStream, 18, 4);
    const qint64 altura = LE(AStream, 22, 4);
    if (altura <= 0)
        throw EVOZaImage(QStringLiteral("Altura do Bitmap [%1] inválida").arg(altura));
    if (largura <= 0 || offset < 30 || offset > AStream.size())
        Invalido();
    // Uncompressed files may give an image size of 0; the pixel data is then taken to run to the
    // end of the stream.
    if (tamanho == 0)
        tamanho = AStream.size() - offset;

    // The stored row length, padding included, comes from the data size: 32 bytes over 8 rows give
    // 4 bytes a row. A picture 10 dots wide uses 2 of them and the rest are skipped.
    const qint64 bytesLinhaArquivo = (tamanho * 8 / altura + 7) / 8;
    const qint64 bytesLinha = (largura + 7) / 8;
    // Rows are read from the end of the pixel data backwards; every one must be inside the stream.
    const qint64 fim = offset + tamanho;
    if (tamanho <= 0 || bytesLinhaArquivo < bytesLinha || fim > AStream.size() ||
        fim - altura * bytesLinhaArquivo < offset)
        Invalido();

    const int sobra = int(largura % 8);
    // Covers the unused low bits of the last byte: width 10 leaves 2 dots in it, so the mask is 3F
    // hex.
    const unsigned char mascaraSobra = sobra ? (unsigned char)(0xFF >> sobra) : 0;
    QByteArray raster;
    raster.reserve(qsizetype(bytesLinha * altura));
    for (qint64 r = 0; r < altura; ++r) {
        // BMP stores the bottom row first, so the last row in the file becomes the first of the
        // raster.
        const qint64 inicio = fim - (r + 1) * bytesLinhaArquivo;
        for (qint64 b = 0; b < bytesLinha; ++b) {
            unsigned char v = quint8(AStream.at(qsizetype(inicio + b)));
            if (b == bytesLinha - 1)
                v |= mascaraSobra;  // the spare dots are white in the file's sense
            // Inversion must follow the mask: the spare bits set above then end as 0, like the
            // other white dots.
            if (Inverter)
                v = (unsigned char)~v;
            raster += char(v);
        }
    }
    // The width returned is rounded up to whole bytes, so 10 dots are reported as 16.
    AWidth = int(bytesLinha * 8);
    AHeight = int(altura);
    return raster;
}

QByteArray BitmapToRasterStr(const QImage& ABitmap, bool Inverter, int Limiar, int& AWidth, int& AHeight)
{
    AWidth = 0;
    AHeight = 0;
    if (ABitmap.isNull())
        Invalido();
    // A 1-bit image is written to memory as a BMP and takes the same path as a monochrome file, so
    // no threshold is applied to it.
    if (ABitmap.depth() == 1) {
        QByteArray bmp;
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        if (!ABitmap.save(&buffer, "BMP"))
            Invalido();
        return BMPMonoToRasterStr(bmp, true, AWidth, AHeight);
    }
    // A single 32-bit format lets each scan line be read as an array of QRgb whatever the source
    // format was.
    const QImage img = ABitmap.convertToFormat(QImage::Format_RGB32);
    const int w = img.width(), h = img.height();
    const int bytesLinha = (w + 7) / 8;
    QByteArray raster(qsizetype(bytesLinha) * h, '\0');
    for (int y = 0; y < h; ++y) {
        const QRgb* linha = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            // 0.30 R + 0.59 G + 0.11 B, its integer part, without rounding error.
            const int luz = (30 * qRed(linha[x]) + 59 * qGreen(linha[x]) + 11 * qBlue(linha[x])) / 100;
            // With Inverter set, dark dots become 1: at a limit of 127 a grey of 100 sets its bit
            // and 200 does not. Dot x = 10 lands in byte 1 under mask 20 hex.
            if ((luz > Limiar) != Inverter)
                raster[y * bytesLinha + x / 8] = char(quint8(raster[y * bytesLinha + x / 8]) | (0x80 >> (x % 8)));
        }
    }
    // This path reports the true width, not one rounded to bytes; the row length is still (width +
    // 7) / 8.
    AWidth = w;
    AHeight = h;
    return raster;
}

QList<QByteArray> RasterStrToAscII(const QByteArray& ARaster, int AWidth, bool Inverter)
{
    if (AWidth < 1)
        throw EVOZaImage(QStringLiteral("RasterStrToAscII: AWidth é obrigatório"));
    const int bytesLinha = (AWidth + 7) / 8;
    QList<QByteArray> linhas;
    // Only complete rows are converted; leftover bytes at the end are dropped. Each text row has a
    // multiple of 8 characters, so it may be longer than AWidth.
    for (qsizetype i = 0; i + bytesLinha <= ARaster.size(); i += bytesLinha) {
        QByteArray l;
        l.reserve(bytesLinha * 8);
        for (int b = 0; b < bytesLinha; ++b) {
            unsigned char v = quint8(ARaster.at(i + b));
            if (Inverter)
                v = (unsigned char)~v;
            for (int k = 0; k < 8; ++k)
                l += (v & (0x80 >> k)) ? '1' : '0';
        }
        linhas.append(l);
    }
    return linhas;
}

QByteArray AscIIToRasterStr(const QList<QByteArray>& ALinhas, int& AWidth, int& AHeight)
{
    AWidth = 0;
    AHeight = int(ALinhas.size());
    if (ALinhas.isEmpty())
        return {};
    // With more than one line the second sets the width. Every line is then cut or filled with '0'
    // to that width in whole bytes, so all raster rows have equal length.
    AWidth = int(ALinhas.size() > 1 ? ALinhas[1].size() : ALinhas[0].size());
    const int bytesLinha = (AWidth + 7) / 8;
    QByteArray raster;
    raster.reserve(qsizetype(bytesLinha) * AHeight);
    for (const QByteArray& l : ALinhas) {
        const QByteArray pontos = l.left(bytesLinha * 8).leftJustified(bytesLinha * 8, '0');
        for (int b = 0; b < bytesLinha; ++b) {
            unsigned char v = 0;
            for (int k = 0; k < 8; ++k)
                if (pontos[b * 8 + k] == '1')
                    v |= (unsigned char)(0x80 >> k);
            raster += char(v);
        }
    }
    return raster;
}

QList<QByteArray> AscIIToColumnStr(const QList<QByteArray>& ALinhas, int BytesPorColuna)
{
    const int h = int(ALinhas.size());
    if (h == 0)
        return {};
    const int w = int((ALinhas[0].size() + 7) / 8 * 8);
    // Zero, a negative number or one above the row count asks for a single band holding the whole
    // height: 50 rows then use 7 bytes per column.
    if (BytesPorColuna <= 0 || BytesPorColuna > h)
        BytesPorColuna = (h + 7) / 8;
    const int altura = BytesPorColuna * 8;
    // Rounded up so the last rows get a band of their own: 50 rows at 3 bytes, 24 dots, per column
    // make 3 bands.
    const int faixas = (h + altura - 1) / altura;
    // Dots below the last row or beyond a short line count as blank, which fills up the last band.
    auto preto = [&](int linha, int coluna) {
        if (linha >= h)
            return false;
        const QByteArray& l = ALinhas[linha];
        return coluna < l.size() && l[coluna] == '1';
    };
    QList<QByteArray> r;
    for (int f = 0; f < faixas; ++f) {
        QByteArray faixa;
        faixa.reserve(qsizetype(w) * BytesPorColuna);
        for (int c = 0; c < w; ++c) {
            // Bytes run down one column before the next begins, with the top dot of each byte in
            // its highest bit.
            for (int b = 0; b < BytesPorColuna; ++b) {
                unsigned char v = 0;
                for (int k = 0; k < 8; ++k)
                    if (preto(f * altura + b * 8 + k, c))
                        v |= (unsigned char)(0x80 >> k);
                faixa += char(v);
            }
        }
        r.append(faixa);
    }
    return r;
}

QList<QByteArray> RasterStrToColumnStr(const QByteArray& ARaster, int AWidth, int BytesPorColuna)
{
    return AscIIToColumnStr(RasterStrToAscII(ARaster, AWidth, false), BytesPorColuna);
}

QByteArray BMPArquivoToRasterStr(const QByteArray& AConteudo, int& AWidth, int& AHeight)
{
    AWidth = 0;
    AHeight = 0;
    if (!BMPMonocromatico(AConteudo, false))
        Invalido();
    // A 1-bit file is its own BMP stream: its bits are read as they are, not as the decoder
    // re-encodes them.
    if (BMPMonocromatico(AConteudo, true))
        return BMPMonoToRasterStr(AConteudo, true, AWidth, AHeight);
    // The check must precede the decoder, which is only given files whose fixed-length rows fit in
    // the data.
    VerificarLinhasBMP(AConteudo);
    QImage img;
    if (!img.loadFromData(AConteudo, "BMP"))
        Invalido();
    // Dots with a brightness up to 127 become 1, so dark areas are the ones printed.
    return BitmapToRasterStr(img, true, 127, AWidth, AHeight);
}
