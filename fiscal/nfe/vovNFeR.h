#pragma once
// The NF-e and NFC-e reader: fills a document model from the XML of a bare NFe element or of a whole
// authorised document (nfeProc with its protNFe), group by group, in the layout the writer produces.
// It validates nothing and checks no signature: whatever groups are present are read, absent ones
// leave the model as it was, and codes outside a conversion's table become its fallback. A text that
// libxml2 parses into a tree which reads as the text does (TLeitorArvore::Carregar) is read on that
// tree, each group and field a walk of its own group's elements; any other with Leitor's substring
// rules. Both give the same model and the same errors. Reading stays linear in the document's size:
// the text is never copied per item either, its items and repeated groups are walked by position.
#include "vovNFe.h"

#include <vovLeitor.h>
#include <vovLeitorArvore.h>

class TNFeR {
public:
    // The document is the caller's and must outlive the reader.
    explicit TNFeR(TNFe& AOwner);
    TNFeR(const TNFeR&) = delete;
    TNFeR& operator=(const TNFeR&) = delete;

    // The caller puts the XML text into Leitor.Arquivo.
    TLeitor Leitor;
    // False reads with Leitor's substring rules even where the tree would do.
    bool UsarArvore = true;
    // The tree of Leitor.Arquivo's text, parsed already (the caller's); null: parsed here.
    _xmlDoc* Arvore = nullptr;
    // Whether the last LerXml read on the tree.
    bool LidoNaArvore() const { return m_lidoNaArvore; }
    TNFe& NFe() const { return m_nfe; }

    // True, or throws: "Não encontrei o atributo: Id" and "Não encontrei o atributo: versao" before
    // anything is read; the conversion errors of dates, of an item number and of two integer
    // attributes after (the model is then partly filled and the caller discards it).
    bool LerXml();

private:
    TNFe& m_nfe;
    QChar m_aspas;
    double m_versao = 0;
    // The parsed document while LerXml reads it on the tree; null when it reads the text.
    TLeitorArvore* m_arvore = nullptr;
    bool m_lidoNaArvore = false;
    // Its items: each element with its nItem as written.
    QList<std::pair<int, QString>> m_itensDaArvore;

    // False when the tree would not see the items the text sees.
    bool CarregarArvore(TLeitorArvore& arvore);

    void LerGrupos(const QString& documento);
    void LerIde();
    void LerReferenciados();
    void LerEmitente();
    void LerEndereco(TEndereco& endereco);
    void LerAvulsa();
    void LerDestinatario();
    void LerLocal(TLocal& local);
    void LerAutorizados();
    void LerItens();
    void LerItensDaArvore();
    void LerItem(TDetCollectionItem& det);
    void LerProduto(TProd& prod);
    void LerListasDoProduto(TProd& prod);
    void LerVeiculo(TProd& prod);
    void LerCombustivel(TProd& prod);
    void LerImpostos(TDetCollectionItem& det);
    void LerICMS(TICMS& icms);
    void LerIPI(TIPI& ipi);
    void LerTotais();
    void LerTransporte();
    void LerCobranca();
    void LerDuplicata(TDupCollectionItem& d);
    void LerPagamentos();
    void LerPagamento(TpagCollectionItem& p);
    void LerInformacoesAdicionais();
    void LerExportacaoECompra();
    void LerCana();
    void LerResponsavelTecnico();
    void LerAssinatura();
    void LerSuplementar();
    void LerProtocolo();

    // The groups of a tag repeated anywhere in the document, as rExtrai finds them at level 1 item by
    // item, found in one pass; each is then made the reader's level-1 group by TornarGrupo.
    QStringList GruposDoDocumento(const QString& tag) const;
    void TornarGrupo(const QString& grupo, const QString& tag);

    // On the tree or the text, as LerXml chose.
    QVariant Campo(TvovTipoCampo tipo, const QString& tag);
    bool Extrai(int nivel, const QString& tag, int item = 1);
    QString CNPJCPF();
    QString Atributo(const QString& atributo);
    QString Str(const QString& tag);
    QString Esp(const QString& tag);
    int Int(const QString& tag);
    TvovMoeda Dec(const QString& tag);
    double Dbl(const QString& tag);
    QDateTime Dat(const QString& tag);
    QDateTime DatHor(const QString& tag);
    // A date-time with its offset from UTC kept (TLeitor::DataHoraComFuso): written again, the moment
    // stays the one the document names.
    QDateTime Momento(const QString& tag);
    QDateTime Hor(const QString& tag);
    template <typename E>
    E Cod(E (*converter)(bool&, const QString&), const QString& tag)
    {
        bool ok = false;
        return converter(ok, Str(tag));
    }
    template <typename E>
    E CodInt(E (*converter)(bool&, const QString&), const QString& tag)
    {
        bool ok = false;
        return converter(ok, QString::number(Int(tag)));
    }
};
