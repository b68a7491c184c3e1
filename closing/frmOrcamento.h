#pragma once
// The budget editor ("KESTRUNOVA - MÓDULO DE ATENDIMENTO AO CLIENTE"): a priced list of products
// for a customer by a salesperson, valid until a date, saved, re-priced by table, closed as an offer
// and printed on A4 or on the POS printer. A budget another terminal has meanwhile imported or turned
// into a sale is no longer written: every write runs under the budget's row lock while its status is
// 0 or 11. The creation asks the supervisor prompt for b_permite_acesso_orcamento.
#include <frmModelo.h>

#include <Decimal.h>

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

class QComboBox;
class QDateEdit;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace plat {
class Conexao;
class TRelatorio;
}

struct TCabecalhoOrcamento {
    int id_orcamento = 0;
    int id_cliente = 0;
    int id_usuario = 0;
    QDateTime data;
    plat::Decimal valor_total;
    plat::Decimal valor_desconto;
    plat::Decimal valor_acrescimo;
    QString observacao;
    QString nome_retirada;
    int id_situacao = 0;
    int parcelas = 1;
    int id_condicaopgto = 0;
    QDate data_validade;
    QString tipo_fechamento = QStringLiteral("P");
    bool parcelado = false;
    bool gravado = false;  // the row exists in the database
};

struct TItemOrcamento {
    int item = 0;
    int id_material = 0;
    QString mat_004;  // code
    QString mat_003;  // description
    plat::Decimal quantidade;
    plat::Decimal valor_unitario;
    plat::Decimal valor_desconto;
    plat::Decimal valor_acrescimo;
    plat::Decimal valor_total;
};

// The message of a budget another terminal changed.
QString MensagemOrcamentoAlterado();

class TfrmOrcamento : public TfrmModelo {
    Q_OBJECT
public:
    TfrmOrcamento(QWidget* sender, int id_orcamento);
    ~TfrmOrcamento() override;

    enum class Estado { Fechado, Navegando, Editando };
    enum class Tabela { AVista, APrazo, Atacado };

    bool escolher_numero_vias = false;
    bool imprimir_fantasia = false;
    bool permite_desconto = false;
    bool permite_alterar_valor_unitario = false;
    int dias_validade = 30;
    int id_material = 0;

    Estado estado = Estado::Fechado;
    TCabecalhoOrcamento qrOrcamento;
    QList<TItemOrcamento> qrItens;
    QString nome_vendedor;
    QString nome_cliente;

    QLineEdit* edNumero;
    QLineEdit* edVendedor;
    QPushButton* btBuscaVendedor;
    QLabel* lbVendedor;
    QLineEdit* edCliente;
    QPushButton* btBuscaCliente;
    QLabel* lbCliente;
    QLabel* lbLimite;
    QDateEdit* edValidade;
    QPlainTextEdit* meObservacao;
    QComboBox* cbTabelaPreco;  // "À Vista", "À Prazo", "Atacado"
    QLineEdit* edCodigo;
    QPushButton* btBuscaProduto;
    QLineEdit* edDescricao;
    QLineEdit* edQtde;
    QLineEdit* edPreco;
    QLineEdit* edDesconto;
    QLineEdit* edTotal;
    QPushButton* btInserir;
    QTableWidget* grdItens;
    QLabel* lbValorTotal;
    QLabel* lbTotalItens;
    QLabel* lbAcrescimo;
    QLabel* lbDesconto;
    QPushButton* btIncluir;
    QPushButton* btExcluir;
    QPushButton* btEditar;
    QPushButton* btFinalizar;
    QPushButton* btLocalizar;
    QPushButton* btExcluirOrcamento;
    QPushButton* btCancelar;
    QPushButton* btImprimir;
    QPushButton* btSair;

    void FormShow() override;
    void acIncluirExecute();
    void acExcluirExecute();
    void acEditarExecute();
    void acFinalizarorcamentoExecute();
    void acLocalizarExecute();
    void acExcluirorcamentoExecute();
    void AcCancelarExecute();
    // Saves the header; false (with its message) when it was not written.
    bool acSalvarExecute();
    void edVendedorExit();
    void btBuscaVendedorClick();
    void edClienteExit();
    void btBuscaClienteClick();
    void edCodigoExit();
    void btBuscaProdutoClick();
    // Leaving quantity, price or discount: "Total - R$" again.
    void recalcularEntrada();
    void btInserirClick();
    void cbTabelaPrecoChange();
    // "G" the A4 report, "P" the POS printer.
    void ImprimirOrcamento(const QString& modo_impressao);

    // Loads the budget of the company; false when there is none.
    bool abrirOrcamento(int id);
    void fecharOrcamento();
    // The POS text with the columns the printer lacks against 48 (0 for a 48-column printer).
    QString TextoPOS(int reducao) const;
    plat::TRelatorio repOrcamento() const;
    // The copies of the POS printout: 1, or the answer of 1 to 3 when the setting asks for it.
    int NumeroVias();

    // Quantity × price − discount, and the price of a product in a table.
    static plat::Decimal TotalLinha(const plat::Decimal& quantidade, const plat::Decimal& preco, const plat::Decimal& desconto);

protected:
    bool FormKeyDown(QWidget* campo, QKeyEvent* e);

private:
    void habilitar();
    void recarregarItens();
    void preencherItens();
    void limparEntrada();
    void mostrarCabecalho();
    void lerCabecalhoDaTela();
    void precificarEntrada();
    plat::Decimal valorEntrada(QLineEdit* e) const;
    // Runs `escrever` in one transaction while the budget is still 0 or 11 under its row lock;
    // otherwise says so and writes nothing.
    bool escreverComTrava(const std::function<void(plat::Conexao&)>& escrever);

    bool m_carregando = false;
};

// The ribbon's " &ORÇAMENTO": the editor modally, freed when it closes; a refused creation ends quietly.
void ExecutarOrcamento(QWidget* owner, int id_orcamento);
