#pragma once
// The driver of a plain printer emulating an ECF: so far its constructor's settings (the line, the model text, the
// printer's widths and flags); its protocol and operations replace the base's as they are built.
#include <VOZaECFClass.h>

class TVOZaECFNaoFiscal : public TVOZaECFClass {
public:
    explicit TVOZaECFNaoFiscal(QObject* AOwner);
};
