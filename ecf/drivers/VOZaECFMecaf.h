#pragma once
// The driver of the Mecaf printers: so far its constructor's settings (the line, the model text, the
// printer's widths and flags); its protocol and operations replace the base's as they are built.
#include <VOZaECFClass.h>

class TVOZaECFMecaf : public TVOZaECFClass {
public:
    explicit TVOZaECFMecaf(QObject* AOwner);
};
