// The receipt footer over a driver that answers the readings and records which were asked: every
// section in its order, the dashes of the restaurant's lines, the precedence of the state
// programmes, the tax line in its forms (and the shop's own pattern, refused before anything is
// asked when it wants what the footer cannot give), the fuel dispenses printed once, and the readings
// made only by a section that needs them.
#include <VOZaECF.h>
#include <VOZaECFDadosRZ.h>
#include <VOZaECFRodapePaf.h>

#include <gtest/gtest.h>

#include <QLocale>

#include <functional>
#include <string>
#include <vector>

namespace {

// Numbers enter as decimal text, so a case such as 0.1 or 12.345 is exact and a rounding result
// never depends on binary floating point.
plat::Decimal D(const char* s)
{
    return plat::Decimal::deTexto(QString::fromLatin1(s));
}

// UTF-8 because patterns and shop texts carry accents; D can do with Latin-1, since it is given
// nothing but digits, a sign and a point.
QString S(const char* s)
{
    return QString::fromUtf8(s);
}

// Stands in for the printer. The component builds its driver through the registered factory, so
// the test holds no pointer to it; the constructor leaves one in ultimo, and the readings go
// through ler, which logs them.
class DriverRodape : public TVOZaECFClass {
public:
    explicit DriverRodape(QObject* dono) : TVOZaECFClass(dono) { ultimo = this; }
    // Clears the pointer only if it still names this object, so destroying an older driver cannot
    // wipe out a newer one. After a case's driver dies ultimo is null, even though the fixture's
    // own driver is still alive.
    ~DriverRodape() override
    {
        if (ultimo == this)
            ultimo = nullptr;
    }
    static inline DriverRodape* ultimo = nullptr;

    // Names in the order asked, repeats included, and a reading that then fails is logged too.
    QStringList leituras;
    // the reading that fails, when set
    QString falhar;
    // With a subtotal of 100 a tax value equals its own percentage: 10 prints as 10,00%. Cases
    // that need another ratio overwrite it.
    plat::Decimal subtotal = plat::Decimal(100);
    // Day, month and year differ from one another, so a swapped field shows: 19122026 in Minas and
    // Paraíba Legal, 191226 in the Cupom Mania code.
    QDateTime dataHora{QDate(2026, 12, 19), QTime(14, 5, 6)};
    QString numCupom = QStringLiteral("123"), numECF = QStringLiteral("7");
    // Punctuated on purpose: the expected texts hold digits only, 12345678000190 for the CNPJ and
    // 12345678901 for the IE, or just its first eight digits in Cupom Mania.
    QString cnpj = QStringLiteral("12.345.678/0001-90"), ie = QStringLiteral("12.345.678-901");

    QDateTime GetDataHora() override { return ler(QStringLiteral("DataHora"), dataHora); }
    QString GetNumCupom() override { return ler(QStringLiteral("NumCupom"), numCupom); }
    QString GetNumECF() override { return ler(QStringLiteral("NumECF"), numECF); }
    plat::Decimal GetSubtotal() override { return ler(QStringLiteral("Subtotal"), subtotal); }
    QString GetCNPJ() override { return ler(QStringLiteral("CNPJ"), cnpj); }
    QString GetIE() override { return ler(QStringLiteral("IE"), ie); }

private:
    // Common path of the overridden readings: log the name, fail if this is the chosen one,
    // otherwise hand back the prepared value.
    template <class T>
    T ler(const QString& nome, const T& valor)
    {
        // Logged before the throw, so the failing case can expect Subtotal in the list even though
        // no value came back.
        leituras << nome;
        if (falhar == nome)
            throw EVOZaECFErro(QStringLiteral("Impressora não responde"));
        return valor;
    }
};

// Adds one dispense to the record. It does not touch Imprimir, so the caller must set that for the
// dispenses to print; one case leaves it off and expects an empty footer.
void abastecimento(TVOZaECFRodape& r, int bico, const char* ei, const char* ef, const char* volume, bool automatico,
                   bool manual)
{
    auto* a = r.PostoCombustivel.New();
    a->Bico = bico;
    a->EI = D(ei);
    a->EF = D(ef);
    a->Volume = D(volume);
    a->Automatico = automatico;
    a->Manual = manual;
}

// The flag lives on the footer record while the texts live on the component, hence the TVOZaECF
// parameter. The blanks around 4003 must be gone in the output, which reads "P/ 4003:".
void cupomMania(TVOZaECF& e)
{
    e.InfoRodapeCupom()->CupomMania = true;
    e.SetCupomManiaSMS(QStringLiteral(" 4003 "));
    e.SetCupomManiaLinha1(S("PROCON: RUA DA AJUDA 5 TEL 151"));
    e.SetCupomManiaLinha2(S("ALERJ: PRAÇA XV TEL 0800"));
}

class VOZaECFRodapePaf : public ::testing::Test {
protected:
    // The factory has to be registered before SetModelo, because choosing the model is what
    // creates the driver.
    void SetUp() override
    {
        // the footer's numbers are Brazilian whatever the machine says
        localeAntes = QLocale();
        // A US default would turn 1.234,50 into 1,234.50 if the footer formatted with the
        // machine's locale. The previous default has to be saved before this call.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        RegistrarDriverECF(ecfBematech, [](QObject* dono) { return std::make_unique<DriverRodape>(dono); });
        ecf.SetModelo(ecfBematech);
    }
    // Driver registration and default locale are process-wide, so both are undone here to keep
    // later tests from inheriting them.
    void TearDown() override
    {
        RegistrarDriverECF(ecfBematech, {});
        QLocale::setDefault(localeAntes);
    }
    TVOZaECFRodape& info() { return *ecf.InfoRodapeCupom(); }

    QLocale localeAntes;
    TVOZaECF ecf;
};

using Preparar = std::function<void(TVOZaECF&, TVOZaECFRodape&, DriverRodape&)>;

// Each row prepares a fresh component and gives the exact footer plus the exact list of readings,
// so a section that asks the printer for something it does not use fails as surely as a wrong
// text.
TEST_F(VOZaECFRodapePaf, RodapeComoTabelaDeCasos)
{
    const struct {
        const char* caso;
        // Receives the component, its footer record and its driver, in that order, because
        // settings are spread over all three.
        Preparar preparar;
        const char* esperado;
        QStringList leituras;
    } casos[] = {
        {"nada preenchido", [](auto&, auto&, auto&) {}, "", {}},
        {"só o MD-5", [](auto&, auto& r, auto&) { r.SetMD5(QStringLiteral("  a1b2c3  ")); }, "MD-5:a1b2c3", {}},
        {"documentos na linha do MD-5",
         [](auto&, auto& r, auto&) {
             // Without line breaking the documents follow the MD-5 with no separator at all, each
             // number trimmed: " 12 " becomes PV12.
             r.SetMD5(QStringLiteral("a1b2"));
             r.PreVenda = QStringLiteral(" 12 ");
             r.Dav = QStringLiteral("34");
         },
         "MD-5:a1b2PV12DAV34",
         {}},
        {"documentos cada um na sua linha",
         [](auto& e, auto& r, auto&) {
             // The documents are then parted by CR LF, whereas whole sections are joined by a bare
             // LF; the two separators must not be unified.
             e.SetQuebraLinhaRodape(true);
             r.SetMD5(QStringLiteral("a1b2"));
             r.PreVenda = QStringLiteral("12");
             r.Dav = QStringLiteral("34");
         },
         "MD-5:a1b2\r\nPV12\r\nDAV34",
         {}},
        {"os cinco documentos sem MD-5",
         [](auto& e, auto& r, auto&) {
             // With no MD-5 the first document opens the footer without a leading break. A plate
             // made of blanks counts as empty and adds no line.
             e.SetQuebraLinhaRodape(true);
             r.PreVenda = QStringLiteral("1");
             r.Dav = QStringLiteral("2");
             r.DavFarm = QStringLiteral("3");
             r.DavOs = QStringLiteral("4");
             r.NF = QStringLiteral(" 5");
             r.Placa = QStringLiteral("   ");
         },
         "PV1\r\nDAV2\r\nFórmula manipulada conf. DAV nº : 3\r\nDAV-OS4\r\nNF:5",
         {}},
        {"marca NL com o consumidor enviado",
         [](auto& e, auto& r, auto&) {
             r.SetMD5(QStringLiteral("a1b2"));
             r.NotaLegalDF.Imprimir = true;
             r.NotaLegalDF.ValorICMS = D("1234.5");
             e.Consumidor()->AtribuiConsumidor(QStringLiteral("12345678909"), QString(), QString());
             // The NL mark depends on the consumer having been sent, not just assigned; a later
             // case assigns the same document without this call and gets no mark.
             e.Consumidor()->SetEnviado(true);
         },
         "MD-5:a1b2\"NL\"\n<n>NOTA LEGAL:</n> ICMS = 1.234,50 ISS = 0,00",
         {}},
        {"sem marca NL com o consumidor ainda não enviado",
         [](auto& e, auto& r, auto&) {
             r.SetMD5(QStringLiteral("a1b2"));
             r.NotaLegalDF.Imprimir = true;
             // Adds the two lines about the credit programme ahead of the amounts; both amounts
             // are printed even when one is zero.
             r.NotaLegalDF.ProgramaDeCredito = true;
             r.NotaLegalDF.ValorISS = D("0.5");
             e.Consumidor()->AtribuiConsumidor(QStringLiteral("12345678909"), QString(), QString());
         },
         "MD-5:a1b2\nESTABELECIMENTO INCLUÍDO NO PROGRAMA DE\nCONCESSÃO DE CRÉDITOS - LEI Nº 4.159/2008.\n"
         "<n>NOTA LEGAL:</n> ICMS = 0,00 ISS = 0,50",
         {}},
        {"abastecimentos, automático vence manual",
         [](auto&, auto& r, auto&) {
             r.PostoCombustivel.Imprimir = true;
             // Meter readings are padded to seven whole digits and three decimals, the volume is
             // not padded. Halves go up: 100.2505 prints 100,251. With both flags set the letter
             // is A.
             abastecimento(r, 3, "12.5", "112.75", "100.2505", true, true);
             abastecimento(r, 12, "1234567.8915", "0", "0", false, true);
             // Neither automatic nor manual: the volume ends with no letter.
             abastecimento(r, 4, "1", "2", "1", false, false);
         },
         "#CF:B03 EI0000012,500 EF0000112,750 V100,251A\n#CF:B12 EI1234567,892 EF0000000,000 V0,000M\n"
         "#CF:B04 EI0000001,000 EF0000002,000 V1,000",
         {}},
        {"abastecimentos sem Imprimir",
         [](auto&, auto& r, auto&) { abastecimento(r, 3, "1", "2", "1", true, false); },
         "",
         {}},
        {"mesa sem conferência",
         [](auto&, auto& r, auto&) {
             r.Restaurante.Imprimir = true;
             r.Restaurante.Mesa = QStringLiteral("12");
             // An ECF number alone does not make it a bill check; without a COO the line still
             // says none was issued and names the table.
             r.Restaurante.ECF = 2;
         },
         "Mesa 12 – SEM EMISSÃO DE CONFERÊNCIA DE MESA",
         {}},
        {"conta de cliente sem conferência",
         [](auto&, auto& r, auto&) {
             r.Restaurante.Imprimir = true;
             r.Restaurante.ContaCliente = true;
             r.Restaurante.Mesa = QStringLiteral("7");
             // A negative COO counts as no bill check, just like one left unset.
             r.Restaurante.COO = -1;
         },
         "Conta de Cliente 7 – SEM EMISSÃO DE CONFERÊNCIA DE CONTA DE CLIENTE",
         {}},
        {"conferência de conta de cliente",
         [](auto&, auto& r, auto&) {
             r.Restaurante.Imprimir = true;
             r.Restaurante.ContaCliente = true;
             r.Restaurante.Mesa = QStringLiteral("7");
             // With a COO the line changes form: ECF in three digits, COO in six, and the table
             // number is no longer printed.
             r.Restaurante.ECF = 2;
             r.Restaurante.COO = 45;
         },
         "ECF:002 - Conf. de Conta de Cliente – COO:000045",
         {}},
        {"conferência de mesa com CER",
         [](auto&, auto& r, auto&) {
             r.Restaurante.Imprimir = true;
             r.Restaurante.ECF = 12;
             // CER is optional and takes four digits. The dash before it is a plain hyphen while
             // the one before COO is an en dash, so the text must be matched character by
             // character.
             r.Restaurante.CER = 7;
             r.Restaurante.COO = 1;
         },
         "ECF:012 - Conf. de Mesa - CER:0007 – COO:000001",
         {}},
        {"Cupom Mania antes de Minas Legal",
         [](auto& e, auto& r, auto&) {
             // Cupom Mania wins over Minas Legal. Its code joins 12345678 (IE), 191226 (date),
             // 000123 (receipt) and 007 (ECF); CNPJ and Subtotal are not read because the losing
             // programme is not built.
             cupomMania(e);
             r.MinasLegal = true;
         },
         "CUPOM MANIA, CONCORRA A PRÊMIOS\nENVIE SMS P/ 4003: 12345678191226000123007\n"
         "PROCON: RUA DA AJUDA 5 TEL 151\nALERJ: PRAÇA XV TEL 0800",
         {"IE", "DataHora", "NumCupom", "NumECF"}},
        {"Cupom Mania sem os textos da loja",
         [](auto&, auto& r, auto&) { r.CupomMania = true; },
         "CUPOM MANIA, CONCORRA A PRÊMIOS",
         {}},
        {"Cupom Mania só com a segunda linha",
         [](auto& e, auto& r, auto&) {
             r.CupomMania = true;
             // A blank SMS number counts as none, so the code line and its four readings are
             // skipped, and the missing first shop line leaves no empty line.
             e.SetCupomManiaSMS(QStringLiteral("  "));
             e.SetCupomManiaLinha2(QStringLiteral("ALERJ"));
         },
         "CUPOM MANIA, CONCORRA A PRÊMIOS\nALERJ",
         {}},
        {"Minas Legal antes de Paraíba Legal",
         [](auto&, auto& r, auto& d) {
             r.MinasLegal = true;
             r.ParaibaLegal = true;
             // The amount is sent in cents after rounding to two decimals: 100.509 becomes 100.51
             // and prints 10051, where cutting would give 10050.
             d.subtotal = D("100.509");
         },
         "MINAS LEGAL: 12345678000190 19122026 10051",
         {"CNPJ", "DataHora", "Subtotal"}},
        {"Paraíba Legal antes de Nota Legal",
         [](auto&, auto& r, auto& d) {
             r.ParaibaLegal = true;
             r.NotaLegalDF.Imprimir = true;
             // The receipt number's leading zeros must survive into the message, and the subtotal
             // of 100 goes out as 10000 cents.
             d.numCupom = QStringLiteral("000123");
         },
         "PARAÍBA LEGAL – RECEITA CIDADÃ\nTORPEDO PREMIADO:\n12345678901 19122026 000123 10000",
         {"IE", "DataHora", "NumCupom", "Subtotal"}},
        {"tributos na forma completa",
         [](auto&, auto& r, auto& d) {
             // 12.34 of 1234.5 is 0.9996%, printed as 1,00%.
             r.Imposto.ValorAproximado = D("12.34");
             r.Imposto.Fonte = QStringLiteral("IBPT");
             d.subtotal = D("1234.5");
         },
         "Val.Aprox.Impostos R$12,34(1,00%) Fonte:IBPT",
         {"Subtotal"}},
        {"tributos com subtotal zero",
         [](auto&, auto& r, auto& d) {
             r.Imposto.ValorAproximado = D("1234.5");
             r.Imposto.Fonte = QStringLiteral(" ");
             // A zero subtotal must give 0,00% instead of a division by zero. The blank source
             // drops the "Fonte:" part.
             d.subtotal = plat::Decimal(0);
         },
         "Val.Aprox.Impostos R$1.234,50(0,00%)",
         {"Subtotal"}},
        {"tributos pelo texto da loja",
         [](auto&, auto& r, auto& d) {
             r.Imposto.ValorAproximado = D("12.34");
             // The shop's pattern replaces the whole line, so the source is not appended. It takes
             // the value and then the percentage: 12.34 / 37 is 33.351...%, printed 33,35%.
             r.Imposto.Texto = QStringLiteral("Tributos R$ %.2f (%.2f%%)");
             r.Imposto.Fonte = QStringLiteral("IBPT");
             d.subtotal = D("37");
         },
         "Tributos R$ 12,34 (33,35%)",
         {"Subtotal"}},
        {"tributos por esfera, completo",
         [](auto&, auto& r, auto&) {
             // Any value by sphere selects the long form. The product line is the subtotal less
             // the taxes: 100 - 17.5 = 82,50.
             r.Imposto.ValorAproximadoFederal = D("10");
             r.Imposto.ValorAproximadoEstadual = D("5");
             r.Imposto.ValorAproximadoMunicipal = D("2.5");
             r.Imposto.Fonte = QStringLiteral("IBPT");
             r.Imposto.Chave = QStringLiteral(" ABC ");
         },
         "Você pagou aproximadamente:\nR$ 10,00 de tributos federais\nR$ 5,00 de tributos estaduais\n"
         "R$ 2,50 de tributos municipais\nR$ 82,50 pelos produtos/serviços\nFonte:IBPT ABC",
         {"Subtotal"}},
        {"tributos por esfera, completo, só o municipal e subtotal zero",
         [](auto&, auto& r, auto& d) {
             // The federal line appears even at zero, while the state line is left out when it has
             // no value. With no subtotal the product line goes negative instead of being clamped.
             r.Imposto.ValorAproximadoMunicipal = D("1500");
             d.subtotal = plat::Decimal(0);
         },
         "Você pagou aproximadamente:\nR$ 0,00 de tributos federais\nR$ 1.500,00 de tributos municipais\n"
         "R$ -1.500,00 pelos produtos/serviços",
         {"Subtotal"}},
        {"tributos compactos com as três esferas",
         [](auto&, auto& r, auto&) {
             // The compact form shows neither a percentage nor a product value, so it does not
             // read the subtotal. With three spheres the names are shortened to Fed, Est and Mun.
             r.Imposto.ModoCompacto = true;
             r.Imposto.ValorAproximadoFederal = D("10");
             r.Imposto.ValorAproximadoEstadual = D("5");
             r.Imposto.ValorAproximadoMunicipal = D("2.5");
             r.Imposto.Fonte = QStringLiteral("IBPT");
             r.Imposto.Chave = QStringLiteral("ABC");
         },
         "Trib aprox R$:10,00 Fed, 5,00 Est e 2,50 Mun\nFonte:IBPT ABC",
         {}},
        {"tributos compactos só federais",
         [](auto&, auto& r, auto&) {
             r.Imposto.ModoCompacto = true;
             r.Imposto.ValorAproximadoFederal = D("1234.567");
             // With no source the key follows on the same line instead of opening a "Fonte:" line.
             // A single sphere has its name in full.
             r.Imposto.Chave = QStringLiteral("ABC");
         },
         "Trib aprox R$:1.234,57 Federal ABC",
         {}},
        {"tributos compactos federais e municipais",
         [](auto&, auto& r, auto&) {
             r.Imposto.ModoCompacto = true;
             r.Imposto.ValorAproximadoFederal = D("10");
             r.Imposto.ValorAproximadoMunicipal = D("2.5");
         },
         "Trib aprox R$:10,00 Federal, 2,50 Municipal",
         {}},
        {"tributos por esfera pelo texto da loja, que vence o compacto",
         [](auto&, auto& r, auto& d) {
             r.Imposto.ModoCompacto = true;
             r.Imposto.ValorAproximadoFederal = D("10");
             r.Imposto.ValorAproximadoMunicipal = D("2.5");
             // Six arguments in pairs of value and percentage: federal, state, municipal. Over a
             // subtotal of 40, 10 is 25,0% and 2.5 is 6.25%, which rounds up to 6,3%. The missing
             // state tax still fills its pair with zeros.
             r.Imposto.Texto = QStringLiteral("F %.2f/%.1f%% E %.2f/%.1f%% M %.2f/%.1f%%");
             d.subtotal = D("40");
         },
         "F 10,00/25,0% E 0,00/0,0% M 2,50/6,3%",
         {"Subtotal"}},
        {"tributos por esfera pelo texto da loja com subtotal zero",
         [](auto&, auto& r, auto& d) {
             r.Imposto.ValorAproximadoFederal = D("10");
             r.Imposto.Texto = QStringLiteral("%.2f %.2f %.2f %.2f %.2f %.2f");
             d.subtotal = plat::Decimal(0);
         },
         "10,00 0,00 0,00 0,00 0,00 0,00",
         {"Subtotal"}},
        {"texto da loja sem valores não lê nada",
         [](auto&, auto& r, auto&) { r.Imposto.Texto = QStringLiteral("%s"); },
         "",
         {}},
        {"placa depois de seções vazias",
         [](auto&, auto& r, auto&) {
             // Skipped sections leave no blank lines: the plate comes straight after the MD-5
             // line.
             r.SetMD5(QStringLiteral("a1b2"));
             r.Placa = QStringLiteral(" ABC1D23 ");
         },
         "MD-5:a1b2\nPlaca: ABC1D23",
         {}},
        {"todas as seções em ordem",
         [](auto&, auto& r, auto&) {
             r.SetMD5(QStringLiteral("a1b2"));
             r.PreVenda = QStringLiteral("9");
             r.PostoCombustivel.Imprimir = true;
             abastecimento(r, 1, "1", "2", "1", false, true);
             r.Restaurante.Imprimir = true;
             r.Restaurante.Mesa = QStringLiteral("5");
             // Minas Legal and the tax line both need the subtotal, yet the expected list has it
             // once: within one footer it is read from the printer a single time.
             r.MinasLegal = true;
             r.Imposto.ValorAproximado = D("10");
             r.Placa = QStringLiteral("XYZ9A87");
         },
         "MD-5:a1b2PV9\n#CF:B01 EI0000001,000 EF0000002,000 V1,000M\n"
         "Mesa 5 – SEM EMISSÃO DE CONFERÊNCIA DE MESA\nMINAS LEGAL: 12345678000190 19122026 10000\n"
         "Val.Aprox.Impostos R$10,00(10,00%)\nPlaca: XYZ9A87",
         {"CNPJ", "DataHora", "Subtotal"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // A component per case, so flags, texts and logged readings cannot leak from one row to
        // the next.
        TVOZaECF e;
        e.SetModelo(ecfBematech);
        // Must be taken after SetModelo, which is what sets ultimo, and the reference is good only
        // while this e lives.
        DriverRodape& driver = *DriverRodape::ultimo;
        c.preparar(e, *e.InfoRodapeCupom(), driver);
        EXPECT_EQ(e.GetRodapePaf().toStdString(), c.esperado);
        // Comparing the joined names checks order and repetition as well as presence.
        EXPECT_EQ(driver.leituras.join(' ').toStdString(), c.leituras.join(' ').toStdString());
    }
}

TEST_F(VOZaECFRodapePaf, AbastecimentosSoNoPrimeiroRodape)
{
    info().SetMD5(QStringLiteral("a1b2"));
    info().PostoCombustivel.Imprimir = true;
    abastecimento(info(), 2, "10", "20", "10", true, false);
    EXPECT_EQ(ecf.GetRodapePaf().toStdString(), "MD-5:a1b2\n#CF:B02 EI0000010,000 EF0000020,000 V10,000A");
    // A successful footer empties the list and resets Imprimir, so the second call prints the MD-5
    // alone. Without this the same dispenses would appear on two receipts.
    EXPECT_EQ(info().PostoCombustivel.Count(), 0);
    EXPECT_FALSE(info().PostoCombustivel.Imprimir);
    // the rest of the record is read, not changed
    EXPECT_EQ(ecf.GetRodapePaf().toStdString(), "MD-5:a1b2");
}

// A failure leaves the record as it was, the dispenses too: the receipt was not closed, and the
// retry prints them.
TEST_F(VOZaECFRodapePaf, FalhaNaoPerdeOsAbastecimentos)
{
    const struct {
        const char* caso;
        Preparar preparar;
        const char* mensagem;
        QStringList leituras;
    } casos[] = {
        {"texto com texto",
         [](auto&, auto& r, auto&) {
             // The pattern is refused before the subtotal is requested, hence the empty list of
             // readings.
             r.Imposto.ValorAproximado = D("1");
             r.Imposto.Texto = QStringLiteral("%s %.2f");
         },
         "Texto de tributos inválido: %s %.2f",
         {}},
        {"texto com três números para dois",
         [](auto&, auto& r, auto&) {
             // A single total supplies two arguments, value and percentage, so a third conversion
             // has nothing to print.
             r.Imposto.ValorAproximado = D("1");
             r.Imposto.Texto = QStringLiteral("%f %f %f");
         },
         "Texto de tributos inválido: %f %f %f",
         {}},
        {"texto com sete números para seis, o Cupom Mania nem pergunta",
         [](auto& e, auto& r, auto&) {
             // Cupom Mania would make four readings ahead of the tax section. None is expected, so
             // the pattern has to be checked before any section is built, not when its turn comes.
             cupomMania(e);
             r.Imposto.ValorAproximadoEstadual = D("1");
             r.Imposto.Texto = QStringLiteral("%f %f %f %f %f %f %f");
         },
         "Texto de tributos inválido: %f %f %f %f %f %f %f",
         {}},
        {"NumCupom que não é número",
         [](auto& e, auto&, auto& d) {
             cupomMania(e);
             // Cupom Mania pads this number to six digits, so it must parse as an integer. The
             // failure comes before NumECF is asked.
             d.numCupom = QStringLiteral("12A");
         },
         "NumCupom: '12A' não é um número inteiro válido",
         {"IE", "DataHora", "NumCupom"}},
        {"NumECF vazio",
         [](auto& e, auto&, auto& d) {
             cupomMania(e);
             // A null text fails as an empty number and shows as '' in the message; it is not
             // taken as zero.
             d.numECF = QString();
         },
         "NumECF: '' não é um número inteiro válido",
         {"IE", "DataHora", "NumCupom", "NumECF"}},
        {"leitura que falha",
         [](auto&, auto& r, auto& d) {
             r.Imposto.ValorAproximado = D("1");
             d.falhar = QStringLiteral("Subtotal");
         },
         "Impressora não responde",
         {"Subtotal"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        TVOZaECF e;
        e.SetModelo(ecfBematech);
        DriverRodape& driver = *DriverRodape::ultimo;
        TVOZaECFRodape& r = *e.InfoRodapeCupom();
        // Dispenses come earlier in the footer than the sections that fail here, so this checks
        // that they are cleared once the whole text is ready and not as soon as they are
        // formatted.
        r.PostoCombustivel.Imprimir = true;
        abastecimento(r, 1, "1", "2", "1", true, false);
        c.preparar(e, r, driver);
        try {
            e.GetRodapePaf();
            ADD_FAILURE() << "não falhou";
        } catch (const EVOZaECFErro& erro) {
            EXPECT_EQ(erro.mensagem().toStdString(), c.mensagem);
        }
        EXPECT_EQ(driver.leituras.join(' ').toStdString(), c.leituras.join(' ').toStdString());
        // Both the record and its print flag must survive, or a retry would leave the dispense
        // out.
        EXPECT_EQ(r.PostoCombustivel.Count(), 1);
        EXPECT_TRUE(r.PostoCombustivel.Imprimir);
    }
}

// The conversions follow printf for flags, width, precision and the choice made by %g, but work on
// exact decimals, use a decimal comma and round halves away from zero: 2.5 under %.0f gives 3, and
// -250 under %.0e gives -3e+02.
TEST(TextoTributos, NumerosComoOPrintfComVirgula)
{
    // Edge rows: -0.001 at two decimals loses its minus sign; 9.999 under %.2e rounds to 10.00 and
    // must be rescaled to 1,00e+01; %g turns to an exponent at 1000000 but keeps 0.0001 fixed.
    const struct {
        const char* padrao;
        // May hold more values than the pattern uses; the surplus is ignored, as in the row with
        // no conversion at all.
        std::vector<const char*> valores;
        const char* esperado;
    } casos[] = {
        {"%.2f", {"12.345"}, "12,35"},
        {"%f", {"1.5"}, "1,500000"},
        {"%.0f", {"2.5"}, "3"},
        {"%#.0f", {"3"}, "3,"},
        {"[%8.2f|%-8.2f|%08.2f]", {"12.345", "-1.5", "-1.5"}, "[   12,35|-1,50   |-0001,50]"},
        {"%+.1f % .1f %+.1f", {"2", "2", "-2"}, "+2,0  2,0 -2,0"},
        {"%.2f", {"-0.001"}, "0,00"},
        {"%.20f", {"0.1"}, "0,10000000000000000000"},
        {"%.3e", {"12345.678"}, "1,235e+04"},
        {"%E", {"0.000123"}, "1,230000E-04"},
        {"%e", {"0"}, "0,000000e+00"},
        {"%.2e", {"9.999"}, "1,00e+01"},
        {"%.0e", {"-250"}, "-3e+02"},
        {"%g %g %g", {"100000", "1000000", "0.0001"}, "100000 1e+06 0,0001"},
        {"%g %G %g", {"0.00001234", "0.000015", "0"}, "1,234e-05 1,5E-05 0"},
        {"%.3g %#.3g %.0g", {"12.345", "12", "9.5"}, "12,3 12,0 1e+01"},
        {"%F", {"1"}, "1,000000"},
        {"100%% dos %.1f%%", {"12.34"}, "100% dos 12,3%"},
        {"sem números", {"1", "2"}, "sem números"},
        {"%.0f e %.1f", {"5", "2.25"}, "5 e 2,3"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.padrao);
        std::vector<plat::Decimal> valores;
        for (const char* v : c.valores)
            valores.push_back(D(v));
        EXPECT_EQ(FormatarTextoTributos(S(c.padrao), valores).toStdString(), c.esperado);
    }
}

// Besides non-numeric conversions, the refused forms include length modifiers, positional
// arguments, a width or precision taken from an argument or longer than two digits, and a
// conversion left unfinished at the end.
TEST(TextoTributos, SoConversoesDeNumeroEAteOsArgumentosDados)
{
    const struct {
        const char* padrao;
        // How many numbers the footer could supply: 2 for a single total, 6 for the three spheres.
        // The same %f that is fine with one is refused with 0.
        int argumentos;
    } casos[] = {
        {"%s", 2},     {"%d", 2},      {"%i", 6},          {"%x", 6},   {"%c", 2},      {"%p", 2},
        {"%n", 2},     {"%a", 2},      {"%m", 2},          {"%*f", 2},  {"%.*f", 2},    {"%lf", 2},
        {"%Lf", 2},    {"%1$f", 2},    {"%0:f", 2},        {"%123f", 2}, {"%.100f", 2}, {"Total %", 2},
        {"%.2", 2},    {"%f %f %f", 2}, {"%f%f%f%f%f%f%f", 6}, {"%f", 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.padrao);
        try {
            VerificarTextoTributos(S(c.padrao), c.argumentos);
            ADD_FAILURE() << "aceito";
        } catch (const EVOZaECFErro& e) {
            // The message quotes the pattern whole, so the shop can see which text to correct.
            EXPECT_EQ(e.mensagem().toStdString(), std::string("Texto de tributos inválido: ") + c.padrao);
        }
    }
    // what the footer passes is taken whole
    EXPECT_NO_THROW(VerificarTextoTributos(QStringLiteral("%f%f%f%f%f%f"), 6));
    // Every flag at once with the largest accepted width and precision, 99 each. The %% takes no
    // argument, so one is enough.
    EXPECT_NO_THROW(VerificarTextoTributos(QStringLiteral("%-+ 0#99.99g%%"), 1));
}

// The count is a minimum of digits, not a field width: 123456 in 3 is not cut, and the sign is
// extra, so -5 in 6 takes seven characters.
TEST(TextoTributos, ContadoresComDigitos)
{
    EXPECT_EQ(InteiroComDigitos(7, 3), QStringLiteral("007"));
    EXPECT_EQ(InteiroComDigitos(123456, 3), QStringLiteral("123456"));
    EXPECT_EQ(InteiroComDigitos(-5, 6), QStringLiteral("-000005"));
}

}  // namespace
