#pragma once
// The driver of the printers of the ESC/ECF protocol: so far its constructor's settings (the line, the model text, the
// printer's widths and flags); its protocol and operations replace the base's as they are built.
#include <VOZaECFClass.h>

class TVOZaECFEscECF : public TVOZaECFClass {
public:
    explicit TVOZaECFEscECF(QObject* AOwner);
};
