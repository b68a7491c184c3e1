#pragma once
// The bars of a barcode as a picture of it shows them: what the tests measure to tell whether every
// module went on whole dots of the device.
#include <QImage>
#include <QList>

namespace testsupport {

// The widths in pixels of the bars and spaces along row y of the picture, from the first dark pixel
// at or after x0 to the last one before x1 (the quiet zones on both sides are left out).
inline QList<int> LargurasDasBarras(const QImage& img, int y, int x0, int x1)
{
    QList<int> r;
    int inicio = -1;
    bool escuro = false;
    for (int x = qMax(0, x0); x < qMin(x1, img.width()); ++x) {
        const bool e = qGray(img.pixel(x, y)) < 128;
        if (inicio < 0) {
            if (e)
                inicio = x, escuro = true;
            continue;
        }
        if (e != escuro) {
            r << x - inicio;
            inicio = x;
            escuro = e;
        }
    }
    // A run still open at x1 is the quiet zone after the code (or a code cut by x1, told by the
    // widths that are missing).
    return r;
}

}  // namespace testsupport
