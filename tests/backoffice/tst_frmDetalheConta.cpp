// The chart-of-accounts entry and the bank account: "Ativo", the bank required and shown, the
// balance left to the movements, and the key each terminal gets.
#include "FixtureBackoffice.h"
#include "frmDetalheConta.h"
#include "frmDetalheContaCorrente.h"

#include <PostagensVenda.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace {

// Accounts and bank accounts are saved through their forms and checked against the rows stored.
// Two tests open a second connection with novaConexao and write through it while a form is open,
// so the key or the balance that form shows is out of date when it saves. The banks are inserted
// after the base SetUp, which must come first because it prepares banco.
class Contas : public TesteBackoffice {
protected:
    void SetUp() override
    {
        TesteBackoffice::SetUp();
        // The order of these rows matters: the bank with code 341 is the second inserted, and the
        // bank account test expects it as id_banco 2, not 341.
        banco->executar(QStringLiteral("insert into banco (cod_banco, banco_descricao) values "
                                       "(1, '001 - BANCO DO BRASIL'), (341, '341 - ITAU')"));
    }
};

TEST_F(Contas, AtivoGravaQuatroOuZero)
{
    testsupport::RespondedorTeste r;
    for (const bool ativo : {true, false}) {
        SCOPED_TRACE(ativo);
        TfrmDetalheConta f(nullptr, 0);
        EXPECT_TRUE(f.ckAtivo->isChecked());
        EXPECT_TRUE(f.ckPagar->isChecked());
        EXPECT_TRUE(f.ckReceber->isChecked());
        f.edDescricao->setText(ativo ? QStringLiteral("ATIVA") : QStringLiteral("INATIVA"));
        f.ckAtivo->setChecked(ativo);
        f.btSalvarClick();
        // The description differs in each round, so each query finds its own row. A cleared box is
        // stored as 0, and the other two flags keep their initial true.
        EXPECT_EQ(valor(QStringLiteral("select id_situacao || '/' || b_pagar || '/' || b_receber from conta "
                                       "where descricao = '%1'").arg(f.edDescricao->text())),
                  ativo ? QStringLiteral("4/true/true") : QStringLiteral("0/true/true"));
        // Read again, the box shows the stored status.
        TfrmDetalheConta lida(nullptr, f.ChaveAtual());
        EXPECT_EQ(lida.ckAtivo->isChecked(), ativo);
    }
}

TEST_F(Contas, DoisTerminaisGravamContasDistintas)
{
    testsupport::RespondedorTeste r;
    TfrmDetalheConta f(nullptr, 0);
    EXPECT_EQ(f.edCodigo->text(), QStringLiteral("1"));
    f.edDescricao->setText(QStringLiteral("MINHA"));
    // The query works on outro.get(), so outro is declared first and destroyed after it.
    auto outro = banco->novaConexao(QStringLiteral("outro_terminal"));
    plat::Consulta q(outro.get());
    q.definirSQL(QStringLiteral("insert into conta (id_empresa, id_conta, descricao, b_pagar, b_receber, id_situacao) "
                                "values (1, 1, 'DO OUTRO', true, true, 4)"));
    q.executar();
    // Key 1 was free when the form opened but is taken now. The save moves to 2 and keeps the
    // typed description, leaving the other terminal's row as it was.
    f.btSalvarClick();
    EXPECT_EQ(f.edCodigo->text(), QStringLiteral("2"));
    EXPECT_EQ(f.edDescricao->text(), QStringLiteral("MINHA"));
    EXPECT_EQ(valor(QStringLiteral("select descricao from conta where id_conta = 1")), QStringLiteral("DO OUTRO"));
}

TEST_F(Contas, ContaCorrenteExigeBancoEMostraOGuardado)
{
    testsupport::RespondedorTeste r;
    TfrmDetalheContaCorrente f(nullptr, 0);
    // No bank is preselected. With agency and account filled below, the bank is the only thing the
    // refusal can be about.
    EXPECT_EQ(f.cbBanco->currentIndex(), -1);
    EXPECT_EQ(f.edSaldo->text(), QStringLiteral("0,00"));
    f.edAgencia->setText(QStringLiteral("1234"));
    f.edConta->setText(QStringLiteral("5678-9"));
    r.esperar();
    EXPECT_TRUE(testsupport::Aborta([&] { f.btSalvarClick(); }));
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("O campo obrigatório Banco não foi preenchido!")});
    // findText gives -1 for a text it does not find, which would leave the box without a bank and
    // the save refused again.
    f.cbBanco->setCurrentIndex(f.cbBanco->findText(QStringLiteral("341 - ITAU")));
    f.btSalvarClick();
    const int id = f.ChaveAtual();
    ASSERT_EQ(id, 1);

    TfrmDetalheContaCorrente aberta(nullptr, id);
    EXPECT_EQ(aberta.cbBanco->currentText(), QStringLiteral("341 - ITAU"));
    aberta.btEditarClick();
    // Another terminal pays 40,00 from the account while this form edits it.
    auto outro = banco->novaConexao(QStringLiteral("outro_terminal"));
    // The payment goes through the other connection: "S" takes 40.00 from a balance of 0.00,
    // giving -40.00, while aberta was loaded with the old value.
    MovimentarContaCorrente(1, id, 1, plat::Decimal::deTexto(u"40.00"), QStringLiteral("S"),
                            QStringLiteral("PAGAMENTO"), QDateTime::currentDateTime(), 0, 0, outro.get());
    aberta.edObservacao->setText(QStringLiteral("NOTA NOVA"));
    aberta.btSalvarClick();
    // Only the note typed in the form may change. Writing back the balance loaded at opening would
    // turn -40.00 into 0.00 and lose the payment.
    EXPECT_EQ(valor(QStringLiteral("select saldo || '/' || observacao || '/' || id_banco from contacorrente")),
              QStringLiteral("-40.00/NOTA NOVA/2"));
    // The form shows the balance again from the database after saving, with a decimal comma.
    EXPECT_EQ(aberta.edSaldo->text(), QStringLiteral("-40,00"));
}

}  // namespace
