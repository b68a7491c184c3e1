// Numbers and dates as the INI interchanges write them.
#include <vovRotinasIni.h>

#include <Abortar.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Returns the message of the plat::Erro that `f` throws, or a fixed text if it throws nothing, so
// a missing exception shows up as a failed comparison of messages. Other exception types are not
// caught here.
QString Mensagem(const std::function<void()>& f)
{
    try {
        f();
    } catch (const plat::Erro& e) {
        return e.mensagem();
    }
    return QStringLiteral("sem exceção");
}

}  // namespace

TEST(RotinasIni, NumerosEDatas)
{
    // The fallback passed is -1, so a "-1" here means the text was refused: empty, letters, or a
    // thousands separator as in "1.000,00". Comma and point both serve as the decimal mark, and
    // outer spaces are ignored.
    struct {
        const char* texto;
        const char* valor;
    } numeros[] = {{"150,75", "150.75"}, {" 27.14 ", "27.14"}, {"", "-1"}, {"1.000,00", "-1"}, {"abc", "-1"}, {"-3", "-3"}};
    for (const auto& n : numeros)
        EXPECT_EQ(TextoParaNumero(QString::fromLatin1(n.texto), plat::Decimal(-1)), plat::Decimal::deTexto(QString::fromLatin1(n.valor))) << n.texto;

    // The day comes first: "1/2/2024" is 1 February. A missing time is midnight, missing seconds
    // are zero, and "0" or an empty text gives a null date instead of an exception.
    struct {
        const char* texto;
        QDateTime valor;
    } datas[] = {{"10/05/2024 14:30:05", QDateTime(QDate(2024, 5, 10), QTime(14, 30, 5))},
                 {"10-05-2024 14:30", QDateTime(QDate(2024, 5, 10), QTime(14, 30))},
                 {"1/2/2024", QDateTime(QDate(2024, 2, 1), QTime(0, 0))},
                 {"0", QDateTime()},
                 {"", QDateTime()}};
    for (const auto& d : datas)
        EXPECT_EQ(TextoParaDataHora(QString::fromLatin1(d.texto)), d.valor) << d.texto;
    // A time with its offset after it is that moment in that offset (the sign is no separator).
    const struct {
        const char* texto;
        QTime hora;
        int fuso;
    } momentos[] = {{"10/05/2024 14:30:05-04:00", QTime(14, 30, 5), -4 * 3600},
                    {"10-05-2024 14:30 -02:00", QTime(14, 30), -2 * 3600},
                    {"10/05/2024 00:00:00+00:00", QTime(0, 0), 0}};
    for (const auto& m : momentos) {
        const QDateTime lido = TextoParaDataHora(QString::fromLatin1(m.texto));
        EXPECT_EQ(lido, QDateTime(QDate(2024, 5, 10), m.hora, Qt::OffsetFromUTC, m.fuso)) << m.texto;
        // QDateTime's == compares moments, so 14:30:05-04:00 would equal 18:30:05 in UTC; the
        // offset and the local time are therefore checked on their own.
        EXPECT_EQ(lido.offsetFromUtc(), m.fuso) << m.texto;
        EXPECT_EQ(lido.time(), m.hora) << m.texto;
    }
    // Seconds of 99 are refused, not carried into the next minute, and the message quotes the
    // whole text.
    EXPECT_EQ(Mensagem([] { TextoParaDataHora(QStringLiteral("10/05/2024 14:30:99-04:00")); }),
              QStringLiteral("'10/05/2024 14:30:99-04:00' não é uma data e hora válida"));
    EXPECT_EQ(Mensagem([] { TextoParaDataHora(QStringLiteral("2024-05-10T14:30:05")); }),
              QStringLiteral("'2024-05-10T14:30:05' não é uma data e hora válida"));
}
