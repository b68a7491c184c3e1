// The V&SPague frame: answers parsed into parameters, values read and written, requests as sent.
#include <VOZaTEFDVeSPagueCmd.h>

#include <gtest/gtest.h>

namespace {

using plat::Decimal;

struct CasoLeitura {
    // Used for failure output only; the suite is instantiated without a name generator, so the
    // test names themselves end in an index.
    const char* nome;
    // Raw bytes as received, with accented letters as single Windows-1252 bytes rather than UTF-8.
    QByteArray frame;
    const char* param;
    // QString equality treats null and empty alike, so an expected QString() matches either one.
    QString esperado;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CasoLeitura; without it a failing case would print as a dump of bytes.
void PrintTo(const CasoLeitura& c, std::ostream* os) { *os << c.nome; }

class LeituraFrame : public ::testing::TestWithParam<CasoLeitura> {};

TEST_P(LeituraFrame, LeOValor)
{
    const CasoLeitura& c = GetParam();
    TVOZaTEFDVeSPagueCmd cmd;
    cmd.SetFrameEnvio(c.frame);
    EXPECT_EQ(cmd.GetParamString(QString::fromLatin1(c.param)), c.esperado);
}

// A line break ends a parameter only after a closing quote, so a receipt keeps its inner breaks,
// with CRLF read back as LF. A break right after the opening quote is still part of the value.
// With unbalanced quotes, a="1 followed by b="2" is one parameter: the outer quotes go and a reads
// as 1, a break, then b="2. An escape needs two hex digits: \x41 becomes A, while \x4 stays as
// typed. When a name repeats, the first line wins.
INSTANTIATE_TEST_SUITE_P(
    VeSPagueCmd, LeituraFrame,
    ::testing::Values(
        CasoLeitura{"ComprovanteEmUmParametro",
                    "retorno=\"1\"\r\ntransacao_comprovante_1via=\"LOJA\r\nCARTAO\r\nVALOR 10\"\r\nservico=\"executar\"",
                    "transacao_comprovante_1via", QStringLiteral("LOJA\nCARTAO\nVALOR 10")},
        CasoLeitura{"LinhaSeguinteAoComprovante",
                    "transacao_comprovante_1via=\"LOJA\r\nX\"\r\nservico=\"executar\"", "servico",
                    QStringLiteral("executar")},
        CasoLeitura{"ValorComecandoPorQuebra", "a=\"\nlinha 1\nlinha 2\"\nb=\"2\"", "a",
                    QStringLiteral("\nlinha 1\nlinha 2")},
        CasoLeitura{"SeparadorLF", "a=\"1\"\nb=\"2\"\n", "b", QStringLiteral("2")},
        CasoLeitura{"SeparadorCRLF", "a=\"1\"\r\nb=\"2\"\r\n", "b", QStringLiteral("2")},
        CasoLeitura{"ParametroAusente", "a=\"1\"\r\n", "b", QString()},
        CasoLeitura{"LinhaSemIgual", "lixo \"sem igual\"\r\nb=\"2\"\r\n", "b", QStringLiteral("2")},
        // A line break not after a quote belongs to the value: the next line is part of this one.
        CasoLeitura{"QuebraSemAspasJuntaLinhas", "lixo\r\nb=\"2\"\r\n", "b", QString()},
        CasoLeitura{"AspasDesbalanceadas", "a=\"1\r\nb=\"2\"\r\n", "a", QStringLiteral("1\nb=\"2")},
        CasoLeitura{"AcentoWindows1252", "m=\"N\xe3o\"\r\n", "m", QStringLiteral("Não")},
        CasoLeitura{"EscapeMeiaHexaFica", "m=\"a\\x4\"\r\n", "m", QStringLiteral("a\\x4")},
        CasoLeitura{"EscapeDuasHexaViraByte", "m=\"a\\x41b\"\r\n", "m", QStringLiteral("aAb")},
        CasoLeitura{"BarraComumFica", "m=\"c:\\\\pasta\\n\"\r\n", "m", QStringLiteral("c:\\\\pasta\\n")},
        CasoLeitura{"PrimeiraLinhaDoNome", "a=\"1\"\r\na=\"2\"\r\n", "a", QStringLiteral("1")}));

TEST(VeSPagueCmd, ListasNumerosEDatasLidos)
{
    TVOZaTEFDVeSPagueCmd cmd;
    // The compiler takes every hex digit after \x, so a letter from a to f straight after \xe3
    // would be swallowed; the o here ends the escape.
    cmd.SetFrameEnvio("automacao_coleta_opcao=\"Sim\";\"N\xe3o\"\r\nvazia=\"\";\"a\";\"\"\r\nv=\"12,50\"\r\n"
                      "w=\"12.5\"\r\nx=\"abc\"\r\nd1=\"2026-12-18\"\r\nd2=\"18/12/2026\"\r\n"
                      "h=\"13:45:07.123\"\r\nd3=\"2026-02-31\"\r\nn=\"12a\"\r\nautomacao_coleta_sequencial=\"3\"\r\n");
    EXPECT_EQ(cmd.GetParamStrings(QStringLiteral("automacao_coleta_opcao")),
              (QStringList{QStringLiteral("Sim"), QStringLiteral("Não")}));
    // Empty items keep their place in the list, whereas an absent parameter gives a list with no
    // items.
    EXPECT_EQ(cmd.GetParamStrings(QStringLiteral("vazia")), (QStringList{QString(), QStringLiteral("a"), QString()}));
    EXPECT_TRUE(cmd.GetParamStrings(QStringLiteral("nenhuma")).isEmpty());
    // Both comma and point are accepted as the decimal separator.
    EXPECT_EQ(cmd.GetParamDouble(QStringLiteral("v")), Decimal::deTexto(u"12.50"));
    EXPECT_EQ(cmd.GetParamDouble(QStringLiteral("w")), Decimal::deTexto(u"12.5"));
    EXPECT_EQ(cmd.GetParamDouble(QStringLiteral("x")), Decimal());
    // Trailing text voids the whole number: 12a gives 0, not 12.
    EXPECT_EQ(cmd.GetParamInteger(QStringLiteral("n")), 0);
    EXPECT_EQ(cmd.GetParamDateTime(QStringLiteral("d1")).date(), QDate(2026, 12, 18));
    EXPECT_EQ(cmd.GetParamDateTime(QStringLiteral("d2")).date(), QDate(2026, 12, 18));
    EXPECT_EQ(cmd.GetParamDateTime(QStringLiteral("h")).time(), QTime(13, 45, 7, 123));
    // 31 February matches the date pattern but comes back invalid instead of rolling into March.
    EXPECT_FALSE(cmd.GetParamDateTime(QStringLiteral("d3")).isValid());
    EXPECT_FALSE(cmd.GetParamDateTime(QStringLiteral("x")).isValid());
    // Nothing set the collection mode here; it follows from the loaded frame, and the sequence
    // number is read from automacao_coleta_sequencial.
    EXPECT_TRUE(cmd.IsColeta());
    EXPECT_EQ(cmd.Sequencial(), 3);
}

TEST(VeSPagueCmd, RequisicaoEscrita)
{
    TVOZaTEFDVeSPagueCmd cmd;
    // Outside collection mode the number written is one above the argument, so 41 goes out as 42.
    cmd.SetSequencial(41);
    cmd.SetServico(QStringLiteral("executar"));
    // The complete escape is turned into its character on writing too, so the frame carries A
    // followed by the untouched \x4.
    cmd.AddParamString(QStringLiteral("transacao"), QStringLiteral("Cartão\\x41\\x4"));
    // Trailing zeros after the point are dropped, giving 12.5 and 0, but the zeros of 100 stay.
    cmd.AddParamDouble(QStringLiteral("a"), Decimal::deTexto(u"12.50"));
    cmd.AddParamDouble(QStringLiteral("b"), Decimal::deTexto(u"100"));
    cmd.AddParamDouble(QStringLiteral("c"), Decimal::deTexto(u"0.00"));
    const QDateTime dh(QDate(2026, 1, 2), QTime(3, 4, 5, 6));
    // The last argument picks the part written: d the date, T the time with three-digit
    // milliseconds, X both separated by a space.
    cmd.AddParamDateTime(QStringLiteral("d"), dh, QLatin1Char('d'));
    cmd.AddParamDateTime(QStringLiteral("h"), dh, QLatin1Char('T'));
    cmd.AddParamDateTime(QStringLiteral("x"), dh, QLatin1Char('X'));
    cmd.AddParamStrings(QStringLiteral("l"), {QStringLiteral("Sim"), QStringLiteral("Não")});
    cmd.AddParamString(QStringLiteral("transacao_valor_ajuste"), QStringLiteral("0"));
    cmd.SetRetorno(0);  // in place
    // The retorno line is expected ahead of servico although SetRetorno ran last; an appended line
    // would break this comparison, which covers order as well as content.
    EXPECT_EQ(cmd.FrameEnvio(), QByteArray("sequencial=\"42\"\r\nretorno=\"0\"\r\nservico=\"executar\"\r\n"
                                           "transacao=\"Cart\xe3oA\\x4\"\r\na=\"12.5\"\r\nb=\"100\"\r\nc=\"0\"\r\n"
                                           "d=\"2026-01-02\"\r\nh=\"03:04:05.006\"\r\n"
                                           "x=\"2026-01-02 03:04:05.006\"\r\nl=\"Sim\";\"N\xe3o\"\r\n"
                                           "transacao_valor_ajuste=\"0\"\r\n"));
    EXPECT_EQ(cmd.Servico(), QStringLiteral("executar"));
    EXPECT_EQ(cmd.GetParamStrings(QStringLiteral("l")), (QStringList{QStringLiteral("Sim"), QStringLiteral("Não")}));

    cmd.Clear();
    // In collection mode both setters write under the automacao_coleta_ prefix, and the sequence
    // number goes out as given: 7 stays 7.
    cmd.SetIsColeta(true);
    cmd.SetSequencial(7);
    cmd.SetRetorno(9);
    EXPECT_EQ(cmd.FrameEnvio(), QByteArray("automacao_coleta_sequencial=\"7\"\r\nautomacao_coleta_retorno=\"9\"\r\n"));
}

}  // namespace
