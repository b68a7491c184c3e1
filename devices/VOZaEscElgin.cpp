#include "VOZaEscElgin.h"

#include "VOZaPosPrinter.h"

#include <algorithm>

TVOZaEscElgin::TVOZaEscElgin(TVOZaPosPrinter* AOwner) : TVOZaEscBematech(AOwner)
{
    fpModeloStr = QStringLiteral("EscElgin");
}

QByteArray TVOZaEscElgin::ComandoGaveta(int)
{
    const TVOZaConfigGaveta& g = PosPrinter()->ConfigGaveta;
    return QByteArray::fromHex("1B 76 6E") + char(std::max(g.TempoON, g.TempoOFF));
}
