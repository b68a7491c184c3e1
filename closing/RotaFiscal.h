#pragma once
// The fiscal route of a closing: the route chooser ("Menu fiscal") and the three generators that
// issue a recorded sale's fiscal document (GeradoresFiscais.h). They belong to the fiscal route,
// built later in the order, so the closing screens reach them through this interface and the program
// installs one.
#include "GeradoresFiscais.h"

#include <Modal.h>

#include <QString>
#include <memory>

class QWidget;
class QLabel;
class QLineEdit;
class QPushButton;

namespace fechamento {

// What the route chooser answered: Tag 1 when a route was chosen, forma_selecionada "SAT", "NFCE",
// "ECF" or "IMP" (non-fiscal receipt).
struct TEscolhaRotaFiscal {
    int Tag = 0;
    QString forma_selecionada;
};

// The route: the chooser and the generators (GeradoresFiscais.h, which the closing service takes).
class IRotaFiscal : public IGeradoresFiscais {
public:
    // Shows the chooser modally with the closing screen as owner.
    virtual TEscolhaRotaFiscal ChamaFiscal(QWidget* owner) = 0;
};

// The installed route; when none is installed the program's own one below is used.
IRotaFiscal& RotaFiscal();
// Installs a route (the caller keeps it alive); nullptr restores the program's own. Returns the previous.
IRotaFiscal* DefinirRotaFiscal(IRotaFiscal* rota);

// The route chooser of this program ("Menu fiscal"): the non-fiscal receipt and, on a terminal whose
// setting CKUTILIZANFE is on, the NFC-e.
class TfrmChamaFiscal : public plat::TDialogo {
    Q_OBJECT
public:
    explicit TfrmChamaFiscal(QWidget* owner);
    QString forma_selecionada;
    QPushButton* btNFCe = nullptr;       // "NFCE"
    QPushButton* btNaoFiscal = nullptr;  // "IMP"
    QPushButton* btCancelar = nullptr;
    void btNFCeClick();
    void btNaoFiscalClick();
};

// The program's route: the chooser above and no generator.
class TRotaSomenteNaoFiscal : public IRotaFiscal {
public:
    TEscolhaRotaFiscal ChamaFiscal(QWidget* owner) override;
    std::unique_ptr<IGerarNFCe> CriarNFCe() override { return nullptr; }
    std::unique_ptr<IGerarCFe> CriarCFe() override { return nullptr; }
    std::unique_ptr<IGerarECF> CriarECF() override { return nullptr; }
};

// The copies question: "Informe o número de vias a imprimir" / "Número de vias:", default "2".
class TfrmNumeroVias : public plat::TDialogo {
    Q_OBJECT
public:
    explicit TfrmNumeroVias(QWidget* owner);
    QLineEdit* edVias = nullptr;
    QPushButton* btOk = nullptr;
    QPushButton* btCancelar = nullptr;
};

}  // namespace fechamento
