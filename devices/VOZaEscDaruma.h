#pragma once
// Daruma printers: commands of their own, and a configuration command (ESC 0xC6) that chooses the
// condensed width. On ports that answer (serial, TCP, hook) the printer is asked for its model and
// columns at each activation and configured then; on the others the configuration goes out with the
// initialise command.
#include "VOZaPosPrinterClass.h"

class TVOZaEscDaruma : public TVOZaPosPrinterClass {
public:
    explicit TVOZaEscDaruma(TVOZaPosPrinter* AOwner);

    QByteArray ComandoGaveta(int NumGaveta) override;
    QByteArray ComandoInicializa() override;
    void Configurar() override;
    QString LerInfo() override;

    // ESC 0xC6, thirty "X", the parameter character, nine "X" (42 bytes).
    static QByteArray ComandoConfiguracao(char AParametro);
    // The configuration command went out at this activation.
    bool Configurado() const { return FConfigurado; }

private:
    bool FConfigurado = false;
};
