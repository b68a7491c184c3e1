// The web-service call base: the steps and their messages, the SOAP 1.2 envelope as the loopback
// HTTPS server receives it, the expired certificate, OnTransmit and OnTransmitError, the MF-e
// Integrador's answers, and the saved request and answer files with their names, contents,
// permissions and masking.
#include <CaminhosTeste.h>
#include <VOZaDFe.h>
#include <VOZaDFeException.h>
#include <VOZaDFeWebService.h>

#include <Relogio.h>
#include <RespondedorTeste.h>
#include <ServidorHttpsTeste.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <QRegularExpression>

#include <functional>
#include <random>

using namespace testsupport;

namespace {

const QString kServico = QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4");
const QString kAcao = kServico + QStringLiteral("/nfeStatusServicoNF");
const QString kDados = QStringLiteral("<consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
                                      "<tpAmb>2</tpAmb><cUF>35</cUF><xServ>STATUS</xServ></consStatServ>");
// The envelope is compared character by character, so the order of these three declarations is
// part of what is expected.
const QString kAtributos = QStringLiteral("xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                          "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                                          "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"");

// Turns a call that should fail into a text to compare. A call that throws nothing gives "(nada)",
// which no expected message equals, and an exception of another type is not caught and fails the
// test.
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
    // An EXPECT, because the ASSERT macros return without a value and cannot be used in a function
    // that returns one. After a failed open the result is empty, so the caller's comparison fails
    // too.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << caminho.toStdString();
    return f.readAll();
}

QByteArray Fixture(const char* nome) { return Ler(CaminhoTeste("/dados/") + QLatin1String(nome)); }

// A status service as the NF-e services will be: every step the base leaves to them.
class ServicoTeste : public TDFeWebService {
public:
    using TDFeWebService::TDFeWebService;
    // This name appears in the "Inicio" log line and in the messages about missing steps, so the
    // expected texts depend on it.
    QString NomeClasse() const override { return QStringLiteral("TServicoTeste"); }

    // Each test sets these before Executar; the overrides below copy them into the base's own
    // fields when the base asks for that step. The defaults make a complete call except for the
    // URL, which the test must give.
    QString url, servico = kServico, acao = kAcao, dados = kDados, arqEnv, arqResp;
    bool semCabecalho = false;
    bool mascararCsc = false;
    // These counters show which steps ran. They are not reset between calls on the same object, so
    // a second Executar adds to them.
    int tratadas = 0;
    int finalizados = 0;

protected:
    void DefinirURL() override { FpURL = url; }
    void DefinirServicoEAction() override
    {
        FpServico = servico;
        FpSoapAction = acao;
    }
    // Clearing the header element here is early enough for the envelope to be built without a
    // header, as the second call of the SOAP 1.2 test shows.
    void DefinirDadosMsg() override
    {
        FpVersaoServico = QStringLiteral("4.00");
        FpDadosMsg = dados;
        FpArqEnv = arqEnv;
        FpArqResp = arqResp;
        if (semCabecalho)
            FpHeaderElement.clear();
    }
    QString GerarVersaoDadosSoap() override { return QStringLiteral("<versaoDados>4.00</versaoDados>"); }
    bool TratarResposta() override
    {
        // Counted before the check for an empty answer, which throws, so a test can tell an answer
        // that was refused from one that never got here.
        ++tratadas;
        FpRetWS = FpRetornoWS;
        VerificarSemResposta();
        return true;
    }
    void FinalizarServico() override { ++finalizados; }
    QString MascararArquivo(const QString& conteudo) const override
    {
        // The base hands over the text about to be saved and writes what comes back, so masking
        // here changes the files and neither the request sent nor the answer kept in memory.
        return mascararCsc ? MascararElemento(conteudo, QStringLiteral("codigoCsc")) : conteudo;
    }
};

// The Integrador as its exchange folders would answer: the lines scripted, the request kept.
class IntegradorFalso : public TVOZaIntegradorBase {
public:
    // Only the parameters are cleared. The scripted answers and the record of what was sent must
    // survive, since the tests read them after several calls.
    void Clear() override { m_parametros.clear(); }
    QStringList& Parametros() override { return m_parametros; }
    QString Enviar(bool adicionarNumeroSessao) override
    {
        // The parameters are copied at the moment of sending, because the next Clear empties the
        // list they came from. The same scripted lines are given twice: joined by "|" as the
        // result, and as a list through Respostas.
        enviados << m_parametros;
        comNumeroSessao << adicionarNumeroSessao;
        return respostas.join(QLatin1Char('|'));
    }
    const QStringList& Respostas() const override { return respostas; }

    QStringList respostas;
    QList<QStringList> enviados;
    QList<bool> comNumeroSessao;

private:
    QStringList m_parametros;
};

// Gives each test its own component, folder, log and clock. The certificate and CA are those the
// loopback server works with, so a test only has to start the server and give its URL.
class VOZaDFeWebService : public ::testing::Test {
protected:
    void SetUp() override
    {
        const CertificadosHttps& c = CertificadosHttps::doProcesso();
        TConfiguracoes& conf = dfe.Configuracoes();
        conf.Geral().SetSSLLib(libOpenSSL);
        conf.Certificados().SetArquivoPFX(c.arquivo(QStringLiteral("cliente.pfx")));
        conf.Certificados().SetSenha(CertificadosHttps::senhaPFX());
        conf.WebServices().SetArquivoCA(c.arquivo(QStringLiteral("ca.pem")));
        conf.WebServices().SetTimeOut(20000);
        // Saved files go to a temporary folder that is removed with the fixture. Saving is off at
        // first, so a test that looks at files has to turn it on and sees only its own.
        conf.Arquivos().SetPathSalvar(pasta.path());
        conf.Geral().Salvar = false;
        // Every line is kept, but only "ERRO: " lines can be marked as handled, and only when the
        // test sets tratarErros. That mark is what makes Executar return false instead of
        // throwing.
        dfe.OnGerarLog = [this](const QString& linha, bool& tratado) {
            log << linha;
            tratado = tratarErros && linha.startsWith(QStringLiteral("ERRO: "));
        };
        // File names carry the current moment, so the clock is fixed at 2026-12-17 10:00:00 and
        // moves only when a test sets it.
        plat::DefinirRelogio(&relogio);
    }
    // The clock in use is a member of this fixture; left in place, the pointer would outlive it
    // and reach the next test.
    void TearDown() override { plat::DefinirRelogio(nullptr); }

    QStringList Arquivos() const { return QDir(pasta.path()).entryList(QDir::Files, QDir::Name); }

    plat::RelogioManual relogio{QDateTime(QDate(2026, 12, 17), QTime(10, 0, 0))};
    QTemporaryDir pasta;
    TVOZaDFe dfe;
    QStringList log;
    bool tratarErros = false;
};

// Written as one line without blanks between elements, because the request body is compared with
// it byte for byte. The header has the service's namespace, as the body has, and is left out whole
// when not wanted.
QString EnvelopeEsperado(const QString& dados, bool comCabecalho = true)
{
    QString r = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><soap12:Envelope ") + kAtributos + QLatin1Char('>');
    if (comCabecalho)
        r += QStringLiteral("<soap12:Header><nfeCabecMsg xmlns=\"") + kServico
             + QStringLiteral("\"><cUF>35</cUF><versaoDados>4.00</versaoDados></nfeCabecMsg></soap12:Header>");
    r += QStringLiteral("<soap12:Body><nfeDadosMsg xmlns=\"") + kServico + QStringLiteral("\">") + dados
         + QStringLiteral("</nfeDadosMsg></soap12:Body></soap12:Envelope>");
    return r;
}

}  // namespace

TEST_F(VOZaDFeWebService, ValoresDeCriacao)
{
    ServicoTeste ws(dfe);
    EXPECT_EQ(ws.SoapVersion(), QStringLiteral("soap12"));
    EXPECT_EQ(ws.HeaderElement(), QStringLiteral("nfeCabecMsg"));
    EXPECT_EQ(ws.BodyElement(), QStringLiteral("nfeDadosMsg"));
    EXPECT_EQ(ws.SoapEnvelopeAtributtes(), kAtributos);
    // Nothing is filled in by the constructor beyond the four values above; the rest is empty
    // until Executar runs the steps.
    for (const QString* v : {&ws.URL(), &ws.Servico(), &ws.SoapAction(), &ws.MimeType(), &ws.VersaoServico(), &ws.CabMsg(),
                             &ws.DadosMsg(), &ws.RetornoWS(), &ws.RetWS(), &ws.Msg(), &ws.ArqEnv(), &ws.ArqResp()})
        EXPECT_TRUE(v->isEmpty());
}

TEST_F(VOZaDFeWebService, IdaEVoltaComOEnvelopeSoap12Exato)
{
    ServidorHttpsTeste servidor;
    RespostaHttp r;
    r.corpo = QStringLiteral("<retConsStatServ><xMotivo>Serviço em Operação</xMotivo></retConsStatServ>").toUtf8();
    servidor.responder(r);
    ServicoTeste ws(dfe);
    ws.url = servidor.url();
    ASSERT_TRUE(ws.Executar());
    EXPECT_EQ(ws.tratadas, 1);
    EXPECT_EQ(ws.finalizados, 1);
    // The answer is kept with one character for each byte received and is not decoded from UTF-8:
    // "ç" arrives as C3 A7 and takes two characters. That is why toLatin1 gives back the exact
    // body.
    EXPECT_EQ(ws.RetornoWS().toLatin1(), r.corpo);
    EXPECT_EQ(ws.EnvelopeSoap(), EnvelopeEsperado(kDados));
    ASSERT_EQ(servidor.pedidos().size(), 1);
    const PedidoHttp p = servidor.pedidos().first();
    EXPECT_EQ(p.corpo, EnvelopeEsperado(kDados).toUtf8());
    // The action goes out between double quotes, although the service gives it without them.
    EXPECT_EQ(p.cabecalho("SOAPAction"), '"' + kAcao.toUtf8() + '"');
    EXPECT_EQ(p.cabecalho("Content-Type"), "application/soap+xml; charset=utf-8");
    EXPECT_TRUE(p.certificadoCliente.contains(QStringLiteral("EMPRESA TESTE LTDA")));
    EXPECT_EQ(log.value(0), QStringLiteral("Inicio TServicoTeste"));

    // "*" asks for no SOAP action; without a header element the envelope has none.
    ServicoTeste semAcao(dfe);
    semAcao.url = servidor.url();
    semAcao.acao = QStringLiteral("*");
    semAcao.semCabecalho = true;
    ASSERT_TRUE(semAcao.Executar());
    // The "*" is turned into an empty action, so it reaches neither the header nor the property.
    EXPECT_TRUE(semAcao.SoapAction().isEmpty());
    const PedidoHttp segundo = servidor.pedidos().last();
    EXPECT_FALSE(segundo.temCabecalho("SOAPAction"));
    EXPECT_EQ(segundo.corpo, EnvelopeEsperado(kDados, false).toUtf8());
}

TEST_F(VOZaDFeWebService, PassosQueFaltamNadaEnviam)
{
    ServidorHttpsTeste servidor;
    struct Caso {
        std::function<void(ServicoTeste&)> configurar;
        QString mensagem;
    } casos[] = {
        {[](ServicoTeste& s) { s.acao.clear(); }, QStringLiteral("SoapAction não definido para: TServicoTeste")},
        {[](ServicoTeste& s) { s.servico.clear(); }, QStringLiteral("Servico não definido para: TServicoTeste")},
        {[](ServicoTeste& s) { s.url.clear(); }, QStringLiteral("URL não definida para: TServicoTeste")},
    };
    for (const Caso& caso : casos) {
        ServicoTeste ws(dfe);
        // The URL is set before the case's own change, so the last case can take it away again.
        // Each case removes one thing and leaves the rest complete, so the message can only be
        // about that one.
        ws.url = servidor.url();
        caso.configurar(ws);
        // Emptied for each case, so that log.last() cannot be a line left by the one before.
        log.clear();
        EXPECT_EQ(Mensagem([&] { ws.Executar(); }), caso.mensagem);
        EXPECT_EQ(log.last(), QStringLiteral("ERRO: ") + caso.mensagem);
    }
    // The base alone stops at its first step left open, and the message names both the step and
    // the class.
    TDFeWebService base(dfe);
    EXPECT_EQ(Mensagem([&] { base.Executar(); }), QStringLiteral("DefinirURL não implementado para: TDFeWebService"));
    // The steps are checked before any connection is used, so not one of the four calls reached
    // the server.
    EXPECT_TRUE(servidor.pedidos().isEmpty());
}

TEST_F(VOZaDFeWebService, ErroDeTransporteTratadoPeloLogDevolveFalso)
{
    ServidorHttpsTeste servidor;
    RespostaHttp falha;
    falha.status = 500;
    falha.motivo = "Internal Server Error";
    servidor.responder(falha);
    ServicoTeste ws(dfe);
    ws.url = servidor.url();
    // The message starts with the internal error, then the HTTP status and the URL, parted by CR
    // LF. The internal error is 0 because the exchange itself worked and only the status tells of
    // the failure.
    EXPECT_TRUE(Mensagem([&] { ws.Executar(); })
                    .startsWith(QStringLiteral("Erro Interno: 0\r\nErro HTTP: 500\r\nURL: ") + servidor.url()));
    EXPECT_EQ(ws.tratadas, 0);
    // The closing step runs after a failure too, while the answer step is skipped.
    EXPECT_EQ(ws.finalizados, 1);

    // A scripted answer serves one request, so the failure is queued again for the second call.
    servidor.responder(falha);
    tratarErros = true;
    EXPECT_FALSE(ws.Executar());
    EXPECT_TRUE(log.last().startsWith(QStringLiteral("ERRO: Erro Interno: 0\r\nErro HTTP: 500"))) << log.last().toStdString();
    EXPECT_EQ(ws.finalizados, 2);
}

TEST_F(VOZaDFeWebService, CertificadoVencidoNadaEnviaSalvoSemVerificarValidade)
{
    const CertificadosHttps& c = CertificadosHttps::doProcesso();
    // The server takes any client certificate, so in the second part nothing on its side stops the
    // expired one. The first refusal therefore comes from the client's own check.
    ServidorHttpsTeste servidor(ServidorHttpsTeste::Cliente::QualquerUm);
    dfe.Configuracoes().Certificados().SetArquivoPFX(c.arquivo(QStringLiteral("vencido.pfx")));
    ServicoTeste ws(dfe);
    ws.url = servidor.url();
    // The end of validity in local time, as the certificate back-end gives it.
    const QString dia = QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59), Qt::UTC).toLocalTime().toString(QStringLiteral("dd/MM/yyyy"));
    // The date is shown in local time: the end at 23:59:59 UTC on 31/12/1999 reads 01/01/2000 two
    // hours east of UTC, which is why the expected day is converted and not written out.
    EXPECT_EQ(Mensagem([&] { ws.Executar(); }), QStringLiteral("Data de Validade do Certificado já expirou: ") + dia);
    EXPECT_TRUE(servidor.pedidos().isEmpty());

    // The same object is used again: the setting is read at each call, and the expired certificate
    // is still presented to the server.
    dfe.Configuracoes().Certificados().VerificarValidade = false;
    ASSERT_TRUE(ws.Executar());
    ASSERT_EQ(servidor.pedidos().size(), 1);
    EXPECT_TRUE(servidor.pedidos().first().certificadoCliente.contains(QStringLiteral("EMPRESA VENCIDA LTDA")));
}

TEST_F(VOZaDFeWebService, OnTransmitSubstituiOTransporte)
{
    QStringList chamadas;
    dfe.OnTransmit = [&](const QString& xml, const QString& url, const QString& acao, const QString& tipo, QString& retorno,
                         int& http, int& interno) {
        // Each call adds four texts, so the size is 4 in the first call and 8 in the second. The
        // second therefore reports internal error 7, which fails the call even though the HTTP
        // status is 200.
        chamadas << xml << url << acao << tipo;
        retorno = QStringLiteral("<ret/>");
        http = 200;
        interno = chamadas.size() > 4 ? 7 : 0;
    };
    ServicoTeste ws(dfe);
    // No server answers at this address; the call works only because the handler takes the place
    // of the transport.
    ws.url = QStringLiteral("https://sefaz.teste/ws");
    ASSERT_TRUE(ws.Executar());
    EXPECT_EQ(chamadas, (QStringList{EnvelopeEsperado(kDados), ws.url, kAcao, QString()}));
    EXPECT_EQ(ws.RetornoWS(), QStringLiteral("<ret/>"));
    EXPECT_EQ(Mensagem([&] { ws.Executar(); }), QStringLiteral("Erro ao Transmitir"));
}

TEST_F(VOZaDFeWebService, OnTransmitErrorRetentaOuAbsorve)
{
    ServidorHttpsTeste servidor;
    RespostaHttp indisponivel;
    indisponivel.status = 503;
    indisponivel.motivo = "Service Unavailable";
    RespostaHttp interno;
    interno.status = 500;
    interno.motivo = "Internal Server Error";
    // The two failures have different statuses so that the order of the attempts, and which one is
    // finally raised, can be told apart.
    servidor.responder(indisponivel);
    servidor.responder(interno);
    QList<int> vistos;
    QStringList enviados;
    dfe.OnTransmitError = [&](int http, int, const QString& url, const QString& dados, const QString& acao, bool& retentar,
                              bool&) {
        vistos << http;
        enviados << url + QLatin1Char('|') + acao + QLatin1Char('|') + dados;
        // Asks for another attempt after the first failure only. Always asking would repeat the
        // request for as long as it failed.
        retentar = vistos.size() == 1;
    };
    ServicoTeste ws(dfe);
    ws.url = servidor.url();
    const QString m = Mensagem([&] { ws.Executar(); });
    // Two attempts, and the second failure is the one raised.
    EXPECT_TRUE(m.startsWith(QStringLiteral("Erro Interno: 0\r\nErro HTTP: 500\r\n"))) << m.toStdString();
    EXPECT_TRUE(m.endsWith(QStringLiteral("HTTP/1.1 500 Internal Server Error")));
    EXPECT_EQ(vistos, (QList<int>{503, 500}));
    EXPECT_EQ(servidor.pedidos().size(), 2);
    // The handler is given the URL, the action and the whole envelope, the same data that went to
    // the server.
    EXPECT_EQ(enviados.first(), servidor.url() + QLatin1Char('|') + kAcao + QLatin1Char('|') + EnvelopeEsperado(kDados));

    // Handled: the call goes on with no answer, which the service reports.
    servidor.responder(indisponivel);
    dfe.OnTransmitError = [&](int, int, const QString&, const QString&, const QString&, bool&, bool& tratado) {
        tratado = true;
    };
    ws.tratadas = 0;
    EXPECT_EQ(Mensagem([&] { ws.Executar(); }), QStringLiteral("Erro ao obter resposta do webservice."));
    // The answer step did run, with an empty text, and the message came from its check. Handling
    // the error hides the transport failure but does not make the call succeed.
    EXPECT_EQ(ws.tratadas, 1);
    EXPECT_TRUE(ws.RetornoWS().isEmpty());
    // Two requests from the first part and one from this one: a handled error is not tried again.
    EXPECT_EQ(servidor.pedidos().size(), 3);
}

TEST_F(VOZaDFeWebService, RespostasDoIntegrador)
{
    IntegradorFalso integrador;
    dfe.Integrador = &integrador;
    const QString xml = QStringLiteral("<retConsStatServ><xMotivo>Operação</xMotivo></retConsStatServ>");
    const QString base64 = QString::fromLatin1(xml.toUtf8().toBase64());
    // Six lines without an answer. The third is the one reported as the error, so its text stands
    // out from the numbers around it.
    const QStringList seis = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("Erro do Integrador"),
                              QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6")};
    // The number of lines decides the outcome: two are too few to be read, three to six give the
    // third as the message, and with seven the last is the answer and the third is no longer
    // reported. The seventh may be Base64 or plain XML and gives the same result.
    struct Caso {
        QStringList linhas;
        QString mensagem;
        QString retorno;
    } casos[] = {
        {seis.mid(0, 2), QStringLiteral("Resposta do Integrador inválida"), {}},
        {seis.mid(0, 3), QStringLiteral("Erro do Integrador"), {}},
        {seis, QStringLiteral("Erro do Integrador"), {}},
        {seis + QStringList{base64}, {}, QString::fromLatin1(xml.toUtf8())},
        {seis + QStringList{xml}, {}, QString::fromLatin1(xml.toUtf8())},
    };
    for (const Caso& caso : casos) {
        integrador.respostas = caso.linhas;
        ServicoTeste ws(dfe);
        ws.url = QStringLiteral("https://sefaz.teste/ws");
        if (caso.mensagem.isEmpty()) {
            ASSERT_TRUE(ws.Executar()) << caso.linhas.size();
            EXPECT_EQ(ws.RetornoWS(), caso.retorno) << caso.linhas.size();
        } else {
            EXPECT_EQ(Mensagem([&] { ws.Executar(); }), caso.mensagem) << caso.linhas.size();
        }
    }
    const QStringList pedido = integrador.enviados.last();
    // The envelope travels as Base64 of its UTF-8 bytes, so the accents and line ends of the XML
    // cannot disturb the exchange. Version and state code go beside it as parameters.
    EXPECT_EQ(pedido, (QStringList{QStringLiteral("versaoDados=4.00"), QStringLiteral("cUF=35"),
                                   QStringLiteral("dados=") + QString::fromLatin1(EnvelopeEsperado(kDados).toUtf8().toBase64())}));
    // A tax-authority request carries no session parameter of its own.
    EXPECT_EQ(integrador.comNumeroSessao, QList<bool>(integrador.enviados.size(), false));
    // The component holds a pointer to a local object that ends with this function, before the
    // fixture's component does.
    dfe.Integrador = nullptr;
}

TEST_F(VOZaDFeWebService, ArquivosSalvosNomesConteudosEPermissoes)
{
    ServidorHttpsTeste servidor;
    RespostaHttp r;
    r.corpo = QStringLiteral("<retConsStatServ><xMotivo>Serviço em Operação</xMotivo></retConsStatServ>").toUtf8();
    servidor.responder(r);
    TConfiguracoes& conf = dfe.Configuracoes();
    // This setting saves the bare message. The one on WebServices, turned on below, adds the
    // "-soap" files with the envelope.
    conf.Geral().Salvar = true;
    ServicoTeste ws(dfe);
    ws.url = servidor.url();
    ws.arqEnv = QStringLiteral("ped-sta");
    // A request with accents, as a signed document carries them.
    ws.dados = QStringLiteral("<consStatServ><xServ>AÇÃO</xServ><Signature/></consStatServ>");
    ASSERT_TRUE(ws.Executar());
    // Only the message, under the 14-digit moment; no answer file without ArqResp.
    EXPECT_EQ(Arquivos(), QStringList{QStringLiteral("20261217100000-ped-sta.xml")});

    conf.WebServices().Salvar = true;
    ws.arqResp = QStringLiteral("sta");
    servidor.responder(r);
    // The clock is moved so that the second call's names differ from the first; at the same
    // moment, "ped-sta.xml" would get the name already used.
    relogio.definir(QDateTime(QDate(2026, 12, 17), QTime(10, 5, 1)));
    ASSERT_TRUE(ws.Executar());
    const QString p = QStringLiteral("20261217100501-");
    const QString decl = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    struct Esperado {
        QString nome;
        QByteArray conteudo;
    } esperados[] = {
        {p + QStringLiteral("ped-sta.xml"), (decl + ws.dados).toUtf8()},
        // Signed: sent without a declaration of its own, saved with one.
        {p + QStringLiteral("ped-sta-soap.xml"), (decl + ws.EnvelopeSoap()).toUtf8()},
        {p + QStringLiteral("sta.xml"), decl.toUtf8() + r.corpo},
        {p + QStringLiteral("sta-soap.xml"), decl.toUtf8() + r.corpo},
    };
    // One file from the first call and four from the second: message and envelope for the request,
    // and the same pair for the answer.
    EXPECT_EQ(Arquivos().size(), 5);
    for (const Esperado& e : esperados) {
        const QString caminho = QDir(pasta.path()).filePath(e.nome);
        EXPECT_EQ(Ler(caminho), e.conteudo) << e.nome.toStdString();
        // Only the owner may read and write, since these files hold fiscal documents. Qt reports
        // the owner's rights again as those of the current user, so both pairs of flags are
        // expected.
        EXPECT_EQ(QFile::permissions(caminho), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                                   | QFileDevice::WriteUser)
            << e.nome.toStdString();
    }

    // A failed send keeps the request it saved; a name never leaves the folder.
    RespostaHttp falha;
    falha.status = 500;
    falha.motivo = "Internal Server Error";
    servidor.responder(falha);
    relogio.definir(QDateTime(QDate(2026, 12, 17), QTime(11, 0, 0)));
    // The slash becomes "_", so "../fora" gives "20261217110000-.._fora.xml" inside the folder
    // instead of a file one level up.
    ws.arqEnv = QStringLiteral("../fora");
    EXPECT_NE(Mensagem([&] { ws.Executar(); }), QStringLiteral("(nada)"));
    EXPECT_TRUE(QFile::exists(QDir(pasta.path()).filePath(QStringLiteral("20261217110000-.._fora.xml"))));
    EXPECT_TRUE(QFile::exists(QDir(pasta.path()).filePath(QStringLiteral("20261217110000-.._fora-soap.xml"))));
    EXPECT_FALSE(QFile::exists(QDir(pasta.path()).filePath(QStringLiteral("20261217110000-sta.xml"))));
    // The five files from before and the two of this request. No answer file is added, because the
    // send failed before there was an answer.
    EXPECT_EQ(Arquivos().size(), 7);
}

TEST_F(VOZaDFeWebService, MascaraDoCscNosArquivosSalvos)
{
    ServidorHttpsTeste servidor;
    RespostaHttp r;
    r.corpo = Fixture("retAdmCscNFCe.xml");
    servidor.responder(r);
    TConfiguracoes& conf = dfe.Configuracoes();
    conf.Geral().Salvar = true;
    conf.WebServices().Salvar = true;
    ServicoTeste ws(dfe);
    ws.url = servidor.url();
    ws.dados = QString::fromUtf8(Fixture("admCscNFCe.xml"));
    ws.arqEnv = QStringLiteral("ped-csc");
    ws.arqResp = QStringLiteral("csc");
    ws.mascararCsc = true;
    ASSERT_TRUE(ws.Executar());
    // The codes go and come unchanged; only the files hide them.
    EXPECT_TRUE(servidor.pedidos().first().corpo.contains("<codigoCsc>0123456789ABCDEF0123456789ABCDEF</codigoCsc>"));
    EXPECT_TRUE(ws.RetornoWS().contains(QStringLiteral("FEDCBA9876543210FEDCBA9876543210")));
    const QStringList arquivos = Arquivos();
    // All four kinds of file are saved, so the masking is checked on message and envelope, in both
    // directions.
    ASSERT_EQ(arquivos.size(), 4);
    for (const QString& nome : arquivos) {
        const QByteArray conteudo = Ler(QDir(pasta.path()).filePath(nome));
        // Half of the 32-character code is searched for, so a code masked only in part is also
        // caught.
        EXPECT_FALSE(conteudo.contains("0123456789ABCDEF")) << nome.toStdString();
        EXPECT_FALSE(conteudo.contains("FEDCBA9876543210")) << nome.toStdString();
        // The second form is the element with a namespace prefix, which must be hidden as well.
        EXPECT_TRUE(conteudo.contains(">********</codigoCsc>") || conteudo.contains(">********</nfe:codigoCsc>"))
            << nome.toStdString();
        // The code's identifier next to it stays readable: only the named element is hidden.
        EXPECT_TRUE(conteudo.contains("<idCsc>00000")) << nome.toStdString();
    }
    // The mask is eight asterisks whatever the value's length, so "1" and a full code look alike.
    // Prefix and attributes stay as they are, and codigoCscX, which only begins with the name, is
    // left alone.
    EXPECT_EQ(TDFeWebService::MascararElemento(QStringLiteral("<a><codigoCsc>1</codigoCsc><x:codigoCsc k=\"v\">2</x:codigoCsc>"
                                                              "<codigoCscX>3</codigoCscX></a>"),
                                               QStringLiteral("codigoCsc")),
              QStringLiteral("<a><codigoCsc>********</codigoCsc><x:codigoCsc k=\"v\">********</x:codigoCsc>"
                             "<codigoCscX>3</codigoCscX></a>"));
}

TEST_F(VOZaDFeWebService, ProxyComCredenciaisForaDoLogEDosArquivos)
{
    ServidorHttpsTeste servidor;
    const QString usuario = QStringLiteral("usuario.proxy");
    // The password holds ":" and "@", which separate the parts of credentials and URLs, so it
    // arrives whole only if it is passed as a separate value or properly encoded.
    const QString senha = QStringLiteral("s3nha:Proxy@1");
    ProxyConnectTeste proxy(servidor.porta(), usuario.toLatin1(), senha.toLatin1());
    TConfiguracoes& conf = dfe.Configuracoes();
    conf.WebServices().SetProxyHost(QStringLiteral("127.0.0.1"));
    conf.WebServices().SetProxyPort(QString::number(proxy.porta()));
    conf.WebServices().SetProxyUser(usuario);
    conf.WebServices().SetProxyPass(senha);
    conf.Geral().Salvar = true;
    conf.WebServices().Salvar = true;
    ServicoTeste ws(dfe);
    ws.url = QStringLiteral("https://sefaz.teste:8443/ws");
    ws.arqEnv = QStringLiteral("ped-sta");
    ws.arqResp = QStringLiteral("sta");
    ASSERT_TRUE(ws.Executar());
    // The proxy leads to the loopback server, but the request keeps the name and port of the URL
    // asked for.
    EXPECT_EQ(servidor.pedidos().first().cabecalho("Host"), "sefaz.teste:8443");
    ASSERT_EQ(proxy.pedidos().size(), 1);

    conf.WebServices().SetProxyPass(QStringLiteral("errada"));
    QString erro = Mensagem([&] { ws.Executar(); });
    EXPECT_TRUE(erro.contains(QStringLiteral("Erro HTTP: 407"))) << erro.toStdString();
    // Gathers each place where a credential could end up as text: the log, the error raised and
    // the files saved by both calls.
    QStringList textos = log;
    textos << erro;
    for (const QString& nome : Arquivos())
        textos << QString::fromUtf8(Ler(QDir(pasta.path()).filePath(nome)));
    // Basic authentication sends user and password joined by ":" in Base64, so this form gives the
    // password away as much as plain text does.
    const QString credenciais64 = QString::fromLatin1((usuario + QLatin1Char(':') + senha).toLatin1().toBase64());
    for (const QString& t : textos) {
        EXPECT_FALSE(t.contains(usuario)) << t.toStdString();
        EXPECT_FALSE(t.contains(senha)) << t.toStdString();
        EXPECT_FALSE(t.contains(QStringLiteral("errada"))) << t.toStdString();
        EXPECT_FALSE(t.contains(credenciais64)) << t.toStdString();
    }
}

TEST_F(VOZaDFeWebService, VisualizarMostraAMensagemDoLog)
{
    class ComMensagem : public ServicoTeste {
    public:
        using ServicoTeste::ServicoTeste;

    protected:
        QString GerarMsgLog() override { return QStringLiteral("Status do serviço: em operação"); }
    };
    // The status and the error code are left as the component set them, and the call still
    // succeeds, so a handler needs to fill in only the answer.
    dfe.OnTransmit = [](const QString&, const QString&, const QString&, const QString&, QString& retorno, int&, int&) {
        retorno = QStringLiteral("<ret/>");
    };
    dfe.Configuracoes().WebServices().Visualizar = true;
    RespondedorTeste respondedor;
    // Started before Executar, because the message is shown during that call and must be answered
    // there.
    respondedor.esperar();
    ComMensagem ws(dfe);
    ws.url = QStringLiteral("https://sefaz.teste/ws");
    ASSERT_TRUE(ws.Executar());
    EXPECT_EQ(respondedor.textos(), QStringList{QStringLiteral("Status do serviço: em operação")});
    EXPECT_EQ(log.last(), QStringLiteral("Status do serviço: em operação"));
}

// The masking of the saved files reads any text, well formed or not, as the regular expression it
// replaced (`MascaraAntiga`, the judge): random texts of its start and end tags, prefixes, blanks and
// pieces of them. It is one pass over the text: 64 000 start tags left open (which took that
// expression minutes) leave the text as it is.
TEST(MascararElemento, ComoAExpressaoSobreQualquerTexto)
{
    // Group 1 is the start tag, group 2 its name with any prefix, and group 4 the first end tag
    // after it with that same name. The text between is matched as short as possible and across
    // line ends, so neighbouring elements are masked separately.
    const auto MascaraAntiga = [](const QString& xml) {
        static const QRegularExpression re(QStringLiteral("(<((?:[\\w.-]+:)?codigoCsc)(?:\\s[^>]*)?>)(.*?)(</\\2\\s*>)"),
                                           QRegularExpression::DotMatchesEverythingOption);
        QString r = xml;
        return r.replace(re, QStringLiteral("\\1********\\4"));
    };
    // Some pieces sit at the edge of the rule. In the start tag with a quoted ">" the tag ends at
    // that ">", and the rest counts as content to hide. "<codigoCsc/>", two prefixes or
    // "<codigoCsc:x>" are no start tag at all, since the name must be followed by a blank or ">".
    const char* const pecas[] = {"<codigoCsc>",       "</codigoCsc>",        "<x:codigoCsc>", "</x:codigoCsc>",
                                 "<x:codigoCsc a=\">\">", "</codigoCsc \r\n>", "<codigoCsc\n", ">",
                                 "<",                 "</",                  ":",             "codigoCsc",
                                 "segredo",           " ",                   "<codigoCscX>",  "</x:codigoCsc\t>",
                                 "<a.b-c:codigoCsc>", "</a.b-c:codigoCsc>",  "<codigoCsc/>",  "<y:x:codigoCsc>",
                                 "</y:x:codigoCsc>",  "<codigoCsc:x>",       "\u00e7"};
    // The seed is fixed, so one standard library gives the same texts on each run; another may
    // turn the same numbers into different ones, because the distribution is not laid down by the
    // standard.
    std::mt19937 sorteio(86);
    // Zero pieces is allowed, so the empty text is tried too. Both ends of a distribution are
    // included, hence the - 1 in the next one.
    std::uniform_int_distribution<int> quantas(0, 14);
    std::uniform_int_distribution<int> qual(0, int(std::size(pecas)) - 1);
    int mascarados = 0;
    for (int i = 0; i < 4000; ++i) {
        QString texto;
        for (int n = quantas(sorteio); n > 0; --n)
            texto += QString::fromUtf8(pecas[qual(sorteio)]);
        const QString mascarado = TDFeWebService::MascararElemento(texto, QStringLiteral("codigoCsc"));
        // An ASSERT stops at the first difference and prints its text, instead of reporting it for
        // many of the 4000.
        ASSERT_EQ(mascarado, MascaraAntiga(texto)) << texto.toStdString();
        mascarados += mascarado != texto;
    }
    // The texts hold enough tags that line up for the comparison to mean something.
    EXPECT_GT(mascarados, 400);
    QString abertos;
    for (int i = 0; i < 64000; ++i)
        abertos += QStringLiteral("<codigoCsc>");
    // The end tag has a prefix that none of the start tags has, so it closes none of them. A
    // search for an end tag from each start would read the remaining text 64 000 times.
    EXPECT_EQ(TDFeWebService::MascararElemento(abertos + QStringLiteral("</x:codigoCsc>"), QStringLiteral("codigoCsc")),
              abertos + QStringLiteral("</x:codigoCsc>"));
}
