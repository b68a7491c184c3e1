// Session locks on a real PostgreSQL database: held across commits and rollbacks, seen by other
// sessions, gone with the session that held them, and taken with a wait limit.
#include <BancoTeste.h>
#include <Sql.h>
#include <Travas.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

using plat::DetentorTrava;
using plat::Transacao;
using testsupport::BancoTeste;

namespace {

TEST(TravasDeSessao, DuramAlemDasTransacoesEOutraSessaoAsVe)
{
    BancoTeste banco;
    auto outra = banco.novaConexao(QStringLiteral("outra_sessao"));
    const std::int32_t espaco = 7;
    // A negative key is listed by the server as a large unsigned number: it must still be found.
    for (const std::int32_t chave : {1, -5, 2147483647}) {
        SCOPED_TRACE(chave);
        EXPECT_EQ(plat::DetentorDaTrava(banco.conexao(), espaco, chave), DetentorTrava::Nenhum);
        {
            Transacao t;
            ASSERT_TRUE(plat::TentarTravarNaSessao(banco.conexao(), espaco, chave));
        }  // rolled back: still held
        {
            Transacao t;
            t.confirmar();
        }
        EXPECT_EQ(plat::DetentorDaTrava(banco.conexao(), espaco, chave), DetentorTrava::EstaSessao);
        EXPECT_EQ(plat::DetentorDaTrava(*outra, espaco, chave), DetentorTrava::OutraSessao);
        EXPECT_FALSE(plat::TentarTravarNaSessao(*outra, espaco, chave));
        // The same key of another space, and a lock of a transaction, are other locks.
        EXPECT_EQ(plat::DetentorDaTrava(*outra, espaco + 1, chave), DetentorTrava::Nenhum);
        {
            Transacao t(outra.get());
            EXPECT_FALSE(plat::TentarTravarNaTransacao(*outra, espaco, chave));
            ASSERT_TRUE(plat::TentarTravarNaTransacao(*outra, espaco, chave ^ 1));
            EXPECT_EQ(plat::DetentorDaTrava(banco.conexao(), espaco, chave ^ 1), DetentorTrava::OutraSessao);
        }
        EXPECT_EQ(plat::DetentorDaTrava(banco.conexao(), espaco, chave ^ 1), DetentorTrava::Nenhum);

        // Taken twice, it needs two releases.
        ASSERT_TRUE(plat::TentarTravarNaSessao(banco.conexao(), espaco, chave));
        plat::DestravarNaSessao(banco.conexao(), espaco, chave);
        EXPECT_EQ(plat::DetentorDaTrava(*outra, espaco, chave), DetentorTrava::OutraSessao);
        plat::DestravarNaSessao(banco.conexao(), espaco, chave);
        EXPECT_EQ(plat::DetentorDaTrava(*outra, espaco, chave), DetentorTrava::Nenhum);
        EXPECT_TRUE(plat::TentarTravarNaSessao(*outra, espaco, chave));
        plat::DestravarNaSessao(*outra, espaco, chave);
    }
}

TEST(TravasDeSessao, VaoEmboraComASessao)
{
    BancoTeste banco;
    const std::int32_t espaco = 7, chave = 42;
    {
        auto terminal = banco.novaConexao(QStringLiteral("terminal_que_cai"));
        ASSERT_TRUE(plat::TentarTravarNaSessao(*terminal, espaco, chave));
        EXPECT_EQ(plat::DetentorDaTrava(banco.conexao(), espaco, chave), DetentorTrava::OutraSessao);
        terminal->desconectar();
    }
    // The server ends the closed session on its own time: waiting for the lock says when.
    {
        Transacao t;
        plat::TravarNaTransacao(banco.conexao(), espaco, chave);
    }
    EXPECT_EQ(plat::DetentorDaTrava(banco.conexao(), espaco, chave), DetentorTrava::Nenhum);
    EXPECT_TRUE(plat::TentarTravarNaSessao(banco.conexao(), espaco, chave));
}

TEST(TravasDeSessao, ComLimiteDesisteOuTomaQuandoLiberada)
{
    using namespace std::chrono_literals;
    BancoTeste banco;
    const std::int32_t espaco = 8, chave = 5;
    auto outra = banco.novaConexao(QStringLiteral("outra_com_limite"));
    banco.executar(QStringLiteral("set lock_timeout = '7s'"));
    ASSERT_TRUE(plat::TentarTravarNaSessao(*outra, espaco, chave));
    // Held elsewhere: the limit ends the wait, and the session's own time-out is as it was.
    EXPECT_FALSE(plat::TravarNaSessao(banco.conexao(), espaco, chave, 50ms));
    EXPECT_FALSE(plat::TravarNaSessao(banco.conexao(), espaco, chave, 0ms));
    EXPECT_EQ(banco.valor(QStringLiteral("select current_setting('lock_timeout')")), QStringLiteral("7s"));
    EXPECT_EQ(plat::DetentorDaTrava(banco.conexao(), espaco, chave), DetentorTrava::OutraSessao);
    {
        Transacao t;
        EXPECT_THROW(plat::TravarNaSessao(banco.conexao(), espaco, chave, 50ms), plat::Erro);
    }

    // Given back while a terminal waits: that terminal takes it then, well before its limit.
    std::atomic<int> resultado{-1};
    std::thread espera([&] {
        auto terminal = banco.novaConexao(QStringLiteral("terminal_que_espera"));
        resultado = plat::TravarNaSessao(*terminal, espaco, chave, 60s) ? 1 : 0;
        plat::DestravarNaSessao(*terminal, espaco, chave);
    });
    // Released only once the server shows the other terminal waiting for it.
    for (;;) {
        if (banco.valor(QStringLiteral("select count(*) from pg_locks where locktype = 'advisory' and not granted "
                                       "and classid = %1 and objid = %2")
                            .arg(espaco)
                            .arg(chave))
            == QStringLiteral("1"))
            break;
        std::this_thread::yield();
    }
    plat::DestravarNaSessao(*outra, espaco, chave);
    espera.join();
    EXPECT_EQ(resultado.load(), 1);
}

}  // namespace
