#include "vovRespostaSoap.h"

#include <Abortar.h>
#include <VOZaDFeXsLibXml2.h>

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/SAX2.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// A namespace of its own: the fiscal base is built as one unit.
namespace respostasoap {
namespace {

// libxml2's own limit when it reads a document whole, which the answer readers do afterwards.
constexpr int kProfundidadeMaxima = 256;
// What libxml2 is handed at a time: a reply that goes wrong early is not converted further.
constexpr qsizetype kBloco = 64 * 1024;

struct Elemento {
    std::string nome;
    // The depth of its start tag while its end tag has not come.
    int profundidade = -1;
    // Its content, in the bytes read: from after the start tag to the "<" of the end tag.
    qsizetype inicio = -1;
    qsizetype fim = -1;
};

struct Leitura {
    xmlParserCtxtPtr ctxt = nullptr;
    // What libxml2 reads, by byte position: the reply's characters taken as bytes, or the UTF-8 of
    // its text.
    QStringView caracteres;
    QByteArrayView bytes;
    std::vector<Elemento> elementos;
    int profundidade = 0;
    QString erro;
    // The reading stopped it: the bytes are what libxml2 reads, whatever their code.
    bool parada = false;

    char Byte(qsizetype p) const
    {
        if (!caracteres.isNull())
            return p >= 0 && p < caracteres.size() ? char(caracteres.at(p).unicode()) : '\0';
        return p >= 0 && p < bytes.size() ? bytes.at(p) : '\0';
    }
    void Parar(const QString& motivo)
    {
        if (erro.isEmpty())
            erro = QStringLiteral("linha %1: %2").arg(xmlSAX2GetLineNumber(ctxt)).arg(motivo);
        parada = true;
        xmlStopParser(ctxt);
    }
};

void Inicio(void* dados, const xmlChar* local, const xmlChar*, const xmlChar*, int, const xmlChar**, int, int, const xmlChar**)
{
    Leitura& l = *static_cast<Leitura*>(dados);
    if (++l.profundidade > kProfundidadeMaxima) {
        l.Parar(QStringLiteral("elementos aninhados em mais de %1 níveis").arg(kProfundidadeMaxima));
        return;
    }
    for (Elemento& e : l.elementos) {
        if (e.inicio >= 0 || std::strcmp(reinterpret_cast<const char*>(local), e.nome.c_str()) != 0)
            continue;
        // libxml2 stands at the ">" that ends the start tag, or at the "/>" of an element without
        // content, which is passed over.
        const qsizetype p = xmlByteConsumed(l.ctxt);
        if (l.Byte(p) == '>') {
            e.inicio = p + 1;
            e.profundidade = l.profundidade;
        } else if (l.Byte(p) != '/' || l.Byte(p + 1) != '>') {
            l.Parar(QStringLiteral("o fim da marca de início de %1 não foi achado").arg(QString::fromStdString(e.nome)));
            return;
        }
    }
}

void Fim(void* dados, const xmlChar*, const xmlChar*, const xmlChar*)
{
    Leitura& l = *static_cast<Leitura*>(dados);
    for (Elemento& e : l.elementos) {
        if (e.profundidade != l.profundidade)
            continue;
        e.profundidade = -1;
        // libxml2 stands past the end tag, "</", the name, blanks and ">": no other "<" in it.
        const qsizetype p = xmlByteConsumed(l.ctxt);
        qsizetype q = p - 1;
        while (q >= e.inicio && l.Byte(q) != '<')
            --q;
        if (q < e.inicio || l.Byte(q + 1) != '/' || l.Byte(p - 1) != '>') {
            l.Parar(QStringLiteral("a marca de fim de %1 não foi achada").arg(QString::fromStdString(e.nome)));
            return;
        }
        e.fim = q;
    }
    --l.profundidade;
}

void TipoDeDocumento(void* dados, const xmlChar*, const xmlChar*, const xmlChar*)
{
    static_cast<Leitura*>(dados)->Parar(QStringLiteral("a resposta declara um tipo de documento"));
}

// libxml2 takes a document that opens with these for UTF-16 or UCS-4 and reads it converted, where
// its positions are no longer the bytes'.
bool OutraCodificacao(QByteArrayView inicio)
{
    if (inicio.size() >= 2 && ((uchar(inicio[0]) == 0xFE && uchar(inicio[1]) == 0xFF) || (uchar(inicio[0]) == 0xFF && uchar(inicio[1]) == 0xFE)))
        return true;
    if (inicio.startsWith(QByteArrayView("\x4C\x6F\xA7\x94")))
        return true;
    return inicio.first(std::min<qsizetype>(4, inicio.size())).contains('\0');
}

enum class Desfecho { Lida, Recusada, NaoSaoBytes };

// Hands libxml2 the bytes piece by piece, `pedaco(desde, quantos, bytes)` giving each; NaoSaoBytes
// when a piece cannot be given so.
template <typename Pedaco>
Desfecho Analisar(Leitura& l, qsizetype tamanho, const Pedaco& pedaco)
{
    xmlSAXHandler sax;
    std::memset(&sax, 0, sizeof sax);
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = Inicio;
    sax.endElementNs = Fim;
    sax.internalSubset = TipoDeDocumento;
    l.ctxt = xmlCreatePushParserCtxt(&sax, &l, nullptr, 0, nullptr);
    if (!l.ctxt)
        throw plat::Erro(QStringLiteral("Sem memória para ler a resposta do webservice."));
    struct Liberar {
        xmlParserCtxtPtr& ctxt;
        ~Liberar()
        {
            xmlFreeParserCtxt(ctxt);
            ctxt = nullptr;
        }
    } liberar{l.ctxt};
    xmlCtxtUseOptions(l.ctxt, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_IGNORE_ENC);
    const auto parou = [&] { return !l.erro.isEmpty() || !l.ctxt->wellFormed || l.ctxt->instate == XML_PARSER_EOF; };
    QByteArray bytes;
    for (qsizetype desde = 0; desde < tamanho && !parou(); desde += kBloco) {
        if (!pedaco(desde, std::min(kBloco, tamanho - desde), bytes))
            return Desfecho::NaoSaoBytes;
        if (desde == 0 && OutraCodificacao(bytes)) {
            l.erro = QStringLiteral("a resposta não está em UTF-8");
            l.parada = true;
            return Desfecho::Recusada;
        }
        xmlParseChunk(l.ctxt, bytes.constData(), int(bytes.size()), 0);
    }
    if (!parou())
        xmlParseChunk(l.ctxt, nullptr, 0, 1);
    if (l.erro.isEmpty() && !l.ctxt->wellFormed) {
        const xmlError* e = xmlCtxtGetLastError(l.ctxt);
        l.erro = QStringLiteral("linha %1: %2")
                     .arg(e ? e->line : 0)
                     .arg(e && e->message ? QString::fromUtf8(e->message).trimmed() : QStringLiteral("XML mal formado"));
    }
    return l.erro.isEmpty() ? Desfecho::Lida : Desfecho::Recusada;
}

std::vector<Elemento> Elementos(const QStringList& nomes)
{
    std::vector<Elemento> r;
    for (const QString& n : nomes)
        r.push_back(Elemento{n.toUtf8().toStdString()});
    return r;
}

// The UTF-16 position in a text of a byte position (at a character's start) of its UTF-8.
qsizetype PosicaoNoTexto(QByteArrayView utf8, qsizetype p)
{
    qsizetype n = 0;
    for (qsizetype i = 0; i < p; ++i) {
        const uchar b = uchar(utf8[i]);
        if ((b & 0xC0) != 0x80)
            n += b >= 0xF0 ? 2 : 1;
    }
    return n;
}

}  // namespace
}  // namespace respostasoap

TConteudoSoap LerConteudoSoap(const QString& resposta, const QStringList& elementos)
{
    using namespace respostasoap;
    InicializarLibXml2();
    TConteudoSoap r;

    // The reply's bytes as they came, which the authorities write in UTF-8: positions are then the
    // reply's own.
    Leitura l;
    l.caracteres = QStringView(resposta).isNull() ? QStringView(u"") : QStringView(resposta);
    l.elementos = Elementos(elementos);
    Desfecho d = Analisar(l, resposta.size(), [&](qsizetype desde, qsizetype quantos, QByteArray& bytes) {
        const QStringView parte = QStringView(resposta).mid(desde, quantos);
        if (!QtPrivate::isLatin1(parte))
            return false;
        bytes = parte.toLatin1();
        return true;
    });
    QByteArray utf8;
    // libxml2 refuses bytes that are no UTF-8 where it meets them; the whole reply is looked at then.
    const bool texto = d == Desfecho::NaoSaoBytes
                       || (d == Desfecho::Recusada && !l.parada && !QtPrivate::isValidUtf8(resposta.toLatin1()));
    if (texto) {
        // Text, or bytes of another code: read as the characters they are (a byte as the character
        // of its value), through their UTF-8.
        utf8 = resposta.toUtf8();
        l = Leitura();
        l.bytes = utf8;
        l.elementos = Elementos(elementos);
        d = Analisar(l, utf8.size(), [&](qsizetype desde, qsizetype quantos, QByteArray& bytes) {
            bytes = QByteArray::fromRawData(utf8.constData() + desde, quantos);
            return true;
        });
    }
    if (d != Desfecho::Lida) {
        r.erro = l.erro;
        return r;
    }
    r.lida = true;
    for (const Elemento& e : l.elementos) {
        if (e.fim < 0)
            continue;
        const qsizetype inicio = texto ? PosicaoNoTexto(utf8, e.inicio) : e.inicio;
        const qsizetype fim = texto ? PosicaoNoTexto(utf8, e.fim) : e.fim;
        const QString conteudo = resposta.mid(inicio, fim - inicio);
        if (!conteudo.trimmed().isEmpty()) {
            r.conteudo = conteudo;
            break;
        }
    }
    return r;
}
