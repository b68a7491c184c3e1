/*
 * Looks up one device session: addGeral takes the environment and session, transmitir rebuilds the
 * JSON request, sends it and copies the answer's fields to the caller.
 */
#include "ConsultarCFe.h"

#include "MensagensSAT.h"
#include "NotaFiscal.h"

void ConsultarCFe::clear()
{
    Ambiente = QStringLiteral("H");
    numSessao = 0;
}

bool ConsultarCFe::addGeral(const QString& ambiente, int sessao)
{
    Ambiente = ambiente;
    numSessao = sessao;
    return true;
}

// Builds a new object each time, so no pair of an earlier query remains.
void ConsultarCFe::gerarJson()
{
    TObjetoJSON o;
    o.AddPair(QStringLiteral("Ambiente"), Ambiente).AddPair(QStringLiteral("numSessao"), numSessao);
    objJson = std::move(o);
}

bool ConsultarCFe::transmitir(int& numeroSessao, int& codigoRetorno, QString& Mensagem, QString& Chave, QString& serieSAT,
                              QString& XML)
{
    // Set before the call, so that an exception from Transmitir leaves the caller with -1 and this
    // text rather than values of an earlier query.
    Mensagem = QStringLiteral("Erro desconhecido (Erro na função)");
    codigoRetorno = -1;
    gerarJson();
    const TObjetoJSON r = TNotaFiscal::Transmitir(opConsultar, objJson);
    numeroSessao = InteiroJSON(LerValorJSON(r, QStringLiteral("numeroSessao")));
    codigoRetorno = InteiroJSON(LerValorJSON(r, QStringLiteral("codigoDeRetorno")));
    Mensagem = LerValorJSON(r, QStringLiteral("mensagem"));
    Chave = LerValorJSON(r, QStringLiteral("Chave"));
    serieSAT = LerValorJSON(r, QStringLiteral("serieSAT"));
    XML = LerValorJSON(r, QStringLiteral("XML"));
    tipo_fiscal = LerValorJSON(r, QStringLiteral("tipo_fiscal"));
    return true;
}
