#pragma once
// "Utilitários": the cashier's occasional tasks from the table screen: the scale test, the cash drawer,
// withdrawal and supply, reprinting or cancelling receipts of the open register, the SAT device query,
// the fiscal-sales list and the fiscal-printer menu.
#include <frmModelo.h>

#include <QString>
#include <memory>

class IVOZaSAT;
class QAction;
class QGroupBox;

// The screens of later libraries the menu opens; the program installs them. Each is created with the
// owner, shown modally and freed, and may cancel its own creation (message, silent abort).
class IFormulariosUtilitarios {
public:
    virtual ~IFormulariosUtilitarios() = default;
    // "S" a withdrawal, "E" a supply.
    virtual void MovimentoCaixa(QWidget* owner, const QString& tipomovimento) = 0;
    virtual void ConsultaVendaSAT(QWidget* owner) = 0;
    virtual void MenuFiscalECF(QWidget* owner) = 0;
    // "C" cancels a sale of the open register, "I" reprints one.
    virtual void ReimpressaoCupom(QWidget* owner, const QString& Modo) = 0;
};

// The installed screens; null until the program installs them (each door then says the module is not
// available yet).
IFormulariosUtilitarios* FormulariosUtilitarios();
IFormulariosUtilitarios* DefinirFormulariosUtilitarios(IFormulariosUtilitarios* formularios);

class TfrmControleMesaUtilitarios : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmControleMesaUtilitarios(QWidget* owner);
    ~TfrmControleMesaUtilitarios() override;

    // The SAT component of the device query; null when the program has none.
    std::unique_ptr<IVOZaSAT> VOZaSAT;

    QGroupBox* gbUtilitarios;
    QAction* acConsultarSat;
    QAction* acReimpressaosat;
    QAction* acCancelarsat;
    QAction* acBalanca;
    QAction* acGaveta;
    QAction* acSuprimento;
    QAction* acSangria;
    QAction* acImpressorafiscal;
    QAction* acCancelarcupomnaofiscal;
    QAction* acReimpressaonaofiscal;
    QAction* acReimprimirnaofiscal;
    QAction* acSair;

    void acConsultarSatExecute();
    void acReimpressaosatExecute();
    void acCancelarsatExecute();
    void acBalancaExecute();
    void acGavetaExecute();
    void acSuprimentoExecute();
    void acSangriaExecute();
    void acImpressorafiscalExecute();
    void acCancelarcupomnaofiscalExecute();
    void acReimpressaonaofiscalExecute();

private:
    QAction* novaAcao(const char* nome, const QString& legenda, void (TfrmControleMesaUtilitarios::*executar)());
    void configurarSAT();
};
