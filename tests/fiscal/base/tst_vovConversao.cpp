// The code-list mechanism and the lists whose pairs are not one code per member.
#include <vovConversao.h>

#include <gtest/gtest.h>

namespace {

enum TPeca { pA, pB, pC, pD };

// "x" twice (the later pair wins both ways), pB under two texts, pD in no pair, pC first.
constexpr TvovParCodigo<TPeca> kPecas[] = {{"c", pC}, {"x", pA}, {"b1", pB}, {"X", pB}, {"b2", pB}};

}  // namespace

TEST(vovConversao, MecanismoDosPares)
{
    const struct {
        const char* texto;
        TPeca membro;
        bool ok;
    } casos[] = {
        {"c", pC, true},   {"C", pC, true},   {"x", pB, true},   {"b1", pB, true},
        {"B2", pB, true},  {" c", pC, false}, {"", pC, false},  {"zz", pC, false},
    };
    for (const auto& c : casos) {
        bool ok = !c.ok;
        EXPECT_EQ(StrToValorEnum(ok, QString::fromUtf8(c.texto), kPecas), c.membro) << c.texto;
        EXPECT_EQ(ok, c.ok) << c.texto;
    }
    EXPECT_EQ(ValorEnumToStr(pA, kPecas), QStringLiteral("x"));
    EXPECT_EQ(ValorEnumToStr(pB, kPecas), QStringLiteral("b2"));
    EXPECT_EQ(ValorEnumToStr(pD, kPecas), QString());

    // The same rules over lists built at run time.
    const QStringList textos{QStringLiteral("c"), QStringLiteral("x"), QStringLiteral("X")};
    const QList<TPeca> membros{pC, pA, pB};
    bool ok = false;
    EXPECT_EQ(StrToValorEnum(ok, QStringLiteral("x"), textos, membros), pB);
    EXPECT_TRUE(ok);
    EXPECT_EQ(StrToValorEnum(ok, QStringLiteral("q"), textos, membros), pC);
    EXPECT_FALSE(ok);
    EXPECT_EQ(ValorEnumToStr(pD, textos, membros), QString());
    EXPECT_EQ(IndiceEnumToStr(pB, {QStringLiteral("a"), QStringLiteral("b")}), QStringLiteral("b"));
    EXPECT_EQ(IndiceEnumToStr(pD, {QStringLiteral("a"), QStringLiteral("b")}), QString());
}

TEST(vovConversao, ListasIrregulares)
{
    bool ok = false;
    // The tax regime: the empty text is a code of the normal regime, whose own code is "3".
    EXPECT_EQ(CRTToStr(crtRegimeNormal), QStringLiteral("3"));
    EXPECT_EQ(CRTToStr(crtSimplesNacional), QStringLiteral("1"));
    EXPECT_EQ(StrToCRT(ok, QString()), crtRegimeNormal);
    EXPECT_TRUE(ok);
    EXPECT_EQ(StrToCRT(ok, QStringLiteral("2")), crtSimplesExcessoReceita);
    EXPECT_TRUE(ok);
    EXPECT_EQ(StrToCRT(ok, QStringLiteral("4")), crtRegimeNormal);
    EXPECT_FALSE(ok);

    // The total indicator lists "0" first: that is the fallback.
    EXPECT_EQ(StrToIndicadorTotal(ok, QStringLiteral("2")), itNaoSomaTotalNFe);
    EXPECT_FALSE(ok);
    EXPECT_EQ(StrToIndicadorTotal(ok, QStringLiteral("1")), itSomaTotalNFe);
    EXPECT_TRUE(ok);
    EXPECT_EQ(IndicadorTotalToStr(itSomaTotalNFe), QStringLiteral("1"));

    // Empty texts that are real codes.
    EXPECT_EQ(StrToIndicadorPagamento(ok, QString()), ipNenhum);
    EXPECT_TRUE(ok);
    EXPECT_EQ(IndicadorPagamentoToStr(ipNenhum), QString());
    EXPECT_EQ(StrToIndicadorPagamento(ok, QStringLiteral("3")), ipVista);
    EXPECT_FALSE(ok);
    EXPECT_EQ(StrToECFModRef(ok, QStringLiteral("2b")), ECFModRef2B);
    EXPECT_TRUE(ok);
    EXPECT_EQ(StrToECFModRef(ok, QString()), ECFModRefVazio);
    EXPECT_TRUE(ok);
    EXPECT_EQ(ECFModRefToStr(ECFModRef2D), QStringLiteral("2D"));
    EXPECT_EQ(StrToECFModRef(ok, QStringLiteral("2E")), ECFModRefVazio);
    EXPECT_FALSE(ok);
}

TEST(vovConversao, AmbienteEmissaoEViaDeTransporte)
{
    // A zero-based setting converted as choice + 1 falls back to production above the second choice.
    const struct {
        const char* texto;
        TvovTipoAmbiente membro;
        bool ok;
    } ambientes[] = {
        {"1", taProducao, true}, {"2", taHomologacao, true}, {"3", taProducao, false},
        {"", taProducao, false}, {"producao", taProducao, false},
    };
    for (const auto& c : ambientes) {
        bool ok = !c.ok;
        EXPECT_EQ(StrToTipoAmbiente(ok, QString::fromUtf8(c.texto)), c.membro) << c.texto;
        EXPECT_EQ(ok, c.ok) << c.texto;
    }
    EXPECT_EQ(TipoAmbienteToStr(taHomologacao), QStringLiteral("2"));

    bool ok = false;
    EXPECT_EQ(StrToTipoEmissao(ok, QStringLiteral("9")), teOffLine);
    EXPECT_TRUE(ok);
    EXPECT_EQ(StrToTipoEmissao(ok, QStringLiteral("10")), teNormal);
    EXPECT_FALSE(ok);
    // Codes are texts, not numbers.
    EXPECT_EQ(StrToTipoViaTransp(ok, QStringLiteral("10")), tvEntradaSaidaFicta);
    EXPECT_TRUE(ok);
    EXPECT_EQ(StrToTipoViaTransp(ok, QStringLiteral("01")), tvMaritima);
    EXPECT_FALSE(ok);
    EXPECT_EQ(PresencaCompradorToStr(pcOutros), QStringLiteral("9"));
    EXPECT_EQ(indIEDestToStr(inNaoContribuinte), QStringLiteral("9"));
}

TEST(vovConversao, TabelaDeEstados)
{
    EXPECT_EQ(SiglaUFToCodigoIBGE(QStringLiteral("SP")), 35);
    EXPECT_EQ(SiglaUFToCodigoIBGE(QStringLiteral("sp")), -1);
    EXPECT_EQ(SiglaUFToCodigoIBGE(QStringLiteral("EX")), -1);
    EXPECT_EQ(CodigoIBGEToSiglaUF(53), QStringLiteral("DF"));
    EXPECT_EQ(CodigoIBGEToSiglaUF(99), QString());
    // Every code of the table comes back to its abbreviation.
    for (int codigo = 0; codigo < 100; ++codigo) {
        const QString uf = CodigoIBGEToSiglaUF(codigo);
        if (!uf.isEmpty()) {
            EXPECT_EQ(SiglaUFToCodigoIBGE(uf), codigo);
        }
    }
}
