#pragma once
// The answer to the NF-e situation query (retConsSitNFe): the note's status, its authorisation or
// cancellation protocol and the events registered for it.
#include "vovColecao.h"
#include "vovProcNFe.h"
#include "vovRetEnvEventoNFe.h"

#include <vovLeitor.h>
#include <vovLeitorResposta.h>

#include <QDateTime>
#include <QString>
#include <memory>

// The old-style cancellation protocol.
class TRetCancNFe {
public:
    QString versao;
    TvovTipoAmbiente tpAmb = taProducao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    QString chNFE;
    QDateTime dhRecbto;
    QString nProt;
};

class TRetEventoNFeCollectionItem {
public:
    TRetEventoNFeCollectionItem() : RetEventoNFe(std::make_unique<TRetEventoNFe>()) {}
    std::unique_ptr<TRetEventoNFe> RetEventoNFe;
};

// Owning list of read events; Items(i) gives the item, SetItems replaces one.
class TRetEventoNFeCollection {
public:
    TRetEventoNFeCollectionItem* New();
    TRetEventoNFeCollectionItem* Add() { return New(); }
    TRetEventoNFeCollectionItem* Items(qsizetype Index) const;
    void SetItems(qsizetype Index, std::unique_ptr<TRetEventoNFeCollectionItem> Item);
    qsizetype Count() const { return qsizetype(m_itens.size()); }
    void Clear() { m_itens.clear(); }

private:
    std::vector<std::unique_ptr<TRetEventoNFeCollectionItem>> m_itens;
};

class TRetConsSitNFe {
public:
    TRetConsSitNFe();

    TLeitor Leitor;
    // False reads with Leitor's substring rules even where the tree would do.
    bool UsarArvore = true;
    // Whether the last reading stood on libxml2's tree.
    bool LidoNaArvore() const { return m_lidoNaArvore; }
    QString versao;
    TvovTipoAmbiente tpAmb = taProducao;
    QString verAplic;
    QString nRec;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    QDateTime dhRecbto;
    QString chNfe;
    TProcNFe protNFe;
    QString XMLprotNFe;
    TRetCancNFe retCancNFe;
    TRetEventoNFeCollection& procEventoNFe() { return *m_procEventoNFe; }

    bool LerXml();

private:
    std::unique_ptr<TRetEventoNFeCollection> m_procEventoNFe;
    bool m_lidoNaArvore = false;
    bool Ler(TLeitorResposta& l);
};

// The answer to a batch submission (retEnviNFe): the receipt to be queried later.
class TInfREC {
public:
    QString nRec;
    QDateTime dhRecbto;
    int tMed = 0;
};

class TretEnvNFe {
public:
    TLeitor Leitor;
    // False reads with Leitor's substring rules even where the tree would do.
    bool UsarArvore = true;
    // Whether the last reading stood on libxml2's tree.
    bool LidoNaArvore() const { return m_lidoNaArvore; }
    QString versao;
    TvovTipoAmbiente tpAmb = taProducao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    TInfREC infRec;

    bool LerXml();

private:
    bool m_lidoNaArvore = false;
};
