/*
 * Builds the bill of a table or comanda sale before closing and sends it to a printer, a preview
 * or the coupon printing of the main window. AbrirDados runs the queries for one sale, keeps them
 * in m_dados and adds up the totals; ImprimeVenda calls it and then picks the output.
 * CupomPrefechamento passes on pointers to those datasets, while montarRelatorio copies their rows
 * into a report. Both need AbrirDados to have returned true first, and both move the shared
 * cursors, so they cannot run inside another loop over the same data.
 */
#include "frmControleMesaRelatorios.h"

#include "ConfigArquivo.h"
#include "frmMenu.h"
#include "Projeto.h"
#include "RegrasValores.h"
#include "Situacoes.h"

#include <Abortar.h>
#include <Mensagens.h>
#include <RelatorioImpressora.h>
#include <RelatorioPreview.h>
#include <Sql.h>

#include <QDateTime>
#include <QLabel>
#include <QVBoxLayout>

using plat::Conexao;
using plat::Consulta;
using plat::Decimal;
using plat::TBanda;
using plat::TCelula;
using plat::TContextoRelatorio;
using plat::TRelatorio;
using plat::VariantDecimal;
using plat::VariantTexto;

namespace {

const QString kAtencao = QStringLiteral("Atenção");

// A money setting kept as a number of the settings file, read as cents.
Decimal ValorConfig(const QString& chave, const QString& cfg)
{
    return LerConfigDinheiro(chave, cfg);
}

// The product's description, with the company's name of the size for items sold by size.
const char* const kDescricao =
    "coalesce(mat.mat_003, '') || case when i.b_venda_tamanho then ' (' || coalesce(case i.tamanho "
    "  when 'P' then dtm.tamanho_p when 'M' then dtm.tamanho_m when 'G' then dtm.tamanho_g "
    "  when 'GG' then dtm.tamanho_gg when 'E' then dtm.tamanho_extra end, '') || ')' else '' end";

// An amount as the bill's add-on lines write it: two places and a decimal comma.
const char* const kValorTexto = "replace(to_char(%1, 'FM999999999990.00'), '.', ',')";

QString Valor(const QString& expressao)
{
    // The result is SQL text, not a value: the expression goes into %1. In the database 12.5
    // becomes 12,50 and 0.5 becomes 0,50, because the 0 before the point forces a digit; 1234.5
    // becomes 1234,50 with no thousands separator.
    return QString::fromLatin1(kValorTexto).arg(expressao);
}

// The bill's lines of one kind (not split, or split) with their service value.
QString SqlLinhas(bool fracionados)
{
    // Leaves :emp, :id_venda and :flag_taxa_10 to be bound by the caller. The service is worked
    // out per item and multiplied by the flag, so valor_tx is zero on each line when the charge is
    // off. A null item_fracionado counts as 0, which puts each item in exactly one of the two
    // kinds. The left joins keep an item whose product or size names are not registered.
    return QStringLiteral(
               "select i.ite_001, i.mat_001, i.tamanho, i.ite_002, i.ite_003, i.ite_005, i.desconto, i.acrescimo, "
               "       i.ite_006, i.data_hora_lancamento, i.sit_001, i.item_fracionado, i.numero_pedido, "
               "       mat.mat_004, ")
           + QString::fromLatin1(kDescricao)
           + QStringLiteral(
               " as descricao_item, "
               "       ") + valores::SqlTaxaServico(QStringLiteral("coalesce(i.ite_005, 0)")) + QStringLiteral(" * cast(:flag_taxa_10 as integer) as valor_tx "
               "  from vendaitem i "
               "  left join materiais mat on mat.emp_001 = i.emp_001 and mat.mat_001 = i.mat_001 "
               "  left join desc_tamanho_material dtm on dtm.id_empresa = i.emp_001 "
               " where i.emp_001 = :emp and i.ven_001 = :id_venda and i.sit_001 not in (0, 1, 2, 3) "
               "   and coalesce(i.item_fracionado, 0) ")
           + (fracionados ? QStringLiteral("> 0") : QStringLiteral("= 0"));
}

}  // namespace

// The open queries of one bill and the views over them. Members are built in the order they are
// declared, so the queries must stay above the dataset wrappers that refer to them, and the
// wrappers above the detail sets that link two of them.
struct TfrmControleMesaRelatorios::Dados {
    explicit Dados(Conexao* c) : venda(c), itens(c), opcionais(c), fracionados(c), opcionaisFracionados(c) {}
    Consulta venda, itens, opcionais, fracionados, opcionaisFracionados;
    // Each wrapper works on the query itself, not on a copy of its rows: moving the query moves
    // what the wrapper shows. That is why rewinding venda also rewinds dsVenda.
    TConjuntoConsulta dsVenda{venda}, dsItens{itens}, dsOpcionais{opcionais}, dsFracionados{fracionados},
        dsOpcionaisFracionados{opcionaisFracionados};
    // Narrows the add-ons to those whose id_vendaitem equals nro_item of the current item row. The
    // item queries must therefore keep returning a column named nro_item, and the item cursor must
    // be in place before the add-ons are read.
    TConjuntoDetalhe opcionaisDoItem{dsOpcionais, dsItens, {QStringLiteral("id_vendaitem")}, {QStringLiteral("nro_item")}};
    TConjuntoDetalhe opcionaisDaParte{dsOpcionaisFracionados, dsFracionados, {QStringLiteral("id_vendaitem")},
                                      {QStringLiteral("nro_item")}};
    // Filled by hand in AbrirDados; values are added in this column order.
    TConjuntoMemoria pagamentos{{QStringLiteral("desc_formapag"), QStringLiteral("valor"), QStringLiteral("id_formapgto")}};
};

TfrmControleMesaRelatorios::TfrmControleMesaRelatorios(QWidget* owner) : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("frmControleMesaRelatorios"));
    // Qt does not put a window with this attribute on the screen even if something shows it, so
    // the widget can own previews and hold data without appearing.
    setAttribute(Qt::WA_DontShowOnScreen);
    auto* layout = new QVBoxLayout(this);
    lbAviso = new QLabel(QStringLiteral("Form utilizado apenas para impressão de relatorios de  vendas mesa/comanda"), this);
    layout->addWidget(lbAviso);
    hide();

    // Without the main window the file name is empty. These settings are read once, here, so an
    // instance that already exists does not see a later change to them; the printing mode is read
    // again at each ImprimeVenda.
    const QString cfg = frmMenu ? frmMenu->arquivoCFG() : QString();
    sCamImpCaixa = LerConfigTexto(QStringLiteral("CAMIMPCAIXA"), cfg);
    sMensagemTxServicoMesa = LerConfigTexto(QStringLiteral("EDMENSAGEMTXSERVICO"), cfg);
    sMensagemTxServicoComanda = LerConfigTexto(QStringLiteral("EDMENSAGEMTXSERVICOCOMANDA"), cfg);
    bTaxaAdicionalMesa = LerConfigLogico(QStringLiteral("TAXAADICIONAL"), cfg);
    bTaxaAdicionalComanda = LerConfigLogico(QStringLiteral("TAXAADICIONALCOMANDA"), cfg);
    bCouvertMesa = LerConfigLogico(QStringLiteral("CKCOUVERTMESA"), cfg);
    bCouvertComanda = LerConfigLogico(QStringLiteral("CKCOUVERTCOMANDA"), cfg);
    sMensagemCouvertMesa = LerConfigTexto(QStringLiteral("EDMENSAGEMCOUVERTMESA"), cfg);
    sMensagemCouvertComanda = LerConfigTexto(QStringLiteral("EDMENSAGEMCOUVERTCOMANDA"), cfg);
    fValorCouvertMascMesa = ValorConfig(QStringLiteral("EDVALORCOUVERTMASC"), cfg);
    fValorCouvertFemMesa = ValorConfig(QStringLiteral("EDVALORCOUVERTFEM"), cfg);
    fValorCouvertMascComanda = ValorConfig(QStringLiteral("EDVALORCOUVERTMASCCOMANDA"), cfg);
    fValorCouvertFemComanda = ValorConfig(QStringLiteral("EDVALORCOUVERTFEMCOMANDA"), cfg);
    agrupa_itens_mesa = LerConfigLogico(QStringLiteral("CKAGRUPARITENSIGUAISIMPRESSAOMESA"), cfg);
    agrupa_itens_comanda = LerConfigLogico(QStringLiteral("CKAGRUPARITENSIGUAISIMPRESSAOCOMANDA"), cfg);

    // Both direct printing and the print action of the preview go through this function, so
    // replacing it redirects the reports of either path. The coupon path does not use it.
    aoImprimirRelatorio = [](const TRelatorio& r, const QString& impressora) { plat::ImprimirRelatorio(r, impressora, 1); };
}

// Defaulted here and not in the class because destroying m_dados needs the full definition of
// Dados, which exists only in this file.
TfrmControleMesaRelatorios::~TfrmControleMesaRelatorios() = default;

// These accessors need an earlier AbrirDados, since they dereference m_dados. The references die
// at the next AbrirDados, which replaces the whole Dados, so fetch them again after each call.
TConjuntoDados& TfrmControleMesaRelatorios::qrVendaMesaRep() { return m_dados->dsVenda; }
TConjuntoDados& TfrmControleMesaRelatorios::qrVendaItemRep() { return m_dados->dsItens; }
TConjuntoDados& TfrmControleMesaRelatorios::qrVendaItemOpcional() { return m_dados->opcionaisDoItem; }
TConjuntoDados& TfrmControleMesaRelatorios::qrVendaItemFracionadoRep() { return m_dados->dsFracionados; }
TConjuntoDados& TfrmControleMesaRelatorios::qrVendaItemFracionadoOpcional() { return m_dados->opcionaisDaParte; }
TConjuntoMemoria& TfrmControleMesaRelatorios::qrVendaPagAntecipado() { return m_dados->pagamentos; }

// Loads the bill of one sale and returns false when it has no live item. The order matters: the
// sale type selects the settings, the settings feed the parameters, and the totals must be summed
// before the pending payment is worked out.
bool TfrmControleMesaRelatorios::AbrirDados(int id_venda, bool isDezPOrCento)
{
    Conexao* c = Conexao::ouPrincipal(nullptr);
    m_dados = std::make_unique<Dados>(c);
    // Cleared before any query runs, so the totals of the previous sale do not survive when this
    // one turns out to have nothing to bill.
    m_totalItens = m_servico = m_couvert = m_antecipado = Decimal();
    m_tipo.clear();
    {
        Consulta q(c);
        q.definirSQL(QStringLiteral("select ven_024 from venda where ven_001 = :ven and emp_001 = :emp"));
        q.parametro(QStringLiteral("ven"), id_venda);
        q.parametro(QStringLiteral("emp"), Projeto.iEmp);
        q.abrir();
        if (!q.vazia())
            m_tipo = q.texto(QStringLiteral("ven_024"));
    }
    // Any type other than M, including the empty text left when the sale is not found, takes the
    // comanda settings.
    const bool mesa = m_tipo == QLatin1String("M");
    const bool taxa = mesa ? bTaxaAdicionalMesa : bTaxaAdicionalComanda;
    const bool couvert = mesa ? bCouvertMesa : bCouvertComanda;
    const bool agrupa = mesa ? agrupa_itens_mesa : agrupa_itens_comanda;
    m_msgServico = mesa ? sMensagemTxServicoMesa : sMensagemTxServicoComanda;
    m_msgCouvert = mesa ? sMensagemCouvertMesa : sMensagemCouvertComanda;
    if (m_msgCouvert.isEmpty())
        m_msgCouvert = QStringLiteral("Couvert (+):");
    // The service is charged only when the setting for this kind of sale is on and the caller did
    // not pass isDezPOrCento: setting on and argument false gives 1, setting on and argument true
    // gives 0. The SQL multiplies by this number, so the queries keep one shape in both cases.
    const int flag_taxa_10 = taxa && !isDezPOrCento ? 1 : 0;

    // Binds by parameter name, ignoring case, and opens the query. A query may use any subset of
    // these names; a new parameter must be added to this chain or it stays unbound. One place for
    // all the queries keeps the sale, company and service flag the same in the header, the lines
    // and the add-ons.
    const auto ligar = [&](Consulta& q) {
        for (const QString& p : q.parametros()) {
            const QString n = p.toLower();
            if (n == QLatin1String("id_venda"))
                q.parametro(p, id_venda);
            else if (n == QLatin1String("emp"))
                q.parametro(p, Projeto.iEmp);
            else if (n == QLatin1String("flag_taxa_10"))
                q.parametro(p, flag_taxa_10);
            else if (n == QLatin1String("flag_couvert_mesa"))
                q.parametro(p, couvert);
            else if (n == QLatin1String("valor_couvert_masc"))
                q.parametro(p, QVariant::fromValue(mesa ? fValorCouvertMascMesa : fValorCouvertMascComanda));
            else if (n == QLatin1String("valor_couvert_fem"))
                q.parametro(p, QVariant::fromValue(mesa ? fValorCouvertFemMesa : fValorCouvertFemComanda));
        }
        q.abrir();
    };

    // One row per waiter of the live items; only active advances count, and only the first row
    // subtracts them, so the rows of one bill add up to the sale.
    Dados& d = *m_dados;
    // Joining b with "on true" makes a sale without items of status 4 return no row at all, which
    // is what the empty test below relies on. Items with no waiter form their own group and sort
    // last, so the advance goes to a named waiter when there is one; gar_001 breaks ties between
    // equal names. The join to mesa is a left join so that a sale without a table row still
    // appears.
    d.venda.definirSQL(QStringLiteral(
        "with g as ( "
        "  select i.gar_001, sum(coalesce(i.ite_005, 0)) as total_itens, sum(coalesce(i.desconto, 0)) as valor_desconto_itens, "
        "         count(*) as nro_itens, "
        "         sum(") + valores::SqlTaxaServico(QStringLiteral("coalesce(i.ite_005, 0)")) + QStringLiteral(") * cast(:flag_taxa_10 as integer) as valor_tx "
        "    from vendaitem i where i.emp_001 = :emp and i.ven_001 = :id_venda and i.sit_001 = 4 "
        "   group by i.gar_001), "
        "r as ( "
        "  select g.*, u.usu_002, row_number() over (order by u.usu_002 nulls last, g.gar_001 nulls last) as ordem "
        "    from g left join usuarios u on u.usu_001 = g.gar_001), "
        "a as ( "
        "  select coalesce(sum(p.valor), 0) as antecipado from venda_pag_antecipado p "
        "   where p.id_empresa = :emp and p.id_venda = :id_venda and p.id_situacao = 4), "
        "b as ( "
        "  select r.*, case when r.ordem = 1 then a.antecipado else 0 end as valor_antecipado from r cross join a) "
        "select v.ven_001 as id_venda, m.mes_001 as id_mesa, coalesce(m.mes_003, v.ven_026) as nro_mesa, "
        "       case when v.ven_024 = 'M' then m.mes_002 else 'COMANDA ' || v.ven_026 end as descricao_mesa, "
        "       v.ven_027 as nome_mesa, v.ven_004 as data_abertura, v.ven_029 as nro_venda, v.nro_pessoas, "
        "       v.nro_couvert_m, v.nro_couvert_f, v.cpf_cliente, v.nome_cliente, b.usu_002, b.usu_002 as nome_vendedor, "
        "       v.ven_024 as tipo_venda, b.valor_antecipado, b.total_itens, b.valor_tx, "
        "       b.total_itens + b.valor_tx as valor_total_venda, "
        "       case when cast(:flag_couvert_mesa as boolean) "
        "            then cast(:valor_couvert_masc as numeric) * coalesce(v.nro_couvert_m, 0) "
        "               + cast(:valor_couvert_fem as numeric) * coalesce(v.nro_couvert_f, 0) else 0 end as total_couvert, "
        "       b.valor_desconto_itens, cast(0 as numeric) as desconto, b.nro_itens, "
        "       ") + valores::SqlValorPorPessoa(QStringLiteral("b.total_itens + b.valor_tx - b.valor_antecipado"),
                                               QStringLiteral("v.nro_pessoas")) + QStringLiteral(" as valor_pessoa, "
        "       cast(null as varchar) as endereco, cast(null as varchar) as observacoes, false as b_taxa_entrega, "
        "       cast(0 as numeric) as valor_troco "
        "  from venda v "
        "  join b on true "
        "  left join mesa m on m.emp_001 = v.emp_001 and m.mes_001 = v.ven_025 "
        " where v.emp_001 = :emp and v.ven_001 = :id_venda "
        " order by b.ordem"));
    ligar(d.venda);
    if (d.venda.vazia())
        return false;
    // The per-waiter rows are added back into one sale. With waiters at 60,00 and 40,00 and an
    // advance of 20,00, the rows carry advances of 20,00 and 0,00, giving 100,00 of items and
    // 20,00 paid in advance.
    for (d.venda.primeiro(); !d.venda.fim(); d.venda.proximo()) {
        m_totalItens += d.venda.decimal(QStringLiteral("total_itens"));
        m_servico += d.venda.decimal(QStringLiteral("valor_tx"));
        m_antecipado += d.venda.decimal(QStringLiteral("valor_antecipado"));
    }
    // The loop left the cursor past the last row, so it is rewound before reading. The cover comes
    // from the sale and is repeated on each waiter's row; summing it as above would charge it once
    // per waiter, so it is read from one row only.
    d.venda.primeiro();
    m_couvert = d.venda.decimal(QStringLiteral("total_couvert"));

    // Grouping equal items: an item with an addition keeps its line; the others are summed by
    // product, size, unit price, discount, status and split group. A line shows the product by the
    // code the users know (mat_004), as the kitchen order and the receipt do.
    const QString colunas = QStringLiteral(
        "       descricao_item, ite_006 as observacao, data_hora_lancamento, sit_001, numero_pedido, "
        "       mat_001 as id_material, mat_004 as id_material1 ");
    // Two lines of 1 at 5,00 for the same product become one of 2 with a total of 10,00. The case
    // in the group key is null for items without an addition, and group by treats nulls as equal,
    // so those merge; an item with an addition brings its own ite_001 and stays alone. Its
    // min(ite_001) is then its own number, which the link to its add-ons needs.
    if (agrupa)
        d.itens.definirSQL(QStringLiteral("select min(ite_001) as nro_item, sum(ite_002) as qtdevenda, ite_003 as vlrvenda, "
                                          "       min(descricao_item) as descricao_item, min(ite_006) as observacao, "
                                          "       min(data_hora_lancamento) as data_hora_lancamento, sit_001, "
                                          "       desconto, sum(ite_005) as valor_total, sum(valor_tx) as valor_tx, "
                                          "       sum(ite_005) + sum(valor_tx) as valor_total_tx, min(numero_pedido) as numero_pedido, "
                                          "       mat_001 as id_material, min(mat_004) as id_material1 "
                                          "  from (")
                           + SqlLinhas(false)
                           + QStringLiteral(") l "
                                            " group by mat_001, tamanho, ite_003, desconto, sit_001, item_fracionado, "
                                            "          case when coalesce(acrescimo, 0) > 0 then ite_001 end "
                                            " order by min(ite_001)"));
    else
        d.itens.definirSQL(QStringLiteral("select ite_001 as nro_item, ite_002 as qtdevenda, ite_003 as vlrvenda, desconto, "
                                          "       ite_005 as valor_total, valor_tx, ite_005 + valor_tx as valor_total_tx, ")
                           + colunas + QStringLiteral(" from (") + SqlLinhas(false)
                           + QStringLiteral(") l order by ite_001"));
    ligar(d.itens);

    // Add-ons of the items that are not split, one row each. The value is the registered price
    // times the item's quantity: 1,50 on an item of 2 is written as (Valor: 3,00). An add-on no
    // longer registered still gets a line, with an empty description and 0,00.
    d.opcionais.definirSQL(QStringLiteral(
        "select o.id_venda, o.id_vendaitem, 'Opcional: ' || coalesce(op.descricao, '') || ' (Valor: ' || ")
                           + Valor(QStringLiteral("coalesce(op.valor, 0) * coalesce(i.ite_002, 0)"))
                           + QStringLiteral(
                               " || ')' as descricao "
                               "  from vendaitemopcional o "
                               "  join vendaitem i on i.emp_001 = o.id_empresa and i.ven_001 = o.id_venda and i.ite_001 = o.id_vendaitem "
                               "  left join opcional op on op.id_empresa = o.id_empresa and op.id_opcional = o.id_opcional "
                               " where o.id_empresa = :emp and o.id_venda = :id_venda and i.sit_001 not in (0, 1, 2, 3) "
                               "   and coalesce(i.item_fracionado, 0) = 0 "
                               " order by o.id_vendaitem, op.descricao"));
    ligar(d.opcionais);

    // Common fractions are recognised after rounding to three places, so both 0.333 and 0.3333
    // print as 1/3. Others fall to the decimal text, where the replace widens the format of Valor
    // from two places to three: 0.334 prints as 0,334. That replace depends on the exact ending of
    // kValorTexto, so change the two together. Ordering by item_fracionado keeps the parts of one
    // item next to each other.
    d.fracionados.definirSQL(QStringLiteral(
        "select item_fracionado, ite_001 as nro_item, descricao_item, ite_003 as vlrvenda, ite_002 as qtdevenda, "
        "       case round(ite_002, 3) when 0.500 then '1/2' when 0.333 then '1/3' when 0.250 then '1/4' "
        "            else ") + Valor(QStringLiteral("ite_002")).replace(QStringLiteral("0.00'"), QStringLiteral("0.000'"))
                             + QStringLiteral(" end as qtd_fracao, "
                                              "       ite_005 as valor_total, valor_tx, ite_005 + valor_tx as valor_total_tx, "
                                              "       mat_001 as id_material, mat_004 as id_material1 "
                                              "  from (")
                             + SqlLinhas(true) + QStringLiteral(") l order by item_fracionado, ite_001"));
    ligar(d.fracionados);

    // The add-ons of a split item are summed and shown once, under its last part.
    d.opcionaisFracionados.definirSQL(
        QStringLiteral("select o.id_venda, g.ultimo as id_vendaitem, 'Opcional: ' || coalesce(op.descricao, '') || ' (Valor: ' || ")
        + Valor(QStringLiteral("sum(coalesce(op.valor, 0) * coalesce(i.ite_002, 0))"))
        + QStringLiteral(
            " || ')' as descricao "
            "  from vendaitemopcional o "
            "  join vendaitem i on i.emp_001 = o.id_empresa and i.ven_001 = o.id_venda and i.ite_001 = o.id_vendaitem "
            "  join (select item_fracionado, max(ite_001) as ultimo from vendaitem "
            "         where emp_001 = :emp and ven_001 = :id_venda and sit_001 not in (0, 1, 2, 3) and item_fracionado > 0 "
            "         group by item_fracionado) g on g.item_fracionado = i.item_fracionado "
            "  left join opcional op on op.id_empresa = o.id_empresa and op.id_opcional = o.id_opcional "
            " where o.id_empresa = :emp and o.id_venda = :id_venda and i.sit_001 not in (0, 1, 2, 3) "
            " group by o.id_venda, g.ultimo, o.id_opcional, op.descricao "
            " order by g.ultimo, op.descricao"));
    ligar(d.opcionaisFracionados);

    {
        Consulta q(c);
        q.definirSQL(QStringLiteral(
            "select f.for_002 as desc_formapag, p.valor, p.id_formapgto from venda_pag_antecipado p "
            "  left join formapgto f on f.emp_001 = p.id_empresa and f.for_001 = p.id_formapgto "
            " where p.id_empresa = :emp and p.id_venda = :id_venda and p.id_situacao = 4 "
            " order by p.id_venda_pag_antecipado"));
        // Opening leaves the query on its first row, so the loop below starts without a rewind.
        // The rows are copied into memory, which lets this query go at the end of the block and
        // lets a row that is not in the database be added.
        ligar(q);
        for (; !q.fim(); q.proximo())
            d.pagamentos.adicionar({q.texto(QStringLiteral("desc_formapag")),
                                    QVariant::fromValue(q.decimal(QStringLiteral("valor"))),
                                    q.valor(QStringLiteral("id_formapgto"))});
        // Added last and without a payment method code, so the list has at least this row even
        // when nothing was paid in advance. It uses the totals summed earlier in this method.
        d.pagamentos.adicionar({QStringLiteral("PAGAMENTO PENDENTE"), QVariant::fromValue(valorPendente()), QVariant()});
    }
    return true;
}

// Prints or previews the bill of one sale. False means the user declined the reprint, there was
// nothing to bill on a request that is not mobile, or the coupon printing returned false. The
// report paths return true once the report is handed over.
bool TfrmControleMesaRelatorios::ImprimeVenda(int id_venda, bool pre_visualizar, bool isDezPOrCento,
                                              bool imprimeresumido, const QString& Observacao, bool mobile)
{
    Q_UNUSED(Observacao);
    Conexao* c = Conexao::ouPrincipal(nullptr);
    // Both stay false when the company's row is not found.
    bool suprimir = false;
    bool previewCupom = false;
    {
        Consulta q(c);
        q.definirSQL(QStringLiteral("select b_suprimir_cabecalhorodape, b_pre_visualizacao_cupom from empresas "
                                    "where emp_001 = :emp"));
        q.parametro(QStringLiteral("emp"), Projeto.iEmp);
        q.abrir();
        if (!q.vazia()) {
            suprimir = q.logico(QStringLiteral("b_suprimir_cabecalhorodape"));
            previewCupom = q.logico(QStringLiteral("b_pre_visualizacao_cupom"));
        }
    }
    int status = 0;
    bool pedidoMobile = false;
    {
        Consulta q(c);
        q.definirSQL(QStringLiteral("select sit_001 as status, ven_024 as tipo_venda, imprimir_prefechamento_mobile "
                                    "from venda where ven_001 = :ven and emp_001 = :emp"));
        q.parametro(QStringLiteral("ven"), id_venda);
        q.parametro(QStringLiteral("emp"), Projeto.iEmp);
        q.abrir();
        if (!q.vazia()) {
            status = q.inteiro(QStringLiteral("status"));
            pedidoMobile = q.logico(QStringLiteral("imprimir_prefechamento_mobile"));
        }
    }
    // The question comes last in the condition, so it appears only for a pre-closed sale where
    // neither the argument nor the sale's own flag marks a mobile request; those go on without
    // waiting for an answer. Declining returns before AbrirDados, so the data loaded earlier stays
    // as it was.
    if (status == situacao::PreFechada && !mobile && !pedidoMobile
        && !plat::PerguntarSimNao(kAtencao, QStringLiteral("Esta venda já está fechada, gostaria de reimprimir?")))
        return false;

    if (!AbrirDados(id_venda, isDezPOrCento)) {
        // Nothing to bill: a mobile request is settled all the same.
        if (!mobile)
            plat::MostrarMensagem(kAtencao, QStringLiteral("Esta venda não possui itens!"), plat::Icone::Aviso);
        return mobile;
    }

    const QString cfg = frmMenu ? frmMenu->arquivoCFG() : QString();
    // Mode 1 sends the datasets to the coupon printing of the main window. On this path the
    // preview follows the company's setting, and pre_visualizar and imprimeresumido are not
    // consulted. Any other value, or a missing setting, which defaults to 0, goes on to the report
    // below.
    if (LerConfigInteiro(QStringLiteral("CXMODOIMPCAIXA"), cfg, 0) == 1) {
        // The coupon is printed by the main window, so its absence is raised as an error here
        // instead of dereferencing a null pointer.
        if (!frmMenu)
            throw plat::Erro(QStringLiteral("A janela principal não está aberta."));
        // Used right after AbrirDados returned true, which guarantees that the pointers
        // dereferenced in the call below are set. This c hides the connection of the same name
        // inside the block.
        const TCupomNaoFiscal c = CupomPrefechamento(suprimir);
        return frmMenu->ImprimeCupomPOS(*c.dsVenda, nullptr, *c.dsVendaItem, *c.dsVendaItemOpcional,
                                        *c.dsVendaItemFracionadoRep, *c.dsVendaItemFracionadoOpcional,
                                        *c.dsParcelasPagamentos, nullptr, c.variacao_relatorio, c.mensagem_couvert,
                                        c.mensagem_final, c.mensagem_comanda, c.suprimir_cabecalho_rodape_cupom,
                                        c.entregador_delivery, QStringLiteral("CAIXA"), 1, c.Pre_Fechamento, previewCupom,
                                        c.finaliza);
    }

    const TRelatorio r = imprimeresumido ? RepFechaContaResumida() : RepFechaConta();
    if (pre_visualizar) {
        // The preview prints through the same function and printer as direct printing. The lambda
        // holds this form, which must therefore outlive the preview.
        plat::VisualizarRelatorio(r, [this](const TRelatorio& rel) { aoImprimirRelatorio(rel, sCamImpCaixa); }, this);
        return true;
    }
    aoImprimirRelatorio(r, sCamImpCaixa);
    return true;
}

// Gathers what the coupon printing needs from the open data. The result owns none of the datasets:
// its pointers refer to m_dados and are valid until the next AbrirDados or the end of this form.
// Before any AbrirDados it comes back without datasets, so check them before use.
TCupomNaoFiscal TfrmControleMesaRelatorios::CupomPrefechamento(bool suprimir_cabecalho_rodape)
{
    TCupomNaoFiscal c;
    if (!m_dados)
        return c;
    Dados& d = *m_dados;
    // Whoever receives the coupon finds the sale on its first row, the one that carries the
    // advances.
    d.venda.primeiro();
    c.dsVenda = &d.dsVenda;
    c.dsVendaItem = &d.dsItens;
    c.dsVendaItemOpcional = &d.opcionaisDoItem;
    c.dsVendaItemFracionadoRep = &d.dsFracionados;
    c.dsVendaItemFracionadoOpcional = &d.opcionaisDaParte;
    c.dsParcelasPagamentos = &d.pagamentos;
    c.variacao_relatorio = 1;
    c.mensagem_couvert = m_msgCouvert;
    c.mensagem_final = m_msgServico;
    c.suprimir_cabecalho_rodape_cupom = suprimir_cabecalho_rodape;
    // Marks the coupon as a bill before closing, and finaliza stays false with it, since the sale
    // is still open to payment.
    c.Pre_Fechamento = true;
    c.finaliza = false;
    return c;
}

TRelatorio TfrmControleMesaRelatorios::RepFechaConta() const
{
    return montarRelatorio(false);
}

TRelatorio TfrmControleMesaRelatorios::RepFechaContaResumida() const
{
    return montarRelatorio(true);
}

// Builds the full or the summarised bill from the open data. Although const, it moves the cursors
// of the datasets, because constness does not reach through m_dados. Without data it returns only
// the name and page setup.
TRelatorio TfrmControleMesaRelatorios::montarRelatorio(bool resumido) const
{
    TRelatorio r;
    r.nome = resumido ? QStringLiteral("RepFechaContaResumida") : QStringLiteral("RepFechaConta");
    r.pagina = plat::TPaginaRelatorio::Bobina(80, 3);
    r.tamanhoFonte = 8;
    if (!m_dados)
        return r;
    Dados& d = *m_dados;

    // The header's values, from its first row; the waiters of every row.
    QStringList garcons;
    // The rows come one per waiter, in name order with the unnamed last; rows without a name are
    // skipped. Two waiters print as "Ana, Bruno".
    for (d.venda.primeiro(); !d.venda.fim(); d.venda.proximo())
        if (!d.venda.texto(QStringLiteral("usu_002")).isEmpty())
            garcons << d.venda.texto(QStringLiteral("usu_002"));
    d.venda.primeiro();
    // A null or zero number of people would leave nothing to divide by, so the share is worked out
    // for at least one. The printed count stays as it is in the sale.
    const int pessoas = std::max(1, d.venda.inteiro(QStringLiteral("nro_pessoas")));
    // Items plus service, without the cover. The grand total adds the cover, while the share per
    // person starts from this sum less the advances: 100,00 of items, 10,00 of service and 20,00
    // in advance leave 90,00 to share. The SQL column valor_pessoa uses the same formula, but on
    // one waiter's row.
    const Decimal totalServico = m_totalItens + m_servico;
    r.variaveis = {
        {QStringLiteral("sMensagemTxServico"), m_msgServico},
        {QStringLiteral("sMensagemCouvert"), m_msgCouvert},
        {QStringLiteral("Mesa"), d.venda.texto(QStringLiteral("descricao_mesa"))},
        {QStringLiteral("NomeCliente"), d.venda.texto(QStringLiteral("nome_mesa"))},
        {QStringLiteral("Abertura"), d.venda.dataHora(QStringLiteral("data_abertura"))},
        {QStringLiteral("Fechamento"), QDateTime::currentDateTime()},
        {QStringLiteral("data_atual"), QDateTime::currentDateTime()},
        {QStringLiteral("garcons"), garcons.join(QStringLiteral(", "))},
        {QStringLiteral("cpf_cliente"), d.venda.texto(QStringLiteral("cpf_cliente"))},
        {QStringLiteral("nro_pessoas"), d.venda.valor(QStringLiteral("nro_pessoas"))},
        {QStringLiteral("total_itens"), QVariant::fromValue(m_totalItens)},
        {QStringLiteral("valor_tx"), QVariant::fromValue(m_servico)},
        {QStringLiteral("total_couvert"), QVariant::fromValue(m_couvert)},
        {QStringLiteral("valor_total_venda"), QVariant::fromValue(totalServico + m_couvert)},
        {QStringLiteral("valor_antecipado"), QVariant::fromValue(m_antecipado)},
        {QStringLiteral("valor_pendente"), QVariant::fromValue(valorPendente())},
        {QStringLiteral("valor_pessoa"),
         QVariant::fromValue(valores::ValorPorPessoa(totalServico - m_antecipado, pessoas))},
    };

    const auto direita = [](const QString& t, double mm) { return TCelula(t, mm, plat::TAlinhamento::Direita); };
    // Names in square brackets are filled from the variables set above, so renaming a variable
    // means changing it here too. The customer line is dropped when the name is empty.
    r.titulo = {
        TBanda{TCelula(QStringLiteral("CONFERÊNCIA DE CONSUMO"), 0, plat::TAlinhamento::Centro)}.comNegrito().comFonte(10),
        TBanda{TCelula(QStringLiteral("[Mesa]"))}.comNegrito().comFonte(10),
        TBanda{TCelula(QStringLiteral("[NomeCliente]"))}.quando(
            [](const TContextoRelatorio& c) { return !c.texto(QStringLiteral("NomeCliente")).isEmpty(); }),
        TBanda{TCelula(QStringLiteral("Abertura: [Abertura]"))},
        TBanda{TCelula(QStringLiteral("Impressão: [Fechamento]"))},
        TBanda{TCelula(QStringLiteral("Garçom: [garcons]"))}.comLinhaAbaixo(),
    };
    // The summarised bill skips the columns and the item lines and keeps the title and the totals.
    if (!resumido) {
        r.cabecalhoColunas = {TBanda{TCelula(QStringLiteral("Qtde."), 12), TCelula(QStringLiteral("Descrição")),
                                     direita(QStringLiteral("Valor"), 14), direita(QStringLiteral("Total"), 15)}
                                  .comNegrito()
                                  .comLinhaAbaixo()};
        // The names in brackets are the keys that the lambda below puts in each record, and the
        // number after the colon asks for two decimal places.
        r.detalhe = {TBanda{TCelula(QStringLiteral("[qtde]"), 12), TCelula(QStringLiteral("[descricao_item]")),
                            direita(QStringLiteral("[vlrvenda:2]"), 14), direita(QStringLiteral("[valor_total:2]"), 15)}};
        plat::TSubDetalheRelatorio opc;
        // This name must match the key under which the add-ons are stored in each record's
        // detalhes, or they would not be printed.
        opc.lista = QStringLiteral("opcionais");
        opc.detalhe = {TBanda{TCelula(QString(), 12), TCelula(QStringLiteral("[descricao]"))}.comFonte(7)};
        r.subdetalhes = {opc};

        // One routine serves whole and split items, because both queries use the same column names
        // except for the quantity. Split parts take the fraction text made in the SQL, such as
        // 1/2; whole items have their quantity formatted here.
        const auto adicionar = [&r](TConjuntoDados& itens, TConjuntoDados& opcionais, bool fracionado) {
            for (itens.primeiro(); !itens.fim(); itens.proximo()) {
                QVariantMap v;
                v.insert(QStringLiteral("qtde"), fracionado ? itens.valor(QStringLiteral("qtd_fracao"))
                                                            : QVariant(VariantDecimal(itens.valor(QStringLiteral("qtdevenda")))
                                                                           .paraTextoBrasil(3, false)));
                v.insert(QStringLiteral("descricao_item"), itens.valor(QStringLiteral("descricao_item")));
                v.insert(QStringLiteral("vlrvenda"), itens.valor(QStringLiteral("vlrvenda")));
                v.insert(QStringLiteral("valor_total"), itens.valor(QStringLiteral("valor_total")));
                v.insert(QStringLiteral("nro_item"), itens.valor(QStringLiteral("nro_item")));
                // The reference is used only within this pass of the loop, before another record
                // is added to the report.
                plat::TRegistroRelatorio& reg = r.adicionar(v);
                QList<QVariantMap> lista;
                // The add-ons follow the current row of itens, so they must be rewound and read
                // again for each item, after its cursor has moved.
                for (opcionais.primeiro(); !opcionais.fim(); opcionais.proximo())
                    lista.append({{QStringLiteral("descricao"), opcionais.valor(QStringLiteral("descricao"))}});
                if (!lista.isEmpty())
                    reg.detalhes.insert(QStringLiteral("opcionais"), lista);
            }
        };
        // Whole items are printed first and split ones after them, each group in the order of its
        // query.
        adicionar(d.dsItens, d.opcionaisDoItem, false);
        adicionar(d.dsFracionados, d.opcionaisDaParte, true);
    }

    const auto linha = [&direita](const QString& rotulo, const QString& valor) {
        return TBanda{TCelula(rotulo), direita(valor, 25)};
    };
    // The service and cover lines disappear when their value is zero, and TOTAL is the sum of the
    // lines above it. The conditions read the report's variables and capture nothing, so the
    // report does not depend on this form after it is returned.
    r.resumo = {
        TBanda::Linha(),
        linha(QStringLiteral("Sub total"), QStringLiteral("[total_itens:2]")),
        linha(QStringLiteral("[sMensagemTxServico]"), QStringLiteral("[valor_tx:2]"))
            .quando([](const TContextoRelatorio& c) { return VariantDecimal(c.valor(QStringLiteral("valor_tx"))).sinal() != 0; }),
        linha(QStringLiteral("[sMensagemCouvert]"), QStringLiteral("[total_couvert:2]"))
            .quando([](const TContextoRelatorio& c) {
                return VariantDecimal(c.valor(QStringLiteral("total_couvert"))).sinal() != 0;
            }),
        linha(QStringLiteral("TOTAL"), QStringLiteral("[valor_total_venda:2]")).comNegrito().comFonte(10),
        linha(QStringLiteral("Pessoas"), QStringLiteral("[nro_pessoas]")),
        linha(QStringLiteral("Valor por pessoa"), QStringLiteral("[valor_pessoa:2]")).comLinhaAbaixo(),
    };
    // Appended after the assignment above, which would otherwise replace these lines. The amounts
    // are written as finished text because each line has its own value and there is no variable to
    // refer to. The pending payment closes the list, as AbrirDados added it last.
    for (d.pagamentos.primeiro(); !d.pagamentos.fim(); d.pagamentos.proximo())
        r.resumo.append(linha(VariantTexto(d.pagamentos.valor(QStringLiteral("desc_formapag"))),
                              plat::TextoRelatorio(d.pagamentos.valor(QStringLiteral("valor")), 2)));
    // Leaves the sale on its first row for whoever reads the shared dataset next.
    d.venda.primeiro();
    return r;
}
