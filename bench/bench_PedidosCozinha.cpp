// The kitchen dispatch's question for its pending orders (sale and printer code of every live line
// sent and not yet printed), in its two forms: every terminal's lines, and only this terminal's.
// Each iteration runs it as the dispatch does, prepared with bound values on one connection, against
// every database named in the environment, so that histories of different sizes can be compared.
// The environment is BancoBench.h's, and
//   KESTRUNOVA_BENCH_TERMINAL    this terminal's name (default TERMINAL01)
#include "BancoBench.h"

#include <QString>

namespace {

const QString g_pendentes = QStringLiteral(
    "SELECT distinct VEN.ven_001,VEN.cli_001, ven.VEN_024, MES.MES_002 , ite.ite_013   FROM VENDA VEN   join vendaitem ite "
    "on ite.emp_001=ven.emp_001 and ite.ven_001=ven.ven_001   LEFT OUTER JOIN MESA MES ON (MES.EMP_001 = VEN.EMP_001) "
    "AND (MES.MES_001 = VEN.VEN_025)  WHERE VEN.VEN_024 in ('M', 'D', 'B', 'C')     AND VEN.VEN_023 = 'N'   "
    "AND ITE.ITE_013 in (1,2,3,4,5)   AND ITE.ITE_008 ='N'  AND VEN.EMP_001 = :emp AND ITE.SIT_001 = 4 ");

// Every terminal's lines, or the lines this terminal wrote.
const QString g_todosTerminais = QStringLiteral(" AND ITE.ITE_011 ='S' ");
const QString g_esteTerminal = QStringLiteral(" AND ITE.ITE_011 ='S'  AND ITE.ITE_COMP = :terminal ");

}  // namespace

int main(int argc, char** argv)
{
    const QString terminal = qEnvironmentVariable("KESTRUNOVA_BENCH_TERMINAL", QStringLiteral("TERMINAL01"));
    return MainConsultasBench(
        argc, argv,
        {{QStringLiteral("PendentesCozinha/todos_terminais"), g_pendentes + g_todosTerminais, "pares",
          [](const AmbienteBench& a) { return QList<QPair<QString, QVariant>>{{QStringLiteral("emp"), a.empresa}}; }},
         {QStringLiteral("PendentesCozinha/este_terminal"), g_pendentes + g_esteTerminal, "pares",
          [terminal](const AmbienteBench& a) {
              return QList<QPair<QString, QVariant>>{{QStringLiteral("emp"), a.empresa},
                                                     {QStringLiteral("terminal"), terminal}};
          }}});
}
