#pragma once
// A closed sale made a CF-e on the terminal's SAT or MF-e device: the sale read back from the
// database, the request filled and sent, the authorised CF-e written back to the sale and printed;
// a sale's CF-e cancelled, or its device session looked up. One object per operation.
//
// One CF-e per sale however often the closing is retried: the sale's session lock is held until the
// write-back commits (never while printing); a sale that has its CF-e sends nothing; the sale
// command's session is put on the sale, in its own committed statement, before the device gets the
// command, so a CF-e whose answer or write-back was lost is looked up by that session and finished by
// the sale's next issue instead of being issued again.
//
// The program never forgets a CF-e it has seen for a sale's pending session (cfe_sessao_venda), while
// the device keeps only its last sessions' answers: that CF-e settles the session on every terminal.
// The sale takes it when its closing is that CF-e's (items, subtotal adjustments and payments); else
// the session's own device cancels it while it still can (its last sale, within 30 minutes of issue)
// and the sale goes on, or nothing goes on and the cashier is told how to close the sale on it. A
// device answering that it has no such session is believed only when it is the device the command
// went to (cfe_serie_pendente).
#include "ObjetoJSON.h"

#include <Decimal.h>

#include <QDateTime>
#include <QList>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace plat {
class Conexao;
class Consulta;
}
namespace vovCFe {
class TCFe;
}
class AutorizarCFe;
class CancelarCFe;
class TTravaSessao;

// The wall time, in milliseconds, of each stage of this process's last issue, for the benchmark;
// `dispositivo` is the part of the exchange spent inside the device library's calls.
struct TTemposCFe {
    double carga = 0, montagem = 0, troca = 0, gravacao = 0, impressao = 0, dispositivo = 0;
};
TTemposCFe& TemposCFe();

// Halves away from zero, to `casas` decimals.
plat::Decimal ArredondarValor(int casas, const plat::Decimal& valor);

class GerarCFe {
public:
    // On the connection given, else the program's main one.
    explicit GerarCFe(plat::Conexao* conexao = nullptr);
    ~GerarCFe();
    GerarCFe(const GerarCFe&) = delete;
    GerarCFe& operator=(const GerarCFe&) = delete;

    // True when the sale has its authorised CF-e (issued now, recovered from its session, or issued
    // before); a receipt that failed then only says so. False with codigoRet and mensagem otherwise:
    // the route's refusal (codigoRet 0), the device's, a CF-e the sale could not take, a write-back
    // that failed. Errors of the device start or the POS printer before anything was sent raise.
    bool Autorizar(int Ven_001, int Emp_001);
    // The sale's pending session only, as Autorizar resolves it, and nothing sent when it is free: 1
    // the sale has its CF-e (the one the session made, written back and printed now, or one it had
    // already), 0 no CF-e is pending for it (no session, the device never made that sale, or the CF-e
    // it made that the closing does not match was cancelled: the session is cleared), -1 not resolved
    // now (codigoRet and mensagem: the device did not answer, another terminal's device holds the
    // session, or a CF-e the closing does not match could not be cancelled). Raises as Autorizar does.
    int ResolverPendente(int Ven_001, int Emp_001);
    // True when the device cancelled the sale's CF-e; its key, session and serial are then stored.
    bool Cancelar(int Ven_001, int Emp_001);
    // Shows the device's answer for the sale's session; the result carries no meaning.
    bool Consultar(int Ven_001, int Emp_001);

    QString mensagem;
    int codigoRet = -1;

    // The sale request of the last Autorizar that got as far as building it.
    TObjetoJSON pedido;

    // How long to wait for another terminal issuing the same sale.
    std::chrono::milliseconds esperaTrava{60000};

private:
    struct Venda;
    struct Emissao;
    struct Visto;
    struct Pendente;
    // Autorizar's body: 1 the sale has its CF-e, 0 (only when !emitir) the sale has none pending,
    // -1 a failure. A CF-e cancelled on the way has its receipt printed once the sale is let go.
    int Emitir(int Ven_001, int Emp_001, bool emitir);
    int EmitirSobTrava(bool emitir, std::unique_ptr<CancelarCFe>& cancelado);
    // The sale's four reads, put in a round trip by the caller and read once open.
    struct Leitura;
    void DefinirLeitura(Leitura& l);
    void LerVenda(Leitura& l, Venda& v);
    void Preparar(AutorizarCFe& b, const Venda& v);
    // The pending session, and the CF-e held for it, as the database has them now: the query put in
    // a round trip by the caller, and read once open.
    void DefinirPendente(plat::Consulta& s);
    Pendente LerPendente(const plat::Consulta& s, QString& tipo, QString& chave);
    // The sale's lock tried, then under it the pending session and the sale, in one round trip; a lock
    // another terminal holds is waited for, and those read again under it. False when it was not got.
    bool LerSobTrava(TTravaSessao& trava, Leitura& l);
    // The pending session settled: 1 the sale's CF-e (in `e`), 0 the session is free (cleared),
    // -1 a failure (codigoRet and mensagem set).
    int ResolverSessao(AutorizarCFe& b, Pendente& p, Emissao& e, std::unique_ptr<CancelarCFe>& cancelado);
    // The CF-e that the closing does not match, cancelled on its device: 0 cancelled (the session
    // cleared), -1 not (mensagem says how to close the sale on it).
    int CancelarVisto(Pendente& p, const vovCFe::TCFe& cfe, std::unique_ptr<CancelarCFe>& cancelado);
    // The held CF-e's cancellation whose answer was lost, looked up: 1 it was made (recorded, the
    // session cleared), 0 it never was, -1 not known now.
    int ResolverCancelamento(Pendente& p);
    // True when the closing read now is that CF-e's.
    bool Confere(const AutorizarCFe& b, const vovCFe::TCFe& cfe) const;
    // The sale command's session drawn and marked on the sale; raises when the sale is not there.
    int MarcarSessao();
    // The write-back's statements, sent together by GravarRetorno. A writer given one puts its
    // statements in it; without one it runs them at once.
    using Lote = std::vector<std::unique_ptr<plat::Consulta>>;
    void LimparSessao(Lote* lote = nullptr);
    void InserirVisto(int sessao, const Visto& visto, Lote* lote = nullptr);
    // The CF-e seen, in a transaction of its own, when nothing else is decided with it.
    void GuardarVisto(int sessao, Visto& visto);
    void MarcarCancelamento(const QString& chave, int sessao);
    // The cancellation and the session's clearing, in one transaction.
    void GravarCancelamento(const QString& chave, const QString& chaveCancelamento, int sessao);
    // Both updates, the CF-e seen (when it is new) and the marker's clearing, in one transaction;
    // the sale's lock, when given, goes back with the COMMIT.
    // `lido`, when given, is the CF-e already read from those bytes, which is then not read again.
    void GravarRetorno(const Venda& v, const Emissao& e, Visto* visto, TTravaSessao* trava = nullptr,
                       const vovCFe::TCFe* lido = nullptr);
    void AtualizarSituacaoCFe(const QString& chaveAut, const QString& chaveCanc, const QString& serie, int sessao, int nCFe,
                              const QDateTime& emissao, Lote* lote = nullptr);
    void AtualizarDadosVendaCFe(const QString& xml, const Venda& v, const QString& tipo_fiscal, Lote* lote = nullptr,
                                const vovCFe::TCFe* lido = nullptr);

    plat::Conexao* m_conexao;
    int iVen_001 = 0;
    int iEmp_001 = 0;
};
