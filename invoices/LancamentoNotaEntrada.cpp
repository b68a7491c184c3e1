/*
 * Posts an incoming invoice exactly once, or deletes it while it is still unposted. LancarNota
 * leads: it moves the invoice from state 0 to 1, enters the active lines into stock and turns the
 * instalments into payables, all in one transaction. LancarEstoque opens a transaction of its own
 * inside that one, so both must use the same connection. Each query is limited to the logged-in
 * company, and a null connection stands for the main one.
 */
#include "LancamentoNotaEntrada.h"

#include "Estoque.h"
#include "Projeto.h"

#include <Relogio.h>
#include <Sql.h>

namespace nfentrada {

ENotaSemItens::ENotaSemItens() : plat::Erro(QStringLiteral("Esta nota não possui itens!")) {}

// Gives 0 both when the company has no default and when its row is not found; LancarNota reads 0
// as no account.
int ContaPadraoContasPagar(plat::Conexao* conexao)
{
    plat::Consulta q(plat::Conexao::ouPrincipal(conexao));
    q.definirSQL(QStringLiteral("select coalesce(id_conta_padrao_cpagar_nfe, 0) from empresas where emp_001=:emp"));
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    return q.vazia() ? 0 : plat::VariantInteiro(q.valor(0));
}

// Accounts in state 4 that are marked for payables, by key; a null b_pagar counts as not marked.
QList<TContaPagar> ContasPagarAtivas(plat::Conexao* conexao)
{
    plat::Consulta q(plat::Conexao::ouPrincipal(conexao));
    q.definirSQL(QStringLiteral("select id_conta, descricao from conta where id_empresa=:emp and id_situacao=4 and "
                                "coalesce(b_pagar, false) order by id_conta"));
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    QList<TContaPagar> contas;
    for (q.primeiro(); !q.fim(); q.proximo())
        contas << TContaPagar{q.inteiro(QStringLiteral("id_conta")), q.texto(QStringLiteral("descricao"))};
    return contas;
}

// Asked before an account is looked for, so an invoice without instalments can be posted with no
// account at all.
bool NotaTemDuplicatas(int id_nota_entrada, plat::Conexao* conexao)
{
    plat::Consulta q(plat::Conexao::ouPrincipal(conexao));
    q.definirSQL(QStringLiteral("select 1 from nota_entrada_duplicata where id_nota_entrada=:id and id_empresa=:emp limit 1"));
    q.parametro(QStringLiteral("id"), id_nota_entrada);
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    return !q.vazia();
}

// Reads the lines in state 4, in item order. A line points to a product or to a composition:
// id_item takes id_material when it is filled, else id_composicao, and tipo_item travels along to
// tell them apart. A null sale value becomes 0. An invoice of another company gives an empty list,
// not an error.
QList<TItemLancamento> ItensLancamento(int id_nota_entrada, plat::Conexao* conexao)
{
    plat::Consulta q(plat::Conexao::ouPrincipal(conexao));
    q.definirSQL(QStringLiteral(
        "select coalesce(i.id_material, i.id_composicao) as id_item, i.quantidade, n.id_fornecedor, i.tipo_item, "
        "i.valor_unitario, cast(coalesce(i.valor_venda, 0) as numeric(15,4)) as valor_venda, i.id_nota_entrada "
        "from nota_entrada_item i join nota_entrada n on n.id_nota_entrada = i.id_nota_entrada and "
        "n.id_empresa = i.id_empresa "
        "where i.id_nota_entrada = :id and i.id_empresa = :emp and i.id_situacao = 4 order by i.item"));
    q.parametro(QStringLiteral("id"), id_nota_entrada);
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    QList<TItemLancamento> itens;
    for (q.primeiro(); !q.fim(); q.proximo()) {
        TItemLancamento i;
        i.id_item = q.inteiro(QStringLiteral("id_item"));
        i.quantidade = q.decimal(QStringLiteral("quantidade"));
        i.id_fornecedor = q.inteiro(QStringLiteral("id_fornecedor"));
        i.tipo_item = q.texto(QStringLiteral("tipo_item"));
        i.valor_unitario = q.decimal(QStringLiteral("valor_unitario"));
        i.valor_venda = q.decimal(QStringLiteral("valor_venda"));
        i.id_nota_entrada = q.inteiro(QStringLiteral("id_nota_entrada"));
        itens << i;
    }
    return itens;
}

// Moves all the lines or none: an exception leaves the transaction unconfirmed. It can also be
// called by itself, outside LancarNota. "E" in either case takes the grouped way, and other
// movements go line by line.
void LancarEstoque(const QList<TItemLancamento>& itens, const QString& movimento, int usuario_mov,
                   plat::Conexao* conexao)
{
    plat::Conexao* c = plat::Conexao::ouPrincipal(conexao);
    plat::Transacao t(c);
    // Read once, so all lines of the invoice carry the same moment in the stock records.
    const QDateTime agora = plat::Agora();
    const auto observacao = [](const TItemLancamento& i) { return QStringLiteral("Nota: ") + QString::number(i.id_nota_entrada); };
    if (movimento.toUpper() == QLatin1String("E")) {
        // An invoice's entries go together, whatever its number of lines.
        QList<EntradaEstoqueNota> entradas;
        for (const TItemLancamento& i : itens)
            entradas << EntradaEstoqueNota{i.id_item, i.tipo_item, observacao(i), i.quantidade, i.id_fornecedor,
                                           i.valor_unitario, i.valor_venda};
        MovimentarEstoqueEntradas(entradas, usuario_mov, agora, c);
    } else {
        for (const TItemLancamento& i : itens)
            MovimentarEstoque(i.id_item, movimento, observacao(i), i.quantidade, usuario_mov, 0, 0, i.tipo_item, false,
                              i.id_fornecedor, i.valor_unitario, i.valor_venda, agora, true, 1, 0, c);
    }
    t.confirmar();
}

// Throws ENotaSemItens when there is no active line; other outcomes come back as the result. The
// claim comes first because the stock entries must not be made twice.
TResultadoLancamento LancarNota(int id_nota_entrada, int usuario_mov, plat::Conexao* conexao, const TContaLancamento& escolhida)
{
    plat::Conexao* c = plat::Conexao::ouPrincipal(conexao);
    plat::Transacao t(c);
    // The claim: of two terminals posting one invoice only the first finds it in state 0.
    plat::Consulta q(c);
    q.definirSQL(QStringLiteral("update nota_entrada set id_situacao=1 where id_nota_entrada=:id and id_empresa=:emp and "
                                "id_situacao=0"));
    q.parametro(QStringLiteral("id"), id_nota_entrada);
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    // No row changed means the invoice is either missing or no longer in state 0, and the second
    // query tells which. Nothing was written, so confirming just ends the transaction.
    if (q.executar() == 0) {
        q.definirSQL(QStringLiteral("select 1 from nota_entrada where id_nota_entrada=:id and id_empresa=:emp"));
        q.parametro(QStringLiteral("id"), id_nota_entrada);
        q.parametro(QStringLiteral("emp"), Projeto.iEmp);
        q.abrir();
        const bool existe = !q.vazia();
        t.confirmar();
        return existe ? TResultadoLancamento::JaLancada : TResultadoLancamento::NaoEncontrada;
    }
    const QList<TItemLancamento> itens = ItensLancamento(id_nota_entrada, c);
    // Leaving by the exception also undoes the claim, so the invoice is back in state 0 and can be
    // posted once it has lines.
    if (itens.isEmpty())
        throw ENotaSemItens();
    LancarEstoque(itens, QStringLiteral("E"), usuario_mov, c);

    TResultadoLancamento resultado = TResultadoLancamento::Lancada;
    // The default is saved even when this invoice has no instalments to post.
    if (escolhida.id_conta != 0 && escolhida.gravar_padrao) {
        // A default another terminal set meanwhile stays: this invoice still goes to the chosen entry.
        q.definirSQL(QStringLiteral("update empresas set id_conta_padrao_cpagar_nfe=:conta where emp_001=:emp and "
                                    "coalesce(id_conta_padrao_cpagar_nfe, 0)=0"));
        q.parametro(QStringLiteral("conta"), escolhida.id_conta);
        q.parametro(QStringLiteral("emp"), Projeto.iEmp);
        q.executar();
    }
    if (NotaTemDuplicatas(id_nota_entrada, c)) {
        // The chosen account wins over the default: 7 chosen with a default of 3 gives 7, and none
        // chosen gives 3. With neither, the invoice and its stock are still posted, and
        // LancadaSemConta tells the caller that no payables were made.
        const int conta = escolhida.id_conta != 0 ? escolhida.id_conta : ContaPadraoContasPagar(c);
        if (conta == 0) {
            resultado = TResultadoLancamento::LancadaSemConta;
        } else {
            // k counts the instalments 1, 2, 3 ... in the order of their item, gaps or not.
            q.definirSQL(QStringLiteral(
                "insert into cpagar (id_empresa, id_fornecedor, data, id_conta, nota, descricao, valor_nota, valor, "
                "data_vencimento, documento, parcela_nota, id_usuario, id_situacao) "
                "select n.id_empresa, n.id_fornecedor, localtimestamp, :conta, n.numero, "
                "'Fatura do fornecedor: ' || d.numero_duplicata, n.valor_total, d.valor, d.data_vencimento, "
                "n.numero || '/' || d.k, d.k, :usuario, 4 "
                "from nota_entrada n join (select id_nota_entrada, id_empresa, numero_duplicata, valor, data_vencimento, "
                "row_number() over (order by item) as k from nota_entrada_duplicata "
                "where id_nota_entrada=:id and id_empresa=:emp) d on d.id_nota_entrada = n.id_nota_entrada and "
                "d.id_empresa = n.id_empresa "
                "where n.id_nota_entrada=:id and n.id_empresa=:emp order by d.k"));
            q.parametro(QStringLiteral("conta"), conta);
            q.parametro(QStringLiteral("usuario"), usuario_mov);
            q.parametro(QStringLiteral("id"), id_nota_entrada);
            q.parametro(QStringLiteral("emp"), Projeto.iEmp);
            q.executar();
        }
    }
    t.confirmar();
    return resultado;
}

// Deletes only an invoice in state 0, because a posted one already has stock entries and perhaps
// payables behind it.
TResultadoExclusao ExcluirNota(int id_nota_entrada, plat::Conexao* conexao)
{
    plat::Conexao* c = plat::Conexao::ouPrincipal(conexao);
    plat::Transacao t(c);
    plat::Consulta q(c);
    // The lock holds the state between this check and the deletes: a posting started meanwhile
    // waits, then finds no invoice to claim.
    q.definirSQL(QStringLiteral("select id_situacao from nota_entrada where id_nota_entrada=:id and id_empresa=:emp for update"));
    q.parametro(QStringLiteral("id"), id_nota_entrada);
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    if (q.vazia() || q.inteiro(QStringLiteral("id_situacao")) != 0) {
        const auto r = q.vazia() ? TResultadoExclusao::NaoEncontrada : TResultadoExclusao::JaLancada;
        t.confirmar();
        return r;
    }
    // The header goes last, so no dependent row is left pointing at a missing invoice along the
    // way. A table's name cannot be a query parameter, hence the text replacement from this fixed
    // list.
    for (const char* tabela : {"nota_entrada_duplicata", "nota_entrada_item", "nota_entrada_doc_referenciado", "nota_entrada"}) {
        q.definirSQL(QStringLiteral("delete from %1 where id_nota_entrada=:id and id_empresa=:emp").arg(QLatin1String(tabela)));
        q.parametro(QStringLiteral("id"), id_nota_entrada);
        q.parametro(QStringLiteral("emp"), Projeto.iEmp);
        q.executar();
    }
    t.confirmar();
    return TResultadoExclusao::Excluida;
}

}  // namespace nfentrada
