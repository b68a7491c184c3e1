#pragma once
// What a load run must leave behind, read back from the database and from the kitchen printers'
// records once every terminal has stopped: unique keys and numbers, every kitchen order printed once,
// money and stock that add up, no sale half closed. Each invariant gives the number of rows it looked
// at and, on a violation, the rows that show it.
#include <Decimal.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace plat {
class Conexao;
}

namespace carga {

// One order line a loopback printer received.
struct TPedidoRecebido {
    int empresa = 1;
    int venda = 0;  // ven_001
    int item = 0;   // ite_001
    plat::Decimal quantidade;
};

// A fiscal document as the run found it: a file a terminal filed, an answer its SAT device gave, a
// note its authority authorised. A key found in several places is one document.
struct TDocumentoFiscal {
    QString chave;            // 44 digits
    QString terminal;         // the terminal whose folder, device or authority holds it
    int sessao = 0;           // a CF-e's device session; 0 for an NFC-e
    int venda = 0;            // the sale of the terminal's operation that made it; 0 when not known
    bool cancelado = false;   // a CF-e its device cancelled (a cancellation CF-e names it)
    bool lido = false;        // its products and total were read
    plat::Decimal total;      // vCFe, vNF
    QList<std::pair<int, plat::Decimal>> produtos;  // per line: product code (cProd), quantity (qCom)
};

struct TInvariante {
    QString nome;        // "chaves.ven_029" ...
    QString descricao;
    qint64 verificados = 0;
    QStringList violacoes;  // one text per row that shows the fault
    QStringList listagem;   // what was looked at, summed up (an invariant that lists states)
    bool violado() const { return !violacoes.isEmpty(); }
};

class TVerificadorCarga {
public:
    // Reads through `conexao`, in one repeatable-read snapshot; nothing is written but a temporary table.
    explicit TVerificadorCarga(plat::Conexao& conexao);

    // The orders the printers received. `repeticoesToleradas` is how many times more a line may
    // print than its quantity asks: 0 while every dispatching terminal lived, 1 once a terminal was
    // killed between printing and marking (its claim is taken back and printed again).
    void definirPedidosRecebidos(const QList<TPedidoRecebido>& pedidos, int repeticoesToleradas = 0);
    // Per line, one more copy for each time it is named here: a fault that hit a dispatching terminal
    // while that terminal held the line's claim (the claim is taken back and printed again).
    void definirRepeticoesPorLinha(const QList<TPedidoRecebido>& linhas);
    // The fiscal documents the terminals filed, their devices issued and their authorities
    // authorised (one entry per file, answer or note; those of one key are merged). Each live one must
    // be on exactly one sale, written back or pending (an NFC-e's key, or the device session of a
    // CF-e on its terminal's sale); no sale may hold or have made two, nor be closed without a
    // fiscal document while one of its own exists; each one's products and total are its closed
    // sale's.
    void definirDocumentosFiscais(const QList<TDocumentoFiscal>& documentos);
    // Without printers' records (a run with no kitchen) the kitchen invariants that need them are
    // left out; the claims are still checked.
    void dispensarPedidosRecebidos();

    QList<TInvariante> Verificar();

    static bool AlgumaViolacao(const QList<TInvariante>& resultado);
    // One line per invariant ("nome: N verificados, M violações"), each violation's rows below it.
    static QString Relatorio(const QList<TInvariante>& resultado);

private:
    plat::Conexao& m_conexao;
    QList<TPedidoRecebido> m_pedidos;
    QList<TPedidoRecebido> m_repeticoesPorLinha;
    int m_repeticoes = 0;
    bool m_comPedidos = false;
    QList<TDocumentoFiscal> m_documentos;
    bool m_comDocumentos = false;
};

}  // namespace carga
