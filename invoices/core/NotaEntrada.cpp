/*
 * Works out the taxes and totals of incoming invoice lines, spreads freight and insurance over the
 * lines, and keeps the invoice header in step with them. CalcularItem does the arithmetic of one
 * line in memory; the methods that take a connection read and write the stored rows of the company
 * in Projeto.iEmp, except the duplicate check, which does not look at the company. After a line
 * changes, AtualizaTotalNota first apportions freight and insurance and then sums the lines into
 * the header. Removing a line adds a renumbering before that, because the apportionment leaves its
 * rounding remainder on item 1.
 */
#include "NotaEntrada.h"

#include "Projeto.h"

#include <Sql.h>

#include <QList>
#include <QStringList>

using plat::Conexao;
using plat::Consulta;
using plat::Decimal;

namespace nfentrada {

namespace {

const Decimal kCem(100);

// Four places are kept for intermediate bases, so that cents are rounded only at the end.
Decimal quatro(const Decimal& d)
{
    return d.arredondado(4);
}

Decimal centavos(const Decimal& d)
{
    return d.arredondado(2);
}

// Rounds to cents before wrapping the value for binding, so the amounts written to the tables have
// two places.
QVariant dinheiro(const Decimal& d)
{
    return QVariant::fromValue(d.arredondado(2));
}

}  // namespace

// ICMS is charged only for the situations in the list; any other code gives zero. The code must
// come in the form SituacaoICMS builds, since it is compared as text: "0" would not match "00".
void CalcularICMS(const QString& ps_CST, const Decimal& pr_Aliq, const Decimal& pr_ValorProd, const Decimal& pr_RedBc,
                  Decimal& pr_Valor)
{
    static const QStringList tributadas{QStringLiteral("00"), QStringLiteral("20"), QStringLiteral("90"),
                                        QStringLiteral("101")};
    // Cleared before the early return, so an untaxed line does not keep the value of an earlier
    // calculation.
    pr_Valor = Decimal();
    if (!tributadas.contains(ps_CST))
        return;
    Decimal base = quatro(pr_ValorProd);
    // Only 20 and 90 apply the base reduction, a percentage taken off: a base of 1000 with a
    // reduction of 10 becomes 900, and at 18% the tax is 162.00. For 00 and 101 the reduction is
    // ignored even when filled in.
    if (ps_CST == QLatin1String("20") || ps_CST == QLatin1String("90"))
        base = quatro(base * (Decimal(1) - pr_RedBc.dividido(kCem, 10)));
    Decimal valor = (base * pr_Aliq).dividido(kCem, 4);
    // A positive tax below one cent is raised to a cent instead of being rounded away: 0.02 at 18%
    // gives 0.0036, which becomes 0.01.
    if (valor.sinal() > 0 && valor < Decimal::deTexto(u"0.01"))
        valor = Decimal::deTexto(u"0.01");
    pr_Valor = centavos(valor);
}

// The tax situation is not consulted, so the rate alone decides: a zero rate gives zero tax. The
// base is returned with four places and the tax with two.
void CalcularPIS(const QString&, const Decimal& pr_Aliq, const Decimal& pr_ValorProd, Decimal& pr_BaseCalc, Decimal& pr_Valor)
{
    pr_BaseCalc = quatro(pr_ValorProd);
    pr_Valor = (pr_BaseCalc * pr_Aliq).dividido(kCem, 2);
}

// Same arithmetic as PIS, with the COFINS rate passed in its place.
void CalcularCOFINS(const QString& ps_CST, const Decimal& pr_Aliq, const Decimal& pr_ValorProd, Decimal& pr_BaseCalc,
                    Decimal& pr_Valor)
{
    CalcularPIS(ps_CST, pr_Aliq, pr_ValorProd, pr_BaseCalc, pr_Valor);
}

// Regime 3 uses the CST padded to two digits, so 0 becomes "00"; every other regime uses the CSOSN
// padded to three, such as "101". The padding is what lets CalcularICMS find the code in its list.
QString SituacaoICMS(int regime_empresa, int cst, int csosn)
{
    if (regime_empresa == 3)
        return QStringLiteral("%1").arg(cst, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1").arg(csosn, 3, 10, QLatin1Char('0'));
}

// Recalculates a line in place from quantity, unit price, discount, expenses and rates. With 3 x
// 10.50, a discount of 1.50 and expenses of 2.00, the subtotal is 31.50 and the total 32.00.
// Freight and insurance are not part of the line total; AtualizaTotalNota adds them to the
// invoice.
void CalcularItem(TCalculoItem& i, int regime_empresa, bool calcula_bases)
{
    const Decimal bruto = i.quantidade * i.valor_unitario;
    i.valor_subtotal = centavos(bruto);
    // Starts from the unrounded gross, not from the subtotal, so the rounding to cents does not
    // carry into the tax base.
    const Decimal t = quatro(bruto - i.valor_desconto + i.valor_despesas);
    const Decimal soma = bruto + i.valor_despesas;
    // The discount is a percentage of gross plus expenses: 1.50 over 33.50 gives 4.48. When that
    // sum is not positive the division is avoided and 100 is stored.
    i.valor_desconto_perc = soma.sinal() > 0 ? (i.valor_desconto * kCem).dividido(soma, 2) : kCem;
    const QString situacao = SituacaoICMS(regime_empresa, i.cst, i.csosn);
    CalcularICMS(situacao, i.icms_aliq, t, i.icms_aliq_reducao, i.valor_icms);
    // Receives the base that both calls return and is then dropped; the stored bases are set
    // below, and only on request.
    Decimal base;
    CalcularPIS(situacao, i.pis_aliq, t, base, i.valor_pis);
    CalcularCOFINS(situacao, i.cofins_aliq, t, base, i.valor_cofins);
    // Without the flag, the bases already in the line stay as they came in, while the taxes are
    // still recalculated from the net value.
    if (calcula_bases) {
        // Incoming lines keep the unreduced ICMS base, as they were always stored.
        i.valor_base_icms = centavos(t);
        i.valor_base_pis_cofins = centavos(t);
    }
    i.valor_total = centavos(t);
}

// A blank state is accepted, so the field is optional, and so is EX for foreign plates. The
// comparison is case-sensitive: "sp" is refused.
bool UFPlacaValida(const QString& uf)
{
    static const QStringList ufs{
        QStringLiteral("AC"), QStringLiteral("AL"), QStringLiteral("AM"), QStringLiteral("AP"), QStringLiteral("BA"),
        QStringLiteral("CE"), QStringLiteral("DF"), QStringLiteral("ES"), QStringLiteral("GO"), QStringLiteral("MA"),
        QStringLiteral("MG"), QStringLiteral("MS"), QStringLiteral("MT"), QStringLiteral("PA"), QStringLiteral("PB"),
        QStringLiteral("PE"), QStringLiteral("PI"), QStringLiteral("PR"), QStringLiteral("RJ"), QStringLiteral("RN"),
        QStringLiteral("RO"), QStringLiteral("RR"), QStringLiteral("RS"), QStringLiteral("SC"), QStringLiteral("SE"),
        QStringLiteral("SP"), QStringLiteral("TO"), QStringLiteral("EX")};
    return uf.isEmpty() || ufs.contains(uf);
}

// A number counts as repeated only for the same supplier within the same emission year, so a
// supplier may restart its numbering each year. The invoice's own id is left out, so that saving
// it again does not report itself.
bool NumeroDuplicado(int id_nota_entrada, int id_fornecedor, int numero, const QDate& data_emissao, Conexao* conexao)
{
    Consulta q(Conexao::ouPrincipal(conexao));
    q.definirSQL(QStringLiteral("select 1 from nota_entrada where id_fornecedor = :fornecedor and numero = :numero "
                                "and id_nota_entrada <> :id and extract(year from data_emissao) = :ano limit 1"));
    q.parametro(QStringLiteral("fornecedor"), id_fornecedor);
    q.parametro(QStringLiteral("numero"), numero);
    q.parametro(QStringLiteral("id"), id_nota_entrada);
    // An invalid date becomes year 0, which no stored date has, so the answer is then false.
    q.parametro(QStringLiteral("ano"), data_emissao.isValid() ? data_emissao.year() : 0);
    q.abrir();
    return !q.vazia();
}

// Shares the header's freight and insurance among the lines in situation 4; with no such line
// nothing is written. Shares replace the earlier ones, so it can be run again after each change.
void RateiaFreteSeguro(int id_nota, const TCabecalhoRateio& cab, Conexao* conexao)
{
    Conexao* c = Conexao::ouPrincipal(conexao);
    struct Linha {
        int item;
        Decimal total;
        Decimal peso;
    };
    QList<Linha> linhas;
    Decimal W, somaTotais;
    {
        Consulta q(c);
        q.definirSQL(QStringLiteral("select item, valor_total, peso_unitario_bruto * quantidade as peso from nota_entrada_item "
                                    "where id_nota_entrada = :id and id_empresa = :emp and id_situacao = 4 order by item"));
        q.parametro(QStringLiteral("id"), id_nota);
        q.parametro(QStringLiteral("emp"), Projeto.iEmp);
        q.abrir();
        // The lines are read into memory first because the total weight and value must be known
        // before the first share can be worked out.
        for (q.primeiro(); !q.fim(); q.proximo()) {
            Linha l{q.inteiro(QStringLiteral("item")), q.decimal(QStringLiteral("valor_total")), q.decimal(QStringLiteral("peso"))};
            W += l.peso;
            somaTotais += l.total;
            linhas << l;
        }
    }
    if (linhas.isEmpty())
        return;
    plat::Transacao transacao(c);
    // The header's products value before its totals were recomputed; right after the first line of
    // a new invoice it is still 0, and the lines' own totals stand in for it.
    const Decimal P = cab.valor_produtos.sinal() != 0 ? cab.valor_produtos : somaTotais;
    for (const Linha& l : linhas) {
        Decimal frete, seguro;
        // Freight follows gross weight when any is recorded, and line value otherwise. Once the
        // total weight is positive, a line without weight gets no freight.
        if (W.sinal() > 0)
            frete = (cab.valor_frete * l.peso).dividido(W, 2, Decimal::Arredondamento::MeioParaCima);
        else if (P.sinal() != 0)
            frete = (cab.valor_frete * l.total).dividido(P, 2, Decimal::Arredondamento::MeioParaCima);
        // Insurance goes by value whatever the weights are. If the value to divide by is zero, the
        // share stays zero.
        if (P.sinal() != 0)
            seguro = (cab.valor_seguro * l.total).dividido(P, 2, Decimal::Arredondamento::MeioParaCima);
        Consulta u(c);
        u.definirSQL(QStringLiteral("update nota_entrada_item set valor_frete = :frete, valor_seguro = :seguro "
                                    "where id_nota_entrada = :id and id_empresa = :emp and item = :item"));
        u.parametro(QStringLiteral("frete"), dinheiro(frete));
        u.parametro(QStringLiteral("seguro"), dinheiro(seguro));
        u.parametro(QStringLiteral("id"), id_nota);
        u.parametro(QStringLiteral("emp"), Projeto.iEmp);
        u.parametro(QStringLiteral("item"), l.item);
        u.executar();
    }
    // Puts on item 1 what rounding left over. Freight of 100.00 over three lines of equal weight
    // gives 33.33 each, 99.99 in all, so item 1 ends with 33.34. It must run after the loop, since
    // it sums the shares just written.
    Consulta r(c);
    r.definirSQL(QStringLiteral(
        "update nota_entrada_item set valor_frete = valor_frete + (:frete - s.frete), valor_seguro = valor_seguro + (:seguro - s.seguro) "
        "from (select coalesce(sum(valor_frete), 0) as frete, coalesce(sum(valor_seguro), 0) as seguro from nota_entrada_item "
        "where id_nota_entrada = :id and id_empresa = :emp and id_situacao = 4) s "
        "where id_nota_entrada = :id and id_empresa = :emp and item = 1"));
    r.parametro(QStringLiteral("frete"), dinheiro(cab.valor_frete));
    r.parametro(QStringLiteral("seguro"), dinheiro(cab.valor_seguro));
    r.parametro(QStringLiteral("id"), id_nota);
    r.parametro(QStringLiteral("emp"), Projeto.iEmp);
    r.executar();
    transacao.confirmar();
}

// Apportions, sums the lines and writes the header, returning the same totals to the caller.
// Freight and insurance come from cab, not from the table, and are saved with the rest. An invoice
// without lines still gets its header updated, with zero sums.
TTotaisNota AtualizaTotalNota(int id_nota, const TCabecalhoRateio& cab, Conexao* conexao)
{
    Conexao* c = Conexao::ouPrincipal(conexao);
    plat::Transacao transacao(c);
    // The resolved connection is passed on so that the apportionment runs on the same one as this
    // transaction.
    RateiaFreteSeguro(id_nota, cab, c);
    Consulta q(c);
    q.definirSQL(QStringLiteral(
        "select coalesce(sum(valor_icms), 0) as valor_icms, coalesce(sum(valor_base_icms), 0) as valor_base_icms, "
        "coalesce(sum(valor_icms_sub), 0) as valor_icms_sub, coalesce(sum(valor_base_icms_sub), 0) as valor_base_icms_sub, "
        "coalesce(sum(valor_ipi), 0) as valor_ipi, coalesce(sum(valor_despesas), 0) as valor_despesas, "
        "coalesce(sum(valor_desconto), 0) as valor_desconto, coalesce(sum(valor_pis), 0) as valor_pis, "
        "coalesce(sum(valor_cofins), 0) as valor_cofins, coalesce(sum(valor_unitario * quantidade), 0) as valor_produtos, "
        "coalesce(sum(valor_total), 0) as valor_total from nota_entrada_item where id_nota_entrada = :id and id_empresa = :emp"));
    q.parametro(QStringLiteral("id"), id_nota);
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    TTotaisNota t;
    t.valor_icms = q.decimal(QStringLiteral("valor_icms"));
    t.valor_base_icms = q.decimal(QStringLiteral("valor_base_icms"));
    t.valor_icms_sub = q.decimal(QStringLiteral("valor_icms_sub"));
    t.valor_base_icms_sub = q.decimal(QStringLiteral("valor_base_icms_sub"));
    t.valor_ipi = q.decimal(QStringLiteral("valor_ipi"));
    t.valor_despesas = q.decimal(QStringLiteral("valor_despesas"));
    t.valor_desconto = q.decimal(QStringLiteral("valor_desconto"));
    t.valor_pis = q.decimal(QStringLiteral("valor_pis"));
    t.valor_cofins = q.decimal(QStringLiteral("valor_cofins"));
    // Rounded once, on the sum: three lines of 1 x 1.333 make 3.999 and give 4.00, where adding
    // rounded subtotals would give 3.99.
    t.valor_produtos = centavos(q.decimal(QStringLiteral("valor_produtos")));
    // IPI and ICMS-ST are not added to the total.
    t.valor_total = cab.valor_frete + q.decimal(QStringLiteral("valor_total")) + cab.valor_seguro;
    Consulta u(c);
    u.definirSQL(QStringLiteral(
        "update nota_entrada set valor_icms = :icms, valor_base_icms = :base_icms, valor_icms_sub = :icms_sub, "
        "valor_base_icms_sub = :base_icms_sub, valor_ipi = :ipi, valor_despesas = :despesas, valor_desconto = :desconto, "
        "valor_pis = :pis, valor_cofins = :cofins, valor_produtos = :produtos, valor_icms_retido = 0, valor_total = :total, "
        "valor_frete = :frete, valor_seguro = :seguro where id_nota_entrada = :id and id_empresa = :emp"));
    u.parametro(QStringLiteral("icms"), dinheiro(t.valor_icms));
    u.parametro(QStringLiteral("base_icms"), dinheiro(t.valor_base_icms));
    u.parametro(QStringLiteral("icms_sub"), dinheiro(t.valor_icms_sub));
    u.parametro(QStringLiteral("base_icms_sub"), dinheiro(t.valor_base_icms_sub));
    u.parametro(QStringLiteral("ipi"), dinheiro(t.valor_ipi));
    u.parametro(QStringLiteral("despesas"), dinheiro(t.valor_despesas));
    u.parametro(QStringLiteral("desconto"), dinheiro(t.valor_desconto));
    u.parametro(QStringLiteral("pis"), dinheiro(t.valor_pis));
    u.parametro(QStringLiteral("cofins"), dinheiro(t.valor_cofins));
    u.parametro(QStringLiteral("produtos"), dinheiro(t.valor_produtos));
    u.parametro(QStringLiteral("total"), dinheiro(t.valor_total));
    u.parametro(QStringLiteral("frete"), dinheiro(cab.valor_frete));
    u.parametro(QStringLiteral("seguro"), dinheiro(cab.valor_seguro));
    u.parametro(QStringLiteral("id"), id_nota);
    u.parametro(QStringLiteral("emp"), Projeto.iEmp);
    u.executar();
    transacao.confirmar();
    return t;
}

QString NomeTabela(TTabelaNota tabela)
{
    switch (tabela) {
    case TTabelaNota::Itens:
        return QStringLiteral("nota_entrada_item");
    case TTabelaNota::DocReferenciados:
        return QStringLiteral("nota_entrada_doc_referenciado");
    case TTabelaNota::Duplicatas:
    default:
        return QStringLiteral("nota_entrada_duplicata");
    }
}

// Closes the gaps in the item numbers while keeping their order: 1, 3, 4 become 10001, 10003,
// 10004 and then 1, 2, 3. The table name cannot be a bound parameter, so it is put into the text,
// and it comes only from NomeTabela.
void ReordenaItensNf(TTabelaNota tabela, int id_nota, Conexao* conexao)
{
    Conexao* c = Conexao::ouPrincipal(conexao);
    const QString t = NomeTabela(tabela);
    plat::Transacao transacao(c);
    // The offset keeps the key unique while the rows move.
    Consulta a(c);
    a.definirSQL(QStringLiteral("update %1 set item = item + 10000 where id_nota_entrada = :id and id_empresa = :emp").arg(t));
    a.parametro(QStringLiteral("id"), id_nota);
    a.parametro(QStringLiteral("emp"), Projeto.iEmp);
    a.executar();
    // Runs after the shift and matches rows by their shifted numbers, so both updates belong in
    // one transaction; stopping between them would leave items above 10000.
    Consulta b(c);
    b.definirSQL(QStringLiteral("update %1 x set item = n.novo from (select item, row_number() over (order by item) as novo "
                                "from %1 where id_nota_entrada = :id and id_empresa = :emp) n "
                                "where x.id_nota_entrada = :id and x.id_empresa = :emp and x.item = n.item")
                     .arg(t));
    b.parametro(QStringLiteral("id"), id_nota);
    b.parametro(QStringLiteral("emp"), Projeto.iEmp);
    b.executar();
    transacao.confirmar();
}

// Deletes the row, renumbers the rest and, for product lines only, recalculates the invoice. For
// the other tables totais is left untouched; it may also be null.
void RemoverItemNota(TTabelaNota tabela, int id_nota, int item, const TCabecalhoRateio& cab, TTotaisNota* totais,
                     Conexao* conexao)
{
    Conexao* c = Conexao::ouPrincipal(conexao);
    plat::Transacao transacao(c);
    Consulta d(c);
    d.definirSQL(QStringLiteral("delete from %1 where id_nota_entrada = :id and item = :item and id_empresa = :emp")
                     .arg(NomeTabela(tabela)));
    d.parametro(QStringLiteral("id"), id_nota);
    d.parametro(QStringLiteral("item"), item);
    d.parametro(QStringLiteral("emp"), Projeto.iEmp);
    d.executar();
    // Must come before the totals: when item 1 is deleted, the next line has to take that number
    // to receive the apportionment's remainder.
    ReordenaItensNf(tabela, id_nota, c);
    if (tabela == TTabelaNota::Itens) {
        const TTotaisNota t = AtualizaTotalNota(id_nota, cab, c);
        if (totais)
            *totais = t;
    }
    transacao.confirmar();
}

// Gives zero, not null, when the invoice has no instalments.
Decimal SomaDuplicatas(int id_nota, Conexao* conexao)
{
    Consulta q(Conexao::ouPrincipal(conexao));
    q.definirSQL(QStringLiteral("select coalesce(sum(valor), 0) as soma from nota_entrada_duplicata "
                                "where id_nota_entrada = :id and id_empresa = :emp"));
    q.parametro(QStringLiteral("id"), id_nota);
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    return q.decimal(QStringLiteral("soma"));
}

}  // namespace nfentrada
