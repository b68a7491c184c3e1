/*
 * Plays back prepared answers in place of real service calls: Executar takes them from the front
 * of its own object's queue, and the container's constructor ties each fake to its layout and
 * status.
 */
#include "VOZaNFeWebServicesFalsos.h"

#include <VOZaDFeException.h>

bool TNFeWebServiceFalso::Executar()
{
    ++Execucoes;
    Clear();
    if (Respostas.isEmpty()) {
        Msg = QStringLiteral("Serviço %1 não disponível nesta versão.").arg(LayOutToServico(Layout()));
        return false;
    }
    // Taken off the queue before the throw below, so a scripted failure is used up too.
    const TRespostaWebServiceFalsa r = Respostas.takeFirst();
    if (!r.erro.isEmpty())
        throw EVOZaDFeException(r.erro);
    cStat = r.cStat;
    xMotivo = r.xMotivo;
    RetWS = r.RetWS;
    Msg = r.xMotivo;
    return r.resultado;
}

TWebServicesFalsos::TWebServicesFalsos()
    : m_status(LayNfeStatusServico, stNFeStatusServico),
      m_enviar(LayNfeAutorizacao, stNFeRecepcao),
      m_retorno(LayNfeRetAutorizacao, stNFeRetRecepcao),
      m_consulta(LayNfeConsulta, stNFeConsulta),
      m_inutilizacao(LayNfeInutilizacao, stNFeInutilizacao),
      m_cadastro(LayNfeCadastro, stNFeCadastro),
      m_evento(LayNFeEvento, stNFeEvento),
      m_csc(LayAdministrarCSCNFCe, stAdmCSCNFCe),
      m_distribuicao(LayDistDFeInt, stDistDFeInt)
{
}
