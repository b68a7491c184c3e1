/*
 * Spells out the enumerators of TVOZaTEFDTipo as texts in declaration order, so a text's list
 * index equals the ordinal of its value: index 4 is gpCliSiTef in both.
 */
#include "TiposTEF.h"

QStringList NomesTVOZaTEFDTipo()
{
    return {QStringLiteral("gpNenhum"),   QStringLiteral("gpTefDial"),  QStringLiteral("gpTefDisc"),
            QStringLiteral("gpHiperTef"), QStringLiteral("gpCliSiTef"), QStringLiteral("gpTefGpu"),
            QStringLiteral("gpVeSPague"), QStringLiteral("gpBanese"),   QStringLiteral("gpTefAuttar"),
            QStringLiteral("gpGoodCard"), QStringLiteral("gpFoxWin"),   QStringLiteral("gpCliDTEF"),
            QStringLiteral("gpPetrocard"), QStringLiteral("gpCrediShop"), QStringLiteral("gpTicketCar"),
            QStringLiteral("gpConvCard"), QStringLiteral("gpCappta")};
}
