/*
 * Turns the VFP-e request structures into the XML text the Integrador reads. GerarXml empties the
 * shared Gerador, opens the frame through TMetodo, writes the constructor and then calls the
 * subclass's GerarParametros. The typed helpers Texto, Inteiro, Numero and Logico all append to
 * that same Gerador, so the order of the calls is the order of the parameters in the request. The
 * frame is closed only after the parameters' group, which this writer opens and closes itself.
 */
#include "VFPeW.h"

namespace {

// Shared by the constructor and the typed helpers. TParametro takes the value before the type, the
// reverse of the order used here, and the last argument keeps the value's XML text treatment on.
void GerarParametro(TGerador& g, const QString& nome, TvovTipoCampo tipo, const QVariant& valor)
{
    TParametro(g).GerarParametro(nome, valor, tipo, true);
}

}  // namespace

// Zeros are cut only behind a decimal point, so "100" stays "100", while "12.50" gives "12,5" and
// "12.00" loses its zeros, then the bare point, and gives "12".
QString ValorVFPeTexto(const plat::Decimal& valor)
{
    QString texto = valor.paraTexto();
    if (texto.contains(QLatin1Char('.'))) {
        while (texto.endsWith(QLatin1Char('0')))
            texto.chop(1);
        if (texto.endsWith(QLatin1Char('.')))
            texto.chop(1);
    }
    // A negative amount with only zeros, such as "-0.00", has been cut down to "-0" by now and
    // must not go out with a sign.
    if (texto == QLatin1String("-0"))
        texto = QStringLiteral("0");
    return texto.replace(QLatin1Char('.'), QLatin1Char(','));
}

// Closes both groups it opens, so the caller goes on writing at the level where it stood, inside
// the method.
void TConstrutor::GerarConstructor(const QString& Nome, const QString& Valor)
{
    m_gerador.wGrupo(QStringLiteral("Construtor"));
    m_gerador.wGrupo(QStringLiteral("Parametros"));
    GerarParametro(m_gerador, Nome, tcStr, Valor);
    m_gerador.wGrupo(QStringLiteral("/Parametros"));
    m_gerador.wGrupo(QStringLiteral("/Construtor"));
}

bool TVFPeW::GerarXml()
{
    // Gerador outlives the call: without this reset a second GerarXml on the same writer would
    // start from the text and nesting level left by the first.
    Gerador.ArquivoFormatoXML.clear();
    Gerador.ArquivoFormatoTXT.clear();
    Gerador.LayoutArquivoTXT.clear();
    Gerador.TagNivel.clear();
    Gerador.Opcoes.NivelIdentacao = 0;

    // The constructor stands between the method and its parameters, so the frame leaves the
    // parameters' group to this writer.
    TMetodo metodo(Gerador);
    metodo.AdicionarParametros = false;
    metodo.GerarMetodo(Identificador(), QStringLiteral("VFP-e"), NomeMetodo());
    TConstrutor(Gerador).GerarConstructor(QStringLiteral("chaveAcessoValidador"), ChaveAcessoValidador());
    Gerador.wGrupo(QStringLiteral("Parametros"));
    GerarParametros();
    Gerador.wGrupo(QStringLiteral("/Parametros"));
    metodo.FinalizarMetodo();
    return Gerador.ListaDeAlertas.isEmpty();
}

void TVFPeW::Texto(const QString& Nome, const QString& valor) { GerarParametro(Gerador, Nome, tcStr, valor); }

void TVFPeW::Inteiro(const QString& Nome, qint64 valor) { GerarParametro(Gerador, Nome, tcInt, valor); }

void TVFPeW::Numero(const QString& Nome, const plat::Decimal& valor)
{
    // Decimal is not one of QVariant's built-in types, so it has to be wrapped explicitly, unlike
    // the values of the other helpers.
    GerarParametro(Gerador, Nome, tcDe2, QVariant::fromValue(valor));
}

void TVFPeW::Logico(const QString& Nome, bool valor) { GerarParametro(Gerador, Nome, tcBoolStr, valor); }

void TEnviarPagamentoW::GerarParametros()
{
    const TEnviarPagamento& p = m_pagamento;
    Texto(QStringLiteral("ChaveRequisicao"), p.ChaveRequisicao);
    Texto(QStringLiteral("Estabelecimento"), p.Estabelecimento);
    Texto(QStringLiteral("SerialPos"), p.SerialPOS);
    Texto(QStringLiteral("Cnpj"), p.CNPJ);
    Numero(QStringLiteral("IcmsBase"), p.IcmsBase);
    // The key the company rows are seeded with stands for a validator that reads the total as its
    // own text; every other validator takes the writer's number form.
    const QString semeada = ChaveValidadorSemeada();
    // Without the empty check, a request with no key would match a missing seeded key and take the
    // text form. With a match, 1250.50 is sent as the text "1250,5".
    if (!semeada.isEmpty() && p.ChaveAcessoValidador == semeada)
        Texto(QStringLiteral("ValorTotalVenda"), ValorVFPeTexto(p.ValorTotalVenda));
    else
        Numero(QStringLiteral("ValorTotalVenda"), p.ValorTotalVenda);
    Logico(QStringLiteral("HabilitarMultiplosPagamentos"), p.HabilitarMultiplosPagamentos);
    Logico(QStringLiteral("HabilitarControleAntiFraude"), p.HabilitarControleAntiFraude);
    Texto(QStringLiteral("CodigoMoeda"), p.CodigoMoeda);
    Logico(QStringLiteral("EmitirCupomNFCE"), p.EmitirCupomNFCE);
    Texto(QStringLiteral("OrigemPagamento"), p.OrigemPagamento);
}

void TStatusPagamentoW::GerarParametros()
{
    const TStatusPagamento& s = m_status;
    Texto(QStringLiteral("CodigoAutorizacao"), s.CodigoAutorizacao);
    Texto(QStringLiteral("Bin"), s.Bin);
    Texto(QStringLiteral("DonoCartao"), s.DonoCartao);
    Texto(QStringLiteral("DataExpiracao"), s.DataExpiracao);
    Texto(QStringLiteral("InstituicaoFinanceira"), s.InstituicaoFinanceira);
    Inteiro(QStringLiteral("Parcelas"), s.Parcelas);
    Texto(QStringLiteral("CodigoPagamento"), s.CodigoPagamento);
    Numero(QStringLiteral("ValorPagamento"), s.ValorPagamento);
    Inteiro(QStringLiteral("idFila"), s.IDFila);
    Texto(QStringLiteral("Tipo"), s.Tipo);
    Inteiro(QStringLiteral("UltimosQuatroDigitos"), s.UltimosQuatroDigitos);
}

void TVerificarStatusValidadorW::GerarParametros()
{
    Inteiro(QStringLiteral("idFila"), m_verificar.IDFila);
    // The spelling belongs to each request: "cnpj" here, "Cnpj" in the payment and "CNPJ" in the
    // fiscal answer. One shared constant would change what is sent.
    Texto(QStringLiteral("cnpj"), m_verificar.CNPJ);
}

void TRespostaFiscalW::GerarParametros()
{
    const TRespostaFiscal& r = m_resposta;
    Inteiro(QStringLiteral("idFila"), r.IDFila);
    Texto(QStringLiteral("ChaveAcesso"), r.ChaveAcesso);
    Texto(QStringLiteral("Nsu"), r.Nsu);
    Texto(QStringLiteral("NumerodeAprovacao"), r.NumerodeAprovacao);
    Texto(QStringLiteral("Bandeira"), r.Bandeira);
    Texto(QStringLiteral("Adquirente"), r.Adquirente);
    Texto(QStringLiteral("CNPJ"), r.CNPJ);
    Texto(QStringLiteral("ImpressaoFiscal"), r.ImpressaoFiscal);
    Texto(QStringLiteral("NumeroDocumento"), r.NumeroDocumento);
}
