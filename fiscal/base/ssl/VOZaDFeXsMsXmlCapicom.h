#pragma once
// The MSXML signer with the CAPICOM certificate: it needs the CAPICOM back-end beside it, and COM,
// which this platform does not have.
#include "VOZaDFeXsMsXml.h"

class TDFeSSLXmlSignMsXmlCapicom : public TDFeSSLXmlSignMsXml {
public:
    using TDFeSSLXmlSignMsXml::TDFeSSLXmlSignMsXml;

    QString NomeClasse() const override { return QStringLiteral("TDFeSSLXmlSignMsXmlCapicom"); }
    QString Assinar(const QString& conteudoXML, const QString& docElement, const QString& infElement,
                    const QString& signatureNode, const QString& selectionNamespaces, const QString& idSignature,
                    const QString& idAttr) override;
};
