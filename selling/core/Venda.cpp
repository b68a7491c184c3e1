/*
 * Loads a sale into the shared TVenda model and works out the money figures that screens show from
 * it. LerVenda runs a query per part asked and copies the rows into the model; the counts and sums
 * of lines are made in the SQL, not from the loaded list. DefinirTaxaECouvert needs the header
 * read first, since the service charge comes from valor_venda, and CalcularTotais needs both,
 * since it adds up the charge and the cover prices set there. The figures are not refreshed on
 * their own: after a new read of the header, both have to be called again.
 */
#include "Venda.h"

#include "RegrasValores.h"

#include <Sql.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using plat::Decimal;

namespace venda {

namespace {

// The sale's active advance payments in key order, as one JSON array (money as text, exact), so that
// the header brings them in its own row.
const QString kSqlAntecipados = QStringLiteral(
    "(select coalesce(json_agg(json_build_object('id', a.id_venda_pag_antecipado, 'forma', a.id_formapgto, "
    "  'descricao', f.for_002, 'dinheiro', coalesce(f.sfi_codigo = 1, false), 'fiado', coalesce(f.b_fiado, false), "
    "  'valor', a.valor::text) order by a.id_venda_pag_antecipado), '[]') "
    " from venda_pag_antecipado a "
    " left join formapgto f on f.emp_001 = a.id_empresa and f.for_001 = a.id_formapgto "
    " where a.id_situacao = 4 and a.id_venda = v.ven_001 and a.id_empresa = v.emp_001)");

// One row per sale with active lines: the counts and the waiter come from the sale's own lines,
// reached through the sale's key, so the cost does not grow with the history. %1: the advance
// payments' column, when asked.
const QString kSqlCabecalho = QStringLiteral(
    "select v.ven_001 as id_venda, v.sit_001, v.ven_029 as nro_venda, coalesce(v.ven_029, -1) as cod_venda, "
    "v.ven_024 as tipo_venda, m.mes_001 as id_mesa, m.mes_003 as nro_mesa, m.mes_002, v.ven_026, "
    "v.ven_027 as obs_mesa, v.dat_001_1 as data_abertura, coalesce(v.ven_009, 0) as valor_venda, "
    "coalesce(v.nro_couvert_m, 0) as nro_couvert_m, coalesce(v.nro_couvert_f, 0) as nro_couvert_f, "
    "coalesce(v.nro_pessoas, 0) as nro_pessoas, coalesce(v.cpf_cliente, c.cli_004) as cpf_cliente, "
    "v.cpf_cliente as cpf_venda, v.cli_001, coalesce(v.nome_cliente, c.cli_002) as nome_cliente, "
    "c.cli_002 as nome_cadastro_cliente, c.cep_004 as endereco_cliente, v.numero_cupom, v.id_orcamento, "
    "o.id_condicaopgto as id_formapgto_orcamento, i.nro_itens, i.total_itens, i.valor_desconto_itens, "
    "g.usu_002, g.usu_003, vd.usu_002 as vendedor, coalesce(v.usu_001_1, -1) as usu_001_1, "
    "coalesce(v.ven_007, 0) as desconto_venda, coalesce(v.ven_008, 0) as acrescimo_venda, v.b_taxa_entrega, "
    "v.ven_030 as observacoes, coalesce(pa.valor, 0) as valor_antecipado, "
    "v.nro_pessoas is not null as pessoas_informadas%1 "
    "from venda v "
    "join lateral (select count(*) as nro_itens, coalesce(sum(vi.ite_005), 0) as total_itens, "
    "  coalesce(sum(vi.desconto), 0) as valor_desconto_itens from vendaitem vi "
    "  where vi.emp_001 = v.emp_001 and vi.ven_001 = v.ven_001 and vi.sit_001 = 4) i on i.nro_itens > 0 "
    "left join mesa m on m.emp_001 = v.emp_001 and m.mes_001 = v.ven_025 "
    "left join clientes c on c.emp_001 = v.emp_001 and c.cli_001 = v.cli_001 "
    "left join orcamento o on o.id_orcamento = v.id_orcamento "
    "left join usuarios vd on vd.usu_001 = v.id_vendedor "
    "left join lateral (select u.usu_002, u.usu_003 from vendaitem vi "
    "  join usuarios u on u.usu_001 = vi.gar_001 "
    "  where vi.emp_001 = v.emp_001 and vi.ven_001 = v.ven_001 and vi.sit_001 = 4 "
    "  order by vi.data_hora_lancamento, vi.ite_001 limit 1) g on true "
    "left join lateral (select sum(p.valor) as valor from venda_pag_antecipado p where p.id_empresa = v.emp_001 "
    "  and p.id_venda = v.ven_001 and p.id_situacao = 4) pa on true "
    "where v.emp_001 = :emp and v.ven_001 = :id_venda");

// The header without and with the advance payments' column, and the advance payments alone: made once.
const QString kSqlSoCabecalho = kSqlCabecalho.arg(QString());
// The %1 stands right after the last column, so the text put there has to bring its own comma; an
// empty one leaves the plain header. These constants are built from one another at start-up, in
// the order they are written, so the two used here must stay above.
const QString kSqlCabecalhoEAntecipados =
    kSqlCabecalho.arg(QStringLiteral(", ") + kSqlAntecipados + QStringLiteral(" as antecipados"));
// The payments' subquery refers to the sale as v, so this query must give venda that same alias.
// Unlike the header, it does not ask for active lines: an existing sale without payments gives one
// row holding '[]', and only an unknown sale gives no row.
const QString kSqlSoAntecipados = QStringLiteral("select ") + kSqlAntecipados
    + QStringLiteral(" as antecipados from venda v where v.emp_001 = :emp and v.ven_001 = :id_venda");

// The left joins keep a line whose product or waiter is not found; with inner joins it would
// vanish from the list while the header still counted it. The line's total is the stored ite_005,
// not worked out again from quantity and price.
const QString kSqlLinhas = QStringLiteral(
    "select i.ite_001 as nro_item, i.mat_001 as id_material, m.mat_003 as descricao_item, "
    "  i.ite_003 as vlrvenda, i.ite_002 as qtdevenda, coalesce(i.desconto, 0) as desconto, "
    "  coalesce(i.acrescimo, 0) as acrescimo, i.ite_005 as valor_total, i.data_hora_lancamento, "
    "  coalesce(i.gar_001, 0) as id_garcom, u.usu_002 as nome_garcom, i.ite_006 as observacao, "
    "  coalesce(i.item_fracionado, 0) as item_fracionado "
    "from vendaitem i "
    "left join materiais m on m.emp_001 = i.emp_001 and m.mat_001 = i.mat_001 "
    "left join usuarios u on u.usu_001 = i.gar_001 "
    "where i.emp_001 = :emp and i.ven_001 = :id_venda and i.sit_001 = 4 "
    "order by i.ite_001");

// The join to vendaitem drops the add-ons of lines that are no longer at status 4, so this list
// matches the one from kSqlLinhas. The price is the one in opcional when the query runs, so a
// later price change shows on a sale already made.
const QString kSqlOpcionais = QStringLiteral(
    "select vio.id_vendaitem as nro_item, vio.id_opcional, o.descricao, coalesce(o.valor, 0) as valor "
    "from vendaitemopcional vio "
    "join opcional o on o.id_opcional = vio.id_opcional and o.id_empresa = vio.id_empresa "
    "join vendaitem vi on vi.emp_001 = vio.id_empresa and vi.ven_001 = vio.id_venda and vi.ite_001 = vio.id_vendaitem "
    "  and vi.sit_001 = 4 "
    "where vio.id_empresa = :emp and vio.id_venda = :id_venda "
    "order by vio.id_vendaitem, vio.id_opcional");

// Every query handed to this must name both :emp and :id_venda. The result stays open in q, so the
// caller reads it from there and keeps q alive meanwhile.
void abrir(plat::Consulta& q, const QString& sql, int emp, int id_venda)
{
    q.definirSQL(sql);
    q.parametro(QStringLiteral("emp"), emp);
    q.parametro(QStringLiteral("id_venda"), id_venda);
    q.abrir();
}

// Keeps the order of the JSON array, which the SQL sorts by key. Text that does not parse as a
// JSON array gives an empty list, not an error.
QList<TAntecipadoVenda> lerAntecipados(const QString& json)
{
    QList<TAntecipadoVenda> r;
    for (const QJsonValue& x : QJsonDocument::fromJson(json.toUtf8()).array()) {
        const QJsonObject o = x.toObject();
        // Filled by position, so the values must follow the order of TAntecipadoVenda's fields.
        // The amount is read with toString because the SQL sends it as text; sent as a JSON
        // number, it would come out here as an empty string.
        r.append({o.value(QStringLiteral("id")).toInt(), o.value(QStringLiteral("forma")).toInt(),
                  o.value(QStringLiteral("descricao")).toString(), o.value(QStringLiteral("dinheiro")).toBool(),
                  o.value(QStringLiteral("fiado")).toBool(),
                  Decimal::deTexto(o.value(QStringLiteral("valor")).toString())});
    }
    return r;
}

// Each name read here is a column or alias of kSqlCabecalho, so a change to one needs the same
// change in the other. Fields not assigned here keep what the caller had in v.
void lerCabecalho(TVenda& v, const plat::Consulta& q)
{
    v.id_venda = q.inteiro(QStringLiteral("id_venda"));
    v.sit_001 = q.inteiro(QStringLiteral("sit_001"));
    v.nro_venda = q.inteiro(QStringLiteral("nro_venda"));
    v.cod_venda = q.inteiro(QStringLiteral("cod_venda"));
    v.tipo_venda = q.texto(QStringLiteral("tipo_venda"));
    v.id_mesa = q.inteiro(QStringLiteral("id_mesa"));
    v.nro_mesa = q.inteiro(QStringLiteral("nro_mesa"));
    v.nome_mesa = q.texto(QStringLiteral("mes_002"));
    v.obs_mesa = q.texto(QStringLiteral("obs_mesa"));
    // The type chooses the label: "M" takes the table's own name, "C" joins the word to ven_026,
    // so 33 gives "COMANDA 33". The remaining types, "P" and "D" among them, all fall to the
    // counter's label.
    if (v.tipo_venda == QLatin1String("M"))
        v.descricao_mesa = v.nome_mesa;
    else if (v.tipo_venda == QLatin1String("C"))
        v.descricao_mesa = QStringLiteral("COMANDA ") + q.texto(QStringLiteral("ven_026"));
    else
        v.descricao_mesa = QStringLiteral("BALCÃO");
    // The table's name is trimmed so that padding does not widen the gap: "MESA 03  " with the
    // note "JANELA" gives "MESA 03 JANELA".
    v.nro_nome_mesa = v.nome_mesa.trimmed() + QLatin1Char(' ') + v.obs_mesa;
    v.usu_001_1 = q.inteiro(QStringLiteral("usu_001_1"));
    v.data_abertura = q.dataHora(QStringLiteral("data_abertura"));
    v.valor_venda = q.decimal(QStringLiteral("valor_venda"));
    v.nro_couvert_m = q.inteiro(QStringLiteral("nro_couvert_m"));
    v.nro_couvert_f = q.inteiro(QStringLiteral("nro_couvert_f"));
    v.nro_pessoas = q.inteiro(QStringLiteral("nro_pessoas"));
    // The query turns a missing count into 0, so nro_pessoas alone cannot tell "nobody entered it"
    // from a stored zero; this flag can.
    v.pessoas_informadas = q.logico(QStringLiteral("pessoas_informadas"));
    v.desconto_venda = q.decimal(QStringLiteral("desconto_venda"));
    v.acrescimo_venda = q.decimal(QStringLiteral("acrescimo_venda"));
    v.valor_antecipado = q.decimal(QStringLiteral("valor_antecipado"));
    v.cpf_cliente = q.texto(QStringLiteral("cpf_cliente"));
    v.cpf_venda = q.texto(QStringLiteral("cpf_venda"));
    // Kept as a QVariant so that a sale without a customer stays null and is not mistaken for a
    // customer with key 0.
    v.cli_001 = q.nulo(QStringLiteral("cli_001")) ? QVariant() : QVariant(q.inteiro(QStringLiteral("cli_001")));
    v.nome_cliente = q.texto(QStringLiteral("nome_cliente"));
    v.nome_cadastro_cliente = q.texto(QStringLiteral("nome_cadastro_cliente"));
    v.endereco_cliente = q.texto(QStringLiteral("endereco_cliente"));
    // Three states: null, false and true. Reading it straight as a bool would lose the first.
    v.b_taxa_entrega = q.nulo(QStringLiteral("b_taxa_entrega")) ? QVariant()
                                                                : QVariant(q.logico(QStringLiteral("b_taxa_entrega")));
    v.observacoes = q.texto(QStringLiteral("observacoes"));
    v.numero_cupom = q.inteiro(QStringLiteral("numero_cupom"));
    v.id_orcamento = q.inteiro(QStringLiteral("id_orcamento"));
    v.id_formapgto_orcamento = q.inteiro(QStringLiteral("id_formapgto_orcamento"));
    v.nro_itens = q.inteiro(QStringLiteral("nro_itens"));
    v.total_itens = q.decimal(QStringLiteral("total_itens"));
    v.valor_desconto_itens = q.decimal(QStringLiteral("valor_desconto_itens"));
    v.usu_002 = q.texto(QStringLiteral("usu_002"));
    v.nome_vendedor = v.usu_002;
    v.nome_vendendor = q.texto(QStringLiteral("usu_003"));
    v.vendedor = q.texto(QStringLiteral("vendedor"));
}

}  // namespace

// Only the header part can return false; asked for the other parts alone, an unknown sale still
// returns true, with empty lists. No transaction is opened here and each part is its own read, so
// a line added between two of them can show in the later one only.
bool LerVenda(TVenda& v, int emp, int id_venda, int partes, plat::Conexao* conexao)
{
    plat::Conexao* c = plat::Conexao::ouPrincipal(conexao);
    // With the header, the advance payments come in its row: one query for both.
    const bool antecipados = partes & Antecipados;
    if (partes & Cabecalho) {
        plat::Consulta q(c);
        abrir(q, antecipados ? kSqlCabecalhoEAntecipados : kSqlSoCabecalho, emp, id_venda);
        // No row means that the sale does not exist or that none of its lines is at status 4, as
        // the query joins on nro_itens > 0. The header must stay the first part read: this return
        // comes before v is touched, and lists loaded earlier would already have been replaced.
        if (q.vazia())
            return false;
        lerCabecalho(v, q);
        if (antecipados)
            v.antecipados = lerAntecipados(q.texto(QStringLiteral("antecipados")));
    } else if (antecipados) {
        plat::Consulta q(c);
        abrir(q, kSqlSoAntecipados, emp, id_venda);
        // An unknown sale and a sale without payments both end as an empty list, which also
        // removes payments left from an earlier read.
        v.antecipados = q.vazia() ? QList<TAntecipadoVenda>() : lerAntecipados(q.texto(QStringLiteral("antecipados")));
    }
    if (partes & Linhas) {
        plat::Consulta q(c);
        abrir(q, kSqlLinhas, emp, id_venda);
        // The same TVenda may be loaded more than once; without the clear, a second read would
        // double the lines.
        v.linhas.clear();
        for (q.primeiro(); !q.fim(); q.proximo()) {
            TLinhaVenda l;
            l.nro_item = q.inteiro(QStringLiteral("nro_item"));
            l.id_material = q.inteiro(QStringLiteral("id_material"));
            l.descricao_item = q.texto(QStringLiteral("descricao_item"));
            l.vlrvenda = q.decimal(QStringLiteral("vlrvenda"));
            l.qtdevenda = q.decimal(QStringLiteral("qtdevenda"));
            l.desconto = q.decimal(QStringLiteral("desconto"));
            l.acrescimo = q.decimal(QStringLiteral("acrescimo"));
            l.valor_total = q.decimal(QStringLiteral("valor_total"));
            l.data_hora_lancamento = q.dataHora(QStringLiteral("data_hora_lancamento"));
            l.id_garcom = q.inteiro(QStringLiteral("id_garcom"));
            l.nome_garcom = q.texto(QStringLiteral("nome_garcom"));
            l.observacao = q.texto(QStringLiteral("observacao"));
            l.item_fracionado = q.inteiro(QStringLiteral("item_fracionado"));
            v.linhas.append(l);
        }
    }
    if (partes & Opcionais) {
        plat::Consulta q(c);
        abrir(q, kSqlOpcionais, emp, id_venda);
        // Cleared for the same reason as the lines. The values appended below go in by position,
        // in the order of TOpcionalVenda's fields.
        v.opcionais.clear();
        for (q.primeiro(); !q.fim(); q.proximo())
            v.opcionais.append({q.inteiro(QStringLiteral("nro_item")), q.inteiro(QStringLiteral("id_opcional")),
                                q.texto(QStringLiteral("descricao")), q.decimal(QStringLiteral("valor"))});
    }
    return true;
}

// What is not charged is set to zero, not just flagged, so CalcularTotais can add the figures
// without testing the flags. With couvert false the prices passed in are ignored.
void DefinirTaxaECouvert(TVenda& v, bool taxa_servico, bool couvert, const Decimal& preco_homem,
                         const Decimal& preco_mulher)
{
    v.taxa_servico = taxa_servico;
    v.couvert = couvert;
    v.valor_tx = taxa_servico ? valores::TaxaServico(v.valor_venda) : Decimal();
    v.couvert_m = couvert ? preco_homem : Decimal();
    v.couvert_f = couvert ? preco_mulher : Decimal();
}

// Takes off v.desconto, the discount of the closing screen. The stored desconto_venda must not be
// used here: valor_venda already has it taken off, and it would count twice.
void CalcularTotais(TVenda& v)
{
    v.total_couvert = valores::Couvert(v.nro_couvert_m, v.couvert_m, v.nro_couvert_f, v.couvert_f);
    v.valor_total_venda = valores::TotalVenda(v.valor_venda, v.total_couvert, v.valor_tx, v.desconto);
    // The payments taken off here come from total_pago_antecipado, which LerVenda does not fill;
    // the caller sets it before this call. The next line leaves them in.
    v.valor_pessoa = valores::ValorPorPessoa(v.valor_total_venda - v.total_pago_antecipado, v.nro_pessoas);
    v.valor_pessoa_total = valores::ValorPorPessoa(v.valor_total_venda, v.nro_pessoas);
}

// Holds neither the service charge nor the cover. A sale of 100 with 30 paid in advance lacks 70;
// with 120 paid in advance the result is negative, −20.
Decimal ValorPendente(const TVenda& v)
{
    return v.valor_venda - v.valor_antecipado;
}

// A null v, when no sale is selected, gives the default figures. The total stays without the
// charge while a_pagar includes it: a sale of 100 with a charge of 10 and 30 in advance shows
// total 100, servico 10 and a_pagar 80.
TTotaisTela TotaisTela(const TVenda* v)
{
    TTotaisTela t;
    if (!v)
        return t;
    t.servico = v->taxa_servico ? v->valor_tx : Decimal();
    t.total = v->valor_venda;
    t.a_pagar = ValorPendente(*v) + t.servico;
    t.antecipado = v->valor_antecipado;
    t.pessoas = v->nro_pessoas;
    return t;
}

// Advance payments are not taken off, unlike a_pagar: a sale of 100 with a charge of 10 and 30
// paid in advance shows 110.
Decimal ValorCelula(const TVenda& v)
{
    return v.taxa_servico ? v.valor_venda + v.valor_tx : v.valor_venda;
}

}  // namespace venda
