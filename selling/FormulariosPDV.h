#pragma once
// The screens of other libraries that the PDV opens: the budget picker, the returns and the
// store-credit receivables (closing library), the receipt list and the fiscal-sales query (fiscal
// route) and the fiscal-printer menu (ECF). Each is created with the PDV as owner, shown modally and
// freed; the program installs the real ones, and until a screen is written a stand-in makes that
// screen's own check at creation and then says the module is not available. A creation that is
// cancelled (message, silent abort) ends the PDV's action.
#include <Decimal.h>

#include <QString>

class QWidget;

namespace pdv {

// What the budget picker reports: Tag 1 when a budget was chosen.
struct TConsultaOrcamento {
    int Tag = 0;
    int id_orcamentoretorno = 0;
};

class IConsultaOrcamento {
public:
    virtual ~IConsultaOrcamento() = default;
    // The company's budgets in `situacao` with the `parcelado` flag; with 11 only the authorised ones
    // whose closing type is `tipo_finalizacao`.
    virtual TConsultaOrcamento Abrir(QWidget* owner, int situacao, bool parcelado, const QString& tipo_finalizacao) = 0;
};

// What the returns screen reports: Tag 1 when a return was recorded.
struct TDevolucaoConsultaVenda {
    int Tag = 0;
    plat::Decimal valor_devolucao_cliente;  // returned to the customer
    int id_cliente_devolucao = 0;           // the returned sale's customer, 0 when none
};

class IControleDevolucaoConsultaVenda {
public:
    virtual ~IControleDevolucaoConsultaVenda() = default;
    // Asks the supervisor prompt for b_acesso_devolucao first.
    virtual TDevolucaoConsultaVenda Abrir(QWidget* owner, bool modo_devolucao_pdv) = 0;
};

class IControleContasReceberFiado {
public:
    virtual ~IControleContasReceberFiado() = default;
    // Asks the supervisor prompt for b_acesso_cpagar_creceber first.
    virtual void Abrir(QWidget* owner) = 0;
};

class IReimpressaoCupom {
public:
    virtual ~IReimpressaoCupom() = default;
    // Modo "C" cancels a closed sale of the open cash register; any other reprints its receipt.
    virtual void Abrir(QWidget* owner, const QString& Modo) = 0;
};

class IConsVendaSAT {
public:
    virtual ~IConsVendaSAT() = default;
    virtual void Abrir(QWidget* owner) = 0;
};

class IPDVMenuFiscalECF {
public:
    virtual ~IPDVMenuFiscalECF() = default;
    virtual void Abrir(QWidget* owner) = 0;
};

// The installed screens; the stand-ins while none is installed. Each Definir returns the previous
// one installed (null when it was the stand-in); the caller keeps its screen alive.
IConsultaOrcamento& ConsultaOrcamento();
IConsultaOrcamento* DefinirConsultaOrcamento(IConsultaOrcamento* tela);
IControleDevolucaoConsultaVenda& ControleDevolucaoConsultaVenda();
IControleDevolucaoConsultaVenda* DefinirControleDevolucaoConsultaVenda(IControleDevolucaoConsultaVenda* tela);
IControleContasReceberFiado& ControleContasReceberFiado();
IControleContasReceberFiado* DefinirControleContasReceberFiado(IControleContasReceberFiado* tela);
IReimpressaoCupom& ReimpressaoCupom();
IReimpressaoCupom* DefinirReimpressaoCupom(IReimpressaoCupom* tela);
IConsVendaSAT& ConsVendaSAT();
IConsVendaSAT* DefinirConsVendaSAT(IConsVendaSAT* tela);
IPDVMenuFiscalECF& PDVMenuFiscalECF();
IPDVMenuFiscalECF* DefinirPDVMenuFiscalECF(IPDVMenuFiscalECF* tela);

}  // namespace pdv
