/*
 * Builds, sends and reads the requests of the Brazilian NF-e and NFC-e web services.
 * TNFeWebService holds the shared steps over TDFeWebService, and each service class overrides
 * hooks such as DefinirURL, DefinirServicoEAction, DefinirDadosMsg and TratarResposta. DefinirURL
 * has to come before the other two Definir hooks, because they read the layout, service address
 * and version it leaves behind. Answers end up in the service's own fields and, for sending,
 * polling and consulting, in the loaded notes. TWebServices makes each service on first use, and
 * its Envia chains the batch send with the polling of its receipt.
 */
#include "VOZaNFeWebServices.h"

#include "VOZaNFe.h"
#include "VOZaNFeNotasFiscais.h"
#include "vovRotinasDFe.h"

#include <VOZaDFeException.h>
#include <VOZaDFeSSL.h>
#include <vovAuxiliar.h>

#include <Relogio.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <zlib.h>

#include <algorithm>

namespace {

const QString kCRLF = QStringLiteral("\r\n");
const QString kDeclaracao = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
const QString kInoperante = QStringLiteral("- Inativo ou Inoperante tente novamente.");
// 500 * 1024 = 512000. TNFeRecepcao::DefinirDadosMsg compares it with the length of the finished
// message, which for a zipped batch is the base64 text and not the XML inside it.
constexpr qsizetype kTamanhoMaximoLote = 500 * 1024;

// The services expect the version with two decimals, so 4 becomes "4.00" and 3.1 becomes "3.10".
QString Versao2(double v) { return QString::number(v, 'f', 2); }

// Keeps the digits and drops everything else, so "NFe" in front of a key or the dots and slash of
// a CNPJ disappear. A text without digits gives an empty string.
QString Digitos(const QString& t)
{
    QString r;
    for (QChar c : t)
        if (c.isDigit())
            r += c;
    return r;
}

// gzip (RFC 1952) of the bytes.
QByteArray Gzip(const QByteArray& dados)
{
    // The zeroed struct leaves the allocator pointers null, which tells zlib to use its own
    // allocation functions.
    z_stream z{};
    // 15 asks for the largest window and the added 16 makes zlib write a gzip header and trailer
    // in place of its own zlib wrapper.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw ZIZOrUDiZavirevir(QStringLiteral("Falha ao compactar o lote"));
    // deflateBound gives the worst-case size for this input, so the single deflate call with
    // Z_FINISH below can complete without a loop that grows the buffer.
    QByteArray saida(int(deflateBound(&z, uLong(dados.size()))) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.constData()));
    z.avail_in = uInt(dados.size());
    z.next_out = reinterpret_cast<Bytef*>(saida.data());
    z.avail_out = uInt(saida.size());
    const int r = deflate(&z, Z_FINISH);
    // The size is read before deflateEnd releases the stream, and deflateEnd comes before the
    // check of r so that zlib's memory is freed on the failing path too.
    const qsizetype tamanho = qsizetype(z.total_out);
    deflateEnd(&z);
    if (r != Z_STREAM_END)
        throw ZIZOrUDiZavirevir(QStringLiteral("Falha ao compactar o lote"));
    saida.resize(tamanho);
    return saida;
}

// Logs the error through the component and raises the NF-e exception, unless the log handled it.
void FalharNFe(TVOZaNFe& voza, const QString& msg)
{
    // When FazerLog sets tratado, no exception is raised and FalharNFe returns. The caller then
    // carries on with its next statement, so code placed after a call to it can still run.
    bool tratado = false;
    voza.FazerLog(QStringLiteral("ERRO: ") + msg, tratado);
    if (!tratado)
        throw ZIZOrUDiZavirevir(msg);
}

// Replaces every occurrence of `de`, in any letter case; false when there was none.
bool TrocarSemCaixa(QString& texto, const QString& de, const QString& para)
{
    // The test comes first because QString::replace does not tell whether it changed anything, and
    // TNFeRecepcao::TratarResposta needs to know that before it tries a second name.
    if (!texto.contains(de, Qt::CaseInsensitive))
        return false;
    texto.replace(de, para, Qt::CaseInsensitive);
    return true;
}

// Finds the loaded note whose NumID equals the digits of the key, by a linear search that stops at
// the first match. Null means that the answer speaks of a note that is not in the list; callers
// then skip the update. The pointer refers to the note in the list, so changes made through it
// stay there.
NotaFiscal* NotaPelaChave(TNotasFiscais& notas, const QString& chave)
{
    const QString digitos = Digitos(chave);
    for (qsizetype i = 0; i < notas.Count(); ++i)
        if (notas[i].NumID() == digitos)
            return notas.Items(i);
    return nullptr;
}

}  // namespace

// ---- the common steps -------------------------------------------------------------------------

TNFeWebService::TNFeWebService(TVOZaNFe& AOwner)
    : TDFeWebService(AOwner), FPVOZaNFe(AOwner), FPConfiguracoesNFe(AOwner.Configuracoes())
{
}

// The Clear of each service calls this first and sets its own FPStatus and FPLayout afterwards. In
// the opposite order the status would be put back to stIdle here.
void TNFeWebService::Clear()
{
    TDFeWebService::Clear();
    FPStatus = stIdle;
    FPVOZaNFe.SSL().SetUseCertificateHTTP(true);
}

// This is the configured layout. The batch and receipt services keep a separate VersaoDF taken
// from the first note, and the two can differ.
TvovVersaoDF TNFeWebService::VersaoLayout() const { return FPConfiguracoesNFe.Geral().VersaoDF(); }

// Remembers the SSL type and the header element before the service changes them, so that
// RestaurarTransporte can put both back. The copy of the header has to be taken before the
// clearing for layout 4.00, or the empty value would be what is restored.
void TNFeWebService::InicializarServico()
{
    TDFeWebService::InicializarServico();
    FOldSSLType = FPVOZaNFe.SSL().SSLType();
    FOldHeaderElement = FpHeaderElement;
    // Messages of layout 4.00 carry no SOAP header.
    if (VersaoLayout() == ve400)
        FpHeaderElement.clear();
    FPVOZaNFe.SetStatus(FPStatus);
}

// The default for services that need no special routing: the layout alone selects the entry. The
// version text is formatted from what LerServicoDeParams leaves in versao, so a result of 4 is
// sent as "4.00".
void TNFeWebService::DefinirURL()
{
    double versao = 0;
    FpVersaoServico.clear();
    FPVOZaNFe.LerServicoDeParams(FPLayout, versao, FpURL, FpServico, FpSoapAction);
    FpVersaoServico = Versao2(versao);
}

// The variant for services that choose model, state, environment and version themselves. FPLayout
// must hold its final value before the call, because LayOutToServico(FPLayout) selects the
// service. The four results are emptied first so that nothing of an earlier run survives, which
// matters to DefinirServicoEAcaoPorVersao, where an address already filled in wins.
void TNFeWebService::LerServico(const QString& prefixoModelo, const QString& UF, TvovTipoAmbiente ambiente, double versao)
{
    FpURL.clear();
    FpServico.clear();
    FpSoapAction.clear();
    FpVersaoServico.clear();
    // The qualified name selects the base class's function, the one that takes the explicit model,
    // state and environment.
    FPVOZaNFe.TVOZaDFe::LerServicoDeParams(prefixoModelo, UF, ambiente, LayOutToServico(FPLayout), versao, FpURL, FpServico,
                                           FpSoapAction);
    FpVersaoServico = Versao2(versao);
}

// Under layout 4.00 a service or action already read by DefinirURL is kept and only an empty one
// is built: servico4 "NFeAutorizacao4" with suffix "/nfeAutorizacaoLote" gives the WSDL base
// followed by "NFeAutorizacao4/nfeAutorizacaoLote". Under earlier layouts both values are
// overwritten, and an empty acaoAntiga makes the action equal to the service address.
void TNFeWebService::DefinirServicoEAcaoPorVersao(const QString& servicoAntigo, const QString& acaoAntiga,
                                                   const QString& servico4, const QString& sufixoAcao4)
{
    const QString w = GetUrlWsdl();
    if (VersaoLayout() == ve400) {
        if (FpServico.isEmpty())
            FpServico = w + servico4;
        if (FpSoapAction.isEmpty())
            FpSoapAction = FpServico + sufixoAcao4;
        return;
    }
    FpServico = w + servicoAntigo;
    FpSoapAction = acaoAntiga.isEmpty() ? FpServico : FpServico + acaoAntiga;
}

// The version normally comes from DefinirURL. If it is still empty, it is looked up by layout and
// kept in FpVersaoServico, so later uses see the same value as the SOAP header.
QString TNFeWebService::GerarVersaoDadosSoap()
{
    if (FpVersaoServico.isEmpty())
        FpVersaoServico = FPVOZaNFe.LerVersaoDeParams(FPLayout);
    return QStringLiteral("<versaoDados>") + FpVersaoServico + QStringLiteral("</versaoDados>");
}

// Subclasses call this before DefinirMetodoIntegrador, so the base parameters and the component
// name are in place when the method and its extra parameters are added.
void TNFeWebService::DefinirParamsIntegrador()
{
    TDFeWebService::DefinirParamsIntegrador();
    if (UsaIntegrador())
        FPVOZaNFe.Integrador->SetNomeComponente(FPVOZaNFe.GetNomeModeloDFe().toUpper());
}

// Keeps one "name=value" line for each name: an existing line is replaced and a new name is
// appended. A repeated send therefore updates its parameters and does not pile up duplicates.
void TNFeWebService::DefinirParametroIntegrador(const QString& nome, const QString& valor)
{
    if (!UsaIntegrador())
        return;
    QStringList& p = FPVOZaNFe.Integrador->Parametros();
    // The equals sign is part of the search text, so a name that is merely the beginning of
    // another, such as "versao" beside "versaoDados", does not match the wrong line.
    const QString chave = nome + QLatin1Char('=');
    for (QString& linha : p)
        if (linha.startsWith(chave)) {
            linha = chave + valor;
            return;
        }
    p << chave + valor;
}

// Describes the first note of the list to the Integrador, and does nothing for an empty list. Used
// for a batch send and for a cancellation event. The emission time is written without separators,
// so 31 January 2024 at 14:05:09 becomes "20240131140509", and the total is rounded to two places.
void TNFeWebService::DefinirParamsIntegradorDaNota(const TNotasFiscais& notas)
{
    if (!UsaIntegrador() || notas.Count() == 0)
        return;
    const TNFe& nfe = notas[0].NFe();
    DefinirParametroIntegrador(QStringLiteral("versaoDados"), Versao2(nfe.infNFe.Versao()));
    DefinirParametroIntegrador(QStringLiteral("NumeroNFCe"), Digitos(nfe.infNFe.ID));
    DefinirParametroIntegrador(QStringLiteral("DataHoraNFCeGerado"), nfe.Ide.dEmi.toString(QStringLiteral("yyyyMMddHHmmss")));
    DefinirParametroIntegrador(QStringLiteral("ValorNFCe"),
                               nfe.Total.ICMSTot.vNF.arredondado(2, plat::Decimal::Arredondamento::MeioParaCima).paraTexto());
}

// Names the Integrador method and tells it whether the configured environment is homologation.
// Callers pass false for comVersaoDados when the version must not be written from the
// configuration; TNFeRecepcao does so because the note's own version is set right after.
void TNFeWebService::DefinirMetodoIntegrador(const QString& metodo, bool comVersaoDados)
{
    if (!UsaIntegrador())
        return;
    FPVOZaNFe.Integrador->SetMetodo(metodo, FPConfiguracoesNFe.WebServices().Ambiente() == taHomologacao);
    if (comVersaoDados)
        DefinirParametroIntegrador(QStringLiteral("versaoDados"), VersaoDFToStr(FPConfiguracoesNFe.Geral().VersaoDF()));
}

void TNFeWebService::EnviarDados()
{
    // An NF-e never goes through the Integrador: it is set aside for the sending and linked again.
    TVOZaIntegradorBase* integrador = FPVOZaNFe.Integrador;
    // Decided by the configured model. With moNFe the component's pointer is null while the base
    // class sends, and integrador keeps the object so that it can be linked again.
    const bool afastar = integrador && FPConfiguracoesNFe.Geral().ModeloDF() == moNFe;
    if (afastar)
        FPVOZaNFe.Integrador = nullptr;
    // The pointer has to come back on both the normal and the failing path; otherwise one failed
    // send would leave the component without its Integrador for the calls that follow.
    try {
        TDFeWebService::EnviarDados();
    } catch (...) {
        if (afastar)
            FPVOZaNFe.Integrador = integrador;
        throw;
    }
    if (afastar)
        FPVOZaNFe.Integrador = integrador;
}

// Undoes what InicializarServico and the send changed in the transport. It stands apart from
// FinalizarServico so that TNFeRetRecepcao can restore the transport after each query without
// announcing the idle status.
void TNFeWebService::RestaurarTransporte()
{
    FPVOZaNFe.SSL().SetSSLType(FOldSSLType);
    FpHeaderElement = FOldHeaderElement;
}

void TNFeWebService::FinalizarServico()
{
    RestaurarTransporte();
    FPVOZaNFe.SetStatus(stIdle);
}

// Takes the payload out of the SOAP answer into FpRetWS. The callers list several element names
// because the result element differs between layouts and service variants. The check for a missing
// answer comes before the decoding. An answer that starts with "&lt;retConsStatServ" becomes
// "<retConsStatServ", while one that already starts with "<" is left alone, so its inner escapes
// are not decoded twice.
void TNFeWebService::ExtrairResposta(const QStringList& elementos)
{
    FpRetWS = ConteudoDaResposta(elementos);
    VerificarSemResposta();
    // The document as escaped text is unescaped once; a document given as XML goes to the reader
    // as it is, and the reader decodes each value once.
    if (FpRetWS.trimmed().startsWith(QLatin1String("&lt;")))
        FpRetWS = DecodificarTextoXML(FpRetWS);
}

// Every line ends in CR LF, the last one included.
QString TNFeWebService::GerarMsgLogLinhas(const QStringList& linhas) const
{
    QString r;
    for (const QString& l : linhas)
        r += l + kCRLF;
    return r;
}

// A null date prints either as nothing or as 30/12/1899 00:00:00, the day zero of Delphi's
// TDateTime. The caller chooses through vazioSeNula.
QString TNFeWebService::DataLog(const QDateTime& d, bool vazioSeNula)
{
    if (!d.isValid())
        return vazioSeNula ? QString() : QStringLiteral("30/12/1899 00:00:00");
    return d.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

namespace {

// The answer's text for the readers: its bytes decoded as UTF-8.
QString TextoDaResposta(const QString& retWS)
{
    // When no character is above 0xFF, the string is taken as raw bytes held one to a character:
    // toLatin1 gives the bytes back and they are decoded as UTF-8, so the pair C3 A3 becomes "ã".
    // One character above 0xFF shows that the text was decoded already, and it is returned
    // unchanged. Plain ASCII comes out the same either way.
    const bool bytes = std::all_of(retWS.cbegin(), retWS.cend(), [](QChar c) { return c.unicode() <= 0xFF; });
    return bytes ? DecodificarUTF8(retWS.toLatin1()) : retWS;
}

}  // namespace

// Joins the note's XML and the authority's protocol XML into the processed document and saves it
// when the configuration asks for that. TNFeRecepcao uses it for a synchronous answer and
// TNFeRetRecepcao for each processed protocol. Both copy the protocol fields into the note first,
// so these remain even if the joined document cannot be built.
void TNFeWebService::GravarNotaProcessada(NotaFiscal& nota, const QString& xmlProt, const QString& versao)
{
    TProcNFe proc;
    ConfigurarOpcoesGerador(proc.Gerador);
    // The signed XML is preferred and the original text is the fallback. The declaration has to go
    // because the note is nested inside another element, and XML allows a declaration only at the
    // very start of a document.
    proc.XML_NFe = RemoverDeclaracaoXml(nota.TemXMLAssinado() ? nota.XMLAssinado() : nota.XMLOriginal());
    proc.XML_prot = xmlProt;
    proc.Versao = versao;
    // The authority has answered: a processed note that cannot be built is logged, never raised, or
    // the caller would issue the note again. The note keeps its XML and the protocol copied.
    if (proc.GerarXML() && !proc.Gerador.ArquivoFormatoXML.isEmpty()) {
        nota.SetXMLOriginal(proc.Gerador.ArquivoFormatoXML);
    } else {
        bool tratado = false;
        FPVOZaNFe.FazerLog(QStringLiteral("ALERTA: nfeProc da nota ") + nota.NumID() + QStringLiteral(" não gerado: ")
                               + proc.Gerador.ListaDeAlertas.join(kCRLF),
                           tratado);
    }

    // With SalvarApenasNFeProcessadas on, a note that does not count as processed is not written.
    // Its XML in memory has been updated above all the same.
    TArquivosConfNFe& arquivos = FPConfiguracoesNFe.Arquivos();
    if (!arquivos.Salvar || (arquivos.SalvarApenasNFeProcessadas && !nota.Processada()))
        return;
    // A note loaded from a file that still exists is rewritten in place. If the calculated name is
    // a different one, GravarXML runs as well, so one note can end up in two files. A note without
    // a loaded file skips the first step.
    const QString carregado = nota.NomeArq();
    if (!carregado.isEmpty() && QFile::exists(carregado))
        FPVOZaNFe.Gravar(carregado, nota.XMLOriginal());
    if (nota.CalcularNomeArquivoCompleto() != carregado)
        nota.GravarXML();
}

// ---- status -----------------------------------------------------------------------------------

TNFeStatusServico::TNFeStatusServico(TVOZaNFe& AOwner) : TNFeWebService(AOwner) { Clear(); }

// Gives the result fields neutral values, so an answer that fails to arrive does not leave those
// of the previous query. Environment and state start from the configuration and TratarResposta
// replaces them with what the answer says.
void TNFeStatusServico::Clear()
{
    TNFeWebService::Clear();
    FPStatus = stNFeStatusServico;
    FPLayout = LayNfeStatusServico;
    FpArqEnv = QStringLiteral("ped-sta");
    FpArqResp = QStringLiteral("sta");
    versao.clear();
    verAplic.clear();
    cStat = 0;
    xMotivo.clear();
    dhRecbto = QDateTime();
    TMed = 0;
    dhRetorno = QDateTime();
    xObs.clear();
    tpAmb = FPConfiguracoesNFe.WebServices().Ambiente();
    cUF = FPConfiguracoesNFe.WebServices().UFCodigo();
}

void TNFeStatusServico::DefinirServicoEAction()
{
    const TConfiguracoesNFe& c = FPConfiguracoesNFe;
    // Under layout 3.10, state code 29 with model moNFe and normal emission uses the older service
    // name and needs an explicit action, which gives ".../NfeStatusServico/NfeStatusServicoNF".
    // The two names for layout 4.00 are passed empty because the condition has already excluded
    // that layout.
    if (VersaoLayout() != ve400 && c.WebServices().UFCodigo() == 29 && c.Geral().ModeloDF() == moNFe
        && c.Geral().VersaoDF() == ve310 && c.Geral().FormaEmissao() == teNormal)
        DefinirServicoEAcaoPorVersao(QStringLiteral("NfeStatusServico"), QStringLiteral("/NfeStatusServicoNF"), QString(),
                                     QString());
    else
        DefinirServicoEAcaoPorVersao(QStringLiteral("NfeStatusServico2"), QString(), QStringLiteral("NFeStatusServico4"),
                                     QStringLiteral("/nfeStatusServicoNF"));
}

// FpVersaoServico goes into the request's constructor, so DefinirURL must have filled it by now.
// The same holds for the other requests in these classes.
void TNFeStatusServico::DefinirDadosMsg()
{
    TConsStatServ pedido(FpVersaoServico, NameSpaceNFe(), QString(), true);
    ConfigurarOpcoesGerador(pedido.Gerador);
    pedido.tpAmb = FPConfiguracoesNFe.WebServices().Ambiente();
    pedido.cUF = FPConfiguracoesNFe.WebServices().UFCodigo();
    pedido.GerarXML();
    FpDadosMsg = pedido.Gerador.ArquivoFormatoXML;
}

void TNFeStatusServico::DefinirParamsIntegrador()
{
    TNFeWebService::DefinirParamsIntegrador();
    DefinirMetodoIntegrador(QStringLiteral("NfeStatusServico2Soap12"));
}

// Reads the answer into the public fields and succeeds on status 107 alone. It can also change the
// configuration: with AjustaAguardaConsultaRet on, the reported mean time decides how long the
// receipt polling waits.
bool TNFeStatusServico::TratarResposta()
{
    ExtrairResposta({QStringLiteral("nfeStatusServicoNF2Result"), QStringLiteral("NfeStatusServicoNFResult"),
                     QStringLiteral("nfeResultMsg")});
    TRetConsStatServ r;
    r.Leitor.Arquivo = TextoDaResposta(FpRetWS);
    r.LerXml();
    versao = r.versao;
    tpAmb = r.tpAmb;
    verAplic = r.verAplic;
    cStat = r.cStat;
    xMotivo = r.xMotivo;
    cUF = r.cUF;
    dhRecbto = r.dhRecbto;
    const QString fragmento = FPConfiguracoesNFe.FragmentoHostSVRS.trimmed();
    // For a service whose address contains the configured fragment, a reception time more than 50
    // minutes away from the local clock is moved back one hour, unless daylight saving applies in
    // that state on that date. An answer stamped 15:00 at 14:00 local time differs by 3600
    // seconds, above the limit of 3000, and becomes 14:00.
    if (!fragmento.isEmpty() && FpURL.contains(fragmento, Qt::CaseInsensitive) && dhRecbto.isValid()
        && qAbs(dhRecbto.secsTo(plat::Agora())) > 50 * 60 && !EhHorarioDeVerao(CodigoUFToUF(cUF), dhRecbto))
        dhRecbto = dhRecbto.addSecs(-60 * 60);
    TMed = r.tMed;
    dhRetorno = r.dhRetorno;
    xObs = r.xObs;
    FpMsg = xMotivo + kCRLF + xObs;
    // TMed is in seconds and the wait in milliseconds, so 2 becomes 2000.
    // TNFeRetRecepcao::Executar waits that long before its first query.
    if (FPConfiguracoesNFe.WebServices().AjustaAguardaConsultaRet)
        FPConfiguracoesNFe.WebServices().AguardarConsultaRet = unsigned(TMed) * 1000;
    return cStat == 107;
}

QString TNFeStatusServico::GerarMsgLog()
{
    return GerarMsgLogLinhas({
        QStringLiteral("Versão Layout: %1 ").arg(versao),
        QStringLiteral("Ambiente: %1").arg(TipoAmbienteToStr(tpAmb)),
        QStringLiteral("Versão Aplicativo: %1 ").arg(verAplic),
        QStringLiteral("Status Código: %1").arg(cStat),
        QStringLiteral("Status Descrição: %1").arg(xMotivo),
        QStringLiteral("UF: %1").arg(CodigoUFToUF(cUF)),
        QStringLiteral("Recebimento: %1").arg(DataLog(dhRecbto)),
        QStringLiteral("Tempo Médio: %1").arg(TMed),
        QStringLiteral("Retorno: %1").arg(DataLog(dhRetorno)),
        QStringLiteral("Observação: %1").arg(xObs),
    });
}

// The exception's own text is not used; the caller gets a fixed message that the service is
// inactive and should be tried again.
QString TNFeStatusServico::GerarMsgErro(const std::exception&)
{
    return QStringLiteral("WebService Consulta Status serviço:") + kCRLF + kInoperante;
}

// ---- batch send -------------------------------------------------------------------------------

TNFeRecepcao::TNFeRecepcao(TVOZaNFe& AOwner, TNotasFiscais& ANotasFiscais)
    : TNFeWebService(AOwner), FNotasFiscais(ANotasFiscais)
{
    // A virtual call made in a constructor runs the version of the class under construction, so
    // this is TNFeRecepcao's own Clear. It also creates the two readers, which do not exist before
    // it.
    Clear();
}

// Replaces both readers, so no field of an earlier answer can mix with the next one. Sincrono and
// Zipado are not touched here; TWebServices::Envia sets them, and the batch number, after calling
// Clear.
void TNFeRecepcao::Clear()
{
    TNFeWebService::Clear();
    FPStatus = stNFeRecepcao;
    FPLayout = LayNfeRecepcao;
    FpArqEnv = QStringLiteral("env-lot");
    FpArqResp = QStringLiteral("rec");
    versao.clear();
    verAplic.clear();
    cStat = 0;
    xMotivo.clear();
    dhRecbto = QDateTime();
    TMed = 0;
    FRecibo.clear();
    ChaveProtocolo.clear();
    TpAmb = FPConfiguracoesNFe.WebServices().Ambiente();
    cUF = FPConfiguracoesNFe.WebServices().UFCodigo();
    FNFeRetornoSincrono = std::make_unique<TRetConsSitNFe>();
    FNFeRetorno = std::make_unique<TretEnvNFe>();
}

// The batch follows the layout of its first note and falls back on the configured layout when the
// list is empty. VersaoDF is set here because DefinirURL, DefinirDadosMsg and RespostaSincrona all
// depend on it.
void TNFeRecepcao::InicializarServico()
{
    bool ok = false;
    VersaoDF = FNotasFiscais.Count() > 0 ? DblToVersaoDF(ok, FNotasFiscais[0].NFe().infNFe.Versao())
                                         : FPConfiguracoesNFe.Geral().VersaoDF();
    TNFeWebService::InicializarServico();
}

namespace {

// The model, state and layout of a batch: the first note's, else the configured ones; a note of
// another environment than the configured one is refused before anything is sent.
void ModeloEUFDoLote(TVOZaNFe& voza, TNotasFiscais& notas, TvovModeloDF& modelo, int& cUF)
{
    const TConfiguracoesNFe& c = voza.Configuracoes();
    if (notas.Count() > 0) {
        const TNFe& nfe = notas[0].NFe();
        bool ok = false;
        modelo = StrToModeloDF(ok, QString::number(nfe.Ide.modelo));
        cUF = nfe.Ide.cUF;
        if (nfe.Ide.tpAmb != c.WebServices().Ambiente())
            FalharNFe(voza, QStringLiteral("Ambiente do XML (tpAmb) é diferente do configurado no Componente "
                                           "(Configuracoes.WebServices.Ambiente)"));
    } else {
        modelo = c.Geral().ModeloDF();
        cUF = c.WebServices().UFCodigo();
    }
}

}  // namespace

// The choice between authorization and the older reception goes into FPLayout before LerServico,
// which selects the service from that field. DefinirServicoEAction and DefinirDadosMsg read
// FPLayout again later, so all three agree on the same service.
void TNFeRecepcao::DefinirURL()
{
    TvovModeloDF modelo = moNFe;
    int codigoUF = 0;
    ModeloEUFDoLote(FPVOZaNFe, FNotasFiscais, modelo, codigoUF);
    FPLayout = TVOZaNFe::EhAutorizacao(VersaoDF, modelo, codigoUF) ? LayNfeAutorizacao : LayNfeRecepcao;
    LerServico(ModeloDFToPrefixo(modelo), FPVOZaNFe.UFParaServico(CodigoUFToUF(codigoUF)),
               FPConfiguracoesNFe.WebServices().Ambiente(), VersaoDFToDbl(VersaoDF));
}

void TNFeRecepcao::DefinirServicoEAction()
{
    const bool autorizacao = FPLayout == LayNfeAutorizacao;
    DefinirServicoEAcaoPorVersao(autorizacao ? QStringLiteral("NfeAutorizacao") : QStringLiteral("NfeRecepcao2"), QString(),
                                 QStringLiteral("NFeAutorizacao4"), QStringLiteral("/nfeAutorizacaoLote"));
    // A zipped batch goes to another operation of the same service: under 4.00 the action ends in
    // "/nfeAutorizacaoLoteZIP", earlier in "LoteZip" straight after the service name. The suffix
    // is appended, so it relies on LerServico having emptied the action in this run; otherwise a
    // second send would add it twice.
    if (Zipado) {
        FpSoapAction += VersaoDF == ve400 ? QStringLiteral("ZIP") : QStringLiteral("LoteZip");
        FpBodyElement = QStringLiteral("nfeDadosMsgZip");
    } else {
        // Set explicitly for a plain batch too, because a zipped send made earlier with the same
        // object leaves the other element name behind.
        FpBodyElement = QStringLiteral("nfeDadosMsg");
    }
}

// Assembles the batch as text and does not parse or regenerate the notes, because their signatures
// cover the content exactly as it was signed. The order is fixed: build, compress when asked to,
// and then measure what will really be sent.
void TNFeRecepcao::DefinirDadosMsg()
{
    QString sincrono;
    // indSinc is written for the authorization service, for a configured NFC-e and for a batch of
    // layout 3.10 or later. In other cases the element is left out, whatever Sincrono says.
    if (FPLayout == LayNfeAutorizacao || FPConfiguracoesNFe.Geral().ModeloDF() == moNFCe || VersaoDF >= ve310)
        sincrono = QStringLiteral("<indSinc>") + (Sincrono ? QLatin1Char('1') : QLatin1Char('0')) + QStringLiteral("</indSinc>");
    QString notas;
    for (qsizetype i = 0; i < FNotasFiscais.Count(); ++i) {
        const QString& xml = FNotasFiscais[i].XMLAssinado();
        // Copies just the span from "<NFe" to "</NFe>", which drops an XML declaration or a
        // wrapper around the note. The 6 added to fim is the length of "</NFe>". A note without
        // both tags contributes nothing to the batch.
        const qsizetype inicio = xml.indexOf(QLatin1String("<NFe"));
        // qMax keeps the start of the search at 0 when the opening tag was not found, because
        // QString::indexOf counts a negative start from the end of the text.
        const qsizetype fim = xml.indexOf(QLatin1String("</NFe>"), qMax<qsizetype>(inicio, 0));
        if (inicio >= 0 && fim >= 0)
            notas += xml.mid(inicio, fim + 6 - inicio);
    }
    FpDadosMsg = QStringLiteral("<enviNFe ") + NameSpaceNFe() + QStringLiteral(" versao=\"") + FpVersaoServico
                 + QStringLiteral("\"><idLote>") + Lote() + QStringLiteral("</idLote>") + sincrono + notas
                 + QStringLiteral("</enviNFe>");
    // From here on the message is base64 text, about four thirds the size of the compressed bytes,
    // and that text is what the limit below measures.
    if (Zipado)
        FpDadosMsg = CodificarBase64(Gzip(FpDadosMsg.toUtf8()));
    // A length of exactly 512000 still passes. The message reports whole Kbytes by integer
    // division, so 614400 is shown as 600.
    if (FpDadosMsg.size() > kTamanhoMaximoLote)
        GerarErro(QStringLiteral("Tamanho do XML de Dados superior a 500 Kbytes. Tamanho atual: ")
                  + QString::number(FpDadosMsg.size() / 1024) + QStringLiteral(" Kbytes"));
    // Forgets the receipt of an earlier send, so that the file naming and Envia cannot take it for
    // the receipt of this batch.
    FRecibo.clear();
}

void TNFeRecepcao::DefinirParamsIntegrador()
{
    TNFeWebService::DefinirParamsIntegrador();
    // False keeps the configured version out, because DefinirParamsIntegradorDaNota sets
    // versaoDados from the note on the next line.
    DefinirMetodoIntegrador(QStringLiteral("NfeAutorizacaoLote12"), false);
    DefinirParamsIntegradorDaNota(FNotasFiscais);
}

// Tells which kind of answer to expect, which is not always the kind asked for. With the
// configured model moNFe and a batch older than 3.10 it is false even when Sincrono is true, so
// TratarResposta and GerarMsgLog treat the answer as a receipt.
bool TNFeRecepcao::RespostaSincrona() const
{
    return Sincrono && !(FPConfiguracoesNFe.Geral().ModeloDF() == moNFe && VersaoDF < ve310);
}

// Has two ways of reading. A receipt answer succeeds on 103 and leaves the receipt number for
// polling. A synchronous answer carries the protocol itself, which is checked and copied into the
// note at once. In both cases FpMsg takes the description that Envia reports on failure.
bool TNFeRecepcao::TratarResposta()
{
    ExtrairResposta({QStringLiteral("nfeAutorizacaoLoteResult"), QStringLiteral("nfeAutorizacaoResult"),
                     QStringLiteral("nfeAutorizacaoLoteZipResult"), QStringLiteral("nfeResultMsg"),
                     QStringLiteral("nfeResultMsgZip"), QStringLiteral("nfeRecepcaoLote2Result")});
    QString texto = TextoDaResposta(FpRetWS);
    if (!RespostaSincrona()) {
        TretEnvNFe& r = *FNFeRetorno;
        r.Leitor.Arquivo = texto;
        r.LerXml();
        versao = r.versao;
        TpAmb = r.tpAmb;
        verAplic = r.verAplic;
        cStat = r.cStat;
        xMotivo = r.xMotivo;
        dhRecbto = r.infRec.dhRecbto;
        TMed = r.infRec.tMed;
        cUF = r.cUF;
        FpMsg = xMotivo;
        FRecibo = r.infRec.nRec;
        return cStat == 103;
    }

    // A synchronous batch answer is read with the reader for the situation query, so its root
    // element is renamed to the one used there, in the opening and closing tags alike. The second
    // name is tried only if the first does not occur. The change is made to the local copy, and
    // FpRetWS keeps the text as received.
    if (!TrocarSemCaixa(texto, QStringLiteral("retEnviNFe"), QStringLiteral("retConsSitNFe")))
        TrocarSemCaixa(texto, QStringLiteral("retConsReciNFe"), QStringLiteral("retConsSitNFe"));
    TRetConsSitNFe& r = *FNFeRetornoSincrono;
    r.Leitor.Arquivo = texto;
    r.LerXml();
    versao = r.versao;
    TpAmb = r.tpAmb;
    verAplic = r.verAplic;
    FRecibo = r.nRec;
    cUF = r.cUF;
    dhRecbto = r.dhRecbto;
    ChaveProtocolo = r.protNFe.chNFe;
    // The protocol's status speaks for the note and replaces the batch's when there is one: batch
    // status 104 with protocol status 100 leaves cStat at 100. The tests below read r.cStat and
    // r.protNFe.cStat, because after this line the batch's own status is no longer in cStat.
    cStat = r.protNFe.cStat > 0 ? r.protNFe.cStat : r.cStat;
    xMotivo = r.protNFe.xMotivo.isEmpty() ? r.xMotivo : r.protNFe.xMotivo;
    FpMsg = xMotivo;
    // A batch received for later processing comes back with its receipt, which Envia then polls.
    if (r.cStat == 103 && !Recibo().isEmpty())
        return true;
    // Both levels must agree: the batch has status 104 and the protocol's status counts as
    // processed. If either fails, the method returns false and no note is changed.
    const bool resultado = r.cStat == 104 && TVOZaNFe::CstatProcessado(r.protNFe.cStat);
    if (!resultado)
        return false;
    NotaFiscal* nota = NotaPelaChave(FNotasFiscais, ChaveProtocolo);
    // The authority has accepted a document that is not in the list; the result stands and there
    // is nothing to update.
    if (!nota)
        return resultado;
    const TProcNFe& p = r.protNFe;
    const TGeralConf& geral = FPConfiguracoesNFe.Geral();
    // The comparison is made only when both sides carry a digest, and before anything is copied. A
    // protocol that belongs to other content therefore raises the error while the note still has
    // its earlier protocol data.
    if (geral.ValidarDigest && !p.digVal.isEmpty() && !nota->NFe().signature.DigestValue.isEmpty()
        && p.digVal != nota->NFe().signature.DigestValue)
        FalharNFe(FPVOZaNFe, QStringLiteral("DigestValue do documento ") + nota->NumID() + QStringLiteral(" não confere."));
    TProcNFe& prot = nota->NFe().procNFe;
    prot.tpAmb = r.tpAmb;
    prot.verAplic = r.verAplic;
    prot.chNFe = p.chNFe;
    prot.dhRecbto = p.dhRecbto;
    prot.nProt = p.nProt;
    prot.digVal = p.digVal;
    prot.cStat = p.cStat;
    prot.xMotivo = p.xMotivo;
    prot.cMsg = p.cMsg;
    prot.xMsg = p.xMsg;
    GravarNotaProcessada(*nota, r.XMLprotNFe, FpVersaoServico);
    return resultado;
}

// The kind of file follows from the answer: with a receipt it is named "pro-rec", without one
// "pro-lot". FRespondendo is on only during the base class's saving, and the catch block turns it
// off so that a failed write does not affect the names of the next request.
void TNFeRecepcao::SalvarArquivosResposta()
{
    if (Sincrono)
        FpArqResp = Recibo().isEmpty() ? QStringLiteral("pro-lot") : QStringLiteral("pro-rec");
    FRespondendo = true;
    try {
        TNFeWebService::SalvarArquivosResposta();
    } catch (...) {
        FRespondendo = false;
        throw;
    }
    FRespondendo = false;
}

// Request files are named after the batch. The answer to a synchronous send is named after its
// receipt when there is one: batch 7 with receipt 351000000000001 saves the request under 7 and
// the answer under 351000000000001.
QString TNFeRecepcao::GerarPrefixoArquivo()
{
    if (FRespondendo && Sincrono && !Recibo().isEmpty())
        return Recibo();
    return Lote();
}

QString TNFeRecepcao::GerarMsgLog()
{
    // A synchronous answer logs the key of the protocol, the other form logs receipt and mean
    // time. The choice uses the same test as TratarResposta, so the lines match the fields that
    // were read.
    if (RespostaSincrona())
        return GerarMsgLogLinhas({
            QStringLiteral("Versão Layout: %1 ").arg(versao),
            QStringLiteral("Ambiente: %1 ").arg(TipoAmbienteToStr(TpAmb)),
            QStringLiteral("Versão Aplicativo: %1 ").arg(verAplic),
            QStringLiteral("Status Código: %1 ").arg(cStat),
            QStringLiteral("Status Descrição: %1 ").arg(xMotivo),
            QStringLiteral("UF: %1 ").arg(CodigoUFToUF(cUF)),
            QStringLiteral("dhRecbto: %1 ").arg(DataLog(dhRecbto, false)),
            QStringLiteral("chNFe: %1 ").arg(ChaveProtocolo),
        });
    return GerarMsgLogLinhas({
        QStringLiteral("Versão Layout: %1 ").arg(versao),
        QStringLiteral("Ambiente: %1 ").arg(TipoAmbienteToStr(TpAmb)),
        QStringLiteral("Versão Aplicativo: %1 ").arg(verAplic),
        QStringLiteral("Status Código: %1 ").arg(cStat),
        QStringLiteral("Status Descrição: %1 ").arg(xMotivo),
        QStringLiteral("UF: %1 ").arg(CodigoUFToUF(cUF)),
        QStringLiteral("Recibo: %1 ").arg(Recibo()),
        QStringLiteral("Recebimento: %1 ").arg(DataLog(dhRecbto)),
        QStringLiteral("Tempo Médio: %1 ").arg(TMed),
    });
}

// ---- receipt ----------------------------------------------------------------------------------

TNFeConsultaRecibo::TNFeConsultaRecibo(TVOZaNFe& AOwner, TNotasFiscais& ANotasFiscais)
    : TNFeWebService(AOwner), FNotasFiscais(ANotasFiscais), FNFeRetorno(std::make_unique<TRetConsReciDFe>(QStringLiteral("NFe")))
{
}

QString TNFeConsultaRecibo::SoDigitosRecibo() const { return Digitos(Recibo); }

// The layout comes from the first note, as it did when the batch was sent, so the receipt is
// looked up in the service generation that issued it.
void TNFeConsultaRecibo::InicializarServico()
{
    bool ok = false;
    VersaoDF = FNotasFiscais.Count() > 0 ? DblToVersaoDF(ok, FNotasFiscais[0].NFe().infNFe.Versao())
                                         : FPConfiguracoesNFe.Geral().VersaoDF();
    TNFeWebService::InicializarServico();
}

// Mirrors TNFeRecepcao::DefinirURL, with the return layouts in place of the sending ones. FPLayout
// again has to be set before LerServico reads it.
void TNFeConsultaRecibo::DefinirURL()
{
    TvovModeloDF modelo = moNFe;
    int codigoUF = 0;
    ModeloEUFDoLote(FPVOZaNFe, FNotasFiscais, modelo, codigoUF);
    FPLayout = TVOZaNFe::EhAutorizacao(VersaoDF, modelo, codigoUF) ? LayNfeRetAutorizacao : LayNfeRetRecepcao;
    LerServico(ModeloDFToPrefixo(modelo), FPVOZaNFe.UFParaServico(CodigoUFToUF(codigoUF)),
               FPConfiguracoesNFe.WebServices().Ambiente(), VersaoDFToDbl(VersaoDF));
}

void TNFeConsultaRecibo::DefinirServicoEAction()
{
    DefinirServicoEAcaoPorVersao(FPLayout == LayNfeRetAutorizacao ? QStringLiteral("NfeRetAutorizacao")
                                                                   : QStringLiteral("NfeRetRecepcao2"),
                                 QString(), QStringLiteral("NFeRetAutorizacao4"), QStringLiteral("/nfeRetAutorizacaoLote"));
}

// TpAmb starts from the configuration in Clear and takes the environment of each answer in
// LerResposta, so a repeated query uses the one last reported.
void TNFeConsultaRecibo::DefinirDadosMsg()
{
    TConsReciDFe pedido(FpVersaoServico, NameSpaceNFe(), QStringLiteral("NFe"));
    ConfigurarOpcoesGerador(pedido.Gerador);
    pedido.tpAmb = TpAmb;
    pedido.nRec = Recibo;
    pedido.GerarXML();
    FpDadosMsg = pedido.Gerador.ArquivoFormatoXML;
}

void TNFeConsultaRecibo::DefinirParamsIntegrador()
{
    TNFeWebService::DefinirParamsIntegrador();
    DefinirMetodoIntegrador(QStringLiteral("NfeRetAutorizacaoLote12"));
}

// Shared by the two receipt services. It only reads the answer into fields; each subclass then
// judges cStat by its own rule: TNFeRetRecepcao looks for 105 to keep asking, TNFeRecibo for 104
// as success.
void TNFeConsultaRecibo::LerResposta()
{
    ExtrairResposta({QStringLiteral("nfeRetAutorizacaoResult"), QStringLiteral("nfeRetAutorizacaoLoteResult"),
                     QStringLiteral("nfeResultMsg"), QStringLiteral("nfeRetRecepcao2Result")});
    TRetConsReciDFe& r = *FNFeRetorno;
    r.Leitor.Arquivo = TextoDaResposta(FpRetWS);
    r.LerXML();
    versao = r.versao;
    TpAmb = r.tpAmb;
    verAplic = r.verAplic;
    cStat = r.cStat;
    cUF = r.cUF;
    xMotivo = r.xMotivo;
    cMsg = r.cMsg;
    xMsg = r.xMsg;
    FpMsg = xMotivo;
}

TNFeRetRecepcao::TNFeRetRecepcao(TVOZaNFe& AOwner, TNotasFiscais& ANotasFiscais) : TNFeConsultaRecibo(AOwner, ANotasFiscais)
{
    Clear();
}

// Besides its own fields, this resets the protocol date and status of the loaded notes that the
// previous answer named. Without that, a note would still show the earlier result while a new
// batch is being sent. TNFeRecibo::Clear leaves the notes alone.
void TNFeRetRecepcao::Clear()
{
    TNFeWebService::Clear();
    FPStatus = stNFeRetRecepcao;
    FPLayout = LayNfeRetRecepcao;
    FpArqEnv = QStringLiteral("ped-rec");
    FpArqResp = QStringLiteral("pro-rec");
    cStat = 0;
    cMsg = 0;
    TpAmb = FPConfiguracoesNFe.WebServices().Ambiente();
    cUF = FPConfiguracoesNFe.WebServices().UFCodigo();
    // The notes named by the previous answer forget what it told them.
    if (FNFeRetorno)
        for (qsizetype i = 0; i < FNFeRetorno->ProtDFe.Count(); ++i)
            if (NotaFiscal* nota = NotaPelaChave(FNotasFiscais, FNFeRetorno->ProtDFe[i].chDFe)) {
                nota->NFe().procNFe.dhRecbto = QDateTime();
                nota->NFe().procNFe.cStat = 0;
                nota->NFe().procNFe.cMsg = 0;
            }
    // Replaced only after the loop above, which still needs the protocols of the old answer to
    // find its notes.
    FNFeRetorno = std::make_unique<TRetConsReciDFe>(QStringLiteral("NFe"));
}

// True here means "ask again" and not success: the loop in Executar goes on for as long as the
// status is 105.
bool TNFeRetRecepcao::TratarResposta()
{
    LerResposta();
    return cStat == 105;
}

void TNFeRetRecepcao::FinalizarServico()
{
    // The status stays while the polling goes on; Executar sets it back.
    RestaurarTransporte();
}

// Waits, asks, and asks again while the batch is still in process. The first wait is
// AguardarConsultaRet, which the status service may have set from the reported mean time. The
// outcome is decided after the loop, from the last status received.
bool TNFeRetRecepcao::Executar()
{
    TWebServicesConf& ws = FPConfiguracoesNFe.WebServices();
    FPVOZaNFe.SetStatus(stNFeRetRecepcao);
    try {
        plat::Esperar(int(ws.AguardarConsultaRet));
        // The pause between queries is never shorter than one second, so a configured 500 becomes
        // 1000.
        const int intervalo = int(std::max<unsigned>(ws.IntervaloTentativas(), 1000));
        int repeticoes = 0;
        bool r = TDFeWebService::Executar();
        // The first query does not count as a repetition: with Tentativas at 5, up to 6 queries
        // are made.
        while (r && repeticoes < ws.Tentativas()) {
            ++repeticoes;
            plat::Esperar(intervalo);
            r = TDFeWebService::Executar();
        }
    } catch (...) {
        // FinalizarServico of this class does not set the idle status, so it must be set here and
        // again after the loop.
        FPVOZaNFe.SetStatus(stIdle);
        throw;
    }
    FPVOZaNFe.SetStatus(stIdle);
    // Only 104 leads to the protocols. Any other last status gives false, including 105 when the
    // attempts have run out. The test has to come before TratarRespostaFinal, which overwrites
    // cStat with a protocol's status.
    return cStat == 104 ? TratarRespostaFinal() : false;
}

// Spreads the protocols over the loaded notes, then sums up the batch. It returns true as soon as
// one note is confirmed; the others are listed in FpMsg, so a caller that needs the whole batch
// must look at each note.
bool TNFeRetRecepcao::TratarRespostaFinal()
{
    const TProtDFeCollection& prots = FNFeRetorno->ProtDFe;
    if (prots.Count() > 0) {
        xMotivo = prots[0].xMotivo;
        FpMsg = xMotivo;
    }
    const TGeralConf& geral = FPConfiguracoesNFe.Geral();
    for (qsizetype i = 0; i < prots.Count(); ++i) {
        const TProtDFeCollectionItem& p = prots[i];
        // Matched by key and not by position, so the order of the protocols does not matter. A
        // protocol for a note that is not loaded is passed over.
        NotaFiscal* nota = NotaPelaChave(FNotasFiscais, p.chDFe);
        if (!nota)
            continue;
        if (geral.ValidarDigest && !p.digVal.isEmpty() && !nota->NFe().signature.DigestValue.isEmpty()
            && p.digVal != nota->NFe().signature.DigestValue)
            FalharNFe(FPVOZaNFe, QStringLiteral("DigestValue do documento ") + nota->NumID() + QStringLiteral(" não confere."));
        TProcNFe& prot = nota->NFe().procNFe;
        prot.tpAmb = p.tpAmb;
        prot.verAplic = p.verAplic;
        prot.chNFe = p.chDFe;
        prot.dhRecbto = p.dhRecbto;
        prot.nProt = p.nProt;
        prot.digVal = p.digVal;
        prot.cStat = p.cStat;
        prot.xMotivo = p.xMotivo;
        prot.cMsg = p.cMSg;
        prot.xMsg = p.xMsg;
        // Every matched note receives its protocol fields, which is how a refusal and its reason
        // reach it. Only a processed status also builds and saves the joined document.
        if (TVOZaNFe::CstatProcessado(p.cStat))
            GravarNotaProcessada(*nota, p.XMLprotDFe, FpVersaoServico);
    }
    bool algumaConfirmada = false;
    QString naoConfirmadas;
    // Runs over the loaded notes and not over the protocols, so a note that the answer did not
    // mention is judged as well. Each unconfirmed one adds a line of number, status and message,
    // such as "12->204-text".
    for (qsizetype i = 0; i < FNotasFiscais.Count(); ++i) {
        const NotaFiscal& n = FNotasFiscais[i];
        if (n.Confirmada())
            algumaConfirmada = true;
        else
            naoConfirmadas += QString::number(n.NFe().Ide.nNF) + QStringLiteral("->") + QString::number(n.cStat())
                              + QLatin1Char('-') + n.Msg() + kCRLF;
    }
    if (!naoConfirmadas.isEmpty())
        FpMsg = QStringLiteral("Nota(s) não confirmadas:") + kCRLF + naoConfirmadas;
    // The service's own fields take the first protocol's key, number and status, so after a batch
    // of several notes they describe only one of them. With no protocols they stay as they were.
    if (prots.Count() > 0) {
        ChaveNFe = prots[0].chDFe;
        Protocolo = prots[0].nProt;
        cStat = prots[0].cStat;
    }
    return algumaConfirmada;
}

QString TNFeRetRecepcao::GerarMsgLog()
{
    return GerarMsgLogLinhas({
        QStringLiteral("Versão Layout: %1 ").arg(versao),
        QStringLiteral("Ambiente: %1 ").arg(TipoAmbienteToStr(TpAmb)),
        QStringLiteral("Versão Aplicativo: %1 ").arg(verAplic),
        QStringLiteral("Recibo: %1 ").arg(Recibo),
        QStringLiteral("Status Código: %1 ").arg(cStat),
        QStringLiteral("Status Descrição: %1 ").arg(xMotivo),
        QStringLiteral("UF: %1 ").arg(CodigoUFToUF(cUF)),
        QStringLiteral("cMsg: %1 ").arg(cMsg),
        QStringLiteral("xMsg: %1 ").arg(xMsg),
    });
}

TNFeRecibo::TNFeRecibo(TVOZaNFe& AOwner, TNotasFiscais& ANotasFiscais) : TNFeConsultaRecibo(AOwner, ANotasFiscais)
{
    Clear();
}

void TNFeRecibo::Clear()
{
    TNFeWebService::Clear();
    FPStatus = stNFeRecibo;
    FPLayout = LayNfeRetRecepcao;
    FpArqEnv = QStringLiteral("ped-rec");
    FpArqResp = QStringLiteral("pro-rec");
    cStat = 0;
    cMsg = 0;
    TpAmb = FPConfiguracoesNFe.WebServices().Ambiente();
    cUF = FPConfiguracoesNFe.WebServices().UFCodigo();
    FNFeRetorno = std::make_unique<TRetConsReciDFe>(QStringLiteral("NFe"));
}

// Asks once and does not poll. Success means that the batch has status 104; the notes are not
// updated here, and the protocols stay in FNFeRetorno.
bool TNFeRecibo::TratarResposta()
{
    LerResposta();
    return cStat == 104;
}

QString TNFeRecibo::GerarMsgLog()
{
    return GerarMsgLogLinhas({
        QStringLiteral("Versão Layout: %1 ").arg(versao),
        QStringLiteral("Ambiente: %1 ").arg(TipoAmbienteToStr(TpAmb)),
        QStringLiteral("Versão Aplicativo: %1 ").arg(verAplic),
        QStringLiteral("Recibo: %1 ").arg(Recibo),
        QStringLiteral("Status Código: %1 ").arg(cStat),
        QStringLiteral("Status Descrição: %1 ").arg(xMotivo),
        QStringLiteral("UF: %1 ").arg(CodigoUFToUF(cUF)),
    });
}

// ---- situation --------------------------------------------------------------------------------

TNFeConsulta::TNFeConsulta(TVOZaNFe& AOwner, TNotasFiscais& ANotasFiscais) : TNFeWebService(AOwner), FNotasFiscais(ANotasFiscais)
{
    Clear();
}

// The key set through SetNFeChave is not touched here, so an object can be cleared and asked again
// about the same note.
void TNFeConsulta::Clear()
{
    TNFeWebService::Clear();
    FPStatus = stNFeConsulta;
    FPLayout = LayNfeConsulta;
    FpArqEnv = QStringLiteral("ped-sit");
    FpArqResp = QStringLiteral("sit");
    cStat = 0;
    DhRecbto = QDateTime();
    Protocolo.clear();
    XMotivo.clear();
    versao.clear();
    verAplic.clear();
    RetNFeDFe.clear();
    TpAmb = FPConfiguracoesNFe.WebServices().Ambiente();
    cUF = FPConfiguracoesNFe.WebServices().UFCodigo();
    FProtNFe = std::make_unique<TProcNFe>();
    FRetCancNFe = std::make_unique<TRetCancNFe>();
    FRetorno = std::make_unique<TRetConsSitNFe>();
}

// Accepts a key with a prefix or separators, checks its digits with ValidarChaveAcesso and stores
// just the digits. Giving the value already held returns at once and is not checked again.
void TNFeConsulta::SetNFeChave(const QString& valor)
{
    if (valor == FNFeChave)
        return;
    const QString digitos = Digitos(valor);
    if (!ValidarChaveAcesso(digitos))
        FalharNFe(FPVOZaNFe, QStringLiteral("Chave \"") + valor + QStringLiteral("\" inválida."));
    FNFeChave = digitos;
}

// Model and state are read from the key and not from the configuration, so a note issued in
// another state is asked about at that state's service. The environment comes from the first
// loaded note, or from the configuration when none is loaded, and DefinirDadosMsg uses the same
// TpAmb.
void TNFeConsulta::DefinirURL()
{
    bool ok = false;
    const TvovModeloDF modelo = StrToModeloDF(ok, ExtrairModeloChave(FNFeChave));
    const int codigoUF = ExtrairCodigoUFChave(FNFeChave);
    TpAmb = FNotasFiscais.Count() > 0 ? FNotasFiscais[0].NFe().Ide.tpAmb : FPConfiguracoesNFe.WebServices().Ambiente();
    LerServico(ModeloDFToPrefixo(modelo), FPVOZaNFe.UFParaServico(CodigoUFToUF(codigoUF)), TpAmb,
               VersaoDFToDbl(FPConfiguracoesNFe.Geral().VersaoDF()));
}

void TNFeConsulta::DefinirServicoEAction()
{
    const TConfiguracoesNFe& c = FPConfiguracoesNFe;
    // The choice affects only the service name for layouts before 4.00: NfeConsulta in this case,
    // NfeConsulta2 otherwise.
    const bool bahia = c.WebServices().UFCodigo() == 29 && c.Geral().ModeloDF() == moNFe && c.Geral().VersaoDF() == ve310
                       && c.Geral().FormaEmissao() == teNormal;
    DefinirServicoEAcaoPorVersao(bahia ? QStringLiteral("NfeConsulta") : QStringLiteral("NfeConsulta2"), QString(),
                                 QStringLiteral("NFeConsultaProtocolo4"), QStringLiteral("/nfeConsultaNF"));
}

void TNFeConsulta::DefinirDadosMsg()
{
    TConsSitNFe pedido;
    ConfigurarOpcoesGerador(pedido.Gerador);
    pedido.tpAmb = TpAmb;
    pedido.chNFe = FNFeChave;
    pedido.Versao = FpVersaoServico;
    pedido.GerarXML();
    FpDadosMsg = pedido.Gerador.ArquivoFormatoXML;
}

void TNFeConsulta::DefinirParamsIntegrador()
{
    TNFeWebService::DefinirParamsIntegrador();
    DefinirMetodoIntegrador(QStringLiteral("NfeConsulta2Soap12"));
}

// The header has to name the state whose service is being asked, so the code is taken from the
// key, as in DefinirURL. A key that begins with 35 gives <cUF>35</cUF>.
QString TNFeConsulta::GerarUFSoap()
{
    return QStringLiteral("<cUF>") + QString::number(ExtrairCodigoUFChave(FNFeChave)) + QStringLiteral("</cUF>");
}

// Reads the situation of one key and then updates the matching loaded note. Protocolo, DhRecbto
// and FpMsg follow an order of precedence: a cancellation event, then a cancellation answer, then
// the authorization protocol. The return value depends on the answer's own status and not on
// whether a note was found or updated.
bool TNFeConsulta::TratarResposta()
{
    ExtrairResposta({QStringLiteral("NfeConsultaNF2Result"), QStringLiteral("NfeConsultaNFResult"), QStringLiteral("nfeResultMsg")});
    const QString texto = TextoDaResposta(FpRetWS);
    TRetConsSitNFe& r = *FRetorno;
    r.Leitor.Arquivo = texto;
    r.LerXml();
    versao = r.versao;
    TpAmb = r.tpAmb;
    verAplic = r.verAplic;
    cStat = r.cStat;
    XMotivo = r.xMotivo;
    FpMsg = r.xMotivo;
    cUF = r.cUF;

    bool cancelada = false;
    if (r.retCancNFe.cStat > 0) {
        *FRetCancNFe = r.retCancNFe;
        cancelada = true;
        Protocolo = r.retCancNFe.nProt;
        DhRecbto = r.retCancNFe.dhRecbto;
        FpMsg = r.xMotivo;
    }
    FProtNFe->Assign(r.protNFe);
    FProtNFe->Versao = r.protNFe.Versao;
    // Cancellation can also come as an event registered for the note. Each such event overwrites
    // the values before it, so the last one in the answer prevails, also over retCancNFe.
    for (qsizetype i = 0; i < r.procEventoNFe().Count(); ++i) {
        const TRetEventoNFe& ev = *r.procEventoNFe().Items(i)->RetEventoNFe;
        for (qsizetype k = 0; k < ev.retEvento.Count(); ++k) {
            const TRetInfEvento& re = ev.retEvento[k].RetInfEvento;
            if (re.tpEvento == teCancelamento || re.tpEvento == teCancSubst) {
                cancelada = true;
                Protocolo = re.nProt;
                DhRecbto = re.dhRegEvento;
                FpMsg = re.xMotivo;
            }
        }
    }
    // The authorization protocol fills these fields only when no cancellation was found; otherwise
    // a cancelled note would be shown with its authorization number and date.
    if (!cancelada && !r.protNFe.nProt.isEmpty()) {
        Protocolo = r.protNFe.nProt;
        DhRecbto = r.protNFe.dhRecbto;
        FpMsg = r.protNFe.xMotivo;
    }
    const bool resultado = TVOZaNFe::CstatProcessado(cStat) || TVOZaNFe::CstatCancelada(cStat);

    NotaFiscal* nota = NotaPelaChave(FNotasFiscais, FNFeChave);
    if (!nota)
        return resultado;
    const TGeralConfNFe& geral = FPConfiguracoesNFe.Geral();
    const bool respostaCancelada = TVOZaNFe::CstatCancelada(cStat);
    // Two ways lead to an update: the answer contains the protocol XML and is not a cancellation
    // held back by AtualizarXMLCancelado, or the protocol's own status counts as processed. A
    // cancelled answer with that option off but a processed protocol therefore still updates, and
    // goes through the else branch below.
    const bool atualizar = (!r.XMLprotNFe.isEmpty() && !(respostaCancelada && !geral.AtualizarXMLCancelado))
                           || TVOZaNFe::CstatProcessado(r.protNFe.cStat);
    const QString digestNota = nota->NFe().signature.DigestValue;
    if (geral.ValidarDigest && !r.protNFe.digVal.isEmpty() && !digestNota.isEmpty()
        && r.protNFe.digVal.compare(digestNota, Qt::CaseInsensitive) != 0)
        FalharNFe(FPVOZaNFe, QStringLiteral("DigestValue do documento ") + nota->NumID() + QStringLiteral(" não confere."));
    TProcNFe& prot = nota->NFe().procNFe;
    // The note takes the answer's status even when nothing else is updated. In the else branch
    // below it is replaced by the protocol's own status.
    prot.cStat = cStat;
    if (atualizar) {
        // For a cancelled note the protocol number and date are those chosen above, normally the
        // cancellation's, and the note's XML is generated anew. The digest and version still come
        // from the authorization protocol.
        if (respostaCancelada && geral.AtualizarXMLCancelado) {
            prot.tpAmb = r.tpAmb;
            prot.verAplic = r.verAplic;
            prot.chNFe = FNFeChave;
            prot.dhRecbto = DhRecbto;
            prot.nProt = Protocolo;
            prot.digVal = r.protNFe.digVal;
            prot.cStat = cStat;
            prot.xMotivo = r.xMotivo;
            prot.Versao = r.protNFe.Versao;
            nota->GerarXML();
        } else {
            const TProcNFe& p = r.protNFe;
            prot.tpAmb = p.tpAmb;
            prot.verAplic = p.verAplic;
            prot.chNFe = p.chNFe;
            prot.dhRecbto = p.dhRecbto;
            prot.nProt = p.nProt;
            prot.digVal = p.digVal;
            prot.cStat = p.cStat;
            prot.xMotivo = p.xMotivo;
            prot.Versao = p.Versao;
            prot.cMsg = p.cMsg;
            prot.xMsg = p.xMsg;
            // The note as it stands (signed, or processed already) is wrapped again.
            TProcNFe proc;
            ConfigurarOpcoesGerador(proc.Gerador);
            // The text may be a bare note or one that is already joined with a protocol.
            // ElementoNFe is asked for the note alone so that an old wrapper is not nested in the
            // new one, and the whole text is used when it returns nothing.
            const QString atual = RemoverDeclaracaoXml(nota->XMLOriginal());
            const QString elemento = ElementoNFe(atual);
            proc.XML_NFe = elemento.isEmpty() ? atual : elemento;
            proc.XML_prot = r.XMLprotNFe;
            proc.Versao = p.Versao.isEmpty() ? FpVersaoServico : p.Versao;
            if (proc.GerarXML() && !proc.Gerador.ArquivoFormatoXML.isEmpty()) {
                nota->SetXMLOriginal(proc.Gerador.ArquivoFormatoXML);
            } else {
                // As in GravarNotaProcessada, a document that cannot be built is reported in the
                // log and does not turn a valid answer into an exception.
                bool tratado = false;
                FPVOZaNFe.FazerLog(QStringLiteral("ALERTA: nfeProc da nota ") + nota->NumID() + QStringLiteral(" não gerado: ")
                                       + proc.Gerador.ListaDeAlertas.join(kCRLF),
                                   tratado);
            }
        }
        // When the answer brings events, the note with its protocol and those events are put
        // together in one NFeDFe text, which is kept in RetNFeDFe.
        if (texto.contains(QLatin1String("<procEventoNFe"))) {
            const QString xml = nota->XMLOriginal();
            QString conteudoProc;
            const qsizetype abre = xml.indexOf(QLatin1String("<nfeProc"));
            const qsizetype fimAbre = abre < 0 ? -1 : xml.indexOf(QLatin1Char('>'), abre);
            const qsizetype fecha = xml.indexOf(QLatin1String("</nfeProc>"));
            // Takes what lies between the nfeProc tags. If the note is not wrapped, one of the
            // positions is negative and the content stays empty.
            if (fimAbre >= 0 && fecha > fimAbre)
                conteudoProc = xml.mid(fimAbre + 1, fecha - fimAbre - 1);
            const qsizetype ev = texto.indexOf(QLatin1String("<procEventoNFe"));
            // The slice runs from the first event to the end of the answer's root element, so
            // several events in a row are taken in one piece. Without that closing tag it runs to
            // the end of the text.
            qsizetype evFim = texto.indexOf(QLatin1String("</retConsSitNFe"), ev);
            if (evFim < 0)
                evFim = texto.size();
            RetNFeDFe = kDeclaracao + QStringLiteral("<NFeDFe><procNFe versao=\"") + versao + QStringLiteral("\">") + conteudoProc
                        + QStringLiteral("</procNFe><procEventoNFe versao=\"") + versao + QStringLiteral("\">")
                        + texto.mid(ev, evFim - ev) + QStringLiteral("</procEventoNFe></NFeDFe>");
        }
        TArquivosConfNFe& arquivos = FPConfiguracoesNFe.Arquivos();
        // Files are written only for a processed or cancelled result. The folder depends on the
        // emission date, or on today's date when EmissaoPathNFe is off.
        if (resultado && arquivos.Salvar) {
            const TNFe& doc = nota->NFe();
            const QString pasta = arquivos.GetPathNFe(arquivos.EmissaoPathNFe ? doc.Ide.dEmi : plat::Agora(), doc.Emit.CNPJCPF,
                                                      doc.Emit.IE, doc.Ide.modelo);
            if (!RetNFeDFe.isEmpty())
                FPVOZaNFe.Gravar(FNFeChave + QStringLiteral("-NFeDFe.xml"), RetNFeDFe, pasta);
            // The same rule as in GravarNotaProcessada: rewrite the file the note was loaded from,
            // and write again when the calculated name differs.
            const QString carregado = nota->NomeArq();
            if (!carregado.isEmpty() && QFile::exists(carregado))
                FPVOZaNFe.Gravar(carregado, nota->XMLOriginal());
            if (nota->CalcularNomeArquivoCompleto() != carregado)
                nota->GravarXML();
        }
    }
    return resultado;
}

QString TNFeConsulta::GerarMsgLog()
{
    return GerarMsgLogLinhas({
        QStringLiteral("Versão Layout: %1 ").arg(versao),
        QStringLiteral("Identificador: %1 ").arg(FNFeChave),
        QStringLiteral("Ambiente: %1 ").arg(TipoAmbienteToStr(TpAmb)),
        QStringLiteral("Versão Aplicativo: %1 ").arg(verAplic),
        QStringLiteral("Status Código: %1 ").arg(cStat),
        QStringLiteral("Status Descrição: %1 ").arg(XMotivo),
        QStringLiteral("UF: %1 ").arg(CodigoUFToUF(cUF)),
        QStringLiteral("Chave Acesso: %1 ").arg(FNFeChave),
        QStringLiteral("Recebimento: %1 ").arg(DataLog(DhRecbto, false)),
        QStringLiteral("Protocolo: %1 ").arg(Protocolo),
        QStringLiteral("Digest Value: %1 ").arg(FProtNFe->digVal),
    });
}

// ---- number voiding ---------------------------------------------------------------------------

TNFeInutilizacao::TNFeInutilizacao(TVOZaNFe& AOwner) : TNFeWebService(AOwner) { Clear(); }

void TNFeInutilizacao::Clear()
{
    TNFeWebService::Clear();
    FPStatus = stNFeInutilizacao;
    FPLayout = LayNfeInutilizacao;
    FpArqEnv = QStringLiteral("ped-inu");
    FpArqResp = QStringLiteral("inu");
    cStat = 0;
    dhRecbto = QDateTime();
    Protocolo.clear();
    xMotivo.clear();
    TpAmb = FPConfiguracoesNFe.WebServices().Ambiente();
    cUF = FPConfiguracoesNFe.WebServices().UFCodigo();
}

// The length is counted after trimming, so 15 characters are accepted and 14 plus a space are not.
// A refused text does not replace the one stored before.
void TNFeInutilizacao::SetJustificativa(const QString& valor)
{
    const QString texto = valor.trimmed();
    if (texto.isEmpty())
        GerarErro(QStringLiteral("Informar uma Justificativa para Inutilização de numeração da Nota Fiscal Eletronica"));
    else if (texto.size() < 15)
        GerarErro(QStringLiteral("A Justificativa para Inutilização de numeração da Nota Fiscal Eletronica deve ter no minimo "
                                 "15 caracteres"));
    else
        FJustificativa = texto;
}

// The model is a plain number given by the caller, so it is checked here before it selects a
// service; 55 and 65 are accepted. The state is the configured one, because no note exists from
// which it could be read.
void TNFeInutilizacao::DefinirURL()
{
    bool ok = false;
    const TvovModeloDF modelo = StrToModeloDF(ok, QString::number(Modelo));
    if (!ok || (Modelo != 55 && Modelo != 65))
        FalharNFe(FPVOZaNFe, QStringLiteral("Modelo Inválido: ") + QString::number(Modelo));
    LerServico(ModeloDFToPrefixo(modelo), FPConfiguracoesNFe.WebServices().UF(), FPConfiguracoesNFe.WebServices().Ambiente(),
               VersaoDFToDbl(FPConfiguracoesNFe.Geral().VersaoDF()));
}

void TNFeInutilizacao::DefinirServicoEAction()
{
    const TConfiguracoesNFe& c = FPConfiguracoesNFe;
    if (VersaoLayout() != ve400 && c.WebServices().UFCodigo() == 29 && Modelo == 55 && c.Geral().VersaoDF() == ve310
        && c.Geral().FormaEmissao() == teNormal) {
        // In this case a service address already read from the parameters is kept, unlike in
        // DefinirServicoEAcaoPorVersao, which overwrites it for the earlier layouts. The action is
        // still derived from it.
        if (FpServico.isEmpty())
            FpServico = GetUrlWsdl() + QStringLiteral("NfeInutilizacao");
        FpSoapAction = FpServico + QStringLiteral("/NfeInutilizacao");
        return;
    }
    DefinirServicoEAcaoPorVersao(QStringLiteral("NfeInutilizacao2"), QString(), QStringLiteral("NFeInutilizacao4"),
                                 QStringLiteral("/nfeInutilizacaoNF"));
}

void TNFeInutilizacao::DefinirDadosMsg()
{
    TinutNFe pedido;
    ConfigurarOpcoesGerador(pedido.Gerador);
    pedido.tpAmb = FPConfiguracoesNFe.WebServices().Ambiente();
    pedido.cUF = FPConfiguracoesNFe.WebServices().UFCodigo();
    pedido.ano = Ano;
    pedido.CNPJ = CNPJ;
    pedido.modelo = Modelo;
    pedido.serie = Serie;
    pedido.nNFIni = NumeroInicial;
    pedido.nNFFin = NumeroFinal;
    pedido.xJust = FJustificativa;
    pedido.Versao = FpVersaoServico;
    pedido.GerarXML();
    // The ID comes from the generated request, and GerarPrefixoArquivo names the files by its
    // digits, so it must be taken before the envelope or the answer is saved.
    ID = pedido.IDInutilizacao;
    AssinarMensagem(pedido.Gerador.ArquivoFormatoXML, QStringLiteral("inutNFe"), QStringLiteral("infInut"), QString(), QString(),
                    QString(), QStringLiteral("Falha ao assinar Inutilização Nota Fiscal Eletrônica "));
    // The signed request is later nested in ProcInutNFe by TratarResposta, where a second XML
    // declaration would make the document invalid.
    FpDadosMsg = RemoverDeclaracaoXml(FpDadosMsg);
}

void TNFeInutilizacao::DefinirParamsIntegrador()
{
    TNFeWebService::DefinirParamsIntegrador();
    DefinirMetodoIntegrador(QStringLiteral("NfeInutilizacao2Soap12"));
}

QString TNFeInutilizacao::GerarPrefixoArquivo() { return Digitos(ID); }

// The CNPJ takes part in the folder only with SepararPorCNPJ on. The saved request, the answer and
// the joined document all use this one folder.
QString TNFeInutilizacao::PastaInutilizacao()
{
    TArquivosConfNFe& a = FPConfiguracoesNFe.Arquivos();
    return a.GetPathInu(a.SepararPorCNPJ ? CNPJ : QString(), QString());
}

// Adds a copy of the signed request in the voiding folder to what the base class saves. The name
// needs ID, which DefinirDadosMsg has set.
void TNFeInutilizacao::SalvarArquivosEnvio()
{
    TNFeWebService::SalvarArquivosEnvio();
    if (FPConfiguracoesNFe.Geral().Salvar)
        FPVOZaNFe.Gravar(GerarPrefixoArquivo() + QStringLiteral("-ped-inu.xml"), FpDadosMsg, PastaInutilizacao(), false, true);
}

void TNFeInutilizacao::SalvarArquivosResposta()
{
    TNFeWebService::SalvarArquivosResposta();
    if (FPConfiguracoesNFe.Geral().Salvar && !FpRetWS.isEmpty())
        FPVOZaNFe.Gravar(GerarPrefixoArquivo() + QStringLiteral("-inu.xml"), FpRetWS, PastaInutilizacao(), true, true);
}

// Status 102 and 563 both lead to the joined document, made of the signed request followed by the
// answer, but only 102 is returned as success. A caller can thus receive false and still find
// XML_ProcInutNFe filled.
bool TNFeInutilizacao::TratarResposta()
{
    ExtrairResposta({QStringLiteral("nfeInutilizacaoNF2Result"), QStringLiteral("nfeInutilizacaoNFResult"),
                     QStringLiteral("nfeResultMsg")});
    const QString texto = TextoDaResposta(FpRetWS);
    TRetInutNFe r;
    r.Leitor.Arquivo = texto;
    r.LerXml();
    versao = r.versao;
    TpAmb = r.tpAmb;
    verAplic = r.verAplic;
    cStat = r.cStat;
    xMotivo = r.xMotivo;
    FpMsg = r.xMotivo;
    cUF = r.cUF;
    dhRecbto = r.dhRecbto;
    Protocolo = r.nProt;
    if (cStat == 102 || cStat == 563) {
        XML_ProcInutNFe = kDeclaracao + QStringLiteral("<ProcInutNFe versao=\"") + FpVersaoServico + QStringLiteral("\" ")
                          + NameSpaceNFe() + QLatin1Char('>') + FpDadosMsg + RemoverDeclaracaoXml(texto)
                          + QStringLiteral("</ProcInutNFe>");
        const QString pasta = PastaInutilizacao();
        // The slash is added only when the folder does not already end in one. NomeArquivo is set
        // even if saving is switched off, so it does not prove that the file exists.
        NomeArquivo = pasta + (pasta.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + GerarPrefixoArquivo()
                      + QStringLiteral("-procInutNFe.xml");
        if (FPConfiguracoesNFe.Arquivos().Salvar)
            FPVOZaNFe.Gravar(NomeArquivo, XML_ProcInutNFe);
    }
    return cStat == 102;
}

QString TNFeInutilizacao::GerarMsgLog()
{
    return GerarMsgLogLinhas({
        QStringLiteral("Versão Layout: %1 ").arg(versao),
        QStringLiteral("Ambiente: %1 ").arg(TipoAmbienteToStr(TpAmb)),
        QStringLiteral("Versão Aplicativo: %1 ").arg(verAplic),
        QStringLiteral("Status Código: %1 ").arg(cStat),
        QStringLiteral("Status Descrição: %1 ").arg(xMotivo),
        QStringLiteral("UF: %1 ").arg(CodigoUFToUF(cUF)),
        QStringLiteral("Recebimento: %1 ").arg(DataLog(dhRecbto)),
    });
}

// ---- taxpayer register ------------------------------------------------------------------------

TNFeConsultaCadastro::TNFeConsultaCadastro(TVOZaNFe& AOwner) : TNFeWebService(AOwner) { Clear(); }

void TNFeConsultaCadastro::Clear()
{
    TNFeWebService::Clear();
    FPStatus = stNFeCadastro;
    FPLayout = LayNfeCadastro;
    FpArqEnv = QStringLiteral("ped-cad");
    FpArqResp = QStringLiteral("cad");
    cStat = 0;
    dhCons = QDateTime();
    versao.clear();
    verAplic.clear();
    xMotivo.clear();
    cUF = FPConfiguracoesNFe.WebServices().UFCodigo();
    FRetConsCad = std::make_unique<TRetConsCad>();
}

// State registration, CNPJ and CPF exclude one another, since the query is made by one of them. A
// non-empty value clears the other two, while an empty value clears only itself: SetIE("123")
// followed by SetCNPJ("") leaves the registration in place.
void TNFeConsultaCadastro::SetIE(const QString& v)
{
    FIE = v;
    if (!v.isEmpty()) {
        FCNPJ.clear();
        FCPF.clear();
    }
}

void TNFeConsultaCadastro::SetCNPJ(const QString& v)
{
    FCNPJ = v;
    if (!v.isEmpty()) {
        FIE.clear();
        FCPF.clear();
    }
}

void TNFeConsultaCadastro::SetCPF(const QString& v)
{
    FCPF = v;
    if (!v.isEmpty()) {
        FIE.clear();
        FCNPJ.clear();
    }
}

// Marks the combination of state MT and layout 4.00, which needs another body element and an extra
// wrapper around the message. The state is compared without regard to letter case.
bool TNFeConsultaCadastro::EhMT40() const
{
    return FPConfiguracoesNFe.Geral().VersaoDF() == ve400 && FUF.toUpper() == QLatin1String("MT");
}

void TNFeConsultaCadastro::InicializarServico()
{
    TNFeWebService::InicializarServico();
    // The body element is saved before it may be changed; FinalizarServico puts it back, so the
    // exception for MT does not reach the next query made with this object.
    FOldBodyElement = FpBodyElement;
    if (EhMT40())
        FpBodyElement = QStringLiteral("consultaCadastro");
}

// An empty state is filled from the configuration and stays in FUF. It has to be settled here,
// because the request and the cUF of the SOAP header are both built from FUF afterwards.
void TNFeConsultaCadastro::DefinirURL()
{
    if (FUF.isEmpty())
        FUF = FPConfiguracoesNFe.WebServices().UF();
    LerServico(FPVOZaNFe.GetNomeModeloDFe(), FUF, FPConfiguracoesNFe.WebServices().Ambiente(),
               VersaoDFToDbl(FPConfiguracoesNFe.Geral().VersaoDF()));
}

void TNFeConsultaCadastro::DefinirServicoEAction()
{
    DefinirServicoEAcaoPorVersao(QStringLiteral("CadConsultaCadastro2"), QString(), QStringLiteral("CadConsultaCadastro4"),
                                 QStringLiteral("/consultaCadastro"));
}

void TNFeConsultaCadastro::DefinirDadosMsg()
{
    TConsCad pedido;
    ConfigurarOpcoesGerador(pedido.Gerador);
    pedido.UF = FUF;
    pedido.IE = FIE;
    pedido.CNPJ = FCNPJ;
    pedido.CPF = FCPF;
    // For MT the request states version 2.00 under any configured layout; other states get the
    // version of the service.
    pedido.Versao = FUF.toUpper() == QLatin1String("MT") ? QStringLiteral("2.00") : FpVersaoServico;
    pedido.GerarXML();
    FpDadosMsg = pedido.Gerador.ArquivoFormatoXML;
    // In this case consultaCadastro has become the body element, so the usual nfeDadosMsg has to
    // be added inside it by hand.
    if (EhMT40())
        FpDadosMsg = QStringLiteral("<nfeDadosMsg>") + FpDadosMsg + QStringLiteral("</nfeDadosMsg>");
}

void TNFeConsultaCadastro::DefinirParamsIntegrador()
{
    TNFeWebService::DefinirParamsIntegrador();
    DefinirMetodoIntegrador(QStringLiteral("CadConsultaCadastro2Soap12"));
}

QString TNFeConsultaCadastro::GerarUFSoap()
{
    return QStringLiteral("<cUF>") + QString::number(UFToCodigoUF(FUF)) + QStringLiteral("</cUF>");
}

// Two statuses, 111 and 112, count as an answered query. The register data stays in FRetConsCad,
// which Clear replaces.
bool TNFeConsultaCadastro::TratarResposta()
{
    ExtrairResposta({QStringLiteral("consultaCadastro2Result"), QStringLiteral("nfeResultMsg"),
                     QStringLiteral("consultaCadastro4Result")});
    TRetConsCad& r = *FRetConsCad;
    r.Leitor.Arquivo = TextoDaResposta(FpRetWS);
    r.LerXML();
    versao = r.versao;
    verAplic = r.verAplic;
    cStat = r.cStat;
    xMotivo = r.xMotivo;
    FpMsg = r.xMotivo;
    dhCons = r.dhCons;
    cUF = r.cUF;
    return cStat == 111 || cStat == 112;
}

void TNFeConsultaCadastro::FinalizarServico()
{
    TNFeWebService::FinalizarServico();
    FpBodyElement = FOldBodyElement;
}

QString TNFeConsultaCadastro::GerarMsgLog()
{
    return GerarMsgLogLinhas({
        QStringLiteral("Versão Layout: %1 ").arg(versao),
        QStringLiteral("Versão Aplicativo: %1 ").arg(verAplic),
        QStringLiteral("Status Código: %1 ").arg(cStat),
        QStringLiteral("Status Descrição: %1 ").arg(xMotivo),
        QStringLiteral("UF: %1 ").arg(CodigoUFToUF(cUF)),
        QStringLiteral("Consulta: %1 ").arg(DataLog(dhCons, false)),
    });
}

// ---- events -----------------------------------------------------------------------------------

namespace {

// Every element `nome` of the text with its tags, in order (an element of that name with attributes
// or without).
QStringList Elementos(const QString& xml, const QString& nome)
{
    QStringList r;
    // The name must be followed by a blank or the closing bracket, so a search for "evento" does
    // not match a longer name such as "eventoX". The match is non-greedy, so neighbouring elements
    // come out one by one, and the dot also covers line breaks. A self-closing element is not
    // found.
    const QRegularExpression re(QStringLiteral("<%1(?:\\s[^>]*)?>.*?</%1>").arg(nome), QRegularExpression::DotMatchesEverythingOption);
    for (auto it = re.globalMatch(xml); it.hasNext();)
        r << it.next().captured(0);
    return r;
}

// Lists the event types that go to the state's service. TNFeEnvEvento::DefinirURL sends the
// remaining types to the national environment, apart from its one EPEC exception, so a new type
// added to the system goes there unless it is listed here.
bool EventoDaUF(TvovTpEvento tipo)
{
    switch (tipo) {
    case teCCe: case teCancelamento: case tePedProrrog1: case tePedProrrog2: case teCanPedProrrog1:
    case teCanPedProrrog2: case teCancSubst: return true;
    default: return false;
    }
}

// The common fields and those of the event's type; the schema of its detail, untouched for a type
// without one.
void CopiarEvento(const TInfEvento& de, TInfEvento& para, TvovTipoAmbiente ambiente, TSchemaNFe& schema)
{
    // The environment comes from the batch and not from the single event, so all events of one
    // message agree. The schema is overwritten on each call that knows the type; after the loop in
    // DefinirDadosMsg it belongs to the last such event and is used to check every detail. A batch
    // should therefore hold one type of event.
    para.tpAmb = ambiente;
    para.CNPJ = de.CNPJ;
    para.SetcOrgao(de.cOrgao());
    para.chNFe = de.chNFe;
    para.dhEvento = de.dhEvento;
    para.tpEvento = de.tpEvento;
    para.nSeqEvento = de.nSeqEvento;
    para.versaoEvento = de.versaoEvento;
    const TDetEvento& d = de.detEvento;
    TDetEvento& p = para.detEvento;
    switch (de.tpEvento) {
    case teCCe:
        p.xCorrecao = d.xCorrecao;
        p.SetxCondUso(d.xCondUso());
        schema = schEnvCCe;
        break;
    case teCancelamento:
        p.nProt = d.nProt;
        p.xJust = d.xJust;
        schema = schcancNFe;
        break;
    case teManifDestConfirmacao: schema = schManifDestConfirmacao; break;
    case teManifDestCiencia: schema = schManifDestCiencia; break;
    case teManifDestDesconhecimento: schema = schManifDestDesconhecimento; break;
    case teManifDestOperNaoRealizada:
        p.xJust = d.xJust;
        schema = schManifDestOperNaoRealizada;
        break;
    case teEPECNFe:
        p.cOrgaoAutor = d.cOrgaoAutor;
        p.tpAutor = d.tpAutor;
        p.verAplic = d.verAplic;
        p.dhEmi = d.dhEmi;
        p.tpNF = d.tpNF;
        p.IE = d.IE;
        p.dest.UF = d.dest.UF;
        p.dest.CNPJCPF = d.dest.CNPJCPF;
        p.dest.idEstrangeiro = d.dest.idEstrangeiro;
        p.dest.IE = d.dest.IE;
        p.vNF = d.vNF;
        p.vICMS = d.vICMS;
        p.vST = d.vST;
        schema = schEnvEPEC;
        break;
    case tePedProrrog1:
    case tePedProrrog2: {
        p.nProt = d.nProt;
        // The items are copied into a new collection whose ownership then moves to the target, so
        // the request does not share the caller's list.
        auto itens = std::make_unique<TitemPedidoCollection>();
        for (qsizetype i = 0; i < d.itemPedido().Count(); ++i) {
            TitemPedidoCollectionItem* item = itens->Add();
            item->numItem = d.itemPedido()[i].numItem;
            item->qtdeItem = d.itemPedido()[i].qtdeItem;
        }
        p.SetitemPedido(std::move(itens));
        schema = de.tpEvento == tePedProrrog1 ? schPedProrrog1 : schPedProrrog2;
        break;
    }
    case teCanPedProrrog1:
    case teCanPedProrrog2:
        p.idPedidoCancelado = d.idPedidoCancelado;
        p.nProt = d.nProt;
        schema = de.tpEvento == teCanPedProrrog1 ? schCanPedProrrog1 : schCanPedProrrog2;
        break;
    case teCancSubst:
        p.cOrgaoAutor = d.cOrgaoAutor;
        p.tpAutor = d.tpAutor;
        p.verAplic = d.verAplic;
        p.nProt = d.nProt;
        p.xJust = d.xJust;
        p.chNFeRef = d.chNFeRef;
        schema = schCancSubst;
        break;
    default: break;
    }
}

}  // namespace

TNFeEnvEvento::TNFeEnvEvento(TVOZaNFe& AOwner, TEventoNFe& AEvento) : TNFeWebService(AOwner), FEvento(AEvento) { Clear(); }

void TNFeEnvEvento::Clear()
{
    TNFeWebService::Clear();
    FPStatus = stNFeEvento;
    FPLayout = LayNFeEvento;
    FpArqEnv = QStringLiteral("ped-eve");
    FpArqResp = QStringLiteral("eve");
    cStat = 0;
    xMotivo.clear();
    TpAmb = FPConfiguracoesNFe.WebServices().Ambiente();
    FEventoRetorno = std::make_unique<TRetEventoNFe>();
}

// The first event decides the route for the whole batch: environment, model, state and folder data
// are read from it. An empty batch is refused before that.
void TNFeEnvEvento::DefinirURL()
{
    if (FEvento.Evento.Count() == 0)
        FalharNFe(FPVOZaNFe, QStringLiteral("Nenhum Evento adicionado ao Lote"));
    const TInfEvento& primeiro = FEvento.Evento[0].InfEvento;
    FPLayout = LayNFeEvento;
    CNPJ = primeiro.CNPJ;
    TpAmb = primeiro.tpAmb;
    IE = primeiro.detEvento.IE;
    bool ok = false;
    // Positions 20 and 21 of the access key, counted from zero, hold the model: 2 digits of state,
    // 4 of year and month and 14 of CNPJ come before them. If they are no known model, the
    // configured model's name is used.
    const TvovModeloDF modelo = StrToModeloDF(ok, primeiro.chNFe.mid(20, 2));
    const QString prefixo = ok ? ModeloDFToPrefixo(modelo) : FPVOZaNFe.GetNomeModeloDFe();
    QString UF;
    // In contingency the event goes to the chosen SVC service; otherwise to the state in the first
    // two digits of the key, so 35 at the start selects that state.
    switch (FPConfiguracoesNFe.Geral().FormaEmissao()) {
    case teSVCAN: UF = QStringLiteral("SVC-AN"); break;
    case teSVCRS: UF = QStringLiteral("SVC-RS"); break;
    default: UF = CodigoUFToUF(primeiro.chNFe.left(2).toInt()); break;
    }
    // An EPEC of an NFC-e configured for state code 35 has a layout of its own and stays with that
    // state. Other types that are not state events go to "AN", which also replaces a contingency
    // service chosen above.
    if (primeiro.tpEvento == teEPECNFe && FPConfiguracoesNFe.WebServices().UFCodigo() == 35
        && FPConfiguracoesNFe.Geral().ModeloDF() == moNFCe) {
        FPLayout = LayNFCeEPEC;
    } else if (!EventoDaUF(primeiro.tpEvento)) {
        FPLayout = LayNFeEventoAN;
        UF = QStringLiteral("AN");
    }
    LerServico(prefixo, UF, TpAmb, VersaoDFToDbl(FPConfiguracoesNFe.Geral().VersaoDF()));
}

void TNFeEnvEvento::DefinirServicoEAction()
{
    DefinirServicoEAcaoPorVersao(QStringLiteral("RecepcaoEvento"), QString(), QStringLiteral("NFeRecepcaoEvento4"),
                                 QStringLiteral("/nfeRecepcaoEvento"));
}

// Builds the batch in a separate object, signs each event, validates the whole and then the
// details, and finally hands the generated ids back. The caller's events are changed only in that
// last step, so a failed signature or validation leaves them as they were.
void TNFeEnvEvento::DefinirDadosMsg()
{
    TEventoNFe lote;
    lote.idLote = idLote;
    // schErro stands for "none yet": a batch of unmapped types never sets one.
    TSchemaNFe schemaEvento = schErro;
    for (qsizetype i = 0; i < FEvento.Evento.Count(); ++i)
        CopiarEvento(FEvento.Evento[i].InfEvento, lote.Evento.Add()->InfEvento, TpAmb, schemaEvento);
    const bool temSchema = schemaEvento != schErro;
    lote.Versao = FpVersaoServico;
    ConfigurarOpcoesGerador(lote.Gerador);
    lote.GerarXML();
    const QString gerado = lote.Gerador.ArquivoFormatoXML;

    const QString abre = QStringLiteral("<evento ");
    const QString fecha = QStringLiteral("</evento>");
    const qsizetype inicio = gerado.indexOf(abre);
    // Everything before the first event is kept as the header of the message. The closing tag is
    // removed because, with no event in the text, the header is the whole text, and the tag is
    // added again at the end.
    QString cabecalho = inicio < 0 ? gerado : gerado.left(inicio);
    cabecalho.remove(QStringLiteral("</envEvento>"));
    QString assinados;
    QString declaracao;
    // Each event is cut out, signed alone and appended, because every event needs its own
    // signature. AssinarMensagem leaves its result in FpDadosMsg, which serves here as a scratch
    // field and receives the full message after the loop.
    for (qsizetype de = inicio; de >= 0;) {
        const qsizetype fim = gerado.indexOf(fecha, de);
        if (fim < 0)
            break;
        AssinarMensagem(gerado.mid(de, fim + fecha.size() - de), QStringLiteral("evento"), QStringLiteral("infEvento"),
                        QString(), QString(), QString(), QStringLiteral("Falha ao assinar o Envio de Evento "));
        // Only one declaration may stand, in front of the whole message.
        QString peca = FpDadosMsg.trimmed();
        if (peca.startsWith(QLatin1String("<?xml"))) {
            const qsizetype f = peca.indexOf(QLatin1String("?>"));
            // An empty assinados marks the first piece, whose declaration is kept for the whole
            // message. Later pieces only lose theirs. The 2 added to f is the length of "?>".
            if (assinados.isEmpty())
                declaracao = peca.left(f + 2);
            peca = peca.mid(f + 2).trimmed();
        }
        assinados += peca;
        de = gerado.indexOf(abre, fim);
    }
    // The saved declaration goes in front only when the generated header has none, so the message
    // never starts with two.
    if (!declaracao.isEmpty() && !cabecalho.trimmed().startsWith(QLatin1String("<?xml")))
        cabecalho = declaracao + cabecalho;
    FpDadosMsg = cabecalho + assinados + QStringLiteral("</envEvento>");

    const double versao = FpVersaoServico.toDouble();
    QString msg;
    // The first check covers the signed batch with the schema of the layout. The loop further down
    // checks the detail of each event with the schema of its type.
    const bool valido = FPVOZaNFe.SSL().Validar(FpDadosMsg, FPVOZaNFe.GerarNomeArqSchema(FPLayout, versao), msg);
    if (!valido || !temSchema) {
        // Without a detail schema the batch could never be checked whole: that is the cause to
        // report, whatever the batch's own validation said about the unmapped type.
        if (!temSchema)
            msg = QStringLiteral("Schema do Evento não foi definido");
        FalharNFe(FPVOZaNFe, QStringLiteral("Falha na validação da Mensagem do Evento: ") + msg);
    }

    const QString arqSchemaEvento = FPVOZaNFe.GerarNomeArqSchemaEvento(schemaEvento, versao);
    const QRegularExpression reDetalhe(QStringLiteral("<detEvento(?:\\s[^>]*)?>(.*?)</detEvento>"),
                                       QRegularExpression::DotMatchesEverythingOption);
    for (const QString& evento : Elementos(gerado, QStringLiteral("evento"))) {
        // The detail was cut out of its parents and no longer inherits their namespace. It is
        // wrapped again with version and namespace, since validation as a document of its own
        // would fail without them.
        const QString detalhe = QStringLiteral("<detEvento versao=\"") + FpVersaoServico + QStringLiteral("\" ")
                                + NameSpaceNFe() + QLatin1Char('>') + reDetalhe.match(evento).captured(1)
                                + QStringLiteral("</detEvento>");
        msg.clear();
        if (!FPVOZaNFe.SSL().Validar(detalhe, arqSchemaEvento, msg))
            FalharNFe(FPVOZaNFe, QStringLiteral("Falha na validação dos dados do Evento: ") + msg);
    }

    // TratarResposta names the saved files by the digits of these ids, and they exist only in the
    // generated copy until now.
    for (qsizetype i = 0; i < FEvento.Evento.Count() && i < lote.Evento.Count(); ++i)
        FEvento.Evento[i].InfEvento.id = lote.Evento[i].InfEvento.id;
}

void TNFeEnvEvento::DefinirParamsIntegrador()
{
    TNFeWebService::DefinirParamsIntegrador();
    DefinirMetodoIntegrador(QStringLiteral("RecepcaoEvento"), false);
    // The Integrador ties a cancellation to the note it cancels, as it does a sent note.
    if (FEvento.Evento.Count() > 0 && FEvento.Evento[0].InfEvento.tpEvento == teCancelamento)
        DefinirParamsIntegradorDaNota(FPVOZaNFe.NotasFiscais());
}

// The folder is chosen by the type of the first event, or as teNaoMapeado when the batch is empty.
QString TNFeEnvEvento::PastaEvento(const QString& cnpj, const QString& ie)
{
    const TvovTpEvento tipo = FEvento.Evento.Count() > 0 ? FEvento.Evento[0].InfEvento.tpEvento : teNaoMapeado;
    return FPConfiguracoesNFe.Arquivos().GetPathEvento(tipo, cnpj, ie);
}

// The message and the SOAP envelope depend on separate switches, and both go to the event folder.
// This method writes them itself and does not call the base class.
void TNFeEnvEvento::SalvarArquivosEnvio()
{
    const QString base = GerarPrefixoArquivo() + QStringLiteral("-ped-eve");
    if (FPConfiguracoesNFe.Geral().Salvar)
        FPVOZaNFe.Gravar(base + QStringLiteral(".xml"), FpDadosMsg, PastaEvento(CNPJ, IE), false, true);
    if (FPConfiguracoesNFe.WebServices().Salvar)
        FPVOZaNFe.Gravar(base + QStringLiteral("-soap.xml"), FpEnvelopeSoap, PastaEvento(CNPJ, IE), false, true);
}

// Follows the same rule as the request, and an empty answer writes no file.
void TNFeEnvEvento::SalvarArquivosResposta()
{
    const QString base = GerarPrefixoArquivo() + QStringLiteral("-eve");
    if (FPConfiguracoesNFe.Geral().Salvar && !FpRetWS.isEmpty())
        FPVOZaNFe.Gravar(base + QStringLiteral(".xml"), FpRetWS, PastaEvento(CNPJ, IE), true, true);
    if (FPConfiguracoesNFe.WebServices().Salvar && !FpRetornoWS.isEmpty())
        FPVOZaNFe.Gravar(base + QStringLiteral("-soap.xml"), FpRetornoWS, PastaEvento(CNPJ, IE), true, true);
}

// Assigns each result to the event it belongs to and builds the processed document for the
// accepted ones. The return value speaks for the batch alone: true means that the batch was
// received with status 128, even if single events were refused, so callers must read the status of
// each event.
bool TNFeEnvEvento::TratarResposta()
{
    FEvento.idLote = idLote;
    ExtrairResposta({QStringLiteral("nfeRecepcaoEventoResult"), QStringLiteral("nfeRecepcaoEventoNFResult"),
                     QStringLiteral("nfeResultMsg")});
    const QString texto = TextoDaResposta(FpRetWS);
    FEventoRetorno = std::make_unique<TRetEventoNFe>();
    TRetEventoNFe& r = *FEventoRetorno;
    r.Leitor.Arquivo = texto;
    r.LerXml();
    cStat = r.cStat;
    xMotivo = r.xMotivo;
    FpMsg = r.xMotivo;
    TpAmb = r.tpAmb;
    if (cStat != 128)
        return false;

    const QString V = FPVOZaNFe.LerVersaoDeParams(LayNFeEvento);
    // These lists follow the order of the signed events, which is the order of FEvento, so index i
    // joins the parts of one event. Results are taken by their own index j, as they may come in
    // another order.
    const QStringList infEnviados = Elementos(FpDadosMsg, QStringLiteral("infEvento"));
    const QStringList signedInfo = Elementos(FpDadosMsg, QStringLiteral("SignedInfo"));
    const QStringList signatureValue = Elementos(FpDadosMsg, QStringLiteral("SignatureValue"));
    const QStringList keyInfo = Elementos(FpDadosMsg, QStringLiteral("KeyInfo"));
    const QStringList infRespostas = Elementos(texto, QStringLiteral("infEvento"));
    // Marks the results already assigned. With two letters for one key and an answer that omits
    // type and sequence, the first event takes result 0 and the second takes result 1; without the
    // marks both would take result 0.
    QList<bool> tomados(r.retEvento.Count(), false);
    for (qsizetype i = 0; i < FEvento.Evento.Count(); ++i) {
        TInfEventoCollectionItem& item = FEvento.Evento[i];
        const TInfEvento& ev = item.InfEvento;
        // Two events of one note (two correction letters) each take their own registration: the key,
        // then the type and sequence; a result that leaves the last two out matches on the key.
        qsizetype j = -1;
        for (qsizetype k = 0; k < r.retEvento.Count() && j < 0; ++k) {
            const TRetInfEvento& ret = r.retEvento[k].RetInfEvento;
            if (!tomados[k] && ret.chNFe == ev.chNFe && (ret.tpEvento == teNaoMapeado || ret.tpEvento == ev.tpEvento)
                && (ret.nSeqEvento == 0 || ret.nSeqEvento == ev.nSeqEvento))
                j = k;
        }
        if (j < 0)
            continue;
        tomados[j] = true;
        TRetInfEvento& ret = r.retEvento[j].RetInfEvento;
        item.RetInfEvento.tpAmb = ret.tpAmb;
        item.RetInfEvento.nProt = ret.nProt;
        item.RetInfEvento.dhRegEvento = ret.dhRegEvento;
        item.RetInfEvento.cStat = ret.cStat;
        item.RetInfEvento.xMotivo = ret.xMotivo;
        item.RetInfEvento.XML.clear();
        ret.XML.clear();
        // Only 135, 136 and 155 lead to a processed document. With any other status the event
        // keeps the code and reason, and its XML stays empty.
        if (ret.cStat != 135 && ret.cStat != 136 && ret.cStat != 155)
            continue;
        // The document is put together from parts of the signed request and of the answer, so the
        // signed content is repeated and not generated again. QStringList::value gives an empty
        // text for a missing index, where direct indexing would be out of range.
        const QString proc = QStringLiteral("<procEventoNFe versao=\"") + V + QStringLiteral("\" ") + NameSpaceNFe()
                             + QStringLiteral("><evento versao=\"") + V + QStringLiteral("\">") + infEnviados.value(i)
                             + QStringLiteral("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">") + signedInfo.value(i)
                             + signatureValue.value(i) + keyInfo.value(i) + QStringLiteral("</Signature></evento><retEvento versao=\"")
                             + V + QStringLiteral("\">") + infRespostas.value(j) + QStringLiteral("</retEvento></procEventoNFe>");
        if (FPConfiguracoesNFe.Arquivos().Salvar) {
            // The folder uses the CNPJ and registration of this event, while the request and
            // answer files use those of the first one.
            const QString pasta = PastaEvento(ev.CNPJ, ev.detEvento.IE);
            const QString nome = (pasta.endsWith(QLatin1Char('/')) ? pasta : pasta + QLatin1Char('/')) + Digitos(ev.id)
                                 + QStringLiteral("-procEventoNFe.xml");
            FPVOZaNFe.Gravar(nome, proc);
            ret.NomeArquivo = nome;
            item.RetInfEvento.NomeArquivo = nome;
        }
        // The text as saved, escapes and all: decoding it would break a justification holding "&".
        const QByteArray xml = TVOZaDFe::ConteudoParaGravar(proc, false);
        ret.XML = xml;
        item.RetInfEvento.XML = xml;
    }
    return true;
}

QString TNFeEnvEvento::GerarMsgLog()
{
    const TRetEventoNFe& r = *FEventoRetorno;
    QStringList linhas{
        QStringLiteral("Versão Layout: %1 ").arg(r.versao),
        QStringLiteral("Ambiente: %1 ").arg(TipoAmbienteToStr(r.tpAmb)),
        QStringLiteral("Versão Aplicativo: %1 ").arg(r.verAplic),
        QStringLiteral("Status Código: %1 ").arg(r.cStat),
        QStringLiteral("Status Descrição: %1 ").arg(r.xMotivo),
    };
    if (r.retEvento.Count() > 0)
        linhas << QStringLiteral("Recebimento: %1 ").arg(DataLog(r.retEvento[0].RetInfEvento.dhRegEvento));
    return GerarMsgLogLinhas(linhas);
}

// ---- CSC administration ------------------------------------------------------------------------

TAdministrarCSCNFCe::TAdministrarCSCNFCe(TVOZaNFe& AOwner) : TNFeWebService(AOwner) { Clear(); }

void TAdministrarCSCNFCe::Clear()
{
    TNFeWebService::Clear();
    FPStatus = stAdmCSCNFCe;
    FPLayout = LayAdministrarCSCNFCe;
    FpArqEnv = QStringLiteral("ped-csc");
    FpArqResp = QStringLiteral("csc");
    FretAdmCSCNFCe = std::make_unique<TRetAdmCSCNFCe>();
}

// The service name is the same for every layout here, and the values are overwritten even if the
// parameters supplied some. The address itself comes from TNFeWebService::DefinirURL.
void TAdministrarCSCNFCe::DefinirServicoEAction()
{
    FpServico = GetUrlWsdl() + QStringLiteral("CscNFCe");
    FpSoapAction = FpServico + QStringLiteral("/admCscNFCe");
}

void TAdministrarCSCNFCe::DefinirDadosMsg()
{
    TAdmCSCNFCe pedido;
    ConfigurarOpcoesGerador(pedido.Gerador);
    pedido.Versao = FpVersaoServico;
    pedido.tpAmb = FPConfiguracoesNFe.WebServices().Ambiente();
    pedido.raizCNPJ = RaizCNPJ;
    pedido.indOP = indOp;
    pedido.idCsc = IdCSC;
    pedido.codigoCsc = CodigoCSC;
    pedido.GerarXML();
    FpDadosMsg = pedido.Gerador.ArquivoFormatoXML;
}

// The statuses 150 to 153, both ends included, count as success. A new reader is made for each
// answer, so a repeated call does not add to the earlier result.
bool TAdministrarCSCNFCe::TratarResposta()
{
    ExtrairResposta({QStringLiteral("cscNFCeResult"), QStringLiteral("nfeResultMsg")});
    FretAdmCSCNFCe = std::make_unique<TRetAdmCSCNFCe>();
    TRetAdmCSCNFCe& r = *FretAdmCSCNFCe;
    r.Leitor.Arquivo = TextoDaResposta(FpRetWS);
    r.LerXml();
    FpMsg = r.xMotivo;
    return r.cStat >= 150 && r.cStat <= 153;
}

// The codes stay out of the log: only the answer's status.
QString TAdministrarCSCNFCe::GerarMsgLog()
{
    const TRetAdmCSCNFCe& r = *FretAdmCSCNFCe;
    return GerarMsgLogLinhas({
        QStringLiteral("Versão Layout: %1 ").arg(r.versao),
        QStringLiteral("Ambiente: %1 ").arg(TipoAmbienteToStr(r.tpAmb)),
        QStringLiteral("Status Código: %1 ").arg(r.cStat),
        QStringLiteral("Status Descrição: %1 ").arg(r.xMotivo),
    });
}

QString TAdministrarCSCNFCe::GerarMsgErro(const std::exception&)
{
    return QStringLiteral("WebService Administrar CSC da NFC-e:") + kCRLF + kInoperante;
}

// Masks the element that DefinirDadosMsg fills with CodigoCSC, so the code itself does not appear
// in the content returned.
QString TAdministrarCSCNFCe::MascararArquivo(const QString& conteudo) const
{
    return MascararElemento(conteudo, QStringLiteral("codigoCsc"));
}

// ---- DF-e distribution ------------------------------------------------------------------------

namespace {

const QRegularExpression kChave44(QStringLiteral("^\\d{44}$"));
// An event id joins 6 digits of type, 44 of the key and 2 of the sequence, 52 in all.
const QRegularExpression kEvento52(QStringLiteral("^\\d{52}$"));

// The file name of a distributed document by its kind, or why it has none that is safe to use: the
// key and event id come from the answer, and only digits of the right length can name a file.
struct NomeDocumento {
    // At most one of nome and invalido is filled. Both empty means a kind of document that gets no
    // file, which TratarResposta passes over without a warning.
    QString nome;
    QString invalido;
    bool evento = false;
};

NomeDocumento NomearDocumento(const TdocZipCollectionItem& item)
{
    NomeDocumento r;
    QString base;
    QString sufixo;
    const QRegularExpression* regra = &kChave44;
    switch (item.schema) {
    case schresNFe:
        base = item.resDFe.chDFe;
        sufixo = QStringLiteral("-resNFe.xml");
        break;
    case schprocNFe:
        base = item.resDFe.chDFe;
        sufixo = QStringLiteral("-nfe.xml");
        break;
    case schresEvento:
        // The summary has no id of its own, so it is composed of type, key and sequence. The
        // sequence is padded, so 1 becomes "01"; without that the text would have 51 digits and
        // fail the rule.
        base = TpEventoToStr(item.resEvento.tpEvento) + item.resEvento.chDFe
               + QString::number(item.resEvento.nSeqEvento).rightJustified(2, QLatin1Char('0'));
        sufixo = QStringLiteral("-resEventoNFe.xml");
        regra = &kEvento52;
        r.evento = true;
        break;
    case schprocEventoNFe:
        // The id of a processed event starts with "ID", which is removed because the rule admits
        // digits only.
        base = item.procEvento.Id.startsWith(QLatin1String("ID")) ? item.procEvento.Id.mid(2) : item.procEvento.Id;
        sufixo = QStringLiteral("-procEventoNFe.xml");
        regra = &kEvento52;
        r.evento = true;
        break;
    default: return r;
    }
    if (regra->match(base).hasMatch())
        r.nome = base + sufixo;
    else
        r.invalido = base + sufixo;
    return r;
}

}  // namespace

TDistribuicaoDFe::TDistribuicaoDFe(TVOZaNFe& AOwner) : TNFeWebService(AOwner) { Clear(); }

// This service uses its own body element and no SOAP header under any layout. Both are set here,
// before InicializarServico saves the header, so RestaurarTransporte brings back the empty one.
void TDistribuicaoDFe::Clear()
{
    TNFeWebService::Clear();
    FPStatus = stDistDFeInt;
    FPLayout = LayDistDFeInt;
    FpArqEnv = QStringLiteral("con-dist-dfe");
    FpArqResp = QStringLiteral("dist-dfe");
    FpBodyElement = QStringLiteral("nfeDistDFeInteresse");
    FpHeaderElement.clear();
    FretDistDFeInt = std::make_unique<TRetDistDFeInt>(QStringLiteral("NFe"));
    listaArqs.clear();
    NomeArq.clear();
}

// Distribution is a national service, so the state is fixed as "AN" and the configured one is not
// used.
void TDistribuicaoDFe::DefinirURL()
{
    LerServico(FPVOZaNFe.GetNomeModeloDFe(), QStringLiteral("AN"), FPConfiguracoesNFe.WebServices().Ambiente(),
               VersaoDFToDbl(FPConfiguracoesNFe.Geral().VersaoDF()));
}

void TDistribuicaoDFe::DefinirServicoEAction()
{
    FpServico = GetUrlWsdl() + QStringLiteral("NFeDistribuicaoDFe");
    FpSoapAction = FpServico + QStringLiteral("/nfeDistDFeInteresse");
}

// The last NSU, a single NSU and a key are all passed on without surrounding blanks, and cUFAutor
// and CNPJCPF say for whom the query is made.
void TDistribuicaoDFe::DefinirDadosMsg()
{
    TDistDFeInt pedido(FpVersaoServico, NameSpaceNFe(), QStringLiteral("nfeDadosMsg"), QStringLiteral("consChNFe"),
                       QStringLiteral("chNFe"), true);
    ConfigurarOpcoesGerador(pedido.Gerador);
    pedido.tpAmb = FPConfiguracoesNFe.WebServices().Ambiente();
    pedido.cUFAutor = cUFAutor;
    pedido.CNPJCPF = CNPJCPF;
    pedido.ultNSU = ultNSU.trimmed();
    pedido.NSU = NSU.trimmed();
    pedido.Chave = chNFe.trimmed();
    pedido.GerarXML();
    FpDadosMsg = pedido.Gerador.ArquivoFormatoXML;
}

// Reads the distributed documents, gives each one a file name and saves those that the
// configuration asks for. Trouble with one document becomes a warning in FpMsg and does not stop
// the rest. Statuses 137 and 138 are both success, whatever the number of warnings.
bool TDistribuicaoDFe::TratarResposta()
{
    ExtrairResposta({QStringLiteral("nfeDistDFeInteresseResult"), QStringLiteral("nfeResultMsg")});
    // One reading: the reader keeps each document's XML as sent and decodes each value once, so the
    // texts come out right without a second pass over a decoded answer.
    FretDistDFeInt = std::make_unique<TRetDistDFeInt>(QStringLiteral("NFe"));
    TRetDistDFeInt& r = *FretDistDFeInt;
    r.Leitor.Arquivo = TextoDaResposta(FpRetWS);
    r.LerXml();
    listaArqs.clear();
    QStringList avisos;
    // A document that could not be read has no entry to save, so its NSU is reported here to let
    // the caller ask for it again.
    for (const TFalhaDocZip& f : r.Falhas)
        avisos << QStringLiteral("Documento NSU %1 não lido: %2").arg(f.NSU, f.Mensagem);

    TArquivosConfNFe& arquivos = FPConfiguracoesNFe.Arquivos();
    for (qsizetype i = 0; i < r.docZip.Count(); ++i) {
        const TdocZipCollectionItem& item = *r.docZip.Items(i);
        NomeArq.clear();
        if (item.XML.isEmpty())
            continue;
        const NomeDocumento nome = NomearDocumento(item);
        if (!nome.invalido.isEmpty()) {
            avisos << QStringLiteral("Documento NSU %1 não salvo: nome de arquivo inválido \"%2\"").arg(item.NSU, nome.invalido);
            continue;
        }
        if (nome.nome.isEmpty())
            continue;
        // With saving off, the name is still listed although nothing is written. An entry in
        // listaArqs is therefore no proof that the file exists. Events need the additional switch
        // SalvarEvento.
        if (!arquivos.Salvar || (nome.evento && !arquivos.SalvarEvento)) {
            NomeArq = nome.nome;
            listaArqs << nome.nome;
            continue;
        }
        QDateTime data = plat::Agora();
        if (arquivos.EmissaoPathNFe) {
            // Only one of the three dates normally belongs to the kind of document at hand; the
            // first valid one is used, and the current time if there is none.
            for (const QDateTime& d : {item.resDFe.dhEmi, item.resEvento.dhEvento, item.procEvento.dhEvento})
                if (d.isValid()) {
                    data = d;
                    break;
                }
        }
        QString pasta;
        if (nome.evento) {
            // Type and CNPJ come from the summary or from the processed event, depending on the
            // kind. Name and registration are read from resDFe in both cases.
            const bool resumo = item.schema == schresEvento;
            pasta = arquivos.GetPathDownloadEvento(resumo ? item.resEvento.tpEvento : item.procEvento.tpEvento, item.resDFe.xNome,
                                                   resumo ? item.resEvento.CNPJCPF : item.procEvento.CNPJ, item.resDFe.IE, data);
        } else {
            pasta = arquivos.GetPathDownload(item.resDFe.xNome, item.resDFe.CNPJCPF, item.resDFe.IE, data);
        }
        const QString caminho = QDir::cleanPath(CaminhoComBarra(pasta) + nome.nome);
        // The cleaned path must lie directly in the chosen folder. If the name led to another
        // folder, the two absolute paths would differ and the document is reported and not
        // written.
        if (QFileInfo(caminho).absolutePath() != QDir(pasta).absolutePath()) {
            avisos << QStringLiteral("Documento NSU %1 não salvo: nome de arquivo inválido \"%2\"").arg(item.NSU, nome.nome);
            continue;
        }
        NomeArq = nome.nome;
        listaArqs << nome.nome;
        FPVOZaNFe.Gravar(caminho, item.XML);
    }
    // The authority's description comes first and each warning follows on a line of its own, so
    // the message can be longer than xMotivo even on success.
    FpMsg = r.xMotivo;
    for (const QString& a : avisos)
        FpMsg += kCRLF + a;
    return r.cStat == 137 || r.cStat == 138;
}

QString TDistribuicaoDFe::GerarMsgLog()
{
    const TRetDistDFeInt& r = *FretDistDFeInt;
    return GerarMsgLogLinhas({
        QStringLiteral("Versão Layout: %1 ").arg(r.versao),
        QStringLiteral("Ambiente: %1 ").arg(TipoAmbienteToStr(r.tpAmb)),
        QStringLiteral("Versão Aplicativo: %1 ").arg(r.verAplic),
        QStringLiteral("Status Código: %1 ").arg(r.cStat),
        QStringLiteral("Status Descrição: %1 ").arg(r.xMotivo),
        QStringLiteral("Resposta: %1 ").arg(DataLog(r.dhResp)),
        QStringLiteral("Último NSU: %1 ").arg(r.ultNSU),
        QStringLiteral("Máximo NSU: %1 ").arg(r.maxNSU),
    });
}

QString TDistribuicaoDFe::GerarMsgErro(const std::exception&)
{
    return QStringLiteral("WebService Distribuição de DFe:") + kCRLF + kInoperante;
}

// ---- the generic sender -----------------------------------------------------------------------

TNFeEnvioWebService::TNFeEnvioWebService(TVOZaNFe& AOwner) : TNFeWebService(AOwner) { Clear(); }

void TNFeEnvioWebService::Clear()
{
    TNFeWebService::Clear();
    FPStatus = stEnvioWebService;
    FpArqEnv.clear();
    FpArqResp.clear();
    FVersao.clear();
}

void TNFeEnvioWebService::DefinirURL() { FpURL = URLEnvio; }

// The caller supplies one value, which serves both as service name and as action. GerarMsgErro
// shows it as the name of the service.
void TNFeEnvioWebService::DefinirServicoEAction()
{
    FpServico = SoapActionEnvio;
    FpSoapAction = SoapActionEnvio;
}

void TNFeEnvioWebService::DefinirDadosMsg()
{
    // Takes the first attribute named exactly versao in the caller's XML, in single or double
    // quotes. The blank required before the name rules out longer names that end the same way.
    // Without a match the version is empty.
    static const QRegularExpression kVersao(QStringLiteral("\\sversao\\s*=\\s*[\"']([^\"']*)[\"']"));
    FVersao = kVersao.match(XMLEnvio).captured(1);
    FpDadosMsg = XMLEnvio;
}

// DefinirURL of this class sets no service version, so the header uses the one found in the XML.
// DefinirDadosMsg must therefore run first.
QString TNFeEnvioWebService::GerarVersaoDadosSoap()
{
    return QStringLiteral("<versaoDados>") + FVersao + QStringLiteral("</versaoDados>");
}

// Returns the whole content of the SOAP body as it came, without decoding or judging it. Any
// answer counts as success; its status is for the caller to read.
bool TNFeEnvioWebService::TratarResposta()
{
    FpRetWS = ConteudoDaResposta({QStringLiteral("Body")});
    VerificarSemResposta();
    return true;
}

QString TNFeEnvioWebService::GerarMsgErro(const std::exception&)
{
    return QStringLiteral("WebService: ") + FpServico + kCRLF + kInoperante;
}

// ---- the container ----------------------------------------------------------------------------

TWebServices::TWebServices(TVOZaNFe& AOwner) : FVOZaNFe(AOwner) {}

namespace {

// Makes the service on the first request and returns the same object from then on, so results stay
// readable between calls. The arguments are references to the component and its lists, which the
// services keep using, so they must outlive the container.
template <typename T, typename... Argumentos>
T& Feito(std::unique_ptr<T>& servico, Argumentos&... argumentos)
{
    if (!servico)
        servico = std::make_unique<T>(argumentos...);
    return *servico;
}

}  // namespace

TNFeStatusServico& TWebServices::StatusServico() const { return Feito(FStatusServico, FVOZaNFe); }
// The batch, polling, receipt and situation services all work on the component's one list of
// notes. That is how a protocol read by Retorno reaches the notes that Enviar sent.
TNFeRecepcao& TWebServices::Enviar() const { return Feito(FEnviar, FVOZaNFe, FVOZaNFe.NotasFiscais()); }
TNFeRetRecepcao& TWebServices::Retorno() const { return Feito(FRetorno, FVOZaNFe, FVOZaNFe.NotasFiscais()); }
TNFeRecibo& TWebServices::Recibo() const { return Feito(FRecibo, FVOZaNFe, FVOZaNFe.NotasFiscais()); }
TNFeConsulta& TWebServices::Consulta() const { return Feito(FConsulta, FVOZaNFe, FVOZaNFe.NotasFiscais()); }
TNFeInutilizacao& TWebServices::Inutilizacao() const { return Feito(FInutilizacao, FVOZaNFe); }
TNFeConsultaCadastro& TWebServices::ConsultaCadastro() const { return Feito(FConsultaCadastro, FVOZaNFe); }
TNFeEnvEvento& TWebServices::EnvEvento() const { return Feito(FEnvEvento, FVOZaNFe, FVOZaNFe.EventoNFe()); }
TAdministrarCSCNFCe& TWebServices::AdministrarCSCNFCe() const { return Feito(FAdministrarCSCNFCe, FVOZaNFe); }
TDistribuicaoDFe& TWebServices::DistribuicaoDFe() const { return Feito(FDistribuicaoDFe, FVOZaNFe); }
TNFeEnvioWebService& TWebServices::EnvioWebService() const { return Feito(FEnvioWebService, FVOZaNFe); }

// Defined here and not in the class, because unique_ptr needs the complete service types to
// destroy them.
TWebServices::~TWebServices() = default;

// Sends the loaded notes as one batch and, when the answer is a receipt, polls until the result is
// known. An asynchronous send always goes on to the polling. A synchronous one ends after the
// first answer unless that was 103 with a receipt.
bool TWebServices::Envia(const QString& ALote, bool ASincrono, bool AZipado)
{
    TNFeRecepcao& enviar = Enviar();
    // Clear comes before the settings because it resets the service's state, and the results of an
    // earlier batch must not be mistaken for this one.
    enviar.Clear();
    // A service not made yet is as cleared.
    if (FRetorno)
        FRetorno->Clear();
    enviar.SetLote(ALote);
    enviar.Sincrono = ASincrono;
    enviar.Zipado = AZipado;
    if (!enviar.Executar())
        FVOZaNFe.GerarException(enviar.Msg());
    // A batch received for later processing (103, with a receipt) is polled even when a synchronous
    // answer was asked for: the NF-e layouts before 3.10 answer every batch so.
    if (ASincrono && !(enviar.cStat == 103 && !enviar.Recibo().isEmpty()))
        return true;
    TNFeRetRecepcao& retorno = Retorno();
    // The receipt is the only link between the two services; without it the polling would not know
    // which batch to ask for.
    retorno.Recibo = enviar.Recibo();
    if (!retorno.Executar())
        FVOZaNFe.GerarException(retorno.Msg());
    return true;
}

bool TWebServices::Envia(int ALote, bool ASincrono, bool AZipado) { return Envia(QString::number(ALote), ASincrono, AZipado); }

// Checks the CNPJ, copies the range into the voiding service and runs it. The justification passes
// through its setter, which trims it and checks the length, before anything is sent. The service
// object is reused, so every input is assigned on each call.
void TWebServices::Inutiliza(const QString& ACNPJ, const QString& AJustificativa, int Ano, int Modelo, int Serie,
                             int NumeroInicial, int NumeroFinal)
{
    const QString cnpj = Digitos(ACNPJ);
    if (!CNPJouCPFEhValido(cnpj))
        FalharNFe(FVOZaNFe, QStringLiteral("CNPJ: ") + cnpj + QStringLiteral(", inválido."));
    TNFeInutilizacao& s = Inutilizacao();
    s.CNPJ = cnpj;
    s.Modelo = Modelo;
    s.Serie = Serie;
    s.Ano = Ano;
    s.NumeroInicial = NumeroInicial;
    s.NumeroFinal = NumeroFinal;
    s.SetJustificativa(AJustificativa);
    if (!s.Executar())
        FVOZaNFe.GerarException(s.Msg());
}
