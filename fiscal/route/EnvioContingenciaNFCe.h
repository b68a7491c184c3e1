#pragma once
// The resend of the NFC-e issued in contingency, over the rows of a list: the fiscal sales list and
// the cash closing share it. Each document is sent by its own generator; the lines of the run are
// written to a transmission log beside the stored documents.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace plat {
class Conexao;
}

struct TNotaContingencia {
    int id_venda = 0;
    QString chave_acesso;
    // 3: in contingency, not sent, still within the 24 hours.
    int status_envio_sefaz = 0;
    bool sat_cancelado = false;
};

struct TEnvioContingencia {
    int enviadas = 0;
    int erros = 0;
    QStringList linhas;
    // Empty when nothing was tried.
    QString arquivoLog;

    int qtde_notas() const { return enviadas + erros; }
    bool ok() const { return erros == 0; }
};

// Rows other than status 3 or cancelled are skipped, as is a sale another terminal sent or cancelled
// meanwhile; none of those counts. An error any generator raises counts as that row's failure.
TEnvioContingencia EnviarNFCeContingencia(const QList<TNotaContingencia>& vendas, int id_empresa,
                                          plat::Conexao* conexao = nullptr);

// The log's name for a run at that moment: NFCeContingencia/log_transmissao<dd_MM_yyyy_hh_mm>.txt.
QString ArquivoLogTransmissao(const QDateTime& momento);
