/*
 * Forwards the closing's NFC-e calls through Repassa to a GerarNFCe that lives for one call, and
 * shows the fiscal menu to obtain the route.
 */
#include "RotaFiscalPrograma.h"

#include <GerarNFCe.h>
#include <Modal.h>
#include <frmChamaFiscal.h>

namespace programa {

bool TGerarNFCeFechamento::Autorizar(int id_venda, int id_empresa, bool em_contingencia)
{
    GerarNFCe g;
    return Repassa(g, [&](GerarNFCe& x) { return x.Autorizar(id_venda, id_empresa, em_contingencia); });
}

int TGerarNFCeFechamento::ResolverPendente(int id_venda, int id_empresa)
{
    GerarNFCe g;
    return Repassa(g, [&](GerarNFCe& x) { return x.ResolverPendente(id_venda, id_empresa); });
}

fechamento::TEscolhaRotaFiscal TRotaFiscalPrograma::ChamaFiscal(QWidget* owner)
{
    TfrmChamaFiscal f(owner);
    plat::ExecModal(&f);
    // The choice is read from the form's own fields after it closes; the dialog's result code is
    // not consulted.
    return {f.Tag, f.forma_selecionada};
}

}  // namespace programa
