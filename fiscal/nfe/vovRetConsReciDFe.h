#pragma once
// The answer to a batch-receipt query of any document family (retConsReciNFe for the NF-e): the
// state of the batch and, once it is processed, one protocol per document.
#include "vovColecao.h"

#include <vovLeitor.h>
#include <vovLeitorResposta.h>

#include <QDateTime>
#include <QString>

class TProtDFeCollectionItem {
public:
    QString Id;
    TvovTipoAmbiente tpAmb = taProducao;
    QString verAplic;
    QString chDFe;
    QDateTime dhRecbto;
    QString nProt;
    QString digVal;
    int cStat = 0;
    QString xMotivo;
    // The whole protocol element as read.
    QString XMLprotDFe;
    int cMSg = 0;
    QString xMsg;
    void Assign(const TProtDFeCollectionItem& o) { *this = o; }
};
using TProtDFeCollection = TvovColecao<TProtDFeCollectionItem>;

class TRetConsReciDFe {
public:
    // The family suffix ("NFe") names the answer's elements.
    explicit TRetConsReciDFe(const QString& AtagGrupoMsg);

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
    int cMsg = 0;
    QString xMsg;
    // Assigning another list copies its protocols.
    TProtDFeCollection ProtDFe;

    // False when the answer element is missing or the reading failed (what was read stays).
    bool LerXML();

private:
    QString m_sufixo;
    bool m_lidoNaArvore = false;
    bool Ler(TLeitorResposta& l);
};
