#pragma once
// The in-memory CF-e-SAT (model 59): the sale receipt the program composes, hands to a SAT or MF-e
// device and gets back authorised. The application fills the identification, issuer, buyer, items,
// payments and texts; the device adds the key, number, moment, QR-code signature and totals, which
// come back through the reader. Money, quantities and rates are four-decimal currency (TvovMoeda);
// the unit value alone is a double. Groups are plain values owned by the document and are only ever
// cleared, never replaced; the lists own their entries.
//
// The NF-e and the cancellation models declare classes of the same names, so each lives in the
// namespace of its unit.
#include <vovColecao.h>
#include <vovConversao.h>
#include <vovSignature.h>

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace vovCFe {

// One date-time seen as two fields: its date (dEmi) and its time of day (hEmi). The zero of both is
// 30/12/1899 00:00:00, which the writer takes for "no value".
class TDataHoraCFe {
public:
    static QDate DataZero() { return QDate(1899, 12, 30); }

    QDate dEmi() const { return m_data; }
    QTime hEmi() const { return m_hora; }
    QDateTime dhEmi() const { return QDateTime(m_data, m_hora); }
    // A null date or time stands for the zero.
    void SetdEmi(const QDate& data) { m_data = data.isValid() ? data : DataZero(); }
    void SethEmi(const QTime& hora) { m_hora = hora.isValid() ? QTime(hora.hour(), hora.minute(), hora.second()) : QTime(0, 0); }
    void SetdhEmi(const QDateTime& dh)
    {
        SetdEmi(dh.date());
        SethEmi(dh.time());
    }
    void Clear()
    {
        m_data = DataZero();
        m_hora = QTime(0, 0);
    }

private:
    QDate m_data = DataZero();
    QTime m_hora = QTime(0, 0);
};

class TInfCFe {
public:
    // The layout the device wrote (0.07, 0.08) and the data-entry layout the program writes.
    TvovMoeda versao;
    TvovMoeda versaoDadosEnt;
    int versaoSB = 0;
    // The 44 digits of the access key (the reader drops the "CFe" in front).
    QString ID;
    void Clear() { *this = TInfCFe(); }
};

class Tide {
public:
    int cUF = 0;
    int cNF = 0;
    int modelo = 0;
    int nserieSAT = 0;
    int nCFe = 0;
    TDataHoraCFe Emissao;
    QDate dEmi() const { return Emissao.dEmi(); }
    QTime hEmi() const { return Emissao.hEmi(); }
    void SetdEmi(const QDate& d) { Emissao.SetdEmi(d); }
    void SethEmi(const QTime& h) { Emissao.SethEmi(h); }
    int cDV = 0;
    TvovTipoAmbiente tpAmb = taHomologacao;
    // The software house's CNPJ.
    QString CNPJ;
    // "Assinatura do Aplicativo Comercial".
    QString signAC;
    QString assinaturaQRCODE;
    int numeroCaixa = 0;

    void Clear() { *this = Tide(); }
    // The fields of one sale only.
    void ClearSessao()
    {
        cNF = 0;
        nCFe = 0;
        Emissao.Clear();
        cDV = 0;
        assinaturaQRCODE.clear();
    }
};

class TenderEmit {
public:
    QString xLgr;
    QString nro;
    QString xCpl;
    QString xBairro;
    QString xMun;
    int CEP = 0;
    void Clear() { *this = TenderEmit(); }
};

class TEmit {
public:
    QString CNPJ;
    QString xNome;
    QString xFant;
    TenderEmit EnderEmit;
    QString IE;
    QString IM;
    // Decides which ICMS group the writer uses.
    TvovRegTrib cRegTrib = RTSimplesNacional;
    TvovRegTribISSQN cRegTribISSQN = RTISSNenhum;
    TvovindRatISSQN indRatISSQN = irSim;
    void Clear() { *this = TEmit(); }
};

class TDest {
public:
    // Written as CPF or CNPJ by its number of digits.
    QString CNPJCPF;
    QString xNome;
    void Clear() { *this = TDest(); }
};

class TEntrega {
public:
    QString xLgr;
    QString nro;
    QString xCpl;
    QString xBairro;
    QString xMun;
    QString UF;
    bool Vazia() const
    {
        return xLgr.isEmpty() && nro.isEmpty() && xCpl.isEmpty() && xBairro.isEmpty() && xMun.isEmpty() && UF.isEmpty();
    }
    void Clear() { *this = TEntrega(); }
};

class TobsFiscoDetCollectionItem {
public:
    QString xCampoDet;
    QString xTextoDet;
    void Assign(const TobsFiscoDetCollectionItem& Source) { *this = Source; }
};
class TobsFiscoDetCollection : public TvovColecao<TobsFiscoDetCollectionItem> {};

class TProd {
public:
    QString cProd;
    QString cEAN;
    QString xProd;
    QString NCM;
    // Layout 0.08 and later.
    QString CEST;
    QString CFOP;
    QString uCom;
    // Fuel: the unit value takes three decimals and the rule becomes truncation.
    bool EhCombustivel = false;
    TvovMoeda qCom;
    double vUnCom = 0;
    TvovMoeda vProd;
    TvovindRegra indRegra = irArredondamento;
    TvovMoeda vDesc;
    TvovMoeda vOutro;
    TvovMoeda vItem;
    TvovMoeda vRatDesc;
    TvovMoeda vRatAcr;
    TobsFiscoDetCollection obsFiscoDet;
};

class TICMS {
public:
    TvovOrigemMercadoria orig = oeNacional;
    TvovCSTIcms CST = cst00;
    TvovCSOSNIcms CSOSN = csosnVazio;
    TvovMoeda pICMS;
    TvovMoeda vICMS;
};

class TPIS {
public:
    TvovCstPis CST = pis01;
    TvovMoeda vBC;
    TvovMoeda pPIS;
    TvovMoeda vPIS;
    TvovMoeda qBCProd;
    TvovMoeda vAliqProd;
};

class TPISST {
public:
    TvovMoeda vBc;
    TvovMoeda pPis;
    TvovMoeda qBCProd;
    TvovMoeda vAliqProd;
    TvovMoeda vPIS;
};

class TCOFINS {
public:
    TvovCstCofins CST = cof01;
    TvovMoeda vBC;
    TvovMoeda pCOFINS;
    TvovMoeda vCOFINS;
    TvovMoeda vAliqProd;
    TvovMoeda qBCProd;
};

class TCOFINSST {
public:
    TvovMoeda vBC;
    TvovMoeda pCOFINS;
    TvovMoeda qBCProd;
    TvovMoeda vAliqProd;
    TvovMoeda vCOFINS;
};

class TISSQN {
public:
    TvovMoeda vDeducISSQN;
    TvovMoeda vBC;
    TvovMoeda vAliq;
    TvovMoeda vISSQN;
    int cMunFG = 0;
    QString cListServ;
    QString cServTribMun;
    // Above 0: a service item, which carries ISSQN instead of ICMS.
    int cNatOp = 0;
    TvovindIncentivo indIncFisc = iiNao;
};

class TImposto {
public:
    // Approximate taxes of the item (Lei 12741/12).
    TvovMoeda vItem12741;
    TICMS ICMS;
    TPIS PIS;
    TPISST PISST;
    TCOFINS COFINS;
    TCOFINSST COFINSST;
    TISSQN ISSQN;
};

class TDetCollectionItem {
public:
    // Add leaves it 0: the caller numbers its items.
    int nItem = 0;
    TProd Prod;
    TImposto Imposto;
    QString infAdProd;
    void Assign(const TDetCollectionItem& Source) { *this = Source; }
};
class TDetCollection : public TvovColecao<TDetCollectionItem> {};

class TICMSTot {
public:
    TvovMoeda vICMS;
    TvovMoeda vProd;
    TvovMoeda vDesc;
    TvovMoeda vPIS;
    TvovMoeda vCOFINS;
    TvovMoeda vPISST;
    TvovMoeda vCOFINSST;
    TvovMoeda vOutro;
};

class TISSQNtot {
public:
    TvovMoeda vBC;
    TvovMoeda vISS;
    TvovMoeda vPIS;
    TvovMoeda vCOFINS;
    TvovMoeda vPISST;
    TvovMoeda vCOFINSST;
};

class TDescAcrEntr {
public:
    TvovMoeda vDescSubtot;
    TvovMoeda vAcresSubtot;
};

class TTotal {
public:
    TICMSTot ICMSTot;
    TvovMoeda vCFe;
    TISSQNtot ISSQNtot;
    TDescAcrEntr DescAcrEntr;
    TvovMoeda vCFeLei12741;
    void Clear() { *this = TTotal(); }
};

class TMPCollectionItem {
public:
    TvovCodigoMP cMP = mpDinheiro;
    TvovMoeda vMP;
    // Card administrator; 0 for none.
    int cAdmC = 0;
    void Assign(const TMPCollectionItem& Source) { *this = Source; }
};
// The payments and the change.
class TMPCollection : public TvovColecao<TMPCollectionItem> {
public:
    TvovMoeda vTroco;
    void Clear()
    {
        TvovColecao<TMPCollectionItem>::Clear();
        vTroco = TvovMoeda();
    }
};

class TobsFiscoCollectionItem {
public:
    // At most 20 characters.
    QString xCampo;
    QString xTexto;
    void Assign(const TobsFiscoCollectionItem& Source) { *this = Source; }
};
class TobsFiscoCollection : public TvovColecao<TobsFiscoCollectionItem> {};

class TInfAdic {
public:
    QString infCpl;
    // Inside infAdic up to layout 0.07.
    TobsFiscoCollection obsFisco;
    void Clear()
    {
        infCpl.clear();
        obsFisco.Clear();
    }
};

// Reading and writing of the documents' files, shared by the three SAT documents.
// The whole file as bytes, a UTF-8 byte-order mark dropped. Throws EVOZaDFeException naming the
// file when it is missing or cannot be read.
QByteArray LerArquivoDocumento(const QString& arquivo);
// Replaces the file's contents through a temporary file renamed over it, so a crash leaves the old
// file or the new one, never half of either. No folder is created. With `privado` the file is
// readable and writable by its owner only. Throws EVOZaDFeException naming the file.
void GravarArquivoDocumento(const QString& arquivo, const QByteArray& bytes, bool privado = false);
// The bytes as text, in the document's own encoding (TextoDoDocumentoXML); a declaration that names
// UTF-8 is dropped.
QString TextoDoDocumento(const QByteArray& bytes);

class TCFe {
public:
    TCFe();
    TCFe(const TCFe&) = delete;
    TCFe& operator=(const TCFe&) = delete;

    // The file last loaded or saved.
    QString NomeArquivo;
    TInfCFe infCFe;
    Tide ide;
    TEmit Emit;
    TDest Dest;
    TEntrega Entrega;
    TDetCollection Det;
    TTotal Total;
    TMPCollection Pagto;
    TInfAdic InfAdic;
    // Document level, layout 0.08 and later; after reading it always holds the observations.
    TobsFiscoCollection obsFisco;
    TSignature signature;

    // Options handed to the writer.
    bool RetirarAcentos = true;
    bool RetirarEspacos = true;
    bool IdentarXML = false;
    int TamanhoIdentacao = 3;
    bool AjustarTagNro = true;

    // Everything, back to the values of a new document.
    void Clear();
    // One sale's part only; keeps infCFe, the settings part of ide (state, model, serial,
    // environment, CNPJ, signAC, cash desk) and Emit, which the SAT component fills from its settings.
    void ClearSessao();

    // The XML last generated (UTF-8, with its declaration) or last read (as it was given).
    const QByteArray& XMLOriginal() const { return m_xmlOriginal; }
    // XMLOriginal, or the full document generated when there is none (which then fills it).
    QByteArray AsXMLString();
    // Reads the text into this document; XMLOriginal then holds the bytes as given. Reading errors
    // propagate, the document partly filled.
    void SetXMLString(const QByteArray& AValue);

    // The application's request (only the fields it supplies, as the device takes them) or the full
    // document, as UTF-8 with its declaration; kept in XMLOriginal. The writer's alerts are dropped.
    QByteArray GerarXML(bool ApenasTagsAplicacao);

    // Throws EVOZaDFeException naming the file when it is missing or cannot be read; reading errors
    // propagate.
    bool LoadFromFile(const QString& AFileName);
    // Writes AsXMLString over the file (never half of it); an existing file is left unchanged when
    // the text is empty. Throws EVOZaDFeException naming the file on failure.
    bool SaveToFile(const QString& AFileName);

    // Fills the document from an INI text, or from the INI file it names (the sections and keys of
    // the CF-e interchange, most keys also under a second, longer name), without clearing it first:
    // an absent key keeps the current value and the lists grow. True when everything was taken in.
    // A name that is no INI text and no regular file throws EVOZaDFeException before anything is
    // read; an error while the keys are taken in clears the document and gives false. Unreadable
    // numbers, dates and times take their defaults.
    bool LoadFromIni(const QString& IniArquivoOuString);

private:
    QByteArray m_xmlOriginal;
};

}  // namespace vovCFe
