#pragma once
// The figures and printouts of the cash registers, shared by the status screen and the cash closing:
// the register list with every computed figure, the list reports of one register, the summary and
// the detailed closing printouts (POS tag text) and the summary report exported as PDF. It shows no
// screen of its own and checks no right: the status screen checks it when it is created, and the
// closing before it asks for this engine.
#include "CaixaRelatorios.h"

#include <Decimal.h>
#include <Relatorio.h>
#include <Sql.h>

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

// The list reports of one register (the status screen's buttons and menus).
enum class TRelatorioCaixa {
    Retiradas,                    // "RELATÓRIO DE RETIRADAS"
    Suprimentos,                  // "RELATÓRIO DE SUPRIMENTOS"
    AcrescimosVendasPorUsuario,   // "ACRÉSCIMOS E TAXAS EM VENDAS" by person
    DetalhamentoVendaDelivery,    // "DETALHAMENTO DE VENDAS"; the option is the delivery-fee flag
    AcrescimosVendasCouvert,      // "TAXAS DE COUVERT"
    ProdutosCancelados,           // "PRODUTOS CANCELADOS"
    ProdutosVendidos,             // "PRODUTOS VENDIDOS"
    DescontoItens,                // "DESCONTO NOS ITENS"
    DescontoVendas,               // "DESCONTO EM VENDAS"; the option prints the customer
    ProdutosVendidosLucro,        // "LUCRO DOS PRODUTOS VENDIDOS"
    ProdutosDevolvidos,           // "PRODUTOS DEVOLVIDOS"
    MovimentoFormaPag,            // "TOTALIZADOR FORMA DE PAGAMENTO"
    AcrescimosVendas,             // "ACRÉSCIMOS E TAXAS EM VENDAS" by sale type
    VendasCFe,                    // "CFE EMITIDOS"
    VendasFiado,                  // "VENDAS FIADO / CREDIÁRIO"
};

class TCaixaStatus : public caixa::ICaixaRelatorios {
public:
    // owner: the parent of the previews; the connection is the main one when none is given.
    explicit TCaixaStatus(QWidget* owner = nullptr, plat::Conexao* conexao = nullptr);
    ~TCaixaStatus() override;

    // ---- the register list (qrCaixa) ----
    // The list's text: one row per register of the company (:id_empresa) opened between :data1 and
    // :data2, both inclusive, oldest first; with umCaixa, the one register :id_caixa instead.
    static QString SQLLista(bool umCaixa);
    // Every figure of one register (:id_empresa, :id_caixa), computed for the selected row only.
    static QString SQLFiguras();
    // The registers opened from the first day through the end of the last; the newest is selected.
    void FiltraCaixaData(const QDate& inicial, const QDate& final, int id_empresa);
    // Only the register given, selected (the closing's figures, and a caller-given printout).
    void AbrirCaixa(int id_caixa, int id_empresa);
    plat::Consulta& qrCaixa() { return m_caixa; }
    // The selected register's row with all its figures (open while a row is selected).
    plat::Consulta& qrFiguras() { return m_figuras; }
    bool listaAberta() const { return m_caixa.ativa(); }
    int quantidade() const { return m_caixa.ativa() ? m_caixa.quantidade() : 0; }
    // The selected row (-1 when the list is empty); selecionar moves the list's cursor there.
    int selecionado() const { return m_selecionado; }
    bool selecionar(int linha);
    bool posicionar(int id_caixa);

    // The selected register's figure, as the list gives it (empty/zero when nothing is selected).
    plat::Decimal valor(const QString& coluna);
    QString texto(const QString& coluna);

    // The detailed printout's caller-given register, company and closing moment (0: the selected
    // row's); reset after every detailed printout.
    QDateTime AData;
    int AIDCaixa = 0;
    int AEmpresa = 0;
    // COLUNAS of the cashier's printer file (48 without the file); the cashier's Windows printer.
    int numero_colunas_impressora = 48;
    QString sCamImpCaixa;

    // ---- printouts of the selected register ----
    // The summary in the POS tag markup, `colunas` wide (numero_colunas_impressora by default).
    QString TextoResumido(int colunas = 0);
    // The detailed closing printout, 42 columns, with the company's switches.
    QString TextoDetalhado();
    // Both shown in the tagged-text preview of the role "CAIXA"; an empty list says so instead.
    void ImprimeRelatorioResumidoCaixa();
    void ImprimeRelatorioDetalhadoCaixa();
    // The summary report of the selected register (the closing's PDF).
    plat::TRelatorio repCaixa();

    // ---- list reports of the selected register ----
    // The report with its rows; none when it has no row (or nothing is selected).
    std::optional<plat::TRelatorio> MontarRelatorio(TRelatorioCaixa tipo, bool opcao = false);
    // The report in the preview, printing on sCamImpCaixa; the messages of an empty list or report.
    void AbreRelatorio(TRelatorioCaixa tipo, bool opcao = false);
    void AbreRelatorioDesconto(bool com_Cliente) { AbreRelatorio(TRelatorioCaixa::DescontoVendas, com_Cliente); }
    void AbreRelatorioDetalhamentoVendaDelivery(bool com_taxa_entrega)
    {
        AbreRelatorio(TRelatorioCaixa::DetalhamentoVendaDelivery, com_taxa_entrega);
    }
    // Rows of one report's query for a register (the report's own fields, in its order).
    QList<QVariantMap> LinhasRelatorio(TRelatorioCaixa tipo, int id_caixa, int id_empresa, bool opcao = false);

    // ---- the closing's engine ----
    QList<caixa::TTotalFormaPagamento> TotaisFormaPagamento(int id_caixa, int id_empresa) override;
    void ExportarResumoPdf(int id_caixa, int id_empresa, const QString& arquivo) override;
    void ImprimirDetalhado(const QDateTime& data, int id_caixa, int id_empresa) override;

private:
    void mostrarTexto(const QString& texto);
    void abrirFiguras();
    QVariantMap variaveisCabecalho();

    QWidget* m_owner;
    plat::Conexao* m_conexao;
    plat::Consulta m_caixa;
    plat::Consulta m_figuras;
    int m_selecionado = -1;
};
