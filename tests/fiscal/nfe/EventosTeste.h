/*
 * Signs event XML, judges it against the official schemas, has an outside program verify the
 * signature, and packs bytes for unpacking tests. Signing and verification meet in
 * PastaCertificados: the PFX that signs and the CA that verifies must come from one run of the
 * script, so both ask it for the folder. That folder and the compiled schemas are function
 * statics, made on first use and shared by the whole test process. The packing helpers stand
 * apart: Zip builds on Zlib and on two writers of little-endian integers.
 */
#pragma once
// What the tests of the service messages share: the official schemas (read from the folder test.sh
// names in KESTRUNOVA_TEST_SCHEMAS_NFE; a test without them skips), a signer on the test company's
// certificate (made with openssl by the security tests' script), xmlsec1 as the outside verifier,
// valid access keys and Base64 over zlib, gzip and ZIP as the distribution service packs documents.
#include <CaminhosTeste.h>
#include <VOZaDFeSSL.h>
#include <VOZaDFeUtil.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xmlschemas.h>
#include <zlib.h>

#include <cstring>
#include <map>
#include <memory>

namespace eventosteste {

inline QString PastaSchemas() { return qEnvironmentVariable("KESTRUNOVA_TEST_SCHEMAS_NFE"); }
inline bool TemSchemas()
{
    // The empty test comes first because an unset variable would leave a path starting at the
    // root. One schema file stands for the whole folder.
    return !PastaSchemas().isEmpty() && QFileInfo::exists(PastaSchemas() + QStringLiteral("/envEvento_v1.00.xsd"));
}

// A macro because GTEST_SKIP returns from the function it is written in: inside a helper it would
// leave only the helper and the test would go on. For the same reason it fits only functions that
// return void. The do/while makes it one statement, so it can follow an if without braces.
#define EXIGIR_SCHEMAS_EVENTOS()                                                                                       \
    do {                                                                                                               \
        if (!eventosteste::TemSchemas())                                                                               \
            GTEST_SKIP() << "a pasta dos schemas oficiais (KESTRUNOVA_TEST_SCHEMAS_NFE='"                              \
                         << eventosteste::PastaSchemas().toStdString() << "') não existe";                             \
    } while (0)

// The schema's verdict: empty when valid, else libxml2's messages.
class Schema {
public:
    explicit Schema(const QString& arquivo)
    {
        const QByteArray caminho = QFile::encodeName(arquivo);
        if (xmlSchemaParserCtxtPtr p = xmlSchemaNewParserCtxt(caminho.constData())) {
            // The parser context is needed only while compiling, so it is freed at once. When the
            // context or the compilation fails, m_schema stays null and Validar reports that
            // instead of a verdict.
            m_schema = xmlSchemaParse(p);
            xmlSchemaFreeParserCtxt(p);
        }
    }
    ~Schema()
    {
        if (m_schema)
            xmlSchemaFree(m_schema);
    }
    // The object owns the libxml2 schema; a copy would free the same pointer a second time.
    Schema(const Schema&) = delete;
    Schema& operator=(const Schema&) = delete;

    QString Validar(const QString& xml) const
    {
        if (!m_schema)
            return QStringLiteral("schema não carregado");
        const QByteArray b = xml.toUtf8();
        // The encoding is given because the text has just been turned into UTF-8, whatever its
        // declaration says. NONET keeps the parser off the network, and the other two flags keep
        // its messages off the console.
        xmlDocPtr doc = xmlReadMemory(b.constData(), int(b.size()), nullptr, "UTF-8",
                                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        if (!doc)
            return QStringLiteral("documento mal formado");
        QString erros;
        xmlSchemaValidCtxtPtr ctx = xmlSchemaNewValidCtxt(m_schema);
        // The lambda captures nothing, since libxml2 takes a plain C function; the string reaches
        // it through the last argument, as dados. Each error adds one line.
        xmlSchemaSetValidStructuredErrors(
            ctx,
            [](void* dados, xmlErrorPtr erro) {
                *static_cast<QString*>(dados) += QString::fromUtf8(erro->message).trimmed() + QLatin1Char('\n');
            },
            &erros);
        const int r = xmlSchemaValidateDoc(ctx, doc);
        xmlSchemaFreeValidCtxt(ctx);
        xmlFreeDoc(doc);
        // A failure without any message still has to give a text, since callers read an empty
        // string as valid.
        if (r != 0 && erros.isEmpty())
            erros = QStringLiteral("inválido (%1)").arg(r);
        return erros;
    }

private:
    xmlSchemaPtr m_schema = nullptr;
};

inline QString ValidarSchema(const QString& xml, const QString& nome)
{
    // Keyed by file name, so each schema is compiled once per process. A schema that failed to
    // load is kept as well and gives the same answer on later calls.
    static std::map<QString, std::unique_ptr<Schema>> cache;
    auto& s = cache[nome];
    if (!s)
        s = std::make_unique<Schema>(PastaSchemas() + QLatin1Char('/') + nome);
    return s->Validar(xml);
}

struct Saida {
    int rc = -1;
    QByteArray out;
    QByteArray err;
};

inline Saida Executar(const QString& programa, const QStringList& argumentos)
{
    QProcess p;
    p.start(programa, argumentos);
    Saida s;
    if (!p.waitForStarted(30000))
        return s;
    p.closeWriteChannel();
    p.waitForFinished(120000);
    // An exit code counts only after a normal exit; a crash gives -1, the value Saida also keeps
    // when the program does not start within 30 seconds.
    s.rc = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    s.out = p.readAllStandardOutput();
    s.err = p.readAllStandardError();
    return s;
}

// The test CA and the company's PFX, made once per run.
inline QString PastaCertificados()
{
    // Static, so the folder lasts until the process ends and is then removed with its contents.
    // The script gets this path as its argument and must leave empresa.pfx and ca.pem in it, the
    // names read below.
    static QTemporaryDir dir;
    static bool feito = false;
    if (!feito) {
        const Saida s = Executar(QStringLiteral("bash"),
                                 {CaminhoTeste("/../base/ssl/dados/certificados.sh"), dir.path()});
        EXPECT_EQ(s.rc, 0) << s.err.toStdString();
        feito = true;
    }
    return dir.path();
}

inline void ConfigurarAssinador(TDFeSSL& ssl)
{
    ssl.SetSSLCryptLib(cryOpenSSL);
    ssl.SetSSLXmlSignLib(xsLibXml2);
    ssl.SetSSLDgst(dgstSHA1);
    ssl.SetArquivoPFX(QDir(PastaCertificados()).filePath(QStringLiteral("empresa.pfx")));
    ssl.SetSenha(QByteArrayLiteral("Senha-Teste-1"));
}

// Every evento element of the text signed over its infEvento, as the event service does.
inline QString AssinarEventos(const QString& xml)
{
    TDFeSSL ssl;
    ConfigurarAssinador(ssl);
    QString r = xml;
    qsizetype de = 0;
    for (;;) {
        // The space after the name keeps longer element names from matching. Each opening tag
        // found needs its closing tag; the 9 added to the end position is the length of that tag.
        const qsizetype i = r.indexOf(QLatin1String("<evento "), de);
        if (i < 0)
            return r;
        const qsizetype f = r.indexOf(QLatin1String("</evento>"), i) + 9;
        // The declaration goes because XML allows one only at the start of a document, and this
        // text returns to the middle of one.
        QString assinado = RemoverDeclaracaoXml(ssl.Assinar(r.mid(i, f - i), QStringLiteral("evento"), QStringLiteral("infEvento"))).trimmed();
        r.replace(i, f - i, assinado);
        // The signed text is longer and again starts with the tag searched for, so the search
        // resumes behind it: an event at 100 that grows to 3000 characters sends it to 3100.
        // Resuming at i would sign the same event forever.
        de = i + assinado.size();
    }
}

// xmlsec1's verdict with the test CA: 0 when the signature verifies.
inline Saida VerificarXmlsec(const QString& xml, const QString& elemento = QStringLiteral("infEvento"))
{
    QTemporaryDir dir;
    const QString caminho = dir.filePath(QStringLiteral("doc.xml"));
    QFile f(caminho);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(xml.toUtf8());
    // Closed before the run, so that the bytes are on disk when xmlsec1 opens the file.
    f.close();
    // Without a DTD, xmlsec1 does not know that Id is an identifier; the option says so for the
    // given element, and the signature's reference can then be resolved.
    return Executar(QStringLiteral("xmlsec1"),
                    {QStringLiteral("--verify"), QStringLiteral("--id-attr:Id"), elemento, QStringLiteral("--trusted-pem"),
                     QDir(PastaCertificados()).filePath(QStringLiteral("ca.pem")), caminho});
}

// Keys with a right check digit: an issuer CNPJ (or a CPF for series 920 to 969), the state, model and series.
inline QString Chave(int uf = 35, int modelo = 55, int serie = 1, const QString& emitente = QStringLiteral("11222333000181"),
                     int numero = 123)
{
    // GerarChaveAcesso takes the series before the model, the reverse of this function's
    // parameters; both are int, so the compiler would not notice a swap. The fixed date and codes
    // make equal arguments give equal keys.
    return GerarChaveAcesso(uf, emitente, serie, modelo, 12345678, 1, numero, QDateTime(QDate(2024, 5, 10), QTime(10, 0)));
}

// zlib's compress2 (zlib), gzip through deflateInit2, and a ZIP of local headers, as the test's own packing.
inline QByteArray Zlib(const QByteArray& dados, int bits = MAX_WBITS)
{
    z_stream z;
    std::memset(&z, 0, sizeof z);
    // The sign and size of bits choose the wrapper: 15 gives zlib, 15 + 16 gives gzip, and -15
    // gives raw deflate, the form a ZIP entry holds.
    deflateInit2(&z, 9, Z_DEFLATED, bits, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst case for this stream, so one call with Z_FINISH can write
    // everything; the array is then cut to the bytes produced.
    QByteArray saida(int(deflateBound(&z, uLong(dados.size()))) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.constData()));
    z.avail_in = uInt(dados.size());
    z.next_out = reinterpret_cast<Bytef*>(saida.data());
    z.avail_out = uInt(saida.size());
    deflate(&z, Z_FINISH);
    saida.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return saida;
}
inline QByteArray Gzip(const QByteArray& dados) { return Zlib(dados, MAX_WBITS + 16); }

inline void Escrever16(QByteArray& b, quint16 v)
{
    // Low byte first on any machine: 0x1234 is written as 34 12.
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
}
inline void Escrever32(QByteArray& b, quint32 v)
{
    Escrever16(b, quint16(v & 0xFFFF));
    Escrever16(b, quint16(v >> 16));
}

struct EntradaZip {
    QByteArray nome;
    QByteArray dados;
    bool deflate = false;
};

// Local headers, central directory and end record, as zip tools write them.
inline QByteArray Zip(const QList<EntradaZip>& entradas)
{
    QByteArray zip;
    QByteArray central;
    for (const EntradaZip& e : entradas) {
        const QByteArray corpo = e.deflate ? Zlib(e.dados, -MAX_WBITS) : e.dados;
        // ZIP takes the checksum over the data before compression, also for a deflated entry.
        const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(e.dados.constData()), uInt(e.dados.size())));
        // Read before the entry is appended, so it is the position of its local header, which the
        // central directory must repeat.
        const quint32 deslocamento = quint32(zip.size());
        QByteArray cab;
        Escrever32(cab, 0x04034b50);
        Escrever16(cab, 20);
        Escrever16(cab, 0);
        Escrever16(cab, e.deflate ? 8 : 0);
        Escrever16(cab, 0);
        Escrever16(cab, 0x5821);
        Escrever32(cab, crc);
        Escrever32(cab, quint32(corpo.size()));
        Escrever32(cab, quint32(e.dados.size()));
        Escrever16(cab, quint16(e.nome.size()));
        Escrever16(cab, 0);
        zip += cab + e.nome + corpo;
        Escrever32(central, 0x02014b50);
        Escrever16(central, 20);
        // Both headers share the fields from version to extra length: the 30-byte local header
        // without its 4-byte signature is these 26 bytes. A change to the fields of cab must keep
        // that stretch whole.
        central += cab.mid(4, 26);
        Escrever16(central, 0);
        Escrever16(central, 0);
        Escrever16(central, 0);
        Escrever32(central, 0);
        Escrever32(central, deslocamento);
        central += e.nome;
    }
    // Taken before the directory is appended. One stored entry with a 5-byte name and 10 bytes of
    // data puts it at 30 + 5 + 10 = 45; the directory then has 46 + 5 = 51 bytes.
    const quint32 inicioCentral = quint32(zip.size());
    zip += central;
    Escrever32(zip, 0x06054b50);
    Escrever16(zip, 0);
    Escrever16(zip, 0);
    Escrever16(zip, quint16(entradas.size()));
    Escrever16(zip, quint16(entradas.size()));
    Escrever32(zip, quint32(central.size()));
    Escrever32(zip, inicioCentral);
    Escrever16(zip, 0);
    return zip;
}

}  // namespace eventosteste
