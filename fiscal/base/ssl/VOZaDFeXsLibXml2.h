#pragma once
// The XML-signature back-end on libxml2: the enveloped XML Signature of one element in canonical
// XML 1.0, its check, and validation against XML Schema files. Digests and RSA signatures come from
// the facade's certificate back-end. Every document is parsed without entity substitution, DTD
// loading or network, and a DOCTYPE is refused: supplier and authority XML is outside input.
#include "VOZaDFeSSL.h"

#include <memory>

class TDFeSSLXmlSignLibXml2 : public TDFeSSLXmlSignClass {
public:
    explicit TDFeSSLXmlSignLibXml2(TDFeSSL& ssl);
    ~TDFeSSLXmlSignLibXml2() override;

    QString NomeClasse() const override { return QStringLiteral("TDFeSSLXmlSignLibXml2"); }
    QString Assinar(const QString& conteudoXML, const QString& docElement, const QString& infElement,
                    const QString& signatureNode, const QString& selectionNamespaces, const QString& idSignature,
                    const QString& idAttr) override;
    bool Validar(const QString& conteudoXML, const QString& arqSchema, QString& msgErro) override;
    bool VerificarAssinatura(const QString& conteudoXML, QString& msgErro, const QString& infElement,
                             const QString& signatureNode, const QString& selectionNamespaces,
                             const QString& idSignature, const QString& idAttr) override;
    // The kept tree takes the groups too, parsed in the root, when `acrescido` is the text this
    // back-end last parsed to sign `assinado` up to its root's end tag, then well-formed elements,
    // then a Signature that reads as the one it made (written with empty-element tags or not), then
    // that end tag. Only that text is then validated on the tree; any other is parsed.
    void AcrescentarAntesDaAssinatura(const QString& assinado, const QString& acrescido) override;
    _xmlDoc* ArvoreAssinada(QString& texto) override;

    // This back-end always looks for the standard Signature element, whatever the caller names.
    virtual void AjustarNomeAssinatura(QString& signatureNode, QString& selectionNamespaces);

    // Compiled schemas are kept per file path and modification time; compiling the NF-e schema costs
    // many times a signature. Emptying the cache is for measurements and tests.
    static void LimparCacheSchemas();
    static void UsarCacheSchemas(bool usar);
    // A text of the writers' shape is serialised and canonicalised by one scan of its own (on by
    // default); off, every text goes through libxml2's walks. The bytes are the same either way:
    // the switch is for the tests that show it.
    static void UsarFormaDireta(bool usar);
    // How many texts of this process were signed that way.
    static quint64 AssinadasDiretamente();
    // How many validations of this process ran on a kept tree, without parsing their text.
    static quint64 ValidadasNaArvoreAssinada();

private:
    struct TDocumentoAssinado;

    // The tree of the last text this back-end signed: a document is validated right after it is
    // signed, and that very text (or it with the caller's declaration put back) needs no second parse.
    std::unique_ptr<TDocumentoAssinado> m_ultimoAssinado;
};

// The first element of the name in the namespace, found in the parsed document and written as a
// document of its own that declares the namespaces it inherited (an NFe inside an nfeProc may carry
// no xmlns of its own). Empty, with the reason in erro, when the text is no XML or lacks it.
QString ElementoXml(const QString& conteudoXML, const QString& nome, const QString& ns, QString* erro = nullptr);

void InicializarLibXml2();
void FinalizarLibXml2();
