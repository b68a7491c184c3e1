#include "VOZaECFClass.h"

#include "VOZaECFDadosRZ.h"
#include "VOZaECFDono.h"
#include "VOZaECFJanelaMsg.h"
#include "VOZaECFTabelas.h"

#include <VOZaDevice.h>
#include <VOZaErros.h>
#include <VOZaInformacoes.h>
#include <VOZaSerial.h>

#include <EntradaUsuario.h>
#include <Mensagens.h>
#include <Relogio.h>

#include <QCoreApplication>
#include <QScopeGuard>

namespace {

const QString& legenda()
{
    static const QString l = QStringLiteral("Atenção");
    return l;
}

// The waiting message with its "%d" filled; a text whose placeholders do not fit the numbers is
// shown as it is.
QString formatarInteiros(const QString& modelo, std::initializer_list<int> numeros)
{
    QString r;
    auto n = numeros.begin();
    for (qsizetype i = 0; i < modelo.size(); ++i) {
        const QChar c = modelo.at(i);
        if (c != QLatin1Char('%')) {
            r += c;
            continue;
        }
        const QChar seguinte = i + 1 < modelo.size() ? modelo.at(i + 1) : QChar();
        if (seguinte == QLatin1Char('%')) {
            r += QLatin1Char('%');
        } else if (seguinte == QLatin1Char('d') && n != numeros.end()) {
            r += QString::number(*n++);
        } else {
            return modelo;
        }
        ++i;
    }
    return r;
}

QByteArray u8(const QString& s)
{
    return s.toUtf8();
}

}  // namespace

// --- creation ----------------------------------------------------------------------------------------

TVOZaECFClass::TVOZaECFClass(QObject* AOwner)
{
    fpDono = dynamic_cast<IVOZaECFDono*>(AOwner);
    if (!fpDono)
        throw EVOZaECFErro(QStringLiteral("Essa Classe deve ser instanciada por TVOZaECF"));
    fpOwner = AOwner;
    fpDevice = fpDono->Device();
    // Each driver starts from the default line and changes only what its printer needs.
    if (fpDevice)
        fpDevice->SetDefaultValues();
    fsMsgAguarde = QStringLiteral("Aguardando a resposta da Impressora: %d segundos");
    fsMsgTrabalhando = QStringLiteral("Impressora está trabalhando");
    fsMsgRelatorio = QStringLiteral("Imprimindo %s  %dª Via ");
    fsMsgPausaRelatorio = QStringLiteral("Destaque a %dª via, <ENTER> proxima, %d seg.");
    fpModeloStr = QStringLiteral("Não Definido");
    fpInfoRodapeCupom = std::make_unique<TVOZaECFRodape>();
    fpRespostasComando = std::make_unique<TVOZaInformacoes>();
    fpConsumidor = std::make_unique<TVOZaECFConsumidor>();
    fpDadosReducaoZClass = std::make_unique<TVOZaECFDadosRZ>();
}

TVOZaECFClass::~TVOZaECFClass()
{
    // A driver closes its own connection in its destructor; this only puts the port back.
    try {
        TVOZaECFClass::Desativar();
    } catch (...) {
    }
    fpDevice = nullptr;
}

// --- properties --------------------------------------------------------------------------------------

int TVOZaECFClass::TimeOut() const
{
    return fpDevice ? fpDevice->TimeOut() : 0;
}

void TVOZaECFClass::SetTimeOut(int AValue)
{
    if (fpDevice)
        fpDevice->SetTimeOut(AValue);
}

void TVOZaECFClass::SetAguardandoResposta(bool AValue)
{
    if (AValue == fsAguardandoResposta)
        return;
    fsAguardandoResposta = AValue;
    if (OnAguardandoRespostaChange)
        OnAguardandoRespostaChange(this);
}

void TVOZaECFClass::SetChavesBiblioteca(const QString&, const QString&) {}

QString TVOZaECFClass::PathDLL() const
{
    // The folder of the makers' libraries, ended with this system's separator so a file name can
    // follow it at once.
    QString r = fsPathDLL.trimmed();
    if (!r.isEmpty() && !r.endsWith(QLatin1Char('/')) && !r.endsWith(QLatin1Char('\\')))
        r += QLatin1Char('/');
    return r;
}

void TVOZaECFClass::SetAtivo(bool AValue)
{
    if (AValue)
        Ativar();
    else
        Desativar();
}

TVOZaECFConfigBarras* TVOZaECFClass::ConfigBarras() const
{
    return fpDono->ConfigBarras();
}

TVOZaECFAliquotas* TVOZaECFClass::Aliquotas()
{
    if (!fpAliquotas)
        fpDono->CarregaAliquotas();
    return fpAliquotas.get();
}

TVOZaECFTotalizadoresNaoTributados* TVOZaECFClass::TotalizadoresNaoTributados()
{
    if (!fpTotalizadoresNaoTributados)
        fpDono->CarregaTotalizadoresNaoTributados();
    return fpTotalizadoresNaoTributados.get();
}

TVOZaECFFormasPagamento* TVOZaECFClass::FormasPagamento()
{
    if (!fpFormasPagamentos)
        fpDono->CarregaFormasPagamento();
    return fpFormasPagamentos.get();
}

TVOZaECFRelatoriosGerenciais* TVOZaECFClass::RelatoriosGerenciais()
{
    if (!fpRelatoriosGerenciais)
        fpDono->CarregaRelatoriosGerenciais();
    return fpRelatoriosGerenciais.get();
}

TVOZaECFComprovantesNaoFiscais* TVOZaECFClass::ComprovantesNaoFiscais()
{
    if (!fpComprovantesNaoFiscais)
        fpDono->CarregaComprovantesNaoFiscais();
    return fpComprovantesNaoFiscais.get();
}

TVOZaECFUnidadesMedida* TVOZaECFClass::UnidadesMedida()
{
    if (!fpUnidadesMedida)
        fpDono->CarregaUnidadesMedida();
    return fpUnidadesMedida.get();
}

// --- activation --------------------------------------------------------------------------------------

void TVOZaECFClass::Ativar()
{
    if (fpAtivo)
        return;
    if (fpDevice) {
        const QByteArray linha(80, '-');
        const QByteArray banner =
            "\r\n" + linha + "\r\nATIVAR - " +
            plat::Agora().toString(QStringLiteral("dd/MM/yy hh:mm:ss:zzz")).toLatin1() + " - Modelo: " +
            u8(ModeloStr()) + " - Porta: " + u8(fpDevice->Porta()) + " - TimeOut: " +
            QByteArray::number(TimeOut()) + "\r\n         Device: " + u8(fpDevice->ParamsString()) + "\r\n" + linha +
            "\r\n";
        GravaLog(banner, false);
        fpDevice->Ativar();
    }
    fpEstado = estDesconhecido;
    fpAtivo = true;
}

void TVOZaECFClass::Desativar()
{
    SetAguardandoResposta(false);
    fsAguardaImpressao = false;
    fpEstado = estNaoInicializada;
    if (!fpAtivo)
        return;
    if (fpDevice)
        fpDevice->Desativar();
    fpAtivo = false;
}

// --- the command exchange ----------------------------------------------------------------------------

void TVOZaECFClass::AtivarPorta()
{
    if (!fpDevice || fpDevice->Ativo())
        return;
    GravaLog("   Ativando a porta: " + u8(fpDevice->Porta()));
    fpDevice->Ativar();
}

void TVOZaECFClass::DesativarPorta()
{
    if (!fpDevice)
        return;
    GravaLog("   Desativando a porta: " + u8(fpDevice->Porta()));
    fpDevice->Desativar();
}

QByteArray TVOZaECFClass::EnviaComando(const QByteArray& cmd)
{
    QByteArray resposta;
    // What the failure leaves: a refused second command must not touch the port of the first.
    bool ocupado = false;
    bool enviando = false;
    try {
        AtivarPorta();
        GravaLog(fpComandoLOG, true);
        if (fpDevice && !fpDevice->Ativo())
            throw EVOZaECFNaoInicializado(QStringLiteral("Componente VOZaECF não está Ativo"));
        if (fsAguardandoResposta) {
            ocupado = true;
            throw EVOZaECFOcupado(QStringLiteral("Componente VOZaECF ocupado\r\nAguardando resposta do comando anterior"));
        }
        VerEmLinha(3);
        fsBytesRec = 0;
        SetAguardandoResposta(true);
        enviando = true;
        auto terminar = [this] {
            SetAguardandoResposta(false);
            fpIgnorarErroSemPapel = false;
            GravaLog("    RX <- " + fpRespostaComando, true);
            if (fsControlePorta)
                DesativarPorta();
        };
        try {
            resposta = EnviaComando_ECF(cmd);
        } catch (...) {
            terminar();
            throw;
        }
        terminar();
    } catch (...) {
        QByteArray mensagem;
        try {
            throw;
        } catch (const std::exception& e) {
            mensagem = e.what();
        } catch (...) {
            mensagem = "Erro desconhecido";
        }
        GravaLog("\r\n----------------- ERRO -----------------\r\n" + mensagem + "\r\n" + QByteArray(40, '-') + "\r\n");
        // In port-control mode the port is closed however the command ends (unless it belongs to
        // the command still waiting).
        if (!ocupado && !enviando && fsControlePorta) {
            try {
                DesativarPorta();
            } catch (...) {
            }
        }
        fpComandoLOG.clear();
        throw;
    }
    fpComandoLOG.clear();
    return resposta;
}

QByteArray TVOZaECFClass::EnviaComando(const QByteArray& cmd, int lTimeOut)
{
    const int anterior = TimeOut();
    SetTimeOut(qMax(anterior, lTimeOut));
    const auto r = qScopeGuard([this, anterior] { SetTimeOut(anterior); });
    return EnviaComando(cmd);
}

QByteArray TVOZaECFClass::EnviaComando(const QByteArray& cmd, int lTimeOut, int lTempoInicioMsg)
{
    const int anterior = fsTempoInicioMsg;
    fsTempoInicioMsg = qMax(anterior, lTempoInicioMsg);
    const auto r = qScopeGuard([this, anterior] { fsTempoInicioMsg = anterior; });
    return EnviaComando(cmd, lTimeOut);
}

bool TVOZaECFClass::TransmitirComando(const QByteArray& cmd)
{
    if (!fpDevice)
        return true;
    AtivarPorta();
    GravaLog("                TX -> " + cmd, true);
    try {
        fpDevice->EnviaString(cmd);
    } catch (const std::exception&) {
        if (PerguntaRetentar(QStringLiteral("Comandos não estão sendo enviados para Impressora %1 ").arg(ModeloStr()),
                             QStringLiteral("TransmitirComando")))
            return false;
        throw EVOZaECFSemResposta(QStringLiteral("Erro ao enviar comandos para a Impressora %1 ").arg(ModeloStr()));
    }
    return true;
}

bool TVOZaECFClass::FormMsgDeveExibir() const
{
    const IVOZaECFTelas* telas = TelasECF();
    return (fsExibeMensagem || fsBloqueiaMouseTeclado) && (fsAguardaImpressao || TimeOut() - fsTempoInicioMsg >= 2) &&
           fsFormMsgControla && telas && telas->JanelaPrincipalVisivel();
}

void TVOZaECFClass::LerResposta()
{
    // There is no system-wide input lock here, so the window always stands in for it.
    if (FormMsgDeveExibir())
        FormMsgDoProcedure([this] { AguardarResposta(); }, 0);
    else
        AguardarResposta();
    if (fpRespostaComando.startsWith("VOZaErro:")) {
        fpRespostaComando = fpRespostaComando.mid(10);
        GravaLog("RespostaComando: " + fpRespostaComando, true);
        throw EVOZaECFTimeOut(QStringLiteral("Impressora %1 não está respondendo").arg(ModeloStr()));
    }
}

void TVOZaECFClass::AguardarResposta()
{
    if (!fpDevice)
        return;
    const auto fim = qScopeGuard([this] {
        fsAguardaImpressao = false;
        if (OnMsgAguarde) {
            try {
                OnMsgAguarde(QString());
            } catch (...) {
            }
        }
    });
    fpRespostaComando.clear();
    const bool janela = fsFormMsgAtiva && fsFormMsgControla;
    QDateTime tempoLimite = plat::Agora().addSecs(TimeOut());
    const QDateTime inicioMsg = plat::Agora().addSecs(fsTempoInicioMsg);
    bool fimLeitura = false;
    bool terminou = false;
    do {
        const QDateTime agora = plat::Agora();
        if (janela && agora >= inicioMsg) {
            const int segundos = int(qAbs(agora.secsTo(tempoLimite)));
            FormMsgPinta(TimeOut() - segundos < 2 ? fsMsgTrabalhando : formatarInteiros(fsMsgAguarde, {segundos}));
        }
        if (plat::Agora() > tempoLimite) {
            if (fsRetentar) {
                if (janela && fsFormMsg)
                    fsFormMsg->Encolher();
                if (PerguntaRetentar(QStringLiteral("A impressora %1 não está repondendo.").arg(ModeloStr()),
                                     QStringLiteral("LerResposta")))
                    tempoLimite = plat::Agora().addSecs(TimeOut());
            }
            if (plat::Agora() > tempoLimite) {
                fpRespostaComando.prepend("VOZaErro: ");
                break;
            }
        }
        terminou = true;
        if (!fimLeitura) {
            terminou = false;
            try {
                fpRespostaComando += fpDevice->LeString(100, 0, QByteArray());
                if (fpRespostaComando.size() != fsBytesRec) {
                    tempoLimite = plat::Agora().addSecs(TimeOut());
                    fsBytesRec = int(fpRespostaComando.size());
                }
            } catch (const std::exception&) {
                // Nothing arrived in this slice (or the line failed): the deadline decides.
                plat::Esperar(10);
            }
            fimLeitura = VerificaFimLeitura(fpRespostaComando, tempoLimite);
        } else if (fsAguardaImpressao) {
            terminou = VerificaFimImpressao(tempoLimite);
            if (!terminou)
                plat::Esperar(200);
        }
        if (fpDevice->ProcessMessages)
            QCoreApplication::processEvents();
    } while (!terminou);
}

bool TVOZaECFClass::VerificaFimLeitura(QByteArray&, QDateTime&)
{
    throw EVOZaECFErro(QStringLiteral("Erro Function VerificaFimLeitura não implementada em %1 ").arg(ModeloStr()));
}

bool TVOZaECFClass::VerificaFimImpressao(QDateTime&)
{
    return EmLinha(1);
}

void TVOZaECFClass::VerEmLinha(int lTimeOut)
{
    for (;;) {
        if (EmLinha(lTimeOut))
            return;
        if (!fsRetentar)
            break;
        if (!PerguntaRetentar(QStringLiteral("A impressora %1 não está pronta.").arg(ModeloStr()),
                              QStringLiteral("VerEmLinha")))
            break;
    }
    throw EVOZaECFSemResposta(QStringLiteral("Impressora %1 não está em linha").arg(ModeloStr()));
}

bool TVOZaECFClass::EmLinha(int lTimeOut)
{
    return fpDevice ? fpDevice->EmLinha(lTimeOut) : true;
}

bool TVOZaECFClass::PerguntaRetentar(const QString& Mensagem, const QString& Situacao)
{
    const bool liberou = fsUsandoBlockInput;
    if (liberou)
        BloquearEntrada(false, true);
    bool r = false;
    if (OnMsgRetentar)
        OnMsgRetentar(Mensagem, Situacao, r);
    else if (fsRetentar)
        r = plat::PerguntarSimNao(legenda(), Mensagem + QStringLiteral("\r\n\r\nDeseja tentar novamente ?"));
    if (liberou)
        BloquearEntrada(true, false);
    return r;
}

void TVOZaECFClass::GravaLog(const QByteArray& AString, bool Traduz)
{
    const QByteArray texto = Traduz ? TVOZaDevice::TraduzirBytes(AString) : AString;
    bool tratado = false;
    if (OnGravarLog)
        OnGravarLog(QString::fromUtf8(texto), tratado);
    if (!tratado && !fpArqLOG.isEmpty())
        TVOZaDevice::GravarLinhaLog(fpArqLOG, texto);
}

// --- paper, cheques, input ---------------------------------------------------------------------------

void TVOZaECFClass::AvisaPoucoPapel(const QString& Mensagem)
{
    if (fsMsgPoucoPapel < 0)
        return;
    if (fpUltimaMsgPoucoPapel.isValid() && plat::Agora() < fpUltimaMsgPoucoPapel.addSecs(fsMsgPoucoPapel))
        return;
    if (OnMsgPoucoPapel)
        OnMsgPoucoPapel(this);
    else
        plat::MostrarMensagem(legenda(), Mensagem.isEmpty() ? QStringLiteral("Detectado pouco papel") : Mensagem,
                              plat::Icone::Erro);
    fpUltimaMsgPoucoPapel = plat::Agora();
}

void TVOZaECFClass::TrataErroSemPapel()
{
    if (fpIgnorarErroSemPapel)
        return;
    if (OnErrorSemPapel)
        OnErrorSemPapel(this);
    else
        throw EVOZaECFSemPapel(QStringLiteral("FIM DE PAPEL"));
}

void TVOZaECFClass::DisparaChequeEstado(TVOZaECFCHQEstado EstadoAtual, bool& Continuar)
{
    if (OnChequeEstado)
        OnChequeEstado(EstadoAtual, Continuar);
}

void TVOZaECFClass::BloquearEntrada(bool Bloqueia, bool LimparTeclado)
{
    if (LimparTeclado)
        plat::EntradaUsuario().limparTeclado();
    fsUsandoBlockInput = Bloqueia;
}

void TVOZaECFClass::mudarLinhaModem(bool rts, bool ligada)
{
    if (!fpDevice || !fpDevice->IsSerialPort())
        return;
    QString erro;
    if (!fpDevice->MudarLinhaModem(rts ? TVOZaDevice::LinhaRTS : TVOZaDevice::LinhaDTR, ligada, &erro))
        GravaLog(QByteArray(rts ? "   RTS" : "   DTR") + " sem controle em " + u8(fpDevice->Porta()) + ": " + u8(erro));
}

void TVOZaECFClass::SetDTR(bool Ligada)
{
    mudarLinhaModem(false, Ligada);
}

void TVOZaECFClass::SetRTS(bool Ligada)
{
    mudarLinhaModem(true, Ligada);
}

void TVOZaECFClass::SerialPurge()
{
    if (fpDevice)
        fpDevice->Limpar();
}

void TVOZaECFClass::SerialSendByte(quint8 AByte)
{
    if (fpDevice)
        fpDevice->EnviaByte(AByte);
}

int TVOZaECFClass::SerialWaitingData()
{
    return fpDevice ? fpDevice->BytesParaLer() : 0;
}

QByteArray TVOZaECFClass::SerialRecvBufferStr(int Length, int TimeoutMs)
{
    if (!fpDevice || Length <= 0)
        return {};
    try {
        return fpDevice->LeString(qMax(1, TimeoutMs), Length);
    } catch (const EVOZaComunicacao& e) {
        if (!e.TempoEsgotado())
            throw;
    }
    // What came before the time ran out waits in the line's buffer: take it.
    try {
        return fpDevice->LeString(1, 0);
    } catch (const EVOZaComunicacao&) {
        return {};
    }
}

bool TVOZaECFClass::SerialRecvByte(int TimeoutMs, quint8& AByte)
{
    const QByteArray b = SerialRecvBufferStr(1, TimeoutMs);
    if (b.isEmpty())
        return false;
    AByte = quint8(b.at(0));
    return true;
}

QByteArray TVOZaECFClass::SerialRecvPacket(int TimeoutMs)
{
    if (!fpDevice)
        return {};
    try {
        return fpDevice->LeString(qMax(1, TimeoutMs), 0);
    } catch (const EVOZaComunicacao& e) {
        if (!e.TempoEsgotado())
            throw;
    }
    return {};
}

void TVOZaECFClass::SetDeadlockTimeout(int Milissegundos)
{
    if (fpDevice && fpDevice->Serial())
        fpDevice->Serial()->DeadlockTimeout = Milissegundos;
}

void TVOZaECFClass::ErroNaoImplementado(const QString& NomeProcedure)
{
    throw EVOZaECFCMDInvalido(
        QStringLiteral("Procedure: %1 \r\n não implementada para a Impressora: %2").arg(NomeProcedure, ModeloStr()));
}

// --- the waiting window ------------------------------------------------------------------------------

bool TVOZaECFClass::FormMsgDoProcedure(const std::function<void()>& AProcedure, quint16 TeclaParaFechar)
{
    if (fsFormMsgAtiva)
        throw EVOZaECFErro(QStringLiteral("Erro. Chamada recurssiva de FormMsgDoProcedure"));
    fsFormMsgAtiva = true;
    const auto libera = qScopeGuard([this] {
        fsFormMsg.reset();
        fsFormMsgAtiva = false;
        fsFormMsgProcedureAExecutar = nullptr;
    });
    fsFormMsgProcedureAExecutar = AProcedure;
    fsFormMsgTeclaParaFechar = TeclaParaFechar;
    fsFormMsgEstado = fmsProcessando;
    fsFormMsgException.clear();
    fsFormMsgFalhou = false;
    fsFormMsgExecutou = false;
    if (IVOZaECFTelas* telas = TelasECF()) {
        TVOZaECFJanelaMsgEventos eventos;
        eventos.aoTeclar = [this](quint16 tecla) { FormMsgKeyPress(tecla); };
        eventos.podeFechar = [this] { return FormMsgCloseQuery(); };
        fsFormMsg = telas->CriarJanelaMsg(*fpDono, std::move(eventos));
    }
    if (fsFormMsg && fsBloqueiaMouseTeclado)
        fsFormMsg->MostrarModal([this] { FormMsgExecuta(); });
    else if (fsFormMsg)
        fsFormMsg->Mostrar();
    // Without a window, or with one closed before it ran the procedure, the procedure runs here: the
    // caller counts on it.
    FormMsgExecuta();
    if (fsFormMsgFalhou)
        throw EVOZaECFErro(fsFormMsgException);
    return true;
}

void TVOZaECFClass::FormMsgExecuta()
{
    if (fsFormMsgExecutou)
        return;
    fsFormMsgExecutou = true;
    try {
        if (fsFormMsgProcedureAExecutar)
            fsFormMsgProcedureAExecutar();
    } catch (const std::exception& e) {
        fsFormMsgException = QString::fromUtf8(e.what());
        fsFormMsgFalhou = true;
    } catch (...) {
        fsFormMsgException = QStringLiteral("Erro desconhecido");
        fsFormMsgFalhou = true;
    }
    if (OnMsgAguarde) {
        try {
            OnMsgAguarde(QString());
        } catch (...) {
        }
    }
    fsFormMsgEstado = fsFormMsgEstado == fmsProcessando ? fmsConcluido : fmsAbortado;
    if (fsFormMsg)
        fsFormMsg->Fechar();
    plat::EntradaUsuario().restaurarFoco();
}

void TVOZaECFClass::FormMsgKeyPress(quint16 Key)
{
    if (Key >= 'a' && Key <= 'z')
        Key = quint16(Key - 'a' + 'A');
    if (fsFormMsgTeclaParaFechar != 0 && Key == fsFormMsgTeclaParaFechar && fsFormMsgEstado != fmsAbortado)
        fsFormMsgEstado = fmsAbortado;
}

bool TVOZaECFClass::FormMsgCloseQuery() const
{
    return fsFormMsgEstado != fmsProcessando;
}

void TVOZaECFClass::FormMsgPinta(const QString& Texto)
{
    if (OnMsgAguarde)
        OnMsgAguarde(Texto);
    if (fsFormMsg && fsFormMsg->Visivel() && fsExibeMensagem)
        fsFormMsg->Pintar(Texto, fpDevice && fpDevice->ProcessMessages);
}

// --- the contract: what the base answers ------------------------------------------------------------

QString TVOZaECFClass::GetModeloStr() const
{
    return fpModeloStr;
}

QDateTime TVOZaECFClass::GetDataHora()
{
    return plat::Agora();
}

QString TVOZaECFClass::GetNumCupom()
{
    return {};
}

QString TVOZaECFClass::GetNumECF()
{
    return QStringLiteral("001");
}

QString TVOZaECFClass::GetNumLoja()
{
    return QStringLiteral("001");
}

QString TVOZaECFClass::GetNumSerie()
{
    return {};
}

QString TVOZaECFClass::GetNumSerieMFD()
{
    return {};
}

QString TVOZaECFClass::GetNumVersao()
{
    return {};
}

plat::Decimal TVOZaECFClass::GetSubtotal()
{
    return {};
}

plat::Decimal TVOZaECFClass::GetTotalPago()
{
    return {};
}

QString TVOZaECFClass::GetCNPJ()
{
    return {};
}

QString TVOZaECFClass::GetIE()
{
    return {};
}

QString TVOZaECFClass::GetIM()
{
    return {};
}

QByteArray TVOZaECFClass::GetCliche()
{
    return {};
}

QString TVOZaECFClass::GetUsuarioAtual()
{
    return {};
}

QString TVOZaECFClass::GetSubModeloECF()
{
    return {};
}

QString TVOZaECFClass::GetPAF()
{
    return {};
}

QDateTime TVOZaECFClass::GetDataMovimento()
{
    return plat::Agora();
}

QDateTime TVOZaECFClass::GetDataHoraUltimaReducaoZ()
{
    return {};
}

plat::Decimal TVOZaECFClass::GetGrandeTotal()
{
    return {};
}

QString TVOZaECFClass::GetNumCRO()
{
    return QStringLiteral("001");
}

QString TVOZaECFClass::GetNumCCF()
{
    return {};
}

QString TVOZaECFClass::GetNumGNF()
{
    return {};
}

QString TVOZaECFClass::GetNumGRG()
{
    return {};
}

QString TVOZaECFClass::GetNumCDC()
{
    return {};
}

QString TVOZaECFClass::GetNumCFC()
{
    return {};
}

QString TVOZaECFClass::GetNumGNFC()
{
    return {};
}

QString TVOZaECFClass::GetNumCRZ()
{
    return QStringLiteral("00000");
}

QString TVOZaECFClass::GetNumCFD()
{
    return {};
}

QString TVOZaECFClass::GetNumNCN()
{
    return {};
}

QString TVOZaECFClass::GetNumCCDC()
{
    return {};
}

plat::Decimal TVOZaECFClass::GetVendaBruta()
{
    return {};
}

plat::Decimal TVOZaECFClass::GetTotalTroco()
{
    return {};
}

plat::Decimal TVOZaECFClass::GetTotalAcrescimos()
{
    return {};
}

plat::Decimal TVOZaECFClass::GetTotalCancelamentos()
{
    return {};
}

plat::Decimal TVOZaECFClass::GetTotalCancelamentosEmAberto()
{
    return {};
}

plat::Decimal TVOZaECFClass::GetTotalDescontos()
{
    return {};
}

plat::Decimal TVOZaECFClass::GetTotalSubstituicaoTributaria()
{
    return {};
}

plat::Decimal TVOZaECFClass::GetTotalNaoTributado()
{
    return {};
}

plat::Decimal TVOZaECFClass::GetTotalIsencao()
{
    return {};
}

plat::Decimal TVOZaECFClass::GetTotalAcrescimosISSQN()
{
    return {};
}

plat::Decimal TVOZaECFClass::GetTotalCancelamentosISSQN()
{
    return {};
}

plat::Decimal TVOZaECFClass::GetTotalCancelamentosEmAbertoISSQN()
{
    return {};
}

plat::Decimal TVOZaECFClass::GetTotalDescontosISSQN()
{
    return {};
}

plat::Decimal TVOZaECFClass::GetTotalIsencaoISSQN()
{
    return {};
}

plat::Decimal TVOZaECFClass::GetTotalNaoTributadoISSQN()
{
    return {};
}

plat::Decimal TVOZaECFClass::GetTotalSubstituicaoTributariaISSQN()
{
    return {};
}

plat::Decimal TVOZaECFClass::GetTotalAcrescimosOPNF()
{
    return {};
}

plat::Decimal TVOZaECFClass::GetTotalCancelamentosOPNF()
{
    return {};
}

plat::Decimal TVOZaECFClass::GetTotalDescontosOPNF()
{
    return {};
}

QString TVOZaECFClass::GetNumCOOInicial()
{
    return {};
}

int TVOZaECFClass::GetNumUltItem()
{
    return 0;
}

QString TVOZaECFClass::GetDadosUltimaReducaoZ()
{
    ErroNaoImplementado(QStringLiteral("DadosUltimaReducaoZ"));
}

TVOZaECFEstado TVOZaECFClass::GetEstado()
{
    return fpEstado;
}

bool TVOZaECFClass::GetGavetaAberta()
{
    return false;
}

bool TVOZaECFClass::GetPoucoPapel()
{
    return false;
}

bool TVOZaECFClass::GetHorarioVerao()
{
    return false;
}

bool TVOZaECFClass::GetArredonda()
{
    return false;
}

bool TVOZaECFClass::GetChequePronto()
{
    return true;
}

bool TVOZaECFClass::GetParamDescontoISSQN()
{
    return !GetIM().trimmed().isEmpty();
}

TVOZaECFTipoDocumento TVOZaECFClass::GetTipoUltimoDocumento()
{
    return docNenhum;
}

void TVOZaECFClass::SetDecimaisPreco(int Value)
{
    fpDecimaisPreco = Value;
}

void TVOZaECFClass::SetDecimaisQtd(int Value)
{
    fpDecimaisQtd = Value;
}

QByteArray TVOZaECFClass::EnviaComando_ECF(const QByteArray&)
{
    ErroNaoImplementado(QStringLiteral("EnviaComando_ECF"));
}

// The tables start absent; loading one puts a new empty list in its place, which a driver then fills
// from its printer.

void TVOZaECFClass::CarregaAliquotas()
{
    fpAliquotas = std::make_unique<TVOZaECFAliquotas>();
}

void TVOZaECFClass::LerTotaisAliquota()
{
    ErroNaoImplementado(QStringLiteral("LerTotaisAliquota"));
}

void TVOZaECFClass::ProgramaAliquota(const plat::Decimal&, QChar, const QString&)
{
    ErroNaoImplementado(QStringLiteral("ProgramaAliquota"));
}

void TVOZaECFClass::CarregaTotalizadoresNaoTributados()
{
    // F tax substitution, I exempt, N not taxed; with a detail memory also their ISSQN forms.
    auto lista = std::make_unique<TVOZaECFTotalizadoresNaoTributados>();
    for (const char* indice : {"F1", "I1", "N1"})
        lista->New()->Indice = QString::fromLatin1(indice);
    if (fpMFD)
        for (const char* indice : {"FS1", "IS1", "NS1"}) {
            TVOZaECFTotalizadorNaoTributado* t = lista->New();
            t->Indice = QString::fromLatin1(indice);
            t->SetTipo(QLatin1Char('S'));
        }
    fpTotalizadoresNaoTributados = std::move(lista);
}

void TVOZaECFClass::CarregaFormasPagamento()
{
    fpFormasPagamentos = std::make_unique<TVOZaECFFormasPagamento>();
}

void TVOZaECFClass::LerTotaisFormaPagamento()
{
    ErroNaoImplementado(QStringLiteral("LerTotaisFormaPagamento"));
}

void TVOZaECFClass::ProgramaFormaPagamento(QString&, bool, const QString&)
{
    ErroNaoImplementado(QStringLiteral("ProgramaFormaPagamento"));
}

void TVOZaECFClass::CarregaRelatoriosGerenciais()
{
    fpRelatoriosGerenciais = std::make_unique<TVOZaECFRelatoriosGerenciais>();
}

void TVOZaECFClass::LerTotaisRelatoriosGerenciais()
{
    ErroNaoImplementado(QStringLiteral("LerTotaisRelatoriosGerenciais"));
}

void TVOZaECFClass::ProgramaRelatorioGerencial(QString&, const QString&)
{
    ErroNaoImplementado(QStringLiteral("ProgramaRelatóriosGerenciais"));
}

void TVOZaECFClass::CarregaComprovantesNaoFiscais()
{
    fpComprovantesNaoFiscais = std::make_unique<TVOZaECFComprovantesNaoFiscais>();
}

void TVOZaECFClass::LerTotaisComprovanteNaoFiscal()
{
    ErroNaoImplementado(QStringLiteral("LerTotaisComprovanteNaoFiscal"));
}

void TVOZaECFClass::ProgramaComprovanteNaoFiscal(QString&, const QString&, const QString&)
{
    ErroNaoImplementado(QStringLiteral("ProgramaComprovanteNaoFiscal"));
}

void TVOZaECFClass::CarregaUnidadesMedida()
{
    fpUnidadesMedida = std::make_unique<TVOZaECFUnidadesMedida>();
}

void TVOZaECFClass::ProgramaUnidadeMedida(QString&)
{
    ErroNaoImplementado(QStringLiteral("ProgramaUnidadeMedida"));
}

void TVOZaECFClass::AbreCupom()
{
    ErroNaoImplementado(QStringLiteral("AbreCupom"));
}

void TVOZaECFClass::AbreBilhetePassagem(const QString&, const QString&, const QString&, const QString&,
                                        const QDateTime&, const QString&, const QString&, TVOZaECFTipoBilhete,
                                        const QString&, const QString&, const QString&, const QString&)
{
    ErroNaoImplementado(QStringLiteral("AbreBilhetePassagem"));
}

void TVOZaECFClass::LegendaInmetroProximoItem()
{
    ErroNaoImplementado(QStringLiteral("LegendaInmetroProximoItem"));
}

void TVOZaECFClass::VendeItem(const QString&, const QString&, const QString&, const plat::Decimal&,
                              const plat::Decimal&, const plat::Decimal&, const QString&, const QString&,
                              const QString&, int)
{
    ErroNaoImplementado(QStringLiteral("VendeItem"));
}

void TVOZaECFClass::VendeItemEx(const TVOZaECFItemEx&)
{
    ErroNaoImplementado(QStringLiteral("VendeItemEx"));
}

void TVOZaECFClass::DescontoAcrescimoItemAnterior(const plat::Decimal&, const QString&, const QString&, int)
{
    ErroNaoImplementado(QStringLiteral("DescontoAcrescimoItemAnterior"));
}

void TVOZaECFClass::SubtotalizaCupom(const plat::Decimal&, const QByteArray&)
{
    ErroNaoImplementado(QStringLiteral("SubtotalizaCupom"));
}

void TVOZaECFClass::CancelaDescontoAcrescimoSubTotal(QChar)
{
    ErroNaoImplementado(QStringLiteral("CancelaDescontoAcrescimoSubTotal"));
}

void TVOZaECFClass::EfetuaPagamento(const QString&, const plat::Decimal&, const QByteArray&, bool, int)
{
    ErroNaoImplementado(QStringLiteral("EfetuaPagamento"));
}

void TVOZaECFClass::EstornaPagamento(const QString&, const QString&, const plat::Decimal&, const QByteArray&)
{
    ErroNaoImplementado(QStringLiteral("EstornaPagamento"));
}

void TVOZaECFClass::FechaCupom(const QByteArray&, int)
{
    ErroNaoImplementado(QStringLiteral("FechaCupom"));
}

void TVOZaECFClass::CancelaCupom(int)
{
    ErroNaoImplementado(QStringLiteral("CancelaCupom"));
}

void TVOZaECFClass::CancelaItemVendido(int)
{
    ErroNaoImplementado(QStringLiteral("CancelaItemVendido"));
}

void TVOZaECFClass::CancelaItemVendidoParcial(int, const plat::Decimal&)
{
    ErroNaoImplementado(QStringLiteral("CancelaItemVendidoParcial"));
}

void TVOZaECFClass::CancelaDescontoAcrescimoItem(int, const QString&)
{
    ErroNaoImplementado(QStringLiteral("CancelaDescontoAcrescimoItem"));
}

void TVOZaECFClass::AbreNaoFiscal(const QString&, const QString&, const QString&)
{
    ErroNaoImplementado(QStringLiteral("AbreNaoFiscal"));
}

void TVOZaECFClass::RegistraItemNaoFiscal(const QString&, const plat::Decimal&, const QByteArray&)
{
    ErroNaoImplementado(QStringLiteral("RegistraItemNaoFiscal"));
}

// A non-fiscal receipt is closed with the fiscal receipt's own steps.

void TVOZaECFClass::SubtotalizaNaoFiscal(const plat::Decimal& DescontoAcrescimo, const QByteArray& MensagemRodape)
{
    SubtotalizaCupom(DescontoAcrescimo, MensagemRodape);
}

void TVOZaECFClass::EfetuaPagamentoNaoFiscal(const QString& CodFormaPagto, const plat::Decimal& Valor,
                                             const QByteArray& Observacao, bool ImprimeVinculado)
{
    EfetuaPagamento(CodFormaPagto, Valor, Observacao, ImprimeVinculado, 0);
}

void TVOZaECFClass::FechaNaoFiscal(const QByteArray& Observacao, int IndiceBMP)
{
    FechaCupom(Observacao, IndiceBMP);
}

void TVOZaECFClass::CancelaNaoFiscal()
{
    CancelaCupom(0);
}

void TVOZaECFClass::CancelaItemNaoFiscal(int)
{
    ErroNaoImplementado(QStringLiteral("CancelaItemNaoFiscal"));
}

void TVOZaECFClass::Suprimento(const plat::Decimal& Valor, const QByteArray& Obs, const QString& DescricaoCNF,
                               const QString& DescricaoFPG, int IndiceBMP)
{
    // The voucher's description tells a supply from a withdrawal.
    Sangria(Valor, Obs, DescricaoCNF, DescricaoFPG, IndiceBMP);
}

int TVOZaECFClass::EstornaCCD(bool)
{
    ErroNaoImplementado(QStringLiteral("EstornaCCD"));
}

void TVOZaECFClass::AbreGaveta()
{
    DisparaMsgErro(EVOZaECFCMDInvalido(QStringLiteral("A Impressora %1 não manipula Gavetas").arg(ModeloStr())));
}

void TVOZaECFClass::LeituraX()
{
    ErroNaoImplementado(QStringLiteral("LeituraX"));
}

void TVOZaECFClass::LeituraXSerial(QStringList&)
{
    ErroNaoImplementado(QStringLiteral("LeituraXSerial"));
}

void TVOZaECFClass::ReducaoZ(const QDateTime&)
{
    ErroNaoImplementado(QStringLiteral("ReducaoZ"));
}

void TVOZaECFClass::AbreRelatorioGerencial(int)
{
    ErroNaoImplementado(QStringLiteral("AbreRelatorioGerencial"));
}

void TVOZaECFClass::LinhaRelatorioGerencial(const QByteArray&, int)
{
    ErroNaoImplementado(QStringLiteral("LinhaRelatorioGerencial"));
}

void TVOZaECFClass::AbreCupomVinculado(const QString&, const QString&, const QString&, const plat::Decimal&)
{
    ErroNaoImplementado(QStringLiteral("AbreCupomVinculado"));
}

void TVOZaECFClass::LinhaCupomVinculado(const QByteArray&)
{
    ErroNaoImplementado(QStringLiteral("LinhaCupomVinculado"));
}

void TVOZaECFClass::SegundaViaVinculado()
{
    ErroNaoImplementado(QStringLiteral("SegundaViaVinculado"));
}

void TVOZaECFClass::ReimpressaoVinculado()
{
    ErroNaoImplementado(QStringLiteral("ReimpressãoVinculado"));
}

void TVOZaECFClass::FechaRelatorio()
{
    ErroNaoImplementado(QStringLiteral("FechaRelatorio"));
}

void TVOZaECFClass::ImprimeCheque(const QString&, const plat::Decimal&, const QString&, const QString&,
                                  const QDateTime&, const QString&)
{
    DisparaMsgErro(EVOZaECFCMDInvalido(
        QStringLiteral("Rotina de Impressão de Cheques não implementada para Impressora %1 ").arg(ModeloStr())));
}

void TVOZaECFClass::CancelaImpressaoCheque()
{
    ErroNaoImplementado(QStringLiteral("CancelaImpressaoCheque"));
}

QByteArray TVOZaECFClass::LeituraCMC7()
{
    DisparaMsgErro(EVOZaECFCMDInvalido(
        QStringLiteral("Rotina de Leitura de CMC7 de Cheques não implementada para Impressora %1 ").arg(ModeloStr())));
}

void TVOZaECFClass::MudaHorarioVerao()
{
    ErroNaoImplementado(QStringLiteral("MudaHorarioVerao"));
}

void TVOZaECFClass::MudaHorarioVerao(bool)
{
    ErroNaoImplementado(QStringLiteral("MudaHorarioVerao(EHorarioVerao: Boolean)"));
}

void TVOZaECFClass::MudaArredondamento(bool)
{
    ErroNaoImplementado(QStringLiteral("MudaArredondamento"));
}

void TVOZaECFClass::ImpactoAgulhas(int)
{
    DisparaMsgErro(EVOZaECFCMDInvalido(
        QStringLiteral("A Impressora %1 não permite ajustar o Impacto das Agulhas").arg(ModeloStr())));
}

void TVOZaECFClass::LeituraMemoriaFiscal(const QDateTime&, const QDateTime&, bool)
{
    ErroNaoImplementado(QStringLiteral("LeituraMemoriaFiscal"));
}

void TVOZaECFClass::LeituraMemoriaFiscal(int, int, bool)
{
    ErroNaoImplementado(QStringLiteral("LeituraMemoriaFiscal"));
}

void TVOZaECFClass::LeituraMemoriaFiscalSerial(const QDateTime&, const QDateTime&, QStringList&, bool)
{
    ErroNaoImplementado(QStringLiteral("LeituraMemoriaFiscalSerial"));
}

void TVOZaECFClass::LeituraMemoriaFiscalSerial(int, int, QStringList&, bool)
{
    ErroNaoImplementado(QStringLiteral("LeituraMemoriaFiscalSerial"));
}

void TVOZaECFClass::LeituraMFDSerial(const QDateTime&, const QDateTime&, QStringList&, TVOZaECFTipoDocumentoSet)
{
    ErroNaoImplementado(QStringLiteral("LeituraMFDSerial"));
}

void TVOZaECFClass::LeituraMFDSerial(int, int, QStringList&, TVOZaECFTipoDocumentoSet)
{
    ErroNaoImplementado(QStringLiteral("LeituraMFDSerial"));
}

void TVOZaECFClass::EspelhoMFD_DLL(const QDateTime&, const QDateTime&, const QByteArray&, TVOZaECFTipoDocumentoSet)
{
    ErroNaoImplementado(QStringLiteral("EspelhoMFD_DLL"));
}

void TVOZaECFClass::EspelhoMFD_DLL(int, int, const QByteArray&, TVOZaECFTipoDocumentoSet)
{
    ErroNaoImplementado(QStringLiteral("EspelhoMFD_DLL"));
}

void TVOZaECFClass::ArquivoMFD_DLL(const QDateTime&, const QDateTime&, const QByteArray&, TVOZaECFTipoDocumentoSet,
                                   TVOZaECFFinalizaArqMFD)
{
    ErroNaoImplementado(QStringLiteral("ArquivoMFD_DLL"));
}

void TVOZaECFClass::ArquivoMFD_DLL(int, int, const QByteArray&, TVOZaECFTipoDocumentoSet, TVOZaECFFinalizaArqMFD,
                                   TVOZaECFTipoContador)
{
    ErroNaoImplementado(QStringLiteral("ArquivoMFD_DLL"));
}

void TVOZaECFClass::ArquivoMF_Binario_DLL(const QByteArray&)
{
    ErroNaoImplementado(QStringLiteral("ArquivoMF_Binario_DLL"));
}

void TVOZaECFClass::ArquivoMFD_Binario_DLL(TVOZaECFTipoDownloadMFD, const QByteArray&, const QByteArray&,
                                           const QByteArray&)
{
    ErroNaoImplementado(QStringLiteral("ArquivoMFD_Binario_DLL"));
}

void TVOZaECFClass::IdentificaOperador(const QString&) {}

void TVOZaECFClass::IdentificaPAF(const QString&, const QString&)
{
    ErroNaoImplementado(QStringLiteral("IdentificaPAF"));
}

QByteArray TVOZaECFClass::RetornaInfoECF(const QString&)
{
    ErroNaoImplementado(QStringLiteral("RetornaInfoECF"));
}

bool TVOZaECFClass::DecodificaTexto(QChar, const QString&, QString&)
{
    ErroNaoImplementado(QStringLiteral("DecodificaTexto"));
}

void TVOZaECFClass::ProgramarBitmapPromocional(int, const QByteArray&, TVOZaAlinhamento)
{
    ErroNaoImplementado(QStringLiteral("ProgramarBitmapPromocional"));
}

QByteArray TVOZaECFClass::TraduzirTag(const QByteArray&)
{
    return {};
}

// The generic operations, built on the tables' lookups, the Z data and the component's own
// operations, are in VOZaECFClassGenericas.cpp.

void TVOZaECFClass::ErroRespostaInvalida(const QByteArray& Campo) const
{
    throw EVOZaECFSemResposta(QStringLiteral("Erro retornado pela Impressora: ") + fpModeloStr +
                              QStringLiteral("\n\nResposta inválida: ") + QString::fromLatin1(Campo));
}
