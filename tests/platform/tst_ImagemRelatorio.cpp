// Black-and-white codes as the report layer hands them to a device: the same pixels one bit a pixel
// with black first (whatever table and bit order they came in), and enlarged by whole factors with
// every pixel a square of fator x fator (Qt's fast transformation misplaces a column now and then at
// large factors).
#include <ImagemRelatorio.h>

#include <QImage>
#include <gtest/gtest.h>

namespace {

// A pattern with no symmetry, so a flipped bit, row or table shows.
QImage Padrao(int w, int h, QImage::Format formato, QRgb cor0, QRgb cor1)
{
    QImage img(w, h, formato);
    img.setColorTable({cor0, cor1});
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, ((x * 7 + y * 3) % 5 == 0 || x == y) ? 1 : 0);
    return img;
}

void MesmosPixels(const QImage& esperado, const QImage& obtido)
{
    ASSERT_EQ(esperado.size(), obtido.size());
    for (int y = 0; y < esperado.height(); ++y)
        for (int x = 0; x < esperado.width(); ++x)
            ASSERT_EQ(esperado.pixel(x, y), obtido.pixel(x, y)) << x << "," << y;
}

}  // namespace

TEST(ImagemRelatorio, PretoEBrancoGuardaOsPixelsComOPretoPrimeiro)
{
    const QRgb preto = qRgb(0, 0, 0), branco = qRgb(255, 255, 255);
    struct Caso {
        QImage::Format formato;
        QRgb cor0, cor1;
    };
    for (const Caso& c : {Caso{QImage::Format_Mono, branco, preto}, Caso{QImage::Format_Mono, preto, branco},
                          Caso{QImage::Format_MonoLSB, branco, preto}, Caso{QImage::Format_MonoLSB, preto, branco}}) {
        SCOPED_TRACE(testing::Message() << int(c.formato) << " " << std::hex << c.cor0);
        const QImage origem = Padrao(13, 9, c.formato, c.cor0, c.cor1);
        const QImage r = plat::ImagemPretoEBranco(origem);
        ASSERT_FALSE(r.isNull());
        EXPECT_EQ(r.format(), QImage::Format_Mono);
        EXPECT_EQ(r.colorTable(), (QList<QRgb>{preto, branco}));
        MesmosPixels(origem, r);
    }
    // Anything else is drawn as it was.
    EXPECT_TRUE(plat::ImagemPretoEBranco(Padrao(8, 8, QImage::Format_Mono, branco, qRgb(255, 0, 0))).isNull());
    EXPECT_TRUE(plat::ImagemPretoEBranco(Padrao(8, 8, QImage::Format_Mono, qRgba(255, 255, 255, 0), preto)).isNull());
    QImage cinza(8, 8, QImage::Format_Grayscale8);
    cinza.fill(Qt::black);
    EXPECT_TRUE(plat::ImagemPretoEBranco(cinza).isNull());
    EXPECT_TRUE(plat::ImagemPretoEBranco(QImage()).isNull());
}

TEST(ImagemRelatorio, AmpliarFazDeCadaPixelUmQuadrado)
{
    for (const int w : {1, 7, 8, 13, 47})
        for (const int fator : {1, 2, 3, 8, 18}) {
            SCOPED_TRACE(testing::Message() << w << " x" << fator);
            const QImage origem = plat::ImagemPretoEBranco(Padrao(w, 5, QImage::Format_Mono, qRgb(0, 0, 0), qRgb(255, 255, 255)));
            const QImage r = plat::AmpliarPretoEBranco(origem, fator);
            EXPECT_EQ(r.format(), QImage::Format_Mono);
            EXPECT_EQ(r.colorTable(), origem.colorTable());
            ASSERT_EQ(r.size(), origem.size() * fator);
            for (int y = 0; y < r.height(); ++y)
                for (int x = 0; x < r.width(); ++x)
                    ASSERT_EQ(r.pixelIndex(x, y), origem.pixelIndex(x / fator, y / fator)) << x << "," << y;
        }
}
