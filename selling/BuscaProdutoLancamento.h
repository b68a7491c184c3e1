#pragma once
// The product lookup as the item-entry window of a table or tab sale runs it: the window's edits, the
// size choice and the product search around the lookup's rules (core/BuscaProduto.h).
#include "BuscaProduto.h"

class QWidget;
class TfrmControleMesa;

// The steps of the lookup as the item-entry window runs them on its code edit. The window owns the
// edits and the actions; it hands in its settings and the actions this needs, and reads the record
// (qrBuscaItem) and the edits' state back.
class TBuscaProdutoLancamento {
public:
    struct TConfiguracao {
        int emp = 0;
        buscaproduto::TRegraEtiqueta etiqueta;
        bool regra_70pc = false;             // the 70 % key of the sale type
        bool altera_valor_unitario = false;  // the price key of the sale type
        bool direito_alterar_preco = false;  // usuarios.b_alteracao_precou_venda of the logged-in user
        bool utiliza_balanca = false;        // CKUTILIZABALANCA
        int timeout_balanca = 0;             // EDBALANCATIMEOUT
        TVOZaBAL* balanca = nullptr;
        QString legenda;                     // the window's caption, the title of its questions
    };
    explicit TBuscaProdutoLancamento(QWidget* janela, TConfiguracao configuracao);

    // The settings the map read for its terminal and user, for a sale of that type ("M" a table, any
    // other a tab), with the map's scale.
    static TConfiguracao ConfiguracaoDoMapa(const TfrmControleMesa& mapa, const QString& tipo_venda,
                                            const QString& legenda);
    // Whether items of that sale type go on a waiter's working list (the waiter edits are enabled).
    static bool ModoTemporario(const TfrmControleMesa& mapa, const QString& tipo_venda);

    // What the window supplies.
    std::function<int()> id_venda;          // the map's current sale
    std::function<int()> status_venda;      // its status as the map shows it
    std::function<void()> enviarPedido;     // Enter on an empty code: the order goes to production
    std::function<void()> abrirVenda;       // the opening action of a free or reserved table
    // Working-list mode after the first insertion: the identified waiter and the highest item number
    // of the list (cancelled rows included). Unset in direct mode and before the first insertion.
    std::function<int()> garcomIdentificado;
    std::function<int()> maiorItemLista;

    enum class Fim {
        Vazio,       // nothing typed; AKey was cleared
        Enviado,     // Enter on nothing: the order was sent and the lookup closed
        Pronto,      // qrBuscaItem holds the product, ready for insertion
        Descartado,  // nothing found or the product dropped; the code was cleared
        Invalido,    // a scale label that does not read: nothing looked up, the code kept for correcting
        Reabrir,     // the pre-closed sale is to be reopened: the window closes and the map reopens it
    };
    // Leaving the code edit with its text (cleared when the product is dropped) and the last key.
    Fim edCodProdutoExit(QString& codigo, int& AKey);
    // The product search; the chosen code goes into `codigo`. True when one was chosen.
    bool acPesquisarItemExecute(QString& codigo);
    // A quantity typed: the record takes it and the 70 % rule runs.
    void qrBuscaItemquantidadeChange(const plat::Decimal& quantidade);
    // The quantity edit's text: above 999 or not a number gives "999".
    static QString LimitarQuantidade(const QString& texto);

    static QString SqlPesquisaProduto();
    static QString FiltroPesquisaProduto();

    std::optional<buscaproduto::TProdutoBusca> qrBuscaItem;
    bool quantidadeHabilitada = false;
    bool valorHabilitado = false;

private:
    Fim buscar(QString& codigo, int& AKey, int profundidade);
    // qrBuscaItemAfterOpen: false when the product was dropped.
    bool completar();
    Fim descartar(QString& codigo);

    QWidget* m_janela;
    TConfiguracao m_cfg;
};
