/*
 * Sends MF-e commands through a shared Integrador instead of a library. A device method lists its
 * parameters as name and value pairs and passes them to Enviar, which sets up the Integrador,
 * sends, and turns the answer back into bytes. The payment methods go through ComandoPagamento
 * instead, which opens the component's command frame itself and returns a typed answer. Both paths
 * depend on FIntegrador, whose two event handlers are replaced from construction to destruction,
 * so that requests and log lines refer to the owning component.
 */
#include "VOZaSATMFe_integrador_XML.h"

#include "VFPe.h"
#include "VOZaIntegrador.h"
#include "VOZaSAT.h"
#include "VOZaSATConfig.h"
#include "VOZaSATErro.h"

#include <TextoAnsi.h>

namespace {

// Shared by the constructor, Enviar and ComandoPagamento, so a missing Integrador reads the same
// wherever it is noticed.
const QString kSemIntegrador = QStringLiteral("Componente VOZaIntegrador não atribuido a VOZaSAT");

// The suffix goes inside the section, after the text: "abc" with "|||" ends in "abc|||" before the
// closing mark. The result is never empty, so Enviar sends a wrapped parameter even when its
// document is blank.
QString EmCDATA(const QString& texto, const QString& final = QString())
{
    return QStringLiteral("<![CDATA[") + texto + final + QStringLiteral("]]>");
}

QString Digitos(const QString& texto)
{
    QString d;
    for (QChar c : texto)
        if (c.isDigit())
            d += c;
    return d;
}

}  // namespace

// The Integrador is checked before any handler is touched, so a throw here leaves its events as
// they were. The handlers keep the plain owner pointer, so the component must live at least as
// long as the driver.
TVOZaSATMFe_integrador_XML::TVOZaSATMFe_integrador_XML(TVOZaSAT* AOwner) : TVOZaSATClass(AOwner)
{
    fpModeloStr = QStringLiteral("MFe_Integrador_XML");
    FIntegrador = AOwner->Integrador();
    if (!FIntegrador)
        throw EVOZaSATErro(kSemIntegrador);
    // Saved before the assignments below overwrite them; the destructor has no other source for
    // the earlier handlers.
    FOldOnGetNumeroSessao = FIntegrador->OnGetNumeroSessao;
    FOldOnGravarLog = FIntegrador->OnGravarLog;
    // The request goes under the component's session, drawn by its command start.
    FIntegrador->OnGetNumeroSessao = [owner = AOwner](int& NumeroSessao) { NumeroSessao = owner->numeroSessao(); };
    FIntegrador->OnGravarLog = [owner = AOwner](const QString& linha, bool& Tratado) {
        owner->DoLog(linha);
        Tratado = true;
    };
}

TVOZaSATMFe_integrador_XML::~TVOZaSATMFe_integrador_XML()
{
    // FIntegrador is a QPointer and turns null if the Integrador is destroyed first; there is then
    // nothing to restore. Otherwise the saved handlers replace whatever is set at that moment,
    // including one assigned after construction.
    if (FIntegrador) {
        FIntegrador->OnGetNumeroSessao = FOldOnGetNumeroSessao;
        FIntegrador->OnGravarLog = FOldOnGravarLog;
    }
}

QString TVOZaSATMFe_integrador_XML::Compactar(QString texto)
{
    // A text of only white space keeps its line breaks, but its runs of blanks are still shortened
    // below.
    if (!texto.trimmed().isEmpty()) {
        texto.remove(QStringLiteral("\r\n"));
        texto.remove(QLatin1Char('\r'));
        texto.remove(QLatin1Char('\n'));
    }
    // One pass only halves a run, so it repeats until no pair is left: five blanks become three,
    // then two, then one. This also shortens runs inside element text, not just between tags.
    while (texto.contains(QLatin1String("  ")))
        texto.replace(QStringLiteral("  "), QStringLiteral(" "));
    // Matches exactly one blank between tags, so it has to follow the loop. A line break plus
    // three blanks of indentation is by now a single blank, and it disappears here.
    texto.replace(QStringLiteral("> <"), QStringLiteral("><"));
    return texto;
}

// For plain values, which are decoded the way the component decodes a device answer. The XML
// documents do not pass through here: their methods read them as UTF-8 whatever code page is
// configured.
QString TVOZaSATMFe_integrador_XML::Texto(const QByteArray& bytes) const { return fpOwner->DecodificarResposta(bytes); }

QString TVOZaSATMFe_integrador_XML::CodigoDeAtivacao() const { return Texto(fpOwner->codigoDeAtivacao()); }

QByteArray TVOZaSATMFe_integrador_XML::Enviar(const QString& metodo, const TParametros& parametros)
{
    // Checked again on each request, because the Integrador can be destroyed after the constructor
    // accepted it.
    if (!FIntegrador)
        throw EVOZaSATErro(kSemIntegrador);
    TVOZaIntegrador& integrador = *FIntegrador;
    // The same Integrador serves one command after another and the parameters below are appended,
    // so it is cleared before anything is set.
    integrador.Clear();
    integrador.SetNomeComponente(QStringLiteral("MF-e"));
    // Never "H" before the MF-e's methods, whatever the environment.
    integrador.SetNomeMetodo(metodo);
    // List order is kept. An empty value drops the whole parameter rather than sending a bare
    // "CNPJ=", so a caller cannot transmit an empty value this way.
    for (const auto& [nome, valor] : parametros)
        if (!valor.isEmpty())
            integrador.Parametros() << nome + QLatin1Char('=') + valor;
    const QString resposta = integrador.Enviar(true);
    // Back to bytes in the code page the component reads its devices' answers in.
    const int pagina = fpOwner->Config().PaginaDeCodigo;
    // Code page 65001 is UTF-8; any other setting takes the ANSI conversion.
    return pagina == 65001 ? resposta.toUtf8() : plat::TextoParaAnsi(resposta);
}

QByteArray TVOZaSATMFe_integrador_XML::AssociarAssinatura(const QByteArray& CNPJvalue, const QByteArray& assinaturaCNPJs)
{
    return Enviar(QStringLiteral("AssociarAssinatura"), {{QStringLiteral("codigoDeAtivacao"), CodigoDeAtivacao()},
                                                          {QStringLiteral("cnpjValue"), Texto(CNPJvalue)},
                                                          {QStringLiteral("assinaturaCNPJs"), Texto(assinaturaCNPJs)}});
}

// The two numbers are sent even when zero, since "0" is not an empty text. The CNPJ goes as given,
// without the digit filter that the cancellation key gets.
QByteArray TVOZaSATMFe_integrador_XML::AtivarSAT(int subComando, const QByteArray& CNPJ, int cUF)
{
    return Enviar(QStringLiteral("AtivarMFe"), {{QStringLiteral("subComando"), QString::number(subComando)},
                                                 {QStringLiteral("codigoDeAtivacao"), CodigoDeAtivacao()},
                                                 {QStringLiteral("CNPJ"), Texto(CNPJ)},
                                                 {QStringLiteral("cUF"), QString::number(cUF)}});
}

// The request name says MFe where the C++ name says SAT; activation, blocking, unblocking and
// ConsultarSAT differ in the same way.
QByteArray TVOZaSATMFe_integrador_XML::AtualizarSoftwareSAT()
{
    return Enviar(QStringLiteral("AtualizarSoftwareMFe"), {{QStringLiteral("codigoDeAtivacao"), CodigoDeAtivacao()}});
}

QByteArray TVOZaSATMFe_integrador_XML::BloquearSAT()
{
    return Enviar(QStringLiteral("BloquearMFe"), {{QStringLiteral("codigoDeAtivacao"), CodigoDeAtivacao()}});
}

// A key without a single digit becomes empty, and Enviar then leaves out "chave";
// "dadosCancelamento" still goes because of its wrapper.
QByteArray TVOZaSATMFe_integrador_XML::CancelarUltimaVenda(const QByteArray& chave, const QByteArray& dadosCancelamento)
{
    return Enviar(QStringLiteral("CancelarUltimaVenda"),
                  {{QStringLiteral("codigoDeAtivacao"), CodigoDeAtivacao()},
                   {QStringLiteral("chave"), Digitos(Texto(chave))},
                   {QStringLiteral("dadosCancelamento"), EmCDATA(Compactar(QString::fromUtf8(dadosCancelamento)))}});
}

// The certificate is sent without Compactar or a CDATA wrapper, so its line breaks stay in the
// value.
QByteArray TVOZaSATMFe_integrador_XML::ComunicarCertificadoICPBRASIL(const QByteArray& certificado)
{
    return Enviar(QStringLiteral("ComunicarCertificadoICPBRASIL"),
                  {{QStringLiteral("codigoDeAtivacao"), CodigoDeAtivacao()}, {QStringLiteral("certificado"), Texto(certificado)}});
}

// This request name ends in capital "MFE", unlike the "MFe" of the others. The three bars are
// added after compaction and stay within the CDATA section.
QByteArray TVOZaSATMFe_integrador_XML::ConfigurarInterfaceDeRede(const QByteArray& dadosConfiguracao)
{
    return Enviar(QStringLiteral("ConfigurarInterfaceDeRedeMFE"),
                  {{QStringLiteral("codigoDeAtivacao"), CodigoDeAtivacao()},
                   {QStringLiteral("dadosConfiguracao"),
                    EmCDATA(Compactar(QString::fromUtf8(dadosConfiguracao)), QStringLiteral("|||"))}});
}

// The argument is the session being asked about. The request's own session is a different number,
// supplied by the handler set in the constructor.
QByteArray TVOZaSATMFe_integrador_XML::ConsultarNumeroSessao(int cNumeroDeSessao)
{
    return Enviar(QStringLiteral("ConsultarNumeroSessao"), {{QStringLiteral("codigoDeAtivacao"), CodigoDeAtivacao()},
                                                            {QStringLiteral("cNumeroDeSessao"), QString::number(cNumeroDeSessao)}});
}

// The one device request here without parameters, so it does not carry the activation code either.
QByteArray TVOZaSATMFe_integrador_XML::ConsultarSAT() { return Enviar(QStringLiteral("ConsultarMFe"), {}); }

QByteArray TVOZaSATMFe_integrador_XML::ConsultarStatusOperacional()
{
    return Enviar(QStringLiteral("ConsultarStatusOperacional"), {{QStringLiteral("codigoDeAtivacao"), CodigoDeAtivacao()}});
}

QByteArray TVOZaSATMFe_integrador_XML::DesbloquearSAT()
{
    return Enviar(QStringLiteral("DesbloquearMFe"), {{QStringLiteral("codigoDeAtivacao"), CodigoDeAtivacao()}});
}

// "nrDocumento" repeats the session number that the session handler gives the Integrador. It is
// read at this moment, so the component must have drawn the sale's session before calling.
QByteArray TVOZaSATMFe_integrador_XML::EnviarDadosVenda(const QByteArray& dadosVenda)
{
    return Enviar(QStringLiteral("EnviarDadosVenda"),
                  {{QStringLiteral("codigoDeAtivacao"), CodigoDeAtivacao()},
                   {QStringLiteral("dadosVenda"), EmCDATA(Compactar(QString::fromUtf8(dadosVenda)))},
                   {QStringLiteral("nrDocumento"), QString::number(fpOwner->numeroSessao())}});
}

QByteArray TVOZaSATMFe_integrador_XML::ExtrairLogs()
{
    return Enviar(QStringLiteral("ExtrairLogs"), {{QStringLiteral("codigoDeAtivacao"), CodigoDeAtivacao()}});
}

// Takes the same sale document as EnviarDadosVenda, but sends no "nrDocumento".
QByteArray TVOZaSATMFe_integrador_XML::TesteFimAFim(const QByteArray& dadosVenda)
{
    return Enviar(QStringLiteral("TesteFimAFim"), {{QStringLiteral("codigoDeAtivacao"), CodigoDeAtivacao()},
                                                   {QStringLiteral("dadosVenda"), EmCDATA(Compactar(QString::fromUtf8(dadosVenda)))}});
}

QByteArray TVOZaSATMFe_integrador_XML::TrocarCodigoDeAtivacao(const QByteArray& codigoDeAtivacaoOuEmergencia, int opcao,
                                                            const QByteArray& novoCodigo)
{
    const QString codigo = codigoDeAtivacaoOuEmergencia.isEmpty() ? CodigoDeAtivacao() : Texto(codigoDeAtivacaoOuEmergencia);
    // The one value fills both the new code and its confirmation, so the two cannot differ in the
    // request. Comparing two entries typed by a user has to happen before this call.
    const QString novo = Texto(novoCodigo);
    return Enviar(QStringLiteral("TrocarCodigoDeAtivacao"), {{QStringLiteral("codigoDeAtivacao"), codigo},
                                                             {QStringLiteral("opcao"), QString::number(opcao)},
                                                             {QStringLiteral("novoCodigo"), novo},
                                                             {QStringLiteral("confNovoCodigo"), novo}});
}

// The typed answer is created inside the callback that Executar runs and is kept in a local
// captured by reference, because the frame itself handles only text. The template is defined in
// this source file, so new uses belong here too.
template <class Resposta, class Chamada>
std::unique_ptr<Resposta> TVOZaSATMFe_integrador_XML::ComandoPagamento(const QString& metodo, Chamada chamada)
{
    // Tested before the frame opens, so a missing Integrador does not start a command.
    if (!FIntegrador)
        throw EVOZaSATErro(kSemIntegrador);
    std::unique_ptr<Resposta> resposta;
    // The answer is the validator's XML, not a device line: the frame reads it as the answer and
    // there is no library call behind it.
    fpOwner->Executar(
        TVOZaSAT::TComando::Outro, metodo, {},
        [&] {
            resposta = chamada(*FIntegrador);
            // A null answer closes the frame with an empty text, and the caller receives the null
            // pointer.
            return resposta ? resposta->XML() : QString();
        },
        [] { return QByteArray(); });
    return resposta;
}

// The four payment methods differ only in answer type, command name and the Integrador method
// called. The request is captured by reference and is used only while the command runs.
std::unique_ptr<TRespostaPagamento> TVOZaSATMFe_integrador_XML::EnviarPagamento(TEnviarPagamento& Pagamento)
{
    return ComandoPagamento<TRespostaPagamento>(QStringLiteral("EnviarPagamento"),
                                                [&](TVOZaIntegrador& i) { return i.EnviarPagamento(Pagamento); });
}

std::unique_ptr<TRespostaStatusPagamento> TVOZaSATMFe_integrador_XML::EnviarStatusPagamento(TStatusPagamento& StatusPagamento)
{
    return ComandoPagamento<TRespostaStatusPagamento>(
        QStringLiteral("EnviarStatusPagamento"),
        [&](TVOZaIntegrador& i) { return i.EnviarStatusPagamento(StatusPagamento); });
}

std::unique_ptr<TRespostaVerificarStatusValidador> TVOZaSATMFe_integrador_XML::VerificarStatusValidador(
    TVerificarStatusValidador& AVerificarStatusValidador)
{
    return ComandoPagamento<TRespostaVerificarStatusValidador>(
        QStringLiteral("VerificarStatusValidador"),
        [&](TVOZaIntegrador& i) { return i.VerificarStatusValidador(AVerificarStatusValidador); });
}

std::unique_ptr<TRetornoRespostaFiscal> TVOZaSATMFe_integrador_XML::RespostaFiscal(TRespostaFiscal& ARespostaFiscal)
{
    return ComandoPagamento<TRetornoRespostaFiscal>(QStringLiteral("RespostaFiscal"),
                                                    [&](TVOZaIntegrador& i) { return i.RespostaFiscal(ARespostaFiscal); });
}

// Only the factory is stored here. The check for an Integrador happens when the factory builds a
// driver for a component, not at registration.
void RegistrarDriverMFeIntegrador()
{
    RegistrarDriverSAT(mfe_Integrador_XML,
                       [](TVOZaSAT* AOwner) -> std::unique_ptr<TVOZaSATClass> { return std::make_unique<TVOZaSATMFe_integrador_XML>(AOwner); });
}
