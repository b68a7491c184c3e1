// The INI form of a note: the syntax, the value forms, the second names and defaults, the text the
// writer gives, full round trips that sign and validate, and readings that fail and leave nothing.
#include "ComparacaoNFe.h"
#include "NotaTeste.h"

#include <PastaPrograma.h>
#include <VOZaDFeException.h>
#include <VOZaNFe.h>
#include <VOZaNFeNotasFiscais.h>
#include <vovAuxiliar.h>
#include <vovNFeIni.h>
#include <vovRotinasIni.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>

using namespace testsupport;

namespace {

class NFeIni : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_pasta.isValid());
        plat::DefinirPastaPrograma(m_pasta.path());
    }
    void TearDown() override { plat::DefinirPastaPrograma(QString()); }
    QTemporaryDir m_pasta;
};

QDateTime DH(int a, int m, int d, int h = 0, int mi = 0, int s = 0) { return QDateTime(QDate(a, m, d), QTime(h, mi, s)); }

// A text (with "\n" for the line breaks) read into a new model as a note of the list would be.
std::unique_ptr<TNFe> Ler(const QString& texto, const std::function<void(TNFe&)>& antes = {})
{
    auto nfe = std::make_unique<TNFe>();
    if (antes)
        antes(*nfe);
    TMemIniFile ini;
    CarregarIniDeArquivoOuTexto(texto, ini);
    TNFeIni::LerIni(ini, *nfe, TNFeIniPadroes());
    return nfe;
}
std::unique_ptr<TNFe> Ler(const char* texto) { return Ler(QString::fromUtf8(texto)); }

// A key of 43 digits with its check digit.
QString Chave(const char* corpo)
{
    int dv = 0;
    CalcularDigitoChave(QString::fromLatin1(corpo), dv);
    return QString::fromLatin1(corpo) + QString::number(dv);
}

QString Erro(const std::function<void()>& f)
{
    try {
        f();
    } catch (const plat::Erro& e) {
        return e.mensagem();
    }
    return QStringLiteral("sem exceção");
}

// Every group of an NF-e 4.00 (or an NFC-e) filled, each value as the layout takes it, so the
// regenerated XML validates; every case the round trip must carry is in it.
void PreencherCompleta(TNFe& nfe, bool nfce)
{
    Preencher(nfe, nfce ? teNormal : teSVCAN);
    TIde& ide = nfe.Ide;
    ide.indPag = ipPrazo;
    ide.dSaiEnt = nfce ? QDateTime() : DH(2024, 3, 5, 9, 0, 1);
    ide.idDest = doInterna;
    ide.finNFe = fnNormal;
    ide.procEmi = peAplicativoContribuinte;
    if (!nfce) {
        // With its time, which the older writer dropped.
        ide.dhCont = DH(2024, 3, 5, 7, 30, 15);
        ide.xJust = QStringLiteral("SEFAZ DE ORIGEM FORA DO AR DESDE AS SETE HORAS");
        TNFrefCollectionItem* r = ide.NFref.New();
        r->refNFe = Chave("4324031122233300018155001000000001112345678");
        r = ide.NFref.New();
        r->RefNF.cUF = 43;
        r->RefNF.AAMM = QStringLiteral("2402");
        r->RefNF.CNPJ = QStringLiteral("11222333000181");
        r->RefNF.modelo = 1;
        r->RefNF.serie = 2;
        r->RefNF.nNF = 77;
        r = ide.NFref.New();
        r->RefNFP.cUF = 43;
        r->RefNFP.AAMM = QStringLiteral("2401");
        r->RefNFP.CNPJCPF = QStringLiteral("11144477735");
        r->RefNFP.IE = QStringLiteral("ISENTO");
        r->RefNFP.modelo = QStringLiteral("04");
        r->RefNFP.serie = 3;
        r->RefNFP.nNF = 88;
        r = ide.NFref.New();
        r->refCTe = Chave("4324031122233300018157001000000001112345678");
        r = ide.NFref.New();
        r->RefECF.modelo = ECFModRef2D;
        r->RefECF.nECF = QStringLiteral("001");
        r->RefECF.nCOO = QStringLiteral("000123");
    }

    TEmit& e = nfe.Emit;
    e.xFant = QStringLiteral("BAR DO TESTE");
    e.IEST = QStringLiteral("123456789");
    e.IM = QStringLiteral("12345");
    e.CNAE = QStringLiteral("5611201");
    e.CRT = crtRegimeNormal;
    e.EnderEmit.xCpl = QStringLiteral("LOJA 2");
    e.EnderEmit.fone = QStringLiteral("5133334444");

    TDest& d = nfe.Dest;
    d.CNPJCPF = QStringLiteral("11144477735");
    d.xNome = QStringLiteral("CLIENTE EXEMPLO");
    d.indIEDest = inNaoContribuinte;
    d.IM = QStringLiteral("998877");
    d.Email = QStringLiteral("cliente@example.com");
    d.EnderDest.xLgr = QStringLiteral("AV BORGES DE MEDEIROS");
    d.EnderDest.nro = QStringLiteral("1501");
    d.EnderDest.xCpl = QStringLiteral("AP 3");
    d.EnderDest.xBairro = QStringLiteral("PRAIA DE BELAS");
    d.EnderDest.cMun = 4314902;
    d.EnderDest.xMun = QStringLiteral("PORTO ALEGRE");
    d.EnderDest.UF = QStringLiteral("RS");
    d.EnderDest.CEP = 90110150;
    d.EnderDest.fone = QStringLiteral("51999998888");

    if (!nfce) {
        const auto local = [](TLocal& l, const char* doc, const char* nome) {
            l.CNPJCPF = QString::fromLatin1(doc);
            l.xNome = QString::fromLatin1(nome);
            l.xLgr = QStringLiteral("RUA VOLUNTARIOS DA PATRIA");
            l.nro = QStringLiteral("100");
            l.xCpl = QStringLiteral("FUNDOS");
            l.xBairro = QStringLiteral("FLORESTA");
            l.cMun = 4314902;
            l.xMun = QStringLiteral("PORTO ALEGRE");
            l.UF = QStringLiteral("RS");
            l.CEP = 90230010;
            l.cPais = 1058;
            l.xPais = QStringLiteral("BRASIL");
            l.fone = QStringLiteral("5132221111");
            l.Email = QStringLiteral("deposito@example.com");
            l.IE = QStringLiteral("0960654321");
        };
        local(nfe.Retirada, "11222333000181", "DEPOSITO CENTRAL");
        local(nfe.Entrega, "11144477735", "CLIENTE EXEMPLO");
        nfe.autXML.New()->CNPJCPF = QStringLiteral("11222333000181");
        nfe.autXML.New()->CNPJCPF = QStringLiteral("11144477735");
    }

    // The first item of Preencher, then one item per kind of product detail and tax.
    TDetCollectionItem& i1 = nfe.Det[0];
    const auto produto = [](TDetCollectionItem& det, int n, const char* cfop) {
        TProd& p = det.Prod;
        p.nItem = n;
        p.cProd = QStringLiteral("P%1").arg(n);
        p.cEAN = QStringLiteral("SEM GTIN");
        p.xProd = QStringLiteral("PRODUTO %1").arg(n);
        p.NCM = QStringLiteral("22021000");
        p.CEST = QStringLiteral("0300100");
        p.indEscala = ieRelevante;
        p.cBenef = QStringLiteral("RS051234");
        p.EXTIPI = QStringLiteral("01");
        p.CFOP = QString::fromLatin1(cfop);
        p.uCom = QStringLiteral("CX");
        p.qCom = D("3.1234");
        p.vUnCom = 12.3456789012;
        p.vProd = D("38.56");
        p.cEANTrib = QStringLiteral("SEM GTIN");
        p.uTrib = QStringLiteral("UN");
        p.qTrib = D("37.4808");
        p.vUnTrib = 1.0288065751;
        p.vFrete = D("1.5");
        p.vSeg = D("0.25");
        p.vDesc = D("0.75");
        p.vOutro = D("0.1");
        p.IndTot = itSomaTotalNFe;
        p.xPed = QStringLiteral("PED-9");
        p.nItemPed = QStringLiteral("12");
        p.nFCI = QStringLiteral("B01F70AF-10BF-4B1F-848C-65FF57F616FE");
        det.infAdProd = QStringLiteral("SEM GELO");
        det.Imposto.vTotTrib = D("4.56");
    };
    produto(i1, 1, "5102");
    {
        TICMS& c = i1.Imposto.ICMS;
        c.CSOSN = csosnVazio;
        c.CST = cst00;
        c.orig = oeEstrangeiraImportacaoDireta;
        c.modBC = dbiValorOperacao;
        c.vBC = D("38.56");
        c.pICMS = D("17.5");
        c.vICMS = D("6.75");
        c.pFCP = D("2");
        c.vFCP = D("0.77");
    }

    if (!nfce) {
        TProd& p = i1.Prod;
        p.NVE.New()->NVE = QStringLiteral("AA0001");
        p.NVE.New()->NVE = QStringLiteral("AB0002");
        for (int n = 1; n <= 2; ++n) {
            TRastroCollectionItem* r = p.rastro.New();
            r->nLote = QStringLiteral("LOTE%1").arg(n);
            r->qLote = D("10.125");
            r->dFab = DH(2024, 1, n);
            r->dVal = DH(2025, 1, n);
            r->cAgreg = QStringLiteral("789%1").arg(n);
        }
        TDICollectionItem* di = p.DI.New();
        di->nDi = QStringLiteral("2412345678");
        di->dDi = DH(2024, 2, 1);
        di->xLocDesemb = QStringLiteral("PORTO DE RIO GRANDE");
        di->UFDesemb = QStringLiteral("RS");
        di->dDesemb = DH(2024, 2, 3);
        di->tpViaTransp = tvMaritima;
        di->vAFRMM = D("12.34");
        di->tpIntermedio = tiContaOrdem;
        di->CNPJ = QStringLiteral("11222333000181");
        di->UFTerceiro = QStringLiteral("SC");
        di->cExportador = QStringLiteral("EXP-1");
        for (int a = 1; a <= 2; ++a) {
            TAdiCollectionItem* adi = di->adi.New();
            adi->nAdicao = a;
            adi->nSeqAdi = 10 + a;
            adi->cFabricante = QStringLiteral("FAB%1").arg(a);
            adi->vDescDI = D("1.5");
            adi->nDraw = QStringLiteral("20240000%1").arg(a);
        }
        // The second entry has no drawback act: the older writer dropped it.
        TdetExportCollectionItem* x = p.detExport.New();
        x->nDraw = QStringLiteral("20240000001");
        x->nRE = QStringLiteral("123456789012");
        x->chNFe = Chave("4324031122233300018155001000000001112345678");
        x->qExport = D("1.5");
        x = p.detExport.New();
        x->nRE = QStringLiteral("210987654321");
        x->chNFe = Chave("4324031122233300018155001000000002112345678");
        x->qExport = D("2");
        i1.pDevol = D("50");
        i1.vIPIDevol = D("1.23");
        TveicProd& v = p.veicProd;
        v.tpOP = toFaturamentoDireto;
        v.chassi = QStringLiteral("9BWZZZ377VT004251");
        v.cCor = QStringLiteral("0001");
        v.xCor = QStringLiteral("PRATA");
        v.pot = QStringLiteral("110");
        v.Cilin = QStringLiteral("1600");
        v.pesoL = QStringLiteral("1050");
        v.pesoB = QStringLiteral("1200");
        v.nSerie = QStringLiteral("SER123");
        v.tpComb = QStringLiteral("02");
        v.nMotor = QStringLiteral("MOT123456");
        v.CMT = QStringLiteral("1500.0000");
        v.dist = QStringLiteral("2500");
        v.anoMod = 2024;
        v.anoFab = 2023;
        v.tpPint = QStringLiteral("M");
        v.tpVeic = 6;
        v.espVeic = 1;
        v.VIN = QStringLiteral("R");
        v.condVeic = cvSemiAcabado;
        v.cMod = QStringLiteral("123456");
        v.cCorDENATRAN = QStringLiteral("10");
        v.lota = 5;
        v.tpRest = 0;
        TIPI& ipi = i1.Imposto.IPI;
        ipi.CST = ipi50;
        ipi.cEnq = QStringLiteral("999");
        ipi.CNPJProd = QStringLiteral("11222333000181");
        ipi.vBC = D("38.56");
        ipi.pIPI = D("5");
        ipi.vIPI = D("1.93");
        i1.Imposto.II.vBc = D("30");
        i1.Imposto.II.vDespAdu = D("2");
        i1.Imposto.II.vII = D("3");
        i1.Imposto.II.vIOF = D("0.5");
    }
    i1.Imposto.PIS.CST = pis01;
    i1.Imposto.PIS.vBC = D("38.56");
    i1.Imposto.PIS.pPIS = D("1.65");
    i1.Imposto.PIS.vPIS = D("0.64");
    i1.Imposto.COFINS.CST = cof02;
    i1.Imposto.COFINS.vBC = D("38.56");
    i1.Imposto.COFINS.pCOFINS = D("7.6");
    i1.Imposto.COFINS.vCOFINS = D("2.93");
    // By quantity, without a base: the older writer wrote these groups only for a base above 0.
    i1.Imposto.PISST.qBCProd = D("2");
    i1.Imposto.PISST.vAliqProd = D("0.5");
    i1.Imposto.PISST.vPIS = D("1");
    i1.Imposto.COFINSST.qBCProd = D("2");
    i1.Imposto.COFINSST.vAliqProd = D("1.5");
    i1.Imposto.COFINSST.vCOFINS = D("3");
    i1.Imposto.ICMSUFDest.vBCUFDest = D("38.56");
    i1.Imposto.ICMSUFDest.vBCFCPUFDest = D("38.56");
    i1.Imposto.ICMSUFDest.pFCPUFDest = D("2");
    i1.Imposto.ICMSUFDest.pICMSUFDest = D("18");
    i1.Imposto.ICMSUFDest.pICMSInter = D("12");
    i1.Imposto.ICMSUFDest.pICMSInterPart = D("100");
    i1.Imposto.ICMSUFDest.vFCPUFDest = D("0.77");
    i1.Imposto.ICMSUFDest.vICMSUFDest = D("2.31");
    i1.Imposto.ICMSUFDest.vICMSUFRemet = D("0");

    // A medicine, ICMS charged before by substitution, PIS and COFINS of codes 49 to 98 with values.
    TDetCollectionItem& i2 = *nfe.Det.New();
    produto(i2, 2, "5405");
    TmedCollectionItem* med = i2.Prod.med.New();
    med->cProdANVISA = QStringLiteral("1234567890123");
    med->xMotivoIsencao = QStringLiteral("ISENTO POR RESOLUCAO");
    med->vPMC = D("45.9");
    {
        TICMS& c = i2.Imposto.ICMS;
        c.CST = cst60;
        c.vBCSTRet = D("30");
        c.pST = D("18");
        c.vICMSSubstituto = D("1.2");
        c.vICMSSTRet = D("4.2");
        c.vBCFCPSTRet = D("30");
        c.pFCPSTRet = D("2");
        c.vFCPSTRet = D("0.6");
        c.pRedBCEfet = D("10");
        c.vBCEfet = D("27");
        c.pICMSEfet = D("18");
        c.vICMSEfet = D("4.86");
    }
    // Not taxed, enquadramento 301: written although every value is 0.
    i2.Imposto.IPI.CST = ipi52;
    i2.Imposto.IPI.cEnq = QStringLiteral("301");
    i2.Imposto.PIS.CST = pis70;
    i2.Imposto.PIS.vBC = D("10");
    i2.Imposto.PIS.pPIS = D("0.65");
    i2.Imposto.PIS.vPIS = D("0.07");
    i2.Imposto.COFINS.CST = cof49;
    i2.Imposto.COFINS.vBC = D("10");
    i2.Imposto.COFINS.pCOFINS = D("3");
    i2.Imposto.COFINS.vCOFINS = D("0.3");

    // Weapons, ICMS with substitution, PIS and COFINS by quantity.
    TDetCollectionItem& i3 = *nfe.Det.New();
    produto(i3, 3, "5102");
    for (int n = 1; n <= 2; ++n) {
        TarmaCollectionItem* a = i3.Prod.arma.New();
        a->tpArma = n == 1 ? taUsoPermitido : taUsoRestrito;
        a->nSerie = QStringLiteral("ARM%1").arg(n);
        a->nCano = QStringLiteral("CANO%1").arg(n);
        a->descr = QStringLiteral("PISTOLA CALIBRE %1").arg(n);
    }
    {
        TICMS& c = i3.Imposto.ICMS;
        c.CST = cst10;
        c.vBC = D("38.56");
        c.pICMS = D("18");
        c.vICMS = D("6.94");
        c.vBCFCP = D("38.56");
        c.pFCP = D("1");
        c.vFCP = D("0.39");
        c.modBCST = dbisMargemValorAgregado;
        c.pMVAST = D("40");
        c.pRedBCST = D("5");
        c.vBCST = D("53.98");
        c.pICMSST = D("18");
        c.vICMSST = D("2.78");
        c.vBCFCPST = D("53.98");
        c.pFCPST = D("2");
        c.vFCPST = D("1.08");
    }
    i3.Imposto.PIS.CST = pis03;
    i3.Imposto.PIS.qBCProd = D("3.1234");
    i3.Imposto.PIS.vAliqProd = D("0.5");
    i3.Imposto.PIS.vPIS = D("1.56");
    i3.Imposto.COFINS.CST = cof03;
    i3.Imposto.COFINS.qBCProd = D("3.1234");
    i3.Imposto.COFINS.vAliqProd = D("1");
    i3.Imposto.COFINS.vCOFINS = D("3.12");

    // Fuel with every group, ICMS 90 with every value, PIS and COFINS 99.
    TDetCollectionItem& i4 = *nfe.Det.New();
    produto(i4, 4, "5656");
    {
        TComb& c = i4.Prod.comb;
        c.cProdANP = 320102001;
        c.pMixGN = D("1.5");
        c.descANP = QStringLiteral("GASOLINA C COMUM");
        c.pGLP = D("10");
        c.pGNn = D("20");
        c.pGNi = D("30");
        c.vPart = D("4.5");
        c.CODIF = QStringLiteral("123456");
        c.qTemp = D("1000.5");
        c.UFcons = QStringLiteral("RS");
        c.CIDE.qBCProd = D("100");
        c.CIDE.vAliqProd = D("0.1");
        c.CIDE.vCIDE = D("10");
        c.encerrante.nBico = 3;
        c.encerrante.nBomba = 2;
        c.encerrante.nTanque = 1;
        c.encerrante.vEncIni = D("1000.123");
        c.encerrante.vEncFin = D("1100.456");
        c.ICMS.vBCICMS = D("1");
        c.ICMS.vICMS = D("2");
        c.ICMS.vBCICMSST = D("3");
        c.ICMS.vICMSST = D("4");
        c.ICMSInter.vBCICMSSTDest = D("5");
        c.ICMSInter.vICMSSTDest = D("6");
        c.ICMSCons.vBCICMSSTCons = D("7");
        c.ICMSCons.vICMSSTCons = D("8");
        c.ICMSCons.UFcons = QStringLiteral("SC");
        TICMS& t = i4.Imposto.ICMS;
        t.CST = cst90;
        t.modBC = dbiPauta;
        t.pRedBC = D("10");
        t.vBC = D("34.7");
        t.pICMS = D("18");
        t.vICMS = D("6.25");
        t.modBCST = dbisPauta;
        t.vBCST = D("40");
        t.pICMSST = D("18");
        t.vICMSST = D("0.95");
        t.motDesICMS = mdiOutros;
        t.vICMSDeson = D("0.5");
        t.pCredSN = D("1.25");
        t.vCredICMSSN = D("0.48");
        t.vBCSTDest = D("11");
        t.vICMSSTDest = D("1.1");
        t.vICMSOp = D("7");
        t.pDif = D("33.3333");
        t.vICMSDif = D("2.33");
    }
    i4.Imposto.PIS.CST = pis99;
    i4.Imposto.PIS.qBCProd = D("1");
    i4.Imposto.PIS.vAliqProd = D("0.1");
    i4.Imposto.PIS.vPIS = D("0.25");
    i4.Imposto.COFINS.CST = cof99;
    i4.Imposto.COFINS.qBCProd = D("1");
    i4.Imposto.COFINS.vAliqProd = D("0.2");
    i4.Imposto.COFINS.vCOFINS = D("1.16");
    // Neither written nor read.
    i4.Imposto.ISSQN.indISSRet = iirNao;

    if (!nfce) {
        // A service.
        TDetCollectionItem& i5 = *nfe.Det.New();
        produto(i5, 5, "5933");
        i5.Prod.NCM = QStringLiteral("00");
        i5.Prod.CEST.clear();
        TISSQN& s = i5.Imposto.ISSQN;
        s.vBC = D("38.56");
        s.vAliq = D("5");
        s.vISSQN = D("1.93");
        s.cMunFG = 4314902;
        s.cListServ = QStringLiteral("14.01");
        s.vDeducao = D("1");
        s.vOutro = D("2");
        s.vDescIncond = D("3");
        s.vDescCond = D("4");
        s.vISSRet = D("0.5");
        s.indISS = iiExigivel;
        s.cServico = QStringLiteral("1401");
        s.cMun = 4314902;
        s.cPais = 1058;
        s.indIncentivo = iiNao;
        i5.Imposto.PIS.CST = pis07;
        i5.Imposto.COFINS.CST = cof08;
    }

    TICMSTot& t = nfe.Total.ICMSTot;
    int k = 1;
    for (TvovMoeda* v : {&t.vBC, &t.vICMS, &t.vICMSDeson, &t.vFCP, &t.vICMSUFDest, &t.vICMSUFRemet, &t.vFCPUFDest, &t.vBCST, &t.vST,
                         &t.vFCPST, &t.vFCPSTRet, &t.vProd, &t.vFrete, &t.vSeg, &t.vDesc, &t.vII, &t.vIPI, &t.vIPIDevol, &t.vPIS,
                         &t.vCOFINS, &t.vOutro, &t.vNF, &t.vTotTrib})
        *v = plat::Decimal::deMantissa(k++ * 1001, 2);
    if (!nfce) {
        TISSQNtot& s = nfe.Total.ISSQNtot;
        s.vServ = D("38.56");
        s.vBC = D("38.56");
        s.vISS = D("1.93");
        s.dCompet = DH(2024, 3, 5);
        s.vDeducao = D("1");
        s.vOutro = D("2");
        s.vDescIncond = D("3");
        s.vDescCond = D("4");
        s.vISSRet = D("0.5");
        s.cRegTrib = RTISSMEI;
        TretTrib& r = nfe.Total.retTrib;
        r.vRetPIS = D("1.1");
        r.vRetCOFINS = D("2.2");
        r.vRetCSLL = D("3.3");
        r.vBCIRRF = D("4.4");
        r.vIRRF = D("5.5");
        r.vBCRetPrev = D("6.6");
        r.vRetPrev = D("7.7");

        TTransp& tr = nfe.Transp;
        tr.modFrete = mfContaDestinatario;
        tr.Transporta.CNPJCPF = QStringLiteral("11222333000181");
        tr.Transporta.xNome = QStringLiteral("TRANSPORTES TESTE");
        tr.Transporta.IE = QStringLiteral("0960111111");
        tr.Transporta.xEnder = QStringLiteral("RUA DA PRAIA 10");
        tr.Transporta.xMun = QStringLiteral("PORTO ALEGRE");
        tr.Transporta.UF = QStringLiteral("RS");
        tr.retTransp.vServ = D("100");
        tr.retTransp.vBCRet = D("100");
        tr.retTransp.pICMSRet = D("12");
        tr.retTransp.vICMSRet = D("12");
        tr.retTransp.CFOP = QStringLiteral("5353");
        tr.retTransp.cMunFG = 4314902;
        tr.veicTransp.placa = QStringLiteral("ABC1D23");
        tr.veicTransp.UF = QStringLiteral("RS");
        tr.veicTransp.RNTC = QStringLiteral("12345678");
        for (int n = 1; n <= 2; ++n) {
            TreboqueCollectionItem* r2 = tr.Reboque.New();
            r2->placa = QStringLiteral("REB%1A23").arg(n);
            r2->UF = QStringLiteral("SC");
            r2->RNTC = QStringLiteral("8765432%1").arg(n);
            TVolCollectionItem* v = tr.Vol.New();
            v->qVol = n + 1;
            v->esp = QStringLiteral("CAIXA");
            v->marca = QStringLiteral("MARCA%1").arg(n);
            v->nVol = QStringLiteral("V%1").arg(n);
            v->pesoL = D("10.125");
            v->pesoB = D("11.5");
            v->Lacres.New()->nLacre = QStringLiteral("LAC%1A").arg(n);
            v->Lacres.New()->nLacre = QStringLiteral("LAC%1B").arg(n);
        }
        // The layout takes a road vehicle, a wagon or a ferry: the schema check clears these two.
        tr.vagao = QStringLiteral("VAGAO-1");
        tr.balsa = QStringLiteral("BALSA-1");

        nfe.Cobr.Fat.nFat = QStringLiteral("FAT-1");
        nfe.Cobr.Fat.vOrig = D("200");
        nfe.Cobr.Fat.vDesc = D("10");
        nfe.Cobr.Fat.vLiq = D("190");
        for (int n = 1; n <= 2; ++n) {
            TDupCollectionItem* dup = nfe.Cobr.Dup.New();
            dup->nDup = QStringLiteral("00%1").arg(n);
            dup->dVenc = DH(2024, 3 + n, 5);
            dup->vDup = D("95");
        }
    }
    nfe.pag[0].indPag = ipVista;
    nfe.pag[0].vPag = D("50");
    TpagCollectionItem* cartao = nfe.pag.New();
    cartao->indPag = ipPrazo;
    cartao->tPag = fpCartaoCredito;
    cartao->vPag = D("12.34");
    cartao->tpIntegra = tiPagNaoIntegrado;
    cartao->CNPJ = QStringLiteral("11222333000181");
    cartao->tBand = bcMasterCard;
    cartao->cAut = QStringLiteral("AUT123");
    nfe.pag.vTroco = D("3.21");

    nfe.InfAdic.infAdFisco = QStringLiteral("INFORMACAO AO FISCO");
    nfe.InfAdic.infCpl = QStringLiteral("MESA 4; 2 PESSOAS");
    for (int n = 1; n <= 2; ++n) {
        TobsContCollectionItem* o = nfe.InfAdic.obsCont.New();
        o->xCampo = QStringLiteral("CAMPO%1").arg(n);
        o->xTexto = QStringLiteral("TEXTO %1").arg(n);
    }
    if (!nfce) {
        TobsFiscoCollectionItem* o = nfe.InfAdic.obsFisco.New();
        o->xCampo = QStringLiteral("FISCO");
        o->xTexto = QStringLiteral("TEXTO DO FISCO");
        for (int n = 1; n <= 2; ++n) {
            TprocRefCollectionItem* p = nfe.InfAdic.procRef.New();
            p->nProc = QStringLiteral("PROC%1").arg(n);
            p->indProc = n == 1 ? ipSEFAZ : ipJusticaFederal;
        }
        nfe.exporta.UFembarq = QStringLiteral("RS");
        nfe.exporta.xLocEmbarq = QStringLiteral("RIO GRANDE");
        nfe.exporta.UFSaidaPais = QStringLiteral("RS");
        nfe.exporta.xLocExporta = QStringLiteral("PORTO DE RIO GRANDE");
        nfe.exporta.xLocDespacho = QStringLiteral("RECINTO ALFANDEGADO");
        // No note of commitment: the older writer dropped the whole group.
        nfe.compra.xPed = QStringLiteral("PEDIDO 7");
        nfe.compra.xCont = QStringLiteral("CONTRATO 9");
        TCana& c = nfe.cana;
        c.safra = QStringLiteral("2023/2024");
        c.ref = QStringLiteral("03/2024");
        for (int n = 1; n <= 2; ++n) {
            TForDiaCollectionItem* f = c.fordia.New();
            f->dia = n;
            f->qtde = D("100.5");
        }
        c.qTotMes = 201;
        c.qTotAnt = 1000.25;
        c.qTotGer = 1201.25;
        TDeducCollectionItem* dd = c.deduc.New();
        dd->xDed = QStringLiteral("FRETE");
        dd->vDed = D("10");
        c.vFor = D("500");
        c.vTotDed = D("10");
        c.vLiqFor = D("490");
    }
    nfe.infRespTec.CNPJ = QStringLiteral("11222333000181");
    nfe.infRespTec.xContato = QStringLiteral("FULANO DE TAL");
    nfe.infRespTec.email = QStringLiteral("suporte@example.com");
    nfe.infRespTec.fone = QStringLiteral("5130304040");
    nfe.procNFe.nProt = QStringLiteral("143240000000001");
    nfe.procNFe.cStat = 100;
    nfe.procNFe.xMotivo = QStringLiteral("Autorizado o uso da NF-e");
}

// What no INI form carries, made alike in both models before they are compared.
void SemOQueOIniNaoLeva(TNFe& nfe)
{
    nfe.infRespTec.idCSRT = 0;
    nfe.infRespTec.hashCSRT.clear();
    for (qsizetype i = 0; i < nfe.Det.Count(); ++i)
        nfe.Det[i].Imposto.ISSQN.indISSRet = iirSim;
}

QStringList Secoes(const QString& ini)
{
    QStringList r;
    for (const QString& linha : ini.split(QStringLiteral("\r\n")))
        if (linha.startsWith(QLatin1Char('[')))
            r << linha.mid(1, linha.size() - 2);
    return r;
}

QStringList Chaves(const QString& ini, const QString& secao)
{
    QStringList r;
    bool dentro = false;
    for (const QString& linha : ini.split(QStringLiteral("\r\n"))) {
        if (linha.startsWith(QLatin1Char('[')))
            dentro = linha == QLatin1Char('[') + secao + QLatin1Char(']');
        else if (dentro)
            r << linha.left(linha.indexOf(QLatin1Char('=')));
    }
    return r;
}

}  // namespace

// Names in any case, second names, comments, the end mark, gaps, sections without keys, repeated
// sections and keys, and the escapes of a text against those of a file.
TEST_F(NFeIni, Sintaxe)
{
    const struct Caso {
        const char* nome;
        const char* texto;
        std::function<void(const TNFe&)> conferir;
    } casos[] = {
        {"nomes em qualquer caixa", "[IDENTIFICACAO]\nNATOP=VENDA\nsErIe=7\n[nfref001]\nTIPO=nfe\nREFNFE=X\n",
         [](const TNFe& n) {
             EXPECT_EQ(n.Ide.natOp, QStringLiteral("VENDA"));
             EXPECT_EQ(n.Ide.serie, 7);
             ASSERT_EQ(n.Ide.NFref.Count(), 1);
             EXPECT_EQ(n.Ide.NFref[0].refNFe, QStringLiteral("X"));
         }},
        {"ide sem Identificacao", "[ide]\nnatOp=DO IDE\n", [](const TNFe& n) { EXPECT_EQ(n.Ide.natOp, QStringLiteral("DO IDE")); }},
        {"Identificacao antes de ide", "[ide]\nnatOp=DO IDE\n[Identificacao]\nSerie=2\n",
         [](const TNFe& n) {
             EXPECT_EQ(n.Ide.natOp, QString());
             EXPECT_EQ(n.Ide.serie, 2);
         }},
        {"comentários e linhas antes da primeira seção", "natOp=FORA\n; [Identificacao]\n[Identificacao]\n  ;natOp=COMENTADA\nnatOp=DENTRO\n",
         [](const TNFe& n) { EXPECT_EQ(n.Ide.natOp, QStringLiteral("DENTRO")); }},
        {"vazia difere de ausente", "[Identificacao]\nverProc=\n[Emitente]\nxPais=\n",
         [](const TNFe& n) {
             EXPECT_EQ(n.Ide.verProc, QString());
             EXPECT_EQ(n.Emit.EnderEmit.xPais, QString());
             EXPECT_EQ(n.Dest.EnderDest.xPais, QStringLiteral("BRASIL"));
         }},
        {"FIM encerra a lista", "[pag001]\ntPag=01\n[pag002]\ntPag=FIM\n[pag003]\ntPag=03\n",
         [](const TNFe& n) { EXPECT_EQ(n.pag.Count(), 1); }},
        {"lacuna: 001, 002 e 004 dão duas", "[pag001]\ntPag=01\n[pag002]\ntPag=03\n[pag004]\ntPag=04\n",
         [](const TNFe& n) {
             ASSERT_EQ(n.pag.Count(), 2);
             EXPECT_EQ(n.pag[1].tPag, fpCartaoCredito);
         }},
        {"seção sem chaves é ausente", "[Identificacao]\n[ide]\nnatOp=DO IDE\n[Emitente]\n[emit]\nxNome=DO EMIT\n",
         [](const TNFe& n) {
             EXPECT_EQ(n.Ide.natOp, QStringLiteral("DO IDE"));
             EXPECT_EQ(n.Emit.xNome, QStringLiteral("DO EMIT"));
         }},
        {"seção repetida é uma, chave repetida fica com a primeira",
         "[Identificacao]\nnatOp=PRIMEIRA\nnatOp=SEGUNDA\n[Emitente]\nxNome=E\n[IDENTIFICACAO]\nSerie=9\nnatop=TERCEIRA\n",
         [](const TNFe& n) {
             EXPECT_EQ(n.Ide.natOp, QStringLiteral("PRIMEIRA"));
             EXPECT_EQ(n.Ide.serie, 9);
         }},
        {"escape num texto", "[Identificacao]\nnatOp=A\\x3DB\\x4\n", [](const TNFe& n) { EXPECT_EQ(n.Ide.natOp, QStringLiteral("A=B\\x4")); }},
        {"quebras de linha CR sozinho", "[Identificacao]\rnatOp=CR\r[Emitente]\rxNome=E\r",
         [](const TNFe& n) {
             EXPECT_EQ(n.Ide.natOp, QStringLiteral("CR"));
             EXPECT_EQ(n.Emit.xNome, QStringLiteral("E"));
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        c.conferir(*Ler(c.texto));
    }

    // In a file the escape stays as written; a file without a mark that is no UTF-8 is Windows-1252.
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("nota.ini"));
    for (const QByteArray& bytes : {QByteArray("[Identificacao]\r\nnatOp=A\\x3DB \x80 Opera\xe7\xe3o\r\n"),
                                    QByteArray("\xef\xbb\xbf[Identificacao]\r\nnatOp=A\\x3DB \xe2\x82\xac Opera\xc3\xa7\xc3\xa3o\r\n")}) {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        EXPECT_EQ(Ler(arquivo)->Ide.natOp, QStringLiteral("A\\x3DB € Operação"));
    }
}

// Numbers with a comma or a point, exact rounding to four places, hexadecimal whole numbers, and
// the dates: the strict kinds fail with the raw text.
TEST_F(NFeIni, Valores)
{
    const struct {
        const char* qCom;
        const char* esperado;
    } numeros[] = {{"1,5", "1.5"}, {"1.5", "1.5"}, {" 2 ", "2"}, {"1.234,5", "0"}, {"abc", "0"}, {"", "0"},
                   {"0,00005", "0"}, {"0,00015", "0.0002"}, {"2,00025", "2.0002"}, {"2,000250000000000000001", "2.0003"},
                   {"-3,25", "-3.25"}};
    for (const auto& n : numeros) {
        const auto nfe = Ler(QStringLiteral("[Produto001]\ncProd=1\nqCom=%1\n").arg(QString::fromLatin1(n.qCom)));
        ASSERT_EQ(nfe->Det.Count(), 1);
        EXPECT_EQ(nfe->Det[0].Prod.qCom, D(n.esperado)) << n.qCom;
        EXPECT_EQ(nfe->Det[0].Prod.qCom.escala(), 4) << n.qCom;
    }
    EXPECT_EQ(Ler("[Produto001]\ncProd=1\nvUnCom=0,1234567890123\n")->Det[0].Prod.vUnCom, 0.1234567890123);
    EXPECT_EQ(Ler("[Identificacao]\nSerie=0x1F\nnNF=0X10\nCodigo=1F\n")->Ide.serie, 31);
    EXPECT_EQ(Ler("[Identificacao]\nSerie=0x1F\nnNF=0X10\nCodigo=1F\n")->Ide.nNF, 16);
    // An int that is no number gives its default.
    EXPECT_EQ(Ler("[Identificacao]\nSerie=0x1F\nnNF=0X10\nCodigo=1F\n")->Ide.cNF, 0);

    const struct {
        const char* valor;
        QDateTime esperado;
    } datas[] = {{"0", QDateTime()}, {"", QDateTime()}, {"30/12/1899", QDateTime()}, {"05/03/2024", DH(2024, 3, 5)},
                 {"05-03-2024", DH(2024, 3, 5)}, {"05-03-2024 08:07:09", DH(2024, 3, 5, 8, 7, 9)}, {"5/3/2024 8:07", DH(2024, 3, 5, 8, 7)}};
    for (const auto& d : datas)
        EXPECT_EQ(Ler(QStringLiteral("[Identificacao]\ndEmi=%1\n").arg(QString::fromLatin1(d.valor)))->Ide.dEmi, d.esperado) << d.valor;

    const struct {
        const char* texto;
        const char* mensagem;
    } falhas[] = {
        {"[Identificacao]\ndEmi=32/01/2024\n", "'32/01/2024' não é uma data e hora válida"},
        {"[Identificacao]\ndEmi=05/13/2024\n", "'05/13/2024' não é uma data e hora válida"},
        {"[Volume001]\nesp=CAIXA\nqVol=\n", "'' não é um número inteiro válido"},
        {"[Volume001]\nqVol=2,5\n", "'2,5' não é um número inteiro válido"},
        {"[forDia001]\ndia=três\n", "'três' não é um número inteiro válido"},
        {"[Produto001]\ncProd=1\n[DI001001]\nnDi=1\n[LADI001001001]\nnAdicao=um\n", "'um' não é um número inteiro válido"},
    };
    for (const auto& f : falhas)
        EXPECT_EQ(Erro([&] { Ler(f.texto); }), QString::fromUtf8(f.mensagem)) << f.texto;
    // An absent quantity of a volume is 0.
    EXPECT_EQ(Ler("[Volume001]\nMarca=X\n")->Transp.Vol[0].qVol, 0);
}

// Which of two names wins, what an absent key gives, and what the reader infers.
TEST_F(NFeIni, NomesEPadroes)
{
    const struct Caso {
        const char* nome;
        const char* texto;
        std::function<void(const TNFe&)> conferir;
    } casos[] = {
        {"Codigo sobre cNF, Numero sobre nNF", "[Identificacao]\ncNF=1\nCodigo=2\nnNF=3\nNumero=4\n",
         [](const TNFe& n) {
             EXPECT_EQ(n.Ide.cNF, 2);
             EXPECT_EQ(n.Ide.nNF, 4);
         }},
        {"Emissao sobre dEmi sobre dhEmi", "[Identificacao]\ndhEmi=01/01/2024\ndEmi=02/01/2024\nEmissao=03/01/2024\n",
         [](const TNFe& n) { EXPECT_EQ(n.Ide.dEmi, DH(2024, 1, 3)); }},
        {"dEmi sobre dhEmi", "[Identificacao]\ndhEmi=01/01/2024\ndEmi=02/01/2024\n", [](const TNFe& n) { EXPECT_EQ(n.Ide.dEmi, DH(2024, 1, 2)); }},
        {"ValorBase sobre vBC", "[Produto001]\ncProd=1\n[ICMS001]\nCST=00\nvBC=1\nValorBase=2\n[II001]\nvBC=3\nValorBase=4\n",
         [](const TNFe& n) {
             EXPECT_EQ(n.Det[0].Imposto.ICMS.vBC, D("2"));
             EXPECT_EQ(n.Det[0].Imposto.II.vBc, D("4"));
         }},
        {"modelo 65, série 1 e verProc VOZaNFe quando ausentes", "[Identificacao]\nnatOp=X\n",
         [](const TNFe& n) {
             EXPECT_EQ(n.Ide.modelo, 65);
             EXPECT_EQ(n.Ide.serie, 1);
             EXPECT_EQ(n.Ide.verProc, QStringLiteral("VOZaNFe"));
             EXPECT_EQ(n.Ide.tpNF, tnSaida);
             EXPECT_EQ(n.Ide.tpImp, tiRetrato);
             EXPECT_EQ(n.Emit.CRT, crtRegimeNormal);
             EXPECT_EQ(n.infNFe.Versao(), 4.0);
         }},
        {"uTrib e qTrib dos comerciais", "[Produto001]\ncProd=1\nUnidade=CX\nqCom=1\nQuantidade=2,5\nvUnCom=3,5\nqTrib=\n",
         [](const TNFe& n) {
             const TProd& p = n.Det[0].Prod;
             EXPECT_EQ(p.uTrib, QStringLiteral("CX"));
             EXPECT_EQ(p.qCom, D("2.5"));
             EXPECT_EQ(p.qTrib, D("2.5"));
             EXPECT_EQ(p.vUnTrib, 3.5);
         }},
        {"cUF da UF do emitente", "[Emitente]\nUF=SC\ncMun=4205407\n",
         [](const TNFe& n) {
             EXPECT_EQ(n.Ide.cUF, 42);
             EXPECT_EQ(n.Ide.cMunFG, 4205407);
         }},
        {"cUF 0 para UF desconhecida", "[Emitente]\nUF=XX\n", [](const TNFe& n) { EXPECT_EQ(n.Ide.cUF, 0); }},
        {"cUF e cMunFG da Identificacao quando o emitente não os dá",
         "[Identificacao]\ncUF=35\ncMunFG=3550308\n[Emitente]\nUF=SC\ncMun=4205407\n",
         [](const TNFe& n) {
             EXPECT_EQ(n.Ide.cUF, 35);
             EXPECT_EQ(n.Ide.cMunFG, 3550308);
         }},
        {"os do emitente vencem", "[Identificacao]\ncUF=35\ncMunFG=3550308\n[Emitente]\ncUF=42\nCidadeCod=4205407\n",
         [](const TNFe& n) {
             EXPECT_EQ(n.Ide.cUF, 42);
             EXPECT_EQ(n.Ide.cMunFG, 4205407);
             EXPECT_EQ(n.Emit.EnderEmit.cMun, 4205407);
         }},
        {"nro fica como estava", "[Emitente]\nxLgr=RUA\n[Destinatario]\nNumero=10\n",
         [](const TNFe& n) {
             EXPECT_EQ(n.Emit.EnderEmit.nro, QStringLiteral("SEM NUMERO"));
             EXPECT_EQ(n.Dest.EnderDest.nro, QStringLiteral("10"));
         }},
        {"Tipo inferido das referências",
         "[NFref001]\nCNPJ=11222333000181\nnNF=5\n[NFref002]\nrefCTe=C\n[NFref003]\nIE=ISENTO\nCPF=11144477735\n[NFref004]\nnECF=7\nmod=2C\n"
         "[NFref005]\nTipo=NFe\nrefNFe=K\n[NFref006]\nCPF=11144477735\n[NFref007]\nrefNFe=NAO\n",
         [](const TNFe& n) {
             ASSERT_EQ(n.Ide.NFref.Count(), 5);
             EXPECT_EQ(n.Ide.NFref[0].RefNF.CNPJ, QStringLiteral("11222333000181"));
             EXPECT_EQ(n.Ide.NFref[0].RefNF.nNF, 5);
             EXPECT_EQ(n.Ide.NFref[1].refCTe, QStringLiteral("C"));
             EXPECT_EQ(n.Ide.NFref[2].RefNFP.CNPJCPF, QStringLiteral("11144477735"));
             EXPECT_EQ(n.Ide.NFref[3].RefECF.nECF, QStringLiteral("7"));
             EXPECT_EQ(n.Ide.NFref[3].RefECF.modelo, ECFModRef2C);
             EXPECT_EQ(n.Ide.NFref[4].refNFe, QStringLiteral("K"));
         }},
        {"modelo do ECF também de modelo, mod vence", "[NFref001]\nTipo=ECF\nmodelo=2B\nnCOO=1\n[NFref002]\nTipo=ECF\nmodelo=2B\nmod=2D\nnCOO=2\n",
         [](const TNFe& n) {
             EXPECT_EQ(n.Ide.NFref[0].RefECF.modelo, ECFModRef2B);
             EXPECT_EQ(n.Ide.NFref[1].RefECF.modelo, ECFModRef2D);
         }},
        {"LADI e adi misturados", "[Produto001]\ncProd=1\n[DI001001]\nNumeroDI=D1\n[LADI001001001]\nnAdicao=1\n[adi001001002]\nNumeroAdicao=2\n"
                                  "[adi001001003]\nnAdicao=3\n[LADI001001003]\nnAdicao=30\n",
         [](const TNFe& n) {
             const TAdiCollection& a = n.Det[0].Prod.DI[0].adi;
             ASSERT_EQ(a.Count(), 3);
             EXPECT_EQ(a[1].nAdicao, 2);
             EXPECT_EQ(a[1].nSeqAdi, 2);
             EXPECT_EQ(a[2].nAdicao, 30);
         }},
        {"vTroco da última seção de pagamento", "[pag001]\ntPag=01\nvTroco=5\n[pag002]\ntPag=03\n",
         [](const TNFe& n) { EXPECT_EQ(n.pag.vTroco, D("0")); }},
        {"det sem Produto, cProd vazio continua", "[det001]\nCodigo=A\n[Produto002]\ncProd=\n[det002]\ncProd=B\n[Produto003]\ncProd=FIM\n",
         [](const TNFe& n) {
             ASSERT_EQ(n.Det.Count(), 2);
             EXPECT_EQ(n.Det[0].Prod.cProd, QStringLiteral("A"));
             EXPECT_EQ(n.Det[1].Prod.cProd, QString());
             EXPECT_EQ(n.Det[1].Prod.nItem, 2);
         }},
        {"ICMS só com CSOSN, IPI de CST desconhecido, PIS-ST por Quantidade",
         "[Produto001]\ncProd=1\n[ICMS001]\nCSOSN=102\n[IPI001]\nCST=77\nvIPI=9\n[PISST001]\nQuantidade=2\n"
         "[COFINSST001]\nValorBase=\nQuantidade=\nvBC=5\n[ISSQN001]\nvBC=0\n",
         [](const TNFe& n) {
             const TImposto& i = n.Det[0].Imposto;
             EXPECT_EQ(i.ICMS.CSOSN, csosn102);
             EXPECT_EQ(i.ICMS.CST, cst00);
             EXPECT_EQ(i.IPI.CST, ipi00);
             EXPECT_EQ(i.IPI.vIPI, D("0"));
             EXPECT_EQ(i.PISST.qBCProd, D("2"));
             EXPECT_EQ(i.COFINSST.vBC, D("0"));
         }},
        {"ValorServicos do Total sobre vServ", "[Total]\nValorServicos=9\n[ISSQNtot]\nvServ=1\nvBC=2\n",
         [](const TNFe& n) {
             EXPECT_EQ(n.Total.ISSQNtot.vServ, D("9"));
             EXPECT_EQ(n.Total.ISSQNtot.vBC, D("2"));
         }},
        {"lacres e lacre, exporta e compra", "[Volume001]\nMarca=M\n[lacres001001]\nnLacre=A\n[Lacre001002]\nnLacre=B\n"
                                              "[exporta]\nUFembarq=\nUFSaidaPais=RS\n[compra]\nxCont=C\n",
         [](const TNFe& n) {
             ASSERT_EQ(n.Transp.Vol[0].Lacres.Count(), 2);
             EXPECT_EQ(n.Transp.Vol[0].Lacres[1].nLacre, QStringLiteral("B"));
             EXPECT_EQ(n.exporta.UFSaidaPais, QStringLiteral("RS"));
             EXPECT_EQ(n.compra.xCont, QStringLiteral("C"));
         }},
        {"medicamento de 3.10 pelo lote, Retirada pelo CPF, autXML só com dígitos",
         "[Produto001]\ncProd=1\n[med001001]\nnLote=L1\nvPMC=2\n[Retirada]\nCPF=11144477735\nxNome=R\n[Entrega]\nxNome=SEM DOC\n"
         "[autXML001]\nCNPJ=11.222.333/0001-81\n[autXML002]\nCPF=-\n",
         [](const TNFe& n) {
             ASSERT_EQ(n.Det[0].Prod.med.Count(), 1);
             EXPECT_EQ(n.Det[0].Prod.med[0].nLote, QStringLiteral("L1"));
             EXPECT_EQ(n.Retirada.xNome, QStringLiteral("R"));
             EXPECT_EQ(n.Entrega.xNome, QString());
             ASSERT_EQ(n.autXML.Count(), 1);
             EXPECT_EQ(n.autXML[0].CNPJCPF, QStringLiteral("11222333000181"));
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        c.conferir(*Ler(QString::fromUtf8(c.texto), [](TNFe& n) { n.Emit.EnderEmit.nro = QStringLiteral("SEM NUMERO"); }));
    }
}

// The sections in their order, every key of a written section, CR LF after every line and no blank
// line; the key error for both models, and a list too long for three digits.
TEST_F(NFeIni, TextoEscrito)
{
    TVOZaNFe comp;
    Configurar(comp, moNFe, true, false);
    NotaFiscal& nota = *comp.NotasFiscais().Add();
    PreencherCompleta(nota.NFe(), false);
    nota.GerarXML();
    const QString ini = nota.GerarNFeIni();

    EXPECT_TRUE(ini.endsWith(QStringLiteral("xMotivo=Autorizado o uso da NF-e\r\n")));
    EXPECT_FALSE(ini.contains(QStringLiteral("\r\n\r\n")));
    EXPECT_FALSE(ini.contains(QRegularExpression(QStringLiteral("[^\r]\n|\r[^\n]"))));
    const QStringList esperadas = {
        "infNFe", "Identificacao", "NFRef001", "NFRef002", "NFRef003", "NFRef004", "NFRef005", "Emitente", "Destinatario",
        "Retirada", "Entrega", "autXML001", "autXML002",
        "Produto001", "NVE001001", "NVE001002", "Rastro001001", "Rastro001002", "DI001001", "LADI001001001", "LADI001001002",
        "detExport001001", "detExport001002", "impostoDevol001", "Veiculo001", "ICMS001", "ICMSUFDEST001", "IPI001", "II001",
        "PIS001", "PISST001", "COFINS001", "COFINSST001",
        "Produto002", "Medicamento002001", "ICMS002", "ICMSUFDEST002", "IPI002", "PIS002", "COFINS002",
        "Produto003", "Arma003001", "Arma003002", "ICMS003", "ICMSUFDEST003", "PIS003", "COFINS003",
        "Produto004", "Combustivel004", "CIDE004", "encerrante004", "ICMSComb004", "ICMSInter004", "ICMSCons004", "ICMS004",
        "ICMSUFDEST004", "PIS004", "COFINS004",
        "Produto005", "ICMS005", "ICMSUFDEST005", "PIS005", "COFINS005", "ISSQN005",
        "Total", "ISSQNtot", "retTrib", "Transportador", "Reboque001", "Reboque002", "Volume001", "Lacre001001", "Lacre001002",
        "Volume002", "Lacre002001", "Lacre002002", "Fatura", "Duplicata001", "Duplicata002", "pag001", "pag002",
        "DadosAdicionais", "InfAdic001", "InfAdic002", "ObsFisco001", "procRef001", "procRef002", "Exporta", "Compra", "cana",
        "forDia001", "forDia002", "deduc001", "infRespTec", "procNFe"};
    EXPECT_EQ(Secoes(ini), esperadas);

    EXPECT_EQ(Chaves(ini, QStringLiteral("Identificacao")).join(QLatin1Char(' ')),
              QStringLiteral("cUF Codigo natOp indPag Modelo Serie nNF dEmi dSaiEnt tpNF idDest cMunFG tpAmb tpImp tpemis finNFe "
                             "indFinal indPres procEmi verProc dhCont xJust"));
    EXPECT_EQ(Chaves(ini, QStringLiteral("Retirada")).join(QLatin1Char(' ')),
              QStringLiteral("CNPJCPF xLgr nro xCpl xBairro cMun xMun UF xNome CEP cPais xPais Fone Email IE"));
    EXPECT_EQ(Chaves(ini, QStringLiteral("PIS002")).join(QLatin1Char(' ')), QStringLiteral("CST vBC pPIS qBCProd vAliqProd vPIS"));
    EXPECT_EQ(Chaves(ini, QStringLiteral("PIS001")).join(QLatin1Char(' ')), QStringLiteral("CST vBC pPIS vPIS"));
    EXPECT_EQ(Chaves(ini, QStringLiteral("PIS005")).join(QLatin1Char(' ')), QStringLiteral("CST"));
    EXPECT_EQ(Chaves(ini, QStringLiteral("pag001")).join(QLatin1Char(' ')), QStringLiteral("tPag vPag indPag tpIntegra CNPJ tBand cAut"));
    EXPECT_EQ(Chaves(ini, QStringLiteral("pag002")).last(), QStringLiteral("vTroco"));
    EXPECT_EQ(Chaves(ini, QStringLiteral("infRespTec")).join(QLatin1Char(' ')), QStringLiteral("CNPJ xContato email fone"));
    EXPECT_EQ(Chaves(ini, QStringLiteral("ICMS001")).size(), 42);
    EXPECT_EQ(Chaves(ini, QStringLiteral("Total")).size(), 23);
    EXPECT_EQ(Chaves(ini, QStringLiteral("Produto001")).size(), 32);
    // The value forms: shortest decimal with a comma, a date-time without the time at midnight.
    EXPECT_TRUE(ini.contains(QStringLiteral("\r\nqCom=3,1234\r\nvUnCom=12,3456789012\r\nvProd=38,56\r\n")));
    EXPECT_TRUE(ini.contains(QStringLiteral("\r\ndhCont=05/03/2024 07:30:15\r\n")));
    EXPECT_TRUE(ini.contains(QStringLiteral("\r\ndFab=01/01/2024\r\n")));
    EXPECT_TRUE(ini.contains(QStringLiteral("\r\nvICMSUFRemet=0\r\n")));
    EXPECT_TRUE(ini.contains(QStringLiteral("[infNFe]\r\nID=") + nota.NFe().infNFe.ID + QStringLiteral("\r\nVersao=4\r\n")));
    EXPECT_EQ(comp.NotasFiscais().GerarIni(), ini);

    // A payment-less note writes no change; a stand-alone IPI at its initial state is not written.
    TNFe vazio;
    vazio.infNFe.ID = nota.NFe().infNFe.ID;
    const QString ini2 = TNFeIni::GerarIni(vazio);
    EXPECT_FALSE(ini2.contains(QStringLiteral("vTroco")));
    EXPECT_EQ(TNFeIni::DecimalParaTexto(D("1234567890.12345678")), QStringLiteral("1234567890,12346"));
    EXPECT_EQ(TNFeIni::DecimalParaTexto(D("-0.5")), QStringLiteral("-0,5"));
    EXPECT_EQ(TNFeIni::RealParaTexto(0.1 + 0.2), QStringLiteral("0,3"));
    EXPECT_EQ(TNFeIni::DataHoraParaTexto(QDateTime()), QStringLiteral("30/12/1899"));

    for (const TvovModeloDF modelo : {moNFe, moNFCe}) {
        TVOZaNFe c;
        Configurar(c, modelo, true, false);
        NotaFiscal& n = *c.NotasFiscais().Add();
        Preencher(n.NFe());
        const QString prefixo = modelo == moNFe ? QStringLiteral("NFe") : QStringLiteral("NFCe");
        EXPECT_EQ(Erro([&] { n.GerarNFeIni(); }), prefixo + QStringLiteral(" Inconsistente para gerar INI. Chave Inválida."));
        n.GerarXML();
        n.NFe().infNFe.ID.chop(1);
        n.NFe().infNFe.ID += QLatin1Char(n.NFe().infNFe.ID.endsWith(QLatin1Char('9')) ? '0' : '9');
        EXPECT_EQ(Erro([&] { n.GerarNFeIni(); }), prefixo + QStringLiteral(" Inconsistente para gerar INI. Chave Inválida."));
    }

    for (int i = 0; i < 1000; ++i)
        vazio.pag.New();
    EXPECT_EQ(Erro([&] { TNFeIni::GerarIni(vazio); }), QStringLiteral("Lista pag com mais de 999 entradas."));
}

// Written and read back into a new note of the list, a full NF-e and a full NFC-e are the same
// model; the regenerated XML, signed, passes the schema and xmlsec1.
TEST_F(NFeIni, IdaEVolta)
{
    for (const bool nfce : {false, true}) {
        SCOPED_TRACE(nfce ? "NFC-e" : "NF-e");
        TVOZaNFe comp;
        Configurar(comp, nfce ? moNFCe : moNFe);
        comp.Configuracoes().Geral().SetFormaEmissao(nfce ? teNormal : teSVCAN);
        NotaFiscal& original = *comp.NotasFiscais().Add();
        PreencherCompleta(original.NFe(), nfce);
        original.GerarXML();
        const QString ini = comp.NotasFiscais().GerarIni();

        ASSERT_TRUE(comp.NotasFiscais().LoadFromIni(ini));
        ASSERT_EQ(comp.NotasFiscais().Count(), 2);
        NotaFiscal& lida = comp.NotasFiscais()[1];
        EXPECT_EQ(lida.NFe().procNFe.nProt, QString());
        EXPECT_EQ(lida.NFe().procNFe.cStat, 0);
        EXPECT_FALSE(lida.XMLOriginal().isEmpty());
        SemOQueOIniNaoLeva(original.NFe());
        SemOQueOIniNaoLeva(lida.NFe());
        EXPECT_EQ(Diferencas(original.NFe(), lida.NFe()).join(QLatin1Char('\n')).toStdString(), "");
        // The same text again, but for the protocol, which is never read.
        const QString semProtocolo = ini.left(ini.indexOf(QStringLiteral("[procNFe]")));
        EXPECT_EQ(lida.GerarNFeIni().left(semProtocolo.size() + 9), semProtocolo + QStringLiteral("[procNFe]"));

        if (!TemSchemas())
            GTEST_SKIP() << "Schemas oficiais da NF-e 4.00 ausentes (KESTRUNOVA_TEST_SCHEMAS_NFE='"
                         << PastaSchemas().toStdString() << "'): validação pelo schema não executada";
        lida.NFe().Transp.vagao.clear();
        lida.NFe().Transp.balsa.clear();
        lida.Assinar();
        EXPECT_NO_THROW(lida.Validar()) << lida.ErroValidacao().toStdString();
        EXPECT_EQ(XmlSec(lida.XMLAssinado()), QString());
    }
}

// A note of layout 3.10 carries its medicine by the batch, and validates against nfe_v3.10.xsd;
// a text of the older writer (the contingency entry as a date, none of the keys added since) reads
// as it always did.
TEST_F(NFeIni, Versao310ETextoAntigo)
{
    {
        TVOZaNFe comp;
        Configurar(comp, moNFe);
        comp.Configuracoes().Geral().SetVersaoDF(ve310);
        NotaFiscal& nota = *comp.NotasFiscais().Add();
        Preencher(nota.NFe());
        nota.NFe().infNFe.SetVersao(3.10);
        nota.NFe().Ide.indPag = ipVista;
        nota.NFe().Det[0].Prod.cEAN.clear();
        nota.NFe().Det[0].Prod.cEANTrib.clear();
        TmedCollectionItem* med = nota.NFe().Det[0].Prod.med.New();
        med->nLote = QStringLiteral("LOTE7");
        med->qLote = D("10");
        med->dFab = DH(2024, 1, 2);
        med->dVal = DH(2026, 1, 2);
        med->vPMC = D("19.9");
        nota.NFe().Det[0].Imposto.ICMS.CSOSN = csosn102;
        nota.NFe().pag[0].tPag = fpDinheiro;
        nota.GerarXML();
        const QString ini = nota.GerarNFeIni();
        EXPECT_TRUE(ini.contains(QStringLiteral("[Medicamento001001]\r\nnLote=LOTE7\r\nqLote=10\r\ndFab=02/01/2024\r\ndVal=02/01/2026\r\nvPMC=19,9\r\n")))
            << ini.toStdString();
        ASSERT_TRUE(comp.NotasFiscais().LoadFromIni(ini));
        NotaFiscal& lida = comp.NotasFiscais()[1];
        EXPECT_EQ(Diferencas(nota.NFe(), lida.NFe()).join(QLatin1Char('\n')).toStdString(), "");
        if (TemSchemas() && QFileInfo::exists(PastaSchemas() + QStringLiteral("/nfe_v3.10.xsd"))) {
            lida.Assinar();
            EXPECT_NO_THROW(lida.Validar()) << lida.ErroValidacao().toStdString();
        }
    }

    const auto nfe = Ler("[infNFe]\nVersao=4\n[Identificacao]\ncUF=43\nCodigo=1\nModelo=55\ndEmi=05/03/2024 08:07:09\ndhCont=05/03/2024\n"
                         "tpemis=6\n[Emitente]\nCNPJCPF=11222333000181\nUF=RS\ncMun=4314902\n[Destinatario]\nCNPJCPF=11144477735\nIM=\n"
                         "[Produto001]\ncProd=1\n[PIS001]\nCST=49\n[COFINS001]\nCST=49\n[pag001]\ntPag=01\nvPag=1\nvTroco=0\n"
                         "[procNFe]\nnProt=143240000000001\ncStat=100\n");
    EXPECT_EQ(nfe->Ide.dhCont, DH(2024, 3, 5));
    EXPECT_EQ(nfe->Ide.tpEmis, teSVCAN);
    EXPECT_EQ(nfe->Ide.modelo, 55);
    EXPECT_EQ(nfe->Ide.cUF, 43);
    EXPECT_EQ(nfe->Ide.cMunFG, 4314902);
    EXPECT_EQ(nfe->Det[0].Imposto.PIS.CST, pis49);
    EXPECT_EQ(nfe->Det[0].Imposto.PIS.vBC, D("0"));
    EXPECT_EQ(nfe->autXML.Count(), 0);
    EXPECT_EQ(nfe->infRespTec.CNPJ, QString());
    EXPECT_EQ(nfe->Det[0].Imposto.IPI.CST, ipi00);
    // The protocol is never read: a text cannot make a note look authorised.
    EXPECT_EQ(nfe->procNFe.nProt, QString());
    EXPECT_EQ(nfe->procNFe.cStat, 0);
}

// A reading that fails leaves the list and the note as they were: the text is read into a copy.
TEST_F(NFeIni, LeituraQueFalhaNaoDeixaNada)
{
    TVOZaNFe comp;
    Configurar(comp, moNFe, true, false);
    NotaFiscal& nota = *comp.NotasFiscais().Add();
    Preencher(nota.NFe());
    nota.GerarXML();
    const QString ini = nota.GerarNFeIni();
    const QString xml = nota.XMLOriginal();
    QString comItem3 = ini;
    comItem3.replace(QStringLiteral("[Total]"), QStringLiteral("[Produto002]\r\ncProd=2\r\n[Produto003]\r\ncProd=3\r\n[ISSQN003]\r\nvBC=10\r\n"
                                                               "cListServ=14.01\r\n[Total]"));
    const struct {
        const char* nome;
        QString texto;
        QString mensagem;
    } casos[] = {
        {"ISSQN sem cMunFG no item 3", comItem3, QStringLiteral("'' não é um número inteiro válido")},
        {"texto que não é INI nem arquivo", QStringLiteral("<NFe>"), QStringLiteral("String INI informada não é válida.")},
        {"vazio", QString(), QStringLiteral("String INI informada não é válida.")},
        {"nome longo demais", QString(255, QLatin1Char('a')), QStringLiteral("String INI informada não é válida.")},
        {"arquivo ausente", m_pasta.filePath(QStringLiteral("nao.ini")),
         QStringLiteral("Arquivo: %1 não encontrado.").arg(m_pasta.filePath(QStringLiteral("nao.ini")))},
        {"pasta em vez de arquivo", m_pasta.path(), QStringLiteral("Arquivo: %1 não encontrado.").arg(m_pasta.path())},
    };
    QStringList log;
    comp.OnGerarLog = [&log](const QString& m, bool&) { log << m; };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(Erro([&] { comp.NotasFiscais().LoadFromIni(c.texto); }), c.mensagem);
        EXPECT_EQ(comp.NotasFiscais().Count(), 1);
        // Into the note itself: the model and the XML stay.
        auto antes = std::make_unique<TNFe>();
        antes->Assign(nota.NFe());
        EXPECT_EQ(Erro([&] { nota.LerArqIni(c.texto); }), c.mensagem);
        EXPECT_EQ(Diferencas(*antes, nota.NFe()).join(QLatin1Char('\n')).toStdString(), "");
        EXPECT_EQ(nota.XMLOriginal(), xml);
        ASSERT_FALSE(log.isEmpty());
        EXPECT_EQ(log.last(), QStringLiteral("ERRO: ") + c.mensagem);
    }
    // Read from a file into the note, the model takes the text over and the XML is made again.
    QFile f(m_pasta.filePath(QStringLiteral("nota.ini")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ini.toUtf8());
    f.close();
    ASSERT_TRUE(comp.NotasFiscais().LoadFromIni(f.fileName()));
    EXPECT_EQ(comp.NotasFiscais()[1].NFe().Det.Count(), 1);
    EXPECT_EQ(comp.NotasFiscais()[1].NFe().infNFe.ID, nota.NFe().infNFe.ID);
}
