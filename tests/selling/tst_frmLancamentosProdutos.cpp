// The item-entry window driven headless on a map: the lines a direct entry writes, grouping onto a line
// as increments, terminals inserting into one sale at once, a sale closed by another terminal while the
// window is open, a company without its size names, the header, totals and keys of the window; the
// waiter's working list and what its send writes; sending orders from the window and from the map, on
// to a kitchen printer writing to a file.
#include "ConfigArquivo.h"
#include "FixtureApp.h"
#include "Terminais.h"
#include "Utilitarios.h"
#include "TiposTrava.h"
#include "frmControleMesa.h"
#include "frmControleMesaImpressaoCozinha.h"
#include "frmControleMesaRelatorios.h"
#include "frmLancamentosProdutos.h"
#include "frmMenu.h"

#include <Abortar.h>
#include <DecimalTeste.h>
#include <Legendas.h>
#include <Modal.h>
#include <PastaPrograma.h>
#include <TamanhoTela.h>
#include <Teclado.h>
#include <VOZaBAL.h>
#include <VOZaPosPrinter.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <memory>

namespace {

using testsupport::D;
using testsupport::EmTerminais;
using testsupport::Largada;

// Shared fixture: company 1 with cashier 1, waiter 2, two products and two open sales with no
// lines. Sale 1 ('M') sits on table number 3 and sale 2 ('C') on tab number 33, both in status 8
// with a total of 0. A test calls abrir, enters items with lancar, then reads the rows back as
// text with v and contar.
class Lancamentos : public TesteAppMenu {
protected:
    void SetUp() override
    {
        TesteAppMenu::SetUp();
        inserirEmpresa(1, QStringLiteral("BAR"));
        inserirUsuario(1, QStringLiteral("CAIXA"), QStringLiteral("c1"));
        inserirUsuario(2, QStringLiteral("GARCOM"), QStringLiteral("g2"));
        // Table ids differ from table numbers here: mes_001 11 is table 3 and mes_001 12 is table
        // 12. ven_025 holds the id while the map is searched by number, so expected values in the
        // tests must use the right one. Product 1 has a plain price of 6.50; product 2 is sold by
        // size, with 45.00 under G.
        banco->executar(QStringLiteral(
            "update usuarios set b_acesso_venda_mesa = true, b_acesso_venda_comanda = true where usu_001 = 1;"
            "update empresas set numero_comanda_inicio = 1, numero_comanda_fim = 200;"
            "insert into caixa (id_empresa, id_caixa, id_situacao, terminal) values (1, 1, 4, 'T1');"
            "insert into desc_tamanho_material values (1, 'Broto', 'Média', 'Grande', 'Gigante', 'Família');"
            "insert into unidades (emp_001, uni_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN');"
            "insert into materiais (emp_001, mat_001, mat_003, mat_004, uni_001, cat_001, sit_001, disponivel, mat_008, "
            "  mat_021, b_venda_tamanho, tamanho_padrao, valor_tam_g, b_peso_balanca, tara_balanca, "
            "  b_exige_alterar_preco_venda, b_exige_70pc_valor_unit) values "
            "(1, 1, 'REFRIGERANTE', '101', 1, 3, 4, true, 6.50, 2, false, null, null, false, 0, false, false),"
            "(1, 2, 'PORTUGUESA', '201', 1, 5, 4, true, 99.00, null, true, 'G', 45.00, false, 0, false, false);"
            "insert into mesa (emp_001, mes_001, mes_002, mes_003, sit_001) values "
            "(1, 11, 'MESA 03', 3, 4), (1, 12, 'MESA 12', 12, 4);"
            "insert into venda (emp_001, ven_001, ven_024, ven_025, ven_026, sit_001, ven_015, ven_009, ven_029, "
            "  dat_001_1, nro_pessoas, usu_001_1) values "
            "(1, 1, 'M', 11, null, 8, 0, 0, 1, localtimestamp, 2, 2),"
            "(1, 2, 'C', null, 33, 8, 0, 0, 2, localtimestamp, 1, 2)"));
        // Comes last, once the user, its permissions and the cash register row exist; the item
        // window refuses to be built when Projeto.iIDCaixa is 0.
        abrirMenuComoCaixa();
    }

    void TearDown() override
    {
        // The window was built on a raw pointer to the map, so it goes first, and both go before
        // the base fixture is taken down.
        janela.reset();
        mapa.reset();
        // These two are globals that the window writes with the table and mode to return to.
        // Clearing them keeps one test's table from reaching the next.
        sMesaRetorno.clear();
        sModoRetorno.clear();
        TesteAppMenu::TearDown();
    }

    static QString cfg() { return plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML")); }

    // The map on table 3 (or tab 33) and the item window on it.
    void abrir(bool comanda = false, int numero = 3)
    {
        // Assigning here destroys any earlier map. A test that calls abrir a second time must
        // reset janela beforehand, or the old window would be left pointing at a destroyed map.
        mapa = std::make_unique<TfrmControleMesa>(nullptr, QStringLiteral("M"));
        mapa->executarFormShow();
        if (comanda) {
            mapa->rbComanda->setChecked(true);
            // The handler is called by hand after the radio button is set, and before the search,
            // because a tab is looked up among the rows of the tab view.
            mapa->rbMesaClick();
        }
        // localizar takes the number shown to the user and the sale type, and gives a row index; a
        // negative one means the row is not on the map.
        const int linha = mapa->qrVendaMesa->localizar(numero, comanda ? QStringLiteral("C") : QStringLiteral("M"));
        ASSERT_GE(linha, 0);
        mapa->IrPara(linha);
        mapa->DBCtrlGrid1Click();
        janela = std::make_unique<TfrmLancamentosProdutos>(mapa.get(), QStringLiteral("M"));
    }

    // Types the code, leaves the edit, types the quantity and presses the insert button.
    void lancar(const QString& codigo, const QString& quantidade)
    {
        janela->edCodProduto->setText(codigo);
        janela->edCodProdutoExit();
        janela->edQuantidade->setText(quantidade);
        janela->AdvGlowButton5Click();
    }

    std::string v(const QString& sql) { return banco->valor(sql).toStdString(); }
    // The argument is appended after "from", so it may carry its own where clause, as in
    // "vendaitem where ven_001 = 2".
    int contar(const QString& deOnde) { return banco->valor(QStringLiteral("select count(*) from ") + deOnde).toInt(); }

    // SQL for one stored line as a single text; %1 is the sale and %2 the line number. concat_ws
    // skips nulls, which would shift the later columns, so the nullable ones become '-'. That also
    // tells a null note ('-') from an empty one (nothing between the bars). In the order used by
    // the tests: company, sale, line, product, quantity, unit price, total, discount, note,
    // waiter, and further on the status, sent mark (ite_011), printed mark (ite_008) and quantity
    // still to print.
    static QString Linha()
    {
        return QStringLiteral(
            "select concat_ws('|', emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, desconto, "
            " coalesce(ite_006, '-'), gar_001, ite_013, ite_012, sit_001, ite_011, ite_008, coalesce(tamanho, '-'), "
            " b_venda_tamanho, coalesce(item_fracionado::text, '-'), quantidade_impressao, b_70pc_valor_unit) "
            " from vendaitem where ven_001 = %1 and ite_001 = %2");
    }

    // One soft drink (product 1 at 6,50) entered by waiter 2 on sale 1, as the racing terminals enter it.
    static lancamento::TNovoItem refrigeranteDoGarcom()
    {
        lancamento::TNovoItem item;
        item.emp = 1;
        item.id_venda = 1;
        item.id_material = 1;
        item.quantidade = plat::Decimal(1);
        item.valor_unit = D("6.50");
        item.valor_total = D("6.50");
        item.id_garcom = 2;
        return item;
    }

    std::unique_ptr<TfrmControleMesa> mapa;
    // Declared after mapa so that it is also destroyed before it, members being destroyed in
    // reverse order.
    std::unique_ptr<TfrmLancamentosProdutos> janela;
};

TEST_F(Lancamentos, EntradaDiretaGravaALinhaComONumeroSeguinteAoMaior)
{
    // A cancelled line counts for the number: it is never reused.
    banco->executar(QStringLiteral(
        "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001) values "
        "(1, 1, 5, 1, 1, 6.50, 6.50, 2)"));
    abrir();
    // Collects the messages the code shows and supplies their answers, so a dialog does not block
    // the test. esperar announces how many messages are coming.
    testsupport::RespondedorTeste r;
    janela->edObservacao->setText(QStringLiteral("SEM GELO"));
    lancar(QStringLiteral("101"), QStringLiteral("2"));
    EXPECT_TRUE(r.mensagens().isEmpty());
    // 2 x 6.50 = 13.00 with no discount. The waiter is 2, who opened the sale, although the
    // cashier is logged in. The sent and printed marks are N, and the full 2.000 is owed to the
    // kitchen.
    EXPECT_EQ(v(Linha().arg(1).arg(6)), "1|1|6|1|2.000|6.50|13.00|0.00|SEM GELO|2|2|N|4|N|N|-|f|-|2.000|f");
    EXPECT_EQ(v(QStringLiteral("select ite_comp = '%1' and data_hora_lancamento is not null from vendaitem "
                               "where ven_001 = 1 and ite_001 = 6")
                    .arg(NomeComputador())),
              "true");
    // The sale total, the map and the window follow.
    EXPECT_EQ(v(QStringLiteral("select ven_009 from venda where ven_001 = 1")), "13.00");
    EXPECT_EQ(janela->ldValorVenda->text(), QStringLiteral("13,00"));
    EXPECT_EQ(janela->lbPagPendente1->text(), QStringLiteral("13,00"));
    ASSERT_EQ(janela->cdsVendaItemLanc.size(), 1);
    EXPECT_EQ(janela->cdsVendaItemLanc.at(0).nro_item, 6);
    EXPECT_EQ(janela->cdsVendaItemLanc.at(0).descricao_item, QStringLiteral("REFRIGERANTE"));
    EXPECT_TRUE(janela->edCodProduto->text().isEmpty());
    EXPECT_TRUE(janela->edObservacao->text().isEmpty());
    // This flag is true on a fresh window and drops with the first entry, which is how the window
    // knows that something was entered since it opened.
    EXPECT_FALSE(janela->bInsereItem1);
    EXPECT_FALSE(janela->busca->qrBuscaItem.has_value());

    // The next one follows; nothing found to insert is refused.
    lancar(QStringLiteral("101"), QStringLiteral("1"));
    EXPECT_EQ(v(QStringLiteral("select string_agg(ite_001::text, ',' order by ite_001) from vendaitem where ven_001 = 1")),
              "5,6,7");
    r.esperar(1);
    EXPECT_THROW(janela->AdvGlowButton5Click(), plat::EAbort);
    EXPECT_EQ(r.textos().value(0), QStringLiteral("Não foi informado nenhum item a adicionar!"));
    EXPECT_EQ(contar(QStringLiteral("vendaitem")), 3);
}

// The accepted quantities start at 0.001, the smallest step of the three decimals stored: 0,0009
// is refused and 0,001 passes. Text that is empty or not a number gets the same message as a value
// out of range.
TEST_F(Lancamentos, QuantidadeForaDosLimitesNaoGrava)
{
    abrir();
    const struct {
        const char* quantidade;
        bool aceita;
    } casos[] = {{"0", false}, {"0,0009", false}, {"1000000", false}, {"abc", false}, {"", false},
                 {"0,001", true}, {"1,5", true}};
    int linhas = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.quantidade);
        testsupport::RespondedorTeste r;
        if (c.aceita) {
            // The text is set rather than typed, so the limits on keystrokes do not apply and the
            // check made by the insert itself is what gets tested.
            lancar(QStringLiteral("101"), QString::fromUtf8(c.quantidade));
            ++linhas;
            EXPECT_TRUE(r.mensagens().isEmpty());
        } else {
            r.esperar(1);
            EXPECT_THROW(lancar(QStringLiteral("101"), QString::fromUtf8(c.quantidade)), plat::EAbort);
            EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Quantidade inválida!")});
            // Drops a product still held from the refused entry, so the next case does its own
            // search.
            janela->busca->qrBuscaItem.reset();
        }
        // Grouping is off, so each accepted case adds one row and a refused one leaves the count
        // as it was.
        EXPECT_EQ(contar(QStringLiteral("vendaitem")), linhas);
    }
}

// A product whose price is typed at the sale: the price is checked after the quantity, from above 0 up
// to 99999999; a refused one writes nothing.
TEST_F(Lancamentos, ValorUnitarioForaDosLimitesNaoGrava)
{
    banco->executar(QStringLiteral("update materiais set b_exige_alterar_preco_venda = true where mat_001 = 1"));
    abrir();
    const QString quantidade = QStringLiteral("Quantidade inválida!");
    const QString valor = QStringLiteral("Valor unitário inválido!");
    const struct {
        const char* quantidade;
        const char* valor;
        // Points to the expected message; null means the entry is accepted. The cases with both
        // values wrong expect the quantity message, which fixes the order of the two checks.
        const QString* recusa;
    } casos[] = {{"1", "0", &valor},          {"1", "100000000", &valor}, {"1", "abc", &valor},
                 {"", "abc", &quantidade},     {"0", "0", &quantidade},    {"1", "99999999", nullptr},
                 {"2", "0,01", nullptr}};
    int linhas = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.quantidade) + " x " + c.valor);
        testsupport::RespondedorTeste r;
        janela->edCodProduto->setText(QStringLiteral("101"));
        janela->edCodProdutoExit();
        // The price edit opens up through the product's b_exige_alterar_preco_venda flag, so it
        // can be tested only after the code has been left and the product found.
        ASSERT_TRUE(janela->edValorUnitario->isEnabled());
        janela->edValorUnitario->setText(QString::fromUtf8(c.valor));
        janela->edQuantidade->setText(QString::fromUtf8(c.quantidade));
        if (c.recusa) {
            r.esperar(1);
            EXPECT_THROW(janela->AdvGlowButton5Click(), plat::EAbort);
            EXPECT_EQ(r.textos(), QStringList{*c.recusa});
            janela->busca->qrBuscaItem.reset();
        } else {
            janela->AdvGlowButton5Click();
            ++linhas;
            EXPECT_TRUE(r.mensagens().isEmpty());
        }
        EXPECT_EQ(contar(QStringLiteral("vendaitem")), linhas);
    }
    // The upper limit is inclusive: 99999999 is stored while 100000000 was refused. The second row
    // checks the smallest price, 0.01 x 2 = 0.02.
    EXPECT_EQ(v(QStringLiteral("select string_agg(ite_003 || '*' || ite_002 || '=' || ite_005, ';' order by ite_001) "
                               "from vendaitem where ven_001 = 1")),
              "99999999.00*1.000=99999999.00;0.01*2.000=0.02");
}

// "Abertura [F1]" in the item window opens the reserved table with the window's waiter as the opener;
// the rename dialog of the title setting follows an opening on the map only.
TEST_F(Lancamentos, AberturaPelaJanelaTemOGarcomDaJanelaESemRenomear)
{
    banco->executar(QStringLiteral(
        "insert into mesa (emp_001, mes_001, mes_002, mes_003, sit_001, nome_reserva) values "
        "(1, 13, 'MESA 05', 5, 19, 'ANA'), (1, 14, 'MESA 06', 6, 19, 'BIA')"));
    // With this setting on, an opening on the map would bring up the rename dialog. The handler
    // below counts how often that happens, and the count must stay 0.
    GravarConfigLogico(QStringLiteral("CKEXIGIRNOMEMESA"), true, cfg());
    int renomeada = 0;
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmControleMesaRenomear"), [&](QDialog*) {
        ++renomeada;
        return int(QDialog::Rejected);
    });
    abrir(false, 5);
    // The window and the map are given different waiters on purpose, so the opener stored in the
    // sale shows which of the two was used.
    janela->id_usuario_retorno_garcom = 2;
    mapa->id_garcom_selecionado = 1;
    // Set beforehand so that the check after the opening proves it was reset, not merely that it
    // started false.
    janela->bLancandoItens = true;
    testsupport::RespondedorTeste r;
    r.responderProxima(true);
    int id = 0;
    // 13 is the table id, not its number 5, and 19 is its reserved status. The id of the new sale
    // comes back through the last argument, which is why it starts at 0 and is checked to be above
    // it.
    janela->acAberturaDeMesaExecute(nullptr, QStringLiteral("M"), QVariant(), 13, 19, id);
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("A mesa está reservada, gostaria de abrir mesmo assim?")});
    ASSERT_GT(id, 0);
    EXPECT_EQ(v(QStringLiteral("select concat_ws('|', ven_025, sit_001, usu_001_1) from venda where ven_001 = %1").arg(id)),
              "13|8|2");
    // Opening the table uses up the reservation, so the reserved name goes back to null.
    EXPECT_EQ(v(QStringLiteral("select coalesce(nome_reserva, '-') from mesa where mes_001 = 13")), "-");
    EXPECT_EQ(renomeada, 0);
    EXPECT_FALSE(janela->bLancandoItens);

    // The product lookup's opening of a reserved table is the window's too.
    const int linha = mapa->qrVendaMesa->localizar(6, QStringLiteral("M"));
    ASSERT_GE(linha, 0);
    // abrirVenda takes no table argument, so the map has to be moved to table 6 first. Its id is
    // 14, the one used in the query below.
    mapa->IrPara(linha);
    r.limpar();
    r.responderProxima(true);
    janela->busca->abrirVenda();
    EXPECT_EQ(v(QStringLiteral("select concat_ws('|', sit_001, usu_001_1) from venda where ven_025 = 14")), "8|2");
    EXPECT_EQ(renomeada, 0);
    // The registered handler captures the local counter by reference, so it must not stay
    // registered after the test returns.
    plat::LimparManipuladoresModais();
}

TEST_F(Lancamentos, EditsLimitamOQueSeDigita)
{
    abrir();
    janela->show();
    // Focus checks need an active window; without this QApplication::focusWidget would have
    // nothing to report in a headless run.
    QApplication::setActiveWindow(janela.get());
    // No product yet: the quantity and the price send the focus back to the code.
    janela->edQuantidade->setFocus();
    // Lets queued events run, so that a focus change posted while handling the first one has taken
    // effect before it is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), janela->edCodProduto);

    // Leaving the code finds the product; the quantity keeps the focus then.
    janela->edCodProduto->setText(QStringLiteral("101"));
    janela->edQuantidade->setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(janela->busca->qrBuscaItem.has_value());
    EXPECT_EQ(QApplication::focusWidget(), janela->edQuantidade);
    // Product 1 does not ask for its price, so the edit is enabled by hand to test its typing
    // limits.
    janela->edValorUnitario->setEnabled(true);
    const struct {
        bool preco;
        const char* digitado;
        // The text left after typing. The two edits react differently at their limits: a quantity
        // above 999 becomes 999 ("1000" gives "999"), while a price drops the extra digit ("10000"
        // gives "1000"). The quantity keeps three decimals and the price two. Signs are dropped in
        // both.
        const char* fica;
    } casos[] = {{false, "1000", "999"},    {false, "999,5", "999"},   {false, "12,5", "12,5"},
                 {false, "-3", "3"},        {false, "+2", "2"},        {false, "1,2345", "1,234"},
                 {false, "0,250", "0,250"}, {true, "10000", "1000"},   {true, "9999,99", "9999,99"},
                 {true, "9999,999", "9999,99"}, {true, "12,5", "12,5"}, {true, "-1", "1"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado);
        QLineEdit* e = c.preco ? janela->edValorUnitario : janela->edQuantidade;
        e->setFocus();
        e->clear();
        // Sends the text to the edit as input instead of using setText, so that the limits on
        // typing take part.
        ASSERT_TRUE(plat::EnviarTexto(QString::fromLatin1(c.digitado), e));
        EXPECT_EQ(e->text(), QString::fromLatin1(c.fica));
    }
    janela->hide();
}

// NaoCabe gives the list of what does not fit on a screen of that size. Joining it by line puts
// the offending entries in the failure message.
TEST_F(Lancamentos, JanelaEMapaCabemNasTelas)
{
    abrir();
    for (QWidget* w : std::initializer_list<QWidget*>{mapa.get(), janela.get()})
        for (const QSize& tela : {testsupport::Tela1366, testsupport::Tela1024})
            EXPECT_EQ(testsupport::NaoCabe(w, tela).join(QLatin1Char('\n')).toStdString(), "") << tela.width();
    janela->hide();
    mapa->hide();
}

// Grouping must add to what the database holds now, not write back what the window loaded. The
// test changes the line from a second connection between two entries, then checks that those
// changes survive.
TEST_F(Lancamentos, AgrupamentoSomaNaLinhaEImprimeSoOAcrescimo)
{
    GravarConfigLogico(QStringLiteral("CKAGRUPARITENSIGUAISMESA"), true, cfg());
    // A line with a discount never takes more.
    banco->executar(QStringLiteral(
        "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, desconto, sit_001, "
        " quantidade_impressao, ite_008, ite_011) values (1, 1, 1, 1, 1, 6.50, 5.50, 1.00, 4, 0, 'S', 'S')"));
    abrir();
    testsupport::RespondedorTeste r;
    lancar(QStringLiteral("101"), QStringLiteral("2"));
    EXPECT_EQ(v(Linha().arg(1).arg(2)), "1|1|2|1|2.000|6.50|13.00|0.00||2|2|N|4|N|N|-|f|-|2.000|f");

    // The kitchen printed the line, and another terminal changed its note, in between.
    auto outro = banco->novaConexao(QStringLiteral("outro_terminal"));
    {
        plat::Consulta q(outro.get());
        q.definirSQL(QStringLiteral("update vendaitem set quantidade_impressao = 0, ite_008 = 'S', ite_011 = 'S', "
                                    "ite_006 = 'GELADO' where ven_001 = 1 and ite_001 = 2"));
        q.executar();
    }
    lancar(QStringLiteral("101"), QStringLiteral("1"));
    EXPECT_EQ(contar(QStringLiteral("vendaitem")), 2);
    // 2 + 1 = 3 units and 3 x 6.50 = 19.50. The other terminal's note stays. The marks return to N
    // and 1.000 is owed, since the first two units were already printed; a write from the window's
    // own copy would have owed 3 and lost the note.
    EXPECT_EQ(v(Linha().arg(1).arg(2)), "1|1|2|1|3.000|6.50|19.50|0.00|GELADO|2|2|N|4|N|N|-|f|-|1.000|f");
    EXPECT_EQ(v(QStringLiteral("select concat_ws('|', ite_002, ite_005, desconto, quantidade_impressao, ite_008) "
                               "from vendaitem where ven_001 = 1 and ite_001 = 1")),
              "1.000|5.50|1.00|0.000|S");
    // 5.50 from the discounted line plus 19.50 from the grouped one.
    EXPECT_EQ(v(QStringLiteral("select ven_009 from venda where ven_001 = 1")), "25.00");
    ASSERT_EQ(janela->cdsVendaItemLanc.size(), 2);
    EXPECT_EQ(janela->cdsVendaItemLanc.at(1).qtdevenda, D("3"));

    // Grouping is per sale type: the tab's setting is off.
    janela.reset();
    abrir(true, 33);
    lancar(QStringLiteral("101"), QStringLiteral("1"));
    lancar(QStringLiteral("101"), QStringLiteral("1"));
    EXPECT_EQ(contar(QStringLiteral("vendaitem where ven_001 = 2")), 2);
}

// Four connections insert into sale 1 at the same moment. Two dangers are covered: two terminals
// picking the same line number, and two additions to the shared line overwriting each other.
TEST_F(Lancamentos, TerminaisNaMesmaVendaNaoRepetemNemPerdemItens)
{
    constexpr int terminais = 4;
    constexpr int rodadas = 10;  // each: one line of its own, and one grouped onto the shared line
    const QString computador = NomeComputador();
    // Runs the function on the given number of terminals, each with its own connection, and
    // returns how many failed. The checks on the totals make sense only if that is 0.
    const int erros = EmTerminais(*banco, terminais, QStringLiteral("terminal_lancamento"),
        [&](int n, plat::Conexao& conexao, Largada& largada) {
            for (int r = 0; r < rodadas; ++r) {
                // The barrier holds each terminal until the others arrive, so every round starts
                // with all of them competing.
                largada.arrive_and_wait();
                lancamento::TNovoItem item = refrigeranteDoGarcom();
                item.observacao = QStringLiteral("T%1 R%2").arg(n).arg(r);
                item.computador = computador;
                // The second argument turns grouping off, so each of these entries must give a new
                // line. The note with terminal and round marks them as separate entries.
                const auto g1 = lancamento::GravarItemDireto(item, false, &conexao);
                EXPECT_EQ(g1.resultado, lancamento::TResultado::Inserido);
                item.id_material = 2;
                item.valor_unit = D("45.00");
                item.valor_total = D("45.00");
                item.tamanho = QStringLiteral("G");
                // The shared line is for product 2 without a note, so the one left from the first
                // entry is removed before the grouped write.
                item.observacao.clear();
                lancamento::GravarItemDireto(item, true, &conexao);
            }
        });
    ASSERT_EQ(erros, 0);
    // 4 x 10 = 40 lines of their own. With the one shared line that makes 41 rows.
    const int proprias = terminais * rodadas;
    EXPECT_EQ(contar(QStringLiteral("vendaitem where ven_001 = 1 and mat_001 = 1")), proprias);
    EXPECT_EQ(contar(QStringLiteral("vendaitem where ven_001 = 1 and mat_001 = 1 and ite_006 like 'T%'")), proprias);
    EXPECT_EQ(contar(QStringLiteral("vendaitem where ven_001 = 1")), proprias + 1);
    // Distinct count, lowest and highest together prove the numbering has no repeats and no gaps:
    // 41|1|41.
    EXPECT_EQ(v(QStringLiteral("select concat_ws('|', count(distinct ite_001), min(ite_001), max(ite_001)) "
                               "from vendaitem where ven_001 = 1")),
              std::to_string(proprias + 1) + "|1|" + std::to_string(proprias + 1));
    // Each grouped entry added one unit, so 40 units, 40 owed to the kitchen and 40 x 45.00 =
    // 1800.00. A lost update would show up as a smaller quantity.
    EXPECT_EQ(v(QStringLiteral("select concat_ws('|', ite_002, quantidade_impressao, ite_005) from vendaitem "
                               "where ven_001 = 1 and mat_001 = 2")),
              std::to_string(proprias) + ".000|" + std::to_string(proprias) + ".000|" + std::to_string(proprias * 45)
                  + ".00");
    // 6.50 is written as 13 / 2 to stay in whole numbers, which is exact while the number of own
    // lines is even: 40 x 13 / 2 = 260, plus 1800, gives 2060.00.
    EXPECT_EQ(v(QStringLiteral("select ven_009 from venda where ven_001 = 1")),
              std::to_string(proprias * 13 / 2 + proprias * 45) + ".00");
}

// The sale leaves status 8 after the window loaded it and after the product was found, so the
// insert has to check the status in the database when it writes. What the window remembers would
// still say open.
TEST_F(Lancamentos, VendaFechadaPorOutroTerminalNaoRecebeItens)
{
    const struct {
        const char* nome;
        const char* sql;
    } casos[] = {
        {"pré-fechada", "update venda set sit_001 = 21 where ven_001 = 1"},
        {"fechada", "update venda set sit_001 = 1, ven_015 = 1 where ven_001 = 1"},
        {"cancelada", "update venda set sit_001 = 2 where ven_001 = 1"},
    };
    GravarConfigLogico(QStringLiteral("CKAGRUPARITENSIGUAISMESA"), true, cfg());
    // Same product and price with no discount, so with grouping on this line is where the entry
    // would land. The test thereby covers the increment of an existing line as well as the insert
    // of a new one.
    banco->executar(QStringLiteral(
        "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, desconto, sit_001, "
        " quantidade_impressao) values (1, 1, 1, 1, 1, 6.50, 6.50, 0, 4, 1)"));
    auto outro = banco->novaConexao(QStringLiteral("outro_terminal"));
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Puts the sale back to open, since the previous case closed it.
        banco->executar(QStringLiteral("update venda set sit_001 = 8, ven_015 = 0, ven_009 = 6.50 where ven_001 = 1"));
        janela.reset();
        abrir();
        testsupport::RespondedorTeste r;
        janela->edCodProduto->setText(QStringLiteral("101"));
        janela->edCodProdutoExit();
        janela->edQuantidade->setText(QStringLiteral("1"));
        {
            plat::Consulta q(outro.get());
            q.definirSQL(QString::fromUtf8(c.sql));
            q.executar();
        }
        r.esperar(1);
        EXPECT_THROW(janela->AdvGlowButton5Click(), plat::EAbort);
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("A venda não está aberta!")});
        // One row, one unit, one owed: neither a new line nor an addition to the existing one was
        // written.
        EXPECT_EQ(v(QStringLiteral("select concat_ws('|', count(*), sum(ite_002), sum(quantidade_impressao)) "
                                   "from vendaitem where ven_001 = 1")),
                  "1|1.000|1.000");
        EXPECT_EQ(v(QStringLiteral("select ven_009 from venda where ven_001 = 1")), "6.50");
        // The refusal happens while writing, so the connection must not be left inside an open
        // transaction.
        EXPECT_FALSE(banco->conexao().emTransacao());
    }
}

TEST_F(Lancamentos, SemNomesDeTamanhoOsItensAparecemEOProdutoEVendido)
{
    // The second line is of product 99, which has no row in materiais. Together with the missing
    // size names this checks that absent related rows do not make a sale line disappear from the
    // list.
    banco->executar(QStringLiteral(
        "delete from desc_tamanho_material;"
        "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, desconto, sit_001, "
        " tamanho, b_venda_tamanho) values (1, 1, 1, 2, 1, 45.00, 45.00, 0, 4, 'G', true),"
        " (1, 1, 2, 99, 1, 3.00, 3.00, 0, 4, null, false)"));
    abrir();
    ASSERT_EQ(janela->cdsVendaItemLanc.size(), 2);
    EXPECT_EQ(janela->cdsVendaItemLanc.at(0).descricao_item, QStringLiteral("PORTUGUESA"));
    EXPECT_EQ(janela->cdsVendaItemLanc.at(0).desc_tamanho, QString());
    // A product removed from the register is listed all the same.
    EXPECT_EQ(janela->cdsVendaItemLanc.at(1).nro_item, 2);
    testsupport::RespondedorTeste r;
    lancar(QStringLiteral("101"), QStringLiteral("1"));
    ASSERT_EQ(janela->cdsVendaItemLanc.size(), 3);
    EXPECT_EQ(janela->cdsVendaItemLanc.at(2).nro_item, 3);
    EXPECT_EQ(contar(QStringLiteral("vendaitem where ven_001 = 1 and mat_001 = 1")), 1);

    // With the names, the size is shown.
    banco->executar(QStringLiteral("insert into desc_tamanho_material values (1, 'Broto', 'Média', 'Grande', 'Gigante', 'Família')"));
    // The list is read again in the same window, and the stored size G now turns into the name in
    // that column, "Grande".
    janela->CarregarItens();
    EXPECT_EQ(janela->cdsVendaItemLanc.at(0).descricao_item, QStringLiteral("PORTUGUESA (Grande)"));
}

// The waiter's code and password are one identification: one caption above both edits.
TEST_F(Lancamentos, GarcomESenhaSobUmaLegenda)
{
    abrir();
    janela->show();
    // The helper gives the group and the caption of an edit, separated by " / ". The group is
    // empty here, and the password edit has no caption of its own.
    EXPECT_EQ(testsupport::GrupoELegenda(janela.get(), QStringLiteral("edCodGarcom")), QStringLiteral(" / Garçom/Senha"));
    EXPECT_EQ(testsupport::GrupoELegenda(janela.get(), QStringLiteral("edSenhaGarcom")), QStringLiteral(" / "));
    const QRect legenda = janela->findChild<QLabel*>(QStringLiteral("lbGarcomSenha"))->geometry();
    for (const QLineEdit* e : {janela->edCodGarcom, janela->edSenhaGarcom}) {
        SCOPED_TRACE(e->objectName().toStdString());
        // The caption must end above both edits and reach from left of the first to at least the
        // left edge of the second, which is what makes it read as the caption of both.
        EXPECT_LE(legenda.bottom(), e->geometry().top());
        EXPECT_LE(legenda.left(), e->geometry().left());
        EXPECT_GE(legenda.right(), e->geometry().left());
    }
    janela->hide();
}

TEST_F(Lancamentos, CabecalhoTotaisEReinicioDoMapa)
{
    // Totals are set straight on the sales, without any lines, so the header figures can be
    // checked on their own.
    banco->executar(QStringLiteral("update venda set ven_009 = 55.00 where ven_001 = 1;"
                                   "update venda set ven_009 = 20.00 where ven_001 = 2"));
    const struct {
        bool comanda;
        int numero;
        bool taxa;
        const char* cabecalho;
        const char* taxaTexto;
        const char* total;
        const char* pagar;
        const char* modo;
    } casos[] = {
        {false, 3, true, "Mesa 3", "5,50", "55,00", "60,50", "Mesa"},
        {false, 3, false, "Mesa 3", "0,00", "55,00", "55,00", "Mesa"},
        {true, 33, false, "Comanda 33", "0,00", "20,00", "20,00", "Comanda"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cabecalho);
        // Written before the window is built, so that the new window opens with this case's fee
        // setting.
        GravarConfigLogico(QStringLiteral("TAXAADICIONAL"), c.taxa, cfg());
        janela.reset();
        abrir(c.comanda, c.numero);
        EXPECT_EQ(janela->Label16->text(), QString::fromUtf8(c.cabecalho));
        EXPECT_EQ(janela->lbValorTaxa->text(), QString::fromUtf8(c.taxaTexto));
        EXPECT_EQ(janela->ldValorVenda->text(), QString::fromUtf8(c.total));
        EXPECT_EQ(janela->lbPagPendente1->text(), QString::fromUtf8(c.pagar));
        EXPECT_EQ(janela->lbDescontoItem->text(), QStringLiteral("0,00"));
        EXPECT_EQ(sModoRetorno, QString::fromUtf8(c.modo));
        // The setting that requires a waiter for each item is off in this fixture, so the waiter
        // edit is closed.
        EXPECT_FALSE(janela->edCodGarcom->isEnabled());
        EXPECT_TRUE(janela->bInsereItem1);
        // Leaving hands the table number back through sMesaRetorno and asks the map to restart,
        // which is how the map finds the same table again.
        janela->Sair();
        EXPECT_EQ(sMesaRetorno, QString::number(c.numero));
        EXPECT_TRUE(mapa->Reiniciar);
    }
    // Without an open cash register no window is made.
    janela.reset();
    // The check is in the constructor: it shows its message and throws, so no window object comes
    // into being.
    Projeto.iIDCaixa = 0;
    testsupport::RespondedorTeste r;
    r.esperar(1);
    EXPECT_THROW(TfrmLancamentosProdutos(mapa.get(), QStringLiteral("M")), plat::EAbort);
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Não existe caixa aberto para o usuário Usuário CAIXA!")});
}

}  // namespace

namespace {

// 10% off 2 x 6.50 = 13.00 is a discount of 1.30, leaving 11.70. The second, identical entry gets
// its own line despite the grouping setting, because both carry a discount. The sale adds up to
// 23.40.
TEST_F(Lancamentos, PromocaoGravaODescontoENuncaAgrupa)
{
    GravarConfigLogico(QStringLiteral("CKAGRUPARITENSIGUAISMESA"), true, cfg());
    // All seven weekdays are on, so the result does not depend on the day the test runs. Of the
    // sale types just the table is on, and category 3 matches product 1.
    banco->executar(QStringLiteral(
        "insert into promocao (id_empresa, id_promocao, desconto, id_categoria, id_produto, dia_seg, dia_ter, "
        "dia_qua, dia_qui, dia_sex, dia_sab, dia_dom, tipo_mesa, tipo_comanda, tipo_balcao, tipo_pdv, "
        "tipo_delivery, id_situacao) values "
        "(1, 1, 10.00, 3, 1, true, true, true, true, true, true, true, true, false, false, false, false, 4)"));
    abrir();
    testsupport::RespondedorTeste r;
    lancar(QStringLiteral("101"), QStringLiteral("2"));
    lancar(QStringLiteral("101"), QStringLiteral("2"));
    EXPECT_EQ(v(QStringLiteral("select string_agg(concat_ws('|', ite_001, ite_002, desconto, ite_005), ',' "
                               "order by ite_001) from vendaitem where ven_001 = 1")),
              "1|2.000|1.30|11.70,2|2.000|1.30|11.70");
    EXPECT_EQ(v(QStringLiteral("select ven_009 from venda where ven_001 = 1")), "23.40");
}

// Enter would normally press a dialog's default button. Here the window takes the key, records it
// in AKey and stays open, with result still 0.
TEST_F(Lancamentos, EnterPassaAoProximoCampoSemFecharAJanela)
{
    abrir();
    janela->show();
    janela->edCodProduto->setFocus();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(janela.get(), &enter);
    EXPECT_EQ(janela->AKey, 13);
    EXPECT_TRUE(janela->isVisible());
    EXPECT_EQ(janela->result(), 0);
    QKeyEvent outra(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QCoreApplication::sendEvent(janela.get(), &outra);
    // Another key has to clear the recorded Enter: leaving an empty product code with AKey at 13
    // sends the orders, so a stale 13 could send them unasked.
    EXPECT_EQ(janela->AKey, 0);
    janela->hide();
}

}  // namespace

namespace {

// The warning informs and does not refuse: the line is stored all the same, and no transaction is
// left open after the message.
TEST_F(Lancamentos, AvisoDeEstoqueMinimoDepoisDeGravar)
{
    GravarConfigLogico(QStringLiteral("CKAVISAESTOQUEMINIMOMESA"), true, cfg());
    banco->executar(QStringLiteral("update materiais set mat_014 = 5 where mat_001 = 1"));
    abrir();
    testsupport::RespondedorTeste r;
    r.esperar(1);
    lancar(QStringLiteral("101"), QStringLiteral("2"));
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral(
                              "O produto REFRIGERANTE atingiu seu estoque mínimo!\r\nEstoque atual: 0,000\r\n"
                              "Estoque mínimo: 5,000")});
    EXPECT_EQ(contar(QStringLiteral("vendaitem where ven_001 = 1")), 1);
    EXPECT_FALSE(banco->conexao().emTransacao());
}

}  // namespace

namespace {

// The waiter's working list (temporary mode) and sending orders, on the window and on the map.
class ListaGarcom : public Lancamentos {
protected:
    void SetUp() override
    {
        Lancamentos::SetUp();
        GravarConfigLogico(QStringLiteral("CKEXIGIRGARCOMLANCARITEM"), true, cfg());
        banco->executar(QStringLiteral(
            "update usuarios set b_funcao_garcom = true where usu_001 = 2;"
            "insert into materiais (emp_001, mat_001, mat_003, mat_004, uni_001, cat_001, sit_001, disponivel, mat_008, "
            "  mat_021, b_venda_tamanho, b_peso_balanca, tara_balanca, b_exige_alterar_preco_venda, "
            "  b_exige_70pc_valor_unit) values (1, 3, 'X-BURGUER', '301', 1, 3, 4, true, 20.00, 2, false, false, 0, "
            "  false, false);"
            "insert into opcional (id_empresa, id_opcional, descricao, valor, id_situacao) values "
            "(1, 10, 'BACON', 3.00, 4), (1, 11, 'OVO', 2.00, 4)"));
        outro = banco->novaConexao(QStringLiteral("outro_terminal"));
    }

    void TearDown() override
    {
        // Modal handlers may hold references to a test's locals, and the second connection must be
        // closed before the base fixture is taken down.
        plat::LimparManipuladoresModais();
        outro.reset();
        Lancamentos::TearDown();
    }

    // A stored line of sale 1, not printed unless `impresso`.
    void item(int nro, int material, const char* quantidade, const char* valor, bool impresso = false,
              const char* observacao = "", int venda = 1)
    {
        banco->executar(QStringLiteral(
            "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, desconto, acrescimo, "
            " sit_001, ite_008, ite_011, ite_012, ite_013, quantidade_impressao, ite_006, gar_001, b_venda_tamanho) values "
            "(1, %7, %1, %2, %3, %4, %3 * %4, 0, 0, 4, '%5', 'N', 'N', 2, %6, '%8', 2, false)")
                            .arg(nro)
                            .arg(material)
                            .arg(QString::fromUtf8(quantidade), QString::fromUtf8(valor),
                                 impresso ? QStringLiteral("S") : QStringLiteral("N"),
                                 impresso ? QStringLiteral("0") : QString::fromUtf8(quantidade))
                            .arg(venda)
                            .arg(QString::fromUtf8(observacao)));
    }

    void noOutro(const QString& sql)
    {
        // The text is cut at each semicolon and run one command at a time, so a literal inside it
        // must not contain one.
        for (const QString& comando : sql.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            plat::Consulta q(outro.get());
            q.definirSQL(comando);
            q.executar();
        }
    }

    // Builds an add-on for sale 1 as the window's list holds it. nro_item is the number the line
    // has on the list, which the send may replace when it stores the line.
    static lancamento::TOpcionalLanc opcional(int nro_item, int id_opcional, const char* valor)
    {
        lancamento::TOpcionalLanc o;
        o.id_venda = 1;
        o.id_empresa = 1;
        o.id_vendaitem = nro_item;
        o.id_opcional = id_opcional;
        o.valor = D(valor);
        return o;
    }

    std::string opcionaisGravados()
    {
        // string_agg over no rows gives null, turned into an empty text here. Each entry reads
        // line:add-on, as in "1:11".
        return v(QStringLiteral("select coalesce(string_agg(id_vendaitem || ':' || id_opcional, ',' "
                                "order by id_vendaitem, id_opcional), '') from vendaitemopcional where id_venda = 1"));
    }

    std::unique_ptr<plat::Conexao> outro;
};

TEST_F(ListaGarcom, ListaSoChegaAVendaNoEnvioComNumerosNovosEAlteracoesComoIncrementos)
{
    GravarConfigLogico(QStringLiteral("CKAGRUPARITENSIGUAISMESA"), true, cfg());
    item(1, 1, "1", "6.50", true, "A");
    item(2, 1, "2", "7.00");
    inserirUsuario(3, QStringLiteral("MARIA"), QStringLiteral("SENHA3"));
    banco->executar(QStringLiteral("update usuarios set b_funcao_garcom = true where usu_001 = 3"));
    abrir();
    EXPECT_TRUE(janela->edCodGarcom->isEnabled());
    // The waiter identifies with a password typed in lower case.
    janela->edCodGarcom->setText(QStringLiteral("3"));
    janela->edSenhaGarcom->setText(QStringLiteral("senha3"));
    // Identification runs when the password edit is left, and the waiter it finds is the one put
    // on the lines entered afterwards.
    janela->identificacao->edSenhaExit();
    EXPECT_EQ(janela->id_usuario_retorno_garcom, 3);
    testsupport::RespondedorTeste r;
    lancar(QStringLiteral("101"), QStringLiteral("1"));  // onto line 1, printed: owed again
    lancar(QStringLiteral("301"), QStringLiteral("2"));  // a new line
    EXPECT_TRUE(r.mensagens().isEmpty());
    EXPECT_TRUE(janela->bLancandoItens);
    EXPECT_FALSE(janela->bInsereItem1);
    ASSERT_EQ(janela->cdsVendaItemLanc.size(), 3);
    EXPECT_EQ(janela->cdsVendaItemLanc.at(0).qtdevenda, D("2"));
    EXPECT_EQ(janela->cdsVendaItemLanc.at(0).ite_008, QStringLiteral("N"));
    EXPECT_EQ(janela->cdsVendaItemLanc.at(2).nro_item, 3);
    EXPECT_EQ(janela->cdsVendaItemLanc.at(2).gar_001, 3);
    EXPECT_EQ(janela->cdsVendaItemLanc.at(2).nome_garcom, QStringLiteral("Usuário MARIA"));
    // novo tells a line that exists just on the list from one loaded from the database.
    EXPECT_TRUE(janela->cdsVendaItemLanc.at(2).novo());
    // The item actions cancel a line on the list so.
    janela->cdsVendaItemLanc[1].cod_status = 2;
    janela->cdsVendaItemLanc[1].justificativa_cancelamento = QStringLiteral("ERRO");
    // The cancelled line stays in the list, since the send still has to write the cancellation,
    // but it is no longer shown.
    EXPECT_EQ(janela->ItensVisiveis().size(), 2);
    // Nothing is written before the send.
    EXPECT_EQ(v(QStringLiteral("select concat_ws('|', count(*), sum(ite_002)) from vendaitem")), "2|3.000");

    // Meanwhile another terminal adds line 3 and changes the note of line 1.
    noOutro(QStringLiteral(
        "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, desconto, sit_001, "
        " ite_008, ite_011, quantidade_impressao) values (1, 1, 3, 1, 1, 6.50, 6.50, 0, 4, 'N', 'N', 1);"
        "update vendaitem set ite_006 = 'GELADO' where ven_001 = 1 and ite_001 = 1"));

    janela->acEnviarCozinhaExecute(nullptr, true);
    EXPECT_TRUE(r.mensagens().isEmpty());
    EXPECT_FALSE(banco->conexao().emTransacao());
    // One unit was added to the stored one: 2 x 6.50 = 13.00 with 1.000 owed. The note is the
    // other terminal's, because the list had not changed it and so does not write it.
    EXPECT_EQ(v(Linha().arg(1).arg(1)), "1|1|1|1|2.000|6.50|13.00|0.00|GELADO|2|2|N|4|S|N|-|f|-|1.000|f");
    // The cancelled line keeps its quantity and is marked for the kitchen as well, along with its
    // reason.
    EXPECT_EQ(v(QStringLiteral("select concat_ws('|', sit_001, justificativa_cancelamento, ite_011, ite_002) "
                               "from vendaitem where ven_001 = 1 and ite_001 = 2")),
              "2|ERRO|S|2.000");
    // The other terminal's line was not on this list, and the send marks it too because it was
    // still unprinted.
    EXPECT_EQ(v(QStringLiteral("select concat_ws('|', ite_002, ite_011) from vendaitem where ite_001 = 3")), "1.000|S");
    // The new line takes the number after the other terminal's.
    EXPECT_EQ(v(Linha().arg(1).arg(4)), "1|1|4|3|2.000|20.00|40.00|0.00||3|2|N|4|S|N|-|f|-|2.000|f");
    EXPECT_EQ(v(QStringLiteral("select ite_comp = '%1' and data_hora_lancamento is not null from vendaitem "
                               "where ven_001 = 1 and ite_001 = 4")
                    .arg(NomeComputador())),
              "true");
    // 13.00 + 6.50 + 40.00 = 59.50; the cancelled line's 14.00 is not counted.
    EXPECT_EQ(v(QStringLiteral("select ven_009 from venda where ven_001 = 1")), "59.50");
    // The window is gone and the map restarts on the same table.
    EXPECT_EQ(janela->result(), int(QDialog::Accepted));
    EXPECT_TRUE(mapa->Reiniciar);
    EXPECT_EQ(sMesaRetorno, QStringLiteral("3"));
    EXPECT_FALSE(janela->bLancandoItens);
    EXPECT_TRUE(janela->bInsereItem1);
}

TEST_F(ListaGarcom, EnvioReescreveSoOsOpcionaisDosItensQueMudaram)
{
    item(1, 1, "1", "6.50");
    item(2, 1, "1", "6.50");
    item(3, 1, "1", "6.50");
    banco->executar(QStringLiteral(
        "insert into vendaitemopcional (id_empresa, id_venda, id_vendaitem, id_opcional) "
        " values (1, 1, 1, 10), (1, 1, 2, 10), (1, 1, 2, 11), (1, 1, 3, 11);"
        "update vendaitem set acrescimo = 3.00, ite_005 = 9.50 where ite_001 = 1;"
        "update vendaitem set acrescimo = 5.00, ite_005 = 11.50 where ite_001 = 2;"
        "update vendaitem set acrescimo = 2.00, ite_005 = 8.50 where ite_001 = 3"));
    abrir();
    janela->id_usuario_retorno_garcom = 2;
    ASSERT_EQ(janela->cdsVendaItemOpcionalLanc.size(), 4);
    testsupport::RespondedorTeste r;
    lancar(QStringLiteral("301"), QStringLiteral("1"));
    ASSERT_EQ(janela->cdsVendaItemLanc.last().nro_item, 4);
    // As the add-on dialog leaves them: line 1 swaps BACON for OVO, line 2 has none left, line 3 is
    // untouched, and the new line takes BACON.
    auto& pendentes = janela->cdsVendaItemOpcionalLanc;
    pendentes.removeIf([](const lancamento::TOpcionalLanc& o) { return o.id_vendaitem <= 2; });
    pendentes << opcional(1, 11, "2.00") << opcional(4, 10, "3.00");
    janela->AtualizaValorescdsVendaItemLanc();
    EXPECT_EQ(janela->cdsVendaItemLanc.at(0).acrescimo, D("2.00"));
    EXPECT_EQ(janela->cdsVendaItemLanc.at(0).valor_total, D("8.50"));
    EXPECT_EQ(janela->cdsVendaItemLanc.at(3).valor_total, D("23.00"));

    // Meanwhile another terminal stores line 4 and gives line 3 another add-on.
    noOutro(QStringLiteral(
        "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, desconto, sit_001, "
        " ite_008, ite_011, quantidade_impressao) values (1, 1, 4, 1, 1, 6.50, 6.50, 0, 4, 'N', 'N', 1);"
        "insert into vendaitemopcional (id_empresa, id_venda, id_vendaitem, id_opcional) values (1, 1, 3, 10)"));

    janela->acEnviarCozinhaExecute(nullptr, true);
    EXPECT_TRUE(r.mensagens().isEmpty());
    EXPECT_EQ(opcionaisGravados(), "1:11,3:10,3:11,5:10");
    EXPECT_EQ(v(QStringLiteral("select string_agg(concat_ws('|', ite_001, mat_001, coalesce(acrescimo::text, '-'), "
                               "ite_005), ',' order by ite_001) from vendaitem where ven_001 = 1")),
              "1|1|2.00|8.50,2|1|0.00|6.50,3|1|2.00|8.50,4|1|-|6.50,5|3|3.00|23.00");
}

TEST_F(ListaGarcom, ExcluirLinhaNaoGravadaComAsPartesDoFracionado)
{
    item(1, 1, "1", "6.50");
    abrir();
    janela->id_usuario_retorno_garcom = 2;
    testsupport::RespondedorTeste r;
    lancar(QStringLiteral("101"), QStringLiteral("1"));
    lancar(QStringLiteral("301"), QStringLiteral("1"));
    lancar(QStringLiteral("301"), QStringLiteral("1"));
    // Lines 3 and 4 as the split composer leaves them, with an add-on on line 4.
    janela->cdsVendaItemLanc[2].item_fracionado = 1;
    janela->cdsVendaItemLanc[3].item_fracionado = 1;
    janela->cdsVendaItemOpcionalLanc << opcional(4, 10, "3.00");
    auto numeros = [&] {
        QStringList l;
        for (const auto& i : janela->ItensVisiveis())
            l << QString::number(i.nro_item);
        return l.join(QLatin1Char(',')).toStdString();
    };
    const struct {
        int linha;
        bool resposta;  // -: no question
        bool pergunta;
        const char* texto;
        const char* depois;
    } casos[] = {
        {0, true, false, "", "1,2,3,4"},  // a stored line is the item actions'
        {1, false, true, "Deseja exluir o registro?", "1,2,3,4"},
        {2, true, true,
         "Este item faz parte de uma composição (item fracionado), todos os itens serão removidos. Deseja continuar?",
         "1,2"},
        {1, true, true, "Deseja exluir o registro?", "1"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.depois);
        r.limpar();
        if (c.pergunta)
            r.responderProxima(c.resposta);
        janela->cxGridVendaItemDBTableView1Column1PropertiesButtonClick(c.linha);
        EXPECT_EQ(r.textos(), c.pergunta ? QStringList{QString::fromUtf8(c.texto)} : QStringList{});
        EXPECT_EQ(numeros(), c.depois);
    }
    EXPECT_TRUE(janela->cdsVendaItemOpcionalLanc.isEmpty());
    EXPECT_EQ(contar(QStringLiteral("vendaitem")), 1);
}

// Two waiters on one table at once: one enters directly, the other sends a working list with add-ons.
TEST_F(ListaGarcom, DoisGarconsNaMesmaMesaNaoRepetemNemPerdemItens)
{
    constexpr int rodadas = 15;
    const int erros = EmTerminais(*banco, 2, QStringLiteral("garcom"),
        [&](int n, plat::Conexao& conexao, Largada& largada) {
            for (int r = 0; r < rodadas; ++r) {
                largada.arrive_and_wait();
                if (n == 0) {
                    EXPECT_EQ(lancamento::GravarItemDireto(refrigeranteDoGarcom(), false, &conexao).resultado,
                              lancamento::TResultado::Inserido);
                    continue;
                }
                QList<lancamento::TItemLancamento> lista = lancamento::CarregarItens(1, 1, &conexao);
                QList<lancamento::TOpcionalLanc> carregados = lancamento::CarregarOpcionais(1, 1, &conexao);
                // The pending add-ons start as a copy of the loaded ones. Both go to the send,
                // which needs the loaded state to tell which lines had theirs changed.
                QList<lancamento::TOpcionalLanc> pendentes = carregados;
                for (int k = 0; k < 2; ++k) {
                    lancamento::TItemLancamento i;
                    // A provisional number, one above the highest on the list, so the second line
                    // of the round follows the first. The send gives the final number.
                    i.nro_item = lancamento::MaiorItem(lista) + 1;
                    i.id_material = 3;
                    i.qtdevenda = plat::Decimal(1);
                    i.vlrvenda = D("20.00");
                    i.valor_total = D("20.00");
                    i.quantidade_impressao = plat::Decimal(1);
                    i.cod_status = 4;
                    i.gar_001 = 2;
                    i.observacao = QStringLiteral("R%1 K%2").arg(r).arg(k);
                    lista.append(i);
                }
                pendentes << opcional(lista.last().nro_item, 10, "3.00");
                lancamento::TEnvioPedido envio;
                envio.emp = 1;
                envio.id_venda = 1;
                envio.itens = &lista;
                envio.opcionais = &pendentes;
                envio.opcionaisCarregados = &carregados;
                EXPECT_TRUE(lancamento::EnviarPedido(envio, &conexao).enviado);
            }
        });
    ASSERT_EQ(erros, 0);
    // 15 rounds with one direct line and two sent lines make 45, numbered 1 to 45 without repeats
    // or gaps.
    const int linhas = rodadas * 3;
    EXPECT_EQ(v(QStringLiteral("select concat_ws('|', count(*), count(distinct ite_001), min(ite_001), max(ite_001)) "
                               "from vendaitem where ven_001 = 1")),
              QStringLiteral("%1|%1|1|%1").arg(linhas).toStdString());
    EXPECT_EQ(contar(QStringLiteral("vendaitem where ven_001 = 1 and mat_001 = 3")), rodadas * 2);
    // Every add-on sits on the second line of its round, under the number that line was stored with.
    EXPECT_EQ(v(QStringLiteral("select concat_ws('|', count(*), count(*) filter (where vi.ite_006 like '%K1')) "
                               "from vendaitemopcional o join vendaitem vi on vi.emp_001 = o.id_empresa "
                               "and vi.ven_001 = o.id_venda and vi.ite_001 = o.id_vendaitem where o.id_venda = 1")),
              QStringLiteral("%1|%1").arg(rodadas).toStdString());
    EXPECT_EQ(contar(QStringLiteral("vendaitemopcional")), rodadas);
}

// A refused send must leave the database as it was and the waiter's list intact. The working list
// is tested with new and changed lines; the direct case has nothing but the stored line to mark.
TEST_F(ListaGarcom, VendaFechadaPorOutroTerminalRecusaOEnvio)
{
    const struct {
        const char* nome;
        bool temporario;
        const char* sql;
    } casos[] = {
        {"lista, pré-fechada", true, "update venda set sit_001 = 21 where ven_001 = 1"},
        {"lista, fechada", true, "update venda set sit_001 = 1, ven_015 = 1 where ven_001 = 1"},
        {"direto, pré-fechada", false, "update venda set sit_001 = 21 where ven_001 = 1"},
    };
    item(1, 1, "1", "6.50");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        banco->executar(QStringLiteral("update venda set sit_001 = 8, ven_015 = 0, ven_009 = 6.50 where ven_001 = 1"));
        GravarConfigLogico(QStringLiteral("CKEXIGIRGARCOMLANCARITEM"), c.temporario, cfg());
        janela.reset();
        abrir();
        janela->id_usuario_retorno_garcom = 2;
        testsupport::RespondedorTeste r;
        if (c.temporario) {
            lancar(QStringLiteral("301"), QStringLiteral("1"));
            // Changes a stored line on the list, so that a partial write before the refusal would
            // show up as a note in vendaitem.
            janela->cdsVendaItemLanc[0].observacao = QStringLiteral("MUDOU");
            janela->edCodProduto->setText(QStringLiteral("101"));
            janela->edCodProdutoExit();
            janela->edQuantidade->setText(QStringLiteral("1"));
        }
        noOutro(QString::fromUtf8(c.sql));
        const QString fechada = QStringLiteral("A venda não está aberta!");
        if (c.temporario) {
            // Nor does the list take more.
            r.esperar(1);
            EXPECT_THROW(janela->AdvGlowButton5Click(), plat::EAbort);
            EXPECT_EQ(r.textos(), QStringList{fechada});
            EXPECT_EQ(janela->cdsVendaItemLanc.size(), 2);
            r.limpar();
        }
        r.esperar(1);
        EXPECT_THROW(janela->acEnviarCozinhaExecute(nullptr, true), plat::EAbort);
        EXPECT_EQ(r.textos(), QStringList{fechada});
        // Still one row, with an empty note and the sent mark at N.
        EXPECT_EQ(v(QStringLiteral("select concat_ws('|', count(*), max(ite_006), max(ite_011)) from vendaitem")),
                  "1||N");
        EXPECT_EQ(v(QStringLiteral("select ven_009 from venda where ven_001 = 1")), "6.50");
        EXPECT_FALSE(banco->conexao().emTransacao());
        // The window stays, with its list.
        EXPECT_EQ(janela->result(), 0);
        EXPECT_FALSE(mapa->Reiniciar);
        // Working list: the stored line plus the unsent burger. Direct mode: just the stored line.
        EXPECT_EQ(janela->cdsVendaItemLanc.size(), c.temporario ? 2 : 1);
    }
}

TEST_F(ListaGarcom, EnterNoCodigoVazioEnviaComoF7)
{
    GravarConfigLogico(QStringLiteral("CKEXIGIRGARCOMLANCARITEM"), false, cfg());
    item(1, 1, "1", "6.50");
    item(2, 1, "1", "6.50", true);
    abrir();
    testsupport::RespondedorTeste r;
    EXPECT_TRUE(janela->acEnviarCozinha->isEnabled());
    // The key is recorded by hand, as the window would do on Enter. It is the combination of this
    // value and an empty code that turns leaving the edit into a send.
    janela->AKey = 13;
    janela->edCodProduto->clear();
    janela->edCodProdutoExit();
    EXPECT_TRUE(r.mensagens().isEmpty());
    // Only the unprinted line is marked.
    EXPECT_EQ(v(QStringLiteral("select string_agg(ite_001 || ite_011, ',' order by ite_001) from vendaitem")), "1S,2N");
    EXPECT_EQ(janela->result(), int(QDialog::Accepted));
    EXPECT_TRUE(mapa->Reiniciar);
    EXPECT_EQ(sMesaRetorno, QStringLiteral("3"));
}

// The orders go to a kitchen printer writing to a file; the dispatch of the main window prints them.
class EnvioImpressao : public ListaGarcom {
protected:
    void SetUp() override
    {
        ListaGarcom::SetUp();
        ASSERT_TRUE(pasta.isValid());
        // The printer port is a file in the test's own temporary folder, so what goes to the
        // kitchen can be read back as text.
        saida = pasta.filePath(QStringLiteral("cozinha.prn"));
        const QString arquivo = TfrmMenu::ArquivoImpressora(QStringLiteral("COZINHA"));
        // The printer's settings go to its own file, found by the printer's name, while those that
        // switch kitchen printing on go to the general configuration.
        GravarConfigInteiro(QStringLiteral("MODELO"), int(TVOZaPosPrinterModelo::ppTexto), arquivo);
        GravarConfigTexto(QStringLiteral("PORTA"), QStringLiteral("FILE:") + saida, arquivo);
        GravarConfigInteiro(QStringLiteral("COLUNAS"), 48, arquivo);
        GravarConfigLogico(QStringLiteral("TRADUZIRTAGS"), true, arquivo);
        GravarConfigInteiro(QStringLiteral("PAGINADECODIGO"), int(TVOZaPosPaginaCodigo::pc1252), arquivo);
        GravarConfigTexto(QStringLiteral("CAMIMPCOZINHA"), QStringLiteral("Cozinha_Termica"), cfg());
        GravarConfigInteiro(QStringLiteral("CXMODOIMPCOZINHA"), 1, cfg());
        GravarConfigLogico(QStringLiteral("CKIMPRIMEPEDIDOSCOZINHA"), true, cfg());
        GravarConfigLogico(QStringLiteral("CKAGRUPARITENSIGUAISMESA"), true, cfg());
        // Not yet dispatched as a whole.
        banco->executar(QStringLiteral("update venda set ven_023 = 'N'"));
    }

    // What the printer received since the last look.
    QString impresso()
    {
        // The printer is deactivated before its file is read, so that the file is no longer in
        // use. Removing the file afterwards makes the next call return just what was printed
        // since; no file at all counts as nothing printed.
        menu->VOZaPosPrinter1->Desativar();
        QFile f(saida);
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        const QString texto = TVOZaPosPrinter::AnsiParaTexto(f.readAll());
        f.close();
        f.remove();
        return texto;
    }

    // Printed mark, sent mark, quantity and quantity still to print. A line waiting for the
    // printer reads "N/S/1.000/1.000" and turns into "S/N/1.000/0.000" once printed.
    std::string estado(int nro)
    {
        return v(QStringLiteral("select concat_ws('/', ite_008, ite_011, ite_002, quantidade_impressao) from vendaitem "
                                "where ven_001 = 1 and ite_001 = %1")
                     .arg(nro));
    }

    QTemporaryDir pasta;
    QString saida;
};

TEST_F(EnvioImpressao, ImpressoEntreCarregarEEnviarNaoSaiDeNovoEOAcrescimoSaiUmaVez)
{
    // Line 1 was sent by another terminal and is printed while this waiter's list is open.
    item(1, 3, "2", "20.00");
    banco->executar(QStringLiteral("update vendaitem set ite_011 = 'S' where ite_001 = 1"));
    abrir();
    janela->id_usuario_retorno_garcom = 2;
    testsupport::RespondedorTeste r;
    menu->ImprimePedidoProducao(1);
    const QString primeiro = impresso();
    EXPECT_TRUE(primeiro.contains(QStringLiteral("X-BURGUER"))) << primeiro.toStdString();
    EXPECT_TRUE(primeiro.contains(QStringLiteral("2,000"))) << primeiro.toStdString();
    // Printing clears the sent mark and brings the owed quantity to 0.
    EXPECT_EQ(estado(1), "S/N/2.000/0.000");

    // One more grouped onto it on the list, then sent: only that one prints.
    lancar(QStringLiteral("301"), QStringLiteral("1"));
    janela->acEnviarCozinhaExecute(nullptr, true);
    EXPECT_TRUE(r.mensagens().isEmpty());
    const QString segundo = impresso();
    EXPECT_TRUE(segundo.contains(QStringLiteral("X-BURGUER"))) << segundo.toStdString();
    EXPECT_TRUE(segundo.contains(QStringLiteral("1,000"))) << segundo.toStdString();
    EXPECT_FALSE(segundo.contains(QStringLiteral("2,000"))) << segundo.toStdString();
    EXPECT_FALSE(segundo.contains(QStringLiteral("3,000"))) << segundo.toStdString();
    // The send added 1 to the stored 2 and owed 1, and the dispatch has printed it already.
    EXPECT_EQ(estado(1), "S/N/3.000/0.000");
}

// Marking and printing are separate steps: the send stores the marks even when another terminal
// holds the dispatch lock, and the printing waits. Nothing is lost, because the marks stay in the
// database for a later dispatch.
TEST_F(EnvioImpressao, OutroTerminalDespachandoImprimeNaVoltaSeguinte)
{
    GravarConfigLogico(QStringLiteral("CKEXIGIRGARCOMLANCARITEM"), false, cfg());
    abrir();
    testsupport::RespondedorTeste r;
    lancar(QStringLiteral("301"), QStringLiteral("1"));
    {
        // The lock is taken inside this transaction and lasts as long as it does, so the end of
        // the block is what lets the dispatch go ahead.
        plat::Transacao tr(outro.get());
        ASSERT_TRUE(TentarTravarNaTransacao(*outro, TipoTrava::DespachoCozinha, 1));
        janela->acEnviarCozinhaExecute(nullptr, true);
        EXPECT_TRUE(impresso().isEmpty());
        EXPECT_EQ(estado(1), "N/S/1.000/1.000");
    }
    // The next tick of the timer, the other terminal done.
    menu->TmImpMobileTimer();
    const QString texto = impresso();
    EXPECT_TRUE(texto.contains(QStringLiteral("X-BURGUER"))) << texto.toStdString();
    EXPECT_EQ(estado(1), "S/N/1.000/0.000");
    EXPECT_TRUE(r.mensagens().isEmpty());
}

// The map's send: its question, the chooser of its "No", and the leave-sale check of its working list.
class EnvioMapa : public ListaGarcom {
protected:
    void abrirMapa(bool temporario)
    {
        // The working mode is written before the map is made, so that the new map starts in it. No
        // item window is opened in these tests.
        GravarConfigLogico(QStringLiteral("CKEXIGIRGARCOMLANCARITEM"), temporario, cfg());
        mapa = std::make_unique<TfrmControleMesa>(nullptr, QStringLiteral("M"));
        mapa->executarFormShow();
        const int linha = mapa->qrVendaMesa->localizar(3, QStringLiteral("M"));
        ASSERT_GE(linha, 0);
        mapa->IrPara(linha);
        mapa->DBCtrlGrid1Click();
    }

    std::string marcas()
    {
        // One entry per line: number, sent mark, printed mark, quantity still to print and note.
        // The note is last and shown as empty when null, so the text ends in a slash.
        return v(QStringLiteral("select string_agg(concat_ws('/', ite_001, ite_011, ite_008, quantidade_impressao, "
                                "coalesce(ite_006, '')), ',' order by ite_001) from vendaitem where ven_001 = 1"));
    }
};

TEST_F(EnvioMapa, PerguntaSimNaoCancelarEMarcaSoOsPendentes)
{
    item(1, 1, "2", "6.50");
    item(2, 1, "1", "6.50", true);
    abrirMapa(false);
    EXPECT_TRUE(mapa->acEnviarCozinha->isEnabled());
    testsupport::RespondedorTeste r;
    r.responderProxima(plat::Resposta::Cancelar);
    mapa->acEnviarCozinhaExecute(nullptr, true);
    ASSERT_EQ(r.mensagens().size(), 1);
    const plat::Mensagem& m = r.mensagens().at(0);
    EXPECT_EQ(m.legenda, QStringLiteral("Atenção"));
    EXPECT_EQ(m.texto, QStringLiteral("Deseja enviar apenas os itens pendentes à cozinha?\r\nPara selecionaor os itens a "
                                      "enviar ou reimprimir pressione \"Não\"."));
    EXPECT_EQ(m.icone, plat::Icone::Pergunta);
    EXPECT_TRUE(m.pergunta);
    EXPECT_TRUE(m.cancelar);
    EXPECT_EQ(marcas(), "1/N/N/2.000/,2/N/S/0.000/");

    r.responderProxima(plat::Resposta::Sim);
    mapa->acEnviarCozinhaExecute(nullptr, true);
    EXPECT_EQ(marcas(), "1/S/N/2.000/,2/N/S/0.000/");
    EXPECT_FALSE(banco->conexao().emTransacao());

    // A pre-closed sale is not sent.
    banco->executar(QStringLiteral("update vendaitem set ite_011 = 'N'"));
    noOutro(QStringLiteral("update venda set sit_001 = 21 where ven_001 = 1"));
    r.limpar();
    r.esperar(1);
    EXPECT_THROW(mapa->acEnviarCozinhaExecute(nullptr, false), plat::EAbort);
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("A venda não está aberta!")});
    EXPECT_EQ(marcas(), "1/N/N/2.000/,2/N/S/0.000/");
}

TEST_F(EnvioMapa, NaoAbreAEscolhaDosItens)
{
    item(1, 1, "2", "6.50");
    item(2, 1, "1", "6.50");
    const struct {
        bool temporario;
        bool confirmar;
        const char* depois;
    } casos[] = {
        // Direct mode: the chooser writes its own changes inside the send (an unprinted line is
        // proposed ticked, so line 2 is owed too); cancelled, nothing is written or marked.
        {false, false, "1/N/N/2.000/,2/N/N/1.000/"},
        {false, true, "1/S/N/1.000/SEM SAL,2/S/N/1.000/"},
        // Working list: the chooser's choices are copied onto the list and written with it; nothing
        // else is marked.
        {true, true, "1/S/N/1.000/SEM SAL,2/N/N/1.000/"},
        {true, false, "1/N/N/2.000/,2/N/N/1.000/"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.temporario) + std::to_string(c.confirmar));
        // Undoes what the previous case wrote, so that both lines start unsent, unprinted and
        // owing their full quantity.
        banco->executar(QStringLiteral("update vendaitem set ite_011 = 'N', ite_008 = 'N', ite_006 = '', "
                                       "quantidade_impressao = ite_002"));
        mapa.reset();
        abrirMapa(c.temporario);
        int aberto = 0;
        // Runs in place of the dialog's own loop and plays the user, so the chooser's handlers are
        // called directly and the returned value is the dialog's result. It refers to the case and
        // the counter of this pass and is registered again on the next.
        plat::RegistrarManipuladorModal(QStringLiteral("TfrmControleMesaImpressaoCozinha"), [&](QDialog* d) {
            auto* f = static_cast<TfrmControleMesaImpressaoCozinha*>(d);
            ++aberto;
            EXPECT_EQ(f->temporario, c.temporario);
            EXPECT_EQ(f->cdsVendaItem.size(), 2);
            if (!c.confirmar) {
                f->btCancelaClick();
                return int(QDialog::Rejected);
            }
            f->MarcarImprimir(0, true);
            f->cdsVendaItem[0].quantidade_impressao = plat::Decimal(1);
            f->cdsVendaItem[0].observacao = QStringLiteral("SEM SAL");
            f->btConfirmaClick();
            return int(QDialog::Accepted);
        });
        testsupport::RespondedorTeste r;
        r.responderProxima(plat::Resposta::Nao);
        mapa->acEnviarCozinhaExecute(nullptr, true);
        EXPECT_EQ(aberto, 1);
        EXPECT_EQ(marcas(), c.depois);
        EXPECT_FALSE(banco->conexao().emTransacao());
    }
}

// Moving to another table with unsent changes asks first. Cancel keeps the table and the list, No
// moves and drops the changes, and Yes sends them before moving.
TEST_F(EnvioMapa, SairDaVendaComItensNaoLancados)
{
    item(1, 1, "2", "6.50");
    // A second open sale, on table 12, gives the map somewhere to move to.
    banco->executar(QStringLiteral(
        "insert into venda (emp_001, ven_001, ven_024, ven_025, ven_026, sit_001, ven_015, ven_009, ven_029, "
        "  dat_001_1, nro_pessoas, usu_001_1) values (1, 3, 'M', 12, null, 8, 0, 0, 3, localtimestamp, 1, 2)"));
    const QString pergunta = QStringLiteral("Os itens adicionados ainda não foram lançados, gostaria de lançá-los agora?");
    const struct {
        plat::Resposta resposta;
        int mesa;  // the table selected afterwards
        const char* depois;
    } casos[] = {
        {plat::Resposta::Cancelar, 3, "1/N/N/2.000/"},
        {plat::Resposta::Nao, 12, "1/N/N/2.000/"},
        {plat::Resposta::Sim, 12, "1/S/N/2.000/BEM PASSADO"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(int(c.resposta));
        mapa.reset();
        abrirMapa(true);
        ASSERT_EQ(mapa->vendaListaTrabalho, 1);
        ASSERT_EQ(mapa->cdsVendaItemLanc.size(), 1);
        // As an item action leaves the list.
        mapa->cdsVendaItemLanc[0].observacao = QStringLiteral("BEM PASSADO");
        // Set by hand because the list was changed directly; this flag is what makes the move ask
        // its question.
        mapa->bLancandoItens = true;
        testsupport::RespondedorTeste r;
        r.responderProxima(c.resposta);
        const int destino = mapa->qrVendaMesa->localizar(12, QStringLiteral("M"));
        ASSERT_GE(destino, 0);
        if (c.resposta == plat::Resposta::Cancelar)
            EXPECT_THROW(mapa->IrPara(destino), plat::EAbort);
        else
            mapa->IrPara(destino);
        EXPECT_EQ(r.textos(), QStringList{pergunta});
        ASSERT_NE(mapa->Atual(), nullptr);
        EXPECT_EQ(mapa->Atual()->nro_mesa, c.mesa);
        EXPECT_EQ(marcas(), c.depois);
        // The flag survives just the Cancel, where the changes are still waiting on the list.
        // After No or Yes nothing is pending.
        EXPECT_EQ(mapa->bLancandoItens, c.resposta == plat::Resposta::Cancelar);
        // Clears the note but not the sent mark, so the case that sends has to stay last in the
        // table.
        banco->executar(QStringLiteral("update vendaitem set ite_006 = null"));
    }
}

}  // namespace

namespace {

TEST_F(Lancamentos, JanelaTemSuaBalancaSeuFormularioDeContaEAsAcoesDaMesa)
{
    GravarConfigLogico(QStringLiteral("CKUTILIZABALANCA"), true, cfg());
    abrir();
    ASSERT_NE(janela->VOZaBAL1, nullptr);
    EXPECT_NE(janela->VOZaBAL1, mapa->VOZaBAL1);
    // The window owns its scale object, which is separate from the map's and is destroyed with the
    // window.
    EXPECT_EQ(janela->VOZaBAL1->parent(), janela.get());
    ASSERT_NE(janela->frmControleMesaRelatorios, nullptr);
    EXPECT_FALSE(janela->frmControleMesaRelatorios->isVisible());
    EXPECT_EQ(janela->edObservacao->maxLength(), 200);
    EXPECT_EQ(janela->btEnviarPedidos->text(), QStringLiteral("Enviar pedidos e Fecha [F7]"));
    EXPECT_EQ(janela->acEnviarCozinha->shortcut(), QKeySequence(Qt::Key_F7));
    // The table and item actions come later: they do nothing yet.
    for (QAction* a : janela->acoesMesa + janela->acoesItens)
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();

    // Sending is on for an occupied table, off for a pre-closed one (the map's own only for 8).
    const struct {
        int status;
        bool janela;
        bool mapa;
    } casos[] = {{8, true, true}, {21, false, false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.status);
        banco->executar(QStringLiteral("update venda set sit_001 = %1 where ven_001 = 1").arg(c.status));
        // The status was changed straight in the database, so the map is refreshed before the
        // window works out again which of its actions are enabled.
        mapa->AtualizarMapa();
        janela->ValidaAcoesStatusMesas();
        EXPECT_EQ(janela->acEnviarCozinha->isEnabled(), c.janela);
        EXPECT_EQ(janela->btEnviarPedidos->isEnabled(), c.janela);
        EXPECT_EQ(mapa->acEnviarCozinha->isEnabled(), c.mapa);
    }
}

}  // namespace
