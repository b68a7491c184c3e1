/*
 * Builds the queries and printouts for a customer's sales history, account movements and
 * birthdays. The history starts from one filter: a shared helper turns it into SQL conditions, a
 * second helper binds the matching values, and the sales, item and total queries all use both, so
 * they cover the same sales. The caller reads the sales and items into maps and hands them to the
 * printout, which pairs them by ven_001. The other two reports pass a query straight to their
 * template, whose column names must match the aliases in the SQL.
 */
#include "RelatoriosClientes.h"

#include <TiposVenda.h>

#include <Sql.h>

#include <QDateTime>

namespace relatorios {

using plat::TAlinhamento;
using plat::TBanda;
using plat::TCelula;

namespace {


// The history's conditions in place of its reserved line.
QString condicoesHistorico(const TFiltroHistorico& f)
{
    // The text starts with " and", so it can only follow an existing where condition, and it
    // expects the sales table under the alias v. Values are left as named parameters. :tipo and
    // :cliente appear only when their filter is set, so a new optional condition here needs the
    // same test in parametrosHistorico.
    QString s = QStringLiteral(" and v.ven_004 >= :dtini and v.ven_004 < :dtfim");
    if (!f.tipoVenda.isEmpty())
        s += QStringLiteral(" and v.ven_024 = :tipo");
    // Any situacao other than 1 and 2 means all, but still limits the sales to these four
    // statuses; a sale in another status is not listed.
    s += f.situacao == 1 ? QStringLiteral(" and v.sit_001 in (8, 21, 6)")
         : f.situacao == 2 ? QStringLiteral(" and v.sit_001 = 1")
                           : QStringLiteral(" and v.sit_001 in (1, 8, 21, 6)");
    if (f.cliente > 0)
        s += QStringLiteral(" and v.cli_001 = :cliente");
    return s;
}

QString sqlHistorico(const TFiltroHistorico& f)
{
    // Both branches return the same column names, so the grid, the totals and the printout can
    // read either one. The text is built around the reserved line, and the last step swaps that
    // line for the real conditions. The line feed after it matters, because the reserved text ends
    // in a SQL comment that would otherwise swallow the group by or order by.
    QString s;
    if (f.modo == hSomatoria)
        s = QStringLiteral("select null::integer as ven_001, v.emp_001, null::integer as nro_venda, c.cli_002 as nome_cliente,"
                           " c.cli_012 as telefone1, c.cli_013 as telefone2, ''::text as nome_usuario, ''::text as tipo_venda,"
                           " null::timestamp as data_venda, sum(v.ven_009) as total_venda,"
                           " sum(coalesce(v.ven_007, 0.00)) as desconto, sum(coalesce(v.ven_008, 0.00)) as acrescimo,"
                           " v.sit_001, fn_situacoes(v.sit_001) as desc_status, ''::text as nome_vendedor\n"
                           " from venda v join clientes c on c.emp_001 = v.emp_001 and c.cli_001 = v.cli_001\n"
                           " where v.emp_001 = :emp\n")
            + LinhaReservadaHistorico()
            + QStringLiteral("\n group by v.emp_001, c.cli_001, c.cli_002, c.cli_012, c.cli_013, v.sit_001\n"
                             " order by total_venda, c.cli_002");
    else
        s = QStringLiteral("select v.ven_001, v.emp_001, v.ven_029 as nro_venda, c.cli_002 as nome_cliente,"
                           " c.cli_012 as telefone1, c.cli_013 as telefone2, uc.usu_002 as nome_usuario, ")
            + tipovenda::SqlNome(QStringLiteral("v.ven_024"))
            + QStringLiteral(" as tipo_venda, v.ven_004 as data_venda, v.ven_009 as total_venda,"
                             " coalesce(v.ven_007, 0.00) as desconto, coalesce(v.ven_008, 0.00) as acrescimo,"
                             " v.sit_001, fn_situacoes(v.sit_001) as desc_status, uv.usu_002 as nome_vendedor\n"
                             " from venda v join clientes c on c.emp_001 = v.emp_001 and c.cli_001 = v.cli_001"
                             " left join usuarios uc on uc.usu_001 = v.usu_001_1"
                             " left join usuarios uv on uv.usu_001 = v.id_vendedor\n"
                             " where v.emp_001 = :emp\n")
            + LinhaReservadaHistorico() + QStringLiteral("\n order by v.ven_004, v.ven_001");
    return s.replace(LinhaReservadaHistorico(), condicoesHistorico(f));
}

// Repeats the tests of condicoesHistorico, so a value is bound exactly when its parameter is in
// the text. The end is 00:00 of the day after the last: a history up to 10/05 binds 11/05 00:00
// and takes in the whole of the 10th.
void parametrosHistorico(const TFiltroHistorico& f, plat::Consulta& q)
{
    q.parametro(QStringLiteral("emp"), f.empresa);
    q.parametro(QStringLiteral("dtini"), QDateTime(f.inicio, QTime(0, 0)));
    q.parametro(QStringLiteral("dtfim"), QDateTime(f.fim.addDays(1), QTime(0, 0)));
    if (!f.tipoVenda.isEmpty())
        q.parametro(QStringLiteral("tipo"), f.tipoVenda);
    if (f.cliente > 0)
        q.parametro(QStringLiteral("cliente"), f.cliente);
}

}  // namespace

// The positions match the TModoHistorico values, so the chosen index can serve as the mode.
const QStringList& ModosHistorico()
{
    static const QStringList l{QString::fromUtf8("Resumido"), QString::fromUtf8("Detalhado"), QString::fromUtf8("Somatória de vendas")};
    return l;
}

// The positions are the situacao values that condicoesHistorico tests.
const QStringList& SituacoesHistorico()
{
    static const QStringList l{QString::fromUtf8("Todas"), QString::fromUtf8("Em aberto"), QString::fromUtf8("Encerradas")};
    return l;
}

// As it stands this is a valid condition that changes nothing, so a query that still holds it
// would run unfiltered. sqlHistorico both inserts and searches for the text through this function,
// which keeps the two identical.
QString LinhaReservadaHistorico() { return QString::fromUtf8("and true -- Linha reservada para aplicação do filtro"); }

// Sets the text first and binds second; opening the query is left to the caller.
void MontarConsultaHistorico(const TFiltroHistorico& f, plat::Consulta& q)
{
    q.fechar();
    q.definirSQL(sqlHistorico(f));
    parametrosHistorico(f, q);
}

void MontarConsultaItensHistorico(const TFiltroHistorico& f, plat::Consulta& q)
{
    q.fechar();
    // The joins to venda and clientes mirror the history's, so an item is listed only if its sale
    // can be. For an item sold by size, the name gets the company's own word for it: letter G with
    // tamanho_g "Grande" gives "Pizza (Grande)". An unknown letter or an empty description makes
    // the concatenation null, and the inner coalesce then adds nothing. desc_tamanho_material is
    // joined by company alone and so is expected to hold at most one row for each.
    q.definirSQL(QStringLiteral(
                     "select i.ven_001, i.ite_001 as nro_item, i.ite_002 as quantidade, i.ite_003 as valor_unitario,"
                     " m.mat_004 as cod_material, m.mat_003 || case when coalesce(i.b_venda_tamanho, false) then"
                     " coalesce(' (' || case i.tamanho when 'P' then d.tamanho_p when 'M' then d.tamanho_m"
                     " when 'G' then d.tamanho_g when 'GG' then d.tamanho_gg when 'E' then d.tamanho_extra end || ')', '')"
                     " else '' end as descricao_item,"
                     " i.ite_006 as observacao, i.data_hora_lancamento, fn_situacoes(i.sit_001) as status,"
                     " coalesce(i.desconto, 0.0) as desconto, coalesce(i.acrescimo, 0.0) as acrescimo, i.ite_005 as valor_total"
                     " from venda v join vendaitem i on i.emp_001 = v.emp_001 and i.ven_001 = v.ven_001"
                     " join clientes c on c.emp_001 = v.emp_001 and c.cli_001 = v.cli_001"
                     " join materiais m on m.emp_001 = i.emp_001 and m.mat_001 = i.mat_001"
                     " left join desc_tamanho_material d on d.id_empresa = i.emp_001"
                     " where v.emp_001 = :emp and i.sit_001 not in (0, 1, 2, 3)")
                 + condicoesHistorico(f) + QStringLiteral(" order by i.ven_001, i.ite_001"));
    parametrosHistorico(f, q);
}

QVariantMap TotaisHistorico(const TFiltroHistorico& f)
{
    plat::Consulta q;
    // Wraps the very text of the history as a subquery, so the sums follow the mode and the filter
    // of the grid. quantidade counts the rows of that text: sales in the first two modes, customer
    // and status pairs in hSomatoria.
    q.definirSQL(QStringLiteral("select coalesce(sum(total_venda), 0) as total_venda, coalesce(sum(desconto), 0) as desconto,"
                                " coalesce(sum(acrescimo), 0) as acrescimo, count(*) as quantidade from (")
                 + sqlHistorico(f) + QStringLiteral(") x"));
    parametrosHistorico(f, q);
    q.abrir();
    // An aggregate without group by returns one row even when nothing matches, so the values are
    // read without testing for the end, and the coalesce makes the empty sums 0.
    return {{QStringLiteral("total_venda"), q.valor(QStringLiteral("total_venda"))},
            {QStringLiteral("desconto"), q.valor(QStringLiteral("desconto"))},
            {QStringLiteral("acrescimo"), q.valor(QStringLiteral("acrescimo"))},
            {QStringLiteral("quantidade"), q.valor(QStringLiteral("quantidade"))}};
}

plat::TRelatorio RelatorioHistorico(const TFiltroHistorico& f, const QList<QVariantMap>& vendas,
                                    const QList<QVariantMap>& itens)
{
    // The field names given to the columns are the keys looked up in the maps of vendas, so they
    // have to equal the aliases of sqlHistorico.
    TModeloRelatorio m;
    m.pagina = plat::TPaginaRelatorio::A4(true);
    m.rodape = QString::fromUtf8("TOTAL");
    m.subtitulos = {QStringLiteral("Período: %1 a %2")
                        .arg(f.inicio.toString(QStringLiteral("dd/MM/yyyy")), f.fim.toString(QStringLiteral("dd/MM/yyyy")))};
    if (f.modo == hSomatoria) {
        m.titulo = QString::fromUtf8("HISTÓRICO DE VENDAS - SOMATÓRIO");
        m.colunas = {Coluna("Cliente", "nome_cliente"), Coluna("Telefone 1", "telefone1", 34), Coluna("Telefone 2", "telefone2", 34),
                     Coluna("Desconto", "desconto", 28, 2, true), Coluna("Acréscimo", "acrescimo", 28, 2, true),
                     Coluna("Total", "total_venda", 30, 2, true)};
    } else {
        m.titulo = QString::fromUtf8("HISTÓRICO DE VENDAS");
        m.colunas = {Coluna("Nro. Venda", "nro_venda", 20), Coluna("Data", "data_venda", 32), Coluna("Cliente", "nome_cliente"),
                     Coluna("Telefone 1", "telefone1", 28), Coluna("Telefone 2", "telefone2", 28),
                     Coluna("Usuário responsável", "nome_usuario", 36), Coluna("Tipo", "tipo_venda", 20),
                     Coluna("Desconto", "desconto", 22, 2, true), Coluna("Acréscimo", "acrescimo", 22, 2, true),
                     Coluna("Total", "total_venda", 24, 2, true)};
    }
    plat::TRelatorio r = MontarModelo(m);
    // The list name ties the bands to the rows added further down under the same key. The last
    // three cells are 22, 22 and 24 wide like the last three columns of the sale, so the discount,
    // surcharge and total of an item fall under those of its sale.
    if (f.modo == hDetalhado) {
        plat::TSubDetalheRelatorio s;
        s.lista = QStringLiteral("itens");
        s.cabecalho = {TBanda{TCelula(QString(), 20), TCelula(QString::fromUtf8("Produto")), TCelula(QString::fromUtf8("Qtde."), 22, TAlinhamento::Direita),
                              TCelula(QString::fromUtf8("V. Unit."), 24, TAlinhamento::Direita),
                              TCelula(QString::fromUtf8("Desconto"), 22, TAlinhamento::Direita),
                              TCelula(QString::fromUtf8("Acréscimo"), 22, TAlinhamento::Direita),
                              TCelula(QString::fromUtf8("Total"), 24, TAlinhamento::Direita)}
                           .comNegrito()
                           .comFonte(7)};
        s.detalhe = {TBanda{TCelula(QString(), 20), TCelula(QStringLiteral("[cod_material] [descricao_item]")),
                            TCelula(plat::Campo(QStringLiteral("quantidade"), 3), 22, TAlinhamento::Direita),
                            TCelula(plat::Campo(QStringLiteral("valor_unitario"), 2), 24, TAlinhamento::Direita),
                            TCelula(plat::Campo(QStringLiteral("desconto"), 2), 22, TAlinhamento::Direita),
                            TCelula(plat::Campo(QStringLiteral("acrescimo"), 2), 22, TAlinhamento::Direita),
                            TCelula(plat::Campo(QStringLiteral("valor_total"), 2), 24, TAlinhamento::Direita)}
                         .comFonte(7)};
        r.subdetalhes.append(s);
    }
    // adicionar returns a reference to the new record, which is used only until the next call.
    // Items are matched by ven_001, not by the printed sale number, and keep the order of itens.
    // The full item list is scanned once for each sale, so the time grows with the product of both
    // sizes. In the other modes itens is ignored.
    for (const QVariantMap& v : vendas) {
        plat::TRegistroRelatorio& reg = r.adicionar(v);
        if (f.modo != hDetalhado)
            continue;
        const QVariant id = v.value(QStringLiteral("ven_001"));
        for (const QVariantMap& i : itens)
            if (i.value(QStringLiteral("ven_001")) == id)
                reg.detalhes[QStringLiteral("itens")].append(i);
    }
    return r;
}

void MontarConsultaMovimentoConta(const TFiltroMovimentoConta& f, plat::Consulta& q)
{
    q.fechar();
    // Movement type E reads as credit and any other as debit. The sort by customer and then by
    // type matches the two nested groups of RelatorioMovimentoConta; another order would break a
    // group into several pieces. The customer condition is added under the same test that binds
    // its value below.
    q.definirSQL(QString::fromUtf8("select mc.id_cliente, c.cli_002 as cliente, mc.data as data_movimento, c.saldo_atual, c.limite_credito,"
                     " case when mc.tipo_movimento = 'E' then 'Crédito' else 'Débito' end as credito_debito,"
                     " mc.valor, mc.id_venda, mc.observacao, u.usu_002 as responsavel, mc.lancamento_manual"
                     " from movimentocontacliente mc"
                     " join clientes c on c.emp_001 = mc.id_empresa and c.cli_001 = mc.id_cliente"
                     " left join usuarios u on u.usu_001 = mc.id_usuario"
                     " where mc.id_empresa = :emp and mc.lancamento_manual and mc.data >= :dtini and mc.data < :dtfim")
                 + (f.cliente > 0 ? QStringLiteral(" and mc.id_cliente = :cliente") : QString())
                 + QStringLiteral(" order by mc.id_cliente, mc.tipo_movimento, mc.data"));
    q.parametro(QStringLiteral("emp"), f.empresa);
    q.parametro(QStringLiteral("dtini"), QDateTime(f.inicio, QTime(0, 0)));
    q.parametro(QStringLiteral("dtfim"), QDateTime(f.fim.addDays(1), QTime(0, 0)));
    if (f.cliente > 0)
        q.parametro(QStringLiteral("cliente"), f.cliente);
}

plat::TRelatorio RelatorioMovimentoConta(plat::Consulta& q)
{
    TModeloRelatorio m;
    m.titulo = QString::fromUtf8("RELATÓRIO DE MOVIMENTO CONTA DO CLIENTE");
    m.colunas = {Coluna("DATA", "data_movimento", 32), Coluna("TIPO", "credito_debito", 20), Coluna("USUÁRIO", "responsavel", 40),
                 Coluna("VALOR", "valor", 26, 2, true), Coluna("OBSERVAÇÃO", "observacao")};
    plat::TRelatorio r = MontarRelatorio(m, q);
    plat::TGrupoRelatorio cliente;
    cliente.campo = QStringLiteral("id_cliente");
    // The column titles move from the page into the customer's header, so they come again under
    // each customer. They have to be copied before the list is cleared; value(0) gives an empty
    // band if there were none.
    cliente.cabecalho = {TBanda{TCelula(QString::fromUtf8("CLIENTE: [cliente]")), TCelula(QString::fromUtf8("SALDO ATUAL: [saldo_atual:2]"), 50),
                                TCelula(QString::fromUtf8("LIMITE CRÉDITO: [limite_credito:2]"), 55)}
                             .comNegrito()
                             .comLinhaAcima(),
                         r.cabecalhoColunas.value(0)};
    r.cabecalhoColunas.clear();
    plat::TGrupoRelatorio tipo;
    tipo.campo = QStringLiteral("credito_debito");
    // The label is 92 wide because the columns before the amount are 32 + 20 + 40, which puts the
    // total right under VALOR.
    tipo.rodape = {TBanda{TCelula(QString::fromUtf8("TOTAL [credito_debito]"), 92),
                          TCelula::Calculada([](const plat::TContextoRelatorio& ctx) {
                              return ctx.soma(QStringLiteral("valor")).paraTextoBrasil(2);
                          }, 26, TAlinhamento::Direita),
                          TCelula(QString())}
                       .comNegrito()};
    // Outer group first: the types are totalled inside a customer.
    r.grupos = {cliente, tipo};
    return r;
}

// The list counts from 0 while the birthday query compares with months 1 to 12, so an index taken
// from here needs 1 added: "Março" is at 2 and is month 3.
const QStringList& MesesAno()
{
    static const QStringList l{QString::fromUtf8("Janeiro"), QString::fromUtf8("Fevereiro"), QString::fromUtf8("Março"), QString::fromUtf8("Abril"), QString::fromUtf8("Maio"), QString::fromUtf8("Junho"),
                               QString::fromUtf8("Julho"), QString::fromUtf8("Agosto"), QString::fromUtf8("Setembro"), QString::fromUtf8("Outubro"), QString::fromUtf8("Novembro"), QString::fromUtf8("Dezembro")};
    return l;
}

void MontarConsultaAniversariantes(int empresa, int mes, plat::Consulta& q)
{
    q.fechar();
    // A customer without a birth date never matches, as the extracted month is null. The year
    // plays no part, and the sort is by day and then name. The last purchase is looked up over
    // sales of any status and stays null for someone who never bought.
    q.definirSQL(QStringLiteral(
        "select c.cli_001 as codigo, c.cli_002 as nome, c.cli_012 as telefone1, c.cli_013 as telefone2, c.celular1,"
        " c.data_nascimento, left(c.observacao, 200) as observacao, c.email,"
        " (select max(v.ven_004) from venda v where v.emp_001 = c.emp_001 and v.cli_001 = c.cli_001) as data_ultima_venda"
        " from clientes c where c.emp_001 = :emp and extract(month from c.data_nascimento) = :mes"
        " order by extract(day from c.data_nascimento), c.cli_002"));
    q.parametro(QStringLiteral("emp"), empresa);
    q.parametro(QStringLiteral("mes"), mes);
}

plat::TRelatorio RelatorioAniversariantes(plat::Consulta& q)
{
    TModeloRelatorio m;
    m.titulo = QString::fromUtf8("RELATÓRIO DE ANIVERSARIANTES");
    m.colunas = {Coluna("Cód.", "codigo", 16), Coluna("Dt. Nasc.", "data_nascimento", 22), Coluna("Cliente", "nome"),
                 Coluna("Telefone 1", "telefone1", 26), Coluna("Celular", "celular1", 26), Coluna("Email", "email", 40),
                 Coluna("Últ. Compra ", "data_ultima_venda", 30)};
    return MontarRelatorio(m, q);
}

}  // namespace relatorios
