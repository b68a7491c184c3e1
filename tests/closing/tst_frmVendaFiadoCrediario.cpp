// The instalments of an on-account sale, with today set to 10/02/2027: the split and the due dates
// as tables, the balance row, the condition's rows by their days, the opening, the customer lookup
// and the confirmation checks.
#include "FixtureApp.h"
#include "frmBuscaRegistro.h"
#include "frmVendaFiadoCrediario.h"

#include <DecimalTeste.h>
#include <Modal.h>
#include <Relogio.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <memory>

namespace {

using plat::Decimal;
using testsupport::D;

// Turns a table's text into a date. A text that does not fit dd/MM/yyyy gives an invalid QDate
// without any failure here, so a typing error shows up only in the comparison.
QDate dia(const char* texto)
{
    return QDate::fromString(QString::fromLatin1(texto), QStringLiteral("dd/MM/yyyy"));
}

// Tests open the form for sale 501 with a customer and an amount, let it build the instalments,
// edit or confirm them, and then look at the list, the grid and Tag. Tag is the form's answer to
// its caller: 1 after an accepted confirmation, 0 after a refusal or a cancel. The two static
// calculations are tested further down without this fixture.
class VendaFiadoCrediario : public TesteApp {
protected:
    void SetUp() override
    {
        TesteApp::SetUp();
        // Due dates are counted from today, so the clock has to be fixed before a form is opened.
        plat::DefinirRelogio(&relogio);
        inserirEmpresa(1, QStringLiteral("LOJA"));
        inserirEmpresa(2, QStringLiteral("OUTRA"));
        Projeto.iEmp = 1;
        // Each row serves a case. A positive saldo_atual is credit that pays part of the sale, a
        // negative one is debt. The due days 31 and 45 test a day that February lacks and one that
        // no month has. In the conditions, periodicidade_inicio is a fixed due day, with 0 meaning
        // that dias_prazo is counted instead; one condition is inactive, one has no instalments,
        // and the rows of company 2 must never turn up for company 1.
        banco->executar(QStringLiteral(
            "insert into clientes (emp_001, cli_001, cli_002, saldo_atual, limite_credito, b_limite_fiado, dia_vencimento, sit_001) values "
            "(1, 1, 'ANA SEM SALDO', 0, null, false, null, 4),"
            "(1, 2, 'BRUNO COM SALDO', 30.00, 0, false, 5, 4),"
            "(1, 3, 'CARLA CREDORA', 150.00, 0, false, null, 4),"
            "(1, 4, 'DAVI DEVEDOR', -50.00, 0, false, null, 4),"
            "(1, 5, 'ELISA LIMITADA', 10.00, 50.00, true, null, 4),"
            "(1, 6, 'FABIO DIA 31', 0, 0, false, 31, 4),"
            "(1, 7, 'GABI DIA 45', 0, 0, false, 45, 4),"
            "(2, 8, 'DE OUTRA EMPRESA', 500.00, 0, false, null, 4);"
            "insert into venda (emp_001, ven_001, ven_029, ven_024, cli_001, sit_001) values (1, 501, 1234, 'B', 0, 0);"
            "insert into condicaopagamento (id_empresa, id_condicaopagamento, descricao, periodicidade_inicio, id_situacao) values "
            "(1, 1, '30/60/90 DIAS', 0, 4), (1, 2, 'TODO DIA 31', 31, 4), (1, 3, 'TODO DIA 10', 10, 4),"
            "(1, 4, 'TODO DIA 5', 5, 4), (1, 5, 'INATIVA', 0, 3), (1, 6, 'SEM PARCELAS', 0, 4),"
            "(2, 7, 'DE OUTRA EMPRESA', 0, 4);"
            // Numbered against their days: the rows go by days, not by number.
            "insert into condicaopagamentoparcela (id_empresa, id_condicaopagamento, nro_parcela, dias_prazo) values "
            "(1, 1, 1, 90), (1, 1, 2, 30), (1, 1, 3, 60),"
            "(1, 2, 1, 30), (1, 2, 2, 60), (1, 2, 3, 90),"
            "(1, 3, 1, 30), (1, 3, 2, 60), (1, 4, 1, 30), (1, 4, 2, 60), (2, 7, 1, 10);"));
    }

    void TearDown() override
    {
        plat::DefinirRelogio(nullptr);
        TesteApp::TearDown();
    }

    static std::unique_ptr<TfrmVendaFiadoCrediario> abrir(int cliente, const char* valor, bool condicao = false, int id_condicao = 0)
    {
        // The sale is 501 in each test, and its number 1234 becomes the stem of the documents, as
        // in "1234-1". Customer 0 means that the closing named nobody, and the last two arguments
        // carry a condition it has already chosen.
        return std::make_unique<TfrmVendaFiadoCrediario>(nullptr, 501, cliente, D(valor), condicao, id_condicao);
    }

    static void escolherCondicao(TfrmVendaFiadoCrediario& f, int id)
    {
        const int i = f.cbCondicaoPag->findData(id);
        // findData returns -1 for a condition the box does not offer. The assertion ends this
        // helper only, so the calling test runs on with the old selection and may report further
        // failures.
        ASSERT_GE(i, 0) << id;
        f.cbCondicaoPag->setCurrentIndex(i);
    }

    // "documento|vencimento|valor", with a "*" before the balance row's document.
    static QStringList parcelas(const TfrmVendaFiadoCrediario& f)
    {
        QStringList r;
        // Written in one compact text per row so that document, date and value are compared
        // together and a difference is easy to read.
        for (const auto& p : f.cdsParcelasFiado)
            r << QStringLiteral("%1%2|%3|%4")
                     .arg(p.parcela_saldo_cliente ? QStringLiteral("*") : QString(), p.documento,
                          p.vencimento.toString(QStringLiteral("dd/MM/yyyy")), p.valor.paraTextoBrasil(2));
        return r;
    }

    // The grid shows the list as it is.
    static QStringList grade(const TfrmVendaFiadoCrediario& f)
    {
        QStringList r;
        // The balance mark is taken from the list, because the grid's texts do not show it. Row i
        // of the grid must therefore be entry i of the list; the format matches parcelas so that
        // both can be held against the same expected rows.
        for (int i = 0; i < f.grdParcelas->rowCount(); ++i)
            r << QStringLiteral("%1%2|%3|%4")
                     .arg(f.cdsParcelasFiado.at(i).parcela_saldo_cliente ? QStringLiteral("*") : QString(),
                          f.grdParcelas->item(i, 0)->text(), f.grdParcelas->item(i, 1)->text(),
                          f.grdParcelas->item(i, 2)->text());
        return r;
    }

    plat::RelogioManual relogio{QDateTime(QDate(2027, 2, 10), QTime(9, 30))};
};

// Each instalment but the last is the value divided by n and rounded to the cent; the last takes
// what is left. 100.00 / 3 gives 33.33 twice and 100.00 - 66.66 = 33.34. For 0.05 / 3 the rounded
// share is 0.02, so the last one is smaller, 0.01. No instalments give an empty list.
TEST(VendaFiadoCrediarioCalculo, ValoresDasParcelas)
{
    const struct {
        const char* valor;
        int n;
        QStringList parcelas;
    } casos[] = {
        {"100.00", 3, {"33,33", "33,33", "33,34"}},
        {"70.00", 3, {"23,33", "23,33", "23,34"}},
        {"10.00", 4, {"2,50", "2,50", "2,50", "2,50"}},
        // Halves go to the even cent; the remainder takes what is left, either way.
        {"100.01", 2, {"50,00", "50,01"}},
        {"0.05", 2, {"0,02", "0,03"}},
        {"0.05", 3, {"0,02", "0,02", "0,01"}},
        {"99.99", 1, {"99,99"}},
        {"1.00", 0, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.valor) + " / " + std::to_string(c.n));
        const QList<Decimal> r = TfrmVendaFiadoCrediario::ValoresParcelas(D(c.valor), c.n);
        QStringList textos;
        Decimal soma;
        for (const Decimal& v : r) {
            textos << v.paraTextoBrasil(2);
            soma += v;
        }
        EXPECT_EQ(textos, c.parcelas);
        // With n = 0 there is nothing to add up, so the sum cannot equal the value and is not
        // compared.
        if (c.n > 0) {
            EXPECT_EQ(soma, D(c.valor));
        }
    }
}

// With a fixed day above zero, only the number of terms counts, not their lengths. The first date
// is that day in the current month, shortened where the month is too short, or in the next month
// if it has passed; the others follow month by month from the first date. So 31 in February 2027
// gives 28/02 and then 28/03, not 31/03. With day zero or below, each term is added to today:
// 10/02/2027 + 30 days is 12/03/2027.
TEST(VendaFiadoCrediarioCalculo, Vencimentos)
{
    const struct {
        const char* nome;
        const char* hoje;
        int dia;
        QList<int> prazos;
        QStringList vencimentos;
    } casos[] = {
        {"dia 31 em fevereiro", "10/02/2027", 31, {30, 60, 90}, {"28/02/2027", "28/03/2027", "28/04/2027"}},
        {"dia 31 em fevereiro bissexto, depois do dia 28", "29/02/2028", 31, {30, 60}, {"28/03/2028", "28/04/2028"}},
        {"dia de hoje", "10/02/2027", 10, {30, 60}, {"10/02/2027", "10/03/2027"}},
        {"dia já passado", "10/02/2027", 5, {30, 60}, {"05/03/2027", "05/04/2027"}},
        {"dia 31 em abril", "15/04/2027", 31, {1, 2, 3}, {"30/04/2027", "30/05/2027", "30/06/2027"}},
        {"mês seguinte mais curto", "31/01/2027", 30, {1, 2}, {"28/02/2027", "28/03/2027"}},
        {"virada do ano", "20/11/2027", 15, {1, 2, 3}, {"15/12/2027", "15/01/2028", "15/02/2028"}},
        {"sem dia: os prazos", "10/02/2027", 0, {30, 60, 90}, {"12/03/2027", "11/04/2027", "11/05/2027"}},
        {"sem dia, prazo zero", "10/02/2027", 0, {0, 45}, {"10/02/2027", "27/03/2027"}},
        {"dia negativo: os prazos", "10/02/2027", -3, {7}, {"17/02/2027"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        QStringList r;
        for (const QDate& d : TfrmVendaFiadoCrediario::Vencimentos(dia(c.hoje), c.dia, c.prazos))
            r << d.toString(QStringLiteral("dd/MM/yyyy"));
        EXPECT_EQ(r, c.vencimentos);
    }
}

// "Gerar Parcelas" on the real conditions: the balance row first, then the instalments.
TEST_F(VendaFiadoCrediario, GeraParcelas)
{
    // The balance row takes the customer's credit, at least zero and at most the amount of the
    // sale, and the rest is split. A credit of 30.00 leaves 70.00, hence 23.33, 23.33 and 23.34; a
    // credit of 150.00 covers the 100.00, so no instalment follows; a debt of 50.00 counts as
    // 0.00. Customer 2 has due day 5, but the dates still follow the condition, because the
    // company does not use customers' days here.
    const struct {
        const char* nome;
        int cliente;
        int condicao;
        const char* valor;
        QStringList parcelas;
        bool confirma;
    } casos[] = {
        {"saldo parcial, prazos em ordem de dias", 2, 1, "100.00",
         {"*Saldo do cliente|10/02/2027|30,00", "1234-1|12/03/2027|23,33", "1234-2|11/04/2027|23,33", "1234-3|11/05/2027|23,34"}, true},
        {"sem saldo", 1, 1, "100.00",
         {"*Saldo do cliente|10/02/2027|0,00", "1234-1|12/03/2027|33,33", "1234-2|11/04/2027|33,33", "1234-3|11/05/2027|33,34"}, true},
        {"saldo cobre tudo", 3, 1, "100.00", {"*Saldo do cliente|10/02/2027|100,00"}, true},
        {"saldo devedor conta como zero", 4, 3, "100.00",
         {"*Saldo do cliente|10/02/2027|0,00", "1234-1|10/02/2027|50,00", "1234-2|10/03/2027|50,00"}, true},
        {"dia 31 em fevereiro", 1, 2, "100.00",
         {"*Saldo do cliente|10/02/2027|0,00", "1234-1|28/02/2027|33,33", "1234-2|28/03/2027|33,33", "1234-3|28/04/2027|33,34"}, true},
        {"dia já passado", 1, 4, "0.05",
         {"*Saldo do cliente|10/02/2027|0,00", "1234-1|05/03/2027|0,02", "1234-2|05/04/2027|0,03"}, true},
        {"condição sem parcelas", 1, 6, "100.00", {"*Saldo do cliente|10/02/2027|0,00"}, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        auto f = abrir(c.cliente, c.valor);
        escolherCondicao(*f, c.condicao);
        f->btGeraParcelasClick();
        EXPECT_EQ(parcelas(*f), c.parcelas);
        EXPECT_EQ(grade(*f), c.parcelas);
        // Generating again gives the same list, not a longer one.
        f->btGeraParcelasClick();
        EXPECT_EQ(parcelas(*f), c.parcelas);
        testsupport::RespondedorTeste r;
        // A message is announced only for the condition without instalments: its list holds a
        // balance row of 0,00, which does not reach 100.00, so the confirmation is refused.
        if (!c.confirma)
            r.esperar();
        f->btConfirmaClick();
        EXPECT_EQ(f->Tag, c.confirma ? 1 : 0);
        if (!c.confirma) {
            ASSERT_EQ(r.mensagens().size(), 1);
            EXPECT_EQ(r.mensagens()[0].texto, QStringLiteral("O valor das parcelas é diferente do valor do crediário!"));
        }
        EXPECT_EQ(f->id_cliente, c.cliente);
        EXPECT_EQ(f->lbTotal->text(), f->total().paraTextoBrasil(2));
    }
    // Even a confirmed form writes no receivables. The list stays in the form, and Tag tells the
    // caller whether it may be used.
    EXPECT_EQ(banco->valor(QStringLiteral("select count(*) from creceber")), QStringLiteral("0"));
}

TEST_F(VendaFiadoCrediario, Abertura)
{
    auto f = abrir(2, "100.00");
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Controle a receber / Crediário"));
    EXPECT_EQ(f->edCodCliente->text(), QStringLiteral("2"));
    // A customer that the closing named and that was found is fixed: neither the code nor the
    // search can change it. The openings below with customer 0 and with an unknown one leave both
    // usable.
    EXPECT_TRUE(f->edCodCliente->isReadOnly());
    EXPECT_FALSE(f->btBuscaCliente->isEnabled());
    EXPECT_EQ(f->lbCliente->text(), QStringLiteral("BRUNO COM SALDO"));
    EXPECT_EQ(f->edLancamento->text(), QStringLiteral("10/02/2027"));
    EXPECT_EQ(f->edVenda->text(), QStringLiteral("1234"));
    EXPECT_EQ(f->edDocumento->text(), QStringLiteral("1234"));
    EXPECT_EQ(f->edValorCrediario->text(), QStringLiteral("R$ 100,00"));
    // The company's active conditions, by key; the first selected.
    QStringList condicoes;
    for (int i = 0; i < f->cbCondicaoPag->count(); ++i)
        condicoes << f->cbCondicaoPag->itemText(i);
    // The inactive condition and the one of company 2 are missing from the box.
    EXPECT_EQ(condicoes, (QStringList{"30/60/90 DIAS", "TODO DIA 31", "TODO DIA 10", "TODO DIA 5", "SEM PARCELAS"}));
    EXPECT_EQ(f->cbCondicaoPag->currentData().toInt(), 1);
    EXPECT_EQ(f->edDiaVencimento->text(), QStringLiteral("0"));
    // Only the balance row until "Gerar Parcelas".
    EXPECT_EQ(parcelas(*f), (QStringList{"*Saldo do cliente|10/02/2027|30,00"}));
    EXPECT_EQ(f->valor_parcela_saldo, D("30.00"));

    // A condition chosen by the closing; each condition shows its own due day.
    f = abrir(0, "100.00", true, 3);
    EXPECT_FALSE(f->edCodCliente->isReadOnly());
    EXPECT_TRUE(f->btBuscaCliente->isEnabled());
    EXPECT_EQ(f->edCodCliente->text(), QString());
    EXPECT_EQ(f->cbCondicaoPag->currentData().toInt(), 3);
    EXPECT_EQ(f->edDiaVencimento->text(), QStringLiteral("10"));
    escolherCondicao(*f, 2);
    EXPECT_EQ(f->edDiaVencimento->text(), QStringLiteral("31"));
    // A day out of the month's range becomes 0, and stays with its condition in memory only.
    f->edDiaVencimento->setText(QStringLiteral("45"));
    EXPECT_EQ(f->edDiaVencimento->text(), QStringLiteral("0"));
    // Leaving condition 2 and coming back shows that the corrected day was kept for it; reading
    // the stored day again would bring back 31.
    escolherCondicao(*f, 3);
    escolherCondicao(*f, 2);
    EXPECT_EQ(f->edDiaVencimento->text(), QStringLiteral("0"));
    f->edDiaVencimento->setText(QStringLiteral("-1"));
    EXPECT_EQ(f->edDiaVencimento->text(), QStringLiteral("0"));
    EXPECT_EQ(banco->valor(QStringLiteral("select periodicidade_inicio from condicaopagamento where id_empresa=1 and id_condicaopagamento=2")),
              QStringLiteral("31"));

    // A customer the closing named that is not found is asked for.
    f = abrir(99, "100.00");
    // An unknown code is treated as if no customer had been named, so the user can still enter
    // one.
    EXPECT_EQ(f->id_cliente, 0);
    EXPECT_FALSE(f->edCodCliente->isReadOnly());
    EXPECT_TRUE(f->btBuscaCliente->isEnabled());
}

// A company that keeps its customers' due days starts with the customer's day on the condition.
TEST_F(VendaFiadoCrediario, DiaDeVencimentoDoCliente)
{
    // Set before the forms are opened, since the day is already checked right after opening. The
    // first condition is selected and its own day is 0, so the 31 can only come from customer 6. A
    // customer without a day, or with 45, which no month has, gives 0, and the dates then follow
    // the condition's terms.
    banco->executar(QStringLiteral("update empresas set b_utiliza_controle_cliente = true where emp_001 = 1"));
    const struct {
        int cliente;
        const char* dia;
        QStringList parcelas;
    } casos[] = {
        {6, "31", {"*Saldo do cliente|10/02/2027|0,00", "1234-1|28/02/2027|33,33", "1234-2|28/03/2027|33,33", "1234-3|28/04/2027|33,34"}},
        {1, "0", {"*Saldo do cliente|10/02/2027|0,00", "1234-1|12/03/2027|33,33", "1234-2|11/04/2027|33,33", "1234-3|11/05/2027|33,34"}},
        {7, "0", {"*Saldo do cliente|10/02/2027|0,00", "1234-1|12/03/2027|33,33", "1234-2|11/04/2027|33,33", "1234-3|11/05/2027|33,34"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cliente);
        auto f = abrir(c.cliente, "100.00");
        EXPECT_EQ(f->edDiaVencimento->text(), QString::fromLatin1(c.dia));
        f->btGeraParcelasClick();
        EXPECT_EQ(parcelas(*f), c.parcelas);
    }
}

TEST_F(VendaFiadoCrediario, ConfirmacaoRecusa)
{
    // Each case fails one check. Customer 5 has a credit of 10.00, which leaves 90.00 against a
    // limit of 50.00. Raising the last instalment to 33.35 makes 100.01, so one cent is enough for
    // a refusal. The altered second instalment gives 33.33 + 40.00 + 33.34 = 106.67.
    const struct {
        const char* nome;
        int cliente;
        const char* valor;
        std::function<void(TfrmVendaFiadoCrediario&)> editar;
        const char* mensagem;
    } casos[] = {
        {"sem cliente", 0, "100.00", {}, "Cliente não informado!"},
        {"limite de crédito", 5, "100.00", {},
         "O cliente ELISA LIMITADA não possui saldo suficente!\r\nSaldo: R$ 10,00\r\nLimite: R$ 50,00"},
        {"parcela alterada", 1, "100.00", [](TfrmVendaFiadoCrediario& f) { f.alterarParcela(2, QDate(), D("40.00")); },
         "O valor das parcelas é diferente do valor do crediário!"},
        {"um centavo a mais", 1, "100.00", [](TfrmVendaFiadoCrediario& f) { f.alterarParcela(3, QDate(), D("33.35")); },
         "O valor das parcelas é diferente do valor do crediário!"},
        {"parcela zerada", 1, "100.00",
         [](TfrmVendaFiadoCrediario& f) {
             // The second instalment takes up the first one's value, 0.00 + 66.66 + 33.34 =
             // 100.00. The total is right, so the refusal must come from the check for a zero
             // value.
             f.alterarParcela(1, QDate(), D("0.00"));
             f.alterarParcela(2, QDate(), D("66.66"));
         },
         "Foi informada parcela de valor zero!"},
        {"parcela negativa", 1, "100.00",
         [](TfrmVendaFiadoCrediario& f) {
             // Again the total stays right, -1.00 + 67.66 + 33.34 = 100.00, so a negative
             // instalment has to be caught by its own value; it shares the message for zero.
             f.alterarParcela(1, QDate(), D("-1.00"));
             f.alterarParcela(2, QDate(), D("67.66"));
         },
         "Foi informada parcela de valor zero!"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        auto f = abrir(c.cliente, c.valor);
        testsupport::RespondedorTeste r;
        if (c.cliente < 1)
            r.esperar();  // generating without a customer says so too
        f->btGeraParcelasClick();
        if (c.editar)
            c.editar(*f);
        r.esperar();
        f->btConfirmaClick();
        EXPECT_EQ(f->Tag, 0);
        ASSERT_FALSE(r.mensagens().isEmpty());
        // The last message is the one looked at, because without a customer the generating step
        // has already shown one.
        EXPECT_EQ(r.mensagens().last().texto, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(r.mensagens().last().legenda, QStringLiteral("Atenção"));
        EXPECT_EQ(r.mensagens().last().icone, plat::Icone::Informacao);
        // A refusal leaves the rows in the form, so the user can correct them and try again.
        EXPECT_FALSE(f->cdsParcelasFiado.isEmpty());
    }
}

// The user edits dates and values in the grid; the balance row keeps its value.
TEST_F(VendaFiadoCrediario, EdicaoNaGrade)
{
    auto f = abrir(2, "100.00");
    f->btGeraParcelasClick();
    // Row 0 is the balance row, whose value must not change, so the 99,00 is dropped. The two
    // edits that follow balance each other: 30.00 + 20.00 + 26.66 + 23.34 = 100.00, which lets the
    // confirmation at the end go through.
    f->grdParcelas->item(0, 2)->setText(QStringLiteral("99,00"));
    f->grdParcelas->item(1, 2)->setText(QStringLiteral("20,00"));
    f->grdParcelas->item(2, 2)->setText(QStringLiteral("26,66"));
    f->grdParcelas->item(2, 1)->setText(QStringLiteral("01/04/2027"));
    // A text that is no amount and a date that does not exist are both put back to the former
    // value, in the list as well as in the grid.
    f->grdParcelas->item(3, 2)->setText(QStringLiteral("não é valor"));
    f->grdParcelas->item(3, 1)->setText(QStringLiteral("31/02/2027"));
    const QStringList esperado{"*Saldo do cliente|10/02/2027|30,00", "1234-1|12/03/2027|20,00", "1234-2|01/04/2027|26,66",
                               "1234-3|11/05/2027|23,34"};
    EXPECT_EQ(parcelas(*f), esperado);
    EXPECT_EQ(grade(*f), esperado);
    EXPECT_EQ(f->lbTotal->text(), QStringLiteral("100,00"));
    // The same rule holds when the row is changed by call and not in the grid: the balance row
    // takes the new date but keeps its 30,00.
    f->alterarParcela(0, QDate(2027, 5, 1), D("0.00"));
    EXPECT_EQ(parcelas(*f).first(), QStringLiteral("*Saldo do cliente|01/05/2027|30,00"));
    f->btConfirmaClick();
    EXPECT_EQ(f->Tag, 1);
}

// The balance row always belongs to the customer the instalments go to.
TEST_F(VendaFiadoCrediario, TrocaDeCliente)
{
    auto f = abrir(0, "100.00");
    EXPECT_EQ(parcelas(*f), (QStringList{"*Saldo do cliente|10/02/2027|0,00"}));
    f->edCodCliente->setText(QStringLiteral("3"));
    // Setting the text from code does not move the focus, so the handler for leaving the field is
    // called directly.
    f->edCodClienteExit();
    EXPECT_EQ(f->id_cliente, 3);
    EXPECT_EQ(f->lbCliente->text(), QStringLiteral("CARLA CREDORA"));
    // The credit is 150.00 but the sale is 100.00, so the row shows no more than the sale.
    EXPECT_EQ(parcelas(*f), (QStringList{"*Saldo do cliente|10/02/2027|100,00"}));

    // A customer without balance, typed after one who covered everything, covers nothing.
    f->edCodCliente->setText(QStringLiteral("1"));
    f->edCodClienteExit();
    EXPECT_EQ(parcelas(*f), (QStringList{"*Saldo do cliente|10/02/2027|0,00"}));
    {
        testsupport::RespondedorTeste r;
        r.esperar();
        // The previous customer's 100,00 would have matched the sale exactly. If it were still
        // counted, this confirmation would be accepted for a customer who has no credit.
        f->btConfirmaClick();
        EXPECT_EQ(f->Tag, 0);
    }

    // Unknown codes and another company's customers clear the code.
    for (const char* codigo : {"99", "8"}) {
        f->edCodCliente->setText(QString::fromLatin1(codigo));
        f->edCodClienteExit();
        EXPECT_EQ(f->id_cliente, 0);
        EXPECT_EQ(f->edCodCliente->text(), QString());
        EXPECT_EQ(f->lbCliente->text(), QString());
    }

    // The search dialog's choice goes into the code and is looked up.
    QString sql;
    // The handler acts as the user in the search dialog: it returns key 2 and marks the choice
    // with Tag = 1. It writes to the local sql, so the query can be examined after the dialog has
    // closed.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmBuscaRegistro"), [&](QDialog* d) {
        auto* b = static_cast<TfrmBuscaRegistro*>(d);
        sql = b->sql;
        EXPECT_EQ(b->caption_campos, (QStringList{"Código", "Cliente", "Telefone 1", "Telefone 2", "Status"}));
        b->valor_retorno = 2;
        b->Tag = 1;
        return int(QDialog::Accepted);
    });
    f->btBuscaClienteClick();
    EXPECT_TRUE(sql.contains(QStringLiteral("from clientes")));
    EXPECT_EQ(f->id_cliente, 2);
    EXPECT_EQ(f->lbCliente->text(), QStringLiteral("BRUNO COM SALDO"));
    f->btGeraParcelasClick();
    // One balance row and the three instalments of the first condition.
    EXPECT_EQ(parcelas(*f).size(), 4);
    f->btConfirmaClick();
    EXPECT_EQ(f->Tag, 1);

    // Cancelling after a confirmation takes the answer back, so the caller does not use the
    // instalments.
    f->btCancelarClick();
    EXPECT_EQ(f->Tag, 0);
}

}  // namespace
