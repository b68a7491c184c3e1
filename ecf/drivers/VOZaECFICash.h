#pragma once
// The driver of the ICash printers: so far its constructor's settings (the line, the model text, the
// printer's widths and flags); its protocol and operations replace the base's as they are built.
#include <VOZaECFClass.h>

class TVOZaECFICash : public TVOZaECFClass {
public:
    explicit TVOZaECFICash(QObject* AOwner);
};
