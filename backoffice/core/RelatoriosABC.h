#pragma once
// The ABC rankings of products and payment forms, the card fees to pay and the house summary of
// today: their queries (every value bound) and their templates.
#include "ModeloRelatorio.h"

#include <Decimal.h>

#include <QDate>
#include <QString>
#include <QStringList>

namespace plat {
class Consulta;
}

namespace relatorios {

struct TPeriodo {
    int empresa = 0;
    QDate inicio;
    QDate fim;
};

// "Quantidade", "Lucro", "Valor de venda".
const QStringList& AnalisesABC();
// "Produto", "Categoria".
const QStringList& AgrupamentosABC();

// The product ranking: one row per product (or category with `porCategoria`), with the shares of the
// chosen measure in the whole and in the row's category. A zero total gives a share of 0.
void MontarConsultaABC(int analise, bool porCategoria, const TPeriodo& p, plat::Consulta& q);
TModeloRelatorio ModeloABC(int analise, bool porCategoria, const TPeriodo& p);

// The payment forms of the closing lines and their share of the amounts received.
void MontarConsultaABCPagamentos(const TPeriodo& p, plat::Consulta& q);
TModeloRelatorio ModeloABCPagamentos(const TPeriodo& p);

// The card forms (fiscal payment codes 3 and 4) with their fee and the amount to pay for it.
void MontarConsultaPorcentagensCartoes(const TPeriodo& p, plat::Consulta& q);
TModeloRelatorio ModeloPorcentagensCartoes(const TPeriodo& p);

// Today's sales per type: M, D, B, C.
struct TResumoCasa {
    int quantidade[4] = {0, 0, 0, 0};
    plat::Decimal finalizado[4];
    plat::Decimal atendimento[4];
    plat::Decimal saldoFinalizados() const;
    plat::Decimal saldoAtendimento() const;
    plat::Decimal total() const { return saldoFinalizados() + saldoAtendimento(); }
};
// From the day's 00:00 to the start of the next day, that instant excluded.
TResumoCasa CalcularResumoCasa(int empresa, const QDate& dia);
// "R$ 1.234,50".
QString TextoMoeda(const plat::Decimal& valor);

}  // namespace relatorios
