// The NF-e component's list of notes and its web services' stand-ins: what the component owns, the
// defaults of a new note, the stand-ins answering only what was scripted, and one note's operations
// (generate, sign with the QR code, validate, verify, load, name and save its files, e-mail, print)
// with the tests' certificate, checked against xmlsec1 and the official schema when it is there.
#include <VOZaNFe.h>
#include <VOZaNFeNotasFiscais.h>
#include <VOZaNFeWebServices.h>
#include <vovNFeIni.h>
#include <vovProcNFe.h>
#include <VOZaDFeException.h>

#include <PastaPrograma.h>
#include <TextoAnsi.h>
#include <vovAuxiliar.h>

#include "DANFEFalso.h"
#include "NotaTeste.h"
#include "XmlNFeTeste.h"

#include <VOZaDFeSSL.h>
#include <VOZaDFeXsLibXml2.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <Dourado.h>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Gives each test a new temporary folder as the program's folder, so files saved under the default
// paths land there and go away with it. TearDown withdraws the folder from the program before the
// fixture's destructor deletes it.
class NotasFiscais : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes googletest skip the test's body, so a test does not go on to
        // write its notes into some other folder.
        ASSERT_TRUE(m_pasta.isValid());
        plat::DefinirPastaPrograma(m_pasta.path());
    }
    void TearDown() override { plat::DefinirPastaPrograma(QString()); }

    QTemporaryDir m_pasta;
};

using testsupport::DANFEFalso;

}  // namespace

TEST_F(NotasFiscais, CadaNotaChegaAoComponentePelaLista)
{
    TVOZaNFe nfe;
    TNotasFiscais& lista = nfe.NotasFiscais();
    EXPECT_EQ(&lista.VOZaNFe(), &nfe);
    EXPECT_EQ(&lista.Configuracoes(), &nfe.Configuracoes());
    NotaFiscal* primeira = lista.Add();
    NotaFiscal* terceira = lista.Add();
    // Inserting at 1 puts the note between the two already added. The checks compare addresses, so
    // a note must stay where it is in memory while the list around it grows or shrinks.
    NotaFiscal* segunda = lista.Insert(1);
    ASSERT_EQ(lista.Count(), 3);
    EXPECT_EQ(lista.Items(0), primeira);
    EXPECT_EQ(lista.Items(1), segunda);
    EXPECT_EQ(&lista[2], terceira);
    EXPECT_EQ(&segunda->Colecao(), &lista);
    EXPECT_EQ(&segunda->VOZaNFe(), &nfe);
    // With three notes the valid indexes are 0 to 2, and Insert(4) is refused because it lies
    // beyond even the position after the last note.
    EXPECT_THROW(lista.Items(3), EListError);
    EXPECT_THROW(lista.Items(-1), EListError);
    EXPECT_THROW(lista.Insert(4), EListError);
    lista.Delete(0);
    EXPECT_EQ(lista.Items(0), segunda);
    // Two notes are left after the first deletion, so index 2, valid a moment ago, is now out of
    // range.
    EXPECT_THROW(lista.Delete(2), EListError);
    lista.Clear();
    EXPECT_EQ(lista.Count(), 0);
}

TEST_F(NotasFiscais, NotaNovaTemOsPadroesDoComponente)
{
    // Pairs settings with what a new note must take from them. The print type comes from the
    // printout's TipoDANFE where one is attached, tiNFCe here even for an NF-e, and is
    // tiSemGeracao where there is none.
    const struct Caso {
        const char* nome;
        TvovModeloDF modelo;
        TvovVersaoDF versao;
        TvovTipoAmbiente ambiente;
        TvovTipoEmissao emissao;
        bool comDANFE;
        int modeloEsperado;
        double versaoEsperada;
        TvovTipoImpressao tpImpEsperado;
    } casos[] = {
        {"NF-e 4.00 em produção", moNFe, ve400, taProducao, teNormal, false, 55, 4.00, tiSemGeracao},
        {"NFC-e 4.00 offline com DANFCe", moNFCe, ve400, taHomologacao, teOffLine, true, 65, 4.00, tiNFCe},
        {"NF-e 3.10 em contingência", moNFe, ve310, taHomologacao, teSVCRS, false, 55, 3.10, tiSemGeracao},
        {"NF-e 2.00 com DANFE", moNFe, ve200, taProducao, teNormal, true, 55, 2.00, tiNFCe},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TVOZaNFe nfe;
        DANFEFalso danfe;
        danfe.TipoDANFE = tiNFCe;
        if (c.comDANFE)
            nfe.SetDANFE(&danfe);
        nfe.Configuracoes().Geral().SetModeloDF(c.modelo);
        nfe.Configuracoes().Geral().SetVersaoDF(c.versao);
        nfe.Configuracoes().Geral().SetFormaEmissao(c.emissao);
        nfe.Configuracoes().WebServices().SetAmbiente(c.ambiente);
        // The note is created after the settings and the printout are in place, because it is from
        // them that it takes its defaults.
        const TNFe& doc = nfe.NotasFiscais().Add()->NFe();
        EXPECT_EQ(doc.Ide.modelo, c.modeloEsperado);
        EXPECT_DOUBLE_EQ(doc.infNFe.Versao(), c.versaoEsperada);
        EXPECT_EQ(doc.Ide.tpAmb, c.ambiente);
        EXPECT_EQ(doc.Ide.tpEmis, c.emissao);
        EXPECT_EQ(doc.Ide.tpImp, c.tpImpEsperado);
        EXPECT_EQ(doc.Ide.tpNF, tnSaida);
        EXPECT_EQ(doc.Ide.indPag, ipVista);
        EXPECT_EQ(doc.Ide.verProc, QStringLiteral("VOZaNFe"));
        EXPECT_EQ(doc.Emit.EnderEmit.nro, QStringLiteral("SEM NUMERO"));
        EXPECT_EQ(doc.Emit.EnderEmit.cPais, 1058);
        EXPECT_EQ(doc.Emit.EnderEmit.xPais, QStringLiteral("BRASIL"));
        EXPECT_EQ(doc.Dest.EnderDest.cPais, 1058);
        EXPECT_EQ(doc.Dest.EnderDest.xPais, QStringLiteral("BRASIL"));
        // The issuer's address starts with a text in place of the number; the recipient's starts
        // with none, though both get the country.
        EXPECT_TRUE(doc.Dest.EnderDest.nro.isEmpty());
        EXPECT_EQ(doc.Det.Count(), 0);
        // The printout is declared after the component and so destroyed before it; without this
        // line the component would be left pointing to a dead object.
        nfe.SetDANFE(nullptr);
    }
}

// The component owns one object per service; those this version does not offer refuse without
// sending anything.
TEST_F(NotasFiscais, ServicosDoComponente)
{
    TVOZaNFe nfe;
    TWebServices& ws = nfe.WebServices();
    // The services are held by reference to their common base, so the same questions serve for
    // them all. Retorno and Recibo share one layout and are told apart by their status, so both
    // values are compared.
    const struct {
        TNFeWebService& servico;
        TLayOut layout;
        TStatusVOZaNFe status;
    } servicos[] = {
        {ws.StatusServico(), LayNfeStatusServico, stNFeStatusServico},
        {ws.Enviar(), LayNfeRecepcao, stNFeRecepcao},
        {ws.Retorno(), LayNfeRetRecepcao, stNFeRetRecepcao},
        {ws.Recibo(), LayNfeRetRecepcao, stNFeRecibo},
        {ws.Consulta(), LayNfeConsulta, stNFeConsulta},
        {ws.Inutilizacao(), LayNfeInutilizacao, stNFeInutilizacao},
        {ws.ConsultaCadastro(), LayNfeCadastro, stNFeCadastro},
        {ws.EnvEvento(), LayNFeEvento, stNFeEvento},
        {ws.AdministrarCSCNFCe(), LayAdministrarCSCNFCe, stAdmCSCNFCe},
        {ws.DistribuicaoDFe(), LayDistDFeInt, stDistDFeInt},
    };
    for (const auto& s : servicos) {
        SCOPED_TRACE(s.servico.NomeClasse().toStdString());
        EXPECT_EQ(s.servico.Layout(), s.layout);
        EXPECT_EQ(s.servico.Status(), s.status);
    }
    EXPECT_EQ(ws.EnvioWebService().Status(), stEnvioWebService);
    // Asking for the services, as the checks above do, must leave the component idle.
    EXPECT_EQ(nfe.Status(), stIdle);
}

// ---- one note: generate, sign, validate, verify, load, save, e-mail --------------------------------

namespace {

using namespace testsupport;

// SHA-1 by the openssl program, apart from the code under test.
QString Sha1Independente(const QByteArray& dados)
{
    // openssl reads its input to the end before it prints, hence the closed write channel. With -r
    // the line begins with the hash, followed by a blank and the input's name, so the first
    // section is the hash. It is put in capitals, as the QR code has it. If the program cannot
    // run, the result is empty and the comparison fails.
    QProcess p;
    p.start(QStringLiteral("openssl"), {QStringLiteral("dgst"), QStringLiteral("-sha1"), QStringLiteral("-r")});
    p.write(dados);
    p.closeWriteChannel();
    p.waitForFinished();
    return QString::fromLatin1(p.readAllStandardOutput()).section(QLatin1Char(' '), 0, 0).toUpper();
}

// The version 2 qrCode patterns of leiauteNFe_v4.00.xsd, anchored as XSD patterns are.
const QRegularExpression kQrV2Online(QStringLiteral(
    "^((HTTPS?|https?)://.*\\?p=([0-9]{34}(1|3|4)[0-9]{9})\\|[2]\\|[1-2]\\|(0|[1-9]{1}([0-9]{1,5})?)\\|[A-Fa-f0-9]{40})$"));
// The 35th digit of the key is the emission type, 9 here against 1, 3 or 4 online. After version
// and environment come three fields that the online code lacks: the day from 01 to 31, the total,
// and the digest in 56 hexadecimal digits.
const QRegularExpression kQrV2Offline(QStringLiteral(
    "^((HTTPS?|https?)://.*\\?p=([0-9]{34}9[0-9]{9})\\|[2]\\|[1-2]\\|([0]{1}[1-9]{1}|[1-2]{1}[0-9]{1}|[3]{1}[0-1]{1})\\|"
    "(0|0\\.[0-9]{2}|[1-9]{1}[0-9]{0,12}(\\.[0-9]{2})?)\\|[A-Fa-f0-9]{56}\\|(0|[1-9]{1}([0-9]{1,5})?)\\|[A-Fa-f0-9]{40})$"));

// Turns the characters of the text into hexadecimal, not the bytes that a Base64 text stands for.
// A SHA-1 digest in Base64 has 28 characters, so it gives the 56 digits that the offline pattern
// asks for.
QString Hexa(const QString& texto) { return QString::fromLatin1(texto.toLatin1().toHex().toUpper()); }

}  // namespace

namespace {

// When the file cannot be opened the failure is recorded without stopping the test, and the caller
// goes on with an empty array.
QByteArray LerArquivo(const QString& caminho)
{
    QFile f(caminho);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << caminho.toStdString();
    return f.readAll();
}

// The folder the settings compose for the note, by its emission date.
QString PastaDaNota(TVOZaNFe& nfe, const TNFe& doc)
{
    // Uses the document's own date, issuer and model with the settings in force at the call, so
    // the note must be filled and the folders set before it. The path ends in a slash, ready for
    // the file name.
    return nfe.Configuracoes().Arquivos().GetPathNFe(doc.Ide.dEmi, doc.Emit.CNPJCPF, doc.Emit.IE, doc.Ide.modelo)
           + QLatin1Char('/');
}

// With these three on, the folder depends on the note: on its issuer's CNPJ and on the month of
// its emission date, not today's. NFCeAssinadaComQRCode looks for both parts in the path.
void SepararPastas(TVOZaNFe& nfe)
{
    TArquivosConfNFe& a = nfe.Configuracoes().Arquivos();
    a.EmissaoPathNFe = true;
    a.SepararPorCNPJ = true;
    a.SetSepararPorMes(true);
}

}  // namespace

// An NFC-e signed, online and offline (the offline one with IdentarXML on, which signing does not
// use): the QR code by the rule with an independent SHA-1 and the layout's pattern, the groups in
// layout order, the signature verified by us and by xmlsec1 after the note was written again, the
// file saved under the composed folder and read back.
TEST_F(NotasFiscais, NFCeAssinadaComQRCode)
{
    // The pattern goes with the emission type, because the offline code has more fields and a key
    // with another 35th digit.
    const struct Caso {
        const char* nome;
        TvovTipoEmissao tpEmis;
        bool identar;
        const QRegularExpression* padrao;
    } casos[] = {
        {"online", teNormal, false, &kQrV2Online},
        {"offline, IdentarXML ligado", teOffLine, true, &kQrV2Offline},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TVOZaNFe nfe;
        Configurar(nfe, moNFCe);
        SepararPastas(nfe);
        nfe.Configuracoes().Geral().IdentarXML = c.identar;
        NotaFiscal& nota = *nfe.NotasFiscais().Add();
        Preencher(nota.NFe(), c.tpEmis);
        // No GerarXML comes before, so the signing has to write the XML by itself first. The next
        // test takes both ways.
        nota.Assinar();

        const QString xml = nota.XMLAssinado();
        // After a signing the two texts are one: the signed document replaces the generated one.
        EXPECT_EQ(xml, nota.XMLOriginal());
        EXPECT_TRUE(xml.startsWith(QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFe")));
        EXPECT_FALSE(xml.contains(QLatin1Char('\n')));
        testsupport::XmlNFe doc(xml);
        ASSERT_TRUE(doc.valido());
        // The offline QR code carries the signature's digest, so its group can be completed only
        // once the digest is known, and yet it must stand before the Signature element.
        EXPECT_EQ(doc.filhos(QStringLiteral("/n:NFe")), QStringLiteral("infNFe infNFeSupl Signature"));

        const QString chave = nota.NumID();
        ASSERT_EQ(chave.size(), 44);
        // The key, then 2 for the version of the QR code and 2 for the test environment.
        QString parametros = chave + QStringLiteral("|2|2|");
        // Offline the code also carries the day of emission, 05, the total with two decimals,
        // 11.00, and the digest in hexadecimal. The first two are fixed values of the note that
        // Preencher makes, so a change there must be repeated here.
        if (c.tpEmis == teOffLine)
            parametros += QStringLiteral("05|11.00|") + Hexa(nota.NFe().signature.DigestValue) + QLatin1Char('|');
        const QString base = nfe.LerURLDeParams(QStringLiteral("NFCe"), QStringLiteral("RS"), taHomologacao,
                                                QStringLiteral("URL-QRCode"), 2);
        ASSERT_FALSE(base.isEmpty());
        // The ?p= goes in only when the base address lacks it. The hash covers the parameters, the
        // id 1 and kCSC, with no bar between these two; the address itself shows the id and the
        // hash but not kCSC.
        const QString esperado = base + (base.contains(QStringLiteral("?p=")) ? QString() : QStringLiteral("?p="))
                                 + parametros + QStringLiteral("1|")
                                 + Sha1Independente((parametros + QStringLiteral("1") + kCSC).toLatin1());
        const QString qr = doc.texto(QStringLiteral("/n:NFe/n:infNFeSupl/n:qrCode"));
        EXPECT_EQ(qr.toStdString(), esperado.toStdString());
        // The equality above checks the values and the pattern checks the form, so a mistake made
        // alike in the expected text and in the component can still be caught here.
        EXPECT_TRUE(c.padrao->match(qr).hasMatch()) << qr.toStdString();
        EXPECT_EQ(nota.NFe().infNFeSupl.qrCode, qr);
        EXPECT_EQ(doc.texto(QStringLiteral("/n:NFe/n:infNFeSupl/n:urlChave")),
                  nfe.LerURLDeParams(QStringLiteral("NFCe"), QStringLiteral("RS"), taHomologacao,
                                     QStringLiteral("URL-ConsultaNFCe"), 2));
        EXPECT_FALSE(nota.NFe().infNFeSupl.urlChave.isEmpty());
        // The model's signature fields are compared with those in the document, so that code
        // reading the model sees the signature that was really written.
        EXPECT_EQ(nota.NFe().signature.DigestValue, doc.texto(QStringLiteral("string(//ds:DigestValue)")));
        EXPECT_EQ(nota.NFe().signature.SignatureMethod, doc.texto(QStringLiteral("string(//ds:SignatureMethod/@Algorithm)")));
        EXPECT_EQ(nota.NFe().signature.DigestMethod, doc.texto(QStringLiteral("string(//ds:DigestMethod/@Algorithm)")));

        EXPECT_TRUE(nota.VerificarAssinatura()) << nota.ErroValidacao().toStdString();
        EXPECT_EQ(XmlSec(xml).toStdString(), "");

        const QString arquivo = PastaDaNota(nfe, nota.NFe()) + chave + QStringLiteral("-nfe.xml");
        // PastaDaNota asks the component's own settings for the folder, so equal paths alone would
        // not show a wrong one; the CNPJ and the month are therefore looked for by their known
        // values.
        EXPECT_TRUE(arquivo.contains(QLatin1String("/11222333000181/")) && arquivo.contains(QLatin1String("202403")))
            << arquivo.toStdString();
        EXPECT_EQ(arquivo, nota.CalcularNomeArquivoCompleto());
        const QByteArray gravado = LerArquivo(arquivo);
        EXPECT_EQ(gravado, xml.toUtf8());

        NotaFiscal& lida = *nfe.NotasFiscais().Add();
        // Reads the bytes taken from the disk, not the text in memory, which shows that the saved
        // file carries the whole note, QR code and signature included.
        EXPECT_TRUE(lida.LerXML(gravado));
        EXPECT_EQ(lida.NFe().infNFe.ID, nota.NFe().infNFe.ID);
        EXPECT_EQ(lida.NFe().Ide.tpEmis, c.tpEmis);
        EXPECT_EQ(lida.NFe().infNFeSupl.qrCode, qr);
        EXPECT_EQ(lida.NFe().infNFeSupl.urlChave, nota.NFe().infNFeSupl.urlChave);
        EXPECT_EQ(lida.NFe().signature.SignatureValue, nota.NFe().signature.SignatureValue);
        EXPECT_EQ(lida.NFe().Total.ICMSTot.vNF, D("11"));
        EXPECT_EQ(lida.XMLAssinado(), lida.XMLOriginal());
        EXPECT_EQ(lida.XMLOriginal(), xml);
        EXPECT_TRUE(lida.VerificarAssinatura()) << lida.ErroValidacao().toStdString();
    }
}

// The signed NFC-e, its QR code and signature put after infNFe, is what the writer writes from the
// signed model, bytes and alerts, signed from the text GerarXML left or written for the signing,
// with and without alerts (one format gives empty alert lines).
TEST_F(NotasFiscais, NFCeAssinadaEhOQueOEscritorEscreve)
{
    // The CPF 12345678900 has wrong check digits and brings an alert, while 52998224725 is right.
    // The flag gerada chooses between signing the text that GerarXML left and letting Assinar
    // write it.
    const struct Caso {
        const char* nome;
        TvovTipoEmissao tpEmis;
        const char* cpf;
        const char* formato;
        bool gerada;
    } casos[] = {
        {"online", teNormal, "", nullptr, true},
        {"online, written for the signing", teNormal, "", nullptr, false},
        {"offline, bad CPF", teOffLine, "12345678900", nullptr, true},
        {"online, bad CPF, empty alert lines", teNormal, "12345678900", "%TAGNIVEL%", true},
        {"offline, good CPF, written for the signing", teOffLine, "52998224725", nullptr, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TVOZaNFe nfe;
        Configurar(nfe, moNFCe);
        SepararPastas(nfe);
        if (c.formato)
            nfe.Configuracoes().Geral().SetFormatoAlerta(QString::fromUtf8(c.formato));
        NotaFiscal& nota = *nfe.NotasFiscais().Add();
        Preencher(nota.NFe(), c.tpEmis);
        nota.NFe().Dest.CNPJCPF = QString::fromUtf8(c.cpf);
        if (c.gerada) {
            nota.GerarXML();
            nota.AssinarGerado();
        } else {
            nota.Assinar();
        }
        // Both are copied before GerarXML runs again below, because that call replaces the note's
        // text and its alerts.
        const QString assinado = nota.XMLOriginal();
        const QString alertas = nota.Alertas();
        // Both sides are booleans: alerts must be there in the cases with the bad CPF and missing
        // in the others.
        EXPECT_EQ(alertas.isEmpty(), QByteArray(c.cpf) != "12345678900");
        EXPECT_TRUE(assinado.contains(QLatin1String("</infNFe><infNFeSupl><qrCode>")));
        EXPECT_EQ(XmlSec(assinado).toStdString(), "");
        // The model now holds the QR code and the signature, so writing it again must give the
        // signed text byte for byte. A value written differently inside infNFe would no longer
        // match the digest.
        EXPECT_EQ(nota.GerarXML().toStdString(), assinado.toStdString());
        EXPECT_EQ(nota.Alertas().toStdString(), alertas.toStdString());
    }
}

// An NF-e is signed without the supplementary group; a change inside infNFe breaks the signature,
// for us and for xmlsec1.
TEST_F(NotasFiscais, NFeAssinadaEVerificada)
{
    TVOZaNFe nfe;
    Configurar(nfe, moNFe);
    NotaFiscal& nota = *nfe.NotasFiscais().Add();
    Preencher(nota.NFe());
    nota.Assinar();
    testsupport::XmlNFe doc(nota.XMLAssinado());
    EXPECT_EQ(doc.filhos(QStringLiteral("/n:NFe")), QStringLiteral("infNFe Signature"));
    EXPECT_TRUE(nota.NFe().infNFeSupl.qrCode.isEmpty());
    EXPECT_TRUE(nota.VerificarAssinatura()) << nota.ErroValidacao().toStdString();
    EXPECT_EQ(XmlSec(nota.XMLAssinado()).toStdString(), "");

    QString adulterado = nota.XMLAssinado();
    adulterado.replace(QLatin1String("<vNF>11.00</vNF>"), QLatin1String("<vNF>1.00</vNF>"));
    // If the total were not written as 11.00 the replacement would change nothing, and the checks
    // below would judge an untouched note.
    ASSERT_NE(adulterado, nota.XMLAssinado());
    NotaFiscal& outra = *nfe.NotasFiscais().Add();
    // Reading does not check the signature, so the altered text is loaded like any other and the
    // refusal comes from VerificarAssinatura, with the note's number, 1234, in its message.
    outra.LerXML(adulterado);
    EXPECT_FALSE(outra.VerificarAssinatura());
    EXPECT_TRUE(outra.ErroValidacao().startsWith(QStringLiteral("Falha na validação da assinatura da nota: 1234\r\n")))
        << outra.ErroValidacao().toStdString();
    // XmlSec gives an empty text for a good signature, as above, so here anything else counts as
    // the refusal expected.
    EXPECT_NE(XmlSec(adulterado), QString());
}

// The signed documents against nfe_v4.00.xsd, also when the file read back is an nfeProc.
TEST_F(NotasFiscais, AssinadaValidaPeloSchema)
{
    // Without the schemas the test is reported as skipped, not as failed, and the message names
    // the variable that points to them.
    if (!TemSchemas())
        GTEST_SKIP() << "Schemas oficiais da NF-e 4.00 ausentes (KESTRUNOVA_TEST_SCHEMAS_NFE='"
                     << PastaSchemas().toStdString() << "'): validação pelo schema não executada";
    for (const TvovModeloDF modelo : {moNFCe, moNFe}) {
        SCOPED_TRACE(ModeloDFToPrefixo(modelo).toStdString());
        TVOZaNFe nfe;
        Configurar(nfe, modelo);
        NotaFiscal& nota = *nfe.NotasFiscais().Add();
        Preencher(nota.NFe());
        nota.Assinar();
        EXPECT_NO_THROW(nota.Validar());
        EXPECT_TRUE(nota.ErroValidacao().isEmpty()) << nota.ErroValidacao().toStdString();
    }
}

// A refused or failed signing leaves both XML texts, the saved file and the model's signature as
// they were; an NFC-e without its security code is refused before anything is signed.
TEST_F(NotasFiscais, AssinaturaRecusadaNaoMudaNada)
{
    // A null mensagem means that being refused is enough and the text is not compared, as for the
    // wrong password. The function estragar spoils one thing in a component whose note is already
    // signed and saved.
    const struct Caso {
        const char* nome;
        const char* mensagem;
        std::function<void(TVOZaNFe&)> estragar;
    } casos[] = {
        {"sem CSC", "CSC/IdCSC não informado", [](TVOZaNFe& n) { n.Configuracoes().Geral().SetCSC(QString()); }},
        {"senha errada", nullptr,
         [](TVOZaNFe& n) { n.Configuracoes().Certificados().SetSenha(QByteArrayLiteral("errada")); }},
        {"certificado de outra empresa", "O CNPJ do Documento é diferente do CNPJ do Certificado Digital",
         [](TVOZaNFe& n) { n.NotasFiscais()[0].NFe().Emit.CNPJCPF = QStringLiteral("12345678000195"); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TVOZaNFe nfe;
        Configurar(nfe, moNFCe);
        NotaFiscal& nota = *nfe.NotasFiscais().Add();
        Preencher(nota.NFe());
        nota.Assinar();
        const QString assinado = nota.XMLAssinado();
        const QString arquivo = nota.CalcularNomeArquivoCompleto();
        const QByteArray gravado = LerArquivo(arquivo);
        const QString digest = nota.NFe().signature.DigestValue;
        const QString qr = nota.NFe().infNFeSupl.qrCode;

        // The total changes so that a signing that went through would leave another text and
        // another digest. Without this the comparisons below could pass even after a new
        // signature.
        nota.NFe().Total.ICMSTot.vNF = D("12");
        // The first signing loaded the certificate; unloading it makes the second one load it
        // again under the spoiled settings, such as the wrong password.
        nfe.SSL().DescarregarCertificado();
        c.estragar(nfe);
        try {
            nota.Assinar();
            ADD_FAILURE() << "a assinatura não foi recusada";
        } catch (const EVOZaDFeException& e) {
            if (c.mensagem) {
                EXPECT_EQ(e.mensagem(), QString::fromUtf8(c.mensagem));
            }
        }
        EXPECT_EQ(nota.XMLAssinado(), assinado);
        EXPECT_EQ(nota.XMLOriginal(), assinado);
        EXPECT_EQ(LerArquivo(arquivo), gravado);
        EXPECT_EQ(nota.NFe().signature.DigestValue, digest);
        EXPECT_EQ(nota.NFe().infNFeSupl.qrCode, qr);
    }

    // Without the id, too, and then nothing is saved at all.
    TVOZaNFe semId;
    Configurar(semId, moNFCe, false);
    NotaFiscal& nota = *semId.NotasFiscais().Add();
    Preencher(nota.NFe());
    // The loop saved its notes under the same program folder. Another number gives another key, so
    // the check that no file exists cannot meet one of theirs.
    nota.NFe().Ide.nNF = 4321;
    // Gives the note its Id, without which CalcularNomeArquivoCompleto below would raise instead
    // of naming the file to look for.
    nota.GerarXML();
    try {
        nota.Assinar();
        ADD_FAILURE() << "a assinatura sem IdCSC não foi recusada";
    } catch (const ZIZOrUDiZavirevir& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("CSC/IdCSC não informado"));
    }
    EXPECT_TRUE(nota.NFe().signature.DigestValue.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(nota.CalcularNomeArquivoCompleto()));
    // The refusal must leave the generated, unsigned text in place.
    EXPECT_FALSE(nota.XMLOriginal().isEmpty());
}

// XMLOriginal always carries a UTF-8 declaration; XMLAssinado is empty for unsigned text, signs the
// note when read empty, and follows whatever is loaded; the file name follows a key change.
TEST_F(NotasFiscais, EstadosDoXML)
{
    TVOZaNFe nfe;
    Configurar(nfe, moNFe);
    NotaFiscal& nota = *nfe.NotasFiscais().Add();
    Preencher(nota.NFe());
    const QString gerado = nota.GerarXML();
    EXPECT_EQ(gerado, nota.XMLOriginal());
    // TemXMLAssinado just asks, whereas XMLAssinado signs a note that has no signed text. The
    // order of these checks therefore matters: the reading further down changes the note.
    EXPECT_FALSE(nota.TemXMLAssinado());
    EXPECT_TRUE(gerado.startsWith(QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFe xmlns")));
    const QString arquivo = nota.CalcularNomeArquivoCompleto();
    // Generating writes no file. The name is worked out here so that the same file can be looked
    // for before and after the signing.
    EXPECT_FALSE(QFileInfo::exists(arquivo));

    // Reading the signed XML of an unsigned note signs it, and saves it by the settings.
    const QString assinado = nota.XMLAssinado();
    EXPECT_TRUE(XmlEstaAssinado(assinado));
    EXPECT_EQ(nota.XMLOriginal(), assinado);
    EXPECT_EQ(LerArquivo(arquivo), assinado.toUtf8());

    // One note is loaded three times, signed, unsigned and signed again, and what it says of its
    // signed XML must follow the last text loaded.
    NotaFiscal& outra = *nfe.NotasFiscais().Add();
    outra.LerXML(assinado);
    EXPECT_EQ(outra.XMLAssinado(), outra.XMLOriginal());
    outra.LerXML(gerado);
    EXPECT_EQ(outra.XMLOriginal(), gerado);
    EXPECT_FALSE(outra.TemXMLAssinado());
    outra.LerXML(assinado);
    // GerarXML writes from the model, so with the signature cleared there the new text has none,
    // and the signed text loaded before must not outlive it.
    outra.NFe().signature.Clear();
    outra.GerarXML();
    EXPECT_FALSE(XmlEstaAssinado(outra.XMLOriginal()));
    EXPECT_FALSE(outra.TemXMLAssinado());

    // A missing declaration is added, a UTF-8 one is kept as written, small letters included, and
    // one with another encoding is replaced together with the line break after it.
    const struct {
        const char* entrada;
        const char* esperado;
    } declaracoes[] = {
        {"<NFe/>", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFe/>"},
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?><NFe/>", "<?xml version=\"1.0\" encoding=\"utf-8\"?><NFe/>"},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<NFe/>", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFe/>"},
        {"<NFe><Signature/></NFe>", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFe><Signature/></NFe>"},
    };
    for (const auto& d : declaracoes) {
        SCOPED_TRACE(d.entrada);
        // The setter stores the text without reading it as a note: these have no Id, which LerXML
        // refuses.
        outra.SetXMLOriginal(QString::fromLatin1(d.entrada));
        EXPECT_EQ(outra.XMLOriginal(), QString::fromLatin1(d.esperado));
        const bool assinado = QString::fromLatin1(d.entrada).contains(QLatin1String("<Signature"));
        ASSERT_EQ(outra.TemXMLAssinado(), assinado);
        // XMLAssinado is read just for the entry with a Signature, because for the others reading
        // it would start a signing.
        if (assinado) {
            EXPECT_EQ(outra.XMLAssinado(), outra.XMLOriginal());
        }
    }

    // The file name follows a new key, in the same folder.
    QTemporaryDir pasta;
    NotaFiscal& terceira = *nfe.NotasFiscais().Add();
    Preencher(terceira.NFe());
    terceira.GerarXML();
    terceira.SetNomeArq(pasta.filePath(QStringLiteral("antiga.xml")));
    terceira.GerarXML();
    EXPECT_EQ(terceira.NomeArq(), pasta.filePath(QStringLiteral("antiga.xml")));
    // While the key stays the same GerarXML keeps the name that was given, antiga.xml. The number
    // 1235 changes the key, and the next GerarXML names the file after it, still in the folder
    // given to SetNomeArq.
    terceira.NFe().Ide.nNF = 1235;
    terceira.GerarXML();
    EXPECT_EQ(terceira.NomeArq(), pasta.filePath(terceira.NumID() + QStringLiteral("-nfe.xml")));
}

// An authorised note read back as an nfeProc, whether its NFe declares the namespace itself or
// inherits it from nfeProc (as some issuers write it): the signature holds for us and for xmlsec1,
// the note alone reaches the schema, and the nfeProc is assembled again with its NFe whole; a change
// inside infNFe still breaks the signature.
TEST_F(NotasFiscais, NfeProcComNamespaceProprioOuHerdado)
{
    QTemporaryDir pastas;
    const QString dir = pastas.filePath(QStringLiteral("aceita")) + QLatin1Char('/');
    QDir().mkpath(dir);
    QFile xsd(dir + QStringLiteral("nfe_v4.00.xsd"));
    ASSERT_TRUE(xsd.open(QIODevice::WriteOnly));
    // This schema accepts one root, an NFe in the portal's namespace, with any elements inside. An
    // nfeProc handed over whole would be refused, and so would an NFe that lost its namespace on
    // the way.
    xsd.write("<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" targetNamespace=\"http://www.portalfiscal.inf.br/nfe\""
              " xmlns=\"http://www.portalfiscal.inf.br/nfe\" elementFormDefault=\"qualified\">"
              "<xs:element name=\"NFe\"><xs:complexType><xs:sequence><xs:any processContents=\"skip\" maxOccurs=\"unbounded\"/>"
              "</xs:sequence></xs:complexType></xs:element></xs:schema>");
    // Closing flushes the text to the disk before the validator opens the file by its path.
    xsd.close();

    TVOZaNFe nfe;
    Configurar(nfe, moNFe);
    NotaFiscal& nota = *nfe.NotasFiscais().Add();
    Preencher(nota.NFe());
    nota.Assinar();
    const QString ns = QStringLiteral(" xmlns=\"http://www.portalfiscal.inf.br/nfe\"");
    const QString assinada = RemoverDeclaracaoXml(nota.XMLAssinado());
    // The replacement that makes the inheriting form looks for exactly this opening tag. Were it
    // written otherwise, both cases would test the same text.
    ASSERT_TRUE(assinada.startsWith(QStringLiteral("<NFe") + ns + QLatin1Char('>')));
    const QString protocolo = QStringLiteral(
        "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>RS20240305</verAplic><chNFe>%1</chNFe>"
        "<dhRecbto>2024-03-05T08:07:10-03:00</dhRecbto><nProt>143240000000001</nProt><digVal>%2</digVal>"
        "<cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe>")
                                  .arg(nota.NumID(), nota.NFe().signature.DigestValue);
    const struct Caso {
        const char* nome;
        QString nfe;
    } casos[] = {
        {"NFe com xmlns próprio", assinada},
        {"NFe herdando o namespace", QString(assinada).replace(QStringLiteral("<NFe") + ns + QLatin1Char('>'),
                                                               QStringLiteral("<NFe>"))},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString proc = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc versao=\"4.00\"") + ns
                             + QLatin1Char('>') + c.nfe + protocolo + QStringLiteral("</nfeProc>");
        // Canonical XML writes the namespace in scope on infNFe wherever it was declared, so both
        // forms give the digest that was signed and xmlsec1 must accept both.
        EXPECT_EQ(XmlSec(proc).toStdString(), "");

        NotaFiscal& lida = *nfe.NotasFiscais().Add();
        ASSERT_TRUE(lida.LerXML(proc));
        EXPECT_EQ(lida.NFe().infNFe.ID, nota.NFe().infNFe.ID);
        EXPECT_TRUE(lida.VerificarAssinatura()) << lida.ErroValidacao().toStdString();
        nfe.Configuracoes().Arquivos().SetPathSchemas(dir);
        EXPECT_NO_THROW(lida.Validar()) << lida.ErroValidacaoCompleto().toStdString();

        // The NFe alone, as the check and the nfeProc writer take it.
        const QString elemento = ElementoNFe(proc);
        // In the inheriting case the declaration has to be added to the element cut out of the
        // nfeProc. Without it the NFe would be in no namespace and its digest would no longer
        // match.
        EXPECT_TRUE(elemento.startsWith(QStringLiteral("<NFe") + ns + QLatin1Char('>'))) << elemento.left(80).toStdString();
        EXPECT_TRUE(elemento.endsWith(QLatin1String("</Signature></NFe>")));
        EXPECT_EQ(XmlSec(elemento).toStdString(), "");
        TProcNFe montado;
        montado.XML_NFe = elemento;
        montado.XML_prot = protocolo;
        montado.Versao = QStringLiteral("4.00");
        ASSERT_TRUE(montado.GerarXML());
        // The element and the protocol must stand side by side and unchanged in the new nfeProc.
        // An NFe written anew on the way could look the same and still fail the signature.
        EXPECT_TRUE(montado.Gerador.ArquivoFormatoXML.contains(elemento + protocolo));
        EXPECT_EQ(XmlSec(montado.Gerador.ArquivoFormatoXML).toStdString(), "");

        QString adulterado = proc;
        adulterado.replace(QLatin1String("<vNF>11.00</vNF>"), QLatin1String("<vNF>1.00</vNF>"));
        ASSERT_NE(adulterado, proc);
        NotaFiscal& outra = *nfe.NotasFiscais().Add();
        outra.LerXML(adulterado);
        EXPECT_FALSE(outra.VerificarAssinatura());
        EXPECT_NE(XmlSec(adulterado), QString());
    }
    // A text without any NFe gives none.
    EXPECT_TRUE(ElementoNFe(QStringLiteral("<nfeProc") + ns + QStringLiteral("><protNFe/></nfeProc>")).isEmpty());
    // A text that is no XML also gives an empty result and raises nothing.
    EXPECT_TRUE(ElementoNFe(QStringLiteral("não é XML")).isEmpty());
}

// Validar takes the NFe element alone (an nfeProc without its wrapper) to the layout's schema and
// reports the note's number, the alerts and, when asked, the validator's message.
TEST_F(NotasFiscais, MensagensDeValidar)
{
    QTemporaryDir pastas;
    // Writes a schema under the name the layout asks for, in a folder of its own, and returns that
    // folder with its slash. What infNFe may contain is the part that varies; its attributes are
    // let through, so Id and versao cause no refusal.
    const auto esquema = [&](const char* pasta, const char* conteudoInfNFe) {
        const QString dir = pastas.filePath(QString::fromLatin1(pasta)) + QLatin1Char('/');
        QDir().mkpath(dir);
        QFile f(dir + QStringLiteral("nfe_v4.00.xsd"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(
                    "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" targetNamespace=\"http://www.portalfiscal.inf.br/nfe\""
                    " xmlns=\"http://www.portalfiscal.inf.br/nfe\" elementFormDefault=\"qualified\">"
                    "<xs:element name=\"NFe\"><xs:complexType><xs:sequence><xs:element name=\"infNFe\"><xs:complexType>")
                + conteudoInfNFe
                + "<xs:anyAttribute processContents=\"skip\"/></xs:complexType></xs:element></xs:sequence></xs:complexType>"
                  "</xs:element></xs:schema>");
        return dir;
    };
    const QString aceita = esquema("aceita", "<xs:sequence><xs:any processContents=\"skip\" maxOccurs=\"unbounded\"/></xs:sequence>");
    // Demands an element that the note does not have, so the validator's refusal names naoExiste,
    // the word looked for in the full message below.
    const QString recusa = esquema("recusa", "<xs:sequence><xs:element name=\"naoExiste\"/></xs:sequence>");

    TVOZaNFe nfe;
    Configurar(nfe, moNFe, true, false);
    NotaFiscal& nota = *nfe.NotasFiscais().Add();
    Preencher(nota.NFe());
    // An empty issuer's name brings an alert, so the messages below have something to carry
    // between the heading and the validator's text.
    nota.NFe().Emit.xNome.clear();
    // With the protocol filled in, GerarXML wraps the note in an nfeProc, the form that Validar
    // has to unwrap. Confirmada, cStat and Msg answer from this same data.
    TProcNFe& proc = nota.NFe().procNFe;
    proc.nProt = QStringLiteral("143240000000001");
    proc.cStat = 100;
    proc.xMotivo = QStringLiteral("Autorizado o uso da NF-e");
    proc.dhRecbto = QDateTime(QDate(2024, 3, 5), QTime(8, 7, 10));
    nota.GerarXML();
    ASSERT_TRUE(nota.XMLOriginal().contains(QLatin1String("<nfeProc")));
    ASSERT_FALSE(nota.Alertas().isEmpty());
    EXPECT_TRUE(nota.Confirmada());
    EXPECT_EQ(nota.cStat(), 100);
    EXPECT_EQ(nota.Msg(), QStringLiteral("Autorizado o uso da NF-e"));

    nfe.Configuracoes().Arquivos().SetPathSchemas(aceita);
    EXPECT_NO_THROW(nota.Validar());

    nfe.Configuracoes().Arquivos().SetPathSchemas(recusa);
    // The short message is the heading with the note's number followed by the alerts. The full one
    // is this text, a line break and what the validator said.
    const QString curta = QStringLiteral("Falha na validação dos dados da nota: 1234\r\n") + nota.Alertas();
    for (const bool exibir : {true, false}) {
        SCOPED_TRACE(exibir);
        // The setting changes what the exception says; the note keeps both messages either way.
        nfe.Configuracoes().Geral().ExibirErroSchema = exibir;
        try {
            nota.Validar();
            ADD_FAILURE() << "o schema não recusou";
        } catch (const ZIZOrUDiZavirevir& e) {
            EXPECT_EQ(nota.ErroValidacao(), curta);
            EXPECT_TRUE(nota.ErroValidacaoCompleto().startsWith(curta + QStringLiteral("\r\n")));
            EXPECT_TRUE(nota.ErroValidacaoCompleto().contains(QLatin1String("naoExiste")))
                << nota.ErroValidacaoCompleto().toStdString();
            EXPECT_EQ(e.mensagem(), exibir ? nota.ErroValidacaoCompleto() : curta);
        }
    }
}

// The file-name rules, and the files each save writes.
TEST_F(NotasFiscais, NomesEArquivos)
{
    TVOZaNFe nfe;
    Configurar(nfe, moNFe, true, false);
    SepararPastas(nfe);
    NotaFiscal& nota = *nfe.NotasFiscais().Add();
    // The file's name is made from the key, which a new note does not have before GerarXML.
    try {
        nota.CalcularNomeArquivoCompleto();
        ADD_FAILURE() << "uma nota sem Id teve nome";
    } catch (const ZIZOrUDiZavirevir& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("ID Inválido. Impossível Salvar XML"));
    }
    Preencher(nota.NFe());
    nota.GerarXML();
    const QString chave = nota.NumID();
    QTemporaryDir dir;
    const QString pasta = dir.path();
    // Without a name the key and -nfe.xml are used; without a folder, the one composed by the
    // settings. A slash is put in where the folder lacks it and not doubled where it is there. A
    // name that brings its own folder wins over the folder given.
    const struct {
        QString nome, caminho, esperado;
    } casos[] = {
        {QString(), QString(), PastaDaNota(nfe, nota.NFe()) + chave + QStringLiteral("-nfe.xml")},
        {QString(), pasta, pasta + QLatin1Char('/') + chave + QStringLiteral("-nfe.xml")},
        {QStringLiteral("nota.xml"), pasta, pasta + QStringLiteral("/nota.xml")},
        {QStringLiteral("nota.xml"), pasta + QLatin1Char('/'), pasta + QStringLiteral("/nota.xml")},
        {QStringLiteral("/outra/pasta/nota.xml"), pasta, QStringLiteral("/outra/pasta/nota.xml")},
        {QStringLiteral("nota.xml"), QString(), PastaDaNota(nfe, nota.NFe()) + QStringLiteral("nota.xml")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE((c.nome + QLatin1Char('|') + c.caminho).toStdString());
        EXPECT_EQ(nota.CalcularNomeArquivoCompleto(c.nome, c.caminho), c.esperado);
    }

    EXPECT_TRUE(nota.GravarXML(QStringLiteral("nota.xml"), pasta));
    EXPECT_EQ(nota.NomeArq(), pasta + QStringLiteral("/nota.xml"));
    EXPECT_EQ(LerArquivo(pasta + QStringLiteral("/nota.xml")), nota.XMLOriginal().toUtf8());
    // The TXT is asked for under an .xml name and saved as nota.txt beside it. NomeArq goes on
    // naming the XML, so saving the TXT does not change what the note calls its file.
    EXPECT_TRUE(nota.GravarTXT(QStringLiteral("nota.xml"), pasta));
    EXPECT_TRUE(QFileInfo::exists(pasta + QStringLiteral("/nota.txt")));
    EXPECT_EQ(nota.NomeArq(), pasta + QStringLiteral("/nota.xml"));
    EXPECT_EQ(LerArquivo(pasta + QStringLiteral("/nota.txt")), nota.GerarTXT().toUtf8());
    EXPECT_TRUE(nota.GerarTXT().startsWith(QStringLiteral("A|4.00|NFe")));

    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    // The stream starts with 50000 bytes and its position after them. To end up with the XML
    // alone, GravarStream must go back to the start and leave nothing of the old content, neither
    // before the note nor after it.
    stream.write(QByteArray(50000, 'x'));
    EXPECT_TRUE(nota.GravarStream(stream));
    EXPECT_EQ(stream.data(), nota.XMLOriginal().toUtf8());

    // A note never generated is generated by the save.
    NotaFiscal& nova = *nfe.NotasFiscais().Add();
    Preencher(nova.NFe());
    nova.NFe().Ide.nNF = 99;
    // The name needs the Id, so the generation has to come before the path is worked out, not just
    // before the writing.
    EXPECT_TRUE(nova.GravarXML());
    EXPECT_EQ(nova.NomeArq(), PastaDaNota(nfe, nova.NFe()) + nova.NumID() + QStringLiteral("-nfe.xml"));
    EXPECT_EQ(LerArquivo(nova.NomeArq()), nova.XMLOriginal().toUtf8());
}

// The e-mail reaches the sender with the XML attached by the key's name, the caller's files and,
// when asked, the printout's PDF.
TEST_F(NotasFiscais, EmailComXMLAnexado)
{
    // Records the calls as texts in the order received and keeps the bytes of the last attachment
    // given as data. The bodies and the clearing of attachments are not recorded, so the expected
    // list below says nothing of them.
    class MailFalso : public TVOZaMailBase {
    public:
        QStringList chamadas;
        QByteArray xml;
        void Clear() override { chamadas << QStringLiteral("Clear"); }
        void AddAddress(const QString& e) override { chamadas << QStringLiteral("Para:") + e; }
        void SetSubject(const QString& a) override { chamadas << QStringLiteral("Assunto:") + a; }
        void SetBody(const QStringList&) override {}
        void SetAltBody(const QString&) override {}
        void ClearAttachments() override {}
        void AddAttachment(const QByteArray& d, const QString& n) override
        {
            chamadas << QStringLiteral("Anexo:") + n;
            xml = d;
        }
        void AddAttachmentFile(const QString& a) override { chamadas << QStringLiteral("Arquivo:") + a; }
        void AddCC(const QString& e) override { chamadas << QStringLiteral("CC:") + e; }
        void AddReplyTo(const QString& e) override { chamadas << QStringLiteral("Resp:") + e; }
        void Send() override { chamadas << QStringLiteral("Enviar"); }
    };

    TVOZaNFe nfe;
    Configurar(nfe, moNFCe, true, false);
    NotaFiscal& nota = *nfe.NotasFiscais().Add();
    Preencher(nota.NFe());
    try {
        nota.EnviarEmail(QStringLiteral("a@b.com"), QStringLiteral("NFC-e"), {QStringLiteral("Olá")});
        ADD_FAILURE() << "sem remetente o e-mail não foi recusado";
    } catch (const ZIZOrUDiZavirevir& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Componente VOZaMail não associado"));
    }

    MailFalso mail;
    DANFEFalso danfe;
    // Before any setting the PDF folder is pdf/ under the program's folder. A folder that is set
    // loses the blanks around it and is returned without a slash added.
    EXPECT_EQ(danfe.PathPDF(), plat::PastaPrograma() + QStringLiteral("pdf/"));
    danfe.SetPathPDF(QStringLiteral("  ") + m_pasta.filePath(QStringLiteral("pdfs")) + QStringLiteral("  "));
    EXPECT_EQ(danfe.PathPDF(), m_pasta.filePath(QStringLiteral("pdfs")));
    nfe.MAIL = &mail;
    nfe.SetDANFE(&danfe);
    nota.GerarXML();
    const QString chave = nota.NumID();
    for (const bool comPDF : {true, false}) {
        SCOPED_TRACE(comPDF);
        mail.chamadas.clear();
        nota.EnviarEmail(QStringLiteral("a@b.com"), QStringLiteral("NFC-e"), {QStringLiteral("Olá")}, comPDF,
                         {QStringLiteral("c@d.com")}, {QStringLiteral("/tmp/extra.pdf")}, {QStringLiteral("r@d.com")});
        // The order counts. The sender is cleared before anything else, so nothing of an earlier
        // message remains; the XML comes before the caller's files and the PDF; copies and reply
        // address follow the attachments, and the sending is last.
        QStringList esperado{QStringLiteral("Clear"), QStringLiteral("Para:a@b.com"), QStringLiteral("Assunto:NFC-e"),
                             QStringLiteral("Anexo:") + chave + QStringLiteral("-nfe.xml"), QStringLiteral("Arquivo:/tmp/extra.pdf")};
        if (comPDF)
            esperado << QStringLiteral("Arquivo:") + m_pasta.filePath(QStringLiteral("pdfs/")) + chave + QStringLiteral("-nfe.pdf");
        esperado << QStringLiteral("CC:c@d.com") << QStringLiteral("Resp:r@d.com") << QStringLiteral("Enviar");
        EXPECT_EQ(mail.chamadas, esperado);
        // The attachment holds the note's text as UTF-8, the same bytes that a save writes.
        EXPECT_EQ(mail.xml, nota.XMLOriginal().toUtf8());
    }
    // Two messages were sent but one of them asked for the PDF, so a single one is printed.
    ASSERT_EQ(danfe.pdfs.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(danfe.pdfs[0]));
    // Both objects are declared after the component and destroyed before it, so it has to let go
    // of them here.
    nfe.MAIL = nullptr;
    nfe.SetDANFE(nullptr);
}

TEST_F(NotasFiscais, ImpressaoPeloDANFE)
{
    for (const TvovModeloDF modelo : {moNFe, moNFCe}) {
        TVOZaNFe nfe;
        Configurar(nfe, modelo, true, false);
        NotaFiscal& nota = *nfe.NotasFiscais().Add();
        Preencher(nota.NFe());
        nota.GerarXML();
        // The refusal names the printout by the note's model: DANFCe for an NFC-e, DANFe for an
        // NF-e.
        const QString mensagem = modelo == moNFCe ? QStringLiteral("Componente DANFCe não associado.")
                                                  : QStringLiteral("Componente DANFe não associado.");
        // Each lambda has a type of its own; wrapped in std::function, both fit in one list to
        // loop over.
        for (const auto& imprimir : {std::function<void()>([&] { nota.Imprimir(); }), std::function<void()>([&] { nota.ImprimirPDF(); })}) {
            try {
                imprimir();
                ADD_FAILURE() << "sem DANFE a impressão não foi recusada";
            } catch (const ZIZOrUDiZavirevir& e) {
                EXPECT_EQ(e.mensagem(), mensagem);
            }
        }
        DANFEFalso danfe;
        danfe.SetPathPDF(m_pasta.filePath(QStringLiteral("pdf/")));
        nfe.SetDANFE(&danfe);
        nota.Imprimir();
        nota.ImprimirPDF();
        // Each call must reach its own operation once: Imprimir the printing, with this note's
        // key, and ImprimirPDF the making of the PDF.
        EXPECT_EQ(danfe.impressas, QStringList{nota.NumID()});
        EXPECT_EQ(danfe.pdfs.size(), 1);
        nfe.SetDANFE(nullptr);
    }
}

// Loading: escaped markup in a text stays text, the bytes of a file are decoded by its declaration,
// and a text the reader refuses leaves the note as it was.
TEST_F(NotasFiscais, CarregarXML)
{
    TVOZaNFe nfe;
    Configurar(nfe, moNFe, true, false);
    NotaFiscal& nota = *nfe.NotasFiscais().Add();
    Preencher(nota.NFe());
    nota.NFe().Emit.xNome = QStringLiteral("SÃO JOÃO LTDA");
    // The product's name holds entities as plain characters, so the writer must escape each &
    // again and the reader undo just one level. Decoding twice would turn the name into markup and
    // could fill infCpl, which is checked to stay empty.
    nota.NFe().Det[0].Prod.xProd = QStringLiteral("&lt;b&gt; e &lt;infCpl&gt;INJETADO&lt;/infCpl&gt;");
    const QString xml = nota.GerarXML();
    ASSERT_TRUE(xml.contains(QLatin1String("<xProd>&amp;lt;b&amp;gt; e &amp;lt;infCpl&amp;gt;")));
    ASSERT_FALSE(xml.contains(QLatin1String("<infAdic")));

    // Latin-1 and Windows-1252 give these accents the same bytes. An Ã followed by O is C3 4F,
    // which is no UTF-8 sequence, so the undeclared bytes can be told from UTF-8.
    const struct {
        const char* nome;
        QByteArray bytes;
    } formas[] = {
        {"UTF-8 declarado", xml.toUtf8()},
        {"Windows-1252 sem declaração", RemoverDeclaracaoXml(xml).toLatin1()},
    };
    for (const auto& f : formas) {
        SCOPED_TRACE(f.nome);
        NotaFiscal& lida = *nfe.NotasFiscais().Add();
        EXPECT_TRUE(lida.LerXML(f.bytes));
        EXPECT_EQ(lida.NFe().Emit.xNome, QStringLiteral("SÃO JOÃO LTDA"));
        ASSERT_EQ(lida.NFe().Det.Count(), 1);
        EXPECT_EQ(lida.NFe().Det[0].Prod.xProd, QStringLiteral("&lt;b&gt; e &lt;infCpl&gt;INJETADO&lt;/infCpl&gt;"));
        EXPECT_TRUE(lida.NFe().InfAdic.infCpl.isEmpty());
        EXPECT_TRUE(lida.ChaveConfereComCampos());
    }

    // Loaded once with the good text and then offered the bad ones in turn, so each refusal is
    // checked against the same contents.
    NotaFiscal& lida = *nfe.NotasFiscais().Add();
    lida.LerXML(xml);
    // Two of these are the good text with an attribute's name changed, so the reader misses it and
    // says which. A document without any infNFe gives the same message as one without the Id.
    const struct {
        const char* nome;
        QString texto;
        const char* mensagem;
    } ruins[] = {
        {"não é NF-e", QStringLiteral("<cadastro><nome>x</nome></cadastro>"), "Não encontrei o atributo: Id"},
        {"sem Id", QString(xml).replace(QLatin1String(" Id=\""), QLatin1String(" Ix=\"")), "Não encontrei o atributo: Id"},
        {"sem versão", QString(xml).replace(QLatin1String("infNFe versao=\""), QLatin1String("infNFe v=\"")),
         "Não encontrei o atributo: versao"},
    };
    for (const auto& r : ruins) {
        SCOPED_TRACE(r.nome);
        try {
            lida.LerXML(r.texto);
            ADD_FAILURE() << "o texto foi aceito";
        } catch (const EVOZaDFeException& e) {
            EXPECT_EQ(e.mensagem(), QString::fromUtf8(r.mensagem));
        }
        EXPECT_EQ(lida.XMLOriginal(), xml);
        EXPECT_EQ(lida.NFe().infNFe.ID, nota.NFe().infNFe.ID);
        EXPECT_EQ(lida.NFe().Det.Count(), 1);
        EXPECT_EQ(nota.XMLOriginal(), xml);
    }
}

// A note of another offset (-04:00, or the -02:00 of an old summer) with accented texts, as a
// supplier sends it: UTF-8 without a declaration, or an older Windows-1252 file. Read from its bytes,
// it keeps its texts and its moments; written again it is the same document, and so is the note
// written from its INI (with the offset after the time only where the settings would give another);
// its TXT has the same moments and texts. Each case runs with its own time-zone setting.
TEST_F(NotasFiscais, LidaNaSuaCodificacaoENoSeuInstante)
{
    // The destructor runs on each way out, an ASSERT's early return included, and puts the global
    // time-zone mode back to tzSistema for the tests that follow.
    struct Restaurar {
        ~Restaurar() { TimeZoneConfGlobal().SetModoDeteccao(tzSistema); }
    } restaurar;
    // The offset is given for tzManual alone; in the other modes it comes from the computer or
    // from the table of states, and the text in manual is ignored.
    const auto zona = [](TVOZaNFe& c, TTimeZoneModoDeteccao modo, const char* manual) {
        TTimeZoneConf& z = c.Configuracoes().WebServices().TimeZoneConf;
        z.SetModoDeteccao(modo);
        if (modo == tzManual)
            z.SetTimeZoneStr(QString::fromLatin1(manual));
    };
    // fusoNoIni says whether the INI must carry the offset: it must when the settings would give
    // another for that date, such as -03:00 for a note of -02:00. The second case therefore needs
    // a computer whose zone is not -04:00.
    const struct {
        const char* nome;
        QDate dia;
        const char* fuso;
        TTimeZoneModoDeteccao modo;
        const char* manual;
        bool fusoNoIni;
    } casos[] = {
        {"-04:00, configurado -04:00", QDate(2024, 3, 5), "-04:00", tzManual, "-04:00", false},
        {"-04:00, fuso do computador (UTC)", QDate(2024, 3, 5), "-04:00", tzSistema, "", true},
        {"-02:00 de um verão, tabela dos estados", QDate(2018, 1, 10), "-02:00", tzVOV, "", false},
        {"-02:00 de um verão, configurado -03:00", QDate(2018, 1, 10), "-02:00", tzManual, "-03:00", true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString fuso = QString::fromLatin1(c.fuso);
        TVOZaNFe emissor;
        Configurar(emissor, moNFe, true, false);
        // The issuer works under the note's own offset, whatever the case sets for the reader, so
        // the source document carries the offset under test.
        zona(emissor, tzManual, c.fuso);
        NotaFiscal& original = *emissor.NotasFiscais().Add();
        Preencher(original.NFe());
        TIde& ide = original.NFe().Ide;
        ide.dEmi = QDateTime(c.dia, QTime(8, 7, 9));
        ide.dSaiEnt = QDateTime(c.dia, QTime(9, 30, 0));
        ide.dhCont = QDateTime(c.dia, QTime(7, 30, 15));
        ide.xJust = QStringLiteral("SEFAZ FORA DO AR, SEM CONEXÃO DESDE AS SETE");
        original.NFe().Emit.xFant = QStringLiteral("CAFÉ DO JOÃO");
        original.NFe().Dest.EnderDest.xLgr = QStringLiteral("AVENIDA SÃO JOÃO");
        original.NFe().InfAdic.infCpl = QStringLiteral("ENTREGA ÀS 14H; PORTÃO AZUL");
        const QString fonte = RemoverDeclaracaoXml(original.GerarXML());
        const QString emissao = QStringLiteral("<dhEmi>%1T08:07:09%2</dhEmi>").arg(c.dia.toString(Qt::ISODate), fuso);
        ASSERT_TRUE(fonte.contains(emissao)) << fonte.toStdString();
        ASSERT_FALSE(fonte.startsWith(QLatin1String("<?xml")));
        // The offset in seconds, -14400 or -7200. For the first cases the moment is
        // 08:07:09-04:00, or 12:07:09 in UTC.
        const QDateTime instante = QDateTime(c.dia, QTime(8, 7, 9), Qt::OffsetFromUTC, fuso.startsWith(QLatin1String("-04")) ? -4 * 3600 : -2 * 3600);

        const struct {
            const char* nome;
            QByteArray bytes;
        } formas[] = {
            {"UTF-8 sem declaração", fonte.toUtf8()},
            {"Windows-1252 sem declaração", plat::TextoParaAnsi(fonte)},
        };
        for (const auto& f : formas) {
            SCOPED_TRACE(f.nome);
            TVOZaNFe leitor;
            Configurar(leitor, moNFe, true, false);
            zona(leitor, c.modo, c.manual);
            ASSERT_TRUE(leitor.NotasFiscais().LoadFromBytes(f.bytes));
            NotaFiscal& lida = leitor.NotasFiscais()[0];
            const TNFe& n = lida.NFe();
            EXPECT_EQ(n.Emit.xFant, QStringLiteral("CAFÉ DO JOÃO"));
            EXPECT_EQ(n.Dest.EnderDest.xLgr, QStringLiteral("AVENIDA SÃO JOÃO"));
            EXPECT_EQ(n.InfAdic.infCpl, QStringLiteral("ENTREGA ÀS 14H; PORTÃO AZUL"));
            EXPECT_EQ(n.Ide.xJust, QStringLiteral("SEFAZ FORA DO AR, SEM CONEXÃO DESDE AS SETE"));
            EXPECT_EQ(n.Ide.dEmi, instante);
            // Equality of two QDateTime values compares the instants and would accept 12:07:09 UTC
            // for 08:07:09-04:00, so the offset is checked by itself.
            EXPECT_EQ(n.Ide.dEmi.offsetFromUtc(), instante.offsetFromUtc());
            // From 08:07:09 to the exit at 09:30:00 there are 1 h 22 min 51 s, and back to the
            // contingency at 07:30:15 there are 36 min 54 s.
            EXPECT_EQ(n.Ide.dSaiEnt, instante.addSecs(3600 + 22 * 60 + 51));
            EXPECT_EQ(n.Ide.dhCont, instante.addSecs(-(36 * 60 + 54)));

            // Must hold even where the reader's settings give another offset: the note is written
            // with the one it was read with, not with the configured one.
            EXPECT_EQ(RemoverDeclaracaoXml(lida.GerarXML()).toStdString(), fonte.toStdString());

            const QStringList txt = lida.GerarTXT().split(QStringLiteral("\r\n"));
            // Takes the line of the TXT that begins with B. If there is none, value(0) gives an
            // empty text and the checks below fail, where an index would be out of range.
            const QString b = txt.filter(QRegularExpression(QStringLiteral("^B\\|"))).value(0);
            const QString dia = c.dia.toString(Qt::ISODate);
            EXPECT_TRUE(b.contains(QStringLiteral("|%1T08:07:09%2|%1T09:30:00%2|").arg(dia, fuso))) << b.toStdString();
            EXPECT_TRUE(b.endsWith(QStringLiteral("|%1T07:30:15%2|SEFAZ FORA DO AR, SEM CONEXÃO DESDE AS SETE").arg(dia, fuso)))
                << b.toStdString();
            // On a list, contains asks for a whole line equal to this one. The E05 line is instead
            // found by how it begins, and must be there exactly once.
            EXPECT_TRUE(txt.contains(QStringLiteral("C|EMPRESA TESTE LTDA|CAFÉ DO JOÃO|0960123456||||1"))) << txt.join(u'\n').toStdString();
            EXPECT_EQ(txt.filter(QRegularExpression(QStringLiteral("^E05\\|AVENIDA SÃO JOÃO\\|"))).size(), 1);

            const QString ini = lida.GerarNFeIni();
            const QString naData = c.dia.toString(QStringLiteral("dd/MM/yyyy"));
            // The line breaks on both sides pin the whole line, so an offset written where it is
            // not needed fails this check as much as one that is missing.
            EXPECT_TRUE(ini.contains(QStringLiteral("\r\ndEmi=%1 08:07:09%2\r\n").arg(naData, c.fusoNoIni ? fuso : QString())))
                << ini.toStdString();
            EXPECT_TRUE(ini.contains(QStringLiteral("\r\ndhCont=%1 07:30:15%2\r\n").arg(naData, c.fusoNoIni ? fuso : QString())));
            // Another component with the same time-zone setting reads the INI. Where the INI
            // carries no offset this setting has to supply it, or the document would differ from
            // the source.
            TVOZaNFe outro;
            Configurar(outro, moNFe, true, false);
            zona(outro, c.modo, c.manual);
            NotaFiscal& doIni = *outro.NotasFiscais().Add();
            ASSERT_TRUE(doIni.LerArqIni(ini));
            EXPECT_EQ(RemoverDeclaracaoXml(doIni.XMLOriginal()).toStdString(), fonte.toStdString());
        }
    }
}

// The key's parts against the fields, a code that is really zero included.
TEST_F(NotasFiscais, ChaveConfereComOsCampos)
{
    TVOZaNFe nfe;
    Configurar(nfe, moNFCe, true, false);
    NotaFiscal& nota = *nfe.NotasFiscais().Add();
    Preencher(nota.NFe());
    nota.GerarXML();
    EXPECT_TRUE(nota.ChaveConfereComCampos());
    // Each change touches one part of the key. The key holds year and month but not the day, hence
    // a whole month is added, and 11222333000262 is another CNPJ with the same first eight digits.
    const struct {
        const char* nome;
        std::function<void(TNFe&)> mudar;
    } mudancas[] = {
        {"estado", [](TNFe& n) { n.Ide.cUF = 35; }},
        {"mês", [](TNFe& n) { n.Ide.dEmi = n.Ide.dEmi.addMonths(1); }},
        {"emitente", [](TNFe& n) { n.Emit.CNPJCPF = QStringLiteral("11222333000262"); }},
        {"modelo", [](TNFe& n) { n.Ide.modelo = 55; }},
        {"série", [](TNFe& n) { n.Ide.serie = 2; }},
        {"número", [](TNFe& n) { n.Ide.nNF = 1; }},
        {"emissão", [](TNFe& n) { n.Ide.tpEmis = teOffLine; }},
        {"código", [](TNFe& n) { n.Ide.cNF = 7; }},
    };
    for (const auto& m : mudancas) {
        SCOPED_TRACE(m.nome);
        // A new note for each change, so the changes do not add up and one that goes unnoticed is
        // not hidden by an earlier one.
        NotaFiscal& outra = *nfe.NotasFiscais().Add();
        outra.LerXML(nota.XMLOriginal());
        m.mudar(outra.NFe());
        EXPECT_FALSE(outra.ChaveConfereComCampos());
    }
    // Here -2 gives a code of zero in the key: eight zeros after the first 35 digits, which are
    // state 2, year and month 4, CNPJ 14, model 2, series 3, number 9 and emission type 1. The
    // comparison with the fields must accept it.
    nota.NFe().Ide.cNF = -2;
    nota.GerarXML();
    EXPECT_EQ(nota.NumID().mid(35, 8), QStringLiteral("00000000"));
    EXPECT_TRUE(nota.ChaveConfereComCampos());
}

// A signed NFC-e is validated on the signer's tree with its QR code group put in, and gives the
// verdict and the messages of a component that parses the same text; a text that is not the one
// signed (changed afterwards) is parsed, and judged as it stands.
TEST_F(NotasFiscais, ValidadaNaArvoreDoAssinadorComoLida)
{
    if (!TemSchemas())
        GTEST_SKIP() << "Schemas oficiais da NF-e 4.00 ausentes (KESTRUNOVA_TEST_SCHEMAS_NFE='"
                     << PastaSchemas().toStdString() << "'): validação pelo schema não executada";
    const struct Caso {
        const char* nome;
        TvovTipoEmissao tpEmis;
        const char* xNome;
        const char* trocar;  // replaced in the signed text before validating, with `por`
        const char* por;
        const char* motivo;  // in the message of an invalid note
        bool naArvore;
    } casos[] = {
        {"online", teNormal, "CAFÉ EXPRESSO", nullptr, nullptr, nullptr, true},
        {"offline", teOffLine, "CAFÉ EXPRESSO", nullptr, nullptr, nullptr, true},
        {"acentos e escapes", teNormal, "FILÉ À PARMEGIANA & CIA <1/2> D'ÁGUA € ½", nullptr, nullptr, nullptr, true},
        {"aspas", teOffLine, "SUCO \"NATURAL\" 500ML", nullptr, nullptr, nullptr, true},
        {"campo inválido", teNormal, "CAFÉ\tEXPRESSO", nullptr, nullptr, "xNome", true},
        {"inválido, offline", teOffLine, "CAFÉ\tEXPRESSO", nullptr, nullptr, "xNome", true},
        {"texto mudado depois", teNormal, "CAFÉ EXPRESSO", "<tpAmb>2</tpAmb>", "<tpAmb>3</tpAmb>", "tpAmb", false},
        {"grupo mudado depois", teOffLine, "CAFÉ EXPRESSO", "</urlChave>", "</urlChave><urlChave>x</urlChave>", "urlChave", false},
        {"mal formado depois", teNormal, "CAFÉ EXPRESSO", "</qrCode>", "</qrcode>", "xmlParseDoc", false},
        {"o mesmo texto de novo", teNormal, "CAFÉ EXPRESSO", "<tpAmb>2</tpAmb>", "<tpAmb>2</tpAmb>", nullptr, true},
    };
    // Turns the outcome into one text, the exception's message or "(válida)", so two components
    // can be compared by a single equality.
    const auto validar = [](NotaFiscal& n) {
        try {
            n.Validar();
        } catch (const ZIZOrUDiZavirevir& e) {
            return e.mensagem();
        }
        return QStringLiteral("(válida)");
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TVOZaNFe nfe;
        Configurar(nfe, moNFCe);
        SepararPastas(nfe);
        // Puts the validator's own message into the exception, so the comparison covers it and not
        // just the heading and the alerts.
        nfe.Configuracoes().Geral().ExibirErroSchema = true;
        NotaFiscal& nota = *nfe.NotasFiscais().Add();
        Preencher(nota.NFe(), c.tpEmis);
        nota.NFe().Emit.xNome = QString::fromUtf8(c.xNome);
        nota.GerarXML();
        nota.AssinarGerado();
        // Setting the text again does not by itself rule out the signer's tree: the last case
        // replaces a value by the same value and must still use it. What counts is whether the
        // text is equal to the one signed.
        if (c.trocar)
            nota.SetXMLOriginal(QString(nota.XMLOriginal()).replace(QString::fromUtf8(c.trocar), QString::fromUtf8(c.por)));

        // The same text in a component that signed nothing.
        TVOZaNFe outro;
        // It gets the same model and text but has signed nothing, so it has no tree to use and
        // must parse. It is validated before the counter is read and so does not disturb the
        // count.
        Configurar(outro, moNFCe);
        outro.Configuracoes().Geral().ExibirErroSchema = true;
        NotaFiscal& lida = *outro.NotasFiscais().Add();
        lida.NFe().Assign(nota.NFe());
        lida.SetXMLOriginal(nota.XMLAssinado());
        const QString esperada = validar(lida);
        if (c.motivo)
            EXPECT_TRUE(esperada.contains(QLatin1String(c.motivo))) << esperada.toStdString();
        else
            EXPECT_EQ(esperada.toStdString(), "(válida)");
        // The second round shows that validating neither uses up nor alters the signer's tree: the
        // verdict, the messages and the use of the tree must be the same again.
        for (int vez = 0; vez < 2; ++vez) {
            // The counter belongs to the class, not to one component, so just its difference
            // around a single call has a meaning.
            const quint64 antes = TDFeSSLXmlSignLibXml2::ValidadasNaArvoreAssinada();
            EXPECT_EQ(validar(nota).toStdString(), esperada.toStdString());
            EXPECT_EQ(nota.ErroValidacaoCompleto().toStdString(), lida.ErroValidacaoCompleto().toStdString());
            EXPECT_EQ(TDFeSSLXmlSignLibXml2::ValidadasNaArvoreAssinada() - antes, c.naArvore ? 1u : 0u);
        }
    }
}

// A note just signed (and its nfeProc) is read on the signer's tree into another component's note
// as LoadFromString reads its text, but for the protocol: the same model, field by field and as INI,
// for the write-back's values where the document is not the model (the seconds of dhEmi, a CSOSN
// 102 line without a rate, a normal regime's rates). A text that is not the signed NFe is refused,
// the note given left as it was.
TEST_F(NotasFiscais, AssinadaLidaNaArvoreComoOTexto)
{
    const struct Caso {
        const char* nome;
        TvovModeloDF modelo;
        TvovTipoEmissao tpEmis;
        bool normal;       // CRT 3 with CST 00 and PIS/COFINS 01, else the Simples' CSOSN 102
        bool autorizada;   // wrapped in its nfeProc
        const char* xProd;
        const char* trocar;  // replaced in XMLOriginal before reading, by `por`
        const char* por;
        bool naArvore;
    } casos[] = {
        {"online", moNFCe, teNormal, false, true, "CAFÉ EXPRESSO", nullptr, nullptr, true},
        {"offline", moNFCe, teOffLine, false, false, "CAFÉ EXPRESSO", nullptr, nullptr, true},
        {"regime normal", moNFCe, teNormal, true, true, "CAFÉ EXPRESSO", nullptr, nullptr, true},
        {"acentos e escapes", moNFCe, teOffLine, true, true, "FILÉ À PARMEGIANA & CIA <1/2> \"ESPECIAL\" D'ÁGUA ½", nullptr,
         nullptr, true},
        {"campo inválido", moNFCe, teNormal, false, true, "CAFÉ\tEXPRESSO", nullptr, nullptr, true},
        {"NF-e", moNFe, teNormal, true, true, "CAFÉ EXPRESSO", nullptr, nullptr, true},
        {"texto mudado depois", moNFCe, teNormal, false, true, "CAFÉ EXPRESSO", "<nNF>1234</nNF>", "<nNF>1235</nNF>", false},
        {"outra nota no texto", moNFCe, teOffLine, false, false, "CAFÉ EXPRESSO", "</NFe>", "</NFe><NFe></NFe>", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TVOZaNFe nfe;
        Configurar(nfe, c.modelo);
        SepararPastas(nfe);
        NotaFiscal& nota = *nfe.NotasFiscais().Add();
        TNFe& n = nota.NFe();
        Preencher(n, c.tpEmis);
        // The document holds whole seconds, so the model gets 789 ms that the text cannot carry.
        // The check further down that the two dEmi differ shows that the time came from the
        // document and not from a copy of the model.
        n.Ide.dEmi = n.Ide.dEmi.addMSecs(789);
        n.Det[0].Prod.xProd = QString::fromUtf8(c.xProd);
        // A CSOSN 102 line writes no rate, so this 18 stays in the model alone and the reading
        // must give 0. In the normal regime CST 00 writes it, and 18 must come back.
        n.Det[0].Imposto.ICMS.pICMS = D("18");
        // The taxes agree with the base of 11.00: 18% gives 1.98, 1.65% gives 0.1815, rounded to
        // 0.18, and 7.6% gives 0.836, rounded to 0.84.
        if (c.normal) {
            n.Emit.CRT = crtRegimeNormal;
            TImposto& imp = n.Det[0].Imposto;
            imp.ICMS.CST = cst00;
            imp.ICMS.vBC = D("11");
            imp.ICMS.vICMS = D("1.98");
            imp.PIS.CST = pis01;
            imp.PIS.vBC = D("11");
            imp.PIS.pPIS = D("1.65");
            imp.PIS.vPIS = D("0.18");
            imp.COFINS.CST = cof01;
            imp.COFINS.vBC = D("11");
            imp.COFINS.pCOFINS = D("7.6");
            imp.COFINS.vCOFINS = D("0.84");
            n.Total.ICMSTot.vBC = D("11");
            n.Total.ICMSTot.vICMS = D("1.98");
        }
        nota.GerarXML();
        nota.AssinarGerado();
        if (c.autorizada) {
            TProcNFe proc;
            // The declaration is taken off because XML allows it just at the start of a document,
            // not inside the nfeProc.
            proc.XML_NFe = RemoverDeclaracaoXml(nota.XMLAssinado());
            proc.XML_prot = QStringLiteral("<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><chNFe>") + nota.NumID()
                            + QStringLiteral("</chNFe><nProt>143240000000001</nProt><cStat>100</cStat>"
                                             "<xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe>");
            proc.Versao = QStringLiteral("4.00");
            ASSERT_TRUE(proc.GerarXML());
            // The note's text is now the nfeProc and no longer the signed text as a whole. The NFe
            // inside it is still the signed one, so the reading on the tree must be accepted.
            nota.SetXMLOriginal(proc.Gerador.ArquivoFormatoXML);
        }
        if (c.trocar)
            nota.SetXMLOriginal(QString(nota.XMLOriginal()).replace(QString::fromUtf8(c.trocar), QString::fromUtf8(c.por)));

        TVOZaNFe pelaArvore;
        NotaFiscal& lida = *pelaArvore.NotasFiscais().Add();
        // The new note as an INI, kept to show that a refused reading changed no field that the
        // INI writes.
        const QString antes = TNFeIni::GerarIni(lida.NFe());
        ASSERT_EQ(nota.LerAssinadaEm(lida), c.naArvore);
        if (!c.naArvore) {
            EXPECT_EQ(TNFeIni::GerarIni(lida.NFe()).toStdString(), antes.toStdString());
            EXPECT_TRUE(lida.XMLOriginal().isEmpty());
            continue;
        }
        // The reference is the ordinary way in: the same text parsed by a component that took no
        // part in the signing.
        TVOZaNFe peloTexto;
        ASSERT_TRUE(peloTexto.NotasFiscais().LoadFromString(nota.XMLOriginal()));
        const NotaFiscal& esperada = peloTexto.NotasFiscais()[0];
        const TNFe& a = lida.NFe();
        const TNFe& b = esperada.NFe();
        EXPECT_EQ(lida.XMLOriginal(), esperada.XMLOriginal());
        EXPECT_EQ(lida.NumID(), esperada.NumID());
        EXPECT_EQ(a.Ide.nNF, b.Ide.nNF);
        EXPECT_EQ(a.Ide.dEmi, b.Ide.dEmi);
        EXPECT_EQ(a.Ide.dEmi.offsetFromUtc(), b.Ide.dEmi.offsetFromUtc());
        EXPECT_NE(a.Ide.dEmi, n.Ide.dEmi);
        EXPECT_EQ(a.Ide.tpEmis, b.Ide.tpEmis);
        EXPECT_EQ(a.Emit.CRT, b.Emit.CRT);
        // Fatal on purpose of the loop below, which takes its limit from one list and indexes
        // both.
        ASSERT_EQ(a.Det.Count(), b.Det.Count());
        for (int i = 0; i < a.Det.Count(); ++i) {
            const TImposto& x = a.Det[i].Imposto;
            const TImposto& y = b.Det[i].Imposto;
            EXPECT_EQ(a.Det[i].Prod.CFOP, b.Det[i].Prod.CFOP);
            EXPECT_EQ(x.ICMS.orig, y.ICMS.orig);
            EXPECT_EQ(x.ICMS.CST, y.ICMS.CST);
            EXPECT_EQ(x.ICMS.CSOSN, y.ICMS.CSOSN);
            EXPECT_EQ(x.ICMS.pICMS, y.ICMS.pICMS);
            // Compares with a fixed value too, since two readings that were wrong in the same way
            // would pass the line above.
            EXPECT_EQ(x.ICMS.pICMS, c.normal ? D("18") : D("0"));
            EXPECT_EQ(x.ICMS.vICMS, y.ICMS.vICMS);
            EXPECT_EQ(x.PIS.CST, y.PIS.CST);
            EXPECT_EQ(x.PIS.pPIS, y.PIS.pPIS);
            EXPECT_EQ(x.PIS.vPIS, y.PIS.vPIS);
            EXPECT_EQ(x.COFINS.CST, y.COFINS.CST);
            EXPECT_EQ(x.COFINS.pCOFINS, y.COFINS.pCOFINS);
            EXPECT_EQ(x.COFINS.vCOFINS, y.COFINS.vCOFINS);
        }
        EXPECT_EQ(a.pag.Count(), b.pag.Count());
        // The whole model but the protocol, which this reading leaves out.
        TNFe semProtocolo;
        // The copy of the text's reading gets the protocol of the tree's, so the two INI texts can
        // differ just by something else. They also cover fields that the comparisons above do not
        // name.
        semProtocolo.Assign(b);
        semProtocolo.procNFe.Assign(a.procNFe);
        EXPECT_EQ(TNFeIni::GerarIni(a).toStdString(), TNFeIni::GerarIni(semProtocolo).toStdString());
    }
}

// The signed notes of a table of cases (NFC-e and NF-e, online and offline, with and without alerts,
// accented text, characters to escape, runs of blanks, line breaks, characters beyond Latin-1, text
// kept or without accents, indented) are, byte for byte, the ones kept in dados/assinadas, alerts
// included, and verify with xmlsec1 and validate against the official schema. The certificate is
// made anew for every run, so the signature value and the certificate are compared as masks; what
// they sign is in the digest and in xmlsec1's verdict. KESTRUNOVA_GRAVAR_DADOS=1 writes the files
// instead.
TEST_F(NotasFiscais, AssinadasSaoAsGuardadas)
{
    // Holds accents, the five characters that XML escapes, runs of two and three blanks, and a
    // blank at the end.
    const QString especiais = QStringLiteral("FILÉ À PARMEGIANA & CIA <1/2> \"ESPECIAL\" D'ÁGUA  com   brancos ");
    // A case that leaves entre out gets the blank by default. Only nfce-tabulacao gives a tab, and
    // it is the one case that the schema must refuse.
    const struct Caso {
        const char* nome;
        TvovModeloDF modelo;
        TvovTipoEmissao tpEmis;
        bool retirarAcentos;
        bool identar;
        int itens;
        const char* cpf;
        bool texto;
        // Between two words of the second item: a tab is written as it is, and the layout refuses it.
        const char* entre = " ";
    } casos[] = {
        {"nfce-online", moNFCe, teNormal, false, false, 1, "", false},
        {"nfce-offline", moNFCe, teOffLine, false, false, 1, "", false},
        {"nfce-alertas", moNFCe, teNormal, false, false, 1, "12345678900", false},
        {"nfce-texto", moNFCe, teNormal, false, false, 3, "", true},
        {"nfce-texto-sem-acentos", moNFCe, teOffLine, true, false, 10, "52998224725", true},
        {"nfce-identada", moNFCe, teNormal, true, true, 2, "", true},
        {"nfce-tabulacao", moNFCe, teNormal, false, false, 2, "", true, "\t"},
        {"nfe-online", moNFe, teNormal, false, false, 1, "", false},
        {"nfe-texto-sem-acentos", moNFe, teNormal, true, false, 4, "", true},
        {"nfe-alertas-identada", moNFe, teNormal, false, true, 2, "12345678900", true},
    };
    // Group 1 is the opening tag and group 3 the start of the closing one. What lies between
    // becomes a star, so the element stays in the stored text and just its value is hidden:
    // <SignatureValue>*</SignatureValue>.
    const QRegularExpression mascaras(QStringLiteral("(<(SignatureValue|X509Certificate)>)[^<]*(</)"));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TVOZaNFe nfe;
        Configurar(nfe, c.modelo);
        SepararPastas(nfe);
        nfe.Configuracoes().Geral().RetirarAcentos = c.retirarAcentos;
        nfe.Configuracoes().Geral().IdentarXML = c.identar;
        NotaFiscal& nota = *nfe.NotasFiscais().Add();
        TNFe& n = nota.NFe();
        Preencher(n, c.tpEmis);
        // When the case gives no CPF, an NF-e keeps the recipient that Preencher made while an
        // NFC-e gets an empty one. A CPF in the case goes to either model.
        n.Dest.CNPJCPF = c.modelo == moNFe && !*c.cpf ? n.Dest.CNPJCPF : QString::fromUtf8(c.cpf);
        // Item 1 comes from Preencher, so the count starts at 2. The new items copy its product
        // and taxes, take their own number and code, and add their value to the products' total.
        for (int i = 2; i <= c.itens; ++i) {
            TDetCollectionItem* det = n.Det.New();
            det->Prod = n.Det[0].Prod;
            det->Prod.nItem = i;
            det->Prod.cProd = QString::number(i);
            det->Imposto = n.Det[0].Imposto;
            n.Total.ICMSTot.vProd = n.Total.ICMSTot.vProd + det->Prod.vProd;
        }
        if (c.texto) {
            n.Det[0].Prod.xProd = especiais;
            // The second and third items exist just in the cases with that many, so their texts
            // are guarded by the count.
            if (c.itens > 1)
                n.Det[1].Prod.xProd = QStringLiteral("CAFÉ – EXPRESSO € 2") + QString::fromLatin1(c.entre) + QStringLiteral("DUPLO");
            // The first item of an NFC-e of the test environment gets the environment's text.
            if (c.itens > 2)
                n.Det[2].Prod.xProd = QStringLiteral(" ÇÃO ") + especiais + QStringLiteral("ÿ ñ ü º ª ½ ¨ ´ ß Æ\u00A0X\u00ADY ");
            n.Emit.xNome = QStringLiteral("RESTAURANTE SÃO JOÃO & FILHOS");
            // Mixes a CRLF and a lone LF with blanks around the last word; the stored files fix
            // how the writer puts these into one element.
            n.InfAdic.infCpl = QStringLiteral("Obrigado pela preferência!\r\nVolte sempre; mesa 12\n  fim  ");
        }
        // The note's total and the payment follow the sum of the products, so the three agree
        // whatever the number of items.
        n.Total.ICMSTot.vNF = n.Total.ICMSTot.vProd;
        n.pag[0].vPag = n.Total.ICMSTot.vNF;
        nota.Assinar();
        const QString assinado = nota.XMLOriginal();
        QString guardado = assinado;
        guardado.replace(mascaras, QStringLiteral("\\1*\\3"));
        // The alerts follow a separator in the same text, so one stored file fixes both the
        // document and its alerts.
        guardado += QStringLiteral("\n--- alertas ---\n") + nota.Alertas();
        const QString arquivo = QStringLiteral("assinadas/%1.txt").arg(QString::fromLatin1(c.nome));
        EXPECT_DOURADO(guardado, arquivo);
        // xmlsec1 gets the text before masking, since a signature value replaced by a star could
        // not be verified.
        EXPECT_EQ(XmlSec(assinado).toStdString(), "");
        // Comes after the comparison with the stored file and after xmlsec1, so both still run
        // where the schemas are absent.
        if (!TemSchemas())
            continue;
        if (QByteArray(c.entre) == " ") {
            EXPECT_NO_THROW(nota.Validar());
            EXPECT_TRUE(nota.ErroValidacao().isEmpty()) << nota.ErroValidacao().toStdString();
        } else {
            // motivo stays empty when Validar raises nothing, so a tab that got through fails the
            // check below, which wants the field xProd named in the refusal.
            QString motivo;
            try {
                nota.Validar();
            } catch (const EVOZaDFeException& e) {
                motivo = e.mensagem();
            }
            EXPECT_TRUE(motivo.contains(QLatin1String("xProd"))) << motivo.toStdString();
        }
    }
}
