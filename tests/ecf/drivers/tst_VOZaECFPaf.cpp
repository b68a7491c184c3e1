// The PAF-ECF menu through the component. On the emulated Bematech: the printed readings send their
// commands, the readings saved to a file are written and signed (the signature checked by the openssl
// program, with a key it made), a failed signing leaves the reading's file as it was, the PAF's
// identification with its MD-5. The files the makers' libraries write (the detail-memory mirror, the
// legal files, CAT52, the binary images) run on a driver of this test that writes them itself: the
// Bematech driver's own exports need the maker's library. Also the signing component's rules: a
// handler of the caller's, the component's own one made once with the key handler of that moment, one
// supplied from outside and watched.
#include "ComponenteNoBematech.h"
#include "FalhaECF.h"

#include <VOZaEAD.h>
#include <VOZaECFDadosRZ.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using ecfteste::EstadoFiscalEmulado;
using ecfteste::FalhaECF;
using ecfteste::falhaDe;
using ecfteste::s;

namespace {

// A file that cannot be opened gives the marker "<sem arquivo>", while an existing empty file
// gives an empty array, so a comparison that fails tells the two apart.
QByteArray ler(const QString& nome)
{
    QFile f(nome);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<sem arquivo>");
}

// Returns void because ASSERT_TRUE needs it. A failed open returns from this helper alone, so the
// calling test goes on with the failure recorded. Earlier content is truncated, and the bytes are
// flushed when f is destroyed on return, so the file can be read at once.
void gravar(const QString& nome, const QByteArray& dados)
{
    QFile f(nome);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << s(nome);
    f.write(dados);
}

// The openssl program, with what it printed; exit code 0 and its output.
std::pair<int, QByteArray> openssl(const QStringList& args)
{
    QProcess p;
    // Errors and results come back in one text, so the caller can search a single output for the
    // verdict.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"), args);
    p.waitForFinished(60000);
    // A crash gives -1 instead of the exit code, so it cannot pass for a success with code 0.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAll()};
}

// Two 1024-bit key pairs made by openssl once for the whole program: A signs, B is another shop's.
struct Chaves {
    // Must live as long as the public key paths are used, since they point into it; the folder and
    // its files go when this object is destroyed.
    QTemporaryDir dir;
    // Private keys are kept as PEM bytes, the form the key handlers hand over. Public keys are
    // kept as paths, because openssl takes the verifying key as a file name.
    QByteArray privadaA, privadaB;
    QString publicaA, publicaB;
    Chaves()
    {
        for (const char* n : {"a", "b"}) {
            const QString priv = dir.filePath(QStringLiteral("%1.pem").arg(QLatin1String(n)));
            const QString pub = dir.filePath(QStringLiteral("%1.pub").arg(QLatin1String(n)));
            // The size fixes the lengths checked below: 1024 bits make a signature of 128 bytes,
            // which is 256 hexadecimal digits, or 259 characters with "EAD" in front. genpkey
            // writes a "PRIVATE KEY" PEM, the label that the damaged key and the log checks rely
            // on.
            openssl({"genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:1024", "-out", priv});
            openssl({"pkey", "-in", priv, "-pubout", "-out", pub});
            (QLatin1String(n) == QLatin1String("a") ? privadaA : privadaB) = ler(priv);
            (QLatin1String(n) == QLatin1String("a") ? publicaA : publicaB) = pub;
        }
    }
};
Chaves& chaves()
{
    // Built on the first call and kept until the program ends, so the slow key generation is paid
    // once and the tests share the same two pairs.
    static Chaves c;
    return c;
}

// Whether the signature (256 hexadecimal digits) of the content verifies with the public key, by
// the openssl program.
bool verificaComOpenSSL(const QByteArray& conteudo, const QByteArray& hex, const QString& publica)
{
    // A folder of its own per call, removed on return, so the content and signature written here
    // cannot mix with the files under test.
    QTemporaryDir t;
    const QString dados = t.filePath(QStringLiteral("dados")), assinatura = t.filePath(QStringLiteral("sig"));
    gravar(dados, conteudo);
    gravar(assinatura, QByteArray::fromHex(hex));
    // For an RSA key, dgst -verify expects PKCS#1 v1.5 padding around the digest, so a raw
    // signature over a bare block would not pass here.
    const auto [codigo, saida] =
        openssl({"dgst", "-md5", "-verify", publica, "-signature", assinatura, dados});
    // Both the exit code and the printed verdict must agree before the signature counts as
    // verified.
    return codigo == 0 && saida.contains("Verified OK");
}

// A file ends with one EAD line (259 characters, nothing after) whose signature of all before it
// verifies with the public key.
::testing::AssertionResult AssinadoCom(const QString& arquivo, const QString& publica)
{
    const QByteArray f = ler(arquivo);
    // 259 is 3 for "EAD" plus 256 digits; the extra 1 demands at least one byte of signed content
    // before the line.
    if (f.size() < 259 + 1)
        return ::testing::AssertionFailure() << "arquivo curto: " << f.constData();
    // The split is by length, counted from the end, so a line break after the digits would shift
    // it and make the "EAD" check fail.
    const QByteArray conteudo = f.left(f.size() - 259), ead = f.right(259);
    // Comparing with toUpper() refuses lower-case digits, and the decoded size must be the 128
    // bytes of a 1024-bit signature.
    if (!ead.startsWith("EAD") || ead.mid(3) != ead.mid(3).toUpper() || QByteArray::fromHex(ead.mid(3)).size() != 128)
        return ::testing::AssertionFailure() << "sem linha EAD: " << ead.constData();
    // The line feed before the EAD line belongs to the signed content, so it has to be passed to
    // openssl along with the rest.
    if (!conteudo.endsWith('\n'))
        return ::testing::AssertionFailure() << "o conteúdo assinado não termina com LF";
    // Catches a second signing that added a line under the old one instead of replacing it.
    if (conteudo.contains("\nEAD"))
        return ::testing::AssertionFailure() << "mais de uma linha EAD";
    if (!verificaComOpenSSL(conteudo, ead.mid(3), publica))
        return ::testing::AssertionFailure() << "a assinatura não confere";
    return ::testing::AssertionSuccess();
}

// A key handler that counts its calls and hands over the key.
TVOZaECF::TVOZaECFOnPAFGetKeyRSA ContaChave(int& pedidos, const QByteArray& chave)
{
    // The counter is captured by reference and must outlive the last call of the handler; the key
    // is copied, so a temporary may be passed.
    return [&pedidos, chave](QByteArray& Chave) {
        ++pedidos;
        Chave = chave;
    };
}

// The same two days appear below in three forms: 011226 and 191226 in the Bematech commands,
// 2026-12-01 and 2026-12-19 in the test driver's records, 01122026 and 19122026 in the binary
// download.
const QDateTime dia1(QDate(2026, 12, 1), QTime(0, 0));
const QDateTime dia19(QDate(2026, 12, 19), QTime(0, 0));

// --- on the emulated Bematech ---------------------------------------------------------------------------

class PafBematech : public ecfteste::ComponenteNoBematech {
protected:
    void SetUp() override
    {
        // Reads chaveDada when it is called, not when it is set, so a test can change the key
        // between two signings without replacing the handler.
        ecf.OnPAFGetKeyRSA = [this](QByteArray& Chave) {
            ++pedidosChave;
            Chave = chaveDada;
        };
        // Sets the emulated CRZ counter to 3, the upper end of the CRZ ranges the tests ask for.
        Ligar(14, [](EstadoFiscalEmulado& e) { e.CRZ = 3; });
    }

    // Starts with shop A's key, so a test that does not touch it verifies with publicaA.
    QByteArray chaveDada = chaves().privadaA;
    int pedidosChave = 0;
};

TEST_F(PafBematech, LeiturasImpressasEnviamSeuComando)
{
    const struct {
        const char* nome;
        std::function<void(TVOZaECF&)> leitura;
        QByteArray comando;
    } casos[] = {
        {"LX", [](TVOZaECF& e) { e.PafMF_LX_Impressao(); }, QByteArray("\x1C\x06")},
        {"LMFC CRZ", [](TVOZaECF& e) { e.PafMF_LMFC_Impressao(1, 3); }, QByteArray("\x1C\x08" "000001000003I")},
        {"LMFC datas", [](TVOZaECF& e) { e.PafMF_LMFC_Impressao(dia1, dia19); },
         QByteArray("\x1C\x08" "011226191226I")},
        {"LMFS CRZ", [](TVOZaECF& e) { e.PafMF_LMFS_Impressao(2, 3); }, QByteArray("\x1C\x08" "000002000003i")},
        {"LMFS datas", [](TVOZaECF& e) { e.PafMF_LMFS_Impressao(dia1, dia19); },
         QByteArray("\x1C\x08" "011226191226i")},
    };
    for (const auto& c : casos) {
        // Drops the frames of the activation and of the previous case, so the comparison below
        // sees what this reading sent and nothing else.
        emu->limparQuadros();
        c.leitura(ecf);
        EXPECT_EQ(comandos(), QList<QByteArray>{c.comando}) << c.nome;
    }
    // Printing on paper signs nothing, so the key handler must not have been called in any of the
    // five cases.
    EXPECT_EQ(pedidosChave, 0);
}

TEST_F(PafBematech, LeiturasEmArquivoGravadasEAssinadas)
{
    const QString arquivo = dir.filePath(QStringLiteral("leitura.txt"));
    const struct {
        const char* nome;
        std::function<void(TVOZaECF&)> leitura;
        QByteArray comando;
    } casos[] = {
        {"LMFC CRZ", [&](TVOZaECF& e) { e.PafMF_LMFC_Espelho(1, 3, arquivo); },
         QByteArray("\x1C\x08" "000001000003R")},
        {"LMFC datas", [&](TVOZaECF& e) { e.PafMF_LMFC_Espelho(dia1, dia19, arquivo); },
         QByteArray("\x1C\x08" "011226191226R")},
        {"LMFS CRZ", [&](TVOZaECF& e) { e.PafMF_LMFS_Espelho(1, 3, arquivo); },
         QByteArray("\x1C\x08" "000001000003r")},
        {"LMFS datas", [&](TVOZaECF& e) { e.PafMF_LMFS_Espelho(dia1, dia19, arquivo); },
         QByteArray("\x1C\x08" "011226191226r")},
    };
    for (const auto& c : casos) {
        emu->limparQuadros();
        c.leitura(ecf);
        EXPECT_EQ(comandos(), QList<QByteArray>{c.comando}) << c.nome;
        // The cases share one path, so each reading has to replace the signed file the previous
        // one left; the title must be back at its very start.
        EXPECT_TRUE(ler(arquivo).startsWith("LEITURA DA MEMORIA FISCAL\r\n")) << c.nome;
        EXPECT_TRUE(AssinadoCom(arquivo, chaves().publicaA)) << c.nome;
    }
    // signing the signed file again replaces its line: the content stays, one EAD line
    const QByteArray antes = ler(arquivo);
    EXPECT_TRUE(ecf.AssinaArquivoComEAD(arquivo));
    EXPECT_TRUE(AssinadoCom(arquivo, chaves().publicaA));
    // Taking 259 off the earlier size gives the length of the content without its EAD line, and
    // that many bytes must be equal before and after the second signing.
    EXPECT_EQ(ler(arquivo).left(antes.size() - 259), antes.left(antes.size() - 259));
}

TEST_F(PafBematech, AssinaturaQueFalhaDeixaOArquivoDaLeitura)
{
    const QString arquivo = dir.filePath(QStringLiteral("lmfc.txt"));
    // The exact text the emulator returns for this reading. Comparing the whole file with it shows
    // both that nothing was lost and that no partial EAD line was added.
    const QByteArray lido = "LEITURA DA MEMORIA FISCAL\r\n000001 A 000003\r\nCRZ: 0003\r\n";
    const struct {
        const char* nome;
        // Two ways of having no usable key: none at all, and a PEM whose body stops within the
        // first 200 characters but still has a proper end line. Both must give the same message.
        QByteArray chave;
        QString mensagem;
    } casos[] = {
        {"sem chave", QByteArray(), QStringLiteral("Erro ao ler a Chave")},
        {"PEM danificado", chaves().privadaA.left(200) + "\n-----END PRIVATE KEY-----\n",
         QStringLiteral("Erro ao ler a Chave")},
    };
    for (const auto& c : casos) {
        chaveDada = c.chave;
        // The exception's class and message are compared together. The reading itself has
        // succeeded by then, so its file exists when the signing fails.
        EXPECT_EQ(falhaDe([&] { ecf.PafMF_LMFC_Espelho(1, 3, arquivo); }),
                  (FalhaECF{QStringLiteral("EVOZaEADException"), c.mensagem}))
            << c.nome;
        EXPECT_EQ(ler(arquivo), lido) << c.nome;
    }

    // a reading the printer refuses signs nothing and asks for no key
    QFile::remove(arquivo);
    // The failed signings above also called the handler, so the count starts again here.
    pedidosChave = 0;
    // With a good key back in place, the printer's refusal is the one thing that can make the next
    // reading fail.
    chaveDada = chaves().privadaA;
    emu->falharComando(8, ecfteste::FalhaBematech::status(0x02, 0x01, 7));
    // An empty FalhaECF stands for no exception, so this demands that some error comes out without
    // fixing which one.
    EXPECT_NE(falhaDe([&] { ecf.PafMF_LMFS_Espelho(1, 3, arquivo); }), FalhaECF{});
    EXPECT_EQ(pedidosChave, 0);
    EXPECT_FALSE(QFile::exists(arquivo));
}

TEST_F(PafBematech, IdentificaPAFComOMD5RotuladoUmaVez)
{
    const QString log = dir.filePath(QStringLiteral("ecf.log"));
    ecf.SetArqLOG(log);
    // The command carries two fields of 42 characters, the MD-5 first and the name after it, both
    // filled with spaces on the right.
    const QByteArray nome = QByteArray("KESTRUNOVA 1.0").leftJustified(42, ' ');
    // Whatever label the caller wrote, in either case and with or without hyphen or colon, one
    // "MD-5:" goes out. A full MD-5 makes 5 + 32 = 37 characters, so 5 spaces follow it. A blank
    // one gets no label and leaves 42 spaces.
    const struct {
        QString md5;
        QByteArray campo;
    } casos[] = {
        {QStringLiteral("0123456789ABCDEF0123456789ABCDEF"), "MD-5:0123456789ABCDEF0123456789ABCDEF"},
        {QStringLiteral("MD-5:0123456789ABCDEF"), "MD-5:0123456789ABCDEF"},
        {QStringLiteral("md-5:0123456789ABCDEF"), "MD-5:0123456789ABCDEF"},
        {QStringLiteral("MD5:0123456789ABCDEF"), "MD-5:0123456789ABCDEF"},
        {QStringLiteral("md50123456789ABCDEF"), "MD-5:0123456789ABCDEF"},
        {QStringLiteral("   "), ""},
    };
    for (const auto& c : casos) {
        emu->limparQuadros();
        ecf.IdentificaPAF(QStringLiteral("KESTRUNOVA 1.0"), c.md5);
        EXPECT_EQ(comandos(), QList<QByteArray>{"\x1C>@" + c.campo.leftJustified(42, ' ') + nome}) << s(c.md5);
        // The printer took the text, so the footer must stay empty or the receipt would carry the
        // MD-5 twice.
        EXPECT_EQ(ecf.InfoRodapeCupom()->MD5(), QString()) << s(c.md5);
    }
    // The log shows the argument as the caller gave it: the last case's three blanks after the
    // separator, not the trimmed or labelled value.
    EXPECT_TRUE(ler(log).contains("IdentificaPAF(KESTRUNOVA 1.0 ,    )"));

    // a printer that refuses it: the MD-5 goes to every receipt's footer, and nothing fails
    emu->falharComando(">@", ecfteste::FalhaBematech::status(0x01, 0, 3));
    EXPECT_EQ(falhaDe([&] { ecf.IdentificaPAF(QStringLiteral("KESTRUNOVA 1.0"), QStringLiteral("ABCDEF")); }),
              FalhaECF{});
    // The footer holds the bare digits, without the "MD-5:" label that the printer's field
    // carries.
    EXPECT_EQ(ecf.InfoRodapeCupom()->MD5(), QStringLiteral("ABCDEF"));
}

TEST_F(PafBematech, IdentificaPAFComNotaLegalDFNoRodape)
{
    // This setting alone moves the MD-5 to the footer, even though the printer would accept the
    // command.
    ecf.InfoRodapeCupom()->NotaLegalDF.Imprimir = true;
    ecf.IdentificaPAF(QStringLiteral("KESTRUNOVA 1.0"), QStringLiteral("MD5:ABCDEF"));
    // the printer keeps no PAF text; the footer prints the MD-5
    EXPECT_EQ(comandos(), QList<QByteArray>{"\x1C>@" + QByteArray(84, ' ')});
    EXPECT_EQ(ecf.InfoRodapeCupom()->MD5(), QStringLiteral("ABCDEF"));
}

TEST_F(PafBematech, ChaveNuncaNoLogDoECF)
{
    const QString log = dir.filePath(QStringLiteral("ecf.log"));
    ecf.SetArqLOG(log);
    ecf.PafMF_LMFC_Espelho(1, 3, dir.filePath(QStringLiteral("lmfc.txt")));
    ecf.PafMF_LX_Impressao();
    const QByteArray gravado = ler(log);
    // Makes sure the reading reached the log; the checks for absence below would pass on an empty
    // log and prove nothing.
    ASSERT_TRUE(gravado.contains("LeituraMemoriaFiscalSerial")) << gravado.constData();
    EXPECT_FALSE(gravado.contains("PRIVATE KEY"));
    for (const QByteArray& linha : chaves().privadaA.split('\n')) {
        // Each line of the key body is looked for on its own, so a key logged in part is found
        // too. Short pieces are skipped: the empty one after the last line break is contained in
        // any text, and a few characters could match by chance.
        if (linha.size() > 8 && !linha.startsWith("-----")) {
            EXPECT_FALSE(gravado.contains(linha)) << linha.constData();
        }
    }
    EXPECT_FALSE(ecf.ComandoLOG().contains("PRIVATE"));
}

// --- the files of the makers' libraries, on a driver of this test --------------------------------------

// Writes what a maker's library would, and records each call with the label it was made under.
class DriverPaf : public TVOZaECFClass {
public:
    explicit DriverPaf(QObject* dono) : TVOZaECFClass(dono)
    {
        fpModeloStr = QStringLiteral("PafTeste");
        fpMFD = true;
        // The component creates the driver itself, so this pointer is how the tests reach it.
        ultimo = this;
    }
    ~DriverPaf() override
    {
        // Clears the pointer only if no newer driver has taken it over, so destroying an old one
        // does not hide its replacement.
        if (ultimo == this)
            ultimo = nullptr;
    }
    static inline DriverPaf* ultimo = nullptr;

    // Whether the calls below write their file.
    bool gera = true;
    QStringList chamadas;
    // A text without a final line feed, and an image holding every byte value.
    static QByteArray texto() { return "LINHA 1\r\nLINHA 2"; }
    // The 256 values include zero, CR and LF, so an image treated as text or cut at a zero byte
    // would no longer compare equal.
    static QByteArray binario()
    {
        QByteArray b;
        for (int i = 0; i < 256; ++i)
            b += char(i);
        return b;
    }

    // Only sets the active flag: no port is opened, so the port name given in the fixture is never
    // used by this driver.
    void Ativar() override { fpAtivo = true; }
    void Desativar() override { fpAtivo = false; }
    TVOZaECFEstado GetEstado() override { return estLivre; }
    QString GetNumSerie() override { return QStringLiteral("BE0910101000112233"); }

    void EspelhoMFD_DLL(const QDateTime& a, const QDateTime& b, const QByteArray& f, TVOZaECFTipoDocumentoSet d) override
    {
        registra("Espelho " + datas(a, b) + docs(d), f, texto());
    }
    void EspelhoMFD_DLL(int a, int b, const QByteArray& f, TVOZaECFTipoDocumentoSet d) override
    {
        registra(QStringLiteral("Espelho %1 %2").arg(a).arg(b) + docs(d), f, texto());
    }
    void ArquivoMFD_DLL(const QDateTime& a, const QDateTime& b, const QByteArray& f, TVOZaECFTipoDocumentoSet d,
                        TVOZaECFFinalizaArqMFD fin) override
    {
        registra(QStringLiteral("Arquivo ") + datas(a, b) + docs(d) + QStringLiteral(" fin%1").arg(int(fin)), f, texto());
    }
    // The form by counter also records which counter the limits refer to, since 1 to 3 by CRZ and
    // 1 to 3 by COO are different ranges.
    void ArquivoMFD_DLL(int a, int b, const QByteArray& f, TVOZaECFTipoDocumentoSet d, TVOZaECFFinalizaArqMFD fin,
                        TVOZaECFTipoContador t) override
    {
        registra(QStringLiteral("Arquivo %1 %2").arg(a).arg(b) + docs(d) +
                     QStringLiteral(" fin%1 cont%2").arg(int(fin)).arg(int(t)),
                 f, texto());
    }
    void ArquivoMF_Binario_DLL(const QByteArray& f) override { registra(QStringLiteral("MF"), f, binario()); }
    void ArquivoMFD_Binario_DLL(TVOZaECFTipoDownloadMFD t, const QByteArray& f, const QByteArray& i,
                                const QByteArray& fim) override
    {
        // The limits are put in quotes so that empty ones show up as '' in the record.
        registra(QStringLiteral("MFD %1 '").arg(int(t)) + i + "' '" + fim + "'", f, binario());
    }
    void ProgramarBitmapPromocional(int, const QByteArray&, TVOZaAlinhamento) override
    {
        // Records the label the component had set when it called, not the arguments; that label is
        // what the test is after.
        chamadas << QString::fromUtf8(ComandoLOG());
    }
    bool DecodificaTexto(QChar Operacao, const QString& Texto, QString& Resposta) override
    {
        chamadas << QString::fromUtf8(ComandoLOG());
        // The answer joins both inputs, 'D' and "abc" giving "Dabc", so the test sees that they
        // arrive and that the reply comes back through the reference.
        Resposta = Operacao + Texto;
        return true;
    }

private:
    static QString datas(const QDateTime& a, const QDateTime& b)
    {
        return a.date().toString(Qt::ISODate) + " " + b.date().toString(Qt::ISODate);
    }
    static QString docs(TVOZaECFTipoDocumentoSet d)
    {
        // The set must hold docTodos and nothing else; any other set is recorded as [outros] and
        // fails the comparison.
        return d == TVOZaECFTipoDocumentoSet{docTodos} ? QStringLiteral(" [todos]") : QStringLiteral(" [outros]");
    }
    void registra(const QString& chamada, const QByteArray& arquivo, const QByteArray& dados)
    {
        // The name arrives as bytes in the system's encoding and is decoded back, so the tests can
        // compare it with the QString they passed. Recording comes before writing, so a call that
        // generates nothing is still listed.
        chamadas << chamada + " -> " + QFile::decodeName(arquivo);
        if (gera)
            gravar(QFile::decodeName(arquivo), dados);
    }
};

class PafBibliotecas : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The registration has to come before the component needs a driver for this model, or it
        // would get the real Bematech one.
        RegistrarDriverECF(ecfBematech, [](QObject* dono) { return std::make_unique<DriverPaf>(dono); });
        ecf.SetModelo(ecfBematech);
        ecf.SetPorta(QStringLiteral("COM1"));
        ecf.OnPAFGetKeyRSA = ContaChave(pedidosChave, chaves().privadaA);
        ecf.Ativar();
    }
    // The registration outlives the fixture, so it is replaced by an empty factory here to keep
    // this driver out of the program's other tests.
    void TearDown() override { RegistrarDriverECF(ecfBematech, {}); }
    // Needs a living driver, so it can be used once SetUp has activated the component. The object
    // survives Desativar, and its records can still be read afterwards.
    DriverPaf& d() { return *DriverPaf::ultimo; }
    QString em(const char* nome) { return dir.filePath(QString::fromUtf8(nome)); }

    // Declared before ecf, so it is destroyed after it and the folder still exists while the
    // component shuts down.
    QTemporaryDir dir;
    TVOZaECF ecf;
    int pedidosChave = 0;
};

TEST_F(PafBibliotecas, ArquivosDasBibliotecasGravadosEAssinados)
{
    // an accented name reaches the library in the system's 8-bit encoding and comes back the same
    const QString arquivo = em("espelho ação.txt");
    // The expected record tells the calls apart by their finalisation: finMF for the fiscal
    // memory, finMFD for the detail memory, finTDM for the Nota Gaucha. Ranges by number also name
    // the counter, CRZ for the first and COO for the detail memory; ranges by date have none.
    const struct {
        const char* nome;
        std::function<void(TVOZaECF&)> acao;
        QString chamada;
    } casos[] = {
        {"LMFC COTEPE CRZ", [&](TVOZaECF& e) { e.PafMF_LMFC_Cotepe1704(1, 3, arquivo); },
         QStringLiteral("Arquivo 1 3 [todos] fin%1 cont%2").arg(int(finMF)).arg(int(tpcCRZ))},
        {"LMFC COTEPE datas", [&](TVOZaECF& e) { e.PafMF_LMFC_Cotepe1704(dia1, dia19, arquivo); },
         QStringLiteral("Arquivo 2026-12-01 2026-12-19 [todos] fin%1").arg(int(finMF))},
        {"MFD espelho COO", [&](TVOZaECF& e) { e.PafMF_MFD_Espelho(10, 20, arquivo); },
         QStringLiteral("Espelho 10 20 [todos]")},
        {"MFD espelho datas", [&](TVOZaECF& e) { e.PafMF_MFD_Espelho(dia1, dia19, arquivo); },
         QStringLiteral("Espelho 2026-12-01 2026-12-19 [todos]")},
        {"MFD COTEPE COO", [&](TVOZaECF& e) { e.PafMF_MFD_Cotepe1704(10, 20, arquivo); },
         QStringLiteral("Arquivo 10 20 [todos] fin%1 cont%2").arg(int(finMFD)).arg(int(tpcCOO))},
        {"MFD COTEPE datas", [&](TVOZaECF& e) { e.PafMF_MFD_Cotepe1704(dia1, dia19, arquivo); },
         QStringLiteral("Arquivo 2026-12-01 2026-12-19 [todos] fin%1").arg(int(finMFD))},
        {"Nota Gaucha", [&](TVOZaECF& e) { e.GerarNotaGaucha(dia1, dia19, arquivo); },
         QStringLiteral("Arquivo 2026-12-01 2026-12-19 [todos] fin%1").arg(int(finTDM))},
    };
    for (const auto& c : casos) {
        d().chamadas.clear();
        c.acao(ecf);
        EXPECT_EQ(d().chamadas, QStringList{c.chamada + " -> " + arquivo}) << c.nome;
        // the library's text had no final line feed: CR LF before the EAD line
        EXPECT_TRUE(ler(arquivo).startsWith(DriverPaf::texto() + "\r\nEAD")) << c.nome;
        EXPECT_TRUE(AssinadoCom(arquivo, chaves().publicaA)) << c.nome;
    }
}

TEST_F(PafBibliotecas, ImagensBinariasIntactasComOArquivoDoEADAoLado)
{
    // Two dots in the second name show that only the last extension gives way to .TXT:
    // fita.detalhe.mfd becomes fita.detalhe.TXT.
    const QString mf = em("memoria.mf"), mfd = em("fita.detalhe.mfd");
    const QString ladoMF = em("memoria.TXT"), ladoMFD = em("fita.detalhe.TXT");
    // The download is by date only when both dates are valid, and they then go as DDMMYYYY. With
    // none, or with one of them null, the whole memory is asked for and both limits are empty.
    const struct {
        const char* nome;
        std::function<void(TVOZaECF&)> acao;
        QString imagem, lado, chamada;
    } casos[] = {
        {"MF", [&](TVOZaECF& e) { e.PafMF_ArqMF_Binario(mf, true); }, mf, ladoMF, QStringLiteral("MF")},
        {"MFD inteira", [&](TVOZaECF& e) { e.PafMF_ArqMFD_Binario(mfd); }, mfd, ladoMFD,
         QStringLiteral("MFD %1 '' ''").arg(int(tdmfdTotal))},
        {"MFD com uma data nula", [&](TVOZaECF& e) { e.PafMF_ArqMFD_Binario(mfd, dia1, QDateTime(), true); }, mfd,
         ladoMFD, QStringLiteral("MFD %1 '' ''").arg(int(tdmfdTotal))},
        {"MFD por datas", [&](TVOZaECF& e) { e.PafMF_ArqMFD_Binario(mfd, dia1, dia19, true); }, mfd, ladoMFD,
         QStringLiteral("MFD %1 '01122026' '19122026'").arg(int(tdmfdData))},
    };
    for (const auto& c : casos) {
        d().chamadas.clear();
        // a side file left from before is replaced, not added to
        gravar(c.lado, "EAD0000\r\nantigo\r\n");
        c.acao(ecf);
        EXPECT_EQ(d().chamadas, QStringList{c.chamada + " -> " + c.imagem}) << c.nome;
        EXPECT_EQ(ler(c.imagem), DriverPaf::binario()) << c.nome;
        const QByteArray lado = ler(c.lado);
        // 261 bytes: "EAD", 256 digits and a CR LF. Unlike the line inside a signed text file,
        // this one does end with a line break.
        ASSERT_EQ(lado.size(), 3 + 256 + 2) << c.nome << lado.constData();
        EXPECT_TRUE(lado.startsWith("EAD")) << c.nome;
        EXPECT_TRUE(lado.endsWith("\r\n")) << c.nome;
        EXPECT_EQ(lado.mid(3, 256), lado.mid(3, 256).toUpper()) << c.nome;
        // The signature in the side file is that of the image's bytes, so the image can be checked
        // without being altered.
        EXPECT_TRUE(verificaComOpenSSL(DriverPaf::binario(), lado.mid(3, 256), chaves().publicaA)) << c.nome;
    }

    // not signed: no side file
    QFile::remove(ladoMF);
    ecf.PafMF_ArqMF_Binario(mf, false);
    EXPECT_FALSE(QFile::exists(ladoMF));
    EXPECT_EQ(ler(mf), DriverPaf::binario());
}

TEST_F(PafBibliotecas, ImagemNaoGeradaOuComponenteInativo)
{
    const QString mf = em("memoria.mf"), mfd = em("fita.mfd");
    d().gera = false;
    // The driver raises no error here; the component itself notices that the file is missing after
    // the call and names it in the message.
    EXPECT_EQ(falhaDe([&] { ecf.PafMF_ArqMF_Binario(mf, true); }),
              (FalhaECF{QStringLiteral("EVOZaEADException"), "Arquivo MF: \"" + mf + "\" não foi gerado"}));
    EXPECT_EQ(falhaDe([&] { ecf.PafMF_ArqMFD_Binario(mfd); }),
              (FalhaECF{QStringLiteral("EVOZaEADException"), "Arquivo MFD: \"" + mfd + "\" não foi gerado"}));
    EXPECT_EQ(pedidosChave, 0);

    // Generation is switched on again so that a call slipping through to the driver while inactive
    // would leave a file and be caught by the checks below.
    d().gera = true;
    d().chamadas.clear();
    ecf.Desativar();
    const FalhaECF inativo{QStringLiteral("EVOZaECFNaoInicializado"), QStringLiteral("Componente VOZaECF não está Ativo")};
    EXPECT_EQ(falhaDe([&] { ecf.PafMF_ArqMF_Binario(mf, true); }), inativo);
    EXPECT_EQ(falhaDe([&] { ecf.PafMF_ArqMFD_Binario(mfd, dia1, dia19, true); }), inativo);
    EXPECT_TRUE(d().chamadas.isEmpty());
    EXPECT_FALSE(QFile::exists(mf));
    EXPECT_FALSE(QFile::exists(mfd));
}

TEST_F(PafBibliotecas, CAT52NaPastaSemAssinatura)
{
    const QString pasta = em("ECF/CAT52");
    ASSERT_TRUE(QDir().mkpath(pasta));
    // One file per day: from dia1 to the day after makes two calls to the driver and two files in
    // the folder.
    ecf.PafMF_GerarCAT52(dia1, dia1.addDays(1), pasta);
    ASSERT_EQ(d().chamadas.size(), 2) << s(d().chamadas.join('\n'));
    const QStringList arquivos = QDir(pasta).entryList(QDir::Files);
    ASSERT_EQ(arquivos.size(), 2);
    for (const QString& a : arquivos) {
        EXPECT_TRUE(d().chamadas.join('\n').contains(pasta + "/" + a)) << s(a);
        // The text is exactly what the driver wrote, still without its final line break, so no EAD
        // line was added.
        EXPECT_EQ(ler(pasta + "/" + a), DriverPaf::texto()) << s(a);
    }
    EXPECT_EQ(pedidosChave, 0);

    // a folder given with its delimiter gets no second one; none given is the working folder, not "/"
    d().gera = false;
    d().chamadas.clear();
    ecf.PafMF_GerarCAT52(dia1, dia1, pasta + "/");
    ecf.PafMF_GerarCAT52(dia1, dia1, QString());
    ASSERT_EQ(d().chamadas.size(), 2);
    // Only the first three characters of a file name from the earlier run are compared, enough to
    // show that the name follows the folder after a single delimiter.
    EXPECT_TRUE(d().chamadas[0].contains(" -> " + pasta + "/" + arquivos.first().left(3))) << s(d().chamadas[0]);
    EXPECT_FALSE(d().chamadas[0].contains("//")) << s(d().chamadas[0]);
    // The part after the arrow is the file name as the driver got it; with no folder given it must
    // hold no delimiter at all.
    EXPECT_FALSE(d().chamadas[1].section(" -> ", 1).contains('/')) << s(d().chamadas[1]);
}

TEST_F(PafBibliotecas, PortasDoDriverComSeuRotulo)
{
    const struct {
        TVOZaAlinhamento alinhamento;
        const char* rotulo;
    } casos[] = {
        {alDireita, "ProgramarBitmapPromocional(2,/tmp/logo.bmp,Direita)"},
        {alEsquerda, "ProgramarBitmapPromocional(2,/tmp/logo.bmp,Esquerda)"},
        {alCentro, "ProgramarBitmapPromocional(2,/tmp/logo.bmp,Centro)"},
    };
    for (const auto& c : casos) {
        d().chamadas.clear();
        // The driver of this test never opens the bitmap, so the path need not exist.
        ecf.ProgramarBitmapPromocional(2, "/tmp/logo.bmp", c.alinhamento);
        EXPECT_EQ(d().chamadas, QStringList{QString::fromLatin1(c.rotulo)});
    }
    d().chamadas.clear();
    QString resposta;
    EXPECT_TRUE(ecf.DecodificaTexto(QLatin1Char('D'), QStringLiteral("abc"), resposta));
    EXPECT_EQ(resposta, QStringLiteral("Dabc"));
    EXPECT_EQ(d().chamadas, QStringList{QStringLiteral("DecodificaTexto")});
}

// --- the signing component in use ---------------------------------------------------------------------

TEST_F(PafBibliotecas, AssinaturaDoChamadorNuncaCriaOComponenteProprio)
{
    const QString arquivo = em("lmfc.txt");
    QStringList assinados;
    // With this handler set the component passes on the file name and adds nothing itself, so the
    // file keeps the driver's text. It serves both the reading and the direct call, hence the same
    // name twice in the list.
    ecf.OnPAFCalcEAD = [&](const QString& Arquivo) { assinados << Arquivo; };
    ecf.PafMF_LMFC_Cotepe1704(1, 3, arquivo);
    EXPECT_TRUE(ecf.AssinaArquivoComEAD(arquivo));
    EXPECT_EQ(assinados, (QStringList{arquivo, arquivo}));
    EXPECT_EQ(ler(arquivo), DriverPaf::texto());
    // The component's own signing object is made as its child, so an empty list shows that none
    // was created.
    EXPECT_TRUE(ecf.findChildren<TVOZaEAD*>().isEmpty());
    EXPECT_EQ(pedidosChave, 0);
}

TEST_F(PafBibliotecas, ComponenteProprioGuardaOEventoDaChaveDoSeuInicio)
{
    const QString primeiro = em("um.txt"), segundo = em("dois.txt");
    gravar(primeiro, "UM\n");
    gravar(segundo, "DOIS\n");
    ecf.AssinaArquivoComEAD(primeiro);
    EXPECT_EQ(pedidosChave, 1);
    ASSERT_EQ(ecf.findChildren<TVOZaEAD*>().size(), 1);

    // a later handler does not reach the signing component already made
    int pedidosB = 0;
    ecf.OnPAFGetKeyRSA = ContaChave(pedidosB, chaves().privadaB);
    // The signing object keeps the handler it was made with but calls it anew for each signing:
    // A's count goes from 1 to 2, B's stays at 0, and the file verifies with A's key.
    ecf.AssinaArquivoComEAD(segundo);
    EXPECT_EQ(pedidosB, 0);
    EXPECT_EQ(pedidosChave, 2);
    EXPECT_TRUE(AssinadoCom(segundo, chaves().publicaA));
    EXPECT_EQ(ecf.findChildren<TVOZaEAD*>().size(), 1);
}

TEST_F(PafBibliotecas, ComponenteDeForaVigiado)
{
    const QString arquivo = em("um.txt");
    gravar(arquivo, "UM\r\n");
    ecf.AssinaArquivoComEAD(arquivo);
    ASSERT_EQ(ecf.findChildren<TVOZaEAD*>().size(), 1);

    // Made without a parent, so the search among the component's children does not find it and its
    // lifetime stays with this test.
    auto fora = std::make_unique<TVOZaEAD>();
    fora->OnGetChavePrivada = [](QByteArray& Chave) { Chave = chaves().privadaB; };
    ecf.SetEAD(fora.get());
    // the component's own one is freed, the one from outside signs
    EXPECT_TRUE(ecf.findChildren<TVOZaEAD*>().isEmpty());
    ecf.AssinaArquivoComEAD(arquivo);
    // The file already carried a line signed with A's key; it must now hold a single line, made
    // with B's.
    EXPECT_TRUE(AssinadoCom(arquivo, chaves().publicaB));

    // freed outside: the component lets it go and makes its own again, with the handler of now
    fora.reset();
    // The component must notice the destruction by itself: nobody calls SetEAD again, and a
    // pointer kept here would be dangling.
    EXPECT_EQ(ecf.EAD(), nullptr);
    int pedidosNovo = 0;
    // Set before the next signing, because that signing creates the new object and fixes the
    // handler it will use.
    ecf.OnPAFGetKeyRSA = ContaChave(pedidosNovo, chaves().privadaA);
    ecf.AssinaArquivoComEAD(arquivo);
    EXPECT_EQ(pedidosNovo, 1);
    EXPECT_TRUE(AssinadoCom(arquivo, chaves().publicaA));
}

}  // namespace

namespace {

// The ECF log tells in which form an EAD verified: the standard signature, or the makers' libraries'
// (the raw private operation over a block holding the MD5 of the content).
TEST_F(PafBibliotecas, VerificacaoDoEADRegistradaNoLog)
{
    const QString log = em("ecf.log");
    ecf.SetArqLOG(log);
    const QString padrao = em("padrao.txt"), fabricante = em("fabricante.txt");
    gravar(padrao, "CONTEUDO\r\n");
    ecf.AssinaArquivoComEAD(padrao);

    const QByteArray conteudo = "CONTEUDO DO FABRICANTE\r\n";
    // 1 + 111 + 16 = 128 bytes, the size of the key's modulus, as a raw operation adds no padding
    // of its own. The leading zero keeps the number below the modulus, and the MD5 takes the last
    // 16 bytes.
    const QByteArray bloco = QByteArray(1, '\0') + QByteArray(111, '\x5A') +
                             QCryptographicHash::hash(conteudo, QCryptographicHash::Md5);
    const QString arqBloco = em("bloco"), arqAssinatura = em("bloco.sig");
    gravar(arqBloco, bloco);
    QTemporaryDir t;
    const QString priv = t.filePath(QStringLiteral("a.pem"));
    gravar(priv, chaves().privadaA);
    // Stops the test if openssl could not sign, since the file built below would then have no
    // signature to verify.
    ASSERT_EQ(openssl({"rsautl", "-sign", "-raw", "-inkey", priv, "-in", arqBloco, "-out", arqAssinatura}).first, 0);
    gravar(fabricante, conteudo + "EAD" + ler(arqAssinatura).toHex().toUpper());

    const struct {
        QString arquivo;
        QByteArray linha;
    } casos[] = {
        {padrao, "EAD verificado (PKCS#1)"},
        {fabricante, "EAD verificado na forma da biblioteca do fabricante"},
    };
    for (const auto& c : casos) {
        // The log grows from case to case; remembering its size lets the checks look only at what
        // this verification added.
        const qsizetype antes = ler(log).size();
        EXPECT_TRUE(ecf.VerificarEADArquivo(c.arquivo)) << s(c.arquivo);
        const QByteArray novo = ler(log).mid(antes);
        EXPECT_TRUE(novo.contains("VerificarEADArquivo")) << novo.constData();
        EXPECT_TRUE(novo.contains(c.linha)) << novo.constData();
    }
    EXPECT_FALSE(ler(log).contains("PRIVATE"));
}

}  // namespace

namespace {

// A driver that cannot identify a PAF at all (the base's not-implemented error): the footer prints it.
TEST_F(PafBibliotecas, IdentificaPAFSemSuporteDoDriverVaiAoRodape)
{
    // DriverPaf does not override the identification, so the base's error is raised and must be
    // caught by the component: the empty FalhaECF shows that none gets out.
    EXPECT_EQ(falhaDe([&] { ecf.IdentificaPAF(QStringLiteral("KESTRUNOVA 1.0"), QStringLiteral("md5:ABCDEF")); }),
              FalhaECF{});
    // The lower-case "md5:" label is removed here too, so the footer gets just the digits.
    EXPECT_EQ(ecf.InfoRodapeCupom()->MD5(), QStringLiteral("ABCDEF"));
}

}  // namespace
