// The customer register: a new customer's defaults and the person-type rule, the document
// duplicate by digits, block and points, the delete that always closes, the account entries under
// the credit limit (also from two terminals at once), the money of its financial tab, and the register
// behind its interface.
#include "FixtureBackoffice.h"
#include "frmDetalheCliente.h"
#include "frmDetalheClienteMovimentoConta.h"

#include <DinheiroTela.h>
#include <Terminais.h>
#include <frmMemo.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

#include <atomic>

namespace {

using plat::Decimal;

class Cliente : public TesteBackoffice {
protected:
    void SetUp() override
    {
        TesteBackoffice::SetUp();
        inserirUsuario(1, QStringLiteral("CAIXA"), QStringLiteral("1"));
        banco->executar(QStringLiteral("update usuarios set b_acesso_clientes = true where usu_001 = 1"));
    }

    void cliente(int id, const QString& nome, const QString& doc = {}, const char* saldo = "0", const char* limite = "0",
                 bool bloqueiaNoLimite = true)
    {
        plat::Consulta q(&banco->conexao());
        q.definirSQL(QStringLiteral("insert into clientes (emp_001, cli_001, cli_002, cli_004, saldo_atual, "
                                    "limite_credito, b_limite_fiado, tipo_pessoa, situacao_ie, sexo, sit_001) "
                                    "values (1, :id, :nome, :doc, :saldo, :limite, :trava, 'F', 'N', 'M', 4)"));
        q.parametro(QStringLiteral("id"), id);
        q.parametro(QStringLiteral("nome"), nome);
        q.parametro(QStringLiteral("doc"), doc.isEmpty() ? QVariant() : QVariant(doc));
        q.parametro(QStringLiteral("saldo"), QVariant::fromValue(Decimal::deTexto(QString::fromLatin1(saldo))));
        q.parametro(QStringLiteral("limite"), QVariant::fromValue(Decimal::deTexto(QString::fromLatin1(limite))));
        q.parametro(QStringLiteral("trava"), bloqueiaNoLimite);
        q.executar();
    }
};

TEST_F(Cliente, NovoClienteEORegraDoTipo)
{
    testsupport::RespondedorTeste r;
    {
        TfrmDetalheCliente f(nullptr, 0);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("CADASTRO DE CLIENTES"));
        f.edNome->setText(QStringLiteral("maria"));
        f.btSalvarClick();
        EXPECT_EQ(f.cli_001(), 1);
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
    EXPECT_TRUE(testsupport::Aborta([] { TfrmDetalheCliente sem(nullptr, 0); }));
    EXPECT_EQ(r.textos().last(), QStringLiteral("Acesso negado para o usuário Usuário CAIXA!"));
}

TEST_F(Cliente, DocumentoComPontuacaoAchaOsMesmosDigitos)
{
    cliente(3, QStringLiteral("JOAO"), QStringLiteral("52998224725"));
    const QString pergunta = QStringLiteral("O CPF/CNPJ informado já está cadastrado para o cliente: \r\n3 - JOAO\r\n"
                                            "Deseja continuar com o registro mesmo assim?");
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
    f.edDocumento->setText(QStringLiteral("529.982.247"));
    f.qrDetalhecli_004Change();
    EXPECT_TRUE(r.textos().isEmpty());
}

TEST_F(Cliente, MovimentoFinanceiroMostraDinheiroComVirgula)
{
    cliente(3, QStringLiteral("BETO"));
    banco->executar(QStringLiteral(
        "insert into creceber (id_empresa, id_cliente, id_venda, data, valor_nota, valor, valor_pago, data_vencimento, "
        "id_situacao, data_pagamento) values "
        "(1, 3, 7, '2026-12-01', 194.50, 194.50, 0, '2026-12-30', 4, null), "
        "(1, 3, 8, '2026-12-02', 1234.50, 1234.50, 1234.50, '2026-12-15', 7, '2026-12-10')"));
    TfrmDetalheCliente f(nullptr, 3);
    EXPECT_EQ(testsupport::DinheiroComPonto(&f).join(QLatin1Char('\n')).toStdString(), "");
    ASSERT_EQ(f.grHistorico->rowCount(), 2);
    EXPECT_EQ(f.grHistorico->item(1, 2)->text().toStdString(), "1.234,50");
    ASSERT_EQ(f.grReceber->rowCount(), 1);
    EXPECT_EQ(f.grReceber->item(0, 2)->text().toStdString(), "194,50");
    EXPECT_EQ(f.grReceber->item(0, 4)->text().toStdString(), "194,50");
    ASSERT_EQ(f.grRecebidas->rowCount(), 1);
    EXPECT_EQ(f.grRecebidas->item(0, 2)->text().toStdString(), "1.234,50");
}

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
    EXPECT_EQ(f.edPontos->text(), QStringLiteral("-2"));
    // Another terminal gives points meanwhile: the clicks add to what is stored.
    banco->executar(QStringLiteral("update clientes set pontos_atuais = 11 where cli_001 = 2"));
    f.btSalvarClick();
    EXPECT_EQ(valor(QStringLiteral("select concat_ws('/', sit_001, obs_bloqueio, pontos_atuais) from clientes "
                                   "where cli_001 = 2")),
              QStringLiteral("5/NAO PAGA/8"));
    EXPECT_EQ(f.edPontos->text(), QStringLiteral("8"));

    f.btEditarClick();
    r.responderProxima(true);
    f.btDesbloquear->click();
    EXPECT_EQ(r.textos().last(), QStringLiteral("Confirma o desbloqueio do cliente?"));
    f.btSalvarClick();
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

TEST_F(Cliente, LancamentoNaContaRespeitaOLimite)
{
    cliente(7, QStringLiteral("DEVEDOR"), {}, "50.00", "30.00", true);
    testsupport::RespondedorTeste r;
    {
        TfrmDetalheClienteMovimentoConta d(nullptr, 7, QStringLiteral("d"));
        EXPECT_EQ(d.cbTipo->currentText(), QStringLiteral("Débito"));
        d.edValor->setText(QStringLiteral("0"));
        d.edObservacoes->setPlainText(QStringLiteral("AJUSTE"));
        r.esperar();
        EXPECT_TRUE(testsupport::Aborta([&] { d.btConfirmaClick(); }));
        d.edValor->setText(QStringLiteral("100,00"));
        d.edObservacoes->setPlainText(QStringLiteral("   "));
        r.esperar();
        EXPECT_TRUE(testsupport::Aborta([&] { d.btConfirmaClick(); }));
        d.edObservacoes->setPlainText(QStringLiteral("AJUSTE"));
        r.esperar();
        EXPECT_TRUE(testsupport::Aborta([&] { d.btConfirmaClick(); }));
        EXPECT_EQ(r.textos(), (QStringList{QStringLiteral("Valor inválido!"), QStringLiteral("Informe o motivo do lançamento!"),
                                           QStringLiteral("O cliente não possui saldo suficente!\r\nSaldo: R$ 50,00\r\n"
                                                          "Limite: R$ 30,00")}));
        EXPECT_EQ(d.Tag, 0);
        EXPECT_EQ(valor(QStringLiteral("select count(*) from movimentocontacliente")), QStringLiteral("0"));
    }
    banco->executar(QStringLiteral("update clientes set b_limite_fiado = false where cli_001 = 7"));
    TfrmDetalheClienteMovimentoConta d(nullptr, 7, QStringLiteral("D"));
    d.edValor->setText(QStringLiteral("100,00"));
    d.edObservacoes->setPlainText(QStringLiteral("AJUSTE"));
    d.btConfirmaClick();
    EXPECT_EQ(d.Tag, 1);
    EXPECT_EQ(valor(QStringLiteral("select saldo_atual from clientes where cli_001 = 7")), QStringLiteral("-50.00"));
    EXPECT_EQ(valor(QStringLiteral("select concat_ws('/', tipo_movimento, valor, observacao, id_usuario, "
                                   "lancamento_manual, coalesce(id_venda, 0)) from movimentocontacliente")),
              QStringLiteral("S/100.00/AJUSTE/1/t/0"));
}

TEST_F(Cliente, DoisTerminaisComLugarParaUmDebito)
{
    // Balance 0, limit 100: room for one debit of 60.
    cliente(8, QStringLiteral("LIMITADO"), {}, "0", "100.00", true);
    std::atomic<int> lancados{0}, recusados{0};
    const int erros = testsupport::EmTerminais(*banco, 2, QStringLiteral("debito"),
                                               [&](int, plat::Conexao& c, testsupport::Largada& largada) {
        largada.arrive_and_wait();
        Decimal saldo, limite;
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
    ASSERT_TRUE(LancarMovimentoContaCliente(1, 8, 1, QStringLiteral("E"), Decimal::deTexto(u"10.00"),
                                            QStringLiteral("PAGAMENTO"), saldo, limite, outro.get()));
    f.edEmail->setText(QStringLiteral("limitado@exemplo.com.br"));
    f.btSalvarClick();
    EXPECT_EQ(valor(QStringLiteral("select saldo_atual || '/' || email from clientes where cli_001 = 8")),
              QStringLiteral("-50.00/limitado@exemplo.com.br"));
    EXPECT_EQ(f.edSaldo->text(), QStringLiteral("-50,00"));
}

TEST_F(Cliente, InterfacePreencheTelefoneENomeEDevolveOGravado)
{
    testsupport::RespondedorTeste r;
    TDetalheClienteCadastro registro;
    QStringList vistos;
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmDetalheCliente"), [&](QDialog* d) {
        auto* f = static_cast<TfrmDetalheCliente*>(d);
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
    EXPECT_EQ(vistos, QStringList{QStringLiteral("1140041234|DANIEL")});
}

}  // namespace
