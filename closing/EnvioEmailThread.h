#pragma once
// The cash closing's e-mail, sent from a thread of its own so that the closing does not wait for the
// mail server. Everything it uses is copied when it is created, the mail account included: a log-off
// and a new login on the main thread may rewrite the account while the mail goes out.
#include "EmailSMTP.h"

#include <QString>
#include <QThread>

class TEnvioEmailThread final : public QThread {
    Q_OBJECT
public:
    // Starts at once unless CreateSuspended (then start() runs it). The caller keeps no reference:
    // the finished thread releases itself on the owner's event loop.
    TEnvioEmailThread(const QString& remetente, const QString& destino, const QString& assunto,
                      const QString& mensagem, const QString& anexo, bool deletaanexo, bool CreateSuspended);

    // The thread's body, run once: sends the message with the attachment (when the file exists),
    // ignoring the result, then removes the attachment when told, however the sending went.
    void Execute();

protected:
    void run() override { Execute(); }

private:
    const QString remetente;
    const QString destino;
    const QString assunto;
    const QString mensagem;
    const QString anexo;
    const bool deletaanexo;
    const TContaEmail conta;
};
