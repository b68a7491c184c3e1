/*
 * Asks for a user name and a password and hands both back as text, without checking them. The user
 * name is turned to upper case while it is typed, the password stays as typed, and Enter moves the
 * focus along the fields to the confirm button.
 */
#include "frmSenhaAutorizacao.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

TfrmSenhaAutorizacao::TfrmSenhaAutorizacao(QWidget* parent) : plat::TDialogo(parent)
{
    setObjectName(QStringLiteral("frmSenhaAutorizacao"));
    setWindowTitle(QStringLiteral("Senha de Autorização"));
    auto* layout = new QFormLayout(this);
    edUsuario = new QLineEdit(this);
    edUsuario->setObjectName(QStringLiteral("edUsuario"));
    connect(edUsuario, &QLineEdit::textEdited, this, [this](const QString& t) {
        // setText moves the cursor to the end, so the position is saved and put back; otherwise a
        // letter typed in the middle would send the next one to the end. setText does not emit
        // textEdited, so this handler does not call itself.
        const int pos = edUsuario->cursorPosition();
        edUsuario->setText(t.toUpper());
        edUsuario->setCursorPosition(pos);
    });
    edSenha = new QLineEdit(this);
    edSenha->setObjectName(QStringLiteral("edSenha"));
    edSenha->setEchoMode(QLineEdit::Password);
    layout->addRow(QStringLiteral("Usuário"), edUsuario);
    layout->addRow(QStringLiteral("Senha"), edSenha);
    auto* botoes = new QHBoxLayout;
    btConfirmar = new QPushButton(QStringLiteral("Confirmar"), this);
    btConfirmar->setObjectName(QStringLiteral("btConfirmar"));
    // Without autoDefault, the dialog does not pick this button as the one that Enter presses
    // while a field has the focus.
    btConfirmar->setAutoDefault(false);
    btFechar = new QPushButton(QStringLiteral("Fechar"), this);
    btFechar->setObjectName(QStringLiteral("btFechar"));
    btFechar->setAutoDefault(false);
    botoes->addStretch();
    botoes->addWidget(btConfirmar);
    botoes->addWidget(btFechar);
    layout->addRow(botoes);
    connect(btConfirmar, &QPushButton::clicked, this, [this] { Confirmar(); });
    connect(btFechar, &QPushButton::clicked, this, [this] { Cancelar(); });
    edUsuario->installEventFilter(this);
    edSenha->installEventFilter(this);
    edUsuario->setFocus();
}

QString TfrmSenhaAutorizacao::Usuario() const
{
    return edUsuario->text();
}

QString TfrmSenhaAutorizacao::Senha() const
{
    return edSenha->text();
}

// Sees the events of the two fields before they do. Key_Return is the main key and Key_Enter the
// one on the keypad.
bool TfrmSenhaAutorizacao::eventFilter(QObject* alvo, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(e)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            // Enter moves on; on the password it confirms.
            if (alvo == edUsuario)
                edSenha->setFocus();
            else
                btConfirmar->setFocus();
            // Returning true consumes the key, so neither the field nor the dialog's own Enter
            // handling receives it.
            return true;
        }
    }
    return plat::TDialogo::eventFilter(alvo, e);
}
