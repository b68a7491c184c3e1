#pragma once
// What the counter screens share. The keyboard counter (frmVendaBalcao.h) and the touch counter
// (frmVendaBalcaoTouch.h) sell on one road (VendaBalcao.h): their checks on opening, the sale they
// hold, the item actions, the split item, the customer, the closing, the cancellation, parking and
// resuming, the drawer and the way out are written once here, and each screen keeps its widgets and
// the way its items are chosen. The PDV (frmPDV.h) sells on a road of its own and takes from here the
// refusal, the customer dialog, the closing screen and the drawer.
#include "VendaBalcao.h"

#include <frmLancamentosProdutos.h>

#include <Modal.h>

#include <QKeySequence>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QKeyEvent;
class QWidget;
class TAvisoProducao;
class TVOZaBAL;

namespace telabalcao {

// The message, the focus back on `foco` when it can take it, and a silent abort: the command ends.
[[noreturn]] void Recusar(const QString& texto, QWidget* foco = nullptr);

// The customer dialog on the sale's customer and CPF; confirmed, they are written to the sale.
void PerguntarCliente(QWidget* dono, int id_venda, int id_cliente, const QString& cpf, const QString& nome);

// The closing screen of the sale, shown modally; true when the sale was closed there. No screen
// installed, or one that refused to open: false.
bool AbrirFechamento(QWidget* dono, int id_venda, int nro_venda);

// An action of the screen by its object name, caption and shortcut (none: no shortcut, only the
// button or the test that triggers it); triggered, `executar` runs as a command (a refusal ends it).
QAction* CriarAcao(QWidget* tela, const char* nome, const QString& legenda, const QKeySequence& tecla,
                   const std::function<void()>& executar);

// The cash drawer, when the terminal uses one.
void AbrirGaveta(bool utiliza_gaveta);

}  // namespace telabalcao

class TTelaBalcao : public plat::TDialogo {
public:
    // Refuses (message, silent abort) without the counter right, without an open cash register, or
    // with scale settings the scale cannot take. Without the main window it throws plat::Erro.
    explicit TTelaBalcao(QWidget* Sender);
    ~TTelaBalcao() override;

    balcao::TConfigBalcao cfg;
    bool bAlteraValorUnitarioItemUsuario = false;
    bool b_flag_busca_valida = false;
    bool b_flag_venda_cancelada = false;
    bool bPedirClienteItem1 = false;

    std::optional<balcao::TVenda> qrVenda;
    QList<lancamento::TItemLancamento> qrVendaItem;
    QList<balcao::TDetalheItem> qrVendaItemOpcional;
    std::unique_ptr<TVOZaBAL> VOZaBAL1;
    TAvisoProducao* avisoProducao = nullptr;  // orders sent and nobody printing them

    // Opens a new sale for the terminal (with its seller, when the settings ask for one) and shows it.
    void NovoRegistro();
    // Reads the sale row, its lines and details again, and shows them.
    virtual void RecarregarVenda() = 0;

    // Action handlers, callable by tests.
    void acAberturaVendaExecute();
    void acCancelaItemExecute();
    void acDescontoItemExecute();
    void acObservacaoItemExecute();
    void acOpcionaisItemExecute();
    void acInsereProdutoFracionadoExecute();
    void acAbreBuscaClienteExecute();
    void acFecharVendaExecute();
    void acCancelarVendaExecute();
    void acAbreGavetaExecute();
    void Sair();  // Esc, "Sair"

protected:
    void keyPressEvent(QKeyEvent* e) override;

    // The terminal's open sale, if any, becomes the screen's (not shown yet).
    void continuarVendaDoTerminal();
    // The sale row, its lines and their details read again (none without a sale); nothing shown.
    void lerVenda();
    // A line entered into the sale; a sale closed meanwhile is shown again and refused. The stock
    // warning of the product follows.
    void gravarItem(const balcao::TItem& item);
    // The customer dialog after the sale's first item, when the settings ask for it.
    void perguntarClienteNoPrimeiroItem();
    // The sale on the screen parked for later, and a new one begun.
    void estacionarVenda();
    // A parked sale chosen in the search becomes the screen's; only while the screen's sale is empty.
    void retomarVenda();
    // The screen moves to another sale (none: the one it held ended) and shows it.
    virtual void trocarVenda(std::optional<balcao::TVenda> venda);
    // The justification a cancellation of the whole sale records (empty: none).
    virtual QString justificativaCancelamento() const { return QString(); }

    [[noreturn]] void recusar(const QString& texto, QWidget* foco = nullptr);

private:
    void acaoItem(int modo);
};
