// The customer register: a new customer's defaults and the person-type rule, the document
// duplicate by digits, block and points, the delete that always closes, the account entries under
// the credit limit (also from two terminals at once), the city typed by name and the postal code kept
// with the address, the CEP search from the typed code, the money of its financial tab, and the
// register behind its interface.
#include "FixtureBackoffice.h"
#include "frmDetalheCliente.h"
#include "frmDetalheClienteMovimentoConta.h"

#include <BuscaEndereco.h>
#include <DinheiroTela.h>
#include <frmBuscaRegistro.h>

#include <Terminais.h>
#include <frmMemo.h>

#include <QCheckBox>
#include <QLabel>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

#include <atomic>

namespace {

using plat::Decimal;

// Exercises the customer form, its account-entry dialog and its interface on a test database,
// comparing what the widgets show with the rows stored. The fixture supplies a user with the right
// to the register and inserts customers directly, so a test can start from a chosen balance or
// document. Answers to messages are queued in a responder before the action that asks, and modal
// forms are played by handlers registered under their class name. Where a field has a rule, the
// test sets the field and then calls its change handler itself.
class Cliente : public TesteBackoffice {
protected:
    void SetUp() override
    {
        // Runs first because the lines after it write to the database.
        TesteBackoffice::SetUp();
        inserirUsuario(1, QStringLiteral("CAIXA"), QStringLiteral("1"));
        // The form's constructor aborts when this flag is off, as the end of the first test shows.
        banco->executar(QStringLiteral("update usuarios set b_acesso_clientes = true where usu_001 = 1"));
    }

    // Inserts a customer of company 1 past the form, so none of the form's rules or defaults
    // apply. The fixed values F, N, M and 4 are what the tests later compare with. The amounts
    // arrive as text and become Decimal without passing through a floating-point number. With
    // bloqueiaNoLimite true, account debits are held to the limit.
    void cliente(int id, const QString& nome, const QString& doc = {}, const char* saldo = "0", const char* limite = "0",
                 bool bloqueiaNoLimite = true)
    {
        plat::Consulta q(&banco->conexao());
        q.definirSQL(QStringLiteral("insert into clientes (emp_001, cli_001, cli_002, cli_004, saldo_atual, "
                                    "limite_credito, b_limite_fiado, tipo_pessoa, situacao_ie, sexo, sit_001) "
                                    "values (1, :id, :nome, :doc, :saldo, :limite, :trava, 'F', 'N', 'M', 4)"));
        q.parametro(QStringLiteral("id"), id);
        q.parametro(QStringLiteral("nome"), nome);
        // A customer without a document gets null, not an empty text.
        q.parametro(QStringLiteral("doc"), doc.isEmpty() ? QVariant() : QVariant(doc));
        q.parametro(QStringLiteral("saldo"), QVariant::fromValue(Decimal::deTexto(QString::fromLatin1(saldo))));
        q.parametro(QStringLiteral("limite"), QVariant::fromValue(Decimal::deTexto(QString::fromLatin1(limite))));
        q.parametro(QStringLiteral("trava"), bloqueiaNoLimite);
        q.executar();
    }
};

// Compares the person-type rule on a new record and on a stored one. Switching a new customer to J
// moves the state registration to C and the sex to N, while the stored customer keeps the N and M
// it was inserted with.
TEST_F(Cliente, NovoClienteEORegraDoTipo)
{
    testsupport::RespondedorTeste r;
    {
        TfrmDetalheCliente f(nullptr, 0);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("CADASTRO DE CLIENTES"));
        f.edNome->setText(QStringLiteral("maria"));
        f.btSalvarClick();
        EXPECT_EQ(f.cli_001(), 1);
        // Only the name was typed. The save put it in capitals and copied it to cli_003, and the
        // other values are the defaults of a new customer. No where clause is needed, since this
        // is the one row in the table.
        EXPECT_EQ(valor(QStringLiteral("select concat_ws('/', cli_002, cli_003, tipo_pessoa, situacao_ie, sexo, "
                                       "b_limite_fiado, id_situacao_spc, sit_001, saldo_atual) from clientes")),
                  QStringLiteral("MARIA/MARIA/F/N/F/t/1/4/0.00"));
    }
    {
        TfrmDetalheCliente f(nullptr, 0);
        f.cbTipoPessoa->setCurrentIndex(f.cbTipoPessoa->findData(QStringLiteral("J")));
        f.qrDetalhetipo_pessoaChange();
        EXPECT_EQ(f.cbSituacaoIE->currentData().toString(), QStringLiteral("C"));
        EXPECT_EQ(f.cbSexo->currentData().toString(), QStringLiteral("N"));
    }
    cliente(5, QStringLiteral("EXISTENTE"));
    TfrmDetalheCliente f(nullptr, 5);
    f.btEditarClick();
    f.cbTipoPessoa->setCurrentIndex(f.cbTipoPessoa->findData(QStringLiteral("J")));
    f.qrDetalhetipo_pessoaChange();
    EXPECT_EQ(f.cbSituacaoIE->currentData().toString(), QStringLiteral("N"));
    EXPECT_EQ(f.cbSexo->currentData().toString(), QStringLiteral("M"));

    // Without the right the register is not created.
    banco->executar(QStringLiteral("update usuarios set b_acesso_clientes = false"));
    r.esperar();
    // The right is checked while the form is being built, so the constructor itself aborts and no
    // form object comes to exist.
    EXPECT_TRUE(testsupport::Aborta([] { TfrmDetalheCliente sem(nullptr, 0); }));
    EXPECT_EQ(r.textos().last(), QStringLiteral("Acesso negado para o usuário Usuário CAIXA!"));
}

// The stored document has bare digits and the typed one has dots and a dash, so they match only
// when the punctuation is ignored. Answering no empties the field, and answering yes leaves the
// text as it was typed.
TEST_F(Cliente, DocumentoComPontuacaoAchaOsMesmosDigitos)
{
    cliente(3, QStringLiteral("JOAO"), QStringLiteral("52998224725"));
    const QString pergunta = QStringLiteral("O CPF/CNPJ informado já está cadastrado para o cliente: \r\n3 - JOAO\r\n"
                                            "Deseja continuar com o registro mesmo assim?");
    // Each answer gets its own responder and form, so the field emptied by the first answer does
    // not reach the second.
    for (const bool sim : {false, true}) {
        testsupport::RespondedorTeste r;
        r.responderProxima(sim);
        TfrmDetalheCliente f(nullptr, 0);
        f.edDocumento->setText(QStringLiteral("529.982.247-25"));
        f.qrDetalhecli_004Change();
        EXPECT_EQ(r.textos(), QStringList{pergunta});
        EXPECT_EQ(f.edDocumento->text(), sim ? QStringLiteral("529.982.247-25") : QString());
    }
    // A document sharing only some digits is another one.
    testsupport::RespondedorTeste r;
    TfrmDetalheCliente f(nullptr, 0);
    // These nine digits, 529982247, are the beginning of the stored 52998224725. The match takes
    // the whole number and not a prefix, so no question appears.
    f.edDocumento->setText(QStringLiteral("529.982.247"));
    f.qrDetalhecli_004Change();
    EXPECT_TRUE(r.textos().isEmpty());
}

// Loads four instalments of three sales and checks how the financial tab splits them. The history
// has one row for each sale, the open list has the three unpaid instalments, and the received list
// has the one that was paid.
TEST_F(Cliente, MovimentoFinanceiroMostraDinheiroComVirgula)
{
    cliente(3, QStringLiteral("BETO"));
    banco->executar(QStringLiteral(
        "insert into creceber (id_empresa, id_cliente, id_venda, data, valor_nota, valor, valor_pago, data_vencimento, "
        "id_situacao, data_pagamento) values "
        "(1, 3, 7, '2026-12-01', 194.50, 194.50, 0, '2026-12-30', 4, null), "
        "(1, 3, 8, '2026-12-02', 1234.50, 1234.50, 1234.50, '2026-12-15', 7, '2026-12-10'), "
        // A sale of 300.00 in two instalments: each carries the note's whole value.
        "(1, 3, 9, '2026-12-03 10:00', 300.00, 150.00, 0, '2027-01-03', 4, null), "
        "(1, 3, 9, '2026-12-03 10:00', 300.00, 150.00, 0, '2027-02-03', 4, null)"));
    // The grids are filled while the form is built, so the instalments must be in the table before
    // this line.
    TfrmDetalheCliente f(nullptr, 3);
    // Joining what was found into one text makes a failure print the offending amounts and not
    // just their number.
    EXPECT_EQ(testsupport::DinheiroComPonto(&f).join(QLatin1Char('\n')).toStdString(), "");
    // An assertion that stops the test is needed here, because item() returns null for a cell that
    // does not exist and the next lines dereference it.
    ASSERT_EQ(f.grHistorico->rowCount(), 3);
    EXPECT_EQ(f.grHistorico->item(1, 2)->text().toStdString(), "1.234,50");
    EXPECT_EQ(f.grHistorico->item(2, 0)->text().toStdString(), "9");
    EXPECT_EQ(f.grHistorico->item(2, 1)->text().toStdString(), "03/12/2026");
    EXPECT_EQ(f.grHistorico->item(2, 2)->text().toStdString(), "300,00");
    // Each sale counts once by its note: 194.50 + 1234.50 + 300.00 = 1729.00. Adding the note of
    // both instalments of sale 9 would give 2029.00. The label has no thousands point, unlike the
    // grid cells.
    EXPECT_EQ(f.lbTotalHistorico->text().toStdString(), "Total: R$ 1729,00");
    ASSERT_EQ(f.grReceber->rowCount(), 3);
    EXPECT_EQ(f.grReceber->item(0, 2)->text().toStdString(), "194,50");
    EXPECT_EQ(f.grReceber->item(0, 4)->text().toStdString(), "194,50");
    ASSERT_EQ(f.grRecebidas->rowCount(), 1);
    EXPECT_EQ(f.grRecebidas->item(0, 2)->text().toStdString(), "1.234,50");
}

// Takes one customer through block, points, unblock and a declined delete on the same form, so
// each step starts from the state left by the one before. The credit button works while browsing
// and is off during editing, when blocking becomes possible.
TEST_F(Cliente, BloqueioPontosEExclusao)
{
    cliente(2, QStringLiteral("ANA"));
    banco->executar(QStringLiteral("update clientes set pontos_atuais = 1 where cli_001 = 2"));
    testsupport::RespondedorTeste r;
    TfrmDetalheCliente f(nullptr, 2);
    EXPECT_FALSE(f.btPontosMais->isEnabled());
    EXPECT_TRUE(f.btCredito->isEnabled());
    f.btEditarClick();
    EXPECT_FALSE(f.btCredito->isEnabled());
    EXPECT_TRUE(f.btBloquear->isEnabled());
    EXPECT_FALSE(f.btDesbloquear->isEnabled());
    EXPECT_EQ(f.btAtivar->text(), QStringLiteral("Desativar Cliente"));
    // Must be registered before the click, because blocking opens the memo modally and the click
    // returns only once it is closed. The handler plays the user: it types the reason, confirms
    // and hands back the result the memo set.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmMemo"), [](QDialog* d) {
        auto* m = static_cast<TfrmMemo*>(d);
        EXPECT_EQ(m->windowTitle(), QStringLiteral("Motivo de bloqueio de cliente"));
        EXPECT_EQ(m->edTitulo->text(), QStringLiteral("2"));
        m->Memo1->setPlainText(QStringLiteral("NAO PAGA"));
        m->btConfirmaClick();
        return m->result();
    });
    f.btBloquear->click();
    EXPECT_TRUE(f.btDesbloquear->isEnabled());
    for (int i = 0; i < 3; ++i)
        f.btPontosMenos->click();
    // The points may go below zero: 1 - 3 = -2.
    EXPECT_EQ(f.edPontos->text(), QStringLiteral("-2"));
    // Another terminal gives points meanwhile: the clicks add to what is stored.
    banco->executar(QStringLiteral("update clientes set pontos_atuais = 11 where cli_001 = 2"));
    f.btSalvarClick();
    // The save applies the change and not the figure on the screen: 11 - 3 = 8. Writing the -2
    // would lose the ten points given meanwhile. Status 5 is the blocked customer, and the reason
    // comes from the memo.
    EXPECT_EQ(valor(QStringLiteral("select concat_ws('/', sit_001, obs_bloqueio, pontos_atuais) from clientes "
                                   "where cli_001 = 2")),
              QStringLiteral("5/NAO PAGA/8"));
    // After the save the form shows the stored figure, no longer its own -2.
    EXPECT_EQ(f.edPontos->text(), QStringLiteral("8"));

    f.btEditarClick();
    r.responderProxima(true);
    f.btDesbloquear->click();
    EXPECT_EQ(r.textos().last(), QStringLiteral("Confirma o desbloqueio do cliente?"));
    f.btSalvarClick();
    // The unblock must empty the reason as well as restore status 4. The coalesce makes the null
    // visible, since concat_ws skips null parts.
    EXPECT_EQ(valor(QStringLiteral("select concat_ws('/', sit_001, coalesce(obs_bloqueio, 'nulo')) from clientes "
                                   "where cli_001 = 2")),
              QStringLiteral("4/nulo"));

    // A declined delete still closes the record.
    r.limpar();
    r.responderProxima(false);
    f.btExcluir->click();
    EXPECT_EQ(f.Estado(), TfrmModeloCadastroSimples::TEstado::Fechado);
    EXPECT_TRUE(f.btNovo->isEnabled());
    EXPECT_FALSE(f.btEditar->isEnabled());
    EXPECT_EQ(valor(QStringLiteral("select count(*) from clientes where cli_001 = 2")), QStringLiteral("1"));

    // An id nobody has: an empty form, browsing, with nothing to edit or post.
    TfrmDetalheCliente vazio(nullptr, 99);
    EXPECT_EQ(vazio.Estado(), TfrmModeloCadastroSimples::TEstado::Navegando);
    EXPECT_TRUE(vazio.edNome->text().isEmpty());
    for (QPushButton* b : {vazio.btEditar, vazio.btExcluir, vazio.btCredito, vazio.btDebito})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
}

// Sends the debit three times with a different fault in each, then once with the limit switched
// off. Each refusal aborts before anything is written, so the dialog stays usable for the next
// attempt.
TEST_F(Cliente, LancamentoNaContaRespeitaOLimite)
{
    // A balance of 50.00 and a limit of 30.00 leave room for 80.00. The debit of 100.00 would end
    // at -50.00, below the -30.00 allowed.
    cliente(7, QStringLiteral("DEVEDOR"), {}, "50.00", "30.00", true);
    testsupport::RespondedorTeste r;
    {
        // The letter chooses the type the dialog opens with, in either case: d here and D further
        // down both post a debit.
        TfrmDetalheClienteMovimentoConta d(nullptr, 7, QStringLiteral("d"));
        EXPECT_EQ(d.cbTipo->currentText(), QStringLiteral("Débito"));
        d.edValor->setText(QStringLiteral("0"));
        d.edObservacoes->setPlainText(QStringLiteral("AJUSTE"));
        r.esperar();
        EXPECT_TRUE(testsupport::Aborta([&] { d.btConfirmaClick(); }));
        d.edValor->setText(QStringLiteral("100,00"));
        // A reason made of spaces counts as missing.
        d.edObservacoes->setPlainText(QStringLiteral("   "));
        r.esperar();
        EXPECT_TRUE(testsupport::Aborta([&] { d.btConfirmaClick(); }));
        d.edObservacoes->setPlainText(QStringLiteral("AJUSTE"));
        r.esperar();
        EXPECT_TRUE(testsupport::Aborta([&] { d.btConfirmaClick(); }));
        EXPECT_EQ(r.textos(), (QStringList{QStringLiteral("Valor inválido!"), QStringLiteral("Informe o motivo do lançamento!"),
                                           QStringLiteral("O cliente não possui saldo suficente!\r\nSaldo: R$ 50,00\r\n"
                                                          "Limite: R$ 30,00")}));
        // Tag tells the outcome to whoever opened the dialog: 0 while nothing was posted, 1 after
        // a posted entry.
        EXPECT_EQ(d.Tag, 0);
        EXPECT_EQ(valor(QStringLiteral("select count(*) from movimentocontacliente")), QStringLiteral("0"));
    }
    // With the flag off the same debit passes: 50.00 - 100.00 = -50.00, although the limit is
    // still 30.00.
    banco->executar(QStringLiteral("update clientes set b_limite_fiado = false where cli_001 = 7"));
    TfrmDetalheClienteMovimentoConta d(nullptr, 7, QStringLiteral("D"));
    d.edValor->setText(QStringLiteral("100,00"));
    d.edObservacoes->setPlainText(QStringLiteral("AJUSTE"));
    d.btConfirmaClick();
    EXPECT_EQ(d.Tag, 1);
    EXPECT_EQ(valor(QStringLiteral("select saldo_atual from clientes where cli_001 = 7")), QStringLiteral("-50.00"));
    // The entry belongs to no sale, and coalesce turns that null into 0 because concat_ws would
    // drop it.
    EXPECT_EQ(valor(QStringLiteral("select concat_ws('/', tipo_movimento, valor, observacao, id_usuario, "
                                   "lancamento_manual, coalesce(id_venda, 0)) from movimentocontacliente")),
              QStringLiteral("S/100.00/AJUSTE/1/t/0"));
}

// Two terminals debit 60.00 at the same moment against a limit of 100.00. Reading the balance,
// checking the limit and writing must act as one step for the customer: if both read 0 first, both
// would pass and leave -120.00. The second part checks that a form opened earlier does not write
// an old balance back.
TEST_F(Cliente, DoisTerminaisComLugarParaUmDebito)
{
    // Balance 0, limit 100: room for one debit of 60.
    cliente(8, QStringLiteral("LIMITADO"), {}, "0", "100.00", true);
    // Atomic because both terminals count at the same time.
    std::atomic<int> lancados{0}, recusados{0};
    const int erros = testsupport::EmTerminais(*banco, 2, QStringLiteral("debito"),
                                               [&](int, plat::Conexao& c, testsupport::Largada& largada) {
        // Holds each terminal until the other is ready. Without this wait one debit could end
        // before the other began, and the test would pass even if the check and the write were
        // separate steps.
        largada.arrive_and_wait();
        Decimal saldo, limite;
        // Each terminal passes its own connection, so the two debits meet in the database and not
        // on a shared session.
        if (LancarMovimentoContaCliente(1, 8, 1, QStringLiteral("S"), Decimal::deTexto(u"60.00"), QStringLiteral("VENDA"),
                                        saldo, limite, &c))
            ++lancados;
        else
            ++recusados;
    });
    EXPECT_EQ(erros, 0);
    EXPECT_EQ(lancados.load(), 1);
    EXPECT_EQ(recusados.load(), 1);
    EXPECT_EQ(valor(QStringLiteral("select saldo_atual from clientes where cli_001 = 8")), QStringLiteral("-60.00"));

    // The register saved after another terminal's entry keeps that balance.
    testsupport::RespondedorTeste r;
    TfrmDetalheCliente f(nullptr, 8);
    f.btEditarClick();
    auto outro = banco->novaConexao(QStringLiteral("outro_terminal"));
    Decimal saldo, limite;
    // Posted while the form is already in edit and still holds -60.00. The save must write the
    // e-mail and leave the balance alone, so that -60.00 + 10.00 = -50.00 remains.
    ASSERT_TRUE(LancarMovimentoContaCliente(1, 8, 1, QStringLiteral("E"), Decimal::deTexto(u"10.00"),
                                            QStringLiteral("PAGAMENTO"), saldo, limite, outro.get()));
    f.edEmail->setText(QStringLiteral("limitado@exemplo.com.br"));
    f.btSalvarClick();
    EXPECT_EQ(valor(QStringLiteral("select saldo_atual || '/' || email from clientes where cli_001 = 8")),
              QStringLiteral("-50.00/limitado@exemplo.com.br"));
    EXPECT_EQ(f.edSaldo->text(), QStringLiteral("-50,00"));
}

// The interface opens the form modally, so the handler acts as the user and Abrir returns after
// it. The result is the key of the customer, which here is 1, the first in an empty table.
TEST_F(Cliente, InterfacePreencheTelefoneENomeEDevolveOGravado)
{
    testsupport::RespondedorTeste r;
    TDetalheClienteCadastro registro;
    QStringList vistos;
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmDetalheCliente"), [&](QDialog* d) {
        auto* f = static_cast<TfrmDetalheCliente*>(d);
        // Read before the save, so this records what the interface itself filled in.
        vistos << f->edTelefone1->text() + QStringLiteral("|") + f->edNome->text();
        if (f->Estado() == TfrmModeloCadastroSimples::TEstado::Inserindo)
            f->btSalvarClick();
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(registro.Abrir(nullptr, 0, QStringLiteral("1140041234"), QStringLiteral("DANIEL")), 1);
    EXPECT_EQ(valor(QStringLiteral("select cli_012 || '/' || cli_002 from clientes where cli_001 = 1")),
              QStringLiteral("1140041234/DANIEL"));
    // A known customer opens in edit.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmDetalheCliente"), [&](QDialog* d) {
        auto* f = static_cast<TfrmDetalheCliente*>(d);
        EXPECT_EQ(f->Estado(), TfrmModeloCadastroSimples::TEstado::Editando);
        f->btSalvarClick();
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(registro.Abrir(nullptr, 1, QString(), QString()), 1);
    // A new customer not saved: 0.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmDetalheCliente"), [](QDialog*) { return int(QDialog::Rejected); });
    EXPECT_EQ(registro.NovoCliente(nullptr), 0);
    // The form was opened three times but noted once, because each later registration under the
    // same name replaced the handler that takes the note.
    EXPECT_EQ(vistos, QStringList{QStringLiteral("1140041234|DANIEL")});
}

// A fresh install's postal-code table is empty: the first customer of a code types the street and
// chooses the city by name; saving keeps the code, and the next customer of it gets street and city.
TEST_F(Cliente, CidadePeloNomeECEPGuardadoComOEndereco)
{
    // Gives key 1 the name SE, which the form looks up when the district's key is entered below.
    banco->executar(QStringLiteral("insert into bairro (emp_001, bai_001, bai_002, bai_003, sit_001) values (1, 1, 'SE', 5, 4)"));
    testsupport::RespondedorTeste r;
    {
        TfrmDetalheCliente f(nullptr, 0);
        f.edNome->setText(QStringLiteral("ana"));
        // The search ignores accents and case, so "são pa" finds SAO PAULO. The suggestion carries
        // the state, but after the choice the field keeps the bare name, while the key, the state
        // and the IBGE code go to their own fields.
        Digitar(f.edCidadeNome, QStringLiteral("são pa"));
        EXPECT_EQ(f.cidadePorNome->sugestoes(), QStringList{QStringLiteral("SAO PAULO - SP")});
        f.cidadePorNome->Escolher(0);
        EXPECT_EQ(f.edCidade->text(), QStringLiteral("200"));
        EXPECT_EQ(f.edCidadeNome->text(), QStringLiteral("SAO PAULO"));
        EXPECT_EQ(f.edUF->text(), QStringLiteral("SP"));
        EXPECT_EQ(f.edIBGE->text(), QStringLiteral("3550308"));
        // Not in the table: the code is kept (in its own form) and nothing else changes.
        f.edEndereco->setText(QStringLiteral("praça da sé"));
        f.edCEP->setText(QStringLiteral("01001000"));
        f.qrDetalhecep_002Change();
        EXPECT_EQ(f.edCEP->text(), QStringLiteral("01001-000"));
        EXPECT_EQ(f.edEndereco->text(), QStringLiteral("praça da sé"));
        EXPECT_EQ(f.edCidade->text(), QStringLiteral("200"));
        f.edNumero->setText(QStringLiteral("100"));
        // The district is entered by key, and its handler brings the name SE that both saved rows
        // carry.
        f.edBairro->setText(QStringLiteral("1"));
        f.qrDetalhebai_001Change();
        f.btSalvarClick();
        EXPECT_EQ(f.cli_001(), 1);
        EXPECT_TRUE(r.mensagens().isEmpty()) << r.textos().join(QLatin1Char('|')).toStdString();
    }
    EXPECT_EQ(valor(QStringLiteral("select concat_ws('/', cep_002, cep_004, cep_003, cid_001, uf, cidade_desc) from clientes "
                                   "where cli_001 = 1")),
              QStringLiteral("01001-000/PRAÇA DA SÉ/SE/200/SP/SAO PAULO"));
    // Row 1 belongs to the fixture's data, so what is left is the row added by the save.
    EXPECT_EQ(valor(QStringLiteral("select concat_ws('/', cep_002, cep_004, cep_003, cid_001) from ceps where cep_001 <> 1")),
              QStringLiteral("01001-000/PRAÇA DA SÉ/SE/200"));
    {
        TfrmDetalheCliente f(nullptr, 0);
        f.edNome->setText(QStringLiteral("beto"));
        // Punctuated differently from the stored 01001-000, yet it must find the same code.
        f.edCEP->setText(QStringLiteral("01.001-000"));
        f.qrDetalhecep_002Change();
        EXPECT_EQ(f.edEndereco->text(), QStringLiteral("PRAÇA DA SÉ"));
        EXPECT_EQ(f.edCidade->text(), QStringLiteral("200"));
        EXPECT_EQ(f.edCidadeNome->text(), QStringLiteral("SAO PAULO"));
        EXPECT_EQ(f.edUF->text(), QStringLiteral("SP"));
        // Saved with another street, the code is not added a second time nor changed.
        f.edEndereco->setText(QStringLiteral("RUA DIREITA"));
        f.btSalvarClick();
        EXPECT_EQ(f.cli_001(), 2);
    }
    // One row with the first street shows both halves of the rule: a second insert would count 2,
    // and an overwrite would give RUA DIREITA.
    EXPECT_EQ(valor(QStringLiteral("select count(*) || ' ' || min(cep_004) from ceps where cep_002 = '01001-000'")),
              QStringLiteral("1 PRAÇA DA SÉ"));

    // Leaving the name typed: the one city of that name; a name of none or of several is told, and
    // the customer then holds no city until one is chosen.
    TfrmDetalheCliente f(nullptr, 0);
    Digitar(f.edCidadeNome, QStringLiteral("belo horizonte"));
    EXPECT_TRUE(f.cidadePorNome->Resolver());
    EXPECT_EQ(f.edCidade->text() + f.edUF->text(), QStringLiteral("100MG"));
    // A second city of that name, in the state of key 11, makes the bare name ambiguous for the
    // loop below.
    banco->executar(QStringLiteral("insert into cidades values (201, 'SAO PAULO', '9999999', 11)"));
    for (const char* nome : {"gotham", "sao paulo"}) {
        r.limpar();
        r.esperar();
        f.edCidadeNome->clear();
        Digitar(f.edCidadeNome, QString::fromLatin1(nome));
        EXPECT_FALSE(f.cidadePorNome->Resolver()) << nome;
        // City 100 was chosen before the loop, so empty fields here show that a failed name drops
        // the earlier choice. Keeping it would save the customer under a city that the visible
        // name does not match.
        EXPECT_EQ(f.edCidade->text() + f.edUF->text() + f.edIBGE->text(), QString()) << nome;
        EXPECT_EQ(f.edCidadeNome->text(), QString::fromLatin1(nome));
    }
    // The messages are cleared at the start of each round, so this compares those of the last name
    // alone.
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Há mais de uma cidade com o nome sao paulo. Escolha na lista a "
                                                     "cidade com o seu estado.")});
    r.limpar();
    f.edCidadeNome->clear();
    // Adding the state, as the suggestions do, settles the ambiguity: key 201 is taken and not
    // 200.
    Digitar(f.edCidadeNome, QStringLiteral("Sao Paulo - MG"));
    EXPECT_TRUE(f.cidadePorNome->Resolver());
    EXPECT_EQ(f.edCidade->text() + f.edUF->text(), QStringLiteral("201MG"));
}

// The "CEP" button lists the codes that begin with what was typed, or says that there is none.
TEST_F(Cliente, BuscaCEPComecaNoCEPDigitado)
{
    // Row 4 is stored without a dash and the others with one, so the search has to compare digits
    // on both sides. The 30110-000 expected below is already in the fixture's data.
    banco->executar(QStringLiteral("insert into ceps values (2, '30110-010', 'SAVASSI', 'RUA A', 100), "
                                   "(3, '30140-000', 'FUNCIONARIOS', 'RUA B', 100), (4, '01001000', 'SE', 'PRACA DA SE', 200)"));
    testsupport::RespondedorTeste r;
    QStringList listados;
    QVariant escolha;
    // One handler serves both outcomes. While escolha is invalid it notes the list and cancels,
    // and once a value is set it returns that value with Tag 1, as a confirmed choice.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmBuscaRegistro"), [&](QDialog* d) {
        auto* b = static_cast<TfrmBuscaRegistro*>(d);
        listados.clear();
        for (int i = 0; i < b->dsBusca->linhas(); ++i)
            listados << plat::VariantTexto(b->dsBusca->valor(i, 0));
        // Sorted so that the comparison does not depend on the order in which the search lists the
        // rows.
        listados.sort();
        b->valor_retorno = escolha;
        b->Tag = escolha.isValid() ? 1 : 0;
        return int(escolha.isValid() ? QDialog::Accepted : QDialog::Rejected);
    });
    TfrmDetalheCliente f(nullptr, 0);
    // "30.110-0" becomes 301100, which begins both 30110000 and 30110010 but not 30140000. An
    // empty text begins every code, so the last case lists all four.
    const struct {
        const char* digitado;
        QStringList lista;
    } casos[] = {
        {"3011", {QStringLiteral("30110-000"), QStringLiteral("30110-010")}},
        {"30.110-0", {QStringLiteral("30110-000"), QStringLiteral("30110-010")}},
        {"01001-000", {QStringLiteral("01001000")}},
        {"", {QStringLiteral("01001000"), QStringLiteral("30110-000"), QStringLiteral("30110-010"), QStringLiteral("30140-000")}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado);
        // Without this, a search that opened no list would be compared with the result of the
        // previous case.
        listados.clear();
        f.edCEP->setText(QString::fromLatin1(c.digitado));
        f.BuscaCEP();
        EXPECT_EQ(listados, c.lista);
    }
    // The choice goes through the code's rule.
    escolha = QStringLiteral("30140-000");
    f.edCEP->setText(QStringLiteral("3014"));
    f.BuscaCEP();
    EXPECT_EQ(f.edCEP->text(), QStringLiteral("30140-000"));
    EXPECT_EQ(f.edEndereco->text(), QStringLiteral("RUA B"));
    EXPECT_TRUE(r.mensagens().isEmpty());

    // Nothing begins with it: told, no empty list shown, the typed code kept.
    listados = {QStringLiteral("(não aberta)")};
    r.esperar();
    f.edCEP->setText(QStringLiteral("69900-000"));
    f.BuscaCEP();
    // The handler clears the list as soon as it runs, so the marker survives only if the search
    // form was not opened.
    EXPECT_EQ(listados, QStringList{QStringLiteral("(não aberta)")});
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Nenhum CEP encontrado começando com 69900-000.\r\nPreencha o "
                                                     "endereço e a cidade: ao gravar, o CEP fica guardado para os "
                                                     "próximos cadastros.")});
    EXPECT_EQ(r.mensagens().at(0).legenda, QStringLiteral("Atenção"));
    EXPECT_EQ(f.edCEP->text(), QStringLiteral("69900-000"));
    // An empty field matches every code, so only an empty table can make that search find nothing,
    // and this case has its own message.
    banco->executar(QStringLiteral("delete from ceps"));
    r.limpar();
    r.esperar();
    f.edCEP->clear();
    f.BuscaCEP();
    // value(0) gives an empty text when no message was shown, so the check fails normally where
    // at(0) would be out of range.
    EXPECT_TRUE(r.textos().value(0).startsWith(QStringLiteral("Nenhum CEP cadastrado.\r\n")));
}

}  // namespace
