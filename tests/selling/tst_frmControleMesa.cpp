// The table and tab map driven headless: what typing a number does for each kind of table and tab,
// the cells' and the right pane's amounts, the refresh that keeps the selection, the restarts of the
// map command (with another terminal changing the floor meanwhile), the rights of the two modes, the
// opening with its question and messages, and the screens the map opens.
#include "ConfigArquivo.h"
#include "BuscaProdutoLancamento.h"
#include "ControleDelivery.h"
#include "FixtureApp.h"
#include "MapaTeste.h"
#include "frmControleMesa.h"
#include "frmLancamentosProdutos.h"
#include "frmMenu.h"

#include <Abortar.h>
#include <Formatos.h>
#include <PastaPrograma.h>
#include <VOZaBAL.h>
#include <VOZaDevice.h>

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>

#include <memory>
#include <optional>

namespace {

using mapateste::NovoMapa;
using mapateste::Selecionar;
// The notice expected from the provisional delivery desk once the user's right and the open
// register have both been accepted.
const QString kModulo = QStringLiteral("Módulo ainda não disponível nesta versão.");

// Fixture that opens maps on a known floor, with a menu as their owner. The item window is not
// run: its modal handler counts it, gives the test a chance to act on it through aoAbrirJanela,
// and closes it as rejected. A test can thus see both whether a window was asked for and what its
// closing leads to.
class Mapa : public TesteAppMenu {
protected:
    void SetUp() override
    {
        TesteAppMenu::SetUp();
        inserirEmpresa(1, QStringLiteral("BAR"));
        inserirEmpresa(2, QStringLiteral("OUTRO"));
        inserirUsuario(1, QStringLiteral("CAIXA"), QStringLiteral("c1"));
        inserirUsuario(2, QStringLiteral("GARCOM"), QStringLiteral("g2"));
        // The range of 1 to 200 decides which typed tabs exist: 150 can be opened and 250 is
        // refused. Both access rights are on, so a map starts in table mode unless a test takes
        // one away.
        banco->executar(QStringLiteral(
            "update usuarios set b_acesso_venda_mesa = true, b_acesso_venda_comanda = true where usu_001 = 1;"
            "update empresas set numero_comanda_inicio = 1, numero_comanda_fim = 200;"
            "insert into caixa (id_empresa, id_caixa, id_situacao, terminal) values (1, 1, 4, 'T1')"));
        abrirMenuComoCaixa();
        // The hook is read when a window opens, not when the handler is registered, so a test may
        // set it later or change it between cases. Without a hook the window is just counted and
        // closed.
        plat::RegistrarManipuladorModal(QStringLiteral("TfrmLancamentosProdutos"), [this](QDialog* d) {
            ++janelas;
            if (aoAbrirJanela)
                aoAbrirJanela(static_cast<TfrmLancamentosProdutos*>(d));
            return int(QDialog::Rejected);
        });
        salao();
    }

    void TearDown() override
    {
        // These are globals that outlive the map. A restart left pending by one test would
        // otherwise select a cell or switch the mode in the next.
        sMesaRetorno.clear();
        sModoRetorno.clear();
        sMesaReentrada.clear();
        TesteAppMenu::TearDown();
    }

    // The floor: table 3 occupied, 5 reserved, 7 pre-closed, 9 closed and waiting to be released, 12
    // occupied, 20 free; table 30 belongs to another company; tab 33 open and tab 40 closed long ago.
    void salao()
    {
        // Runs again inside the loops, so it clears first, dependent rows before the sales and
        // tables they point to. Sales refer to tables by key, not by number: ven_025 = 11 is table
        // 3, while ven_026 holds the tab's own number. Closed sale 3 stays on the map because its
        // ven_015 is 1; closed tab 40 has 0. The cancelled item and the cancelled advance of 5.00
        // must not reach any amount.
        banco->executar(QStringLiteral(
            "delete from venda_pag_antecipado; delete from vendaitem; delete from venda; delete from mesa;"
            "insert into mesa (emp_001, mes_001, mes_002, mes_003, sit_001, nome_reserva, hora_reserva) values "
            "(1, 11, 'MESA 03', 3, 4, null, null), (1, 13, 'MESA 05', 5, 19, 'ANA', '21:30'), "
            "(1, 14, 'MESA 07', 7, 4, null, null), (1, 15, 'MESA 09', 9, 4, null, null), "
            "(1, 12, 'MESA 12', 12, 4, null, null), (1, 16, 'MESA 20', 20, 4, null, null), "
            "(2, 30, 'MESA 30', 30, 4, null, null);"
            "insert into materiais (emp_001, mat_001, mat_003) values (1, 1, 'CERVEJA'), (1, 2, 'PORCAO') "
            "on conflict do nothing;"
            "insert into venda (emp_001, ven_001, ven_024, ven_025, ven_026, sit_001, ven_015, ven_009, ven_029, "
            "ven_027, dat_001_1, nro_pessoas) values "
            "(1, 1, 'M', 11, null, 8, 0, 40.00, 1, null, localtimestamp, 2), "
            "(1, 2, 'M', 14, null, 21, 0, 50.00, 2, null, localtimestamp, 0), "
            "(1, 3, 'M', 15, null, 1, 1, 60.00, 3, null, localtimestamp, 0), "
            "(1, 4, 'M', 12, null, 8, 0, 100.00, 4, 'ANIVERSARIO', localtimestamp, 4), "
            "(1, 5, 'C', null, 33, 8, 0, 100.00, 5, 'JOAO', localtimestamp, 1), "
            "(1, 6, 'C', null, 40, 1, 0, 10.00, 6, null, localtimestamp, 0), "
            "(2, 9, 'M', 30, null, 8, 0, 10.00, 9, null, localtimestamp, 0);"
            "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001) values "
            "(1, 4, 1, 1, 4, 10.00, 40.00, 4), (1, 4, 2, 2, 1, 60.00, 60.00, 4), (1, 4, 3, 1, 1, 10.00, 10.00, 2);"
            "insert into venda_pag_antecipado (id_venda, id_empresa, valor, id_situacao) values "
            "(5, 1, 30.00, 4), (5, 1, 5.00, 2)"));
    }

    // setChecked does not emit the clicked signal, so the handler is called by hand. The one
    // handler serves both radio buttons and works out the mode from which of them is checked.
    static void modoComanda(TfrmControleMesa& m)
    {
        m.rbComanda->setChecked(true);
        m.rbMesaClick();
    }

    // Empty when the map has no current cell, so that "nothing selected" can be compared like any
    // number.
    static std::optional<int> numeroAtual(const TfrmControleMesa& m)
    {
        const TLinhaMapa* l = m.Atual();
        return l ? std::optional<int>(l->nro_mesa) : std::nullopt;
    }

    // The settings file of the terminal. Tests write to it before they create the map that is to
    // work with the new values.
    static QString cfg() { return plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML")); }

    std::string v(const QString& sql) { return banco->valor(sql).toStdString(); }
    int contar(const QString& deOnde) { return banco->valor(QStringLiteral("select count(*) from ") + deOnde).toInt(); }

    int janelas = 0;
    std::function<void(TfrmLancamentosProdutos*)> aoAbrirJanela;
};

TEST_F(Mapa, CelulasDasMesasEDasComandas)
{
    auto m = NovoMapa();
    // One cell per word, as number, status, caption and name. The statuses are 8 for occupied, 19
    // for reserved, 21 for pre-closed and 15 for waiting. The 15 is not stored anywhere in the
    // floor: the query derives it from the closed sale that still has ven_015 = 1.
    auto celulas = [&] {
        QStringList r;
        for (int i = 0; i < m->qrVendaMesa->linhas(); ++i) {
            const TLinhaMapa& l = m->qrVendaMesa->linha(i);
            r << QStringLiteral("%1:%2:%3:%4").arg(l.nro_mesa).arg(l.status).arg(l.descricao_mesa, l.nro_nome_mesa);
        }
        return r.join(QLatin1Char(' '));
    };
    // Free tables have no cell; a reserved one shows its time and the name of the reservation.
    EXPECT_EQ(celulas(), QStringLiteral("3:8:MESA 03:3 5:19:MESA 05 21:30:5 ANA 7:21:MESA 07:7 9:15:MESA 09:9 "
                                        "12:8:MESA 12:12 ANIVERSARIO"));
    QStringList estados;
    for (int i = 0; i < m->qrVendaMesa->linhas(); ++i)
        estados << m->qrVendaMesa->linha(i).desc_status;
    EXPECT_EQ(estados, (QStringList{QStringLiteral("OCUPADO"), QStringLiteral("RESERVADO"), QStringLiteral("PRÉ-FECHADO"),
                                    QStringLiteral("AGUARDANDO LIBERAÇÃO"), QStringLiteral("OCUPADO")}));
    modoComanda(*m);
    // Tab 40 is closed and does not appear, so the single open tab is left.
    EXPECT_EQ(celulas(), QStringLiteral("33:8:COMANDA 33:33 JOAO"));
    // Of the two advances the active 30.00 counts and the cancelled 5.00 does not, which leaves
    // 70.00 of the 100.00 pending.
    EXPECT_EQ(m->qrVendaMesa->linha(0).valor_antecipado.paraTexto(), QStringLiteral("30.00"));
    EXPECT_EQ(m->qrVendaMesa->linha(0).valor_pendente.paraTexto(), QStringLiteral("70.00"));
}

// Every terminal runs the map's query every 30 seconds: with sequential scans off, the planner must
// still find an index for both of its branches, so it never reads the sale history.
TEST_F(Mapa, ConsultaDoMapaServidaPorIndice)
{
    QString sql = TConsultaMapa::SQL();
    // PREPARE takes numbered parameters, so the named ones are rewritten. The word boundary keeps
    // a short name such as :emp from matching the beginning of a longer one.
    sql.replace(QRegularExpression(QStringLiteral(":flag_tx_servico\\b")), QStringLiteral("$1"));
    sql.replace(QRegularExpression(QStringLiteral(":emp\\b")), QStringLiteral("$2"));
    // "set local" lasts until the end of its transaction. Without this object the setting would
    // have no lasting effect on the explain below, and a plain "set" would carry over to later
    // statements on the connection.
    plat::Transacao t(&banco->conexao());
    // This makes sequential scans very expensive for the planner but does not forbid them. One
    // that still shows up in the plan means that no index could serve that step, however few rows
    // the test has.
    banco->executar(QStringLiteral("set local enable_seqscan = off"));
    banco->executar(QStringLiteral("prepare mapa(boolean, integer) as ") + sql);
    plat::Consulta q(&banco->conexao());
    q.definirSQL(QStringLiteral("explain execute mapa(true, 1)"));
    q.abrir();
    // Explain returns the plan one line per row; joined together, the lines can be searched as a
    // single text.
    QStringList plano;
    for (q.primeiro(); !q.fim(); q.proximo())
        plano << plat::VariantTexto(q.valor(0));
    const QString texto = plano.join(QLatin1Char('\n'));
    // The space after the table name is deliberate: without it a scan of vendaitem or
    // venda_pag_antecipado would match too.
    EXPECT_FALSE(texto.contains(QStringLiteral("Seq Scan on venda "))) << texto.toStdString();
    // Two mentions, one for each branch of the query. A single one would mean that the other
    // branch reaches the sales by a different road.
    EXPECT_EQ(texto.count(QStringLiteral("ix_venda_aberta_mapa")), 2) << texto.toStdString();
}

TEST_F(Mapa, NumeroDigitado)
{
    struct Caso {
        const char* nome;
        bool comanda;
        const char* texto;
        std::optional<bool> resposta;  // to the reservation or reopening question
        QStringList mensagens;
        int janelas;
        int vendasNovas;
        std::optional<int> selecionado;
        const char* caixa;  // the number box afterwards
    };
    // Each case starts on table 12 or tab 33. A refused number empties the box and leaves that
    // selection alone; an empty box gets the selected number back. The eleven-digit entries do not
    // fit an int and must read as nonexistent instead of wrapping round to some other number. A
    // free table and a new tab go on to the item window, but a confirmed reservation stops after
    // opening the sale.
    const Caso casos[] = {
        {"ocupada", false, "3", std::nullopt, {}, 0, 0, 3, "3"},
        {"livre", false, "20", std::nullopt, {}, 1, 1, 20, "20"},
        {"reservada, não", false, "5", false, {QStringLiteral("A mesa está reservada, gostaria de abrir mesmo assim?")}, 0, 0, 5, "5"},
        {"reservada, sim", false, "5", true, {QStringLiteral("A mesa está reservada, gostaria de abrir mesmo assim?")}, 0, 1, 5, "5"},
        // Reopening is asked; No leaves the table pre-closed.
        {"pré-fechada", false, "7", false, {QStringLiteral("A mesa encontra-se fechada, deseja reabrir a mesa selecionada?")}, 0, 0, 7, "7"},
        {"fechada à espera da liberação", false, "9", std::nullopt, {}, 0, 0, 9, "9"},
        {"mesa inexistente", false, "44", std::nullopt, {QStringLiteral("Mesa inexistente!")}, 0, 0, 12, ""},
        {"mesa de outra empresa", false, "30", std::nullopt, {QStringLiteral("Mesa inexistente!")}, 0, 0, 12, ""},
        {"número longo demais", false, "99999999999", std::nullopt, {QStringLiteral("Mesa inexistente!")}, 0, 0, 12, ""},
        {"caixa vazia", false, "", std::nullopt, {}, 0, 0, 12, "12"},
        {"comanda aberta", true, "33", std::nullopt, {}, 0, 0, 33, "33"},
        {"comanda nova", true, "150", std::nullopt, {}, 1, 1, 150, "150"},
        {"comanda fora da faixa", true, "250", std::nullopt, {QStringLiteral("Comanda inexistente!")}, 0, 0, 33, ""},
        {"comanda longa demais", true, "99999999999", std::nullopt, {QStringLiteral("Comanda inexistente!")}, 0, 0, 33, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A case that opens a sale changes the floor, so each one gets a fresh floor before its
        // map is created and loads it.
        salao();
        janelas = 0;
        testsupport::RespondedorTeste r;
        auto m = NovoMapa();
        if (c.comanda)
            modoComanda(*m);
        Selecionar(*m, c.comanda ? 33 : 12);
        const int vendas = contar(QStringLiteral("venda"));
        // A case with an answer queues it for its question. The others state how many notices are
        // to come, which for most of them is none.
        if (c.resposta)
            r.responderProxima(*c.resposta);
        else
            r.esperar(int(c.mensagens.size()));
        m->edMesa->setText(QString::fromLatin1(c.texto));
        // Run as a command, since the handler breaks off when it refuses a number, and that must
        // end the command without ending the test.
        plat::ExecutarComando([&] { m->edMesaExit(); });
        EXPECT_EQ(r.textos(), c.mensagens);
        for (const plat::Mensagem& msg : r.mensagens()) {
            if (msg.texto.endsWith(QStringLiteral("inexistente!"))) {
                EXPECT_EQ(msg.legenda, m->windowTitle());
            }
        }
        EXPECT_EQ(janelas, c.janelas);
        // Counted against the figure taken before the typing, so a sale opened by mistake on a
        // refused or merely selected cell is caught as well.
        EXPECT_EQ(contar(QStringLiteral("venda")), vendas + c.vendasNovas);
        EXPECT_EQ(numeroAtual(*m), c.selecionado);
        EXPECT_EQ(m->edMesa->text(), QString::fromLatin1(c.caixa));
        // A new sale is the company's next key, on the typed table or tab; a table's reservation is gone.
        if (c.vendasNovas) {
            // Company 1's highest key is 6, so the new sale is 7; company 2's sale 9 has no say in
            // it. The table is stored by key: number 5 is 13 and number 20 is 16. A tab leaves
            // ven_025 null, shown here as -1.
            EXPECT_EQ(v(QStringLiteral("select concat_ws('|', ven_024, coalesce(ven_025, -1), coalesce(ven_026, -1), "
                                       "sit_001) from venda where emp_001 = 1 and ven_001 = 7")),
                      c.comanda ? "C|-1|150|8" : (std::string(c.texto) == "5" ? "M|13|-1|8" : "M|16|-1|8"));
            // Opening table 5 uses up the floor's one reservation. After any other opening it must
            // still be there.
            EXPECT_EQ(v(QStringLiteral("select count(*) from mesa where sit_001 = 19")), std::string(c.texto) == "5" ? "0" : "1");
        }
    }
}

TEST_F(Mapa, ValoresComEServicoLigadoOuDesligado)
{
    struct Caso {
        bool taxa;
        bool comanda;
        const char* celula;
        const char* total;
        const char* servico;
        const char* aPagar;
    };
    // Both sales total 100.00, and the service is 10 % of that, 10.00, when it is switched on. The
    // amount to pay then loses what was paid in advance: for the tab 100.00 + 10.00 - 30.00 is
    // 80.00. The cell does not subtract the advance, so it reads 110.00 for table and tab alike.
    const Caso casos[] = {
        {true, false, "110,00", "100,00", "10,00", "110,00"},
        {false, false, "100,00", "100,00", "0,00", "100,00"},
        // The tab has 30,00 paid in advance.
        {true, true, "110,00", "100,00", "10,00", "80,00"},
        {false, true, "100,00", "100,00", "0,00", "70,00"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.comanda ? "comanda" : "mesa") + (c.taxa ? " com serviço" : " sem serviço"));
        // Written before the map is created, so that the map under test starts with this setting
        // in bTaxaAdicional.
        GravarConfigLogico(QStringLiteral("TAXAADICIONAL"), c.taxa, cfg());
        // The tabs' own setting is for their items' service line, not for these amounts.
        GravarConfigLogico(QStringLiteral("TAXAADICIONALCOMANDA"), !c.taxa, cfg());
        auto m = NovoMapa();
        if (c.comanda)
            modoComanda(*m);
        Selecionar(*m, c.comanda ? 33 : 12);
        const TLinhaMapa* l = m->Atual();
        ASSERT_TRUE(l);
        EXPECT_EQ(TConsultaMapa::ValorCelula(*l, m->qrVendaMesa->bTaxaAdicional).paraTextoBrasil(2),
                  QString::fromLatin1(c.celula));
        EXPECT_EQ(m->lbTotalVenda->text(), QString::fromLatin1(c.total));
        EXPECT_EQ(m->lbValorServico->text(), QString::fromLatin1(c.servico));
        EXPECT_EQ(m->lbAPagar->text(), QString::fromLatin1(c.aPagar));
        EXPECT_EQ(m->Label1->text(), c.comanda ? QStringLiteral("COMANDA 33") : QStringLiteral("MESA 12"));
    }
    // The right pane lists the sale's active items only.
    auto m = NovoMapa();
    Selecionar(*m, 12);
    // Sale 4 has three items and the third is cancelled. The two left, 40.00 and 60.00, add up to
    // the sale's 100.00.
    ASSERT_EQ(m->qrVendaItem->itens().size(), 2);
    EXPECT_EQ(m->qrVendaItem->itens().at(0).descricao_item, QStringLiteral("CERVEJA"));
    EXPECT_EQ(m->qrVendaItem->itens().at(1).valor_total.paraTexto(), QStringLiteral("60.00"));
    EXPECT_EQ(m->vendaSelecionada, 4);
    EXPECT_EQ(m->lbQtdePessoas->text(), QStringLiteral("4"));
}

TEST_F(Mapa, AtualizacaoMantemASelecao)
{
    auto m = NovoMapa();
    Selecionar(*m, 12);
    // Another terminal opens table 20 and pre-closes table 3: rows move, the selection stays on 12.
    auto outro = banco->novaConexao(QStringLiteral("outro_terminal"));
    // The statements go through the second connection, so the map can learn of them in no other
    // way than by reading the floor again.
    auto executarNoOutro = [&](const QString& sql) {
        plat::Consulta q(outro.get());
        q.definirSQL(sql);
        q.executar();
    };
    executarNoOutro(QStringLiteral("insert into venda (emp_001, ven_001, ven_024, ven_025, sit_001, ven_009) values "
                                   "(1, 20, 'M', 16, 8, 0); update venda set sit_001 = 21 where ven_001 = 1"));
    // Called directly instead of waiting for the timer to fire, which keeps the refresh at a known
    // point of the test.
    m->Timer1Timer();
    // Five cells before and table 20 now added. Table 3 just changes its status, since pre-closed
    // tables stay on the map.
    EXPECT_EQ(m->qrVendaMesa->linhas(), 6);
    ASSERT_EQ(numeroAtual(*m), 12);
    EXPECT_EQ(m->Atual()->tipo_venda, QStringLiteral("M"));
    EXPECT_EQ(m->vendaSelecionada, 4);

    // While a product lookup is typed or a working item list is filled, the refresh waits.
    executarNoOutro(QStringLiteral("update venda set sit_001 = 2 where ven_001 = 20"));
    // Both flags are tried, one after the other, on the same pending change. The count stays at 6
    // although table 20's sale is already cancelled, and drops to 5 with the first refresh after
    // both are off.
    m->bPesquisaEmEdicao = true;
    m->Timer1Timer();
    EXPECT_EQ(m->qrVendaMesa->linhas(), 6);
    m->bPesquisaEmEdicao = false;
    m->bLancandoItens = true;
    m->Timer1Timer();
    EXPECT_EQ(m->qrVendaMesa->linhas(), 6);
    m->bLancandoItens = false;
    m->Timer1Timer();
    EXPECT_EQ(m->qrVendaMesa->linhas(), 5);
    EXPECT_EQ(numeroAtual(*m), 12);

    // By number and type: the tab 33 stays selected in tab mode when a table 33 would come first.
    modoComanda(*m);
    Selecionar(*m, 33);
    // Tab 2 sorts before tab 33 and pushes it from the first row to the second. A selection kept
    // by row position would end up on tab 2.
    executarNoOutro(QStringLiteral("insert into venda (emp_001, ven_001, ven_024, ven_026, sit_001, ven_009) values "
                                   "(1, 21, 'C', 2, 8, 0)"));
    m->Timer1Timer();
    EXPECT_EQ(m->qrVendaMesa->linhas(), 2);
    EXPECT_EQ(numeroAtual(*m), 33);
    EXPECT_EQ(m->vendaSelecionada, 5);

    // A cell gone: the dataset stays where the refresh left it.
    executarNoOutro(QStringLiteral("update venda set sit_001 = 2 where ven_001 = 5"));
    m->Timer1Timer();
    // With tab 33 cancelled, tab 2 is the one cell left. The refresh must not fail for want of the
    // old cell, nor report it as still selected.
    EXPECT_EQ(numeroAtual(*m), 2);
}

TEST_F(Mapa, DezReiniciosUmMapaDeCadaVez)
{
    int mapas = 0;
    int profundidade = 0;
    int maiorProfundidade = 0;
    QList<std::optional<int>> selecionados;
    // Leaving the item window through Sair is what leaves the request for a restart behind; the
    // modal result alone is the same rejection as ever.
    aoAbrirJanela = [](TfrmLancamentosProdutos* j) { j->Sair(); };
    // Takes the place of the map's own event loop: each map created by ExecutarMapaMesas passes
    // through here, does its one action and is closed.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmControleMesa"), [&](QDialog* d) {
        auto* m = static_cast<TfrmControleMesa*>(d);
        ++mapas;
        // Goes up on entry and down before the return. A restart made from inside the running map,
        // instead of after it has closed, would take the depth to 2 at the second map.
        maiorProfundidade = std::max(maiorProfundidade, ++profundidade);
        EXPECT_EQ(frmControleMesa, m);
        // The previous map must be gone before the next one exists, or ten restarts would pile up
        // ten forms under the menu.
        EXPECT_EQ(menu->findChildren<TfrmControleMesa*>().size(), 1);
        selecionados.append(numeroAtual(*m));
        // Chosen by hand in the first map alone. In the later ones table 12 has to come back
        // through the return globals.
        if (mapas == 1)
            Selecionar(*m, 12);
        // Enter on the cell opens the item window; its Esc asks for a restart.
        if (mapas <= 10)
            m->DBCtrlGrid1KeyPress();
        --profundidade;
        return int(QDialog::Rejected);
    });
    testsupport::RespondedorTeste r;
    ExecutarMapaMesas(menu.get());
    // The first map and ten restarts. The eleventh presses nothing, so no restart is asked for and
    // the loop ends.
    EXPECT_EQ(mapas, 11);
    EXPECT_EQ(janelas, 10);
    EXPECT_EQ(maiorProfundidade, 1);
    EXPECT_EQ(frmControleMesa, nullptr);
    EXPECT_TRUE(menu->findChildren<TfrmControleMesa*>().isEmpty());
    // Table 12 is selected again every time, though "12" comes before "3" as text.
    ASSERT_EQ(selecionados.size(), 11);
    // Nothing had been asked for at the first map, so it starts on its first cell.
    EXPECT_EQ(selecionados.at(0), 3);
    for (int i = 1; i < selecionados.size(); ++i)
        EXPECT_EQ(selecionados.at(i), 12) << i;
    // The request is used up by the map that serves it. If it stayed set, the next opening from
    // the menu would jump to an old table.
    EXPECT_TRUE(sMesaRetorno.isEmpty());
    EXPECT_TRUE(sModoRetorno.isEmpty());
    // The floor's seven sales, company 2's among them. Ten item windows on an occupied table must
    // not open another one.
    EXPECT_EQ(contar(QStringLiteral("venda")), 7);
}

TEST_F(Mapa, ReinicioDeUmaComandaVoltaAoModoComanda)
{
    int mapas = 0;
    aoAbrirJanela = [](TfrmLancamentosProdutos* j) { j->Sair(); };
    std::optional<int> depois;
    bool comandaDepois = false;
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmControleMesa"), [&](QDialog* d) {
        auto* m = static_cast<TfrmControleMesa*>(d);
        // The first map leaves from tab 33 and the second one just records where it landed. Doing
        // nothing there is what lets the loop finish.
        if (++mapas == 1) {
            modoComanda(*m);
            Selecionar(*m, 33);
            m->DBCtrlGrid1KeyPress();
        } else {
            depois = numeroAtual(*m);
            comandaDepois = m->rbComanda->isChecked();
        }
        return int(QDialog::Rejected);
    });
    testsupport::RespondedorTeste r;
    ExecutarMapaMesas(menu.get());
    EXPECT_EQ(mapas, 2);
    EXPECT_EQ(depois, 33);
    // A fresh map would begin with tables, because this cashier may use both modes. Finding tabs
    // here means that the mode was handed over along with the number.
    EXPECT_TRUE(comandaDepois);
}

TEST_F(Mapa, ReinicioRecusadoEncerraOLaco)
{
    int mapas = 0;
    // Takes the register away between two maps, so the check made for the restart meets a state
    // that the first opening did not have.
    aoAbrirJanela = [](TfrmLancamentosProdutos* j) {
        // The register was closed while the items were being entered.
        Projeto.iIDCaixa = 0;
        j->Sair();
    };
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmControleMesa"), [&](QDialog* d) {
        ++mapas;
        // Asks for another restart from every map it is given. The refusal is therefore the one
        // thing that can end this loop.
        static_cast<TfrmControleMesa*>(d)->DBCtrlGrid1KeyPress();
        return int(QDialog::Rejected);
    });
    testsupport::RespondedorTeste r;
    r.esperar(1);
    ExecutarMapaMesas(menu.get());
    EXPECT_EQ(mapas, 1);
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Não existe caixa aberto para o usuário Usuário CAIXA!")});
    EXPECT_EQ(frmControleMesa, nullptr);
    // The refused request must be dropped as well; kept, it would take effect the next time the
    // map is opened.
    EXPECT_TRUE(sMesaRetorno.isEmpty());
}

TEST_F(Mapa, ReinicioDepoisQueOutroTerminalLiberouOuCancelou)
{
    struct Caso {
        const char* nome;
        bool comanda;
        int numero;
        const char* sql;
    };
    // The first and third cases close the sale with ven_015 = 0, which takes the table off the
    // map; the second cancels the tab. In all three the cell the restart wants to return to no
    // longer exists.
    const Caso casos[] = {
        {"mesa liberada", false, 12, "update venda set sit_001 = 1, ven_015 = 0 where ven_001 = 4"},
        {"comanda cancelada", true, 33, "update venda set sit_001 = 2 where ven_001 = 5"},
        {"mesa pré-fechada", false, 3, "update venda set sit_001 = 1, ven_015 = 0 where ven_001 = 1"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        salao();
        janelas = 0;
        auto outro = banco->novaConexao(QStringLiteral("outro_terminal"));
        // Makes the change while the item window is open, after the cell was chosen and before the
        // restart looks for it.
        aoAbrirJanela = [&](TfrmLancamentosProdutos* j) {
            plat::Consulta q(outro.get());
            q.definirSQL(QString::fromLatin1(c.sql));
            q.executar();
            j->Sair();
        };
        int mapas = 0;
        std::optional<int> depois;
        int vendaDepois = -1;
        plat::RegistrarManipuladorModal(QStringLiteral("TfrmControleMesa"), [&](QDialog* d) {
            auto* m = static_cast<TfrmControleMesa*>(d);
            if (++mapas == 1) {
                if (c.comanda)
                    modoComanda(*m);
                Selecionar(*m, c.numero);
                m->DBCtrlGrid1KeyPress();
            } else {
                depois = numeroAtual(*m);
                vendaDepois = m->vendaSelecionada;
            }
            return int(QDialog::Rejected);
        });
        const int vendas = contar(QStringLiteral("venda"));
        testsupport::RespondedorTeste r;
        ExecutarMapaMesas(menu.get());
        EXPECT_EQ(mapas, 2);
        EXPECT_EQ(janelas, 1);
        // No cell is selected instead of a neighbouring one, and the sale is 0. Otherwise the next
        // command would work on a table the user did not choose.
        EXPECT_EQ(depois, std::nullopt);
        EXPECT_EQ(vendaDepois, 0);
        // Returning to a table that has become free must not open it again: the restart selects a
        // cell and does not repeat the typing of its number.
        EXPECT_EQ(contar(QStringLiteral("venda")), vendas);
        EXPECT_TRUE(r.mensagens().isEmpty());
    }
}

TEST_F(Mapa, DireitosDosModos)
{
    struct Caso {
        bool mesa;
        bool comanda;
        bool comecaEmComanda;
        std::optional<QString> recusaAoTrocar;
    };
    const QString negado = QStringLiteral("Acesso negado para o usuário Usuário CAIXA!");
    // With one right alone the map starts in the mode that is allowed, and the attempt to change
    // is refused. With both it starts with tables.
    const Caso casos[] = {
        {true, true, false, std::nullopt},
        {false, true, true, negado},   // back to tables is refused
        {true, false, false, negado},  // on to tabs is refused
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.mesa) + "/" + std::to_string(c.comanda));
        banco->executar(QStringLiteral("update usuarios set b_acesso_venda_mesa = %1, b_acesso_venda_comanda = %2 "
                                       "where usu_001 = 1")
                            .arg(c.mesa ? QStringLiteral("true") : QStringLiteral("false"),
                                 c.comanda ? QStringLiteral("true") : QStringLiteral("false")));
        testsupport::RespondedorTeste r;
        auto m = NovoMapa();
        EXPECT_EQ(m->rbComanda->isChecked(), c.comecaEmComanda);
        EXPECT_EQ(m->qrVendaMesa->filtro(), c.comecaEmComanda ? QStringLiteral("C") : QStringLiteral("M"));
        EXPECT_EQ(numeroAtual(*m), c.comecaEmComanda ? 33 : 3);
        if (c.recusaAoTrocar)
            r.esperar(2);
        // The other mode, by its radio button and by its key.
        (c.comecaEmComanda ? m->rbMesa : m->rbComanda)->setChecked(true);
        // The click has already moved the radio button when the handler runs, so a refusal must
        // also move it back. ExecutarComando returns false for a command that broke off.
        const bool trocou = plat::ExecutarComando([&] { m->rbMesaClick(); });
        EXPECT_EQ(trocou, !c.recusaAoTrocar);
        if (c.recusaAoTrocar) {
            EXPECT_EQ(m->rbComanda->isChecked(), c.comecaEmComanda);
            EXPECT_EQ(m->qrVendaMesa->filtro(), c.comecaEmComanda ? QStringLiteral("C") : QStringLiteral("M"));
            plat::ExecutarComando([&] { m->FormKeyDown(c.comecaEmComanda ? Qt::Key_M : Qt::Key_C); });
            // The same text twice shows that the key goes through the same check as the button and
            // is no way round it.
            EXPECT_EQ(r.textos(), (QStringList{*c.recusaAoTrocar, *c.recusaAoTrocar}));
            EXPECT_EQ(m->rbComanda->isChecked(), c.comecaEmComanda);
        } else {
            EXPECT_EQ(m->qrVendaMesa->filtro(), QStringLiteral("C"));
        }
    }
}

// The top bar's MESA and COMANDA switch the cells and the captions of the mode, payment reading as
// closing; the radio buttons, and so the number box's mode, stay as they were.
TEST_F(Mapa, BotoesDoTopoTrocamOModo)
{
    auto m = NovoMapa();
    // Checked first, as the clicks below go through these pointers.
    ASSERT_TRUE(m->btTipoMesa);
    m->btTipoComanda->click();
    EXPECT_EQ(m->qrVendaMesa->filtro(), QStringLiteral("C"));
    EXPECT_EQ(m->tipoVendaSelecionada, QStringLiteral("C"));
    EXPECT_EQ(m->acFecharMesa->text(), QStringLiteral("&Fechar comanda [F6]"));
    EXPECT_EQ(m->acReabrirMesa->text(), QStringLiteral("Rea&brir comanda [Ctrl+A]"));
    // The button of the mode in use is switched off and the other one on, so the pair also shows
    // which mode the cells are in.
    EXPECT_TRUE(m->btTipoMesa->isEnabled());
    EXPECT_FALSE(m->btTipoComanda->isEnabled());
    EXPECT_TRUE(m->rbMesa->isChecked());
    m->btTipoMesa->click();
    EXPECT_EQ(m->qrVendaMesa->filtro(), QStringLiteral("M"));
    EXPECT_EQ(m->acFecharMesa->text(), QStringLiteral("&Fechar mesa [F6]"));
    EXPECT_EQ(m->acLimparMesa->text(), QStringLiteral("Liberar mesa"));
    // The radio buttons bring the payment caption back.
    m->rbComanda->setChecked(true);
    m->rbMesaClick();
    EXPECT_EQ(m->acFecharMesa->text(), QStringLiteral("&Pagamento [F6]"));
}

// A double click opens the item window on an open or reserved cell, never on a pre-closed one; on a
// cell waiting for release it asks the release only, and opens no window whatever the answer.
TEST_F(Mapa, DuploCliqueAbreAJanelaOuLibera)
{
    const struct {
        int numero;
        std::optional<bool> liberar;  // the answer to the release question
        int janelas;
        bool continuaNoMapa;
    } casos[] = {{3, std::nullopt, 1, true}, {7, std::nullopt, 0, true}, {9, false, 0, true}, {9, true, 0, false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.numero) + (c.liberar ? (*c.liberar ? " sim" : " não") : ""));
        salao();
        janelas = 0;
        testsupport::RespondedorTeste r;
        auto m = NovoMapa();
        Selecionar(*m, c.numero);
        if (c.liberar)
            r.responderProxima(*c.liberar);
        m->DBCtrlGrid1DblClick();
        EXPECT_EQ(janelas, c.janelas);
        EXPECT_EQ(r.textos(), c.liberar ? QStringList{QStringLiteral("Deseja liberar esta mesa?")} : QStringList());
        // The answer Yes takes the cell off the map, and localizar then gives a negative row. In
        // the other cases the table must still be found.
        EXPECT_EQ(m->qrVendaMesa->localizar(c.numero, QStringLiteral("M")) >= 0, c.continuaNoMapa);
    }
}

TEST_F(Mapa, AberturaPeloMapa)
{
    testsupport::RespondedorTeste r;
    auto m = NovoMapa();
    // Another user than the logged-in cashier 1, so the sale opened below tells which of the two
    // it was recorded for.
    m->id_garcom_selecionado = 2;
    Selecionar(*m, 5);
    EXPECT_TRUE(m->acAberturaDeMesa->isEnabled());

    // A reserved table asks first; No writes nothing.
    r.responderProxima(false);
    // Started through its action, as a button or shortcut would do, instead of by calling the
    // handler.
    TfrmControleMesa::Executar(m->acAberturaDeMesa);
    EXPECT_EQ(contar(QStringLiteral("venda where ven_025 = 13")), 0);
    ASSERT_EQ(r.mensagens().size(), 1);
    EXPECT_EQ(r.mensagens().at(0).legenda, QStringLiteral("Atenção"));
    EXPECT_TRUE(r.mensagens().at(0).pergunta);

    // Yes opens it for the waiter of the map and selects its new cell.
    r.limpar();
    r.responderProxima(true);
    TfrmControleMesa::Executar(m->acAberturaDeMesa);
    // The new sale 7 belongs to waiter 2 and is open with status 8. The key 13 in the condition is
    // table number 5.
    EXPECT_EQ(v(QStringLiteral("select concat_ws('|', ven_001, usu_001_1, sit_001) from venda where ven_025 = 13")),
              "7|2|8");
    ASSERT_EQ(numeroAtual(*m), 5);
    EXPECT_EQ(m->Atual()->status, 8);
    EXPECT_EQ(m->vendaSelecionada, 7);
    // The selected cell has turned from reserved to occupied, and the action must follow without
    // the user moving to another cell.
    EXPECT_FALSE(m->acAberturaDeMesa->isEnabled());

    // An active sale: the message and nothing written; the caller's id is left as it was.
    r.limpar();
    r.esperar(1);
    // A value no sale can have, so that an id written in spite of the refusal would show.
    int id = -1;
    m->acAberturaDeMesaExecute(nullptr, QStringLiteral("M"), QVariant(), 12, 8, id);
    EXPECT_EQ(id, -1);
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Impossível abrir a venda. A venda já encontra-se ativa!")});
    EXPECT_EQ(r.mensagens().at(0).icone, plat::Icone::Informacao);

    // With the title setting on, the rename dialog follows the opening of a tab, which is selected.
    GravarConfigLogico(QStringLiteral("CKEXIGIRNOMEMESA"), true, cfg());
    // A second map, created after the setting was written, so that the rename dialog is in force
    // for it.
    auto n = NovoMapa();
    modoComanda(*n);
    r.limpar();
    int renomeada = 0;
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmControleMesaRenomear"), [&](QDialog*) {
        ++renomeada;
        return int(QDialog::Rejected);
    });
    id = 0;
    // The third argument is the tab number, 77, which lies inside the range of 1 to 200. This time
    // the id must be filled in: 8, the key after the 7 opened above.
    n->acAberturaDeMesaExecute(nullptr, QStringLiteral("C"), 77, 12, 19, id);
    EXPECT_EQ(id, 8);
    EXPECT_EQ(renomeada, 1);
    EXPECT_EQ(numeroAtual(*n), 77);
}

TEST_F(Mapa, BalancaDasConfiguracoesDoTerminal)
{
    // Off: no scale.
    EXPECT_EQ(NovoMapa()->VOZaBAL1, nullptr);

    GravarConfigLogico(QStringLiteral("CKUTILIZABALANCA"), true, cfg());
    // The choices are stored as the numeric values of their enumerations, whereas data bits, baud
    // rate and port are stored as text and have to be converted when they are read.
    GravarConfigInteiro(QStringLiteral("CBBALANCAMODELO"), int(balToledo), cfg());
    GravarConfigInteiro(QStringLiteral("CBBALANCAPARITY"), int(pEven), cfg());
    GravarConfigInteiro(QStringLiteral("CBBALANCASTOPBITS"), int(s2), cfg());
    GravarConfigInteiro(QStringLiteral("CBBALANCAHANDSHAKING"), int(hsRTS_CTS), cfg());
    GravarConfigTexto(QStringLiteral("CBBALANCADATABITS"), QStringLiteral("7"), cfg());
    GravarConfigTexto(QStringLiteral("CBBALANCABAUD"), QStringLiteral("4800"), cfg());
    GravarConfigTexto(QStringLiteral("CBBALANCAPORTASERIAL"), QStringLiteral("COM2"), cfg());
    auto m = NovoMapa();
    ASSERT_TRUE(m->VOZaBAL1);
    EXPECT_EQ(m->VOZaBAL1->Modelo(), balToledo);
    EXPECT_EQ(m->VOZaBAL1->Porta(), QStringLiteral("COM2"));
    EXPECT_EQ(m->VOZaBAL1->Device()->Baud(), 4800);
    EXPECT_EQ(m->VOZaBAL1->Device()->Data(), 7);
    EXPECT_EQ(m->VOZaBAL1->Device()->Parity(), pEven);
    EXPECT_EQ(m->VOZaBAL1->Device()->Stop(), s2);
    EXPECT_EQ(m->VOZaBAL1->Device()->HandShake(), hsRTS_CTS);
    // The map sets the scale up but does not open its port, so no device is needed for the map to
    // appear.
    EXPECT_FALSE(m->VOZaBAL1->Ativo());
    EXPECT_EQ(m->VOZaBAL1->ArqLOG(),
              plat::CaminhoPrograma(QStringLiteral("Log/Balanca/Balanca_%1.log")
                                        .arg(QDate::currentDate().toString(QStringLiteral("ddMMyyyy")))));
    EXPECT_TRUE(QDir(plat::CaminhoPrograma(QStringLiteral("Log/Balanca"))).exists());

    // A setting the scale refuses is reported, and the map opens without a scale.
    GravarConfigTexto(QStringLiteral("CBBALANCABAUD"), QStringLiteral("10"), cfg());
    // Has to exist before the map, since the report comes while the map is being created.
    testsupport::RespondedorTeste r;
    r.esperar(1);
    auto n = NovoMapa();
    EXPECT_EQ(n->VOZaBAL1, nullptr);
    EXPECT_EQ(r.mensagens().size(), 1);
}

// The product lookup of the item entry takes the settings of the sale type the map read.
TEST_F(Mapa, ConfiguracaoDaBuscaDeProdutoPorTipoDeVenda)
{
    // Just the tab variant of this setting is written, with nothing for tables. The two
    // configurations below must therefore differ even though they come from the same map.
    GravarConfigLogico(QStringLiteral("CKEXIGIR70PCVALORUNITCOMANDA"), true, cfg());
    GravarConfigLogico(QStringLiteral("CKHABILITARALTERARVALORUNITARIO"), true, cfg());
    GravarConfigLogico(QStringLiteral("CKEXIGIRGARCOMLANCARITEMCOMANDA"), true, cfg());
    GravarConfigInteiro(QStringLiteral("EDBALANCALARGURACODIGOBARRAS"), 13, cfg());
    GravarConfigInteiro(QStringLiteral("EDBALANCALARGURACODIGOPRODUTO"), 6, cfg());
    GravarConfigInteiro(QStringLiteral("EDBALANCACODIGOBARRASDIGITOINICIAL"), 2, cfg());
    GravarConfigInteiro(QStringLiteral("EDBALANCATIMEOUT"), 1500, cfg());
    // The user's right is a condition apart from the terminal's settings and arrives in its own
    // field, direito_alterar_preco.
    banco->executar(QStringLiteral("update usuarios set b_alteracao_precou_venda = true where usu_001 = 1"));
    auto m = NovoMapa();
    const auto mesa = TBuscaProdutoLancamento::ConfiguracaoDoMapa(*m, QStringLiteral("M"), QStringLiteral("Título"));
    const auto comanda = TBuscaProdutoLancamento::ConfiguracaoDoMapa(*m, QStringLiteral("C"), QStringLiteral("Título"));
    EXPECT_EQ(mesa.emp, 1);
    EXPECT_EQ(mesa.etiqueta.largura_cod_barras, 13);
    EXPECT_EQ(mesa.etiqueta.largura_cod_barras_produto, 6);
    EXPECT_EQ(mesa.etiqueta.digito_inicial, 2);
    EXPECT_EQ(mesa.timeout_balanca, 1500);
    EXPECT_FALSE(mesa.regra_70pc);
    EXPECT_TRUE(comanda.regra_70pc);
    EXPECT_TRUE(mesa.altera_valor_unitario);
    EXPECT_FALSE(comanda.altera_valor_unitario);
    EXPECT_TRUE(mesa.direito_alterar_preco);
    // The label widths are filled in although no scale is in use: reading a printed label does not
    // depend on a connected scale.
    EXPECT_FALSE(mesa.utiliza_balanca);
    EXPECT_EQ(mesa.balanca, nullptr);
    EXPECT_EQ(mesa.legenda, QStringLiteral("Título"));
    // Temporary mode also depends on the type of sale. Here it is on for tabs and off for tables.
    EXPECT_FALSE(TBuscaProdutoLancamento::ModoTemporario(*m, QStringLiteral("M")));
    EXPECT_TRUE(TBuscaProdutoLancamento::ModoTemporario(*m, QStringLiteral("C")));
}

// Delivery desk that opens nothing and notes who asked and for which type, so the test can check
// the call without a screen.
class DeskFalso : public IControleDelivery {
public:
    void Abrir(QWidget* owner, const QString& tipo) override { chamadas << QStringLiteral("%1:%2").arg(owner->objectName(), tipo); }
    QStringList chamadas;
};

TEST_F(Mapa, TelasQueOMapaAbre)
{
    DeskFalso desk;
    // The desk in force is a global pointer, and this one lives on the stack. The previous desk is
    // kept and put back before the test ends, or the pointer would be left to an object that is
    // gone.
    IControleDelivery* anterior = DefinirControleDelivery(&desk);
    testsupport::RespondedorTeste r;
    auto m = NovoMapa();
    // The result true says that the key was used up. D and E lead to the same desk and differ in
    // the type they pass on.
    EXPECT_TRUE(m->FormKeyDown(Qt::Key_D));
    EXPECT_TRUE(m->FormKeyDown(Qt::Key_E));
    EXPECT_EQ(desk.chamadas, (QStringList{QStringLiteral("frmControleMesa:D"), QStringLiteral("frmControleMesa:E")}));
    DefinirControleDelivery(anterior);

    // The desk the program installs until the closing screens come: its right, its register, the notice.
    TControleDeliveryProvisorio provisorio;
    DefinirControleDelivery(&provisorio);
    struct Caso {
        bool direito;
        int caixa;
        QString mensagem;
    };
    // One condition more is met in each case, which fixes the order of the checks: the right
    // first, then the register, then the notice. The first case has an open register, so its
    // refusal can come from nothing but the right.
    const Caso casos[] = {
        {false, 1, QStringLiteral("Acesso negado para o usuário Usuário CAIXA!")},
        {true, 0, QStringLiteral("Não existe caixa aberto para o usuário Usuário CAIXA!")},
        {true, 1, kModulo},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem.toStdString());
        // Changed while the map stays open; the key press must go by the right as it is now, not
        // as it was when the map was created.
        banco->executar(QStringLiteral("update usuarios set b_acesso_venda_delivery = %1 where usu_001 = 1")
                            .arg(c.direito ? QStringLiteral("true") : QStringLiteral("false")));
        Projeto.iIDCaixa = c.caixa;
        r.limpar();
        r.esperar(1);
        plat::ExecutarComando([&] { m->FormKeyDown(Qt::Key_D); });
        EXPECT_EQ(r.textos(), QStringList{c.mensagem});
    }
    // Put back before the provisional desk, also a local object, goes out of scope.
    DefinirControleDelivery(anterior);
    r.limpar();

    // The counter: its right, then the notice, in both of its screens.
    r.esperar(1);
    plat::ExecutarComando([&] { m->FormKeyDown(Qt::Key_B); });
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Acesso negado para o usuário Usuário CAIXA!")});
    banco->executar(QStringLiteral("update usuarios set b_acesso_venda_balcao = true where usu_001 = 1"));
    // The keyboard counter opens, or the touch counter when the setting asks for it.
    int balcoes = 0;
    int touch = 0;
    // Both counters are registered and counted apart, so opening the wrong one shows as clearly as
    // opening none.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmVendaBalcao"), [&balcoes](QDialog*) {
        ++balcoes;
        return int(QDialog::Rejected);
    });
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmVendaBalcaoTouch"), [&touch](QDialog*) {
        ++touch;
        return int(QDialog::Rejected);
    });
    GravarConfigLogico(QStringLiteral("CKBALCAOMODOTOUCH"), false, cfg());
    r.limpar();
    plat::ExecutarComando([&] { m->FormKeyDown(Qt::Key_B); });
    EXPECT_EQ(balcoes, 1);
    EXPECT_TRUE(r.textos().isEmpty());
    // Switched under the open map, so the choice between the two counters has to be read at the
    // key press.
    GravarConfigLogico(QStringLiteral("CKBALCAOMODOTOUCH"), true, cfg());
    r.limpar();
    plat::ExecutarComando([&] { m->FormKeyDown(Qt::Key_B); });
    EXPECT_TRUE(r.textos().isEmpty());
    // Still 1 from the press before: in touch mode the keyboard counter must not open as well.
    EXPECT_EQ(balcoes, 1);
    EXPECT_EQ(touch, 1);
    // Digits are the number box's.
    EXPECT_FALSE(m->FormKeyDown(Qt::Key_5));

    // What is not written yet is off, its buttons too.
    for (const char* nome : {"acCancelaItem", "acCancelaItem1"}) {
        SCOPED_TRACE(nome);
        auto* a = m->findChild<QAction*>(QString::fromLatin1(nome));
        ASSERT_TRUE(a);
        EXPECT_FALSE(a->isEnabled());
        // Buttons are matched to the action by their text. This finds each button that shows the
        // command, wherever it lies on the form, but it relies on the two texts staying equal.
        for (QPushButton* b : m->findChildren<QPushButton*>()) {
            if (b->text() == a->text()) {
                EXPECT_FALSE(b->isEnabled());
            }
        }
    }
}

}  // namespace
