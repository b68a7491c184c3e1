// The clock seam: the machine's clock by default, a set clock that waits by moving on, and the
// machine's clock back once the set one is removed.
#include <Relogio.h>

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

TEST(Relogio, RelogioDefinidoValeAteSerRetirado)
{
    const QDateTime antes = QDateTime::currentDateTime();
    EXPECT_GE(plat::Agora(), antes);

    plat::RelogioManual manual(QDateTime(QDate(2027, 2, 10), QTime(23, 59, 59, 500)));
    EXPECT_EQ(plat::DefinirRelogio(&manual), nullptr);
    EXPECT_EQ(plat::Agora(), QDateTime(QDate(2027, 2, 10), QTime(23, 59, 59, 500)));
    EXPECT_EQ(plat::Hoje(), QDate(2027, 2, 10));
    // A wait passes at once and moves the day on.
    plat::Esperar(600);
    EXPECT_EQ(plat::Hoje(), QDate(2027, 2, 11));
    plat::Esperar(-5);
    plat::Esperar(0);
    EXPECT_EQ(plat::Agora(), QDateTime(QDate(2027, 2, 11), QTime(0, 0, 0, 100)));
    manual.definir(QDateTime(QDate(2028, 2, 29), QTime(8, 0)));
    EXPECT_EQ(plat::Hoje(), QDate(2028, 2, 29));

    EXPECT_EQ(plat::DefinirRelogio(nullptr), &manual);
    EXPECT_GE(plat::Agora(), antes);
    EXPECT_LE(plat::Hoje(), QDate::currentDate());
}

// Waits from several threads add up: none is lost.
TEST(Relogio, EsperasDeVariasThreadsSeSomam)
{
    const QDateTime inicio(QDate(2027, 1, 1), QTime(0, 0));
    plat::RelogioManual manual(inicio);
    plat::DefinirRelogio(&manual);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 250; ++i)
                plat::Esperar(1000);
        });
    for (auto& t : threads)
        t.join();
    plat::DefinirRelogio(nullptr);
    EXPECT_EQ(manual.agora(), inicio.addSecs(1000));
}

}  // namespace
