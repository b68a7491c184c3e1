/*
 * Runs the delivery desk against the database: listing and colouring orders, finding customers,
 * reading the caller's number from a serial line, editing an order and its items, and sending it
 * out. The writers that touch items share one pattern: open a transaction, lock the order row with
 * travarVenda, write, recompute the total with AtualizaTotalVenda, then confirm. Item and group
 * numbers are drawn as the highest plus one, which relies on that lock. Status 0 is a new order, 8
 * and 19 are open ones and 6 is in transit.
 */
#include "Delivery.h"

#include "ConfigArquivo.h"
#include "ItensVenda.h"
#include "PostagensVenda.h"
#include "RotinasBanco.h"
#include "TiposTrava.h"
#include "Utilitarios.h"

#include <Abortar.h>
#include <Relogio.h>
#include <Sql.h>
#include <Travas.h>

#include <QMap>
#include <QStringList>
#include <algorithm>

using plat::Conexao;
using plat::Consulta;
using plat::Decimal;

namespace delivery {

namespace {

// A Decimal is not a type QVariant takes by itself, so it is wrapped before it can be bound as a
// parameter.
QVariant Dec(const Decimal& d)
{
    return QVariant::fromValue(d);
}

// Rounds to two places with ties going to the even digit: 0.125 becomes 0.12 and 0.135 becomes
// 0.14. Amounts computed here pass through it before they are stored, so changing the tie rule
// changes stored totals.
Decimal centavos(const Decimal& v)
{
    return v.arredondado(2, Decimal::Arredondamento::MeioParaPar);
}

// Binds each map entry under its key, so the keys must match the parameter names in the statement.
// ExcluirVenda and Despachar read the result as the number of rows touched.
int executar(Conexao* c, const QString& sql, const QVariantMap& valores)
{
    Consulta q(c);
    q.definirSQL(sql);
    for (auto it = valores.cbegin(); it != valores.cend(); ++it)
        q.parametro(it.key(), it.value());
    return q.executar();
}

// Reads the first column of the first row and answers 0 when there is no row, so a caller cannot
// tell a stored 0 from a missing record.
int inteiro(Conexao* c, const QString& sql, const QVariantMap& valores)
{
    Consulta q(c);
    q.definirSQL(sql);
    for (auto it = valores.cbegin(); it != valores.cend(); ++it)
        q.parametro(it.key(), it.value());
    q.abrir();
    return q.vazia() ? 0 : plat::VariantInteiro(q.valor(0));
}

// A list of item numbers as one bound value: the statement reads it with cast(… as integer[]).
QString arranjo(const QList<int>& numeros)
{
    // Writes the numbers as a PostgreSQL array literal: 3, 5 and 7 become {3,5,7}. An empty list
    // becomes {}, which = any(...) matches with no row, so the statement stays valid.
    QStringList t;
    for (int n : numeros)
        t << QString::number(n);
    return QStringLiteral("{%1}").arg(t.join(QLatin1Char(',')));
}

// Holds the order row for the transaction; its status, or nothing when the order is gone.
std::optional<int> travarVenda(Conexao* c, int emp, int id_venda)
{
    // The "for update" lock lasts only as long as the surrounding transaction, so the caller must
    // have opened one on this same connection. Until it ends, another terminal that locks the same
    // order waits here, which is what makes the later reads of the highest item and group numbers
    // hold. A null status is read as 0, the status of a new order.
    Consulta q(c);
    q.definirSQL(QStringLiteral("select coalesce(sit_001, 0) as sit_001 from venda where emp_001=:emp and ven_001=:id_venda for update"));
    q.parametro(QStringLiteral("emp"), emp);
    q.parametro(QStringLiteral("id_venda"), id_venda);
    q.abrir();
    if (q.vazia())
        return std::nullopt;
    return q.inteiro(QStringLiteral("sit_001"));
}

// An order can be edited while it is new (0), in process (8) or scheduled (19). A missing row
// counts as not open, so callers need no separate test for it; an order in transit (6) is refused
// too.
bool aberta(const std::optional<int>& sit)
{
    return sit && (*sit == 0 || *sit == 8 || *sit == 19);
}

// Turns minutes into hours and minutes with two digits each: 135 gives 02:15. Hours do not roll
// over into days, so 6000 gives 100:00. A missing value gives an empty text, and a negative one,
// possible when a timestamp lies ahead of the database clock, shows as 00:00.
QString minutosTexto(const std::optional<int>& m)
{
    if (!m)
        return {};
    const int v = std::max(0, *m);
    return QStringLiteral("%1:%2").arg(v / 60, 2, 10, QLatin1Char('0')).arg(v % 60, 2, 10, QLatin1Char('0'));
}

// Keeps null apart from 0: for the elapsed times, null means the moment never came, while 0 means
// it came just now. minutosTexto and CorDaLinha both rely on the difference.
std::optional<int> inteiroOuNulo(const Consulta& q, const QString& campo)
{
    if (q.nulo(campo))
        return std::nullopt;
    return q.inteiro(campo);
}

// A line of the order as the editor and the copies write it: the item's product, quantity, price,
// printer and size, its split group (none: a whole item) and this terminal's name.
venda::TNovaLinha linhaDoPedido(const TItemDelivery& item, int nro_item, const Decimal& total, const QVariant& grupo)
{
    // LinhaDoProduto fills the basic line and only known extras are put over it. An empty size or
    // a null group leaves the field as that function set it, so a whole item is not given a group
    // number by mistake.
    venda::TNovaLinha l = venda::LinhaDoProduto(nro_item, item.id_material, item.quantidade, item.valor_unit, total);
    l.cod_impressora = item.cod_impressora;
    if (!item.tamanho.isEmpty())
        l.tamanho = item.tamanho;
    l.b_venda_tamanho = item.b_venda_tamanho;
    if (!grupo.isNull())
        l.item_fracionado = grupo.toInt();
    l.computador = NomeComputador();
    return l;
}

// One line of the order: the promotion of delivery sales on what the line costs (a split part's share,
// not quantity × price).
int inserirLinha(Conexao* c, int emp, int id_venda, const TItemDelivery& item, const Decimal& valor_total,
                 const QVariant& grupo, int nro_item)
{
    // Without a promotion the discount stays zero and the total is the amount passed in.
    // BuscarDescontoPromocao fills percentual only for the branch where it answers true, so the
    // value is not used elsewhere.
    Decimal desconto;
    Decimal total = valor_total;
    Decimal percentual;
    if (BuscarDescontoPromocao(QStringLiteral("D"), item.id_categoria, item.id_material, percentual, c)) {
        if (grupo.isNull()) {
            // For a whole item the discount is worked out again from unit price and quantity, and
            // the total from that calculation replaces the amount the caller passed.
            const DescontoItem d = CalcularDescontoItem(item.valor_unit, item.quantidade, Decimal(), percentual);
            desconto = d.desconto;
            total = d.total;
        } else {
            // A split part is discounted on its own share. With a share of 33.33 and 10 percent,
            // 33.33 × 0.1 = 3.333 is rounded to 3.33, and the total is 30.00. Rounding the
            // discount before subtracting keeps discount and total adding up to the share.
            desconto = centavos(valor_total * percentual.dividido(Decimal(100), 6));
            total = valor_total - desconto;
        }
    }
    venda::TNovaLinha l = linhaDoPedido(item, nro_item, centavos(total), grupo);
    // The note is cut to 200 characters, the same limit SalvarVenda applies to the order's note.
    l.observacao = item.observacao.left(200);
    l.desconto = centavos(desconto);
    l.b_70pc_valor_unit = item.b_70pc_valor_unit;
    venda::InserirItemVenda(*c, emp, id_venda, l);
    return nro_item;
}

// Cancelled lines count too, as there is no filter on status, so the number of a cancelled line is
// not given out again while its row exists. An order without lines gives 0, which makes the first
// item 1. Call it only with the order row locked, or two terminals could draw the same number.
int maiorItem(Conexao* c, int emp, int id_venda)
{
    return inteiro(c, QStringLiteral("select coalesce(max(ite_001), 0) from vendaitem where ven_001=:id_venda and emp_001=:emp"),
                   {{QStringLiteral("emp"), emp}, {QStringLiteral("id_venda"), id_venda}});
}

// Split groups are numbered within the order, starting at 1 because max over no groups is null and
// becomes 0. As with maiorItem, the order row must be locked until the new lines are written.
int proximoGrupo(Conexao* c, int emp, int id_venda)
{
    return inteiro(c,
                   QStringLiteral("select coalesce(max(item_fracionado), 0) + 1 from vendaitem where ven_001=:id_venda and emp_001=:emp"),
                   {{QStringLiteral("emp"), emp}, {QStringLiteral("id_venda"), id_venda}});
}

// Looks for the fee in three steps: the one of the customer's neighbourhood, then the company's
// default, then 0.00. A neighbourhood whose fee is null falls through to the default, while one
// with a fee of 0 keeps delivery free. An unknown customer gives zero.
Decimal taxaCliente(Conexao* c, int emp, int id_cliente)
{
    Consulta q(c);
    q.definirSQL(QStringLiteral(
        "select coalesce((select b.bai_003 from bairro b where b.emp_001 = cl.emp_001 and b.bai_001 = cl.bai_001), "
        " (select e.taxadeliverypadrao from empresas e where e.emp_001 = cl.emp_001), 0.00) as taxa "
        "from clientes cl where cl.emp_001 = :emp and cl.cli_001 = :cli"));
    q.parametro(QStringLiteral("emp"), emp);
    q.parametro(QStringLiteral("cli"), id_cliente);
    q.abrir();
    return q.vazia() ? Decimal() : q.decimal(QStringLiteral("taxa"));
}

}  // namespace

QString MensagemSituacaoAlterada()
{
    return QStringLiteral("A situação desta venda foi alterada em outro terminal!");
}

QString MensagemVendaNaoAberta()
{
    return QStringLiteral("A venda não está aberta!");
}

// ---------------------------------------------------------------------------------------------------
// The desk's list

QString SqlListaVendas(Estado estado)
{
    // The state only picks one more condition, added after the part of the where clause that all
    // lists share; the sole parameter is :id_empresa. The troco column is the advance payments
    // less the order total: 50.00 paid on 42.00 gives 8.00, and nothing paid gives -42.00. Rows
    // are sorted by scheduled date, and PostgreSQL puts those without a date last.
    QString condicao;
    switch (estado) {
    case Estado::EmProcesso:
        condicao = QStringLiteral("v.sit_001 = 8");
        break;
    case Estado::EmTransito:
        condicao = QStringLiteral("v.sit_001 = 6");
        break;
    // Being scheduled takes both the status and the type here, whereas the other two lists go by
    // status alone and accept either type the shared clause admits.
    case Estado::EmAgendamento:
        condicao = QStringLiteral("v.sit_001 = 19 and v.ven_024 = 'E'");
        break;
    }
    // The literal types and statuses keep the open-sale indexes serving the list.
    return QStringLiteral(
        "select v.ven_001 as id_venda, v.ven_029 as nro_venda, cl.cli_002 as nome_cliente, v.ven_004 as data_hora, "
        " v.ven_024 as tipo_venda, "
        " round(extract(epoch from (localtimestamp - v.ven_004)) / 60)::integer as minutos, "
        " round(extract(epoch from (localtimestamp - v.data_saida)) / 60)::integer as minutos_saida, "
        " v.sit_001, u.usu_002 as nome_entregador, v.data_saida, "
        " case when v.b_taxa_entrega is true then '' else 'SIM' end as retirada_balcao, "
        " coalesce(v.ven_009, 0) as valor_venda, cl.cli_012 as telefone1, cl.cli_013 as telefone2, cl.celular1, "
        " cl.celular2, cl.cli_014 as celular3, "
        " coalesce((select sum(p.valor) from venda_pag_antecipado p where p.id_empresa = v.emp_001 "
        "   and p.id_venda = v.ven_001), 0) - coalesce(v.ven_009, 0) as troco, "
        " v.data_agendamento, v.hora_agendamento, v.ven_027 as observacao, cl.cep_003 "
        "from venda v "
        " left join clientes cl on cl.cli_001 = v.cli_001 and cl.emp_001 = v.emp_001 "
        " left join usuarios u on u.usu_001 = v.id_entregador "
        "where v.emp_001 = :id_empresa and v.ven_024 in ('D', 'E') and v.sit_001 in (6, 8, 19) and ")
           + condicao + QStringLiteral(" order by v.data_agendamento, v.ven_029");
}

// Three filtered counts in one pass over the same rows spare three queries. The outer where clause
// repeats the types and statuses of the filters, so a status added to a filter must be added there
// as well or it would count nothing.
QString SqlContadores()
{
    return QStringLiteral(
        "select count(*) filter (where ven_024 = 'D' and sit_001 = 8) as processo, "
        " count(*) filter (where ven_024 = 'D' and sit_001 = 6) as transito, "
        " count(*) filter (where ven_024 = 'E' and sit_001 = 19) as agendamento "
        "from venda where emp_001 = :emp and ven_024 in ('D', 'E') and sit_001 in (6, 8, 19)");
}

// Returns the orders in the sequence the SQL gives them. The elapsed times are computed by the
// database clock at the moment of the query, so a screen has to call this again to see them
// advance.
QList<TLinhaDelivery> ListarVendas(int emp, Estado estado, Conexao* conexao)
{
    Consulta q(Conexao::ouPrincipal(conexao));
    q.definirSQL(SqlListaVendas(estado));
    q.parametro(QStringLiteral("id_empresa"), emp);
    q.abrir();
    QList<TLinhaDelivery> r;
    for (q.primeiro(); !q.fim(); q.proximo()) {
        TLinhaDelivery l;
        l.id_venda = q.inteiro(QStringLiteral("id_venda"));
        l.nro_venda = q.inteiro(QStringLiteral("nro_venda"));
        l.nome_cliente = q.texto(QStringLiteral("nome_cliente"));
        l.data_hora = q.dataHora(QStringLiteral("data_hora"));
        l.tipo_venda = q.texto(QStringLiteral("tipo_venda"));
        // minutos_saida is null until the order has a departure time, and stays an empty optional
        // instead of becoming 0.
        l.minutos = inteiroOuNulo(q, QStringLiteral("minutos"));
        l.minutos_saida = inteiroOuNulo(q, QStringLiteral("minutos_saida"));
        // The display texts are derived from the optionals just read, so a missing time gives an
        // empty text and not 00:00.
        l.minutos_desc = minutosTexto(l.minutos);
        l.minutos_saida_desc = minutosTexto(l.minutos_saida);
        l.sit_001 = q.inteiro(QStringLiteral("sit_001"));
        l.nome_entregador = q.texto(QStringLiteral("nome_entregador"));
        l.data_saida = q.dataHora(QStringLiteral("data_saida"));
        l.retirada_balcao = q.texto(QStringLiteral("retirada_balcao"));
        l.valor_venda = q.decimal(QStringLiteral("valor_venda"));
        l.telefone1 = q.texto(QStringLiteral("telefone1"));
        l.telefone2 = q.texto(QStringLiteral("telefone2"));
        l.celular1 = q.texto(QStringLiteral("celular1"));
        l.celular2 = q.texto(QStringLiteral("celular2"));
        l.celular3 = q.texto(QStringLiteral("celular3"));
        l.troco = q.decimal(QStringLiteral("troco"));
        l.data_agendamento = q.data(QStringLiteral("data_agendamento"));
        l.hora_agendamento = q.hora(QStringLiteral("hora_agendamento"));
        l.observacao = q.texto(QStringLiteral("observacao"));
        l.cep_003 = q.texto(QStringLiteral("cep_003"));
        r.append(l);
    }
    return r;
}

TContadores Contadores(int emp, Conexao* conexao)
{
    // The query is an aggregate without grouping, so it gives exactly one row even with no orders,
    // and its values can be read without testing for an empty result.
    Consulta q(Conexao::ouPrincipal(conexao));
    q.definirSQL(SqlContadores());
    q.parametro(QStringLiteral("emp"), emp);
    q.abrir();
    return {q.inteiro(QStringLiteral("processo")), q.inteiro(QStringLiteral("transito")),
            q.inteiro(QStringLiteral("agendamento"))};
}

// The tests run from strongest to weakest and the first hit decides. An order for pickup is blue
// however long it has waited. For the others the limits belong to the higher colour: 14 minutes is
// still Zebra, 15 is green, 30 yellow, 44 still yellow and 45 red. Moving a lower limit above a
// higher one would hide the later colours.
Cor CorDaLinha(const QString& retirada_balcao, const std::optional<int>& minutos)
{
    if (!retirada_balcao.isEmpty())
        return Cor::Azul;
    if (!minutos)
        return Cor::Zebra;
    if (*minutos >= 45)
        return Cor::Vermelho;
    if (*minutos >= 30)
        return Cor::Amarelo;
    if (*minutos >= 15)
        return Cor::Verde;
    return Cor::Zebra;
}

// Values are written as 0xRRGGBB, so 0xFF6464 is mostly red. Zebra leaves the switch and shares
// the final return with any value not listed, which means the function always yields a colour.
unsigned CorRgb(Cor cor)
{
    switch (cor) {
    case Cor::Azul:
        return 0x6CB3FF;
    case Cor::Vermelho:
        return 0xFF6464;
    case Cor::Amarelo:
        return 0xFFFF32;
    case Cor::Verde:
        return 0x64FF64;
    case Cor::Zebra:
        break;
    }
    return 0xE8F3FF;
}

// Filters rows already loaded, without going back to the database. An empty text accepts each row.
// Names match in any part and ignore case; telephones match in any part exactly as they are
// stored, punctuation included.
bool CombinaFiltro(const TLinhaDelivery& l, const QString& texto)
{
    if (texto.isEmpty())
        return true;
    if (l.nome_cliente.toUpper().contains(texto.toUpper()))
        return true;
    for (const QString* t : {&l.telefone1, &l.telefone2, &l.celular1, &l.celular2, &l.celular3})
        if (t->contains(texto))
            return true;
    return false;
}

// ---------------------------------------------------------------------------------------------------
// Customers

QList<TClienteBusca> BuscarClientes(int emp, const QString& tipo, const QString& filtro, Conexao* conexao)
{
    // Searches by telephone when tipo is "T" and by name for any other value. The matching
    // condition is spliced into the SQL, while the text typed by the user is bound as a parameter.
    Consulta q(Conexao::ouPrincipal(conexao));
    // Strips hyphens, spaces and parentheses from the stored number before comparing, so (11)
    // 5555-0100 is compared as 1155550100. The filter gets no such treatment here, so the caller
    // has to pass it without punctuation. The column name goes straight into the SQL and must be a
    // literal from this code.
    const auto limpo = [](const char* coluna) {
        return QStringLiteral("upper(translate(coalesce(%1, ''), '- ()', '')) like upper(:filtro)").arg(QLatin1String(coluna));
    };
    const QString condicao = tipo == QLatin1String("T")
                                 ? QStringLiteral("(%1 or %2 or %3 or %4 or %5)")
                                       .arg(limpo("cli_012"), limpo("cli_013"), limpo("cli_014"), limpo("celular1"),
                                            limpo("celular2"))
                                 : QStringLiteral("upper(cli_002) like upper(:filtro)");
    // Customers in status 4 and 5 are both returned, and the status and blocking note travel with
    // each row so that the caller can tell them apart.
    q.definirSQL(QStringLiteral(
        "select cli_001, emp_001, cli_002 as nome, cli_012 as telefone1, cli_013 as telefone2, celular1, celular2, "
        " cli_014 as celular3, cep_004 as endereco, cli_008 as endereco_numero, cli_009 as complemento, "
        " cep_003 as bairro, cidade_desc as cidade, cep_002 as cep, 0.00 as credito_cliente, sit_001 as status, obs_bloqueio "
        "from clientes where sit_001 in (4, 5) and emp_001 = :emp and ")
                 + condicao + QStringLiteral(" order by cli_002"));
    q.parametro(QStringLiteral("emp"), emp);
    // The wildcards on both sides find the text anywhere in the field. An empty filter becomes %%,
    // which matches any name that is not null.
    q.parametro(QStringLiteral("filtro"), QStringLiteral("%") + filtro + QStringLiteral("%"));
    q.abrir();
    QList<TClienteBusca> r;
    for (q.primeiro(); !q.fim(); q.proximo()) {
        TClienteBusca c;
        c.cli_001 = q.inteiro(QStringLiteral("cli_001"));
        c.emp_001 = q.inteiro(QStringLiteral("emp_001"));
        c.nome = q.texto(QStringLiteral("nome"));
        c.telefone1 = q.texto(QStringLiteral("telefone1"));
        c.telefone2 = q.texto(QStringLiteral("telefone2"));
        c.celular1 = q.texto(QStringLiteral("celular1"));
        c.celular2 = q.texto(QStringLiteral("celular2"));
        c.celular3 = q.texto(QStringLiteral("celular3"));
        c.endereco = q.texto(QStringLiteral("endereco"));
        c.endereco_numero = q.texto(QStringLiteral("endereco_numero"));
        c.complemento = q.texto(QStringLiteral("complemento"));
        c.bairro = q.texto(QStringLiteral("bairro"));
        c.cidade = q.texto(QStringLiteral("cidade"));
        c.cep = q.texto(QStringLiteral("cep"));
        c.credito_cliente = q.decimal(QStringLiteral("credito_cliente"));
        c.status = q.inteiro(QStringLiteral("status"));
        c.obs_bloqueio = q.texto(QStringLiteral("obs_bloqueio"));
        r.append(c);
    }
    return r;
}

// Reads the customer in any status, so the caller decides what to do with a blocked one by looking
// at sit_001 and obs_bloqueio. nro_vendas counts the customer's sales in status 1 and adds one for
// the order at hand: four such sales give 5. An unknown customer gives nothing.
std::optional<TClienteDelivery> LerCliente(int emp, int id_cliente, Conexao* conexao)
{
    Conexao* c = Conexao::ouPrincipal(conexao);
    Consulta q(c);
    q.definirSQL(QStringLiteral(
        "select cl.cli_001, cl.cli_002 as nome, cl.cli_012 as telefone1, cl.cli_013 as telefone2, cl.celular1, cl.celular2, "
        " cl.cli_014 as celular3, cl.cep_004 as endereco, cl.cli_008 as endereco_numero, cl.cli_009 as endereco_complemento, "
        " cl.cep_003 as bairro, cl.cidade_desc as cidade, cl.cep_002 as cep, cl.cli_007 as endereco_referencia, "
        " coalesce(cl.pontos_atuais, 0) as pontos_atuais, cl.cli_004, coalesce(cl.sit_001, 0) as sit_001, cl.obs_bloqueio, "
        " (select count(*) from venda v where v.emp_001 = cl.emp_001 and v.cli_001 = cl.cli_001 and v.sit_001 = 1) + 1 "
        "   as nro_vendas "
        "from clientes cl where cl.emp_001 = :emp and cl.cli_001 = :cli"));
    q.parametro(QStringLiteral("emp"), emp);
    q.parametro(QStringLiteral("cli"), id_cliente);
    q.abrir();
    if (q.vazia())
        return std::nullopt;
    TClienteDelivery r;
    r.cli_001 = q.inteiro(QStringLiteral("cli_001"));
    r.nome = q.texto(QStringLiteral("nome"));
    r.telefone1 = q.texto(QStringLiteral("telefone1"));
    r.telefone2 = q.texto(QStringLiteral("telefone2"));
    r.celular1 = q.texto(QStringLiteral("celular1"));
    r.celular2 = q.texto(QStringLiteral("celular2"));
    r.celular3 = q.texto(QStringLiteral("celular3"));
    r.endereco = q.texto(QStringLiteral("endereco"));
    r.endereco_numero = q.texto(QStringLiteral("endereco_numero"));
    r.endereco_complemento = q.texto(QStringLiteral("endereco_complemento"));
    r.bairro = q.texto(QStringLiteral("bairro"));
    r.cidade = q.texto(QStringLiteral("cidade"));
    r.cep = q.texto(QStringLiteral("cep"));
    r.endereco_referencia = q.texto(QStringLiteral("endereco_referencia"));
    r.pontos_atuais = q.inteiro(QStringLiteral("pontos_atuais"));
    r.nro_vendas = q.inteiro(QStringLiteral("nro_vendas"));
    r.cli_004 = q.texto(QStringLiteral("cli_004"));
    r.sit_001 = q.inteiro(QStringLiteral("sit_001"));
    r.obs_bloqueio = q.texto(QStringLiteral("obs_bloqueio"));
    // The fee follows the rule a new order uses, on the same connection, so the amount shown for
    // the customer agrees with what NovaVenda would store at that moment.
    r.taxa_delivery = taxaCliente(c, emp, id_cliente);
    return r;
}

// ---------------------------------------------------------------------------------------------------
// Caller identification

TConfigPortaChamada TConfigPortaChamada::Ler(const QString& arquivo)
{
    // Only fetches the six texts; checking and converting them is left to DeTextos, which can
    // therefore be used without a configuration file.
    auto texto = [&arquivo](const char* chave) { return LerConfigTexto(QString::fromLatin1(chave), arquivo); };
    return DeTextos(texto("EDPORTAIDCHAMADA"), texto("CBBAUDIDCHAMADA"), texto("CBDATABIDCHAMADA"),
                    texto("CBSTOPIDCHAMADA"), texto("CBPARIDADEIDCHAMADA"), texto("CBFLOWCONTROLIDCHAMADA"));
}

TConfigPortaChamada TConfigPortaChamada::DeTextos(const QString& porta_, const QString& baud_, const QString& bits_,
                                                  const QString& stop_, const QString& paridade_,
                                                  const QString& fluxo_)
{
    // Starts from the default settings and overrides what the texts give. Speed, parity and flow
    // control throw on a value they do not know, while data bits and stop bits fall back to a
    // standard value.
    TConfigPortaChamada c;
    c.porta = porta_.trimmed();
    const QString baud = baud_.trimmed();
    // An empty text keeps the default speed. Text that is not a whole number, such as 9600x, and
    // anything below 50, which includes zero and negative numbers, is refused before a port could
    // be opened with it.
    if (!baud.isEmpty()) {
        bool ok = false;
        c.baud = baud.toInt(&ok);
        if (!ok || c.baud < 50)
            throw plat::Erro(QStringLiteral("Velocidade inválida: %1").arg(baud));
    }
    const QString bits = bits_.trimmed();
    // Only 5, 6 and 7 are looked for; 8 is the answer for anything else, the empty text included.
    c.bits = bits == QLatin1String("5") ? 5 : bits == QLatin1String("6") ? 6 : bits == QLatin1String("7") ? 7 : 8;
    const QString stop = stop_.trimmed();
    // The result is a code and not the number of stop bits: 0 for one, 1 for one and a half and 2
    // for two. An empty or unknown text gives 0.
    c.stop = stop == QLatin1String("2") ? 2 : stop == QLatin1String("1.5") ? 1 : 0;
    const QString paridade = paridade_.trimmed();
    // The keys are compared letter for letter, so "even" is not found and is refused below, while
    // "Even" gives E.
    static const QMap<QString, QChar> paridades = {{QStringLiteral("None"), QLatin1Char('N')},
                                                   {QStringLiteral("Odd"), QLatin1Char('O')},
                                                   {QStringLiteral("Even"), QLatin1Char('E')},
                                                   {QStringLiteral("Mark"), QLatin1Char('M')},
                                                   {QStringLiteral("Space"), QLatin1Char('S')}};
    if (!paridade.isEmpty()) {
        if (!paridades.contains(paridade))
            throw plat::Erro(QStringLiteral("Paridade inválida: %1").arg(paridade));
        c.paridade = paridades.value(paridade);
    }
    // At most one of the three flags gets set. An empty text and "None" both leave them as the
    // defaults have them, and anything else is an error.
    const QString fluxo = fluxo_.trimmed();
    if (fluxo == QLatin1String("Hardware"))
        c.hardflow = true;
    else if (fluxo == QLatin1String("Software"))
        c.softflow = true;
    else if (fluxo == QLatin1String("Custom"))
        c.custom = true;
    else if (!fluxo.isEmpty() && fluxo != QLatin1String("None"))
        throw plat::Erro(QStringLiteral("Controle de fluxo inválido: %1").arg(fluxo));
    return c;
}

// Serial data arrives in arbitrary pieces, so the unfinished part stays in m_buffer between calls:
// "1133" followed by "334444E" gives one entry, 1133334444E, on the second call. One call can also
// return several entries, or none.
QList<QString> TColetorChamada::Receber(const QByteArray& bytes)
{
    QList<QString> r;
    for (const char ch : bytes) {
        // A line end closes the entry and is not kept. Blank entries are dropped, so the second
        // half of a CR LF pair, or a line end right after an E, adds nothing.
        if (ch == '\r' || ch == '\n') {
            const QString t = QString::fromLatin1(m_buffer).trimmed();
            m_buffer.clear();
            if (!t.isEmpty())
                r.append(t);
            continue;
        }
        m_buffer.append(ch);
        // The letter E ends a number at once, without waiting for a line end, and stays in the
        // text because NumeroDaChamada looks for it.
        if (ch == 'E') {
            r.append(QString::fromLatin1(m_buffer).trimmed());
            m_buffer.clear();
        }
    }
    return r;
}

// Hands over what is left in the buffer when no terminator came, and empties it so that the
// leftover is not glued to the next call. Receber already cuts at each E, so this text has none,
// and NumeroDaChamada answers it with an empty number.
std::optional<QString> TColetorChamada::Silencio()
{
    const QString t = QString::fromLatin1(m_buffer).trimmed();
    m_buffer.clear();
    if (t.isEmpty())
        return std::nullopt;
    return t;
}

// Takes what stands before the first E; a text without an E gives an empty number. With ignora_ddd
// the first two characters go as well, so 1133334444E gives 33334444 instead of 1133334444. The
// removal counts characters and does not check that an area code is really there.
QString NumeroDaChamada(const QString& coletado, bool ignora_ddd)
{
    const QString t = coletado.trimmed();
    const int e = t.indexOf(QLatin1Char('E'));
    if (e < 0)
        return {};
    QString n = t.left(e);
    if (ignora_ddd)
        n = n.mid(2);
    return n.trimmed();
}

QString NumeroPrivado()
{
    return QStringLiteral("NÚMERO PRIVADO");
}

// ---------------------------------------------------------------------------------------------------
// The order row

std::optional<TVendaDelivery> LerVenda(int emp, int id_venda, Conexao* conexao)
{
    // Nulls in most numeric columns become 0, so a customer of 0 means the order has none;
    // SalvarVenda turns that back through ChaveOuNula. The scheduled date and time are left
    // without such a default, because an invalid date is how the rest of the code recognises an
    // order that is not scheduled.
    Consulta q(Conexao::ouPrincipal(conexao));
    q.definirSQL(QStringLiteral(
        "select ven_001, emp_001, coalesce(ven_029, 0) as ven_029, coalesce(cli_001, 0) as cli_001, dat_001_1, ven_024, "
        " coalesce(ven_002, 0) as ven_002, coalesce(ven_007, 0) as ven_007, coalesce(ven_008, 0) as ven_008, "
        " coalesce(ven_009, 0) as ven_009, coalesce(sit_001, 0) as sit_001, fn_situacoes(sit_001) as status_desc, "
        " coalesce(usu_001_1, 0) as usu_001_1, coalesce(id_caixa_abertura, 0) as id_caixa_abertura, cpf_cliente, ven_027, "
        " coalesce(b_taxa_entrega, false) as b_taxa_entrega, terminal_abertura, data_agendamento::date as data_agendamento, "
        " hora_agendamento, greatest(fn_total_itens_venda(ven_001, emp_001), 0) as total_itens "
        "from venda where emp_001 = :emp and ven_001 = :id_venda"));
    q.parametro(QStringLiteral("emp"), emp);
    q.parametro(QStringLiteral("id_venda"), id_venda);
    q.abrir();
    if (q.vazia())
        return std::nullopt;
    TVendaDelivery v;
    v.ven_001 = q.inteiro(QStringLiteral("ven_001"));
    v.emp_001 = q.inteiro(QStringLiteral("emp_001"));
    v.nro_venda = q.inteiro(QStringLiteral("ven_029"));
    v.id_cliente = q.inteiro(QStringLiteral("cli_001"));
    v.data_cadastro = q.dataHora(QStringLiteral("dat_001_1"));
    v.tipo_venda = q.texto(QStringLiteral("ven_024"));
    v.venda_orcamento = q.inteiro(QStringLiteral("ven_002"));
    v.desconto = q.decimal(QStringLiteral("ven_007"));
    v.acrescimo = q.decimal(QStringLiteral("ven_008"));
    v.total_venda = q.decimal(QStringLiteral("ven_009"));
    v.sit_001 = q.inteiro(QStringLiteral("sit_001"));
    v.status_desc = q.texto(QStringLiteral("status_desc"));
    v.usu_001_1 = q.inteiro(QStringLiteral("usu_001_1"));
    v.id_caixa_abertura = q.inteiro(QStringLiteral("id_caixa_abertura"));
    v.cpf_cliente = q.texto(QStringLiteral("cpf_cliente"));
    v.observacao = q.texto(QStringLiteral("ven_027"));
    v.b_taxa_entrega = q.logico(QStringLiteral("b_taxa_entrega"));
    v.terminal_abertura = q.texto(QStringLiteral("terminal_abertura"));
    v.data_agendamento = q.data(QStringLiteral("data_agendamento"));
    v.hora_agendamento = q.hora(QStringLiteral("hora_agendamento"));
    v.total_itens = q.decimal(QStringLiteral("total_itens"));
    return v;
}

int NovaVenda(int emp, int id_cliente, const QString& tipo_venda, bool numero_por_caixa, int id_caixa, int id_usuario,
              const QString& terminal, Conexao* conexao)
{
    Conexao* c = Conexao::ouPrincipal(conexao);
    // The key is drawn by InserirComProximoCodigo and handed to the lambda, which must do the
    // insert itself with that key. Everything the row depends on is read inside the lambda on the
    // same connection, so it belongs to the same unit of work.
    return InserirComProximoCodigo(*c, QStringLiteral("venda"), QStringLiteral("ven_001"), emp, QStringLiteral("emp_001"),
                                   [&](int chave) {
        // Under the sale-key lock the key's draw took: two terminals never draw one number either.
        const int numero =
            numero_por_caixa
                ? inteiro(c, QStringLiteral("select coalesce(max(ven_029), 0) + 1 from venda where emp_001 = :emp "
                                            "and ven_024 = 'D' and id_caixa_abertura = :caixa"),
                          {{QStringLiteral("emp"), emp}, {QStringLiteral("caixa"), id_caixa}})
                : chave;
        // Without a customer the fee stays zero and the tax number empty. A tax number is cut to
        // 11 characters, and an empty one is stored as null by the nullif in the insert.
        Decimal taxa;
        QString cpf;
        if (id_cliente > 0) {
            taxa = taxaCliente(c, emp, id_cliente);
            Consulta d(c);
            d.definirSQL(QStringLiteral("select cli_004 from clientes where emp_001 = :emp and cli_001 = :cli"));
            d.parametro(QStringLiteral("emp"), emp);
            d.parametro(QStringLiteral("cli"), id_cliente);
            d.abrir();
            if (!d.vazia())
                cpf = d.texto(QStringLiteral("cli_004")).left(11);
        }
        Consulta q(c);
        // The row is born with status 0, which keeps it off the desk's lists until SalvarVenda
        // opens it. DescartarVendaNova relies on the same status to know what it may remove.
        q.definirSQL(QStringLiteral(
            "insert into venda (ven_001, ven_004, emp_001, ven_002, cli_001, sit_001, ven_023, b_taxa_entrega, usu_001_1, "
            " dat_001_1, ven_009, ven_024, ven_008, id_caixa_abertura, ven_027, cpf_cliente, ven_029, terminal_abertura, "
            " data_agendamento, hora_agendamento, ven_025) "
            "values (:ven_001, localtimestamp, :emp, 0, :cli, 0, 'N', true, :usuario, :data, :total, :tipo, :taxa, :caixa, "
            " null, nullif(:cpf, ''), :numero, :terminal, null, null, null)"));
        q.parametro(QStringLiteral("ven_001"), chave);
        q.parametro(QStringLiteral("emp"), emp);
        q.parametro(QStringLiteral("cli"), ChaveOuNula(id_cliente));
        q.parametro(QStringLiteral("usuario"), id_usuario);
        q.parametro(QStringLiteral("data"), plat::Agora());
        // An order without items costs just its delivery fee, so the total starts equal to the
        // surcharge. That is also what AtualizaTotalVenda would compute: fee 5.00 + items 0.00 -
        // discount 0.00 = 5.00.
        q.parametro(QStringLiteral("total"), Dec(taxa));
        q.parametro(QStringLiteral("tipo"), tipo_venda.toUpper());
        q.parametro(QStringLiteral("taxa"), Dec(taxa));
        q.parametro(QStringLiteral("caixa"), id_caixa);
        q.parametro(QStringLiteral("cpf"), cpf);
        q.parametro(QStringLiteral("numero"), numero);
        q.parametro(QStringLiteral("terminal"), terminal);
        q.executar();
    });
}

// Takes two copies of the order: lida as it was read and atual as the user left it. The difference
// between them decides which columns are written, so lida must be the unmodified copy.
TResultado SalvarVenda(const TVendaDelivery& lida, const TVendaDelivery& atual, bool abrir, Conexao* conexao)
{
    Conexao* c = Conexao::ouPrincipal(conexao);
    plat::Transacao t(c);
    // The status is read under the lock and not taken from either copy, because another terminal
    // may have dispatched or closed the order since. If it is no longer open, the function leaves
    // before writing anything.
    const std::optional<int> sit = travarVenda(c, atual.emp_001, atual.ven_001);
    if (!aberta(sit))
        return TResultado::SituacaoAlterada;

    QStringList colunas;
    QVariantMap valores;
    // Collects a column only if the user changed it, in the form "ven_007 = :ven_007", and binds
    // its value under the same name. A column changed by another terminal in the meantime is
    // therefore kept, unless this user changed it too. Writing all columns each time would put old
    // values back.
    auto mudou = [&](bool diferente, const char* coluna, const QVariant& valor) {
        if (!diferente)
            return;
        const QString nome = QString::fromLatin1(coluna);
        colunas << QStringLiteral("%1 = :%1").arg(nome);
        valores.insert(nome, valor);
    };
    mudou(lida.id_cliente != atual.id_cliente, "cli_001", ChaveOuNula(atual.id_cliente));
    mudou(lida.desconto != atual.desconto, "ven_007", Dec(atual.desconto));
    mudou(lida.acrescimo != atual.acrescimo, "ven_008", Dec(atual.acrescimo));
    mudou(lida.b_taxa_entrega != atual.b_taxa_entrega, "b_taxa_entrega", atual.b_taxa_entrega);
    mudou(lida.observacao != atual.observacao, "ven_027", atual.observacao.left(200));
    mudou(lida.cpf_cliente != atual.cpf_cliente, "cpf_cliente", atual.cpf_cliente.left(11));
    // An invalid date or time means the user cleared the schedule and is written as null. A valid
    // date is stored as the start of its day; the hour has its own column.
    mudou(lida.data_agendamento != atual.data_agendamento, "data_agendamento",
          atual.data_agendamento.isValid() ? QVariant(atual.data_agendamento.startOfDay()) : QVariant());
    mudou(lida.hora_agendamento != atual.hora_agendamento, "hora_agendamento",
          atual.hora_agendamento.isValid() ? QVariant(atual.hora_agendamento) : QVariant());
    // Only a new order becomes open; an order already open keeps the status another terminal gave it.
    if (*sit == 0 && abrir)
        mudou(true, "sit_001", atual.data_agendamento.isValid() ? 19 : 8);
    // With no column collected the statement would have an empty set clause, which is not valid
    // SQL, so it is skipped.
    if (!colunas.isEmpty()) {
        valores.insert(QStringLiteral("ven_001"), atual.ven_001);
        valores.insert(QStringLiteral("emp_001"), atual.emp_001);
        executar(c, QStringLiteral("update venda set %1 where ven_001 = :ven_001 and emp_001 = :emp_001").arg(colunas.join(QStringLiteral(", "))),
                 valores);
    }
    // Runs even if no column changed, because the total also depends on the items. It has to
    // follow the update, since it reads the fee and discount just written.
    AtualizaTotalVenda(atual.emp_001, atual.ven_001, c);
    t.confirmar();
    return TResultado::Gravado;
}

// Copies the order's items and add-ons into memory so that DesfazerEdicao can put them back. It
// sets only the rows and the two keys; the marks of what was inserted or altered are not filled
// here, and without them the undo leaves lines as they are. Take it before the first change.
TInstantaneo TirarInstantaneo(int emp, int id_venda, Conexao* conexao)
{
    Conexao* c = Conexao::ouPrincipal(conexao);
    TInstantaneo s;
    s.emp = emp;
    s.id_venda = id_venda;
    // Each row becomes a map from column name to value, which lets select * work without naming
    // columns. DesfazerEdicao later looks the values up by those names.
    auto ler = [&](const QString& sql, QList<QVariantMap>& destino) {
        Consulta q(c);
        q.definirSQL(sql);
        q.parametro(QStringLiteral("emp"), emp);
        q.parametro(QStringLiteral("id_venda"), id_venda);
        q.abrir();
        for (q.primeiro(); !q.fim(); q.proximo()) {
            QVariantMap linha;
            for (int i = 0; i < q.campos(); ++i)
                linha.insert(q.nomeCampo(i), q.valor(i));
            destino.append(linha);
        }
    };
    ler(QStringLiteral("select * from vendaitem where emp_001 = :emp and ven_001 = :id_venda order by ite_001"), s.itens);
    ler(QStringLiteral("select * from vendaitemopcional where id_empresa = :emp and id_venda = :id_venda "
                       "order by id_vendaitem, id_opcional"),
        s.opcionais);
    return s;
}

// Puts back only what the snapshot says this editor touched: inserted lines are removed, altered
// lines get their old values, and add-ons are restored if any of them changed. Lines written by
// another terminal are in none of these sets and stay. It is all one transaction, so a failure
// does not leave the order half restored.
void DesfazerEdicao(const TInstantaneo& s, Conexao* conexao)
{
    Conexao* c = Conexao::ouPrincipal(conexao);
    plat::Transacao t(c);
    travarVenda(c, s.emp, s.id_venda);
    const QVariantMap chave = {{QStringLiteral("emp"), s.emp}, {QStringLiteral("id_venda"), s.id_venda}};
    // Add-ons go before the lines they belong to, so no add-on is left pointing to a line that is
    // gone.
    if (!s.inseridos.isEmpty()) {
        QVariantMap v = chave;
        v.insert(QStringLiteral("itens"), arranjo(s.inseridos.values()));
        executar(c, QStringLiteral("delete from vendaitemopcional where id_empresa = :emp and id_venda = :id_venda "
                                   "and id_vendaitem = any(cast(:itens as integer[]))"),
                 v);
        executar(c, QStringLiteral("delete from vendaitem where emp_001 = :emp and ven_001 = :id_venda "
                                   "and ite_001 = any(cast(:itens as integer[]))"),
                 v);
    }
    // Gathers all line numbers of the snapshot, altered or not, because the add-ons are restored
    // for the whole set further down.
    QList<int> doInstantaneo;
    for (const QVariantMap& i : s.itens) {
        const int n = plat::VariantInteiro(i.value(QStringLiteral("ite_001")));
        doInstantaneo << n;
        // A line this editor did not alter is skipped, so a change made to it elsewhere is not
        // overwritten with the older value.
        if (!s.alterados.contains(n))
            continue;
        // What this editor's actions write; the print flags stay, so a printed line is not printed again.
        QVariantMap v = chave;
        v.insert(QStringLiteral("n"), n);
        // The names serve as column, map key and parameter at once. A column added here has to be
        // added to the statement below as well, and the other way round.
        for (const char* coluna : {"ite_002", "ite_003", "ite_005", "desconto", "acrescimo", "ite_006", "sit_001",
                                   "id_usuario_cancelamento", "justificativa_cancelamento"})
            v.insert(QString::fromLatin1(coluna), i.value(QString::fromLatin1(coluna)));
        executar(c, QStringLiteral("update vendaitem set ite_002 = :ite_002, ite_003 = :ite_003, ite_005 = :ite_005, "
                                   "desconto = :desconto, acrescimo = :acrescimo, ite_006 = :ite_006, sit_001 = :sit_001, "
                                   "id_usuario_cancelamento = :id_usuario_cancelamento, "
                                   "justificativa_cancelamento = :justificativa_cancelamento "
                                   "where emp_001 = :emp and ven_001 = :id_venda and ite_001 = :n"),
                 v);
    }
    if (s.opcionais_alterados) {
        QVariantMap v = chave;
        v.insert(QStringLiteral("itens"), arranjo(doInstantaneo));
        executar(c, QStringLiteral("delete from vendaitemopcional where id_empresa = :emp and id_venda = :id_venda "
                                   "and id_vendaitem = any(cast(:itens as integer[]))"),
                 v);
        for (const QVariantMap& o : s.opcionais) {
            QVariantMap w = chave;
            w.insert(QStringLiteral("item"), o.value(QStringLiteral("id_vendaitem")));
            w.insert(QStringLiteral("opcional"), o.value(QStringLiteral("id_opcional")));
            executar(c, QStringLiteral("insert into vendaitemopcional (id_empresa, id_venda, id_vendaitem, id_opcional) "
                                       "values (:emp, :id_venda, :item, :opcional)"),
                     w);
        }
    }
    // Comes last, once lines and add-ons are back, so the total is computed from the restored
    // state.
    AtualizaTotalVenda(s.emp, s.id_venda, c);
    t.confirmar();
}

// Removes an order that was started and given up, with its items, add-ons and the advance payments
// that have no register entry.
void DescartarVendaNova(int emp, int id_venda, Conexao* conexao)
{
    Conexao* c = Conexao::ouPrincipal(conexao);
    plat::Transacao t(c);
    const std::optional<int> sit = travarVenda(c, emp, id_venda);
    // Only status 0 may be thrown away. The test is made under the lock, so an order that another
    // terminal has opened, or that no longer exists, is left alone.
    if (!sit || *sit != 0)
        return;
    const QVariantMap v = {{QStringLiteral("emp"), emp}, {QStringLiteral("id_venda"), id_venda}};
    // Dependent rows go first and the order last, because the final delete checks that no advance
    // payment remains.
    executar(c, QStringLiteral("delete from vendaitemopcional where id_empresa = :emp and id_venda = :id_venda"), v);
    executar(c, QStringLiteral("delete from vendaitem where emp_001 = :emp and ven_001 = :id_venda"), v);
    executar(c, QStringLiteral("delete from venda_pag_antecipado where id_empresa = :emp and id_venda = :id_venda "
                               "and id_caixaitem is null"),
             v);
    // An advance payment already in the register keeps its order: the money was taken.
    executar(c, QStringLiteral("delete from venda where emp_001 = :emp and ven_001 = :id_venda and not exists "
                               "(select 1 from venda_pag_antecipado p where p.id_empresa = :emp and p.id_venda = :id_venda)"),
             v);
    t.confirmar();
}

// Answers true only if the row was really removed. False covers both an order that still has an
// item, an advance payment or a closing, and one that does not exist, so the caller cannot tell
// the two apart.
bool ExcluirVenda(int emp, int id_venda, Conexao* conexao)
{
    // One statement: an item, payment or closing written meanwhile keeps the order.
    return executar(Conexao::ouPrincipal(conexao),
                    QStringLiteral("delete from venda where emp_001 = :emp and ven_001 = :id_venda "
                                   "and not exists (select 1 from vendaitem i where i.emp_001 = :emp and i.ven_001 = :id_venda) "
                                   "and not exists (select 1 from venda_pag_antecipado p where p.id_empresa = :emp "
                                   "  and p.id_venda = :id_venda) "
                                   "and not exists (select 1 from encerravenda e where e.emp_001 = :emp and e.ven_001 = :id_venda)"),
                    {{QStringLiteral("emp"), emp}, {QStringLiteral("id_venda"), id_venda}})
           > 0;
}

// Sets status 3 whatever the current one is. The order then drops out of the desk's lists and
// counters, which take 6, 8 and 19, and the item functions refuse it as not open. Its rows stay in
// the database.
void InativarVendaDelivery(int emp, int id_venda, Conexao* conexao)
{
    executar(Conexao::ouPrincipal(conexao), QStringLiteral("update venda set sit_001 = 3 where emp_001 = :emp and ven_001 = :id_venda"),
             {{QStringLiteral("emp"), emp}, {QStringLiteral("id_venda"), id_venda}});
}

// ---------------------------------------------------------------------------------------------------
// Items

TResultadoItem InserirItem(int emp, int id_venda, const TItemDelivery& item, int* nro_item, Conexao* conexao)
{
    // The order is locked first, so the number drawn below, the highest plus one, cannot be taken
    // by another terminal before this line is written.
    Conexao* c = Conexao::ouPrincipal(conexao);
    plat::Transacao t(c);
    if (!aberta(travarVenda(c, emp, id_venda)))
        return TResultadoItem::VendaNaoAberta;
    // The null group marks a whole item. The amount passed is quantity × price in cents, which
    // inserirLinha replaces if a promotion applies.
    const int n = inserirLinha(c, emp, id_venda, item, centavos(item.quantidade * item.valor_unit), QVariant(),
                               maiorItem(c, emp, id_venda) + 1);
    AtualizaTotalVenda(emp, id_venda, c);
    t.confirmar();
    // The caller's variable is written only after the transaction is confirmed, so a failure does
    // not leave it with the number of a line that was not kept.
    if (nro_item)
        *nro_item = n;
    return TResultadoItem::Gravado;
}

TResultadoItem InserirFracionado(int emp, int id_venda, const QList<TItemFracionado>& partes, QList<int>* numeros,
                                 Conexao* conexao)
{
    // All parts go in within one transaction, so an order does not end up with half of a split
    // item.
    Conexao* c = Conexao::ouPrincipal(conexao);
    plat::Transacao t(c);
    if (!aberta(travarVenda(c, emp, id_venda)))
        return TResultadoItem::VendaNaoAberta;
    // Base and group are read once before the loop. Reading them for each part would shift the
    // numbers as lines are written and would give each part a group of its own.
    const int base = maiorItem(c, emp, id_venda);
    const int grupo = proximoGrupo(c, emp, id_venda);
    QList<int> r;
    for (const TItemFracionado& p : partes) {
        TItemDelivery item;
        item.id_material = p.id_material;
        item.quantidade = p.quantidade;
        item.valor_unit = p.valor_unit;
        item.observacao = p.observacao;
        item.cod_impressora = p.cod_impressora;
        item.tamanho = p.tamanho;
        // A part counts as sold by size exactly when its size text is not blank, so there is no
        // separate flag to keep in step.
        item.b_venda_tamanho = !p.tamanho.trimmed().isEmpty();
        item.id_categoria = p.id_categoria;
        item.b_70pc_valor_unit = p.b_70pc_valor_unit;
        r << inserirLinha(c, emp, id_venda, item, p.valor_fracionado, grupo, base + p.nro_item);
    }
    AtualizaTotalVenda(emp, id_venda, c);
    t.confirmar();
    if (numeros)
        *numeros = r;
    return TResultadoItem::Gravado;
}

QList<int> CancelarItem(int emp, int id_venda, int nro_item, int id_usuario, Conexao* conexao)
{
    // Lines are marked with status 2 and not deleted, so their numbers stay taken and the user who
    // cancelled is recorded. An unknown line number changes nothing and gives an empty list.
    Conexao* c = Conexao::ouPrincipal(conexao);
    plat::Transacao t(c);
    travarVenda(c, emp, id_venda);
    Consulta q(c);
    q.definirSQL(QStringLiteral(
        "update vendaitem i set sit_001 = 2, id_usuario_cancelamento = :usuario, ite_006 = 'Cancelamento item  - Delivery' "
        "from vendaitem alvo where alvo.emp_001 = :emp and alvo.ven_001 = :id_venda and alvo.ite_001 = :n "
        " and i.emp_001 = alvo.emp_001 and i.ven_001 = alvo.ven_001 "
        " and (i.ite_001 = alvo.ite_001 or (alvo.item_fracionado is not null and i.item_fracionado = alvo.item_fracionado)) "
        "returning i.ite_001"));
    q.parametro(QStringLiteral("usuario"), id_usuario);
    q.parametro(QStringLiteral("emp"), emp);
    q.parametro(QStringLiteral("id_venda"), id_venda);
    q.parametro(QStringLiteral("n"), nro_item);
    // Opened like a query although it is an update, because the "returning" clause gives back one
    // row per line marked.
    q.abrir();
    QList<int> r;
    for (q.primeiro(); !q.fim(); q.proximo())
        r << q.inteiro(QStringLiteral("ite_001"));
    // PostgreSQL promises no order for returned rows, so they are sorted to give the caller
    // ascending line numbers.
    std::sort(r.begin(), r.end());
    AtualizaTotalVenda(emp, id_venda, c);
    t.confirmar();
    return r;
}

QList<TItemAnterior> ItensVendasAnteriores(int emp, int id_cliente, int id_venda_atual, Conexao* conexao)
{
    // dense_rank gives all lines of one order the same ordem_item without gaps, the newest order
    // being 1, so a list can be grouped by it. The order number breaks ties between equal times;
    // without it two orders could share a rank. Lines with status 0 to 3, such as those marked by
    // CancelarItem, are left out, as is the order being edited.
    Consulta q(Conexao::ouPrincipal(conexao));
    q.definirSQL(QStringLiteral(
        "select (dense_rank() over (order by v.ven_004 desc, v.ven_001 desc))::integer as ordem_item, "
        " left(coalesce(v.ven_029, 0) || ' Data: ' || to_char(v.ven_004, 'DD/MM/YYYY') || ' Total venda: R$ ' || "
        "  replace(to_char(coalesce(v.ven_009, 0), 'FM999999990.00'), '.', ','), 200) as desc_venda, "
        " v.ven_001 as id_venda, coalesce(v.ven_029, 0) as nro_venda, v.ven_004 as data_venda, vi.ite_001 as nro_item, "
        " cl.cli_002 as nome_cliente, vi.ite_002 as qtdevenda, vi.ite_003 as vlrvenda, coalesce(vi.acrescimo, 0) as acrescimo, "
        " coalesce(vi.desconto, 0) as desconto, vi.ite_005 as valor_total, m.mat_003 as descricao_item, vi.ite_006 as observacao, "
        " case when vi.b_venda_tamanho then case vi.tamanho when 'P' then dt.tamanho_p when 'M' then dt.tamanho_m "
        "  when 'G' then dt.tamanho_g when 'GG' then dt.tamanho_gg when 'E' then dt.tamanho_extra end end as desc_tamanho, "
        " vi.mat_001 as id_material, coalesce(vi.item_fracionado, 0) as item_fracionado, "
        " exists (select 1 from vendaitemopcional o where o.id_empresa = vi.emp_001 and o.id_venda = vi.ven_001 "
        "  and o.id_vendaitem = vi.ite_001) as possui_opcional "
        "from venda v "
        " join vendaitem vi on vi.emp_001 = v.emp_001 and vi.ven_001 = v.ven_001 "
        " join materiais m on m.emp_001 = vi.emp_001 and m.mat_001 = vi.mat_001 "
        " left join clientes cl on cl.emp_001 = v.emp_001 and cl.cli_001 = v.cli_001 "
        " left join desc_tamanho_material dt on dt.id_empresa = v.emp_001 "
        "where v.emp_001 = :id_empresa and v.cli_001 = :id_cliente and v.ven_024 = 'D' and v.ven_001 <> :id_venda_atual "
        " and vi.sit_001 not in (0, 1, 2, 3) "
        "order by v.ven_004 desc, v.ven_001 desc, vi.ite_001"));
    q.parametro(QStringLiteral("id_empresa"), emp);
    q.parametro(QStringLiteral("id_cliente"), id_cliente);
    q.parametro(QStringLiteral("id_venda_atual"), id_venda_atual);
    q.abrir();
    QList<TItemAnterior> r;
    for (q.primeiro(); !q.fim(); q.proximo()) {
        TItemAnterior i;
        i.ordem_item = q.inteiro(QStringLiteral("ordem_item"));
        i.desc_venda = q.texto(QStringLiteral("desc_venda"));
        i.id_venda = q.inteiro(QStringLiteral("id_venda"));
        i.nro_venda = q.inteiro(QStringLiteral("nro_venda"));
        i.data_venda = q.dataHora(QStringLiteral("data_venda"));
        i.nro_item = q.inteiro(QStringLiteral("nro_item"));
        i.nome_cliente = q.texto(QStringLiteral("nome_cliente"));
        i.qtdevenda = q.decimal(QStringLiteral("qtdevenda"));
        i.vlrvenda = q.decimal(QStringLiteral("vlrvenda"));
        i.acrescimo = q.decimal(QStringLiteral("acrescimo"));
        i.desconto = q.decimal(QStringLiteral("desconto"));
        i.valor_total = q.decimal(QStringLiteral("valor_total"));
        i.descricao_item = q.texto(QStringLiteral("descricao_item"));
        i.observacao = q.texto(QStringLiteral("observacao"));
        i.desc_tamanho = q.texto(QStringLiteral("desc_tamanho"));
        i.id_material = q.inteiro(QStringLiteral("id_material"));
        // 0 stands for a whole item. Group numbers start at 1, so the two cannot be confused, but
        // a group is unique only within its own order.
        i.item_fracionado = q.inteiro(QStringLiteral("item_fracionado"));
        i.possui_opcional = q.logico(QStringLiteral("possui_opcional"));
        r.append(i);
    }
    return r;
}

// Repeats lines of earlier orders in this one: simples holds whole items by line number,
// fracionados holds split items by group. Product, quantity, size, note, printer and add-ons come
// from the old line, while the price is read from the product as it is now.
TResultadoItem CopiarItensAnteriores(int emp, int id_venda, const QList<ItemVenda>& simples,
                                     const QList<ItemVenda>& fracionados, QList<int>* numeros, Conexao* conexao)
{
    Conexao* c = Conexao::ouPrincipal(conexao);
    plat::Transacao t(c);
    if (!aberta(travarVenda(c, emp, id_venda)))
        return TResultadoItem::VendaNaoAberta;
    // Both counters are read once under the lock and then advanced in memory by the lambda, which
    // captures them by reference. The two calls below thus share one unbroken sequence.
    int n = maiorItem(c, emp, id_venda) + 1;
    int proximo_grupo = proximoGrupo(c, emp, id_venda);
    QList<int> novos;

    // One condition per source order, its items (or groups) as one bound array.
    auto copiar = [&](const QList<ItemVenda>& lista, bool por_grupo) {
        // Collects the wanted numbers per source order. ordem lists each order once, and its
        // positions supply the k that names the parameters below.
        QMap<int, QList<int>> porVenda;
        QList<int> ordem;
        for (const ItemVenda& i : lista) {
            if (!porVenda.contains(i.id_venda))
                ordem << i.id_venda;
            porVenda[i.id_venda] << (por_grupo ? i.item_fracionado : i.item_venda);
        }
        // With nothing selected the SQL would end in an empty pair of brackets, which is not
        // valid, so the query is not built at all.
        if (ordem.isEmpty())
            return;
        QStringList condicoes;
        QVariantMap valores;
        for (int k = 0; k < ordem.size(); ++k) {
            // For the first order and whole items this gives (vi.ven_001 = :v0 and vi.ite_001 =
            // any(cast(:i0 as integer[]))). Filling %1 replaces both of its occurrences, so the
            // order and its list carry the same index.
            condicoes << QStringLiteral("(vi.ven_001 = :v%1 and %2 = any(cast(:i%1 as integer[])))")
                             .arg(k)
                             .arg(por_grupo ? QStringLiteral("vi.item_fracionado") : QStringLiteral("vi.ite_001"));
            valores.insert(QStringLiteral("v%1").arg(k), ordem.at(k));
            valores.insert(QStringLiteral("i%1").arg(k), arranjo(porVenda.value(ordem.at(k))));
        }
        Consulta q(c);
        q.definirSQL(QStringLiteral(
            "select vi.ven_001, vi.ite_001, vi.mat_001, vi.ite_002, m.mat_008, m.valor_tam_p, m.valor_tam_m, m.valor_tam_g, "
            " m.valor_tam_gg, m.valor_tam_extra, vi.ite_006, coalesce(vi.ite_013, 0) as ite_013, vi.tamanho, "
            " coalesce(vi.b_venda_tamanho, false) as b_venda_tamanho, coalesce(vi.item_fracionado, 0) as item_fracionado, "
            " coalesce(m.cat_001, 0) as cat_001 "
            "from vendaitem vi join materiais m on m.emp_001 = vi.emp_001 and m.mat_001 = vi.mat_001 "
            " join venda v on v.emp_001 = vi.emp_001 and v.ven_001 = vi.ven_001 "
            "where vi.emp_001 = :emp and vi.sit_001 not in (0, 1, 2, 3) and (")
                     + condicoes.join(QStringLiteral(" or "))
                     // The order of the list the items were ticked in: the newest order first.
                     + QStringLiteral(") order by v.ven_004 desc, v.ven_001 desc, vi.ite_001"));
        q.parametro(QStringLiteral("emp"), emp);
        for (auto it = valores.cbegin(); it != valores.cend(); ++it)
            q.parametro(it.key(), it.value());
        q.abrir();
        // Maps a source order and its group to the new group. The order must be part of the key,
        // because group 1 of one order and group 1 of another are different items: if the next
        // free group is 3, they become 3 and 4. Using the group alone would merge them into one
        // split item.
        QMap<QPair<int, int>, int> grupos;
        for (q.primeiro(); !q.fim(); q.proximo()) {
            TItemDelivery item;
            item.id_material = q.inteiro(QStringLiteral("mat_001"));
            item.quantidade = q.decimal(QStringLiteral("ite_002"));
            item.observacao = q.texto(QStringLiteral("ite_006"));
            item.cod_impressora = q.inteiro(QStringLiteral("ite_013"));
            item.tamanho = q.texto(QStringLiteral("tamanho")).trimmed();
            item.b_venda_tamanho = q.logico(QStringLiteral("b_venda_tamanho"));
            const QString& tam = item.tamanho;
            // Without sale by size the plain price applies. Otherwise the size picks its own price
            // column, and a size other than P, M, G or GG takes the extra one.
            const char* coluna = !item.b_venda_tamanho ? "mat_008"
                                 : tam == QLatin1String("P")  ? "valor_tam_p"
                                 : tam == QLatin1String("M")  ? "valor_tam_m"
                                 : tam == QLatin1String("G")  ? "valor_tam_g"
                                 : tam == QLatin1String("GG") ? "valor_tam_gg"
                                                              : "valor_tam_extra";
            item.valor_unit = q.decimal(QString::fromLatin1(coluna));
            QVariant grupo;
            if (por_grupo) {
                const QPair<int, int> origem{q.inteiro(QStringLiteral("ven_001")), q.inteiro(QStringLiteral("item_fracionado"))};
                // The first part met of a source group draws the new number and the remaining
                // parts reuse it, so the group stays together.
                if (!grupos.contains(origem))
                    grupos.insert(origem, proximo_grupo++);
                grupo = grupos.value(origem);
            }
            // Copies take today's price as they are; no promotion recomputed over a copy.
            venda::TNovaLinha l = linhaDoPedido(item, n, centavos(item.quantidade * item.valor_unit), grupo);
            l.observacao = item.observacao;
            l.desconto = Decimal(0);
            venda::InserirItemVenda(*c, emp, id_venda, l);
            // Copies the add-ons inside the database, from the source line to the line just
            // inserted. It runs after the insert so that the new line exists before anything
            // refers to it; a source line without add-ons copies nothing.
            executar(c, QStringLiteral("insert into vendaitemopcional (id_empresa, id_venda, id_vendaitem, id_opcional) "
                                       "select :emp, :id_venda, :n, o.id_opcional from vendaitemopcional o "
                                       "where o.id_empresa = :emp and o.id_venda = :origem and o.id_vendaitem = :item "
                                       "order by o.id_opcional"),
                     {{QStringLiteral("emp"), emp},
                      {QStringLiteral("id_venda"), id_venda},
                      {QStringLiteral("n"), n},
                      {QStringLiteral("origem"), q.inteiro(QStringLiteral("ven_001"))},
                      {QStringLiteral("item"), q.inteiro(QStringLiteral("ite_001"))}});
            novos << n;
            ++n;
        }
    };
    // Split items go first and so get the lower numbers: with 4 lines already there, two parts
    // become 5 and 6 and the next whole item 7.
    copiar(fracionados, true);
    copiar(simples, false);
    AtualizaTotalVenda(emp, id_venda, c);
    t.confirmar();
    if (numeros)
        *numeros = novos;
    return TResultadoItem::Gravado;
}

// Carries a discount in money over to a changed base at the same rate: 10.00 on 80.00 becomes
// 600.00 / 80.00 = 7.50 on 60.00. A discount or new base of zero or less gives zero.
Decimal DescontoProporcional(const Decimal& desconto, const Decimal& base_anterior, const Decimal& base_nova)
{
    if (desconto.sinal() <= 0)
        return Decimal();
    if (base_nova.sinal() <= 0)
        return Decimal();
    // Multiplying before dividing keeps the share exact; only the cents are rounded.
    Decimal novo = base_anterior.sinal() > 0 ? centavos((desconto * base_nova).dividido(base_anterior, 6)) : desconto;
    // The discount may not exceed what it is taken from. This matters when the previous base was
    // zero and the discount is kept as it was: 10.00 on a new base of 8.00 becomes 8.00.
    if (novo > base_nova)
        novo = base_nova;
    return novo;
}

// Stores fee + items - discount: 5.00 + 60.00 - 10.00 = 55.00. The greatest function treats a null
// or negative item total as 0. It neither locks nor confirms anything itself, so callers that
// changed items pass their own connection and call it before confirming; otherwise the total would
// not be part of the same transaction.
void AtualizaTotalVenda(int emp, int id_venda, Conexao* conexao)
{
    executar(Conexao::ouPrincipal(conexao),
             QStringLiteral("update venda set ven_009 = coalesce(ven_008, 0) + greatest(fn_total_itens_venda(ven_001, emp_001), 0) "
                            " - coalesce(ven_007, 0) where ven_001 = :id_venda and emp_001 = :emp"),
             {{QStringLiteral("id_venda"), id_venda}, {QStringLiteral("emp"), emp}});
}

// ---------------------------------------------------------------------------------------------------
// Dispatch

bool Despachar(int emp, int id_venda, int id_entregador, Conexao* conexao)
{
    // The status is tested in the update itself, so an order closed or cancelled meanwhile is not
    // sent out and the answer is false. Status 6 is accepted as well, which allows changing the
    // courier of an order already in transit; the departure time then starts again.
    return executar(Conexao::ouPrincipal(conexao),
                    QStringLiteral("update venda set id_entregador = :entregador, sit_001 = 6, data_saida = localtimestamp "
                                   "where emp_001 = :emp and ven_001 = :id_venda and sit_001 in (6, 8, 19)"),
                    {{QStringLiteral("entregador"), id_entregador},
                     {QStringLiteral("emp"), emp},
                     {QStringLiteral("id_venda"), id_venda}})
           > 0;
}

}  // namespace delivery

namespace delivery {

namespace {
// Shared by the whole program and not guarded by a lock here, so install it before other threads
// could use it.
ImpressaoRecibo g_impressao;
}

// Gives back what was installed before, which lets a caller put its own in place for a while and
// restore the previous one afterwards.
ImpressaoRecibo DefinirImpressaoRecibo(ImpressaoRecibo impressao)
{
    ImpressaoRecibo anterior = std::move(g_impressao);
    g_impressao = std::move(impressao);
    return anterior;
}

// Returns a reference to the shared variable and not a copy, so a later call to
// DefinirImpressaoRecibo changes what a kept reference shows.
const ImpressaoRecibo& ImpressaoReciboInstalada()
{
    return g_impressao;
}

}  // namespace delivery
