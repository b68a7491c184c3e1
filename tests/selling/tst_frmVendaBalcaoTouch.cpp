// The touch counter driven headless: the category strip and the product panels, paging, the note and
// add-ons prepared for the next product (with and without a promotion, and a failing add-on), the
// weighing dialog cancelled and confirmed, deleting a split part, the touch item on a terminal that
// prints its own items, the letter keyboard and the keypad, the panels' pictures and the caption.
#include "../devices/tst_VOZaBALEmulador.h"
#include "CacheImagens.h"
#include "ConfigArquivo.h"
#include "FechamentoVenda.h"
#include "ApoioFormularios.h"
#include "FixtureApp.h"
#include "Utilitarios.h"
#include "frmMenu.h"
#include "frmObservacaoTouch.h"
#include "frmVendaBalcao.h"
#include "frmVendaBalcaoTouch.h"
#include "frmVendaSelecaoTamanho.h"
#include "frmVendabalcaotouchbalanca.h"

#include <Abortar.h>
#include <Abortou.h>
#include <DecimalTeste.h>
#include <ImpressoraTCP.h>
#include <PastaPrograma.h>
#include <VOZaPosPrinter.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <memory>

namespace {

using testsupport::Aborta;
using testsupport::D;

// The closing screen that closes every sale it is given.
class FechamentoQueFecha : public IFechamentoVenda {
public:
    // Counts AbrirBalcao calls only; Abrir answers false and leaves both fields as they were.
    int aberturas = 0;
    bool modo_touch = false;
    bool Abrir(QWidget*, int) override { return false; }
    bool AbrirBalcao(QWidget*, int venda, int, bool touch) override
    {
        ++aberturas;
        modo_touch = touch;
        // Writes the closed state straight to the venda row, so a caller that reads the sale again
        // after the true result finds it closed. The company is fixed at 1, the only one the
        // fixture creates.
        plat::Consulta q;
        q.definirSQL(QStringLiteral("update venda set sit_001 = 1 where ven_001 = :v and emp_001 = 1"));
        q.parametro(QStringLiteral("v"), venda);
        q.executar();
        return true;
    }
};

// Each test starts with a seeded database and a menu opened as the cashier, but with no touch
// screen yet. The test calls abrir() itself, after any change to the settings or tables that the
// screen must find when it is built.
class BalcaoTouch : public TesteAppMenu {
protected:
    // The order matters: the base class prepares the database that banco writes to, and the users
    // must exist before the menu is opened as the cashier. The touch setting and the closing
    // screen are put in place last.
    void SetUp() override
    {
        TesteAppMenu::SetUp();
        inserirEmpresa(1, QStringLiteral("LANCHONETE"));
        inserirUsuario(1, QStringLiteral("CAIXA"), QStringLiteral("c1"));
        inserirUsuario(2, QStringLiteral("GERENTE"), QStringLiteral("G2"));
        // The rows cover each reason for a category or product to be left out. INATIVOS is active
        // but holds only an inactive product, CATEGORIA INATIVA is inactive with an active
        // product, and ESGOTADOS has an active product that is not available. The 30 drinks have
        // two-digit names, so sorting by name gives the same order as sorting by number, and
        // BEBIDA 30 comes last.
        banco->executar(QStringLiteral(
            "update usuarios set b_acesso_venda_balcao = true, b_cancelamento_balcao = true;"
            "insert into unidades (emp_001, uni_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN'), (1, 2, 'QUILO', 'KG');"
            "insert into categoria (emp_001, cat_001, cat_002, sit_001, b_exibir_icone) values "
            "(1, 1, 'LANCHES', 4, true), (1, 2, 'BEBIDAS', 4, false), (1, 3, 'INATIVOS', 4, false), "
            "(1, 4, 'ESGOTADOS', 4, false), (1, 5, 'CATEGORIA INATIVA', 3, false);"
            "insert into materiais (emp_001, mat_001, mat_003, mat_004, uni_001, cat_001, sit_001, disponivel, mat_008, "
            "  mat_021, b_peso_balanca, tara_balanca) values "
            "(1, 1, 'X-SALADA', '101', 1, 1, 4, true, 18.50, 2, false, 0),"
            "(1, 2, 'X-BURGUER', '102', 1, 1, 4, true, 20.00, 2, false, 0),"
            "(1, 3, 'SALADA KG', '105', 2, 1, 4, true, 50.00, 2, true, 0.050),"
            "(1, 4, 'ANTIGO', '106', 1, 3, 3, true, 5.00, 0, false, 0),"
            "(1, 5, 'SEM ESTOQUE', '107', 1, 4, 4, false, 5.00, 0, false, 0),"
            "(1, 6, 'VELHO', '108', 1, 5, 4, true, 5.00, 0, false, 0);"
            "insert into materiais (emp_001, mat_001, mat_003, mat_004, uni_001, cat_001, sit_001, disponivel, mat_008) "
            "  select 1, 100 + g, 'BEBIDA ' || lpad(g::text, 2, '0'), (200 + g)::text, 1, 2, 4, true, 4.00 "
            "  from generate_series(1, 30) g;"
            "insert into opcional (id_empresa, id_opcional, descricao, valor, id_situacao) values "
            "(1, 1, 'BACON', 3.00, 4), (1, 2, 'OVO', 1.50, 4);"));
        abrirMenuComoCaixa();
        GravarConfigLogico(QStringLiteral("CKBALCAOMODOTOUCH"), true, cfg());
        DefinirFechamentoVenda(&fechamento);
    }

    void TearDown() override
    {
        // The screen goes first, while the menu, the database and the closing screen still exist.
        // The registered pointer to the fixture's own member is then cleared, so nothing keeps it
        // after the fixture is gone.
        tela.reset();
        DefinirFechamentoVenda(nullptr);
        TesteAppMenu::TearDown();
    }

    static QString cfg() { return plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML")); }
    // The new screen is built before the assignment destroys the old one. A test that opens the
    // screen a second time therefore calls tela.reset() first, so that two never exist together.
    void abrir() { tela = std::make_unique<TfrmVendaBalcaoTouch>(nullptr); }

    // Touches the category, then the product by its name.
    void tocar(const QString& categoria, const QString& produto)
    {
        // The position is looked up by name because the strip is ordered by the number of
        // products, so adding rows in a test may move a category.
        int c = -1;
        for (int i = 0; i < tela->qrCategoria.size(); ++i)
            if (tela->qrCategoria.at(i).descricao == categoria)
                c = i;
        // A fatal assertion in a helper leaves only the helper. The calling test goes on, and its
        // later checks may fail as a consequence of this one.
        ASSERT_GE(c, 0) << categoria.toStdString();
        tela->SelecionarCategoria(c);
        ASSERT_TRUE(tela->qrBuscaItem);
        for (int i = 0; i < tela->qrBuscaItem->size(); ++i)
            if (tela->qrBuscaItem->at(i).descricao == produto) {
                tela->SelecionarProduto(i);
                // TocarProduto takes a panel position, not a row. Selecting the row first may
                // scroll the grid, so iPrimeiroProduto has to be read after it: with row 29
                // selected and row 2 in the first panel, the panel touched is 27.
                tela->TocarProduto(i - tela->iPrimeiroProduto);
                // Leaving at once is required: a product that was added empties qrBuscaItem, and
                // another turn of the loop would read through an empty optional.
                return;
            }
        FAIL() << produto.toStdString();
    }

    // The note and the add-ons the two touch dialogs give.
    void prepararProximo(const QString& nota, const QList<int>& opcionais)
    {
        // The handler stays registered after this method returns, so it holds its own copy of the
        // note; the argument may be a temporary of the caller. The same goes for the list of
        // add-ons below.
        plat::RegistrarManipuladorModal(QStringLiteral("TfrmObservacaoTouch"), [nota](QDialog* d) {
            auto* o = static_cast<TfrmObservacaoTouch*>(d);
            o->edObservacaoItem->setPlainText(nota);
            o->Confirmar();
            return o->result();
        });
        plat::RegistrarManipuladorModal(QStringLiteral("TfrmVendaComplementoTouch"), [opcionais](QDialog* d) {
            auto* c = static_cast<TfrmVendaComplementoTouch*>(d);
            // Add-ons are added in the order of the given list, each found by its id among the
            // rows the dialog loaded. An id that is not there is passed over without a failure, so
            // tests check the resulting total or count.
            for (int id : opcionais)
                for (int i = 0; i < c->qrOpcional.size(); ++i)
                    if (c->qrOpcional.at(i).id_opcional == id) {
                        c->SelecionarPainel(i);
                        c->btAdicionarClick();
                    }
            c->btConfirmarClick();
            return c->result();
        });
        // Both dialogs run here, before any product is touched. Their results wait in
        // observacao_item and cdsOpcionais until a product takes them. An empty note is valid and
        // prepares the add-ons alone.
        tela->btObservacaoClick();
        tela->btOpcionaisClick();
    }

    std::string v(const QString& sql) { return banco->valor(sql).toStdString(); }
    int contar(const QString& deOnde) { return banco->valor(QStringLiteral("select count(*) from ") + deOnde).toInt(); }
    // Gives the items as one string: item, product, quantity, unit price, discount, total and
    // note, with a comma between rows. concat_ws skips nulls, so the note is coalesced to keep its
    // colon: an item without a note ends as in "2:1:1.000:18.50:0.00:18.50:".
    std::string linhas()
    {
        return v(QStringLiteral("select string_agg(concat_ws(':', ite_001, mat_001, ite_002, ite_003, desconto, ite_005, "
                                "coalesce(ite_006, '')), ',' order by ite_001) from vendaitem"));
    }

    // Members are destroyed in reverse order, so without the reset in TearDown the screen would
    // outlive the closing screen declared after it.
    std::unique_ptr<TfrmVendaBalcaoTouch> tela;
    FechamentoQueFecha fechamento;
};

TEST_F(BalcaoTouch, ComandoDoBalcaoSegueOAjusteACadaClique)
{
    QStringList abertas;
    // Both screens are answered by a handler that only records the class name, so the list shows
    // which one the command chose and in what order. The menu is the same for the three calls,
    // which proves the setting is read at each call and not kept from the first.
    for (const char* classe : {"TfrmVendaBalcao", "TfrmVendaBalcaoTouch"})
        plat::RegistrarManipuladorModal(QString::fromLatin1(classe), [&abertas, classe](QDialog*) {
            abertas << QString::fromLatin1(classe);
            return int(QDialog::Rejected);
        });
    ExecutarVendaBalcao(menu.get());
    GravarConfigLogico(QStringLiteral("CKBALCAOMODOTOUCH"), false, cfg());
    ExecutarVendaBalcao(menu.get());
    GravarConfigLogico(QStringLiteral("CKBALCAOMODOTOUCH"), true, cfg());
    ExecutarVendaBalcao(menu.get());
    EXPECT_EQ(abertas, (QStringList{QStringLiteral("TfrmVendaBalcaoTouch"), QStringLiteral("TfrmVendaBalcao"),
                                    QStringLiteral("TfrmVendaBalcaoTouch")}));
    // The screen's own checks refuse it, and the command ends there.
    banco->executar(QStringLiteral("update usuarios set b_acesso_venda_balcao = false"));
    {
        // The block ends this responder before the second refusal is tested, so each one collects
        // only its own messages.
        testsupport::RespondedorTeste r;
        r.esperar();
        ExecutarVendaBalcao(menu.get());
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Acesso negado para o usuário Usuário CAIXA!")});
    }
    // Access is given back first, so that the missing cash register is the only reason left for
    // the refusal.
    banco->executar(QStringLiteral("update usuarios set b_acesso_venda_balcao = true"));
    Projeto.iIDCaixa = 0;
    testsupport::RespondedorTeste r;
    r.esperar();
    ExecutarVendaBalcao(menu.get());
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Não existe caixa aberto para o usuário Usuário CAIXA!")});
    // Still the three openings from above: neither refusal got as far as running the dialog.
    EXPECT_EQ(abertas.size(), 3);
}

TEST_F(BalcaoTouch, CategoriasEProdutosNosPaineis)
{
    abrir();
    // Active categories with an active product, the one with most products first; one whose products
    // are all unavailable is listed.
    QStringList nomes;
    // The expected order follows the product counts: 30 drinks, 3 snacks and 1 unavailable
    // product. The inactive category and the one with only an inactive product do not appear.
    for (const auto& c : tela->qrCategoria)
        nomes << c.descricao;
    EXPECT_EQ(nomes, (QStringList{QStringLiteral("BEBIDAS"), QStringLiteral("LANCHES"), QStringLiteral("ESGOTADOS")}));
    EXPECT_EQ(tela->paineisCategoria.size(), 10);
    // The screen is never shown in this test, so isVisible would be false for every panel.
    // isVisibleTo tells whether the panel would be seen if the screen were, which is the
    // difference between the third panel, in use, and the fourth, left over.
    EXPECT_TRUE(tela->paineisCategoria.at(2)->isVisibleTo(tela.get()));
    EXPECT_FALSE(tela->paineisCategoria.at(3)->isVisibleTo(tela.get()));
    // Bold marks the current category. The first one is current as soon as the screen opens, and
    // the mark moves when another is touched.
    EXPECT_TRUE(tela->paineisCategoria.at(0)->Negrito());

    // Before a category is touched, the query has exactly as many lines as the index where the
    // filter goes, so the first filter lands at the end. After two touches the size must be one
    // more, not two.
    const int linhasDoSql = tela->i_where_busca_item_touch;
    EXPECT_EQ(int(tela->sqlBuscaItem.size()), linhasDoSql);
    tela->TocarCategoria(1);
    ASSERT_TRUE(tela->qrBuscaItem);
    QStringList produtos;
    for (const auto& p : *tela->qrBuscaItem)
        produtos << p.descricao;
    // The rows come sorted by name; they were inserted in a different order, with X-SALADA first.
    EXPECT_EQ(produtos, (QStringList{QStringLiteral("SALADA KG"), QStringLiteral("X-BURGUER"), QStringLiteral("X-SALADA")}));
    EXPECT_EQ(tela->lbTotalProdutos->text(), QStringLiteral("Total de 3 produtos localizados"));
    EXPECT_EQ(tela->paineisProduto.at(0)->Nome(), QStringLiteral("SALADA KG"));
    EXPECT_FALSE(tela->paineisProduto.at(3)->isVisibleTo(tela.get()));
    EXPECT_TRUE(tela->paineisCategoria.at(1)->Negrito());
    // The filter line is appended once and replaced afterwards.
    tela->TocarCategoria(2);
    EXPECT_EQ(int(tela->sqlBuscaItem.size()), linhasDoSql + 1);
    EXPECT_EQ(tela->sqlBuscaItem.last(), TfrmVendaBalcaoTouch::FiltroCategoria());
    // The category is listed although its one product is unavailable, and the product query leaves
    // that product out. The result is an open but empty list, which differs from the closed list
    // held by an empty optional.
    EXPECT_TRUE(tela->qrBuscaItem->isEmpty());
    EXPECT_EQ(tela->lbTotalProdutos->text(), QStringLiteral("Total de 0 produtos localizados"));
    EXPECT_FALSE(tela->paineisProduto.at(0)->isVisibleTo(tela.get()));
    // Nothing was sold by looking.
    EXPECT_EQ(contar(QStringLiteral("venda")), 0);
}

TEST_F(BalcaoTouch, PaginacaoMoveNoveOuDozeEParaNaUltima)
{
    // Hiding the letter keyboard changes the layout: the product step grows from 9 to 12 rows
    // while the category strip shrinks from 10 panels to 4.
    const struct {
        bool oculta;
        int passo;
        int paineisCategoria;
    } casos[] = {{false, 9, 10}, {true, 12, 4}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.passo);
        GravarConfigLogico(QStringLiteral("CKOCULTAOBSTECLADOBALCAOTOUCH"), c.oculta, cfg());
        tela.reset();
        abrir();
        EXPECT_EQ(tela->paineisCategoria.size(), c.paineisCategoria);
        EXPECT_EQ(tela->grKeyboard3->isVisibleTo(tela.get()), !c.oculta);
        // A closed list does not move.
        tela->btPagProdutoProxClick();
        // -1 is the current row while no list is open, and paging must leave it there rather than
        // move to a row that does not exist.
        EXPECT_EQ(tela->iProdutoAtual, -1);
        tela->TocarCategoria(0);  // BEBIDAS: 30 products
        ASSERT_EQ(tela->qrBuscaItem->size(), 30);
        tela->btPagProdutoProxClick();
        EXPECT_EQ(tela->iProdutoAtual, c.passo);
        tela->btPagProdutoProxClick();
        EXPECT_EQ(tela->iProdutoAtual, 2 * c.passo);
        // Two more clicks reach the end and test the limit. With a step of 9 the rows are 9, 18,
        // 27 and 29; with 12 they are 12, 24, 29 and 29. The last step is cut to the last row
        // instead of being refused.
        tela->btPagProdutoProxClick();
        tela->btPagProdutoProxClick();
        EXPECT_EQ(tela->iProdutoAtual, 29);
        // The grid follows the current row.
        EXPECT_EQ(tela->iPrimeiroProduto, 29 - 28 + 1);
        EXPECT_EQ(tela->paineisProduto.last()->Nome(), QStringLiteral("BEBIDA 30"));
        EXPECT_TRUE(tela->paineisProduto.last()->Negrito());
        tela->btPagProdutoAntClick();
        EXPECT_EQ(tela->iProdutoAtual, 29 - c.passo);
        // One step back from 29 leaves row 20 or 17. Four more give 11, 2, 0, 0 with a step of 9
        // and 5, 0, 0, 0 with 12, so both cases also click once more at the first row.
        for (int i = 0; i < 4; ++i)
            tela->btPagProdutoAntClick();
        EXPECT_EQ(tela->iProdutoAtual, 0);
        EXPECT_EQ(tela->iPrimeiroProduto, 0);
        // Three categories: the strip stops at its last.
        tela->btPagCategoriaProxClick();
        EXPECT_EQ(tela->iCategoriaAtual, 2);
        tela->btPagCategoriaAntClick();
        EXPECT_EQ(tela->iCategoriaAtual, 0);
    }
}

TEST_F(BalcaoTouch, ObservacaoEOpcionaisVaoSoParaOProximoProduto)
{
    abrir();
    prepararProximo(QStringLiteral("SEM CEBOLA"), {1, 2});
    EXPECT_EQ(tela->observacao_item, QStringLiteral("SEM CEBOLA"));
    // BACON 3.00 plus OVO 1.50.
    EXPECT_EQ(tela->total_opcionais(), D("4.50"));
    // Touching a product opens the sale and adds it at once, with one unit.
    tocar(QStringLiteral("LANCHES"), QStringLiteral("X-SALADA"));
    ASSERT_TRUE(tela->qrVenda);
    // The add-ons enter the item's total but not its unit price: 18.50 + 4.50 = 23.00 with the
    // price still 18.50.
    EXPECT_EQ(linhas(), "1:1:1.000:18.50:0.00:23.00:SEM CEBOLA");
    EXPECT_EQ(v(QStringLiteral("select string_agg(concat_ws(':', id_vendaitem, id_opcional), ',' order by id_opcional) "
                               "from vendaitemopcional")),
              "1:1,1:2");
    // The row carries this terminal, as the keyboard counter's rows do.
    EXPECT_EQ(v(QStringLiteral("select ite_comp from vendaitem")), NomeComputador().toStdString());
    // The grid empties until a category is touched again; nothing waits for the next product.
    EXPECT_FALSE(tela->qrBuscaItem);
    EXPECT_TRUE(tela->observacao_item.isEmpty());
    EXPECT_TRUE(tela->cdsOpcionais.isEmpty());
    tocar(QStringLiteral("LANCHES"), QStringLiteral("X-SALADA"));
    EXPECT_EQ(linhas(), "1:1:1.000:18.50:0.00:23.00:SEM CEBOLA,2:1:1.000:18.50:0.00:18.50:");
    EXPECT_EQ(contar(QStringLiteral("vendaitemopcional")), 2);
    // The sale's total is the sum of both items: 23.00 + 18.50 = 41.50. The label shows the same
    // value with a decimal comma.
    EXPECT_EQ(v(QStringLiteral("select ven_009 from venda")), "41.50");
    EXPECT_EQ(tela->lbTotal->text(), QStringLiteral("41,50"));
    // The note and the add-ons are listed under their item.
    ASSERT_EQ(tela->cxGridItens->topLevelItemCount(), 2);
    // One child for the note and one for each of the two add-ons.
    EXPECT_EQ(tela->cxGridItens->topLevelItem(0)->childCount(), 3);

    // Under a promotion the add-ons stay inside the discounted total: 10 % of 20,00 + 4,50.
    banco->executar(QStringLiteral(
        "insert into promocao (id_empresa, id_promocao, desconto, id_produto, dia_seg, dia_ter, dia_qua, dia_qui, dia_sex, "
        " dia_sab, dia_dom, tipo_balcao, id_situacao) values (1, 1, 10, 2, true, true, true, true, true, true, true, true, 4)"));
    prepararProximo(QString(), {1, 2});
    tocar(QStringLiteral("LANCHES"), QStringLiteral("X-BURGUER"));
    // 20.00 + 4.50 = 24.50, 10 % of it is 2.45, and 22.05 remains. A discount on the product alone
    // would give 2.00 and 22.50.
    EXPECT_EQ(v(QStringLiteral("select concat_ws(':', desconto, ite_005) from vendaitem where ite_001 = 3")), "2.45:22.05");
    EXPECT_EQ(v(QStringLiteral("select count(*) from vendaitemopcional where id_vendaitem = 3")), "2");
}

TEST_F(BalcaoTouch, OpcionalQueFalhaNaoDeixaItem)
{
    // The trigger refuses only the second add-on and lets the first through. The failure can thus
    // come after part of the work is done, and the checks below show that the item and the
    // accepted add-on are undone with it.
    banco->executar(QStringLiteral(
        "create function recusa_opcional() returns trigger language plpgsql as $$ begin "
        "  if new.id_opcional = 2 then raise exception 'opcional recusado'; end if; return new; end $$;"
        "create trigger tg_recusa_opcional before insert on vendaitemopcional for each row execute function recusa_opcional();"));
    abrir();
    // The sale is opened beforehand, so its row exists apart from the failing touch and the total
    // can still be read afterwards.
    tela->acAberturaVendaExecute();
    prepararProximo(QStringLiteral("BEM PASSADO"), {1, 2});
    EXPECT_ANY_THROW(tocar(QStringLiteral("LANCHES"), QStringLiteral("X-SALADA")));
    EXPECT_EQ(contar(QStringLiteral("vendaitem")), 0);
    EXPECT_EQ(contar(QStringLiteral("vendaitemopcional")), 0);
    EXPECT_EQ(v(QStringLiteral("select coalesce(ven_009, 0) from venda")), "0");
    // What was prepared is still there for another try.
    EXPECT_EQ(tela->observacao_item, QStringLiteral("BEM PASSADO"));
    EXPECT_EQ(tela->cdsOpcionais.size(), 2);
}

TEST_F(BalcaoTouch, PesagemCanceladaNaoAdicionaNada)
{
    abrir();
    prepararProximo(QStringLiteral("BEM TEMPERADA"), {1});
    bool confirmar = false;
    int pesagens = 0;
    // One handler serves both touches. It captures the flag by reference, so setting confirmar
    // between them turns the refusal into a confirmed weighing without registering again.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmVendabalcaotouchbalanca"), [&](QDialog* d) {
        ++pesagens;
        auto* b = static_cast<TfrmVendabalcaotouchbalanca*>(d);
        if (!confirmar)
            return int(QDialog::Rejected);
        // The gross weight, typed with a decimal comma. The product's tare is 0.050, so 0.550 is
        // recorded as 0.500.
        b->edPeso->setText(QStringLiteral("0,550"));
        b->btConfirmaClick();
        return b->result();
    });
    tocar(QStringLiteral("LANCHES"), QStringLiteral("SALADA KG"));
    EXPECT_EQ(pesagens, 1);
    EXPECT_EQ(contar(QStringLiteral("vendaitem")), 0);
    // Cancelling keeps the note and the add-on for the next touch, so the second weighing uses
    // them without preparing them again.
    EXPECT_EQ(tela->observacao_item, QStringLiteral("BEM TEMPERADA"));
    EXPECT_EQ(tela->cdsOpcionais.size(), 1);
    // Weighed and confirmed: the net weight, with what was prepared.
    confirmar = true;
    tocar(QStringLiteral("LANCHES"), QStringLiteral("SALADA KG"));
    EXPECT_EQ(pesagens, 2);
    // The add-on follows the weight as the product does: (50.00 + 3.00) x 0.500 = 26.50.
    EXPECT_EQ(linhas(), "1:3:0.500:50.00:0.00:26.50:BEM TEMPERADA");
    EXPECT_EQ(contar(QStringLiteral("vendaitemopcional where id_vendaitem = 1")), 1);
}

TEST_F(BalcaoTouch, TamanhoEscolhidoOuCancelado)
{
    // The base price of 10.00 differs from the prices of M and GG, so a total of 10.00 would show
    // that the size was ignored.
    banco->executar(QStringLiteral(
        "insert into desc_tamanho_material (id_empresa, tamanho_p, tamanho_m, tamanho_g, tamanho_gg, tamanho_extra) "
        "  values (1, 'PEQUENA', 'MEDIA', 'GRANDE', 'GIGANTE', 'EXTRA');"
        "insert into materiais (emp_001, mat_001, mat_003, mat_004, uni_001, cat_001, sit_001, disponivel, mat_008, "
        "  b_venda_tamanho, tamanho_padrao, valor_tam_m, valor_tam_gg) values "
        "(1, 9, 'PIZZA', '109', 1, 1, 4, true, 10.00, true, 'M', 30.00, 45.00)"));
    QString escolha;
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmVendaSelecaoTamanho"), [&escolha](QDialog* d) {
        auto* s = static_cast<TfrmVendaSelecaoTamanho*>(d);
        // An empty choice stands for the operator closing the size dialog without choosing.
        if (escolha.isEmpty())
            return int(QDialog::Rejected);
        s->tamanho = escolha;
        s->Confirmar();
        return s->result();
    });
    abrir();
    // Listed at its default size's price.
    tela->TocarCategoria(1);
    bool listada = false;
    for (const auto& p : *tela->qrBuscaItem)
        if (p.descricao == QStringLiteral("PIZZA")) {
            listada = true;
            EXPECT_EQ(p.valor_unit, D("30.00"));
        }
    EXPECT_TRUE(listada);
    escolha = QStringLiteral("GG");
    tocar(QStringLiteral("LANCHES"), QStringLiteral("PIZZA"));
    escolha.clear();
    // Cancelling the size does not cancel the product: it is still added, in its default size M at
    // 30.00. This differs from the weighing dialog, where a cancel adds nothing.
    tocar(QStringLiteral("LANCHES"), QStringLiteral("PIZZA"));
    EXPECT_EQ(v(QStringLiteral("select string_agg(concat_ws(':', ite_001, tamanho, ite_003, ite_005), ',' order by ite_001) "
                               "from vendaitem")),
              "1:GG:45.00:45.00,2:M:30.00:30.00");
    ASSERT_EQ(tela->qrVendaItem.size(), 2);
    // The description carries the company's own name for the size, read from
    // desc_tamanho_material, and not the code GG.
    EXPECT_EQ(tela->qrVendaItem.at(0).descricao_item, QStringLiteral("PIZZA (GIGANTE)"));
}

TEST_F(BalcaoTouch, BalancaNoPseudoTerminal)
{
    // The emulator comes first because its port name goes into the settings, and these must be
    // written before abrir(), which builds the screen with its scale.
    EmuladorBalanca emu;
    GravarConfigLogico(QStringLiteral("CKUTILIZABALANCA"), true, cfg());
    GravarConfigInteiro(QStringLiteral("CBBALANCAMODELO"), 2, cfg());
    GravarConfigTexto(QStringLiteral("CBBALANCADATABITS"), QStringLiteral("8"), cfg());
    GravarConfigTexto(QStringLiteral("CBBALANCABAUD"), QStringLiteral("9600"), cfg());
    GravarConfigTexto(QStringLiteral("CBBALANCAPORTASERIAL"), emu.porta(), cfg());
    GravarConfigInteiro(QStringLiteral("EDBALANCATIMEOUT"), 2000, cfg());
    abrir();
    ASSERT_TRUE(tela->VOZaBAL1);
    // No weighing dialog with a scale: strict mode would refuse it.
    const struct {
        const char* nome;
        // The reply is five digits in grams between the bytes 2 and 3. Each literal is split after
        // "\x02" because a hexadecimal escape takes in all the hex digits that follow it, and the
        // weight would become part of the escape.
        QByteArray resposta;
        const char* linha;  // nullptr: nothing added, the prepared note dropped
    } casos[] = {
        {"peso igual à tara", QByteArray("\x02" "00050\x03"), nullptr},
        {"peso menos a tara", QByteArray("\x02" "00450\x03"), "1:3:0.400:50.00:0.00:20.00:INTEIRA"},
        {"peso abaixo da tara", QByteArray("\x02" "00030\x03"), "2:3:0.030:50.00:0.00:1.50:INTEIRA"},
    };
    // The tare is 50 g. A reading of 50 leaves nothing to sell; 450 gives 0.400 x 50.00 = 20.00;
    // 30 is below the tare, which is then not subtracted, and gives 0.030 x 50.00 = 1.50. The
    // first case adds no row, so the items are numbered 1 and 2.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Set again for each case, because the note is used up by an added item and is also
        // dropped when the net weight is zero.
        tela->observacao_item = QStringLiteral("INTEIRA");
        emu.responder({c.resposta});
        const int antes = contar(QStringLiteral("vendaitem"));
        tocar(QStringLiteral("LANCHES"), QStringLiteral("SALADA KG"));
        if (!c.linha) {
            EXPECT_EQ(contar(QStringLiteral("vendaitem")), antes);
            EXPECT_TRUE(tela->observacao_item.isEmpty());
        } else {
            EXPECT_EQ(v(QStringLiteral("select concat_ws(':', ite_001, mat_001, ite_002, ite_003, desconto, ite_005, ite_006) "
                                       "from vendaitem order by ite_001 desc limit 1")),
                      c.linha);
        }
    }
}

TEST_F(BalcaoTouch, ExcluirParteDoFracionadoCancelaOGrupo)
{
    abrir();
    tela->acAberturaVendaExecute();
    // Half of each of two products, at half its price: 0.5 x 18.50 = 9.25 and 0.5 x 20.00 = 10.00.
    // They are written through the balcao function directly, without the screen's own dialog, and
    // become items 1 and 2.
    QList<TItemFracionado> partes;
    for (int i = 1; i <= 2; ++i) {
        TItemFracionado p;
        p.nro_item = i;
        p.id_material = i;
        p.quantidade = D("0.5");
        p.valor_unit = i == 1 ? D("18.50") : D("20.00");
        p.valor_fracionado = i == 1 ? D("9.25") : D("10.00");
        partes.append(p);
    }
    ASSERT_EQ(balcao::InsereItensFracionados(1, tela->qrVenda->id_venda, partes), balcao::TResultado::Gravado);
    // The touch adds item 3, a plain one, and reloads the list, so the screen also comes to know
    // the two parts written behind its back.
    tocar(QStringLiteral("LANCHES"), QStringLiteral("X-SALADA"));
    ASSERT_EQ(tela->qrVendaItem.size(), 3);

    // A plain item: its own question; No keeps it.
    {
        testsupport::RespondedorTeste r;
        r.responderProxima(false);
        tela->ExcluirItem(3);
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Deseja exluir o registro?")});
    }
    // Situation 4 marks an item in force. Refusing the question must leave all three so.
    EXPECT_EQ(contar(QStringLiteral("vendaitem where sit_001 = 4")), 3);
    // One part of the split item: the whole group goes, with the fixed note.
    testsupport::RespondedorTeste r;
    r.responderProxima(true);
    tela->ExcluirItem(2);
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Este item faz parte de uma composição (item fracionado), todos os "
                                                     "itens serão removidos. Deseja continuar?")});
    // The rows stay in the table with situation 2, the cancelling user and the note. Only item 2
    // was asked for, yet item 1 of the same group is cancelled too, while item 3 is untouched.
    EXPECT_EQ(v(QStringLiteral("select string_agg(concat_ws(':', ite_001, sit_001, coalesce(id_usuario_cancelamento::text, '-'), "
                               "coalesce(ite_006, '')), ',' order by ite_001) from vendaitem")),
              "1:2:1:Cancelamento item  - Balcão Touch,2:2:1:Cancelamento item  - Balcão Touch,3:4:-:");
    // Only the plain item still counts in the total, and cancelled rows leave the screen's list.
    EXPECT_EQ(v(QStringLiteral("select ven_009 from venda")), "18.50");
    EXPECT_EQ(tela->qrVendaItem.size(), 1);
}

TEST_F(BalcaoTouch, ItemDoToqueSaiNaImpressoraDeQuemImprimeSoOsSeus)
{
    // A local listener takes the place of the kitchen printer. Its address goes into that
    // printer's own settings file, while the switches that choose how the kitchen is printed go
    // into the general one.
    testsupport::ImpressoraTCP cozinha;
    const QString arquivo = TfrmMenu::ArquivoImpressora(QStringLiteral("COZINHA"));
    GravarConfigInteiro(QStringLiteral("MODELO"), int(TVOZaPosPrinterModelo::ppTexto), arquivo);
    GravarConfigTexto(QStringLiteral("PORTA"), cozinha.porta(), arquivo);
    GravarConfigInteiro(QStringLiteral("COLUNAS"), 48, arquivo);
    GravarConfigInteiro(QStringLiteral("CXMODOIMPCOZINHA"), 1, cfg());
    GravarConfigLogico(QStringLiteral("CKIMPRIMIREMIMPRESSORALOCAL"), true, cfg());
    abrir();
    tocar(QStringLiteral("LANCHES"), QStringLiteral("X-BURGUER"));
    // Closing goes through the fixture's closing screen, which records that it was opened once and
    // in touch mode.
    tela->acFecharVendaExecute();
    EXPECT_EQ(fechamento.aberturas, 1);
    EXPECT_TRUE(fechamento.modo_touch);
    EXPECT_EQ(v(QStringLiteral("select ite_011 from vendaitem")), "S");
    // This terminal prints only what was entered here: the touch item is among it.
    menu->ImprimePedidoProducao(2);
    menu->VOZaPosPrinter1->Desativar();
    const QList<QByteArray> trabalhos = cozinha.trabalhos(1);
    ASSERT_EQ(trabalhos.size(), 1);
    EXPECT_TRUE(trabalhos.at(0).contains("X-BURGUER"));
    EXPECT_EQ(v(QStringLiteral("select ite_008 from vendaitem")), "S");
}

TEST_F(BalcaoTouch, CancelamentoComJustificativaFixa)
{
    abrir();
    tocar(QStringLiteral("LANCHES"), QStringLiteral("X-SALADA"));
    // The number is kept now because cancelling replaces qrVenda with a newly opened sale.
    const int id = tela->qrVenda->id_venda;
    // No justification dialog: strict mode would refuse it.
    testsupport::RespondedorTeste r;
    r.esperar();
    tela->acCancelarVendaExecute();
    EXPECT_TRUE(tela->b_flag_venda_cancelada);
    EXPECT_EQ(v(QStringLiteral("select sit_001 || '|' || trim(ven_027) from venda where ven_001 = %1").arg(id)),
              "2|Cancelamento - Balcão Touch");
    ASSERT_TRUE(tela->qrVenda);
    EXPECT_NE(tela->qrVenda->id_venda, id);
    // Leaving with the new, empty sale deletes it.
    tela->Sair();
    // Two rows existed before leaving: the cancelled sale and the new one. The cancelled one is
    // kept as a record, so one remains.
    EXPECT_EQ(contar(QStringLiteral("venda")), 1);
}

TEST_F(BalcaoTouch, TeclasDoTecladoChegamAoCampoFocado)
{
    GravarConfigLogico(QStringLiteral("CKEXIBECODPRODUTOBALCAOTOUCH"), true, cfg());
    abrir();
    // Keys go to the field that has the focus, and a field gains it only in an active window. This
    // test therefore has to show the screen, where others only build it.
    tela->show();
    QApplication::setActiveWindow(tela.get());
    EXPECT_TRUE(tela->pnCodigo->isVisible());
    EXPECT_TRUE(tela->pnTecladoNumerico->isVisible());
    tela->edCodProduto->setFocus();
    // Letters are entered in lower case, the named space key gives a space, and punctuation goes
    // in unchanged. The strings are read as UTF-8 because of the cedilla.
    for (const char* t : {"A", "Ç", ".", ";", ",", "ESPAÇO", "1"})
        tela->TeclarLetra(QString::fromUtf8(t));
    EXPECT_EQ(tela->edCodProduto->text(), QStringLiteral("aç.;, 1"));
    tela->TeclarLetra(QStringLiteral("⬅ BACKSPACE"));
    EXPECT_EQ(tela->edCodProduto->text(), QStringLiteral("aç.;, "));
    tela->TeclarLetra(QStringLiteral("LIMPAR"));
    EXPECT_TRUE(tela->edCodProduto->text().isEmpty());
    // Every key of the letter keyboard is there.
    for (const QString& t : TfrmVendaBalcaoTouch::TeclasLetras())
        EXPECT_TRUE(tela->grKeyboard3->findChild<QPushButton*>(QStringLiteral("btTecla_") + t)) << t.toStdString();

    // A code typed, then the quantity on the keypad: the focus is on the quantity, its text selected.
    for (const char* t : {"1", "0", "1"})
        tela->TeclarLetra(QString::fromLatin1(t));
    // ENTER looks the code up, makes X-SALADA (code 101) the current product and moves the focus
    // to the quantity.
    tela->TeclarLetra(QStringLiteral("ENTER"));
    ASSERT_TRUE(tela->ProdutoAtual());
    EXPECT_EQ(apoio::CampoFocado(tela.get()), tela->edQuantidade);
    EXPECT_EQ(tela->edQuantidade->selectedText(), QStringLiteral("1,000"));
    // The first key replaces the selected "1,000" as a whole, and the next two continue from
    // there. The current product must end with the same quantity as the field.
    for (const char* t : {"2", ",", "5"})
        tela->PressionaTeclaQuantidadeValor(QString::fromLatin1(t));
    EXPECT_EQ(tela->edQuantidade->text(), QStringLiteral("2,5"));
    EXPECT_EQ(tela->ProdutoAtual()->quantidade, D("2.5"));
    // A touch in the field selects its text again.
    tela->edQuantidade->deselect();
    QMouseEvent toque(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tela->edQuantidade, &toque);
    QCoreApplication::processEvents();
    EXPECT_EQ(tela->edQuantidade->selectedText(), QStringLiteral("2,5"));
    // "LIMPAR" in the quantity field puts 1 back.
    tela->LimparCampoFocado();
    EXPECT_EQ(tela->ProdutoAtual()->quantidade, D("1"));
    EXPECT_EQ(tela->edQuantidade->selectedText(), QStringLiteral("1,000"));
    // As the restored 1 is selected, the key replaces it instead of being added to it: 3 x 18.50 =
    // 55.50.
    tela->PressionaTeclaQuantidadeValor(QStringLiteral("3"));
    tela->btInserirClick();
    EXPECT_EQ(linhas(), "1:1:3.000:18.50:0.00:55.50:");
    // With nothing to edit the keypad does nothing.
    tela->PressionaTeclaQuantidadeValor(QStringLiteral("7"));
    EXPECT_TRUE(tela->edQuantidade->text().isEmpty());
    // An unknown code is said so and cleared.
    tela->edCodProduto->setText(QStringLiteral("999"));
    testsupport::RespondedorTeste r;
    r.esperar();
    // The exit handler is called directly. An unknown code must show the message, clear the field
    // and then end in an abort, which stops whatever called it.
    EXPECT_TRUE(Aborta([&] { tela->edCodProdutoExit(); }));
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Produto não encontrado!")});
    EXPECT_TRUE(tela->edCodProduto->text().isEmpty());
}

// The function is static and works on a text, a caret and a selection length alone, so this test
// needs neither the screen nor the database.
TEST(TecladoNumericoTouch, TeclaPorTextoCursorESelecao)
{
    const struct {
        const char* texto;
        int p;  // caret
        int s;  // selection length
        char tecla;
        const char* novo;  // nullptr: nothing changes
    } casos[] = {
        {"12", 2, 0, '3', "123"},
        {"12", 1, 0, '3', "132"},
        {"1,000", 0, 5, '2', "2"},     // a selection goes, with all after it
        {"1,000", 2, 1, '5', "1,5"},
        {"", 0, 0, '7', "7"},
        {"2", 1, 0, ',', "2,"},        // no comma yet: one goes in at the caret
        {"1,000", 0, 5, ',', "1,000"},  // before the comma: unchanged, the caret moves on
        {"2,5", 3, 0, ',', nullptr},   // after the comma: a second one never goes in
        {"2,5", 2, 0, ',', nullptr},
        {"2,5", 1, 0, 'x', nullptr},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.texto) + " p" + std::to_string(c.p) + " s" + std::to_string(c.s) + " " + c.tecla);
        const auto novo = TfrmVendaBalcaoTouch::AplicarTeclaNumerica(QString::fromLatin1(c.texto), c.p, c.s,
                                                                     QLatin1Char(c.tecla));
        // An empty result means the key is ignored, while a result equal to the old text is still
        // a result: a comma typed before the existing one gives back "1,000" and must not be taken
        // for an ignored key.
        EXPECT_EQ(novo.has_value(), c.novo != nullptr);
        // The check above does not stop the test, so both are tested again before being
        // dereferenced.
        if (novo && c.novo) {
            EXPECT_EQ(*novo, QString::fromLatin1(c.novo));
        }
    }
}

// ---- pictures ----

class ImagensPaineis : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        // The panels share the global cache, so it is emptied to keep pictures from an earlier
        // test out of this one.
        TCacheImagens::Global().Limpar();
    }
    QString gravar(const char* nome, const QSize& tamanho, const QDateTime& quando)
    {
        const QString caminho = pasta.filePath(QString::fromLatin1(nome));
        QImage i(tamanho, QImage::Format_RGB32);
        i.fill(Qt::red);
        EXPECT_TRUE(i.save(caminho, "PNG"));
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::ReadWrite));
        // The time is set explicitly, so that two versions of a file differ however quickly they
        // are written. The file is opened for reading and writing because opening it for writing
        // alone would empty it.
        EXPECT_TRUE(f.setFileTime(quando, QFileDevice::FileModificationTime));
        return caminho;
    }
    // Paints the panel into an image, as the screen would.
    static void pintar(TPainelTouch& p)
    {
        QImage alvo(p.size(), QImage::Format_ARGB32);
        p.render(&alvo);
    }
    QTemporaryDir pasta;
};

TEST_F(ImagensPaineis, AusenteECorrompidaDaoPainelVazio)
{
    const QString corrompida = pasta.filePath(QStringLiteral("corrompida.png"));
    {
        QFile f(corrompida);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A valid PNG signature followed by text: the file looks like a picture from its first
        // bytes and fails only when it is decoded.
        f.write("\x89PNG\r\n\x1a\n not a picture at all");
    }
    const QString boa = gravar("boa.png", QSize(40, 30), QDateTime::currentDateTime().addSecs(-60));
    const struct {
        const char* nome;
        QString arquivo;
        bool imagem;
        int largura;
    } casos[] = {
        {"sem arquivo", QString(), false, 1},
        {"ausente", pasta.filePath(QStringLiteral("nao_existe.png")), false, 1},
        {"corrompida", corrompida, false, 1},
        {"boa", boa, true, 64},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TPainelTouch p(TPainelTouch::Forma::Produto, nullptr);
        p.resize(200, 80);
        p.Definir(QStringLiteral("X-SALADA"), c.arquivo, false);
        EXPECT_NO_THROW(pintar(p));
        EXPECT_EQ(!p.Imagem().isNull(), c.imagem);
        // The width reserved does not depend on the picture's own size: a 40 x 30 image takes 64
        // in a panel 80 high. Without a usable picture it is 1, so the name gets nearly the whole
        // panel.
        EXPECT_EQ(p.LarguraImagem(), c.largura);
    }
    // A box lower than 64 gives the picture its height.
    TPainelTouch baixo(TPainelTouch::Forma::Produto, nullptr);
    baixo.resize(200, 48);
    baixo.Definir(QStringLiteral("X"), boa, true);
    EXPECT_EQ(baixo.LarguraImagem(), 48);
}

TEST_F(ImagensPaineis, DecodificadaUmaVezELidaDeNovoQuandoMuda)
{
    // A cache of its own, so that the number of decodings starts from zero and counts only the
    // reads made here.
    TCacheImagens cache;
    const QString caminho = gravar("produto.png", QSize(40, 30), QDateTime::currentDateTime().addSecs(-120));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(cache.Imagem(caminho).size(), QSize(40, 30));
    EXPECT_EQ(cache.Decodificacoes(), 1);
    // The file is replaced: its next paint reads it anew.
    gravar("produto.png", QSize(20, 10), QDateTime::currentDateTime().addSecs(-60));
    EXPECT_EQ(cache.Imagem(caminho).size(), QSize(20, 10));
    // One decoding for the first five reads and one for the replaced file.
    EXPECT_EQ(cache.Decodificacoes(), 2);
    // A corrupt file is not decoded again at every paint either.
    const QString corrompida = pasta.filePath(QStringLiteral("ruim.jpg"));
    {
        QFile f(corrompida);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("garbage");
    }
    EXPECT_TRUE(cache.Imagem(corrompida).isNull());
    EXPECT_TRUE(cache.Imagem(corrompida).isNull());
    // The failed attempt counts as one decoding, making three. The second read of the same corrupt
    // file is answered from the remembered failure.
    EXPECT_EQ(cache.Decodificacoes(), 3);
    // Removed: empty, and nothing kept.
    QFile::remove(caminho);
    EXPECT_TRUE(cache.Imagem(caminho).isNull());
}

TEST_F(BalcaoTouch, FiguraDaCategoriaSoComIcone)
{
    // A name without its folder is the program folder's.
    QDir().mkpath(plat::CaminhoPrograma(QStringLiteral("imagens")));
    QImage i(16, 16, QImage::Format_RGB32);
    i.fill(Qt::blue);
    ASSERT_TRUE(i.save(plat::CaminhoPrograma(QStringLiteral("imagens/lanches.png")), "PNG"));
    // Every category receives the picture, so only the icon switch can explain a category without
    // one. Among the products only X-SALADA receives it.
    banco->executar(QStringLiteral("update categoria set arquivo_img = 'imagens/lanches.png';"
                                   "update materiais set arquivo_img = 'imagens/lanches.png' where mat_001 = 1"));
    abrir();
    // BEBIDAS has b_exibir_icone off; LANCHES on.
    EXPECT_TRUE(tela->paineisCategoria.at(0)->Imagem().isNull());
    EXPECT_FALSE(tela->paineisCategoria.at(1)->Imagem().isNull());
    // A product panel shows its picture whatever the category's switch.
    tela->TocarCategoria(1);
    EXPECT_EQ(tela->paineisProduto.at(2)->Nome(), QStringLiteral("X-SALADA"));
    EXPECT_FALSE(tela->paineisProduto.at(2)->Imagem().isNull());
    // X-BURGUER has no picture of its own, and its category's is not used in its place.
    EXPECT_TRUE(tela->paineisProduto.at(1)->Imagem().isNull());
}

// ---- caption ----

TEST_F(BalcaoTouch, LegendaComAsLinhasDaRevenda)
{
    abrir();
    tela->AjustarLegenda();
    // With the company's reseller fields not filled in, the caption falls back to the constants of
    // SoftwareHouse.
    EXPECT_EQ(tela->windowTitle(), QStringLiteral("KESTRUNOVA RESTAURANTE  |  %1 FONE: %2  |  %3")
                                       .arg(SoftwareHouse::Nome, SoftwareHouse::Telefone, SoftwareHouse::Site));
    // The phone numbers are stored as digits only. Eleven digits are shown as (11)98765-4321 and
    // ten as (11)3333-4444, and the two are joined by a slash.
    banco->executar(QStringLiteral("update empresas set b_nome_fantasia = 'REVENDA O''BRIEN', b_telefone1 = '11987654321', "
                                   "b_telefone2 = '1133334444', b_site = 'www.revenda.com.br'"));
    tela->AjustarLegenda();
    EXPECT_EQ(tela->windowTitle(), QStringLiteral("KESTRUNOVA RESTAURANTE  |  REVENDA O'BRIEN FONE: (11)98765-4321 / "
                                                  "(11)3333-4444  |  www.revenda.com.br"));
    // Another main window's caption keeps the designed one.
    menu->setWindowTitle(QStringLiteral("Outro"));
    // The caption has already been changed on this screen, so a new one is opened to start again
    // from the designed text, which must then stay.
    tela.reset();
    abrir();
    tela->AjustarLegenda();
    EXPECT_EQ(tela->windowTitle(), QStringLiteral("KESTRUNOVA - VENDA"));
}

}  // namespace
