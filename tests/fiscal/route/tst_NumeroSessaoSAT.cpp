// The session numbers of the SAT commands across terminals: two connections drawing at the same time
// never get one number twice, a rolled-back draw is not drawn again, the cycle wraps from 999998 to 1,
// and the schema updater makes the cycle on a database that lacks it.
#include "NumeroSessaoSAT.h"

#include <AtualizadorBanco.h>
#include <BancoTeste.h>

#include <QSet>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using testsupport::BancoTeste;
using namespace std::chrono_literals;

namespace {

class SessaoSAT : public ::testing::Test {
protected:
    void SetUp() override { banco = std::make_unique<BancoTeste>(); }
    void TearDown() override { banco.reset(); }
    std::unique_ptr<BancoTeste> banco;
};

TEST_F(SessaoSAT, DuasConexoesAoMesmoTempoNuncaRepetem)
{
    constexpr int kPorTerminal = 300;
    QList<int> numeros[2];
    std::atomic<int> prontos{0};
    std::atomic<bool> falhou{false};
    // Each terminal draws inside a transaction of its own, both open together; the first rolls back.
    const auto terminal = [&](int i) {
        try {
            auto conexao = banco->novaConexao(QStringLiteral("sessao_%1").arg(i));
            plat::Transacao t(conexao.get());
            ++prontos;
            while (prontos < 2)
                std::this_thread::yield();
            for (int n = 0; n < kPorTerminal; ++n)
                numeros[i] << NumeroSessaoSAT(conexao.get());
            if (i == 1)
                t.confirmar();
        } catch (const std::exception& e) {
            falhou = true;
            ADD_FAILURE() << i << ": " << e.what();
        }
    };
    std::thread a(terminal, 0);
    std::thread b(terminal, 1);
    a.join();
    b.join();
    ASSERT_FALSE(falhou);

    QSet<int> todos;
    for (const QList<int>& l : numeros)
        for (int n : l) {
            EXPECT_GE(n, 1);
            EXPECT_LE(n, 999998);
            todos.insert(n);
        }
    EXPECT_EQ(todos.size(), 2 * kPorTerminal);
    // After the rollback the next numbers are new ones still.
    for (int n = 0; n < 10; ++n)
        EXPECT_FALSE(todos.contains(NumeroSessaoSAT())) << n;
}

TEST_F(SessaoSAT, CicloVoltaAoUmDepoisDe999998)
{
    banco->executar(QStringLiteral("select setval('seq_numero_sessao_sat', 999997)"));
    EXPECT_EQ(NumeroSessaoSAT(), 999998);
    EXPECT_EQ(NumeroSessaoSAT(), 1);
    EXPECT_EQ(NumeroSessaoSAT(), 2);
}

TEST_F(SessaoSAT, ManipuladorTrocaONumeroDoComponente)
{
    banco->executar(QStringLiteral("select setval('seq_numero_sessao_sat', 41)"));
    int numero = 777777;
    ObterNumeroSessaoSAT(numero);
    EXPECT_EQ(numero, 42);
}

TEST_F(SessaoSAT, SemOCicloFalhaComMensagemClara)
{
    banco->executar(QStringLiteral("drop sequence seq_numero_sessao_sat"));
    try {
        NumeroSessaoSAT();
        ADD_FAILURE() << "drew a number without the cycle";
    } catch (const plat::Erro& e) {
        EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("Não foi possível obter o número de sessão do SAT: ")))
            << e.what();
    }
}

TEST_F(SessaoSAT, AtualizadorCriaOCicloComoNumBancoNovo)
{
    const QString definicao = QStringLiteral(
        "select format_type(seqtypid, null) || ' ' || seqstart || ' ' || seqmin || ' ' || seqmax || ' ' || seqincrement "
        "|| ' ' || seqcycle from pg_sequence where seqrelid = 'seq_numero_sessao_sat'::regclass");
    const QString novo = banco->valor(definicao);
    EXPECT_EQ(novo, QStringLiteral("integer 1 1 999998 1 true"));
    banco->executar(QStringLiteral("drop sequence seq_numero_sessao_sat"));
    TDadosAtualizacao dados;
    QList<TAtualizacaoBanco> sequencia;
    for (const TAtualizacaoBanco& a : AtualizacoesBanco(dados))
        if (a.nome == QStringLiteral("sequência seq_numero_sessao_sat"))
            sequencia << a;
    ASSERT_EQ(sequencia.size(), 1);
    TResultadoAtualizacao r = AtualizarBanco(banco->conexao(), sequencia, 0ms);
    ASSERT_TRUE(r.concluida) << r.erro.toStdString();
    EXPECT_EQ(r.quantidade, 1);
    EXPECT_EQ(banco->valor(definicao), novo);
    EXPECT_EQ(NumeroSessaoSAT(), 1);
    // Present: nothing to do.
    r = AtualizarBanco(banco->conexao(), sequencia, 0ms);
    EXPECT_EQ(r.quantidade, 0);
}

}  // namespace
