// The NF-e family's code lists: services and schemas, versions, the family's event parser in the
// registry, and the DANFE's texts of vehicles, weapons and freight.
#include <vovConversaoNFe.h>

#include <gtest/gtest.h>

TEST(vovConversaoNFe, ServicosESchemas)
{
    bool ok = false;
    // RecepcaoEvento is shared by several layouts: this direction gives LayNFeEventoAN, while
    // LayNFeCCe also maps to RecepcaoEvento further down. Going to a service and back therefore
    // need not return the same layout.
    EXPECT_EQ(ServicoToLayOut(ok, QStringLiteral("RecepcaoEvento")), LayNFeEventoAN);
    EXPECT_TRUE(ok);
    // Service names are matched without regard to letter case.
    EXPECT_EQ(ServicoToLayOut(ok, QStringLiteral("nfestatusservico")), LayNfeStatusServico);
    EXPECT_TRUE(ok);
    // An incomplete name is not matched by its beginning; the full one is NfeConsultaProtocolo.
    // The fallback, LayNfeRecepcao, is a real layout, so only the flag shows the failure.
    EXPECT_EQ(ServicoToLayOut(ok, QStringLiteral("NfeConsulta")), LayNfeRecepcao);
    EXPECT_FALSE(ok);
    EXPECT_EQ(LayOutToServico(LayNFeCCe), QStringLiteral("RecepcaoEvento"));
    EXPECT_EQ(LayOutToServico(LayNfeConsulta), QStringLiteral("NfeConsultaProtocolo"));

    EXPECT_EQ(LayOutToSchema(LayNfeAutorizacao), schNfe);
    EXPECT_EQ(LayOutToSchema(LayNfeRetAutorizacao), schretEnviNFe);
    EXPECT_EQ(LayOutToSchema(LayNFCeEPEC), scheventoEPEC);
    // A value just past LayNFCeEPEC tests the out-of-range path, which must end in schErro.
    EXPECT_EQ(LayOutToSchema(static_cast<TLayOut>(LayNFCeEPEC + 1)), schErro);

    EXPECT_EQ(SchemaNFeToStr(schNfe), QStringLiteral("Nfe"));
    EXPECT_EQ(SchemaNFeToStr(schconsReciNFe), QStringLiteral("consReciNFe"));
    EXPECT_EQ(SchemaNFeToStr(schErro), QStringLiteral("Erro"));
    EXPECT_EQ(ServicoToSchema(QStringLiteral("RecepcaoEvento")), QStringLiteral("envEvento"));
    // An unknown service gives an empty text here, not the Erro that SchemaNFeToStr gives for
    // schErro.
    EXPECT_EQ(ServicoToSchema(QStringLiteral("NfeConsulta")), QString());

    // Event schemas are named by the letter e and the event code; 110112 is the code that
    // StrToTpEventoNFe reads as teCancSubst. A schema that is not an event's, as in the last
    // check, gives an empty text.
    EXPECT_EQ(SchemaEventoToStr(schCancSubst), QStringLiteral("e110112"));
    EXPECT_EQ(SchemaEventoToStr(schManifDestOperNaoRealizada), QStringLiteral("e210240"));
    EXPECT_EQ(SchemaEventoToStr(schconsStatServ), QString());
}

TEST(vovConversaoNFe, VersaoDoLayoutNasFronteiras)
{
    // Versions fall into bands, not exact matches: 3.0 up to just below 3.1 is ve300, from 3.1 up
    // to just below 4.0 is ve310, and 4.0 or more is ve400. The lower values tried, even -1, give
    // ve200, and the flag stays true for them too.
    const struct {
        double versao;
        TvovVersaoDF esperada;
    } casos[] = {
        {1.1, ve200},  {2.0, ve200},  {2.99, ve200}, {3.0, ve300}, {3.09, ve300}, {3.1, ve310},
        {3.10, ve310}, {3.99, ve310}, {4.0, ve400},  {4.00, ve400}, {4.01, ve400}, {-1, ve200},
    };
    for (const auto& c : casos) {
        bool ok = false;
        EXPECT_EQ(DblToVersaoDF(ok, c.versao), c.esperada) << c.versao;
        EXPECT_TRUE(ok) << c.versao;
    }
    // As the readers get it: a number read from the document's text.
    for (const char* texto : {"3.10", "3.1", "3.100"}) {
        bool ok = false;
        // The three spellings parse to the same double, so the lower edge of ve310 must accept
        // exactly that value. A comparison slightly too strict would send 3.10 documents to ve300.
        EXPECT_EQ(DblToVersaoDF(ok, QString::fromLatin1(texto).toDouble()), ve310) << texto;
    }
    bool ok = false;
    EXPECT_EQ(DblToVersaoDF(ok, VersaoDFToDbl(ve310)), ve310);
    EXPECT_EQ(VersaoDFToStr(ve310), QStringLiteral("3.10"));
    // A number outside the enumeration gives 0.0 instead of failing.
    EXPECT_EQ(VersaoDFToDbl(static_cast<TvovVersaoDF>(9)), 0.0);
    EXPECT_EQ(VersaoQrCodeToStr(veqr200), QStringLiteral("2"));
    EXPECT_EQ(VersaoQrCodeToDbl(veqr000), 0.0);
    EXPECT_EQ(VersaoQrCodeToDbl(veqr100), 1.0);

    // Model 59 is refused through the flag, yet the returned value is moNFe, a valid model.
    // Callers must test the flag before using the result.
    EXPECT_EQ(StrToModeloDF(ok, QStringLiteral("59")), moNFe);
    EXPECT_FALSE(ok);
    EXPECT_EQ(StrToModeloDF(ok, QStringLiteral("65")), moNFCe);
    EXPECT_TRUE(ok);
    EXPECT_EQ(ModeloDFToPrefixo(moNFe), QStringLiteral("NFe"));
    EXPECT_EQ(ModeloDFToPrefixo(moNFCe), QStringLiteral("NFCe"));
    EXPECT_EQ(ModeloDFToPrefixo(static_cast<TvovModeloDF>(7)), QStringLiteral("NFe"));
    EXPECT_EQ(FinalidadeNFeToStr(fnDevolucao), QStringLiteral("4"));
    EXPECT_EQ(StrToFinalidadeNFe(ok, QStringLiteral("5")), fnNormal);
    EXPECT_FALSE(ok);
}

TEST(vovConversaoNFe, EventosDaFamiliaNFe)
{
    // The event alone does not tell success from failure: -99999 is a known code that means
    // teNaoMapeado, with the flag true, while 110113 gives the same event with the flag false.
    const struct {
        const char* codigo;
        TvovTpEvento evento;
        bool ok;
    } casos[] = {
        {"110112", teCancSubst, true},   {"110113", teNaoMapeado, false}, {"-99999", teNaoMapeado, true},
        {"110140", teEPECNFe, true},     {"110110", teCCe, true},         {"610614", teMDFeAutorizadoComCTe, true},
        {"110115", teNaoMapeado, false}, {"", teNaoMapeado, false},
    };
    for (const auto& c : casos) {
        // The flag starts as the opposite of what is expected, so a parser that forgot to set it
        // would fail the check below.
        bool ok = !c.ok;
        EXPECT_EQ(StrToTpEventoNFe(ok, QString::fromUtf8(c.codigo)), c.evento) << c.codigo;
        EXPECT_EQ(ok, c.ok) << c.codigo;
        // The same through the registry, under the family name in any letter case.
        for (const char* familia : {"NFe", "nfe", "NFE"}) {
            ok = !c.ok;
            EXPECT_EQ(StrToTpEventoPorDFe(ok, QString::fromUtf8(c.codigo), QString::fromLatin1(familia)), c.evento)
                << c.codigo << " " << familia;
            EXPECT_EQ(ok, c.ok) << c.codigo << " " << familia;
        }
    }

    // Registered once, at start-up, upper-cased; a second registration in another case changes nothing.
    RegistrarStrToTpEventoDFe([](bool& ok, const QString&) { ok = true; return teCCe; }, QStringLiteral("nfe"));
    int entradas = 0;
    for (const auto& e : RegistroStrToTpEventoDFe()) {
        if (e.NomeDFe == QLatin1String("NFE")) {
            ++entradas;
            // Comparing the function's address shows that the first registration is the one kept.
            EXPECT_EQ(e.StrToTpEventoMethod, &StrToTpEventoNFe);
        }
    }
    EXPECT_EQ(entradas, 1);
    bool ok = false;
    EXPECT_EQ(StrToTpEventoPorDFe(ok, QStringLiteral("110112"), QStringLiteral("nfe")), teCancSubst);
    EXPECT_TRUE(ok);
    // Set to true beforehand so that the next check proves the lookup clears it. The code is valid
    // for NFe, but no parser is registered for CTe.
    ok = true;
    EXPECT_EQ(StrToTpEventoPorDFe(ok, QStringLiteral("110112"), QStringLiteral("CTe")), teNaoMapeado);
    EXPECT_FALSE(ok);
}

TEST(vovConversaoNFe, VeiculosArmasEscalaEFrete)
{
    bool ok = false;
    EXPECT_EQ(TipoOperacaoToStr(toOutros), QStringLiteral("0"));
    EXPECT_EQ(StrToTipoOperacao(ok, QStringLiteral("0")), toOutros);
    EXPECT_TRUE(ok);
    EXPECT_EQ(StrToTipoOperacao(ok, QStringLiteral("4")), toVendaConcessionaria);
    EXPECT_FALSE(ok);
    // Empty text is a legitimate value for this field and gives ieNenhum with the flag true.
    // Unknown text such as X gives ieRelevante with the flag false, and the lower-case n is
    // accepted.
    EXPECT_EQ(StrToIndEscala(ok, QString()), ieNenhum);
    EXPECT_TRUE(ok);
    EXPECT_EQ(StrToIndEscala(ok, QStringLiteral("X")), ieRelevante);
    EXPECT_FALSE(ok);
    EXPECT_EQ(StrToIndEscala(ok, QStringLiteral("n")), ieNaoRelevante);
    EXPECT_TRUE(ok);
    EXPECT_EQ(StrToModalidadeFrete(ok, QStringLiteral("9")), mfSemFrete);
    EXPECT_TRUE(ok);
    // The fallback for an unknown code is mfContaEmitente, the same value as a real choice, so
    // again the flag has to be read.
    EXPECT_EQ(StrToModalidadeFrete(ok, QStringLiteral("5")), mfContaEmitente);
    EXPECT_FALSE(ok);
    EXPECT_EQ(StrToTipoArma(ok, QStringLiteral("1")), taUsoRestrito);
    EXPECT_EQ(CondicaoVeiculoToStr(cvSemiAcabado), QStringLiteral("3"));

    EXPECT_EQ(TipoOperacaoVeiculoToDescricao(toFaturamentoDireto), QStringLiteral("2-FAT. DIRETO CONS. FINAL"));
    EXPECT_EQ(CondicaoVeiculoToDescricao(cvSemiAcabado), QStringLiteral("3-SEMI-ACABADO"));
    EXPECT_EQ(TipoArmaToDescricao(taUsoRestrito), QStringLiteral("1-USO RESTRITO"));

    // The text depends on the layout version as well as on the code: code 1 reads DEST/REM in 3.10
    // but DESTINATARIO in 4.00, and code 0 changes from EMITENTE to REMETENTE.
    const struct {
        TvovModalidadeFrete modo;
        TvovVersaoDF versao;
        const char* texto;
    } fretes[] = {
        {mfContaDestinatario, ve310, "1 - DEST/REM"}, {mfContaDestinatario, ve400, "1 - DESTINATARIO"},
        {mfContaEmitente, ve200, "0 - EMITENTE"},     {mfContaEmitente, ve400, "0 - REMETENTE"},
        {mfSemFrete, ve300, "9 - SEM FRETE"},         {mfProprioRemetente, ve400, "3 - PROP/REMT"},
    };
    for (const auto& f : fretes)
        EXPECT_EQ(ModalidadeFreteToDescricao(f.modo, f.versao), QString::fromUtf8(f.texto)) << f.texto;
}

TEST(vovConversaoNFe, TextosDosCamposDoVeiculo)
{
    // Known codes are written with a dash and, for species, type, colour and fuel, with two
    // digits: 7 gives 07-COLEÇÃO, and colour 1 gives the same text as 01. Unknown codes are put
    // unpadded and without a dash before the undefined text, so 0 gives 0NÃO DEFINIDA. The VIN
    // text is the exception: it omits an unknown code, and its match is case-sensitive, as the
    // lower-case r shows.
    const struct {
        QString obtido;
        const char* esperado;
    } casos[] = {
        {RestricaoVeiculoToDescricao(1), "1-ALIENAÇÃO FIDUCIÁRIA"},
        {RestricaoVeiculoToDescricao(5), "5NÃO DEFINIDO"},
        {RestricaoVeiculoToDescricao(-2), "-2NÃO DEFINIDO"},
        {EspecieVeiculoToDescricao(0), "0NÃO DEFINIDA"},
        {EspecieVeiculoToDescricao(7), "07-COLEÇÃO"},
        {TipoVeiculoToDescricao(27), "27NÃO DEFINIDO"},
        {TipoVeiculoToDescricao(14), "14-CAMINHÃO"},
        {CorVeiculoToDescricao(QStringLiteral("01")), "01-AMARELO"},
        {CorVeiculoToDescricao(QStringLiteral("1")), "01-AMARELO"},
        {CorVeiculoToDescricao(QStringLiteral("99")), "99NÃO DEFINIDA"},
        {CorVeiculoToDescricao(QStringLiteral("AZ")), "AZNÃO DEFINIDA"},
        {CombustivelVeiculoToDescricao(QStringLiteral("18")), "18-GASOLINA/ELÉTRICO"},
        {CombustivelVeiculoToDescricao(QString()), "NÃO DEFINIDO"},
        {VINVeiculoToDescricao(QStringLiteral("R")), "R-REMARCADO"},
        {VINVeiculoToDescricao(QStringLiteral("N")), "N-NORMAL"},
        {VINVeiculoToDescricao(QStringLiteral("r")), "NÃO DEFINIDA"},
    };
    // The expected texts have accents, so they must be decoded as UTF-8; Latin-1 would turn each
    // accented letter into two characters.
    for (const auto& c : casos)
        EXPECT_EQ(c.obtido, QString::fromUtf8(c.esperado));
}
