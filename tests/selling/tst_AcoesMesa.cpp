// The actions on a whole table or tab sale: the enabled-action rule by status on both screens; reopen,
// release and cancel (with and without items), each also on a sale another terminal changed after the
// map read it; the deletion of a sale without items and its dependent rows; payment through the chooser
// and the closing screen; and the doors to the screens not written yet.
#include "AcoesMesa.h"
#include "ConfigArquivo.h"
#include "FechamentoVenda.h"
#include "FixtureApp.h"
#include "MapaTeste.h"
#include "PagamentoAntecipado.h"
#include "frmControleMesa.h"
#include "frmFechamentoMesaComanda.h"
#include "frmLancamentosProdutos.h"
#include "frmMemo.h"
#include "frmMenu.h"

#include <Abortar.h>
#include <PastaPrograma.h>
#include <VOZaPosPrinter.h>
#include <VOZaPosPrinterTipos.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QRadioButton>

#include <memory>
#include <set>

namespace {

using acoesmesa::TTela;
using mapateste::NovoMapa;
using mapateste::Selecionar;
using testsupport::RespondedorTeste;

// The notice expected when advance payments open through the provisional implementation. The
// comparison is on the whole text, so a change of wording in the program has to be made here as
// well.
const QString kModulo = QStringLiteral("Módulo ainda não disponível nesta versão.");
// The one refusal shared by reopening, releasing and both kinds of cancelling when the stored sale
// no longer matches what the map read. The tests tell a refusal from a success by this exact text.
const QString kAlterada = QStringLiteral("A situação desta venda foi alterada em outro terminal!");

// Fixture with one sale for each situation the actions distinguish, plus a second database
// connection that plays the other terminal. The tests address its rows by literal number, so a
// change to the seed data affects nearly all of them.
class Acoes : public TesteAppMenu {
protected:
    void SetUp() override
    {
        TesteAppMenu::SetUp();
        inserirEmpresa(1, QStringLiteral("BAR"));
        inserirUsuario(1, QStringLiteral("CAIXA"), QStringLiteral("c1"));
        // Sales 1 to 4 sit on tables 3, 7, 9 and 12, and sale 5 is on tab 33. ven_025 holds the
        // table's id, not its number (11 for table 3), while ven_026 holds the tab number itself.
        // In sit_001 of venda, 8 is occupied, 21 pre-closed and 1 closed; ven_015 = 1 marks the
        // closed sale still waiting for release. Sale 4 stores a total of 1.00 although its lines
        // add up to 100.00, which the payment test relies on.
        banco->executar(QStringLiteral(
            "update usuarios set b_acesso_venda_mesa = true, b_acesso_venda_comanda = true, "
            "  b_cancelamento_mesa = true, b_reabrir_mesa_comanda = true where usu_001 = 1;"
            "update empresas set numero_comanda_inicio = 1, numero_comanda_fim = 200;"
            "insert into caixa (id_empresa, id_caixa, id_situacao, terminal) values (1, 1, 4, 'T1');"
            // Table 3 occupied without items, 7 pre-closed, 9 closed and waiting to be released, 12 occupied
            // with items; tab 33 open with an advance payment.
            "insert into mesa (emp_001, mes_001, mes_002, mes_003, sit_001) values "
            "  (1, 11, 'MESA 03', 3, 4), (1, 14, 'MESA 07', 7, 4), (1, 15, 'MESA 09', 9, 4), (1, 12, 'MESA 12', 12, 4);"
            "insert into materiais (emp_001, mat_001, mat_003) values (1, 1, 'CERVEJA'), (1, 2, 'PORCAO') "
            "  on conflict do nothing;"
            "insert into venda (emp_001, ven_001, ven_024, ven_025, ven_026, sit_001, ven_015, ven_009, ven_029, "
            "  dat_001_1) values "
            "  (1, 1, 'M', 11, null, 8, 0, 0, 1, localtimestamp), (1, 2, 'M', 14, null, 21, 0, 50.00, 2, localtimestamp), "
            "  (1, 3, 'M', 15, null, 1, 1, 60.00, 3, localtimestamp), (1, 4, 'M', 12, null, 8, 0, 1.00, 4, localtimestamp), "
            "  (1, 5, 'C', null, 33, 8, 0, 100.00, 5, localtimestamp);"
            "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001) values "
            "  (1, 2, 1, 1, 5, 10.00, 50.00, 4), (1, 4, 1, 1, 4, 10.00, 40.00, 4), (1, 4, 2, 2, 1, 60.00, 60.00, 4), "
            "  (1, 5, 1, 2, 1, 100.00, 100.00, 4);"
            "insert into venda_pag_antecipado (id_venda, id_empresa, valor, id_situacao) values (5, 1, 30.00, 4)"));
        abrirMenuComoCaixa();
        // A connection of its own, so that a change made through it reaches the map's code only by
        // way of the database, as it would from another machine.
        outro = banco->novaConexao(QStringLiteral("outro_terminal"));
        // Stands in for the item-entry window: it counts the opening and closes at once. Reopening
        // a sale leads there, so without a handler the modal window would have nobody to answer
        // it.
        plat::RegistrarManipuladorModal(QStringLiteral("TfrmLancamentosProdutos"), [this](QDialog*) {
            ++janelas;
            return int(QDialog::Rejected);
        });
    }

    void TearDown() override
    {
        // Released by hand before the base class tears down. As a member of the derived class it
        // would otherwise still be open while the base TearDown runs.
        outro.reset();
        TesteAppMenu::TearDown();
    }

    // Builds a map that reads the floor at this moment, so the rows a test needs must be written
    // before the call. With comanda it shows tabs instead of tables.
    std::unique_ptr<TfrmControleMesa> novoMapa(bool comanda = false)
    {
        auto m = NovoMapa();
        if (comanda) {
            // setChecked does not emit clicked, so the click handler is called by hand on the next
            // line. rbMesaClick is the one used for the tab button too.
            m->rbComanda->setChecked(true);
            m->rbMesaClick();
        }
        return m;
    }

    // Looks an action up by object name among all descendants, so the same call works on the map
    // and on a dialog that received copies. The result is null when the name is not there.
    static QAction* acao(QWidget& w, const char* nome) { return w.findChild<QAction*>(QString::fromLatin1(nome)); }

    // What another terminal does after the map read the floor.
    void noOutro(const QString& sql)
    {
        // An empty string means that the other terminal stays idle. This lets the case tables use
        // "" for the undisturbed run.
        if (sql.isEmpty())
            return;
        plat::Consulta q(outro.get());
        q.definirSQL(sql);
        q.executar();
    }

    // Answers the justification window with the given text and counts how often it came up. The
    // optional antes runs while that window is open, after the question was answered and before
    // the text is confirmed, which is where a case can slip in a late change by the other
    // terminal.
    void justificar(const QString& texto, std::function<void()> antes = {})
    {
        plat::RegistrarManipuladorModal(QStringLiteral("TfrmMemo"), [this, texto, antes](QDialog* d) {
            ++justificativas;
            if (antes)
                antes();
            // The cast rests on the class name the handler was registered under; the handler is
            // handed a plain QDialog.
            auto* f = static_cast<TfrmMemo*>(d);
            f->Memo1->setPlainText(texto);
            // Confirms through the form's own button handler, so that the form sets the result
            // returned on the next line, as it would for a user.
            f->btConfirmaClick();
            return f->result();
        });
    }

    // Reads a single value as std::string, which compares directly with the literals in the tests
    // and prints readably when an expectation fails.
    std::string v(const QString& sql) { return banco->valor(sql).toStdString(); }

    std::unique_ptr<plat::Conexao> outro;
    int janelas = 0;
    int justificativas = 0;
};

// ---- the enabled actions -------------------------------------------------------------------------------

TEST(RegraAcoes, AcoesPorStatus)
{
    // Every name the rule decides on, 25 in all. Each case is checked against the whole list, so
    // an action wrongly left on is caught as well as one wrongly left off. A new action has to be
    // added here to be covered.
    const QStringList todas = {
        "acAberturaDeMesa", "acPreFechamentoImprimir", "acPreFechamentoImprimir1", "acFecharMesa", "acFecharMesa1",
        "acEnviarCozinha", "acPagamentoAntecipado", "acJuntarMesas", "acPesquisarItem", "acAlteraPessoas",
        "acInsereProdutoFracionado", "acTranferenciaMesa", "acReabrirMesa", "acCancelaMesa", "acCancelaMesa1",
        "acReservarMesa", "acAlterarTituloMesa", "acLimparMesa", "acCancelaItem1", "acCancelaItem", "acDescontoItem",
        "acObservacaoItem", "acOpcionaisItem", "acAlterarQuantidadeItem", "acTransferenciaItem"};
    // Names that exist on the map only. For the item-entry window the rule must leave them out of
    // its result altogether, not report them as off.
    const QStringList semCopias = {"acPreFechamentoImprimir1", "acFecharMesa1", "acCancelaMesa1", "acCancelaItem1"};
    const QStringList itensAcoes = {"acCancelaItem", "acDescontoItem", "acObservacaoItem", "acOpcionaisItem",
                                    "acAlterarQuantidadeItem"};
    // What an occupied sale allows whether or not it has items. The cases add to this list the
    // item actions and the ones that depend on the sale being a table.
    const QStringList abertaBase = {"acPreFechamentoImprimir", "acPreFechamentoImprimir1", "acFecharMesa", "acFecharMesa1",
                                    "acEnviarCozinha", "acPagamentoAntecipado", "acJuntarMesas", "acPesquisarItem",
                                    "acAlteraPessoas", "acInsereProdutoFracionado", "acCancelaMesa", "acCancelaMesa1",
                                    "acReservarMesa", "acAlterarTituloMesa"};
    struct Caso {
        const char* nome;
        int status;  // -1: the map has no rows
        const char* tipo;
        bool itens;
        bool lancando;
        TTela tela;
        QStringList ligadas;
    };
    // On a free table the copies acCancelaMesa1 and acCancelaItem1 are on while acCancelaMesa and
    // acCancelaItem are off. A copy therefore cannot simply take over the state of the action it
    // is named after.
    const QStringList livre = {"acAberturaDeMesa", "acPreFechamentoImprimir", "acPreFechamentoImprimir1", "acFecharMesa",
                               "acFecharMesa1", "acCancelaMesa1", "acReservarMesa", "acCancelaItem1"};
    const QStringList fechada = {"acPreFechamentoImprimir", "acPreFechamentoImprimir1", "acFecharMesa", "acFecharMesa1",
                                 "acReabrirMesa", "acCancelaMesa", "acCancelaMesa1", "acAlterarTituloMesa"};
    // Neighbouring cases differ in one input, to show what it decides. With items on the map,
    // lancando takes away only acTransferenciaItem, and a tab loses that one and
    // acTranferenciaMesa. The reserved case passes items and still equals the free one, so items
    // do not count there. The occupied window without items has the 14 names of abertaBase less
    // its 3 copies, which leaves 11.
    const Caso casos[] = {
        {"sem linhas", -1, "M", false, false, TTela::Mapa, {}},
        {"livre", 4, "M", false, false, TTela::Mapa, livre},
        {"reservada", 19, "M", true, false, TTela::Mapa, livre},
        {"ocupada sem itens", 8, "M", false, false, TTela::Mapa, abertaBase + QStringList{"acTranferenciaMesa"}},
        {"ocupada com itens", 8, "M", true, false, TTela::Mapa,
         abertaBase + itensAcoes + QStringList{"acTranferenciaMesa", "acCancelaItem1", "acTransferenciaItem"}},
        {"ocupada, itens na lista de trabalho", 8, "M", true, true, TTela::Mapa,
         abertaBase + itensAcoes + QStringList{"acTranferenciaMesa", "acCancelaItem1"}},
        {"comanda com itens", 8, "C", true, false, TTela::Mapa, abertaBase + itensAcoes + QStringList{"acCancelaItem1"}},
        {"pré-fechada", 21, "M", true, false, TTela::Mapa, fechada},
        {"à espera da liberação", 15, "M", true, false, TTela::Mapa, {"acLimparMesa"}},
        // The item-entry window: no right-pane copies, and sending on for no rows, free and reserved.
        {"janela sem linhas", -1, "M", false, false, TTela::Lancamentos, {"acEnviarCozinha"}},
        {"janela livre", 4, "M", false, false, TTela::Lancamentos,
         {"acAberturaDeMesa", "acPreFechamentoImprimir", "acFecharMesa", "acReservarMesa", "acEnviarCozinha"}},
        {"janela ocupada", 8, "C", false, false, TTela::Lancamentos,
         {"acPreFechamentoImprimir", "acFecharMesa", "acEnviarCozinha", "acPagamentoAntecipado", "acJuntarMesas",
          "acPesquisarItem", "acAlteraPessoas", "acInsereProdutoFracionado", "acCancelaMesa", "acReservarMesa",
          "acAlterarTituloMesa"}},
        {"janela pré-fechada", 21, "M", false, false, TTela::Lancamentos,
         {"acPreFechamentoImprimir", "acFecharMesa", "acReabrirMesa", "acCancelaMesa", "acAlterarTituloMesa"}},
        {"janela à espera da liberação", 15, "M", false, false, TTela::Lancamentos, {"acLimparMesa"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TLinhaMapa l;
        l.status = c.status;
        l.tipo_venda = QString::fromLatin1(c.tipo);
        // A status of -1 becomes a null row, which is how the rule is told that the map is empty.
        // In that case the sale type filled in above plays no part.
        const auto r = acoesmesa::AcoesHabilitadas(c.status < 0 ? nullptr : &l, c.itens, c.lancando, c.tela);
        const std::set<QString> esperadas(c.ligadas.cbegin(), c.ligadas.cend());
        for (const QString& nome : todas) {
            const bool copia = semCopias.contains(nome);
            if (c.tela == TTela::Lancamentos && copia) {
                EXPECT_FALSE(r.contains(nome)) << nome.toStdString();
                continue;
            }
            // Presence is asserted before the value is read, because value() returns false for a
            // missing name and an action the rule forgot would pass as correctly off.
            ASSERT_TRUE(r.contains(nome)) << nome.toStdString();
            EXPECT_EQ(r.value(nome), esperadas.count(nome) > 0) << nome.toStdString();
        }
    }
    // Any other status leaves every action as it was.
    TLinhaMapa outra;
    outra.status = 2;
    // An empty result is not the same as every name set to false: it gives the screen nothing to
    // apply, so the actions keep their state.
    EXPECT_TRUE(acoesmesa::AcoesHabilitadas(&outra, true, false, TTela::Mapa).isEmpty());
}

// Checks the rule on the real screen: selecting a row must set the actions from what the database
// holds for that sale. One map serves all the table cases, so each selection also has to undo what
// the previous one switched on.
TEST_F(Acoes, MapaAplicaARegraEMantemDesligadoOQueNaoFoiEscrito)
{
    auto m = novoMapa();
    // Table 9 is stored as status 1 with ven_015 = 1, yet it must offer acLimparMesa alone among
    // the actions checked, as the rule does for its status 15. The map's status is thus not just a
    // copy of sit_001.
    const struct {
        int nro;
        std::set<std::string> ligadas;
    } casos[] = {
        {12, {"acFecharMesa", "acFecharMesa1", "acPagamentoAntecipado", "acCancelaMesa", "acCancelaMesa1",
              "acTranferenciaMesa", "acReservarMesa", "acCancelaItem", "acCancelaItem1"}},
        {7, {"acFecharMesa", "acFecharMesa1", "acReabrirMesa", "acCancelaMesa", "acCancelaMesa1"}},
        {9, {"acLimparMesa"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nro);
        Selecionar(*m, c.nro);
        // Names outside a case's set must be off, not merely unlisted. For table 7 this covers
        // acLimparMesa and the item actions, for instance.
        for (const char* nome : {"acFecharMesa", "acFecharMesa1", "acPagamentoAntecipado", "acCancelaMesa",
                                 "acCancelaMesa1", "acTranferenciaMesa", "acReservarMesa", "acReabrirMesa",
                                 "acLimparMesa", "acCancelaItem", "acCancelaItem1"})
            EXPECT_EQ(acao(*m, nome)->isEnabled(), c.ligadas.count(nome) > 0) << nome;
    }
    // Split items, add-ons and notes follow the rule as well: on for an occupied table with items, off
    // on a pre-closed one.
    for (const int nro : {12, 7}) {
        SCOPED_TRACE(nro);
        Selecionar(*m, nro);
        for (const char* nome : {"acOpcionaisItem", "acObservacaoItem", "acInsereProdutoFracionado"})
            EXPECT_EQ(acao(*m, nome)->isEnabled(), nro == 12) << nome;
    }
    // F8 is off on a tab.
    auto n = novoMapa(true);
    // Sale 5 is occupied and has an item, so being a tab is the only reason for acTranferenciaMesa
    // to be off; acJuntarMesas stays on for it.
    Selecionar(*n, 33);
    EXPECT_FALSE(acao(*n, "acTranferenciaMesa")->isEnabled());
    EXPECT_TRUE(acao(*n, "acJuntarMesas")->isEnabled());
}

// ---- reopen and release --------------------------------------------------------------------------------------

TEST_F(Acoes, ReabrirMesaOuComandaAlteradaEmOutroTerminal)
{
    // The seed data has no pre-closed tab. Sale 6 on tab 40 supplies one, so that the question can
    // be checked with the word for a tab too.
    banco->executar(QStringLiteral("insert into venda (emp_001, ven_001, ven_024, ven_026, sit_001, ven_015, ven_009, "
                                   "dat_001_1) values (1, 6, 'C', 40, 21, 0, 0, localtimestamp)"));
    // The statement in outro runs after the row is selected and before the question is answered.
    // In the last case the stored status ends at 8, just as after a normal reopening, so only the
    // message and the window count show that this terminal was refused.
    const struct {
        const char* nome;
        bool comanda;
        int nro;
        int venda;
        const char* outro;
        bool sim;
        const char* situacao;  // afterwards
    } casos[] = {
        {"mesa", false, 7, 2, "", true, "8"},
        {"comanda", true, 40, 6, "", true, "8"},
        {"não", false, 7, 2, "", false, "21"},
        {"fechada por outro terminal", false, 7, 2, "update venda set sit_001 = 1 where ven_001 = 2", true, "1"},
        {"reaberta por outro terminal", false, 7, 2, "update venda set sit_001 = 8 where ven_001 = 2", true, "8"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Puts both sales back to pre-closed, since the cases before may have left them at 8 or 1.
        // It must come before the map is built, or the map would read the old status.
        banco->executar(QStringLiteral("update venda set sit_001 = 21 where ven_001 in (2, 6)"));
        janelas = 0;
        RespondedorTeste r;
        auto m = novoMapa(c.comanda);
        // From here the map holds the row as pre-closed. The change on the next line makes that
        // copy stale, which is the situation under test.
        Selecionar(*m, c.nro);
        noOutro(QString::fromLatin1(c.outro));
        // The answer is queued in advance because Executar does not return until its modal
        // question has been dealt with.
        r.responderProxima(c.sim);
        const bool alterada = *c.outro != '\0';
        if (alterada)
            r.esperar();
        TfrmControleMesa::Executar(m->acReabrirMesa);
        const QString palavra = c.comanda ? QStringLiteral("comanda") : QStringLiteral("mesa");
        QStringList esperadas{QStringLiteral("A %1 encontra-se fechada, deseja reabrir a %1 selecionada?").arg(palavra)};
        if (alterada)
            esperadas << kAlterada;
        EXPECT_EQ(r.textos(), esperadas);
        // After a refusal the status is the one the other terminal wrote. For the sale closed
        // there it stays 1, where an unconditional write would have turned it back to 8.
        EXPECT_EQ(v(QStringLiteral("select sit_001 from venda where ven_001 = %1").arg(c.venda)), c.situacao);
        // The item window follows only a reopening of this terminal.
        EXPECT_EQ(janelas, c.sim && !alterada ? 1 : 0);
    }
}

TEST_F(Acoes, LiberarMesaAlteradaEmOutroTerminal)
{
    // Releasing changes ven_015 from 1 to 0 and leaves the status at 1. The second case ends with
    // the same 1|0 as the first, so the message alone tells them apart. In the third, 2|1 shows
    // that the flag of a sale cancelled elsewhere was not touched.
    const struct {
        const char* nome;
        const char* outro;
        bool mensagem;
        const char* depois;  // sit_001|ven_015
    } casos[] = {
        {"liberada aqui", "", false, "1|0"},
        {"liberada no outro", "update venda set ven_015 = 0 where ven_001 = 3", true, "1|0"},
        {"cancelada no outro", "update venda set sit_001 = 2 where ven_001 = 3", true, "2|1"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Restores the closed sale waiting for release before each map is built; without this,
        // table 9 would no longer be on the map after the first case.
        banco->executar(QStringLiteral("update venda set sit_001 = 1, ven_015 = 1 where ven_001 = 3"));
        RespondedorTeste r;
        auto m = novoMapa();
        Selecionar(*m, 9);
        noOutro(QString::fromLatin1(c.outro));
        r.responderProxima(true);
        if (c.mensagem)
            r.esperar();
        TfrmControleMesa::Executar(m->acLimparMesa);
        QStringList esperadas{QStringLiteral("Deseja liberar esta mesa?")};
        if (c.mensagem)
            esperadas << kAlterada;
        EXPECT_EQ(r.textos(), esperadas);
        EXPECT_EQ(v(QStringLiteral("select concat_ws('|', sit_001, ven_015) from venda where ven_001 = 3")), c.depois);
        // Either way the map is read again: the cell is gone.
        EXPECT_LT(m->qrVendaMesa->localizar(9, QStringLiteral("M")), 0);
    }
}

// ---- cancel ------------------------------------------------------------------------------------------------------

TEST_F(Acoes, CancelarComItensAlteradaEmOutroTerminal)
{
    // The other terminal can step in at two points: before the question, or while the
    // justification is being typed. The last case is refused although the status is still 8, so
    // the advance payment has to be looked for after the text is confirmed. A sale that was merely
    // pre-closed meanwhile can still be cancelled.
    const struct {
        const char* nome;
        const char* outro;      // after the map read the floor
        const char* noDialogo;  // while the justification is typed
        bool cancelada;
    } casos[] = {
        {"cancelada", "", "", true},
        {"pré-fechada no outro: ainda pode", "update venda set sit_001 = 21 where ven_001 = 4", "", true},
        {"fechada no outro", "update venda set sit_001 = 1 where ven_001 = 4", "", false},
        {"pagamento antecipado enquanto se justifica", "",
         "insert into venda_pag_antecipado (id_venda, id_empresa, valor, id_situacao) values (4, 1, 5.00, 4)", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Undoes the previous case in all three tables: the payment, the status with its
        // justification, and the status of the lines. A payment left behind would block the next
        // cancellation.
        banco->executar(QStringLiteral("delete from venda_pag_antecipado where id_venda = 4;"
                                       "update venda set sit_001 = 8, ven_027 = null where ven_001 = 4;"
                                       "update vendaitem set sit_001 = 4 where ven_001 = 4"));
        RespondedorTeste r;
        auto m = novoMapa();
        Selecionar(*m, 12);
        noOutro(QString::fromLatin1(c.outro));
        // Taken after the other terminal's change, so the refusal is measured against what that
        // terminal left: 1 for the sale closed there, 8 for the one that only received a payment.
        const std::string situacaoOutro = v(QStringLiteral("select sit_001 from venda where ven_001 = 4"));
        justificativas = 0;
        const QString sqlDialogo = QString::fromLatin1(c.noDialogo);
        justificar(QStringLiteral("CLIENTE DESISTIU"), [this, sqlDialogo] { noOutro(sqlDialogo); });
        r.responderProxima(true);
        r.esperar();
        TfrmControleMesa::Executar(m->acCancelaMesa);
        const QStringList esperadas{QStringLiteral("Deseja cancelar esta mesa?"),
                                    c.cancelada ? QStringLiteral("Venda cancelada com sucesso!") : kAlterada};
        EXPECT_EQ(r.textos(), esperadas);
        // The justification is asked for even in the refused cases, as the refusal comes only
        // after it has been typed.
        EXPECT_EQ(justificativas, 1);
        if (c.cancelada) {
            // The sale keeps its row and records status 2, the user who cancelled (1) and the
            // reason typed.
            EXPECT_EQ(v(QStringLiteral("select concat_ws('|', sit_001, usu_001_3, trim(ven_027)) from venda where ven_001 = 4")),
                      "2|1|CLIENTE DESISTIU");
            // The distinct list collapses to a single 2 only if both lines were cancelled. One
            // line left behind would give "2,4".
            EXPECT_EQ(v(QStringLiteral("select string_agg(distinct sit_001::text, ',') from vendaitem where ven_001 = 4")), "2");
            EXPECT_LT(m->qrVendaMesa->localizar(12, QStringLiteral("M")), 0);
        } else {
            // Nothing written: the sale and its lines as the other terminal left them.
            EXPECT_EQ(v(QStringLiteral("select sit_001 from venda where ven_001 = 4")), situacaoOutro);
            EXPECT_EQ(v(QStringLiteral("select string_agg(distinct sit_001::text, ',') from vendaitem where ven_001 = 4")), "4");
        }
    }
}

TEST_F(Acoes, CancelarComItensPedeSupervisorSemODireito)
{
    // The right is withdrawn after SetUp has already opened the menu, so the prompt expected below
    // depends on the right being read from the table later than that.
    banco->executar(QStringLiteral("update usuarios set b_cancelamento_mesa = false where usu_001 = 1"));
    int prompts = 0;
    // Plays a supervisor who does not authorise. The cancellation must end there, with the sale
    // still at 8.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmConfirmacaoSenha"), [&](QDialog*) {
        ++prompts;
        return int(QDialog::Rejected);
    });
    RespondedorTeste r;
    auto m = novoMapa();
    Selecionar(*m, 12);
    r.responderProxima(true);
    TfrmControleMesa::Executar(m->acCancelaMesa);
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(justificativas, 0);
    EXPECT_EQ(v(QStringLiteral("select sit_001 from venda where ven_001 = 4")), "8");
}

TEST_F(Acoes, CancelarComPagamentoAntecipadoRecusadoAntesDaPergunta)
{
    RespondedorTeste r;
    // Only a message is prepared, with no answer queued: the refusal has to come in place of the
    // question. The single text in the list below confirms that nothing was asked first.
    r.esperar();
    auto m = novoMapa(true);
    Selecionar(*m, 33);
    TfrmControleMesa::Executar(m->acCancelaMesa);
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("A venda não pode ser cancelada pois já recebeu pagamento!")});
    EXPECT_EQ(v(QStringLiteral("select sit_001 from venda where ven_001 = 5")), "8");
}

// A sale without items is deleted, not marked as cancelled. Its payment row has id_situacao 2, a
// reversed one, and so does not stand in the way, while a row with 4 does. Rows that belong to the
// sale go with it, and register entries are only detached from it.
TEST_F(Acoes, CancelarSemItensExcluiAVendaESeusDependentes)
{
    // A reversed advance payment (its entry and its reversal in the register) and a stray add-on row.
    banco->executar(QStringLiteral(
        "insert into caixaitem (id_empresa, id_caixa, item, tipo_movimento, classificacao, valor, id_venda, antecipado) "
        "  values (1, 1, 1, 'E', 'V', 20.00, 1, true), (1, 1, 2, 'S', 'E', 20.00, 1, true), "
        "  (1, 1, 3, 'E', 'V', 30.00, 5, true);"
        "insert into venda_pag_antecipado (id_venda, id_empresa, valor, id_situacao, id_caixa, id_caixaitem) "
        "  values (1, 1, 20.00, 2, 1, 1);"
        "insert into vendaitemopcional (id_empresa, id_venda, id_vendaitem, id_opcional) values (1, 1, 1, 1), (1, 4, 1, 1)"));
    RespondedorTeste r;
    auto m = novoMapa();
    Selecionar(*m, 3);
    r.responderProxima(true);
    r.esperar();
    TfrmControleMesa::Executar(m->acCancelaMesa);
    EXPECT_EQ(r.textos(), (QStringList{QStringLiteral("Deseja cancelar esta mesa?"), QStringLiteral("Venda cancelada com sucesso!")}));
    // No right and no justification asked.
    EXPECT_EQ(justificativas, 0);
    // The row itself must be gone. A cancellation of the other kind would leave it there with
    // status 2.
    EXPECT_EQ(v(QStringLiteral("select count(*) from venda where ven_001 = 1")), "0");
    EXPECT_EQ(v(QStringLiteral("select count(*) from vendaitemopcional where id_venda = 1")), "0");
    EXPECT_EQ(v(QStringLiteral("select count(*) from venda_pag_antecipado where id_venda = 1")), "0");
    // The register keeps its entries, pointing at no sale; other sales keep theirs.
    EXPECT_EQ(v(QStringLiteral("select string_agg(concat(item, ':', coalesce(id_venda, 0)), ',' order by item) from caixaitem")),
              "1:0,2:0,3:5");
    // This row has the same id_vendaitem (1) as the deleted one and differs only by sale, so it
    // would be lost if the deletion went by the item number alone.
    EXPECT_EQ(v(QStringLiteral("select count(*) from vendaitemopcional where id_venda = 4")), "1");
    EXPECT_LT(m->qrVendaMesa->localizar(3, QStringLiteral("M")), 0);
}

TEST_F(Acoes, CancelarSemItensAlteradaEmOutroTerminal)
{
    // In all three cases the map still believes table 3 to be occupied and empty. A status change
    // elsewhere stops the cancellation, but an item launched elsewhere only changes its course:
    // the justification is asked for and the sale ends as 2 instead of being deleted.
    const struct {
        const char* nome;
        const char* outro;
        bool comItens;  // the cancellation goes on as one with items
        const char* depois;
    } casos[] = {
        {"cancelada no outro", "update venda set sit_001 = 2 where ven_001 = 1", false, "2"},
        {"fechada no outro", "update venda set sit_001 = 1 where ven_001 = 1", false, "1"},
        {"item lançado no outro",
         "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001) values "
         "(1, 1, 1, 1, 1, 10.00, 10.00, 4)",
         true, "2"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // An update is enough to restore sale 1, because none of these cases deletes its row. The
        // item from the last case has to go, or the map would see a sale with items.
        banco->executar(QStringLiteral("delete from vendaitem where ven_001 = 1; update venda set sit_001 = 8 where ven_001 = 1"));
        RespondedorTeste r;
        justificativas = 0;
        justificar(QStringLiteral("ERRO"));
        auto m = novoMapa();
        Selecionar(*m, 3);
        noOutro(QString::fromLatin1(c.outro));
        r.responderProxima(true);
        r.esperar();
        TfrmControleMesa::Executar(m->acCancelaMesa);
        const QStringList esperadas{QStringLiteral("Deseja cancelar esta mesa?"),
                                    c.comItens ? QStringLiteral("Venda cancelada com sucesso!") : kAlterada};
        EXPECT_EQ(r.textos(), esperadas);
        EXPECT_EQ(justificativas, c.comItens ? 1 : 0);
        EXPECT_EQ(v(QStringLiteral("select sit_001 from venda where ven_001 = 1")), c.depois);
    }
}

// The gap between the map's item check and the deletion: an item (or an advance payment) that comes in
// between keeps the sale.
TEST_F(Acoes, ExclusaoSemItensReconfereSobATrava)
{
    // The line is inserted with status 2, the one cancelled lines get, and still counts as an
    // item. What decides is whether the sale has any line at all, not whether one is active.
    banco->executar(QStringLiteral("insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, "
                                   "sit_001) values (1, 1, 1, 1, 1, 10.00, 10.00, 2)"));
    EXPECT_EQ(acoesmesa::ExcluirVendaSemItens(1), acoesmesa::TExclusao::ComItens);
    // With the line gone, the active payment (id_situacao 4) is the only obstacle left, and it
    // yields a different answer from the one for items.
    banco->executar(QStringLiteral("delete from vendaitem where ven_001 = 1;"
                                   "insert into venda_pag_antecipado (id_venda, id_empresa, valor, id_situacao) values (1, 1, 1.00, 4)"));
    EXPECT_EQ(acoesmesa::ExcluirVendaSemItens(1), acoesmesa::TExclusao::Alterada);
    EXPECT_EQ(v(QStringLiteral("select count(*) from venda where ven_001 = 1")), "1");
    // A sale that does not exist is reported as changed, the same answer as for one that may no
    // longer be deleted. That fits a sale another terminal has already removed.
    EXPECT_EQ(acoesmesa::ExcluirVendaSemItens(99), acoesmesa::TExclusao::Alterada);
}

// ---- payment -------------------------------------------------------------------------------------------------------

class TelaFalsa : public IFechamentoVenda {
public:
    // Keeps a reference to the fixture's database, which therefore has to outlive this object.
    explicit TelaFalsa(testsupport::BancoTeste& b) : banco(b) {}
    // Takes the place of the closing screen: it notes which sale it was opened for and returns
    // false without touching it.
    bool Abrir(QWidget*, int id_venda) override
    {
        abertas << id_venda;
        // The total is read at the moment of opening, not after the action has ended, so it proves
        // that the recomputed value was already stored when the closing screen got control.
        total = banco.valor(QStringLiteral("select ven_009 from venda where ven_001 = %1").arg(id_venda));
        return false;
    }
    testsupport::BancoTeste& banco;
    QList<int> abertas;
    QString total;
};

TEST_F(Acoes, PagamentoPeloEscolhedorComOTotalRecalculado)
{
    TelaFalsa tela(*banco);
    // The screen is replaced globally by a pointer to a local object. The previous one is kept and
    // put back at the end of the test, before that object goes out of scope.
    IFechamentoVenda* anterior = DefinirFechamentoVenda(&tela);
    int escolhas = 0;
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmFechamentoMesaComanda"), [&](QDialog* d) {
        ++escolhas;
        auto* f = static_cast<TfrmFechamentoMesaComanda*>(d);
        // Goes through the chooser's own button handler, so the result it returns is the one that
        // lets the payment continue.
        f->btImprimirClick();
        return f->result();
    });
    RespondedorTeste r;
    auto m = novoMapa();
    Selecionar(*m, 12);
    TfrmControleMesa::Executar(m->acFecharMesa);
    EXPECT_EQ(escolhas, 1);
    // Selecting table 12 must lead to sale 4. The total expected with it is 4 x 10.00 plus 1 x
    // 60.00, which gives 100.00.
    EXPECT_EQ(tela.abertas, QList<int>{4});
    // The stale 1,00 of the row was recomputed from the lines before the closing screen read it.
    EXPECT_EQ(tela.total, QStringLiteral("100.00"));

    // The chooser cancelled: no closing screen.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmFechamentoMesaComanda"), [&](QDialog* d) {
        static_cast<TfrmFechamentoMesaComanda*>(d)->btFecharClick();
        return int(QDialog::Rejected);
    });
    TfrmControleMesa::Executar(m->acFecharMesa);
    // Still the one opening from the first run; the cancelled chooser added none.
    EXPECT_EQ(tela.abertas.size(), 1);
    DefinirFechamentoVenda(anterior);
}

// With the bill-first setting an occupied table's bill prints and the sale is pre-closed before the
// closing screen opens; a pre-closed one is not printed again.
TEST_F(Acoes, PagamentoComContaPrimeiro)
{
    // The settings are written to the program's configuration file before any map is created, so
    // they are in place when the payment action runs.
    const QString cfg = plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML"));
    GravarConfigLogico(QStringLiteral("CKEXIGEPREFECHAMENTOMESA"), true, cfg);
    GravarConfigInteiro(QStringLiteral("CXMODOIMPCAIXA"), 1, cfg);
    const QString saida = QDir(pasta()).filePath(QStringLiteral("caixa.prn"));
    const QString arquivo = TfrmMenu::ArquivoImpressora(QStringLiteral("CAIXA"));
    GravarConfigInteiro(QStringLiteral("MODELO"), int(TVOZaPosPrinterModelo::ppTexto), arquivo);
    // Sends the receipt printer's output to a file in the test's folder, in the plain-text model.
    // Whether a bill was printed then comes down to whether that file exists.
    GravarConfigTexto(QStringLiteral("PORTA"), QStringLiteral("FILE:") + saida, arquivo);
    GravarConfigInteiro(QStringLiteral("COLUNAS"), 48, arquivo);
    TelaFalsa tela(*banco);
    IFechamentoVenda* anterior = DefinirFechamentoVenda(&tela);
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmFechamentoMesaComanda"), [&](QDialog* d) {
        auto* f = static_cast<TfrmFechamentoMesaComanda*>(d);
        f->btImprimirClick();
        return f->result();
    });
    for (int nro : {12, 7}) {
        SCOPED_TRACE(nro);
        // Removes the bill of the pass before. Otherwise the one printed for table 12 would still
        // be found when table 7 is checked.
        QFile::remove(saida);
        RespondedorTeste r;
        auto m = novoMapa();
        Selecionar(*m, nro);
        TfrmControleMesa::Executar(m->acFecharMesa);
        // The printer is deactivated before the output file is looked at, and so that the next
        // pass does not begin with it still active.
        menu->VOZaPosPrinter1->Desativar();
        const int venda = nro == 12 ? 4 : 2;
        ASSERT_EQ(tela.abertas.last(), venda);
        // Both sales end at 21, but sale 4 had to move there from 8 while sale 2 already was. The
        // status alone cannot show the difference, so the next check looks at the file.
        EXPECT_EQ(v(QStringLiteral("select sit_001 from venda where ven_001 = %1").arg(venda)), "21");
        EXPECT_EQ(QFile::exists(saida), nro == 12);
    }
    DefinirFechamentoVenda(anterior);
}

// ---- the item-entry window's copies --------------------------------------------------------------------------------

TEST_F(Acoes, CopiasDaJanelaDeLancamentoComSeuEncerramento)
{
    RespondedorTeste r;
    auto m = novoMapa(true);
    Selecionar(*m, 33);
    // An empty dialog takes the place of the item-entry window. Every action found in it below
    // must therefore have been put there by LigarJanelaLancamentos.
    plat::TDialogo janela;
    acoesmesa::LigarJanelaLancamentos(*m, janela);
    int fechamentos = 0;
    // rejected is emitted when the dialog is dismissed, so counting it tells whether an action
    // also closed its window.
    QObject::connect(&janela, &QDialog::rejected, [&] { ++fechamentos; });
    // The pointers are asserted here because acao returns null for an unknown name and the lines
    // below use some of them directly.
    for (const char* nome : {"acPreFechamentoImprimir", "acFecharMesa", "acTranferenciaMesa", "acJuntarMesas",
                             "acPagamentoAntecipado", "acCancelaMesa", "acReservarMesa"})
        ASSERT_TRUE(acao(janela, nome)) << nome;
    EXPECT_EQ(acao(janela, "acFecharMesa")->shortcut(), QKeySequence(Qt::Key_F6));

    // The refusal for an advance payment keeps the window open.
    r.esperar();
    // Triggers the copy in the dialog, not the map's action, since the closing behaviour belongs
    // to the copy.
    acao(janela, "acCancelaMesa")->trigger();
    EXPECT_EQ(fechamentos, 0);
    // No to the question: the window closes.
    Selecionar(*m, 33);
    // Turns the payment into a reversed one so that the refusal no longer applies and the question
    // is reached. The change comes after the selection, so the check has to consult the database
    // when the action runs.
    banco->executar(QStringLiteral("update venda_pag_antecipado set id_situacao = 2 where id_venda = 5"));
    r.responderProxima(false);
    acao(janela, "acCancelaMesa")->trigger();
    EXPECT_EQ(fechamentos, 1);
    // Answering no closes the window but leaves the sale as it was.
    EXPECT_EQ(v(QStringLiteral("select sit_001 from venda where ven_001 = 5")), "8");
}

// ---- the doors to the other screens -----------------------------------------------------------------------------------

TEST_F(Acoes, TelasAindaNaoEscritas)
{
    // The provisional implementation shows the notice and nothing else here. It is local to the
    // test, so the previous one is restored as soon as this part is done.
    TPagamentoAntecipadoProvisorio provisorio;
    IPagamentoAntecipado* anterior = DefinirPagamentoAntecipado(&provisorio);
    RespondedorTeste r;
    auto m = novoMapa();
    Selecionar(*m, 12);
    // The advance payments: the notice, then the map read again (another terminal changed the total).
    noOutro(QStringLiteral("update venda set ven_009 = 77.00 where ven_001 = 4"));
    r.esperar();
    TfrmControleMesa::Executar(acao(*m, "acPagamentoAntecipado"));
    EXPECT_EQ(r.textos(), QStringList{kModulo});
    ASSERT_TRUE(m->Atual());
    // The map first read 1.00, so 77.00 can only come from reading the floor again afterwards. It
    // is also the stored value and not the sum of the lines, 100.00: this path does not recompute
    // the total.
    EXPECT_EQ(m->Atual()->valor_venda.paraTexto(), QStringLiteral("77.00"));
    DefinirPagamentoAntecipado(anterior);

    // Utilities: the menu, shown modally.
    r.limpar();
    int utilitarios = 0;
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmControleMesaUtilitarios"), [&utilitarios](QDialog*) {
        ++utilitarios;
        return int(QDialog::Rejected);
    });
    // The lookup by name is used for actions that this test does not reach through a member of the
    // form.
    TfrmControleMesa::Executar(acao(*m, "acMenu"));
    EXPECT_EQ(utilitarios, 1);
    EXPECT_TRUE(r.textos().isEmpty());

    // The PDV: its right, its register, then the screen itself, shown modally.
    int pdvs = 0;
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmPDV"), [&pdvs](QDialog*) {
        ++pdvs;
        return int(QDialog::Rejected);
    });
    // Each refused case lacks exactly one condition, so its message can only stem from that one.
    // The last case meets both and opens the screen.
    const struct {
        bool direito;
        int caixa;
        QString mensagem;  // empty: the screen opens
    } casos[] = {
        {false, 1, QStringLiteral("Acesso negado para o usuário Usuário CAIXA!")},
        {true, 0, QStringLiteral("Não existe caixa aberto para o usuário Usuário CAIXA!")},
        {true, 1, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mensagem.toStdString());
        banco->executar(QStringLiteral("update usuarios set b_acesso_venda_pdv = %1 where usu_001 = 1")
                            .arg(c.direito ? QStringLiteral("true") : QStringLiteral("false")));
        // Changes the open register in the program's global state, where 0 stands for none. The
        // last case sets it back to 1, so the test does not end with the register missing.
        Projeto.iIDCaixa = c.caixa;
        r.limpar();
        if (!c.mensagem.isEmpty())
            r.esperar();
        // The counter runs on across the cases, so each one is judged by its increase.
        const int antes = pdvs;
        TfrmControleMesa::Executar(acao(*m, "acPdv"));
        EXPECT_EQ(r.textos(), c.mensagem.isEmpty() ? QStringList() : QStringList{c.mensagem});
        EXPECT_EQ(pdvs - antes, c.mensagem.isEmpty() ? 1 : 0);
    }

    // The drawer stays shut without its setting.
    r.limpar();
    // Nothing in this test turns the drawer on. The action must then end quietly, without even a
    // message to say so.
    TfrmControleMesa::Executar(acao(*m, "acAbrirGaveta"));
    EXPECT_TRUE(r.mensagens().isEmpty());
}

}  // namespace
