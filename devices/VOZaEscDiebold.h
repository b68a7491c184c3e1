#pragma once
// Diebold printers: Epson commands with ESC ! 0 to leave expanded printing.
#include "VOZaEscPosEpson.h"

class TVOZaEscDiebold : public TVOZaEscPosEpson {
public:
    explicit TVOZaEscDiebold(TVOZaPosPrinter* AOwner);
};
