// The card-payment file exchange against the fake payment manager, at the component's pauses of 250
// and 10 ms: the time from the manager writing its response to LerRespostaRequisicao returning, and
// the lateness of a 10-ms timer of the host during a 10-second wait. Prints the figures and their
// ratios; fails only when there are no figures.
#include <CaminhosTeste.h>
#include <VOZaTEFD.h>
#include <VOZaTEFDClass.h>
#include <VOZaTEFDTXT.h>

#include <PastaPrograma.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <vector>

namespace {

// Reads the wall clock rather than a monotonic one, because the result is subtracted from times
// another process wrote to horas.txt: both sides need the same epoch and the same unit,
// microseconds. A clock adjusted during a run shifts the figures.
qint64 agoraMicros()
{
    return qint64(std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count());
}

struct Figuras {
    double mediana = 0, media = 0, maximo = 0;
};

// Takes its copy by value because it sorts it. With an even count the median is the upper of the
// two middle values: of 1, 2, 3 and 4 it is v[2] = 3. An empty list leaves zeros, which main()
// reads as no figures.
Figuras figuras(std::vector<double> v)
{
    Figuras f;
    if (v.empty())
        return f;
    std::sort(v.begin(), v.end());
    f.mediana = v[v.size() / 2];
    f.media = std::accumulate(v.begin(), v.end(), 0.0) / double(v.size());
    f.maximo = v.back();
    return f;
}

// Joins the component and the fake manager's process, which meet only through files in one folder.
// Each measurement writes a scenario, starts the process, issues ADM requests and stops the
// process again, while the component stays the same from one measurement to the next.
class Bancada {
public:
    explicit Bancada(const QString& pasta) : m_pasta(pasta)
    {
        plat::DefinirPastaPrograma(pasta);
        // The handlers answer at once with fixed values, so no dialog or printer adds its own time
        // to what is measured.
        m_tefd.OnExibeMsg = [](TVOZaTEFDOperacaoMensagem, const QString&, int& r) { r = VOZaTEFDModal::mrOk; };
        m_tefd.OnComandaECF = [](TVOZaTEFDOperacaoECF, TVOZaTEFDResp*, int& r) { r = 1; };
        m_tefd.OnComandaECFAbreVinculado = [](const QString&, const QString&, const plat::Decimal&, int& r) { r = 1; };
        m_tefd.OnComandaECFImprimeVia = [](TVOZaTEFDTipoRelatorio, int, const QStringList&, int& r) { r = 1; };
        m_tefd.OnInfoECF = [](TVOZaTEFDInfoECF, QString& r) { r = QStringLiteral("0"); };
        m_tefd.OnMudaEstadoResp = [this](TVOZaTEFDRespEstado e) {
            // respNenhum after the wait is the last step of LerRespostaRequisicao.
            if (e == TVOZaTEFDRespEstado::respNenhum)
                m_retornos.push_back(agoraMicros());
        };
        m_tefd.SetPathBackup(pasta + QStringLiteral("/TEF"));
        m_gp = m_tefd.TEFDial();
        m_gp->SetName(QStringLiteral("TEFDial"));
        m_gp->SetArqTemp(arquivo(QStringLiteral("IntPos.tmp")));
        m_gp->SetArqReq(arquivo(QStringLiteral("IntPos.001")));
        m_gp->SetArqSTS(arquivo(QStringLiteral("IntPos.Sts")));
        // The request and the response are both named IntPos.001, so the response gets its own
        // subfolder; in the same folder they would be one file.
        m_gp->SetArqResp(arquivo(QStringLiteral("resp/IntPos.001")));
        m_gp->SetAutoAtivarGP(false);
        QDir().mkpath(arquivo(QStringLiteral("resp")));
    }

    ~Bancada() { parar(); }

    QString arquivo(const QString& nome) const { return m_pasta + QLatin1Char('/') + nome; }

    // Clears what the previous run left before starting a new process: the PARAR file that parar()
    // creates to stop it, and horas.txt, whose old times would be paired with new requests. False
    // means that the scenario could not be written or the process did not start.
    bool iniciar(const QString& cenario)
    {
        parar();
        QFile::remove(arquivo(QStringLiteral("PARAR")));
        QFile::remove(arquivo(QStringLiteral("horas.txt")));
        QFile c(arquivo(QStringLiteral("cenario.txt")));
        if (!c.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        c.write(cenario.toUtf8());
        c.close();
        m_fake.start(CaminhoDefinido("KESTRUNOVA_GP_FALSO"),
                     {QStringLiteral("--req"), arquivo(QStringLiteral("IntPos.001")), QStringLiteral("--sts"),
                      arquivo(QStringLiteral("IntPos.Sts")), QStringLiteral("--resp"), arquivo(QStringLiteral("resp/IntPos.001")),
                      QStringLiteral("--cenario"), arquivo(QStringLiteral("cenario.txt")), QStringLiteral("--horas"),
                      arquivo(QStringLiteral("horas.txt")), QStringLiteral("--parar"), arquivo(QStringLiteral("PARAR"))});
        return m_fake.waitForStarted();
    }

    // Asks for the end by creating the PARAR file, waits up to 3 s and only then kills. It does
    // nothing when no process runs, so iniciar(), the measurements and the destructor can all call
    // it.
    void parar()
    {
        if (m_fake.state() == QProcess::NotRunning)
            return;
        QFile(arquivo(QStringLiteral("PARAR"))).open(QIODevice::WriteOnly);
        if (!m_fake.waitForFinished(3000))
            m_fake.kill();
        m_fake.waitForFinished(1000);
    }

    // Microseconds from each response written to the return of the wait, over n requests.
    std::vector<double> latencias(int esperaSleep, int n)
    {
        QString cenario;
        // Delays run from 20 to 319 ms: request 0 waits 20, request 1 waits 57, request 8 waits
        // 316 and request 9 wraps round to 53. A constant delay could meet the component's pause
        // at the same point each time and give one latency over and over.
        for (int i = 0; i < n; ++i)
            cenario += QStringLiteral("[ADM]\nresp-atraso = %1\n").arg(20 + (i * 37) % 300);
        if (!iniciar(cenario))
            return {};
        m_tefd.SetEsperaSleep(esperaSleep);
        if (!m_tefd.Inicializado(TVOZaTEFDTipo::gpTefDial))
            m_tefd.Inicializar(TVOZaTEFDTipo::gpTefDial);
        // Times are paired with the manager's by index, so those noted before the first request of
        // this run, as by an earlier measurement, must go.
        m_retornos.clear();
        for (int i = 0; i < n; ++i)
            m_tefd.ADM();
        parar();
        QFile h(arquivo(QStringLiteral("horas.txt")));
        std::vector<double> r;
        if (!h.open(QIODevice::ReadOnly))
            return r;
        // Without trimmed(), a final line break would add an empty entry, read as time 0.
        const QList<QByteArray> escritas = h.readAll().trimmed().split('\n');
        // Every ADM has one wait; its return is the one after the manager's write.
        for (int i = 0; i < int(escritas.size()) && i < int(m_retornos.size()); ++i)
            r.push_back(double(m_retornos[size_t(i)] - escritas[i].toLongLong()));
        return r;
    }

    // Lateness (ms) of a 10-ms timer's ticks while one request waits 10 s for its response.
    std::vector<double> atrasosTimer(int esperaSleep)
    {
        if (!iniciar(QStringLiteral("[ADM]\nresp-atraso = 10000\n")))
            return {};
        m_tefd.SetEsperaSleep(esperaSleep);
        if (!m_tefd.Inicializado(TVOZaTEFDTipo::gpTefDial))
            m_tefd.Inicializar(TVOZaTEFDTipo::gpTefDial);
        std::vector<double> atrasos;
        QElapsedTimer relogio;
        // -1 means no tick yet: the first one only sets the reference.
        qint64 anterior = -1;
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(10);
        // Lateness is the gap between two ticks less the 10 ms interval: a gap of 260 ms counts as
        // 250, and one of 9 ms as 0, not -1.
        QObject::connect(&timer, &QTimer::timeout, [&] {
            const qint64 agora = relogio.nsecsElapsed();
            if (anterior >= 0)
                atrasos.push_back(std::max(0.0, double(agora - anterior) / 1e6 - 10.0));
            anterior = agora;
        });
        relogio.start();
        timer.start();
        // No event loop runs in this program, so the timer ticks only when the component processes
        // events during this call.
        m_tefd.ADM();
        timer.stop();
        parar();
        return atrasos;
    }

private:
    QString m_pasta;
    TVOZaTEFD m_tefd;
    TVOZaTEFDClassTXT* m_gp = nullptr;
    QProcess m_fake;
    std::vector<qint64> m_retornos;
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    // The optional argument sets the requests per latency run; text that is not a number becomes 0
    // and is raised to 1.
    const int n = argc > 1 ? std::max(1, atoi(argv[1])) : 40;
    // Declared after dir, so it is destroyed first and the process is stopped before its folder is
    // removed.
    Bancada b(dir.path());
    try {
        const Figuras l250 = figuras(b.latencias(250, n));
        const Figuras l10 = figuras(b.latencias(10, n));
        const Figuras t250 = figuras(b.atrasosTimer(250));
        const Figuras t10 = figuras(b.atrasosTimer(10));
        std::printf("\nresponse written -> LerRespostaRequisicao returned, %d requests (ms)\n", n);
        std::printf("%-16s %10s %10s %10s\n", "EsperaSleep", "median", "mean", "max");
        // Latencies are kept in microseconds, hence the division; the timer figures below are
        // already in milliseconds.
        std::printf("%-16s %10.2f %10.2f %10.2f\n", "250 ms", l250.mediana / 1000, l250.media / 1000, l250.maximo / 1000);
        std::printf("%-16s %10.2f %10.2f %10.2f\n", "10 ms", l10.mediana / 1000, l10.media / 1000, l10.maximo / 1000);
        std::printf("ratio 250/10 (median): %.1f\n", l10.mediana > 0 ? l250.mediana / l10.mediana : 0.0);
        std::printf("\nlateness of a 10-ms timer during a 10-s response wait (ms)\n");
        std::printf("%-16s %10s %10s %10s\n", "EsperaSleep", "median", "mean", "max");
        std::printf("%-16s %10.2f %10.2f %10.2f\n", "250 ms", t250.mediana, t250.media, t250.maximo);
        std::printf("%-16s %10.2f %10.2f %10.2f\n", "10 ms", t10.mediana, t10.media, t10.maximo);
        std::printf("ratio 250/10 (mean): %.1f\n", t10.media > 0 ? t250.media / t10.media : 0.0);
        // A measurement that could not start returns an empty list, so its zeros end here.
        if (l250.mediana <= 0 || l10.mediana <= 0 || t250.maximo <= 0) {
            std::printf("FAIL: no figures for the card-payment exchange.\n");
            return 1;
        }
        std::printf("OK\n");
    } catch (const std::exception& e) {
        std::printf("FAIL: %s\n", e.what());
        return 1;
    }
    return 0;
}
