// The CF-e reader on authorised documents written by hand in the device's layout (not by the
// writer): every field the device fills, the "CFe" prefix of the key, single-quoted attributes,
// items kept in document order, the observations of both layouts, fuel, both ICMS families, the
// ISSQN totals kept apart; the request read back into a filled model; a bad item number; the
// reading on libxml2's tree against the substring rules on the same texts.
#include "CFeTeste.h"

#include <vovCFeR.h>

#include <VOZaDFeException.h>

using namespace cfeteste;
using vovCFe::TCFe;

// The model starts with a stray item and a stale trade name, then the checks follow the document
// group by group. Its three items differ on purpose of coverage: the first is taxed by CST, the
// second is fuel with a CSOSN, the third is a service with ISSQN. The names a, b, iss and t are
// references into cfe, so they must not outlive a change to its lists.
TEST(vovCFeR, DocumentoAutorizado)
{
    TCFe cfe;
    // An authorised document replaces what was there.
    cfe.Det.Add();
    cfe.Emit.xFant = QStringLiteral("ANTIGO");
    cfe.SetXMLString(LerDados("CFe-autorizado.xml"));

    // The key breaks down into fields checked below: cUF 35, year and month 1808, the CNPJ
    // 11222333000181, modelo 59, nserieSAT 000123456, nCFe 000042, cNF 001234 and cDV 5. Numeric
    // fields lose the leading zeros, so 001234 compares as 1234.
    EXPECT_EQ(cfe.infCFe.ID, QStringLiteral("35180811222333000181590001234560000420012345"));
    EXPECT_EQ(cfe.infCFe.versao, D("0.08"));
    EXPECT_EQ(cfe.infCFe.versaoDadosEnt, D("0.08"));
    EXPECT_EQ(cfe.infCFe.versaoSB, 10000);
    const vovCFe::Tide& ide = cfe.ide;
    EXPECT_EQ(ide.cUF, 35);
    EXPECT_EQ(ide.cNF, 1234);
    EXPECT_EQ(ide.modelo, 59);
    EXPECT_EQ(ide.nserieSAT, 123456);
    EXPECT_EQ(ide.nCFe, 42);
    EXPECT_EQ(ide.dEmi(), QDate(2018, 8, 21));
    EXPECT_EQ(ide.hEmi(), QTime(19, 35, 12));
    EXPECT_EQ(ide.cDV, 5);
    EXPECT_EQ(ide.tpAmb, taHomologacao);
    EXPECT_EQ(ide.CNPJ, QStringLiteral("16716114000172"));
    EXPECT_EQ(ide.assinaturaQRCODE, QStringLiteral("QRASSINATURA=="));
    EXPECT_EQ(ide.numeroCaixa, 3);
    EXPECT_EQ(cfe.Emit.xNome, S("RESTAURANTE SABOR & ARTE LTDA"));
    EXPECT_EQ(cfe.Emit.xFant, QStringLiteral("SABOR E ARTE"));
    EXPECT_EQ(cfe.Emit.cRegTrib, RTRegimeNormal);
    EXPECT_EQ(cfe.Emit.cRegTribISSQN, RTISSMicroempresaMunicipal);
    EXPECT_EQ(cfe.Emit.indRatISSQN, irNao);
    EXPECT_EQ(cfe.Emit.EnderEmit.nro, QStringLiteral("007"));
    // nro is text and keeps its zeros, but CEP is a number, so a postal code such as 01001000 is
    // held as 1001000.
    EXPECT_EQ(cfe.Emit.EnderEmit.CEP, 1001000);
    EXPECT_EQ(cfe.Dest.CNPJCPF, QStringLiteral("11144477735"));

    // Three items and not four show that the stray one was dropped. ASSERT ends the test on a
    // mismatch, because the indexing below needs the items to exist.
    ASSERT_EQ(cfe.Det.Count(), 3);
    const vovCFe::TDetCollectionItem& a = cfe.Det[0];
    EXPECT_EQ(a.Prod.CEST, QStringLiteral("1700700"));
    EXPECT_EQ(a.Prod.qCom, D("2"));
    // Unit prices are floating point and get a comparison with tolerance; the decimal amounts
    // built with D must match exactly.
    EXPECT_DOUBLE_EQ(a.Prod.vUnCom, 18.5);
    EXPECT_EQ(a.Prod.vItem, D("36"));
    EXPECT_FALSE(a.Prod.EhCombustivel);
    ASSERT_EQ(a.Prod.obsFiscoDet.Count(), 1);
    EXPECT_EQ(a.Prod.obsFiscoDet[0].xCampoDet, QStringLiteral("Cod. Produto ANP"));
    EXPECT_EQ(a.Prod.obsFiscoDet[0].xTextoDet, QStringLiteral("210203001"));
    EXPECT_EQ(a.Imposto.vItem12741, D("4.21"));
    EXPECT_EQ(a.Imposto.ICMS.CST, cst00);
    // An item taxed by CST leaves CSOSN at csosnVazio, but the second item, with CSOSN 102, still
    // reports cst00. So CSOSN tells the two families apart and CST alone does not.
    EXPECT_EQ(a.Imposto.ICMS.CSOSN, csosnVazio);
    EXPECT_EQ(a.Imposto.ICMS.pICMS, D("18"));
    // pICMS is a percentage, 36 x 18 / 100 = 6.48, whereas pPIS below is a fraction, 0.0165 for
    // 1.65 percent.
    EXPECT_EQ(a.Imposto.ICMS.vICMS, D("6.48"));
    EXPECT_EQ(a.Imposto.PIS.pPIS, D("0.0165"));
    EXPECT_EQ(a.Imposto.COFINS.vCOFINS, D("2.74"));

    const vovCFe::TDetCollectionItem& b = cfe.Det[1];
    EXPECT_TRUE(b.Prod.EhCombustivel);
    EXPECT_EQ(b.Prod.indRegra, irTruncamento);
    EXPECT_DOUBLE_EQ(b.Prod.vUnCom, 4.899);
    EXPECT_EQ(b.Imposto.ICMS.CST, cst00);
    EXPECT_EQ(b.Imposto.ICMS.CSOSN, csosn102);
    EXPECT_EQ(b.Imposto.ICMS.orig, oeEstrangeiraAdquiridaBrasil);
    EXPECT_EQ(b.Imposto.PIS.CST, pis03);
    EXPECT_EQ(b.Imposto.PIS.qBCProd, D("10"));
    // Ten units at 4.899 give the base of 48.99, and 48.99 x 0.0065 = 0.318 rounds to the 0.32
    // below.
    EXPECT_EQ(b.Imposto.PISST.vBc, D("48.99"));
    EXPECT_EQ(b.Imposto.PISST.pPis, D("0.0065"));
    EXPECT_EQ(b.Imposto.PISST.vPIS, D("0.32"));
    EXPECT_EQ(b.Imposto.COFINS.CST, cof04);
    EXPECT_EQ(b.Imposto.COFINSST.vAliqProd, D("0.2"));
    EXPECT_EQ(b.Imposto.COFINSST.vCOFINS, D("2"));

    const vovCFe::TISSQN& iss = cfe.Det[2].Imposto.ISSQN;
    EXPECT_EQ(iss.vBC, D("8.40"));
    EXPECT_EQ(iss.vAliq, D("5"));
    // The service rate is a percentage again: 8.40 x 5 / 100 = 0.42.
    EXPECT_EQ(iss.vISSQN, D("0.42"));
    EXPECT_EQ(iss.cMunFG, 3550308);
    EXPECT_EQ(iss.cListServ, QStringLiteral("17.11"));
    EXPECT_EQ(iss.cServTribMun, QStringLiteral("ABC"));
    EXPECT_EQ(iss.cNatOp, 1);
    EXPECT_EQ(iss.indIncFisc, iiNao);
    EXPECT_EQ(cfe.Det[2].Imposto.PIS.CST, pis49);

    const vovCFe::TTotal& t = cfe.Total;
    // 36 + 48.99 + 8.40 = 93.39.
    EXPECT_EQ(t.vCFe, D("93.39"));
    EXPECT_EQ(t.vCFeLei12741, D("9.88"));
    EXPECT_EQ(t.ICMSTot.vPIS, D("1.91"));
    EXPECT_EQ(t.ICMSTot.vPISST, D("0.32"));
    EXPECT_EQ(t.ICMSTot.vCOFINSST, D("2"));
    // These tags have the same names as those under ICMSTot, so a search not confined to its own
    // group would pick up the wrong amounts. The values 1 to 4 differ from one another, which also
    // exposes a swap inside the group.
    EXPECT_EQ(t.ISSQNtot.vPIS, D("1"));
    EXPECT_EQ(t.ISSQNtot.vPISST, D("2"));
    EXPECT_EQ(t.ISSQNtot.vCOFINS, D("3"));
    EXPECT_EQ(t.ISSQNtot.vCOFINSST, D("4"));
    EXPECT_EQ(t.DescAcrEntr.vDescSubtot, D("0.5"));

    ASSERT_EQ(cfe.Pagto.Count(), 2);
    EXPECT_EQ(cfe.Pagto[1].cMP, mpCartaodeCredito);
    EXPECT_EQ(cfe.Pagto[1].cAdmC, 4);
    // The change belongs to the payment list as a whole and not to one payment; 93.39 + 6.61 makes
    // 100.
    EXPECT_EQ(cfe.Pagto.vTroco, D("6.61"));
    EXPECT_EQ(cfe.InfAdic.infCpl, QStringLiteral("Mesa 12  garcom Ana;Volte sempre"));
    // Layout 0.08: only the document-level list.
    EXPECT_EQ(cfe.InfAdic.obsFisco.Count(), 0);
    ASSERT_EQ(cfe.obsFisco.Count(), 2);
    EXPECT_EQ(cfe.obsFisco[1].xCampo, QStringLiteral("xCampo2"));
    EXPECT_EQ(cfe.obsFisco[1].xTexto, QStringLiteral("texto 2"));

    // The signature reference keeps the CFe prefix that infCFe.ID loses.
    EXPECT_EQ(cfe.signature.URI, QStringLiteral("#CFe35180811222333000181590001234560000420012345"));
    EXPECT_EQ(cfe.signature.DigestValue, QStringLiteral("RElHRVNUVkFMVUU="));
    EXPECT_EQ(cfe.signature.SignatureValue, QStringLiteral("U0lHTkFUVVJFVkFMVUU="));
    EXPECT_EQ(cfe.signature.X509Certificate, QStringLiteral("Q0VSVElGSUNBVEU="));
}

// Reads the older layout, where three rules change: the quote character of the attributes, the
// absence of CEST and the place of the observations.
TEST(vovCFeR, Leiaute007ComAspasSimples)
{
    TCFe cfe;
    cfe.SetXMLString(LerDados("CFe-autorizado-0.07.xml"));
    EXPECT_EQ(cfe.infCFe.ID, QStringLiteral("35150811222333000181591234567890001684429520"));
    EXPECT_EQ(cfe.ide.tpAmb, taProducao);
    EXPECT_EQ(cfe.Emit.cRegTrib, RTSimplesNacional);
    ASSERT_EQ(cfe.Det.Count(), 3);
    // The items come numbered 3, 1, 2 and must stay so. A position in Det therefore says nothing
    // about nItem, and code looking for an item number has to compare nItem.
    const int numeros[] = {3, 1, 2};
    const char* produtos[] = {"TERCEIRO", "PRIMEIRO", "SEGUNDO"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(cfe.Det[i].nItem, numeros[i]);
        EXPECT_EQ(cfe.Det[i].Prod.xProd, QString::fromLatin1(produtos[i]));
    }
    EXPECT_EQ(cfe.Det[0].Imposto.ICMS.CSOSN, csosn500);
    // Before 0.08 no CEST is read.
    EXPECT_TRUE(cfe.Det[0].Prod.CEST.isEmpty());
    // 0.07: the observations inside infAdic are mirrored at document level.
    ASSERT_EQ(cfe.InfAdic.obsFisco.Count(), 2);
    ASSERT_EQ(cfe.obsFisco.Count(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(cfe.obsFisco[i].xCampo, cfe.InfAdic.obsFisco[i].xCampo);
        EXPECT_EQ(cfe.obsFisco[i].xTexto, cfe.InfAdic.obsFisco[i].xTexto);
    }
    EXPECT_EQ(cfe.obsFisco[0].xCampo, QStringLiteral("xCampo1"));
    EXPECT_EQ(cfe.InfAdic.infCpl, QStringLiteral("Obrigado"));
}

// Shows which groups survive when a model already in use receives a request. The values set before
// the reading are leftovers, and the checks tell the ones that are kept from the ones that are
// reset.
TEST(vovCFeR, RequisicaoLidaNumModeloPreenchido)
{
    TCFe origem;
    Venda(origem);
    const QByteArray requisicao = origem.GerarXML(true);

    TCFe cfe;
    cfe.Emit.xNome = QStringLiteral("NOME DO EMITENTE");
    cfe.Emit.xFant = QStringLiteral("FANTASIA");
    cfe.ide.cUF = 35;
    cfe.ide.nserieSAT = 900;
    cfe.ide.SetdEmi(QDate(2020, 1, 2));
    cfe.ide.tpAmb = taHomologacao;
    cfe.Total.vCFe = D("99");
    cfe.SetXMLString(requisicao);
    // What the request lacks in emit keeps its value; ide is read whole.
    EXPECT_EQ(cfe.Emit.xNome, QStringLiteral("NOME DO EMITENTE"));
    EXPECT_EQ(cfe.Emit.xFant, QStringLiteral("FANTASIA"));
    EXPECT_EQ(cfe.Emit.CNPJ, QStringLiteral("11222333000181"));
    EXPECT_EQ(cfe.Emit.IE, QStringLiteral("111111111111"));
    EXPECT_EQ(cfe.Emit.cRegTribISSQN, RTISSMicroempresaMunicipal);
    // ide goes back to its initial values where the request is silent: zero for cUF and nserieSAT,
    // DataZero for the date, and taProducao in place of the taHomologacao set above.
    EXPECT_EQ(cfe.ide.cUF, 0);
    EXPECT_EQ(cfe.ide.nserieSAT, 0);
    EXPECT_EQ(cfe.ide.dEmi(), vovCFe::TDataHoraCFe::DataZero());
    EXPECT_EQ(cfe.ide.tpAmb, taProducao);
    EXPECT_EQ(cfe.ide.numeroCaixa, 1);
    EXPECT_EQ(cfe.ide.signAC, origem.ide.signAC);
    EXPECT_EQ(cfe.Dest.xNome, QStringLiteral("Jose da Silva"));
    EXPECT_EQ(cfe.InfAdic.infCpl, S("Mesa 12  garcom Ana;Volte sempre"));
    // The old total of 99 is cleared as well, so only emit carries earlier values over.
    EXPECT_EQ(cfe.Total.vCFe, D("0"));
    ASSERT_EQ(cfe.Det.Count(), 2);
    EXPECT_EQ(cfe.Det[1].Prod.qCom, D("1.5"));
    EXPECT_EQ(cfe.Pagto[1].cAdmC, 4);
    // The text is kept byte for byte as it was given, not written again from the model.
    EXPECT_EQ(cfe.XMLOriginal(), requisicao);
}

// Items are added one at a time, so an error halfway leaves a partly filled model. Here items 1
// and 2 stay, x2 raises the error without leaving an entry of its own, and item 4 is never
// reached.
TEST(vovCFeR, NumeroDeItemInvalidoGuardaOsAnteriores)
{
    const QByteArray xml = QByteArrayLiteral(
        "<CFe><infCFe versao=\"0.08\"><ide><nserieSAT>1</nserieSAT></ide>"
        "<det nItem=\"1\"><prod><cProd>A</cProd></prod></det>"
        "<det nItem=\"2\"><prod><cProd>B</cProd></prod></det>"
        "<det nItem=\"x2\"><prod><cProd>C</cProd></prod></det>"
        "<det nItem=\"4\"><prod><cProd>D</cProd></prod></det>"
        "<total/></infCFe></CFe>");
    TCFe cfe;
    try {
        cfe.SetXMLString(xml);
        FAIL() << "no error";
    } catch (const EVOZaDFeException& e) {
        // The message quotes the attribute as it stands in the text, which makes the faulty item
        // easy to find.
        EXPECT_EQ(QString::fromUtf8(e.what()), S("Número de item inválido [x2]"));
    }
    ASSERT_EQ(cfe.Det.Count(), 2);
    EXPECT_EQ(cfe.Det[1].Prod.cProd, QStringLiteral("B"));
}

// The absence of det, emit and total is not an error: the list stays empty and ide is still read.
TEST(vovCFeR, TextoSemItens)
{
    TCFe cfe;
    cfe.SetXMLString(QByteArrayLiteral("<CFe><infCFe><ide><nserieSAT>7</nserieSAT></ide></infCFe></CFe>"));
    EXPECT_EQ(cfe.Det.Count(), 0);
    EXPECT_EQ(cfe.ide.nserieSAT, 7);
}

// The reader cuts text: a declared entity is neither expanded nor fetched, and stays text.
TEST(vovCFeR, EntidadesExternasNaoSaoCarregadas)
{
    TCFe cfe;
    cfe.SetXMLString(QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE CFe [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
        "<CFe><infCFe><ide><nserieSAT>1</nserieSAT></ide><emit><xNome>&x;</xNome></emit></infCFe></CFe>"));
    EXPECT_EQ(cfe.Emit.xNome, QStringLiteral("&x;"));
}

namespace {

// The same text read on the tree and with the substring rules alone: the same document written
// back (whole and as a request), the same key, items, observations and signature, or the same error.
void MesmaLeitura(const QByteArray& xml, bool naArvore)
{
    // Each reader fills its own model, so nothing read by one can hide a gap in the other.
    TCFe doTexto;
    TCFe daArvore;
    vovCFeR::TCFeR texto(doTexto);
    // Only this reader has the tree turned off. The other keeps the default and decides by itself
    // whether the text suits the tree.
    texto.UsarArvore = false;
    texto.Leitor.Arquivo = QString::fromUtf8(xml);
    vovCFeR::TCFeR arvore(daArvore);
    arvore.Leitor.Arquivo = QString::fromUtf8(xml);
    // Turns an error into a value that can be compared: the message on failure, an empty string on
    // success. The lambda does not stop the test, so the partly filled models are compared after a
    // failure too.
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
    // Without this check a tree reader that fell back to the substring rules would compare those
    // rules with themselves, and the test would pass while proving nothing.
    EXPECT_EQ(arvore.LidoNaArvore(), naArvore);
    EXPECT_EQ(erroDaArvore, erroDoTexto);
    EXPECT_EQ(daArvore.GerarXML(false), doTexto.GerarXML(false));
    EXPECT_EQ(daArvore.GerarXML(true), doTexto.GerarXML(true));
    EXPECT_EQ(daArvore.infCFe.ID, doTexto.infCFe.ID);
    EXPECT_EQ(daArvore.infCFe.versaoSB, doTexto.infCFe.versaoSB);
    // ASSERT returns from this helper only, which is why it is void; the caller goes on with its
    // next text.
    ASSERT_EQ(daArvore.Det.Count(), doTexto.Det.Count());
    for (int i = 0; i < doTexto.Det.Count(); ++i) {
        EXPECT_EQ(daArvore.Det[i].nItem, doTexto.Det[i].nItem);
        EXPECT_EQ(daArvore.Det[i].Prod.xProd, doTexto.Det[i].Prod.xProd);
        EXPECT_EQ(daArvore.Det[i].Prod.vItem, doTexto.Det[i].Prod.vItem);
        EXPECT_DOUBLE_EQ(daArvore.Det[i].Prod.vUnCom, doTexto.Det[i].Prod.vUnCom);
    }
    ASSERT_EQ(daArvore.obsFisco.Count(), doTexto.obsFisco.Count());
    for (int i = 0; i < doTexto.obsFisco.Count(); ++i)
        EXPECT_EQ(daArvore.obsFisco[i].xCampo, doTexto.obsFisco[i].xCampo);
    EXPECT_EQ(daArvore.signature.URI, doTexto.signature.URI);
    EXPECT_EQ(daArvore.signature.DigestValue, doTexto.signature.DigestValue);
    EXPECT_EQ(daArvore.signature.X509Certificate, doTexto.signature.X509Certificate);
}

}  // namespace

// The tree reads what the text reads: the stored documents, a request written here, the text's odd
// cases (a bad item number, items out of order, no items), and the texts it leaves to the substring
// rules (a declared entity, an item number in the other quote character, a number with an escape).
TEST(vovCFeR, ArvoreLeOQueOTextoLe)
{
    // The 0.07 document has single-quoted attributes and is still expected on the tree, so single
    // quotes alone do not force the fallback.
    for (const char* nome : {"CFe-autorizado.xml", "CFe-autorizado-0.07.xml", "CFe-completo.xml", "CFe-requisicao.xml"}) {
        SCOPED_TRACE(nome);
        MesmaLeitura(LerDados(nome), true);
    }
    TCFe origem;
    Venda(origem);
    const QByteArray requisicao = origem.GerarXML(true);
    const QByteArray autorizado = LerDados("CFe-autorizado.xml");
    // naArvore is the expected route, not the expected success: the invalid item number goes
    // through the tree and must give the same message there. Each replace works on a fresh
    // QByteArray because it changes the array in place. The CR LF case matters since an XML parser
    // turns that pair into a single LF, while the substring rules cut the raw text.
    const struct {
        const char* nome;
        QByteArray texto;
        bool naArvore;
    } casos[] = {
        {"requisição escrita aqui", requisicao, true},
        {"número de item inválido", QByteArray(requisicao).replace("nItem=\"2\"", "nItem=\"x2\""), true},
        {"sem itens", QByteArrayLiteral("<CFe><infCFe><ide><nserieSAT>7</nserieSAT></ide></infCFe></CFe>"), true},
        {"quebras CR LF", QByteArray(autorizado).replace("><", ">\r\n<"), true},
        {"entidade declarada",
         QByteArrayLiteral("<!DOCTYPE CFe [<!ENTITY x \"y\">]><CFe><infCFe><emit><xNome>&x;</xNome></emit></infCFe></CFe>"), false},
        {"número em aspas simples", QByteArray(requisicao).replace("nItem=\"1\"", "nItem='1'"), false},
        {"número com escape", QByteArray(requisicao).replace("nItem=\"1\"", "nItem=\"1&amp;\""), false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        MesmaLeitura(c.texto, c.naArvore);
    }
}
