#pragma once
// The program's clock for a driver's tests: it stands still until moved, every pause asked of it
// moves it on at once and is recorded, so a test reads the fixed pauses of a protocol (after an item,
// before a close, between polls) and the waits for a printer off line or busy without waiting them.
// Installed for its lifetime; the machine's clock comes back at the end.
#include <Relogio.h>

#include <QDateTime>

#include <algorithm>
#include <mutex>
#include <vector>

namespace ecfteste {

// Puts a clock as the program's for its lifetime; the machine's comes back at the end (a bench that
// holds a clock of its own kind).
struct RelogioInstalado {
    explicit RelogioInstalado(plat::IRelogio* r) { plat::DefinirRelogio(r); }
    ~RelogioInstalado() { plat::DefinirRelogio(nullptr); }
    RelogioInstalado(const RelogioInstalado&) = delete;
    RelogioInstalado& operator=(const RelogioInstalado&) = delete;
};

class RelogioECF : public plat::RelogioManual {
public:
    explicit RelogioECF(const QDateTime& inicio = QDateTime(QDate(2026, 12, 20), QTime(10, 0)))
        : plat::RelogioManual(inicio)
    {
        plat::DefinirRelogio(this);
    }
    ~RelogioECF() override { plat::DefinirRelogio(nullptr); }
    RelogioECF(const RelogioECF&) = delete;
    RelogioECF& operator=(const RelogioECF&) = delete;

    void esperar(int ms) override
    {
        {
            std::lock_guard t(m_m);
            m_pausas.push_back(ms);
        }
        plat::RelogioManual::esperar(ms);
    }
    // Every pause since the start or the last limpar(), in order.
    std::vector<int> pausas() const
    {
        std::lock_guard t(m_m);
        return m_pausas;
    }
    // How many pauses of exactly `ms`.
    int quantas(int ms) const
    {
        std::lock_guard t(m_m);
        return int(std::count(m_pausas.begin(), m_pausas.end(), ms));
    }
    // The pauses of `ms` or more, summed.
    qint64 somaDesde(int ms) const
    {
        std::lock_guard t(m_m);
        qint64 s = 0;
        for (const int p : m_pausas)
            if (p >= ms)
                s += p;
        return s;
    }
    void limpar()
    {
        std::lock_guard t(m_m);
        m_pausas.clear();
    }

private:
    mutable std::mutex m_m;
    std::vector<int> m_pausas;
};

}  // namespace ecfteste
