// The user register: the right that opens it, the login unique whatever its case or blanks, the
// password stored as the login checks it and kept when left empty, the copy of the rights, and the
// list's search.
#include "FixtureBackoffice.h"
#include "frmConsUsuarios.h"
#include "frmDetalheUsuario.h"

#include <Credenciais.h>
#include <frmConfirmacaoSenha.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Every test starts from one user, number 1, whose login and password are GERENTE and 1 and who
// holds the right to the register. A handler stands in for the password dialog, so a form can be
// built without anyone at the screen.
class Usuario : public TesteBackoffice {
protected:
    void SetUp() override
    {
        TesteBackoffice::SetUp();
        inserirUsuario(1, QStringLiteral("GERENTE"), QStringLiteral("1"));
        // The right is set by SQL because the form asks for it while it is being built; a test
        // that takes it away changes the handler, not this row.
        banco->executar(QStringLiteral("update usuarios set b_acesso_usuarios = true where usu_001 = 1"));
        // The supervisor confirms the right.
        plat::RegistrarManipuladorModal(QStringLiteral("TfrmConfirmacaoSenha"), [this](QDialog* d) {
            // Counted so that a test can tell one confirmation from none or from two.
            ++confirmacoes;
            auto* c = static_cast<TfrmConfirmacaoSenha*>(d);
            // Typed in lower case on purpose: the stored login is GERENTE, and the confirmation
            // must still find it.
            c->edUsuario->setText(QStringLiteral("gerente"));
            c->edSenha->setText(QStringLiteral("1"));
            c->btConfirmaClick();
            // The dialog's own result is handed back, so a password it refused reaches the form as
            // a refusal and not as a forced acceptance.
            return c->result();
        });
    }
    int confirmacoes = 0;
};

TEST_F(Usuario, LoginUnicoESenhaComoOLoginConfere)
{
    testsupport::RespondedorTeste r;
    // Key 0 opens the form on a new record; any other number opens that user.
    TfrmDetalheUsuario f(nullptr, 0);
    EXPECT_EQ(confirmacoes, 1);
    EXPECT_EQ(f.id_usuario_confirmacao, 1);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Cadastro de Usuários"));
    f.edNome->setText(QStringLiteral("Entregador Um"));
    // Each expected box is announced before the click that shows it. The three saves below fail
    // one after another, each on the next check.
    r.esperar();
    // Both password and login are empty here, yet the password message alone comes out: the first
    // failed check aborts the save.
    EXPECT_TRUE(testsupport::Aborta([&] { f.btSalvarClick(); }));
    f.edSenha->setText(QStringLiteral("segredo"));
    r.esperar();
    EXPECT_TRUE(testsupport::Aborta([&] { f.btSalvarClick(); }));
    // Blanks around and mixed case must not get past the check: "  Gerente " counts as the GERENTE
    // that user 1 already has.
    f.edLogin->setText(QStringLiteral("  Gerente "));
    r.esperar();
    EXPECT_TRUE(testsupport::Aborta([&] { f.btSalvarClick(); }));
    EXPECT_EQ(r.textos(), (QStringList{QStringLiteral("O campo senha deve ser preenchido!"),
                                       QStringLiteral("O campo login deve ser preenchido!"),
                                       QStringLiteral("Já existe usuário com o login informado!")}));
    f.edLogin->setText(QStringLiteral("entregador"));
    f.ckPermissoes.value(QStringLiteral("b_funcao_entregador"))->setChecked(true);
    f.btSalvarClick();
    // User 1 exists, so the new record gets key 2, and the form stays on it after the save.
    EXPECT_EQ(f.ChaveAtual(), 2);
    // The field is emptied after the save. An empty field on a later edit means that the password
    // stays as it is.
    EXPECT_TRUE(f.edSenha->text().isEmpty());
    // Reads as status 4, courier yes, waiter no, and a stored password that differs from the typed
    // text. concat_ws writes booleans as t and f.
    EXPECT_EQ(valor(QStringLiteral("select concat_ws('/', sit_001, b_funcao_entregador, b_funcao_garcom, "
                                   "usu_004 <> 'segredo') from usuarios where usu_001 = 2")),
              QStringLiteral("4/t/f/t"));
    // The login accepts the password however it is typed, as it always has.
    EXPECT_TRUE(ConferirCredenciais(QStringLiteral("ENTREGADOR"), QStringLiteral("Segredo")).has_value());

    // Saving again without touching the login or the password keeps both.
    const QString hash = valor(QStringLiteral("select usu_004 from usuarios where usu_001 = 2"));
    f.btEditarClick();
    f.edNome->setText(QStringLiteral("Entregador Dois"));
    f.btSalvarClick();
    // The password field was left empty for this edit, so the stored value must be the same text,
    // not a new hash of an empty password.
    EXPECT_EQ(valor(QStringLiteral("select usu_004 from usuarios where usu_001 = 2")), hash);
    EXPECT_EQ(valor(QStringLiteral("select usu_002 from usuarios where usu_001 = 2")), QStringLiteral("Entregador Dois"));
    EXPECT_TRUE(ConferirCredenciais(QStringLiteral("entregador"), QStringLiteral("SEGREDO")).has_value());
    // The courier is offered where couriers are chosen.
    EXPECT_EQ(valor(QStringLiteral("select usu_002 from usuarios where sit_001 = 4 and b_funcao_entregador")),
              QStringLiteral("Entregador Dois"));
}

TEST_F(Usuario, SemODireitoNaoAbre)
{
    // Takes the place of the handler from SetUp, so this time the confirmation is cancelled.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmConfirmacaoSenha"), [](QDialog* d) {
        static_cast<TfrmConfirmacaoSenha*>(d)->btCancelaClick();
        return int(QDialog::Rejected);
    });
    testsupport::RespondedorTeste r;
    // The constructor itself aborts, so no form object ever exists for a user who lacks the right.
    EXPECT_TRUE(testsupport::Aborta([] { TfrmDetalheUsuario f(nullptr, 1); }));
    // Cancelling is the user's own choice, so the abort comes without a box.
    EXPECT_TRUE(r.mensagens().isEmpty());
}

TEST_F(Usuario, CopiaSoAsPermissoes)
{
    inserirUsuario(3, QStringLiteral("MODELO"), QStringLiteral("3"));
    // The model differs from user 1 in three ways that matter: it has the cash and waiter rights,
    // it lacks the right to this register, and its discount is 15.
    banco->executar(QStringLiteral("update usuarios set b_acesso_caixa = true, b_funcao_garcom = true, "
                                   "pecentual_desconto = 15 where usu_001 = 3"));
    testsupport::RespondedorTeste r;
    TfrmDetalheUsuario f(nullptr, 1);
    f.btEditarClick();
    f.edDesconto->setText(QStringLiteral("5"));
    // The copy changes the check boxes of the open form; the row of user 1 is written by the save
    // further down.
    f.CopiarPermissoes(3);
    EXPECT_TRUE(f.ckPermissoes.value(QStringLiteral("b_acesso_caixa"))->isChecked());
    // The copy replaces the rights and does not add to them: user 1 held this one, the model does
    // not, so it is cleared.
    EXPECT_FALSE(f.ckPermissoes.value(QStringLiteral("b_acesso_usuarios"))->isChecked());
    EXPECT_EQ(f.edNome->text(), QStringLiteral("Usuário GERENTE"));
    // The discount typed before the copy stays at 5; the model's 15 is not taken over.
    EXPECT_EQ(f.edDesconto->text(), QStringLiteral("5,00"));
    f.btSalvarClick();
    EXPECT_EQ(valor(QStringLiteral("select concat_ws('/', usu_002, usu_003, b_acesso_caixa, b_funcao_garcom, "
                                   "b_acesso_usuarios, pecentual_desconto) from usuarios where usu_001 = 1")),
              QStringLiteral("Usuário GERENTE/GERENTE/t/t/f/5"));
}

TEST_F(Usuario, QuemJaVendeuNaoEExcluidoEPodeSerInativado)
{
    inserirUsuario(2, QStringLiteral("VENDEDOR"), QStringLiteral("2"));
    inserirUsuario(3, QStringLiteral("NOVATO"), QStringLiteral("3"));
    // A sale of another company: users are shared by all of them.
    banco->executar(QStringLiteral("insert into venda (emp_001, ven_001, id_vendedor) values (2, 1, 2)"));
    // One answer per box, in the order they come up. User 2 has a sale, so a yes to the deletion
    // leads to a second question, and a yes there leaves status 3. User 3 has none, so a single
    // yes removes the row.
    const struct {
        int id;
        QList<bool> respostas;
        const char* situacao;  // "" when the row is gone
    } casos[] = {{2, {true, true}, "3"}, {3, {true}, ""}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.id);
        testsupport::RespondedorTeste r;
        // The answers are queued before the click because both boxes come up inside the one call
        // to btExcluirClick.
        for (bool sim : c.respostas)
            r.responderProxima(sim);
        TfrmDetalheUsuario f(nullptr, c.id);
        f.btExcluirClick();
        // An assertion that stops the test, since the second message is read by its index right
        // after.
        ASSERT_EQ(r.mensagens().size(), c.respostas.size());
        if (c.respostas.size() > 1) {
            EXPECT_EQ(r.mensagens().at(1).texto,
                      QStringLiteral("Erro ao excluir o registro. A exclusão não é possível caso o item já tenha "
                                     "sido usado no sistema. Gostaria de inativar o item?"));
        }
        // max over no rows still returns one row, holding null, which coalesce turns into an empty
        // text. That is how a deleted user is told from one with a status.
        EXPECT_EQ(valor(QStringLiteral("select coalesce(max(sit_001)::text, '') from usuarios where usu_001 = %1")
                            .arg(c.id)),
                  QString::fromLatin1(c.situacao));
    }
}

TEST_F(Usuario, BuscaPorNomeEmQualquerCaixa)
{
    inserirUsuario(4, QStringLiteral("ANA"), QStringLiteral("4"));
    banco->executar(QStringLiteral("update usuarios set usu_002 = 'Mariana Souza' where usu_001 = 4; "
                                   "update usuarios set usu_002 = 'MARIO' where usu_001 = 1"));
    testsupport::RespondedorTeste r;
    TfrmConsUsuarios f(nullptr);
    EXPECT_EQ(f.Registros(), 2);
    // Without the partial option the term must start the name: "mari" finds Mariana and MARIO,
    // while "ana" finds nobody, though it is the login of user 4. With the option "ana" is found
    // inside Mariana. Blanks around the term are dropped.
    const struct {
        const char* termo;
        bool parcial;
        int achados;
    } casos[] = {{"mari", false, 2}, {"ana", false, 0}, {"ana", true, 1}, {"  mario ", false, 1}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.termo);
        f.edBusca->setText(QString::fromLatin1(c.termo));
        f.ckTermoParcialBusca->setChecked(c.parcial);
        f.btPesquisarClick();
        EXPECT_EQ(f.Registros(), c.achados);
    }
    // A record opened from a searched list comes back to the same search.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmDetalheUsuario"), [](QDialog*) { return int(QDialog::Rejected); });
    f.edBusca->setText(QStringLiteral("ana"));
    f.ckTermoParcialBusca->setChecked(true);
    f.btPesquisarClick();
    f.btNovoClick();
    EXPECT_EQ(f.Registros(), 1);
}

}  // namespace
