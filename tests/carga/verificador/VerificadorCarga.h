#pragma once
// What a load run must leave behind, read back from the database and from the kitchen printers'
// records once every terminal has stopped: unique keys and numbers, every kitchen order printed once,
// money and stock that add up, no sale half closed. Each invariant gives the number of rows it looked
// at and, on a violation, the rows that show it.
#include <Decimal.h>

#include <QList>
#include <QString>
#include <QStringList>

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
    // The keys of the fiscal documents the terminals filed or their devices issued (one per file or
    // answer; 44 digits each): each must be on exactly one sale, written back or pending (an NFC-e's
    // key, or the device session of a CF-e, `sessoes` beside the keys, 0 for none).
    void definirDocumentosFiscais(const QStringList& chaves, const QList<int>& sessoes = {});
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
    QStringList m_documentos;
    QList<int> m_sessoes;
    bool m_comDocumentos = false;
};

}  // namespace carga
