#pragma once
// Blocking serial line on a POSIX terminal device (termios): connect, configure, modem lines,
// purge, paced writes and reads with millisecond time-outs. Errors raise EVOZaSerial while
// RaiseExcept is on; with it off they are only kept in LastError.
#include "VOZaErros.h"
#include "VOZaLeitorFd.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>

// Reason of a status event of the serial line.
enum TVOZaStatusSerial : int { ssConectar, ssFechar, ssLeitura, ssEscrita, ssEspera };

using TVOZaOnStatus = std::function<void(QObject* Sender, TVOZaStatusSerial Reason, const QString& Value)>;

class TVOZaSerial {
public:
    TVOZaSerial();
    ~TVOZaSerial();
    TVOZaSerial(const TVOZaSerial&) = delete;
    TVOZaSerial& operator=(const TVOZaSerial&) = delete;

    bool RaiseExcept = true;
    // How long one write may wait for the line to accept bytes, in milliseconds.
    int DeadlockTimeout = 3000;
    // Bytes per second of sending; 0 = unlimited.
    int MaxBandwidth = 0;
    TVOZaOnStatus OnStatus;
    QObject* Sender = nullptr;
    // Last error number (0 = none).
    int LastError = 0;

    // Opens the device path (e.g. "/dev/ttyS0"). A path that does not exist or names no device
    // raises with NaoEncontrada set.
    void Connect(const QString& caminho);
    bool InstanceActive() const { return m_fd >= 0; }
    QString Device() const { return m_caminho; }
    void CloseSocket();

    // Baud rate (any, 50..4000000), data bits 5..8, parity letter N O E M S, stop code
    // 0 = 1, 1 = 1.5, 2 = 2 bits. Mark and space parity need a driver that keeps CMSPAR; one and a
    // half stop bits exist only with 5 data bits (the UART's own rule); both refused otherwise.
    void Config(int baud, int bits, QChar paridade, int stop, bool softflow, bool hardflow);

    void SetRTS(bool v);
    void SetDTR(bool v);
    bool CTS();
    bool DSR();

    // Discards pending input and output.
    void Purge();
    // Bytes waiting to be read.
    int WaitingData();

    // Writes what the line accepts within DeadlockTimeout and returns that count (0 when none).
    int SendBuffer(const char* dados, int tamanho);

    // Exactly n bytes within the time-out, else the time-out error.
    QByteArray RecvBufferStr(int n, int timeoutMs);
    // Whatever arrives as one packet within the time-out (at least one byte).
    QByteArray RecvPacket(int timeoutMs);
    // The bytes up to the terminator, without it.
    QByteArray RecvTerminated(int timeoutMs, const QByteArray& terminador);
    quint8 RecvByte(int timeoutMs);

private:
    [[noreturn]] void erro(const QString& mensagem, int codigo, bool naoEncontrada = false);
    void falha(const QString& mensagem, int codigo, bool naoEncontrada = false);
    void exigirAberta();
    void status(TVOZaStatusSerial r, const QString& v);
    void limitarBanda(int bytes);

    int m_fd = -1;
    QString m_caminho;
    TVOZaLeitorFd m_leitor;
    qint64 m_marcaBanda = 0;
};
