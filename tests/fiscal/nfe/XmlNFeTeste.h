#pragma once
// A parsed NF-e document for the tests, and what an XPath expression gives ("n:" is the NF-e
// namespace, "ds:" the signature's).
#include <QString>

#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <memory>

namespace testsupport {

class XmlNFe {
public:
    explicit XmlNFe(const QString& texto)
    {
        const QByteArray b = texto.toUtf8();
        m_doc = xmlReadMemory(b.constData(), int(b.size()), nullptr, "UTF-8",
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    }
    ~XmlNFe() { xmlFreeDoc(m_doc); }
    XmlNFe(const XmlNFe&) = delete;
    XmlNFe& operator=(const XmlNFe&) = delete;

    bool valido() const { return m_doc != nullptr; }

    // What an expression gives as text (string(), count()); a path gives the first node's text.
    QString texto(const QString& caminho) const
    {
        if (!m_doc)
            return QString();
        std::unique_ptr<xmlXPathContext, decltype(&xmlXPathFreeContext)> ctx(xmlXPathNewContext(m_doc), xmlXPathFreeContext);
        xmlXPathRegisterNs(ctx.get(), reinterpret_cast<const xmlChar*>("n"),
                           reinterpret_cast<const xmlChar*>("http://www.portalfiscal.inf.br/nfe"));
        xmlXPathRegisterNs(ctx.get(), reinterpret_cast<const xmlChar*>("ds"),
                           reinterpret_cast<const xmlChar*>("http://www.w3.org/2000/09/xmldsig#"));
        const QByteArray c = caminho.toUtf8();
        std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> r(
            xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(c.constData()), ctx.get()), xmlXPathFreeObject);
        if (!r)
            return QStringLiteral("<expressão inválida>");
        xmlChar* conteudo = nullptr;
        if (r->type != XPATH_NODESET)
            conteudo = xmlXPathCastToString(r.get());
        else if (r->nodesetval && r->nodesetval->nodeNr > 0)
            conteudo = xmlNodeGetContent(r->nodesetval->nodeTab[0]);
        else
            return QString();
        const QString t = QString::fromUtf8(reinterpret_cast<const char*>(conteudo));
        xmlFree(conteudo);
        return t.isNull() ? QStringLiteral("") : t;
    }

    // The local names of an element's children, joined by blanks.
    QString filhos(const QString& caminho) const
    {
        QString r;
        for (int i = 1;; ++i) {
            const QString nome = texto(QStringLiteral("local-name((%1)/*[%2])").arg(caminho).arg(i));
            if (nome.isEmpty())
                return r;
            r += (r.isEmpty() ? QString() : QStringLiteral(" ")) + nome;
        }
    }

private:
    xmlDocPtr m_doc = nullptr;
};

}  // namespace testsupport
