#include "VOZaDFeXsLibXml2.h"

#include "VOZaDFeException.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlsave.h>
#include <libxml/xmlschemas.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace {

const char* const NS_DSIG = "http://www.w3.org/2000/09/xmldsig#";
const QString MSG_XML_INVALIDO = QStringLiteral("Erro: Falha ao interpretar o XML \"xmlParseDoc\"");
const QString MSG_SEM_RAIZ = QStringLiteral("Erro: Falha ao localizar o nó Raiz");
const QString MSG_SEM_ASSINATURA = QStringLiteral("Erro: Falha ao localizar o nó de Assinatura");

std::atomic<bool> g_inicializada{false};
std::once_flag g_uma;

struct LiberaDoc {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using Doc = std::unique_ptr<xmlDoc, LiberaDoc>;

// Only the part after the first ":" of a name counts.
QByteArray NomeLocal(const QString& nome)
{
    const qsizetype i = nome.indexOf(QLatin1Char(':'));
    return (i >= 0 ? nome.mid(i + 1) : nome).trimmed().toUtf8();
}

QString Texto(const xmlChar* s) { return s ? QString::fromUtf8(reinterpret_cast<const char*>(s)) : QString(); }

QString Propriedade(xmlNode* no, const QByteArray& nome)
{
    xmlChar* v = xmlGetProp(no, reinterpret_cast<const xmlChar*>(nome.constData()));
    const QString r = Texto(v);
    xmlFree(v);
    return r;
}

bool TemPropriedade(xmlNode* no, const QByteArray& nome)
{
    return xmlHasProp(no, reinterpret_cast<const xmlChar*>(nome.constData())) != nullptr;
}

QString Conteudo(xmlNode* no)
{
    xmlChar* v = xmlNodeGetContent(no);
    const QString r = Texto(v);
    xmlFree(v);
    return r;
}

// A DOCTYPE stops the parser at once: its entities would be resolved from wherever the document says.
void RecusarDoctype(void* contexto, const xmlChar*, const xmlChar*, const xmlChar*)
{
    auto* ctxt = static_cast<xmlParserCtxtPtr>(contexto);
    ctxt->_private = ctxt;
    xmlStopParser(ctxt);
}

// The document, or null with libxml2's reason.
Doc Interpretar(const QByteArray& bytes, QString& erro, const char* url = nullptr)
{
    erro.clear();
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) {
        erro = QStringLiteral("sem memória");
        return Doc();
    }
    ctxt->sax->internalSubset = RecusarDoctype;
    ctxt->_private = nullptr;
    // A text comes from a QString: its bytes are UTF-8 whatever the declaration says. A file (with
    // its URL, against which its includes resolve) is read as it declares.
    Doc doc(xmlCtxtReadMemory(ctxt, bytes.constData(), int(bytes.size()), url, url ? nullptr : "UTF-8",
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_COMPACT));
    const bool doctype = ctxt->_private != nullptr;
    if (doctype) {
        erro = QStringLiteral("documento com DOCTYPE não é aceito");
        doc.reset();
    } else if (!doc || !ctxt->wellFormed) {
        erro = Texto(reinterpret_cast<const xmlChar*>(ctxt->lastError.message)).trimmed();
        if (erro.isEmpty())
            erro = QStringLiteral("documento vazio ou mal formado");
        doc.reset();
    }
    xmlFreeParserCtxt(ctxt);
    return doc;
}

QString ComMotivo(const QString& mensagem, const QString& motivo)
{
    return motivo.isEmpty() ? mensagem : mensagem + QStringLiteral(" - ") + motivo;
}

bool NoCorresponde(xmlNode* no, const QByteArray& nome, const QByteArray& ns)
{
    if (no->type != XML_ELEMENT_NODE || qstrcmp(reinterpret_cast<const char*>(no->name), nome.constData()) != 0)
        return false;
    if (ns.isEmpty())
        return true;
    return no->ns && no->ns->href && qstrcmp(reinterpret_cast<const char*>(no->ns->href), ns.constData()) == 0;
}

// Depth-first in document order.
xmlNode* LocalizarNo(xmlNode* no, const QByteArray& nome, const QByteArray& ns = QByteArray())
{
    if (!no)
        return nullptr;
    if (nome.isEmpty() || NoCorresponde(no, nome, ns))
        return no;
    for (xmlNode* filho = no->children; filho; filho = filho->next) {
        if (filho->type != XML_ELEMENT_NODE)
            continue;
        if (xmlNode* achado = LocalizarNo(filho, nome, ns))
            return achado;
    }
    return nullptr;
}

xmlNode* LocalizarPorId(xmlNode* no, const QByteArray& atributo, const QString& id)
{
    for (; no; no = no->next) {
        if (no->type != XML_ELEMENT_NODE)
            continue;
        if (TemPropriedade(no, atributo) && Propriedade(no, atributo) == id)
            return no;
        if (xmlNode* achado = LocalizarPorId(no->children, atributo, id))
            return achado;
    }
    return nullptr;
}

xmlNode* FilhoDireto(xmlNode* pai, const char* nome)
{
    for (xmlNode* f = pai ? pai->children : nullptr; f; f = f->next) {
        if (NoCorresponde(f, QByteArray(nome), QByteArray(NS_DSIG)))
            return f;
    }
    return nullptr;
}

// The Signature that goes with infElement: among its parent's children from the last, then among
// its following siblings, else the root's last child.
xmlNode* LocalizarNoAssinatura(xmlDoc* doc, const QString& infElement)
{
    xmlNode* raiz = xmlDocGetRootElement(doc);
    if (!raiz)
        return nullptr;
    const QByteArray nome("Signature");
    const QByteArray ns(NS_DSIG);
    xmlNode* inf = nullptr;
    const QByteArray local = NomeLocal(infElement);
    if (!local.isEmpty()) {
        inf = LocalizarNo(raiz, local);
        if (inf && inf->parent && inf->parent->type == XML_ELEMENT_NODE && inf->parent->name) {
            for (xmlNode* f = inf->parent->last; f && f != inf; f = f->prev) {
                if (NoCorresponde(f, nome, ns))
                    return f;
            }
        }
        for (xmlNode* f = inf ? inf->next : nullptr; f; f = f->next) {
            if (NoCorresponde(f, nome, ns))
                return f;
        }
    }
    if (raiz->last && NoCorresponde(raiz->last, nome, ns))
        return raiz->last;
    return nullptr;
}

// Canonical XML 1.0 (inclusive, no comments) of the subtree under `apice` (the whole document when
// null), without the subtree under `excluir`: the node-set of a same-document reference, with the
// namespaces in scope of its apex, as any verifier builds it.
struct Visibilidade {
    xmlNode* apice;
    xmlNode* excluir;
};

int Visivel(void* dados, xmlNodePtr no, xmlNodePtr pai)
{
    const auto* v = static_cast<const Visibilidade*>(dados);
    // A namespace node has no parent link of its own: the element is given apart.
    xmlNode* p = no && no->type == XML_NAMESPACE_DECL ? pai : no;
    for (; p; p = p->parent) {
        if (p == v->excluir)
            return 0;
        if (p == v->apice)
            return 1;
    }
    return v->apice == nullptr ? 1 : 0;
}

// libxml2 canonicalises a node-set by walking the whole document. The nodes beside the path from the
// root down to the apex are outside the set of a subtree: they are hidden from the walk while it
// runs and put back as they were, so that the SignedInfo does not cost a walk over the whole note.
// What the walk emits is unchanged: the namespaces and xml: attributes in scope come from the apex's
// ancestors, which stay linked.
class CaminhoAteApice {
public:
    explicit CaminhoAteApice(xmlNode* apice)
    {
        // The document itself stands above the root element, with the same links.
        for (xmlNode* no = apice; no && no->parent; no = no->parent) {
            xmlNode* pai = no->parent;
            m_elos.push_back({no, no->prev, no->next, pai->children, pai->last});
            pai->children = pai->last = no;
            no->prev = no->next = nullptr;
        }
    }
    ~CaminhoAteApice()
    {
        for (auto elo = m_elos.rbegin(); elo != m_elos.rend(); ++elo) {
            elo->no->prev = elo->anterior;
            elo->no->next = elo->seguinte;
            elo->no->parent->children = elo->primeiro;
            elo->no->parent->last = elo->ultimo;
        }
    }
    CaminhoAteApice(const CaminhoAteApice&) = delete;
    CaminhoAteApice& operator=(const CaminhoAteApice&) = delete;

private:
    struct Elo {
        xmlNode* no;
        xmlNode* anterior;
        xmlNode* seguinte;
        xmlNode* primeiro;
        xmlNode* ultimo;
    };
    std::vector<Elo> m_elos;
};

QByteArray Canonizar(xmlDoc* doc, xmlNode* apice, xmlNode* excluir = nullptr)
{
    Visibilidade v{apice, excluir};
    xmlOutputBufferPtr saida = xmlAllocOutputBuffer(nullptr);
    if (!saida)
        throw EVOZaDFeException(QStringLiteral("Erro ao selecionar os elementos do XML."));
    int r;
    {
        const CaminhoAteApice caminho(apice);
        r = xmlC14NExecute(doc, Visivel, &v, XML_C14N_1_0, nullptr, 0, saida);
    }
    QByteArray bytes;
    if (r >= 0 && saida->buffer)
        bytes = QByteArray(reinterpret_cast<const char*>(xmlBufContent(saida->buffer)), qsizetype(xmlBufUse(saida->buffer)));
    xmlOutputBufferClose(saida);
    if (r < 0 || bytes.isEmpty())
        throw EVOZaDFeException(QStringLiteral("Erro ao aplicar transformação C14N"));
    return bytes;
}

// The nodes from `primeiro` (with its following siblings when `irmaos`), not formatted, empty
// elements as start and end tag, without a declaration. A line feed can only come from text content
// (the literal ones went before parsing, the serialiser writes those of attributes as references): it
// is written as a reference too, so the text carries no line break and means the same.
QByteArray SalvarNos(xmlNode* primeiro, bool irmaos)
{
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlSaveCtxtPtr s = xmlSaveToBuffer(buffer, "UTF-8", XML_SAVE_NO_EMPTY | XML_SAVE_NO_DECL);
    for (xmlNode* no = primeiro; no; no = irmaos ? no->next : nullptr) {
        if (no->type != XML_DTD_NODE)
            xmlSaveTree(s, no);
    }
    xmlSaveClose(s);
    QByteArray r(reinterpret_cast<const char*>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
    xmlBufferFree(buffer);
    if (r.contains('\n'))
        r.replace('\n', QByteArrayLiteral("&#10;"));
    return r;
}

// The whole document.
QString Serializar(xmlDoc* doc) { return QString::fromUtf8(SalvarNos(doc->children, true)); }

// ---- the writers' text, read directly ----
//
// A document as the writers make it (elements, attributes in double quotes, text, a CDATA section
// outside the signed element) is, byte for byte, what libxml2 serialises of its own tree, but for a
// few marks that the scan below puts right as it goes: an empty-element tag is written as start and
// end tag, a raw ">" in text as "&gt;", "&quot;" and "&#39;" in text as the characters. The
// canonical form of the signed element is the same text with the namespace in scope declared on it
// and its attributes sorted by name (no attribute has a prefix, so none has a namespace). So both
// come from one scan, without libxml2 walking the tree twice. Anything else the scan does not know
// (a prefix, a comment or processing instruction, another reference, a control character, a line
// break, an attribute value beyond plain ASCII or with a character to escape, a namespace declared
// inside the signed element or after another attribute, a Signature already there) sends the
// document the general way, which gives the same bytes by walking the tree.
std::atomic<bool> g_formaDireta{true};
std::atomic<quint64> g_assinadasDiretamente{0};
std::atomic<quint64> g_validadasNaArvore{0};

struct FormaDireta {
    QByteArray serializado;   // the document as Serializar writes it, before the Signature goes in
    qsizetype posAssinatura = -1;  // where in it the Signature goes: before docElement's end tag
    QByteArray canonico;      // the canonical form of infElement
};

// The bytes that end a run of plain text for the scan: "<", "&", ">", the controls but the tab, and
// the first byte of U+FFFE and U+FFFF.
struct MarcasNoTexto {
    bool marca[256] = {};
    constexpr MarcasNoTexto()
    {
        for (int c = 0; c < 0x20; ++c)
            marca[c] = c != '\t';
        marca[int('<')] = marca[int('&')] = marca[int('>')] = marca[0xEF] = true;
    }
    constexpr bool operator[](unsigned char c) const { return marca[c]; }
};
constexpr MarcasNoTexto kMarcaNoTexto;

// A control but the tab, or U+FFFE or U+FFFF, at `p` with `resta` bytes of the text from it on.
bool ForaDoTexto(const char* p, qsizetype resta)
{
    const unsigned char c = static_cast<unsigned char>(*p);
    return (c < 0x20 && c != '\t')
           || (c == 0xEF && resta >= 3 && static_cast<unsigned char>(p[1]) == 0xBF && (static_cast<unsigned char>(p[2]) & 0xFE) == 0xBE);
}

bool NomeXmlSimples(char c, bool primeiro)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'
           || (!primeiro && ((c >= '0' && c <= '9') || c == '-' || c == '.'));
}

// A byte buffer written through a cursor, grown only when a piece would not fit.
class Escrita {
public:
    explicit Escrita(qsizetype capacidade) : m_dados(capacidade, Qt::Uninitialized), m_q(m_dados.data()) {}
    void operator+=(char c)
    {
        Caber(1);
        *m_q++ = c;
    }
    void operator+=(QByteArrayView v)
    {
        Caber(v.size());
        std::memcpy(m_q, v.data(), size_t(v.size()));
        m_q += v.size();
    }
    void append(const char* s, qsizetype n) { *this += QByteArrayView(s, n); }
    qsizetype size() const { return m_q - m_dados.constData(); }
    QByteArray fechar()
    {
        m_dados.truncate(size());
        return std::move(m_dados);
    }

private:
    void Caber(qsizetype n)
    {
        const qsizetype usado = size();
        if (usado + n <= m_dados.size())
            return;
        m_dados.resize(std::max(2 * m_dados.size(), usado + n));
        m_q = m_dados.data() + usado;
    }

    QByteArray m_dados;
    char* m_q;
};

bool LerFormaDireta(const QByteArray& bytes, const QByteArray& docElement, const QByteArray& infElement,
                    const QByteArray& atributoId, const QByteArray& uri, FormaDireta& f)
{
    static const QByteArray declaracao("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    if (!bytes.startsWith(declaracao) || infElement.isEmpty() || uri.isEmpty())
        return false;
    const char* p = bytes.constData() + declaracao.size();
    const char* const fim = bytes.constData() + bytes.size();
    Escrita out(bytes.size() + bytes.size() / 8 + 256);
    Escrita can(bytes.size() + 256);
    struct Aberto {
        QByteArrayView nome;
        QByteArrayView ns;  // the default namespace in scope
    };
    std::vector<Aberto> pilha;
    pilha.reserve(16);
    int nivelApice = -1;      // depth of the signed element while inside it
    bool apiceVisto = false;
    int nivelDoc = -1;        // depth of docElement
    bool docVisto = false;
    bool raizFechada = false;
    struct Atributo {
        QByteArrayView nome;
        QByteArrayView valor;
    };
    std::vector<Atributo> atributos;
    atributos.reserve(8);
    if (p >= fim || *p != '<')
        return false;
    while (p < fim) {
        if (raizFechada)
            return false;
        const bool dentro = nivelApice >= 0;
        if (*p != '<') {
            // Text up to the next tag.
            if (pilha.empty())
                return false;
            while (p < fim && *p != '<') {
                // A run of plain characters goes in at once.
                const char* corrida = p;
                while (p < fim && !kMarcaNoTexto[static_cast<unsigned char>(*p)])
                    ++p;
                if (p > corrida) {
                    out.append(corrida, p - corrida);
                    if (dentro)
                        can.append(corrida, p - corrida);
                    continue;
                }
                const unsigned char c = static_cast<unsigned char>(*p);
                if (c == '&') {
                    const QByteArrayView resto(p, fim - p);
                    const char* troca = nullptr;
                    qsizetype tamanho = 0;
                    for (const auto& [ref, igual] : {std::pair<const char*, const char*>{"&amp;", "&amp;"}, {"&lt;", "&lt;"},
                                                      {"&gt;", "&gt;"}, {"&quot;", "\""}, {"&#39;", "'"}}) {
                        if (resto.startsWith(QByteArrayView(ref))) {
                            troca = igual;
                            tamanho = qsizetype(qstrlen(ref));
                            break;
                        }
                    }
                    if (!troca)
                        return false;
                    out += QByteArrayView(troca);
                    if (dentro)
                        can += QByteArrayView(troca);
                    p += tamanho;
                    continue;
                }
                if (c == '>') {
                    out += QByteArrayView("&gt;");
                    if (dentro)
                        can += QByteArrayView("&gt;");
                    ++p;
                    continue;
                }
                if (ForaDoTexto(p, fim - p))
                    return false;
                out += char(c);
                if (dentro)
                    can += char(c);
                ++p;
            }
            continue;
        }
        if (fim - p >= 2 && p[1] == '/') {
            // An end tag: the name of the open element, then ">".
            if (pilha.empty())
                return false;
            const QByteArrayView nome = pilha.back().nome;
            if (fim - p < nome.size() + 3 || QByteArrayView(p + 2, nome.size()) != nome || p[2 + nome.size()] != '>')
                return false;
            const int nivel = int(pilha.size()) - 1;
            if (nivel == nivelDoc)
                f.posAssinatura = out.size();
            out.append(p, nome.size() + 3);
            if (dentro)
                can.append(p, nome.size() + 3);
            if (nivel == nivelApice)
                nivelApice = -1;
            p += nome.size() + 3;
            pilha.pop_back();
            raizFechada = pilha.empty();
            continue;
        }
        if (fim - p >= 9 && QByteArrayView(p, 9) == QByteArrayView("<![CDATA[") && !dentro && !pilha.empty()) {
            // Kept as it is by the serialiser; outside the signed element, so not canonicalised.
            const QByteArrayView resto(p, fim - p);
            const qsizetype fecha = resto.indexOf(QByteArrayView("]]>"));
            if (fecha < 0)
                return false;
            for (qsizetype i = 9; i < fecha; ++i) {
                if (ForaDoTexto(p + i, fecha - i))
                    return false;
            }
            out.append(p, fecha + 3);
            p += fecha + 3;
            continue;
        }
        // A start tag: "<" name, then ' name="value"' each, then ">" or "/>".
        const char* q = p + 1;
        if (q >= fim || !NomeXmlSimples(*q, true))
            return false;
        while (q < fim && NomeXmlSimples(*q, false))
            ++q;
        const QByteArrayView nome(p + 1, q - p - 1);
        atributos.clear();
        QByteArrayView nsProprio;
        bool temNs = false;
        while (q < fim && *q == ' ') {
            const char* n = ++q;
            if (q >= fim || !NomeXmlSimples(*q, true))
                return false;
            while (q < fim && NomeXmlSimples(*q, false))
                ++q;
            const QByteArrayView nomeAtributo(n, q - n);
            if (fim - q < 2 || q[0] != '=' || q[1] != '"')
                return false;
            q += 2;
            const char* v = q;
            while (q < fim && *q != '"') {
                const unsigned char c = static_cast<unsigned char>(*q);
                if (c < 0x20 || c >= 0x7F || c == '<' || c == '>' || c == '&')
                    return false;
                ++q;
            }
            if (q >= fim)
                return false;
            const QByteArrayView valor(v, q - v);
            ++q;
            if (nomeAtributo == QByteArrayView("xmlns")) {
                // The serialiser writes the declaration first: it must stand first already.
                if (!atributos.empty() || temNs)
                    return false;
                temNs = true;
                nsProprio = valor;
                continue;
            }
            for (const Atributo& a : atributos) {
                if (a.nome == nomeAtributo)
                    return false;
            }
            atributos.push_back({nomeAtributo, valor});
        }
        bool vazio = false;
        if (fim - q >= 2 && q[0] == '/' && q[1] == '>') {
            vazio = true;
            q += 2;
        } else if (q < fim && q[0] == '>') {
            q += 1;
        } else {
            return false;
        }
        const bool ehApice = !apiceVisto && nome == QByteArrayView(infElement);
        const bool ehDoc = !docVisto && (docElement.isEmpty() ? pilha.empty() : nome == QByteArrayView(docElement));
        if (nome == QByteArrayView("Signature") || (dentro && temNs) || (temNs && nsProprio.isEmpty())
            || ((ehApice || ehDoc) && vazio))
            return false;
        const QByteArrayView ns = temNs ? nsProprio : (pilha.empty() ? QByteArrayView() : pilha.back().ns);
        out.append(p, q - p - (vazio ? 2 : 1));
        out += '>';
        if (ehApice) {
            apiceVisto = true;
            // The Reference must name this element, or the general way reports it.
            bool temId = false;
            for (const Atributo& a : atributos) {
                if (a.nome == QByteArrayView(atributoId)) {
                    if (a.valor != QByteArrayView(uri))
                        return false;
                    temId = true;
                }
            }
            if (!temId)
                return false;
        }
        if (ehApice || dentro) {
            can += '<';
            can.append(nome.data(), nome.size());
            if (ehApice && !ns.isEmpty()) {
                can += QByteArrayView(" xmlns=\"");
                can.append(ns.data(), ns.size());
                can += '"';
            }
            std::sort(atributos.begin(), atributos.end(), [](const Atributo& a, const Atributo& b) {
                return std::lexicographical_compare(a.nome.begin(), a.nome.end(), b.nome.begin(), b.nome.end(),
                                                    [](char x, char y) { return uchar(x) < uchar(y); });
            });
            for (const Atributo& a : atributos) {
                can += ' ';
                can.append(a.nome.data(), a.nome.size());
                can += QByteArrayView("=\"");
                can.append(a.valor.data(), a.valor.size());
                can += '"';
            }
            can += '>';
        }
        if (vazio) {
            out += QByteArrayView("</");
            out.append(nome.data(), nome.size());
            out += '>';
            if (ehApice || dentro) {
                can += QByteArrayView("</");
                can.append(nome.data(), nome.size());
                can += '>';
            }
            raizFechada = pilha.empty();
        } else {
            pilha.push_back({nome, ns});
            if (ehApice)
                nivelApice = int(pilha.size()) - 1;
            if (ehDoc) {
                docVisto = true;
                nivelDoc = int(pilha.size()) - 1;
            }
        }
        p = q;
    }
    if (!raizFechada || !apiceVisto || !docVisto || f.posAssinatura < 0)
        return false;
    f.serializado = out.fechar();
    f.canonico = can.fechar();
    return true;
}

// Appends the template's Signature as the last child of docElement (the root when empty).
xmlNode* AdicionarNoAssinatura(xmlDoc* doc, const QString& assinatura, const QString& docElement)
{
    QString erro;
    Doc modelo = Interpretar((QStringLiteral("<a>") + assinatura + QStringLiteral("</a>")).toUtf8(), erro);
    if (!modelo)
        throw EVOZaDFeException(ComMotivo(MSG_XML_INVALIDO, erro));
    xmlNode* raiz = xmlDocGetRootElement(doc);
    const QByteArray local = NomeLocal(docElement);
    xmlNode* pai = local.isEmpty() ? raiz : LocalizarNo(raiz, local);
    if (!pai)
        throw EVOZaDFeException(QStringLiteral("Nenhum elemento encontrado"));
    xmlNode* adicionado = nullptr;
    for (xmlNode* f = xmlDocGetRootElement(modelo.get())->children; f; f = f->next) {
        xmlNode* copia = xmlDocCopyNode(f, doc, 1);
        if (!copia)
            throw EVOZaDFeException(QStringLiteral("Erro ao selecionar os elementos do XML."));
        xmlAddChild(pai, copia);
        if (!adicionado && copia->type == XML_ELEMENT_NODE)
            adicionado = copia;
    }
    if (!adicionado)
        throw EVOZaDFeException(QStringLiteral("Nenhum elemento encontrado"));
    return adicionado;
}

void DefinirTexto(xmlNode* assinatura, const char* nome, const QString& valor)
{
    xmlNode* no = LocalizarNo(assinatura, QByteArray(nome));
    if (!no)
        throw EVOZaDFeException(QStringLiteral("Node %1 não encontrado").arg(QString::fromLatin1(nome)));
    const QByteArray v = valor.toUtf8();
    xmlNodeSetContent(no, reinterpret_cast<const xmlChar*>(v.constData()));
}

TSSLDgst AlgoritmoAssinatura(xmlNode* signedInfo)
{
    xmlNode* metodo = FilhoDireto(signedInfo, "SignatureMethod");
    QString algoritmo = metodo ? Propriedade(metodo, "Algorithm") : QString();
    for (const char* prefixo : {"http://www.w3.org/2000/09/xmldsig#", "http://www.w3.org/2001/04/xmldsig-more#"}) {
        const QString p = QString::fromLatin1(prefixo);
        if (algoritmo.startsWith(p)) {
            algoritmo = algoritmo.mid(p.size()).toLower();
            break;
        }
    }
    if (algoritmo.isEmpty())
        throw EVOZaDFeException(QStringLiteral("Não foi possivel recuperar o \"Digest Algorithm\" do XML"));
    if (algoritmo == QLatin1String("rsa-sha1"))
        return dgstSHA1;
    if (algoritmo == QLatin1String("rsa-sha256"))
        return dgstSHA256;
    if (algoritmo == QLatin1String("rsa-sha512"))
        return dgstSHA512;
    throw EVOZaDFeException(QStringLiteral("Digest Algorithm, \"") + algoritmo + QStringLiteral("\" não suportado"));
}

// ---- schemas ----

struct ErrosLibXml {
    int codigo = 0;
    QString ultima;
    QString primeira;
};

void ColetarErro(void* dados, xmlErrorPtr erro)
{
    auto* e = static_cast<ErrosLibXml*>(dados);
    if (!erro)
        return;
    e->codigo = erro->code;
    e->ultima = Texto(reinterpret_cast<const xmlChar*>(erro->message));
    if (e->primeira.isEmpty())
        e->primeira = e->ultima;
}

// The compiled schema keeps pointers into the parsed file (for its error messages): both go together.
struct SchemaCompilado {
    QDateTime modificado;
    qint64 tamanho = -1;
    std::shared_ptr<xmlSchema> schema;
};

std::mutex g_cache;
bool g_usarCache = true;
QHash<QString, SchemaCompilado>& Cache()
{
    static QHash<QString, SchemaCompilado> cache;
    return cache;
}

// The compiled schema, or null with the message. The file goes through the same parser as any
// document (no DOCTYPE); its includes and imports are read by the schema parser, never from the network.
std::shared_ptr<xmlSchema> ObterSchema(const QString& arquivo, QString& msgErro)
{
    const QFileInfo info(arquivo);
    const QString chave = info.absoluteFilePath();
    {
        std::lock_guard<std::mutex> g(g_cache);
        auto it = Cache().constFind(chave);
        if (g_usarCache && it != Cache().constEnd() && it->modificado == info.lastModified() && it->tamanho == info.size())
            return it->schema;
    }
    QFile f(chave);
    if (!f.open(QIODevice::ReadOnly)) {
        msgErro = QStringLiteral("Error: não foi possivel criar um contexto de validação para o Schema");
        return nullptr;
    }
    const QByteArray url = QFile::encodeName(chave);
    QString erro;
    Doc arquivoSchema = Interpretar(f.readAll(), erro, url.constData());
    if (!arquivoSchema) {
        msgErro = QStringLiteral("Erro: Schema inválido\r\n") + erro;
        return nullptr;
    }
    xmlSchemaParserCtxtPtr pctxt = xmlSchemaNewDocParserCtxt(arquivoSchema.get());
    if (!pctxt) {
        msgErro = QStringLiteral("Error: não foi possivel criar um contexto de validação para o Schema");
        return nullptr;
    }
    ErrosLibXml erros;
    xmlSchemaSetParserStructuredErrors(pctxt, ColetarErro, &erros);
    xmlSchema* compilado = xmlSchemaParse(pctxt);
    xmlSchemaFreeParserCtxt(pctxt);
    if (!compilado) {
        msgErro = QStringLiteral("Erro: Schema inválido");
        if (!erros.primeira.isEmpty())
            msgErro += QStringLiteral("\r\n") + erros.primeira.trimmed();
        return nullptr;
    }
    xmlDoc* doc = arquivoSchema.release();
    std::shared_ptr<xmlSchema> schema(compilado, [doc](xmlSchema* s) {
        xmlSchemaFree(s);
        xmlFreeDoc(doc);
    });
    std::lock_guard<std::mutex> g(g_cache);
    if (g_usarCache)
        Cache().insert(chave, SchemaCompilado{info.lastModified(), info.size(), schema});
    return schema;
}

// The validation context of the schema last used on this thread. A context is reset by every
// validation and serves any number of documents, but only one thread: building it (with its
// dictionary) for every note cost as much as a tenth of the validation. It holds the schema, so a
// schema dropped from the cache lives until the thread validates against another.
xmlSchemaValidCtxtPtr ContextoDeValidacao(const std::shared_ptr<xmlSchema>& schema)
{
    struct Contexto {
        std::shared_ptr<xmlSchema> schema;
        xmlSchemaValidCtxtPtr ctxt = nullptr;
        ~Contexto() { Trocar(nullptr, nullptr); }
        void Trocar(std::shared_ptr<xmlSchema> outro, xmlSchemaValidCtxtPtr novo)
        {
            if (ctxt)
                xmlSchemaFreeValidCtxt(ctxt);
            ctxt = novo;
            schema = std::move(outro);
        }
    };
    thread_local Contexto contexto;
    if (contexto.ctxt && contexto.schema == schema)
        return contexto.ctxt;
    xmlSchemaValidCtxtPtr novo = xmlSchemaNewValidCtxt(schema.get());
    if (!novo)
        return nullptr;
    contexto.Trocar(schema, novo);
    return novo;
}

// Whether `escrito` reads as the elements `serializado` (libxml2's serialisation) holds: the same
// text but for an empty element written as one tag, "<name .../>", where the serialiser writes a
// start and an end tag. Only markup can stand there: the serialiser escapes every "<" of a text and
// every ">" of an attribute value, so its "></" is a start tag's end and an end tag.
bool MesmosElementos(QStringView escrito, QStringView serializado)
{
    qsizetype i = 0;
    qsizetype j = 0;
    // The name of the start tag `escrito` is inside, empty outside one.
    QStringView aberta;
    while (i < escrito.size() && j < serializado.size()) {
        const QChar c = escrito[i];
        if (c == serializado[j]) {
            if (c == QLatin1Char('<')) {
                qsizetype f = i + 1;
                while (f < escrito.size() && (escrito[f].isLetterOrNumber() || escrito[f] == QLatin1Char('_')
                                              || escrito[f] == QLatin1Char('-') || escrito[f] == QLatin1Char('.')))
                    ++f;
                aberta = escrito.mid(i + 1, f - i - 1);
            } else if (c == QLatin1Char('>')) {
                aberta = QStringView();
            }
            ++i;
            ++j;
            continue;
        }
        const QString fim = QStringLiteral("></") + aberta.toString() + QLatin1Char('>');
        if (aberta.isEmpty() || escrito.mid(i, 2) != QLatin1String("/>") || serializado.mid(j, fim.size()) != fim)
            return false;
        aberta = QStringView();
        i += 2;
        j += fim.size();
    }
    return i == escrito.size() && j == serializado.size();
}

}  // namespace

struct TDFeSSLXmlSignLibXml2::TDocumentoAssinado {
    // The signed text as this back-end returned it, and where its body starts after its declaration.
    QString texto;
    qsizetype inicioCorpo = 0;
    // The declaration the signed input was parsed with, which the facade may put back in front of
    // the body: that text parses into this same tree. Empty when the back-end added its own.
    QString declaracaoLida;
    Doc doc;
    // The text parsed into `doc` before the Signature went in, as its last child of the root, and
    // that Signature as serialised.
    QString entrada;
    xmlNode* assinatura = nullptr;
    QString textoAssinatura;

    bool Descreve(const QString& outro) const
    {
        if (outro == texto)
            return true;
        if (declaracaoLida.isEmpty())
            return false;
        const QStringView corpo = QStringView(texto).mid(inicioCorpo);
        return outro.size() == declaracaoLida.size() + corpo.size() && outro.startsWith(declaracaoLida)
               && QStringView(outro).mid(declaracaoLida.size()) == corpo;
    }
};

TDFeSSLXmlSignLibXml2::TDFeSSLXmlSignLibXml2(TDFeSSL& ssl) : TDFeSSLXmlSignClass(ssl) {}

TDFeSSLXmlSignLibXml2::~TDFeSSLXmlSignLibXml2() = default;

QString ElementoXml(const QString& conteudoXML, const QString& nome, const QString& ns, QString* erro)
{
    InicializarLibXml2();
    QString motivo;
    Doc doc = Interpretar(conteudoXML.toUtf8(), motivo);
    xmlNode* no = doc ? LocalizarNo(xmlDocGetRootElement(doc.get()), nome.toUtf8(), ns.toUtf8()) : nullptr;
    if (!no) {
        if (erro)
            *erro = doc ? QStringLiteral("Elemento %1 não encontrado").arg(nome) : ComMotivo(MSG_XML_INVALIDO, motivo);
        return QString();
    }
    // Copied into a document of its own, the element declares the namespaces it inherited.
    Doc so(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
    xmlNode* copia = xmlDocCopyNode(no, so.get(), 1);
    if (!copia) {
        if (erro)
            *erro = QStringLiteral("Erro ao selecionar os elementos do XML.");
        return QString();
    }
    xmlDocSetRootElement(so.get(), copia);
    if (erro)
        erro->clear();
    return Serializar(so.get());
}

void InicializarLibXml2()
{
    std::call_once(g_uma, [] {
        xmlInitParser();
        // Schema includes and imports are read from the schema folder, never fetched.
        xmlSetExternalEntityLoader(xmlNoNetExternalEntityLoader);
        g_inicializada = true;
    });
}

void FinalizarLibXml2()
{
    if (!g_inicializada.exchange(false))
        return;
    TDFeSSLXmlSignLibXml2::LimparCacheSchemas();
}

void TDFeSSLXmlSignLibXml2::LimparCacheSchemas()
{
    std::lock_guard<std::mutex> g(g_cache);
    Cache().clear();
}

void TDFeSSLXmlSignLibXml2::UsarFormaDireta(bool usar) { g_formaDireta = usar; }

quint64 TDFeSSLXmlSignLibXml2::AssinadasDiretamente() { return g_assinadasDiretamente; }

quint64 TDFeSSLXmlSignLibXml2::ValidadasNaArvoreAssinada() { return g_validadasNaArvore; }

void TDFeSSLXmlSignLibXml2::UsarCacheSchemas(bool usar)
{
    std::lock_guard<std::mutex> g(g_cache);
    g_usarCache = usar;
    if (!usar)
        Cache().clear();
}

void TDFeSSLXmlSignLibXml2::AjustarNomeAssinatura(QString& signatureNode, QString& selectionNamespaces)
{
    signatureNode = QStringLiteral("Signature");
    selectionNamespaces = QString::fromLatin1(NS_DSIG);
}

QString TDFeSSLXmlSignLibXml2::Assinar(const QString& conteudoXML, const QString& docElement, const QString& infElement,
                                       const QString& signatureNode, const QString& selectionNamespaces,
                                       const QString& idSignature, const QString& idAttr)
{
    InicializarLibXml2();
    QString no = signatureNode;
    QString ns = selectionNamespaces;
    AjustarNomeAssinatura(no, ns);

    const bool declaracaoAdicionada = !TemDeclaracaoUTF8(conteudoXML);
    QString texto = declaracaoAdicionada
                        ? QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + RemoverDeclaracaoXml(conteudoXML)
                        : conteudoXML;
    // Line breaks go before parsing, so that what is digested is what is delivered. A text without
    // any (what the writers make) is taken as it is, without three passes that change nothing.
    if (texto.contains(QLatin1Char('\n')) || texto.contains(QLatin1Char('\r')))
        texto = AjustarQuebrasDeLinha(texto, QString());
    const QString uri = ExtrairURI(texto, docElement, idAttr);

    QString erro;
    const QByteArray bytes = texto.toUtf8();
    Doc doc = Interpretar(bytes, erro);
    if (!doc)
        throw EVOZaDFeException(ComMotivo(MSG_XML_INVALIDO, erro));
    xmlNode* raiz = xmlDocGetRootElement(doc.get());
    if (!raiz)
        throw EVOZaDFeException(MSG_SEM_RAIZ);

    // The writers' text gives its serialised and canonical forms by itself; the tree stays for the
    // Signature and for validation.
    const QByteArray atributo = (idAttr.isEmpty() ? QStringLiteral("Id") : idAttr).toUtf8();
    const QByteArray local = NomeLocal(infElement);
    FormaDireta direta;
    const bool usarDireta = g_formaDireta && LerFormaDireta(bytes, NomeLocal(docElement), local, atributo, uri.toUtf8(), direta);

    // A signed document is signed again from scratch.
    if (xmlNode* antiga = LocalizarNoAssinatura(doc.get(), infElement)) {
        xmlUnlinkNode(antiga);
        xmlFreeNode(antiga);
    }

    QByteArray entrada;
    if (usarDireta) {
        entrada = std::move(direta.canonico);
    } else if (uri.isEmpty()) {
        entrada = Canonizar(doc.get(), nullptr);
    } else {
        xmlNode* elemento = local.isEmpty() ? LocalizarPorId(raiz, atributo, uri) : LocalizarNo(raiz, local);
        if (!elemento)
            throw EVOZaDFeException(MSG_SEM_ASSINATURA);
        // The Reference must point at what is digested, or the signature is void while reported good.
        if (Propriedade(elemento, atributo) != uri)
            throw EVOZaDFeException(QStringLiteral("Erro: O elemento \"%1\" não tem o %2 \"%3\" da referência")
                                        .arg(QString::fromUtf8(local), QString::fromUtf8(atributo), uri));
        entrada = Canonizar(doc.get(), elemento);
    }

    xmlNode* assinatura =
        AdicionarNoAssinatura(doc.get(), MontarSignatureTemplate(uri, true, idSignature, FpDFeSSL.SSLDgst()), docElement);
    DefinirTexto(assinatura, "DigestValue",
                 QString::fromLatin1(FpDFeSSL.CalcHash(entrada, FpDFeSSL.SSLDgst(), outBase64, false)));
    xmlNode* signedInfo = LocalizarNo(assinatura, "SignedInfo");
    if (!signedInfo)
        throw EVOZaDFeException(QStringLiteral("Node SignedInfo não encontrado"));
    const QByteArray canonicoSignedInfo = Canonizar(doc.get(), signedInfo);
    DefinirTexto(assinatura, "SignatureValue",
                 QString::fromLatin1(FpDFeSSL.CalcHash(canonicoSignedInfo, FpDFeSSL.SSLDgst(), outBase64, true)));
    DefinirTexto(assinatura, "X509Certificate", FpDFeSSL.DadosCertificado().DERBase64);

    auto assinado = std::make_unique<TDocumentoAssinado>();
    const QByteArray textoAssinatura = SalvarNos(assinatura, false);
    if (usarDireta) {
        ++g_assinadasDiretamente;
        direta.serializado.insert(direta.posAssinatura, textoAssinatura);
        assinado->texto = QString::fromUtf8(direta.serializado);
    } else {
        assinado->texto = Serializar(doc.get());
    }
    if (assinatura->parent == raiz) {
        assinado->entrada = texto;
        assinado->assinatura = assinatura;
        assinado->textoAssinatura = QString::fromUtf8(textoAssinatura);
    }
    if (!declaracaoAdicionada) {
        const QString versao = doc->version ? Texto(doc->version) : QStringLiteral("1.0");
        const QString propria = QStringLiteral("<?xml version=\"%1\" encoding=\"UTF-8\"?>").arg(versao);
        assinado->texto.prepend(propria);
        assinado->inicioCorpo = propria.size();
        const QString lida = ObterDeclaracaoXml(texto);
        if (texto.startsWith(lida))
            assinado->declaracaoLida = lida;
    }
    assinado->doc = std::move(doc);
    m_ultimoAssinado = std::move(assinado);
    return m_ultimoAssinado->texto;
}

bool TDFeSSLXmlSignLibXml2::VerificarAssinatura(const QString& conteudoXML, QString& msgErro, const QString& infElement,
                                                const QString& signatureNode, const QString& selectionNamespaces,
                                                const QString&, const QString& idAttr)
{
    InicializarLibXml2();
    msgErro.clear();
    QString no = signatureNode;
    QString ns = selectionNamespaces;
    AjustarNomeAssinatura(no, ns);

    // The certificate taken from the signature must not stay in place of the configured one.
    struct Descarregar {
        TDFeSSL& ssl;
        ~Descarregar() { ssl.DescarregarCertificado(); }
    } descarregar{FpDFeSSL};

    QString erro;
    Doc doc = Interpretar(conteudoXML.toUtf8(), erro);
    if (!doc) {
        msgErro = ComMotivo(MSG_XML_INVALIDO, erro);
        return false;
    }
    xmlNode* raiz = xmlDocGetRootElement(doc.get());
    if (!raiz) {
        msgErro = MSG_SEM_RAIZ;
        return false;
    }
    xmlNode* assinatura = LocalizarNoAssinatura(doc.get(), infElement);
    if (!assinatura) {
        msgErro = MSG_SEM_ASSINATURA;
        return false;
    }
    int assinaturas = 0;
    for (xmlNode* f = assinatura->parent->children; f; f = f->next)
        assinaturas += NoCorresponde(f, "Signature", NS_DSIG) ? 1 : 0;
    if (assinaturas != 1) {
        msgErro = QStringLiteral("Erro: Mais de uma assinatura encontrada");
        return false;
    }
    xmlNode* signedInfo = FilhoDireto(assinatura, "SignedInfo");
    if (!signedInfo) {
        msgErro = QStringLiteral("Erro: Falha ao localizar o nó SignedInfo");
        return false;
    }
    xmlNode* referencia = nullptr;
    int referencias = 0;
    for (xmlNode* f = signedInfo->children; f; f = f->next) {
        if (NoCorresponde(f, "Reference", NS_DSIG)) {
            referencia = f;
            ++referencias;
        }
    }
    if (referencias != 1) {
        msgErro = QStringLiteral("Erro: A assinatura deve ter exatamente uma Reference");
        return false;
    }
    const QString uri = Propriedade(referencia, "URI");
    xmlNode* noDigest = FilhoDireto(referencia, "DigestValue");
    const QByteArray digestValue = QByteArray::fromBase64(Conteudo(noDigest).trimmed().toLatin1());
    const TSSLDgst algoritmo = AlgoritmoAssinatura(signedInfo);

    // What the Reference names must be what is digested: the element by its Id, or, for an element
    // without one, the whole document.
    const QByteArray atributo = (idAttr.isEmpty() ? QStringLiteral("Id") : idAttr).toUtf8();
    const QByteArray local = NomeLocal(infElement);
    xmlNode* elemento = nullptr;
    if (!local.isEmpty()) {
        elemento = LocalizarNo(raiz, local);
        if (!elemento) {
            msgErro = MSG_SEM_ASSINATURA;
            return false;
        }
    } else if (!uri.isEmpty()) {
        elemento = LocalizarPorId(raiz, atributo, uri.mid(1));
        if (!elemento) {
            msgErro = QStringLiteral("Erro: Reference URI \"%1\" não encontrada no documento").arg(uri);
            return false;
        }
    }
    const QString nomeElemento = elemento ? Texto(elemento->name) : QString::fromUtf8(local);
    if (elemento && TemPropriedade(elemento, atributo)) {
        const QString id = Propriedade(elemento, atributo);
        if (uri != QLatin1Char('#') + id) {
            msgErro = QStringLiteral("Erro: Reference URI \"%1\" não corresponde ao %2 \"%3\" de \"%4\"")
                          .arg(uri, QString::fromUtf8(atributo), id, nomeElemento);
            return false;
        }
    } else if (!uri.isEmpty()) {
        msgErro = QStringLiteral("Erro: Reference URI \"%1\" não corresponde a \"%2\", que não tem %3")
                      .arg(uri, nomeElemento, QString::fromUtf8(atributo));
        return false;
    }

    const QByteArray entrada = Canonizar(doc.get(), uri.isEmpty() ? nullptr : elemento, assinatura);
    if (!FpDFeSSL.ValidarHash(entrada, algoritmo, digestValue, false)) {
        msgErro = QStringLiteral("DigestValue não confere. Conteúdo de \"%1\" foi alterado").arg(infElement);
        return false;
    }

    xmlNode* certificado = LocalizarNo(FilhoDireto(assinatura, "KeyInfo"), "X509Certificate");
    if (!certificado || !FpDFeSSL.CarregarCertificadoPublico(Conteudo(certificado).trimmed())) {
        msgErro = QStringLiteral("Erro: Falha ao ler o certificado da assinatura");
        return false;
    }
    const QByteArray canonicoSignedInfo = Canonizar(doc.get(), signedInfo);
    const QByteArray valor = QByteArray::fromBase64(Conteudo(FilhoDireto(assinatura, "SignatureValue")).trimmed().toLatin1());
    return FpDFeSSL.ValidarHash(canonicoSignedInfo, algoritmo, valor, true);
}

void TDFeSSLXmlSignLibXml2::AcrescentarAntesDaAssinatura(const QString& assinado, const QString& acrescido)
{
    TDocumentoAssinado* kept = m_ultimoAssinado.get();
    if (!kept || !kept->assinatura || !kept->Descreve(assinado))
        return;
    // The text signed, its root's end tag at its very end, with the groups and a Signature that
    // reads as the signer's put in before that end tag: its tree is the kept one with the groups
    // before the Signature.
    const xmlNode* raiz = kept->assinatura->parent;
    const QString fimRaiz = QStringLiteral("</") + Texto(raiz->name) + QLatin1Char('>');
    const qsizetype corpo = kept->entrada.size() - fimRaiz.size();
    if (corpo <= 0 || !kept->entrada.endsWith(fimRaiz) || !acrescido.endsWith(fimRaiz)
        || !acrescido.startsWith(QStringView(kept->entrada).left(corpo)))
        return;
    const QStringView meio = QStringView(acrescido).mid(corpo, acrescido.size() - corpo - fimRaiz.size());
    const qsizetype inicioAssinatura =
        std::max(meio.lastIndexOf(QLatin1String("<Signature ")), meio.lastIndexOf(QLatin1String("<Signature>")));
    if (inicioAssinatura <= 0 || !MesmosElementos(meio.mid(inicioAssinatura), kept->textoAssinatura))
        return;
    // Parsed where it stands: in the root, with its namespaces in scope and the document's
    // dictionary, the groups make the nodes a parse of the whole text makes there.
    const QByteArray grupos = meio.left(inicioAssinatura).toUtf8();
    xmlNode* lista = nullptr;
    const xmlParserErrors r = xmlParseInNodeContext(kept->assinatura->parent, grupos.constData(), int(grupos.size()),
                                                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_COMPACT,
                                                    &lista);
    bool elementos = r == XML_ERR_OK && lista;
    for (xmlNode* no = lista; elementos && no; no = no->next)
        elementos = no->type == XML_ELEMENT_NODE;
    if (!elementos) {
        xmlFreeNodeList(lista);
        return;
    }
    while (lista) {
        xmlNode* no = lista;
        lista = lista->next;
        no->next = nullptr;
        if (lista)
            lista->prev = nullptr;
        xmlAddPrevSibling(kept->assinatura, no);
    }
    // Only that text describes the tree now.
    kept->texto = acrescido;
    kept->declaracaoLida.clear();
    kept->entrada.clear();
    kept->assinatura = nullptr;
}

_xmlDoc* TDFeSSLXmlSignLibXml2::ArvoreAssinada(QString& texto)
{
    texto = m_ultimoAssinado ? m_ultimoAssinado->texto : QString();
    return m_ultimoAssinado ? m_ultimoAssinado->doc.get() : nullptr;
}

bool TDFeSSLXmlSignLibXml2::Validar(const QString& conteudoXML, const QString& arqSchema, QString& msgErro)
{
    InicializarLibXml2();
    msgErro.clear();
    // The text just signed is validated on its own tree; schema validation leaves the tree as it is.
    Doc lido;
    xmlDoc* doc = nullptr;
    if (m_ultimoAssinado && m_ultimoAssinado->Descreve(conteudoXML)) {
        doc = m_ultimoAssinado->doc.get();
        ++g_validadasNaArvore;
    } else {
        QString erro;
        lido = Interpretar(conteudoXML.toUtf8(), erro);
        if (!lido || !xmlDocGetRootElement(lido.get())) {
            msgErro = ComMotivo(MSG_XML_INVALIDO, erro);
            return false;
        }
        doc = lido.get();
    }
    std::shared_ptr<xmlSchema> schema = ObterSchema(arqSchema, msgErro);
    if (!schema)
        return false;
    xmlSchemaValidCtxtPtr vctxt = ContextoDeValidacao(schema);
    if (!vctxt) {
        msgErro = QStringLiteral("Erro: Não foi possivel criar um contexto para o Schema");
        return false;
    }
    ErrosLibXml erros;
    xmlSchemaSetValidStructuredErrors(vctxt, ColetarErro, &erros);
    const int r = xmlSchemaValidateDoc(vctxt, doc);
    xmlSchemaSetValidStructuredErrors(vctxt, nullptr, nullptr);
    if (r == 0)
        return true;
    msgErro = erros.ultima.isEmpty() ? QStringLiteral("Erro indefinido, ao validar o Documento com o Schema")
                                     : QString::number(erros.codigo) + QStringLiteral(" - ") + erros.ultima;
    return false;
}
