// The manual stock movement on the real database: a batch of two suppliers and the payables it
// opens, the cost/price/margin link, a row of cost 0, an exit, the single-item mode, a failure that
// posts nothing and keeps the list and the checks of "Incluir Itens" (two terminals moving one item
// is core/tst_MovimentoManual.cpp).
#include "EdicaoNumero.h"
#include "Estoque.h"
#include "FixtureCadastros.h"
#include "MovimentoManual.h"
#include "frmContasPagarInclusao.h"
#include "frmBuscaProdutos.h"
#include "frmMovimentoEstoque.h"

#include <Modal.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QTableWidget>

namespace {

using testsupport::D;

// Each test gets three products, three suppliers and one ingredient. The helpers fill the form as
// a user would, including the signals that Qt sends only for real typing.
class MovimentoEstoque : public TesteCadastros {
protected:
    void SetUp() override
    {
        TesteCadastros::SetUp();
        // The arguments are key, code, cost and price. The codes differ in kind on purpose: two
        // are not numbers, and 333 is a number that is not the product's key.
        produto(1, QStringLiteral("CERV"), "3.00", "6.00");
        produto(2, QStringLiteral("REF-A"), "2.00", "5.00");
        produto(3, QStringLiteral("333"), "1.00", "3.00");
        // Product 1 gets a margin of 100 and sector 2, so its price must follow its cost.
        // Suppliers 1 and 2 have status 4, while supplier 3 has status 3 and must not be found.
        // Ingredient 7 has its own cost and sector.
        banco->executar(QStringLiteral(
            "update materiais set mat_018 = 100, id_setor = 2 where mat_001 = 1;"
            "insert into fornecedor (id_empresa, id_fornecedor, razao_social, nome_fantasia, id_situacao) values "
            "(1, 1, 'DISTRIBUIDORA LTDA', 'DISTRIBUIDORA', 4), (1, 2, 'HORTIFRUTI SA', 'HORTIFRUTI', 4), "
            "(1, 3, 'ANTIGO LTDA', 'ANTIGO', 3);"
            "insert into composicao (id_empresa, id_composicao, codigo_ref, descricao, id_setor, valor_custo, id_situacao) "
            "values (1, 7, 'FAR', 'FARINHA', 2, 4.50, 4);"));
    }
    void TearDown() override
    {
        // The handlers may hold references to a test's local variables, so they are removed before
        // the next test could call them.
        plat::LimparManipuladoresModais();
        TesteCadastros::TearDown();
    }
    // setText does not emit editingFinished, the signal sent when a user leaves the field. Without
    // it the code, supplier or sector would be written but never looked up.
    static void digitar(QLineEdit* e, const QString& texto)
    {
        e->setText(texto);
        emit e->editingFinished();
    }
    // One row: the product code, the supplier, the quantity, the cost and price typed (empty keeps
    // the product's), and the sector.
    static void incluir(TfrmMovimentoEstoque& f, const QString& codigo, const QString& fornecedor, const QString& qtde,
                        const QString& custo = {}, const QString& venda = {}, const QString& setor = {})
    {
        // The code goes first because looking it up fills in the product's cost, price and sector.
        // Typed values have to come after it or they would be overwritten.
        digitar(f.edCodigo, codigo);
        digitar(f.edFornecedor, fornecedor);
        f.edQuantidade->setText(qtde);
        if (!custo.isEmpty()) {
            f.edCusto->setText(custo);
            // setText emits textChanged but not textEdited, and the link between cost, price and
            // margin runs on textEdited.
            emit f.edCusto->textEdited(custo);
        }
        // The price comes after the cost, since a new cost may move the price and would undo one
        // typed earlier.
        if (!venda.isEmpty()) {
            f.edVenda->setText(venda);
            emit f.edVenda->textEdited(venda);
        }
        if (!setor.isEmpty())
            digitar(f.edSetor, setor);
        f.btIncluirClick();
    }
};

TEST_F(MovimentoEstoque, LoteDeDoisFornecedoresAbreContasAPagar)
{
    testsupport::RespondedorTeste r;
    // Key 0 opens the batch mode, where rows of several products can be listed. The lower case
    // letter must be taken like the capital one.
    TfrmMovimentoEstoque f(nullptr, 0, QStringLiteral("m"));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Movimento de Estoque"));
    EXPECT_FALSE(f.movimento_unico);
    EXPECT_FALSE(f.ckComposicao->isHidden());
    // Product 1 has a margin of 100, so a cost of 3.50 makes the price 7.00, and 10 units come to
    // 35.00.
    incluir(f, QStringLiteral("CERV"), QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("3,50"));
    // Product code not a number: the row keeps its key.
    incluir(f, QStringLiteral("REF-A"), QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("0,00"), {},
            QStringLiteral("1"));
    incluir(f, QStringLiteral("333"), QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("1,25"));
    // Stops the test on a wrong count, since the rows are read by index below.
    ASSERT_EQ(f.cdEntradaItens.size(), 3);
    EXPECT_EQ(f.grItens->rowCount(), 3);
    EXPECT_EQ(f.grItens->item(0, 0)->text(), QStringLiteral("DISTRIBUIDORA"));
    EXPECT_EQ(f.grItens->item(0, 5)->text(), QStringLiteral("COZINHA"));  // the product's own sector
    EXPECT_EQ(f.grItens->item(0, 9)->text(), QStringLiteral("35,00"));
    // In the list id_material is the typed code as a number, 0 when it is not one, and id_produto
    // is the product's key. In the table movimentoestoque, id_material holds the key instead, so
    // the two must not be mixed up.
    EXPECT_EQ(f.cdEntradaItens.at(1).id_material, 0);
    EXPECT_EQ(f.cdEntradaItens.at(1).id_produto, 2);
    EXPECT_EQ(f.cdEntradaItens.at(2).id_material, 333);
    // The price follows the cost with the margin of 100%.
    EXPECT_EQ(f.cdEntradaItens.at(0).valor_venda, D("7.00"));
    // The supplier stays for the next row.
    EXPECT_EQ(f.edFornecedor->text(), QStringLiteral("2"));

    // Starts at a value that no supplier has, so the check below also fails if the payables form
    // never opens.
    int fornecedor = -1;
    plat::Decimal total;
    // The handler reads what the payables form was given and then cancels it. The stock is already
    // posted by then, so cancelling must not take it back.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmContasPagarInclusao"), [&](QDialog* d) {
        auto* c = static_cast<TfrmContasPagarInclusao*>(d);
        fornecedor = c->edFornecedor->text().toInt();
        total = c->edValorNota->valor();
        return int(QDialog::Rejected);
    });
    // The success message is announced and the question is answered with yes, which is what opens
    // the payables form.
    r.esperar();
    r.responderProxima(true);
    EXPECT_TRUE(f.btConfirmaClick());
    EXPECT_EQ(r.textos(), (QStringList{QStringLiteral("Movimento de estoque inserido com sucesso!"),
                                       QStringLiteral("Essa entrada gerou cobrança?")}));
    EXPECT_EQ(r.mensagens().at(1).legenda, QStringLiteral("Pergunta..."));
    // Supplier 2 is the one left in the field by the last rows, while the total takes in the rows
    // of both suppliers.
    EXPECT_EQ(fornecedor, 2);
    EXPECT_EQ(total, D("37.50"));  // 35.00 + 2.50; the row of cost 0 is left out
    // The list is emptied after posting, so confirming again cannot post the same rows twice.
    EXPECT_TRUE(f.cdEntradaItens.isEmpty());
    EXPECT_EQ(f.grItens->rowCount(), 0);
    // Each part reads product@sector=quantity. Product 1 went to its own sector 2, and product 2
    // to the sector typed for it.
    EXPECT_EQ(estoques(), QStringLiteral("1@2=10.000,2@1=4.000,3@1=2.000"));
    // Cost 0 leaves the product's cost alone; a positive one is stored.
    EXPECT_EQ(valor(QStringLiteral("select string_agg(mat_001 || ':' || mat_012 || ':' || mat_008, ',' order by mat_001) "
                                   "from materiais")),
              QStringLiteral("1:3.50:7.00,2:2.00:5.00,3:1.25:3.00"));
    // Each part reads product, movement type, supplier, then sector: 1E1:2 is an entry of product
    // 1 from supplier 1 into sector 2. The row of cost 0 is posted like the others.
    EXPECT_EQ(valor(QStringLiteral("select string_agg(id_material || tipo_movimento || id_fornecedor || ':' || id_setor, "
                                   "',' order by id_movimentoestoque) from movimentoestoque")),
              QStringLiteral("1E1:2,2E2:1,3E2:1"));
}

TEST_F(MovimentoEstoque, SaidaTambemPerguntaEUnicoFecha)
{
    testsupport::RespondedorTeste r;
    {
        TfrmMovimentoEstoque f(nullptr, 0, QStringLiteral("M"));
        // The form starts as an entry, so the exit has to be chosen before the row is included.
        f.rbSaida->setChecked(true);
        incluir(f, QStringLiteral("CERV"), QStringLiteral("1"), QStringLiteral("2"));
        r.esperar();
        r.responderProxima(false);
        EXPECT_TRUE(f.btConfirmaClick());
        EXPECT_EQ(r.textos().last(), QStringLiteral("Essa entrada gerou cobrança?"));
        // There was no stock to take from: an exit is not blocked by the balance, which goes down
        // to -2.000.
        EXPECT_EQ(estoques(), QStringLiteral("1@2=-2.000"));
    }
    // Clears the boxes of the first form; the later check that there were none would fail
    // otherwise.
    r.limpar();
    {
        // One product, from its register: one batch, and the form closes without a question.
        TfrmMovimentoEstoque f(nullptr, 3, QStringLiteral("M"));
        // A key other than 0 fixes the item: the code is filled in and locked, and confirming
        // closes the form.
        EXPECT_TRUE(f.movimento_unico);
        EXPECT_FALSE(f.edCodigo->isEnabled());
        EXPECT_EQ(f.edCodigo->text(), QStringLiteral("333"));
        EXPECT_EQ(f.lbProduto->text(), QStringLiteral("PRODUTO 3"));
        digitar(f.edFornecedor, QStringLiteral("1"));
        f.edQuantidade->setText(QStringLiteral("5"));
        f.btIncluirClick();
        EXPECT_TRUE(f.btConfirmaClick());
        EXPECT_EQ(f.result(), int(QDialog::Accepted));
        EXPECT_TRUE(r.mensagens().isEmpty());
    }
    {
        // An ingredient: its cost and sector, price and margin 0; no composition choice.
        TfrmMovimentoEstoque f(nullptr, 7, QStringLiteral("c"));
        EXPECT_TRUE(f.ckComposicao->isHidden());
        EXPECT_EQ(f.cbTipoItem->currentText(), QStringLiteral("MATÉRIA PRIMA"));
        EXPECT_EQ(f.edCodigo->text(), QStringLiteral("7"));
        // The same argument that was a product key above is an ingredient key here, because the
        // letter is c. The values come from composicao.
        EXPECT_EQ(f.edCusto->valor(), D("4.50"));
        EXPECT_EQ(f.edVenda->valor(), D("0"));
        EXPECT_EQ(f.edMargem->valor(), D("0"));
        EXPECT_EQ(f.edSetor->text(), QStringLiteral("2"));
        EXPECT_EQ(f.lbSetor->text(), QStringLiteral("COZINHA"));
        digitar(f.edFornecedor, QStringLiteral("1"));
        f.edQuantidade->setText(QStringLiteral("3"));
        f.btIncluirClick();
        EXPECT_TRUE(f.btConfirmaClick());
    }
    // Ingredients have a stock table of their own, and the product balances checked next are the
    // same as before this entry.
    EXPECT_EQ(valor(QStringLiteral("select id_setor || '=' || quantidade from setor_estoque_composicao where id_composicao = 7")),
              QStringLiteral("2=3.000"));
    EXPECT_EQ(estoques(), QStringLiteral("1@2=-2.000,3@1=5.000"));
    // A preset that does not exist: the form is not created.
    r.esperar();
    // The constructor throws, so there is no form to use. ExecutarComando turns the exception into
    // a box and returns false.
    EXPECT_FALSE(plat::ExecutarComando([] { TfrmMovimentoEstoque f(nullptr, 99, QStringLiteral("M")); }));
    EXPECT_EQ(r.textos().last(), QStringLiteral("Item não encontrado!"));
    // Without the right neither.
    banco->executar(QStringLiteral("update usuarios set b_alteracao_estoque = false"));
    r.esperar();
    // Here too the constructor refuses, this time before any item is involved, as key 0 shows.
    EXPECT_FALSE(plat::ExecutarComando([] { TfrmMovimentoEstoque f(nullptr, 0, QStringLiteral("M")); }));
    EXPECT_EQ(r.textos().last(), QStringLiteral("Acesso negado para o usuário Usuário GERENTE!"));
}

TEST_F(MovimentoEstoque, FalhaNaTerceiraLinhaNaoPostaNada)
{
    testsupport::RespondedorTeste r;
    TfrmMovimentoEstoque f(nullptr, 0, QStringLiteral("M"));
    // The new cost of 9,00 matters for the end of the test: the first row also changes the
    // product, and that change has to be undone along with the stock.
    incluir(f, QStringLiteral("CERV"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("9,00"));
    incluir(f, QStringLiteral("REF-A"), QStringLiteral("1"), QStringLiteral("1"));
    incluir(f, QStringLiteral("333"), QStringLiteral("1"), QStringLiteral("1"));
    ASSERT_EQ(f.cdEntradaItens.size(), 3);
    // Only product 3 is refused, and it is the last row, so two rows have gone through when the
    // error comes.
    banco->executar(QStringLiteral(
        "create function tst_falha_mov() returns trigger language plpgsql as $$ begin "
        "if new.id_material = 3 then raise exception 'movimento recusado'; end if; return new; end $$;"
        "create trigger tst_falha before insert on movimentoestoque for each row execute function tst_falha_mov();"));
    r.esperar();
    // Unlike the constructor, btConfirmaClick deals with the error itself: it shows the box and
    // returns false, with no need for ExecutarComando.
    EXPECT_FALSE(f.btConfirmaClick());
    ASSERT_EQ(r.mensagens().size(), 1);
    EXPECT_TRUE(r.mensagens().at(0).texto.contains(QStringLiteral("movimento recusado")));
    EXPECT_EQ(f.cdEntradaItens.size(), 3);
    EXPECT_EQ(f.grItens->rowCount(), 3);
    EXPECT_EQ(valor(QStringLiteral("select count(*) from movimentoestoque")), QStringLiteral("0"));
    EXPECT_EQ(estoques(), QString());
    // Still the cost from SetUp: the 9,00 of the first row was rolled back with the rest.
    EXPECT_EQ(valor(QStringLiteral("select mat_012 from materiais where mat_001 = 1")), QStringLiteral("3.00"));
    // The cause gone, the same list posts.
    banco->executar(QStringLiteral("drop trigger tst_falha on movimentoestoque"));
    r.limpar();
    r.esperar();
    r.responderProxima(false);
    EXPECT_TRUE(f.btConfirmaClick());
    // One unit of each product and not two, so the failed try left nothing that is counted again.
    EXPECT_EQ(estoques(), QStringLiteral("1@2=1.000,2@1=1.000,3@1=1.000"));
}

TEST_F(MovimentoEstoque, VerificacoesDeIncluirECampos)
{
    testsupport::RespondedorTeste r;
    TfrmMovimentoEstoque f(nullptr, 0, QStringLiteral("M"));
    // A code that is not found gives two boxes: one on leaving the field, one from Incluir, which
    // then sees no item. The same holds for suppliers and sectors. Supplier 3 exists but has
    // status 3, so it is reported as not found.
    const struct {
        const char* codigo;
        const char* fornecedor;
        const char* qtde;
        const char* setor;
        QStringList mensagens;
    } casos[] = {
        {"", "1", "1", "", {QStringLiteral("Não foi informado o produto!")}},
        {"NAO EXISTE", "1", "1", "", {QStringLiteral("Produto não encontrado!"), QStringLiteral("Não foi informado o produto!")}},
        {"CERV", "1", "0", "", {QStringLiteral("Quantidade inválida!")}},
        {"CERV", "", "1", "", {QStringLiteral("Não foi informado o fornecedor!")}},
        {"CERV", "X1", "1", "", {QStringLiteral("Codigo de fornecedor inválido!"), QStringLiteral("Não foi informado o fornecedor!")}},
        {"CERV", "3", "1", "", {QStringLiteral("Fornecedor não encontrado!"), QStringLiteral("Não foi informado o fornecedor!")}},
        {"CERV", "1", "1", "9", {QStringLiteral("Setor não encontrado!"), QStringLiteral("Setor não encontrado!")}},
        {"CERV", "1", "1", "ab", {QStringLiteral("Código inválido!"), QStringLiteral("Setor não encontrado!")}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.codigo) + "/" + c.fornecedor + "/" + c.qtde + "/" + c.setor);
        r.limpar();
        // The number of boxes is given because the cases differ: one when only Incluir complains,
        // two when the field complains first.
        r.esperar(int(c.mensagens.size()));
        digitar(f.edCodigo, QString::fromUtf8(c.codigo));
        digitar(f.edFornecedor, QString::fromUtf8(c.fornecedor));
        f.edQuantidade->setText(QString::fromUtf8(c.qtde));
        // Left untouched when empty, so the sector that came with the product stays and the case
        // fails for its own reason.
        if (*c.setor)
            digitar(f.edSetor, QString::fromUtf8(c.setor));
        f.btIncluirClick();
        EXPECT_EQ(r.textos(), c.mensagens);
        // The form is the same for all the cases, so this also shows that no earlier refusal left
        // a row behind.
        EXPECT_TRUE(f.cdEntradaItens.isEmpty());
    }
    // The typed quantity refuses a minus sign.
    f.edQuantidade->setText(QString());
    f.edQuantidade->setFocus();
    // Real key presses are needed here: they pass through the field's input check, which setText
    // goes around. The minus is dropped and the 5 is kept.
    QTest::keyClicks(f.edQuantidade, QStringLiteral("-5"));
    EXPECT_EQ(f.edQuantidade->text(), QStringLiteral("5"));
}

TEST_F(MovimentoEstoque, F2AbreABuscaDeProdutos)
{
    testsupport::RespondedorTeste r;
    TfrmMovimentoEstoque f(nullptr, 0, QStringLiteral("M"));
    int buscas = 0;
    // The handler plays a user who picks CERV in the search; it fills in the returned value and
    // accepts without showing the dialog.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmBuscaProdutos"), [&](QDialog* d) {
        ++buscas;
        auto* b = static_cast<TfrmBuscaRegistro*>(d);
        b->valor_retorno = QStringLiteral("CERV");
        b->Tag = 1;
        return int(QDialog::Accepted);
    });
    ASSERT_NE(f.acInserirItem, nullptr);
    EXPECT_EQ(f.acInserirItem->text(), QStringLiteral("Inserir item [F2]"));
    EXPECT_EQ(f.acInserirItem->shortcut(), QKeySequence(Qt::Key_F2));
    // In Qt a shortcut works only while its action belongs to a widget, so creating the action
    // with the right key is not enough.
    EXPECT_TRUE(f.actions().contains(f.acInserirItem));
    f.acInserirItem->trigger();
    EXPECT_EQ(buscas, 1);
    EXPECT_EQ(f.edCodigo->text(), QStringLiteral("CERV"));
    // The returned code was also looked up, as the key 1 shows; the test itself sent no
    // editingFinished.
    EXPECT_EQ(f.id_produto, 1);
    EXPECT_TRUE(r.textos().isEmpty());
}

TEST_F(MovimentoEstoque, RegraCustoPrecoMargem)
{
    // The letter says which value was typed: C cost, P price, M margin. Cost 5.00 with margin 50
    // gives 5.00 x 1.50 = 7.50. Price 4.00 over cost 3.00 gives 1.00 / 3.00 = 33.33 after
    // rounding. Margin 25 over cost 4.00 gives 5.00, and margin 0 makes the price equal to the
    // cost. With a cost of 0 there is nothing to divide by, so typing a price leaves the margin
    // alone.
    const struct {
        char campo;
        const char* custo;
        const char* venda;
        const char* margem;
        const char* vendaEsperada;
        const char* margemEsperada;
    } casos[] = {
        {'C', "4.00", "6.00", "50", "6.00", "50"},       // with a margin the price follows
        {'C', "5.00", "6.00", "50", "7.50", "50"},
        {'C', "4.00", "6.00", "0", "6.00", "50.00"},     // margin 0: the margin follows the price
        {'C', "0", "6.00", "30", "6.00", "30"},          // cost 0 changes nothing
        {'P', "4.00", "5.00", "10", "5.00", "25.00"},
        {'P', "3.00", "4.00", "10", "4.00", "33.33"},
        {'P', "0", "5.00", "10", "5.00", "10"},
        {'M', "4.00", "1.00", "25", "5.00", "25"},
        {'M', "4.00", "1.00", "0", "4.00", "0"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(1, c.campo) + " " + c.custo + " " + c.venda + " " + c.margem);
        const estoque::TValoresItem v = estoque::RecalcularValores(c.campo, {D(c.custo), D(c.venda), D(c.margem)});
        EXPECT_EQ(v.venda, D(c.vendaEsperada));
        EXPECT_EQ(v.margem, D(c.margemEsperada));
    }
    // In the form the link runs only with an item chosen.
    testsupport::RespondedorTeste r;
    TfrmMovimentoEstoque f(nullptr, 0, QStringLiteral("M"));
    // No item has been chosen yet, so the typed cost must leave the price field empty.
    f.edCusto->setText(QStringLiteral("4,00"));
    emit f.edCusto->textEdited(f.edCusto->text());
    EXPECT_EQ(f.edVenda->text(), QString());
    digitar(f.edCodigo, QStringLiteral("REF-A"));  // cost 2, price 5, margin 0
    f.edCusto->setText(QStringLiteral("4,00"));
    emit f.edCusto->textEdited(f.edCusto->text());
    // The margin was 0, so the price of 5 stays and the margin is worked out: (5 - 4) / 4 = 25%.
    EXPECT_EQ(f.edMargem->valor(), D("25.00"));
    EXPECT_EQ(f.edVenda->valor(), D("5.00"));
}

}  // namespace
