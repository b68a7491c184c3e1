/*
 * Builds one fixed note in memory, group by group, on top of what Preencher leaves in it. The nfce
 * flag leaves out the groups filled here for an NF-e alone, such as references, delivery places,
 * import, transport, billing and the service item. Values are literals, with no clock or random
 * source, so two runs give the same note. Lists grow through New, so the filling is meant to run
 * once on a fresh note. Nothing is calculated from the items: figures that agree do so because
 * they were written that way, and a change to one has to be carried to the others by hand.
 */
#pragma once
// A note with every group the writer knows filled (NF-e 4.00, or an NFC-e), each value as the
// layout takes it: the INI round trip and the writer's byte comparison start from it.
#include "NotaTeste.h"

#include <VOZaDFeUtil.h>
#include <vovAuxiliar.h>
#include <vovNFe.h>

namespace testsupport {

// Left out, the time is midnight, which suits the fields that hold a plain date. The value is in
// local time, without an explicit offset.
inline QDateTime DH(int a, int m, int d, int h = 0, int mi = 0, int s = 0) { return QDateTime(QDate(a, m, d), QTime(h, mi, s)); }

// A key of 43 digits with its check digit.
inline QString Chave(const char* corpo)
{
    // The digit is worked out here rather than typed, so a body can be edited without leaving a
    // stale digit: 43 digits go in and 44 come out.
    int dv = 0;
    CalcularDigitoChave(QString::fromLatin1(corpo), dv);
    return QString::fromLatin1(corpo) + QString::number(dv);
}

// Every group of an NF-e 4.00 (or an NFC-e) filled, each value as the layout takes it, so the
// regenerated XML validates; every case the round trip must carry is in it.
inline void PreencherCompleta(TNFe& nfe, bool nfce)
{
    // Has to come first: the code below overwrites part of what it sets and relies on it for the
    // first item and the first payment, Det[0] and pag[0]. The NF-e is issued in contingency, and
    // so gets a contingency time and reason below; the NFC-e is issued normally and gets neither.
    Preencher(nfe, nfce ? teNormal : teSVCAN);
    TIde& ide = nfe.Ide;
    ide.indPag = ipPrazo;
    // A null date stands for no exit date on the NFC-e. The NF-e value has a second that is not
    // zero, so a lost time of day would show.
    ide.dSaiEnt = nfce ? QDateTime() : DH(2024, 3, 5, 9, 0, 1);
    ide.idDest = doInterna;
    ide.finNFe = fnNormal;
    ide.procEmi = peAplicativoContribuinte;
    if (!nfce) {
        // With its time, which the older writer dropped.
        ide.dhCont = DH(2024, 3, 5, 7, 30, 15);
        ide.xJust = QStringLiteral("SEFAZ DE ORIGEM FORA DO AR DESDE AS SETE HORAS");
        // Each entry holds a single kind of reference, as the layout offers them as alternatives:
        // NF-e, paper note, producer's note, CT-e and fiscal printer. The pointer r moves to a new
        // entry before each kind; without that, two kinds would land in one entry.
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
        // The same body as the NF-e key above except for the model, 57 in place of 55, so its
        // check digit has to be worked out anew.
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
    // A recipient who is not a contributor has no state registration, so none is filled here.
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
        // Both places share the address, and only document and name vary. One call passes 14
        // digits and the other 11, so CNPJ and CPF each pass through the single CNPJCPF field.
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
        // Again one CNPJ and one CPF, so both forms of the entry are present.
        nfe.autXML.New()->CNPJCPF = QStringLiteral("11222333000181");
        nfe.autXML.New()->CNPJCPF = QStringLiteral("11144477735");
    }

    // The first item of Preencher, then one item per kind of product detail and tax.
    TDetCollectionItem& i1 = nfe.Det[0];
    // Gives an item what all the items share, with its number in the code and description: 2 gives
    // P2 and PRODUTO 2. Of the taxes it sets only vTotTrib. It overwrites the fields it knows, so
    // a value particular to an item must be set after the call.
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
        // The figures fit together: 3.1234 x 12.3456789012 is 38.5605, rounded to 38.56. The
        // taxable unit is a twelfth of the box, so the quantity is 3.1234 x 12 = 37.4808 and the
        // price 12.3456789012 / 12 = 1.0288065751, with the same total.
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
        // The issuer is under the normal regime, which uses CST; CSOSN belongs to the Simples
        // Nacional and is emptied so that one code alone decides the ICMS group.
        c.CSOSN = csosnVazio;
        c.CST = cst00;
        c.orig = oeEstrangeiraImportacaoDireta;
        c.modBC = dbiValorOperacao;
        // 17.5% of 38.56 is 6.748, written as 6.75; the 2% of FCP gives 0.7712, written as 0.77.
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
        // Two lots that differ in number, dates and code, so that a reader which repeats the first
        // or loses the second is noticed.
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
        // Importing on behalf of a third party is the case that calls for that party's CNPJ and
        // state, filled in the next two lines.
        di->tpIntermedio = tiContaOrdem;
        di->CNPJ = QStringLiteral("11222333000181");
        di->UFTerceiro = QStringLiteral("SC");
        di->cExportador = QStringLiteral("EXP-1");
        for (int a = 1; a <= 2; ++a) {
            TAdiCollectionItem* adi = di->adi.New();
            adi->nAdicao = a;
            // Runs 11, 12 while nAdicao runs 1, 2, so exchanging the two fields would change the
            // result.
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
        // The layout allows an item only one of vehicle, medicine, weapon or fuel. That is why
        // they are spread over items 1 to 4; moving two of them to one item would break the
        // schema.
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
        // 5% of 38.56 is 1.928, written as 1.93.
        ipi.vBC = D("38.56");
        ipi.pIPI = D("5");
        ipi.vIPI = D("1.93");
        i1.Imposto.II.vBc = D("30");
        i1.Imposto.II.vDespAdu = D("2");
        i1.Imposto.II.vII = D("3");
        i1.Imposto.II.vIOF = D("0.5");
    }
    // PIS and COFINS by rate on the same base: 1.65% of 38.56 gives 0.64 and 7.6% gives 2.93.
    // Items 3 and 4 use the form by quantity.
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
    // The state of destination gets the difference between the rates, 18 - 12 = 6%, which on 38.56
    // is 2.31. With a share of 100% nothing remains for the state of origin, hence the explicit 0.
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
        // The tax withheld earlier is 18% of 30 = 5.40, less the 1.20 of the substitute, which
        // leaves 4.20. The effective group reduces the same 30 by 10% to 27, and 18% of that is
        // 4.86.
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
    // 0.65% of 10 is 0.065, written as 0.07, a value that depends on rounding the half up.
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
        // The two entries take different types, so both values of the enumeration pass through the
        // list.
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
        // The margin of 40% raises 38.56 to 53.98. Of that, 18% is 9.72, and less the 6.94 of the
        // own operation 2.78 remains as substitution tax. The reduction pRedBCST is carried as a
        // field and does not enter these figures.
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
    // By quantity, the base is the 3.1234 sold: times 0.5 it gives 1.56 of PIS, and times 1 it
    // gives 3.12 of COFINS.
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
        // Quantity times value per unit: 100 x 0.1 = 10.
        c.CIDE.qBCProd = D("100");
        c.CIDE.vAliqProd = D("0.1");
        c.CIDE.vCIDE = D("10");
        c.encerrante.nBico = 3;
        c.encerrante.nBomba = 2;
        c.encerrante.nTanque = 1;
        c.encerrante.vEncIni = D("1000.123");
        c.encerrante.vEncFin = D("1100.456");
        // The fuel's ICMS values count from 1 to 8 across three groups, so a value written to or
        // read from a neighbouring field is seen at once.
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
        // A reduction of 10% takes 38.56 to 34.70, and 18% of that is 6.25. The substitution tax
        // is 18% of 40 = 7.20 less those 6.25, which is 0.95. The deferral is 33.3333% of 7,
        // written as 2.33.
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
        // Set after produto, which has just filled in the codes of a product; before the call
        // these two lines would be overwritten.
        i5.Prod.NCM = QStringLiteral("00");
        i5.Prod.CEST.clear();
        TISSQN& s = i5.Imposto.ISSQN;
        // A service carries ISSQN in the place of ICMS, so this item gets no ICMS values. The tax
        // is 5% of 38.56 = 1.93; the deductions and discounts beside it do not reduce the base
        // here.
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
        // These two codes are for operations without tax to pay, so the code stands alone, with no
        // base, rate or value.
        i5.Imposto.PIS.CST = pis07;
        i5.Imposto.COFINS.CST = cof08;
    }

    TICMSTot& t = nfe.Total.ICMSTot;
    int k = 1;
    // Each total gets its own amount from its place in the list: 1001 with two decimals is 10.01
    // for vBC, then 20.02 for vICMS, up to 230.23 for vTotTrib, the 23rd. They are not sums of the
    // items. A field inserted in the middle shifts every amount after it, and with them any
    // expected text that holds these totals.
    for (TvovMoeda* v : {&t.vBC, &t.vICMS, &t.vICMSDeson, &t.vFCP, &t.vICMSUFDest, &t.vICMSUFRemet, &t.vFCPUFDest, &t.vBCST, &t.vST,
                         &t.vFCPST, &t.vFCPSTRet, &t.vProd, &t.vFrete, &t.vSeg, &t.vDesc, &t.vII, &t.vIPI, &t.vIPIDevol, &t.vPIS,
                         &t.vCOFINS, &t.vOutro, &t.vNF, &t.vTotTrib})
        *v = plat::Decimal::deMantissa(k++ * 1001, 2);
    if (!nfce) {
        TISSQNtot& s = nfe.Total.ISSQNtot;
        // Repeats the figures of the service item, the only one with ISSQN, so a change there
        // belongs here too.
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
        // Seven different amounts in steps of 1.1, so two fields exchanged would show.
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
        // 12% of the base of 100 is 12.
        tr.retTransp.pICMSRet = D("12");
        tr.retTransp.vICMSRet = D("12");
        tr.retTransp.CFOP = QStringLiteral("5353");
        tr.retTransp.cMunFG = 4314902;
        tr.veicTransp.placa = QStringLiteral("ABC1D23");
        tr.veicTransp.UF = QStringLiteral("RS");
        tr.veicTransp.RNTC = QStringLiteral("12345678");
        for (int n = 1; n <= 2; ++n) {
            TreboqueCollectionItem* r2 = tr.Reboque.New();
            // A letter follows the marker on purpose here and in the seals: Qt would read a digit
            // after %1 as part of the marker's number. The plates become REB1A23 and REB2A23.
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
            // Each volume has its own list of seals, two in each, so the test also covers a list
            // inside a list: LAC1A and LAC1B in the first, LAC2A and LAC2B in the second.
            v->Lacres.New()->nLacre = QStringLiteral("LAC%1A").arg(n);
            v->Lacres.New()->nLacre = QStringLiteral("LAC%1B").arg(n);
        }
        // The layout takes a road vehicle, a wagon or a ferry: the schema check clears these two.
        tr.vagao = QStringLiteral("VAGAO-1");
        tr.balsa = QStringLiteral("BALSA-1");

        nfe.Cobr.Fat.nFat = QStringLiteral("FAT-1");
        // The invoice closes: 200 less 10 is 190, and the two instalments below are 95 each.
        nfe.Cobr.Fat.vOrig = D("200");
        nfe.Cobr.Fat.vDesc = D("10");
        nfe.Cobr.Fat.vLiq = D("190");
        for (int n = 1; n <= 2; ++n) {
            TDupCollectionItem* dup = nfe.Cobr.Dup.New();
            dup->nDup = QStringLiteral("00%1").arg(n);
            // The number of the instalment moves the due month, giving the fifth of April and the
            // fifth of May.
            dup->dVenc = DH(2024, 3 + n, 5);
            dup->vDup = D("95");
        }
    }
    // The first payment comes from Preencher and keeps its means of payment; only the term and the
    // value are replaced. The card that follows is a second entry.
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
    // The change belongs to the list of payments as a whole, not to one entry.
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
            // The two processes have different origins, so a reader that gives every entry one
            // fixed origin would fail.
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
        // The sugar cane totals agree with the days: 2 x 100.5 = 201, and with the earlier 1000.25
        // the total is 1201.25. These fractions are exact in binary floating point, so no rounding
        // noise reaches the text. Below, 500 less the deduction of 10 is 490.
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
    // The answer of the tax authority, filled for both models: status 100 is an authorised note,
    // and the reason text goes with it. With a protocol present, the note can be treated as
    // already processed.
    nfe.procNFe.nProt = QStringLiteral("143240000000001");
    nfe.procNFe.cStat = 100;
    nfe.procNFe.xMotivo = QStringLiteral("Autorizado o uso da NF-e");
}

}  // namespace testsupport
