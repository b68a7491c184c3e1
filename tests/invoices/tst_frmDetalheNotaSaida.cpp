// The outgoing note's header editor on the database: the new note's numbering and defaults, the CFOP
// and plate checks, two terminals saving the same proposed number, the totals with the apportioning,
// the lines added through the item dialog, their removal and renumbering in one transaction.
#include "FixtureNotas.h"
#include "frmDetalheNotaSaida.h"
#include "frmDetalheNotaSaidaItem.h"

#include <ConfigArquivo.h>
#include <EdicaoNumero.h>
#include <RegrasNotaSaida.h>

#include <Modal.h>
#include <PastaPrograma.h>
#include <Relogio.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>

namespace {

// Fixture for the note's editor, with helpers that fill the form through the signals a user would
// cause and read the saved lines back as one short text.
class NotaSaida : public TesteNotas {
protected:
    // Types into an edit and leaves it, as the user does.
    static void digitar(QLineEdit* e, const QString& texto)
    {
        // setText changes the text without emitting editingFinished, and the lookups of client,
        // carrier and CFOP hang on that signal. Without the emit the code would be there with
        // nothing looked up.
        e->setText(texto);
        emit e->editingFinished();
    }

    // Gives a new note the client and the CFOP, enough for it to be saved in these tests. The form
    // must exist already, and the lookups run on the connection that is the main one at that
    // moment.
    void preencher(TfrmDetalheNotaSaida& f, const char* cfop = "5102")
    {
        digitar(f.edCliente, QStringLiteral("5"));
        digitar(f.edCFOP, QString::fromLatin1(cfop));
    }

    // The lines of a note as "item:total:freight:insurance".
    std::string linhas(int id)
    {
        // One text per line, such as "1:10.00:3.34:0.00", in the order of the item numbers. In SQL
        // a null joined with || makes the whole piece null, and string_agg leaves it out, so a
        // line without freight or insurance would be missing from the result.
        return v(QStringLiteral("select string_agg(item || ':' || valor_total || ':' || valor_frete || ':' || valor_seguro, "
                                "' ' order by item) from nota_saida_item where id_nota_saida = %1")
                     .arg(id));
    }
};

TEST_F(NotaSaida, NovaNotaPropoeOContadorMaisUmEASerieDaEmpresa)
{
    const QString config = plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML"));
    // The defaults are written before the form is built, because the new note already shows them
    // when the constructor returns. The complementary text is checked further down, in the saved
    // row.
    GravarConfigTexto(QStringLiteral("EDNFECFOPSAIDAPADRAO"), QStringLiteral("5102"), config);
    GravarConfigTexto(QStringLiteral("EDNFEINFOCOMPLEMENTARPADRAO"), QStringLiteral("DOCUMENTO EMITIDO POR ME"), config);
    testsupport::RespondedorTeste r;
    // A last argument of 0 starts a new note; the id of a note opens that one.
    TfrmDetalheNotaSaida f(nullptr, 1, 0);
    EXPECT_EQ(f.Estado(), TfrmModeloCadastroSimples::TEstado::Inserindo);
    // The company's counter stands at 41, and the proposal is the counter plus one. Proposing does
    // not move the counter, which reaches 42 with the save at the end of this test.
    EXPECT_EQ(f.edNumero->text(), QStringLiteral("42"));
    EXPECT_EQ(f.edSerie->text(), QStringLiteral("2"));
    EXPECT_EQ(f.edModelo->text(), QStringLiteral("NFE"));
    EXPECT_EQ(f.edCFOP->text(), QStringLiteral("5102"));
    EXPECT_EQ(f.edDataEmissao->text(), plat::Hoje().toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(f.cbFinalidade->currentData().toInt(), 0);
    // The key of a returned note is closed for purpose 0, the purpose a new note starts with.
    EXPECT_FALSE(f.edChaveDevolvida->isEnabled());
    EXPECT_TRUE(f.btAdicionarItem->isEnabled());
    digitar(f.edCliente, QStringLiteral("5"));
    EXPECT_EQ(f.edNomeCliente->text(), QStringLiteral("ANA"));
    EXPECT_EQ(f.edEnderecoCliente->text(), QStringLiteral("RUA A 10 BELO HORIZONTE"));
    // A code not found clears itself.
    r.esperar();
    digitar(f.edCliente, QStringLiteral("77"));
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Cliente não encontrado!")});
    EXPECT_TRUE(f.edCliente->text().isEmpty());
    EXPECT_TRUE(f.edNomeCliente->text().isEmpty());
    // The recorded messages are emptied so that the next comparison sees just the carrier's
    // message.
    r.limpar();
    r.esperar();
    // The carrier is looked up among the suppliers, as the message says: 9 is not found, and 3
    // brings its CNPJ.
    digitar(f.edTransportador, QStringLiteral("9"));
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Transportador (fornecedor) não encontrado!")});
    digitar(f.edTransportador, QStringLiteral("3"));
    EXPECT_EQ(f.edCnpjTransportador->text(), QStringLiteral("11222333000181"));

    // The client is typed again because the unknown code 77 cleared it.
    digitar(f.edCliente, QStringLiteral("5"));
    f.btSalvarClick();
    // A Tag of 1 tells that the form saved; the other tests rely on the same sign.
    EXPECT_EQ(f.Tag, 1);
    // Reads number/series, status, model, complementary text and carrier. The model shown as NFE
    // is stored as 6, and a new note has status 0.
    EXPECT_EQ(v(QStringLiteral("select numero || '/' || serie || ' ' || id_situacao || ' ' || modelo_especie || ' ' || "
                               "info_complementar || ' ' || id_transportador from nota_saida")),
              "42/2 0 6 DOCUMENTO EMITIDO POR ME 3");
    EXPECT_EQ(v(QStringLiteral("select numero_nfe from empresas where emp_001 = 1")), "42");
}

// The series a company set is proposed; a company still on the 0 every company starts with gets 1,
// unless it has issued in series 0 already, and then goes on in it.
TEST_F(NotaSaida, SerieDaEmpresaOuUmNaEmpresaNova)
{
    testsupport::RespondedorTeste r;
    // The cases run in order on one database and build on each other: the note of the third is
    // still there in the fourth, which therefore deletes the notes before it puts one in series 0
    // of company 2.
    const struct {
        const char* descricao;
        const char* preparar;
        const char* serie;
    } casos[] = {
        {"series of its own", "", "2"},
        {"a new company", "update empresas set serie_nfe = 0 where emp_001 = 1", "1"},
        {"a company that issued in series 0",
         "update empresas set serie_nfe = 0 where emp_001 = 1;"
         "insert into nota_saida (id_empresa, id_cliente, id_usuario, numero, serie, modelo_especie) values (1, 5, 1, 41, 0, 6)",
         "0"},
        {"series 0 in another company only",
         "delete from nota_saida; update empresas set serie_nfe = 0 where emp_001 = 1;"
         "insert into clientes (emp_001, cli_001, cli_002, sit_001) values (2, 5, 'DA OUTRA', 4);"
         "insert into nota_saida (id_empresa, id_cliente, id_usuario, numero, serie, modelo_especie) values (2, 5, 1, 41, 0, 6)",
         "1"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.descricao);
        // An empty text leaves the database as the fixture made it, with the company in series 2.
        if (*c.preparar)
            banco->executar(QString::fromUtf8(c.preparar));
        // The form is built and never saved, so the cases add no notes beyond those their own SQL
        // inserts.
        TfrmDetalheNotaSaida f(nullptr, 1, 0);
        EXPECT_EQ(f.edSerie->text(), QString::fromLatin1(c.serie));
    }
}

TEST_F(NotaSaida, CfopQueNaoEDeSaidaERecusadoNasFinalidadesDeSaida)
{
    // A null message means that the code is accepted. The entry code 1102 is refused for purposes
    // 0 and 3 but valid for 8, and 9999 gets another message because it is not in the table at
    // all.
    const struct {
        int finalidade;
        const char* cfop;
        const char* mensagem;
    } casos[] = {
        {0, "1102", "O CFOP informado não é de saída!"}, {3, "1102", "O CFOP informado não é de saída!"},
        {7, "1917", "O CFOP informado não é de saída!"}, {8, "1102", nullptr},
        {0, "5102", nullptr},                            {0, "9999", "CFOP não encontrada(o)!"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cfop);
        testsupport::RespondedorTeste r;
        TfrmDetalheNotaSaida f(nullptr, 1, 0);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so it
        // is emitted by hand. The purpose has to be set before the CFOP is typed, since the check
        // of the code depends on it.
        f.cbFinalidade->setCurrentIndex(f.cbFinalidade->findData(c.finalidade));
        emit f.cbFinalidade->activated(f.cbFinalidade->currentIndex());
        // The field for the returned key opens for each purpose in the table other than 0.
        EXPECT_EQ(f.edChaveDevolvida->isEnabled(), c.finalidade != 0);
        if (c.mensagem)
            r.esperar();
        digitar(f.edCFOP, QString::fromLatin1(c.cfop));
        if (c.mensagem) {
            EXPECT_EQ(r.textos(), QStringList{QString::fromUtf8(c.mensagem)});
            // A refused code is cleared together with its description, so the form does not keep a
            // description without a code.
            EXPECT_TRUE(f.edCFOP->text().isEmpty());
            EXPECT_TRUE(f.edCfopDescricao->text().isEmpty());
        } else {
            EXPECT_EQ(f.edCFOP->text(), QString::fromLatin1(c.cfop));
            EXPECT_FALSE(f.edCfopDescricao->text().isEmpty());
        }
    }
}

TEST_F(NotaSaida, CfopQueExigeDocumentosEUfDaPlaca)
{
    const int id = nota(50, "5411");
    {
        testsupport::RespondedorTeste r;
        r.esperar();
        TfrmDetalheNotaSaida f(nullptr, 1, id);
        ASSERT_EQ(f.Estado(), TfrmModeloCadastroSimples::TEstado::Editando);
        // The save stops by aborting, which Aborta catches and reports as true; a plain call would
        // let the abort out of the test.
        EXPECT_TRUE(testsupport::Aborta([&] { f.btSalvarClick(); }));
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral(
                                  "O CFOP 5411 exige que seja informadas as chaves dos documentos fiscais referenciados!")});
        // The form brings the page at index 1 to the front and goes on editing, so the user can
        // supply what is missing and save again.
        EXPECT_EQ(f.pcPrincipal->currentIndex(), 1);
        EXPECT_EQ(f.Estado(), TfrmModeloCadastroSimples::TEstado::Editando);
        // With a document it saves.
        banco->executar(QStringLiteral("insert into nota_saida_doc_referenciado (id_nota_saida, item, id_empresa, tipo_doc, "
                                       "chave_nfe) values (%1, 1, 1, 'NFE', '%2')")
                            .arg(id)
                            .arg(QString(44, QLatin1Char('1'))));
        // The same form is saved again after the document was inserted straight into the table, so
        // the check has to look at the database at each save and not at what the form read when it
        // opened.
        f.btSalvarClick();
        EXPECT_EQ(f.Tag, 1);
    }
    // The plate's state may be empty, and "ex" is accepted in lower case and stored as "EX". These
    // notes use CFOP 6411 without documents, so the plate is the one thing that can stop them.
    const struct {
        const char* cfop;
        const char* uf;
        const char* mensagem;
    } casos[] = {
        {"6411", "", nullptr},
        {"6411", "SP", nullptr},
        {"6411", "ex", nullptr},
        {"6411", "XX", "UF da placa do veículo de transporte inválida!"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.uf);
        // c is a reference into the array, so subtracting the start of the array gives its index:
        // the notes are numbered 60 to 63 and do not repeat a number.
        const int outra = nota(60 + int(&c - casos), c.cfop);
        testsupport::RespondedorTeste r;
        TfrmDetalheNotaSaida f(nullptr, 1, outra);
        f.edPlacaUF->setText(QString::fromLatin1(c.uf));
        if (c.mensagem) {
            r.esperar();
            EXPECT_TRUE(testsupport::Aborta([&] { f.btSalvarClick(); }));
            EXPECT_EQ(r.textos(), QStringList{QString::fromUtf8(c.mensagem)});
        } else {
            f.btSalvarClick();
            EXPECT_EQ(f.Tag, 1);
            // coalesce makes a null and an empty state compare alike, as the first case has no
            // state to store.
            EXPECT_EQ(valor(QStringLiteral("select coalesce(transp_placa_uf, '') from nota_saida where id_nota_saida = %1")
                                .arg(outra)),
                      QString::fromLatin1(c.uf).toUpper());
        }
    }
}

// Enter moves to the next field and saves nothing; in the complementary text it breaks the line.
TEST_F(NotaSaida, EnterPassaAoProximoCampoMenosNoTextoComplementar)
{
    testsupport::RespondedorTeste r;
    TfrmDetalheNotaSaida f(nullptr, 1, 0);
    f.edNumero->setFocus();
    QTest::keyClick(f.edNumero, Qt::Key_Return);
    // focusWidget() asks the form which of its children holds the focus. Unlike the application's
    // focus, it does not need the window to be shown or active.
    EXPECT_EQ(f.focusWidget(), f.edSerie);
    // Still inserting: Enter did not set off a button of the dialog, such as the one that saves.
    EXPECT_EQ(f.Estado(), TfrmModeloCadastroSimples::TEstado::Inserindo);
    f.pcPrincipal->setCurrentIndex(3);
    f.edInfoComplementar->setFocus();
    QTest::keyClicks(f.edInfoComplementar, QStringLiteral("A"));
    QTest::keyClick(f.edInfoComplementar, Qt::Key_Return);
    QTest::keyClicks(f.edInfoComplementar, QStringLiteral("B"));
    // The Return typed between A and B has to stay in the text as a line break instead of moving
    // the focus, or B would end up in another field.
    EXPECT_EQ(f.edInfoComplementar->toPlainText(), QStringLiteral("A\nB"));
    EXPECT_TRUE(r.mensagens().isEmpty());
    EXPECT_EQ(v(QStringLiteral("select count(*) from nota_saida")), "0");
}

TEST_F(NotaSaida, AutorizadaECanceladaAbremSoParaLeitura)
{
    for (int situacao : {11, 2}) {
        // The numbers are 81 and 72, so the two notes do not clash in the series.
        const int id = nota(70 + situacao);
        banco->executar(QStringLiteral("update nota_saida set id_situacao = %1 where id_nota_saida = %2").arg(situacao).arg(id));
        TfrmDetalheNotaSaida f(nullptr, 1, id);
        // An authorised (11) or cancelled (2) note opens for browsing, with saving, adding items
        // and the client search all disabled.
        EXPECT_EQ(f.Estado(), TfrmModeloCadastroSimples::TEstado::Navegando);
        EXPECT_FALSE(f.btSalvar->isEnabled());
        EXPECT_FALSE(f.btAdicionarItem->isEnabled());
        EXPECT_FALSE(f.btBuscaCliente->isEnabled());
    }
}

// Two terminals propose the same number: the first saves it, the second is asked for the next free
// one; the counter ends at the highest and never moves back.
TEST_F(NotaSaida, DoisTerminaisComOMesmoNumeroProposto)
{
    plat::Conexao* primeira = &banco->conexao();
    std::unique_ptr<plat::Conexao> segunda = banco->novaConexao(QStringLiteral("terminal2"));
    // Each terminal's forms run on its own connection.
    const auto em = [primeira](plat::Conexao* c, const std::function<void()>& acao) {
        // The forms work on whichever connection is the main one, so a terminal is played by
        // making its connection the main one for the length of the action. Both the building and
        // the saving of a form must go through here with the same connection.
        plat::Conexao::definirPrincipal(c);
        acao();
        plat::Conexao::definirPrincipal(primeira);
    };
    // Declared after the second connection, so the forms are destroyed before it.
    std::unique_ptr<TfrmDetalheNotaSaida> a, b;
    em(primeira, [&] { a = std::make_unique<TfrmDetalheNotaSaida>(nullptr, 1, 0); });
    em(segunda.get(), [&] { b = std::make_unique<TfrmDetalheNotaSaida>(nullptr, 1, 0); });
    // Both forms were built before either was saved, so both read the counter at 41 and propose
    // 42.
    EXPECT_EQ(a->edNumero->text(), QStringLiteral("42"));
    EXPECT_EQ(b->edNumero->text(), QStringLiteral("42"));
    em(primeira, [&] {
        preencher(*a);
        a->btSalvarClick();
    });
    EXPECT_EQ(a->Tag, 1);
    const QString pergunta = QStringLiteral("O número 42 já foi usado nesta série. Gravar a nota com o número 43?");
    em(segunda.get(), [&] {
        preencher(*b);
        {
            // No saves nothing.
            testsupport::RespondedorTeste r;
            // The first answer is No: the save aborts, and the count below still finds just the
            // first terminal's note. No is also the default button, so a hasty Enter does not
            // accept a changed number.
            r.responderProxima(false);
            EXPECT_TRUE(testsupport::Aborta([&] { b->btSalvarClick(); }));
            ASSERT_EQ(r.mensagens().size(), 1);
            EXPECT_EQ(r.mensagens().first().texto, pergunta);
            EXPECT_EQ(r.mensagens().first().padrao, plat::Resposta::Nao);
        }
        EXPECT_EQ(v(QStringLiteral("select count(*) from nota_saida")), "1");
        testsupport::RespondedorTeste r;
        r.responderProxima(true);
        // The same form is saved again after the refusal, and it asks the same question: the
        // earlier abort left it ready for another try.
        b->btSalvarClick();
        EXPECT_EQ(r.textos(), QStringList{pergunta});
    });
    EXPECT_EQ(b->Tag, 1);
    EXPECT_EQ(v(QStringLiteral("select string_agg(numero::text, ' ' order by numero) from nota_saida")), "42 43");
    EXPECT_EQ(v(QStringLiteral("select numero_nfe from empresas where emp_001 = 1")), "43");

    // A lower number typed by hand is saved and leaves the counter where it was.
    plat::Conexao::definirPrincipal(primeira);
    TfrmDetalheNotaSaida c(nullptr, 1, 0);
    // The counter stands at 43 after the two saves, so the proposal is 44.
    EXPECT_EQ(c.edNumero->text(), QStringLiteral("44"));
    preencher(c);
    // 7 is free in the series, so it is saved without a question. The counter keeps the higher of
    // the two values, 43 and not 7; otherwise the next proposal would be 8 and would later run
    // into 42.
    c.edNumero->setText(QStringLiteral("7"));
    c.btSalvarClick();
    EXPECT_EQ(v(QStringLiteral("select numero_nfe from empresas where emp_001 = 1")), "43");
    EXPECT_EQ(v(QStringLiteral("select count(*) from nota_saida where numero = 7")), "1");
}

TEST_F(NotaSaida, TotaisComORateioDoFreteEDoSeguro)
{
    // Three equal lines without weights.
    const int id = nota(80, "5102", 0, 5, "10", "0");
    for (int i = 1; i <= 3; ++i)
        linha(id, i, "10");
    {
        TfrmDetalheNotaSaida f(nullptr, 1, id);
        f.AtualizaTotalNota();
        // 10.00 over three equal lines is 3.33 each, which adds up to 9.99; the cent left over
        // goes to the first line, so the shares add up to the freight exactly. The total is 30.00
        // + 10.00.
        EXPECT_EQ(linhas(id), "1:10.00:3.34:0.00 2:10.00:3.33:0.00 3:10.00:3.33:0.00");
        EXPECT_EQ(f.edValorTotal->text(), QStringLiteral("40,00"));
        EXPECT_EQ(v(QStringLiteral("select valor_total || ' ' || valor_produtos from nota_saida where id_nota_saida = %1")
                        .arg(id)),
                  "40.00 30.00");
    }
    // With weights the freight follows them, the insurance the values.
    const int pesada = nota(81, "5102", 0, 5, "10", "6");
    // The last argument is the weight. The weights 1, 3 and 0 add up to 4, so the freight of 10
    // gives 2.50, 7.50 and 0.00. The insurance of 6 goes by value over 60, which gives 1.00, 2.00
    // and 3.00.
    linha(pesada, 1, "10", "1");
    linha(pesada, 2, "20", "3");
    linha(pesada, 3, "30", "0");
    // RateiaFreteSeguro is called alone here, without the step that sums the lines, so the goods
    // value it divides by has to be in the header beforehand.
    banco->executar(QStringLiteral("update nota_saida set valor_produtos = 60 where id_nota_saida = %1").arg(pesada));
    {
        TfrmDetalheNotaSaida f(nullptr, 1, pesada);
        f.RateiaFreteSeguro();
        EXPECT_EQ(linhas(pesada), "1:10.00:2.50:1.00 2:20.00:7.50:2.00 3:30.00:0.00:3.00");
    }
    // No lines: totals 0, the total is freight plus insurance, typed on a note not saved yet.
    testsupport::RespondedorTeste r;
    TfrmDetalheNotaSaida f(nullptr, 1, 0);
    f.edFrete->setText(QStringLiteral("7,50"));
    f.edSeguro->setText(QStringLiteral("2,50"));
    // Leaving the insurance edit is enough to bring the total up to date, with the freight read
    // from its edit although no signal was emitted for it: 7,50 + 2,50 = 10,00.
    emit f.edSeguro->editingFinished();
    EXPECT_EQ(f.edValorTotal->text(), QStringLiteral("10,00"));
    EXPECT_EQ(plat::VariantDecimal(f.qrCadastro->valor(QStringLiteral("valor_produtos"))), plat::Decimal());
}

// The first line of a new note, added through the item dialog: the header is saved after the
// question, the line shares all the freight without overflowing, and the totals follow.
TEST_F(NotaSaida, PrimeiraLinhaDeUmaNotaNova)
{
    // The handler fills and saves the item dialog in place of the user. It returns the dialog's
    // own result, so the editor learns whether the save went through.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmDetalheNotaSaidaItem"), [](QDialog* d) {
        auto* f = static_cast<TfrmDetalheNotaSaidaItem*>(d);
        f->Definir(QStringLiteral("id_material"), 1);
        f->Definir(QStringLiteral("quantidade"), QVariant::fromValue(testsupport::D("100000")));
        f->btSalvarClick();
        return f->result();
    });
    testsupport::RespondedorTeste r;
    TfrmDetalheNotaSaida f(nullptr, 1, 0);
    preencher(f);
    f.edFrete->setText(QStringLiteral("1.000,00"));
    // The Yes to the question asked because a line needs the id of a saved header. The note is
    // then in the database, and the form goes from inserting to editing.
    r.responderProxima(true);
    f.btAdicionarItemClick();
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral(
                              "A nota atual deve ser salva para poder inserir os itens, gostaria de salvar agora?")});
    const int id = f.IdNota();
    ASSERT_GT(id, 0);
    EXPECT_EQ(f.Estado(), TfrmModeloCadastroSimples::TEstado::Editando);
    // At a price of 5.00, 100000 units make 500000.00. As the one line of the note it takes the
    // whole freight of 1000.00.
    EXPECT_EQ(linhas(id), "1:500000.00:1000.00:0.00");
    EXPECT_EQ(f.grdItens->rowCount(), 1);
    // The total is goods plus freight, 501000.00. The ICMS, 18% of 500000.00, is recorded beside
    // it and not added.
    EXPECT_EQ(v(QStringLiteral("select valor_total || ' ' || valor_produtos || ' ' || valor_icms from nota_saida")),
              "501000.00 500000.00 90000.00");
    // The header is saved with the new totals.
    f.btSalvarClick();
    // The line was added while the form held a header with no goods. If the form kept those old
    // values, this save would write them over the new totals.
    EXPECT_EQ(v(QStringLiteral("select valor_total from nota_saida")), "501000.00");
}

TEST_F(NotaSaida, RemoverLinhaRenumeraNumaTransacao)
{
    // A freight of 9 and no insurance; the loop below adds lines of 10, 20 and 30.
    const int id = nota(90, "5102", 0, 5, "9", "0");
    for (int i = 1; i <= 3; ++i)
        linha(id, i, QByteArray::number(i * 10).constData());
    {
        testsupport::RespondedorTeste r;
        TfrmDetalheNotaSaida f(nullptr, 1, id);
        r.esperar();
        f.grdItens->clearSelection();
        // The removal works on the current row, which can exist without a selection, so both are
        // cleared to reach the "nothing selected" message.
        f.grdItens->setCurrentCell(-1, -1);
        f.btRemoverItemClick();
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Nenhum item selecionado!")});
        r.limpar();
        // Rows count from 0, so row 1 is item 2, the one named in the question.
        f.grdItens->setCurrentCell(1, 0);
        r.responderProxima(true);
        r.esperar();
        f.btRemoverItemClick();
        EXPECT_EQ(r.textos(), (QStringList{QStringLiteral("Confirma a exclusão do item 2?"), QStringLiteral("Item excluído!")}));
        // Item 3 has become item 2, and the freight is shared again over the 40 that remain: 9 x
        // 10 / 40 = 2.25 and 9 x 30 / 40 = 6.75. The total is 40 + 9.
        EXPECT_EQ(linhas(id), "1:10.00:2.25:0.00 2:30.00:6.75:0.00");
        EXPECT_EQ(f.edValorTotal->text(), QStringLiteral("49,00"));
        EXPECT_EQ(f.grdItens->rowCount(), 2);
    }
    // A failure between the two steps of the renumbering leaves the old numbers and the line.
    banco->executarComoDono(QStringLiteral(
        "create function falha_renumeracao() returns trigger language plpgsql as $$ begin "
        "if old.item > 10000 and new.item < 10000 then raise exception 'falha forçada'; end if; return new; end $$;"
        "create trigger tg_falha_renumeracao before update on nota_saida_item for each row "
        "execute function falha_renumeracao();"));
    // The renumbering first lifts the items above 10000 and then brings them down to their final
    // numbers, so that no two lines share a number on the way. The trigger fails on the way down.
    // Item 1 was deleted by then, and the unchanged lines below prove that the deletion was undone
    // too.
    EXPECT_THROW(notasaida::RemoverItem(QStringLiteral("nota_saida_item"), id, 1, 1, testsupport::D("9")), plat::ErroBanco);
    EXPECT_EQ(linhas(id), "1:10.00:2.25:0.00 2:30.00:6.75:0.00");
    // Items 1 and 5 leave a gap, so the renumbering has work to do and meets the trigger. After
    // the failure the 5 must still be there. This update passes the trigger because it does not
    // start above 10000.
    banco->executar(QStringLiteral("update nota_saida_item set item = 5 where id_nota_saida = %1 and item = 2").arg(id));
    EXPECT_THROW(notasaida::ReordenarItens(QStringLiteral("nota_saida_item"), id, 1), plat::ErroBanco);
    EXPECT_EQ(linhas(id), "1:10.00:2.25:0.00 5:30.00:6.75:0.00");
    // Lines numbered 1 … n already are not touched.
    banco->executar(QStringLiteral("update nota_saida_item set item = 2 where id_nota_saida = %1 and item = 5").arg(id));
    // The trigger is still in place. A line lifted above 10000 and brought back would throw, so a
    // call that succeeds shows that the lines were left alone.
    notasaida::ReordenarItens(QStringLiteral("nota_saida_item"), id, 1);
    EXPECT_EQ(linhas(id), "1:10.00:2.25:0.00 2:30.00:6.75:0.00");
    // The failures above must close their transactions; one left open would swallow whatever the
    // terminal saves next.
    EXPECT_FALSE(banco->conexao().emTransacao());
    // Only the note's own tables are renumbered.
    EXPECT_THROW(notasaida::ReordenarItens(QStringLiteral("venda; drop table venda"), id, 1), plat::Erro);
}

}  // namespace

namespace {

// Line after line added as the editors add them (the line saved, the shares and totals, the
// renumbering), the note ends where the rules one line at a time put it: the header's totals are
// SomarTotais over every line's document item, and each active line's shares are RatearFreteSeguro's
// over the active lines, with the goods value the header had before the line. The lines mix the ICMS
// codes of both regimes, taxed and untaxed IPI, inactive lines and lines alike in total and weight.
TEST_F(NotaSaida, TotaisDepoisDeMuitasLinhasSaoOsDasRegrasLinhaALinha)
{
    using testsupport::D;
    // cst, csosn, cst_ipi (-1 none), quantity, unit price, discount, other expenses, unit weight, ICMS base,
    // ICMS, substitution base, substitution, IPI, PIS, COFINS, status
    const struct {
        // -1 in cst_ipi stands for a line without the code and is bound as null further down.
        int cst, csosn, cst_ipi;
        // The amounts are kept as text and turned into Decimal, so they do not pass through binary
        // floating point and cents compare exactly.
        const char *quantidade, *unitario, *desconto, *despesas, *peso, *base, *icms, *base_st, *st, *ipi, *pis, *cofins;
        // 4 is an active line. The last kind repeats the first with status 2, so a line that is
        // wrongly counted shows up as a second copy of an amount already there.
        int situacao;
    } tipos[] = {
        {0, 101, 50, "2", "5.00", "0", "0", "0.350", "10.00", "1.80", "0", "0", "0.50", "0.07", "0.30", 4},
        {10, 201, -1, "3", "7.33", "0.50", "1.25", "1.100", "22.74", "4.09", "30.00", "1.31", "0", "0.14", "0.66", 4},
        {20, 102, 1, "1.5", "19.99", "0", "0", "0", "18.00", "2.16", "0", "0", "2.00", "0.20", "0.90", 4},
        {40, 500, 99, "10", "0.99", "0.90", "0", "0.020", "0", "0", "0", "0", "0.45", "0.06", "0.27", 4},
        {51, 900, 0, "2", "5.00", "0", "0", "0.350", "10.00", "1.80", "0", "0", "0", "0.07", "0.30", 4},
        {60, 300, 3, "4", "12.50", "0", "3.00", "2.000", "0", "0", "40.00", "2.40", "0.90", "0.35", "1.60", 4},
        {90, 203, 50, "1", "0.01", "0", "0", "0.001", "0.01", "0.01", "0.01", "0.01", "0.01", "0.01", "0.01", 4},
        {0, 101, 50, "2", "5.00", "0", "0", "0.350", "10.00", "1.80", "0", "0", "0.50", "0.07", "0.30", 2},
    };
    // The freight of 37.35 and the insurance of 11.07 are given again to AtualizarTotaisNota and
    // to the rules below; the values must stay the same in all these places.
    const int id = nota(95, "5102", 0, 5, "37.35", "11.07");
    for (const int regime : {3, 1}) {
        SCOPED_TRACE(regime);
        // Both regimes use the same note. The lines are removed and the goods value is set back to
        // 0, so that the first line of each pass meets the header of a new note.
        banco->executar(QStringLiteral("delete from nota_saida_item; update nota_saida set valor_produtos = 0;"
                                       "update empresas set crt_codigo = %1 where emp_001 = 1")
                            .arg(regime));
        // The comparison runs after each added line and not just at the end, so a failure names
        // the first n at which the totals and the rules part.
        for (int n = 1; n <= 45; ++n) {
            SCOPED_TRACE(n);
            // Kinds in an order that repeats only now and then, a few lines of each.
            const auto& k = tipos[(n * 5 + n / 8) % std::size(tipos)];
            // The product is rounded to cents before the discount and the other expenses enter.
            // For the second kind, 3 x 7.33 = 21.99, less 0.50 plus 1.25, gives 22.74.
            const plat::Decimal total = (D(k.quantidade) * D(k.unitario)).arredondado(2) - D(k.desconto) + D(k.despesas);
            // Read before the line goes in, because AtualizarTotaisNota writes a new goods value
            // over it and the expected shares need the old one.
            const plat::Decimal produtosAntes = D(v(QStringLiteral("select valor_produtos from nota_saida where "
                                                                   "id_nota_saida = %1").arg(id)).c_str());
            plat::Consulta q(&banco->conexao());
            q.definirSQL(QStringLiteral(
                "insert into nota_saida_item (id_nota_saida, id_empresa, item, id_material, cst, csosn, cst_ipi, cst_pis, "
                "cst_cofins, ncm, unidade, quantidade, valor_unitario, valor_total, valor_desconto, valor_despesas, "
                "peso_unitario_bruto, valor_base_icms, icms_aliq, valor_icms, valor_base_icms_sub, valor_icms_sub, "
                "valor_ipi, valor_pis, valor_cofins, id_situacao) values (:nota, 1, :item, 1, :cst, :csosn, :cst_ipi, 1, 1, "
                "'22021000', 'UN', :quantidade, :unitario, :total, :desconto, :despesas, :peso, :base, 18, :icms, "
                ":base_st, :st, :ipi, :pis, :cofins, :situacao)"));
            const auto d = [](const char* t) { return QVariant::fromValue(D(t)); };
            q.parametro(QStringLiteral("nota"), id);
            // Every tenth line comes in below the others, as a line moved up does, and is renumbered.
            q.parametro(QStringLiteral("item"), n % 10 == 0 ? 0 : n);
            q.parametro(QStringLiteral("cst"), k.cst);
            q.parametro(QStringLiteral("csosn"), k.csosn);
            // The null carries the integer type, so the parameter is still bound as a number.
            q.parametro(QStringLiteral("cst_ipi"), k.cst_ipi < 0 ? QVariant(QMetaType(QMetaType::Int)) : QVariant(k.cst_ipi));
            q.parametro(QStringLiteral("quantidade"), d(k.quantidade));
            q.parametro(QStringLiteral("unitario"), d(k.unitario));
            q.parametro(QStringLiteral("total"), QVariant::fromValue(total));
            q.parametro(QStringLiteral("desconto"), d(k.desconto));
            q.parametro(QStringLiteral("despesas"), d(k.despesas));
            q.parametro(QStringLiteral("peso"), d(k.peso));
            q.parametro(QStringLiteral("base"), d(k.base));
            q.parametro(QStringLiteral("icms"), d(k.icms));
            q.parametro(QStringLiteral("base_st"), d(k.base_st));
            q.parametro(QStringLiteral("st"), d(k.st));
            q.parametro(QStringLiteral("ipi"), d(k.ipi));
            q.parametro(QStringLiteral("pis"), d(k.pis));
            q.parametro(QStringLiteral("cofins"), d(k.cofins));
            q.parametro(QStringLiteral("situacao"), k.situacao);
            q.executar();
            // The same order as in the editors: the shares and totals are written first, then the
            // lines are renumbered. The returned totals are compared below with the rules and with
            // the stored header.
            const notasaida::TTotaisNota t = notasaida::AtualizarTotaisNota(id, 1, D("37.35"), D("11.07"));
            notasaida::ReordenarItens(QStringLiteral("nota_saida_item"), id, 1);

            // The rules over the lines one by one.
            q.definirSQL(QStringLiteral("select *, peso_unitario_bruto * quantidade as peso from nota_saida_item "
                                        "where id_nota_saida = :id order by item"));
            q.parametro(QStringLiteral("id"), id);
            q.abrir();
            QList<notasaida::TItemDocumento> documento;
            QList<notasaida::TLinhaRateio> rateio;
            QStringList gravadas;
            for (; !q.fim(); q.proximo()) {
                // Inactive lines are handed to SomarTotais as well, which has to leave them out by
                // itself. The apportioning gets a list that holds active lines alone.
                documento << notasaida::ItemDocumento(q, regime);
                if (q.inteiro(QStringLiteral("id_situacao")) != 4)
                    continue;
                notasaida::TLinhaRateio l;
                l.item = q.inteiro(QStringLiteral("item"));
                l.valor_total = q.decimal(QStringLiteral("valor_total"));
                // The weight of the line is unit weight times quantity, computed by the query:
                // 0.350 x 2 = 0.700 for the first kind.
                l.peso = q.decimal(QStringLiteral("peso"));
                rateio << l;
                // Collected in item order together with rateio, so position i of both lists is the
                // same line when they are compared.
                gravadas << q.decimal(QStringLiteral("valor_frete")).arredondado(2).paraTexto() + QLatin1Char('/')
                                + q.decimal(QStringLiteral("valor_seguro")).arredondado(2).paraTexto();
            }
            const notasaida::TTotaisNota e = notasaida::SomarTotais(documento, D("37.35"), D("11.07"));
            // Fills the freight and insurance of each entry in place, so the expected texts can be
            // built only after this call.
            notasaida::RatearFreteSeguro(D("37.35"), D("11.07"), produtosAntes, rateio);
            QStringList esperadas;
            // as_const keeps the loop from detaching the shared QList, which would copy it.
            for (const notasaida::TLinhaRateio& l : std::as_const(rateio))
                esperadas << l.frete.arredondado(2).paraTexto() + QLatin1Char('/') + l.seguro.arredondado(2).paraTexto();
            EXPECT_EQ(gravadas, esperadas);
            // Writes the thirteen totals as one text, in the order of the columns in the query
            // below. A field added to one has to be added to the other at the same place.
            const auto texto = [](const notasaida::TTotaisNota& x) {
                QStringList r;
                for (const plat::Decimal& v : {x.valor_produtos, x.valor_desconto, x.valor_despesas, x.valor_base_icms,
                                               x.valor_icms, x.valor_base_icms_sub, x.valor_icms_sub, x.valor_ipi,
                                               x.valor_pis, x.valor_cofins, x.valor_frete, x.valor_seguro, x.valor_total})
                    r << v.arredondado(2).paraTexto();
                return r.join(QLatin1Char(' ')).toStdString();
            };
            EXPECT_EQ(texto(t), texto(e));
            // The header as stored must agree as well, not just the returned structure. concat_ws
            // skips nulls, so a total left null would shorten the text and fail the comparison.
            EXPECT_EQ(v(QStringLiteral("select concat_ws(' ', valor_produtos, valor_desconto, valor_despesas, "
                                       "valor_base_icms, valor_icms, valor_base_icms_sub, valor_icms_sub, valor_ipi, "
                                       "valor_pis, valor_cofins, valor_frete, valor_seguro, valor_total) from nota_saida "
                                       "where id_nota_saida = %1").arg(id)),
                      texto(e));
        }
    }
}

}  // namespace
