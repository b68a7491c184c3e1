// The small table dialogs (the sale's label, the reservation of a table, the people and customer of a
// sale) and the map's doors to them and to the move and join dialogs: what each writes, its checks and
// messages, and which cell enables which door.
#include "AberturaVenda.h"
#include "ConfigArquivo.h"
#include "FixtureApp.h"
#include "MapaTeste.h"
#include "frmConfirmacaoSenha.h"
#include "frmControleMesa.h"
#include "frmControleMesaJuntar.h"
#include "frmControleMesaJuntarTransferir.h"
#include "frmControleMesaPessoas.h"
#include "frmControleMesaRenomear.h"
#include "frmControleMesaReservar.h"
#include "frmBuscaRegistro.h"

#include <Abortar.h>

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <memory>

namespace {

using mapateste::NovoMapa;
using mapateste::Selecionar;
using testsupport::RespondedorTeste;


// Shared ground for the dialog tests. SetUp fills the database with tables in different states,
// sales and customers, then opens the menu as the cashier. The tests build a dialog directly, set
// its fields, call its click handlers and read the row back with v(), so each expectation is about
// what reached the database as well as what the dialog shows.
class Dialogos : public TesteAppMenu {
protected:
    void SetUp() override
    {
        // The base class goes first: the inserts below work through banco and the helpers it
        // provides.
        TesteAppMenu::SetUp();
        inserirEmpresa(1, QStringLiteral("BAR"));
        inserirEmpresa(2, QStringLiteral("OUTRO"));
        inserirUsuario(1, QStringLiteral("CAIXA"), QStringLiteral("c1"));
        inserirUsuario(2, QStringLiteral("GERENTE"), QStringLiteral("g2"));
        // Two numbers identify a table here. mes_001 is the row's id, which venda.ven_025 points
        // to, and mes_003 is the number shown to the user: id 11 is table 3, id 16 is table 6. Tab
        // sales carry 'C' and their number in ven_026 instead. The rows of company 2, MESA 30 and
        // customer 9, must stay out of what company 1 sees.
        banco->executar(QStringLiteral(
            "update usuarios set b_acesso_venda_mesa = true, b_acesso_venda_comanda = true, b_transferencia_mesa = true "
            " where usu_001 = 1;"
            "update empresas set numero_comanda_inicio = 1, numero_comanda_fim = 200;"
            "insert into caixa (id_empresa, id_caixa, id_situacao, terminal) values (1, 1, 4, 'T1');"
            // Table 3 occupied, 5 reserved, 6 free, 7 pre-closed, 9 closed and waiting to be released; tab 33 open.
            "insert into mesa (emp_001, mes_001, mes_002, mes_003, sit_001, nome_reserva, telefone_reserva, data_reserva, hora_reserva) values "
            "  (1, 11, 'MESA 03', 3, 4, null, null, null, null), (1, 13, 'MESA 05', 5, 19, 'ANA', '9999', '2026-12-24', '21:30'), "
            "  (1, 16, 'MESA 06', 6, 4, null, null, null, null), (1, 14, 'MESA 07', 7, 4, null, null, null, null), "
            "  (1, 15, 'MESA 09', 9, 4, null, null, null, null), (2, 30, 'MESA 30', 30, 4, null, null, null, null);"
            "insert into venda (emp_001, ven_001, ven_024, ven_025, ven_026, sit_001, ven_015, ven_009, ven_029, ven_027, "
            "  dat_001_1, nro_pessoas, cli_001) values "
            "  (1, 1, 'M', 11, null, 8, 0, 40.00, 1, 'ANIVERSARIO', localtimestamp, null, 0), "
            "  (1, 2, 'M', 14, null, 21, 0, 50.00, 2, null, localtimestamp, 2, 0), "
            "  (1, 3, 'M', 15, null, 1, 1, 60.00, 3, null, localtimestamp, 0, 0), "
            "  (1, 5, 'C', null, 33, 8, 0, 100.00, 5, 'JOAO', localtimestamp, 1, 0);"
            "insert into clientes (emp_001, cli_001, cli_002, cli_004, sit_001) values "
            "  (1, 7, 'MARIA SOUZA', '12345678909', 4), (1, 8, 'RESTAURANTE LTDA', '12.345.678/0001-95', 4), "
            "  (2, 9, 'DE OUTRA EMPRESA', '98765432100', 4);"));
        // Opened after the rows are in, so the menu starts on the filled database.
        abrirMenuComoCaixa();
    }

    // Returns std::string so that results compare directly with plain literals and print readably
    // when an expectation fails. toStdString gives UTF-8, which keeps accented text comparable.
    std::string v(const QString& sql) { return banco->valor(sql).toStdString(); }
};

// ---- Label ----

TEST_F(Dialogos, RotuloGravaOTextoAparadoAte200Caracteres)
{
    // All the rows write to sale 1, one after another. The empty text therefore has to wipe the
    // label left by the row before it, and the quote must arrive as data and not end the SQL
    // string. In the last row 250 typed characters come back as 200.
    const struct {
        const char* caso;
        QString digitado;
        std::string gravado;
    } casos[] = {
        {"trimmed", QStringLiteral("  FESTA DA ANA  "), "FESTA DA ANA"},
        {"empty", QString(), ""},
        {"quote and percent kept as typed", QStringLiteral("D'ÁVILA 100%; --"), "D'ÁVILA 100%; --"},
        {"at most 200 characters", QString(250, QLatin1Char('x')), std::string(200, 'x')},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // A new dialog for each row, because a successful save leaves the old one accepted and its
        // result would hide a later failure.
        TfrmControleMesaRenomear f(nullptr, 1);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Controle de mesa - Renomear"));
        // Sale 1 sits on the table with id 11, yet the label shows 3: the number comes from
        // mes_003, not from the id.
        EXPECT_EQ(f.lbMesa->text(), QStringLiteral("3"));
        f.edTitulo->setText(c.digitado);
        f.btSalvarClick();
        EXPECT_EQ(f.result(), int(QDialog::Accepted));
        EXPECT_EQ(v(QStringLiteral("select ven_027 from venda where ven_001 = 1")), c.gravado);
    }
    // The label read back, of a tab too.
    TfrmControleMesaRenomear comanda(nullptr, 5);
    EXPECT_EQ(comanda.edTitulo->text(), QStringLiteral("JOAO"));
    // A tab has no table row behind it, so the number shown is the sale's own ven_026.
    EXPECT_EQ(comanda.lbMesa->text(), QStringLiteral("33"));
}

// ---- Reservation ----

TEST_F(Dialogos, ReservaListaSoMesasSemVendaEConfereOsCampos)
{
    RespondedorTeste r;
    // The 3 matches neither the number nor the id of a table that can be booked, so the dialog
    // falls back to the first one listed, as MesaAtual() shows below.
    TfrmControleMesaReservar f(nullptr, 3);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Controle de mesa - Reservar"));
    QStringList mesas;
    for (const TMesaReserva& m : f.mesas)
        mesas << m.nome_mesa;
    // Not the occupied table 3 nor the pre-closed 7; the one waiting to be released is free to book.
    EXPECT_EQ(mesas, (QStringList{QStringLiteral("MESA 05"), QStringLiteral("MESA 06"), QStringLiteral("MESA 09")}));
    EXPECT_EQ(f.MesaAtual(), 0);
    EXPECT_EQ(f.edNome->text(), QStringLiteral("ANA"));
    EXPECT_EQ(f.edData->text(), QStringLiteral("24/12/2026"));
    EXPECT_EQ(f.edHora->text(), QStringLiteral("21:30"));
    // Clearing needs an existing booking, while saving needs a change. A freshly loaded booking
    // therefore enables the first button and leaves the second disabled.
    EXPECT_TRUE(f.btLimpar->isEnabled());
    EXPECT_FALSE(f.btSalvar->isEnabled());

    // Index 1 is MESA 06, which has no booking: ANA's data must leave the fields and there is
    // nothing to clear.
    f.SelecionarMesa(1);
    EXPECT_FALSE(f.btLimpar->isEnabled());
    EXPECT_TRUE(f.edNome->text().isEmpty());
    // Today and now are proposed only while the row is being changed.
    f.edDataEnter();
    EXPECT_TRUE(f.edData->text().isEmpty());
    // The spaces are there on purpose: the final save in this test must store BRUNO without them.
    // Typing the name also marks the row as changed, which is what lets edDataEnter propose a date
    // next.
    f.edNome->setText(QStringLiteral("  BRUNO  "));
    EXPECT_TRUE(f.btSalvar->isEnabled());
    f.edDataEnter();
    EXPECT_EQ(f.edData->text(), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));

    // The name is already filled in, and each row leaves exactly one other thing wrong, so the
    // message can only come from that field. A phone made of blanks counts as missing, and
    // 31/02/2026, a day that does not exist, gets the same message as an empty date.
    const struct {
        const char* telefone;
        const char* hora;
        const char* data;
        const char* mensagem;
    } faltas[] = {
        {"  ", "20:00", "25/12/2026", "Informe o telefone da reserva!"},
        {"3333-4444", "", "25/12/2026", "Informe a hora da reserva!"},
        {"3333-4444", "20:00", "", "Informe a data da reserva!"},
        {"3333-4444", "20:00", "31/02/2026", "Informe a data da reserva!"},
    };
    for (const auto& c : faltas) {
        SCOPED_TRACE(c.mensagem);
        f.edTelefone->setText(QString::fromLatin1(c.telefone));
        f.edHora->setText(QString::fromLatin1(c.hora));
        f.edData->setText(QString::fromLatin1(c.data));
        // Drops the messages of the previous row, so that textos() holds just the one this save
        // produces.
        r.limpar();
        r.esperar();
        f.btSalvarClick();
        EXPECT_EQ(r.textos(), QStringList{QString::fromUtf8(c.mensagem)});
        // "4-" is situation 4 followed by the dash for a null name: a refused save has not touched
        // the table.
        EXPECT_EQ(v(QStringLiteral("select sit_001 || coalesce(nome_reserva, '-') from mesa where mes_001 = 16")), "4-");
    }
    // Only the date needs correcting. The name is still the one typed before the loop, and the
    // phone and hour are those of its last row.
    f.edData->setText(QStringLiteral("25/12/2026"));
    f.btSalvarClick();
    EXPECT_EQ(f.result(), int(QDialog::Accepted));
    // The row as booked: situation 19, the trimmed name, the date turned from 25/12/2026 into
    // 2026-12-25 and the hour completed with seconds.
    EXPECT_EQ(v(QStringLiteral("select sit_001 || '|' || nome_reserva || '|' || telefone_reserva || '|' || data_reserva || '|' || "
                               "hora_reserva from mesa where mes_001 = 16")),
              "19|BRUNO|3333-4444|2026-12-25|20:00:00");
}

// A phone without a name is refused. Clearing asks first: answering no leaves the booking as it
// was, and answering yes frees the table.
TEST_F(Dialogos, ReservaSemNomeELimpeza)
{
    RespondedorTeste r;
    {
        TfrmControleMesaReservar f(nullptr, 0);
        f.SelecionarMesa(1);
        f.edTelefone->setText(QStringLiteral("3333"));
        r.esperar();
        f.btSalvarClick();
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Informe o nome da reserva!")});
    }
    // A second dialog, which opens on index 0, MESA 05, the booked table that can be cleared.
    TfrmControleMesaReservar f(nullptr, 0);
    r.limpar();
    r.responderProxima(false);
    f.btLimparClick();
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Confirma a limpeza dos dados de reserva?")});
    EXPECT_EQ(v(QStringLiteral("select sit_001 from mesa where mes_001 = 13")), "19");
    r.responderProxima(true);
    f.btLimparClick();
    // Situation 4 and then one dash for each of name, phone, date and hour: clearing has to null
    // all four columns along with the change of situation.
    EXPECT_EQ(v(QStringLiteral("select sit_001 || coalesce(nome_reserva, '-') || coalesce(telefone_reserva, '-') || "
                               "coalesce(data_reserva::text, '-') || coalesce(hora_reserva::text, '-') from mesa where mes_001 = 13")),
              "4----");
}

// Another terminal opens a sale on the table, books it or changes its booking after the dialog listed
// it: saving or clearing writes nothing over it, says so, and shows the tables as they are now.
TEST_F(Dialogos, ReservaQuandoOutroTerminalMudaAMesa)
{
    const QString mensagem = QStringLiteral("A situação desta mesa foi alterada em outro terminal!");
    // Each row is one race between this dialog and another terminal. The last three fields are the
    // outcome: the table's row, what the dialog shows after reading again, and how many tables it
    // lists. That is 2 when a sale took one of the three away and 3 when only a booking changed.
    const struct {
        const char* caso;
        int indice;            // listed: 0 MESA 05 (booked for ANA), 1 MESA 06 (free)
        bool limpar;           // "Limpar" instead of "Salvar"
        const char* outroTerminal;  // "open" opens a sale on the table; else SQL
        const char* mesaDepois;     // the table's row afterwards: the other terminal's
        const char* mostrada;       // the table shown afterwards, and its booking
        int listadas;
    } casos[] = {
        {"sale opened on the free table", 1, false, "open", "4|-|-", "MESA 05|ANA", 2},
        {"free table booked", 1, false,
         "update mesa set sit_001 = 19, nome_reserva = 'CARLA', telefone_reserva = '7777' where mes_001 = 16",
         "19|CARLA|7777", "MESA 06|CARLA", 3},
        {"booking changed", 0, false, "update mesa set nome_reserva = 'BEATRIZ' where mes_001 = 13", "19|BEATRIZ|9999",
         "MESA 05|BEATRIZ", 3},
        {"sale opened on the booked table, then cleared", 0, true, "open", "4|-|-", "MESA 06|", 2},
        {"booking replaced, then cleared", 0, true,
         "update mesa set nome_reserva = 'DIEGO', telefone_reserva = '5555', data_reserva = '2026-12-31' where mes_001 = 13",
         "19|DIEGO|5555", "MESA 05|DIEGO", 3},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Puts both tables back to their starting state. The fixture's sales stop at number 5, so
        // anything above it was opened by an earlier row of this loop, and leaving it would keep
        // its table off the list in the next one.
        banco->executar(QStringLiteral(
            "delete from venda where ven_001 > 5;"
            "update mesa set sit_001 = 4, nome_reserva = null, telefone_reserva = null, data_reserva = null, "
            "  hora_reserva = null where mes_001 = 16;"
            "update mesa set sit_001 = 19, nome_reserva = 'ANA', telefone_reserva = '9999', data_reserva = '2026-12-24', "
            "  hora_reserva = '21:30' where mes_001 = 13"));
        RespondedorTeste r;
        // The dialog must read the tables before the other terminal acts below. Built after the
        // change, it would already show the new state and there would be no conflict to detect.
        TfrmControleMesaReservar f(nullptr, 0);
        f.SelecionarMesa(c.indice);
        // Kept now because the list is read again after the conflict and the index may then mean
        // another table. When a sale takes MESA 06, index 1 becomes MESA 09.
        const int id_mesa = f.mesas.at(c.indice).id_mesa;
        if (!c.limpar) {
            f.edNome->setText(QStringLiteral("BRUNO"));
            f.edTelefone->setText(QStringLiteral("3333-4444"));
            f.edData->setText(QStringLiteral("25/12/2026"));
            f.edHora->setText(QStringLiteral("20:00"));
        }
        // A connection of its own, so the change comes from a different session than the one the
        // dialog uses.
        auto outra = banco->novaConexao(QStringLiteral("outro_terminal"));
        if (QString::fromLatin1(c.outroTerminal) == QLatin1String("open")) {
            int id = 0;
            // Goes through the real opening of a sale instead of a plain insert, so what it does
            // to the table counts too: on the booked MESA 05 the row is expected to end as
            // "4|-|-", with ANA's booking gone.
            ASSERT_TRUE(AbrirVenda(QStringLiteral("M"), QVariant(), id_mesa, 0, id, outra.get()));
        } else {
            plat::Consulta q(outra.get());
            q.definirSQL(QString::fromLatin1(c.outroTerminal));
            q.executar();
        }
        // -1 is neither Accepted nor Rejected. Finding it unchanged afterwards shows that the
        // refused action did not close the dialog either way.
        f.setResult(-1);
        if (c.limpar) {
            r.responderProxima(true);
            // Two messages follow each other here: the question, answered yes, and then the notice
            // of the conflict. The check against the other terminal thus comes after the user's
            // confirmation.
            r.esperar();
            f.btLimparClick();
            EXPECT_EQ(r.textos(), (QStringList{QStringLiteral("Confirma a limpeza dos dados de reserva?"), mensagem}));
        } else {
            r.esperar();
            f.btSalvarClick();
            EXPECT_EQ(r.textos(), QStringList{mensagem});
        }
        EXPECT_EQ(f.result(), -1);
        EXPECT_EQ(v(QStringLiteral("select concat_ws('|', sit_001, coalesce(nome_reserva, '-'), coalesce(telefone_reserva, '-')) "
                                   "from mesa where mes_001 = %1").arg(id_mesa)),
                  c.mesaDepois);
        // Read again: a table with a sale is no longer offered, a booked one shows its booking.
        EXPECT_EQ(int(f.mesas.size()), c.listadas);
        // When the chosen table is gone from the list the dialog moves to the first one left. With
        // a sale on MESA 05 that is MESA 06, with no booking, hence "MESA 06|".
        EXPECT_EQ((f.cbMesa->currentText() + QLatin1Char('|') + f.edNome->text()).toStdString(), c.mostrada);
        EXPECT_EQ(f.cbMesa->count(), c.listadas);
        // The reloaded values are the new starting point. What the user had typed is dropped and
        // does not count as a pending change.
        EXPECT_FALSE(f.Alterado());
        EXPECT_EQ(f.btLimpar->isEnabled(), !f.edNome->text().isEmpty());
        // Never a booked table with an active sale.
        EXPECT_EQ(v(QStringLiteral("select count(*) from mesa m join venda v on v.ven_025 = m.mes_001 and v.ven_024 = 'M' "
                                   " and v.sit_001 in (8, 15, 21) where m.sit_001 = 19")),
                  "0");
    }
    // What is shown now is what the next save is checked against: it goes through.
    RespondedorTeste r;
    // Index 0 is still MESA 05, with the booking for DIEGO left by the last row. The other
    // terminal renames it to ELISA, so the first clearing is refused and reloads, and the second,
    // compared with ELISA, is accepted.
    TfrmControleMesaReservar f(nullptr, 0);
    auto outra = banco->novaConexao(QStringLiteral("outro_terminal"));
    plat::Consulta q(outra.get());
    q.definirSQL(QStringLiteral("update mesa set nome_reserva = 'ELISA' where mes_001 = 13"));
    q.executar();
    r.responderProxima(true);
    r.esperar();
    f.btLimparClick();
    EXPECT_EQ(f.edNome->text(), QStringLiteral("ELISA"));
    r.responderProxima(true);
    f.btLimparClick();
    EXPECT_EQ(f.result(), int(QDialog::Accepted));
    EXPECT_EQ(v(QStringLiteral("select sit_001 || coalesce(nome_reserva, '-') from mesa where mes_001 = 13")), "4-");
}

// ---- People and customer ----

TEST_F(Dialogos, PessoasECouvertGravamSoOQueMudou)
{
    TfrmControleMesaPessoas f(nullptr, 2, 1);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Controle de Mesa - Pessoas"));
    EXPECT_EQ(f.spPessoas->value(), 2);
    f.spCouvertM->setValue(3);
    f.spCouvertF->setValue(100);
    f.btSalvarClick();
    // The untouched values stay as they were: 2 people, no CPF and customer 0.
    EXPECT_EQ(v(QStringLiteral("select nro_pessoas || '/' || nro_couvert_m || '/' || nro_couvert_f || '/' || "
                               "coalesce(cpf_cliente, '-') || '/' || cli_001 from venda where ven_001 = 2")),
              "2/3/100/-/0");

    // Null people: nothing written unless changed; Cancelar writes nothing.
    TfrmControleMesaPessoas g(nullptr, 1, 1);
    // The column is null, but the box shows 1. Cancelling must not turn that displayed 1 into a
    // stored value, nor keep the couvert just typed.
    EXPECT_EQ(g.spPessoas->value(), 1);
    g.spCouvertM->setValue(4);
    g.btCancelarClick();
    EXPECT_EQ(v(QStringLiteral("select coalesce(nro_pessoas::text, '-') || coalesce(nro_couvert_m::text, '-') from venda "
                               "where ven_001 = 1")),
              "--");
}

TEST_F(Dialogos, ClienteECpf)
{
    // The customer's document fills the sale's CPF only when that is empty; one already there
    // wins. The three bad codes give the same message, and saving after them still succeeds but
    // stores a null customer, not the 0 the sale had before: "-/-".
    const struct {
        const char* caso;
        const char* cpfAntes;   // null: none
        const char* codigo;
        const char* mensagem;   // null: none
        const char* nome;
        std::string gravado;    // cli_001 / cpf_cliente
    } casos[] = {
        {"empty CPF takes the customer's", nullptr, "7", nullptr, "MARIA SOUZA", "7/12345678909"},
        {"a CPF already there stays", "11122233396", "7", nullptr, "MARIA SOUZA", "7/11122233396"},
        {"a CNPJ customer", nullptr, "8", nullptr, "RESTAURANTE LTDA", "8/12.345.678/0001-95"},
        {"a code that does not exist", nullptr, "99", "Cliente não encontrada(o)!", "", "-/-"},
        {"another company's customer", nullptr, "9", "Cliente não encontrada(o)!", "", "-/-"},
        {"not a number", nullptr, "7 or 1=1", "Cliente não encontrada(o)!", "", "-/-"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        plat::Consulta q(&banco->conexao());
        q.definirSQL(QStringLiteral("update venda set cli_001 = 0, cpf_cliente = :cpf where ven_001 = 1"));
        // A null QVariant of string type binds as SQL null. An empty string would be stored as a
        // value, and the "-" expected for a missing CPF would not appear.
        q.parametro(QStringLiteral("cpf"), c.cpfAntes ? QVariant(QString::fromLatin1(c.cpfAntes)) : QVariant(QMetaType::fromType<QString>()));
        q.executar();
        RespondedorTeste r;
        TfrmControleMesaPessoas f(nullptr, 1, 1);
        EXPECT_TRUE(f.edCliente->text().isEmpty());  // the walk-in customer shows no code
        f.edCliente->setText(QString::fromLatin1(c.codigo));
        if (c.mensagem)
            r.esperar();
        // Called directly, since the lookup and its message are what is being tested. Any expected
        // message has to be announced to r before this call.
        f.edClienteChange();
        // The expected texts contain accents, so they are read as UTF-8; the codes and CPFs are
        // plain ASCII, for which Latin-1 is enough.
        EXPECT_EQ(r.textos(), c.mensagem ? QStringList{QString::fromUtf8(c.mensagem)} : QStringList());
        EXPECT_EQ(f.lbCliente->text(), QString::fromUtf8(c.nome));
        f.btSalvarClick();
        EXPECT_EQ(f.result(), int(QDialog::Accepted));
        EXPECT_EQ(v(QStringLiteral("select coalesce(cli_001::text, '-') || '/' || coalesce(cpf_cliente, '-') from venda where ven_001 = 1")),
                  c.gravado);
    }
}

TEST_F(Dialogos, ClienteApagadoAbreSemMensagemEBuscaPreencheOCodigo)
{
    // No customer 42 exists. Opening the dialog must still show the stored code, with an empty
    // name and no message, unlike typing an unknown code.
    banco->executar(QStringLiteral("update venda set cli_001 = 42 where ven_001 = 1"));
    RespondedorTeste r;
    TfrmControleMesaPessoas f(nullptr, 1, 1);
    EXPECT_EQ(f.edCliente->text(), QStringLiteral("42"));
    EXPECT_TRUE(f.lbCliente->text().isEmpty());

    QString filtro;
    // Takes the place of showing the search window: it notes the filter the dialog was given and
    // returns customer 8 as if the user had picked that row.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmBuscaRegistro"), [&](QDialog* d) {
        auto* b = static_cast<TfrmBuscaRegistro*>(d);
        filtro = b->filtro;
        b->valor_retorno = 8;
        b->Tag = 1;
        return int(QDialog::Accepted);
    });
    f.btBuscarClienteClick();
    // The filter keeps the search to customers of situation 4 in the current company, with the
    // company passed as a parameter. simplified() makes the comparison independent of line breaks
    // and repeated spaces.
    EXPECT_EQ(filtro.simplified(), QStringLiteral("sit_001=4 and emp_001=:id_empresa"));
    EXPECT_EQ(f.lbCliente->text(), QStringLiteral("RESTAURANTE LTDA"));
    f.btSalvarClick();
    // Choosing through the search has the same effect as typing the code: the sale had no CPF, so
    // it also takes the customer's document.
    EXPECT_EQ(v(QStringLiteral("select cli_001 || '/' || cpf_cliente from venda where ven_001 = 1")), "8/12.345.678/0001-95");
}

// ---- The map's doors ----

class PortasMapa : public Dialogos {
protected:
    // Looks the action up by its object name, which must match exactly: findChild returns null for
    // a name that does not exist.
    static QAction* acao(TfrmControleMesa& m, const char* nome)
    {
        return m.findChild<QAction*>(QString::fromLatin1(nome));
    }
};

TEST_F(PortasMapa, PortasLigadasPorEstadoDaCelula)
{
    auto m = NovoMapa();
    // A pre-closed table, or one waiting to be released, closes all four doors, and a reserved one
    // leaves only the reservation open. The tab comes last because it switches the map to tabs and
    // nothing switches it back.
    const struct {
        int nro;
        bool comanda;
        bool mover, juntar, pessoas, reservar;
    } casos[] = {
        {3, false, true, true, true, true},     // occupied
        {5, false, false, false, false, true},  // reserved
        {7, false, false, false, false, false}, // pre-closed
        {9, false, false, false, false, false}, // waiting to be released
        {33, true, false, true, true, true},    // an open tab: no move
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nro);
        if (c.comanda) {
            m->rbComanda->setChecked(true);
            m->rbMesaClick();
        }
        Selecionar(*m, c.nro);
        EXPECT_EQ(acao(*m, "acTranferenciaMesa")->isEnabled(), c.mover);
        EXPECT_EQ(acao(*m, "acJuntarMesas")->isEnabled(), c.juntar);
        EXPECT_EQ(acao(*m, "acAlteraPessoas")->isEnabled(), c.pessoas);
        EXPECT_EQ(acao(*m, "acReservarMesa")->isEnabled(), c.reservar);
    }
}

TEST_F(PortasMapa, F8MoveASelecaoParaAMesaDeDestino)
{
    RespondedorTeste r;
    auto m = NovoMapa();
    Selecionar(*m, 3);
    // Plays the user inside the move dialog: picks the first destination, answers yes to the
    // question and returns the dialog's own result, so the map reacts as it would to a real save.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmControleMesaJuntarTransferir"), [&](QDialog* d) {
        auto* f = static_cast<TfrmControleMesaJuntarTransferir*>(d);
        f->SelecionarDestino(0);  // table 6
        r.responderProxima(true);
        r.esperar();
        f->btSalvarClick();
        return f->result();
    });
    TfrmControleMesa::Executar(acao(*m, "acTranferenciaMesa"));
    // Entry 0 is the confirmation question, so the success message is entry 1. value() gives an
    // empty text when it is missing, which fails the comparison without stopping the test.
    EXPECT_EQ(r.textos().value(1), QStringLiteral("Venda transferida com sucesso!"));
    EXPECT_EQ(v(QStringLiteral("select ven_025 from venda where ven_001 = 1")), "16");
    ASSERT_TRUE(m->Atual());
    // The selection follows the sale: after the move the map stands on table 6, not on table 3,
    // which is now empty.
    EXPECT_EQ(m->Atual()->nro_mesa, 6);
    EXPECT_EQ(m->edMesa->text(), QStringLiteral("6"));
}

TEST_F(PortasMapa, F8ComSenhaDoSupervisor)
{
    // Turns on the setting that makes the move door ask for a supervisor's password first.
    GravarConfigLogico(QStringLiteral("CKEXIGIRSENHATRANSFMESA"), true, menu->arquivoCFG());
    RespondedorTeste r;
    auto m = NovoMapa();
    Selecionar(*m, 3);
    bool confirma = false;
    int abertos = 0;
    // Reads confirma by reference, so the same handler first cancels and later confirms. It fills
    // in user 2 in both cases: a cancelled password must stop the move even though a user was
    // returned.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmConfirmacaoSenha"), [&](QDialog* d) {
        auto* s = static_cast<TfrmConfirmacaoSenha*>(d);
        s->id_usuario_retorno = 2;
        s->Tag = confirma ? 1 : 0;
        return confirma ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmControleMesaJuntarTransferir"), [&](QDialog*) {
        ++abertos;
        return int(QDialog::Rejected);
    });
    TfrmControleMesa::Executar(acao(*m, "acTranferenciaMesa"));
    EXPECT_EQ(abertos, 0);
    // The supervisor who confirmed is the one whose right the move dialog checks.
    confirma = true;
    r.esperar();
    TfrmControleMesa::Executar(acao(*m, "acTranferenciaMesa"));
    // The cashier has the right to move tables and user 2 does not. The refusal therefore shows
    // that the right checked is that of the person who confirmed, and it comes before the move
    // dialog is displayed.
    EXPECT_EQ(abertos, 0);
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Acesso negado para o usuário Usuário CAIXA!")});
    // Granting the right to user 2 is the only change, and the same door now opens the dialog.
    banco->executar(QStringLiteral("update usuarios set b_transferencia_mesa = true where usu_001 = 2"));
    TfrmControleMesa::Executar(acao(*m, "acTranferenciaMesa"));
    EXPECT_EQ(abertos, 1);
}

TEST_F(PortasMapa, F9PessoasEReservaAbremSeusDialogos)
{
    RespondedorTeste r;
    auto m = NovoMapa();
    Selecionar(*m, 3);
    QStringList abertos;
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmControleMesaJuntar"), [&](QDialog*) {
        abertos << QStringLiteral("juntar");
        return int(QDialog::Rejected);
    });
    // Unlike its neighbours this handler really saves, so that the reread of the map has a new
    // number of people to show.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmControleMesaPessoas"), [&](QDialog* d) {
        abertos << QStringLiteral("pessoas");
        auto* p = static_cast<TfrmControleMesaPessoas*>(d);
        p->spPessoas->setValue(6);
        p->btSalvarClick();
        return p->result();
    });
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmControleMesaReservar"), [&](QDialog*) {
        abertos << QStringLiteral("reservar");
        return int(QDialog::Rejected);
    });
    // No other open table to join: the dialog says so and is not shown.
    r.esperar();
    TfrmControleMesa::Executar(acao(*m, "acJuntarMesas"));
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Não existem mesas em aberto para juntar à MESA 03")});
    // Sale 2, on table 7, was pre-closed (21) and did not count as a table to join. Back at 8 it
    // does, so the join dialog now has something to offer and is shown.
    banco->executar(QStringLiteral("update venda set sit_001 = 8 where ven_001 = 2"));
    TfrmControleMesa::Executar(acao(*m, "acJuntarMesas"));
    TfrmControleMesa::Executar(acao(*m, "acAlteraPessoas"));
    TfrmControleMesa::Executar(acao(*m, "acReservarMesa"));
    // A single "juntar" for two uses of the door: the first one, with nothing to join, did not
    // reach the handler.
    EXPECT_EQ(abertos, (QStringList{QStringLiteral("juntar"), QStringLiteral("pessoas"), QStringLiteral("reservar")}));
    // The map is read again after the people dialog.
    ASSERT_TRUE(m->Atual());
    EXPECT_EQ(m->Atual()->nro_pessoas, 6);

    // F9 on a tab: the tab desk.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmJuncaoefechamentocomanda"), [&](QDialog* d) {
        // Records the window's title, because the title is what tells that the desk was opened for
        // joining tabs.
        abertos << d->windowTitle();
        return int(QDialog::Rejected);
    });
    m->rbComanda->setChecked(true);
    m->rbMesaClick();
    Selecionar(*m, 33);
    // Forgets the earlier message about having no tables to join, so the check below speaks only
    // for the tab.
    r.limpar();
    TfrmControleMesa::Executar(acao(*m, "acJuntarMesas"));
    EXPECT_TRUE(r.textos().isEmpty());
    EXPECT_EQ(abertos.last(), QStringLiteral("JUNÇÃO DE COMANDAS"));
}

}  // namespace
