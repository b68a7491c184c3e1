/*
 * Opens two fiscal forms for a caller and shows an exception raised on the way as an error message
 * instead of passing it on.
 */
#include "UtilitariosFiscaisPrograma.h"

#include <frmConsVendaSAT.h>
#include <frmReimpressaoCupom.h>

#include <Mensagens.h>
#include <Modal.h>

namespace programa {

void AbrirConsVendaSAT(QWidget* owner)
{
    try {
        auto* f = new TfrmConsVendaSAT(owner);
        // This form outlives the function, so it must free itself on closing; the reprint dialog
        // lives on the stack.
        f->setAttribute(Qt::WA_DeleteOnClose);
        f->setWindowModality(Qt::ApplicationModal);
        f->show();
    } catch (const std::exception& e) {
        plat::MostrarMensagem(QStringLiteral("Atenção"), QString::fromUtf8(e.what()), plat::Icone::Erro);
    }
}

void AbrirReimpressaoCupom(QWidget* owner, const QString& Modo)
{
    try {
        TfrmReimpressaoCupom f(owner, Modo);
        plat::ExecModal(&f);
    } catch (const std::exception& e) {
        plat::MostrarMensagem(QStringLiteral("Atenção"), QString::fromUtf8(e.what()), plat::Icone::Erro);
    }
}

}  // namespace programa
