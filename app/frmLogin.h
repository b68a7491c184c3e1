#pragma once
// The login dialog: login, password and company; fills the global state record on success.
#include <Modal.h>

#include <QList>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QCompleter;

// One entry of the company list.
struct TEmpresa {
    int iEMP = 0;
    QString sEMP;
};

// The logins of the active users (the completion list of the login fields).
QStringList LoginsAtivos();
// The login background of the line of business (0 restaurant, other shop); load errors are ignored.
void CarregarFundoLogin(QLabel* imagem, int ramo_atividade);
// Completes a login field from the logins as typed, inside the field itself (ignoring case). A pop-up
// list would cover the password box below the field and catch the click meant for it: the password
// would then be typed, in clear, into the login.
QCompleter* CompletarLogins(QLineEdit* campo, const QStringList& logins);

class TfrmLogin : public plat::TDialogo {
    Q_OBJECT
public:
    explicit TfrmLogin(QWidget* parent = nullptr);

    QLineEdit* edUsuario;
    QLineEdit* edSenha;
    QComboBox* cbEmpresa;
    QLabel* lbEmpresa;
    QLabel* lbVersao;
    QPushButton* btnEntrar;
    QPushButton* btnCancel;
    QLabel* imgLogin;

    void FormCreate();
    void FormShow() override;
    void btnEntrarClick();
    void btnCancelClick();
    bool Valida_Usuario(const QString& sUsuario, const QString& sSenha);
    // The first-password step of a user without a password: TfrmNovaSenha, the password stored, the
    // login dialog left open for the login with it.
    void PrimeiraSenha(int id_usuario);

    // The entry of the company list at an index (none for "SELECIONE...").
    const TEmpresa* empresaDoItem(int indice) const;
    // The control the last check put the focus on.
    QWidget* controleFocado() const { return m_foco; }
    QStringList loginsAtivos() const;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void focar(QWidget* w);
    bool FormKeyPress(QObject* origem, int tecla);

    QList<std::shared_ptr<TEmpresa>> m_empresas;
    QCompleter* m_completar = nullptr;
    QWidget* m_foco = nullptr;
};
