// The list of one table: its SQL after a search (fixed filter, search condition, ordering, limit) with
// the terms bound, the search choice built from the visible and searchable columns, the window size
// rule, the display of decimals and the Enter key.
#include "FixtureApp.h"
#include "frmModeloConsultaTabelaUnica.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>

namespace {

// The column numbers given to the constructor are positions in this select: 0 is cli_001, 1
// emp_001, 2 cli_002, 6 cidade_desc, 8 situacao. Adding or moving a column shifts the index lists
// in listaClientes and the captions with them. The spacing counts too, because the tests compare
// the whole SQL text.
const QString cSqlCliente = QStringLiteral(
    "select cli_001, emp_001, Cli_002,  CLI_012, CLI_013, codigo_fidelidade, cidade_desc, idgrupo,  "
    "cast(fn_situacoes(SIT_001) as varchar(100)) as situacao from clientes ");
// One caption per visible column, in the order shown, not per select column. emp_001 is hidden and
// has no entry, so caption 1, "Nome", belongs to select column 2.
const QStringList cLegendasCliente = {QStringLiteral("Código"),     QStringLiteral("Nome"),
                                      QStringLiteral("Telefone 1"), QStringLiteral("Telefone 2"),
                                      QStringLiteral("Cód. Fidelidade"), QStringLiteral("Cidade"),
                                      QStringLiteral("Grupo Cliente"), QStringLiteral("Status")};

// An heir as the register lists are: counts its "Abrir".
class TfrmConsTeste : public TfrmModeloConsultaTabelaUnica {
public:
    using TfrmModeloConsultaTabelaUnica::TfrmModeloConsultaTabelaUnica;
    int aberturas = 0;
    QVariant chaveAberta;
    // Replaces the opening of a record by a counter and the key of the current row, so a test can
    // tell both that the list opened and on which row. The key is asked for as CLI_001 while the
    // result names it cli_001, so this relies on a lookup that ignores case.
    void btAbrirRegistroClick() override
    {
        ++aberturas;
        chaveAberta = ValorCampo(QStringLiteral("CLI_001"));
    }
};

class ListaTabelaUnica : public TesteApp {
protected:
    void SetUp() override
    {
        // The base fixture goes first: banco is used a few lines below.
        TesteApp::SetUp();
        // Set before a list is created, because the :id_empresa parameter of a fixed filter takes
        // its value from here.
        Projeto.iEmp = 1;
        // Key 1 exists in both companies, so losing the company filter would give five rows
        // instead of four. Key 12 next to 2 and 3 tells numeric order from text order, and key 3
        // is the one row with situation 3.
        banco->executar(QStringLiteral(
            "insert into clientes (emp_001, cli_001, cli_002, cli_012, cli_013, cidade_desc, sit_001) values "
            "(1, 1, 'MARIA SILVA', '1111-1111', null, 'CURITIBA', 4),"
            "(1, 2, 'Bar O''Neil', '2222-2222', null, 'LONDRINA', 4),"
            "(1, 3, 'JOSÉ MARIA', '3333-3333', '9999', 'CURITIBA', 3),"
            "(1, 12, 'ANTONIO', '4444', null, 'MARINGA', 4),"
            "(2, 1, 'MARIA DE OUTRA EMPRESA', '1111-1111', null, 'CURITIBA', 4)"));
    }

    // The defaults leave idgrupo and situacao (7 and 8) visible but not searchable. The 1 after
    // the captions is the search item chosen at the start. The fixed filter begins with a space,
    // which is why the expected SQL has two spaces after "where".
    std::unique_ptr<TfrmConsTeste> listaClientes(const QString& ordem = QStringLiteral("cli_001"),
                                                 const QList<int>& filtros = {0, 2, 3, 4, 5, 6})
    {
        return std::make_unique<TfrmConsTeste>(nullptr, cSqlCliente, QList<int>{0, 2, 3, 4, 5, 6, 7, 8}, filtros,
                                               cLegendasCliente, 1, QStringLiteral(" emp_001=1"), ordem, 0, 0);
    }

    // Walks the result up to Registros through valor, not through the model's rows, since rowCount
    // covers just those fetched so far. The name is matched exactly against nomes, so it must be
    // given in lower case.
    static QStringList coluna(const TfrmModeloConsulta& f, const QString& nome)
    {
        QStringList r;
        for (int i = 0; i < f.Registros(); ++i)
            r << plat::VariantTexto(f.dsConsulta->valor(i, f.dsConsulta->nomes().indexOf(nome)));
        return r;
    }
};

TEST_F(ListaTabelaUnica, SqlDepoisDaBuscaComFiltroCondicaoOrdemELimite)
{
    auto f = listaClientes();
    // Each part keeps its own line even when empty: without a search condition a blank line
    // remains between the filter and the ordering.
    const QString semBusca = cSqlCliente + QStringLiteral("\nwhere  emp_001=1\n\norder by cli_001\n limit 10000 ");
    EXPECT_EQ(f->qrConsulta.sql(), semBusca);
    EXPECT_EQ(f->Registros(), 4);
    EXPECT_EQ(coluna(*f, QStringLiteral("cli_001")), (QStringList{"1", "2", "3", "12"}));

    struct Caso {
        // Position in cbCampoFiltro, not in the select: item 2 is "Telefone 1", which is select
        // column 3.
        int item;
        const char* termo;
        const char* condicao;
        const char* parametro;
        QVariant valor;
        QStringList chaves;
    } casos[] = {
        // Texts: the column contains the term, ignoring case.
        {1, "maria", " and upper(cli_002) like upper(:termo) ", "termo", QStringLiteral("%maria%"), {"1", "3"}},
        {1, "o'neil", " and upper(cli_002) like upper(:termo) ", "termo", QStringLiteral("%o'neil%"), {"2"}},
        {1, "x' or '1'='1", " and upper(cli_002) like upper(:termo) ", "termo", QStringLiteral("%x' or '1'='1%"), {}},
        {2, "2222", " and upper(cli_012) like upper(:termo) ", "termo", QStringLiteral("%2222%"), {"2"}},
        {5, "curi", " and upper(cidade_desc) like upper(:termo) ", "termo", QStringLiteral("%curi%"), {"1", "3"}},
        // Numbers are equal to the term read as a number.
        {0, "12", " and cli_001= :numero ", "numero", QVariant(qlonglong(12)), {"12"}},
        {0, " 3 ", " and cli_001= :numero ", "numero", QVariant(qlonglong(3)), {"3"}},
    };
    // The same list serves every case, so the exact SQL comparison also shows that a search
    // replaces the previous condition instead of adding to it.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.termo);
        f->cbCampoFiltro->setCurrentIndex(c.item);
        f->edBusca->setText(QString::fromUtf8(c.termo));
        f->btPesquisarClick();
        EXPECT_EQ(f->qrConsulta.sql(), cSqlCliente + QStringLiteral("\nwhere  emp_001=1\n") + QString::fromUtf8(c.condicao)
                                           + QStringLiteral("\norder by cli_001\n limit 10000 "));
        // Numeric terms are left out because their digits can occur in the SQL anyway: "12" is
        // part of CLI_012.
        if (QLatin1String(c.parametro) == QLatin1String("termo")) {  // the term is bound, never in the text
            EXPECT_FALSE(f->qrConsulta.sql().contains(QString::fromUtf8(c.termo), Qt::CaseInsensitive));
        }
        // The wildcards travel inside the bound value, and a quote in the term stays as typed. The
        // upper() on both sides of the condition takes care of case, so "maria" is bound in lower
        // case and still finds MARIA.
        EXPECT_EQ(f->parametrosBusca().value(QString::fromLatin1(c.parametro)), c.valor);
        EXPECT_EQ(coluna(*f, QStringLiteral("cli_001")), c.chaves);
        // The grid after rows, the search edit after none.
        EXPECT_EQ(f->focusWidget(), c.chaves.isEmpty() ? static_cast<QWidget*>(f->edBusca) : f->cxGrid1);
    }
}

// A term that the column's type cannot take must leave the last result as it was and send the
// focus back to the search edit.
TEST_F(ListaTabelaUnica, NumeroQueNaoConverteEncerraABuscaEmSilencio)
{
    auto f = listaClientes();
    f->cbCampoFiltro->setCurrentIndex(0);
    f->edBusca->setText(QStringLiteral("12"));
    f->btPesquisarClick();
    const QString antes = f->qrConsulta.sql();
    // "1,5" is a well-formed decimal but does not fit the integer cli_001; a decimal column does
    // accept a comma, as the test of bai_003 shows.
    for (const char* termo : {"abc", "", "1,5", "1.2.3"}) {
        SCOPED_TRACE(termo);
        // Moves the focus away first, otherwise the check below would pass without the search
        // having returned it to the edit.
        f->cxGrid1->setFocus();
        f->edBusca->setText(QString::fromLatin1(termo));
        f->btPesquisarClick();  // no message box: the responder would fail the test
        EXPECT_EQ(f->qrConsulta.sql(), antes);
        // Still the single row of the earlier search for 12.
        EXPECT_EQ(f->Registros(), 1);
        EXPECT_EQ(f->focusWidget(), f->edBusca);
    }
}

TEST_F(ListaTabelaUnica, EscolhaDaBuscaSaiDasColunasVisiveisEPesquisaveis)
{
    auto f = listaClientes();
    QStringList itens;
    for (int i = 0; i < f->cbCampoFiltro->count(); ++i)
        itens << f->cbCampoFiltro->itemText(i);
    EXPECT_EQ(itens, (QStringList{"Código", "Nome", "Telefone 1", "Telefone 2", "Cód. Fidelidade", "Cidade"}));
    EXPECT_EQ(f->cbCampoFiltro->currentIndex(), 1);
    // Follows the visible columns, including the two that cannot be searched, and holds the names
    // in lower case although the select writes some in capitals.
    EXPECT_EQ(f->nomesdb_campos, (QStringList{"cli_001", "cli_002", "cli_012", "cli_013", "codigo_fidelidade",
                                              "cidade_desc", "idgrupo", "situacao"}));
    ASSERT_EQ(f->dsConsulta->columnCount(), 8);  // emp_001 is hidden
    EXPECT_EQ(f->dsConsulta->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nome"));
    EXPECT_EQ(f->dsConsulta->headerData(7, Qt::Horizontal).toString(), QStringLiteral("Status"));
    // Row 2 is key 3, whose situation 3 is turned into this text by fn_situacoes.
    EXPECT_EQ(f->dsConsulta->data(f->dsConsulta->index(2, 7)).toString(), QStringLiteral("INATIVO"));

    // Searchable columns listed in another order than they are shown still search the chosen column.
    auto g = listaClientes(QString(), {6, 3, 0});
    itens.clear();
    for (int i = 0; i < g->cbCampoFiltro->count(); ++i)
        itens << g->cbCampoFiltro->itemText(i);
    // The items follow the column order 0, 3, 6 and not the given 6, 3, 0, so an item's position
    // cannot be used directly as an index into the searchable list.
    EXPECT_EQ(itens, (QStringList{"Código", "Telefone 1", "Cidade"}));
    g->cbCampoFiltro->setCurrentIndex(1);
    g->edBusca->setText(QStringLiteral("4444"));
    g->btPesquisarClick();
    EXPECT_TRUE(g->qrConsulta.sql().contains(QStringLiteral(" and upper(cli_012) like upper(:termo) ")));
    EXPECT_EQ(coluna(*g, QStringLiteral("cli_001")), QStringList{"12"});
    // No ordering given: no ordering line.
    EXPECT_TRUE(g->qrConsulta.sql().endsWith(QStringLiteral(" like upper(:termo) \n limit 10000 ")));
}

TEST_F(ListaTabelaUnica, SemColunasVisiveisMostraTodasESemFiltroUsaWhereTrue)
{
    // The third group belongs to company 2 and its name also contains "VIP", so it would turn up
    // in the search below if the company filter were lost.
    banco->executar(QStringLiteral("insert into grupocliente (idgrupo, emp_001, nomegrupo, sit_001) values "
                                   "(1, 1, 'VIP', 4), (2, 1, 'FUNCIONÁRIOS', 4), (3, 2, 'VIP OUTRA', 4)"));
    // The customer-group list as the ribbon creates it: no visible columns given.
    TfrmModeloConsultaTabelaUnica f(nullptr, QStringLiteral(" select idgrupo, nomegrupo, sit_001, emp_001 from grupocliente "),
                                    {}, {0, 1}, {QStringLiteral("Código"), QStringLiteral("Nome Grupo de Cliente")}, 1,
                                    QStringLiteral(" emp_001=:id_empresa"), QString(), 0, 0);
    EXPECT_EQ(f.dsConsulta->columnCount(), 4);
    EXPECT_EQ(f.dsConsulta->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Código"));
    // Two captions for four columns: those past the end of the caption list keep their database
    // name.
    EXPECT_EQ(f.dsConsulta->headerData(2, Qt::Horizontal).toString(), QStringLiteral("sit_001"));
    ASSERT_EQ(f.cbCampoFiltro->count(), 2);
    EXPECT_EQ(f.cbCampoFiltro->currentText(), QStringLiteral("Nome Grupo de Cliente"));
    EXPECT_EQ(f.Registros(), 2);  // the company parameter is bound to the current company
    f.edBusca->setText(QStringLiteral("vip"));
    f.btPesquisarClick();
    EXPECT_EQ(f.Registros(), 1);
    EXPECT_EQ(f.ValorCampo(QStringLiteral("nomegrupo")).toString(), QStringLiteral("VIP"));

    // A fixed filter of blanks counts as none. "where true" then stands in its place, giving a
    // search condition, which starts with "and", something to follow.
    TfrmModeloConsultaTabelaUnica todas(nullptr, QStringLiteral("select idgrupo, nomegrupo from grupocliente"), {0, 1},
                                        {0, 1}, {QStringLiteral("Código"), QStringLiteral("Nome")}, 9, QStringLiteral("  "),
                                        QString(), 0, 0);
    EXPECT_EQ(todas.qrConsulta.sql(), QStringLiteral("select idgrupo, nomegrupo from grupocliente\nwhere true \n\n limit 10000 "));
    // Without the company filter the groups of both companies come back.
    EXPECT_EQ(todas.Registros(), 3);
    EXPECT_EQ(todas.cbCampoFiltro->currentIndex(), 0);  // an index out of range leaves the first item
}

TEST_F(ListaTabelaUnica, DecimaisExibidosEBuscadosNoFormatoBrasileiro)
{
    banco->executar(QStringLiteral("insert into bairro (emp_001, bai_001, bai_002, bai_003, sit_001) values "
                                   "(1, 1, 'CENTRO', 1234.5, 4), (1, 2, 'VILA NOVA', 5, 3)"));
    TfrmModeloConsultaTabelaUnica f(
        nullptr,
        QStringLiteral("select bai_001, emp_001, bai_002, bai_003,sit_001,  fn_situacoes(sit_001) as situacao_desc from bairro"),
        {0, 2, 3, 5}, {0, 2, 3},
        {QStringLiteral("Código"), QStringLiteral("Bairro"), QStringLiteral("Taxa"), QStringLiteral("Status")}, 1,
        QStringLiteral(" emp_001=1"), QString(), 0, 0);
    // Model columns count visible columns only, so 2 is bai_003, select column 3. The value 1234.5
    // gets a thousands point and two decimals.
    EXPECT_EQ(f.dsConsulta->data(f.dsConsulta->index(0, 2)).toString(), QStringLiteral("1.234,50"));
    EXPECT_EQ(f.dsConsulta->data(f.dsConsulta->index(1, 2)).toString(), QStringLiteral("5,00"));
    EXPECT_EQ(f.dsConsulta->data(f.dsConsulta->index(1, 3)).toString(), QStringLiteral("INATIVO"));
    f.cbCampoFiltro->setCurrentIndex(2);
    ASSERT_EQ(f.cbCampoFiltro->currentText(), QStringLiteral("Taxa"));
    // The point is read as a thousands separator and the comma as the decimal mark, giving 1234.5,
    // which equals the stored rate of CENTRO.
    f.edBusca->setText(QStringLiteral("1.234,5"));
    f.btPesquisarClick();
    EXPECT_TRUE(f.qrConsulta.sql().contains(QStringLiteral("\n and bai_003= :numero \n")));
    ASSERT_EQ(f.Registros(), 1);
    EXPECT_EQ(f.ValorCampo(QStringLiteral("bai_002")).toString(), QStringLiteral("CENTRO"));
}

TEST_F(ListaTabelaUnica, GradeRecebeAsLinhasDeCinquentaEmCinquenta)
{
    banco->executar(QStringLiteral("insert into grupocliente (idgrupo, emp_001, nomegrupo, sit_001) "
                                   "select g, 1, 'GRUPO ' || g, 4 from generate_series(1, 120) g"));
    TfrmModeloConsultaTabelaUnica f(nullptr, QStringLiteral("select idgrupo, nomegrupo from grupocliente"), {0, 1}, {0, 1},
                                    {QStringLiteral("Código"), QStringLiteral("Nome")}, 1, QString(),
                                    QStringLiteral("idgrupo"), 0, 0);
    // Registros counts the whole result, while rowCount grows with each fetch: 50, then 100, then
    // 120.
    EXPECT_EQ(f.Registros(), 120);
    EXPECT_EQ(f.dsConsulta->rowCount(), 50);
    ASSERT_TRUE(f.dsConsulta->canFetchMore(QModelIndex()));
    f.dsConsulta->fetchMore(QModelIndex());
    f.dsConsulta->fetchMore(QModelIndex());
    EXPECT_EQ(f.dsConsulta->rowCount(), 120);
    EXPECT_FALSE(f.dsConsulta->canFetchMore(QModelIndex()));
    EXPECT_EQ(f.dsConsulta->data(f.dsConsulta->index(119, 1)).toString(), QStringLiteral("GRUPO 120"));
    // A new search starts again from its first 50 rows.
    f.edBusca->setText(QStringLiteral("grupo 1"));
    f.btPesquisarClick();
    EXPECT_EQ(f.Registros(), 32);  // 1, 10-19, 100-120
    // Fewer than 50 rows arrive at once, with nothing left to fetch.
    EXPECT_EQ(f.dsConsulta->rowCount(), 32);
}

TEST_F(ListaTabelaUnica, TamanhoDaJanelaSoAcimaDosMinimos)
{
    const struct {
        // Width and height are judged separately: a width counts above 500 and a height above 280,
        // otherwise the default 918 or 430 is used. So 500x280 gives 918x430, 501x281 is taken as
        // it is, and 1024x200 keeps only its width.
        int largura, altura, esperadaL, esperadaA;
    } casos[] = {{0, 0, 918, 430}, {500, 280, 918, 430}, {501, 281, 501, 281}, {1024, 200, 1024, 430}};
    for (const auto& c : casos) {
        TfrmModeloConsultaTabelaUnica f(nullptr, QStringLiteral("select idgrupo from grupocliente"), {0}, {0},
                                        {QStringLiteral("Código")}, 0, QString(), QString(), c.largura, c.altura);
        EXPECT_EQ(f.size(), QSize(c.esperadaL, c.esperadaA)) << c.largura << "x" << c.altura;
        EXPECT_EQ(f.minimumSize(), f.maximumSize());  // fixed border
    }
}

TEST_F(ListaTabelaUnica, EnterPesquisaNaBuscaAbreNaGradeEAvancaNoResto)
{
    auto f = listaClientes();
    f->show();
    EXPECT_EQ(f->focusWidget(), f->edBusca);  // on show
    f->edBusca->setText(QStringLiteral("antonio"));
    // sendEvent delivers at once and does not take ownership, so one event on the stack can be
    // sent several times.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(f->edBusca, &enter);
    EXPECT_EQ(f->Registros(), 1);
    // Enter in the edit only searches and moves to the grid; opening takes a second Enter there.
    EXPECT_EQ(f->aberturas, 0);
    ASSERT_EQ(f->focusWidget(), f->cxGrid1);
    EXPECT_TRUE(f->IsGridFocused());
    QApplication::sendEvent(f->cxGrid1, &enter);
    EXPECT_EQ(f->aberturas, 1);
    EXPECT_EQ(f->chaveAberta.toInt(), 12);

    // A search that finds nothing leaves the grid empty: Enter there only moves on.
    f->edBusca->setFocus();
    f->edBusca->setText(QStringLiteral("ninguém"));
    QApplication::sendEvent(f->edBusca, &enter);
    EXPECT_EQ(f->Registros(), 0);
    // Put there by hand, because a search without rows leaves the focus in the edit.
    f->cxGrid1->setFocus();
    QApplication::sendEvent(f->cxGrid1, &enter);
    EXPECT_EQ(f->aberturas, 1);
    EXPECT_NE(f->focusWidget(), f->cxGrid1);
    EXPECT_TRUE(f->isVisible());

    // A double click on the grid opens as well.
    f->edBusca->setText(QStringLiteral("maria"));
    f->btPesquisarClick();
    // Emits the grid's signal directly, so no mouse position is needed. The search for "maria" has
    // two rows, which makes row 1 a valid index.
    emit f->cxGrid1->doubleClicked(f->dsConsulta->index(1, 0));
    EXPECT_EQ(f->aberturas, 2);
}

}  // namespace
