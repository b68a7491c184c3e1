#pragma once
// The national DF-e distribution service's messages: the request (all documents after the last NSU,
// one NSU, or one document by key) and the answer, whose docZip items each carry one document or
// summary in Base64 over gzip, zlib or ZIP. The answer's reader is written for any document family.
#include "vovColecao.h"

#include <vovGerador.h>
#include <vovLeitor.h>
#include <vovLeitorResposta.h>

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

class TDistDFeInt {
public:
    TDistDFeInt(const QString& AVersao, const QString& ANameSpace, const QString& AtagGrupoMsg,
                const QString& AtagconsChDFe, const QString& AtagchDFe, bool AGerarcUFAutor);

    TGerador Gerador;
    TvovTipoAmbiente tpAmb = taProducao;
    int cUFAutor = 0;
    QString CNPJCPF;
    QString ultNSU;
    QString NSU;
    QString Chave;

    // The request into Gerador.ArquivoFormatoXML (emptied first; the alerts are not).
    bool GerarXML();
    // yyyyMMddHHmmss of the moment + "-con-dist-dfe.xml".
    QString ObterNomeArquivo() const;

private:
    QString m_versao;
    QString m_nameSpace;
    QString m_tagGrupoMsg;
    QString m_tagconsChDFe;
    QString m_tagchDFe;
    bool m_gerarcUFAutor;
};

class TresDFe {
public:
    QString chDFe;
    QString CNPJCPF;
    QString xNome;
    QString IE;
    QDateTime dhEmi;
    TvovTipoNFe tpNF = tnEntrada;
    TvovMoeda vNF;
    QString digVal;
    QDateTime dhRecbto;
    QString nProt;
    TSituacaoDFe cSitDFe = snAutorizado;
};

class TresEvento {
public:
    int cOrgao = 0;
    QString CNPJCPF;
    QString chDFe;
    QDateTime dhEvento;
    TvovTpEvento tpEvento = teNaoMapeado;
    short nSeqEvento = 0;
    QString xEvento;
    QDateTime dhRecbto;
    QString nProt;
};

class TDetEventoCTe {
public:
    QString chCTe;
    TpcteModal modal = mdRodoviario;
    QDateTime dhEmi;
    QString nProt;
    QDateTime dhRecbto;
};

class TDetEventoEmit {
public:
    QString CNPJ;
    QString IE;
    QString xNome;
};

class TitensAverbadosCollectionItem {
public:
    QDateTime dhEmbarque;
    QDateTime dhAverbacao;
    QString nDue;
    int nItem = 0;
    int nItemDue = 0;
    int qItem = 0;
    int motAlteracao = 0;
    void Assign(const TitensAverbadosCollectionItem& o) { *this = o; }
};
using TitensAverbadosCollection = TvovColecao<TitensAverbadosCollectionItem>;

class TprocEvento_DetEvento {
public:
    QString versao;
    QString descEvento;
    QString nProt;
    QString xJust;
    QString xCorrecao;
    int tpAutor = 0;
    QString verAplic;
    TDetEventoCTe CTe;
    // "emit" in the layout; the name is a Qt keyword.
    TDetEventoEmit Emit;
    TitensAverbadosCollection itensAverbados;
};

class TprocEvento_RetInfEvento {
public:
    QString Id;
    QString tpAmb;
    QString verAplic;
    int cOrgao = 0;
    int cStat = 0;
    QString xMotivo;
    QString chDFe;
    TvovTpEvento tpEvento = teNaoMapeado;
    QString xEvento;
    int nSeqEvento = 0;
    QString CNPJDest;
    QString emailDest;
    int cOrgaoAutor = 0;
    QDateTime dhRegEvento;
    QString nProt;
};

class TprocEvento {
public:
    QString Id;
    int cOrgao = 0;
    QString tpAmb;
    QString CNPJ;
    QString chDFe;
    QDateTime dhEvento;
    TvovTpEvento tpEvento = teNaoMapeado;
    int nSeqEvento = 0;
    QString verEvento;
    TprocEvento_DetEvento detEvento;
    TprocEvento_RetInfEvento RetinfEvento;
};

class TdocZipCollectionItem {
public:
    QString NSU;
    // schNaoLido when the item could not be read; MensagemErro then says why.
    TSchemaDFe schema = schresNFe;
    QString InfZip;
    // The unpacked document or summary, with an XML declaration; empty for an unread item.
    QString XML;
    QString MensagemErro;
    TresDFe resDFe;
    TresEvento resEvento;
    TprocEvento procEvento;
};

// An owning list (its items are not copied).
class TdocZipCollection {
public:
    TdocZipCollectionItem* New();
    TdocZipCollectionItem* Items(qsizetype Index) const;
    qsizetype Count() const { return qsizetype(m_itens.size()); }
    void Clear() { m_itens.clear(); }
    // Drops the items from `quantos` on.
    void Truncar(qsizetype quantos)
    {
        if (quantos < Count())
            m_itens.resize(std::size_t(quantos));
    }

private:
    std::vector<std::unique_ptr<TdocZipCollectionItem>> m_itens;
};

// One document of an answer that was not read: its NSU and why.
struct TFalhaDocZip {
    QString NSU;
    QString Mensagem;
};

class TRetDistDFeInt {
public:
    // At most this many docZip items are read from one answer (the service sends at most 50).
    static constexpr int kMaximoDocZip = 1000;

    explicit TRetDistDFeInt(const QString& AtpDFe);

    TLeitor Leitor;
    // False reads the answer and its documents with Leitor's substring rules even where the tree
    // would do.
    bool UsarArvore = true;
    // Whether the last LerXml read the answer and every document it read on libxml2's trees.
    bool LidoNaArvore() const { return m_lidoNaArvore; }
    QByteArray XML;
    QString versao;
    TvovTipoAmbiente tpAmb = taProducao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    QDateTime dhResp;
    QString ultNSU;
    QString maxNSU;
    // Not emptied by a reading: a second one appends.
    TdocZipCollection docZip;
    // The items of the readings that could not be read, in order; items past kMaximoDocZip are one
    // entry, named by the first NSU left unread.
    QList<TFalhaDocZip> Falhas;

    // True when the root was found. A docZip that cannot be read does not stop the reading.
    bool LerXml();
    // Throws plat::Erro when the file cannot be read.
    bool LerXMLFromFile(const QString& CaminhoArquivo);

private:
    bool Ler(TLeitorResposta& l);
    // The docZip's document, unpacked, on `arvore` (the answer's tree for its documents) or its text.
    void LerDocumento(TLeitorArvore& arvore, TdocZipCollectionItem& item, const QString& grupo, const QString& nomeSchema);
    void LerDocumento(TLeitorResposta& l, TdocZipCollectionItem& item, const QString& documento);
    QString m_tpDFe;
    // The names that carry the document family (NFe, CTe...), made once for every document.
    struct Nomes {
        QString res;
        QString ch;
        QString cSit;
        QString proc;
        QString osProc;
        QString inf;
        QString id;
        QString procEvento;
        QString retEvento;
    } m_nomes;
    bool m_lidoNaArvore = false;
    bool m_documentosNaArvore = true;
};
