/*
 * Moves an outgoing note through its states: 0 to 11 when authorised, 11 to 2 when cancelled, and
 * removal out of state 0. Each of these tests the state in the database inside a transaction and
 * returns false when it does not match. The stock is posted after the state change and before the
 * commit, so an exception in a movement also keeps the new state from being committed.
 */
#include "OperacoesNotaSaida.h"

#include <Estoque.h>

#include <Relogio.h>
#include <Sql.h>

#include <QRegularExpression>

namespace notasaida {

namespace {

// Both names must occur in the SQL already set on q, which is why the note statements here use
// :id_nota and :id_empresa throughout.
void ligar(plat::Consulta& q, int id_nota, int id_empresa)
{
    q.parametro(QStringLiteral("id_nota"), id_nota);
    q.parametro(QStringLiteral("id_empresa"), id_empresa);
}

}  // namespace

bool ChaveValida(const QString& chave)
{
    // Static, so the pattern is built once and shared by later calls.
    static const QRegularExpression re(QStringLiteral("^[0-9]{44}$"));
    return re.match(chave).hasMatch();
}

bool IdEventoValido(const QString& id)
{
    static const QRegularExpression re(QStringLiteral("^[0-9]{52}$"));
    return re.match(id).hasMatch();
}

void LancarEstoque(int id_nota, int id_empresa, const QString& movimento, int id_usuario, plat::Conexao* conexao)
{
    plat::Consulta q(conexao);
    // The left join keeps a line whose product is not in materiais; an inner join would drop it
    // from the posting without a word.
    q.definirSQL(QStringLiteral("select i.id_material, i.quantidade, m.id_setor from nota_saida_item i "
                                "left join materiais m on m.mat_001 = i.id_material and m.emp_001 = i.id_empresa "
                                "where i.id_nota_saida = :id_nota and i.id_empresa = :id_empresa order by i.item"));
    ligar(q, id_nota, id_empresa);
    q.abrir();
    const QString observacao = QStringLiteral("Nota: %1").arg(id_nota);
    // Read once before the loop, so the movements of one note carry the same time.
    const QDateTime agora = plat::Agora();
    for (q.primeiro(); !q.fim(); q.proximo())
        MovimentarEstoque(q.inteiro(QStringLiteral("id_material")), movimento, observacao,
                          q.decimal(QStringLiteral("quantidade")), id_usuario, 0, 0, QStringLiteral("M"), false, 0,
                          plat::Decimal(), plat::Decimal(), agora, false, q.inteiro(QStringLiteral("id_setor")), 0,
                          conexao);
}

bool AutorizaNFE(int id_nota, int id_empresa, int finalidade, int id_orcamento, const QString& chave, int id_usuario,
                 plat::Conexao* conexao)
{
    plat::Transacao t(conexao);
    plat::Consulta u(conexao);
    // The state test in the where clause makes the update itself the claim. Of two calls for the
    // same note, one changes the row from 0 to 11; the other then matches no row, gets a count of
    // 0 and leaves before any stock is posted.
    u.definirSQL(QStringLiteral("update nota_saida set id_situacao = 11, chave_autorizacao = :chave, "
                                "data_emissao = current_date, data_saida = current_date "
                                "where id_nota_saida = :id_nota and id_empresa = :id_empresa and id_situacao = 0"));
    u.parametro(QStringLiteral("chave"), chave);
    ligar(u, id_nota, id_empresa);
    if (u.executar() != 1)
        return false;
    // Purposes other than 0 and 8 move no stock here, so a note of purpose 3 or 7 changes its
    // state only.
    if (finalidade == 0)
        LancarEstoque(id_nota, id_empresa, QStringLiteral("S"), id_usuario, conexao);
    else if (finalidade == 8)
        LancarEstoque(id_nota, id_empresa, QStringLiteral("E"), id_usuario, conexao);
    if (id_orcamento > 0) {
        plat::Consulta o(conexao);
        o.definirSQL(QStringLiteral("update orcamento set id_situacao = 1 where id_orcamento = :orcamento and "
                                    "id_empresa = :id_empresa"));
        o.parametro(QStringLiteral("orcamento"), id_orcamento);
        o.parametro(QStringLiteral("id_empresa"), id_empresa);
        o.executar();
    }
    t.confirmar();
    return true;
}

bool GravarCancelamento(int id_nota, int id_empresa, int finalidade, const QString& chave_cancelamento, int id_usuario,
                        plat::Conexao* conexao)
{
    plat::Transacao t(conexao);
    plat::Consulta u(conexao);
    // Accepts state 11 alone: a note still in 0, or one already in 2, matches no row, so the
    // reversal below cannot be posted twice.
    u.definirSQL(QStringLiteral("update nota_saida set id_situacao = 2, chave_cancelamento = :chave, "
                                "data_cancelamento = current_date "
                                "where id_nota_saida = :id_nota and id_empresa = :id_empresa and id_situacao = 11"));
    u.parametro(QStringLiteral("chave"), chave_cancelamento);
    ligar(u, id_nota, id_empresa);
    if (u.executar() != 1)
        return false;
    // The mirror of AutorizaNFE: what left as "S" for purpose 0 comes back as "E", and the reverse
    // for 8. A purpose added to one of the two needs its counterpart in the other.
    if (finalidade == 0)
        LancarEstoque(id_nota, id_empresa, QStringLiteral("E"), id_usuario, conexao);
    else if (finalidade == 8)
        LancarEstoque(id_nota, id_empresa, QStringLiteral("S"), id_usuario, conexao);
    t.confirmar();
    return true;
}

void GravarCartaCorrecao(int id_nota, int id_empresa, int sequencia, const QString& texto, plat::Conexao* conexao)
{
    // Overwrites the two columns of the note, so the row holds the latest letter and not the
    // earlier ones.
    plat::Consulta u(conexao);
    u.definirSQL(QStringLiteral("update nota_saida set carta_correcao_sequencial = :sequencia, carta_correcao = :texto "
                                "where id_nota_saida = :id_nota and id_empresa = :id_empresa"));
    u.parametro(QStringLiteral("sequencia"), sequencia);
    u.parametro(QStringLiteral("texto"), texto);
    ligar(u, id_nota, id_empresa);
    u.executar();
}

bool ExcluirNota(int id_nota, int id_empresa, plat::Conexao* conexao)
{
    plat::Transacao t(conexao);
    plat::Consulta l(conexao);
    // The row lock lasts until the transaction ends, so an authorisation on another terminal
    // cannot slip in between this test and the deletes.
    l.definirSQL(QStringLiteral("select id_situacao from nota_saida where id_nota_saida = :id_nota and "
                                "id_empresa = :id_empresa for update"));
    ligar(l, id_nota, id_empresa);
    l.abrir();
    if (l.vazia() || l.inteiro(QStringLiteral("id_situacao")) != 0)
        return false;
    // The header goes last, after the rows that carry its id. A table name cannot be a bound
    // parameter, hence the text substitution, which takes names from this fixed list alone.
    for (const char* tabela : {"nota_saida_duplicata", "nota_saida_item", "nota_saida_doc_referenciado", "nota_saida"}) {
        plat::Consulta d(conexao);
        d.definirSQL(QStringLiteral("delete from %1 where id_nota_saida = :id_nota and id_empresa = :id_empresa")
                         .arg(QString::fromLatin1(tabela)));
        ligar(d, id_nota, id_empresa);
        d.executar();
    }
    t.confirmar();
    return true;
}

}  // namespace notasaida
