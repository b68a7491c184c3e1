/*
 * Turns away MSXML work on this platform: the three operations end in TDFeCapicom::ErroCOM without
 * looking at their arguments, and only the adjustment of the default parameters does real work.
 */
#include "VOZaDFeXsMsXml.h"

#include "VOZaDFeCapicom.h"

void TDFeSSLXmlSignMsXml::AjustarParametrosMsXml(QString& signatureNode, QString& selectionNamespaces)
{
    static const QString ds = QStringLiteral("xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"");
    if (signatureNode.isEmpty())
        signatureNode = QStringLiteral(".//ds:Signature");
    // An empty list becomes the declaration alone. Another list gets it in front, and one that
    // already begins with it stays as it is, so a second call changes nothing.
    if (selectionNamespaces.isEmpty())
        selectionNamespaces = ds;
    else if (!selectionNamespaces.startsWith(ds))
        selectionNamespaces = ds + QLatin1Char(' ') + selectionNamespaces;
}

QString TDFeSSLXmlSignMsXml::Assinar(const QString&, const QString&, const QString&, const QString&, const QString&,
                                     const QString&, const QString&)
{
    TDFeCapicom::ErroCOM();
}

bool TDFeSSLXmlSignMsXml::Validar(const QString&, const QString&, QString&) { TDFeCapicom::ErroCOM(); }

bool TDFeSSLXmlSignMsXml::VerificarAssinatura(const QString&, QString&, const QString&, const QString&, const QString&,
                                              const QString&, const QString&)
{
    TDFeCapicom::ErroCOM();
}
