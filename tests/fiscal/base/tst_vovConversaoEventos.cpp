// Event types (codes by position, names, shared codes), the family registry, and the small lists of
// the service messages.
#include <vovConversao.h>

#include <Abortar.h>

#include <gtest/gtest.h>

namespace {

// Accepts exactly "110112". teEncerramento and teCancSubst share that code in the table below, so
// the choice between them is made by the parser of a family and not by the code.
TvovTpEvento LerComoTeste(bool& ok, const QString& codigo)
{
    ok = codigo == QLatin1String("110112");
    return ok ? teEncerramento : teNaoMapeado;
}

// Accepts whatever it is given. Had it replaced LerComoTeste in the registry, "110110" would read
// as teCCe with ok true and the test would notice.
TvovTpEvento LerSempreCCe(bool& ok, const QString&)
{
    ok = true;
    return teCCe;
}

}  // namespace

TEST(vovConversaoEventos, CodigosPorPosicaoENomes)
{
    const struct {
        TvovTpEvento membro;
        const char* codigo;
        const char* nome;
    } casos[] = {
        {teNaoMapeado, "-99999", "NaoMapeado"},
        {teCCe, "110110", "CCe"},
        {teEncerramento, "110112", "Encerramento"},
        {teCancSubst, "110112", "CancelamentoPorSubstituicao"},
        {teNaoEmbarque, "110115", "NaoEmbarque"},
        {teInclusaoDFe, "110115", ""},
        {teCTeAutorizado, "000000", "CTeAutorizado"},
        {teautorizadoRedespIntermed, "440140", "AutorizadoRedespIntermed"},
        {teautorizadoServMultimodal, "440160", "AutorizadoServMultimodal"},
        {teAlteracaoPoltrona, "110116", "AlteracaoPoltrona"},
        {teComprEntrega, "110180", ""},
        {teCancComprEntrega, "110181", ""},
        {teAverbacaoExportacao, "790700", "AverbacaoExportacao"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(TpEventoToStr(c.membro), QString::fromUtf8(c.codigo)) << c.membro;
        EXPECT_EQ(TpEventoToNome(c.membro), QString::fromUtf8(c.nome)) << c.membro;
    }
    // Every member has a six-digit code (the unmapped one its own marker).
    for (int i = teCCe; i <= teInclusaoDFe; ++i) {
        // An empty text, which is what a value past the last member gives, has size 0 and would
        // fail here.
        const QString codigo = TpEventoToStr(static_cast<TvovTpEvento>(i));
        EXPECT_EQ(codigo.size(), 6) << i;
    }
    // This ties teInclusaoDFe to the end of the enum: a member added after it must move this line
    // and the bound of the loop.
    EXPECT_EQ(TpEventoToStr(static_cast<TvovTpEvento>(teInclusaoDFe + 1)), QString());
}

TEST(vovConversaoEventos, RegistroPorFamilia)
{
    RegistrarStrToTpEventoDFe(LerComoTeste, QStringLiteral("Teste"));
    // A second parser under the same name in another letter case changes nothing.
    RegistrarStrToTpEventoDFe(LerSempreCCe, QStringLiteral("tESTE"));

    int entradas = 0;
    // The comparison ignores letter case so that a second entry kept as "tESTE" would be counted
    // too. The method address tells which of the two parsers stayed.
    for (const auto& e : RegistroStrToTpEventoDFe()) {
        if (e.NomeDFe.compare(QLatin1String("teste"), Qt::CaseInsensitive) == 0) {
            ++entradas;
            EXPECT_EQ(e.NomeDFe, QStringLiteral("TESTE"));
            EXPECT_EQ(e.StrToTpEventoMethod, &LerComoTeste);
        }
    }
    EXPECT_EQ(entradas, 1);

    bool ok = false;
    EXPECT_EQ(StrToTpEventoPorDFe(ok, QStringLiteral("110112"), QStringLiteral("teste")), teEncerramento);
    EXPECT_TRUE(ok);
    EXPECT_EQ(StrToTpEventoPorDFe(ok, QStringLiteral("110110"), QStringLiteral("TESTE")), teNaoMapeado);
    EXPECT_FALSE(ok);
    // Set to true first, so that the false below must come from the lookup of the unregistered
    // family.
    ok = true;
    EXPECT_EQ(StrToTpEventoPorDFe(ok, QStringLiteral("110112"), QStringLiteral("Desconhecida")), teNaoMapeado);
    EXPECT_FALSE(ok);
}

TEST(vovConversaoEventos, SchemaDeDocumentoDistribuido)
{
    // The text up to the underscore gets "sch" in front and is matched to a member name without
    // regard to letter case: "RESNFE_v1.01" gives "schRESNFE", which finds schresNFe.
    const struct {
        const char* texto;
        TSchemaDFe membro;
    } casos[] = {
        {"procEventoNFe_v1.01.xsd", schprocEventoNFe},
        {"schresNFe", schresNFe},
        {"RESNFE_v1.01", schresNFe},
        {"procCTeOS", schprocCTeOS},
        {"resEvento_1.01", schresEvento},
    };
    for (const auto& c : casos)
        EXPECT_EQ(StrToSchemaDFe(QString::fromUtf8(c.texto)), c.membro) << c.texto;

    // The message quotes the name as it was looked up: "nfeProc_v4.00" loses its tail and shows as
    // "schnfeProc". The prefix is added even to a text that already begins with it.
    const struct {
        const char* texto;
        const char* mensagem;
    } falhas[] = {
        {"nfeProc_v4.00", "\"schnfeProc\" não é um valor TSchemaDFe válido."},
        {"SCHresNFe", "\"schSCHresNFe\" não é um valor TSchemaDFe válido."},
        {"", "\"sch\" não é um valor TSchemaDFe válido."},
    };
    for (const auto& f : falhas) {
        try {
            StrToSchemaDFe(QString::fromUtf8(f.texto));
            ADD_FAILURE() << f.texto;
        } catch (const plat::Erro& e) {
            EXPECT_EQ(e.mensagem(), QString::fromUtf8(f.mensagem));
        }
    }
}

TEST(vovConversaoEventos, ListasDasMensagens)
{
    // A refused text gives the fallback and must also clear ok, hence the start at true. The codes
    // have gaps and fixed widths: StrToTipoAutor refuses "4" but takes "5", and StrToModalCTe
    // refuses "1" but takes "06".
    bool ok = true;
    EXPECT_EQ(StrToSituacaoDFe(ok, QStringLiteral("5")), snAutorizado);
    EXPECT_FALSE(ok);
    EXPECT_EQ(StrToSituacaoDFe(ok, QStringLiteral("4")), snEncerrado);
    EXPECT_TRUE(ok);
    EXPECT_EQ(StrToModalCTe(ok, QStringLiteral("1")), mdRodoviario);
    EXPECT_FALSE(ok);
    EXPECT_EQ(StrToModalCTe(ok, QStringLiteral("06")), mdMultimodal);
    EXPECT_TRUE(ok);
    EXPECT_EQ(StrToTipoAutor(ok, QStringLiteral("4")), taEmpresaEmitente);
    EXPECT_FALSE(ok);
    EXPECT_EQ(StrToTipoAutor(ok, QStringLiteral("5")), taFisco);
    EXPECT_TRUE(ok);
    EXPECT_EQ(TipoAutorToStr(taOutros), QStringLiteral("9"));
    EXPECT_EQ(IndOperacaoToStr(ioRevogaCSC), QStringLiteral("3"));
    EXPECT_EQ(StrToIndOperacao(ok, QStringLiteral("0")), ioConsultaCSC);
    EXPECT_FALSE(ok);
}
