// The document model: the defaults a new note starts with, the layout version's reading rule, deep
// copies of a fully filled note, the lists' ownership and index errors, and the vehicle's fuel text.
#include <vovNFe.h>

#include <DecimalTeste.h>

#include <QDate>
#include <QVariant>
#include <gtest/gtest.h>

using testsupport::D;

namespace {

// Turns a decimal into text so that it fits in the same QVariant table as the integers, doubles
// and strings; both sides of a row must go through it, or text would be compared with a decimal.
QVariant V(const plat::Decimal& d) { return QVariant(d.paraTexto()); }

TEST(vovNFe, ValoresDeUmaNotaNova)
{
    TNFe nfe;
    // The lists of a new note are empty, so one item and one payment are created to have their
    // defaults read. The lists own both entries, and the references hold as long as nfe lives.
    const TDetCollectionItem& item = *nfe.Det.New();
    const TpagCollectionItem& pagamento = *nfe.pag.New();
    const TImposto& imp = item.Imposto;
    // Enums are cast to int so that QVariant can compare them. The country default depends on
    // where an address sits: the addresses of Emit and Dest start at 1058 and BRASIL, while
    // Retirada, Entrega and a TenderEmit created on its own start without a country.
    const struct {
        const char* campo;
        QVariant atual;
        QVariant esperado;
    } casos[] = {
        {"infNFe.ID", nfe.infNFe.ID, QString()},
        {"infNFe.Versao", nfe.infNFe.Versao(), 2.0},
        {"infNFe.VersaoStr", nfe.infNFe.VersaoStr(), QStringLiteral("versao=\"2.00\"")},
        {"Ide.cNF", nfe.Ide.cNF, 0},
        {"Ide.indPag", int(nfe.Ide.indPag), int(ipVista)},
        {"Ide.tpNF", int(nfe.Ide.tpNF), int(tnEntrada)},
        {"Ide.tpImp", int(nfe.Ide.tpImp), int(tiSemGeracao)},
        {"Ide.tpEmis", int(nfe.Ide.tpEmis), int(teNormal)},
        {"Ide.tpAmb", int(nfe.Ide.tpAmb), int(taProducao)},
        {"Ide.finNFe", int(nfe.Ide.finNFe), int(fnNormal)},
        {"Ide.indPres", int(nfe.Ide.indPres), int(pcNao)},
        {"Ide.procEmi", int(nfe.Ide.procEmi), int(peAplicativoContribuinte)},
        {"Ide.dEmi nula", nfe.Ide.dEmi.isNull(), true},
        {"Ide.NFref", int(nfe.Ide.NFref.Count()), 0},
        {"Emit.CRT", int(nfe.Emit.CRT), int(crtRegimeNormal)},
        {"Emit.EnderEmit.cPais", nfe.Emit.EnderEmit.cPais, 1058},
        {"Emit.EnderEmit.xPais", nfe.Emit.EnderEmit.xPais, QStringLiteral("BRASIL")},
        {"Dest.EnderDest.cPais", nfe.Dest.EnderDest.cPais, 1058},
        {"Dest.EnderDest.xPais", nfe.Dest.EnderDest.xPais, QStringLiteral("BRASIL")},
        {"Dest.indIEDest", int(nfe.Dest.indIEDest), int(inContribuinte)},
        {"Retirada.cPais", nfe.Retirada.cPais, 0},
        {"Entrega.xPais", nfe.Entrega.xPais, QString()},
        {"TenderEmit avulso cPais", TenderEmit().cPais, 0},
        {"NFref RefECF.modelo", int(TNFrefCollectionItem().RefECF.modelo), int(ECFModRefVazio)},
        {"autXML", int(nfe.autXML.Count()), 0},
        {"Prod.indEscala", int(item.Prod.indEscala), int(ieNenhum)},
        {"Prod.IndTot", int(item.Prod.IndTot), int(itSomaTotalNFe)},
        {"Prod.DI", int(item.Prod.DI.Count()), 0},
        {"Prod.vUnCom", item.Prod.vUnCom, 0.0},
        {"Prod.veicProd.tpOP", int(item.Prod.veicProd.tpOP), int(toVendaConcessionaria)},
        {"Prod.veicProd.condVeic", int(item.Prod.veicProd.condVeic), int(cvAcabado)},
        {"arma.tpArma", int(TarmaCollectionItem().tpArma), int(taUsoPermitido)},
        {"DI.tpViaTransp", int(TDICollectionItem().tpViaTransp), int(tvMaritima)},
        {"DI.tpIntermedio", int(TDICollectionItem().tpIntermedio), int(tiContaPropria)},
        {"ICMS.orig", int(imp.ICMS.orig), int(oeNacional)},
        {"ICMS.CST", int(imp.ICMS.CST), int(cst00)},
        {"ICMS.CSOSN", int(imp.ICMS.CSOSN), int(csosnVazio)},
        {"ICMS.modBC", int(imp.ICMS.modBC), int(dbiMargemValorAgregado)},
        {"ICMS.modBCST", int(imp.ICMS.modBCST), int(dbisPrecoTabelado)},
        {"ICMS.motDesICMS", int(imp.ICMS.motDesICMS), int(mdiTaxi)},
        {"ICMS.vICMSSubstituto", V(imp.ICMS.vICMSSubstituto), V(D("0"))},
        {"IPI.CST", int(imp.IPI.CST), int(ipi00)},
        {"PIS.CST", int(imp.PIS.CST), int(pis01)},
        {"COFINS.CST", int(imp.COFINS.CST), int(cof01)},
        {"ISSQN.indISSRet", int(imp.ISSQN.indISSRet), int(iirSim)},
        {"ISSQN.indISS", int(imp.ISSQN.indISS), int(iiExigivel)},
        {"ISSQN.indIncentivo", int(imp.ISSQN.indIncentivo), int(iiSim)},
        {"ISSQN.cSitTrib", int(imp.ISSQN.cSitTrib), int(ISSQNcSitTribVazio)},
        {"Total.ISSQNtot.cRegTrib", int(nfe.Total.ISSQNtot.cRegTrib), int(RTISSMicroempresaMunicipal)},
        {"Total.ICMSTot.vNF", V(nfe.Total.ICMSTot.vNF), V(D("0"))},
        {"Transp.modFrete", int(nfe.Transp.modFrete), int(mfContaEmitente)},
        {"Transp.Vol", int(nfe.Transp.Vol.Count()), 0},
        {"Cobr.Dup", int(nfe.Cobr.Dup.Count()), 0},
        {"pag.vTroco", V(nfe.pag.vTroco), V(D("0"))},
        {"pag.indPag", int(pagamento.indPag), int(ipNenhum)},
        {"pag.tPag", int(pagamento.tPag), int(fpDinheiro)},
        {"pag.tpIntegra", int(pagamento.tpIntegra), int(tiNaoInformado)},
        {"pag.tBand", int(pagamento.tBand), int(bcVisa)},
        {"procRef.indProc", int(TprocRefCollectionItem().indProc), int(ipSEFAZ)},
        {"procNFe.cStat", nfe.procNFe.cStat, 0},
        {"procNFe.tpAmb", int(nfe.procNFe.tpAmb), int(taProducao)},
        {"signature.URI", nfe.signature.URI, QString()},
    };
    // A failed EXPECT does not stop the loop, so one run reports every wrong default by its row
    // name.
    for (const auto& c : casos)
        EXPECT_EQ(c.atual, c.esperado) << c.campo;
}

TEST(vovNFe, VersaoDoLayout)
{
    // Zero and negative versions read as 2.0, the same value a new note gives. The text form has
    // two decimals, so 3.1 becomes 3.10 and 4 becomes 4.00.
    const struct {
        double guardada;
        double lida;
        const char* texto;
    } casos[] = {
        {0, 2.0, "versao=\"2.00\""}, {-1, 2.0, "versao=\"2.00\""}, {3.1, 3.1, "versao=\"3.10\""},
        {4, 4.0, "versao=\"4.00\""},
    };
    for (const auto& c : casos) {
        TInfNFe inf;
        inf.SetVersao(c.guardada);
        // Exact comparison of doubles works here because the value is only stored and read back,
        // with no arithmetic in between.
        EXPECT_EQ(inf.Versao(), c.lida) << c.guardada;
        EXPECT_EQ(inf.VersaoStr(), QString::fromLatin1(c.texto)) << c.guardada;
        // A copy reads the version through the same rule.
        TInfNFe copia;
        // The source may hold 0 or -1 at this point; the copy has to read 2.0 for them as well.
        copia.Assign(inf);
        EXPECT_EQ(copia.Versao(), c.lida) << c.guardada;
    }
}

TEST(vovNFe, MoedaGuardaQuatroCasas)
{
    TProd prod;
    // The fifth decimal is rounded, not cut off: 1.23456 becomes 1.2346, where cutting would leave
    // 1.2345. The rounding happens on assignment, so later reads see only four places.
    prod.qCom = D("1.23456");
    EXPECT_EQ(prod.qCom, D("1.2346"));
    EXPECT_EQ(prod.qCom.escala(), 4);
    // The sum is worked out first and then stored; 10.75 fits in four places, so nothing is lost.
    prod.vProd = D("10.5") + D("0.25");
    EXPECT_EQ(prod.vProd, D("10.75"));
    // A plain integer can be assigned directly and compares equal to the decimal 3.
    prod.vDesc = 3;
    EXPECT_EQ(prod.vDesc, D("3"));
}

// Every group filled with values that differ from the defaults.
void Preencher(TNFe& nfe)
{
    // The two copy tests compare against the literals set in this function, so a value changed
    // here has to be changed in their expectations too.
    nfe.infNFe.ID = QStringLiteral("NFe43240312345678000195650010000000011123456780");
    nfe.infNFe.SetVersao(4.0);
    nfe.Ide.cUF = 43;
    nfe.Ide.cNF = -2;
    nfe.Ide.natOp = QStringLiteral("VENDA");
    nfe.Ide.modelo = 65;
    nfe.Ide.nNF = 1;
    nfe.Ide.dEmi = QDateTime(QDate(2024, 3, 5), QTime(8, 7, 9));
    nfe.Ide.tpNF = tnSaida;
    nfe.Ide.tpAmb = taHomologacao;
    nfe.Ide.indPres = pcPresencial;
    // Three references with different keys let the copy test see a lost, repeated or reordered
    // entry, because it looks for the third key at index 2.
    for (const char* chave : {"43240312345678000195550010000000011123456781", "43240312345678000195550010000000021123456782",
                              "43240312345678000195550010000000031123456783"}) {
        // New() appends an entry and returns a pointer to it; the list remains the owner, so the
        // pointer is only used for filling and must not be deleted.
        TNFrefCollectionItem* ref = nfe.Ide.NFref.New();
        ref->refNFe = QString::fromLatin1(chave);
        ref->RefNF.nNF = 7;
        ref->RefECF.modelo = ECFModRef2D;
    }
    nfe.Emit.CNPJCPF = QStringLiteral("12345678000195");
    nfe.Emit.xNome = QStringLiteral("Restaurante & Bar");
    nfe.Emit.EnderEmit.xMun = QStringLiteral("Porto Alegre");
    nfe.Emit.CRT = crtSimplesNacional;
    nfe.Avulsa.vDAR = D("12.5");
    nfe.Dest.CNPJCPF = QStringLiteral("12345678909");
    nfe.Dest.indIEDest = inNaoContribuinte;
    nfe.Dest.EnderDest.CEP = 90000000;
    nfe.Retirada.xLgr = QStringLiteral("Rua A");
    nfe.Entrega.xLgr = QStringLiteral("Rua B");
    nfe.autXML.New()->CNPJCPF = QStringLiteral("11222333000181");

    TDetCollectionItem* item = nfe.Det.New();
    item->Prod.nItem = 1;
    item->Prod.cProd = QStringLiteral("001");
    item->Prod.CFOP = QStringLiteral("5102");
    item->Prod.qCom = D("2.5");
    // This field is a double and keeps all ten decimals, unlike qCom above, which is held to four
    // places.
    item->Prod.vUnCom = 12.3456789012;
    item->Prod.indEscala = ieRelevante;
    item->Prod.NVE.New()->NVE = QStringLiteral("AA0001");
    // Builds lists inside a list inside an item: two DI entries, DI0 and DI1, with three adi
    // entries each. A copy that stopped at the outer list would fail on the inner ones.
    for (int d = 0; d < 2; ++d) {
        TDICollectionItem* di = item->Prod.DI.New();
        di->nDi = QStringLiteral("DI%1").arg(d);
        di->tpViaTransp = tvAerea;
        for (int a = 1; a <= 3; ++a) {
            TAdiCollectionItem* adi = di->adi.New();
            // Numbering starts at 1 while the list index starts at 0, so the entry at index 2
            // carries nAdicao 3.
            adi->nAdicao = a;
            adi->vDescDI = D("1.5");
        }
    }
    item->Prod.rastro.New()->nLote = QStringLiteral("L1");
    item->Prod.med.New()->vPMC = D("9.99");
    item->Prod.arma.New()->tpArma = taUsoRestrito;
    item->Prod.veicProd.tpComb = QStringLiteral("02");
    // Neighbouring fields get different values (10, 20, 30, 4.5), so a copy that mixed up two of
    // them would be noticed.
    item->Prod.comb.pGLP = D("10");
    item->Prod.comb.pGNn = D("20");
    item->Prod.comb.pGNi = D("30");
    item->Prod.comb.vPart = D("4.5");
    item->Prod.comb.CIDE.vCIDE = D("0.1");
    item->Prod.comb.encerrante.nBico = 3;
    item->Imposto.vTotTrib = D("1.11");
    // CST and CSOSN are both set on the same item; the model stores the two side by side, and
    // setting one does not clear the other.
    item->Imposto.ICMS.CST = cst60;
    item->Imposto.ICMS.CSOSN = csosn500;
    item->Imposto.ICMS.vICMSSubstituto = D("2.22");
    item->Imposto.ICMS.vBCEfet = D("3.33");
    item->Imposto.ICMS.pICMSEfet = D("18");
    item->Imposto.ICMS.vICMSEfet = D("0.6");
    item->Imposto.PIS.CST = pis49;
    item->Imposto.COFINS.CST = cof49;
    item->Imposto.ISSQN.indISSRet = iirNao;
    item->Imposto.ICMSUFDest.vICMSUFDest = D("0.5");
    item->pDevol = D("50");
    item->infAdProd = QStringLiteral("sem gelo");

    nfe.Total.ICMSTot.vNF = D("30.86");
    nfe.Total.ISSQNtot.cRegTrib = RTISSMEI;
    nfe.Total.retTrib.vIRRF = D("1");
    nfe.Transp.modFrete = mfSemFrete;
    nfe.Transp.Transporta.xNome = QStringLiteral("Transportadora");
    TVolCollectionItem* vol = nfe.Transp.Vol.New();
    vol->qVol = 2;
    vol->Lacres.New()->nLacre = QStringLiteral("LAC1");
    nfe.Transp.Reboque.New()->placa = QStringLiteral("ABC1D23");
    nfe.Transp.vagao = QStringLiteral("V1");
    nfe.Cobr.Fat.vLiq = D("30.86");
    TDupCollectionItem* dup = nfe.Cobr.Dup.New();
    dup->nDup = QStringLiteral("001");
    dup->dVenc = QDateTime(QDate(2024, 4, 5), QTime(0, 0));
    // The first payment keeps its default tPag, which is fpDinheiro, and only the second sets a
    // type, so the list holds one untouched and one changed kind.
    TpagCollectionItem* dinheiro = nfe.pag.New();
    dinheiro->vPag = D("40");
    TpagCollectionItem* cartao = nfe.pag.New();
    cartao->tPag = fpCartaoCredito;
    cartao->tBand = bcElo;
    cartao->vPag = D("0.86");
    // The change belongs to the list itself and not to an entry. With it the figures agree with
    // the note's total: 40 + 0.86 - 10 = 30.86, the same as vNF and vLiq.
    nfe.pag.vTroco = D("10");
    nfe.InfAdic.infCpl = QStringLiteral("Mesa 4");
    nfe.InfAdic.obsCont.New()->xCampo = QStringLiteral("garcom");
    nfe.InfAdic.procRef.New()->indProc = ipOutros;
    nfe.exporta.UFSaidaPais = QStringLiteral("RS");
    nfe.compra.xPed = QStringLiteral("P1");
    nfe.cana.qTotMes = 1.5;
    nfe.cana.fordia.New()->dia = 3;
    nfe.cana.deduc.New()->vDed = D("2");
    nfe.infNFeSupl.qrCode = QStringLiteral("https://qr");
    nfe.signature.DigestValue = QStringLiteral("ZGlnZXN0");
    nfe.procNFe.nProt = QStringLiteral("143240000000001");
    nfe.procNFe.cStat = 100;
    nfe.infRespTec.idCSRT = 1;
}

TEST(vovNFe, CopiaProfundaDeUmaNotaCompleta)
{
    // The source is held by a pointer so that it can be destroyed in the middle of the test while
    // the copy stays in scope.
    auto origem = std::make_unique<TNFe>();
    Preencher(*origem);
    TNFe copia;
    copia.Assign(*origem);
    // The source goes away: whatever the copy still reads is its own.
    origem.reset();

    EXPECT_EQ(copia.infNFe.ID, QStringLiteral("NFe43240312345678000195650010000000011123456780"));
    EXPECT_EQ(copia.infNFe.Versao(), 4.0);
    EXPECT_EQ(copia.Ide.cNF, -2);
    EXPECT_EQ(copia.Ide.dEmi, QDateTime(QDate(2024, 3, 5), QTime(8, 7, 9)));
    EXPECT_EQ(copia.Ide.indPres, pcPresencial);
    // The counts are fatal checks because the lines after them index into the list, and an index
    // out of range raises EListError.
    ASSERT_EQ(copia.Ide.NFref.Count(), 3);
    EXPECT_EQ(copia.Ide.NFref[2].refNFe, QStringLiteral("43240312345678000195550010000000031123456783"));
    EXPECT_EQ(copia.Ide.NFref[0].RefECF.modelo, ECFModRef2D);
    EXPECT_EQ(copia.Emit.xNome, QStringLiteral("Restaurante & Bar"));
    EXPECT_EQ(copia.Emit.EnderEmit.xMun, QStringLiteral("Porto Alegre"));
    EXPECT_EQ(copia.Emit.CRT, crtSimplesNacional);
    EXPECT_EQ(copia.Avulsa.vDAR, D("12.5"));
    EXPECT_EQ(copia.Dest.indIEDest, inNaoContribuinte);
    EXPECT_EQ(copia.Dest.EnderDest.CEP, 90000000);
    EXPECT_EQ(copia.Retirada.xLgr, QStringLiteral("Rua A"));
    EXPECT_EQ(copia.Entrega.xLgr, QStringLiteral("Rua B"));
    ASSERT_EQ(copia.autXML.Count(), 1);

    ASSERT_EQ(copia.Det.Count(), 1);
    // Refers to the entry inside the copy's list, so it stays good only while that entry is
    // neither deleted nor replaced.
    const TDetCollectionItem& item = copia.Det[0];
    EXPECT_EQ(item.Prod.CFOP, QStringLiteral("5102"));
    EXPECT_EQ(item.Prod.qCom, D("2.5"));
    EXPECT_EQ(item.Prod.vUnCom, 12.3456789012);
    EXPECT_EQ(item.Prod.indEscala, ieRelevante);
    EXPECT_EQ(item.Prod.NVE[0].NVE, QStringLiteral("AA0001"));
    ASSERT_EQ(item.Prod.DI.Count(), 2);
    // Goes down to the innermost entries: each of the two DI copies must have its own number and
    // all three adi entries, with the last one still in last place.
    for (qsizetype d = 0; d < 2; ++d) {
        ASSERT_EQ(item.Prod.DI[d].adi.Count(), 3);
        EXPECT_EQ(item.Prod.DI[d].nDi, QStringLiteral("DI%1").arg(d));
        EXPECT_EQ(item.Prod.DI[d].tpViaTransp, tvAerea);
        EXPECT_EQ(item.Prod.DI[d].adi[2].nAdicao, 3);
        EXPECT_EQ(item.Prod.DI[d].adi[2].vDescDI, D("1.5"));
    }
    EXPECT_EQ(item.Prod.rastro[0].nLote, QStringLiteral("L1"));
    EXPECT_EQ(item.Prod.med[0].vPMC, D("9.99"));
    EXPECT_EQ(item.Prod.arma[0].tpArma, taUsoRestrito);
    // Checks the copied tpComb through the text derived from it: "02" is what yields "02 -
    // GASOLINA".
    EXPECT_EQ(item.Prod.veicProd.CombDescricao(), QStringLiteral("02 - GASOLINA"));
    EXPECT_EQ(item.Prod.comb.pGLP, D("10"));
    EXPECT_EQ(item.Prod.comb.pGNn, D("20"));
    EXPECT_EQ(item.Prod.comb.pGNi, D("30"));
    EXPECT_EQ(item.Prod.comb.vPart, D("4.5"));
    EXPECT_EQ(item.Prod.comb.CIDE.vCIDE, D("0.1"));
    EXPECT_EQ(item.Prod.comb.encerrante.nBico, 3);
    EXPECT_EQ(item.Imposto.vTotTrib, D("1.11"));
    EXPECT_EQ(item.Imposto.ICMS.CST, cst60);
    EXPECT_EQ(item.Imposto.ICMS.CSOSN, csosn500);
    EXPECT_EQ(item.Imposto.ICMS.vICMSSubstituto, D("2.22"));
    EXPECT_EQ(item.Imposto.ICMS.vBCEfet, D("3.33"));
    EXPECT_EQ(item.Imposto.ICMS.pICMSEfet, D("18"));
    EXPECT_EQ(item.Imposto.ICMS.vICMSEfet, D("0.6"));
    EXPECT_EQ(item.Imposto.PIS.CST, pis49);
    EXPECT_EQ(item.Imposto.COFINS.CST, cof49);
    EXPECT_EQ(item.Imposto.ISSQN.indISSRet, iirNao);
    EXPECT_EQ(item.Imposto.ICMSUFDest.vICMSUFDest, D("0.5"));
    EXPECT_EQ(item.pDevol, D("50"));
    EXPECT_EQ(item.infAdProd, QStringLiteral("sem gelo"));

    EXPECT_EQ(copia.Total.ICMSTot.vNF, D("30.86"));
    EXPECT_EQ(copia.Total.ISSQNtot.cRegTrib, RTISSMEI);
    EXPECT_EQ(copia.Total.retTrib.vIRRF, D("1"));
    EXPECT_EQ(copia.Transp.modFrete, mfSemFrete);
    EXPECT_EQ(copia.Transp.Transporta.xNome, QStringLiteral("Transportadora"));
    ASSERT_EQ(copia.Transp.Vol.Count(), 1);
    EXPECT_EQ(copia.Transp.Vol[0].Lacres[0].nLacre, QStringLiteral("LAC1"));
    EXPECT_EQ(copia.Transp.Reboque[0].placa, QStringLiteral("ABC1D23"));
    EXPECT_EQ(copia.Transp.vagao, QStringLiteral("V1"));
    EXPECT_EQ(copia.Cobr.Fat.vLiq, D("30.86"));
    EXPECT_EQ(copia.Cobr.Dup[0].dVenc, QDateTime(QDate(2024, 4, 5), QTime(0, 0)));
    ASSERT_EQ(copia.pag.Count(), 2);
    // Fails if a copy takes only the entries and forgets the field that sits on the list itself.
    EXPECT_EQ(copia.pag.vTroco, D("10"));
    EXPECT_EQ(copia.pag[1].tPag, fpCartaoCredito);
    EXPECT_EQ(copia.pag[1].tBand, bcElo);
    EXPECT_EQ(copia.pag[1].vPag, D("0.86"));
    EXPECT_EQ(copia.InfAdic.infCpl, QStringLiteral("Mesa 4"));
    EXPECT_EQ(copia.InfAdic.obsCont[0].xCampo, QStringLiteral("garcom"));
    EXPECT_EQ(copia.InfAdic.procRef[0].indProc, ipOutros);
    EXPECT_EQ(copia.exporta.UFSaidaPais, QStringLiteral("RS"));
    EXPECT_EQ(copia.compra.xPed, QStringLiteral("P1"));
    EXPECT_EQ(copia.cana.qTotMes, 1.5);
    EXPECT_EQ(copia.cana.fordia[0].dia, 3);
    EXPECT_EQ(copia.cana.deduc[0].vDed, D("2"));
    EXPECT_EQ(copia.infNFeSupl.qrCode, QStringLiteral("https://qr"));
    EXPECT_EQ(copia.signature.DigestValue, QStringLiteral("ZGlnZXN0"));
    EXPECT_EQ(copia.procNFe.nProt, QStringLiteral("143240000000001"));
    EXPECT_EQ(copia.procNFe.cStat, 100);
    EXPECT_EQ(copia.infRespTec.idCSRT, 1);
}

TEST(vovNFe, CopiaNaoCompartilhaEntradas)
{
    // Here both notes stay alive and the source is changed after the copy, which shows sharing
    // that would go unseen if the source were simply destroyed.
    TNFe origem;
    Preencher(origem);
    TNFe copia;
    copia.Assign(origem);

    // The address is kept to compare twice: it must differ from the source's entry now, and still
    // be the copy's first entry after the source list is cleared.
    const TNFrefCollectionItem* primeiraDaCopia = copia.Ide.NFref.Items(0);
    EXPECT_NE(primeiraDaCopia, origem.Ide.NFref.Items(0));
    // The changes reach different depths: a whole list, an entry of a list nested in an item, a
    // value in an item's tax group, and the field on the payment list. The copy must keep 3, 3,
    // 2.22 and 10.
    origem.Ide.NFref.Clear();
    origem.Det[0].Prod.DI[0].adi.Delete(0);
    origem.Det[0].Imposto.ICMS.vICMSSubstituto = D("9");
    origem.pag.vTroco = D("0");
    EXPECT_EQ(copia.Ide.NFref.Count(), 3);
    EXPECT_EQ(copia.Ide.NFref.Items(0), primeiraDaCopia);
    EXPECT_EQ(copia.Det[0].Prod.DI[0].adi.Count(), 3);
    EXPECT_EQ(copia.Det[0].Imposto.ICMS.vICMSSubstituto, D("2.22"));
    EXPECT_EQ(copia.pag.vTroco, D("10"));

    // A list written into another stays the same list object, now holding copies.
    TNFe outra;
    outra.autXML.New()->CNPJCPF = QStringLiteral("1");
    outra.autXML.New()->CNPJCPF = QStringLiteral("2");
    const TautXMLCollection* lista = &copia.autXML;
    // The list held one entry from Preencher and must hold two afterwards, so assignment replaces
    // the old content instead of adding to it.
    copia.autXML = outra.autXML;
    EXPECT_EQ(&copia.autXML, lista);
    ASSERT_EQ(copia.autXML.Count(), 2);
    EXPECT_NE(copia.autXML.Items(1), outra.autXML.Items(1));
    // Changing the source entry after the assignment shows that the values, and not just the
    // addresses, are separate.
    outra.autXML[1].CNPJCPF = QStringLiteral("3");
    EXPECT_EQ(copia.autXML[1].CNPJCPF, QStringLiteral("2"));
}

TEST(vovNFe, ListaDePagamentosCopiadaComOTroco)
{
    // The destination starts with three entries and the source has two. Ending with two shows that
    // Assign drops what was there: appending would give five, and overwriting in place without
    // trimming would leave three.
    TpagCollection destino;
    for (int i = 0; i < 3; ++i)
        destino.New()->vPag = D("1");
    TpagCollection origem;
    origem.vTroco = D("5.00");
    origem.New()->vPag = D("20");
    TpagCollectionItem* cartao = origem.New();
    cartao->tPag = fpCartaoDebito;
    cartao->cAut = QStringLiteral("A1");

    destino.Assign(origem);
    // Stored from "5.00" and compared with "5": equality goes by value, not by the number of
    // decimals written.
    EXPECT_EQ(destino.vTroco, D("5"));
    ASSERT_EQ(destino.Count(), 2);
    EXPECT_EQ(destino[0].vPag, D("20"));
    EXPECT_EQ(destino[1].tPag, fpCartaoDebito);
    EXPECT_EQ(destino[1].cAut, QStringLiteral("A1"));
    EXPECT_NE(destino.Items(1), origem.Items(1));

    // The document's own list through the property.
    TNFe nfe;
    // Assignment with = has to carry vTroco along with the entries, just as Assign does.
    nfe.pag = origem;
    EXPECT_EQ(nfe.pag.vTroco, D("5"));
    EXPECT_EQ(nfe.pag.Count(), 2);
}

TEST(vovNFe, IndiceForaDaListaLevantaErroDaLista)
{
    TNFe nfe;
    for (int i = 0; i < 3; ++i)
        nfe.Det.New();
    // With three entries the valid indexes are 0 to 2, so 3 is the first one past the end, 5 lies
    // further out and -1 is below the start. Reading, deleting and replacing must all refuse them.
    for (qsizetype indice : {qsizetype(5), qsizetype(3), qsizetype(-1)}) {
        EXPECT_THROW(nfe.Det.Items(indice), EListError) << indice;
        EXPECT_THROW(nfe.Det.Delete(indice), EListError) << indice;
        EXPECT_THROW(nfe.Det.SetItems(indice, std::make_unique<TDetCollectionItem>()), EListError) << indice;
    }
    // A try block is used instead of EXPECT_THROW because the message is checked as well: it must
    // carry the index that was asked for, here 0.
    try {
        nfe.Ide.NFref.Items(0);
        FAIL() << "an empty list has no entry 0";
    } catch (const EListError& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Índice da lista fora dos limites (0)"));
    }
    // The refused deletes and replacements above must leave the list as it was.
    EXPECT_EQ(nfe.Det.Count(), 3);

    // Replacing an entry owns the new one in its place.
    auto novo = std::make_unique<TDetCollectionItem>();
    novo->Prod.cProd = QStringLiteral("NOVO");
    // The address is taken before the move, since novo is null afterwards. Finding it again at
    // index 1 shows that the list keeps this very object and not a copy of it.
    TDetCollectionItem* endereco = novo.get();
    nfe.Det.SetItems(1, std::move(novo));
    EXPECT_EQ(nfe.Det.Items(1), endereco);
    EXPECT_EQ(nfe.Det[1].Prod.cProd, QStringLiteral("NOVO"));
    // Add() appends at the end. The new entry lands at index 3, which also shows that SetItems
    // replaced an entry and did not insert one: an insertion would have pushed it to index 4.
    TDetCollectionItem* quarto = nfe.Det.Add();
    EXPECT_EQ(nfe.Det.Items(3), quarto);
}

TEST(vovNFe, DescricaoDoCombustivel)
{
    // A code is read as a number and shown with two digits, so "2" and "02" give the same text.
    // Codes outside the known range, such as 0 and 19, and text that is no number, such as X, come
    // back exactly as given, without padding or an error.
    const struct {
        const char* tpComb;
        const char* texto;
    } casos[] = {
        {"02", "02 - GASOLINA"}, {"2", "02 - GASOLINA"}, {"1", "01 - ALCOOL"},
        {"18", "18 - GASOLINA/ELETRICO"}, {"11", "11 - VIDE/CAMPO/OBSERVACAO"},
        {"0", "0"}, {"19", "19"}, {"99", "99"}, {"X", "X"}, {"", ""},
    };
    for (const auto& c : casos) {
        TveicProd v;
        v.tpComb = QString::fromLatin1(c.tpComb);
        EXPECT_EQ(v.CombDescricao(), QString::fromLatin1(c.texto)) << c.tpComb;
    }
}

}  // namespace
