#pragma once
// The in-memory NF-e and NFC-e: one class per group of the published layout, one member per element
// under the layout's own tag name. The writer, the reader, the signer and the services share it.
// It holds data only: nothing is checked, computed or converted here (the totals are what the
// program put there), beyond the few defaults the constructors set. Money, quantities and rates are
// four-decimal currency (TvovMoeda); the unit values and the sugar-cane totals are doubles, as the
// layout's ten-decimal unit values need; a null date-time means not set.
//
// Groups are plain values and lists own their entries, so assigning one document (or group, or
// list) to another leaves both with entries of their own: nothing is shared after a copy.
#include "vovColecao.h"
#include "vovConversaoNFe.h"
#include "vovProcNFe.h"

#include <vovConversao.h>
#include <vovSignature.h>

#include <QByteArray>
#include <QDateTime>
#include <QString>

// ---- Identification and referenced documents -------------------------------------------------

class TInfNFe {
public:
    // "NFe" followed by the 44-digit access key.
    QString ID;

    // The layout version; a version never set (0 or below) reads as 2.0, the oldest the writer knows.
    double Versao() const { return m_versao <= 0 ? 2.0 : m_versao; }
    void SetVersao(double valor) { m_versao = valor; }
    // versao="4.00", the version with two decimals and a point.
    QString VersaoStr() const;

    void Assign(const TInfNFe& Source);

private:
    double m_versao = 0;
};

class TRefNF {
public:
    int cUF = 0;
    QString AAMM;
    QString CNPJ;
    int modelo = 0;
    int serie = 0;
    int nNF = 0;
    void Assign(const TRefNF& Source) { *this = Source; }
};

class TRefNFP {
public:
    int cUF = 0;
    QString AAMM;
    QString CNPJCPF;
    QString IE;
    QString modelo;
    int serie = 0;
    int nNF = 0;
    void Assign(const TRefNFP& Source) { *this = Source; }
};

class TRefECF {
public:
    TvovECFModRef modelo = ECFModRefVazio;
    QString nECF;
    QString nCOO;
    void Assign(const TRefECF& Source) { *this = Source; }
};

class TNFrefCollectionItem {
public:
    QString refNFe;
    QString refCTe;
    TRefNF RefNF;
    TRefNFP RefNFP;
    TRefECF RefECF;
    void Assign(const TNFrefCollectionItem& Source) { *this = Source; }
};
class TNFrefCollection : public TvovColecao<TNFrefCollectionItem> {};

class TIde {
public:
    int cUF = 0;
    // 0: a random code is drawn when the key is built; -2: a code that really is zero (as read).
    int cNF = 0;
    QString natOp;
    // Layouts before 4.00.
    TvovIndicadorPagamento indPag = ipVista;
    int modelo = 0;
    int serie = 0;
    int nNF = 0;
    // dEmi, dSaiEnt and dhCont: a local date-time is the note's clock time, written with the state's
    // (or the configured) offset; one read from a document keeps the offset it was written with, and
    // is written with it again.
    QDateTime dEmi;
    QDateTime dSaiEnt;
    // Layouts before 3.10.
    QDateTime hSaiEnt;
    TvovTipoNFe tpNF = tnEntrada;
    TvovDestinoOperacao idDest = doInterna;
    int cMunFG = 0;
    TNFrefCollection NFref;
    TvovTipoImpressao tpImp = tiSemGeracao;
    TvovTipoEmissao tpEmis = teNormal;
    int cDV = 0;
    TvovTipoAmbiente tpAmb = taProducao;
    TvovFinalidadeNFe finNFe = fnNormal;
    TvovConsumidorFinal indFinal = cfNao;
    TvovPresencaComprador indPres = pcNao;
    TvovProcessoEmissao procEmi = peAplicativoContribuinte;
    QString verProc;
    QDateTime dhCont;
    QString xJust;
    void Assign(const TIde& Source) { *this = Source; }
};

// ---- Parties -----------------------------------------------------------------------------------

// enderEmit and enderDest have the same elements. Inside a TNFe the country is preset to Brazil.
class TEndereco {
public:
    QString xLgr;
    QString nro;
    QString xCpl;
    QString xBairro;
    int cMun = 0;
    QString xMun;
    QString UF;
    int CEP = 0;
    int cPais = 0;
    QString xPais;
    QString fone;
};
class TenderEmit : public TEndereco {
public:
    void Assign(const TenderEmit& Source) { *this = Source; }
};
class TenderDest : public TEndereco {
public:
    void Assign(const TenderDest& Source) { *this = Source; }
};

class TEmit {
public:
    QString CNPJCPF;
    QString xNome;
    QString xFant;
    TenderEmit EnderEmit;
    QString IE;
    QString IEST;
    QString IM;
    QString CNAE;
    TvovCRT CRT = crtRegimeNormal;
    void Assign(const TEmit& Source) { *this = Source; }
};

class TAvulsa {
public:
    QString CNPJ;
    QString xOrgao;
    QString matr;
    QString xAgente;
    QString fone;
    QString UF;
    QString nDAR;
    QDateTime dEmi;
    TvovMoeda vDAR;
    QString repEmi;
    QDateTime dPag;
    void Assign(const TAvulsa& Source) { *this = Source; }
};

class TDest {
public:
    QString CNPJCPF;
    QString idEstrangeiro;
    QString xNome;
    TenderDest EnderDest;
    TvovindIEDest indIEDest = inContribuinte;
    QString IE;
    QString ISUF;
    QString IM;
    QString Email;
    void Assign(const TDest& Source) { *this = Source; }
};

// retirada and entrega have the same elements; no country is preset.
class TLocal {
public:
    QString CNPJCPF;
    QString xNome;
    QString xLgr;
    QString nro;
    QString xCpl;
    QString xBairro;
    int cMun = 0;
    QString xMun;
    QString UF;
    int CEP = 0;
    int cPais = 0;
    QString xPais;
    QString fone;
    QString Email;
    QString IE;
};
class TRetirada : public TLocal {
public:
    void Assign(const TRetirada& Source) { *this = Source; }
};
class TEntrega : public TLocal {
public:
    void Assign(const TEntrega& Source) { *this = Source; }
};

class TautXMLCollectionItem {
public:
    QString CNPJCPF;
    void Assign(const TautXMLCollectionItem& Source) { *this = Source; }
};
class TautXMLCollection : public TvovColecao<TautXMLCollectionItem> {};

// ---- Item taxes ----------------------------------------------------------------------------------

// One object for every ICMS situation: the writer picks the layout's group from CST or CSOSN
// (cstPart10/90 are ICMSPart, cstRep41/60 ICMSST). Rates are percentages: 18% is 18.0000.
class TICMS {
public:
    TvovOrigemMercadoria orig = oeNacional;
    TvovCSTIcms CST = cst00;
    TvovCSOSNIcms CSOSN = csosnVazio;
    TvovDeterminacaoBaseIcms modBC = dbiMargemValorAgregado;
    TvovMoeda pRedBC;
    TvovMoeda vBC;
    TvovMoeda pICMS;
    TvovMoeda vICMS;
    TvovDeterminacaoBaseIcmsST modBCST = dbisPrecoTabelado;
    TvovMoeda pMVAST;
    TvovMoeda pRedBCST;
    TvovMoeda vBCST;
    TvovMoeda pICMSST;
    TvovMoeda vICMSST;
    QString UFST;
    TvovMoeda pBCOp;
    TvovMoeda vBCSTRet;
    TvovMoeda vICMSSTRet;
    TvovMotivoDesoneracaoICMS motDesICMS = mdiTaxi;
    TvovMoeda pCredSN;
    TvovMoeda vCredICMSSN;
    TvovMoeda vBCSTDest;
    TvovMoeda vICMSSTDest;
    TvovMoeda vICMSDeson;
    TvovMoeda vICMSOp;
    TvovMoeda pDif;
    TvovMoeda vICMSDif;
    TvovMoeda vBCFCP;
    TvovMoeda pFCP;
    TvovMoeda vFCP;
    TvovMoeda vBCFCPST;
    TvovMoeda pFCPST;
    TvovMoeda vFCPST;
    TvovMoeda vBCFCPSTRet;
    TvovMoeda pFCPSTRet;
    TvovMoeda vFCPSTRet;
    TvovMoeda pST;
    TvovMoeda pRedBCEfet;
    TvovMoeda vBCEfet;
    TvovMoeda pICMSEfet;
    TvovMoeda vICMSEfet;
    TvovMoeda vICMSSubstituto;
    void Assign(const TICMS& Source) { *this = Source; }
};

class TIPI {
public:
    QString clEnq;
    QString CNPJProd;
    QString cSelo;
    int qSelo = 0;
    QString cEnq;
    TvovCstIpi CST = ipi00;
    TvovMoeda vBC;
    TvovMoeda qUnid;
    TvovMoeda vUnid;
    TvovMoeda pIPI;
    TvovMoeda vIPI;
    void Assign(const TIPI& Source) { *this = Source; }
};

class TII {
public:
    TvovMoeda vBc;
    TvovMoeda vDespAdu;
    TvovMoeda vII;
    TvovMoeda vIOF;
    void Assign(const TII& Source) { *this = Source; }
};

class TPIS {
public:
    TvovCstPis CST = pis01;
    TvovMoeda vBC;
    TvovMoeda pPIS;
    TvovMoeda vPIS;
    TvovMoeda qBCProd;
    TvovMoeda vAliqProd;
    void Assign(const TPIS& Source) { *this = Source; }
};

class TPISST {
public:
    TvovMoeda vBc;
    TvovMoeda pPis;
    TvovMoeda qBCProd;
    TvovMoeda vAliqProd;
    TvovMoeda vPIS;
    void Assign(const TPISST& Source) { *this = Source; }
};

class TCOFINS {
public:
    TvovCstCofins CST = cof01;
    TvovMoeda vBC;
    TvovMoeda pCOFINS;
    TvovMoeda vCOFINS;
    TvovMoeda vBCProd;
    TvovMoeda vAliqProd;
    TvovMoeda qBCProd;
    void Assign(const TCOFINS& Source) { *this = Source; }
};

class TCOFINSST {
public:
    TvovMoeda vBC;
    TvovMoeda pCOFINS;
    TvovMoeda qBCProd;
    TvovMoeda vAliqProd;
    TvovMoeda vCOFINS;
    void Assign(const TCOFINSST& Source) { *this = Source; }
};

class TISSQN {
public:
    TvovMoeda vBC;
    TvovMoeda vAliq;
    TvovMoeda vISSQN;
    int cMunFG = 0;
    QString cListServ;
    TvovISSQNcSitTrib cSitTrib = ISSQNcSitTribVazio;
    TvovMoeda vDeducao;
    TvovMoeda vOutro;
    TvovMoeda vDescIncond;
    TvovMoeda vDescCond;
    TvovindISSRet indISSRet = iirSim;
    TvovMoeda vISSRet;
    TvovindISS indISS = iiExigivel;
    QString cServico;
    int cMun = 0;
    int cPais = 0;
    QString nProcesso;
    TvovindIncentivo indIncentivo = iiSim;
    void Assign(const TISSQN& Source) { *this = Source; }
};

class TICMSUFDest {
public:
    TvovMoeda vBCUFDest;
    TvovMoeda vBCFCPUFDest;
    TvovMoeda pFCPUFDest;
    TvovMoeda pICMSUFDest;
    TvovMoeda pICMSInter;
    TvovMoeda pICMSInterPart;
    TvovMoeda vFCPUFDest;
    TvovMoeda vICMSUFDest;
    TvovMoeda vICMSUFRemet;
    void Assign(const TICMSUFDest& Source) { *this = Source; }
};

class TImposto {
public:
    TvovMoeda vTotTrib;
    TICMS ICMS;
    TIPI IPI;
    TII II;
    TPIS PIS;
    TPISST PISST;
    TCOFINS COFINS;
    TCOFINSST COFINSST;
    TISSQN ISSQN;
    TICMSUFDest ICMSUFDest;
    void Assign(const TImposto& Source) { *this = Source; }
};

// ---- Items and product groups --------------------------------------------------------------------

class TNVECollectionItem {
public:
    QString NVE;
    void Assign(const TNVECollectionItem& Source) { *this = Source; }
};
class TNVECollection : public TvovColecao<TNVECollectionItem> {};

class TAdiCollectionItem {
public:
    int nAdicao = 0;
    int nSeqAdi = 0;
    QString cFabricante;
    TvovMoeda vDescDI;
    QString nDraw;
    void Assign(const TAdiCollectionItem& Source) { *this = Source; }
};
class TAdiCollection : public TvovColecao<TAdiCollectionItem> {};

class TDICollectionItem {
public:
    QString nDi;
    QDateTime dDi;
    QString xLocDesemb;
    QString UFDesemb;
    QDateTime dDesemb;
    TvovTipoViaTransp tpViaTransp = tvMaritima;
    TvovMoeda vAFRMM;
    TvovTipoIntermedio tpIntermedio = tiContaPropria;
    // CNPJ (or CPF) of the acquirer or orderer.
    QString CNPJ;
    QString UFTerceiro;
    QString cExportador;
    TAdiCollection adi;
    void Assign(const TDICollectionItem& Source) { *this = Source; }
};
class TDICollection : public TvovColecao<TDICollectionItem> {};

class TdetExportCollectionItem {
public:
    QString nDraw;
    QString nRE;
    QString chNFe;
    TvovMoeda qExport;
    void Assign(const TdetExportCollectionItem& Source) { *this = Source; }
};
class TdetExportCollection : public TvovColecao<TdetExportCollectionItem> {};

class TRastroCollectionItem {
public:
    QString nLote;
    TvovMoeda qLote;
    QDateTime dFab;
    QDateTime dVal;
    QString cAgreg;
    void Assign(const TRastroCollectionItem& Source) { *this = Source; }
};
class TRastroCollection : public TvovColecao<TRastroCollectionItem> {};

class TmedCollectionItem {
public:
    QString cProdANVISA;
    QString xMotivoIsencao;
    QString nLote;
    TvovMoeda qLote;
    QDateTime dFab;
    QDateTime dVal;
    TvovMoeda vPMC;
    void Assign(const TmedCollectionItem& Source) { *this = Source; }
};
class TmedCollection : public TvovColecao<TmedCollectionItem> {};

class TarmaCollectionItem {
public:
    TvovTipoArma tpArma = taUsoPermitido;
    QString nSerie;
    QString nCano;
    QString descr;
    void Assign(const TarmaCollectionItem& Source) { *this = Source; }
};
class TarmaCollection : public TvovColecao<TarmaCollectionItem> {};

class TveicProd {
public:
    TvovTipoOperacao tpOP = toVendaConcessionaria;
    QString chassi;
    QString cCor;
    QString xCor;
    QString pot;
    QString Cilin;
    QString pesoL;
    QString pesoB;
    QString nSerie;
    QString tpComb;
    QString nMotor;
    QString CMT;
    QString dist;
    int anoMod = 0;
    int anoFab = 0;
    QString tpPint;
    int tpVeic = 0;
    int espVeic = 0;
    QString VIN;
    TvovCondicaoVeiculo condVeic = cvAcabado;
    QString cMod;
    QString cCorDENATRAN;
    int lota = 0;
    int tpRest = 0;

    // The printed text of the fuel code ("02 - GASOLINA" for "2" or "02"); an unknown code as it is.
    QString CombDescricao() const;
    void Assign(const TveicProd& Source) { *this = Source; }
};

class TCIDE {
public:
    TvovMoeda qBCProd;
    TvovMoeda vAliqProd;
    TvovMoeda vCIDE;
    void Assign(const TCIDE& Source) { *this = Source; }
};

class TICMSComb {
public:
    TvovMoeda vBCICMS;
    TvovMoeda vICMS;
    TvovMoeda vBCICMSST;
    TvovMoeda vICMSST;
    void Assign(const TICMSComb& Source) { *this = Source; }
};

class TICMSInter {
public:
    TvovMoeda vBCICMSSTDest;
    TvovMoeda vICMSSTDest;
    void Assign(const TICMSInter& Source) { *this = Source; }
};

class TICMSCons {
public:
    TvovMoeda vBCICMSSTCons;
    TvovMoeda vICMSSTCons;
    QString UFcons;
    void Assign(const TICMSCons& Source) { *this = Source; }
};

class Tencerrante {
public:
    int nBico = 0;
    int nBomba = 0;
    int nTanque = 0;
    TvovMoeda vEncIni;
    TvovMoeda vEncFin;
    void Assign(const Tencerrante& Source) { *this = Source; }
};

class TComb {
public:
    int cProdANP = 0;
    TvovMoeda pMixGN;
    QString descANP;
    TvovMoeda pGLP;
    TvovMoeda pGNn;
    TvovMoeda pGNi;
    TvovMoeda vPart;
    QString CODIF;
    TvovMoeda qTemp;
    QString UFcons;
    TCIDE CIDE;
    TICMSComb ICMS;
    TICMSInter ICMSInter;
    TICMSCons ICMSCons;
    Tencerrante encerrante;
    void Assign(const TComb& Source) { *this = Source; }
};

class TProd {
public:
    QString cProd;
    // The nItem attribute of det; the reader numbers the items 1, 2, 3 ... in document order.
    int nItem = 0;
    QString cEAN;
    QString xProd;
    QString NCM;
    TNVECollection NVE;
    QString EXTIPI;
    // The operation code, digits as text.
    QString CFOP;
    QString uCom;
    TvovMoeda qCom;
    double vUnCom = 0;
    TvovMoeda vProd;
    QString cEANTrib;
    QString uTrib;
    TvovMoeda qTrib;
    double vUnTrib = 0;
    TvovMoeda vFrete;
    TvovMoeda vSeg;
    TvovMoeda vDesc;
    TvovMoeda vOutro;
    TvovIndicadorTotal IndTot = itSomaTotalNFe;
    TDICollection DI;
    QString xPed;
    QString nItemPed;
    TdetExportCollection detExport;
    TRastroCollection rastro;
    TveicProd veicProd;
    TmedCollection med;
    TarmaCollection arma;
    TComb comb;
    QString nRECOPI;
    QString nFCI;
    QString CEST;
    TvovIndEscala indEscala = ieNenhum;
    QString CNPJFab;
    QString cBenef;
    void Assign(const TProd& Source) { *this = Source; }
};

class TDetCollectionItem {
public:
    TProd Prod;
    TImposto Imposto;
    // impostoDevol.
    TvovMoeda pDevol;
    TvovMoeda vIPIDevol;
    QString infAdProd;
    void Assign(const TDetCollectionItem& Source) { *this = Source; }
};
class TDetCollection : public TvovColecao<TDetCollectionItem> {};

// ---- Totals, transport, billing, payment and closing groups -----------------------------------

class TICMSTot {
public:
    TvovMoeda vBC;
    TvovMoeda vICMS;
    TvovMoeda vICMSDeson;
    TvovMoeda vFCPUFDest;
    TvovMoeda vICMSUFDest;
    TvovMoeda vICMSUFRemet;
    TvovMoeda vFCP;
    TvovMoeda vBCST;
    TvovMoeda vST;
    TvovMoeda vFCPST;
    TvovMoeda vFCPSTRet;
    TvovMoeda vProd;
    TvovMoeda vFrete;
    TvovMoeda vSeg;
    TvovMoeda vDesc;
    TvovMoeda vII;
    TvovMoeda vIPI;
    TvovMoeda vIPIDevol;
    TvovMoeda vPIS;
    TvovMoeda vCOFINS;
    TvovMoeda vOutro;
    TvovMoeda vNF;
    TvovMoeda vTotTrib;
    void Assign(const TICMSTot& Source) { *this = Source; }
};

class TISSQNtot {
public:
    TvovMoeda vServ;
    TvovMoeda vBC;
    TvovMoeda vISS;
    TvovMoeda vPIS;
    TvovMoeda vCOFINS;
    QDateTime dCompet;
    TvovMoeda vDeducao;
    TvovMoeda vOutro;
    TvovMoeda vDescIncond;
    TvovMoeda vDescCond;
    TvovMoeda vISSRet;
    TvovRegTribISSQN cRegTrib = RTISSMicroempresaMunicipal;
    void Assign(const TISSQNtot& Source) { *this = Source; }
};

class TretTrib {
public:
    TvovMoeda vRetPIS;
    TvovMoeda vRetCOFINS;
    TvovMoeda vRetCSLL;
    TvovMoeda vBCIRRF;
    TvovMoeda vIRRF;
    TvovMoeda vBCRetPrev;
    TvovMoeda vRetPrev;
    void Assign(const TretTrib& Source) { *this = Source; }
};

class TTotal {
public:
    TICMSTot ICMSTot;
    TISSQNtot ISSQNtot;
    TretTrib retTrib;
    void Assign(const TTotal& Source) { *this = Source; }
};

class TTransporta {
public:
    QString CNPJCPF;
    QString xNome;
    QString IE;
    QString xEnder;
    QString xMun;
    QString UF;
    void Assign(const TTransporta& Source) { *this = Source; }
};

class TretTransp {
public:
    TvovMoeda vServ;
    TvovMoeda vBCRet;
    TvovMoeda pICMSRet;
    TvovMoeda vICMSRet;
    QString CFOP;
    int cMunFG = 0;
    void Assign(const TretTransp& Source) { *this = Source; }
};

// veicTransp and reboque have the same elements.
class TVeiculo {
public:
    QString placa;
    QString UF;
    QString RNTC;
};
class TveicTransp : public TVeiculo {
public:
    void Assign(const TveicTransp& Source) { *this = Source; }
};
class TreboqueCollectionItem : public TVeiculo {
public:
    void Assign(const TreboqueCollectionItem& Source) { *this = Source; }
};
class TreboqueCollection : public TvovColecao<TreboqueCollectionItem> {};

class TLacresCollectionItem {
public:
    QString nLacre;
    void Assign(const TLacresCollectionItem& Source) { *this = Source; }
};
class TLacresCollection : public TvovColecao<TLacresCollectionItem> {};

class TVolCollectionItem {
public:
    int qVol = 0;
    QString esp;
    QString marca;
    QString nVol;
    TvovMoeda pesoL;
    TvovMoeda pesoB;
    TLacresCollection Lacres;
    void Assign(const TVolCollectionItem& Source) { *this = Source; }
};
class TVolCollection : public TvovColecao<TVolCollectionItem> {};

class TTransp {
public:
    TvovModalidadeFrete modFrete = mfContaEmitente;
    TTransporta Transporta;
    TretTransp retTransp;
    TveicTransp veicTransp;
    TVolCollection Vol;
    TreboqueCollection Reboque;
    QString vagao;
    QString balsa;
    void Assign(const TTransp& Source) { *this = Source; }
};

class TFat {
public:
    QString nFat;
    TvovMoeda vOrig;
    TvovMoeda vDesc;
    TvovMoeda vLiq;
    void Assign(const TFat& Source) { *this = Source; }
};

class TDupCollectionItem {
public:
    QString nDup;
    QDateTime dVenc;
    TvovMoeda vDup;
    void Assign(const TDupCollectionItem& Source) { *this = Source; }
};
class TDupCollection : public TvovColecao<TDupCollectionItem> {};

class TCobr {
public:
    TFat Fat;
    TDupCollection Dup;
    void Assign(const TCobr& Source) { *this = Source; }
};

// One payment: detPag from layout 4.00, pag before.
class TpagCollectionItem {
public:
    // Layout 4.00.
    TvovIndicadorPagamento indPag = ipNenhum;
    TvovFormaPagamento tPag = fpDinheiro;
    TvovMoeda vPag;
    // The card group.
    TtpIntegra tpIntegra = tiNaoInformado;
    QString CNPJ;
    TvovBandeiraCartao tBand = bcVisa;
    QString cAut;
    void Assign(const TpagCollectionItem& Source) { *this = Source; }
};
// The payments with the change given; a copy takes the change with the entries.
class TpagCollection : public TvovColecao<TpagCollectionItem> {
public:
    TvovMoeda vTroco;
    void Assign(const TpagCollection& Source) { *this = Source; }
};

class TobsContCollectionItem {
public:
    // The group's attribute.
    QString xCampo;
    QString xTexto;
    void Assign(const TobsContCollectionItem& Source) { *this = Source; }
};
class TobsContCollection : public TvovColecao<TobsContCollectionItem> {};

class TobsFiscoCollectionItem {
public:
    QString xCampo;
    QString xTexto;
    void Assign(const TobsFiscoCollectionItem& Source) { *this = Source; }
};
class TobsFiscoCollection : public TvovColecao<TobsFiscoCollectionItem> {};

class TprocRefCollectionItem {
public:
    QString nProc;
    TvovIndicadorProcesso indProc = ipSEFAZ;
    void Assign(const TprocRefCollectionItem& Source) { *this = Source; }
};
class TprocRefCollection : public TvovColecao<TprocRefCollectionItem> {};

class TInfAdic {
public:
    QString infAdFisco;
    QString infCpl;
    TobsContCollection obsCont;
    TobsFiscoCollection obsFisco;
    TprocRefCollection procRef;
    void Assign(const TInfAdic& Source) { *this = Source; }
};

class TExporta {
public:
    QString UFembarq;
    QString xLocEmbarq;
    QString UFSaidaPais;
    QString xLocExporta;
    QString xLocDespacho;
    void Assign(const TExporta& Source) { *this = Source; }
};

class TCompra {
public:
    QString xNEmp;
    QString xPed;
    QString xCont;
    void Assign(const TCompra& Source) { *this = Source; }
};

class TForDiaCollectionItem {
public:
    // The group's attribute.
    int dia = 0;
    TvovMoeda qtde;
    void Assign(const TForDiaCollectionItem& Source) { *this = Source; }
};
class TForDiaCollection : public TvovColecao<TForDiaCollectionItem> {};

class TDeducCollectionItem {
public:
    QString xDed;
    TvovMoeda vDed;
    void Assign(const TDeducCollectionItem& Source) { *this = Source; }
};
class TDeducCollection : public TvovColecao<TDeducCollectionItem> {};

class TCana {
public:
    QString safra;
    QString ref;
    TForDiaCollection fordia;
    double qTotMes = 0;
    double qTotAnt = 0;
    double qTotGer = 0;
    TDeducCollection deduc;
    TvovMoeda vFor;
    TvovMoeda vTotDed;
    TvovMoeda vLiqFor;
    void Assign(const TCana& Source) { *this = Source; }
};

// ---- Supplementary data and the document ---------------------------------------------------------

class TinfNFeSupl {
public:
    QString qrCode;
    // The consultation address printed with the access key.
    QString urlChave;
    void Assign(const TinfNFeSupl& Source) { *this = Source; }
};

class TinfRespTec {
public:
    QString CNPJ;
    QString xContato;
    QString email;
    QString fone;
    int idCSRT = 0;
    QString hashCSRT;
    void Assign(const TinfRespTec& Source) { *this = Source; }
};

class TNFe {
public:
    // Both addresses of the parties start in Brazil (1058, "BRASIL").
    TNFe();
    TNFe(const TNFe&) = delete;
    TNFe& operator=(const TNFe&) = delete;

    TInfNFe infNFe;
    TIde Ide;
    TEmit Emit;
    TAvulsa Avulsa;
    TDest Dest;
    TRetirada Retirada;
    TEntrega Entrega;
    TautXMLCollection autXML;
    TDetCollection Det;
    TTotal Total;
    TTransp Transp;
    TCobr Cobr;
    TpagCollection pag;
    TInfAdic InfAdic;
    TExporta exporta;
    TCompra compra;
    TCana cana;
    TinfNFeSupl infNFeSupl;
    TSignature signature;
    TProcNFe procNFe;
    TinfRespTec infRespTec;

    // Every group copied into this document's own objects; the signature and the protocol without
    // their writers.
    void Assign(const TNFe& Source);

    // Reads a whole NF-e text into this document (TNFeR), the bytes in their own encoding
    // (TextoDoDocumentoXML). Reading errors propagate, the document then partly filled.
    void SetXMLString(const QByteArray& AValue);
};
