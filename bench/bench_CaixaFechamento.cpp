// The cash closing's check for sales not yet concluded, as the closing asks it at its creation and
// again in its transaction: with bound values on one connection, against every database named in
// the environment, so that histories of different sizes can be compared.
// The environment is BancoBench.h's.
#include "BancoBench.h"
#include "CaixaOperacoes.h"

int main(int argc, char** argv)
{
    return MainConsultasBench(argc, argv, {{QStringLiteral("CaixaFechamento/vendas_em_aberto"), caixa::SqlVendasEmAberto(),
                                            "vendas", [](const AmbienteBench& a) {
                                                return QList<QPair<QString, QVariant>>{{QStringLiteral("emp"), a.empresa}};
                                            }}});
}
