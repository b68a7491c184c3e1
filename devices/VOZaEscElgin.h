#pragma once
// Elgin printers (model ppEscVox): Bematech's commands with a drawer command of their own.
#include "VOZaEscBematech.h"

class TVOZaEscElgin : public TVOZaEscBematech {
public:
    explicit TVOZaEscElgin(TVOZaPosPrinter* AOwner);

    // The same command whatever the drawer number.
    QByteArray ComandoGaveta(int NumGaveta) override;
};
