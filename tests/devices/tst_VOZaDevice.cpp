// The port layer over real pseudo-terminals, loopback sockets, temporary files and a recording
// spooler (and a stand-in `lp` on PATH for the CUPS path).
#include <VOZaDevice.h>
#include <VOZaSpooler.h>

#include <Relogio.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Records jobs instead of printing.
struct SpoolerFalso : IVOZaSpooler {
    QStringList impressoras;
    QString padrao;
    // Makes the spooler turn a job down without filling in a reason, so the message a test sees is
    // the device's own.
    bool recusar = false;
    // When set, jobs go to the real `lp` path.
    bool usarLp = false;
    struct Trabalho {
        QString impressora, nome;
        QByteArray dados;
    };
    // The accepted jobs in the order they came. Refused jobs and those passed on to `lp` are not
    // among them.
    QList<Trabalho> trabalhos;

    QStringList Impressoras() override { return impressoras; }
    QString Padrao() override { return padrao; }
    bool EnviarTrabalho(const QString& impressora, const QString& nome, const QByteArray& dados, QString* erro) override
    {
        // Checked first: with usarLp on, `recusar` has no effect and `lp` alone decides the
        // outcome.
        if (usarLp)
            return VOZaEnviarTrabalhoLp(impressora, nome, dados, erro);
        if (recusar)
            return false;
        trabalhos.append({impressora, nome, dados});
        return true;
    }
};

// Turns Qt text into a std::string, which the test library prints readably when a comparison
// fails.
std::string s(const QString& t)
{
    return t.toStdString();
}

// The message of what the action raises; empty when it raises nothing.
template <class F>
QString erroDe(F&& f)
{
    // Only std::exception and its descendants are turned into text; anything else passes through
    // and fails the test. An exception with an empty message would look like success.
    try {
        f();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

// The fixture gives each test its own folder, recording spooler and device. The spooler and the
// COM and LPT mappings belong to the whole process, so they are set on the way in and put back on
// the way out; otherwise one test's ports would show up in the next.
class VOZaDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        spooler.impressoras = {QStringLiteral("Termica"), QStringLiteral("Laser Escritorio"),
                               QStringLiteral("\\\\caixa2\\Cozinha")};
        anterior = VOZaDefinirSpooler(&spooler);
        TVOZaDevice::RestaurarCaminhosPadrao();
    }
    void TearDown() override
    {
        // TearDown runs before the members are destroyed, so the process lets go of `spooler`
        // while it still exists.
        VOZaDefinirSpooler(anterior);
        TVOZaDevice::RestaurarCaminhosPadrao();
    }
    QString caminho(const QString& nome) const { return tmp.filePath(nome); }
    QStringList logLinhas() const
    {
        // Reads the file named by dev.ArqLOG, whoever wrote it, so a second device logging there
        // is seen too. No file gives an empty list, not a failure.
        QFile f(dev.ArqLOG);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList r;
        for (const QByteArray& l : f.readAll().split('\n'))
            if (!l.isEmpty())
                r << QString::fromUtf8(l.endsWith('\r') ? l.chopped(1) : l);
        return r;
    }
    // Entries of the log without the "-- date time " lead.
    QStringList entradas() const
    {
        QStringList r;
        // The lead is 22 characters long: "-- " is 3, "20/12 " is 6 and "23:59:58:007 " is 13. The
        // blanks that indent some entries come after it and are kept.
        for (const QString& l : logLinhas())
            r << l.mid(22);
        return r;
    }

    QTemporaryDir tmp;
    SpoolerFalso spooler;
    IVOZaSpooler* anterior = nullptr;
    // Declared last and so destroyed first, while the folder and the spooler it may use are still
    // there.
    TVOZaDevice dev;
};

// --- the port string -------------------------------------------------------------------------------

struct CasoPorta {
    const char* porta;
    const char* guardada;  // how Porta reads back
    TVOZaDeviceType tipo;
    bool ativar;           // try Ativar (not for network or absent devices)
    const char* erro;      // Ativar's message; nullptr = opens
};

TEST_F(VOZaDevice, GramaticaDaPortaETextosDeRecusa)
{
    // Only COM and LPT names are put in capitals; other texts read back as written, though
    // printers are found whatever the case. The printer list also decides the type:
    // "\\caixa2\cozinha" is in it and is a raw printer, "\\caixa3\bar" is not and becomes a file.
    // "RAW:Cozinha" reaches the shared printer by the last part of its name. "US" is no shorter
    // form of "USB".
    const CasoPorta casos[] = {
        {"com3", "COM3", dtSerial, false, nullptr},
        {"\\\\.\\COM12", "\\\\.\\COM12", dtSerial, false, nullptr},
        {"/dev/ttyUSB0", "/dev/ttyUSB0", dtSerial, false, nullptr},
        {"/dev/pts/3", "/dev/pts/3", dtSerial, false, nullptr},
        {"/dev/usb/lp0", "/dev/usb/lp0", dtNenhum, true, "Porta não definida"},
        {"tcp:Impressora.Local", "tcp:Impressora.Local", dtTCP, false, nullptr},
        {"TCP:10.0.0.5:4000", "TCP:10.0.0.5:4000", dtTCP, false, nullptr},
        {"*", "*", dtRawPrinter, true, nullptr},
        {"RAW:*", "RAW:*", dtRawPrinter, true, nullptr},
        {"raw:termica", "raw:termica", dtRawPrinter, true, nullptr},
        {"RAW:Cozinha", "RAW:Cozinha", dtRawPrinter, true, nullptr},
        {"RAW:Nenhuma", "RAW:Nenhuma", dtRawPrinter, true, "Impressora não encontrada [Nenhuma]"},
        {"TERMICA", "TERMICA", dtRawPrinter, true, nullptr},
        {"laser escritorio", "laser escritorio", dtRawPrinter, true, nullptr},
        {"\\\\caixa2\\cozinha", "\\\\caixa2\\cozinha", dtRawPrinter, true, nullptr},
        {"\\\\caixa3\\bar", "\\\\caixa3\\bar", dtFile, false, nullptr},
        {"cupom.TXT", "cupom.TXT", dtFile, false, nullptr},
        {"file:/tmp/x", "file:/tmp/x", dtFile, false, nullptr},
        {"lpt1", "LPT1", dtParallel, false, nullptr},
        {"USB", "USB", dtHook, true, nullptr},
        {"usb:Elgin", "usb:Elgin", dtHook, true, nullptr},
        {"DLL", "DLL", dtHook, true, nullptr},
        {"US", "US", dtNenhum, true, "Porta não definida"},
        {"XYZ", "XYZ", dtNenhum, true, "Porta não definida"},
        {"", "", dtNenhum, true, "Porta não definida"},
    };
    for (const CasoPorta& c : casos) {
        SCOPED_TRACE(c.porta);
        TVOZaDevice d;
        d.SetPorta(QString::fromUtf8(c.porta));
        EXPECT_EQ(s(d.Porta()), c.guardada);
        // The types are compared by name so that a failure shows the names instead of numbers.
        EXPECT_EQ(s(TVOZaDevice::NomeDeviceType(d.DeviceType())), s(TVOZaDevice::NomeDeviceType(c.tipo)));
        if (!c.ativar)
            continue;
        const QString erro = erroDe([&] { d.Ativar(); });
        EXPECT_EQ(s(erro), c.erro ? c.erro : "");
        EXPECT_EQ(d.Ativo(), c.erro == nullptr);
        d.Desativar();
    }
}

TEST_F(VOZaDevice, DefaultSemPadraoUsaAPrimeiraESemImpressoraRecusa)
{
    // The default is looked up again for each sending: "a" finds no default and takes the first
    // printer, "b" takes the one set in between, and "c" finds no printer and leaves no job.
    // Sending works without an Ativar call of its own.
    dev.SetPorta(QStringLiteral("*"));
    dev.EnviaString("a");
    spooler.padrao = QStringLiteral("Laser Escritorio");
    dev.EnviaString("b");
    spooler.impressoras.clear();
    spooler.padrao.clear();
    EXPECT_EQ(s(erroDe([&] { dev.EnviaString("c"); })), "Erro Nenhuma impressora Padrão foi detectada");
    ASSERT_EQ(spooler.trabalhos.size(), 2);
    EXPECT_EQ(s(spooler.trabalhos[0].impressora), "Termica");
    EXPECT_EQ(s(spooler.trabalhos[1].impressora), "Laser Escritorio");
}

struct CasoRecusa {
    const char* nome;
    std::function<void(TVOZaDevice&)> acao;
    const char* erro;  // nullptr = accepted
    // Looks at the device after the action. It runs for accepted values as well, so each limit is
    // checked from both sides: 49 leaves 9600, 50 is taken.
    std::function<bool(const TVOZaDevice&)> depois;
};

TEST_F(VOZaDevice, SettersRecusamComOTextoEGuardamOValorAnterior)
{
    const QString faixaBaud = QStringLiteral("Valor deve estar na faixa de 50 a 4000000.\n"
                                             "Normalmente os equipamentos Seriais utilizam: 9600");
    const QString faixaData = QStringLiteral("Valor deve estar na faixa de 5 a 8.\n"
                                             "Normalmente os equipamentos Seriais utilizam: 7 ou 8");
    // The table keeps bare pointers into these byte arrays, so they must be named variables that
    // live as long as it does; pointers into temporaries would dangle.
    const QByteArray bb = faixaBaud.toUtf8(), bd = faixaData.toUtf8();
    const char* tipo = "Tipo de dispositivo informado não condiz com o valor da Porta";
    // Where an action has several steps, the earlier ones must succeed and only the last is
    // refused: "COM1" is accepted and then the TCP type is not, so the type is still the serial
    // one deduced from the port.
    const CasoRecusa casos[] = {
        {"baud 49", [](TVOZaDevice& d) { d.SetBaud(49); }, bb.constData(), [](auto& d) { return d.Baud() == 9600; }},
        {"baud 4000001", [](TVOZaDevice& d) { d.SetBaud(4000001); }, bb.constData(),
         [](auto& d) { return d.Baud() == 9600; }},
        {"baud 50", [](TVOZaDevice& d) { d.SetBaud(50); }, nullptr, [](auto& d) { return d.Baud() == 50; }},
        {"baud 4000000", [](TVOZaDevice& d) { d.SetBaud(4000000); }, nullptr,
         [](auto& d) { return d.Baud() == 4000000; }},
        {"data 4", [](TVOZaDevice& d) { d.SetData(4); }, bd.constData(), [](auto& d) { return d.Data() == 8; }},
        {"data 9", [](TVOZaDevice& d) { d.SetData(9); }, bd.constData(), [](auto& d) { return d.Data() == 8; }},
        {"data 5", [](TVOZaDevice& d) { d.SetData(5); }, nullptr, [](auto& d) { return d.Data() == 5; }},
        {"tcp num COM", [](TVOZaDevice& d) { d.SetPorta("COM1"); d.SetDeviceType(dtTCP); }, tipo,
         [](auto& d) { return d.DeviceType() == dtSerial; }},
        {"file num COM", [](TVOZaDevice& d) { d.SetPorta("COM1"); d.SetDeviceType(dtFile); }, tipo,
         [](auto& d) { return d.DeviceType() == dtSerial; }},
        {"serial num txt", [](TVOZaDevice& d) { d.SetPorta("a.txt"); d.SetDeviceType(dtSerial); }, tipo,
         [](auto& d) { return d.DeviceType() == dtFile; }},
        {"raw num hook", [](TVOZaDevice& d) { d.SetPorta("USB"); d.SetDeviceType(dtRawPrinter); }, tipo,
         [](auto& d) { return d.DeviceType() == dtHook; }},
        {"serial forcada", [](TVOZaDevice& d) { d.SetPorta("/dev/serial/by-id/x"); d.SetDeviceType(dtSerial); },
         nullptr, [](auto& d) { return d.IsSerialPort(); }},
        {"porta ativa", [](TVOZaDevice& d) { d.SetPorta("USB"); d.Ativar(); d.SetPorta("COM2"); },
         "Não é possível mudar a Porta com o Dispositivo Ativo", [](auto& d) { return d.Porta() == "USB"; }},
    };
    for (const CasoRecusa& c : casos) {
        SCOPED_TRACE(c.nome);
        TVOZaDevice d;
        EXPECT_EQ(s(erroDe([&] { c.acao(d); })), c.erro ? c.erro : "");
        EXPECT_TRUE(c.depois(d));
    }
}

// --- parameter text --------------------------------------------------------------------------------

struct CasoParams {
    const char* antes;  // applied first
    const char* texto;
    const char* lido;   // ParamsString afterwards
    const char* erro;
};

TEST_F(VOZaDevice, ParamsStringIdaEVolta)
{
    // ParamsString leaves out what equals the default, so an empty text read back means nothing
    // changed. Unknown values are passed over ("BAUD=abc", "STOP=1.5" with a dot), while a number
    // out of range raises. With several flow settings, a valid HANDSHAKE wins over HARDFLOW, and
    // so does SOFTFLOW.
    const CasoParams casos[] = {
        {"", "", "", nullptr},
        {"", "BAUD=19200 PARITY=E STOP=2 HANDSHAKE=RTS/CTS", "BAUD=19200 PARITY=E STOP=2 HANDSHAKE=RTS/CTS HARDFLOW",
         nullptr},
        {"", "  baud=19200   parity=even  ", "BAUD=19200 PARITY=E", nullptr},
        {"", "BAUD = 4800", "BAUD=4800", nullptr},
        {"", "BAUD=abc", "", nullptr},
        {"", "PARITY=X", "", nullptr},
        {"", "PARITY=M DATA=7", "DATA=7 PARITY=M", nullptr},
        {"", "STOP=1.5", "", nullptr},
        {"", "STOP=1,5 DATA=5", "DATA=5 STOP=1,5", nullptr},
        {"", "HARDFLOW", "HANDSHAKE=RTS/CTS HARDFLOW", nullptr},
        {"", "SOFTFLOW HARDFLOW", "HANDSHAKE=XON/XOFF SOFTFLOW", nullptr},
        {"", "HANDSHAKE=DTR/DSR", "HANDSHAKE=DTR/DSR", nullptr},
        {"", "HANDSHAKE=NADA HARDFLOW", "HANDSHAKE=RTS/CTS HARDFLOW", nullptr},
        {"", "HANDSHAKE=XON/XOFF HARDFLOW", "HANDSHAKE=XON/XOFF SOFTFLOW", nullptr},
        {"", "SENDBYTESINTERVAL=5 MAXBANDWIDTH=100 SENDBYTESCOUNT=10",
         "MAXBANDWIDTH=100 SENDBYTESCOUNT=10 SENDBYTESINTERVAL=5", nullptr},
        // the reset leaves the pacing alone; everything else goes back to its default
        {"BAUD=1200 SENDBYTESCOUNT=10", "PARITY=O", "PARITY=O SENDBYTESCOUNT=10", nullptr},
        {"SENDBYTESCOUNT=10", "SENDBYTESCOUNT=x", "SENDBYTESCOUNT=10", nullptr},
        {"", "BAUD=10", "",
         "Valor deve estar na faixa de 50 a 4000000.\nNormalmente os equipamentos Seriais utilizam: 9600"},
        {"", "DATA=9", "", "Valor deve estar na faixa de 5 a 8.\nNormalmente os equipamentos Seriais utilizam: 7 ou 8"},
    };
    for (const CasoParams& c : casos) {
        SCOPED_TRACE(c.texto);
        TVOZaDevice d;
        // The earlier text goes through the same setter, so the second call shows what a new text
        // resets and what it leaves.
        d.SetParamsString(QString::fromUtf8(c.antes));
        EXPECT_EQ(s(erroDe([&] { d.SetParamsString(QString::fromUtf8(c.texto)); })), c.erro ? c.erro : "");
        EXPECT_EQ(s(d.ParamsString()), c.lido);
    }
}

TEST_F(VOZaDevice, ParametrosCompletosEFlagsDoHandshake)
{
    // With false the text also names the parameters at their defaults, unlike ParamsString.
    EXPECT_EQ(s(dev.DeviceToString(false)),
              "BAUD=9600 DATA=8 PARITY=N STOP=1 HANDSHAKE= MAXBANDWIDTH=0 SENDBYTESCOUNT=0 SENDBYTESINTERVAL=0");
    // The two flow flags have no state of their own: both are read from HandShake. Turning one on
    // replaces the other, and turning one off counts only while it is the one in use.
    dev.SetHardFlow(true);
    EXPECT_EQ(dev.HandShake(), hsRTS_CTS);
    dev.SetSoftFlow(false);  // not XON/XOFF: nothing changes
    EXPECT_EQ(dev.HandShake(), hsRTS_CTS);
    dev.SetSoftFlow(true);
    EXPECT_EQ(dev.HandShake(), hsXON_XOFF);
    EXPECT_FALSE(dev.HardFlow());
    dev.SetHardFlow(false);  // not RTS/CTS: nothing changes
    EXPECT_TRUE(dev.SoftFlow());
    dev.SetHandShake(hsDTR_DSR);
    EXPECT_FALSE(dev.SoftFlow());
    EXPECT_FALSE(dev.HardFlow());
}

// --- time-outs -------------------------------------------------------------------------------------

TEST_F(VOZaDevice, TimeOutPorTipoDePorta)
{
    struct Caso {
        const char* porta;
        int timeOut, lidoTimeOut;
        int ms, lidoMs, timeOutDepoisMs;
    } casos[] = {
        {"TCP:127.0.0.1", 0, 0, 2500, 2500, 2},
        {"TCP:127.0.0.1", -4, -4, -1, -1, 0},
        {"COM1", 0, 1, 500, 500, 1},
        {"COM1", 5, 5, 7200, 7200, 7},
        {"USB", -2, 1, 7, 7, 7},
        {"a.txt", 0, 1, 30, 30, 30},
    };
    // TCP keeps the seconds as given, even 0 and -4; the other types raise them to at least 1.
    // Read back after setting milliseconds, TCP and serial give whole seconds: 2500 is 2, 7200 is
    // 7, and 500 on a serial port is 1, not 0. For the hook and file ports the same number comes
    // back, 7 for 7 and 30 for 30.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.porta);
        TVOZaDevice d;
        d.SetPorta(QString::fromUtf8(c.porta));
        d.SetTimeOut(c.timeOut);
        EXPECT_EQ(d.TimeOut(), c.lidoTimeOut);
        d.SetTimeOutMilissegundos(c.ms);
        EXPECT_EQ(d.TimeOutMilissegundos(), c.lidoMs);
        EXPECT_EQ(d.TimeOut(), c.timeOutDepoisMs);
    }
}

// --- serial over a pseudo-terminal -----------------------------------------------------------------

// A pseudo-terminal pair: the device opens the slave through a COM mapping; the test plays the
// device on the master.
struct Pty {
    // The value -1 means not open, and the destructor skips it. The slave side stays open here as
    // well, so the master sees no hang-up when the device closes its own.
    int mestre = -1, escravo = -1;
    QString nome;
    Pty()
    {
        char n[128] = {};
        // A constructor cannot use the ASSERT macros, so a failure leaves `nome` empty and each
        // test checks that before mapping the port.
        if (openpty(&mestre, &escravo, n, nullptr, nullptr) != 0)
            return;
        nome = QString::fromLatin1(n);
        ::fcntl(mestre, F_SETFL, ::fcntl(mestre, F_GETFL) | O_NONBLOCK);
    }
    ~Pty()
    {
        if (mestre >= 0)
            ::close(mestre);
        if (escravo >= 0)
            ::close(escravo);
    }
    // Everything that arrives until `ate` bytes came or the line stays silent for a moment.
    QByteArray ler(qsizetype ate = -1, int silencioMs = 200) const
    {
        QByteArray r;
        for (;;) {
            // The limit is checked between reads of up to 8192 bytes, so the result can be longer
            // than `ate` when more is waiting. With -1 only silence ends the loop.
            if (ate >= 0 && r.size() >= ate)
                return r;
            // The wait starts again for each chunk: silencioMs limits a gap between bytes, not the
            // whole reading.
            pollfd p{mestre, POLLIN, 0};
            if (::poll(&p, 1, silencioMs) <= 0)
                return r;
            char buf[8192];
            const ssize_t n = ::read(mestre, buf, sizeof buf);
            if (n <= 0)
                return r;
            r.append(buf, n);
        }
    }
    // A short write fails the test. An ASSERT inside a helper leaves only the helper, so the
    // calling test goes on after the failure.
    void escrever(const QByteArray& b) const { ASSERT_EQ(::write(mestre, b.constData(), b.size()), b.size()); }
};

TEST_F(VOZaDevice, SerialEnviaEmPedacosComPausaDepoisDeCada)
{
    Pty pty;
    ASSERT_FALSE(pty.nome.isEmpty());
    TVOZaDevice::DefinirCaminhoCOM(7, pty.nome);
    dev.ArqLOG = caminho("serial.log");
    dev.SetPorta(QStringLiteral("COM7"));
    dev.SendBytesCount = 10;
    dev.SendBytesInterval = 1;
    dev.Ativar();
    // The length is given because the text holds a NUL, at which a plain literal would end.
    const QByteArray dados("0123456789ABCDEFGHIJ\x02\x1b\x00yz", 25);
    dev.EnviaString(dados);
    EXPECT_EQ(pty.ler(25), dados);

    // Only the steps of the sending are kept, in log order. The 25 bytes go as 10, 10 and 5, and
    // the pause follows the last piece too, so three sleeps are expected.
    QStringList passos;
    for (const QString& e : entradas())
        if (e.startsWith(QLatin1String("  BytesToSend:")) || e.startsWith(QLatin1String("  Sleep(")) ||
            e.startsWith(QLatin1String("EnviaStringSerial(")))
            passos << e;
    EXPECT_EQ(s(passos.join(QLatin1Char('|'))),
              "EnviaStringSerial(0123456789ABCDEFGHIJ[STX][ESC][NUL]yz)|  BytesToSend:10|  Sleep(1)|"
              "  BytesToSend:10|  Sleep(1)|  BytesToSend:5|  Sleep(1)");
    dev.Desativar();
    EXPECT_FALSE(dev.Serial()->InstanceActive());
}

TEST_F(VOZaDevice, SerialParaDepoisDeDezEscritasSemAceiteSemPerderNemRepetirBytes)
{
    Pty pty;
    ASSERT_FALSE(pty.nome.isEmpty());
    TVOZaDevice::DefinirCaminhoCOM(2, pty.nome);
    dev.ArqLOG = caminho("falha.log");
    dev.SetPorta(QStringLiteral("COM2"));
    dev.SendBytesCount = 1000;
    dev.Ativar();
    // Kept short because ten refused writes have to run out one after another before the sending
    // gives up.
    dev.SetTimeOutMilissegundos(20);  // each write waits this long for room

    // nobody reads: the terminal's buffer fills and the writes stop being accepted
    QByteArray dados;
    // Counting numbers make each stretch of the text different, so a lost or repeated piece cannot
    // go unnoticed. Two megabytes are far more than the terminal holds without a reader.
    for (int i = 0; dados.size() < 2 * 1024 * 1024; ++i)
        dados += QByteArray::number(i) + ',';
    EXPECT_EQ(s(erroDe([&] { dev.EnviaString(dados); })), "Erro ao enviar dados para a porta: COM2");

    QStringList falhas;
    for (const QString& e : entradas())
        if (e.startsWith(QLatin1String("  FailCount:")))
            falhas << e.mid(12);
    // Writes may fail and then succeed again before the line is finally full, so earlier counts
    // are allowed. Only the last ten must run from 1 to 10 without a break, which shows that the
    // count starts afresh.
    ASSERT_GE(falhas.size(), 10);
    EXPECT_EQ(s(falhas.mid(falhas.size() - 10).join(QLatin1Char(','))), "1,2,3,4,5,6,7,8,9,10");
    EXPECT_TRUE(entradas().contains(QStringLiteral("EVOZaDevice: Erro ao enviar dados para a porta: COM2")));

    // what the line took is the text's beginning, in order, without a byte twice
    const QByteArray recebido = pty.ler();
    // Both bounds give the next check its meaning: an empty text is a beginning of anything, and
    // the whole text would mean that the line never filled up.
    ASSERT_GT(recebido.size(), 0);
    ASSERT_LT(recebido.size(), dados.size());
    EXPECT_TRUE(dados.startsWith(recebido));
}

TEST_F(VOZaDevice, SerialComLeitorLentoEntregaTudo)
{
    Pty pty;
    ASSERT_FALSE(pty.nome.isEmpty());
    TVOZaDevice::DefinirCaminhoCOM(3, pty.nome);
    dev.SetPorta(QStringLiteral("COM3"));
    dev.SendBytesCount = 4096;
    dev.Ativar();
    // The sender now has two seconds for each write, and the reader's thread makes room meanwhile,
    // so a full buffer only delays the sending.
    dev.SetTimeOutMilissegundos(2000);
    QByteArray dados;
    for (int i = 0; dados.size() < 300000; ++i)
        dados += QByteArray::number(i) + ';';
    QByteArray recebido;
    std::thread leitor([&] { recebido = pty.ler(dados.size(), 3000); });
    EXPECT_EQ(s(erroDe([&] { dev.EnviaString(dados); })), "");
    // The reader writes `recebido` by reference, so the thread must have ended before the
    // comparison. It stops once the expected size is reached or after three silent seconds.
    leitor.join();
    // Compared inside EXPECT_TRUE, so a failure does not print 300000 bytes twice.
    EXPECT_TRUE(recebido == dados);
}

TEST_F(VOZaDevice, SerialLeituraPorTerminadorPorContagemETempoEsgotado)
{
    Pty pty;
    ASSERT_FALSE(pty.nome.isEmpty());
    TVOZaDevice::DefinirCaminhoCOM(4, pty.nome);
    dev.SetPorta(QStringLiteral("com4"));
    dev.Ativar();
    // The 14 bytes hold a line and the start of something else. Reading up to CR LF returns the
    // line without its terminator and leaves "ST" for the next read.
    pty.escrever(QByteArray("PESO 1,250\r\nST", 14));
    EXPECT_EQ(dev.LeString(2000, 0, "\r\n"), QByteArray("PESO 1,250"));
    EXPECT_EQ(dev.LeString(2000, 2), QByteArray("ST"));
    pty.escrever(QByteArray("\x06", 1));
    EXPECT_EQ(dev.LeByte(2000), 6);
    try {
        // Nothing is pending, so asking for one byte must raise. ADD_FAILURE is reached only if it
        // did not, and the type caught tells a time-out from other errors.
        dev.LeString(30, 1);
        ADD_FAILURE() << "no time-out";
    } catch (const EVOZaComunicacao& e) {
        EXPECT_TRUE(e.TempoEsgotado());
    }
    // a count whose time runs out keeps what did arrive for the next read
    pty.escrever("ab");
    EXPECT_TRUE(erroDe([&] { dev.LeString(150, 5); }).contains(QStringLiteral("Tempo de espera esgotado")));
    pty.escrever("cde");
    // The "ab" of the failed read comes first, joined by the three new bytes.
    EXPECT_EQ(dev.LeString(1000, 5), QByteArray("abcde"));
    // bytes the device sends back reach the terminal unchanged (raw mode: no CR LF translation)
    dev.EnviaString("\r\n\x11");
    EXPECT_EQ(pty.ler(3), QByteArray("\r\n\x11"));
}

TEST_F(VOZaDevice, SerialParidadesEParada)
{
    Pty pty;
    ASSERT_FALSE(pty.nome.isEmpty());
    TVOZaDevice::DefinirCaminhoCOM(5, pty.nome);
    dev.SetPorta(QStringLiteral("COM5"));
    dev.SetParamsString(QStringLiteral("BAUD=14400 PARITY=M DATA=7"));
    dev.Ativar();
    // Here the line is open, so the new parity goes to the real port at once, and the terminal
    // accepts it.
    EXPECT_EQ(s(erroDe([&] { dev.SetParity(pSpace); })), "");
    EXPECT_EQ(dev.Parity(), pSpace);
    // one and a half stop bits exist only with 5 data bits
    const QString erro = erroDe([&] { dev.SetStop(s1eMeio); });
    EXPECT_TRUE(erro.contains(QStringLiteral("1,5 bits de parada"))) << s(erro);
    EXPECT_EQ(dev.Stop(), s1);
    dev.SetData(5);
    EXPECT_EQ(s(erroDe([&] { dev.SetStop(s1eMeio); })), "");
    dev.Desativar();

    // refused at opening: the line is closed again
    dev.SetData(8);
    // On a closed port the setter takes the value without trying it; the pair of 8 data bits and
    // 1,5 stop bits is met only when the line opens.
    dev.SetStop(s1eMeio);
    EXPECT_FALSE(erroDe([&] { dev.Ativar(); }).isEmpty());
    EXPECT_FALSE(dev.Ativo());
    EXPECT_FALSE(dev.Serial()->InstanceActive());
}

TEST_F(VOZaDevice, SerialAusenteOuQueNaoETerminal)
{
    TVOZaDevice::DefinirCaminhoCOM(8, caminho("nao-existe"));
    dev.SetPorta(QStringLiteral("COM8"));
    EXPECT_EQ(s(erroDe([&] { dev.Ativar(); })), "Porta COM8 não encontrada");
    EXPECT_FALSE(dev.Ativo());

    // An ordinary file exists but is no terminal. The opening has to fail with another message
    // than "não encontrada", since the path was found.
    QFile comum(caminho("comum"));
    ASSERT_TRUE(comum.open(QIODevice::WriteOnly));
    comum.close();
    TVOZaDevice::DefinirCaminhoCOM(9, comum.fileName());
    TVOZaDevice d;
    // The long form of the name uses the same mapping as plain COM9.
    d.SetPorta(QStringLiteral("\\\\.\\COM9"));
    const QString erro = erroDe([&] { d.Ativar(); });
    EXPECT_FALSE(erro.isEmpty());
    EXPECT_FALSE(erro.contains(QStringLiteral("não encontrada"))) << s(erro);
    EXPECT_FALSE(d.Ativo());
}

TEST_F(VOZaDevice, ProntidaoPelasLinhasDoModem)
{
    Pty pty;
    ASSERT_FALSE(pty.nome.isEmpty());
    TVOZaDevice::DefinirCaminhoCOM(6, pty.nome);
    dev.SetPorta(QStringLiteral("COM6"));
    EXPECT_FALSE(dev.EmLinha(1));  // closed
    // With this handshake readiness depends on CTS, so the open port still counts as off line.
    dev.SetHandShake(hsRTS_CTS);
    dev.Ativar();
    // a pseudo-terminal has no modem lines: CTS never rises
    EXPECT_FALSE(dev.EmLinha(1));
    // Makes the device take the modem lines as raised, for lines that have none. It serves CTS and
    // DSR alike, and turning it off brings back the real state.
    dev.LinhasModemAtivas = true;
    EXPECT_TRUE(dev.EmLinha(1));
    dev.SetHandShake(hsDTR_DSR);
    EXPECT_TRUE(dev.DSR());
    dev.LinhasModemAtivas = false;
    EXPECT_FALSE(dev.DSR());
    // Without a handshake no modem line is asked, so an open port is ready at once, with the
    // override off again.
    dev.SetHandShake(hsNenhum);
    EXPECT_TRUE(dev.EmLinha(1));
}

TEST_F(VOZaDevice, EmLinhaDeOutrosTiposERespondeJa)
{
    // None of these devices is opened first, and nothing has to listen on the TCP address: only
    // serial ports have a readiness to wait for.
    for (const char* p : {"TCP:127.0.0.1:1", "RAW:Termica", "LPT1", "USB", "x.txt"}) {
        SCOPED_TRACE(p);
        TVOZaDevice d;
        d.SetPorta(QString::fromUtf8(p));
        EXPECT_TRUE(d.EmLinha(1));
    }
}

TEST_F(VOZaDevice, AchaAsPortasPresentes)
{
    Pty pty;
    ASSERT_FALSE(pty.nome.isEmpty());
    TVOZaDevice::DefinirCaminhoCOM(1, pty.nome);
    TVOZaDevice::DefinirCaminhoCOM(2, caminho("sem-porta"));
    TVOZaDevice::DefinirCaminhoCOM(3, pty.nome);
    // The old entry shows that the list is replaced, not added to. The 3 is the highest COM number
    // tried; COM2 is mapped to a path that does not exist and is left out.
    QStringList lista{QStringLiteral("antiga")};
    dev.AcharPortasSeriais(lista, 3);
    EXPECT_EQ(s(lista.join(QLatin1Char(','))), "COM1,COM3");
}

TEST_F(VOZaDevice, CaminhosDasPortas)
{
    // Unmapped numbers count from 1 while the system's names count from 0, so COM12 is /dev/ttyS11
    // and LPT2 is /dev/lp1. The case of a file path is kept.
    EXPECT_EQ(s(TVOZaDevice::CaminhoSerial(QStringLiteral("COM1"))), "/dev/ttyS0");
    EXPECT_EQ(s(TVOZaDevice::CaminhoSerial(QStringLiteral("\\\\.\\COM12"))), "/dev/ttyS11");
    EXPECT_EQ(s(TVOZaDevice::CaminhoSerial(QStringLiteral("/dev/ttyACM0"))), "/dev/ttyACM0");
    EXPECT_EQ(s(TVOZaDevice::CaminhoArquivo(QStringLiteral("LPT2"))), "/dev/lp1");
    EXPECT_EQ(s(TVOZaDevice::CaminhoArquivo(QStringLiteral("file:/tmp/Saida.prn"))), "/tmp/Saida.prn");
    TVOZaDevice::DefinirCaminhoCOM(1, QStringLiteral("/dev/ttyUSB0"));
    TVOZaDevice::DefinirCaminhoLPT(2, QStringLiteral("/dev/usb/lp0"));
    EXPECT_EQ(s(TVOZaDevice::CaminhoSerial(QStringLiteral("COM1"))), "/dev/ttyUSB0");
    EXPECT_EQ(s(TVOZaDevice::CaminhoArquivo(QStringLiteral("LPT2"))), "/dev/usb/lp0");
    // An empty path removes the mapping, so the default name returns.
    TVOZaDevice::DefinirCaminhoCOM(1, QString());
    EXPECT_EQ(s(TVOZaDevice::CaminhoSerial(QStringLiteral("COM1"))), "/dev/ttyS0");
}

// --- TCP ---------------------------------------------------------------------------------------------

// Accepts one connection, answers `resposta` once the first bytes came (what is there at
// connection time the port purges), and keeps everything until the peer closes.
struct Servidor {
    int fd = -1;
    // Written by the server's thread and read by the destructor in the test's thread, hence
    // atomic; -1 means that nobody has connected.
    std::atomic<int> cliente{-1};
    int porta = 0;
    QByteArray resposta;
    // Filled by the thread without a lock, so a test may read it only after esperar().
    QByteArray recebido;
    std::thread t;
    explicit Servidor(QByteArray r, bool ipv6 = false) : resposta(std::move(r))
    {
        if (ipv6) {
            fd = ::socket(AF_INET6, SOCK_STREAM, 0);
            sockaddr_in6 a{};
            a.sin6_family = AF_INET6;
            a.sin6_addr = in6addr_loopback;
            ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
            ::listen(fd, 1);
            // The address was bound with port 0, which lets the system choose a free one.
            // getsockname tells which, so tests need no fixed number.
            socklen_t t2 = sizeof a;
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &t2);
            porta = ntohs(a.sin6_port);
        } else {
            fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
            ::listen(fd, 1);
            socklen_t t2 = sizeof a;
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &t2);
            porta = ntohs(a.sin_port);
        }
        // Started last, once the socket listens and `porta` is known, so a client may connect as
        // soon as the constructor returns.
        t = std::thread([this] {
            const int c = ::accept(fd, nullptr, nullptr);
            if (c < 0)
                return;
            cliente = c;
            char buf[4096];
            ssize_t n;
            while ((n = ::read(c, buf, sizeof buf)) > 0) {
                recebido.append(buf, n);
                // The reply is sent once: it is cleared after the first chunk, and later chunks
                // are only collected.
                if (!resposta.isEmpty()) {
                    (void)!::write(c, resposta.constData(), size_t(resposta.size()));
                    resposta.clear();
                }
            }
        });
    }
    void esperar()
    {
        // The check lets a test wait here and the destructor wait again. The wait ends only when
        // the peer closes or the sockets are shut down, so a test must close its device first.
        if (t.joinable())
            t.join();
    }
    ~Servidor()
    {
        ::shutdown(fd, SHUT_RDWR);
        // Shutting the sockets down wakes a thread still waiting in accept or read. They are
        // closed only after the join, so the thread never works on a descriptor that has been
        // given away again.
        if (cliente >= 0)
            ::shutdown(cliente, SHUT_RDWR);
        esperar();
        if (cliente >= 0)
            ::close(cliente);
        ::close(fd);
    }
};

TEST_F(VOZaDevice, TcpEnviaLeEFecha)
{
    Servidor srv("OK\r\n");
    dev.ArqLOG = caminho("tcp.log");
    dev.SetPorta(QStringLiteral("TCP:127.0.0.1:%1").arg(srv.porta));
    // The 8 bytes then go as 3, 3 and 2, which are the three BytesToSend entries counted at the
    // end.
    dev.SendBytesCount = 3;
    dev.Ativar();
    dev.EnviaString(QByteArray("\x1b@Cupom\n", 8));
    EXPECT_EQ(dev.LeString(3000, 0, "\r\n"), QByteArray("OK"));
    try {
        dev.LeString(30, 1);
        ADD_FAILURE() << "no time-out";
    } catch (const EVOZaComunicacao& e) {
        EXPECT_TRUE(e.TempoEsgotado());
    }
    // The server reads until its peer closes, so esperar() would not return if the device were
    // still open.
    dev.Desativar();
    srv.esperar();
    EXPECT_EQ(srv.recebido, QByteArray("\x1b@Cupom\n", 8));
    EXPECT_TRUE(entradas().contains(QStringLiteral("  Socket.Connect(127.0.0.1, %1)").arg(srv.porta)));
    EXPECT_EQ(entradas().filter(QStringLiteral("  BytesToSend:")).size(), 3);
}

// The log of one attempt to open the port with a second's time-out, whether something listens there
// or not (on this machine something may listen on 9100: still the right port).
QByteArray LogDeUmaConexao(const QString& porta, const QString& log)
{
    TVOZaDevice d;
    d.ArqLOG = log;
    d.SetPorta(porta);
    d.SetTimeOut(1);
    // Whether the connection succeeds does not matter, because the log names host and port either
    // way. Only socket errors are swallowed; another exception still fails the test.
    try {
        d.Ativar();
        d.Desativar();
    } catch (const EVOZaSocket&) {
    }
    QFile f(log);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An IPv6 host comes in brackets, since its address holds colons of its own.
TEST_F(VOZaDevice, TcpComEnderecoIPv6EntreColchetes)
{
    Servidor srv("OK\r\n", true);
    // Without a working IPv6 socket the port stays 0, and the test stops here instead of failing
    // later for an unclear reason.
    ASSERT_GT(srv.porta, 0);
    dev.ArqLOG = caminho("tcp6.log");
    dev.SetPorta(QStringLiteral("TCP:[::1]:%1").arg(srv.porta));
    EXPECT_EQ(dev.DeviceType(), dtTCP);
    dev.Ativar();
    dev.EnviaString("v6");
    EXPECT_EQ(dev.LeString(3000, 0, "\r\n"), QByteArray("OK"));
    dev.Desativar();
    srv.esperar();
    EXPECT_EQ(srv.recebido, QByteArray("v6"));
    // The brackets belong to the port text only: the address goes to the socket as ::1.
    EXPECT_TRUE(entradas().contains(QStringLiteral("  Socket.Connect(::1, %1)").arg(srv.porta)));

    // Without a port the address is still whole and the default port is taken.
    EXPECT_TRUE(LogDeUmaConexao(QStringLiteral("TCP:[::1]"), caminho("tcp6b.log")).contains("  Socket.Connect(::1, 9100)"));
}

TEST_F(VOZaDevice, TcpSemPortaUsa9100EFalhaDeConexaoDeixaFechado)
{
    // a port nobody listens on (a listener closed just now), then the default port
    int livre;
    {
        // The system picks the port, and the block's end closes the listener again, which leaves a
        // number that was free a moment ago. Its destructor also has to end a thread that nobody
        // ever connected to.
        Servidor srv("");
        livre = srv.porta;
    }
    dev.ArqLOG = caminho("tcp.log");
    dev.SetPorta(QStringLiteral("TCP:127.0.0.1:%1").arg(livre));
    EXPECT_FALSE(erroDe([&] { dev.Ativar(); }).isEmpty());
    EXPECT_FALSE(dev.Ativo());

    EXPECT_TRUE(LogDeUmaConexao(QStringLiteral("tcp:127.0.0.1"), caminho("tcp2.log"))
                    .contains("  Socket.Connect(127.0.0.1, 9100)"));
}

// --- raw spooler jobs ------------------------------------------------------------------------------

TEST_F(VOZaDevice, RawUmTrabalhoPorEnvioComONomeDoDocumento)
{
    dev.SetPorta(QStringLiteral("RAW:termica"));
    dev.Ativar();
    dev.EnviaString("primeiro");
    // The name holds for the sendings that follow and is trimmed. The first job went out under the
    // default name, TVOZaDevice.
    dev.SetNomeDocumento(QStringLiteral("  Cupom 12  "));
    // The literal is split because 'd' is a hex digit and "\x1bd" would be read as one escape. The
    // length of 3 keeps the NUL at the end.
    dev.EnviaString(QByteArray("\x1b" "d\x00", 3));
    ASSERT_EQ(spooler.trabalhos.size(), 2);
    EXPECT_EQ(s(spooler.trabalhos[0].impressora), "Termica");
    EXPECT_EQ(s(spooler.trabalhos[0].nome), "TVOZaDevice");
    EXPECT_EQ(spooler.trabalhos[0].dados, QByteArray("primeiro"));
    EXPECT_EQ(s(spooler.trabalhos[1].nome), "Cupom 12");
    EXPECT_EQ(spooler.trabalhos[1].dados, QByteArray("\x1b" "d\x00", 3));

    spooler.recusar = true;
    EXPECT_EQ(s(erroDe([&] { dev.EnviaString("x"); })), "Impressora não encontrada [Termica]");
}

// A stand-in `lp` on PATH that keeps its arguments and standard input, one pair of files per run.
class LpFalso {
public:
    // m_path takes the old PATH before the body changes it, so the destructor can put it back.
    // `saida` is the exit code of the script, where anything but 0 stands for a job that failed.
    explicit LpFalso(const QString& pasta, int saida = 0) : m_pasta(pasta), m_path(qgetenv("PATH"))
    {
        QFile f(pasta + QStringLiteral("/lp"));
        f.open(QIODevice::WriteOnly);
        // The script numbers its runs by counting the args files already there, so the first run
        // writes args1 and dados1. Arguments go one per line, which shows where each begins and
        // ends, and standard input is copied byte for byte.
        f.write("#!/bin/sh\n"
                "d=\"$LP_FALSO\"\n"
                "n=$(ls \"$d\" | grep -c '^args')\n"
                "n=$((n+1))\n"
                "printf '%s\\n' \"$@\" > \"$d/args$n\"\n"
                "cat > \"$d/dados$n\"\n"
                "exit " + QByteArray::number(saida) + "\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("LP_FALSO", pasta.toLocal8Bit());
        // The folder goes in front of the old PATH, so this `lp` is found first while the script
        // still finds ls, grep and cat.
        qputenv("PATH", pasta.toLocal8Bit() + ':' + m_path);
    }
    ~LpFalso() { qputenv("PATH", m_path); }
    QByteArray ler(const QString& nome) const
    {
        QFile f(m_pasta + QLatin1Char('/') + nome);
        // The marker tells a file that was never written from an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
    }

private:
    QString m_pasta;
    QByteArray m_path;
};

TEST_F(VOZaDevice, RawPeloLpUmaExecucaoPorEnvioSemShell)
{
    LpFalso lp(tmp.path());
    spooler.usarLp = true;
    dev.SetPorta(QStringLiteral("Termica"));
    // The name is full of characters that a shell would act on. It has to reach `lp` as one
    // unchanged argument, on one line of args1.
    dev.SetNomeDocumento(QStringLiteral("Pedido 7; rm -rf / $(id) `x`"));
    dev.Ativar();
    const QByteArray binario("\x1b@\x00\xff\r\nfim", 9);
    dev.EnviaString(binario);
    dev.SetNomeDocumento(QStringLiteral("Segundo"));
    dev.EnviaString("dois");
    EXPECT_EQ(lp.ler("args1"), QByteArray("-d\nTermica\n-o\nraw\n-t\nPedido 7; rm -rf / $(id) `x`\n"));
    EXPECT_EQ(lp.ler("dados1"), binario);
    EXPECT_EQ(lp.ler("args2"), QByteArray("-d\nTermica\n-o\nraw\n-t\nSegundo\n"));
    EXPECT_EQ(lp.ler("dados2"), QByteArray("dois"));
    // Two sendings make two runs: neither Ativar nor the change of name starts one.
    EXPECT_EQ(lp.ler("args3"), QByteArray("<ausente>"));
}

TEST_F(VOZaDevice, CupsEntregaAFilaAoLpERecusaQuandoOLpFalha)
{
    {
        LpFalso lp(tmp.path());
        TVOZaSpoolerCups cups;
        QString erro;
        EXPECT_TRUE(cups.EnviarTrabalho(QStringLiteral("Balcao"), QStringLiteral("TVOZaDevice"), "abc", &erro));
        EXPECT_EQ(lp.ler("args1"), QByteArray("-d\nBalcao\n-o\nraw\n-t\nTVOZaDevice\n"));
        EXPECT_EQ(lp.ler("dados1"), QByteArray("abc"));
    }
    QTemporaryDir outra;
    // The exit code 1 is all that tells of the failure; the device turns it into its message about
    // the printer.
    LpFalso lp(outra.path(), 1);
    spooler.usarLp = true;
    dev.SetPorta(QStringLiteral("RAW:Termica"));
    EXPECT_EQ(s(erroDe([&] { dev.EnviaString("x"); })), "Impressora não encontrada [Termica]");
}

// --- files and parallel ports ----------------------------------------------------------------------

QByteArray conteudo(const QString& arq)
{
    QFile f(arq);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
}

TEST_F(VOZaDevice, ArquivoApagadoNaAtivacaoEDepoisAcrescentado)
{
    // One port is known as a file by its prefix, the other by its .TXT ending; both must behave
    // alike.
    for (const QString& porta : {QStringLiteral("FILE:") + caminho("saida.prn"), caminho("CUPOM.TXT")}) {
        SCOPED_TRACE(s(porta));
        const QString arq = TVOZaDevice::CaminhoArquivo(porta);
        QFile f(arq);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("antigo");
        f.close();
        TVOZaDevice d;
        d.SetPorta(porta);
        d.Ativar();
        // Empty, not "<ausente>": after the activation the file exists with nothing in it. The two
        // sendings then add to it, and only a new activation empties it again.
        EXPECT_EQ(conteudo(arq), QByteArray());
        d.EnviaString("um ");
        d.EnviaString("dois");
        EXPECT_EQ(conteudo(arq), QByteArray("um dois"));
        d.Desativar();
        d.Ativar();
        EXPECT_EQ(conteudo(arq), QByteArray());
    }
}

TEST_F(VOZaDevice, ArquivoQueNaoEComumNaoEApagado)
{
    // a directory: kept, and the opening fails with the class name and the message
    QDir(tmp.path()).mkdir(QStringLiteral("pasta"));
    dev.SetPorta(QStringLiteral("FILE:") + caminho("pasta"));
    const QString erro = erroDe([&] { dev.Ativar(); });
    EXPECT_TRUE(erro.startsWith(QStringLiteral("EVOZaArquivo: "))) << s(erro);
    EXPECT_FALSE(dev.Ativo());
    EXPECT_TRUE(QFileInfo(caminho("pasta")).isDir());

    // a link is not replaced by a new file: what it points to is written
    QFile alvo(caminho("alvo.bin"));
    ASSERT_TRUE(alvo.open(QIODevice::WriteOnly));
    alvo.write("A");
    alvo.close();
    // The link's target already holds "A". Activation empties an ordinary file, but here the
    // content stays, so "B" is added and the target ends as "AB".
    ASSERT_TRUE(QFile::link(alvo.fileName(), caminho("elo")));
    TVOZaDevice d;
    d.SetPorta(QStringLiteral("FILE:") + caminho("elo"));
    d.Ativar();
    d.EnviaString("B");
    EXPECT_TRUE(QFileInfo(caminho("elo")).isSymLink());
    EXPECT_EQ(conteudo(alvo.fileName()), QByteArray("AB"));
}

TEST_F(VOZaDevice, ParalelaAbertaDeNovoACadaEnvio)
{
    TVOZaDevice::DefinirCaminhoLPT(1, caminho("lp0"));
    dev.SetPorta(QStringLiteral("LPT1"));
    // "ultimo" goes out in three pieces of two bytes and is still whole in the file, so the pieces
    // of one sending share an opening. Only the next sending opens the port again and replaces
    // "primeiro".
    dev.SendBytesCount = 2;
    dev.Ativar();
    dev.EnviaString("primeiro");
    dev.EnviaString("ultimo");
    EXPECT_EQ(conteudo(caminho("lp0")), QByteArray("ultimo"));

    // The folder does not exist, so the file cannot be made. The message shows the port in
    // capitals although it was given as "lpt2".
    TVOZaDevice::DefinirCaminhoLPT(2, caminho("sem/pasta/lp1"));
    TVOZaDevice d;
    d.SetPorta(QStringLiteral("lpt2"));
    EXPECT_EQ(s(erroDe([&] { d.Ativar(); })), "Porta LPT2 não acessível");
}

// --- hook ports ------------------------------------------------------------------------------------

TEST_F(VOZaDevice, PortaGanchoChamaOsCallbacks)
{
    QStringList chamadas;
    // What the hook hands out, one piece per call. The terminator ends the second piece and the
    // line break starts the third, so the reads below must join pieces and also cut one.
    QList<QByteArray> pedacos{"AB", "C\r", "\nX"};
    dev.SetPorta(QStringLiteral("USB:Elgin"));
    dev.SetBaud(19200);
    dev.HookAtivar = [&](const QString& p, const QString& params) { chamadas << "ativar " + p + " | " + params; };
    dev.HookDesativar = [&](const QString& p) { chamadas << "desativar " + p; };
    dev.HookEnviaString = [&](const QByteArray& b) { chamadas << "envia " + QString::fromLatin1(b); };
    dev.HookLeString = [&](int n, int, QByteArray& r) {
        chamadas << QStringLiteral("le %1").arg(n);
        r = pedacos.isEmpty() ? QByteArray() : pedacos.takeFirst();
    };
    dev.Ativar();
    dev.EnviaString("ola");
    // Two calls bring "AB" and "C\r", and the CR ends the read and is removed. LeByte then takes
    // one call each time: '\n' from "\nX", and 0 once the pieces have run out. That makes the four
    // "le 1" entries below.
    EXPECT_EQ(dev.LeString(1000, 0, "\r"), QByteArray("ABC"));
    EXPECT_EQ(dev.LeByte(1000), quint8('\n'));  // the first byte of one chunk; the rest is the hook's
    EXPECT_EQ(dev.LeByte(1000), 0);
    dev.Desativar();
    EXPECT_EQ(s(chamadas.join(QLatin1Char('/'))),
              "ativar USB:Elgin | BAUD=19200 DATA=8 PARITY=N STOP=1 HANDSHAKE= MAXBANDWIDTH=0 SENDBYTESCOUNT=0 "
              "SENDBYTESINTERVAL=0/envia ola/le 1/le 1/le 1/le 1/desativar USB:Elgin");
}

TEST_F(VOZaDevice, LeituraDoGanchoAteNBytesOuTempo)
{
    dev.SetPorta(QStringLiteral("DLL"));
    int chamadas = 0;
    dev.HookLeString = [&](int n, int, QByteArray& r) {
        ++chamadas;
        // The hook is asked for the full 4 bytes each time, even when 2 have already come, and
        // "ab" twice fills the count.
        EXPECT_EQ(n, 4);
        r = "ab";
    };
    EXPECT_EQ(dev.LeString(1000, 4), QByteArray("abab"));
    EXPECT_EQ(chamadas, 2);
    // nothing comes: the read ends with the time-out, empty
    dev.HookLeString = [&](int, int, QByteArray& r) { r.clear(); };
    // A hook port that stays silent returns what it has, here nothing, where a serial or TCP port
    // raises its time-out.
    EXPECT_EQ(dev.LeString(30, 4), QByteArray());
}

// --- positioned printing ---------------------------------------------------------------------------

TEST_F(VOZaDevice, ImprimePosMoveComAvancoDeLinhaEspacosEEjecao)
{
    QList<QByteArray> envios;
    dev.SetPorta(QStringLiteral("USB"));
    dev.HookEnviaString = [&](const QByteArray& b) { envios << b; };
    dev.ImprimePos(2, 5, "A");
    // The position is kept with the line in x and the column after the text in y: column 5 plus
    // one character is 6.
    EXPECT_EQ(dev.PosImp, QPoint(2, 6));
    dev.ImprimePos(1, 0, "BC");
    dev.ImprimePos(1, 4, "");   // nothing
    dev.ImprimePos(-1, 4, "x");  // nothing
    ASSERT_EQ(envios.size(), 3);
    EXPECT_EQ(envios[0], QByteArray("\n\n     A"));
    EXPECT_EQ(envios[1], QByteArray("\x0C"));
    EXPECT_EQ(envios[2], QByteArray("\n\rBC"));
    EXPECT_EQ(dev.PosImp, QPoint(1, 2));
}

// --- log -------------------------------------------------------------------------------------------

TEST_F(VOZaDevice, LogComBytesTraduzidosEErros)
{
    dev.ArqLOG = caminho("dev.log");
    dev.SetPorta(QStringLiteral("DLL"));
    // The literal is split because 'A' and 'B' are hex digits and would join the escape before
    // them.
    dev.EnviaString(QByteArray("\x02" "AB\x1b\xff\x7f", 6));
    // A second device without a port writes its failure into the same file, so both kinds of entry
    // are checked together.
    TVOZaDevice d;
    d.ArqLOG = dev.ArqLOG;
    EXPECT_FALSE(erroDe([&] { d.Ativar(); }).isEmpty());

    const QStringList linhas = logLinhas();
    const QRegularExpression forma(QStringLiteral("^-- \\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d:\\d\\d\\d .+$"));
    for (const QString& l : linhas)
        EXPECT_TRUE(forma.match(l).hasMatch()) << s(l);
    const QStringList e = entradas();
    EXPECT_TRUE(e.contains(QStringLiteral("SetPorta(DLL)")));
    EXPECT_TRUE(e.contains(QStringLiteral("DeduzirTipoPorta(DLL)")));
    EXPECT_TRUE(e.contains(QStringLiteral("  dtHook")));
    EXPECT_TRUE(e.contains(QStringLiteral("EnviaString([STX]AB[ESC][255][127])")));
    EXPECT_TRUE(e.contains(QStringLiteral("Ativar - Porta:")));
    EXPECT_TRUE(e.contains(QStringLiteral("EVOZaDevice: Porta não definida")));
    // every line ends with CR LF
    EXPECT_EQ(conteudo(dev.ArqLOG).count("\r\n"), linhas.size());
}

TEST_F(VOZaDevice, TraducaoDeCadaByteDeControle)
{
    // Named control bytes show their name and the others their number, such as [4] and [31]; 32 to
    // 126 stand for themselves. The last byte, 200, may be negative as a char but still has to
    // read [200].
    QByteArray todos;
    for (int b : {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 12, 13, 17, 21, 27, 28, 29, 31, 32, 126, 127, 200})
        todos += char(b);
    EXPECT_EQ(TVOZaDevice::TraduzirBytes(todos),
              QByteArray("[NUL][SOH][STX][ETX][4][ENQ][ACK][BS][TAB][LF][FF][CR][WAK][NAK][ESC][FS][GS][31] ~[127][200]"));
}

TEST_F(VOZaDevice, SemArquivoDeLogNadaEGravadoEPastaAusenteNaoFalha)
{
    // The log's folder does not exist. Logging must neither create it nor disturb the opening and
    // the sending.
    dev.ArqLOG = caminho("nao/existe/dev.log");
    dev.SetPorta(QStringLiteral("USB"));
    EXPECT_EQ(s(erroDe([&] { dev.Ativar(); dev.EnviaString("x"); })), "");
    EXPECT_FALSE(QFileInfo::exists(dev.ArqLOG));
}

}  // namespace

namespace {

TEST_F(VOZaDevice, EventosDeEstadoDaLinhaSerial)
{
    Pty pty;
    ASSERT_FALSE(pty.nome.isEmpty());
    TVOZaDevice::DefinirCaminhoCOM(11, pty.nome);
    QStringList eventos;
    dev.SetOnStatus([&](QObject* origem, TVOZaStatusSerial r, const QString& v) {
        EXPECT_EQ(origem, &dev);
        // The value is compared for reading and writing only, where it is the number of bytes. For
        // connecting and closing it is left blank, so its text may change without failing the
        // test.
        eventos << QStringLiteral("%1:%2").arg(int(r)).arg(r == ssConectar || r == ssFechar ? QString() : v);
    });
    dev.SetPorta(QStringLiteral("COM11"));
    dev.Ativar();
    dev.EnviaString("abcd");
    pty.escrever("xy");
    EXPECT_EQ(dev.LeString(2000, 2), QByteArray("xy"));
    dev.Desativar();
    // Four bytes written and two read give the middle events. The numbers come from the
    // enumeration itself, so the test fixes the order of events and not their values.
    EXPECT_EQ(s(eventos.join(QLatin1Char(' '))),
              s(QStringLiteral("%1: %2:4 %3:2 %4:").arg(ssConectar).arg(ssEscrita).arg(ssLeitura).arg(ssFechar)));
}

}  // namespace

namespace {

// A log line takes the program's clock, and a log file made here is its owner's alone: it holds the
// bytes sent to the devices, customers' data among them.
TEST_F(VOZaDevice, LogNoRelogioDoProgramaEArquivoNovoSoDoDono)
{
    // Two seconds before midnight: 23:59:58:007 plus 2500 ms is 00:00:00:507 of the next day, so
    // the second line must change its date as well.
    plat::RelogioManual relogio(QDateTime(QDate(2026, 12, 20), QTime(23, 59, 58, 7)));
    plat::DefinirRelogio(&relogio);
    const QString novo = caminho(QStringLiteral("novo.log"));
    // The last argument asks for control bytes to be translated, so \x02 is written as [STX].
    TVOZaDevice::GravarLinhaLog(novo, "\x02" "abc", true);
    relogio.avancar(2500);
    TVOZaDevice::GravarLinhaLog(novo, "fim");
    // The process's clock must stop pointing at `relogio` before the test can leave, and the
    // ASSERT below may leave early.
    plat::DefinirRelogio(nullptr);
    QFile f(novo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().toStdString(), "-- 20/12 23:59:58:007 [STX]abc\r\n-- 21/12 00:00:00:507 fim\r\n");
    // Returns only the permission bits, or 0 for a missing file, which matches neither mode
    // expected below.
    auto modo = [](const QString& arquivo) {
        struct stat st {};
        return ::stat(QFile::encodeName(arquivo).constData(), &st) == 0 ? st.st_mode & 0777 : 0u;
    };
    EXPECT_EQ(modo(novo), 0600u);
    // a file the shop made itself keeps the mode it was given
    const QString antigo = caminho(QStringLiteral("antigo.log"));
    {
        QFile a(antigo);
        ASSERT_TRUE(a.open(QIODevice::WriteOnly));
    }
    // Set explicitly, since the mode of a newly made file depends on the process's umask.
    ASSERT_EQ(::chmod(QFile::encodeName(antigo).constData(), 0640), 0);
    dev.ArqLOG = antigo;
    dev.SetDefaultValues();
    EXPECT_EQ(modo(antigo), 0640u);
    // The only entry is the call itself, so setting ArqLOG writes nothing.
    EXPECT_EQ(entradas(), QStringList{QStringLiteral("SetDefaultValues")});
}

// A device that stays off line for its whole wait costs the wait on the program's clock only.
TEST_F(VOZaDevice, EsperaPelaProntidaoNoRelogioDoPrograma)
{
    Pty pty;
    ASSERT_FALSE(pty.nome.isEmpty());
    TVOZaDevice::DefinirCaminhoCOM(6, pty.nome);
    dev.SetPorta(QStringLiteral("COM6"));
    // Readiness now hangs on DSR, which a pseudo-terminal never raises, so the wait has to run to
    // its end.
    dev.SetHandShake(hsDTR_DSR);
    dev.Ativar();
    const QDateTime inicio(QDate(2026, 12, 20), QTime(10, 0));
    plat::RelogioManual relogio(inicio);
    plat::DefinirRelogio(&relogio);
    QElapsedTimer real;
    real.start();
    // The test does not move the clock, so the wait itself has to: at least 5000 ms pass on
    // `relogio` while the real timer stays under a second.
    EXPECT_FALSE(dev.EmLinha(5));
    plat::DefinirRelogio(nullptr);
    EXPECT_LT(real.elapsed(), 1000);
    EXPECT_GE(inicio.msecsTo(relogio.agora()), 5000);
}

// A modem output of a line without modem control: refused with its reason, logged, never raised.
TEST_F(VOZaDevice, LinhaDoModemSemControleEIgnorada)
{
    Pty pty;
    ASSERT_FALSE(pty.nome.isEmpty());
    TVOZaDevice::DefinirCaminhoCOM(6, pty.nome);
    dev.ArqLOG = caminho(QStringLiteral("dev.log"));
    dev.SetPorta(QStringLiteral("COM6"));
    QString erro;
    // A closed port gives its reason through `erro` as well, and nothing is raised.
    EXPECT_FALSE(dev.MudarLinhaModem(TVOZaDevice::LinhaDTR, true, &erro));  // not open
    EXPECT_FALSE(erro.isEmpty());
    dev.Ativar();
    for (auto linha : {TVOZaDevice::LinhaDTR, TVOZaDevice::LinhaRTS}) {
        erro.clear();
        EXPECT_FALSE(dev.MudarLinhaModem(linha, false, &erro));
        // The reason names the path that was really opened, not COM6, so a wrong mapping can be
        // recognised from the message.
        EXPECT_TRUE(erro.contains(pty.nome)) << s(erro);
    }
    // The attempt is logged as well as its refusal, so the log shows which output was to change
    // and to what.
    const QStringList e = entradas();
    EXPECT_TRUE(e.contains(QStringLiteral("  Serial.DTR := False")));
    EXPECT_TRUE(e.contains(QStringLiteral("  Serial.RTS := False")));
    EXPECT_GE(e.filter(QStringLiteral("EVOZaSerial: Erro ao mudar a linha")).size(), 2);
    // the line still carries bytes
    dev.EnviaString("ok");
    EXPECT_EQ(pty.ler(2), QByteArray("ok"));
}

}  // namespace
