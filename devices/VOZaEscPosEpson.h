#pragma once
// ESC/POS as Epson defines it, the reference that Diebold, CustomPos, Star, ZJiang and GPrinter
// extend. The character attributes travel in one command (ESC ! n) built from the whole font state,
// so switching one attribute off re-sends the others that are still on.
#include "VOZaPosPrinterClass.h"

class TVOZaEscPosEpson : public TVOZaPosPrinterClass {
public:
    explicit TVOZaEscPosEpson(TVOZaPosPrinter* AOwner);

    QByteArray ComandoPaginaCodigo(TVOZaPosPaginaCodigo APagCodigo) override;
    QByteArray ComandoGaveta(int NumGaveta) override;
    QByteArray ComandoFonte(TVOZaPosTipoFonte TipoFonte, bool Ligar) override;
    QByteArray ComandoConfiguraModoPagina() override;
    QByteArray ComandoCodBarras(const QByteArray& ATag, const QByteArray& ACodigo) override;
    QByteArray ComandoQrCode(const QByteArray& ACodigo) override;
    // KeyCode2 not 0: the graphics memory addressed by two key codes; 0: the older single slot.
    QByteArray ComandoLogo() override;
    QByteArray ComandoGravarLogoRasterStr(const QByteArray& RasterStr, int AWidth, int AHeight) override;
    QByteArray ComandoApagarLogo() override;
    QByteArray ComandoImprimirImagemRasterStr(const QByteArray& RasterStr, int AWidth, int AHeight) override;
    // DLE EOT 1, 2 and 4; an empty reply (hook ports do not raise) adds nothing for its request.
    void LerStatus(TVOZaPosPrinterStatus& AStatus) override;
    // GS I: maker, firmware, model, serial number and cutter.
    QString LerInfo() override;
    // Raises EPosPrinterException when the logo key codes of ConfigLogo do not suit the printer.
    virtual void VerificarKeyCodes();

protected:
    // The printer's font state with TipoFonte switched on or off.
    TVOZaPosFonte FonteCom(TVOZaPosTipoFonte TipoFonte, bool Ligar) const;
    // ESC ! n for a font state; ComItalico puts italics in bit 6 (printers that have it there).
    static QByteArray ComandoModoImpressao(TVOZaPosFonte AFonte, bool ComItalico);
    // GS ( L, or GS 8 L when the data does not fit in two length bytes.
    static QByteArray ComandoGraficos(const QByteArray& ADados);
};
