#pragma once
// The e-mail sender: one plain-text message with attachments through the terminal's mail account,
// over TLS only. Nothing here keeps state between calls, so the cash closing's mail thread can call
// it too (with messages off: the boxes belong to the main thread).
#include <QByteArray>
#include <QString>
#include <QStringList>

// How TLS starts: at connection, or with STARTTLS on a plain connection before anything else.
enum class ModoTLS { Implicito, STARTTLS };
// Port 587 is the submission port, which starts in plain text and must be upgraded; every other
// port talks TLS from the first byte.
ModoTLS ModoTLSDaPorta(int porta);

struct TContaEmail {
    QString host;
    int porta = 0;
    QString usuario;      // also the sender's address
    QString senha;        // never logged
    ModoTLS modo = ModoTLS::Implicito;
    // PEM file of the certificate authorities trusted for the server, in place of the system's;
    // empty = the system's store.
    QString arquivoCA;
};

// The terminal setting (in CONF/CONFIGURACAO.XML) that names a private CA file for the mail server:
// an absolute path, or a path under the program folder.
inline constexpr const char* kChaveCertificadoCAEmail = "EDSMTPCERTIFICADOCA";

// The current account: Projeto.MailHost/MailPort/MailUsername/MailPassword, the mode by the port and
// the CA setting.
TContaEmail ContaEmailAtual();

struct TMensagemEmail {
    QString remetente;           // display name of the sender
    QStringList destinatarios;   // addresses
    QString assunto;
    QString corpo;
    QStringList anexos;          // paths; those that are no existing file are left out
};

struct TResultadoEmail {
    enum class Falha { Nenhuma, ConexaoAutenticacao, Envio };
    Falha falha = Falha::Nenhuma;
    QString erro;  // the error's text when it failed
    bool enviado() const { return falha == Falha::Nenhuma; }
};

// The whole message as it goes on the wire: headers, a multipart/mixed body with the text part
// (text/plain; charset=iso-8859-1, quoted-printable; characters outside ISO-8859-1 become "?") and
// one base64 part per attachment that exists. A file that exists but cannot be read fills *erro and
// gives an empty result.
QByteArray MontarMensagemEmail(const TMensagemEmail& m, const QString& enderecoRemetente, QString* erro = nullptr);

// Connects, authenticates inside TLS and sends; never throws, shows nothing. A failure before the
// server took the sender is ConexaoAutenticacao (connection, TLS, certificate, STARTTLS, login), a
// later one Envio.
TResultadoEmail EnviarMensagemEmail(const TContaEmail& conta, const TMensagemEmail& m);

// Sends one message through the current account. Recipients: the text split at ","; each non-empty
// trimmed piece. With mostrarMensagens: "Erro na conexão ou autenticação: " + error, "Erro ao enviar
// a mensagem: " + error (warnings) or "Mensagem enviada com sucesso!" (information). True when sent.
bool EnviarEmailSMTP(const QString& remetente, const QString& destinatarios, const QString& assunto,
                     const QString& corpo, const QStringList& anexos, bool mostrarMensagens);
// The same with the arguments in the order the selling and closing screens pass them.
inline bool EnviarEmailSMTP(const QString& remetente, const QString& destinatarios, const QString& assunto,
                            bool mostrarMensagens, const QStringList& anexos, const QString& corpo)
{
    return EnviarEmailSMTP(remetente, destinatarios, assunto, corpo, anexos, mostrarMensagens);
}
