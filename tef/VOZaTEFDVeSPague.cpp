/*
 * Talks to a payment manager over a socket, with frames of named parameters. An operation opens a
 * session, sends its transaction (ExecutarTransacaoVS), answers the manager's questions until it
 * reports a result (ColetarRespostaVS, ColetarDadosVS), and then confirms or undoes it and closes
 * the session. TransmitirVS carries each exchange: m_reqVS goes out and m_respVS holds the latest
 * answer, so whatever is needed from an answer must be read before the next transmission. Return
 * codes below 2 let an operation go on; from 2 upward it is finished as not done.
 */
#include "VOZaTEFDVeSPague.h"

#include "VOZaTEFD.h"

#include <Relogio.h>
#include <TextoAnsi.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <algorithm>

// Sixteen bytes: four CR LF pairs followed by 2, 3, 2 and 1 tabs, that is 4 + 5 + 4 + 3. The
// length is given by hand and must be changed together with the text, or bytes are cut off or read
// past its end.
const QByteArray TVOZaTEFDVeSPague::TerminadorPadrao("\r\n\t\t\r\n\t\t\t\r\n\t\t\r\n\t", 16);

namespace {

const QString kColetaInformacao = QStringLiteral("automacao_coleta_informacao");

QString MensagemVS(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

// The frame as logged: the operator's typed answer masked.
QString FrameParaLogVS(const TVOZaTEFDVeSPagueCmd& ACmd)
{
    // The masking is done on a copy, so the real answer still goes out. The mask keeps the length:
    // "1234" is logged as "****".
    TVOZaTEFDVeSPagueCmd copia = ACmd;
    const QString digitado = copia.GetParamString(kColetaInformacao);
    if (!digitado.isEmpty())
        copia.AddParamString(kColetaInformacao, QString(digitado.size(), QLatin1Char('*')));
    return copia.Params.join(QStringLiteral("\r\n"));
}

// The ready-made "transacao_nsu" line of a cancellation or a settling; empty without an NSU.
QString LinhaNSU(const QString& ANSU)
{
    // An NSU of " 123 " gives transacao_nsu="123". The quotes are put in here because
    // ExecutarTransacaoVS appends the line to the frame as it stands.
    return ANSU.trimmed().isEmpty() ? QString()
                                    : QStringLiteral("transacao_nsu=\"") + ANSU.trimmed() + QLatin1Char('"');
}

// Splits at the first bar: "Venda|12" gives "Venda" with antes true and "12" with false. Without a
// bar the whole text is the first part and the second is empty.
QString ItemAntesDaBarra(const QString& s, bool antes)
{
    const qsizetype p = s.indexOf(QLatin1Char('|'));
    if (p < 0)
        return antes ? s : QString();
    return antes ? s.left(p) : s.mid(p + 1);
}

}  // namespace

// ---- the client: settings and connection -------------------------------------------------------------------

TVOZaTEFDVeSPague::TVOZaTEFDVeSPague(QObject* AOwner) : TVOZaTEFDClass(AOwner, TVOZaTEFDTipo::gpVeSPague)
{
    // The name is also part of the backup file pattern that VerificarTransacoesPendentesClass
    // looks for.
    SetName(QStringLiteral("VeSPague"));
    // The file names are emptied, as requests and answers travel over the socket.
    m_arqReq.clear();
    m_arqTmp.clear();
    m_arqResp.clear();
    m_arqSTS.clear();
    m_gpExeName.clear();
    SetTipo(TVOZaTEFDTipo::gpVeSPague);
    // ColetarRespostaVS casts Resp() to this type without a check, so the response object must
    // stay of this class.
    SetResp(std::make_unique<TVOZaTEFDRespVeSPague>());
}

TVOZaTEFDVeSPague::~TVOZaTEFDVeSPague()
{
    if (m_socket)
        m_socket->Fechar();
}

void TVOZaTEFDVeSPague::SetTimeOut(int v)
{
    // Setting the current value again returns before the range check; a different one must be at
    // least 100.
    if (v == m_timeOut)
        return;
    if (v < 100)
        throw EVOZaTEFDErro(QStringLiteral("Valor mínimo deve ser 100"));
    m_timeOut = v;
}

void TVOZaTEFDVeSPague::SetNumVias(int)
{
    // The number asked for is ignored: it is fixed at two copies.
    TVOZaTEFDClass::SetNumVias(2);
}

int TVOZaTEFDVeSPague::ConectarVS()
{
    // The socket is created once and reused. It is closed before connecting, so this can be called
    // with a connection open. Gives the socket's code, 0 for success, and leaves it to the caller
    // to raise an error.
    if (!m_socket)
        m_socket = std::make_unique<TVOZaTEFDSocketVS>();
    m_socket->Fechar();
    return m_socket->Conectar(m_enderecoIP, m_porta);
}

int TVOZaTEFDVeSPague::DesconectarVS()
{
    return m_socket ? m_socket->Fechar() : 0;
}

void TVOZaTEFDVeSPague::ErroConexao(const QString& ATitulo)
{
    // Reads the error from the socket as it is now, so it must be called after m_socket exists and
    // before another socket call replaces the error.
    throw EVOZaTEFDErro(ATitulo + QStringLiteral("\r\nEndereço: ") + m_enderecoIP + QStringLiteral("\r\nPorta: ") +
                        m_porta + QStringLiteral("\r\nErro: ") + QString::number(m_socket->UltimoErro()) +
                        QLatin1Char('-') + m_socket->TextoErro());
}

void TVOZaTEFDVeSPague::Enviar()
{
    GravaLog(QStringLiteral("TRANSMITINDO ->\r\n") + FrameParaLogVS(m_reqVS));
    int erro = m_socket->Enviar(m_reqVS.FrameEnvio());
    GravaLog(QStringLiteral("  TRANSMITIDO, (") + QString::number(erro) + QStringLiteral(") ") + m_socket->TextoErro() +
             QStringLiteral("\r\n"));
    // A broken connection gets one new attempt after a second's wait. The result of ConectarVS is
    // not looked at: the code of the second send decides, and a failure there ends in the
    // exception below.
    if (erro == IVOZaTEFDSocketVS::CodigoReset || erro == IVOZaTEFDSocketVS::CodigoNaoConectado) {
        GravaLog(QStringLiteral("** Tentando Re-conexao"));
        DesconectarVS();
        plat::Esperar(1000);
        ConectarVS();
        erro = m_socket->Enviar(m_reqVS.FrameEnvio());
    }
    if (erro != 0)
        ErroConexao(QStringLiteral("Erro ao Transmitir Comando para V&SPague"));
}

QString TVOZaTEFDVeSPague::MensagemResposta() const
{
    // A question and a final result carry their text in different parameters; the kind of the
    // latest answer decides which one is read.
    return m_respVS.GetParamString(m_respVS.IsColeta() ? QStringLiteral("automacao_coleta_mensagem")
                                                       : QStringLiteral("mensagem"));
}

void TVOZaTEFDVeSPague::TransmitirVS()
{
    // Sends m_reqVS and returns once m_respVS holds an answer the caller has to deal with.
    // Timeouts are not failures: they only give the host a chance to interrupt, and the wait has
    // no overall limit. An error code with a message, or a connection that cannot be used, leaves
    // as an exception.
    if (!m_socket)
        throw EVOZaTEFDErro(QStringLiteral("TEF ") + Name() + QStringLiteral(" não inicializado"));
    // Cleared before sending, so that a failed exchange does not leave the previous answer to be
    // taken for this one.
    m_respVS.Clear();
    Enviar();
    bool interromper = false;
    bool reenviado = false;
    for (;;) {
        GravaLog(QStringLiteral("Aguardando Resposta do V&SPague"));
        QByteArray frame;
        const int erro = m_socket->Receber(m_timeOut, Terminador, TamanhoMaximoResposta, frame);
        if (erro == 0) {
            m_respVS.SetFrameEnvio(frame);
            GravaLog(QStringLiteral("<- RECEBIDO\r\n") + FrameParaLogVS(m_respVS));
            const int retorno = m_respVS.Retorno();
            // Code 2 asks for the same request under the manager's own sequence: if 7 was sent and
            // the answer says 4, the request goes again as 4 and the wait resumes.
            if (retorno == 2) {
                m_reqVS.SetSequencial(m_respVS.Sequencial());
                Enviar();
                continue;
            }
            QString mensagem = MensagemResposta();
            if (retorno == 5 && mensagem.isEmpty())
                mensagem = QStringLiteral("Parâmetros insuficientes ou inválidos");
            else if (retorno == 8 && mensagem.isEmpty())
                mensagem = QStringLiteral("Tempo limite de espera excedido");
            // Codes 5 and 8 throw even without a message, as a default text was filled in above.
            // Codes 0, 1, 3 and 9 do not throw, whatever their message. Others throw if they bring
            // one: 4 with a text is an exception, 4 without it returns and the caller must check
            // Retorno().
            const bool erroRetorno = retorno == 5 || retorno == 8 ||
                                     (retorno != 0 && retorno != 1 && retorno != 3 && retorno != 9 && !mensagem.isEmpty());
            if (erroRetorno)
                throw EVOZaTEFDSTSInvalido(mensagem);
            return;
        }
        GravaLog(QStringLiteral("<- ERRO, (") + QString::number(erro) + QStringLiteral(") ") + m_socket->TextoErro());
        if ((erro == IVOZaTEFDSocketVS::CodigoReset || erro == IVOZaTEFDSocketVS::CodigoNaoConectado) && !reenviado) {
            // The manager dropped the connection after taking the request: it is sent once more on
            // a new one (as a send that finds the connection broken).
            reenviado = true;
            // The socket is used directly here, since Enviar would make a reconnection of its own.
            // The reenviado flag allows this once per call; a second drop is reported as an error.
            GravaLog(QStringLiteral("** Tentando Re-conexao"));
            DesconectarVS();
            plat::Esperar(1000);
            ConectarVS();
            if (m_socket->Enviar(m_reqVS.FrameEnvio()) != 0)
                ErroConexao(QStringLiteral("Erro ao Transmitir Comando para V&SPague"));
            continue;
        }
        // Past this test the error is a timeout, and the loop goes on waiting.
        if (erro != IVOZaTEFDSocketVS::CodigoTempoEsgotado) {
            if (erro == IVOZaTEFDSocketVS::CodigoExcesso) {
                // What follows on the wire belongs to the refused answer: the connection is closed.
                const QString texto = m_socket->TextoErro();
                DesconectarVS();
                throw EVOZaTEFDErro(QStringLiteral("Erro ao Receber resposta do V&SPague\r\nEndereço: ") + m_enderecoIP +
                                    QStringLiteral("\r\nPorta: ") + m_porta + QStringLiteral("\r\nErro: ") +
                                    QString::number(erro) + QLatin1Char('-') + texto);
            }
            ErroConexao(QStringLiteral("Erro ao Receber resposta do V&SPague"));
        }
        // Asked after each timeout, so m_timeOut also sets how soon an interruption can be
        // noticed.
        if (Componente()->OnAguardaResp)
            Componente()->OnAguardaResp(QStringLiteral("23"), 0, interromper);
        if (interromper) {
            // The interruption is sent to the manager as a collection frame with code 9 and the
            // next sequence, 13 after 12. The sequence is read before Clear empties the frame. The
            // loop then keeps waiting, since the manager still has to answer, and the flag is
            // reset so that one request to stop sends one frame.
            interromper = false;
            GravaLog(QStringLiteral("** Interrompido pelo usuário **"));
            const int proximo = m_reqVS.Sequencial() + 1;
            m_reqVS.Clear();
            m_reqVS.SetIsColeta(true);
            m_reqVS.SetSequencial(proximo);
            m_reqVS.SetRetorno(9);
            Enviar();
        }
    }
}

// ---- sessions --------------------------------------------------------------------------------------------

void TVOZaTEFDVeSPague::IniciarSessaoVS()
{
    // A session is open when the manager answers code 1 and names the same service; other answers
    // are retried up to TentativasMaximas. The last message that was not empty becomes the error
    // text. An exception from TransmitirVS ends the attempts at once.
    QString ultima;
    for (int tentativa = 0; tentativa < TentativasMaximas; ++tentativa) {
        m_reqVS.SetServico(QStringLiteral("iniciar"));
        m_reqVS.AddParamString(QStringLiteral("aplicacao"), Aplicacao);
        m_reqVS.AddParamString(QStringLiteral("versao"), AplicacaoVersao);
        TransmitirVS();
        const int seqGP = m_respVS.Sequencial();
        // The manager's sequence is taken over when it is behind ours: with 9 sent and 4 answered,
        // numbering goes on from 4. Zero or a higher number is ignored.
        if (seqGP > 0 && seqGP < m_reqVS.Sequencial())
            m_reqVS.SetSequencial(seqGP);
        if (m_respVS.Retorno() == 1 && m_respVS.Servico() == QLatin1String("iniciar"))
            return;
        if (!MensagemResposta().isEmpty())
            ultima = MensagemResposta();
    }
    throw EVOZaTEFDErro(!ultima.isEmpty() ? ultima
                                          : QStringLiteral("V&SPague não respondeu ao serviço %1").arg(QStringLiteral("iniciar")));
}

void TVOZaTEFDVeSPague::FinalizarSessaoVS()
{
    // A single attempt, whose result code is left in m_respVS; FinalizarRequisicao is the one that
    // checks it and repeats.
    m_reqVS.SetServico(QStringLiteral("finalizar"));
    TransmitirVS();
    const int seqGP = m_respVS.Sequencial();
    if (seqGP > 0 && seqGP < m_reqVS.Sequencial())
        m_reqVS.SetSequencial(seqGP);
}

void TVOZaTEFDVeSPague::Inicializar()
{
    if (Inicializado())
        return;
    // Both handlers are required up front because ColetarDadosVS calls them without testing, in
    // the middle of a transaction.
    if (!OnExibeMenu)
        throw EVOZaTEFDErro(QStringLiteral("Evento \"OnExibeMenu\" não programado"));
    if (!OnObtemCampo)
        throw EVOZaTEFDErro(QStringLiteral("Evento \"OnObtemCampo\" não programado"));
    int erro = ConectarVS();
    // Only a refused connection leads to starting the program, and only with automatic activation
    // on and both program and parameters set.
    if (erro == IVOZaTEFDSocketVS::CodigoRecusado && AutoAtivarGP() && !m_gpExeName.isEmpty() && !GPExeParams.isEmpty()) {
        AtivarGP();
        // Up to ten attempts a second apart. The loop also stops on a different error, which is
        // then reported below like any other.
        for (int tentativa = 0; tentativa < 10 && erro == IVOZaTEFDSocketVS::CodigoRecusado; ++tentativa) {
            plat::Esperar(1000);
            GravaLog(QStringLiteral("Tentativa de conexão ") + QString::number(tentativa));
            DesconectarVS();
            erro = ConectarVS();
        }
    }
    if (erro != 0)
        ErroConexao(QStringLiteral("Erro ao conectar no V&SPague"));
    GravaLog(Name() + QStringLiteral(" Inicializado VeSPague"));
    IniciarSessaoVS();
    // Pending transactions are settled before the client is marked as initialised: if this or the
    // session fails, VerificaAtivo runs the whole initialisation again next time.
    VerificarTransacoesPendentesClass(true);
    MarcarInicializado(true);
}

void TVOZaTEFDVeSPague::DesInicializar()
{
    DesconectarVS();
    TVOZaTEFDClass::DesInicializar();
}

void TVOZaTEFDVeSPague::AtivarGP()
{
    if (m_gpExeName.isEmpty())
        throw EVOZaTEFDErro(QStringLiteral("Linha de comando de execuçao do V&SPague Cliente não definida"));
    if (GPExeParams.trimmed().isEmpty())
        throw EVOZaTEFDErro(QStringLiteral("Parametros de Execução para o V&SPague Cliente não informados\r\n"
                                           "Especifique: IPSerividor Porta  Exemplo:\r\n127.0.0.1 60906"));
    // The path is checked before launching so that the error can name the program.
    const QFileInfo programa(VOZaTEFDCaminhoLocal(m_gpExeName));
    if (!programa.isFile() || !programa.isExecutable())
        throw EVOZaTEFDErro(QStringLiteral("Programa do V&SPague Cliente não encontrado: %1").arg(m_gpExeName));
    GravaLog(QStringLiteral("Ativando V&SPague Client: ") + m_gpExeName + QLatin1Char(' ') + GPExeParams);
    // The parameters are split into arguments: no shell reads them.
    if (!QProcess::startDetached(programa.absoluteFilePath(), QProcess::splitCommand(GPExeParams)))
        throw EVOZaTEFDErro(QStringLiteral("Não foi possível iniciar o V&SPague Cliente: %1").arg(m_gpExeName));
    // startDetached does not wait for the program to be ready, hence the pause; Inicializar's
    // repeated attempts cover a slower start. The focus is then brought back to the application.
    plat::Esperar(2000);
    Componente()->RestaurarFocoAplicacao();
}

void TVOZaTEFDVeSPague::VerificaAtivo()
{
    // A client not yet initialised goes through the full Inicializar, connection and session
    // included, in place of the base class's check.
    if (Inicializado())
        TVOZaTEFDClass::VerificaAtivo();
    else
        Inicializar();
}

// ---- the collection dialogue ---------------------------------------------------------------------------------

void TVOZaTEFDVeSPague::ColetarDadosVS()
{
    // Answers borrow the manager's step numbers, so the sequence found on entry is put back at the
    // end, on exceptions too; the following command continues from it.
    const int seqEntrada = m_reqVS.Sequencial();
    const auto restaurar = qScopeGuard([&] {
        m_reqVS.Clear();
        m_reqVS.SetSequencial(seqEntrada);
    });
    // Answers are kept as "step=text", for example "5=100.00", so that the confirmation questions
    // can quote them. The equals sign in the prefix keeps step 1 from matching "13=". A step
    // without an answer gives an empty text.
    QStringList respostas;
    const auto resposta = [&](int passo) {
        const QString prefixo = QString::number(passo) + QLatin1Char('=');
        for (const QString& r : respostas)
            if (r.startsWith(prefixo))
                return r.mid(prefixo.size());
        return QString();
    };
    bool confirmado = false;
    TVOZaTEFD* tefd = Componente();
    // Goes on while the manager asks with code 0; the answer that ends the loop stays in m_respVS
    // for the caller.
    while (m_respVS.IsColeta() && m_respVS.Retorno() == 0) {
        QString mensagem = m_respVS.GetParamString(QStringLiteral("automacao_coleta_mensagem"));
        const QString mascara = m_respVS.GetParamString(QStringLiteral("automacao_coleta_mascara"));
        const QString tipoTexto = m_respVS.GetParamString(QStringLiteral("automacao_coleta_tipo"));
        // No type gives a space, meaning a message to show with nothing to type.
        const char tipo = tipoTexto.isEmpty() ? ' ' : plat::TextoParaAnsi(tipoTexto.left(1)).at(0);
        const QStringList opcoes = m_respVS.GetParamStrings(QStringLiteral("automacao_coleta_opcao"));
        QString video = m_respVS.GetParamString(QStringLiteral("automacao_coleta_video_mensagem"));
        video.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        const QStringList memo = video.isEmpty() ? QStringList() : video.split(QLatin1Char('\n'));
        QString informacao;
        bool cancelado = false;

        // In a cancellation the operator is asked before the manager goes on to authorise it;
        // confirmado makes sure the question comes once per dialogue. Steps 3, 5 and 4 supply
        // date, amount and document. On "no" the message is emptied so that it is not displayed,
        // and code 9 is prepared. Otherwise the backup is switched off until ProcessarResposta
        // restores it.
        if (m_cancelandoTransacao && !confirmado && mensagem.toUpper().contains(QStringLiteral("SOLICITANDO"))) {
            confirmado = true;
            const int r = tefd->DoExibeMsg(TVOZaTEFDOperacaoMensagem::opmYesNo,
                                           QStringLiteral("Data da Venda: ") + resposta(3) +
                                               QStringLiteral("\r\nValor da Venda: ") + resposta(5) +
                                               QStringLiteral("\r\nDocto: ") + resposta(4) +
                                               QStringLiteral("\r\n\r\nConfirma o cancelamento desta transação?"));
            if (r == VOZaTEFDModal::mrNo) {
                mensagem.clear();
                cancelado = true;
            } else {
                SetSalvarArquivoBackup(false);
            }
        }

        // The number of options chooses the way to ask: none is a message or typed entry, one is
        // answered without asking, the pair Sim and Não becomes a yes/no question, and anything
        // else is a menu.
        if (opcoes.isEmpty()) {
            if (tipo == ' ') {
                if (!mensagem.isEmpty())
                    tefd->DoExibeMsg(TVOZaTEFDOperacaoMensagem::opmExibirMsgOperador, mensagem);
            } else {
                bool digitado = false;
                // ColetarRespostaVS holds mouse and keyboard blocked during the dialogue; they are
                // released just for the entry.
                tefd->BloquearMouseTeclado(false);
                OnObtemCampo(mensagem, mascara, tipo, informacao, digitado);
                tefd->BloquearMouseTeclado(true);
                cancelado = !digitado;
            }
        } else if (opcoes.size() == 1) {
            informacao = opcoes.first();
        } else if (opcoes.size() == 2 && opcoes[0] == u"Sim" && opcoes[1] == u"Não") {
            const int r = tefd->DoExibeMsg(TVOZaTEFDOperacaoMensagem::opmYesNo, mensagem);
            if (r == VOZaTEFDModal::mrYes)
                informacao = QStringLiteral("Sim");
            else if (r == VOZaTEFDModal::mrNo)
                informacao = QStringLiteral("Não");
            else
                cancelado = true;
        } else {
            int item = -1;
            tefd->BloquearMouseTeclado(false);
            OnExibeMenu(mensagem, opcoes, memo, item);
            tefd->BloquearMouseTeclado(true);
            // An index left at -1 or outside the list counts as giving up.
            if (item >= 0 && item < opcoes.size())
                informacao = opcoes[item];
            else
                cancelado = true;
        }

        // The reply must carry the step of the question, so the number is taken from the answer
        // and not counted here. The request is cleared first, or parameters of the previous reply
        // would go along.
        const int passo = m_respVS.Sequencial();
        m_reqVS.Clear();
        m_reqVS.SetIsColeta(true);
        m_reqVS.SetSequencial(passo);
        // An empty answer adds no parameter and is not kept. Type N is sent as a number, other
        // types as text.
        if (!informacao.isEmpty()) {
            if (tipo == 'N')
                m_reqVS.AddParamDouble(kColetaInformacao, TVOZaTEFDVeSPagueCmd::TextoParaValor(informacao));
            else
                m_reqVS.AddParamString(kColetaInformacao, informacao);
            respostas << QString::asprintf("%d=", passo) + informacao;
        }

        // Asked after the answer has been stored, so that the amount just typed can be quoted if
        // it is step 7. This covers the dialogue that asks for a partial amount; confirmado
        // prevents a second question after the one above.
        if (m_cancelandoTransacao && !confirmado && mensagem.toUpper() == u"VALOR CANCELAMENTO") {
            confirmado = true;
            const int r = tefd->DoExibeMsg(TVOZaTEFDOperacaoMensagem::opmYesNo,
                                           QStringLiteral("Data da Venda: ") + resposta(3) +
                                               QStringLiteral("\r\nValor da Venda: ") + resposta(5) +
                                               QStringLiteral("\r\nValor a Cancelar: ") + resposta(7) +
                                               QStringLiteral("\r\nDocto: ") + resposta(4) +
                                               QStringLiteral("\r\n\r\nConfirma o cancelamento desta transação?"));
            if (r == VOZaTEFDModal::mrNo)
                cancelado = true;
            else
                SetSalvarArquivoBackup(false);
        }
        // Code 9 tells the manager the operator gave up, 0 that the dialogue goes on. Its
        // reaction, the next question or the end, is read by the loop condition.
        m_reqVS.SetRetorno(cancelado ? 9 : 0);
        TransmitirVS();
    }
}

// ---- the operations ------------------------------------------------------------------------------------------

int TVOZaTEFDVeSPague::ExecutarTransacaoVS(const QString& ATransacao, const QString& AHeader,
                                           const plat::Decimal& AValor, QString ADocumento, const QString& AExtra)
{
    // Checked before anything is sent: a second transaction would overwrite the m_reqVS and
    // m_respVS of one still in its dialogue.
    if (AguardandoResposta())
        throw EVOZaTEFDErro(QStringLiteral("Requisição anterior não concluida"));
    // Set anew for each transaction, as it steers the confirmation questions in ColetarDadosVS and
    // the early CNF in ProcessarResposta.
    m_cancelandoTransacao = ATransacao.toUpper() == u"ADMINISTRACAO CANCELAR";
    IniciarSessaoVS();
    m_reqVS.SetServico(QStringLiteral("executar"));
    m_reqVS.AddParamString(QStringLiteral("transacao"), ATransacao);
    // A zero amount is left out, and the manager can then ask for it in the dialogue.
    if (AValor > plat::Decimal())
        m_reqVS.AddParamDouble(QStringLiteral("transacao_valor"), AValor);
    if (!TransacaoOpcao.isEmpty())
        m_reqVS.AddParamString(QStringLiteral("transacao_opcao"), TransacaoOpcao);
    m_reqVS.AddParamInteger(QStringLiteral("transacao_valor_ajuste"), 0);
    if (!AExtra.isEmpty())
        m_reqVS.Params.append(AExtra);
    TransmitirVS();
    Resp()->Clear();
    const int retorno = m_respVS.Retorno();
    // Returns before Req() and the response content are filled, so the caller must finish the
    // session and not process a response.
    if (retorno >= 2)
        return retorno;
    if (ADocumento.isEmpty())
        ADocumento = QString::number(IDSeq());
    const int seq = m_reqVS.Sequencial();
    TVOZaTEFDArquivo* c = Resp()->Conteudo();
    // The request's own data are recorded under 899, the amount without its decimal point: 12.34
    // becomes "1234".
    c->GravaInformacao(899, 100, AHeader);
    c->GravaInformacao(899, 101, QString::number(seq));
    c->GravaInformacao(899, 102, ADocumento);
    c->GravaInformacao(899, 103, (AValor * plat::Decimal::deTexto(u"100")).arredondado(0, plat::Decimal::Arredondamento::MeioParaCima).paraTexto());
    // Field 27 joins transaction and sequence with a bar, for example "Venda|12"; ConfirmarVS
    // takes apart a text of this shape to confirm or undo.
    c->GravaInformacao(27, 0, ATransacao + QLatin1Char('|') + QString::number(seq));
    Resp()->TipoGP = TVOZaTEFDTipo::gpVeSPague;
    Req()->Clear();
    Req()->SetHeader(AHeader);
    Req()->SetID(seq);
    Req()->SetDocumentoVinculado(ADocumento);
    Req()->SetValorTotal(AValor);
    return retorno;
}

int TVOZaTEFDVeSPague::ColetarRespostaVS()
{
    SetAguardandoResposta(true);
    Componente()->BloquearMouseTeclado(true);
    // Releases the waiting flag and the input block on every way out. The exception is caught
    // inside because one leaving a guard's destructor would end the program.
    const auto fim = qScopeGuard([&] {
        SetAguardandoResposta(false);
        try {
            Componente()->BloquearMouseTeclado(false);
        } catch (const std::exception& e) {
            GravaLog(Name() + QStringLiteral(" ColetarRespostaVS: ") + MensagemVS(e));
        }
    });
    // Without a question the transaction was already settled in its first answer, and that answer
    // is recorded directly.
    if (m_respVS.IsColeta())
        ColetarDadosVS();
    const int retorno = m_respVS.Retorno();
    if (retorno >= 2)
        return retorno;
    auto* resp = static_cast<TVOZaTEFDRespVeSPague*>(Resp());
    resp->Conteudo()->GravaInformacao(899, 101, QString::number(m_respVS.Sequencial()));
    bool comprovante = false;
    // Each line is split at its first equals sign, so a value may contain others. The frame's
    // control parameters are skipped, as they do not describe the transaction.
    for (const QString& linha : m_respVS.Params) {
        const qsizetype p = linha.indexOf(QLatin1Char('='));
        if (p < 0)
            continue;
        const QString nome = linha.left(p).trimmed();
        if (nome.startsWith(QLatin1String("transacao_comprovante_")))
            comprovante = true;
        if (nome == u"retorno" || nome == u"sequencial" || nome == u"servico")
            continue;
        resp->GravaInformacao(nome, linha.mid(p + 1));
    }
    // Code 1 with a receipt is a transaction already concluded. Field 27 is emptied because CNF
    // and NCN, given an empty finalisation, just close the session and send no confirmation.
    if (comprovante && retorno == 1)
        resp->Conteudo()->GravaInformacao(27, 0, QString());
    resp->ConteudoToProperty();
    return retorno;
}

void TVOZaTEFDVeSPague::FinalizarRequisicao()
{
    // The manager may still be in the middle of a question, which has to be brought to an end
    // before the session can be closed.
    if (m_respVS.IsColeta() && m_respVS.Retorno() == 0)
        ColetarDadosVS();
    // Kept before the loop, as closing the session overwrites m_respVS; it is shown at the end,
    // once the manager has released the transaction.
    const QString mensagem = MensagemResposta();
    QString ultima;
    bool feito = false;
    for (int tentativa = 0; tentativa < TentativasMaximas && !feito; ++tentativa) {
        // An exception counts as a failed attempt and its text is remembered, so a passing
        // communication error does not stop the remaining attempts.
        try {
            FinalizarSessaoVS();
            feito = m_respVS.Retorno() == 1;
            if (!feito && !MensagemResposta().isEmpty())
                ultima = MensagemResposta();
        } catch (const std::exception& e) {
            GravaLog(Name() + QStringLiteral(" FinalizarRequisicao: ") + MensagemVS(e));
            ultima = MensagemVS(e);
        }
    }
    if (!feito)
        throw EVOZaTEFDErro(!ultima.isEmpty() ? ultima
                                              : QStringLiteral("V&SPague não respondeu ao serviço %1").arg(QStringLiteral("finalizar")));
    if (!mensagem.isEmpty())
        Componente()->DoExibeMsg(TVOZaTEFDOperacaoMensagem::opmOK, mensagem);
}

void TVOZaTEFDVeSPague::ATV()
{
    // Opening and closing an empty session shows that the manager answers; a failure comes out as
    // an exception.
    IniciarSessaoVS();
    FinalizarSessaoVS();
}

bool TVOZaTEFDVeSPague::ADM()
{
    // The frames are emptied at the end; the request keeps its sequence for the next command.
    const auto limpar = qScopeGuard([&] {
        m_reqVS.Params.clear();
        m_reqVS.SetIsColeta(false);
        m_respVS.Clear();
    });
    // A transaction set beforehand skips the query and the menu.
    QString transacao = TransacaoADM.trimmed();
    if (transacao.isEmpty()) {
        IniciarSessaoVS();
        m_reqVS.SetServico(QStringLiteral("consultar"));
        TransmitirVS();
        if (m_respVS.Retorno() == 1) {
            QStringList opcoes;
            // Transactions beginning with Cartao or Cheque are kept out of this menu; the
            // comparison uses the first six letters, so "Cartao Vender" is left out.
            for (const QString& t : m_respVS.GetParamStrings(QStringLiteral("mensagem")))
                if (!QStringLiteral("Cartao|Cheque").contains(t.left(6)))
                    opcoes << t;
            std::sort(opcoes.begin(), opcoes.end());
            if (!opcoes.isEmpty()) {
                int item = -1;
                Componente()->BloquearMouseTeclado(false);
                OnExibeMenu(QStringLiteral("Escolha a Transação"), opcoes, QStringList(), item);
                if (item >= 0 && item < opcoes.size())
                    transacao = opcoes[item];
            }
        }
    }
    // With nothing chosen or offered no transaction is sent, and this counts as done.
    if (transacao.isEmpty())
        return true;
    int retorno = ExecutarTransacaoVS(transacao, QStringLiteral("ADM"), plat::Decimal(), QString(), QString());
    // A transaction the manager refused at once started no request: it is only finished.
    if (retorno >= 2) {
        FinalizarRequisicao();
        return false;
    }
    // The code is held in a local variable because ProcessarResposta can close the session and so
    // replace m_respVS. The response is processed even for a dialogue that ended in refusal, which
    // closes its session there.
    retorno = ColetarRespostaVS();
    ProcessarResposta();
    return retorno < 2;
}

bool TVOZaTEFDVeSPague::PagamentoVS(const QString& ATransacao, const QString& AHeader, const plat::Decimal& AValor,
                                    const QString& AIndiceFPG_ECF, const QString& ADocumentoVinculado)
{
    VerificarTransacaoPagamento(AValor);
    int retorno = ExecutarTransacaoVS(ATransacao, AHeader, AValor, ADocumentoVinculado, QString());
    // Also a transaction done at once (code 1) has its answer's data recorded.
    if (retorno < 2)
        retorno = ColetarRespostaVS();
    // Covers both a refusal at the start and one reached in the dialogue; either way the session
    // is closed and no payment is registered.
    if (retorno > 1) {
        FinalizarRequisicao();
        return false;
    }
    return ProcessarRespostaPagamento(AIndiceFPG_ECF, AValor);
}

bool TVOZaTEFDVeSPague::CRT(const plat::Decimal& AValor, const QString& AIndiceFPG_ECF,
                            const QString& ADocumentoVinculado, int)
{
    return PagamentoVS(TransacaoCRT, QStringLiteral("CRT"), AValor, AIndiceFPG_ECF, ADocumentoVinculado);
}

bool TVOZaTEFDVeSPague::CHQ(const plat::Decimal& AValor, const QString& AIndiceFPG_ECF,
                            const QString& ADocumentoVinculado, const QString&, QChar, const QString&, const QDate&,
                            const QString&, const QString&, const QString&, const QString&, const QString&,
                            const QString&, const QString&, const QString&)
{
    // The cheque's details are not passed on: the transaction goes with its amount and document,
    // as in CRT.
    return PagamentoVS(TransacaoCHQ, QStringLiteral("CHQ"), AValor, AIndiceFPG_ECF, ADocumentoVinculado);
}

bool TVOZaTEFDVeSPague::CNC(const QString&, const QString& ANSU, const QDateTime&, const plat::Decimal& AValor)
{
    // The NSU travels as an extra parameter; date and network are not sent.
    const QString extra = LinhaNSU(ANSU);
    int retorno = ExecutarTransacaoVS(TransacaoCNC, QStringLiteral("CNC"), AValor, QString(), extra);
    if (retorno >= 2) {
        FinalizarRequisicao();
        return false;
    }
    // Also a transaction done at once (code 1) has its answer's data recorded.
    if (retorno < 2)
        retorno = ColetarRespostaVS();
    ProcessarResposta();
    return retorno < 2;
}

void TVOZaTEFDVeSPague::ConfirmarVS(const QString& AFinalizacao, int ARetorno)
{
    // With "Venda|12" the transaction is "Venda" and the sequence 12, the one it was carried out
    // under, so the manager can find it. A missing or invalid number becomes 0. ARetorno is 0 to
    // confirm and 9 to undo.
    const QString transacao = ItemAntesDaBarra(AFinalizacao, true);
    bool ok = false;
    int seq = ItemAntesDaBarra(AFinalizacao, false).trimmed().toInt(&ok);
    if (!ok)
        seq = 0;
    m_reqVS.SetServico(QStringLiteral("executar"));
    m_reqVS.AddParamString(QStringLiteral("transacao"), transacao);
    m_reqVS.SetRetorno(ARetorno);
    m_reqVS.SetSequencial(seq);
    TransmitirVS();
}

void TVOZaTEFDVeSPague::CNF(const QString&, const QString&, const QString& AFinalizacao, const QString&)
{
    // An empty finalisation means there is nothing to confirm, and the session is simply closed.
    if (!AFinalizacao.isEmpty())
        ConfirmarVS(AFinalizacao, 0);
    FinalizarRequisicao();
}

void TVOZaTEFDVeSPague::NCN(const QString&, const QString& ANSU, const QString& AFinalizacao,
                            const plat::Decimal& AValor, const QString&)
{
    if (AFinalizacao.isEmpty()) {
        FinalizarRequisicao();
        return;
    }
    try {
        ConfirmarVS(AFinalizacao, 9);
        FinalizarRequisicao();
    } catch (const EVOZaTEFDErro&) {
        // Code 5 says the manager did not accept the undo in this form; the transaction is then
        // settled through the pending-transactions operation. Other failures go on to the caller.
        if (m_respVS.Retorno() != 5)
            throw;
        DesfazerPendenteVS(ANSU, AValor);
    }
}

void TVOZaTEFDVeSPague::DesfazerPendenteVS(const QString& ANSU, const plat::Decimal& AValor)
{
    const QString extra = LinhaNSU(ANSU);
    if (TemPendencias)
        TransacaoOpcao = QStringLiteral("Confirmar");
    const int retorno = ExecutarTransacaoVS(TransacaoPendente, QStringLiteral("ADM"), AValor, QString(), extra);
    // A refusal at the start has no dialogue to go through.
    if (retorno < 2)
        ColetarRespostaVS();
    if (TemPendencias) {
        // Lowered before closing the session, so an exception there does not leave the flag set
        // for the next undo.
        TemPendencias = false;
        FinalizarComMensagemVS();
    } else {
        ProcessarResposta();
    }
}

void TVOZaTEFDVeSPague::FinalizarComMensagemVS()
{
    // Read before FinalizarRequisicao, which replaces the answer. Code 9, a dialogue given up, is
    // raised after the session is closed, so the caller learns that the pending transaction is
    // still to be settled.
    const int retorno = m_respVS.Retorno();
    FinalizarRequisicao();
    if (retorno == 9)
        throw EVOZaTEFDErro(QStringLiteral("A operação de desfazimento será reiniciada."));
}

bool TVOZaTEFDVeSPague::PRE(const plat::Decimal&, const QString&, int)
{
    throw EVOZaTEFDErro(QStringLiteral("Operação não suportada por este gerenciador"));
}

bool TVOZaTEFDVeSPague::CDP(const QString&, QString&)
{
    throw EVOZaTEFDErro(QStringLiteral("Operação não suportada por este gerenciador"));
}

void TVOZaTEFDVeSPague::ProcessarResposta()
{
    VerificarRequisicaoIniciada();
    TVOZaTEFD* tefd = Componente();
    // A confirmed cancellation's dialogue turned the backup off for its receipts; it is on again
    // afterwards in every case, also when there were none to print.
    const auto backup = qScopeGuard([&] { SetSalvarArquivoBackup(true); });
    GravaLog(tefd->Name() + QStringLiteral(" ProcessarResposta: ") + Req()->Header());
    tefd->SetEstadoResp(TVOZaTEFDRespEstado::respProcessando);
    // Without a receipt there is nothing to print or keep pending: the operator's text is shown
    // and the session closed.
    if (Resp()->QtdLinhasComprovante <= 0) {
        if (!Resp()->TextoEspecialOperador.isEmpty())
            tefd->DoExibeMsg(TVOZaTEFDOperacaoMensagem::opmOK, Resp()->TextoEspecialOperador);
        FinalizarRequisicao();
        return;
    }
    TVOZaTEFDRespostasPendentes* pendentes = tefd->RespostasPendentes();
    // The list holds a copy for the printing and the handler below, and is emptied on every way
    // out, so this response does not mix with later payments.
    const auto limpar = qScopeGuard([&] { pendentes->Clear(); });
    auto copia = std::make_unique<TVOZaTEFDRespVeSPague>();
    copia->Assign(*Resp());
    pendentes->Add(std::move(copia));
    // A cancellation is confirmed to the manager before its receipt is printed, so a printing
    // problem cannot leave it unconfirmed.
    if (m_cancelandoTransacao)
        tefd->CNF(Resp()->Rede, Resp()->NSU, Resp()->Finalizacao, Resp()->DocumentoVinculado);
    ImprimirRelatorio();
    if (tefd->OnDepoisConfirmarTransacoes)
        tefd->OnDepoisConfirmarTransacoes(pendentes);
}

bool TVOZaTEFDVeSPague::ProcessarRespostaPagamento(const QString& AIndiceFPG_ECF, const plat::Decimal& AValor)
{
    TVOZaTEFD* tefd = Componente();
    Resp()->SetIndiceFPG_ECF(AIndiceFPG_ECF);
    QString arqBackup;
    // Done before the ECF is involved, so the response is already copied if registering the
    // payment fails.
    CopiarResposta(arqBackup);
    TVOZaTEFDRespostasPendentes* pendentes = tefd->RespostasPendentes();
    auto novo = std::make_unique<TVOZaTEFDRespVeSPague>();
    novo->Assign(*Resp());
    // The pointer is taken before the move; the list then owns the object, so it may be used only
    // while the entry is still there.
    TVOZaTEFDResp* copia = novo.get();
    pendentes->Add(std::move(novo));
    if (tefd->AutoEfetuarPagamento()) {
        bool registrado = false;
        // Repeats until the ECF accepts the payment or the operator declines another attempt.
        // Declining cancels the coupon; a failure of that is just logged, since the transaction
        // must be undone below all the same.
        for (;;) {
            try {
                tefd->ECFPagamento(AIndiceFPG_ECF, AValor);
                // Reached only once the ECF has accepted, so a repeated attempt does not deduct
                // twice: 100.00 less a payment of 30.00 leaves 70.00.
                pendentes->SaldoAPagar =
                    (pendentes->SaldoAPagar - AValor).arredondado(2, plat::Decimal::Arredondamento::MeioParaCima);
                copia->SetOrdemPagamento(pendentes->Count() + 1);
                registrado = true;
                break;
            } catch (const EVOZaTEFDECF& e) {
                GravaLog(Name() + QStringLiteral(" ProcessarRespostaPagamento: ") + e.mensagem());
                if (tefd->DoExibeMsg(TVOZaTEFDOperacaoMensagem::opmYesNo,
                                     QStringLiteral("Impressora não responde\r\nDeseja imprimir novamente ?")) ==
                    VOZaTEFDModal::mrYes)
                    continue;
                try {
                    tefd->ComandarECF(TVOZaTEFDOperacaoECF::opeCancelaCupom);
                } catch (const std::exception& e2) {
                    GravaLog(Name() + QStringLiteral(" ProcessarRespostaPagamento: ") + MensagemVS(e2));
                }
                break;
            }
        }
        // Undone: the payment is not reported as approved (as the file-exchange clients do).
        if (!registrado) {
            tefd->CancelarTransacoesPendentes();
            return false;
        }
    }
    // With the total covered and automatic closing on, the coupon is closed before the receipts
    // are printed; with a balance left, further payments can follow.
    if (pendentes->SaldoRestante() <= plat::Decimal() && tefd->AutoFinalizarCupom()) {
        tefd->FinalizarCupom(false);
        tefd->ImprimirTransacoesPendentes();
    }
    return true;
}

void TVOZaTEFDVeSPague::VerificarTransacoesPendentesClass(bool)
{
    TVOZaTEFD* tefd = Componente();
    // If the ECF's state cannot be read, O stands in. It is one of the letters tested below, so an
    // unreachable ECF leads to undoing and not to confirming.
    QChar estado = QLatin1Char('O');
    try {
        estado = tefd->EstadoECF();
    } catch (const std::exception& e) {
        GravaLog(Name() + QStringLiteral(" VerificarTransacoesPendentesClass: ") + MensagemVS(e));
    }
    if (QStringLiteral("NOPV").contains(estado)) {
        const QDir pasta(VOZaTEFDCaminhoLocal(tefd->PathBackup()));
        // Backup files left in the folder are the sign of unsettled transactions; without them
        // nothing is shown or cancelled.
        if (!pasta.entryList({QStringLiteral("VOZa_") + Name() + QStringLiteral("_*.tef")}, QDir::Files).isEmpty()) {
            tefd->DoExibeMsg(TVOZaTEFDOperacaoMensagem::opmOK,
                             QStringLiteral("Há pelo menos uma transação PENDENTE.\r\n"
                                            "Favor realizar o DESFAZIMENTO no menu Administrativo -> pedende.\r\n"
                                            "Cancelar o cupom fiscal!"));
            CancelarTransacoesPendentesClass();
        }
    } else {
        // In the other states the pending transactions are confirmed and their receipts printed
        // again.
        ConfirmarEReimprimirTransacoesPendentes();
    }
}
