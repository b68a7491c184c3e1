#pragma once
// The printing engine of one closed or closing sale ("Venda - Fechamento"), a plain object (no window)
// that its caller creates, uses for one printing operation and frees: the non-fiscal receipt, the order-number ticket
// of a counter sale, and the reprint of a closed sale's receipt. With CXMODOIMPCAIXA = 1 they go to
// the POS printer of the role CAIXA in the tag markup; otherwise through the report layer to the
// printer queue CAMIMPCAIXA. It writes nothing to the database. What it needs of the main window (the
// register, the shared POS printer, the company row, the printer queues) it asks through the services
// the main window installs (ServicosCupom.h), so the screens that print a sale's receipt and the
// reprint of the fiscal tools link no closing screen.
#include "ConjuntosCupom.h"
#include "CupomNaoFiscal.h"
#include "ItensCupom.h"
#include "ParcelasPagamento.h"

#include <Decimal.h>
#include <Sql.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class QObject;

namespace plat {
class TRelatorio;
}

struct TFormaPagamentoPDV {
    int for_001 = 0;
    QString for_002;
};

class TfrmPDVFechamento {
public:
    // Loads the sale of the company with at least one active item, and the terminal's settings. No
    // cash register open for the user, or no such sale: the message, then a silent abort. The screen
    // that asks (Sender) owns nothing of it. Without the main window's services it throws plat::Erro.
    TfrmPDVFechamento(QObject* Sender, int id_venda, bool modo_devolucao_pdv, const plat::Decimal& valor_devolucao);
    ~TfrmPDVFechamento();
    TfrmPDVFechamento(const TfrmPDVFechamento&) = delete;
    TfrmPDVFechamento& operator=(const TfrmPDVFechamento&) = delete;

    // Printing.
    void ImprimeCupom(bool relatorio2, int numero_vias);
    void ImprimePainelSenha();
    void ReimpressaoCupom();

    // Payment lines and totals.
    void insereParcela(int id_formapgto, const QString& desc_formapgto, const plat::Decimal& valor,
                       const QString& nro_autorizacao, bool flag_dinheiro, bool flag_antecipado, bool flag_fiado,
                       bool flag_cartao);
    void CalculaValorPago(bool flag_outros);
    void cdsVendaCalcFields();
    // The payment table the receipt prints: the closing's own in place of this form's (not owned;
    // nullptr gives this form's back).
    void definirParcelasPagamentos(TConjuntoDados* parcelas);
    // The sale's lines as the closing that prints read them: the receipt takes these instead of reading
    // the lines again.
    void definirLinhas(const QList<venda::TItemVenda>& linhas);

    // The texts and templates as they print.
    QString TextoPainelSenha() const;
    // The receipt's graphic template with the datasets as they are now (the detail queries open).
    plat::TRelatorio RelatorioCupom(bool relatorio2);
    plat::TRelatorio RelatorioPainelSenha() const;
    // The add-on line of a receipt item: "Opcional: " + name + " (Valor: 11,00)" (TextoOpcionalCupom).
    static QString TextoOpcional(const QString& descricao, const plat::Decimal& valor);

    bool impressora_modo_pos = false;
    QString impressora_caixa;
    QString mensagem_txservico;
    bool utiliza_painel_senha = false;
    bool bTaxaAdicional = false;
    bool b_calcular = true;
    bool modo_devolucao_pdv = false;
    plat::Decimal valor_devolucao;

    // "Desconto - %", "Desconto - R$", "Acréscimo - %" or "Acréscimo - R$", with its value.
    QString modo_desconto;
    plat::Decimal desconto_acrescimo;

    TRegistroMemoria cdsVenda;
    TParcelasPagamento cdsParcelasPagamentos;
    QList<TFormaPagamentoPDV> qrFormaPagamento;   // by b_devolucao = modo_devolucao_pdv
    QList<TFormaPagamentoPDV> qrFormaPagamento2;
    QList<TFormaPagamentoPDV> qrFormaPagamento3;

    // Where the graphic route prints (plat::ImprimirRelatorio by default; tests write PDFs).
    std::function<void(const plat::TRelatorio& relatorio, const QString& impressora, int copias)> aoImprimirRelatorio;

private:
    void abrirVenda(int id_venda);
    void abrirFormasPagamento();
    void abrirItens();
    void imprimirRelatorio(const plat::TRelatorio& r, int copias);
    QString mensagemComanda() const;

    // A sale carrying both a discount and an addition keeps its addition in the totals.
    plat::Decimal m_acrescimo_venda;
    TConjuntoDados* m_parcelas = nullptr;
    // The sale's lines as read once for the receipt (venda::LerItens), in the engine's layout.
    std::optional<fechamento::TItensCupom> m_itens;
    std::optional<QList<venda::TItemVenda>> m_linhas;
    plat::Consulta qrCreceberFiado;
    plat::Consulta qrDadosCliente;
    std::unique_ptr<TConjuntoConsulta> m_dsCreceber, m_dsCliente;
    std::unique_ptr<TConjuntoDetalhe> m_dsOpcionais, m_dsOpcionaisFracionados;
};
