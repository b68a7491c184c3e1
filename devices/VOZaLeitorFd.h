#pragma once
// Reads with a millisecond deadline from a non-blocking descriptor (serial line or socket): exactly
// n bytes, one packet, up to a terminator. Bytes read past a terminator, and those of a read whose
// time ran out, wait for the next read.
#include <QByteArray>
#include <QString>
#include <functional>

class TVOZaLeitorFd {
public:
    // How errors leave: the owner raises its own error class. codigo is errno or a code of
    // EVOZaComunicacao.
    using Falha = std::function<void(const QString& mensagem, int codigo)>;

    int fd = -1;
    QByteArray pendente;
    Falha falha;
    // Text of the port or peer for the messages.
    QString nome;

    QByteArray lerN(int n, int timeoutMs);
    QByteArray lerPacote(int timeoutMs);
    // maximo >= 0: a frame longer than that many bytes raises CodigoExcesso.
    QByteArray lerAte(int timeoutMs, const QByteArray& terminador, qsizetype maximo = -1);
    int aguardando() const;
    // Drops what is waiting (already read or still in the system's buffer).
    void descartar();
    // Milliseconds elapsed on a monotonic clock.
    static qint64 agora();

private:
    // Waits until readable; false when the deadline passed.
    bool esperar(qint64 limite);
    // Appends what can be read now; raises on error or end of stream.
    void ler(QByteArray& destino);
    // Waits until readable and appends what came; on a failure `dados` goes back to `pendente`.
    void lerMais(QByteArray& dados, qint64 limite);
    [[noreturn]] void tempoEsgotado();
};
