/*
 * Checks who may work on tables and tabs, and opens a sale for one of them. Both AbrirVenda forms
 * share one body that runs in a single transaction: it takes a lock, looks for an active sale on
 * the same table or tab, inserts the new sale and, for a table, updates the table's row. False
 * means that an active sale was found and nothing was written; the new id is handed out only after
 * the commit.
 */
#include "AberturaVenda.h"

#include "Projeto.h"
#include "RotinasBanco.h"
#include "TiposTrava.h"
#include "Utilitarios.h"
#include "VerificacoesVenda.h"

#include <Abortar.h>
#include <Sql.h>

using plat::Conexao;
using plat::Consulta;

TDireitosMapa VerificarAcessoMapa()
{
    TDireitosMapa d;
    {
        Consulta q(Conexao::ouPrincipal(nullptr));
        q.definirSQL(QStringLiteral(
            "select b_acesso_venda_mesa, b_acesso_venda_comanda from usuarios where usu_001 = :id_usuario"));
        q.parametro(QStringLiteral("id_usuario"), Projeto.iUsuario);
        q.abrir();
        if (!q.vazia()) {
            d.mesa = q.logico(QStringLiteral("b_acesso_venda_mesa"));
            d.comanda = q.logico(QStringLiteral("b_acesso_venda_comanda"));
        }
    }
    // Either right is enough to enter, and the result tells the caller which of the two the user
    // has. If the user's row is not found, the defaults of TDireitosMapa decide.
    VerificaPermissaoAcesso(d.mesa || d.comanda);
    VerificaCaixaAberto();
    return d;
}

QString MensagemVendaAtiva()
{
    return QStringLiteral("Impossível abrir a venda. A venda já encontra-se ativa!");
}

namespace {

// A null dados means the short form, where id_garcom is recorded as the sale's user; otherwise
// dados->usuario is, and id_garcom is not used.
bool abrir(const QString& tipo_venda, const QVariant& comanda_, const QVariant& id_mesa_, int id_garcom,
           const TDadosAbertura* dados, int& id_venda, Conexao* conexao)
{
    Conexao* c = Conexao::ouPrincipal(conexao);
    const bool ehComanda = tipo_venda == QLatin1String("C");
    // Only one of the two keys keeps its value. For type "C" with tab 12 the table is null, and
    // since a comparison with null is not true in SQL, the query below is decided by ven_026 = 12
    // alone.
    const QVariant id_mesa = ehComanda ? QVariant() : id_mesa_;
    const QVariant comanda = ehComanda ? comanda_ : QVariant();
    const int empresa = Projeto.iEmp;

    plat::Transacao transacao(c);
    // The company's sale-key lock, taken before the look for an active sale: two terminals opening
    // one table at once then open it once.
    TravarNaTransacao(*c, TipoTrava::SorteioChave, plat::ChaveTrava(QStringLiteral("venda"), empresa));
    {
        Consulta q(c);
        // The new sale is inserted with status 8, which is in this list, so a second opening of
        // the same table or tab finds it and is refused.
        q.definirSQL(QStringLiteral(
            " select 1 from venda where ven_024=:tipo_venda and (ven_025=:id_mesa or ven_026=:comanda) and "
            "   sit_001 in (8,15, 19, 21) and emp_001 = :id_empresa"));
        q.parametro(QStringLiteral("tipo_venda"), tipo_venda);
        q.parametro(QStringLiteral("id_mesa"), id_mesa);
        q.parametro(QStringLiteral("comanda"), comanda);
        q.parametro(QStringLiteral("id_empresa"), empresa);
        q.abrir();
        if (!q.vazia()) {
            // Nothing has been written yet; the commit just ends the transaction, and id_venda
            // keeps the caller's value.
            transacao.confirmar();
            return false;
        }
    }

    const int chave = InserirComProximoCodigo(
        *c, QStringLiteral("venda"), QStringLiteral("ven_001"), empresa, QStringLiteral("emp_001"), [&](int novo) {
            Consulta q(c);
            // ven_029 receives the company's highest ven_001 plus one: with 41 as the highest, it
            // is 42.
            q.definirSQL(QStringLiteral(
                " insert into venda (ven_001, ven_002, emp_001, dat_001_1, ven_025, cli_001,  sit_001, usu_001_1, "
                "VEN_024, ven_029,  ven_004, ven_023, id_caixa_abertura, ven_026, terminal_abertura)  values ( :venda , "
                "0 , :emp, LOCALTIMESTAMP, :id_mesa, 0,  8, :id_usuario, :tipo_venda, (select coalesce(max(ven_001) "
                ",0)+1 from  venda where emp_001 = :emp),  LOCALTIMESTAMP, 'N', :id_caixa_abertura, :comanda, "
                ":terminal_abertura)"));
            // One value per distinct parameter, in the order of first appearance.
            const QVariantList valores = {novo,    empresa,          id_mesa, dados ? dados->usuario : id_garcom,
                                          tipo_venda, Projeto.iIDCaixa, comanda, NomeComputador()};
            // Binding is by position: :venda is 0, :emp 1, :id_mesa 2, and so on to
            // :terminal_abertura, which is 7. :emp appears twice but takes one position, so a
            // parameter added or moved in the text must be matched in the list.
            for (int i = 0; i < valores.size(); ++i)
                q.parametro(i, valores.at(i));
            q.executar();
            // Runs inside the same transaction as the insert, so the sale is not seen by others
            // without its people and cover counts.
            if (dados) {
                Consulta d(c);
                d.definirSQL(QStringLiteral(
                    "update venda set nro_pessoas = :pessoas, nro_couvert_m = :couvert_m, nro_couvert_f = :couvert_f, "
                    " id_garcom_abertura = :garcom where ven_001 = :venda and emp_001 = :emp"));
                d.parametro(QStringLiteral("pessoas"), dados->nro_pessoas);
                d.parametro(QStringLiteral("couvert_m"), dados->nro_couvert_m);
                d.parametro(QStringLiteral("couvert_f"), dados->nro_couvert_f);
                d.parametro(QStringLiteral("garcom"), dados->id_garcom_abertura);
                d.parametro(QStringLiteral("venda"), novo);
                d.parametro(QStringLiteral("emp"), empresa);
                d.executar();
            }
        });

    // Opening a table also clears its reservation. It is part of the same transaction, so the sale
    // and the table's new status are stored together or not at all.
    if (tipo_venda == QLatin1String("M")) {
        Consulta q(c);
        q.definirSQL(QStringLiteral(" update mesa set sit_001=4, nome_reserva=null, telefone_reserva=null,  "
                                    "data_reserva=null,  hora_reserva=null where mes_001=:mes_001 and emp_001=:emp_001"));
        q.parametro(QStringLiteral("mes_001"), id_mesa);
        q.parametro(QStringLiteral("emp_001"), empresa);
        q.executar();
    }
    transacao.confirmar();
    // Set after the commit, so a failure on the way does not give the caller the id of a sale that
    // was not stored.
    id_venda = chave;
    return true;
}

}  // namespace

bool AbrirVenda(const QString& tipo_venda, const QVariant& comanda, const QVariant& id_mesa, int id_garcom,
                int& id_venda, Conexao* conexao)
{
    return abrir(tipo_venda, comanda, id_mesa, id_garcom, nullptr, id_venda, conexao);
}

bool AbrirVenda(const QString& tipo_venda, const QVariant& comanda, const QVariant& id_mesa,
                const TDadosAbertura& dados, int& id_venda, Conexao* conexao)
{
    // The 0 stands in the place of id_garcom, which is not read when dados is given.
    return abrir(tipo_venda, comanda, id_mesa, 0, &dados, id_venda, conexao);
}
