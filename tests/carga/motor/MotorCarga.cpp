#include "MotorCarga.h"

#include <ImpressoraTCP.h>
#include <SATFalso.h>
#include <PastaPrograma.h>
#include <Sql.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <QXmlStreamReader>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

extern char** environ;

namespace carga {

namespace {

const char* const kCatalogo =
    // A register closes at a change of shift with its terminal's sales still open, as the shop allows.
    "insert into empresas (emp_001, emp_002, emp_003, ramo_atividade, b_pdv_coletivo, sit_001, "
    "  b_permite_fechamento_caixa_venda_aberta) values (1, 'CARGA', 'CARGA FANTASIA', 0, false, 4, true);"
    "insert into setor_estoque (id_setor, id_empresa, descricao) values (1, 1, 'BAR'), (2, 1, 'COZINHA');"
    "insert into unidades (emp_001, uni_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN'), (1, 2, 'QUILO', 'KG');"
    // Printer codes as the terminals enter them: 1 counter, 2 kitchen, 3 bar, 0 none.
    "insert into materiais (emp_001, mat_001, mat_003, mat_004, mat_021, id_setor) values "
    "  (1, 1, 'CERVEJA LATA', '101', 3, 1), (1, 2, 'X-BURGUER', '201', 2, 2), (1, 3, 'REFRIGERANTE', '102', 3, 1), "
    "  (1, 4, 'PORCAO BATATA', '202', 2, 2), (1, 5, 'PICANHA KG', '203', 2, 2), (1, 6, 'SOBREMESA', '301', 1, 2), "
    "  (1, 7, 'AGUA', '103', 0, 1), (1, 8, 'PIZZA CALABRESA', '204', 2, 2);"
    "insert into composicao (id_empresa, id_composicao, descricao, id_unidade, id_setor) values "
    "  (1, 1, 'PAO DE HAMBURGUER', 1, 2), (1, 2, 'CARNE MOIDA', 2, 2), (1, 3, 'QUEIJO PRATO', 2, 2);"
    "insert into materiais_composicao (id_material, id_empresa, quantidade, id_composicao) values "
    "  (2, 1, 1, 1), (2, 1, 0.15, 2), (2, 1, 0.03, 3);"
    "insert into opcional (id_empresa, id_opcional, descricao, valor, id_situacao) values "
    "  (1, 1, 'BACON', 3.00, 4), (1, 2, 'BORDA RECHEADA', 5.00, 4);"
    "insert into formapgto (emp_001, for_001, for_002, sfi_codigo, b_fiado, dias, id_conta, sit_001) values "
    "  (1, 3, 'DINHEIRO', 1, false, 0, null, 4), (1, 8, 'DEBITO', 4, false, 0, null, 4), "
    "  (1, 9, 'A PRAZO', 5, true, 30, null, 4);"
    "insert into clientes (emp_001, cli_001, cli_002, sit_001) values (1, 7, 'CLIENTE A PRAZO', 4);"
    // What the NFC-e needs of the shop and its products: a company of São Paulo, units, the fiscal
    // columns of every product.
    "insert into estados (est_001, est_003) values (35, 'SP');"
    "insert into cidades (cid_001, cid_002, cid_003, est_001) values (1, 'SAO PAULO', '3550308', 35);"
    "update empresas set emp_004 = '11222333000181', emp_005 = '111222333444', emp_013 = '1133334444', cep_002 = '01001000', "
    "  cep_004 = 'PRACA DA SE', cep_003 = 'SE', emp_007 = '100', cid_001 = 1, crt_codigo = 1, numero_nfce = 0, serie_nfce = 1 "
    " where emp_001 = 1;"
    "update materiais set uni_001 = case when mat_001 = 5 then 2 else 1 end, ncm = '22021000', cfop_consumidor = '5102', "
    "  orm_codigo = 0, cso_codigo = 102, icms = 0, pis_codigo_saida = 49, pis = 0, cof_codigo_saida = 49, cofins = 0, sit_001 = 4 "
    " where emp_001 = 1;";

double percentil(std::vector<qint64> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(std::ceil(p * double(v.size()))) - (p > 0 ? 1 : 0));
    return double(v.at(i)) / 1000.0;
}

qint64 agoraMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// Whether the terminal's log has a line of its current start: it is past its start and at work.
bool trabalhando(const QString& log, int geracao)
{
    QFile f(log);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    f.seek(std::max<qint64>(0, f.size() - 2048));
    const QList<QByteArray> linhas = f.readAll().split('\n');
    for (qsizetype i = linhas.size() - 1; i >= 0; --i) {
        const QList<QByteArray> c = linhas.at(i).split('\t');
        if (c.size() >= 9)
            return c.at(0).toInt() == geracao && c.at(2) != "P";
    }
    return false;
}

// The kind of the operation a terminal's log shows in flight (started, not finished); empty when none.
QString emVoo(const QString& log)
{
    QFile f(log);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const qint64 n = f.size();
    f.seek(std::max<qint64>(0, n - 2048));
    const QList<QByteArray> linhas = f.readAll().split('\n');
    for (qsizetype i = linhas.size() - 1; i >= 0; --i) {
        const QList<QByteArray> c = linhas.at(i).split('\t');
        if (c.size() < 9)
            continue;
        if (c.at(2) == "P")
            return QString::fromUtf8(c.at(3)) + QStringLiteral(" em ") + QString::fromUtf8(c.at(8));
        return c.at(2) == "I" ? QString::fromUtf8(c.at(3)) : QStringLiteral("(entre operações)");
    }
    return QStringLiteral("(início)");
}

// The point the terminal stands paused at in its start `geracao` (its log's last line), or empty.
QString pausado(const QString& log, int geracao)
{
    QFile f(log);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    f.seek(std::max<qint64>(0, f.size() - 1024));
    const QList<QByteArray> linhas = f.readAll().split('\n');
    for (qsizetype i = linhas.size() - 1; i >= 0; --i) {
        const QList<QByteArray> c = linhas.at(i).split('\t');
        if (c.size() < 9)
            continue;
        return c.at(0).toInt() == geracao && c.at(2) == "P" ? QString::fromUtf8(c.at(8)) : QString();
    }
    return {};
}

// The pause points of the terminal, by the numbers it is armed with (TerminalCarga's list); the
// last one only on a dispatching terminal.
const int kPontos = 7;
const int kPontoFiscal = 6;

struct TProcesso {
    int indice = 0;
    QString nome;
    QString pasta;
    QString log;
    pid_t pid = 0;
    int geracao = 0;
    bool terminou = false;  // ended by itself with 0: its time or operations are over
    bool despacha = false;
    int armado = 0;         // the pause point armed (1..), 0 when none
    qint64 armadoEm = 0;
};

class TMotor {
public:
    explicit TMotor(const TConfiguracaoCarga& cfg) : m_cfg(cfg), m_rng(cfg.semente ^ 0x5eedULL) {}
    TResultadoCarga executar();

private:
    QStringList argumentos(const TProcesso& p, bool apenasDespacho) const;
    pid_t iniciar(const TProcesso& p, bool apenasDespacho);
    // Kills it or ends its backend; `ponto` names the pause point it stands at, when aimed.
    void falha(TProcesso& p, const QString& ponto = QString());
    void armar(TProcesso& p);
    void reiniciarBanco(QList<TProcesso>& processos);
    // The kitchen lines the terminal holds claimed right now (it is stopped): each may print again.
    void anotarReservas(const TProcesso& p);
    void conectarAdmin();
    plat::Conexao& admin() { return *m_admin; }

    TConfiguracaoCarga m_cfg;
    std::mt19937_64 m_rng;
    qint64 m_fim = 0;
    QStringList m_impressoras;
    QStringList m_reservasNaFalha;  // notes of the lines, once per fault that found them claimed
    std::unique_ptr<plat::Conexao> m_admin;
    TResultadoCarga m_r;
};

QStringList TMotor::argumentos(const TProcesso& p, bool apenasDespacho) const
{
    return {m_cfg.programaTerminal,
            QStringLiteral("--servidor"), m_cfg.servidor,
            QStringLiteral("--porta"), QString::number(m_cfg.porta),
            QStringLiteral("--usuario-banco"), m_cfg.usuario,
            QStringLiteral("--banco"), m_cfg.banco,
            QStringLiteral("--pasta"), p.pasta,
            QStringLiteral("--nome"), p.nome,
            QStringLiteral("--indice"), QString::number(p.indice),
            QStringLiteral("--usuario"), QString::number(p.indice),
            QStringLiteral("--semente"), QString::number(m_cfg.semente),
            QStringLiteral("--geracao"), QString::number(p.geracao),
            QStringLiteral("--fim"), QString::number(m_fim),
            QStringLiteral("--operacoes"), QString::number(m_cfg.operacoes),
            QStringLiteral("--despacha"), p.despacha ? QStringLiteral("1") : QStringLiteral("0"),
            QStringLiteral("--apenas-despacho"), apenasDespacho ? QStringLiteral("1") : QStringLiteral("0"),
            QStringLiteral("--impressoras"), p.despacha || apenasDespacho ? m_impressoras.join(QLatin1Char(',')) : QString(),
            QStringLiteral("--primeira-mesa"), QString::number((p.indice - 1) * 4 + 1),
            QStringLiteral("--mesas"), QStringLiteral("4"),
            QStringLiteral("--log"), p.log,
            QStringLiteral("--esquemas"), m_cfg.esquemas,
            QStringLiteral("--sat"), m_cfg.sat ? QStringLiteral("1") : QStringLiteral("0")};
}

pid_t TMotor::iniciar(const TProcesso& p, bool apenasDespacho)
{
    // Built before the spawn: the printers' threads may hold the allocator's lock at any moment.
    std::vector<QByteArray> args;
    for (const QString& a : argumentos(p, apenasDespacho))
        args.push_back(a.toUtf8());
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> env;
    for (char** e = environ; *e; ++e)
        if (qstrncmp(*e, "PGAPPNAME=", 10) != 0 && qstrncmp(*e, "QT_QPA_PLATFORM=", 16) != 0
            && qstrncmp(*e, "TMPDIR=", 7) != 0)
            env.emplace_back(*e);
    // A terminal ended by SIGKILL removes none of its temporary folders (test certificates, a CF-e
    // being written): they go in the terminal's own folder, which goes with the run.
    env.push_back("TMPDIR=" + QFile::encodeName(p.pasta + QStringLiteral("/tmp")));
    // The backend a fault ends is found by this name.
    env.push_back("PGAPPNAME=carga:" + p.nome.toUtf8());
    env.push_back("QT_QPA_PLATFORM=offscreen");
    std::vector<char*> envp;
    for (QByteArray& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const QByteArray erros = QFile::encodeName(p.pasta + QStringLiteral(".err"));

    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_addopen(&acoes, 1, erros.constData(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_addopen(&acoes, 2, erros.constData(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    pid_t pid = 0;
    const int e = posix_spawn(&pid, argv.front(), &acoes, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&acoes);
    if (e != 0)
        throw plat::Erro(QStringLiteral("não foi possível iniciar %1: %2").arg(m_cfg.programaTerminal).arg(e));
    return pid;
}

void TMotor::conectarAdmin()
{
    m_admin = std::make_unique<plat::Conexao>(QStringLiteral("motor_carga"));
    m_admin->servidor = m_cfg.servidor;
    m_admin->porta = m_cfg.porta;
    m_admin->usuario = m_cfg.usuario;
    m_admin->banco = m_cfg.banco;
    QString erro;
    for (int vez = 0;; ++vez) {
        if (m_admin->conectar(&erro))
            return;
        if (vez >= 150)
            throw plat::Erro(erro);
        QThread::msleep(200);
    }
}

void TMotor::anotarReservas(const TProcesso& p)
{
    if (!p.despacha)
        return;
    plat::Consulta q(&admin());
    q.definirSQL(QStringLiteral("select ite_006 from vendaitem where emp_001 = 1 and reserva_terminal = :terminal "
                                "and ite_008 = 'S' and ite_011 = 'S' and ite_006 like 'K%'"));
    q.parametro(QStringLiteral("terminal"), p.nome);
    q.abrir();
    QStringList marcas;
    for (q.primeiro(); !q.fim(); q.proximo()) {
        marcas << q.valor(0).toString();
        m_reservasNaFalha << marcas.last();
        ++m_r.linhasComReserva;
    }
    // Beside the logs, for a run that must be read again: when each fault struck a dispatching
    // terminal, and the lines it held claimed then.
    QFile f(QDir(m_cfg.pasta).filePath(QStringLiteral("falhas.txt")));
    if (f.open(QIODevice::Append))
        f.write(QStringLiteral("%1 %2 geração %3, %4: %5\n")
                    .arg(QDateTime::currentDateTimeUtc().toString(QStringLiteral("HH:mm:ss.zzz")), p.nome)
                    .arg(p.geracao)
                    .arg(emVoo(p.log), marcas.join(QLatin1Char(' ')))
                    .toUtf8());
}

void TMotor::falha(TProcesso& p, const QString& ponto)
{
    // Held still while what it holds is read: what it claims now is what the fault may reprint.
    ::kill(p.pid, SIGSTOP);
    const QString tipo = emVoo(p.log);
    anotarReservas(p);
    if (!ponto.isEmpty())
        ++m_r.miradas;
    p.armado = 0;
    if (std::uniform_int_distribution<int>(0, 1)(m_rng) == 0) {
        ::kill(p.pid, SIGKILL);
        ++m_r.mortes;
        m_r.emVooNaFalha[QStringLiteral("SIGKILL ") + tipo]++;
        return;
    }
    plat::Consulta q(&admin());
    q.definirSQL(QStringLiteral("select count(*) from (select pg_terminate_backend(pid) from pg_stat_activity "
                                "where application_name = :app and datname = current_database() and pid <> pg_backend_pid()) s"));
    q.parametro(QStringLiteral("app"), QStringLiteral("carga:") + p.nome);
    q.abrir();
    if (q.valor(0).toInt() > 0) {
        ++m_r.conexoesEncerradas;
        m_r.emVooNaFalha[QStringLiteral("backend ") + tipo]++;
    }
    ::kill(p.pid, SIGCONT);
    // Let go from its pause, into the connection that is gone.
    if (!ponto.isEmpty())
        ::kill(p.pid, SIGUSR1);
}

void TMotor::armar(TProcesso& p)
{
    // The fiscal write-back only where closings take a fiscal route; the dispatch's only on a
    // dispatching terminal.
    QList<int> pontos;
    for (int i = 1; i <= kPontos; ++i)
        if ((i != kPontoFiscal || !m_cfg.esquemas.isEmpty() || m_cfg.sat) && (i != kPontos || p.despacha))
            pontos << i;
    const int ponto = pontos.at(std::uniform_int_distribution<int>(0, int(pontos.size()) - 1)(m_rng));
    union sigval v;
    v.sival_int = ponto;
    if (::sigqueue(p.pid, SIGUSR2, v) == 0) {
        p.armado = ponto;
        p.armadoEm = agoraMs();
    }
}

void TMotor::reiniciarBanco(QList<TProcesso>& processos)
{
    // Every terminal held still while the server goes: the claims of the dispatching ones are read
    // first, then the server stops and starts again, and they go on into connections that are gone.
    for (TProcesso& p : processos)
        if (p.pid)
            ::kill(p.pid, SIGSTOP);
    for (TProcesso& p : processos)
        if (p.pid) {
            anotarReservas(p);
            m_r.emVooNaFalha[QStringLiteral("reinício ") + emVoo(p.log)]++;
        }
    if (m_cfg.reiniciarBanco) {
        m_admin.reset();
        m_cfg.reiniciarBanco();
        conectarAdmin();
    } else {
        plat::Consulta q(&admin());
        q.definirSQL(QStringLiteral("select count(*) from (select pg_terminate_backend(pid) from pg_stat_activity "
                                    "where application_name like 'carga:%' and datname = current_database() "
                                    "and pid <> pg_backend_pid()) s"));
        q.abrir();
    }
    ++m_r.reiniciosBanco;
    for (TProcesso& p : processos)
        if (p.pid) {
            ::kill(p.pid, SIGCONT);
            if (!pausado(p.log, p.geracao).isEmpty())
                ::kill(p.pid, SIGUSR1);
        }
}

TResultadoCarga TMotor::executar()
{
    QDir().mkpath(m_cfg.pasta);
    conectarAdmin();

    // Counter, kitchen and bar: one printer each, shared by both dispatching terminals, as a shop's.
    std::vector<std::unique_ptr<testsupport::ImpressoraTCP>> impressoras;
    for (int i = 0; i < 3; ++i) {
        impressoras.push_back(std::make_unique<testsupport::ImpressoraTCP>());
        m_impressoras << impressoras.back()->porta();
    }

    QList<TProcesso> processos;
    for (int i = 1; i <= m_cfg.terminais; ++i) {
        TProcesso p;
        p.indice = i;
        p.nome = QStringLiteral("TERMINAL%1").arg(i, 2, 10, QLatin1Char('0'));
        p.pasta = QDir(m_cfg.pasta).filePath(p.nome);
        p.log = p.pasta + QStringLiteral(".log");
        p.despacha = i <= 2;
        QDir(p.pasta).removeRecursively();
        QFile::remove(p.log);
        QFile::remove(p.pasta + QStringLiteral(".err"));
        QDir().mkpath(p.pasta + QStringLiteral("/tmp"));
        processos << p;
    }

    const qint64 inicio = agoraMs();
    m_fim = inicio + qint64(m_cfg.segundos) * 1000;
    for (TProcesso& p : processos)
        p.pid = iniciar(p, false);
    std::exponential_distribution<double> intervalo(1.0 / std::max(0.05, m_cfg.intervaloFalhas));
    qint64 proximaFalha = inicio + qint64(intervalo(m_rng) * 1000);
    QList<qint64> reinicios;

    // A terminal works the run's length after its own start, which takes seconds on a busy machine (a
    // short run's whole length, once): the run's end, and the restarts spread over the run, count from
    // the moment the first terminal is at work. Counted from the spawn, a restart would cut only the
    // first starts, and the terminals started again after it, handed that end, would work a moment.
    bool comecou = false;

    for (;;) {
        const qint64 agora = agoraMs();
        if (!comecou)
            for (const TProcesso& p : processos)
                if (!comecou && p.pid && trabalhando(p.log, p.geracao)) {
                    comecou = true;
                    m_fim += std::min<qint64>(60000, agora - inicio);
                    for (int k = 1; m_cfg.falhas && k <= m_cfg.reiniciosBanco; ++k)
                        reinicios << agora + qint64(m_cfg.segundos) * 1000 * k / (m_cfg.reiniciosBanco + 1);
                }
        bool algumVivo = false;
        for (TProcesso& p : processos) {
            if (p.pid == 0)
                continue;
            int st = 0;
            const pid_t w = ::waitpid(p.pid, &st, WNOHANG);
            if (w == 0) {
                algumVivo = true;
                continue;
            }
            p.pid = 0;
            // An armed point its terminal ended before reaching (a restart of the server, its time over).
            if (p.armado)
                ++m_r.miradasPerdidas;
            p.armado = 0;
            const bool normal = WIFEXITED(st) && WEXITSTATUS(st) == 0;
            const bool esperado = (WIFSIGNALED(st) && WTERMSIG(st) == SIGKILL) || (WIFEXITED(st) && WEXITSTATUS(st) == 3);
            if (normal) {
                p.terminou = true;
                continue;
            }
            if (!esperado) {
                ++m_r.quedas;
                QFile f(p.pasta + QStringLiteral(".err"));
                if (f.open(QIODevice::ReadOnly))
                    m_r.erros << p.nome + QStringLiteral(": ") + QString::fromUtf8(f.readAll().right(2000));
            }
            // Started again on its folder, as the cashier restarts the program; one a fault of the run
            // ended after the run's end too (it noticed the fault late), to finish what the fault cut
            // off (it starts no new work then).
            if (agora < m_fim || esperado) {
                ++p.geracao;
                ++m_r.reinicios;
                p.pid = iniciar(p, false);
                algumVivo = true;
            }
        }
        if (!algumVivo)
            break;
        if (agora > m_fim + 120000) {
            for (TProcesso& p : processos)
                if (p.pid) {
                    ::kill(p.pid, SIGKILL);
                    ::waitpid(p.pid, nullptr, 0);
                    p.pid = 0;
                    ++m_r.quedas;
                    m_r.erros << p.nome + QStringLiteral(": não terminou a tempo");
                }
            break;
        }
        // The aimed faults strike where their terminal paused; a point not reached in time is let go.
        for (TProcesso& p : processos) {
            if (!p.pid || !p.armado)
                continue;
            const QString ponto = pausado(p.log, p.geracao);
            if (!ponto.isEmpty()) {
                falha(p, ponto);
            } else if (agora - p.armadoEm > 8000 || agora >= m_fim - 500) {
                union sigval v;
                v.sival_int = -1;
                ::sigqueue(p.pid, SIGUSR2, v);
                p.armado = 0;
                ++m_r.miradasPerdidas;
            }
        }
        if (!reinicios.isEmpty() && agora >= reinicios.first()) {
            reinicios.removeFirst();
            reiniciarBanco(processos);
        }
        if (m_cfg.falhas && agora >= proximaFalha && agora < m_fim - 500) {
            // Only a terminal at work: on a busy machine a start takes seconds, and faults that hit
            // only starts would leave nothing done to check.
            QList<int> vivos;
            for (int i = 0; i < processos.size(); ++i)
                if (processos.at(i).pid && !processos.at(i).armado && trabalhando(processos.at(i).log, processos.at(i).geracao))
                    vivos << i;
            if (!vivos.isEmpty()) {
                TProcesso& alvo = processos[vivos.at(std::uniform_int_distribution<int>(0, int(vivos.size()) - 1)(m_rng))];
                // Half of the faults are aimed at a pause point, the first one always, and the next ones
                // strike at once until one killed a terminal or ended a backend: a short run has only a
                // few faults, and all of them left to the coin would now and then be of one kind.
                const bool nenhumaMirada = m_r.miradas + m_r.miradasPerdidas == 0
                                           && std::none_of(processos.cbegin(), processos.cend(),
                                                           [](const TProcesso& o) { return o.armado != 0; });
                const bool nenhumaDireta = m_r.mortes + m_r.conexoesEncerradas == 0;
                if (m_cfg.falhasMiradas
                    && (nenhumaMirada || (!nenhumaDireta && std::uniform_int_distribution<int>(0, 1)(m_rng) == 0)))
                    armar(alvo);
                else
                    falha(alvo);
            }
            proximaFalha = agora + qint64(intervalo(m_rng) * 1000);
        }
        QThread::msleep(20);
    }
    m_r.segundos = double(agoraMs() - inicio) / 1000.0;

    // The kitchen's last run: what was sent and is still owed, claims of dead terminals included.
    {
        TProcesso& p = processos.first();
        ++p.geracao;
        const pid_t pid = iniciar(p, true);
        int st = 0;
        ::waitpid(pid, &st, 0);
        if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) {
            ++m_r.quedas;
            m_r.erros << QStringLiteral("o despacho final terminou com %1").arg(st);
        }
    }
    // The printers' records, line by line, against the lines the notes stand for.
    QHash<QString, TPedidoRecebido> porMarca;
    {
        plat::Consulta q(&admin());
        q.definirSQL(QStringLiteral("select ite_006, emp_001, ven_001, ite_001 from vendaitem where ite_006 like 'K%'"));
        q.abrir();
        for (q.primeiro(); !q.fim(); q.proximo())
            porMarca.insert(q.valor(0).toString(), TPedidoRecebido{q.valor(1).toInt(), q.valor(2).toInt(), q.valor(3).toInt(), {}});
    }
    QList<TPedidoRecebido> pedidos;
    QStringList semLinha;
    for (size_t n = 0; n < impressoras.size(); ++n)
        // Every terminal is gone: what each printer has when it read all they left is all it gets.
        for (const QByteArray& t : impressoras.at(n)->trabalhosAoFim()) {
            ++m_r.trabalhosImpressos;
            // Kept beside the logs, for a run that must be read again.
            QFile copia(QDir(m_cfg.pasta).filePath(QStringLiteral("impressora%1-%2.txt").arg(n + 1).arg(m_r.trabalhosImpressos)));
            if (copia.open(QIODevice::WriteOnly))
                copia.write(t);
            for (const TLinhaImpressa& l : LerTrabalhoImpressora(t)) {
                auto it = porMarca.constFind(l.marca);
                if (it == porMarca.cend()) {
                    semLinha << l.marca;
                    continue;
                }
                TPedidoRecebido p = *it;
                p.quantidade = l.quantidade;
                pedidos << p;
            }
        }

    QList<TPedidoRecebido> toleradas;
    for (const QString& marca : std::as_const(m_reservasNaFalha)) {
        auto it = porMarca.constFind(marca);
        if (it != porMarca.cend())
            toleradas << *it;
    }
    // The operations first: a fiscal document made during one names its sale.
    QList<TOperacaoCarga> operacoes;
    for (const TProcesso& p : processos)
        operacoes << LerLogTerminal(p.log, p.indice);
    TVerificadorCarga verificador(admin());
    if (!m_cfg.esquemas.isEmpty() || m_cfg.sat) {
        QHash<QString, int> vendaPorMarca;
        for (const TOperacaoCarga& o : std::as_const(operacoes))
            if (o.tipo == QLatin1String("fechamento") || o.tipo == QLatin1String("reenvio") || o.tipo == QLatin1String("cancelamento"))
                vendaPorMarca.insert(o.marca, o.chave.toInt());
        QList<TDocumentoFiscal> documentos;
        for (const TProcesso& p : processos)
            documentos << LerDocumentosFiscais(p.pasta, p.nome, vendaPorMarca);
        verificador.definirDocumentosFiscais(documentos);
    }
    verificador.definirPedidosRecebidos(pedidos, 0);
    verificador.definirRepeticoesPorLinha(toleradas);
    m_r.invariantes = verificador.Verificar();
    {
        TInvariante marcas;
        marcas.nome = QStringLiteral("cozinha.pedidos_reconhecidos");
        marcas.descricao = QStringLiteral("toda linha impressa é de um item que existe");
        marcas.verificados = pedidos.size() + semLinha.size();
        for (const QString& m : std::as_const(semLinha))
            marcas.violacoes << QStringLiteral("linha impressa com a marca %1 sem item").arg(m);
        m_r.invariantes << marcas;
    }

    TVerificadorOperacoes ops(admin());
    m_r.invariantes << ops.Verificar(operacoes);

    {
        plat::Consulta q(&admin());
        q.definirSQL(QStringLiteral("select coalesce(sum(deadlocks), 0) from pg_stat_database where datname = current_database()"));
        q.abrir();
        m_r.deadlocksServidor = q.valor(0).toInt();
    }

    QMap<QString, std::vector<qint64>> latencias;
    QMap<QString, TFiguraTipo> figuras;
    QMap<QString, QMap<QString, int>> motivos;
    for (const TOperacaoCarga& o : std::as_const(operacoes)) {
        TFiguraTipo& f = figuras[o.tipo];
        f.tipo = o.tipo;
        f.tentativas += o.tentativas;
        if (o.estado == QLatin1String("OK")) {
            ++f.confirmadas;
            latencias[o.tipo].push_back(o.micros);
        } else if (o.estado == QLatin1String("ERRO")) {
            ++f.falhas;
            motivos[o.tipo][o.detalhe.left(160)]++;
        } else {
            ++f.incertas;
        }
        if (o.tipo != QLatin1String("despacho") && !m_cfg.falhas)
            m_r.operacoes[o.terminal] << o.assinatura + QStringLiteral(" => ") + o.estado;
    }
    for (auto it = figuras.begin(); it != figuras.end(); ++it) {
        TFiguraTipo& f = it.value();
        f.porSegundo = m_r.segundos > 0 ? double(f.confirmadas) / m_r.segundos : 0;
        f.p50 = percentil(latencias.value(f.tipo), 0.50);
        f.p95 = percentil(latencias.value(f.tipo), 0.95);
        f.p99 = percentil(latencias.value(f.tipo), 0.99);
        const QMap<QString, int>& m = motivos[f.tipo];
        for (auto mi = m.cbegin(); mi != m.cend(); ++mi)
            if (f.falhaComum.isEmpty() || mi.value() > f.falhaComum.section(QLatin1Char('x'), 0, 0).toInt())
                f.falhaComum = QStringLiteral("%1x %2").arg(mi.value()).arg(mi.key());
        m_r.figuras << f;
    }
    return m_r;
}

}  // namespace

void PrepararBancoCarga(plat::Conexao& conexao, int terminais)
{
    plat::Transacao t(&conexao);
    {
        plat::Consulta q(&conexao);
        q.definirSQL(QString::fromLatin1(kCatalogo));
        q.executar();
    }
    {
        // The terminals' version as the newest version record (they are built with this program).
        plat::Consulta q(&conexao);
        q.definirSQL(QStringLiteral("insert into log_versao (data_lancamento, data_atualizacao, versao) values (now(), now(), :versao)"));
        q.parametro(QStringLiteral("versao"), plat::VersaoExecutavel());
        q.executar();
    }
    for (int i = 1; i <= terminais; ++i) {
        plat::Consulta q(&conexao);
        q.definirSQL(QStringLiteral("insert into usuarios (usu_001, usu_002, usu_003, sit_001, b_acesso_venda_mesa, "
                                    "b_acesso_venda_comanda) values (:id, :nome, :login, 4, true, true)"));
        q.parametro(QStringLiteral("id"), i);
        q.parametro(QStringLiteral("nome"), QStringLiteral("Usuário T%1").arg(i));
        q.parametro(QStringLiteral("login"), QStringLiteral("T%1").arg(i));
        q.executar();
        for (int m = (i - 1) * 4 + 1; m <= i * 4; ++m) {
            plat::Consulta mesa(&conexao);
            mesa.definirSQL(QStringLiteral("insert into mesa (emp_001, mes_001, mes_002, mes_003, sit_001) values (1, :id, :nome, :id, 4)"));
            mesa.parametro(QStringLiteral("id"), m);
            mesa.parametro(QStringLiteral("nome"), QStringLiteral("MESA %1").arg(m, 2, 10, QLatin1Char('0')));
            mesa.executar();
        }
    }
    t.confirmar();
}

QString SqlRegistroDevolucoesCarga()
{
    return QStringLiteral(
        "create table carga_devolvidas (ite_006 text not null, quando timestamptz not null default clock_timestamp());"
        "grant select on carga_devolvidas to public;"
        "create function carga_devolvida() returns trigger language plpgsql security definer set search_path = public as $f$ "
        "begin insert into carga_devolvidas (ite_006) values (new.ite_006); return null; end $f$;"
        "create trigger carga_devolvida after update of ite_008, ite_011 on vendaitem for each row "
        " when (old.ite_008 = 'S' and old.ite_011 = 'S' and new.ite_008 = 'N' and new.ite_011 = 'N' "
        "       and new.ite_006 like 'K%') execute function carga_devolvida()");
}

TResultadoCarga ExecutarCarga(const TConfiguracaoCarga& cfg)
{
    TMotor m(cfg);
    return m.executar();
}

QList<TLinhaImpressa> LerTrabalhoImpressora(const QByteArray& trabalho)
{
    // An order line is its product line ("code-name ... quantity") and, below it, its notes; the load
    // enters every line with a note of its own ("OBS.: K<terminal>.<start>.<operation>").
    static const QRegularExpression quantidade(QStringLiteral("\\s(\\d+,\\d{3}|1/[234])\\s*$"));
    static const QRegularExpression marca(QStringLiteral("OBS\\.: (K\\d+\\.\\d+\\.\\d+(?:p\\d)?)"));
    QList<TLinhaImpressa> r;
    plat::Decimal ultima;
    for (const QByteArray& b : trabalho.split('\n')) {
        const QString l = QString::fromLatin1(b).remove(QLatin1Char('\r'));
        const QRegularExpressionMatch m = marca.match(l);
        if (m.hasMatch()) {
            r.append({m.captured(1), ultima});
            continue;
        }
        const QRegularExpressionMatch q = quantidade.match(l);
        if (q.hasMatch()) {
            const QString t = q.captured(1);
            if (t.startsWith(QLatin1String("1/")))
                ultima = plat::Decimal::deMantissa(1000 / t.mid(2).toInt(), 3);
            else
                ultima = plat::Decimal::deTextoBrasil(t);
        }
    }
    return r;
}

TDocumentoFiscal LerDocumentoFiscal(const QByteArray& xml, QString* cancela)
{
    TDocumentoFiscal d;
    QXmlStreamReader r(xml);
    int produto = 0;
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView nome = r.name();
        if (nome == u"infCFe" || nome == u"infNFe") {
            d.chave = r.attributes().value(QLatin1String("Id")).mid(3).toString();
            if (cancela)
                *cancela = r.attributes().value(QLatin1String("chCanc")).mid(3).toString();
        } else if (nome == u"cProd") {
            produto = r.readElementText().toInt();
        } else if (nome == u"qCom") {
            d.produtos.append({produto, plat::Decimal::deTexto(r.readElementText())});
        } else if (nome == u"vCFe" || nome == u"vNF") {
            d.total = plat::Decimal::deTexto(r.readElementText());
            d.lido = true;
        }
    }
    if (r.hasError())
        d.lido = false;
    return d;
}

QList<TDocumentoFiscal> LerDocumentosFiscais(const QString& pasta, const QString& terminal, const QHash<QString, int>& vendaPorMarca)
{
    QList<TDocumentoFiscal> r;
    const QDir raiz(pasta);
    const auto lerArquivo = [](const QString& caminho) {
        QFile f(caminho);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const auto arquivos = [&](const QString& sub, const QRegularExpression& nome, const std::function<void(const QString&, const QString&)>& f) {
        QDirIterator it(raiz.filePath(sub), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            const QRegularExpressionMatch m = nome.match(it.fileName());
            if (m.hasMatch())
                f(m.captured(1), it.filePath());
        }
    };

    // The NFC-e: every note the terminal filed (a note sent and never answered, or refused, is filed
    // too), and which of them are documents: authorised (with its protocol in the file, or as the
    // authority told), or issued offline.
    static const QRegularExpression nomeNFCe(QStringLiteral("^(\\d{44})-nfe\\.xml$"));
    QHash<QString, QByteArray> notas;
    QSet<QString> emitidas;
    QHash<QString, int> vendaDaNota;
    for (const char* sub : {"NFCe/NFCeVenda", "NFCe/NFCeContingencia"})
        arquivos(QString::fromLatin1(sub), nomeNFCe, [&](const QString& chave, const QString& caminho) {
            const QByteArray xml = lerArquivo(caminho);
            notas.insert(chave, xml);
            if (qstrcmp(sub, "NFCe/NFCeContingencia") == 0 || xml.contains("<protNFe"))
                emitidas.insert(chave);
        });
    {
        QFile f(raiz.filePath(QStringLiteral("CONF/AUTORIDADE_FALSA.autorizadas")));
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray& l : f.readAll().split('\n')) {
                const QList<QByteArray> c = l.split('\t');
                if (c.size() != 2 || c.at(1).size() != 44)
                    continue;  // a line cut by a kill
                const QString chave = QString::fromLatin1(c.at(1));
                emitidas.insert(chave);
                vendaDaNota.insert(chave, vendaPorMarca.value(QString::fromLatin1(c.at(0))));
            }
    }
    for (const QString& chave : std::as_const(emitidas)) {
        TDocumentoFiscal d = notas.contains(chave) ? LerDocumentoFiscal(notas.value(chave)) : TDocumentoFiscal();
        d.chave = chave;
        d.terminal = terminal;
        d.venda = vendaDaNota.value(chave);
        r << d;
    }

    // The CF-e: every sale CF-e the device answered, from the log it writes as it answers (its state
    // forgets old sessions), each with the operation it was made in, and those the terminal saved;
    // a cancellation CF-e marks the one it cancels.
    const QString estado = raiz.filePath(QStringLiteral("CONF/SAT_FALSO.estado"));
    QSet<QString> cancelados;
    const qsizetype inicioCFe = r.size();
    if (QFile::exists(estado))
        for (const satfalso::TRespostaDada& dada : satfalso::LerRespostasDadas(QFile::encodeName(estado).toStdString())) {
            const QStringList campos = QString::fromStdString(dada.resposta).split(QLatin1Char('|'));
            if (campos.size() < 7 || (campos.at(1) != QLatin1String("06000") && campos.at(1) != QLatin1String("07000")))
                continue;
            QString cancela;
            TDocumentoFiscal d = LerDocumentoFiscal(QByteArray::fromBase64(campos.at(6).toLatin1()), &cancela);
            if (campos.at(1) == QLatin1String("07000")) {
                cancelados.insert(cancela);
                continue;
            }
            d.terminal = terminal;
            d.sessao = dada.sessao;
            d.venda = vendaPorMarca.value(QString::fromStdString(dada.etiqueta));
            r << d;
        }
    static const QRegularExpression nomeCFe(QStringLiteral("^CFe(\\d{44})\\.xml$"));
    arquivos(QStringLiteral("CFeVenda"), nomeCFe, [&](const QString& chave, const QString& caminho) {
        TDocumentoFiscal d = LerDocumentoFiscal(lerArquivo(caminho));
        d.chave = chave;
        d.terminal = terminal;
        r << d;
    });
    for (qsizetype i = inicioCFe; i < r.size(); ++i)
        r[i].cancelado = cancelados.contains(r.at(i).chave);
    return r;
}

QString TResultadoCarga::relatorio() const
{
    QStringList l;
    l << QStringLiteral("duração %1 s; %2 SIGKILL, %3 conexões encerradas (%4 miradas num ponto de pausa, %5 pontos não "
                        "alcançados), %6 reinícios do banco, %7 reinícios de terminal, %8 quedas; deadlocks no servidor %9")
             .arg(segundos, 0, 'f', 1)
             .arg(mortes)
             .arg(conexoesEncerradas)
             .arg(miradas)
             .arg(miradasPerdidas)
             .arg(reiniciosBanco)
             .arg(reinicios)
             .arg(quedas)
             .arg(deadlocksServidor);
    l << QStringLiteral("%1 trabalhos impressos; %2 linhas da cozinha reservadas pelo terminal atingido numa falha")
             .arg(trabalhosImpressos)
             .arg(linhasComReserva);
    QStringList voo;
    for (auto it = emVooNaFalha.cbegin(); it != emVooNaFalha.cend(); ++it)
        voo << QStringLiteral("%1: %2").arg(it.key()).arg(it.value());
    if (!voo.isEmpty())
        l << QStringLiteral("falhas por operação em curso: ") + voo.join(QStringLiteral(", "));
    l << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
             .arg(QStringLiteral("operação"), -14)
             .arg(QStringLiteral("confirmadas"), 11)
             .arg(QStringLiteral("falhas"), 7)
             .arg(QStringLiteral("cortadas"), 8)
             .arg(QStringLiteral("por s"), 8)
             .arg(QStringLiteral("p50 ms"), 8)
             .arg(QStringLiteral("p95 ms"), 8)
             .arg(QStringLiteral("p99 ms"), 8)
             .arg(QStringLiteral("repetições"), 10);
    for (const TFiguraTipo& f : figuras)
        l << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
                 .arg(f.tipo, -14)
                 .arg(f.confirmadas, 11)
                 .arg(f.falhas, 7)
                 .arg(f.incertas, 8)
                 .arg(f.porSegundo, 8, 'f', 1)
                 .arg(f.p50, 8, 'f', 1)
                 .arg(f.p95, 8, 'f', 1)
                 .arg(f.p99, 8, 'f', 1)
                 .arg(f.tentativas, 10);
    for (const TFiguraTipo& f : figuras)
        if (!f.falhaComum.isEmpty())
            l << QStringLiteral("falha mais comum de %1: %2").arg(f.tipo, f.falhaComum);
    l << TVerificadorCarga::Relatorio(invariantes);
    for (const QString& e : erros)
        l << QStringLiteral("erro: ") + e;
    return l.join(QLatin1Char('\n'));
}

}  // namespace carga
