#pragma once
// Bematech printers in their ESC/POS mode (and, through TVOZaEscElgin, Elgin's). The initialise
// command first switches the printer to ESC/POS (GS 0xF9 0x20 0).
#include "VOZaPosPrinterClass.h"

class TVOZaEscBematech : public TVOZaPosPrinterClass {
public:
    explicit TVOZaEscBematech(TVOZaPosPrinter* AOwner);

    QByteArray ComandoPaginaCodigo(TVOZaPosPaginaCodigo APagCodigo) override;
    QByteArray ComandoGaveta(int NumGaveta) override;
    QByteArray ComandoInicializa() override;
    // One Code 128 only, its data without the subset prefix.
    QByteArray ComandoCodBarras(const QByteArray& ATag, const QByteArray& ACodigo) override;
    QByteArray ComandoQrCode(const QByteArray& ACodigo) override;
    QByteArray ComandoLogo() override;
    QByteArray ComandoGravarLogoRasterStr(const QByteArray& RasterStr, int AWidth, int AHeight) override;
    QByteArray ComandoApagarLogo() override;
    // Always in columns (ESC *).
    QByteArray ComandoImprimirImagemRasterStr(const QByteArray& RasterStr, int AWidth, int AHeight) override;
    // GS 0xF8 1: a reply shorter than two bytes is a read error, not a printer with its drawer and
    // cover open.
    void LerStatus(TVOZaPosPrinterStatus& AStatus) override;
    // Model, serial number, firmware and cutter; no cutter line when the status reply is too short
    // to tell.
    QString LerInfo() override;
    // The printer keeps one logo only: raises EPosPrinterException unless the key codes are 1 and 0.
    void VerificarKeyCodes() const;
};
