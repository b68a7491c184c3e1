// The PDV checkout driven headless: scale labels, refused and unavailable products, the sale number,
// the budget import (its rows, a failure half-way, two terminals on one budget), returns carrying the
// customer, cancelling and leaving, the other screens' stand-ins, the resize and the caption.
#include "../devices/tst_VOZaBALEmulador.h"
#include "ConfigArquivo.h"
#include "FechamentoVenda.h"
#include "FixtureApp.h"
#include "FormulariosPDV.h"
#include "Utilitarios.h"
#include "VendaPDV.h"
#include "frmConfirmacaoSenha.h"
#include "frmPDV.h"
#include "frmPDVCliente.h"

#include <Abortar.h>
#include <Abortou.h>
#include <DecimalTeste.h>
#include <PastaPrograma.h>
#include <frmBuscaRegistro.h>

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

#include <atomic>
#include <cmath>
#include <future>
#include <memory>
#include <thread>

namespace {

using testsupport::Aborta;
using testsupport::D;

// Scripted closing screen. It notes which sale it was handed and answers with fechar, so a test
// sees both what the checkout passes on and how it reacts to either answer. SetUp registers its
// address and TearDown withdraws it, because the object lives only as long as the fixture.
class FechamentoRoteirizado : public IFechamentoVenda {
public:
    // True closes the sale in the database and reports success; false leaves the row alone, as
    // when the operator backs out of the closing.
    bool fechar = true;
    // Counts openings whatever the answer, so a sale refused before the closing (0) can be told
    // from one that reached it and was not closed (1).
    int aberturas = 0;
    int id_venda = 0;
    int nro_venda = 0;

    // The checkout must come in through AbrirBalcao, which also carries the sale number.
    // ADD_FAILURE does not stop the test, so the answer is false and the sale counts as not
    // closed.
    bool Abrir(QWidget*, int) override
    {
        ADD_FAILURE() << "the PDV opens the closing screen with its number";
        return false;
    }
    bool AbrirBalcao(QWidget*, int venda, int numero, bool) override
    {
        // Recorded before fechar is looked at, so the arguments can be checked even when the
        // closing is declined.
        ++aberturas;
        id_venda = venda;
        nro_venda = numero;
        if (!fechar)
            return false;
        // Does the one part of a closing the tests depend on: status 1 takes the sale out of the
        // open ones (status 0). The company is fixed at 1, the only one the fixture inserts.
        plat::Consulta q;
        q.definirSQL(QStringLiteral("update venda set sit_001 = 1 where ven_001 = :v and emp_001 = 1"));
        q.parametro(QStringLiteral("v"), venda);
        q.executar();
        return true;
    }
};

// The other screens as scripts: what they were opened with, and what they report.
struct OrcamentoRoteirizado : pdv::IConsultaOrcamento {
    pdv::TConsultaOrcamento resposta;
    QStringList chamadas;
    pdv::TConsultaOrcamento Abrir(QWidget*, int situacao, bool parcelado, const QString& tipo) override
    {
        // The three arguments become one text: situation 11, parcelado false and type P give "11 0
        // P", since a bool is formatted as 0 or 1.
        chamadas << QStringLiteral("%1 %2 %3").arg(situacao).arg(parcelado).arg(tipo);
        return resposta;
    }
};

// Scripted returns screen. The answer holds, in order, a confirmation flag, the value returned and
// the customer; with the flag at 0 the checkout must ignore the other two.
struct DevolucaoRoteirizada : pdv::IControleDevolucaoConsultaVenda {
    pdv::TDevolucaoConsultaVenda resposta;
    QList<bool> modos;
    pdv::TDevolucaoConsultaVenda Abrir(QWidget*, bool modo_devolucao_pdv) override
    {
        modos << modo_devolucao_pdv;
        return resposta;
    }
};

// Notes the mode the receipt list is opened in. SetUp does not register one, so a test that needs
// it does so itself; TearDown withdraws it in any case.
struct ReimpressaoRoteirizada : pdv::IReimpressaoCupom {
    QStringList modos;
    void Abrir(QWidget*, const QString& Modo) override { modos << Modo; }
};

// Company, users, products and a cashier already logged in through the menu, with the closing,
// budget and returns screens scripted. The checkout window is not created here: its constructor
// may refuse entry, and most settings have to be written before it exists, so each test calls
// abrir() when its own preparation is done.
class PDV : public TesteAppMenu {
protected:
    void SetUp() override
    {
        TesteAppMenu::SetUp();
        inserirEmpresa(1, QStringLiteral("MERCADINHO"));
        inserirUsuario(1, QStringLiteral("CAIXA"), QStringLiteral("c1"));
        inserirUsuario(2, QStringLiteral("GERENTE"), QStringLiteral("G2"));
        // One product for each way a code can end: 101 is sold by the piece and has a GTIN, 123 is
        // weighed, 124 is a plain second product, 300 is inactive (sit_001 3) and 301 is active
        // but not available. The update has no where clause, so both users get the two rights.
        banco->executar(QStringLiteral(
            "update usuarios set b_acesso_venda_pdv = true, b_cancelamento_pdv = true;"
            "insert into unidades (emp_001, uni_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN'), (1, 2, 'QUILO', 'KG');"
            "insert into materiais (emp_001, mat_001, mat_003, mat_004, gtin, uni_001, cat_001, sit_001, disponivel, mat_008, "
            "  valor_tabela2, mat_021, b_peso_balanca, tara_balanca) values "
            "(1, 1, 'ARROZ 5KG', '101', '7891234567895', 1, 3, 4, true, 18.50, null, 2, false, 0),"
            "(1, 2, 'QUEIJO', '123', null, 2, 4, 4, true, 40.00, null, 0, true, 0),"
            "(1, 3, 'PAO DE QUEIJO', '124', null, 1, 4, 4, true, 0.80, null, 0, false, 0),"
            "(1, 5, 'REFRIGERANTE', '300', null, 1, 4, 3, true, 6.00, null, 0, false, 0),"
            "(1, 6, 'SUCO', '301', null, 1, 4, 4, false, 7.00, null, 0, false, 0);"
            "insert into clientes (emp_001, cli_001, cli_002, cli_004) values (1, 7, 'MARIA', '123.456.789-09');"));
        // Comes after the inserts, because it enters as a cashier who must already exist with a
        // company. The register it leaves open is the one that sales are later stored under.
        abrirMenuComoCaixa();
        DefinirFechamentoVenda(&fechamento);
        pdv::DefinirConsultaOrcamento(&orcamentos);
        pdv::DefinirControleDevolucaoConsultaVenda(&devolucoes);
    }

    void TearDown() override
    {
        // The window goes first, while the menu, the database and the scripted screens it may
        // still use exist. The registrations are then cleared, because they point at members of
        // this fixture and the next test builds a new one.
        tela.reset();
        DefinirFechamentoVenda(nullptr);
        pdv::DefinirConsultaOrcamento(nullptr);
        pdv::DefinirControleDevolucaoConsultaVenda(nullptr);
        pdv::DefinirReimpressaoCupom(nullptr);
        TesteAppMenu::TearDown();
    }

    static QString cfg() { return plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML")); }

    // The new window is built before the old one is released, so a test that reopens the screen
    // calls tela.reset() first; otherwise two checkouts would exist at once. If the constructor
    // aborts, tela keeps what it held.
    void abrir() { tela = std::make_unique<TfrmPDV>(nullptr); }

    // Types the code and presses Enter in the code field.
    void digitar(const QString& codigo)
    {
        // The handler is called directly, so neither focus nor a visible window is needed. A
        // refused entry aborts out of this helper, which is why tests expecting a refusal set the
        // text themselves and run the handler inside Aborta.
        tela->edCodProduto->setText(codigo);
        tela->edCodProdutoKeyDown();
    }

    // An authorised budget of customer 7 and user 2 with discount and addition, two lines (items 1 and 3).
    void orcamento(int id, int situacao = 11)
    {
        // The amounts fit together, so that an import can be checked to the cent: 2 x 18.50 =
        // 37.00 and 10 x 0.80 - 0.50 = 7.50 give the total of 44.50, and 44.50 - 5.00 + 2.50
        // leaves 42.00 to pay. The gap between items 1 and 3 shows whether line numbers are kept
        // or counted anew.
        banco->executar(QStringLiteral(
            "insert into orcamento (id_orcamento, id_empresa, id_cliente, id_usuario, valor_total, valor_desconto, "
            "  valor_acrescimo, id_situacao, tipo_fechamento, parcelado) values (%1, 1, 7, 2, 44.50, 5.00, 2.50, %2, 'P', false);"
            "insert into orcamento_item (id_orcamento, item, id_empresa, id_material, quantidade, valor_unitario, valor_total, "
            "  valor_desconto) values (%1, 1, 1, 1, 2, 18.500, 37.000, 0), (%1, 3, 1, 3, 10, 0.800, 7.500, 0.50);")
                            .arg(id)
                            .arg(situacao));
    }

    // Returned as std::string so that it compares directly with plain literals and a failed check
    // prints readable text.
    std::string v(const QString& sql) { return banco->valor(sql).toStdString(); }
    // The argument is whatever follows "from", so a condition may be part of it, as in "venda
    // where sit_001 = 0".
    int contar(const QString& deOnde) { return banco->valor(QStringLiteral("select count(*) from ") + deOnde).toInt(); }
    std::string linhas()
    {
        // Each line reads item:product:quantity:price:total:discount, across all sales in the
        // table. concat_ws leaves nulls out, so a null column shortens the text instead of showing
        // an empty place.
        return v(QStringLiteral("select string_agg(concat_ws(':', ite_001, mat_001, ite_002, ite_003, ite_005, desconto), ',' "
                                "order by ite_001) from vendaitem"));
    }

    // Declared before the scripted screens, so it would be destroyed after them; TearDown
    // therefore releases it explicitly.
    std::unique_ptr<TfrmPDV> tela;
    FechamentoRoteirizado fechamento;
    OrcamentoRoteirizado orcamentos;
    DevolucaoRoteirizada devolucoes;
};

// A label holds the product in characters 2 to 6 and the quantity behind it: in 2001230015007,
// 00123 is product code 123 and 001500 is 1.500, which at 40.00 gives 60.00.
TEST_F(PDV, EtiquetaDaBalancaLancaComAQuantidade)
{
    GravarConfigLogico(QStringLiteral("CKPRECOCOMPOEMCODIGOBARRA"), true, cfg());
    int buscas = 0;
    // Declining the search makes an unknown code end without a product, and the count shows
    // whether the code got as far as being searched for.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmBuscaRegistro"), [&buscas](QDialog*) {
        ++buscas;
        return int(QDialog::Rejected);
    });
    const QString invalidas = QStringLiteral("Informações inválidas!");
    const struct {
        const char* nome;
        bool quantidade_editavel;
        const char* texto;
        const char* linha;  // the line written; nullptr: none
        QString mensagem;
        int buscas;
    } casos[] = {
        {"etiqueta, quantidade fixa", false, "2001230015007", "1:2:1.500:40.00:60.00:0.00", {}, 0},
        {"etiqueta, quantidade editável", true, "2001230015007", "2:2:1.500:40.00:60.00:0.00", {}, 0},
        {"quantidade da etiqueta com letra", false, "20012300X5007", nullptr, invalidas, 0},
        {"quantidade da etiqueta com letra, editável", true, "200123001A007", nullptr, invalidas, 0},
        // Characters 2 to 6 name no weighed product: a plain code, found nowhere.
        {"código de produto não pesado", false, "2001240015007", nullptr, {}, 1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Written before the window is rebuilt, so that each case runs on a screen created under
        // its own setting.
        GravarConfigLogico(QStringLiteral("CKALTERARQTDPDV"), c.quantidade_editavel, cfg());
        tela.reset();
        abrir();
        const int antes = contar(QStringLiteral("vendaitem"));
        buscas = 0;
        // A new responder for each case keeps the messages apart; one is announced only where the
        // case expects a refusal.
        testsupport::RespondedorTeste r;
        if (!c.mensagem.isEmpty())
            r.esperar();
        tela->edCodProduto->setText(QString::fromLatin1(c.texto));
        // Refusal and message must go together: a case with a message has to abort, and one
        // without has to return normally, even when the code was not found.
        const bool recusou = Aborta([&] { tela->edCodProdutoKeyDown(); });
        EXPECT_EQ(recusou, !c.mensagem.isEmpty());
        EXPECT_EQ(r.textos(), c.mensagem.isEmpty() ? QStringList() : QStringList{c.mensagem});
        EXPECT_EQ(buscas, c.buscas);
        if (c.linha) {
            // The open sale outlives the window, so the second label lands in the same sale as
            // item 2. Taking the highest item number picks the line just written.
            EXPECT_EQ(v(QStringLiteral("select concat_ws(':', ite_001, mat_001, ite_002, ite_003, ite_005, desconto) "
                                       "from vendaitem order by ite_001 desc limit 1")),
                      c.linha);
            EXPECT_TRUE(tela->edCodProduto->text().isEmpty());
            // The flag tells that a product is waiting for its quantity. A label brings its own,
            // so nothing waits even when the quantity is editable.
            EXPECT_FALSE(tela->b_flag_busca_valida);
        } else {
            EXPECT_EQ(contar(QStringLiteral("vendaitem")), antes);
            EXPECT_FALSE(tela->b_flag_busca_valida);
        }
    }
    // Without the setting the label is a code like any other.
    GravarConfigLogico(QStringLiteral("CKPRECOCOMPOEMCODIGOBARRA"), false, cfg());
    tela.reset();
    abrir();
    buscas = 0;
    const int antes = contar(QStringLiteral("vendaitem"));
    // The same text that was added above is now looked up whole; no product has it, so the search
    // opens once and no line is written.
    digitar(QStringLiteral("2001230015007"));
    EXPECT_EQ(buscas, 1);
    EXPECT_EQ(contar(QStringLiteral("vendaitem")), antes);
}

TEST_F(PDV, CodigoQuantidadeEPrecoDigitados)
{
    // With the quantity editable a plain code does not add a line by itself, which is what lets
    // the test change the quantity before Enter.
    GravarConfigLogico(QStringLiteral("CKALTERARQTDPDV"), true, cfg());
    abrir();
    // A code waits in the quantity field; Enter there adds it with what was typed.
    digitar(QStringLiteral("101"));
    EXPECT_TRUE(tela->b_flag_busca_valida);
    EXPECT_EQ(tela->edQuantidade->text(), QStringLiteral("1,000"));
    EXPECT_EQ(tela->lbDescricao->text(), QStringLiteral("ARROZ 5KG"));
    tela->edQuantidade->setText(QStringLiteral("3"));
    tela->edQuantidadeKeyDown();
    // Quantity, asterisk and code: added at once. The GTIN finds the product too.
    digitar(QStringLiteral("2*7891234567895"));
    // 3 x 18.50 = 55.50 and 2 x 18.50 = 37.00, together the 92.50 shown as the total. The code and
    // the GTIN both lead to product 1 and still make two lines; they are not merged.
    EXPECT_EQ(linhas(), "1:1:3.000:18.50:55.50:0.00,2:1:2.000:18.50:37.00:0.00");
    EXPECT_EQ(tela->lbTotal->text(), QStringLiteral("92,50"));
    EXPECT_EQ(tela->grdItens->topLevelItemCount(), 2);
    // The line added last is the selected one.
    EXPECT_EQ(tela->grdItens->currentItem(), tela->grdItens->topLevelItem(1));
    // A quantity out of range is refused and nothing is written.
    digitar(QStringLiteral("124"));
    // Product 124 is already waiting at this point, so the refusal concerns the quantity alone,
    // and the two earlier lines must remain the only ones.
    tela->edQuantidade->setText(QStringLiteral("0"));
    testsupport::RespondedorTeste r;
    r.esperar();
    EXPECT_TRUE(Aborta([&] { tela->edQuantidadeKeyDown(); }));
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Quantidade inválida!")});
    EXPECT_EQ(contar(QStringLiteral("vendaitem")), 2);
    // Items carry no note, printer code, printing quantity, split group or terminal.
    EXPECT_EQ(v(QStringLiteral("select count(*) from vendaitem where ite_006 is null and ite_013 is null and "
                               "quantidade_impressao is null and item_fracionado is null and ite_comp is null "
                               "and ite_011 = 'N' and ite_008 = 'N' and ite_012 = 'N' and sit_001 = 4")),
              "2");
}

// The two products fail differently: an inactive one is found and refused with a message, while an
// unavailable one is treated as not found and goes to the search.
TEST_F(PDV, ProdutoInativoRecusadoEIndisponivelNaoEncontrado)
{
    abrir();
    QString termo;
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmBuscaRegistro"), [&termo](QDialog* d) {
        // Keeps the term the search opened with. It stays empty for the inactive product, which
        // shows that the refusal came before any search.
        termo = static_cast<TfrmBuscaRegistro*>(d)->edBusca->text();
        return int(QDialog::Rejected);
    });
    {
        testsupport::RespondedorTeste r;
        r.esperar();
        tela->edCodProduto->setText(QStringLiteral("300"));
        EXPECT_TRUE(Aborta([&] { tela->edCodProdutoKeyDown(); }));
        ASSERT_EQ(r.mensagens().size(), 1);
        EXPECT_EQ(r.mensagens()[0].texto,
                  QStringLiteral("Não foi possível fazer a venda desse produto, pois se encontra inativo!"));
        EXPECT_EQ(r.mensagens()[0].icone, plat::Icone::Aviso);
        EXPECT_FALSE(tela->qrBuscaItem);
        EXPECT_TRUE(tela->edCodProduto->text().isEmpty());
        EXPECT_TRUE(termo.isEmpty());
    }
    // Not available: not found, the search opens on it.
    digitar(QStringLiteral("301"));
    EXPECT_EQ(termo, QStringLiteral("301"));
    EXPECT_EQ(contar(QStringLiteral("vendaitem")), 0);
    // A product chosen in the search is entered as typed.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmBuscaRegistro"), [](QDialog* d) {
        auto* b = static_cast<TfrmBuscaRegistro*>(d);
        // The search now answers with code 101 as if the operator had picked it. The typed word
        // "arroz" is no code, so the line that follows can only come from this value.
        b->valor_retorno = QStringLiteral("101");
        b->Tag = 1;
        return int(QDialog::Accepted);
    });
    digitar(QStringLiteral("arroz"));
    EXPECT_EQ(linhas(), "1:1:1.000:18.50:18.50:0.00");
}

// The largest key in the table is 9, so the new sale gets 10 in both ven_001 and ven_029; the
// counter's own numbers, up to 51, play no part.
TEST_F(PDV, NumeroDaVendaEhASuaChave)
{
    // Counter sales with their own numbers, and a PDV sale of another register.
    banco->executar(QStringLiteral(
        "insert into venda (emp_001, ven_001, ven_029, ven_024, sit_001, id_caixa_abertura) values "
        "(1, 1, 50, 'B', 1, 1), (1, 2, 51, 'B', 1, 1), (1, 9, 9, 'P', 1, 2)"));
    abrir();
    EXPECT_EQ(tela->lbStatusVenda->text(), QStringLiteral("CAIXA LIVRE"));
    digitar(QStringLiteral("2*101"));
    // The terminal is compared inside the query, so the expected text holds "t" rather than a
    // computer name that changes between machines. The 37.00 at the end is 2 x 18.50.
    EXPECT_EQ(v(QStringLiteral("select concat_ws('|', ven_029, ven_024, sit_001, usu_001_1, id_caixa_abertura, "
                               "terminal_abertura = '%1', ven_023, ven_002, ven_008, ven_009) from venda where ven_001 = 10")
                    .arg(NomeComputador())),
              "10|P|0|1|1|t|N|0|0.00|37.00");
    EXPECT_EQ(tela->lbNroVenda->text(), QStringLiteral("10"));
    EXPECT_EQ(tela->lbStatusVenda->text(), QStringLiteral("CAIXA OCUPADO"));
    // Closed: the closing gets the number, and the next sale opens at once.
    tela->acFecharVendaExecute();
    EXPECT_EQ(fechamento.id_venda, 10);
    EXPECT_EQ(fechamento.nro_venda, 10);
    ASSERT_TRUE(tela->qrVenda);
    EXPECT_EQ(tela->qrVenda->id_venda, 11);
    EXPECT_EQ(v(QStringLiteral("select ven_029 from venda where ven_001 = 11")), "11");

    // Numbered per register: shown and handed to the closing, while the stored number stays the key.
    GravarConfigLogico(QStringLiteral("CKNUMEROVENDAPORCAIXADELIVERY"), true, cfg());
    tela.reset();
    // Done while no window exists, because an open sale would be continued by the next one.
    // Closing sale 11 and giving it to register 2 leaves 10 as the largest of register 1, so the
    // screen shows 11 while the key moves on to 12.
    banco->executar(QStringLiteral("update venda set sit_001 = 1, id_caixa_abertura = 2 where ven_001 = 11"));
    abrir();
    digitar(QStringLiteral("2*101"));
    EXPECT_EQ(tela->lbNroVenda->text(), QStringLiteral("11"));  // register 1's largest PDV number is 10
    EXPECT_EQ(v(QStringLiteral("select ven_029 from venda where ven_001 = 12 and sit_001 = 0")), "12");
    tela->acFecharVendaExecute();
    EXPECT_EQ(fechamento.nro_venda, 11);
}

// Checks an import row by row: the sale's header, its lines, the budget's new situation, and that
// the customer prompt comes only after the commit. Then come the two ways an import stops, by the
// operator's answer and by a budget already used.
TEST_F(PDV, ImportacaoDeOrcamentoGravaAsLinhasExatas)
{
    GravarConfigLogico(QStringLiteral("CKSOLICITARCLIENTEVENDAPDV"), true, cfg());
    orcamento(1);
    orcamento(2, 7);
    // Starts as true so that the later check for false passes only if the prompt really opened and
    // found no transaction running.
    bool emTransacao = true;
    int clientes = 0;
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmPDVCliente"), [&](QDialog*) {
        ++clientes;
        emTransacao = plat::Conexao::principal()->emTransacao();
        return int(QDialog::Rejected);
    });
    abrir();
    orcamentos.resposta = {1, 1};
    tela->acImportarOrcamentoExecute();
    EXPECT_EQ(orcamentos.chamadas, QStringList{QStringLiteral("11 0 P")});
    // Customer, seller and amounts come from the budget: user 2 becomes the seller, 5.00 and 2.50
    // the discount and addition, and 44.50 - 5.00 + 2.50 = 42.00 the amount to pay.
    EXPECT_EQ(v(QStringLiteral("select concat_ws('|', ven_001, ven_029, ven_024, cli_001, cpf_cliente, id_vendedor, id_orcamento, "
                               "ven_007, ven_008, ven_009, sit_001) from venda")),
              "1|1|P|7|123.456.789-09|2|1|5.00|2.50|42.00|0");
    // Items keep their numbers 1 and 3, and the second line keeps its discount: 10 x 0.80 = 8.00,
    // less 0.50, is 7.50.
    EXPECT_EQ(linhas(), "1:1:2.000:18.50:37.00:0.00,3:3:10.000:0.80:7.50:0.50");
    // The import moves budget 1 from 11 to 7, the situation budget 2 was created in; that is what
    // later makes budget 2 count as used.
    EXPECT_EQ(v(QStringLiteral("select string_agg(id_orcamento || ':' || id_situacao, ',' order by id_orcamento) from orcamento")),
              "1:7,2:7");
    // The customer prompt opened once the import was committed.
    EXPECT_EQ(clientes, 1);
    EXPECT_FALSE(emTransacao);
    EXPECT_EQ(tela->lbCliente->text(), QStringLiteral("MARIA"));
    EXPECT_EQ(tela->lbVendedor->text(), QStringLiteral("Usuário GERENTE"));

    // A sale with lines on the screen: asked first; No leaves everything as it was.
    {
        testsupport::RespondedorTeste r;
        r.responderProxima(false);
        tela->acImportarOrcamentoExecute();
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("A venda atual está em aberto, gostaria de cancelar?")});
        // Still one call: after No the budget list is not even opened.
        EXPECT_EQ(orcamentos.chamadas.size(), 1);
        EXPECT_EQ(contar(QStringLiteral("venda where sit_001 = 0")), 1);
    }
    // A budget already used: the message, nothing written.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmPDVCliente"), [](QDialog*) { return int(QDialog::Rejected); });
    tela->acFecharVendaExecute();
    tela.reset();
    // Closing opens the next sale at once. That empty sale is removed so the new window starts
    // without one; the imported sale, now closed, is the single row counted below.
    banco->executar(QStringLiteral("delete from venda where sit_001 = 0"));
    abrir();
    orcamentos.resposta = {1, 2};
    testsupport::RespondedorTeste r;
    r.esperar();
    EXPECT_TRUE(Aborta([&] { tela->acImportarOrcamentoExecute(); }));
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Este orçamento já foi utilizado em outra venda!")});
    EXPECT_EQ(contar(QStringLiteral("venda")), 1);
    EXPECT_FALSE(tela->qrVenda);
}

// The trigger lets item 1 through and stops item 3, so the failure comes when part of the import
// is already written. The sale, its first line and the budget's situation must all return to what
// they were.
TEST_F(PDV, FalhaNoMeioDaImportacaoNaoDeixaNada)
{
    orcamento(1);
    // The second line's insert fails.
    banco->executar(QStringLiteral(
        "create function falha_item() returns trigger language plpgsql as $$ begin "
        "  if new.ite_001 = 3 then raise exception 'falha forçada'; end if; return new; end $$;"
        "create trigger tr_falha before insert on vendaitem for each row execute function falha_item();"));
    EXPECT_THROW(pdv::ImportarOrcamento(1, 1, 0, false), std::exception);
    EXPECT_EQ(contar(QStringLiteral("venda")), 0);
    EXPECT_EQ(contar(QStringLiteral("vendaitem")), 0);
    EXPECT_EQ(v(QStringLiteral("select id_situacao from orcamento")), "11");
    // A transaction left open would carry over into whatever the terminal does next, including the
    // second attempt below.
    EXPECT_FALSE(plat::Conexao::principal()->emTransacao());
    // Once the fault is gone the same budget imports whole.
    banco->executar(QStringLiteral("drop trigger tr_falha on vendaitem"));
    EXPECT_EQ(pdv::ImportarOrcamento(1, 1, 0, false).situacao, pdv::TImportacao::Importado);
    EXPECT_EQ(contar(QStringLiteral("vendaitem")), 2);
}

// Both terminals go for the same authorised budget at the same moment. One must get the sale and
// the other the answer that it is already used, with neither an error nor a second sale.
TEST_F(PDV, DuasConexoesImportandoUmOrcamentoFazemUmaVenda)
{
    orcamento(1);
    // Which terminal wins depends on timing, so the race is run several times from a clean state.
    for (int rodada = 0; rodada < 4; ++rodada) {
        SCOPED_TRACE(rodada);
        banco->executar(QStringLiteral("delete from vendaitem; delete from venda; update orcamento set id_situacao = 11"));
        std::promise<void> largada;
        // Starting gate: each thread connects, reports ready and waits here, and both are let go
        // together. Without it the time spent connecting could let one finish before the other
        // begins.
        std::shared_future<void> sinal = largada.get_future().share();
        std::atomic<int> prontos{0};
        std::atomic<int> importados{0};
        std::atomic<int> utilizados{0};
        // Each thread works on a connection of its own, handed to the import as the last argument.
        // Exceptions are caught inside, because one leaving a std::thread ends the whole program.
        auto terminal = [&](QString nome) {
            try {
                auto c = banco->novaConexao(nome);
                ++prontos;
                sinal.wait();
                const pdv::TResultadoImportacao r = pdv::ImportarOrcamento(1, 1, 0, false, c.get());
                if (r.situacao == pdv::TImportacao::Importado)
                    ++importados;
                else if (r.situacao == pdv::TImportacao::JaUtilizado)
                    ++utilizados;
            } catch (const std::exception& e) {
                ADD_FAILURE() << nome.toStdString() << ": " << e.what();
            }
        };
        std::thread ta(terminal, QStringLiteral("PDV_A"));
        std::thread tb(terminal, QStringLiteral("PDV_B"));
        while (prontos < 2)
            std::this_thread::yield();
        largada.set_value();
        ta.join();
        tb.join();
        EXPECT_EQ(importados, 1);
        EXPECT_EQ(utilizados, 1);
        // One sale, made from budget 1, and below it just the two lines of that budget; a double
        // import would show as 2 and 4.
        EXPECT_EQ(v(QStringLiteral("select concat_ws('|', count(*), min(id_orcamento)) from venda")), "1|1");
        EXPECT_EQ(contar(QStringLiteral("vendaitem")), 2);
    }
}

// Returned values add up and the customer is held until a sale can take it, either the next one
// opened or an empty one already waiting. A customer the sale already has is not replaced.
TEST_F(PDV, DevolucaoLevaOClienteParaAProximaVenda)
{
    abrir();
    devolucoes.resposta = {1, D("0.10"), 7};
    tela->acAbreDevolucaoExecute();
    devolucoes.resposta = {1, D("0.20"), 7};
    tela->acAbreDevolucaoExecute();
    EXPECT_EQ(devolucoes.modos, (QList<bool>{true, true}));
    // 0.10 + 0.20 is exactly 0.30 in Decimal, where binary floating point would miss it.
    EXPECT_EQ(tela->valor_ultima_devolucao, D("0.30"));
    EXPECT_TRUE(tela->possui_devolucao_pdv);
    EXPECT_FALSE(tela->qrVenda);
    // The next sale opened takes the customer.
    digitar(QStringLiteral("2*101"));
    EXPECT_EQ(v(QStringLiteral("select concat_ws('|', cli_001, cpf_cliente) from venda")), "7|123.456.789-09");
    EXPECT_EQ(tela->lbCliente->text(), QStringLiteral("MARIA"));

    // Closing the sale ends the return's value; the sale opened after it has no customer.
    tela->acFecharVendaExecute();
    EXPECT_TRUE(tela->valor_ultima_devolucao.ehZero());
    EXPECT_FALSE(tela->possui_devolucao_pdv);
    ASSERT_TRUE(tela->qrVenda);
    const int seguinte = tela->qrVenda->id_venda;
    // The coalesce turns a missing customer into 0, so having none is a value that can be
    // compared.
    EXPECT_EQ(v(QStringLiteral("select coalesce(cli_001, 0) from venda where ven_001 = %1").arg(seguinte)), "0");
    // A return recorded while that empty sale waits gives it the customer.
    devolucoes.resposta = {1, D("5.00"), 7};
    tela->acAbreDevolucaoExecute();
    EXPECT_EQ(v(QStringLiteral("select cli_001 from venda where ven_001 = %1").arg(seguinte)), "7");
    // A sale that has a customer keeps it.
    banco->executar(QStringLiteral("insert into clientes (emp_001, cli_001, cli_002) values (1, 8, 'JOAO')"));
    devolucoes.resposta = {1, D("1.00"), 8};
    tela->acAbreDevolucaoExecute();
    EXPECT_EQ(v(QStringLiteral("select cli_001 from venda where ven_001 = %1").arg(seguinte)), "7");
    // Not confirmed: nothing changes.
    devolucoes.resposta = {0, D("9.00"), 9};
    tela->acAbreDevolucaoExecute();
    // The confirmed returns since the last closing are 5.00 and 1.00; the 9.00 came with the flag
    // at 0 and is left out. The customer kept for returns is 8, although the sale itself stayed
    // with 7.
    EXPECT_EQ(tela->valor_ultima_devolucao, D("6.00"));
    EXPECT_EQ(tela->id_cliente_devolucao, 8);
}

TEST_F(PDV, CancelamentoDaVenda)
{
    abrir();
    digitar(QStringLiteral("2*101"));
    const int id = tela->qrVenda->id_venda;
    {
        testsupport::RespondedorTeste r;
        r.responderProxima(false);
        tela->acCancelarVendaExecute();
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Confirma o cancelamento da venda atual?")});
        EXPECT_EQ(v(QStringLiteral("select sit_001 from venda")), "0");
    }
    testsupport::RespondedorTeste r;
    // Answers are used in order: Yes for the question, then the acknowledgement of the report,
    // which is why the report is read at position 1.
    r.responderProxima(true);
    r.esperar();  // the cancellation's own report
    tela->acCancelarVendaExecute();
    EXPECT_EQ(r.textos().value(1), QStringLiteral("Venda cancelada com sucesso!"));
    // The sale is kept with status 2 and a reason, not deleted, and the same reason is written on
    // its lines.
    EXPECT_EQ(v(QStringLiteral("select concat_ws('|', sit_001, trim(ven_027)) from venda where ven_001 = %1").arg(id)),
              "2|CANCELAMENTO PDV");
    EXPECT_EQ(v(QStringLiteral("select string_agg(distinct justificativa_cancelamento, ',') from vendaitem")),
              "CANCELAMENTO PDV");
    // No new sale: the next code opens one.
    EXPECT_FALSE(tela->qrVenda);
    EXPECT_EQ(contar(QStringLiteral("venda")), 1);
    digitar(QStringLiteral("2*101"));
    EXPECT_EQ(contar(QStringLiteral("venda where sit_001 = 0")), 1);
}

TEST_F(PDV, SairApagaVendaVaziaEPerguntaComItens)
{
    abrir();
    tela->acAberturaVendaExecute();
    // A sale without lines has nothing to lose: it is deleted without a question, and true tells
    // the caller it may go on.
    EXPECT_TRUE(tela->ConfirmaCancelaVenda());
    EXPECT_EQ(contar(QStringLiteral("venda")), 0);

    digitar(QStringLiteral("2*101"));
    testsupport::RespondedorTeste r;
    r.responderProxima(false);
    tela->Sair();
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("A venda atual está em aberto, gostaria de cancelar?")});
    EXPECT_EQ(contar(QStringLiteral("venda where sit_001 = 0")), 1);
    // The counter screen's open sale of this terminal is continued here too.
    tela.reset();
    // Turns the sale into one of the counter type, still open on this terminal. The new window
    // must pick it up together with its line.
    banco->executar(QStringLiteral("update venda set ven_024 = 'B'"));
    abrir();
    ASSERT_TRUE(tela->qrVenda);
    EXPECT_EQ(tela->qrVendaItem.size(), 1);
}

TEST_F(PDV, TelasAindaNaoEscritasFazemSuaVerificacao)
{
    // SetUp registered scripted screens; removing them brings out what the checkout does when none
    // is registered. The receipt list was never registered, so it needs no call.
    pdv::DefinirConsultaOrcamento(nullptr);
    pdv::DefinirControleDevolucaoConsultaVenda(nullptr);
    bool aceitar = false;
    int senhas = 0;
    QStringList direitos;
    // The confirmation goes through the dialog's own button, so the check of user and rights
    // really runs. With aceitar false it is dismissed like a cancelled prompt.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmConfirmacaoSenha"), [&](QDialog* d) {
        ++senhas;
        auto* c = static_cast<TfrmConfirmacaoSenha*>(d);
        if (!aceitar)
            return int(QDialog::Rejected);
        c->edUsuario->setText(QStringLiteral("GERENTE"));
        c->edSenha->setText(QStringLiteral("G2"));
        c->btConfirmaClick();
        return c->result();
    });
    // Only user 2 gets these rights, so the manager's confirmation has to be the one that lets the
    // action through.
    banco->executar(QStringLiteral("update usuarios set b_acesso_devolucao = true, b_acesso_cpagar_creceber = true "
                                   "where usu_001 = 2"));
    abrir();
    const QString indisponivel = QStringLiteral("Módulo ainda não disponível nesta versão.");
    const struct {
        const char* nome;
        // A pointer to member lets one loop run all the actions. It is applied through tela.get()
        // because unique_ptr has no ->* operator.
        void (TfrmPDV::*acao)();
        bool senha;
    } casos[] = {
        {"orçamento", &TfrmPDV::acImportarOrcamentoExecute, false},
        {"devolução", &TfrmPDV::acAbreDevolucaoExecute, true},
        {"contas a receber", &TfrmPDV::acRecebimentoClienteExecute, true},
        {"cancelamento de cupom", &TfrmPDV::acAbreCancelamentoCupomExecute, false},
        {"vendas fiscais", &TfrmPDV::acAbreCancelamentoSATExecute, false},
        {"menu fiscal", &TfrmPDV::acAbreMenuFiscalECFExecute, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        if (c.senha) {
            // Refused: the creation ends without a word.
            aceitar = false;
            senhas = 0;
            testsupport::RespondedorTeste r;
            EXPECT_TRUE(Aborta([&] { (tela.get()->*c.acao)(); }));
            EXPECT_EQ(senhas, 1);
            EXPECT_TRUE(r.textos().isEmpty());
        }
        aceitar = true;
        senhas = 0;
        testsupport::RespondedorTeste r;
        r.esperar();
        EXPECT_TRUE(Aborta([&] { (tela.get()->*c.acao)(); }));
        // Actions that need a right ask exactly once, and the others do not ask at all before
        // reporting the module as unavailable.
        EXPECT_EQ(senhas, c.senha ? 1 : 0);
        ASSERT_EQ(r.mensagens().size(), 1);
        EXPECT_EQ(r.mensagens()[0].legenda, QStringLiteral("Atenção"));
        EXPECT_EQ(r.mensagens()[0].texto, indisponivel);
    }
    EXPECT_EQ(contar(QStringLiteral("venda")), 0);
    // The receipt list opens in cancel mode.
    ReimpressaoRoteirizada reimpressao;
    pdv::DefinirReimpressaoCupom(&reimpressao);
    tela->acAbreCancelamentoCupomExecute();
    EXPECT_EQ(reimpressao.modos, QStringList{QStringLiteral("C")});
}

// Entry is refused inside the constructor, so no window comes into being. The right is restored
// before the second half, leaving the missing register as the only possible reason there.
TEST_F(PDV, EntradaRecusadaSemDireitoOuSemCaixa)
{
    banco->executar(QStringLiteral("update usuarios set b_acesso_venda_pdv = false"));
    {
        testsupport::RespondedorTeste r;
        r.esperar();
        EXPECT_TRUE(Aborta([&] { abrir(); }));
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Acesso negado para o usuário Usuário CAIXA!")});
    }
    banco->executar(QStringLiteral("update usuarios set b_acesso_venda_pdv = true"));
    Projeto.iIDCaixa = 0;
    testsupport::RespondedorTeste r;
    r.esperar();
    EXPECT_TRUE(Aborta([&] { abrir(); }));
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Não existe caixa aberto para o usuário Usuário CAIXA!")});
}

// Follows the actions from no sale, through an empty one, to one with a line. The first list needs
// a sale to work on and starts disabled; the second is usable without one.
TEST_F(PDV, AcoesEFechamentoSemItens)
{
    abrir();
    EXPECT_TRUE(tela->acAberturaVenda->isEnabled());
    for (QAction* a : {tela->acFecharVenda, tela->acCancelarVenda, tela->acCancelaItem, tela->acDescontoItem,
                       tela->acAbreBuscaCliente})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    for (QAction* a : {tela->acPesquisarItem, tela->acAbreDevolucao, tela->acImportarOrcamento,
                       tela->acConsultarProduto, tela->acRecebimentoCliente, tela->acAbreGaveta})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_EQ(tela->acImportarOrcamento->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(tela->acAbreCancelamentoSAT->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_W));
    EXPECT_EQ(tela->legenda.size(), 14);
    tela->acAberturaVendaExecute();
    EXPECT_FALSE(tela->acAberturaVenda->isEnabled());
    testsupport::RespondedorTeste r;
    r.esperar(3);
    EXPECT_TRUE(Aborta([&] { tela->acAberturaVendaExecute(); }));
    EXPECT_TRUE(Aborta([&] { tela->acFecharVendaExecute(); }));
    digitar(QStringLiteral("2*101"));
    EXPECT_TRUE(Aborta([&] { tela->acDescontoItemExecute(); }));
    // One responder gathers all three refusals, so the order of the texts also shows which call
    // caused which.
    EXPECT_EQ(r.textos(), (QStringList{QStringLiteral("Venda já encontra-se aberta!"),
                                       QStringLiteral("Esta venda não possui itens!"),
                                       QStringLiteral("Ação não permitida!")}));
    // The empty sale was refused before the closing screen was reached.
    EXPECT_EQ(fechamento.aberturas, 0);
    // Not closed: the sale stays.
    fechamento.fechar = false;
    tela->acFecharVendaExecute();
    EXPECT_EQ(fechamento.aberturas, 1);
    EXPECT_EQ(contar(QStringLiteral("venda where sit_001 = 0")), 1);
}

TEST_F(PDV, RedimensionamentoProporcional)
{
    abrir();
    const QRect projeto = tela->GeometriaProjeto(tela->edCodProduto);
    // Without a design rectangle the expected positions would all be zero and the comparisons
    // would prove nothing.
    ASSERT_FALSE(projeto.isNull());
    const struct {
        int largura, altura;
    } tamanhos[] = {{2048, 1536}, {1366, 768}, {800, 600}};
    for (const auto& t : tamanhos) {
        SCOPED_TRACE(t.largura);
        tela->resize(t.largura, t.altura);
        // Qt holds back the resize event of a window that is not shown, so the handler is called
        // by hand.
        tela->FormResize();
        const double rx = double(t.largura) / TfrmPDV::LarguraProjeto;
        const double ry = double(t.altura) / TfrmPDV::AlturaProjeto;
        for (QWidget* w : {static_cast<QWidget*>(tela->edCodProduto), static_cast<QWidget*>(tela->grdItens),
                           static_cast<QWidget*>(tela->pnValores)}) {
            const QRect p = tela->GeometriaProjeto(w);
            // Position and size are each scaled from the design and rounded separately. At 1366 x
            // 768 the factors are about 1.334 and 1, so a design x of 100 becomes 133 while y
            // stays as it is.
            EXPECT_EQ(w->geometry(), QRect(int(std::lround(p.x() * rx)), int(std::lround(p.y() * ry)),
                                           int(std::lround(p.width() * rx)), int(std::lround(p.height() * ry))))
                << w->objectName().toStdString();
        }
    }
    // Comes after the smallest size: landing on exactly twice the design shows that scaling starts
    // from the design each time, so rounding does not build up.
    tela->resize(2048, 1536);
    tela->FormResize();
    EXPECT_EQ(tela->edCodProduto->geometry(), QRect(projeto.x() * 2, projeto.y() * 2, projeto.width() * 2,
                                                    projeto.height() * 2));
}

// The caption depends on two things: the title of the menu window, which decides whether contact
// details appear at all, and the company's reseller columns, which replace the default contact
// when filled.
TEST_F(PDV, LegendaDaTela)
{
    const struct {
        const char* nome;
        const char* principal;
        const char* empresa;  // the reseller columns, SQL
        QString legenda;
    } casos[] = {
        {"revenda", "Kestrunova", "'LOJA DO ZE', '1133334444', '11987654321', 'www.ze.com.br'",
         QStringLiteral("KESTRUNOVA RESTAURANTE  |  LOJA DO ZE FONE: (11)3333-4444 / (11)98765-4321  |  www.ze.com.br")},
        {"sem revenda", "KESTRUNOVA Gestão", "null, null, null, null",
         QStringLiteral("KESTRUNOVA RESTAURANTE  |  Suporte: Talvora FONE: (11) 4000-0000  |  www.talvora.com.br")},
        {"outro produto", "Caixa", "'LOJA DO ZE', null, null, null", QStringLiteral("KESTRUNOVA")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // The four values go in as ready SQL, so a case can pass quoted texts or nulls without
        // further handling.
        banco->executar(QStringLiteral("update empresas set (b_nome_fantasia, b_telefone1, b_telefone2, b_site) = (%1)")
                            .arg(QString::fromUtf8(c.empresa)));
        menu->setWindowTitle(QString::fromUtf8(c.principal));
        abrir();
        // The caption is checked after the show handler, which is called directly because the
        // window is never displayed.
        tela->FormShow();
        EXPECT_EQ(tela->windowTitle(), c.legenda);
        tela.reset();
    }
}

TEST_F(PDV, BalancaComOsPadroesDoPDV)
{
    // Created before the settings are written, since the port the checkout must open is known only
    // once the emulator runs.
    EmuladorBalanca emu;
    // No data bits nor speed set: the PDV takes 8 and 9600.
    GravarConfigLogico(QStringLiteral("CKUTILIZABALANCA"), true, cfg());
    GravarConfigInteiro(QStringLiteral("CBBALANCAMODELO"), 2, cfg());
    GravarConfigTexto(QStringLiteral("CBBALANCAPORTASERIAL"), emu.porta(), cfg());
    GravarConfigInteiro(QStringLiteral("EDBALANCATIMEOUT"), 2000, cfg());
    abrir();
    ASSERT_TRUE(tela->VOZaBAL1);
    // The weight is the quantity; with the quantity fixed the line is written at once.
    emu.responder({QByteArray("\x02" "00450\x03")});
    digitar(QStringLiteral("123"));
    EXPECT_EQ(linhas(), "1:2:0.450:40.00:18.00:0.00");
    // Nothing read: the entry ends and nothing is written.
    emu.responder({QByteArray("\x02" "00000\x03")});
    testsupport::RespondedorTeste r;
    r.esperar();
    tela->edCodProduto->setText(QStringLiteral("123"));
    EXPECT_TRUE(Aborta([&] { tela->edCodProdutoKeyDown(); }));
    EXPECT_FALSE(tela->qrBuscaItem);
    EXPECT_EQ(contar(QStringLiteral("vendaitem")), 1);
    // The setting keeps the weighed quantity editable: the product waits for Enter there.
    GravarConfigLogico(QStringLiteral("CKPERMITEALTERARQUANTIDADEBALANCAPDV"), true, cfg());
    // Reopened so that the screen works under the new setting; the sale is still open, which makes
    // the next line item 2.
    tela.reset();
    abrir();
    emu.responder({QByteArray("\x02" "01000\x03")});
    digitar(QStringLiteral("123"));
    EXPECT_TRUE(tela->b_flag_busca_valida);
    EXPECT_TRUE(tela->edQuantidade->isEnabled());
    EXPECT_EQ(tela->edQuantidade->text(), QStringLiteral("1,000"));
    // The typed quantity wins over the weighed 1.000: 0.900 x 40.00 = 36.00. The field takes a
    // decimal comma, while the database text shows a point.
    tela->edQuantidade->setText(QStringLiteral("0,900"));
    tela->edQuantidadeKeyDown();
    EXPECT_EQ(linhas(), "1:2:0.450:40.00:18.00:0.00,2:2:0.900:40.00:36.00:0.00");
}

}  // namespace
