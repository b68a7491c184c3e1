#ifndef KESTRUNOVA_PLATFORM_RELOGIO_H
#define KESTRUNOVA_PLATFORM_RELOGIO_H
// An include guard rather than #pragma once: this header is in the precompiled headers, and a
// precompiled header taken from the compiler cache of another folder does not know it by its path.
// The program's clock: the moment, the date and a pause. Everything that asks for "now" or waits
// goes through here, so a test can set the day (due dates, month steps, time-outs) and let waits
// pass at once.
#include <QDate>
#include <QDateTime>
#include <mutex>

namespace plat {

class IRelogio {
public:
    virtual ~IRelogio() = default;
    virtual QDateTime agora() const = 0;
    // Blocks for the time given (nothing for 0 or less).
    virtual void esperar(int milissegundos) = 0;
};

// The machine's clock and a real pause.
class RelogioSistema : public IRelogio {
public:
    QDateTime agora() const override;
    void esperar(int milissegundos) override;
};

// A clock that stands still until it is moved: a wait moves it forward instead of blocking.
// Safe to read and move from several threads.
class RelogioManual : public IRelogio {
public:
    explicit RelogioManual(const QDateTime& inicio);
    QDateTime agora() const override;
    void esperar(int milissegundos) override;
    void definir(const QDateTime& momento);
    void avancar(qint64 milissegundos);

private:
    mutable std::mutex m_mutex;
    QDateTime m_agora;
};

// Installs a clock (not owned); nullptr puts the machine's clock back. Returns the previous one
// (nullptr when that was the machine's).
IRelogio* DefinirRelogio(IRelogio* relogio);

QDateTime Agora();
QDate Hoje();
void Esperar(int milissegundos);

}  // namespace plat

#endif  // KESTRUNOVA_PLATFORM_RELOGIO_H
