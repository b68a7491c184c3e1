#pragma once
// The program's clock for tests that talk to a live peer (an emulated printer, the fake payment
// manager): it runs with the machine's from the moment given, but the program's pauses of a tenth of
// a second or more (the tear-off of a copy, a paper cut) pass at once. The shorter waits, the polls
// for a peer's answer, stay real.
#include <Relogio.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>

namespace testsupport {

class RelogioSemPausas : public plat::IRelogio {
public:
    explicit RelogioSemPausas(const QDateTime& inicio = QDateTime::currentDateTime()) : m_inicio(inicio)
    {
        m_decorrido.start();
    }
    QDateTime agora() const override { return m_inicio.addMSecs(m_decorrido.elapsed() + m_saltado); }
    void esperar(int ms) override
    {
        if (ms >= 100)
            m_saltado += ms;
        else if (ms > 0)
            QThread::msleep(ulong(ms));
    }

private:
    QDateTime m_inicio;
    QElapsedTimer m_decorrido;
    std::atomic<qint64> m_saltado{0};
};

}  // namespace testsupport
