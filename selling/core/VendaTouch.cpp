/*
 * Reads the floor of tables and tabs as tiles, works out which commands a tile allows, lists the
 * lines of a sale and posts an order onto it. LerTiles runs the text of SqlVendaMesa and turns its
 * rows into TTile records, whose status and type are what AcoesHabilitadas decides by; LerItens
 * lists the lines of the sale behind a tile. PostarItens is the one writer: it locks the sale row,
 * checks its status, takes the next numbers, writes the lines and has the database recompute the
 * total before it commits. Nothing is kept between calls, and the functions that reach the
 * database work on the connection Conexao::ouPrincipal gives them.
 */
#include "VendaTouch.h"

#include "ItensVenda.h"
#include "RegrasValores.h"
#include "Situacoes.h"

#include <Sql.h>

using plat::Conexao;
using plat::Consulta;
using plat::Decimal;

namespace vendatouch {

namespace {

// Binds a quantity or amount as the Decimal itself, so nothing here passes it through a floating
// point number on its way into the statement.
QVariant Dec(const Decimal& d)
{
    return QVariant::fromValue(d);
}

}  // namespace

// The two halves are joined by position, so a column added to one needs its partner at the same
// place in the other; the names LerTiles reads come from the first half. A table without a
// matching sale shows its own sit_001, and a sale in 1 is reported as 15. The label is trimmed
// because the title may be missing: table 12 titled Ana gives "12 Ana", without a title just "12".
QString SqlVendaMesa()
{
    // Both halves go through the map's partial index of the sales on the map (8, 21, or 1 waiting
    // release), so the closed history is never read; the line counts read only those sales' lines.
    // The service charge of the sale, as every screen shows it.
    const QString tx = valores::SqlTaxaServico(QStringLiteral("coalesce(v.ven_009, 0)"));
    // The charge expression is pasted in again for valor_venda because SQL cannot use the alias
    // valor_tx inside the same select list. With the flag on, valor_venda includes the charge: a
    // ven_009 of 100.00 gives a valor_tx of 10.00 and a valor_venda of 110.00.
    return QStringLiteral(
        "select t.* from ( "
        " select m.mes_003 as nro_mesa, m.mes_001 as id_mesa, v.ven_001 as id_venda, coalesce(v.ven_024, 'M') as tipo_venda, "
        "  case when v.ven_001 is null then m.sit_001 when v.sit_001 = 1 then 15 else v.sit_001 end as status, "
        "  v.ven_029 as nro_venda, trim(m.mes_003::text || ' ' || coalesce(v.ven_027, '')) as nro_nome_mesa, "
        "  v.ven_027 as obs_mesa, v.id_garcom_abertura, "
        "  case when :flag_tx_servico then ") + tx + QStringLiteral(" else 0 end as valor_tx, "
        "  coalesce(v.ven_009, 0) + case when :flag_tx_servico then ") + tx + QStringLiteral(" else 0 end "
        "   as valor_venda, "
        "  coalesce(ci.nro_itens, 0) as nro_itens, coalesce(ci.nro_itens_cacelados, 0) as nro_itens_cacelados "
        " from mesa m "
        " left join venda v on v.emp_001 = m.emp_001 and v.ven_025 = m.mes_001 "
        "  and (v.sit_001 in (8, 21) or (v.sit_001 = 1 and v.ven_015 = 1)) "
        " left join lateral (select count(*) filter (where i.sit_001 = 4) as nro_itens, "
        "   count(*) filter (where i.sit_001 = 2) as nro_itens_cacelados "
        "   from vendaitem i where i.emp_001 = v.emp_001 and i.ven_001 = v.ven_001) ci on v.ven_001 is not null "
        " where m.emp_001 = :id_empresa and m.sit_001 in (4, 19) "
        " union all "
        " select v.ven_026, null, v.ven_001, v.ven_024, "
        "  case when v.sit_001 = 1 then 15 else v.sit_001 end, "
        "  v.ven_029, trim(coalesce(v.ven_026::text, '') || ' ' || coalesce(v.ven_027, '')), v.ven_027, "
        "  v.id_garcom_abertura, "
        "  case when :flag_tx_servico then ") + tx + QStringLiteral(" else 0 end, "
        "  coalesce(v.ven_009, 0) + case when :flag_tx_servico then ") + tx + QStringLiteral(" else 0 end, "
        "  coalesce(ci.nro_itens, 0), coalesce(ci.nro_itens_cacelados, 0) "
        " from venda v "
        " left join lateral (select count(*) filter (where i.sit_001 = 4) as nro_itens, "
        "   count(*) filter (where i.sit_001 = 2) as nro_itens_cacelados "
        "   from vendaitem i where i.emp_001 = v.emp_001 and i.ven_001 = v.ven_001) ci on true "
        " where v.emp_001 = :id_empresa and v.ven_024 = 'C' "
        "  and (v.sit_001 in (8, 21) or (v.sit_001 = 1 and v.ven_015 = 1)) "
        ") t order by t.nro_mesa, t.id_mesa nulls last");
}

// Asks for the service charge unconditionally, so the tile amounts include it; a caller wanting
// the bare sale value has to subtract valor_tx.
QList<TTile> LerTiles(int emp, Conexao* conexao)
{
    Consulta q(Conexao::ouPrincipal(conexao));
    q.definirSQL(SqlVendaMesa());
    q.parametro(QStringLiteral("id_empresa"), emp);
    q.parametro(QStringLiteral("flag_tx_servico"), true);
    q.abrir();
    QList<TTile> r;
    for (q.primeiro(); !q.fim(); q.proximo()) {
        TTile t;
        t.nro_mesa = q.inteiro(QStringLiteral("nro_mesa"));
        // A null id is kept as an empty QVariant, so a tab stays distinguishable from a table;
        // reading it as a plain integer would lose that difference.
        t.id_mesa = q.nulo(QStringLiteral("id_mesa")) ? QVariant() : QVariant(q.inteiro(QStringLiteral("id_mesa")));
        t.id_venda = q.inteiro(QStringLiteral("id_venda"));
        // Trimmed and put in capitals because AcoesHabilitadas compares the type with exactly "M".
        t.tipo_venda = q.texto(QStringLiteral("tipo_venda")).trimmed().toUpper();
        t.status = q.inteiro(QStringLiteral("status"));
        t.nro_venda = q.inteiro(QStringLiteral("nro_venda"));
        t.nro_nome_mesa = q.texto(QStringLiteral("nro_nome_mesa"));
        t.obs_mesa = q.texto(QStringLiteral("obs_mesa"));
        t.id_garcom_abertura = q.inteiro(QStringLiteral("id_garcom_abertura"));
        t.valor_tx = q.decimal(QStringLiteral("valor_tx")).comEscala(2);
        t.valor_venda = q.decimal(QStringLiteral("valor_venda")).comEscala(2);
        t.nro_itens = q.inteiro(QStringLiteral("nro_itens"));
        t.nro_itens_cacelados = q.inteiro(QStringLiteral("nro_itens_cacelados"));
        r.append(t);
    }
    return r;
}

// Without a tile the status is -1, which equals none of the statuses tested, so the whole map
// comes out false without a separate branch. For a pre-closed sale (21) four commands are on:
// acFecharMesa, acReabrirMesa, acCancelaMesa and acAlterarTituloMesa. The two transfers also need
// type "M", so a tab does not get them.
QHash<QString, bool> AcoesHabilitadas(const TTile* tile, bool itens)
{
    const int s = tile ? tile->status : -1;
    const bool mesa = tile && tile->tipo_venda == QLatin1String("M");
    const bool aberta = s == situacao::Ocupada;
    return {
        {QStringLiteral("acAberturaDeMesa"), s == situacao::Ativa || s == situacao::Reservada},
        {QStringLiteral("acPesquisarItem"), aberta},
        {QStringLiteral("acCancelaItem"), aberta && itens},
        {QStringLiteral("acPreFechamentoImprimir"), aberta},
        {QStringLiteral("acFecharMesa"), aberta || s == situacao::PreFechada},
        {QStringLiteral("acTranferenciaMesa"), aberta && mesa},
        {QStringLiteral("acTranferenciaItem"), aberta && mesa && itens},
        {QStringLiteral("acPagamentoAntecipado"), aberta},
        {QStringLiteral("acReabrirMesa"), s == situacao::PreFechada},
        {QStringLiteral("acCancelaMesa"), aberta || s == situacao::PreFechada},
        {QStringLiteral("acAlterarTituloMesa"), aberta || s == situacao::PreFechada},
        {QStringLiteral("acLimparMesa"), s == situacao::AguardandoLiberacao},
    };
}

// Lines in status 0 to 3 are left out, and so is a line whose status is null, since "not in" is
// then not true. The size names come through a lateral join limited to one row, which keeps a
// company with several such rows from multiplying the sale's lines. A size without a name falls
// back to the plain description.
QList<TItemTouch> LerItens(int emp, int id_venda, Conexao* conexao)
{
    Consulta q(Conexao::ouPrincipal(conexao));
    // The product and the company's size names are optional rows: a line is listed without them.
    q.definirSQL(QStringLiteral(
        "select vi.ite_001, vi.ite_002, vi.ite_003, vi.ite_005, vi.ite_006, coalesce(vi.desconto, 0) as desconto, "
        " vi.mat_001, m.mat_004, vi.tamanho, "
        " case when coalesce(vi.b_venda_tamanho, false) and coalesce(case vi.tamanho when 'P' then dt.tamanho_p "
        "   when 'M' then dt.tamanho_m when 'G' then dt.tamanho_g when 'GG' then dt.tamanho_gg "
        "   when 'E' then dt.tamanho_extra end, '') <> '' "
        "  then coalesce(m.mat_003, '') || ' (' || case vi.tamanho when 'P' then dt.tamanho_p when 'M' then dt.tamanho_m "
        "   when 'G' then dt.tamanho_g when 'GG' then dt.tamanho_gg else dt.tamanho_extra end || ')' "
        "  else coalesce(m.mat_003, '') end as descricao_item "
        " from vendaitem vi "
        " left join materiais m on m.emp_001 = vi.emp_001 and m.mat_001 = vi.mat_001 "
        " left join lateral (select d.* from desc_tamanho_material d where d.id_empresa = vi.emp_001 limit 1) dt on true "
        " where vi.emp_001 = :emp and vi.ven_001 = :id_venda and vi.sit_001 not in (0, 1, 2, 3) "
        " order by vi.ite_001"));
    q.parametro(QStringLiteral("emp"), emp);
    q.parametro(QStringLiteral("id_venda"), id_venda);
    q.abrir();
    QList<TItemTouch> r;
    for (q.primeiro(); !q.fim(); q.proximo()) {
        TItemTouch i;
        i.nro_item = q.inteiro(QStringLiteral("ite_001"));
        i.ordem_item = int(r.size()) + 1;
        i.id_material = q.inteiro(QStringLiteral("mat_001"));
        i.cod_produto = q.texto(QStringLiteral("mat_004"));
        i.descricao_item = q.texto(QStringLiteral("descricao_item"));
        i.tamanho = q.texto(QStringLiteral("tamanho"));
        i.qtdevenda = q.decimal(QStringLiteral("ite_002"));
        i.vlrvenda = q.decimal(QStringLiteral("ite_003"));
        i.valor_total = q.decimal(QStringLiteral("ite_005"));
        i.desconto = q.decimal(QStringLiteral("desconto"));
        i.observacao = q.texto(QStringLiteral("ite_006"));
        r.append(i);
    }
    return r;
}

// Either the whole order reaches the sale or none of it does: the lock, the numbering, the lines,
// their add-ons and the total share one transaction, confirmed at the end. A refused sale returns
// the untouched result, with postado false and numero_pedido 0.
TResultadoPostagem PostarItens(const TPostagem& p, Conexao* conexao)
{
    Conexao* c = Conexao::ouPrincipal(conexao);
    TResultadoPostagem r;
    plat::Transacao t(c);

    Consulta trava(c);
    // "for update" makes a second posting to the same sale wait here until the first one ends.
    // Without it two terminals could read the same maximum below and give their lines the same
    // numbers.
    trava.definirSQL(QStringLiteral("select sit_001 from venda where emp_001=:emp and ven_001=:id_venda for update"));
    trava.parametro(QStringLiteral("emp"), p.emp);
    trava.parametro(QStringLiteral("id_venda"), p.id_venda);
    trava.abrir();
    // A sale that does not exist counts as status 0 and is refused by the next test. The variable
    // shares its name with the namespace; lookup before "::" ignores variables, so
    // situacao::Ocupada still means the constant.
    const int situacao = trava.vazia() ? 0 : trava.inteiro(QStringLiteral("sit_001"));
    if (situacao != situacao::Ocupada && !(p.aceitaPrefechada && situacao == situacao::PreFechada))
        return r;

    Consulta numeros(c);
    numeros.definirSQL(QStringLiteral(
        "select coalesce(max(ite_001), 0) + 1 as linha, coalesce(max(numero_pedido), 0) + 1 as pedido, "
        " coalesce(max(item_fracionado), 0) as fracionado from vendaitem where emp_001=:emp and ven_001=:id_venda"));
    numeros.parametro(QStringLiteral("emp"), p.emp);
    numeros.parametro(QStringLiteral("id_venda"), p.id_venda);
    numeros.abrir();
    const int primeiraLinha = numeros.inteiro(QStringLiteral("linha"));
    int linha = primeiraLinha;
    r.numero_pedido = numeros.inteiro(QStringLiteral("pedido"));
    int fracionado = numeros.inteiro(QStringLiteral("fracionado"));
    int ultimoFracionado = 0;

    // The dialog's split numbers only tell the groups of this order apart, so they are renumbered
    // after the sale's largest. With 2 as the largest, entries marked 1, 1, 0, 2 get 3, 3, none
    // and 4. Parts of one group must follow each other: a different group in between would make
    // the later part start a new one.
    for (const TItemInserido& e : p.itens) {
        int grupo = 0;
        if (e.item_fracionado != 0) {
            if (e.item_fracionado != ultimoFracionado)
                ++fracionado;
            ultimoFracionado = e.item_fracionado;
            grupo = fracionado;
        }
        // Holds pointers into p.opcionais, which is constant and outlives the loop, so nothing is
        // copied.
        QList<const TOpcionalInserido*> opcionais;
        for (const TOpcionalInserido& o : p.opcionais)
            if (o.item == e.item)
                opcionais << &o;

        // 0 stands for "no line yet": the grouping attempt may set it, and the insertion below
        // runs only if it did not. Real line numbers start at 1.
        int destino = 0;
        // A line with add-ons keeps them on a line of its own; the equal line must have been there
        // before this order, still be live, and be a whole item without add-ons itself. A part of a
        // split item is never added onto anything: it belongs to its group.
        if (p.agrupar && opcionais.isEmpty() && e.desconto.ehZero() && e.item_fracionado == 0) {
            Consulta up(c);
            // Finds and changes the line in one statement; "returning" tells whether there was
            // one. The earliest equal line wins, and the same unit price is required. Adding 3 at
            // 5.00 to a line of 2 gives quantity 5 and total 25.00, while quantidade_impressao
            // grows by just the 3 added. The bound on ite_001 keeps two equal entries of one order
            // from merging with each other.
            up.definirSQL(QStringLiteral(
                "update vendaitem set ite_002=ite_002+:quantidade, "
                " quantidade_impressao=coalesce(quantidade_impressao,0)+:quantidade, "
                " ite_005=coalesce(ite_005,0)+:valor_total, ite_011='N', ite_008='N' "
                " where emp_001=:emp and ven_001=:id_venda and sit_001 = 4 and ite_001=( "
                "  select min(ite_001) from vendaitem where emp_001=:emp and ven_001=:id_venda "
                "  and sit_001=4 and mat_001=:id_material and ite_003=:valor_unit and ite_001 < :primeira "
                "  and coalesce(desconto,0)=0 and coalesce(tamanho,'')=:tamanho and coalesce(item_fracionado,0)=0 "
                "  and not exists (select 1 from vendaitemopcional o where o.id_empresa=:emp and o.id_venda=:id_venda "
                "   and o.id_vendaitem=vendaitem.ite_001)) "
                " returning ite_001"));
            up.parametro(QStringLiteral("quantidade"), Dec(e.quantidade));
            up.parametro(QStringLiteral("valor_total"), Dec(e.valor_total));
            up.parametro(QStringLiteral("emp"), p.emp);
            up.parametro(QStringLiteral("id_venda"), p.id_venda);
            up.parametro(QStringLiteral("id_material"), e.id_material);
            up.parametro(QStringLiteral("valor_unit"), Dec(e.valor_unitario));
            up.parametro(QStringLiteral("primeira"), primeiraLinha);
            up.parametro(QStringLiteral("tamanho"), e.tamanho);
            up.abrir();
            if (!up.vazia())
                destino = up.inteiro(QStringLiteral("ite_001"));
        }
        if (destino == 0) {
            // The counter advances only on insertion, so entries added onto existing lines leave
            // no gap in the numbering.
            destino = linha++;
            venda::TNovaLinha l = venda::LinhaDoProduto(destino, e.id_material, e.quantidade, e.valor_unitario, e.valor_total);
            // The composer keeps longer notes than a sale line: the line keeps their beginning.
            l.observacao = e.observacao.left(TamanhoObservacaoItem);
            l.id_garcom = p.id_garcom;
            l.cod_impressora = e.cod_impressora;
            // Posted to production at once: the caller prints after the commit.
            l.a_imprimir = QStringLiteral("S");
            if (!e.tamanho.isEmpty())
                l.tamanho = e.tamanho;
            l.b_venda_tamanho = e.b_venda_tamanho;
            if (grupo)
                l.item_fracionado = grupo;
            l.desconto = e.desconto;
            l.numero_pedido = r.numero_pedido;
            l.computador = p.computador;
            l.b_70pc_valor_unit = p.marcar70pc && e.b_exige_70pc_valor_unit;
            if (p.marcar70pc)
                l.acrescimo = Decimal(0);
            venda::InserirItemVenda(*c, p.emp, p.id_venda, l);
            // Add-ons are written after their line because they carry its number. An entry that
            // was added onto an older line has none, as grouping requires.
            for (const TOpcionalInserido* o : opcionais) {
                Consulta op(c);
                op.definirSQL(QStringLiteral("insert into vendaitemopcional (id_venda, id_empresa, id_vendaitem, id_opcional) "
                                             "values (:id_venda, :emp, :linha, :id_opcional)"));
                op.parametro(QStringLiteral("id_venda"), p.id_venda);
                op.parametro(QStringLiteral("emp"), p.emp);
                op.parametro(QStringLiteral("linha"), destino);
                op.parametro(QStringLiteral("id_opcional"), o->id_opcional);
                op.executar();
            }
        }
        // One number per entry, in entry order, so the caller can match them up by position. The
        // same number can appear twice when two entries were added onto the same line.
        r.linhas << destino;
    }

    Consulta total(c);
    // Runs after the lines and before the commit, so other connections do not see the new lines
    // with the old total. It is opened as a query because the function is called through a select.
    total.definirSQL(QStringLiteral("select fn_calcula_total_venda(:idvenda,:idempresa);"));
    total.parametro(QStringLiteral("idvenda"), p.id_venda);
    total.parametro(QStringLiteral("idempresa"), p.emp);
    total.abrir();
    t.confirmar();
    r.postado = true;
    return r;
}

}  // namespace vendatouch
