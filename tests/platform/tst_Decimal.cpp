// Exact decimals: parsing of both text forms, rounding, arithmetic, formatting and limits.
#include <Abortar.h>
#include <Decimal.h>

#include <QDate>
#include <QVariant>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

using plat::Decimal;
using Modo = plat::Decimal::Arredondamento;

namespace {

// Shorthand for literals in the tests. A literal that does not parse is reported but does not stop
// the test, which continues with the zero that deTexto returns.
Decimal D(const char* texto)
{
    bool ok = false;
    const Decimal d = Decimal::deTexto(QString::fromUtf8(texto), &ok);
    EXPECT_TRUE(ok) << "not a decimal: " << texto;
    return d;
}

// The machine text shows the scale as well as the value, so comparing through it tells 1.50 from
// 1.5, which == treats as equal. Tests about scale therefore use this and not the operators.
std::string texto(const Decimal& d)
{
    return d.paraTexto().toStdString();
}

// Used in trace messages. The switch has no default branch, so a compiler that warns about
// unhandled enumerators can point here when a mode is added.
const char* nomeModo(Modo m)
{
    switch (m) {
    case Modo::MeioParaPar:
        return "MeioParaPar";
    case Modo::MeioParaCima:
        return "MeioParaCima";
    case Modo::Truncar:
        return "Truncar";
    }
    return "?";
}

// Built in steps that each fit the signed type: shifting 1 by 127 places would already pass the
// largest value. The tests use it as the edge of the mantissa range.
const plat::Int128 MAXIMO = ((plat::Int128(1) << 126) - 1) * 2 + 1;  // 2^127 - 1

}  // namespace

TEST(Decimal, DeTextoAceitaAFormaDeMaquina)
{
    struct Caso {
        const char* entrada;
        const char* esperado;  // paraTexto: value and kept scale
    };
    // Zeros after the point are kept as scale, while extra zeros in front are dropped and zero
    // loses its sign. A positive exponent is worked into the number, so 1.5e3 becomes 1500 with
    // scale 0. At the rounding limit 1.5 units of the 18th decimal give 2 and 2.5 also give 2, but
    // 0.50001 of a unit is above the half and gives 1. A zero accepts even an exponent of 999.
    const std::vector<Caso> casos = {
        {"12", "12"},
        {"-0.50", "-0.50"},
        {".5", "0.5"},
        {"+3.", "3"},
        {"-1234.50", "-1234.50"},
        {"007.10", "7.10"},
        {"-0", "0"},
        {"-0.00", "0.00"},
        {"1.5e3", "1500"},
        {"2E-2", "0.02"},
        {"1e+20", "100000000000000000000"},
        {"12.5E0", "12.5"},
        {"-1.25e1", "-12.5"},
        {"99999999999999999999999999999999999999", "99999999999999999999999999999999999999"},
        // More than 18 decimals: rounded halves to even to 18.
        {"0.1234567890123456789", "0.123456789012345679"},
        {"0.0000000000000000005", "0.000000000000000000"},
        {"0.0000000000000000015", "0.000000000000000002"},
        {"0.00000000000000000050001", "0.000000000000000001"},
        {"-0.0000000000000000025", "-0.000000000000000002"},
        {"1e-30", "0.000000000000000000"},
        {"0.12345678901234567890123456789012345678901234", "0.123456789012345679"},
        {"0e999", "0"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.entrada);
        // Starts as false so that success has to be written by the parser; the tests of refused
        // input start from true for the same reason.
        bool ok = false;
        const Decimal d = Decimal::deTexto(QString::fromUtf8(c.entrada), &ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(texto(d), c.esperado);
    }
}

TEST(Decimal, DeTextoRecusaOResto)
{
    // Blanks are refused even at the ends, as are grouping signs, commas and digits outside ASCII.
    // The size limit is the mantissa: 38 nines pass in the test above, 39 do not, and 1.8e38 is
    // already beyond 2^127, about 1.7e38.
    const std::vector<const char*> invalidos = {
        "", "NaN", "nan", "inf", "-inf", "1,5", " 12", "12 ", "-", "+", ".", "-.", "1.2.3", "1e", "1e+", "e5",
        "--1", "+-1", "1.5e3.2", "0x10", "1_000", "12a", "1 000", "\xd9\xa1\xd9\xa2",  // Arabic-Indic digits
        "999999999999999999999999999999999999999",                                    // 39 digits
        "170141183460469231731687303715884105728",                                    // 2^127
        "1e39", "1.8e38",
    };
    for (const char* entrada : invalidos) {
        SCOPED_TRACE(entrada);
        bool ok = true;
        const Decimal d = Decimal::deTexto(QString::fromUtf8(entrada), &ok);
        EXPECT_FALSE(ok);
        // A refused text yields zero besides clearing the flag, so the result has a defined value
        // even for a caller that ignores the flag.
        EXPECT_TRUE(d.ehZero());
    }
    // Without ok the caller still gets zero, never an exception.
    EXPECT_TRUE(Decimal::deTexto(u"abc").ehZero());
}

TEST(Decimal, DeTextoBrasilAceitaAFormaDigitada)
{
    struct Caso {
        const char* entrada;
        const char* esperado;
    };
    // Points may group the integer part by threes, with or without a decimal comma, so 1.234.567
    // is one million and more. Unlike the machine form, blanks around the number are accepted.
    // Zeros after the comma remain part of the scale.
    const std::vector<Caso> casos = {
        {"1.234,56", "1234.56"},   {"1234,56", "1234.56"}, {"-0,5", "-0.5"},      {"12", "12"},
        {",5", "0.5"},             {"+7,", "7"},           {"1.234.567", "1234567"}, {"-1.000,001", "-1000.001"},
        {" 3,10 ", "3.10"},        {"0,00", "0.00"},       {"123.456,7", "123456.7"}, {"1.000.000,00", "1000000.00"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.entrada);
        bool ok = false;
        const Decimal d = Decimal::deTextoBrasil(QString::fromUtf8(c.entrada), &ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(texto(d), c.esperado);
    }
}

TEST(Decimal, DeTextoBrasilRecusaOResto)
{
    // "12.34" would silently become 1234 if points were simply dropped.
    const std::vector<const char*> invalidos = {
        "",      "12.34", "1.23,4", "1234.567", ".123",   "1..234", "1.234.", "1,2,3", "1,234.5", "1,5e3",
        "abc",   "-",     ",",      "1.2345",   "NaN",    "1 234",  "12,5-",  "--1",   "1.23.456",
        "170.141.183.460.469.231.731.687.303.715.884.105.728",  // 2^127
    };
    for (const char* entrada : invalidos) {
        SCOPED_TRACE(entrada);
        bool ok = true;
        const Decimal d = Decimal::deTextoBrasil(QString::fromUtf8(entrada), &ok);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(d.ehZero());
    }
}

TEST(Decimal, DeVariantLeValoresDeConsulta)
{
    struct Caso {
        QVariant valor;
        bool ok;
        const char* esperado;
    };
    // The integer -9007199254740993 has magnitude 2^53 + 1, which a double cannot hold, so it
    // would come out altered if integers were read through one. The float 0.1f gives 0.1 and not
    // the longer digits it shows when widened to double. Booleans and dates are refused instead of
    // being turned into numbers.
    const std::vector<Caso> casos = {
        {QVariant(QStringLiteral("-1234.50")), true, "-1234.50"},
        {QVariant(QByteArray("2.125")), true, "2.125"},
        {QVariant(42), true, "42"},
        {QVariant(qint64(-9007199254740993LL)), true, "-9007199254740993"},
        {QVariant(std::numeric_limits<qulonglong>::max()), true, "18446744073709551615"},
        {QVariant(0.1), true, "0.1"},  // shortest text, not 0.1000000000000000055...
        {QVariant(1e20), true, "100000000000000000000"},
        {QVariant(-2.5e-3), true, "-0.0025"},
        {QVariant(0.1f), true, "0.1"},
        {QVariant::fromValue(D("1.50")), true, "1.50"},
        {QVariant(), false, "0"},
        {QVariant(QString()), false, "0"},  // a NULL column
        {QVariant(QStringLiteral("abc")), false, "0"},
        {QVariant(std::nan("")), false, "0"},
        {QVariant(std::numeric_limits<double>::infinity()), false, "0"},
        {QVariant(true), false, "0"},
        {QVariant(QDate(2024, 1, 1)), false, "0"},
    };
    for (const Caso& c : casos) {
        // An invalid variant has no type name, so the text "invalid" stands in before the strings
        // are joined.
        SCOPED_TRACE(c.valor.toString().toStdString() + " / " + (c.valor.isValid() ? c.valor.typeName() : "invalid"));
        // Preset to the opposite of the expected answer, so the check fails if the flag is left
        // untouched, in the accepted and the refused cases alike.
        bool ok = !c.ok;
        const Decimal d = Decimal::deVariant(c.valor, &ok);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(texto(d), c.esperado);
    }
}

TEST(Decimal, ArredondamentoPorModo)
{
    struct Caso {
        const char* valor;
        int casas;
        Modo modo;
        const char* esperado;
    };
    // The first two cases show halves to even: 2.345 goes down to 2.34 and 2.355 up to 2.36, both
    // ending in an even digit. MeioParaCima moves halves away from zero, so -2.345 becomes -2.35
    // and not -2.34. Truncar drops the digits for either sign, and -0.009 becomes 0.00 without a
    // minus.
    const std::vector<Caso> casos = {
        {"2.345", 2, Modo::MeioParaPar, "2.34"},
        {"2.355", 2, Modo::MeioParaPar, "2.36"},
        {"-2.345", 2, Modo::MeioParaPar, "-2.34"},
        {"-2.355", 2, Modo::MeioParaPar, "-2.36"},
        {"0.125", 2, Modo::MeioParaPar, "0.12"},
        {"0.135", 2, Modo::MeioParaPar, "0.14"},
        {"2.3451", 2, Modo::MeioParaPar, "2.35"},  // above the half: up even though 4 is even
        {"-2.3451", 2, Modo::MeioParaPar, "-2.35"},
        {"2.3449", 2, Modo::MeioParaPar, "2.34"},
        {"2.5", 0, Modo::MeioParaPar, "2"},
        {"3.5", 0, Modo::MeioParaPar, "4"},
        {"-2.5", 0, Modo::MeioParaPar, "-2"},
        {"9.995", 2, Modo::MeioParaPar, "10.00"},  // carry into the integer part
        {"0.004", 2, Modo::MeioParaPar, "0.00"},
        {"-2.345", 2, Modo::MeioParaCima, "-2.35"},
        {"2.345", 2, Modo::MeioParaCima, "2.35"},
        {"0.125", 2, Modo::MeioParaCima, "0.13"},
        {"-2.5", 0, Modo::MeioParaCima, "-3"},
        {"2.3449", 2, Modo::MeioParaCima, "2.34"},
        {"2.349", 2, Modo::Truncar, "2.34"},
        {"-2.349", 2, Modo::Truncar, "-2.34"},
        {"-0.009", 2, Modo::Truncar, "0.00"},
        {"1.5", 3, Modo::MeioParaPar, "1.500"},  // adds zeros
        {"-7", 2, Modo::Truncar, "-7.00"},
        {"1.25", 2, Modo::MeioParaCima, "1.25"},  // same scale: unchanged
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.valor) + " to " + std::to_string(c.casas) + " " + nomeModo(c.modo));
        const Decimal r = D(c.valor).arredondado(c.casas, c.modo);
        EXPECT_EQ(texto(r), c.esperado);
        // The result has the requested scale even when nothing was rounded: 1.5 to three places is
        // 1.500.
        EXPECT_EQ(r.escala(), c.casas);
    }
    // The default and comEscala are halves to even.
    EXPECT_EQ(texto(D("2.345").arredondado(2)), "2.34");
    EXPECT_EQ(texto(D("2.355").comEscala(2)), "2.36");
}

TEST(Decimal, SomaESubtracaoSaoExatas)
{
    // With binary floating point this equality fails, as 0.1 and 0.2 have no exact double. Here
    // the values are whole mantissas with a scale, and the sum is exact.
    EXPECT_EQ(D("0.1") + D("0.2"), D("0.3"));
    EXPECT_EQ(texto(D("0.1") + D("0.2")), "0.3");
    EXPECT_EQ(texto(D("0.10") + D("0.2")), "0.30");  // the larger scale is kept
    EXPECT_EQ(texto(D("1.005") - D("2")), "-0.995");
    // A plain integer mixes in as a decimal of scale 0, here on the right and further down on the
    // left of the operator.
    EXPECT_EQ(texto(D("5") - 5), "0");

    // Ten thousand additions of a cent are exactly one hundred.
    Decimal total;
    // An error too small to see in one addition would build up over the 10000 steps. The text also
    // shows that repeated addition does not let the scale grow.
    for (int i = 0; i < 10000; ++i)
        total += D("0.01");
    EXPECT_EQ(texto(total), "100.00");
    total -= D("99.99");
    EXPECT_EQ(texto(total), "0.01");
    EXPECT_EQ(texto(-total), "-0.01");
    EXPECT_EQ(texto(1 + D("0.5")), "1.5");
}

TEST(Decimal, MultiplicacaoSomaAsEscalas)
{
    EXPECT_EQ(texto(Decimal(3) * D("3.33")), "9.99");
    // The scales 2 and 3 add up to 5, so the product keeps its trailing zeros: 15.42500. In the
    // same way -0.5 times -4 is 2.0 and not 2.
    EXPECT_EQ(texto(D("12.50") * D("1.234")), "15.42500");
    EXPECT_EQ(texto(D("-0.5") * D("0.5")), "-0.25");
    EXPECT_EQ(texto(D("-0.5") * D("-4")), "2.0");
    Decimal x = D("1.1");
    x *= D("1.1");
    EXPECT_EQ(texto(x), "1.21");

    // A scale beyond 18 is rounded halves to even to 18.
    EXPECT_EQ(texto(D("0.000000001") * D("0.0000000015")), "0.000000000000000002");
    // The exact product is 2.5 units of the 18th decimal and goes to the even 2. The next line has
    // 3.5 units and goes to 4, with the sign making no difference to the size.
    EXPECT_EQ(texto(D("0.000000001") * D("0.0000000025")), "0.000000000000000002");
    EXPECT_EQ(texto(D("-0.000000001") * D("0.0000000035")), "-0.000000000000000004");
    // The exact product needs more than 128 bits before it is rounded back.
    const Decimal grande = D("10000000000.000000000000000001");
    // The mantissa is 10^28 + 1, so its square has 57 digits where 128 bits hold 39 at most. The
    // exact product has scale 36; its last part, 10^-36, vanishes when rounding to 18, while the
    // middle term 2 x 10^-8 must survive.
    EXPECT_EQ(texto(grande * grande), "100000000000000000000.000000020000000000");
}

TEST(Decimal, DivisaoArredondaAsCasasPedidas)
{
    struct Caso {
        const char* dividendo;
        const char* divisor;
        int casas;
        Modo modo;
        const char* esperado;
    };
    // Unlike in a product, the number of decimals is chosen by the caller. 1/8 is exactly 0.125,
    // so the two half modes part at 0.12 and 0.13. With 1.001/0.08 the quotient is 12.5125: the
    // remainder beyond the half must count, or it would round to the even 12. In the last case
    // dividing by 10^-18 takes all 38 digits into the integer part.
    const std::vector<Caso> casos = {
        {"10.00", "3", 2, Modo::MeioParaPar, "3.33"},
        {"2", "3", 2, Modo::MeioParaPar, "0.67"},
        {"-2", "3", 2, Modo::MeioParaPar, "-0.67"},
        {"2", "-3", 2, Modo::Truncar, "-0.66"},
        {"1", "8", 2, Modo::MeioParaPar, "0.12"},
        {"1", "8", 2, Modo::MeioParaCima, "0.13"},
        {"-1", "8", 2, Modo::MeioParaCima, "-0.13"},
        {"100", "0.25", 0, Modo::MeioParaPar, "400"},
        {"7", "2", 3, Modo::MeioParaPar, "3.500"},
        // The dividend has more decimals than the result keeps.
        {"1.000", "0.08", 0, Modo::MeioParaPar, "12"},  // exactly 12.5
        {"1.000", "0.08", 0, Modo::MeioParaCima, "13"},
        {"1.001", "0.08", 0, Modo::MeioParaPar, "13"},  // 12.5125: above the half
        {"1.001", "0.08", 0, Modo::Truncar, "12"},
        {"0.000000000000000001", "3", 18, Modo::MeioParaPar, "0.000000000000000000"},
        {"99999999999999999999.999999999999999999", "0.000000000000000001", 0, Modo::MeioParaPar,
         "99999999999999999999999999999999999999"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.dividendo) + " / " + c.divisor + " " + nomeModo(c.modo));
        const Decimal r = D(c.dividendo).dividido(D(c.divisor), c.casas, c.modo);
        EXPECT_EQ(texto(r), c.esperado);
    }
}

TEST(Decimal, DivisaoPorZeroEhErro)
{
    // The exact message is compared, not just the error type. The divisor 0.00 shows that a zero
    // with decimals counts as zero too.
    try {
        (void)D("10.00").dividido(D("0.00"), 2);
        FAIL() << "no error";
    } catch (const plat::Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Divisão por zero."));
    }
    // Zero divided by zero is the same error, and a default-constructed value serves as the zero
    // divisor.
    EXPECT_THROW((void)Decimal(0).dividido(Decimal(), 2), plat::Erro);
}

TEST(Decimal, EstouroEhErroClaro)
{
    // The largest mantissa at scale 0. One more unit, or two further decimals, which would
    // multiply the mantissa by 100, no longer fits and must raise an error instead of wrapping
    // round.
    const Decimal maior = Decimal::deMantissa(MAXIMO, 0);
    EXPECT_THROW((void)(maior + 1), plat::Erro);
    EXPECT_THROW((void)(-maior - 1), plat::Erro);
    EXPECT_THROW((void)(D("1e20") * D("1e20")), plat::Erro);
    EXPECT_THROW((void)maior.arredondado(2), plat::Erro);
    // The quotient itself, 10^33, would fit. With ten decimals its mantissa would be 10^43, and
    // that is what overflows.
    EXPECT_THROW((void)D("1e30").dividido(D("0.001"), 10), plat::Erro);
    // The value -2^127 fits a signed 128-bit integer but is refused. The range is thus symmetric,
    // and negating an accepted mantissa cannot overflow.
    EXPECT_THROW((void)Decimal::deMantissa(-MAXIMO - 1, 0), plat::Erro);
    // A negative scale multiplies by a power of ten, and 10^39 is beyond the mantissa's range.
    EXPECT_THROW((void)Decimal::deMantissa(1, -39), plat::Erro);
    // Valid as a decimal, but larger than the biggest long long, about 9.22 x 10^18, so the
    // conversion throws instead of cutting bits off.
    EXPECT_THROW((void)D("1e19").parteInteira(), plat::Erro);
    // The limits themselves are fine.
    EXPECT_EQ(texto(-maior), "-170141183460469231731687303715884105727");
    EXPECT_EQ(texto(maior - maior), "0");
    try {
        (void)(maior * 2);
        FAIL() << "no error";
    } catch (const plat::Erro& e) {
        EXPECT_FALSE(e.mensagem().isEmpty());
    }
}

TEST(Decimal, ComparaValoresEntreEscalas)
{
    // Equality looks at the value and ignores the scale, in contrast to the text comparisons used
    // elsewhere.
    EXPECT_EQ(D("1.50"), D("1.5"));
    EXPECT_EQ(D("0"), D("-0.000"));
    EXPECT_EQ(Decimal(), Decimal(0));
    EXPECT_EQ(D("7.000"), 7);
    EXPECT_NE(D("1.5"), D("1.51"));
    EXPECT_LT(D("-1"), D("0.5"));
    EXPECT_LT(D("-2.5"), D("-2.4"));
    EXPECT_GT(D("2.50"), D("2.4999"));
    EXPECT_LE(D("1.50"), D("1.5"));
    EXPECT_TRUE((D("1.50") <=> D("1.5")) == 0);
    // The two differ by one unit of the 18th decimal, so a comparison made through double would
    // call them equal.
    EXPECT_TRUE((D("-3") <=> D("-2.999999999999999999")) < 0);
    // Scales far apart, where aligning would not fit 128 bits.
    EXPECT_GT(D("99999999999999999999999999999999999999"), D("0.000000000000000001"));
    // Bringing both to scale 18 would need a mantissa near 10^56. The order must still come out
    // right, also for negatives, where the larger magnitude is the smaller value.
    EXPECT_LT(D("-99999999999999999999999999999999999999"), D("-0.000000000000000001"));
}

TEST(Decimal, FormatoBrasileiro)
{
    struct Caso {
        const char* valor;
        int casas;
        bool milhares;
        const char* esperado;
    };
    // Rounding to the requested places comes first, halves to even, and the sign and points follow
    // from the rounded number. So -0.005 becomes 0 and loses its minus, -0.006 becomes -0,01, and
    // 999.995 gains a thousands point by growing to 1.000,00.
    const std::vector<Caso> casos = {
        {"1234567.891", 2, true, "1.234.567,89"},
        {"-0.005", 2, true, "0,00"},  // rounds to zero: no sign
        {"-0.006", 2, true, "-0,01"},
        {"-0.50", 2, true, "-0,50"},
        {"0.5", 2, true, "0,50"},
        {"100", 2, true, "100,00"},
        {"999.995", 2, true, "1.000,00"},
        {"-1234567", 2, true, "-1.234.567,00"},
        {"1234.5", 2, false, "1234,50"},
        {"1234.5", 0, true, "1.234"},  // halves to even
        {"1235.5", 0, true, "1.236"},
        {"12.3456", 3, true, "12,346"},
        {"0", 2, true, "0,00"},
        {"123", 0, true, "123"},
        {"123456", 0, true, "123.456"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.valor) + " with " + std::to_string(c.casas));
        EXPECT_EQ(D(c.valor).paraTextoBrasil(c.casas, c.milhares).toStdString(), c.esperado);
    }
}

TEST(Decimal, TextoDeMaquinaIdaEVolta)
{
    // The value is the mantissa divided by ten to the scale: -123450 with scale 2 is -1234.50.
    EXPECT_EQ(texto(Decimal::deMantissa(-123450, 2)), "-1234.50");
    EXPECT_EQ(texto(Decimal::deMantissa(5, 3)), "0.005");
    EXPECT_EQ(texto(Decimal::deMantissa(-5, 3)), "-0.005");
    // A negative scale is resolved at once, 15 x 10^2 = 1500, leaving scale 0. On the other side,
    // scale 19 exceeds the 18 allowed, so 25 is rounded to the even 2 at scale 18.
    EXPECT_EQ(texto(Decimal::deMantissa(15, -2)), "1500");
    EXPECT_EQ(texto(Decimal::deMantissa(25, 19)), "0.000000000000000002");
    EXPECT_EQ(texto(Decimal()), "0");
    EXPECT_EQ(Decimal().escala(), 0);
    // The short form drops the zeros the scale carries.
    EXPECT_EQ(Decimal::deMantissa(-123450, 2).paraTextoCurto().toStdString(), "-1234.5");
    EXPECT_EQ(Decimal::deMantissa(300, 2).paraTextoCurto().toStdString(), "3");
    EXPECT_EQ(Decimal::deMantissa(-0, 2).paraTextoCurto().toStdString(), "0");
    // Just the zeros after the decimal point may go. Those of 1500 belong to the value and stay.
    EXPECT_EQ(Decimal::deMantissa(1500, 0).paraTextoCurto().toStdString(), "1500");

    for (const char* t : {"0", "-0.01", "12.340", "-99999999999999999999.999999999999999999", "0.000000000000000001"}) {
        SCOPED_TRACE(t);
        const Decimal d = D(t);
        bool ok = false;
        const Decimal volta = Decimal::deTexto(d.paraTexto(), &ok);
        EXPECT_TRUE(ok);
        // Mantissa and scale are compared separately because == would accept a text that lost its
        // trailing zeros, such as 12.34 for 12.340.
        EXPECT_EQ(volta.mantissa(), d.mantissa());
        EXPECT_EQ(volta.escala(), d.escala());
        // Formatting with the value's own scale means nothing is rounded on the way, so the typed
        // form has to return the same value.
        const Decimal brasil = Decimal::deTextoBrasil(d.paraTextoBrasil(d.escala()), &ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(brasil, d);
    }
}

TEST(Decimal, ParteInteiraSinalEDouble)
{
    EXPECT_EQ(D("2.99").parteInteira(), 2);
    // The fraction is cut toward zero; rounding down would give -3.
    EXPECT_EQ(D("-2.99").parteInteira(), -2);
    // The limit is tested after the fraction is removed, so a value slightly below the smallest
    // long long still converts to it.
    EXPECT_EQ(D("-9223372036854775808.5").parteInteira(), std::numeric_limits<long long>::min());
    // The sign comes from the full value: -0.5 is negative although its integer part is 0.
    EXPECT_EQ(D("-0.5").sinal(), -1);
    EXPECT_EQ(D("0.000").sinal(), 0);
    EXPECT_TRUE(D("0.000").ehZero());
    EXPECT_EQ(D("0.001").sinal(), 1);
    // The result must be the same double the compiler produces for the literal, with no tolerance
    // allowed.
    EXPECT_EQ(D("0.1").paraDouble(), 0.1);
    EXPECT_EQ(D("-1234.5").paraDouble(), -1234.5);
}

TEST(Decimal, GuardadoEmQVariant)
{
    // The value travels through the variant as its own type and not as text or double, which is
    // why the scale, and with it the final zero of -3.10, is still there afterwards.
    const QVariant v = QVariant::fromValue(D("-3.10"));
    ASSERT_TRUE(v.canConvert<Decimal>());
    EXPECT_EQ(texto(v.value<Decimal>()), "-3.10");
}
