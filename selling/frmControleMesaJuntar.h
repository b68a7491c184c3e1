#pragma once
// "Juntar Mesas / Comandas": joins other open table sales, or other open tabs, into one main sale.
// Confirmed, Tag is 1 (the caller recomputes the main sale's total and refreshes).
#include <frmModelo.h>

#include <Decimal.h>

#include <QDateTime>
#include <QList>
#include <QString>

class QLabel;
class QPushButton;
class QTableWidget;

struct TVendaJuntar {
    int id_venda = 0;
    QString descricao;  // the table's name or "COMANDA n", then the sale's label
    int nro_venda = -1;
    QDateTime abertura;
    plat::Decimal valor;
};

class TfrmControleMesaJuntar : public TfrmModelo {
    Q_OBJECT
public:
    // tipo_venda "M" joins tables, any other value tabs. Without a candidate it shows why and aborts
    // silently.
    TfrmControleMesaJuntar(QWidget* sender, int id_venda, const QString& tipo_venda,
                           const QString& descricao_mesa_comanda, const plat::Decimal& valor);

    QList<TVendaJuntar> vendas;

    QLabel* lbPrincipal;
    QLabel* lbValor;
    QTableWidget* grdVendas;
    QPushButton* btConfirma;
    QPushButton* btCancelar;

    // The tick of a candidate row.
    void Marcar(int linha, bool marcado);
    bool Marcado(int linha) const;

    void btConfirmaClick();
    void btCancelarClick();

private:
    int id_venda = 0;
    QString tipo_venda;
    QString descricao;
};
