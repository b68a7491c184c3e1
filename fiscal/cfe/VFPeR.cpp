/*
 * Fills the message objects by looking each field up by its tag in the whole text. The answer
 * readers clear their object first, take its fields through TCampos, then hand the same text to
 * IntegradorResposta for the Integrador's part. Two of them also accept a bare value in place of
 * XML. LerXml returns true whatever it found, so callers must judge an answer by its fields.
 */
#include "VFPeR.h"

namespace {

// The readers look fields up in the whole text.
struct TCampos {
    // Borrowed from the reader, which must outlive this object.
    TLeitor& leitor;

    // Lookups work on Grupo, so Arquivo has to be filled before this is built.
    explicit TCampos(TLeitor& l) : leitor(l) { leitor.Grupo = leitor.Arquivo; }
    QString texto(const QString& tag) const { return leitor.rCampo(tcStr, tag).toString(); }
    int inteiro(const QString& tag) const { return leitor.rCampo(tcInt, tag).toInt(); }
    // Payment and queue identifiers of the validator run past 32 bits.
    qint64 identificador(const QString& tag) const
    {
        // Converted from text because 3000000000 does not fit an int. Absent, unreadable, zero or
        // negative values all give 0, the fields' own default.
        bool ok = false;
        const qint64 n = texto(tag).trimmed().toLongLong(&ok);
        return ok && n > 0 ? n : 0;
    }
    plat::Decimal valor(const QString& tag) const { return leitor.rCampo(tcDe2, tag).value<plat::Decimal>(); }
};

// "12345" is plain text, while "<retorno>12345</retorno>" is not; letter case makes no difference.
bool TextoSimples(const QString& texto)
{
    return !texto.contains(QLatin1String("retorno"), Qt::CaseInsensitive) &&
           !texto.contains(QLatin1String("Integrador"), Qt::CaseInsensitive);
}

}  // namespace

bool TRespostaPagamentoR::LerXml()
{
    TRespostaPagamento& r = m_resposta;
    // An object used again must not keep values of the previous answer.
    r.Clear();
    const TCampos c(Leitor);
    r.IDPagamento = c.identificador(QStringLiteral("IDPagamento"));
    r.Mensagem = c.texto(QStringLiteral("Mensagem"));
    r.StatusPagamento = c.texto(QStringLiteral("StatusPagamento"));
    r.Retorno = c.texto(QStringLiteral("retorno"));
    r.IntegradorResposta.LerResposta(Leitor.Arquivo);
    return true;
}

bool TRespostaVerificarStatusValidadorR::LerXml()
{
    TRespostaVerificarStatusValidador& r = m_resposta;
    r.Clear();
    const TCampos c(Leitor);
    r.CodigoAutorizacao = c.texto(QStringLiteral("CodigoAutorizacao"));
    r.Bin = c.texto(QStringLiteral("Bin"));
    r.DonoCartao = c.texto(QStringLiteral("DonoCartao"));
    r.DataExpiracao = c.texto(QStringLiteral("DataExpiracao"));
    r.InstituicaoFinanceira = c.texto(QStringLiteral("InstituicaoFinanceira"));
    r.Parcelas = c.inteiro(QStringLiteral("Parcelas"));
    // Held as a number, so leading zeros are lost: "0042" becomes 42.
    r.UltimosQuatroDigitos = c.inteiro(QStringLiteral("UltimosQuatroDigitos"));
    r.CodigoPagamento = c.texto(QStringLiteral("CodigoPagamento"));
    r.ValorPagamento = c.valor(QStringLiteral("ValorPagamento"));
    r.IDFila = c.identificador(QStringLiteral("idFila"));
    r.Tipo = c.texto(QStringLiteral("Tipo"));
    r.Retorno = c.texto(QStringLiteral("retorno"));
    r.IntegradorResposta.LerResposta(Leitor.Arquivo);
    return true;
}

bool TRespostaStatusPagamentoR::LerXml()
{
    TRespostaStatusPagamento& r = m_resposta;
    r.Clear();
    // A bare text has no envelope, so IntegradorResposta stays as Clear left it.
    if (TextoSimples(Leitor.Arquivo)) {
        r.Retorno = Leitor.Arquivo;
        return true;
    }
    r.Retorno = TCampos(Leitor).texto(QStringLiteral("retorno"));
    r.IntegradorResposta.LerResposta(Leitor.Arquivo);
    return true;
}

bool TRetornoRespostaFiscalR::LerXml()
{
    TRetornoRespostaFiscal& r = m_resposta;
    r.Clear();
    if (TextoSimples(Leitor.Arquivo)) {
        r.IdRespostaFiscal = Leitor.Arquivo;
        return true;
    }
    // Inside an envelope the identifier comes in `retorno`, not in a tag named after the field.
    r.IdRespostaFiscal = TCampos(Leitor).texto(QStringLiteral("retorno"));
    r.IntegradorResposta.LerResposta(Leitor.Arquivo);
    return true;
}

// No Clear is needed: the eight fields assigned are the very ones it would empty, and the
// terminal's options stay as the caller set them.
bool TEnviarPagamentoR::LerXml()
{
    TEnviarPagamento& p = m_pagamento;
    const TCampos c(Leitor);
    p.Identificador = c.inteiro(QStringLiteral("identificador"));
    p.ChaveAcessoValidador = c.texto(QStringLiteral("chaveAcessoValidador"));
    p.ChaveRequisicao = c.texto(QStringLiteral("chaveRequisicao"));
    p.Estabelecimento = c.texto(QStringLiteral("Estabelecimento"));
    p.CNPJ = c.texto(QStringLiteral("CNPJ"));
    p.SerialPOS = c.texto(QStringLiteral("SerialPOS"));
    p.IcmsBase = c.valor(QStringLiteral("IcmsBase"));
    p.ValorTotalVenda = c.valor(QStringLiteral("ValorTotalVenda"));
    return true;
}
