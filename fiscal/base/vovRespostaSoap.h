#pragma once
// The answer a web service's SOAP reply carries, taken from libxml2's reading of the reply (one pass,
// no tree, nothing kept but where the elements asked for begin and end), never by a search of the
// reply's text: a reply of any size is read in time linear in its size, and an element of that name
// inside a comment or a CDATA section, or unclosed, is no answer.
//
// The answer is the element's content as the reply holds it, character for character: what lies
// between the end of its start tag and the start of its end tag (the answer document, an escaped
// text or a CDATA section with its marks), so that the readers and the saved files get the bytes the
// authority sent. The reply is read as the transport gives it (its bytes one per character) when it
// is UTF-8, else each byte as the character of its value; a reply given as text is read as that text.
//
// A reply that is not well-formed XML is refused, as is one that declares a document type (a SOAP
// message holds none) or nests its elements deeper than the answer readers read (256 levels).
#include <QString>
#include <QStringList>

struct TConteudoSoap {
    // Whether the reply was read to its end as well-formed XML; when not, `erro` says why and where.
    bool lida = false;
    QString erro;
    // The content of the first of the elements asked for that is not blank: of each name (a local
    // name, with a namespace prefix or without) the first element in document order that has a start
    // and an end tag counts, and the names are tried in their order. Empty when none is.
    QString conteudo;
};

TConteudoSoap LerConteudoSoap(const QString& resposta, const QStringList& elementos);
