// The HTTP client against loopback servers, plain and over TLS with a test CA: the redirects and the
// method each one is followed with, the relative and absolute locations, the refusal to step down
// from https, the character-set decisions, the error report with the token masked, the time-outs
// and the proxy of the environment.
#include "ServidorHttpPlano.h"

#include <ServidorHttpsTeste.h>
#include <VOZaHTTP.h>

#include <gtest/gtest.h>

#include <cstdlib>

using testsupport::RespostaHttp;

namespace {

RespostaHttp redirecionar(int status, const QByteArray& destino)
{
    RespostaHttp r;
    r.status = status;
    r.motivo = "Moved";
    r.tipo = "text/plain";
    r.corpo = "";
    r.cabecalhos = {"Location: " + destino};
    return r;
}

RespostaHttp texto(const QByteArray& corpo, const QByteArray& tipo = "text/plain")
{
    RespostaHttp r;
    r.tipo = tipo;
    r.corpo = corpo;
    return r;
}

QString Q(const char* s)
{
    return QString::fromUtf8(s);
}

// Sets an environment variable for one test and puts the old value back.
class Ambiente {
public:
    Ambiente(const char* nome, const char* valor) : m_nome(nome)
    {
        if (const char* v = std::getenv(nome))
            m_antigo = QByteArray(v), m_tinha = true;
        if (valor)
            ::setenv(nome, valor, 1);
        else
            ::unsetenv(nome);
    }
    ~Ambiente()
    {
        if (m_tinha)
            ::setenv(m_nome, m_antigo.constData(), 1);
        else
            ::unsetenv(m_nome);
    }

private:
    const char* m_nome;
    QByteArray m_antigo;
    bool m_tinha = false;
};

}  // namespace

// Each redirect code with the method and body of the request that follows it.
TEST(VOZaHTTP, RedirecionamentosEMetodos)
{
    const struct {
        int status;
        const char* metodoSeguinte;
    } casos[] = {{301, "GET"}, {302, "GET"}, {303, "GET"}, {307, "POST"}};
    for (const auto& c : casos) {
        ServidorHttpPlano s;
        s.responder(redirecionar(c.status, "/final"));
        s.responder(texto("ok"));
        TVOZaHTTP http;
        http.HTTPPost(s.url(QStringLiteral("/inicio")), "a=1");
        const auto pedidos = s.pedidos();
        ASSERT_EQ(pedidos.size(), 2) << c.status;
        EXPECT_EQ(pedidos[0].metodo, "POST");
        EXPECT_EQ(pedidos[0].corpo, "a=1");
        EXPECT_EQ(pedidos[1].metodo, c.metodoSeguinte) << c.status;
        EXPECT_EQ(pedidos[1].caminho, "/final") << c.status;
        // The client was cleared: the former body does not go again.
        EXPECT_TRUE(pedidos[1].corpo.isEmpty()) << c.status;
        EXPECT_EQ(http.URL(), s.url(QStringLiteral("/final")));
        EXPECT_EQ(http.RespHTTP(), QStringList{QStringLiteral("ok")});
    }
}

TEST(VOZaHTTP, LocalizacoesRelativasEAbsolutas)
{
    const struct {
        const char* atual;
        const char* location;
        const char* esperado;  // empty: not followed
    } casos[] = {
        {"http://h:1/dir/file", "next.csv;charset=x", "http://h:1/dir/next.csv"},
        {"http://h:1/dir/file?x=a/b", "next.csv", "http://h:1/dir/next.csv"},
        {"http://h:1", "next.csv", "http://h:1/next.csv"},
        {"http://h:1/dir/file", "/raiz/outro", "http://h:1/raiz/outro"},
        {"https://h:1/dir/file", "//outro:2/x", "https://outro:2/x"},
        {"https://h:1/dir/file", "www.ibpt.org/x", "https://www.ibpt.org/x"},
        {"http://h:1/a", "HTTPS://outro/x", "HTTPS://outro/x"},
        {"http://h:1/a", "  http://outro/x ; y", "http://outro/x"},
        {"https://h:1/a", "http://outro/x", ""},
        {"https://h:1/a", "//outro/x", "https://outro/x"},
        {"http://h:1/a", "ftp://outro/x", ""},
        {"http://h:1/a", "", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TVOZaHTTP::ResolverRedirecionamento(Q(c.atual), Q(c.location)), Q(c.esperado)) << c.location;
}

TEST(VOZaHTTP, RelativoEBarraPeloServidor)
{
    ServidorHttpPlano s;
    s.responder(redirecionar(302, "next.csv; x"));
    s.responder(redirecionar(302, "/raiz/fim"));
    // A header name in small letters, as every HTTP/2 answer has it, is followed all the same.
    RespostaHttp minusculas = redirecionar(301, "/ultimo");
    minusculas.cabecalhos = {"location: /ultimo"};
    s.responder(minusculas);
    s.responder(texto("fim"));
    TVOZaHTTP http;
    http.HTTPGet(s.url(QStringLiteral("/dir/file")));
    const auto pedidos = s.pedidos();
    ASSERT_EQ(pedidos.size(), 4);
    EXPECT_EQ(pedidos[1].caminho, "/dir/next.csv");
    EXPECT_EQ(pedidos[2].caminho, "/raiz/fim");
    EXPECT_EQ(pedidos[3].caminho, "/ultimo");
    EXPECT_EQ(http.RespHTTP(), QStringList{QStringLiteral("fim")});
}

// Eleven redirects are followed; the twelfth answer is the error, with its code.
TEST(VOZaHTTP, DecimoSegundoRedirecionamentoFalha)
{
    ServidorHttpPlano s;
    for (int i = 0; i < 12; ++i)
        s.responder(redirecionar(302, "/r" + QByteArray::number(i + 1)));
    s.responder(texto("nunca"));
    TVOZaHTTP http;
    try {
        http.HTTPGet(s.url(QStringLiteral("/r0")));
        FAIL() << "no error";
    } catch (const EVOZaHTTPError& e) {
        EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("Erro HTTP: 302 Moved\r\n"))) << e.mensagem().toStdString();
    }
    EXPECT_EQ(s.pedidos().size(), 12);
}

TEST(VOZaHTTP, HttpsVerificadoESemDescerParaHttp)
{
    const auto& certificados = testsupport::CertificadosHttps::doProcesso();
    testsupport::ServidorHttpsTeste s(testsupport::ServidorHttpsTeste::Cliente::QualquerUm);
    ServidorHttpPlano plano;
    s.responder(texto("seguro"));
    s.responder(redirecionar(302, plano.url(QStringLiteral("/aberto")).toUtf8()));

    TVOZaHTTP http;
    http.HTTPSend()->ArquivoCA = certificados.arquivo(QStringLiteral("ca.pem"));
    http.HTTPGet(s.url(QStringLiteral("/tabela")));
    EXPECT_EQ(http.RespHTTP(), QStringList{QStringLiteral("seguro")});

    try {
        http.HTTPGet(s.url(QStringLiteral("/api?token=segredo")));
        FAIL() << "followed down to http";
    } catch (const EVOZaHTTPError& e) {
        EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("Erro HTTP: 302"))) << e.mensagem().toStdString();
    }
    EXPECT_TRUE(plano.pedidos().isEmpty());

    // A chain the client does not trust is no answer at all.
    TVOZaHTTP estranho;
    estranho.HTTPSend()->ArquivoCA = certificados.arquivo(QStringLiteral("outra-ca.pem"));
    try {
        estranho.HTTPGet(s.url(QStringLiteral("/tabela")));
        FAIL() << "untrusted chain accepted";
    } catch (const EVOZaHTTPError& e) {
        EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("Erro HTTP: 0 \r\nSocket Error: 60 ")))
            << e.mensagem().toStdString();
    }
}

TEST(VOZaHTTP, ConjuntoDeCaracteres)
{
    const QByteArray utf8 = QStringLiteral("Açúcar").toUtf8();
    const QByteArray ansi = "A\xe7\xfa" "car";
    const struct {
        const char* nome;
        QByteArray tipo;
        QByteArray corpo;
        bool isUTF8;
        const char* esperado;
    } casos[] = {
        {"csv em utf-8 lido como ansi", "text/csv", utf8, false, "AÃ§Ãºcar"},
        {"csv ansi", "text/csv", ansi, false, "Açúcar"},
        {"tipo diz utf-8", "text/plain; Charset=UTF-8", utf8, false, "Açúcar"},
        {"IsUTF8", "text/csv", utf8, true, "Açúcar"},
        {"utf-8 inválido volta ao ansi", "text/plain; charset=utf-8", ansi, false, "Açúcar"},
        {"xhtml com encoding", "application/xhtml+xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + utf8, false,
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>Açúcar"},
        {"xhtml sem encoding", "application/xhtml+xml", "<x>" + utf8, false, "<x>AÃ§Ãºcar"},
        {"html com charset no head", "text/html", "<HEAD><meta charset=\"UTF-8\"></HEAD>" + utf8, false,
         "<HEAD><meta charset=\"UTF-8\"></HEAD>Açúcar"},
        {"html com charset fora do head", "text/html", "<head></head><meta charset=\"utf-8\">" + utf8, false,
         "<head></head><meta charset=\"utf-8\">AÃ§Ãºcar"},
    };
    for (const auto& c : casos) {
        ServidorHttpPlano s;
        s.responder(texto(c.corpo, c.tipo));
        TVOZaHTTP http;
        http.IsUTF8 = c.isUTF8;
        http.HTTPGet(s.url(QStringLiteral("/x")));
        EXPECT_EQ(http.RespHTTP().join(QLatin1Char('\n')), Q(c.esperado)) << c.nome;
    }
}

TEST(VOZaHTTP, ParseTextELinhas)
{
    ServidorHttpPlano s;
    s.responder(texto("a &amp; b &lt;c&gt; &quot;d&quot; &#39;e&apos;\r\nS&atilde;o Jo&atilde;o &Ccedil;&eacute;u &xyz;\r\n"));
    s.responder(texto("&amp;"));
    TVOZaHTTP http;
    http.ParseText = true;
    http.HTTPGet(s.url(QStringLiteral("/x")));
    EXPECT_EQ(http.RespHTTP(), (QStringList{Q("a & b <c> \"d\" 'e'"), Q("São João Çéu &xyz;")}));
    http.ParseText = false;
    http.HTTPGet(s.url(QStringLiteral("/x")));
    EXPECT_EQ(http.RespHTTP(), QStringList{QStringLiteral("&amp;")});
}

// The report names the code, the socket error and the URL (its token masked) and carries the reply
// cut in lines of 80, at most 20 of them; RespHTTP already holds the reply.
TEST(VOZaHTTP, TextoDoErroComTokenMascarado)
{
    ServidorHttpPlano s;
    RespostaHttp r = texto(QByteArray(2000, 'x'));
    r.status = 404;
    r.motivo = "Not Found";
    s.responder(r);
    TVOZaHTTP http;
    const QString url = s.url(QStringLiteral("/api/v1/produtos?token=ABC123&cnpj=1"));
    try {
        http.HTTPGet(url);
        FAIL() << "no error";
    } catch (const EVOZaHTTPError& e) {
        QStringList linhas;
        for (int i = 0; i < 20; ++i)
            linhas << QString(80, QLatin1Char('x'));
        EXPECT_EQ(e.mensagem(), QStringLiteral("Erro HTTP: 404 Not Found\r\nSocket Error: 0 \r\nURL: ") +
                                    s.url(QStringLiteral("/api/v1/produtos?token=****&cnpj=1")) +
                                    QStringLiteral("\r\n\r\nResposta HTTP:\r\n") + linhas.join(QLatin1String("\r\n")));
        EXPECT_FALSE(e.mensagem().contains(QLatin1String("ABC123")));
    }
    EXPECT_EQ(http.RespHTTP(), QStringList{QString(2000, QLatin1Char('x'))});
    // The request itself needs the token.
    EXPECT_EQ(s.pedidos().value(0).caminho, "/api/v1/produtos?token=ABC123&cnpj=1");
    EXPECT_EQ(TVOZaHTTP::MascararURL(QStringLiteral("http://u:senha@h/x?a=1&TOKEN=t")),
              QStringLiteral("http://u:****@h/x?a=1&TOKEN=****"));
}

TEST(VOZaHTTP, SemRespostaEAntesDeAbrir)
{
    ServidorHttpPlano s;
    s.responder(texto("desviado"));
    TVOZaHTTP http;
    QString visto;
    http.OnAntesAbrirHTTP = [&](QString& url) {
        visto = url;
        url = s.url(QStringLiteral("/desvio"));
    };
    http.HTTPGet(QStringLiteral("http://127.0.0.1:1/nada"));
    EXPECT_EQ(visto, QStringLiteral("http://127.0.0.1:1/nada"));
    EXPECT_EQ(s.pedidos().value(0).caminho, "/desvio");
    EXPECT_EQ(s.pedidos().value(0).cabecalho("Accept-Charset"), "utf-8;q=*;q=0.7");

    TVOZaHTTP direto;
    try {
        direto.HTTPGet(QStringLiteral("http://127.0.0.1:1/nada"));
        FAIL() << "no error";
    } catch (const EVOZaHTTPError& e) {
        EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("Erro HTTP: 0 \r\nSocket Error: 7 "))) << e.mensagem().toStdString();
    }
}

TEST(VOZaHTTP, TempoEsgotadoPorEtapa)
{
    TVOZaHTTP http;
    http.TimeOut = 0;
    ServidorHttpPlano s;
    s.responder(texto("ok"));
    http.HTTPGet(s.url(QStringLiteral("/x")));
    // The transport's own time-outs stay as they were.
    EXPECT_EQ(http.HTTPSend()->Timeout, 0);
    EXPECT_EQ(http.HTTPSend()->ConnectTimeout, 0);
    EXPECT_TRUE(http.HTTPSend()->InterPacketTimeOut);

    http.TimeOut = 1000;
    RespostaHttp mudo;
    mudo.modo = RespostaHttp::Modo::Silencio;
    s.responder(mudo);
    EXPECT_THROW(http.HTTPGet(s.url(QStringLiteral("/mudo"))), EVOZaHTTPError);
    for (int v : {http.HTTPSend()->Timeout, http.HTTPSend()->ConnectTimeout, http.HTTPSend()->SendTimeout,
                  http.HTTPSend()->SocksTimeout, http.HTTPSend()->HTTPTunnelTimeout})
        EXPECT_EQ(v, 1000);
    EXPECT_FALSE(http.HTTPSend()->InterPacketTimeOut);
}

TEST(VOZaHTTP, ProxyDoAmbiente)
{
    const struct {
        const char* http_proxy;
        const char* HTTP_PROXY;
        const char* host;
        const char* porta;
        const char* usuario;
        const char* senha;
    } casos[] = {
        {"http=A:8080;https=C:443", nullptr, "A", "8080", "", ""},
        {nullptr, "B:3128", "B", "3128", "", ""},
        {"http://joao:s%40nha@proxy.loja:8081/", nullptr, "proxy.loja", "8081", "joao", "s@nha"},
        {"semporta", nullptr, "semporta", "", "", ""},
        {nullptr, nullptr, "", "", "", ""},
    };
    for (const auto& c : casos) {
        Ambiente a("http_proxy", c.http_proxy);
        Ambiente b("HTTP_PROXY", c.HTTP_PROXY);
        TVOZaHTTP http;
        http.SetProxyHost(QStringLiteral("antigo"));
        http.LerConfiguracoesProxy();
        EXPECT_EQ(http.ProxyHost(), Q(c.host));
        EXPECT_EQ(http.ProxyPort(), Q(c.porta));
        EXPECT_EQ(http.ProxyUser(), Q(c.usuario));
        EXPECT_EQ(http.ProxyPass(), Q(c.senha));
    }

    // The request goes through the proxy read, and only through it.
    ServidorHttpPlano proxy;
    proxy.responder(texto("pelo proxy"));
    const QByteArray valor = "http://u:p@127.0.0.1:" + QByteArray::number(proxy.porta());
    Ambiente a("http_proxy", valor.constData());
    TVOZaHTTP http;
    http.LerConfiguracoesProxy();
    http.HTTPGet(QStringLiteral("http://tabela.invalid/x.csv"));
    EXPECT_EQ(http.RespHTTP(), QStringList{QStringLiteral("pelo proxy")});
    const auto pedido = proxy.pedidos().value(0);
    EXPECT_EQ(pedido.caminho, "http://tabela.invalid/x.csv");
    EXPECT_EQ(pedido.cabecalho("Proxy-Authorization"), "Basic " + QByteArray("u:p").toBase64());
}

TEST(VOZaHTTP, AjustaParamECabecalhos)
{
    EXPECT_EQ(TVOZaHTTP::AjustaParam(QStringLiteral("   ")), QString());
    EXPECT_EQ(TVOZaHTTP::AjustaParam(Q(" Pão & leite/1+1=2? #\"x\" ")),
              QStringLiteral("P%E3o%20%26%20leite%2F1%2B1%3D2%3F%20%23%22x%22"));
    EXPECT_EQ(TVOZaHTTP::AjustaParam(Q("a-b_c.d~e;[]^`{|}€ж")),
              QStringLiteral("a-b_c.d~e%3B%5B%5D%5E%60%7B%7C%7D%80%3F"));

    ServidorHttpPlano s;
    RespostaHttp r = texto("x");
    r.cabecalhos = {"X-Um: primeiro", "X-Um: segundo"};
    s.responder(r);
    TVOZaHTTP http;
    http.HTTPGet(s.url(QStringLiteral("/x")));
    EXPECT_EQ(http.GetHeaderValue(QStringLiteral("X-Um:")), QStringLiteral("primeiro"));
    EXPECT_EQ(http.GetHeaderValue(QStringLiteral("x-um:")), QString());
    EXPECT_EQ(http.GetHeaderValue(QStringLiteral("Nada:")), QString());
}

// The busy cursor is shown for the request and restored however it ends.
TEST(VOZaHTTP, CursorOcupadoRestauradoTambemNoErro)
{
    QStringList vistos;
    const TVOZaCursorOcupado anterior =
        DefinirCursorOcupadoHTTP([&](bool ocupado) { vistos << (ocupado ? QStringLiteral("ocupado") : QStringLiteral("livre")); });
    ServidorHttpPlano s;
    RespostaHttp erro = texto("x");
    erro.status = 500;
    s.responder(texto("ok"));
    s.responder(erro);
    TVOZaHTTP http;
    http.HTTPGet(s.url(QStringLiteral("/a")));
    EXPECT_THROW(http.HTTPGet(s.url(QStringLiteral("/b"))), EVOZaHTTPError);
    DefinirCursorOcupadoHTTP(anterior);
    EXPECT_EQ(vistos, (QStringList{QStringLiteral("ocupado"), QStringLiteral("livre"), QStringLiteral("ocupado"),
                                   QStringLiteral("livre")}));
}
