/*
 * Keeps the Epson command table but empties both italic commands and lists their tags as
 * unsupported.
 */
#include "VOZaEscPosStar.h"

TVOZaEscPosStar::TVOZaEscPosStar(TVOZaPosPrinter* AOwner) : TVOZaEscPosEpson(AOwner)
{
    fpModeloStr = QStringLiteral("EscPosStar");
    Cmd.LigaItalico.clear();
    Cmd.DesligaItalico.clear();
    Cmd.Beep = QByteArray::fromHex("1B 1D 07 01 02 05");
    TagsNaoSuportadas.append({QStringLiteral("<i>"), QStringLiteral("</i>")});
}
