#pragma once
// Blocking TCP client socket: connect with a time-out, send whole pieces, reads with millisecond
// time-outs. Errors raise EVOZaSocket while RaiseExcept is on.
#include "VOZaErros.h"
#include "VOZaLeitorFd.h"

#include <QByteArray>
#include <QString>

class TVOZaSocket {
public:
    TVOZaSocket();
    ~TVOZaSocket();
    TVOZaSocket(const TVOZaSocket&) = delete;
    TVOZaSocket& operator=(const TVOZaSocket&) = delete;

    bool RaiseExcept = true;
    // Connection time-out in milliseconds; 0 or less waits as long as the system does.
    int ConnectionTimeout = 3000;
    // Bytes per second of sending; 0 = unlimited.
    int MaxBandwidth = 0;
    int LastError = 0;

    void Connect(const QString& host, const QString& porta);
    bool Conectado() const { return m_fd >= 0; }
    void CloseSocket();

    // Sends the whole piece (waiting up to ConnectionTimeout for the peer to take each part).
    void SendString(const QByteArray& dados);

    QByteArray RecvBufferStr(int n, int timeoutMs);
    QByteArray RecvPacket(int timeoutMs);
    // maximo >= 0: a frame above that many bytes raises EVOZaComunicacao::CodigoExcesso.
    QByteArray RecvTerminated(int timeoutMs, const QByteArray& terminador, qsizetype maximo = -1);
    quint8 RecvByte(int timeoutMs);
    int WaitingData();
    // Discards whatever has arrived and not been read.
    void Purge();

private:
    [[noreturn]] void erro(const QString& mensagem, int codigo);
    void exigirConectado();

    int m_fd = -1;
    QString m_destino;
    TVOZaLeitorFd m_leitor;
    qint64 m_marcaBanda = 0;
};
