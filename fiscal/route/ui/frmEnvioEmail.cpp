/*
 * Lets the operator complete an e-mail and send it through EnviarEmailSMTP. Both constructors
 * build the widgets in Montar and then pass their files to AdicionarAnexo; m_anexos is the real
 * list, and AtualizarAnexos redraws the view from it after each change. Leaving by the button, the
 * window frame or Esc goes through FormCloseQuery, which may ask for confirmation. m_fechando
 * records that closing is already settled, so the question is not put twice.
 */
#include "frmEnvioEmail.h"

#include <DialogoArquivo.h>
#include <EmailSMTP.h>

#include <Mensagens.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const QString kAtencao = QStringLiteral("Atenção");

// Picks an icon by extension without regard to case, so "pdf" and "PDF" match; an unknown or empty
// extension gets the plain file icon.
QIcon iconeDaExtensao(const QString& extensao)
{
    QStyle* s = QApplication::style();
    const QString e = extensao.toUpper();
    if (e == QLatin1String("XML"))
        return s->standardIcon(QStyle::SP_FileDialogContentsView);
    if (e == QLatin1String("ZIP"))
        return s->standardIcon(QStyle::SP_DriveFDIcon);
    if (e == QLatin1String("PDF"))
        return s->standardIcon(QStyle::SP_FileDialogDetailedView);
    return s->standardIcon(QStyle::SP_FileIcon);
}

}  // namespace

TfrmEnvioEmail::TfrmEnvioEmail(QWidget* owner, const QString& destinatario, const QString& assunto, const QString& mensagem,
                               const QStringList& anexos, bool habilita)
    : plat::TDialogo(owner), habilita_anexo(habilita)
{
    // Must precede the attachments: AdicionarAnexo ends in AtualizarAnexos, which uses the model,
    // the view and the remove action created in Montar. habilita_anexo is set in the initialiser
    // list because Montar already reads it.
    Montar(destinatario, assunto, mensagem);
    for (const QString& a : anexos)
        AdicionarAnexo(a);
}

TfrmEnvioEmail::TfrmEnvioEmail(QWidget* owner, const QString& destinatario, const QString& assunto, const QString& mensagem,
                               const QString& anexo, bool habilita)
    : plat::TDialogo(owner), habilita_anexo(habilita)
{
    Montar(destinatario, assunto, mensagem);
    if (!anexo.trimmed().isEmpty())
        AdicionarAnexo(anexo);
}

void TfrmEnvioEmail::Montar(const QString& destinatario, const QString& assunto, const QString& mensagem)
{
    setObjectName(QStringLiteral("frmEnvioEmail"));
    setWindowTitle(QStringLiteral("Envio de Email"));
    resize(560, 480);
    auto* l = new QVBoxLayout(this);
    l->addWidget(new QLabel(QStringLiteral("Email do destinatário (para múltiplos destinatários, separe cada email com vírgula)"), this));
    edDestinatario = new QLineEdit(destinatario, this);
    l->addWidget(edDestinatario);
    l->addWidget(new QLabel(QStringLiteral("Assunto"), this));
    edAssunto = new QLineEdit(assunto, this);
    l->addWidget(edAssunto);
    l->addWidget(new QLabel(QStringLiteral("Mensagem"), this));
    meMensagem = new QPlainTextEdit(mensagem, this);
    l->addWidget(meMensagem, 1);
    l->addWidget(new QLabel(QStringLiteral("Anexos"), this));
    m_modelo = new QStandardItemModel(this);
    grdAnexos = new QListView(this);
    grdAnexos->setModel(m_modelo);
    grdAnexos->setMaximumHeight(110);
    grdAnexos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // With this policy a right click lists the actions added to the view, so the remove action
    // needs no menu code of its own.
    grdAnexos->setContextMenuPolicy(Qt::ActionsContextMenu);
    acRemoverAnexo = new QAction(QStringLiteral("Remover anexo"), grdAnexos);
    grdAnexos->addAction(acRemoverAnexo);
    connect(acRemoverAnexo, &QAction::triggered, this, &TfrmEnvioEmail::RemoverAnexo);
    l->addWidget(grdAnexos);
    auto* botoes = new QHBoxLayout;
    btnAdicionarAnexo = new QPushButton(QStringLiteral("Adicionar Anexo"), this);
    btnEnviar = new QPushButton(QStringLiteral("Enviar"), this);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    botoes->addWidget(btnAdicionarAnexo);
    botoes->addStretch();
    botoes->addWidget(btnEnviar);
    botoes->addWidget(btnCancelar);
    l->addLayout(botoes);
    connect(btnAdicionarAnexo, &QPushButton::clicked, this, &TfrmEnvioEmail::btnAdicionarAnexoClick);
    connect(btnEnviar, &QPushButton::clicked, this, &TfrmEnvioEmail::btnEnviarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &TfrmEnvioEmail::btnCancelarClick);
    btnAdicionarAnexo->setEnabled(habilita_anexo);
    // Sets the initial state, in which the remove action is disabled because the list is still
    // empty.
    AtualizarAnexos();
}

// Rebuilds the view from m_anexos, keeping row n equal to m_anexos[n]; RemoverAnexo relies on that
// match.
void TfrmEnvioEmail::AtualizarAnexos()
{
    m_modelo->clear();
    QStyle* s = QApplication::style();
    for (const TAnexo& a : m_anexos) {
        auto* item = new QStandardItem(iconeDaExtensao(a.extensao), a.nome_arquivo);
        item->setToolTip(a.caminho);
        if (habilita_anexo)
            item->setData(s->standardIcon(QStyle::SP_DialogDiscardButton), Qt::UserRole + 1);
        m_modelo->appendRow(item);
    }
    // Clearing the model loses the current row, so the first attachment becomes current again and
    // the remove action has a target.
    if (!m_anexos.isEmpty() && !grdAnexos->currentIndex().isValid())
        grdAnexos->setCurrentIndex(m_modelo->index(0, 0));
    acRemoverAnexo->setEnabled(habilita_anexo && !m_anexos.isEmpty());
}

// Silently ignores a path that is missing or is a folder, and one already listed. Duplicates are
// found by comparing the path text, so the same file written as two different paths counts as two.
void TfrmEnvioEmail::AdicionarAnexo(const QString& caminho)
{
    if (!QFileInfo(caminho).isFile())
        return;
    for (const TAnexo& a : m_anexos)
        if (a.caminho == caminho)
            return;
    TAnexo a;
    a.caminho = caminho;
    // The text after the last dot and, below, after the last slash: "/x/tmp/cupom.pdf" gives "pdf"
    // and "cupom.pdf". Without a slash, lastIndexOf returns -1 and the whole text is kept as the
    // name.
    a.extensao = caminho.mid(caminho.lastIndexOf(QLatin1Char('.')) + 1).trimmed();
    a.nome_arquivo = caminho.mid(caminho.lastIndexOf(QLatin1Char('/')) + 1).trimmed();
    m_anexos.append(a);
    AtualizarAnexos();
}

void TfrmEnvioEmail::RemoverAnexo()
{
    // Checked here as well as on the action, because this method is public and can be called
    // directly.
    if (!habilita_anexo || m_anexos.isEmpty())
        return;
    if (!plat::PerguntarSimNao(kAtencao, QStringLiteral("Excluir anexo?")))
        return;
    // Falls back to the first attachment when no row is current; index 0 exists because an empty
    // list has already returned. Only the list entry goes, the file stays on disk.
    const int linha = grdAnexos->currentIndex().isValid() ? grdAnexos->currentIndex().row() : 0;
    m_anexos.removeAt(linha);
    AtualizarAnexos();
}

void TfrmEnvioEmail::btnAdicionarAnexoClick()
{
    if (!habilita_anexo)
        return;
    const QString caminho = plat::EscolherArquivoAbrir(QStringLiteral("Adicionar Anexo"), QString()).trimmed();
    if (!caminho.isEmpty())
        AdicionarAnexo(caminho);
}

// Requires a recipient only; subject and message may be blank. If sending fails, the form stays
// open with everything typed, ready for another try.
void TfrmEnvioEmail::btnEnviarClick()
{
    if (edDestinatario->text().trimmed().isEmpty()) {
        plat::MostrarMensagem(kAtencao, QStringLiteral("Informe o destinatário!"), plat::Icone::Informacao);
        edDestinatario->setFocus();
        return;
    }
    QStringList anexos;
    for (const TAnexo& a : m_anexos)
        anexos << a.caminho;
    if (!EnviarEmailSMTP(QStringLiteral("Kestrunova"), edDestinatario->text().trimmed(), edAssunto->text().trimmed(),
                         meMensagem->toPlainText(), anexos, true))
        return;
    // Both are set before done(), so that any close check made while the dialog ends passes
    // without a question.
    Tag = 1;
    m_fechando = true;
    done(QDialog::Accepted);
}

// The question is not asked here: close() raises closeEvent, which does it, and the operator may
// still choose to stay.
void TfrmEnvioEmail::btnCancelarClick()
{
    Tag = 0;
    close();
}

// Closing needs no question once it is settled, after a send, or when recipient, subject and
// message are all blank. Text supplied by the caller counts like typed text, so a form opened with
// a subject asks; attachments alone do not.
bool TfrmEnvioEmail::FormCloseQuery()
{
    if (m_fechando || Tag == 1)
        return true;
    if (edDestinatario->text().trimmed().isEmpty() && edAssunto->text().trimmed().isEmpty()
        && meMensagem->toPlainText().trimmed().isEmpty())
        return true;
    return plat::PerguntarSimNao(kAtencao, QStringLiteral("Deseja sair sem enviar?"));
}

void TfrmEnvioEmail::closeEvent(QCloseEvent* e)
{
    if (!FormCloseQuery()) {
        e->ignore();
        return;
    }
    // Set before the base call, because QDialog's close handling calls reject(), and the override
    // below would otherwise ask a second time.
    m_fechando = true;
    plat::TDialogo::closeEvent(e);
}

// Esc arrives here without a closeEvent, so the question has to be asked here too, unless
// closeEvent has already settled it.
void TfrmEnvioEmail::reject()
{
    if (!m_fechando && !FormCloseQuery())
        return;
    m_fechando = true;
    plat::TDialogo::reject();
}

void TfrmEnvioEmail::FormShow()
{
    edDestinatario->setFocus();
}
