#pragma once
// "Senha de Autorização": the reseller's user and password, asked before the settings form shows the
// "Representante" tab. The dialog only collects the pair; the caller compares it (Tag 1 = confirmed).
#include <Modal.h>

class QLineEdit;
class QPushButton;

class TfrmSenhaAutorizacao : public plat::TDialogo {
    Q_OBJECT
public:
    explicit TfrmSenhaAutorizacao(QWidget* parent = nullptr);

    QString Usuario() const;
    QString Senha() const;

    QLineEdit* edUsuario;
    QLineEdit* edSenha;
    QPushButton* btConfirmar;
    QPushButton* btFechar;

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;
};
