#pragma once
// The bill of a table or tab sale (the pre-closing "conta"): a window never shown that holds the bill's
// data and its two layouts, and prints the bill on the cashier's POS printer (tag-markup text) or as a
// report on the cashier's printer queue, by the terminal's cashier printing mode. The map keeps one
// for as long as it lives; the bills mobile devices ask for are printed through a fresh one each.
#include <CupomNaoFiscal.h>
#include <Decimal.h>
#include <Relatorio.h>

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;

namespace plat {
class Consulta;
}

class TfrmControleMesaRelatorios : public QWidget {
    Q_OBJECT
public:
    // Reads the terminal's settings once: a change made afterwards is seen by a new instance.
    explicit TfrmControleMesaRelatorios(QWidget* owner = nullptr);
    ~TfrmControleMesaRelatorios() override;

    // Prints the bill of a sale; true when it was printed (or shown). pre_visualizar shows it instead
    // (report mode); isDezPOrCento: the customer left out the service charge; imprimeresumido: the
    // summarised layout (report mode); Observacao is not printed. A pre-closed sale asks before it is
    // printed again, unless a mobile device asked for its bill (`mobile`, or the request still set).
    // Database and printer-queue errors go on to the caller.
    bool ImprimeVenda(int id_venda, bool pre_visualizar, bool isDezPOrCento, bool imprimeresumido,
                      const QString& Observacao, bool mobile = false);

    // The settings, by the sale type they serve.
    QString sCamImpCaixa;
    QString sMensagemTxServicoMesa, sMensagemTxServicoComanda;
    bool bTaxaAdicionalMesa = false, bTaxaAdicionalComanda = false;
    bool bCouvertMesa = false, bCouvertComanda = false;
    QString sMensagemCouvertMesa, sMensagemCouvertComanda;
    plat::Decimal fValorCouvertMascMesa, fValorCouvertFemMesa, fValorCouvertMascComanda, fValorCouvertFemComanda;
    bool agrupa_itens_mesa = false, agrupa_itens_comanda = false;

    // --- the bill's data, open after AbrirDados ---------------------------------------------------------
    // Opens every dataset of the sale with the settings of its type; flag_taxa_10 is 1 when the type
    // charges the service and the customer did not leave it out. False when the sale has no live item.
    bool AbrirDados(int id_venda, bool isDezPOrCento);
    // The header: one row per waiter of the live items (the advances subtracted on the first only).
    TConjuntoDados& qrVendaMesaRep();
    TConjuntoDados& qrVendaItemRep();
    TConjuntoDados& qrVendaItemOpcional();            // follows qrVendaItemRep's current row
    TConjuntoDados& qrVendaItemFracionadoRep();
    TConjuntoDados& qrVendaItemFracionadoOpcional();  // follows qrVendaItemFracionadoRep's current row
    // The active advance payments, then "PAGAMENTO PENDENTE" with what is still due.
    TConjuntoMemoria& qrVendaPagAntecipado();
    QString tipoVenda() const { return m_tipo; }
    QString sMensagemTxServico() const { return m_msgServico; }
    QString sMensagemCouvert() const { return m_msgCouvert; }
    // The bill's sums: items, service, cover, advances and what is due (with service and cover).
    plat::Decimal totalItens() const { return m_totalItens; }
    plat::Decimal valorServico() const { return m_servico; }
    plat::Decimal totalCouvert() const { return m_couvert; }
    plat::Decimal valorAntecipado() const { return m_antecipado; }
    plat::Decimal valorPendente() const { return m_totalItens + m_servico + m_couvert - m_antecipado; }

    // The POS bill of the open data with the options ImprimeVenda prints it with (the width, the
    // company's lines and the operator are the main window's to fill).
    TCupomNaoFiscal CupomPrefechamento(bool suprimir_cabecalho_rodape);

    // The report layouts of the open data: the full bill and the summarised one.
    plat::TRelatorio RepFechaConta() const;
    plat::TRelatorio RepFechaContaResumida() const;

    // Prints one copy of a report on a printer queue (plat::ImprimirRelatorio; tests print to PDF).
    std::function<void(const plat::TRelatorio& relatorio, const QString& impressora)> aoImprimirRelatorio;

    QLabel* lbAviso = nullptr;

private:
    plat::TRelatorio montarRelatorio(bool resumido) const;

    struct Dados;
    std::unique_ptr<Dados> m_dados;
    QString m_tipo;
    QString m_msgServico;
    QString m_msgCouvert;
    plat::Decimal m_totalItens, m_servico, m_couvert, m_antecipado;
};
