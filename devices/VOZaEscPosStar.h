#pragma once
// Star printers in their ESC/POS mode: no italics, a beep of their own.
#include "VOZaEscPosEpson.h"

class TVOZaEscPosStar : public TVOZaEscPosEpson {
public:
    explicit TVOZaEscPosStar(TVOZaPosPrinter* AOwner);
};
