#pragma once
// Payables: the bills owed to suppliers, one cpagar row per instalment (4 open, 7 paid, 2 cancelled).
// The rules the payables screens call: the instalments of a new bill, the list's filter and display
// status, the inclusion, edit, cancellation, payment and reversal, each write one transaction.
// Everything runs for the logged-in company (Projeto) on the main connection unless another is given.
#include <Abortar.h>
#include <Decimal.h>

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace plat {
class Conexao;
class Consulta;
}

namespace cpagar {

// The eight kinds of a bill by their code 0 to 7; any other code shows as "Não informado".
const QStringList& Especies();
QString EspecieTexto(int especie);
// The display status 0 "PAGO", 1 "VENCIDO", 2 "VENCE HOJE", 3 "PENDENTE", 4 "CANCELADO".
QString StatusTexto(int cod_status_pag);
// The SQL of that status for the cpagar row aliased `alias`, against the date bound to :hoje.
QString SQLStatus(const QString& alias = QStringLiteral("c"));

// One instalment being prepared on the inclusion form.
struct TParcelaPagar {
    QDate data_vencimento;
    QString documento;
    int especie = 0;
    plat::Decimal valor;
    QString descricao;
    int nro_parcela = 0;
};

// The bill's value split into `quantidade` instalments, one a month after the issue date (the day
// kept, clamped to the month's end), documented "nota/n" (just n without a note); the last one takes
// the rounding difference so that they add up to the bill.
QList<TParcelaPagar> GerarParcelas(const QDate& emissao, const QString& nota, int especie, const plat::Decimal& valor,
                                   int quantidade, const QString& historico);

struct TContaPagarInclusao {
    int id_fornecedor = 0;
    int id_conta = 0;
    QDateTime data;
    int nota = 0;
    plat::Decimal valor_nota;
    int id_usuario = 0;
    QByteArray imagem;  // the bill's picture, stored on each instalment; empty for none
};

// The picture of a bill as the inclusion accepts it: at most this many bytes, of a known image format.
constexpr qsizetype kTamanhoMaximoImagem = 5 * 1024 * 1024;
// An empty text when the picture can be stored, else the reason.
QString VerificarImagem(const QByteArray& imagem);

// Inserts every instalment of the bill, in order, in one transaction; their keys in that order.
QList<int> IncluirContasPagar(const TContaPagarInclusao& conta, const QList<TParcelaPagar>& parcelas,
                              plat::Conexao* conexao = nullptr);

// The list's filter as its controls give it.
struct TFiltroContasPagar {
    enum Data { Lancamento, Vencimento, Pagamento, Cancelamento };
    enum Texto { Nota, Documento, Historico };
    enum Situacao { NaoPagas, Vencidas, Pagas, Canceladas, Todas };
    bool intervalo = false;
    int coluna_data = Lancamento;
    QDate inicio;
    QDate fim;
    int campo_texto = Nota;
    QString texto;
    int situacao = NaoPagas;
    int id_fornecedor = 0;
    int id_conta = 0;
};

// The list query with the filter's conditions (every value bound by VincularFiltro), ordered by due
// date. Its columns: the instalment's, fornecedor, conta_desc, especie_desc, cod_status_pag and the
// paying and cancelling users' names.
QString SQLContasPagar(const TFiltroContasPagar& filtro);
void VincularFiltro(plat::Consulta& q, const TFiltroContasPagar& filtro, const QDate& hoje);
// The report's header line.
QString InfoFiltro(const TFiltroContasPagar& filtro);
QString SituacaoTexto(int situacao);
QString DataTexto(int coluna_data);

// Cancels the instalments among the ids that are neither paid nor cancelled already; the rows changed.
int CancelarContasPagar(const QList<int>& ids, int id_usuario, plat::Conexao* conexao = nullptr);

// Another terminal paid, cancelled or changed an instalment meanwhile: nothing was written.
class EContaAlterada : public plat::Erro {
public:
    explicit EContaAlterada(const QString& mensagem);
};

// The payment of one instalment as the payment form holds it.
struct TPagamentoConta {
    int id_cpagar = 0;
    int id_conta = 0;
    QString descricao;
    plat::Decimal valor;
    plat::Decimal valor_desconto;
    plat::Decimal valor_acrescimo;
    plat::Decimal valor_pago;
    QDateTime data_pagamento;
};

// Where the money goes out: the open cash register with a payment form, or a bank account.
struct TOrigemPagamento {
    bool caixa = false;
    int id_caixa = 0;
    int id_formapgto = 0;
    int id_contacorrente = 0;
    QString observacao;
    int id_usuario = 0;
};

// Amount paid typed on an instalment: the discount or interest it makes. False when it is negative.
bool AjustarValorPago(TPagamentoConta& p, const plat::Decimal& valor_pago);
// A discount or interest typed: the amount paid it makes. False when it is out of range (a discount
// below 0 or above the value, interest below 0).
bool AjustarDesconto(TPagamentoConta& p, const plat::Decimal& desconto);
bool AjustarAcrescimo(TPagamentoConta& p, const plat::Decimal& acrescimo);

// Pays the instalments in one transaction: each is locked and must still be open, else EContaAlterada
// ("Uma ou mais contas foram alteradas por outro usuário. Nenhum pagamento foi feito."); then one cash
// item or bank movement per instalment and the instalments written paid.
void PagarContas(const QList<TPagamentoConta>& contas, const TOrigemPagamento& origem, plat::Conexao* conexao = nullptr);

// Reverses the payments of the instalments in one transaction, each locked and still paid with the
// links read: a bank payment returns to its account, a payment of the open register gets its
// opposite item, one of an earlier register an entry in the open one (id_caixa_aberto; 0 for none,
// which refuses cash payments). EContaAlterada when one changed meanwhile; nothing is written then.
// Returns how many were reversed (an instalment marked paid without either link stays as it is).
int EstornarContas(const QList<int>& ids, int id_caixa_aberto, int id_usuario, const QDateTime& agora,
                   plat::Conexao* conexao = nullptr);

}  // namespace cpagar
