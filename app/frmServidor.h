#pragma once
// The connection prompt: server, database name and password of the shop's database.
#include <Modal.h>

class QLineEdit;
class QAction;

class TfrmServidor : public plat::TDialogo {
    Q_OBJECT
public:
    explicit TfrmServidor(QWidget* parent = nullptr);

    QLineEdit* edServidor;
    QLineEdit* edBancoDados;
    QLineEdit* edSenha;
    QAction* act_confirmar;
    QAction* act_cancelar;

    void act_confirmarExecute();
    void act_cancelarExecute();
};
