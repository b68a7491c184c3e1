#pragma once
// The NF-e and NFC-e reader: fills a document model from the XML of a bare NFe element or of a whole
// authorised document (nfeProc with its protNFe), group by group, in the layout the writer produces.
// It validates nothing and checks no signature: whatever groups are present are read, absent ones
// leave the model as it was, and codes outside a conversion's table become its fallback. Reading
// stays linear in the document's size: the items are walked by position, never by copying the rest
// of the text once per item, and the repeated groups of the whole document likewise.
#include "vovNFe.h"

#include <vovLeitor.h>

class TNFeR {
public:
    // The document is the caller's and must outlive the reader.
    explicit TNFeR(TNFe& AOwner);
    TNFeR(const TNFeR&) = delete;
    TNFeR& operator=(const TNFeR&) = delete;

    // The caller puts the XML text into Leitor.Arquivo.
    TLeitor Leitor;
    TNFe& NFe() const { return m_nfe; }

    // True, or throws: "Não encontrei o atributo: Id" and "Não encontrei o atributo: versao" before
    // anything is read; the conversion errors of dates, of an item number and of two integer
    // attributes after (the model is then partly filled and the caller discards it).
    bool LerXml();

private:
    TNFe& m_nfe;
    QChar m_aspas;
    double m_versao = 0;

    void LerIde();
    void LerReferenciados();
    void LerEmitente();
    void LerEndereco(TEndereco& endereco);
    void LerAvulsa();
    void LerDestinatario();
    void LerLocal(TLocal& local);
    void LerAutorizados();
    void LerItens();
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
    void LerPagamentos();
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

    QString Str(const QString& tag);
    QString Esp(const QString& tag);
    int Int(const QString& tag);
    TvovMoeda Dec(const QString& tag);
    double Dbl(const QString& tag);
    QDateTime Dat(const QString& tag);
    QDateTime DatHor(const QString& tag);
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
