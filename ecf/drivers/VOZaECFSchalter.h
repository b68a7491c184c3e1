#pragma once
// The driver of the Schalter printers: so far its constructor's settings (the line, the model text, the
// printer's widths and flags); its protocol and operations replace the base's as they are built.
#include <VOZaECFClass.h>

class TVOZaECFSchalter : public TVOZaECFClass {
public:
    explicit TVOZaECFSchalter(QObject* AOwner);
};
