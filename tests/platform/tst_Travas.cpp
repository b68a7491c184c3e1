// Session locks on a real PostgreSQL database: held across commits and rollbacks, seen by other
// sessions, and gone with the session that held them.
#include <BancoTeste.h>
#include <Sql.h>
#include <Travas.h>

#include <gtest/gtest.h>

#include <cstdint>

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

}  // namespace
