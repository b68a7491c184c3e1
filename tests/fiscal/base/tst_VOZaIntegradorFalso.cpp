// The MF-e Integrador's stand-in: requests kept as sent, answers in the scripted order, the session
// parameter put first only when asked for, and the Integrador's own failure when no answer comes.
#include <VOZaIntegradorFalso.h>
#include <VOZaDFeException.h>

#include <gtest/gtest.h>

// Drives one fake through three sends by way of its base-class reference, while the script and the
// records are reached on the fake itself. Two sends use up the two scripted answers and the third
// has to fail; the session count and the kept requests are checked only at the end, across all
// three.
TEST(VOZaIntegradorFalso, GuardaPedidosERespondeNaOrdem)
{
    TVOZaIntegradorFalso falso;
    TVOZaIntegradorBase& integrador = falso;
    falso.Roteiro = {{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"),
                      QStringLiteral("6"), QStringLiteral("<retConsStatServ/>")},
                     {QStringLiteral("7"), QStringLiteral("08000")}};
    integrador.Clear();
    integrador.Parametros() << QStringLiteral("versaoDados=4.00") << QStringLiteral("cUF=35");
    EXPECT_EQ(integrador.Enviar(false), QStringLiteral("1|2|3|4|5|6|<retConsStatServ/>"));
    ASSERT_EQ(integrador.Respostas().size(), 7);
    EXPECT_EQ(integrador.Respostas().at(6), QStringLiteral("<retConsStatServ/>"));

    // Clear empties parameters and answers but leaves the script's position, so the next send gets
    // the second answer.
    integrador.Clear();
    EXPECT_TRUE(integrador.Parametros().isEmpty());
    EXPECT_TRUE(integrador.Respostas().isEmpty());
    integrador.Parametros() << QStringLiteral("dados=PA==");
    EXPECT_EQ(integrador.Enviar(true), QStringLiteral("7|08000"));
    try {
        integrador.Enviar(false);
        ADD_FAILURE() << "sem resposta roteirizada, o envio deveria falhar";
    } catch (const EVOZaDFeException& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Sem resposta do Integrador"));
    }
    // No Clear came in between, so the failed send itself must drop the previous answer's fields.
    EXPECT_TRUE(integrador.Respostas().isEmpty());
    // The failed send counts too, both here and among the kept requests.
    EXPECT_EQ(falso.Sessao, 3);
    ASSERT_EQ(falso.Enviados.size(), 3);
    EXPECT_EQ(falso.Enviados[0], (QStringList{QStringLiteral("versaoDados=4.00"), QStringLiteral("cUF=35")}));
    // The number is 2 because the first send advanced the session without asking for the
    // parameter.
    EXPECT_EQ(falso.Enviados[1], (QStringList{QStringLiteral("numeroSessao=2"), QStringLiteral("dados=PA==")}));
}
