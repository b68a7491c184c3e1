/*
 * Sends every question about time to the installed clock, or to the machine's clock when none is
 * installed. The pointer is swapped atomically, but a clock taken out may still be in use by
 * another thread, so its owner must not destroy it too early.
 */
#include "Relogio.h"

#include <QThread>
#include <atomic>

namespace plat {

namespace {
RelogioSistema g_sistema;
std::atomic<IRelogio*> g_relogio{nullptr};

IRelogio& relogio()
{
    IRelogio* r = g_relogio.load();
    return r ? *r : g_sistema;
}
}  // namespace

QDateTime RelogioSistema::agora() const
{
    return QDateTime::currentDateTime();
}

void RelogioSistema::esperar(int milissegundos)
{
    // The cast to unsigned would turn a negative wait into an enormous one.
    if (milissegundos > 0)
        QThread::msleep(static_cast<unsigned long>(milissegundos));
}

RelogioManual::RelogioManual(const QDateTime& inicio) : m_agora(inicio) {}

QDateTime RelogioManual::agora() const
{
    std::lock_guard<std::mutex> g(m_mutex);
    return m_agora;
}

void RelogioManual::esperar(int milissegundos)
{
    // No lock here: avancar takes m_mutex itself, and std::mutex cannot be locked twice by one
    // thread.
    if (milissegundos > 0)
        avancar(milissegundos);
}

void RelogioManual::definir(const QDateTime& momento)
{
    std::lock_guard<std::mutex> g(m_mutex);
    m_agora = momento;
}

void RelogioManual::avancar(qint64 milissegundos)
{
    std::lock_guard<std::mutex> g(m_mutex);
    m_agora = m_agora.addMSecs(milissegundos);
}

IRelogio* DefinirRelogio(IRelogio* r)
{
    return g_relogio.exchange(r);
}

QDateTime Agora()
{
    return relogio().agora();
}

QDate Hoje()
{
    return Agora().date();
}

void Esperar(int milissegundos)
{
    relogio().esperar(milissegundos);
}

}  // namespace plat
