#pragma once
// The lines of a closed sale and the quantities the customer brings back ("Seleção de itens -
// Devolução"). Confirmed, the return is recorded in one transaction: the value credited to the
// customer's account or refunded from the register, one devolucaoitem row per line and its goods
// back into stock. Tag is 1 when the return was recorded.
#include <frmModelo.h>

#include <Decimal.h>

#include <QList>
#include <QString>

class QLabel;
class QPushButton;
class QTableWidget;

namespace plat {
class Conexao;
}

// A line of the sale as the dialog offers it.
struct TLinhaVendaDevolucao {
    int item = 0;
    QString descricao_item;
    plat::Decimal qtdevenda;
    plat::Decimal valor_total;
    plat::Decimal quantidade_devolvida;
    plat::Decimal quantidade_disponivel;
    int id_material = 0;
    int id_setor = 0;
};

// A line of the return list.
struct TItemDevolucao {
    int id_vendaitem = 0;
    QString descricao;
    plat::Decimal quantidade_devolucao;
    plat::Decimal quantidade_dev_anterior;
    plat::Decimal valor_unitario;
    plat::Decimal quantidade;
    plat::Decimal valor_total;
    int id_material = 0;
    int id_setor = 0;
};

struct TDevolucao {
    int id_empresa = 0;
    int id_venda = 0;
    QList<TItemDevolucao> itens;
    bool credito_cliente = true;  // else refunded from the register
    int id_cliente = 0;
    int id_usuario = 0;  // the authorising supervisor
    int id_caixa = 0;
    int id_formapgto = 0;  // the return payment form, for a refund
    plat::Decimal valor;
    QString observacao;
};

enum class TResultadoDevolucao { Gravada, VendaAlterada, QuantidadeExcedida };

// Records the return: the sale's row and lines are locked first; a sale no longer closed, or a line
// whose quantity, with what was returned meanwhile, goes above its sold quantity, writes nothing
// (`item`, `pedida` and `disponivel` then tell which line). A register closed meanwhile raises
// ECaixaNaoAberto, with nothing written.
TResultadoDevolucao GravarDevolucao(plat::Conexao& c, const TDevolucao& d, int* item = nullptr, plat::Decimal* pedida = nullptr,
                                    plat::Decimal* disponivel = nullptr);

// The quantity message of a line.
QString MensagemQuantidadeDevolucao(int item, const plat::Decimal& pedida, const plat::Decimal& disponivel);

class TfrmControleDevolucaoDevolucaoItens : public TfrmModelo {
    Q_OBJECT
public:
    // No open register, no return payment form or a sale without lines: message, creation cancelled.
    TfrmControleDevolucaoDevolucaoItens(QWidget* sender, int id_usuario_dev, int id_venda);
    ~TfrmControleDevolucaoDevolucaoItens() override;

    int id_venda = 0;
    int id_usuario_dev = 0;
    int id_formapag_devolucao = 0;
    int id_cliente_venda = 0;
    plat::Decimal valor_devolucao;
    bool credito_cliente = false;
    int id_cliente_selecionado = 0;
    QList<TLinhaVendaDevolucao> qrVendaItem;
    QList<TItemDevolucao> cdsItensDevolucao;

    QTableWidget* grdVendaItem;
    QTableWidget* grdDevolucao;
    QLabel* lbTotal;
    QPushButton* btSelecionar;
    QPushButton* btRemover;
    QPushButton* btConfirma;
    QPushButton* btCancelar;

    plat::Decimal total() const;
    // Adds the sale line of that row once, proposing what is left of it.
    void selecionar(int linha);
    void remover(int linha);
    // A typed quantity: 0 or less becomes what is left of the line.
    void alterarQuantidade(int linha, const plat::Decimal& quantidade);
    void btConfirmaClick();

private:
    void abrirItens();
    void preencher();
    void grdDevolucaoChanged(int linha, int coluna);
    bool m_preenchendo = false;
};
