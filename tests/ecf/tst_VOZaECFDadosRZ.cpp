// The Z-reduction data and its text, compared with texts written out by hand, the totals derived
// from what was read, and the receipt-footer record.
#include <VOZaECFDadosRZ.h>

#include <TextoAnsi.h>

#include <QLocale>

#include <gtest/gtest.h>

namespace {

// Amounts come in as text with a decimal point, so a halfway value such as 7.005 or 200.005 never
// passes through a double here and reaches the rounding as written.
plat::Decimal dec(const char* texto)
{
    return plat::Decimal::deTexto(QString::fromLatin1(texto));
}

// Ends each line with CR LF, the last one included. An empty string gives a bare CR LF, which is
// how the blank line closing a section is written in the expected texts.
std::string linhas(std::initializer_list<const char*> ls)
{
    std::string r;
    for (const char* l : ls)
        r += std::string(l) + "\r\n";
    return r;
}

// The caller receives ownership and hands it on to AdicionaAliquota. Sequencia is not set here:
// AdicionaAliquota numbers the rates as they come in. tipo is 'T' for a rate that goes to the ICMS
// list and 'S' for one that goes to ISSQN.
std::unique_ptr<TVOZaECFAliquota> aliquota(const char* indice, const char* valor, char tipo, const char* total)
{
    auto a = std::make_unique<TVOZaECFAliquota>();
    a->Indice = QLatin1String(indice);
    a->Aliquota = dec(valor);
    a->SetTipo(QLatin1Char(tipo));
    a->Total = dec(total);
    return a;
}

// These values and textoCompleto() are two halves of one comparison: a value changed here needs
// its line changed there. Several were picked to hit a formatting limit, such as an index too long
// for its column or an amount halfway between two cents.
void preencher(TVOZaECFDadosRZ& z)
{
    // Only the date of this value shows in the text, as 19/12/26. The seconds differ from those of
    // DataHoraEmissao below, which is printed with its time, so swapping the two fields would
    // show.
    z.DataDaImpressora = QDateTime(QDate(2026, 12, 19), QTime(23, 10, 5));
    z.SetDataDoMovimento(QDateTime(QDate(2026, 12, 19), QTime(8, 0)));
    z.DataHoraEmissao = QDateTime(QDate(2026, 12, 19), QTime(23, 10, 7));
    z.NumeroDeSerie = "BE091010100011223344";
    z.NumeroDeSerieMFD = "MFD0001";
    z.NumeroDoECF = "001";
    z.NumeroDaLoja = "002";
    z.NumeroCOOInicial = "000120";
    // Numeric counters are padded with zeros to six digits, 135 becoming 000135, while the fields
    // held as text above, such as "001", are printed as they stand.
    z.COO = 135;
    z.CRZ = 42;
    z.CRO = 3;
    z.GNF = 20;
    z.CCF = 98;
    z.CFD = 0;
    z.CDC = 4;
    z.GRG = 7;
    // This one counter feeds two lines of the text, NumNFC and NumGNFC, both 000012.
    z.GNFC = 12;
    z.CFC = 2;
    z.NCN = 0;
    // Six digits are a minimum width: this seven-digit counter comes out whole, as 1234567.
    z.CCDC = 1234567;
    z.ValorVendaBruta = dec("1234.56");
    // Halfway between two cents: 1200.005 is printed as 1200,00 because halves go to the even
    // digit; rounding halves up would give 1200,01.
    z.VendaLiquida = dec("1200.005");
    z.ValorGrandeTotal = dec("98765.4");
    z.DescontoICMS = dec("10");
    z.CancelamentoICMS = dec("24.55");
    // A zero that was read differs from a value never read: these print as 0,00, while the
    // untouched fields of a cleared record print no line at all. Left out of this list, a field
    // would lose its line in the text.
    for (plat::Decimal* zero : {&z.AcrescimoICMS, &z.DescontoISSQN, &z.CancelamentoISSQN, &z.AcrescimoISSQN, &z.DescontoOPNF,
                                &z.CancelamentoOPNF, &z.AcrescimoOPNF, &z.TotalISSQN, &z.SubstituicaoTributariaISSQN,
                                &z.NaoTributadoISSQN, &z.IsentoISSQN})
        *zero = plat::Decimal(0);
    z.TotalOperacaoNaoFiscal = dec("60.5");
    z.TotalTroco = dec("15.25");
    z.TotalICMS = dec("160.5");
    z.SubstituicaoTributariaICMS = dec("1");
    z.NaoTributadoICMS = dec("2");
    z.IsentoICMS = dec("3");
    // The label of a rate joins index, type and the rate in hundredths with four digits: 01, T and
    // 18 make 01T1800.
    z.AdicionaAliquota(aliquota("01", "18", 'T', "150.5"));
    z.AdicionaAliquota(aliquota("02", "7.005", 'S', "0"));     // 700.5 hundredths: 700, halves to even
    z.AdicionaAliquota(aliquota("03", "123.45", 'T', "10"));  // five digits: the first four kept
    // The index takes two columns in the text, so "1" is filled to "1 " and "123" is cut to "12".
    // Contador has at least four digits: 3 gives 0003 and 12345 stays whole. The first tuple fixes
    // the element type, which lets the next row be written in plain braces.
    for (const auto& [indice, descricao, total, contador] :
         {std::tuple{"1", "SUPRIMENTO", "50", 3}, {"123", "SANGRIA", "10.5", 12345}}) {
        // New() adds the item to the collection and returns a pointer to it, so the fields are
        // filled in place and nothing is handed back.
        TVOZaECFComprovanteNaoFiscal* c = z.TotalizadoresNaoFiscais.New();
        c->Indice = QLatin1String(indice);
        c->Descricao = QLatin1String(descricao);
        c->Total = dec(total);
        c->Contador = contador;
    }
    // The counter of 0 is there to show that such a report still gets its line, "2 _GERAL = 0000".
    for (const auto& [indice, descricao, contador] : {std::tuple{"01", "TEF", 7}, {"2", "GERAL", 0}}) {
        TVOZaECFRelatorioGerencial* g = z.RelatorioGerencial.New();
        g->Indice = QLatin1String(indice);
        g->Descricao = QLatin1String(descricao);
        g->Contador = contador;
    }
    // The descriptions are UTF-16 literals because of the "Ã", which the Latin-1 helper used for
    // the other fields would misread from a UTF-8 source. The total 200.005 is another half that
    // goes to the even cent, 200,00.
    for (const auto& [indice, descricao, total] : {std::tuple{"01", u"DINHEIRO", "1000"}, {"10", u"CARTÃO", "200.005"}}) {
        TVOZaECFFormaPagamento* f = z.MeiosDePagamento.New();
        f->Indice = QLatin1String(indice);
        f->Descricao = QString::fromUtf16(descricao);
        f->Total = dec(total);
    }
}

// The text expected from a record filled by preencher(), built once and shared by reference. The
// blank lines are part of the format: two follow the counters of [NaoFiscais], one follows each
// other section before the last, and none follows [MeiosDePagamento].
const std::string& textoCompleto()
{
    static const std::string t = linhas({
        "[ECF]",
        "DataECF = 19/12/26",
        "DataMovimento = 19/12/26",
        "DataHoraEmissao = 19/12/26 23:10:07",
        "NumSerie = BE091010100011223344",
        "NumSerieMFD = MFD0001",
        "NumECF = 001",
        "NumLoja = 002",
        "NumCOOInicial = 000120",
        "NumCOO = 000135",
        "NumCRZ = 000042",
        "NumCRO = 000003",
        "NumGNF = 000020",
        "NumCCF = 000098",
        "NumCFD = 000000",
        "NumCDC = 000004",
        "NumGRG = 000007",
        "NumNFC = 000012",
        "NumGNFC = 000012",
        "NumCFC = 000002",
        "NumNCN = 000000",
        "NumCCDC = 1234567",
        "",
        "[Totalizadores]",
        "VendaBruta = 1234,56",
        "VendaLiquida = 1200,00",
        "GrandeTotal = 98765,40",
        "TotalDescontos = 10,00",
        "TotalCancelamentos = 24,55",
        "TotalAcrescimos = 0,00",
        "TotalDescontosISSQN = 0,00",
        "TotalCancelamentosISSQN = 0,00",
        "TotalAcrescimosISSQN = 0,00",
        "TotalNaoFiscal = 60,50",
        "TotalDescontosOPNF = 0,00",
        "TotalCancelamentosOPNF = 0,00",
        "TotalAcrescimosOPNF = 0,00",
        "TotalTroco = 15,25",
        "",
        "[Aliquotas]",
        "01T1800 = 150,50",
        "02S0700 = 0,00",
        "03T1234 = 10,00",
        "",
        "[OutrasICMS]",
        "TotalICMS = 160,50",
        "TotalISSQN = 0,00",
        "TotalSubstituicaoTributaria = 1,00",
        "TotalNaoTributado = 2,00",
        "TotalIsencao = 3,00",
        "TotalSubstituicaoTributariaISSQN = 0,00",
        "TotalNaoTributadoISSQN = 0,00",
        "TotalIsencaoISSQN = 0,00",
        "",
        "[NaoFiscais]",
        "1 _SUPRIMENTO = 50,00",
        "12_SANGRIA = 10,50",
        "CON_SUPRIMENTO = 0003",
        "CON_SANGRIA = 12345",
        "",
        "",
        "[RelatoriosGerenciais]",
        "01_TEF = 0007",
        "2 _GERAL = 0000",
        "",
        "[MeiosDePagamento]",
        "01_DINHEIRO = 1000,00",
        "10_CARTÃO = 200,00",
    });
    return t;
}

// A cleared record still prints three headings, each with a blank line, while the rates, vouchers,
// reports and payment sections appear only when they have items.
TEST(VOZaECFDadosRZ, TextoDosDadosLimpos)
{
    TVOZaECFDadosRZ z;
    const std::string vazio = linhas({"[ECF]", "", "[Totalizadores]", "", "[OutrasICMS]", ""});
    EXPECT_EQ(z.MontaDadosReducaoZ().toStdString(), vazio);
    // nothing read, nothing to derive
    z.CalculaValoresVirtuais();
    EXPECT_EQ(z.MontaDadosReducaoZ().toStdString(), vazio);
    // and Clear brings a filled record back to it
    preencher(z);
    z.Clear();
    EXPECT_EQ(z.MontaDadosReducaoZ().toStdString(), vazio);
    // These two lists point at the rates held by TodasAliquotas, so they must be emptied together
    // with it; otherwise they would keep pointers to rates that are gone.
    EXPECT_TRUE(z.ICMS.empty() && z.ISSQN.empty());
}

// Brazilian numbers and dates whatever the machine's locale.
TEST(VOZaECFDadosRZ, TextoDeUmaReducaoCompleta)
{
    // Keeps the default locale in force before the test, since setDefault changes it for the whole
    // process and later tests would inherit it.
    const QLocale antes;
    // With this locale, a conversion that followed the default would write a decimal point and put
    // the month before the day.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TVOZaECFDadosRZ z;
    preencher(z);
    EXPECT_EQ(z.MontaDadosReducaoZ().toStdString(), textoCompleto());
    // every value was read: nothing is derived over it
    z.CalculaValoresVirtuais();
    EXPECT_EQ(z.MontaDadosReducaoZ().toStdString(), textoCompleto());
    // The checks above are EXPECT and not ASSERT, so a text that differs does not leave the test
    // before the locale is put back.
    QLocale::setDefault(antes);
}

// Each rate added goes into TodasAliquotas and also into the list of its type. Sequencia counts
// from 1 over the whole, so the third rate has 3 although it is the second of ICMS.
TEST(VOZaECFDadosRZ, AliquotasSeparadasPorTipo)
{
    TVOZaECFDadosRZ z;
    z.AdicionaAliquota(aliquota("01", "18", 'T', "1"));
    z.AdicionaAliquota(aliquota("02", "5", 'S', "2"));
    z.AdicionaAliquota(aliquota("03", "12", 'T', "3"));
    // ASSERT stops the test here if the count is wrong, because the indexing below would read past
    // the end of the list.
    ASSERT_EQ(z.TodasAliquotas.Count(), 3);
    EXPECT_EQ(z.TodasAliquotas[2]->Sequencia, 3);
    ASSERT_EQ(z.ICMS.size(), 2u);
    // Pointers are compared, not contents: both lists must refer to the same object, so that a
    // total changed through one is seen through the other.
    EXPECT_EQ(z.ICMS[1], z.TodasAliquotas[2]);
    ASSERT_EQ(z.ISSQN.size(), 1u);
    EXPECT_EQ(z.ISSQN[0]->Indice.toStdString(), "02");
}

TEST(VOZaECFDadosRZ, ValoresDerivadosDoQueFoiLido)
{
    {
        TVOZaECFDadosRZ z;
        z.AdicionaAliquota(aliquota("01", "18", 'T', "100"));
        z.AdicionaAliquota(aliquota("02", "12", 'T', "50"));
        z.CalculaValoresVirtuais();
        EXPECT_EQ(z.TotalICMS, plat::Decimal(150));
        // The value -1 marks a total that was neither read nor derivable: no 'S' rate was added,
        // so it is left alone and not set to 0. TotalOperacaoNaoFiscal below keeps it for the same
        // reason, with no voucher to add up.
        EXPECT_EQ(z.TotalISSQN, plat::Decimal(-1));
        EXPECT_EQ(z.ValorVendaBruta, plat::Decimal(150));
        EXPECT_EQ(z.VendaLiquida, plat::Decimal(150));
        EXPECT_EQ(z.TotalOperacaoNaoFiscal, plat::Decimal(-1));
    }
    {
        // the gross adds what was read of the non-taxed, the discounts and the cancellations to the
        // rates; the net takes off the cancellations, the discounts and the services
        TVOZaECFDadosRZ z;
        // Gross: 100 + 40 of rates, 2 + 1 exempt and non-taxed, 5 of discount and 3 of
        // cancellation make 151. Net: 151 - 3 - 5 - 40 - 1 = 102, so the non-taxed service amount
        // leaves along with the taxed one.
        z.AdicionaAliquota(aliquota("01", "18", 'T', "100"));
        z.AdicionaAliquota(aliquota("02", "5", 'S', "40"));
        z.DescontoICMS = dec("5");
        z.CancelamentoICMS = dec("3");
        z.IsentoICMS = dec("2");
        z.NaoTributadoISSQN = dec("1");
        z.AcrescimoICMS = dec("7");  // a surcharge is in neither
        for (const char* total : {"20", "5.5"})
            z.TotalizadoresNaoFiscais.New()->Total = dec(total);
        z.CalculaValoresVirtuais();
        EXPECT_EQ(z.TotalOperacaoNaoFiscal, dec("25.5"));
        EXPECT_EQ(z.TotalICMS, plat::Decimal(100));
        EXPECT_EQ(z.TotalISSQN, plat::Decimal(40));
        EXPECT_EQ(z.ValorVendaBruta, plat::Decimal(151));
        EXPECT_EQ(z.VendaLiquida, plat::Decimal(102));
    }
    {
        // a gross that was read stays, and the net comes from it
        TVOZaECFDadosRZ z;
        // Deriving the gross would give 100 from the rate below. Both results staying at 80 shows
        // that the value read wins and that the net starts from it.
        z.ValorVendaBruta = dec("80");
        z.AdicionaAliquota(aliquota("01", "18", 'T', "100"));
        z.CalculaValoresVirtuais();
        EXPECT_EQ(z.ValorVendaBruta, plat::Decimal(80));
        EXPECT_EQ(z.VendaLiquida, plat::Decimal(80));
    }
}

// The label is dropped only at the very start of the text, in either case, with or without the
// hyphen and the colon. What follows is kept untouched: "md5: 0123abcd" keeps its blank, and "
// MD5:0123" stays whole because a blank comes before the label.
TEST(VOZaECFDadosRZ, RodapeMD5SemRotulo)
{
    const struct {
        const char* dado;
        const char* guardado;
    } casos[] = {
        {"md5: 0123abcd", " 0123abcd"},
        {"MD-5:0123ABCD", "0123ABCD"},
        {"Md-5: x", " x"},
        {"MD50123", "0123"},
        {"0123ABCD", "0123ABCD"},
        {" MD5:0123", " MD5:0123"},
        {"", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.dado);
        TVOZaECFRodape r;
        r.SetMD5(QLatin1String(c.dado));
        EXPECT_EQ(r.MD5().toStdString(), c.guardado);
    }
}

// What one receipt filled is cleared; what the shop set stays for the next receipt.
TEST(VOZaECFDadosRZ, RodapeClearGuardaOQueEDaLoja)
{
    TVOZaECFRodape r;
    r.SetMD5(QStringLiteral("MD5:ABC"));
    r.Dav = QStringLiteral("1");
    r.DavFarm = QStringLiteral("2");
    r.DavOs = QStringLiteral("3");
    r.PreVenda = QStringLiteral("4");
    r.NF = QStringLiteral("5");
    r.Placa = QStringLiteral("ABC1D23");
    r.QtdeKM = QStringLiteral("1000");
    r.CupomMania = r.MinasLegal = r.ParaibaLegal = true;
    // Filled by position, so the order of the members matters. Clear resets the flag and the three
    // numbers but keeps the table "12" and the last flag.
    r.Restaurante = {true, 1, 2, 3, QStringLiteral("12"), true};
    r.NotaLegalDF = {true, true, dec("1.5"), dec("2.5")};
    r.Imposto = {dec("1"), dec("2"), dec("3"), dec("4"), QStringLiteral("IBPT"), QStringLiteral("Tributos"),
                 QStringLiteral("K1"), true};
    r.PostoCombustivel.Imprimir = true;
    r.PostoCombustivel.New()->Bico = 4;
    r.Clear();

    EXPECT_EQ(r.MD5().toStdString(), "ABC");
    EXPECT_TRUE(r.Dav.isEmpty() && r.DavFarm.isEmpty() && r.DavOs.isEmpty() && r.PreVenda.isEmpty() && r.NF.isEmpty());
    EXPECT_EQ(r.Placa.toStdString(), "ABC1D23");
    EXPECT_EQ(r.QtdeKM.toStdString(), "1000");
    EXPECT_TRUE(r.CupomMania && r.MinasLegal && r.ParaibaLegal);
    EXPECT_FALSE(r.Restaurante.Imprimir);
    // The three were set to 1, 2 and 3, so any one of them left behind makes the sum differ from
    // 0.
    EXPECT_EQ(r.Restaurante.ECF + r.Restaurante.CER + r.Restaurante.COO, 0);
    EXPECT_EQ(r.Restaurante.Mesa.toStdString(), "12");
    EXPECT_TRUE(r.Restaurante.ContaCliente);
    EXPECT_TRUE(r.NotaLegalDF.Imprimir && r.NotaLegalDF.ProgramaDeCredito);
    EXPECT_TRUE(r.NotaLegalDF.ValorICMS.ehZero() && r.NotaLegalDF.ValorISS.ehZero());
    EXPECT_TRUE(r.Imposto.ValorAproximado.ehZero() && r.Imposto.ValorAproximadoFederal.ehZero() &&
                r.Imposto.ValorAproximadoEstadual.ehZero() && r.Imposto.ValorAproximadoMunicipal.ehZero());
    EXPECT_TRUE(r.Imposto.Fonte.isEmpty() && r.Imposto.Chave.isEmpty());
    EXPECT_FALSE(r.Imposto.ModoCompacto);
    EXPECT_EQ(r.Imposto.Texto.toStdString(), "Tributos");
    EXPECT_TRUE(r.PostoCombustivel.Imprimir);
    EXPECT_EQ(r.PostoCombustivel.Count(), 1);
}

}  // namespace
