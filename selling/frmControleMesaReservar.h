#pragma once
// "Controle de mesa - Reservar": books a free table under a name, phone, date and time (the table's
// status becomes 19, reserved), or clears a reservation (status 4 again). It sets no Tag; the caller
// refreshes.
#include "ReservaMesa.h"

#include <frmModelo.h>

#include <QList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmControleMesaReservar : public TfrmModelo {
    Q_OBJECT
public:
    // numero_mesa: the table selected on the map (0 when none); the dialog starts on its first table.
    TfrmControleMesaReservar(QWidget* sender, int numero_mesa);

    // The reservable tables: status 4 or 19, with no open, pre-closed or to-be-released table sale.
    QList<TMesaReserva> mesas;

    QComboBox* cbMesa;
    QLabel* lbStatus;
    QLineEdit* edNome;
    QLineEdit* edData;     // dd/MM/yyyy
    QLineEdit* edHora;     // HH:mm
    QLineEdit* edTelefone;
    QPushButton* btSalvar;
    QPushButton* btLimpar;
    QPushButton* btCancelar;

    // Another table: its data, unsaved changes dropped.
    void SelecionarMesa(int indice);
    int MesaAtual() const;
    bool Alterado() const { return m_alterado; }
    // Entering the date or time box while the row is being changed proposes today or now.
    void edDataEnter();
    void edHoraEnter();

    void btSalvarClick();
    void btLimparClick();
    void btCancelarClick();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void marcarAlterado();
    void atualizarBotoes();
    // Reads the reservable tables again and shows id_mesa's current state (the first table when it is
    // no longer offered).
    void carregarMesas(int id_mesa);
    // Writes m over the table as it was listed; false, after telling the user and reading the tables
    // again, when another terminal changed the table meanwhile or the database refused the write.
    bool gravar(const TMesaReserva& m);

    bool m_alterado = false;
    bool m_carregando = false;
};
