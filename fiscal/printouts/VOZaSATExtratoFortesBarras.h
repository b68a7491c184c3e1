#pragma once
// The access key's barcodes on the CF-e receipt: Code 128, subset C (two digits a symbol), drawn as a
// one-bit picture the report layer enlarges by whole pixels, so the bars keep their widths.
#include <QImage>
#include <QString>

// ADigitos (an even count of digits, at least two) as a Code 128 subset C symbol with its mandatory
// check symbol and ten modules of quiet zone at both ends: one pixel a module, AAltura pixels high,
// black bars on white. Anything else gives an empty picture: the receipt then shows no barcode
// rather than a wrong one.
QImage PintarCode128C(const QString& ADigitos, int AAltura);
