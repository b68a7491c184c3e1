/*
 * Joins each message class to the reader or writer that knows its XML. A request builds a writer
 * over itself and returns the text generated; an answer stores the text it is given, then has a
 * reader fill its fields from it. The one piece of shared state is the seeded validator key,
 * guarded by a mutex.
 */
#include "VFPe.h"

#include "VFPeR.h"
#include "VFPeW.h"

#include <QMutex>

namespace {

QMutex g_travaChave;
QString g_chaveSemeada;

// The writer lives for one call, so no generator state passes from one request to the next.
template <class Writer, class Request>
QString XmlDe(const Request& pedido)
{
    Writer w(pedido);
    w.GerarXml();
    return w.Gerador.ArquivoFormatoXML;
}

// The text must be in Leitor.Arquivo before LerXml runs, since the fields are looked up there.
template <class Reader, class Answer>
void Ler(Answer& resposta, const QString& texto)
{
    Reader r(resposta);
    r.Leitor.Arquivo = texto;
    r.LerXml();
}

}  // namespace

QString ChaveValidadorSemeada()
{
    const QMutexLocker trava(&g_travaChave);
    // The copy returned is made while the lock is still held.
    return g_chaveSemeada;
}

void DefinirChaveValidadorSemeada(const QString& chave)
{
    const QMutexLocker trava(&g_travaChave);
    // Trimmed, so a key of spaces alone counts as empty.
    g_chaveSemeada = chave.trimmed();
}

// Field by field, since assigning a new object, as the other requests do, would reset the
// terminal's options.
void TEnviarPagamento::Clear()
{
    Identificador = 0;
    ChaveAcessoValidador.clear();
    ChaveRequisicao.clear();
    Estabelecimento.clear();
    SerialPOS.clear();
    CNPJ.clear();
    IcmsBase = plat::Decimal();
    ValorTotalVenda = plat::Decimal();
}

QString TEnviarPagamento::GetAsXMLString() const { return XmlDe<TEnviarPagamentoW>(*this); }

void TEnviarPagamento::SetAsXMLString(const QString& Value) { Ler<TEnviarPagamentoR>(*this, Value); }

QString TStatusPagamento::GetAsXMLString() const { return XmlDe<TStatusPagamentoW>(*this); }

QString TVerificarStatusValidador::GetAsXMLString() const { return XmlDe<TVerificarStatusValidadorW>(*this); }

QString TRespostaFiscal::GetAsXMLString() const { return XmlDe<TRespostaFiscalW>(*this); }

void TRespostaPagamento::Clear()
{
    IntegradorResposta.Clear();
    IDPagamento = 0;
    Mensagem.clear();
    StatusPagamento.clear();
    Retorno.clear();
}

void TRespostaPagamento::SetXML(const QString& Value)
{
    // The reader calls Clear, which leaves m_xml alone, so the text stored here survives the
    // reading.
    m_xml = Value;
    Ler<TRespostaPagamentoR>(*this, Value);
}

void TRespostaVerificarStatusValidador::Clear()
{
    IntegradorResposta.Clear();
    CodigoAutorizacao.clear();
    Bin.clear();
    DonoCartao.clear();
    DataExpiracao.clear();
    InstituicaoFinanceira.clear();
    Parcelas = 0;
    UltimosQuatroDigitos = 0;
    CodigoPagamento.clear();
    ValorPagamento = plat::Decimal();
    IDFila = 0;
    Tipo.clear();
    Retorno.clear();
}

void TRespostaVerificarStatusValidador::SetXML(const QString& Value)
{
    m_xml = Value;
    Ler<TRespostaVerificarStatusValidadorR>(*this, Value);
}

void TRetornoRespostaFiscal::Clear()
{
    IntegradorResposta.Clear();
    IdRespostaFiscal.clear();
}

void TRetornoRespostaFiscal::SetXML(const QString& Value)
{
    m_xml = Value;
    Ler<TRetornoRespostaFiscalR>(*this, Value);
}

void TRespostaStatusPagamento::Clear()
{
    IntegradorResposta.Clear();
    Retorno.clear();
}

void TRespostaStatusPagamento::SetXML(const QString& Value)
{
    m_xml = Value;
    Ler<TRespostaStatusPagamentoR>(*this, Value);
}
