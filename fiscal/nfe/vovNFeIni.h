#pragma once
// The INI form of one NF-e or NFC-e: sections named after the document's groups, lists numbered
// with three digits (001, 002 ...), numbers with a decimal comma and dates dd/MM/yyyy whatever the
// machine's locale. The reader is tolerant (second names, defaults for absent keys, inferred
// kinds); the writer uses one name per section and key, and writes what the reader takes back.
#include "vovNFe.h"

#include <vovIni.h>

#include <QDateTime>
#include <QString>

// What the reader takes for an absent key from the component's settings.
struct TNFeIniPadroes {
    // The layout version as text ("4.00").
    QString Versao = QStringLiteral("4.00");
    // The emission form's code, 1 to 9, as text.
    QString tpEmis = QStringLiteral("1");
    TvovTipoAmbiente tpAmb = taProducao;
};

class TNFeIni {
public:
    // Fills the model from a loaded INI: scalars read are overwritten, list entries appended, what
    // the text does not name keeps its value. A date, date-time or strict integer that cannot be
    // read throws plat::Erro naming the raw text; the model is then partly filled, so callers read
    // into a copy.
    static void LerIni(const TMemIniFile& ini, TNFe& nfe, const TNFeIniPadroes& padroes);
    // The model as INI text, CR LF after every line and no blank line. A list longer than 999
    // entries throws ZIZOrUDiZavirevir ("Lista <prefix> com mais de 999 entradas."). The access key
    // is not checked here.
    static QString GerarIni(const TNFe& nfe);

    // The value forms of the text, shared by both directions.
    // Shortest form with a comma, up to 15 significant digits, "0" for zero.
    static QString DecimalParaTexto(const plat::Decimal& valor);
    static QString RealParaTexto(double valor);
    // dd/MM/yyyy HH:mm:ss, without the time at midnight; a null date-time is the zero date 30/12/1899.
    static QString DataHoraParaTexto(const QDateTime& valor);
    // The same for a moment of the note of the state `uf`: one that carries an offset other than the
    // one the note would be written with (ObterFusoHorarioUF) has it after the time, so that the
    // reader gives back the same moment.
    static QString DataHoraParaTexto(const QDateTime& valor, const QString& uf);
    static QString DataParaTexto(const QDateTime& valor);
    // "0x1F" is hexadecimal; false for a text that is no whole number.
    static bool TextoParaInteiro(const QString& texto, int& valor);
    // The date-time as TextoParaDataHora reads it, the zero date 30/12/1899 as a null date-time.
    static QDateTime TextoParaData(const QString& texto);
};
