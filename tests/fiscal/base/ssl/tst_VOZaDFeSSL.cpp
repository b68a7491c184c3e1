// The security facade: back-end choices, the masked password and the certificate sources, digests
// in their output forms, the hook before signing, the CNPJ check, and sends with and without the
// worker thread against a scripted HTTPS back-end.
#include "CertificadosTeste.h"

#include <VOZaDFeException.h>

#include <Relogio.h>
#include <VOZaValidador.h>

#include <QBuffer>
#include <condition_variable>

using namespace certteste;

namespace {

// Returns the text of the EVOZaDFeException that f throws, or "(nada)" when f ends normally, so a
// test that expects "(nada)" asserts that no error came. Any other exception type passes through
// and fails the test.
QString Mensagem(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EVOZaDFeException& e) {
        return e.mensagem();
    }
    return QStringLiteral("(nada)");
}

// The HTTPS peer the tests script: it answers at once, fails, or holds the send until aborted.
struct Roteiro {
    // Held by HttpFalso while it touches the fields below, because with the worker thread a send
    // and its abort can come from different threads.
    std::mutex m;
    std::condition_variable cv;
    QString resposta = QStringLiteral("<retorno/>");
    QString erro;
    // Makes Enviar wait for abortado. A test that sets it relies on someone calling Abortar, since
    // nothing else ends the wait.
    bool segurar = false;
    // Set by Abortar and never cleared by HttpFalso. A test that sends again after an abort has to
    // reset it, or the next held send returns at once.
    bool abortado = false;
    // One entry per send, joined as xml|url|acao|tipo. It is written before the hold and the
    // error, so failed sends are in it too.
    QStringList pedidos;
};
// The factory registered in SetUp receives only the facade, so the fake reaches its script through
// this pointer. HttpFalso dereferences it without a check: it must be set before the first send.
Roteiro* g_roteiro = nullptr;

class HttpFalso : public TDFeSSLHttpClass {
public:
    using TDFeSSLHttpClass::TDFeSSLHttpClass;
    QString NomeClasse() const override { return QStringLiteral("HttpFalso"); }
    // The order matters: record the request, hold if asked, then throw erro if there is one, and
    // only then answer. A scripted error therefore wins over an abort.
    QString Enviar(const QString& xml, const QString& url, const QString& acao, const QString& tipo) override
    {
        // A unique_lock and not a lock_guard, because the wait below has to release the mutex;
        // otherwise Abortar could never get in to set the flag.
        std::unique_lock<std::mutex> g(g_roteiro->m);
        g_roteiro->pedidos << xml + QLatin1Char('|') + url + QLatin1Char('|') + acao + QLatin1Char('|') + tipo;
        // The predicate covers spurious wake-ups and also an abort that arrived before the wait
        // began, whose notification would otherwise be lost.
        if (g_roteiro->segurar)
            g_roteiro->cv.wait(g, [] { return g_roteiro->abortado; });
        if (!g_roteiro->erro.isEmpty())
            throw EVOZaDFeException(g_roteiro->erro);
        // An aborted send yields an empty text, so the scripted answer is not mistaken for a reply
        // that arrived in time.
        return g_roteiro->abortado ? QString() : g_roteiro->resposta;
    }
    void Abortar() override
    {
        // The flag changes under the same mutex that the waiting send uses, so the send cannot
        // test it, miss the change and then sleep through the notification.
        std::lock_guard<std::mutex> g(g_roteiro->m);
        g_roteiro->abortado = true;
        g_roteiro->cv.notify_all();
    }
};

// Puts HttpFalso in the place of the OpenSSL transport for each test and takes it out again. Tests
// script the peer through roteiro and send through ssl.
class VOZaDFeSSLEnvio : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_roteiro = &roteiro;
        // The registration is static, so it holds for every facade in the process, not just this
        // one. It is done before the library is chosen, so that the facade finds the fake.
        TDFeSSL::RegistrarSSLHttpLib(httpOpenSSL, [](TDFeSSL& s) { return std::make_unique<HttpFalso>(s); });
        ssl.SetSSLHttpLib(httpOpenSSL);
        // No certificate is configured in this fixture, so the sends must not ask for one.
        ssl.SetUseCertificateHTTP(false);
    }
    void TearDown() override
    {
        // Takes the fake out again. Left registered, it would answer for httpOpenSSL in other
        // tests, which expect TDFeHttpOpenSSL, and would use a script that died with this fixture.
        TDFeSSL::RegistrarSSLHttpLib(httpOpenSSL, nullptr);
        // The time-out test installs a clock that is a local of its body, so the pointer must not
        // stay behind. Doing it here also covers a test that ends early on a failed assertion.
        plat::DefinirRelogio(nullptr);
    }
    // Declared before ssl, so it is destroyed after it: a back-end still owned by the facade can
    // reach its script until the end.
    Roteiro roteiro;
    TDFeSSL ssl;
};

}  // namespace

TEST(VOZaDFeSSL, EscolhasDeBibliotecaEClear)
{
    TDFeSSL ssl;
    // A facade with no library chosen already has a crypt object, the base class, so callers get a
    // message about what is unsupported and not a null reference.
    EXPECT_EQ(ssl.SSLCryptClass().NomeClasse(), QStringLiteral("TDFeSSLCryptClass"));
    ssl.SetSSLCryptLib(cryOpenSSL);
    ssl.SetSSLXmlSignLib(xsLibXml2);
    EXPECT_EQ(ssl.SSLCryptClass().NomeClasse(), QStringLiteral("TDFeOpenSSL"));
    EXPECT_EQ(ssl.SSLXmlSignClass().NomeClasse(), QStringLiteral("TDFeSSLXmlSignLibXml2"));
    // Every HTTPS choice is the libcurl transport here; only httpNone gets the base class, which
    // says what it lacks.
    for (TSSLHttpLib lib : {httpWinINet, httpWinHttp, httpOpenSSL, httpIndy}) {
        ssl.SetSSLHttpLib(lib);
        EXPECT_EQ(ssl.SSLHttpLib(), lib);
        EXPECT_EQ(ssl.SSLHttpClass().NomeClasse(), QStringLiteral("TDFeHttpOpenSSL"));
    }
    ssl.SetSSLHttpLib(httpNone);
    EXPECT_EQ(ssl.SSLHttpClass().NomeClasse(), QStringLiteral("TDFeSSLHttpClass"));
    // No certificate is set up here. With the flag off, the error that comes out is the base
    // transport's own and not one about a certificate.
    ssl.SetUseCertificateHTTP(false);
    EXPECT_EQ(Mensagem([&] { ssl.Enviar(QStringLiteral("<a/>"), QStringLiteral("https://x"), QString()); }),
              QStringLiteral("Método \"Enviar\" não implementado em: TDFeSSLHttpClass"));
    // Going back to cryNone replaces the OpenSSL object with the base class, whose CalcHash only
    // reports that it is not supported.
    ssl.SetSSLCryptLib(cryNone);
    EXPECT_EQ(Mensagem([&] { ssl.CalcHash(QByteArray("abc"), dgstSHA1); }),
              QStringLiteral("\"CalcHash\" não suportado em: TDFeSSLCryptClass"));

    ssl.SetSSLCryptLib(cryOpenSSL);
    // xsXmlSec is refused and the signer in place stays.
    EXPECT_TRUE(Mensagem([&] { ssl.SetSSLXmlSignLib(xsXmlSec); })
                    .startsWith(QStringLiteral("Suporte a \"xsXmlSec\" foi desativado por compilação")));
    EXPECT_EQ(ssl.SSLXmlSignLib(), xsLibXml2);
    EXPECT_EQ(ssl.SSLXmlSignClass().NomeClasse(), QStringLiteral("TDFeSSLXmlSignLibXml2"));

    // Clear has to undo real changes: the three libraries were chosen above and UseCertificateHTTP
    // was switched off. The time-out, store name and digest were not touched, so for them the
    // checks show the default values.
    ssl.Clear();
    EXPECT_EQ(ssl.SSLCryptLib(), cryNone);
    EXPECT_EQ(ssl.SSLHttpLib(), httpNone);
    EXPECT_EQ(ssl.SSLXmlSignLib(), xsNone);
    EXPECT_EQ(ssl.SSLCryptClass().NomeClasse(), QStringLiteral("TDFeSSLCryptClass"));
    EXPECT_EQ(ssl.SSLXmlSignClass().NomeClasse(), QStringLiteral("TDFeSSLXmlSignClass"));
    EXPECT_EQ(ssl.TimeOut(), 5000);
    EXPECT_EQ(ssl.StoreName(), QStringLiteral("My"));
    EXPECT_EQ(ssl.SSLDgst(), dgstSHA1);
    EXPECT_TRUE(ssl.UseCertificateHTTP());
    EXPECT_EQ(Mensagem([&] { ssl.Assinar(QStringLiteral("<a/>"), QString(), QString()); }),
              QStringLiteral("TDFeSSLXmlSignClass.Assinar, não implementado"));
    // A cleared facade is still usable: choosing a library again builds its back-end as on a new
    // object.
    ssl.SetSSLCryptLib(cryOpenSSL);
    EXPECT_EQ(ssl.SSLCryptClass().NomeClasse(), QStringLiteral("TDFeOpenSSL"));
}

TEST(VOZaDFeSSL, FontesDoCertificadoESenha)
{
    TDFeSSL ssl;
    Configurar(ssl);
    ssl.CarregarCertificado();
    ASSERT_TRUE(ssl.CertificadoLido());
    // The same password again keeps the certificate; a new one unloads it.
    ssl.SetSenha(SENHA);
    EXPECT_TRUE(ssl.CertificadoLido());
    EXPECT_EQ(ssl.Senha(), SENHA);
    // A changed password makes the loaded certificate stale, so it is dropped at once, while
    // Senha() gives back the new value in clear.
    ssl.SetSenha("outra");
    EXPECT_FALSE(ssl.CertificadoLido());
    EXPECT_EQ(ssl.Senha(), QByteArray("outra"));
    // The right password has to return before the next getter, which opens the PFX again with it.
    ssl.SetSenha(SENHA);

    // A Cert* getter loads when needed.
    EXPECT_EQ(ssl.CertCNPJ(), QStringLiteral("11222333000181"));
    EXPECT_TRUE(ssl.CertificadoLido());
    ssl.SetNumeroSerie(QStringLiteral("  0a 1b\t2c 3d  "));
    EXPECT_FALSE(ssl.CertificadoLido());
    // Blanks are removed and letters raised to upper case, but the tab between 1B and 2C stays:
    // only the space character is dropped.
    EXPECT_EQ(ssl.NumeroSerie(), QStringLiteral("0A1B\t2C3D"));
    // The three sources exclude each other: setting the serial number empties the file name and
    // the bytes, and the steps below show the same for the other two.
    EXPECT_TRUE(ssl.ArquivoPFX().isEmpty());
    EXPECT_TRUE(ssl.DadosPFX().isEmpty());
    ssl.SetNumeroSerie(QStringLiteral(" 0a 1b 2c 3d "));
    EXPECT_EQ(ssl.NumeroSerie(), QStringLiteral("0A1B2C3D"));
    ssl.SetDadosPFX(Ler(Arquivo(QStringLiteral("empresa.pfx"))));
    EXPECT_TRUE(ssl.NumeroSerie().isEmpty());
    EXPECT_EQ(ssl.CertRazaoSocial(), QStringLiteral("EMPRESA TESTE LTDA"));
    ssl.SetArquivoPFX(Arquivo(QStringLiteral("icp-pessoa.pfx")));
    EXPECT_TRUE(ssl.DadosPFX().isEmpty());
    // For a person's certificate the CNPJ getter returns the eleven digits of the CPF, so callers
    // cannot assume fourteen.
    EXPECT_EQ(ssl.CertCNPJ(), QStringLiteral("52998224725"));
}

// Masking twice with the same key must give the password back. XOR does that by itself: 0x61 with
// key byte 0x32 gives 0x53, and 0x53 with 0x32 gives 0x61. A byte equal to its key byte is kept in
// both passes, so it survives as well.
TEST(VOZaDFeSSL, MascaraDaSenha)
{
    const QByteArray chave = QByteArrayLiteral("123456789");
    const QByteArray senha = QByteArrayLiteral("1a2b3c-Senha");
    const QByteArray mascarada = EmbaralharXor(senha, chave);
    EXPECT_NE(mascarada, senha);
    // A byte equal to its key byte stays, so no zero byte appears.
    EXPECT_EQ(mascarada.at(0), '1');
    EXPECT_FALSE(mascarada.contains('\0'));
    EXPECT_EQ(EmbaralharXor(mascarada, chave), senha);
    // An empty key offers no byte to mask with, so the text passes through unchanged.
    EXPECT_EQ(EmbaralharXor(senha, QByteArray()), senha);
}

TEST(VOZaDFeSSL, SaidasDoDigestEArgumentos)
{
    TDFeSSL ssl;
    ssl.SetSSLCryptLib(cryOpenSSL);
    EXPECT_EQ(ssl.CalcHash(QByteArray("abc"), dgstSHA1, outHexa), QByteArray("A9993E364706816ABA3E25717850C26C9CD0D89D"));
    // The same 20 digest bytes as the line above, which as hexadecimal take 40 characters and in
    // Base64 take 28.
    EXPECT_EQ(ssl.CalcHash(QByteArray("abc"), dgstSHA1, outBase64), QByteArray("qZk+NkcGgWq6PiVxeFDCbJzQ2J0="));
    // Lines in the single-byte code page, each ended by CR LF.
    EXPECT_EQ(ssl.CalcHash(QStringList{QStringLiteral("a"), QStringLiteral("ção")}, dgstSHA1, outBinary),
              ssl.CalcHash(QByteArray("a\r\n\xE7\xE3o\r\n"), dgstSHA1, outBinary));
    QBuffer vazio;
    // Opened for reading but with no bytes, so it is told apart from the null stream: one is
    // "vazio", the other "inválido".
    vazio.open(QIODevice::ReadOnly);
    EXPECT_EQ(Mensagem([&] { ssl.CalcHash(static_cast<QIODevice*>(nullptr), dgstSHA1); }), QStringLiteral("Stream inválido"));
    EXPECT_EQ(Mensagem([&] { ssl.CalcHash(&vazio, dgstSHA1); }), QStringLiteral("Stream vazio"));
    // An empty expected hash is an error of the caller and raises a message; it is not reported as
    // a mismatch.
    EXPECT_EQ(Mensagem([&] { ssl.ValidarHash(QByteArray("abc"), dgstSHA1, QByteArray()); }), QStringLiteral("Hash vazio"));
}

TEST(VOZaDFeSSL, GanchoAntesDeAssinar)
{
    TDFeSSL ssl;
    Configurar(ssl);
    const QString xml = Fixture("nfce.xml");
    int chamadas = 0;
    ssl.SetAntesDeAssinar([&](QString& conteudo, const QString& doc, const QString& inf, const QString&, const QString&,
                              const QString&) {
        ++chamadas;
        EXPECT_EQ(doc, QStringLiteral("NFe"));
        EXPECT_EQ(inf, QStringLiteral("infNFe"));
        // The hook receives the text just as the caller passed it, before any signing.
        EXPECT_EQ(conteudo, xml);
    });
    // Unchanged: the back-end signs.
    const QString assinado = ssl.Assinar(xml, QStringLiteral("NFe"), QStringLiteral("infNFe"));
    EXPECT_EQ(chamadas, 1);
    // The blank after the name keeps SignatureValue and SignatureMethod out of the count, so one
    // match means one signature element.
    EXPECT_EQ(assinado.count(QStringLiteral("<Signature ")), 1);

    // A text the hook signed itself comes back as it stands.
    const QString doGancho = QStringLiteral("<NFe><infNFe/><Signature>assinado por outro</Signature></NFe>");
    // The hook takes the text by reference, and replacing it is how it hands over its own result.
    // The content here is no real signature, so an equal result shows that the facade neither
    // signs it again nor alters it.
    ssl.SetAntesDeAssinar([&](QString& conteudo, const QString&, const QString&, const QString&, const QString&,
                              const QString&) { conteudo = doGancho; });
    EXPECT_EQ(ssl.Assinar(xml, QStringLiteral("NFe"), QStringLiteral("infNFe")), doGancho);

    // An unsigned change is no signed document.
    ssl.SetAntesDeAssinar([&](QString& conteudo, const QString&, const QString&, const QString&, const QString&,
                              const QString&) { conteudo += QStringLiteral(" "); });
    EXPECT_EQ(Mensagem([&] { ssl.Assinar(xml, QStringLiteral("NFe"), QStringLiteral("infNFe")); }),
              QStringLiteral("Documento não assinado pelo evento AntesDeAssinar"));
}

TEST(VOZaDFeSSL, CNPJDoDocumentoContraOCertificado)
{
    // In each row the text after the document is what Mensagem returns. The branch passes because
    // its first eight digits, 11222333, match the certificate's. The row ending in 99 shares them
    // too but has wrong check digits (0001 needs 81), so the number itself is reported before any
    // comparison.
    const struct {
        const char* pfx;
        const char* documento;
        QString mensagem;
    } casos[] = {
        {"empresa.pfx", "11222333000181", QStringLiteral("(nada)")},
        // A branch of the same company.
        {"empresa.pfx", "11.222.333/0002-62", QStringLiteral("(nada)")},
        {"empresa.pfx", "99988877000108", QStringLiteral("O CNPJ do Documento é diferente do CNPJ do Certificado Digital")},
        {"empresa.pfx", "11222333000199", QStringLiteral("Erro CNPJ Documento: ") + ValidarCNPJ(QStringLiteral("11222333000199"))},
        // Not a CNPJ: nothing to compare.
        {"empresa.pfx", "52998224725", QStringLiteral("(nada)")},
        // A person's certificate carries a CPF.
        {"icp-pessoa.pfx", "99988877000108", QStringLiteral("(nada)")},
    };
    for (const auto& c : casos) {
        // A new facade per row, so no certificate or password is carried over from the row before.
        TDFeSSL ssl;
        Configurar(ssl, QString::fromLatin1(c.pfx));
        EXPECT_EQ(Mensagem([&] { ssl.ValidarCNPJCertificado(QString::fromLatin1(c.documento)); }), c.mensagem) << c.documento;
    }
}

TEST(VOZaDFeSSL, NomesDoSubject)
{
    // The CN is found wherever it stands in the subject and is split at the colon into name and
    // number. A number that fails validation leaves CNPJ empty, yet the name is still cut:
    // "EMPRESA:12345678000100" gives "EMPRESA".
    const struct {
        const char* subject;
        const char* razao;
        const char* cnpj;
    } casos[] = {
        {"C=BR, O=ICP-Brasil, CN=EMPRESA TESTE LTDA:11222333000181, OU=AC", "EMPRESA TESTE LTDA", "11222333000181"},
        {"CN=FULANO DE TAL:52998224725, O=ICP", "FULANO DE TAL", "52998224725"},
        // Digits that are neither a CNPJ nor a CPF are left for the extensions.
        {"CN=EMPRESA:12345678000100, O=X", "EMPRESA", ""},
        {"O=X, CN=SEM DOIS PONTOS, OU=Y", "SEM DOIS PONTOS", ""},
        {"O=SEM CN", "", ""},
    };
    for (const auto& c : casos) {
        TDadosCertificado d;
        d.SetSubjectName(QString::fromLatin1(c.subject));
        EXPECT_EQ(d.RazaoSocial, QString::fromLatin1(c.razao)) << c.subject;
        EXPECT_EQ(d.CNPJ, QString::fromLatin1(c.cnpj)) << c.subject;
    }
    // The tail "RFB v5" is cut from the issuer's CN, while a CN without such a tail is returned
    // whole.
    EXPECT_EQ(TDadosCertificado::GetCertificadoraFromIssuerName(QStringLiteral("C=BR, CN=AC SERASA RFB v5, O=X")),
              QStringLiteral("AC SERASA"));
    EXPECT_EQ(TDadosCertificado::GetCertificadoraFromIssuerName(QStringLiteral("C=BR, CN=AC SOLUTI, O=X")), QStringLiteral("AC SOLUTI"));
}

TEST_F(VOZaDFeSSLEnvio, SemThreadSerializadoEComTipoPadrao)
{
    // The content type is left out on purpose; the recorded request below shows which default the
    // facade fills in.
    EXPECT_EQ(ssl.Enviar(QStringLiteral("<a/>"), QStringLiteral("https://sefaz"), QStringLiteral("acao")), QStringLiteral("<retorno/>"));
    ASSERT_EQ(roteiro.pedidos.size(), 1);
    EXPECT_EQ(roteiro.pedidos.first(), QStringLiteral("<a/>|https://sefaz|acao|application/soap+xml; charset=utf-8"));
    roteiro.erro = QStringLiteral("falha de rede");
    // The back-end's error passes unchanged.
    EXPECT_EQ(Mensagem([&] { ssl.Enviar(QStringLiteral("<a/>"), QStringLiteral("https://sefaz"), QString(), QStringLiteral("text/xml")); }),
              QStringLiteral("falha de rede"));
    // The request was recorded although the send failed, and an explicit type replaces the
    // default.
    EXPECT_TRUE(roteiro.pedidos.last().endsWith(QStringLiteral("|text/xml")));
}

TEST_F(VOZaDFeSSLEnvio, ThreadDevolveRespostaOuErro)
{
    ssl.SetTimeOutPorThread(true);
    // A full minute in milliseconds, so a slow machine does not turn these sends into time-outs.
    ssl.SetTimeOut(60000);
    EXPECT_EQ(ssl.Enviar(QStringLiteral("<a/>"), QStringLiteral("https://sefaz"), QString()), QStringLiteral("<retorno/>"));
    roteiro.erro = QStringLiteral("falha de rede");
    // Unlike the direct send, the thread path puts its own prefix before the back-end's message.
    EXPECT_EQ(Mensagem([&] { ssl.Enviar(QStringLiteral("<a/>"), QStringLiteral("https://sefaz"), QString()); }),
              QStringLiteral("Erro na thread de envio: falha de rede"));
    // The scripted error is still set, so getting this message shows that the send was refused
    // before it reached the peer. An empty action is accepted, as the first send here shows; an
    // empty text or address is not.
    EXPECT_EQ(Mensagem([&] { ssl.Enviar(QString(), QStringLiteral("https://sefaz"), QString()); }),
              QStringLiteral("TDFeSendThread, parâmetros inválidos"));
    EXPECT_EQ(Mensagem([&] { ssl.Enviar(QStringLiteral("<a/>"), QString(), QString()); }),
              QStringLiteral("TDFeSendThread, parâmetros inválidos"));
}

TEST_F(VOZaDFeSSLEnvio, ThreadEsperaOTimeOutEmMilissegundos)
{
    const QDateTime inicio(QDate(2026, 12, 17), QTime(10, 0));
    // The test never moves this clock forward itself. Whatever time it shows after the send was
    // spent by the wait, so the test takes no real seconds and can measure exactly.
    plat::RelogioManual relogio(inicio);
    plat::DefinirRelogio(&relogio);
    ssl.SetTimeOutPorThread(true);
    roteiro.segurar = true;
    // Both values are one millisecond short of a whole second. Cut down to seconds they would
    // become 0 and 1, and the lower bound below would fail.
    for (int timeOut : {999, 1999}) {
        relogio.definir(inicio);
        {
            // The first round leaves the flag set, and the second send would then return at once
            // without timing out. The inner block frees the mutex before Enviar, which needs it.
            std::lock_guard<std::mutex> g(roteiro.m);
            roteiro.abortado = false;
        }
        ssl.SetTimeOut(timeOut);
        EXPECT_EQ(Mensagem([&] { ssl.Enviar(QStringLiteral("<a/>"), QStringLiteral("https://sefaz"), QString()); }),
                  QStringLiteral("Timeout - Não foi possível obter a resposta do servidor"));
        // The whole time-out passed, not whole seconds of it, and no more than one pause past it.
        const qint64 esperado = inicio.msecsTo(relogio.agora());
        EXPECT_GE(esperado, timeOut) << timeOut;
        // Allows one last pause that began just before the limit: for 999 the send may end at up
        // to 1049 ms.
        EXPECT_LE(esperado, timeOut + 50) << timeOut;
        // The abandoned send was told to stop.
        std::lock_guard<std::mutex> g(roteiro.m);
        EXPECT_TRUE(roteiro.abortado);
    }
}
