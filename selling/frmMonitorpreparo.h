#pragma once
// The preparation and delivery monitor: the kitchen's and the runners' screen. One card per ordered
// item still in preparation (type 1) or ready and not yet delivered (type 2), refreshed every 10
// seconds, with the buttons that mark an item ready or delivered, and a filter by production place.
#include <Decimal.h>
#include <Modal.h>

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QTimer;
class QVBoxLayout;

// One row of the production query: one card.
struct TCartaoProducao {
    QString mesa_delivery;  // the table's name, "DELIVERY", "COMANDA n" or "VENDA"
    QVariant nro_venda;     // ven_029
    int item = 0;           // ite_001
    int cod_produto = 0;
    int id_venda = 0;
    QString tempo_producao;  // "HH:MI" since the item was entered
    QString produto;         // with the size's name for an item sold by size
    QString observacao;
    QString garcom;          // "GARÇOM: name", empty without a waiter
    std::optional<int> item_fracionado;
    QString quantidade;
    QString qtde_fracao;     // "1/2", "1/3", "1/4" or empty
    QVariant numero_pedido;
    bool b_producao = false;
    bool b_entregue = false;
    QString opcionais;
};

class TfrmMonitorpreparo : public plat::TDialogo {
    Q_OBJECT
public:
    enum TTipoExibicao { Preparo = 1, Entrega = 2 };

    // 1 preparation monitor, 2 delivery monitor. Starts on this terminal's last chosen place and
    // reads the cards at once.
    TfrmMonitorpreparo(QWidget* sender, int tipo_exibicao);
    ~TfrmMonitorpreparo() override;

    // The production query, with the parameters id_empresa, cod_impressora and tipo_exibicao. It
    // starts from the company's sales still open, so that it does not grow with the history.
    static QString SQL();

    // The quantity a card shows: the quantity still to print when above 0, otherwise the line's
    // quantity; a part of a split item shows its fraction ("1/2", "1/3", "1/4", empty for any other),
    // any other item the number with two decimals, a decimal comma and no grouping ("2,00"). Empty
    // when there is no quantity at all.
    static QString TextoQuantidade(const std::optional<plat::Decimal>& quantidade_impressao,
                                   const std::optional<plat::Decimal>& quantidade,
                                   const std::optional<int>& item_fracionado);
    // "1/2", "1/3" or "1/4" when the quantity (the one to print, or the line's when that is 0 or
    // missing), rounded to 3 decimals, is that fraction rounded to 3 decimals; empty otherwise.
    static QString TextoFracao(const std::optional<plat::Decimal>& quantidade_impressao,
                               const std::optional<plat::Decimal>& quantidade);

    // The places of the filter; the index is the printer code, 0 every place.
    static const QStringList& Locais();
    // The settings key of the last chosen place.
    static const QString& ChaveIndice();

    int TipoExibicao() const { return tipo_exibicao; }
    bool Ativa() const { return m_ativa; }

    // Reads the cards again with the current company, type and place.
    void Atualizar();
    // The 10-second timer: refreshes when the query is open.
    void Timer1Timer();
    // The place filter changed.
    void cbLocalProducaoChange();

    const QList<TCartaoProducao>& qrProducao() const { return m_linhas; }
    int CartaoAtual() const { return m_atual; }
    // Makes a card the current one (as pressing one of its buttons does); -1 when none.
    void SelecionarCartao(int linha);
    // The card widget of a row and its buttons.
    QFrame* Cartao(int linha) const;
    QPushButton* BotaoPronto(int linha) const;
    QPushButton* BotaoEntregue(int linha) const;

    // The marks of the current card, each in one transaction that first takes the sale row; then the
    // cards are read again. A sale row held by another terminal longer than EsperaTravaMs is reported
    // and nothing is written.
    void acProntoExecute();
    void acEntregueExecute();

    // How long a mark waits for another terminal that holds the sale, in milliseconds.
    static inline int EsperaTravaMs = 5000;

    // --- controls ---------------------------------------------------------------------------------
    QLabel* lbTitulo = nullptr;
    QComboBox* cbLocalProducao = nullptr;
    QScrollArea* cxGrid = nullptr;
    QLabel* lbSemDados = nullptr;
    QAction* acPronto = nullptr;
    QAction* acEntregue = nullptr;
    QTimer* Timer1 = nullptr;

    // Closing keeps the chosen place for the next opening on this terminal.
    void done(int resultado) override;

private:
    void montarTela();
    void montarCartoes();
    void marcar(const QString& sql);

    int tipo_exibicao = Preparo;
    bool m_ativa = false;
    int m_atual = -1;
    QList<TCartaoProducao> m_linhas;
    QList<QFrame*> m_cartoes;
    QWidget* m_lista = nullptr;
    QVBoxLayout* m_layoutLista = nullptr;
};

// The main window's "MONITOR DE PREPARO" (1) and "MONITOR DE ENTREGA" (2): the monitor, maximised and
// modal, freed when it closes.
void ExecutarMonitorPreparo(QWidget* owner, int tipo_exibicao);
