#pragma once
// ZJiang printers: Epson commands without page mode; both cuts send the partial-cut command.
#include "VOZaEscPosEpson.h"

class TVOZaEscZJiang : public TVOZaEscPosEpson {
public:
    explicit TVOZaEscZJiang(TVOZaPosPrinter* AOwner);

    // The printer keeps one logo only: key codes 1 and 0.
    void VerificarKeyCodes() override;
    // ESC Z: the printer's own QR command.
    QByteArray ComandoQrCode(const QByteArray& ACodigo) override;
};
