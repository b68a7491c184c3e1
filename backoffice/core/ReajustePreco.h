#pragma once
// The bulk price adjustment: the six ways one percentage raises costs, sale prices or instalment
// prices, the list with the new values, the checks before writing, and the writing in one
// transaction.
#include <Decimal.h>

#include <QList>
#include <QString>
#include <QStringList>

namespace reajuste {

// The captions of "Tipo de ajuste", by mode.
const QStringList& TiposAjuste();

struct TLinhaReajuste {
    int mat_001 = 0;
    QString cod_ref;
    QString descricao;
    plat::Decimal valor_venda;
    plat::Decimal valor_venda2;
    plat::Decimal valor_custo;
    plat::Decimal margem;
    plat::Decimal valor_custo_reajustado;
    plat::Decimal valor_venda_reajustado;
    plat::Decimal valor_prazo_reajustado;
    bool selecionado = true;
};

struct TFiltroReajuste {
    int empresa = 0;
    QString codigo;        // mat_004, empty: any
    int categoria = 0;     // 0: all
    bool somenteAtivos = true;
};

// 1 + ajuste / 100.
plat::Decimal FatorReajuste(const plat::Decimal& ajuste);

// The company's products of the filter, by description, with the new values of `modo` computed by
// the database from the factor (two decimals), every row selected.
QList<TLinhaReajuste> ListarReajuste(const TFiltroReajuste& f, int modo, const plat::Decimal& fator);

// Which new-value columns a mode shows: cost, sale price, instalment price.
void ColunasVisiveis(int modo, bool& custo, bool& venda, bool& prazo);

// The first refusal over the selected rows (the message as shown), or empty: a new sale price below
// 0.01, or in modes 1, 2, 4 and 5 a new instalment price below 0.01; none selected.
QString VerificarReajuste(int modo, const QList<TLinhaReajuste>& linhas);

// One update per selected row, all in one transaction: nothing is written when one fails.
void GravarReajuste(int empresa, const QList<TLinhaReajuste>& linhas);

}  // namespace reajuste
