#pragma once
// Black-and-white codes (QR codes, barcodes) as the report layer hands them to a device: one bit a
// pixel, black at index 0 and white at index 1, which is how Qt's PDF engine writes a picture
// losslessly (any other picture it compresses as JPEG, which rings around the modules).
#include <QImage>

class QPainter;

namespace plat {

// The picture with those bits and that table, the same pixels; null for a picture that is not
// one-bit, opaque black and white.
QImage ImagemPretoEBranco(const QImage& imagem);

// A picture of ImagemPretoEBranco enlarged `fator` times, every pixel a square of fator x fator.
QImage AmpliarPretoEBranco(const QImage& imagem, int fator);

}  // namespace plat
