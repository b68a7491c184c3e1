// The NF-e reader: generated documents read back into the model they came from (every group the
// writer knows, the special CST members, the IPI preset, a zero numeric code), the same through
// SetXMLString, authorised documents made by TProcNFe from a note signed here, hand-written 2.00 and
// 3.10 documents, the item renumbering, escaped markup that stays text, the reader's errors, and the
// reading on libxml2's tree against the substring rules on the same texts.
#include <CaminhosTeste.h>
#include "ComparacaoNFe.h"
#include "XmlNFeTeste.h"

#include <vovNFeR.h>
#include <vovNFeW.h>
#include <vovProcNFe.h>

#include <VOZaDFeException.h>
#include <VOZaDFeSSL.h>
#include <vovAuxiliar.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

namespace {

// Tests the reader by filling a TNFe, letting the writer turn it into XML, reading that text into
// a fresh TNFe and comparing the two models and the two texts. Builder functions fill the models
// and kDocumentos pairs them with layout versions, so several tests can run over the same notes.
// Other tests start from stored documents, from generated text changed by string replacement, or
// from a note signed and wrapped with its protocol. The last part reads one text twice, with and
// without the libxml2 tree, and wants equal results or equal errors. The time zone mode is shared
// global state, set by the fixture around each test.
plat::Decimal D(const char* texto) { return plat::Decimal::deTexto(QString::fromLatin1(texto)); }
// Accented literals have to pass through here and not through the Latin-1 conversion that D uses,
// which would turn each UTF-8 byte of an accented letter into a character of its own.
QString S_(const char* texto) { return QString::fromUtf8(texto); }

// A file that does not open records a failure but does not stop the test. The text returned is
// then empty, so more failures usually follow from the caller's own checks, and the first one with
// the file name is the one to look at.
QString Ler(const char* nome)
{
    QFile f(CaminhoTeste("/dados/") + QString::fromLatin1(nome));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome;
    return QString::fromUtf8(f.readAll());
}

// Accents kept, so that the texts read back are the model's own.
QString Gerar(TNFe& nfe)
{
    // The writer takes the model by non-const reference. No builder sets infNFe.ID, and the tests
    // compare it or search for it only after Gerar has run on that model, so keep that order when
    // adding a test.
    TNFeW w(nfe);
    w.Gerador.Opcoes.RetirarAcentos = false;
    w.GerarXml();
    return w.Gerador.ArquivoFormatoXML;
}

void LerEm(TNFe& nfe, const QString& xml)
{
    // Callers pass a newly built TNFe, so a value found afterwards comes from the text or from the
    // reader's defaults. An exception from LerXml is not caught here and fails the calling test;
    // readings expected to throw therefore do not use this helper.
    TNFeR r(nfe);
    r.Leitor.Arquivo = xml;
    EXPECT_TRUE(r.LerXml());
}

// ---- documents ----------------------------------------------------------------------------------

void Emitente(TNFe& nfe, double versao, int modelo)
{
    // The version goes in before anything else because Item asks infNFe.Versao() for it when it
    // chooses the barcode text. A builder that called Item first would get the wrong choice for
    // its layout.
    nfe.infNFe.SetVersao(versao);
    TIde& ide = nfe.Ide;
    ide.cUF = 43;
    ide.cNF = 12345678;
    ide.natOp = S_("VENDA DE MERCADORIA");
    ide.indPag = ipPrazo;
    ide.modelo = modelo;
    ide.serie = 1;
    ide.nNF = 1234;
    // Emission and departure have different dates and times, with hour, minute and second all
    // different, so a swap between the two fields or between parts of one shows up. Below 3.10
    // only the date of the emission survives the trip.
    ide.dEmi = QDateTime(QDate(2024, 3, 5), QTime(8, 7, 9));
    ide.dSaiEnt = QDateTime(QDate(2024, 3, 6), QTime(10, 11, 12));
    ide.tpNF = tnSaida;
    ide.idDest = doInterna;
    ide.cMunFG = 4314902;
    ide.tpImp = modelo == 65 ? tiNFCe : tiRetrato;
    // Production: in homologation the writer puts the test notice in place of names.
    ide.tpAmb = taProducao;
    ide.finNFe = fnNormal;
    // These values suit a retail sale. NFeCompleta overwrites several of them after calling this
    // function, so a builder that needs others must set them after this call, not before.
    ide.indFinal = cfConsumidorFinal;
    ide.indPres = pcPresencial;
    ide.verProc = QStringLiteral("Kestrunova 1.0");
    TEmit& e = nfe.Emit;
    e.CNPJCPF = QStringLiteral("12345678000195");
    e.xNome = S_("RESTAURANTE SÃO JOÃO LTDA");
    e.xFant = S_("SÃO JOÃO");
    e.EnderEmit.xLgr = QStringLiteral("RUA DOS ANDRADAS");
    e.EnderEmit.nro = QStringLiteral("700");
    e.EnderEmit.xCpl = QStringLiteral("LOJA 2");
    e.EnderEmit.xBairro = QStringLiteral("CENTRO");
    e.EnderEmit.cMun = 4314902;
    e.EnderEmit.xMun = QStringLiteral("PORTO ALEGRE");
    e.EnderEmit.UF = QStringLiteral("RS");
    e.EnderEmit.CEP = 90020000;
    e.EnderEmit.fone = QStringLiteral("5133334444");
    e.IE = QStringLiteral("0960123456");
    // This goes with the CSOSN code that Item gives each product. NFeCompleta changes it to
    // crtRegimeNormal because its items are switched to CST codes by Normal.
    e.CRT = crtSimplesNacional;
    // With these four fields filled, the generated text carries a signature for the reader to
    // bring back. The test that signs for real clears them before generating, so that the signer's
    // values are the ones read.
    nfe.signature.URI = QStringLiteral("#NFe43240312345678000195650010000012341123456780");
    nfe.signature.DigestValue = QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAA=");
    nfe.signature.SignatureValue = QStringLiteral("BBBB");
    nfe.signature.X509Certificate = QStringLiteral("CCCC");
}

void Destinatario(TNFe& nfe)
{
    // NFCe does not call this function, which gives the tests a note without a recipient: reading
    // it yields an empty CNPJCPF and inNaoContribuinte, while notes with this recipient yield
    // inContribuinte.
    TDest& d = nfe.Dest;
    d.CNPJCPF = QStringLiteral("11222333000181");
    d.xNome = QStringLiteral("CLIENTE EXEMPLO S/A");
    d.EnderDest.xLgr = QStringLiteral("AV BORGES DE MEDEIROS");
    d.EnderDest.nro = QStringLiteral("1501");
    d.EnderDest.xBairro = QStringLiteral("PRAIA DE BELAS");
    d.EnderDest.cMun = 4314902;
    d.EnderDest.xMun = QStringLiteral("PORTO ALEGRE");
    d.EnderDest.UF = QStringLiteral("RS");
    d.EnderDest.CEP = 90110150;
    d.indIEDest = inContribuinte;
    d.IE = QStringLiteral("0960654321");
    d.Email = QStringLiteral("compras@cliente.com.br");
}

// Appends one product to the note and returns a reference into the note's own collection, so the
// caller can add groups to it. The reference must not outlive nfe. The product starts as a Simples
// Nacional item with code 102 and no tax values.
TDetCollectionItem& Item(TNFe& nfe, const QString& descricao)
{
    TDetCollectionItem& det = *nfe.Det.New();
    TProd& p = det.Prod;
    // New() has already added the item, so Count() includes it and numbering starts at 1. The
    // first product gets nItem 1 and cProd "1", the second 2 and "2".
    p.nItem = int(nfe.Det.Count());
    p.cProd = QString::number(p.nItem);
    // Version 4.00 gets the literal that means no barcode, while 3.10 and 2.00 get an empty
    // string. The taxable barcode below copies the same choice, so the two stay equal.
    p.cEAN = nfe.infNFe.Versao() >= 4.00 ? QStringLiteral("SEM GTIN") : QString();
    p.xProd = descricao;
    p.NCM = QStringLiteral("22021000");
    p.CFOP = QStringLiteral("5102");
    p.uCom = QStringLiteral("UN");
    p.qCom = D("1.5");
    // The unit price is a double with ten decimals, compared later with EXPECT_DOUBLE_EQ, while
    // quantities and amounts are Decimal and compared exactly. The line total follows from it: 1.5
    // x 20.1234567891 = 30.185..., rounded to 30.19.
    p.vUnCom = 20.1234567891;
    p.vProd = D("30.19");
    p.cEANTrib = p.cEAN;
    p.uTrib = QStringLiteral("UN");
    p.qTrib = D("1.5");
    p.vUnTrib = 20.1234567891;
    p.IndTot = itSomaTotalNFe;
    det.Imposto.ICMS.CSOSN = csosn102;
    det.Imposto.PIS.CST = pis49;
    det.Imposto.COFINS.CST = cof49;
    // The note's total grows with each call: 30.19 after one product, 60.38 after two, 271.71
    // after the nine of NFeCompleta. The final amount vNF is then set equal to it, with no
    // freight, discount or tax added.
    nfe.Total.ICMSTot.vProd = nfe.Total.ICMSTot.vProd + p.vProd;
    nfe.Total.ICMSTot.vNF = nfe.Total.ICMSTot.vProd;
    return det;
}

void Normal(TDetCollectionItem& det)
{
    // Turns a product made by Item into one taxed under the normal regime. It overwrites the CST,
    // so callers that want a special code call this first and set their code afterwards; the other
    // way round they would end with cst00.
    TICMS& i = det.Imposto.ICMS;
    // Item left code 102 here. Emptying it leaves the product with the CST alone, not with codes
    // of both regimes at once.
    i.CSOSN = csosnVazio;
    i.CST = cst00;
    i.modBC = dbiValorOperacao;
    i.vBC = D("30.19");
    i.pICMS = D("17");
    // The amounts follow from the base of 30.19: 17% is 5.1323, kept as 5.13; 0.65% is 0.196, kept
    // as 0.2; and 3% is 0.9057, kept as 0.91. Totals elsewhere are added up from these rounded
    // values.
    i.vICMS = D("5.13");
    det.Imposto.PIS.CST = pis01;
    det.Imposto.PIS.vBC = D("30.19");
    det.Imposto.PIS.pPIS = D("0.65");
    det.Imposto.PIS.vPIS = D("0.2");
    det.Imposto.COFINS.CST = cof01;
    det.Imposto.COFINS.vBC = D("30.19");
    det.Imposto.COFINS.pCOFINS = D("3");
    det.Imposto.COFINS.vCOFINS = D("0.91");
}

// The simplest NFC-e, paid by card with change, and its QR code.
void NFCe(TNFe& nfe, double versao)
{
    Emitente(nfe, versao, 65);
    Item(nfe, QStringLiteral("REFRIGERANTE LATA 350ML")).infAdProd = QStringLiteral("GELADO");
    TpagCollectionItem& p = *nfe.pag.New();
    p.tPag = fpCartaoCredito;
    // The two payments and the change fit together: 40 by card plus 10 in cash is 50, and 50 less
    // the product's 30.19 leaves the 19.81 of vTroco.
    p.vPag = D("40");
    p.tpIntegra = tiPagIntegrado;
    p.CNPJ = QStringLiteral("01027058000191");
    p.tBand = bcMasterCard;
    p.cAut = QStringLiteral("123456");
    TpagCollectionItem& q = *nfe.pag.New();
    q.tPag = fpDinheiro;
    q.vPag = D("10");
    nfe.pag.vTroco = D("19.81");
    nfe.Transp.modFrete = mfSemFrete;
    // The QR code text has one form in 4.00, with fields parted by bars, and another before it,
    // with named parameters. The older form also holds ampersands, which XML cannot carry bare, so
    // the round trip has to protect and restore them.
    if (versao >= 4.00)
        nfe.infNFeSupl.qrCode = QStringLiteral("https://www.sefaz.rs.gov.br/NFCE/NFCE-COM.aspx?p=43240312345678000195650010000012341123456780|2|2|1|")
                                + QString(40, QLatin1Char('A'));
    else
        nfe.infNFeSupl.qrCode = QStringLiteral("https://www.sefaz.rs.gov.br/NFCE/NFCE-COM.aspx?chNFe=43240312345678000195650010000012341123456787"
                                               "&nVersao=100&tpAmb=2&dhEmi=%1&vNF=30.19&vICMS=0.00&digVal=%2&cIdToken=000001&cHashQRCode=%3")
                                    .arg(QString(50, QLatin1Char('a')), QString(56, QLatin1Char('b')), QString(40, QLatin1Char('c')));
    nfe.infNFeSupl.urlChave = QStringLiteral("www.sefaz.rs.gov.br/nfce/consulta");
    nfe.infRespTec.CNPJ = QStringLiteral("12345678000195");
    nfe.infRespTec.xContato = QStringLiteral("SUPORTE");
    nfe.infRespTec.email = QStringLiteral("suporte@exemplo.com.br");
    nfe.infRespTec.fone = QStringLiteral("5133334444");
}

// An NF-e with every header, party and closing group, and items of every product group and tax.
void NFeCompleta(TNFe& nfe, double versao)
{
    // The version given here goes to Emitente and also picks the CST of the fourth product. The
    // rest of the model is the same for 3.10 and 4.00, so one builder serves two entries of
    // kDocumentos.
    Emitente(nfe, versao, 55);
    nfe.Emit.CRT = crtRegimeNormal;
    nfe.Emit.IEST = QStringLiteral("123456789");
    nfe.Emit.IM = QStringLiteral("12345");
    nfe.Emit.CNAE = QStringLiteral("5611201");
    nfe.Ide.indFinal = cfNao;
    nfe.Ide.idDest = doInterestadual;
    nfe.Ide.finNFe = fnComplementar;
    // The contingency date and its reason accompany the emission type teSVCAN set just below. The
    // other builders keep to normal emission and leave these two empty, so the table covers notes
    // with and without them.
    nfe.Ide.dhCont = QDateTime(QDate(2024, 3, 5), QTime(7, 0, 0));
    nfe.Ide.xJust = S_("Falha de comunicação com a SEFAZ do estado");
    nfe.Ide.tpEmis = teSVCAN;
    // Each of the four entries holds one kind of reference, and the order counts: the tests look
    // for RefNFP at index 2 and RefECF at index 3, and expect the RefECF of index 0 to stay
    // ECFModRefVazio because that entry only has a key.
    TNFrefCollectionItem& r1 = *nfe.Ide.NFref.New();
    r1.refNFe = QStringLiteral("43240312345678000195550010000000011000000010");
    TNFrefCollectionItem& r2 = *nfe.Ide.NFref.New();
    r2.RefNF.cUF = 43;
    r2.RefNF.AAMM = QStringLiteral("2401");
    r2.RefNF.CNPJ = QStringLiteral("12345678000195");
    r2.RefNF.modelo = 1;
    r2.RefNF.serie = 2;
    r2.RefNF.nNF = 345;
    TNFrefCollectionItem& r3 = *nfe.Ide.NFref.New();
    r3.RefNFP.cUF = 43;
    r3.RefNFP.AAMM = QStringLiteral("2402");
    r3.RefNFP.CNPJCPF = QStringLiteral("11144477735");
    r3.RefNFP.IE = QStringLiteral("ISENTO");
    // The model is text in this group but a number in RefNF above, so the test compares it with
    // the string "4".
    r3.RefNFP.modelo = QStringLiteral("4");
    r3.RefNFP.serie = 3;
    r3.RefNFP.nNF = 678;
    TNFrefCollectionItem& r4 = *nfe.Ide.NFref.New();
    r4.RefECF.modelo = ECFModRef2D;
    r4.RefECF.nECF = QStringLiteral("001");
    r4.RefECF.nCOO = QStringLiteral("000123");
    TAvulsa& av = nfe.Avulsa;
    av.CNPJ = QStringLiteral("87958674000181");
    av.xOrgao = QStringLiteral("SEFAZ RS");
    av.matr = QStringLiteral("123");
    av.xAgente = QStringLiteral("AGENTE");
    av.fone = QStringLiteral("5132140000");
    av.UF = QStringLiteral("RS");
    av.nDAR = QStringLiteral("DAR-1");
    av.dEmi = QDateTime(QDate(2024, 3, 4), QTime(0, 0));
    av.vDAR = D("10.5");
    av.repEmi = QStringLiteral("POA");
    av.dPag = QDateTime(QDate(2024, 3, 4), QTime(0, 0));
    Destinatario(nfe);
    nfe.Dest.IM = QStringLiteral("98765");
    TRetirada& ret = nfe.Retirada;
    ret.CNPJCPF = QStringLiteral("11222333000181");
    ret.xNome = QStringLiteral("DEPOSITO");
    ret.xLgr = QStringLiteral("RUA A");
    ret.nro = QStringLiteral("10");
    ret.xBairro = QStringLiteral("NAVEGANTES");
    ret.cMun = 4314902;
    ret.xMun = QStringLiteral("PORTO ALEGRE");
    ret.UF = QStringLiteral("RS");
    ret.CEP = 90240000;
    ret.cPais = 1058;
    ret.xPais = QStringLiteral("BRASIL");
    ret.fone = QStringLiteral("5130001000");
    ret.Email = QStringLiteral("deposito@cliente.com.br");
    ret.IE = QStringLiteral("0960654321");
    // The delivery address leaves out the postal code, country, phone, e-mail and state
    // registration that the pickup address has. Between them the two cover the same kind of group
    // both full and short.
    TEntrega& ent = nfe.Entrega;
    ent.CNPJCPF = QStringLiteral("11144477735");
    ent.xNome = QStringLiteral("FILIAL");
    ent.xLgr = QStringLiteral("RUA B");
    ent.nro = QStringLiteral("20");
    ent.xBairro = QStringLiteral("CENTRO");
    ent.cMun = 4304606;
    ent.xMun = QStringLiteral("CANOAS");
    ent.UF = QStringLiteral("RS");
    // One entry has the 14 digits of a company and the other the 11 of a person, so the single
    // CNPJCPF field is read back from both kinds.
    nfe.autXML.New()->CNPJCPF = QStringLiteral("11222333000181");
    nfe.autXML.New()->CNPJCPF = QStringLiteral("11144477735");

    // The tests address these products by position, from 0 for this one to 8 for the fuel: index 1
    // for the wine, 4 for the beef, 5 for the medicine, 7 for the car. Add a new product at the
    // end, and adjust the totals further down, or those checks look at the wrong item.
    TDetCollectionItem& a = Item(nfe, QStringLiteral("PRATO EXECUTIVO"));
    Normal(a);
    a.infAdProd = QStringLiteral("SEM CEBOLA");
    a.Prod.CEST = QStringLiteral("0300100");
    a.Prod.indEscala = ieNaoRelevante;
    a.Prod.CNPJFab = QStringLiteral("11222333000181");
    a.Prod.cBenef = QStringLiteral("RS123456");
    a.Prod.EXTIPI = QStringLiteral("01");
    a.Prod.vFrete = D("1.5");
    a.Prod.vSeg = D("0.5");
    a.Prod.vDesc = D("2");
    a.Prod.vOutro = D("0.25");
    a.Prod.xPed = QStringLiteral("PED-1");
    a.Prod.nItemPed = QStringLiteral("1");
    a.Prod.nFCI = QStringLiteral("12345678-1234-1234-1234-123456789012");
    a.Prod.NVE.New()->NVE = QStringLiteral("AA0001");
    a.Prod.NVE.New()->NVE = QStringLiteral("AB0002");
    TDICollectionItem& di = *a.Prod.DI.New();
    di.nDi = QStringLiteral("2401234567");
    di.dDi = QDateTime(QDate(2024, 1, 10), QTime(0, 0));
    di.xLocDesemb = QStringLiteral("PORTO DE RIO GRANDE");
    di.UFDesemb = QStringLiteral("RS");
    di.dDesemb = QDateTime(QDate(2024, 1, 12), QTime(0, 0));
    di.tpViaTransp = tvRodoviaria;
    di.vAFRMM = D("12.34");
    di.tpIntermedio = tiEncomenda;
    di.CNPJ = QStringLiteral("11222333000181");
    di.UFTerceiro = QStringLiteral("SC");
    di.cExportador = QStringLiteral("EXP-9");
    TAdiCollectionItem& adi = *di.adi.New();
    // The two numbers differ on purpose of the check on nSeqAdi: the test wants 2, so a reader
    // that took nAdicao for it would return 1 and be noticed.
    adi.nAdicao = 1;
    adi.nSeqAdi = 2;
    adi.cFabricante = QStringLiteral("FAB-1");
    adi.vDescDI = D("3.21");
    adi.nDraw = QStringLiteral("20240000001");
    // This export detail has the nRE and key fields. The one on the beef product has only nDraw,
    // and the test expects its nRE to come back empty, so values of one item must not carry over
    // to another.
    TdetExportCollectionItem& ex = *a.Prod.detExport.New();
    ex.nDraw = QStringLiteral("20240000002");
    ex.nRE = QStringLiteral("240000000001");
    ex.chNFe = QStringLiteral("43240312345678000195550010000000021000000025");
    ex.qExport = D("1.5");
    a.Imposto.vTotTrib = D("7.77");
    a.Imposto.IPI.CST = ipi50;
    a.Imposto.IPI.cEnq = QStringLiteral("001");
    a.Imposto.IPI.CNPJProd = QStringLiteral("11222333000181");
    a.Imposto.IPI.vBC = D("30.19");
    a.Imposto.IPI.pIPI = D("5");
    // 5% of 30.19 is 1.5095, kept as 1.51. No other product has an IPI amount, so the note's vIPI
    // is the same 1.51.
    a.Imposto.IPI.vIPI = D("1.51");
    a.Imposto.ICMSUFDest.vBCUFDest = D("30.19");
    a.Imposto.ICMSUFDest.vBCFCPUFDest = D("30.19");
    a.Imposto.ICMSUFDest.pFCPUFDest = D("2");
    a.Imposto.ICMSUFDest.pICMSUFDest = D("18");
    a.Imposto.ICMSUFDest.pICMSInter = D("12");
    a.Imposto.ICMSUFDest.pICMSInterPart = D("100");
    a.Imposto.ICMSUFDest.vFCPUFDest = D("0.6");
    // The state difference is 18 - 12 = 6%, which on 30.19 gives 1.8114, kept as 1.81, and the
    // share of 100 leaves it whole. The 2% above gives 0.6038, kept as 0.6.
    a.Imposto.ICMSUFDest.vICMSUFDest = D("1.81");
    a.pDevol = D("50");
    a.vIPIDevol = D("0.75");

    TDetCollectionItem& b = Item(nfe, QStringLiteral("VINHO TINTO"));
    Normal(b);
    b.Imposto.ICMS.CST = cstPart90;
    b.Imposto.ICMS.orig = oeEstrangeiraImportacaoDireta;
    b.Imposto.ICMS.pRedBC = D("10");
    b.Imposto.ICMS.modBCST = dbisMargemValorAgregado;
    b.Imposto.ICMS.pMVAST = D("40");
    b.Imposto.ICMS.vBCST = D("42.27");
    b.Imposto.ICMS.pICMSST = D("18");
    // The substitution amounts come from the 40% margin: 30.19 x 1.4 = 42.266, kept as 42.27; 18%
    // of that is 7.6086; less the 5.13 of own tax leaves 2.4786, kept as 2.48.
    b.Imposto.ICMS.vICMSST = D("2.48");
    b.Imposto.ICMS.pBCOp = D("100");
    b.Imposto.ICMS.UFST = QStringLiteral("SC");
    // This code comes without base, rate or amount, unlike the ipi50 of the first product. The
    // pair checks that the reader recovers the code both from a taxed IPI and from an untaxed one.
    b.Imposto.IPI.CST = ipi53;
    b.Imposto.IPI.cEnq = QStringLiteral("999");
    b.Imposto.II.vBc = D("30.19");
    b.Imposto.II.vDespAdu = D("1");
    b.Imposto.II.vII = D("3");
    b.Imposto.II.vIOF = D("0.1");
    b.Imposto.PIS.CST = pis03;
    // PIS and COFINS are charged by quantity here: 1.5 x 0.1 = 0.15 and 1.5 x 0.2 = 0.3. The
    // substitution groups are mixed, PISST by quantity and COFINSST by percentage, so both ways of
    // charging are read back.
    b.Imposto.PIS.qBCProd = D("1.5");
    b.Imposto.PIS.vAliqProd = D("0.1");
    b.Imposto.PIS.vPIS = D("0.15");
    b.Imposto.PISST.qBCProd = D("1.5");
    b.Imposto.PISST.vAliqProd = D("0.1");
    b.Imposto.PISST.vPIS = D("0.15");
    b.Imposto.COFINS.CST = cof03;
    b.Imposto.COFINS.qBCProd = D("1.5");
    b.Imposto.COFINS.vAliqProd = D("0.2");
    b.Imposto.COFINS.vCOFINS = D("0.3");
    b.Imposto.COFINSST.vBC = D("30.19");
    b.Imposto.COFINSST.pCOFINS = D("3");
    b.Imposto.COFINSST.vCOFINS = D("0.91");
    TRastroCollectionItem& ra = *b.Prod.rastro.New();
    ra.nLote = QStringLiteral("L-77");
    ra.qLote = D("10");
    ra.dFab = QDateTime(QDate(2023, 5, 1), QTime(0, 0));
    ra.dVal = QDateTime(QDate(2026, 5, 1), QTime(0, 0));
    ra.cAgreg = QStringLiteral("AG1");

    TDetCollectionItem& c = Item(nfe, QStringLiteral("CERVEJA LONG NECK"));
    Normal(c);
    // The code is set after Normal, which would put cst00 back. The retained and destination
    // values use 18%: 10 gives 1.8 and 12 gives 2.16.
    c.Imposto.ICMS.CST = cstRep41;
    c.Imposto.ICMS.vBCSTRet = D("10");
    c.Imposto.ICMS.vICMSSTRet = D("1.8");
    c.Imposto.ICMS.vBCSTDest = D("12");
    c.Imposto.ICMS.vICMSSTDest = D("2.16");
    // The round trip compares the CST of each product, so the model has to start with the code the
    // text can give back. With cstRep60 in a 3.10 note the plain group would be read as cst60 and
    // the comparison would fail.
    TDetCollectionItem& d = Item(nfe, QStringLiteral("CACHAÇA"));
    Normal(d);
    // Before 4.00 the repass of CST 60 is written as a plain ICMS60 group.
    d.Imposto.ICMS.CST = versao >= 4.00 ? cstRep60 : cst60;
    d.Imposto.ICMS.vBCSTRet = D("10");
    d.Imposto.ICMS.pST = D("18");
    d.Imposto.ICMS.vICMSSTRet = D("1.8");
    d.Imposto.ICMS.vBCSTDest = D("12");
    d.Imposto.ICMS.vICMSSTDest = D("2.16");
    TDetCollectionItem& e = Item(nfe, QStringLiteral("CARNE BOVINA"));
    Normal(e);
    e.Imposto.ICMS.CST = cstPart10;
    e.Imposto.ICMS.vBCST = D("42.27");
    e.Imposto.ICMS.pICMSST = D("18");
    e.Imposto.ICMS.vICMSST = D("2.48");
    // Same kind of shared operation as the wine, but with code cstPart10, half of the base and
    // another state, so the two special codes are not told apart by chance.
    e.Imposto.ICMS.pBCOp = D("50");
    e.Imposto.ICMS.UFST = QStringLiteral("PR");
    // With nDraw alone filled, this is the case of an export detail without its indirect part.
    TdetExportCollectionItem& semInd = *e.Prod.detExport.New();
    semInd.nDraw = QStringLiteral("20240000003");

    TDetCollectionItem& f = Item(nfe, QStringLiteral("MEDICAMENTO"));
    Normal(f);
    f.Prod.IndTot = itNaoSomaTotalNFe;
    TmedCollectionItem& m = *f.Prod.med.New();
    m.cProdANVISA = QStringLiteral("1234567890123");
    m.nLote = QStringLiteral("M-1");
    m.qLote = D("2");
    m.dFab = QDateTime(QDate(2023, 1, 1), QTime(0, 0));
    m.dVal = QDateTime(QDate(2025, 1, 1), QTime(0, 0));
    m.vPMC = D("19.9");
    TDetCollectionItem& g = Item(nfe, QStringLiteral("PISTOLA DE PRESSÃO"));
    Normal(g);
    TarmaCollectionItem& arma = *g.Prod.arma.New();
    arma.tpArma = taUsoRestrito;
    arma.nSerie = QStringLiteral("S-1");
    arma.nCano = QStringLiteral("C-1");
    arma.descr = QStringLiteral("PISTOLA");
    TDetCollectionItem& h = Item(nfe, QStringLiteral("AUTOMÓVEL"));
    Normal(h);
    TveicProd& v = h.Prod.veicProd;
    v.tpOP = toVendaDireta;
    v.chassi = QStringLiteral("9BWZZZ377VT004251");
    v.cCor = QStringLiteral("01");
    v.xCor = QStringLiteral("BRANCO");
    v.pot = QStringLiteral("110");
    v.Cilin = QStringLiteral("1600");
    v.pesoL = QStringLiteral("1000");
    v.pesoB = QStringLiteral("1100");
    v.nSerie = QStringLiteral("SERIE1");
    v.tpComb = QStringLiteral("16");
    v.nMotor = QStringLiteral("MOTOR1");
    v.CMT = QStringLiteral("1500");
    v.dist = QStringLiteral("2500");
    v.anoMod = 2024;
    v.anoFab = 2023;
    v.tpPint = QStringLiteral("S");
    v.tpVeic = 6;
    v.espVeic = 1;
    v.VIN = QStringLiteral("N");
    v.condVeic = cvInacabado;
    v.cMod = QStringLiteral("123456");
    v.cCorDENATRAN = QStringLiteral("02");
    v.lota = 5;
    v.tpRest = 0;
    TDetCollectionItem& k = Item(nfe, QStringLiteral("GASOLINA COMUM"));
    Normal(k);
    TComb& comb = k.Prod.comb;
    comb.cProdANP = 320102001;
    comb.descANP = QStringLiteral("GASOLINA C COMUM");
    comb.pGLP = D("0");
    comb.CODIF = QStringLiteral("123");
    comb.qTemp = D("1.5");
    // Only this state is set, yet the test also expects RS in comb.ICMSCons.UFcons after reading a
    // 4.00 note. In the hand-written 2.00 document the two fields come out different, SP and RJ,
    // so they must not be treated as one.
    comb.UFcons = QStringLiteral("RS");
    comb.CIDE.qBCProd = D("1.5");
    comb.CIDE.vAliqProd = D("0.1");
    comb.CIDE.vCIDE = D("0.15");
    comb.encerrante.nBico = 1;
    comb.encerrante.nBomba = 2;
    comb.encerrante.nTanque = 3;
    comb.encerrante.vEncIni = D("1000");
    // The pump readings differ by 1001.5 - 1000 = 1.5, the quantity sold, and the CIDE amount is
    // that 1.5 x 0.1 = 0.15.
    comb.encerrante.vEncFin = D("1001.5");

    // These are typed totals, not computed ones. Nine products at 30.19 make 271.71 and at 5.13 of
    // tax make 46.17; the wine and the beef, with 2.48 each, make the 4.96 of vST. Change them
    // together with the products.
    nfe.Total.ICMSTot.vBC = D("271.71");
    nfe.Total.ICMSTot.vICMS = D("46.17");
    nfe.Total.ICMSTot.vST = D("4.96");
    nfe.Total.ICMSTot.vIPI = D("1.51");
    nfe.Total.ICMSTot.vTotTrib = D("7.77");
    nfe.Total.retTrib.vRetPIS = D("1");
    nfe.Total.retTrib.vRetCOFINS = D("2");
    nfe.Total.retTrib.vIRRF = D("3");
    nfe.Total.retTrib.vBCIRRF = D("100");
    TTransp& t = nfe.Transp;
    t.modFrete = mfContaTerceiros;
    t.Transporta.CNPJCPF = QStringLiteral("11222333000181");
    // The ampersand and angle brackets have to be escaped on writing and restored on reading; left
    // bare, they would break the markup around the name.
    t.Transporta.xNome = QStringLiteral("TRANSPORTES & CIA <LTDA>");
    t.Transporta.IE = QStringLiteral("0960000001");
    t.Transporta.xEnder = QStringLiteral("RUA C, 30");
    t.Transporta.xMun = QStringLiteral("PORTO ALEGRE");
    t.Transporta.UF = QStringLiteral("RS");
    t.retTransp.vServ = D("50");
    t.retTransp.vBCRet = D("50");
    t.retTransp.pICMSRet = D("12");
    t.retTransp.vICMSRet = D("6");
    t.retTransp.CFOP = QStringLiteral("5353");
    t.retTransp.cMunFG = 4314902;
    t.veicTransp.placa = QStringLiteral("ABC1D23");
    t.veicTransp.UF = QStringLiteral("RS");
    t.veicTransp.RNTC = QStringLiteral("12345678");
    TreboqueCollectionItem& rb = *t.Reboque.New();
    rb.placa = QStringLiteral("XYZ9A87");
    rb.UF = QStringLiteral("SC");
    // Two volumes with different contents: this one has weights and two seals, the next has
    // neither. The test counts two seals in this volume, so a reader must keep nested entries with
    // their own parent.
    TVolCollectionItem& vol = *t.Vol.New();
    vol.qVol = 2;
    vol.esp = QStringLiteral("CAIXA");
    vol.marca = QStringLiteral("SJ");
    vol.nVol = QStringLiteral("1-2");
    vol.pesoL = D("3.25");
    vol.pesoB = D("3.5");
    vol.Lacres.New()->nLacre = QStringLiteral("L1");
    vol.Lacres.New()->nLacre = QStringLiteral("L2");
    TVolCollectionItem& vol2 = *t.Vol.New();
    vol2.qVol = 1;
    vol2.esp = QStringLiteral("FARDO");
    nfe.Cobr.Fat.nFat = QStringLiteral("1234");
    nfe.Cobr.Fat.vOrig = D("300");
    nfe.Cobr.Fat.vDesc = D("28.29");
    // The invoice adds up: 300 less 28.29 is 271.71, and the three instalments of 90.57 below make
    // the same 271.71.
    nfe.Cobr.Fat.vLiq = D("271.71");
    // The instalments fall due on the 5th of April, May and June, numbered 001 to 003. Both the
    // two fixed zeros and the month 3 + i work up to i = 9 only; beyond that the number grows a
    // digit and the month passes 12.
    for (int i = 1; i <= 3; ++i) {
        TDupCollectionItem& dup = *nfe.Cobr.Dup.New();
        dup.nDup = QStringLiteral("00%1").arg(i);
        dup.dVenc = QDateTime(QDate(2024, 3 + i, 5), QTime(0, 0));
        dup.vDup = D("90.57");
    }
    TpagCollectionItem& p = *nfe.pag.New();
    p.indPag = ipPrazo;
    p.tPag = fpBoletoBancario;
    p.vPag = D("271.71");
    TInfAdic& ad = nfe.InfAdic;
    ad.infAdFisco = QStringLiteral("ICMS DIFERIDO");
    // Quotation marks, an ampersand, angle brackets and accents stand together in one text, and
    // again in xCampo of obsCont below. There the value is written as an attribute, where a bare
    // quotation mark would end it early.
    ad.infCpl = S_("Pedido \"mesa 5\" & <balcão> ç obrigado");
    TobsContCollectionItem& oc = *ad.obsCont.New();
    oc.xCampo = S_("Garçom \"A\" & <B>");
    oc.xTexto = QStringLiteral("João & Maria's");
    TobsFiscoCollectionItem& of = *ad.obsFisco.New();
    of.xCampo = QStringLiteral("Fisco");
    of.xTexto = QStringLiteral("Regime especial 1");
    TprocRefCollectionItem& pr = *ad.procRef.New();
    pr.nProc = QStringLiteral("PROC-1");
    pr.indProc = ipJusticaFederal;
    nfe.exporta.UFembarq = QStringLiteral("RS");
    nfe.exporta.xLocEmbarq = QStringLiteral("PORTO DE RIO GRANDE");
    nfe.exporta.UFSaidaPais = QStringLiteral("RS");
    nfe.exporta.xLocExporta = QStringLiteral("RIO GRANDE");
    nfe.exporta.xLocDespacho = QStringLiteral("PORTO ALEGRE");
    nfe.compra.xNEmp = QStringLiteral("EMP-1");
    nfe.compra.xPed = QStringLiteral("PED-9");
    nfe.compra.xCont = QStringLiteral("CONT-3");
    TCana& cana = nfe.cana;
    cana.safra = QStringLiteral("2023/2024");
    cana.ref = QStringLiteral("03/2024");
    TForDiaCollectionItem& d1 = *cana.fordia.New();
    d1.dia = 1;
    d1.qtde = D("10.5");
    TForDiaCollectionItem& d2 = *cana.fordia.New();
    d2.dia = 2;
    d2.qtde = D("11");
    // The cane figures agree with each other: 10.5 + 11 = 21.5 for the month, plus 100.25 from
    // before makes 121.75, and 1000 less the deduction of 5 leaves 995. The three quantities here
    // are doubles, unlike the daily ones.
    cana.qTotMes = 21.5;
    cana.qTotAnt = 100.25;
    cana.qTotGer = 121.75;
    TDeducCollectionItem& dd = *cana.deduc.New();
    dd.xDed = QStringLiteral("FUNRURAL");
    dd.vDed = D("5");
    cana.vFor = D("1000");
    cana.vTotDed = D("5");
    cana.vLiqFor = D("995");
    nfe.infRespTec.CNPJ = QStringLiteral("12345678000195");
    nfe.infRespTec.xContato = QStringLiteral("SUPORTE");
    nfe.infRespTec.email = QStringLiteral("suporte@exemplo.com.br");
    nfe.infRespTec.fone = QStringLiteral("5133334444");
    // Another digest than the layout's: kept when the document is written again.
    nfe.signature.SignatureMethod = QStringLiteral("http://www.w3.org/2001/04/xmldsig-more#rsa-sha256");
    nfe.signature.DigestMethod = QStringLiteral("http://www.w3.org/2001/04/xmlenc#sha256");
}

// An incoming note whose numeric code is zero, with service items of the older layout.
void NFeEntradaCodigoZero(TNFe& nfe, double versao)
{
    Emitente(nfe, versao, 55);
    nfe.Ide.tpNF = tnEntrada;
    // Emitente has just put 12345678 here, so this must come after it. The value -2 makes the
    // writer produce eight zeros, which the test looks for in the text before it reads the note
    // back.
    nfe.Ide.cNF = -2;
    Destinatario(nfe);
    TDetCollectionItem& a = Item(nfe, QStringLiteral("SERVIÇO DE MANUTENÇÃO"));
    // The values keep to the base of 30.19: 12% is 3.62, the 2.5% credit is 0.75, and the 10% of
    // IPI below is 3.02. Unlike NFeCompleta, this product keeps its CSOSN, so a code of that table
    // with amounts is covered too.
    a.Imposto.ICMS.CSOSN = csosn900;
    a.Imposto.ICMS.modBC = dbiValorOperacao;
    a.Imposto.ICMS.vBC = D("30.19");
    a.Imposto.ICMS.pICMS = D("12");
    a.Imposto.ICMS.vICMS = D("3.62");
    a.Imposto.ICMS.pCredSN = D("2.5");
    a.Imposto.ICMS.vCredICMSSN = D("0.75");
    // The cEnq of this group stays empty, which lets the test see the code the writer supplies in
    // its place.
    a.Imposto.IPI.CST = ipi99;
    a.Imposto.IPI.vBC = D("30.19");
    a.Imposto.IPI.pIPI = D("10");
    a.Imposto.IPI.vIPI = D("3.02");
    nfe.Transp.modFrete = mfSemFrete;
    TpagCollectionItem& p = *nfe.pag.New();
    p.tPag = fpSemPagamento;
}

// Layout 3.10: the payments are pag groups and the service tax group has its later elements.
void NFe310(TNFe& nfe, double versao)
{
    Emitente(nfe, versao, 55);
    Destinatario(nfe);
    nfe.Dest.idEstrangeiro.clear();
    TDetCollectionItem& a = Item(nfe, QStringLiteral("CONSULTORIA"));
    // Filling this group makes the product a service: 5% of 30.19 is 1.5095, kept as 1.51. The
    // second product stays plain merchandise, so the note mixes both kinds, and the service totals
    // cover the first one only.
    a.Imposto.ISSQN.vBC = D("30.19");
    a.Imposto.ISSQN.vAliq = D("5");
    a.Imposto.ISSQN.vISSQN = D("1.51");
    a.Imposto.ISSQN.cMunFG = 4314902;
    a.Imposto.ISSQN.cListServ = QStringLiteral("17.01");
    a.Imposto.ISSQN.indISS = iiExigivel;
    a.Imposto.ISSQN.indIncentivo = iiNao;
    a.Imposto.ISSQN.cServico = QStringLiteral("1701");
    nfe.Total.ISSQNtot.vServ = D("30.19");
    nfe.Total.ISSQNtot.vBC = D("30.19");
    nfe.Total.ISSQNtot.vISS = D("1.51");
    nfe.Total.ISSQNtot.dCompet = QDateTime(QDate(2024, 3, 5), QTime(0, 0));
    nfe.Total.ISSQNtot.cRegTrib = RTISSMEEPP;
    Item(nfe, QStringLiteral("MATERIAL"));
    nfe.Transp.modFrete = mfSemFrete;
    // Two equal payments of 30.19 settle the 60.38 of the two products. Using two forms shows
    // whether repeated payments stay separate and in order.
    for (const auto forma : {fpDinheiro, fpCheque}) {
        TpagCollectionItem& p = *nfe.pag.New();
        p.tPag = forma;
        p.vPag = D("30.19");
    }
}

// Layout 2.00: the old date and time elements, no payments.
void NFe200(TNFe& nfe, double versao)
{
    Emitente(nfe, versao, 55);
    // Only the time counts here, since this layout writes the departure hour apart from its date.
    // 30 December 1899 is the customary zero day for a value that is just a time.
    nfe.Ide.hSaiEnt = QDateTime(QDate(1899, 12, 30), QTime(10, 11, 12));
    Destinatario(nfe);
    Normal(Item(nfe, QStringLiteral("PRATO EXECUTIVO")));
    Normal(Item(nfe, QStringLiteral("SOBREMESA")));
    nfe.Transp.modFrete = mfContaEmitente;
}

// One row of the document table: the name labels failures through SCOPED_TRACE, and montar is
// called with the row's own version on an empty note. The name is a plain pointer, so it has to be
// a string literal or something else that lives as long.
struct CasoDocumento {
    const char* nome;
    double versao;
    void (*montar)(TNFe&, double);
};

// Two tests walk the whole table, so a new row is checked for both the round trip and the tree.
// The signing test picks rows 0 and 2 by index and needs them to be 4.00 notes; add new rows at
// the end.
const CasoDocumento kDocumentos[] = {
    {"NFC-e 4.00", 4.00, NFCe},
    {"NFC-e 3.10", 3.10, NFCe},
    {"NF-e 4.00 completa", 4.00, NFeCompleta},
    {"NF-e 3.10 completa", 3.10, NFeCompleta},
    {"NF-e 4.00 de entrada com código zero", 4.00, NFeEntradaCodigoZero},
    {"NF-e 3.10 de serviço", 3.10, NFe310},
    {"NF-e 2.00", 2.00, NFe200},
};

// The date checks depend on the mode set here, so a test that writes or compares times with
// offsets belongs in this fixture and not in a plain TEST.
class vovNFeR : public ::testing::Test {
protected:
    // In this mode the offset comes from the note's state and not from the machine, so the -03:00
    // the tests expect holds wherever they run.
    void SetUp() override { TimeZoneConfGlobal().SetModoDeteccao(tzVOV); }
    // The setting is global to the process. Without this step, tests that run later in the same
    // program would inherit the mode. It also runs after a failed ASSERT.
    void TearDown() override { TimeZoneConfGlobal().SetModoDeteccao(tzSistema); }
};

}  // namespace

// The model read from a generated document writes that document again, byte for byte: nothing the
// writer put there is lost or changed on the way back.
TEST_F(vovNFeR, DocumentoGeradoVoltaAoModelo)
{
    for (const CasoDocumento& c : kDocumentos) {
        SCOPED_TRACE(c.nome);
        TNFe original;
        c.montar(original, c.versao);
        // The text is made before the comparisons because the Id of the original exists only once
        // the writer has run.
        const QString xml = Gerar(original);
        ASSERT_FALSE(xml.isEmpty());

        TNFe lido;
        LerEm(lido, xml);
        EXPECT_EQ(lido.infNFe.ID, original.infNFe.ID);
        EXPECT_DOUBLE_EQ(lido.infNFe.Versao(), c.versao);
        // The loop below indexes both collections with one counter, so a difference in length has
        // to stop the test here. Being inside the loop over documents, it also skips the documents
        // that remain.
        ASSERT_EQ(lido.Det.Count(), original.Det.Count());
        for (qsizetype i = 0; i < lido.Det.Count(); ++i) {
            EXPECT_EQ(lido.Det[i].Prod.nItem, i + 1);
            EXPECT_EQ(lido.Det[i].Prod.xProd, original.Det[i].Prod.xProd);
            EXPECT_EQ(lido.Det[i].Imposto.ICMS.CST, original.Det[i].Imposto.ICMS.CST) << "item " << i + 1;
            EXPECT_EQ(lido.Det[i].Prod.qCom, original.Det[i].Prod.qCom);
            EXPECT_DOUBLE_EQ(lido.Det[i].Prod.vUnCom, original.Det[i].Prod.vUnCom);
        }
        // Before 3.10 the emission is a date only; from 3.10 it is the clock time written, in the
        // offset written with it (the state's: -03:00).
        if (c.versao >= 3.10)
            EXPECT_EQ(lido.Ide.dEmi, QDateTime(original.Ide.dEmi.date(), original.Ide.dEmi.time(), Qt::OffsetFromUTC, -3 * 3600));
        else
            EXPECT_EQ(lido.Ide.dEmi, QDateTime(original.Ide.dEmi.date(), QTime(0, 0)));
        EXPECT_EQ(lido.Total.ICMSTot.vNF, original.Total.ICMSTot.vNF);
        EXPECT_EQ(lido.Emit.xNome, original.Emit.xNome);
        EXPECT_EQ(lido.signature.DigestValue, original.signature.DigestValue);
        // The algorithms as written: the layout's own when the model left them empty.
        EXPECT_EQ(lido.signature.SignatureMethod, original.signature.SignatureMethod.isEmpty()
                                                      ? QStringLiteral("http://www.w3.org/2000/09/xmldsig#rsa-sha1")
                                                      : original.signature.SignatureMethod);
        EXPECT_EQ(lido.signature.DigestMethod, original.signature.DigestMethod.isEmpty()
                                                   ? QStringLiteral("http://www.w3.org/2000/09/xmldsig#sha1")
                                                   : original.signature.DigestMethod);
        EXPECT_EQ(lido.infNFeSupl.qrCode, original.infNFeSupl.qrCode);
        // The strongest check comes after the single fields: those name the field that went wrong,
        // while this one catches what they do not list. It is also last because Gerar receives the
        // read model by non-const reference.
        EXPECT_EQ(Gerar(lido), xml);

        // SetXMLString reads the same bytes into the same model.
        TNFe pelaPropriedade;
        // The property takes UTF-8 bytes where LerEm hands over a QString, so this also covers the
        // decoding of the accented texts.
        pelaPropriedade.SetXMLString(xml.toUtf8());
        EXPECT_EQ(Gerar(pelaPropriedade), xml);
    }
}

TEST_F(vovNFeR, ValoresQueOEscritorNaoGuardaNoModelo)
{
    // A byte comparison cannot show these values, since two different models may produce the same
    // text. Each is therefore compared with a written-out expectation instead of with the original
    // model.
    TNFe entrada;
    NFeEntradaCodigoZero(entrada, 4.00);
    const QString xml = Gerar(entrada);
    EXPECT_NE(xml.indexOf(QLatin1String("<cNF>00000000</cNF>")), -1);
    TNFe lido;
    LerEm(lido, xml);
    // -2 keeps the zero code when the key is built again; 0 would draw a new one.
    EXPECT_EQ(lido.Ide.cNF, -2);
    EXPECT_EQ(lido.Ide.tpNF, tnEntrada);
    EXPECT_EQ(lido.Det[0].Imposto.IPI.CST, ipi99);
    EXPECT_EQ(lido.Det[0].Imposto.ICMS.CSOSN, csosn900);
    // The framing code the writer puts in for an empty one is read as written.
    EXPECT_EQ(lido.Det[0].Imposto.IPI.cEnq, QStringLiteral("999"));
    EXPECT_EQ(lido.Dest.indIEDest, inContribuinte);

    TNFe completa;
    NFeCompleta(completa, 4.00);
    TNFe c;
    LerEm(c, Gerar(completa));
    EXPECT_EQ(c.Det[1].Imposto.IPI.CST, ipi53);
    EXPECT_EQ(c.Det[0].Imposto.IPI.CST, ipi50);
    EXPECT_EQ(c.Det[0].Prod.indEscala, ieNaoRelevante);
    EXPECT_EQ(c.Det[5].Prod.IndTot, itNaoSomaTotalNFe);
    EXPECT_EQ(c.Det[0].Prod.detExport[0].nRE, QStringLiteral("240000000001"));
    EXPECT_TRUE(c.Det[4].Prod.detExport[0].nRE.isEmpty());
    EXPECT_EQ(c.Det[8].Prod.comb.ICMSCons.UFcons, QStringLiteral("RS"));
    EXPECT_EQ(c.Det[8].Prod.comb.encerrante.nTanque, 3);
    EXPECT_EQ(c.Avulsa.xOrgao, QStringLiteral("SEFAZ RS"));
    EXPECT_EQ(c.Avulsa.vDAR, D("10.5"));
    EXPECT_EQ(c.Det[7].Prod.veicProd.condVeic, cvInacabado);
    EXPECT_EQ(c.Det[0].Prod.DI[0].adi[0].nSeqAdi, 2);
    EXPECT_EQ(c.Det[0].vIPIDevol, D("0.75"));
    EXPECT_EQ(c.Transp.retTransp.cMunFG, 4314902);
    EXPECT_EQ(c.Ide.NFref[2].RefNFP.modelo, QStringLiteral("4"));
    // An entry that holds another kind of reference must leave this at its empty value; any other
    // model here would make the entry look like a coupon reference as well.
    EXPECT_EQ(c.Ide.NFref[0].RefECF.modelo, ECFModRefVazio);
    EXPECT_EQ(c.Ide.NFref[3].RefECF.modelo, ECFModRef2D);
    EXPECT_EQ(c.cana.fordia[1].dia, 2);
    EXPECT_EQ(c.InfAdic.obsCont[0].xCampo, S_("Garçom \"A\" & <B>"));
    EXPECT_EQ(c.Transp.Vol[0].Lacres.Count(), 2);
    EXPECT_EQ(c.Cobr.Dup.Count(), 3);
    EXPECT_EQ(c.autXML.Count(), 2);
    EXPECT_EQ(c.signature.URI, completa.signature.URI);

    TNFe nfce;
    NFCe(nfce, 4.00);
    TNFe n;
    LerEm(n, Gerar(nfce));
    EXPECT_EQ(n.Dest.indIEDest, inNaoContribuinte);
    EXPECT_TRUE(n.Dest.CNPJCPF.isEmpty());
    EXPECT_EQ(n.pag.Count(), 2);
    EXPECT_EQ(n.pag.vTroco, D("19.81"));
    EXPECT_EQ(n.pag[0].tBand, bcMasterCard);
    EXPECT_EQ(n.pag[0].tpIntegra, tiPagIntegrado);
    EXPECT_EQ(n.Det[0].infAdProd, QStringLiteral("GELADO"));
}

// Text that looks like markup once unescaped stays text: each value is decoded once.
TEST_F(vovNFeR, MarcacaoEscapadaContinuaTexto)
{
    TNFe nfe;
    NFCe(nfe, 4.00);
    // Written, this becomes &amp;lt;b&amp;gt; and one decoding gives back &lt;b&gt;. A second
    // decoding would give <b>, which the comparison below would reject.
    nfe.Det[0].Prod.xProd = QStringLiteral("&lt;b&gt;");
    // The text imitates an element the reader searches for by name. If values were decoded before
    // the search, the product code could come out as 999; the check on cProd expects the real one,
    // 1.
    nfe.Det[0].infAdProd = QStringLiteral("<cProd>999</cProd> &amp; <b>");
    const QString xml = Gerar(nfe);
    EXPECT_NE(xml.indexOf(QLatin1String("<xProd>&amp;lt;b&amp;gt;</xProd>")), -1) << xml.toStdString();
    TNFe lido;
    LerEm(lido, xml);
    EXPECT_EQ(lido.Det[0].Prod.xProd, QStringLiteral("&lt;b&gt;"));
    EXPECT_EQ(lido.Det[0].infAdProd, QStringLiteral("<cProd>999</cProd> &amp; <b>"));
    EXPECT_EQ(lido.Det[0].Prod.cProd, QStringLiteral("1"));
    EXPECT_EQ(Gerar(lido), xml);
}

TEST_F(vovNFeR, ErrosDoLeitor)
{
    TNFe base;
    NFCe(base, 4.00);
    const QString xml = Gerar(base);
    const QString id = base.infNFe.ID;
    // Each case copies the good text before replacing, because replace changes the string it is
    // called on. The last case lacks both attributes and expects the message about the Id, so the
    // Id is checked before the version.
    const struct {
        const char* nome;
        QString texto;
        const char* mensagem;
    } casos[] = {
        {"sem Id", QString(xml).replace(QStringLiteral(" Id=\"") + id + QLatin1Char('"'), QString()), "Não encontrei o atributo: Id"},
        {"Id sem dígitos", QString(xml).replace(id, QStringLiteral("NFe")), "Não encontrei o atributo: Id"},
        {"sem versao", QString(xml).replace(QStringLiteral(" versao=\"4.00\""), QString()), "Não encontrei o atributo: versao"},
        {"versao ilegível", QString(xml).replace(QStringLiteral("versao=\"4.00\""), QStringLiteral("versao=\"quatro\"")),
         "Não encontrei o atributo: versao"},
        {"texto que não é NF-e", QStringLiteral("<html><body>nada</body></html>"), "Não encontrei o atributo: Id"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TNFe nfe;
        // These marks would be overwritten if the reader went on to the groups before failing.
        // Finding them unchanged, and no items, shows that a refused text leaves the rest of the
        // model alone.
        nfe.Ide.natOp = QStringLiteral("ANTES");
        nfe.Emit.xNome = QStringLiteral("ANTES");
        TNFeR r(nfe);
        r.Leitor.Arquivo = c.texto;
        try {
            r.LerXml();
            // Reached only when LerXml returns normally, which is a failure for these texts. An
            // exception of an unrelated type is not caught here and fails the test by itself.
            ADD_FAILURE() << "a leitura deveria falhar";
        } catch (const EVOZaDFeException& e) {
            EXPECT_EQ(e.mensagem(), S_(c.mensagem));
        }
        // Nothing but the Id is read before the check.
        EXPECT_EQ(nfe.Ide.natOp, QStringLiteral("ANTES"));
        EXPECT_EQ(nfe.Emit.xNome, QStringLiteral("ANTES"));
        EXPECT_EQ(nfe.Det.Count(), 0);
    }

    // An item attribute in the other quote character is no number: the reading fails.
    TNFe nfe;
    // Single quotes are just as valid in XML, but the reader looks for the double ones. This check
    // accepts plat::Erro with any message, while the cases above compare the message too.
    const QString aspasSimples = QString(xml).replace(QStringLiteral("<det nItem=\"1\">"), QStringLiteral("<det nItem='1'>"));
    EXPECT_THROW(nfe.SetXMLString(aspasSimples.toUtf8()), plat::Erro);
}

TEST_F(vovNFeR, ItensNumeradosPelaPosicao)
{
    TNFe base;
    // The builder named for layout 2.00 is run here with 4.00, for its two plain products. With
    // the third one added below, the total is 90.57.
    NFe200(base, 4.00);
    Normal(Item(base, QStringLiteral("CAFE")));
    const QString xml = Gerar(base);
    // In the case 5, 7, 9 the replacements can be chained because no new number equals one still
    // to be searched for. Shifting to 2, 3, 4 in the same order would change the same attribute
    // more than once.
    const struct {
        const char* nome;
        QString texto;
        int itensLidos;
        bool terceiroVazio;
    } casos[] = {
        {"1, 2, 3", xml, 3, false},
        {"5, 7, 9",
         QString(xml)
             .replace(QStringLiteral("nItem=\"1\""), QStringLiteral("nItem=\"5\""))
             .replace(QStringLiteral("nItem=\"2\""), QStringLiteral("nItem=\"7\""))
             .replace(QStringLiteral("nItem=\"3\""), QStringLiteral("nItem=\"9\"")),
         3, false},
        {"quebras CR LF entre os elementos", QString(xml).replace(QStringLiteral("><"), QStringLiteral(">\r\n<")), 3, false},
        // Two items with the same number: each is looked for in its own text, so both are read.
        {"número repetido", QString(xml).replace(QStringLiteral("nItem=\"2\""), QStringLiteral("nItem=\"1\"")), 3, false},
        // 01 finds no group by its number: the entry is there, empty.
        {"número escrito 01", QString(xml).replace(QStringLiteral("nItem=\"3\""), QStringLiteral("nItem=\"03\"")), 3, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TNFe nfe;
        LerEm(nfe, c.texto);
        // An item whose group is not found still counts, so 3 is expected even for the number
        // written 01. The assertion also protects the fixed indexes 0 to 2 used below.
        ASSERT_EQ(nfe.Det.Count(), c.itensLidos);
        for (int i = 0; i < c.itensLidos; ++i)
            EXPECT_EQ(nfe.Det[i].Prod.nItem, i + 1);
        EXPECT_EQ(nfe.Det[0].Prod.xProd, QStringLiteral("PRATO EXECUTIVO"));
        EXPECT_EQ(nfe.Det[1].Prod.xProd, QStringLiteral("SOBREMESA"));
        EXPECT_EQ(nfe.Det[2].Prod.xProd, c.terceiroVazio ? QString() : QStringLiteral("CAFE"));
        // The totals are read as usual even when the third item came out empty, so a missed item
        // does not stop the rest of the reading.
        EXPECT_EQ(nfe.Total.ICMSTot.vNF, base.Total.ICMSTot.vNF);
    }
}

// Hand-written documents of the older layouts, as other programs wrote them.
TEST_F(vovNFeR, DocumentosAntigosEscritosAMao)
{
    {
        SCOPED_TRACE("2.00");
        TNFe nfe;
        // The expected values below are copied from the stored document, so that file and these
        // lines have to change together. There is no model to compare with, which makes this a
        // check of the reader apart from the writer.
        LerEm(nfe, Ler("leitura-NFe-2.00.xml"));
        EXPECT_DOUBLE_EQ(nfe.infNFe.Versao(), 2.00);
        EXPECT_EQ(nfe.infNFe.ID, QStringLiteral("NFe35100112345678000195550010000000011000000017"));
        EXPECT_EQ(nfe.Ide.cUF, 35);
        EXPECT_EQ(nfe.Ide.cNF, 1);
        EXPECT_EQ(nfe.Ide.indPag, ipPrazo);
        EXPECT_EQ(nfe.Ide.dEmi, QDateTime(QDate(2010, 1, 15), QTime(0, 0)));
        EXPECT_EQ(nfe.Ide.dSaiEnt, QDateTime(QDate(2010, 1, 16), QTime(0, 0)));
        // Only the time is compared: the date part of this field carries no meaning, as the
        // departure date has its own field just above.
        EXPECT_EQ(nfe.Ide.hSaiEnt.time(), QTime(14, 30, 0));
        EXPECT_EQ(nfe.Ide.tpEmis, teNormal);  // "X" is outside the table
        // Not read before 3.10, though written.
        EXPECT_EQ(nfe.Ide.idDest, doInterna);
        EXPECT_EQ(nfe.Ide.indFinal, cfNao);
        EXPECT_EQ(nfe.Dest.indIEDest, inContribuinte);
        EXPECT_TRUE(nfe.Dest.IM.isEmpty());
        EXPECT_EQ(nfe.pag.Count(), 0);
        EXPECT_EQ(nfe.Emit.EnderEmit.cPais, 1058);
        EXPECT_EQ(nfe.Emit.EnderEmit.xPais, QStringLiteral("BRASIL"));
        EXPECT_EQ(nfe.Dest.EnderDest.cPais, 1058);
        EXPECT_EQ(nfe.Dest.EnderDest.xPais, QStringLiteral("BRASIL"));
        EXPECT_EQ(nfe.Dest.xNome, S_("JOSÉ DA SILVA & FILHOS"));
        ASSERT_EQ(nfe.Det.Count(), 2);
        const TDetCollectionItem& a = nfe.Det[0];
        EXPECT_EQ(a.Prod.CFOP, QStringLiteral("5102"));
        EXPECT_EQ(a.Prod.qCom, D("2.5"));
        EXPECT_DOUBLE_EQ(a.Prod.vUnCom, 12.345);
        EXPECT_EQ(a.Prod.IndTot, itNaoSomaTotalNFe);  // no indTot
        EXPECT_EQ(a.Prod.indEscala, ieNenhum);
        EXPECT_EQ(a.Imposto.ICMS.CST, cstRep60);
        EXPECT_EQ(a.Imposto.ICMS.vBCSTRet, D("10"));
        EXPECT_EQ(a.Imposto.IPI.CST, ipi03);  // preset of an outgoing note: no IPITrib, no IPINT
        EXPECT_EQ(a.Imposto.IPI.cEnq, QStringLiteral("999"));
        const TDetCollectionItem& b = nfe.Det[1];
        EXPECT_EQ(b.Imposto.ICMS.CSOSN, csosn102);
        EXPECT_EQ(b.Imposto.ICMS.orig, oeEstrangeiraAdquiridaBrasil);
        EXPECT_EQ(b.Prod.IndTot, itSomaTotalNFe);
        EXPECT_EQ(b.Prod.comb.pMixGN, D("12.5"));
        EXPECT_EQ(b.Prod.comb.UFcons, QStringLiteral("SP"));
        EXPECT_EQ(b.Prod.comb.ICMS.vICMS, D("4.41"));
        EXPECT_EQ(b.Prod.comb.ICMSInter.vICMSSTDest, D("0.36"));
        EXPECT_EQ(b.Prod.comb.ICMSCons.vICMSSTCons, D("0.54"));
        EXPECT_EQ(b.Prod.comb.ICMSCons.UFcons, QStringLiteral("RJ"));
        EXPECT_EQ(nfe.Total.ICMSTot.vNF, D("55.36"));
        EXPECT_EQ(nfe.Transp.modFrete, mfContaDestinatario);
        EXPECT_EQ(nfe.Cobr.Dup.Count(), 2);
        EXPECT_EQ(nfe.Cobr.Dup[1].dVenc, QDateTime(QDate(2010, 3, 15), QTime(0, 0)));
        EXPECT_EQ(nfe.InfAdic.infCpl, QStringLiteral("Entregar ap\u00F3s as 14h"));
    }
    {
        SCOPED_TRACE("3.10");
        TNFe nfe;
        LerEm(nfe, Ler("leitura-NFe-3.10.xml"));
        EXPECT_DOUBLE_EQ(nfe.infNFe.Versao(), 3.10);
        EXPECT_EQ(nfe.Ide.modelo, 65);
        EXPECT_EQ(nfe.Ide.cNF, -2);
        // The expected value is built with a fixed offset of -3 hours, so it does not depend on
        // the zone of the machine that runs the test.
        EXPECT_EQ(nfe.Ide.dEmi, QDateTime(QDate(2016, 7, 20), QTime(19, 45, 10), Qt::OffsetFromUTC, -3 * 3600));
        EXPECT_EQ(nfe.Ide.tpEmis, teOffLine);
        EXPECT_EQ(nfe.Ide.idDest, doInterna);
        EXPECT_EQ(nfe.Ide.indFinal, cfConsumidorFinal);
        EXPECT_EQ(nfe.Ide.indPres, pcPresencial);
        EXPECT_EQ(nfe.Dest.indIEDest, inNaoContribuinte);
        EXPECT_EQ(nfe.Dest.CNPJCPF, QStringLiteral("52998224725"));
        ASSERT_EQ(nfe.Det.Count(), 1);
        EXPECT_EQ(nfe.Det[0].Imposto.ICMS.CST, cstPart90);
        EXPECT_EQ(nfe.Det[0].Prod.indEscala, ieNenhum);
        // An entry's IPI with an IPINT group takes its CST.
        EXPECT_EQ(nfe.Det[0].Imposto.IPI.CST, ipi51);
        ASSERT_EQ(nfe.pag.Count(), 2);
        EXPECT_EQ(nfe.pag[0].tPag, fpDinheiro);
        EXPECT_EQ(nfe.pag[1].tPag, fpCartaoDebito);
        EXPECT_EQ(nfe.pag[1].tBand, bcElo);
        EXPECT_EQ(nfe.infNFeSupl.qrCode,
                  QStringLiteral("http://www.nfce.se.gov.br/portal/consultarNFCe.jsp?chNFe=28160712345678000195650010000000159000000000"
                                 "&nVersao=100&tpAmb=2"));
        EXPECT_EQ(nfe.signature.URI, QStringLiteral("#NFe28160712345678000195650010000000159000000000"));
        EXPECT_EQ(nfe.signature.DigestValue, QStringLiteral("ZGlnZXN0ZGlnZXN0ZGlnZXN0ZGk="));
        EXPECT_EQ(nfe.signature.SignatureMethod, QStringLiteral("http://www.w3.org/2000/09/xmldsig#rsa-sha1"));
        EXPECT_EQ(nfe.signature.DigestMethod, QStringLiteral("http://www.w3.org/2000/09/xmldsig#sha1"));
    }
}

namespace {

// A self-signed company certificate made with the openssl command, as PFX.
QString CertificadoTeste(const QTemporaryDir& dir)
{
    // The three files live in the caller's temporary directory, and only the path of the last one
    // is returned. It stays usable as long as that directory object exists.
    const QString chave = dir.filePath(QStringLiteral("empresa.key"));
    const QString cert = dir.filePath(QStringLiteral("empresa.pem"));
    const QString pfx = dir.filePath(QStringLiteral("empresa.pfx"));
    // Each call waits up to 60 seconds and reports a nonzero exit code along with what the command
    // printed. The failure does not stop the function, so a later step may fail as a result of an
    // earlier one.
    const auto executar = [](const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral("openssl"), args);
        p.waitForFinished(60000);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    };
    // The first command makes the key, left without a password, and the certificate; the second
    // packs both into the PFX and so must run after it. The subject ends with the same CNPJ that
    // Emitente gives the issuer.
    executar({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
              QStringLiteral("-nodes"), QStringLiteral("-keyout"), chave, QStringLiteral("-out"), cert, QStringLiteral("-days"),
              QStringLiteral("3650"), QStringLiteral("-subj"), QStringLiteral("/C=BR/O=Teste/CN=RESTAURANTE TESTE:12345678000195")});
    executar({QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-inkey"), chave, QStringLiteral("-in"), cert,
              QStringLiteral("-out"), pfx, QStringLiteral("-passout"), QStringLiteral("pass:Senha-Teste-1")});
    return pfx;
}

}  // namespace

// The authorised document of a note signed here reads into the model with its protocol, and the
// signature values read are those the signer wrote.
TEST_F(vovNFeR, DocumentoAutorizadoComProtocolo)
{
    // Declared before the ssl object, so it is destroyed after it and the certificate file is
    // there for as long as ssl may need it.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TDFeSSL ssl;
    ssl.SetSSLCryptLib(cryOpenSSL);
    ssl.SetSSLXmlSignLib(xsLibXml2);
    ssl.SetArquivoPFX(CertificadoTeste(dir));
    // This must be the same password the export command used, or the key in the PFX cannot be
    // opened and nothing gets signed.
    ssl.SetSenha(QByteArrayLiteral("Senha-Teste-1"));

    // Both rows chosen are 4.00 notes, one of each model, which matches the fixed version given to
    // the protocol below. They also differ in size, from one product to nine.
    for (const CasoDocumento& c : {kDocumentos[0], kDocumentos[2]}) {
        SCOPED_TRACE(c.nome);
        TNFe original;
        c.montar(original, c.versao);
        // The builder filled the signature with fixed texts. It has to be emptied before
        // generating, so that the text to be signed has no signature yet and the one found later
        // is the signer's.
        original.signature.Clear();
        const QString xml = Gerar(original);
        const QString assinado = ssl.Assinar(xml, QStringLiteral("NFe"), QStringLiteral("infNFe"));
        // Gives a second way to the signature values, by XPath on the signed text, so the reader
        // is compared with something other than itself.
        testsupport::XmlNFe doc(assinado);
        ASSERT_TRUE(doc.valido());

        // The file route with the protocol from the properties, as the authorisation service stores it.
        const QString arquivo = dir.filePath(QStringLiteral("nota.xml"));
        {
            // The inner block closes the file, and so flushes it, before TProcNFe is given its
            // path. Without the block the content could still be in the buffer when it is read.
            QFile f(arquivo);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(assinado.toUtf8());
        }
        TProcNFe proc;
        proc.PathNFe = arquivo;
        proc.Versao = QStringLiteral("4.00");
        // The note itself is made for production, so a reader that took the environment from the
        // note and not from the protocol would return taProducao and be caught.
        proc.tpAmb = taHomologacao;
        proc.verAplic = QStringLiteral("RS20240301");
        // The key in the protocol is digits only, while the Id begins with the letters NFe, so
        // these are stripped here.
        proc.chNFe = SoDigitos(original.infNFe.ID);
        proc.dhRecbto = QDateTime(QDate(2024, 3, 5), QTime(8, 7, 10));
        proc.nProt = QStringLiteral("143240000000001");
        // Taken from the signed text, so the protocol and the signature carry the same digest.
        // Both are compared after reading, each through its own field.
        proc.digVal = doc.texto(QStringLiteral("string(//ds:DigestValue)"));
        proc.cStat = 100;
        proc.xMotivo = QStringLiteral("Autorizado o uso da NF-e");
        ASSERT_TRUE(proc.GerarXML()) << proc.Gerador.ListaDeAlertas.join(QLatin1Char('\n')).toStdString();
        const QString nfeProc = proc.Gerador.ArquivoFormatoXML;
        ASSERT_TRUE(nfeProc.contains(QLatin1String("<nfeProc")));

        TNFe lido;
        LerEm(lido, nfeProc);
        EXPECT_DOUBLE_EQ(lido.infNFe.Versao(), c.versao);
        EXPECT_EQ(lido.infNFe.ID, original.infNFe.ID);
        EXPECT_EQ(lido.procNFe.cStat, 100);
        EXPECT_EQ(lido.procNFe.nProt, QStringLiteral("143240000000001"));
        EXPECT_EQ(lido.procNFe.chNFe, proc.chNFe);
        EXPECT_EQ(lido.procNFe.tpAmb, taHomologacao);
        EXPECT_EQ(lido.procNFe.verAplic, QStringLiteral("RS20240301"));
        EXPECT_EQ(lido.procNFe.dhRecbto, proc.dhRecbto);
        EXPECT_EQ(lido.procNFe.xMotivo, QStringLiteral("Autorizado o uso da NF-e"));
        EXPECT_EQ(lido.procNFe.digVal, proc.digVal);
        EXPECT_EQ(lido.signature.URI, QLatin1Char('#') + original.infNFe.ID);
        EXPECT_EQ(lido.signature.DigestValue, doc.texto(QStringLiteral("string(//ds:DigestValue)")));
        EXPECT_EQ(lido.signature.SignatureValue, doc.texto(QStringLiteral("string(//ds:SignatureValue)")));
        // The certificate is made anew on each run, and here it is enough that some content was
        // read; the digest and the signature value above are compared exactly.
        EXPECT_FALSE(lido.signature.X509Certificate.isEmpty());
        EXPECT_EQ(lido.signature.SignatureMethod, doc.texto(QStringLiteral("string(//ds:SignatureMethod/@Algorithm)")));
        EXPECT_EQ(lido.signature.DigestMethod, doc.texto(QStringLiteral("string(//ds:DigestMethod/@Algorithm)")));
        ASSERT_EQ(lido.Det.Count(), original.Det.Count());
        EXPECT_EQ(lido.Total.ICMSTot.vNF, original.Total.ICMSTot.vNF);
        EXPECT_EQ(lido.Emit.xNome, original.Emit.xNome);
    }
}

namespace {

// The same text read on the tree and with the substring rules alone: the same model, signature and
// protocol included, or the same error.
void MesmaLeitura(const QString& xml, bool naArvore)
{
    TNFe doTexto;
    TNFe daArvore;
    TNFeR texto(doTexto);
    // Has to be set before LerXml runs. The other reader keeps its default, so this comparison
    // also covers how a reader behaves when nobody touches the option.
    texto.UsarArvore = false;
    texto.Leitor.Arquivo = xml;
    TNFeR arvore(daArvore);
    arvore.Leitor.Arquivo = xml;
    // Turns the outcome into a text: the message of the error, or an empty string when the reading
    // succeeded. That way two successes, two equal errors and a mix of both are judged by one
    // comparison.
    const auto erro = [](auto& leitor) {
        try {
            leitor.LerXml();
        } catch (const plat::Erro& e) {
            return e.mensagem();
        }
        return QString();
    };
    const QString erroDoTexto = erro(texto);
    const QString erroDaArvore = erro(arvore);
    EXPECT_FALSE(texto.LidoNaArvore());
    // Without this check the comparison could pass for the wrong reason: if the tree were given up
    // silently, both readers would use the substring rules and agree trivially.
    EXPECT_EQ(arvore.LidoNaArvore(), naArvore);
    EXPECT_EQ(erroDaArvore, erroDoTexto);
    // The models are compared even when both readings failed, so the part filled before the error
    // has to be the same too. An empty list means no difference, and otherwise the failure prints
    // what differs.
    EXPECT_EQ(Diferencas(doTexto, daArvore), QStringList());
    const TSignature& a = doTexto.signature;
    const TSignature& b = daArvore.signature;
    // std::tie builds tuples of references, so the fields are compared in order without copies. A
    // field added to the signature, or to the protocol below, is not compared until it is named on
    // both sides.
    EXPECT_EQ(std::tie(a.URI, a.DigestValue, a.SignatureValue, a.X509Certificate, a.SignatureMethod, a.DigestMethod),
              std::tie(b.URI, b.DigestValue, b.SignatureValue, b.X509Certificate, b.SignatureMethod, b.DigestMethod));
    const TProcNFe& p = doTexto.procNFe;
    const TProcNFe& q = daArvore.procNFe;
    EXPECT_EQ(std::tie(p.tpAmb, p.verAplic, p.chNFe, p.dhRecbto, p.nProt, p.digVal, p.cStat, p.xMotivo, p.cMsg, p.xMsg),
              std::tie(q.tpAmb, q.verAplic, q.chNFe, q.dhRecbto, q.nProt, q.digVal, q.cStat, q.xMotivo, q.cMsg, q.xMsg));
}

}  // namespace

// The tree reads what the text reads: every generated layout, the stored documents, the text's
// odd cases it follows (names in other capitals, a start tag with attributes, item numbers,
// character references in text), and the texts it leaves to the substring rules, whole or from the
// value libxml2 would read otherwise.
TEST_F(vovNFeR, ArvoreLeOQueOTextoLe)
{
    for (const CasoDocumento& c : kDocumentos) {
        SCOPED_TRACE(c.nome);
        TNFe nfe;
        c.montar(nfe, c.versao);
        MesmaLeitura(Gerar(nfe), true);
    }
    for (const char* nome : {"leitura-NFe-2.00.xml", "leitura-NFe-3.10.xml", "NFCe-4.00.xml", "NFe-2.00.xml", "NFe-assinada.xml",
                             "nfeProc-NFe-4.00.xml"}) {
        SCOPED_TRACE(nome);
        const QString xml = Ler(nome);
        TNFe nfe;
        // For stored documents it is not fixed in advance whether the tree is used. This first
        // reading finds out, and its answer becomes the expectation, so these cases test equal
        // results and not the choice of route.
        TNFeR r(nfe);
        r.Leitor.Arquivo = xml;
        try {
            // An error is ignored at this point because MesmaLeitura reads the text again and
            // compares the messages of both routes.
            r.LerXml();
        } catch (const plat::Erro&) {
        }
        MesmaLeitura(xml, r.LidoNaArvore());
    }

    TNFe completa;
    NFeCompleta(completa, 4.00);
    const QString xml = Gerar(completa);
    TNFe nfce;
    NFCe(nfce, 4.00);
    const QString xmlNFCe = Gerar(nfce);
    // The first cases are odd texts the tree must handle itself, some of them with values that are
    // no number or date; the others must fall back to the substring rules. Searching for xProd>
    // without the opening bracket changes start and end tags together, while <xProd> changes only
    // the start. Capitals matter in one place: XPROD stays on the tree, but a renamed total group
    // does not.
    const struct {
        const char* nome;
        QString texto;
        bool naArvore;
    } casos[] = {
        {"quebras CR LF entre os elementos", QString(xml).replace(QStringLiteral("><"), QStringLiteral(">\r\n<")), true},
        {"nomes em outra caixa",
         QString(xml).replace(QStringLiteral("xProd>"), QStringLiteral("XPROD>")).replace(QStringLiteral("vBC>"), QStringLiteral("VBC>")), true},
        {"campo com atributo", QString(xml).replace(QStringLiteral("<xProd>"), QStringLiteral("<xProd a=\"1\">")), true},
        {"número escrito 01", QString(xml).replace(QStringLiteral("nItem=\"2\""), QStringLiteral("nItem=\"02\"")), true},
        {"número repetido", QString(xml).replace(QStringLiteral("nItem=\"2\""), QStringLiteral("nItem=\"1\"")), true},
        {"número que não é número", QString(xml).replace(QStringLiteral("nItem=\"2\""), QStringLiteral("nItem=\"dois\"")), true},
        {"data que não é data", QString(xml).replace(QStringLiteral("<dVenc>2024"), QStringLiteral("<dVenc>20x4")), true},
        {"referência de caractere num texto", QString(xml).replace(QStringLiteral("<natOp>"), QStringLiteral("<natOp>&#65;&#x42;")), true},
        {"NFC-e com cartão e QR Code", xmlNFCe, true},
        {"referência de caractere num código", QString(xml).replace(QStringLiteral("<CFOP>"), QStringLiteral("<CFOP>&#53;")), false},
        {"referência a um branco", QString(xml).replace(QStringLiteral("<natOp>"), QStringLiteral("<natOp>&#32;")), false},
        {"quebra de linha num valor", QString(xml).replace(QStringLiteral("<xProd>"), QStringLiteral("<xProd>A\r\nB")), false},
        {"CDATA ao lado de texto", QString(xml).replace(QStringLiteral("<xProd>"), QStringLiteral("<xProd><![CDATA[x]]>y")), false},
        {"aspas simples no número", QString(xml).replace(QStringLiteral("nItem=\"1\""), QStringLiteral("nItem='1'")), false},
        {"comentário", QString(xml).replace(QStringLiteral("<ide>"), QStringLiteral("<ide><!-- <natOp>X</natOp> -->")), false},
        {"prefixo de namespace",
         QString(xml).replace(QStringLiteral("<ide>"), QStringLiteral("<n:ide xmlns:n=\"urn:x\">")).replace(QStringLiteral("</ide>"), QStringLiteral("</n:ide>")),
         false},
        {"sem o fim", QString(xml).left(xml.lastIndexOf(QLatin1String("</"))), false},
        {"sem total",
         QString(xml).replace(QStringLiteral("<total>"), QStringLiteral("<Total>")).replace(QStringLiteral("</total>"), QStringLiteral("</Total>")),
         false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // The flag is part of the expectation, so teaching the tree a new kind of text means
        // changing its case here to true, even though the values read stay the same.
        MesmaLeitura(c.texto, c.naArvore);
    }
}
