// The VFP-e payment calls of the Integrador: one exchange each, under a session number of their own,
// the answer file read whole into the answer object.
#include "VOZaIntegrador.h"

#include "VFPe.h"

namespace {

// The request goes out under the method's own name (no time part, no homologation prefix) and its
// answer is not split: the validator's fields are the answer object's to read.
template <class Resposta, class Pedido>
std::unique_ptr<Resposta> Trocar(TVOZaIntegrador& integrador, const QString& metodo, Pedido& pedido, int& sessao)
{
    auto resposta = std::make_unique<Resposta>();
    sessao = integrador.GerarNumeroSessao();
    pedido.Identificador = sessao;
    const QString xml = pedido.GetAsXMLString();
    integrador.DoLog(metodo + QStringLiteral("( ") + TVOZaIntegrador::MascararSegredos(xml) + QStringLiteral(" )"));
    integrador.ComandoIntegrador().EnviaComando(sessao, metodo, xml, 0);
    resposta->SetXML(integrador.ComandoIntegrador().Resposta());
    return resposta;
}

}  // namespace

std::unique_ptr<TRespostaPagamento> TVOZaIntegrador::EnviarPagamento(TEnviarPagamento& Pagamento)
{
    return Trocar<TRespostaPagamento>(*this, QStringLiteral("EnviarPagamento"), Pagamento, m_numeroSessao);
}

std::unique_ptr<TRespostaStatusPagamento> TVOZaIntegrador::EnviarStatusPagamento(TStatusPagamento& StatusPagamento)
{
    return Trocar<TRespostaStatusPagamento>(*this, QStringLiteral("EnviarStatusPagamento"), StatusPagamento,
                                            m_numeroSessao);
}

std::unique_ptr<TRespostaVerificarStatusValidador> TVOZaIntegrador::VerificarStatusValidador(
    TVerificarStatusValidador& AVerificarStatusValidador)
{
    return Trocar<TRespostaVerificarStatusValidador>(*this, QStringLiteral("VerificarStatusValidador"),
                                                     AVerificarStatusValidador, m_numeroSessao);
}

std::unique_ptr<TRetornoRespostaFiscal> TVOZaIntegrador::RespostaFiscal(TRespostaFiscal& ARespostaFiscal)
{
    return Trocar<TRetornoRespostaFiscal>(*this, QStringLiteral("RespostaFiscal"), ARespostaFiscal, m_numeroSessao);
}
