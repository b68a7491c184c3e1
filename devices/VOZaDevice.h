#pragma once
// The one byte-stream port through which the program talks to a device: a serial line, a TCP
// connection, a printer fed with raw spooler jobs, a file, a parallel port written like a file, or
// a "hook" port whose opening, writing and reading are callbacks of the owning component. The kind
// comes from one text, the port string (see DeduzirTipoPorta).
#include "VOZaComponent.h"
#include "VOZaErros.h"
#include "VOZaSerial.h"

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TVOZaSocket;

enum TVOZaDeviceType : int { dtNenhum, dtFile, dtSerial, dtParallel, dtTCP, dtRawPrinter, dtHook };
// Stored as the letters N, O, E, M, S.
enum TVOZaSerialParity : int { pNone, pOdd, pEven, pMark, pSpace };
enum TVOZaSerialStop : int { s1, s1eMeio, s2 };
enum TVOZaHandShake : int { hsNenhum, hsXON_XOFF, hsRTS_CTS, hsDTR_DSR };

// Callbacks of a hook port (the USB printer libraries).
using TVOZaHookAtivar = std::function<void(const QString& APort, const QString& Params)>;
using TVOZaHookDesativar = std::function<void(const QString& APort)>;
using TVOZaHookEnviaString = std::function<void(const QByteArray& cmd)>;
using TVOZaHookLeString = std::function<void(int NumBytes, int ATimeOut, QByteArray& Retorno)>;

class TVOZaDevice : public TVOZaComponent {
    Q_OBJECT
public:
    explicit TVOZaDevice(QObject* AOwner = nullptr);
    ~TVOZaDevice() override;

    // --- settings --------------------------------------------------------------------------------

    // The port string: "COM1", "\\.\COM12", a "/dev/tty…" path, "TCP:host[:port]" (an IPv6 host in
    // brackets, "TCP:[::1]:9100"), "RAW:printer", "*" (default printer), a printer's name, "FILE:path",
    // "x.txt", "LPT1", "USB[:maker]", "DLL".
    // "COM"/"LPT" strings are stored upper-cased. Refused while open.
    QString Porta() const { return m_porta; }
    void SetPorta(const QString& AValue);

    TVOZaDeviceType DeviceType() const { return m_deviceType; }
    // dtTCP, dtRawPrinter and dtHook only when the port string gives that kind; dtFile and dtSerial
    // only when it gives neither (a device path the port string grammar does not know).
    void SetDeviceType(TVOZaDeviceType AValue);

    bool Ativo() const { return m_ativo; }

    // Seconds. TCP: any value, the connection time-out becomes value × 1000 ms; other kinds at least 1.
    int TimeOut() const { return m_timeOut; }
    void SetTimeOut(int AValue);
    // The socket's connection time-out (TCP), the line's write time-out (serial), else TimeOut.
    int TimeOutMilissegundos() const;
    void SetTimeOutMilissegundos(int AValue);

    int Baud() const { return m_baud; }
    void SetBaud(int AValue);  // 50..4000000
    int Data() const { return m_data; }
    void SetData(int AValue);  // 5..8
    TVOZaSerialParity Parity() const;
    void SetParity(TVOZaSerialParity AValue);
    QChar ParityLetra() const { return m_parity; }
    // One of N, O, E, M, S (upper or lower case); other letters are ignored.
    void SetParityLetra(QChar AValue);
    TVOZaSerialStop Stop() const { return m_stop; }
    void SetStop(TVOZaSerialStop AValue);
    TVOZaHandShake HandShake() const { return m_handShake; }
    void SetHandShake(TVOZaHandShake AValue);
    bool HardFlow() const { return m_hardFlow; }
    void SetHardFlow(bool AValue);
    bool SoftFlow() const { return m_softFlow; }
    void SetSoftFlow(bool AValue);
    // Bytes per second of sending, 0 = unlimited (held by the serial line, or the socket for TCP).
    int MaxBandwidth() const;
    void SetMaxBandwidth(int AValue);

    // Bytes per write (0 = the whole text in one write) and milliseconds of pause after each write.
    int SendBytesCount = 0;
    int SendBytesInterval = 0;

    // Spooler document name; trimmed when set, "TVOZaDevice" while empty.
    QString NomeDocumento() const;
    void SetNomeDocumento(const QString& AValue);

    // Let the user interface process its events while EmLinha waits.
    bool ProcessMessages = true;
    // Treat CTS and DSR as on (pseudo-terminals and adapters without modem lines). Off by default.
    bool LinhasModemAtivas = false;
    // A number the host gives the device (the non-fiscal emulator takes its ECF number from it).
    int Tag = 0;

    // Serial parameters as text ("BAUD=19200 PARITY=E ..."): the ones that differ from the defaults.
    QString ParamsString() const { return DeviceToString(true); }
    void SetParamsString(const QString& AValue);

    // Status event of the serial line.
    TVOZaOnStatus OnStatus() const;
    void SetOnStatus(TVOZaOnStatus AValue);

    TVOZaHookAtivar HookAtivar;
    TVOZaHookDesativar HookDesativar;
    TVOZaHookEnviaString HookEnviaString;
    TVOZaHookLeString HookLeString;

    // Log file; empty = no log.
    QString ArqLOG;

    // Print position of ImprimePos: x = line, y = column.
    QPoint PosImp;

    TVOZaSerial* Serial() const { return m_serial.get(); }
    TVOZaSocket* Socket() const { return m_socket.get(); }

    // --- operations ------------------------------------------------------------------------------

    // Flow control off, parity N, 8 data bits, 9600 baud, one stop bit, print position (0, 0).
    void SetDefaultValues();

    void Ativar();
    void Desativar();

    void EnviaString(const QByteArray& AString);
    void EnviaByte(quint8 AByte);
    // Time-out in milliseconds (0 = TimeOut seconds). NumBytes >= 1: exactly that many bytes; else up
    // to Terminador (without it); else one packet. Nothing in time raises the time-out error.
    QByteArray LeString(int ATimeOut = 0, int NumBytes = 0, const QByteArray& Terminador = {});
    quint8 LeByte(int ATimeOut = 0);
    void Limpar();
    int BytesParaLer();

    // Ready within lTimeOut seconds: CTS up with RTS/CTS, DSR up with DTR/DSR on a connected serial
    // line; files and other kinds at once; a closed serial line never.
    bool EmLinha(int lTimeOut = 1);
    // The modem input lines of the serial line (on when LinhasModemAtivas).
    bool CTS();
    bool DSR();
    // Raises or drops a modem output of the open serial line. A line without modem control (a
    // pseudo-terminal, some adapters) refuses it: that is logged and answered false, with the
    // reason in *erro, never raised; the readiness check is what tells whether the device answers.
    enum LinhaModem { LinhaDTR, LinhaRTS };
    bool MudarLinhaModem(LinhaModem linha, bool ligada, QString* erro = nullptr);

    bool IsSerialPort() const { return m_deviceType == dtSerial; }
    bool IsParallelPort() const { return m_deviceType == dtParallel; }
    bool IsTCPPort() const { return m_deviceType == dtTCP; }
    bool IsRawPort() const { return m_deviceType == dtRawPrinter; }
    bool IsTXTFilePort() const { return m_deviceType == dtFile; }
    bool IsDLLPort() const { return m_deviceType == dtHook; }

    TVOZaDeviceType DeduzirTipoPorta(const QString& APorta) const;

    // Lists "COM1" .. "COM<UltimaPorta>" whose device exists (a port in use is listed too).
    void AcharPortasSeriais(QStringList& AStringList, int UltimaPorta = 64);

    QString DeviceToString(bool OnlyException) const;

    // Positioned printing for line printers.
    void ImprimePos(int Linha, int Coluna, const QByteArray& AString);
    void Eject();

    // Appends one entry to ArqLOG (nothing when empty); Traduz spells control bytes as "[STX]" ...
    void GravaLog(const QByteArray& AString, bool Traduz = false) const;
    bool TemArqLog() const { return !ArqLOG.isEmpty(); }
    // Logs the error (class name, ": ", message) and raises it.
    template <class E>
    [[noreturn]] void DoException(const E& e) const
    {
        registrarErro(e);
        throw e;
    }

    // --- shared helpers --------------------------------------------------------------------------

    // 0 "[NUL]", 2 "[STX]", 27 "[ESC]" ...; 32..126 as themselves; other bytes as "[<decimal>]".
    static QByteArray TraduzirBytes(const QByteArray& bytes);
    // Appends "-- dd/MM hh:mm:ss:zzz <texto>" CR LF to a log file, at the program's clock; failures
    // are ignored. A file it creates is readable by its owner only (the logs hold the bytes sent to
    // the devices, customers' data among them); an existing file keeps its mode.
    static void GravarLinhaLog(const QString& arquivo, const QByteArray& texto, bool traduz = false);

    // Names of the enumerations as the log writes them.
    static QString NomeDeviceType(TVOZaDeviceType t);
    static QString NomeHandShake(TVOZaHandShake h);

    // Where "COMn" and "LPTn" live on this system. Defaults /dev/ttyS{n-1} and /dev/lp{n-1}; the
    // program fills the table from its settings. An empty path restores the default.
    static void DefinirCaminhoCOM(int n, const QString& caminho);
    static QString CaminhoCOM(int n);
    static void DefinirCaminhoLPT(int n, const QString& caminho);
    static QString CaminhoLPT(int n);
    static void RestaurarCaminhosPadrao();
    // The system path of a serial port string ("COM3", "\\.\COM12" or a path).
    static QString CaminhoSerial(const QString& APorta);
    // The file that a file or parallel port string writes ("FILE:" dropped, "LPTn" mapped).
    static QString CaminhoArquivo(const QString& APorta);

    // Installed printers and the default (empty when none), from the spooler in use.
    static QStringList ImpressorasInstaladas();
    static QString ImpressoraPadrao();

private:
    void registrarErro(const std::exception& e) const;
    void configurarSerial();
    template <class T>
    void mudarSerial(T& campo, T valor);
    void fecharSerial();
    void fecharSocket();
    QString nomeImpressoraRaw();
    void enviarSerial(const QByteArray& s);
    void enviarTCP(const QByteArray& s);
    void enviarRaw(const QByteArray& s);
    void enviarArquivo(const QByteArray& s);
    void pausar();

    std::unique_ptr<TVOZaSerial> m_serial;
    std::unique_ptr<TVOZaSocket> m_socket;
    bool m_hardFlow = false;
    bool m_softFlow = false;
    QChar m_parity = QLatin1Char('N');
    int m_data = 8;
    int m_baud = 9600;
    TVOZaSerialStop m_stop = s1;
    QString m_porta;
    QString m_nomeDocumento;
    TVOZaDeviceType m_deviceType = dtNenhum;
    int m_timeOut = 3;
    // The time-out as last set, in milliseconds (TimeOut × 1000, or TimeOutMilissegundos).
    int m_timeOutMs = 3000;
    bool m_ativo = false;
    TVOZaHandShake m_handShake = hsNenhum;
    QString m_tcpHost;
    QString m_tcpPorta;
};
