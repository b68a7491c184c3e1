// The tab desk: loading tabs and the messages of a bad tab number, the totals, the products added
// through the touch insertion, the join of tabs with what another terminal does meanwhile, and the
// partial bill's text.
#include <CaminhosTeste.h>
#include <Dourado.h>
#include "ConfigArquivo.h"
#include "FixtureApp.h"
#include "JuntarTransferir.h"
#include "RegrasValores.h"
#include "frmControleMesaItensAcoes.h"
#include "frmJuncaoefechamentocomanda.h"
#include "frmVendaTouchInsercao.h"
#include "frmVisualizaRelatorioTexto.h"

#include <TamanhoTela.h>
#include <Abortar.h>
#include <DecimalTeste.h>
#include <Terminais.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QThread>

#include <atomic>
#include <memory>

namespace {

using juncaocomanda::TItemComanda;
using testsupport::D;
using testsupport::EmTerminais;
using testsupport::Largada;
using testsupport::RespondedorTeste;

// Fixture for the tests that need a desk and a database. SetUp stores one set of tabs, the helpers
// load them into a desk as a cashier would type them, and the string helpers reduce rows to one
// comparable text. The numbers in the tests derive from these rows: the active lines are worth
// 30.00 on tab 10, 50.00 on tab 12 and 5.00 on tab 15, so a join of the three comes to 85.00.
class Comandas : public TesteAppMenu {
protected:
    void SetUp() override
    {
        TesteAppMenu::SetUp();
        inserirEmpresa(1, QStringLiteral("BAR"));
        inserirUsuario(1, QStringLiteral("CAIXA"), QStringLiteral("c1"));
        inserirUsuario(2, QStringLiteral("GARCOM"), QStringLiteral("g2"));
        // Tab numbers and sale numbers differ on purpose of the checks below: tab 10 is sale 1, 12
        // is sale 2, 15 is sale 3, 20 is sale 4, 30 is sale 5 and 40 is sale 6. SQL in the tests
        // uses the sale number, the desk's fields take the tab number. Totals start at 0 and are
        // filled in at the end, once the lines exist.
        banco->executar(QStringLiteral(
            "update usuarios set b_acesso_venda_comanda = true where usu_001 = 1;"
            "insert into caixa (id_empresa, id_caixa, id_situacao, terminal) values (1, 1, 4, 'T1');"
            "insert into materiais (emp_001, mat_001, mat_003, mat_004, sit_001, mat_008) values "
            "  (1, 1, 'CERVEJA', '10', 4, 5.00), (1, 2, 'PORCAO', '20', 4, 30.00), (1, 3, 'PIZZA METADE', '30', 4, 20.00);"
            // Tab 10 (open), 12 (open), 15 (pre-closed), 20 (closed), 30 (only cancelled lines), 40.
            "insert into venda (emp_001, ven_001, ven_024, ven_026, ven_029, ven_009, sit_001, dat_001_1) values "
            "  (1, 1, 'C', 10, 101, 0, 8, '2026-12-17 19:00'), (1, 2, 'C', 12, 102, 0, 8, '2026-12-17 19:10'), "
            "  (1, 3, 'C', 15, 103, 0, 21, '2026-12-17 19:20'), (1, 4, 'C', 20, 104, 0, 1, '2026-12-17 18:00'), "
            "  (1, 5, 'C', 30, 105, 0, 8, '2026-12-17 19:30'), (1, 6, 'C', 40, 106, 0, 8, '2026-12-17 19:40');"));
        // Tab 10: its last line is 3, its highest split group 3.
        linha(1, 1, 1, "2", "5.00", "10.00");
        // Two halves share split group 3 although the tab has no groups 1 or 2. A renumbering that
        // counted groups instead of taking the highest would give 2 here, not 4.
        linha(1, 2, 3, "0.5", "20.00", "10.00", 3);
        linha(1, 3, 3, "0.5", "20.00", "10.00", 3);
        // Tab 12: a portion with an add-on, a cancelled line with one, a split item; an advance payment.
        linha(2, 1, 2, "1", "30.00", "30.00");
        // The cancelled line sits between active ones, so a join that skipped it would shift the
        // numbers of the two halves after it. It adds nothing to the tab's total: 30.00 + 10.00 +
        // 10.00 = 50.00.
        linha(2, 2, 1, "1", "5.00", "5.00", 0, 2);
        // Group 1 exists here and not on tab 10, so the expected change from 1 to 4 in the join
        // shows the offset of 3 being applied even without a clash.
        linha(2, 3, 3, "0.5", "20.00", "10.00", 1);
        linha(2, 4, 3, "0.5", "20.00", "10.00", 1);
        // Tab 15: one beer with an add-on, an advance payment.
        linha(3, 1, 1, "1", "5.00", "5.00");
        linha(4, 1, 1, "1", "5.00", "5.00");
        // The only line of this tab has status 2, which gives a sale that can be loaded but has
        // nothing active to show or charge.
        linha(5, 1, 1, "1", "5.00", "5.00", 0, 2);
        linha(6, 1, 2, "1", "50.00", "50.00");
        // Each advance payment has its cash entry flagged as antecipado. The third cash entry,
        // 7.00, belongs to sale 2 without that flag, so the join test can tell the entries that
        // must follow the tab from the one that must stay. The last statement computes each sale's
        // total and has to come after the lines are stored.
        banco->executar(QStringLiteral(
            "insert into vendaitemopcional (id_empresa, id_venda, id_vendaitem, id_opcional) values "
            "  (1, 2, 1, 9), (1, 2, 2, 8), (1, 3, 1, 7);"
            "insert into venda_pag_antecipado (id_venda, id_empresa, valor, id_situacao, id_caixa, id_caixaitem) values "
            "  (2, 1, 20.00, 4, 1, 1), (3, 1, 5.00, 4, 1, 2);"
            "insert into caixaitem (id_empresa, id_caixa, item, tipo_movimento, valor, id_venda, antecipado) values "
            "  (1, 1, 1, 'E', 20.00, 2, true), (1, 1, 2, 'E', 5.00, 3, true), (1, 1, 3, 'E', 7.00, 2, false);"
            "select fn_calcula_total_venda(v.ven_001, 1) from venda v;"));
        // Comes last because the user, the access right and the cash register that the desk asks
        // for are stored above.
        abrirMenuComoCaixa();
    }

    // Stores one sale line directly, without the desk. Amounts are passed as text and cast to
    // numeric by the database, so no binary floating point touches them. The total is not computed
    // from quantity and price: the caller must pass a matching one. Status 2 also fills in the
    // cancellation reason.
    void linha(int venda, int item, int material, const char* qtd, const char* unitario, const char* total, int grupo = 0,
               int sit = 4, const char* impresso = "S", const char* enviado = "N")
    {
        plat::Consulta q(&banco->conexao());
        q.definirSQL(QStringLiteral(
            "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, item_fracionado, sit_001, "
            "  ite_008, ite_011, ite_012, ite_013, gar_001, quantidade_impressao, b_producao, b_entregue, numero_pedido, "
            "  desconto, justificativa_cancelamento) "
            "values (1, :ven, :ite, :mat, cast(:qtd as numeric), cast(:unit as numeric), cast(:total as numeric), :grupo, :sit, "
            "  :impresso, :enviado, 'N', 4, 2, 0, false, true, 1, 0, case when :sit = 2 then 'ERRADO' end)"));
        // The order must be that in which the placeholders first appear in the SQL, since they are
        // bound by index. The status is used twice there but listed once. A group of 0 becomes a
        // null that still has the integer type, so ordinary lines are stored with no group.
        const QVariantList valores = {venda, item, material, QString::fromLatin1(qtd), QString::fromLatin1(unitario),
                                      QString::fromLatin1(total), grupo ? QVariant(grupo) : QVariant(QMetaType::fromType<int>()),
                                      sit, QString::fromLatin1(impresso), QString::fromLatin1(enviado)};
        for (int i = 0; i < valores.size(); ++i)
            q.parametro(i, valores.at(i));
        q.executar();
    }

    // Returns a standard string so that the test macros can compare it with a plain literal and
    // print both when they differ.
    std::string v(const QString& sql) { return banco->valor(sql).toStdString(); }
    // The lines of a sale as "item:product:quantity:group:status" in item order.
    std::string linhas(int venda)
    {
        return v(QStringLiteral("select coalesce(string_agg(ite_001 || ':' || mat_001 || ':' || ite_002 || ':' || "
                                "coalesce(item_fracionado::text, '-') || ':' || sit_001, ' ' order by ite_001), '') "
                                "from vendaitem where ven_001 = %1").arg(venda));
    }
    // Everything a join touches, to compare before and after.
    std::string retrato()
    {
        // The parts are joined with the || operator, which gives null as soon as one side is null.
        // Each of the five tables therefore needs at least one row, or the whole picture is lost.
        // The fixture's rows see to that.
        return v(QStringLiteral(
            "select (select string_agg(ven_001 || ':' || ite_001 || ':' || mat_001 || ':' || coalesce(item_fracionado, 0) || ':' "
            "|| sit_001, ' ' order by ven_001, ite_001) from vendaitem) || '|' || "
            "(select string_agg(ven_001 || ':' || sit_001, ' ' order by ven_001) from venda) || '|' || "
            "(select string_agg(id_venda || '/' || id_vendaitem || '/' || id_opcional, ' ' order by 1) from vendaitemopcional) || '|' || "
            "(select string_agg(id_venda::text, ' ' order by valor) from venda_pag_antecipado) || '|' || "
            "(select string_agg(id_venda::text, ' ' order by item) from caixaitem)"));
    }

    // The desk's constructor may throw when access is refused, so callers that test a refusal wrap
    // this call itself. The caller owns the desk, which has no parent.
    std::unique_ptr<TfrmJuncaoefechamentocomanda> desk() { return std::make_unique<TfrmJuncaoefechamentocomanda>(nullptr); }

    static void digitar(QLineEdit* ed, const char* texto) { ed->setText(QString::fromLatin1(texto)); }

    // The desk with tab 10 and, when asked, tabs 12 and 15 typed after it.
    std::unique_ptr<TfrmJuncaoefechamentocomanda> carregar(bool juntar)
    {
        auto f = desk();
        digitar(f->edComanda1, "10");
        f->edComanda1Enter();
        if (juntar)
            for (const char* n : {"12", "15"}) {
                digitar(f->edComanda2, n);
                f->edComanda2Enter();
            }
        return f;
    }

    // Gives the names of the enabled actions in a fixed order. Comparing the whole list catches an
    // action wrongly enabled as well as one wrongly disabled.
    static QStringList habilitadas(const TfrmJuncaoefechamentocomanda& f)
    {
        QStringList r;
        for (QAction* a : {f.AcPesquisaproduto, f.acExcluiritem, f.AcTransferenciaproduto, f.acSolicitacaoconta,
                           f.acFecharconta, f.acGravarVenda, f.acSair})
            if (a->isEnabled())
                r << a->objectName();
        return r;
    }
};

// ---- Loading tabs ----

TEST_F(Comandas, AbreSoComDireitoECaixa)
{
    RespondedorTeste r;
    banco->executar(QStringLiteral("update usuarios set b_acesso_venda_comanda = false"));
    // Announces that one message is expected from the call that follows. The desk must both show
    // it and abort its construction.
    r.esperar();
    EXPECT_THROW(desk(), plat::EAbort);
    EXPECT_EQ(r.textos().value(0), QStringLiteral("Acesso negado para o usuário Usuário CAIXA!"));
    banco->executar(QStringLiteral("update usuarios set b_acesso_venda_comanda = true"));
    // The access right is given back first, so this second refusal can only come from the missing
    // cash register. The number is global state, and it is put back to 1 before the desk that
    // should open.
    Projeto.iIDCaixa = 0;
    // Drops the first refusal's text, so that index 0 below is the new message.
    r.limpar();
    r.esperar();
    EXPECT_THROW(desk(), plat::EAbort);
    EXPECT_EQ(r.textos().value(0), QStringLiteral("Não existe caixa aberto para o usuário Usuário CAIXA!"));
    Projeto.iIDCaixa = 1;
    auto f = desk();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("JUNÇÃO DE COMANDAS"));
    EXPECT_EQ(habilitadas(*f), QStringList{QStringLiteral("acSair")});
}

TEST_F(Comandas, UmaComandaDepoisAJuncaoEAsAcoesDeCadaEstado)
{
    // One desk goes through both modes: with tab 10 alone products can be added and transferred
    // and the tab closed. Once other tabs are joined these actions go off and saving comes on,
    // until the join is stored.
    RespondedorTeste r;
    auto f = carregar(false);
    EXPECT_EQ(f->venda_principal, 1);
    EXPECT_FALSE(f->flag_multiplas_vendas);
    EXPECT_EQ(f->Ativos().size(), 3);
    EXPECT_EQ(habilitadas(*f), (QStringList{QStringLiteral("AcPesquisaproduto"), QStringLiteral("acExcluiritem"),
                                            QStringLiteral("AcTransferenciaproduto"), QStringLiteral("acSolicitacaoconta"),
                                            QStringLiteral("acFecharconta"), QStringLiteral("acSair")}));
    EXPECT_EQ(f->lbProdutos->text(), QStringLiteral("R$ 30,00"));
    for (const char* n : {"12", "15"}) {
        digitar(f->edComanda2, n);
        f->edComanda2Enter();
    }
    EXPECT_TRUE(f->flag_multiplas_vendas);
    // The cancelled line of tab 12 is kept in the list, not shown.
    EXPECT_EQ(f->cdsVendaitem.size(), 8);
    // The active lines are 3 of tab 10, 3 of tab 12 and 1 of tab 15. The list above has one more,
    // the cancelled line, which the join needs in order to carry it over.
    EXPECT_EQ(f->Ativos().size(), 7);
    EXPECT_EQ(habilitadas(*f), (QStringList{QStringLiteral("acExcluiritem"), QStringLiteral("acSolicitacaoconta"),
                                            QStringLiteral("acGravarVenda"), QStringLiteral("acSair")}));
    EXPECT_EQ(f->lbProdutos->text(), QStringLiteral("R$ 85,00"));
    // The service charge stays at zero because its setting has not been switched on in this test.
    EXPECT_EQ(f->lbServicos->text(), QStringLiteral("R$ 0,00"));
    // Leaving with tabs loaded asks; No keeps the desk open.
    r.responderProxima(false);
    // The value -1 is neither accepted nor rejected, so finding it unchanged afterwards shows that
    // the exit did not close the dialog with a result.
    f->setResult(-1);
    f->acSairExecute();
    EXPECT_EQ(r.textos().value(0), QStringLiteral("Deseja mesmo sair? Todas as alterações não salvas serão perdidas!"));
    EXPECT_EQ(f->result(), -1);
}

// A bad tab number says so, and the list stays as it was.
TEST_F(Comandas, DeskCabeNasTelas)
{
    // Loads the joined state, with three tabs' lines and longer totals, before measuring. The
    // check returns a list of what does not fit, and joining it into the compared text puts the
    // culprits in the failure message.
    auto f = carregar(true);
    for (const QSize& tela : {testsupport::Tela1366, testsupport::Tela1024})
        EXPECT_EQ(testsupport::NaoCabe(f.get(), tela).join(QLatin1Char('\n')).toStdString(), "") << tela.width();
}

// Drives both number fields through their refusals. Besides the caption and wording, each case
// checks that neither the line list nor the main sale was disturbed: 3 lines and sale 1 with tab
// 10 loaded, 0 and 0 on an empty desk. The closed tab does have a line, yet gets the same message
// as a tab that does not exist.
TEST_F(Comandas, NumeroRuimMostraAMensagemEAListaFica)
{
    const struct {
        const char* caso;
        bool carregada;       // tab 10 loaded first
        int campo;            // 1 or 2
        const char* numero;
        const char* legenda;
        const char* mensagem;
        int linhas;           // lines in the list afterwards
    } casos[] = {
        {"first tab without consumption", false, 1, "99", "Atenção", "Essa comanda não possui consumo!", 0},
        {"a closed tab", true, 1, "20", "Atenção", "Essa comanda não possui consumo!", 3},
        {"the loaded tab again", true, 1, "10", "Alerta", "Comanda já informada!", 3},
        {"join before a tab", false, 2, "12", "ALERTA", "POR FAVOR INFORME A COMANDA ANTES DE JUNTAR ,", 0},
        {"join a tab without consumption", true, 2, "99", "ALERTA", "ESSA COMANDA NÃO POSSUI CONSUMO!", 3},
        {"join the loaded tab", true, 2, "10", "ALERTA", "COMANDA JÁ SELECIONADA", 3},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // The responder and the desk are made anew for each case, so a message or a loaded tab
        // cannot carry over into the next one.
        RespondedorTeste r;
        auto f = c.carregada ? carregar(false) : desk();
        QLineEdit* ed = c.campo == 1 ? f->edComanda1 : f->edComanda2;
        digitar(ed, c.numero);
        r.esperar();
        c.campo == 1 ? f->edComanda1Enter() : f->edComanda2Enter();
        // Has to be an assertion that stops the test, since first() on an empty list is not
        // allowed. It also fails when a refusal is reported twice.
        ASSERT_EQ(r.mensagens().size(), 1);
        EXPECT_EQ(r.mensagens().first().legenda, QString::fromUtf8(c.legenda));
        EXPECT_EQ(r.mensagens().first().texto, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(f->cdsVendaitem.size(), c.linhas);
        EXPECT_EQ(f->venda_principal, c.carregada ? 1 : 0);
    }
    // Another tab while one is loaded: asked first; No keeps the loaded one, Yes loads the other.
    RespondedorTeste r;
    auto f = carregar(false);
    // Tab 40 is typed once and entered twice. The second Enter loads it without new typing, so the
    // refused change must leave the number in the field.
    digitar(f->edComanda1, "40");
    r.responderProxima(false);
    f->edComanda1Enter();
    EXPECT_EQ(r.textos().value(0), QStringLiteral("Já existe uma venda ativa! Gostaria de de carregar a comanda informada?"));
    EXPECT_EQ(f->venda_principal, 1);
    r.responderProxima(true);
    f->edComanda1Enter();
    EXPECT_EQ(f->venda_principal, 6);
    EXPECT_EQ(f->cdsVendaitem.size(), 1);
}

// Two desks, two totals. A tab with cancelled lines only loads as a sale, but totals zero and has
// no bill to print. With the service charge switched on, tab 40 gives 10 % of 50.00, so 5.00 and a
// total of 55.00.
TEST_F(Comandas, SoItensCanceladosCarregaVaziaETaxaDeServico)
{
    RespondedorTeste r;
    auto f = desk();
    digitar(f->edComanda1, "30");
    f->edComanda1Enter();
    EXPECT_EQ(f->venda_principal, 5);
    EXPECT_EQ(f->cdsVendaitem.size(), 1);
    EXPECT_TRUE(f->Ativos().isEmpty());
    EXPECT_EQ(f->lbTotal->text(), QStringLiteral("R$ 0,00"));
    r.esperar();
    f->acSolicitacaocontaExecute();
    EXPECT_EQ(r.textos().value(0), QStringLiteral("Esta venda não possui itens!"));

    // The setting is written before the second desk is created, so it is in place both when that
    // desk opens and when it loads its tab.
    GravarConfigLogico(QStringLiteral("TAXAADICIONALCOMANDA"), true, menu->arquivoCFG());
    auto t = desk();
    digitar(t->edComanda1, "40");
    t->edComanda1Enter();
    EXPECT_EQ(t->lbProdutos->text(), QStringLiteral("R$ 50,00"));
    EXPECT_EQ(t->lbServicos->text(), QStringLiteral("R$ 5,00"));
    EXPECT_EQ(t->lbDescontos->text(), QStringLiteral("R$ 0,00"));
    EXPECT_EQ(t->lbTotal->text(), QStringLiteral("R$ 55,00"));
}

// ---- The join ----

TEST_F(Comandas, JuntaAs12E15NaComanda10)
{
    RespondedorTeste r;
    auto f = carregar(true);
    r.responderProxima(true);
    f->acGravarVendaExecute();
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Deseja gravar esta venda?")});
    // Every line after tab 10's last, cancelled ones too, each source's split group after its highest.
    EXPECT_EQ(linhas(1), "1:1:2.000:-:4 2:3:0.500:3:4 3:3:0.500:3:4 4:2:1.000:-:4 5:1:1.000:-:2 6:3:0.500:4:4 "
                         "7:3:0.500:4:4 8:1:1.000:-:4");
    EXPECT_EQ(v(QStringLiteral("select string_agg(id_vendaitem || '/' || id_opcional, ' ' order by id_vendaitem) "
                               "from vendaitemopcional where id_venda = 1")),
              "4/9 5/8 8/7");
    // The copies keep their state and the cancellation; they are unpaid.
    EXPECT_EQ(v(QStringLiteral("select string_agg(distinct ite_008 || ite_011 || ite_012 || '/' || b_producao || '/' || b_entregue "
                               "|| '/' || numero_pedido, ' ') from vendaitem where ven_001 = 1")),
              "SNN/false/true/1");
    EXPECT_EQ(v(QStringLiteral("select justificativa_cancelamento from vendaitem where ven_001 = 1 and ite_001 = 5")), "ERRADO");
    EXPECT_EQ(v(QStringLiteral("select string_agg(id_venda::text, ' ' order by valor) from venda_pag_antecipado")), "1 1");
    // The two advance payments' cash entries now name sale 1. The ordinary 7.00 entry keeps sale
    // 2, although that sale no longer exists.
    EXPECT_EQ(v(QStringLiteral("select string_agg(id_venda::text, ' ' order by item) from caixaitem")), "1 1 2");
    EXPECT_EQ(v(QStringLiteral("select count(*) from venda where ven_001 in (2, 3)")), "0");
    EXPECT_EQ(v(QStringLiteral("select count(*) from vendaitem where ven_001 in (2, 3)")), "0");
    EXPECT_EQ(v(QStringLiteral("select count(*) from vendaitemopcional where id_venda in (2, 3)")), "0");
    // The stored total covers the three tabs, 30.00 + 50.00 + 5.00. The cancelled beer is on the
    // sale but not in the sum.
    EXPECT_EQ(v(QStringLiteral("select ven_009 from venda where ven_001 = 1")), "85.00");
    // Reloaded: one sale, single mode.
    EXPECT_FALSE(f->flag_multiplas_vendas);
    EXPECT_EQ(f->Ativos().size(), 7);
    EXPECT_TRUE(f->AcPesquisaproduto->isEnabled());
    EXPECT_FALSE(f->acGravarVenda->isEnabled());
}

// The save is all or nothing. Each case loads the three tabs, lets something change behind the
// desk's back, saves, and expects the database to be exactly as that other change left it. The
// desk then drops the join in each case.
TEST_F(Comandas, NadaMudaQuandoUmaComandaMudouOuAlgoFalha)
{
    const std::string inicial = retrato();
    const struct {
        const char* caso;
        const char* outroTerminal;  // after the listing
        bool erro;                  // a database error (the desk reloads and passes it on)
        // The closed main tab gives two messages: the refusal of the join and the failed reading
        // of the tab afterwards. The database error gives none, because it reaches the caller as
        // an exception.
        int avisos = 1;             // messages after the question
    } casos[] = {
        {"a source paid after the listing", "update venda set sit_001 = 1 where ven_001 = 3", false},
        // The main tab cannot be read again either: the desk is emptied.
        {"the main tab closed", "update venda set sit_001 = 1 where ven_001 = 1", false, 2},
        {"a source turned into a table", "update venda set ven_024 = 'M' where ven_001 = 2", false},
        {"a failure on the second tab",
         "create function falha_juntar() returns trigger language plpgsql as $$ begin "
         "if old.ven_001 = 3 then raise exception 'falha forçada'; end if; return old; end $$; "
         "create trigger tr_falha_juntar before delete on venda for each row execute function falha_juntar()",
         true, 0},
    };
    // The failing trigger is not dropped after its case. It is the last in the list, and a case
    // added after it would run with the trigger still in place.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        RespondedorTeste r;
        auto f = carregar(true);
        banco->executar(QString::fromUtf8(c.outroTerminal));
        // Taken after the other terminal's change and before the save, so that a difference later
        // on can only come from the desk.
        const std::string depois = retrato();
        r.responderProxima(true);
        if (c.erro) {
            // The trigger fires when sale 3 is deleted, which is the second tab of the join. The
            // comparison below then requires that the work already done for sale 2 is undone too.
            EXPECT_THROW(f->acGravarVendaExecute(), plat::ErroBanco);
        } else {
            r.esperar(c.avisos);
            f->acGravarVendaExecute();
            // Index 0 is the question whether to save, so the refusal is the second text.
            EXPECT_EQ(r.textos().value(1), QStringLiteral("A situação desta venda foi alterada em outro terminal!"));
            EXPECT_EQ(r.textos().size(), 1 + c.avisos);
        }
        EXPECT_EQ(retrato(), depois);
        // Read again: the join typed is dropped.
        EXPECT_FALSE(f->flag_multiplas_vendas);
        // Puts the statuses and the sale type back by hand, since the cases share one database.
        // The comparison that follows makes sure the next case starts from the same rows as the
        // first.
        banco->executar(QStringLiteral("update venda set sit_001 = 8 where ven_001 in (1, 2); "
                                       "update venda set sit_001 = 21, ven_024 = 'C' where ven_001 = 3; "
                                       "update venda set ven_024 = 'C' where ven_001 = 2"));
        EXPECT_EQ(retrato(), inicial);
    }
}

// In join mode a line is cancelled on its own tab's sale, whose total follows; the desk then reads the
// main tab alone again.
TEST_F(Comandas, CancelarNaJuncaoAtualizaATotalDaComandaDaLinha)
{
    RespondedorTeste r;
    auto f = carregar(true);
    const QList<TItemComanda> ativos = f->Ativos();
    int portao = -1;
    for (int i = 0; i < ativos.size(); ++i)
        if (ativos.at(i).id_venda == 2 && ativos.at(i).id_vendaitem == 1)
            portao = i;
    ASSERT_GE(portao, 0);
    f->SelecionarLinha(portao);
    int aberta = 0;
    // Stands in for the dialog that the action opens. It notes which sale the dialog was given and
    // cancels the line in the database as the user would, then reports acceptance so that the desk
    // carries on.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmControleMesaItensAcoes"), [&](QDialog* d) {
        aberta = static_cast<TfrmControleMesaItensAcoes*>(d)->id_venda;
        banco->executar(QStringLiteral("update vendaitem set sit_001 = 2 where ven_001 = 2 and ite_001 = 1"));
        return int(QDialog::Accepted);
    });
    f->acExcluiritemExecute();
    EXPECT_EQ(aberta, 2);
    // The portion of 30.00 leaves tab 12 with its two halves, 50.00 - 30.00 = 20.00. This tab is
    // still a sale of its own, because the join was not saved.
    EXPECT_EQ(v(QStringLiteral("select ven_009 from venda where ven_001 = 2")), "20.00");
    EXPECT_FALSE(f->flag_multiplas_vendas);
    // Only the 3 lines of tab 10 are left: the reading after a cancellation does not bring back
    // the tabs typed for the join.
    EXPECT_EQ(f->Ativos().size(), 3);
}

// A waiter enters an item on tab 10 while the join waits for it: the item keeps its number and the
// joined lines follow it.
TEST_F(Comandas, ItemLancadoNaMesmaHoraGuardaSeuNumero)
{
    // Starts at -1 so that a join which did not finish cannot look like a result. It is atomic
    // because it is written inside the terminal's function and read after both have ended.
    std::atomic<int> resultado{-1};
    const int erros = EmTerminais(*banco, 2, QStringLiteral("terminal_comanda"), [&](int n, plat::Conexao& c, Largada& largada) {
        // Terminal 1 calls the join directly, without a desk. It waits at the start line until the
        // other terminal holds the lock on sale 1 and has inserted its item, so the join is
        // certain to find the sale locked.
        if (n == 1) {
            largada.arrive_and_wait();
            resultado = int(JuntarComandas(c, 1, 1, {2, 3}, QStringLiteral("CAIXA")));
            return;
        }
        plat::Transacao t(&c);
        plat::Consulta q(&c);
        // Locks the row of the sale before reading its highest line number. The new item gets 3 +
        // 1 = 4, and the lock is held until the commit at the end.
        q.definirSQL(QStringLiteral("select sit_001 from venda where emp_001 = 1 and ven_001 = 1 for update"));
        q.abrir();
        q.definirSQL(QStringLiteral("insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_005, sit_001) "
                                    "select 1, 1, max(ite_001) + 1, 2, 1, 30, 4 from vendaitem where emp_001 = 1 and ven_001 = 1"));
        q.executar();
        // Must come after the insert. Released earlier, the join could get the lock first and
        // there would be no wait to test.
        largada.arrive_and_wait();
        // Until the join waits for this sale.
        plat::Consulta espera(&c);
        // Polls until some connection of this database is blocked by another, then goes on to
        // commit. The limit is 2000 rounds of 5 ms, about 10 seconds plus the queries, so a join
        // that does not wait cannot hang the test.
        for (int i = 0; i < 2000; ++i) {
            // PostgreSQL keeps a snapshot of the activity view within a transaction, and this one
            // stays open during the loop. Without clearing it, each round could see the same old
            // picture and miss the blocked join.
            espera.definirSQL(QStringLiteral("select pg_stat_clear_snapshot()"));
            espera.abrir();
            espera.definirSQL(QStringLiteral("select count(*) as n from pg_stat_activity a where a.datname = current_database() "
                                             "and cardinality(pg_blocking_pids(a.pid)) > 0"));
            espera.abrir();
            if (espera.inteiro(QStringLiteral("n")) > 0)
                break;
            QThread::msleep(5);
        }
        t.confirmar();
    });
    EXPECT_EQ(erros, 0);
    EXPECT_EQ(resultado.load(), int(TResultadoMesa::Feito));
    EXPECT_EQ(linhas(1), "1:1:2.000:-:4 2:3:0.500:3:4 3:3:0.500:3:4 4:2:1.000:-:4 5:2:1.000:-:4 6:1:1.000:-:2 "
                         "7:3:0.500:4:4 8:3:0.500:4:4 9:1:1.000:-:4");
}

// ---- Products added at the desk ----

class AdicoesComanda : public Comandas {
protected:
    // The touch insertion, confirmed with these lines and add-ons.
    void responderInsercao(const QList<vendatouch::TItemInserido>& itens, const QList<vendatouch::TOpcionalInserido>& opcionais)
    {
        // The lists are captured by value because the handler runs later, when the desk opens the
        // dialog, and the arguments may be temporaries that are gone by then.
        plat::RegistrarManipuladorModal(QStringLiteral("TfrmVendaTouchInsercao"), [=, this](QDialog* d) {
            auto* i = static_cast<TfrmVendaTouchInsercao*>(d);
            ++insercoes;
            // The desk must open the insertion for the loaded sale and with the cashier's own
            // number as the waiter. The fixture's lines carry waiter 2, so the new ones can be
            // told apart.
            EXPECT_EQ(i->id_venda, 1);
            EXPECT_EQ(i->id_garcom, 1);
            i->cdsItensInseridos = itens;
            i->cdsOpcionaisInseridos = opcionais;
            // The desk gets both signs of a confirmed insertion, this tag and the accepted result.
            i->Tag = 1;
            return int(QDialog::Accepted);
        });
    }

    static vendatouch::TItemInserido item(int n, int material, const char* qtd, const char* unit, int grupo = 0, bool setenta = false)
    {
        vendatouch::TItemInserido i;
        i.item = n;
        i.id_material = material;
        i.quantidade = D(qtd);
        i.valor_unitario = D(unit);
        // Rounded to two places as a money value: 0.5 at 20.00 gives 10.00. The printer code is
        // the same for each item, and a group of 0 means the item is not split.
        i.valor_total = (i.quantidade * i.valor_unitario).comEscala(2);
        i.cod_impressora = 2;
        i.item_fracionado = grupo;
        i.b_exige_70pc_valor_unit = setenta;
        return i;
    }

    int insercoes = 0;
};

TEST_F(AdicoesComanda, UmPedidoGruposRenumeradosEOpcionaisPeloNovoItem)
{
    const QList<vendatouch::TItemInserido> itens = {
        item(1, 1, "1", "5.00"),        // equal to line 1, with an add-on
        item(2, 1, "2", "5.00"),        // equal to line 1
        item(3, 3, "0.5", "20.00", 1),  // a split item
        item(4, 3, "0.5", "20.00", 1),
        item(5, 2, "1", "30.00", 0, true),
    };
    const QList<vendatouch::TOpcionalInserido> opcionais = {{1, QStringLiteral("BACON"), 5, D("2.00")}};
    const struct {
        const char* caso;
        bool agrupar;
        const char* antes;  // run before the desk loads the tab
        const char* linhas;
        const char* opcionais;
        const char* novas;  // the new lines' order number, print flags, waiter, 70 % mark, addition
    } casos[] = {
        {"without grouping", false, "",
         "1:1:2.000:-:4 2:3:0.500:3:4 3:3:0.500:3:4 4:1:1.000:-:4 5:1:2.000:-:4 6:3:0.500:4:4 7:3:0.500:4:4 8:2:1.000:-:4",
         "4/5", "2SN1false0.00 2SN1false0.00 2SN1false0.00 2SN1false0.00 2SN1true0.00"},
        // The line with an add-on is never added onto line 1, nor the split item's parts onto the
        // parts of another; the plain line is.
        {"with grouping", true, "",
         "1:1:4.000:-:4 2:3:0.500:3:4 3:3:0.500:3:4 4:1:1.000:-:4 5:3:0.500:4:4 6:3:0.500:4:4 7:2:1.000:-:4",
         "4/5", "2SN1false0.00 2SN1false0.00 2SN1false0.00 2SN1true0.00"},
        // Nor onto a line that has add-ons of its own.
        {"with grouping, line 1 with an add-on", true,
         "insert into vendaitemopcional (id_empresa, id_venda, id_vendaitem, id_opcional) values (1, 1, 1, 8)",
         "1:1:2.000:-:4 2:3:0.500:3:4 3:3:0.500:3:4 4:1:1.000:-:4 5:1:2.000:-:4 6:3:0.500:4:4 7:3:0.500:4:4 8:2:1.000:-:4",
         "1/8 4/5", "2SN1false0.00 2SN1false0.00 2SN1false0.00 2SN1false0.00 2SN1true0.00"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        banco->executar(QStringLiteral("delete from vendaitem where ven_001 = 1 and ite_001 > 3; "
                                       "delete from vendaitemopcional where id_venda = 1; "
                                       "update vendaitem set ite_002 = 2, ite_005 = 10, ite_008 = 'S', ite_011 = 'N', quantidade_impressao = 0 "
                                       "where ven_001 = 1 and ite_001 = 1"));
        if (*c.antes)
            banco->executar(QString::fromLatin1(c.antes));
        // Written in each case, also when off, so that the value of the case before does not
        // remain.
        GravarConfigLogico(QStringLiteral("CKAGRUPARITENSIGUAISCOMANDA"), c.agrupar, menu->arquivoCFG());
        RespondedorTeste r;
        auto f = carregar(false);
        responderInsercao(itens, opcionais);
        f->AcPesquisaprodutoExecute();
        EXPECT_TRUE(r.textos().isEmpty());
        EXPECT_EQ(linhas(1), c.linhas);
        EXPECT_EQ(v(QStringLiteral("select string_agg(id_vendaitem || '/' || id_opcional, ' ' order by id_vendaitem) "
                                   "from vendaitemopcional where id_venda = 1")),
                  c.opcionais);
        EXPECT_EQ(v(QStringLiteral("select string_agg(numero_pedido || ite_011 || ite_008 || gar_001 || b_70pc_valor_unit || "
                                   "acrescimo, ' ' order by ite_001) from vendaitem where ven_001 = 1 and ite_001 > 3")),
                  c.novas);
        if (c.agrupar && !*c.antes) {
            // The enlarged line is worth 4 x 5.00 = 20.00 and its ite_008 goes from S back to N.
            // The quantity to print is 2, the part just added, and not the 4 now on the line.
            EXPECT_EQ(v(QStringLiteral("select ite_005 || ite_008 || ite_011 || quantidade_impressao from vendaitem "
                                       "where ven_001 = 1 and ite_001 = 1")),
                      "20.00NN2.000");
        }
        // The desk shows the sale as stored, its total recomputed.
        EXPECT_EQ(f->lbProdutos->text(), QStringLiteral("R$ 95,00"));
        EXPECT_EQ(v(QStringLiteral("select ven_009 from venda where ven_001 = 1")), "95.00");
    }
}

// The status is checked when the items are stored and not only when the tab is loaded: the desk
// has read the tab as open, and the change made after that decides whether the insertion counts.
TEST_F(AdicoesComanda, SoEmComandaAbertaOuPrefechada)
{
    const struct {
        const char* caso;
        int situacao;  // of tab 10 after the desk loaded it
        bool grava;
    } casos[] = {{"pre-closed", 21, true}, {"closed meanwhile", 1, false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        banco->executar(QStringLiteral("delete from vendaitem where ven_001 = 1 and ite_001 > 3; update venda set sit_001 = 8 "
                                       "where ven_001 = 1"));
        RespondedorTeste r;
        auto f = carregar(false);
        // Has to follow the loading. A tab already closed before it would be refused at the number
        // field and the insertion would not be reached.
        banco->executar(QStringLiteral("update venda set sit_001 = %1 where ven_001 = 1").arg(c.situacao));
        responderInsercao({item(1, 2, "1", "30.00")}, {});
        // Two messages are due on a refusal: the insertion is turned down, then the reading of the
        // sale fails too. That is why the desk ends up with no sale, number 0, and the tab keeps
        // its 3 lines.
        if (!c.grava)
            r.esperar(2);
        f->AcPesquisaprodutoExecute();
        EXPECT_EQ(v(QStringLiteral("select count(*) from vendaitem where ven_001 = 1")), c.grava ? "4" : "3");
        if (!c.grava) {
            EXPECT_EQ(r.textos().value(0), QStringLiteral("A venda não está aberta!"));
            EXPECT_EQ(r.textos().value(1), QStringLiteral("Não foi possível carregar essa venda!"));
            EXPECT_EQ(f->venda_principal, 0);
        }
    }
}

// ---- The partial bill ----

TItemComanda linhaConta(int comanda, const QString& descricao, const char* unit, const char* qtd, const char* total)
{
    // Builds a bill line in memory, without a database. The total is taken as given and need not
    // be quantity times price, which the overlong total below makes use of. Status 4 is the one
    // the fixture's active lines have.
    TItemComanda l;
    l.numero_comanda = comanda;
    l.descricao_produto = descricao;
    l.valor_unitario = D(unit);
    l.quantidade = D(qtd);
    l.valor_total = D(total);
    l.id_situacao = 4;
    return l;
}

// The desk's service charge is the map's and the closing's: 10 % to the cent, halves to the even cent.
TEST(ContaParcialComanda, ServicoComARegraDoMapaEDoFechamento)
{
    // Worked values: 12.25 gives 1.225, a half that goes down to the even 1.22. 12.35 gives 1.235,
    // which goes up to the even 1.24. 0.05 gives 0.005 and so 0.00, while 45.50 gives 4.55 with
    // nothing to round. Rounding halves up would fail on the first and on 0.05.
    const struct {
        const char* produtos;
        const char* servicos;
    } casos[] = {{"12.25", "1.22"}, {"0.05", "0.00"}, {"45.50", "4.55"}, {"12.35", "1.24"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.produtos);
        const juncaocomanda::TTotaisComanda t =
            juncaocomanda::CalcularTotais({linhaConta(10, QStringLiteral("ITEM"), c.produtos, "1", c.produtos)}, true);
        EXPECT_EQ(t.servicos, D(c.servicos));
        EXPECT_EQ(t.servicos, valores::TaxaServico(D(c.produtos)));
        EXPECT_EQ(t.total, D(c.produtos) + D(c.servicos));
    }
}

TEST(ContaParcialComanda, TextosDourados)
{
    const QString longa = QStringLiteral("PIZZA GRANDE DE CALABRESA COM CEBOLA E AZEITONAS PRETAS XYZW");
    // Guards the test's own data, as the pieces expected below depend on where this text breaks.
    ASSERT_EQ(longa.size(), 60);
    const QList<TItemComanda> itens = {
        linhaConta(10, QStringLiteral("CERVEJA"), "5.00", "2", "10.00"),
        linhaConta(10, longa, "20.00", "0.5", "10.00"),
        linhaConta(15, QStringLiteral("PORCAO"), "12345.68", "1", "1234567.89"),
    };
    juncaocomanda::TTotaisComanda t = juncaocomanda::CalcularTotais(itens, true);
    // The lines add up to 1234587.89, and 10 % of that is 123458.789, rounded to 123458.79.
    EXPECT_EQ(t.servicos, D("123458.79"));
    juncaocomanda::TCabecalhoConta cab{QStringLiteral("BAR DO PORTO"), QStringLiteral("RUA DAS FLORES"), QStringLiteral("1200"),
                                       QStringLiteral("CENTRO"), QStringLiteral("(11) 3333-4444"),
                                       QStringLiteral("KESTRUNOVA SISTEMAS"), QStringLiteral("1.2.3")};
    // At 48 columns the description has 48 - 25 = 23. "PIZZA GRANDE DE" takes 15, and the next
    // word with its space would make 25, so it moves down. At 42 columns only 17 are left, which
    // gives five pieces instead of three.
    const QStringList pedacos48 = {QStringLiteral("PIZZA GRANDE DE"), QStringLiteral("CALABRESA COM CEBOLA E"),
                                   QStringLiteral("AZEITONAS PRETAS XYZW")};
    const struct {
        int colunas;
        const char* mensagem;
        const char* arquivo;
        QStringList pedacos;  // the long description, broken between words
    } casos[] = {
        {48, "TAXA DE SERVICO NAO OBRIGATORIA", "conta_comanda_48.txt", pedacos48},
        {42, "", "conta_comanda_42.txt",
         {QStringLiteral("PIZZA GRANDE DE"), QStringLiteral("CALABRESA COM"), QStringLiteral("CEBOLA E"),
          QStringLiteral("AZEITONAS PRETAS"), QStringLiteral("XYZW")}},
        {48, "   ", "conta_comanda_48_sem_mensagem.txt", pedacos48},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.arquivo);
        const QString texto = juncaocomanda::TextoContaParcial(itens, t, c.colunas, QString::fromLatin1(c.mensagem), cab);
        // Compares the whole bill with a stored text. The checks after it repeat the layout rules
        // one by one, so that a failure tells which rule broke and not just that the text differs.
        EXPECT_DOURADO(texto, QString::fromLatin1(c.arquivo));
        // The bill ends its lines with CR LF. Splitting at both characters leaves no stray CR,
        // which would upset the exact comparisons and the width check below.
        const QStringList l = texto.split(QStringLiteral("\r\n"));
        // The first line of an item: the description's first piece, then 25 characters of values; the
        // further pieces below it, each as wide as the description's column and the values.
        const int inicio = int(l.indexOf(QStringLiteral("</ae>CERVEJA") + QString(c.colunas - 25 - 7, QLatin1Char(' '))
                                         + QStringLiteral("     5,00  2,000    10,00")));
        // The search gives -1 when no line matches exactly, and the indexes used from here on
        // would then be out of range. The printer tag before the name is not counted in the width,
        // and the 7 taken off above is the length of CERVEJA.
        ASSERT_GE(inicio, 0);
        const int largura = c.colunas - 25;
        // The values fill 9 + 7 + 9 = 25 characters: price, quantity with three decimals, total.
        // The second item of a tab has no printer tag, so here the plain length of the line equals
        // the number of columns.
        EXPECT_EQ(l.at(inicio + 1), c.pedacos.first().leftJustified(largura) + QStringLiteral("    20,00  0,500    10,00"));
        EXPECT_EQ(l.at(inicio + 1).size(), c.colunas);
        // Starts at 1 because the first piece shares its line with the values. The others are
        // padded to the full width, with 25 blanks where the values would be.
        for (int i = 1; i < c.pedacos.size(); ++i)
            EXPECT_EQ(l.at(inicio + 1 + i), c.pedacos.at(i).leftJustified(largura) + QString(25, QLatin1Char(' ')));
        // A total longer than its field is printed whole: the line grows.
        EXPECT_TRUE(l.contains(QStringLiteral("</ae>PORCAO") + QString(c.colunas - 25 - 6, QLatin1Char(' '))
                               + QStringLiteral(" 12345,68  1,0001234567,89")));
        // The items come from tabs 10 and 15, hence two subtotals by tab.
        EXPECT_EQ(texto.count(QStringLiteral("Total comanda")), 2);
        // A message of blanks only counts as no message, which is why the text is trimmed before
        // the two sides are compared.
        EXPECT_EQ(texto.contains(QStringLiteral("NAO OBRIGATORIA")), QString::fromLatin1(c.mensagem).trimmed().size() > 0);
    }
}

// The desk's bill: the printer file's width, 48 without the file, previewed for the cashier's printer.
TEST_F(Comandas, ContaParcialNaLarguraDaImpressoraDoCaixa)
{
    // A width of 0 stands for a printer without its file. The file is removed in both rounds, so
    // nothing set earlier is left, and it is written before the desk is created.
    for (int colunas : {0, 42}) {
        SCOPED_TRACE(colunas);
        const QString arquivo = TfrmMenu::ArquivoImpressora(QStringLiteral("CAIXA"));
        QFile::remove(arquivo);
        if (colunas)
            GravarConfigInteiro(QStringLiteral("COLUNAS"), colunas, arquivo);
        RespondedorTeste r;
        auto f = carregar(true);
        EXPECT_EQ(f->numero_colunas_impressora, colunas ? colunas : 48);
        QString visto;
        // Takes the place of the preview and copies its text for the checks. Capturing by
        // reference is fine here because the preview opens within the call below, while the
        // variable is still alive. Returning rejected closes the preview as if the cashier had
        // only looked.
        plat::RegistrarManipuladorModal(QStringLiteral("TfrmVisualizaRelatorioTexto"), [&visto](QDialog* d) {
            auto* p = static_cast<TfrmVisualizaRelatorioTexto*>(d);
            EXPECT_EQ(p->impressora(), QStringLiteral("CAIXA"));
            visto = p->textoImpressao();
            return int(QDialog::Rejected);
        });
        f->acSolicitacaocontaExecute();
        EXPECT_EQ(visto, f->TextoContaParcial());
        // One heading for each of the three tabs. The number of items counts active lines and not
        // quantities: 3 + 3 + 1 = 7, without the cancelled one.
        EXPECT_EQ(visto.count(QStringLiteral("*** COMANDA ")), 3);
        EXPECT_TRUE(visto.contains(QStringLiteral("Qtde. de itens: 7\r\n")));
        // The label has 9 characters and the amount field 9, so the dots take the width less 18:
        // 30 of them at 48 columns, 24 at 42.
        EXPECT_TRUE(visto.contains(QStringLiteral("Sub total") + QString((colunas ? colunas : 48) - 18, QLatin1Char('.'))
                                   + QStringLiteral("    85,00\r\n")));
        // The sales are not changed.
        EXPECT_EQ(v(QStringLiteral("select count(*) from venda where ven_001 in (2, 3)")), "2");
    }
}

}  // namespace
