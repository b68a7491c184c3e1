#pragma once
// The small messages of the authority services: the status, situation, batch-receipt and
// taxpayer-register requests, the status answer, and the number-voiding request (signed by the
// service) with its answer. Requests are written by their own writer and never refuse bad values:
// the alerts stay in the writer's list, GerarXML returns false and the text is still complete.
// Readers catch every failure and return false.
#include "vovConversaoNFe.h"

#include <vovGerador.h>
#include <vovLeitor.h>
#include <vovLeitorResposta.h>
#include <vovSignature.h>

#include <QDateTime>
#include <QString>
#include <memory>

// The NF-e namespace as the element's attribute.
QString NameSpaceNFe();

class TConsStatServ {
public:
    // ANameSpace is a whole attribute (xmlns="..."); AtagGrupoMsg is appended to the element name.
    TConsStatServ(const QString& AVersao, const QString& ANameSpace, const QString& AtagGrupoMsg, bool AGerarcUF);

    TGerador Gerador;
    TvovTipoAmbiente tpAmb = taProducao;
    int cUF = 0;
    QString Versao;
    QString NameSpace;
    QString tagGrupoMsg;
    bool GerarcUF = true;

    bool GerarXML();
    // The moment as yyyyMMddHHmmss + "-ped-sta.xml".
    QString ObterNomeArquivo() const;
};

class TRetConsStatServ {
public:
    explicit TRetConsStatServ(const QString& AtagGrupoMsg = QString()) : tagGrupoMsg(AtagGrupoMsg) {}

    QString versao;
    TvovTipoAmbiente tpAmb = taProducao;
    QDateTime dhRecbto;
    int cStat = 0;
    TLeitor Leitor;
    QString xMotivo;
    int cUF = 0;
    QString verAplic;
    // Seconds.
    int tMed = 0;
    QDateTime dhRetorno;
    QString xObs;
    QString tagGrupoMsg;
    // False reads with Leitor's substring rules even where the tree would do.
    bool UsarArvore = true;
    // Whether the last reading stood on libxml2's tree.
    bool LidoNaArvore() const { return m_lidoNaArvore; }

    bool LerXml();

private:
    bool m_lidoNaArvore = false;
};

class TConsSitNFe {
public:
    TGerador Gerador;
    TvovTipoAmbiente tpAmb = taProducao;
    QString chNFe;
    QString Versao;

    bool GerarXML();
    // The key's digits + "-ped-sit.xml".
    QString ObterNomeArquivo() const;
};

class TConsReciDFe {
public:
    TConsReciDFe(const QString& AVersao, const QString& ANameSpace, const QString& AtagGrupoMsg);

    TGerador Gerador;
    TvovTipoAmbiente tpAmb = taProducao;
    QString nRec;
    QString Versao;
    QString NameSpace;
    QString tagGrupoMsg;

    bool GerarXML();
    // The receipt's digits + "-ped-rec.xml".
    QString ObterNomeArquivo() const;
};

class TConsCad {
public:
    TGerador Gerador;
    QString UF;
    QString IE;
    QString CNPJ;
    QString CPF;
    QString Versao;

    // Only the first non-empty of IE, CNPJ and CPF is written.
    bool GerarXML();
};

class TRetInutNFe {
public:
    QString versao;
    QString Id;
    TvovTipoAmbiente tpAmb = taProducao;
    QString verAplic;
    TLeitor Leitor;
    // False reads with Leitor's substring rules even where the tree would do.
    bool UsarArvore = true;
    // Whether the last reading stood on libxml2's tree.
    bool LidoNaArvore() const { return m_lidoNaArvore; }
    int cStat = 0;
    QString xMotivo;
    QString xJust;
    int cUF = 0;
    int ano = 0;
    QString CNPJ;
    int Modelo = 0;
    int Serie = 0;
    int nNFIni = 0;
    int nNFFin = 0;
    QDateTime dhRecbto;
    QString nProt;

    // An answer (retInutNFe), a request or a processed voiding (infInut).
    bool LerXml();
    void Assign(const TRetInutNFe& o);

private:
    bool m_lidoNaArvore = false;
};

class TinutNFe {
public:
    TinutNFe();

    TGerador Gerador;
    TLeitor Leitor;
    TvovTipoAmbiente tpAmb = taProducao;
    int cUF = 0;
    // Four digits or two; written with two.
    int ano = 0;
    QString CNPJ;
    int modelo = 0;
    int serie = 0;
    int nNFIni = 0;
    int nNFFin = 0;
    QString xJust;
    QString IDInutilizacao;
    QString Versao;
    TRetInutNFe& RetInutNFe() const { return *m_retInutNFe; }
    TSignature signature;

    // Computes IDInutilizacao and writes the request; a signature that was read (it has a URI) is
    // written inside the root.
    bool GerarXML();
    // The digits of IDInutilizacao + "-ped-inu.xml".
    QString ObterNomeArquivo() const;
    // A voiding file or text (request, signed request or processed voiding): the request's fields,
    // its signature, and the answer's fields into RetInutNFe. The answer's reading is the result;
    // false for a file that cannot be read, plat::EArquivoGrandeDemais for one over
    // TLeitor::kTamanhoMaximoArquivo.
    bool LerXML(const QString& CaminhoArquivo);
    bool LerXMLFromString(const QString& AXML);

private:
    std::unique_ptr<TRetInutNFe> m_retInutNFe;
};
