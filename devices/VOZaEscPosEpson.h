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
    // Raises EPosPrinterException when the logo key codes of ConfigLogo do not suit the printer.
    virtual void VerificarKeyCodes();

protected:
    // The printer's font state with TipoFonte switched on or off.
    TVOZaPosFonte FonteCom(TVOZaPosTipoFonte TipoFonte, bool Ligar) const;
    // ESC ! n for a font state; ComItalico puts italics in bit 6 (printers that have it there).
    static QByteArray ComandoModoImpressao(TVOZaPosFonte AFonte, bool ComItalico);
};
