/*
 * Sends the waiting NFC-e one by one, counts the results and writes one log line for each document
 * counted. An error in one row does not stop the next.
 */
#include "EnvioContingenciaNFCe.h"

#include "GerarNFCe.h"
#include "NFCe.h"

#include <Relogio.h>

#include <QDateTime>
#include <QSaveFile>

QString ArquivoLogTransmissao(const QDateTime& momento)
{
    return TNFCe::PastaContingencia() + QStringLiteral("log_transmissao") + momento.toString(QStringLiteral("dd_MM_yyyy_hh_mm"))
           + QStringLiteral(".txt");
}

TEnvioContingencia EnviarNFCeContingencia(const QList<TNotaContingencia>& vendas, int id_empresa, plat::Conexao* conexao)
{
    TEnvioContingencia r;
    for (const TNotaContingencia& v : vendas) {
        if (v.status_envio_sefaz != 3 || v.sat_cancelado)
            continue;
        // A new generator for each sale, so that mensagem and ignorada cannot carry over from the
        // previous one.
        GerarNFCe g(conexao);
        bool ok = false;
        QString erro;
        try {
            ok = g.TransmitirContingencia(v.id_venda, id_empresa);
            erro = g.mensagem;
        } catch (const std::exception& e) {
            erro = QString::fromUtf8(e.what());
        }
        // Skipped before counting, so it leaves no line in the log.
        if (ok && g.ignorada)
            continue;
        if (ok) {
            ++r.enviadas;
            r.linhas << QStringLiteral("Venda %1, Chave %2 . OK!").arg(v.id_venda).arg(v.chave_acesso);
        } else {
            ++r.erros;
            r.linhas << QStringLiteral("Venda %1, Chave %2 . Erro : %3").arg(v.id_venda).arg(v.chave_acesso, erro);
        }
    }
    if (r.qtde_notas() > 0) {
        r.arquivoLog = ArquivoLogTransmissao(plat::Agora());
        // QSaveFile puts the file in place only at commit, so a half-written log is not left under
        // the final name.
        QSaveFile f(r.arquivoLog);
        if (f.open(QIODevice::WriteOnly)) {
            for (const QString& l : r.linhas)
                f.write(l.toUtf8() + "\n");
            f.commit();
        }
    }
    return r;
}
