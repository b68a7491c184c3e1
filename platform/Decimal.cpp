/*
 * Does decimal arithmetic on integers: a value is a signed 128-bit mantissa divided by a power of
 * ten. The operators take off the signs, bring operands to a common scale or widen them to 256
 * bits, round at most once, then put the sign back. Both text readers only collect digits and
 * count decimals; montar turns those into a mantissa, and deVariant sends strings and floating
 * values through deTexto. Arithmetic that leaves the range throws through estouro, while
 * unreadable or oversized text gives zero with a false flag. Results are computed in full before a
 * member is written, so a throw leaves the operand as it was.
 */
#include "Decimal.h"

#include "Abortar.h"

#include <QDebug>
#include <QVariant>
#include <charconv>
#include <climits>
#include <ostream>
#include <string>

namespace plat {

namespace {

__extension__ typedef unsigned __int128 U128;

using Modo = Decimal::Arredondamento;

// Magnitudes stay below 2^127, so every value can be negated and -2^127 never appears.
constexpr U128 MAXIMO = ~U128(0) >> 1;
// 10^38 is the largest power of ten below 2^127.
constexpr int POTENCIA_MAXIMA = 38;

// The constexpr constructor fills the table during compilation, so a lookup costs one array read
// and has no initialization order to worry about.
struct Potencias {
    U128 valor[POTENCIA_MAXIMA + 1];
    constexpr Potencias() : valor()
    {
        valor[0] = 1;
        for (int i = 1; i <= POTENCIA_MAXIMA; ++i)
            valor[i] = valor[i - 1] * 10;
    }
};
constexpr Potencias POTENCIAS;

// 10^k for 0 <= k <= 38.
U128 potencia10(int k)
{
    // The index is not checked, so callers must keep k within 0..38. Scale differences reach 18 at
    // most, dividido reaches 36, and deMantissa tests its exponent before calling.
    return POTENCIAS.valor[k];
}

[[noreturn]] void estouro()
{
    throw Erro(QStringLiteral("Valor decimal grande demais para o cálculo (mais de 38 dígitos)."));
}

U128 magnitude(Int128 m)
{
    // The negation is done unsigned because negating -2^127 as Int128 would overflow. Here it
    // yields 2^127, which the callers' comparison with MAXIMO then rejects.
    return m < 0 ? U128(0) - U128(m) : U128(m);
}

Int128 comSinal(bool negativo, U128 mag)
{
    // Callers guarantee mag <= MAXIMO.
    const Int128 v = static_cast<Int128>(mag);
    return negativo ? -v : v;
}

// A 256-bit unsigned number: room for the product of two magnitudes before rounding.
struct U256 {
    U128 alto = 0;
    U128 baixo = 0;
};

// Schoolbook multiplication on 64-bit halves, since no built-in type holds the full product. For a
// = b = 2^64 both low halves are 0 and both high halves 1, so only p11 is 1 and the result is alto
// = 1, baixo = 0.
U256 multiplicar(U128 a, U128 b)
{
    const U128 mascara = (U128(1) << 64) - 1;
    const U128 a0 = a & mascara, a1 = a >> 64;
    const U128 b0 = b & mascara, b1 = b >> 64;
    const U128 p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    // Adds three terms, each below 2^64, so the sum cannot overflow 128 bits. Its low half becomes
    // bits 64..127 of the product and its high half is the carry into alto.
    const U128 meio = (p00 >> 64) + (p01 & mascara) + (p10 & mascara);
    U256 r;
    r.baixo = (p00 & mascara) | (meio << 64);
    r.alto = p11 + (p01 >> 64) + (p10 >> 64) + (meio >> 64);
    return r;
}

bool menor(const U256& a, const U256& b)
{
    return a.alto != b.alto ? a.alto < b.alto : a.baixo < b.baixo;
}

// n / d with its remainder; d must be below 2^127 so the running remainder never overflows.
U256 dividir(const U256& n, U128 d, U128& resto)
{
    U256 q;
    // Most of the cost is avoided when the high half is empty: the built-in 128-bit division does
    // the whole job.
    if (n.alto == 0) {
        q.baixo = n.baixo / d;
        resto = n.baixo % d;
        return q;
    }
    // Binary long division, from the highest bit down. Before each step r < d, so after the shift
    // r is at most 2d - 1; with d below 2^127 that still fits in 128 bits, and one subtraction is
    // enough to restore r < d.
    U128 r = 0;
    for (int i = 255; i >= 0; --i) {
        const U128 bit = i >= 128 ? (n.alto >> (i - 128)) & 1 : (n.baixo >> i) & 1;
        r = (r << 1) | bit;
        if (r >= d) {
            r -= d;
            if (i >= 128)
                q.alto |= U128(1) << (i - 128);
            else
                q.baixo |= U128(1) << i;
        }
    }
    resto = r;
    return q;
}

// The magnitude n / d rounded with the mode. `acimaDoExato` says the true value lies a little
// above n / d (digits already dropped before); it is only used with powers of ten as d, for which
// it can decide nothing but an exact half.
U128 dividirArredondando(const U256& n, U128 d, Modo modo, bool acimaDoExato = false)
{
    U128 resto = 0;
    const U256 q = dividir(n, d, resto);
    if (q.alto != 0)
        estouro();
    U128 r = q.baixo;
    if (modo != Modo::Truncar && (resto != 0 || acimaDoExato)) {
        // Comparing twice the remainder with d finds the half without a fraction; resto < d <
        // 2^127 keeps the doubling in range. 25 / 10 leaves q = 2 and resto = 5, a tie: half to
        // even keeps 2, half up gives 3, and so does acimaDoExato, because the true value is then
        // past the half. 35 / 10 gives 4 in both rounding modes.
        const U128 dobro = resto * 2;
        bool sobe = dobro > d;
        if (dobro == d)
            sobe = acimaDoExato || modo == Modo::MeioParaCima || (r & 1) != 0;
        if (sobe)
            ++r;
    }
    if (r > MAXIMO)
        estouro();
    return r;
}

// The mantissa m of scale `de` rewritten with scale `para` (both 0..18).
Int128 reescalar(Int128 m, int de, int para, Modo modo)
{
    // Zero is the same mantissa at any scale, so it skips the range check and the division.
    if (de == para || m == 0)
        return m;
    const U128 mag = magnitude(m);
    U128 r = 0;
    if (para > de) {
        // Adding decimals is exact but can run out of room: the product must still fit below 2^127
        // or the call throws. The mode matters only in the other branch, where digits are dropped.
        const U256 p = multiplicar(mag, potencia10(para - de));
        if (p.alto != 0 || p.baixo > MAXIMO)
            estouro();
        r = p.baixo;
    } else {
        r = dividirArredondando(U256{0, mag}, potencia10(de - para), modo);
    }
    return comSinal(m < 0, r);
}

// The overflow flag alone is not enough: -(2^127 - 1) + -1 fits Int128 without overflowing, yet
// gives the -2^127 that the rest of the code relies on never meeting.
Int128 verificado(Int128 v, bool transbordou)
{
    if (transbordou || magnitude(v) > MAXIMO)
        estouro();
    return v;
}

int limitarCasas(int casas)
{
    return casas < 0 ? 0 : (casas > Decimal::EscalaMaxima ? Decimal::EscalaMaxima : casas);
}

std::string digitosDe(U128 v)
{
    if (v == 0)
        return "0";
    std::string s;
    while (v != 0) {
        // The remainder yields the lowest digit first, so each one goes in front of those already
        // found. Zero is handled above because the loop would leave an empty string.
        s.insert(s.begin(), char('0' + int(v % 10)));
        v /= 10;
    }
    return s;
}

bool ehDigito(QChar c)
{
    // Compares with the ASCII range instead of asking Unicode for digits, so the parsers can
    // narrow an accepted character to char and subtract '0'.
    return c >= u'0' && c <= u'9';
}

// Builds the value of `digitos` (plain ASCII digits, possibly with leading zeros) with `escala`
// decimals, which may be negative or above 18. Halves to even when decimals are dropped.
bool montar(bool negativo, std::string digitos, long long escala, Decimal& saida)
{
    // Rounding is done on the digit text, before the number is built, so that a long fraction may
    // have more digits than 128 bits hold. Two facts about the dropped part are enough: its first
    // digit, and whether anything after it is nonzero.
    bool acima = false;
    int ultimoRemovido = 0;
    if (escala > Decimal::EscalaMaxima) {
        const long long remover = escala - Decimal::EscalaMaxima;
        escala = Decimal::EscalaMaxima;
        const long long tamanho = static_cast<long long>(digitos.size());
        if (remover > tamanho) {
            // Every digit lies below the last kept place: less than half of it.
            for (char c : digitos)
                acima = acima || c != '0';
            ultimoRemovido = 0;
            digitos = "0";
        } else {
            // corte may be 0, when every digit is dropped but the first still counts for rounding:
            // "6e-19" has one digit and scale 19, so ultimoRemovido is 6 and the result is 10^-18.
            const std::size_t corte = static_cast<std::size_t>(tamanho - remover);
            ultimoRemovido = digitos[corte] - '0';
            for (std::size_t i = corte + 1; i < digitos.size(); ++i)
                acima = acima || digitos[i] != '0';
            digitos.resize(corte);
        }
    }
    // Leading zeros go first so that the length test below counts significant digits. An all-zero
    // text becomes empty, which lets "0e50" read as zero instead of being refused for size.
    const std::size_t inicio = digitos.find_first_not_of('0');
    digitos = inicio == std::string::npos ? std::string() : digitos.substr(inicio);
    if (escala < 0) {
        if (!digitos.empty()) {
            // Bounds the zeros about to be appended, as an exponent can ask for hundreds of
            // thousands. Up to 39 digits pass, because some 39-digit numbers are below 2^127; the
            // loop below decides those exactly.
            if (static_cast<long long>(digitos.size()) - escala > POTENCIA_MAXIMA + 1)
                return false;
            digitos.append(static_cast<std::size_t>(-escala), '0');
        }
        escala = 0;
    }
    U128 mag = 0;
    for (char c : digitos) {
        const U128 digito = U128(c - '0');
        // Tested before multiplying: it is true exactly when mag * 10 + digito would exceed
        // MAXIMO, so mag never wraps.
        if (mag > (MAXIMO - digito) / 10)
            return false;
        mag = mag * 10 + digito;
    }
    // Half to even by hand. For "0.1234567890123456785" the dropped digit is 5 with nothing after
    // it and the last kept digit is 8, so the value stays at ...678; one more nonzero digit would
    // raise it to ...679.
    if (ultimoRemovido > 5 || (ultimoRemovido == 5 && (acima || (mag & 1) != 0)))
        ++mag;
    if (mag > MAXIMO)
        return false;
    // The scale is within 0..18 and the magnitude in range by now, so deMantissa stores both
    // unchanged. saida is written only on success.
    saida = Decimal::deMantissa(comSinal(negativo, mag), static_cast<int>(escala));
    return true;
}

Decimal resultado(bool valido, const Decimal& valor, bool* ok)
{
    if (ok)
        *ok = valido;
    return valido ? valor : Decimal();
}

}  // namespace

// The integer types taken by these constructors are far narrower than the mantissa, so no range
// check is needed and the scale stays 0.
Decimal::Decimal(int v) : m_mantissa(v) {}
Decimal::Decimal(unsigned v) : m_mantissa(v) {}
Decimal::Decimal(long v) : m_mantissa(v) {}
Decimal::Decimal(unsigned long v) : m_mantissa(v) {}
Decimal::Decimal(long long v) : m_mantissa(v) {}
Decimal::Decimal(unsigned long long v) : m_mantissa(v) {}

Decimal Decimal::deMantissa(Int128 mantissa, int escala)
{
    if (magnitude(mantissa) > MAXIMO)
        estouro();
    Decimal d;
    if (escala < 0) {
        // Zero skips the limits, so it is accepted with any negative scale. Otherwise the zeros
        // move into the mantissa: 12 with scale -2 becomes 1200 with scale 0.
        if (mantissa != 0) {
            // Widened before negating, because the lowest int has no positive counterpart in int.
            if (-static_cast<long long>(escala) > POTENCIA_MAXIMA)
                estouro();
            const U256 p = multiplicar(magnitude(mantissa), potencia10(-escala));
            if (p.alto != 0 || p.baixo > MAXIMO)
                estouro();
            d.m_mantissa = comSinal(mantissa < 0, p.baixo);
        }
        d.m_escala = 0;
        return d;
    }
    if (escala > EscalaMaxima) {
        const int remover = escala - EscalaMaxima;
        d.m_escala = EscalaMaxima;
        if (remover > POTENCIA_MAXIMA)
            d.m_mantissa = 0;  // below half of the last place: |mantissa| < 10^39
        else
            d.m_mantissa = comSinal(mantissa < 0, dividirArredondando(U256{0, magnitude(mantissa)},
                                                                      potencia10(remover), Modo::MeioParaPar));
        return d;
    }
    d.m_mantissa = mantissa;
    d.m_escala = escala;
    return d;
}

Decimal Decimal::deTexto(QStringView texto, bool* ok)
{
    const qsizetype n = texto.size();
    qsizetype i = 0;
    bool negativo = false;
    if (i < n && (texto[i] == u'+' || texto[i] == u'-')) {
        negativo = texto[i] == u'-';
        ++i;
    }
    // Digits from both sides of the point go into one string and casas counts those after it; the
    // exponent is then subtracted. "1.5e3" gives "15", casas 1 and exponent 3, hence scale -2,
    // which montar turns into 1500.
    std::string digitos;
    long long casas = 0;
    while (i < n && ehDigito(texto[i]))
        digitos.push_back(char(texto[i++].unicode()));
    if (i < n && texto[i] == u'.') {
        ++i;
        while (i < n && ehDigito(texto[i])) {
            digitos.push_back(char(texto[i++].unicode()));
            ++casas;
        }
    }
    if (digitos.empty())
        return resultado(false, {}, ok);
    long long expoente = 0;
    if (i < n && (texto[i] == u'e' || texto[i] == u'E')) {
        ++i;
        bool expNegativo = false;
        if (i < n && (texto[i] == u'+' || texto[i] == u'-')) {
            expNegativo = texto[i] == u'-';
            ++i;
        }
        if (i >= n || !ehDigito(texto[i]))
            return resultado(false, {}, ok);
        while (i < n && ehDigito(texto[i])) {
            // Beyond a few thousand the value overflows or rounds to zero either way.
            if (expoente < 100000)
                expoente = expoente * 10 + (texto[i].unicode() - u'0');
            ++i;
        }
        if (expNegativo)
            expoente = -expoente;
    }
    // Anything left unread, such as a blank, a comma or a second point, makes the whole text
    // invalid.
    if (i != n)
        return resultado(false, {}, ok);
    Decimal d;
    const bool valido = montar(negativo, std::move(digitos), casas - expoente, d);
    return resultado(valido, d, ok);
}

Decimal Decimal::deTextoBrasil(QStringView texto, bool* ok)
{
    texto = texto.trimmed();
    const qsizetype n = texto.size();
    qsizetype i = 0;
    bool negativo = false;
    if (i < n && (texto[i] == u'+' || texto[i] == u'-')) {
        negativo = texto[i] == u'-';
        ++i;
    }
    std::string digitos;
    long long casas = 0;
    // noGrupo counts digits since the last point and agrupado records that a point was seen. In
    // "1.234,56" the point comes after one digit, the next group reaches three, and the comma part
    // adds two decimals: digits "123456", scale 2. "1234.567" fails at the point, with four digits
    // in the group.
    int noGrupo = 0;
    bool agrupado = false;
    while (i < n && (ehDigito(texto[i]) || texto[i] == u'.')) {
        if (texto[i] == u'.') {
            // The first group has one to three digits, every later group exactly three.
            if (noGrupo == 0 || noGrupo > 3 || (agrupado && noGrupo != 3))
                return resultado(false, {}, ok);
            agrupado = true;
            noGrupo = 0;
        } else {
            digitos.push_back(char(texto[i].unicode()));
            ++noGrupo;
        }
        ++i;
    }
    // The last group has no point after it to trigger the check in the loop, so it is checked
    // here. Without any point, a run of digits of any length is fine.
    if (agrupado && noGrupo != 3)
        return resultado(false, {}, ok);
    if (i < n && texto[i] == u',') {
        ++i;
        while (i < n && ehDigito(texto[i])) {
            digitos.push_back(char(texto[i++].unicode()));
            ++casas;
        }
    }
    if (i != n || digitos.empty())
        return resultado(false, {}, ok);
    Decimal d;
    const bool valido = montar(negativo, std::move(digitos), casas, d);
    return resultado(valido, d, ok);
}

Decimal Decimal::deVariant(const QVariant& v, bool* ok)
{
    if (!v.isValid() || v.isNull())
        return resultado(false, {}, ok);
    // Tested apart from the switch because the id of a custom type is assigned at run time and
    // cannot be a case label.
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return resultado(true, v.value<Decimal>(), ok);
    switch (v.metaType().id()) {
    case QMetaType::QString:
        return deTexto(v.toString(), ok);
    case QMetaType::QByteArray:
        return deTexto(QString::fromLatin1(v.toByteArray()), ok);
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return resultado(true, Decimal(v.toLongLong()), ok);
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return resultado(true, Decimal(v.toULongLong()), ok);
    case QMetaType::Double:
    case QMetaType::Float: {
        // Last resort: the shortest text that reads back as the same binary value, so 0.1 stays 0.1.
        char buf[64];
        // A float is printed as a float: widened to double first, 0.1f would come out as
        // 0.10000000149011612.
        const auto r = v.metaType().id() == QMetaType::Float
            ? std::to_chars(buf, buf + sizeof buf, v.toFloat())
            : std::to_chars(buf, buf + sizeof buf, v.toDouble());
        if (r.ec != std::errc())
            return resultado(false, {}, ok);
        return deTexto(QString::fromLatin1(buf, r.ptr - buf), ok);  // "nan" and "inf" are refused there
    }
    default:
        return resultado(false, {}, ok);
    }
}

Decimal Decimal::arredondado(int casas, Arredondamento modo) const
{
    casas = limitarCasas(casas);
    Decimal d;
    d.m_mantissa = reescalar(m_mantissa, m_escala, casas, modo);
    d.m_escala = casas;
    return d;
}

QString Decimal::paraTexto() const
{
    std::string s = digitosDe(magnitude(m_mantissa));
    if (m_escala > 0) {
        // Pads with zeros so that at least one digit stands before the point: mantissa 5 with
        // scale 2 becomes "005", then "0.05".
        if (s.size() <= static_cast<std::size_t>(m_escala))
            s.insert(0, static_cast<std::size_t>(m_escala) + 1 - s.size(), '0');
        s.insert(s.size() - static_cast<std::size_t>(m_escala), 1, '.');
    }
    if (m_mantissa < 0)
        s.insert(0, 1, '-');
    return QString::fromLatin1(s);
}

QString Decimal::paraTextoCurto() const
{
    QString t = paraTexto();
    // Zeros are trimmed only behind a point; without this test "100" would shrink to "1".
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char('.')))
            t.chop(1);
    }
    return t;
}

QString Decimal::paraTextoBrasil(int casas, bool milhares) const
{
    // Rounding comes first and the sign is read from the rounded value, which is how a tiny
    // negative loses its minus.
    const Decimal r = arredondado(casas);
    std::string s = digitosDe(magnitude(r.m_mantissa));
    const std::size_t e = static_cast<std::size_t>(r.m_escala);
    if (s.size() <= e)
        s.insert(0, e + 1 - s.size(), '0');
    std::string inteira = s.substr(0, s.size() - e);
    const std::string fracao = s.substr(s.size() - e);
    if (milhares) {
        // Works from the right, so a point already inserted never shifts the next position:
        // "1234567" becomes "1234.567" at p = 7, then "1.234.567" at p = 4.
        for (std::size_t p = inteira.size(); p > 3; p -= 3)
            inteira.insert(p - 3, 1, '.');
    }
    std::string t = r.m_mantissa < 0 ? "-" + inteira : inteira;
    if (!fracao.empty())
        t += "," + fracao;
    return QString::fromLatin1(t);
}

long long Decimal::parteInteira() const
{
    const U128 inteira = magnitude(m_mantissa) / potencia10(m_escala);
    // The negative side reaches one further, so the lowest long long is accepted.
    const U128 limite = m_mantissa < 0 ? U128(LLONG_MAX) + 1 : U128(LLONG_MAX);
    if (inteira > limite)
        throw Erro(QStringLiteral("Parte inteira de %1 grande demais para um número inteiro.").arg(paraTexto()));
    return static_cast<long long>(comSinal(m_mantissa < 0, inteira));
}

double Decimal::paraDouble() const
{
    // The correctly rounded conversion of the exact text.
    return paraTexto().toDouble();
}

Decimal Decimal::operator-() const
{
    Decimal d = *this;
    d.m_mantissa = -m_mantissa;
    return d;
}

Decimal& Decimal::operator+=(const Decimal& o)
{
    // The larger scale is used, so neither operand loses digits and Truncar never has anything to
    // cut: 1.5 + 0.25 is 150 + 25 at scale 2. Widening a very large operand to many decimals can
    // throw even when the other one is tiny.
    const int e = m_escala > o.m_escala ? m_escala : o.m_escala;
    const Int128 a = reescalar(m_mantissa, m_escala, e, Modo::Truncar);
    const Int128 b = reescalar(o.m_mantissa, o.m_escala, e, Modo::Truncar);
    Int128 s = 0;
    const bool transbordou = __builtin_add_overflow(a, b, &s);
    m_mantissa = verificado(s, transbordou);
    m_escala = e;
    return *this;
}

Decimal& Decimal::operator-=(const Decimal& o)
{
    return *this += -o;
}

Decimal& Decimal::operator*=(const Decimal& o)
{
    const bool negativo = (m_mantissa < 0) != (o.m_mantissa < 0);
    const U256 p = multiplicar(magnitude(m_mantissa), magnitude(o.m_mantissa));
    const int e = m_escala + o.m_escala;
    const int remover = e > EscalaMaxima ? e - EscalaMaxima : 0;
    // With no surplus decimals the divisor is 1, which changes nothing, but the call still rejects
    // a product that does not fit. 0.10 * 1.5 is 10 * 15 = 150 at scale 3.
    const U128 r = dividirArredondando(p, potencia10(remover), Modo::MeioParaPar);
    m_mantissa = comSinal(negativo, r);
    m_escala = e - remover;
    return *this;
}

Decimal Decimal::dividido(const Decimal& divisor, int casas, Arredondamento modo) const
{
    // Must come before the division, since nothing further down tests for a zero divisor.
    if (divisor.ehZero())
        throw Erro(QStringLiteral("Divisão por zero."));
    casas = limitarCasas(casas);
    const bool negativo = (m_mantissa < 0) != (divisor.m_mantissa < 0);
    const U128 a = magnitude(m_mantissa);
    const U128 b = magnitude(divisor.m_mantissa);
    // a / 10^ea ÷ (b / 10^eb) with `casas` decimals = a * 10^(eb - ea + casas) / b.
    const int expoente = divisor.m_escala - m_escala + casas;
    U128 r = 0;
    if (expoente >= 0) {
        r = dividirArredondando(multiplicar(a, potencia10(expoente)), b, modo);
    } else {
        // Divide exactly first, then drop the surplus decimals; a remainder counts below the last one.
        const U128 q = a / b;
        // Without the remainder flag a false tie could appear. 2.51 / 2 with one decimal has
        // exponent -1: 251 / 2 leaves q = 125 and a remainder, and 125 / 10 looks like an exact
        // half, but the true 1.255 must round to 1.3, not 1.2.
        r = dividirArredondando(U256{0, q}, potencia10(-expoente), modo, a % b != 0);
    }
    Decimal d;
    d.m_mantissa = comSinal(negativo, r);
    d.m_escala = casas;
    return d;
}

int Decimal::comparar(const Decimal& a, const Decimal& b)
{
    // Different signs settle the order at once, and two zeros are equal whatever their scales.
    const int sa = a.sinal(), sb = b.sinal();
    if (sa != sb)
        return sa < sb ? -1 : 1;
    if (sa == 0)
        return 0;
    // Same sign: compare the magnitudes on a common scale, in 256 bits so nothing overflows.
    const int e = a.m_escala > b.m_escala ? a.m_escala : b.m_escala;
    const U256 ma = multiplicar(magnitude(a.m_mantissa), potencia10(e - a.m_escala));
    const U256 mb = multiplicar(magnitude(b.m_mantissa), potencia10(e - b.m_escala));
    const int c = menor(ma, mb) ? -1 : (menor(mb, ma) ? 1 : 0);
    // Among negatives the larger magnitude is the smaller value: for -2 and -1, c is 1 and the
    // result is -1.
    return sa > 0 ? c : -c;
}

QDebug operator<<(QDebug d, const Decimal& v)
{
    // Restores the stream's spacing and quoting on return, so the settings made on the next line
    // do not leak into the rest of the caller's output.
    QDebugStateSaver guarda(d);
    d.nospace().noquote() << "Decimal(" << v.paraTexto() << ')';
    return d;
}

std::ostream& operator<<(std::ostream& o, const Decimal& v)
{
    return o << v.paraTexto().toStdString();
}

}  // namespace plat
