// The touch insertion dialog and its split-item composer, driven without a screen: the code field
// (quantity prefix, scale labels, bad input), quantity limits and buttons, the 70 % rule both ways,
// add-ons and promotions in a line's value, removals, and the composer's pricing rules.
#include "TouchTeste.h"
#include "frmVendaItemFracionadoTouch.h"
#include "frmVendaSelecaoTamanho.h"
#include "frmVendaTouchInsercao.h"

#include <Abortar.h>
#include <DecimalTeste.h>
#include <Sql.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <memory>

namespace {

using plat::Decimal;
using testsupport::D;
using testsupport::RespondedorTeste;

// Exercises two cooperating dialogs through their public handlers: the insertion dialog, which
// collects the lines of an order, and the composer, which prices one item made of several parts.
// Insertion tests follow one path: search a code, adjust quantity and add-ons, add the line, then
// inspect cdsItensInseridos. Composer tests add parts one by one and check how the whole set is
// repriced after each addition or removal. The last test joins the two by handing a filled
// composer to the insertion dialog. Rows added to the catalogue or promotions are written before
// the dialog that uses them is created.
class Insercao : public TesteTouch {
protected:
    void SetUp() override
    {
        TesteTouch::SetUp();
        novaVenda(1);
    }

    // Fixes the label layout the tests rely on: 13 digits, beginning with 2, with six digits of
    // product code. In 2001234005007 the product is 001234 and the next five digits, 00500, carry
    // the weight or count.
    std::unique_ptr<TfrmVendaTouchInsercao> dialogo()
    {
        auto d = std::make_unique<TfrmVendaTouchInsercao>(nullptr, 1, 2);
        d->largura_cod_barras = 13;
        d->largura_cod_barras_produto = 6;
        d->cod_barras_digito_1 = 2;
        return d;
    }

    // Types the code and runs "Buscar"; false when it was refused.
    static bool buscar(TfrmVendaTouchInsercao& d, const QString& codigo)
    {
        d.edCodigo->setText(codigo);
        return plat::ExecutarComando([&] { d.btBuscarClick(); });
    }
};

TEST_F(Insercao, LeituraDoCodigo)
{
    struct Caso {
        const char* texto;
        int largura;  // the label's length; 0: no label
        bool valido;
        bool etiqueta;
        const char* codigo;
        const char* quantidade;
    };
    // A comma is accepted as decimal sign and spaces around the star are ignored. A letter inside
    // a string of label length makes it invalid instead of turning it into an ordinary code. With
    // a label width of 0 the same 13 digits are a plain code with quantity 1.
    const Caso casos[] = {
        {"3*1001", 13, true, false, "1001", "3"},
        {"1,5*1001", 13, true, false, "1001", "1.5"},
        {" 2 * 1002", 13, true, false, "1002", "2"},
        {"x*1001", 13, false, false, "", ""},
        {"1001", 13, true, false, "1001", "1"},
        {"2001234005007", 13, true, true, "1234", "0.5"},
        {"20012A4005007", 13, false, false, "", ""},
        {"2001234005007", 0, true, false, "2001234005007", "1"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        const vendatouch::TCodigoDigitado r = vendatouch::LerCodigoDigitado(QString::fromLatin1(c.texto), c.largura, 6, 2);
        EXPECT_EQ(r.valido, c.valido);
        // A refused text has no code or quantity worth comparing, so those columns are blank in
        // the table.
        if (!c.valido)
            continue;
        EXPECT_EQ(r.etiqueta, c.etiqueta);
        EXPECT_EQ(r.codigo, QString::fromLatin1(c.codigo));
        EXPECT_EQ(r.quantidade, D(c.quantidade));
    }
}

TEST_F(Insercao, BuscaPorCodigoEEtiqueta)
{
    auto d = dialogo();
    // A quantity prefix: the product waits in the quantity field for the waiter to add it.
    ASSERT_TRUE(buscar(*d, QStringLiteral("3*1001")));
    // Unlike a label, which adds its line at once, a typed quantity only fills in the current
    // product until btAdicionarClick runs.
    EXPECT_TRUE(d->cdsItensInseridos.isEmpty());
    ASSERT_NE(d->ProdutoAtual(), nullptr);
    EXPECT_EQ(d->ProdutoAtual()->quantidade, D("3"));
    ASSERT_TRUE(plat::ExecutarComando([&] { d->btAdicionarClick(); }));
    ASSERT_EQ(d->cdsItensInseridos.size(), 1);
    // 3 units at 20.00.
    EXPECT_EQ(d->cdsItensInseridos[0].valor_total, D("60.00"));

    struct Caso {
        const char* texto;
        const char* mensagem;  // empty: the line is added
        const char* quantidade;
    };
    // The digits 00500 mean 500 for the product counted by the unit, but 0.5 for the others, where
    // they are divided by 1000.
    const Caso casos[] = {
        {"2002345005007", "", "500"},     // a roll counted by the unit: the label carried a count
        {"2001234005007", "", "0.5"},     // cheese by the kilo
        {"2003456005007", "", "0.5"},     // a product without a unit is neither UN nor PC
        {"20012A4005007", "Informações inválidas!", ""},
        {"x*1001", "Informações inválidas!", ""},
        {"9999", "Produto não encontrado!", ""},     // another company's code
        {"7890001", "Produto não encontrado!", ""},  // another company's GTIN
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        RespondedorTeste r;
        const QString mensagem = QString::fromUtf8(c.mensagem);
        if (!mensagem.isEmpty())
            r.esperar();
        // The dialog is shared by all the cases and already holds the line added above, so each
        // case compares against the count it started with.
        const auto antes = d->cdsItensInseridos.size();
        EXPECT_EQ(buscar(*d, QString::fromLatin1(c.texto)), mensagem.isEmpty());
        if (mensagem.isEmpty()) {
            ASSERT_EQ(d->cdsItensInseridos.size(), antes + 1);
            EXPECT_EQ(d->cdsItensInseridos.last().quantidade, D(c.quantidade));
        } else {
            EXPECT_EQ(r.textos(), QStringList{mensagem});
            EXPECT_EQ(d->cdsItensInseridos.size(), antes);  // what was entered stays
        }
    }
}

TEST_F(Insercao, LimitesDeQuantidade)
{
    struct Caso {
        const char* quantidade;
        bool aceita;
    };
    // Both accepted ends are pinned: 0.001 is still valid and so is 999999, while the values just
    // outside them, and zero, are refused.
    const Caso casos[] = {{"0.0005", false}, {"0.001", true}, {"999999", true}, {"1000000", false}, {"0", false}};
    auto d = dialogo();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.quantidade);
        // Each case searches again so that it starts from a freshly loaded product and not from
        // what the previous case left.
        ASSERT_TRUE(buscar(*d, QStringLiteral("1002")));
        // Setting a quantity out of range raises no message; the limit is enforced when the line
        // is added, which is why the responder is only created afterwards.
        d->DefinirQuantidade(D(c.quantidade));
        RespondedorTeste r;
        if (!c.aceita)
            r.esperar();
        const auto antes = d->cdsItensInseridos.size();
        EXPECT_EQ(plat::ExecutarComando([&] { d->btAdicionarClick(); }), c.aceita);
        EXPECT_EQ(d->cdsItensInseridos.size(), antes + (c.aceita ? 1 : 0));
        if (!c.aceita) {
            EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Quantidade inválida!")});
        }
    }
}

TEST_F(Insercao, BotoesDeQuantidade)
{
    auto d = dialogo();
    ASSERT_TRUE(buscar(*d, QStringLiteral("1002")));
    const struct {
        const char* botao;
        const char* depois;
    } passos[] = {{"+", "2"}, {"+", "3"}, {"-", "2"}, {"-", "1"}, {"-", "1"}, {"1/2", "0.5"},
                  {"1/3", "0.333"}, {"1/4", "0.25"}};
    // The steps build on one another from an initial quantity of 1. Minus stops at 1 instead of
    // reaching 0. The fraction buttons replace the quantity rather than multiply it: 1/3 pressed
    // at 0.5 gives 0.333, kept to three decimals.
    for (const auto& p : passos) {
        d->BotaoQuantidade(QString::fromLatin1(p.botao));
        EXPECT_EQ(d->ProdutoAtual()->quantidade, D(p.depois)) << p.botao;
    }
}

TEST_F(Insercao, RegraDos70PorCentoVoltaAoPreco)
{
    auto d = dialogo();
    d->bExige70pc = true;
    ASSERT_TRUE(buscar(*d, QStringLiteral("1001")));
    const struct {
        const char* quantidade;
        const char* unitario;
        const char* total;
    } passos[] = {{"0.5", "28.00", "14.00"}, {"0.7", "20.00", "14.00"}, {"0.25", "56.00", "14.00"}, {"2", "20.00", "40.00"}};
    // The product costs 20.00, so a fraction may not total less than 70 % of it, 14.00. At 0.5 the
    // unit price rises to 14.00 / 0.5 = 28.00, and at 0.25 to 56.00. At 0.7 the normal price
    // already gives 14.00. Every step must start from the original price, not from the one raised
    // by the step before, or 0.7 and 2 would not return to 20.00.
    for (const auto& p : passos) {
        SCOPED_TRACE(p.quantidade);
        d->DefinirQuantidade(D(p.quantidade));
        EXPECT_EQ(*d->ProdutoAtual()->valor_unit, D(p.unitario));
        EXPECT_EQ(d->ValorTotalAtual(), D(p.total));
    }
    // A product without the flag keeps its price.
    ASSERT_TRUE(buscar(*d, QStringLiteral("1002")));
    d->DefinirQuantidade(D("0.5"));
    EXPECT_EQ(*d->ProdutoAtual()->valor_unit, D("5.00"));
}

TEST_F(Insercao, OpcionaisEntramNoValorDaLinha)
{
    auto d = dialogo();
    ASSERT_EQ(d->cdsOpcional.size(), 2);  // the inactive add-on is not offered
    ASSERT_TRUE(buscar(*d, QStringLiteral("1002")));
    d->DefinirQuantidade(D("2"));
    d->TocarOpcional(0);
    d->TocarOpcional(1);
    // The total of the add-ons is per unit, 2.00 + 3.50. The surcharge multiplies it by the
    // quantity of 2, giving 11.00, and the line adds the product's own 2 x 5.00 to reach 21.00.
    EXPECT_EQ(d->total_opcionais, D("5.50"));
    EXPECT_EQ(d->ValorAcrescimoAtual(), D("11.00"));
    EXPECT_EQ(d->ValorTotalAtual(), D("21.00"));
    d->mmObservacao->setPlainText(QStringLiteral("SEM GELO"));
    ASSERT_TRUE(plat::ExecutarComando([&] { d->btAdicionarClick(); }));
    ASSERT_EQ(d->cdsItensInseridos.size(), 1);
    const vendatouch::TItemInserido& l = d->cdsItensInseridos[0];
    EXPECT_EQ(l.valor_acrescimo, D("11.00"));
    EXPECT_EQ(l.valor_total, D("21.00"));
    EXPECT_EQ(l.observacao, QStringLiteral("SEM GELO"));
    EXPECT_EQ(l.cod_impressora, 3);
    // Lines are numbered from 1 here, and the add-ons are kept in a separate list tied to that
    // number.
    EXPECT_EQ(d->OpcionaisDoItem(1).size(), 2);
    // The next product starts without add-ons.
    EXPECT_EQ(d->total_opcionais, D("0"));
    ASSERT_TRUE(buscar(*d, QStringLiteral("1001")));
    EXPECT_EQ(d->ValorAcrescimoAtual(), D("0"));
    EXPECT_TRUE(d->mmObservacao->toPlainText().isEmpty());

    // Removing the line removes its add-ons.
    RespondedorTeste r;
    // Removal asks first, so the positive answer must be queued before the call.
    r.responderProxima(true);
    // The argument is the item number, counted from 1. The composer's method of the same name
    // takes a row counted from 0.
    d->ExcluirItem(1);
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Deseja exluir o registro?")});
    EXPECT_TRUE(d->cdsItensInseridos.isEmpty());
    EXPECT_TRUE(d->cdsOpcionaisInseridos.isEmpty());
    // With the list empty again the numbering restarts at 1.
    EXPECT_EQ(d->item_atual, 1);
}

TEST_F(Insercao, PromocaoCobraOsOpcionais)
{
    // All weekdays are enabled so that the result does not depend on the day the test runs.
    banco->executar(QStringLiteral(
        "insert into promocao (id_empresa, id_promocao, desconto, id_produto, dia_seg, dia_ter, dia_qua, dia_qui, "
        " dia_sex, dia_sab, dia_dom, tipo_mesa, id_situacao) values (1, 1, 10, 1, true, true, true, true, true, true, "
        " true, true, 4)"));
    auto d = dialogo();
    ASSERT_TRUE(buscar(*d, QStringLiteral("1001")));
    d->DefinirQuantidade(D("2"));
    d->TocarOpcional(0);  // bacon, 2,00 a unit
    ASSERT_TRUE(plat::ExecutarComando([&] { d->btAdicionarClick(); }));
    const vendatouch::TItemInserido& l = d->cdsItensInseridos.at(0);
    EXPECT_EQ(l.desconto, D("4.00"));         // 10 % of the product alone
    EXPECT_EQ(l.valor_acrescimo, D("4.00"));
    // 40.00 is also what the product would cost with neither discount nor add-on, so this total
    // proves nothing without the two checks above it.
    EXPECT_EQ(l.valor_total, D("40.00"));     // 36,00 + the add-ons' 4,00
}

TEST_F(Insercao, ConfirmarSemItens)
{
    auto d = dialogo();
    RespondedorTeste r;
    r.esperar();
    EXPECT_FALSE(plat::ExecutarComando([&] { d->btConfirmarClick(); }));
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Nenhum item foi selecionado!")});
    EXPECT_EQ(d->Tag, 0);
}

// The size chooser answers with `codigo` and counts how often it was asked.
void ResponderTamanho(const QString& codigo, int* perguntas)
{
    // The handler keeps the raw pointer to the counter, so the caller's variable must outlive any
    // chooser opened while the handler is registered.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmVendaSelecaoTamanho"), [codigo, perguntas](QDialog* d) {
        auto* t = static_cast<TfrmVendaSelecaoTamanho*>(d);
        ++*perguntas;
        // If no row has the wanted code the current row stays as it was, and the confirmation
        // below accepts that one.
        for (int i = 0; i < t->qrTamanhoMaterial.size(); ++i)
            if (t->qrTamanhoMaterial.at(i).tamanho == codigo)
                t->DefinirLinhaAtual(i);
        t->btConfirmarClick();
        return t->result();
    });
}

// The 99.00 in mat_008 equals none of the size prices, so a line that took it would fail the
// checks. The default size is M while the tests choose G, which keeps a chosen size
// distinguishable from the default.
const char* const kPizzasPorTamanho =
    "insert into materiais (emp_001, mat_001, mat_003, mat_004, cat_001, uni_001, sit_001, disponivel, mat_008, "
    " mat_021, b_venda_tamanho, tamanho_padrao, valor_tam_p, valor_tam_m, valor_tam_g, valor_tam_gg, valor_tam_extra) "
    "values (1, 30, 'CALABRESA', '30', 1, 1, 4, true, 99.00, 4, true, 'M', 25.00, 35.00, 45.00, 55.00, 65.00), "
    " (1, 31, 'FRANGO', '31', 2, 1, 4, true, 99.00, 4, true, 'M', 28.00, 38.00, 48.00, 58.00, 68.00)";

TEST_F(Insercao, NomeDoTamanhoOuADescricao)
{
    banco->executar(QString::fromLatin1(kPizzasPorTamanho));
    // Reads the product straight from the catalogue query, without a dialog, so AplicarTamanho can
    // be tested by itself.
    auto ler = [] {
        plat::Consulta q;
        q.definirSQL((catalogotouch::LinhasBuscaItem() << catalogotouch::FiltroCodigo()).join(QLatin1Char('\n')));
        q.parametro(QStringLiteral("id_empresa"), 1);
        q.parametro(QStringLiteral("id_venda"), 1);
        q.parametro(QStringLiteral("cod_ref"), QStringLiteral("30"));
        q.abrir();
        return catalogotouch::LerProduto(q);
    };
    // The company names no size: the plain description.
    catalogotouch::TProduto p = ler();
    // Only the description depends on the company's size names; the price of size G applies even
    // when there are none.
    buscaproduto::AplicarTamanho(p, QStringLiteral("G"));
    EXPECT_EQ(p.descricao, QStringLiteral("CALABRESA"));
    EXPECT_EQ(*p.valor_unit, D("45.00"));

    banco->executar(QStringLiteral("insert into desc_tamanho_material values (1, 'Pequena', 'Média', 'Grande', "
                                   "'Gigante', 'Família')"));
    int perguntas = 0;
    ResponderTamanho(QStringLiteral("G"), &perguntas);
    // Created after the size names are inserted, so that the description can show Grande.
    auto d = dialogo();
    ASSERT_TRUE(buscar(*d, QStringLiteral("30")));
    EXPECT_EQ(perguntas, 1);
    EXPECT_EQ(d->ProdutoAtual()->descricao, QStringLiteral("CALABRESA (Grande)"));
    EXPECT_EQ(*d->ProdutoAtual()->valor_unit, D("45.00"));
    ASSERT_TRUE(plat::ExecutarComando([&] { d->btAdicionarClick(); }));
    // The line stores the size code, while the readable name appears only in the description.
    EXPECT_EQ(d->cdsItensInseridos.at(0).tamanho, QStringLiteral("G"));
    EXPECT_TRUE(d->cdsItensInseridos.at(0).b_venda_tamanho);
}

// ---- the composer ------------------------------------------------------------------------------------------

class Composer : public TesteTouch {
protected:
    // Search and add run as one command, so a refusal in the search also skips the add, and either
    // refusal makes this return false.
    static bool parte(TfrmVendaItemFracionadoTouch& f, const char* codigo)
    {
        f.edCodigo->setText(QString::fromLatin1(codigo));
        return plat::ExecutarComando([&] {
            f.btBuscarClick();
            f.btAdicionarClick();
        });
    }

    // Prices are compared as text, which also checks that two decimals are kept.
    static QStringList unitarios(const TfrmVendaItemFracionadoTouch& f)
    {
        QStringList r;
        for (const auto& i : f.cdsItens)
            r << i.valor_unit.paraTexto();
        return r;
    }
    // The share of the item's price that each part carries, as opposed to the full unit prices
    // returned by unitarios.
    static QStringList partes(const TfrmVendaItemFracionadoTouch& f)
    {
        QStringList r;
        for (const auto& i : f.cdsItens)
            r << i.valor_fracionado.paraTexto();
        return r;
    }
};

TEST_F(Composer, TabelaDeRegras)
{
    struct Caso {
        bool maior;
        bool regra70;
        QStringList unitarios;
        QStringList partes;
        const char* item;
    };
    // The parts cost 40.00 and 50.00. Under the dearest rule both take 50.00, otherwise each keeps
    // its price and the item is the average, 45.00. The 70 % rule turns them into 40.00 x 0.7 /
    // 0.5 = 56.00 and 70.00, averaging 63.00. With both rules on, that average stays but is split
    // evenly, 31.50 each, instead of 28.00 and 35.00.
    const Caso casos[] = {
        {true, false, {"50.00", "50.00"}, {"25.00", "25.00"}, "50.00"},
        {false, false, {"40.00", "50.00"}, {"20.00", "25.00"}, "45.00"},
        {true, true, {"56.00", "70.00"}, {"31.50", "31.50"}, "63.00"},
        {false, true, {"56.00", "70.00"}, {"28.00", "35.00"}, "63.00"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.maior << c.regra70);
        TfrmVendaItemFracionadoTouch f(nullptr, c.maior, c.regra70);
        ASSERT_TRUE(parte(f, "10"));  // A 40,00, category 1
        ASSERT_TRUE(parte(f, "11"));  // B 50,00, category 2
        EXPECT_EQ(unitarios(f), c.unitarios);
        EXPECT_EQ(partes(f), c.partes);
        EXPECT_EQ(f.ValorItem(), D(c.item));
        EXPECT_EQ(f.cdsItens[0].quantidade, D("0.5"));
    }
    // One category with both rules: the average.
    TfrmVendaItemFracionadoTouch f(nullptr, true, true);
    ASSERT_TRUE(parte(f, "10"));
    ASSERT_TRUE(parte(f, "12"));
    // Parts 10 and 12 cost 40.00 and 30.00. Neither the dearest price, 40.00, nor the 70 %
    // increase is used, and the average is split evenly as in the case with two categories.
    EXPECT_EQ(f.ValorItem(), D("35.00"));
    EXPECT_EQ(partes(f), (QStringList{"17.50", "17.50"}));
}

TEST_F(Composer, RemocaoVoltaAosPrecosDasPartes)
{
    {
        // The dearest part removed: the others go back to their own price.
        TfrmVendaItemFracionadoTouch f(nullptr, true, false);
        ASSERT_TRUE(parte(f, "10"));
        ASSERT_TRUE(parte(f, "12"));
        ASSERT_TRUE(parte(f, "11"));
        EXPECT_EQ(unitarios(f), (QStringList{"50.00", "50.00", "50.00"}));
        // Row 2, counted from 0, is the part of 50.00 added last. The dearest of those left is
        // 40.00, which requires each part to remember its own price after being raised.
        f.ExcluirItem(2);
        EXPECT_EQ(unitarios(f), (QStringList{"40.00", "40.00"}));
        EXPECT_EQ(f.ValorItem(), D("40.00"));
        EXPECT_EQ(partes(f), (QStringList{"20.00", "20.00"}));
    }
    {
        // The only part of another category removed: no 70 % prices are left.
        TfrmVendaItemFracionadoTouch f(nullptr, false, true);
        ASSERT_TRUE(parte(f, "10"));
        ASSERT_TRUE(parte(f, "11"));
        ASSERT_TRUE(parte(f, "12"));
        EXPECT_TRUE(f.cdsItens[0].b_70pc_valor_unit);
        // Row 1 is the part of category 2. Both remaining parts are of category 1, so the increase
        // is withdrawn and their shares are half of 40.00 and half of 30.00.
        f.ExcluirItem(1);
        EXPECT_EQ(unitarios(f), (QStringList{"40.00", "30.00"}));
        EXPECT_EQ(partes(f), (QStringList{"20.00", "15.00"}));
        EXPECT_FALSE(f.cdsItens[0].b_70pc_valor_unit);
    }
}

TEST_F(Composer, TresPartesSomamOItem)
{
    for (bool maior : {false, true}) {
        TfrmVendaItemFracionadoTouch f(nullptr, maior, false);
        ASSERT_TRUE(parte(f, "11"));
        ASSERT_TRUE(parte(f, "13"));
        ASSERT_TRUE(parte(f, "14"));
        // Three shares of 16.67 would add up to 50.01, so the last part takes the remainder,
        // 16.66. The rounded quantity cannot give these values, since 0.333 x 50.00 is 16.65. All
        // three parts cost 50.00, which is why both pricing rules agree.
        EXPECT_EQ(partes(f), (QStringList{"16.67", "16.67", "16.66"})) << maior;
        EXPECT_EQ(f.cdsItens[0].quantidade, D("0.333"));
        EXPECT_EQ(f.ValorItem(), D("50.00"));
    }
}

TEST_F(Composer, Recusas)
{
    TfrmVendaItemFracionadoTouch f(nullptr, false, false);
    ASSERT_TRUE(parte(f, "10"));
    {
        RespondedorTeste r;
        r.esperar(2);
        EXPECT_FALSE(parte(f, "10"));
        // The refused duplicate must not have been counted, or there would be two parts and this
        // confirmation would pass.
        EXPECT_FALSE(plat::ExecutarComando([&] { f.btConfirmarClick(); }));
        EXPECT_EQ(r.textos(), (QStringList{QStringLiteral("Item já informado!"),
                                           QStringLiteral("É necessário informar pelo menos dois itens!")}));
    }
    for (const char* c : {"11", "12", "13"})
        ASSERT_TRUE(parte(f, c));
    RespondedorTeste r;
    r.esperar();
    EXPECT_FALSE(parte(f, "14"));
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Não é possível informar mais itens!")});
    EXPECT_EQ(f.cdsItens.size(), 4);
    // Refusing a fifth part leaves the four already entered intact, and the item can still be
    // confirmed.
    ASSERT_TRUE(plat::ExecutarComando([&] { f.btConfirmarClick(); }));
    EXPECT_EQ(f.Tag, 1);
}

TEST_F(Composer, PrimeiraParteComTamanhoFixaOTamanho)
{
    banco->executar(QString::fromLatin1(kPizzasPorTamanho));
    banco->executar(QStringLiteral("insert into desc_tamanho_material values (1, 'Pequena', 'Média', 'Grande', 'Gigante', "
                                   "'Família')"));
    int perguntas = 0;
    ResponderTamanho(QStringLiteral("G"), &perguntas);
    TfrmVendaItemFracionadoTouch f(nullptr, false, false);
    ASSERT_TRUE(parte(f, "30"));
    ASSERT_TRUE(parte(f, "31"));
    // The second part takes the size chosen for the first without opening the chooser again.
    EXPECT_EQ(perguntas, 1);
    EXPECT_EQ(unitarios(f), (QStringList{"45.00", "48.00"}));
    for (const auto& i : f.cdsItens) {
        EXPECT_EQ(i.tamanho, QStringLiteral("G"));
        EXPECT_EQ(i.tamanho_desc, QStringLiteral("Grande"));
    }
    // Every part removed: the next item asks again.
    f.ExcluirItem(0);
    f.ExcluirItem(0);
    EXPECT_TRUE(f.tamanho.isEmpty());
    ASSERT_TRUE(parte(f, "30"));
    EXPECT_EQ(perguntas, 2);
}

TEST_F(Composer, TecladoEnviaTeclasComTexto)
{
    TfrmVendaItemFracionadoTouch f(nullptr, false, false);
    f.show();
    f.activateWindow();
    f.edCodigo->setFocus();
    // The comma is typed and then erased by the backspace key, so the text passes through 1Ç, and
    // 1Ç before the A is added.
    for (const char* t : {"1", "Ç", ",", "⬅ BACKSPACE", "A"})
        f.Teclar(QString::fromUtf8(t));
    EXPECT_EQ(f.edCodigo->text(), QStringLiteral("1ÇA"));
    f.Teclar(QStringLiteral("LIMPAR"));
    EXPECT_TRUE(f.edCodigo->text().isEmpty());
}

TEST_F(Insercao, FracionadoViraLinhasDeUmGrupo)
{
    auto d = dialogo();
    TfrmVendaItemFracionadoTouch f(nullptr, false, false);
    f.edCodigo->setText(QStringLiteral("10"));
    // A long note checks that the observation reaches the inserted line without being cut.
    f.mmObservacao->setPlainText(QString(500, QLatin1Char('x')));
    ASSERT_TRUE(plat::ExecutarComando([&] {
        f.btBuscarClick();
        f.btAdicionarClick();
    }));
    f.edCodigo->setText(QStringLiteral("11"));
    ASSERT_TRUE(plat::ExecutarComando([&] {
        f.btBuscarClick();
        f.btAdicionarClick();
    }));
    f.TocarOpcional(1);  // ovo, 3,50 for the whole item
    // Inserting the same composer twice gives four lines in two groups, because each call takes a
    // new group number.
    d->InserirFracionado(f);
    d->InserirFracionado(f);
    ASSERT_EQ(d->cdsItensInseridos.size(), 4);
    const auto& a = d->cdsItensInseridos[0];
    const auto& b = d->cdsItensInseridos[1];
    EXPECT_EQ(a.item_fracionado, 1);
    EXPECT_EQ(b.item_fracionado, 1);
    EXPECT_EQ(d->cdsItensInseridos[2].item_fracionado, 2);
    // Only the sum is checked: the add-on is charged once for the whole item and shared between
    // the lines, however it is divided.
    EXPECT_EQ(a.valor_acrescimo + b.valor_acrescimo, D("3.50"));
    EXPECT_EQ(a.valor_total + b.valor_total, D("48.50"));  // 45,00 and the add-on
    EXPECT_EQ(a.observacao.size(), 500);
    EXPECT_EQ(d->OpcionaisDoItem(1).size(), 1);
    RespondedorTeste r;
    r.responderProxima(true);
    // Item 2 is the second part of the first group, and removing it takes item 1 along.
    d->ExcluirItem(2);
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral(
                              "Este item faz parte de uma composição (item fracionado), todos os itens serão removidos. "
                              "Deseja continuar?")});
    ASSERT_EQ(d->cdsItensInseridos.size(), 2);
    // The remaining group keeps its number 2 and is not renumbered.
    EXPECT_EQ(d->cdsItensInseridos[0].item_fracionado, 2);
    // The add-on was recorded under item 1, so it must go with the group even though item 2 was
    // the one removed.
    EXPECT_TRUE(d->OpcionaisDoItem(1).isEmpty());
}

}  // namespace
