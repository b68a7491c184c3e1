// The preparation and delivery monitor driven headless: the quantity texts, which items become cards
// and their headers, the place filter and the place remembered by the terminal, the ready and delivered
// marks with what they write, cards of items whose size names or product are missing, another
// terminal holding or changing the sale, and the plan of the query on the open sales.
#include "FixtureApp.h"
#include "frmMonitorpreparo.h"

#include <DecimalTeste.h>
#include <Sql.h>

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <memory>
#include <optional>

using plat::Decimal;

namespace {

using testsupport::D;
using testsupport::Opt;

class Monitor : public TesteApp {
protected:
    void SetUp() override
    {
        TesteApp::SetUp();
        inserirEmpresa(1, QStringLiteral("BAR"));
        inserirEmpresa(2, QStringLiteral("OUTRO"));
        inserirUsuario(7, QStringLiteral("JOAO"), QStringLiteral("j7"));
        Projeto.iEmp = 1;
        Projeto.iUsuario = 7;
        plat::Conexao::definirPrincipal(&banco->conexao());
        banco->executar(QStringLiteral(
            "insert into unidades (emp_001, uni_001, uni_002) values (1, 1, 'UN');"
            "insert into materiais (emp_001, mat_001, mat_003, uni_001) values "
            "(1, 1, 'CERVEJA', 1), (1, 2, 'PIZZA', 1), (1, 3, 'SUCO', null), (2, 1, 'OUTRA', null);"
            "insert into mesa (emp_001, mes_001, mes_002, mes_003, sit_001) values (1, 5, 'MESA 05', 5, 4);"
            "insert into venda (emp_001, ven_001, ven_024, ven_025, ven_026, ven_029, sit_001) values "
            "(1, 1, 'M', 5, null, 101, 8), (1, 2, 'C', null, 15, 102, 21), (1, 3, 'D', null, null, 103, 6), "
            "(1, 4, 'B', null, null, 104, 8), (1, 5, 'M', 5, null, 105, 1), (1, 6, 'B', null, null, 106, 0), "
            "(1, 7, 'C', null, 16, 107, 2), (1, 8, 'D', null, null, 108, 3), (1, 9, 'E', null, null, 109, 19), "
            "(2, 1, 'M', null, null, 201, 8)"));
    }

    void TearDown() override
    {
        TfrmMonitorpreparo::EsperaTravaMs = 5000;
        TesteApp::TearDown();
    }

    // A line of a sale of company 1, in production unless the flags say otherwise.
    void item(int venda, int nro, int mat, const char* qtd, int impressora = 2, const char* producao = "true",
              const char* entregue = "false", int sit = 4, int emp = 1)
    {
        banco->executar(QStringLiteral("insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, "
                                       "ite_013, b_producao, b_entregue, sit_001, data_hora_lancamento) values "
                                       "(%1, %2, %3, %4, %5, 1.00, 1.00, %6, %7, %8, %9, localtimestamp - interval '75 minutes')")
                            .arg(emp)
                            .arg(venda)
                            .arg(nro)
                            .arg(mat)
                            .arg(QString::fromLatin1(qtd))
                            .arg(impressora)
                            .arg(QString::fromLatin1(producao), QString::fromLatin1(entregue))
                            .arg(sit));
    }

    QString linha(int venda, int nro, const char* colunas = "b_producao || '/' || b_entregue")
    {
        return banco->valor(QStringLiteral("select %1 from vendaitem where emp_001 = 1 and ven_001 = %2 and ite_001 = %3")
                                .arg(QString::fromLatin1(colunas))
                                .arg(venda)
                                .arg(nro));
    }

    // The cards as "sale/item" keys, in order.
    static QStringList chaves(const TfrmMonitorpreparo& m)
    {
        QStringList r;
        for (const TCartaoProducao& c : m.qrProducao())
            r << QStringLiteral("%1/%2").arg(c.id_venda).arg(c.item);
        return r;
    }

    static int localizar(const TfrmMonitorpreparo& m, int venda, int nro)
    {
        for (int i = 0; i < m.qrProducao().size(); ++i)
            if (m.qrProducao().at(i).id_venda == venda && m.qrProducao().at(i).item == nro)
                return i;
        return -1;
    }

    static QString cfg() { return plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML")); }
};

TEST(MonitorQuantidade, TextosDaQuantidade)
{
    struct Caso {
        const char* impressa;
        const char* quantidade;
        std::optional<int> fracionado;
        const char* texto;
        const char* fracao;
    };
    const Caso casos[] = {
        {nullptr, "2", std::nullopt, "2,00", ""},
        {"0", "2.000", std::nullopt, "2,00", ""},
        {"3.000", "5.000", std::nullopt, "3,00", ""},  // what is still to print comes first
        {nullptr, "1234.500", std::nullopt, "1234,50", ""},  // no grouping
        {nullptr, "1.125", std::nullopt, "1,13", ""},
        {nullptr, "0.500", std::nullopt, "0,50", "1/2"},  // a whole item keeps the number
        {nullptr, "0.500", 0, "0,50", "1/2"},
        {nullptr, "0.500", 3, "1/2", "1/2"},
        {nullptr, "0.333", 3, "1/3", "1/3"},
        {nullptr, "0.3333", 3, "1/3", "1/3"},
        {nullptr, "0.250", 3, "1/4", "1/4"},
        {nullptr, "0.200", 3, "", ""},  // no other fraction is written
        {"0.500", "1.000", 3, "1/2", "1/2"},
        {"0", "0.250", 3, "1/4", "1/4"},
        {nullptr, nullptr, std::nullopt, "", ""},
        {nullptr, nullptr, 3, "", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.impressa ? c.impressa : "null") + " " + (c.quantidade ? c.quantidade : "null") + " " +
                     (c.fracionado ? std::to_string(*c.fracionado) : "null"));
        EXPECT_EQ(TfrmMonitorpreparo::TextoQuantidade(Opt(c.impressa), Opt(c.quantidade), c.fracionado),
                  QString::fromLatin1(c.texto));
        EXPECT_EQ(TfrmMonitorpreparo::TextoFracao(Opt(c.impressa), Opt(c.quantidade)), QString::fromLatin1(c.fracao));
    }
}

// Which lines become cards on each monitor, in order, with their headers and texts.
TEST_F(Monitor, CartoesDasDuasTelas)
{
    item(1, 1, 1, "2");                                // table, in production
    item(1, 2, 2, "1", 3, "false", "false");           // ready
    item(1, 3, 1, "1", 2, "false", "true");            // delivered
    item(1, 4, 1, "1", 0);                             // never printed: never listed
    item(1, 5, 1, "1", 2, "true", "false", 2);         // cancelled
    item(2, 1, 1, "1", 1);                             // tab 15, pre-closed
    item(3, 1, 1, "1", 4);                             // delivery out
    item(4, 1, 1, "1", 5, "false", "false");           // counter, ready
    item(5, 1, 1, "1");                                // closed sale
    item(6, 1, 1, "1");                                // counter sale being keyed
    item(7, 1, 1, "1");                                // cancelled sale
    item(8, 1, 1, "1");                                // deleted delivery order
    item(9, 1, 1, "1");                                // order for a later date
    item(1, 1, 1, "1", 2, "true", "false", 4, 2);      // another company
    banco->executar(QStringLiteral("update vendaitem set gar_001 = 7, numero_pedido = 3, ite_006 = 'SEM GELO' "
                                   "where emp_001 = 1 and ven_001 = 1 and ite_001 = 1;"
                                   "insert into opcional (id_empresa, id_opcional, descricao, valor, id_situacao) "
                                   "values (1, 2, 'LIMAO', 1.50, 4), (1, 1, 'GELO', 0, 4);"
                                   "insert into vendaitemopcional (id_empresa, id_venda, id_vendaitem, id_opcional) "
                                   "values (1, 1, 1, 2), (1, 1, 1, 1)"));

    TfrmMonitorpreparo preparo(nullptr, 1);
    EXPECT_EQ(chaves(preparo), (QStringList{"1/1", "2/1", "3/1", "9/1"}));
    EXPECT_EQ(preparo.lbTitulo->text(), QStringLiteral("MONITOR DE PRODUÇÃO"));
    EXPECT_EQ(preparo.windowTitle(), QStringLiteral("MONITOR DE PREPARO KESTRUNOVA - Talvora (www.talvora.com.br)"));
    const TCartaoProducao& c = preparo.qrProducao().at(0);
    EXPECT_EQ(c.mesa_delivery, QStringLiteral("MESA 05"));
    EXPECT_EQ(c.nro_venda.toInt(), 101);
    EXPECT_EQ(c.produto, QStringLiteral("CERVEJA"));
    EXPECT_EQ(c.quantidade, QStringLiteral("2,00"));
    EXPECT_EQ(c.garcom, QStringLiteral("GARÇOM: Usuário JOAO"));
    EXPECT_EQ(c.tempo_producao, QStringLiteral("01:15"));
    EXPECT_EQ(c.observacao, QStringLiteral("SEM GELO"));
    EXPECT_EQ(c.opcionais, QStringLiteral("Obs: SEM GELO\r\nOpc: GELO\r\nOpc: LIMAO\r\n"));
    EXPECT_EQ(preparo.qrProducao().at(1).mesa_delivery, QStringLiteral("COMANDA 15"));
    EXPECT_EQ(preparo.qrProducao().at(1).garcom, QString());
    EXPECT_EQ(preparo.qrProducao().at(2).mesa_delivery, QStringLiteral("DELIVERY"));

    // The card shows what the row holds.
    QFrame* cartao = preparo.Cartao(0);
    ASSERT_NE(cartao, nullptr);
    EXPECT_EQ(cartao->findChild<QLabel*>(QStringLiteral("lbMesaDelivery"))->text(), QStringLiteral("MESA 05"));
    EXPECT_EQ(cartao->findChild<QLabel*>(QStringLiteral("lbQuantidade"))->text(), QStringLiteral("2,00"));
    EXPECT_EQ(cartao->findChild<QLabel*>(QStringLiteral("lbPedido"))->text(), QStringLiteral("Pedido 3"));
    EXPECT_EQ(cartao->findChild<QLabel*>(QStringLiteral("lbTempo"))->text(), QStringLiteral("Tempo 01:15"));
    EXPECT_FALSE(preparo.BotaoPronto(0)->isHidden());
    EXPECT_FALSE(preparo.BotaoEntregue(0)->isHidden());
    EXPECT_TRUE(preparo.lbSemDados->isHidden());

    TfrmMonitorpreparo entrega(nullptr, 2);
    EXPECT_EQ(chaves(entrega), (QStringList{"1/2", "4/1"}));
    EXPECT_EQ(entrega.lbTitulo->text(), QStringLiteral("MONITOR DE ENTREGA"));
    EXPECT_EQ(entrega.windowTitle(), QStringLiteral("MONITOR DE ENTREGA KESTRUNOVA - Talvora (www.talvora.com.br)"));
    EXPECT_EQ(entrega.qrProducao().at(1).mesa_delivery, QStringLiteral("VENDA"));
    EXPECT_TRUE(entrega.BotaoPronto(0)->isHidden());
    EXPECT_FALSE(entrega.BotaoEntregue(0)->isHidden());
    // Nor can its action be run there.
    const QString versao = linha(1, 2, "xmin::text");
    entrega.SelecionarCartao(0);
    entrega.acPronto->trigger();
    EXPECT_EQ(linha(1, 2, "xmin::text"), versao);
}

TEST_F(Monitor, SemItensMostraOAviso)
{
    TfrmMonitorpreparo m(nullptr, 1);
    EXPECT_TRUE(m.qrProducao().isEmpty());
    EXPECT_FALSE(m.lbSemDados->isHidden());
    EXPECT_EQ(m.Cartao(0), nullptr);
}

// The chosen place limits the cards to its printer code, and the terminal opens on it next time.
TEST_F(Monitor, FiltroDeLocalELembrado)
{
    for (int impressora = 1; impressora <= 5; ++impressora)
        item(1, impressora, 1, "1", impressora);
    {
        TfrmMonitorpreparo m(nullptr, 1);
        ASSERT_EQ(m.cbLocalProducao->count(), 6);
        EXPECT_EQ(m.cbLocalProducao->itemText(0), QStringLiteral("Todos locais"));
        EXPECT_EQ(m.cbLocalProducao->itemText(3), QStringLiteral("Bar"));
        EXPECT_EQ(m.cbLocalProducao->currentIndex(), 0);
        EXPECT_EQ(chaves(m), (QStringList{"1/1", "1/2", "1/3", "1/4", "1/5"}));
        struct Caso {
            int indice;
            const char* chave;
        };
        for (const Caso& c : {Caso{1, "1/1"}, Caso{2, "1/2"}, Caso{3, "1/3"}, Caso{4, "1/4"}, Caso{5, "1/5"}}) {
            m.cbLocalProducao->setCurrentIndex(c.indice);
            EXPECT_EQ(chaves(m), QStringList{QString::fromLatin1(c.chave)}) << c.indice;
        }
        m.cbLocalProducao->setCurrentIndex(3);
        m.reject();
    }
    EXPECT_EQ(LerConfigInteiro(TfrmMonitorpreparo::ChaveIndice(), cfg(), -1), 3);
    {
        TfrmMonitorpreparo m(nullptr, 2);
        EXPECT_EQ(m.cbLocalProducao->currentIndex(), 3);
        EXPECT_TRUE(m.qrProducao().isEmpty());
        banco->executar(QStringLiteral("update vendaitem set b_producao = false"));
        m.Timer1Timer();
        EXPECT_EQ(chaves(m), QStringList{QStringLiteral("1/3")});
        m.cbLocalProducao->setCurrentIndex(0);
        m.accept();
    }
    EXPECT_EQ(LerConfigInteiro(TfrmMonitorpreparo::ChaveIndice(), cfg(), -1), 0);
    // A place this screen does not know shows every place.
    GravarConfigInteiro(TfrmMonitorpreparo::ChaveIndice(), 9, cfg());
    TfrmMonitorpreparo m(nullptr, 1);
    EXPECT_EQ(m.cbLocalProducao->currentIndex(), 0);
}

// "Pronto" moves the item from the preparation monitor to the delivery monitor; "Entregue" takes it
// off both, also straight from preparation. Only the card's own line is written.
TEST_F(Monitor, MarcasDeProntoEEntregue)
{
    item(1, 1, 1, "1");
    item(1, 2, 1, "1");
    item(2, 1, 1, "1");
    TfrmMonitorpreparo preparo(nullptr, 1);
    TfrmMonitorpreparo entrega(nullptr, 2);
    ASSERT_EQ(chaves(preparo), (QStringList{"1/1", "1/2", "2/1"}));

    preparo.BotaoPronto(1)->click();
    EXPECT_EQ(linha(1, 2), QStringLiteral("false/false"));
    EXPECT_EQ(linha(1, 1), QStringLiteral("true/false"));
    EXPECT_EQ(linha(2, 1), QStringLiteral("true/false"));
    EXPECT_EQ(chaves(preparo), (QStringList{"1/1", "2/1"}));
    entrega.Timer1Timer();
    EXPECT_EQ(chaves(entrega), QStringList{QStringLiteral("1/2")});

    entrega.BotaoEntregue(0)->click();
    EXPECT_EQ(linha(1, 2), QStringLiteral("false/true"));
    EXPECT_TRUE(chaves(entrega).isEmpty());

    preparo.SelecionarCartao(localizar(preparo, 2, 1));
    preparo.acEntregue->trigger();
    EXPECT_EQ(linha(2, 1), QStringLiteral("false/true"));
    EXPECT_EQ(chaves(preparo), QStringList{QStringLiteral("1/1")});
    entrega.Timer1Timer();
    EXPECT_TRUE(chaves(entrega).isEmpty());
    // Nothing else of the lines changed.
    EXPECT_EQ(banco->valor(QStringLiteral("select string_agg(ite_002 || ':' || ite_013 || ':' || sit_001, ',' "
                                          "order by ven_001, ite_001) from vendaitem")),
              QStringLiteral("1.000:2:4,1.000:2:4,1.000:2:4"));
}

// A missing size-names row or product never hides an order; a product without a unit is listed too.
TEST_F(Monitor, CartoesSemNomesDeTamanhoOuProduto)
{
    item(1, 1, 2, "1");   // pizza sold by size, the company has no size names
    item(1, 2, 3, "1");   // a product without a unit
    item(1, 3, 99, "1");  // a product that is gone
    banco->executar(QStringLiteral("update vendaitem set b_venda_tamanho = true, tamanho = 'G' where ite_001 = 1"));
    TfrmMonitorpreparo m(nullptr, 1);
    ASSERT_EQ(chaves(m), (QStringList{"1/1", "1/2", "1/3"}));
    EXPECT_EQ(m.qrProducao().at(0).produto, QStringLiteral("PIZZA"));
    EXPECT_EQ(m.qrProducao().at(1).produto, QStringLiteral("SUCO"));
    EXPECT_EQ(m.qrProducao().at(2).produto, QString());
    EXPECT_EQ(m.qrProducao().at(2).quantidade, QStringLiteral("1,00"));

    banco->executar(QStringLiteral("insert into desc_tamanho_material (id_empresa, tamanho_p, tamanho_g) "
                                   "values (1, 'PEQUENA', 'GRANDE')"));
    m.Timer1Timer();
    EXPECT_EQ(m.qrProducao().at(0).produto, QStringLiteral("PIZZA (GRANDE)"));
    banco->executar(QStringLiteral("update vendaitem set tamanho = 'GG' where ite_001 = 1"));
    m.Timer1Timer();
    EXPECT_EQ(m.qrProducao().at(0).produto, QStringLiteral("PIZZA"));
}

// A mark waits for the sale row that another terminal holds; held too long, it writes nothing and
// says so, and goes through once the row is free.
TEST_F(Monitor, MarcaEsperaAVendaLivre)
{
    item(1, 1, 1, "1");
    TfrmMonitorpreparo m(nullptr, 1);
    auto outro = banco->novaConexao(QStringLiteral("outro_terminal"));
    TfrmMonitorpreparo::EsperaTravaMs = 50;
    {
        plat::Transacao t(outro.get());
        plat::Consulta q(outro.get());
        q.definirSQL(QStringLiteral("select 1 from venda where emp_001 = 1 and ven_001 = 1 for update"));
        q.abrir();
        testsupport::RespondedorTeste r;
        r.esperar(1);
        m.BotaoPronto(0)->click();
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("A venda está sendo alterada em outro terminal. Aguarde alguns "
                                                         "instantes e tente novamente.")});
        EXPECT_EQ(r.mensagens().at(0).legenda, QStringLiteral("Atenção"));
        EXPECT_EQ(linha(1, 1), QStringLiteral("true/false"));
        EXPECT_EQ(chaves(m), QStringList{QStringLiteral("1/1")});
        t.confirmar();
    }
    m.BotaoPronto(0)->click();
    EXPECT_EQ(linha(1, 1), QStringLiteral("false/false"));
    // The wait applies to that mark only.
    EXPECT_EQ(banco->valor(QStringLiteral("show lock_timeout")), QStringLiteral("0"));
}

// Another terminal's changes show at the next refresh: an item it cancelled, marked or sent back to
// preparation, and a sale it closed.
TEST_F(Monitor, MudancasDeOutroTerminalNaAtualizacao)
{
    item(1, 1, 1, "1");
    item(1, 2, 1, "1");
    item(2, 1, 1, "1");
    item(3, 1, 1, "1", 2, "false", "false");
    TfrmMonitorpreparo m(nullptr, 1);
    ASSERT_EQ(chaves(m), (QStringList{"1/1", "1/2", "2/1"}));
    auto outro = banco->novaConexao(QStringLiteral("outro_terminal"));
    {
        plat::Transacao t(outro.get());
        for (const char* sql : {"update vendaitem set sit_001 = 2 where emp_001 = 1 and ven_001 = 1 and ite_001 = 1",
                                "update vendaitem set b_producao = false where emp_001 = 1 and ven_001 = 1 and ite_001 = 2",
                                "update vendaitem set b_producao = true where emp_001 = 1 and ven_001 = 3 and ite_001 = 1",
                                "update venda set sit_001 = 1 where emp_001 = 1 and ven_001 = 2"}) {
            plat::Consulta q(outro.get());
            q.definirSQL(QString::fromLatin1(sql));
            q.executar();
        }
        // Not committed yet: the monitor still sees the old state.
        m.Timer1Timer();
        EXPECT_EQ(chaves(m), (QStringList{"1/1", "1/2", "2/1"}));
        t.confirmar();
    }
    m.Timer1Timer();
    EXPECT_EQ(chaves(m), QStringList{QStringLiteral("3/1")});
    // The timer refreshes on its own every 10 seconds.
    EXPECT_EQ(m.Timer1->interval(), 10000);
    EXPECT_TRUE(m.Timer1->isActive());
}

// With sequential scans off the planner still finds the open sales by the monitor's index: the query
// starts from them, not from the history of lines.
TEST_F(Monitor, ConsultaComecaPelasVendasAbertas)
{
    QString sql = TfrmMonitorpreparo::SQL();
    sql.replace(QStringLiteral(":id_empresa"), QStringLiteral("1"))
        .replace(QStringLiteral(":cod_impressora"), QStringLiteral("0"))
        .replace(QStringLiteral(":tipo_exibicao"), QStringLiteral("1"));
    plat::Transacao t;
    banco->executar(QStringLiteral("set local enable_seqscan = off"));
    plat::Consulta q(&banco->conexao());
    q.definirSQL(QStringLiteral("explain ") + sql);
    q.abrir();
    QString plano;
    for (q.primeiro(); !q.fim(); q.proximo())
        plano += q.texto(q.nomeCampo(0)) + QLatin1Char('\n');
    EXPECT_TRUE(plano.contains(QLatin1String("ix_venda_aberta_"))) << plano.toStdString();
}

}  // namespace
