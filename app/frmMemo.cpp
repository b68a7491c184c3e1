/*
 * Asks the user for a written justification and hands back the text. SolicitarJustificativa
 * creates the dialog, runs it modally and reads the text before the dialog is destroyed. The
 * confirm button keeps the dialog open while the text is blank. The counter and that check both go
 * through texto(), so they judge the same trimmed text.
 */
#include "frmMemo.h"

#include "ApoioFormularios.h"

#include <Abortar.h>
#include <Mensagens.h>

#include <QEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

// The dialog has no parent to delete it, so the caller owns the pointer.
TfrmMemo* TfrmMemo::Criar_Justificativa(const QString& Nome_Janela, const QString& Titulo, const QString& Corpo_Titulo)
{
    return new TfrmMemo(Nome_Janela, Titulo, Corpo_Titulo);
}

TfrmMemo::TfrmMemo(const QString& Nome_Janela, const QString& Titulo, const QString& Corpo_Titulo)
    : plat::TDialogo(nullptr)
{
    setObjectName(QStringLiteral("frmMemo"));
    setWindowTitle(Nome_Janela);
    lbTitulo = new QLabel(Titulo, this);
    edTitulo = new QLineEdit(Corpo_Titulo, this);
    edTitulo->setReadOnly(true);
    QFont negrito = edTitulo->font();
    negrito.setBold(true);
    edTitulo->setFont(negrito);
    lbObs = new QLabel(QStringLiteral("Justificativa"), this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    lbNumCaracteres = new QLabel(this);
    apoio::NovosBotoesConfirmaCancela(this, btConfirma, btCancela);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbTitulo);
    layout->addWidget(edTitulo);
    layout->addWidget(lbObs);
    layout->addWidget(Memo1);
    layout->addWidget(lbNumCaracteres);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btConfirma);
    botoes->addWidget(btCancela);
    layout->addLayout(botoes);
    for (QWidget* w : {static_cast<QWidget*>(Memo1), static_cast<QWidget*>(edTitulo),
                       static_cast<QWidget*>(btConfirma), static_cast<QWidget*>(btCancela)})
        w->installEventFilter(this);
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] { atualizarContador(); });
    connect(btConfirma, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btConfirmaClick(); }); });
    connect(btCancela, &QPushButton::clicked, this, [this] { btCancelaClick(); });
    // No textChanged has fired yet; this call makes the label start at 0 instead of blank.
    atualizarContador();
}

// Trimmed at both ends: "  ok " counts as 2 characters, and a text of spaces or line breaks counts
// as empty.
QString TfrmMemo::texto() const
{
    return Memo1->toPlainText().trimmed();
}

void TfrmMemo::atualizarContador()
{
    lbNumCaracteres->setText(QStringLiteral("%1 Caracter(es)").arg(texto().size()));
}

void TfrmMemo::focar(QWidget* w)
{
    m_foco = w;
    w->setFocus();
}

void TfrmMemo::btConfirmaClick()
{
    if (texto().isEmpty()) {
        plat::MostrarMensagem(QStringLiteral("Atenção"), QStringLiteral("É necessário informar uma justificativa."),
                              plat::Icone::Informacao);
        focar(Memo1);
        return;
    }
    Confirmar();
}

void TfrmMemo::btCancelaClick()
{
    reject();
}

// Enter confirms in two steps from the text: the first press moves to the confirm button, the
// second clicks it.
bool TfrmMemo::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            if (objeto == Memo1)
                focar(btConfirma);  // Enter does not break lines in the justification
            else if (auto* botao = qobject_cast<QPushButton*>(objeto))
                botao->click();
            else
                focusNextChild();
            return true;
        }
    }
    return plat::TDialogo::eventFilter(objeto, evento);
}

QString SolicitarJustificativa(const QString& Nome_Janela, const QString& Titulo, const QString& Corpo_Titulo)
{
    QString resultado;
    std::unique_ptr<TfrmMemo> dlg(TfrmMemo::Criar_Justificativa(Nome_Janela, Titulo, Corpo_Titulo));
    // Both the accepted result and Tag 1 are required; on any other way out resultado stays empty,
    // which means cancelled.
    if (plat::ExecModal(dlg.get()) == QDialog::Accepted && dlg->Tag == 1)
        resultado = dlg->texto();
    return resultado;
}
