#pragma once
// The bill printout of table and tab sales: a window never shown that prints a sale's pre-closing
// bill. For now it only carries the printing entry its callers use; the bill itself prints nothing
// yet.
#include <QString>
#include <QWidget>

class QLabel;

class TfrmControleMesaRelatorios : public QWidget {
    Q_OBJECT
public:
    explicit TfrmControleMesaRelatorios(QWidget* owner = nullptr);

    // Prints the bill of a sale. pre_visualizar shows it instead (report mode); isDezPOrCento: the
    // customer left out the service charge; imprimeresumido: the summarised bill; Observacao is not
    // printed.
    void ImprimeVenda(int id_venda, bool pre_visualizar, bool isDezPOrCento, bool imprimeresumido,
                      const QString& Observacao);

    QLabel* lbAviso = nullptr;
};
