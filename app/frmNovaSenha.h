#pragma once
// The first password of a user who has none yet, asked by the login.
#include <Modal.h>

class QLabel;
class QLineEdit;
class QPushButton;

class TfrmNovaSenha : public plat::TDialogo {
    Q_OBJECT
public:
    explicit TfrmNovaSenha(QWidget* parent = nullptr);

    QLabel* lbSenha;
    QLineEdit* edNovaSenha;  // masked; typed letters become capitals
    QPushButton* btConfirma;
    QPushButton* btCancela;

    // An empty password is refused and the dialog stays open; otherwise Tag 1 and closed.
    void btConfirmaClick();
    void btCancelaClick();
    QString senha() const;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
};
