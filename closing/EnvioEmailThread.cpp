#include "EnvioEmailThread.h"

#include "Utilitarios.h"

#include <QFile>
#include <QStringList>

namespace {
// The account as it is now; one that cannot be read (the settings file) sends nothing.
TContaEmail contaAtual()
{
    try {
        return ContaEmailAtual();
    } catch (const std::exception&) {
        return {};
    }
}
}  // namespace

TEnvioEmailThread::TEnvioEmailThread(const QString& remetente_, const QString& destino_, const QString& assunto_,
                                     const QString& mensagem_, const QString& anexo_, bool deletaanexo_,
                                     bool CreateSuspended)
    : remetente(remetente_),
      destino(destino_),
      assunto(assunto_),
      mensagem(mensagem_),
      anexo(anexo_),
      deletaanexo(deletaanexo_),
      conta(contaAtual())
{
    connect(this, &QThread::finished, this, &QObject::deleteLater);
    if (!CreateSuspended)
        start();
}

void TEnvioEmailThread::Execute()
{
    try {
        TMensagemEmail m;
        m.remetente = remetente;
        m.destinatarios = SepararTexto(destino, QLatin1Char(','));
        m.assunto = assunto;
        m.corpo = mensagem;
        m.anexos = QStringList{anexo};
        // Failures are silent: nobody waits for this mail, and the closing is already done.
        EnviarMensagemEmail(conta, m);
    } catch (const std::exception&) {
    }
    if (deletaanexo && QFile::exists(anexo))
        QFile::remove(anexo);
}
