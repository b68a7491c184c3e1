#include "VOZaIntegradorFalso.h"

#include "VOZaDFeException.h"

void TVOZaIntegradorFalso::Clear()
{
    m_parametros.clear();
    m_respostas.clear();
}

void TVOZaIntegradorFalso::Enviar(bool aguardarResposta)
{
    ++Sessao;
    Enviados << m_parametros;
    m_respostas.clear();
    if (!aguardarResposta)
        return;
    if (Roteiro.isEmpty())
        throw EVOZaDFeException(QStringLiteral("Sem resposta do Integrador"));
    m_respostas = Roteiro.takeFirst();
}
