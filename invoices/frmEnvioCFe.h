#pragma once
// "Utilitário de envio de arquivos CFe": one month of fiscal XML files of one document type, packed
// into ZIP archives with their two PDF summaries and sent to the accountant by e-mail.
#include <frmModelo.h>

#include <QStringList>
#include <functional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TfrmEnvioCFe : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmEnvioCFe(QWidget* sender);

    QComboBox* cbTipoFiscal = nullptr;
    QComboBox* cbMes = nullptr;
    QComboBox* cbAno = nullptr;
    QLineEdit* edDestinatario = nullptr;
    QLineEdit* edAssunto = nullptr;
    QPlainTextEdit* mmMensagem = nullptr;
    QPushButton* btEnviar = nullptr;
    QPushButton* btCancelar = nullptr;

    // The main settings file, where the last recipients are kept (EDEMAILENVIOCFE).
    QString arquivoConfig;

    // The mail's way out: the program's SMTP account.
    using TEnvioEmail = std::function<bool(const QString& remetente, const QString& destinatarios, const QString& assunto,
                                           const QString& corpo, const QStringList& anexos, bool mostrarMensagens)>;
    static TEnvioEmail& EnvioEmail();

    void MontarAssunto();
    void btEnviarClick();
};
