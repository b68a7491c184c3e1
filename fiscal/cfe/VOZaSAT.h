#pragma once
// The SAT component: the one entry to SAT devices (through their library) and MF-e devices (through
// the Integrador). It owns the CF-e and cancellation models, the settings, the last answer and status
// and one driver chosen by Modelo, and prints through one linked CF-e receipt.
#include <VOZaComponent.h>
#include <vovCFe.h>
#include <vovCFeCanc.h>

#include <memory>

class TVOZaSAT;

// The linked CF-e receipt (implemented by the printouts). Each operation prints the documents given
// or, with none, the linked component's current ones. The link is two-way and kept by the component
// (TVOZaSAT::SetExtrato): whichever side goes first leaves the other unlinked, never dangling.
class TVOZaSATExtratoBase {
    friend class TVOZaSAT;

public:
    TVOZaSATExtratoBase() = default;
    TVOZaSATExtratoBase(const TVOZaSATExtratoBase&) = delete;
    TVOZaSATExtratoBase& operator=(const TVOZaSATExtratoBase&) = delete;
    virtual ~TVOZaSATExtratoBase();

    // The component this receipt is linked to; null when none.
    TVOZaSAT* VOZaSATLigado() const { return FVOZaSAT; }

    virtual void ImprimirExtrato(vovCFe::TCFe* ACFe = nullptr) = 0;
    virtual void ImprimirExtratoResumido(vovCFe::TCFe* ACFe = nullptr) = 0;
    virtual void ImprimirExtratoCancelamento(vovCFe::TCFe* ACFe = nullptr,
                                             vovCFeCanc::TCFeCanc* ACFeCanc = nullptr) = 0;

protected:
    TVOZaSAT* FVOZaSAT = nullptr;
};

class TVOZaSAT : public TVOZaComponent {
    Q_OBJECT
public:
    explicit TVOZaSAT(QObject* AOwner = nullptr);
    ~TVOZaSAT() override;

    vovCFe::TCFe& CFe() const { return *m_cfe; }
    vovCFeCanc::TCFeCanc& CFeCanc() const { return *m_cfeCanc; }

    TVOZaSATExtratoBase* Extrato() const { return m_extrato; }
    // Links the receipt both ways: the previous receipt lets go of this component, and the new one
    // lets go of the component it was linked to. Null unlinks.
    void SetExtrato(TVOZaSATExtratoBase* valor);

private:
    std::unique_ptr<vovCFe::TCFe> m_cfe;
    std::unique_ptr<vovCFeCanc::TCFeCanc> m_cfeCanc;
    TVOZaSATExtratoBase* m_extrato = nullptr;
};
