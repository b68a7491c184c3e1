/*
 * Asks for a password in a dialog and hands it out in capitals through senha(). Text is
 * capitalised while it is typed, and the button and the Enter key share btConfirmaClick, which
 * closes the dialog through Confirmar once there is some text.
 */
#include "frmNovaSenha.h"

#include "ApoioFormularios.h"

#include <Abortar.h>
#include <Mensagens.h>

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmNovaSenha::TfrmNovaSenha(QWidget* parent) : plat::TDialogo(parent)
{
    setObjectName(QStringLiteral("frmNovaSenha"));
    setWindowTitle(QStringLiteral("Nova Senha"));
    lbSenha = new QLabel(QStringLiteral("Informe a Senha"), this);
    edNovaSenha = new QLineEdit(this);
    edNovaSenha->setObjectName(QStringLiteral("edNovaSenha"));
    // The stored form the login compares with is the upper-cased text, and so is the column's width.
    edNovaSenha->setMaxLength(30);
    edNovaSenha->setEchoMode(QLineEdit::Password);
    // textEdited reports the user's edits alone, so the setText inside does not call this again.
    // setText moves the cursor to the end, hence the restore: typing x between A and B gives AXB
    // with the cursor still at 2, after the X.
    connect(edNovaSenha, &QLineEdit::textEdited, this, [this](const QString& t) {
        const QString maiusculas = t.toUpper();
        if (maiusculas != t) {
            const int cursor = edNovaSenha->cursorPosition();
            edNovaSenha->setText(maiusculas);
            edNovaSenha->setCursorPosition(cursor);
        }
    });
    apoio::NovosBotoesConfirmaCancela(this, btConfirma, btCancela);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbSenha);
    layout->addWidget(edNovaSenha);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btConfirma);
    botoes->addWidget(btCancela);
    layout->addLayout(botoes);
    // The filter sees Enter before the edit and the dialog's own key handling do.
    edNovaSenha->installEventFilter(this);
    apoio::LarguraDoTitulo(this);
    connect(btConfirma, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btConfirmaClick(); }); });
    connect(btCancela, &QPushButton::clicked, this, [this] { btCancelaClick(); });
}

QString TfrmNovaSenha::senha() const
{
    // Capitalised again because text set by code does not pass through the textEdited handler.
    return edNovaSenha->text().toUpper();
}

void TfrmNovaSenha::btConfirmaClick()
{
    if (senha().isEmpty()) {
        plat::MostrarMensagem(QStringLiteral("Atenção"), QStringLiteral("É necessário informar uma senha."),
                              plat::Icone::Informacao);
        edNovaSenha->setFocus();
        return;
    }
    Confirmar();
}

void TfrmNovaSenha::btCancelaClick()
{
    // Nothing is checked on this way out, so an empty password does not keep the user in the
    // dialog.
    reject();
}

bool TfrmNovaSenha::eventFilter(QObject* objeto, QEvent* evento)
{
    // Enter in the password confirms it, as the button would.
    if (objeto == edNovaSenha && evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            plat::ExecutarComando([this] { btConfirmaClick(); });
            // Stopping the event here keeps the same key press from going on to the dialog and its
            // buttons.
            return true;
        }
    }
    return plat::TDialogo::eventFilter(objeto, evento);
}
