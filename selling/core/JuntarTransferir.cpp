#include "JuntarTransferir.h"

#include "ItensVenda.h"
#include "PostagensVenda.h"
#include "RotinasBanco.h"
#include "TiposTrava.h"
#include "Utilitarios.h"

#include <Sql.h>
#include <PontoPausa.h>

#include <QMap>
#include <QSet>
#include <QStringList>
#include <optional>

using plat::Conexao;
using plat::Consulta;
using plat::Decimal;

QString MensagemVendaAlterada()
{
    return QStringLiteral("A situação desta venda foi alterada em outro terminal!");
}

QString MensagemDestinoIndisponivel()
{
    return QStringLiteral("A mesa de destino não está mais disponível!");
}

QString MensagemItensEmImpressao()
{
    return QStringLiteral("Há itens sendo impressos na produção. Tente novamente em instantes.");
}

QString MensagemDocumentoPendente()
{
    return QStringLiteral("Uma das vendas a juntar tem um documento fiscal pendente, que só o fechamento dela resolve: "
                          "feche essa venda antes.");
}

QString MensagemAntecipadoInsuficiente(const Decimal& valor)
{
    return QStringLiteral("Não será possível fazer a tranferência destes itens pois esta venda já recebeu R$%1 de "
                          "valor antecipado e os itens restantes têm valor inferior!")
        .arg(valor.paraTextoBrasil(2, false));
}

QString SqlMesasLivres()
{
    // A table is free when its own status is 4 and no open or pre-closed table sale sits on it.
    return QStringLiteral(
        "select m.mes_001, m.mes_003, trim(coalesce(m.mes_003::text, '') || ' ' || coalesce(m.mes_002, '')) as descricao "
        "  from mesa m "
        " where m.emp_001 = :emp and m.sit_001 in (4, 19) and m.mes_003 is distinct from :nro_mesa "
        "   and coalesce((select v.sit_001 from venda v "
        "                   where v.emp_001 = m.emp_001 and v.ven_025 = m.mes_001 and v.ven_024 = 'M' "
        "                     and v.sit_001 in (8, 21) limit 1), m.sit_001) = 4 "
        " order by m.mes_003");
}

namespace {

// The sale rows, locked in ascending key; their status and type by key. A missing sale is left out.
struct SituacaoVenda {
    int situacao = 0;
    QString tipo;
    QVariant mesa;
};
QMap<int, SituacaoVenda> TravarVendas(Conexao& c, int empresa, QList<int> vendas)
{
    std::sort(vendas.begin(), vendas.end());
    QMap<int, SituacaoVenda> r;
    Consulta q(&c);
    q.definirSQL(QStringLiteral("select ven_001, sit_001, ven_024, ven_025 from venda "
                                " where emp_001 = :emp and ven_001 = :ven for update"));
    for (int v : std::as_const(vendas)) {
        if (r.contains(v))
            continue;
        q.parametro(QStringLiteral("emp"), empresa);
        q.parametro(QStringLiteral("ven"), v);
        q.abrir();
        if (!q.vazia())
            r.insert(v, {q.inteiro(QStringLiteral("sit_001")), q.texto(QStringLiteral("ven_024")),
                         q.valor(QStringLiteral("ven_025"))});
        q.fechar();
    }
    return r;
}

// One line to copy: where it is, what it holds, where it goes.
struct LinhaCopia {
    int venda = 0;
    int item = 0;
    std::optional<int> grupo;  // item_fracionado, as stored
    bool emImpressao = false;  // claimed by a dispatch run
    venda::TNovaLinha guardada;  // the stored row's columns that a copy may keep, read under its lock
    int novoItem = 0;
    std::optional<int> novoGrupo;
};

template <typename T>
std::optional<T> lido(const Consulta& q, const QString& campo, T (Consulta::*ler)(const QString&) const)
{
    if (q.nulo(campo))
        return std::nullopt;
    return (q.*ler)(campo);
}

// The columns of a stored line that a copy may carry, as they are stored (empty ones empty).
venda::TNovaLinha LinhaGuardada(const Consulta& q)
{
    const auto i = [&q](const char* c) { return lido(q, QString::fromLatin1(c), &Consulta::inteiro); };
    const auto d = [&q](const char* c) { return lido(q, QString::fromLatin1(c), &Consulta::decimal); };
    const auto t = [&q](const char* c) { return lido(q, QString::fromLatin1(c), &Consulta::texto); };
    const auto b = [&q](const char* c) { return lido(q, QString::fromLatin1(c), &Consulta::logico); };
    venda::TNovaLinha l;
    l.id_material = i("mat_001");
    l.quantidade = d("ite_002");
    l.valor_unit = d("ite_003");
    l.valor_total = d("ite_005");
    l.observacao = t("ite_006");
    l.id_garcom = i("gar_001");
    l.cod_impressora = i("ite_013");
    l.a_imprimir = t("ite_011");
    l.impresso = t("ite_008");
    l.tamanho = t("tamanho");
    l.b_venda_tamanho = b("b_venda_tamanho");
    l.quantidade_impressao = d("quantidade_impressao");
    l.desconto = d("desconto");
    l.acrescimo = d("acrescimo");
    l.pago = t("ite_012");
    l.situacao = i("sit_001");
    l.b_70pc_valor_unit = b("b_70pc_valor_unit");
    l.numero_pedido = i("numero_pedido");
    l.b_entregue = b("b_entregue");
    l.b_producao = b("b_producao");
    l.justificativa_cancelamento = t("justificativa_cancelamento");
    l.id_usuario_cancelamento = i("id_usuario_cancelamento");
    return l;
}

// The live lines of one sale (with `todas`, its cancelled ones too), locked, in line order; `somente`
// restricts them to those numbers.
QList<LinhaCopia> TravarLinhas(Conexao& c, int empresa, int venda, const std::optional<QList<int>>& somente,
                               bool todas = false)
{
    Consulta q(&c);
    q.definirSQL(QStringLiteral("select ite_001, item_fracionado, mat_001, ite_002, ite_003, ite_005, ite_006, gar_001, "
                                " ite_013, ite_011, ite_008, ite_012, sit_001, tamanho, b_venda_tamanho, "
                                " quantidade_impressao, desconto, acrescimo, b_70pc_valor_unit, numero_pedido, b_entregue, "
                                " b_producao, justificativa_cancelamento, id_usuario_cancelamento from vendaitem "
                                " where emp_001 = :emp and ven_001 = :ven ")
                 + (somente ? QStringLiteral(" and ite_001 = any(cast(:itens as integer[])) ") : QString())
                 + QStringLiteral(" order by ite_001 for update"));
    q.parametro(QStringLiteral("emp"), empresa);
    q.parametro(QStringLiteral("ven"), venda);
    if (somente)
        q.parametro(QStringLiteral("itens"), ArraySqlInteiros(*somente));
    q.abrir();
    QList<LinhaCopia> r;
    for (; !q.fim(); q.proximo()) {
        const bool viva = q.inteiro(QStringLiteral("sit_001")) == 4;
        if (!viva && !todas)
            continue;
        LinhaCopia l;
        l.venda = venda;
        l.item = q.inteiro(QStringLiteral("ite_001"));
        // A whole item has no group: null, or 0 as mobile devices and older data write it.
        if (!q.nulo(QStringLiteral("item_fracionado")) && q.inteiro(QStringLiteral("item_fracionado")) > 0)
            l.grupo = q.inteiro(QStringLiteral("item_fracionado"));
        // A dispatch run claims only live lines.
        l.emImpressao = viva && q.texto(QStringLiteral("ite_008")) == QLatin1String("S")
                        && q.texto(QStringLiteral("ite_011")) == QLatin1String("S");
        l.guardada = LinhaGuardada(q);
        r.append(l);
    }
    return r;
}

// The destination's next line number and highest split group, read under its row lock.
void ProximosDoDestino(Conexao& c, int empresa, int destino, int& proximoItem, int& maiorGrupo)
{
    Consulta q(&c);
    q.definirSQL(QStringLiteral("select coalesce(max(ite_001), 0) + 1 as proximo, coalesce(max(item_fracionado), 0) as grupo "
                                "  from vendaitem where emp_001 = :emp and ven_001 = :ven"));
    q.parametro(QStringLiteral("emp"), empresa);
    q.parametro(QStringLiteral("ven"), destino);
    q.abrir();
    proximoItem = q.inteiro(QStringLiteral("proximo"));
    maiorGrupo = q.inteiro(QStringLiteral("grupo"));
}

// Numbers the copies of one source sale's lines: the next line numbers, and a new group each time the
// group differs from the last grouped line's, so each source group becomes one group after the highest.
void Numerar(QList<LinhaCopia>& linhas, int& proximoItem, int& grupo)
{
    std::optional<int> ultimo;
    for (LinhaCopia& l : linhas) {
        l.novoItem = proximoItem++;
        if (l.grupo) {
            if (!ultimo || *ultimo != *l.grupo)
                ++grupo;
            ultimo = l.grupo;
            l.novoGrupo = grupo;
        }
    }
}

// What a copy keeps of the line it copies.
enum class TCopia {
    Pedido,    // an order still to prepare: live, with the columns of its entry
    Estado,    // the line's own state (printing, preparation, order number)
    Integral,  // the state, the status and the cancellation too; unpaid
};

// Copies the lines as their stored rows were read (under their locks) into the destination, with
// their add-ons: one statement for the lines and one for their add-ons, whatever their number, the
// copies written in the order of their new numbers (each line's add-ons in their stored order).
void CopiarLinhas(Conexao& c, int empresa, int destino, const QList<LinhaCopia>& linhas, const QString& terminal,
                  TCopia copia)
{
    if (linhas.isEmpty())
        return;
    QList<venda::TNovaLinha> novas;
    QVariantList origens, itens, novos;
    for (const LinhaCopia& l : linhas) {
        origens << l.venda;
        itens << l.item;
        novos << l.novoItem;
        venda::TNovaLinha n = l.guardada;
        n.nro_item = l.novoItem;
        n.item_fracionado = l.novoGrupo;
        n.computador = terminal;
        // A copy has no moment of its own.
        n.lancamento_agora = false;
        if (copia == TCopia::Pedido) {
            // An order still to prepare: live, with only the columns of its entry.
            n.situacao = 4;
            n.b_70pc_valor_unit = false;
            n.numero_pedido.reset();
            n.b_entregue = false;
            n.b_producao = true;
        }
        if (copia == TCopia::Integral) {
            // Whole, cancellation included, but not paid.
            n.pago = QStringLiteral("N");
        } else {
            n.justificativa_cancelamento.reset();
            n.id_usuario_cancelamento.reset();
        }
        novas << n;
    }
    venda::InserirItensVenda(c, empresa, destino, novas);
    Consulta q(&c);
    q.definirSQL(QStringLiteral(
        "insert into vendaitemopcional (id_empresa, id_venda, id_vendaitem, id_opcional) "
        "select o.id_empresa, cast(:destino as integer), l.novo, o.id_opcional "
        "from unnest(cast(:origens as integer[]), cast(:itens as integer[]), cast(:novos as integer[])) "
        "as l(origem, item, novo) "
        "join vendaitemopcional o on o.id_empresa = :emp and o.id_venda = l.origem and o.id_vendaitem = l.item "
        "order by l.novo, o.ctid"));
    q.parametro(QStringLiteral("destino"), destino);
    q.parametro(QStringLiteral("emp"), empresa);
    q.parametro(QStringLiteral("origens"), ArranjoSQL(origens));
    q.parametro(QStringLiteral("itens"), ArranjoSQL(itens));
    q.parametro(QStringLiteral("novos"), ArranjoSQL(novos));
    q.executar();
}

void RecalcularTotal(Conexao& c, int empresa, int venda)
{
    Consulta q(&c);
    q.definirSQL(QStringLiteral("select fn_calcula_total_venda(:venda, :emp)"));
    q.parametro(QStringLiteral("venda"), venda);
    q.parametro(QStringLiteral("emp"), empresa);
    q.abrir();
}

bool AlgumaEmImpressao(const QList<LinhaCopia>& linhas)
{
    for (const LinhaCopia& l : linhas)
        if (l.emImpressao)
            return true;
    return false;
}

}  // namespace

TResultadoMesa MoverVendaMesa(Conexao& c, int empresa, int id_venda, int id_mesa_origem, int id_mesa_destino)
{
    plat::Transacao tr(&c);
    const QMap<int, SituacaoVenda> vendas = TravarVendas(c, empresa, {id_venda});
    const SituacaoVenda v = vendas.value(id_venda);
    if (!vendas.contains(id_venda) || (v.situacao != 8 && v.situacao != 21) || v.tipo != QLatin1String("M")
        || v.mesa.isNull() || v.mesa.toInt() != id_mesa_origem)
        return TResultadoMesa::VendaAlterada;
    // After the sale row, as the cancellation takes them: a table opened by another terminal is either
    // committed by now, or opened after this move and then sees the moved sale.
    TravarNaTransacao(c, TipoTrava::SorteioChave, plat::ChaveTrava(QStringLiteral("venda"), empresa));
    {
        Consulta q(&c);
        q.definirSQL(QStringLiteral(
            "select 1 from mesa m "
            " where m.emp_001 = :emp and m.mes_001 = :destino and m.sit_001 = 4 "
            "   and not exists (select 1 from venda v where v.emp_001 = m.emp_001 and v.ven_025 = m.mes_001 "
            "                      and v.ven_024 = 'M' and v.sit_001 in (8, 21)) "
            "   for update of m"));
        q.parametro(QStringLiteral("emp"), empresa);
        q.parametro(QStringLiteral("destino"), id_mesa_destino);
        q.abrir();
        if (q.vazia() || id_mesa_destino == id_mesa_origem)
            return TResultadoMesa::DestinoIndisponivel;
    }
    Consulta q(&c);
    q.definirSQL(QStringLiteral("update venda set ven_025 = :destino where ven_001 = :venda and emp_001 = :emp"));
    q.parametro(QStringLiteral("destino"), id_mesa_destino);
    q.parametro(QStringLiteral("venda"), id_venda);
    q.parametro(QStringLiteral("emp"), empresa);
    q.executar();
    tr.confirmar();
    return TResultadoMesa::Feito;
}

namespace {

// The join of `vendas` into the main sale, as the table join and the tab desk share it: the sales must
// still be of `tipo_venda` in one of `situacoes`; `todas` copies the cancelled lines as well.
TResultadoMesa Juntar(Conexao& c, int empresa, int id_venda_principal, const QString& tipo_venda,
                      const QList<int>& situacoesAceitas, const QList<int>& vendas, const QString& terminal,
                      bool todas, TCopia copia)
{
    plat::Transacao tr(&c);
    TravarNaTransacao(c, TipoTrava::DespachoCozinha, empresa);
    const QList<int> todasVendas = QList<int>(vendas) << id_venda_principal;
    const QMap<int, SituacaoVenda> situacoes = TravarVendas(c, empresa, todasVendas);
    for (int v : todasVendas) {
        if (!situacoes.contains(v) || !situacoesAceitas.contains(situacoes.value(v).situacao)
            || situacoes.value(v).tipo != tipo_venda || (v == id_venda_principal && vendas.contains(v)))
            return TResultadoMesa::VendaAlterada;
    }
    // A joined sale's row goes, and with it the mark of a document that may exist for it.
    for (int v : vendas)
        if (!DocumentoFiscalPendente(c, empresa, v).isEmpty())
            return TResultadoMesa::DocumentoPendente;

    int proximoItem = 0;
    int grupo = 0;
    ProximosDoDestino(c, empresa, id_venda_principal, proximoItem, grupo);
    QList<LinhaCopia> linhas;
    for (int v : vendas) {
        QList<LinhaCopia> daVenda = TravarLinhas(c, empresa, v, std::nullopt, todas);
        if (AlgumaEmImpressao(daVenda))
            return TResultadoMesa::ItensEmImpressao;
        Numerar(daVenda, proximoItem, grupo);
        linhas.append(daVenda);
    }

    // The lines of every joined sale, in their new order, then each kind of row of those sales by one
    // statement: their advance payments and those payments' cash entries go to the main sale, their
    // add-ons, lines and rows go.
    CopiarLinhas(c, empresa, id_venda_principal, linhas, terminal, copia);
    const QStringList passos = {
        QStringLiteral("update venda_pag_antecipado set id_venda = :principal where id_venda = any(cast(:vendas as integer[])) "
                       "and id_empresa = :emp"),
        QStringLiteral("update caixaitem set id_venda = :principal where id_venda = any(cast(:vendas as integer[])) "
                       "and id_empresa = :emp and antecipado"),
        QStringLiteral("delete from vendaitemopcional where id_venda = any(cast(:vendas as integer[])) and id_empresa = :emp"),
        QStringLiteral("delete from vendaitem where ven_001 = any(cast(:vendas as integer[])) and emp_001 = :emp"),
        QStringLiteral("delete from venda where ven_001 = any(cast(:vendas as integer[])) and emp_001 = :emp"),
    };
    for (const QString& sql : passos) {
        Consulta q(&c);
        q.definirSQL(sql);
        if (q.parametros().contains(QStringLiteral("principal")))
            q.parametro(QStringLiteral("principal"), id_venda_principal);
        q.parametro(QStringLiteral("vendas"), ArraySqlInteiros(vendas));
        q.parametro(QStringLiteral("emp"), empresa);
        q.executar();
    }
    RecalcularTotal(c, empresa, id_venda_principal);
    plat::PontoPausa("juncao");
    tr.confirmar();
    return TResultadoMesa::Feito;
}

}  // namespace

TResultadoMesa JuntarVendas(Conexao& c, int empresa, int id_venda_principal, const QString& tipo_venda,
                            const QList<int>& vendas, const QString& terminal)
{
    return Juntar(c, empresa, id_venda_principal, tipo_venda, {8}, vendas, terminal, false, TCopia::Pedido);
}

TResultadoMesa JuntarComandas(Conexao& c, int empresa, int id_venda_principal, const QList<int>& vendas,
                              const QString& terminal)
{
    return Juntar(c, empresa, id_venda_principal, QStringLiteral("C"), {8, 21}, vendas, terminal, true,
                  TCopia::Integral);
}

TResultadoMesa TransferirItens(Conexao& c, int empresa, int id_origem, int id_destino, const QList<int>& itens,
                               const QString& terminal, Decimal& valor_antecipado)
{
    plat::Transacao tr(&c);
    TravarNaTransacao(c, TipoTrava::DespachoCozinha, empresa);
    const QMap<int, SituacaoVenda> situacoes = TravarVendas(c, empresa, {id_origem, id_destino});
    const SituacaoVenda o = situacoes.value(id_origem);
    const SituacaoVenda d = situacoes.value(id_destino);
    if (id_origem == id_destino || !situacoes.contains(id_origem) || !situacoes.contains(id_destino) || o.situacao != 8
        || d.situacao != 8 || (o.tipo == QLatin1String("M")) != (d.tipo == QLatin1String("M")))
        return TResultadoMesa::VendaAlterada;

    const QList<LinhaCopia> vivas = TravarLinhas(c, empresa, id_origem, std::nullopt);
    QSet<int> marcadas(itens.begin(), itens.end());
    QSet<int> encontradas;
    QSet<int> grupos;
    for (const LinhaCopia& l : vivas)
        if (marcadas.contains(l.item)) {
            encontradas.insert(l.item);
            if (l.grupo)
                grupos.insert(*l.grupo);
        }
    if (encontradas.size() != marcadas.size())
        return TResultadoMesa::VendaAlterada;  // a line cancelled or gone since the listing
    // The parts of a split item go together, whatever was ticked; the lines keep their order.
    QList<LinhaCopia> mover;
    for (const LinhaCopia& l : vivas)
        if (marcadas.contains(l.item) || (l.grupo && grupos.contains(*l.grupo)))
            mover.append(l);
    if (AlgumaEmImpressao(mover))
        return TResultadoMesa::ItensEmImpressao;

    QList<int> numeros;
    for (const LinhaCopia& l : std::as_const(mover))
        numeros.append(l.item);
    {
        Consulta q(&c);
        q.definirSQL(QStringLiteral(
            "select coalesce((select sum(valor) from venda_pag_antecipado "
            "                  where id_situacao = 4 and id_venda = :ven and id_empresa = :emp), 0) as antecipado, "
            "       coalesce((select sum(ite_005) from vendaitem where emp_001 = :emp and ven_001 = :ven and sit_001 = 4 "
            "                    and not (ite_001 = any(cast(:itens as integer[])))), 0) as restante"));
        q.parametro(QStringLiteral("ven"), id_origem);
        q.parametro(QStringLiteral("emp"), empresa);
        q.parametro(QStringLiteral("itens"), ArraySqlInteiros(numeros));
        q.abrir();
        valor_antecipado = q.decimal(QStringLiteral("antecipado"));
        if (q.decimal(QStringLiteral("restante")) < valor_antecipado)
            return TResultadoMesa::AntecipadoInsuficiente;
    }

    int proximoItem = 0;
    int grupo = 0;
    ProximosDoDestino(c, empresa, id_destino, proximoItem, grupo);
    Numerar(mover, proximoItem, grupo);
    CopiarLinhas(c, empresa, id_destino, mover, terminal, TCopia::Estado);
    for (const QString& sql : {QStringLiteral("delete from vendaitemopcional where id_venda = :ven and id_empresa = :emp "
                                              "and id_vendaitem = any(cast(:itens as integer[]))"),
                               QStringLiteral("delete from vendaitem where ven_001 = :ven and emp_001 = :emp "
                                              "and ite_001 = any(cast(:itens as integer[]))")}) {
        Consulta q(&c);
        q.definirSQL(sql);
        q.parametro(QStringLiteral("ven"), id_origem);
        q.parametro(QStringLiteral("emp"), empresa);
        q.parametro(QStringLiteral("itens"), ArraySqlInteiros(numeros));
        q.executar();
    }
    RecalcularTotal(c, empresa, id_origem);
    RecalcularTotal(c, empresa, id_destino);
    plat::PontoPausa("transferencia");
    tr.confirmar();
    return TResultadoMesa::Feito;
}
