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
#include "ObjetoJSON.h"

#include <Decimal.h>

#include <QDateTime>
#include <QList>
#include <QString>
#include <chrono>

namespace plat {
class Conexao;
}
class AutorizarCFe;

// The wall time, in milliseconds, of each stage of this process's last issue, for the benchmark.
struct TTemposCFe {
    double carga = 0, montagem = 0, troca = 0, gravacao = 0, impressao = 0;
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
    // already), 0 no CF-e is pending for it (no session, or the device never made that sale: the
    // session is cleared), -1 not resolved now (codigoRet and mensagem: the device did not answer, or
    // its CF-e does not match the sale's closing). Raises as Autorizar does.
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
    // Autorizar's body: 1 the sale has its CF-e, 0 (only when !emitir) the sale has none pending,
    // -1 a failure.
    int Emitir(int Ven_001, int Emp_001, bool emitir);
    void CarregarDadosVenda(Venda& v);
    void Preparar(AutorizarCFe& b, const Venda& v);
    // The pending session looked up: 1 the sale's CF-e (in `e`), 0 the session is free (cleared),
    // -1 a failure (codigoRet and mensagem set).
    int ResolverSessao(AutorizarCFe& b, int sessao, Emissao& e);
    void MarcarSessao(int sessao);
    void LimparSessao();
    // Both updates and the marker's clearing, in one transaction.
    void GravarRetorno(const Venda& v, const Emissao& e);
    void AtualizarSituacaoCFe(const QString& chaveAut, const QString& chaveCanc, const QString& serie, int sessao, int nCFe,
                              const QDateTime& emissao);
    void AtualizarDadosVendaCFe(const QString& xml, const Venda& v, const QString& tipo_fiscal);

    plat::Conexao* m_conexao;
    int iVen_001 = 0;
    int iEmp_001 = 0;
};
