/*
 * Carries out the money and stock side of a sale: cash register items, current and customer
 * account movements, receivables, stock reversals, pre-closing, and the cancellation that undoes
 * them. The paths that write cash items meet in lancarItens, which locks the register, numbers the
 * items and refuses a register that is not open. The account postings write a movement and change
 * its balance in one transaction. InativarVenda drives the reversals on a single connection: it
 * checks and asks first, then repeats the checks under the sale's row lock, writes, commits, and
 * only then reports the outcome. The remaining functions read and calculate: totals, credit limit,
 * line discount and promotion.
 */
#include "PostagensVenda.h"

#include "AberturaVenda.h"
#include "Estoque.h"
#include "Projeto.h"
#include "VerificacoesVenda.h"
#include "Situacoes.h"
#include "RotinasBanco.h"

#include <Abortar.h>
#include <Mensagens.h>
#include <PontoPausa.h>
#include <Sql.h>
#include "TiposTrava.h"

#include <QScopeGuard>
#include <QVariant>
#include <algorithm>
#include <memory>
#include <vector>

using plat::Conexao;
using plat::Consulta;
using plat::Decimal;

namespace {

// The justification window of the shell; a program without it cannot ask.
QString SolicitarJustificativa(const QString& Nome_Janela, const QString& Titulo, const QString& Corpo_Titulo)
{
    // The callable is tested before use, so a program that registered none stops here with an
    // error. InativarVenda asks before it opens its transaction, so at that point nothing has been
    // written.
    SolicitacaoJustificativa pedido = PedidoJustificativa();
    if (!pedido)
        throw plat::Erro(QStringLiteral("A venda precisa da janela de justificativa."));
    return pedido(Nome_Janela, Titulo, Corpo_Titulo);
}


// The variant holds the Decimal itself rather than a double, so an amount is not turned into
// binary floating point on its way to a parameter.
QVariant valor(const Decimal& d)
{
    return QVariant::fromValue(d);
}


// The reasons are kept in columns of 200 characters; a longer text must not make the cancellation fail.
constexpr int kTamanhoJustificativa = 200;

// The first n characters (code points, as the database counts them).
QString cortar(const QString& texto, int n)
{
    // Counting UTF-16 units would give another length and could split a surrogate pair. With 199
    // letters followed by two emoji the text has 203 units but 201 code points; the cut at 200
    // keeps the letters and the first emoji whole.
    const QList<uint> pontos = texto.toUcs4();
    if (pontos.size() <= n)
        return texto;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(pontos.constData()), n);
}

void avisar(const QString& texto)
{
    plat::MostrarMensagem(QStringLiteral("Atenção"), texto, plat::Icone::Informacao);
}

// Writes the items to one register with a single insert and returns their numbers in ascending
// order, so the number at index i belongs to itens[i]. It is all or nothing: an error leaves
// before the confirmation. It opens its own transaction and is also called from inside the
// caller's, as the reversals do.
QList<int> lancarItens(Conexao* c, int empresa, int id_caixa, const QList<LancamentoCaixa>& itens)
{
    if (itens.isEmpty())
        return {};
    // The empty list was answered above, so a caller with nothing to post needs no register. From
    // here on there is at least one item, and its register key must be above zero.
    if (id_caixa <= 0)
        throw plat::Erro(QStringLiteral("Não há caixa para o lançamento."));
    plat::Transacao transacao(c);
    // The numbers follow the register's largest: terminals sharing the register take it in turn. The
    // insert runs after the lock is granted, so it sees the items the previous holder wrote. A closing
    // holds the same lock while it totals the register: read after it, the register's state is final,
    // and an item never lands in a register whose total has already been taken.
    TravarItensCaixa(*c, empresa, id_caixa);
    // One list per column, all filled in the same pass, so an index means the same item in each of
    // them. A new column needs its append in the loop as well: unnest fills a shorter array with
    // nulls instead of failing.
    QVariantList formas, tipos, receber, pagar, classificacoes, antecipados, itensEncerra, encerras, vendas, observacoes,
        valores, usuarios;
    for (const LancamentoCaixa& l : itens) {
        formas << ChaveOuNula(l.id_formapgto);
        tipos << l.tipo_movimento.toUpper();
        receber << ChaveOuNula(l.id_creceber);
        pagar << ChaveOuNula(l.id_cpagar);
        classificacoes << l.classificacao;
        antecipados << l.antecipado;
        itensEncerra << ChaveOuNula(l.item_encerravenda);
        encerras << ChaveOuNula(l.id_encerravenda);
        vendas << ChaveOuNula(l.id_venda);
        observacoes << l.observacao;
        valores << valor(l.valor);
        usuarios << ChaveOuNula(l.id_usuario);
    }
    Consulta q(c);
    // The ordinality n counts from 1 in list order and is added to the largest number stored: a
    // register whose last item is 7 gives three new items the numbers 8, 9 and 10, and an empty
    // register starts at 1. The names in l(...) are matched to the unnest arguments by position
    // alone, so both lists must change together. The exists test ties the insert to a register in
    // status 4.
    q.definirSQL(QStringLiteral(
        "insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, data, hora, observacao, id_formapgto, "
        "id_venda, item_encerravenda, id_encerravenda, classificacao, antecipado, id_cpagar, id_creceber, id_usuario) "
        "select cast(:id_caixa as integer), cast(:emp as integer), "
        "(select coalesce(max(item), 0) from caixaitem where id_empresa = :emp and id_caixa = :id_caixa) + l.n, "
        "l.tipo_movimento, l.valor, localtimestamp, localtime, l.observacao, l.id_formapgto, l.id_venda, "
        "l.item_encerravenda, l.id_encerravenda, l.classificacao, l.antecipado, l.id_cpagar, l.id_creceber, l.id_usuario "
        "from unnest(cast(:formas as integer[]), cast(:tipos as text[]), cast(:receber as integer[]), "
        "cast(:pagar as integer[]), cast(:classificacoes as text[]), cast(:antecipados as boolean[]), "
        "cast(:itens_encerra as integer[]), cast(:encerras as integer[]), cast(:vendas as integer[]), "
        "cast(:observacoes as text[]), cast(:valores as numeric[]), cast(:usuarios as integer[])) with ordinality "
        "as l(id_formapgto, tipo_movimento, id_creceber, id_cpagar, classificacao, antecipado, item_encerravenda, "
        "id_encerravenda, id_venda, observacao, valor, id_usuario, n) "
        "where exists (select 1 from caixa where id_empresa = :emp and id_caixa = :id_caixa and id_situacao = 4) "
        "order by l.n returning item"));
    q.parametro(QStringLiteral("id_caixa"), id_caixa);
    q.parametro(QStringLiteral("emp"), empresa);
    q.parametro(QStringLiteral("formas"), ArranjoSQL(formas));
    q.parametro(QStringLiteral("tipos"), ArranjoSQL(tipos));
    q.parametro(QStringLiteral("receber"), ArranjoSQL(receber));
    q.parametro(QStringLiteral("pagar"), ArranjoSQL(pagar));
    q.parametro(QStringLiteral("classificacoes"), ArranjoSQL(classificacoes));
    q.parametro(QStringLiteral("antecipados"), ArranjoSQL(antecipados));
    q.parametro(QStringLiteral("itens_encerra"), ArranjoSQL(itensEncerra));
    q.parametro(QStringLiteral("encerras"), ArranjoSQL(encerras));
    q.parametro(QStringLiteral("vendas"), ArranjoSQL(vendas));
    q.parametro(QStringLiteral("observacoes"), ArranjoSQL(observacoes));
    q.parametro(QStringLiteral("valores"), ArranjoSQL(valores));
    q.parametro(QStringLiteral("usuarios"), ArranjoSQL(usuarios));
    q.abrir();
    // With at least one item in the list, no returned row means that the exists test found no open
    // register with this key. The exception leaves before the confirmation.
    if (q.vazia())
        throw ECaixaNaoAberto(id_caixa);
    QList<int> numeros;
    for (q.primeiro(); !q.fim(); q.proximo())
        numeros << q.inteiro(QStringLiteral("item"));
    // The order of rows from RETURNING is not guaranteed. As each number is the old maximum plus
    // the list position, ascending order restores the order of itens.
    std::sort(numeros.begin(), numeros.end());
    transacao.confirmar();
    return numeros;
}

// Wraps the values in a list of one. Taking the first result holds because lancarItens throws
// rather than return an empty list for a non-empty one.
int lancarItem(Conexao* c, int empresa, int id_caixa, int id_formapgto, const QString& tipo_movimento, int id_creceber,
               int id_cpagar, const QString& classificacao, bool antecipado, int item_encerravenda,
               int id_encerravenda, int id_venda, const QString& observacao, const Decimal& quantia,
               int id_usuario = 0)
{
    return lancarItens(c, empresa, id_caixa,
                       {{id_formapgto, tipo_movimento, id_creceber, id_cpagar, classificacao, antecipado, item_encerravenda,
                         id_encerravenda, id_venda, observacao, quantia, id_usuario}})
        .first();
}

// The columns a reversal of a cash item reads, and the reversal of the item on the current row: an
// exit comes back in as a correction, an entry goes out (a sale's as a reversal, anything else as a
// withdrawal).
const char* const kColunasEstorno =
    " ci.id_formapgto, ci.valor,  ci.id_cpagar, ci.id_creceber, ci.item_encerravenda, ci.id_encerravenda, "
    "  ci.antecipado, ci.tipo_movimento, ci.id_venda, ci.classificacao ";

// Only builds the opposite entry; lancarItens writes it. The query must select kColunasEstorno,
// while the item number comes as an argument because estornarItem does not select it. The amount
// keeps its sign and the type carries the direction: item 12, an entry of 50.00 classified V,
// becomes an exit of 50.00 classified E with the note "Estorno do movimento 12".
LancamentoCaixa estornoDoItem(const Consulta& q, int item)
{
    QString tipo;
    QString classificacao;
    // Anything other than S, a blank type included, is treated as an entry and goes out.
    if (q.texto(QStringLiteral("tipo_movimento")).trimmed().toUpper() == QLatin1String("S")) {
        tipo = QStringLiteral("E");
        classificacao = QStringLiteral("C");
    } else {
        tipo = QStringLiteral("S");
        classificacao = q.texto(QStringLiteral("classificacao")).trimmed().toUpper() == QLatin1String("V")
            ? QStringLiteral("E")
            : QStringLiteral("D");
    }
    // The reversal keeps the sale's key, so a later pass over the same sale meets it too. An entry
    // of 50.00 and its reversal would then be answered by an exit and an entry of 50.00, which
    // leave the register's sum unchanged. The values follow the field order of LancamentoCaixa;
    // the closing 0 is the user.
    return {q.inteiro(QStringLiteral("id_formapgto")), tipo, q.inteiro(QStringLiteral("id_creceber")),
            q.inteiro(QStringLiteral("id_cpagar")), classificacao, q.logico(QStringLiteral("antecipado")),
            q.inteiro(QStringLiteral("item_encerravenda")), q.inteiro(QStringLiteral("id_encerravenda")),
            q.inteiro(QStringLiteral("id_venda")), QStringLiteral("Estorno do movimento %1").arg(item),
            q.decimal(QStringLiteral("valor")), 0};
}

// Returns false, with nothing written, when the item does not exist or its register is not in
// status 4. The read takes no register lock, so a register closed between it and the insert is
// caught by lancarItens instead, and the caller gets ECaixaNaoAberto rather than false.
bool estornarItem(Conexao* c, int id_caixa, int item, int id_empresa)
{
    plat::Transacao transacao(c);
    Consulta q(c);
    q.definirSQL(QStringLiteral(" select") + QString::fromLatin1(kColunasEstorno) + QStringLiteral(
        "from caixaitem ci  join caixa c on "
        "c.id_caixa=ci.id_caixa and c.id_empresa=ci.id_empresa  where c.id_situacao=4  and ci.id_caixa=:id_caixa and "
        "ci.item=:item and ci.id_empresa=:id_empresa"));
    q.parametro(QStringLiteral("id_caixa"), id_caixa);
    q.parametro(QStringLiteral("item"), item);
    q.parametro(QStringLiteral("id_empresa"), id_empresa);
    q.abrir();
    if (q.vazia()) {
        transacao.confirmar();
        return false;
    }
    lancarItens(c, id_empresa, id_caixa, {estornoDoItem(q, item)});
    transacao.confirmar();
    return true;
}

// Every cash item of the sale in a register still open reversed, register by register in key order
// and each register's items in their order: one read, then one insert per register (as many rows,
// numbers and locks as reversing them one by one).
void estornarItensDaVenda(Conexao* c, int id_venda, int id_empresa)
{
    // The rows are collected before the first insert, so the reversals being written cannot show
    // up in the set being read. No transaction is opened here: the registers stand or fall
    // together only because the caller, InativarVenda, holds one around the call.
    std::vector<std::pair<int, QList<LancamentoCaixa>>> porCaixa;
    {
        Consulta q(c);
        q.definirSQL(QStringLiteral(" select ci.id_caixa, ci.item,") + QString::fromLatin1(kColunasEstorno) + QStringLiteral(
            "from caixaitem ci join caixa c on c.id_caixa = ci.id_caixa and c.id_empresa = ci.id_empresa "
            "where c.id_situacao = 4 and ci.id_venda = :id_venda and ci.id_empresa = :id_empresa "
            "order by ci.id_caixa, ci.item"));
        q.parametro(QStringLiteral("id_venda"), id_venda);
        q.parametro(QStringLiteral("id_empresa"), id_empresa);
        q.abrir();
        for (q.primeiro(); !q.fim(); q.proximo()) {
            const int caixa = q.inteiro(QStringLiteral("id_caixa"));
            // A new group starts when the register changes, which works only because the rows come
            // ordered by register. Register and item pairs (3,1), (3,4), (5,2) give two groups:
            // register 3 with two reversals and register 5 with one.
            if (porCaixa.empty() || porCaixa.back().first != caixa)
                porCaixa.emplace_back(caixa, QList<LancamentoCaixa>());
            porCaixa.back().second.append(estornoDoItem(q, q.inteiro(QStringLiteral("item"))));
        }
    }
    // The locks are taken in ascending register key, so two cancellations that share registers do
    // not wait for each other in a circle. A register closed since the read makes lancarItens
    // throw, which abandons the whole cancellation.
    for (const auto& [caixa, itens] : porCaixa)
        lancarItens(c, id_empresa, caixa, itens);
}

// Every stock movement of the sale, products and ingredients, answered by its opposite in the sector
// it used, as one posting of each would (the same rows, notes and balances): the products' movements
// in key order (product, sector, movement), the product rows locked in key order before the first
// balance (the grouping reads the whole join first), as a closing takes them, then the ingredients';
// each kind of balance in key order. One statement per kind, whatever the number of movements.
void estornarEstoqueDaVenda(Conexao* c, int id_venda, int empresa, int id_usuario)
{
    // A user key of 0 falls back to the user logged in.
    const QVariantMap p = {{QStringLiteral("id_venda"), id_venda},
                           {QStringLiteral("id_empresa"), empresa},
                           {QStringLiteral("id_usuario"), id_usuario == 0 ? Projeto.iUsuario : id_usuario}};
    // Binds the names found in the finished statement, so the pieces it is assembled from can
    // repeat a name without the binding having to change.
    const auto consulta = [&p](Consulta& q, const QString& sql) {
        q.definirSQL(sql);
        for (const QString& nome : q.parametros())
            q.parametro(nome, p.value(nome));
    };
    // The reversal of movement m, its columns after the item's, as a posting writes them.
    const QString colunas = QStringLiteral(
        "quantidade, id_usuario, observacao, tipo_movimento, data, id_fornecedor, valor_venda, valor_custo, id_venda, "
        "id_vendaitem, id_setor, id_setor_destino");
    // These expressions match colunas one by one, so both must change together. Type E turns into
    // S and any other type into E, and a sector that is null or not above zero becomes sector 1.
    // The prefix takes 17 of the 255 characters, leaving 238 for the original note. An exit of 3
    // in sector 2 noted "Mesa" becomes an entry of 3 in sector 2 noted "ESTORNO DE VENDA Mesa".
    const QString estorno = QStringLiteral(
        "m.quantidade, cast(:id_usuario as integer), left('ESTORNO DE VENDA ' || btrim(coalesce(cast(m.observacao as "
        "varchar(1000)), ''), E' \\t\\n\\r\\f\\v'), 255), case when upper(btrim(coalesce(m.tipo_movimento, ''))) = 'E' "
        "then 'S' else 'E' end, localtimestamp, null, 0.00, 0.00, cast(:id_venda as integer), nullif(m.id_vendaitem, 0), "
        "case when coalesce(m.id_setor, 0) > 0 then m.id_setor else 1 end, 1");
    // The product statement uses this filter twice, for the movements it copies and for the
    // product rows it locks, so that both cover the same set.
    const QString daVenda = QStringLiteral("m.id_venda = :id_venda and m.id_empresa = :id_empresa");
    // The balances the reversals move, in key order.
    const auto saldos = [](const QString& tabela, const QString& coluna, const QString& travas) {
        // Grouping leaves one row per item and sector, which the upsert needs: PostgreSQL refuses
        // to update the same row twice in one ON CONFLICT statement. Reversals of E 3 and S 1 in
        // one sector become +2, so a balance of 10 goes to 12, and a missing balance row is
        // created with 2.
        return QStringLiteral("insert into %1 (%2, id_setor, id_empresa, quantidade) "
                              "select e.%2, e.id_setor, cast(:id_empresa as integer), "
                              "sum(case when e.tipo_movimento = 'E' then e.quantidade else 0.0 - e.quantidade end) "
                              "from estornos e %3 group by e.%2, e.id_setor order by e.%2, e.id_setor "
                              "on conflict (%2, id_setor, id_empresa) do update "
                              "set quantidade = coalesce(%1.quantidade, 0.0) + excluded.quantidade")
            .arg(tabela, coluna, travas);
    };

    plat::Transacao transacao(c);
    {
        Consulta q(c);
        // The inserted reversals reach the balances through RETURNING. The select inside the
        // insert sees the table as it stood when the statement began, so it does not pick up the
        // reversals it is writing. The join to t adds no figure and is there for its row locks; as
        // a left join it also drops no reversal whose product is not found.
        consulta(q, QStringLiteral("with estornos as (insert into movimentoestoque (id_empresa, id_material, %1) "
                                   "select m.id_empresa, m.id_material, %2 from movimentoestoque m where %3 "
                                   "order by m.id_material, m.id_setor, m.id_movimentoestoque "
                                   "returning id_material, id_setor, tipo_movimento, quantidade) ")
                            .arg(colunas, estorno, daVenda)
                        + saldos(QStringLiteral("setor_estoque_material"), QStringLiteral("id_material"),
                                 QStringLiteral("left join (select mat_001 from materiais where emp_001 = :id_empresa "
                                                "and mat_001 in (select m.id_material from movimentoestoque m where %1) "
                                                "order by mat_001 for no key update) t on t.mat_001 = e.id_material")
                                     .arg(daVenda)));
        q.executar();
    }
    // An ingredient that comes back in may update the cost of the products made of it.
    QList<int> entradas;
    {
        Consulta q(c);
        // The balance update sits in a CTE that nothing reads from, and PostgreSQL still runs it
        // to the end because it modifies data. The outer select has no table of its own, so it
        // gives exactly one row even for a sale without ingredient movements, and the fields below
        // can be read without an empty test.
        consulta(q, QStringLiteral("with estornos as (insert into movimento_estoque_composicao (id_empresa, id_composicao, %1) "
                                   "select m.id_empresa, m.id_composicao, %2 from movimento_estoque_composicao m where %3 "
                                   "order by m.id_composicao, m.id_setor, m.id_movimento_estoque_composicao "
                                   "returning id_composicao, id_setor, tipo_movimento, quantidade), "
                                   "saldos as (%4 returning 1) "
                                   "select coalesce((select b_atualiza_custo_material_composicao from empresas "
                                   "where emp_001 = :id_empresa), false) as atualiza, "
                                   "coalesce((select string_agg(distinct e.id_composicao::text, ',') from estornos e "
                                   "where e.tipo_movimento = 'E'), '') as entradas")
                            .arg(colunas, estorno, daVenda, saldos(QStringLiteral("setor_estoque_composicao"),
                                                                   QStringLiteral("id_composicao"), QString())));
        q.abrir();
        if (q.logico(QStringLiteral("atualiza")))
            for (const QString& n : q.texto(QStringLiteral("entradas")).split(QLatin1Char(','), Qt::SkipEmptyParts))
                entradas << n.toInt();
    }
    // The list arrives in text order, where "12" comes before "7"; sorting the numbers gives 7,
    // 12, so the cost updates run in key order. They come after the ingredient balances are
    // written and inside the same transaction.
    std::sort(entradas.begin(), entradas.end());
    for (const int composicao : std::as_const(entradas))
        AtualizarCustoComposicaoProdutos(composicao, c);
    transacao.confirmar();
}

int executar(Conexao* c, const QString& sql, const QVariantMap& parametros)
{
    Consulta q(c);
    q.definirSQL(sql);
    for (auto it = parametros.cbegin(); it != parametros.cend(); ++it)
        q.parametro(it.key(), it.value());
    return q.executar();
}

}  // namespace

// Returns a phrase that fits after "Esta venda tem", such as "um CF-e pendente no SAT (sessão
// 123)", or an empty text. The first mark found decides, in the order SAT session, NFC-e key,
// fiscal printer. Empty also comes back when the sale does not exist or its ven_038 is filled, so
// it does not prove that the sale is there.
QString DocumentoFiscalPendente(Conexao& conexao, int id_empresa, int id_venda)
{
    Consulta q(&conexao);
    q.definirSQL(QStringLiteral("select coalesce(cfe_sessao_pendente, 0) as sessao, coalesce(nfce_chave_pendente, '') as chave, "
                                "coalesce(ecf_coo_pendente, 0) as coo, coalesce(ecf_terminal_pendente, '') as terminal "
                                "from venda where emp_001 = :emp and ven_001 = :venda and coalesce(ven_038, '') = ''"));
    q.parametro(QStringLiteral("emp"), id_empresa);
    q.parametro(QStringLiteral("venda"), id_venda);
    q.abrir();
    if (q.vazia())
        return QString();
    if (const int sessao = q.inteiro(QStringLiteral("sessao")); sessao > 0)
        return QStringLiteral("um CF-e pendente no SAT (sessão %1)").arg(sessao);
    if (const QString chave = q.texto(QStringLiteral("chave")).trimmed(); !chave.isEmpty())
        return QStringLiteral("uma NFC-e pendente (chave %1)").arg(chave);
    // Either the number or the terminal is enough to count as pending; with the terminal alone,
    // the text shows COO 0.
    if (q.inteiro(QStringLiteral("coo")) > 0 || !q.texto(QStringLiteral("terminal")).trimmed().isEmpty())
        return QStringLiteral("o cupom fiscal COO %1 pendente na impressora fiscal").arg(q.inteiro(QStringLiteral("coo")));
    return QString();
}

// Cancels the sale and returns true only after the commit. Whatever may wait on a person happens
// before the transaction, so the status and the pending document are checked twice: once to avoid
// a needless question, once under the row lock, where the answer can no longer change. False means
// already cancelled, document pending, no justification or condicao refused, and in those cases
// nothing is written. Errors from the steps pass through to the caller, and the transaction is
// left unconfirmed.
bool InativarVenda(int id_venda, int id_usuario_cancelamento, const QString& justificativa,
                   bool estornar_conta_cliente, bool estornar_estoque, bool estornar_caixa, const QString& tipo_venda,
                   Conexao* conexao, const std::function<bool(Conexao*)>& condicao)
{
    Conexao* c = Conexao::ouPrincipal(conexao);
    const int empresa = Projeto.iEmp;
    // Without the lock it gives an early answer; with "for update" it gives the one that counts,
    // since another cancellation then waits for the row. A sale that is not found gives an invalid
    // QVariant.
    const auto situacaoDaVenda = [&](bool travar) {
        Consulta q(c);
        q.definirSQL(QStringLiteral("select sit_001 from venda where emp_001 = :emp_001 and ven_001 = :ven_001")
                     + (travar ? QStringLiteral(" for update") : QString()));
        q.parametro(QStringLiteral("emp_001"), empresa);
        q.parametro(QStringLiteral("ven_001"), id_venda);
        q.abrir();
        return q.vazia() ? QVariant() : q.valor(0);
    };
    const QString jaCancelada = QStringLiteral("Esta venda já foi cancelada!");
    // Its reversals were written once; a second run would credit the customer twice.
    if (plat::VariantInteiro(situacaoDaVenda(false)) == 2) {
        avisar(jaCancelada);
        return false;
    }

    // Seen before a justification is asked for, and again under the row lock below; told once no
    // transaction is open.
    QString pendente = DocumentoFiscalPendente(*c, empresa, id_venda);
    // The guard is declared outside the transaction's block, so on a return from inside it the
    // transaction is destroyed first and the message comes after. It holds pendente by reference
    // and therefore reports what the second check found, not only the first. With pendente empty
    // it stays silent.
    const auto avisarPendente = qScopeGuard([&] {
        if (!pendente.isEmpty())
            avisar(QStringLiteral("Esta venda tem %1, que só o fechamento dela resolve: feche a venda antes de cancelá-la.")
                       .arg(pendente));
    });
    if (!pendente.isEmpty())
        return false;

    // A text of blanks counts as no justification, whether it comes from the caller or from the
    // window. A caller that passes a real one is not asked.
    QString obs = justificativa.trimmed();
    if (obs.isEmpty())
        obs = SolicitarJustificativa(QStringLiteral("Justificativa da Inativação da Venda"), QStringLiteral("Venda"),
                                     QString::number(id_venda))
                  .trimmed();
    if (obs.isEmpty()) {
        avisar(QStringLiteral("É necessário uma justificativa!"));
        return false;
    }

    // The table map's checks run before anything is written: they may refuse with a message, and no
    // box may wait on a person while the cancellation holds its locks. Refused, the sale is still
    // cancelled, its lines stay with it and the table is not opened.
    const bool reabrirMesa = tipo_venda.trimmed().toUpper() == QLatin1String("M");
    bool mapaAceito = false;
    if (reabrirMesa) {
        // Only EAbort is taken as a refusal of the map. Another error leaves the function here,
        // before the transaction has begun.
        try {
            VerificarAcessoMapa();
            mapaAceito = true;
        } catch (const plat::EAbort&) {
        }
    }

    bool mesaOcupada = false;
    {
        plat::Transacao transacao(c);
        // Two terminals cancelling one sale: the second waits here and then finds it cancelled.
        if (plat::VariantInteiro(situacaoDaVenda(true)) == 2) {
            // Ended before the message, so that the row lock taken here is not kept while the box
            // waits for an answer.
            transacao.confirmar();
            avisar(jaCancelada);
            return false;
        }
        // Read under the sale's row lock, which a route's mark waits for.
        pendente = DocumentoFiscalPendente(*c, empresa, id_venda);
        if (!pendente.isEmpty())
            return false;
        // The caller's condition is judged on this connection, with the sale's row locked and
        // before the first write. When it refuses, the function returns without a message, so
        // telling the user is up to the caller.
        if (condicao && !condicao(c))
            return false;

        // One server time stamps both date columns of the sale. In the same update the old title
        // comes first and the cut at 200 falls on the justification: a title of 190 characters
        // leaves room for the blank and 9 characters of it. The lines below keep the justification
        // from its first character.
        const QDateTime agora = DataHoraServidor(c);
        // Sale. concat: a sale without a title gets the justification after a blank.
        executar(c,
                 QStringLiteral(" update venda set sit_001 = 2, dat_001_2 = :data, dat_001_3 = :data, usu_001_2 = "
                                ":id_usuario, usu_001_3 = :id_usuario, ven_027 = left(concat(ven_027, ' ', "
                                "cast(:justificativa as varchar)), 200)  where emp_001 = :emp_001 and ven_001 = :ven_001"),
                 {{QStringLiteral("data"), agora},
                  {QStringLiteral("id_usuario"), id_usuario_cancelamento},
                  {QStringLiteral("justificativa"), obs},
                  {QStringLiteral("emp_001"), empresa},
                  {QStringLiteral("ven_001"), id_venda}});

        // Lines.
        executar(c,
                 QStringLiteral(" UPDATE VENDAITEM     SET SIT_001   = 2       , id_usuario_cancelamento = "
                                ":id_usuario_cancelamento       , justificativa_cancelamento = :Obs  WHERE EMP_001 = "
                                ":EMP_001    AND VEN_001 = :VEN_001 "),
                 {{QStringLiteral("id_usuario_cancelamento"), id_usuario_cancelamento},
                  {QStringLiteral("Obs"), cortar(obs, kTamanhoJustificativa)},
                  {QStringLiteral("EMP_001"), empresa},
                  {QStringLiteral("VEN_001"), id_venda}});

        // Receivables and their open instalments.
        if (VendaPossuiRecebimentos(id_venda, c)) {
            // This has to come before the customer account is credited. MovimentarContaCliente
            // skips receivables already in status 2, so the user given for the cancellation stays
            // on them instead of Projeto.iUsuario.
            executar(c,
                     QStringLiteral(" update creceber set id_situacao=2, id_usuario_cancelamento=:id_usuario,  "
                                    "data_cancelamento=localtimestamp where id_empresa=:id_empresa and "
                                    "id_venda=:id_venda"),
                     {{QStringLiteral("id_usuario"), id_usuario_cancelamento},
                      {QStringLiteral("id_empresa"), empresa},
                      {QStringLiteral("id_venda"), id_venda}});
            // Only instalments in status 4 are cancelled, whereas their receivables went to status
            // 2 whatever their status was.
            executar(c,
                     QStringLiteral(" update creceber_parcela set id_situacao=2 where id_situacao=4 and  id_creceber "
                                    "in  (select id_creceber from creceber where id_venda=:id_venda and "
                                    "id_empresa=:id_empresa)"),
                     {{QStringLiteral("id_venda"), id_venda}, {QStringLiteral("id_empresa"), empresa}});
        }

        // Closing.
        executar(c, QStringLiteral("update encerravenda set sit_001=2 where ven_001=:ven_001 and emp_001=:emp_001"),
                 {{QStringLiteral("ven_001"), id_venda}, {QStringLiteral("emp_001"), empresa}});

        // Cash items; those of registers already closed are left.
        if (estornar_caixa) {
            estornarItensDaVenda(c, id_venda, empresa);
        }

        // Stock: every movement of the sale, products and ingredients, by its opposite in the sector it
        // used. Reversals are movements of the sale too, so a sale cancelled again after its table was
        // opened again ends where it started instead of entering its goods twice.
        if (estornar_estoque)
            estornarEstoqueDaVenda(c, id_venda, empresa, id_usuario_cancelamento);

        // Customer account: each debit of the sale credited back, which also cancels its open receivables.
        if (estornar_conta_cliente) {
            // The debits are read to the end before any credit is posted. Each one is answered
            // separately for its own customer: debits of 30.00 and 12.50 give two credits and
            // raise the balances by 42.50 in all. The filter on type S leaves out credits already
            // made.
            std::vector<std::pair<int, Decimal>> debitos;
            {
                Consulta q(c);
                q.definirSQL(QStringLiteral(" select id_cliente, valor from movimentocontacliente where id_venda = "
                                            ":id_venda  and tipo_movimento = 'S' and id_empresa=:id_empresa  order by "
                                            "id_movimentocontacliente"));
                q.parametro(QStringLiteral("id_venda"), id_venda);
                q.parametro(QStringLiteral("id_empresa"), empresa);
                q.abrir();
                for (q.primeiro(); !q.fim(); q.proximo())
                    debitos.emplace_back(q.inteiro(QStringLiteral("id_cliente")), q.decimal(QStringLiteral("valor")));
            }
            for (const auto& [cliente, quantia] : debitos)
                MovimentarContaCliente(empresa, cliente, Projeto.iUsuario, quantia, QStringLiteral("E"),
                                       QStringLiteral("Estono de venda"), QDateTime::currentDateTime(), id_venda, true,
                                       0, false, c);
        }

        // The table opened again takes over the lines (now cancelled), their add-ons and the stock
        // movements. A sale without a table opens none.
        if (reabrirMesa && mapaAceito) {
            Consulta q(c);
            q.definirSQL(QStringLiteral(" select ven_025 from venda where ven_001 = :ven_001  and emp_001=:emp_001 "));
            q.parametro(QStringLiteral("ven_001"), id_venda);
            q.parametro(QStringLiteral("emp_001"), empresa);
            q.abrir();
            // Zero stands for a sale without a table, or one not found, and then AbrirVenda is not
            // called.
            const int mesa = q.vazia() ? 0 : q.inteiro(QStringLiteral("ven_025"));
            int nova = 0;
            // A refusal here is not an error: the cancellation still commits, and the message
            // waits until the transaction is over. As long as nova stays 0, the lines remain with
            // the cancelled sale.
            if (mesa > 0 && !AbrirVenda(QStringLiteral("M"), QVariant(), mesa, 0, nova, c))
                mesaOcupada = true;
            if (nova > 0) {
                // The reversals written above carry the old sale's key too, so they move together
                // with the movements they answer. An exit of 2 and its reversal both reach the new
                // sale, and cancelling that one adds an entry and an exit of 2, which again sum to
                // nothing. Cash items, receivables and the closing are not moved and stay with the
                // cancelled sale.
                const QVariantMap p = {{QStringLiteral("nova"), nova},
                                       {QStringLiteral("antiga"), id_venda},
                                       {QStringLiteral("empresa"), empresa}};
                executar(c,
                         QStringLiteral("update vendaitem set ven_001 = :nova where ven_001=:antiga and "
                                        "emp_001=:empresa"),
                         p);
                executar(c,
                         QStringLiteral("update movimentoestoque set id_venda = :nova where id_venda=:antiga and "
                                        "id_empresa=:empresa"),
                         p);
                executar(c,
                         QStringLiteral("update movimento_estoque_composicao set id_venda = :nova where "
                                        "id_venda=:antiga and id_empresa=:empresa"),
                         p);
                executar(c,
                         QStringLiteral("update vendaitemopcional set id_venda = :nova where id_venda=:antiga and "
                                        "id_empresa=:empresa"),
                         p);
            }
        }
        plat::PontoPausa("cancelamento");
        transacao.confirmar();
    }

    // An occupied table does not undo the cancellation: the user reads about the table first and
    // the success after it, and the result is still true.
    if (mesaOcupada)
        avisar(MensagemVendaAtiva());
    avisar(QStringLiteral("Venda cancelada com sucesso!"));
    return true;
}

// Uses the company it is given, not Projeto.iEmp as the posting functions below do. False means
// there was nothing to reverse, because the item is missing or its register is not open.
bool EstornarCaixaVenda(int id_caixa, int item, int id_empresa, Conexao* conexao)
{
    return estornarItem(Conexao::ouPrincipal(conexao), id_caixa, item, id_empresa);
}

// Raised by lancarItens when the locked register turns out not to be in status 4. As a plat::Erro
// it can be caught by its own type, to offer opening a register, or as a general error.
ECaixaNaoAberto::ECaixaNaoAberto(int id_caixa)
    : plat::Erro(QStringLiteral("O caixa %1 não está aberto. Abra um caixa para continuar.").arg(id_caixa))
{
}

// The key combines company and register. Other code that numbers or totals a register's items has
// to take this same key inside its own transaction, or it will not wait for lancarItens.
void TravarItensCaixa(Conexao& conexao, int id_empresa, int id_caixa)
{
    TravarNaTransacao(conexao, TipoTrava::ItemCaixa,
                      plat::ChaveTrava(QStringLiteral("caixaitem %1").arg(id_empresa), id_caixa));
}

// Posts for the company in use; the numbers returned follow the order of itens, and an empty list
// returns empty.
QList<int> LancarItensCaixa(int id_caixa, const QList<LancamentoCaixa>& itens, Conexao* conexao)
{
    return lancarItens(Conexao::ouPrincipal(conexao), Projeto.iEmp, id_caixa, itens);
}

int LancarItemCaixa(int id_caixa, int id_formapgto, const QString& tipo_movimento, int id_creceber, int id_cpagar,
                    const QString& classificacao, bool antecipado, int item_encerravenda, int id_encerravenda,
                    int id_venda, const QString& observacao, const Decimal& quantia, Conexao* conexao, int id_usuario)
{
    return lancarItem(Conexao::ouPrincipal(conexao), Projeto.iEmp, id_caixa, id_formapgto, tipo_movimento, id_creceber,
                      id_cpagar, classificacao, antecipado, item_encerravenda, id_encerravenda, id_venda, observacao,
                      quantia, id_usuario);
}

// Writes the movement and moves the account's balance in one transaction, so that neither can
// exist without the other, and returns the new movement's key. The amount is expected without a
// sign, since the type decides the direction.
int MovimentarContaCorrente(int id_empresa, int id_contacorrente, int id_usuario, const Decimal& quantia,
                            const QString& tipo_movimento, const QString& observacao, const QDateTime& data,
                            int id_cpagar, int id_creceber, Conexao* conexao)
{
    Conexao* c = Conexao::ouPrincipal(conexao);
    const QString tipo = tipo_movimento.toUpper();
    plat::Transacao transacao(c);
    Consulta insercao(c);
    insercao.definirSQL(QStringLiteral(" insert into movimentocontacorrente (id_empresa, id_contacorrente, id_cpagar,  id_creceber, "
                                       " valor, tipo_movimento, id_usuario, observacao, data)  values (:emp,:idcc,:idcpagar,"
                                       ":idcreceber,:valor,:tipomov, :iduser, :obs, :data) returning id_movimento"));
    const QVariantMap valores{
        {QStringLiteral("emp"), id_empresa},
        {QStringLiteral("idcc"), id_contacorrente},
        {QStringLiteral("idcpagar"), ChaveOuNula(id_cpagar)},
        {QStringLiteral("idcreceber"), ChaveOuNula(id_creceber)},
        {QStringLiteral("valor"), valor(quantia)},
        {QStringLiteral("tipomov"), tipo},
        {QStringLiteral("iduser"), id_usuario},
        {QStringLiteral("obs"), observacao},
        {QStringLiteral("data"), data}};
    for (auto it = valores.cbegin(); it != valores.cend(); ++it)
        insercao.parametro(it.key(), it.value());
    // Opened as a query rather than executed because RETURNING hands back the key as a row.
    insercao.abrir();
    const int id_movimento = insercao.inteiro(QStringLiteral("id_movimento"));
    // Type E adds and any other type subtracts: a balance of 100.00 with an S of 30.00 becomes
    // 70.00. The sum is made by the database on the stored value, so two terminals posting at once
    // do not overwrite each other's change.
    executar(c,
             QStringLiteral("update contacorrente set saldo = saldo %1 :valor  where id_empresa=:emp and "
                            "id_contacorrente=:idcc")
                 .arg(tipo == QLatin1String("E") ? QStringLiteral("+") : QStringLiteral("-")),
             {{QStringLiteral("valor"), valor(quantia)},
              {QStringLiteral("emp"), id_empresa},
              {QStringLiteral("idcc"), id_contacorrente}});
    transacao.confirmar();
    return id_movimento;
}

// Records the movement, moves the customer's balance and, with receber set, keeps the receivables
// in step: an S opens a new one, and an E linked to a sale cancels that sale's unsettled ones. An
// E without a sale touches no receivable. InativarVenda relies on the E path for its credits.
void MovimentarContaCliente(int id_empresa, int id_cliente, int id_usuario, const Decimal& quantia,
                            const QString& tipo_movimento, const QString& observacao, const QDateTime& data,
                            int id_venda, bool receber, int id_conta, bool lancamento_manual, Conexao* conexao)
{
    Conexao* c = Conexao::ouPrincipal(conexao);
    const QString tipo = tipo_movimento.toUpper();
    const bool entrada = tipo == QLatin1String("E");
    plat::Transacao transacao(c);
    executar(c,
             QStringLiteral(" insert into movimentocontacliente (id_empresa, id_cliente, id_usuario,  valor, "
                            "tipo_movimento, observacao, data, id_venda, lancamento_manual)  values (:emp,:idcc,"
                            ":iduser,:valor,:tipomov,:obs, :data, :id_venda, :lancamento_manual )"),
             {{QStringLiteral("emp"), id_empresa},
              {QStringLiteral("idcc"), id_cliente},
              {QStringLiteral("iduser"), id_usuario},
              {QStringLiteral("valor"), valor(quantia)},
              {QStringLiteral("tipomov"), tipo},
              {QStringLiteral("obs"), observacao},
              {QStringLiteral("data"), data},
              {QStringLiteral("id_venda"), ChaveOuNula(id_venda)},
              {QStringLiteral("lancamento_manual"), lancamento_manual}});
    // A balance never filled counts as 0.00, so a first debit of 80.00 leaves -80.00. Debt is
    // therefore negative, which is what VerificarLimiteCredito expects.
    executar(c,
             QStringLiteral(" update clientes set saldo_atual = coalesce(saldo_atual,0.00) %1 :valor  where emp_001=:emp "
                            "and cli_001=:idcc")
                 .arg(entrada ? QStringLiteral("+") : QStringLiteral("-")),
             {{QStringLiteral("valor"), valor(quantia)},
              {QStringLiteral("emp"), id_empresa},
              {QStringLiteral("idcc"), id_cliente}});

    // The receivable is for the amount posted, while valor_nota takes the sale's ven_009: with
    // 100.00 there and 40.00 posted, it holds 100.00 and 40.00. Without a sale, or with one not
    // found, the note number and valor_nota stay null and the description is empty.
    if (receber && tipo == QLatin1String("S")) {
        QVariant numero;
        QVariant total;
        if (id_venda > 0) {
            Consulta q(c);
            q.definirSQL(QStringLiteral("select ven_029, ven_009 from venda where ven_001 = :ven_001 and "
                                        "emp_001 = :emp_001"));
            q.parametro(QStringLiteral("ven_001"), id_venda);
            q.parametro(QStringLiteral("emp_001"), id_empresa);
            q.abrir();
            if (!q.vazia()) {
                numero = q.valor(QStringLiteral("ven_029"));
                total = q.valor(QStringLiteral("ven_009"));
            }
        }
        const QString descricao =
            numero.isNull() ? QString() : QStringLiteral("Venda %1").arg(plat::VariantTexto(numero));
        executar(c,
                 QStringLiteral(" insert into creceber (id_empresa, data, id_cliente, id_conta, id_usuario, id_venda,  "
                                "nota, descricao, valor_nota, valor, valor_pago, data_vencimento, id_situacao)  values "
                                "(:emp, localtimestamp, :id_cliente,:id_cont, :id_user, :id_venda , :nota, :desc,  "
                                ":valor_nota, :valor,0, localtimestamp, 4  )"),
                 {{QStringLiteral("emp"), id_empresa},
                  {QStringLiteral("id_cliente"), id_cliente},
                  {QStringLiteral("id_cont"), ChaveOuNula(id_conta)},
                  {QStringLiteral("id_user"), id_usuario},
                  {QStringLiteral("id_venda"), ChaveOuNula(id_venda)},
                  {QStringLiteral("nota"), numero},
                  {QStringLiteral("desc"), descricao},
                  {QStringLiteral("valor_nota"), total.isNull() ? QVariant() : valor(plat::VariantDecimal(total))},
                  {QStringLiteral("valor"), valor(quantia)}});
    } else if (receber && entrada && id_venda > 0) {
        // Settled receivables stay; those already cancelled keep who cancelled them and when.
        executar(c,
                 QStringLiteral(" update creceber set id_situacao = 2, data_cancelamento = localtimestamp, "
                                "id_usuario_cancelamento = :id_usuario  where id_empresa = :id_empresa and id_venda = "
                                ":id_venda and id_situacao is distinct from 7 and id_situacao is distinct from 2"),
                 {{QStringLiteral("id_usuario"), id_usuario},
                  {QStringLiteral("id_empresa"), id_empresa},
                  {QStringLiteral("id_venda"), id_venda}});
    }
    transacao.confirmar();
}

// Tells whether the customer may take on quantia more debt; it only reads and reserves nothing. An
// unknown customer gives false and leaves saldo and limite as the caller set them.
bool VerificarLimiteCredito(Decimal& saldo, Decimal& limite, int id_cliente, int id_empresa, const Decimal& quantia,
                            Conexao* conexao)
{
    Consulta q(Conexao::ouPrincipal(conexao));
    q.definirSQL(QStringLiteral(" select coalesce(limite_credito, 0.00) as limite,  coalesce(saldo_atual,0.00) as saldo , "
                                "b_limite_fiado  from clientes where cli_001=:cli_001 and emp_001=:emp_001"));
    q.parametro(QStringLiteral("cli_001"), id_cliente);
    q.parametro(QStringLiteral("emp_001"), id_empresa);
    q.abrir();
    if (q.vazia())
        return false;
    saldo = q.decimal(QStringLiteral("saldo"));
    limite = q.decimal(QStringLiteral("limite"));
    // Both figures are already filled in at this point, so the caller can show them even for a
    // customer without a limit, who is accepted for any amount.
    if (!q.logico(QStringLiteral("b_limite_fiado")))
        return true;
    // Debt is a negative balance, so the limit is compared with its sign turned. With a balance of
    // -50.00 and a limit of 200.00, a purchase of 150.00 gives -200.00 and passes, and one of
    // 150.01 does not.
    return saldo - quantia >= -limite;
}

// Puts an open sale in status 21 and returns whether it could. A sale already pre-closed passes
// again and only gets a new date and user.
bool PreFecharVenda(int id_venda, Conexao* conexao)
{
    Conexao* c = Conexao::ouPrincipal(conexao);
    bool aberta = false;
    {
        // The sale's row is held while it is judged, so a closing of another terminal either came
        // before (and is seen) or waits for this one.
        plat::Transacao tr(c);
        Consulta q(c);
        q.definirSQL(QStringLiteral("select sit_001 from venda where emp_001 = :emp and ven_001 = :ven for update"));
        q.parametro(QStringLiteral("emp"), Projeto.iEmp);
        q.parametro(QStringLiteral("ven"), id_venda);
        q.abrir();
        // A sale that is not found counts as not open and is reported in the same way as one
        // changed by another terminal.
        aberta = !q.vazia() && (q.inteiro(QStringLiteral("sit_001")) == situacao::Ocupada
                               || q.inteiro(QStringLiteral("sit_001")) == situacao::PreFechada);
        if (aberta)
            executar(c,
                     QStringLiteral(" UPDATE VENDA \n    SET SIT_001 = 21 \n      , DAT_001_2 = :DATA\n      , USU_001_2 = :USU\n"
                                    " WHERE EMP_001 = :EMP_001 \n   AND VEN_001 = :VEN_001 "),
                     {{QStringLiteral("DATA"), DataHoraServidor(c)},
                      {QStringLiteral("USU"), Projeto.iUsuario},
                      {QStringLiteral("EMP_001"), Projeto.iEmp},
                      {QStringLiteral("VEN_001"), id_venda}});
        tr.confirmar();
    }
    // Told outside the block, after the transaction has ended, so that the row is not held while
    // the message is on screen.
    if (!aberta)
        plat::MostrarMensagem(QStringLiteral("Atenção"), QStringLiteral("A situação desta venda foi alterada em outro terminal!"),
                              plat::Icone::Aviso);
    return aberta;
}

Decimal TotalItensVenda(int id_venda, Conexao* conexao)
{
    Consulta q(Conexao::ouPrincipal(conexao));
    q.definirSQL(QStringLiteral("SELECT fn_total_itens_venda(:id_venda, :id_empresa) AS VLR"));
    q.parametro(QStringLiteral("id_venda"), id_venda);
    q.parametro(QStringLiteral("id_empresa"), Projeto.iEmp);
    q.abrir();
    const Decimal total = q.vazia() ? Decimal() : q.decimal(QStringLiteral("VLR"));
    // A total below zero is returned as zero: -5.00 becomes 0.
    return total > Decimal(0) ? total : Decimal(0);
}

// Counts receivables in any status, cancelled ones included. The count gives one row even when
// there are none, so no empty test is needed.
bool VendaPossuiRecebimentos(int id_venda, Conexao* conexao)
{
    Consulta q(Conexao::ouPrincipal(conexao));
    q.definirSQL(QStringLiteral("select count(1) as qtde from creceber where id_empresa=:id_empresa and "
                                "id_venda=:id_venda"));
    q.parametro(QStringLiteral("id_empresa"), Projeto.iEmp);
    q.parametro(QStringLiteral("id_venda"), id_venda);
    q.abrir();
    return q.inteiro(QStringLiteral("qtde")) > 0;
}

// Calculates a line's discount and total, then moves the cents that would keep the total from
// being quantity times a whole-cent unit price. At 3.33 times 3 with 10%, the gross is 9.99, the
// discount 0.999 rounds to 1.00 and the total is 8.99. The unit price rounds to 3.00, so one cent
// moves over: discount 0.99, total 9.00.
DescontoItem CalcularDescontoItem(const Decimal& preco_unitario, const Decimal& quantidade, const Decimal& acrescimo,
                                  const Decimal& percentual)
{
    // Halves go to the even cent, 0.125 to 0.12 and 0.135 to 0.14. The three roundings that follow
    // share this mode.
    constexpr auto par = Decimal::Arredondamento::MeioParaPar;
    const Decimal bruto = preco_unitario * quantidade;
    DescontoItem r;
    r.desconto = ((bruto + acrescimo) * percentual).dividido(Decimal(100), 2, par);
    r.total = (acrescimo + bruto - r.desconto).arredondado(2, par);
    // A zero quantity has no unit price, so the division is skipped and the figures stay as first
    // calculated.
    if (!quantidade.ehZero()) {
        // What keeps the total from being a whole-cent unit price times the quantity, in cents: the
        // figures stay money. For a whole quantity it is always whole cents already.
        const Decimal unitario = r.total.dividido(quantidade, 2, par);
        const Decimal e = (quantidade * unitario - r.total).arredondado(2, par);
        // The difference can have either sign. At 9.8% the same line starts from 0.98 and 9.01,
        // the unit price is 3.00 and e is -0.01, which again gives 0.99 and 9.00. Taking e from
        // one figure and adding it to the other keeps their sum. For a quantity of 0.333 and a
        // total of 3.00, the difference of 0.00033 rounds to zero and nothing moves.
        if (!e.ehZero()) {
            r.desconto -= e;
            r.total += e;
        }
    }
    return r;
}

// Looks for a promotion valid today for this kind of sale. When none applies it returns false and
// leaves percentual untouched, so the caller must set it beforehand or test the result.
bool BuscarDescontoPromocao(const QString& tipo_venda, int id_categoria, int id_produto, Decimal& percentual,
                            Conexao* conexao)
{
    Conexao* c = Conexao::ouPrincipal(conexao);
    static const char* const dias[] = {"dia_seg", "dia_ter", "dia_qua", "dia_qui", "dia_sex", "dia_sab", "dia_dom"};
    const int dia = DataHoraServidor(c).date().dayOfWeek();  // 1 Monday … 7 Sunday
    // Wednesday is 3 and picks dias[2], dia_qua. An invalid date has day 0 in Qt; it is treated as
    // Monday, which keeps the index inside the array.
    const QString colunaDia = QString::fromLatin1(dias[(dia >= 1 && dia <= 7 ? dia : 1) - 1]);
    const QString tipo = tipo_venda.toUpper();
    // This column stays in force for any type other than M, C, D and B.
    QString colunaTipo = QStringLiteral("tipo_pdv");
    if (tipo == QLatin1String("M"))
        colunaTipo = QStringLiteral("tipo_mesa");
    else if (tipo == QLatin1String("C"))
        colunaTipo = QStringLiteral("tipo_comanda");
    else if (tipo == QLatin1String("D"))
        colunaTipo = QStringLiteral("tipo_delivery");
    else if (tipo == QLatin1String("B"))
        colunaTipo = QStringLiteral("tipo_balcao");

    Consulta q(c);
    // Column names cannot be bound as parameters, so they are put into the text; both come from
    // the fixed names above, not from the caller's text. A match by category and one by product
    // rank alike, and the lowest id_promocao wins: promotion 4 on the category is taken before
    // promotion 9 on the product itself.
    q.definirSQL(QStringLiteral("select desconto from promocao where (id_categoria=:id_categoria or "
                                "id_produto=:id_produto) and  %1 and %2  and id_situacao=4 and "
                                "id_empresa=:id_empresa order by id_promocao")
                     .arg(plat::IdentificadorSQL(colunaDia), plat::IdentificadorSQL(colunaTipo)));
    q.parametro(QStringLiteral("id_categoria"), id_categoria);
    q.parametro(QStringLiteral("id_produto"), id_produto);
    q.parametro(QStringLiteral("id_empresa"), Projeto.iEmp);
    q.abrir();
    if (q.vazia())
        return false;
    percentual = q.decimal(QStringLiteral("desconto"));
    return true;
}
