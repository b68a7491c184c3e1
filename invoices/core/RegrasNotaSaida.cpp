#include "RegrasNotaSaida.h"

#include <RotinasBanco.h>

#include <Abortar.h>

#include <QSet>

namespace notasaida {

namespace {

const Decimal kCem(100);

bool nulo(const QVariant& v)
{
    return !v.isValid() || v.isNull() || (v.metaType().id() == QMetaType::QString && v.toString().trimmed().isEmpty());
}

// rate × base ÷ 100 with the calculations' four decimals.
Decimal percentual(const Decimal& aliq, const Decimal& base)
{
    return (aliq * base).dividido(kCem, 4);
}

void baseEValor(const Decimal& aliq, const Decimal& valorProd, Decimal& base, Decimal& valor)
{
    base = Moeda(valorProd);
    valor = Centavos(percentual(aliq, base));
}

}  // namespace

Decimal Moeda(const Decimal& v)
{
    return v.arredondado(4);
}

Decimal Centavos(const Decimal& v)
{
    return v.arredondado(2);
}

void CalcularICMS(const QString& ps_CST, const Decimal& pr_Aliq, const Decimal& pr_ValorProd, const Decimal& pr_RedBc,
                  Decimal& pr_Valor, Decimal* pr_Base)
{
    Decimal valor;
    Decimal base = Moeda(pr_ValorProd);
    static const QSet<QString> tributados = {QStringLiteral("00"), QStringLiteral("20"), QStringLiteral("90"),
                                             QStringLiteral("101")};
    if (tributados.contains(ps_CST)) {
        if (ps_CST == QLatin1String("20") || ps_CST == QLatin1String("90"))
            base = Moeda(base * (Decimal(1) - pr_RedBc.dividido(kCem, 6)));
        valor = percentual(pr_Aliq, base);
        if (valor > Decimal() && valor < Decimal::deMantissa(1, 2))
            valor = Decimal::deMantissa(1, 2);
    }
    pr_Valor = Centavos(valor);
    if (pr_Base)
        *pr_Base = Centavos(base);
}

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

void RecalcularItem(TValoresItem& v, int regime_empresa)
{
    const Decimal bruto = Moeda(v.quantidade * v.valor_unitario);
    v.valor_subtotal = bruto;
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
        v.valor_base_pis_cofins = base;
        CalcularICMS(codigo, v.icms_aliq, liquido, v.icms_aliq_reducao, v.valor_icms, &v.valor_base_icms);
        if (CfopSemICMS(plat::VariantTexto(v.cfop).trimmed())) {
            v.valor_base_icms = Decimal();
            v.valor_icms = Decimal();
        }
    }
    v.valor_desconto_perc = p;
    v.valor_total = Centavos(liquido);
}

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

bool CfopExigeReferenciado(const QString& cfop)
{
    static const QSet<QString> exigem = {
        QStringLiteral("5201"), QStringLiteral("5202"), QStringLiteral("5410"), QStringLiteral("5411"),
        QStringLiteral("5412"), QStringLiteral("5413"), QStringLiteral("5555"), QStringLiteral("5556"),
        QStringLiteral("6201"), QStringLiteral("6202"), QStringLiteral("6410"), QStringLiteral("6412"),
        QStringLiteral("6413"), QStringLiteral("6555"), QStringLiteral("6556")};
    return exigem.contains(cfop.trimmed());
}

bool CfopDeSaida(const QString& cfop)
{
    const QString c = cfop.trimmed();
    return c.startsWith(QLatin1Char('5')) || c.startsWith(QLatin1Char('6'));
}

bool FinalidadeExigeCfopSaida(int finalidade)
{
    return finalidade == fnNormalSaida || finalidade == fnDevolucaoSaida || finalidade == fnDevolucaoEntrada;
}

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

void RatearFreteSeguro(const Decimal& frete, const Decimal& seguro, const Decimal& valor_produtos,
                       QList<TLinhaRateio>& linhas)
{
    if (linhas.isEmpty())
        return;
    Decimal pesoTotal, somaTotais;
    for (const TLinhaRateio& l : std::as_const(linhas)) {
        pesoTotal += l.peso;
        somaTotais += l.valor_total;
    }
    // A note whose goods value is still 0 (its first line) shares by the lines' own totals.
    const Decimal divisor = valor_produtos > Decimal() ? valor_produtos : somaTotais;
    Decimal somaFrete, somaSeguro;
    for (TLinhaRateio& l : linhas) {
        l.frete = Decimal();
        l.seguro = Decimal();
        if (pesoTotal > Decimal())
            l.frete = Centavos((frete * l.peso).dividido(pesoTotal, 4));
        else if (divisor > Decimal())
            l.frete = Centavos((frete * l.valor_total).dividido(divisor, 4));
        if (divisor > Decimal())
            l.seguro = Centavos((seguro * l.valor_total).dividido(divisor, 4));
        somaFrete += l.frete;
        somaSeguro += l.seguro;
    }
    linhas.first().frete += Centavos(frete) - somaFrete;
    linhas.first().seguro += Centavos(seguro) - somaSeguro;
}

TTotaisNota AtualizarTotaisNota(int id_nota, int id_empresa, const Decimal& frete, const Decimal& seguro)
{
    TTotaisNota t;
    if (id_nota <= 0) {
        t.valor_total = Centavos(frete) + Centavos(seguro);
        return t;
    }
    plat::Transacao tr;
    plat::Consulta q;
    q.definirSQL(QStringLiteral("select valor_produtos from nota_saida where id_nota_saida = :id and id_empresa = :emp "
                                "for update"));
    q.parametro(QStringLiteral("id"), id_nota);
    q.parametro(QStringLiteral("emp"), id_empresa);
    q.abrir();
    if (q.vazia())
        throw plat::Erro(QStringLiteral("Nota fiscal %1 não encontrada.").arg(id_nota));
    const Decimal produtosGravado = q.decimal(QStringLiteral("valor_produtos"));

    q.definirSQL(QStringLiteral("select item, valor_total, peso_unitario_bruto * quantidade as peso, valor_frete, "
                                "valor_seguro from nota_saida_item "
                                "where id_nota_saida = :id and id_empresa = :emp and id_situacao = 4 order by item"));
    q.parametro(QStringLiteral("id"), id_nota);
    q.parametro(QStringLiteral("emp"), id_empresa);
    q.abrir();
    QList<TLinhaRateio> linhas;
    QList<std::pair<Decimal, Decimal>> gravados;
    for (; !q.fim(); q.proximo()) {
        TLinhaRateio l;
        l.item = q.inteiro(QStringLiteral("item"));
        l.valor_total = q.decimal(QStringLiteral("valor_total"));
        l.peso = q.decimal(QStringLiteral("peso"));
        linhas << l;
        gravados.append({q.decimal(QStringLiteral("valor_frete")), q.decimal(QStringLiteral("valor_seguro"))});
    }
    RatearFreteSeguro(frete, seguro, produtosGravado, linhas);
    // Only the lines whose shares changed are written: a line added to a long note moves few of them.
    QVariantList itens, fretes, seguros;
    for (int i = 0; i < linhas.size(); ++i) {
        const TLinhaRateio& l = linhas.at(i);
        if (l.frete == gravados.at(i).first && l.seguro == gravados.at(i).second)
            continue;
        itens << l.item;
        fretes << l.frete.paraTexto();
        seguros << l.seguro.paraTexto();
    }
    if (!itens.isEmpty()) {
        plat::Consulta u;
        u.definirSQL(QStringLiteral(
            "update nota_saida_item i set valor_frete = r.frete, valor_seguro = r.seguro "
            "from (select unnest(cast(:itens as integer[])) as item, unnest(cast(:fretes as numeric[])) as frete, "
            "unnest(cast(:seguros as numeric[])) as seguro) r "
            "where i.id_nota_saida = :id and i.id_empresa = :emp and i.item = r.item"));
        u.parametro(QStringLiteral("itens"), ArranjoSQL(itens));
        u.parametro(QStringLiteral("fretes"), ArranjoSQL(fretes));
        u.parametro(QStringLiteral("seguros"), ArranjoSQL(seguros));
        u.parametro(QStringLiteral("id"), id_nota);
        u.parametro(QStringLiteral("emp"), id_empresa);
        u.executar();
    }

    q.definirSQL(QStringLiteral(
        "select coalesce(sum(valor_base_icms), 0) as base_icms, coalesce(sum(valor_icms), 0) as icms, "
        "coalesce(sum(valor_base_icms_sub), 0) as base_st, coalesce(sum(valor_icms_sub), 0) as st, "
        "coalesce(sum(valor_total), 0) as total, coalesce(sum(valor_unitario * quantidade), 0) as produtos, "
        "coalesce(sum(valor_desconto), 0) as desconto, coalesce(sum(valor_despesas), 0) as despesas, "
        "coalesce(sum(valor_ipi), 0) as ipi, coalesce(sum(valor_pis), 0) as pis, "
        "coalesce(sum(valor_cofins), 0) as cofins from nota_saida_item where id_nota_saida = :id and id_empresa = :emp"));
    q.parametro(QStringLiteral("id"), id_nota);
    q.parametro(QStringLiteral("emp"), id_empresa);
    q.abrir();
    t.valor_base_icms = q.decimal(QStringLiteral("base_icms"));
    t.valor_icms = q.decimal(QStringLiteral("icms"));
    t.valor_base_icms_sub = q.decimal(QStringLiteral("base_st"));
    t.valor_icms_sub = q.decimal(QStringLiteral("st"));
    t.valor_ipi = q.decimal(QStringLiteral("ipi"));
    t.valor_despesas = q.decimal(QStringLiteral("despesas"));
    t.valor_desconto = q.decimal(QStringLiteral("desconto"));
    t.valor_pis = q.decimal(QStringLiteral("pis"));
    t.valor_cofins = q.decimal(QStringLiteral("cofins"));
    t.valor_produtos = Centavos(q.decimal(QStringLiteral("produtos")));
    t.valor_total = Centavos(frete) + q.decimal(QStringLiteral("total")) + Centavos(seguro);

    plat::Consulta u;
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
    u.parametro(QStringLiteral("frete"), d(Centavos(frete)));
    u.parametro(QStringLiteral("seguro"), d(Centavos(seguro)));
    u.parametro(QStringLiteral("id"), id_nota);
    u.parametro(QStringLiteral("emp"), id_empresa);
    u.executar();
    tr.confirmar();
    return t;
}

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
    if (q.inteiro(QStringLiteral("menor")) == 1 && q.inteiro(QStringLiteral("maior")) == q.inteiro(QStringLiteral("n"))) {
        tr.confirmar();
        return;
    }
    // Out of the way first, so that no new number meets an old one.
    q.definirSQL(QStringLiteral("update %1 set item = item + 10000 where id_nota_saida = :id and id_empresa = :emp").arg(t));
    q.parametro(QStringLiteral("id"), id_nota);
    q.parametro(QStringLiteral("emp"), id_empresa);
    q.executar();
    q.definirSQL(QStringLiteral(
        "update %1 x set item = r.novo from (select item as antigo, row_number() over (order by item) as novo from %1 "
        "where id_nota_saida = :id and id_empresa = :emp) r "
        "where x.id_nota_saida = :id and x.id_empresa = :emp and x.item = r.antigo").arg(t));
    q.parametro(QStringLiteral("id"), id_nota);
    q.parametro(QStringLiteral("emp"), id_empresa);
    q.executar();
    tr.confirmar();
}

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
    if (q.executar() == 0)
        return false;
    ReordenarItens(tabela, id_nota, id_empresa);
    if (tabela == QLatin1String("nota_saida_item"))
        AtualizarTotaisNota(id_nota, id_empresa, frete, seguro);
    tr.confirmar();
    return true;
}

QString ExpressaoSerieProposta(const QString& alias)
{
    return QStringLiteral("case when coalesce(%1.serie_nfe, 0) <> 0 then %1.serie_nfe "
                          "when exists (select 1 from nota_saida s where s.id_empresa = %1.emp_001 and s.serie = 0) "
                          "then 0 else 1 end")
        .arg(plat::IdentificadorSQL(alias));
}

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
    q.definirSQL(QStringLiteral(
        "select min(n.numero) + 1 from (select cast(:desde as integer) as numero union all select numero from nota_saida "
        "where id_empresa = :emp and serie = :serie and numero >= :desde) n "
        "where not exists (select 1 from nota_saida x where x.id_empresa = :emp and x.serie = :serie "
        "and x.numero = n.numero + 1)"));
    q.parametro(QStringLiteral("desde"), desde);
    q.parametro(QStringLiteral("emp"), id_empresa);
    q.parametro(QStringLiteral("serie"), serie);
    q.abrir();
    return q.inteiro(q.nomeCampo(0));
}

void AvancarContadorNFe(int id_empresa, int numero)
{
    ExecutarSQLParametros(QStringLiteral("update empresas set numero_nfe = greatest(coalesce(numero_nfe, 0), :numero) "
                                         "where emp_001 = :emp"),
                          QVariantList{numero, id_empresa});
}

}  // namespace notasaida
