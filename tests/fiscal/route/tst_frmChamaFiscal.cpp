// The route chooser driven headless: each switch combination with its panels and window size, each
// key with and without its panel (main row and keypad), Esc, clicks, the MF-e label, and the
// switches read from the terminal's settings file.
#include <ConfigArquivo.h>
#include <PastaPrograma.h>
#include <frmChamaFiscal.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

// Checks the route chooser by building a fresh dialog for each switch combination and reading back
// its panels, size, Tag and forma_selecionada. Most tests hand the switches to the constructor
// through Config; the others omit them, so the dialog takes them from a settings file in a
// temporary program folder. Keys, clicks and a direct handler call all end in the same two
// results: Tag and the route code. P and A are one panel's width and height, from which the
// expected window sizes are built.
constexpr int P = TMenuFiscal::LarguraPainel;
constexpr int A = TMenuFiscal::AlturaPainel;

// Leaving out tipo gives SAT type 0; the MF-e cases use 1.
TConfigMenuFiscal Config(bool sat, bool nfe, bool ecf, int tipo = 0)
{
    TConfigMenuFiscal c;
    c.UtilizaSAT = sat;
    c.UtilizaNFE = nfe;
    c.UtilizaECF = ecf;
    c.TipoSisSAT = tipo;
    return c;
}

}  // namespace

TEST(frmChamaFiscal, PaineisETamanhoPorChave)
{
    struct Caso {
        bool sat, nfe, ecf;
        // Expected to be the opposite of sat in every row: the plain printer panel gives way as
        // soon as SAT is on.
        bool impressora;
        int largura, altura;
    };
    // Sizes follow the number of visible panels, two to a row plus 10 pixels each way. With SAT
    // off and NFC-e and ECF on, the printer panel makes three, so the window is 2 * P + 10 by 2 *
    // A + 10.
    const Caso casos[] = {
        {false, false, false, true, P + 10, A + 10},
        {true, false, false, false, P + 10, A + 10},
        {false, true, false, true, 2 * P + 10, A + 10},
        {true, true, false, false, 2 * P + 10, A + 10},
        {false, false, true, true, 2 * P + 10, A + 10},
        {true, true, true, false, 2 * P + 10, 2 * A + 10},
        {false, true, true, true, 2 * P + 10, 2 * A + 10},
        {true, false, true, false, 2 * P + 10, A + 10},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.sat << c.nfe << c.ecf);
        TfrmChamaFiscal f(nullptr, Config(c.sat, c.nfe, c.ecf));
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Menu fiscal"));
        // isVisibleTo asks whether the panel would appear once the dialog is shown; isVisible
        // would be false for all of them at this point.
        EXPECT_EQ(f.pnImpressora->isVisibleTo(&f), c.impressora);
        EXPECT_EQ(f.pnSAT->isVisibleTo(&f), c.sat);
        EXPECT_EQ(f.pnNFCE->isVisibleTo(&f), c.nfe);
        EXPECT_EQ(f.pnECF->isVisibleTo(&f), c.ecf);
        EXPECT_EQ(f.width(), c.largura);
        EXPECT_EQ(f.height(), c.altura);
        EXPECT_EQ(f.Tag, 0);
        EXPECT_TRUE(f.forma_selecionada.isEmpty());
        // Shown, every visible panel lies inside the window, in the fixed order.
        f.show();
        QApplication::processEvents();
        // Starts below zero so that a first panel at position 0,0 still counts as greater.
        int anterior = -1;
        for (QFrame* p : {f.pnImpressora, f.pnSAT, f.pnNFCE, f.pnECF}) {
            if (!p->isVisible())
                continue;
            EXPECT_TRUE(f.rect().contains(p->geometry())) << p->objectName().toStdString();
            // Weights y by ten so that a lower row outranks a position further right, giving
            // reading order: left to right, then down.
            const int ordem = p->y() * 10 + p->x();
            EXPECT_GT(ordem, anterior);
            anterior = ordem;
        }
        f.hide();
    }
}

TEST(frmChamaFiscal, TeclasComESemPainel)
{
    struct Caso {
        TConfigMenuFiscal config;
        int tecla;
        Qt::KeyboardModifiers modificador;
        const char* forma;  // nullptr: nothing happens
    };
    // A key counts only while its panel is visible, so 3 does nothing with SAT off, and 2 is
    // paired only with setups that expect IMP, even with SAT on and the printer panel hidden.
    // Return is included because QDialog normally passes it to a default push button.
    const Caso casos[] = {
        {Config(true, false, false), Qt::Key_2, Qt::NoModifier, "IMP"},
        {Config(true, false, false), Qt::Key_2, Qt::KeypadModifier, "IMP"},
        {Config(false, false, false), Qt::Key_2, Qt::NoModifier, "IMP"},
        {Config(true, false, false), Qt::Key_3, Qt::NoModifier, "SAT"},
        {Config(true, false, false), Qt::Key_3, Qt::KeypadModifier, "SAT"},
        {Config(false, true, true), Qt::Key_3, Qt::NoModifier, nullptr},
        {Config(false, true, false), Qt::Key_4, Qt::KeypadModifier, "NFCE"},
        {Config(true, false, true), Qt::Key_4, Qt::NoModifier, nullptr},
        {Config(false, false, true), Qt::Key_5, Qt::NoModifier, "ECF"},
        {Config(true, true, false), Qt::Key_5, Qt::KeypadModifier, nullptr},
        {Config(true, true, true), Qt::Key_1, Qt::NoModifier, nullptr},
        {Config(true, true, true), Qt::Key_Return, Qt::NoModifier, nullptr},
        {Config(true, false, false, 1), Qt::Key_3, Qt::NoModifier, "SAT"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << "tecla " << c.tecla << " forma " << (c.forma ? c.forma : "-"));
        TfrmChamaFiscal f(nullptr, c.config);
        f.show();
        QTest::keyClick(&f, Qt::Key(c.tecla), c.modificador);
        if (c.forma) {
            EXPECT_EQ(f.Tag, 1);
            EXPECT_EQ(f.forma_selecionada, QString::fromLatin1(c.forma));
            EXPECT_EQ(f.result(), QDialog::Accepted);
        } else {
            EXPECT_EQ(f.Tag, 0);
            EXPECT_TRUE(f.forma_selecionada.isEmpty());
            // Still being visible shows that an ignored key neither chooses a route nor closes the
            // dialog.
            EXPECT_TRUE(f.isVisible());
        }
    }
}

TEST(frmChamaFiscal, EscECliques)
{
    TfrmChamaFiscal f(nullptr, Config(true, true, true));
    f.show();
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_EQ(f.Tag, 0);
    EXPECT_TRUE(f.forma_selecionada.isEmpty());
    // Rejected is also the result of a dialog that was never closed, so this check is what proves
    // that Esc closed it.
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Rejected);

    struct Clique {
        // A pointer to member lets one table name the button while every row gets its own new
        // dialog.
        QToolButton* TfrmChamaFiscal::*imagem;
        const char* forma;
    };
    const Clique cliques[] = {{&TfrmChamaFiscal::imgNaoFiscal, "IMP"},
                              {&TfrmChamaFiscal::imgSAT, "SAT"},
                              {&TfrmChamaFiscal::imgMFE, "SAT"},
                              {&TfrmChamaFiscal::imgNFCe, "NFCE"},
                              {&TfrmChamaFiscal::imgECF, "ECF"}};
    for (const Clique& c : cliques) {
        // SAT is off here, yet imgSAT is clicked too: click() works on a hidden button as long as
        // it is enabled.
        TfrmChamaFiscal g(nullptr, Config(false, true, true));
        // Without its picture the area is still there to click.
        EXPECT_EQ((g.*c.imagem)->size(), QSize(257, 209));
        (g.*c.imagem)->click();
        EXPECT_EQ(g.Tag, 1);
        EXPECT_EQ(g.forma_selecionada, QString::fromLatin1(c.forma));
    }
    EXPECT_FALSE(TfrmChamaFiscal(nullptr, Config(true, true, true)).imgMFE->isVisibleTo(nullptr));
}

TEST(frmChamaFiscal, MFeEConfiguracaoDoTerminal)
{
    QTemporaryDir pasta;
    // Must come before the path below is built and before any dialog without a Config, since both
    // depend on the program folder.
    plat::DefinirPastaPrograma(pasta.path());
    const QString config = plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML"));
    {
        // Nothing has been written yet, so this covers the defaults: printer panel shown, SAT
        // hidden, SAT label.
        TfrmChamaFiscal f(nullptr);
        EXPECT_TRUE(f.pnImpressora->isVisibleTo(&f));
        EXPECT_FALSE(f.pnSAT->isVisibleTo(&f));
        EXPECT_EQ(f.lbSat->text(), QStringLiteral("SAT FISCAL (3)"));
    }
    GravarConfigLogico(QStringLiteral("CKUTILIZASAT"), true, config);
    GravarConfigLogico(QStringLiteral("CKUTILIZANFE"), true, config);
    GravarConfigInteiro(QStringLiteral("RGTIPOSISSAT"), 1, config);
    {
        // A new dialog is built after the writes to pick up the stored values. ECF was never
        // written and stays off.
        TfrmChamaFiscal f(nullptr);
        EXPECT_FALSE(f.pnImpressora->isVisibleTo(&f));
        EXPECT_TRUE(f.pnSAT->isVisibleTo(&f));
        EXPECT_TRUE(f.pnNFCE->isVisibleTo(&f));
        EXPECT_FALSE(f.pnECF->isVisibleTo(&f));
        // Type 1 changes only the caption; the key is still 3 and the route code below is still
        // SAT.
        EXPECT_EQ(f.lbSat->text(), QStringLiteral("MFE FISCAL (3)"));
        EXPECT_EQ(f.size(), QSize(2 * P + 10, A + 10));
        f.imgSATClick();
        EXPECT_EQ(f.forma_selecionada, QStringLiteral("SAT"));
    }
    plat::DefinirPastaPrograma(QString());
}

// Every route has the program's own picture, each its own; the MF-e artwork replaces the SAT one on
// an MF-e terminal; a picture of the program folder's images is the shop's own and wins.
TEST(frmChamaFiscal, FigurasDasRotas)
{
    QTemporaryDir pasta;
    plat::DefinirPastaPrograma(pasta.path());
    // Renders the icon at the full button size, so that pictures can be compared pixel by pixel.
    const auto imagem = [](QToolButton* b) { return b->icon().pixmap(QSize(257, 209)).toImage(); };
    {
        TfrmChamaFiscal f(nullptr, Config(true, true, true));
        QList<QImage> figuras;
        for (QToolButton* b : {f.imgNaoFiscal, f.imgSAT, f.imgNFCe, f.imgECF, f.imgMFE}) {
            SCOPED_TRACE(b->objectName().toStdString());
            // Stops the test here, because a null icon would render to an empty image and make the
            // comparisons below meaningless.
            ASSERT_FALSE(b->icon().isNull());
            const QImage i = imagem(b);
            EXPECT_EQ(i.size(), QSize(257, 209));
            for (const QImage& outra : figuras)
                EXPECT_NE(i, outra);
            // Added only after the comparison, otherwise the picture would be compared with
            // itself. Five buttons give ten pairs.
            figuras << i;
        }
    }
    const QString config = plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML"));
    GravarConfigLogico(QStringLiteral("CKUTILIZASAT"), true, config);
    GravarConfigInteiro(QStringLiteral("RGTIPOSISSAT"), 1, config);
    // QImage::save does not create missing folders, so the directory has to exist first.
    QDir().mkpath(plat::CaminhoPrograma(QStringLiteral("imagens")));
    QImage propria(40, 30, QImage::Format_RGB32);
    propria.fill(Qt::red);
    ASSERT_TRUE(propria.save(plat::CaminhoPrograma(QStringLiteral("imagens/imgNFCe.png"))));
    {
        TfrmChamaFiscal f(nullptr);
        // With type 1 stored, both buttons carry the same picture; in the block above, with type
        // 0, they had to differ.
        EXPECT_EQ(imagem(f.imgSAT), imagem(f.imgMFE));
        // Asks for the picture's own 40 by 30 size, so 20,15 is its centre. The NFC-e switch is
        // not set in this file, so the button has its picture even without its route enabled.
        const QImage nfce = f.imgNFCe->icon().pixmap(QSize(40, 30)).toImage();
        EXPECT_EQ(nfce.pixelColor(20, 15), QColor(Qt::red));
    }
    plat::DefinirPastaPrograma(QString());
}

