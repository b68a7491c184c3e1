// The split-item composer driven without a screen: parts read by code, refusals with their messages
// and focus, sizes asked once per item, the 70 percent rule, notes, the product search, keys, and
// Tag and the parts as the caller reads them.
#include "../app/FixtureApp.h"
#include "frmVendaItemFracionado.h"
#include "frmVendaSelecaoTamanho.h"

#include <frmBuscaRegistro.h>

#include <Abortar.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <memory>

using plat::Decimal;

#include <DecimalTeste.h>

namespace {

using testsupport::D;

// Delivers the key press straight to the widget and returns once it has been handled, so a test
// can check the result on the next line. sendEvent does not take ownership, which is why the event
// can live on the stack. No key release is sent.
void tecla(QWidget* w, int k)
{
    QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Fixture shared by the tests below. It fills the database with a small menu and drives the
// composer through its public widgets and handlers. Expected prices are worked out from the rows
// inserted in SetUp, so changing a row there changes the figures in several tests.
class VendaItemFracionado : public TesteApp {
protected:
    void SetUp() override
    {
        // The base set-up must come first, because the lines after it already use its helpers and
        // the database.
        TesteApp::SetUp();
        inserirEmpresa(1, QStringLiteral("PIZZARIA"));
        inserirEmpresa(2, QStringLiteral("OUTRA"));
        // Company 1 is the current one, which is what makes product 900, owned by company 2, one
        // that must not be found.
        Projeto.iEmp = 1;
        // Each product serves a case: 102 has no printer code, 103 is in the second category, 106
        // is not on sale, 107 costs zero, 110 has another status and 900 belongs to another
        // company. Products 201 and 202 are sold by size. Their base price of 99.00 appears in no
        // expected value, so it would show up if the size price were ignored. 201 has no price for
        // GG.
        banco->executar(QStringLiteral(
            "insert into desc_tamanho_material values (1, 'Pequena', 'Média', 'Grande', 'Gigante', 'Família');"
            "insert into categoria (emp_001, cat_001, cat_002, sit_001) values (1, 1, 'PIZZAS SALGADAS', 4), "
            "(1, 2, 'PIZZAS DOCES', 4);"
            "insert into unidades (emp_001, uni_001, uni_002, uni_003, sit_001) values (1, 1, 'UNIDADE', 'UN', 4);"
            "insert into materiais (emp_001, mat_001, mat_003, mat_004, cat_001, uni_001, sit_001, disponivel, mat_008, "
            "  mat_021, b_venda_tamanho, tamanho_padrao, valor_tam_p, valor_tam_m, valor_tam_g, valor_tam_gg, valor_tam_extra) values "
            "(1, 1, 'CALABRESA', '101', 1, 1, 4, true, 40.00, 2, false, null, null, null, null, null, null),"
            "(1, 2, 'MUSSARELA', '102', 1, 1, 4, true, 30.00, null, false, null, null, null, null, null, null),"
            "(1, 3, 'CHOCOLATE', '103', 2, 1, 4, true, 30.00, 3, false, null, null, null, null, null, null),"
            "(1, 4, 'ATUM', '104', 1, 1, 4, true, 35.00, 2, false, null, null, null, null, null, null),"
            "(1, 5, 'BACON', '105', 1, 1, 4, true, 36.00, 2, false, null, null, null, null, null, null),"
            "(1, 6, 'FORA DO CARDAPIO', '106', 1, 1, 4, false, 30.00, 2, false, null, null, null, null, null, null),"
            "(1, 7, 'SEM PRECO', '107', 1, 1, 4, true, 0.00, 2, false, null, null, null, null, null, null),"
            "(1, 8, 'PORTUGUESA', '201', 1, 1, 4, true, 99.00, 2, true, 'M', 25.00, 35.00, 45.00, null, 60.00),"
            "(1, 9, 'FRANGO', '202', 1, 1, 4, true, 99.00, 2, true, 'G', 28.00, 38.00, 48.00, 58.00, null),"
            "(1, 10, 'INATIVA', '110', 1, 1, 3, true, 20.00, 2, false, null, null, null, null, null, null),"
            "(2, 11, 'DE OUTRA EMPRESA', '900', null, null, 4, true, 20.00, 2, false, null, null, null, null, null, null);"));
    }

    // The order of the flags differs from the constructor's, where the price right comes first.
    // Here composer(true) prices by the dearest part and composer(false, true) turns on the 70
    // percent rule.
    static std::unique_ptr<TfrmVendaItemFracionado> composer(bool maior = false, bool regra70 = false,
                                                             bool habilitaValor = true)
    {
        return std::make_unique<TfrmVendaItemFracionado>(nullptr, habilitaValor, maior, regra70);
    }

    // Types a code, leaves the field and presses the add button; false when the action was refused.
    static bool inserir(TfrmVendaItemFracionado& f, const QString& codigo)
    {
        f.edCodProduto->setText(codigo);
        // Both handlers run inside one command. When reading the code is refused, the lambda is
        // left at once and the button handler does not run, so an unknown code gives one message
        // and not two.
        return plat::ExecutarComando([&] {
            f.edCodProdutoExit();
            f.btInserirClick();
        });
    }

    // The size chooser answers with `codigo` (cancels when empty) and counts how often it was asked.
    void responderTamanho(const QString& codigo, QString* padraoVisto = nullptr)
    {
        // The handler is looked up by the dialog's class name, and registering again replaces the
        // previous answer, which lets one test change its answer midway. It keeps `this` and the
        // padraoVisto pointer, so both must still exist whenever the chooser is asked.
        plat::RegistrarManipuladorModal(QStringLiteral("TfrmVendaSelecaoTamanho"), [this, codigo, padraoVisto](QDialog* d) {
            auto* t = static_cast<TfrmVendaSelecaoTamanho*>(d);
            // Counted before answering, so a cancelled question counts as well.
            ++perguntasTamanho;
            // Read before any row is selected, so it records the row on which the composer opened
            // the chooser.
            if (padraoVisto)
                *padraoVisto = t->qrTamanhoMaterial.at(t->LinhaAtual()).tamanho;
            if (codigo.isEmpty()) {
                t->btCancelarClick();
                return int(QDialog::Rejected);
            }
            // If no row has the requested size, the current row stays as it was and is the one
            // confirmed.
            for (int i = 0; i < t->qrTamanhoMaterial.size(); ++i)
                if (t->qrTamanhoMaterial.at(i).tamanho == codigo)
                    t->DefinirLinhaAtual(i);
            t->btConfirmarClick();
            return t->result();
        });
    }

    // Returns the text of one grid column from top to bottom. A missing cell gives an empty
    // string, so the list always has one entry per row. The columns used here are 0 number, 1
    // description, 2 size, 3 quantity and 4 unit price; column 5 holds the delete button.
    static QStringList coluna(const TfrmVendaItemFracionado& f, int c)
    {
        QStringList r;
        for (int i = 0; i < f.grdItens->rowCount(); ++i)
            r << (f.grdItens->item(i, c) ? f.grdItens->item(i, c)->text() : QString());
        return r;
    }

    // Googletest builds a new fixture object for each test, so this starts at zero every time and
    // adds up over all the composers in one test.
    int perguntasTamanho = 0;
};

// Default pricing: each part contributes its own price times its share, so 40.00 and 30.00 in
// halves give 20.00 + 15.00 = 35.00.
TEST_F(VendaItemFracionado, CompoeDuasPartesPorParte)
{
    auto f = composer();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Inserir Item Fracionado"));
    EXPECT_EQ(f->lbValorItem->text(), QStringLiteral("R$ 0,00"));
    EXPECT_EQ(f->btInserir->toolTip(), QStringLiteral("Inserir item"));

    f->edCodProduto->setText(QStringLiteral("101"));
    // Leaving the code field is enough to read the product; nothing is added until the button
    // handler runs.
    ASSERT_TRUE(plat::ExecutarComando([&] { f->edCodProdutoExit(); }));
    EXPECT_TRUE(f->qrBuscaItem.emEdicao());
    EXPECT_EQ(f->lbDescricaoProduto->text(), QStringLiteral("CALABRESA"));
    EXPECT_EQ(f->edValor->text(), QStringLiteral("40,00"));
    EXPECT_TRUE(f->edValor->isReadOnly());  // a product being read keeps its price
    EXPECT_EQ(f->qrBuscaItem.unidade, QStringLiteral("UNIDADE"));
    // Adding a part also clears the form for the next one: code emptied, product closed, price
    // unlocked and focus back on the code. A single part counts as the whole item, hence 40,00.
    ASSERT_TRUE(plat::ExecutarComando([&] { f->btInserirClick(); }));
    EXPECT_TRUE(f->edCodProduto->text().isEmpty());
    EXPECT_FALSE(f->qrBuscaItem.aberta());
    EXPECT_FALSE(f->edValor->isReadOnly());
    // The window's own focusWidget() is used because it remembers the focused child even when the
    // window is neither shown nor active.
    EXPECT_EQ(f->focusWidget(), f->edCodProduto);
    EXPECT_EQ(f->lbValorItem->text(), QStringLiteral("R$ 40,00"));

    ASSERT_TRUE(inserir(*f, QStringLiteral("102")));
    EXPECT_EQ(f->lbValorItem->text(), QStringLiteral("R$ 35,00"));
    EXPECT_EQ(f->ValorItem(), D("35.00"));
    ASSERT_EQ(f->cdsItens.size(), 2);
    const TItemFracionado& a = f->cdsItens[0];
    EXPECT_EQ(a.nro_item, 1);
    EXPECT_EQ(a.id_material, 1);
    EXPECT_EQ(a.descricao, QStringLiteral("CALABRESA"));
    EXPECT_EQ(a.cod_ref, QStringLiteral("101"));
    EXPECT_EQ(a.cod_impressora, 2);
    EXPECT_EQ(a.id_categoria, 1);
    // The first part went in as the whole item; adding the second brought it down to one half.
    EXPECT_EQ(a.quantidade, D("0.5"));
    EXPECT_EQ(a.valor_unit, D("40.00"));
    EXPECT_EQ(a.valor_unit_ref, D("40.00"));
    EXPECT_EQ(a.valor_fracionado, D("20.00"));
    EXPECT_TRUE(a.tamanho.isEmpty());
    const TItemFracionado& b = f->cdsItens[1];
    EXPECT_EQ(b.nro_item, 2);
    EXPECT_EQ(b.cod_impressora, 0);  // no printer code on the product
    EXPECT_EQ(b.valor_fracionado, D("15.00"));
    EXPECT_EQ(coluna(*f, 0), (QStringList{"1", "2"}));
    EXPECT_EQ(coluna(*f, 1), (QStringList{"CALABRESA", "MUSSARELA"}));
    EXPECT_EQ(coluna(*f, 3), (QStringList{"0,500", "0,500"}));
    EXPECT_EQ(coluna(*f, 4), (QStringList{"40,00", "30,00"}));
    // The index counts from zero, so this is the part just added, while nro_item counts from one.
    EXPECT_EQ(f->ItemAtual(), 1);

    f->btConfirmarClick();
    EXPECT_EQ(f->Tag, 1);
    EXPECT_EQ(f->result(), int(QDialog::Accepted));
}

TEST_F(VendaItemFracionado, PelaMaiorPartePrecoDaMaior)
{
    auto f = composer(true);
    ASSERT_TRUE(inserir(*f, QStringLiteral("102")));
    ASSERT_TRUE(inserir(*f, QStringLiteral("101")));
    EXPECT_EQ(f->lbValorItem->text(), QStringLiteral("R$ 40,00"));
    for (const auto& p : f->cdsItens) {
        EXPECT_EQ(p.valor_unit, D("40.00"));
        EXPECT_EQ(p.valor_fracionado, D("20.00"));
    }
    // Removing the most expensive part takes its price away with it.
    f->DefinirItemAtual(1);
    // ExcluirItem removes the current part, so the row has to be chosen first. The remaining part
    // must go back from 40.00 to its own 30.00, which requires its original price to be kept apart
    // from the charged one.
    f->ExcluirItem();
    ASSERT_EQ(f->cdsItens.size(), 1);
    EXPECT_EQ(f->cdsItens[0].valor_unit, D("30.00"));
    ASSERT_TRUE(inserir(*f, QStringLiteral("104")));
    EXPECT_EQ(f->lbValorItem->text(), QStringLiteral("R$ 35,00"));

    // Three parts: the shares in cents add up to the price shown.
    ASSERT_TRUE(inserir(*f, QStringLiteral("105")));
    EXPECT_EQ(f->lbValorItem->text(), QStringLiteral("R$ 36,00"));
    QStringList partes;
    for (const auto& p : f->cdsItens)
        partes << p.valor_fracionado.paraTexto();
    // The shares come from dividing the price, 36.00 / 3 = 12.00, and not from the rounded
    // quantity: 0.333 x 36.00 would give 11.99 for each part.
    EXPECT_EQ(partes, (QStringList{"12.00", "12.00", "12.00"}));
    EXPECT_EQ(coluna(*f, 3), (QStringList{"0,333", "0,333", "0,333"}));
}

// Runs each refusal in a new composer and checks that it shows exactly one message, adds no part
// and leaves the focus on the field to correct.
TEST_F(VendaItemFracionado, RecusasComSuasMensagens)
{
    // `foco` holds a widget's objectName, and `codigoLimpo` tells whether the refusal erases the
    // typed code. A code that was not found is erased; one refused for its price, for repetition
    // or for the four-part limit stays. With an empty code, leaving the field passes silently and
    // the refusal comes from the add button.
    const struct {
        const char* nome;
        QStringList antes;  // parts added first
        const char* codigo;
        const char* mensagem;
        const char* foco;
        bool codigoLimpo;
    } casos[] = {
        {"código inexistente", {}, "999", "Produto não encontrado!", "edCodProduto", true},
        {"produto indisponível", {}, "106", "Produto não encontrado!", "edCodProduto", true},
        {"produto de outra empresa", {}, "900", "Produto não encontrado!", "edCodProduto", true},
        {"nenhum produto", {}, "", "Não foi informado nenhum item a adicionar!", "edCodProduto", false},
        {"preço zero", {}, "107", "Valor unitário inválido!", "edValor", false},
        {"produto repetido", {"101"}, "101", "Item já informado!", "edCodProduto", false},
        {"quinta parte", {"101", "102", "103", "104"}, "105", "Não é possível informar mais itens!", "edCodProduto", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        auto f = composer();
        for (const auto& codigo : c.antes)
            ASSERT_TRUE(inserir(*f, codigo));
        // Taken after the preparatory parts are in, so the later comparison shows that the refused
        // one was not added.
        const auto antes = f->cdsItens.size();
        testsupport::RespondedorTeste r;
        r.esperar();
        EXPECT_FALSE(inserir(*f, QString::fromLatin1(c.codigo)));
        ASSERT_EQ(r.mensagens().size(), 1);
        EXPECT_EQ(r.mensagens()[0].texto, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(r.mensagens()[0].legenda, QStringLiteral("Atenção"));
        EXPECT_EQ(r.mensagens()[0].icone, plat::Icone::Informacao);
        EXPECT_EQ(f->cdsItens.size(), antes);
        // Stops here when nothing has the focus, since the next line dereferences the pointer.
        ASSERT_TRUE(f->focusWidget());
        EXPECT_EQ(f->focusWidget()->objectName(), QString::fromLatin1(c.foco));
        // The second condition covers the empty code, where the field is blank although nothing
        // cleared it.
        EXPECT_EQ(f->edCodProduto->text().isEmpty(), c.codigoLimpo || !*c.codigo);
    }
}

TEST_F(VendaItemFracionado, FocoNaConfirmacaoComQuatroPartesEConfirmacaoComUmaRecusada)
{
    auto f = composer();
    for (const char* codigo : {"101", "102", "103"}) {
        ASSERT_TRUE(inserir(*f, QString::fromLatin1(codigo)));
        EXPECT_EQ(f->focusWidget(), f->edCodProduto);
    }
    // Four parts is the limit, so the focus moves on to the confirm button instead of returning to
    // the code. The price is (40 + 30 + 30 + 35) / 4 = 33.75.
    ASSERT_TRUE(inserir(*f, QStringLiteral("104")));
    EXPECT_EQ(f->focusWidget(), f->btConfirmar);
    EXPECT_EQ(f->lbValorItem->text(), QStringLiteral("R$ 33,75"));

    auto g = composer();
    ASSERT_TRUE(inserir(*g, QStringLiteral("101")));
    // Moves the focus off the code field, so that finding it there later proves the refusal put it
    // back.
    g->btCancelar->setFocus();
    testsupport::RespondedorTeste r;
    r.esperar();
    g->btConfirmarClick();
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("É necessário informar pelo menos dois itens!")});
    EXPECT_EQ(g->Tag, 0);
    EXPECT_NE(g->result(), int(QDialog::Accepted));
    EXPECT_EQ(g->focusWidget(), g->edCodProduto);

    // After a refused confirmation the dialog can still be cancelled, and Tag stays 0 so the
    // caller does not take the parts.
    g->btCancelarClick();
    EXPECT_EQ(g->Tag, 0);
    EXPECT_EQ(g->result(), int(QDialog::Rejected));
}

// The size belongs to the whole item. The first sized part asks for it, and later parts follow it
// until the composer is empty again.
TEST_F(VendaItemFracionado, PrimeiraParteComTamanhoPerguntaAsOutrasSeguem)
{
    QString padrao;
    responderTamanho(QStringLiteral("G"), &padrao);
    auto f = composer();
    ASSERT_TRUE(inserir(*f, QStringLiteral("201")));
    EXPECT_EQ(perguntasTamanho, 1);
    EXPECT_EQ(padrao, QStringLiteral("M"));  // the chooser opened on the product's default size
    EXPECT_EQ(f->tamanho, QStringLiteral("G"));
    EXPECT_EQ(f->tamanho_desc, QStringLiteral("Grande"));
    EXPECT_EQ(f->cdsItens[0].valor_unit_ref, D("45.00"));

    // A later sized part takes the same size and its own price for it, without asking.
    f->edCodProduto->setText(QStringLiteral("202"));
    // Only the exit handler runs here, so the size and price given to 202 can be checked before
    // the part is added. 48,00 is its own price for G, not the 45,00 of the first part.
    ASSERT_TRUE(plat::ExecutarComando([&] { f->edCodProdutoExit(); }));
    EXPECT_EQ(perguntasTamanho, 1);
    EXPECT_EQ(f->qrBuscaItem.tamanho_padrao, QStringLiteral("G"));
    EXPECT_EQ(f->edValor->text(), QStringLiteral("48,00"));
    ASSERT_TRUE(plat::ExecutarComando([&] { f->btInserirClick(); }));

    // A part not sold by size keeps its price and is written with the item's size.
    ASSERT_TRUE(inserir(*f, QStringLiteral("101")));
    EXPECT_EQ(perguntasTamanho, 1);
    ASSERT_EQ(f->cdsItens.size(), 3);
    QStringList unitarios, partes;
    for (const auto& p : f->cdsItens) {
        EXPECT_EQ(p.tamanho, QStringLiteral("G"));
        EXPECT_EQ(p.tamanho_desc, QStringLiteral("Grande"));
        unitarios << p.valor_unit.paraTexto();
        partes << p.valor_fracionado.paraTexto();
    }
    EXPECT_EQ(unitarios, (QStringList{"45.00", "48.00", "40.00"}));
    // Three parts of 45.00, 48.00 and 40.00 give thirds of 15.00, 16.00 and 13.33, which add up to
    // 44.33.
    EXPECT_EQ(partes, (QStringList{"15.00", "16.00", "13.33"}));
    EXPECT_EQ(f->lbValorItem->text(), QStringLiteral("R$ 44,33"));
    EXPECT_EQ(coluna(*f, 2), (QStringList{"Grande", "Grande", "Grande"}));

    // The size is released only when every part is gone.
    for (int i = 0; i < 3; ++i) {
        // Checked before each removal. On the last pass only 101 is left, which is not sold by
        // size, and the item still keeps its size.
        EXPECT_EQ(f->tamanho, QStringLiteral("G"));
        f->DefinirItemAtual(0);
        f->ExcluirItem();
    }
    EXPECT_TRUE(f->tamanho.isEmpty());
    EXPECT_TRUE(f->tamanho_desc.isEmpty());
    EXPECT_EQ(f->lbValorItem->text(), QStringLiteral("R$ 0,00"));
    // With the size released, a sized product is again the first one, so the chooser is asked a
    // second time.
    ASSERT_TRUE(inserir(*f, QStringLiteral("202")));
    EXPECT_EQ(perguntasTamanho, 2);
}

TEST_F(VendaItemFracionado, TamanhoCanceladoOuSemPreco)
{
    auto f = composer();
    // Cancelled: the product is not read and the focus returns to the code field.
    responderTamanho(QString());
    // Puts the focus elsewhere first, so the later check shows that cancelling brings it back to
    // the code field.
    f->edValor->setFocus();
    f->edCodProduto->setText(QStringLiteral("201"));
    // Cancelling the chooser is not a refusal: the command ends normally and shows no message, but
    // no product is left open.
    ASSERT_TRUE(plat::ExecutarComando([&] { f->edCodProdutoExit(); }));
    EXPECT_EQ(perguntasTamanho, 1);
    EXPECT_FALSE(f->qrBuscaItem.aberta());
    EXPECT_TRUE(f->tamanho.isEmpty());
    EXPECT_EQ(f->focusWidget(), f->edCodProduto);

    // A size without a price is refused by the price check, and a refused part fixes no size.
    responderTamanho(QStringLiteral("GG"));
    testsupport::RespondedorTeste r;
    r.esperar();
    // GG has a name in the size list, so it can be chosen, but 201 has no price for it. The
    // refusal comes when adding, and the size must not stay on the item, or the next product would
    // be tied to it.
    EXPECT_FALSE(inserir(*f, QStringLiteral("201")));
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Valor unitário inválido!")});
    EXPECT_TRUE(f->cdsItens.isEmpty());
    EXPECT_TRUE(f->tamanho.isEmpty());
    responderTamanho(QStringLiteral("P"));
    ASSERT_TRUE(inserir(*f, QStringLiteral("202")));
    // Three questions so far: the cancelled one, GG and P. The last was asked because the refused
    // part had fixed no size.
    EXPECT_EQ(perguntasTamanho, 3);
    EXPECT_EQ(f->tamanho, QStringLiteral("P"));
    EXPECT_EQ(f->cdsItens[0].valor_unit, D("28.00"));
}

TEST_F(VendaItemFracionado, EmpresaSemNomesDeTamanho)
{
    // The chooser cannot open: its message, and the product is not left half read at its unsized price.
    banco->executar(QStringLiteral("delete from desc_tamanho_material"));
    auto f = composer();
    testsupport::RespondedorTeste r;
    r.esperar();
    f->edCodProduto->setText(QStringLiteral("201"));
    // Unlike a cancelled chooser, this is a refusal, so the command returns false.
    EXPECT_FALSE(plat::ExecutarComando([&] { f->edCodProdutoExit(); }));
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Produto não encontrado!")});
    EXPECT_FALSE(f->qrBuscaItem.aberta());
    r.esperar();
    // Calls the button without leaving the field again. As no product is open, the part must be
    // refused and not added at the base price of 99.00.
    EXPECT_FALSE(plat::ExecutarComando([&] { f->btInserirClick(); }));
    EXPECT_TRUE(f->cdsItens.isEmpty());
}

// The rule applies when the parts come from different categories: each half is charged at 70
// percent of the product's full price.
TEST_F(VendaItemFracionado, Regra70NoCompositor)
{
    auto f = composer(false, true);
    ASSERT_TRUE(inserir(*f, QStringLiteral("101")));
    ASSERT_TRUE(inserir(*f, QStringLiteral("103")));
    ASSERT_EQ(f->cdsItens.size(), 2);
    // The unit price is raised so that half of it equals 70 percent of the original: 40.00 x 0.7 x
    // 2 = 56.00, whose half is 28.00. For 30.00 it is 42.00 and 21.00. The item costs 49.00
    // instead of 35.00.
    EXPECT_EQ(f->cdsItens[0].valor_unit, D("56.00"));
    EXPECT_EQ(f->cdsItens[1].valor_unit, D("42.00"));
    EXPECT_EQ(f->cdsItens[0].valor_fracionado, D("28.00"));
    EXPECT_EQ(f->cdsItens[1].valor_fracionado, D("21.00"));
    EXPECT_TRUE(f->cdsItens[0].b_70pc_valor_unit);
    EXPECT_TRUE(f->cdsItens[1].b_70pc_valor_unit);
    EXPECT_EQ(f->lbValorItem->text(), QStringLiteral("R$ 49,00"));
    EXPECT_TRUE(f->flag_rateio);

    // One category again: the part returns to its own price.
    f->DefinirItemAtual(1);
    f->ExcluirItem();
    // 102 shares the category of 101, so the rule no longer applies. The price has to be worked
    // out again from the original 40.00, not from the raised 56.00.
    ASSERT_TRUE(inserir(*f, QStringLiteral("102")));
    EXPECT_EQ(f->cdsItens[0].valor_unit, D("40.00"));
    EXPECT_FALSE(f->cdsItens[0].b_70pc_valor_unit);
    EXPECT_EQ(f->lbValorItem->text(), QStringLiteral("R$ 35,00"));

    // Without the rule the categories do not matter.
    auto g = composer(false, false);
    ASSERT_TRUE(inserir(*g, QStringLiteral("101")));
    ASSERT_TRUE(inserir(*g, QStringLiteral("103")));
    EXPECT_EQ(g->lbValorItem->text(), QStringLiteral("R$ 35,00"));
    EXPECT_FALSE(g->cdsItens[0].b_70pc_valor_unit);
}

TEST_F(VendaItemFracionado, ObservacaoDaParteAtual)
{
    auto f = composer();
    // With no part there is nothing to attach a note to.
    EXPECT_FALSE(f->mmObservacao->isEnabled());
    ASSERT_TRUE(inserir(*f, QStringLiteral("101")));
    ASSERT_TRUE(inserir(*f, QStringLiteral("102")));
    f->DefinirItemAtual(0);
    f->mmObservacao->setPlainText(QStringLiteral("sem cebola"));
    f->DefinirItemAtual(1);
    // Changing the current part loads that part's own note, here still empty, so the text of the
    // first one is not carried over.
    EXPECT_TRUE(f->mmObservacao->toPlainText().isEmpty());
    f->mmObservacao->setPlainText(QString(600, QLatin1Char('x')));
    // The text is cut to 500 characters when it is stored in the part.
    EXPECT_EQ(f->cdsItens[1].observacao.size(), 500);
    f->DefinirItemAtual(0);
    EXPECT_EQ(f->mmObservacao->toPlainText(), QStringLiteral("sem cebola"));
    EXPECT_EQ(f->cdsItens[0].observacao, QStringLiteral("sem cebola"));

    // Notes stay with their parts when another part goes (by the other row's delete button).
    auto* excluir = qobject_cast<QToolButton*>(f->grdItens->cellWidget(1, 5));
    ASSERT_TRUE(excluir);
    // This button removes the part of its own row, although row 0 is the current one. The row goes
    // together with its cell widget, so the pointer must not be used after the click.
    excluir->click();
    ASSERT_EQ(f->cdsItens.size(), 1);
    EXPECT_EQ(f->cdsItens[0].nro_item, 1);
    EXPECT_EQ(f->cdsItens[0].cod_ref, QStringLiteral("101"));
    EXPECT_EQ(f->cdsItens[0].observacao, QStringLiteral("sem cebola"));
    EXPECT_EQ(f->mmObservacao->toPlainText(), QStringLiteral("sem cebola"));
    EXPECT_EQ(f->grdItens->rowCount(), 1);
    EXPECT_EQ(f->lbValorItem->text(), QStringLiteral("R$ 40,00"));
}

// The handler stands in for the search dialog. It records what the composer configured and answers
// with a chosen code, so the test covers both the query and what is done with its result.
TEST_F(VendaItemFracionado, PesquisaDeProduto)
{
    QStringList codigosVistos;
    QString filtro;
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmBuscaRegistro"), [&](QDialog* d) {
        auto* b = static_cast<TfrmBuscaRegistro*>(d);
        filtro = b->filtro;
        EXPECT_EQ(b->campos_visiveis, (QList<int>{1, 2, 3, 4, 5}));
        EXPECT_EQ(b->iretorno, 1);
        EXPECT_TRUE(b->e_produto);
        EXPECT_EQ(b->width(), 800);
        EXPECT_EQ(b->height(), 500);
        // Reads column 1, the same one the composer set as the return column, so these are the
        // codes a user could pick.
        for (int i = 0; i < b->dsBusca->linhas(); ++i)
            codigosVistos << plat::VariantTexto(b->dsBusca->valor(i, 1));
        // A choice is reported through both valor_retorno and Tag = 1, along with the accepted
        // result.
        b->valor_retorno = QStringLiteral("102");
        b->Tag = 1;
        return int(QDialog::Accepted);
    });
    auto f = composer();
    f->edCodProduto->setFocus();
    // F2 opens the search from the code field. The handler runs during this call, so its results
    // are ready on the next line.
    tecla(f->edCodProduto, Qt::Key_F2);
    // Only the company's active products that are on sale.
    codigosVistos.sort();
    // Sorted because the order of the search is not under test. 106, 110 and 900 are left out; 107
    // is listed despite its zero price, which is only refused when the part is added.
    EXPECT_EQ(codigosVistos, (QStringList{"101", "102", "103", "104", "105", "107", "201", "202"}));
    EXPECT_EQ(filtro, TfrmVendaItemFracionado::FiltroBuscaProduto());
    EXPECT_EQ(f->edCodProduto->text(), QStringLiteral("102"));
    // The returned code is read at once, without the field being left, and the focus goes on to
    // the price.
    EXPECT_TRUE(f->qrBuscaItem.emEdicao());
    EXPECT_EQ(f->lbDescricaoProduto->text(), QStringLiteral("MUSSARELA"));
    EXPECT_EQ(f->focusWidget(), f->edValor);

    // Cancelled with a code already typed: that code is read. Without the price right the focus stays.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmBuscaRegistro"), [](QDialog*) { return int(QDialog::Rejected); });
    // The third argument removes the right to change the price, so the price field is disabled and
    // cannot take the focus.
    auto g = composer(false, false, false);
    EXPECT_FALSE(g->edValor->isEnabled());
    g->edCodProduto->setText(QStringLiteral("103"));
    ASSERT_TRUE(plat::ExecutarComando([&] { g->BuscaProduto(); }));
    EXPECT_EQ(g->lbDescricaoProduto->text(), QStringLiteral("CHOCOLATE"));
    EXPECT_EQ(g->focusWidget(), g->edCodProduto);
}

// Return and the keypad Enter are separate keys in Qt, and one step is made with each, from code
// to price and from price to the add button.
TEST_F(VendaItemFracionado, EnterPassaAoProximoCampo)
{
    auto f = composer();
    f->edCodProduto->setFocus();
    tecla(f->edCodProduto, Qt::Key_Return);
    EXPECT_EQ(f->focusWidget(), f->edValor);
    tecla(f->edValor, Qt::Key_Enter);
    EXPECT_EQ(f->focusWidget(), f->btInserir);
}

TEST_F(VendaItemFracionado, ChamadorLeAsPartesConfirmadas)
{
    // As a selling screen uses it: shown modally, confirmed, the parts read in order.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmVendaItemFracionado"), [](QDialog* d) {
        auto* f = static_cast<TfrmVendaItemFracionado*>(d);
        // The handler captures nothing and can call inserir because it is static. If a part is
        // refused it returns Rejected, and the check on ExecModal then fails.
        for (const char* codigo : {"104", "105", "101"})
            if (!inserir(*f, QString::fromLatin1(codigo)))
                return int(QDialog::Rejected);
        f->btConfirmarClick();
        return f->result();
    });
    auto f = composer(true);
    // Calls the registered handler with this same composer, so the parts stay readable in f after
    // the dialog ends, as the caller needs.
    ASSERT_EQ(plat::ExecModal(f.get()), int(QDialog::Accepted));
    ASSERT_EQ(f->Tag, 1);
    QStringList linhas;
    Decimal total;
    for (const auto& p : f->cdsItens) {
        linhas << QStringLiteral("%1 %2 %3 %4 %5")
                      .arg(p.nro_item)
                      .arg(p.cod_ref, p.quantidade.paraTexto(), p.valor_unit.paraTexto(), p.valor_fracionado.paraTexto());
        total += p.valor_fracionado;
    }
    // The parts keep the order in which they were added, and all take the 40.00 of the last one,
    // the dearest. 40.00 / 3 gives 13.33, and the last part takes the missing cent, 13.34, so that
    // the shares add up to exactly 40.00.
    EXPECT_EQ(linhas, (QStringList{"1 104 0.333 40.00 13.33", "2 105 0.333 40.00 13.33", "3 101 0.333 40.00 13.34"}));
    EXPECT_EQ(total, f->ValorItem());
    EXPECT_EQ(f->lbValorItem->text(), QStringLiteral("R$ 40,00"));
}

}  // namespace
