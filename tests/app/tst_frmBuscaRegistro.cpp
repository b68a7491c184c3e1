// The record picker: the product mode's conditions, the other columns' conditions and orderings with
// the terms bound, Tag and valor_retorno through the modal seam, Enter and Esc, the remembered
// partial-term choice and terms, the size rule and the touch keyboard.
#include "FixtureApp.h"
#include "frmBuscaRegistro.h"

#include <PastaPrograma.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

// The key mat_001 is column 0 and isn't offered for searching. Columns 1, 2 and 3 are the code,
// the description and the price; the uneven blanks must survive in the final SQL.
const QString cSqlProdutos =
    QStringLiteral(" select mat.mat_001,  mat.mat_004,  mat.mat_003,  mat.mat_008      from tst_materiais mat");
const QString cFiltroProdutos = QStringLiteral(" mat.sit_001=4 and mat.emp_001=1");
const QString cSqlSetores = QStringLiteral(" select c.id_setor, c.descricao, c.criado from tst_setor c ");

// Delivers the key straight to the widget and returns when it was handled, so the result can be
// checked on the next line. It doesn't depend on which window the system considers active.
void tecla(QWidget* w, int k)
{
    QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Creates the small tables and offers the two forms the tests use: one over products, in the
// product mode, and one over sectors, in the general mode.
class BuscaRegistro : public TesteApp {
protected:
    void SetUp() override
    {
        // The base class has to run first, because the statements below use its database.
        TesteApp::SetUp();
        Projeto.iEmp = 1;
        // The last terms are static and shared by all forms. A barcode left by another test would
        // change how the second column searches here.
        TfrmBuscaRegistro::EsquecerTermos();
        // Products 5 and 6 match "12" but fail the filter, one by its situation and the other by
        // its company. The codes '12', '013' and '0012' differ in their leading zeros, which
        // separates a comparison as text from one as a number. Sector 4 repeats COZINHA under
        // another company.
        banco->executar(QStringLiteral(
            "create table tst_materiais (emp_001 integer, mat_001 integer, mat_003 varchar(100), mat_004 varchar(50), "
            "gtin character(50), mat_008 numeric(15,2), sit_001 integer);"
            "insert into tst_materiais values "
            "(1, 1, 'COCA COLA 12 LATAS', '12', '7891234567890', 30, 4),"
            "(1, 2, '12 SALGADOS', '500', null, 20, 4),"
            "(1, 3, 'PIZZA 12 FATIAS', '013', '7890000000013', 50, 4),"
            "(1, 4, 'AGUA', '0012', null, 2, 4),"
            "(1, 5, '12 INATIVO', '12', '7899999999999', 7, 3),"
            "(2, 6, '12 DE OUTRA EMPRESA', '12', null, 1, 4);"
            "create table tst_setor (id_empresa integer, id_setor integer, descricao varchar(60), criado date);"
            "insert into tst_setor values (1, 1, 'COZINHA', '2024-12-25'), (1, 2, 'BAR', '2025-01-10'),"
            "(1, 3, 'COZINHA FRIA', '2025-01-11'), (2, 4, 'COZINHA OUTRA', '2024-12-25');"));
    }

    // The indexes {1, 2, 3} are columns of the query counted from 0, so choice 0 of the combo is
    // the query's second column and sorts with "order by 2". The last argument turns the product
    // mode on.
    std::unique_ptr<TfrmBuscaRegistro> produtos(int padrao = 0, bool touch = false)
    {
        return TfrmBuscaRegistro::CreateForm(nullptr, cSqlProdutos, {1, 2, 3},
                                             {QStringLiteral("Código"), QStringLiteral("Produto"), QStringLiteral("Preço")},
                                             0, padrao, cFiltroProdutos, 0, 0, touch, QString(), true);
    }

    // Here the choices match the query's columns one to one. The filter has a parameter,
    // :id_empresa, that the form itself must bind, and the search starts on the second choice, the
    // sector's name.
    std::unique_ptr<TfrmBuscaRegistro> setores()
    {
        return TfrmBuscaRegistro::CreateForm(nullptr, cSqlSetores, {0, 1, 2},
                                             {QStringLiteral("Código"), QStringLiteral("Setor"), QStringLiteral("Criado")},
                                             0, 1, QStringLiteral(" c.id_empresa=:id_empresa"), 0, 0, false, QString(),
                                             false);
    }

    // The ids come in the grid's order, so comparing this list checks the sorting as well as the
    // rows found.
    static QStringList ids(const TfrmBuscaRegistro& f)
    {
        QStringList r;
        for (int i = 0; i < f.dsBusca->linhas(); ++i)
            r << plat::VariantTexto(f.dsBusca->valor(i, 0));
        return r;
    }

    // Runs one search as a user would, setting the three fields before the click. The partial
    // option is set on every call, so it never carries over from the search before.
    static void buscar(TfrmBuscaRegistro& f, int item, const QString& termo, bool parcial = false)
    {
        f.cbCampoFiltro->setCurrentIndex(item);
        f.ckTermoParcialBusca->setChecked(parcial);
        f.edBusca->setText(termo);
        f.btPesquisarClick();
    }

    QString arquivoCFG() const { return plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML")); }
};

TEST_F(BuscaRegistro, ModoProdutoPorDescricaoOuCodigo)
{
    auto f = produtos();
    // The SQL is kept as separate lines: query, where with the filter, search condition, order and
    // limit. The empty line is the place of the condition before a search; i_where and i_orderby
    // are the indexes of the two lines that change.
    EXPECT_EQ(f->qrBusca.sql(), cSqlProdutos + QStringLiteral("\nwhere  mat.sit_001=4 and mat.emp_001=1\n\norder by 1\n limit 1000 "));
    EXPECT_EQ(ids(*f), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(f->cbCampoFiltro->count(), 3);

    const QString cond = QStringLiteral(" and (upper(mat.mat_003) like upper(:termo) or mat.mat_004 = :codigo) ");
    // The chosen column changes the sorting and not the condition. "12" finds product 2 by its
    // description and product 1 by its code; by code the order is 1, 2 ('12' before '500'), by
    // price 2, 1 (20 before 30). With the partial option product 3 joins them and comes first,
    // because '013' precedes '12' as text.
    const struct {
        int item;
        const char* termo;
        bool parcial;
        const char* padrao;
        const char* ordem;
        QStringList esperados;
    } casos[] = {
        // The code equals the term, or the description begins with it (contains it with the partial option).
        {0, "12", false, "12%", "order by 2", {"1", "2"}},
        {0, "12", true, "%12%", "order by 2", {"3", "1", "2"}},
        {0, " coca ", false, "COCA%", "order by 2", {"1"}},
        {2, "12", false, "12%", "order by 4", {"2", "1"}},
        {0, "o'neil", true, "%O'NEIL%", "order by 2", {}},
        // Before any long term, the second column searches the same way.
        {1, "12", false, "12%", "order by 3", {"2", "1"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.termo);
        buscar(*f, c.item, QString::fromUtf8(c.termo), c.parcial);
        const QStringList linhas = f->linhasSQL();
        // The lines are read by index below, so their count has to be right before that.
        ASSERT_EQ(linhas.size(), 5);
        EXPECT_EQ(linhas.at(f->i_where), cond);
        EXPECT_EQ(linhas.at(f->i_orderby), QString::fromLatin1(c.ordem));
        EXPECT_EQ(linhas.at(4), QStringLiteral(" limit 1000 "));
        // The pattern is bound trimmed, in capitals and with its "%", while codigo gets the same
        // term without any wildcard. The quote in "o'neil" needs no escape, being part of a bound
        // value.
        EXPECT_EQ(f->parametrosBusca().value(QStringLiteral("termo")).toString(), QString::fromUtf8(c.padrao));
        EXPECT_EQ(f->parametrosBusca().value(QStringLiteral("codigo")).toString(),
                  QString::fromUtf8(c.termo).trimmed().toUpper());
        EXPECT_EQ(ids(*f), c.esperados);
        EXPECT_EQ(f->btConfirma->isEnabled(), !c.esperados.isEmpty());
        // With rows the focus goes to the grid, so the next Enter can confirm; without rows it
        // stays in the search field for another term. The cast gives both branches of the
        // condition a common type.
        EXPECT_EQ(f->focusWidget(), c.esperados.isEmpty() ? static_cast<QWidget*>(f->edBusca) : f->cxGrid1);
    }
}

TEST_F(BuscaRegistro, ModoProdutoSegundaColunaPorCodigoOuCodigoDeBarras)
{
    auto f = produtos(1);
    ASSERT_EQ(f->cbCampoFiltro->currentIndex(), 1);
    // The order of these rows matters, since the first one reads the barcode that changes the
    // later searches. "12" then finds product 1 by its exact code and no longer "12 SALGADOS".
    // "012" is no code as text, but as a number it is 12 and finds product 1, while '0012' stays
    // out because the column is compared as text. "agua" is not a number, so that condition is
    // left out.
    const struct {
        const char* termo;
        const char* condicao;
        QStringList esperados;
    } casos[] = {
        {"7890000000013", " and (mat.gtin = :termo_longo) ", {"3"}},
        // Once a barcode was read, short terms find exact descriptions and codes only, and the barcode
        // read before does not bring its product back.
        {"12", " and (upper(mat.mat_003) = :termo_curto or mat.mat_004 = :termo_curto or mat.mat_004 = :codigo_numero) ", {"1"}},
        {"012", " and (upper(mat.mat_003) = :termo_curto or mat.mat_004 = :termo_curto or mat.mat_004 = :codigo_numero) ", {"1"}},
        {"agua", " and (upper(mat.mat_003) = :termo_curto or mat.mat_004 = :termo_curto) ", {"4"}},
        {"7899999999999", " and (mat.gtin = :termo_longo) ", {}},  // inactive, filtered out
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.termo);
        buscar(*f, 1, QString::fromLatin1(c.termo));
        EXPECT_EQ(f->linhasSQL().at(f->i_where), QString::fromLatin1(c.condicao));
        EXPECT_EQ(f->linhasSQL().at(f->i_orderby), QStringLiteral("order by 3"));
        // The term must appear in the parameters alone, never in the SQL text.
        EXPECT_FALSE(f->qrBusca.sql().contains(QString::fromLatin1(c.termo).toUpper()));
        EXPECT_EQ(ids(*f), c.esperados);
    }
    // Short and long terms are remembered apart, in capitals, and a long term is remembered even
    // when it found nothing, as the inactive product's barcode did.
    EXPECT_EQ(TfrmBuscaRegistro::UltimoTermoCurto(), QStringLiteral("AGUA"));
    EXPECT_EQ(TfrmBuscaRegistro::UltimoTermoLongo(), QStringLiteral("7899999999999"));
    // The first column is not affected by the remembered barcode.
    buscar(*f, 0, QStringLiteral("12"));
    EXPECT_EQ(ids(*f), (QStringList{"1", "2"}));
}

TEST_F(BuscaRegistro, OutrasColunasCondicaoOrdemEValoresLigados)
{
    auto f = setores();
    // Compared with the product form, the query and the lines have the same shape; just the filter
    // carries a parameter.
    EXPECT_EQ(f->qrBusca.sql(), cSqlSetores + QStringLiteral("\nwhere  c.id_empresa=:id_empresa\n\norder by 1\n limit 1000 "));
    EXPECT_EQ(ids(*f), (QStringList{"1", "2", "3"}));  // the company parameter is bound
    EXPECT_EQ(f->cbCampoFiltro->currentText(), QStringLiteral("Setor"));
    // Dates are shown as day, month and year, the same form in which a search term is typed.
    EXPECT_EQ(f->dsBusca->data(f->dsBusca->index(0, 2)).toString(), QStringLiteral("25/12/2024"));

    // The condition names the result's columns by position, k1 for the first. A text column is
    // searched by its beginning, or anywhere in it with the partial option, which is why "fria"
    // finds sector 3 in one row and nothing in the next. Number and date columns are compared for
    // equality: "2.000" is the number 2, and "10/01/2025" is 10 January.
    const struct {
        int item;
        const char* termo;
        bool parcial;
        const char* condicao;
        const char* ordem;
        QStringList esperados;
    } casos[] = {
        {1, "cozinha", false, " and upper(busca.k2) like upper(:termo) ", "order by 2", {"1", "3"}},
        {1, "fria", true, " and upper(busca.k2) like upper(:termo) ", "order by 2", {"3"}},
        {1, "fria", false, " and upper(busca.k2) like upper(:termo) ", "order by 2", {}},
        {0, "2", false, " and busca.k1 = :numero ", "order by 1", {"2"}},
        {0, "2.000", false, " and busca.k1 = :numero ", "order by 1", {"2"}},
        {2, "10/01/2025", false, " and busca.k3 = :termo ", "order by 3", {"2"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.termo);
        buscar(*f, c.item, QString::fromLatin1(c.termo), c.parcial);
        EXPECT_EQ(f->linhasSQL().at(f->i_where), QString::fromLatin1(c.condicao));
        EXPECT_EQ(f->linhasSQL().at(f->i_orderby), QString::fromLatin1(c.ordem));
        EXPECT_EQ(ids(*f), c.esperados);
    }

    // A term that is not a value of the column ends the search silently.
    buscar(*f, 0, QStringLiteral("2"));
    const QString antes = f->qrBusca.sql();
    // A text, a fraction for an integer column and a day that doesn't exist.
    for (const auto& [item, termo] : {std::pair{0, "abc"}, std::pair{0, "2,5"}, std::pair{2, "31/02/2025"}}) {
        SCOPED_TRACE(termo);
        // The focus is put on the grid first; otherwise finding it in the search field would prove
        // nothing.
        f->cxGrid1->setFocus();
        buscar(*f, item, QString::fromLatin1(termo));
        EXPECT_EQ(f->qrBusca.sql(), antes);
        EXPECT_EQ(ids(*f), QStringList{"2"});
        EXPECT_EQ(f->focusWidget(), f->edBusca);
    }
}

// The caller's query names its columns as it likes: a table with no alias or another alias, a column
// that is an expression, two columns of one name, a column named after its function. The search finds
// the rows by the chosen column of the result and sorts by it, keeping the caller's filter.
TEST_F(BuscaRegistro, BuscaPelaColunaDoResultadoQualquerQueSejaOApelido)
{
    // Account 3 has another situation and account 4 another company, so a lost filter would add
    // one of them to the "a" searches.
    banco->executar(QStringLiteral(
        "create table tst_conta (id_empresa integer, id_conta integer, descricao varchar(60), id_situacao integer);"
        "insert into tst_conta values (1, 1, 'ALUGUEL', 4), (1, 2, 'AGUA', 4), (1, 3, 'ALUGUEL ANTIGO', 3),"
        "(1, 5, 'ALARME', 4), (2, 4, 'ALUGUEL', 4);"));
    // Searching for "a" gives AGUA, ALARME, ALUGUEL, thus 2, 5, 1; the caller's "k.id_conta desc"
    // gives way to the chosen column. The two joins have the same query and differ in the column
    // alone: the third finds "alu" in the accounts' names, the second finds "bar" in the sectors'.
    // In the computed column the term is compared with the result, so "20" finds account 2 and the
    // list shows 20.
    const struct {
        const char* descricao;
        const char* sql;
        const char* filtro;
        const char* ordem;
        int item;
        const char* termo;
        QStringList esperados;
    } casos[] = {
        {"no alias", "select id_conta, descricao from tst_conta", " id_situacao = 4 and id_empresa = :id_empresa", "", 1, "a",
         {"2", "5", "1"}},
        {"another alias and the caller's order", "select k.id_conta, k.descricao from tst_conta k",
         " k.id_situacao = 4 and k.id_empresa = :id_empresa", "k.id_conta desc", 1, "a", {"2", "5", "1"}},
        {"an expression", "select c.id_conta, 'CONTA ' || c.descricao as nome from tst_conta c", " c.id_empresa = :id_empresa",
         "", 1, "conta al", {"5", "1", "3"}},
        {"the second of two columns of one name",
         "select s.id_setor, s.descricao, c.descricao from tst_setor s "
         "join tst_conta c on c.id_conta = s.id_setor and c.id_empresa = s.id_empresa",
         " s.id_empresa = :id_empresa", "", 2, "alu", {"1", "3"}},
        {"the first of two columns of one name",
         "select s.id_setor, s.descricao, c.descricao from tst_setor s "
         "join tst_conta c on c.id_conta = s.id_setor and c.id_empresa = s.id_empresa",
         " s.id_empresa = :id_empresa", "", 1, "bar", {"2"}},
        {"a column named after its function", "select id_setor, upper(descricao), criado from tst_setor",
         " id_empresa = :id_empresa", "", 1, "coz", {"1", "3"}},
        {"a number computed", "select id_conta * 10 as codigo, descricao from tst_conta", " id_empresa = :id_empresa", "", 0,
         "20", {"20"}},
        {"a term with quotes", "select id_conta, descricao from tst_conta", "", "", 1, "a' or 'a'='a", {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.descricao);
        // With empty lists of columns and captions, choice n of the combo is column n of the
        // query. This is why the expected order below is simply item + 1.
        auto f = TfrmBuscaRegistro::CreateForm(nullptr, QString::fromLatin1(c.sql), {}, {}, 0, 1, QString::fromLatin1(c.filtro),
                                               0, 0, false, QString::fromLatin1(c.ordem), false);
        // Taken before the search, because the names k1, k2 used in the condition must not reach
        // the grid afterwards.
        const QStringList nomes = f->dsBusca->nomes();
        buscar(*f, c.item, QString::fromLatin1(c.termo));
        EXPECT_EQ(ids(*f), c.esperados);
        // The caller's text and filter stand as they were, the term only as a bound value.
        EXPECT_TRUE(f->qrBusca.sql().contains(QString::fromLatin1(c.sql)));
        EXPECT_TRUE(f->qrBusca.sql().contains(QString::fromLatin1(c.filtro)));
        EXPECT_FALSE(f->qrBusca.sql().contains(QLatin1Char('\'') + QString::fromLatin1(c.termo).toUpper()));
        EXPECT_EQ(f->linhasSQL().at(f->i_orderby), QStringLiteral("order by %1").arg(c.item + 1));
        // The grid keeps the columns' own names.
        EXPECT_EQ(f->dsBusca->nomes(), nomes);
        EXPECT_EQ(f->btConfirma->isEnabled(), !c.esperados.isEmpty());
    }
}

// The product mode finds by description and code, and by barcode, in whatever way the caller's query
// names the product table.
TEST_F(BuscaRegistro, ModoProdutoQualquerQueSejaOApelidoDoProduto)
{
    // The prefix in the condition comes from the caller's query: "m." for the alias m, lower-case
    // "mat." for MAT, and no prefix when the table has no alias. A fixed "mat." would fail in the
    // first and third queries.
    const struct {
        const char* sql;
        const char* filtro;
        const char* condicao;
    } casos[] = {
        {"select m.mat_001, m.mat_004, m.mat_003 from tst_materiais m", " m.sit_001 = 4 and m.emp_001 = :id_empresa",
         " and (upper(m.mat_003) like upper(:termo) or m.mat_004 = :codigo) "},
        {" SELECT MAT.MAT_001, MAT.MAT_004, MAT.MAT_003 FROM TST_MATERIAIS MAT", " MAT.sit_001 = 4 and MAT.emp_001 = :id_empresa",
         " and (upper(mat.mat_003) like upper(:termo) or mat.mat_004 = :codigo) "},
        {"select mat_001, mat_004, mat_003 from tst_materiais", " sit_001 = 4 and emp_001 = :id_empresa",
         " and (upper(mat_003) like upper(:termo) or mat_004 = :codigo) "},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.sql);
        // The case before ended with a remembered barcode, so the terms are cleared to give every
        // query the same start.
        TfrmBuscaRegistro::EsquecerTermos();
        auto f = TfrmBuscaRegistro::CreateForm(nullptr, QString::fromLatin1(c.sql), {1, 2}, {}, 0, 0,
                                               QString::fromLatin1(c.filtro), 0, 0, false, QString(), true);
        // The three searches go in this order on purpose: description or code, then the barcode,
        // then "012", which finds product 1 by its number now that a barcode was read.
        buscar(*f, 0, QStringLiteral("12"));
        EXPECT_EQ(f->linhasSQL().at(f->i_where), QString::fromLatin1(c.condicao));
        EXPECT_EQ(ids(*f), (QStringList{"1", "2"}));
        buscar(*f, 1, QStringLiteral("7890000000013"));
        EXPECT_EQ(ids(*f), QStringList{"3"});
        buscar(*f, 1, QStringLiteral("012"));
        EXPECT_EQ(ids(*f), QStringList{"1"});
    }
}

TEST_F(BuscaRegistro, TagEValorRetornoPeloModal)
{
    testsupport::RespondedorTeste r;
    // The partial search for "12" lists products 3, 1, 2, so row 2 of the grid is product 2 and
    // not the first one. Cancelling gives Tag 0 and no value although a row was there. Confirming
    // an empty list does nothing, and the dialog's result stays Rejected.
    const struct {
        const char* descricao;
        std::function<void(TfrmBuscaRegistro*)> usuario;
        int resultado;
        int tag;
        QVariant valor;
    } casos[] = {
        {"confirms the first row", [](TfrmBuscaRegistro* b) {
             buscar(*b, 0, QStringLiteral("pizza"));
             b->btConfirmaClick();
         }, QDialog::Accepted, 1, 3},
        {"confirms the row chosen in the grid", [](TfrmBuscaRegistro* b) {
             buscar(*b, 0, QStringLiteral("12"), true);
             b->cxGrid1->setCurrentIndex(b->dsBusca->index(2, 1));
             b->btConfirmaClick();
         }, QDialog::Accepted, 1, 2},
        {"cancels", [](TfrmBuscaRegistro* b) {
             buscar(*b, 0, QStringLiteral("pizza"));
             b->btCancelarClick();
         }, QDialog::Rejected, 0, QVariant()},
        {"confirm without rows is ignored", [](TfrmBuscaRegistro* b) {
             buscar(*b, 0, QStringLiteral("nada"));
             b->btConfirmaClick();
         }, QDialog::Rejected, 0, QVariant()},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.descricao);
        // ExecModal calls this handler instead of waiting for a user. It is registered anew for
        // each case, since it holds a reference to the current one, and it returns the result the
        // form set by itself.
        plat::RegistrarManipuladorModal(QStringLiteral("TfrmBuscaRegistro"), [&](QDialog* d) {
            auto* b = qobject_cast<TfrmBuscaRegistro*>(d);
            c.usuario(b);
            return b->result();
        });
        auto f = produtos();
        EXPECT_EQ(plat::ExecModal(f.get()), c.resultado);
        EXPECT_EQ(f->Tag, c.tag);
        EXPECT_EQ(plat::VariantInteiro(f->valor_retorno), c.valor.toInt());
        // An empty value also reads as 0 in the line above. This check tells "nothing returned"
        // from a returned 0.
        EXPECT_EQ(f->valor_retorno.isValid(), c.valor.isValid());
    }
}

TEST_F(BuscaRegistro, OpcaoDeTermoParcialLembradaAoConfirmar)
{
    EXPECT_FALSE(produtos()->ckTermoParcialBusca->isChecked());  // no setting yet
    // The setting is written to the file before the form is created, because the form reads it
    // while opening.
    GravarConfigLogico(QStringLiteral("PRE_CKTERMOPARCIALBUSCA"), true, arquivoCFG());
    auto f = produtos();
    EXPECT_TRUE(f->ckTermoParcialBusca->isChecked());
    f->ckTermoParcialBusca->setChecked(false);
    f->btCancelarClick();  // cancelling keeps the setting
    // The default passed here is false, so a true can come from the file alone. The later check
    // after confirming passes true for the same reason.
    EXPECT_TRUE(LerConfigLogico(QStringLiteral("PRE_CKTERMOPARCIALBUSCA"), arquivoCFG(), false));
    auto g = produtos();
    g->ckTermoParcialBusca->setChecked(false);
    // No search is needed before confirming: the opening query already lists products, and a row
    // is there to accept. Without one the confirmation would be ignored.
    g->btConfirmaClick();
    EXPECT_EQ(g->Tag, 1);
    EXPECT_FALSE(LerConfigLogico(QStringLiteral("PRE_CKTERMOPARCIALBUSCA"), arquivoCFG(), true));
    EXPECT_FALSE(produtos()->ckTermoParcialBusca->isChecked());
}

TEST_F(BuscaRegistro, EnterPesquisaEConfirmaEscCancela)
{
    auto f = produtos();
    f->show();
    EXPECT_EQ(f->focusWidget(), f->edBusca);
    f->edBusca->setText(QStringLiteral("agua"));
    // Enter in the search field runs the search and must not close the form. The rows found move
    // the focus to the grid, where the second Enter, this time the keypad's key, confirms.
    tecla(f->edBusca, Qt::Key_Return);
    EXPECT_EQ(ids(*f), QStringList{"4"});
    ASSERT_EQ(f->focusWidget(), f->cxGrid1);
    EXPECT_TRUE(f->isVisible());
    tecla(f->cxGrid1, Qt::Key_Enter);
    EXPECT_EQ(f->Tag, 1);
    EXPECT_EQ(f->result(), QDialog::Accepted);
    EXPECT_EQ(plat::VariantInteiro(f->valor_retorno), 4);
    EXPECT_FALSE(f->isVisible());

    // Enter on an empty grid and in other fields moves on; Esc cancels.
    auto g = produtos();
    g->show();
    g->edBusca->setText(QStringLiteral("nada"));
    tecla(g->edBusca, Qt::Key_Return);
    // The empty result left the focus in the search field, so the grid gets it by hand. Enter
    // there has nothing to confirm and passes the focus on, with the form still open.
    g->cxGrid1->setFocus();
    tecla(g->cxGrid1, Qt::Key_Return);
    EXPECT_TRUE(g->isVisible());
    EXPECT_NE(g->focusWidget(), g->cxGrid1);
    g->ckTermoParcialBusca->setFocus();
    tecla(g->ckTermoParcialBusca, Qt::Key_Return);
    EXPECT_NE(g->focusWidget(), g->ckTermoParcialBusca);
    // Enter on the check box moves on without switching it; a change here would alter the next
    // search unnoticed.
    EXPECT_FALSE(g->ckTermoParcialBusca->isChecked());
    // A value other than 0 is set first, to show that cancelling itself resets the Tag.
    g->Tag = 7;
    // focusWidget() can be null after the moves above, and the key then goes to the form.
    tecla(g->focusWidget() ? g->focusWidget() : g.get(), Qt::Key_Escape);
    EXPECT_EQ(g->Tag, 0);
    EXPECT_EQ(g->result(), QDialog::Rejected);
    EXPECT_FALSE(g->isVisible());
}

TEST_F(BuscaRegistro, TamanhoETecladoDeToque)
{
    EXPECT_EQ(produtos()->size(), QSize(656, 505));
    // The caller's size is taken at 661 by 281 but not at 660 by 280, where the form keeps its own
    // 656 by 505. The limits themselves are therefore excluded.
    auto maior = TfrmBuscaRegistro::CreateForm(nullptr, cSqlProdutos, {1, 2}, {}, 0, 0, cFiltroProdutos, 661, 281,
                                               false, QString(), true);
    EXPECT_EQ(maior->size(), QSize(661, 281));
    auto igual = TfrmBuscaRegistro::CreateForm(nullptr, cSqlProdutos, {1, 2}, {}, 0, 0, cFiltroProdutos, 660, 280,
                                               false, QString(), true);
    EXPECT_EQ(igual->size(), QSize(656, 505));
    // Without captions the header shows the column's name. Header 0 is mat_004, since the first
    // column shown is index 1 of the query.
    EXPECT_EQ(igual->dsBusca->headerData(0, Qt::Horizontal).toString(), QStringLiteral("mat_004"));  // no captions

    // (width − keyboard − 14) / 2, halves to the even neighbour.
    const int k = apoio::TTecladoTela::Largura;
    // With k + 47 the rest is 33 and its half 16.5 goes to 16; with k + 49 it is 35 and 17.5 goes
    // to 18. A form no wider than the keyboard would give -7, which is held at 0.
    for (const auto& [largura, espaco] : {std::pair{k + 14, 0}, std::pair{k + 46, 16}, std::pair{k + 47, 16},
                                          std::pair{k + 49, 18}, std::pair{k, 0}})
        EXPECT_EQ(TfrmBuscaRegistro::EspacoTeclado(largura), espaco) << largura;

    auto semToque = produtos();
    // The form hasn't been shown, so isVisible() would be false in either case. isVisibleTo()
    // tells whether the panel would appear along with the form.
    EXPECT_FALSE(semToque->pnTeclado->isVisibleTo(semToque.get()));
    auto f = produtos(0, true);
    EXPECT_TRUE(f->pnTeclado->isVisibleTo(f.get()));
    EXPECT_EQ(f->pnEspacoTeclado->width(), TfrmBuscaRegistro::EspacoTeclado(656));
    f->show();
    // The keys of the on-screen keyboard are expected in the search field, so it receives the
    // focus before they are pressed.
    f->edBusca->setFocus();
    f->Teclado->teclar('P', QStringLiteral("P"));
    f->Teclado->teclar('I', QStringLiteral("I"));
    EXPECT_EQ(f->edBusca->text(), QStringLiteral("PI"));
    f->Teclado->teclar(Qt::Key_Return, QStringLiteral("\r"));  // the keyboard's Enter searches
    EXPECT_EQ(ids(*f), QStringList{"3"});
    // The search found a product and moved the focus to the grid, so it has to return to the field
    // before limpar() can empty it.
    f->edBusca->setFocus();
    f->Teclado->limpar();
    EXPECT_TRUE(f->edBusca->text().isEmpty());
}

}  // namespace
