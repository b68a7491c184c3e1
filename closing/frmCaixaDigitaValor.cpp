/*
 * Takes the amount counted for one payment form and leaves it in valor_acumulado for the caller.
 * Enter in the edit and a click on the confirm button both add the text through acumular and close
 * through btConfirmaClick, with Confirmar_ telling that method whether the sum is already done.
 * Cancelling sets Tag to 0, so the caller must test Tag before using the sum.
 */
#include "frmCaixaDigitaValor.h"

#include "ApoioFormularios.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using plat::Decimal;

TfrmCaixaDigitaValor::TfrmCaixaDigitaValor(QWidget* sender, const QString& descricao_forma) : TfrmModelo(sender)
{
    setObjectName(QStringLiteral("frmCaixaDigitaValor"));
    setWindowTitle(QStringLiteral("Informe os valores"));
    auto* raiz = new QVBoxLayout(pnPrincipal);
    lbForma = apoio::NovoNomeado<QLabel>(pnPrincipal, "lbForma");
    lbForma->setText(descricao_forma);
    lbValorAcumulado = apoio::NovoNomeado<QLabel>(pnPrincipal, "lbValorAcumulado");
    lbValorAcumulado->setText(QStringLiteral("Valor Acumulado: R$ 0,00"));
    raiz->addWidget(lbForma);
    raiz->addWidget(lbValorAcumulado);
    raiz->addWidget(new QLabel(QStringLiteral("Valor:"), pnPrincipal));
    edValor = apoio::NovoNomeado<QLineEdit>(pnPrincipal, "edValor");
    // Money with two decimals, never below zero.
    edValor->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^\\d{0,12}(,\\d{0,2})?$")), edValor));
    edValor->setText(QStringLiteral("0,00"));
    raiz->addWidget(edValor);
    btConfirma = NovoBotao(QStringLiteral("btConfirma"), QStringLiteral("Confirma"));
    btCancelar = NovoBotao(QStringLiteral("btCancelar"), QStringLiteral("Cancelar"));
    AdicionarBotao(btCancelar);
    AdicionarBotao(btConfirma);
    DefinirTamanho(360, 150);
    connect(btConfirma, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btConfirmaClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelaClick(); });
    // With another widget focused the lambda returns false without calling edValorKeyDown.
    new apoio::TTeclasJanela(this, [this](QWidget* campo, QKeyEvent* e) {
        return campo == edValor && edValorKeyDown(e);
    });
    valor_acumulado = Decimal(0);
}

// An empty edit leaves ok false, so nothing is added; "12,50" on a new form makes the sum and the
// label 12,50.
void TfrmCaixaDigitaValor::acumular()
{
    bool ok = false;
    const Decimal v = edValor->text().trimmed().isEmpty() ? Decimal(0) : Decimal::deTextoBrasil(edValor->text(), &ok);
    if (ok)
        valor_acumulado += v;
    lbValorAcumulado->setText(QStringLiteral("Valor Acumulado R$ %1").arg(valor_acumulado.paraTextoBrasil(2, false)));
}

bool TfrmCaixaDigitaValor::edValorKeyDown(QKeyEvent* e)
{
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
        return false;
    // The sum comes before the reset to 0,00 because acumular reads the edit's text.
    acumular();
    edValor->setText(QStringLiteral("0,00"));
    edValor->selectAll();
    Confirmar_ = true;
    btConfirmaClick();
    return true;
}

void TfrmCaixaDigitaValor::btConfirmaClick()
{
    // True only right after edValorKeyDown has added the amount; a mouse click finds it false and
    // adds here.
    if (!Confirmar_)
        acumular();
    Confirmar_ = false;
    Confirmar();
}

void TfrmCaixaDigitaValor::btCancelaClick()
{
    Tag = 0;
    Cancelar();
}
