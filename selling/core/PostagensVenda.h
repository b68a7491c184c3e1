#pragma once
// Money postings and the cancellation of a sale: cash-register items and their reversal, bank and
// customer accounts, the customer's credit, small sale routines and the promotional discount of a line.
// Everything runs for the logged-in company and user (Projeto) on the main connection unless another
// is given. Each routine that writes more than one row is one transaction, joined with the caller's
// when one is open on the connection.
#include <Abortar.h>
#include <Decimal.h>

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

namespace plat {
class Conexao;
}

// What a fiscal route left pending on an unwritten sale, as the cashier is told of it ("um CF-e pendente
// no SAT (sessão 75)", ...): a document that may exist for the sale, which only the sale's closing
// settles. Empty when there is none, or when the sale holds its document already.
QString DocumentoFiscalPendente(plat::Conexao& conexao, int id_empresa, int id_venda);

// Cancels a recorded sale and undoes what it wrote: its receivables and their open instalments, its
// closing, its cash items (in registers still open), its stock movements (each one by the opposite
// movement in the sector it used, ingredients included) and its customer-account debits, as the three
// flags ask. With tipo_venda "M" the sale's table is opened again with a new sale that takes over the
// lines and the stock movements. A blank justification is asked for; none given: message, false,
// nothing written. On a database error nothing of the cancellation stays and the error goes on.
// A sale already cancelled is refused (message, false), and so is one with a fiscal document pending
// (DocumentoFiscalPendente): cancelled, it would leave that document behind. A caller that must see the sale in some state
// gives `condicao`: it runs under the sale's row lock, before anything is written, and when it is
// false nothing is written, nothing is shown and the result is false.
bool InativarVenda(int id_venda, int id_usuario_cancelamento, const QString& justificativa,
                   bool estornar_conta_cliente, bool estornar_estoque, bool estornar_caixa, const QString& tipo_venda,
                   plat::Conexao* conexao = nullptr,
                   const std::function<bool(plat::Conexao*)>& condicao = {});

// Writes the opposite of a cash item into its register: an exit is answered by an entry classified
// "C", an entry by an exit classified "D" ("E" for a sale entry "V"). False when the item is missing
// or its register is not open.
bool EstornarCaixaVenda(int id_caixa, int item, int id_empresa, plat::Conexao* conexao = nullptr);

// The register a cash item was meant for is no longer open (another terminal closed it): the item is
// not written, and the caller's transaction must not go on with it.
class ECaixaNaoAberto : public plat::Erro {
public:
    explicit ECaixaNaoAberto(int id_caixa);
};

// Inserts one cash item into the register of the logged-in company and returns its item number. A
// payment form, receivable, payable, closing item, closing, sale or user of 0 is recorded as none.
// Terminals sharing a register draw their item numbers one after the other, so none is lost or
// doubled; a closing takes the same turn, so an item either lands before it (and is counted) or finds
// the register closed and raises ECaixaNaoAberto ("O caixa %d não está aberto. Abra um caixa para
// continuar.").
int LancarItemCaixa(int id_caixa, int id_formapgto, const QString& tipo_movimento, int id_creceber, int id_cpagar,
                    const QString& classificacao, bool antecipado, int item_encerravenda, int id_encerravenda,
                    int id_venda, const QString& observacao, const plat::Decimal& valor,
                    plat::Conexao* conexao = nullptr, int id_usuario = 0);

// One cash item as LancarItemCaixa takes it.
struct LancamentoCaixa {
    int id_formapgto = 0;
    QString tipo_movimento;
    int id_creceber = 0;
    int id_cpagar = 0;
    QString classificacao;
    bool antecipado = false;
    int item_encerravenda = 0;
    int id_encerravenda = 0;
    int id_venda = 0;
    QString observacao;
    plat::Decimal valor;
    int id_usuario = 0;
};

// Inserts the items into the register as LancarItemCaixa does one by one, in that order, by one
// statement: their numbers follow one another, and are returned in that order. Nothing is written
// when the list is empty; when the register is not open none of them is (ECaixaNaoAberto).
QList<int> LancarItensCaixa(int id_caixa, const QList<LancamentoCaixa>& itens, plat::Conexao* conexao = nullptr);

// The advisory lock a register's cash items are drawn under; a closing takes it too.
void TravarItensCaixa(plat::Conexao& conexao, int id_empresa, int id_caixa);

// Posts to a bank account and moves its balance: up for "E", down for any other type. A payable or
// receivable of 0 is recorded as none. Returns the key of the movement written.
int MovimentarContaCorrente(int id_empresa, int id_contacorrente, int id_usuario, const plat::Decimal& valor,
                             const QString& tipo_movimento, const QString& observacao, const QDateTime& data,
                             int id_cpagar, int id_creceber, plat::Conexao* conexao = nullptr);

// Posts to a customer's store-credit account and moves the balance (up for "E", down otherwise). With
// `receber`, a debit ("S") raises a receivable due at once for the sale, and a credit ("E") cancels the
// sale's receivables that are neither settled nor already cancelled. A sale or account of 0 is none.
void MovimentarContaCliente(int id_empresa, int id_cliente, int id_usuario, const plat::Decimal& valor,
                            const QString& tipo_movimento, const QString& observacao, const QDateTime& data,
                            int id_venda, bool receber, int id_conta, bool lancamento_manual,
                            plat::Conexao* conexao = nullptr);

// False when the customer does not exist (the outputs are left alone). Otherwise the outputs get the
// balance and the limit; a customer under a credit limit may take `valor` only while balance - valor
// stays at or above -limit; one without a limit always may.
bool VerificarLimiteCredito(plat::Decimal& saldo, plat::Decimal& limite, int id_cliente, int id_empresa,
                            const plat::Decimal& valor, plat::Conexao* conexao = nullptr);

// Marks the sale pre-closed (21) by the logged-in user at the server's time, while its row, held for
// the check, is still open (8) or pre-closed (21: a reprinted bill). Otherwise (another terminal
// closed or cancelled it meanwhile) nothing is written, the user is told, and the result is false.
bool PreFecharVenda(int id_venda, plat::Conexao* conexao = nullptr);
// The total of the sale's live lines; 0 when not above 0.
plat::Decimal TotalItensVenda(int id_venda, plat::Conexao* conexao = nullptr);
// Whether the sale has receivables (cancelled ones count).
bool VendaPossuiRecebimentos(int id_venda, plat::Conexao* conexao = nullptr);

struct DescontoItem {
    plat::Decimal desconto;
    plat::Decimal total;
};
// The discount of `percentual` on (unit price x quantity + addition) and the line's total, both in
// cents (halves to the even cent). The discount is then moved by the cent or so that makes the total a
// whole-cent unit price times the quantity. A quantity of 0 gets no such correction.
DescontoItem CalcularDescontoItem(const plat::Decimal& preco_unitario, const plat::Decimal& quantidade,
                                  const plat::Decimal& acrescimo, const plat::Decimal& percentual);

// The percent of the first active promotion (by id) of the company for the category or the product,
// running on the database server's weekday for the sale type ("M" table, "C" tab, "D" delivery,
// "B" counter, anything else PDV). False, with `percentual` left alone, when there is none.
bool BuscarDescontoPromocao(const QString& tipo_venda, int id_categoria, int id_produto, plat::Decimal& percentual,
                            plat::Conexao* conexao = nullptr);
