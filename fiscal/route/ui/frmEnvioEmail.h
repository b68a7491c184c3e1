#pragma once
// The e-mail composer ("Envio de Email"): recipients, subject, message and attachments, sent through
// the terminal's mail account. Tag is 1 after a send, 0 otherwise. The sender itself refuses a
// recipient holding a blank or a control character and blanks those in the subject.
#include <Modal.h>

#include <QList>
#include <QString>
#include <QStringList>

class QAction;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QPushButton;
class QStandardItemModel;

class TfrmEnvioEmail : public plat::TDialogo {
    Q_OBJECT
public:
    TfrmEnvioEmail(QWidget* owner, const QString& destinatario, const QString& assunto, const QString& mensagem,
                   const QStringList& anexos, bool habilita_anexo);
    // At most one attachment; none when anexo is blank.
    TfrmEnvioEmail(QWidget* owner, const QString& destinatario, const QString& assunto, const QString& mensagem,
                   const QString& anexo, bool habilita_anexo);

    struct TAnexo {
        QString caminho;
        QString nome_arquivo;
        QString extensao;
    };
    const QList<TAnexo>& cdsAnexos() const { return m_anexos; }

    // A file that exists and is not listed yet.
    void AdicionarAnexo(const QString& caminho);
    // The current attachment, after the question; only when attachments may be edited.
    void RemoverAnexo();
    void btnAdicionarAnexoClick();
    void btnEnviarClick();
    void btnCancelarClick();
    // Whether the form may close now (asks when something was typed and nothing was sent).
    bool FormCloseQuery();
    void FormShow() override;

    QLineEdit* edDestinatario = nullptr;
    QLineEdit* edAssunto = nullptr;
    QPlainTextEdit* meMensagem = nullptr;
    QListView* grdAnexos = nullptr;
    QPushButton* btnEnviar = nullptr;
    QPushButton* btnCancelar = nullptr;
    QPushButton* btnAdicionarAnexo = nullptr;
    QAction* acRemoverAnexo = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void Montar(const QString& destinatario, const QString& assunto, const QString& mensagem);
    void AtualizarAnexos();

    bool habilita_anexo = false;
    bool m_fechando = false;
    QList<TAnexo> m_anexos;
    QStandardItemModel* m_modelo = nullptr;
};
