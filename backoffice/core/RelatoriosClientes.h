#pragma once
// The customer reports: the sales history (summary, detailed with items, or summed per customer),
// the hand-made account movements and the month's birthdays.
#include "ModeloRelatorio.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace plat {
class Consulta;
class TRelatorio;
}  // namespace plat

namespace relatorios {

enum TModoHistorico { hResumido = 0, hDetalhado = 1, hSomatoria = 2 };

struct TFiltroHistorico {
    int empresa = 0;
    QDate inicio;
    QDate fim;
    int modo = hResumido;
    QString tipoVenda;  // a letter, empty: all
    int situacao = 0;   // 0 "Todas" (1, 8, 21, 6), 1 "Em aberto" (8, 21, 6), 2 "Encerradas" (1)
    int cliente = 0;    // 0: all
};

// "Resumido", "Detalhado", "Somatória de vendas"; "Todas", "Em aberto", "Encerradas".
const QStringList& ModosHistorico();
const QStringList& SituacoesHistorico();

// The reserved line of the history's query, replaced by the built conditions.
QString LinhaReservadaHistorico();
void MontarConsultaHistorico(const TFiltroHistorico& f, plat::Consulta& q);
// The items of the sales of the same filter, by sale and item number.
void MontarConsultaItensHistorico(const TFiltroHistorico& f, plat::Consulta& q);
// The sums shown under the grid, over the same query: "total_venda", "desconto", "acrescimo".
QVariantMap TotaisHistorico(const TFiltroHistorico& f);
// The printout of the rows (and for "Detalhado" the items under each sale).
plat::TRelatorio RelatorioHistorico(const TFiltroHistorico& f, const QList<QVariantMap>& vendas,
                                    const QList<QVariantMap>& itens);

struct TFiltroMovimentoConta {
    int empresa = 0;
    QDate inicio;
    QDate fim;
    int cliente = 0;  // 0: all
};
void MontarConsultaMovimentoConta(const TFiltroMovimentoConta& f, plat::Consulta& q);
plat::TRelatorio RelatorioMovimentoConta(plat::Consulta& q);

// "Janeiro" ... "Dezembro".
const QStringList& MesesAno();
void MontarConsultaAniversariantes(int empresa, int mes, plat::Consulta& q);
plat::TRelatorio RelatorioAniversariantes(plat::Consulta& q);

}  // namespace relatorios
