#pragma once
// The fiscal route the program installs for the closing screens: the chooser, and the NFC-e, CF-e and
// fiscal-printer generators of the fiscal routes behind the closing's interface.
#include "GerarCFePrograma.h"
#include "GerarECFPrograma.h"

#include <RotaFiscal.h>

namespace programa {

class TGerarNFCeFechamento : public fechamento::IGerarNFCe {
public:
    bool Autorizar(int id_venda, int id_empresa, bool em_contingencia) override;
    int ResolverPendente(int id_venda, int id_empresa) override;
};

class TRotaFiscalPrograma : public fechamento::TRotaSomenteNaoFiscal {
public:
    // The real chooser ("Menu fiscal"), with the panels this terminal's settings switch on.
    fechamento::TEscolhaRotaFiscal ChamaFiscal(QWidget* owner) override;
    std::unique_ptr<fechamento::IGerarNFCe> CriarNFCe() override { return std::make_unique<TGerarNFCeFechamento>(); }
    std::unique_ptr<fechamento::IGerarCFe> CriarCFe() override { return std::make_unique<TGerarCFeFechamento>(); }
    std::unique_ptr<fechamento::IGerarECF> CriarECF() override { return std::make_unique<TGerarECFFechamento>(); }
};

}  // namespace programa
