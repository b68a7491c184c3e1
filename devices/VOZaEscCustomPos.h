#pragma once
// Custom printers: Epson commands with their own cuts, no page mode, no beep, and italics as bit 6
// of the ESC ! n font command instead of a command of their own.
#include "VOZaEscPosEpson.h"

class TVOZaEscCustomPos : public TVOZaEscPosEpson {
public:
    explicit TVOZaEscCustomPos(TVOZaPosPrinter* AOwner);

    QByteArray ComandoFonte(TVOZaPosTipoFonte TipoFonte, bool Ligar) override;
    QByteArray ComandoConfiguraModoPagina() override;
    // The printer keeps one logo only: key codes 1 and 0.
    void VerificarKeyCodes() override;
};
