// The product list on the real database (the search as a table of cases, the red inactive rows, the
// export by extension and its opener), the duplication (the exact row, its composition and stock,
// the checks, two terminals at once, a failure that leaves nothing; the price rule is
// core/tst_DuplicacaoProduto.cpp) and the stock sector register.
#include "DuplicacaoProduto.h"
#include "EdicaoNumero.h"
#include "frmEtiquetaProduto.h"
#include "ExportarGrade.h"
#include "FixtureCadastros.h"
#include "IniciadorProcesso.h"
#include "ListaProdutos.h"
#include "Terminais.h"
#include "frmConsProduto.h"
#include "frmDetalheSetor.h"
#include "frmProdutoDuplicar.h"

#include <DialogoArquivo.h>
#include <Modal.h>

#include <QFile>
#include <QPushButton>
#include <QTest>

#include <mutex>

namespace {

using testsupport::D;

// Stands in for the process starter: it records the call and reports success, so an export can
// reach its opener without any program being launched on the test machine.
class IniciadorGravado : public IIniciadorProcesso {
public:
    bool Iniciar(const QString& programa, const QStringList& argumentos) override
    {
        // Program and arguments go into one flat list, so a single comparison with {"xdg-open",
        // path} checks both, and the number of entries is the number of launches.
        chamadas << (QStringList{programa} + argumentos);
        return true;
    }
    QList<QStringList> chamadas;
};

// Gives company 1 three products and company 2 one, and swaps the process starter for the
// recording one during each test. The rows are picked so that every search case below can tell a
// match on the code from one on the description, and a prefix from an inner match.
class ConsProduto : public TesteCadastros {
protected:
    void SetUp() override
    {
        TesteCadastros::SetUp();
        produto(1, QStringLiteral("CERV-01"), "3.00", "6.00");
        produto(2, QStringLiteral("REF-02"), "2.00", "5.00");
        produto(3, QStringLiteral("AGUA"), "1.00", "3.00");
        produto(4, QStringLiteral("X-9"), "0", "0", 2);  // another company
        // "cola" sits inside one description and starts none, which separates the prefix search
        // from the partial one. The descriptions mix upper and lower case so that ignoring case is
        // really exercised, and sit_001 = 3 is what makes AGUA the inactive row.
        banco->executar(QStringLiteral(
            "update materiais set mat_003 = 'CERVEJA PILSEN' where mat_001 = 1;"
            "update materiais set mat_003 = 'Refrigerante cola' where mat_001 = 2;"
            "update materiais set mat_003 = 'AGUA MINERAL', sit_001 = 3 where mat_001 = 3;"));
        // The previous starter is kept because the replacement is a member of this fixture: left
        // installed, the pointer would dangle once the test object is gone.
        anterior = DefinirIniciadorProcesso(&iniciador);
    }
    void TearDown() override
    {
        // The handlers set by the tests capture local variables by reference, and those are
        // already dead here. They must be removed before anything else can open a file dialog or a
        // modal form.
        DefinirIniciadorProcesso(anterior);
        plat::DefinirManipuladorArquivo({});
        plat::LimparManipuladoresModais();
        TesteCadastros::TearDown();
    }
    // Reads column 1, the code, in the order of the data set, so comparing the result checks the
    // sorting as well as which rows came back.
    static QStringList codigos(const TfrmConsProduto& f)
    {
        QStringList r;
        for (int i = 0; i < f.dsConsulta->linhas(); ++i)
            r << f.dsConsulta->valor(i, 1).toString();
        return r;
    }

    IniciadorGravado iniciador;
    IIniciadorProcesso* anterior = nullptr;
};

TEST_F(ConsProduto, BuscaPorPrefixoOuTermoParcialSemCaixa)
{
    testsupport::RespondedorTeste r;
    TfrmConsProduto f(nullptr);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Consulta de produtos"));
    // Opened: every product of the company, by code.
    EXPECT_EQ(codigos(f), (QStringList{QStringLiteral("AGUA"), QStringLiteral("CERV-01"), QStringLiteral("REF-02")}));
    // Without the partial option the text must start the code or the description: "-0" finds
    // nothing, yet with the option it finds CERV-01 and REF-02. Spaces around the text are
    // dropped, an empty text lists everything, "x-9" exists only in the other company, and the
    // last case must be looked for as plain text.
    const struct {
        const char* texto;
        bool parcial;
        QStringList esperados;
    } casos[] = {
        {"cer", false, {QStringLiteral("CERV-01")}},
        {"  ref  ", false, {QStringLiteral("REF-02")}},
        {"cola", false, {}},
        {"cola", true, {QStringLiteral("REF-02")}},
        {"COLA", true, {QStringLiteral("REF-02")}},
        {"-0", false, {}},
        {"-0", true, {QStringLiteral("CERV-01"), QStringLiteral("REF-02")}},
        {"", false, {QStringLiteral("AGUA"), QStringLiteral("CERV-01"), QStringLiteral("REF-02")}},
        {"x-9", true, {}},
        {"%' or true --", true, {}},
    };
    // One form serves all the cases, so both the option and the text are set each time; otherwise
    // a case would inherit them from the one before.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        f.ckTermoParcial->setChecked(c.parcial);
        f.edBusca->setText(QString::fromUtf8(c.texto));
        f.btPesquisarClick();
        EXPECT_EQ(codigos(f), c.esperados);
    }
    // The filter line stays at its place and the pattern is bound.
    EXPECT_EQ(f.linhasSQL().size(), 4);
    // Ten searches have run by now and the statement still has four lines, so each search replaces
    // the filter line at i_where instead of adding another. The comparison is literal, including
    // the spaces at both ends.
    EXPECT_EQ(f.linhasSQL().at(f.i_where),
              QStringLiteral(" and (upper(mat.mat_003) like upper(:p) or upper(mat.mat_004) like upper(:p)) "));
    // Typing runs the search with the text so far.
    f.ckTermoParcial->setChecked(false);
    f.edBusca->clear();
    f.edBusca->setFocus();
    // The letters arrive as key events and no search button is clicked afterwards, so the AGUA
    // list can only come from the typing itself. The parameter stays in lower case, "ag%", because
    // the SQL applies upper() to both sides.
    QTest::keyClicks(f.edBusca, QStringLiteral("ag"));
    EXPECT_EQ(codigos(f), QStringList{QStringLiteral("AGUA")});
    EXPECT_EQ(f.parametrosBusca().value(QStringLiteral("p")).toString(), QStringLiteral("ag%"));
    EXPECT_TRUE(r.mensagens().isEmpty());
}

// The partial search's filter finds its rows through the trigram indexes of both sides of its OR:
// their expressions are the filter's own.
TEST_F(ConsProduto, BuscaParcialPassaPelosIndicesDeTrigramas)
{
    // "set local" lasts only until the transaction ends, so the settings, the extra rows and the
    // explain must share this one. The rows are clones of product 1 with ids 1001 to 4000 and only
    // the key, code and texts replaced, so they satisfy the table's other columns. Turning
    // enable_seqscan off makes a sequential scan look expensive to the planner; it does not forbid
    // it.
    plat::Transacao t;
    // Enough products for the planner to weigh the indexes: 3 000 more of the company, none found.
    banco->executar(QStringLiteral(
        "insert into materiais select (jsonb_populate_record(m, jsonb_build_object('mat_001', 1000 + n, "
        "  'mat_004', 'G-' || n, 'mat_003', 'GENERICO ' || n, 'mat_002', ''))).* "
        "  from materiais m, generate_series(1, 3000) n where m.emp_001 = 1 and m.mat_001 = 1;"
        "analyze materiais;"
        "set local enable_seqscan = off;"));
    plat::Consulta q(&banco->conexao());
    // The statement comes from the same function that supplies the partial search, so a change to
    // its filter expressions that no longer fits the indexes shows up here.
    q.definirSQL(QStringLiteral("explain ") + produto::LinhasListaProdutos(true).join(QLatin1Char('\n')));
    q.parametro(QStringLiteral("id_empresa"), 1);
    q.parametro(QStringLiteral("p"), QStringLiteral("%cola%"));
    q.abrir();
    QStringList plano;
    // PostgreSQL returns the plan as one text row per line. They are joined so that the index
    // names can be found wherever the planner puts them.
    for (q.primeiro(); !q.fim(); q.proximo())
        plano << q.valor(0).toString();
    const QString texto = plano.join(QLatin1Char('\n'));
    // Both names are required: with an OR, a side that has no usable index would force the whole
    // table to be read, and the other index would then be of no help.
    EXPECT_TRUE(texto.contains(QStringLiteral("ix_materiais_descricao_parcial"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("ix_materiais_codigo_parcial"))) << texto.toStdString();
}

TEST_F(ConsProduto, InativoEmVermelhoEExportacao)
{
    testsupport::RespondedorTeste r;
    TfrmConsProduto f(nullptr);
    // Sorting by code puts AGUA at row 0. The assertion stops the test if that changes, since the
    // row numbers below would then point at other products.
    ASSERT_EQ(codigos(f).at(0), QStringLiteral("AGUA"));
    EXPECT_TRUE(f.Inativo(0));
    EXPECT_EQ(f.FundoLinha(0).color(), QColor(200, 0, 0));
    EXPECT_FALSE(f.Inativo(1));
    // An active row returns an empty brush, which leaves the background to the grid, rather than a
    // white one.
    EXPECT_EQ(f.FundoLinha(1).style(), Qt::NoBrush);

    // The extension of the chosen path selects the format, and each fragment belongs to one
    // format: a spreadsheet cell, a named field, a tab-separated line, a table heading. The text
    // line also shows the price 6.00 written with a decimal comma.
    const struct {
        const char* arquivo;
        const char* trecho;
    } casos[] = {
        {"produtos.xls", "<Data ss:Type=\"String\">CERVEJA PILSEN</Data>"},
        {"produtos.xml", "<campo nome=\"Descrição\">Refrigerante cola</campo>"},
        {"produtos.txt", "CERV-01\tCERVEJA PILSEN\tBEBIDAS\tUN - UNIDADE\t6,00"},
        {"produtos.html", "<th>Código</th><th>Descrição</th><th>Categoria</th><th>Un. Medida</th>"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.arquivo);
        const QString caminho = pasta() + QStringLiteral("/") + QString::fromLatin1(c.arquivo);
        // Answers in place of the file dialog and checks what the form asked for. It is set again
        // in each round because it captures that round's path by reference. If the form never
        // asked for a path, no file would exist and the open below would fail.
        plat::DefinirManipuladorArquivo([&](const plat::PedidoArquivo& p) {
            EXPECT_EQ(p.titulo, QStringLiteral("Exportar Produtos"));
            EXPECT_EQ(p.filtro, kFiltroExportarGrade);
            EXPECT_EQ(p.extensaoPadrao, QStringLiteral("xls"));
            return caminho;
        });
        iniciador.chamadas.clear();
        f.btExcelClick();
        QFile arquivo(caminho);
        ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
        const QString conteudo = QString::fromUtf8(arquivo.readAll());
        EXPECT_TRUE(conteudo.contains(QString::fromUtf8(c.trecho))) << conteudo.toStdString();
        // Inactive products are exported too, not just shown in red.
        EXPECT_TRUE(conteudo.contains(QStringLiteral("AGUA MINERAL")));
        // Exactly one launch per export, which is why the record is cleared before the click.
        ASSERT_EQ(iniciador.chamadas.size(), 1);
        EXPECT_EQ(iniciador.chamadas.at(0), (QStringList{QStringLiteral("xdg-open"), caminho}));
    }
    // Another extension writes nothing and says so.
    const QString pdf = pasta() + QStringLiteral("/produtos.pdf");
    plat::DefinirManipuladorArquivo([&](const plat::PedidoArquivo&) { return pdf; });
    iniciador.chamadas.clear();
    // Announces that a message is due; the other tests here do the same before a step that must
    // show one.
    r.esperar();
    f.btExcelClick();
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_TRUE(iniciador.chamadas.isEmpty());
    ASSERT_EQ(r.mensagens().size(), 1);
    EXPECT_EQ(r.mensagens().at(0).texto, QStringLiteral("Formato de arquivo não suportado!"));
}

TEST_F(ConsProduto, BotoesAtualizamALista)
{
    testsupport::RespondedorTeste r;
    // The label printing answers as a dialog closed at once.
    int etiquetas = 0;
    // Modal handlers are registered by the form's class name and give the result that the dialog
    // would have returned. Rejected is used on purpose: the list must refresh even when the user
    // cancels.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmEtiquetaProduto"), [&etiquetas](QDialog*) {
        ++etiquetas;
        return int(QDialog::Rejected);
    });
    TfrmConsProduto f(nullptr);
    // A product written by another terminal shows after any button.
    produto(9, QStringLiteral("BBB"));
    // The new product was inserted after the form had loaded its list, so it can appear only if
    // this button queries again.
    f.btEtiquetaClick();
    EXPECT_EQ(etiquetas, 1);
    EXPECT_TRUE(codigos(f).contains(QStringLiteral("BBB")));
    plat::LimparManipuladoresModais();

    // An empty list opens nothing and refreshes.
    f.edBusca->setText(QStringLiteral("nada assim"));
    // Opening and duplicating need a current row. With none, neither form may be created, which
    // the empty "abertos" list proves.
    f.btPesquisarClick();
    ASSERT_EQ(f.Registros(), 0);
    QStringList abertos;
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmDetalheProduto"), [&](QDialog*) {
        abertos << QStringLiteral("produto");
        return int(QDialog::Rejected);
    });
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmProdutoDuplicar"), [&](QDialog*) {
        abertos << QStringLiteral("duplicar");
        return int(QDialog::Rejected);
    });
    f.btAbrirRegistroClick();
    f.btDuplicarClick();
    EXPECT_TRUE(abertos.isEmpty());
    f.edBusca->clear();
    f.btPesquisarClick();
    f.btAbrirRegistroClick();
    f.btDuplicarClick();
    f.btNovoClick();
    // The order matters: the last "produto" comes from the new-product button, which opens the
    // same form class as opening an existing record.
    EXPECT_EQ(abertos, (QStringList{QStringLiteral("produto"), QStringLiteral("duplicar"), QStringLiteral("produto")}));
    EXPECT_TRUE(r.mensagens().isEmpty());
}

// Product 1 is a source with something in every place the copy must handle: a sector, a tax code,
// a second price, a margin of 200 (from 10.00 to 30.00), a null mtp_001, a value in mat_002 and
// two composition rows. Product 2 is there to own a code that is already taken.
class Duplicar : public TesteCadastros {
protected:
    void SetUp() override
    {
        TesteCadastros::SetUp();
        produto(1, QStringLiteral("PIZZA"), "10.00", "30.00");
        produto(2, QStringLiteral("MUSSARELA"), "4.00", "0");
        banco->executar(QStringLiteral(
            "update materiais set mat_003 = 'PIZZA GRANDE', id_setor = 2, ncm = '19059090', valor_tabela2 = 33.00, "
            "mtp_001 = null, mat_018 = 200, mat_002 = 'P1' where mat_001 = 1;"
            "insert into composicao (id_empresa, id_composicao, descricao, id_setor, valor_custo, id_situacao) values "
            "(1, 5, 'MOLHO', 1, 2.00, 4);"
            "insert into materiais_composicao (id_material, id_empresa, quantidade, id_composicao, codigo_sistema) values "
            "(1, 1, 0.300, 5, 2), (1, 1, 0.100, 6, 2);"));
    }
    static void digitar(QLineEdit* e, const QString& texto)
    {
        e->setText(texto);
        emit e->editingFinished();
    }
};

TEST_F(Duplicar, CopiaOProdutoComposicaoEEstoque)
{
    testsupport::RespondedorTeste r;
    TfrmProdutoDuplicar f(nullptr, 1);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Duplicar Produto"));
    // The suggested code is the next free id, 3 after products 1 and 2, not the source's code. The
    // margin also starts at 0 although the source stores 200.
    EXPECT_EQ(f.edCodigo->text(), QStringLiteral("3"));
    EXPECT_EQ(f.edDescricao->text(), QStringLiteral("PIZZA GRANDE"));
    EXPECT_EQ(f.edCusto->valor(), D("10.00"));
    EXPECT_EQ(f.edVenda->valor(), D("30.00"));
    EXPECT_EQ(f.edPrazo->valor(), D("33.00"));
    EXPECT_EQ(f.edLucro->valor(), D("0"));
    f.edCodigo->setText(QStringLiteral("pz-2"));
    f.edDescricao->setText(QStringLiteral("PIZZA MEDIA"));
    f.edQtdeEstoque->setText(QStringLiteral("2,500"));
    // Cost 10.00 with a margin of 50 gives 10.00 x 1.50 = 15.00.
    f.edLucro->setText(QStringLiteral("50"));  // "V": price from cost and margin
    EXPECT_EQ(f.edVenda->valor(), D("15.00"));
    // Price 25.00 over cost 10.00 gives (25 - 10) / 10 = 150%. Price and margin rewrite each
    // other, so the last one edited decides what is stored: this step replaces the 15.00 and the
    // 50.
    f.edVenda->setText(QStringLiteral("25,00"));  // "P": margin from price
    EXPECT_EQ(f.edLucro->valor(), D("150.00"));
    f.edAtacado->setText(QStringLiteral("20,00"));
    f.edRendimento->setText(QStringLiteral("90"));
    // Another terminal takes the next id meanwhile: the id is drawn again.
    produto(3, QStringLiteral("OUTRO"));
    // The code was typed by hand, so drawing a new id must not alter it: the row below has id 4
    // and still carries "pz-2".
    const int id = f.btConfirmaClick();
    ASSERT_EQ(id, 4);
    EXPECT_EQ(f.result(), int(QDialog::Accepted));
    EXPECT_TRUE(r.mensagens().isEmpty());
    // One null would turn the whole concatenation null, hence the coalesce on mat_002, which is
    // not copied. The null mtp_001 of the source becomes 1, while the sector, tax code and second
    // price come across unchanged. The date differs in each run, so only its presence is checked.
    EXPECT_EQ(valor(QStringLiteral(
                  "select mat_004 || '|' || mat_003 || '|' || mat_012 || '|' || mat_008 || '|' || mat_018 || '|' || "
                  "valor_tabela2 || '|' || valor_atacado || '|' || rendimento || '|' || mtp_001 || '|' || usu_001_1 || "
                  "'|' || id_setor || '|' || ncm || '|' || coalesce(mat_002, '-') || '|' || tipo || '|' || sit_001 || '|' || uni_001 || "
                  "'|' || cat_001 || '|' || (dat_001_1 is not null) from materiais where emp_001 = 1 and mat_001 = 4")),
              QStringLiteral("pz-2|PIZZA MEDIA|10.00|25.00|150.00|33.00|20.00|90.00|1|1|2|19059090|-|P|4|1|1|true"));
    // Both composition rows must follow with their quantities and codigo_sistema. The order by
    // inside string_agg keeps the text stable, since SQL promises no row order otherwise.
    EXPECT_EQ(valor(QStringLiteral("select string_agg(id_composicao || ':' || quantidade || ':' || codigo_sistema, ',' "
                                   "order by id_composicao) from materiais_composicao where id_material = 4")),
              QStringLiteral("5:0.300:2,6:0.100:2"));
    // The typed quantity 2,500 lands in sector 2, the source's own sector, as a single row. With
    // no row string_agg would give null, so a missing stock entry fails here as well.
    EXPECT_EQ(valor(QStringLiteral("select string_agg(id_setor || ':' || quantidade, ',') from setor_estoque_material "
                                   "where id_material = 4 and id_empresa = 1")),
              QStringLiteral("2:2.500"));
    // The source is untouched.
    EXPECT_EQ(valor(QStringLiteral("select mat_004 || '|' || coalesce(mtp_001::text, '-') from materiais where mat_001 = 1")),
              QStringLiteral("PIZZA|-"));
}

TEST_F(Duplicar, VerificacoesEPrecoZero)
{
    testsupport::RespondedorTeste r;
    // Type "I" is the exception to the price check: its case, the last in the table, must save
    // with a price of 0,00.
    produto(7, QStringLiteral("INSUMO"), "0", "0", 1, "I");
    // Each refused case has one bad field and good values elsewhere, so the message can be tied to
    // one check. Codes and descriptions made of spaces count as empty. A null message means that
    // the duplication must succeed.
    const struct {
        int origem;
        const char* codigo;
        const char* descricao;
        const char* venda;
        const char* mensagem;
    } casos[] = {
        {1, "  ", "X", "1,00", "Código não informado!"},
        {1, "NOVO", " ", "1,00", "Descrição não informada!"},
        {1, "NOVO", "X", "0,00", "Valor de venda não informado!"},
        {1, "MUSSARELA", "X", "1,00", "Este código já foi cadastrado para o produto: \r\nPRODUTO 2"},
        {7, "NOVO-I", "X", "0,00", nullptr},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigo);
        r.limpar();
        TfrmProdutoDuplicar f(nullptr, c.origem);
        f.edCodigo->setText(QString::fromUtf8(c.codigo));
        f.edDescricao->setText(QString::fromUtf8(c.descricao));
        f.edVenda->setText(QString::fromUtf8(c.venda));
        if (c.mensagem)
            r.esperar();
        // Counted again for each case, so that a refusal is shown to have written no row, not
        // merely to have returned 0.
        const QString antes = valor(QStringLiteral("select count(*) from materiais"));
        const int id = f.btConfirmaClick();
        if (!c.mensagem) {
            EXPECT_GT(id, 0);
            EXPECT_TRUE(r.mensagens().isEmpty());
            continue;
        }
        EXPECT_EQ(id, 0);
        EXPECT_EQ(valor(QStringLiteral("select count(*) from materiais")), antes);
        ASSERT_EQ(r.mensagens().size(), 1);
        EXPECT_EQ(r.mensagens().at(0).texto, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(r.mensagens().at(0).legenda, QStringLiteral("Atenção"));
    }
    // Cost 0: the margin stays 0 whatever the price.
    banco->executar(QStringLiteral("update materiais set mat_012 = 0 where mat_001 = 1"));
    // With cost 0 the margin formula would divide by zero, as in (40 - 0) / 0. A typed margin of
    // 30 therefore falls back to 0, while the typed price of 40.00 is kept.
    TfrmProdutoDuplicar f(nullptr, 1);
    f.edLucro->setText(QStringLiteral("30"));
    EXPECT_EQ(f.edLucro->valor(), D("0"));
    f.edVenda->setText(QStringLiteral("40,00"));
    EXPECT_EQ(f.edLucro->valor(), D("0"));
    EXPECT_EQ(f.edVenda->valor(), D("40.00"));
}

TEST_F(Duplicar, DuasConexoesEFalhaNoEstoque)
{
    // The source row as a map from column name to value, which is the form DuplicarProduto takes.
    // It is read once, before the terminals start, and both of them copy from it.
    QVariantMap origem;
    {
        plat::Consulta q(&banco->conexao());
        q.definirSQL(QStringLiteral("select * from materiais where mat_001 = 1 and emp_001 = 1"));
        q.abrir();
        for (int i = 0; i < q.campos(); ++i)
            origem.insert(q.nomeCampo(i), q.valor(i));
    }
    // The body below runs on both terminals at once, so adding to the shared list needs the lock.
    std::mutex m;
    QStringList ids;
    const int falhas = testsupport::EmTerminais(*banco, 2, QStringLiteral("duplicar"),
                                                [&](int n, plat::Conexao& c, testsupport::Largada& largada) {
                                                    produto::TDuplicacao d;
                                                    d.codigo = QStringLiteral("D%1").arg(n);
                                                    d.descricao = QStringLiteral("COPIA");
                                                    d.venda = D("1.00");
                                                    // Both wait here and then go on together. Without
                                                    // this, one could finish before the other began, and
                                                    // the two would never compete for the same id.
                                                    largada.arrive_and_wait();
                                                    const int id = produto::DuplicarProduto(c, origem, d);
                                                    std::lock_guard<std::mutex> g(m);
                                                    ids << QString::number(id);
                                                });
    EXPECT_EQ(falhas, 0);
    // Either terminal may win the race, so only the set of ids is fixed: 3 and 4, one each, with
    // no failure.
    ids.sort();
    EXPECT_EQ(ids, (QStringList{QStringLiteral("3"), QStringLiteral("4")}));
    // The same code on both: one stores it.
    std::atomic<int> tomados = 0;
    // Now the code collides and not just the id. The loser must get ECodigoDuplicado carrying the
    // description of the product that holds the code, here the winner's "COPIA". The counter is
    // atomic because either thread may be the one that raises it.
    testsupport::EmTerminais(*banco, 2, QStringLiteral("duplicar_codigo"),
                             [&](int, plat::Conexao& c, testsupport::Largada& largada) {
                                 produto::TDuplicacao d;
                                 d.codigo = QStringLiteral("MESMO");
                                 d.descricao = QStringLiteral("COPIA");
                                 largada.arrive_and_wait();
                                 try {
                                     produto::DuplicarProduto(c, origem, d);
                                 } catch (const produto::ECodigoDuplicado& e) {
                                     EXPECT_EQ(e.descricao, QStringLiteral("COPIA"));
                                     ++tomados;
                                 }
                             });
    EXPECT_EQ(tomados.load(), 1);
    EXPECT_EQ(valor(QStringLiteral("select count(*) from materiais where mat_004 = 'MESMO'")), QStringLiteral("1"));

    // A failure at the stock row leaves no product and keeps the form open.
    banco->executar(QStringLiteral(
        "create function tst_falha_estoque() returns trigger language plpgsql as $$ begin raise exception 'estoque "
        "recusado'; end $$;"
        "create trigger tst_falha before insert on setor_estoque_material for each row execute function "
        "tst_falha_estoque();"));
    // Products and composition rows are counted together, so a copy left half done in either table
    // changes the text.
    const QString antes = valor(QStringLiteral("select count(*) || '/' || (select count(*) from materiais_composicao) "
                                               "from materiais"));
    testsupport::RespondedorTeste r;
    r.esperar();
    // No stock quantity is typed, yet the trigger's error is expected: the stock row is written in
    // that case too.
    TfrmProdutoDuplicar f(nullptr, 1);
    f.edCodigo->setText(QStringLiteral("FALHA"));
    EXPECT_EQ(f.btConfirmaClick(), 0);
    // The result must not be Accepted, or the caller would take the failed copy as saved.
    EXPECT_NE(f.result(), int(QDialog::Accepted));
    EXPECT_EQ(valor(QStringLiteral("select count(*) || '/' || (select count(*) from materiais_composicao) "
                                   "from materiais")),
              antes);
    ASSERT_EQ(r.mensagens().size(), 1);
    // Only part of the text is compared, because the database may put its own wording around the
    // raised message.
    EXPECT_TRUE(r.mensagens().at(0).texto.contains(QStringLiteral("estoque recusado")));
}

TEST_F(Duplicar, SemAcessoAProdutosNaoAbre)
{
    // The permission is removed before the form exists because it is checked during construction.
    banco->executar(QStringLiteral("update usuarios set b_acesso_produtos = false"));
    testsupport::RespondedorTeste r;
    r.esperar();
    // The command does nothing except construct the form, so the refusal must come from there;
    // ExecutarComando reports it as a message and returns false.
    EXPECT_FALSE(plat::ExecutarComando([] { TfrmProdutoDuplicar f(nullptr, 1); }));
    ASSERT_EQ(r.mensagens().size(), 1);
    EXPECT_EQ(r.mensagens().at(0).texto, QStringLiteral("Acesso negado para o usuário Usuário GERENTE!"));
}

class DetalheSetor : public TesteCadastros {};

TEST_F(DetalheSetor, NovosSetoresEReservado)
{
    testsupport::RespondedorTeste r;
    {
        // Id 0 opens the form for a new sector. Sectors 1 and 2 exist, so both forms suggest 3,
        // but the number is settled only on saving: the first keeps 3, and the second finds it
        // taken, moves to 4 and shows the new number in its field.
        TfrmDetalheSetor a(nullptr, 0);
        TfrmDetalheSetor b(nullptr, 0);
        EXPECT_EQ(a.windowTitle(), QStringLiteral("Setor"));
        // Both show 3 while typing; both keep their sectors.
        EXPECT_EQ(a.edCodigo->text(), QStringLiteral("3"));
        EXPECT_EQ(b.edCodigo->text(), QStringLiteral("3"));
        a.edDescricao->setText(QStringLiteral("BAR"));
        b.edDescricao->setText(QStringLiteral("ADEGA"));
        a.btSalvarClick();
        b.btSalvarClick();
        EXPECT_EQ(b.edCodigo->text(), QStringLiteral("4"));
    }
    // New sectors are stored with id_situacao 4, the same as the two that were there before.
    EXPECT_EQ(valor(QStringLiteral("select string_agg(id_setor || ':' || descricao || ':' || id_situacao, ',' order by "
                                   "id_setor) from setor_estoque where id_empresa = 1")),
              QStringLiteral("1:GERAL:4,2:COZINHA:4,3:BAR:4,4:ADEGA:4"));
    EXPECT_TRUE(r.mensagens().isEmpty());
    // Sector 1 is refused before the question; any other is deleted.
    {
        // No answer is queued for a confirmation: the single message must be the refusal itself.
        r.esperar();
        TfrmDetalheSetor f(nullptr, 1);
        f.btExcluirClick();
        ASSERT_EQ(r.mensagens().size(), 1);
        EXPECT_EQ(r.mensagens().at(0).texto,
                  QStringLiteral("Este registro é reservado pelo sistema e não pode ser excluído!"));
        EXPECT_EQ(r.mensagens().at(0).legenda, QStringLiteral("Atenção"));
    }
    {
        // Clears the refusal recorded above, then queues a "yes" for the confirmation that
        // deleting sector 4 asks for.
        r.limpar();
        r.responderProxima(true);
        TfrmDetalheSetor f(nullptr, 4);
        f.btExcluirClick();
    }
    // Only sector 4 is gone; the reserved sector 1 survived its own attempt.
    EXPECT_EQ(valor(QStringLiteral("select string_agg(id_setor::text, ',' order by id_setor) from setor_estoque where "
                                   "id_empresa = 1")),
              QStringLiteral("1,2,3"));
}

}  // namespace
