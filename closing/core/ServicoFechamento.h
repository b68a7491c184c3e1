#pragma once
// The closing of a sale as a service, without a screen: the payment lines and the sale's header in,
// the fiscal generators, the question seam (plat::PerguntarSimNao, plat::MostrarMensagem) and the
// program's clock as its collaborators; the closing's records in one transaction, the fiscal issue,
// the completion and the compensation as its methods. The closing screens fill it and call it; the
// same rows, in the same transactions, with the locks in the same order, come out either way.
#include "GeradoresFiscais.h"
#include "ParcelasPagamento.h"

#include <Decimal.h>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace plat {
class Conexao;
class Consulta;
}

namespace fechamento {

// The sale header record (cdsVendaMesa): read once, then kept in memory for the life of the screen.
struct TVendaMesa {
    int id_venda = 0;
    int nro_venda = 0;
    int sit_001 = 0;  // the status the screen was built on
    int cod_venda = -1;
    QString tipo_venda;
    int id_mesa = 0;
    int nro_mesa = 0;
    QString descricao_mesa;
    QString nro_nome_mesa;
    QString obs_mesa;
    QDateTime data_abertura;
    plat::Decimal valor_venda;
    plat::Decimal valor_tx;
    plat::Decimal couvert_m;
    plat::Decimal couvert_f;
    int nro_couvert_m = 0;
    int nro_couvert_f = 0;
    int nro_pessoas = 0;
    plat::Decimal desconto;
    plat::Decimal desconto_percent;
    plat::Decimal total_pago;
    plat::Decimal total_pago_antecipado;
    plat::Decimal valor_restante;
    plat::Decimal valor_troco;
    QString cpf_cliente;
    QVariant cli_001;  // null: no customer
    QString nome_cliente;
    int id_caixa = 0;
    int numero_cupom = 0;
    int id_orcamento = 0;
    int id_formapgto_orcamento = 0;
    int nro_itens = 0;
    plat::Decimal total_itens;
    plat::Decimal valor_desconto_itens;
    QString usu_002;
    QString nome_vendedor;
    QString nome_vendendor;
    // Calculated (cdsVendaMesaCalcFields).
    plat::Decimal total_couvert;
    plat::Decimal valor_total_venda;
    plat::Decimal valor_pessoa;
    plat::Decimal valor_pessoa_total;
    QDateTime data_atual;
};

// Reads the sale's header of the company as the closing screens show it (the counts, the total and the
// first waiter from its active items, the customer's CPF and name when the sale has none of its own);
// false, with nothing changed, when the sale has no active item. Only the fields it reads change:
// the discount, the cover prices, the service charge and the payments stay as they were.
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

class TServicoFechamento {
public:
    // The sale and the payment lines stay the caller's; the service reads them at each step.
    TServicoFechamento(TVendaMesa& venda, const TParcelasPagamento& linhas);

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

    // The items of a query with id_produto, nro_item, id_setor, qtdevenda and valor_total (left on its
    // first row).
    static QList<TItemFechamento> ItensDaConsulta(plat::Consulta& q);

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
    TVendaMesa& cdsVendaMesa;
    const TParcelasPagamento& cdsParcelasPagamentos;
};

}  // namespace fechamento
