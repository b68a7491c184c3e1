#pragma once
// The one XML escape of the program's writers: "&", "<" and ">" always, and by the kind of place the
// text goes to the quotes and the line breaks. Every writer names its kind, so that two places that
// escape alike escape through one rule and a difference between them is written down here.
#include <QString>

namespace plat {

enum class EscapeXML {
    // "&", "<", ">": text content as it stood in a document (the tree reader's raw text).
    Texto,
    // And "\"" as "&quot;": attribute values in double quotes, and values that may go to either.
    Aspas,
    // And "\"", and the tab, line feed and carriage return as "&#9;", "&#10;", "&#13;": attribute
    // values whose breaks must survive a reader's normalisation of attributes (the settings files).
    AspasEQuebras,
    // And "\"" and "'" (as "&#39;"): the five specials, as the fiscal layouts' writers and the IBPT
    // table's export write their text and attributes.
    Cinco,
};

// The entity of `c` in that kind of place, or nullptr when `c` goes as it is.
constexpr const char16_t* EntidadeXML(char16_t c, EscapeXML modo)
{
    switch (c) {
    case u'&': return u"&amp;";
    case u'<': return u"&lt;";
    case u'>': return u"&gt;";
    case u'"': return modo == EscapeXML::Texto ? nullptr : u"&quot;";
    case u'\'': return modo == EscapeXML::Cinco ? u"&#39;" : nullptr;
    case u'\t': return modo == EscapeXML::AspasEQuebras ? u"&#9;" : nullptr;
    case u'\n': return modo == EscapeXML::AspasEQuebras ? u"&#10;" : nullptr;
    case u'\r': return modo == EscapeXML::AspasEQuebras ? u"&#13;" : nullptr;
    default: return nullptr;
    }
}

// The text with each character of that kind as its entity, nothing else changed; the text itself
// (shared, not copied) when it holds none.
QString EscaparXML(const QString& texto, EscapeXML modo);

}  // namespace plat
