#pragma once
// Nothing a person did was lost: the operations the load's terminals logged, held against the
// database once every terminal has stopped. Each confirmed operation (its transaction committed) must
// be there; each that reported an error must have left nothing. An operation whose connection died
// under it (the commit may or may not have happened) or that was in flight when its terminal was
// killed is counted, not judged: the other invariants check that it left whole rows or none.
#include "VerificadorCarga.h"

#include <QList>
#include <QString>

namespace carga {

struct TOperacaoCarga {
    int terminal = 0;
    int geracao = 0;  // the terminal's start it ran in
    int seq = 0;      // its order within that start
    QString estado;   // "OK", "ERRO", "INCERTO", or "I" (started, never finished: killed)
    QString tipo;     // abertura, item, envio, prefechamento, fechamento, cancelamento, caixa, turno, despacho,
                      // juncao, transferencia
    // The sale's key (ven_001); "register/item" of a cash movement; "main<joined" of a join;
    // "origin>destination:note" of a line moved.
    QString chave;
    QString marca;    // the note the operation wrote (items, cash movements)
    QString assinatura;  // what was drawn, the same in every run of one seed
    qint64 micros = 0;
    int tentativas = 0;
    QString detalhe;
    QString ponto;    // the pause point a fault was aimed at, when the terminal paused in this operation
};

// Reads one terminal's log (TerminalCarga's lines); the started line and its outcome become one
// operation, in the log's order.
QList<TOperacaoCarga> LerLogTerminal(const QString& caminho, int terminal);

class TVerificadorOperacoes {
public:
    explicit TVerificadorOperacoes(plat::Conexao& conexao);
    // "operacoes.confirmadas" and "operacoes.falhas"; then "operacoes.interrompidas": each operation
    // whose connection died under it or that was in flight when its terminal was killed, listed with
    // the state it left (whole or nothing; a piece of it is a violation).
    QList<TInvariante> Verificar(const QList<TOperacaoCarga>& operacoes);

private:
    plat::Conexao& m_conexao;
};

}  // namespace carga
