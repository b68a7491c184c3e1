// Store-credit receivables on the real database, with today set to 14/12/2026: the interest and the
// follow rule as tables, partial payments, the refusals, the POS receipt, a receivable changed or
// locked by another terminal, a failure in the middle, receivables added by hand, and the control
// screen's filters, ticks and default period.
#include <CaminhosTeste.h>
#include <Dourado.h>
#include "FixtureCaixa.h"
#include "frmContasReceberFiadoPagamento.h"
#include "frmContasareceberinclusao.h"
#include "frmControleContasReceberFiado.h"

#include <Abortou.h>
#include <DecimalTeste.h>

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

#include <chrono>
#include <thread>

namespace {

using plat::Decimal;
using testsupport::D;
using Campo = TfrmContasReceberFiadoPagamento::Campo;

// Text that does not fit dd/MM/yyyy gives an invalid QDate and no error, so a mistyped table entry
// would show up only as a wrong result further on.
QDate dia(const char* texto)
{
    return QDate::fromString(QString::fromLatin1(texto), QStringLiteral("dd/MM/yyyy"));
}

}  // namespace

// Type 1 charges valor x taxa / 100 once there is a day of delay, and type 2 compounds taxa over
// meses. The days and months are given by hand here, so the formula is checked apart from the
// month count, which has its own table below.
TEST(ContasReceberFiadoCalculo, Juros)
{
    const struct {
        int tipo;
        const char* valor;
        const char* taxa;
        int dias;
        int meses;
        const char* juros;
    } casos[] = {
        {1, "100.00", "2", 10, 0, "2.00"},   // flat once overdue, whatever the days
        {1, "100.00", "2", 400, 13, "2.00"},
        {1, "100.00", "2", 0, 0, "0.00"},    // not yet due
        {2, "100.00", "2", 70, 2, "4.04"},   // 100 x 1.02^2 - 100
        {2, "100.00", "2", 30, 0, "0.00"},   // less than a month and a day
        {2, "250.00", "1.5", 100, 3, "11.42"},  // 250 x 1.015^3 - 250 = 11.4209
        {0, "100.00", "2", 90, 3, "0.00"},   // no interest
        {1, "33.33", "3.33", 1, 0, "1.11"},  // 1.109889 to the cent
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.tipo) + " " + c.valor + " " + c.taxa);
        // D() turns the texts into Decimal, so the comparison is exact to the cent. With binary
        // doubles, 33.33 x 3.33% = 1.109889 could not be held to 1.11 by plain equality.
        EXPECT_EQ(TfrmContasReceberFiadoPagamento::CalcularJuros(c.tipo, D(c.valor), D(c.taxa), c.dias, c.meses), D(c.juros));
    }
}

// Whole months are counted from the due date to the day before today, so a month is complete only
// one day after its anniversary. From 14/10, today 14/12 counts to 13/12 and gives 1, while 15/12
// counts to 14/12 and gives 2. A due date of today or later gives 0, never a negative number.
TEST(ContasReceberFiadoCalculo, MesesDeAtraso)
{
    const struct {
        const char* vencimento;
        const char* hoje;
        int meses;
    } casos[] = {
        {"14/10/2026", "14/12/2026", 1},  // to yesterday: 1 month and 29 days
        {"14/10/2026", "15/12/2026", 2},
        {"14/12/2026", "14/12/2026", 0},
        {"20/12/2026", "14/12/2026", 0},
        {"31/01/2027", "01/03/2027", 0},  // to 28/02: 28 days
        {"31/01/2027", "01/04/2027", 2},
        {"14/12/2025", "15/12/2026", 12},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.vencimento) + " " + c.hoje);
        EXPECT_EQ(TfrmContasReceberFiadoPagamento::MesesVencimento(dia(c.vencimento), dia(c.hoje)), c.meses);
    }
}

// A payment of the whole remainder follows the changes; a payment typed by hand stays.
TEST(ContasReceberFiadoCalculo, PagamentoAcompanhaORestante)
{
    const struct {
        const char* nome;
        const char* pago_antes;   // the payment before the change; "" = the whole remainder
        const char* desconto;
        const char* restante;
        const char* pagamento;
    } casos[] = {
        {"total acompanha o desconto", "", "10.00", "92.00", "92.00"},
        {"digitado fica", "50.00", "10.00", "92.00", "50.00"},
        {"total acompanha sem desconto", "", "0", "102.00", "102.00"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // The row is built by hand, without dialog or database. CalcularLinha needs only the
        // amount, the rate, the days of delay and the interest type, here 1: 100.00 + 2.00 of
        // interest = 102.00.
        TContaReceberFiado conta;
        conta.valor = D("100.00");
        conta.taxa_juros = D("2");
        conta.dias_vencimento = 10;
        TfrmContasReceberFiadoPagamento::CalcularLinha(conta, 1);
        // The payment is made equal to the current remainder, which is the state that lets it
        // follow. The next CalcularLinha has to compare it with the old remainder before storing
        // the new one; done the other way round, 102.00 would be held against 92.00 and taken for
        // an amount typed by hand.
        conta.valor_pago = conta.valor_restante_calc;
        EXPECT_EQ(conta.valor_restante_calc, D("102.00"));
        if (*c.pago_antes)
            conta.valor_pago = D(c.pago_antes);
        // 100.00 + 2.00 - 10.00 = 92.00. In the first row the payment was 102.00, the whole
        // remainder, and drops to 92.00 with it; in the second it was 50.00 and stays.
        conta.valor_desconto = D(c.desconto);
        TfrmContasReceberFiadoPagamento::CalcularLinha(conta, 1);
        EXPECT_EQ(conta.valor_restante_calc, D(c.restante));
        EXPECT_EQ(conta.valor_pago, D(c.pagamento));
    }
}

// Fixture for the payment dialog and for receivables added by hand. SetUp seeds a company, three
// customers and one sale; conta() inserts receivables, pagamento() opens the dialog on them and
// confirmar() presses the button and checks the messages. The query helpers then flatten each
// table the confirmation writes into one line of text, so a test compares all of its rows at once
// and an extra row fails it too.
class ContasReceberFiado : public CaixaTeste {
protected:
    void SetUp() override
    {
        // The base SetUp has to come first, since the cash register, the menu and the updates
        // below all use what it prepares. The register is opened before carregaCaixaUsuario for
        // the same reason: confirming a payment is refused when the user has no open register.
        CaixaTeste::SetUp();
        abrirCaixa(1, 1, NomeComputador());
        menu->carregaCaixaUsuario();
        // Balances are negative while the customer owes: ANA starts at -100.00 and a payment moves
        // her towards 0. Her own taxa_juros is 0, yet the tests get 2% from an overdue receivable,
        // which is the company's rate. Sale 70 has ven_024 'M', the value the screens show as
        // "Mesa".
        banco->executar(QStringLiteral(
            "update usuarios set b_acesso_cpagar_creceber = true where usu_001 = 2;"
            "update empresas set tipo_calculo_juros = 1, taxa_juros = 2, b_utiliza_controle_cliente = true, "
            " emp_003 = 'BAR DO ZE', cep_004 = 'RUA DAS FLORES', emp_007 = '123', cep_003 = 'CENTRO', emp_013 = '1133334444';"
            "insert into clientes (emp_001, cli_001, cli_002, cep_004, cli_008, cep_003, cidade_desc, cli_012, cli_004, "
            " saldo_atual, limite_credito, taxa_juros, sit_001) values "
            "(1, 1, 'ANA PAGADORA', 'RUA A', '10', 'VILA', 'SAO PAULO', '11999990000', '12345678909', -100.00, 500, 0, 4),"
            "(1, 2, 'JOAO D''AVILA', null, null, null, null, null, null, 0, 0, 0, 4),"
            "(1, 3, 'SEM CONTAS', null, null, null, null, null, null, -50.00, 0, 0, 4);"
            "insert into venda (emp_001, ven_001, ven_024, sit_001, ven_009) values (1, 70, 'M', 1, 100.00);"));
        Projeto.sInfoDevSistema2 = QStringLiteral("Sistema Kestrunova");
    }

    // A pending receivable of customer `cliente`; returns its key.
    int conta(int cliente, const char* valor, const char* vencimento, int situacao = 4, const char* documento = "70-1",
              int venda = 70)
    {
        // The values go into the SQL as plain text, so a documento holding a quote would break the
        // statement. Two placeholders are used twice: %2 fills both id_venda and nota, and %4 both
        // valor_nota and valor. A venda of 0 therefore leaves the sale and the note null. The
        // issue date is fixed at 01/11/2026.
        return banco
            ->valor(QStringLiteral("insert into creceber (id_empresa, data, id_cliente, id_venda, nota, documento, valor_nota, valor, "
                                   "valor_pago, data_vencimento, id_situacao) values (1, '2026-11-01', %1, %2, %2, '%3', %4, %4, 0, "
                                   "'%5', %6) returning id_creceber")
                        .arg(cliente)
                        .arg(venda > 0 ? QString::number(venda) : QStringLiteral("null"))
                        .arg(QString::fromLatin1(documento), QString::fromLatin1(valor), QString::fromLatin1(vencimento))
                        .arg(situacao))
            .toInt();
    }

    // The 2 is the user the payments are recorded under; it comes back as id_usuario at the end of
    // each row of pagamentos() and caixa(). The dialog has no parent, so the unique_ptr is its
    // sole owner.
    std::unique_ptr<TfrmContasReceberFiadoPagamento> pagamento(const QList<int>& contas)
    {
        return std::make_unique<TfrmContasReceberFiadoPagamento>(nullptr, contas, 2);
    }

    // Confirms and expects the messages given (none for a payment that goes through).
    void confirmar(TfrmContasReceberFiadoPagamento& f, const QStringList& mensagens = {})
    {
        // The responder has to exist before the click, because the messages are raised and
        // answered inside btConfirmaClick. The texts are compared as a whole list, so a missing,
        // extra or reordered message fails.
        testsupport::RespondedorTeste r;
        r.esperar(int(mensagens.size()));
        f.btConfirmaClick();
        EXPECT_EQ(r.textos(), mensagens);
    }

    // Each row reads key/instalment:amount:situation:user. string_agg over no rows gives null,
    // read here as an empty text, which is how the tests say that nothing was written. A null in
    // any of the joined columns makes that row's text null and string_agg skips it, so such a row
    // would go unseen.
    QString pagamentos()
    {
        return banco->valor(QStringLiteral("select string_agg(id_creceber || '/' || parcela || ':' || valor || ':' || id_situacao || ':' "
                                           "|| id_usuario, ' ' order by id_creceber, parcela) from creceber_parcela"));
    }

    // Reads amount paid|situation|interest|total. One null column would turn the whole text null,
    // so the comparison also shows that all four are filled.
    QString situacao(int id)
    {
        return banco->valor(QStringLiteral("select valor_pago || '|' || id_situacao || '|' || valor_juros || '|' || valor_total "
                                           "from creceber where id_creceber = %1")
                                .arg(id));
    }

    // Entries with item 1 are left out, so a register without payments reads as empty. An entry
    // without id_creceber or id_formapgto would vanish from the text, as joining with null gives
    // null.
    QString caixa()
    {
        return banco->valor(QStringLiteral("select string_agg(tipo_movimento || classificacao || ':' || valor || ':' || id_formapgto "
                                           "|| ':' || id_creceber || ':' || id_usuario, ' ' order by item) from caixaitem where item > 1"));
    }

    QString saldo(int cliente)
    {
        return banco->valor(QStringLiteral("select saldo_atual from clientes where cli_001 = %1").arg(cliente));
    }

    // id_venda goes through coalesce because a null there would blank the whole row; the 0 in the
    // expected texts stands for a movement without a sale.
    QString movimentos()
    {
        return banco->valor(QStringLiteral("select string_agg(tipo_movimento || ':' || valor || ':' || coalesce(id_venda, 0) || ':' "
                                           "|| lancamento_manual || ':' || observacao, ' ' order by id_movimentocontacliente) "
                                           "from movimentocontacliente"));
    }
};

TEST_F(ContasReceberFiado, PagamentosParciaisAteQuitar)
{
    const int id = conta(1, "100.00", "2026-12-04");
    {
        auto f = pagamento({id});
        ASSERT_EQ(f->cdsCReceberFiado.size(), 1);
        const TContaReceberFiado& c = f->cdsCReceberFiado.first();
        EXPECT_EQ(c.tipo_venda, QStringLiteral("Mesa"));
        // Due on 04/12 with today at 14/12 makes 10 days of delay, so type 1 at 2% adds 2.00 and
        // the dialog proposes 102,00.
        EXPECT_EQ(c.dias_vencimento, 10);
        EXPECT_EQ(c.valor_juros, D("2.00"));
        EXPECT_EQ(c.valor_restante_calc, D("102.00"));
        EXPECT_EQ(f->edValorPagamentoCaixa->text(), QStringLiteral("102,00"));
        // No interest this time: the customer asked for it to be dropped.
        f->alterarConta(0, Campo::TaxaJuros, D("0"));
        // The payment still equalled the whole remainder of 102.00 when the rate changed, so it
        // follows down to 100.00. Typing 50.00 afterwards breaks that link, and the amount
        // received follows the sum of the payments.
        EXPECT_EQ(f->cdsCReceberFiado.first().valor_pago, D("100.00"));
        f->alterarConta(0, Campo::Pagamento, D("50.00"));
        EXPECT_EQ(f->edValorPagamentoCaixa->text(), QStringLiteral("50,00"));
        f->meObservacao->setText(QStringLiteral("metade"));
        confirmar(*f);
        EXPECT_EQ(f->Tag, 1);
    }
    // Half paid: the receivable stays at situation 4 with 50.00 in valor_pago, and valor_total is
    // 100.00 because the interest was dropped. The same 50.00 has to appear in the instalment, the
    // cash entry, the customer's balance (-100.00 + 50.00) and the account movement.
    EXPECT_EQ(pagamentos(), QStringLiteral("%1/1:50.00:4:2").arg(id));
    EXPECT_EQ(situacao(id), QStringLiteral("50.00|4|0.00|100.00"));
    EXPECT_EQ(caixa(), QStringLiteral("EC:50.00:1:%1:2").arg(id));
    EXPECT_EQ(saldo(1), QStringLiteral("-50.00"));
    EXPECT_EQ(movimentos(), QStringLiteral("E:50.00:0:false:Pagamento de conta "));
    ASSERT_EQ(previas.size(), 1);
    EXPECT_EQ(previas.first().nome, QStringLiteral("repReciboPagamento"));
    {
        auto f = pagamento({id});
        const TContaReceberFiado& c = f->cdsCReceberFiado.first();
        EXPECT_EQ(c.valor_pago_db, D("50.00"));
        // The rate is set to 0 again in the new dialog, so the remainder is 100.00 - 50.00 = 50.00
        // whatever rate it loaded.
        f->alterarConta(0, Campo::TaxaJuros, D("0"));
        EXPECT_EQ(c.valor_restante_calc, D("50.00"));
        confirmar(*f);
    }
    // The second payment takes the next instalment number, 2. Both instalments keep situation 4;
    // it is the receivable that moves to 7 once valor_pago reaches the total.
    EXPECT_EQ(pagamentos(), QStringLiteral("%1/1:50.00:4:2 %1/2:50.00:4:2").arg(id));
    EXPECT_EQ(situacao(id), QStringLiteral("100.00|7|0.00|100.00"));
    EXPECT_EQ(saldo(1), QStringLiteral("0.00"));
}

TEST_F(ContasReceberFiado, RecusasComONumeroDoItem)
{
    // Both fall due after today, so no interest enters the sums: 100.00 + 40.00 = 140,00. The keys
    // are passed as b, a to show that the rows are ordered by due date, and the item numbers in
    // the messages follow that order.
    const int a = conta(1, "100.00", "2026-12-20", 4, "70-1");
    const int b = conta(1, "40.00", "2026-12-21", 4, "70-2");
    auto f = pagamento({b, a});
    ASSERT_EQ(f->cdsCReceberFiado.size(), 2);
    EXPECT_EQ(f->cdsCReceberFiado.at(0).id_creceber, a);  // by due date
    EXPECT_EQ(f->edValorPagamentoCaixa->text(), QStringLiteral("140,00"));
    // One cent short of the sum is enough for a refusal; there is no tolerance between the amount
    // received and the payments.
    f->edValorPagamentoCaixa->setText(QStringLiteral("139,99"));
    confirmar(*f, {QStringLiteral("O valor informado para pagamento é diferente do total informado nas contas a receber!")});
    // Row 1 goes one cent over its remainder and row 2 below zero. Both messages come from a
    // single click, so the check goes on past the first bad row.
    f->alterarConta(0, Campo::Pagamento, D("100.01"));
    f->alterarConta(1, Campo::Pagamento, D("-1.00"));
    confirmar(*f, {QStringLiteral("O valor de pagamento informado do item 1 é superior ao valor da conta!"),
                   QStringLiteral("O valor de pagamento informado do item 2 é inváilido!")});
    // Tag stays 0 after a refusal and becomes 1 only when the payment goes through.
    EXPECT_EQ(f->Tag, 0);
    EXPECT_EQ(pagamentos(), QString());
    EXPECT_EQ(caixa(), QString());
    // A row paid 0 gets nothing written but is on the receipt.
    f->alterarConta(0, Campo::Pagamento, D("100.00"));
    f->alterarConta(1, Campo::Pagamento, D("0"));
    confirmar(*f);
    EXPECT_EQ(pagamentos(), QStringLiteral("%1/1:100.00:4:2").arg(a));
    EXPECT_EQ(caixa(), QStringLiteral("EC:100.00:1:%1:2").arg(a));
    EXPECT_EQ(movimentos(), QStringLiteral("E:100.00:0:false:Pagamento de conta "));
    ASSERT_EQ(previas.size(), 1);
    EXPECT_EQ(previas.first().registros.size(), 2);
}

// Entering an empty amount received fills it with the payments; leaving it with one receivable
// makes it that receivable's payment.
TEST_F(ContasReceberFiado, ValorRecebido)
{
    const int a = conta(1, "100.00", "2026-12-20", 4, "70-1");
    const int b = conta(1, "40.00", "2026-12-21", 4, "70-2");
    auto dois = pagamento({a, b});
    // A text of "0" counts as empty on entry, and the field is filled with 100.00 + 40.00.
    dois->edValorPagamentoCaixa->setText(QStringLiteral("0"));
    dois->edValorPagamentoCaixaEnter();
    EXPECT_EQ(dois->edValorPagamentoCaixa->text(), QStringLiteral("140,00"));
    // With two receivables there is no single row the 20,00 could belong to, so leaving the field
    // changes no payment and the total stays at 140.00. With one receivable, below, the same 20,00
    // becomes its payment.
    dois->edValorPagamentoCaixa->setText(QStringLiteral("20,00"));
    dois->edValorPagamentoCaixaExit();
    EXPECT_EQ(dois->totalPago(), D("140.00"));
    auto um = pagamento({a});
    um->edValorPagamentoCaixa->setText(QStringLiteral("20,00"));
    um->edValorPagamentoCaixaExit();
    EXPECT_EQ(um->cdsCReceberFiado.first().valor_pago, D("20.00"));
    // A later change of the discount leaves that typed payment alone.
    um->alterarConta(0, Campo::Desconto, D("5.00"));
    EXPECT_EQ(um->cdsCReceberFiado.first().valor_pago, D("20.00"));
    EXPECT_EQ(um->cdsCReceberFiado.first().valor_restante_calc, D("95.00"));
}

TEST_F(ContasReceberFiado, SemCaixaAbertoNadaEGravado)
{
    const int id = conta(1, "100.00", "2026-12-20");
    auto f = pagamento({id});
    // The register is cleared after the dialog has been opened, which shows that it is checked at
    // confirmation and not just on opening.
    Projeto.iIDCaixa = 0;
    testsupport::RespondedorTeste r;
    r.esperar();
    EXPECT_TRUE(testsupport::Aborta([&] { f->btConfirmaClick(); }));
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Não existe caixa aberto para o usuário Usuário CAIXA!")});
    EXPECT_EQ(pagamentos(), QString());
    testsupport::RespondedorTeste vazio;
    vazio.esperar();
    // An empty list is refused while the dialog is being built: the constructor aborts after its
    // message, so no object comes out of pagamento().
    EXPECT_TRUE(testsupport::Aborta([&] { pagamento({}); }));
    EXPECT_EQ(vazio.textos(), QStringList{QStringLiteral("Nenhum item selecionado!")});
}

TEST_F(ContasReceberFiado, ReciboPOS)
{
    // The first receivable is 10 days overdue and paid in part, so the receipt has interest and a
    // remainder to print; the second has a 13-digit amount, which puts a very wide number in the
    // layout.
    const int a = conta(1, "100.00", "2026-12-04", 4, "70-1");
    const int b = conta(1, "1234567890123.45", "2026-12-30", 4, "70-2");
    auto f = pagamento({a, b});
    f->alterarConta(0, Campo::Pagamento, D("20.50"));
    // findText gives -1 for a text that is not in the list, which would leave the combo without a
    // selection, so the test depends on a payment form named exactly PIX.
    f->cbFormaPagamento->setCurrentIndex(f->cbFormaPagamento->findText(QStringLiteral("PIX")));
    // The file holds "{versao}" where the receipt names the program's version, so that it outlives it.
    EXPECT_DOURADO(f->TextoReciboPOS(QDateTime(QDate(2026, 12, 14), QTime(9, 30)))
                       .replace(VersaoArquivoPrograma(), QStringLiteral("{versao}")),
                   QStringLiteral("recibo_pagamento_fiado_pos.txt"));
}

// A dialog read before another terminal paid the same receivable refuses the whole confirmation and
// reloads; nothing of it is written.
TEST_F(ContasReceberFiado, ContaAlteradaEmOutroTerminal)
{
    const int a = conta(1, "100.00", "2026-12-20", 4, "70-1");
    const int b = conta(1, "30.00", "2026-12-21", 4, "70-2");
    // Both dialogs have to be opened before either confirms, so that the second holds amounts read
    // before the first one's payment.
    auto primeiro = pagamento({a, b});
    auto segundo = pagamento({a, b});
    confirmar(*primeiro);
    // Both receivables changed, yet one message is expected: the first difference found ends the
    // confirmation.
    confirmar(*segundo, {QStringLiteral("A situação desta conta foi alterada em outro terminal!")});
    EXPECT_EQ(segundo->Tag, 0);
    // One instalment and one cash entry per receivable, all from the first dialog.
    EXPECT_EQ(pagamentos(), QStringLiteral("%1/1:100.00:4:2 %2/1:30.00:4:2").arg(a).arg(b));
    EXPECT_EQ(caixa().count(QStringLiteral("EC:")), 2);
    // Reloaded: both paid now, nothing left to pay.
    EXPECT_EQ(segundo->cdsCReceberFiado.at(0).valor_pago_db, D("100.00"));
    EXPECT_EQ(segundo->totalPago(), D("0"));
    // A receivable cancelled meanwhile is refused too.
    const int c = conta(1, "10.00", "2026-12-22", 4, "70-3");
    auto terceiro = pagamento({c});
    // Situation 2 is a cancelled receivable. Its amounts are the same as when the dialog read
    // them, so the situation has to be compared as well as the amount paid.
    banco->executar(QStringLiteral("update creceber set id_situacao = 2 where id_creceber = %1").arg(c));
    confirmar(*terceiro, {QStringLiteral("A situação desta conta foi alterada em outro terminal!")});
    EXPECT_EQ(banco->valor(QStringLiteral("select count(*) from creceber_parcela where id_creceber = %1").arg(c)), QStringLiteral("0"));
}

// Two terminals confirming the same receivable at once: the second waits for the first's lock, then
// finds the payment and writes nothing.
TEST_F(ContasReceberFiado, DuasConexoesPagandoAMesmaConta)
{
    const int id = conta(1, "100.00", "2026-12-20");
    auto f = pagamento({id});
    // The list is copied so that both calls work from the same state, read before any payment.
    const QList<TContaReceberFiado> lista = f->cdsCReceberFiado;
    auto outra = banco->novaConexao(QStringLiteral("terminal1"));
    // It starts as true so that the EXPECT_FALSE below can pass only if the second call really
    // returned false.
    bool segundo = true;
    std::thread t;
    {
        // The outer transaction keeps the first call's locks after GravarPagamentosFiado returns,
        // which holds the second call back until confirmar(). The ASSERT comes before the thread
        // starts: returning from the test with a running std::thread would end the program in its
        // destructor.
        plat::Transacao tr(outra.get());
        ASSERT_TRUE(GravarPagamentosFiado(*outra, lista, 1, 1, 1, 2, QString()));
        t = std::thread([&] {
            // The second call needs a session of its own, since PostgreSQL never makes a session
            // wait for its own locks. It passes user 3 instead of 2, so the rows left behind tell
            // which call wrote them.
            auto c = banco->novaConexao(QStringLiteral("terminal2"));
            segundo = GravarPagamentosFiado(*c, lista, 1, 1, 1, 3, QString());
        });
        bool esperando = false;
        // Waits until some lock request is pending, at least 5 ms a turn and up to 3000 turns,
        // about 15 seconds. Committing sooner could let the first call finish before the second
        // one starts, and the wait would go untested. The count takes in the whole server, so a
        // lock wait from another session would satisfy it too.
        for (int i = 0; i < 3000 && !esperando; ++i) {
            esperando = banco->valor(QStringLiteral("select count(*) from pg_locks where not granted")) != QLatin1String("0");
            if (!esperando)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_TRUE(esperando);
        tr.confirmar();
    }
    // The join comes after the commit; inside the block it would wait for a thread that is itself
    // waiting for that commit.
    t.join();
    EXPECT_FALSE(segundo);
    EXPECT_EQ(pagamentos(), QStringLiteral("%1/1:100.00:4:2").arg(id));
    EXPECT_EQ(caixa(), QStringLiteral("EC:100.00:1:%1:2").arg(id));
    EXPECT_EQ(saldo(1), QStringLiteral("0.00"));
}

// A failure after the first row's cash entry undoes the whole confirmation.
TEST_F(ContasReceberFiado, FalhaNoMeioNaoDeixaNada)
{
    const int a = conta(1, "100.00", "2026-12-20", 4, "70-1");
    const int b = conta(1, "30.00", "2026-12-21", 4, "70-2");
    // The trigger fails on the insert of the account movement, so whatever the confirmation wrote
    // before that point has to be rolled back.
    banco->executar(QStringLiteral(
        "create function falha_movimento() returns trigger language plpgsql as $$ begin raise exception 'falha forçada'; end $$;"
        "create trigger falha_movimento before insert on movimentocontacliente for each row execute function falha_movimento();"));
    auto f = pagamento({a, b});
    // A database error leaves btConfirmaClick as an exception and not as a message, and Tag
    // remains 0.
    EXPECT_THROW(f->btConfirmaClick(), plat::ErroBanco);
    EXPECT_EQ(f->Tag, 0);
    EXPECT_EQ(pagamentos(), QString());
    EXPECT_EQ(caixa(), QString());
    EXPECT_EQ(movimentos(), QString());
    EXPECT_EQ(situacao(a), QStringLiteral("0.00|4|0.00|0.00"));
    // The rollback also has to end the transaction. PostgreSQL refuses further commands in a
    // failed one, so the queries above would not run either.
    EXPECT_FALSE(banco->conexao().emTransacao());
}

TEST_F(ContasReceberFiado, InclusaoEmTresParcelas)
{
    // The clock is moved to January so that the instalments cross the end of February; the date
    // recorded in each receivable, 10/01/2027, comes from it too.
    relogio.definir(QDateTime(QDate(2027, 1, 10), QTime(10, 0)));
    TfrmContasareceberinclusao f(nullptr);
    f.edCodCliente->setText(QStringLiteral("2"));
    f.edCodClienteExit();
    EXPECT_EQ(f.lbCliente->text(), QStringLiteral("JOAO D'AVILA"));
    f.edNota->setText(QStringLiteral("555"));
    f.edHistorico->setText(QStringLiteral("DIVIDA ANTIGA"));
    f.edValorNota->setText(QStringLiteral("100,00"));
    // Each due date is counted from the first, not from the one before: 31/01, 28/02, 31/03.
    // Adding a month to 28/02 would give 28/03.
    f.edVencimento->setDate(QDate(2027, 1, 31));
    f.edQtdPrestacoes->setText(QStringLiteral("3"));
    f.cbEspecie->setCurrentIndex(f.cbEspecie->findText(QStringLiteral("CHEQUE")));
    f.btGerarParcelasClick();
    ASSERT_EQ(f.contas_geradas.size(), 3);
    // 100.00 / 3 is 33.33 to the cent and the last instalment takes what is left, 33.34, so the
    // three add up to the note. Each row keeps the full 100.00 in valor_nota.
    EXPECT_EQ(banco->valor(QStringLiteral(
                  "select string_agg(documento || '|' || valor || '|' || valor_nota || '|' || to_char(data_vencimento, 'DD/MM/YYYY') "
                  "|| '|' || nota || '|' || especie || '|' || id_situacao || '|' || descricao || '|' || to_char(data, 'DD/MM/YYYY'), "
                  "' ' order by id_creceber) from creceber where id_cliente = 2")),
              QStringLiteral("555-1|33.33|100.00|31/01/2027|555|2|4|DIVIDA ANTIGA|10/01/2027 "
                             "555-2|33.33|100.00|28/02/2027|555|2|4|DIVIDA ANTIGA|10/01/2027 "
                             "555-3|33.34|100.00|31/03/2027|555|2|4|DIVIDA ANTIGA|10/01/2027"));
    EXPECT_EQ(pagamentos(), QString());
    // The inclusion also creates a sale, numbered 71 after the seeded 70, with the full amount.
    // The customer's balance goes from 0 to -100.00 through a single manual movement, not one per
    // instalment.
    EXPECT_EQ(banco->valor(QStringLiteral("select string_agg(ven_001 || '|' || sit_001 || '|' || ven_024 || '|' || ven_009 || '|' "
                                          "|| cli_001 || '|' || ven_029, ' ') from venda where cli_001 = 2")),
              QStringLiteral("71|1|B|100.00|2|2"));
    EXPECT_EQ(f.id_venda_gerada, 71);
    EXPECT_EQ(saldo(2), QStringLiteral("-100.00"));
    EXPECT_EQ(movimentos(), QStringLiteral("S:100.00:0:true:Conta a receber incluída: nota 555"));
    ASSERT_EQ(f.grdParcelas->rowCount(), 3);
    EXPECT_EQ(f.grdParcelas->item(2, 0)->text(), QStringLiteral("31/03/2027"));
    EXPECT_EQ(f.grdParcelas->item(2, 2)->text(), QStringLiteral("CHEQUE"));
    EXPECT_EQ(f.grdParcelas->item(2, 4)->text(), QStringLiteral("33,34"));

    // Nothing shows as paid; paying all three gives the balance back.
    relogio.definir(QDateTime(QDate(2027, 1, 10), QTime(11, 0)));
    // On 10/01/2027 none of the three is due yet, so there is no interest and the total is 33.33 +
    // 33.33 + 33.34 = 100.00.
    auto p = pagamento(f.contas_geradas);
    for (const TContaReceberFiado& c : p->cdsCReceberFiado) {
        EXPECT_EQ(c.valor_pago_db, D("0"));
        EXPECT_EQ(c.valor_juros, D("0"));
    }
    EXPECT_EQ(p->totalPago(), D("100.00"));
    confirmar(*p);
    // With distinct, a single 7 means that all of the customer's receivables are settled.
    EXPECT_EQ(banco->valor(QStringLiteral("select string_agg(distinct id_situacao::text, ',') from creceber where id_cliente = 2")),
              QStringLiteral("7"));
    EXPECT_EQ(saldo(2), QStringLiteral("0.00"));
}

// Each case spoils one field and expects exactly one message. A note of blanks counts as empty,
// and so does a value of 0,00.
TEST_F(ContasReceberFiado, InclusaoRecusadaNaoGravaNada)
{
    const struct {
        const char* cliente;
        const char* nota;
        const char* valor;
        const char* quantidade;
        const char* mensagem;
    } casos[] = {
        {"2", " ", "10,00", "1", "CAMPO NOTA NÃO PODE SER VAZIO"},
        {"2", "1", "0,00", "1", "O CAMPO VALOR DA NOTA NÃO PODE SER VAZIO"},
        {"2", "1", "", "1", "O CAMPO VALOR DA NOTA NÃO PODE SER VAZIO"},
        {"", "1", "10,00", "1", "O CAMPO CLIENTE  NÃO PODE SER VAZIO"},
        {"2", "1", "10,00", "0", "QUANTIDADE DE PARCELAS INVÁLIDA!, POR FAVOR INFORME UM VALOR VÁLIDO"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mensagem);
        TfrmContasareceberinclusao f(nullptr);
        f.edCodCliente->setText(QString::fromLatin1(c.cliente));
        f.edCodClienteExit();
        f.edNota->setText(QString::fromLatin1(c.nota));
        f.edValorNota->setText(QString::fromLatin1(c.valor));
        f.edQtdPrestacoes->setText(QString::fromLatin1(c.quantidade));
        testsupport::RespondedorTeste r;
        r.esperar();
        f.btGerarParcelasClick();
        ASSERT_EQ(r.mensagens().size(), 1);
        EXPECT_EQ(r.mensagens().first().legenda, QStringLiteral("ALERTA"));
        // The messages have accents, so they are read as UTF-8; the inputs are plain ASCII, for
        // which fromLatin1 is enough.
        EXPECT_EQ(r.mensagens().first().texto, QString::fromUtf8(c.mensagem));
    }
    EXPECT_EQ(banco->valor(QStringLiteral("select count(*) from creceber")), QStringLiteral("0"));
    // The one sale is number 70 from SetUp, so none of the refused inclusions left a sale behind.
    EXPECT_EQ(banco->valor(QStringLiteral("select count(*) from venda")), QStringLiteral("1"));
    // Unknown codes, a number or not, are the same unknown customer.
    for (const char* codigo : {"999", "12a"}) {
        TfrmContasareceberinclusao f(nullptr);
        f.edCodCliente->setText(QString::fromLatin1(codigo));
        testsupport::RespondedorTeste r;
        r.esperar();
        f.edCodClienteExit();
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Clientes não encontrada(o)!")});
        // The code is cleared as well as cod_cliente, so the field cannot go on showing a customer
        // the form does not hold.
        EXPECT_EQ(f.cod_cliente, 0);
        EXPECT_EQ(f.edCodCliente->text(), QString());
    }
}

// With today at 14/12, the end is today + 30 days = 13/01, or the last pending due date if that is
// later. The start is the first pending due date when it lies before today and otherwise today, as
// in the third row; with nothing pending it is the first day of the month.
TEST(ContasReceberFiadoPeriodo, PeriodoPadrao)
{
    const struct {
        const char* nome;
        const char* primeiro;
        const char* ultimo;
        const char* inicio;
        const char* fim;
    } casos[] = {
        {"nada pendente", "", "", "01/12/2026", "13/01/2027"},
        {"vencida antes de hoje", "01/10/2026", "20/12/2026", "01/10/2026", "13/01/2027"},
        {"todas por vencer, além de 30 dias", "20/12/2026", "31/03/2027", "14/12/2026", "31/03/2027"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        QDate inicio, fim;
        TfrmControleContasReceberFiado::PeriodoPadrao(dia("14/12/2026"), dia(c.primeiro), dia(c.ultimo), inicio, fim);
        EXPECT_EQ(inicio, dia(c.inicio));
        EXPECT_EQ(fim, dia(c.fim));
    }
}

// Fixture for the control screen, on the same seeded data. tela() answers the authorization,
// builds the screen and loads it as if it had been shown; receivables meant for the first listing
// have to be inserted before it is called.
class ControleContasReceberFiado : public ContasReceberFiado {
protected:
    std::unique_ptr<TfrmControleContasReceberFiado> tela()
    {
        // The answer has to be set before the constructor runs, because the constructor asks for
        // the authorization and aborts when it is refused.
        autorizar(QStringLiteral("GERENTE/G2"));
        auto f = std::make_unique<TfrmControleContasReceberFiado>(nullptr);
        f->executarFormShow();
        return f;
    }

    // Returns the names in the order the screen holds them, so the comparisons check the order as
    // well as the contents.
    static QStringList clientes(const TfrmControleContasReceberFiado& f)
    {
        QStringList r;
        for (const TClienteFiado& c : f.qrClientesFiado)
            r << c.cli_002;
        return r;
    }
};

TEST_F(ControleContasReceberFiado, MarcasTotalEPagamento)
{
    // The due dates run from 20/12 to 23/12 in the order of insertion, which fixes the grid rows
    // used below: 0 is a, 1 the paid one, 2 the cancelled one and 3 is b.
    const int a = conta(1, "100.00", "2026-12-20", 4, "70-1");
    const int pago = conta(1, "20.00", "2026-12-21", 7, "70-2");
    const int cancelado = conta(1, "15.00", "2026-12-22", 2, "70-3");
    const int b = conta(1, "30.50", "2026-12-23", 4, "70-4");
    auto f = tela();
    EXPECT_EQ(f->id_usuario_contas_pagar, 2);
    EXPECT_EQ(clientes(*f), QStringList{QStringLiteral("ANA PAGADORA")});
    ASSERT_EQ(f->qrCReceberFiado.size(), 4);
    EXPECT_EQ(f->grdContas->item(1, 7)->text(), QStringLiteral("PAGO"));
    EXPECT_EQ(f->grdContas->item(0, 8)->text(), QStringLiteral("Mesa"));
    // One row is ticked through the grid's checkbox and the other through marcarConta, and both
    // have to reach the total: 100.00 + 30.50 = 130,50.
    f->grdContas->item(0, 0)->setCheckState(Qt::Checked);
    f->marcarConta(3, true);
    EXPECT_EQ(f->lbTotalSelecionado->text(), QStringLiteral("Total selecionado: R$130,50"));
    f->marcarConta(2, true);
    f->marcarConta(1, true);
    {
        testsupport::RespondedorTeste r;
        r.esperar();
        // A paid and a cancelled receivable are ticked together, and only the paid one is
        // reported. The cancelled one gets its message once the paid tick is gone.
        f->btPagamentoClick();
        EXPECT_EQ(r.textos(),
                  QStringList{QStringLiteral("Não é possivel efetuar o recebimento pois uma conta já paga foi selecionada!")});
    }
    f->marcarConta(1, false);
    {
        testsupport::RespondedorTeste r;
        r.esperar();
        f->btPagamentoClick();
        EXPECT_EQ(r.textos(),
                  QStringList{QStringLiteral("Não é possivel efetuar o recebimento pois uma conta cancelada foi selecionada!")});
    }
    f->marcarConta(2, false);
    QList<int> abertas;
    // The handler takes the place of the modal dialog, which would otherwise block the test
    // waiting for a user. The static_cast is valid because the handler is registered for that
    // class name alone.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmContasReceberFiadoPagamento"), [&](QDialog* d) {
        auto* p = static_cast<TfrmContasReceberFiadoPagamento*>(d);
        for (const TContaReceberFiado& c : p->cdsCReceberFiado)
            abertas << c.id_creceber;
        EXPECT_EQ(p->id_usuario_contas_pagar, 2);
        return int(QDialog::Rejected);
    });
    f->btPagamentoClick();
    EXPECT_EQ(abertas, (QList<int>{a, b}));
    // Refreshed: no ticks.
    EXPECT_EQ(f->valor_total_selecionado, D("0"));
    EXPECT_EQ(f->lbTotalSelecionado->text(), QStringLiteral("Total selecionado: R$0,00"));
    testsupport::RespondedorTeste r;
    r.esperar();
    f->btPagamentoClick();
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Nenhum item selecionado!")});
    Q_UNUSED(pago);
    Q_UNUSED(cancelado);
}

TEST_F(ControleContasReceberFiado, FiltrosPorDataSituacaoENome)
{
    conta(1, "100.00", "2026-12-20", 4, "70-1");
    // Created without a sale, which is why its type reads "Outro" at the end of the test.
    const int pago = conta(2, "20.00", "2026-11-10", 7, "70-2", 0);
    banco->executar(QStringLiteral("update creceber set data_pagamento = '2026-12-05 15:00' where id_creceber = %1").arg(pago));
    auto f = tela();
    // Only pending receivables set the default period.
    EXPECT_EQ(f->edInicio->date(), QDate(2026, 12, 14));
    EXPECT_EQ(f->edFim->date(), QDate(2027, 1, 13));
    EXPECT_EQ(clientes(*f), QStringList{QStringLiteral("ANA PAGADORA")});
    f->cbData->setCurrentIndex(2);  // Pagamento
    // The payment was made at 15:00 on 05/12. A period from 05/12 to 05/12 finds it only if the
    // end covers the day up to midnight; a limit at 00:00 would miss it.
    f->edInicio->setDate(QDate(2026, 12, 5));
    f->edFim->setDate(QDate(2026, 12, 5));
    f->btPesquisarClick();
    // The whole end day is in; a pending receivable has no payment date.
    EXPECT_EQ(clientes(*f), QStringList{QStringLiteral("JOAO D'AVILA")});
    // Starting one day later leaves the payment out, and ANA's receivable stays out for want of a
    // payment date.
    f->edInicio->setDate(QDate(2026, 12, 6));
    f->edFim->setDate(QDate(2026, 12, 31));
    f->btPesquisarClick();
    EXPECT_EQ(clientes(*f), QStringList());
    f->cbData->setCurrentIndex(1);
    // The end is still 31/12, so both receivables are inside the period and the situation and name
    // filters alone decide what is listed.
    f->edInicio->setDate(QDate(2026, 11, 1));
    f->cbSituacao->setCurrentIndex(2);  // Pago
    f->btPesquisarClick();
    EXPECT_EQ(clientes(*f), QStringList{QStringLiteral("JOAO D'AVILA")});
    f->cbSituacao->setCurrentIndex(0);
    // The spaces around the text are ignored, upper and lower case match, and the apostrophe is
    // taken as part of the name instead of ending the SQL text.
    f->edCliente->setText(QStringLiteral(" d'av "));
    f->btPesquisarClick();
    EXPECT_EQ(clientes(*f), QStringList{QStringLiteral("JOAO D'AVILA")});
    // A percent sign is searched for literally. Taken as a LIKE wildcard it would list both
    // customers.
    f->edCliente->setText(QStringLiteral("%"));
    f->btPesquisarClick();
    EXPECT_EQ(clientes(*f), QStringList());
    f->edCliente->clear();
    f->btPesquisarClick();
    EXPECT_EQ(clientes(*f), (QStringList{QStringLiteral("ANA PAGADORA"), QStringLiteral("JOAO D'AVILA")}));
    // Moving to another customer drops the ticks.
    f->selecionarCliente(0);
    f->marcarConta(0, true);
    EXPECT_EQ(f->valor_total_selecionado, D("100.00"));
    f->selecionarCliente(1);
    EXPECT_EQ(f->valor_total_selecionado, D("0"));
    ASSERT_EQ(f->qrCReceberFiado.size(), 1);
    EXPECT_EQ(f->qrCReceberFiado.first().id_creceber, pago);
    EXPECT_EQ(f->grdContas->item(0, 8)->text(), QStringLiteral("Outro"));
}

TEST_F(ControleContasReceberFiado, PeriodoPadraoMostraAsVencidas)
{
    // The first is long overdue and pulls the start back to 30/09; the second is due after today +
    // 30 days (13/01) and pushes the end to 15/02. Both are therefore listed on opening, without
    // touching the filters.
    conta(1, "100.00", "2026-09-30", 4, "70-1");
    conta(2, "10.00", "2027-02-15", 4, "70-2");
    auto f = tela();
    EXPECT_EQ(f->edInicio->date(), QDate(2026, 9, 30));
    EXPECT_EQ(f->edFim->date(), QDate(2027, 2, 15));
    EXPECT_EQ(clientes(*f), (QStringList{QStringLiteral("ANA PAGADORA"), QStringLiteral("JOAO D'AVILA")}));
    // The report: one group per customer, the payments under each receivable.
    const int id = f->qrCReceberFiado.first().id_creceber;
    // Two instalments go in, one with situation 4 and one with 2. The report shows one, so
    // cancelled payments are left out.
    banco->executar(QStringLiteral("insert into creceber_parcela (id_creceber, id_empresa, parcela, valor, data, id_situacao) values "
                                   "(%1, 1, 1, 10.00, '2026-10-05 10:00', 4), (%1, 1, 2, 5.00, '2026-10-06 10:00', 2)")
                        .arg(id));
    const plat::TRelatorio r = f->repCReceberFiado();
    ASSERT_EQ(r.registros.size(), 2);
    EXPECT_EQ(r.registros.first().detalhes.value(QStringLiteral("parcelas")).size(), 1);
    EXPECT_EQ(r.titulo.first().celulas.first().texto, QStringLiteral("RELATÓRIO DE CONTAS A RECEBER - PAGAMENTOS"));
}

TEST_F(ControleContasReceberFiado, RelatorioSemClientesAvisa)
{
    auto f = tela();
    ASSERT_TRUE(f->qrClientesFiado.isEmpty());
    testsupport::RespondedorTeste r;
    r.esperar();
    f->btRelatorioClick();
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Sem dados para exibir no relatório!")});
    EXPECT_TRUE(previas.isEmpty());
    // The screen works from the list it last loaded, so the new receivable reaches the report only
    // after btPesquisarClick.
    conta(1, "10.00", "2026-12-20");
    f->btPesquisarClick();
    f->btRelatorioClick();
    ASSERT_EQ(previas.size(), 1);
    EXPECT_EQ(previas.first().nome, QStringLiteral("repCReceberFiado"));
}

TEST_F(ControleContasReceberFiado, AutorizacaoRecusadaNaoAbre)
{
    autorizar(QString());
    testsupport::RespondedorTeste r;
    // The abort is silent: no screen is built and no message is shown, as the user has already
    // answered the authorization prompt.
    EXPECT_TRUE(testsupport::Aborta([] { TfrmControleContasReceberFiado f(nullptr); }));
    EXPECT_TRUE(r.mensagens().isEmpty());
    // Called without Aborta because this function must deal with the refusal itself; an abort
    // escaping from it would fail the test. The two prompts below are one per attempt.
    ExecutarControleContasReceberFiado(nullptr);
    EXPECT_EQ(prompts, (QStringList{QStringLiteral("b_acesso_cpagar_creceber"), QStringLiteral("b_acesso_cpagar_creceber")}));
}

// The customer list of a period is found through the period's index, whatever the other periods and
// customers hold: the screen's own text, prepared with its values bound.
TEST_F(ControleContasReceberFiado, ListaDeClientesUsaOIndiceDoPeriodo)
{
    // The 20,000 settled receivables fall due between 2015 and mid-2020, and only 20 in December
    // 2026. With so few rows in the period an index is clearly cheaper than reading the table, and
    // analyze gives the planner the statistics to see it; on a nearly empty table it would rightly
    // choose a sequential scan.
    banco->executar(QStringLiteral(
        "insert into clientes (emp_001, cli_001, cli_002, sit_001) select 1, c, 'CLIENTE ' || c, 4 from generate_series(10, 2010) c;"
        "insert into creceber (id_empresa, id_cliente, valor, data_vencimento, id_situacao) "
        "select 1, 10 + n % 2000, 10.00, date '2015-01-01' + n % 2000, 7 from generate_series(1, 20000) n;"
        "insert into creceber (id_empresa, id_cliente, valor, data_vencimento, id_situacao) "
        "select 1, 10 + n, 10.00, date '2026-12-01' + n, 4 from generate_series(1, 20) n;"
        "analyze clientes; analyze creceber;"));
    QString sql = TfrmControleContasReceberFiado::SQLClientes(1, false, false);
    // PREPARE takes numbered parameters, so the screen's named ones are swapped in the order of
    // the types declared below. A parameter added to SQLClientes needs its own replacement here,
    // and a name that begins with one of these three would be cut by it.
    sql.replace(QStringLiteral(":emp"), QStringLiteral("$1"))
        .replace(QStringLiteral(":inicio"), QStringLiteral("$2"))
        .replace(QStringLiteral(":fim"), QStringLiteral("$3"));
    banco->executar(QStringLiteral("prepare clientes_periodo (integer, timestamp, timestamp) as ") + sql);
    plat::Consulta q(&banco->conexao());
    // EXPLAIN without ANALYZE plans the statement and does not run it, so the test reads the
    // chosen plan and measures no time.
    q.definirSQL(QStringLiteral("explain execute clientes_periodo(1, '2026-12-01', '2027-01-01')"));
    q.abrir();
    QStringList plano;
    for (q.primeiro(); !q.fim(); q.proximo())
        plano << plat::VariantTexto(q.valor(0));
    const QString texto = plano.join(QLatin1Char('\n'));
    // The check is on index names in the plan's text, so renaming either index means changing it
    // here. Ruling out "Seq Scan" anywhere covers both tables.
    EXPECT_TRUE(texto.contains(QStringLiteral("ix_creceber_vencimento"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("clientes_pkey"))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("Seq Scan"))) << texto.toStdString();
}
