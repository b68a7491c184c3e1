#pragma once
// The connection prompt: server, database name and password of the shop's database.
#include "frmPadrao.h"

class QLineEdit;

class TfrmServidor : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmServidor(QWidget* parent = nullptr);

    QLineEdit* edServidor;
    QLineEdit* edBancoDados;
    QLineEdit* edSenha;

    void act_confirmarExecute() override;
    void act_cancelarExecute() override;
};
