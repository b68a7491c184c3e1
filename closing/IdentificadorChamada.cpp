#include "IdentificadorChamada.h"

#include <VOZaSerial.h>

#include <QTimer>

namespace delivery {

namespace {
FabricaPortaChamada g_fabrica;
}

TPortaChamadaSerial::TPortaChamadaSerial(QObject* parent) : QObject(parent), m_timer(new QTimer(this))
{
    // The device sends a few bytes per call: looking every 20 ms keeps the desk's wait short without
    // a thread of its own.
    m_timer->setInterval(20);
    connect(m_timer, &QTimer::timeout, this, [this] { ler(); });
}

TPortaChamadaSerial::~TPortaChamadaSerial()
{
    Fechar();
}

void TPortaChamadaSerial::Abrir(const TConfigPortaChamada& config)
{
    Fechar();
    auto serial = std::make_unique<TVOZaSerial>();
    serial->Connect(config.porta);
    serial->Config(config.baud, config.bits, config.paridade, config.stop, config.softflow, config.hardflow);
    if (config.custom) {
        serial->SetDTR(false);
        serial->SetRTS(false);
    }
    m_serial = std::move(serial);
    m_timer->start();
}

void TPortaChamadaSerial::Fechar()
{
    if (m_timer)
        m_timer->stop();
    if (m_serial && m_serial->InstanceActive())
        m_serial->CloseSocket();
    m_serial.reset();
}

void TPortaChamadaSerial::ler()
{
    if (!m_serial || !m_serial->InstanceActive())
        return;
    try {
        if (m_serial->WaitingData() <= 0)
            return;
        const QByteArray bytes = m_serial->RecvPacket(50);
        if (!bytes.isEmpty() && aoReceber)
            aoReceber(bytes);
    } catch (const std::exception&) {
        // A line that fails while the desk is open stops identifying calls; the desk keeps working.
        Fechar();
    }
}

std::unique_ptr<IPortaChamada> CriarPortaChamada()
{
    if (g_fabrica)
        return g_fabrica();
    return std::make_unique<TPortaChamadaSerial>();
}

FabricaPortaChamada DefinirFabricaPortaChamada(FabricaPortaChamada fabrica)
{
    FabricaPortaChamada anterior = std::move(g_fabrica);
    g_fabrica = std::move(fabrica);
    return anterior;
}

}  // namespace delivery
