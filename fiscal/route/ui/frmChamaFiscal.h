#pragma once
// The route chooser of a closed sale ("Menu fiscal"): up to four pictures, printer (2), SAT or MF-e
// (3), NFC-e (4) and fiscal printer (5), chosen by a click or by their key. It issues nothing: a
// choice leaves its code in forma_selecionada and Tag 1; Esc or the close box leave Tag 0.
#include <MenuFiscal.h>
#include <Modal.h>

#include <QString>

class QFrame;
class QLabel;
class QToolButton;

// CKUTILIZASAT, CKUTILIZANFE, CKUTILIZAECF (false when missing) and RGTIPOSISSAT (0) of the file.
TConfigMenuFiscal LerConfigMenuFiscal(const QString& arquivoConfig);

class TfrmChamaFiscal : public plat::TDialogo {
    Q_OBJECT
public:
    // Reads its switches from the terminal's settings store.
    explicit TfrmChamaFiscal(QWidget* owner);
    TfrmChamaFiscal(QWidget* owner, const TConfigMenuFiscal& config);

    // "IMP", "SAT", "NFCE" or "ECF"; empty until a route is chosen.
    QString forma_selecionada;

    QFrame* pnImpressora = nullptr;
    QFrame* pnSAT = nullptr;
    QFrame* pnNFCE = nullptr;
    QFrame* pnECF = nullptr;
    QLabel* lbSat = nullptr;
    QToolButton* imgNaoFiscal = nullptr;
    QToolButton* imgSAT = nullptr;
    QToolButton* imgNFCe = nullptr;
    QToolButton* imgECF = nullptr;
    // Never shown: it keeps the MF-e picture.
    QToolButton* imgMFE = nullptr;

    const TMenuFiscal& Menu() const { return m_menu; }

    // The key handling of the whole window (Qt key code).
    void FormKeyDown(int tecla);
    void imgNaoFiscalClick();
    void imgSATClick();
    void imgNFCeClick();
    void imgECFClick();

    void FormShow() override;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    TMenuFiscal m_menu;
    void FormCreate();
    void Escolher(const QString& forma);
};
