// The fiscal-printer driver base's command exchange, over a pseudo-terminal to the tests' emulated
// printer (the plain-frame test driver and its emulator), as ratios of one run:
// - the CPU time of the driver's thread while a command waits 5 seconds for its reply, over those
//   5 seconds: the reading loop must stay near idle (fails above 2%);
// - round trips a second of a 10-byte command against a bare write and read of the same bytes to the
//   same emulator (fails below a quarter: the loop would be sleeping where it should read).
// - the CPU time of a managerial report in two copies with a pause of 5 seconds between them, over
//   its wall time: the pause sleeps, it does not spin (fails above 5%).
// Prints the figures and their ratios.
#include <DonoECFTeste.h>
#include <DriverQuadroTeste.h>
#include <EmuladorQuadroTeste.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <unistd.h>

namespace {

double cpuDaThread()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Seven bytes of data in a frame of ten, answered with the same.
const QByteArray dados("ABCDEFG");
const QByteArray quadro("\x02\x07" "ABCDEFG" "\xDC", 10);

struct Bancada {
    Bancada() : emu(5), dono(emu.porta()), ecf(&dono)
    {
        dono.driver = &ecf;
        emu.aoComando = [](const QByteArray& d) { return std::optional<QByteArray>("A" + d.left(6)); };
        ecf.Ativar();
    }
    ecfteste::EmuladorQuadroTeste emu;
    ecfteste::DonoECFTeste dono;
    quadroteste::TVOZaECFQuadroTeste ecf;
};

// The same exchange without the driver: the frame written, the reply read until it is whole.
bool idaEVoltaCrua(int fd)
{
    if (::write(fd, quadro.constData(), size_t(quadro.size())) != quadro.size())
        return false;
    int lidos = 0;
    char buf[64];
    while (lidos < 10) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 2000) <= 0)
            return false;
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EAGAIN)
            continue;
        if (n <= 0)
            return false;
        lidos += int(n);
    }
    return true;
}

// The CPU of this thread over the wall time of an operation that waits about 5 s: printed with the
// title (which takes the seconds), and false above the ceiling or when the wait was cut short.
template <class F>
bool CpuSobreParede(const char* titulo, double teto, const char* falha, F&& operacao)
{
    QElapsedTimer parede;
    parede.start();
    const double cpu0 = cpuDaThread();
    operacao();
    const double cpu = cpuDaThread() - cpu0;
    const double segundos = double(parede.nsecsElapsed()) / 1e9;
    const double razao = cpu / segundos;
    std::printf("\n");
    std::printf(titulo, segundos);
    std::printf("\n%-28s %10.4f s\n", "CPU of the driver's thread", cpu);
    std::printf("ratio CPU / wall: %.4f (ceiling %.2f)\n", razao, teto);
    if (segundos < 4.9 || razao > teto) {
        std::printf("FAIL: %s\n", falha);
        return false;
    }
    return true;
}

// The test driver with its report operations as plain commands, so the copies go over the line.
class DriverDeVias : public quadroteste::TVOZaECFQuadroTeste {
public:
    using TVOZaECFQuadroTeste::TVOZaECFQuadroTeste;
    void AbreRelatorioGerencial(int) override { EnviaComando("R"); }
    void LinhaRelatorioGerencial(const QByteArray& l, int) override { EnviaComando("L" + l.left(40)); }
    void FechaRelatorio() override { EnviaComando("F"); }
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bool falhou = false;

    {
        Bancada b;
        b.ecf.SetTimeOut(10);
        b.emu.pausarApos(0, 5000);
        falhou |= !CpuSobreParede("a command waiting %.2f s for its reply", 0.02,
                                  "the reading loop is not idle while it waits.", [&] { b.ecf.EnviaComando(dados); });
    }

    {
        Bancada b;
        constexpr int n = 2000;
        for (int i = 0; i < 50; ++i)
            b.ecf.EnviaComando(dados);
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < n; ++i)
            b.ecf.EnviaComando(dados);
        const double ecf = n / (double(t.nsecsElapsed()) / 1e9);
        b.ecf.Desativar();

        const int fd = ::open(QFile::encodeName(b.emu.caminho()).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        double crua = 0;
        if (fd >= 0) {
            bool ok = true;
            for (int i = 0; i < 50 && ok; ++i)
                ok = idaEVoltaCrua(fd);
            t.restart();
            for (int i = 0; i < n && ok; ++i)
                ok = idaEVoltaCrua(fd);
            if (ok)
                crua = n / (double(t.nsecsElapsed()) / 1e9);
            ::close(fd);
        }
        std::printf("\nround trips a second of a 10-byte command, %d of them\n", n);
        std::printf("%-28s %10.0f\n", "EnviaComando", ecf);
        std::printf("%-28s %10.0f\n", "bare write and read", crua);
        const double razao = crua > 0 ? ecf / crua : 0;
        std::printf("ratio EnviaComando / bare: %.2f (floor 0.25)\n", razao);
        if (crua <= 0 || razao < 0.25) {
            std::printf("FAIL: %s\n", crua <= 0 ? "no figures for the bare exchange." : "the exchange costs too much.");
            falhou = true;
        }
    }
    {
        ecfteste::EmuladorQuadroTeste emu(5);
        emu.aoComando = [](const QByteArray&) { return std::optional<QByteArray>("A"); };
        ecfteste::DonoECFTeste dono(emu.porta());
        DriverDeVias ecf(&dono);
        dono.driver = &ecf;
        ecf.Ativar();
        ecf.SetPausaRelatorio(5);
        falhou |= !CpuSobreParede("a managerial report in two copies, a 5-second pause between them: %.2f s", 0.05,
                                  "the pause between copies does not sleep.", [&] {
                                      ecf.RelatorioGerencial({QStringLiteral("TOTAL DO DIA"), QStringLiteral("FIM")}, 2, 1);
                                  });
    }
    if (!falhou)
        std::printf("OK\n");
    return falhou ? 1 : 0;
}
