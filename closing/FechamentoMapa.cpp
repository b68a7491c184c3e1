/*
 * Runs the closing dialog modally and reports whether it ended with Tag 1; an EAbort thrown while
 * the dialog is being built counts as not closed, and other exceptions reach the caller.
 */
#include "FechamentoMapa.h"

#include "frmControleMesaFechamento.h"

#include <Abortar.h>

#include <memory>

namespace fechamento {

bool TFechamentoMapa::Abrir(QWidget* owner, int id_venda)
{
    return AbrirBalcao(owner, id_venda, 0, false);
}

bool TFechamentoMapa::AbrirBalcao(QWidget* owner, int id_venda, int nro_venda, bool modo_touch)
{
    std::unique_ptr<TfrmControleMesaFechamento> f;
    try {
        f = std::make_unique<TfrmControleMesaFechamento>(owner, id_venda, nro_venda, modo_touch);
    } catch (const plat::EAbort&) {
        return false;
    }
    plat::ExecModal(f.get());
    return f->Tag == 1;
}

}  // namespace fechamento
