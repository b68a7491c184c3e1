#pragma once
// GPrinter printers: Epson commands with a beep of their own.
#include "VOZaEscPosEpson.h"

class TVOZaEscGPrinter : public TVOZaEscPosEpson {
public:
    explicit TVOZaEscGPrinter(TVOZaPosPrinter* AOwner);
};
