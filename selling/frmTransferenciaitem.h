#pragma once
// "Transferência de itens": moves chosen lines of an open table sale to another open table sale, or of
// an open tab to another open tab. Confirmed, Tag is 1 with id_venda_origem and id_venda_destino set.
#include <frmModelo.h>

#include <Decimal.h>

#include <QList>
#include <QString>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

struct TLinhaTransferencia {
    int nro_item = 0;
    int id_material = 0;
    QString descricao;
    plat::Decimal quantidade;
    plat::Decimal valor_unitario;
    plat::Decimal valor_total;
    int item_fracionado = 0;  // 0: a whole item
};

struct TVendaDestino {
    int id_venda = 0;
    QString descricao;
};

class TfrmTransferenciaitem : public TfrmModelo {
    Q_OBJECT
public:
    TfrmTransferenciaitem(QWidget* sender, int id_venda);

    int id_venda_origem = 0;
    int id_venda_destino = 0;

    QList<TLinhaTransferencia> linhas;
    QList<TVendaDestino> destinos;
    QString descricaoOrigem;

    QLabel* lbDestino;
    QComboBox* cbDestino;
    QTableWidget* grdItens;
    QPushButton* btConfirmar;
    QPushButton* btCancelar;

    void Marcar(int linha, bool marcado);
    bool Marcado(int linha) const;
    void SelecionarDestino(int indice);  // -1: none
    // Ticks every line of each split group of which a line is ticked.
    void SelecionaFracionados();

    void btConfirmarClick();
    void btCancelarClick();

private:
    QString tipo_venda;
};
