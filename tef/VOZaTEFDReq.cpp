/*
 * Builds a request as numbered lines in memory. A setter keeps its value in a member for the
 * getter and writes it at once as the line of that field, so members and content move together
 * until Clear. Dates, times and amounts first pass through the shared m_informacao, which turns
 * them into the text of the layout.
 */
#include "VOZaTEFDReq.h"

TVOZaTEFDReq::TVOZaTEFDReq()
    : m_conteudo(std::make_unique<TVOZaTEFDArquivo>()), m_informacao(std::make_unique<TVOZaInformacao>())
{
}

TVOZaTEFDReq::~TVOZaTEFDReq() = default;

void TVOZaTEFDReq::Clear()
{
    // ID and Header are reset in their members, not through their setters, which would go on to
    // write into the content just emptied.
    m_conteudo->Clear();
    m_id = 0;
    m_header.clear();
}

void TVOZaTEFDReq::GravaInformacao(int AIdentificacao, int ASequencia, const QString& AInformacao)
{
    m_conteudo->GravaInformacao(AIdentificacao, ASequencia, AInformacao);
}

void TVOZaTEFDReq::texto(int id, const QString& v)
{
    // Sequence 0 is fixed here, so setting a field again addresses the same line; other sequences
    // go through GravaInformacao.
    m_conteudo->GravaInformacao(id, 0, v);
}

void TVOZaTEFDReq::SetAgencia(const QString& v) { m_agencia = v; texto(34, v); }
void TVOZaTEFDReq::SetAgenciaDC(const QString& v) { m_agenciaDC = v; texto(35, v); }
void TVOZaTEFDReq::SetBanco(const QString& v) { m_banco = v; texto(33, v); }
void TVOZaTEFDReq::SetCheque(const QString& v) { m_cheque = v; texto(38, v); }
void TVOZaTEFDReq::SetChequeDC(const QString& v) { m_chequeDC = v; texto(39, v); }
void TVOZaTEFDReq::SetCMC7(const QString& v) { m_cmc7 = v; texto(5, v); }
void TVOZaTEFDReq::SetConta(const QString& v) { m_conta = v; texto(36, v); }
void TVOZaTEFDReq::SetContaDC(const QString& v) { m_contaDC = v; texto(37, v); }
void TVOZaTEFDReq::SetDocumentoPessoa(const QString& v) { m_documentoPessoa = v; texto(7, v); }
void TVOZaTEFDReq::SetFinalizacao(const QString& v) { m_finalizacao = v; texto(27, v); }
void TVOZaTEFDReq::SetHeader(const QString& v) { m_header = v; texto(0, v); }
void TVOZaTEFDReq::SetRede(const QString& v) { m_rede = v; texto(10, v); }
// The line is written from the trimmed member, so NSU() and the content agree.
void TVOZaTEFDReq::SetNSU(const QString& v) { m_nsu = v.trimmed(); texto(12, m_nsu); }
void TVOZaTEFDReq::SetTipoPessoa(QChar v) { m_tipoPessoa = v; texto(6, QString(v)); }
void TVOZaTEFDReq::SetMoeda(int v) { m_moeda = v; texto(4, QString::number(v)); }

void TVOZaTEFDReq::SetID(int v)
{
    m_id = v;
    m_informacao->SetAsInteger(v);
    texto(1, m_informacao->AsString());
}

void TVOZaTEFDReq::SetDataCheque(const QDate& v)
{
    m_dataCheque = v;
    m_informacao->SetAsDate(v);
    texto(8, m_informacao->AsString());
}

void TVOZaTEFDReq::SetDataHoraTransacaoComprovante(const QDateTime& v)
{
    m_dataHoraTransacaoComprovante = v;
    m_informacao->SetAsDate(v.isValid() ? v.date() : QDate());
    texto(22, m_informacao->AsString());
    m_informacao->SetAsTime(v.isValid() ? v.time() : QTime());
    texto(23, m_informacao->AsString());
}

void TVOZaTEFDReq::SetValorTotal(const plat::Decimal& v)
{
    m_valorTotal = v;
    m_informacao->SetAsFloat(v);
    texto(3, m_informacao->AsString());
}

void TVOZaTEFDReq::SetDocumentoVinculado(const QString& v)
{
    QString digitos;
    // Compares with '0' to '9' because QChar::isDigit would also accept digits of other scripts.
    // "12.345-6" is kept and written as "123456"; a text without digits gives an empty one.
    for (const QChar c : v)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digitos += c;
    m_documentoVinculado = digitos;
    texto(2, digitos);
}
