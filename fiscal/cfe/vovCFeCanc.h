#pragma once
// The CF-e cancellation ("CFeCanc"), which cancels the last sale a SAT device issued: the request
// the program hands to the device (under the cancellation key) and the authorised document the
// device gives back, filed and printed. Its classes mirror the CF-e's with fewer fields and share
// their names, so they live in this unit's namespace.
#include "vovCFe.h"

#include <vovSignature.h>

#include <QByteArray>
#include <QString>

namespace vovCFeCanc {

using vovCFe::TDataHoraCFe;

class TInfCFe {
public:
    double versao = 0;
    // The key of this cancellation (bare digits after reading).
    QString ID;
    // The key of the CF-e being cancelled, with its "CFe" prefix.
    QString chCanc;
    // The emission of the cancelled sale.
    TDataHoraCFe Emissao;
    QDate dEmi() const { return Emissao.dEmi(); }
    QTime hEmi() const { return Emissao.hEmi(); }
    void SetdEmi(const QDate& d) { Emissao.SetdEmi(d); }
    void SethEmi(const QTime& h) { Emissao.SethEmi(h); }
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
    // The software house's CNPJ.
    QString CNPJ;
    QString signAC;
    QString assinaturaQRCODE;
    int numeroCaixa = 0;
    void Clear() { *this = Tide(); }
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
};

class TEmit {
public:
    QString CNPJ;
    QString xNome;
    QString xFant;
    TenderEmit EnderEmit;
    QString IE;
    QString IM;
    void Clear() { *this = TEmit(); }
};

class TDest {
public:
    QString CNPJCPF;
};

class TTotal {
public:
    TvovMoeda vCFe;
};

class TobsFiscoCollectionItem {
public:
    QString xCampo;
    QString xTexto;
    void Assign(const TobsFiscoCollectionItem& Source) { *this = Source; }
};
class TobsFiscoCollection : public TvovColecao<TobsFiscoCollectionItem> {};

class TInfAdic {
public:
    TobsFiscoCollection obsFisco;
};

class TCFeCanc {
public:
    TCFeCanc();
    TCFeCanc(const TCFeCanc&) = delete;
    TCFeCanc& operator=(const TCFeCanc&) = delete;

    TInfCFe infCFe;
    Tide ide;
    TEmit Emit;
    TDest Dest;
    TTotal Total;
    TInfAdic InfAdic;
    TSignature signature;
    QString NomeArquivo;

    bool RetirarAcentos = true;
    bool RetirarEspacos = true;
    bool IdentarXML = false;
    int TamanhoIdentacao = 3;

    void Clear();
    void ClearSessao();

    // The XML last read (as given) or generated (UTF-8, as its declaration says).
    const QByteArray& XMLOriginal() const { return m_xmlOriginal; }
    QByteArray AsXMLString();
    void SetXMLString(const QByteArray& AValue);
    // The request (ApenasTagsAplicacao) or the whole document, in UTF-8; kept in XMLOriginal. The
    // writer's alerts are not looked at.
    QByteArray GerarXML(bool ApenasTagsAplicacao);

    // As the CF-e's: errors name the file, a save never leaves half a file.
    bool LoadFromFile(const QString& AFileName);
    bool SaveToFile(const QString& AFileName);

private:
    QByteArray m_xmlOriginal;
};

}  // namespace vovCFeCanc
