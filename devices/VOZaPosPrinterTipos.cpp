/*
 * Turns printer models and status values into their identifiers as text, and code-page choices
 * into Windows code-page numbers. Each function is a plain lookup with a fallback for values
 * outside its enumeration.
 */
#include "VOZaPosPrinterTipos.h"

QString NomeModelo(TVOZaPosPrinterModelo m)
{
    // The ordinal is the index, so this list must follow the enumeration's order: ppEscBematech is
    // 2 and finds the third name. An ordinal past the end, such as 11, comes back as the text
    // "11".
    static const char* const nomes[] = {
        "ppTexto",   "ppEscPosEpson", "ppEscBematech", "ppEscDaruma",  "ppEscVox",     "ppEscDiebold",
        "ppEscEpsonP2", "ppCustomPos", "ppEscPosStar", "ppEscZJiang", "ppEscGPrinter",
    };
    const int i = int(m);
    if (i < 0 || i >= int(std::size(nomes)))
        return QString::number(i);
    return QString::fromLatin1(nomes[i]);
}

int NumeroPaginaCodigo(TVOZaPosPaginaCodigo pc)
{
    switch (pc) {
    case TVOZaPosPaginaCodigo::pcNone:
        return 0;
    case TVOZaPosPaginaCodigo::pc437:
        return 437;
    case TVOZaPosPaginaCodigo::pc850:
        return 850;
    case TVOZaPosPaginaCodigo::pc852:
        return 852;
    case TVOZaPosPaginaCodigo::pc860:
        return 860;
    case TVOZaPosPaginaCodigo::pcUTF8:
        return 65001;
    case TVOZaPosPaginaCodigo::pc1252:
        return 1252;
    }
    // Reached by a value cast from an unknown ordinal, which is then treated like pcNone.
    return 0;
}

QString NomeStatus(TVOZaPosTipoStatus s)
{
    static const char* const nomes[] = {
        "stErro",         "stNaoSerial",  "stPoucoPapel", "stSemPapel",    "stGavetaAberta",
        "stImprimindo",   "stOffLine",    "stTampaAberta", "stErroLeitura",
    };
    const int i = int(s);
    if (i < 0 || i >= int(std::size(nomes)))
        return QString::number(i);
    return QString::fromLatin1(nomes[i]);
}
