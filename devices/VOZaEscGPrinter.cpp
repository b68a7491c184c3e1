/*
 * Keeps the Epson command table, replacing only the model name and beep.
 */
#include "VOZaEscGPrinter.h"

TVOZaEscGPrinter::TVOZaEscGPrinter(TVOZaPosPrinter* AOwner) : TVOZaEscPosEpson(AOwner)
{
    fpModeloStr = QStringLiteral("EscGPrinter");
    Cmd.Beep = QByteArray::fromHex("1B 42 01 03");
}
