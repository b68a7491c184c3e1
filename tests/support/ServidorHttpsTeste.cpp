/*
 * Serves scripted HTTPS answers and tunnels CONNECT requests on loopback ports, each server on one
 * background thread that takes one connection at a time. Laco polls the listening socket, accepts
 * a client and hands it to Atender; on the HTTPS side Atender does the handshake and calls
 * Responder once per request, carrying over the bytes read but not yet used. The test's thread and
 * the server's thread meet in the queues and records under m_mutex and in atomic flags. The
 * destructors set m_parar, join the thread and only then close the listening socket, so the loop
 * does not poll a closed descriptor.
 */
#include <CaminhosTeste.h>
#include "ServidorHttpsTeste.h"

#include <QProcess>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace testsupport {

namespace {

// A listening socket on a free port of 127.0.0.1.
int Escutar(int& porta)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname below reads back which one it took.
    a.sin_port = 0;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 16) != 0) {
        ADD_FAILURE() << "no loopback port for the test server";
        // With -1 the Laco loops end at once and the destructors skip their close; porta keeps the
        // caller's value.
        return -1;
    }
    socklen_t n = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    porta = ntohs(a.sin_port);
    return fd;
}

// Waits for data on fd in short slices so that a stop is seen; false on stop or after ~20 s.
bool AguardarLeitura(int fd, const std::atomic<bool>& parar)
{
    for (int i = 0; i < 200 && !parar; ++i) {
        pollfd p{fd, POLLIN, 0};
        // poll also returns more than 0 for a hang-up or an error, so true means that the next
        // read will not block, not that there are bytes to read.
        const int r = ::poll(&p, 1, 100);
        if (r > 0)
            return true;
        if (r < 0)
            return false;
    }
    return false;
}

// Waits on a kept connection for the client's next request; false when the connection ends, on stop,
// or when another client knocks (the server serves one connection at a time, and a kept one must not
// hold a new one back).
bool AguardarProximoPedido(int fd, int escuta, const std::atomic<bool>& parar)
{
    for (int i = 0; i < 200 && !parar; ++i) {
        pollfd p[2] = {{fd, POLLIN, 0}, {escuta, POLLIN, 0}};
        const int r = ::poll(p, 2, 100);
        // Tested before POLLIN, so a connection reported as hung up ends even if bytes of it are
        // still unread.
        if (r < 0 || (p[0].revents & (POLLERR | POLLHUP | POLLNVAL)))
            return false;
        // The kept client wins when both sockets are ready; the newcomer waits in the listen
        // backlog.
        if (p[0].revents & POLLIN)
            return true;
        if (p[1].revents & POLLIN)
            return false;
    }
    return false;
}

int Conectar(int porta)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(porta));
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

// send may take only part of the data, so this goes on from where it stopped. MSG_NOSIGNAL turns a
// broken pipe into an error return; the proxy's thread does not block SIGPIPE and relies on it.
bool EnviarTudo(int fd, const QByteArray& dados)
{
    qsizetype feito = 0;
    while (feito < dados.size()) {
        const ssize_t n = ::send(fd, dados.constData() + feito, size_t(dados.size() - feito), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        feito += n;
    }
    return true;
}

// Empties OpenSSL's error queue, oldest entry first. The queue belongs to the calling thread, so
// this must run on the thread whose call failed; an empty queue gives the fixed text.
QString ErroOpenSSL()
{
    QStringList partes;
    while (const unsigned long e = ERR_get_error()) {
        char texto[256];
        ERR_error_string_n(e, texto, sizeof texto);
        partes << QString::fromLatin1(texto);
    }
    return partes.isEmpty() ? QStringLiteral("conexão encerrada") : partes.join(QStringLiteral("; "));
}

// Returning 1 overrides OpenSSL's verdict on each certificate of the chain, so the handshake goes
// on with one that failed the check.
int AceitarQualquer(int, X509_STORE_CTX*) { return 1; }

}  // namespace

// The function statics are built on the first call, even with several threads calling. dir comes
// before c because the script writes into its path, and its folder is removed when the process
// ends.
const CertificadosHttps& CertificadosHttps::doProcesso()
{
    static QTemporaryDir dir;
    static CertificadosHttps c = [] {
        QProcess p;
        p.start(QStringLiteral("bash"), {CaminhoSuporte("/certificados_https.sh"), dir.path()});
        p.waitForFinished(120000);
        // EXPECT rather than ASSERT, which cannot be used in a function that returns a value; the
        // run goes on after a failure here.
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return CertificadosHttps{dir.path()};
    }();
    return c;
}

// The first match wins when a header is repeated.
QByteArray PedidoHttp::cabecalho(const QByteArray& nome) const
{
    for (const auto& c : cabecalhos)
        if (c.first.compare(nome, Qt::CaseInsensitive) == 0)
            return c.second;
    return QByteArray();
}

// Tells a header sent with an empty value from one not sent, which cabecalho answers alike.
bool PedidoHttp::temCabecalho(const QByteArray& nome) const
{
    for (const auto& c : cabecalhos)
        if (c.first.compare(nome, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Keeps the OpenSSL context out of the class's header. It is freed with m_estado, after the
// destructor's body has joined the thread that uses it.
struct ServidorHttpsTeste::Estado {
    SSL_CTX* ctx = nullptr;
    ~Estado() { SSL_CTX_free(ctx); }
};

// The thread starts last, when the context, the socket and the port are ready. porta() and url()
// are therefore valid as soon as the constructor returns, and a client that connects before the
// thread runs waits in the listen backlog.
ServidorHttpsTeste::ServidorHttpsTeste(Cliente cliente) : m_estado(std::make_unique<Estado>())
{
    const CertificadosHttps& c = CertificadosHttps::doProcesso();
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    m_estado->ctx = ctx;
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    // A client that resumes its session on the next connection, as libcurl does, needs it.
    static const unsigned char contexto[] = "kestrunova-teste";
    // sizeof minus 1 leaves out the literal's closing zero.
    SSL_CTX_set_session_id_context(ctx, contexto, sizeof contexto - 1);
    const QByteArray cert = c.arquivo(QStringLiteral("servidor.pem")).toLocal8Bit();
    const QByteArray chave = c.arquivo(QStringLiteral("servidor.key")).toLocal8Bit();
    const QByteArray ca = c.arquivo(QStringLiteral("ca.pem")).toLocal8Bit();
    EXPECT_EQ(SSL_CTX_use_certificate_chain_file(ctx, cert.constData()), 1);
    // Loaded after the certificate, so OpenSSL also checks here that the two belong together.
    EXPECT_EQ(SSL_CTX_use_PrivateKey_file(ctx, chave.constData(), SSL_FILETYPE_PEM), 1);
    EXPECT_EQ(SSL_CTX_load_verify_locations(ctx, ca.constData(), nullptr), 1);
    // SSL_VERIFY_PEER alone asks for a certificate but lets a client without one through; the
    // second flag makes that a failed handshake, which ends up in falhasTLS().
    if (cliente == Cliente::Exigido)
        SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
    else
        SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, AceitarQualquer);
    m_escuta = Escutar(m_porta);
    m_thread = std::thread([this] { Laco(); });
}

ServidorHttpsTeste::~ServidorHttpsTeste()
{
    // A wait in slices sees this within about 100 ms; a read blocked inside OpenSSL returns only
    // with data, an end of connection or the socket's receive time-out.
    m_parar = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_escuta >= 0)
        ::close(m_escuta);
}

QString ServidorHttpsTeste::url(const QString& caminho) const
{
    return QStringLiteral("https://127.0.0.1:%1%2").arg(m_porta).arg(caminho);
}

// May be called while the server runs; Responder takes one entry from the front for each request.
void ServidorHttpsTeste::responder(const RespostaHttp& r)
{
    std::lock_guard<std::mutex> g(m_mutex);
    m_respostas.push_back(r);
}

// Holds from the next request on, since Responder copies the generator for each one. An empty
// function removes it.
void ServidorHttpsTeste::definirGerador(std::function<RespostaHttp(const PedidoHttp&)> gerador)
{
    std::lock_guard<std::mutex> g(m_mutex);
    m_gerador = std::move(gerador);
}

// Returns a copy made under the lock, so the caller can walk it while the server goes on
// recording.
QList<PedidoHttp> ServidorHttpsTeste::pedidos() const
{
    std::lock_guard<std::mutex> g(m_mutex);
    return m_pedidos;
}

QStringList ServidorHttpsTeste::falhasTLS() const
{
    std::lock_guard<std::mutex> g(m_mutex);
    return m_falhas;
}

void ServidorHttpsTeste::Laco()
{
    // A client that dies in the middle of its connection (a terminal killed while it waits) must not
    // take the test with it: OpenSSL writes its alerts with write(), whose broken pipe is then only an
    // error of this thread.
    sigset_t quebrado;
    sigemptyset(&quebrado);
    sigaddset(&quebrado, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &quebrado, nullptr);
    while (!m_parar && m_escuta >= 0) {
        pollfd p{m_escuta, POLLIN, 0};
        // The time limit is what lets the loop see m_parar when no client comes.
        if (::poll(&p, 1, 100) <= 0)
            continue;
        const int fd = ::accept4(m_escuta, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // A peer that stops in the middle of the handshake does not hold the server for long.
        timeval espera{10, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &espera, sizeof espera);
        Atender(fd);
        ::close(fd);
    }
}

// Read again for each answer, so a change also affects a connection already open.
void ServidorHttpsTeste::manterConexoes(bool manter)
{
    m_manter = manter;
}

// Shows whether connections are reused: three requests over one kept connection count 1 here and 3
// in pedidos().
int ServidorHttpsTeste::conexoes() const
{
    std::lock_guard<std::mutex> g(m_mutex);
    return m_conexoes;
}

void ServidorHttpsTeste::Atender(int fd)
{
    // The error queue outlives a connection; without this a failure could be reported with errors
    // left by an earlier client.
    ERR_clear_error();
    // SSL_free does not close fd, because SSL_set_fd leaves the descriptor to its owner; Laco
    // closes it.
    std::unique_ptr<SSL, decltype(&SSL_free)> ssl(SSL_new(m_estado->ctx), SSL_free);
    SSL_set_fd(ssl.get(), fd);
    if (SSL_accept(ssl.get()) != 1) {
        std::lock_guard<std::mutex> g(m_mutex);
        m_falhas << ErroOpenSSL();
        return;
    }
    {
        std::lock_guard<std::mutex> g(m_mutex);
        ++m_conexoes;
    }
    PedidoHttp base;
    base.protocoloTLS = QString::fromLatin1(SSL_get_version(ssl.get()));
    // get1 hands over a reference that must be freed; null means the client presented no
    // certificate, and the subject then stays empty.
    if (X509* par = SSL_get1_peer_certificate(ssl.get())) {
        char nome[512];
        X509_NAME_oneline(X509_get_subject_name(par), nome, sizeof nome);
        base.certificadoCliente = QString::fromUtf8(nome);
        X509_free(par);
    }
    QByteArray dados;
    // The wait is skipped when bytes of the next request are already in dados or inside OpenSSL,
    // since poll on the socket would not report them.
    for (bool seguinte = false; Responder(ssl.get(), fd, base, dados, seguinte); seguinte = true) {
        // The next request of a kept connection, unless the client leaves or another one knocks.
        if (dados.isEmpty() && SSL_pending(ssl.get()) == 0 && !AguardarProximoPedido(fd, m_escuta, m_parar))
            return;
    }
}

// Reads one request, records it, picks its answer and writes it. pedido starts as a copy of base,
// so the TLS version and the certificate's subject go into each request of the connection.
bool ServidorHttpsTeste::Responder(SSL* ssl, int fd, const PedidoHttp& base, QByteArray& dados, bool seguinte)
{
    PedidoHttp pedido = base;
    auto ler = [&]() {
        // Bytes OpenSSL has already decrypted are invisible to poll, so they are asked for first.
        if (SSL_pending(ssl) == 0 && !AguardarLeitura(fd, m_parar))
            return false;
        char bloco[16384];
        const int n = SSL_read(ssl, bloco, sizeof bloco);
        if (n <= 0)
            return false;
        dados.append(bloco, n);
        return true;
    };
    qsizetype fimCabecalho = -1;
    // Searches the whole buffer after each read, because the blank line may be split between two
    // of them.
    while ((fimCabecalho = dados.indexOf("\r\n\r\n")) < 0)
        if (!ler()) {
            // A kept connection the client closes between two requests is no failure.
            if (seguinte && dados.isEmpty())
                return false;
            std::lock_guard<std::mutex> g(m_mutex);
            m_falhas << QStringLiteral("pedido incompleto: ") + ErroOpenSSL();
            return false;
        }
    const QList<QByteArray> linhas = dados.left(fimCabecalho).split('\n');
    // value() gives an empty array for a missing part, so a malformed request line leaves empty
    // fields instead of reading past the list.
    const QList<QByteArray> inicio = linhas.value(0).trimmed().split(' ');
    pedido.metodo = inicio.value(0);
    pedido.caminho = inicio.value(1);
    pedido.versao = inicio.value(2);
    for (qsizetype i = 1; i < linhas.size(); ++i) {
        const QByteArray linha = linhas.at(i).trimmed();
        const qsizetype dois = linha.indexOf(':');
        // Skips lines without a colon or without a name before it.
        if (dois > 0)
            pedido.cabecalhos.append({linha.left(dois), linha.mid(dois + 1).trimmed()});
    }
    // 0 when the header is absent or not a number, and the body is then empty.
    const qsizetype tamanho = pedido.cabecalho("Content-Length").toLongLong();
    // The 4 is the length of the blank-line mark. With the mark at 120 and a length of 50, the
    // body starts at 124 and reading goes on until dados holds 174 bytes. If the client stops
    // earlier, the request is recorded with the shorter body.
    while (dados.size() - fimCabecalho - 4 < tamanho)
        if (!ler())
            break;
    pedido.corpo = dados.mid(fimCabecalho + 4, tamanho);
    // What came after this request (a pipelined next one) stays for the next turn.
    dados.remove(0, std::min(dados.size(), fimCabecalho + 4 + tamanho));

    RespostaHttp resposta;
    std::function<RespostaHttp(const PedidoHttp&)> gerador;
    bool roteirizada = false;
    {
        std::lock_guard<std::mutex> g(m_mutex);
        // Recorded before the answer goes out, so a client that has its answer finds its request
        // in pedidos().
        m_pedidos << pedido;
        if (!m_respostas.empty()) {
            resposta = m_respostas.front();
            m_respostas.pop_front();
            roteirizada = true;
        }
        // Copied under the lock but called outside it, so the generator may itself call responder
        // or pedidos without a deadlock.
        gerador = m_gerador;
    }
    if (!roteirizada && gerador)
        resposta = gerador(pedido);
    if (resposta.modo == RespostaHttp::Modo::Fechar)
        return false;
    if (resposta.modo == RespostaHttp::Modo::Silencio) {
        // Until the client gives up (its time-out) or the test ends.
        while (AguardarLeitura(fd, m_parar)) {
            // What the client still sends is read and dropped; the end of its connection makes
            // SSL_read return 0 or less.
            char bloco[1024];
            if (SSL_read(ssl, bloco, sizeof bloco) <= 0)
                break;
        }
        return false;
    }
    // For Parcial the default ten-byte body is announced as 110 bytes, so the client waits for 100
    // that never come.
    const qsizetype anunciado = resposta.corpo.size() + (resposta.modo == RespostaHttp::Modo::Parcial ? 100 : 0);
    QByteArray saida = "HTTP/1.1 " + QByteArray::number(resposta.status) + ' ' + resposta.motivo + "\r\n";
    if (!resposta.tipo.isEmpty())
        saida += "Content-Type: " + resposta.tipo + "\r\n";
    for (const QByteArray& linha : resposta.cabecalhos)
        saida += linha + "\r\n";
    // HTTP/1.1 keeps connections open by default, so the answer names the Connection header only
    // when closing.
    const bool manter = m_manter && resposta.modo == RespostaHttp::Modo::Normal
                        && pedido.cabecalho("Connection").compare("close", Qt::CaseInsensitive) != 0;
    saida += "Content-Length: " + QByteArray::number(anunciado) + (manter ? "\r\n\r\n" : "\r\nConnection: close\r\n\r\n")
             + resposta.corpo;
    SSL_write(ssl, saida.constData(), int(saida.size()));
    if (manter)
        return true;
    // Sends TLS's closing alert. Parcial goes without it, so the client sees a cut connection, not
    // an orderly end.
    if (resposta.modo == RespostaHttp::Modo::Normal)
        SSL_shutdown(ssl);
    return false;
}

// Without a user m_autorizacao stays empty and Atender checks no credentials. User "u" with
// password "s" gives "Basic dTpz". It is set before the thread starts because Atender reads it
// without the lock.
ProxyConnectTeste::ProxyConnectTeste(int portaDestino, const QByteArray& usuario, const QByteArray& senha)
    : m_destino(portaDestino)
{
    if (!usuario.isEmpty())
        m_autorizacao = "Basic " + (usuario + ':' + senha).toBase64();
    m_escuta = Escutar(m_porta);
    m_thread = std::thread([this] { Laco(); });
}

ProxyConnectTeste::~ProxyConnectTeste()
{
    m_parar = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_escuta >= 0)
        ::close(m_escuta);
}

QList<QByteArray> ProxyConnectTeste::pedidos() const
{
    std::lock_guard<std::mutex> g(m_mutex);
    return m_pedidos;
}

void ProxyConnectTeste::Laco()
{
    while (!m_parar && m_escuta >= 0) {
        pollfd p{m_escuta, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        const int fd = ::accept4(m_escuta, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        Atender(fd);
        ::close(fd);
    }
}

// Handles one client: reads the request head, refuses it with 405, 407 or 502, or opens the
// tunnel. The target named in the CONNECT line is not looked at.
void ProxyConnectTeste::Atender(int fd)
{
    QByteArray cabeca;
    while (!cabeca.contains("\r\n\r\n")) {
        if (!AguardarLeitura(fd, m_parar))
            return;
        char bloco[4096];
        const ssize_t n = ::recv(fd, bloco, sizeof bloco, 0);
        if (n <= 0)
            return;
        cabeca.append(bloco, n);
    }
    cabeca = cabeca.left(cabeca.indexOf("\r\n\r\n") + 4);
    {
        std::lock_guard<std::mutex> g(m_mutex);
        // Recorded before the checks, so refused requests appear in pedidos() too.
        m_pedidos << cabeca;
    }
    if (!cabeca.startsWith("CONNECT ")) {
        EnviarTudo(fd, "HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        return;
    }
    if (!m_autorizacao.isEmpty()) {
        bool autorizado = false;
        for (const QByteArray& linha : cabeca.split('\n')) {
            const QByteArray l = linha.trimmed();
            // The name is compared without case, the value exactly; 20 is the length of
            // "proxy-authorization:".
            if (l.toLower().startsWith("proxy-authorization:") && l.mid(20).trimmed() == m_autorizacao)
                autorizado = true;
        }
        if (!autorizado) {
            EnviarTudo(fd, "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"teste\"\r\n"
                           "Content-Length: 0\r\nConnection: close\r\n\r\n");
            return;
        }
    }
    // Connects before answering 200, while a failure can still be told as 502.
    const int destino = Conectar(m_destino);
    if (destino < 0) {
        EnviarTudo(fd, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        return;
    }
    EnviarTudo(fd, "HTTP/1.1 200 Connection established\r\n\r\n");
    // Entry 0 is the client and entry 1 the target, so 1 - i below is the opposite side.
    pollfd p[2] = {{fd, POLLIN, 0}, {destino, POLLIN, 0}};
    // Counts slices of 100 ms without traffic in a row: 200 of them, about 20 s, end the tunnel,
    // and data from either side starts the count again.
    for (int ociosos = 0; !m_parar && ociosos < 200;) {
        const int r = ::poll(p, 2, 100);
        if (r < 0)
            break;
        if (r == 0) {
            ++ociosos;
            continue;
        }
        ociosos = 0;
        bool fim = false;
        for (int i = 0; i < 2 && !fim; ++i) {
            // Hang-ups and errors go on to recv as well, which then reports the end.
            if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char bloco[16384];
            const ssize_t n = ::recv(p[i].fd, bloco, sizeof bloco, 0);
            // The end of either side ends the tunnel. n is tested first because QByteArray takes a
            // negative length as "up to the zero byte".
            fim = n <= 0 || !EnviarTudo(p[1 - i].fd, QByteArray(bloco, n));
        }
        if (fim)
            break;
    }
    ::close(destino);
}

}  // namespace testsupport
