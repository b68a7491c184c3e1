#pragma once
// The administration of an NFC-e issuer's security codes (CSC): the request (query, new code,
// revoke) and the authority's answer. A code is a secret: no message or exception of these classes
// carries it, and the service that saves the request masks it in the file.
#include "vovColecao.h"

#include <vovGerador.h>
#include <vovLeitor.h>
#include <vovLeitorResposta.h>

#include <QString>

class TAdmCSCNFCe {
public:
    TGerador Gerador;
    QString Versao;
    TvovTipoAmbiente tpAmb = taProducao;
    TvovIndOperacao indOP = ioConsultaCSC;
    QString raizCNPJ;
    int idCsc = 0;
    QString codigoCsc;

    // The request into Gerador.ArquivoFormatoXML (emptied first; the alerts are not). True when the
    // writer holds no alert.
    bool GerarXML();
    // yyyyMMddHHmmss of the moment + "-ped-csc.xml".
    QString ObterNomeArquivo() const;
};

class TRetdadosCscCollectionItem {
public:
    int idCsc = 0;
    QString codigoCsc;
    void Assign(const TRetdadosCscCollectionItem& o) { *this = o; }
};
using TRetdadosCscCollection = TvovColecao<TRetdadosCscCollectionItem>;

class TRetAdmCSCNFCe {
public:
    TLeitor Leitor;
    // False reads with Leitor's substring rules even where the tree would do.
    bool UsarArvore = true;
    // Whether the last reading stood on libxml2's tree.
    bool LidoNaArvore() const { return m_lidoNaArvore; }
    QString versao;
    TvovTipoAmbiente tpAmb = taProducao;
    TvovIndOperacao indOP = ioConsultaCSC;
    int cStat = 0;
    QString xMotivo;
    // Never empty after a reading; a second reading appends.
    TRetdadosCscCollection dadosCsc;

    bool LerXml();

private:
    bool m_lidoNaArvore = false;
};
