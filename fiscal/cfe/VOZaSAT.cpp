#include "VOZaSAT.h"

TVOZaSATExtratoBase::~TVOZaSATExtratoBase()
{
    if (FVOZaSAT)
        FVOZaSAT->SetExtrato(nullptr);
}

TVOZaSAT::TVOZaSAT(QObject* AOwner)
    : TVOZaComponent(AOwner), m_cfe(std::make_unique<vovCFe::TCFe>()),
      m_cfeCanc(std::make_unique<vovCFeCanc::TCFeCanc>())
{
}

TVOZaSAT::~TVOZaSAT()
{
    SetExtrato(nullptr);
}

void TVOZaSAT::SetExtrato(TVOZaSATExtratoBase* valor)
{
    if (valor == m_extrato)
        return;
    if (m_extrato)
        m_extrato->FVOZaSAT = nullptr;
    m_extrato = nullptr;
    if (valor) {
        if (valor->FVOZaSAT)
            valor->FVOZaSAT->SetExtrato(nullptr);
        valor->FVOZaSAT = this;
        m_extrato = valor;
    }
}
