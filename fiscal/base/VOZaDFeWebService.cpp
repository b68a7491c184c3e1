#include "VOZaDFeWebService.h"

#include "VOZaDFeException.h"
#include "VOZaDFeUtil.h"
#include "vovAuxiliar.h"
#include "vovGerador.h"
#include "vovRespostaSoap.h"

#include <Mensagens.h>
#include <Relogio.h>

#include <QHash>

#include <algorithm>

namespace {

const QString kCRLF = QStringLiteral("\r\n");
constexpr qsizetype kInicioDaRespostaMalFormada = 1024;

// Not empty, a multiple of 4 long, at most two "=" at the end and Base64 characters elsewhere.
bool EhBase64(const QString& texto)
{
    if (texto.isEmpty() || texto.size() % 4 != 0)
        return false;
    qsizetype fim = texto.size();
    int iguais = 0;
    while (fim > 0 && texto.at(fim - 1) == QLatin1Char('=') && iguais < 2) {
        --fim;
        ++iguais;
    }
    for (qsizetype i = 0; i < fim; ++i) {
        const QChar c = texto.at(i);
        const bool ok = (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
                        || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+') || c == QLatin1Char('/');
        if (!ok)
            return false;
    }
    return true;
}

// name=value in a list of parameters, replacing the value the name had.
void DefinirParametro(QStringList& parametros, const QString& nome, const QString& valor)
{
    const QString chave = nome + QLatin1Char('=');
    for (QString& p : parametros)
        if (p.startsWith(chave)) {
            p = chave + valor;
            return;
        }
    parametros << chave + valor;
}

QString DeclararUTF8(const QString& xml)
{
    return TemDeclaracaoUTF8(xml) ? xml : QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + xml;
}

}  // namespace

TDFeWebService::TDFeWebService(TVOZaDFe& AOwner)
    : FpDFeOwner(AOwner),
      FpConfiguracoes(AOwner.Configuracoes()),
      FpSoapVersion(QStringLiteral("soap12")),
      FpSoapEnvelopeAtributtes(QStringLiteral("xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                              "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                                              "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"")),
      FpHeaderElement(QStringLiteral("nfeCabecMsg")),
      FpBodyElement(QStringLiteral("nfeDadosMsg"))
{
    Clear();
}

void TDFeWebService::Clear()
{
    FpDadosMsg.clear();
    FpRetornoWS.clear();
    FpRetWS.clear();
    FpMsg.clear();
    if (UsaIntegrador())
        FpDFeOwner.Integrador->Clear();
}

void TDFeWebService::RegistrarLog(const QString& msg, bool exibir)
{
    if (msg.isEmpty())
        return;
    bool tratado = false;
    FpDFeOwner.FazerLog(msg, tratado);
    if (!tratado && exibir && FpConfiguracoes.WebServices().Visualizar)
        plat::MostrarMensagem(QStringLiteral("Atenção"), msg, plat::Icone::Informacao);
}

void TDFeWebService::GerarErro(const QString& msg, const std::exception* e) { FpDFeOwner.GerarException(msg, e); }

void TDFeWebService::InicializarServico()
{
    Clear();
    DefinirURL();
    if (FpURL.isEmpty())
        GerarErro(QStringLiteral("URL não definida para: ") + NomeClasse());
    DefinirServicoEAction();
    if (FpServico.isEmpty())
        GerarErro(QStringLiteral("Servico não definido para: ") + NomeClasse());
    if (FpSoapAction.isEmpty())
        GerarErro(QStringLiteral("SoapAction não definido para: ") + NomeClasse());
    // "*" is how a service says it wants no SOAP action at all.
    if (FpSoapAction == QLatin1String("*"))
        FpSoapAction.clear();
}

void TDFeWebService::DefinirServicoEAction()
{
    FpServico.clear();
    FpSoapAction.clear();
    GerarErro(QStringLiteral("DefinirServicoEAction não implementado para: ") + NomeClasse());
}

void TDFeWebService::DefinirURL() { GerarErro(QStringLiteral("DefinirURL não implementado para: ") + NomeClasse()); }

void TDFeWebService::DefinirDadosMsg()
{
    FpDadosMsg.clear();
    GerarErro(QStringLiteral("DefinirDadosMsg não implementado para: ") + NomeClasse());
}

void TDFeWebService::DefinirParamsIntegrador()
{
    if (!UsaIntegrador())
        return;
    TVOZaIntegradorBase& integrador = *FpDFeOwner.Integrador;
    integrador.Clear();
    DefinirParametro(integrador.Parametros(), QStringLiteral("versaoDados"), FpVersaoServico);
    DefinirParametro(integrador.Parametros(), QStringLiteral("cUF"),
                     QString::number(FpConfiguracoes.WebServices().UFCodigo()));
}

void TDFeWebService::DefinirEnvelopeSoap()
{
    const QString& p = FpSoapVersion;
    QString t = QLatin1Char('<') + p + QStringLiteral(":Envelope ") + FpSoapEnvelopeAtributtes + QLatin1Char('>');
    if (!FpHeaderElement.isEmpty())
        t += QLatin1Char('<') + p + QStringLiteral(":Header>") + QLatin1Char('<') + FpHeaderElement
             + QStringLiteral(" xmlns=\"") + FpServico + QStringLiteral("\">") + GerarCabecalhoSoap()
             + QStringLiteral("</") + FpHeaderElement + QLatin1Char('>') + QStringLiteral("</") + p
             + QStringLiteral(":Header>");
    t += QLatin1Char('<') + p + QStringLiteral(":Body>") + QLatin1Char('<') + FpBodyElement + QStringLiteral(" xmlns=\"")
         + FpServico + QStringLiteral("\">") + FpDadosMsg + QStringLiteral("</") + FpBodyElement + QLatin1Char('>')
         + QStringLiteral("</") + p + QStringLiteral(":Body>");
    t += QStringLiteral("</") + p + QStringLiteral(":Envelope>");
    FpEnvelopeSoap = t;
}

void TDFeWebService::Salvar(const QString& base, const QString& sufixo, const QString& conteudo, bool conteudoEhUTF8)
{
    // The name is the service's, which may come from a document: it never names a folder.
    QString nome = base;
    nome.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    FpDFeOwner.Gravar(GerarPrefixoArquivo() + QLatin1Char('-') + nome + sufixo, MascararArquivo(conteudo), QString(),
                      conteudoEhUTF8, true);
}

void TDFeWebService::SalvarArquivosEnvio()
{
    if (FpArqEnv.isEmpty())
        return;
    // The request is Unicode text here (the signer gives text, not bytes): saved as UTF-8 whether
    // signed or not.
    if (FpConfiguracoes.Geral().Salvar)
        Salvar(FpArqEnv, QStringLiteral(".xml"), FpDadosMsg, false);
    if (FpConfiguracoes.WebServices().Salvar)
        Salvar(FpArqEnv, QStringLiteral("-soap.xml"), FpEnvelopeSoap, false);
}

void TDFeWebService::SalvarArquivosResposta()
{
    if (FpArqResp.isEmpty())
        return;
    if (FpConfiguracoes.Geral().Salvar)
        Salvar(FpArqResp, QStringLiteral(".xml"), FpRetWS, true);
    if (FpConfiguracoes.WebServices().Salvar)
        Salvar(FpArqResp, QStringLiteral("-soap.xml"), FpRetornoWS, true);
}

void TDFeWebService::EnviarPeloIntegrador(const QString& envelope)
{
    TVOZaIntegradorBase& integrador = *FpDFeOwner.Integrador;
    DefinirParametro(integrador.Parametros(), QStringLiteral("dados"), QString::fromLatin1(envelope.toUtf8().toBase64()));
    integrador.Enviar(false);
    const QStringList linhas = integrador.Respostas();
    if (linhas.size() < 3)
        throw EVOZaDFeException(QStringLiteral("Resposta do Integrador inválida"));
    // Up to six lines the Integrador reports an error, its text on the third.
    if (linhas.size() < 7)
        throw EVOZaDFeException(linhas.at(2));
    const QString resposta = linhas.at(6).trimmed();
    // The answer's bytes, as the transport gives them.
    FpRetornoWS = EhBase64(resposta) ? QString::fromLatin1(QByteArray::fromBase64(resposta.toLatin1()))
                                     : QString::fromLatin1(linhas.at(6).toUtf8());
}

void TDFeWebService::EnviarDados()
{
    FpRetWS.clear();
    FpRetornoWS.clear();

    const TCertificadosConf& certificados = FpConfiguracoes.Certificados();
    if ((!certificados.NumeroSerie().isEmpty() || !certificados.DadosPFX().isEmpty()
         || !certificados.ArquivoPFX().isEmpty())
        && certificados.VerificarValidade) {
        const QDateTime vencimento = FpDFeOwner.SSL().CertDataVenc();
        if (vencimento.isValid() && plat::Agora() > vencimento)
            throw EVOZaDFeException(QStringLiteral("Data de Validade do Certificado já expirou: ")
                                    + vencimento.toString(QStringLiteral("dd/MM/yyyy")));
    }

    if ((FpMimeType.isEmpty() || FpMimeType.toLower().contains(QLatin1String("xml"))) && !XmlEstaAssinado(FpEnvelopeSoap))
        FpEnvelopeSoap = DeclararUTF8(FpEnvelopeSoap);

    bool retentar = false;
    do {
        retentar = false;
        bool tratado = false;
        FpRetWS.clear();
        FpRetornoWS.clear();
        int httpResultCode = 0;
        int internalErrorCode = 0;
        try {
            if (FpDFeOwner.OnTransmit) {
                FpDFeOwner.OnTransmit(FpEnvelopeSoap, FpURL, FpSoapAction, FpMimeType, FpRetornoWS, httpResultCode,
                                      internalErrorCode);
                if (internalErrorCode != 0)
                    throw EVOZaDFeException(QStringLiteral("Erro ao Transmitir"));
            } else if (UsaIntegrador()) {
                EnviarPeloIntegrador(FpEnvelopeSoap);
            } else {
                TDFeSSL& ssl = FpDFeOwner.SSL();
                try {
                    FpRetornoWS = ssl.Enviar(FpEnvelopeSoap, FpURL, FpSoapAction, FpMimeType);
                } catch (...) {
                    httpResultCode = ssl.HTTPResultCode();
                    internalErrorCode = ssl.InternalErrorCode();
                    throw;
                }
                httpResultCode = ssl.HTTPResultCode();
                internalErrorCode = ssl.InternalErrorCode();
            }
        } catch (const plat::EAbort&) {
            throw;
        } catch (const std::exception&) {
            if (!FpDFeOwner.OnTransmitError)
                throw;
            FpDFeOwner.OnTransmitError(httpResultCode, internalErrorCode, FpURL, FpEnvelopeSoap, FpSoapAction, retentar,
                                       tratado);
            if (!retentar && !tratado)
                throw;
            if (!retentar)
                FpRetornoWS.clear();
        }
    } while (retentar);
}

bool TDFeWebService::TratarResposta()
{
    GerarErro(QStringLiteral("TratarResposta não implementado para: ") + NomeClasse());
    return false;
}

void TDFeWebService::VerificarSemResposta()
{
    if (!FpRetWS.isEmpty())
        return;
    QString msg = QStringLiteral("Erro ao obter resposta do webservice.");
    if (!FpRetornoWS.isEmpty())
        msg += kCRLF + FpRetornoWS;
    throw EVOZaDFeException(msg);
}

QString TDFeWebService::GetUrlWsdl() const { return FpDFeOwner.GetNameSpaceURI() + QStringLiteral("/wsdl/"); }

void TDFeWebService::AssinarMensagem(const QString& conteudoXML, const QString& docElement, const QString& infElement,
                                     const QString& signatureNode, const QString& selectionNamespaces,
                                     const QString& idSignature, const QString& msgErro)
{
    try {
        FpDadosMsg = FpDFeOwner.SSL().Assinar(conteudoXML, docElement, infElement, signatureNode, selectionNamespaces,
                                              idSignature);
    } catch (const plat::EAbort&) {
        throw;
    } catch (const std::exception& e) {
        GerarErro((msgErro.isEmpty() ? QString() : msgErro + kCRLF) + QString::fromUtf8(e.what()));
    }
}

QString TDFeWebService::GerarCabecalhoSoap() { return GerarUFSoap() + GerarVersaoDadosSoap(); }

QString TDFeWebService::GerarVersaoDadosSoap()
{
    GerarErro(QStringLiteral("GerarVersaoDadosSoap não implementado para: ") + NomeClasse());
    return QString();
}

QString TDFeWebService::GerarUFSoap()
{
    return QStringLiteral("<cUF>") + QString::number(FpConfiguracoes.WebServices().UFCodigo()) + QStringLiteral("</cUF>");
}

QString TDFeWebService::GerarPrefixoArquivo() { return plat::Agora().toString(QStringLiteral("yyyyMMddHHmmss")); }

void TDFeWebService::ConfigurarOpcoesGerador(TGerador& gerador) const
{
    const TGeralConf& geral = FpConfiguracoes.Geral();
    gerador.Opcoes.FormatoAlerta = geral.FormatoAlerta();
    gerador.Opcoes.RetirarAcentos = geral.RetirarAcentos;
    gerador.Opcoes.RetirarEspacos = geral.RetirarEspacos;
    gerador.Opcoes.IdentarXML = geral.IdentarXML;
    gerador.Opcoes.QuebraLinha = FpConfiguracoes.WebServices().QuebradeLinha;
    TimeZoneConfGlobal().Assign(FpConfiguracoes.WebServices().TimeZoneConf);
}

namespace {

// The classes \w and \s of the regular expression the masking was first written as (ASCII only).
bool LetraDoPrefixo(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '.' || u == '-';
}

bool EspacoDaMascara(QChar c)
{
    const char16_t u = c.unicode();
    return u == ' ' || (u >= 0x09 && u <= 0x0D);
}

}  // namespace

QString TDFeWebService::MascararElemento(const QString& xml, const QString& elemento)
{
    if (elemento.isEmpty())
        return xml;
    const qsizetype n = xml.size();
    // The end tags "</name>" (blanks allowed before the ">") by the name written in them: where each
    // starts and where it ends, in the text's order.
    QHash<QString, QList<std::pair<qsizetype, qsizetype>>> fins;
    for (qsizetype i = xml.indexOf(QLatin1String("</")); i >= 0;) {
        qsizetype j = i + 2;
        while (j < n && !EspacoDaMascara(xml.at(j)) && xml.at(j) != QLatin1Char('>') && xml.at(j) != QLatin1Char('<'))
            ++j;
        const QStringView nome = QStringView(xml).mid(i + 2, j - i - 2);
        qsizetype k = j;
        while (k < n && EspacoDaMascara(xml.at(k)))
            ++k;
        if (k < n && xml.at(k) == QLatin1Char('>') && nome.endsWith(elemento))
            fins[nome.toString()].append({i, k + 1});
        i = xml.indexOf(QLatin1String("</"), k);
    }
    // The first ">" from a position on; asked at growing positions, so the text is searched once.
    qsizetype maior = -2;
    qsizetype maiorDesde = 0;
    const auto proximoMaior = [&](qsizetype desde) {
        if (maior == -2 || desde < maiorDesde || (maior >= 0 && maior < desde))
            maior = xml.indexOf(QLatin1Char('>'), desde);
        maiorDesde = desde;
        return maior;
    };
    // Where the start tag of `elemento` whose name begins at `nome` ends; -1 when there is none.
    const auto fimDaAbertura = [&](qsizetype nome) -> qsizetype {
        if (!QStringView(xml).mid(nome).startsWith(elemento))
            return -1;
        const qsizetype depois = nome + elemento.size();
        if (depois < n && xml.at(depois) == QLatin1Char('>'))
            return depois + 1;
        if (depois >= n || !EspacoDaMascara(xml.at(depois)))
            return -1;
        const qsizetype f = proximoMaior(depois + 1);
        return f < 0 ? -1 : f + 1;
    };

    QString r;
    qsizetype copiado = 0;
    for (qsizetype s = xml.indexOf(QLatin1Char('<')); s >= 0; s = xml.indexOf(QLatin1Char('<'), s + 1)) {
        // "<prefix:name", else "<name".
        qsizetype p = s + 1;
        while (p < n && LetraDoPrefixo(xml.at(p)))
            ++p;
        qsizetype nome = p > s + 1 && p < n && xml.at(p) == QLatin1Char(':') ? p + 1 : s + 1;
        qsizetype abertura = fimDaAbertura(nome);
        if (abertura < 0 && nome != s + 1) {
            nome = s + 1;
            abertura = fimDaAbertura(nome);
        }
        if (abertura < 0)
            continue;
        const auto achado = fins.constFind(xml.mid(s + 1, nome + elemento.size() - s - 1));
        if (achado == fins.constEnd())
            continue;
        const auto fim = std::lower_bound(achado->cbegin(), achado->cend(), abertura,
                                          [](const std::pair<qsizetype, qsizetype>& f, qsizetype desde) { return f.first < desde; });
        if (fim == achado->cend())
            continue;
        r += QStringView(xml).mid(copiado, abertura - copiado);
        r += QLatin1String("********");
        copiado = fim->first;
        s = fim->second - 1;
    }
    if (copiado == 0)
        return xml;
    r += QStringView(xml).mid(copiado);
    return r;
}

QString TDFeWebService::ConteudoDaResposta(const QStringList& elementos) const
{
    if (FpRetornoWS.trimmed().isEmpty())
        return QString();
    const TConteudoSoap r = LerConteudoSoap(FpRetornoWS, elementos);
    // Of a reply that is no XML, its start tells what it is (a proxy's page, another service's
    // text); the whole of it, up to the size cap, would only bury the reason.
    if (!r.lida)
        throw EVOZaDFeException(QStringLiteral("Erro ao obter resposta do webservice.") + kCRLF
                                + QStringLiteral("A resposta não é um XML bem formado (%1).").arg(r.erro) + kCRLF
                                + FpRetornoWS.left(kInicioDaRespostaMalFormada));
    return r.conteudo;
}

bool TDFeWebService::Executar()
{
    RegistrarLog(QStringLiteral("Inicio ") + NomeClasse(), false);
    InicializarServico();
    bool resultado = false;
    try {
        DefinirDadosMsg();
        if (UsaIntegrador())
            DefinirParamsIntegrador();
        DefinirEnvelopeSoap();
        SalvarArquivosEnvio();
        try {
            EnviarDados();
            try {
                resultado = TratarResposta();
            } catch (...) {
                RegistrarLog(GerarMsgLog(), true);
                SalvarArquivosResposta();
                throw;
            }
            RegistrarLog(GerarMsgLog(), true);
            SalvarArquivosResposta();
        } catch (const plat::EAbort&) {
            throw;
        } catch (const std::exception& e) {
            resultado = false;
            const QString texto = GerarMsgErro(e);
            // Without a text of the service's own, the caught message alone (not after a blank line).
            if (texto.isEmpty())
                GerarErro(QString::fromUtf8(e.what()));
            else
                GerarErro(texto, &e);
        }
    } catch (...) {
        FinalizarServico();
        throw;
    }
    FinalizarServico();
    return resultado;
}
