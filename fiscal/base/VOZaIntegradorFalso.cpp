/*
 * Logs each prepared request, then answers it from the head of the script.
 */
#include "VOZaIntegradorFalso.h"

#include "VOZaDFeException.h"

void TVOZaIntegradorFalso::Clear()
{
    // Roteiro, Enviados, Metodos and Sessao are kept, so numbering continues across requests.
    m_parametros.clear();
    m_respostas.clear();
    NomeComponente.clear();
    Metodo.clear();
    Homologacao = false;
}

QString TVOZaIntegradorFalso::Enviar(bool AdicionarNumeroSessao)
{
    ++Sessao;
    if (AdicionarNumeroSessao)
        m_parametros.prepend(QStringLiteral("numeroSessao=") + QString::number(Sessao));
    // Logged before the script is checked, so failed requests count too.
    Enviados << m_parametros;
    Metodos << NomeComponente + QLatin1Char('|') + Metodo + QLatin1Char('|') + (Homologacao ? QLatin1Char('1') : QLatin1Char('0'));
    // Emptied before the throw, or Respostas would still show the previous answer.
    m_respostas.clear();
    if (Roteiro.isEmpty())
        throw EVOZaDFeException(QStringLiteral("Sem resposta do Integrador"));
    m_respostas = Roteiro.takeFirst();
    return m_respostas.join(QLatin1Char('|'));
}
