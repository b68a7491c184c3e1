/*
 * Answers the closing's MF-e payment interface from the SAT settings and a TNotaFiscal built anew
 * for each announcement, so this class holds no state between calls.
 */
#include "NotaFiscalPagamentoPrograma.h"

#include <ConfigSAT.h>
#include <NotaFiscal.h>

namespace programa {

bool TNotaFiscalPagamentoPrograma::UtilizaMFe() const
{
    return ConfigSAT().ModeloSAT == mfe_Integrador_XML;
}

bool TNotaFiscalPagamentoPrograma::EnviarPagamento(const plat::Decimal& vICMS, const plat::Decimal& vTotalVenda,
                                                   int nFilial, int nNumeroVenda, QList<qint64>& IdPagamentos)
{
    TNotaFiscal nota;
    return nota.EnviarPagamento(vICMS, vTotalVenda, nFilial, nNumeroVenda, IdPagamentos);
}

}  // namespace programa
