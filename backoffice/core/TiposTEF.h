#pragma once
// The payment managers the TEF component knows, in the order whose ordinal the settings store keeps
// (TEF_TIPO, CBXGP). The settings form offers them before the component itself exists; the component
// takes this enumeration over.
#include <QStringList>

enum TVOZaTEFDTipo {
    gpNenhum,
    gpTefDial,
    gpTefDisc,
    gpHiperTef,
    gpCliSiTef,
    gpTefGpu,
    gpVeSPague,
    gpBanese,
    gpTefAuttar,
    gpGoodCard,
    gpFoxWin,
    gpCliDTEF,
    gpPetrocard,
    gpCrediShop,
    gpTicketCar,
    gpConvCard,
    gpCappta,
};

// "gpNenhum" … "gpCappta", one per value in order.
QStringList NomesTVOZaTEFDTipo();
