/*
 * Brings a one-bit picture to one bit order and one colour table, then enlarges it by whole pixels
 * directly on the packed bits. The enlargement reads its source as Format_Mono, so it has to be
 * given a result of the first step, not just any one-bit picture.
 */
#include "ImagemRelatorio.h"

#include <cstring>

namespace plat {

QImage ImagemPretoEBranco(const QImage& imagem)
{
    if (imagem.isNull() || imagem.depth() != 1 || imagem.colorCount() != 2)
        return QImage();
    const QRgb preto = qRgb(0, 0, 0), branco = qRgb(255, 255, 255);
    const QRgb c0 = imagem.color(0), c1 = imagem.color(1);
    const bool direto = c0 == preto && c1 == branco;
    const bool invertido = c0 == branco && c1 == preto;
    if (!direto && !invertido)
        return QImage();
    // The conversion also turns around Format_MonoLSB, whose reversed bits the loop of
    // AmpliarPretoEBranco would misread.
    QImage r = imagem.convertToFormat(QImage::Format_Mono);
    if (invertido) {
        // The same pixels: every bit flipped, and the table with them.
        r.invertPixels();
        r.setColorTable({preto, branco});
    }
    return r;
}

QImage AmpliarPretoEBranco(const QImage& imagem, int fator)
{
    if (fator <= 1 || imagem.isNull())
        return imagem;
    const int w = imagem.width(), h = imagem.height();
    QImage r(w * fator, h * fator, QImage::Format_Mono);
    if (r.isNull())
        return imagem;
    r.setColorTable(imagem.colorTable());
    const qsizetype bytes = r.bytesPerLine();
    // Each source row is widened bit by bit once and then copied to the other fator - 1 rows. With
    // factor 3, pixel 2 sets bits 6 to 8 and so crosses into the next byte.
    for (int y = 0; y < h; ++y) {
        const uchar* origem = imagem.constScanLine(y);
        uchar* destino = r.scanLine(y * fator);
        std::memset(destino, 0, size_t(bytes));
        // Format_Mono keeps the first pixel in the high bit.
        for (int x = 0; x < w; ++x) {
            if (!(origem[x >> 3] & (0x80 >> (x & 7))))
                continue;
            for (int b = x * fator, fim = b + fator; b < fim; ++b)
                destino[b >> 3] |= uchar(0x80 >> (b & 7));
        }
        for (int k = 1; k < fator; ++k)
            std::memcpy(r.scanLine(y * fator + k), destino, size_t(bytes));
    }
    return r;
}

}  // namespace plat
