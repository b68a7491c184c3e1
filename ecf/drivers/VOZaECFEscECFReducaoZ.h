#pragma once
// The data of the last Z reduction of an ESC/ECF printer: its Z register "17|" + CRZ, the Epson register
// "99|30&" + CRZ and, on a Bematech that answers with another reduction, the text of a fiscal-memory
// reading. The reading of the registers is given in, so the rules run on any source of reply fields.
#include <VOZaECFDadosRZ.h>

#include <Decimal.h>

#include <QString>
#include <QStringList>

#include <functional>

class TVOZaECFEscECFReducaoZ {
public:
    enum TMarca { marOutra, marBematech, marDaruma, marEpson };

    // The reply fields of one information register ("17|12", "8", "99|30&12"); an empty reply gives none.
    std::function<QStringList(const QString& Registro)> LerRegistro;
    // The lines of the complete fiscal-memory reading of the one reduction given.
    std::function<QStringList(int CRZ)> LeituraMemoriaFiscal;
    TMarca Marca = marOutra;
    // The driver's tax rates; each reaches the Z data as a copy carrying the day's total.
    const TVOZaECFAliquotas* Aliquotas = nullptr;

    // Fills Z (its header already filled by the driver) from the registers and returns its text.
    // NumCRZ is the component's counter text.
    QString GetDadosUltimaReducaoZ(TVOZaECFDadosRZ& Z, const QString& NumCRZ);

    // The amount of one totalizer in the Z register's fields, −1 when absent. Rate 0 names a non-taxed
    // totalizer (on a Daruma its amount follows the code).
    plat::Decimal ValorTotalizadorZ(const QString& Nome, const plat::Decimal& Aliquota) const;
    // The reply fields the totalizer search runs over.
    void SetCampos(const QStringList& Campos) { fsCampos = Campos; }

    // Fills Z from the fiscal-memory reading of reduction CRZ; a reading without that reduction fills nothing.
    void LerDadosZPorLeituraMF(TVOZaECFDadosRZ& Z, int CRZ);

private:
    void LerRegistroEpson(TVOZaECFDadosRZ& Z, int CRZ);
    void LerGrandeTotal(TVOZaECFDadosRZ& Z);

    QStringList fsCampos;
};
