// The machine's zone read once: every local date-time, its offset and its moment as with the zone
// looked up each time, and a TZ already set left as it was.
#include <FusoHorario.h>

#include <QDateTime>
#include <QStringList>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

// Local date-times as the readers make them, with what each says of itself: a summer's, a gap of
// the old Brazilian summer time and its end, the epoch, a leap day, the last second of a year.
QStringList Leituras()
{
    const QDateTime casos[] = {
        QDateTime(QDate(2024, 5, 10), QTime(14, 0, 0)),  QDateTime(QDate(2018, 11, 4), QTime(0, 30, 0)),
        QDateTime(QDate(2019, 2, 16), QTime(23, 30, 0)), QDateTime(QDate(1970, 1, 1), QTime(0, 0, 0)),
        QDateTime(QDate(2028, 2, 29), QTime(12, 0, 0)),  QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)),
        QDateTime::fromMSecsSinceEpoch(1715360400000LL),
    };
    QStringList r;
    for (const QDateTime& d : casos)
        r << QStringLiteral("%1 %2 %3 %4 %5")
                 .arg(d.toString(Qt::ISODate))
                 .arg(int(d.timeSpec()))
                 .arg(d.isValid() ? d.offsetFromUtc() : 0)
                 .arg(d.isValid() ? d.toMSecsSinceEpoch() : 0)
                 .arg(d.isDaylightTime());
    return r;
}

class FusoHorario : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_tinha = qEnvironmentVariableIsSet("TZ");
        m_antes = qgetenv("TZ");
    }
    void TearDown() override
    {
        if (m_tinha)
            qputenv("TZ", m_antes);
        else
            qunsetenv("TZ");
        ::tzset();
    }
    bool m_tinha = false;
    QByteArray m_antes;
};

TEST_F(FusoHorario, LidoUmaVezDaOsMesmosMomentos)
{
    qunsetenv("TZ");
    ::tzset();
    const QStringList antes = Leituras();
    const QByteArray zona = QTimeZone::systemTimeZoneId();
    plat::FixarFusoHorarioDoProcesso();
    EXPECT_EQ(qgetenv("TZ"), QByteArray(":/etc/localtime"));
    EXPECT_EQ(Leituras(), antes);
    EXPECT_EQ(QTimeZone::systemTimeZoneId(), zona);
}

TEST_F(FusoHorario, TZDefinidoFicaComoEstava)
{
    for (const QByteArray& tz : {QByteArray("America/Sao_Paulo"), QByteArray("")}) {
        SCOPED_TRACE(tz.constData());
        qputenv("TZ", tz);
        ::tzset();
        const QStringList antes = Leituras();
        plat::FixarFusoHorarioDoProcesso();
        EXPECT_TRUE(qEnvironmentVariableIsSet("TZ"));
        EXPECT_EQ(qgetenv("TZ"), tz);
        EXPECT_EQ(Leituras(), antes);
    }
}

}  // namespace
