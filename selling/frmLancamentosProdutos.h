#pragma once
// The item-entry window of a table or tab sale, opened modally by the map on its current cell. Not
// written yet: it shows the table or tab and the notice, and is left with Esc, which brings back a
// fresh map on the same table or tab.
#include <Modal.h>

class QLabel;
class TfrmControleMesa;

class TfrmLancamentosProdutos : public plat::TDialogo {
    Q_OBJECT
public:
    // Works on the map's current cell; sets the mode the restart must select again.
    TfrmLancamentosProdutos(TfrmControleMesa* mapa, const QString& tipo);

    // Esc: keeps the map's number for the restart, asks the map for one, and closes itself and the map.
    void Sair();

    QLabel* lbMesa = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    TfrmControleMesa* m_mapa;
};
