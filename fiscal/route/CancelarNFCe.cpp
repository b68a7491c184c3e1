#include "CancelarNFCe.h"

#include <Utilitarios.h>

#include <VOZaNFeNotasFiscais.h>
#include <vovEnvEventoNFe.h>
#include <vovEventoNFe.h>

#include <Relogio.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

CancelarNFCe::CancelarNFCe() : FVOZaNFe(std::make_unique<TNFCe>()) {}

CancelarNFCe::~CancelarNFCe() = default;

bool CancelarNFCe::transmitir(const QString& path_xml, const QString& justificativa, int& codigoRetorno, QString& Mensagem,
                              QString& Chave)
{
    TNFCe& nfce = *FVOZaNFe;
    nfce.NotasFiscais().Clear();
    if (!QFile::exists(path_xml)) {
        Mensagem = QStringLiteral("Arquivo XML não encontrado! Caminho: ") + path_xml;
        codigoRetorno = -1;
        return false;
    }
    nfce.NotasFiscais().LoadFromFile(path_xml);

    TEventoNFe& lote = nfce.EventoNFe();
    lote.Evento.Clear();
    lote.idLote = 1;
    TInfEvento& ev = lote.Evento.Add()->InfEvento;
    ev.dhEvento = plat::Agora();
    ev.tpEvento = teCancelamento;
    ev.detEvento.xJust = justificativa;
    nfce.EnviarEvento(1);

    const TRetInfEvento& ret = lote.Evento[0].RetInfEvento;
    codigoRetorno = ret.cStat;
    Mensagem = ret.xMotivo;
    // 155 is a cancellation registered after the deadline: cancelled all the same.
    if (ret.cStat != 135 && ret.cStat != 155)
        return false;

    try {
        nfce.ImprimirEvento();
    } catch (...) {
        // The event stands whether or not its receipt came out.
    }
    Chave = ret.nProt;
    if (!ret.NomeArquivo.isEmpty() && QFile::exists(ret.NomeArquivo)) {
        const QString pasta = IncluirBarraFinal(nfce.path_cancelamento) + ret.dhRegEvento.toString(QStringLiteral("yyyyMM"));
        ForcarDiretorio(pasta);
        const QString destino = IncluirBarraFinal(pasta) + QFileInfo(ret.NomeArquivo).fileName();
        QFile::remove(destino);
        // A copy that fails leaves the event where the service saved it: the cancellation stands and
        // must still reach the sale.
        if (QFile::copy(ret.NomeArquivo, destino))
            QFile::remove(ret.NomeArquivo);
    }
    return true;
}
