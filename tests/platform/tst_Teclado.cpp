// On-screen keys reach the focused edit as typed characters, and "clear" empties it.
#include <Teclado.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Characters go through plat::EnviarTexto to real Qt edits and the content is read back, so the
// checks see what the widget made of them. The steps build on one another: each expected text
// starts from what the previous call left in the field. The first test covers typing, erasing,
// Enter and clearing; the second adds a spin box that filters its input.
TEST(Teclado, TeclasChegamAoCampoComFocoComoCaracteresDigitados)
{
    QWidget janela;
    auto* linha = new QLineEdit(&janela);
    auto* memo = new QPlainTextEdit(&janela);
    auto* layout = new QVBoxLayout(&janela);
    layout->addWidget(linha);
    layout->addWidget(memo);
    int enter = 0;
    QObject::connect(linha, &QLineEdit::returnPressed, [&] { ++enter; });


    EXPECT_TRUE(plat::EnviarTexto(QStringLiteral("Açaí 1,5;x.y z"), linha));
    EXPECT_EQ(linha->text(), QStringLiteral("Açaí 1,5;x.y z"));
    EXPECT_TRUE(plat::EnviarTexto(QStringLiteral("\b\b"), linha));
    EXPECT_EQ(linha->text(), QStringLiteral("Açaí 1,5;x.y"));
    // The key goes where the caret is, replacing a selection, as typing does.
    linha->setSelection(0, 4);
    plat::EnviarTexto(QStringLiteral("Suco"), linha);
    EXPECT_EQ(linha->text(), QStringLiteral("Suco 1,5;x.y"));
    plat::EnviarTexto(QStringLiteral("\r"), linha);
    EXPECT_EQ(enter, 1);

    plat::EnviarTexto(QStringLiteral("sem\rcebola"), memo);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("sem\ncebola"));

    EXPECT_TRUE(plat::LimparCampo(linha));
    EXPECT_TRUE(linha->text().isEmpty());
    EXPECT_TRUE(plat::LimparCampo(memo));
    EXPECT_TRUE(memo->toPlainText().isEmpty());
    // A plain QWidget has no text to empty, so the call must answer false.
    EXPECT_FALSE(plat::LimparCampo(&janela));
}

TEST(Teclado, OValidadorDoCampoValeParaAsTeclasDaTela)
{
    QSpinBox caixa;
    caixa.setRange(0, 999);
    caixa.clear();
    // The letter is refused and the digits around it still arrive, so "12a3" leaves 123.
    plat::EnviarTexto(QStringLiteral("12a3"), &caixa);
    EXPECT_EQ(caixa.text(), QStringLiteral("123"));
    EXPECT_TRUE(plat::LimparCampo(&caixa));
    EXPECT_TRUE(caixa.text().isEmpty());
}

}  // namespace
