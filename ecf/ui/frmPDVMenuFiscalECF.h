#pragma once
// The fiscal printer's menu of the sales screens ("Menu Fiscal - ECF"): the cashier's periodic
// duties on the terminal's ECF (the X reading, the complete and simplified fiscal-memory readings by
// date or by Z counter, the Z reduction) and the TEF administrative transactions. The form has its
// own printer and TEF components, set up from the terminal's settings as the issuing route reads
// them (a serial line setting the terminal does not have stays at the driver's value), and it
// activates nothing when created: each printer button activates the printer, runs its operation and
// deactivates it whatever happened. Errors of the printer and of TEF are shown, never let through. The counter screen
// (Ctrl+F) and the table screen's utilities open it, modal and owned by themselves.
#include <frmModelo.h>

#include <VOZaECF.h>
#include <VOZaTEFD.h>

#include <Decimal.h>

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

class TfrmPDVMenuFiscalECF : public TfrmModelo {
    Q_OBJECT
public:
    // An empty arquivoConfig reads the program's settings file.
    explicit TfrmPDVMenuFiscalECF(QWidget* owner, const QString& arquivoConfig = QString());
    ~TfrmPDVMenuFiscalECF() override;

    std::unique_ptr<TVOZaECF> VOZaECF1;
    std::unique_ptr<TVOZaTEFD> VOZaTEFD1;

    QLabel* lbTitulo;
    QPushButton* btLeituraX;
    QPushButton* btLeituraMF;
    QPushButton* btReducaoZ;
    QPushButton* btLeituraMFS;
    QGroupBox* gbIntervalo;
    QRadioButton* rbIntervaloData;
    QRadioButton* rbIntervaloCOO;
    QDateEdit* edtDtInicial;
    QDateEdit* edtDtFinal;
    QSpinBox* edtCOOInicial;
    QSpinBox* edtCOOFinal;
    QPushButton* btTransacoesADMTEF;
    QPushButton* btCancelar;

    void FormCreate();
    void btLeituraXClick();
    void btLeituraMFClick();
    void btLeituraMFSClick();
    void btReducaoZClick();
    void btTransacoesADMTEFClick();
    void btCancelarClick();

    // The TEF component's handlers of the menu, assigned by FormCreate.
    void VOZaTEFD1ComandaECF(TVOZaTEFDOperacaoECF Operacao, TVOZaTEFDResp* Resp, int& RetornoECF);
    void VOZaTEFD1ComandaECFSubtotaliza(const plat::Decimal& DescAcre, int& RetornoECF);
    void VOZaTEFD1ComandaECFAbreVinculado(const QString& COO, const QString& IndiceECF, const plat::Decimal& Valor,
                                          int& RetornoECF);
    void VOZaTEFD1ComandaECFImprimeVia(TVOZaTEFDTipoRelatorio TipoRelatorio, int Via,
                                       const QStringList& ImagemComprovante, int& RetornoECF);
    void VOZaTEFD1InfoECF(TVOZaTEFDInfoECF Operacao, QString& RetornoECF);
    void VOZaTEFD1ExibeMsg(TVOZaTEFDOperacaoMensagem Operacao, const QString& Mensagem, int& AModalResult);

    TVOZaTEFDTipo TipoTEF() const { return tipo_tef; }

private:
    // A printer button: the printer activated, the operation, the printer deactivated in every case;
    // an error of any of them shown in the warning box.
    void OperarECF(const std::function<void()>& operacao);
    // A fiscal-memory reading of the chosen range, complete or simplified.
    void LeituraMemoriaFiscal(bool simplificada);

    QString m_arquivoConfig;
    // The configured payment manager.
    TVOZaTEFDTipo tipo_tef = TVOZaTEFDTipo::gpTefDial;
};

// The menu modal, owned by `owner`, freed when it closes.
void ExecutarPDVMenuFiscalECF(QWidget* owner);
