#include "VOZaIntegradorFalso.h"

#include "VOZaDFeException.h"

void TVOZaIntegradorFalso::Clear()
{
    m_parametros.clear();
    m_respostas.clear();
    NomeComponente.clear();
    Metodo.clear();
    Homologacao = false;
}

void TVOZaIntegradorFalso::Enviar(bool aguardarResposta)
{
    ++Sessao;
    Enviados << m_parametros;
    Metodos << NomeComponente + QLatin1Char('|') + Metodo + QLatin1Char('|') + (Homologacao ? QLatin1Char('1') : QLatin1Char('0'));
    m_respostas.clear();
    if (!aguardarResposta)
        return;
    if (Roteiro.isEmpty())
        throw EVOZaDFeException(QStringLiteral("Sem resposta do Integrador"));
    m_respostas = Roteiro.takeFirst();
}
