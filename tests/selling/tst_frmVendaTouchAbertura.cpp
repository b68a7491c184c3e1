// The touch screen's question of who is acting: the opening's waiter and covers, the waiter before
// items, and the authorisation of a command by a user who holds its right.
#include "../app/FixtureApp.h"
#include "frmVendaTouchAbertura.h"

#include <Abortou.h>

#include <QGroupBox>
#include <QLineEdit>
#include <memory>

namespace {

// Runs the touch opening dialog without user input: each test builds the dialog over seeded users,
// picks a waiter by row, fills the fields and calls the same click handler the confirm button
// uses. The results are read from the dialog's public state, chiefly Tag, id_garcom and the cover
// counts, and from the messages caught by the responder. Because the list is read when the dialog
// is built, users and their flags must be in the database before construction. The tests cover
// confirmation in the three modes, the contents of the user list, creation with an empty list, and
// the numeric keypad.
class VendaTouchAbertura : public TesteApp {
protected:
    void SetUp() override
    {
        TesteApp::SetUp();
        inserirEmpresa(1, QStringLiteral("RESTAURANTE"));
        Projeto.iEmp = 1;
        inserirUsuario(11, QStringLiteral("joao"), QStringLiteral("SENHA11"));
        inserirUsuario(12, QStringLiteral("maria"), QStringLiteral("MARIA12"));
        inserirUsuario(13, QStringLiteral("gerente"), QStringLiteral("CHEFE"));
        inserirUsuario(14, QStringLiteral("antigo"), QStringLiteral("ANTIGO"), 4, true);
        inserirUsuario(15, QStringLiteral("parado"), QStringLiteral("PARADO"), 3);
        // Users 14 and 15 carry the waiter flag too, so when they are absent from the list only
        // their state can be the reason. User 13 has the right but is no waiter, 11 is a waiter
        // without the right, and 12 has both.
        banco->executar(QStringLiteral(
            "update usuarios set b_funcao_garcom = true where usu_001 in (11, 12, 14, 15);"
            "update usuarios set b_reabrir_mesa_comanda = true where usu_001 in (12, 13);"));
    }

    // TocarGarcom takes a row, not a user id, so tests translate the id here. Returns -1 when the
    // user is not listed.
    static int linhaDe(const TfrmVendaTouchAbertura& d, int id)
    {
        for (int i = 0; i < d.qrGarcom.size(); ++i)
            if (d.qrGarcom.at(i).id_garcom == id)
                return i;
        return -1;
    }

    // Keeps the order of the list, so comparing the result checks the sorting as well as the
    // contents.
    static QList<int> ids(const TfrmVendaTouchAbertura& d)
    {
        QList<int> r;
        for (const auto& g : d.qrGarcom)
            r << g.id_garcom;
        return r;
    }
};

TEST_F(VendaTouchAbertura, CasosDeConfirmacao)
{
    struct Caso {
        const char* nome;
        bool senha;
        bool couvert;
        int modo;
        const char* direito;
        int usuario;
        const char* digitada;
        const char* masc;
        const char* fem;
        int tag;
        int id_garcom;
        int pessoas;
        const char* mensagem;  // empty: none
    };
    // Covers of 2 and 3 make 5 people, while zero or empty fields still count as 1 person. The
    // same zeros are refused once couvert is required. Mode 2 checks the password even when the
    // dialog was built without the password field.
    const Caso casos[] = {
        {"abertura sem senha", false, false, 1, "", 11, "", "2", "3", 1, 11, 5, ""},
        {"sem couvert um", false, false, 1, "", 12, "", "0", "0", 1, 12, 1, ""},
        {"vazios", false, false, 1, "", 12, "", "", "", 1, 12, 1, ""},
        {"couvert exigido", false, true, 1, "", 11, "", "0", "0", 0, 0, 1, "Quantidade de couvert informada é inválida!"},
        {"couvert exigido e dado", false, true, 1, "", 11, "", "1", "0", 1, 11, 1, ""},
        {"senha certa", true, false, 1, "", 11, "SENHA11", "0", "0", 1, 11, 1, ""},
        {"senha minúscula", true, false, 1, "", 11, "senha11", "0", "0", 1, 11, 1, ""},
        {"senha errada", true, false, 1, "", 11, "OUTRA", "0", "0", 0, 0, 1, "Senha inválida!"},
        {"modo 2 pede senha", false, false, 2, "", 12, "", "0", "0", 0, 0, 1, "Senha inválida!"},
        {"modo 2", true, false, 2, "", 12, "maria12", "0", "0", 1, 12, 1, ""},
        {"modo 3 com direito", true, false, 3, "b_reabrir_mesa_comanda", 13, "CHEFE", "0", "0", 1, 13, 1, ""},
        {"modo 3 sem direito", true, false, 3, "b_reabrir_mesa_comanda", 11, "SENHA11", "0", "0", 0, 0, 1,
         "Usuário Usuário joao não possui esta permissão!"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        testsupport::RespondedorTeste r;
        TfrmVendaTouchAbertura d(nullptr, c.senha, c.couvert, c.modo, QString::fromUtf8(c.direito));
        // isVisibleTo answers for a dialog that was never shown; isVisible would be false for
        // every field here.
        EXPECT_EQ(d.edSenha->isVisibleTo(&d), c.senha);
        EXPECT_EQ(d.grCouvert->isVisibleTo(&d), c.modo == 1);
        EXPECT_EQ(d.windowTitle(), c.modo == 1 ? QStringLiteral("Abertura de Venda") : QStringLiteral("Informe o usuário"));
        const int linha = linhaDe(d, c.usuario);
        // A row of -1 must not reach TocarGarcom, so a missing user ends the test, including the
        // cases still to run.
        ASSERT_GE(linha, 0);
        d.TocarGarcom(linha);
        d.edSenha->setText(QString::fromUtf8(c.digitada));
        d.edCouvertMasculino->setText(QString::fromUtf8(c.masc));
        d.edCouvertFeminino->setText(QString::fromUtf8(c.fem));
        const QString mensagem = QString::fromUtf8(c.mensagem);
        // The expected message has to be announced before the click that raises it.
        if (!mensagem.isEmpty())
            r.esperar();
        d.id_garcom = 99;  // a refusal of the password must clear what was there
        const bool completou = plat::ExecutarComando([&] { d.btConfirmaClick(); });
        EXPECT_EQ(completou, mensagem.isEmpty());
        EXPECT_EQ(d.Tag, c.tag);
        // After a refusal for covers or for a missing right id_garcom is not compared, so the 0 in
        // those rows of the table is not a checked value.
        if (mensagem == QStringLiteral("Senha inválida!") || c.tag == 1) {
            EXPECT_EQ(d.id_garcom, c.id_garcom);
        }
        if (c.modo == 1 && c.tag == 1) {
            EXPECT_EQ(d.qtd_pessoas, c.pessoas);
        }
        if (mensagem.isEmpty()) {
            EXPECT_TRUE(r.textos().isEmpty());
        } else {
            ASSERT_EQ(r.mensagens().size(), 1);
            EXPECT_EQ(r.mensagens().at(0).texto, mensagem);
            EXPECT_EQ(r.mensagens().at(0).legenda, QStringLiteral("Atenção"));
        }
    }
}

TEST_F(VendaTouchAbertura, ContagemDosCouverts)
{
    TfrmVendaTouchAbertura d(nullptr, false, false, 1, QString());
    d.edCouvertMasculino->setText(QStringLiteral("2"));
    d.edCouvertFeminino->setText(QStringLiteral("3"));
    ASSERT_TRUE(plat::ExecutarComando([&] { d.btConfirmaClick(); }));
    EXPECT_EQ(d.qtd_couvert_m, 2);
    EXPECT_EQ(d.qtd_couvert_f, 3);
    EXPECT_EQ(d.qtd_pessoas, 5);
}

TEST_F(VendaTouchAbertura, ListaPorModo)
{
    {
        // Waiters only, active and not inactivated.
        TfrmVendaTouchAbertura d(nullptr, false, false, 1, QString());
        EXPECT_EQ(ids(d), (QList<int>{11, 12}));
        // The first row is already current before anything is touched.
        EXPECT_EQ(d.GarcomAtual(), 0);
    }
    {
        // Every active user, waiter or not.
        TfrmVendaTouchAbertura d(nullptr, true, false, 3, QStringLiteral("b_reabrir_mesa_comanda"));
        EXPECT_EQ(ids(d), (QList<int>{11, 12, 13}));
    }
    // A right that is no column of the list is an error of the caller, never SQL.
    EXPECT_THROW(TfrmVendaTouchAbertura(nullptr, true, false, 3, QStringLiteral("usu_004; drop table venda")), plat::Erro);
}

TEST_F(VendaTouchAbertura, SemGarcomRecusaACriacao)
{
    // The users stay active and lose only the waiter flag, so the refusal comes from the filter
    // and not from an empty table.
    banco->executar(QStringLiteral("update usuarios set b_funcao_garcom = false"));
    testsupport::RespondedorTeste r;
    r.esperar();
    // The abort leaves the constructor itself, so the dialog has to be built inside the lambda.
    EXPECT_TRUE(testsupport::Aborta([] { TfrmVendaTouchAbertura d(nullptr, false, false, 2, QString()); }));
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Não foi encontrado nenhum garçom!")});
}

TEST_F(VendaTouchAbertura, TecladoDigitaNoCampoFocado)
{
    TfrmVendaTouchAbertura d(nullptr, false, false, 1, QString());
    // The keypad writes to the focused field, and a field can only take focus in a window that is
    // shown.
    d.show();
    d.activateWindow();
    d.edCouvertMasculino->setFocus();
    d.edCouvertMasculino->clear();
    d.TeclarNumero(QStringLiteral("1"));
    d.TeclarNumero(QStringLiteral("2"));
    // The arrow removes the last digit: 1, 12, 1, 14.
    d.TeclarNumero(QStringLiteral("⬅"));
    d.TeclarNumero(QStringLiteral("4"));
    EXPECT_EQ(d.edCouvertMasculino->text(), QStringLiteral("14"));
}

}  // namespace
