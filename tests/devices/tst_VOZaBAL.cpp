// The scale component: defaults, the model setter and its refusals, the state a weight read leaves
// behind, and the monitor timer delivering what the scale sends on its own.
#include "tst_VOZaBALEmulador.h"

#include <VOZaBAL.h>
#include <VOZaDevice.h>

#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

using plat::Decimal;

#include <DecimalTeste.h>

namespace {

using testsupport::D;

// One OnLePeso call kept as weight and raw reply, so that a test can check both after the event
// loop has returned.
struct Leitura {
    Decimal peso;
    QByteArray resposta;
};

// Runs the event loop until n readings have arrived (or a generous guard has passed).
void aguardarLeituras(const QList<Leitura>& leituras, int n)
{
    QEventLoop laco;
    QTimer verificar;
    // The handler that fills the list runs inside this same loop, so polling its size every 5 ms
    // is enough and needs no locking.
    QObject::connect(&verificar, &QTimer::timeout, &laco, [&] {
        if (leituras.size() >= n)
            laco.quit();
    });
    verificar.start(5);
    // The guard ends the wait without reporting a failure, so callers assert the list size before
    // they index into it.
    QTimer::singleShot(10000, &laco, &QEventLoop::quit);
    laco.exec();
}

}  // namespace

TEST(VOZaBAL, ValoresIniciais)
{
    TVOZaBAL bal;
    EXPECT_EQ(bal.Device()->Name(), QStringLiteral("VOZaDevice"));
    EXPECT_EQ(bal.Porta(), QStringLiteral("COM1"));
    EXPECT_TRUE(bal.Device()->IsSerialPort());
    EXPECT_EQ(bal.Device()->TimeOut(), 1);
    EXPECT_EQ(bal.Modelo(), balNenhum);
    // With no model chosen the scale still reports a driver name, that of the generic one.
    EXPECT_EQ(bal.ModeloStr(), QStringLiteral("Generica"));
    EXPECT_EQ(bal.Intervalo(), 200);
    EXPECT_FALSE(bal.MonitorarBalanca());
    EXPECT_FALSE(bal.Ativo());
    EXPECT_FALSE(bal.MonitorLigado());
    EXPECT_EQ(bal.UltimoPesoLido(), Decimal(0));
    EXPECT_EQ(bal.PosIni(), 0);
    EXPECT_EQ(bal.PosFim(), 0);
}

TEST(VOZaBAL, ModeloReiniciaASerialEGuardaPosicoesELog)
{
    TVOZaBAL bal;
    // Each serial value here differs from what the model change is expected to set (9600, no
    // parity, no handshake), so a missing reset would show.
    bal.Device()->SetBaud(19200);
    bal.Device()->SetParity(pEven);
    bal.Device()->SetHandShake(hsRTS_CTS);
    bal.SetPosIni(3);
    bal.SetPosFim(5);
    bal.SetArqLOG(QStringLiteral("/tmp/balanca.log"));

    bal.SetModelo(balToledo);
    EXPECT_EQ(bal.ModeloStr(), QStringLiteral("Toledo"));
    EXPECT_EQ(bal.Device()->Baud(), 9600);
    EXPECT_EQ(bal.Device()->Parity(), pNone);
    EXPECT_EQ(bal.Device()->HandShake(), hsNenhum);
    EXPECT_EQ(bal.PosIni(), 3);
    EXPECT_EQ(bal.PosFim(), 5);
    EXPECT_EQ(bal.ArqLOG(), QStringLiteral("/tmp/balanca.log"));

    // The same model again changes nothing, not even the serial parameters set after it.
    bal.Device()->SetBaud(4800);
    // Comparing the pointer shows that the driver object itself was kept; an equal name would also
    // pass with a newly built driver.
    const TVOZaBALClass* driver = bal.BAL();
    bal.SetModelo(balToledo);
    EXPECT_EQ(bal.BAL(), driver);
    EXPECT_EQ(bal.Device()->Baud(), 4800);
}

// Every model number gives its driver, named as the model; numbers outside the list the generic one.
TEST(VOZaBAL, CadaModeloTemSeuDriver)
{
    const struct {
        int numero;
        const char* nome;
    } casos[] = {
        {balNenhum, "Generica"}, {balFilizola, "Filizola"}, {balToledo, "Toledo"}, {balGenerica, "Generica"},
        {40, "Generica"}, {255, "Generica"},
        {balToledo2090, "Toledo 2090"}, {balToledo2180, "Toledo 2180"}, {balUrano, "Urano"},
        {balLucasTec, "LucasTec"}, {balMagna, "Magna"}, {balDigitron, "Digitron"},
        {balMagellan, "Magellan"}, {balUranoPOP, "Urano"}, {balLider, "Lider"},
        {balRinnert, "Rinnert"}, {balMuller, "Muller"}, {balSaturno, "Saturno"},
        {balAFTS, "AFTS"}, {balLibratek, "Libratek"}, {balMicheletti, "Micheletti"},
        {balAlfa, "Alfa"}, {balToledo9091_8530_8540, "Toledo 9091 8530 8540"},
        {balWeightechWT1000, "Weightech WT1000"}, {balMarelCG62XL, "Marel"},
        {balWeightechWT3000_ABS, "Weightech WT3000_ABS"}, {balToledo2090N, "Toledo 2090N"},
        {balToledoBCS21, "Toledo BCS21"}, {balPrecision, "Precision"}, {balDigitron_UL, "Digitron_UL"},
    };
    for (const auto& c : casos) {
        TVOZaBAL bal;
        // Starting from Filizola makes every row but Filizola's own a real change of driver, the
        // balNenhum row included. The positions are set while that first driver is in place, so
        // they have to survive the change.
        bal.SetModelo(balFilizola);
        bal.SetPosIni(2);
        bal.SetPosFim(4);
        bal.SetModelo(TVOZaBALModelo(c.numero));
        EXPECT_TRUE(TVOZaBAL::ModeloDisponivel(TVOZaBALModelo(c.numero)));
        // The number is kept as given even when the generic driver stands in: 255 reads back as
        // 255 while the name is "Generica".
        EXPECT_EQ(int(bal.Modelo()), c.numero);
        EXPECT_EQ(bal.ModeloStr(), QString::fromLatin1(c.nome)) << c.numero;
        // The rows 40 and 255 are left out here; for them only the name of the live driver is
        // checked.
        if (c.numero < 40) {
            EXPECT_EQ(TVOZaBAL::NomeModelo(TVOZaBALModelo(c.numero)), QString::fromLatin1(c.nome));
        }
        // The positions the scale was given carry over to every driver.
        EXPECT_EQ(bal.PosIni(), 2) << c.nome;
        EXPECT_EQ(bal.PosFim(), 4) << c.nome;
    }
}

TEST(VOZaBAL, ModeloRecusadoComBalancaAtiva)
{
    TVOZaBAL bal;
    bal.SetModelo(balFilizola);
    // An empty port lets the scale become active without opening a device, so the refusal can be
    // tested with no emulator.
    bal.SetPorta(QString());
    bal.Ativar();
    try {
        bal.SetModelo(balToledo);
        // FAIL returns from the test at once, so the checks after the catch run only when the
        // change was refused.
        FAIL() << "model changed while active";
    } catch (const plat::Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Não é possível mudar o Modelo com VOZaBAL Ativo"));
    }
    EXPECT_EQ(bal.ModeloStr(), QStringLiteral("Filizola"));
    // The same model is no change and is not refused.
    EXPECT_NO_THROW(bal.SetModelo(balFilizola));
}

TEST(VOZaBAL, LePesoDeixaFechadaABalancaFechada)
{
    EmuladorBalanca emu;
    // The literal is split because a hex escape takes every hex digit that follows; unsplit, the
    // digits of 01250 would become part of the escape. Between the framing bytes, 01250 has no
    // separator and is divided by 1000, giving 1.25.
    emu.responder({QByteArray("\x02" "01250\x03")});
    TVOZaBAL bal;
    bal.SetModelo(balToledo);
    bal.SetPorta(emu.porta());
    // On an inactive scale this only records the wish to monitor. MonitorarBalanca gives back that
    // wish, while MonitorLigado tells whether the timer is running, and the two differ after the
    // read below.
    bal.SetMonitorarBalanca(true);
    QList<Leitura> leituras;
    bal.OnLePeso = [&](const Decimal& p, const QByteArray& r) { leituras.append({p, r}); };

    // The scale was never activated, so LePeso has to open the port for this one read and put it
    // back to closed afterwards.
    EXPECT_EQ(bal.LePeso(2000), D("1.25"));
    EXPECT_FALSE(bal.Ativo());
    EXPECT_FALSE(bal.Device()->Ativo());
    EXPECT_TRUE(bal.MonitorarBalanca());
    EXPECT_FALSE(bal.MonitorLigado());
    ASSERT_EQ(leituras.size(), 1);
    EXPECT_EQ(leituras[0].peso, D("1.25"));
    EXPECT_EQ(leituras[0].resposta, QByteArray("\x02" "01250\x03"));
}

TEST(VOZaBAL, LePesoDevolveOMonitoramento)
{
    EmuladorBalanca emu;
    emu.responder({QByteArray("\x02" "00750\x03")});
    TVOZaBAL bal;
    bal.SetModelo(balFilizola);
    bal.SetPorta(emu.porta());
    bal.SetMonitorarBalanca(true);
    bal.Ativar();
    ASSERT_TRUE(bal.MonitorLigado());
    // Starts as true so that the check after the read also fails if the handler is never called.
    bool monitorDuranteALeitura = true;
    // The handler runs inside LePeso, before the monitor is given back, so it sees the timer
    // stopped; after the call the timer must be running again.
    bal.OnLePeso = [&](const Decimal&, const QByteArray&) { monitorDuranteALeitura = bal.MonitorLigado(); };

    EXPECT_EQ(bal.LePeso(2000), D("0.75"));
    EXPECT_FALSE(monitorDuranteALeitura);
    EXPECT_TRUE(bal.Ativo());
    EXPECT_TRUE(bal.Device()->Ativo());
    EXPECT_TRUE(bal.MonitorarBalanca());
    EXPECT_TRUE(bal.MonitorLigado());
}

// A port that cannot be opened: the error reaches the caller and the scale is as it was.
TEST(VOZaBAL, LePesoComErroRestauraOEstado)
{
    TVOZaDevice::DefinirCaminhoCOM(8, QStringLiteral("/dev/nao-existe-balanca"));
    TVOZaBAL bal;
    bal.SetModelo(balFilizola);
    bal.SetPorta(QStringLiteral("COM8"));
    bal.SetMonitorarBalanca(true);
    try {
        bal.LePeso(500);
        // ADD_FAILURE does not return, unlike FAIL, so the COM8 mapping below is still undone when
        // no error is thrown.
        ADD_FAILURE() << "read from a missing port";
    } catch (const plat::Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Porta COM8 não encontrada"));
    }
    // The mapping is set through a static call and does not belong to bal, so it would otherwise
    // stay in place for later tests in the same process.
    TVOZaDevice::DefinirCaminhoCOM(8, QString());
    EXPECT_FALSE(bal.Ativo());
    EXPECT_FALSE(bal.Device()->Ativo());
    EXPECT_TRUE(bal.MonitorarBalanca());
    EXPECT_FALSE(bal.MonitorLigado());
}

// The monitor asks for nothing; it reads what the scale sends and reports each reading.
TEST(VOZaBAL, MonitorEntregaLeituras)
{
    EmuladorBalanca emu;
    TVOZaBAL bal;
    bal.SetModelo(balFilizola);
    bal.SetPorta(emu.porta());
    // A short interval, against the default of 200, keeps the wait for each reading brief.
    bal.SetIntervalo(10);
    QList<Leitura> leituras;
    bal.OnLePeso = [&](const Decimal& p, const QByteArray& r) { leituras.append({p, r}); };
    bal.Ativar();
    EXPECT_FALSE(bal.MonitorLigado());  // monitoring is off until asked for
    // Here monitoring is requested on a scale that is already active, so the setter itself has to
    // start the timer; in the next test Ativar does it.
    bal.SetMonitorarBalanca(true);
    EXPECT_TRUE(bal.MonitorLigado());

    emu.enviar("\x02" "01250\x03");
    // The timer can fire only while an event loop runs, so nothing is delivered until this call.
    aguardarLeituras(leituras, 1);
    ASSERT_EQ(leituras.size(), 1);
    EXPECT_EQ(leituras[0].peso, D("1.25"));
    EXPECT_EQ(leituras[0].resposta, QByteArray("\x02" "01250\x03"));
    EXPECT_EQ(bal.UltimoPesoLido(), D("1.25"));

    emu.enviar("\x02IIIII\x03");
    aguardarLeituras(leituras, 2);
    ASSERT_EQ(leituras.size(), 2);
    // An unstable reply is delivered as a reading too, with the status value in place of a weight.
    EXPECT_EQ(leituras[1].peso, Decimal(balPesoInstavel));

    EXPECT_TRUE(bal.MonitorLigado());
    // Both counts cover the whole test: two readings arrived without a byte being written to the
    // scale.
    EXPECT_EQ(emu.pedidos(), 0);
    EXPECT_TRUE(emu.recebido().isEmpty());

    bal.Desativar();
    EXPECT_FALSE(bal.MonitorLigado());
    // Switching off stops the timer but keeps the wish to monitor.
    EXPECT_TRUE(bal.MonitorarBalanca());
}

// A reading handler that switches the scale off: the timer does not start again.
TEST(VOZaBAL, MonitorParaQuandoOManipuladorDesativa)
{
    EmuladorBalanca emu;
    TVOZaBAL bal;
    bal.SetModelo(balToledo);
    bal.SetPorta(emu.porta());
    bal.SetIntervalo(10);
    bal.SetMonitorarBalanca(true);
    QList<Leitura> leituras;
    bal.OnLePeso = [&](const Decimal& p, const QByteArray& r) {
        leituras.append({p, r});
        // This runs in the middle of a timer reading, so the code that called the handler must
        // look at the state again before it restarts the timer. The reading is appended first,
        // which lets the wait below finish.
        bal.Desativar();
    };
    bal.Ativar();
    emu.enviar("\x02" "01250\x03");
    aguardarLeituras(leituras, 1);
    ASSERT_EQ(leituras.size(), 1);
    EXPECT_FALSE(bal.Ativo());
    EXPECT_FALSE(bal.MonitorLigado());
}

TEST(VOZaBAL, IntervaloZeroDesligaOMonitor)
{
    TVOZaBAL bal;
    bal.SetPorta(QString());
    bal.SetMonitorarBalanca(true);
    bal.Ativar();
    EXPECT_TRUE(bal.MonitorLigado());
    bal.SetIntervalo(0);
    EXPECT_FALSE(bal.MonitorLigado());
    // The scale is still active and monitoring still wanted, so a positive interval alone brings
    // the timer back, without another Ativar.
    bal.SetIntervalo(50);
    EXPECT_TRUE(bal.MonitorLigado());
    bal.SetMonitorarBalanca(false);
    EXPECT_FALSE(bal.MonitorLigado());
}
