// The HTTPS transport against the loopback server: the SOAP post with its exact headers and body,
// the company certificate from the PFX bytes, the server's verification, the TLS versions, time-out,
// abort, HTTP errors and answers that are no answers, and the CONNECT proxy with its credentials.
#include <VOZaDFeException.h>
#include <VOZaDFeHttpOpenSSL.h>
#include <VOZaDFeOpenSSL.h>
#include <VOZaDFeSSL.h>

#include <PastaPrograma.h>
#include <ServidorHttpsTeste.h>

#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

using namespace testsupport;

namespace {

const QString kAcao = QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4/nfeStatusServicoNF");
const QString kEnvelope = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><soap12:Envelope><soap12:Body>"
                                         "<consStatServ>Cantina da Praça</consStatServ></soap12:Body></soap12:Envelope>");

QString Mensagem(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EVOZaDFeException& e) {
        return e.mensagem();
    }
    return QStringLiteral("(nada)");
}

QByteArray Ler(const QString& caminho)
{
    QFile f(caminho);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << caminho.toStdString();
    return f.readAll();
}

class VOZaDFeHttpOpenSSL : public ::testing::Test {
protected:
    void SetUp() override
    {
        const CertificadosHttps& c = CertificadosHttps::doProcesso();
        ssl.SetSSLCryptLib(cryOpenSSL);
        ssl.SetSSLHttpLib(httpOpenSSL);
        // Bytes only: the company certificate never needs a file.
        ssl.SetDadosPFX(Ler(c.arquivo(QStringLiteral("cliente.pfx"))));
        ssl.SetSenha(CertificadosHttps::senhaPFX());
        ssl.SetArquivoCAServidor(c.arquivo(QStringLiteral("ca.pem")));
        ssl.SetTimeOut(20000);
    }
    QString Enviar(const QString& url, const QString& acao = kAcao)
    {
        return ssl.Enviar(kEnvelope, url, acao);
    }
    TDFeSSL ssl;
};

}  // namespace

TEST(VOZaDFeHttpOpenSSLNome, UserAgentDoPrograma)
{
    EXPECT_EQ(TDFeHttpOpenSSL::UserAgent(), QStringLiteral("Kestrunova/") + plat::VersaoExecutavel());
}

TEST_F(VOZaDFeHttpOpenSSL, IdaEVoltaComCabecalhosECorpoExatos)
{
    ServidorHttpsTeste servidor;
    RespostaHttp r;
    r.corpo = QStringLiteral("<retConsStatServ>Serviço em Operação</retConsStatServ>").toUtf8();
    servidor.responder(r);
    // The answer's bytes come back as they were, one per character.
    EXPECT_EQ(Enviar(servidor.url()).toLatin1(), r.corpo);
    EXPECT_EQ(ssl.HTTPResultCode(), 200);
    EXPECT_EQ(ssl.InternalErrorCode(), 0);

    const QList<PedidoHttp> pedidos = servidor.pedidos();
    ASSERT_EQ(pedidos.size(), 1);
    const PedidoHttp& p = pedidos.first();
    EXPECT_EQ(p.metodo, "POST");
    EXPECT_EQ(p.caminho, "/ws");
    EXPECT_EQ(p.versao, "HTTP/1.1");
    const QByteArray corpo = kEnvelope.toUtf8();
    const QList<QPair<QByteArray, QByteArray>> esperados = {
        {"Host", "127.0.0.1:" + QByteArray::number(servidor.porta())},
        {"User-Agent", "Kestrunova/" + plat::VersaoExecutavel().toLatin1()},
        {"Accept", "*/*"},
        {"Content-Type", "application/soap+xml; charset=utf-8"},
        {"SOAPAction", '"' + kAcao.toLatin1() + '"'},
        {"Content-Length", QByteArray::number(corpo.size())},
    };
    EXPECT_EQ(p.cabecalhos, esperados);
    EXPECT_EQ(p.corpo, corpo);
    EXPECT_TRUE(p.certificadoCliente.contains(QStringLiteral("CN=EMPRESA TESTE LTDA:11222333000181")))
        << p.certificadoCliente.toStdString();
    // LT_all: the best both sides have.
    EXPECT_EQ(p.protocoloTLS, QStringLiteral("TLSv1.3"));

    // No action, no header; the given type as it is.
    EXPECT_EQ(ssl.Enviar(kEnvelope, servidor.url(QStringLiteral("/ws?wsdl")), QString(), QStringLiteral("text/xml")),
              QStringLiteral("<retorno/>"));
    const PedidoHttp segundo = servidor.pedidos().last();
    EXPECT_EQ(segundo.caminho, "/ws?wsdl");
    EXPECT_FALSE(segundo.temCabecalho("SOAPAction"));
    EXPECT_EQ(segundo.cabecalho("Content-Type"), "text/xml");
}

TEST_F(VOZaDFeHttpOpenSSL, NaThreadDeEnvioComOMesmoTransporte)
{
    ServidorHttpsTeste servidor;
    ssl.SetTimeOutPorThread(true);
    EXPECT_EQ(Enviar(servidor.url()), QStringLiteral("<retorno/>"));
    ASSERT_EQ(servidor.pedidos().size(), 1);
    EXPECT_EQ(servidor.pedidos().first().corpo, kEnvelope.toUtf8());
}

// Each operation makes its own facade: the connection to a server that keeps it serves the next
// one, with the same certificate only, and a server that drops it is connected to again.
TEST_F(VOZaDFeHttpOpenSSL, ConexaoMantidaEntreOperacoes)
{
    // Takes any client certificate, the ended one too.
    ServidorHttpsTeste servidor(ServidorHttpsTeste::Cliente::QualquerUm);
    servidor.manterConexoes(true);
    const CertificadosHttps& c = CertificadosHttps::doProcesso();
    auto facade = [&](const QString& pfx) {
        auto f = std::make_unique<TDFeSSL>();
        f->SetSSLCryptLib(cryOpenSSL);
        f->SetSSLHttpLib(httpOpenSSL);
        f->SetDadosPFX(Ler(c.arquivo(pfx)));
        f->SetSenha(CertificadosHttps::senhaPFX());
        f->SetArquivoCAServidor(c.arquivo(QStringLiteral("ca.pem")));
        f->SetTimeOut(20000);
        return f;
    };
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(facade(QStringLiteral("cliente.pfx"))->Enviar(kEnvelope, servidor.url(), kAcao), QStringLiteral("<retorno/>"));
    EXPECT_EQ(servidor.conexoes(), 1);
    ASSERT_EQ(servidor.pedidos().size(), 3);
    for (const PedidoHttp& p : servidor.pedidos())
        EXPECT_EQ(p.corpo, kEnvelope.toUtf8());

    // Another certificate is another connection: the kept one was made with the first.
    EXPECT_EQ(facade(QStringLiteral("vencido.pfx"))->Enviar(kEnvelope, servidor.url(), kAcao), QStringLiteral("<retorno/>"));
    EXPECT_EQ(servidor.conexoes(), 2);
    EXPECT_EQ(servidor.pedidos().size(), 4);
    EXPECT_TRUE(servidor.pedidos().last().certificadoCliente.contains(QStringLiteral("VENCIDA")))
        << servidor.pedidos().last().certificadoCliente.toStdString();

    // A server that closed the kept connection meanwhile is connected to again, the request sent once.
    servidor.manterConexoes(false);
    EXPECT_EQ(Enviar(servidor.url()), QStringLiteral("<retorno/>"));
    EXPECT_EQ(Enviar(servidor.url()), QStringLiteral("<retorno/>"));
    EXPECT_EQ(servidor.pedidos().size(), 6);
    EXPECT_EQ(servidor.conexoes(), 4);
}

TEST_F(VOZaDFeHttpOpenSSL, ServidorNaoConfiavelOuSemCertificadoDoClienteNadaRecebe)
{
    const CertificadosHttps& c = CertificadosHttps::doProcesso();
    struct Caso {
        const char* nome;
        std::function<void(TDFeSSL&)> configurar;
        int erroInterno;
        bool servidorRecusou;
    } casos[] = {
        // Another authority, or the system's store, which knows nothing of the test CA.
        {"outra CA", [&](TDFeSSL& s) { s.SetArquivoCAServidor(c.arquivo(QStringLiteral("outra-ca.pem"))); }, 60, false},
        {"loja do sistema", [](TDFeSSL& s) { s.SetArquivoCAServidor(QString()); }, 60, false},
        {"sem certificado do cliente", [](TDFeSSL& s) { s.SetUseCertificateHTTP(false); }, 56, true},
    };
    for (const Caso& caso : casos) {
        ServidorHttpsTeste servidor;
        TDFeSSL outro;
        outro.SetSSLCryptLib(cryOpenSSL);
        outro.SetSSLHttpLib(httpOpenSSL);
        outro.SetDadosPFX(ssl.DadosPFX());
        outro.SetSenha(CertificadosHttps::senhaPFX());
        outro.SetArquivoCAServidor(c.arquivo(QStringLiteral("ca.pem")));
        caso.configurar(outro);
        const QString m = Mensagem([&] { outro.Enviar(kEnvelope, servidor.url(), kAcao); });
        // Under TLS 1.3 the server refuses after the client's handshake ended: the client learns it
        // sending or receiving, whichever comes first.
        const int interno = outro.InternalErrorCode();
        if (caso.erroInterno == 56)
            EXPECT_TRUE(interno == 55 || interno == 56) << caso.nome << ": " << interno;
        else
            EXPECT_EQ(interno, caso.erroInterno) << caso.nome;
        const QString inicio = QStringLiteral("Erro Interno: %1\r\nErro HTTP: 0\r\nURL: %2\r\n")
                                   .arg(interno)
                                   .arg(servidor.url());
        EXPECT_TRUE(m.startsWith(inicio)) << caso.nome << ": " << m.toStdString();
        EXPECT_GT(m.size(), inicio.size()) << caso.nome;
        EXPECT_TRUE(servidor.pedidos().isEmpty()) << caso.nome;
        if (caso.servidorRecusou) {
            // The server's thread records its refusal after the client already has its error: on a
            // busy machine it may come a moment later.
            for (int i = 0; i < 200 && servidor.falhasTLS().isEmpty(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            ASSERT_FALSE(servidor.falhasTLS().isEmpty()) << caso.nome;
            EXPECT_TRUE(servidor.falhasTLS().first().contains(QStringLiteral("certificate"))) << caso.nome;
        }
    }
}

TEST_F(VOZaDFeHttpOpenSSL, TempoEsgotadoEAbortoDeOutraThread)
{
    ServidorHttpsTeste servidor;
    RespostaHttp silencio;
    silencio.modo = RespostaHttp::Modo::Silencio;
    servidor.responder(silencio);
    // The limit covers the TLS handshake too: long enough for a loaded machine to reach the request,
    // so the time-out is the silent answer's and not the handshake's.
    ssl.SetTimeOut(2000);
    const QString m = Mensagem([&] { Enviar(servidor.url()); });
    EXPECT_TRUE(m.startsWith(QStringLiteral("Erro Interno: 28\r\nErro HTTP: 0\r\nURL: ") + servidor.url() + QStringLiteral("\r\n")))
        << m.toStdString();
    EXPECT_TRUE(m.contains(QStringLiteral("timed out"))) << m.toStdString();
    EXPECT_EQ(servidor.pedidos().size(), 1);

    // No time-out: only the abort ends the wait.
    servidor.responder(silencio);
    ssl.SetTimeOut(0);
    TDFeSSLHttpClass& http = ssl.SSLHttpClass();
    std::thread abortar([&] {
        for (int i = 0; i < 2000 && servidor.pedidos().size() < 2; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        http.Abortar();
    });
    const QString abortado = Mensagem([&] { Enviar(servidor.url()); });
    abortar.join();
    EXPECT_TRUE(abortado.startsWith(QStringLiteral("Erro Interno: 42\r\n"))) << abortado.toStdString();
}

TEST_F(VOZaDFeHttpOpenSSL, ErrosHttpERespostasQueNaoSaoResposta)
{
    const QByteArray falhaSoap =
        "<soap12:Envelope xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body><soap12:Fault>"
        "<soap12:Code><soap12:Value>soap12:Receiver</soap12:Value></soap12:Code>"
        "<soap12:Reason><soap12:Text xml:lang=\"pt\">Serviço indisponível</soap12:Text></soap12:Reason>"
        "</soap12:Fault></soap12:Body></soap12:Envelope>";
    struct Caso {
        int status;
        QByteArray motivo;
        QByteArray corpo;
        RespostaHttp::Modo modo;
        int erroInterno;
        int erroHttp;
        QString final;
    } casos[] = {
        {500, "Internal Server Error", falhaSoap, RespostaHttp::Modo::Normal, 0, 500,
         QStringLiteral("HTTP/1.1 500 Internal Server Error\r\nServiço indisponível")},
        {404, "Not Found", "<html>nada</html>", RespostaHttp::Modo::Normal, 0, 404, QStringLiteral("HTTP/1.1 404 Not Found")},
        {302, "Found", "", RespostaHttp::Modo::Normal, 0, 302, QStringLiteral("HTTP/1.1 302 Found")},
        {200, "OK", "", RespostaHttp::Modo::Normal, 0, 200, QStringLiteral("Resposta vazia do servidor")},
        {200, "OK", "<retorno>pela metade", RespostaHttp::Modo::Parcial, 18, 200, QString()},
    };
    for (const Caso& caso : casos) {
        ServidorHttpsTeste servidor;
        RespostaHttp r;
        r.status = caso.status;
        r.motivo = caso.motivo;
        r.corpo = caso.corpo;
        r.modo = caso.modo;
        servidor.responder(r);
        const QString m = Mensagem([&] { Enviar(servidor.url()); });
        const QString inicio = QStringLiteral("Erro Interno: %1\r\nErro HTTP: %2\r\nURL: %3\r\n")
                                   .arg(caso.erroInterno)
                                   .arg(caso.erroHttp)
                                   .arg(servidor.url());
        if (caso.final.isEmpty())
            EXPECT_TRUE(m.startsWith(inicio) && m.size() > inicio.size()) << caso.status << ": " << m.toStdString();
        else
            EXPECT_EQ(m, inicio + caso.final) << caso.status;
        EXPECT_EQ(ssl.HTTPResultCode(), caso.erroHttp);
        EXPECT_EQ(ssl.InternalErrorCode(), caso.erroInterno);
    }
}

TEST_F(VOZaDFeHttpOpenSSL, VersoesDoTLS)
{
    ServidorHttpsTeste servidor;
    for (TSSLType tipo : {LT_SSHv2, LT_SSLv2, LT_SSLv3}) {
        ssl.SetSSLType(tipo);
        const QString nome = tipo == LT_SSHv2 ? QStringLiteral("LT_SSHv2")
                             : tipo == LT_SSLv2 ? QStringLiteral("LT_SSLv2")
                                                : QStringLiteral("LT_SSLv3");
        EXPECT_EQ(Mensagem([&] { Enviar(servidor.url()); }),
                  TDFeHttpOpenSSL::VersaoBibliotecaTLS() + QStringLiteral(", não suporta ") + nome);
    }
    EXPECT_TRUE(TDFeHttpOpenSSL::VersaoBibliotecaTLS().startsWith(QStringLiteral("OpenSSL/")));
    // The old versions: refused by this OpenSSL, or by the server, which wants 1.2 or later; never
    // quietly raised to another version.
    for (TSSLType tipo : {LT_TLSv1, LT_TLSv1_1}) {
        ssl.SetSSLType(tipo);
        const QString m = Mensagem([&] { Enviar(servidor.url()); });
        const QString nome = tipo == LT_TLSv1 ? QStringLiteral("LT_TLSv1") : QStringLiteral("LT_TLSv1_1");
        EXPECT_TRUE(m == TDFeHttpOpenSSL::VersaoBibliotecaTLS() + QStringLiteral(", não suporta ") + nome
                    || m.startsWith(QStringLiteral("Erro Interno: 35\r\n")))
            << m.toStdString();
    }
    EXPECT_TRUE(servidor.pedidos().isEmpty());
    ssl.SetSSLType(LT_TLSv1_2);
    Enviar(servidor.url());
    ssl.SetSSLType(LT_all);
    Enviar(servidor.url());
    const QList<PedidoHttp> pedidos = servidor.pedidos();
    ASSERT_EQ(pedidos.size(), 2);
    EXPECT_EQ(pedidos.at(0).protocoloTLS, QStringLiteral("TLSv1.2"));
    EXPECT_EQ(pedidos.at(1).protocoloTLS, QStringLiteral("TLSv1.3"));
}

TEST_F(VOZaDFeHttpOpenSSL, ValoresDeCabecalhoComQuebraNadaEnviam)
{
    ServidorHttpsTeste servidor;
    const QString m = Mensagem([&] { Enviar(servidor.url(), kAcao + QStringLiteral("\r\nX-Injetado: 1")); });
    EXPECT_EQ(m, QStringLiteral("SoapAction ou MimeType com caracteres de controle: nada foi enviado"));
    EXPECT_TRUE(servidor.pedidos().isEmpty());
}

TEST_F(VOZaDFeHttpOpenSSL, ProxyConnectComCredenciaisForaDaUrl)
{
    ServidorHttpsTeste servidor;
    const QByteArray usuario = "usuario.proxy";
    const QByteArray senha = "s3nha:Proxy@1";
    ProxyConnectTeste proxy(servidor.porta(), usuario, senha);
    ssl.SetProxyHost(QStringLiteral("127.0.0.1"));
    ssl.SetProxyPort(QString::number(proxy.porta()));
    ssl.SetProxyUser(QString::fromLatin1(usuario));
    ssl.SetProxyPass(QString::fromLatin1(senha));

    // The port goes with the host when it is not the scheme's; 443 is left out.
    Enviar(QStringLiteral("https://sefaz.teste:8443/ws"));
    Enviar(QStringLiteral("https://sefaz.teste/ws"));
    const QList<PedidoHttp> pedidos = servidor.pedidos();
    ASSERT_EQ(pedidos.size(), 2);
    EXPECT_EQ(pedidos.at(0).cabecalho("Host"), "sefaz.teste:8443");
    EXPECT_EQ(pedidos.at(1).cabecalho("Host"), "sefaz.teste");
    const QList<QByteArray> tuneis = proxy.pedidos();
    ASSERT_EQ(tuneis.size(), 2);
    EXPECT_TRUE(tuneis.at(0).startsWith("CONNECT sefaz.teste:8443 HTTP/1.1\r\n")) << tuneis.at(0).toStdString();
    EXPECT_TRUE(tuneis.at(1).startsWith("CONNECT sefaz.teste:443 HTTP/1.1\r\n")) << tuneis.at(1).toStdString();
    for (const QByteArray& t : tuneis) {
        EXPECT_TRUE(t.contains("Proxy-Authorization: Basic " + (usuario + ':' + senha).toBase64()));
        // Only in that header: never in the request line.
        EXPECT_FALSE(t.left(t.indexOf("\r\n")).contains(usuario));
    }
    // The tunnel's host is the server's business only; the server never sees the credentials.
    for (const PedidoHttp& p : pedidos)
        EXPECT_FALSE(p.temCabecalho("Proxy-Authorization"));

    ssl.SetProxyPass(QStringLiteral("errada"));
    const QString m = Mensagem([&] { Enviar(QStringLiteral("https://sefaz.teste:8443/ws")); });
    EXPECT_TRUE(m.startsWith(QStringLiteral("Erro Interno: 56\r\nErro HTTP: 407\r\nURL: https://sefaz.teste:8443/ws\r\n"))
                || m.startsWith(QStringLiteral("Erro Interno: 97\r\nErro HTTP: 407\r\nURL: https://sefaz.teste:8443/ws\r\n")))
        << m.toStdString();
    EXPECT_FALSE(m.contains(QString::fromLatin1(usuario)));
    EXPECT_FALSE(m.contains(QStringLiteral("errada")));
    EXPECT_EQ(servidor.pedidos().size(), 2);
}

// A plain address in the service table sends nothing; an answer past the limit is refused whole, and
// one at the limit still arrives.
TEST_F(VOZaDFeHttpOpenSSL, SoHttpsERespostaAteOLimite)
{
    ServidorHttpsTeste servidor;
    const QString plano = QStringLiteral("http://127.0.0.1:%1/ws").arg(servidor.porta());
    EXPECT_EQ(Mensagem([&] { Enviar(plano); }),
              QStringLiteral("O endereço do serviço não usa HTTPS: nada foi enviado.\r\nURL: ") + plano);
    EXPECT_TRUE(servidor.pedidos().isEmpty());

    EXPECT_EQ(ssl.TamanhoMaximoResposta(), 8 * 1024 * 1024);
    ssl.SetTamanhoMaximoResposta(4096);
    RespostaHttp grande;
    grande.corpo = "<retorno>" + QByteArray(5000, 'x') + "</retorno>";
    servidor.responder(grande);
    const QString m = Mensagem([&] { Enviar(servidor.url()); });
    EXPECT_TRUE(m.endsWith(QStringLiteral("Resposta do servidor maior que o limite de 4096 bytes: recusada."))) << m.toStdString();
    RespostaHttp noLimite;
    noLimite.corpo = QByteArray(4096, 'y');
    servidor.responder(noLimite);
    EXPECT_EQ(Enviar(servidor.url()).toLatin1(), noLimite.corpo);
}
