// The tax and payment code lists whose pairs are not one code per member in member order.
#include <vovConversao.h>

#include <gtest/gtest.h>

#include <iterator>

// Writing and reading are not inverses here. cst90, cstPart90 and cstICMSOutraUF write "90", but
// "90" reads back as cst90, "90part" as cstPart90 and "91" as cstICMSOutraUF, so a text written
// from one of the last two comes back as another member.
TEST(vovConversaoTributos, CSTIcmsNasTresListas)
{
    // Member, written code, the text that reads back as it (nullptr: none), layout position.
    const struct {
        TvovCSTIcms membro;
        const char* escrito;
        const char* lido;
        const char* idLayout;
    } casos[] = {
        {cst00, "00", "00", "02"},          {cst10, "10", "10", "03"},         {cst20, "20", "20", "04"},
        {cst30, "30", "30", "05"},          {cst40, "40", "40", "06"},         {cst41, "41", "41", "06"},
        {cst45, "45", "45", ""},            {cst50, "50", "50", "06"},         {cst51, "51", "51", "07"},
        {cst60, "60", "60", "08"},          {cst70, "70", "70", "09"},         {cst80, "80", "80", "10"},
        {cst81, "81", "81", "11"},          {cst90, "90", "90", "12"},         {cstPart10, "10", "10part", "10a"},
        {cstPart90, "90", "90part", "10a"}, {cstRep41, "41", "41rep", "10b"},  {cstVazio, "", nullptr, ""},
        {cstICMSOutraUF, "90", "91", ""},   {cstICMSSN, "SN", "SN", ""},       {cstRep60, "60", "60rep", "10b"},
    };
    // The 21 rows match cstRep60 + 1, as cstRep60 is 20. A member added after it must take its
    // place here, or the table stops covering the list without the build telling.
    static_assert(std::size(casos) == cstRep60 + 1);
    for (const auto& c : casos) {
        EXPECT_EQ(CSTIcmsToStr(c.membro), QString::fromUtf8(c.escrito)) << c.membro;
        EXPECT_EQ(CSTIcmsToIDLayout(c.membro), QString::fromUtf8(c.idLayout)) << c.membro;
        // cstVazio has a null text: it writes an empty code that does not read back, as the second
        // table shows.
        if (c.lido) {
            bool ok = false;
            EXPECT_EQ(StrToCSTIcms(ok, QString::fromUtf8(c.lido)), c.membro) << c.lido;
            EXPECT_TRUE(ok) << c.lido;
        }
    }

    // Letter case is ignored; nothing reads as cstVazio, the empty text included.
    const struct {
        const char* texto;
        TvovCSTIcms membro;
        bool ok;
    } leituras[] = {
        {"90PART", cstPart90, true}, {"60Rep", cstRep60, true}, {"sn", cstICMSSN, true},
        {"", cst00, false},          {"99", cst00, false},      {"0", cst00, false},
    };
    for (const auto& c : leituras) {
        // ok starts as the opposite of what is expected, so a function that leaves it untouched
        // fails.
        bool ok = !c.ok;
        EXPECT_EQ(StrToCSTIcms(ok, QString::fromUtf8(c.texto)), c.membro) << c.texto;
        EXPECT_EQ(ok, c.ok) << c.texto;
    }
}

TEST(vovConversaoTributos, CSOSNSufixosEPosicoes)
{
    // Several codes share one suffix and one position: 102, 103, 300 and 400 give "102" and "10d",
    // 202 and 203 give "202" and "10f". The code therefore cannot be recovered from either.
    const struct {
        TvovCSOSNIcms membro;
        const char* codigo;
        const char* sufixo;
        const char* idLayout;
    } casos[] = {
        {csosnVazio, "0", "", ""},         {csosn101, "101", "101", "10c"}, {csosn102, "102", "102", "10d"},
        {csosn103, "103", "102", "10d"},   {csosn201, "201", "201", "10e"}, {csosn202, "202", "202", "10f"},
        {csosn203, "203", "202", "10f"},   {csosn300, "300", "102", "10d"}, {csosn400, "400", "102", "10d"},
        {csosn500, "500", "500", "10g"},   {csosn900, "900", "900", "10h"},
    };
    // Eleven rows, as csosn900 is 10; a member added after it must replace it here.
    static_assert(std::size(casos) == csosn900 + 1);
    for (const auto& c : casos) {
        EXPECT_EQ(CSOSNIcmsToStr(c.membro), QString::fromUtf8(c.codigo)) << c.membro;
        EXPECT_EQ(CSOSNIcmsToSufixoTag(c.membro), QString::fromUtf8(c.sufixo)) << c.membro;
        EXPECT_EQ(CSOSNIcmsToIDLayout(c.membro), QString::fromUtf8(c.idLayout)) << c.membro;
        // Left out because the "0" it writes is refused on reading; the lines after the loop deal
        // with it.
        if (c.membro != csosnVazio) {
            bool ok = false;
            EXPECT_EQ(StrToCSOSNIcms(ok, QString::fromUtf8(c.codigo)), c.membro);
            EXPECT_TRUE(ok);
        }
    }
    // csosnVazio writes "0" but is read from the empty text only.
    bool ok = true;
    // The fallback is the same member that the empty text reads as, so both calls return the same
    // value and ok alone tells refusal from success.
    EXPECT_EQ(StrToCSOSNIcms(ok, QStringLiteral("0")), csosnVazio);
    EXPECT_FALSE(ok);
    EXPECT_EQ(StrToCSOSNIcms(ok, QString()), csosnVazio);
    EXPECT_TRUE(ok);
}

// A fallback can be the same member as a real reading, so ok is checked next to it: StrToRegTrib
// reads "0" and "3" as RTRegimeNormal with ok true, and answers "2" with the same member and ok
// false.
TEST(vovConversaoTributos, ListasComCodigosRepetidosOuForaDeOrdem)
{
    // (text, member read, ok) over the lists with duplicate codes, empty codes, fallbacks that are
    // not the first member, and codes compared as text.
    const struct {
        // Named in the failure message, since the int alone does not say which list it belongs to.
        const char* rotulo;
        // The lambdas capture nothing and so convert to a plain function pointer; the int result
        // lets members of unrelated enums share one table.
        int (*ler)(bool&, const QString&);
        const char* texto;
        int membro;
        bool ok;
    } casos[] = {
        {"RegTrib", [](bool& ok, const QString& s) { return int(StrToRegTrib(ok, s)); }, "0", RTRegimeNormal, true},
        {"RegTrib", [](bool& ok, const QString& s) { return int(StrToRegTrib(ok, s)); }, "3", RTRegimeNormal, true},
        {"RegTrib", [](bool& ok, const QString& s) { return int(StrToRegTrib(ok, s)); }, "1", RTSimplesNacional, true},
        {"RegTrib", [](bool& ok, const QString& s) { return int(StrToRegTrib(ok, s)); }, "2", RTRegimeNormal, false},
        {"CRT", [](bool& ok, const QString& s) { return int(StrToCRT(ok, s)); }, "", crtRegimeNormal, true},
        {"CRT", [](bool& ok, const QString& s) { return int(StrToCRT(ok, s)); }, "3", crtRegimeNormal, true},
        {"RegTribISSQN", [](bool& ok, const QString& s) { return int(StrToRegTribISSQN(ok, s)); }, "7", RTISSNenhum, false},
        {"RegTribISSQN", [](bool& ok, const QString& s) { return int(StrToRegTribISSQN(ok, s)); }, "6", RTISSMEEPP, true},
        {"CstIpi", [](bool& ok, const QString& s) { return int(StrToCstIpi(ok, s)); }, "49", ipi49, true},
        {"CstIpi", [](bool& ok, const QString& s) { return int(StrToCstIpi(ok, s)); }, "01", ipi01, true},
        {"CstPis", [](bool& ok, const QString& s) { return int(StrToCstPis(ok, s)); }, "1", pis01, false},
        {"CstPis", [](bool& ok, const QString& s) { return int(StrToCstPis(ok, s)); }, "75", pis75, true},
        {"CstCofins", [](bool& ok, const QString& s) { return int(StrToCstCofins(ok, s)); }, "98", cof98, true},
        {"CstCofins", [](bool& ok, const QString& s) { return int(StrToCstCofins(ok, s)); }, "57", cof01, false},
        {"MotDes", [](bool& ok, const QString& s) { return int(StrToMotivoDesoneracaoICMS(ok, s)); }, "16", mdiOlimpiadaRio2016, true},
        {"MotDes", [](bool& ok, const QString& s) { return int(StrToMotivoDesoneracaoICMS(ok, s)); }, "13", mdiTaxi, false},
        {"ISSQN", [](bool& ok, const QString& s) { return int(StrToISSQNcSitTrib(ok, s)); }, "n", ISSQNcSitTribNORMAL, true},
        {"ISSQN", [](bool& ok, const QString& s) { return int(StrToISSQNcSitTrib(ok, s)); }, "", ISSQNcSitTribVazio, true},
        {"modBC", [](bool& ok, const QString& s) { return int(StrToDeterminacaoBaseIcms(ok, s)); }, "", dbiNenhum, true},
        {"modBC", [](bool& ok, const QString& s) { return int(StrToDeterminacaoBaseIcms(ok, s)); }, "4", dbiMargemValorAgregado, false},
        {"tPag", [](bool& ok, const QString& s) { return int(StrToFormaPagamento(ok, s)); }, "90", fpSemPagamento, true},
        {"tPag", [](bool& ok, const QString& s) { return int(StrToFormaPagamento(ok, s)); }, "1", fpDinheiro, false},
        {"tPag", [](bool& ok, const QString& s) { return int(StrToFormaPagamento(ok, s)); }, "6", fpDinheiro, false},
        {"tpIntegra", [](bool& ok, const QString& s) { return int(StrTotpIntegra(ok, s)); }, "", tiNaoInformado, true},
        {"indRat", [](bool& ok, const QString& s) { return int(StrToindRatISSQN(ok, s)); }, "n", irNao, true},
        {"indProc", [](bool& ok, const QString& s) { return int(StrToIndicadorProcesso(ok, s)); }, "9", ipOutros, true},
        {"indProc", [](bool& ok, const QString& s) { return int(StrToIndicadorProcesso(ok, s)); }, "4", ipSEFAZ, false},
    };
    for (const auto& c : casos) {
        bool ok = !c.ok;
        EXPECT_EQ(c.ler(ok, QString::fromUtf8(c.texto)), c.membro) << c.rotulo << " " << c.texto;
        EXPECT_EQ(ok, c.ok) << c.rotulo << " " << c.texto;
    }

    // The later pair of a duplicated member wins when written.
    EXPECT_EQ(RegTribToStr(RTRegimeNormal), QStringLiteral("3"));
    // crtRegimeNormal is read from "" and from "3"; writing must pick one of them, and "3" is the
    // one it picks.
    EXPECT_EQ(CRTToStr(crtRegimeNormal), QStringLiteral("3"));
    EXPECT_EQ(RegTribISSQNToStr(RTISSNenhum), QStringLiteral("0"));
    // A null and an empty QString compare equal, so this line cannot tell a listed empty code from
    // a member in no pair. The row that reads "" with ok true settles it for tiNaoInformado.
    EXPECT_EQ(tpIntegraToStr(tiNaoInformado), QString());
    EXPECT_EQ(ISSQNcSitTribToStr(ISSQNcSitTribVazio), QString());
    EXPECT_EQ(CstIpiToStr(ipi49), QStringLiteral("49"));
    EXPECT_EQ(CstPisToStr(pis56), QStringLiteral("56"));
    // The codes jump: "57" is refused above while "60" is a code, so a lookup by plain counting
    // would go wrong here.
    EXPECT_EQ(CstCofinsToStr(cof60), QStringLiteral("60"));
}

TEST(vovConversaoTributos, DescricoesImpressas)
{
    // The two lists have their own wording: fpOutro prints in the singular, mpOutros in the
    // plural, so one cannot stand in for the other.
    EXPECT_EQ(FormaPagamentoToDescricao(fpOutro), QStringLiteral("Outro"));
    EXPECT_EQ(CodigoMPToDescricao(mpOutros), QStringLiteral("Outros"));
    EXPECT_EQ(FormaPagamentoToDescricao(fpCartaoCredito), QStringLiteral("Cartão de Crédito"));
    EXPECT_EQ(CodigoMPToDescricao(mpValeCombustivel), QStringLiteral("Vale Combustível"));
    EXPECT_EQ(BandeiraCartaoToDescricao(bcDinersClub), QStringLiteral("Diners Club"));
    EXPECT_EQ(BandeiraCartaoToDescricao(bcOutros), QStringLiteral("Outros"));
    // These are expected in capitals, accents included, unlike the names above.
    EXPECT_EQ(IndicadorProcessoToDescricao(ipJusticaEstadual), QStringLiteral("JUSTIÇA ESTADUAL"));
    EXPECT_EQ(IndicadorProcessoToDescricao(ipSecexRFB), QStringLiteral("SECEX / RFB"));
}
