#pragma once
// The driver of the NCR 7167/7197 printers: so far its constructor's settings (the line, the model text, the
// printer's widths and flags); its protocol and operations replace the base's as they are built.
#include <VOZaECFClass.h>

class TVOZaECFNCR : public TVOZaECFClass {
public:
    explicit TVOZaECFNCR(QObject* AOwner);
};
