// The fiscal-printer driver base's command exchange, over a pseudo-terminal to the tests' emulated
// printer (the plain-frame test driver and its emulator), as ratios of one run:
// - the CPU time of the driver's thread while a command waits 5 seconds for its reply, over those
//   5 seconds: the reading loop must stay near idle (fails above 2%);
// - round trips a second of a 10-byte command against a bare write and read of the same bytes to the
//   same emulator (fails below a quarter: the loop would be sleeping where it should read).
// - the CPU time of a managerial report in two copies with a pause of 5 seconds between them, over
//   its wall time: the pause sleeps, it does not spin (fails above 5%).
// - a 50-item fiscal receipt through the component (labels, normalisation, the rate and payment
//   lookups, the code page, the closing's observation) against the same commands handed straight
//   to the driver, 31 pairs of receipts in turns: the median pair's wall-time ratio fails above 1.20
//   (the component's own CPU, printed too, is some 8 us an exchange beside the exchange's 170 us).
// - the EAD signature of a 50 MB PAF file against openssl's (bench_EAD.cpp).
// Prints the figures and their ratios.
#include "bench_EAD.h"

#include <DonoECFTeste.h>
#include <DriverQuadroTeste.h>
#include <EmuladorQuadroTeste.h>
#include <VOZaECF.h>
#include <VOZaECFTabelas.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <vector>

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

// The test driver with a fiscal receipt's operations as plain commands, one exchange each, with a
// rate and a payment form in its tables.
class DriverDeCupom : public quadroteste::TVOZaECFQuadroTeste {
public:
    using TVOZaECFQuadroTeste::TVOZaECFQuadroTeste;
    TVOZaECFEstado GetEstado() override { return estLivre; }
    void CarregaAliquotas() override
    {
        TVOZaECFClass::CarregaAliquotas();
        TVOZaECFAliquota* a = fpAliquotas->New();
        a->Indice = QStringLiteral("01");
        a->Aliquota = plat::Decimal(18);
    }
    void CarregaFormasPagamento() override
    {
        TVOZaECFClass::CarregaFormasPagamento();
        TVOZaECFFormaPagamento* f = fpFormasPagamentos->New();
        f->Indice = QStringLiteral("01");
        f->Descricao = QStringLiteral("DINHEIRO");
    }
    void VendeItem(const QString& Codigo, const QString& Descricao, const QString& AliquotaECF,
                   const plat::Decimal& Qtd, const plat::Decimal& ValorUnitario, const plat::Decimal&,
                   const QString& Unidade, const QString&, const QString&, int) override
    {
        EnviaComando("V" + Codigo.toLatin1().leftJustified(13, ' ', true) +
                     Descricao.toLatin1().leftJustified(29, ' ', true) + AliquotaECF.toLatin1() +
                     Qtd.paraTexto().toLatin1() + ValorUnitario.paraTexto().toLatin1() + Unidade.toLatin1());
    }
    void SubtotalizaCupom(const plat::Decimal& DescontoAcrescimo, const QByteArray&) override
    {
        EnviaComando("S" + DescontoAcrescimo.paraTexto().toLatin1());
    }
    void EfetuaPagamento(const QString& CodFormaPagto, const plat::Decimal& Valor, const QByteArray&, bool,
                         int) override
    {
        EnviaComando("P" + CodFormaPagto.toLatin1() + Valor.paraTexto().toLatin1());
    }
    void FechaCupom(const QByteArray& Observacao, int) override { EnviaComando("F" + Observacao.left(200)); }
};

// One receipt of 50 items, through the component or straight to its driver with the values the
// component would have sent.
void CupomPeloComponente(TVOZaECF& ecf)
{
    ecf.AbreCupom();
    for (int i = 1; i <= 50; ++i)
        ecf.VendeItem(QString::number(7891000000000 + i), QStringLiteral("PRODUTO %1 AÇÚCAR").arg(i),
                      QStringLiteral("18"), plat::Decimal(i % 3 + 1), plat::Decimal::deMantissa(1250 + i, 2));
    ecf.SubtotalizaCupom();
    ecf.EfetuaPagamento(QStringLiteral("01"), plat::Decimal(5000), QStringLiteral("troco"));
    ecf.FechaCupom(QStringLiteral("Obrigado|volte sempre"));
}

void CupomDireto(TVOZaECFClass& drv)
{
    drv.AbreCupom();
    for (int i = 1; i <= 50; ++i)
        drv.VendeItem(QString::number(7891000000000 + i), QStringLiteral("PRODUTO %1 A\u0080\u00E9CAR").arg(i),
                      QStringLiteral("01"), plat::Decimal(i % 3 + 1).arredondado(3),
                      plat::Decimal::deMantissa(1250 + i, 2).arredondado(3), plat::Decimal(), QStringLiteral("UN"),
                      QStringLiteral("%"), QStringLiteral("D"), -1);
    drv.SubtotalizaCupom(plat::Decimal(), QByteArray());
    drv.EfetuaPagamento(QStringLiteral("01"), plat::Decimal(5000), "troco", false, 0);
    drv.FechaCupom("Obrigado\nvolte sempre\n", 0);
}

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
    {
        ecfteste::EmuladorQuadroTeste emu(5);
        emu.aoComando = [](const QByteArray& d) -> std::optional<QByteArray> {
            if (d.startsWith('V') || d.startsWith('S') || d.startsWith('P') || d.startsWith('F'))
                return QByteArray("A");
            return std::nullopt;
        };
        RegistrarDriverECF(ecfBematech, [](QObject* dono) { return std::make_unique<DriverDeCupom>(dono); });
        TVOZaECF ecf;
        ecf.SetModelo(ecfBematech);
        ecf.SetPorta(emu.porta());
        ecf.Ativar();
        // the receipts in pairs, one of each in turn, so a slower moment of the machine weighs on
        // both alike; the median pair's ratio
        constexpr int pares = 31;
        CupomPeloComponente(ecf);
        CupomDireto(*ecf.ECF());
        std::vector<double> razoes;
        qint64 componente = 0, direto = 0;
        double cpuComponente = 0, cpuDireto = 0;
        QElapsedTimer t;
        for (int i = 0; i < pares; ++i) {
            double cpu0 = cpuDaThread();
            t.start();
            CupomPeloComponente(ecf);
            const qint64 c = t.nsecsElapsed();
            cpuComponente += cpuDaThread() - cpu0;
            cpu0 = cpuDaThread();
            t.start();
            CupomDireto(*ecf.ECF());
            const qint64 d = t.nsecsElapsed();
            cpuDireto += cpuDaThread() - cpu0;
            componente += c;
            direto += d;
            razoes.push_back(double(c) / double(std::max<qint64>(d, 1)));
        }
        ecf.Desativar();
        RegistrarDriverECF(ecfBematech, {});
        std::sort(razoes.begin(), razoes.end());
        const double razao = razoes[razoes.size() / 2];
        const double msComponente = double(componente) / 1e6 / pares;
        const double msDireto = double(direto) / 1e6 / pares;
        std::printf("\na 50-item fiscal receipt (54 exchanges), %d pairs in turns\n", pares);
        std::printf("%-28s %10.3f ms\n", "through the component", msComponente);
        std::printf("%-28s %10.3f ms\n", "straight to the driver", msDireto);
        std::printf("%-28s %10.3f ms / %.3f ms\n", "CPU, component / driver", cpuComponente * 1e3 / pares,
                    cpuDireto * 1e3 / pares);
        std::printf("the component's part of an exchange: %.1f us\n", (msComponente - msDireto) * 1000.0 / 54);
        std::printf("median ratio component / driver: %.3f (ceiling 1.20)\n", razao);
        if (razao > 1.20) {
            std::printf("FAIL: the component's work on a receipt weighs too much beside the exchanges.\n");
            falhou = true;
        }
    }
    falhou |= !MedirEAD();
    if (!falhou)
        std::printf("OK\n");
    return falhou ? 1 : 0;
}
