#pragma once
// The serial port of the caller-identification device: what the device sends reaches the desk on the
// main thread. The real port is a serial line read as bytes arrive; tests install a fake.
#include "Delivery.h"

#include <QByteArray>
#include <QObject>
#include <functional>
#include <memory>

class QTimer;
class TVOZaSerial;

namespace delivery {

class IPortaChamada {
public:
    virtual ~IPortaChamada() = default;
    // Sets the line up and opens it; throws plat::Erro with the reason when it cannot.
    virtual void Abrir(const TConfigPortaChamada& config) = 0;
    virtual void Fechar() = 0;
    // The bytes as they arrive, on the main thread.
    std::function<void(const QByteArray& bytes)> aoReceber;
};

// A serial line (a terminal device path) polled from the main thread's event loop.
class TPortaChamadaSerial : public QObject, public IPortaChamada {
    Q_OBJECT
public:
    explicit TPortaChamadaSerial(QObject* parent = nullptr);
    ~TPortaChamadaSerial() override;
    void Abrir(const TConfigPortaChamada& config) override;
    void Fechar() override;

private:
    void ler();
    std::unique_ptr<TVOZaSerial> m_serial;
    QTimer* m_timer = nullptr;
};

// The port the desk opens: the serial line unless a test installed a maker of its own.
std::unique_ptr<IPortaChamada> CriarPortaChamada();
using FabricaPortaChamada = std::function<std::unique_ptr<IPortaChamada>()>;
// Installs a maker (empty: the serial line again); returns the previous one.
FabricaPortaChamada DefinirFabricaPortaChamada(FabricaPortaChamada fabrica);

}  // namespace delivery
