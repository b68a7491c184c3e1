#pragma once
// The authorisation dialog: a user who holds a named right confirms with login and password. With the
// right "true" the logged-in user re-enters his own password.
#include <Modal.h>

class QLabel;
class QLineEdit;
class QPushButton;
class QCompleter;

class TfrmConfirmacaoSenha : public plat::TDialogo {
    Q_OBJECT
public:
    TfrmConfirmacaoSenha(QWidget* sender, const QString& campo_permissao);

    QLineEdit* edUsuario;
    QLineEdit* edSenha;
    QPushButton* btConfirma;
    QPushButton* btCancela;
    QLabel* imgFundo;

    QString campo_permissao;
    int id_usuario_retorno = 0;

    void FormShow() override;
    void btConfirmaClick();
    void btCancelaClick();
    QWidget* controleFocado() const { return m_foco; }

    // The right columns a caller may name (besides "true"); anything else is refused before any SQL.
    static bool EhColunaDeDireito(const QString& coluna);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void focar(QWidget* w);
    bool semDireito() const;
    QWidget* m_foco = nullptr;
};
