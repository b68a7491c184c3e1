#pragma once
// The base of the CF-e receipts drawn on the report engine: the paper roll's width, the space left
// after the receipt and how the logo is laid out; receipts on a roll keep narrower margins.
#include "VOZaSATExtratoClass.h"

class TVOZaSATExtratoReportClass : public TVOZaSATExtratoClass {
    Q_OBJECT
public:
    explicit TVOZaSATExtratoReportClass(QObject* AOwner = nullptr);

    // Report units (1/96 inch).
    int LarguraBobina = 302;
    int EspacoFinal = 0;
    int LogoWidth = 77;
    int LogoHeigth = 50;
    bool LogoStretch = false;
    bool LogoAutoSize = true;
    bool LogoCenter = true;
    bool LogoVisible = true;
};
