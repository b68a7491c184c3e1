/*
 * Shows a text log in a read-only window with a button that copies the whole text.
 * MostrarLogAparelho drives it: it builds the dialog, has CarregarLog fill the memo and enters the
 * modal loop once that has succeeded. A failed load travels up as plat::Erro and becomes a message
 * there, so the half-built dialog is dropped without being shown.
 */
#include "frmLogAparelho.h"

#include <Abortar.h>
#include <Mensagens.h>
#include <PastaPrograma.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStringDecoder>
#include <QVBoxLayout>

TfrmLogAparelho::TfrmLogAparelho() : plat::TDialogo(nullptr)
{
    setObjectName(QStringLiteral("frmLogAparelho"));
    setWindowTitle(QStringLiteral("Log Aparelho SAT"));
    setSizeGripEnabled(true);

    mmoLog = new QPlainTextEdit(this);
    mmoLog->setObjectName(QStringLiteral("mmoLog"));
    mmoLog->setReadOnly(true);
    mmoLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    btnCopiarTudo = new QPushButton(QStringLiteral("Copiar Tudo"), this);
    btnCopiarTudo->setObjectName(QStringLiteral("btnCopiarTudo"));
    btnSair = new QPushButton(QStringLiteral("Sair"), this);
    btnSair->setObjectName(QStringLiteral("btnSair"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mmoLog);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnCopiarTudo);
    botoes->addWidget(btnSair);
    layout->addLayout(botoes);
    resize(760, 520);

    connect(btnCopiarTudo, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btnCopiarTudoClick(); }); });
    connect(btnSair, &QPushButton::clicked, this, [this] { Cancelar(); });
}

QString TfrmLogAparelho::ArquivoLog()
{
    return plat::CaminhoPrograma(QStringLiteral("logSAT.txt"));
}

void TfrmLogAparelho::CarregarLog()
{
    const QString arquivo = ArquivoLog();
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw plat::Erro(QStringLiteral("Não foi possível abrir o arquivo %1: %2").arg(arquivo, f.errorString()));
    const QByteArray bytes = f.readAll();
    // The device's log is plain text; an old one may not be UTF-8.
    auto utf8 = QStringDecoder(QStringDecoder::Utf8);
    QString texto = utf8.decode(bytes);
    // The error flag is set by the decode above, so it must be read after it. For example, byte
    // 0xE7 followed by a plain letter is invalid UTF-8; the fallback decodes the bytes again as
    // Latin-1, where each byte maps to one character (0xE7 to "ç") and nothing can fail.
    if (utf8.hasError())
        texto = QString::fromLatin1(bytes);
    mmoLog->setPlainText(texto);
    mmoLog->moveCursor(QTextCursor::End);
    mmoLog->verticalScrollBar()->setValue(mmoLog->verticalScrollBar()->maximum());
}

// Repeats the scroll of CarregarLog, which ran before the window was shown: the scroll bar's
// maximum depends on the size the memo gets from the layout.
void TfrmLogAparelho::FormShow()
{
    mmoLog->moveCursor(QTextCursor::End);
    mmoLog->verticalScrollBar()->setValue(mmoLog->verticalScrollBar()->maximum());
}

void TfrmLogAparelho::btnCopiarTudoClick()
{
    // The selection is just visible feedback; the clipboard gets the full text from toPlainText,
    // not from the selection.
    mmoLog->selectAll();
    QGuiApplication::clipboard()->setText(mmoLog->toPlainText());
    plat::MostrarMensagem(QStringLiteral("Atenção"), QStringLiteral("Conteúdo copiado com sucesso!"), plat::Icone::Informacao);
}

void MostrarLogAparelho()
{
    TfrmLogAparelho f;
    try {
        f.CarregarLog();
    } catch (const plat::Erro& e) {
        plat::MostrarMensagem(QStringLiteral("Atenção"), QString::fromUtf8(e.what()), plat::Icone::Erro);
        return;
    }
    plat::ExecModal(&f);
}
