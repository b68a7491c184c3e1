// State codes, zone suffixes and the old daylight-saving seasons, the time-zone setting, the key's
// check digit and parts, the registration checks and the text treatment of XML content.
#include <vovAuxiliar.h>

#include <Abortar.h>

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

// Leaves the process-wide setting as every other test expects it.
struct vovAuxiliarFuso : ::testing::Test {
    void TearDown() override { TimeZoneConfGlobal().SetModoDeteccao(tzSistema); }
};

QDateTime Em(int a, int m, int d, int h = 12, int mi = 0) { return QDateTime(QDate(a, m, d), QTime(h, mi)); }

}  // namespace

TEST(vovAuxiliar, CodigosDeEstado)
{
    EXPECT_EQ(CodigoUFToUF(35), QStringLiteral("SP"));
    EXPECT_EQ(CodigoUFToUF(53), QStringLiteral("DF"));
    EXPECT_EQ(CodigoUFToUF(90), QStringLiteral("DF"));
    EXPECT_EQ(CodigoUFToUF(91), QStringLiteral("DF"));
    EXPECT_EQ(CodigoUFToUF(99), QString());
    EXPECT_EQ(CodigoUFToUF(0), QString());
    EXPECT_EQ(UFToCodigoUF(QStringLiteral("RS")), 43);
    EXPECT_EQ(UFToCodigoUF(QStringLiteral("DF")), 53);
    EXPECT_EQ(UFToCodigoUF(QStringLiteral("EX")), 0);
    EXPECT_EQ(UFToCodigoUF(QStringLiteral("rs")), 0);
    EXPECT_TRUE(ValidarUF(QStringLiteral("EX")));
    EXPECT_TRUE(ValidarUF(QStringLiteral("TO")));
    EXPECT_FALSE(ValidarUF(QStringLiteral("ex")));
    EXPECT_FALSE(ValidarUF(QStringLiteral("XX")));
    EXPECT_TRUE(ValidarCodigoUF(90));
    EXPECT_TRUE(ValidarCodigoUF(91));
    EXPECT_TRUE(ValidarCodigoUF(11));
    EXPECT_FALSE(ValidarCodigoUF(92));
    EXPECT_FALSE(ValidarCodigoUF(10));
}

TEST(vovAuxiliar, FormasDeNumeroEDataHora)
{
    EXPECT_EQ(IntToStrComZeros(7, 3), QStringLiteral("007"));
    EXPECT_EQ(IntToStrComZeros(12345, 3), QStringLiteral("345"));
    EXPECT_EQ(DataHoraToXML(Em(2024, 3, 5, 8, 7)), QStringLiteral("2024-03-05T08:07:00"));
    EXPECT_EQ(AjustarNumeroEndereco(true, QStringLiteral("  5 ")), QStringLiteral("005"));
    EXPECT_EQ(AjustarNumeroEndereco(true, QStringLiteral("12")), QStringLiteral("012"));
    EXPECT_EQ(AjustarNumeroEndereco(true, QStringLiteral("S/N")), QStringLiteral("S/N"));
    EXPECT_EQ(AjustarNumeroEndereco(true, QStringLiteral("1234")), QStringLiteral("1234"));
    EXPECT_EQ(AjustarNumeroEndereco(false, QStringLiteral(" 5")), QStringLiteral("5"));
    EXPECT_TRUE(TextoNumerico(QStringLiteral("0123")));
    EXPECT_FALSE(TextoNumerico(QString()));
    EXPECT_FALSE(TextoNumerico(QStringLiteral("12a")));
    EXPECT_TRUE(TagNaLista(QStringLiteral("Signature Id=\"x\""), QStringLiteral("|infNFe|Signature|")));
    EXPECT_FALSE(TagNaLista(QStringLiteral("/Signature"), QStringLiteral("|infNFe||Signature|")));
    EXPECT_FALSE(TagNaLista(QStringLiteral("det"), QStringLiteral("||")));
    EXPECT_EQ(PosAPartirDe(QStringLiteral("b"), QStringLiteral("abcb"), 1), 2);
    EXPECT_EQ(PosAPartirDe(QStringLiteral("b"), QStringLiteral("abcb"), 3), 4);
    EXPECT_EQ(PosAPartirDe(QStringLiteral("b"), QStringLiteral("abcb"), 5), 0);
    EXPECT_EQ(EscolherVariant(false, 1, QStringLiteral("b")).toString(), QStringLiteral("b"));
}

// Standard time in January and February of the old seasons, the southern states' suffix moving by
// an hour: the season's end moved a week when its third Sunday of February was Carnival Sunday
// (2012: Carnival on 21 February); in 2019 it was not (Carnival in March). The 2018 season started
// on the first Sunday of November; none started in 2019.
TEST_F(vovAuxiliarFuso, SufixoPorEstadoEEstacao)
{
    TimeZoneConfGlobal().SetModoDeteccao(tzVOV);
    const struct {
        const char* uf;
        QDateTime quando;
        const char* sufixo;
    } casos[] = {
        {"SP", Em(2017, 1, 15), "-02:00"},
        {"SP", Em(2020, 1, 15), "-03:00"},
        {"SP", Em(2019, 12, 15), "-03:00"},
        {"AM", Em(2017, 1, 15), "-04:00"},
        {"AM", Em(2017, 7, 15), "-04:00"},
        {"MT", Em(2017, 1, 15), "-03:00"},
        {"MT", Em(2017, 7, 15), "-04:00"},
        {"AC", Em(2017, 1, 15), "-05:00"},
        {"BA", Em(2017, 1, 15), "-03:00"},
        {"90", Em(2017, 1, 15), "-02:00"},
        {"", Em(2017, 7, 15), "-03:00"},
        {"XX", Em(2017, 1, 15), "-03:00"},
        {"RJ", Em(2012, 2, 25), "-02:00"},
        {"RJ", Em(2012, 2, 26, 0, 0), "-02:00"},
        {"RJ", Em(2012, 2, 26, 0, 1), "-03:00"},
        {"RJ", Em(2019, 2, 16), "-02:00"},
        {"RJ", Em(2019, 2, 17, 10), "-03:00"},
        {"RJ", Em(2019, 2, 24), "-03:00"},
        {"PR", Em(2017, 10, 15, 0, 0), "-02:00"},
        {"PR", Em(2017, 10, 14, 23, 59), "-03:00"},
        {"PR", Em(2018, 10, 21), "-03:00"},
        {"PR", Em(2018, 11, 3), "-03:00"},
        {"PR", Em(2018, 11, 4, 0, 0), "-02:00"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ObterFusoHorarioUF(QString::fromLatin1(c.uf), c.quando), QString::fromLatin1(c.sufixo))
            << c.uf << " " << c.quando.toString(Qt::ISODate).toStdString();

    EXPECT_EQ(DataPascoa(2019), QDate(2019, 4, 21));
    EXPECT_EQ(DataCarnaval(2012), QDate(2012, 2, 21));
    EXPECT_EQ(DataFimVerao(2012), QDate(2012, 2, 26));
    EXPECT_EQ(DataFimVerao(2019), QDate(2019, 2, 17));
    EXPECT_EQ(DataInicioVerao(2018), QDate(2018, 11, 4));
    EXPECT_EQ(DataInicioVerao(2017), QDate(2017, 10, 15));
    EXPECT_TRUE(DataInicioVerao(2019).isNull());
    EXPECT_TRUE(DataFimVerao(2020).isNull());
}

TEST_F(vovAuxiliarFuso, ModosDeDeteccao)
{
    const int s = QDateTime::currentDateTime().offsetFromUtc();
    const QString sistema = QStringLiteral("%1%2:%3")
                                .arg(s < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                                .arg(std::abs(s) / 3600, 2, 10, QLatin1Char('0'))
                                .arg(std::abs(s) % 3600 / 60, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(FusoHorarioSistema(), sistema);

    TTimeZoneConf& conf = TimeZoneConfGlobal();
    EXPECT_EQ(conf.ModoDeteccao(), tzSistema);
    EXPECT_EQ(ObterFusoHorarioUF(QStringLiteral("AC"), Em(2017, 1, 15)), sistema);
    // Outside the manual mode a value is not kept.
    conf.SetTimeZoneStr(QStringLiteral("-05:00"));
    EXPECT_EQ(conf.TimeZoneStr(), QString());
    conf.SetModoDeteccao(tzManual);
    EXPECT_EQ(conf.TimeZoneStr(), sistema);
    conf.SetTimeZoneStr(QStringLiteral("+14:00"));
    EXPECT_EQ(ObterFusoHorarioUF(QStringLiteral("SP"), Em(2017, 1, 15)), QStringLiteral("+14:00"));
    conf.SetTimeZoneStr(QStringLiteral("  "));
    EXPECT_EQ(conf.TimeZoneStr(), sistema);

    TTimeZoneConf copia;
    copia.Assign(conf);
    EXPECT_EQ(copia.ModoDeteccao(), tzManual);
    EXPECT_EQ(copia.TimeZoneStr(), sistema);
    conf.SetModoDeteccao(tzVOV);
    EXPECT_EQ(conf.TimeZoneStr(), QString());
}

// A moment that carries its own offset (read from a document) keeps it in every mode; a local one
// gets the mode's. The offsets as the layouts write them, and what is not one.
TEST_F(vovAuxiliarFuso, MomentoComFusoProprio)
{
    const QDateTime local = Em(2024, 3, 5, 8, 7);
    const struct {
        TTimeZoneModoDeteccao modo;
        const char* manual;
        const char* paraLocal;
    } modos[] = {{tzSistema, "", nullptr}, {tzVOV, "", "-03:00"}, {tzManual, "+01:00", "+01:00"}};
    for (const auto& m : modos) {
        TimeZoneConfGlobal().SetModoDeteccao(m.modo);
        if (m.modo == tzManual)
            TimeZoneConfGlobal().SetTimeZoneStr(QString::fromLatin1(m.manual));
        for (const int segundos : {-4 * 3600, -2 * 3600, 0, 5 * 3600 + 30 * 60}) {
            const QDateTime lido(local.date(), local.time(), Qt::OffsetFromUTC, segundos);
            int devolta = 1;
            const QString texto = ObterFusoHorarioUF(QStringLiteral("SP"), lido);
            EXPECT_TRUE(FusoDeTexto(texto, devolta)) << texto.toStdString();
            EXPECT_EQ(devolta, segundos) << m.modo;
        }
        EXPECT_EQ(ObterFusoHorarioUF(QStringLiteral("SP"), local), m.paraLocal ? QString::fromLatin1(m.paraLocal) : FusoHorarioSistema());
    }

    const struct {
        const char* texto;
        int segundos;  // 1: not an offset
    } casos[] = {
        {"-04:00", -4 * 3600}, {"-02:00", -2 * 3600}, {"+00:00", 0}, {"+05:30", 5 * 3600 + 30 * 60}, {"+14:00", 14 * 3600},
        {"-03:00 ", 1}, {"-3:00", 1}, {"03:00", 1}, {"-03-00", 1}, {"+15:00", 1}, {"+14:30", 1}, {"-03:60", 1}, {"Z", 1}, {"", 1},
    };
    for (const auto& c : casos) {
        int segundos = 1;
        EXPECT_EQ(FusoDeTexto(QString::fromLatin1(c.texto), segundos), c.segundos != 1) << c.texto;
        EXPECT_EQ(segundos, c.segundos) << c.texto;
    }
}

TEST_F(vovAuxiliarFuso, MensagensDoFusoManual)
{
    TTimeZoneConf conf;
    conf.SetModoDeteccao(tzManual);
    conf.SetTimeZoneStr(QStringLiteral("-03:00"));
    const struct {
        const char* valor;
        const char* mensagem;
    } casos[] = {
        {"-3:00", "Tamanho de TimeZone deve ser 6. Ex: -03:00"},
        {"=03:00", "Primeiro caractere deve ser \"+,-\". Ex: -03:00"},
        {"-03-00", "Quarto caractere deve ser \":\". Ex: -03:00"},
        {"+15:00", "Hora deve estar entre -11 a +14. Ex: -03:00"},
        {"+ab:00", "Hora deve estar entre -11 a +14. Ex: -03:00"},
        {"-03:60", "Minuto deve estar entre 0 a 59. Ex: -03:00"},
    };
    for (const auto& c : casos) {
        try {
            conf.SetTimeZoneStr(QString::fromLatin1(c.valor));
            ADD_FAILURE() << "accepted " << c.valor;
        } catch (const plat::Erro& e) {
            EXPECT_EQ(e.mensagem(), QString::fromUtf8(c.mensagem)) << c.valor;
        }
        EXPECT_EQ(conf.TimeZoneStr(), QStringLiteral("-03:00"));
    }
}

// Check digits worked by hand with the weights 4,3,2,9,...: the body below with the numeric code
// 12345670 sums to 515, remainder 9, digit 2.
TEST(vovAuxiliar, DigitoDaChave)
{
    const QString base = QStringLiteral("35180611222333000181550010000001231");
    const struct {
        const char* codigo;
        int digito;
    } casos[] = {
        {"12345670", 2},  // remainder 9
        {"12345671", 0},  // remainder 0
        {"12345677", 0},  // remainder 1
        {"12345676", 1},  // remainder 10
        {"12345678", 8},  // remainder 3
    };
    for (const auto& c : casos) {
        int digito = -1;
        EXPECT_TRUE(CalcularDigitoChave(base + QString::fromLatin1(c.codigo), digito)) << c.codigo;
        EXPECT_EQ(digito, c.digito) << c.codigo;
    }
    int digito = -1;
    EXPECT_FALSE(CalcularDigitoChave(base + QStringLiteral("1234567"), digito));
    EXPECT_FALSE(CalcularDigitoChave(base + QStringLiteral("123456789"), digito));
    EXPECT_FALSE(CalcularDigitoChave(base + QStringLiteral("1234567a"), digito));
}

TEST(vovAuxiliar, PartesDaChave)
{
    const QString nfe = QStringLiteral("3518 0611 2223 3300 0181 5500 1000 0001 2311 2345 6702");
    EXPECT_EQ(ExtrairCodigoUFChave(nfe), 35);
    EXPECT_EQ(ExtrairCNPJCPFChave(nfe), QStringLiteral("11222333000181"));
    EXPECT_EQ(ExtrairSerieChave(nfe), 1);
    EXPECT_EQ(ExtrairTipoEmissaoChave(nfe), 1);
    EXPECT_EQ(ExtrairCodigoNumericoChave(nfe), 12345670);
    EXPECT_EQ(ExtrairDigitoChave(nfe), 2);
    // A CF-e key: nine-digit series (the device number), six-digit code, no emission type.
    const QString cfe = QStringLiteral("35180611222333000181599000042170001234567893");
    EXPECT_EQ(ExtrairSerieChave(cfe), 900004217);
    EXPECT_EQ(ExtrairCodigoNumericoChave(cfe), 456789);
    EXPECT_EQ(ExtrairTipoEmissaoChave(cfe), 0);
    EXPECT_EQ(ExtrairCodigoUFChave(QStringLiteral("x")), 0);

    EXPECT_TRUE(ValidarAAMM(QStringLiteral("1812")));
    EXPECT_FALSE(ValidarAAMM(QStringLiteral("1813")));
    EXPECT_FALSE(ValidarAAMM(QStringLiteral("1800")));
    EXPECT_FALSE(ValidarAAMM(QStringLiteral("181")));
}

// Whole keys: check digit, state, year-month and issuer, a CPF for the series 920 to 969. The check
// digits were worked by the key's weights 4 3 2 9 8 7 6 5 4 3 2 … from the left.
TEST(vovAuxiliar, ValidacaoDaChaveEModelo)
{
    struct Caso {
        const char* chave;
        bool valida;
    } casos[] = {
        {"35240311222333000181550010000001231123456788", true},
        {"3524 0311 2223 3300 0181 5500 1000 0001 2311 2345 6788", true},
        {"35240311222333000181550010000001231123456787", false},   // wrong check digit
        {"3524031122233300018155001000000123112345678", false},    // 43 digits
        {"35241311222333000181550010000001231123456780", false},   // month 13
        {"00240311222333000181550010000001231123456782", false},   // no state 00
        {"35240300011144477735559200000001231123456789", true},    // an individual's series, a CPF
        {"35240300011144477735550010000001231123456783", false},   // the same CPF where a CNPJ belongs
    };
    for (const auto& c : casos) {
        const QString chave = QString::fromLatin1(c.chave);
        EXPECT_EQ(ValidarChaveAcesso(chave), c.valida) << c.chave;
        EXPECT_EQ(ExtrairModeloChave(chave), c.valida ? QStringLiteral("55") : QString()) << c.chave;
    }
    EXPECT_TRUE(CNPJEhValido(QStringLiteral("11222333000181")));
    EXPECT_FALSE(CPFEhValido(QStringLiteral("11144477736")));
    EXPECT_TRUE(CNPJouCPFEhValido(QStringLiteral("111.444.777-35")));
    EXPECT_TRUE(IEEhValida(QStringLiteral("ISENTO"), QStringLiteral("SP")));
}

// 1058: 1×4 + 0×3 + 5×2 = 14, 14 mod 11 = 3, digit 11 − 3 = 8. 639 (0639): 0 + 18 + 6 = 24, remainder 2,
// digit 9. 1100: 4 + 3 = 7, digit 4, so 1100 is wrong; 110 (0110): 3 + 2 = 5, digit 6 ≠ 0.
TEST(vovAuxiliar, CodigoDePaisBACEN)
{
    DefinirTabelaPaisesBACEN(QString());
    EXPECT_EQ(ValidarCodigoPaisBACEN(1058), 0);
    EXPECT_EQ(ValidarCodigoPaisBACEN(639), 0);
    EXPECT_EQ(ValidarCodigoPaisBACEN(1100), -1);
    EXPECT_EQ(ValidarCodigoPaisBACEN(110), -1);
    EXPECT_EQ(ValidarCodigoPaisBACEN(-1), -1);
    DefinirTabelaPaisesBACEN(QStringLiteral("|0639|1058|"));
    EXPECT_EQ(ValidarCodigoPaisBACEN(1058), 1);
    EXPECT_EQ(ValidarCodigoPaisBACEN(639), 1);
    EXPECT_EQ(ValidarCodigoPaisBACEN(1100), -1);
    DefinirTabelaPaisesBACEN(TabelaPaisesBACENDoPrograma());
}

// The published table the program carries: 254 codes, the first and last of it, the superseded
// Guernsey codes kept, and a code with a right digit that is no country.
TEST(vovAuxiliar, TabelaDePaisesDoPrograma)
{
    const QString t = TabelaPaisesBACENDoPrograma();
    EXPECT_EQ(t.count(QLatin1Char('|')), 255);
    EXPECT_TRUE(t.startsWith(QStringLiteral("|0132|0153|")));
    DefinirTabelaPaisesBACEN(t);
    const struct {
        int codigo;
        int esperado;
    } casos[] = {{1058, 1}, {639, 1}, {2496, 1}, {3212, 1}, {1504, 1}, {132, 1}, {1066, 0}, {1100, -1}};
    for (const auto& c : casos)
        EXPECT_EQ(ValidarCodigoPaisBACEN(c.codigo), c.esperado) << c.codigo;
}

TEST(vovAuxiliar, ChecagensDeCodigos)
{
    EXPECT_TRUE(ValidarCodigoNumerico(12345670, 123));
    EXPECT_FALSE(ValidarCodigoNumerico(123, 123));
    for (const int recusado : {0, 11111111, 99999999, 12345678, 90123456, 1234567})
        EXPECT_FALSE(ValidarCodigoNumerico(recusado, 5)) << recusado;

    // São Paulo 3550308: 3,5,5,0,3,0 by 1,2,1,2,1,2 give 3+1+5+0+3+0 = 12 (10 counts as 1+0),
    // digit 10 - 2 = 8.
    const struct {
        int codigo;
        bool valido;
    } municipios[] = {
        {3550308, true}, {3550307, false}, {3500000, false}, {9999999, true}, {2201919, true},
        {2201918, false}, {9950308, false}, {355030, false}, {4314902, true},
    };
    for (const auto& m : municipios)
        EXPECT_EQ(ValidarCodigoMunicipio(m.codigo), m.valido) << m.codigo;

    for (const int c : {101, 108, 201, 716, 1708, 4001})
        EXPECT_TRUE(ValidarCodigoListaServico(c)) << c;
    for (const int c : {100, 109, 301, 714, 1707, 4002})
        EXPECT_FALSE(ValidarCodigoListaServico(c)) << c;

    // The check digit d takes part with weight 1: 2*9+0*8+0*7+1*6+3*5+1*4+5*3+7*2 = 72, and only d = 8
    // meets 11 - (72 + d) mod 11 = d (80 mod 11 = 3).
    EXPECT_TRUE(ValidarInscricaoSUFRAMA(QStringLiteral("20.0131.57-8")));
    EXPECT_FALSE(ValidarInscricaoSUFRAMA(QStringLiteral("200131577")));
    EXPECT_FALSE(ValidarInscricaoSUFRAMA(QStringLiteral("200131570")));
    EXPECT_FALSE(ValidarInscricaoSUFRAMA(QStringLiteral("20013157")));

    EXPECT_TRUE(ValidarModeloNFReferenciada(2, 4.0));
    EXPECT_FALSE(ValidarModeloNFReferenciada(2, 3.10));
    EXPECT_TRUE(ValidarModeloNFReferenciada(1, 3.10));
    EXPECT_FALSE(ValidarModeloNFReferenciada(3, 4.0));
}

TEST(vovAuxiliar, TratamentoDeTextoXML)
{
    const struct {
        const char* texto;
        bool espacos, acentos, quebras;
        const char* esperado;
    } casos[] = {
        {"A & B", true, true, true, "A &amp; B"},
        {"<a href=\"x\">'", false, false, true, "&lt;a href=&quot;x&quot;&gt;&#39;"},
        {"São  Paulo", true, true, true, "Sao Paulo"},
        {"São    Paulo", false, false, true, "São    Paulo"},
        {"Ação ÇÜ", true, true, true, "Acao CU"},
        {"um\r\ndois\rtres\nquatro", true, true, true, "um;dois;tres;quatro"},
        {"um\r\ndois", true, true, false, "um\r\ndois"},
        // Only up to U+00FF, as the layouts' schemas accept: the euro sign, curly quotes and an arrow
        // become "?".
        {"  preço € “x” → ", true, false, true, "preço ? ?x? ?"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TratarTextoXML(c.espacos, QString::fromUtf8(c.texto), c.acentos, c.quebras),
                  QString::fromUtf8(c.esperado))
            << c.texto;
    EXPECT_EQ(TratarTextoXML(true, QStringLiteral("a\nb"), false, true, QStringLiteral("\n")), QStringLiteral("a\nb"));
    EXPECT_EQ(TratarTextoXML(true, QStringLiteral("a\r\nb"), false, true, QString()), QStringLiteral("ab"));
}

namespace {

// The writer's text filter step by step, as it was written before its one-pass form: accents off by
// the canonical decomposition, beyond U+00FF as "?", the five specials escaped, blanks collapsed,
// line breaks as the separator, trimmed.
QString TextoXMLPassoAPasso(bool espacos, const QString& texto, bool acentos, bool quebras, const QString& separador)
{
    QString r = texto;
    if (acentos) {
        const QString d = texto.normalized(QString::NormalizationForm_D);
        r.clear();
        for (const QChar c : d) {
            if (c.category() != QChar::Mark_NonSpacing)
                r += c;
        }
    }
    for (QChar& c : r) {
        if (c.unicode() > 0xFF)
            c = QLatin1Char('?');
    }
    r = EscaparXML(r);
    if (espacos) {
        while (r.contains(QLatin1String("  ")))
            r.replace(QLatin1String("  "), QLatin1String(" "));
    }
    if (quebras && !r.trimmed().isEmpty()) {
        r.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        r.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        if (separador != QLatin1String("\n"))
            r.replace(QLatin1Char('\n'), separador);
    }
    return r.trimmed();
}

}  // namespace

// The one-pass form gives what the steps give: every character up to U+00FF alone, between letters
// and doubled, and mixed texts, with every combination of the options.
TEST(vovAuxiliar, TextoXMLComoPassoAPasso)
{
    QStringList textos = {QString(), QStringLiteral(" "), QStringLiteral("   "), QStringLiteral("PRATO DO DIA"),
                          QStringLiteral("  FILÉ À  PARMEGIANA & \"CIA\" <1/2> D'ÁGUA  "),
                          QStringLiteral("CAFÉ – EXPRESSO € 2"), QStringLiteral("linha 1\r\nlinha 2\n fim \r"),
                          QStringLiteral("a\u00A0b\u00A0"), QStringLiteral("\u00A0 x"), QStringLiteral("e\u0301 combinado"),
                          QStringLiteral("tab\tno meio"), QStringLiteral("ÇÃO ÿ ñ ü º ª ½ ¨ ´ ß Æ \u00AD")};
    for (int c = 0; c < 256; ++c) {
        const QChar ch{char16_t(c)};
        textos << QString(ch) << QStringLiteral("a") + ch + QStringLiteral("b") + ch + ch + QStringLiteral("c");
    }
    for (const QString& texto : textos) {
        for (const bool espacos : {false, true}) {
            for (const bool acentos : {false, true}) {
                for (const bool quebras : {false, true}) {
                    for (const QString& sep : {QStringLiteral(";"), QStringLiteral("\n"), QString()}) {
                        ASSERT_EQ(TratarTextoXML(espacos, texto, acentos, quebras, sep).toStdU16String(),
                                  TextoXMLPassoAPasso(espacos, texto, acentos, quebras, sep).toStdU16String())
                            << texto.toStdString() << " " << espacos << acentos << quebras;
                    }
                }
            }
        }
    }
}

TEST(vovAuxiliar, DecodificacaoDeTextoXML)
{
    const struct {
        const char* texto;
        const char* esperado;
    } casos[] = {
        {"D&apos;Ávila", "D'Ávila"},
        {"Jos&#233;", "José"},
        {"Jos&#xE9;", "José"},
        {"Jos&#XE9;", "José"},
        {"S&atilde;o Jo&atilde;o &Ccedil;&aacute;", "São João Çá"},
        {"&amp;lt; &lt;&gt;&quot;&#39;", "&lt; <>\"'"},
        {"&#xZZ; &#; & e ; &naoexiste;", "&#xZZ; &#; & e ; &naoexiste;"},
        {"  <![CDATA[a &amp; <b>]]>  ", "  a &amp; <b>  "},
        {"  texto  ", "texto"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(DecodificarTextoXML(QString::fromUtf8(c.texto)), QString::fromUtf8(c.esperado)) << c.texto;
}

// A document's bytes by the rules of XML: without a declaration UTF-8 when they are UTF-8 and
// Windows-1252 otherwise; a declared encoding or a byte-order mark honoured; the declaration kept.
TEST(vovAuxiliar, TextoDoDocumentoXML)
{
    const QString nome = QStringLiteral("<xNome>Ação € Çá</xNome>");
    const QByteArray utf8 = nome.toUtf8();
    const QByteArray ansi = "<xNome>A\xe7\xe3o \x80 \xc7\xe1</xNome>";
    const QByteArray declaracao = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    const struct {
        const char* caso;
        QByteArray bytes;
        QString texto;
    } casos[] = {
        {"UTF-8 sem declaração", utf8, nome},
        {"Windows-1252 sem declaração", ansi, nome},
        {"declaração sem encoding", "<?xml version=\"1.0\"?>" + utf8, QStringLiteral("<?xml version=\"1.0\"?>") + nome},
        {"UTF-8 declarado", declaracao + utf8, QString::fromLatin1(declaracao) + nome},
        {"utf8 declarado com aspas simples e brancos", "<?xml version='1.0' encoding = 'utf8' ?>" + utf8,
         QStringLiteral("<?xml version='1.0' encoding = 'utf8' ?>") + nome},
        // A stray byte in a declared UTF-8 text is one character; the rest stays UTF-8.
        {"UTF-8 declarado com um byte solto", declaracao + "<a>\xe7" + utf8.mid(7),
         QString::fromLatin1(declaracao) + QStringLiteral("<a>\u00E7Ação € Çá</xNome>")},
        // Declared, Windows-1252 even where the bytes would be UTF-8 ("Ã§").
        {"ISO-8859-1 declarado", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xc3\xa7</a>",
         QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\u00C3\u00A7</a>")},
        {"windows-1252 declarado", "<?xml version=\"1.0\" encoding=\"windows-1252\"?>" + ansi,
         QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1252\"?>") + nome},
        {"outra instrução não é declaração", "<?xml-stylesheet encoding=\"ISO-8859-1\"?>" + utf8,
         QStringLiteral("<?xml-stylesheet encoding=\"ISO-8859-1\"?>") + nome},
        {"marca UTF-8", "\xEF\xBB\xBF" + utf8, nome},
        {"marca UTF-8 e declaração de outra", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + utf8,
         QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>") + nome},
        {"marca UTF-16", QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(nome.utf16()), nome.size() * 2), nome},
        {"vazio", QByteArray(), QString()},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TextoDoDocumentoXML(c.bytes).toStdU16String(), c.texto.toStdU16String()) << c.caso;
}
