#pragma once
// Bematech printers in their ESC/POS mode (and, through TVOZaEscElgin, Elgin's). The initialise
// command first switches the printer to ESC/POS (GS 0xF9 0x20 0).
#include "VOZaPosPrinterClass.h"

class TVOZaEscBematech : public TVOZaPosPrinterClass {
public:
    explicit TVOZaEscBematech(TVOZaPosPrinter* AOwner);

    QByteArray ComandoPaginaCodigo(TVOZaPosPaginaCodigo APagCodigo) override;
    QByteArray ComandoGaveta(int NumGaveta) override;
    QByteArray ComandoInicializa() override;
    // The printer keeps one logo only: raises EPosPrinterException unless the key codes are 1 and 0.
    void VerificarKeyCodes() const;
};
