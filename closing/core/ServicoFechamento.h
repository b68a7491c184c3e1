#pragma once
// The closing of a sale as a service, without a screen: one entry point, Confirmar, takes the sale and
// its payment lines (the service's own, kept by the caller) and a request (TPedidoFechamento), and
// runs the whole road of "Confirma": what earlier closings of the sale left, the amount and change
// rules, the on-account checks, the route, the closing's records, the fiscal document and the
// completion, or the compensation, and says what happened. The fiscal generators, the question seam
// (plat::PerguntarSimNao, plat::MostrarMensagem), the questions the screen answers
// (IPerguntasFechamento) and the program's clock are its collaborators. The table, tab, counter and
// delivery closings all call it, each with its own policy; the screens ask before and show after.
#include "GeradoresFiscais.h"
#include "ItensVenda.h"
#include "ParcelasPagamento.h"
#include "Venda.h"

#include <Decimal.h>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class TTravaSessao;

namespace plat {
class Conexao;
class Consulta;
}

namespace fechamento {

// The sale header record (cdsVendaMesa): the sale's model, read once, then kept in memory for the life
// of the screen.
using TVendaMesa = venda::TVenda;

// The sale's header as the closing screens show it (venda::LerVenda's header); false, with nothing
// changed, when the sale has no active item.
bool LerVendaMesa(TVendaMesa& v, int emp, int id_venda, plat::Conexao* conexao = nullptr);

// One live item of the sale, for the stock exits of the completion.
struct TItemFechamento {
    int mat_001 = 0;
    int ite_001 = 0;
    int id_setor = 0;
    plat::Decimal quantidade;
    plat::Decimal total;
};

// A payment form as the on-account rules read it.
struct TFormaFiado {
    bool b_fiado = false;
    int dias = 0;
    int sfi_codigo = 0;
    QString for_002;
};
TFormaFiado FormaPagamentoFiado(plat::Conexao* c, int id_formapgto);
// A line of a store-credit form picked from "Outra" (not the "A receber" button) with its own receivable.
bool ReceberAParte(const TParcelaPagamento& p, const TFormaFiado& f);
// A statement with named parameters on the connection; the rows it changed.
int ExecutarFechamento(plat::Conexao* c, const QString& sql, const QVariantMap& parametros);
// "A venda foi alterada em outro terminal. ..."
extern const QString kVendaAlteradaFechamento;
// "Esta venda está sendo fechada em outro terminal. ..."
extern const QString kFechandoEmOutroTerminal;
// Overdue receivables of the customer: the sale closing's question, and the delivery closing's.
extern const QString kPerguntaContasAtraso;
extern const QString kPerguntaContasAtrasoDelivery;

// ---------------------------------------------------------------------------------------------------
// The closing's rules, their refusals as values: nothing is written, nothing is shown

// The amount and the change of a closing: the payment line that gives the change, or why the lines
// cannot close the sale. The change comes from the first cash line; with `troco_todas_formas`
// (empresas.b_permite_troco_todas_formas) from the first line above it when there is no cash line
// large enough.
struct TTrocoFechamento {
    int linha_troco = -1;  // -1: no change
    QString recusa;        // not empty: refused, with this message
};
TTrocoFechamento VerificaPagamentos(const TVendaMesa& v, const QList<TParcelaPagamento>& linhas, bool troco_todas_formas);

// The customer's record refuses an on-account sale (in observation, inactive, in the SPC, blocked):
// the message; empty when it does not.
QString RecusaCadastroCliente(plat::Conexao* c, int id_cliente);
// The customer has an open receivable due before now.
bool ClienteEmAtraso(plat::Conexao* c, int id_cliente);
// The customer's credit does not cover `valor`: the message with the balance and the limit; empty
// when it does.
QString RecusaCreditoCliente(plat::Conexao* c, int id_cliente, const QString& nome_cliente, const plat::Decimal& valor);

// The change handed to a waiter or a courier: offered when there is change and the screen offers it
// (the question through the seam); on Yes `quem` names who takes it (0: nobody, nothing written) and
// its trocogarcom row is written on the sale's register.
void CederTroco(plat::Conexao* c, const TVendaMesa& v, const QString& pergunta, const std::function<int()>& quem);
// "Deseja ceder o troco de RS 2,50 ao garçom?" and the courier's.
QString PerguntaTrocoGarcom(const plat::Decimal& troco);
QString PerguntaTrocoEntregador(const plat::Decimal& troco, const QString& entregador);

// ---------------------------------------------------------------------------------------------------
// One "Confirma"

// How the closing's records and its completion are committed.
enum class TTransacoesFechamento {
    // Without a fiscal document (and none pending to look up) nothing stands between the records and
    // the completion, so both are one transaction, run again after a deadlock unless instalments were
    // taken; with one, two transactions under the sale's closing lock. The table, tab and counter
    // closings.
    UmaSemDocumento,
    // Two transactions under the sale's closing lock on every route: the delivery closing.
    SempreDuas,
};

// The questions the road asks on its way, answered by the screen (a dialog each), never while a
// transaction is open. Each answers "no" (or leaves things as they are) unless the screen says
// otherwise; without them the request's own values answer.
class IPerguntasFechamento {
public:
    virtual ~IPerguntasFechamento() = default;
    // An on-account closing without a customer: the customer search (the sale takes the one chosen).
    virtual void BuscaCliente() {}
    // The customer has overdue receivables and the cashier goes on: a supervisor holding
    // b_libera_venda_conta_atraso confirms.
    virtual bool LiberaContaAtraso() { return false; }
    // The instalments of the on-account part (`valor`; with `condicao` the budget's payment condition
    // `id_condicao`): false when cancelled. The sale's customer is the one the dialog left.
    virtual bool Parcelas(int /*id_cliente*/, const plat::Decimal& /*valor*/, bool /*condicao*/, int /*id_condicao*/,
                          QList<TParcelaFiado>& /*parcelas*/)
    {
        return false;
    }
    // The route (the request's on entry) and the copies: false when no route was confirmed.
    virtual bool EscolheRota(QString& /*rota*/, int& /*vias*/) { return true; }
    // An earlier closing's records were undone, and the total they wrote over the sale's with them:
    // the sale read again (header, items, advance lines), and `itens` its live items now.
    virtual void RecarregaVenda(QList<TItemFechamento>& /*itens*/) {}
};

// What a "Confirma" needs besides the sale and its payment lines: what the screen read and chose.
struct TPedidoFechamento {
    plat::Conexao* conexao = nullptr;           // null: the main one
    IGeradoresFiscais* geradores = nullptr;     // the fiscal route's generators
    IPerguntasFechamento* perguntas = nullptr;  // null: nothing is asked
    TTransacoesFechamento transacoes = TTransacoesFechamento::UmaSemDocumento;
    bool troco_todas_formas = false;  // empresas.b_permite_troco_todas_formas
    bool controle_cliente = false;    // empresas.b_utiliza_controle_cliente: overdue receivables need a supervisor
    QString pergunta_atraso = kPerguntaContasAtraso;  // what such a customer's sale asks first
    // A budget's payment condition with instalments (the screen's temParcela): its id and the value
    // it covers.
    bool tem_parcela = false;
    int condicao_pagamento = 0;
    plat::Decimal valor_condicao;
    // The instalments of the on-account part when they are known already; otherwise they are asked.
    std::optional<QList<TParcelaFiado>> parcelas_fiado;
    QList<qint64> IdPagamentos;        // card payments announced to the MF-e
    bool b_aguarda_liberacao = false;  // the sale closes waiting for its table's release
    bool nfce_contingencia = false;
    bool sugerir_nfce_contingencia = false;
    // The route chosen ("SAT", "NFCE", "ECF", anything else the non-fiscal receipt "IMP") and the
    // receipt's copies; the questions may change both.
    QString rota = QStringLiteral("IMP");
    int vias = 1;
    QList<TItemFechamento> itens_venda;  // the live items, for the stock exits
};

// What a "Confirma" came to.
enum class TDesfecho {
    Fechado,       // closed now, on `rota`
    Retomado,      // an earlier closing of the sale was completed instead (its document existed)
    Recusado,      // a rule refused: nothing written; `mensagem` is to be shown
    Parado,        // stopped: nothing stays; a question answered No, a dialog cancelled, or the reason shown
    NaoEmitido,    // the route's document was not issued: the records were undone, the reason shown
    Alterada,      // the sale changed on another terminal meanwhile: nothing written; `mensagem`
    CaixaFechado,  // the register was closed on another terminal: nothing written; `mensagem`
};

struct TResultadoFechamento {
    TDesfecho desfecho = TDesfecho::Parado;
    QString mensagem;
    bool foco_pagamento = false;  // a refusal of the customer's record: the payment is what changes
    int id_encerravenda = 0;      // the closing completed
    // Closed or resumed: the route ("FISCAL": the document an earlier closing issued), the copies
    // asked, and whether a line was on account (a receipt for the customer's signature).
    QString rota;
    int vias = 1;
    bool fiado = false;
};

// What earlier closings of the sale left, as "Confirma" finds it before it writes a closing.
struct TPendenciasFechamento {
    // The live closing of the still-open sale whose fiscal document is on the sale (its completion
    // failed); 0: none.
    int com_documento = 0;
    // The live closings of the still-open sale without a document: cut off after their records were
    // committed and before their document was written back (or their terminal is still at it).
    QList<int> interrompidos;
    QString chave_nfce;  // the NFC-e key the sale has pending (the document may exist)
    QString terminal_nfce;  // the terminal that put it ("" for a key of an older release)
    int sessao_sat = 0;  // the SAT session the sale has pending (the CF-e may exist)
    // The fiscal-printer receipt the sale has pending (it may have been closed) and the terminal whose
    // printer holds it; set and cleared together.
    int coo_ecf = 0;
    QString terminal_ecf;
    bool cupomECFPendente() const { return coo_ecf > 0 || !terminal_ecf.isEmpty(); }
};

// What the caller does after a step that deals with an earlier closing.
enum class TRetomada {
    Seguir,    // nothing stands in the way: the closing is written (or goes on) as asked
    Concluir,  // the sale has its document now: the closing is completed on `rota`
    Parar,     // nothing more now; the message was shown
};

class TServicoFechamento {
public:
    // The sale and the payment lines stay the caller's: the screen may read both again on the way
    // (IPerguntasFechamento::RecarregaVenda), and the service reads them at each step.
    TServicoFechamento(TVendaMesa& venda, const TParcelasPagamento& linhas);
    ~TServicoFechamento();

    // The whole of "Confirma", in this order: what earlier closings of the sale left (a closing whose
    // document went out is completed, one cut off before it resumed or undone); the amount and the
    // change; the on-account checks and the instalments; the route and the copies; the records, with
    // the completion in the same transaction when no document is to be issued, else under the sale's
    // closing lock, the pending CF-e or NFC-e looked up, the document, then the completion, or the
    // records undone. The lock, when taken, is given back before it returns. Throws when a statement
    // fails (nothing of the closing stays, except after a fiscal document: the next "Confirma"
    // completes it).
    TResultadoFechamento Confirmar(const TPedidoFechamento& pedido);

    // --- collaborators and inputs of the steps (Confirmar sets them from the request) -------------------
    plat::Conexao* conexao = nullptr;          // null: the main one
    IGeradoresFiscais* geradores = nullptr;    // the fiscal route's generators
    // The instalments of the on-account part (the instalment dialog's rows), when there is one; the
    // account and the amount they add up to.
    std::optional<QList<TParcelaFiado>> parcelas_fiado;
    int conta_fiado = 0;
    plat::Decimal total_fiado;
    QList<qint64> IdPagamentos;                // card payments announced to the MF-e
    bool b_aguarda_liberacao = false;          // the sale closes waiting for its table's release
    bool nfce_contingencia = false;
    bool sugerir_nfce_contingencia = false;
    QList<TItemFechamento> itens_venda;        // the live items, for the stock exits

    // The stock exits' items of the sale's lines as the closing read them (venda::LerItens).
    static QList<TItemFechamento> ItensDaVenda(const QList<venda::TItemVenda>& linhas);

    // --- before the closing: what earlier closings of the sale left --------------------------------------
    // One query: the sale as the screen was built on it (same status), its live closings and its
    // pending fiscal markers.
    TPendenciasFechamento LerPendencias();
    // The sale's closing lock (session level, on this connection): held from before the records of a
    // closing that leaves them between two transactions until the end of the caller's click
    // (SoltaTravaFechamento) or of this service. False, with the message shown, when another terminal
    // holds it: that terminal is closing the sale.
    bool TravaFechamento();
    void SoltaTravaFechamento();
    // A closing cut off before its document was written back, on a sale still open, when no terminal
    // holds the sale's closing lock. With an NFC-e key or a SAT session pending it is resumed on that
    // route: the generator looks the document up and issues it only when it does not exist (Concluir,
    // with id_encerravenda and `rota`: the caller completes it); when that fails it is undone (Parar).
    // An NFC-e key another terminal put is left to that terminal, which alone has the note's file:
    // nothing is written (Parar, the terminal named). A pending fiscal-printer receipt is resumed on
    // "ECF" the same way, and left to the terminal whose printer holds it; when the resume fails with
    // the receipt still pending, the records stay for the next "Confirma" (their payments may be on
    // a closed receipt).
    // Without either no document can exist for it, and it is undone (Seguir: the new closing is
    // written). Earlier leftovers of the same kind are undone with it.
    TRetomada RetomaInterrompido(const TPendenciasFechamento& p, QString& rota);
    // After the records, before the document of another route: the sale's pending SAT session (a
    // CF-e whose answer was lost) is looked up on the device. Seguir: none is pending; Concluir: that
    // CF-e is the sale's document, written back (the caller completes on "SAT"); Parar: not resolved
    // now, message shown (the caller undoes the records).
    TRetomada ResolveSessaoSAT(const QString& rota, int sessao);
    // The same for the sale's pending NFC-e key (a note whose answer was lost) before a closing on
    // another route: Concluir when that note is the sale's document (the caller completes on "NFCE").
    TRetomada ResolveChaveNFCe(const QString& rota, const QString& chave);

    // --- the steps, in Confirmar's order (a test may stop between two, as a terminal cut off would) ------
    // The closing's records in one transaction; false (nothing written) when the sale changed on
    // another terminal. The instalments written are taken (parcelas_fiado is emptied).
    bool GravaFechamento(int linha_troco);
    // The fiscal issue of the route ("SAT", "NFCE", "ECF", anything else non-fiscal); false on failure.
    bool EmiteFiscal(const QString& rota);
    // The completion's writes in one transaction (retried on a deadlock; joined with the caller's
    // transaction, the caller runs the whole of it again); throws on failure.
    void ConcluiFechamento(const QString& rota);
    // Removes the records of this closing and restores the sale as read before it.
    void DesfazFechamento();

    // --- what the steps leave --------------------------------------------------------------------------
    int id_encerravenda = 0;  // the closing id of the closing being written
    // The sale's values as the closing found them, for the compensation to put back.
    struct TVendaAnterior {
        QVariant ven_009, cpf_cliente, cli_001, nome_cliente, valor_couvert_m, valor_couvert_f;
    } anterior;
    int id_movimento_cliente = 0;
    int cliente_fiado = 0;

private:
    // Removes the records of closings of this sale written by another run (cash entries, lines,
    // closings; with `tudo` also the sale's unpaid receivables and its on-account movements), and
    // puts back the sale's total as an open sale has it; in one transaction, under the sale's row.
    // False (nothing changed) when the sale is no longer open or got a document meanwhile.
    bool DesfazGravados(const QList<int>& fechamentos, bool tudo);
    // After a failed issue on the fiscal printer: true, with the reason shown, when the sale still has
    // its receipt pending (the printer may have closed it with these records' payments), so the records
    // stay for the next "Confirma" to resume.
    bool CupomECFMantido();

    TVendaMesa& cdsVendaMesa;
    const TParcelasPagamento& cdsParcelasPagamentos;
    std::unique_ptr<TTravaSessao> m_trava;
};

}  // namespace fechamento
