#include "VOZaNFe.h"

#include "VOZaNFeNotasFiscais.h"
#include "VOZaNFeWebServices.h"
#include "vovConsultasNFe.h"
#include "vovEnvEventoNFe.h"

#include <VOZaDFeException.h>
#include <vovAuxiliar.h>

#include <PastaPrograma.h>

#include <openssl/evp.h>

namespace {

QString Hexa(const QString& texto) { return QString::fromLatin1(texto.toLatin1().toHex().toUpper()); }

QString Sha1Hexa(const QByteArray& dados)
{
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int tamanho = 0;
    if (EVP_Digest(dados.constData(), size_t(dados.size()), md, &tamanho, EVP_sha1(), nullptr) != 1)
        throw ZIZOrUDiZavirevir(QStringLiteral("Falha ao calcular o hash do QR Code"));
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(md), int(tamanho)).toHex().toUpper());
}

QString DuasCasas(const plat::Decimal& v) { return v.arredondado(2, plat::Decimal::Arredondamento::MeioParaCima).paraTexto(); }

}  // namespace

QString TVOZaNFeDANFEBase::PathPDF() const
{
    const QString pasta = m_pathPDF.trimmed();
    return pasta.isEmpty() ? plat::PastaPrograma() + QStringLiteral("pdf/") : pasta;
}

TVOZaNFeDANFEBase::~TVOZaNFeDANFEBase()
{
    if (FVOZaNFe)
        FVOZaNFe->SetDANFE(nullptr);
}

TCartaCorrecao::TCartaCorrecao() : m_cce(std::make_unique<TEventoNFe>()) {}
TCartaCorrecao::~TCartaCorrecao() = default;

TVOZaNFe::TVOZaNFe(QObject* AOwner)
    : TVOZaDFe(AOwner), m_notasFiscais(std::make_unique<TNotasFiscais>(*this)),
      m_cartaCorrecao(std::make_unique<TCartaCorrecao>()), m_eventoNFe(std::make_unique<TEventoNFe>()),
      m_inutNFe(std::make_unique<TinutNFe>()), m_webServices(std::make_unique<TWebServices>(*this))
{
}

// In the order of construction; the services go last, as they may still reach the notes.
TVOZaNFe::~TVOZaNFe()
{
    SetDANFE(nullptr);
    m_notasFiscais.reset();
    m_cartaCorrecao.reset();
    m_eventoNFe.reset();
    m_inutNFe.reset();
    m_webServices.reset();
}

void TVOZaNFe::SetDANFE(TVOZaNFeDANFEBase* valor)
{
    if (valor == m_danfe)
        return;
    if (m_danfe)
        m_danfe->FVOZaNFe = nullptr;
    m_danfe = nullptr;
    if (valor) {
        if (valor->FVOZaNFe)
            valor->FVOZaNFe->SetDANFE(nullptr);
        valor->FVOZaNFe = this;
        m_danfe = valor;
    }
}

bool TVOZaNFe::Enviar(const QString& ALote, bool Imprimir, bool Sincrono, bool Zipado)
{
    m_webServices->Enviar().Clear();
    m_webServices->Retorno().Clear();
    const qsizetype quantidade = m_notasFiscais->Count();
    if (quantidade <= 0) {
        GerarException(QStringLiteral("ERRO: Nenhuma NF-e adicionada ao Lote"));
        return false;
    }
    if (quantidade > 50) {
        GerarException(QStringLiteral("ERRO: Conjunto de NF-e transmitidas (máximo de 50 NF-e) excedido. Quantidade atual: ")
                       + QString::number(quantidade));
        return false;
    }
    m_notasFiscais->Assinar();
    m_notasFiscais->Validar();
    const bool resultado = m_webServices->Envia(ALote, Sincrono, Zipado);
    if (m_danfe && Imprimir)
        for (qsizetype i = 0; i < m_notasFiscais->Count(); ++i) {
            NotaFiscal& nota = (*m_notasFiscais)[i];
            if (nota.Confirmada())
                nota.Imprimir();
        }
    return resultado;
}

bool TVOZaNFe::Enviar(int ALote, bool Imprimir, bool Sincrono, bool Zipado)
{
    return Enviar(QString::number(ALote), Imprimir, Sincrono, Zipado);
}

void TVOZaNFe::SetStatus(TStatusVOZaNFe novo)
{
    if (novo == m_status)
        return;
    m_status = novo;
    if (OnStatusChange)
        OnStatusChange(*this);
}

QString TVOZaNFe::UFParaServico(const QString& UF) const
{
    auto* eu = const_cast<TVOZaNFe*>(this);
    switch (eu->Configuracoes().Geral().FormaEmissao()) {
    case teSVCAN: return QStringLiteral("SVC-AN");
    case teSVCRS: return QStringLiteral("SVC-RS");
    default: return UF;
    }
}

void TVOZaNFe::LerServicoDeParams(TLayOut LayOutServico, double& Versao, QString& URL, QString& Servico,
                                  QString& SoapAction)
{
    TConfiguracoesNFe& conf = Configuracoes();
    Versao = VersaoDFToDbl(conf.Geral().VersaoDF());
    URL.clear();
    Servico.clear();
    SoapAction.clear();
    TVOZaDFe::LerServicoDeParams(GetNomeModeloDFe(), UFParaServico(conf.WebServices().UF()), conf.WebServices().Ambiente(),
                                 LayOutToServico(LayOutServico), Versao, URL, Servico, SoapAction);
}

QString TVOZaNFe::LerVersaoDeParams(TLayOut LayOutServico)
{
    TConfiguracoesNFe& conf = Configuracoes();
    const double versao = TVOZaDFe::LerVersaoDeParams(GetNomeModeloDFe(), conf.WebServices().UF(), conf.WebServices().Ambiente(),
                                                      LayOutToServico(LayOutServico), VersaoDFToDbl(conf.Geral().VersaoDF()));
    return QString::number(versao, 'f', 2);
}

std::unique_ptr<TConfiguracoes> TVOZaNFe::CriarConfiguracoes() { return std::make_unique<TConfiguracoesNFe>(this); }

QString TVOZaNFe::GetNomeModeloDFe() const
{
    auto* eu = const_cast<TVOZaNFe*>(this);
    return eu->Configuracoes().Geral().ModeloDF() == moNFCe ? QStringLiteral("NFCe") : QStringLiteral("NFe");
}

QString TVOZaNFe::GetNameSpaceURI() const { return QStringLiteral("http://www.portalfiscal.inf.br/nfe"); }

QString TVOZaNFe::SchemaDoServico(const QString& nomeServico) const { return ServicoToSchema(nomeServico); }

QString TVOZaNFe::GerarNomeArqSchema(TLayOut layOut, double versaoServico)
{
    const QString schema = SchemaDoServico(LayOutToServico(layOut));
    return schema.isEmpty() ? QString() : LocalizarArquivoSchema(schema, versaoServico);
}

QString TVOZaNFe::GerarNomeArqSchemaEvento(TSchemaNFe ASchemaEventoNFe, double VersaoServico)
{
    if (VersaoServico == 0)
        return QString();
    QString pasta = Configuracoes().Arquivos().PathSchemas();
    if (!pasta.isEmpty() && !pasta.endsWith(QLatin1Char('/')) && !pasta.endsWith(QLatin1Char('\\')))
        pasta += QLatin1Char('/');
    QString nome = SchemaEventoToStr(ASchemaEventoNFe);
    if (ASchemaEventoNFe == schEnvEPEC)
        nome += Configuracoes().Geral().ModeloDF() == moNFCe ? QStringLiteral("NFCe") : QStringLiteral("NFe");
    return pasta + nome + QStringLiteral("_v") + QString::number(VersaoServico, 'f', 2) + QStringLiteral(".xsd");
}

bool TVOZaNFe::CstatConfirmada(int valor)
{
    switch (valor) {
    case 100: case 110: case 150: case 301: case 302: case 303: return true;
    default: return false;
    }
}

bool TVOZaNFe::CstatProcessado(int valor) { return CstatConfirmada(valor); }

bool TVOZaNFe::CstatCancelada(int valor)
{
    switch (valor) {
    case 101: case 135: case 151: case 155: return true;
    default: return false;
    }
}

bool TVOZaNFe::EhAutorizacao(TvovVersaoDF versao, TvovModeloDF modelo, int UFCodigo)
{
    if (versao == ve310)
        return modelo != moNFCe || UFCodigo != 13;
    return versao == ve400;
}

TvovVersaoQrCode TVOZaNFe::AjustarVersaoQRCode(TvovVersaoQrCode versaoQRCode, TvovVersaoDF versaoXML)
{
    if (versaoXML < ve400)
        return veqr000;
    return versaoQRCode == veqr200 ? veqr200 : veqr100;
}

int TVOZaNFe::VersaoQRNumero(double versao)
{
    bool ok = false;
    const TvovVersaoDF versaoDF = DblToVersaoDF(ok, versao);
    return int(VersaoQrCodeToDbl(AjustarVersaoQRCode(Configuracoes().Geral().VersaoQRCode, versaoDF)));
}

QString TVOZaNFe::GetURLConsultaNFCe(int CUF, TvovTipoAmbiente tipoAmbiente, double versao)
{
    return LerURLDeParams(QStringLiteral("NFCe"), CodigoUFToUF(CUF), tipoAmbiente, QStringLiteral("URL-ConsultaNFCe"),
                          VersaoQRNumero(versao));
}

QString TVOZaNFe::GetURLQRCode(int CUF, TvovTipoAmbiente tipoAmbiente, const QString& chaveNFe, const QString& destinatario,
                               const QDateTime& dataHoraEmissao, const plat::Decimal& valorTotalNF,
                               const plat::Decimal& valorTotalICMS, const QString& digestValue, double versao)
{
    const TGeralConfNFe& geral = Configuracoes().Geral();
    if (geral.CSC().isEmpty() || geral.IdCSC().isEmpty())
        throw ZIZOrUDiZavirevir(QStringLiteral("CSC/IdCSC não informado"));
    const int versaoQR = VersaoQRNumero(versao);
    const QString uf = CodigoUFToUF(CUF);
    const QString urlBase = LerURLDeParams(QStringLiteral("NFCe"), uf, tipoAmbiente, QStringLiteral("URL-QRCode"), versaoQR);
    QString chave;
    for (QChar c : chaveNFe)
        if (c.isDigit())
            chave += c;
    const QString dest = destinatario.trimmed();
    QString dataHexa = Hexa(DataHoraToXML(dataHoraEmissao) + ObterFusoHorarioUF(uf, dataHoraEmissao));
    QString digestHexa = Hexa(digestValue);
    if (CUF == 35 || CUF == 41 || CUF == 50) {
        dataHexa = dataHexa.toLower();
        digestHexa = digestHexa.toLower();
    }
    const int idToken = geral.IdCSC().toInt();
    const QString token = versaoQR == 2 ? QString::number(idToken) : IntToStrComZeros(idToken, 6);
    const QString ambiente = TipoAmbienteToStr(tipoAmbiente);
    QString parametros;
    if (versaoQR == 2) {
        parametros = chave + QStringLiteral("|2|") + ambiente + QLatin1Char('|');
        if (ExtrairTipoEmissaoChave(chave) == 9)
            parametros += dataHoraEmissao.toString(QStringLiteral("dd")) + QLatin1Char('|') + DuasCasas(valorTotalNF)
                          + QLatin1Char('|') + digestHexa + QLatin1Char('|');
    } else {
        parametros = QStringLiteral("chNFe=") + chave + QStringLiteral("&nVersao=100&tpAmb=") + ambiente;
        if (!dest.isEmpty())
            parametros += QStringLiteral("&cDest=") + dest;
        parametros += QStringLiteral("&dhEmi=") + dataHexa + QStringLiteral("&vNF=") + DuasCasas(valorTotalNF)
                      + QStringLiteral("&vICMS=") + DuasCasas(valorTotalICMS) + QStringLiteral("&digVal=") + digestHexa
                      + QStringLiteral("&cIdToken=");
    }
    const QString hash = Sha1Hexa((parametros + token + geral.CSC()).toLatin1());
    if (versaoQR == 2)
        return urlBase + (urlBase.contains(QStringLiteral("?p=")) ? QString() : QStringLiteral("?p=")) + parametros + token
               + QLatin1Char('|') + hash;
    return urlBase + (urlBase.contains(QLatin1Char('?')) ? QStringLiteral("&") : QStringLiteral("?")) + parametros + token
           + QStringLiteral("&cHashQRCode=") + hash;
}
