#pragma once
// Toledo checkout scales: asked once with ENQ; the reply's form (protocols A, B, C or the Ethernet
// frame) is recognised from where STX, ETX and CR stand, and an unstable reading is returned as is.
#include "VOZaBALClass.h"

class TVOZaBALToledo : public TVOZaBALClass {
public:
    explicit TVOZaBALToledo(TVOZaBAL* AOwner);

    plat::Decimal InterpretarRepostaPeso(const QByteArray& aResposta) override;

    // The reply form last recognised ("Não Definido", "Protocolo A", "Protocolo B", "Protocolo C",
    // "Protocolo Eth"); only the log shows it.
    const QByteArray& Protocolo() const { return fpProtocolo; }
    // Divisor of integer weights: 1000, or 100 once a protocol-A reply said so.
    int Decimais() const { return fpDecimais; }

protected:
    QByteArray ComplementoLogResultado() const override;

private:
    QByteArray fpProtocolo;
    int fpDecimais = 1000;
};
