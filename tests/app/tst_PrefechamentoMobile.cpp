// The bills mobile devices ask for: each printed once whatever the number of printing terminals, a
// bill that did not print asked again, and the claim of a terminal that went away taken back.
#include "FixtureApp.h"
#include "PrefechamentoMobile.h"

#include <Abortar.h>
#include <Sql.h>
#include <Terminais.h>

#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <algorithm>
#include <atomic>

namespace {

class PrefechamentoMobile : public TesteApp {
protected:
    void SetUp() override
    {
        TesteApp::SetUp();
        inserirEmpresa(1, QStringLiteral("BAR"));
        inserirEmpresa(2, QStringLiteral("OUTRO"));
        Projeto.iEmp = 1;
    }

    // Sales 1..n of company 1 pre-closed with a request; sale 100 open with one (not printed until
    // pre-closed); sale 1 of company 2 with one.
    void pedidos(int n)
    {
        banco->executar(QStringLiteral("insert into venda (emp_001, ven_001, ven_024, sit_001, imprimir_prefechamento_mobile) "
                                       "select 1, v, 'M', 21, true from generate_series(1, %1) v;"
                                       "insert into venda (emp_001, ven_001, ven_024, sit_001, imprimir_prefechamento_mobile) "
                                       "values (1, 100, 'M', 8, true), (2, 1, 'M', 21, true)")
                            .arg(n));
    }

    QString pedidas()
    {
        return banco->valor(QStringLiteral("select coalesce(string_agg(emp_001 || '/' || ven_001, ',' order by emp_001, ven_001), '') "
                                           "from venda where imprimir_prefechamento_mobile"));
    }
    QString reservadas()
    {
        return banco->valor(QStringLiteral("select count(*) from venda where reserva_prefechamento is not null "
                                           "or reserva_prefechamento_terminal is not null"));
    }

    TTerminalPrefechamento terminal(plat::Conexao* c, const QString& nome, QList<int>* impressas)
    {
        TTerminalPrefechamento t;
        t.conexao = c;
        t.empresa = 1;
        t.terminal = nome;
        t.imprimir = [impressas](int id) {
            impressas->append(id);
            return true;
        };
        return t;
    }
};

// A second printing terminal runs while the first holds its claim: it finds nothing to print.
TEST_F(PrefechamentoMobile, DoisTerminaisImprimemUmaVez)
{
    pedidos(3);
    QList<int> a, b;
    TTerminalPrefechamento ta = terminal(&banco->conexao(), QStringLiteral("CAIXA01"), &a);
    auto outra = banco->novaConexao(QStringLiteral("caixa02"));
    TTerminalPrefechamento tb = terminal(outra.get(), QStringLiteral("CAIXA02"), &b);
    QString durante;
    ta.aposReservar = [&] {
        durante = banco->valor(QStringLiteral("select string_agg(ven_001 || ':' || reserva_prefechamento_terminal, ',' "
                                              "order by ven_001) from venda where reserva_prefechamento is not null"));
        EXPECT_TRUE(DespacharPrefechamentosMobile(tb).isEmpty());
    };
    EXPECT_EQ(DespacharPrefechamentosMobile(ta), (QList<int>{1, 2, 3}));
    EXPECT_EQ(a, (QList<int>{1, 2, 3}));
    EXPECT_TRUE(b.isEmpty());
    EXPECT_EQ(durante, QStringLiteral("1:CAIXA01,2:CAIXA01,3:CAIXA01"));
    EXPECT_EQ(pedidas(), QStringLiteral("1/100,2/1"));  // the open sale waits; another company's too
    EXPECT_EQ(reservadas(), QStringLiteral("0"));
    EXPECT_TRUE(DespacharPrefechamentosMobile(ta).isEmpty());
}

// Four terminals at once, on their own threads and connections, on forty requests: each printed once.
TEST_F(PrefechamentoMobile, TerminaisSimultaneos)
{
    pedidos(40);
    QMutex trava;
    QList<int> todas;
    std::atomic<int> execucoes{0};
    const int falhas = testsupport::EmTerminais(*banco, 4, QStringLiteral("mobile"),
                                                [&](int n, plat::Conexao& c, testsupport::Largada& largada) {
        TTerminalPrefechamento t;
        t.conexao = &c;
        t.empresa = 1;
        t.terminal = QStringLiteral("CAIXA0%1").arg(n);
        t.imprimir = [&](int id) {
            QMutexLocker l(&trava);
            todas.append(id);
            return true;
        };
        largada.arrive_and_wait();
        for (int i = 0; i < 3; ++i) {
            DespacharPrefechamentosMobile(t);
            ++execucoes;
        }
    });
    EXPECT_EQ(falhas, 0);
    EXPECT_EQ(execucoes.load(), 12);
    std::sort(todas.begin(), todas.end());
    QList<int> esperadas;
    for (int v = 1; v <= 40; ++v)
        esperadas << v;
    EXPECT_EQ(todas, esperadas);
    EXPECT_EQ(pedidas(), QStringLiteral("1/100,2/1"));
    EXPECT_EQ(reservadas(), QStringLiteral("0"));
}

// A bill that did not print (its own message, or an error) is asked again and printed by a later run.
TEST_F(PrefechamentoMobile, FalhaMantemOPedido)
{
    pedidos(3);
    QList<int> impressas;
    QList<QString> erros;
    TTerminalPrefechamento t = terminal(&banco->conexao(), QStringLiteral("CAIXA01"), &impressas);
    t.imprimir = [&impressas](int id) {
        if (id == 2)
            return false;  // the printer's own message was shown
        if (id == 3)
            throw plat::Erro(QStringLiteral("Impressora do caixa desligada"));
        impressas << id;
        return true;
    };
    t.aoFalhar = [&erros](int id, const std::exception& e) { erros << QString::number(id) + QLatin1Char(':') + e.what(); };
    EXPECT_EQ(DespacharPrefechamentosMobile(t), QList<int>{1});
    EXPECT_EQ(erros, QList<QString>{QStringLiteral("3:Impressora do caixa desligada")});
    EXPECT_EQ(pedidas(), QStringLiteral("1/2,1/3,1/100,2/1"));
    EXPECT_EQ(reservadas(), QStringLiteral("0"));

    t.imprimir = [&impressas](int id) {
        impressas << id;
        return true;
    };
    EXPECT_EQ(DespacharPrefechamentosMobile(t), (QList<int>{2, 3}));
    EXPECT_EQ(impressas, (QList<int>{1, 2, 3}));
    EXPECT_EQ(pedidas(), QStringLiteral("1/100,2/1"));
}

// The claim of a terminal whose session ended (a crash, a lost network) is taken back by the next run
// of another; a claim whose terminal is still printing is left alone.
TEST_F(PrefechamentoMobile, ReservaDeTerminalQueCaiuERetomada)
{
    pedidos(2);
    auto caido = banco->novaConexao(QStringLiteral("caido"));
    QList<int> primeiras;
    TTerminalPrefechamento tc = terminal(caido.get(), QStringLiteral("CAIXA09"), &primeiras);
    QList<int> outras;
    TTerminalPrefechamento to = terminal(&banco->conexao(), QStringLiteral("CAIXA01"), &outras);
    // The terminal claims both and is still printing the first when another runs: nothing is taken.
    tc.imprimir = [&](int id) -> bool {
        if (primeiras.isEmpty()) {
            EXPECT_TRUE(DespacharPrefechamentosMobile(to).isEmpty());
        }
        primeiras << id;
        // It goes away while printing: its connection closes with the claim unsettled.
        caido->desconectar();
        throw plat::Erro(QStringLiteral("conexão perdida"));
    };
    EXPECT_THROW(DespacharPrefechamentosMobile(tc), std::exception);
    EXPECT_EQ(primeiras, QList<int>{1});
    EXPECT_EQ(pedidas(), QStringLiteral("1/100,2/1"));  // still claimed by the terminal that went away
    // The server ends the session of a closed connection a moment after it closes, and its locks go
    // with it: until then the terminal that went away still holds its claim.
    const QString travasDeOutrasSessoes = QStringLiteral(
        "select count(*) from pg_locks where locktype = 'advisory' and pid <> pg_backend_pid() "
        "   and database = (select oid from pg_database where datname = current_database())");
    QElapsedTimer espera;
    espera.start();
    while (banco->valor(travasDeOutrasSessoes) != QStringLiteral("0") && espera.elapsed() < 10000)
        QThread::msleep(20);
    ASSERT_EQ(banco->valor(travasDeOutrasSessoes), QStringLiteral("0"));
    EXPECT_EQ(DespacharPrefechamentosMobile(to), (QList<int>{1, 2}));
    EXPECT_EQ(reservadas(), QStringLiteral("0"));
}

}  // namespace
