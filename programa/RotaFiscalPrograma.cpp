#include "RotaFiscalPrograma.h"

#include <GerarNFCe.h>
#include <Modal.h>
#include <frmChamaFiscal.h>

namespace programa {

bool TGerarNFCeFechamento::Autorizar(int id_venda, int id_empresa, bool em_contingencia)
{
    GerarNFCe g;
    codigoRet = -1;
    mensagem.clear();
    const bool ok = g.Autorizar(id_venda, id_empresa, em_contingencia);
    codigoRet = g.codigoRet;
    mensagem = g.mensagem;
    return ok;
}

fechamento::TEscolhaRotaFiscal TRotaFiscalPrograma::ChamaFiscal(QWidget* owner)
{
    TfrmChamaFiscal f(owner);
    plat::ExecModal(&f);
    return {f.Tag, f.forma_selecionada};
}

}  // namespace programa
