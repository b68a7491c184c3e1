// Advance payments on the real database: the list and its supervisor, the new payment's checks and
// rows, the reversal, two terminals paying or reversing one sale at once, a failure after the cash
// entry, the sale closed or cancelled meanwhile, the touch keypad and the payment receipt.
#include "ApoioFechamento.h"
#include "FixtureApp.h"
#include "PagamentosAntecipados.h"
#include "frmConfirmacaoSenha.h"
#include "frmControleMesaPagamentoAntecipado.h"
#include "frmControleMesaPagamentoAntecipadoNovo.h"
#include "frmControleMesa.h"

#include <Abortou.h>
#include <DecimalTeste.h>
#include <RelatorioPdf.h>
#include <RelatorioPreview.h>
#include <Relogio.h>
#include <Terminais.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <atomic>
#include <memory>

// Runs the advance payment dialogs and the functions behind them against seeded rows, and compares
// the messages, the labels and the text of two tables with exact expected values. The fixture
// seeds one table sale and one tab, and its helpers register handlers that stand in for the user
// whenever a modal dialog would open. A handler must therefore be registered before the click that
// opens its dialog. A payment is checked twice, as a cash entry in caixaitem and as a row in
// venda_pag_antecipado that points to it. PrintTo lets a failed comparison show a QString as
// readable text.
static void PrintTo(const QString& s, std::ostream* o)
{
    *o << '"' << s.toStdString() << '"';
}

using fechamento::TfrmControleMesaPagamentoAntecipado;
using fechamento::TfrmControleMesaPagamentoAntecipadoNovo;
using fechamento::TResultadoAntecipado;
using plat::Decimal;
using testsupport::D;
using testsupport::RespondedorTeste;

namespace {

// Whole texts are compared, accents and punctuation included, so rewording a message means
// changing it here too.
const QString kAlterada = QStringLiteral("A situação desta venda foi alterada em outro terminal!");
const QString kAcima = QStringLiteral("Não é possível fazer esse pagamento pois ele é superior ao valor da venda!");

// The tests rest on the numbers seeded here. Sale 1 is worth 100,00 with 30,00 active, which
// leaves 70,00 open; the next cash item is 4 and the next advance id is 3. Changing a seed row
// shifts these in the expected strings further down.
class PagamentoAntecipado : public TesteAppMenu {
protected:
    // The order matters: the company and users come first, then the open cash register, and then
    // the rows that refer to register 1 and user 2.
    void SetUp() override
    {
        TesteAppMenu::SetUp();
        inserirEmpresa(1, QStringLiteral("BAR"));
        inserirUsuario(1, QStringLiteral("CAIXA"), QStringLiteral("C1"));
        inserirUsuario(2, QStringLiteral("GERENTE"), QStringLiteral("G2"));
        testsupport::abrirCaixaNesteTerminal(banco->conexao());
        // The forms of payment cover the cases of the filter: two that may be offered, one with
        // b_fiado, one with b_devolucao and one with another sit_001. MASTER has null in both
        // flags, which tells a null apart from a true. The reversed advance of 50,00 has both its
        // entry (item 2) and its exit (item 3) in the cash register. The final setval makes the
        // next generated advance id 3.
        banco->executar(QStringLiteral(
            "update empresas set emp_003 = 'BAR DO PORTO', cep_004 = 'RUA DAS FLORES', emp_007 = '120', "
            "cep_003 = 'CENTRO', emp_013 = '(11) 3333-4444' where emp_001 = 1;"
            "update usuarios set b_permite_pag_antecipado_mesa_comanda = true where usu_001 = 2;"
            "insert into mesa (emp_001, mes_001, mes_002, mes_003, sit_001) values (1, 11, 'MESA 03', 3, 8);"
            "insert into materiais (emp_001, mat_001, mat_003) values (1, 1, 'PORCAO');"
            "insert into formapgto (emp_001, for_001, for_002, sfi_codigo, b_fiado, b_devolucao, sit_001) values "
            "(1, 3, 'DINHEIRO', 1, false, false, 4), (1, 5, 'MASTER', 3, null, null, 4), "
            "(1, 14, 'A RECEBER', 10, true, false, 4), (1, 15, 'DEVOLUCAO', 11, false, true, 4), "
            "(1, 16, 'CHEQUE', 2, false, false, 3);"
            // A table sale of 100,00 with an active advance of 30,00 and a reversed one that no longer counts.
            "insert into venda (emp_001, ven_001, ven_024, ven_025, ven_026, sit_001, ven_009, ven_027, ven_004) values "
            "(1, 1, 'M', 11, null, 8, 100.00, 'JOAO', '2027-02-10 12:00'), "
            "(1, 2, 'C', null, '7', 8, 40.00, null, '2027-02-10 13:00');"
            "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001) values "
            "(1, 1, 1, 1, 1, 100.00, 100.00, 4), (1, 2, 1, 1, 1, 40.00, 40.00, 4);"
            "insert into caixaitem (id_empresa, id_caixa, item, tipo_movimento, classificacao, valor, id_formapgto, "
            "id_venda, antecipado) values (1, 1, 1, 'E', 'V', 30.00, 3, 1, true), (1, 1, 2, 'E', 'V', 50.00, 5, 1, true), "
            "(1, 1, 3, 'S', 'E', 50.00, 5, 1, true);"
            "insert into venda_pag_antecipado (id_venda, id_empresa, id_formapgto, valor, observacao, id_situacao, "
            "id_caixa, id_caixaitem, id_usuario, data_hora) values "
            "(1, 1, 3, 30.00, 'SINAL', 4, 1, 1, 2, '2027-02-10 12:30'), (1, 1, 5, 50.00, '', 2, 1, 2, 2, '2027-02-10 12:40');"
            "select setval('venda_pag_antecipado_id_venda_pag_antecipado_seq', 2);"));
        abrirMenuComoCaixa();
    }

    QString v(const QString& sql) { return banco->valor(sql); }

    // Flattens the register's entries into one string ordered by item, so a single comparison
    // catches a missing, extra or altered row. concat_ws skips nulls, so an entry without
    // observacao simply ends after the antecipado flag, as in "1:E:V:30.00:3:1:t".
    QString caixaitens()
    {
        return v(QStringLiteral("select string_agg(concat_ws(':', item, tipo_movimento, classificacao, valor, id_formapgto, "
                                "id_venda, antecipado, observacao), ' | ' order by item) from caixaitem where id_caixa = 1"));
    }

    // Same idea for the advances. An empty observacao is not null and keeps its place, which gives
    // the double colon in "2:1:5:50.00::1:2:2:2". The last two fields are the user and the
    // situation, where 4 is active and 2 is reversed.
    QString antecipados()
    {
        return v(QStringLiteral("select string_agg(concat_ws(':', id_venda_pag_antecipado, id_venda, id_formapgto, valor, "
                                "observacao, id_caixa, id_caixaitem, id_usuario, id_situacao), ' | ' "
                                "order by id_venda_pag_antecipado) from venda_pag_antecipado"));
    }

    // The supervisor prompt: user 2 confirms, or nobody.
    void supervisor(bool confirma)
    {
        // The flag is captured by value because the handler runs after this function has returned.
        // A later call takes over from the earlier one, so a test can refuse first and confirm
        // afterwards.
        plat::RegistrarManipuladorModal(QStringLiteral("TfrmConfirmacaoSenha"), [confirma](QDialog* d) {
            auto* s = static_cast<TfrmConfirmacaoSenha*>(d);
            s->id_usuario_retorno = confirma ? 2 : 0;
            s->Tag = confirma ? 1 : 0;
            return confirma ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
    }

    // The constructor itself asks for the supervisor, so the confirming handler has to be in place
    // before the object is built. A test that wants a refusal must build the dialog directly.
    std::unique_ptr<TfrmControleMesaPagamentoAntecipado> lista(int venda = 1)
    {
        supervisor(true);
        return std::make_unique<TfrmControleMesaPagamentoAntecipado>(nullptr, venda, false);
    }

    // "Novo Pagamento" of the list, filled by `preencher` and saved until the dialog closes or refuses.
    void novoPagamento(TfrmControleMesaPagamentoAntecipado& l, const std::function<void(TfrmControleMesaPagamentoAntecipadoNovo&)>& preencher)
    {
        // The handler holds references to this call's arguments, so it is good only while
        // btNovoClick below is running; every new payment registers its own. The form's show step
        // is run by hand before the fields are filled, and `preencher` sees the dialog as it
        // stands before saving.
        plat::RegistrarManipuladorModal(QStringLiteral("fechamento::TfrmControleMesaPagamentoAntecipadoNovo"), [&](QDialog* d) {
            auto* n = static_cast<TfrmControleMesaPagamentoAntecipadoNovo*>(d);
            n->executarFormShow();
            preencher(*n);
            // Saving goes through ExecutarComando so that a refusal or an error is reported as it
            // would be for a real click instead of escaping from the handler. The dialog's result
            // is then handed back to the list.
            plat::ExecutarComando([n] { n->btSalvarClick(); });
            return n->result();
        });
        l.btNovoClick();
    }
};

TEST_F(PagamentoAntecipado, ListaComTotaisEFormasOferecidas)
{
    auto l = lista();
    // The user comes from the supervisor prompt, not from the cashier who opened the menu;
    // payments and reversals made from this list are recorded under it.
    EXPECT_EQ(l->id_usuario, 2);
    EXPECT_EQ(l->windowTitle(), QStringLiteral("Controle Mesa - Pagamento Antecipado"));
    EXPECT_EQ(l->lbMesa->text(), QStringLiteral("MESA 03"));
    EXPECT_EQ(l->lbValorVenda->text(), QStringLiteral("Valor Venda: R$ 100,00"));
    // Only the active 30,00 counts. With the reversed 50,00 the total would be 80,00 and the grid
    // would have two rows.
    EXPECT_EQ(l->lbTotalAntecipado->text(), QStringLiteral("Total Antecipado: R$ 30,00"));
    ASSERT_EQ(l->qrPagamentoAntecipado.size(), 1);
    QStringList celulas;
    for (int c = 0; c < l->grdPagamentos->columnCount(); ++c)
        celulas << l->grdPagamentos->item(0, c)->text();
    EXPECT_EQ(celulas, (QStringList{QStringLiteral("DINHEIRO"), QStringLiteral("30,00"), QStringLiteral("10/02/2027 12:30"),
                                    QStringLiteral("SINAL"), QStringLiteral("Usuário GERENTE")}));

    // A tab without advances: zero total, and nothing to reverse.
    auto t = lista(2);
    EXPECT_EQ(t->lbMesa->text(), QStringLiteral("COMANDA 7"));
    EXPECT_EQ(t->lbTotalAntecipado->text(), QStringLiteral("Total Antecipado: R$ 0,00"));
    RespondedorTeste r;
    r.esperar();
    t->btExcluirClick();
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Não existe pagamento a excluir!")});

    // Only active forms that are neither store credit nor return forms.
    TfrmControleMesaPagamentoAntecipadoNovo n(nullptr, 1, 2, D("70.00"), false);
    // Built directly, without the list, with the sale, the user and the highest value allowed. Of
    // the five seeded forms, 14 and 15 drop out through their flags and 16 through its situation;
    // MASTER stays, so a null flag counts as not set.
    n.executarFormShow();
    QStringList formas;
    for (const auto& f : n.qrListaFormapgto)
        formas << f.for_002;
    EXPECT_EQ(formas, (QStringList{QStringLiteral("DINHEIRO"), QStringLiteral("MASTER")}));
    EXPECT_EQ(n.cbFormaPagamento->currentIndex(), 0);
    EXPECT_EQ(n.lbMesa->text(), QStringLiteral("MESA 03"));
}

TEST_F(PagamentoAntecipado, SupervisorRecusadoNaoAbreALista)
{
    supervisor(false);
    int abertas = 0;
    plat::RegistrarManipuladorModal(QStringLiteral("fechamento::TfrmControleMesaPagamentoAntecipado"), [&](QDialog*) {
        ++abertas;
        return int(QDialog::Rejected);
    });
    // Refusal ends the constructor with an abort, so no half-built list is left for the caller to
    // show.
    EXPECT_TRUE(testsupport::Aborta([] { TfrmControleMesaPagamentoAntecipado l(nullptr, 1, false); }));
    fechamento::TPagamentoAntecipadoMapa mapa;
    // Abrir must take the same abort quietly: an exception escaping here would fail the test, and
    // the counter shows that no dialog was run. The second call, with a confirming supervisor,
    // proves that the counter does work.
    mapa.Abrir(nullptr, 1, false);
    EXPECT_EQ(abertas, 0);
    supervisor(true);
    mapa.Abrir(nullptr, 1, false);
    EXPECT_EQ(abertas, 1);
}

// F10 on the table map opens this list on the selected table's sale, and the map reads the floor again.
TEST_F(PagamentoAntecipado, PagamentoParcialDoMapa)
{
    // User 1 needs this permission to work with the tables, and the tables are given another
    // situation than the one seeded in SetUp.
    banco->executar(QStringLiteral("update usuarios set b_acesso_venda_mesa = true where usu_001 = 1;"
                                   "update mesa set sit_001 = 4"));
    fechamento::TPagamentoAntecipadoMapa lista;
    // Installs the test's own object as the opener the map calls and keeps the former one, which
    // has to be put back before `lista` goes out of scope.
    IPagamentoAntecipado* anterior = DefinirPagamentoAntecipado(&lista);
    supervisor(true);
    auto m = std::make_unique<TfrmControleMesa>(nullptr, QStringLiteral("M"));
    m->executarFormShow();
    // The row is looked up by table number and type, then made current and clicked, because the
    // action works on the selected table.
    const int linha = m->qrVendaMesa->localizar(3, QStringLiteral("M"));
    ASSERT_GE(linha, 0);
    m->IrPara(linha);
    m->DBCtrlGrid1Click();
    QString visto;
    plat::RegistrarManipuladorModal(QStringLiteral("fechamento::TfrmControleMesaPagamentoAntecipado"), [&](QDialog* d) {
        auto* l = static_cast<TfrmControleMesaPagamentoAntecipado*>(d);
        // The labels are read before the reversal, which would bring the total down to 0,00.
        visto = QStringLiteral("%1 %2 %3").arg(l->id_venda).arg(l->lbMesa->text(), l->lbTotalAntecipado->text());
        RespondedorTeste r;
        r.responderProxima(true);
        l->btExcluirClick();
        return int(QDialog::Rejected);
    });
    TfrmControleMesa::Executar(m->findChild<QAction*>(QStringLiteral("acPagamentoAntecipado")));
    DefinirPagamentoAntecipado(anterior);
    EXPECT_EQ(visto, QStringLiteral("1 MESA 03 Total Antecipado: R$ 30,00"));
    EXPECT_EQ(v(QStringLiteral("select count(*) from venda_pag_antecipado where id_situacao = 4")), QStringLiteral("0"));
}

// 100,00 with 30,00 taken: the value's checks, each with its message and nothing written, then 70,00.
TEST_F(PagamentoAntecipado, SaldoAbertoEValoresInvalidos)
{
    // Snapshot of both tables; the refusals below must leave it identical.
    const QString antes = caixaitens() + antecipados();
    const struct {
        const char* valor;
        int forma;  // index in the list, -1 none
        const char* mensagem;
    } recusas[] = {
        {"70,01", 0, "Não é possível fazer esse pagamento pois ele é superior ao valor da venda!"},
        {"0,00", 0, "Valor inválido!"},
        {"", 0, "Valor inválido!"},
        {"abc", 0, "Valor inválido!"},
        {"-70,01", 0, "Não é possível fazer esse pagamento pois ele é superior ao valor da venda!"},
        {"10,00", -1, "Selecione uma forma de pagamento!"},
    };
    auto l = lista();
    for (const auto& c : recusas) {
        SCOPED_TRACE(c.valor);
        RespondedorTeste r;
        r.esperar();
        // Starts at a value other than the expected 0, so the check below also proves that the
        // callback ran. The Tag is read before saving.
        int tag = -1;
        novoPagamento(*l, [&](TfrmControleMesaPagamentoAntecipadoNovo& n) {
            EXPECT_EQ(n.valor_maximo, D("70.00"));
            n.edValor->setText(QString::fromUtf8(c.valor));
            n.cbFormaPagamento->setCurrentIndex(c.forma);
            tag = n.Tag;
        });
        EXPECT_EQ(r.textos(), QStringList{QString::fromUtf8(c.mensagem)});
        EXPECT_EQ(tag, 0);
        EXPECT_EQ(caixaitens() + antecipados(), antes);
    }

    RespondedorTeste r;
    r.responderProxima(false);  // no receipt
    novoPagamento(*l, [](TfrmControleMesaPagamentoAntecipadoNovo& n) {
        // Exactly the open balance, 100,00 - 30,00 = 70,00, is still accepted: the limit is
        // inclusive. Index 1 is MASTER, hence form 5 in the rows below.
        n.edValor->setText(QStringLiteral("70,00"));
        n.cbFormaPagamento->setCurrentIndex(1);
        n.edObservacao->setText(QStringLiteral(" resto"));
    });
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Deseja imprimir o recibo do pagamento?")});
    // The new entry takes item 4. The note was typed with a leading space: the advance row keeps
    // it as " resto", while the cash entry has a single space after the table name.
    EXPECT_EQ(caixaitens(), QStringLiteral("1:E:V:30.00:3:1:t | 2:E:V:50.00:5:1:t | 3:S:E:50.00:5:1:t | "
                                           "4:E:V:70.00:5:1:t:Pagamento antecipado MESA 03 resto"));
    // These columns are not part of caixaitens(), so they are checked apart: the entry of an
    // advance belongs to no sale closing, payable or receivable.
    EXPECT_EQ(v(QStringLiteral("select count(*) from caixaitem where item = 4 and id_encerravenda is null and "
                               "item_encerravenda is null and id_cpagar is null and id_creceber is null")),
              QStringLiteral("1"));
    EXPECT_EQ(antecipados(), QStringLiteral("1:1:3:30.00:SINAL:1:1:2:4 | 2:1:5:50.00::1:2:2:2 | 3:1:5:70.00: resto:1:4:2:4"));
    // The list has reloaded itself after the payment: 30,00 + 70,00.
    EXPECT_EQ(l->lbTotalAntecipado->text(), QStringLiteral("Total Antecipado: R$ 100,00"));
    ASSERT_EQ(l->qrPagamentoAntecipado.size(), 2);
}

// The balance the list showed is stale: another terminal paid meanwhile. The write finds the new one.
TEST_F(PagamentoAntecipado, SaldoRelidoSobATrava)
{
    auto l = lista();
    // A second connection plays the other terminal, while the list `l` was loaded before its
    // payment.
    auto outro = banco->novaConexao(QStringLiteral("outro"));
    int chave = 0;
    Decimal saldo;
    EXPECT_EQ(fechamento::GravarPagamentoAntecipado({1, 3, D("50.00"), QString(), 2, QStringLiteral("MESA 03")}, chave, saldo,
                                                    outro.get()),
              TResultadoAntecipado::Gravado);
    // On success the last output is what remains open: 100,00 - 30,00 - 50,00 = 20,00.
    EXPECT_EQ(saldo, D("20.00"));
    RespondedorTeste r;
    r.esperar();
    novoPagamento(*l, [](TfrmControleMesaPagamentoAntecipadoNovo& n) {
        n.edValor->setText(QStringLiteral("70,00"));
    });
    EXPECT_EQ(r.textos(), QStringList{kAcima});
    EXPECT_EQ(v(QStringLiteral("select count(*) from venda_pag_antecipado where id_situacao = 4")), QStringLiteral("2"));
    // The list is read again after a refusal too, so the operator sees the other terminal's
    // payment: 30,00 + 50,00 = 80,00.
    EXPECT_EQ(l->lbTotalAntecipado->text(), QStringLiteral("Total Antecipado: R$ 80,00"));
}

TEST_F(PagamentoAntecipado, EstornoPelaLista)
{
    auto l = lista();
    RespondedorTeste r;
    r.responderProxima(false);
    l->btExcluirClick();
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Confirma a exclusão do pagamento de valor R$ 30,00?")});
    // Answering no leaves the three seeded entries alone.
    EXPECT_EQ(v(QStringLiteral("select count(*) from caixaitem")), QStringLiteral("3"));

    // Another supervisor confirmed this list: the reversal is recorded as his.
    banco->executar(QStringLiteral("update venda_pag_antecipado set id_usuario = 1"));
    r.limpar();
    r.responderProxima(true);
    l->btExcluirClick();
    // A reversal deletes nothing. It adds an exit with the same value and form as the original
    // entry, and the advance row goes to situation 2 with the reversing user; row 2 keeps user 1.
    EXPECT_EQ(caixaitens(), QStringLiteral("1:E:V:30.00:3:1:t | 2:E:V:50.00:5:1:t | 3:S:E:50.00:5:1:t | "
                                           "4:S:E:30.00:3:1:t:Estorno do pagamento antecipado MESA 03 SINAL"));
    EXPECT_EQ(antecipados(), QStringLiteral("1:1:3:30.00:SINAL:1:1:2:2 | 2:1:5:50.00::1:2:1:2"));
    EXPECT_TRUE(l->qrPagamentoAntecipado.isEmpty());
    EXPECT_EQ(l->lbTotalAntecipado->text(), QStringLiteral("Total Antecipado: R$ 0,00"));
}

// A sale closed, cancelled or deleted meanwhile takes neither a payment nor a reversal; open states do.
TEST_F(PagamentoAntecipado, SituacaoDaVendaSobATrava)
{
    // The reversal is of the one active row: the first open state reverses it, the later ones find
    // it reversed already.
    const struct {
        int situacao;
        TResultadoAntecipado pagamento;
        TResultadoAntecipado estorno;
    } casos[] = {
        {1, TResultadoAntecipado::VendaAlterada, TResultadoAntecipado::VendaAlterada},
        {2, TResultadoAntecipado::VendaAlterada, TResultadoAntecipado::VendaAlterada},
        {3, TResultadoAntecipado::VendaAlterada, TResultadoAntecipado::VendaAlterada},
        {8, TResultadoAntecipado::Gravado, TResultadoAntecipado::Gravado},
        {21, TResultadoAntecipado::Gravado, TResultadoAntecipado::JaEstornado},
        {0, TResultadoAntecipado::Gravado, TResultadoAntecipado::JaEstornado},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.situacao);
        // The value is raised to 1000,00 so that the balance is never what refuses the payments of
        // 1,00.
        banco->executar(QStringLiteral("update venda set sit_001 = %1, ven_009 = 1000.00 where ven_001 = 1").arg(c.situacao));
        const QString antes = caixaitens() + antecipados();
        int chave = 0;
        Decimal saldo;
        EXPECT_EQ(fechamento::GravarPagamentoAntecipado({1, 3, D("1.00"), QString(), 2, QStringLiteral("MESA 03")}, chave, saldo),
                  c.pagamento);
        EXPECT_EQ(fechamento::EstornarPagamentoAntecipado(1, 1, 2, QStringLiteral("MESA 03")), c.estorno);
        // Only refused situations must leave the tables untouched; the others have just written a
        // payment.
        if (c.pagamento != TResultadoAntecipado::Gravado) {
            EXPECT_EQ(caixaitens() + antecipados(), antes);
        }
    }
    EXPECT_EQ(fechamento::MensagemAntecipado(TResultadoAntecipado::VendaAlterada), kAlterada);

    // Through the dialog: the message, and the dialog closes.
    auto l = lista();
    // The sale changes after the list was loaded, so the list still takes it for open and the
    // change is found only on saving.
    banco->executar(QStringLiteral("update venda set sit_001 = 1 where ven_001 = 1"));
    RespondedorTeste r;
    r.esperar();
    // Rejected is 0, so -1 tells a dialog that was refused from a handler that never ran.
    int resultado = -1;
    plat::RegistrarManipuladorModal(QStringLiteral("fechamento::TfrmControleMesaPagamentoAntecipadoNovo"), [&](QDialog* d) {
        auto* n = static_cast<TfrmControleMesaPagamentoAntecipadoNovo*>(d);
        n->executarFormShow();
        n->edValor->setText(QStringLiteral("5,00"));
        plat::ExecutarComando([n] { n->btSalvarClick(); });
        resultado = n->result();
        return n->result();
    });
    l->btNovoClick();
    EXPECT_EQ(r.textos(), QStringList{kAlterada});
    EXPECT_EQ(resultado, int(QDialog::Rejected));
}

// Two terminals pay 60,00 each on the 70,00 still open: one is refused, and nothing is lost or doubled.
TEST_F(PagamentoAntecipado, DoisTerminaisPagandoOMesmoSaldo)
{
    for (int rodada = 0; rodada < 4; ++rodada) {
        SCOPED_TRACE(rodada);
        // Puts the balance back to 70,00 before the next round. The test is repeated because a
        // single round may not bring the two terminals together.
        banco->executar(QStringLiteral("delete from venda_pag_antecipado where id_venda_pag_antecipado > 2;"
                                       "delete from caixaitem where item > 3"));
        // Atomic because the callback runs for both terminals at the same time; each uses the
        // connection it is given.
        std::atomic<int> gravados{0}, recusados{0};
        const int erros = testsupport::EmTerminais(*banco, 2, QStringLiteral("PAGA"), [&](int, plat::Conexao& c, testsupport::Largada&) {
            int chave = 0;
            Decimal saldo;
            const TResultadoAntecipado r = fechamento::GravarPagamentoAntecipado(
                {1, 3, D("60.00"), QStringLiteral("X"), 2, QStringLiteral("MESA 03")}, chave, saldo, &c);
            // Whoever comes first leaves 70,00 - 60,00 = 10,00. The loser must be refused with
            // that balance; any other outcome raises neither counter and fails the checks below.
            if (r == TResultadoAntecipado::Gravado)
                ++gravados;
            else if (r == TResultadoAntecipado::AcimaDoSaldo && saldo == D("10.00"))
                ++recusados;
        });
        EXPECT_EQ(erros, 0);
        EXPECT_EQ(gravados.load(), 1);
        EXPECT_EQ(recusados.load(), 1);
        // Ties the active advances to their cash entries: two pairs, 30,00 + 60,00 = 90,00, with
        // equal values and the advance flag set.
        EXPECT_EQ(v(QStringLiteral("select concat_ws('|', count(*), sum(a.valor), bool_and(c.valor = a.valor and c.antecipado)) "
                                   "from venda_pag_antecipado a join caixaitem c on c.id_caixa = a.id_caixa and "
                                   "c.item = a.id_caixaitem and c.id_empresa = a.id_empresa where a.id_situacao = 4")),
                  QStringLiteral("2|90.00|t"));
        // The join above would not show a cash entry without an advance, so the entries are
        // counted as well: the three seeded ones plus one.
        EXPECT_EQ(v(QStringLiteral("select count(*) from caixaitem")), QStringLiteral("4"));
    }
}

// One payment reversed from two terminals at once: one exit, and the row reversed once.
TEST_F(PagamentoAntecipado, EstornoDeDoisTerminais)
{
    for (int rodada = 0; rodada < 4; ++rodada) {
        SCOPED_TRACE(rodada);
        // Makes advance 1 active again and removes the exit of the previous round.
        banco->executar(QStringLiteral("update venda_pag_antecipado set id_situacao = 4 where id_venda_pag_antecipado = 1;"
                                       "delete from caixaitem where item > 3"));
        std::atomic<int> estornos{0}, jaEstornados{0};
        const int erros = testsupport::EmTerminais(*banco, 2, QStringLiteral("ESTORNA"), [&](int n, plat::Conexao& c, testsupport::Largada&) {
            // The terminals act as users 1 and 2. Either may win, so the checks below do not look
            // at the user.
            const TResultadoAntecipado r = fechamento::EstornarPagamentoAntecipado(1, 1, n + 1, QStringLiteral("MESA 03"), &c);
            if (r == TResultadoAntecipado::Gravado)
                ++estornos;
            else if (r == TResultadoAntecipado::JaEstornado)
                ++jaEstornados;
        });
        EXPECT_EQ(erros, 0);
        EXPECT_EQ(estornos.load(), 1);
        EXPECT_EQ(jaEstornados.load(), 1);
        // A second exit would show up here as a second group in the string.
        EXPECT_EQ(v(QStringLiteral("select string_agg(concat_ws(':', tipo_movimento, classificacao, valor, id_formapgto, antecipado), ' ') "
                                   "from caixaitem where item > 3")),
                  QStringLiteral("S:E:30.00:3:t"));
        EXPECT_EQ(v(QStringLiteral("select id_situacao from venda_pag_antecipado where id_venda_pag_antecipado = 1")),
                  QStringLiteral("2"));
    }
}

// The advance row cannot be written after its cash entry: neither row stays.
TEST_F(PagamentoAntecipado, FalhaAposOItemDeCaixaNaoDeixaNenhumaLinha)
{
    // The trigger makes the insert of the advance row fail in the database itself, so the payment
    // code runs unchanged up to that point.
    banco->executar(QStringLiteral(
        "create function falhar_antecipado() returns trigger language plpgsql as "
        "$$ begin raise exception 'falha forçada'; end $$;"
        "create trigger falhar before insert on venda_pag_antecipado for each row execute function falhar_antecipado();"));
    const QString antes = caixaitens() + antecipados();
    int chave = 0;
    Decimal saldo;
    EXPECT_THROW(fechamento::GravarPagamentoAntecipado({1, 3, D("10.00"), QString(), 2, QStringLiteral("MESA 03")}, chave, saldo),
                 plat::ErroBanco);
    EXPECT_EQ(caixaitens() + antecipados(), antes);
    // The caller must not receive the key of a row that was rolled back.
    EXPECT_EQ(chave, 0);

    // Through the dialog: the error report, nothing written, and a second try goes through once the
    // fault is gone.
    auto l = lista();
    RespondedorTeste r;
    r.esperar();  // the error report
    plat::RegistrarManipuladorModal(QStringLiteral("fechamento::TfrmControleMesaPagamentoAntecipadoNovo"), [&](QDialog* d) {
        auto* n = static_cast<TfrmControleMesaPagamentoAntecipadoNovo*>(d);
        n->executarFormShow();
        n->edValor->setText(QStringLiteral("10,00"));
        // A false return means that the click ended in an error. The dialog keeps its fields and a
        // zero id, so the same object can save again without being filled anew.
        EXPECT_FALSE(plat::ExecutarComando([n] { n->btSalvarClick(); }));
        EXPECT_EQ(n->id_venda_pag_antecipado, 0);
        banco->executar(QStringLiteral("drop trigger falhar on venda_pag_antecipado"));
        // The second try succeeds and therefore ends with the receipt question, answered no here.
        r.responderProxima(false);
        EXPECT_TRUE(plat::ExecutarComando([n] { n->btSalvarClick(); }));
        return n->result();
    });
    l->btNovoClick();
    // One error report and one receipt question.
    EXPECT_EQ(r.mensagens().size(), 2);
    // The seeded 30,00 and the 10,00 of the second try; the failed tries added nothing, and the
    // cash entries below show the same with 3 + 1.
    EXPECT_EQ(v(QStringLiteral("select count(*) from venda_pag_antecipado where id_situacao = 4")), QStringLiteral("2"));
    EXPECT_EQ(v(QStringLiteral("select count(*) from caixaitem")), QStringLiteral("4"));
}

TEST_F(PagamentoAntecipado, TecladoDoModoTouch)
{
    TfrmControleMesaPagamentoAntecipadoNovo touch(nullptr, 1, 2, D("70.00"), true);
    touch.executarFormShow();
    EXPECT_EQ(touch.width(), 545);
    // isHidden is used because the dialog has not been shown: isVisible would be false for any
    // child of a hidden window.
    EXPECT_FALSE(touch.pnTeclado->isHidden());
    touch.edValor->clear();
    // The numbers in the button names are not the characters they type, and seven presses leave
    // five characters, so the sequence cannot be read as digits. The field is emptied first so
    // that the text comes from the keys alone.
    for (const char* tecla : {"btTecla6", "btTecla7", "btTecla9", "btTecla4", "btTecla1", "btTecla11", "btTecla10"})
        touch.findChild<QPushButton*>(QString::fromLatin1(tecla))->click();
    EXPECT_EQ(touch.edValor->text(), QStringLiteral("12,50"));
    Decimal valor;
    // The typed text uses a decimal comma; valorDigitado turns it into a Decimal and reports
    // whether it could.
    EXPECT_TRUE(touch.valorDigitado(valor));
    EXPECT_EQ(valor, D("12.50"));
    touch.findChild<QPushButton*>(QStringLiteral("btLimpar"))->click();
    EXPECT_EQ(touch.edValor->text(), QString());

    // Without the touch mode the narrower width and the hidden keypad are already in place after
    // construction, with no show step.
    TfrmControleMesaPagamentoAntecipadoNovo teclado(nullptr, 1, 2, D("70.00"), false);
    EXPECT_EQ(teclado.width(), 378);
    EXPECT_TRUE(teclado.pnTeclado->isHidden());

    // Enter moves on: value, note, "Salvar".
    teclado.show();
    teclado.edValor->setFocus();
    // Calls the key handler directly with the field as sender. True means that the key was used to
    // move the focus; on "Salvar" it is false, which leaves the key to the button.
    auto enter = [&](QWidget* campo) {
        QKeyEvent e(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        return teclado.FormKeyDown(campo, &e);
    };
    EXPECT_TRUE(enter(teclado.edValor));
    // focusWidget gives the child that last took the focus inside this dialog, whether or not the
    // window is the active one on the desktop.
    EXPECT_EQ(teclado.focusWidget(), teclado.edObservacao);
    EXPECT_TRUE(enter(teclado.edObservacao));
    EXPECT_EQ(teclado.focusWidget(), teclado.btSalvar);
    EXPECT_FALSE(enter(teclado.btSalvar));
    teclado.hide();
}

TEST_F(PagamentoAntecipado, ReciboDoPagamento)
{
    // A fixed clock makes the "Fechamento" time on the receipt predictable: 14:05. The former
    // clock is put back below, because this one is a local object.
    plat::RelogioManual relogio(QDateTime(QDate(2027, 2, 10), QTime(14, 5)));
    plat::IRelogio* anterior = plat::DefinirRelogio(&relogio);
    // Raises the sale to 2000,00, leaving 1970,00 open, so that a value with a thousands separator
    // fits. This must precede the list, which reads the sale when it is built.
    banco->executar(QStringLiteral("update venda set ven_009 = 2000.00 where ven_001 = 1"));
    auto l = lista();
    RespondedorTeste r;
    r.responderProxima(true);
    QString texto;
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmPreviewRelatorio"), [&](QDialog* d) {
        auto* p = static_cast<TfrmPreviewRelatorio*>(d);
        EXPECT_EQ(p->relatorio().nome, QStringLiteral("RepPagAntecipado"));
        const QString arquivo = QDir(pasta()).filePath(QStringLiteral("recibo.pdf"));
        // The report is saved as a PDF and its text read back, so the check covers what would be
        // printed and not just the report's data.
        plat::SalvarRelatorioPdf(p->relatorio(), arquivo);
        texto = testsupport::textoPdf(arquivo);
        return int(QDialog::Rejected);
    });
    novoPagamento(*l, [](TfrmControleMesaPagamentoAntecipadoNovo& n) {
        n.edValor->setText(QStringLiteral("1.234,50"));
    });
    plat::DefinirRelogio(anterior);
    QStringList linhas;
    // Blank lines are dropped and runs of spaces reduced to one, so the comparison depends on the
    // words and their order, not on the layout.
    for (const QString& linha : texto.split(QLatin1Char('\n')))
        if (!linha.trimmed().isEmpty())
            linhas << linha.simplified();
    // The receipt shows the form and value of this payment alone, not the 30,00 taken before. The
    // address line joins the street and number set in SetUp.
    EXPECT_EQ(linhas, (QStringList{
                          QStringLiteral("*** CUPOM PARA SIMPLES CONFERENCIA ***"),
                          QStringLiteral("*** NAO É DOCUMENTO FISCAL ***"),
                          QStringLiteral("BAR DO PORTO"),
                          QStringLiteral("RUA DAS FLORES, 120"),
                          QStringLiteral("CENTRO"),
                          QStringLiteral("Fone.: (11) 3333-4444"),
                          QStringLiteral("MESA 03"),
                          QStringLiteral("Cliente: JOAO"),
                          QStringLiteral("Abertura: 10/02/2027 12:00"),
                          QStringLiteral("Fechamento: 10/02/2027 14:05"),
                          QStringLiteral("*** RECIBO DE PAGAMENTO ***"),
                          QStringLiteral("DINHEIRO"),
                          QStringLiteral("R$: 1.234,50"),
                          QStringLiteral("Sistema desenvolvido por Talvora"),
                      }));
}

}  // namespace
