/*
 * Routes card payment operations to one current manager client and drives the host's fiscal
 * printer through event callbacks. The constructor builds the clients, SetGPAtual picks the
 * current one, and operations reach it through TEF(), which throws when there is none. Responses
 * wait in m_respostasPendentes until ImprimirTransacoesPendentes has the receipt closed by
 * FinalizarCupom, prints the vouchers, then confirms the cards or undoes them. Host events answer
 * through an output argument. A printer step left unhandled or failed becomes EVOZaTEFDECF, which
 * the closing and printing loops turn into a retry question for the operator.
 */
#include "VOZaTEFD.h"

#include "VOZaTEFDBanese.h"
#include "VOZaTEFDCappta.h"
#include "VOZaTEFDCliDTEF.h"
#include "VOZaTEFDCliSiTef.h"
#include "VOZaTEFDTicketCar.h"
#include "VOZaTEFDVeSPague.h"
#include "VOZaTEFDTXT.h"

#include <EntradaUsuario.h>
#include <PastaPrograma.h>
#include <Relogio.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QThread>

#include <sys/stat.h>

#include <algorithm>

TVOZaTEFD::TVOZaTEFD(QObject* AOwner)
    : TVOZaComponent(AOwner), m_respostasPendentes(std::make_unique<TVOZaTEFDRespostasPendentes>())
{
    SetName(QStringLiteral("VOZaTEFD"));
    // In this order; each client registers itself with the component, which frees it.
    m_dial = new TVOZaTEFDDial(this);
    m_auttar = new TVOZaTEFDAuttar(this);
    m_disc = new TVOZaTEFDDisc(this);
    m_hiper = new TVOZaTEFDHiper(this);
    m_cliSiTef = new TVOZaTEFDCliSiTef(this);
    m_veSPague = new TVOZaTEFDVeSPague(this);
    m_gpu = new TVOZaTEFDGpu(this);
    m_banese = new TVOZaTEFDBanese(this);
    m_good = new TVOZaTEFDGoodCard(this);
    m_foxWin = new TVOZaTEFDFoxWin(this);
    m_cliDTEF = new TVOZaTEFDCliDTEF(this);
    m_petrocard = new TVOZaTEFDPetroCard(this);
    m_crediShop = new TVOZaTEFDCrediShop(this);
    m_ticketCar = new TVOZaTEFDTicketCar(this);
    m_convCard = new TVOZaTEFDConvCard(this);
    m_cappta = new TVOZaTEFDCappta(this);
    // RegistrarCliente may move m_atual while the clients are being built, so the starting choice
    // is set once they all exist.
    m_atual = m_dial;
}

TVOZaTEFD::~TVOZaTEFD()
{
    // Makes RemoverCliente return at once, so a client that reports its removal while being
    // deleted changes neither the list nor the member pointers.
    m_destruindo = true;
    // The clients go before the component's own parts they use.
    const TVOZaTEFDClassList clientes = m_clientes;
    // Emptied before the deletions, so nothing that runs during them can reach a dead client
    // through m_clientes or m_atual; the local copy still holds the pointers to delete.
    m_clientes.clear();
    m_atual = nullptr;
    for (TVOZaTEFDClass* c : clientes)
        delete c;
}

// The first client registered becomes the current one. A later one takes its place only when its
// type is m_gpAtual and the current client's type is not, so a second client of the selected type
// joins the list without displacing the first.
void TVOZaTEFD::RegistrarCliente(TVOZaTEFDClass* c)
{
    m_clientes.push_back(c);
    if (!m_atual || (c->Tipo() == m_gpAtual && m_atual->Tipo() != m_gpAtual))
        m_atual = c;
}

// Drops every pointer the component holds to this client; a named member left behind would dangle.
// If it was the current one, the first client still registered takes over, or none. m_gpAtual
// keeps its value, so a client of that type registered later becomes current again.
void TVOZaTEFD::RemoverCliente(TVOZaTEFDClass* c)
{
    if (m_destruindo)
        return;
    m_clientes.erase(std::remove(m_clientes.begin(), m_clientes.end(), c), m_clientes.end());
    if (m_dial == c) m_dial = nullptr;
    if (m_auttar == c) m_auttar = nullptr;
    if (m_disc == c) m_disc = nullptr;
    if (m_hiper == c) m_hiper = nullptr;
    if (m_gpu == c) m_gpu = nullptr;
    if (m_good == c) m_good = nullptr;
    if (m_foxWin == c) m_foxWin = nullptr;
    if (m_petrocard == c) m_petrocard = nullptr;
    if (m_crediShop == c) m_crediShop = nullptr;
    if (m_convCard == c) m_convCard = nullptr;
    if (m_cliDTEF == c) m_cliDTEF = nullptr;
    if (m_cappta == c) m_cappta = nullptr;
    if (m_veSPague == c) m_veSPague = nullptr;
    if (m_cliSiTef == c) m_cliSiTef = nullptr;
    if (m_banese == c) m_banese = nullptr;
    if (m_ticketCar == c) m_ticketCar = nullptr;
    if (m_atual == c)
        m_atual = m_clientes.empty() ? nullptr : m_clientes.front();
}

// Returns the first registered client of the type, or null when there is none, so callers must
// check the result.
TVOZaTEFDClass* TVOZaTEFD::Cliente(TVOZaTEFDTipo GP) const
{
    for (TVOZaTEFDClass* c : m_clientes)
        if (c->Tipo() == GP)
            return c;
    return nullptr;
}

// Throws instead of returning null, which is why the forwarding methods use the result without a
// check.
TVOZaTEFDClass* TVOZaTEFD::TEF() const
{
    if (!m_atual)
        throw EVOZaTEFDErro(QStringLiteral("Nenhum Gerenciador Padrão definido em %1").arg(Name()));
    return m_atual;
}

// Without a current client the line is dropped silently, so logging never fails for lack of a
// manager.
void TVOZaTEFD::GravaLog(const QString& linha)
{
    if (m_atual)
        m_atual->GravaLog(linha);
}

// ---- manager selection -------------------------------------------------------------------------------

void TVOZaTEFD::SetGPAtual(TVOZaTEFDTipo v)
{
    if (v == m_gpAtual)
        return;
    // The client is looked up before anything is stored, so a type with no client leaves the
    // previous selection intact. gpNenhum changes only m_gpAtual: m_atual stays, and operations
    // still go to the same client.
    if (v != TVOZaTEFDTipo::gpNenhum) {
        TVOZaTEFDClass* c = Cliente(v);
        if (!c)
            throw EVOZaTEFDErro(QStringLiteral("Gerenciador Padrão não disponível: ") + NomeEnum(v));
        m_atual = c;
    }
    m_gpAtual = v;
}

// Here gpNenhum means "stay with the current manager"; passing it on to SetGPAtual would record it
// as the selection.
void TVOZaTEFD::SelecionarGP(TVOZaTEFDTipo GP)
{
    if (GP != TVOZaTEFDTipo::gpNenhum)
        SetGPAtual(GP);
}

// Checks the required events first, then the backup folder, and only then touches the clients, so
// a host with a missing event fails before any manager is started. A given type is selected,
// initialised and enabled; gpNenhum initialises the clients that are already enabled.
void TVOZaTEFD::Inicializar(TVOZaTEFDTipo GP)
{
    const auto exigir = [](bool atribuido, const char* nome) {
        if (!atribuido)
            throw EVOZaTEFDErro(QStringLiteral("Evento \"%1\" não programado").arg(QLatin1String(nome)));
    };
    exigir(bool(OnExibeMsg), "OnExibeMsg");
    exigir(bool(OnComandaECF), "OnComandaECF");
    // Demanded only when this type is asked for by name; with gpNenhum the event is not checked,
    // even if that client is enabled.
    if (GP == TVOZaTEFDTipo::gpCliSiTef)
        exigir(bool(OnAguardaResp), "OnAguardaResp");
    exigir(bool(OnComandaECFAbreVinculado), "OnComandaECFAbreVinculado");
    exigir(bool(OnComandaECFImprimeVia), "OnComandaECFImprimeVia");
    exigir(bool(OnInfoECF), "OnInfoECF");

    // The backups of approved responses are the only record of a card charged but not confirmed:
    // the folder is the program user's alone.
    const QString pasta = PathBackup();
    // Parent folders are made by mkpath with the usual permissions; only the last level is created
    // by mkdir with 0700. The chmod runs only when mkdir succeeded, so a folder that already
    // exists keeps the permissions it has.
    if (!QDir(VOZaTEFDCaminhoLocal(pasta)).exists()) {
        const QString local = VOZaTEFDCaminhoLocal(pasta);
        QDir().mkpath(QFileInfo(local).absolutePath());
        if (::mkdir(QFile::encodeName(local).constData(), 0700) == 0)
            ::chmod(QFile::encodeName(local).constData(), 0700);  // whatever the umask left
    }
    // Looks at the folder itself rather than at mkdir's result, so one created meanwhile by
    // another process is accepted, and any failure above ends here.
    if (!QDir(VOZaTEFDCaminhoLocal(pasta)).exists())
        throw EVOZaTEFDErro(QStringLiteral("Diretório de Backup não existente:\r\n") + pasta);

    if (GP != TVOZaTEFDTipo::gpNenhum) {
        SetGPAtual(GP);
        TVOZaTEFDClass* c = TEF();
        try {
            // Enabled only after it has initialised. If either call throws, the client is shut
            // down again before the error goes on to the caller, so it is not left half started.
            c->Inicializar();
            c->SetHabilitado(true);
        } catch (...) {
            c->DesInicializar();
            throw;
        }
        return;
    }
    // One client's failure does not stop the others: it is shut down, its message is kept, and the
    // messages are raised together at the end. The clients that did start remain initialised even
    // though this method throws.
    QString erros;
    for (TVOZaTEFDClass* c : m_clientes) {
        if (!c->Habilitado())
            continue;
        try {
            c->Inicializar();
        } catch (const std::exception& e) {
            c->DesInicializar();
            erros += QString::fromUtf8(e.what()) + QStringLiteral("\r\n");
        }
    }
    if (!erros.isEmpty())
        throw EVOZaTEFDErro(erros);
}

// A given type is selected first, so it stays the current manager after being shut down. With
// gpNenhum only the enabled clients are shut down and the selection does not change.
void TVOZaTEFD::DesInicializar(TVOZaTEFDTipo GP)
{
    if (GP != TVOZaTEFDTipo::gpNenhum) {
        SetGPAtual(GP);
        TEF()->DesInicializar();
        return;
    }
    for (TVOZaTEFDClass* c : m_clientes)
        if (c->Habilitado())
            c->DesInicializar();
}

// Not a pure query: asking about a given type also makes it the current manager.
bool TVOZaTEFD::Inicializado(TVOZaTEFDTipo GP)
{
    SelecionarGP(GP);
    return m_atual && m_atual->Inicializado();
}

void TVOZaTEFD::AtivarGP(TVOZaTEFDTipo GP)
{
    if (GP != TVOZaTEFDTipo::gpNenhum) {
        SetGPAtual(GP);
        TEF()->AtivarGP();
        return;
    }
    for (TVOZaTEFDClass* c : m_clientes)
        if (c->Habilitado())
            c->AtivarGP();
}

void TVOZaTEFD::ATV(TVOZaTEFDTipo GP)
{
    SelecionarGP(GP);
    TEF()->ATV();
}

bool TVOZaTEFD::ADM(TVOZaTEFDTipo GP)
{
    SelecionarGP(GP);
    return TEF()->ADM();
}

// Takes no manager type, unlike ATV and ADM: the payment goes to whichever client was selected
// before the call.
bool TVOZaTEFD::CRT(const plat::Decimal& Valor, const QString& IndiceFPG_ECF, const QString& DocumentoVinculado,
                    int Moeda)
{
    return TEF()->CRT(Valor, IndiceFPG_ECF, DocumentoVinculado, Moeda);
}

bool TVOZaTEFD::CHQ(const plat::Decimal& Valor, const QString& IndiceFPG_ECF, const QString& DocumentoVinculado,
                    const QString& CMC7, QChar TipoPessoa, const QString& DocumentoPessoa, const QDate& DataCheque,
                    const QString& Banco, const QString& Agencia, const QString& AgenciaDC, const QString& Conta,
                    const QString& ContaDC, const QString& Cheque, const QString& ChequeDC,
                    const QString& Compensacao)
{
    return TEF()->CHQ(Valor, IndiceFPG_ECF, DocumentoVinculado, CMC7, TipoPessoa, DocumentoPessoa, DataCheque, Banco,
                      Agencia, AgenciaDC, Conta, ContaDC, Cheque, ChequeDC, Compensacao);
}

bool TVOZaTEFD::CNC(const QString& Rede, const QString& NSU, const QDateTime& DataHoraTransacao,
                    const plat::Decimal& Valor)
{
    return TEF()->CNC(Rede, NSU, DataHoraTransacao, Valor);
}

void TVOZaTEFD::CNF(const QString& Rede, const QString& NSU, const QString& Finalizacao,
                    const QString& DocumentoVinculado)
{
    TEF()->CNF(Rede, NSU, Finalizacao, DocumentoVinculado);
}

void TVOZaTEFD::NCN(const QString& Rede, const QString& NSU, const QString& Finalizacao, const plat::Decimal& Valor,
                    const QString& DocumentoVinculado)
{
    TEF()->NCN(Rede, NSU, Finalizacao, Valor, DocumentoVinculado);
}

bool TVOZaTEFD::PRE(const plat::Decimal& Valor, const QString& DocumentoVinculado, int Moeda)
{
    return TEF()->PRE(Valor, DocumentoVinculado, Moeda);
}

bool TVOZaTEFD::CDP(const QString& EntidadeCliente, QString& Resposta)
{
    return TEF()->CDP(EntidadeCliente, Resposta);
}

// Each enabled client undoes its own pending transactions, then the host is told through the
// event, which receives the pending list before it is emptied.
void TVOZaTEFD::CancelarTransacoesPendentes()
{
    // The list is emptied by a destructor so that it happens even when a client or the host's
    // event throws; otherwise responses already undone could be taken as still pending.
    struct Esvaziar {
        TVOZaTEFDRespostasPendentes* lista;
        ~Esvaziar() { lista->Clear(); }
    } esvaziar{m_respostasPendentes.get()};
    for (TVOZaTEFDClass* c : m_clientes)
        if (c->Habilitado())
            c->CancelarTransacoesPendentesClass();
    if (OnDepoisCancelarTransacoes)
        OnDepoisCancelarTransacoes(m_respostasPendentes.get());
}

// ---- property setters with checks ----------------------------------------------------------------------

namespace {
// Only a real change is refused while responses are pending; assigning the value already in force
// passes.
void exigirSemPendentes(const TVOZaTEFDRespostasPendentes& p, bool muda, const char* nome)
{
    if (muda && p.Count() > 0)
        throw EVOZaTEFDErro(
            QStringLiteral("Existem Respostas Pendentes. Não é possível alterar \"%1\"").arg(QLatin1String(nome)));
}
}  // namespace

void TVOZaTEFD::SetMultiplosCartoes(bool v)
{
    exigirSemPendentes(*m_respostasPendentes, v != m_multiplosCartoes, "MultiplosCartoes");
    m_multiplosCartoes = v;
}

void TVOZaTEFD::SetAutoEfetuarPagamento(bool v)
{
    exigirSemPendentes(*m_respostasPendentes, v != m_autoEfetuarPagamento, "AutoEfetuarPagamento");
    m_autoEfetuarPagamento = v;
}

void TVOZaTEFD::SetAutoFinalizarCupom(bool v)
{
    exigirSemPendentes(*m_respostasPendentes, v != m_autoFinalizarCupom, "AutoFinalizarCupom");
    m_autoFinalizarCupom = v;
}

// The new value reaches only the file-exchange clients that still have the component's old one, so
// a client set apart keeps its own. With the component at 2 and one client at 3, setting 1 changes
// the clients at 2 and leaves the 3. The field is assigned last because the loop compares with the
// old value.
void TVOZaTEFD::SetNumVias(int v)
{
    for (TVOZaTEFDClass* c : m_clientes)
        if (c->EhTrocaArquivos() && c->NumVias() == m_numVias)
            c->SetNumVias(v);
    m_numVias = v;
}

// Follows the same rule as SetNumVias: a client whose wait differs from the component's keeps it.
void TVOZaTEFD::SetEsperaSTS(int v)
{
    for (TVOZaTEFDClass* c : m_clientes)
        if (c->EhTrocaArquivos() && c->EsperaSTS() == m_esperaSTS)
            c->SetEsperaSTS(v);
    m_esperaSTS = v;
}

// The value is the pause in milliseconds between checks in AguardarTempoMinimoDeExibicao, accepted
// from 10 to 500 inclusive; outside that range it throws and the old value stays.
void TVOZaTEFD::SetEsperaSleep(int v)
{
    if (v == m_esperaSleep)
        return;
    if (v < 10)
        throw EVOZaTEFDErro(QStringLiteral("Valor mínimo de EsperaSleep deve ser: 10"));
    if (v > 500)
        throw EVOZaTEFDErro(QStringLiteral("Valor máximo de EsperaSleep deve ser: 500"));
    m_esperaSleep = v;
}

// Applies to every client, not only those that exchange files; a client with a log name of its own
// keeps it.
void TVOZaTEFD::SetArqLOG(const QString& v)
{
    for (TVOZaTEFDClass* c : m_clientes)
        if (c->ArqLOG() == m_arqLOG)
            c->SetArqLOG(v);
    m_arqLOG = v;
}

// The default, a folder "TEF" under the program's, is filled in on first use and kept, so setting
// an empty path brings the default back at the next read.
QString TVOZaTEFD::PathBackup()
{
    if (m_pathBackup.isEmpty())
        m_pathBackup = plat::PastaPrograma() + QStringLiteral("TEF");
    return m_pathBackup;
}

void TVOZaTEFD::SetPathBackup(const QString& v)
{
    QString novo = v.trimmed();
    // Drops one trailing separator, so "/var/tef/" and "/var/tef" compare equal below. The size
    // test keeps a lone "/", which would otherwise become empty and fall back to the default
    // folder.
    if (novo.endsWith(QLatin1Char('\\')) || (novo.size() > 1 && novo.endsWith(QLatin1Char('/'))))
        novo.chop(1);
    if (novo == m_pathBackup)
        return;
    // Refused while the current client is initialised; a change of folder then would separate it
    // from backups already written. Assigning the same path returns earlier, without an error.
    if (m_atual && m_atual->Inicializado())
        throw EVOZaTEFDErro(QStringLiteral("PathBackup não pode ser modificado com o VOZaTEFD Inicializado"));
    m_pathBackup = novo;
}

void TVOZaTEFD::SetEstadoReq(TVOZaTEFDReqEstado v)
{
    if (v == m_estadoReq)
        return;
    // Stored before the event is raised, so a handler that reads the state sees the new one. The
    // event comes only on a change.
    m_estadoReq = v;
    if (OnMudaEstadoReq)
        OnMudaEstadoReq(v);
}

void TVOZaTEFD::SetEstadoResp(TVOZaTEFDRespEstado v)
{
    if (v == m_estadoResp)
        return;
    m_estadoResp = v;
    if (OnMudaEstadoResp)
        OnMudaEstadoResp(v);
}

QString TVOZaTEFD::ArqTemp() const
{
    // The exchange file names exist only for managers that work through files; for any other, or
    // with none selected, this and the getters below return an empty string.
    return m_atual && m_atual->EhTrocaArquivos() ? m_atual->ArqTmp() : QString();
}
QString TVOZaTEFD::ArqReq() const
{
    return m_atual && m_atual->EhTrocaArquivos() ? m_atual->ArqReq() : QString();
}
QString TVOZaTEFD::ArqSTS() const
{
    return m_atual && m_atual->EhTrocaArquivos() ? m_atual->ArqSTS() : QString();
}
QString TVOZaTEFD::ArqResp() const
{
    return m_atual && m_atual->EhTrocaArquivos() ? m_atual->ArqResp() : QString();
}
QString TVOZaTEFD::GPExeName() const
{
    return m_atual && m_atual->EhTrocaArquivos() ? m_atual->GPExeName() : QString();
}

// ---- messages -------------------------------------------------------------------------------------------

int TVOZaTEFD::DoExibeMsg(TVOZaTEFDOperacaoMensagem Operacao, const QString& Mensagem, bool ManterTempoMinimo)
{
    const QString nomeGP = m_atual ? m_atual->Name() : QString();
    GravaLog(nomeGP + QStringLiteral(" DoExibeMsg: Oper: ") + NomeEnum(Operacao) + QStringLiteral(" Mensagem: ") +
             Mensagem);
    const bool cliente = Operacao == TVOZaTEFDOperacaoMensagem::opmExibirMsgCliente;
    // Operator and customer messages keep separate times, so a customer message waits only for the
    // previous customer message. The time is valid only if that earlier call passed
    // ManterTempoMinimo.
    QDateTime& mantido = cliente ? m_tempoMsgCliente : m_tempoMsgOperador;
    if (mantido.isValid())
        AguardarTempoMinimoDeExibicao(mantido);

    const bool pergunta =
        Operacao == TVOZaTEFDOperacaoMensagem::opmOK || Operacao == TVOZaTEFDOperacaoMensagem::opmYesNo;
    if (pergunta || Operacao == TVOZaTEFDOperacaoMensagem::opmDestaqueVia)
        RestaurarFocoAplicacao();
    // A question cannot be answered with the keyboard locked, so the lock is lifted for it.
    // Retravar puts the lock back when the method leaves, also when the host's handler throws.
    const bool travado = pergunta && m_tecladoBloqueado;
    if (travado)
        BloquearMouseTeclado(false);
    // Without a handler, or with one that sets nothing, the answer stays mrNone. Callers test for
    // mrYes, so an unanswered question counts as a No and ends a retry loop instead of repeating
    // it.
    int resultado = VOZaTEFDModal::mrNone;
    struct Retravar {
        TVOZaTEFD* t;
        bool ativo;
        ~Retravar()
        {
            if (ativo)
                t->BloquearMouseTeclado(true);
        }
    } retravar{this, travado};
    if (OnExibeMsg)
        OnExibeMsg(Operacao, Mensagem, resultado);
    // Taken after the handler returns, so the minimum time counts from when the message was up. A
    // message without the minimum clears the mark, and the next one does not wait.
    mantido = ManterTempoMinimo ? plat::Agora() : QDateTime();
    return resultado;
}

void TVOZaTEFD::AguardarTempoMinimoDeExibicao(const QDateTime& Inicio)
{
    const QString nomeGP = m_atual ? m_atual->Name() : QString();
    for (;;) {
        // The elapsed time is cut to whole seconds for the test: with a minimum of 5, 4999 ms
        // still counts as 4 and waits, and 5000 ms ends the loop.
        const qint64 ms = Inicio.msecsTo(plat::Agora());
        if (ms / 1000 >= m_esperaMinimaMensagemFinal)
            break;
        // "###.##": up to two decimals, none written when they are zeros.
        QString segundos = QString::number(double(ms) / 1000.0, 'f', 2);
        // 1500 ms gives "1.50" and is written "1.5"; 2000 ms gives "2.00", then "2.", and the next
        // step leaves "2".
        while (segundos.endsWith(QLatin1Char('0')))
            segundos.chop(1);
        if (segundos.endsWith(QLatin1Char('.')))
            segundos.chop(1);
        GravaLog(nomeGP + QStringLiteral(" AguardarTempoMinimoDeExibicao: ") + segundos + QStringLiteral(" segundos"));
        bool interromper = false;
        if (OnAguardaResp)
            OnAguardaResp(QStringLiteral("TempoMinimoMensagemFinal"), int(ms / 1000), interromper);
        QThread::msleep(ulong(m_esperaSleep));
        // Keeps the windows alive during the wait. Queued events are handled here, so host code
        // can run in the middle of a message or a printing step.
        QCoreApplication::processEvents();
    }
}

// ---- information from the host ---------------------------------------------------------------------------

QString TVOZaTEFD::InfoECFAsString(TVOZaTEFDInfoECF Operacao)
{
    GravaLog(QStringLiteral("InfoECF: ") + NomeEnum(Operacao));
    QString retorno;
    // The tenth empty answer raises an error and restarts the count, so an operator who answers
    // Yes allows ten more before being asked again.
    int vazias = 0;
    while (retorno.isEmpty()) {
        try {
            if (OnInfoECF)
                OnInfoECF(Operacao, retorno);
            else
                throw EVOZaTEFDErro(QStringLiteral("Evento \"OnInfoECF\" não programado"));
            // A host that keeps answering nothing is treated as one that fails.
            if (retorno.isEmpty() && ++vazias >= 10) {
                vazias = 0;
                throw EVOZaTEFDECF(QStringLiteral("Retorno vazio de \"OnInfoECF( ") + NomeEnum(Operacao) +
                                   QStringLiteral(" )\""));
            }
        } catch (const std::exception& e) {
            const QString msg = QString::fromUtf8(e.what());
            GravaLog((m_atual ? m_atual->Name() : QString()) + QStringLiteral("   Erro: ") + msg);
            // Any failure, even an event that is not assigned, is put to the operator. Anything
            // but Yes ends as EVOZaTEFDECF with the first error's text, the type the closing and
            // printing loops catch.
            if (DoExibeMsg(TVOZaTEFDOperacaoMensagem::opmYesNo,
                           QStringLiteral("Impressora não responde.\r\nDeseja continuar ?")) != VOZaTEFDModal::mrYes)
                throw EVOZaTEFDECF(msg);
            // A handler may have written part of an answer before throwing; left there, it would
            // end the loop as if it were valid.
            retorno.clear();
        }
    }
    GravaLog(QStringLiteral("    Ret: ") + retorno);
    return retorno;
}

plat::Decimal TVOZaTEFD::InfoECFAsDouble(TVOZaTEFDInfoECF Operacao, const plat::Decimal& ValorPadrao,
                                         bool ValorPadraoErro)
{
    QString texto = InfoECFAsString(Operacao).trimmed();
    // Either separator is the decimal one; a number of the host has no thousands separator.
    texto.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const plat::Decimal v = plat::Decimal::deTexto(texto, &ok);
    // The caller chooses what an unreadable answer means: an error, or ValorPadrao, which is
    // returned as given, without rounding.
    if (!ok) {
        if (ValorPadraoErro)
            throw EVOZaTEFDErro(QStringLiteral("Erro na conversão do Valor Retornado de: OnInfoECF( ") +
                                NomeEnum(Operacao) + QStringLiteral(")"));
        return ValorPadrao;
    }
    // Two decimals, halves upward: "10,005" is read as 10.005 and returned as 10.01.
    return v.arredondado(2, plat::Decimal::Arredondamento::MeioParaCima);
}

QChar TVOZaTEFD::EstadoECF()
{
    const QString r = InfoECFAsString(TVOZaTEFDInfoECF::ineEstadoECF);
    // Only the first letter counts, in either case, so an answer of "pagamento" is read as "P". A
    // letter outside the accepted set raises an error instead of being passed on to the steps that
    // choose by state.
    const QChar c = r.isEmpty() ? QLatin1Char(' ') : r.at(0).toUpper();
    if (!QStringLiteral("CGLNOPRV").contains(c) || c == QLatin1Char(' '))
        throw EVOZaTEFDECF(QStringLiteral(
            "Retorno de \"OnInfoEcf( ineEstadoECF, Retorno )\" deve ser:\r\n\"L\" = Livre\r\n\"V\" = Venda de "
            "Itens\r\n\"P\" - Pagamento (ou SubTotal efetuado)\r\n\"C\" ou \"R\" - CDC ou Cupom Vinculado\r\n\"G\" ou "
            "\"R\" - Relatório Gerencial\r\n\"N\" - Recebimento Não Fiscal\r\n\"O\" - Outro"));
    return c;
}

// ---- keyboard and focus ----------------------------------------------------------------------------------

void TVOZaTEFD::BloquearMouseTeclado(bool Bloqueia)
{
    // Recorded before the host is called, because DoExibeMsg reads it to know whether a question
    // must lift the lock.
    m_tecladoBloqueado = Bloqueia;
    GravaLog(QStringLiteral("BloquearMouseTeclado: ") + (Bloqueia ? QStringLiteral("SIM") : QStringLiteral("NAO")));
    bool tratado = false;
    if (OnBloqueiaMouseTeclado)
        OnBloqueiaMouseTeclado(Bloqueia, tratado);
    // On release the keyboard buffer is cleared before the default unlock below, so keys pressed
    // during the lock are not taken as answers afterwards.
    if (!Bloqueia)
        LimparTeclado();
    // A host that sets the flag has done the work itself; otherwise the platform's own lock is
    // used. LimparTeclado and RestaurarFocoAplicacao follow the same pattern.
    if (!tratado)
        plat::EntradaUsuario().bloquear(Bloqueia);
}

void TVOZaTEFD::LimparTeclado()
{
    bool tratado = false;
    if (OnLimpaTeclado)
        OnLimpaTeclado(tratado);
    if (!tratado)
        plat::EntradaUsuario().limparTeclado();
}

void TVOZaTEFD::RestaurarFocoAplicacao()
{
    bool tratado = false;
    if (OnRestauraFocoAplicacao)
        OnRestauraFocoAplicacao(tratado);
    if (!tratado)
        plat::EntradaUsuario().restaurarFoco();
}

// ---- fiscal-printer steps of the host -------------------------------------------------------------------

namespace {

QString reais(const plat::Decimal& v)
{
    return v.paraTextoBrasil(2, false);
}

bool umDe(QChar c, const char* letras)
{
    return QString::fromLatin1(letras).contains(c);
}

// The subtotals a receipt still in "sale" takes before its closing gives up: one is enough on every
// printer that reports its payment phase, and three that were not are a printer that never will.
constexpr int kSubtotaisEmVenda = 3;

}  // namespace

int TVOZaTEFD::ComandarECF(TVOZaTEFDOperacaoECF Operacao)
{
    const QString nome = NomeEnum(Operacao);
    GravaLog((m_atual ? m_atual->Name() : QString()) + QStringLiteral(" ComandarECF: Oper: ") + nome);
    // Starts as "not handled", so an unassigned event and a handler that leaves the value alone
    // give the same error. Zero means the printer step failed, and a positive value is returned to
    // the caller.
    int retorno = -1;
    if (OnComandaECF)
        OnComandaECF(Operacao, m_atual ? m_atual->Resp() : nullptr, retorno);
    QString erro;
    if (retorno < 0)
        erro = QStringLiteral("Operação [") + nome + QStringLiteral("] não tratada em \"OnComandaECF\"");
    else if (retorno == 0)
        erro = QStringLiteral("Erro ao executar Operação: [") + nome + QStringLiteral("]");
    if (!erro.isEmpty()) {
        GravaLog(erro);
        throw EVOZaTEFDECF(erro);
    }
    return retorno;
}

namespace {
// The answer of one of the host's events: -1 not handled, 0 failed.
int conferirRetorno(TVOZaTEFD* t, int retorno, const QString& naoTratada, const char* evento)
{
    QString erro;
    if (retorno < 0)
        erro = naoTratada;
    else if (retorno == 0)
        erro = QStringLiteral("Erro ao executar \"%1\"").arg(QLatin1String(evento));
    if (!erro.isEmpty()) {
        if (t->TEF())
            t->TEF()->GravaLog(erro);
        throw EVOZaTEFDECF(erro);
    }
    return retorno;
}
}  // namespace

int TVOZaTEFD::ECFSubtotaliza(const plat::Decimal& DescAcres)
{
    GravaLog((m_atual ? m_atual->Name() : QString()) + QStringLiteral(" ECFSubtotaliza: DescAcres: ") +
             reais(DescAcres));
    // Without the dedicated event the general one is used, and DescAcres is then not handed over
    // as an argument. With it, the payments are printed in a separate step right after the
    // subtotal.
    if (!OnComandaECFSubtotaliza)
        return ComandarECF(TVOZaTEFDOperacaoECF::opeSubTotalizaCupom);
    int retorno = -1;
    OnComandaECFSubtotaliza(DescAcres, retorno);
    conferirRetorno(this, retorno, QStringLiteral("\"OnComandaECFSubtotaliza\" não tratada"),
                    "OnComandaECFSubtotaliza");
    // Its own failure throws too, so the return value is seen only when both steps worked.
    ComandarECF(TVOZaTEFDOperacaoECF::opeImprimePagamentos);
    return retorno;
}

int TVOZaTEFD::ECFPagamento(const QString& Indice, const plat::Decimal& Valor)
{
    GravaLog((m_atual ? m_atual->Name() : QString()) + QStringLiteral(" ECFPagamento: Indice: ") + Indice +
             QStringLiteral(" Valor: ") + reais(Valor));
    int retorno = -1;
    if (OnComandaECFPagamento)
        OnComandaECFPagamento(Indice, Valor, retorno);
    return conferirRetorno(this, retorno, QStringLiteral("\"OnComandaECFPagamento\" não tratada"),
                           "OnComandaECFPagamento");
}

int TVOZaTEFD::ECFAbreVinculado(const QString& COO, const QString& Indice, const plat::Decimal& Valor)
{
    GravaLog((m_atual ? m_atual->Name() : QString()) + QStringLiteral(" ECFAbreVinculado: COO: ") + COO +
             QStringLiteral(" Indice: ") + Indice + QStringLiteral(" Valor: ") + reais(Valor));
    int retorno = -1;
    if (OnComandaECFAbreVinculado)
        OnComandaECFAbreVinculado(COO, Indice, Valor, retorno);
    return conferirRetorno(this, retorno, QStringLiteral("\"OnComandaECFAbreVinculado\" não tratado"),
                           "OnComandaECFAbreVinculado");
}

int TVOZaTEFD::ECFImprimeVia(TVOZaTEFDTipoRelatorio TipoRelatorio, int Via, const QStringList& ImagemComprovante)
{
    GravaLog((m_atual ? m_atual->Name() : QString()) + QStringLiteral(" ECFImprimeVia: ") + NomeEnum(TipoRelatorio) +
             QStringLiteral(" Via: ") + QString::number(Via));
    int retorno = -1;
    if (OnComandaECFImprimeVia)
        OnComandaECFImprimeVia(TipoRelatorio, Via, ImagemComprovante, retorno);
    return conferirRetorno(this, retorno, QStringLiteral("\"OnComandaECFImprimeVia\" não tratado"),
                           "OnComandaECFImprimeVia");
}

// ---- pending responses: confirmation, vouchers, closing of the receipt ---------------------------------

void TVOZaTEFD::ConfirmarTransacoesPendentes(bool ApagarRespostasPendentes)
{
    GravaLog(QStringLiteral("ConfirmarTransacoesPendentes"));
    TVOZaTEFDRespostasPendentes* p = m_respostasPendentes.get();
    // Runs on every way out, and after the event at the end, so the handler still sees the
    // confirmed responses.
    const auto esvaziar = qScopeGuard([&] {
        if (ApagarRespostasPendentes)
            p->Clear();
    });
    bool enviado = false;
    for (int i = 0; i < p->Count(); ++i) {
        TVOZaTEFDResp* r = p->Objects(i);
        // A manager that never acknowledges, or a file that cannot go, does not hold the sale for
        // ever: after three tries the operator decides; a response left keeps its backup, which the
        // next initialisation confirms.
        for (int tentativa = 1;; ++tentativa) {
            try {
                // CNF and TEF() work on the current client, so each response first selects the
                // manager that produced it. Inside the try, a manager that is no longer available
                // counts as a failed attempt.
                SetGPAtual(r->TipoGP);
                // The mark keeps a confirmation from going out twice: when only the file deletion
                // failed and the loop tries again, and when ImprimirTransacoesPendentes confirms
                // before the vouchers and calls again afterwards to delete the files.
                if (!r->CNFEnviado()) {
                    CNF(r->Rede, r->NSU, r->Finalizacao, r->DocumentoVinculado);
                    r->SetCNFEnviado(true);
                    enviado = true;
                }
                if (ApagarRespostasPendentes) {
                    TEF()->ApagarArquivoEstrito(r->ArqRespPendente);
                    TEF()->ApagarArquivoEstrito(r->ArqBackup());
                }
                break;
            } catch (const std::exception& e) {
                GravaLog(QStringLiteral("ConfirmarTransacoesPendentes: ") + QString::fromUtf8(e.what()));
                if (tentativa < 3)
                    continue;
                if (DoExibeMsg(TVOZaTEFDOperacaoMensagem::opmYesNo,
                               QStringLiteral("Não foi possível confirmar a transação TEF.\r\nDeseja tentar novamente ?")) !=
                    VOZaTEFDModal::mrYes)
                    break;
                // The loop's increment makes this 1, so a Yes gives three fresh attempts. A No
                // leaves only this response and moves on to the next.
                tentativa = 0;
            }
        }
    }
    // Raised only when this call sent something; a later call that just deletes files does not
    // notify the host again.
    if (enviado && OnDepoisConfirmarTransacoes)
        OnDepoisConfirmarTransacoes(p);
}

void TVOZaTEFD::AgruparRespostasPendentes(TVOZaTEFDArrayGrupoRespostasPendentes& Grupo)
{
    Grupo.clear();
    const TVOZaTEFDRespostasPendentes* p = m_respostasPendentes.get();
    for (int i = 0; i < p->Count(); ++i) {
        const TVOZaTEFDResp* r = p->Objects(i);
        auto g = std::find_if(Grupo.begin(), Grupo.end(), [r](const TVOZaTEFDGrupoRespostasPendentes& x) {
            // Payment index and order together form the key. Two responses of index "02" and order
            // 1, for 30 and 20, make one group of 50; a third with order 2 gets a group of its
            // own.
            return x.IndiceFPG_ECF == r->IndiceFPG_ECF() && x.OrdemPagamento == r->OrdemPagamento();
        });
        if (g == Grupo.end())
            g = Grupo.insert(Grupo.end(), {r->IndiceFPG_ECF(), r->OrdemPagamento(), plat::Decimal()});
        g->Total += r->ValorTotal;
    }
    // Stable, so groups with the same order keep the order in which their responses arrived.
    // Groups not yet numbered have order 0 and come first; cheques marked 999 come last.
    std::stable_sort(Grupo.begin(), Grupo.end(),
                     [](const TVOZaTEFDGrupoRespostasPendentes& a, const TVOZaTEFDGrupoRespostasPendentes& b) {
                         return a.OrdemPagamento < b.OrdemPagamento;
                     });
}

void TVOZaTEFD::DestravarSemFalha()
{
    // Run while an exception may be leaving: a failing host must not end the program.
    try {
        BloquearMouseTeclado(false);
    } catch (const std::exception& e) {
        GravaLog(QStringLiteral("BloquearMouseTeclado: ") + QString::fromUtf8(e.what()));
    }
}

// Closes a voucher or report left open, then reads the state again, so the caller decides on what
// the printer says now. "R" is closed as a management report; other letters are left untouched.
void TVOZaTEFD::LiberarECF(QChar& Estado)
{
    if (Estado == QLatin1Char('C')) {
        ComandarECF(TVOZaTEFDOperacaoECF::opeFechaVinculado);
        Estado = EstadoECF();
    } else if (Estado == QLatin1Char('G') || Estado == QLatin1Char('R')) {
        ComandarECF(TVOZaTEFDOperacaoECF::opeFechaGerencial);
        Estado = EstadoECF();
    }
}

namespace {
// Copies of a voucher: the client's NumVias, one when the second copy is empty, none without lines.
int viasDe(const TVOZaTEFD* t, const TVOZaTEFDResp* r)
{
    if (r->ImagemComprovante1aVia().isEmpty())
        return 0;
    if (r->ImagemComprovante2aVia().isEmpty())
        return 1;
    const TVOZaTEFDClass* c = t->Cliente(r->TipoGP);
    return c ? c->NumVias() : t->NumVias();
}
}  // namespace

void TVOZaTEFD::ImprimirResposta(TVOZaTEFDResp* Resp, TVOZaTEFDTipoRelatorio Tipo, const std::function<void()>& Abrir,
                                 int& ViasRestantes, QString& Autenticacao)
{
    using Msg = TVOZaTEFDOperacaoMensagem;
    // The cheque note of the previous response is shown only now, before the next one prints; the
    // note of the last response remains in Autenticacao for the caller to show.
    if (!Autenticacao.isEmpty()) {
        DoExibeMsg(Msg::opmOK, Autenticacao);
        Autenticacao.clear();
    }
    SetGPAtual(Resp->TipoGP);
    const QDateTime exibidoEm = plat::Agora();
    const int vias = viasDe(this, Resp);
    const QString operador = Resp->TextoEspecialOperador, cliente = Resp->TextoEspecialCliente;
    bool exibidos = false;
    // Takes the texts off the displays also when printing fails. Its own errors are only logged,
    // since it may run while another exception is leaving.
    const auto remover = qScopeGuard([&] {
        if (!exibidos)
            return;
        try {
            DoExibeMsg(Msg::opmRemoverMsgOperador, QString());
            DoExibeMsg(Msg::opmRemoverMsgCliente, QString());
        } catch (const std::exception& e) {
            GravaLog(QStringLiteral("ImprimirTransacoesPendentes: ") + QString::fromUtf8(e.what()));
        }
    });
    // With no copy to print there is no wait during which to show the texts, so both go into a
    // single message that the operator must accept.
    if (vias == 0) {
        if (!operador.isEmpty() || !cliente.isEmpty())
            DoExibeMsg(Msg::opmOK, operador + (operador.isEmpty() ? QString() : QStringLiteral("\r\n\r\n")) + cliente);
    } else {
        if (!operador.isEmpty()) {
            DoExibeMsg(Msg::opmExibirMsgOperador, operador);
            exibidos = true;
        }
        if (!cliente.isEmpty()) {
            DoExibeMsg(Msg::opmExibirMsgCliente, cliente);
            exibidos = true;
        }
    }
    for (int i = 1; i <= vias; ++i) {
        // Opening is left to the first copy, so a response without copies never opens a report.
        // The callers' functions ignore repeated calls, which lets several responses share one
        // report.
        if (i == 1)
            Abrir();
        // The second image serves every copy after the first: three copies print the images 1, 2
        // and 2.
        ECFImprimeVia(Tipo, i, i == 1 ? Resp->ImagemComprovante1aVia() : Resp->ImagemComprovante2aVia());
        // Counts the copies left over all the responses, so there is a paper feed and a tear-off
        // message after each copy but the very last. Two responses of two copies start at 4: the
        // operator is prompted at 3, 2 and 1, and not at 0.
        if (--ViasRestantes > 0) {
            ComandarECF(TVOZaTEFDOperacaoECF::opePulaLinhas);
            DoExibeMsg(Msg::opmDestaqueVia, QStringLiteral("Destaque a %1ª Via").arg(i));
        }
    }
    // Counted from the start of this response, so the printing time is part of the minimum and a
    // slow printer adds no wait.
    if (exibidos)
        AguardarTempoMinimoDeExibicao(exibidoEm);
    if (m_exibirMsgAutenticacao && !Resp->Autenticacao.isEmpty())
        Autenticacao = QStringLiteral("Favor anotar no verso do Cheque:\r\n") + Resp->Autenticacao;
}

void TVOZaTEFD::ImprimirTransacoesPendentes()
{
    using Op = TVOZaTEFDOperacaoECF;
    TVOZaTEFDRespostasPendentes* p = m_respostasPendentes.get();
    if (p->Count() <= 0)
        return;
    GravaLog(QStringLiteral("ImprimirTransacoesPendentes"));
    QChar estado = EstadoECF();
    LiberarECF(estado);
    // These are the states of a receipt still open, closed here first. Input stays locked, as the
    // vouchers follow at once. On failure FinalizarCupom empties the list, which is what the count
    // below detects.
    if (umDe(estado, "NPV")) {
        FinalizarCupom(false);
        if (p->Count() <= 0)
            return;  // the receipt was given up and the cards undone
        estado = EstadoECF();
    }
    // Nothing is confirmed while the receipt is still open.
    if (estado != QLatin1Char('L'))
        throw EVOZaTEFDECF(QStringLiteral("ECF não está LIVRE"));
    // The list is kept, since the vouchers are still to be printed from it; the call after
    // printing deletes the files and empties it.
    if (m_confirmarAntesDosComprovantes)
        ConfirmarTransacoesPendentes(false);

    TVOZaTEFDArrayGrupoRespostasPendentes grupos;
    // Grouped only after the receipt is closed, because FinalizarCupomPassos is where responses
    // get their payment order.
    AgruparRespostasPendentes(grupos);
    BloquearMouseTeclado(true);
    // Whatever happens below, input is released and the list emptied, so no response of this sale
    // is printed again with the next one.
    const auto fim = qScopeGuard([&] {
        DestravarSemFalha();
        p->Clear();
    });
    // The first attempt prints one linked voucher for each payment group. After an error
    // umRelatorio makes the next attempts print all the responses again in a single management
    // report.
    bool umRelatorio = false, impresso = false;
    QString autenticacao;
    while (!impresso) {
        try {
            // Counted anew in each attempt, because a failed one has already lowered it.
            int restantes = 0;
            for (int i = 0; i < p->Count(); ++i)
                restantes += viasDe(this, p->Objects(i));
            if (umRelatorio) {
                QChar e = EstadoECF();
                // The failed attempt may have left its voucher or report open, and a new report
                // can start only on a free printer.
                LiberarECF(e);
                if (e != QLatin1Char('L'))
                    throw EVOZaTEFDECF(QStringLiteral("ECF não está LIVRE"));
                bool aberto = false;
                const auto abrir = [&] {
                    if (!aberto)
                        ComandarECF(Op::opeAbreGerencial);
                    aberto = true;
                };
                for (int i = 0; i < p->Count(); ++i)
                    ImprimirResposta(p->Objects(i), TVOZaTEFDTipoRelatorio::trGerencial, abrir, restantes,
                                     autenticacao);
                if (aberto)
                    ComandarECF(Op::opeFechaGerencial);
            } else {
                for (const TVOZaTEFDGrupoRespostasPendentes& g : grupos) {
                    // Cheques of the management report, and whatever comes after them.
                    if (g.OrdemPagamento > 998)
                        umRelatorio = true;
                    bool gerencial = false, vinculado = false;
                    TVOZaTEFDResp* atual = nullptr;
                    const auto abrir = [&] {
                        if (gerencial || vinculado)
                            return;
                        if (umRelatorio) {
                            ComandarECF(Op::opeAbreGerencial);
                            gerencial = true;
                        } else {
                            // Opened with the document of the first response in the group that has
                            // a copy to print, but for the total of the whole group, as its
                            // responses share one voucher.
                            ECFAbreVinculado(atual->DocumentoVinculado, g.IndiceFPG_ECF, g.Total);
                            vinculado = true;
                        }
                    };
                    for (int i = 0; i < p->Count(); ++i) {
                        atual = p->Objects(i);
                        if (atual->IndiceFPG_ECF() != g.IndiceFPG_ECF || atual->OrdemPagamento() != g.OrdemPagamento)
                            continue;
                        ImprimirResposta(atual,
                                         umRelatorio ? TVOZaTEFDTipoRelatorio::trGerencial
                                                     : TVOZaTEFDTipoRelatorio::trVinculado,
                                         abrir, restantes, autenticacao);
                    }
                    // Closes only what was opened: a group whose responses have no copies opened
                    // nothing.
                    if (gerencial)
                        ComandarECF(Op::opeFechaGerencial);
                    else if (vinculado)
                        ComandarECF(Op::opeFechaVinculado);
                }
            }
            impresso = true;
        } catch (const EVOZaTEFDECF& e) {
            // Only printer errors are offered for retry; other exceptions leave the method through
            // the guard above.
            GravaLog(QStringLiteral("ImprimirTransacoesPendentes: ") + e.mensagem());
            if (DoExibeMsg(TVOZaTEFDOperacaoMensagem::opmYesNo,
                           QStringLiteral("Erro na impressão.\r\nDeseja tentar novamente ?")) != VOZaTEFDModal::mrYes)
                break;
            umRelatorio = true;
        }
    }

    // Cards confirmed before printing stay confirmed even if the vouchers failed. Otherwise an
    // unprinted voucher means cancelling the receipt and undoing the cards.
    if (m_confirmarAntesDosComprovantes || impresso) {
        ConfirmarTransacoesPendentes(true);
    } else {
        // A printer that cannot cancel must not prevent the cards from being undone, so its error
        // is dropped.
        try {
            ComandarECF(Op::opeCancelaCupom);
        } catch (const EVOZaTEFDErro&) {
        }
        CancelarTransacoesPendentes();
    }
    BloquearMouseTeclado(false);
    if (!autenticacao.isEmpty())
        DoExibeMsg(TVOZaTEFDOperacaoMensagem::opmOK, autenticacao);
}

// Either the steps end normally or the pending cards are undone: after an exception, which is then
// passed on, and after the operator gives up, which returns without one. Callers recognise the
// second case by the empty list.
void TVOZaTEFD::FinalizarCupom(bool DesbloquearMouseTecladoNoTermino)
{
    GravaLog(QStringLiteral("FinalizarCupom") +
             (DesbloquearMouseTecladoNoTermino ? QStringLiteral(", DesbloquearMouseTecladoNoTermino") : QString()));
    bool feito = false;
    try {
        FinalizarCupomPassos(DesbloquearMouseTecladoNoTermino, feito);
    } catch (...) {
        CancelarTransacoesPendentes();
        throw;
    }
    if (!feito)
        CancelarTransacoesPendentes();
}

void TVOZaTEFD::FinalizarCupomPassos(bool DesbloquearMouseTecladoNoTermino, bool& feito)
{
    using Op = TVOZaTEFDOperacaoECF;
    TVOZaTEFDRespostasPendentes* p = m_respostasPendentes.get();
    const auto aPagar = [this] {
        // An unreadable amount raises an error here; taken as zero, it would look like a receipt
        // fully paid and get it closed.
        return InfoECFAsDouble(TVOZaTEFDInfoECF::ineSubTotal, plat::Decimal(), true);
    };
    while (!feito) {
        try {
            // When asked for, input is released at the end of each attempt, before the catch below
            // puts its question. When not, the lock stays on and DoExibeMsg lifts it just for the
            // answer.
            const auto destravar = qScopeGuard([&] {
                if (DesbloquearMouseTecladoNoTermino)
                    DestravarSemFalha();
            });
            BloquearMouseTeclado(true);
            QChar simulado = QLatin1Char('N');
            QChar estado = EstadoECF();
            // A non-fiscal receipt stays "N" on the printer: its steps run in turn.
            const bool naoFiscal = estado == QLatin1Char('N');
            bool parar = false;
            // A printer that still says "sale" after its subtotals would be subtotalled for ever,
            // the keyboard locked: after a few it is a printing error, which the operator answers.
            int subtotaisEmVenda = 0;
            while (estado != QLatin1Char('L') && !parar) {
                if (estado == QLatin1Char('O'))
                    throw EVOZaTEFDECF(QStringLiteral("Erro ao obter Estado do ECF"));
                if (naoFiscal) {
                    // Starting from "N", the steps are V (subtotal), P (payments) and N (closing),
                    // one per turn, until the printer reports "L".
                    simulado = simulado == QLatin1Char('N')   ? QLatin1Char('V')
                               : simulado == QLatin1Char('V') ? QLatin1Char('P')
                                                               : QLatin1Char('N');
                    estado = simulado;
                }
                // Closes the receipt only when nothing is left to pay. If 40 is still open after
                // the payments are printed, parar ends the loop without an error: the receipt
                // stays open for further payments and the cards stay pending, not undone.
                const auto fechar = [&] {
                    if (aPagar() > plat::Decimal(0)) {
                        if (InfoECFAsDouble(TVOZaTEFDInfoECF::ineTotalAPagar) <= plat::Decimal(0)) {
                            parar = true;
                            return;
                        }
                        ComandarECF(Op::opeImprimePagamentos);
                        if (aPagar() > plat::Decimal(0)) {
                            parar = true;
                            return;
                        }
                    }
                    ComandarECF(Op::opeFechaCupom);
                };
                // On a non-fiscal receipt a failed subtotal or payment step is logged and the next
                // one tried; on a fiscal receipt the error goes on to the operator.
                const auto passo = [&](const std::function<void()>& f) {
                    try {
                        f();
                    } catch (const std::exception& e) {
                        if (!naoFiscal)
                            throw;
                        GravaLog(QStringLiteral("FinalizarCupom: ") + QString::fromUtf8(e.what()));
                    }
                };
                if (estado == QLatin1Char('V')) {
                    // The fourth "V" raises the error. The count belongs to one attempt, so a Yes
                    // from the operator starts it again, and non-fiscal receipts are exempt
                    // because their "V" is simulated.
                    if (!naoFiscal && ++subtotaisEmVenda > kSubtotaisEmVenda)
                        throw EVOZaTEFDECF(QStringLiteral("ECF continua em Venda após a subtotalização"));
                    passo([&] { ECFSubtotaliza(p->TotalDesconto()); });
                } else if (estado == QLatin1Char('P')) {
                    if (!m_autoEfetuarPagamento)
                        passo([&] {
                            TVOZaTEFDArrayGrupoRespostasPendentes grupos;
                            AgruparRespostasPendentes(grupos);
                            int contador = 0;
                            for (const TVOZaTEFDGrupoRespostasPendentes& g : grupos) {
                                // A group that already has an order went through here before the
                                // error that caused a retry; skipping it keeps its payment from
                                // being registered twice.
                                if (g.OrdemPagamento != 0) {
                                    contador = g.OrdemPagamento;
                                    continue;
                                }
                                ++contador;
                                // Nothing is sent once the receipt is covered, but the responses
                                // are still numbered below, as printing groups them by that
                                // number.
                                if (aPagar() > plat::Decimal(0) && g.Total > plat::Decimal(0))
                                    ECFPagamento(g.IndiceFPG_ECF, g.Total);
                                bool cheques = false, outros = false;
                                for (int i = 0; i < p->Count(); ++i) {
                                    TVOZaTEFDResp* r = p->Objects(i);
                                    if (r->IndiceFPG_ECF() != g.IndiceFPG_ECF || r->OrdemPagamento() != 0)
                                        continue;
                                    if (m_chqEmGerencial && r->Header == QLatin1String("CHQ")) {
                                        // Above 998, so ImprimirTransacoesPendentes puts these
                                        // cheques in the management report, after the linked
                                        // vouchers.
                                        r->SetOrdemPagamento(999);
                                        cheques = true;
                                    } else {
                                        r->SetOrdemPagamento(contador);
                                        outros = true;
                                    }
                                }
                                // A group with only cheques gives its number back. Groups of cards
                                // "02", cheques "03" and cards "04" thus get the orders 1, 999 and
                                // 2.
                                if (cheques && !outros)
                                    --contador;
                            }
                        });
                    fechar();
                } else if (estado == QLatin1Char('N')) {
                    fechar();
                } else {
                    throw EVOZaTEFDErro(QStringLiteral("ECF deve estar em Venda ou Pagamento"));
                }
                // The next step follows what the printer reports, not what the last command should
                // have done.
                if (!parar)
                    estado = EstadoECF();
            }
            // Also set when parar ended the loop, so a receipt left open for more payments does
            // not have its cards undone.
            feito = true;
        } catch (const EVOZaTEFDECF& e) {
            GravaLog(QStringLiteral("FinalizarCupom: ") + e.mensagem());
            // A Yes starts over from the state the printer is in now, so steps already done are
            // not repeated blindly. Any other answer cancels the receipt, ignoring a failure of
            // that, and leaves feito false, on which FinalizarCupom undoes the cards.
            if (DoExibeMsg(TVOZaTEFDOperacaoMensagem::opmYesNo,
                           QStringLiteral("Erro na impressão.\r\nDeseja tentar novamente ?")) != VOZaTEFDModal::mrYes) {
                try {
                    ComandarECF(Op::opeCancelaCupom);
                } catch (const EVOZaTEFDErro&) {
                }
                break;
            }
        }
    }
}
