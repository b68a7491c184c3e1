/*
 * Talks to a payment manager through files in a shared folder and keeps each card transaction
 * recoverable until it is confirmed or undone. An operation calls IniciarRequisicao, fills m_req,
 * and FinalizarRequisicao hands the file over and waits for the acknowledgement;
 * LerRespostaRequisicao then waits for the answer in m_resp. Approved payments are backed up and
 * join the pending list held by the owning TVOZaTEFD. At start-up the remaining backups are
 * confirmed or cancelled, depending on the printer's state. All operations share m_req and m_resp,
 * and each new request clears both, so values needed later must be copied first.
 */
#include "VOZaTEFDClass.h"
#include "VOZaTEFDRespCliDTEF.h"

#include "VOZaTEFDRespVeSPague.h"

#include "VOZaTEFDCliSiTef.h"

#include "VOZaTEFDTicketCar.h"

#include "VOZaTEFD.h"

#include <Arquivos.h>
#include <Relogio.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QThread>

#include <cerrno>
#include <exception>

#include <fcntl.h>
#include <unistd.h>

namespace {

using Arred = plat::Decimal::Arredondamento;

QString reais(const plat::Decimal& v)
{
    return v.paraTextoBrasil(2, false);
}

// Compares whole codes, not parts of the list's text: "CRT" is in "CRT|CHQ", while "CR" and an
// empty code are not.
bool umDe(const QString& codigo, const QString& lista)
{
    return lista.split(QLatin1Char('|')).contains(codigo);
}

// Control characters by name, for a log line that must stay on one line.
QString traduzir(const QString& s)
{
    // The character's own code is the index into this table, so the order of the names must not
    // change: "A", CR, LF, "B" becomes "A[CR][LF]B".
    static const char* const nomes[32] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS", "TAB", "LF",
                                          "VT", "FF", "CR", "SO", "SI", "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
                                          "SYN", "ETB", "CAN", "EM", "SUB", "ESC", "FS", "GS", "RS", "US"};
    QString r;
    for (const QChar c : s) {
        if (c.unicode() < 32)
            r += QLatin1Char('[') + QLatin1String(nomes[c.unicode()]) + QLatin1Char(']');
        else if (c.unicode() == 127)
            r += QStringLiteral("[DEL]");
        else
            r += c;
    }
    return r;
}

}  // namespace

// ---- creation --------------------------------------------------------------------------------------------

TVOZaTEFDClass::TVOZaTEFDClass(QObject* AOwner, TVOZaTEFDTipo ATipo)
    : TVOZaComponent(AOwner), m_req(std::make_unique<TVOZaTEFDReq>()), m_resp(std::make_unique<TVOZaTEFDResp>()),
      m_tipo(ATipo)
{
    m_tefd = qobject_cast<TVOZaTEFD*>(AOwner);
    if (!m_tefd) {
        // Detached before the throw, so that the refused object does not stay among the children
        // of an owner it cannot work with.
        setParent(nullptr);
        throw EVOZaTEFDErro(QStringLiteral("TVOZaTEFDClass deve ser criado por TVOZaTEFD"));
    }
    // The numbering starts from the seconds since midnight, 0 to 86399, so that a restarted
    // program is unlikely to repeat recent numbers. At 10:30:00 the seed is 37800, and the first
    // request without a number of its own gets 37801.
    m_idSeq = plat::Agora().time().msecsSinceStartOfDay() / 1000;
    m_tefd->SetEstadoReq(TVOZaTEFDReqEstado::reqNenhum);
    m_tefd->SetEstadoResp(TVOZaTEFDRespEstado::respNenhum);
    m_tefd->RegistrarCliente(this);
}

TVOZaTEFDClass::~TVOZaTEFDClass()
{
    if (m_tefd)
        m_tefd->RemoverCliente(this);
}

TVOZaTEFDClassTXT::TVOZaTEFDClassTXT(QObject* AOwner, TVOZaTEFDTipo ATipo) : TVOZaTEFDClass(AOwner, ATipo)
{
    // The plain response made by the base constructor is replaced by the text one.
    // ConferirResposta compares header, number and trailer for this kind alone, so without the
    // replacement an answer to another request would be accepted.
    auto resp = std::make_unique<TVOZaTEFDRespTXT>();
    resp->TipoGP = ATipo;
    SetResp(std::move(resp));
}

std::unique_ptr<TVOZaTEFDResp> TVOZaTEFDClass::CriarResposta(TVOZaTEFDTipo ATipo)
{
    // Each client whose manager speaks a dialect of its own reads its backups in it; every other
    // manager's backups are in the file dialect.
    if (ATipo == TVOZaTEFDTipo::gpCliSiTef)
        return std::make_unique<TVOZaTEFDRespCliSiTef>();
    if (ATipo == TVOZaTEFDTipo::gpVeSPague)
        return std::make_unique<TVOZaTEFDRespVeSPague>();
    // The type stamped on these responses matters later: recovery reads a backup and passes its
    // TipoGP back to this method to get a copy in the same dialect.
    std::unique_ptr<TVOZaTEFDResp> r;
    if (ATipo == TVOZaTEFDTipo::gpCliDTEF)
        r = std::make_unique<TVOZaTEFDRespCliDTEF>();
    else if (ATipo == TVOZaTEFDTipo::gpBanese)
        r = std::make_unique<TVOZaTEFDRespBanese>();
    else if (ATipo == TVOZaTEFDTipo::gpTicketCar)
        r = std::make_unique<TVOZaTEFDRespTicketCar>();
    else
        r = std::make_unique<TVOZaTEFDRespTXT>();
    r->TipoGP = ATipo;
    return r;
}

void TVOZaTEFDClass::SetNumVias(int AValue)
{
    m_numVias = AValue;
}

// Setting the property does the work and not just the marking: true runs the whole start-up with
// its recovery of transactions, false the shutdown. Inicializar returns at once when the client is
// already initialised.
void TVOZaTEFDClass::SetInicializado(bool v)
{
    if (v)
        Inicializar();
    else
        DesInicializar();
}

void TVOZaTEFDClass::VerificaInicializado() const
{
    if (!m_inicializado)
        throw EVOZaTEFDGPNaoInicializado(QStringLiteral("Gerenciador Padrão: ") + Name() +
                                         QStringLiteral(" não foi inicializado"));
}

// ---- log -----------------------------------------------------------------------------------------------------

void TVOZaTEFDClass::GravaLog(const QString& AString, bool ATraduz)
{
    const QString texto = ATraduz ? traduzir(AString) : AString;
    bool tratado = false;
    // The host gets the text first, already translated when that was asked for. If it sets
    // tratado, or no log file is named, nothing is written to the file.
    if (m_tefd->OnGravarLog)
        m_tefd->OnGravarLog(m_tefd->GPAtual(), texto, tratado);
    if (tratado || m_arqLOG.isEmpty())
        return;
    const QString linha = QStringLiteral("-- ") + plat::Agora().toString(QStringLiteral("dd/MM hh:mm:ss:zzz")) +
                          QStringLiteral(" - ") + texto + QStringLiteral("\r\n");
    plat::AcrescentarArquivo(VOZaTEFDCaminhoLocal(m_arqLOG), linha.toUtf8());
}

QString TVOZaTEFDClass::TextoParaLog(const TVOZaTEFDArquivo& AArquivo)
{
    // Card expiry and holder, the person's document and the card's last digits never reach a log.
    static const QStringList mascaradas = {QStringLiteral("300-001"), QStringLiteral("300-002"),
                                           QStringLiteral("007-000"), QStringLiteral("010-005")};
    QString r;
    for (const QString& l : AArquivo.Conteudo()) {
        // The key is what stands before the first " = ", so "010-005 = 1234" is logged as "010-005
        // = ***". A line without that separator has an empty key and is copied as it is.
        const int p = l.indexOf(QStringLiteral(" = "));
        const QString chave = p < 0 ? QString() : l.left(p);
        r += (mascaradas.contains(chave) ? chave + QStringLiteral(" = ***") : l) + QStringLiteral("\r\n");
    }
    return r;
}

// ---- files ---------------------------------------------------------------------------------------------------

void TVOZaTEFDClass::ApagarArquivoEstrito(const QString& ANome) const
{
    // An empty name stands for an exchange file the client does not use, and counts as already
    // removed.
    if (ANome.isEmpty())
        return;
    const QString local = VOZaTEFDCaminhoLocal(ANome);
    // A file removed is gone even when the manager writes its next one under the same name at once
    // (it waits for this removal to do so): only a file that could not be removed is an error.
    if (QFile::remove(local))
        return;
    // The link test is needed besides exists(), which follows a link and answers false when its
    // target is gone, although the link itself still occupies the name.
    if (QFileInfo::exists(local) || QFileInfo(local).isSymLink())
        throw EVOZaTEFDArquivo(QStringLiteral("Erro ao apagar o arquivo:\r\n") + ANome);
}

// The one way the exchange files and backups are read here. On a refusal the half-filled response
// is emptied and the file renamed, then the exception goes on: each caller decides whether its
// request fails or it moves to the next file.
void TVOZaTEFDClass::LerArquivoResposta(TVOZaTEFDResp& AResp, const QString& AArquivo)
{
    try {
        AResp.LeArquivo(AArquivo);
    } catch (const EVOZaTEFDRecusado& e) {
        AResp.Clear();
        PorDeLado(AArquivo, e.mensagem());
        throw;
    }
}

// Returns the new name, or an empty text when the file could not be moved; both outcomes are
// logged with the reason. The new name ends in ".invalido", so a backup set aside no longer
// matches the "*.tef" pattern of listarBackups and is not taken up again by recovery.
QString TVOZaTEFDClass::PorDeLado(const QString& AArquivo, const QString& AMotivo)
{
    const QString local = VOZaTEFDCaminhoLocal(AArquivo);
    const QString base = local + QLatin1Char('.') + plat::Agora().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    int erro = ENOENT;
    QString destino;
    // The first try carries the time alone, the next ones add "-2", "-3" and so on up to "-99",
    // for several refusals within one second. Only a name already taken leads to another try; a
    // different error would come back with each name.
    for (int n = 1; n <= 99; ++n) {
        destino = base + (n > 1 ? QStringLiteral("-%1").arg(n) : QString()) + QStringLiteral(".invalido");
        erro = plat::RenomearSemSubstituir(local, destino);
        if (erro != EEXIST)
            break;
    }
    if (erro != 0) {
        GravaLog(Name() + QStringLiteral(" Arquivo recusado: \"") + AArquivo + QStringLiteral("\" (não foi possível "
                                                                                          "pô-lo de lado: ") +
                 plat::TextoErrno(erro) + QStringLiteral(")\r\n") + AMotivo);
        return QString();
    }
    GravaLog(Name() + QStringLiteral(" Arquivo recusado: \"") + AArquivo + QStringLiteral("\" posto de lado como \"") +
             QFileInfo(destino).fileName() + QStringLiteral("\"\r\n") + AMotivo);
    return destino;
}

void TVOZaTEFDClass::TerminarEspera(const QString& AArquivo)
{
    // Also when the wait ends by an exception: the host learns that nothing is awaited any more.
    m_aguardandoResposta = false;
    // A time of -1 tells the host that the wait is over. The flag is there just to complete the
    // call: there is no wait left to interrupt, so its value is not looked at.
    bool ignorar = false;
    if (m_tefd->OnAguardaResp)
        m_tefd->OnAguardaResp(AArquivo, -1, ignorar);
}

// Polls until the file exists, the host interrupts or the deadline passes, and returns true for
// the first case alone. An invalid APrazo means no deadline. Events are processed in each round,
// so host code can run and call into this object during the wait; m_aguardandoResposta is what
// keeps a second request out meanwhile.
bool TVOZaTEFDClass::AguardarArquivo(const QString& AArquivo, const QDateTime& APrazo, const QDateTime& AInicio,
                                     bool& AInterromper)
{
    const QString local = VOZaTEFDCaminhoLocal(AArquivo);
    for (;;) {
        QThread::msleep(ulong(m_tefd->EsperaSleep()));
        QCoreApplication::processEvents();
        const QDateTime agora = plat::Agora();
        if (m_tefd->OnAguardaResp) {
            // With a deadline the host sees the seconds left, counting down; without one, the
            // seconds gone by since AInicio, counting up.
            const int segundos = APrazo.isValid() ? int(agora.secsTo(APrazo)) : int(AInicio.secsTo(agora));
            m_tefd->OnAguardaResp(AArquivo, segundos, AInterromper);
        }
        // Looked at before the interruption and the deadline, so a file that arrived in the same
        // round is still accepted.
        if (QFileInfo::exists(local))
            return true;
        if (AInterromper)
            return false;
        if (APrazo.isValid() && plat::Agora() > APrazo)
            return false;
    }
}

// ---- start-up ------------------------------------------------------------------------------------------------

void TVOZaTEFDClass::Inicializar()
{
    if (m_inicializado)
        return;
    // The answer file is not among those deleted here: it may belong to a transaction that was
    // never settled, and is looked at below.
    ApagarArquivoEstrito(m_arqTmp);
    ApagarArquivoEstrito(m_arqReq);
    ApagarArquivoEstrito(m_arqSTS);
    // Set before the recovery and the activity check, because both send requests and
    // IniciarRequisicao refuses to work on an uninitialised client.
    m_inicializado = true;
    GravaLog(Name() + QStringLiteral(" Inicializado"));

    // A leftover answer of the shared exchange folder is read at every start: one that is no answer
    // of ours goes, so that it cannot stop the next start as well.
    const bool comResposta = !m_arqResp.isEmpty() && (TVOZaTEFDArquivo::ArquivoExiste(m_arqResp) ||
                                                      QFileInfo(VOZaTEFDCaminhoLocal(m_arqResp)).isSymLink());
    if (comResposta) {
        try {
            LerArquivoResposta(*m_resp, m_arqResp);
            // The bars around the status make it match as a whole: "10" becomes "|10|" and an
            // empty status "||", and neither occurs in the list. An answer with another status
            // stays on disk for the recovery below.
            const QString status = m_resp->LeInformacao(9, 0)->AsString().trimmed().toUpper();
            // An answer the manager marked as void (FF) or not sent (101) is of no transaction.
            if (QStringLiteral("|FF|101|").contains(QLatin1Char('|') + status + QLatin1Char('|')))
                ApagarArquivoEstrito(m_arqResp);
        } catch (const EVOZaTEFDArquivoExcessivo& e) {
            GravaLog(Name() + QStringLiteral(" Inicializar: ") + e.mensagem());
            ApagarArquivoEstrito(m_arqResp);
        } catch (const EVOZaTEFDRecusado&) {
            // Set aside and logged by the reading.
        }
        m_resp->Clear();
    }
    // The property decides whether the printer's state is consulted. When it is false, the
    // leftovers go straight to cancellation.
    VerificarTransacoesPendentesClass(m_tefd->ConfirmarAntesDosComprovantes());
    VerificaAtivo();
}

void TVOZaTEFDClass::DesInicializar()
{
    m_inicializado = false;
    GravaLog(Name() + QStringLiteral(" DesInicializado"));
}

void TVOZaTEFDClass::VerificaAtivo()
{
    try {
        // ATV is the one header for which IniciarRequisicao does not call this method, otherwise
        // the two would call each other without end.
        ATV();
    } catch (const EVOZaTEFDGPNaoResponde&) {
        if (!m_autoAtivarGP)
            throw;
        m_tefd->DoExibeMsg(TVOZaTEFDOperacaoMensagem::opmOK,
                           QStringLiteral("O Gerenciador Padrão não está ativo e será ativado automaticamente!"));
        AtivarGP();
        // Tried once more after the start. A second silence is not caught, so the caller gets the
        // exception instead of another start.
        ATV();
    }
}

void TVOZaTEFDClass::AtivarGP()
{
    if (m_gpExeName.isEmpty())
        throw EVOZaTEFDErro(QStringLiteral("Nome do executável do Gerenciador Padrão não definido"));
    VerificaInicializado();
    // Started as a program of its own, without a shell and without arguments: the name is a setting.
    const QString local = VOZaTEFDCaminhoLocal(m_gpExeName);
    const QFileInfo info(local);
    if (!info.isFile() || !info.isExecutable())
        throw EVOZaTEFDErro(QStringLiteral("Executável do Gerenciador Padrão não encontrado: ") + m_gpExeName);
    // The manager runs in its own folder as working directory, and detached, so it goes on when
    // this program ends.
    if (!QProcess::startDetached(info.absoluteFilePath(), QStringList(), info.absolutePath()))
        throw EVOZaTEFDErro(QStringLiteral("Não foi possível iniciar o Gerenciador Padrão: ") + m_gpExeName);
    // Two seconds for the manager to come up, since VerificaAtivo asks for its acknowledgement
    // right after this returns.
    plat::Esperar(2000);
    m_tefd->RestaurarFocoAplicacao();
}

// ---- the request -----------------------------------------------------------------------------------------------

void TVOZaTEFDClass::IniciarRequisicao(const QString& AHeader, int AID)
{
    // The flag is up during both waits. As events are processed there, a click in the host could
    // otherwise start a request that deletes the files of the one still running.
    if (m_aguardandoResposta)
        throw EVOZaTEFDErro(QStringLiteral("Requisição anterior não concluida"));
    GravaLog(Name() + QStringLiteral(" IniciarRequisicao: ") + AHeader);
    VerificaInicializado();
    // Earlier cards are confirmed before a further payment goes out. This must come before the
    // clearing below, since each confirmation is a full request of its own that fills and empties
    // the same m_req and m_resp. A CNF is not in this list, so the nested call does not come back
    // here.
    if (umDe(AHeader, QStringLiteral("CRT|CHQ")) && m_tefd->MultiplosCartoes())
        ConfirmarTransacoesAnteriores();
    if (AHeader != QLatin1String("ATV"))
        VerificaAtivo();

    m_tefd->SetEstadoReq(TVOZaTEFDReqEstado::reqIniciando);
    m_req->Clear();
    m_resp->Clear();
    // What an earlier exchange left is removed before the new one: an old acknowledgement or
    // answer would end the wait at once, and an old request file would make the final renaming
    // fail.
    ApagarArquivoEstrito(m_arqTmp);
    ApagarArquivoEstrito(m_arqReq);
    ApagarArquivoEstrito(m_arqResp);
    ApagarArquivoEstrito(m_arqSTS);

    // A number given by the caller also becomes the base for the next ones: after 37800, a call
    // with 0 gives 37801; a call with 5 gives 5 and the following one 6.
    m_idSeq = AID > 0 ? AID : m_idSeq + 1;
    m_req->SetHeader(AHeader);
    m_req->SetID(m_idSeq);
    m_req->Conteudo()->GravarArquivo(m_arqTmp);
}

void TVOZaTEFDClass::AdicionarIdentificacao()
{
    const TVOZaTEFDIdentificacao& id = m_tefd->Identificacao();
    bool escrito = false;
    if (!id.NomeAplicacao().isEmpty() || !id.VersaoAplicacao().isEmpty()) {
        // Trimmed because the name or the version may be missing, which would leave a stray blank
        // at one end.
        m_req->GravaInformacao(701, 0, (id.NomeAplicacao() + QLatin1Char(' ') + id.VersaoAplicacao()).trimmed());
        escrito = true;
    }
    if (!id.RegistroCertificacao().isEmpty()) {
        m_req->GravaInformacao(738, 0, id.RegistroCertificacao());
        escrito = true;
    }
    if (!id.RazaoSocial().isEmpty()) {
        m_req->GravaInformacao(716, 0, id.RazaoSocial());
        escrito = true;
    }
    // With AutoEfetuarPagamento the value is 1 for withdrawal alone, 2 for discount alone and 0
    // for both or neither. Without it the abilities add up, 1, 2, 64 and 128: withdrawal with the
    // extended NSU gives 129, all four give 195.
    int capacidades = 0;
    const bool saque = m_tefd->SuportaSaque(), desconto = m_tefd->SuportaDesconto();
    if (m_tefd->AutoEfetuarPagamento())
        capacidades = saque && !desconto ? 1 : (!saque && desconto ? 2 : 0);
    else
        capacidades = (saque ? 1 : 0) + (desconto ? 2 : 0) + (m_tefd->SuportaReajusteValor() ? 64 : 0) +
                      (m_tefd->SuportaNSUEstendido() ? 128 : 0);
    // Sent only beside at least one identification field, and not at all when the sum is 0.
    if (escrito && capacidades > 0)
        m_req->GravaInformacao(706, 0, QString::number(capacidades));
}

void TVOZaTEFDClass::VerificarRequisicaoIniciada()
{
    // The header doubles as the mark of an open request: IniciarRequisicao sets it, and
    // FinalizarResposta empties it together with the rest.
    if (m_req->Header().isEmpty())
        throw EVOZaTEFDErro(QStringLiteral("Nenhuma Requisição Iniciada"));
}

// Hands the request over and returns once the manager has acknowledged it; the answer itself is
// read later by LerRespostaRequisicao. The request is written under a temporary name and then
// renamed, and the acknowledgement must carry the same header and number. On success m_req stays
// filled, as the reading of the answer compares against it.
void TVOZaTEFDClass::FinalizarRequisicao()
{
    VerificarRequisicaoIniciada();
    const QString h = m_req->Header();
    const QString prefixo = Name() + QStringLiteral(" FinalizarRequisicao: ") + h;
    m_tefd->SetEstadoReq(TVOZaTEFDReqEstado::reqCriandoArquivo);
    // The last chance for the host to add or change fields, as the closing trailer is written
    // next.
    if (m_tefd->OnAntesFinalizarRequisicao)
        m_tefd->OnAntesFinalizarRequisicao(m_req.get());

    GravaLog(prefixo + QStringLiteral(", Fechando arquivo: ") + m_arqTmp);
    // The trailer must be the last field, so nothing may be added to the request after this line.
    m_req->GravaInformacao(999, 999, QStringLiteral("0"));
    // Flushed before the move, so that the manager never reads a partly written request.
    m_req->Conteudo()->GravarArquivo(m_arqTmp, true);
    if (m_logDebug)
        GravaLog(TextoParaLog(*m_req->Conteudo()));

    GravaLog(prefixo + QStringLiteral(", Renomeando: ") + m_arqTmp + QStringLiteral(" para: ") + m_arqReq);
    // The move does not replace a file already there, so a request that appeared under that name
    // in the meantime is reported instead of overwritten.
    if (plat::RenomearSemSubstituir(VOZaTEFDCaminhoLocal(m_arqTmp), VOZaTEFDCaminhoLocal(m_arqReq)) != 0)
        throw EVOZaTEFDArquivo(QStringLiteral("Erro ao Renomear:\r\n") + m_arqTmp + QStringLiteral("para:") +
                               QStringLiteral("\r\n") + m_arqReq);

    m_tefd->SetEstadoReq(TVOZaTEFDReqEstado::reqAguardandoResposta);
    const QDateTime prazo = plat::Agora().addSecs(m_esperaSTS);
    m_aguardandoResposta = true;
    GravaLog(prefixo + QStringLiteral(", Aguardando: ") + m_arqSTS);
    bool recebido = false;
    {
        // Ends the wait on each way out of the block, also when the host's callback or an event
        // handler throws. Otherwise the flag would stay up and IniciarRequisicao would refuse each
        // later request.
        const auto fim = qScopeGuard([this] { TerminarEspera(m_arqSTS); });
        bool interromper = false;
        recebido = AguardarArquivo(m_arqSTS, prazo, QDateTime(), interromper);
        GravaLog(prefixo + QStringLiteral(", Fim da Espera de: ") + m_arqSTS + QLatin1Char(' ') +
                 (recebido ? QStringLiteral("Recebido") : QStringLiteral("Não recebido")));
    }
    // Reached on the deadline and also when the host interrupts the wait. VerificaAtivo catches
    // this very type to start the manager by itself.
    if (!recebido)
        throw EVOZaTEFDGPNaoResponde(QStringLiteral("O gerenciador padrão %1 não está ativo !").arg(Name()));

    m_tefd->SetEstadoReq(TVOZaTEFDReqEstado::reqConferindoResposta);
    GravaLog(prefixo + QStringLiteral(", Verificando conteudo de: ") + m_arqSTS);
    bool valido = true;
    // The refusal is kept instead of thrown on, so that the files and both buffers are cleared
    // first; the caller then still receives the original reason.
    std::exception_ptr recusa;
    try {
        LerArquivoResposta(*m_resp, m_arqSTS);
    } catch (const EVOZaTEFDArquivoExcessivo& e) {
        // An acknowledgement of that size is nobody's: it matches no request.
        GravaLog(prefixo + QStringLiteral(", ") + e.mensagem());
        m_resp->Clear();
        valido = false;
    } catch (const EVOZaTEFDRecusado&) {
        // Set aside; the request fails with its own reason.
        recusa = std::current_exception();
        valido = false;
    }
    QFile::remove(VOZaTEFDCaminhoLocal(m_arqTmp));
    QFile::remove(VOZaTEFDCaminhoLocal(m_arqSTS));
    // After a failed reading the comparison is skipped, since m_resp is empty by then. An answer
    // file that came along with a wrong acknowledgement goes too, as its request has failed.
    if (!valido || !ConferirResposta()) {
        QFile::remove(VOZaTEFDCaminhoLocal(m_arqResp));
        m_req->Clear();
        m_resp->Clear();
        if (recusa)
            std::rethrow_exception(recusa);
        throw EVOZaTEFDSTSInvalido(QStringLiteral("Falha na comunicação com o Gereciador Padrão: ") + Name());
    }
    m_tefd->SetEstadoReq(TVOZaTEFDReqEstado::reqFinalizada);
}

// Says whether the file just read belongs to the running request. For request CRT number 37801, an
// answer CRT number 37800 is rejected, and so is one without a proper trailer. Responses of the
// other dialects have nothing compared here and pass.
bool TVOZaTEFDClass::ConferirResposta()
{
    const auto* txt = dynamic_cast<const TVOZaTEFDRespTXT*>(m_resp.get());
    if (!txt)
        return true;
    return txt->Header == m_req->Header() && txt->ID == m_req->ID() && txt->TrailerOk();
}

// ---- the response -------------------------------------------------------------------------------------------

void TVOZaTEFDClass::LerRespostaRequisicao()
{
    // Needs a request already handed over. Answers that belong to another request are deleted and
    // the wait starts again, so the method ends normally with a matching answer in m_resp or with
    // the host's interruption.
    VerificarRequisicaoIniciada();
    m_resp->Clear();
    const QString h = m_req->Header();
    const QString prefixo = Name() + QStringLiteral(" LerRespostaRequisicao: ") + h;
    // A lock still held is lifted first, because the wait that follows has no time limit. For CNF
    // and ATV it stays as it is.
    if (!umDe(h, QStringLiteral("CNF|ATV")) && m_tefd->TecladoBloqueado())
        m_tefd->BloquearMouseTeclado(false);

    m_tefd->SetEstadoResp(TVOZaTEFDRespEstado::respAguardandoResposta);
    // Runs on each way out, also by exception. The type is set here, after the last reading,
    // because the loop clears and refills m_resp; it later chooses the dialect of copies. The
    // request file goes as well, whether or not an answer came.
    const auto fim = qScopeGuard([this] {
        m_resp->TipoGP = m_tipo;
        m_tefd->SetEstadoResp(TVOZaTEFDRespEstado::respNenhum);
        QFile::remove(VOZaTEFDCaminhoLocal(m_arqReq));
    });

    bool interromper = false;
    bool lido = false;
    while (!lido && !interromper) {
        // Taken anew in each round, so after a discarded answer the seconds shown to the host
        // start from 0 again.
        const QDateTime inicio = plat::Agora();
        m_aguardandoResposta = true;
        GravaLog(prefixo + QStringLiteral(", Aguardando: ") + m_arqResp);
        {
            const auto fimEspera = qScopeGuard([this] { TerminarEspera(m_arqResp); });
            // The invalid date means no deadline: a customer may take long at the terminal, so the
            // wait ends with the file or by the host's decision.
            const bool recebido = AguardarArquivo(m_arqResp, QDateTime(), inicio, interromper);
            GravaLog(prefixo + QStringLiteral(", Fim da Espera de: ") + m_arqResp + QLatin1Char(' ') +
                     (recebido ? QStringLiteral("Recebido") : QStringLiteral("Não recebido")));
        }
        GravaLog(prefixo + QStringLiteral(", Verificando conteudo de: ") + m_arqResp);
        try {
            // An answer refused for what it holds or where it lies is set aside and fails the request.
            LerArquivoResposta(*m_resp, m_arqResp);
        } catch (const EVOZaTEFDArquivoExcessivo& e) {
            // Never loaded: skipped as an answer of another request would be.
            GravaLog(prefixo + QStringLiteral(", Arquivo inválido desprezado: \"") + m_arqResp +
                     QStringLiteral("\"\r\n") + e.mensagem());
            m_resp->Clear();
            ApagarArquivoEstrito(m_arqResp);
            continue;
        }
        if (m_logDebug)
            GravaLog(TextoParaLog(*m_resp->Conteudo()));
        if (!ConferirResposta()) {
            GravaLog(prefixo + QStringLiteral(", Arquivo inválido desprezado: \"") + m_arqResp +
                     QStringLiteral("\"\r\n") + TextoParaLog(*m_resp->Conteudo()));
            m_resp->Clear();
            // The strict deletion matters here: a file that could not be removed would be found
            // again at once and keep the loop turning, so it raises an error instead.
            ApagarArquivoEstrito(m_arqResp);
            continue;
        }
        lido = true;
    }
}

// Closes the exchange. With false the answer file stays on disk, as for a payment not yet
// confirmed. Both buffers are emptied, so results such as TransacaoAprovada must be read before
// this call.
void TVOZaTEFDClass::FinalizarResposta(bool ApagarArqResp)
{
    m_tefd->SetEstadoResp(TVOZaTEFDRespEstado::respConcluida);
    GravaLog(Name() + QStringLiteral(" FinalizarResposta: ") + m_req->Header());
    if (ApagarArqResp)
        ApagarArquivoEstrito(m_arqResp);
    m_req->Clear();
    m_resp->Clear();
}

void TVOZaTEFDClass::CopiarResposta(QString& AArqBackup)
{
    const QString pasta = m_tefd->PathBackup();
    // Takes the lowest free number from 001 to 999, for example "VOZa_Cappta_001.tef" and, if that
    // exists, "VOZa_Cappta_002.tef". With all of them taken it raises an error, so no payment goes
    // on without its backup.
    for (int n = 1; n <= 999; ++n) {
        const QString nome = pasta + QStringLiteral("/VOZa_") + Name() + QLatin1Char('_') +
                             QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')) + QStringLiteral(".tef");
        // Taken by creating it: two copies never get one name. Owner-only, as the folder.
        const int fd = ::open(QFile::encodeName(VOZaTEFDCaminhoLocal(nome)).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            throw EVOZaTEFDArquivo(QStringLiteral("Erro ao gravar o arquivo:\r\n") + nome + QStringLiteral("\r\n") +
                                   plat::TextoErrno(errno));
        }
        ::close(fd);
        GravaLog(m_tefd->Name() + QStringLiteral(" CopiarResposta: ") + m_resp->Header + QStringLiteral(" - ") +
                 QString::number(m_resp->ID) + QStringLiteral(" Arq: ") + nome);
        // Flushed to disk before the caller goes on, because after a crash this copy is what the
        // next start works from.
        m_resp->Conteudo()->GravarArquivo(nome, true);
        // Kept in the response, where ImprimirRelatorio finds the backup to remove and
        // ConfirmarTransacoesAnteriores the one to update.
        m_resp->SetArqBackup(nome);
        AArqBackup = nome;
        return;
    }
    throw EVOZaTEFDArquivo(QStringLiteral("Não há nome livre para a cópia de segurança em:\r\n") + pasta);
}

// ---- processing, vouchers and recovery ---------------------------------------------------------------------

namespace {

// The backups of a client, as the client names them (PathBackup + "/" + file), in name order.
QStringList listarBackups(TVOZaTEFD* tefd, const QString& nomeCliente)
{
    // The paths are built as CopiarResposta builds them. The numbers have leading zeros, so name
    // order is also number order: 002 comes before 010.
    const QString pasta = tefd->PathBackup();
    const QDir dir(VOZaTEFDCaminhoLocal(pasta));
    QStringList r;
    for (const QString& n : dir.entryList({QStringLiteral("VOZa_") + nomeCliente + QStringLiteral("_*.tef")},
                                          QDir::Files | QDir::Hidden, QDir::Name))
        r << pasta + QLatin1Char('/') + n;
    return r;
}

QString mensagemDe(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

}  // namespace

// Shows or prints the result of an operation. Without voucher lines just the operator's text is
// shown, if there is one, and nothing is confirmed or undone.
void TVOZaTEFDClass::ProcessarResposta()
{
    VerificarRequisicaoIniciada();
    GravaLog(Name() + QStringLiteral(" ProcessarResposta: ") + m_req->Header());
    m_tefd->SetEstadoResp(TVOZaTEFDRespEstado::respProcessando);
    if (m_resp->QtdLinhasComprovante <= 0) {
        if (!m_resp->TextoEspecialOperador.isEmpty())
            m_tefd->DoExibeMsg(TVOZaTEFDOperacaoMensagem::opmOK, m_resp->TextoEspecialOperador);
        return;
    }
    // The list takes ownership of what it is given, so it gets a copy; ImprimirRelatorio still
    // prints from m_resp.
    auto copia = std::make_unique<TVOZaTEFDRespTXT>();
    copia->Assign(*m_resp);
    ImprimirRespostaSozinha(std::move(copia));
}

void TVOZaTEFDClass::ImprimirRespostaSozinha(std::unique_ptr<TVOZaTEFDResp> ACopia)
{
    // The cards of the sale that still wait for their vouchers are set aside meanwhile: the list holds
    // this voucher alone, and it is emptied afterwards without losing them.
    TVOZaTEFDRespostasPendentes* pendentes = m_tefd->RespostasPendentes();
    std::vector<std::unique_ptr<TVOZaTEFDResp>> anteriores;
    while (pendentes->Count() > 0)
        anteriores.push_back(pendentes->Retirar(0));
    // Also runs when the printing fails, which ImprimirRelatorio reports by an exception. The
    // earlier cards were taken from the front one by one, so adding them in that order restores
    // the old sequence.
    const auto devolver = qScopeGuard([&] {
        pendentes->Clear();
        for (auto& r : anteriores)
            pendentes->Add(std::move(r));
    });
    pendentes->Add(std::move(ACopia));
    ImprimirRelatorio();
    if (m_tefd->OnDepoisConfirmarTransacoes)
        m_tefd->OnDepoisConfirmarTransacoes(pendentes);
}

// Prints the vouchers of m_resp as a management report, asking the operator after each failure
// whether to try again, and then settles the transaction: CNF when it was printed, NCN when the
// operator gave up. A failed print still ends in an exception, after the settling.
void TVOZaTEFDClass::ImprimirRelatorio()
{
    VerificarRequisicaoIniciada();
    if (m_resp->QtdLinhasComprovante <= 0)
        return;
    GravaLog(Name() + QStringLiteral(" ImprimirRelatorio: ") + m_req->Header());
    // Made before the first line is printed, so that a crash halfway leaves something to settle at
    // the next start.
    if (m_salvarArquivoBackup) {
        QString backup;
        CopiarResposta(backup);
    }

    using Op = TVOZaTEFDOperacaoECF;
    using Msg = TVOZaTEFDOperacaoMensagem;
    bool impresso = false;
    QDateTime exibidoEm = plat::Agora();
    m_tefd->BloquearMouseTeclado(true);
    while (!impresso) {
        bool exibidos = false;
        try {
            // Each attempt first closes what is open on the printer, which after a failed attempt
            // may be this very report: a linked receipt in state C, a report in G or R, a sale in
            // N, P or V, which is cancelled. Anything but L afterwards counts as a failed attempt.
            QChar estado = m_tefd->EstadoECF();
            if (estado == QLatin1Char('C'))
                m_tefd->ComandarECF(Op::opeFechaVinculado);
            else if (estado == QLatin1Char('G') || estado == QLatin1Char('R'))
                m_tefd->ComandarECF(Op::opeFechaGerencial);
            else if (QStringLiteral("NPV").contains(estado))
                m_tefd->ComandarECF(Op::opeCancelaCupom);
            if (m_tefd->EstadoECF() != QLatin1Char('L'))
                throw EVOZaTEFDECF(QStringLiteral("ECF não está LIVRE"));

            exibidoEm = plat::Agora();
            if (!m_resp->TextoEspecialOperador.isEmpty()) {
                m_tefd->DoExibeMsg(Msg::opmExibirMsgOperador, m_resp->TextoEspecialOperador);
                exibidos = true;
            }
            if (!m_resp->TextoEspecialCliente.isEmpty()) {
                m_tefd->DoExibeMsg(Msg::opmExibirMsgCliente, m_resp->TextoEspecialCliente);
                exibidos = true;
            }
            bool aberto = false;
            // The first copy uses the first image and each further copy the second one: with three
            // copies the second image is printed twice. A copy without lines is skipped, and the
            // report is opened only for the first copy that has some.
            for (int i = 1; i <= m_numVias; ++i) {
                const QStringList& linhas =
                    i == 1 ? m_resp->ImagemComprovante1aVia() : m_resp->ImagemComprovante2aVia();
                if (linhas.isEmpty())
                    continue;
                if (!aberto) {
                    m_tefd->ComandarECF(Op::opeAbreGerencial);
                    aberto = true;
                } else if (i > 1) {
                    m_tefd->ComandarECF(Op::opePulaLinhas);
                    m_tefd->DoExibeMsg(Msg::opmDestaqueVia, QStringLiteral("Destaque a %1ª Via").arg(i));
                }
                m_tefd->ECFImprimeVia(TVOZaTEFDTipoRelatorio::trGerencial, i, linhas);
            }
            if (aberto)
                m_tefd->ComandarECF(Op::opeFechaGerencial);
            // Set after the report has been closed, so an error in closing it counts as a failed
            // print too.
            impresso = true;
        } catch (const EVOZaTEFDECF& e) {
            GravaLog(Name() + QStringLiteral(" ImprimirRelatorio: ") + e.mensagem());
        }
        if (exibidos) {
            // The texts stay on screen long enough to be read after a print.
            while (impresso && exibidoEm.msecsTo(plat::Agora()) < 5000) {
                plat::Esperar(m_tefd->EsperaSleep());
                QCoreApplication::processEvents();
            }
            m_tefd->DoExibeMsg(Msg::opmRemoverMsgOperador, QString());
            m_tefd->DoExibeMsg(Msg::opmRemoverMsgCliente, QString());
        }
        // The question comes only after a failure. A refusal leaves the loop with impresso still
        // false, and that sends the NCN below.
        if (!impresso &&
            m_tefd->DoExibeMsg(Msg::opmYesNo, QStringLiteral("Erro na impressão.\r\nDeseja tentar novamente ?")) !=
                VOZaTEFDModal::mrYes)
            break;
    }

    // Read before the settling: CNF and NCN start a new request, which clears m_resp and the
    // backup's name with it.
    const QString backup = m_resp->ArqBackup();
    if (!backup.isEmpty() && TVOZaTEFDArquivo::ArquivoExiste(backup)) {
        try {
            if (impresso)
                CNF();
            else
                NCN();
        } catch (const std::exception& e) {
            GravaLog(Name() + QStringLiteral(" ImprimirRelatorio: ") + mensagemDe(e));
        }
        // Left for the next initialisation when it cannot go: the transaction is settled in this run.
        QFile::remove(VOZaTEFDCaminhoLocal(backup));
        if (QFileInfo::exists(VOZaTEFDCaminhoLocal(backup)))
            GravaLog(Name() + QStringLiteral(" ImprimirRelatorio: Erro ao apagar o arquivo: ") + backup);
    }
    m_tefd->BloquearMouseTeclado(false);
    if (!impresso)
        throw EVOZaTEFDECF(QStringLiteral("Impressão de Relatório Falhou"));
}

// Turns the answer to CRT or CHQ into a pending payment. A refused one is shown and closed. An
// approved one is backed up, added to the list and, with AutoEfetuarPagamento, registered on the
// printer; if that fails, the pending transactions are cancelled and the result is false although
// the card was approved.
bool TVOZaTEFDClass::ProcessarRespostaPagamento(const QString& AIndiceFPG_ECF, const plat::Decimal& AValor)
{
    LerRespostaRequisicao();
    GravaLog(Name() + QStringLiteral(" ProcessarRespostaPagamento: ") + m_resp->Header + QStringLiteral(" - ") +
             QString::number(m_resp->ID) + QStringLiteral(" Indice: ") + AIndiceFPG_ECF + QStringLiteral(" Valor:") +
             reais(AValor));
    TVOZaTEFDRespostasPendentes* pendentes = m_tefd->RespostasPendentes();
    const bool aprovada = m_resp->TransacaoAprovada();
    // True when the amount covers all that was left to pay: 50.00 with 50.00 left, but not 20.00
    // with 50.00 left.
    const bool ultimoPagamento = AValor >= pendentes->SaldoRestante();

    if (!aprovada) {
        ProcessarResposta();
        FinalizarResposta(true);
        // Asked only when this payment would have completed the sale and other cards are already
        // in the list. A refusal cancels the receipt and undoes those cards.
        if (ultimoPagamento && pendentes->Count() > 0 &&
            m_tefd->DoExibeMsg(TVOZaTEFDOperacaoMensagem::opmYesNo,
                               QStringLiteral("Gostaria de continuar a transação com outra(s) forma(s) de pagamento ?")) !=
                VOZaTEFDModal::mrYes) {
            try {
                // A printer error here is only logged, because the cards must be undone even when
                // the receipt cannot be cancelled.
                m_tefd->ComandarECF(TVOZaTEFDOperacaoECF::opeCancelaCupom);
            } catch (const EVOZaTEFDErro& e) {
                GravaLog(Name() + QStringLiteral(" ProcessarRespostaPagamento: ") + e.mensagem());
            }
            m_tefd->CancelarTransacoesPendentes();
        }
        return false;
    }

    m_resp->SetIndiceFPG_ECF(AIndiceFPG_ECF);
    QString backup;
    // The backup comes before the list and the printer, so from here on a crash leaves a file that
    // the next start can settle.
    CopiarResposta(backup);
    auto novo = std::make_unique<TVOZaTEFDRespTXT>();
    // The mapping of the copy reads the reduced customer copy as the component asks.
    novo->ViaClienteReduzida = m_tefd->ImprimirViaClienteReduzida();
    novo->Assign(*m_resp);
    novo->ViaClienteReduzida = m_tefd->ImprimirViaClienteReduzida();
    // Remembered so that ConfirmarTransacoesAnteriores can delete the answer file once the payment
    // is confirmed.
    novo->ArqRespPendente = m_arqResp;
    // The list owns the response after the next line; this pointer serves only while the entry is
    // still in it, so it must not be used after the pending transactions were cancelled.
    TVOZaTEFDResp* pendente = novo.get();
    pendentes->Add(std::move(novo));

    // Without AutoEfetuarPagamento nothing is sent to the printer here, and the payment counts as
    // registered.
    bool registrado = true;
    if (m_tefd->AutoEfetuarPagamento()) {
        registrado = false;
        try {
            const bool travado = m_tefd->TecladoBloqueado();
            for (;;) {
                // Lives for one attempt and unlocks at its end, except when the keyboard was
                // already locked on entry: then the lock belongs to the caller and stays.
                const auto destravar = qScopeGuard([&] {
                    if (!travado)
                        m_tefd->BloquearMouseTeclado(false);
                });
                try {
                    m_tefd->BloquearMouseTeclado(true);
                    m_tefd->ECFPagamento(AIndiceFPG_ECF, AValor);
                    // Lowered only after the printer took the payment, so a failed attempt does
                    // not change the balance: 100.00 less 33.33 leaves 66.67.
                    pendentes->SaldoAPagar = (pendentes->SaldoAPagar - AValor).arredondado(2, Arred::MeioParaCima);
                    // The entry is already in the list, so the first card gets 2 and the second 3.
                    // A cheque that goes into the management report gets the fixed 999.
                    pendente->SetOrdemPagamento(pendente->Header == QLatin1String("CHQ") && m_tefd->CHQEmGerencial()
                                                    ? 999
                                                    : pendentes->Count() + 1);
                    registrado = true;
                    break;
                } catch (const EVOZaTEFDECF& e) {
                    GravaLog(Name() + QStringLiteral(" ProcessarRespostaPagamento: ") + e.mensagem());
                    if (m_tefd->DoExibeMsg(TVOZaTEFDOperacaoMensagem::opmYesNo,
                                           QStringLiteral("Erro na impressão.\r\nDeseja tentar novamente ?")) !=
                        VOZaTEFDModal::mrYes) {
                        try {
                            m_tefd->ComandarECF(TVOZaTEFDOperacaoECF::opeCancelaCupom);
                        } catch (const EVOZaTEFDErro&) {
                        }
                        break;
                    }
                }
            }
        } catch (...) {
            // Any other failure also undoes the pending cards before it goes on to the caller,
            // since the sale cannot be completed with them.
            m_tefd->CancelarTransacoesPendentes();
            throw;
        }
        if (!registrado)
            m_tefd->CancelarTransacoesPendentes();
    }
    // The response file stays until the transaction is confirmed.
    FinalizarResposta(false);
    if (!registrado)
        return false;
    // Once nothing is left to pay, the receipt is closed first and the vouchers of all pending
    // cards are printed after it.
    if (m_tefd->AutoFinalizarCupom() && pendentes->SaldoRestante() <= plat::Decimal(0)) {
        m_tefd->FinalizarCupom(false);
        m_tefd->ImprimirTransacoesPendentes();
    }
    return true;
}

// Decides what happens to the transactions an earlier run left: confirmed when the printer shows a
// completed receipt, otherwise cancelled. With false the printer is not asked and they are
// cancelled.
void TVOZaTEFDClass::VerificarTransacoesPendentesClass(bool AVerificarCupom)
{
    if (AVerificarCupom) {
        // The starting value is one of the states that lead to cancellation, so a printer that
        // cannot be read does not confirm a sale nobody can vouch for.
        QChar estado = QLatin1Char('O');
        try {
            estado = m_tefd->EstadoECF();
        } catch (const std::exception& e) {
            GravaLog(Name() + QStringLiteral(" VerificarTransacoesPendentes: ") + mensagemDe(e));
        }
        m_tefd->SetGPAtual(m_tipo);
        // The fiscal receipt was completed: the cards were charged for it.
        if (!QStringLiteral("NOPV").contains(estado)) {
            ConfirmarEReimprimirTransacoesPendentes();
            return;
        }
    }
    CancelarTransacoesPendentesClass();
}

void TVOZaTEFDClass::ConfirmarEReimprimirTransacoesPendentes()
{
    TVOZaTEFDRespostasPendentes* pendentes = m_tefd->RespostasPendentes();
    pendentes->Clear();
    const QStringList arquivos = listarBackups(m_tefd, Name());
    GravaLog(Name() + QStringLiteral(" ConfirmarEReimprimirTransacoesPendentes: ") + QString::number(arquivos.size()) +
             QStringLiteral(" arquivo(s)"));
    QString numeros;
    // Each backup once: one that fails stays on disk for the next initialisation.
    for (const QString& arquivo : arquivos) {
        if (!TVOZaTEFDArquivo::ArquivoExiste(arquivo))
            continue;
        try {
            LerArquivoResposta(*m_resp, arquivo);
            // Copied before CNF, which clears m_resp; the host and the message below still need
            // the data.
            auto copia = CriarResposta(m_resp->TipoGP);
            copia->Assign(*m_resp);
            CNF();
            const QString nsu = copia->NSU.trimmed();
            pendentes->Add(std::move(copia));
            if (!nsu.isEmpty())
                numeros += QStringLiteral("NSU: ") + nsu + QStringLiteral("\r\n");
            // Deleted only after the confirmation went through. An exception in CNF skips this
            // line, and the file is there for the next start.
            ApagarArquivoEstrito(arquivo);
        } catch (const EVOZaTEFDRecusado&) {
            // Set aside and logged: no transaction is settled from what it holds.
        } catch (const std::exception& e) {
            GravaLog(Name() + QStringLiteral(" ConfirmarEReimprimirTransacoesPendentes: ") + arquivo +
                     QStringLiteral(" mantido: ") + mensagemDe(e));
        }
    }
    {
        // The list is lent to the host for the callback alone and emptied afterwards, even if the
        // callback throws, so that these old transactions do not count towards the next sale.
        const auto esvaziar = qScopeGuard([pendentes] { pendentes->Clear(); });
        if (m_tefd->OnDepoisConfirmarTransacoes && pendentes->Count() > 0)
            m_tefd->OnDepoisConfirmarTransacoes(pendentes);
    }
    if (!arquivos.isEmpty())
        m_tefd->DoExibeMsg(TVOZaTEFDOperacaoMensagem::opmOK,
                           QStringLiteral("Transação TEF efetuada.\r\nFavor reimprimir último Cupom.\r\n%1\r\n(Para "
                                          "Cielo utilizar os 6 últimos dígitos.)")
                               .arg(numeros));
}

void TVOZaTEFDClass::CancelarTransacoesPendentesClass()
{
    GravaLog(Name() + QStringLiteral(" CancelarTransacoesPendentesClass "));
    const QStringList listados = listarBackups(m_tefd, Name());
    // Unconfirmed responses first, the last listed first; the confirmed ones after them in their order.
    QStringList frente, tras;
    // Walks backwards, appending to the first list and prepending to the second. With 001 and 003
    // unconfirmed and 002 and 004 confirmed, the result is 003, 001, 002, 004. A CNC or ADM goes
    // with the unconfirmed ones even if marked as confirmed, and so does a file whose reading
    // failed for another reason than a refusal.
    for (qsizetype i = listados.size() - 1; i >= 0; --i) {
        bool confirmada = false;
        try {
            LerArquivoResposta(*m_resp, listados.at(i));
            confirmada = m_resp->CNFEnviado() && !umDe(m_resp->Header, QStringLiteral("CNC|ADM"));
        } catch (const EVOZaTEFDRecusado&) {
            continue;  // set aside: not in the pass
        } catch (const std::exception&) {
        }
        if (confirmada)
            tras.prepend(listados.at(i));
        else
            frente.append(listados.at(i));
    }
    QStringList arquivos = frente + tras;
    // The answer file comes last. It is often the same transaction as one of the backups, as it
    // stays on disk until the confirmation, and is then recognised below as a repetition.
    if (!m_arqResp.isEmpty() && TVOZaTEFDArquivo::ArquivoExiste(m_arqResp))
        arquivos.append(m_arqResp);

    TVOZaTEFDRespostasPendentes canceladas;
    for (const QString& arquivo : arquivos) {
        if (!TVOZaTEFDArquivo::ArquivoExiste(arquivo))
            continue;
        try {
            LerArquivoResposta(*m_resp, arquivo);
            bool repetida = false;
            for (int i = 0; i < canceladas.Count() && !repetida; ++i) {
                const TVOZaTEFDResp* c = canceladas.Objects(i);
                // The file dialect and V&SPague tell a transaction by its network, NSU, finishing key
                // and amount; the other managers undo a whole document at once, so another backup of
                // a document already undone is the same transaction.
                if (dynamic_cast<const TVOZaTEFDRespTXT*>(c) || dynamic_cast<const TVOZaTEFDRespVeSPague*>(c))
                    repetida = c->Rede == m_resp->Rede && c->NSU == m_resp->NSU &&
                               c->Finalizacao == m_resp->Finalizacao && c->ValorTotal == m_resp->ValorTotal;
                else
                    repetida = c->DocumentoVinculado == m_resp->DocumentoVinculado;
            }
            // The transaction was already undone in this pass, so just the file goes; a second NCN
            // or CNC would be sent for something that no longer stands.
            if (repetida) {
                ApagarArquivoEstrito(arquivo);
                continue;
            }
            // The copy goes to the host and into the list of cancelled ones. NCN and CNC work from
            // m_resp, which they clear on the way.
            auto copia = CriarResposta(m_resp->TipoGP);
            copia->Assign(*m_resp);
            if (m_tefd->OnAntesCancelarTransacao) {
                // An error in the host's handler is dropped, since it must not keep the
                // transaction from being undone.
                try {
                    m_tefd->OnAntesCancelarTransacao(copia.get());
                } catch (...) {
                }
            }
            // What was never confirmed is undone with NCN; what was confirmed needs a cancellation
            // of its own, CNC. A cheque gets NCN in both cases. A CNC that is not approved becomes
            // an exception, which keeps the file for another try.
            if (!copia->CNFEnviado() || copia->Header == QLatin1String("CHQ"))
                NCN();
            else if (!CNC())
                throw EVOZaTEFDErro(QStringLiteral("CNC nao efetuado"));
            ApagarArquivoEstrito(arquivo);
            canceladas.Add(std::move(copia));
        } catch (const EVOZaTEFDRecusado&) {
            // Set aside and logged: nothing is undone from what it holds.
        } catch (const std::exception& e) {
            // Kept on disk: the next initialisation tries it again.
            GravaLog(Name() + QStringLiteral(" CancelarTransacoesPendentesClass: ") + arquivo +
                     QStringLiteral(" mantido: ") + mensagemDe(e));
        }
    }
    // Called even when nothing was cancelled. The list is local, so the host must not keep the
    // pointer or the entries after the call.
    if (m_tefd->OnDepoisCancelarTransacoes)
        m_tefd->OnDepoisCancelarTransacoes(&canceladas);
    // For this manager NCN shows no message, so the operator is told once here, after the whole
    // pass.
    if (m_tipo == TVOZaTEFDTipo::gpTefAuttar && canceladas.Count() > 0)
        m_tefd->DoExibeMsg(TVOZaTEFDOperacaoMensagem::opmOK,
                           QStringLiteral("Transação TEF não Efetuada Reter o Cupom Fiscal!"));
}

void TVOZaTEFDClass::ConfirmarTransacoesAnteriores()
{
    GravaLog(QStringLiteral("ConfirmarTransacoesAnteriores"));
    TVOZaTEFDRespostasPendentes* pendentes = m_tefd->RespostasPendentes();
    for (int i = 0; i < pendentes->Count(); ++i) {
        TVOZaTEFDResp* r = pendentes->Objects(i);
        // Takes only payments of the current manager that are still unconfirmed, so calling this
        // before each further card does not confirm one twice.
        if (r->CNFEnviado() || r->TipoGP != m_tefd->GPAtual() || !umDe(r->Header, QStringLiteral("CRT|CHQ")))
            continue;
        CNF(r->Rede, r->NSU, r->Finalizacao, r->DocumentoVinculado);
        r->SetCNFEnviado(true);
        // The backup learns it, so that a crash from here on cancels it instead of undoing it.
        if (!r->ArqBackup().isEmpty())
            r->Conteudo()->GravarArquivo(r->ArqBackup(), true);
        // The answer file has done its duty once the payment is confirmed. Starting the CNF may
        // already have deleted it, and a missing file is no error here.
        ApagarArquivoEstrito(r->ArqRespPendente);
    }
}

// ---- payment checks ----------------------------------------------------------------------------------------

void TVOZaTEFDClass::VerificarTransacaoPagamento(const plat::Decimal& AValor)
{
    // Rounded to cents before the test: 0.004 becomes 0.00 and is refused, 0.005 becomes 0.01 and
    // passes.
    const plat::Decimal v = AValor.arredondado(2, Arred::MeioParaCima);
    if (v <= plat::Decimal(0))
        throw EVOZaTEFDErro(QStringLiteral("Valor inválido"));
    const QChar estado = m_tefd->EstadoECF();
    if (!QStringLiteral("NPV").contains(estado))
        throw EVOZaTEFDErro(QStringLiteral("ECF deve estar em Estado de \"Venda\", \"Pagamento\" ou \"Não Fiscal\""));

    TVOZaTEFDRespostasPendentes* pendentes = m_tefd->RespostasPendentes();
    // Taken from the printer's figures at each check, replacing the balance kept since the last
    // payment.
    pendentes->SaldoAPagar = m_tefd->InfoECFAsDouble(TVOZaTEFDInfoECF::ineSubTotal, plat::Decimal(), true) -
                             m_tefd->InfoECFAsDouble(TVOZaTEFDInfoECF::ineTotalAPagar, plat::Decimal());
    const plat::Decimal saldo = pendentes->SaldoRestante();
    const plat::Decimal troco = m_tefd->TrocoMaximo();
    // Without change allowed the amount may not exceed the balance. With it, one cent of tolerance
    // is added: a balance of 50.00 and change up to 100.00 let 150.01 pass and refuse 150.02.
    if (troco <= plat::Decimal(0)) {
        if (v > saldo)
            throw EVOZaTEFDErro(QStringLiteral("Operação TEF deve ser limitada ao Saldo restante a Pagar"));
    } else if (v - (saldo + troco) > plat::Decimal::deMantissa(1, 2)) {
        throw EVOZaTEFDErro(QStringLiteral("Operação TEF permite Troco Máximo de R$ ") + reais(troco));
    }

    const int maximo = m_tefd->NumeroMaximoCartoes();
    // A maximum of 0 or less sets no limit.
    if (m_tefd->MultiplosCartoes() && maximo > 0) {
        const QString limite = QStringLiteral("Multiplos Cartões Limitado a ") + QString::number(maximo) +
                               QStringLiteral(" operações.");
        if (pendentes->Count() >= maximo)
            throw EVOZaTEFDErro(limite);
        // The last card allowed must close the sale: with a maximum of 3 and 2 cards pending, the
        // third has to equal the balance, as no further card could pay the rest.
        if (EhTrocaArquivos() && v != saldo && maximo - pendentes->Count() <= 1)
            throw EVOZaTEFDErro(limite + QStringLiteral("\r\n") +
                                QStringLiteral("Esta Operação TEF deve ser igual ao Saldo a Pagar"));
    }
}

// ---- operations ----------------------------------------------------------------------------------------------

void TVOZaTEFDClass::ATV()
{
    IniciarRequisicao(QStringLiteral("ATV"));
    FinalizarRequisicao();
}

bool TVOZaTEFDClass::LerProcessarFinalizar()
{
    FinalizarRequisicao();
    LerRespostaRequisicao();
    // Read now, because FinalizarResposta empties the response.
    const bool aprovada = m_resp->TransacaoAprovada();
    try {
        ProcessarResposta();
    } catch (...) {
        // Closed on failure as well, so that the answer file does not stay behind and look like an
        // unsettled transaction at the next start.
        FinalizarResposta(true);
        throw;
    }
    FinalizarResposta(true);
    return aprovada;
}

bool TVOZaTEFDClass::ADM()
{
    IniciarRequisicao(QStringLiteral("ADM"));
    AdicionarIdentificacao();
    return LerProcessarFinalizar();
}

bool TVOZaTEFDClass::PRE(const plat::Decimal& AValor, const QString& ADocumentoVinculado, int AMoeda)
{
    IniciarRequisicao(QStringLiteral("PRE"));
    m_req->SetDocumentoVinculado(ADocumentoVinculado);
    m_req->SetValorTotal(AValor);
    m_req->SetMoeda(AMoeda);
    AdicionarIdentificacao();
    return LerProcessarFinalizar();
}

bool TVOZaTEFDClass::CNC(const QString& ARede, const QString& ANSU, const QDateTime& ADataHoraTransacao,
                         const plat::Decimal& AValor)
{
    IniciarRequisicao(QStringLiteral("CNC"));
    m_req->SetValorTotal(AValor);
    m_req->SetRede(ARede);
    m_req->SetNSU(ANSU);
    m_req->SetDataHoraTransacaoComprovante(ADataHoraTransacao);
    AdicionarIdentificacao();
    return LerProcessarFinalizar();
}

bool TVOZaTEFDClass::CNC()
{
    // The request clears the response: the cancellation is built from a copy of it.
    auto r = CriarResposta(m_tipo);
    r->Assign(*m_resp);
    IniciarRequisicao(QStringLiteral("CNC"));
    m_req->SetDocumentoVinculado(r->DocumentoVinculado);
    m_req->SetValorTotal(r->ValorTotal);
    m_req->SetCMC7(r->CMC7);
    // A blank means that no kind of person was given, and the field is then left out of the
    // request.
    if (r->TipoPessoa != QLatin1Char(' '))
        m_req->SetTipoPessoa(r->TipoPessoa);
    m_req->SetDocumentoPessoa(r->DocumentoPessoa);
    m_req->SetDataCheque(r->DataCheque);
    m_req->SetRede(r->Rede);
    m_req->SetNSU(r->NSU);
    m_req->SetDataHoraTransacaoComprovante(r->DataHoraTransacaoComprovante);
    m_req->SetBanco(r->Banco);
    m_req->SetAgencia(r->Agencia);
    m_req->SetAgenciaDC(r->AgenciaDC);
    m_req->SetConta(r->Conta);
    m_req->SetContaDC(r->ContaDC);
    m_req->SetCheque(r->Cheque);
    m_req->SetChequeDC(r->ChequeDC);
    m_req->SetMoeda(r->Moeda);
    AdicionarIdentificacao();
    return LerProcessarFinalizar();
}

// Asks the manager for the customer's document and returns it in AResposta. The answer is neither
// shown nor printed, and it is closed on both ways out.
bool TVOZaTEFDClass::CDP(const QString& AEntidadeCliente, QString& AResposta)
{
    IniciarRequisicao(QStringLiteral("CDP"));
    m_req->GravaInformacao(6, 0, AEntidadeCliente);
    AdicionarIdentificacao();
    FinalizarRequisicao();
    bool aprovada = false;
    try {
        LerRespostaRequisicao();
        AResposta = m_resp->DocumentoPessoa;
        aprovada = m_resp->TransacaoAprovada();
    } catch (...) {
        FinalizarResposta(true);
        throw;
    }
    FinalizarResposta(true);
    return aprovada;
}

bool TVOZaTEFDClass::CRT(const plat::Decimal& AValor, const QString& AIndiceFPG_ECF,
                         const QString& ADocumentoVinculado, int AMoeda)
{
    // Checked before the request is started, so an amount that is not allowed sends nothing to the
    // manager.
    VerificarTransacaoPagamento(AValor);
    IniciarRequisicao(QStringLiteral("CRT"));
    m_req->SetDocumentoVinculado(ADocumentoVinculado);
    m_req->SetValorTotal(AValor);
    m_req->SetMoeda(AMoeda);
    AdicionarIdentificacao();
    FinalizarRequisicao();
    // FinalizarRequisicao has waited for the acknowledgement alone; the wait for the answer is in
    // this call.
    return ProcessarRespostaPagamento(AIndiceFPG_ECF, AValor);
}

bool TVOZaTEFDClass::CHQ(const plat::Decimal& AValor, const QString& AIndiceFPG_ECF,
                         const QString& ADocumentoVinculado, const QString& ACMC7, QChar ATipoPessoa,
                         const QString& ADocumentoPessoa, const QDate& ADataCheque, const QString& ABanco,
                         const QString& AAgencia, const QString& AAgenciaDC, const QString& AConta,
                         const QString& AContaDC, const QString& ACheque, const QString& AChequeDC,
                         const QString& /*ACompensacao: not sent*/)
{
    VerificarTransacaoPagamento(AValor);
    IniciarRequisicao(QStringLiteral("CHQ"));
    m_req->SetDocumentoVinculado(ADocumentoVinculado);
    m_req->SetValorTotal(AValor);
    m_req->SetCMC7(ACMC7);
    if (ATipoPessoa != QLatin1Char(' '))
        m_req->SetTipoPessoa(ATipoPessoa);
    m_req->SetDocumentoPessoa(ADocumentoPessoa);
    m_req->SetDataCheque(ADataCheque);
    m_req->SetBanco(ABanco);
    m_req->SetAgencia(AAgencia);
    m_req->SetAgenciaDC(AAgenciaDC);
    m_req->SetConta(AConta);
    m_req->SetContaDC(AContaDC);
    m_req->SetCheque(ACheque);
    m_req->SetChequeDC(AChequeDC);
    m_req->SetMoeda(0);
    AdicionarIdentificacao();
    FinalizarRequisicao();
    LerRespostaRequisicao();

    // An error while showing the text is held back until the payment has been processed. Thrown at
    // once, it would leave an accepted cheque without backup and outside the pending list.
    std::exception_ptr falha;
    if (m_resp->QtdLinhasComprovante < 1 && m_resp->StatusTransacao == QLatin1String("0")) {
        try {
            ProcessarResposta();
        } catch (...) {
            falha = std::current_exception();
        }
    }
    // The response file is still in place: the payment reads it once more.
    const bool aprovada = ProcessarRespostaPagamento(AIndiceFPG_ECF, AValor);
    if (falha)
        std::rethrow_exception(falha);
    return aprovada;
}

// Sends a CNF or NCN. The exchange ends with the acknowledgement, as no answer is awaited for
// these headers. Afterwards m_resp holds that acknowledgement and no longer the transaction.
void TVOZaTEFDClass::EnviarConfirmacao(const QString& AHeader, const QString& ARede, const QString& ANSU,
                                       const QString& AFinalizacao, const QString& ADocumentoVinculado)
{
    IniciarRequisicao(AHeader);
    m_req->SetDocumentoVinculado(ADocumentoVinculado);
    m_req->SetRede(ARede);
    m_req->SetNSU(ANSU);
    m_req->SetFinalizacao(AFinalizacao);
    FinalizarRequisicao();
}

void TVOZaTEFDClass::CNF(const QString& ARede, const QString& ANSU, const QString& AFinalizacao,
                         const QString& ADocumentoVinculado)
{
    EnviarConfirmacao(QStringLiteral("CNF"), ARede, ANSU, AFinalizacao, ADocumentoVinculado);
}

void TVOZaTEFDClass::NCN(const QString& ARede, const QString& ANSU, const QString& AFinalizacao,
                         const plat::Decimal& AValor, const QString& ADocumentoVinculado)
{
    // The amount is not part of the request; it serves only for the message to the operator below.
    EnviarConfirmacao(QStringLiteral("NCN"), ARede, ANSU, AFinalizacao, ADocumentoVinculado);
    if (m_tipo == TVOZaTEFDTipo::gpTefAuttar)
        return;
    QString detalhes;
    if (!ARede.isEmpty())
        detalhes += QStringLiteral("Rede: ") + ARede + QStringLiteral("\r\n");
    if (!ANSU.isEmpty())
        detalhes += QStringLiteral("NSU: ") + ANSU + QStringLiteral("\r\n");
    if (!AValor.ehZero())
        detalhes += QStringLiteral("Valor: ") + reais(AValor);
    QString msg = QStringLiteral("Última Transação TEF foi cancelada");
    if (!detalhes.isEmpty())
        msg += QStringLiteral("\r\n\r\n") + detalhes;
    m_tefd->DoExibeMsg(TVOZaTEFDOperacaoMensagem::opmOK, msg);
}

void TVOZaTEFDClass::CNF()
{
    // Copied into variables because the other CNF takes references: passed straight from m_resp,
    // the fields would be emptied by IniciarRequisicao before they reach the request.
    const QString rede = m_resp->Rede, nsu = m_resp->NSU, fin = m_resp->Finalizacao, doc = m_resp->DocumentoVinculado;
    CNF(rede, nsu, fin, doc);
}

void TVOZaTEFDClass::NCN()
{
    // Copies for the same reason as in CNF. The amount is taken too, since the message is built
    // after the request has cleared m_resp.
    const QString rede = m_resp->Rede, nsu = m_resp->NSU, fin = m_resp->Finalizacao, doc = m_resp->DocumentoVinculado;
    const plat::Decimal valor = m_resp->ValorTotal;
    NCN(rede, nsu, fin, valor, doc);
}
