#pragma once
// "Reimprimir Cupom / Cancelar Venda": the sales of the open cash register that have no fiscal
// document, to reprint a sale's non-fiscal receipt (mode "I") or to cancel the sale (mode "C").
#include <ConsultaVendasFiscais.h>

#include <Modal.h>

#include <QList>
#include <QString>

class QButtonGroup;
class QPushButton;
class QStandardItemModel;
class QTableView;

class TfrmReimpressaoCupom : public plat::TDialogo {
    Q_OBJECT
public:
    // Opens the list for the current cash register (Projeto.iIDCaixa).
    TfrmReimpressaoCupom(QWidget* owner, const QString& Modo);

    void Pesquisar();
    void btnImprimirClick();
    void btnCancelarVendaClick();

    const QList<TVendaReimpressao>& qrVendas() const { return m_vendas; }
    int LinhaAtual() const;
    void SelecionarLinha(int linha);
    QStandardItemModel* Modelo() const { return m_modelo; }

    QButtonGroup* rgSituacao = nullptr;
    QButtonGroup* rgTipoVenda = nullptr;
    QPushButton* btnPesquisar = nullptr;
    QTableView* grdVendas = nullptr;
    QPushButton* btnSair = nullptr;
    QPushButton* btnImprimir = nullptr;
    QPushButton* btnCancelarVenda = nullptr;

private:
    const TVendaReimpressao* Atual() const;
    // One cancellation with its questions, on a copy of the row; false when the list is not to be
    // read again.
    bool CancelarVenda(TVendaReimpressao v);
    QList<TVendaReimpressao> m_vendas;
    QStandardItemModel* m_modelo = nullptr;
};
