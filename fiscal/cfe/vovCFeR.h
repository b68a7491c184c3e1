#pragma once
// The CF-e-SAT reader: fills a document model from CF-e XML, above all the authorised document a
// SAT or MF-e device returns with a sale's answer. It validates nothing and checks no signature:
// present groups are read, absent ones leave the model as it was (cleared first when the text is an
// authorised document), and codes outside a conversion's table become its first member. It works
// on libxml2's tree where that reads what the base reader reads on the text (TLeitorArvore), else
// on the base reader, which only cuts text; either way no DTD, no entity, nothing outside the text
// is loaded. Items are walked by element or by position, so reading stays linear in their number.
#include "vovCFe.h"

#include <vovLeitor.h>
#include <vovLeitorArvore.h>

namespace vovCFeR {

class TCFeR {
public:
    // The document is the caller's and must outlive the reader.
    explicit TCFeR(vovCFe::TCFe& AOwner);
    TCFeR(const TCFeR&) = delete;
    TCFeR& operator=(const TCFeR&) = delete;

    // The caller puts the XML text into Leitor.Arquivo.
    TLeitor Leitor;
    // False reads with Leitor's substring rules even where the tree would do.
    bool UsarArvore = true;
    // Whether the last LerXml read on the tree.
    bool LidoNaArvore() const { return m_lidoNaArvore; }
    vovCFe::TCFe& CFe() const { return m_cfe; }

    // True, or throws: an item number that is no integer gives EVOZaDFeException "Número de item
    // inválido [text]" after the items before it were added; the base reader's conversion errors
    // propagate likewise. The document is then partly filled.
    bool LerXml();

private:
    vovCFe::TCFe& m_cfe;
    // The parsed document while LerXml reads it on the tree, with its items (each element and its
    // number as written); null when it reads the text.
    TLeitorArvore* m_arvore = nullptr;
    QList<std::pair<int, QString>> m_itensDaArvore;
    bool m_lidoNaArvore = false;

    bool CarregarArvore(TLeitorArvore& arvore, QChar aspas);
    void LerGrupos(QChar aspas);
    void LerItensDaArvore();
    // On the tree or the text, as LerXml chose.
    QVariant Campo(TvovTipoCampo tipo, const QString& tag);
    bool Extrai(int nivel, const QString& tag, int item = 1);
    QString CNPJCPF();
    QString Atributo(const QString& atributo, const QString& tag = QString());

    QString Str(const QString& tag);
    int Int(const QString& tag);
    TvovMoeda Dec(const QString& tag);
    void LerInfCFe();
    void LerIde();
    void LerEmitente();
    void LerDestinatario();
    void LerEntrega();
    void LerItens(QChar aspas);
    void LerItem(vovCFe::TDetCollectionItem& det);
    void LerTotal();
    void LerPagamento();
    void LerInformacoesAdicionais();
    void LerAssinatura();
};

}  // namespace vovCFeR
