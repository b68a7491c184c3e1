// The V&SPague client's receive and parse: an answer of 200 KiB and one of 20 KiB, each written by a
// loopback peer in 1 KiB pieces, received up to the terminator and parsed into its parameters.
// Prints the time per byte of each and their ratio (a search that went back to the start of what
// arrived on every piece would grow with the square of the size); fails without figures and when a
// byte of the large answer costs more than 1.5 times one of the small.
#include <VOZaTEFDVeSPague.h>
#include <VOZaTEFDVeSPagueCmd.h>
#include <VOZaTEFDVeSPagueSocket.h>

#include <QElapsedTimer>

#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Answers every request it reads with the answer, in 1 KiB writes.
void servir(int escuta, QByteArray resposta, int rodadas)
{
    const int fd = ::accept(escuta, nullptr, nullptr);
    // Each piece leaves at once, as the manager's writes would.
    int um = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &um, sizeof um);
    resposta += TVOZaTEFDVeSPague::TerminadorPadrao;
    char buf[4096];
    for (int i = 0; i < rodadas; ++i) {
        if (::read(fd, buf, sizeof buf) <= 0)
            break;
        for (qsizetype p = 0; p < resposta.size(); p += 1024) {
            const qsizetype n = std::min<qsizetype>(1024, resposta.size() - p);
            if (::send(fd, resposta.constData() + p, size_t(n), MSG_NOSIGNAL) != n)
                break;
        }
    }
    ::close(fd);
}

// Median nanoseconds per byte of receiving and parsing an answer of about `tamanho` bytes.
double nsPorByte(qsizetype tamanho, int rodadas)
{
    const int escuta = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(escuta, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t t = sizeof a;
    ::getsockname(escuta, reinterpret_cast<sockaddr*>(&a), &t);
    ::listen(escuta, 1);
    QByteArray comprovante;
    while (comprovante.size() < tamanho)
        comprovante += "LINHA DO COMPROVANTE DO CARTAO 0123456789\r\n";
    const QByteArray resposta = "sequencial=\"2\"\r\nretorno=\"1\"\r\nservico=\"executar\"\r\n"
                                "transacao_comprovante_1via=\"" +
                                comprovante + "\"\r\ntransacao_nsu=\"777\"";
    std::thread servidor(servir, escuta, resposta, rodadas);

    TVOZaTEFDSocketVS socket;
    socket.Conectar(QStringLiteral("127.0.0.1"), QString::number(ntohs(a.sin_port)));
    std::vector<double> tempos;
    TVOZaTEFDVeSPagueCmd cmd;
    for (int i = 0; i < rodadas; ++i) {
        QElapsedTimer relogio;
        relogio.start();
        socket.Enviar("sequencial=\"2\"\r\nretorno=\"1\"\r\nservico=\"executar\"\r\n");
        QByteArray frame;
        if (socket.Receber(5000, TVOZaTEFDVeSPague::TerminadorPadrao, TVOZaTEFDVeSPague::TamanhoMaximoResposta, frame) != 0)
            break;
        cmd.SetFrameEnvio(frame);
        if (cmd.GetParamString(QStringLiteral("transacao_nsu")) != QLatin1String("777") ||
            cmd.GetParamString(QStringLiteral("transacao_comprovante_1via")).size() < tamanho / 2)
            break;
        tempos.push_back(double(relogio.nsecsElapsed()) / double(frame.size()));
    }
    socket.Fechar();
    servidor.join();
    ::close(escuta);
    if (int(tempos.size()) != rodadas)
        return 0;
    std::sort(tempos.begin(), tempos.end());
    return tempos[tempos.size() / 2];
}

}  // namespace

int main()
{
    const double pequeno = nsPorByte(20 * 1024, 200);
    const double grande = nsPorByte(200 * 1024, 50);
    if (pequeno <= 0 || grande <= 0) {
        std::fprintf(stderr, "bench_tef_vespague: no figures\n");
        return 1;
    }
    std::printf("V&SPague answer received in 1 KiB writes and parsed, median per byte:\n");
    std::printf("  20 KiB:  %.2f ns/byte\n", pequeno);
    std::printf("  200 KiB: %.2f ns/byte\n", grande);
    std::printf("  ratio 200 KiB / 20 KiB per byte: %.2f (goal: at most 1.5)\n", grande / pequeno);
    if (grande > 1.5 * pequeno) {
        std::printf("FAIL: a byte of the 200 KiB answer costs %.2fx one of the 20 KiB answer, more than 1.5x.\n",
                    grande / pequeno);
        return 1;
    }
    std::printf("OK\n");
    return 0;
}
