#pragma once
// Diebold printers: Epson commands with ESC ! 0 to leave expanded printing.
#include "VOZaEscPosEpson.h"

class TVOZaEscDiebold : public TVOZaEscPosEpson {
public:
    explicit TVOZaEscDiebold(TVOZaPosPrinter* AOwner);

    // One Code 128 only, its data without the subset prefix.
    QByteArray ComandoCodBarras(const QByteArray& ATag, const QByteArray& ACodigo) override;
    QByteArray ComandoQrCode(const QByteArray& ACodigo) override;
    // GS 0 9 n: the logo numbered by the two key-code characters, at most 9.
    QByteArray ComandoLogo() override;
    // The printers answer no identification request: the maker only.
    QString LerInfo() override;
};
