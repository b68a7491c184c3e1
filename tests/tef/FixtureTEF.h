#pragma once
// A card-payment component with one file-exchange client whose folders lie under a temporary
// program folder (as "C:\TEF_DIAL\..." through the drive-letter setting's default), the clock at
// 10:00:00 moved on by every pass of a wait (but not while the fake has yet to take the request in
// its inbox), a recording input seam, and the fake payment manager.
#include <CaminhosTeste.h>
#include <VOZaTEFD.h>
#include <VOZaTEFDClass.h>
#include <VOZaTEFDTXT.h>

#include <EntradaUsuario.h>
#include <PastaPrograma.h>
#include <Relogio.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>

// Readable failures: byte strings with their control characters escaped, texts as UTF-8.
inline void PrintTo(const QByteArray& b, std::ostream* os)
{
    QByteArray r;
    for (const char c : b)
        r += c == '\r' ? QByteArray("\\r") : c == '\n' ? QByteArray("\\n\n") : QByteArray(1, c);
    *os << "\n" << r.toStdString();
}
inline void PrintTo(const QString& s, std::ostream* os)
{
    PrintTo(s.toUtf8(), os);
}
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    PrintTo(l.join(QStringLiteral(" | ")), os);
}

namespace tef_teste {

inline QByteArray lerBytes(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void gravarBytes(const QString& caminho, const QByteArray& b)
{
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << caminho.toStdString();
    f.write(b);
}

// The message of the exception of class E the action raises ("sem exceção", or the other one's).
template <class E>
QString mensagemDe(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const E& e) {
        return e.mensagem();
    } catch (const std::exception& e) {
        return QStringLiteral("outra exceção: ") + QString::fromUtf8(e.what());
    }
    return QStringLiteral("sem exceção");
}

// Records the lock, clear and focus calls instead of touching the application.
class EntradaGravada : public plat::IEntradaUsuario {
public:
    void bloquear(bool b) override { chamadas << (b ? QStringLiteral("bloquear") : QStringLiteral("desbloquear")); }
    void limparTeclado() override { chamadas << QStringLiteral("limpar"); }
    void restaurarFoco() override { chamadas << QStringLiteral("foco"); }
    QStringList chamadas;
};

// The machine-independent clock of the fixture, recording the pauses asked of it.
class RelogioGravado : public plat::RelogioManual {
public:
    using plat::RelogioManual::RelogioManual;
    void esperar(int ms) override
    {
        pausas.append(ms);
        if (aoEsperar)
            aoEsperar(ms);
        plat::RelogioManual::esperar(ms);
    }
    QList<int> pausas;
    // What a test waits for in real time where the code pauses (a program it started settling).
    std::function<void(int)> aoEsperar;
};

struct MensagemTEF {
    TVOZaTEFDOperacaoMensagem operacao;
    QString texto;
    bool tecladoBloqueado;
};

class FixtureTEF : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        plat::DefinirPastaPrograma(dir.path());
        relogioAnterior = plat::DefinirRelogio(&relogio);
        entradaAnterior = plat::DefinirEntradaUsuario(&entrada);
        QDir().mkpath(local(QStringLiteral("unidades/C/TEF_DIAL/REQ")));
        QDir().mkpath(local(QStringLiteral("unidades/C/TEF_DIAL/RESP")));

        tefd = std::make_unique<TVOZaTEFD>();
        tefd->OnExibeMsg = [this](TVOZaTEFDOperacaoMensagem op, const QString& m, int& r) {
            mensagens.append({op, m, tefd->TecladoBloqueado()});
            r = op == TVOZaTEFDOperacaoMensagem::opmYesNo ? respostaSimNao : VOZaTEFDModal::mrOk;
        };
        tefd->OnComandaECF = [](TVOZaTEFDOperacaoECF, TVOZaTEFDResp*, int& r) { r = 1; };
        tefd->OnComandaECFAbreVinculado = [](const QString&, const QString&, const plat::Decimal&, int& r) { r = 1; };
        tefd->OnComandaECFImprimeVia = [](TVOZaTEFDTipoRelatorio, int, const QStringList&, int& r) { r = 1; };
        tefd->OnInfoECF = [this](TVOZaTEFDInfoECF op, QString& r) {
            r = op == TVOZaTEFDInfoECF::ineEstadoECF ? estadoECF
                : op == TVOZaTEFDInfoECF::ineSubTotal ? subTotal
                                                      : totalAPagar;
        };
        tefd->OnAguardaResp = [this](const QString& arquivo, int segundos, bool& interromper) {
            esperas.append({arquivo, segundos});
            if (segundos >= 0 && !requisicaoAindaNaCaixa())
                relogio.avancar(avancoPorPassagem);
            if (interromperApos > 0 && --interromperApos == 0)
                interromper = true;
        };
        tefd->SetEsperaSleep(10);
        tefd->SetPathBackup(local(QStringLiteral("TEF")));

        // The component's own TEF_DIAL client, renamed: the file names below are this fixture's.
        gp = tefd->TEFDial();
        gp->SetName(nomeCliente);
        gp->SetArqTemp(QStringLiteral("C:\\TEF_DIAL\\REQ\\IntPos.tmp"));
        gp->SetArqReq(QStringLiteral("C:\\TEF_DIAL\\REQ\\IntPos.001"));
        gp->SetArqSTS(QStringLiteral("C:\\TEF_DIAL\\RESP\\IntPos.Sts"));
        gp->SetArqResp(QStringLiteral("C:\\TEF_DIAL\\RESP\\IntPos.001"));
        gp->SetEsperaSTS(1);
        gp->SetAutoAtivarGP(false);
        gp->SetGPExeName(QString());
    }

    void TearDown() override
    {
        pararFake();
        tefd.reset();
        plat::DefinirEntradaUsuario(entradaAnterior);
        plat::DefinirRelogio(relogioAnterior);
        plat::DefinirPastaPrograma(QString());
    }

    QString local(const QString& relativo) const { return dir.filePath(relativo); }
    QString req() const { return local(QStringLiteral("unidades/C/TEF_DIAL/REQ/IntPos.001")); }
    QString sts() const { return local(QStringLiteral("unidades/C/TEF_DIAL/RESP/IntPos.Sts")); }
    QString resp() const { return local(QStringLiteral("unidades/C/TEF_DIAL/RESP/IntPos.001")); }

    // The fake manager's arguments for the client's files and this test's record files.
    QStringList argumentosFake(const QString& cenario) const
    {
        QFile f(local(QStringLiteral("cenario.txt")));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(cenario.toUtf8());
        return {QStringLiteral("--req"), req(), QStringLiteral("--sts"), sts(), QStringLiteral("--resp"), resp(),
                QStringLiteral("--cenario"), local(QStringLiteral("cenario.txt")), QStringLiteral("--registro"),
                local(QStringLiteral("registro.txt")), QStringLiteral("--pid"), local(QStringLiteral("gp.pid")),
                QStringLiteral("--parar"), local(QStringLiteral("PARAR")), QStringLiteral("--ocioso"),
                QStringLiteral("30000")};
    }

    void iniciarFake(const QString& cenario = QString())
    {
        fake.start(CaminhoDefinido("KESTRUNOVA_GP_FALSO"), argumentosFake(cenario));
        ASSERT_TRUE(fake.waitForStarted());
        aguardarPid();
    }

    // The fake's process id file, written once it is up (up to 20 s on a loaded machine).
    void aguardarPid()
    {
        QElapsedTimer desde;
        desde.start();
        while (desde.elapsed() < 20000 && !QFile::exists(local(QStringLiteral("gp.pid"))))
            QThread::msleep(1);
        ASSERT_TRUE(QFile::exists(local(QStringLiteral("gp.pid"))));
    }

    // Stops the fake, whether this test or the stub started it, by its own process id.
    void pararFake()
    {
        QFile(local(QStringLiteral("PARAR"))).open(QIODevice::WriteOnly);
        if (fake.state() != QProcess::NotRunning && !fake.waitForFinished(2000))
            fake.kill();
        fake.waitForFinished(1000);
        QFile pid(local(QStringLiteral("gp.pid")));
        if (pid.open(QIODevice::ReadOnly)) {
            const qint64 n = pid.readAll().trimmed().toLongLong();
            for (int i = 0; n > 0 && i < 200 && vivo(n); ++i)
                QThread::msleep(5);
            if (n > 0 && vivo(n))
                ::kill(pid_t(n), SIGKILL);
        }
    }

    // True while a request lies in the inbox of a running fake that has not taken it yet: the clock
    // stands still meanwhile, however long a loaded machine keeps the fake from its turn (up to 20 s
    // of real time for one request, so that a test whose fake hangs still ends).
    bool requisicaoAindaNaCaixa()
    {
        if (!QFile::exists(req()) || !fakeRodando()) {
            requisicaoRetida.invalidate();
            return false;
        }
        if (!requisicaoRetida.isValid())
            requisicaoRetida.start();
        return requisicaoRetida.elapsed() < 20000;
    }

    // The fake this test started, or the one a stub started (known by its process id file).
    bool fakeRodando() const
    {
        if (fake.state() != QProcess::NotRunning)
            return true;
        QFile pid(local(QStringLiteral("gp.pid")));
        if (!pid.open(QIODevice::ReadOnly))
            return false;
        const qint64 n = pid.readAll().trimmed().toLongLong();
        return n > 0 && vivo(n);
    }

    // A process that ended but was not reaped yet (its parent, the stub, is gone) counts as ended.
    static bool vivo(qint64 pid)
    {
        if (::kill(pid_t(pid), 0) != 0)
            return false;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return true;
        const QByteArray linha = stat.readAll();
        const qsizetype fim = linha.lastIndexOf(')');
        return !(fim > 0 && linha.mid(fim + 2, 1) == "Z");
    }

    // The requests the fake took, byte for byte.
    QList<QByteArray> requisicoes() const
    {
        QFile f(local(QStringLiteral("registro.txt")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QByteArray todo = f.readAll();
        QList<QByteArray> lista;
        for (qsizetype inicio = 0;;) {
            const qsizetype fim = todo.indexOf("----\r\n", inicio);
            if (fim < 0)
                break;
            lista.append(todo.mid(inicio, fim - inicio));
            inicio = fim + 6;
        }
        return lista;
    }

    QStringList textosMensagens() const
    {
        QStringList r;
        for (const MensagemTEF& m : mensagens)
            r << m.texto;
        return r;
    }

    QString nomeCliente = QStringLiteral("TEFDial");
    QTemporaryDir dir;
    RelogioGravado relogio{QDateTime(QDate(2026, 12, 18), QTime(10, 0, 0))};
    plat::IRelogio* relogioAnterior = nullptr;
    EntradaGravada entrada;
    plat::IEntradaUsuario* entradaAnterior = nullptr;
    std::unique_ptr<TVOZaTEFD> tefd;
    TVOZaTEFDClassTXT* gp = nullptr;
    QProcess fake;

    QList<MensagemTEF> mensagens;
    QList<QPair<QString, int>> esperas;
    int respostaSimNao = VOZaTEFDModal::mrYes;
    QString estadoECF = QStringLiteral("V");
    QString subTotal = QStringLiteral("100,00");
    QString totalAPagar = QStringLiteral("0");
    // Slower than real time, so that a loaded machine still sees the fake answer within EsperaSTS.
    int avancoPorPassagem = 5;
    int interromperApos = 0;
    QElapsedTimer requisicaoRetida;
};

}  // namespace tef_teste
