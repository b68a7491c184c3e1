// The small dialogs of the counter screens, headless: the price and seller choices, the customer of a
// sale, the touch note keyboard, the add-on picker and the weighed item.
#include "../app/FixtureApp.h"
#include "DetalheCliente.h"
#include "frmObservacaoTouch.h"
#include "frmPDVCliente.h"
#include "frmVendabalcaotouchbalanca.h"
#include "frmVendaSelecaoPreco.h"

#include <Abortar.h>
#include <Abortou.h>
#include <DecimalTeste.h>
#include <TamanhoTela.h>
#include <frmBuscaRegistro.h>

#include <QApplication>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <memory>

namespace {

using testsupport::Aborta;
using testsupport::D;

// Hands the widget one unmodified key press and returns once it has been handled, since sendEvent
// delivers at once. No event loop or keyboard focus is needed, and no key release follows.
void tecla(QWidget* w, int k)
{
    // The event can live on the stack because sendEvent does not take ownership; postEvent would
    // need it on the heap.
    QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Gives each test the same small catalogue for two companies. The rows of company 2 and the rows
// in situation 3 are there to be left out or refused, so a query that loses one of its filters
// changes a row count or a price checked below.
class DialogosBalcao : public TesteApp {
protected:
    void SetUp() override
    {
        TesteApp::SetUp();
        inserirEmpresa(1, QStringLiteral("LANCHONETE"));
        inserirEmpresa(2, QStringLiteral("OUTRA"));
        entrarComoCaixa();
        // The tests refer to these products by number: 1 has both prices, 2 has no second price, 3
        // has a tare of 0.050, 4 costs zero, 5 is in situation 3 and 6 belongs to company 2.
        // Changing a price or a tare here changes the amounts expected further down.
        banco->executar(QStringLiteral(
            "insert into materiais (emp_001, mat_001, mat_003, mat_004, sit_001, disponivel, mat_008, valor_tabela2, tara_balanca) values "
            "(1, 1, 'X-SALADA', '101', 4, true, 18.50, 21.00, null),"
            "(1, 2, 'SUCO', '102', 4, true, 7.00, null, null),"
            "(1, 3, 'QUEIJO KG', '103', 4, true, 20.00, null, 0.050),"
            "(1, 4, 'SEM PRECO', '104', 4, true, 0, null, null),"
            "(1, 5, 'INATIVO', '105', 3, true, 30.00, null, null),"
            "(2, 6, 'DE OUTRA', '106', 4, true, 9.00, null, null);"
            "insert into opcional (id_empresa, id_opcional, descricao, valor, id_situacao) values "
            "(1, 1, 'BACON', 3.00, 4), (1, 2, 'OVO', 2.50, 4), (1, 3, 'CHEDDAR', 4.00, 4), (1, 4, 'VELHO', 1.00, 3),"
            "(2, 5, 'DE OUTRA', 1.00, 4);"));
    }
};

// ---- price and seller ----

TEST_F(DialogosBalcao, PrecoAVistaOuAPrazo)
{
    // The constructor alone loads the grid, so its rows can be read before executarFormShow. Row 0
    // comes from mat_008 and row 1 from valor_tabela2.
    auto f = std::make_unique<TfrmVendaSelecaoPreco>(nullptr, 1);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Seleção de preço de venda"));
    ASSERT_EQ(f->grdPrecos->rowCount(), 2);
    EXPECT_EQ(f->grdPrecos->item(0, 0)->text(), QStringLiteral("A vista"));
    EXPECT_EQ(f->grdPrecos->item(0, 1)->text(), QStringLiteral("18,50"));
    EXPECT_EQ(f->grdPrecos->item(1, 0)->text(), QStringLiteral("A prazo"));
    EXPECT_EQ(f->grdPrecos->item(1, 1)->text(), QStringLiteral("21,00"));
    // Enter at once takes the cash price.
    f->executarFormShow();
    tecla(f->grdPrecos, Qt::Key_Return);
    EXPECT_EQ(f->Tag, 1);
    EXPECT_EQ(f->valor, D("18.50"));

    auto g = std::make_unique<TfrmVendaSelecaoPreco>(nullptr, 1);
    // Picks the second row without showing the dialog; confirming reads the current row, so valor
    // becomes 21.00 instead of 18.50.
    g->DefinirLinhaAtual(1);
    g->btConfirmaClick();
    EXPECT_EQ(g->Tag, 1);
    EXPECT_EQ(g->valor, D("21.00"));
}

// Product 2 has a null valor_tabela2, which the grid shows as 0,00. The row stays selectable, and
// the refusal comes only on confirming.
TEST_F(DialogosBalcao, PrecoAPrazoZeroRecusado)
{
    auto f = std::make_unique<TfrmVendaSelecaoPreco>(nullptr, 2);
    EXPECT_EQ(f->grdPrecos->item(1, 1)->text(), QStringLiteral("0,00"));
    f->DefinirLinhaAtual(1);
    testsupport::RespondedorTeste r;
    // Announces that a message is coming, so it has to run before the action that raises it. The
    // cases that expect no message skip this call.
    r.esperar();
    EXPECT_TRUE(Aborta([&] { f->btConfirmaClick(); }));
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Valor inválido!")});
    // A refusal must leave Tag at 0, because Tag 1 is how these dialogs report a confirmed choice.
    EXPECT_EQ(f->Tag, 0);
    // Still open: the cash price goes through.
    f->DefinirLinhaAtual(0);
    f->btConfirmaClick();
    EXPECT_EQ(f->Tag, 1);
    EXPECT_EQ(f->valor, D("7.00"));
}

TEST_F(DialogosBalcao, PrecoDeProdutoDeOutraEmpresa)
{
    testsupport::RespondedorTeste r;
    r.esperar();
    // The refusal happens inside the constructor, so the dialog is built within the lambda and no
    // object is left to inspect. Product 6 exists, but under company 2.
    EXPECT_TRUE(Aborta([] { TfrmVendaSelecaoPreco f(nullptr, 6); }));
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Produto não encontrado!")});
}

TEST_F(DialogosBalcao, VendedorDoUsuarioLogado)
{
    {
        // This part must run before the users below are inserted: with no seller at all, the
        // constructor gives up. The inner block also ends this responder before the rest of the
        // test.
        testsupport::RespondedorTeste r;
        r.esperar();
        EXPECT_TRUE(Aborta([] { TfrmVendaSelecaoVendedor f(nullptr); }));
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Não foi encontrado nenhum usuário com a função de vendedor!")});
        EXPECT_EQ(r.mensagens()[0].legenda, QStringLiteral("Atenção"));
    }
    inserirUsuario(1, QStringLiteral("CAIXA"), QStringLiteral("x"));
    inserirUsuario(2, QStringLiteral("ANA"), QStringLiteral("x"));
    inserirUsuario(3, QStringLiteral("BIA"), QStringLiteral("x"));
    inserirUsuario(4, QStringLiteral("INATIVA"), QStringLiteral("x"), 3);
    // The comparison sets the flag to false for user 1 and true for 2, 3 and 4. User 4 was
    // inserted with 3 as its last argument and is still left out, which gives the two rows
    // expected below.
    banco->executar(QStringLiteral("update usuarios set b_funcao_vendedor = usu_001 <> 1"));
    // Set before the dialog is built, so that it opens on this user's row. Enter without moving
    // must then return user 3, not simply the first seller.
    Projeto.iUsuario = 3;
    auto f = std::make_unique<TfrmVendaSelecaoVendedor>(nullptr);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Seleção de Vendedor"));
    ASSERT_EQ(f->qrVendedor.size(), 2);
    f->executarFormShow();
    tecla(f->grdVendedores, Qt::Key_Enter);
    EXPECT_EQ(f->Tag, 1);
    EXPECT_EQ(f->id_usuario, 3);
    EXPECT_EQ(f->nome_usuario, QStringLiteral("Usuário BIA"));
    // Not a seller: the first row; Esc cancels.
    Projeto.iUsuario = 1;
    auto g = std::make_unique<TfrmVendaSelecaoVendedor>(nullptr);
    g->executarFormShow();
    EXPECT_EQ(g->LinhaAtual(), 0);
    tecla(g->grdVendedores, Qt::Key_Escape);
    EXPECT_EQ(g->Tag, 0);
}

// ---- customer ----

class RegistroClienteFalso : public IDetalheCliente {
public:
    // The customer number that NovoCliente will return; 0 stands for a registration closed without
    // saving.
    int novo = 0;
    // Counts the calls, so a test can tell that the button reached the registration even when
    // nothing changed on the screen.
    int aberturas = 0;
    int NovoCliente(QWidget*) override
    {
        ++aberturas;
        return novo;
    }
};

class ClientePDV : public DialogosBalcao {
protected:
    void SetUp() override
    {
        DialogosBalcao::SetUp();
        // Customer 10 has a document, an address and a district with a fee of 5.00. Customer 11
        // has an empty document and no district, so a lookup must cope with nulls. Customer 12
        // belongs to company 2 and must not be found.
        banco->executar(QStringLiteral(
            "insert into bairro (emp_001, bai_001, bai_002, bai_003) values (1, 1, 'CENTRO', 5.00);"
            "insert into clientes (emp_001, cli_001, cli_002, cli_004, cep_004, cli_008, cep_003, bai_001, cidade_desc, sit_001) values "
            "(1, 10, 'MARIA', '529.982.247-25', 'RUA A', '12', 'CENTRO', 1, 'CAMPINAS', 4),"
            "(1, 11, 'JOAO', '', 'RUA B', '1', null, null, null, 4),"
            "(2, 12, 'DE OUTRA', '', '', '', null, null, null, 4);"));
    }
    void TearDown() override
    {
        // A test may have registered an object local to its own body, which is already destroyed
        // when TearDown runs. Clearing the pointer keeps the next test from calling into it.
        DefinirDetalheCliente(nullptr);
        DialogosBalcao::TearDown();
    }
};

// The document and name already on the sale win over those in the customer's record: MARIA's
// address is loaded, but her own CPF and name do not replace the ones passed in.
TEST_F(ClientePDV, ClienteDaVendaMostraEnderecoEMantemCPF)
{
    TfrmPDVCliente f(nullptr, 10, QStringLiteral("11122233344"), QStringLiteral("NOME DA NOTA"));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Venda - Cliente"));
    ASSERT_TRUE(f.qrCliente);
    EXPECT_EQ(f.lbEndereco->text(), QStringLiteral("RUA A"));
    EXPECT_EQ(f.lbCidade->text(), QStringLiteral("CAMPINAS"));
    // The fee comes from the customer's district, not from the customer row, and is already
    // formatted as text with a decimal comma.
    EXPECT_EQ(f.qrCliente->taxa_delivery, QStringLiteral("5,00"));
    EXPECT_EQ(f.qrCliente->nro_vendas, 1);
    EXPECT_EQ(f.edCPF->text(), QStringLiteral("11122233344"));
    EXPECT_EQ(f.edNomeCliente->text(), QStringLiteral("NOME DA NOTA"));
    f.btConfirmaClick();
    EXPECT_EQ(f.Tag, 1);
    EXPECT_EQ(f.id_cliente, 10);
    EXPECT_EQ(f.cpf, QStringLiteral("11122233344"));
    EXPECT_EQ(f.nome_cliente, QStringLiteral("NOME DA NOTA"));
}

TEST_F(ClientePDV, CodigoDigitado)
{
    const struct {
        const char* codigo;
        bool encontrado;
        int id;
        const char* cpf;
        const char* nome;
    } casos[] = {
        {"10", true, 10, "529.982.247-25", "MARIA"},
        {"11", true, 11, "", "JOAO"},
        {"12", false, 0, "", ""},   // another company's customer
        {"99", false, 0, "", ""},
        {"abc", false, 0, "", ""},  // not a number: looked up as 0
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigo);
        // A new dialog for each code, so a customer found in one case cannot hide a failed lookup
        // in the next.
        TfrmPDVCliente f(nullptr, 0, QString(), QString());
        testsupport::RespondedorTeste r;
        if (!c.encontrado)
            r.esperar();
        f.edIDCliente->setText(QString::fromLatin1(c.codigo));
        // Called by hand because setText does not move the focus, so the lookup made on leaving
        // the field would not start by itself.
        f.edIdClienteExit();
        if (!c.encontrado) {
            ASSERT_EQ(r.mensagens().size(), 1);
            EXPECT_EQ(r.mensagens()[0].texto, QStringLiteral("Cliente não encontrado!"));
            EXPECT_EQ(r.mensagens()[0].icone, plat::Icone::Aviso);
            EXPECT_TRUE(f.edIDCliente->text().isEmpty());
            // After a failed lookup the dialog must still serve a customer without a record: the
            // typed document and name are confirmed with id_cliente 0.
            f.edCPF->setText(QStringLiteral("52998224725"));
            f.edNomeCliente->setText(QStringLiteral("AVULSO"));
        }
        f.btConfirmaClick();
        EXPECT_EQ(f.id_cliente, c.id);
        if (c.encontrado) {
            EXPECT_EQ(f.cpf, QString::fromLatin1(c.cpf));
            EXPECT_EQ(f.nome_cliente, QString::fromLatin1(c.nome));
        } else {
            EXPECT_EQ(f.cpf, QStringLiteral("52998224725"));
            EXPECT_EQ(f.nome_cliente, QStringLiteral("AVULSO"));
        }
    }
}

TEST_F(ClientePDV, AvisoDeCPFInvalidoNaoImpede)
{
    // For 529982247 the check digits work out as 2 and 5, so an ending of 25 passes and 26 brings
    // the warning. Numbers of 11 and 14 digits are accepted with or without punctuation, and an
    // empty field is not an error.
    const struct {
        const char* texto;
        bool aviso;
    } casos[] = {
        {"52998224725", false}, {"529.982.247-25", false}, {"11222333000181", false}, {"11.222.333/0001-81", false},
        {"123", true}, {"52998224726", true}, {"", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        TfrmPDVCliente f(nullptr, 0, QString(), QString());
        testsupport::RespondedorTeste r;
        if (c.aviso)
            r.esperar();
        f.edCPF->setText(QString::fromLatin1(c.texto));
        f.edCPFExit();
        EXPECT_EQ(r.textos(), c.aviso ? QStringList{QStringLiteral("CPF/CNPJ inválido")} : QStringList());
        f.btConfirmaClick();
        // The text is kept exactly as typed, punctuation included, even after the warning.
        EXPECT_EQ(f.cpf, QString::fromLatin1(c.texto));
    }
    // The fields hold what the sale's columns hold.
    TfrmPDVCliente f(nullptr, 0, QString(), QString());
    // A fully punctuated CNPJ takes 18 characters, so it fits within the 20.
    EXPECT_EQ(f.edCPF->maxLength(), 20);
    EXPECT_EQ(f.edNomeCliente->maxLength(), 80);
}

TEST_F(ClientePDV, BuscaECadastroPreenchemSoComCPFVazio)
{
    // Stands in for the cashier in the search window: it chooses customer 10 and accepts. The
    // handler is found by class name, and the static_cast relies on that name matching the real
    // type.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmBuscaRegistro"), [](QDialog* d) {
        auto* b = static_cast<TfrmBuscaRegistro*>(d);
        b->valor_retorno = 10;
        b->Tag = 1;
        return int(QDialog::Accepted);
    });
    TfrmPDVCliente f(nullptr, 0, QString(), QString());
    f.acBuscaClienteExecute();
    EXPECT_EQ(f.edIDCliente->text(), QStringLiteral("10"));
    EXPECT_EQ(f.edCPF->text(), QStringLiteral("529.982.247-25"));
    EXPECT_EQ(f.edNomeCliente->text(), QStringLiteral("MARIA"));

    RegistroClienteFalso registro;
    DefinirDetalheCliente(&registro);
    // This dialog starts with a document already filled in, unlike the one above, so the customer
    // chosen next may set the number but not the document or the name.
    TfrmPDVCliente g(nullptr, 0, QStringLiteral("11.222.333/0001-81"), QStringLiteral("EMPRESA"));
    // Nothing saved: nothing changes.
    g.btCadastraClienteClick();
    EXPECT_FALSE(g.qrCliente);
    // Customer 11 is JOAO with an empty document. The sale takes the number 11 and keeps its own
    // CNPJ and EMPRESA.
    registro.novo = 11;
    g.btCadastraClienteClick();
    EXPECT_EQ(registro.aberturas, 2);
    EXPECT_EQ(g.edIDCliente->text(), QStringLiteral("11"));
    EXPECT_EQ(g.edCPF->text(), QStringLiteral("11.222.333/0001-81"));
    g.btConfirmaClick();
    EXPECT_EQ(g.id_cliente, 11);
    EXPECT_EQ(g.cpf, QStringLiteral("11.222.333/0001-81"));
    EXPECT_EQ(g.nome_cliente, QStringLiteral("EMPRESA"));
}

TEST_F(ClientePDV, CadastroProvisorioExigeDireito)
{
    inserirUsuario(1, QStringLiteral("CAIXA"), QStringLiteral("x"));
    auto menu = iniciarMenu();
    TDetalheClienteProvisorio registro;
    // NovoCliente aborts with one message in both cases, so only the text tells them apart. A null
    // mensagem means that any text will do except the one for a user who has the right.
    const struct {
        bool direito;
        const char* mensagem;
    } casos[] = {{false, nullptr}, {true, "Módulo ainda não disponível nesta versão."}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.direito);
        // Changes the right for every user while registro stays the same object, so the second
        // case passes only if the right is read again on each call.
        banco->executar(QStringLiteral("update usuarios set b_acesso_clientes = %1").arg(c.direito ? "true" : "false"));
        testsupport::RespondedorTeste r;
        r.esperar();
        EXPECT_TRUE(Aborta([&] { registro.NovoCliente(nullptr); }));
        ASSERT_EQ(r.mensagens().size(), 1);
        if (c.mensagem)
            EXPECT_EQ(r.mensagens()[0].texto, QString::fromUtf8(c.mensagem));
        else
            EXPECT_NE(r.mensagens()[0].texto, QStringLiteral("Módulo ainda não disponível nesta versão."));
    }
}

// ---- touch dialogs ----

TEST_F(DialogosBalcao, TecladoDaObservacao)
{
    TfrmObservacaoTouch f(nullptr, QStringLiteral("sem"));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Observação no Item."));
    EXPECT_EQ(f.Observacao(), QStringLiteral("SEM"));
    f.show();
    f.executarFormShow();
    // setFocus gives real keyboard focus only inside an active window, so the dialog is shown and
    // activated first.
    QApplication::setActiveWindow(&f);
    f.edObservacaoItem->setFocus();
    // ESPAÇO adds one blank, and the other labels add their own text. The labels need fromUtf8,
    // since fromLatin1 would split Ç into two characters.
    for (const char* t : {"ESPAÇO", "C", "E", "B", "O", "L", "A", ",", "Ç", ".", ";"})
        f.Teclar(QString::fromUtf8(t));
    EXPECT_EQ(f.Observacao(), QStringLiteral("SEM CEBOLA,Ç.;"));
    f.Teclar(QStringLiteral("⬅ BACKSPACE"));
    EXPECT_EQ(f.Observacao(), QStringLiteral("SEM CEBOLA,Ç."));
    f.Teclar(QStringLiteral("LIMPAR"));
    EXPECT_TRUE(f.Observacao().isEmpty());
    // The sale line holds 200 characters.
    f.edObservacaoItem->setPlainText(QString(300, QLatin1Char('x')));
    EXPECT_EQ(f.Observacao(), QString(200, QLatin1Char('X')));
    f.btConfirmar->click();
    EXPECT_EQ(f.Tag, 1);

    TfrmObservacaoTouch g(nullptr, QStringLiteral("ANTES"));
    g.btCancelar->click();
    EXPECT_EQ(g.Tag, 0);
}

TEST_F(DialogosBalcao, OpcionaisEscolhidosUmaVez)
{
    const QList<TOpcional> preparados = {{1, QStringLiteral("BACON"), D("3.00")}, {2, QStringLiteral("OVO"), D("2.50")}};
    TfrmVendaComplementoTouch f(nullptr, preparados);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Opcionais"));
    ASSERT_EQ(f.paineis.size(), 3);  // the company's active ones
    EXPECT_EQ(f.grdSelecionados->rowCount(), 2);
    EXPECT_EQ(f.lbTotal->text(), QStringLiteral("Total: 5,50"));
    // BACON again.
    f.paineis[0]->click();
    EXPECT_EQ(f.lbOpcionalAtual->text(), QStringLiteral("BACON"));
    testsupport::RespondedorTeste r;
    r.esperar();
    f.btAdicionar->click();
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Opcional já adicionado!")});
    EXPECT_EQ(f.cdsOpcionaisSelecionados.size(), 2);
    // The panels are BACON, OVO and CHEDDAR, so index 2 adds 4.00 to the 5.50 already chosen.
    f.paineis[2]->click();
    f.btAdicionarClick();
    EXPECT_EQ(f.lbTotal->text(), QStringLiteral("Total: 9,50"));
    // Removing row 0 moves the next one up, so the same call twice takes out BACON and then OVO,
    // leaving CHEDDAR.
    f.ExcluirSelecionado(0);
    f.ExcluirSelecionado(0);
    f.btConfirmarClick();
    EXPECT_EQ(f.Tag, 1);
    ASSERT_EQ(f.cdsOpcionaisSelecionados.size(), 1);
    EXPECT_EQ(f.cdsOpcionaisSelecionados[0].descricao, QStringLiteral("CHEDDAR"));
    EXPECT_EQ(f.total_opcionais(), D("4.00"));
}

TEST_F(DialogosBalcao, ItemPesadoNoToque)
{
    const QString peso0 = QStringLiteral("VALOR DO PESO NÃO PODE SER 0, POR FAVOR INFORME CORRETAMENTE O VALOR DO PESO!");
    const QString produto0 =
        QStringLiteral("VALOR DO PRODUTO NÃO PODE SER 0, POR FAVOR INFORME CORRETAMENTE O VALOR DO PRODUTO!");
    const QString total0 = QStringLiteral("VALOR DO TOTAL NÃO PODE SER 0, POR FAVOR INFORME CORRETAMENTE O VALOR DO "
                                          "TOTAL, VERIFIQUE SE O VALOR DO PESO É MAIOR QUE O DA TARA!");
    // The quantity is the weight minus the tare, and the value is that times the price: (1.250 -
    // 0.050) x 20.00 = 24.00. A null tare counts as zero, so 0.5 x 18.50 = 9.25. A weight equal to
    // the tare passes the weight check and fails on the total. A weight of 100 gets the same
    // message as a zero weight, and the inactive product is refused as if it had no price, despite
    // its 30.00.
    const struct {
        const char* nome;
        int material;
        const char* peso;
        QString mensagem;  // empty: confirmed
        const char* valor;
        const char* quantidade;
    } casos[] = {
        {"peso menos a tara", 3, "1,250", {}, "24.00", "1.2"},
        {"sem tara", 1, "0,5", {}, "9.25", "0.5"},
        {"peso igual à tara", 3, "0,050", total0, "0", "0"},
        {"peso zero", 3, "0", peso0, "", ""},
        {"sem peso", 3, "", peso0, "", ""},
        {"peso acima do limite", 3, "100", peso0, "", ""},
        {"produto sem preço", 4, "1", produto0, "", ""},
        {"produto inativo", 5, "1", produto0, "", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TfrmVendabalcaotouchbalanca f(nullptr, c.material);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("KESTRUNOVA - SISTEMA PARA RESURARANTE PESO BALANÇA"));
        // Confirma right after typing, without leaving the field.
        f.edPeso->setText(QString::fromLatin1(c.peso));
        testsupport::RespondedorTeste r;
        if (!c.mensagem.isEmpty())
            r.esperar();
        const bool recusou = Aborta([&] { f.btConfirmaClick(); });
        EXPECT_EQ(recusou, !c.mensagem.isEmpty());
        if (recusou) {
            ASSERT_EQ(r.mensagens().size(), 1);
            EXPECT_EQ(r.mensagens()[0].texto, c.mensagem);
            EXPECT_EQ(r.mensagens()[0].legenda, QStringLiteral("Alerta"));
            EXPECT_EQ(f.Tag, 0);
            // A refused weight is also wiped from the field, ready for a new entry. The other two
            // refusals are not checked for this.
            if (c.mensagem == peso0) {
                EXPECT_TRUE(f.edPeso->text().isEmpty());
            }
        } else {
            EXPECT_EQ(f.Tag, 1);
            EXPECT_EQ(f.resultado, D(c.valor));
            EXPECT_EQ(f.quantidade, D(c.quantidade));
            EXPECT_EQ(f.edValorTotal->text(), D(c.valor).paraTextoBrasil(2));
        }
    }
    // The amount follows each change of the weight.
    TfrmVendabalcaotouchbalanca f(nullptr, 3);
    // Less the tare of 0.050, 2 gives 1.95 x 20.00 = 39.00, and 0,55 gives 0.5 x 20.00 = 10.00.
    // Nothing is confirmed here; setting the text is enough.
    f.edPeso->setText(QStringLiteral("2"));
    EXPECT_EQ(f.edValorTotal->text(), QStringLiteral("39,00"));
    f.edPeso->setText(QStringLiteral("0,55"));
    EXPECT_EQ(f.edValorTotal->text(), QStringLiteral("10,00"));
    EXPECT_EQ(f.quantidade, D("0.5"));
}

TEST_F(ClientePDV, CabeEm1366ComOEnderecoInteiro)
{
    // Fills every address field of customer 10, with a long street name, before the dialog is
    // built, since the constructor reads the record.
    banco->executar(QStringLiteral("update clientes set cep_004 = 'RUA DOUTOR JOSE BONIFACIO DE ANDRADA E SILVA', "
                                   "cli_009 = 'APTO 12', cep_002 = '13010-000', cli_007 = 'EM FRENTE A PADARIA' "
                                   "where emp_001 = 1 and cli_001 = 10"));
    TfrmPDVCliente f(nullptr, 10, QString(), QString());
    // The check returns a list of what does not fit; joined and compared with an empty text, a
    // failure prints the offending entries instead of just a count.
    EXPECT_EQ(testsupport::NaoCabe(&f, testsupport::Tela1366).join(QLatin1Char('\n')).toStdString(), "");
    EXPECT_EQ(testsupport::MolduraNaoCabe(&f, testsupport::Tela1366).join(QLatin1Char('\n')).toStdString(), "");
    EXPECT_EQ(f.lbReferencia->text(), QStringLiteral("EM FRENTE A PADARIA"));
    // Each address field under its own caption, as the cashiers know them.
    const std::pair<QWidget*, const char*> legendas[] = {
        {f.lbEndereco, "Endereço"}, {f.lbNumero, "Número"}, {f.lbComplemento, "Complemento"}, {f.lbBairro, "Bairro"},
        {f.lbCidade, "Cidade"},     {f.lbCep, "CEP"},       {f.lbReferencia, "Ponto de referência"}};
    for (const auto& [campo, legenda] : legendas) {
        // Works only while the form is the top layout of the field's parent widget. Nesting it
        // inside another layout makes the cast return null, and the assertion then stops the test
        // before labelForField is called.
        auto* form = qobject_cast<QFormLayout*>(campo->parentWidget()->layout());
        ASSERT_NE(form, nullptr) << legenda;
        auto* rotulo = qobject_cast<QLabel*>(form->labelForField(campo));
        ASSERT_NE(rotulo, nullptr) << legenda;
        EXPECT_EQ(rotulo->text(), QString::fromUtf8(legenda));
    }
    // Fitting the window is not enough, because a label can be placed inside it and still cut its
    // text; the long street name puts that to the test.
    EXPECT_EQ(testsupport::TextosCortados({f.lbEndereco, f.lbNumero, f.lbComplemento, f.lbBairro, f.lbCidade, f.lbCep,
                                           f.lbReferencia, f.edNomeCliente})
                  .join(QLatin1Char('\n'))
                  .toStdString(),
              "");
}

}  // namespace
