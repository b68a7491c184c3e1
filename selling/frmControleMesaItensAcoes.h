#pragma once
// The item-actions dialog: the one place where the selling screens change lines already entered in a
// sale — the note, the discount, the cancellation, the add-ons and the quantity, one aspect per opening.
// In temporary mode it edits the caller's unsaved lines and writes nothing.
#include "frmModelo.h"

#include <Decimal.h>
#include <Relatorio.h>

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QWidget;

namespace apoio {
class TTeclasJanela;
}
namespace plat {
class Consulta;
}

// One line of the sale as the dialog shows and edits it (the columns of the item list).
struct TItemVendaAcao {
    int id_empresa = 0;
    int id_venda = 0;
    int nro_item = 0;                  // ite_001
    plat::Decimal qtdevenda;           // ite_002
    plat::Decimal vlrvenda;            // ite_003, unit price
    QString descricao_item;            // the product's name
    QString observacao;                // ite_006
    QDateTime data_hora_lancamento;
    int cod_status = 0;
    QString status;
    plat::Decimal desconto;            // the line's discount in money
    plat::Decimal desconto_perc;       // the discount as a percentage of quantity × price + addition
    plat::Decimal valor_total;         // ite_005 as read
    int id_material = 0;
    std::optional<int> item_fracionado;  // group number of a split item's parts
    plat::Decimal acrescimo;
    QString tipo_venda;
    QString descricao_mesa;
    int nro_venda = 0;
    QString fracionado;                // "SIM" for a part of a split item
    plat::Decimal qtdevenda_old;       // the quantity as read, put back on a refused entry
    QString justificativa_cancelamento;
    plat::Decimal valor_total_calc;    // the total as the discount calculation gives it

    // A part of a split group: group numbers start at 1.
    bool parteDeFracionado() const { return item_fracionado.has_value() && *item_fracionado > 0; }
};

// An add-on chosen for a line (id_vendaitem is the line's nro_item).
struct TOpcionalVendaItem {
    int id_venda = 0;
    int id_empresa = 0;
    int id_vendaitem = 0;
    int id_opcional = 0;
    plat::Decimal valor;
    QString descricao;
};

// An add-on the company offers.
struct TOpcionalDisponivel {
    int id_opcional = 0;
    QString descricao;
    plat::Decimal valor;
};

class TfrmControleMesaItensAcoes : public TfrmModelo {
    Q_OBJECT
public:
    enum TModoTela { ModoObservacao = 1, ModoDesconto = 2, ModoCancelamento = 3, ModoOpcionais = 4, ModoQuantidade = 5 };

    // Reads the user's name, the sale's live lines for the logged-in company and the add-on list, and
    // shows only the page of the mode. Tag stays 0 until a confirmation succeeds.
    TfrmControleMesaItensAcoes(QWidget* Sender, int id_venda, int id_usuario, int modoTela, bool ModoTouch,
                               bool ModoTemporario);
    ~TfrmControleMesaItensAcoes() override;

    // Temporary mode: edits a copy of the caller's lines instead of the sale's.
    void VinculaCDSVendaItem(const QList<TItemVendaAcao>& DatasetItens);
    // Replaces the add-ons with the caller's.
    void PreencheOpcionais(const QList<TOpcionalVendaItem>& DatasetOpcionais);

    // --- state ------------------------------------------------------------------------------------
    int id_venda = 0;
    int gModoTela = 0;
    bool gModoTouch = false;
    bool gModoTemporario = false;
    int id_usuario_acao = 0;
    QString nNomeUsuario;
    bool bImprimeCupomItemCancelado = false;
    bool bExigeJustificativa = false;
    QString sCamImpCaixa;
    bool flag_calcular = true;

    // --- results for the caller ---------------------------------------------------------------------
    int item_exclusao = 0;
    bool flag_exclusao_fracionado = false;
    QList<TItemVendaAcao> cdsVendaItem;
    QList<TOpcionalVendaItem> cdsVendaItemOpcional;
    // The company's active add-ons.
    QList<TOpcionalDisponivel> qrOpcional;

    // --- the current line -----------------------------------------------------------------------------
    int LinhaAtual() const { return m_linha; }
    // Moves to another line (as a click in the grid does); -1 when the list is empty.
    void SelecionarItem(int linha);
    const TItemVendaAcao* ItemAtual() const;

    // --- entries of the pages (each acts on the current line) -------------------------------------------
    void DefinirObservacao(const QString& texto);
    void DefinirJustificativa(const QString& texto);
    // Kept between 0 and 100 with two decimals; then the discount calculation runs.
    void DefinirDescontoPercentual(const plat::Decimal& percentual);
    // Empty or negative is 0; above quantity × price + addition it is lowered to that base. The
    // percentage follows, and the stored value is the one recomputed from it.
    void DefinirDescontoValor(const std::optional<plat::Decimal>& valor);
    // Empty puts the old quantity back; a part of a split item and a quantity of 0 or less are refused.
    void DefinirQuantidade(const std::optional<plat::Decimal>& quantidade);
    // The discount calculation of the current line.
    void CalcularDesconto();

    // --- add-ons ------------------------------------------------------------------------------------------
    // Shows only the add-ons whose description contains the text (any letter case); empty shows all.
    // True when something is shown.
    bool FiltrarOpcionais(const QString& texto);
    // Positions in qrOpcional of the add-ons shown, in order.
    const QList<int>& OpcionaisVisiveis() const { return m_visiveis; }
    void SelecionarOpcional(int linhaVisivel);
    int OpcionalAtual() const { return m_opcionalAtual; }
    // Positions in cdsVendaItemOpcional of the current line's add-ons, in order.
    QList<int> OpcionaisDoItemAtual() const;
    void SelecionarOpcionalDoItem(int linha);
    plat::Decimal TotalOpcionaisItem() const;
    void btAdicionarClick();
    void btRemoverClick();

    // --- confirming -----------------------------------------------------------------------------------------
    void btConfirmaClick();
    void btCancelarClick();

    // The cancellation printout of the given lines (80 mm roll) and its text for a POS printer.
    plat::TRelatorio MontarCupomCancelamento(const QList<TItemVendaAcao>& itens, const QString& sData) const;
    QString TextoCupomCancelamentoPOS(const QList<TItemVendaAcao>& itens, const QString& sData, int colunas) const;
    // Prints a report on a Windows printer; plat::ImprimirRelatorio unless replaced.
    std::function<void(const plat::TRelatorio&, const QString& impressora)> aoImprimirRelatorio;

    // How long a confirmation waits for another terminal that holds the sale, in milliseconds.
    static inline int EsperaTravaMs = 5000;

    // The longest note and cancellation reason the lines can keep.
    static constexpr int TamanhoTexto = 200;

    // --- controls ---------------------------------------------------------------------------------------------
    QTableView* cxGridItens;
    QTabWidget* pcAcoes;
    QWidget* tsObservacoes;
    QWidget* tsDesconto;
    QWidget* tsCancelamento;
    QWidget* tsOpcionais;
    QWidget* tsQuantidade;
    QLineEdit* dbeObs;
    QLabel* lbDescItem;
    QLabel* lbDescProduto;
    QLabel* lbDescQtde;
    QLabel* lbDescValorUnit;
    QLabel* lbDescTotal;
    QLineEdit* edDescontoPercent;
    QLineEdit* edDescontoValor;
    QLabel* lbCancelamento;
    QLineEdit* dbeObsCancelamento;
    QLineEdit* edFiltroOpcionais;
    QTableView* cxGridOpcionais;
    QTableView* cxGridOpcionaisItem;
    QPushButton* btAdicionar;
    QPushButton* btRemover;
    QLabel* lbTotalOpcionais;
    QLabel* lbItensOpcionais;
    QLabel* lbQtdeItem;
    QLabel* lbQtdeProduto;
    QLabel* lbQtdeDesconto;
    QLabel* lbQtdeValorUnit;
    QLabel* lbQtdeTotal;
    QLineEdit* edQuantidade;
    QPushButton* btConfirma;
    QPushButton* btCancelar;

    void FormShow() override;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    class TModeloLista;

    void montarTela();
    void lerConfiguracoes();
    // Reads the sale's live lines (locking them for the current transaction with `travar`).
    QList<TItemVendaAcao> lerItens(bool travar) const;
    QHash<int, QList<int>> lerOpcionaisGravados() const;
    void abrirItens(const QList<TItemVendaAcao>& itens);
    void recarregarDoBanco();
    void carregarOpcionaisGravados();
    void calcularLinha(TItemVendaAcao& item) const;
    void marcarEditado();
    void atualizarTela();
    void atualizarOpcionais();
    bool FormKeyDown(QWidget* campo, QKeyEvent* e);

    // Confirmation steps outside temporary mode, each in one transaction that locks the sale row.
    // False when another terminal changed what this confirmation would write (the list is then
    // reloaded and the dialog stays open).
    void travarVenda() const;
    bool gravarLinhas();
    bool gravarCancelamento(const QList<TItemVendaAcao>& alvos);
    bool gravarOpcionais();
    void avisarAlteracaoConcorrente();
    void imprimirCancelamento(const QList<TItemVendaAcao>& itens);

    int m_linha = -1;
    int m_opcionalAtual = -1;
    int m_opcionalItemAtual = -1;
    QList<int> m_visiveis;
    QString m_filtro;
    // The lines as they were read when the list opened, by nro_item.
    QHash<int, TItemVendaAcao> m_lidos;
    // The stored add-ons as read, by line: sorted add-on ids.
    QHash<int, QList<int>> m_opcionaisLidos;
    // Lines the user edited in this opening.
    QSet<int> m_editados;
    // The caller's lines in temporary mode.
    QList<TItemVendaAcao> m_itensTemporarios;
    bool m_atualizandoTela = false;

    TModeloLista* m_modeloItens = nullptr;
    TModeloLista* m_modeloOpcionais = nullptr;
    TModeloLista* m_modeloOpcionaisItem = nullptr;
    apoio::TTeclasJanela* m_teclas = nullptr;
};
