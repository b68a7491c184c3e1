#pragma once
// Epson P2 mini printers: a small command set of their own (no alignment, cut, drawer or page
// mode), condensed print as their normal font.
#include "VOZaPosPrinterClass.h"

class TVOZaEscEpsonP2 : public TVOZaPosPrinterClass {
public:
    explicit TVOZaEscEpsonP2(TVOZaPosPrinter* AOwner);
};
