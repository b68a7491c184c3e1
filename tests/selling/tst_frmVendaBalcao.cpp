// The keyboard counter screen driven headless: entering codes, the closing screen through a scripted
// fake, cancelling with and without lines and the password rule, leaving, parking and resuming, the
// seller and customer prompts, and the scale over a real pseudo-terminal.
#include "../devices/tst_VOZaBALEmulador.h"
#include "ConfigArquivo.h"
#include "FechamentoVenda.h"
#include "AvisoProducao.h"
#include "FixtureApp.h"
#include "PedidoProducao.h"
#include "Utilitarios.h"
#include "frmConfirmacaoSenha.h"
#include "frmControleMesaItensAcoes.h"
#include "frmMemo.h"
#include "frmPDVCliente.h"
#include "frmPesquisavendabalcao1.h"
#include "frmVendaBalcao.h"
#include "frmVendaItemFracionado.h"
#include "frmVendaSelecaoPreco.h"

#include <TamanhoTela.h>
#include <Abortar.h>
#include <Abortou.h>
#include <DecimalTeste.h>
#include <PastaPrograma.h>
#include <Teclado.h>
#include <frmBuscaRegistro.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <memory>

namespace {

using testsupport::Aborta;
using testsupport::D;

// The closing screen as a script: close the sale, leave it open, or refuse to open.
class FechamentoRoteirizado : public IFechamentoVenda {
public:
    // Fechar marks the sale closed and returns true, Manter returns false with the sale untouched,
    // and Recusar shows a message and aborts, so it comes back without a result.
    enum class Roteiro { Fechar, Manter, Recusar };
    // Read at each opening, so a test can change it between two closings on the same screen.
    Roteiro roteiro = Roteiro::Fechar;
    // Counts calls to AbrirBalcao; the three fields below keep the arguments of the latest call
    // alone.
    int aberturas = 0;
    int id_venda = 0;
    int nro_venda = 0;
    bool modo_touch = false;

    // The interface has two entrances and the counter must use the other one. ADD_FAILURE does not
    // stop the test, so a result still has to be returned.
    bool Abrir(QWidget*, int) override
    {
        ADD_FAILURE() << "the counter opens the closing screen with its number";
        return false;
    }
    bool AbrirBalcao(QWidget*, int venda, int numero, bool touch) override
    {
        // Counted and recorded before the script is played, because Recusar leaves through Abort:
        // one Manter followed by one Recusar gives aberturas = 2.
        ++aberturas;
        id_venda = venda;
        nro_venda = numero;
        modo_touch = touch;
        switch (roteiro) {
        case Roteiro::Fechar: {
            plat::Consulta q;
            // The fake has to write the closed state itself, since the tests read sit_001 back
            // from the database. Company 1 is the one SetUp inserts.
            q.definirSQL(QStringLiteral("update venda set sit_001 = 1 where ven_001 = :v and emp_001 = 1"));
            q.parametro(QStringLiteral("v"), venda);
            q.executar();
            return true;
        }
        case Roteiro::Manter:
            return false;
        case Roteiro::Recusar:
            // This goes through the normal message path, so a test that plays Recusar needs a
            // RespondedorTeste expecting one message.
            plat::MostrarMensagem(QStringLiteral("Atenção"), QStringLiteral("Não existe caixa aberto para o usuário X!"));
            plat::Abort();
        }
        return false;
    }
};

// Fixture with one company, a cashier, a manager and four products. Each test writes its settings
// and dialog handlers, calls abrir(), and then drives the screen through its public handlers,
// checking the database, the widgets and the messages shown.
class Balcao : public TesteAppMenu {
protected:
    void SetUp() override
    {
        // The base comes first: the inserts below use the database it prepares.
        TesteAppMenu::SetUp();
        inserirEmpresa(1, QStringLiteral("LANCHONETE"));
        inserirUsuario(1, QStringLiteral("CAIXA"), QStringLiteral("c1"));
        // senhaDoGerente() types this name and password, and tests that expect user 2 as the
        // author of an action depend on this id.
        inserirUsuario(2, QStringLiteral("GERENTE"), QStringLiteral("G2"));
        // Unit 1 is UN and unit 2 is KG, which decides how a label's digits are read. Product 1
        // has a second price of 20.00 beside 18.50, and product 4 is the one taken from the scale,
        // with a tare of 0.050. The expected totals in the tests come from these prices.
        banco->executar(QStringLiteral(
            "update usuarios set b_acesso_venda_balcao = true, b_cancelamento_balcao = true;"
            "insert into unidades (emp_001, uni_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN'), (1, 2, 'QUILO', 'KG');"
            "insert into materiais (emp_001, mat_001, mat_003, mat_004, gtin, uni_001, cat_001, sit_001, disponivel, mat_008, "
            "  valor_tabela2, mat_021, b_peso_balanca, tara_balanca) values "
            "(1, 1, 'X-SALADA', '101', '7891234567895', 1, 3, 4, true, 18.50, 20.00, 2, false, 0),"
            "(1, 2, 'QUEIJO', '123', null, 2, 4, 4, true, 40.00, null, 0, false, 0),"
            "(1, 3, 'PAO DE QUEIJO', '124', null, 1, 4, 4, true, 0.80, null, 0, false, 0),"
            "(1, 4, 'SALADA KG', '105', null, 2, 4, 4, true, 50.00, null, 0, true, 0.050);"));
        abrirMenuComoCaixa();
        // Label layout used by EntradaDeCodigos: 13 characters starting with 2, then six for the
        // product. 2000123015007 splits into 2, 000123, 01500 and a last digit that does not enter
        // the quantity. For a KG product 01500 means 1.500; for a UN product 00003 means 3.
        GravarConfigInteiro(QStringLiteral("EDBALANCALARGURACODIGOBARRAS"), 13, cfg());
        GravarConfigInteiro(QStringLiteral("EDBALANCALARGURACODIGOPRODUTO"), 6, cfg());
        GravarConfigInteiro(QStringLiteral("EDBALANCACODIGOBARRASDIGITOINICIAL"), 2, cfg());
        // The registered pointer is to a fixture member, so it has to be withdrawn before the
        // fixture is destroyed; TearDown does that.
        DefinirFechamentoVenda(&fechamento);
    }

    void TearDown() override
    {
        // The screen goes first, while the fake and the base's database still exist. Left to the
        // destructor it would outlive fechamento, because members are destroyed in reverse order
        // of declaration.
        tela.reset();
        DefinirFechamentoVenda(nullptr);
        TesteAppMenu::TearDown();
    }

    static QString cfg() { return plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML")); }

    // When the constructor aborts, the assignment never happens and tela stays as it was. To
    // reopen, call tela.reset() first; otherwise the new screen is built while the old one is
    // still alive.
    void abrir() { tela = std::make_unique<TfrmVendaBalcao>(nullptr); }

    // Types the code and leaves the field, then Enter in the note field.
    void lancar(const QString& codigo, const QString& obs = {})
    {
        // setText does not emit editingFinished, so the exit handler is called by hand. It looks
        // the product up and must run before AdicionarItem, which writes the line from what it
        // found.
        tela->edCodProduto->setText(codigo);
        tela->edCodProdutoExit();
        tela->edObservacaoItem->setText(obs);
        tela->AdicionarItem();
    }

    std::string v(const QString& sql) { return banco->valor(sql).toStdString(); }
    // The argument is whatever follows "from", so it may carry a condition, as in "venda where
    // sit_001 = 0".
    int contar(const QString& deOnde) { return banco->valor(QStringLiteral("select count(*) from ") + deOnde).toInt(); }
    std::string linhas()
    {
        // One entry per line: line number, product, quantity, unit price, total, as in
        // 1:1:2.000:17.25:34.50. Lines of every sale are included, and concat_ws skips nulls, so a
        // null column would shift the fields after it.
        return v(QStringLiteral("select string_agg(concat_ws(':', ite_001, mat_001, ite_002, ite_003, ite_005), ',' "
                                "order by ite_001) from vendaitem"));
    }

    // The supervisor's password: refused while `aceitar` is false, then typed by the manager; `vezes`
    // counts the dialogs asked for.
    static void senhaDoGerente(const bool& aceitar, int* vezes = nullptr)
    {
        // aceitar is captured by reference so that a test can flip it after registering. The
        // variable must therefore outlive the handler's last use; a literal passed here would
        // dangle. vezes, when given, must live as long.
        plat::RegistrarManipuladorModal(QStringLiteral("TfrmConfirmacaoSenha"), [&aceitar, vezes](QDialog* d) {
            // Counted before the outcome is decided, so refused dialogs are included.
            if (vezes)
                ++*vezes;
            auto* c = static_cast<TfrmConfirmacaoSenha*>(d);
            if (!aceitar)
                return int(QDialog::Rejected);
            c->edUsuario->setText(QStringLiteral("GERENTE"));
            c->edSenha->setText(QStringLiteral("G2"));
            // The dialog's own confirmation checks the name and password and sets the result
            // returned below, so the real rule is exercised and not just an accepted code.
            c->btConfirmaClick();
            return c->result();
        });
    }

    std::unique_ptr<TfrmVendaBalcao> tela;
    FechamentoRoteirizado fechamento;
};

// The rows share one screen and one sale, so their order matters: the line number in each expected
// text is one more than the line before it, and refused rows must not use up a number.
TEST_F(Balcao, EntradaDeCodigos)
{
    const QString invalidas = QStringLiteral("Informações inválidas!");
    const struct {
        const char* nome;
        const char* texto;
        const char* linha;  // the new line; nullptr: nothing written
        // Empty means no message and no abort. The unknown code is such a row: it writes nothing,
        // yet it ends quietly through the search.
        QString mensagem;
        const char* busca;  // the search opens with this term
    } casos[] = {
        {"código", "101", "1:1:1.000:18.50:18.50", {}, nullptr},
        {"GTIN", "7891234567895", "2:1:1.000:18.50:18.50", {}, nullptr},
        {"quantidade e código", "3*101", "3:1:3.000:18.50:55.50", {}, nullptr},
        {"quantidade com vírgula", "0,5*123", "4:2:0.500:40.00:20.00", {}, nullptr},
        {"etiqueta de produto em KG", "2000123015007", "5:2:1.500:40.00:60.00", {}, nullptr},
        {"etiqueta de produto em UN", "2000124000037", "6:3:3.000:0.80:2.40", {}, nullptr},
        {"letras antes do asterisco", "ab*101", nullptr, invalidas, nullptr},
        {"parte do produto não numérica", "20001X3015007", nullptr, invalidas, nullptr},
        {"parte do peso não numérica", "2000123015X07", nullptr, invalidas, nullptr},
        {"código desconhecido", "xyz9", nullptr, {}, "XYZ9"},
    };
    abrir();
    QString termo;
    // Records the term the search opened with and then gives up, so the unknown code stays
    // unresolved. The typed xyz9 is expected there in capitals.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmBuscaRegistro"), [&termo](QDialog* d) {
        termo = static_cast<TfrmBuscaRegistro*>(d)->edBusca->text();
        return int(QDialog::Rejected);
    });
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const int antes = contar(QStringLiteral("vendaitem"));
        // Without this a term left from an earlier row could hide a search that did not open.
        termo.clear();
        // A fresh responder for each row keeps textos() limited to that row's messages.
        testsupport::RespondedorTeste r;
        if (!c.mensagem.isEmpty())
            r.esperar();
        tela->edCodProduto->setText(QString::fromLatin1(c.texto));
        const bool recusou = Aborta([&] { tela->edCodProdutoExit(); });
        EXPECT_EQ(recusou, !c.mensagem.isEmpty());
        EXPECT_EQ(r.textos(), c.mensagem.isEmpty() ? QStringList() : QStringList{c.mensagem});
        // Qt treats a null and an empty QString as equal, so a row without a search compares
        // cleanly with the cleared term.
        EXPECT_EQ(termo, c.busca ? QString::fromLatin1(c.busca) : QString());
        if (c.linha) {
            EXPECT_TRUE(tela->b_flag_busca_valida);
            tela->AdicionarItem();
            // The highest line number is the line just added. For 3*101 it reads
            // 3:1:3.000:18.50:55.50, that is 3 x 18.50.
            EXPECT_EQ(v(QStringLiteral("select concat_ws(':', ite_001, mat_001, ite_002, ite_003, ite_005) from vendaitem "
                                       "order by ite_001 desc limit 1")),
                      c.linha);
            EXPECT_TRUE(tela->edCodProduto->text().isEmpty());
        } else {
            EXPECT_FALSE(tela->b_flag_busca_valida);
            // The result is ignored on purpose: adding after a refused code may abort or simply
            // return, but it must not write a line.
            Aborta([&] { tela->AdicionarItem(); });
            EXPECT_EQ(contar(QStringLiteral("vendaitem")), antes);
        }
    }
    // The sale opened with the first code, and its total follows.
    EXPECT_EQ(contar(QStringLiteral("venda")), 1);
    // 18.50 + 18.50 + 55.50 + 20.00 + 60.00 + 2.40 = 174.90, the six accepted rows. The label
    // below shows the same total with a decimal comma.
    EXPECT_EQ(v(QStringLiteral("select ven_009 from venda")), "174.90");
    EXPECT_EQ(tela->lbTotal->text(), QStringLiteral("174,90"));
    EXPECT_EQ(tela->grdItens->topLevelItemCount(), 6);
}

// Typing a price takes both the setting and the user's right, so the test grants the two before
// opening the screen.
TEST_F(Balcao, QuantidadeEPrecoDigitadosForaDaFaixa)
{
    GravarConfigLogico(QStringLiteral("CKALTERARVALORUNITARIOBALCAO"), true, cfg());
    banco->executar(QStringLiteral("update usuarios set b_alteracao_precou_venda = true"));
    abrir();
    // Zero, a value too large and text that is not a number, first for the quantity and then for
    // the price. In the price rows the quantity is valid, so the message can only come from the
    // price.
    const struct {
        const char* quantidade;
        const char* valor;
        const char* mensagem;
    } casos[] = {
        {"0", "18,50", "Quantidade inválida!"},
        {"1000000", "18,50", "Quantidade inválida!"},
        {"abc", "18,50", "Quantidade inválida!"},
        {"2", "0", "Valor unitário inválido!"},
        {"2", "100000000", "Valor unitário inválido!"},
        {"2", "x", "Valor unitário inválido!"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.quantidade + std::string("/") + c.valor);
        // The code is entered again for each row and the two fields are then overwritten, because
        // leaving the code field proposes its own quantity and price.
        tela->edCodProduto->setText(QStringLiteral("101"));
        tela->edCodProdutoExit();
        tela->edQuantidade->setText(QString::fromLatin1(c.quantidade));
        tela->edValor->setText(QString::fromLatin1(c.valor));
        testsupport::RespondedorTeste r;
        r.esperar();
        EXPECT_TRUE(Aborta([&] { tela->AdicionarItem(); }));
        EXPECT_EQ(r.textos(), QStringList{QString::fromUtf8(c.mensagem)});
    }
    // Checked once after the loop: none of the six refusals may have left a line behind.
    EXPECT_EQ(contar(QStringLiteral("vendaitem")), 0);
    // A typed price goes in.
    tela->edQuantidade->setText(QStringLiteral("2"));
    // The product is not entered again: the last refusal leaves it in place, so correcting the two
    // fields is enough. 2 x 17.25 = 34.50.
    tela->edValor->setText(QStringLiteral("17,25"));
    tela->AdicionarItem();
    EXPECT_EQ(linhas(), "1:1:2.000:17.25:34.50");
}

TEST_F(Balcao, PrecoAPrazoEscolhido)
{
    GravarConfigLogico(QStringLiteral("CKUTILIZAPRECOAPRAZOBALCAO"), true, cfg());
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmVendaSelecaoPreco"), [](QDialog* d) {
        auto* p = static_cast<TfrmVendaSelecaoPreco*>(d);
        // Row 1 is the second row, the one carrying product 1's other price of 20.00, which gives
        // 2 x 20.00 = 40.00.
        p->DefinirLinhaAtual(1);
        p->btConfirmaClick();
        return p->result();
    });
    abrir();
    lancar(QStringLiteral("2*101"));
    EXPECT_EQ(linhas(), "1:1:2.000:20.00:40.00");
}

// Plays the three outcomes of the closing screen on one sale, then closes a second sale with the
// kitchen setting changed.
TEST_F(Balcao, FechamentoPeloRoteiro)
{
    abrir();
    // No lines: refused.
    tela->acAberturaVendaExecute();
    {
        testsupport::RespondedorTeste r;
        r.esperar();
        EXPECT_TRUE(Aborta([&] { tela->acFecharVendaExecute(); }));
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Esta venda não possui itens!")});
        // The refusal must come before the closing screen is asked for, not from inside it.
        EXPECT_EQ(fechamento.aberturas, 0);
    }
    lancar(QStringLiteral("101"));
    lancar(QStringLiteral("2*123"));
    banco->executar(QStringLiteral("update vendaitem set ite_008 = 'S' where ite_001 = 2"));
    // Kept aside because qrVenda moves on to the next sale once this one is closed.
    const int primeira = tela->qrVenda->id_venda;

    // Left open, and refused: the sale stays on the screen.
    fechamento.roteiro = FechamentoRoteirizado::Roteiro::Manter;
    tela->acFecharVendaExecute();
    fechamento.roteiro = FechamentoRoteirizado::Roteiro::Recusar;
    {
        testsupport::RespondedorTeste r;
        r.esperar();
        // Called outside Aborta: the abort raised by the fake must end inside the screen, which
        // keeps working with the sale afterwards.
        tela->acFecharVendaExecute();
    }
    EXPECT_EQ(fechamento.aberturas, 2);
    // Fatal, unlike the checks around it, because the next line dereferences qrVenda.
    ASSERT_TRUE(tela->qrVenda);
    EXPECT_EQ(tela->qrVenda->id_venda, primeira);
    // One letter per line in line order; NN means that neither unsuccessful closing sent anything
    // to the kitchen.
    EXPECT_EQ(v(QStringLiteral("select string_agg(ite_011, '' order by ite_001) from vendaitem")), "NN");

    // Closed: the unprinted lines go to the kitchen and a new sale opens.
    fechamento.roteiro = FechamentoRoteirizado::Roteiro::Fechar;
    tela->acFecharVendaExecute();
    EXPECT_EQ(fechamento.id_venda, primeira);
    EXPECT_EQ(fechamento.nro_venda, 1);
    EXPECT_TRUE(fechamento.modo_touch);
    EXPECT_EQ(v(QStringLiteral("select string_agg(ite_011, '' order by ite_001) from vendaitem")), "SN");
    ASSERT_TRUE(tela->qrVenda);
    EXPECT_NE(tela->qrVenda->id_venda, primeira);
    EXPECT_EQ(tela->qrVenda->nro_venda, 2);
    EXPECT_TRUE(tela->qrVendaItem.isEmpty());
    // Sale 1 has the closed state written by the fake, and sale 2 is the open one the screen
    // started by itself.
    EXPECT_EQ(v(QStringLiteral("select string_agg(ven_001 || ':' || sit_001, ',' order by ven_001) from venda")), "1:1,2:0");

    // Without the kitchen setting nothing is marked.
    GravarConfigLogico(QStringLiteral("CKNAOIMPRIMIRCOZINHABALCAO"), true, cfg());
    // Destroying the screen does not go through Sair(), so the empty sale 2 stays in the database
    // and the reopened screen picks it up.
    tela.reset();
    abrir();
    EXPECT_EQ(tela->qrVenda->id_venda, 2);
    lancar(QStringLiteral("101"));
    tela->acFecharVendaExecute();
    EXPECT_EQ(v(QStringLiteral("select ite_011 from vendaitem where ven_001 = 2")), "N");
}

// One run through the password rule: no lines, refused password, accepted password, own right, and
// finally the setting that overrides the right. senhas adds up over the whole test.
TEST_F(Balcao, CancelamentoDaVenda)
{
    abrir();
    // Without lines: deleted and reported, no new sale.
    tela->acAberturaVendaExecute();
    {
        testsupport::RespondedorTeste r;
        r.esperar();
        tela->acCancelarVendaExecute();
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Venda cancelada com sucesso!")});
    }
    EXPECT_TRUE(tela->b_flag_venda_cancelada);
    // An empty sale is not replaced by a new one, so the next lancar() has to open a sale itself.
    EXPECT_FALSE(tela->qrVenda);
    EXPECT_EQ(contar(QStringLiteral("venda")), 0);

    // With lines, without the right: the supervisor's password; refused, nothing changes.
    lancar(QStringLiteral("101"));
    // Only the cashier loses the right; the manager keeps it and can authorise.
    banco->executar(QStringLiteral("update usuarios set b_cancelamento_balcao = false where usu_001 = 1"));
    int senhas = 0;
    bool aceitar = false;
    senhaDoGerente(aceitar, &senhas);
    // The cancellation also asks for a reason. This handler stays registered and answers for the
    // later cancellations in the test too.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmMemo"), [](QDialog* d) {
        auto* m = static_cast<TfrmMemo*>(d);
        m->Memo1->setPlainText(QStringLiteral("cliente desistiu"));
        m->btConfirmaClick();
        return m->result();
    });
    tela->acCancelarVendaExecute();
    EXPECT_EQ(senhas, 1);
    // The flag was true from the cancellation above, so this also shows that a refused attempt
    // sets it back.
    EXPECT_FALSE(tela->b_flag_venda_cancelada);
    EXPECT_EQ(v(QStringLiteral("select sit_001 from venda")), "0");
    // Accepted: cancelled by the supervisor, and a new sale opens.
    aceitar = true;
    const int id = tela->qrVenda->id_venda;
    // Lives to the end of the test, so its three messages come from the password, the right and
    // the setting, in that order. The refused attempt above ran without a responder and must show
    // nothing.
    testsupport::RespondedorTeste r;
    r.esperar(3);  // the cancellation's own report, each time
    tela->acCancelarVendaExecute();
    EXPECT_EQ(senhas, 2);
    EXPECT_TRUE(tela->b_flag_venda_cancelada);
    // State 2 is the cancelled one, and the second number is the user who authorised it: the
    // manager, although the cashier is the one logged in.
    EXPECT_EQ(v(QStringLiteral("select sit_001 || ':' || usu_001_3 from venda where ven_001 = %1").arg(id)), "2:2");
    ASSERT_TRUE(tela->qrVenda);
    EXPECT_NE(tela->qrVenda->id_venda, id);

    // With the right and without the password setting: no password asked.
    banco->executar(QStringLiteral("update usuarios set b_cancelamento_balcao = true"));
    lancar(QStringLiteral("101"));
    tela->acCancelarVendaExecute();
    // Still 2: a user with the right cancels without a dialog.
    EXPECT_EQ(senhas, 2);
    EXPECT_TRUE(tela->b_flag_venda_cancelada);
    // The setting asks for it always.
    GravarConfigLogico(QStringLiteral("CKEXIGIRSENHACANCELAMENTOVENDABALCAO"), true, cfg());
    // The screen is opened again after the setting is written. The cashier still has the right
    // here, so the third password can come only from the setting.
    tela.reset();
    abrir();
    lancar(QStringLiteral("101"));
    tela->acCancelarVendaExecute();
    EXPECT_EQ(senhas, 3);
    EXPECT_EQ(r.textos(), QStringList(3, QStringLiteral("Venda cancelada com sucesso!")));
}

// No responder is alive for the first Sair(), so an empty sale has to go without a question; a
// sale with lines is asked about.
TEST_F(Balcao, SairApagaVendaVaziaEPerguntaComItens)
{
    abrir();
    tela->acAberturaVendaExecute();
    tela->Sair();
    EXPECT_EQ(contar(QStringLiteral("venda")), 0);

    tela.reset();
    abrir();
    lancar(QStringLiteral("101"));
    testsupport::RespondedorTeste r;
    // Answers no: the sale is kept open rather than cancelled, and the screen may still leave.
    r.responderProxima(false);
    tela->Sair();
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("A venda atual está em aberto, gostaria de cancelar?")});
    EXPECT_EQ(contar(QStringLiteral("venda where sit_001 = 0")), 1);
    // The next opening continues it.
    tela.reset();
    abrir();
    ASSERT_TRUE(tela->qrVenda);
    EXPECT_EQ(tela->qrVendaItem.size(), 1);
}

// Parking takes the sale off the screen with state 21 and starts another; retrieving brings it
// back to state 0 under this machine's name.
TEST_F(Balcao, EstacionarERetomar)
{
    abrir();
    {
        testsupport::RespondedorTeste r;
        r.esperar();
        tela->acMenuExecute();
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Não existe venda para ser fechada!, Por favor inicie uma venda")});
    }
    lancar(QStringLiteral("101"));
    const int id = tela->qrVenda->id_venda;
    // "Buscar Venda" does nothing while the sale has lines.
    tela->acPdvExecute();
    {
        testsupport::RespondedorTeste r;
        // Answers yes to the question asked before parking.
        r.responderProxima(true);
        tela->acMenuExecute();
    }
    EXPECT_EQ(v(QStringLiteral("select sit_001 from venda where ven_001 = %1").arg(id)), "21");
    ASSERT_TRUE(tela->qrVenda);
    EXPECT_NE(tela->qrVenda->id_venda, id);

    plat::RegistrarManipuladorModal(QStringLiteral("TfrmPesquisavendabalcao1"), [](QDialog* d) {
        auto* p = static_cast<TfrmPesquisavendabalcao1*>(d);
        // The handler calls the show step itself so that the list of parked sales is filled before
        // the confirmation takes the current row.
        p->executarFormShow();
        p->btConfirmaClick();
        return p->result();
    });
    testsupport::RespondedorTeste r;
    // Retrieving asks a question as well, answered yes. The sale on the screen is empty at this
    // point, which is what lets the search proceed.
    r.responderProxima(true);
    tela->acPdvExecute();
    ASSERT_TRUE(tela->qrVenda);
    EXPECT_EQ(tela->qrVenda->id_venda, id);
    EXPECT_EQ(tela->qrVendaItem.size(), 1);
    // The two columns are joined without a separator, so the expected text is 0 followed directly
    // by the computer name.
    EXPECT_EQ(v(QStringLiteral("select sit_001 || terminal_abertura from venda where ven_001 = %1").arg(id)),
              ("0" + NomeComputador()).toStdString());
    EXPECT_TRUE(tela->acFecharVenda->isEnabled());
    EXPECT_FALSE(tela->acAberturaVenda->isEnabled());
}

// Both prompts are switched on before the screen opens. The three openings then go from no seller
// in the database, to a cancelled choice, to a confirmed one.
TEST_F(Balcao, VendedorECliente)
{
    GravarConfigLogico(QStringLiteral("CKEXIGEVENDEDORBALCAO"), true, cfg());
    GravarConfigLogico(QStringLiteral("CKSOLICITARCLIENTEVENDABALCAO"), true, cfg());
    abrir();
    {
        // No seller at all: the dialog's message, no sale.
        testsupport::RespondedorTeste r;
        r.esperar();
        EXPECT_TRUE(Aborta([&] { tela->acAberturaVendaExecute(); }));
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Não foi encontrado nenhum usuário com a função de vendedor!")});
        EXPECT_EQ(contar(QStringLiteral("venda")), 0);
    }
    // The manager becomes the only seller, so confirming the dialog without moving in the list
    // picks user 2.
    banco->executar(QStringLiteral("update usuarios set b_funcao_vendedor = true where usu_001 = 2"));
    {
        // Cancelled: refused.
        plat::RegistrarManipuladorModal(QStringLiteral("TfrmVendaSelecaoVendedor"),
                                        [](QDialog*) { return int(QDialog::Rejected); });
        testsupport::RespondedorTeste r;
        r.esperar();
        EXPECT_TRUE(Aborta([&] { tela->acAberturaVendaExecute(); }));
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Para iniciar uma nova venda, é necessário informar o vendedor!")});
        EXPECT_EQ(contar(QStringLiteral("venda")), 0);
    }
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmVendaSelecaoVendedor"), [](QDialog* d) {
        auto* s = static_cast<TfrmVendaSelecaoVendedor*>(d);
        s->btConfirmaClick();
        return s->result();
    });
    int clientes = 0;
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmPDVCliente"), [&clientes](QDialog* d) {
        auto* c = static_cast<TfrmPDVCliente*>(d);
        // The first dialog is filled in and confirmed, later ones are cancelled. One handler thus
        // serves both the automatic request and the one made by hand at the end.
        if (++clientes > 1)
            return int(QDialog::Rejected);
        c->edCPF->setText(QStringLiteral("11.222.333/0001-81"));
        c->edNomeCliente->setText(QStringLiteral("EMPRESA LTDA"));
        c->btConfirmaClick();
        return c->result();
    });
    tela->acAberturaVendaExecute();
    EXPECT_EQ(tela->lbVendedor->text(), QStringLiteral("Usuário GERENTE"));
    // The customer is asked for after the first line only; a CNPJ is kept whole.
    lancar(QStringLiteral("101"));
    lancar(QStringLiteral("101"));
    EXPECT_EQ(clientes, 1);
    // coalesce puts a dash where no customer record is linked; without it concat_ws would drop the
    // null and the columns would no longer line up. The document and name are stored on the sale
    // itself.
    EXPECT_EQ(v(QStringLiteral("select concat_ws('|', id_vendedor, coalesce(cli_001::text, '-'), cpf_cliente, nome_cliente) "
                               "from venda")),
              "2|-|11.222.333/0001-81|EMPRESA LTDA");
    EXPECT_EQ(tela->lbCPF->text(), QStringLiteral("11.222.333/0001-81"));
    // Cancelling the dialog keeps what the sale has.
    tela->acAbreBuscaClienteExecute();
    EXPECT_EQ(clientes, 2);
    EXPECT_EQ(v(QStringLiteral("select cpf_cliente from venda")), "11.222.333/0001-81");
}

// The screen opens the port named in the settings, here the emulator's end of a pseudo-terminal,
// so the driver's framing and the screen's tare rule are tested together.
TEST_F(Balcao, BalancaNoPseudoTerminal)
{
    EmuladorBalanca emu;
    GravarConfigLogico(QStringLiteral("CKUTILIZABALANCA"), true, cfg());
    GravarConfigInteiro(QStringLiteral("CBBALANCAMODELO"), 2, cfg());
    GravarConfigTexto(QStringLiteral("CBBALANCADATABITS"), QStringLiteral("8"), cfg());
    GravarConfigTexto(QStringLiteral("CBBALANCABAUD"), QStringLiteral("9600"), cfg());
    // The port name comes from the emulator at run time, so emu has to exist before the settings
    // are written and the screen is opened.
    GravarConfigTexto(QStringLiteral("CBBALANCAPORTASERIAL"), emu.porta(), cfg());
    GravarConfigInteiro(QStringLiteral("EDBALANCATIMEOUT"), 2000, cfg());
    abrir();
    ASSERT_TRUE(tela->VOZaBAL1);
    EXPECT_TRUE(QDir(plat::CaminhoPrograma(QStringLiteral("Log/Balanca"))).exists());

    const QString prefixo = QStringLiteral("Não foi possível obter o peso da balança. Detalhes:\n");
    const struct {
        const char* nome;
        // The frame is 02, five characters and 03. The numeric rows split the literal after \x02
        // because a hex escape takes in all the hex digits that follow, and the weight would be
        // swallowed by it.
        QByteArray resposta;
        // For 00450 the weight is 0.450, and less the tare of 0.050 it gives 0.400. For 00050
        // nothing is left, so the entry ends without a message.
        const char* quantidade;  // nullptr: the entry ends
        QString mensagem;
    } casos[] = {
        {"peso menos a tara", QByteArray("\x02" "00450\x03"), "0.400", {}},
        {"peso igual à tara", QByteArray("\x02" "00050\x03"), nullptr, {}},
        {"peso negativo", QByteArray("\x02NNNNN\x03"), nullptr, prefixo + QStringLiteral("Peso negativo")},
        {"sobrepeso", QByteArray("\x02SSSSS\x03"), nullptr, prefixo + QStringLiteral("Sobrepeso")},
        {"instável", QByteArray("\x02IIIII\x03"), nullptr, prefixo + QStringLiteral("Peso instável. Faça outra leitura")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Queued before the code field is left, since the reading happens inside
        // edCodProdutoExit().
        emu.responder({c.resposta});
        testsupport::RespondedorTeste r;
        if (!c.mensagem.isEmpty())
            r.esperar();
        tela->edCodProduto->setText(QStringLiteral("105"));
        const bool terminou = Aborta([&] { tela->edCodProdutoExit(); });
        EXPECT_EQ(r.textos(), c.mensagem.isEmpty() ? QStringList() : QStringList{c.mensagem});
        EXPECT_EQ(terminou, c.quantidade == nullptr);
        if (c.quantidade) {
            ASSERT_TRUE(tela->qrBuscaItem);
            EXPECT_EQ(tela->qrBuscaItem->quantidade, D(c.quantidade));
            // A weighed quantity is locked against typing.
            EXPECT_FALSE(tela->edQuantidade->isEnabled());
            tela->AdicionarItem();
        } else {
            // A failed reading leaves no half-entered product: the lookup is dropped and the code
            // field is empty, ready for the next try.
            EXPECT_FALSE(tela->qrBuscaItem);
            EXPECT_TRUE(tela->edCodProduto->text().isEmpty());
        }
    }
    // One line from five readings: 0.400 x 50.00 = 20.00.
    EXPECT_EQ(linhas(), "1:4:0.400:50.00:20.00");
}

TEST_F(Balcao, ConfiguracaoDaBalancaInvalidaNaoAbreATela)
{
    GravarConfigLogico(QStringLiteral("CKUTILIZABALANCA"), true, cfg());
    // Each row spoils one value, and chave is the setting the message has to name so that the user
    // knows what to correct. The rows cover missing, non-numeric and unsupported values.
    const struct {
        const char* nome;
        const char* dados;
        const char* baud;
        int modelo;
        const char* chave;
    } casos[] = {
        {"sem bits de dados", "", "9600", 2, "CBBALANCADATABITS"},
        {"bits de dados não numéricos", "oito", "9600", 2, "CBBALANCADATABITS"},
        {"sem velocidade", "8", "", 2, "CBBALANCABAUD"},
        {"velocidade recusada", "8", "10", 2, "CBBALANCABAUD"},
        {"bits de dados recusados", "9", "9600", 2, "CBBALANCADATABITS"},
        // Every stored model number has its driver now: the model alone is never refused.
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        GravarConfigTexto(QStringLiteral("CBBALANCADATABITS"), QString::fromLatin1(c.dados), cfg());
        GravarConfigTexto(QStringLiteral("CBBALANCABAUD"), QString::fromLatin1(c.baud), cfg());
        GravarConfigInteiro(QStringLiteral("CBBALANCAMODELO"), c.modelo, cfg());
        testsupport::RespondedorTeste r;
        r.esperar();
        EXPECT_TRUE(Aborta([&] { abrir(); }));
        // The constructor aborted, so abrir() never assigned a screen.
        EXPECT_FALSE(tela);
        // Fatal because the next line indexes the first message.
        ASSERT_EQ(r.mensagens().size(), 1);
        EXPECT_TRUE(r.mensagens()[0].texto.contains(QString::fromLatin1(c.chave))) << r.mensagens()[0].texto.toStdString();
    }
}

TEST_F(Balcao, EntradaRecusadaSemDireitoOuSemCaixa)
{
    banco->executar(QStringLiteral("update usuarios set b_acesso_venda_balcao = false"));
    {
        testsupport::RespondedorTeste r;
        r.esperar();
        EXPECT_TRUE(Aborta([&] { abrir(); }));
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Acesso negado para o usuário Usuário CAIXA!")});
    }
    // The right is given back so that the second refusal can come only from the missing cash
    // register.
    banco->executar(QStringLiteral("update usuarios set b_acesso_venda_balcao = true"));
    // Zero stands for no open register. The value is shared program state, not a field of the
    // screen, so it is changed before the constructor runs.
    Projeto.iIDCaixa = 0;
    testsupport::RespondedorTeste r;
    r.esperar();
    EXPECT_TRUE(Aborta([&] { abrir(); }));
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Não existe caixa aberto para o usuário Usuário CAIXA!")});
}

// Follows the enabled state of the actions from no sale to an open one, then calls handlers
// directly to show that they check the conditions themselves as well.
TEST_F(Balcao, AcoesConformeAVenda)
{
    abrir();
    EXPECT_TRUE(tela->acAberturaVenda->isEnabled());
    EXPECT_FALSE(tela->acFecharVenda->isEnabled());
    EXPECT_FALSE(tela->acCancelarVenda->isEnabled());
    EXPECT_TRUE(tela->acPesquisarItem->isEnabled());
    EXPECT_TRUE(tela->acInsereProdutoFracionado->isEnabled());
    EXPECT_EQ(tela->acFecharVenda->text(), QStringLiteral("&Finalizar venda [F6]"));
    EXPECT_EQ(tela->acFecharVenda->shortcut(), QKeySequence(Qt::Key_F6));
    tela->acAberturaVendaExecute();
    EXPECT_FALSE(tela->acAberturaVenda->isEnabled());
    for (QAction* a : {tela->acFecharVenda, tela->acCancelarVenda, tela->acCancelaItem, tela->acDescontoItem,
                       tela->acObservacaoItem, tela->acAbreBuscaCliente, tela->acOpcionaisItem})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    {
        testsupport::RespondedorTeste r;
        r.esperar(2);
        EXPECT_TRUE(Aborta([&] { tela->acAberturaVendaExecute(); }));
        // Cancelling an item is enabled as soon as a sale is open, even without lines, so the
        // handler has to refuse an empty sale.
        EXPECT_TRUE(Aborta([&] { tela->acCancelaItemExecute(); }));
        EXPECT_EQ(r.textos(), (QStringList{QStringLiteral("Venda já encontra-se aberta!"),
                                           QStringLiteral("Esta venda não possui itens!")}));
    }
    lancar(QStringLiteral("101"));
    testsupport::RespondedorTeste r;
    r.esperar();
    // The sale has a line now, so the refusal is about permission: the item discount setting is
    // not on here, while AcoesDoItemComOUsuarioCerto switches it on.
    EXPECT_TRUE(Aborta([&] { tela->acDescontoItemExecute(); }));
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Ação não permitida!")});
}

TEST_F(Balcao, FracionadoAbreVendaEGravaAsPartes)
{
    abrir();
    // Stands in for the split-item dialog by filling its result list with two halves: 0.5 x 18.50
    // = 9.25 and 0.5 x 40.00 = 20.00.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmVendaItemFracionado"), [](QDialog* d) {
        auto* f = static_cast<TfrmVendaItemFracionado*>(d);
        f->cdsItens.clear();
        for (int i = 1; i <= 2; ++i) {
            TItemFracionado p;
            p.nro_item = i;
            p.id_material = i;
            p.quantidade = D("0.5");
            p.valor_unit = i == 1 ? D("18.50") : D("40.00");
            p.valor_fracionado = i == 1 ? D("9.25") : D("20.00");
            // Longer than what is stored: the lines below are expected with 200 characters of the
            // 300.
            p.observacao = QString(300, QLatin1Char('o'));
            f->cdsItens.append(p);
        }
        f->Tag = 1;
        return int(QDialog::Accepted);
    });
    // No sale yet: one opens for the split item.
    tela->acInsereProdutoFracionadoExecute();
    ASSERT_TRUE(tela->qrVenda);
    lancar(QStringLiteral("101"));
    tela->acInsereProdutoFracionadoExecute();
    EXPECT_EQ(v(QStringLiteral("select string_agg(concat_ws(':', ite_001, coalesce(item_fracionado::text, '-'), ite_005, "
                               "length(ite_006)), ',' order by ite_001) from vendaitem")),
              "1:1:9.25:200,2:1:20.00:200,3:-:18.50:0,4:2:9.25:200,5:2:20.00:200");
    // Two split items of 29.25 and one line of 18.50 make 77.00.
    EXPECT_EQ(v(QStringLiteral("select ven_009 from venda")), "77.00");
    EXPECT_EQ(tela->lbTotal->text(), QStringLiteral("77,00"));
}

// The item dialog must open in the right mode and under the right user: whoever gave the password
// for a cancellation, the cashier for the rest.
TEST_F(Balcao, AcoesDoItemComOUsuarioCerto)
{
    GravarConfigLogico(QStringLiteral("CKEXIGIRSENHACANCELAMENTOITENSBALCAO"), true, cfg());
    GravarConfigLogico(QStringLiteral("CKPERMITEDESCONTOITEMBALCAO"), true, cfg());
    abrir();
    lancar(QStringLiteral("101"));
    QList<std::pair<int, int>> abertos;  // mode, user
    // Records how the dialog was set up and rejects it, so the line stays as it was for the next
    // action.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmControleMesaItensAcoes"), [&abertos](QDialog* d) {
        auto* a = static_cast<TfrmControleMesaItensAcoes*>(d);
        abertos.append({a->gModoTela, a->id_usuario_acao});
        EXPECT_FALSE(a->gModoTouch);
        EXPECT_FALSE(a->gModoTemporario);
        return int(QDialog::Rejected);
    });
    bool aceitar = false;
    senhaDoGerente(aceitar);
    // A refused password ends the cancellation before the dialog.
    EXPECT_TRUE(Aborta([&] { tela->acCancelaItemExecute(); }));
    aceitar = true;
    tela->acCancelaItemExecute();
    tela->acObservacaoItemExecute();
    tela->acDescontoItemExecute();
    tela->acOpcionaisItemExecute();
    // Pairs in call order: cancellation as mode 3 with the manager's id 2, then note, discount and
    // options as modes 1, 2 and 4 with the cashier's id 1. The refused password adds no pair.
    EXPECT_EQ(abertos, (QList<std::pair<int, int>>{{3, 2}, {1, 1}, {2, 1}, {4, 1}}));
}

TEST_F(Balcao, ProdutoEscolhidoNaBusca)
{
    abrir();
    QStringList termos;
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmBuscaRegistro"), [&termos](QDialog* d) {
        auto* b = static_cast<TfrmBuscaRegistro*>(d);
        termos << b->edBusca->text();
        // Returns the product's code, not its id: 123 is product 2, and the screen looks it up as
        // if it had been typed.
        b->valor_retorno = QStringLiteral("123");
        b->Tag = 1;
        return int(QDialog::Accepted);
    });
    // F2 with nothing typed: the chosen product is entered, a sale opened for it.
    tela->acPesquisarItem->trigger();
    ASSERT_TRUE(tela->qrBuscaItem);
    EXPECT_EQ(tela->qrBuscaItem->id_material, 2);
    EXPECT_EQ(tela->edCodProduto->text(), QStringLiteral("123"));
    tela->AdicionarItem();
    // An unknown code: the search opens on it, and the choice is entered.
    tela->edCodProduto->setText(QStringLiteral("queijo"));
    tela->edCodProdutoExit();
    tela->AdicionarItem();
    // Empty for the search opened by key, then the unknown text in capitals. Adding the first line
    // clears the code field, so nothing carries over between the two.
    EXPECT_EQ(termos, (QStringList{QString(), QStringLiteral("QUEIJO")}));
    EXPECT_EQ(linhas(), "1:2:1.000:40.00:40.00,2:2:1.000:40.00:40.00");
}

// The keys the first-day guide gives: the code, Tab (or Enter) to the quantity, Enter to the note, and
// Enter there adds the line and comes back to the code; the quantity proposed is 1, and "3*code" gives
// 3. The "..." search button is not on the way.
TEST_F(Balcao, TeclasDoGuia)
{
    abrir();
    // The other tests call handlers directly; this one sends real keys, which need a shown, active
    // window with the focus on the code field.
    tela->show();
    tela->activateWindow();
    tela->edCodProduto->setFocus();
    // Lets the pending show and activation events be handled before the first key is sent.
    QApplication::processEvents();
    // Each text stops at the note field. In the first two the typed digit replaces the proposed 1,
    // so 101, Tab, 2 gives 2 and not 12; in the last two the proposed quantity is accepted with
    // Enter.
    for (const char* teclas : {"101\t2\r", "124\r3\r", "101\r\r", "2*124\r\r"}) {
        SCOPED_TRACE(teclas);
        ASSERT_TRUE(plat::EnviarTexto(QString::fromLatin1(teclas)));
        EXPECT_EQ(QApplication::focusWidget(), tela->edObservacaoItem);
        ASSERT_TRUE(plat::EnviarTexto(QStringLiteral("\r")));
        EXPECT_EQ(QApplication::focusWidget(), tela->edCodProduto);
    }
    EXPECT_EQ(linhas(), "1:1:2.000:18.50:37.00,2:3:3.000:0.80:2.40,3:1:1.000:18.50:18.50,4:3:2.000:0.80:1.60");
    tela->hide();
}

// The counter's line for orders nobody prints: shown once a closed sale has sent its lines to the
// kitchen while no terminal runs the kitchen-order job, gone once one does, and shown by a screen
// opened while they wait.
TEST_F(Balcao, AvisoDePedidosQueNinguemImprime)
{
    abrir();
    // isHidden() reports the widget's own state. isVisible() would be false throughout, because
    // this test never shows the screen.
    EXPECT_TRUE(tela->avisoProducao->isHidden());
    lancar(QStringLiteral("101"));
    tela->acFecharVendaExecute();
    EXPECT_FALSE(tela->avisoProducao->isHidden());
    EXPECT_EQ(tela->avisoProducao->text(), MensagemPedidosSemImpressao());
    // A run recorded just now counts as a terminal doing the job.
    banco->executar(QStringLiteral("insert into terminal_producao (id_empresa, terminal, opcao, data_hora_execucao) "
                                   "values (1, 'COZINHA-PC', 1, localtimestamp)"));
    // Asked for directly, so the test does not have to wait for the line to refresh by itself.
    tela->avisoProducao->atualizar();
    EXPECT_TRUE(tela->avisoProducao->isHidden());
    // A run one minute old no longer counts. The order sent earlier is still waiting, so the
    // reopened screen must show the line from the start.
    banco->executar(QStringLiteral("update terminal_producao set data_hora_execucao = localtimestamp - interval '1 minute'"));
    tela.reset();
    abrir();
    EXPECT_FALSE(tela->avisoProducao->isHidden());
}

TEST_F(Balcao, CabeNasTelas)
{
    abrir();
    // NaoCabe returns what does not fit at that size; joining the list makes a failure print it,
    // and an empty text means everything fits.
    for (const QSize& t : {testsupport::Tela1366, testsupport::Tela1024})
        EXPECT_EQ(testsupport::NaoCabe(tela.get(), t).join(QLatin1Char('\n')).toStdString(), "") << t.width();
}

TEST_F(Balcao, CodigoDesconhecidoAbreABuscaUmaVez)
{
    abrir();
    int buscas = 0;
    // The search window takes the focus from the code edit, which reports leaving it once more.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmBuscaRegistro"), [&](QDialog*) {
        ++buscas;
        // Repeats the signal while the first search is still open. If the exit handler did not
        // ignore it, it would open another search, which would emit again, and so on without end.
        emit tela->edCodProduto->editingFinished();
        return int(QDialog::Rejected);
    });
    tela->edCodProduto->setText(QStringLiteral("queijo"));
    // The signal is emitted instead of calling edCodProdutoExit(), so the connection between the
    // field and its handler is tested too.
    emit tela->edCodProduto->editingFinished();
    EXPECT_EQ(buscas, 1);
}

}  // namespace
