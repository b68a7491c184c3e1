#pragma once
// The printer models the component knows, in the order the settings store keeps (ordinals 0..17),
// and the table of drivers by model. The component's library does not link the drivers: each driver
// library registers the maker of its classes here (RegistrarDriversECF, ecf/drivers), and the
// component asks the table when its model changes. Light: the drivers' registration includes it.
#include <QString>

#include <functional>
#include <memory>

class QObject;
class TVOZaECFClass;

enum TVOZaECFModelo : int {
    ecfNenhum, ecfNaoFiscal, ecfBematech, ecfSweda, ecfDaruma, ecfSchalter, ecfMecaf, ecfYanco, ecfDataRegis,
    ecfUrano, ecfICash, ecfQuattro, ecfFiscNET, ecfEpson, ecfNCR, ecfSwedaSTX, ecfEscECF, ecfECFVirtual
};

// "ecfBematech" for ecfBematech; empty outside the enumeration.
QString NomeModeloECF(TVOZaECFModelo modelo);

// Makes the driver of a model, owned by the component (AOwner), which frees it. A registration
// replaces the one before; an empty function takes it away.
using TVOZaECFFabricaDriver = std::function<std::unique_ptr<TVOZaECFClass>(QObject* AOwner)>;
void RegistrarDriverECF(TVOZaECFModelo modelo, TVOZaECFFabricaDriver fabrica);
// The registered maker; empty when none.
TVOZaECFFabricaDriver FabricaDriverECF(TVOZaECFModelo modelo);
