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
    // ENQ and GS ENQ, one byte each.
    void LerStatus(TVOZaPosPrinterStatus& AStatus) override;
    QByteArray ComandoCodBarras(const QByteArray& ATag, const QByteArray& ACodigo) override;
    // Long codes need a wider module to be read: above 256 characters the module width is raised
    // to 4 for the codes that follow.
    QByteArray ComandoQrCode(const QByteArray& ACodigo) override;
    QByteArray ComandoLogo() override;

    // ESC 0xC6, thirty "X", the parameter character, nine "X" (42 bytes).
    static QByteArray ComandoConfiguracao(char AParametro);
    // The configuration command went out at this activation.
    bool Configurado() const { return FConfigurado; }

private:
    bool FConfigurado = false;
};
