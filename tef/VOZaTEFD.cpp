#include "VOZaTEFD.h"

#include <EntradaUsuario.h>
#include <PastaPrograma.h>
#include <Relogio.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <sys/stat.h>

#include <algorithm>

TVOZaTEFD::TVOZaTEFD(QObject* AOwner)
    : TVOZaComponent(AOwner), m_respostasPendentes(std::make_unique<TVOZaTEFDRespostasPendentes>())
{
    SetName(QStringLiteral("VOZaTEFD"));
}

TVOZaTEFD::~TVOZaTEFD()
{
    m_destruindo = true;
    // The clients go before the component's own parts they use.
    const TVOZaTEFDClassList clientes = m_clientes;
    m_clientes.clear();
    m_atual = nullptr;
    for (TVOZaTEFDClass* c : clientes)
        delete c;
}

void TVOZaTEFD::RegistrarCliente(TVOZaTEFDClass* c)
{
    m_clientes.push_back(c);
    if (!m_atual)
        m_atual = c;
    if (c->Tipo() == m_gpAtual)
        m_atual = c;
}

void TVOZaTEFD::RemoverCliente(TVOZaTEFDClass* c)
{
    if (m_destruindo)
        return;
    m_clientes.erase(std::remove(m_clientes.begin(), m_clientes.end(), c), m_clientes.end());
    if (m_atual == c)
        m_atual = m_clientes.empty() ? nullptr : m_clientes.front();
}

TVOZaTEFDClass* TVOZaTEFD::Cliente(TVOZaTEFDTipo GP) const
{
    for (TVOZaTEFDClass* c : m_clientes)
        if (c->Tipo() == GP)
            return c;
    return nullptr;
}

TVOZaTEFDClass* TVOZaTEFD::TEF() const
{
    if (!m_atual)
        throw EVOZaTEFDErro(QStringLiteral("Nenhum Gerenciador Padrão definido em %1").arg(Name()));
    return m_atual;
}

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
    if (v != TVOZaTEFDTipo::gpNenhum) {
        TVOZaTEFDClass* c = Cliente(v);
        if (!c)
            throw EVOZaTEFDErro(QStringLiteral("Gerenciador Padrão não disponível: ") + NomeEnum(v));
        m_atual = c;
    }
    m_gpAtual = v;
}

void TVOZaTEFD::SelecionarGP(TVOZaTEFDTipo GP)
{
    if (GP != TVOZaTEFDTipo::gpNenhum)
        SetGPAtual(GP);
}

void TVOZaTEFD::Inicializar(TVOZaTEFDTipo GP)
{
    const auto exigir = [](bool atribuido, const char* nome) {
        if (!atribuido)
            throw EVOZaTEFDErro(QStringLiteral("Evento \"%1\" não programado").arg(QLatin1String(nome)));
    };
    exigir(bool(OnExibeMsg), "OnExibeMsg");
    exigir(bool(OnComandaECF), "OnComandaECF");
    if (GP == TVOZaTEFDTipo::gpCliSiTef)
        exigir(bool(OnAguardaResp), "OnAguardaResp");
    exigir(bool(OnComandaECFAbreVinculado), "OnComandaECFAbreVinculado");
    exigir(bool(OnComandaECFImprimeVia), "OnComandaECFImprimeVia");
    exigir(bool(OnInfoECF), "OnInfoECF");

    // The backups of approved responses are the only record of a card charged but not confirmed:
    // the folder is the program user's alone.
    const QString pasta = PathBackup();
    if (!QDir(VOZaTEFDCaminhoLocal(pasta)).exists()) {
        const QString local = VOZaTEFDCaminhoLocal(pasta);
        QDir().mkpath(QFileInfo(local).absolutePath());
        if (::mkdir(QFile::encodeName(local).constData(), 0700) == 0)
            ::chmod(QFile::encodeName(local).constData(), 0700);  // whatever the umask left
    }
    if (!QDir(VOZaTEFDCaminhoLocal(pasta)).exists())
        throw EVOZaTEFDErro(QStringLiteral("Diretório de Backup não existente:\r\n") + pasta);

    if (GP != TVOZaTEFDTipo::gpNenhum) {
        SetGPAtual(GP);
        TVOZaTEFDClass* c = TEF();
        try {
            c->Inicializar();
            c->SetHabilitado(true);
        } catch (...) {
            c->DesInicializar();
            throw;
        }
        return;
    }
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

void TVOZaTEFD::CancelarTransacoesPendentes()
{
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

void TVOZaTEFD::SetNumVias(int v)
{
    for (TVOZaTEFDClass* c : m_clientes)
        if (c->EhTrocaArquivos() && c->NumVias() == m_numVias)
            c->SetNumVias(v);
    m_numVias = v;
}

void TVOZaTEFD::SetEsperaSTS(int v)
{
    for (TVOZaTEFDClass* c : m_clientes)
        if (c->EhTrocaArquivos() && c->EsperaSTS() == m_esperaSTS)
            c->SetEsperaSTS(v);
    m_esperaSTS = v;
}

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

void TVOZaTEFD::SetArqLOG(const QString& v)
{
    for (TVOZaTEFDClass* c : m_clientes)
        if (c->ArqLOG() == m_arqLOG)
            c->SetArqLOG(v);
    m_arqLOG = v;
}

QString TVOZaTEFD::PathBackup()
{
    if (m_pathBackup.isEmpty())
        m_pathBackup = plat::PastaPrograma() + QStringLiteral("TEF");
    return m_pathBackup;
}

void TVOZaTEFD::SetPathBackup(const QString& v)
{
    QString novo = v.trimmed();
    if (novo.endsWith(QLatin1Char('\\')) || (novo.size() > 1 && novo.endsWith(QLatin1Char('/'))))
        novo.chop(1);
    if (novo == m_pathBackup)
        return;
    if (m_atual && m_atual->Inicializado())
        throw EVOZaTEFDErro(QStringLiteral("PathBackup não pode ser modificado com o VOZaTEFD Inicializado"));
    m_pathBackup = novo;
}

void TVOZaTEFD::SetEstadoReq(TVOZaTEFDReqEstado v)
{
    if (v == m_estadoReq)
        return;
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
    QDateTime& mantido = cliente ? m_tempoMsgCliente : m_tempoMsgOperador;
    if (mantido.isValid())
        AguardarTempoMinimoDeExibicao(mantido);

    const bool pergunta =
        Operacao == TVOZaTEFDOperacaoMensagem::opmOK || Operacao == TVOZaTEFDOperacaoMensagem::opmYesNo;
    if (pergunta || Operacao == TVOZaTEFDOperacaoMensagem::opmDestaqueVia)
        RestaurarFocoAplicacao();
    const bool travado = pergunta && m_tecladoBloqueado;
    if (travado)
        BloquearMouseTeclado(false);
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
    mantido = ManterTempoMinimo ? plat::Agora() : QDateTime();
    return resultado;
}

void TVOZaTEFD::AguardarTempoMinimoDeExibicao(const QDateTime& Inicio)
{
    const QString nomeGP = m_atual ? m_atual->Name() : QString();
    for (;;) {
        const qint64 ms = Inicio.msecsTo(plat::Agora());
        if (ms / 1000 >= m_esperaMinimaMensagemFinal)
            break;
        // "###.##": up to two decimals, none written when they are zeros.
        QString segundos = QString::number(double(ms) / 1000.0, 'f', 2);
        while (segundos.endsWith(QLatin1Char('0')))
            segundos.chop(1);
        if (segundos.endsWith(QLatin1Char('.')))
            segundos.chop(1);
        GravaLog(nomeGP + QStringLiteral(" AguardarTempoMinimoDeExibicao: ") + segundos + QStringLiteral(" segundos"));
        bool interromper = false;
        if (OnAguardaResp)
            OnAguardaResp(QStringLiteral("TempoMinimoMensagemFinal"), int(ms / 1000), interromper);
        QThread::msleep(ulong(m_esperaSleep));
        QCoreApplication::processEvents();
    }
}

// ---- information from the host ---------------------------------------------------------------------------

QString TVOZaTEFD::InfoECFAsString(TVOZaTEFDInfoECF Operacao)
{
    GravaLog(QStringLiteral("InfoECF: ") + NomeEnum(Operacao));
    QString retorno;
    while (retorno.isEmpty()) {
        try {
            if (OnInfoECF)
                OnInfoECF(Operacao, retorno);
            else
                throw EVOZaTEFDErro(QStringLiteral("Evento \"OnInfoECF\" não programado"));
        } catch (const std::exception& e) {
            const QString msg = QString::fromUtf8(e.what());
            GravaLog((m_atual ? m_atual->Name() : QString()) + QStringLiteral("   Erro: ") + msg);
            if (DoExibeMsg(TVOZaTEFDOperacaoMensagem::opmYesNo,
                           QStringLiteral("Impressora não responde.\r\nDeseja continuar ?")) != VOZaTEFDModal::mrYes)
                throw EVOZaTEFDECF(msg);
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
    if (!ok) {
        if (ValorPadraoErro)
            throw EVOZaTEFDErro(QStringLiteral("Erro na conversão do Valor Retornado de: OnInfoECF( ") +
                                NomeEnum(Operacao) + QStringLiteral(")"));
        return ValorPadrao;
    }
    return v.arredondado(2, plat::Decimal::Arredondamento::MeioParaCima);
}

QChar TVOZaTEFD::EstadoECF()
{
    const QString r = InfoECFAsString(TVOZaTEFDInfoECF::ineEstadoECF);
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
    m_tecladoBloqueado = Bloqueia;
    GravaLog(QStringLiteral("BloquearMouseTeclado: ") + (Bloqueia ? QStringLiteral("SIM") : QStringLiteral("NAO")));
    bool tratado = false;
    if (OnBloqueiaMouseTeclado)
        OnBloqueiaMouseTeclado(Bloqueia, tratado);
    if (!Bloqueia)
        LimparTeclado();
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
