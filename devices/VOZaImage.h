#pragma once
// Image conversions for the POS printers: BMP streams, decoded pictures and ASCII art become raster
// data (rows top to bottom, AWidth / 8 rounded up bytes a row, the leftmost dot in the top bit,
// 1 = black) and column stripes (for each column its bytes top to bottom). Decoding links QtGui only.
#include <Abortar.h>

#include <QByteArray>
#include <QList>

class QImage;

class EVOZaImage : public plat::Erro {
public:
    using plat::Erro::Erro;
};

// "BM" at the start; with VerificarMono also one plane and one bit per pixel.
bool BMPMonocromatico(const QByteArray& AStream, bool VerificarMono = true);

// A 1-bit BMP as raster data. The file's bits are taken as they are (the palette is not read):
// Inverter turns its 1 = white into 1 = black. Raises EVOZaImage for anything but a whole 1-bit BMP.
QByteArray BMPMonoToRasterStr(const QByteArray& AStream, bool Inverter, int& AWidth, int& AHeight);

// A decoded picture: a dot is 1 when its luminosity is above Limiar, the other way round with Inverter.
QByteArray BitmapToRasterStr(const QImage& ABitmap, bool Inverter, int Limiar, int& AWidth, int& AHeight);

// The raster as lines of "0"/"1", AWidth rounded up to whole bytes; an incomplete last row is dropped.
QList<QByteArray> RasterStrToAscII(const QByteArray& ARaster, int AWidth, bool Inverter);

// ASCII art ("1" black, anything else white) as raster data. The width is that of the second line;
// art of a single line takes the width of its only line.
QByteArray AscIIToRasterStr(const QList<QByteArray>& ALinhas, int& AWidth, int& AHeight);

// Stripes of BytesPorColuna bytes a column (0, or more than the lines, gives the art's height in
// whole bytes); a dot beyond the art is white.
QList<QByteArray> AscIIToColumnStr(const QList<QByteArray>& ALinhas, int BytesPorColuna);
QList<QByteArray> RasterStrToColumnStr(const QByteArray& ARaster, int AWidth, int BytesPorColuna);

// A picture file of any depth that decodes as a BMP. Raises EVOZaImage when it does not, or when its
// header promises more than the file holds.
QByteArray BMPArquivoToRasterStr(const QByteArray& AConteudo, int& AWidth, int& AHeight);
