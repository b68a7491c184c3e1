#pragma once
// One NF-e event and the tax authority's answer to it: cancellation, cancellation by substitution,
// correction letter, the recipient's manifestations, EPEC and the requests to extend the suspension
// of goods (and to withdraw them). The batch that carries them and its writer are TEventoNFe.
#include "vovColecao.h"

#include <vovConversao.h>
#include <vovSignature.h>

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <memory>

// The fixed text of every correction letter (the schema accepts only this one, byte for byte).
extern const QString kCondicaoUsoCCe;

class TDestinatario {
public:
    QString UF;
    QString CNPJCPF;
    QString idEstrangeiro;
    QString IE;
    void Assign(const TDestinatario& o);
};

class TitemPedidoCollectionItem {
public:
    int numItem = 0;
    TvovMoeda qtdeItem;
    void Assign(const TitemPedidoCollectionItem& o);
};
using TitemPedidoCollection = TvovColecao<TitemPedidoCollectionItem>;

class TDetEvento {
public:
    TDetEvento();

    QString versao;
    QString descEvento;
    QString xCorrecao;
    const QString& xCondUso() const { return m_xCondUso; }
    // An empty text stores the fixed condition-of-use text.
    void SetxCondUso(const QString& valor);
    QString nProt;
    QString xJust;
    int cOrgaoAutor = 0;
    TvovTipoAutor tpAutor = taEmpresaEmitente;
    QString verAplic;
    QString chNFeRef;
    QDateTime dhEmi;
    TvovTipoNFe tpNF = tnEntrada;
    QString IE;
    TDestinatario dest;
    TvovMoeda vNF;
    TvovMoeda vICMS;
    TvovMoeda vST;
    TitemPedidoCollection& itemPedido() { return *m_itemPedido; }
    const TitemPedidoCollection& itemPedido() const { return *m_itemPedido; }
    // The event owns the list given.
    void SetitemPedido(std::unique_ptr<TitemPedidoCollection> lista);
    QString idPedidoCancelado;

    void Assign(const TDetEvento& o);

private:
    QString m_xCondUso;
    std::unique_ptr<TitemPedidoCollection> m_itemPedido;
};

class TInfEvento {
public:
    QString id;
    // The value set when not 0, else the state of the key (0 when its first two characters are no digits).
    int cOrgao() const;
    void SetcOrgao(int valor) { m_cOrgao = valor; }
    TvovTipoAmbiente tpAmb = taProducao;
    QString CNPJ;
    QString chNFe;
    QDateTime dhEvento;
    TvovTpEvento tpEvento = teNaoMapeado;
    int nSeqEvento = 0;
    QString versaoEvento;
    TDetEvento detEvento;

    // The description written in descEvento; empty for types without one.
    QString DescEvento() const;
    // The six-digit code of tpEvento.
    QString TipoEvento() const;
    // The printable title of a type, "Não Definido" for the types not listed.
    static QString DescricaoTipoEvento(TvovTpEvento TipoEvento);

    void Assign(const TInfEvento& o);

private:
    int m_cOrgao = 0;
};

class TRetchNFePendCollectionItem {
public:
    QString ChavePend;
    void Assign(const TRetchNFePendCollectionItem& o) { ChavePend = o.ChavePend; }
};
using TRetchNFePendCollection = TvovColecao<TRetchNFePendCollectionItem>;

// The authority's answer for one event.
class TRetInfEvento {
public:
    QString Id;
    TvovTipoAmbiente tpAmb = taProducao;
    QString verAplic;
    int cOrgao = 0;
    int cStat = 0;
    QString xMotivo;
    QString chNFe;
    TvovTpEvento tpEvento = teNaoMapeado;
    QString xEvento;
    int nSeqEvento = 0;
    QString CNPJDest;
    QString emailDest;
    int cOrgaoAutor = 0;
    QDateTime dhRegEvento;
    QString nProt;
    TRetchNFePendCollection chNFePend;
    // The answer's infEvento element as read.
    QByteArray XML;
    // Set by the event service, which saves the event with its answer.
    QString NomeArquivo;

    // Everything but the pending keys and the file name, as a stored event is copied.
    void Assign(const TRetInfEvento& o);
};

class TRetInfEventoCollectionItem {
public:
    TRetInfEvento RetInfEvento;
    void Assign(const TRetInfEventoCollectionItem& o)
    {
        RetInfEvento.Assign(o.RetInfEvento);
        RetInfEvento.chNFePend = o.RetInfEvento.chNFePend;
        RetInfEvento.NomeArquivo = o.RetInfEvento.NomeArquivo;
    }
};
using TRetInfEventoCollection = TvovColecao<TRetInfEventoCollectionItem>;

class TInfEventoCollectionItem {
public:
    TInfEvento InfEvento;
    TSignature signature;
    TRetInfEvento RetInfEvento;
    void Assign(const TInfEventoCollectionItem& o)
    {
        InfEvento.Assign(o.InfEvento);
        signature.Assign(o.signature);
        RetInfEvento.Assign(o.RetInfEvento);
        RetInfEvento.chNFePend = o.RetInfEvento.chNFePend;
        RetInfEvento.NomeArquivo = o.RetInfEvento.NomeArquivo;
    }
};
using TInfEventoCollection = TvovColecao<TInfEventoCollectionItem>;
