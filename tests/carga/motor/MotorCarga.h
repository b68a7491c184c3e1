#pragma once
// The load driver: N terminal processes (TerminalCarga) on one database for a bounded time, each on
// its own program folder, two of them dispatching kitchen orders to loopback TCP printers that record
// every job. With faults on, at random moments a terminal is killed (SIGKILL) or its backend ended
// (pg_terminate_backend), and it is started again on its folder. Half of the faults are aimed: the
// driver arms one of the terminal's pause points inside a transaction (a closing's, a cancellation's,
// a join's, a transfer's, the kitchen dispatch's) and strikes when the terminal stops there. The
// database server is restarted as many times as asked, spread over the run. A fault that hits a
// dispatching terminal first reads the kitchen lines it holds: each may print once more. At the end
// the kitchen's last orders are printed, and the checkers read the database, the printers' records,
// the terminals' logs and the fiscal documents in their folders.
#include "OperacoesCarga.h"
#include "VerificadorCarga.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

namespace plat {
class Conexao;
}

namespace carga {

struct TConfiguracaoCarga {
    QString programaTerminal;  // the TerminalCarga executable
    QString servidor;
    int porta = 5432;
    QString usuario;
    QString banco;
    QString pasta;             // where the terminals' folders and logs go
    int terminais = 4;
    int segundos = 20;
    int operacoes = 0;         // a bound per terminal (0: none; the time still bounds the run)
    bool falhas = true;
    double intervaloFalhas = 1.5;  // the mean seconds between two faults
    bool falhasMiradas = true;     // half of the faults aimed at a pause point
    int reiniciosBanco = 0;        // restarts of the database server, spread over the run
    // The restart (a fast stop and a start of the server); without one every session of the run
    // is ended at once, which is what the terminals see of a restart.
    std::function<void()> reiniciarBanco;
    // The NF-e schemas' folder (nfe_v4.00.xsd): with it the closings take the NFC-e route too, each
    // terminal against a fake authority of its own. Empty: no fiscal route.
    QString esquemas;
    bool sat = false;  // the SAT route too, each terminal on a fake device of its own
    quint64 semente = 1;
};

struct TFiguraTipo {
    QString tipo;
    qint64 confirmadas = 0;
    qint64 falhas = 0;
    qint64 incertas = 0;  // cut off by a fault (the connection died under it, or its terminal)
    double porSegundo = 0;
    double p50 = 0, p95 = 0, p99 = 0;  // ms, of the confirmed ones
    qint64 tentativas = 0;             // deadlock and serialisation retries the terminals took
    QString falhaComum;                // the most frequent failure's text, with its count
};

struct TResultadoCarga {
    double segundos = 0;
    int mortes = 0;               // SIGKILLs
    int conexoesEncerradas = 0;   // pg_terminate_backend that found the backend
    int reinicios = 0;
    int quedas = 0;               // a terminal that ended by itself with an error other than a lost connection
    int miradas = 0;              // faults struck at a pause point
    int miradasPerdidas = 0;      // points armed that the terminal did not reach in time
    int reiniciosBanco = 0;
    int linhasComReserva = 0;     // kitchen lines a fault found claimed by the terminal it hit
    qint64 deadlocksServidor = 0; // pg_stat_database
    qint64 trabalhosImpressos = 0;
    QMap<QString, int> emVooNaFalha;  // the kind of operation each fault hit
    QList<TFiguraTipo> figuras;
    QList<TInvariante> invariantes;
    // Per terminal, the operations drawn and how they ended, in order ("assinatura => estado"), the
    // dispatch's runs left out: what two runs of one seed without faults must share.
    QMap<int, QStringList> operacoes;
    QStringList erros;  // the terminals' error output, when any

    bool violado() const { return TVerificadorCarga::AlgumaViolacao(invariantes) || quedas > 0; }
    QString relatorio() const;
};

// The shop the terminals sell in: company 1, a user and four tables per terminal, the catalogue
// (with a composite product, add-ons and a weighed product), payment forms, a customer on account.
void PrepararBancoCarga(plat::Conexao& conexao, int terminais);
// The record of the lines a dispatch claimed and could not print: the program puts them back as
// neither printed nor to print ('S'/'S' to 'N'/'N'), to wait until they are sent again, and nothing
// else leaves that trace. The checker tells such a line from one a send never marked. Run as the
// schema's owner (a trigger on the lines); the function writes as its owner, whoever updates the line.
QString SqlRegistroDevolucoesCarga();

TResultadoCarga ExecutarCarga(const TConfiguracaoCarga& cfg);

// What a CF-e or an NFC-e says of itself: its key, its lines' products and quantities, its total; of a
// cancellation CF-e, in `cancela`, the key it cancels.
TDocumentoFiscal LerDocumentoFiscal(const QByteArray& xml, QString* cancela = nullptr);
// The fiscal documents of one terminal's folder: the NFC-e it filed authorised or issued offline and
// those its authority told it authorised (CONF/AUTORIDADE_FALSA.autorizadas, "note\tkey" lines), the
// sale CF-e its device ever answered (the device's log of answers) and those it saved, a CF-e its
// device cancelled marked so. One made during an operation of the terminal names, through the
// operation's note, the sale in `vendaPorMarca`.
QList<TDocumentoFiscal> LerDocumentosFiscais(const QString& pasta, const QString& terminal,
                                             const QHash<QString, int>& vendaPorMarca);

// The order lines a printer's job carries, read by the note each line was entered with.
struct TLinhaImpressa {
    QString marca;
    plat::Decimal quantidade;
};
QList<TLinhaImpressa> LerTrabalhoImpressora(const QByteArray& trabalho);

}  // namespace carga
