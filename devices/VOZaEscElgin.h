#pragma once
// Elgin printers (model ppEscVox): Bematech's commands with a drawer command of their own.
#include "VOZaEscBematech.h"

class TVOZaEscElgin : public TVOZaEscBematech {
public:
    explicit TVOZaEscElgin(TVOZaPosPrinter* AOwner);

    // The same command whatever the drawer number.
    QByteArray ComandoGaveta(int NumGaveta) override;
    QByteArray ComandoQrCode(const QByteArray& ACodigo) override;
    // ENQ, one byte.
    void LerStatus(TVOZaPosPrinterStatus& AStatus) override;
};
