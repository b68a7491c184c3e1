/*
 * Answers a text request with a Qt input dialog, shown through ExecModal.
 */
#include "CaixaEntrada.h"

#include "Modal.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>

namespace plat {

bool TCaixaEntrada::responder(EntradaTexto& e)
{
    QInputDialog caixa(QApplication::activeWindow());
    caixa.setWindowTitle(e.legenda);
    caixa.setLabelText(e.prompt);
    caixa.setTextValue(e.valor);
    if (e.senha)
        caixa.setTextEchoMode(QLineEdit::Password);
    caixa.setOkButtonText(QStringLiteral("OK"));
    caixa.setCancelButtonText(QStringLiteral("Cancelar"));
    if (ExecModal(&caixa) != QDialog::Accepted)
        return false;
    // The caller's text is written only after OK, so a cancelled box leaves e.valor as it came.
    e.valor = caixa.textValue();
    return true;
}

}  // namespace plat
