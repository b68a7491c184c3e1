#include "VOZaEscDiebold.h"

TVOZaEscDiebold::TVOZaEscDiebold(TVOZaPosPrinter* AOwner) : TVOZaEscPosEpson(AOwner)
{
    fpModeloStr = QStringLiteral("EscDiebold");
    Cmd.DesligaExpandido = QByteArray::fromHex("1B 21 00");
    TagsNaoSuportadas.append(QStringLiteral("<code128c>"));
}
