#pragma once
// The executable's CF-e wiring: the closing's CF-e generator behind the fiscal route's GerarCFe, and
// the main window's POS printer lent to the CF-e receipts.
#include <ImpressaoCFe.h>
#include <RotaFiscal.h>

class TfrmMenu;

namespace programa {

class TGerarCFeFechamento : public fechamento::IGerarCFe {
public:
    bool Autorizar(int Ven_001, int Emp_001) override;
    int ResolverPendente(int Ven_001, int Emp_001) override;
};

class TImpressoraPOSMenu : public IImpressoraPOSPrograma {
public:
    TfrmMenu* menu = nullptr;
    TVOZaPosPrinter* VOZaPosPrinter1() override;
    bool ConfiguraImpressoraPOS(const QString& impressora) override;
};

}  // namespace programa
