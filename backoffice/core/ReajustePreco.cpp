/*
 * Recalculates product prices by one factor, first as a list to choose from and then in the
 * database. `modo`, 0 to 5, picks the SQL expressions with which ListarReajuste has the database
 * work out the new values beside the current ones. VerificarReajuste checks the selected rows and
 * GravarReajuste stores them as listed, without checking again, so the check has to come first.
 * The names, the expressions, the visible columns and the check all depend on the same mode
 * numbers and must change together.
 */
#include "ReajustePreco.h"

#include <Sql.h>

namespace reajuste {

namespace {

QString tr8(const char* s) { return QString::fromUtf8(s); }

// The new cost, sale price and instalment price of each mode, from c, v, p and m (each 0 when null).
const char* kNovosValores[6][3] = {
    {"c", "v * :fator", "p"},
    {"c", "v", "p * :fator"},
    {"c * :fator", "v", "p"},
    {"c", "case when c <= 0 then v else c * :fator end", "p"},
    {"c", "v", "case when c <= 0 then p else c * :fator end"},
    {"c * :fator", "case when c <= 0 then v else c * :fator * (m * 0.01 + 1) end", "case when c <= 0 then p else p * :fator end"},
};

}  // namespace

const QStringList& TiposAjuste()
{
    // The position in this list is the `modo` of the other functions, so the order must match the
    // rows of kNovosValores.
    static const QStringList l{tr8("Preço de venda"), tr8("Preço de venda a prazo"), tr8("Preço de custo"),
                               tr8("Preço de venda com base no preço de custo"),
                               tr8("Preço de venda a prazo com base no preço de custo"),
                               tr8("Preço de custo mantendo margem para venda")};
    return l;
}

plat::Decimal FatorReajuste(const plat::Decimal& ajuste)
{
    // An adjustment of 10 gives 1.1 and -5 gives 0.95. With six places the finest step is 0.0001
    // percent.
    return plat::Decimal(1) + ajuste.dividido(plat::Decimal(100), 6);
}

void ColunasVisiveis(int modo, bool& custo, bool& venda, bool& prazo)
{
    // A column shows in the modes whose expression for it in kNovosValores uses the factor.
    custo = modo == 2 || modo == 5;
    venda = modo == 0 || modo == 3 || modo == 5;
    prazo = modo == 1 || modo == 4 || modo == 5;
}

QList<TLinhaReajuste> ListarReajuste(const TFiltroReajuste& f, int modo, const plat::Decimal& fator)
{
    // Keeps the index inside kNovosValores; an unknown mode is listed as mode 0.
    if (modo < 0 || modo > 5)
        modo = 0;
    // Only fixed text is added to the SQL; the code and the category go in as parameters, bound
    // below under the same tests that add their conditions.
    QString filtro;
    if (!f.codigo.trimmed().isEmpty())
        filtro += QStringLiteral(" and mat_004 = :codigo");
    if (f.categoria > 0)
        filtro += QStringLiteral(" and cat_001 = :cat");
    if (f.somenteAtivos)
        filtro += QStringLiteral(" and sit_001 = 4");
    plat::Consulta q;
    // The inner select turns nulls into 0 and gives the short names the expressions use; the
    // filter must stay inside it, where the table's own columns are visible. In mode 5, cost 10,
    // margin 50 and factor 1.1 give cost 11 and price 10 × 1.1 × 1.5 = 16.50, while a cost of 0 or
    // less keeps the old price. Ordering by mat_001 last fixes the order of equal descriptions.
    q.definirSQL(QStringLiteral("select mat_001, cod_ref, descricao, v as valor_venda, p as valor_venda2, c as valor_custo,"
                                " m as margem, round(%1, 2) as valor_custo_reajustado, round(%2, 2) as valor_venda_reajustado,"
                                " round(%3, 2) as valor_prazo_reajustado from ("
                                "select mat_001, mat_004 as cod_ref, mat_003 as descricao, coalesce(mat_008, 0) as v,"
                                " coalesce(valor_tabela2, 0) as p, coalesce(mat_012, 0) as c, coalesce(mat_018, 0) as m"
                                " from materiais where emp_001 = :emp")
                     .arg(QString::fromLatin1(kNovosValores[modo][0]), QString::fromLatin1(kNovosValores[modo][1]),
                          QString::fromLatin1(kNovosValores[modo][2]))
                 + filtro + QStringLiteral(") x order by descricao, mat_001"));
    q.parametro(QStringLiteral("emp"), f.empresa);
    // Each mode has at least one expression with :fator, so it is bound without a test.
    q.parametro(QStringLiteral("fator"), QVariant::fromValue(fator));
    if (!f.codigo.trimmed().isEmpty())
        q.parametro(QStringLiteral("codigo"), f.codigo.trimmed());
    if (f.categoria > 0)
        q.parametro(QStringLiteral("cat"), f.categoria);
    q.abrir();
    QList<TLinhaReajuste> r;
    for (; !q.fim(); q.proximo()) {
        TLinhaReajuste l;
        l.mat_001 = q.inteiro(QStringLiteral("mat_001"));
        l.cod_ref = q.texto(QStringLiteral("cod_ref"));
        l.descricao = q.texto(QStringLiteral("descricao"));
        l.valor_venda = q.decimal(QStringLiteral("valor_venda"));
        l.valor_venda2 = q.decimal(QStringLiteral("valor_venda2"));
        l.valor_custo = q.decimal(QStringLiteral("valor_custo"));
        l.margem = q.decimal(QStringLiteral("margem"));
        l.valor_custo_reajustado = q.decimal(QStringLiteral("valor_custo_reajustado"));
        l.valor_venda_reajustado = q.decimal(QStringLiteral("valor_venda_reajustado"));
        l.valor_prazo_reajustado = q.decimal(QStringLiteral("valor_prazo_reajustado"));
        r.append(l);
    }
    return r;
}

QString VerificarReajuste(int modo, const QList<TLinhaReajuste>& linhas)
{
    // The listed values are rounded to the cent, so below 0.01 means zero or negative.
    const plat::Decimal minimo = plat::Decimal::deTexto(u"0.01");
    const bool prazo = modo == 1 || modo == 2 || modo == 4 || modo == 5;
    bool algum = false;
    for (const TLinhaReajuste& l : linhas) {
        if (!l.selecionado)
            continue;
        algum = true;
        // The sale price is checked in every mode, since GravarReajuste writes it in every mode.
        // The first failing row ends the check and is the one named.
        if (l.valor_venda_reajustado < minimo)
            return tr8("Não é possível atualizar os valores. Valor de venda zerado para o item:\n") + l.descricao;
        if (prazo && l.valor_prazo_reajustado < minimo)
            return tr8("Não é possível atualizar os valores. Valor de venda a prazo zerado para o item:\n") + l.descricao;
    }
    // An empty text means that the selected rows passed.
    return algum ? QString() : tr8("Não foi selecionado nenhum registro!");
}

void GravarReajuste(int empresa, const QList<TLinhaReajuste>& linhas)
{
    plat::Transacao t;
    plat::Consulta q;
    // All four values are written whatever the mode, so those the mode leaves alone go back as
    // listed: a null cost or margin, read as 0, is stored as 0.
    q.definirSQL(QStringLiteral("update materiais set mat_008 = :venda, mat_012 = :custo, valor_tabela2 = :prazo,"
                                " mat_018 = :margem where mat_001 = :id and emp_001 = :emp"));
    // One statement serves all rows, with its parameters set again for each.
    for (const TLinhaReajuste& l : linhas) {
        if (!l.selecionado)
            continue;
        q.parametro(QStringLiteral("venda"), QVariant::fromValue(l.valor_venda_reajustado));
        q.parametro(QStringLiteral("custo"), QVariant::fromValue(l.valor_custo_reajustado));
        q.parametro(QStringLiteral("prazo"), QVariant::fromValue(l.valor_prazo_reajustado));
        q.parametro(QStringLiteral("margem"), QVariant::fromValue(l.margem));
        q.parametro(QStringLiteral("id"), l.mat_001);
        q.parametro(QStringLiteral("emp"), empresa);
        q.executar();
    }
    // Reached only when each selected row was updated; an exception on the way leaves before the
    // confirmation.
    t.confirmar();
}

}  // namespace reajuste
