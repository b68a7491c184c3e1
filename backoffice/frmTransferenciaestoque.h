#pragma once
// The stock transfer between sectors ("TRANSFERÊNCIA DE ESTOQUE"): a list of products or of
// ingredients moved from one sector to another, posted at one moment under the user who identified
// himself, with a signed printout; a second tab lists past transfers.
#include "TransferenciaEstoque.h"

#include <frmModelo.h>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTimeEdit;
class TEdicaoNumero;

class TfrmTransferenciaestoque : public TfrmModelo {
    Q_OBJECT
public:
    // Asks a user with b_permite_transferencia_estoque to identify himself; without it the form is
    // not created (silent abort).
    explicit TfrmTransferenciaestoque(QWidget* sender);

    int id_usuario = 0;
    QString nome_usuario;
    int numero_colunas_impressora = 48;
    QList<transferencia::TItemTransferencia> cdsProdutostransferidos;
    // The stock list of the origin as loaded, and its rows filtered by the typed code.
    QList<transferencia::TEstoqueSetor> cdsEstoque;
    QList<transferencia::TEstoqueSetor> cdsEstoqueFiltrado;

    QTabWidget* pcPrincipal = nullptr;
    QComboBox* cbOrigem = nullptr;
    QComboBox* cbDestino = nullptr;
    QComboBox* cbTipoEstoque = nullptr;  // "PRODUTOS" / "INGREDIENTES"
    QDateEdit* edData = nullptr;
    QTimeEdit* edHora = nullptr;
    QLineEdit* edCodigo = nullptr;
    QPushButton* btBusca = nullptr;
    QLabel* lbDescricao = nullptr;
    TEdicaoNumero* edQuantidade = nullptr;
    QPushButton* btNovo = nullptr;
    QPushButton* btInserir = nullptr;
    QPushButton* btConfirmar = nullptr;
    QPushButton* btCancelarTransferencia = nullptr;
    QTableWidget* grEstoque = nullptr;
    QTableWidget* grItens = nullptr;
    // History.
    QComboBox* cbHistOrigem = nullptr;
    QDateEdit* edHistData = nullptr;
    QComboBox* cbHistTipo = nullptr;
    QPushButton* btPesquisar = nullptr;
    QTableWidget* grHistorico = nullptr;
    QTableWidget* grHistDetalhe = nullptr;
    QList<transferencia::TTransferencia> historico;

    void btNovoClick();
    void CarregarEstoque();
    void FiltrarCodigo();
    void btBuscaClick();
    void btInserirClick();
    // Asks first; removes the row on OK.
    void ExcluirItem(int linha);
    void btCancelarTransferenciaClick();
    // Posts the list in one transaction; false when nothing was posted.
    bool btConfirmarClick();
    // The printout of the current list at the moment given.
    QString TextoImpressao(const QDateTime& momento) const;
    void btPesquisarClick();
    void MostrarDetalhe(int linha);

protected:
    // Entering the quantity starts it at 1.
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void EstadoInicial();
    void MostrarItens();
    int Setor(const QComboBox* c) const;
    bool Ingredientes() const;
};
