// The Urano driver through the component on the tests' emulated printer over a pseudo-terminal, as
// ratios of one run: a receipt of 30 and of 200 items with no pause after a command and with the
// usual 100 ms, each against one exchange (the state query), with the exchanges a receipt takes, so a
// change that adds readings or pauses shows. The printer's fixed 300 ms before every read is counted
// and reported apart (it is not waited here: it would be most of every figure). Prints the figures;
// fails only when a receipt does not go through.
#include <DonoECFTeste.h>
#include <EmuladorUrano.h>
#include <Relogio.h>
#include <VOZaDevice.h>
#include <VOZaECF.h>
#include <VOZaECFDrivers.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cstdio>

namespace {

// The machine's clock, but the fixed wait before a read passes at once and is counted.
class RelogioSemEsperaFixa : public plat::IRelogio {
public:
    RelogioSemEsperaFixa() { m_decorrido.start(); }
    QDateTime agora() const override { return m_inicio.addMSecs(m_decorrido.elapsed() + m_saltado); }
    void esperar(int ms) override
    {
        if (ms == 300) {
            m_saltado += ms;
            ++m_fixas;
        } else if (ms > 0) {
            QThread::msleep(ulong(ms));
        }
    }
    int fixas() const { return m_fixas; }
    void zerar() { m_fixas = 0; }

private:
    QDateTime m_inicio = QDateTime::currentDateTime();
    QElapsedTimer m_decorrido;
    std::atomic<qint64> m_saltado{0};
    std::atomic<int> m_fixas{0};
};

double segundos(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

// One receipt of n items paid in cash: its time, the commands it sent and the fixed waits.
bool cupom(TVOZaECF& ecf, ecfteste::EmuladorUrano& emu, RelogioSemEsperaFixa& relogio, int itens, double& tempo,
           int& trocas, int& fixas)
{
    const int cooAntes = emu.estado().COO;
    emu.limparComandos();
    relogio.zerar();
    const plat::Decimal preco = plat::Decimal::deMantissa(250, 2);
    QElapsedTimer t;
    t.start();
    ecf.AbreCupom();
    for (int i = 1; i <= itens; ++i)
        ecf.VendeItem(QString::number(i), QStringLiteral("ITEM %1").arg(i), QStringLiteral("18"), plat::Decimal(1), preco);
    ecf.SubtotalizaCupom();
    ecf.EfetuaPagamento(QStringLiteral("00"), preco * plat::Decimal(itens));
    ecf.FechaCupom();
    tempo = segundos(t);
    trocas = int(emu.comandos().size());
    fixas = relogio.fixas();
    return emu.estado().COO == cooAntes + 1 && emu.estado().estado == estLivre;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    RegistrarDriversECF();
    RelogioSemEsperaFixa relogio;
    plat::DefinirRelogio(&relogio);
    QTemporaryDir dir;
    ecfteste::EmuladorUrano emu(15, dir.filePath(QStringLiteral("urano.estado")));
    int falhas = 0;
    {
        TVOZaECF ecf;
        ecf.SetModelo(ecfUrano);
        ecf.SetPorta(emu.porta());
        ecf.Device()->LinhasModemAtivas = true;
        ecf.SetTimeOut(5);
        ecf.SetIntervaloAposComando(0);
        ecf.SetReTentar(false);
        try {
            ecf.Ativar();
            ecf.Aliquotas();
            ecf.FormasPagamento();

            // One exchange: the state query, the mean of 50.
            QElapsedTimer t;
            t.start();
            for (int i = 0; i < 50; ++i)
                ecf.Estado();
            const double troca = segundos(t) / 50;
            std::printf("Urano: one exchange (state query) %.2f ms, without the fixed 300 ms before the read\n",
                        troca * 1000);

            for (const int pausa : {0, 100}) {
                ecf.SetIntervaloAposComando(pausa);
                for (const int itens : {30, 200}) {
                    double tempo = 0;
                    int trocas = 0, fixas = 0;
                    if (!cupom(ecf, emu, relogio, itens, tempo, trocas, fixas)) {
                        std::printf("FAIL: the receipt of %d items did not close\n", itens);
                        ++falhas;
                        continue;
                    }
                    std::printf("  receipt of %3d items, pause %3d ms: %.3f s = %.1f exchanges' time; %d exchanges;"
                                " fixed waits %d x 300 ms = %.1f s more on a printer\n",
                                itens, pausa, tempo, tempo / troca, trocas, fixas, fixas * 0.3);
                }
            }
        } catch (const std::exception& e) {
            std::printf("FAIL: %s\n", e.what());
            ++falhas;
        }
    }
    plat::DefinirRelogio(nullptr);
    return falhas > 0 ? 1 : 0;
}
