/*
 * Computes the lines of an outgoing note and keeps its stored rows consistent. RecalcularItem
 * derives a line's amounts from quantity, price and rates, with the ICMS code choosing through
 * GrupoICMS which amounts exist. AtualizarTotaisNota then works on the saved lines: it shares
 * freight and insurance among them, sums them per tax code and writes the header, all under a lock
 * on the note's row. ReordenarItens and RemoverItem keep the child rows numbered from 1, and the
 * last functions propose a series and number. Totals are read from the database, so a line has to
 * be saved before they are recomputed.
 */
#include "RegrasNotaSaida.h"

#include <RotinasBanco.h>

#include <Abortar.h>

#include <QSet>

namespace notasaida {

namespace {

const Decimal kCem(100);

// A number 0 is a value here, not a null: CST 0 has to reach CodigoICMS as "00", while an invalid,
// null or blank-text variant means that no code was given.
bool nulo(const QVariant& v)
{
    return !v.isValid() || v.isNull() || (v.metaType().id() == QMetaType::QString && v.toString().trimmed().isEmpty());
}

// rate × base ÷ 100 with the calculations' four decimals.
Decimal percentual(const Decimal& aliq, const Decimal& base)
{
    // Multiplied before dividing, so the only rounding is the one to four decimals: 18 × 150.55 =
    // 2709.90, which gives 27.0990.
    return (aliq * base).dividido(kCem, 4);
}

// The value is taken from the base already rounded to four decimals, so the pair handed back
// agrees with itself: the returned base times the rate gives the returned value.
void baseEValor(const Decimal& aliq, const Decimal& valorProd, Decimal& base, Decimal& valor)
{
    base = Moeda(valorProd);
    valor = Centavos(percentual(aliq, base));
}

}  // namespace

// Four decimals for the steps in between; Centavos is applied to the amounts that end a
// computation. Cutting to cents earlier would carry the rounding into the taxes built on top.
Decimal Moeda(const Decimal& v)
{
    return v.arredondado(4);
}

Decimal Centavos(const Decimal& v)
{
    return v.arredondado(2);
}

// Looks the code up as exact text, so it needs the leading zeros CodigoICMS puts there: "00" is
// found, "0" is not. An empty or unlisted code gets the group with every flag off, which makes the
// callers treat the line as one without ICMS.
TGrupoICMS GrupoICMS(const QString& codigo)
{
    struct Grupo {
        const char* codigo;
        TGrupoICMS grupo;
    };
    //                                     base   reducao imposto credito st     stRetido
    static const Grupo grupos[] = {
        {"00", {true, false, true, false, false, false}},   {"10", {true, false, true, false, true, false}},
        {"20", {true, true, true, false, false, false}},    {"30", {false, false, false, false, true, false}},
        {"51", {true, true, false, false, false, false}},   {"60", {false, false, false, false, false, true}},
        {"70", {true, true, true, false, true, false}},     {"90", {true, true, true, false, true, false}},
        {"101", {false, false, false, true, false, false}}, {"201", {false, false, false, true, true, false}},
        {"202", {false, false, false, false, true, false}}, {"203", {false, false, false, false, true, false}},
        {"500", {false, false, false, false, false, true}}, {"900", {true, true, true, false, true, false}},
    };
    for (const Grupo& g : grupos)
        if (codigo == QLatin1String(g.codigo))
            return g.grupo;
    // 40, 41, 50 and 102, 103, 300, 400: no ICMS in the note.
    return {};
}

void CalcularICMS(const QString& ps_CST, const Decimal& pr_Aliq, const Decimal& pr_ValorProd, const Decimal& pr_RedBc,
                  Decimal& pr_Valor, Decimal* pr_Base)
{
    // The flags decide what is computed. With a value of 200.00, a reduction of 33.33 and a rate
    // of 18 under "20", the factor is 1 − 0.333300 = 0.6667, the base 133.34 and the tax 24.0012,
    // returned as 24.00. Under "00" the reduction is ignored even when it is filled in.
    const TGrupoICMS g = GrupoICMS(ps_CST);
    Decimal base = Moeda(pr_ValorProd);
    if (g.reducao)
        base = Moeda(base * (Decimal(1) - pr_RedBc.dividido(kCem, 6)));
    Decimal valor;
    // A credit is calculated like a tax and shares the same output, pr_Valor; which of the two it
    // is only the group tells, and ItemDocumento separates them again. Without either flag the
    // value is 0 whatever the rate.
    if (g.imposto || g.credito) {
        // The smallest tax is one cent: 0.02 at 18 percent gives 0.0036, which rounding alone
        // would turn into 0.00, and so becomes 0.01. A zero rate or base stays at 0.
        valor = percentual(pr_Aliq, base);
        if (valor > Decimal() && valor < Decimal::deMantissa(1, 2))
            valor = Decimal::deMantissa(1, 2);
    }
    // The base goes out only for groups that show one. For "101" the credit is computed on the
    // full value while the base returned is 0; for "51" it is the reverse, a base with a value of
    // 0.
    pr_Valor = Centavos(valor);
    if (pr_Base)
        *pr_Base = g.base ? Centavos(base) : Decimal();
}

// A line without an IPI code counts as taxed, so a missing code keeps the computed IPI instead of
// clearing it. Both RecalcularItem and ItemDocumento ask here, which keeps the stored line and the
// document item in agreement.
bool IPITributado(const QVariant& cst_ipi)
{
    if (nulo(cst_ipi))
        return true;
    const int c = plat::VariantInteiro(cst_ipi);
    return c == 0 || c == 49 || c == 50 || c == 99;
}

// The situation code is accepted but has no effect, here and in the COFINS and IPI versions below.
// For IPI the caller applies the code afterwards through IPITributado.
void CalcularPIS(const QString&, const Decimal& pr_Aliq, const Decimal& pr_ValorProd, Decimal& pr_BaseCalc,
                 Decimal& pr_Valor)
{
    baseEValor(pr_Aliq, pr_ValorProd, pr_BaseCalc, pr_Valor);
}

void CalcularCOFINS(const QString&, const Decimal& pr_Aliq, const Decimal& pr_ValorProd, Decimal& pr_BaseCalc,
                    Decimal& pr_Valor)
{
    baseEValor(pr_Aliq, pr_ValorProd, pr_BaseCalc, pr_Valor);
}

void CalcularIPI(const QString&, const Decimal& pr_Aliq, const Decimal& pr_ValorProd, Decimal& pr_BaseCalc,
                 Decimal& pr_Valor)
{
    baseEValor(pr_Aliq, pr_ValorProd, pr_BaseCalc, pr_Valor);
}

// Regime 3 reads the CST with two digits, any other regime the CSOSN with three: 0 becomes "00"
// and 101 stays "101". The column not in use is ignored even if filled, and a null code gives an
// empty text, which GrupoICMS answers with no ICMS at all.
QString CodigoICMS(int regime_empresa, const QVariant& cst, const QVariant& csosn)
{
    if (regime_empresa == 3)
        return nulo(cst) ? QString() : QStringLiteral("%1").arg(plat::VariantInteiro(cst), 2, 10, QLatin1Char('0'));
    return nulo(csosn) ? QString() : QStringLiteral("%1").arg(plat::VariantInteiro(csosn), 3, 10, QLatin1Char('0'));
}

bool CfopSemICMS(const QString& cfop)
{
    return cfop == QLatin1String("1917") || cfop == QLatin1String("2917");
}

// Rewrites the line in place. Subtotal, discount percentage and total are always derived; the
// taxes and their bases only while efetuar_calculos is set, so that values typed by hand survive
// when it is off. For 3 × 10.00 with a discount of 4.00 and expenses of 2.00 the subtotal is
// 30.00, the percentage 12.5 and the total 28.00.
void RecalcularItem(TValoresItem& v, int regime_empresa)
{
    const Decimal bruto = Moeda(v.quantidade * v.valor_unitario);
    v.valor_subtotal = bruto;
    // The percentage is measured against gross plus expenses: 4.00 × 100 / 32.00 = 12.5. When that
    // sum is zero or negative there is nothing to divide by and 100 stands.
    Decimal p = kCem;
    const Decimal soma = bruto + v.valor_despesas;
    if (soma > Decimal())
        p = (v.valor_desconto * kCem).dividido(soma, 4);
    const QString codigo = CodigoICMS(regime_empresa, v.cst, v.csosn);
    const Decimal liquido = Moeda(bruto - v.valor_desconto + v.valor_despesas);
    if (v.efetuar_calculos) {
        Decimal base;
        CalcularPIS(plat::VariantTexto(v.cst_pis), v.pis_aliq, liquido, base, v.valor_pis);
        CalcularCOFINS(plat::VariantTexto(v.cst_cofins), v.cofins_aliq, liquido, base, v.valor_cofins);
        CalcularIPI(plat::VariantTexto(v.cst_ipi), v.ipi_aliq, liquido, base, v.valor_ipi);
        // The three calls above each write the same base, the net value at four decimals, so the
        // variable still holds the PIS and COFINS base after the IPI call.
        v.valor_base_pis_cofins = base;
        // Has to follow CalcularIPI, which fills in the value without looking at the code.
        if (!IPITributado(v.cst_ipi))
            v.valor_ipi = Decimal();
        CalcularICMS(codigo, v.icms_aliq, liquido, v.icms_aliq_reducao, v.valor_icms, &v.valor_base_icms);
        // These CFOPs override whatever the ICMS code gave, so the clearing comes after the
        // calculation. Only the line's own ICMS is cleared; the substitution amounts depend on the
        // group below.
        if (CfopSemICMS(plat::VariantTexto(v.cfop).trimmed())) {
            v.valor_base_icms = Decimal();
            v.valor_icms = Decimal();
        }
        // Substitution amounts are not calculated here. They are kept as they came when the code
        // has substitution, due or already retained, and zeroed otherwise, so that a changed code
        // leaves no old amounts behind.
        const TGrupoICMS g = GrupoICMS(codigo);
        if (!g.st && !g.stRetido) {
            v.valor_base_icms_sub = Decimal();
            v.valor_icms_sub = Decimal();
        }
    }
    v.valor_desconto_perc = p;
    v.valor_total = Centavos(liquido);
}

// Picks the product's CFOP by purpose and by whether both parties are in the same state. A purpose
// outside the three cases keeps the current code. If the result is blank, as with a product that
// has no code for that case, the note's own CFOP takes its place.
QString CfopDoProduto(int finalidade, bool mesma_uf, const TCfopsProduto& p, const QString& atual,
                      const QString& cfop_nota)
{
    QString cfop = atual;
    switch (finalidade) {
    case fnNormalSaida:
        cfop = mesma_uf ? p.consumidor : p.venda_outra_uf;
        break;
    case fnDevolucaoSaida:
        cfop = mesma_uf ? p.devolucao : p.devolucao_outra_uf;
        break;
    case fnGarantiaSaida:
        cfop = mesma_uf ? p.garantia : p.garantia_outra_uf;
        break;
    default:
        break;
    }
    if (cfop.trimmed().isEmpty())
        cfop = cfop_nota;
    return cfop.trimmed();
}

// Compares the whole code after trimming, so a code written with a dot or with further digits does
// not match.
bool CfopExigeReferenciado(const QString& cfop)
{
    static const QSet<QString> exigem = {
        QStringLiteral("5201"), QStringLiteral("5202"), QStringLiteral("5410"), QStringLiteral("5411"),
        QStringLiteral("5412"), QStringLiteral("5413"), QStringLiteral("5555"), QStringLiteral("5556"),
        QStringLiteral("6201"), QStringLiteral("6202"), QStringLiteral("6410"), QStringLiteral("6412"),
        QStringLiteral("6413"), QStringLiteral("6555"), QStringLiteral("6556")};
    return exigem.contains(cfop.trimmed());
}

// Looks at the first digit only; an empty text gives false, and neither length nor existence of
// the code is checked.
bool CfopDeSaida(const QString& cfop)
{
    const QString c = cfop.trimmed();
    return c.startsWith(QLatin1Char('5')) || c.startsWith(QLatin1Char('6'));
}

bool FinalidadeExigeCfopSaida(int finalidade)
{
    return finalidade == fnNormalSaida || finalidade == fnDevolucaoSaida || finalidade == fnDevolucaoEntrada;
}

// An empty state is accepted, since a plate may be left out. Nothing is trimmed or put in
// capitals: "sp" and " SP" are both refused.
bool UfPlacaValida(const QString& uf)
{
    static const QSet<QString> ufs = {
        QStringLiteral("AC"), QStringLiteral("AL"), QStringLiteral("AM"), QStringLiteral("AP"), QStringLiteral("BA"),
        QStringLiteral("CE"), QStringLiteral("DF"), QStringLiteral("ES"), QStringLiteral("GO"), QStringLiteral("MA"),
        QStringLiteral("MG"), QStringLiteral("MS"), QStringLiteral("MT"), QStringLiteral("PA"), QStringLiteral("PB"),
        QStringLiteral("PE"), QStringLiteral("PI"), QStringLiteral("PR"), QStringLiteral("RJ"), QStringLiteral("RN"),
        QStringLiteral("RO"), QStringLiteral("RR"), QStringLiteral("RS"), QStringLiteral("SC"), QStringLiteral("SE"),
        QStringLiteral("SP"), QStringLiteral("TO"), QStringLiteral("EX")};
    return uf.isEmpty() || ufs.contains(uf);
}

// Each entry stands for `linhas` equal lines, while its weight, total and shares are those of a
// single line. The first entry must have a count of 1, because the remainder is added to its share
// once and would otherwise be multiplied by the count. An empty list is left alone.
void RatearFreteSeguro(const Decimal& frete, const Decimal& seguro, const Decimal& valor_produtos,
                       QList<TLinhaRateio>& linhas)
{
    if (linhas.isEmpty())
        return;
    // Sums are weighted by the count: an entry of 3 lines with weight 2 adds 6.
    Decimal pesoTotal, somaTotais;
    for (const TLinhaRateio& l : std::as_const(linhas)) {
        pesoTotal += l.peso * Decimal(l.linhas);
        somaTotais += l.valor_total * Decimal(l.linhas);
    }
    // A note whose goods value is still 0 (its first line) shares by the lines' own totals.
    const Decimal divisor = valor_produtos > Decimal() ? valor_produtos : somaTotais;
    Decimal somaFrete, somaSeguro;
    for (TLinhaRateio& l : linhas) {
        l.frete = Decimal();
        l.seguro = Decimal();
        // Weight rules the freight as soon as one line has any, and a line without weight then
        // gets no freight. Only a note without weights shares the freight by value; the insurance
        // goes by value in either case.
        if (pesoTotal > Decimal())
            l.frete = Centavos((frete * l.peso).dividido(pesoTotal, 4));
        else if (divisor > Decimal())
            l.frete = Centavos((frete * l.valor_total).dividido(divisor, 4));
        if (divisor > Decimal())
            l.seguro = Centavos((seguro * l.valor_total).dividido(divisor, 4));
        somaFrete += l.frete * Decimal(l.linhas);
        somaSeguro += l.seguro * Decimal(l.linhas);
    }
    // Closes the sums to the exact amounts. Freight 10.00 over three lines of equal weight gives
    // 3.33 each, 9.99 together, and the first line ends with 3.34. The difference can be negative
    // when shares were rounded up. With neither weight nor value every share is 0 and the first
    // line receives the whole amount.
    linhas.first().frete += Centavos(frete) - somaFrete;
    linhas.first().seguro += Centavos(seguro) - somaSeguro;
}

// Turns a row into the amounts its document item carries; fields the tax group does not ask for
// keep their defaults even if the column holds something. The row may be one line or a sum over
// lines of the same codes, because amounts are only copied, added or subtracted. Every column
// named below must be in the query.
TItemDocumento ItemDocumento(const plat::Consulta& linha, int regime_empresa)
{
    const auto d = [&linha](const char* coluna) { return linha.decimal(QString::fromLatin1(coluna)); };
    const TGrupoICMS g =
        GrupoICMS(CodigoICMS(regime_empresa, linha.valor(QStringLiteral("cst")), linha.valor(QStringLiteral("csosn"))));
    TItemDocumento x;
    x.vDesc = d("valor_desconto");
    x.vOutro = d("valor_despesas");
    // The line's own rounding of quantity × price, as its total holds it.
    x.vProd = d("valor_total") - x.vOutro + x.vDesc;
    // Inverts the sum RecalcularItem made: 28.00 − 2.00 + 4.00 = 30.00. Products less discount
    // plus expenses therefore meet the line's stored total to the cent.
    x.vFrete = d("valor_frete");
    x.vSeg = d("valor_seguro");
    if (g.base) {
        x.vBC = d("valor_base_icms");
        x.pICMS = d("icms_aliq");
        if (g.reducao)
            x.pRedBC = d("icms_aliq_reducao");
    }
    if (g.imposto)
        x.vICMS = d("valor_icms");
    // The credit lives in the same columns as the tax but goes to its own fields, so SomarTotais
    // does not count it as ICMS of the note.
    if (g.credito) {
        x.pCredSN = d("icms_aliq");
        x.vCredICMSSN = d("valor_icms");
    }
    if (g.st) {
        x.pMVAST = d("mvast");
        x.vBCST = d("valor_base_icms_sub");
        x.pICMSST = d("icms_aliq_sub");
        x.vICMSST = d("valor_icms_sub");
    }
    // Same columns as the substitution above, again under other names: tax already retained
    // earlier must not enter the note's substitution total, which is part of what the customer
    // pays.
    if (g.stRetido) {
        x.vBCSTRet = d("valor_base_icms_sub");
        x.pST = d("icms_aliq_sub");
        x.vICMSSTRet = d("valor_icms_sub");
    }
    // Checks the code again rather than relying on the column, so an IPI amount stored under an
    // untaxed code stays out of item and totals.
    if (IPITributado(linha.valor(QStringLiteral("cst_ipi"))))
        x.vIPI = d("valor_ipi");
    x.vPIS = d("valor_pis");
    x.vCOFINS = d("valor_cofins");
    return x;
}

// One row per combination of CST, CSOSN and IPI code, each passed through ItemDocumento so that
// the totals follow the same rules as the items. If ItemDocumento comes to decide by another
// column, that column has to join the grouping, or unlike lines would be summed under one rule.
QList<TItemDocumento> ItensSomadosPorGrupo(int id_nota, int id_empresa, int regime_empresa)
{
    // Summed on the server, a group per code that decides what a line's document item carries; the
    // rates ItemDocumento reads are no sums and stay 0, and so do the shares, which the totals take
    // from the header.
    plat::Consulta q;
    // There is no condition on id_situacao: the totals cover all lines of the note, whereas the
    // sharing in AtualizarTotaisNota takes only those with situation 4.
    q.definirSQL(QStringLiteral(
        "select cst, csosn, cst_ipi, sum(valor_total) as valor_total, sum(valor_desconto) as valor_desconto, "
        "sum(valor_despesas) as valor_despesas, 0 as valor_frete, 0 as valor_seguro, "
        "sum(valor_base_icms) as valor_base_icms, sum(valor_icms) as valor_icms, "
        "sum(valor_base_icms_sub) as valor_base_icms_sub, sum(valor_icms_sub) as valor_icms_sub, "
        "sum(valor_ipi) as valor_ipi, sum(valor_pis) as valor_pis, sum(valor_cofins) as valor_cofins, "
        "0 as icms_aliq, 0 as icms_aliq_reducao, 0 as mvast, 0 as icms_aliq_sub "
        "from nota_saida_item where id_nota_saida = :id and id_empresa = :emp group by cst, csosn, cst_ipi "
        "order by cst, csosn, cst_ipi"));
    q.parametro(QStringLiteral("id"), id_nota);
    q.parametro(QStringLiteral("emp"), id_empresa);
    q.abrir();
    QList<TItemDocumento> grupos;
    for (; !q.fim(); q.proximo())
        grupos << ItemDocumento(q, regime_empresa);
    return grupos;
}

// Adds the items up; freight and insurance come from the caller, not from the items' shares.
// Credits and retained substitution are carried by the items but have no place in these totals.
TTotaisNota SomarTotais(const QList<TItemDocumento>& itens, const Decimal& frete, const Decimal& seguro)
{
    TTotaisNota t;
    for (const TItemDocumento& x : itens) {
        t.valor_produtos += x.vProd;
        t.valor_desconto += x.vDesc;
        t.valor_despesas += x.vOutro;
        t.valor_base_icms += x.vBC;
        t.valor_icms += x.vICMS;
        t.valor_base_icms_sub += x.vBCST;
        t.valor_icms_sub += x.vICMSST;
        t.valor_ipi += x.vIPI;
        t.valor_pis += x.vPIS;
        t.valor_cofins += x.vCOFINS;
    }
    t.valor_frete = Centavos(frete);
    t.valor_seguro = Centavos(seguro);
    // Last, since it reads the fields filled above.
    t.valor_total = ValorTotalNota(t);
    return t;
}

// ICMS, PIS and COFINS are held in the totals but not added here; substitution and IPI are.
// Products 30.00, discount 4.00, freight 10.00, insurance 6.00, expenses 2.00 and IPI 1.50 make
// 45.50.
Decimal ValorTotalNota(const TTotaisNota& t)
{
    return t.valor_produtos - t.valor_desconto + t.valor_icms_sub + t.valor_frete + t.valor_seguro + t.valor_despesas
           + t.valor_ipi;
}

// Reads the note under lock, shares freight and insurance, writes the changed shares, then sums
// the lines and writes the header. The amounts passed in replace the header's freight and
// insurance. An id of 0 or less, a note not saved yet, touches no table and returns totals made of
// freight and insurance alone.
TTotaisNota AtualizarTotaisNota(int id_nota, int id_empresa, const Decimal& frete, const Decimal& seguro)
{
    if (id_nota <= 0)
        return SomarTotais({}, frete, seguro);
    plat::Transacao tr;
    plat::Consulta q;
    // The lock on the note's row makes a second recalculation of the same note wait, so the two
    // cannot mix their shares. `of n` leaves the company's row unlocked, which would otherwise
    // hold up every note of that company.
    q.definirSQL(QStringLiteral("select n.valor_produtos, coalesce(e.crt_codigo, 0) as regime from nota_saida n "
                                "join empresas e on e.emp_001 = n.id_empresa "
                                "where n.id_nota_saida = :id and n.id_empresa = :emp for update of n"));
    q.parametro(QStringLiteral("id"), id_nota);
    q.parametro(QStringLiteral("emp"), id_empresa);
    q.abrir();
    if (q.vazia())
        throw plat::Erro(QStringLiteral("Nota fiscal %1 não encontrada.").arg(id_nota));
    // This is the value left by the previous recalculation, not the sum of the present lines, as
    // the header is rewritten only at the end. The correction on the first line is what still
    // makes the shares add up.
    const Decimal produtosGravado = q.decimal(QStringLiteral("valor_produtos"));
    const int regime = q.inteiro(QStringLiteral("regime"));
    // The active lines alike in total, unit weight, quantity and stored shares come as one, with
    // their count: the shares are the same for each of them, and a long note of few kinds of line is
    // shared in few steps. The first line, which takes the remainder, is taken apart from its kind.
    q.definirSQL(QStringLiteral("select valor_total, peso_unitario_bruto, quantidade, valor_frete, valor_seguro, "
                                "count(*) as linhas, min(item) as item from nota_saida_item "
                                "where id_nota_saida = :id and id_empresa = :emp and id_situacao = 4 group by 1, 2, 3, 4, 5"));
    q.parametro(QStringLiteral("id"), id_nota);
    q.parametro(QStringLiteral("emp"), id_empresa);
    q.abrir();
    // The inner line is worked on and loses its first member below; the other fields keep the row
    // as it was read, both to tell whether a share changed and to find the rows again when
    // writing.
    struct Tipo {
        TLinhaRateio linha;
        Decimal peso_unitario, quantidade, frete, seguro;
    };
    QList<Tipo> tipos;
    // Index of the kind holding the lowest item number; it stays -1 when the note has no active
    // line, and then nothing is shared or written.
    qsizetype primeiro = -1;
    for (; !q.fim(); q.proximo()) {
        Tipo k;
        k.linha.item = q.inteiro(QStringLiteral("item"));
        k.linha.valor_total = q.decimal(QStringLiteral("valor_total"));
        k.peso_unitario = q.decimal(QStringLiteral("peso_unitario_bruto"));
        k.quantidade = q.decimal(QStringLiteral("quantidade"));
        k.linha.peso = k.peso_unitario * k.quantidade;
        k.linha.linhas = q.inteiro(QStringLiteral("linhas"));
        k.frete = q.decimal(QStringLiteral("valor_frete"));
        k.seguro = q.decimal(QStringLiteral("valor_seguro"));
        if (primeiro < 0 || k.linha.item < tipos.at(primeiro).linha.item)
            primeiro = tipos.size();
        tipos << k;
    }
    // The first line first and alone; the rest of its kind, if any, after the other kinds.
    QList<TLinhaRateio> linhas;
    // These two lists run parallel to `linhas`, entry by entry. The pointers lead into `tipos`,
    // which must not grow or be copied on write from here on, or they would dangle.
    QList<const Tipo*> deQual;
    QList<bool> primeiras;
    if (primeiro >= 0) {
        Tipo& p = tipos[primeiro];
        TLinhaRateio sozinha = p.linha;
        sozinha.linhas = 1;
        linhas << sozinha;
        deQual << &p;
        primeiras << true;
        // Items 1, 2 and 3 alike become an entry of 1 and an entry of 2. A kind that consisted of
        // the first line alone drops to 0 and is skipped below.
        --p.linha.linhas;
    }
    for (const Tipo& k : std::as_const(tipos)) {
        if (k.linha.linhas == 0)
            continue;
        linhas << k.linha;
        deQual << &k;
        primeiras << false;
    }
    const int itemPrimeiro = primeiro >= 0 ? tipos.at(primeiro).linha.item : 0;
    RatearFreteSeguro(frete, seguro, produtosGravado, linhas);
    // Only the lines whose shares changed are written: a line added to a long note moves few of them.
    // A kind of one line (the first line, the line just added) is written through the key, by its
    // item; a kind of many is found among the note's lines by what they share. Either way a line is
    // written only while it still stands as it was read.
    struct Escrita {
        bool primeira = false;
        int item = 0;  // 0: the kind's lines, found by their values
        const Tipo* tipo = nullptr;
        const TLinhaRateio* linha = nullptr;
    };
    QList<Escrita> escritas;
    for (int i = 0; i < linhas.size(); ++i) {
        const TLinhaRateio& l = linhas.at(i);
        const Tipo& k = *deQual.at(i);
        if (l.frete == k.frete && l.seguro == k.seguro)
            continue;
        // What is left of the first line's kind still carries that line's item.
        const bool restoDoPrimeiro = !primeiras.at(i) && &k == &tipos.at(primeiro);
        // With items 1 and 4 alike, the rest of the kind counts 1 but its item still reads 1, the
        // lowest of the kind. Written by item it would hit the wrong line, so it gets 0 and is
        // found by its values.
        escritas << Escrita{primeiras.at(i), l.linhas == 1 && !restoDoPrimeiro ? l.item : 0, &k, &l};
    }
    // Sends all writes of one sort in a single update. The arrays are parallel: position n of each
    // describes the same write. In the mode by values the key says whether the row is the first
    // line, so a kind's update passes over the first line even though its values are alike. Being
    // one statement, it compares rows as they stood before it began.
    const auto escrever = [&](bool porItem) {
        QVariantList chaves, totais, pesos, quantidades, fretesAntes, segurosAntes, fretes, seguros;
        for (const Escrita& e : std::as_const(escritas)) {
            if ((e.item > 0) != porItem)
                continue;
            chaves << (porItem ? QVariant(e.item) : QVariant(e.primeira));
            // Decimals travel as text and are cast to numeric by the server, so the equality with
            // the stored values is exact and never passes through a floating-point number.
            totais << e.linha->valor_total.paraTexto();
            pesos << e.tipo->peso_unitario.paraTexto();
            quantidades << e.tipo->quantidade.paraTexto();
            fretesAntes << e.tipo->frete.paraTexto();
            segurosAntes << e.tipo->seguro.paraTexto();
            fretes << e.linha->frete.paraTexto();
            seguros << e.linha->seguro.paraTexto();
        }
        if (chaves.isEmpty())
            return;
        plat::Consulta u;
        u.definirSQL(QStringLiteral(
                         "update nota_saida_item i set valor_frete = r.frete, valor_seguro = r.seguro "
                         "from unnest(cast(:chaves as %1[]), cast(:totais as numeric[]), cast(:pesos as numeric[]), "
                         "cast(:quantidades as numeric[]), cast(:fretes_antes as numeric[]), cast(:seguros_antes as numeric[]), "
                         "cast(:fretes as numeric[]), cast(:seguros as numeric[])) "
                         "as r(chave, total, peso, quantidade, frete_antes, seguro_antes, frete, seguro) "
                         "where i.id_nota_saida = :id and %2 and i.id_empresa = :emp and i.id_situacao = 4 "
                         "and i.valor_total = r.total and i.peso_unitario_bruto = r.peso "
                         "and i.quantidade = r.quantidade and i.valor_frete = r.frete_antes and i.valor_seguro = r.seguro_antes")
                         .arg(porItem ? QStringLiteral("integer") : QStringLiteral("boolean"),
                              porItem ? QStringLiteral("i.item = r.chave") : QStringLiteral("(i.item = :primeiro) = r.chave")));
        u.parametro(QStringLiteral("chaves"), ArranjoSQL(chaves));
        u.parametro(QStringLiteral("totais"), ArranjoSQL(totais));
        u.parametro(QStringLiteral("pesos"), ArranjoSQL(pesos));
        u.parametro(QStringLiteral("quantidades"), ArranjoSQL(quantidades));
        u.parametro(QStringLiteral("fretes_antes"), ArranjoSQL(fretesAntes));
        u.parametro(QStringLiteral("seguros_antes"), ArranjoSQL(segurosAntes));
        u.parametro(QStringLiteral("fretes"), ArranjoSQL(fretes));
        u.parametro(QStringLiteral("seguros"), ArranjoSQL(seguros));
        // The placeholder occurs only in the condition used for kinds, so it is bound only there.
        if (!porItem)
            u.parametro(QStringLiteral("primeiro"), itemPrimeiro);
        u.parametro(QStringLiteral("id"), id_nota);
        u.parametro(QStringLiteral("emp"), id_empresa);
        u.executar();
    };
    // The kinds first, while every line still stands as read; a line written by its item is no
    // other kind's.
    escrever(false);
    escrever(true);

    const TTotaisNota t = SomarTotais(ItensSomadosPorGrupo(id_nota, id_empresa, regime), frete, seguro);

    plat::Consulta u;
    // The products value written here becomes the divisor of the next sharing. Retained ICMS is
    // always set to 0.
    u.definirSQL(QStringLiteral(
        "update nota_saida set valor_base_icms = :base_icms, valor_icms = :icms, valor_base_icms_sub = :base_st, "
        "valor_icms_sub = :st, valor_ipi = :ipi, valor_despesas = :despesas, valor_desconto = :desconto, "
        "valor_pis = :pis, valor_cofins = :cofins, valor_produtos = :produtos, valor_icms_retido = 0, "
        "valor_total = :total, valor_frete = :frete, valor_seguro = :seguro "
        "where id_nota_saida = :id and id_empresa = :emp"));
    const auto d = [](const Decimal& v) { return QVariant::fromValue(v); };
    u.parametro(QStringLiteral("base_icms"), d(t.valor_base_icms));
    u.parametro(QStringLiteral("icms"), d(t.valor_icms));
    u.parametro(QStringLiteral("base_st"), d(t.valor_base_icms_sub));
    u.parametro(QStringLiteral("st"), d(t.valor_icms_sub));
    u.parametro(QStringLiteral("ipi"), d(t.valor_ipi));
    u.parametro(QStringLiteral("despesas"), d(t.valor_despesas));
    u.parametro(QStringLiteral("desconto"), d(t.valor_desconto));
    u.parametro(QStringLiteral("pis"), d(t.valor_pis));
    u.parametro(QStringLiteral("cofins"), d(t.valor_cofins));
    u.parametro(QStringLiteral("produtos"), d(t.valor_produtos));
    u.parametro(QStringLiteral("total"), d(t.valor_total));
    u.parametro(QStringLiteral("frete"), d(t.valor_frete));
    u.parametro(QStringLiteral("seguro"), d(t.valor_seguro));
    u.parametro(QStringLiteral("id"), id_nota);
    u.parametro(QStringLiteral("emp"), id_empresa);
    u.executar();
    tr.confirmar();
    return t;
}

// Repeats the calculation with the freight and insurance already stored in the header. A note that
// does not exist or has left kSituacaoDigitacao is passed over without an error.
void RefazerTotaisNota(int id_nota, int id_empresa)
{
    // Locked first: a note another terminal authorises meanwhile keeps the totals it was sent with.
    plat::Transacao tr;
    plat::Consulta q;
    q.definirSQL(QStringLiteral("select valor_frete, valor_seguro from nota_saida where id_nota_saida = :id "
                                "and id_empresa = :emp and id_situacao = :situacao for update"));
    q.parametro(QStringLiteral("id"), id_nota);
    q.parametro(QStringLiteral("emp"), id_empresa);
    q.parametro(QStringLiteral("situacao"), kSituacaoDigitacao);
    q.abrir();
    if (!q.vazia())
        AtualizarTotaisNota(id_nota, id_empresa, q.decimal(QStringLiteral("valor_frete")),
                            q.decimal(QStringLiteral("valor_seguro")));
    tr.confirmar();
}

// A table name cannot be a bound parameter, so it ends up in the SQL text, and only these three
// names get that far. A table added here needs the columns item, id_nota_saida and id_empresa.
bool TabelaFilhaNota(const QString& tabela)
{
    return tabela == QLatin1String("nota_saida_item") || tabela == QLatin1String("nota_saida_doc_referenciado")
           || tabela == QLatin1String("nota_saida_duplicata");
}

void ReordenarItens(const QString& tabela, int id_nota, int id_empresa)
{
    if (!TabelaFilhaNota(tabela))
        throw plat::Erro(QStringLiteral("Tabela de itens de nota inválida: %1").arg(tabela));
    const QString t = plat::IdentificadorSQL(tabela);
    plat::Transacao tr;
    plat::Consulta q;
    // Lines already numbered 1 … n (a line just added after the last) are left as they are.
    q.definirSQL(QStringLiteral("select count(*) as n, coalesce(min(item), 1) as menor, coalesce(max(item), 0) as maior "
                                "from %1 where id_nota_saida = :id and id_empresa = :emp").arg(t));
    q.parametro(QStringLiteral("id"), id_nota);
    q.parametro(QStringLiteral("emp"), id_empresa);
    q.abrir();
    // Lowest 1 and highest equal to the count means no gaps, provided no two rows share a number.
    // An empty table reads as 1, 0 and 0 and also ends here. Items 1, 2 and 4 give a highest of 4
    // against a count of 3 and go on.
    if (q.inteiro(QStringLiteral("menor")) == 1 && q.inteiro(QStringLiteral("maior")) == q.inteiro(QStringLiteral("n"))) {
        tr.confirmar();
        return;
    }
    // Out of the way first, so that no new number meets an old one.
    q.definirSQL(QStringLiteral("update %1 set item = item + 10000 where id_nota_saida = :id and id_empresa = :emp").arg(t));
    q.parametro(QStringLiteral("id"), id_nota);
    q.parametro(QStringLiteral("emp"), id_empresa);
    q.executar();
    // Items 1, 2 and 4 stand at 10001, 10002 and 10004 by now and become 1, 2 and 3; the shift
    // kept their order, which is what row_number follows. Old and new numbers stay apart as long
    // as the note has no more than 10000 rows.
    q.definirSQL(QStringLiteral(
        "update %1 x set item = r.novo from (select item as antigo, row_number() over (order by item) as novo from %1 "
        "where id_nota_saida = :id and id_empresa = :emp) r "
        "where x.id_nota_saida = :id and x.id_empresa = :emp and x.item = r.antigo").arg(t));
    q.parametro(QStringLiteral("id"), id_nota);
    q.parametro(QStringLiteral("emp"), id_empresa);
    q.executar();
    tr.confirmar();
}

// Deletes, closes the gap and, for a line of goods, recomputes the totals with the freight and
// insurance the caller holds. The two functions called open transactions of their own inside this
// one, so the confirmation at the end comes after all three steps.
bool RemoverItem(const QString& tabela, int id_nota, int id_empresa, int item, const Decimal& frete,
                 const Decimal& seguro)
{
    if (!TabelaFilhaNota(tabela))
        throw plat::Erro(QStringLiteral("Tabela de itens de nota inválida: %1").arg(tabela));
    plat::Transacao tr;
    plat::Consulta q;
    q.definirSQL(QStringLiteral("delete from %1 where id_nota_saida = :id and item = :item and id_empresa = :emp")
                     .arg(plat::IdentificadorSQL(tabela)));
    q.parametro(QStringLiteral("id"), id_nota);
    q.parametro(QStringLiteral("item"), item);
    q.parametro(QStringLiteral("emp"), id_empresa);
    // No row deleted means the item was not there: nothing has changed, so it leaves without
    // confirming, and the caller learns it from the false.
    if (q.executar() == 0)
        return false;
    ReordenarItens(tabela, id_nota, id_empresa);
    if (tabela == QLatin1String("nota_saida_item"))
        AtualizarTotaisNota(id_nota, id_empresa, frete, seguro);
    tr.confirmar();
    return true;
}

// Gives an SQL expression to embed in a query where `alias` names a row of empresas. The company's
// own series wins if it is not 0; otherwise 0 is proposed if the company already has a note in
// series 0, and 1 if not.
QString ExpressaoSerieProposta(const QString& alias)
{
    return QStringLiteral("case when coalesce(%1.serie_nfe, 0) <> 0 then %1.serie_nfe "
                          "when exists (select 1 from nota_saida s where s.id_empresa = %1.emp_001 and s.serie = 0) "
                          "then 0 else 1 end")
        .arg(plat::IdentificadorSQL(alias));
}

// The note's own id is left out, so saving an existing note again does not collide with itself.
// For a new note any id that no row has will do.
bool NumeroUsado(int id_empresa, int serie, int numero, int id_nota_propria)
{
    plat::Consulta q;
    q.definirSQL(QStringLiteral("select 1 from nota_saida where id_empresa = :emp and serie = :serie and numero = :numero "
                                "and id_nota_saida <> :id limit 1"));
    q.parametro(QStringLiteral("emp"), id_empresa);
    q.parametro(QStringLiteral("serie"), serie);
    q.parametro(QStringLiteral("numero"), numero);
    q.parametro(QStringLiteral("id"), id_nota_propria);
    q.abrir();
    return !q.vazia();
}

int ProximoNumeroLivre(int id_empresa, int serie, int desde)
{
    // The first gap above `desde`: a number whose successor no note of the series has.
    plat::Consulta q;
    // `desde` is put among the numbers as if it were used, so the answer is always above it and
    // there is always one. From 10, with notes 10, 11 and 13, the number 11 is the lowest without
    // a successor and the result is 12. Nothing is reserved: another terminal can be given the
    // same number until a note is saved with it.
    q.definirSQL(QStringLiteral(
        "select min(n.numero) + 1 from (select cast(:desde as integer) as numero union all select numero from nota_saida "
        "where id_empresa = :emp and serie = :serie and numero >= :desde) n "
        "where not exists (select 1 from nota_saida x where x.id_empresa = :emp and x.serie = :serie "
        "and x.numero = n.numero + 1)"));
    q.parametro(QStringLiteral("desde"), desde);
    q.parametro(QStringLiteral("emp"), id_empresa);
    q.parametro(QStringLiteral("serie"), serie);
    q.abrir();
    // The expression has no alias in the query, so the column is read under whatever name the
    // server gave it.
    return q.inteiro(q.nomeCampo(0));
}

// The counter only moves forward: with 15 stored, passing 12 leaves 15, and a null counts as 0.
// The values in the list follow the order of the placeholders in the text.
void AvancarContadorNFe(int id_empresa, int numero)
{
    ExecutarSQLParametros(QStringLiteral("update empresas set numero_nfe = greatest(coalesce(numero_nfe, 0), :numero) "
                                         "where emp_001 = :emp"),
                          QVariantList{numero, id_empresa});
}

}  // namespace notasaida
