// The NF-e writer's frame and header groups: the key built and written back, the root and its
// wrappers by layout version and model, the supplementary group, the signature element, the
// protocol, and ide, emit, avulsa, dest, retirada, entrega and autXML with their alerts. Every
// document written is parsed with libxml2.
#include "XmlNFeTeste.h"

#include <vovNFeW.h>

#include <vovAuxiliar.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <memory>

namespace {

using Xml = testsupport::XmlNFe;

// An NFC-e of Porto Alegre, consumer unnamed, as the counter issues it.
void PreencherNFCe(TNFe& nfe, double versao = 4.00)
{
    // The version goes in first and defaults to 4.00; the tests that pass 2.00 or 3.10 get
    // otherwise the same note, so a difference in their output comes from the layout alone.
    nfe.infNFe.SetVersao(versao);
    TIde& ide = nfe.Ide;
    ide.cUF = 43;
    // The fixed code lets the tests foresee the whole key but its last digit. Zero or a negative
    // number here would not stand for itself: ChaveGravadaNoModeloEEstavel and
    // CodigoZeroLidoNaoESorteadoDeNovo show what those values ask for.
    ide.cNF = 12345678;
    ide.natOp = QStringLiteral("VENDA");
    ide.modelo = 65;
    ide.serie = 1;
    ide.nNF = 1234;
    // The date feeds two expectations: year and month become 2403 in the key, and the full moment
    // becomes 2024-03-05T08:07:09-03:00 in dhEmi. Single-digit day, hour, minute and second show
    // that the writer pads them.
    ide.dEmi = QDateTime(QDate(2024, 3, 5), QTime(8, 7, 9));
    ide.tpNF = tnSaida;
    ide.cMunFG = 4314902;
    ide.tpImp = tiNFCe;
    ide.tpAmb = taProducao;
    ide.indFinal = cfConsumidorFinal;
    ide.indPres = pcPresencial;
    ide.verProc = QStringLiteral("Kestrunova 1.0");
    TEmit& emitente = nfe.Emit;
    emitente.CNPJCPF = QStringLiteral("12345678000195");
    emitente.xNome = QStringLiteral("RESTAURANTE EXEMPLO LTDA");
    emitente.EnderEmit.xLgr = QStringLiteral("RUA DOS ANDRADAS");
    // Left at one digit on purpose for the padding check: the header test expects 007 in the
    // document.
    emitente.EnderEmit.nro = QStringLiteral("7");
    emitente.EnderEmit.xBairro = QStringLiteral("CENTRO");
    emitente.EnderEmit.cMun = 4314902;
    emitente.EnderEmit.xMun = QStringLiteral("PORTO ALEGRE");
    emitente.EnderEmit.UF = QStringLiteral("RS");
    emitente.EnderEmit.CEP = 90020000;
    emitente.IE = QStringLiteral("ISENTO");
    emitente.CRT = crtSimplesNacional;
}

// Builds on PreencherNFCe and then overrides what differs for model 55, so the call has to come
// before the other assignments. The issuer stays the same. The recipient gets a CPF, an address in
// the issuer's own city and no IE. No country is set for either address, yet the header test
// expects 1058 in both.
void PreencherNFe(TNFe& nfe, double versao = 4.00)
{
    PreencherNFCe(nfe, versao);
    nfe.Ide.modelo = 55;
    nfe.Ide.tpImp = tiRetrato;
    nfe.Ide.indFinal = cfNao;
    TDest& dest = nfe.Dest;
    dest.CNPJCPF = QStringLiteral("11144477735");
    dest.xNome = QStringLiteral("CLIENTE EXEMPLO");
    dest.EnderDest.xLgr = QStringLiteral("AV BORGES DE MEDEIROS");
    dest.EnderDest.nro = QStringLiteral("1501");
    dest.EnderDest.xBairro = QStringLiteral("PRAIA DE BELAS");
    dest.EnderDest.cMun = 4314902;
    dest.EnderDest.xMun = QStringLiteral("PORTO ALEGRE");
    dest.EnderDest.UF = QStringLiteral("RS");
    dest.EnderDest.CEP = 90110150;
    dest.indIEDest = inNaoContribuinte;
}

// Shared fixture. The time zone mode and the country table belong to the whole program, not to one
// writer, so each test sets them before it starts and puts them back afterwards; otherwise one
// test's settings would reach the tests that run after it.
class vovNFeW : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The expected dhEmi and dhRecbto texts end in -03:00, so the mode is fixed here instead
        // of being left at tzSistema, which TearDown restores.
        TimeZoneConfGlobal().SetModoDeteccao(tzVOV);
        // Only the codes these documents use, so that any other is seen judged by its digit.
        DefinirTabelaPaisesBACEN(QStringLiteral("|1058|2496|0639|"));
    }
    void TearDown() override
    {
        TimeZoneConfGlobal().SetModoDeteccao(tzSistema);
        DefinirTabelaPaisesBACEN(TabelaPaisesBACENDoPrograma());
    }

    // Looks for the text anywhere inside an alert, with case and accents significant. Callers pass
    // a short start such as ID:B02/cUF when only the field matters, or the full sentence when the
    // reason matters too.
    static bool TemAlerta(const TNFeW& w, const QString& trecho)
    {
        for (const QString& a : w.Gerador.ListaDeAlertas) {
            if (a.contains(trecho))
                return true;
        }
        return false;
    }
};

// The key's parts go back into the model, and the model then gives the same key again.
TEST_F(vovNFeW, ChaveGravadaNoModeloEEstavel)
{
    // The first code must be kept as given; 0 and -1 both ask the writer to draw one. The flag
    // sorteado picks which check applies to the code found in the model afterwards.
    struct Caso {
        int cNF;
        bool sorteado;
    } casos[] = {{12345678, false}, {0, true}, {-1, true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cNF);
        TNFe nfe;
        PreencherNFCe(nfe);
        nfe.Ide.cNF = c.cNF;
        // The writer works on the caller's note and not on a copy: the checks below read the ID,
        // the digit and the code back from nfe after GerarXml.
        TNFeW w(nfe);
        w.GerarXml();
        const QString chave = w.ChaveNFe();
        ASSERT_EQ(chave.size(), 44);
        EXPECT_EQ(nfe.infNFe.ID, QStringLiteral("NFe") + chave);
        // The prefix is UF 43, year and month 2403, the issuer's CNPJ, model 65, series 001,
        // number 000001234 and emission type 1. That makes 2+4+14+2+3+9+1 = 35 characters, so the
        // code sits at offset 35 with eight digits and the check digit at offset 43.
        EXPECT_TRUE(chave.startsWith(QLatin1String("43" "2403" "12345678000195" "65" "001" "000001234" "1")));
        // Starts at -1, which no digit can equal, so a calculation that left it untouched could
        // not match by chance.
        int digito = -1;
        ASSERT_TRUE(CalcularDigitoChave(chave.left(43), digito));
        EXPECT_EQ(nfe.Ide.cDV, digito);
        EXPECT_EQ(chave.right(1).toInt(), digito);
        // Compared as a number because the model holds an int and loses leading zeros. The cNF
        // element is compared as text further down, so there the eight digits must appear with
        // their zeros.
        EXPECT_EQ(nfe.Ide.cNF, chave.mid(35, 8).toInt());
        if (c.sorteado)
            EXPECT_TRUE(ValidarCodigoNumerico(nfe.Ide.cNF, nfe.Ide.nNF)) << nfe.Ide.cNF;
        else
            EXPECT_EQ(nfe.Ide.cNF, 12345678);
        Xml x(w.Gerador.ArquivoFormatoXML);
        ASSERT_TRUE(x.valido()) << w.Gerador.ArquivoFormatoXML.toStdString();
        EXPECT_EQ(x.texto(QStringLiteral("string(/n:NFe/n:infNFe/@Id)")), nfe.infNFe.ID);
        EXPECT_EQ(x.texto(QStringLiteral("/n:NFe/n:infNFe/n:ide/n:cNF")), chave.mid(35, 8));
        EXPECT_EQ(x.texto(QStringLiteral("/n:NFe/n:infNFe/n:ide/n:cDV")), chave.right(1));
        EXPECT_EQ(w.ObterNomeArquivo(), chave + QStringLiteral("-nfe.xml"));

        // The second generation is what proves the write-back. For the 0 and -1 cases the model
        // now holds the drawn code; had it kept the request to draw, a new code would come out and
        // both key and document would differ from the first.
        const QString primeiro = w.Gerador.ArquivoFormatoXML;
        w.GerarXml();
        EXPECT_EQ(w.ChaveNFe(), chave);
        EXPECT_EQ(w.Gerador.ArquivoFormatoXML, primeiro);
    }
}

// A code that really is zero stays zero: it must not turn into "draw one" on the next generation.
TEST_F(vovNFeW, CodigoZeroLidoNaoESorteadoDeNovo)
{
    TNFe nfe;
    PreencherNFCe(nfe);
    // While 0 means draw a code, -2 is the request for a code that is literally zero. The key must
    // show eight zeros both times, so whatever the first run leaves in the model has to go on
    // meaning zero.
    nfe.Ide.cNF = -2;
    TNFeW w(nfe);
    w.GerarXml();
    EXPECT_EQ(w.ChaveNFe().mid(35, 8), QStringLiteral("00000000"));
    const QString chave = w.ChaveNFe();
    w.GerarXml();
    EXPECT_EQ(w.ChaveNFe(), chave);
}

// What the root holds and in which order, by layout version and model.
TEST_F(vovNFeW, GruposPorVersaoEModelo)
{
    // In each row, grupos is the start of the child list of infNFe, up to but not including total,
    // while ide is the complete child list of that group. Names are separated by single spaces, in
    // document order.
    struct Caso {
        double versao;
        int modelo;
        bool comDestinatario;
        const char* grupos;
        const char* ide;
    } casos[] = {
        {4.00, 65, false, "ide emit",
         "cUF cNF natOp mod serie nNF dhEmi tpNF idDest cMunFG tpImp tpEmis cDV tpAmb finNFe indFinal indPres procEmi verProc"},
        {4.00, 65, true, "ide emit dest",
         "cUF cNF natOp mod serie nNF dhEmi tpNF idDest cMunFG tpImp tpEmis cDV tpAmb finNFe indFinal indPres procEmi verProc"},
        {4.00, 55, true, "ide emit dest",
         "cUF cNF natOp mod serie nNF dhEmi dhSaiEnt tpNF idDest cMunFG tpImp tpEmis cDV tpAmb finNFe indFinal indPres procEmi verProc"},
        {3.10, 55, true, "ide emit dest",
         "cUF cNF natOp indPag mod serie nNF dhEmi dhSaiEnt tpNF idDest cMunFG tpImp tpEmis cDV tpAmb finNFe indFinal indPres procEmi verProc"},
        {3.10, 65, false, "ide emit",
         "cUF cNF natOp indPag mod serie nNF dhEmi tpNF idDest cMunFG tpImp tpEmis cDV tpAmb finNFe indFinal indPres procEmi verProc"},
        {2.00, 55, true, "ide emit dest",
         "cUF cNF natOp indPag mod serie nNF dEmi dSaiEnt hSaiEnt tpNF cMunFG tpImp tpEmis cDV tpAmb finNFe procEmi verProc"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.versao << " " << c.modelo << " " << c.comDestinatario);
        TNFe nfe;
        // The fuller NF-e is used for all rows, and the model is changed afterwards. Rows for
        // model 65 therefore keep a few NF-e values, such as the portrait print type; only element
        // names and order are at stake.
        PreencherNFe(nfe, c.versao);
        nfe.Ide.modelo = c.modelo;
        // Filled in for model 65 as well, so the missing dhSaiEnt in those rows shows that the
        // writer leaves it out there, not that the note had nothing to write. In 2.00 the same
        // moment is split into dSaiEnt and hSaiEnt.
        nfe.Ide.dSaiEnt = QDateTime(QDate(2024, 3, 5), QTime(9, 0, 0));
        nfe.Ide.hSaiEnt = nfe.Ide.dSaiEnt;
        // A default TDest wipes the recipient that PreencherNFe put in, which for model 65 must
        // make the whole dest group disappear.
        if (!c.comDestinatario)
            nfe.Dest = TDest();
        TNFeW w(nfe);
        w.GerarXml();
        Xml x(w.Gerador.ArquivoFormatoXML);
        ASSERT_TRUE(x.valido()) << w.Gerador.ArquivoFormatoXML.toStdString();
        // Adding total to the expected start closes the list: with "ide emit total", a stray dest
        // or autXML between emit and total would fail. What comes after total is not compared
        // here.
        EXPECT_TRUE(x.filhos(QStringLiteral("/n:NFe/n:infNFe")).startsWith(QString::fromLatin1(c.grupos) + QStringLiteral(" total")))
            << x.filhos(QStringLiteral("/n:NFe/n:infNFe")).toStdString();
        EXPECT_EQ(x.filhos(QStringLiteral("/n:NFe/n:infNFe/n:ide")), QString::fromLatin1(c.ide));
        // Two decimals are needed because 3.1 and 4 as plain numbers would not give the layout's
        // texts 3.10 and 4.00.
        EXPECT_EQ(x.texto(QStringLiteral("string(/n:NFe/n:infNFe/@versao)")), QString::number(c.versao, 'f', 2));
        EXPECT_EQ(w.Usar_tcDe4(), c.versao >= 3.10);
        EXPECT_EQ(w.Versao(), QString::number(c.versao, 'f', 2));
        // Only 2.00, 3.10 and 4.00 occur in the table, so this limit and the 3.10 one used for
        // Usar_tcDe4 divide the rows in the same way.
        if (c.versao >= 3.00)
            EXPECT_EQ(x.texto(QStringLiteral("/n:NFe/n:infNFe/n:ide/n:dhEmi")), QStringLiteral("2024-03-05T08:07:09-03:00"));
        else
            EXPECT_EQ(x.texto(QStringLiteral("/n:NFe/n:infNFe/n:ide/n:dEmi")), QStringLiteral("2024-03-05"));
    }
}

// The header groups' elements as the layout orders them, for a filled NF-e.
TEST_F(vovNFeW, ElementosDosGruposDoCabecalho)
{
    TNFe nfe;
    PreencherNFe(nfe);
    nfe.Emit.xFant = QStringLiteral("EXEMPLO");
    nfe.Emit.IM = QStringLiteral("123");
    nfe.Emit.CNAE = QStringLiteral("5611201");
    // Punctuation is put into the phone, the delivery IE and the autXML CNPJ so the checks below
    // can see it removed: this one must come out as 5133334444.
    nfe.Emit.EnderEmit.fone = QStringLiteral("(51) 3333-4444");
    nfe.Dest.Email = QStringLiteral("cliente@exemplo.com.br");
    nfe.Retirada.CNPJCPF = QStringLiteral("12345678000195");
    nfe.Retirada.xLgr = QStringLiteral("RUA A");
    nfe.Retirada.nro = QStringLiteral("10");
    nfe.Retirada.xBairro = QStringLiteral("CENTRO");
    nfe.Retirada.cMun = 4314902;
    nfe.Retirada.xMun = QStringLiteral("PORTO ALEGRE");
    nfe.Retirada.UF = QStringLiteral("RS");
    nfe.Retirada.IE = QStringLiteral("ISENTO");
    nfe.Entrega.CNPJCPF = QStringLiteral("11144477735");
    nfe.Entrega.xLgr = QStringLiteral("RUA B");
    nfe.Entrega.nro = QStringLiteral("1");
    nfe.Entrega.xBairro = QStringLiteral("CENTRO");
    nfe.Entrega.cMun = 4314902;
    nfe.Entrega.xMun = QStringLiteral("PORTO ALEGRE");
    nfe.Entrega.UF = QStringLiteral("RS");
    nfe.Entrega.IE = QStringLiteral("12.345.678-9");
    nfe.autXML.New()->CNPJCPF = QStringLiteral("12.345.678/0001-95");
    TNFeW w(nfe);
    // GerarXml must return true here, meaning that a fully filled header raises no alert. If it
    // fails, the alerts are printed, which tells you which field was refused.
    EXPECT_TRUE(w.GerarXml()) << w.Gerador.ListaDeAlertas.join(QLatin1Char('\n')).toStdString();
    Xml x(w.Gerador.ArquivoFormatoXML);
    ASSERT_TRUE(x.valido());
    const QString inf = QStringLiteral("/n:NFe/n:infNFe");
    // Avulsa was not filled and must not appear, not even as an empty element; the other optional
    // groups must stand in exactly this order before total.
    EXPECT_TRUE(x.filhos(inf).startsWith(QStringLiteral("ide emit dest retirada entrega autXML total"))) << x.filhos(inf).toStdString();
    EXPECT_EQ(x.filhos(inf + QStringLiteral("/n:emit")), QStringLiteral("CNPJ xNome xFant enderEmit IE IM CNAE CRT"));
    EXPECT_EQ(x.filhos(inf + QStringLiteral("/n:emit/n:enderEmit")),
              QStringLiteral("xLgr nro xBairro cMun xMun UF CEP cPais xPais fone"));
    EXPECT_EQ(x.texto(inf + QStringLiteral("/n:emit/n:enderEmit/n:nro")), QStringLiteral("007"));
    EXPECT_EQ(x.texto(inf + QStringLiteral("/n:emit/n:enderEmit/n:cPais")), QStringLiteral("1058"));
    EXPECT_EQ(x.texto(inf + QStringLiteral("/n:emit/n:enderEmit/n:fone")), QStringLiteral("5133334444"));
    EXPECT_EQ(x.texto(inf + QStringLiteral("/n:emit/n:IE")), QStringLiteral("ISENTO"));
    EXPECT_EQ(x.texto(inf + QStringLiteral("/n:emit/n:CRT")), QStringLiteral("1"));
    // The recipient's number has eleven digits, so it is written as CPF, while the issuer's
    // fourteen give CNPJ. No IE element is expected, as the recipient has none, and email comes
    // last.
    EXPECT_EQ(x.filhos(inf + QStringLiteral("/n:dest")), QStringLiteral("CPF xNome enderDest indIEDest email"));
    EXPECT_EQ(x.filhos(inf + QStringLiteral("/n:dest/n:enderDest")),
              QStringLiteral("xLgr nro xBairro cMun xMun UF CEP cPais xPais"));
    EXPECT_EQ(x.texto(inf + QStringLiteral("/n:dest/n:indIEDest")), QStringLiteral("9"));
    EXPECT_EQ(x.filhos(inf + QStringLiteral("/n:retirada")), QStringLiteral("CNPJ xLgr nro xBairro cMun xMun UF IE"));
    // Numbers are padded to three digits here too: 10 becomes 010, as 7 became 007 for the issuer.
    EXPECT_EQ(x.texto(inf + QStringLiteral("/n:retirada/n:nro")), QStringLiteral("010"));
    EXPECT_EQ(x.texto(inf + QStringLiteral("/n:entrega/n:IE")), QStringLiteral("123456789"));
    EXPECT_EQ(x.texto(inf + QStringLiteral("/n:autXML/n:CNPJ")), QStringLiteral("12345678000195"));
}

// An authorisation number wraps the note in nfeProc, with the protocol after it; its values and
// the consultation address are escaped, and a "]]>" in the QR code is reported without breaking
// the document.
TEST_F(vovNFeW, ProtocoloSuplementarEAssinatura)
{
    // The option and the signed state together decide on the Signature element: taSempre writes it
    // even when unsigned, taNunca drops it even when signed, taSomenteSeAssinada needs a
    // signature, and taSomenteParaNaoAssinada writes it only when there is none.
    struct Caso {
        double versao;
        bool protocolo;
        TvovTagAssinatura opcao;
        bool assinada;
        const char* raiz;
        const char* filhosNFe;
    } casos[] = {
        {4.00, false, taSomenteSeAssinada, false, "NFe", "infNFe infNFeSupl"},
        {4.00, false, taSomenteSeAssinada, true, "NFe", "infNFe infNFeSupl Signature"},
        {4.00, true, taSempre, false, "nfeProc", "infNFe infNFeSupl Signature"},
        {4.00, false, taNunca, true, "NFe", "infNFe infNFeSupl"},
        {4.00, false, taSomenteParaNaoAssinada, false, "NFe", "infNFe infNFeSupl Signature"},
        {4.00, false, taSomenteParaNaoAssinada, true, "NFe", "infNFe infNFeSupl"},
        {3.10, true, taSomenteSeAssinada, true, "nfeProc", "infNFe infNFeSupl Signature"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.versao << " " << c.protocolo << " " << c.opcao << " " << c.assinada);
        TNFe nfe;
        PreencherNFCe(nfe, c.versao);
        // The text contains an ampersand and angle brackets. The checks compare what the parser
        // reads back with the model's value, so they hold whatever way the writer protects these
        // characters.
        nfe.infNFeSupl.qrCode = QStringLiteral("https://www.sefaz.rs.gov.br/NFCE/NFCE-COM.aspx?p=") + QString(60, QLatin1Char('1'))
                                + QStringLiteral("|2|1|1|ABCDEF&x=<1>");
        nfe.infNFeSupl.urlChave = QStringLiteral("https://www.sefaz.rs.gov.br/nfce/consulta?a=1&b=<2>");
        // These three values are what makes a note count as signed in this table; the unsigned
        // rows leave the signature at its defaults.
        if (c.assinada) {
            nfe.signature.DigestValue = QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAA=");
            nfe.signature.SignatureValue = QStringLiteral("BBBB");
            nfe.signature.X509Certificate = QStringLiteral("CCCC");
        }
        if (c.protocolo) {
            nfe.procNFe.tpAmb = taHomologacao;
            nfe.procNFe.verAplic = QStringLiteral("RS&<1>");
            nfe.procNFe.chNFe = QStringLiteral("4324");
            nfe.procNFe.dhRecbto = QDateTime(QDate(2024, 3, 5), QTime(8, 7, 10));
            nfe.procNFe.nProt = QStringLiteral("143240000000001");
            nfe.procNFe.digVal = QStringLiteral("AA&A");
            nfe.procNFe.cStat = 100;
            nfe.procNFe.xMotivo = QStringLiteral("Autorizado <o> uso & \"ok\"");
            nfe.procNFe.xMsg = QStringLiteral("a&b");
        }
        TNFeW w(nfe);
        // Set after the writer is built and before GerarXml, so the options have to be read during
        // generation, not in the constructor.
        w.Opcoes.GerarTagAssinatura = c.opcao;
        w.GerarXml();
        Xml x(w.Gerador.ArquivoFormatoXML);
        ASSERT_TRUE(x.valido()) << w.Gerador.ArquivoFormatoXML.toStdString();
        EXPECT_EQ(x.texto(QStringLiteral("local-name(/*)")), QString::fromLatin1(c.raiz));
        // With a protocol the note moves one level down, under nfeProc. The same relative paths
        // then serve both shapes.
        const QString raizNFe = c.protocolo ? QStringLiteral("/n:nfeProc/n:NFe") : QStringLiteral("/n:NFe");
        EXPECT_EQ(x.filhos(raizNFe), QString::fromLatin1(c.filhosNFe));
        EXPECT_EQ(x.texto(raizNFe + QStringLiteral("/n:infNFeSupl/n:qrCode")), nfe.infNFeSupl.qrCode);
        // The urlChave element belongs to 4.00. In 3.10 it must be absent although the model has a
        // value, hence a count of zero rather than a comparison with empty text, which an empty
        // element would pass too.
        if (c.versao >= 4.00)
            EXPECT_EQ(x.texto(raizNFe + QStringLiteral("/n:infNFeSupl/n:urlChave")), nfe.infNFeSupl.urlChave);
        else
            EXPECT_EQ(x.texto(QStringLiteral("count(//n:urlChave)")), QStringLiteral("0"));
        // The writer also stores the reference in the model: the URI is a hash sign followed by
        // the infNFe ID, which exists only once the key has been built. Code that signs later can
        // rely on both being equal.
        if (QString::fromLatin1(c.filhosNFe).contains(QLatin1String("Signature"))) {
            EXPECT_EQ(x.texto(QStringLiteral("string(//ds:Reference/@URI)")), QStringLiteral("#") + nfe.infNFe.ID);
            EXPECT_EQ(nfe.signature.URI, QStringLiteral("#") + nfe.infNFe.ID);
        }
        if (c.protocolo) {
            EXPECT_EQ(x.filhos(QStringLiteral("/n:nfeProc")), QStringLiteral("NFe protNFe"));
            EXPECT_EQ(x.texto(QStringLiteral("string(/n:nfeProc/@versao)")), QString::number(c.versao, 'f', 2));
            const QString prot = QStringLiteral("/n:nfeProc/n:protNFe/n:infProt/");
            // Only xMsg was filled in, yet cMsg is expected before it: the two are written as a
            // pair.
            EXPECT_EQ(x.filhos(QStringLiteral("/n:nfeProc/n:protNFe/n:infProt")),
                      QStringLiteral("tpAmb verAplic chNFe dhRecbto nProt digVal cStat xMotivo cMsg xMsg"));
            EXPECT_EQ(x.texto(prot + QStringLiteral("n:verAplic")), nfe.procNFe.verAplic);
            EXPECT_EQ(x.texto(prot + QStringLiteral("n:xMotivo")), nfe.procNFe.xMotivo);
            EXPECT_EQ(x.texto(prot + QStringLiteral("n:digVal")), nfe.procNFe.digVal);
            EXPECT_EQ(x.texto(prot + QStringLiteral("n:xMsg")), nfe.procNFe.xMsg);
            EXPECT_EQ(x.texto(prot + QStringLiteral("n:dhRecbto")), QStringLiteral("2024-03-05T08:07:10-03:00"));
        }
    }
}

// The sequence "]]>" ends a CDATA section, so text copied straight into one would be cut there and
// the rest would be read as markup. The writer must return false and raise an alert, but the
// document still has to parse and give the whole text back.
TEST_F(vovNFeW, QrCodeQueFechaOCDataEAlertado)
{
    TNFe nfe;
    PreencherNFCe(nfe);
    nfe.infNFeSupl.qrCode = QString(100, QLatin1Char('1')) + QStringLiteral("]]><x>");
    nfe.infNFeSupl.urlChave = QStringLiteral("https://www.sefaz.rs.gov.br/nfce/consulta");
    TNFeW w(nfe);
    EXPECT_FALSE(w.GerarXml());
    EXPECT_TRUE(TemAlerta(w, QStringLiteral("ID:ZX02/qrCode(Texto com o QR-Code impresso no DANFE NFC-e.) - Conteúdo inválido.")))
        << w.Gerador.ListaDeAlertas.join(QLatin1Char('\n')).toStdString();
    Xml x(w.Gerador.ArquivoFormatoXML);
    ASSERT_TRUE(x.valido()) << w.Gerador.ArquivoFormatoXML.toStdString();
    EXPECT_EQ(x.texto(QStringLiteral("//n:qrCode")), nfe.infNFeSupl.qrCode);
}

// The address's sizes are judged on the text given, not on its escaped form.
TEST_F(vovNFeW, UrlChaveMedidaSemOEscape)
{
    TNFe nfe;
    PreencherNFCe(nfe);
    nfe.infNFeSupl.qrCode = QString(100, QLatin1Char('1'));
    // The address has 75 characters, 11 of them ampersands. Escaped as &amp; each grows by four,
    // which gives 119 and would pass the limit of 85, so an alert here would mean the escaped text
    // was measured.
    nfe.infNFeSupl.urlChave = QStringLiteral("https://www.sefaz.rs.gov.br/c?a=1&b=2&c=3&d=4&e=5&f=6&g=7&h=8&i=9&j=0&k=1&l");
    ASSERT_LE(nfe.infNFeSupl.urlChave.size(), 85);
    TNFeW w(nfe);
    w.GerarXml();
    EXPECT_FALSE(TemAlerta(w, QStringLiteral("urlChave"))) << w.Gerador.ListaDeAlertas.join(QLatin1Char('\n')).toStdString();
    // Nine characters is too short. The same writer is used again and must see the changed model.
    // As no urlChave alert existed before, the one found now comes from this value.
    nfe.infNFeSupl.urlChave = QStringLiteral("https://a");
    w.GerarXml();
    EXPECT_TRUE(TemAlerta(w, QStringLiteral("ID:ZX03/urlChave")));
}

// The recipient: absent from an NFC-e without one, the homologation name, a foreign address and an
// NFC-e recipient without a street.
TEST_F(vovNFeW, Destinatario)
{
    // An empty filhos means the dest group must be missing, and an empty ender means there must be
    // no enderDest. The rows start from PreencherNFe, so name, city and UF are still filled in
    // even where the document must not show them.
    struct Caso {
        const char* nome;
        int modelo;
        TvovTipoAmbiente ambiente;
        const char* cnpjcpf;
        const char* idEstrangeiro;
        int cPais;
        const char* xLgr;
        const char* filhos;
        const char* xNome;
        const char* ender;
    } casos[] = {
        {"NFC-e sem destinatario", 65, taProducao, "", "", 1058, "", "", "", ""},
        {"NFC-e com CPF sem rua", 65, taProducao, "11144477735", "", 1058, "", "CPF xNome indIEDest", "CLIENTE EXEMPLO", ""},
        {"NFC-e estrangeiro", 65, taProducao, "", "AB123", 2496, "", "idEstrangeiro xNome indIEDest", "CLIENTE EXEMPLO", ""},
        {"NF-e homologacao", 55, taHomologacao, "11144477735", "", 1058, "RUA X", "CPF xNome enderDest indIEDest",
         "NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL", "4314902 PORTO ALEGRE RS"},
        {"NF-e exterior", 55, taProducao, "", "", 2496, "RUA X", "idEstrangeiro xNome enderDest indIEDest", "CLIENTE EXEMPLO",
         "9999999 EXTERIOR EX"},
        {"NF-e sem numero", 55, taProducao, "", "", 1058, "RUA X", "CNPJ xNome enderDest indIEDest", "CLIENTE EXEMPLO",
         "4314902 PORTO ALEGRE RS"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TNFe nfe;
        PreencherNFe(nfe);
        nfe.Ide.modelo = c.modelo;
        nfe.Ide.tpAmb = c.ambiente;
        // With both numbers empty the outcome depends on model and country: model 65 drops the
        // recipient, model 55 writes an empty CNPJ for country 1058 and idEstrangeiro for 2496. In
        // that last case the city is replaced by 9999999 EXTERIOR EX, though the model says Porto
        // Alegre.
        nfe.Dest.CNPJCPF = QString::fromLatin1(c.cnpjcpf);
        nfe.Dest.idEstrangeiro = QString::fromLatin1(c.idEstrangeiro);
        nfe.Dest.EnderDest.cPais = c.cPais;
        nfe.Dest.EnderDest.xLgr = QString::fromLatin1(c.xLgr);
        if (c.modelo == 65 && QByteArray(c.filhos).isEmpty())
            nfe.Dest.EnderDest.UF = QStringLiteral("RS");
        TNFeW w(nfe);
        w.GerarXml();
        Xml x(w.Gerador.ArquivoFormatoXML);
        ASSERT_TRUE(x.valido());
        const QString dest = QStringLiteral("/n:NFe/n:infNFe/n:dest");
        EXPECT_EQ(x.filhos(dest), QString::fromLatin1(c.filhos));
        EXPECT_EQ(x.texto(dest + QStringLiteral("/n:xNome")), QString::fromLatin1(c.xNome));
        // QString::arg replaces every %1, so one argument fills all three paths.
        const QString ender = QStringLiteral("concat(%1/n:enderDest/n:cMun, ' ', %1/n:enderDest/n:xMun, ' ', %1/n:enderDest/n:UF)").arg(dest);
        // Absence needs its own check: the concat over missing nodes would give two spaces, not an
        // empty string.
        if (QByteArray(c.ender).isEmpty())
            EXPECT_EQ(x.texto(QStringLiteral("count(%1/n:enderDest)").arg(dest)), QStringLiteral("0"));
        else
            EXPECT_EQ(x.texto(ender), QString::fromLatin1(c.ender));
    }
}

// Before 3.10 there is no indicator and every recipient counts as a taxpayer; the note keeps its
// own value.
TEST_F(vovNFeW, IndicadorDaIEAntesDe310)
{
    // The value inIsento differs from the taxpayer status that the old layouts assume, so a writer
    // that changed the model to get its result would be caught by the first check after GerarXml.
    TNFe nfe;
    PreencherNFe(nfe, 2.00);
    nfe.Dest.indIEDest = inIsento;
    TNFeW w(nfe);
    w.GerarXml();
    EXPECT_EQ(nfe.Dest.indIEDest, inIsento);
    Xml x(w.Gerador.ArquivoFormatoXML);
    EXPECT_EQ(x.texto(QStringLiteral("count(//n:indIEDest)")), QStringLiteral("0"));
    // The old layouts always carry the recipient's IE, empty when there is none.
    EXPECT_EQ(x.texto(QStringLiteral("count(/n:NFe/n:infNFe/n:dest/n:IE)")), QStringLiteral("1"));
}

// The referenced documents: several kinds in one entry, and every entry written past the maximum.
TEST_F(vovNFeW, DocumentosReferenciados)
{
    TNFe nfe;
    PreencherNFe(nfe);
    TNFrefCollectionItem* ref = nfe.Ide.NFref.New();
    // The key is typed in groups of four and must be written as 44 digits without spaces. The same
    // entry also fills RefNF, so both references have to appear inside one NFref.
    ref->refNFe = QStringLiteral("4324 0312 3456 7800 0195 6500 1000 0000 0111 2345 6780");
    ref->RefNF.cUF = 43;
    ref->RefNF.AAMM = QStringLiteral("2403");
    ref->RefNF.CNPJ = QStringLiteral("12345678000195");
    ref->RefNF.modelo = 1;
    ref->RefNF.serie = 1;
    ref->RefNF.nNF = 10;
    TNFrefCollectionItem* ecf = nfe.Ide.NFref.New();
    ecf->RefECF.modelo = ECFModRef2D;
    ecf->RefECF.nECF = QStringLiteral("1");
    ecf->RefECF.nCOO = QStringLiteral("123");
    {
        TNFeW w(nfe);
        w.GerarXml();
        Xml x(w.Gerador.ArquivoFormatoXML);
        ASSERT_TRUE(x.valido());
        const QString ide = QStringLiteral("/n:NFe/n:infNFe/n:ide");
        // In 4.00 the references close the ide group, whereas the 2.00 block further down finds
        // them directly after cMunFG.
        EXPECT_EQ(x.texto(QStringLiteral("local-name(%1/*[last()])").arg(ide)), QStringLiteral("NFref"));
        EXPECT_EQ(x.filhos(ide + QStringLiteral("/n:NFref[1]")), QStringLiteral("refNFe refNF"));
        EXPECT_EQ(x.texto(ide + QStringLiteral("/n:NFref[1]/n:refNFe")), QStringLiteral("43240312345678000195650010000000011123456780"));
        EXPECT_EQ(x.filhos(ide + QStringLiteral("/n:NFref[1]/n:refNF")), QStringLiteral("cUF AAMM CNPJ mod serie nNF"));
        EXPECT_EQ(x.texto(ide + QStringLiteral("/n:NFref[1]/n:refNF/n:mod")), QStringLiteral("01"));
        // The values 1 and 123 must come out padded, as 001 for nECF and 000123 for nCOO.
        EXPECT_EQ(x.texto(QStringLiteral("concat(%1/n:NFref[2]/n:refECF/n:mod, ' ', %1/n:NFref[2]/n:refECF/n:nECF, ' ', "
                                         "%1/n:NFref[2]/n:refECF/n:nCOO)").arg(ide)),
                  QStringLiteral("2D 001 000123"));
        EXPECT_FALSE(TemAlerta(w, QStringLiteral("NFref"))) << w.Gerador.ListaDeAlertas.join(QLatin1Char('\n')).toStdString();
    }
    // Before 3.00 the references come right after the municipality.
    {
        nfe.infNFe.SetVersao(2.00);
        TNFeW w(nfe);
        w.GerarXml();
        Xml x(w.Gerador.ArquivoFormatoXML);
        EXPECT_EQ(x.texto(QStringLiteral("local-name(/n:NFe/n:infNFe/n:ide/n:cMunFG/following-sibling::*[1])")), QStringLiteral("NFref"));
        // The last part of the test needs 4.00 again, and all the writers here share this one
        // note.
        nfe.infNFe.SetVersao(4.00);
    }
    // Two entries are already there, so 499 are added to reach 501, one past the maximum of 500.
    while (nfe.Ide.NFref.Count() < 501)
        nfe.Ide.NFref.New()->refNFe = QStringLiteral("43240312345678000195650010000000011123456780");
    // Month 13 makes AAMM invalid in the first entry, which shows that entries are still checked
    // one by one when the list is too long.
    nfe.Ide.NFref[0].RefNF.AAMM = QStringLiteral("2413");
    TNFeW w(nfe);
    EXPECT_FALSE(w.GerarXml());
    Xml x(w.Gerador.ArquivoFormatoXML);
    EXPECT_EQ(x.texto(QStringLiteral("count(//n:NFref)")), QStringLiteral("501"));
    // The excess must be reported once for the list, not once for each entry; the 501 elements
    // themselves are all written.
    EXPECT_EQ(w.Gerador.ListaDeAlertas.filter(QStringLiteral("Máximo 500")).size(), 1);
    EXPECT_TRUE(TemAlerta(w, QStringLiteral("ID:B12a/NFref(Quantidade de Documento Fiscal) - Número de ocorrências maior que o máximo permitido - Máximo 500.")));
    EXPECT_TRUE(TemAlerta(w, QStringLiteral("ID:B16/AAMM(Ano e Mês) - Periodo inválido.")));
}

// Alerts of the header groups, the document written all the same.
TEST_F(vovNFeW, AlertasDoCabecalho)
{
    // Each row spoils one thing in a note that is otherwise accepted. The change receives the
    // writer as well because some checks run only with ValidarInscricoes on. The lambdas capture
    // nothing, which is what lets them convert to a plain function pointer.
    struct Caso {
        const char* nome;
        void (*mudar)(TNFe&, TNFeW&);
        const char* alerta;
    } casos[] = {
        {"UF", [](TNFe& n, TNFeW&) { n.Ide.cUF = 99; }, "ID:B02/cUF"},
        {"municipio", [](TNFe& n, TNFeW&) { n.Ide.cMunFG = 4314903; }, "ID:B12/cMunFG"},
        {"IE vazia", [](TNFe& n, TNFeW& w) { n.Emit.IE.clear(); w.Opcoes.ValidarInscricoes = true; },
         "ID:C17/IE(Inscrição Estadual) - Nenhum valor informado."},
        {"IE invalida", [](TNFe& n, TNFeW& w) { n.Emit.IE = QStringLiteral("123"); w.Opcoes.ValidarInscricoes = true; },
         "ID:C17/IE(Inscrição Estadual) - Conteúdo inválido."},
        {"pais", [](TNFe& n, TNFeW&) { n.Dest.EnderDest.cPais = 1113; }, "ID:E14/cPais"},
        {"SUFRAMA", [](TNFe& n, TNFeW& w) { n.Dest.ISUF = QStringLiteral("12345678"); w.Opcoes.ValidarInscricoes = true; },
         "ID:E18/ISUF"},
        {"chave referenciada", [](TNFe& n, TNFeW&) { n.Ide.NFref.New()->refNFe = QString(44, QLatin1Char('1')); }, "ID:B13/refNFe"},
        {"autXML",
         [](TNFe& n, TNFeW&) {
             // Eleven valid entries, one over the maximum of 10, so the count is the only thing
             // wrong.
             for (int i = 0; i < 11; ++i)
                 n.autXML.New()->CNPJCPF = QStringLiteral("12345678000195");
         },
         "ID:G50/autXML() - Número de ocorrências maior que o máximo permitido - Máximo 10."},
        {"avulsa UF",
         [](TNFe& n, TNFeW&) {
             n.Avulsa.CNPJ = QStringLiteral("12345678000195");
             n.Avulsa.xOrgao = QStringLiteral("SEFAZ");
             n.Avulsa.matr = QStringLiteral("1");
             n.Avulsa.xAgente = QStringLiteral("AGENTE");
             n.Avulsa.repEmi = QStringLiteral("REP");
             // XX is no UF. The fields above are filled in so that the alert looked for is about
             // this one.
             n.Avulsa.UF = QStringLiteral("XX");
         },
         "ID:D07/UF"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TNFe nfe;
        PreencherNFe(nfe);
        TNFeW w(nfe);
        // Applied after the writer is built, which works because the writer refers to this note
        // and reads its options when GerarXml runs.
        c.mudar(nfe, w);
        EXPECT_FALSE(w.GerarXml());
        // The alert texts in the table carry accents, so they are decoded as UTF-8; fromLatin1,
        // used for the plain tables above, would garble them and nothing would match.
        EXPECT_TRUE(TemAlerta(w, QString::fromUtf8(c.alerta))) << w.Gerador.ListaDeAlertas.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(Xml(w.Gerador.ArquivoFormatoXML).valido());
        // The closing tag at the very end shows that generation ran to completion and did not stop
        // at the first alert.
        EXPECT_TRUE(w.Gerador.ArquivoFormatoXML.endsWith(QLatin1String("</NFe>")));
    }
}

// With the option on, a missing municipality code or name comes from the municipality file.
TEST_F(vovNFeW, MunicipiosNormatizados)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    // The file name carries the UF code, 43 here, and each line holds a code, a space and a name.
    // The temporary folder is deleted together with pasta, so it must outlive the GerarXml call.
    QFile f(pasta.path() + QStringLiteral("/MunIBGE-UF43.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("4300034 ACEGUA\n4314902 PORTO ALEGRE\n");
    // Closing writes out the buffered text; without it the writer could find the file empty when
    // it looks up the municipality.
    f.close();
    TNFe nfe;
    PreencherNFe(nfe);
    // The two gaps test both directions: the recipient has a name but no code, the issuer a code
    // but no name. The second line of the file, 4314902 PORTO ALEGRE, answers both.
    nfe.Dest.EnderDest.cMun = 0;
    nfe.Emit.EnderEmit.xMun.clear();
    TNFeW w(nfe);
    w.Opcoes.NormatizarMunicipios = true;
    w.Opcoes.PathArquivoMunicipios = pasta.path();
    EXPECT_TRUE(w.GerarXml()) << w.Gerador.ListaDeAlertas.join(QLatin1Char('\n')).toStdString();
    Xml x(w.Gerador.ArquivoFormatoXML);
    EXPECT_EQ(x.texto(QStringLiteral("//n:enderDest/n:cMun")), QStringLiteral("4314902"));
    EXPECT_EQ(x.texto(QStringLiteral("//n:enderEmit/n:xMun")), QStringLiteral("PORTO ALEGRE"));
    // The model keeps what it was given.
    EXPECT_EQ(nfe.Dest.EnderDest.cMun, 0);
}

}  // namespace
