#pragma once
// "Controle de mesa - Reservar": books a free table under a name, phone, date and time (the table's
// status becomes 19, reserved), or clears a reservation (status 4 again). It sets no Tag; the caller
// refreshes.
#include <frmModelo.h>

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

struct TMesaReserva {
    int id_mesa = 0;  // mes_001
    QString nome_mesa;
    int nro_mesa = 0;
    int situacao = 4;
    QString desc_situacao;
    QString nome_reserva;
    QString telefone_reserva;
    QDate data_reserva;
    QTime hora_reserva;
};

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
    void gravar(const TMesaReserva& m);

    bool m_alterado = false;
    bool m_carregando = false;
};
