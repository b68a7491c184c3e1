#ifndef KESTRUNOVA_PLATFORM_DECIMAL_H
#define KESTRUNOVA_PLATFORM_DECIMAL_H
// An include guard rather than #pragma once: this header is in the precompiled headers, and a
// precompiled header taken from the compiler cache of another folder does not know it by its path.
// Exact decimal numbers for money and quantities: a 128-bit integer mantissa and a count of
// decimal places (0 to 18). Nothing here goes through double, so 0.1 + 0.2 is exactly 0.3 and a
// total read from the database is the total printed on the receipt.
#include <QMetaType>
#include <QString>
#include <QStringView>
#include <compare>
#include <iosfwd>

class QDebug;
class QVariant;

namespace plat {

// The compiler's 128-bit integer (a GNU extension, hence the marker that keeps -Wpedantic quiet).
__extension__ typedef __int128 Int128;

class Decimal {
public:
    enum class Arredondamento {
        MeioParaPar,   // halves to the even neighbour (banker's rounding)
        MeioParaCima,  // halves away from zero
        Truncar        // toward zero
    };

    // The largest number of decimal places a value keeps.
    static constexpr int EscalaMaxima = 18;

    Decimal() = default;
    Decimal(int v);
    Decimal(unsigned v);
    Decimal(long v);
    Decimal(unsigned long v);
    Decimal(long long v);
    Decimal(unsigned long long v);
    // A floating value never becomes money by accident; use deVariant or deTexto on purpose.
    Decimal(bool) = delete;
    Decimal(float) = delete;
    Decimal(double) = delete;

    // mantissa / 10^escala. A scale below 0 is made 0 by multiplying, above 18 is rounded (halves
    // to even) to 18. Throws plat::Erro when the value does not fit.
    static Decimal deMantissa(Int128 mantissa, int escala);

    // Machine form, as PostgreSQL and QVariant print numbers: optional sign, digits, optional
    // point and digits ("12", "-0.50", ".5", "+3."), optional exponent ("1.5e3", "2E-2").
    // More than 18 decimals are rounded halves to even. No blanks allowed. On any other text
    // (empty, "NaN", "1,5", more than about 38 digits) returns 0 with ok = false.
    static Decimal deTexto(QStringView texto, bool* ok = nullptr);

    // Typed Brazilian form: "1.234,56", "1234,56", "-0,5", "12", ",5". Points separate thousands
    // and must stand between groups of three digits ("12.34" is refused, not read as 1234); the
    // comma separates decimals. Blanks around the text are ignored. Invalid text: 0, ok = false.
    static Decimal deTextoBrasil(QStringView texto, bool* ok = nullptr);

    // A value read from a query: a string (numeric columns read with high precision), any integer
    // type, or a Decimal. A double is read, as a last resort, through its shortest round-trip text.
    // Null, non-numeric, NaN or infinite values give 0 with ok = false.
    static Decimal deVariant(const QVariant& v, bool* ok = nullptr);

    int escala() const { return m_escala; }
    Int128 mantissa() const { return m_mantissa; }

    // The value with exactly `casas` decimals (0 to 18; out-of-range counts are clamped), adding
    // zeros or rounding with `modo`.
    Decimal arredondado(int casas, Arredondamento modo = Arredondamento::MeioParaPar) const;
    Decimal comEscala(int casas) const { return arredondado(casas, Arredondamento::MeioParaPar); }

    // "-1234.50": its own scale, a point as separator, no thousands separators (SQL, files).
    QString paraTexto() const;
    // The same without trailing zeros, nor a point with nothing after it: "12.5", "3", "-0.9".
    QString paraTextoCurto() const;
    // Rounded halves to even to `casas`, then "1.234,50" / "-0,50". A value that rounds to zero is
    // written without a sign ("0,00").
    QString paraTextoBrasil(int casas, bool milhares = true) const;

    bool ehZero() const { return m_mantissa == 0; }
    int sinal() const { return m_mantissa > 0 ? 1 : (m_mantissa < 0 ? -1 : 0); }
    // Truncated toward zero; throws plat::Erro when it does not fit a long long.
    long long parteInteira() const;
    // Only for charts and graphics, never for money arithmetic.
    double paraDouble() const;

    Decimal operator-() const;
    Decimal& operator+=(const Decimal& o);
    Decimal& operator-=(const Decimal& o);
    // Exact: the scales add, and a scale above 18 is rounded halves to even to 18.
    Decimal& operator*=(const Decimal& o);

    friend Decimal operator+(Decimal a, const Decimal& b) { return a += b; }
    friend Decimal operator-(Decimal a, const Decimal& b) { return a -= b; }
    friend Decimal operator*(Decimal a, const Decimal& b) { return a *= b; }

    // Compares values: 1.50 == 1.5.
    friend bool operator==(const Decimal& a, const Decimal& b) { return comparar(a, b) == 0; }
    friend std::weak_ordering operator<=>(const Decimal& a, const Decimal& b) { return comparar(a, b) <=> 0; }

    // The quotient rounded to `casas` decimals with `modo`. Throws plat::Erro("Divisão por zero.").
    Decimal dividido(const Decimal& divisor, int casas, Arredondamento modo = Arredondamento::MeioParaPar) const;

private:
    static int comparar(const Decimal& a, const Decimal& b);

    Int128 m_mantissa = 0;
    int m_escala = 0;
};

QDebug operator<<(QDebug d, const Decimal& v);
std::ostream& operator<<(std::ostream& o, const Decimal& v);

}  // namespace plat

Q_DECLARE_METATYPE(plat::Decimal)

#endif  // KESTRUNOVA_PLATFORM_DECIMAL_H
