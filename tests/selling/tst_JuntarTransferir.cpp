// Moving a table sale, joining sales and moving lines between them: the dialogs' lists, questions and
// messages, what ends up in the database, and what happens when another terminal changes a sale, a
// table or a line between the listing and the confirmation, or prints the sale's order meanwhile.
#include "AberturaVenda.h"
#include "ConfigArquivo.h"
#include "FixtureApp.h"
#include "JuntarTransferir.h"
#include "PedidoProducao.h"
#include "Utilitarios.h"
#include "frmControleMesaJuntar.h"
#include "frmControleMesaJuntarTransferir.h"
#include "frmTransferenciaitem.h"

#include <Abortar.h>
#include <DecimalTeste.h>
#include <PastaPrograma.h>
#include <Terminais.h>
#include <VOZaPosPrinter.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QFile>

#include <atomic>
#include <memory>
#include <mutex>

namespace {

using testsupport::D;
using testsupport::EmTerminais;
using testsupport::Largada;
using testsupport::RespondedorTeste;

// All the table and tab tests start from this small bar. SetUp creates the company, users,
// products, tables and open sales; linha adds sale lines, and v, linhas and contar read the result
// back from the database, so the checks look at stored rows and not at what a dialog holds.
class Mesas : public TesteAppMenu {
protected:
    void SetUp() override
    {
        TesteAppMenu::SetUp();
        inserirEmpresa(1, QStringLiteral("BAR"));
        inserirUsuario(1, QStringLiteral("CAIXA"), QStringLiteral("c1"));
        inserirUsuario(2, QStringLiteral("GARCOM"), QStringLiteral("g2"));
        // Table ids and table numbers differ, and both appear in the tests: id 11 is table 3, id
        // 14 is table 6, id 16 is table 8. Sales 1, 2 and 3 sit on tables 3, 4 and 5, sale 4 on
        // the pre-closed table 9, and sales 5 and 6 are tabs 40 and 41.
        banco->executar(QStringLiteral(
            "update usuarios set b_transferencia_mesa = true where usu_001 = 1;"
            "insert into caixa (id_empresa, id_caixa, id_situacao, terminal) values (1, 1, 4, 'T1');"
            "insert into materiais (emp_001, mat_001, mat_003, mat_004) values (1, 1, 'CERVEJA', '10'), "
            "  (1, 2, 'PORCAO', '20'), (1, 3, 'PIZZA METADE', '30');"
            // Tables 3, 4, 5 occupied, 6 and 8 free, 7 reserved, 9 pre-closed; tabs 40 and 41 open.
            "insert into mesa (emp_001, mes_001, mes_002, mes_003, sit_001) values "
            "  (1, 11, 'MESA 03', 3, 4), (1, 12, 'MESA 04', 4, 4), (1, 13, 'MESA 05', 5, 4), (1, 14, 'MESA 06', 6, 4), "
            "  (1, 15, 'MESA 07', 7, 19), (1, 16, 'MESA 08', 8, 4), (1, 17, 'MESA 09', 9, 4);"
            "insert into venda (emp_001, ven_001, ven_024, ven_025, ven_026, ven_027, ven_029, ven_009, sit_001, dat_001_1) values "
            "  (1, 1, 'M', 11, null, 'ANA', 1, 0, 8, '2026-12-17 19:00'), (1, 2, 'M', 12, null, '', 2, 0, 8, '2026-12-17 19:10'), "
            "  (1, 3, 'M', 13, null, null, 3, 0, 8, '2026-12-17 19:20'), (1, 4, 'M', 17, null, null, 4, 0, 21, '2026-12-17 18:00'), "
            "  (1, 5, 'C', null, 40, null, 5, 0, 8, '2026-12-17 19:30'), (1, 6, 'C', null, 41, null, 6, 0, 8, '2026-12-17 19:40');"));
        abrirMenuComoCaixa();
    }

    // A live line: sale, number, product, quantity, unit price, total, split group (0 none).
    void linha(int venda, int item, int material, const char* qtd, const char* total, int grupo = 0, int sit = 4,
               const char* impressao = "N", const char* enviado = "N")
    {
        plat::Consulta q(&banco->conexao());
        // The fixed values are there to be recognised later: terminal 'OUTRO', b_producao false,
        // b_entregue true and order number 77. A join has to replace them on its copies, while a
        // transfer keeps all but the terminal.
        q.definirSQL(QStringLiteral(
            "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, item_fracionado, sit_001, "
            "  ite_008, ite_011, ite_012, ite_013, gar_001, ite_comp, quantidade_impressao, b_producao, b_entregue, numero_pedido) "
            "values (1, :ven, :ite, :mat, cast(:qtd as numeric), cast(:total as numeric), cast(:total as numeric), :grupo, :sit, "
            "  :impresso, :enviado, 'N', 4, 2, 'OUTRO', cast(:qtd as numeric), false, true, 77)"));
        // The values follow the order in which the parameter names first appear in the statement.
        // :qtd and :total are used more than once there but have one place each here, so a new
        // parameter must be added at the matching position. Group 0 is sent as a typed null.
        const QVariantList valores = {venda, item, material, QString::fromLatin1(qtd), QString::fromLatin1(total),
                                      grupo ? QVariant(grupo) : QVariant(QMetaType::fromType<int>()), sit,
                                      QString::fromLatin1(impressao), QString::fromLatin1(enviado)};
        for (int i = 0; i < valores.size(); ++i)
            q.parametro(i, valores.at(i));
        q.executar();
    }

    std::string v(const QString& sql) { return banco->valor(sql).toStdString(); }
    // The lines of a sale as "item:product:quantity:group" in item order.
    std::string linhas(int venda)
    {
        // Lines with a status other than 4 are left out, so a cancelled line does not show. A null
        // group prints as "-" and a stored 0 as "0", which keeps the two apart: a whole line of
        // quantity 1 reads "1:1:1.000:-".
        return v(QStringLiteral("select coalesce(string_agg(ite_001 || ':' || mat_001 || ':' || ite_002 || ':' || "
                                "coalesce(item_fracionado::text, '-'), ' ' order by ite_001), '') from vendaitem "
                                "where ven_001 = %1 and sit_001 = 4").arg(venda));
    }
    // The argument is the text after "from": a table name, with its where clause if one is needed.
    int contar(const QString& deOnde) { return banco->valor(QStringLiteral("select count(*) from ") + deOnde).toInt(); }
};

// ---- Move ----

TEST_F(Mesas, MoverListaMesasLivresETransfere)
{
    RespondedorTeste r;
    TfrmControleMesaJuntarTransferir f(nullptr, 1, 3, 1, 0);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Controle de mesa - Mover"));
    // Occupied (4, 5), reserved (7), pre-closed (9) and the origin itself are not offered.
    QStringList livres;
    for (const TMesaLivre& m : f.mesasLivres)
        livres << m.descricao;
    EXPECT_EQ(livres, (QStringList{QStringLiteral("6 MESA 06"), QStringLiteral("8 MESA 08")}));
    EXPECT_EQ(f.lbMesaOrigem->text(), QStringLiteral("3 MESA 03"));
    EXPECT_FALSE(f.btSalvar->isEnabled());

    r.esperar();
    f.btSalvarClick();
    EXPECT_EQ(r.textos().value(0), QStringLiteral("Selecione a mesa de destino!"));

    r.limpar();
    // The argument is a position in mesasLivres, not a table number or id. Position 1 is table 8,
    // whose id 16 is expected in id_mesa_destino below.
    f.SelecionarDestino(1);
    EXPECT_TRUE(f.btSalvar->isEnabled());
    // Answering no has to leave the sale on table id 11 and the dialog usable, as the same object
    // is confirmed again below.
    r.responderProxima(false);
    f.btSalvarClick();
    EXPECT_EQ(r.textos().value(0), QStringLiteral("Deseja mesmo transferir a venda da mesa 3 para a mesa 8?"));
    EXPECT_EQ(v(QStringLiteral("select ven_025 from venda where ven_001 = 1")), "11");

    r.limpar();
    r.responderProxima(true);
    r.esperar();
    f.btSalvarClick();
    // Text 0 is the question and text 1 the box after it. The tests that confirm with yes read
    // their final message at index 1 for this reason.
    EXPECT_EQ(r.textos().value(1), QStringLiteral("Venda transferida com sucesso!"));
    EXPECT_EQ(f.Tag, 1);
    EXPECT_EQ(f.id_mesa_destino, 16);
    EXPECT_EQ(v(QStringLiteral("select ven_025 from venda where ven_001 = 1")), "16");
}

TEST_F(Mesas, MoverRecusaUsuarioSemDireitoESemMesasLivres)
{
    RespondedorTeste r;
    r.esperar();
    // The user has the right to move tables and nothing more. The last argument selects the
    // action: 0 and 1 open in this test and the one before, 2 is refused. The refusal comes from
    // the constructor, after its box, so the caller gets no dialog object.
    EXPECT_THROW(TfrmControleMesaJuntarTransferir(nullptr, 1, 3, 1, 2), plat::EAbort);
    EXPECT_EQ(r.textos().value(0), QStringLiteral("Acesso negado para o usuário Usuário CAIXA!"));

    r.limpar();
    // Reserving ids 14 and 16 takes away tables 6 and 8, the two that were free.
    banco->executar(QStringLiteral("update mesa set sit_001 = 19 where mes_001 in (14, 16)"));
    TfrmControleMesaJuntarTransferir f(nullptr, 1, 3, 1, 1);
    r.esperar();
    // An empty list does not stop the constructor. The message comes when the dialog is shown,
    // which then closes as rejected with Tag 0.
    f.executarFormShow();
    EXPECT_EQ(r.textos().value(0), QStringLiteral("Não existem mesas disponíveis para esta ação!"));
    EXPECT_EQ(f.Tag, 0);
    EXPECT_EQ(f.result(), int(QDialog::Rejected));
}

TEST_F(Mesas, MoverQuandoOutroTerminalMudaOrigemOuDestino)
{
    // Each row is a change made by another terminal after the dialog has read its list. A lost
    // destination keeps the dialog open for another choice; a changed origin closes it, since
    // there is no longer a sale here to move.
    const struct {
        const char* caso;
        const char* outroTerminal;  // run on another connection before "Salvar"
        const char* mensagem;
        int tag;
        bool fecha;
    } casos[] = {
        {"destination opened", "open", "A mesa de destino não está mais disponível!", 0, false},
        {"destination reserved", "update mesa set sit_001 = 19 where mes_001 = 14", "A mesa de destino não está mais disponível!", 0, false},
        {"origin closed", "update venda set sit_001 = 1 where ven_001 = 1", "A situação desta venda foi alterada em outro terminal!", 0, true},
        {"origin moved", "update venda set ven_025 = 16 where ven_001 = 1", "A situação desta venda foi alterada em outro terminal!", 0, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Undoes the row before: sale 1 goes back to table id 11 and is open again, table 6 is
        // free, and the sale that AbrirVenda created, numbered above 6, is deleted.
        banco->executar(QStringLiteral("update venda set ven_025 = 11, sit_001 = 8 where ven_001 = 1;"
                                       "update mesa set sit_001 = 4 where mes_001 = 14; delete from venda where ven_001 > 6"));
        RespondedorTeste r;
        TfrmControleMesaJuntarTransferir f(nullptr, 1, 3, 1, 0);
        f.SelecionarDestino(0);  // table 6
        // The change has to come from a second connection, so that the dialog meets it as
        // committed data of another terminal and not as work of its own session.
        auto outra = banco->novaConexao(QStringLiteral("outro_terminal"));
        if (QString::fromLatin1(c.outroTerminal) == QLatin1String("open")) {
            int id = 0;
            ASSERT_TRUE(AbrirVenda(QStringLiteral("M"), QVariant(), 14, 0, id, outra.get()));
        } else {
            plat::Consulta q(outra.get());
            q.definirSQL(QString::fromLatin1(c.outroTerminal));
            q.executar();
        }
        r.responderProxima(true);
        r.esperar();
        // A new QDialog already has result 0, which equals Rejected. Setting -1 first makes it
        // possible to tell a dialog that closed itself from one that stayed open.
        f.setResult(-1);
        f.btSalvarClick();
        EXPECT_EQ(r.textos().value(1), QString::fromUtf8(c.mensagem));
        EXPECT_EQ(f.Tag, c.tag);
        EXPECT_EQ(f.result() == QDialog::Rejected, c.fecha);
        if (!c.fecha) {
            // Read again: the table taken is no longer offered.
            ASSERT_EQ(f.mesasLivres.size(), 1);
            EXPECT_EQ(f.mesasLivres.at(0).nro_mesa, 8);
        }
        // Never two open sales on one table.
        EXPECT_EQ(v(QStringLiteral("select count(*) from (select ven_025 from venda where ven_024 = 'M' and sit_001 in (8, 21) "
                                   "group by ven_025 having count(*) > 1) d")),
                  "0");
        // In no row may sale 1 reach table id 14: it stays on 11, or on 16 where the other
        // terminal moved it there.
        EXPECT_NE(v(QStringLiteral("select ven_025 from venda where ven_001 = 1")), "14");
    }
}

TEST_F(Mesas, DuasMudancasParaAMesmaMesaLivre)
{
    std::atomic<int> feitas{0};
    std::atomic<int> recusadas{0};
    // Two terminals, each with its own connection, move sales 1 and 2 to table id 14 at the same
    // time. The counters are atomic because both threads write them. The order is left open: one
    // move has to succeed and the other has to report the destination as taken, without a database
    // error.
    const int erros = EmTerminais(*banco, 2, QStringLiteral("terminal_mover"), [&](int n, plat::Conexao& c, Largada&) {
        const TResultadoMesa r = MoverVendaMesa(c, 1, n == 0 ? 1 : 2, n == 0 ? 11 : 12, 14);
        if (r == TResultadoMesa::Feito)
            ++feitas;
        else if (r == TResultadoMesa::DestinoIndisponivel)
            ++recusadas;
    });
    EXPECT_EQ(erros, 0);
    EXPECT_EQ(feitas.load(), 1);
    EXPECT_EQ(recusadas.load(), 1);
    EXPECT_EQ(contar(QStringLiteral("venda where ven_025 = 14 and sit_001 = 8")), 1);
    // The sale that lost is still open on its own table, 11 or 12, whichever it was.
    EXPECT_EQ(contar(QStringLiteral("venda where ven_025 in (11, 12) and sit_001 = 8")), 1);
}

// ---- Join ----

// The join's and the transfer's round trips do not grow with the lines: the copies and their add-ons
// are written by one statement each, the joined sales' rows by one statement per kind.
TEST_F(Mesas, JuntarETransferirNaoCrescemComAsLinhas)
{
    banco->executar(QStringLiteral("insert into venda (emp_001, ven_001, ven_024, ven_025, ven_029, ven_009, sit_001, dat_001_1) "
                                   "values (1, 7, 'M', 14, 7, 0, 8, '2026-12-17 20:00')"));
    // Sale 2 gets 2 lines and sale 3 gets 20, of which the first four form one split group. The
    // same operation can then be measured on a small and on a large sale.
    for (int i = 1; i <= 2; ++i)
        linha(2, i, 1, "1", "10.00");
    for (int i = 1; i <= 20; ++i)
        linha(3, i, 2, "1", "20.00", i <= 4 ? 1 : 0);
    banco->executar(QStringLiteral("insert into vendaitemopcional (id_empresa, id_venda, id_vendaitem, id_opcional) values "
                                   "(1, 2, 1, 7), (1, 3, 1, 7), (1, 3, 1, 8), (1, 3, 20, 9)"));
    plat::Conexao& c = banco->conexao();
    QList<long long> idas;
    // Sale 1 has no lines here, so the copies of sale 2 become items 1 and 2 and those of sale 3
    // become 3 to 22. Item 1 of sale 3 is thus item 3 and its item 20 is item 22, which explains
    // the add-ons expected below.
    for (const int venda : {2, 3}) {
        const long long antes = c.idasEVoltas();
        ASSERT_EQ(JuntarVendas(c, 1, 1, QStringLiteral("M"), {venda}, QStringLiteral("T1")), TResultadoMesa::Feito);
        idas << c.idasEVoltas() - antes;
    }
    // count(distinct) ignores nulls, so "22:1" means 22 lines with a single split group among
    // them.
    EXPECT_EQ(v(QStringLiteral("select count(*) || ':' || count(distinct item_fracionado) from vendaitem where ven_001 = 1")),
              "22:1");
    EXPECT_EQ(v(QStringLiteral("select string_agg(id_vendaitem || ':' || id_opcional, ' ' order by id_vendaitem, id_opcional) "
                               "from vendaitemopcional where id_venda = 1")),
              "1:7 3:7 3:8 22:9");
    for (const QList<int>& itens : {QList<int>{1, 2}, QList<int>{7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
                                                                  3, 4, 5, 6}}) {
        Decimal antecipado;
        const long long antes = c.idasEVoltas();
        ASSERT_EQ(TransferirItens(c, 1, 1, 7, itens, QStringLiteral("T1"), antecipado), TResultadoMesa::Feito);
        idas << c.idasEVoltas() - antes;
    }
    EXPECT_EQ(v(QStringLiteral("select count(*) from vendaitem where ven_001 = 7")), "22");
    EXPECT_EQ(v(QStringLiteral("select count(*) from vendaitem where ven_001 = 1")), "0");
    EXPECT_EQ(v(QStringLiteral("select count(*) from vendaitemopcional where id_venda = 7")), "4");
    std::printf("round trips: join of 2 lines %lld, of 20 lines %lld; transfer of 2 lines %lld, of 20 lines %lld\n",
                idas.at(0), idas.at(1), idas.at(2), idas.at(3));
    // The counts are compared with each other and not with a fixed number. The operations may gain
    // a statement without breaking the test, as long as the cost stays independent of the number
    // of lines.
    EXPECT_EQ(idas.at(0), idas.at(1));
    EXPECT_EQ(idas.at(2), idas.at(3));
}

class Juntar : public Mesas {
protected:
    void SetUp() override
    {
        Mesas::SetUp();
        // Main sale 1: its highest split group is 3. Sale 2: a split item, a cancelled line, a line with
        // an add-on, an advance payment and its cash item. Sale 3: another split item.
        linha(1, 1, 1, "1", "10.00");
        linha(1, 2, 3, "0.5", "20.00", 3);
        linha(2, 1, 3, "0.5", "15.00", 1);
        linha(2, 2, 3, "0.5", "15.00", 1);
        linha(2, 3, 1, "1", "10.00", 0, 2);
        linha(2, 4, 2, "2", "40.00");
        linha(3, 1, 3, "0.5", "12.50", 7);
        linha(3, 2, 3, "0.5", "12.50", 7);
        banco->executar(QStringLiteral(
            "insert into vendaitemopcional (id_empresa, id_venda, id_vendaitem, id_opcional) values (1, 2, 4, 9), (1, 2, 3, 8);"
            "insert into venda_pag_antecipado (id_venda, id_empresa, valor, id_situacao) values (2, 1, 25.00, 4);"
            "insert into caixaitem (id_empresa, id_caixa, item, tipo_movimento, valor, id_venda, antecipado) values "
            "  (1, 1, 1, 'E', 25.00, 2, true), (1, 1, 2, 'E', 5.00, 2, false);"));
    }
};

TEST_F(Juntar, CopiaLinhasOpcionaisEAntecipadosEApagaAsOrigens)
{
    RespondedorTeste r;
    TfrmControleMesaJuntar f(nullptr, 1, QStringLiteral("M"), QStringLiteral("MESA 03 ANA"), D("30.00"));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Juntar Mesas / Comandas"));
    QStringList candidatas;
    for (const TVendaJuntar& c : f.vendas)
        candidatas << c.descricao;
    // Open table sales only: not the main one, not the pre-closed table 9, no tab.
    EXPECT_EQ(candidatas, (QStringList{QStringLiteral("MESA 04"), QStringLiteral("MESA 05")}));

    r.esperar();
    f.btConfirmaClick();
    EXPECT_EQ(r.textos().value(0), QStringLiteral("Nenhum item selecionado!"));

    r.limpar();
    f.Marcar(0, true);
    f.Marcar(1, true);
    // An item entered on the main sale meanwhile keeps its number; the copies come after it.
    linha(1, 3, 1, "1", "10.00");
    r.responderProxima(true);
    f.btConfirmaClick();
    EXPECT_EQ(r.textos().value(0), QStringLiteral("Deseja mesmo juntar as vendas selecionadas à MESA 03 ANA?"));
    EXPECT_EQ(f.Tag, 1);

    EXPECT_EQ(linhas(1), "1:1:1.000:- 2:3:0.500:3 3:1:1.000:- 4:3:0.500:4 5:3:0.500:4 6:2:2.000:- 7:3:0.500:5 8:3:0.500:5");
    // Add-on 9 follows its line from item 4 to the new number 6. Add-on 8 hung on the cancelled
    // line, which is not copied, so it goes with the source sale.
    EXPECT_EQ(v(QStringLiteral("select string_agg(id_vendaitem || '/' || id_opcional, ' ') from vendaitemopcional where id_venda = 1")), "6/9");
    // Copies are orders still to prepare, written by this terminal, with their printing state.
    EXPECT_EQ(v(QStringLiteral("select string_agg(distinct ite_comp || '/' || b_producao || '/' || b_entregue || '/' || "
                               "coalesce(numero_pedido::text, '-'), ' ') from vendaitem where ven_001 = 1 and ite_001 > 3")),
              (NomeComputador() + QStringLiteral("/true/false/-")).toStdString());
    // Just the cash item marked as an advance is pointed at sale 1. The other one keeps number 2
    // although that sale has been deleted.
    EXPECT_EQ(v(QStringLiteral("select string_agg(id_venda::text, ' ' order by item) from caixaitem")), "1 2");
    EXPECT_EQ(v(QStringLiteral("select id_venda from venda_pag_antecipado")), "1");
    EXPECT_EQ(contar(QStringLiteral("venda where ven_001 in (2, 3)")), 0);
    EXPECT_EQ(contar(QStringLiteral("vendaitem where ven_001 in (2, 3)")), 0);
    EXPECT_EQ(contar(QStringLiteral("vendaitemopcional where id_venda in (2, 3)")), 0);
    // 10 + 20 + 10 on the main sale, 15 + 15 + 40 from sale 2 and 12.50 + 12.50 from sale 3 make
    // 135.00. Adding the joined lines to the 30.00 given to the dialog would make 125.00, so the
    // total has to come from the stored lines.
    EXPECT_EQ(v(QStringLiteral("select ven_009 from venda where ven_001 = 1")), "135.00");
}

TEST_F(Juntar, NadaMudaQuandoUmaVendaMudouOuAlgoFalha)
{
    // One text holds the lines with their groups, the sales, the owners of the cash items and the
    // number of add-ons of sale 2. Comparing it before and after shows a half-finished join in any
    // of these tables.
    const QString antes = QStringLiteral(
        "select (select string_agg(ven_001 || ':' || ite_001 || ':' || coalesce(item_fracionado, 0), ' ' order by ven_001, ite_001) "
        "from vendaitem) || '|' || (select string_agg(ven_001::text, ' ' order by ven_001) from venda) || '|' || "
        "(select string_agg(id_venda::text, ' ' order by item) from caixaitem) || '|' || "
        "(select count(*) from vendaitemopcional where id_venda = 2)");
    const std::string inicial = v(antes);
    const struct {
        const char* caso;
        const char* outroTerminal;
        const char* mensagem;  // null: a database error
    } casos[] = {
        {"a source paid after the listing", "update venda set sit_001 = 1 where ven_001 = 3",
         "A situação desta venda foi alterada em outro terminal!"},
        {"the main sale pre-closed", "update venda set sit_001 = 21 where ven_001 = 1",
         "A situação desta venda foi alterada em outro terminal!"},
        {"a failure on the second sale",
         "create function falha_juntar() returns trigger language plpgsql as $$ begin "
         "if old.ven_001 = 3 then raise exception 'falha forçada'; end if; return old; end $$; "
         "create trigger tr_falha_juntar before delete on venda for each row execute function falha_juntar()",
         nullptr},
    };
    // The failing trigger stays in the database once created, so its row has to remain the last
    // one. It lets sale 2 be deleted and fails at sale 3, which checks that work already done for
    // one source is undone with the rest.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        RespondedorTeste r;
        TfrmControleMesaJuntar f(nullptr, 1, QStringLiteral("M"), QStringLiteral("MESA 03"), D("0"));
        f.Marcar(0, true);
        f.Marcar(1, true);
        banco->executar(QString::fromUtf8(c.outroTerminal));
        r.responderProxima(true);
        if (c.mensagem) {
            r.esperar();
            f.btConfirmaClick();
            EXPECT_EQ(r.textos().value(1), QString::fromUtf8(c.mensagem));
            EXPECT_EQ(f.Tag, 0);
        } else {
            // A database error is not turned into a box by the dialog: it leaves btConfirmaClick
            // as an exception and the caller has to handle it.
            EXPECT_THROW(f.btConfirmaClick(), plat::ErroBanco);
        }
        // Puts back the statuses changed by the row itself. They are not part of the compared
        // text, and the next row needs both sales open to list and tick them.
        banco->executar(QStringLiteral("update venda set sit_001 = 8 where ven_001 in (1, 3)"));
        EXPECT_EQ(v(antes), inicial);
        EXPECT_EQ(v(QStringLiteral("select id_venda from venda_pag_antecipado")), "2");
    }
}

TEST_F(Juntar, ComandasJuntamSoComandas)
{
    RespondedorTeste r;
    TfrmControleMesaJuntar f(nullptr, 5, QStringLiteral("C"), QStringLiteral("COMANDA 40"), D("0"));
    ASSERT_EQ(f.vendas.size(), 1);
    EXPECT_EQ(f.vendas.at(0).descricao, QStringLiteral("COMANDA 41"));
    // Closing tab 41 removes the only candidate. The constructor then shows its message and
    // aborts, unlike the move dialog, which reports an empty list when it is shown.
    banco->executar(QStringLiteral("update venda set sit_001 = 1 where ven_001 = 6"));
    r.esperar();
    EXPECT_THROW(TfrmControleMesaJuntar(nullptr, 5, QStringLiteral("C"), QStringLiteral("COMANDA 40"), D("0")),
                 plat::EAbort);
    EXPECT_EQ(r.textos().value(0), QStringLiteral("Não existem comandas em aberto para juntar à COMANDA 40"));
}

// ---- Item transfer ----

class Transferir : public Mesas {
protected:
    void SetUp() override
    {
        Mesas::SetUp();
        // Sale 1: a 30.00 line, a 60.00 line and a pizza split in two; sale 2 already has a split group 2.
        linha(1, 1, 1, "1", "30.00");
        linha(1, 2, 2, "2", "60.00");
        linha(1, 3, 3, "0.5", "20.00", 6);
        linha(1, 4, 3, "0.5", "20.00", 6);
        linha(2, 1, 3, "0.5", "5.00", 2);
        linha(2, 2, 3, "0.5", "5.00", 2);
        banco->executar(QStringLiteral("insert into vendaitemopcional (id_empresa, id_venda, id_vendaitem, id_opcional) "
                                       "values (1, 1, 3, 9)"));
    }

    // The dialog on sale 1 with destination table 4 and the given lines (positions) ticked.
    std::unique_ptr<TfrmTransferenciaitem> abrir(const QList<int>& marcadas, int venda = 1)
    {
        // Marcar and SelecionarDestino take positions counted from 0. Position 3 is item 4 of the
        // sale, and for sale 1 destination 0 is table 4, which holds sale 2.
        auto f = std::make_unique<TfrmTransferenciaitem>(nullptr, venda);
        for (int i : marcadas)
            f->Marcar(i, true);
        f->SelecionarDestino(0);
        return f;
    }
};

TEST_F(Transferir, PartesDeUmFracionadoVaoJuntas)
{
    RespondedorTeste r;
    // Just item 4 is ticked, one half of the pizza. Item 3 has the same group 6 and has to go
    // along, or the halves would be charged on two sales.
    auto f = abrir({3});
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Transferência de itens"));
    QStringList destinos;
    for (const TVendaDestino& d : f->destinos)
        destinos << d.descricao;
    EXPECT_EQ(destinos, (QStringList{QStringLiteral("4 MESA 04"), QStringLiteral("5 MESA 05")}));
    r.responderProxima(true);
    f->btConfirmarClick();
    EXPECT_EQ(r.textos().value(0), QStringLiteral("Deseja mesmo transferir os itens selecionados da MESA 03 para a 4 MESA 04?"));
    EXPECT_EQ(f->Tag, 1);
    EXPECT_EQ(f->id_venda_destino, 2);
    EXPECT_EQ(linhas(1), "1:1:1.000:- 2:2:2.000:-");
    // Sale 2 already has items 1 and 2 in group 2. The two halves take the next numbers, 3 and 4,
    // and the next free group, 3, instead of their old 6.
    EXPECT_EQ(linhas(2), "1:3:0.500:2 2:3:0.500:2 3:3:0.500:3 4:3:0.500:3");
    EXPECT_EQ(v(QStringLiteral("select string_agg(id_venda || '/' || id_vendaitem, ' ') from vendaitemopcional")), "2/3");
    // The moved line keeps its own state; this terminal wrote it.
    EXPECT_EQ(v(QStringLiteral("select ite_comp || '/' || b_producao || '/' || b_entregue || '/' || numero_pedido "
                               "from vendaitem where ven_001 = 2 and ite_001 = 3")),
              (NomeComputador() + QStringLiteral("/false/true/77")).toStdString());
    // Both totals are written again: 130.00 less the 40.00 of the pizza leaves 90.00 on sale 1,
    // and 10.00 plus 40.00 gives 50.00 on sale 2.
    EXPECT_EQ(v(QStringLiteral("select ven_009 || '/' || (select ven_009 from venda where ven_001 = 2) from venda where ven_001 = 1")),
              "90.00/50.00");
}

TEST_F(Transferir, AntecipadoJulgadoPelasLinhasGravadas)
{
    // The pizza lines go so that 30.00 and 60.00 remain, one on each side of the advance. The
    // 99.00 advance has status 2 and must not count: added to the 50.00 it would refuse the first
    // case too.
    banco->executar(QStringLiteral(
        "delete from vendaitem where ven_001 = 1 and ite_001 in (3, 4);"
        "insert into venda_pag_antecipado (id_venda, id_empresa, valor, id_situacao) values (1, 1, 50.00, 4), (1, 1, 99.00, 2)"));
    // What stays on the sale must cover the 50.00 already received. Moving 30.00 leaves 60.00,
    // which is enough; moving 60.00 leaves 30.00, which is not. In the last row the list still
    // shows 60.00, but the stored line has dropped to 20.00 and the move is refused.
    const struct {
        const char* caso;
        int marcada;                 // position ticked: 0 the 30.00 line, 1 the 60.00 line
        const char* outroTerminal;   // after the listing
        bool move;
    } casos[] = {
        {"30.00 leaves 60.00", 0, nullptr, true},
        {"60.00 leaves 30.00", 1, nullptr, false},
        {"the 60.00 line lowered to 20.00 meanwhile", 0, "update vendaitem set ite_005 = 20 where ven_001 = 1 and ite_001 = 2", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // A row that moved a line leaves it on sale 2, so the lines of both sales are rebuilt
        // before each dialog reads them.
        banco->executar(QStringLiteral(
            "delete from vendaitem where ven_001 in (1, 2); "
            "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_005, sit_001) values "
            "(1, 1, 1, 1, 1, 30, 4), (1, 1, 2, 2, 2, 60, 4)"));
        RespondedorTeste r;
        auto f = abrir({c.marcada});
        if (c.outroTerminal)
            banco->executar(QString::fromLatin1(c.outroTerminal));
        r.responderProxima(true);
        if (!c.move)
            r.esperar();
        // As in the move test, -1 marks a dialog that has not been closed, because 0 already means
        // Rejected.
        f->setResult(-1);
        f->btConfirmarClick();
        if (c.move) {
            EXPECT_EQ(f->Tag, 1);
            EXPECT_EQ(contar(QStringLiteral("vendaitem where ven_001 = 2")), 1);
        } else {
            EXPECT_EQ(r.textos().value(1),
                      QStringLiteral("Não será possível fazer a tranferência destes itens pois esta venda já recebeu R$50,00 "
                                     "de valor antecipado e os itens restantes têm valor inferior!"));
            // The dialog stays open, nothing moved.
            EXPECT_EQ(f->Tag, 0);
            EXPECT_NE(f->result(), int(QDialog::Rejected));
            EXPECT_EQ(contar(QStringLiteral("vendaitem where ven_001 = 1")), 2);
            EXPECT_EQ(contar(QStringLiteral("vendaitem where ven_001 = 2")), 0);
        }
    }
}

TEST_F(Transferir, NadaMudaQuandoDestinoFechouOuLinhaFoiCancelada)
{
    const struct {
        const char* caso;
        const char* outroTerminal;
    } casos[] = {
        {"destination closed", "update venda set sit_001 = 1 where ven_001 = 2"},
        {"a ticked line cancelled", "update vendaitem set sit_001 = 2 where ven_001 = 1 and ite_001 = 2"},
        {"the origin pre-closed", "update venda set sit_001 = 21 where ven_001 = 1"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        RespondedorTeste r;
        // Positions 0 and 1 are items 1 and 2. In the second row just item 2 is cancelled, and
        // item 1 must stay as well: a transfer moves all the ticked lines or none.
        auto f = abrir({0, 1});
        banco->executar(QString::fromLatin1(c.outroTerminal));
        r.responderProxima(true);
        r.esperar();
        f->btConfirmarClick();
        EXPECT_EQ(r.textos().value(1), QStringLiteral("A situação desta venda foi alterada em outro terminal!"));
        EXPECT_EQ(f->Tag, 0);
        // This counts rows of any status, since linhas would leave out the line cancelled by the
        // second row.
        EXPECT_EQ(v(QStringLiteral("select count(*) from vendaitem where ven_001 = 1")), "4");
        EXPECT_EQ(linhas(2), "1:3:0.500:2 2:3:0.500:2");
        // Opens every sale and revives every line for the next row, including sale 4, which SetUp
        // had left pre-closed.
        banco->executar(QStringLiteral("update venda set sit_001 = 8; update vendaitem set sit_001 = 4"));
    }
}

TEST_F(Transferir, QuantidadeMudadaDepoisDaListaVaiComALinha)
{
    RespondedorTeste r;
    auto f = abrir({1});
    // The dialog listed quantity 2 and 60.00. The line that arrives on sale 2 has 3 and 90.00, so
    // the copy is taken from the stored row at the confirmation and not from the list.
    banco->executar(QStringLiteral("update vendaitem set ite_002 = 3, ite_005 = 90 where ven_001 = 1 and ite_001 = 2"));
    r.responderProxima(true);
    f->btConfirmarClick();
    EXPECT_EQ(linhas(2), "1:3:0.500:2 2:3:0.500:2 3:2:3.000:-");
    EXPECT_EQ(v(QStringLiteral("select ite_005 from vendaitem where ven_001 = 2 and ite_001 = 3")), "90.00");
}

// Mobile devices and older data write a whole item's group as 0: it is no split item, so it moves
// alone and its copy has no group, on a transfer as on a join.
TEST_F(Transferir, GrupoZeroEItemInteiro)
{
    // Both whole lines get group 0. If 0 counted as a group, ticking item 1 would take item 2
    // along, as happens with the pizza halves.
    banco->executar(QStringLiteral("update vendaitem set item_fracionado = 0 where ven_001 = 1 and ite_001 in (1, 2)"));
    RespondedorTeste r;
    auto f = abrir({0});
    r.responderProxima(true);
    f->btConfirmarClick();
    // Item 2 stays behind with its stored 0, while the copy of item 1 on sale 2 has a null group:
    // the 0 is changed on the copy and not on lines that do not move.
    EXPECT_EQ(linhas(1), "2:2:2.000:0 3:3:0.500:6 4:3:0.500:6");
    EXPECT_EQ(linhas(2), "1:3:0.500:2 2:3:0.500:2 3:1:1.000:-");

    // The join has to treat the 0 in the same way. Sale 3 has no lines, so items 2, 3 and 4 become
    // 1, 2 and 3, and group 6 becomes 1, the first number of a sale without groups.
    ASSERT_EQ(JuntarVendas(banco->conexao(), 1, 3, QStringLiteral("M"), {1}, QStringLiteral("T1")), TResultadoMesa::Feito);
    EXPECT_EQ(linhas(3), "1:2:2.000:- 2:3:0.500:1 3:3:0.500:1");
}

TEST_F(Transferir, NenhumaLinhaMarcadaFechaSemMover)
{
    RespondedorTeste r;
    auto f = abrir({});
    r.responderProxima(true);
    f->btConfirmarClick();
    // With nothing ticked the dialog still ends as confirmed, with Tag 1. A caller cannot take Tag
    // 1 as proof that lines were moved.
    EXPECT_EQ(f->Tag, 1);
    EXPECT_EQ(contar(QStringLiteral("vendaitem where ven_001 = 1")), 4);

    auto semDestino = std::make_unique<TfrmTransferenciaitem>(nullptr, 1);
    r.limpar();
    r.esperar();
    // The destination is checked before the question is asked, so the message is the first text
    // here.
    semDestino->btConfirmarClick();
    EXPECT_EQ(r.textos().value(0), QStringLiteral("Selecione a mesa de destino!"));

    // A tab's lines go to another open tab only.
    TfrmTransferenciaitem comanda(nullptr, 5);
    ASSERT_EQ(comanda.destinos.size(), 1);
    EXPECT_EQ(comanda.destinos.at(0).descricao, QStringLiteral("COMANDA 41"));
}

TEST_F(Transferir, DoisTerminaisComAMesmaLinhaAMovemUmaVez)
{
    // One terminal moves line 2 to table 4 while another moves it to table 5, and a third joins the
    // whole sale into table 5: whatever order the locks give them, every line ends up in one place.
    std::atomic<int> feitas{0};
    // Terminal 0 moves item 2 to sale 2, terminal 1 moves it to sale 3, and terminal 2 joins all
    // of sale 1 into sale 3. Whoever comes too late has to get VendaAlterada; any other refusal or
    // a database error fails the test.
    const int erros = EmTerminais(*banco, 3, QStringLiteral("terminal_transferir"), [&](int n, plat::Conexao& c, Largada&) {
        plat::Decimal a;
        const TResultadoMesa r = n == 2 ? JuntarVendas(c, 1, 3, QStringLiteral("M"), {1}, QStringLiteral("T3"))
                                        : TransferirItens(c, 1, 1, n == 0 ? 2 : 3, {2}, QStringLiteral("T") + QString::number(n), a);
        if (r == TResultadoMesa::Feito)
            ++feitas;
        else
            EXPECT_EQ(r, TResultadoMesa::VendaAlterada);
    });
    EXPECT_EQ(erros, 0);
    // More than one may succeed: a transfer followed by the join of what is left is a valid order.
    // For this reason the number of successes has just a lower limit.
    EXPECT_GE(feitas.load(), 1);
    // The 60.00 line (product 2, quantity 2) exists once; the two pizza halves and the 30.00 line once each.
    EXPECT_EQ(v(QStringLiteral("select count(*) from vendaitem where mat_001 = 2")), "1");
    // Items 1 and 2 of sale 2 were there from the start and are left out. What remains has to be
    // the four original lines of sale 1, wherever each one ended up.
    EXPECT_EQ(v(QStringLiteral("select count(*) from vendaitem where ven_001 <> 2 or ite_001 > 2")), "4");
    // The join and a transfer can both number new items on sale 3 at the same time. Two rows with
    // the same sale and item number would mean that both read the same highest number.
    EXPECT_EQ(v(QStringLiteral("select count(*) from (select ven_001, ite_001 from vendaitem group by 1, 2 having count(*) > 1) d")), "0");
}

// ---- While the order prints ----

// A dispatch run of this terminal printing to a file; `durante` runs between its claim and its printing.
class Impressao : public Mesas {
protected:
    void SetUp() override
    {
        Mesas::SetUp();
        saida = pasta() + QStringLiteral("/salao.txt");
        const QString arquivo = TfrmMenu::ArquivoImpressora(QStringLiteral("SALAO"));
        // The hall printer becomes a plain text printer whose port is a file, so that the printed
        // orders can be counted. The settings go to the file that despachar reads the port from.
        GravarConfigInteiro(QStringLiteral("MODELO"), int(TVOZaPosPrinterModelo::ppTexto), arquivo);
        GravarConfigTexto(QStringLiteral("PORTA"), QStringLiteral("FILE:") + saida, arquivo);
        GravarConfigInteiro(QStringLiteral("COLUNAS"), 48, arquivo);
        banco->executar(QStringLiteral("update venda set ven_023 = 'N'"));
        // Sale 1's line 1 is sent to the hall printer, not yet printed.
        linha(1, 1, 2, "1", "30.00", 0, 4, "N", "S");
    }

    // Makes one dispatch pass as terminal DESPACHO with its own connection. durante becomes the
    // aposReservar hook, where a test can join or transfer lines that are claimed but not yet on
    // paper; nullptr gives a plain pass.
    void despachar(const std::function<void()>& durante)
    {
        // The terminal record below holds a raw pointer to this connection, and the printer
        // callback returns a pointer to a local object. Both have to live until the dispatch call
        // has returned.
        auto conexao = banco->novaConexao(QStringLiteral("despacho"));
        TVOZaPosPrinter impressora;
        TTerminalProducao t;
        t.conexao = conexao.get();
        t.empresa = 1;
        t.terminal = QStringLiteral("DESPACHO");
        t.arquivoConfig = menu->arquivoCFG();
        t.arquivoDiario = pasta() + QStringLiteral("/despacho/PEDIDOS_PRODUCAO.json");
        t.arquivoImpressora = [](const QString& papel) { return TfrmMenu::ArquivoImpressora(papel); };
        // The printer is deactivated before its model and port are set and activated again
        // afterwards, so the callback can be called more than once during the same pass.
        t.prepararImpressora = [&](const QString& papel) -> TVOZaPosPrinter* {
            const QString arquivo = TfrmMenu::ArquivoImpressora(papel);
            impressora.Desativar();
            impressora.SetModelo(TVOZaPosPrinterModelo::ppTexto);
            impressora.SetPorta(LerConfigTexto(QStringLiteral("PORTA"), arquivo));
            impressora.ColunasFonteNormal = 48;
            impressora.Ativar();
            return &impressora;
        };
        // The orders of these tests go straight to the text printer. A call that asks for a report
        // would leave the file without the line, so it fails the test at once.
        t.imprimirRelatorio = [](const plat::TRelatorio&, const QString&) { FAIL() << "no report expected"; };
        t.aposReservar = durante;
        DespacharPedidosProducao(t, 1);
        impressora.Desativar();
    }

    // A file that cannot be opened counts as nothing printed. Otherwise the name of product 2 is
    // counted, which is why the lines to be printed in these tests use that product.
    int impressos()
    {
        QFile f(saida);
        if (!f.open(QIODevice::ReadOnly))
            return 0;
        return int(f.readAll().count("PORCAO"));
    }

    QString saida;
};

TEST_F(Impressao, JuntarOuTransferirDuranteAImpressaoImprimeCadaLinhaUmaVez)
{
    // The same sequence is run for the three ways a line can leave its sale. Each row tries the
    // move while the line is being printed, when it must be refused, and again afterwards, when it
    // must succeed.
    const struct {
        const char* caso;
        int origem;
        int destino;
        std::function<TResultadoMesa(plat::Conexao&)> mover;
    } casos[] = {
        {"join", 1, 2, [](plat::Conexao& c) { return JuntarVendas(c, 1, 2, QStringLiteral("M"), {1}, QStringLiteral("T2")); }},
        {"transfer", 1, 2, [](plat::Conexao& c) {
             plat::Decimal a;
             return TransferirItens(c, 1, 1, 2, {1}, QStringLiteral("T2"), a);
         }},
        // The tab desk's join of tab 40 into tab 41.
        {"tab join", 5, 6, [](plat::Conexao& c) { return JuntarComandas(c, 1, 6, {5}, QStringLiteral("T2")); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // A join deletes its source, so sale 1 no longer exists after the first row and is created
        // again for the transfer. Where it still exists the insert adds nothing.
        banco->executar(QStringLiteral("delete from vendaitem; "
                                       "insert into venda (emp_001, ven_001, ven_024, ven_025, sit_001, ven_023) "
                                       "select 1, 1, 'M', 11, 8, 'N' where not exists (select 1 from venda where ven_001 = 1)"));
        linha(c.origem, 1, 2, "1", "30.00", 0, 4, "N", "S");
        QFile::remove(saida);
        // The starting value is the opposite of the expected one. If the hook were never called,
        // the check after the pass would fail instead of passing unnoticed.
        TResultadoMesa duranteImpressao = TResultadoMesa::Feito;
        // The move runs on the connection of the fixture while the pass holds its claim on another
        // one, as when a second terminal acts during the printing.
        despachar([&] { duranteImpressao = c.mover(banco->conexao()); });
        EXPECT_EQ(duranteImpressao, TResultadoMesa::ItensEmImpressao);
        EXPECT_EQ(impressos(), 1);
        // The refused move left the line on its source sale, and the pass that was under way still
        // printed it once.
        EXPECT_EQ(linhas(c.origem), "1:2:1.000:-");
        // Printed now: it moves, and its copy is not printed again.
        EXPECT_EQ(c.mover(banco->conexao()), TResultadoMesa::Feito);
        // The first letter is the printed mark and the second the sent mark. The line began as
        // "NS"; "SN" on the copy says that it is printed and no longer waiting, so the next pass
        // finds nothing to print.
        EXPECT_EQ(v(QStringLiteral("select ite_008 || ite_011 from vendaitem where ven_001 = %1").arg(c.destino)), "SN");
        despachar(nullptr);
        EXPECT_EQ(impressos(), 1);
    }
}

TEST_F(Impressao, LinhaEnviadaEAindaNaoImpressaEImpressaUmaVezNoDestino)
{
    // Here the join comes before any pass has claimed the line, so nothing holds it back. The copy
    // keeps its sent mark and is still due for printing on sale 2.
    EXPECT_EQ(JuntarVendas(banco->conexao(), 1, 2, QStringLiteral("M"), {1}, QStringLiteral("T2")), TResultadoMesa::Feito);
    despachar(nullptr);
    // The second pass has to find the line already printed, or the order would reach the kitchen
    // twice.
    despachar(nullptr);
    EXPECT_EQ(impressos(), 1);
    // A single row remains, on sale 2, printed and no longer marked as sent. A line left behind on
    // sale 1 would add a second row to the result.
    EXPECT_EQ(v(QStringLiteral("select ven_001 || ite_008 || ite_011 from vendaitem")), "2SN");
}

}  // namespace
