#pragma once
// Custom printers: Epson commands with their own cuts, no page mode, no beep, and italics as bit 6
// of the ESC ! n font command instead of a command of their own.
#include "VOZaEscPosEpson.h"

class TVOZaEscCustomPos : public TVOZaEscPosEpson {
public:
    explicit TVOZaEscCustomPos(TVOZaPosPrinter* AOwner);

    QByteArray ComandoFonte(TVOZaPosTipoFonte TipoFonte, bool Ligar) override;
    QByteArray ComandoConfiguraModoPagina() override;
    QByteArray ComandoQrCode(const QByteArray& ACodigo) override;
    // The logo is stored with the maker's utility only.
    QByteArray ComandoGravarLogoRasterStr(const QByteArray& RasterStr, int AWidth, int AHeight) override;
    QByteArray ComandoApagarLogo() override;
    // Always in columns (ESC *): the printer has no raster graphics memory.
    QByteArray ComandoImprimirImagemRasterStr(const QByteArray& RasterStr, int AWidth, int AHeight) override;
    // The model is told by a chain of GS I requests; an unknown one shows its reply as the log writes it.
    QString LerInfo() override;
    // The printer keeps one logo only: key codes 1 and 0.
    void VerificarKeyCodes() override;
};
