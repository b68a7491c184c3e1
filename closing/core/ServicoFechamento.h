#pragma once
// The closing of a sale as a service, without a screen: the payment lines and the sale's header in,
// the fiscal generators, the question seam (plat::PerguntarSimNao, plat::MostrarMensagem) and the
// program's clock as its collaborators; the closing's records in one transaction, the fiscal issue,
// the completion and the compensation as its methods. The closing screens fill it and call it; the
// same rows, in the same transactions, with the locks in the same order, come out either way.
#include "GeradoresFiscais.h"
#include "ItensVenda.h"
#include "ParcelasPagamento.h"
#include "Venda.h"

#include <Decimal.h>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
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
};

// What the caller does after a step that deals with an earlier closing.
enum class TRetomada {
    Seguir,    // nothing stands in the way: the closing is written (or goes on) as asked
    Concluir,  // the sale has its document now: the closing is completed on `rota`
    Parar,     // nothing more now; the message was shown
};

class TServicoFechamento {
public:
    // The sale and the payment lines stay the caller's; the service reads them at each step.
    TServicoFechamento(TVendaMesa& venda, const TParcelasPagamento& linhas);
    ~TServicoFechamento();

    // --- collaborators and inputs ----------------------------------------------------------------------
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
    // nothing is written (Parar, the terminal named).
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

    // --- the steps -------------------------------------------------------------------------------------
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

    TVendaMesa& cdsVendaMesa;
    const TParcelasPagamento& cdsParcelasPagamentos;
    std::unique_ptr<TTravaSessao> m_trava;
};

}  // namespace fechamento
