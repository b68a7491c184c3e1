#pragma once
// The delivery desk ("DISK DELIVERY" / "DISK ENCOMENDA"): the operator finds the customer by telephone,
// name or the caller identification of the incoming call and starts an order; the list shows the open
// orders of a state, coloured by waiting time, with the actions on the selected one. The list and its
// counters are read again every 30 s and after every action.
#include "ControleDelivery.h"
#include "Delivery.h"
#include "IdentificadorChamada.h"

#include <frmModelo.h>

#include <QList>
#include <QString>
#include <memory>

class TAvisoProducao;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTimer;
class QKeyEvent;

namespace apoio {
class TTeclasJanela;
}

namespace delivery {

class TfrmControleDelivery : public TfrmModelo {
    Q_OBJECT
public:
    // Mode "D" (delivery orders) or "E" (orders for a later date). Refuses (message, silent abort)
    // without the delivery right or an open cash register.
    TfrmControleDelivery(QWidget* sender, const QString& cTipoAtendimento);
    ~TfrmControleDelivery() override;

    QString cTipoDeAtendimento;
    bool bUtilizaIDChamada = false;
    bool bIgnoraDDDIDchamada = false;
    QString telefone_itentificado;
    bool bTelefoneIdentificado = false;

    // The list as shown (the state's rows, narrowed by the free-text filter) and the search's rows.
    QList<TLinhaDelivery> qrVendaDelivery;
    QList<TClienteBusca> qrBuscaCliente;
    TContadores contadores;

    QRadioButton* rbEmProcesso = nullptr;
    QRadioButton* rbEmTransito = nullptr;
    QRadioButton* rbEmAgendamento = nullptr;
    QRadioButton* rbHoraPedido = nullptr;
    QRadioButton* rbHoraSaida = nullptr;
    QLabel* lbChamada = nullptr;   // the caller panel
    TAvisoProducao* avisoProducao = nullptr;  // orders sent and nobody printing them
    QLabel* lbDica = nullptr;
    QLineEdit* edTelefone = nullptr;
    QLineEdit* edNome = nullptr;
    QLineEdit* edBuscaCliente = nullptr;
    QTableWidget* grdClientes = nullptr;
    QLabel* lbDetalheCliente = nullptr;
    QTableWidget* grdVendas = nullptr;
    QPushButton* btConsultarFrete = nullptr;
    QPushButton* btEditarCliente = nullptr;
    QPushButton* btNovoCliente = nullptr;
    QPushButton* btFinalizar = nullptr;
    QPushButton* btConfirmarSaida = nullptr;
    QPushButton* btCancelarDelivery = nullptr;
    QPushButton* btAdicionarPagamento = nullptr;
    QPushButton* btReimprimir = nullptr;
    QPushButton* btAlterar = nullptr;
    QPushButton* btVisualizar = nullptr;
    QPushButton* btCancelarItem = nullptr;
    QPushButton* btAcoes = nullptr;  // "Ações Delivery"
    QPushButton* btSair = nullptr;
    QMenu* pmAcoes = nullptr;
    QTimer* tmAtualiza = nullptr;

    // --- the list ----------------------------------------------------------------------------------
    Estado estado() const;
    void rgFiltroVendasClick(Estado e);
    void rgTipoMonitoramentoClick(bool por_saida);
    // Reads the list of the state and the counters again; keeps the free-text filter.
    void Atualizar();
    // Enter in "Buscar cliente".
    void AplicarFiltroTexto();
    // The selected order's key; 0 when the list is empty.
    int VendaSelecionada() const;
    const TLinhaDelivery* LinhaSelecionada() const;
    // The background a row shows.
    Cor CorLinha(int linha) const;

    // --- customers ---------------------------------------------------------------------------------
    void BuscaCLiente(const QString& tipo, const QString& filtro);
    void CriaVendaDelivery(int id_cliente);
    void btNovoClienteClick();
    void btEditarClienteClick();
    void btConsultarFreteClick();

    // --- caller identification ---------------------------------------------------------------------
    // One collected call from the device.
    void ChamadaRecebida(const QString& coletado);
    IPortaChamada* porta() const { return m_porta.get(); }

    // --- actions on the selected order -------------------------------------------------------------
    void btAlterarClick();
    void btVisualizarClick();
    void btConfirmarSaidaClick();
    void btFinalizarClick();
    void btReimprimirClick();
    void btAdicionarPagamentoClick();
    void btCancelarDeliveryClick();
    void btCancelarItemClick();

    bool FormKeyDown(QWidget* campo, QKeyEvent* e);

private:
    void montarTela();
    void iniciarIdentificador();
    void mostrarLista();
    void mostrarClientes();
    void mostrarColunas();
    void abrirEditor(int id_venda, int id_cliente, bool visualizar);
    void receberBytes(const QByteArray& bytes);

    QList<TLinhaDelivery> m_todas;  // the state's rows before the free-text filter
    QString m_filtroTexto;
    bool m_porSaida = false;
    // The since-departure column shows once "Hora de saída" is chosen, until the state changes.
    bool m_mostraTempoSaida = false;
    std::unique_ptr<IPortaChamada> m_porta;
    TColetorChamada m_coletor;
    QTimer* m_silencio = nullptr;
    apoio::TTeclasJanela* m_teclas = nullptr;
};

// The desk as the selling screens and the ribbon open it: created with the owner, shown modally, freed.
class TControleDeliveryModulo : public IControleDelivery {
public:
    void Abrir(QWidget* owner, const QString& cTipoAtendimento) override;
};

}  // namespace delivery
