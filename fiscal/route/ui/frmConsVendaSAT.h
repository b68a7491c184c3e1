#pragma once
// "Consulta de vendas Fiscais": the sales of a period that received a fiscal document, with the
// reprint, the e-mail, the cancellation, the resend of the NFC-e issued in contingency and the number
// voiding. The cash closing uses only EnviaNFCeContingencia.
#include <ConsultaVendasFiscais.h>
#include <EnvioContingenciaNFCe.h>

#include <QList>
#include <QWidget>

class QButtonGroup;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

class TfrmConsVendaSAT : public QWidget {
    Q_OBJECT
public:
    // The range from the first day of the month to today.
    explicit TfrmConsVendaSAT(QWidget* owner);

    // Sends the rows still within their 24 hours and not cancelled; true when none failed, qtde_notas
    // the number tried. With errors the operator may open the log.
    static bool EnviaNFCeContingencia(const QList<TNotaContingencia>& dsVendas, int& qtde_notas);

    void Pesquisar();
    void btnImprimirClick();
    void btnEmailClick();
    void btnCancelarCupomClick();
    void btnInutilizacaoClick();
    void btnContingenciaClick();
    void rgTipoFiscalClick();

    const QList<TVendaFiscal>& qrVendasSAT() const { return m_vendas; }
    // The row acted on; -1 with none.
    int LinhaAtual() const;
    void SelecionarLinha(int linha);
    QStandardItemModel* Modelo() const { return m_modelo; }

    QDateEdit* dtInicial = nullptr;
    QDateEdit* dtFinal = nullptr;
    QLineEdit* edCliente = nullptr;
    QLineEdit* edCupom = nullptr;
    QButtonGroup* rgSituacao = nullptr;
    QButtonGroup* rgTipoVenda = nullptr;
    QButtonGroup* rgTipoFiscal = nullptr;
    QPushButton* btnPesquisar = nullptr;
    QTableView* grdVendas = nullptr;
    QLabel* lbChaveAcesso = nullptr;
    QLabel* lbChaveCancelamento = nullptr;
    QPushButton* btnSair = nullptr;
    QPushButton* btnImprimir = nullptr;
    QPushButton* btnCancelarCupom = nullptr;
    QPushButton* btnInutilizacao = nullptr;
    QPushButton* btnEmail = nullptr;
    QPushButton* btnContingencia = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    const TVendaFiscal* Atual() const;
    // One cancellation with its questions, on a copy of the row; false when the list is not to be
    // read again.
    bool CancelarCupom(TVendaFiscal v);
    void MostrarDadosCupom();
    bool m_mostrado = false;
    QList<TVendaFiscal> m_vendas;
    QStandardItemModel* m_modelo = nullptr;
};
