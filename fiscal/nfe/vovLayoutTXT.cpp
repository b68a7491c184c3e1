/*
 * Builds the TXT template of an NF-e layout version from tables. The 4.00 table is the complete
 * list; 3.10, 2.00 and 1.10 exist only as lists of differences, each stated against the next newer
 * version. A call copies the 4.00 lines into a vector, runs the difference lists over it from
 * newest to oldest until the asked version is reached, then turns the lines into text and joins
 * them. A change to one table therefore reaches the older versions too, unless a later list
 * restates or leaves out the same line.
 */
#include "vovLayoutTXT.h"

#include <vector>

namespace {

// A template line: its group marker, its record code and its fields, blank-separated; "=X" is the
// fixed value X.
struct Modelo {
    const char* marcador;
    // With marcador it forms the key by which the differences find a line, as one marker can cover
    // several records (C01 has C, C02 and C02a). The pair has to stay unique, since the search
    // stops at the first match. The search is case-sensitive although letters print as capitals,
    // so I05A with I05a must be spelled alike in each table.
    const char* registro;
    // The order here is the order in the printed line. The case of the names does not matter:
    // VProd and vProd both print as VPROD. A fixed value cannot hold a blank, which would split it
    // into two fields.
    const char* campos;
};

// Each older version is the next newer one with these differences, applied in order.
enum Operacao {
    Ausente,   // the line (marker, record) is left out
    Campos,    // the line has these fields
    Depois,    // a line of this version only, after the line (depoisDe, registroAnterior)
    Primeira,  // a line of this version only, at the start
};

// One edit to the list of the next newer version. marcador and registro name the line to change
// or, for Depois and Primeira, the line to add. campos is the complete new field list, not a list
// of additions, so one changed field means restating the whole line.
struct Diferenca {
    Operacao operacao;
    const char* marcador;
    const char* registro;
    const char* campos;
    // Read only for Depois: together with registroAnterior it names a line that must already be in
    // the list when this entry runs. That can be one added earlier in the same table, as B14 goes
    // after B12a/B13.
    const char* depoisDe;
    const char* registroAnterior;
};

// Version 4.00, in order.
const Modelo k400[] = {
    {"B", "NOTA FISCAL", "=1"},
    {"B01", "A", "=4.00 =^id^"},
    {"B01", "B", "cUF cNF NatOp mod serie nNF dhEmi dhSaiEnt tpNF idDest cMunFG tpImp tpEmis CDV tpAmb finNFe indFinal indPres procEmi verProc dhCont xJust"},
    {"BA", "BA02", "refNFe"},
    {"BA03", "BA03", "cUF AAMM CNPJ Mod serie nNF"},
    {"BA10", "BA10", "cUF AAMM IE Mod serie nNF refCTe"},
    {"BA13", "BA13", "CNPJ"},
    {"BA14", "BA14", "CPF"},
    {"BA20", "BA20", "mod nECF nCOO"},
    {"C01", "C", "XNome XFant IE IEST IM CNAE CRT"},
    {"C01", "C02", "CNPJ"},
    {"C01", "C02a", "CPF"},
    {"C05", "C05", "XLgr Nro xCpl xBairro CMun XMun UF CEP CPais XPais Fone"},
    {"D01", "D", "CNPJ XOrgao Matr XAgente Fone UF NDAR DEmi VDAR RepEmi DPag"},
    {"E01", "E", "XNome indIEDest IE ISUF IM EMAIL"},
    {"E01", "E02", "CNPJ"},
    {"E01", "E03", "CPF"},
    {"E01", "E03a", "idEstrangeiro"},
    {"E05", "E05", "XLgr Nro XCpl XBairro CMun XMun UF CEP CPais XPais Fone"},
    {"F01", "F", "XLgr Nro XCpl XBairro CMun XMun UF CEP CPais XPais Fone Email IE"},
    {"F01", "F02", "CNPJ"},
    {"F01", "F02a", "CPF"},
    {"F01", "F02b", "XNome"},
    {"G01", "G", "XLgr Nro XCpl XBairro CMun XMun UF CEP CPais XPais Fone Email IE"},
    {"G01", "G02", "CNPJ"},
    {"G01", "G02a", "CPF"},
    {"G01", "G02b", "XNome"},
    {"G01", "GA02", "CNPJ"},
    {"G01", "GA03", "CPF"},
    {"H01", "H", "NItem InfAdProd"},
    {"I01", "I", "CProd CEAN XProd NCM CEST indEscala CNPJFab cBenef EXTIPI CFOP UCom QCom VUnCom VProd CEANTrib UTrib QTrib VUnTrib VFrete VSeg VDesc VOutro indTot xPed nItemPed nFCI"},
    {"I05A", "I05a", "NVE"},
    {"I05c", "I05c", "CEST indEscala CNPJFab"},
    {"I18", "I18", "NDI DDI XLocDesemb UFDesemb DDesemb tpViaTransp vAFRMM tpIntermedio CNPJ UFTerceiro CExportador"},
    {"I25", "I25", "NAdicao NSeqAdic CFabricante VDescDI nDraw"},
    {"I50", "I50", "nDraw"},
    {"I52", "I52", "nRE chNFe qExport"},
    {"I80", "I80", "nLote qLote dFab dVal cAgreg"},
    {"J01", "JA", "tpOp chassi cCor xCor pot Cilin pesoL pesoB NSerie TpComb NMotor CMT Dist AnoMod AnoFab TpPint TpVeic EspVeic VIN CondVeic CMod cCorDENATRAN lota tpRest"},
    {"K01", "K", "cProdANVISA xMotivoIsencao vPMC"},
    {"L01", "L", "TpArma NSerie NCano Descr"},
    {"LA", "LA", "cProdANP descANP pGLP pGNn pGNi vPart CODIF qTemp UFCons"},
    {"LA07", "LA07", "QBCProd VAliqProd VCIDE"},
    {"LA11", "LA11", "nBico nBomba nTanque vEncIni vEncFin"},
    {"LB", "LB", "nRECOPI"},
    {"M01", "M", "VTotTrib"},
    {"N01", "N", ""},
    {"N02", "N02", "Orig CST ModBC VBC PICMS VICMS pFCP vFCP"},
    {"N03", "N03", "Orig CST ModBC VBC PICMS VICMS vBCFCP pFCP vFCP ModBCST PMVAST PRedBCST VBCST PICMSST VICMSST vBCFCPST pFCPST vFCPST"},
    {"N04", "N04", "Orig CST ModBC PRedBC VBC PICMS VICMS vBCFCP pFCP vFCP VICMSDeson MotDesICMS"},
    {"N05", "N05", "Orig CST ModBCST PMVAST PRedBCST VBCST PICMSST VICMSST vBCFCPST pFCPST vFCPST VICMSDeson MotDesICMS"},
    {"N06", "N06", "Orig CST vICMSDeson MotDesICMS"},
    {"N07", "N07", "Orig CST ModBC PRedBC VBC PICMS VICMSOp PDif VICMSDif VICMS vBCFCP pFCP vFCP"},
    {"N08", "N08", "Orig CST VBCSTRet pST vICMSSubstituto vICMSSTRet vBCFCPSTRet pFCPSTRet vFCPSTRet pRedBCEfet vBCEfet pICMSEfet vICMSEfet"},
    {"N09", "N09", "Orig CST ModBC PRedBC VBC PICMS VICMS vBCFCP pFCP vFCP ModBCST PMVAST PRedBCST VBCST PICMSST VICMSST vBCFCPST pFCPST vFCPST VICMSDeson MotDesICMS"},
    {"N10", "N10", "Orig CST ModBC VBC PRedBC PICMS VICMS vBCFCP pFCP vFCP ModBCST PMVAST PRedBCST VBCST PICMSST VICMSST vBCFCPST pFCPST vFCPST VICMSDeson MotDesICMS"},
    {"N10a", "N10a", "Orig CST ModBC VBC PRedBC PICMS VICMS ModBCST PMVAST PRedBCST VBCST PICMSST VICMSST pBCOp UFST"},
    {"N10b", "N10b", "Orig CST vBCSTRet pST vICMSSubstituto vICMSSTRet vBCFCPSTRet pFCPSTRet vFCPSTRet vBCSTDest vICMSSTDest pRedBCEfet vBCEfet pICMSEfet vICMSEfet"},
    {"N10c", "N10c", "Orig CSOSN pCredSN vCredICMSSN"},
    {"N10d", "N10d", "Orig CSOSN"},
    {"N10e", "N10e", "Orig CSOSN modBCST pMVAST pRedBCST vBCST pICMSST vICMSST vBCFCPST pFCPST vFCPST pCredSN vCredICMSSN"},
    {"N10f", "N10f", "Orig CSOSN modBCST pMVAST pRedBCST vBCST pICMSST vICMSST vBCFCPST pFCPST vFCPST"},
    {"N10g", "N10g", "Orig CSOSN vBCSTRet pST vICMSSubstituto vICMSSTRet vBCFCPSTRet pFCPSTRet vFCPSTRet pRedBCEfet vBCEfet pICMSEfet vICMSEfet"},
    {"N10h", "N10h", "Orig CSOSN modBC vBC pRedBC pICMS vICMS modBCST pMVAST pRedBCST vBCST pICMSST vICMSST vBCFCPST pFCPST vFCPST pCredSN vCredICMSSN"},
    {"NA", "NA", "vBCUFDest vBCFCPUFDest pFCPUFDest pICMSUFDest pICMSInter pICMSInterPart vFCPUFDest vICMSUFDest vICMSUFRemet"},
    {"O01", "O", "CNPJProd CSelo QSelo CEnq"},
    {"O07", "O07", "CST VIPI"},
    {"O07", "O10", "VBC PIPI VIPI"},
    {"O07", "O11", "QUnid VUnid VIPI"},
    {"O08", "O08", "CST"},
    {"P01", "P", "VBC VDespAdu VII VIOF"},
    {"Q01", "Q", ""},
    {"Q02", "Q02", "CST VBC PPIS VPIS"},
    {"Q03", "Q03", "CST QBCProd VAliqProd VPIS"},
    {"Q04", "Q04", "CST"},
    {"Q05", "Q05", "CST VPIS"},
    {"Q05", "Q07", "VBC PPIS VPIS"},
    {"Q05", "Q10", "QBCProd VAliqProd"},
    {"R01", "R", "VPIS"},
    {"R01", "R02", "VBC PPIS VPIS"},
    {"R01", "R04", "QBCProd VAliqProd VPIS"},
    {"S01", "S", ""},
    {"S02", "S02", "CST VBC PCOFINS VCOFINS"},
    {"S03", "S03", "CST QBCProd VAliqProd VCOFINS"},
    {"S04", "S04", "CST"},
    {"S05", "S05", "CST VCOFINS"},
    {"S05", "S07", "VBC PCOFINS"},
    {"S05", "S09", "QBCProd VAliqProd"},
    {"T01", "T", "VCOFINS"},
    {"T01", "T02", "VBC PCOFINS"},
    {"T01", "T04", "QBCProd VAliqProd"},
    {"U01", "U", "VBC VAliq VISSQN CMunFG CListServ VDeducao VOutro VDescIncond VDescCond VISSRet IndISS CServico CMun CPais NProcesso IndIncentivo"},
    {"UA", "UA", "ImpostoDevol PDevol IPI VIPIDevol"},
    {"W01", "W", ""},
    {"W02", "W02", "vBC vICMS vICMSDeson vFCP vFCPUFDest vICMSUFDest vICMSUFRemet vBCST vST vFCPST vFCPSTRet vProd vFrete vSeg vDesc vII vIPI vIPIDevol vPIS vCOFINS vOutro vNF vTotTrib"},
    {"W17", "W17", "VServ VBC VISS VPIS VCOFINS dCompet vDeducao vOutro vDescIncond vDescCond vISSRet cRegTrib"},
    {"W23", "W23", "VRetPIS VRetCOFINS VRetCSLL VBCIRRF VIRRF VBCRetPrev VRetPrev"},
    {"X01", "X", "ModFrete"},
    {"X03", "X03", "XNome IE XEnder XMun UF"},
    {"X03", "X04", "CNPJ"},
    {"X03", "X05", "CPF"},
    {"X11", "X11", "VServ VBCRet PICMSRet VICMSRet CFOP CMunFG"},
    {"X18", "X18", "Placa UF RNTC"},
    {"X22", "X22", "Placa UF RNTC Vagao Balsa"},
    {"X26", "X26", "QVol Esp Marca NVol PesoL PesoB"},
    {"X26", "X33", "NLacre"},
    {"Y01", "Y", ""},
    {"Y02", "Y02", "NFat VOrig VDesc VLiq"},
    {"Y07", "Y07", "NDup DVenc VDup"},
    {"YA", "YA", "indPag TPag VPag Card CNPJ TBand CAut"},
    {"YA09", "YA09", "vTroco"},
    {"Z01", "Z", "InfAdFisco InfCpl"},
    {"Z04", "Z04", "XCampo XTexto"},
    {"Z07", "Z07", "XCampo XTexto"},
    {"Z10", "Z10", "NProc IndProc"},
    {"ZA", "ZA", "UFSaidaPais XLocExporta XLocDespacho"},
    {"ZB", "ZB", "XNEmp XPed XCont"},
    {"ZC", "ZC", "Safra Ref QTotMes QTotAnt QTotGer VFor VTotDed VLiqFor"},
    {"ZC04", "ZC04", "Dia Qtde"},
    {"ZC10", "ZC10", "XDed VDed"},
    {"ZD01", "ZD01", "CNPJ xContato email fone"},
    {"ZD07", "ZD07", "idCSRT hashCSRT"},
};
// Turns the 4.00 list into 3.10. Some data changes line: indPag leaves YA and appears in B01/B
// after NatOp. The three W04 entries form a chain, each anchored on the one before, so the result
// reads W02, W04c, W04e, W04g, W17; with W04e listed before W04c, its anchor would be missing and
// it would be dropped. A record added to 4.00 alone needs an Ausente entry here, or it would show
// up in the three older layouts as well.
const Diferenca k310[] = {
    {Campos, "B01", "A", "=3.10 =^id^", "", ""},
    {Campos, "B01", "B", "cUF cNF NatOp indPag mod serie nNF dhEmi dhSaiEnt tpNF idDest cMunFG tpImp tpEmis CDV tpAmb finNFe indFinal indPres procEmi verProc dhCont xJust", "", ""},
    {Campos, "F01", "F", "XLgr Nro XCpl XBairro CMun XMun UF", "", ""},
    {Campos, "G01", "G", "XLgr Nro XCpl XBairro CMun XMun UF", "", ""},
    {Campos, "I01", "I", "CProd CEAN XProd NCM EXTIPI CFOP UCom QCom VUnCom VProd CEANTrib UTrib QTrib VUnTrib VFrete VSeg VDesc VOutro indTot xPed nItemPed nFCI", "", ""},
    {Campos, "I05c", "I05c", "CEST", "", ""},
    {Campos, "K01", "K", "NLote QLote DFab DVal VPMC", "", ""},
    {Campos, "LA", "LA", "CProdANP PpMixGN CODIF QTemp UFCons", "", ""},
    {Campos, "N02", "N02", "Orig CST ModBC VBC PICMS VICMS", "", ""},
    {Campos, "N03", "N03", "Orig CST ModBC VBC PICMS VICMS ModBCST PMVAST PRedBCST VBCST PICMSST VICMSST", "", ""},
    {Campos, "N04", "N04", "Orig CST ModBC PRedBC VBC PICMS VICMS VICMSDeson MotDesICMS", "", ""},
    {Campos, "N05", "N05", "Orig CST ModBCST PMVAST PRedBCST VBCST PICMSST VICMSST VICMSDeson MotDesICMS", "", ""},
    {Campos, "N07", "N07", "Orig CST ModBC PRedBC VBC PICMS VICMSOp PDif VICMSDif VICMS", "", ""},
    {Campos, "N08", "N08", "Orig CST VBCSTRet VICMSSTRet", "", ""},
    {Campos, "N09", "N09", "Orig CST ModBC PRedBC VBC PICMS VICMS ModBCST PMVAST PRedBCST VBCST PICMSST VICMSST VICMSDeson MotDesICMS", "", ""},
    {Campos, "N10", "N10", "Orig CST ModBC VBC PRedBC PICMS VICMS ModBCST PMVAST PRedBCST VBCST PICMSST VICMSST VICMSDeson MotDesICMS", "", ""},
    {Campos, "N10b", "N10b", "Orig CST vBCSTRet vICMSSTRet vBCSTDest vICMSSTDest", "", ""},
    {Campos, "N10e", "N10e", "Orig CSOSN modBCST pMVAST pRedBCST vBCST pICMSST vICMSST pCredSN vCredICMSSN", "", ""},
    {Campos, "N10f", "N10f", "Orig CSOSN modBCST pMVAST pRedBCST vBCST pICMSST vICMSST", "", ""},
    {Campos, "N10g", "N10g", "Orig CSOSN vBCSTRet vICMSSTRet", "", ""},
    {Campos, "N10h", "N10h", "Orig CSOSN modBC vBC pRedBC pICMS vICMS modBCST pMVAST pRedBCST vBCST pICMSST vICMSST pCredSN vCredICMSSN", "", ""},
    {Campos, "NA", "NA", "vBCUFDest pFCPUFDest pICMSUFDest pICMSInter pICMSInterPart vFCPUFDest vICMSUFDest vICMSUFRemet", "", ""},
    {Campos, "O01", "O", "ClEnq CNPJProd CSelo QSelo CEnq", "", ""},
    {Campos, "R01", "R02", "VBC PPIS", "", ""},
    {Campos, "R01", "R04", "QBCProd VAliqProd", "", ""},
    {Campos, "W02", "W02", "vBC vICMS vICMSDeson vBCST vST vProd vFrete vSeg vDesc vII vIPI vPIS vCOFINS vOutro vNF vTotTrib", "", ""},
    {Depois, "W04c", "W04c", "vFCPUFDest", "W02", "W02"},
    {Depois, "W04e", "W04e", "vICMSUFDest", "W04c", "W04c"},
    {Depois, "W04g", "W04g", "vICMSUFRemet", "W04e", "W04e"},
    {Campos, "YA", "YA", "TPag VPag Card CNPJ TBand CAut", "", ""},
    {Ausente, "F01", "F02b", "", "", ""},
    {Ausente, "G01", "G02b", "", "", ""},
    {Ausente, "I80", "I80", "", "", ""},
    {Ausente, "LA11", "LA11", "", "", ""},
    {Ausente, "YA09", "YA09", "", "", ""},
    {Ausente, "ZD01", "ZD01", "", "", ""},
    {Ausente, "ZD07", "ZD07", "", "", ""},
};
// Turns the 3.10 list into 2.00. The additions come before the removals, so for a while old and
// new lines stand side by side and only marker and record together tell them apart: L00/L and
// L01/L01 are added while L01/L still exists, and the later Ausente takes out just L01/L. Likewise
// B01/NOTA FISCAL goes to the front before B/NOTA FISCAL is removed. The W04 lines removed here
// are the ones the 3.10 differences put in.
const Diferenca k200[] = {
    {Primeira, "B01", "NOTA FISCAL", "=1", "", ""},
    {Campos, "B01", "A", "=2.00 =^id^", "", ""},
    {Campos, "B01", "B", "cUF cNF NatOp indPag mod serie nNF dEmi dSaiEnt hSaiEnt tpNF cMunFG TpImp TpEmis CDV TpAmb FinNFe ProcEmi VerProc dhCont xJust", "", ""},
    {Depois, "B12a", "B13", "refNFe", "B01", "B"},
    {Depois, "B14", "B14", "cUF AAMM CNPJ Mod serie nNF", "B12a", "B13"},
    {Depois, "B20a", "B20a", "cUF AAMM IE Mod serie nNF", "B14", "B14"},
    {Depois, "B20d", "B20d", "CNPJ", "B20a", "B20a"},
    {Depois, "B20e", "B20e", "CPF", "B20d", "B20d"},
    {Depois, "B20i", "B20i", "refCTe", "B20e", "B20e"},
    {Depois, "B20j", "B20j", "mod nECF nCOO", "B20i", "B20i"},
    {Campos, "E01", "E", "XNome IE ISUF EMAIL", "", ""},
    {Campos, "I18", "I18", "NDI DDI XLocDesemb UFDesemb DDesemb CExportador", "", ""},
    {Campos, "I25", "I25", "NAdicao NSeqAdic CFabricante VDescDI", "", ""},
    {Depois, "J01", "J", "tpOp chassi cCor xCor pot Cilin pesoL pesoB NSerie TpComb NMotor CMT Dist AnoMod AnoFab TpPint TpVeic EspVeic VIN CondVeic CMod cCorDENATRAN lota tpRest", "I25", "I25"},
    {Depois, "L00", "L", "TpArma NSerie NCano Descr", "K01", "K"},
    {Depois, "L01", "L01", "CProdANP CODIF QTemp UFCons", "L00", "L"},
    {Depois, "L105", "L105", "QBCProd VAliqProd VCIDE", "L01", "L01"},
    {Depois, "L109", "L109", "VBCICMS VICMS VBCICMSST VICMSST", "L105", "L105"},
    {Depois, "L114", "L114", "VBCICMSSTDest VICMSSTDest", "L109", "L109"},
    {Depois, "L117", "L117", "VBCICMSSTCons VICMSSTCons UFCons", "L114", "L114"},
    {Campos, "N04", "N04", "Orig CST ModBC PRedBC VBC PICMS VICMS", "", ""},
    {Campos, "N05", "N05", "Orig CST ModBCST PMVAST PRedBCST VBCST PICMSST VICMSST", "", ""},
    {Campos, "N06", "N06", "Orig CST", "", ""},
    {Campos, "N07", "N07", "Orig CST ModBC PRedBC VBC PICMS VICMS", "", ""},
    {Campos, "N09", "N09", "Orig CST ModBC PRedBC VBC PICMS VICMS ModBCST PMVAST PRedBCST VBCST PICMSST VICMSST", "", ""},
    {Campos, "N10", "N10", "Orig CST ModBC PRedBC VBC PICMS VICMS ModBCST PMVAST PRedBCST VBCST PICMSST VICMSST", "", ""},
    {Campos, "N10a", "N10a", "Orig CST ModBC PRedBC VBC PICMS VICMS ModBCST PMVAST PRedBCST VBCST PICMSST VICMSST pBCOp UFST", "", ""},
    {Campos, "N10g", "N10g", "Orig CSOSN modBCST vBCSTRet vICMSSTRet", "", ""},
    {Campos, "O07", "O10", "VBC PIPI", "", ""},
    {Campos, "O07", "O11", "QUnid VUnid", "", ""},
    {Campos, "Q05", "Q07", "VBC PPIS", "", ""},
    {Campos, "U01", "U", "VBC VAliq VISSQN CMunFG CListServ CSitTrib", "", ""},
    {Campos, "W02", "W02", "VBC VICMS VBCST VST VProd VFrete VSeg VDesc VII VIPI VPIS VCOFINS VOutro VNF VTotTrib", "", ""},
    {Campos, "W17", "W17", "VServ VBC VISS VPIS VCOFINS", "", ""},
    {Campos, "X03", "X03", "XNome IE XEnder UF XMun", "", ""},
    {Campos, "X22", "X22", "Placa UF RNTC", "", ""},
    {Depois, "X33", "X33", "NLacre", "X26", "X26"},
    {Depois, "ZA01", "ZA", "UFEmbarq XLocEmbarq", "Z10", "Z10"},
    {Depois, "ZB01", "ZB", "XNEmp XPed XCont", "ZA01", "ZA"},
    {Ausente, "B", "NOTA FISCAL", "", "", ""},
    {Ausente, "BA", "BA02", "", "", ""},
    {Ausente, "BA03", "BA03", "", "", ""},
    {Ausente, "BA10", "BA10", "", "", ""},
    {Ausente, "BA13", "BA13", "", "", ""},
    {Ausente, "BA14", "BA14", "", "", ""},
    {Ausente, "BA20", "BA20", "", "", ""},
    {Ausente, "E01", "E03a", "", "", ""},
    {Ausente, "G01", "GA02", "", "", ""},
    {Ausente, "G01", "GA03", "", "", ""},
    {Ausente, "I05A", "I05a", "", "", ""},
    {Ausente, "I05c", "I05c", "", "", ""},
    {Ausente, "I50", "I50", "", "", ""},
    {Ausente, "I52", "I52", "", "", ""},
    {Ausente, "J01", "JA", "", "", ""},
    {Ausente, "L01", "L", "", "", ""},
    {Ausente, "LA", "LA", "", "", ""},
    {Ausente, "LA07", "LA07", "", "", ""},
    {Ausente, "LB", "LB", "", "", ""},
    {Ausente, "NA", "NA", "", "", ""},
    {Ausente, "UA", "UA", "", "", ""},
    {Ausente, "W04c", "W04c", "", "", ""},
    {Ausente, "W04e", "W04e", "", "", ""},
    {Ausente, "W04g", "W04g", "", "", ""},
    {Ausente, "X26", "X33", "", "", ""},
    {Ausente, "YA", "YA", "", "", ""},
    {Ausente, "ZA", "ZA", "", "", ""},
    {Ausente, "ZB", "ZB", "", "", ""},
    {Ausente, "ZC", "ZC", "", "", ""},
    {Ausente, "ZC04", "ZC04", "", "", ""},
    {Ausente, "ZC10", "ZC10", "", "", ""},
};
const Diferenca k110[] = {
    {Campos, "B01", "A", "=1.10 =^id^", "", ""},
    {Campos, "B01", "B", "cUF cNF NatOp indPag mod serie nNF dEmi dSaiEnt tpNF cMunFG TpImp TpEmis CDV TpAmb FinNFe ProcEmi VerProc", "", ""},
    {Campos, "C01", "C", "XNome XFant IE IEST IM CNAE", "", ""},
    {Campos, "E01", "E", "XNome IE ISUF", "", ""},
    {Campos, "F01", "F", "CNPJ XLgr Nro XCpl XBairro CMun XMun UF", "", ""},
    {Campos, "G01", "G", "CNPJ XLgr Nro XCpl XBairro CMun XMun UF", "", ""},
    {Campos, "I01", "I", "CProd CEAN XProd NCM EXTIPI Genero CFOP UCom QCom VUnCom VProd CEANTrib UTrib QTrib VUnTrib VFrete VSeg VDesc", "", ""},
    {Campos, "J01", "J", "TpOp Chassi CCor XCor Pot CM3 PesoL PesoB NSerie TpComb NMotor CMKG Dist RENAVAM AnoMod AnoFab TpPint TpVeic EspVeic VIN CondVeic CMod", "", ""},
    {Campos, "L01", "L01", "CProdANP CODIF QTemp", "", ""},
    {Campos, "N08", "N08", "Orig CST VBCST VICMSST", "", ""},
    {Campos, "N10", "N10", "Orig CST ModBC VBC PRedBC PICMS VICMS ModBCST PMVAST PRedBCST VBCST PICMSST VICMSST", "", ""},
    {Campos, "U01", "U", "VBC VAliq VISSQN CMunFG CListServ", "", ""},
    {Ausente, "B20a", "B20a", "", "", ""},
    {Ausente, "B20d", "B20d", "", "", ""},
    {Ausente, "B20e", "B20e", "", "", ""},
    {Ausente, "B20i", "B20i", "", "", ""},
    {Ausente, "B20j", "B20j", "", "", ""},
    {Ausente, "F01", "F02", "", "", ""},
    {Ausente, "F01", "F02a", "", "", ""},
    {Ausente, "G01", "G02", "", "", ""},
    {Ausente, "G01", "G02a", "", "", ""},
    {Ausente, "N10a", "N10a", "", "", ""},
    {Ausente, "N10b", "N10b", "", "", ""},
    {Ausente, "N10c", "N10c", "", "", ""},
    {Ausente, "N10d", "N10d", "", "", ""},
    {Ausente, "N10e", "N10e", "", "", ""},
    {Ausente, "N10f", "N10f", "", "", ""},
    {Ausente, "N10g", "N10g", "", "", ""},
    {Ausente, "N10h", "N10h", "", "", ""},
    {Ausente, "Z07", "Z07", "", "", ""},
};

// Edits linhas in place, one difference at a time, so each entry sees the effect of those before
// it. Taking the array by reference lets N follow from the table, and adding an entry needs no
// count to be updated. An entry whose line or anchor is not found changes nothing and reports
// nothing, so a misspelled key shows only in the resulting text.
template <size_t N>
void Aplicar(std::vector<Modelo>& linhas, const Diferenca (&diferencas)[N])
{
    // Looks the line up afresh for each entry, because an insert or erase may move the vector's
    // elements and an iterator kept from an earlier entry would no longer be valid.
    const auto achar = [&linhas](const char* marcador, const char* registro) {
        for (auto it = linhas.begin(); it != linhas.end(); ++it) {
            // Compares characters, not pointers: the same code in two tables is two literals that
            // need not share an address. Both parts must match, or B01/A could be taken for B01/B.
            if (qstrcmp(it->marcador, marcador) == 0 && qstrcmp(it->registro, registro) == 0)
                return it;
        }
        return linhas.end();
    };
    for (const Diferenca& d : diferencas) {
        // Used only by the two inserting cases. Copying the pointers is enough, as they point to
        // string literals, which live as long as the program.
        const Modelo nova{d.marcador, d.registro, d.campos};
        switch (d.operacao) {
        case Ausente:
            if (const auto it = achar(d.marcador, d.registro); it != linhas.end())
                linhas.erase(it);
            break;
        case Campos:
            // Only the field list is exchanged; the line keeps its place and its key, so later
            // entries still find it.
            if (const auto it = achar(d.marcador, d.registro); it != linhas.end())
                it->campos = d.campos;
            break;
        case Depois:
            // Inserts directly behind the anchor; if that is the last line, it + 1 is the end and
            // the new line is appended. Two entries with the same anchor would come out in reverse
            // order, so lines that belong in a row each name the one before.
            if (const auto it = achar(d.depoisDe, d.registroAnterior); it != linhas.end())
                linhas.insert(it + 1, nova);
            break;
        case Primeira:
            linhas.insert(linhas.begin(), nova);
            break;
        }
    }
}

// Capitals only for the ASCII letters: the placeholder mark stays as it is.
QString Maiusculas(const QString& texto)
{
    QString r = texto;
    for (QChar& c : r) {
        // Digits, bars, dots and carets fall outside the range and pass through: ^id^ becomes
        // ^ID^. For c the sum is 99 - 97 + 65 = 67, the code of C.
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return r;
}

// Builds one printed line without its line end. B01/A of 4.00 gives B01 in angle brackets, 13
// blanks, then A|4.00|^ID^: the marker is filled up to 8 characters and the record, set right in
// 11, ends at column 19. NOTA FISCAL has exactly 11 characters and gets no padding. Both steps
// only pad; a longer code would be kept whole and push the bars to the right.
QString Linha(const Modelo& m)
{
    QString r = QLatin1Char('<') + QLatin1String(m.marcador) + QLatin1Char('>');
    // The blanks only right-align the record codes; the writer drops them.
    r = r.leftJustified(8) + QString::fromLatin1(m.registro).rightJustified(11);
    // Empty parts are skipped, so a record with an empty field list prints only its marker and
    // code; otherwise the split would give one empty part and add a nameless placeholder.
    for (const QString& campo : QString::fromLatin1(m.campos).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // A fixed value loses its equals sign and gets no placeholder mark, so =4.00 prints as
        // 4.00 after the bar. Other fields print name and mark.
        if (campo.startsWith(QLatin1Char('=')))
            r += QLatin1Char('|') + campo.mid(1);
        else
            r += QLatin1Char('|') + campo + QStringLiteral("¨");
    }
    return Maiusculas(r);
}

}  // namespace

QString MontarLayoutTXT(const QString& versao)
{
    // Newest first: the position is also the number of difference tables to apply, so this order
    // must match the steps below. A new version needs an entry here, a new loop limit and a step
    // of its own. The match is exact; 4.0 leaves indice at -1.
    const QString versoes[] = {QStringLiteral("4.00"), QStringLiteral("3.10"), QStringLiteral("2.00"), QStringLiteral("1.10")};
    int indice = -1;
    for (int i = 0; i < 4; ++i) {
        if (versao == versoes[i])
            indice = i;
    }
    if (indice < 0)
        return QString();
    // A copy, so the edits do not reach k400 and the next call starts from the full 4.00 list
    // again.
    std::vector<Modelo> linhas(std::begin(k400), std::end(k400));
    // The steps add up and are not alternatives: 2.00 has index 2 and gets k310, then k200.
    // Running k200 alone on the 4.00 list would, for one, keep I80 and LA11, which only k310
    // removes.
    if (indice >= 1)
        Aplicar(linhas, k310);
    if (indice >= 2)
        Aplicar(linhas, k200);
    if (indice >= 3)
        Aplicar(linhas, k110);
    QString r;
    // The last line gets its CR LF too, so the text ends in a line break.
    for (const Modelo& m : linhas)
        r += Linha(m) + QStringLiteral("\r\n");
    return r;
}
