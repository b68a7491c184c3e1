#include "vovLeitorArvore.h"

#include "vovAuxiliar.h"
#include "vovLeitor.h"

#include <Abortar.h>
#include <EscapeXML.h>

#include <QStringEncoder>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

constexpr int kNiveis = 11;

[[noreturn]] void ErroDeIndice(int indice)
{
    throw plat::Erro(QStringLiteral("Índice de nível fora dos limites (%1).").arg(indice));
}

bool Branco(unsigned char c) { return c <= 0x20; }

// The bytes without the blanks (up to 0x20) at either end, as TLeitor trims.
void Aparar(const char*& inicio, const char*& fim)
{
    while (inicio < fim && Branco(static_cast<unsigned char>(*inicio)))
        ++inicio;
    while (fim > inicio && Branco(static_cast<unsigned char>(fim[-1])))
        --fim;
}

// Every value is looked at, the Base64 of each packed document included: two searches many bytes
// at a time rather than one byte by byte.
bool TemQuebra(const char* inicio, const char* fim)
{
    const size_t n = size_t(fim - inicio);
    return std::memchr(inicio, '\n', n) || std::memchr(inicio, '\r', n);
}

// The byte position of `trecho` in `texto` from `desde`; -1 when absent. glibc's memmem, which is
// many times faster than a byte-by-byte search on a whole document.
qsizetype Posicao(const QByteArray& texto, const QByteArray& trecho, qsizetype desde = 0)
{
    if (trecho.isEmpty() || desde >= texto.size())
        return -1;
    const void* p = memmem(texto.constData() + desde, size_t(texto.size() - desde), trecho.constData(), size_t(trecho.size()));
    return p ? static_cast<const char*>(p) - texto.constData() : -1;
}

// As TLeitor's capitals: a to z only.
std::string Maiusculas(std::string s)
{
    for (char& c : s) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
    }
    return s;
}

const char* Texto(const xmlNode* no) { return reinterpret_cast<const char*>(no->content ? no->content : BAD_CAST ""); }

// The text as it stood in the document: libxml2 has undone the three escapes a value can need.
QString Escapado(const QString& texto)
{
    return plat::EscaparXML(texto, plat::EscapeXML::Texto);
}

}  // namespace

TLeitorArvore::~TLeitorArvore()
{
    Descarregar();
    if (m_contexto)
        xmlFreeParserCtxt(m_contexto);
    if (m_dicionario)
        xmlDictFree(m_dicionario);
}

void TLeitorArvore::Descarregar()
{
    if (m_doc && m_docProprio)
        xmlFreeDoc(m_doc);
    m_doc = nullptr;
    m_docProprio = true;
    m_cdataComMenor = false;
    m_elementos.clear();
    m_trechos.clear();
    m_ultimaData = {};
    std::fill(std::begin(m_nivel), std::end(m_nivel), kVazio);
    m_nivel[0] = kDocumento;
    m_grupo = kDocumento;
    std::fill(std::begin(m_ultimo), std::end(m_ultimo), Achado{});
}

void TLeitorArvore::DefinirTexto(const QString& texto)
{
    QStringEncoder utf8(QStringEncoder::Utf8);
    m_texto = utf8.encode(texto);
    m_utf16Invalido = utf8.hasError();
    m_original = texto;
    m_primeiras.clear();
}

qsizetype TLeitorArvore::Primeira(const QByteArray& trecho) const
{
    const std::string chave = trecho.toStdString();
    const auto it = m_primeiras.find(chave);
    if (it != m_primeiras.end())
        return it->second;
    const qsizetype p = Posicao(m_texto, trecho);
    m_primeiras.emplace(chave, p);
    return p;
}

bool TLeitorArvore::Carregar() { return Carregar(nullptr); }

bool TLeitorArvore::Carregar(_xmlDoc* arvore)
{
    Descarregar();
    // A document type is refused before libxml2 reads it: no declaration of it is ever loaded. It
    // can stand only before the first element (anywhere else libxml2 refuses the text).
    qsizetype raiz = 0;
    while (true) {
        const void* p = std::memchr(m_texto.constData() + raiz, '<', size_t(m_texto.size() - raiz));
        if (!p) {
            raiz = m_texto.size();
            break;
        }
        raiz = static_cast<const char*>(p) - m_texto.constData();
        const char c = raiz + 1 < m_texto.size() ? m_texto.at(raiz + 1) : '\0';
        if (c != '?' && c != '!')
            break;
        ++raiz;
    }
    // A lone surrogate is no character UTF-8 can carry (the encoder wrote another for it): the tree
    // would read another text.
    if (m_utf16Invalido)
        return false;
    m_inicioDaRaiz = raiz;
    std::vector<std::string> referencias;
    if (QByteArrayView(m_texto.constData(), raiz).indexOf(QByteArrayView("<!DOCTYPE")) >= 0 || !Referencias(referencias))
        return false;
    // The text is UTF-8 whatever its declaration says (it was made so from the caller's text), and
    // libxml2 reads UTF-8 in place when it finds it by itself: named as the encoding, every byte
    // would go through its converter first. Without a NUL byte, which no XML text holds, the first
    // bytes can only be taken for UTF-8.
    if (!arvore && std::memchr(m_texto.constData(), '\0', size_t(m_texto.size())))
        return false;
    if (!arvore && !m_contexto && !(m_contexto = xmlNewParserCtxt()))
        return false;
    m_docProprio = !arvore;
    m_doc = arvore ? arvore
                   : xmlCtxtReadMemory(m_contexto, m_texto.constData(), int(m_texto.size()), nullptr, nullptr,
                                       XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_COMPACT |
                                           XML_PARSE_IGNORE_ENC);
    if (!m_doc)
        return false;
    // The names met before are this tree's too when it was parsed with the same dictionary; a tree
    // of the caller's, or one without a dictionary, has names at addresses of its own.
    _xmlDict* dicionario = m_docProprio ? m_doc->dict : nullptr;
    if (!dicionario || dicionario != m_dicionario) {
        m_nomes.clear();
        if (m_dicionario)
            xmlDictFree(m_dicionario);
        m_dicionario = dicionario;
        if (m_dicionario)
            xmlDictReference(m_dicionario);
    }
    m_presente.assign(m_maiusculos.size(), false);
    m_elementos.reserve(m_texto.size() / 12);
    QList<int>& ancestrais = m_ancestrais;
    ancestrais.clear();
    for (xmlNode* no = m_doc->children; no; no = no->next) {
        if (no->type != XML_ELEMENT_NODE || !Achatar(no, ancestrais))
            return false;
    }
    m_comReferencia.assign(m_maiusculos.size(), false);
    for (const std::string& nome : referencias) {
        const auto it = m_maiusculos.find(nome);
        if (it == m_maiusculos.end() || !m_presente[size_t(it->second)])
            return false;
        m_comReferencia[size_t(it->second)] = true;
    }
    return true;
}

bool TLeitorArvore::Referencias(std::vector<std::string>& nomes) const
{
    // Each "&#" from `desde`: an "&" is rare in a document, and found many bytes at a time.
    const auto proxima = [&](qsizetype desde) -> qsizetype {
        const char* d = m_texto.constData();
        const qsizetype n = m_texto.size();
        while (desde < n) {
            const void* e = std::memchr(d + desde, '&', size_t(n - desde));
            if (!e)
                return -1;
            const qsizetype p = static_cast<const char*>(e) - d;
            if (p + 1 < n && d[p + 1] == '#')
                return p;
            desde = p + 1;
        }
        return -1;
    };
    for (qsizetype p = proxima(0); p >= 0; p = proxima(p + 2)) {
        // TLeitor undoes "&#...;" of at most 13 characters, into any character but NUL.
        const qsizetype fim = m_texto.indexOf(';', p + 2);
        if (fim < 0 || fim - p > 12)
            return false;
        const QByteArray corpo = m_texto.mid(p + 2, fim - p - 2);
        bool ok = false;
        const uint codigo = corpo.startsWith('x') ? corpo.mid(1).toUInt(&ok, 16) : corpo.toUInt(&ok, 10);
        // A blank would be trimmed by libxml2's reading and kept by TLeitor's.
        if (!ok || codigo <= 0x20 || corpo.startsWith('+') || corpo.startsWith("x+"))
            return false;
        const char* texto = m_texto.constData();
        const void* abertura = memrchr(texto, '<', size_t(p));
        if (!abertura)
            return false;
        const char* i = static_cast<const char*>(abertura) + 1;
        const char* f = i;
        while (f < texto + p && !Branco(static_cast<unsigned char>(*f)) && *f != '>' && *f != '/')
            ++f;
        if (f == i)
            return false;
        nomes.push_back(Maiusculas(std::string(i, f)));
    }
    return true;
}

bool TLeitorArvore::Achatar(_xmlNode* no, QList<int>& ancestrais)
{
    if (no->ns && no->ns->prefix)
        return false;
    const int indice = int(m_elementos.size());
    Elemento e;
    e.no = no;
    e.atributos = no->properties || no->nsDef;
    auto nome = m_nomes.find(no->name);
    if (nome == m_nomes.end()) {
        const std::string exato(reinterpret_cast<const char*>(no->name));
        // A name with a colon that libxml2 could not bind to a namespace: TLeitor also finds
        // "</name:" (each name is looked at once).
        if (exato.find(':') != std::string::npos)
            return false;
        const int idExato = m_exatos.emplace(exato, int(m_exatos.size())).first->second;
        const int idMaiusculo = m_maiusculos.emplace(Maiusculas(exato), int(m_maiusculos.size())).first->second;
        nome = m_nomes.emplace(no->name, std::make_pair(idExato, idMaiusculo)).first;
    }
    e.exato = nome->second.first;
    e.maiusculo = nome->second.second;
    if (size_t(e.maiusculo) >= m_presente.size())
        m_presente.resize(size_t(e.maiusculo) + 1, false);
    m_presente[size_t(e.maiusculo)] = true;
    for (const int a : ancestrais) {
        if (m_elementos[a].maiusculo == e.maiusculo)
            return false;
    }
    m_elementos.append(e);

    ancestrais.append(indice);
    bool filhos = false;
    bool texto = false;
    int cdata = 0;
    for (xmlNode* filho = no->children; filho; filho = filho->next) {
        switch (filho->type) {
        case XML_ELEMENT_NODE:
            filhos = true;
            if (!Achatar(filho, ancestrais))
                return false;
            break;
        case XML_TEXT_NODE: {
            const char* i = Texto(filho);
            const char* f = i + std::strlen(i);
            Aparar(i, f);
            if (i < f) {
                texto = true;
                if (TemQuebra(i, f))
                    m_elementos[indice].incerto = true;
            }
            break;
        }
        case XML_CDATA_SECTION_NODE: {
            ++cdata;
            const char* i = Texto(filho);
            if (TemQuebra(i, i + std::strlen(i)))
                m_elementos[indice].incerto = true;
            if (std::strchr(i, '<'))
                m_cdataComMenor = true;
            break;
        }
        default:
            return false;
        }
    }
    ancestrais.removeLast();
    if ((filhos && (texto || cdata > 0)) || cdata > 1 || (cdata > 0 && texto))
        m_elementos[indice].incerto = true;
    m_elementos[indice].filhos = filhos;
    m_elementos[indice].fim = int(m_elementos.size());
    return true;
}

void TLeitorArvore::Intervalo(int grupo, int& de, int& ate) const
{
    if (grupo == kDocumento) {
        de = 0;
        ate = int(m_elementos.size());
    } else if (grupo < 0) {
        de = ate = 0;
    } else {
        de = grupo;
        ate = m_elementos[grupo].fim;
    }
}

int TLeitorArvore::Id(Pedidos& pedidos, const QString& tag, const Nomes& nomes, bool maiusculas)
{
    const auto it = pedidos.find(tag.constData());
    // The same address with other contents is a text over a caller's buffer (fromRawData).
    if (it != pedidos.end() && it->second.tag == tag && (it->second.id >= 0 || it->second.nomes == nomes.size()))
        return it->second.id;
    // The name trimmed as TLeitor trims, in capitals when asked; an ASCII name needs no string.
    char curto[64];
    qsizetype i = 0;
    qsizetype f = tag.size();
    while (i < f && tag.at(i).unicode() <= 0x20)
        ++i;
    while (f > i && tag.at(f - 1).unicode() <= 0x20)
        --f;
    bool ascii = f - i <= qsizetype(sizeof curto);
    for (qsizetype k = i; ascii && k < f; ++k) {
        char c = char(tag.at(k).unicode());
        ascii = tag.at(k).unicode() < 0x80;
        if (maiusculas && c >= 'a' && c <= 'z')
            c = char(c - 32);
        curto[k - i] = c;
    }
    int id = -1;
    if (ascii) {
        const auto achado = nomes.find(std::string_view(curto, size_t(f - i)));
        id = achado == nomes.end() ? -1 : achado->second;
    } else {
        const std::string nome = TLeitor::Aparar(tag).toStdString();
        const auto achado = nomes.find(maiusculas ? Maiusculas(nome) : nome);
        id = achado == nomes.end() ? -1 : achado->second;
    }
    pedidos[tag.constData()] = Pedido{tag, id, nomes.size()};
    return id;
}

int TLeitorArvore::IdExato(const QString& tag) const { return Id(m_gruposPedidos, tag, m_exatos, false); }

int TLeitorArvore::IdMaiusculo(const QString& tag) const { return Id(m_camposPedidos, tag, m_maiusculos, true); }

bool TLeitorArvore::rExtrai(int nivel, const QString& tag, int item)
{
    if (nivel - 1 < 0 || nivel - 1 >= kNiveis)
        ErroDeIndice(nivel - 1);
    int de = 0;
    int ate = 0;
    Intervalo(m_nivel[nivel - 1], de, ate);
    m_grupo = kVazio;
    const int id = IdExato(tag);
    if (id < 0)
        return false;
    const int alvo = std::max(item, 1);
    int n = 0;
    // The next item of the groups walked last: on from the one found before.
    Achado& ultimo = m_ultimo[nivel - 1];
    if (ultimo.nivel == nivel && ultimo.base == m_nivel[nivel - 1] && ultimo.id == id && ultimo.item + 1 == alvo) {
        de = ultimo.elemento + 1;
        n = ultimo.item;
    }
    for (int i = de; i < ate; ++i) {
        if (m_elementos[i].exato == id && ++n == alvo) {
            if (nivel >= kNiveis)
                ErroDeIndice(nivel);
            ultimo = Achado{nivel, m_nivel[nivel - 1], id, alvo, i};
            m_nivel[nivel] = i;
            m_grupo = i;
            return true;
        }
    }
    return false;
}

QString TLeitorArvore::Conteudo(int elemento, TvovTipoCampo Tipo) const
{
    const Elemento& e = m_elementos[elemento];
    const bool cru = Tipo != tcStr;
    if (e.filhos) {
        // The markup inside, as libxml2 writes it again: only whether there is any is ever asked.
        xmlBufferPtr b = xmlBufferCreate();
        for (xmlNode* filho = e.no->children; filho; filho = filho->next)
            xmlNodeDump(b, m_doc, filho, 0, 0);
        const QString marcacao = TLeitor::Aparar(QString::fromUtf8(reinterpret_cast<const char*>(xmlBufferContent(b))));
        xmlBufferFree(b);
        return cru ? marcacao : DecodificarTextoXML(marcacao);
    }
    QByteArray junto;
    const char* inicio = nullptr;
    const char* fim = nullptr;
    bool cdata = false;
    int partes = 0;
    for (xmlNode* filho = e.no->children; filho; filho = filho->next) {
        const char* t = Texto(filho);
        if (filho->type == XML_CDATA_SECTION_NODE) {
            // The only non-blank part (Achatar saw to it): its text as it stands.
            cdata = true;
            inicio = t;
            fim = t + std::strlen(t);
            partes = 1;
            break;
        }
        if (partes == 0) {
            inicio = t;
            fim = t + std::strlen(t);
        } else {
            if (partes == 1)
                junto = QByteArray(inicio, fim - inicio);
            junto += t;
        }
        ++partes;
    }
    if (partes == 0)
        return QString();
    if (partes > 1 && !cdata) {
        inicio = junto.constData();
        fim = inicio + junto.size();
    }
    if (cdata) {
        const QString texto = QString::fromUtf8(inicio, fim - inicio);
        return cru ? QLatin1String("<![CDATA[") + texto + QLatin1String("]]>") : texto;
    }
    Aparar(inicio, fim);
    const QString texto = QString::fromUtf8(inicio, fim - inicio);
    return cru ? Escapado(texto) : texto;
}

int TLeitorArvore::Campo(TvovTipoCampo Tipo, const QString& TAG)
{
    const int id = IdMaiusculo(TAG);
    if (id < 0)
        return -1;
    int de = 0;
    int ate = 0;
    Intervalo(m_grupo, de, ate);
    int achado = -1;
    for (int i = de; i < ate; ++i) {
        if (m_elementos[i].maiusculo == id) {
            achado = i;
            break;
        }
    }
    if (achado < 0)
        return -1;
    const Elemento& e = m_elementos[achado];
    if (e.atributos) {
        // TLeitor finds the name as "<TAG>": a later element written so is found instead, and its
        // start then lies past the first end, which reads empty; without one, the text after the
        // last ">" before that end, a leaf's text.
        if (e.filhos && e.incerto)
            throw ForaDoAlcance();
        bool outro = e.filhos;
        for (int i = achado + 1; !outro && i < ate; ++i)
            outro = m_elementos[i].maiusculo == id && !m_elementos[i].atributos;
        if (outro)
            return -1;
    }
    if (e.incerto || (Tipo != tcStr && m_comReferencia[size_t(e.maiusculo)]))
        throw ForaDoAlcance();
    return achado;
}

QVariant TLeitorArvore::Valor(int elemento, TvovTipoCampo Tipo, const QString& TAG) const
{
    if (elemento < 0)
        return TLeitor::ConverterCampo(Tipo, TAG, QString());
    if (Tipo == tcStr)
        return Conteudo(elemento, tcStr);
    const QString conteudo = Conteudo(elemento, Tipo);
    if (Tipo != tcDat && Tipo != tcDatHor && Tipo != tcDatCFe && Tipo != tcDatVcto && Tipo != tcDatHorCFe)
        return TLeitor::ConverterCampo(Tipo, TAG, conteudo);
    // A moment costs a look at the local time zone; an answer repeats the same ones (the protocols
    // of one batch), so the last one is kept. A text that is no date throws, and is not kept.
    if (Tipo != m_ultimaData.tipo || conteudo != m_ultimaData.texto) {
        m_ultimaData.valor = TLeitor::ConverterCampo(Tipo, TAG, conteudo);
        m_ultimaData.tipo = Tipo;
        m_ultimaData.texto = conteudo;
    }
    return m_ultimaData.valor;
}

int TLeitorArvore::Inteiro(int elemento) const { return elemento < 0 ? 0 : TLeitor::Inteiro(Conteudo(elemento, tcInt)); }

namespace {

// Digits with an optional fraction of 1 to 18 digits, at most 18 before it: the number as
// Decimal::deTexto reads it (the digits' value at the fraction's scale, with no rounding), in
// `mantissa` and `casas`. False for any other text, which the decimal reading takes as it comes.
bool DecimalSimples(const QString& texto, plat::Int128& mantissa, int& casas)
{
    const qsizetype n = texto.size();
    const QChar* c = texto.constData();
    qsizetype i = 0;
    mantissa = 0;
    while (i < n && c[i].unicode() >= '0' && c[i].unicode() <= '9')
        mantissa = mantissa * 10 + (c[i++].unicode() - '0');
    if (i == 0 || i > 18)
        return false;
    casas = 0;
    if (i == n)
        return true;
    if (c[i] != QLatin1Char('.'))
        return false;
    for (++i; i < n && c[i].unicode() >= '0' && c[i].unicode() <= '9'; ++i) {
        mantissa = mantissa * 10 + (c[i].unicode() - '0');
        ++casas;
    }
    return i == n && casas >= 1 && casas <= 18;
}

}  // namespace

plat::Decimal TLeitorArvore::Numero(int elemento) const
{
    if (elemento < 0)
        return plat::Decimal(0);
    const QString texto = Conteudo(elemento, tcDe10);
    plat::Int128 mantissa = 0;
    int casas = 0;
    if (DecimalSimples(texto, mantissa, casas))
        return plat::Decimal::deMantissa(mantissa, casas);
    return TLeitor::Numero(texto);
}

double TLeitorArvore::Real(int elemento) const
{
    if (elemento < 0)
        return 0.0;
    const QString texto = Conteudo(elemento, tcDe10);
    // The decimal read is exactly that number, and its double (Decimal::paraDouble) the correctly
    // rounded one, which from_chars gives without the decimal.
    plat::Int128 mantissa = 0;
    int casas = 0;
    if (DecimalSimples(texto, mantissa, casas)) {
        const QByteArray ascii = texto.toLatin1();
        double d = 0;
        const auto r = std::from_chars(ascii.constData(), ascii.constData() + ascii.size(), d);
        if (r.ec == std::errc() && r.ptr == ascii.constData() + ascii.size())
            return d;
    }
    return TLeitor::Numero(texto).paraDouble();
}

QVariant TLeitorArvore::rCampo(TvovTipoCampo Tipo, const QString& TAG) { return Valor(Campo(Tipo, TAG), Tipo, TAG); }

QString TLeitorArvore::rCampoCNPJCPF()
{
    const QString cnpj = rCampo(tcStr, QStringLiteral("CNPJ")).toString();
    if (!TLeitor::Aparar(cnpj).isEmpty())
        return cnpj;
    return rCampo(tcStr, QStringLiteral("CPF")).toString();
}

QString TLeitorArvore::rAtributo(const QString& Atributo)
{
    QString nome = TLeitor::Aparar(Atributo);
    if (nome.endsWith(QLatin1Char('=')))
        nome.chop(1);
    if (nome.isEmpty())
        return QString();
    const QByteArray nomeUtf8 = nome.toUtf8();
    int de = 0;
    int ate = 0;
    Intervalo(m_grupo, de, ate);
    const size_t tamanho = size_t(nomeUtf8.size());
    for (int i = de; i < ate; ++i) {
        if (!m_elementos[i].atributos)
            continue;
        for (const xmlAttr* a = m_elementos[i].no->properties; a; a = a->next) {
            const char* nomeDoAtributo = reinterpret_cast<const char*>(a->name);
            const size_t n = std::strlen(nomeDoAtributo);
            if (n > tamanho && std::memcmp(nomeDoAtributo + n - tamanho, nomeUtf8.constData(), tamanho) == 0)
                throw ForaDoAlcance();
            if (n != tamanho || std::memcmp(nomeDoAtributo, nomeUtf8.constData(), tamanho) != 0)
                continue;
            xmlChar* valor = xmlNodeListGetString(m_doc, a->children, 1);
            const QString r = QString::fromUtf8(reinterpret_cast<const char*>(valor ? valor : BAD_CAST ""));
            if (valor)
                xmlFree(valor);
            return r.isEmpty() ? QString() : r;
        }
    }
    return QString();
}

TLeitorArvore::Estado TLeitorArvore::Salvar() const
{
    Estado e;
    std::copy(std::begin(m_nivel), std::end(m_nivel), std::begin(e.nivel));
    e.grupo = m_grupo;
    std::copy(std::begin(m_ultimo), std::end(m_ultimo), std::begin(e.ultimo));
    return e;
}

void TLeitorArvore::Restaurar(const Estado& estado)
{
    std::copy(std::begin(estado.nivel), std::end(estado.nivel), std::begin(m_nivel));
    m_grupo = estado.grupo;
    std::copy(std::begin(estado.ultimo), std::end(estado.ultimo), std::begin(m_ultimo));
}

const TLeitorArvore::Trechos& TLeitorArvore::TrechosDe(int exato) const
{
    const auto achado = m_trechos.find(exato);
    if (achado != m_trechos.end())
        return achado->second;
    Trechos& t = m_trechos[exato];
    for (int i = 0; i < m_elementos.size(); ++i) {
        if (m_elementos[i].exato == exato)
            t.elementos << i;
    }
    if (m_cdataComMenor || t.elementos.isEmpty())
        return t;
    if (t.elementos.size() == 1 && t.elementos.first() == 0 && RaizAlinhada(t))
        return t;
    // Outside CDATA every "<" of the text is markup (comments, instructions and document types are
    // refused), so these are start and end tags of elements of that name. As many of each as
    // elements, none of them nested in another: the k-th start and the k-th end are the k-th
    // element's, and none is written "<name/>" or with another blank after its name.
    const QByteArray nome(reinterpret_cast<const char*>(m_elementos[t.elementos.first()].no->name));
    const QByteArray fecho = "</" + nome + '>';
    const QByteArray aberto = '<' + nome;
    qsizetype anterior = 0;
    for (qsizetype p = Posicao(m_texto, aberto); p >= 0; p = Posicao(m_texto, aberto, p + 1)) {
        const qsizetype depois = p + aberto.size();
        if (depois >= m_texto.size() || (m_texto.at(depois) != '>' && m_texto.at(depois) != ' '))
            continue;
        const qsizetype fim = p < anterior ? -1 : Posicao(m_texto, fecho, p);
        if (fim < 0 || t.posicoes.size() == t.elementos.size()) {
            t.posicoes.clear();
            return t;
        }
        anterior = fim + fecho.size();
        t.posicoes.append({p, anterior});
    }
    if (t.posicoes.size() != t.elementos.size() || Posicao(m_texto, fecho, anterior) >= 0) {
        t.posicoes.clear();
        return t;
    }
    t.alinhado = true;
    return t;
}

bool TLeitorArvore::RaizAlinhada(Trechos& t) const
{
    // The root, alone of its name (and no "<" inside CDATA): every other "<" of the text is
    // markup, so its start tag is the first of the text after the declaration, and its end tag the
    // last thing before the blanks that may follow. Written "<name>" or "<name " and "</name>",
    // they are the only tags the search below would find.
    const char* d = m_texto.constData();
    const char* nome = reinterpret_cast<const char*>(m_elementos[0].no->name);
    const qsizetype n = qsizetype(std::strlen(nome));
    const qsizetype inicio = m_inicioDaRaiz;
    qsizetype fim = m_texto.size();
    while (fim > inicio && Branco(static_cast<unsigned char>(d[fim - 1])))
        --fim;
    if (inicio + n + 2 > fim - (n + 3) || std::memcmp(d + inicio + 1, nome, size_t(n)) != 0 ||
        (d[inicio + 1 + n] != '>' && d[inicio + 1 + n] != ' '))
        return false;
    const char* fecho = d + fim - (n + 3);
    if (fecho[0] != '<' || fecho[1] != '/' || std::memcmp(fecho + 2, nome, size_t(n)) != 0 || fecho[n + 2] != '>')
        return false;
    t.posicoes.append({inicio, fim});
    t.alinhado = true;
    return true;
}

bool TLeitorArvore::Alinhado(int elemento) const
{
    return elemento >= 0 && elemento < m_elementos.size() && TrechosDe(m_elementos[elemento].exato).alinhado;
}

QString TLeitorArvore::TextoDoElemento(int elemento) const
{
    if (elemento < 0 || elemento >= m_elementos.size())
        throw ForaDoAlcance();
    const Trechos& t = TrechosDe(m_elementos[elemento].exato);
    if (!t.alinhado)
        throw ForaDoAlcance();
    const auto k = std::lower_bound(t.elementos.cbegin(), t.elementos.cend(), elemento) - t.elementos.cbegin();
    const auto [inicio, fim] = t.posicoes[k];
    // The whole text (a document's root with nothing around it) is the text as it was given.
    if (inicio == 0 && fim == m_texto.size())
        return m_original;
    return QString::fromUtf8(m_texto.constData() + inicio, fim - inicio);
}

QString TLeitorArvore::rAtributoDoTexto(const QString& Atributo, const QString& Tag) const
{
    if (m_grupo == kVazio)
        return QString();
    if (!m_leitorDeAtributos)
        m_leitorDeAtributos = std::make_unique<TLeitor>();
    m_leitorDeAtributos->Grupo = m_grupo == kDocumento ? m_original : TextoDoElemento(m_grupo);
    return m_leitorDeAtributos->rAtributo(Atributo, Tag);
}

QList<int> TLeitorArvore::Elementos(const QString& tag) const
{
    QList<int> r;
    const int id = IdExato(tag);
    if (id < 0)
        return r;
    for (int i = 0; i < m_elementos.size(); ++i) {
        if (m_elementos[i].exato == id)
            r << i;
    }
    return r;
}

int TLeitorArvore::PrimeiroComPrefixo(const QString& prefixo, int desde) const
{
    const QByteArray p = prefixo.toUtf8();
    for (int i = std::max(desde, 0); i < m_elementos.size(); ++i) {
        if (std::strncmp(reinterpret_cast<const char*>(m_elementos[i].no->name), p.constData(), size_t(p.size())) == 0)
            return i;
    }
    return int(m_elementos.size());
}

bool TLeitorArvore::TemFilhos(int elemento) const { return m_elementos[elemento].no->children != nullptr; }

bool TLeitorArvore::PrimeiroAtributo(int elemento, QString& nome, QString& valor) const
{
    const xmlNode* no = m_elementos[elemento].no;
    if (no->nsDef || !no->properties)
        return false;
    const xmlAttr* a = no->properties;
    nome = QString::fromUtf8(reinterpret_cast<const char*>(a->name));
    xmlChar* v = xmlNodeListGetString(m_doc, a->children, 1);
    valor = QString::fromUtf8(reinterpret_cast<const char*>(v ? v : BAD_CAST ""));
    if (v)
        xmlFree(v);
    return true;
}

namespace {

// Whether TLeitor::rAtributo read its value on `janela` (a start of the text) as on the whole text:
// the tag, the attribute, both quote characters after it (or the one that comes first) and the
// closing quote all lie inside it.
bool JanelaBasta(const QString& janela, const QString& Atributo, const QString& Tag)
{
    const QString atributo = TLeitor::Aparar(Atributo);
    const QString tag = TLeitor::Aparar(Tag);
    const auto posicao = [&](qsizetype desde) {
        if (atributo.endsWith(QLatin1Char('=')))
            return janela.indexOf(atributo, desde);
        const qsizetype p = janela.indexOf(atributo + QLatin1Char('='), desde);
        return p >= 0 ? p : janela.indexOf(atributo + QLatin1Char(' '), desde);
    };
    qsizetype a = -1;
    if (!tag.isEmpty()) {
        a = janela.indexOf(tag);
        if (a < 0)
            return false;
    }
    qsizetype b = posicao(0);
    if (a >= 0 && (b < 0 || a > b))
        b = posicao(a);
    if (b < 0)
        return false;
    const qsizetype resto = b + atributo.size();
    const qsizetype duplas = janela.indexOf(QLatin1Char('"'), resto);
    const qsizetype simples = janela.indexOf(QLatin1Char('\''), resto);
    if (duplas < 0 && simples < 0)
        return false;
    const bool simplesPrimeiro = simples >= 0 && (duplas < 0 || simples < duplas);
    const qsizetype abre = simplesPrimeiro ? simples : duplas;
    return janela.indexOf(simplesPrimeiro ? QLatin1Char('\'') : QLatin1Char('"'), abre + 1) >= 0;
}

}  // namespace

QString TLeitorArvore::AtributoDoTexto(const QString& Atributo, const QString& Tag) const
{
    const QString atributo = TLeitor::Aparar(Atributo);
    if (atributo.isEmpty())
        return QString();
    // Every position rAtributo looks at lies at or after the first occurrence of one of these.
    qsizetype inicio = -1;
    const auto primeiro = [&](const QString& trecho) {
        if (trecho.isEmpty())
            return;
        const qsizetype p = Primeira(trecho.toUtf8());
        if (p >= 0 && (inicio < 0 || p < inicio))
            inicio = p;
    };
    primeiro(TLeitor::Aparar(Tag));
    if (atributo.endsWith(QLatin1Char('='))) {
        primeiro(atributo);
    } else {
        // The first of "name=" and "name ": the first "name" followed by either.
        const QByteArray nome = atributo.toUtf8();
        qsizetype p = Primeira(nome);
        while (p >= 0 && p + nome.size() < m_texto.size() && m_texto.at(p + nome.size()) != '=' && m_texto.at(p + nome.size()) != ' ')
            p = Posicao(m_texto, nome, p + 1);
        if (p >= 0 && p + nome.size() < m_texto.size() && (inicio < 0 || p < inicio))
            inicio = p;
    }
    if (inicio < 0)
        return QString();
    for (qsizetype largura = 2048;; largura *= 16) {
        const bool tudo = inicio + largura >= m_texto.size();
        TLeitor leitor;
        leitor.Grupo = QString::fromUtf8(m_texto.constData() + inicio, tudo ? m_texto.size() - inicio : largura);
        const QString valor = leitor.rAtributo(Atributo, Tag);
        if (tudo || JanelaBasta(leitor.Grupo, Atributo, Tag))
            return valor;
    }
}

int TLeitorArvore::Ocorrencias(const QByteArray& trecho, const QByteArray& ate, char seguinte) const
{
    return Ocorrencias(trecho, Primeira(ate), seguinte);
}

qsizetype TLeitorArvore::PosicaoNoTexto(const QByteArray& trecho, qsizetype desde) const
{
    return desde == 0 ? Primeira(trecho) : Posicao(m_texto, trecho, desde);
}

int TLeitorArvore::Ocorrencias(const QByteArray& trecho, qsizetype limite, char seguinte) const
{
    int n = 0;
    for (qsizetype p = Posicao(m_texto, trecho); p >= 0 && p + trecho.size() <= limite; p = Posicao(m_texto, trecho, p + 1)) {
        if (p + trecho.size() >= m_texto.size() || m_texto.at(p + trecho.size()) != seguinte)
            return -1;
        ++n;
    }
    return n;
}
