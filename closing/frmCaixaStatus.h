#pragma once
// "Caixa - Status": the company's cash registers opened within a date range, the figures of the
// selected one, its list reports and its two POS printouts (summary and detailed). The queries and
// printouts are the shared engine's (CaixaStatus.h); this screen adds the right check, the range and
// the selection.
#include "CaixaStatus.h"

#include <Modal.h>

#include <QMap>
#include <memory>

class QDateEdit;
class QLabel;
class QMenu;
class QPushButton;
class QTableWidget;

class TfrmCaixaStatus : public plat::TDialogo {
    Q_OBJECT
public:
    // Without the user's right b_acesso_caixa: the access-denied message and a silent abort.
    explicit TfrmCaixaStatus(QWidget* owner = nullptr);
    ~TfrmCaixaStatus() override;

    TCaixaStatus& status() { return *m_status; }
    plat::Consulta& qrCaixa() { return m_status->qrCaixa(); }

    QDateEdit* dtpDataInicial = nullptr;
    QDateEdit* dtpDataFinal = nullptr;
    QTableWidget* grdCaixa = nullptr;
    QPushButton* btImprimir = nullptr;
    QMenu* pmImprimir = nullptr;
    // The buttons and menu entries of the reports, by caption.
    QMap<QString, QAction*> acoes;

    // Reopens the list for the dates on screen; the newest register is selected.
    void FiltraCaixaData();
    void CarregaParametrosConfig();
    void dtpDataInicialChange() { FiltraCaixaData(); }
    void dtpDataFinalChange() { FiltraCaixaData(); }
    // Selects a row of the list and shows its figures.
    void SelecionarLinha(int linha);
    // The text a figure of the screen shows, by its label ("VENDAS MESA", "SALDO ATUAL" ...).
    QString figura(const QString& rotulo) const;

    void ImprimeRelatorioResumidoCaixa() { m_status->ImprimeRelatorioResumidoCaixa(); }
    void ImprimeRelatorioDetalhadoCaixa() { m_status->ImprimeRelatorioDetalhadoCaixa(); }
    void AbreRelatorio(TRelatorioCaixa tipo, bool opcao = false) { m_status->AbreRelatorio(tipo, opcao); }

    void FormShow() override;

private:
    void montarTela();
    void mostrarFiguras();
    QAction* acao(QWidget* pai, const QString& legenda, std::function<void()> f);

    std::unique_ptr<TCaixaStatus> m_status;
    QMap<QString, QLabel*> m_figuras;
    bool m_preenchendo = false;
};

// The ribbon's "CAIXA ATUAL": the status screen, shown modally; a refused creation ends quietly.
void ExecutarCaixaStatus(QWidget* owner);
