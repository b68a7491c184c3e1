// The tables register: ranges named and numbered, the checks and their messages, the rooms, deleting
// the free tables and a failure half way (two terminals saving at once and the tables' names are
// core/tst_CadastroMesas.cpp); and the POS equipment register.
#include "CadastroMesas.h"
#include "FixtureApp.h"
#include "frmCadastroPOS.h"
#include "frmDetalhemesa.h"

#include <Abortar.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

using testsupport::RespondedorTeste;

// Two companies are created so that each test can put rows in the second one and see that work
// done for the first leaves them alone.
class Mesas : public TesteApp {
protected:
    void SetUp() override
    {
        TesteApp::SetUp();
        inserirEmpresa(1, QStringLiteral("BAR"));
        inserirEmpresa(2, QStringLiteral("OUTRO"));
        // The form takes the company and the user from these globals. User 7 is what the first
        // test later expects in the column usu_001_1.
        Projeto.iEmp = 1;
        Projeto.iUsuario = 7;
    }

    // Returns std::string so that results can be compared with plain literals and are readable
    // when a check fails.
    std::string v(const QString& sql) { return banco->valor(sql).toStdString(); }

    // Novo, the fields typed, Salvar; the boxes the save showed.
    QStringList salvar(TfrmDetalhemesa& f, const QString& nome, int inicial, int final)
    {
        // The responder lives for this one save, so the returned texts hold nothing from earlier
        // saves. One box is announced, which suits saves that end in a single message.
        RespondedorTeste r;
        r.esperar();
        f.btNovoClick();
        f.edNome->setText(nome);
        f.edInicial->setValue(inicial);
        f.edFinal->setValue(final);
        f.btSalvarClick();
        return r.textos();
    }

    // One text for the whole company, each table written as id:number:name:status:room and ordered
    // by id. A null in one of these columns makes the row's text null, and string_agg leaves it
    // out, so rows under test need all five filled.
    std::string mesas(int empresa = 1)
    {
        return v(QStringLiteral("select string_agg(mes_001 || ':' || mes_003 || ':' || mes_002 || ':' || sit_001 || ':' "
                                "|| ambiente, ' ' order by mes_001) from mesa where emp_001 = %1")
                     .arg(empresa));
    }
};

TEST_F(Mesas, FaixaDeUmaMesaEDeVinteComIdsSeguidos)
{
    // An inactive table keeps its id: the new ones come after it.
    banco->executar(QStringLiteral("insert into mesa (emp_001, mes_001, mes_002, mes_003, sit_001) values "
                                   "(1, 7, 'VELHA 3', 3, 3), (2, 40, 'MESA 1', 1, 4)"));
    // Ids are counted within the company: the highest of company 1 is 7, so the next is 8, and the
    // id 40 of company 2 plays no part.
    TfrmDetalhemesa f(nullptr);
    EXPECT_EQ(salvar(f, QStringLiteral("MESA"), 5, 5), QStringList{QStringLiteral("MESAS CADASTRADAS COM SUCESSO!")});
    // The creation time cannot be known exactly, so it has to lie within 60 seconds of the
    // database clock. A boolean joined with || becomes the word true, unlike the t that concat_ws
    // gives.
    EXPECT_EQ(v(QStringLiteral("select mes_002 || '|' || mes_003 || '|' || sit_001 || '|' || usu_001_1 || '|' "
                               "|| (abs(extract(epoch from dat_001_1 - now()::timestamp)) < 60) from mesa "
                               "where emp_001 = 1 and mes_001 = 8")),
              "MESA 5|5|4|7|true");

    // The blanks around the name are dropped before the number is added, which gives "SALÃO 10"
    // and not " SALÃO  10".
    EXPECT_EQ(salvar(f, QStringLiteral(" SALÃO "), 10, 29), QStringList{QStringLiteral("MESAS CADASTRADAS COM SUCESSO!")});
    // Numbers 10 to 29 make 20 tables, and the ids go on from 8, so they run from 9 to 28. Each id
    // is then one less than its number, which bool_and checks row by row without listing them.
    EXPECT_EQ(v(QStringLiteral("select count(*) || '|' || min(mes_001) || '|' || max(mes_001) || '|' "
                               "|| bool_and(mes_001 - mes_003 = -1) || '|' || min(mes_002) from mesa "
                               "where emp_001 = 1 and mes_003 between 10 and 29")),
              "20|9|28|true|SALÃO 10");
    // The other company's table is untouched.
    EXPECT_EQ(mesas(2), "40:1:MESA 1:4:1");
    // After a save: fields cleared and closed, "Novo" and "Excluir" open.
    EXPECT_TRUE(f.edNome->text().isEmpty());
    EXPECT_FALSE(f.edNome->isEnabled());
    EXPECT_TRUE(f.btNovo->isEnabled());
    EXPECT_TRUE(f.btExcluir->isEnabled());
    EXPECT_FALSE(f.btSalvar->isEnabled());
}

TEST_F(Mesas, RecusasNaoGravamNadaEFocamOCampo)
{
    // Number 12 is active in company 1, number 30 is inactive, and number 20 belongs to company 2.
    // The first must block a range, the other two must not.
    banco->executar(QStringLiteral("insert into mesa (emp_001, mes_001, mes_002, mes_003, sit_001) values "
                                   "(1, 1, 'MESA 12', 12, 4), (1, 2, 'MESA 30', 30, 3), (2, 3, 'MESA 20', 20, 4)"));
    // A picture of company 1 before any attempt. Each refusal is compared with it, so a partly
    // saved range would show up.
    const std::string antes = mesas();
    // The three busy ranges put table 12 inside, at the start and at the end, which proves that
    // both limits count as part of the range.
    const struct {
        const char* caso;
        const char* nome;
        int inicial, final;
        QString mensagem;
        const char* foco;
    } casos[] = {
        {"empty name", "   ", 1, 5, QStringLiteral("CAMPO DESCRIÇÃO NÃO PODE SER VAZIO"), "edNome"},
        {"range of 0", "MESA", 0, 0, QStringLiteral("FAIXA DE MESAS NÃO PODE SER 0"), "edInicial"},
        {"inverted", "MESA", 9, 3, QStringLiteral("FAIXA DE MESAS INVERTIDA: A MESA FINAL É MENOR QUE A INICIAL"),
         "edInicial"},
        {"one active table inside", "MESA", 1, 20,
         QStringLiteral("ESSE NÚMERO DE MESA JÁ EXISTE, POR FAVOR INFORME UM NÚMERO VALIDO"), "edInicial"},
        {"active table at the start", "MESA", 12, 15,
         QStringLiteral("ESSE NÚMERO DE MESA JÁ EXISTE, POR FAVOR INFORME UM NÚMERO VALIDO"), "edInicial"},
        {"active table at the end", "MESA", 8, 12,
         QStringLiteral("ESSE NÚMERO DE MESA JÁ EXISTE, POR FAVOR INFORME UM NÚMERO VALIDO"), "edInicial"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // A new form for each case, so that values and focus left by one refusal cannot help the
        // next one pass.
        TfrmDetalhemesa f(nullptr);
        f.show();
        RespondedorTeste r;
        r.esperar();
        f.btNovoClick();
        f.edNome->setText(QString::fromUtf8(c.nome));
        f.edInicial->setValue(c.inicial);
        f.edFinal->setValue(c.final);
        f.btSalvarClick();
        // Stops the test when the number of boxes is wrong, since first() on an empty list is not
        // allowed.
        ASSERT_EQ(r.mensagens().size(), 1);
        EXPECT_EQ(r.mensagens().first().texto, c.mensagem);
        EXPECT_EQ(r.mensagens().first().legenda, QStringLiteral("ALERTA"));
        EXPECT_EQ(r.mensagens().first().icone, plat::Icone::Aviso);
        // For a form, focusWidget() is the child that last had setFocus called on it, so the check
        // does not need the window to be the active one. It must exist before its name is read.
        ASSERT_NE(f.focusWidget(), nullptr);
        EXPECT_EQ(f.focusWidget()->objectName(), QString::fromLatin1(c.foco));
        // The typed values stay for the user to mend.
        EXPECT_EQ(f.edInicial->value(), c.inicial);
        // Save stays open after a refusal, so the user can correct the field and try again without
        // pressing Novo.
        EXPECT_TRUE(f.btSalvar->isEnabled());
        EXPECT_EQ(mesas(), antes);
    }
    // The inactive table 30 and the other company's table 20 block nothing.
    TfrmDetalhemesa f(nullptr);
    // The range begins right after the active table 12 and takes in 20 and 30. Number 30 then
    // exists twice in company 1, once inactive and once newly created.
    EXPECT_EQ(salvar(f, QStringLiteral("MESA"), 13, 30), QStringList{QStringLiteral("MESAS CADASTRADAS COM SUCESSO!")});
    EXPECT_EQ(v(QStringLiteral("select count(*) from mesa where emp_001 = 1 and mes_003 = 30")), "2");
}

TEST_F(Mesas, EstadosDosBotoes)
{
    TfrmDetalhemesa f(nullptr);
    // Gives one digit per widget, 1 for enabled, in this order: Novo, Editar, Excluir, Salvar,
    // Cancelar, name, first number, last number, room. It reads the form by reference, so each
    // call shows the state at that moment.
    auto estado = [&] {
        std::string s;
        // The casts give the list a single element type; buttons, edits, spin boxes and the combo
        // box could not share one otherwise.
        for (QWidget* w : {static_cast<QWidget*>(f.btNovo), static_cast<QWidget*>(f.btEditar),
                           static_cast<QWidget*>(f.btExcluir), static_cast<QWidget*>(f.btSalvar),
                           static_cast<QWidget*>(f.btCancelar), static_cast<QWidget*>(f.edNome),
                           static_cast<QWidget*>(f.edInicial), static_cast<QWidget*>(f.edFinal),
                           static_cast<QWidget*>(f.cbAmbiente)})
            s += w->isEnabled() ? '1' : '0';
        return s;
    };
    EXPECT_EQ(estado(), "110000000");
    f.btNovoClick();
    // While a range is being typed the first three buttons are closed and the other six widgets
    // are open, so a second Novo or a deletion cannot start halfway.
    EXPECT_EQ(estado(), "000111111");
    f.edNome->setText(QStringLiteral("MESA"));
    f.btCancelarClick();
    // Cancelling closes the fields again and leaves Novo as the way on; the typed name is thrown
    // away.
    EXPECT_EQ(estado(), "100000000");
    EXPECT_TRUE(f.edNome->text().isEmpty());
}

TEST_F(Mesas, AmbientesNomeadosOuZero)
{
    // None named: the tables are in room 0, not in the column's default room.
    {
        // This form lives in its own block and is gone before the rooms are named, so the second
        // one starts with the names in place.
        TfrmDetalhemesa f(nullptr);
        salvar(f, QStringLiteral("MESA"), 1, 2);
        EXPECT_EQ(f.cbAmbiente->count(), 0);
    }
    // The last figure of each row is the room. Rows put in by plain SQL in the other tests show 1
    // there, the column's default, so the 0 here must come from the save itself.
    EXPECT_EQ(mesas(), "1:1:MESA 1:4:0 2:2:MESA 2:4:0");

    // Company 1 gets names for rooms 1 and 3; room 2 is null and room 4 is empty, and neither may
    // be offered. Company 2 names all four, and none of them may appear in the list.
    banco->executar(QStringLiteral("insert into ambiente (id_empresa, ambiente1, ambiente2, ambiente3, ambiente4) "
                                   "values (1, 'VARANDA', null, 'ADEGA', ''), (2, 'OUTRA', 'X', 'Y', 'Z')"));
    TfrmDetalhemesa f(nullptr);
    f.btNovoClick();
    // The rooms are listed by name, so the position in the list is not the room number: ADEGA is
    // first but is room 3, VARANDA is second but is room 1.
    ASSERT_EQ(f.cbAmbiente->count(), 2);
    EXPECT_EQ(f.cbAmbiente->itemText(0), QStringLiteral("ADEGA"));
    EXPECT_EQ(f.cbAmbiente->itemText(1), QStringLiteral("VARANDA"));
    EXPECT_EQ(f.cbAmbiente->currentIndex(), 0);
    // Position 1 is VARANDA, and the table must be stored with room 1, found through the item and
    // not counted from its position.
    f.cbAmbiente->setCurrentIndex(1);
    f.edNome->setText(QStringLiteral("VAR"));
    f.edInicial->setValue(3);
    f.edFinal->setValue(3);
    RespondedorTeste r;
    r.esperar();
    f.btSalvarClick();
    f.btNovoClick();
    // No room is chosen this time. Novo puts the list back on its first item, ADEGA, so this table
    // goes to room 3 although the one before went to room 1.
    f.edNome->setText(QStringLiteral("ADG"));
    f.edInicial->setValue(4);
    f.edFinal->setValue(4);
    r.esperar();
    f.btSalvarClick();
    // Ordered by number, so the first pair is the table saved with VARANDA and the second the one
    // saved with ADEGA. The filter leaves out tables 1 and 2 from the first block.
    EXPECT_EQ(v(QStringLiteral("select string_agg(mes_002 || ':' || ambiente, ' ' order by mes_003) from mesa "
                               "where emp_001 = 1 and mes_003 > 2")),
              "VAR 3:1 ADG 4:3");
}

TEST_F(Mesas, ExcluirApagaSoAsMesasLivresDaEmpresa)
{
    // Company 1 has two free tables and one with status 3, which must stay. The table of company 2
    // repeats id 1, so a deletion by id alone would be noticed.
    banco->executar(QStringLiteral("insert into mesa (emp_001, mes_001, mes_002, mes_003, sit_001) values "
                                   "(1, 1, 'MESA 1', 1, 4), (1, 2, 'MESA 2', 2, 4), (1, 3, 'MESA 3', 3, 3), "
                                   "(2, 1, 'MESA 1', 1, 4)"));
    {
        TfrmDetalhemesa f(nullptr);
        RespondedorTeste r;
        // The first round answers no: the question is asked once, no success message follows, and
        // the four rows remain.
        r.responderProxima(false);
        f.btExcluirClick();
        ASSERT_EQ(r.mensagens().size(), 1);
        EXPECT_EQ(r.mensagens().first().texto, QStringLiteral("DESEJA REALMENTE EXCLUIR TODAS AS MESAS ?"));
        EXPECT_EQ(r.mensagens().first().legenda, QStringLiteral("ALERTA"));
        EXPECT_EQ(r.mensagens().first().icone, plat::Icone::Aviso);
        EXPECT_EQ(v(QStringLiteral("select count(*) from mesa")), "4");
    }
    TfrmDetalhemesa f(nullptr);
    RespondedorTeste r;
    // Two boxes come up in this click: the yes answers the question, and the one announced after
    // it is the success message.
    r.responderProxima(true);
    r.esperar();
    f.btExcluirClick();
    EXPECT_EQ(r.textos(), (QStringList{QStringLiteral("DESEJA REALMENTE EXCLUIR TODAS AS MESAS ?"),
                                       QStringLiteral("MESAS EXCLUIDAS COM SUCESSO")}));
    // A finished deletion also closes the form as accepted, unlike a save, which leaves it open
    // for the next range.
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(mesas(1), "3:3:MESA 3:3:1");
    EXPECT_EQ(mesas(2), "1:1:MESA 1:4:1");
}

// Two terminals save overlapping ranges at the same moment, round after round: one range is
// created whole, the other refused whole, and no number or id is ever doubled.
TEST_F(Mesas, FalhaNaDecimaInsercaoNaoDeixaNenhuma)
{
    // The trigger makes the database refuse number 10, so a range from 1 to 15 breaks in the
    // middle. The save has to be one transaction for the numbers before it to disappear as well.
    banco->executar(QStringLiteral(
        "create function falhar_mesa() returns trigger language plpgsql as $$ begin "
        "if new.mes_003 = 10 then raise exception 'falha forçada na mesa %', new.mes_003; end if; return new; end $$; "
        "create trigger falhar_mesa before insert on mesa for each row execute function falhar_mesa()"));
    TfrmDetalhemesa f(nullptr);
    f.btNovoClick();
    f.edNome->setText(QStringLiteral("MESA"));
    f.edInicial->setValue(1);
    f.edFinal->setValue(15);
    RespondedorTeste r;
    r.esperar();
    // The error leaves btSalvarClick as an exception. ExecutarComando catches it, shows its text
    // in a box and returns false.
    EXPECT_FALSE(plat::ExecutarComando([&] { f.btSalvarClick(); }));
    ASSERT_EQ(r.mensagens().size(), 1);
    EXPECT_TRUE(r.mensagens().first().texto.contains(QStringLiteral("falha forçada na mesa 10")));
    // Tables 1 to 9 must not stay behind; otherwise a second try would be refused because their
    // numbers exist.
    EXPECT_EQ(v(QStringLiteral("select count(*) from mesa")), "0");
    // The form keeps what was typed, and saves once the fault is gone.
    EXPECT_EQ(f.edFinal->value(), 15);
    banco->executar(QStringLiteral("drop trigger falhar_mesa on mesa"));
    // Forgets the box of the failed try, so that the next one starts with an empty record.
    r.limpar();
    r.esperar();
    // Saved again without Novo: the fields are still open and still hold the range from 1 to 15.
    f.btSalvarClick();
    // Fifteen rows with 15 as the highest id: the failed try used up no ids, so the numbering has
    // no gap.
    EXPECT_EQ(v(QStringLiteral("select count(*) || '|' || max(mes_001) from mesa")), "15|15");
}

// One company is enough here, because both terminals in the test belong to company 1.
class CadastroPOS : public TesteApp {
protected:
    void SetUp() override
    {
        TesteApp::SetUp();
        inserirEmpresa(1, QStringLiteral("BAR"));
    }
};

TEST_F(CadastroPOS, MostraCadaTerminalSemAlterar)
{
    {
        // With no terminals the form still opens: the current row is -1, the fields are blank and
        // there is nowhere to move on to.
        TfrmCadastroPOS vazio(nullptr);
        EXPECT_EQ(vazio.Linha(), -1);
        EXPECT_TRUE(vazio.edEquipamentoID->text().isEmpty());
        EXPECT_FALSE(vazio.btProximo->isEnabled());
    }
    // The equipment ids are not given, so the table numbers the rows itself; the test expects 1
    // and 2 in the order of insertion.
    banco->executar(QStringLiteral(
        "insert into equipamentospos (chaverequisicao, estabelecimento, serialpos, empresa, descricao) values "
        "('CHAVE-1', '12345678000190', 'SER1', 1, 'POS CAIXA'), ('CHAVE-2', '98765432000110', 'SER2', 1, 'POS BAR')"));
    TfrmCadastroPOS f(nullptr);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("CADASTRO POS"));
    // Joins the six fields into one text, so a field wired to the wrong column shows up at once.
    // It reads the widgets on each call and therefore follows the movement between rows.
    auto linha = [&] {
        return QStringList{f.edEquipamentoID->text(), f.edDescricao->text(), f.edEstabelecimento->text(),
                           f.edChaveRequisicao->text(), f.edEmpresa->text(), f.edSerial->text()}
            .join(QLatin1Char('|'))
            .toStdString();
    };
    EXPECT_EQ(linha(), "1|POS CAIXA|12345678000190|CHAVE-1|1|SER1");
    EXPECT_TRUE(f.edSerial->isReadOnly());
    EXPECT_FALSE(f.btAnterior->isEnabled());
    // click() does nothing on a disabled button, so these moves also prove that the button was
    // open at that point.
    f.btProximo->click();
    EXPECT_EQ(linha(), "2|POS BAR|98765432000110|CHAVE-2|1|SER2");
    EXPECT_FALSE(f.btProximo->isEnabled());
    f.btPrimeiro->click();
    // Rows are counted from 0, so the first of the two is 0 and the last is 1.
    EXPECT_EQ(f.Linha(), 0);
    f.btUltimo->click();
    EXPECT_EQ(f.Linha(), 1);
}

}  // namespace
