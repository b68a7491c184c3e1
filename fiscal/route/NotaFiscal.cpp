/*
 * Carries a sale, a cancellation or a session query to the SAT device and turns its answer into
 * the response JSON. Transmitir builds a fresh object per request: the constructor sets the
 * component up and asks the device's status, whose date must equal the computer's before the
 * operation runs. Each operation reads the request into the component's models or settings, sends
 * the command, files a resulting document and builds the answer from the component's last
 * response. Exceptions inside an operation become a failure answer. The device's serial number
 * outlives the object in the shared settings.
 */
#include "NotaFiscal.h"

#include "ConfigSAT.h"
#include "NumeroSessaoSAT.h"

#include <Abortar.h>
#include <Relogio.h>
#include <Utilitarios.h>
#include <VOZaIntegrador.h>
#include <VOZaSAT.h>
#include <vovAuxiliar.h>

#include <QFile>
#include <QRegularExpression>

namespace {

const QString& Evento()
{
    static const QString e = QStringLiteral("Comunicador");
    return e;
}

// The application signature never reaches the route log (it travels inside the documents).
QString SemAssinatura(QString texto)
{
    // The lazy middle group stops at the first closing tag, so two signatures in one text are
    // masked separately.
    static const QRegularExpression re(QStringLiteral("(<signAC(?:\\s[^>]*)?>)(.*?)(</signAC\\s*>)"),
                                       QRegularExpression::DotMatchesEverythingOption);
    return texto.replace(re, QStringLiteral("\\1***\\3"));
}

// Wants the bare digits: a key that still has its "CFe" prefix fails, which is why
// consultarSessaoSAT cuts three characters from chCanc before asking.
bool ChaveDe44Digitos(const QString& chave)
{
    static const QRegularExpression re(QStringLiteral("^[0-9]{44}$"));
    return re.match(chave).hasMatch();
}

[[noreturn]] void ChaveInvalida(const QString& chave)
{
    throw plat::Erro(QStringLiteral("Chave de acesso inválida: ") + chave);
}

// Saved documents carry the application's signature: readable by their owner only.
void GravarDocumento(const QString& arquivo, const QByteArray& xml)
{
    vovCFe::GravarArquivoDocumento(arquivo, xml, true);
}

// March 2024 adds "2024/03/". The base is joined as it is, so it must bring its own trailing
// separator.
QString PastaDoMes(const QString& base, const QDate& data)
{
    return base + QStringLiteral("%1/%2/").arg(data.year()).arg(data.month(), 2, 10, QLatin1Char('0'));
}


}  // namespace

TNotaFiscal::TNotaFiscal(TObservadorSessaoSAT observador, TSorteioSessaoSAT sorteio)
    : m_observador(std::move(observador)), m_sorteio(std::move(sorteio))
{
    FVOZaSat = std::make_unique<TVOZaSAT>();
    FVOZaIntegrador = std::make_unique<TVOZaIntegrador>();
    FVOZaIntegrador->OnGetNumeroSessao = ObterNumeroSessaoSAT;
    // m_observando is up while ComObservador runs a command, so the status query below draws an
    // ordinary number the observer is not told of. The flag drops at the first number drawn: a
    // second request within the same command is ordinary too. A number from m_sorteio goes out
    // without a call to the observer.
    FVOZaSat->OnGetNumeroSessao = [this](int& numero) {
        if (m_observando && m_sorteio) {
            m_observando = false;
            numero = m_sorteio();
            return;
        }
        ObterNumeroSessaoSAT(numero);
        if (m_observando) {
            m_observando = false;
            if (m_observador)
                m_observador(numero);
        }
    };
    ConfigurarSAT();
    ConfigurarRede();
    FVOZaSat->Inicializar();
    FVOZaSat->ConsultarStatusOperacional();
    m_dataSAT = FVOZaSat->Status().DH_ATUAL.date();
    // Without a usable date both month folders stay empty and unmade; Transmitir then stops before
    // any operation, as today cannot equal such a date.
    if (m_dataSAT.isValid() && m_dataSAT.year() >= 1900) {
        m_caminhoAut = PastaDoMes(ConfigSAT().PastaVendaSAT, m_dataSAT);
        m_caminhoCanc = PastaDoMes(ConfigSAT().PastaCancelamentoSAT, m_dataSAT);
        ForcarDiretorio(m_caminhoAut);
        ForcarDiretorio(m_caminhoCanc);
    }
}

TNotaFiscal::~TNotaFiscal()
{
    // The component first: the MF-e driver gives the Integrador it took its handlers back.
    FVOZaSat.reset();
    FVOZaIntegrador.reset();
}

void TNotaFiscal::ConfigurarSAT()
{
    const TConfigSAT& c = ConfigSAT();
    TVOZaSAT& sat = *FVOZaSat;
    // Asked at each command, never kept by the component.
    sat.OnGetcodigoDeAtivacao = [](QByteArray& Chave) { Chave = ConfigSAT().CodigoAtivacao.toLatin1(); };
    sat.OnGetsignAC = [](QByteArray& Chave) { Chave = ConfigSAT().AssinaturaAC.toLatin1(); };
    sat.ArqLOG = c.PastaLogVoza + QStringLiteral("LogVoza_") + plat::Agora().date().toString(QStringLiteral("ddMMyyyy"))
                 + QStringLiteral(".log");
    // The MF-e driver takes the process-wide Integrador when the model is set; the component's own
    // Integrador, linked afterwards, carries the card-payment calls with sessions of their own.
    sat.SetIntegrador(c.IntegradorSAT);
    sat.SetModelo(c.ModeloSAT);
    sat.SetNomeDLL(c.CaminhoDLL);
    sat.Config().SetEhUTF8(true);
    sat.Config().infCFe_versaoDadosEnt = VersaoLayoutSAT(c.VersaoLayout);
    sat.Config().ide_CNPJ = c.CNPJSwHouse;
    sat.SetIntegrador(FVOZaIntegrador.get());
    if (c.ModeloSAT == mfe_Integrador_XML) {
        FVOZaIntegrador->SetPastaInput(c.MFePastaInput);
        FVOZaIntegrador->SetPastaOutput(c.MFePastaOutput);
        FVOZaIntegrador->SetTimeout(c.MFeTimeout);
    }
}

void TNotaFiscal::ConfigurarRede()
{
    PreencherRedeSAT(ConfigSAT(), FVOZaSat->Rede());
}

void TNotaFiscal::Log(const QString& mensagem, const QString& evento)
{
    // Without settings there is no route folder, and the log never goes to the working folder.
    if (ConfigSAT().PastaLogSAT.isEmpty())
        return;
    GravarLogServerSAT(ConfigSAT().PastaLogSAT, evento, SemAssinatura(mensagem));
}

TObjetoJSON TNotaFiscal::Transmitir(Enum_Operacao operacao, const TObjetoJSON& dadosNota,
                                    const TObservadorSessaoSAT& observador)
{
    std::unique_ptr<vovCFe::TCFe> autorizado;
    return Transmitir(operacao, dadosNota, observador, autorizado);
}

TObjetoJSON TNotaFiscal::Transmitir(Enum_Operacao operacao, const TObjetoJSON& dadosNota, const TObservadorSessaoSAT& observador,
                                    std::unique_ptr<vovCFe::TCFe>& autorizado, const TSorteioSessaoSAT& sorteio)
{
    Log(QStringLiteral("Transmitir"));
    TNotaFiscal nota(observador, sorteio);
    const QDate hoje = plat::Agora().date();
    if (hoje != nota.m_dataSAT) {
        // The dates also differ when the status brought none. Code 0 or 9999 therefore reports the
        // device's own message; with other codes the two dates are shown.
        const int codigo = nota.FVOZaSat->Resposta().codigoDeRetorno();
        if (codigo == 0 || codigo == 9999)
            return nota.Falha(MensagemRespostaSAT(nota.FVOZaSat->Resposta().RetornoLst()));
        return nota.Falha(QStringLiteral("A data do computador (%1) é diferente  da data do SAT (%2)")
                              .arg(hoje.toString(QStringLiteral("dd/MM/yyyy")),
                                   nota.m_dataSAT.toString(QStringLiteral("dd/MM/yyyy"))));
    }
    switch (operacao) {
    case opAutorizar: {
        // The answer is built before TrocarCFe takes the model away, since MontarRetorno reads its
        // XML and key. The test below looks at the device's code and not at r: if an exception
        // follows a 6000, the caller gets a failure answer and the document as well.
        TObjetoJSON r = nota.autorizarSAT(dadosNota);
        // The caller takes the document already read rather than reading the answer's text again.
        if (nota.FVOZaSat->Resposta().codigoDeRetorno() == 6000)
            autorizado = nota.FVOZaSat->TrocarCFe(std::make_unique<vovCFe::TCFe>());
        return r;
    }
    case opCancelar:
        return nota.cancelarSAT(dadosNota);
    case opConsultar:
        return nota.consultarSessaoSAT(dadosNota);
    }
    return nota.Falha(QStringLiteral("Não existe a operação solicitada."));
}

// The failure answer leaves out the session number and the code even when the device had already
// replied; it carries the message and the serial number.
TObjetoJSON TNotaFiscal::Falha(const QString& mensagem)
{
    m_mensagemErro = mensagem;
    return MontarRetorno(false);
}

// Kept in the shared settings, so once known, later calls return at once; while the device gives
// none, the next call tries again.
void TNotaFiscal::ConhecerSerie(const QString& operacao)
{
    TConfigSAT& c = ConfigSAT();
    if (!c.NumeroSerieSAT.isEmpty())
        return;
    TVOZaSAT& sat = *FVOZaSat;
    Log(operacao + QStringLiteral("   Obtendo Número Equipamento"));
    // The status read when this object was created already names the device.
    if (sat.Status().NSERIE.isEmpty())
        sat.ConsultarStatusOperacional();
    c.NumeroSerieSAT = sat.Status().NSERIE;
    Log(operacao + QStringLiteral("   Número Equipamento: ") + c.NumeroSerieSAT);
}

// Lowers the flag on both ways out: left up after a failure, or after a command that asked for no
// number, it would report the next command's number as this one's. The exception goes on to the
// operation's own handler.
void TNotaFiscal::ComObservador(const std::function<void()>& comando)
{
    m_observando = true;
    try {
        comando();
    } catch (...) {
        m_observando = false;
        throw;
    }
    m_observando = false;
}

TObjetoJSON TNotaFiscal::autorizarSAT(const TObjetoJSON& dadosNota)
{
    Log(QStringLiteral("autorizarSAT   ") + dadosNota.ToJSON());
    TObjetoJSON retorno;
    try {
        TVOZaSAT& sat = *FVOZaSat;
        LerConfigVendaSAT(dadosNota, sat.Config());
        sat.SetInicializado(true);
        sat.InicializaCFe();
        const TConfigSAT& c = ConfigSAT();
        ConhecerSerie(QStringLiteral("autorizarSAT"));
        LerDadosVendaSAT(dadosNota, sat.CFe());
        Log(QStringLiteral("autorizarSAT    ENVIANDO..."));
        ComObservador([&] { sat.EnviarDadosVenda(); });
        const QString chave = sat.CFe().infCFe.ID;
        if (sat.Resposta().codigoDeRetorno() == 6000) {
            if (!ChaveDe44Digitos(chave)) {
                Log(sat.Resposta().RetornoStr());
                ChaveInvalida(chave);
            }
            // LerVendaAutorizada later looks for chCanc + ".xml", and chCanc is "CFe" plus the
            // digits: the two names must stay alike or a cancellation no longer finds its sale.
            GravarDocumento(m_caminhoAut + QStringLiteral("CFe") + chave + QStringLiteral(".xml"), sat.CFe().AsXMLString());
        } else {
            // A sale not authorised may have no key; its document then goes to the log folder as
            // "CFe_autorizacao.xml". A key that is present must still pass the test.
            if (!chave.isEmpty() && !ChaveDe44Digitos(chave)) {
                Log(sat.Resposta().RetornoStr());
                ChaveInvalida(chave);
            }
            GravarDocumento(c.PastaLogVoza + QStringLiteral("CFe") + chave + QStringLiteral("_autorizacao.xml"),
                            sat.CFe().AsXMLString());
        }
        // True means the command ran and its document was filed, not that the sale was accepted: a
        // refusal comes back this way too, with its code and message.
        retorno = MontarRetorno(true);
    } catch (const std::exception& e) {
        retorno = Falha(QString::fromUtf8(e.what()));
    }
    Log(QStringLiteral("autorizarSAT    JSON RETORNO = ") + retorno.ToJSON());
    return retorno;
}

TObjetoJSON TNotaFiscal::cancelarSAT(const TObjetoJSON& dadosNota)
{
    Log(QStringLiteral("cancelarSAT   ") + dadosNota.ToJSON());
    TObjetoJSON retorno;
    try {
        TVOZaSAT& sat = *FVOZaSat;
        const TConfigSAT& c = ConfigSAT();
        // The request fills CFeCanc before InicializaCFe and GerarXML reads it afterwards, so the
        // sequence relies on InicializaCFe leaving the cancellation model's content in place.
        LerPedidoCancelamentoSAT(dadosNota, sat.CFeCanc(), sat.Config(), c.CNPJSwHouse, c.AssinaturaAC);
        // The device's document replaces the model: the names and the sale's month are the request's.
        const QString chCanc = sat.CFeCanc().infCFe.chCanc;
        const QDate emissao = sat.CFeCanc().infCFe.dEmi();
        sat.SetInicializado(true);
        sat.InicializaCFe();
        Log(QStringLiteral("cancelarSAT   CANCELANDO..."));
        const QString dados = QString::fromUtf8(sat.CFeCanc().GerarXML(true));
        ComObservador([&] { sat.CancelarUltimaVenda(chCanc, dados); });
        if (sat.Resposta().codigoDeRetorno() == 7000) {
            // Named after the cancelled sale's key, not the cancellation's own, and filed under
            // the month of the device's date.
            GravarDocumento(m_caminhoCanc + QStringLiteral("CANC_") + chCanc + QStringLiteral(".xml"),
                            sat.CFeCanc().AsXMLString());
            // Must precede MontarRetorno, which puts this text into XML_Aut. A sale file that is
            // not found gives an empty text, and the answer still reports the cancellation as
            // accepted.
            m_xmlAut = LerVendaAutorizada(chCanc, emissao);
        } else {
            GravarDocumento(c.PastaLogVoza + chCanc + QStringLiteral("_cancelamento.xml"), sat.CFeCanc().AsXMLString());
        }
        retorno = MontarRetorno(true);
    } catch (const std::exception& e) {
        retorno = Falha(QString::fromUtf8(e.what()));
    }
    m_xmlAut.reset();
    Log(QStringLiteral("cancelarSAT    JSON RETORNO = ") + retorno.ToJSON());
    return retorno;
}

TObjetoJSON TNotaFiscal::consultarSessaoSAT(const TObjetoJSON& dadosNota)
{
    Log(QStringLiteral("consultarSessaoSAT   ") + dadosNota.ToJSON());
    TObjetoJSON retorno;
    try {
        TVOZaSAT& sat = *FVOZaSat;
        sat.CFeCanc().Clear();
        const int sessao = LerPedidoConsultaSAT(dadosNota, sat.Config());
        sat.SetInicializado(true);
        sat.InicializaCFe();
        // The answer names the device asked: a session it does not know is only its own to judge.
        ConhecerSerie(QStringLiteral("consultarSessaoSAT"));
        Log(QStringLiteral("consultarSessaoSAT   CONSULTANDO..."));
        // Runs outside ComObservador: the number drawn for the query itself is an ordinary one,
        // not reported to the observer; sessao is the one looked up.
        sat.ConsultarNumeroSessao(sessao);
        // A sale recovered from its session is filed as an authorised one is, so that it can be
        // cancelled later; a recovered cancellation as a cancellation is.
        if (sat.Resposta().codigoDeRetorno() == 6000) {
            const QString chave = sat.CFe().infCFe.ID;
            if (!ChaveDe44Digitos(chave)) {
                Log(sat.Resposta().RetornoStr());
                ChaveInvalida(chave);
            }
            GravarDocumento(m_caminhoAut + QStringLiteral("CFe") + chave + QStringLiteral(".xml"), sat.CFe().AsXMLString());
        } else if (sat.Resposta().codigoDeRetorno() == 7000) {
            const QString chave = sat.CFeCanc().infCFe.ID;
            const QString chCanc = sat.CFeCanc().infCFe.chCanc;
            // Both name the file: nothing but a key reaches its path.
            const bool cancelada = chCanc.startsWith(QLatin1String("CFe")) && ChaveDe44Digitos(chCanc.mid(3));
            if (!ChaveDe44Digitos(chave) || !cancelada) {
                Log(sat.Resposta().RetornoStr());
                ChaveInvalida(ChaveDe44Digitos(chave) ? chCanc : chave);
            }
            GravarDocumento(m_caminhoCanc + QStringLiteral("CANC_") + chCanc + QStringLiteral(".xml"),
                            sat.CFeCanc().AsXMLString());
            // A cancellation looked up carries its sale as one just made does: the receipt needs both.
            m_xmlAut = LerVendaAutorizada(chCanc, sat.CFeCanc().infCFe.dEmi());
        }
        retorno = MontarRetorno(true);
    } catch (const std::exception& e) {
        retorno = Falha(QString::fromUtf8(e.what()));
    }
    m_xmlAut.reset();
    Log(QStringLiteral("consultarSessaoSAT    JSON RETORNO = ") + retorno.ToJSON());
    return retorno;
}

QString TNotaFiscal::LerVendaAutorizada(const QString& chCanc, const QDate& emissao) const
{
    QStringList pastas;
    if (emissao.isValid() && emissao.year() >= 1900)
        pastas << PastaDoMes(ConfigSAT().PastaVendaSAT, emissao);
    // Sales are filed by the device's date, not by emission: one issued on 31 January and
    // recovered by a query on 1 February lies in February's folder. This second place finds it
    // while the device is still in that month.
    if (!m_caminhoAut.isEmpty() && !pastas.contains(m_caminhoAut))
        pastas << m_caminhoAut;
    for (const QString& pasta : pastas) {
        QFile f(pasta + chCanc + QStringLiteral(".xml"));
        if (!f.exists() || !f.open(QIODevice::ReadOnly))
            continue;
        // The whole text as filed, in its own encoding: our files are UTF-8; an older one in the ANSI
        // code page is read as such.
        return TextoDoDocumentoXML(f.readAll());
    }
    return QString();
}

TObjetoJSON TNotaFiscal::MontarRetorno(bool sucesso)
{
    const TVOZaSAT& sat = *FVOZaSat;
    TRetornoSAT r;
    r.MFe = sat.Modelo() == mfe_Integrador_XML;
    r.serieSAT = ConfigSAT().NumeroSerieSAT;
    if (!sucesso) {
        r.mensagem = m_mensagemErro;
        return MontarRetornoSAT(false, r);
    }
    const TVOZaSATResposta& resposta = sat.Resposta();
    r.numeroSessao = resposta.numeroSessao();
    r.codigoDeRetorno = resposta.codigoDeRetorno();
    r.mensagem = MensagemRespostaSAT(resposta.RetornoLst());
    // 7000 answers from the cancellation model, Chave being the cancellation's own key. Any other
    // code takes the sale's model, refusals included, so XML and Chave hold whatever that model
    // has, possibly nothing.
    if (r.codigoDeRetorno == 7000) {
        r.XML = QString::fromUtf8(sat.CFeCanc().XMLOriginal());
        r.XML_Aut = m_xmlAut.value_or(QString());
        r.Chave = sat.CFeCanc().infCFe.ID;
    } else {
        r.XML = QString::fromUtf8(sat.CFe().XMLOriginal());
        r.Chave = sat.CFe().infCFe.ID;
    }
    // The answer's message may be just the fourth field, so for other codes the log gets the whole
    // list: with five fields, mensagem holds one and the log all five.
    if (r.codigoDeRetorno != 6000 && r.codigoDeRetorno != 7000)
        Log(resposta.RetornoLst().join(QStringLiteral("\r\n")), Evento() + QStringLiteral("        Retorno Extendido = "));
    return MontarRetornoSAT(true, r);
}
