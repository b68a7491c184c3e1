#pragma once
// The MSXML 5.0 XML-signature back-end. MSXML is a Windows COM component with no counterpart on this
// platform: the choice keeps its class, and signing, schema validation and the signature check are
// refused as a COM start that fails. Nothing is signed or written; libxml2 does that work.
#include "VOZaDFeSSL.h"

class TDFeSSLXmlSignMsXml : public TDFeSSLXmlSignClass {
public:
    using TDFeSSLXmlSignClass::TDFeSSLXmlSignClass;

    QString NomeClasse() const override { return QStringLiteral("TDFeSSLXmlSignMsXml"); }
    QString Assinar(const QString& conteudoXML, const QString& docElement, const QString& infElement,
                    const QString& signatureNode, const QString& selectionNamespaces, const QString& idSignature,
                    const QString& idAttr) override;
    bool Validar(const QString& conteudoXML, const QString& arqSchema, QString& msgErro) override;
    bool VerificarAssinatura(const QString& conteudoXML, QString& msgErro, const QString& infElement,
                             const QString& signatureNode, const QString& selectionNamespaces,
                             const QString& idSignature, const QString& idAttr) override;

    // The MSXML defaults: an empty node becomes ".//ds:Signature"; the namespaces begin with the ds
    // declaration, put in front (followed by one blank) when missing.
    static void AjustarParametrosMsXml(QString& signatureNode, QString& selectionNamespaces);
};
