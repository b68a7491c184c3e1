#pragma once
// The writes of an advance payment and of its reversal, each one transaction that holds the sale's
// row first: two terminals paying or reversing on one sale take their turn, a sale closed, cancelled
// or deleted meanwhile is refused, and a closing of the sale waits for them (or they for it). They
// show nothing: the dialogs tell the user. The cash entry goes to the open register Projeto.iIDCaixa.
#include <Decimal.h>

#include <QString>

namespace plat {
class Conexao;
}

namespace fechamento {

enum class TResultadoAntecipado {
    Gravado,
    VendaAlterada,   // the sale is gone or closed (1), cancelled (2) or deleted (3)
    ValorInvalido,   // not above 0
    AcimaDoSaldo,    // more than the sale's open balance at the time of the write
    JaEstornado,     // the row is no longer active (reversed on another terminal)
};

// The message the dialogs show for a refusal.
QString MensagemAntecipado(TResultadoAntecipado r);

struct TNovoPagamentoAntecipado {
    int id_venda = 0;
    int id_formapgto = 0;
    plat::Decimal valor;
    QString observacao;
    int id_usuario = 0;    // the supervisor who confirmed the list
    QString rotulo_venda;  // the sale as the cash entry's note names it
};

// The sale's total (ven_009) less its active advance payments.
plat::Decimal SaldoAbertoVenda(int id_venda, plat::Conexao* conexao = nullptr);

// Posts the cash entry and inserts the advance row pointing at it. Gravado gives the new row's key;
// AcimaDoSaldo gives the balance found under the lock in `saldo`. A database error undoes both.
TResultadoAntecipado GravarPagamentoAntecipado(const TNovoPagamentoAntecipado& pagamento, int& id_venda_pag_antecipado,
                                               plat::Decimal& saldo, plat::Conexao* conexao = nullptr);

// Marks the active row reversed by the user and posts the opposite cash entry with the row's own form,
// value and note; a row already reversed posts nothing.
TResultadoAntecipado EstornarPagamentoAntecipado(int id_venda_pag_antecipado, int id_venda, int id_usuario,
                                                 const QString& rotulo_venda, plat::Conexao* conexao = nullptr);

}  // namespace fechamento
