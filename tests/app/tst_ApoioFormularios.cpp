// The pieces the forms share: the validator of numbers typed the Brazilian way, the numeric keypad and
// the size a work screen opens with.
#include "ApoioFormularios.h"

#include <DecimalTeste.h>
#include <TamanhoTela.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <functional>

namespace {

using testsupport::D;

// Intermediate is a text that more typing can still complete: "1.2" lacks two digits of its
// thousands group. "1.23,5" is Invalid because the comma closes that group while it is still
// short. With 0 decimals the comma itself is refused, and -1 lets the five decimals of "1,23456"
// through.
TEST(ValidadorDecimal, CasasSinalMilharesEMaximo)
{
    // validate takes the text and the cursor position by reference, so both need variables here. A
    // new validator for each case carries nothing over from the one before.
    const auto estado = [](int casas, std::optional<plat::Decimal> maximo, const char* texto) {
        apoio::TValidadorDecimal v(casas, std::move(maximo), nullptr);
        QString t = QString::fromUtf8(texto);
        int pos = 0;
        return v.validate(t, pos);
    };
    using S = QValidator::State;
    const struct {
        int casas;
        const char* maximo;  // nullptr: no maximum
        const char* texto;
        S esperado;
    } casos[] = {
        {2, nullptr, "", S::Intermediate},          {2, nullptr, ",", S::Intermediate},
        {2, nullptr, "12,", S::Intermediate},       {2, nullptr, "12,5", S::Acceptable},
        {2, nullptr, "12,50", S::Acceptable},       {2, nullptr, "12,505", S::Invalid},
        {2, nullptr, "-1", S::Invalid},             {2, nullptr, "+1", S::Invalid},
        {2, nullptr, "1a", S::Invalid},             {2, nullptr, "1,2,3", S::Invalid},
        {2, nullptr, "1.2", S::Intermediate},       {2, nullptr, "1.234,5", S::Acceptable},
        {2, nullptr, "1.23,5", S::Invalid},         {3, nullptr, "0,001", S::Acceptable},
        {0, nullptr, "7,", S::Invalid},             {-1, nullptr, "1,23456", S::Acceptable},
        {2, "9999.99", "9999,99", S::Acceptable},   {2, "9999.99", "10000", S::Invalid},
        {2, "100", "100,01", S::Invalid},           {2, "100", "100", S::Acceptable},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.texto) + " casas " + std::to_string(c.casas));
        // The maximum is written with a point, as D takes it, and the typed text with a comma. A
        // null maximum becomes an empty optional, not a maximum of zero.
        EXPECT_EQ(estado(c.casas, c.maximo ? std::optional(D(c.maximo)) : std::nullopt, c.texto), c.esperado);
    }
}

TEST(TecladoNumerico, TeclasVaoAoCampoComFoco)
{
    QWidget janela;
    auto* layout = new QVBoxLayout(&janela);
    auto* campo = new QLineEdit(&janela);
    // setValidator does not take ownership, so the field is also made the parent that frees the
    // validator.
    campo->setValidator(new apoio::TValidadorDecimal(2, std::nullopt, campo));
    auto* teclado = new apoio::TTecladoNumerico(&janela);
    layout->addWidget(campo);
    layout->addWidget(teclado);
    janela.show();
    // A widget has the application's focus only while its window is the active one, and the keys
    // type into the field that has it.
    QApplication::setActiveWindow(&janela);
    campo->setFocus();
    const auto tecla = [&](const char* nome) {
        auto* b = teclado->findChild<QPushButton*>(QStringLiteral("btNum_") + QString::fromLatin1(nome));
        ASSERT_TRUE(b) << nome;
        // A click() made by code never moves the focus, so the policy is checked by itself: a key
        // that took the focus from a real press would leave the field without its input.
        EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
        b->click();
    };
    // The field's validator sees the keys as typed: a third decimal is refused.
    for (const char* t : {"4", "2", "VIRGULA", "5", "0", "1"})
        tecla(t);
    // 4, 2, the comma, 5 and 0 give "42,50"; the last 1 would make "42,501", three decimals where
    // the validator allows two.
    EXPECT_EQ(campo->text(), QStringLiteral("42,50"));
    tecla("APAGAR");
    EXPECT_EQ(campo->text(), QStringLiteral("42,5"));
    tecla("LIMPAR");
    EXPECT_TRUE(campo->text().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), campo);
}

TEST(TamanhoDeTrabalho, AMolduraCabeAcimaDaBarraDeTarefas)
{
    using namespace testsupport;
    // The frame adds a border on each side, and to the height the title bar as well.
    const QSize moldura(2 * LarguraBorda, AlturaBarraTitulo + 2 * LarguraBorda);
    const struct {
        QSize projeto, tela, esperado;
    } casos[] = {
        // The delivery desk on a 1366 x 768 screen: its frame ends above the task bar.
        {{1200, 700}, Tela1366, {1200, 688}},
        {{1200, 700}, Tela1024, {1016, 688}},
        // On a large screen the design size is kept.
        {{1200, 700}, {1920, 1080}, {1200, 700}},
    };
    for (const auto& c : casos) {
        const QSize livre(c.tela.width(), c.tela.height() - AlturaBarraTarefas);
        const QSize tamanho = apoio::TamanhoInicialDeTrabalho(c.projeto, livre);
        EXPECT_EQ(tamanho, c.esperado) << c.tela.width();
        // The table fixes the exact sizes; this checks the rule behind them, that window and frame
        // together fit the area left above the task bar.
        EXPECT_TRUE((tamanho + moldura).width() <= livre.width() && (tamanho + moldura).height() <= livre.height())
            << c.tela.width();
    }
}


// A page scrolled with the wheel scrolls on over its choices and numbers instead of changing the one
// under the pointer; the one that has the focus takes the wheel.
TEST(RodaSoComFoco, APaginaRolaSemMudarAEscolhaSobOPonteiro)
{
    QScrollArea area;
    auto* pagina = new QWidget;
    auto* layout = new QVBoxLayout(pagina);
    auto* combo = new QComboBox(pagina);
    combo->addItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    // The middle choice, like the 50 of the spin box below, has room to move both ways, so an
    // unwanted wheel step could not be hidden by the end of a range.
    combo->setCurrentIndex(1);
    auto* numero = new QSpinBox(pagina);
    numero->setValue(50);
    auto* campo = new QLineEdit(pagina);
    layout->addWidget(combo);
    layout->addWidget(numero);
    layout->addWidget(campo);
    // The blank space makes the page much taller than the 200 pixels of the area, so there is
    // something to scroll.
    layout->addSpacing(2000);
    area.setWidget(pagina);
    area.resize(300, 200);
    apoio::RodaSoComFoco(&area);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    QApplication::setActiveWindow(&area);
    campo->setFocus();

    // Sends one notch down (-120) straight to the widget, at its centre, without depending on
    // where the real pointer is.
    const auto rodar = [](QWidget* w) {
        const QPointF ponto(w->width() / 2.0, w->height() / 2.0);
        QWheelEvent e(ponto, w->mapToGlobal(ponto), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(w, &e);
    };
    struct {
        const char* nome;
        QWidget* w;
        std::function<int()> valor;
    } casos[] = {{"combo", combo, [combo] { return combo->currentIndex(); }},
                 {"spin", numero, [numero] { return numero->value(); }}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const int antes = c.valor();
        const int rolagem = area.verticalScrollBar()->value();
        rodar(c.w);
        EXPECT_EQ(c.valor(), antes);
        EXPECT_GT(area.verticalScrollBar()->value(), rolagem);
        // The same notch now has to change the value: the combo goes from index 1 to 2, the spin
        // box from 50 to 49.
        c.w->setFocus();
        ASSERT_TRUE(c.w->hasFocus());
        rodar(c.w);
        EXPECT_NE(c.valor(), antes);
        campo->setFocus();
        // The next case starts again from the top with neither control focused; a page left at its
        // end could not scroll further.
        area.verticalScrollBar()->setValue(0);
    }
}

}  // namespace
