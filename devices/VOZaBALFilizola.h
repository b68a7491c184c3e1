#pragma once
// Filizola checkout scales: asked with ENQ, asked again while the weight is still moving; the reply
// is the weight in grams (or kilograms with a separator) framed by STX and ETX or ended by CR.
#include "VOZaBALClass.h"

class TVOZaBALFilizola : public TVOZaBALClass {
public:
    explicit TVOZaBALFilizola(TVOZaBAL* AOwner);

    plat::Decimal LePeso(int MillisecTimeOut) override;
    plat::Decimal InterpretarRepostaPeso(const QByteArray& aResposta) override;
};
