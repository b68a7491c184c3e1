/*
 * Holds JSON values and objects in memory, writes them as compact text and reads them back. Parse
 * hands the text to Leitor, whose methods call each other for nested objects and lists and share
 * one position that only moves past what has been accepted. Numbers and logical values are kept as
 * their JSON spelling, so writing them is a plain copy and a number's digits survive the round
 * trip. The same number pattern guards both the reader and NumeroDeTexto.
 */
#include "ObjetoJSON.h"

#include <Abortar.h>

#include <QRegularExpression>

namespace {

// One shared list that lives as long as the program, because lista() returns a reference and needs
// something to refer to when the value is no list.
const std::vector<TValorJSON>& ListaVazia()
{
    static const std::vector<TValorJSON> vazia;
    return vazia;
}

// Accepts -0.5, 10 and 1.2E+3; refuses 01, +1, .5, "1." and empty text.
bool EhNumeroJSON(const QString& texto)
{
    static const QRegularExpression numero(QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]+)?([eE][+-]?[0-9]+)?$"));
    return numero.match(texto).hasMatch();
}

QString TextoJSON(const QString& texto)
{
    QString r;
    r.reserve(texto.size() + 2);
    r += QLatin1Char('"');
    // The runs between two characters to escape go in whole (a CF-e's text is a few of those).
    const QChar* p = texto.constData();
    const qsizetype n = texto.size();
    // inicio marks the first character not yet copied. For a"b the quote at 1 makes the loop copy
    // a, add the escaped quote and set inicio to 2; the append after the loop then brings b.
    qsizetype inicio = 0;
    for (qsizetype k = 0; k < n; ++k) {
        const char16_t u = p[k].unicode();
        if (u >= 0x20 && u != '"' && u != '\\')
            continue;
        r.append(p + inicio, k - inicio);
        inicio = k + 1;
        switch (u) {
        case '"': r += QLatin1String("\\\""); break;
        case '\\': r += QLatin1String("\\\\"); break;
        case '\b': r += QLatin1String("\\b"); break;
        case '\f': r += QLatin1String("\\f"); break;
        case '\n': r += QLatin1String("\\n"); break;
        case '\r': r += QLatin1String("\\r"); break;
        case '\t': r += QLatin1String("\\t"); break;
        default: r += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
        }
    }
    r.append(p + inicio, n - inicio);
    r += QLatin1Char('"');
    return r;
}

// A recursive-descent reader over the whole text.
class Leitor {
public:
    explicit Leitor(const QString& t) : m_t(t) {}

    // The outermost value must be an object, and only white space may follow it: {"a":1} x is
    // refused.
    TObjetoJSON documento()
    {
        espacos();
        if (!ha(QLatin1Char('{')))
            falhar(QStringLiteral("objeto esperado"));
        TObjetoJSON o = objeto();
        espacos();
        if (m_i != m_t.size())
            falhar(QStringLiteral("texto após o objeto"));
        return o;
    }

private:
    [[noreturn]] void falhar(const QString& motivo) const
    {
        // The position is counted from 1, while m_i counts from 0.
        throw plat::Erro(QStringLiteral("JSON inválido na posição %1: %2").arg(m_i + 1).arg(motivo));
    }
    bool ha(QChar c) const { return m_i < m_t.size() && m_t.at(m_i) == c; }
    void espacos()
    {
        while (m_i < m_t.size()
               && (m_t.at(m_i) == QLatin1Char(' ') || m_t.at(m_i) == QLatin1Char('\t') || m_t.at(m_i) == QLatin1Char('\n')
                   || m_t.at(m_i) == QLatin1Char('\r')))
            ++m_i;
    }
    void esperar(QChar c)
    {
        espacos();
        if (!ha(c))
            falhar(QStringLiteral("\"%1\" esperado").arg(c));
        ++m_i;
    }

    TObjetoJSON objeto()
    {
        esperar(QLatin1Char('{'));
        TObjetoJSON o;
        espacos();
        if (ha(QLatin1Char('}'))) {
            ++m_i;
            return o;
        }
        for (;;) {
            espacos();
            if (!ha(QLatin1Char('"')))
                falhar(QStringLiteral("chave esperada"));
            const QString chave = texto();
            esperar(QLatin1Char(':'));
            // A repeated key is not an error: AddPair replaces the earlier value, so the last one
            // read wins.
            o.AddPair(chave, valor());
            espacos();
            if (ha(QLatin1Char(','))) {
                ++m_i;
                // After a comma the loop demands another key, which is why {"a":1,} fails.
                continue;
            }
            esperar(QLatin1Char('}'));
            return o;
        }
    }

    TValorJSON lista()
    {
        esperar(QLatin1Char('['));
        std::vector<TValorJSON> l;
        espacos();
        if (ha(QLatin1Char(']'))) {
            ++m_i;
            return TValorJSON(l);
        }
        for (;;) {
            // A comma before the closing bracket fails here, since valor() finds no value in "]".
            l.push_back(valor());
            espacos();
            if (ha(QLatin1Char(','))) {
                ++m_i;
                continue;
            }
            esperar(QLatin1Char(']'));
            return TValorJSON(l);
        }
    }

    QString texto()
    {
        // The caller has already seen the quote at m_i; calling this anywhere else would skip a
        // character.
        ++m_i;  // the opening quote
        QString r;
        while (m_i < m_t.size()) {
            const QChar c = m_t.at(m_i++);
            if (c == QLatin1Char('"'))
                return r;
            if (c.unicode() < 0x20)
                falhar(QStringLiteral("caractere de controle num texto"));
            if (c != QLatin1Char('\\')) {
                r += c;
                continue;
            }
            // A backslash as the very last character leaves the loop and is reported as a text
            // without an end.
            if (m_i >= m_t.size())
                break;
            const QChar e = m_t.at(m_i++);
            switch (e.unicode()) {
            case '"': r += QLatin1Char('"'); break;
            case '\\': r += QLatin1Char('\\'); break;
            case '/': r += QLatin1Char('/'); break;
            case 'b': r += QLatin1Char('\b'); break;
            case 'f': r += QLatin1Char('\f'); break;
            case 'n': r += QLatin1Char('\n'); break;
            case 'r': r += QLatin1Char('\r'); break;
            case 't': r += QLatin1Char('\t'); break;
            case 'u': {
                bool ok = false;
                const uint u = m_t.mid(m_i, 4).toUInt(&ok, 16);
                // The length is checked too because mid() returns fewer than four characters near
                // the end of the text, and a short piece such as 41 would still convert.
                if (!ok || m_t.mid(m_i, 4).size() != 4)
                    falhar(QStringLiteral("escape \\u inválido"));
                m_i += 4;
                r += QChar(static_cast<char16_t>(u));
                break;
            }
            default:
                // Steps back so that the position reported is that of the character after the
                // backslash.
                --m_i;
                falhar(QStringLiteral("escape inválido"));
            }
        }
        falhar(QStringLiteral("texto sem fim"));
    }

    // The first character decides the kind of value; what is none of the others is tried as a
    // number.
    TValorJSON valor()
    {
        espacos();
        if (m_i >= m_t.size())
            falhar(QStringLiteral("valor esperado"));
        const QChar c = m_t.at(m_i);
        if (c == QLatin1Char('{'))
            return TValorJSON(objeto());
        if (c == QLatin1Char('['))
            return lista();
        if (c == QLatin1Char('"'))
            return TValorJSON(texto());
        // What follows the word is not looked at here: in {"a":nullx} the null is taken and
        // objeto() then fails on the x, expecting a closing brace.
        for (const char* palavra : {"null", "true", "false"}) {
            const QLatin1String p(palavra);
            if (QStringView(m_t).mid(m_i).startsWith(p)) {
                m_i += p.size();
                if (p == QLatin1String("null"))
                    return TValorJSON::Nulo();
                return TValorJSON::Logico(p == QLatin1String("true"));
            }
        }
        // Gathers every character that could belong to a number and leaves the judging to the
        // pattern, so 1-2 is refused as a whole. On refusal m_i returns to the start, so that the
        // error points at the value and not past it.
        const qsizetype inicio = m_i;
        while (m_i < m_t.size()
               && (m_t.at(m_i).isDigit() || QStringView(u"+-.eE").contains(m_t.at(m_i))))
            ++m_i;
        const QString numero = m_t.mid(inicio, m_i - inicio);
        if (!EhNumeroJSON(numero)) {
            m_i = inicio;
            falhar(QStringLiteral("valor inválido"));
        }
        return TValorJSON::NumeroDeTexto(numero);
    }

    // A reference, not a copy: the text must outlive the reader, as it does in Parse.
    const QString& m_t;
    qsizetype m_i = 0;
};

}  // namespace

TValorJSON::TValorJSON(const std::vector<TValorJSON>& lista) : m_tipo(Tipo::Lista), m_lista(lista) {}

TValorJSON::TValorJSON(const TObjetoJSON& objeto)
    : m_tipo(Tipo::Objeto), m_objeto(std::make_unique<TObjetoJSON>(objeto))
{
}

// The nested object is copied too, so no two values share one.
TValorJSON::TValorJSON(const TValorJSON& o)
    : m_tipo(o.m_tipo), m_texto(o.m_texto), m_lista(o.m_lista),
      m_objeto(o.m_objeto ? std::make_unique<TObjetoJSON>(*o.m_objeto) : nullptr)
{
}

TValorJSON& TValorJSON::operator=(const TValorJSON& o)
{
    if (this != &o) {
        // The copy is complete before the old content is released, which lets a value be assigned
        // from an element of its own list.
        TValorJSON copia(o);
        *this = std::move(copia);
    }
    return *this;
}

TValorJSON::~TValorJSON() = default;

TValorJSON TValorJSON::Logico(bool valor)
{
    TValorJSON v;
    v.m_tipo = Tipo::Logico;
    v.m_texto = valor ? QStringLiteral("true") : QStringLiteral("false");
    return v;
}

// Checked on the way in because ToJSON writes m_texto without quotes, and a bad number would spoil
// the whole document. The spelling is kept: 1.50 stays 1.50.
TValorJSON TValorJSON::NumeroDeTexto(const QString& texto)
{
    if (!EhNumeroJSON(texto))
        throw plat::Erro(QStringLiteral("Número JSON inválido: %1").arg(texto));
    TValorJSON v;
    v.m_tipo = Tipo::Numero;
    v.m_texto = texto;
    return v;
}

// Numbers and logical values give their JSON spelling; null, a list and an object give an empty
// text, so the result alone does not tell them from an empty string.
QString TValorJSON::texto() const
{
    switch (m_tipo) {
    case Tipo::Texto:
    case Tipo::Numero:
    case Tipo::Logico:
        return m_texto;
    default:
        return QString();
    }
}

// A value of another type gives the empty list, so a caller can loop without testing the type
// first.
const std::vector<TValorJSON>& TValorJSON::lista() const
{
    return m_tipo == Tipo::Lista ? m_lista : ListaVazia();
}

QString TValorJSON::ToJSON() const
{
    switch (m_tipo) {
    case Tipo::Nulo:
        return QStringLiteral("null");
    case Tipo::Texto:
        return TextoJSON(m_texto);
    case Tipo::Numero:
    case Tipo::Logico:
        return m_texto;
    case Tipo::Lista: {
        QString r = QStringLiteral("[");
        for (std::size_t i = 0; i < m_lista.size(); ++i) {
            if (i > 0)
                r += QLatin1Char(',');
            r += m_lista[i].ToJSON();
        }
        return r + QLatin1Char(']');
    }
    case Tipo::Objeto:
        return m_objeto->ToJSON();
    }
    return QString();
}

bool operator==(const TValorJSON& a, const TValorJSON& b)
{
    // Numbers are compared by spelling, so 1 and 1.0 differ, and the number 1 differs from the
    // text "1" by type.
    if (a.m_tipo != b.m_tipo || a.m_texto != b.m_texto || a.m_lista != b.m_lista)
        return false;
    if (a.m_tipo == TValorJSON::Tipo::Objeto)
        return *a.m_objeto == *b.m_objeto;
    return true;
}

// Keys stay unique and keep the place of their first insertion: setting a to 3 in {"a":1,"b":2}
// gives {"a":3,"b":2}. Returning the object allows calls to be chained.
TObjetoJSON& TObjetoJSON::AddPair(const QString& chave, const TValorJSON& valor)
{
    for (Par& p : m_pares)
        if (p.first == chave) {
            p.second = valor;
            return *this;
        }
    m_pares.emplace_back(chave, valor);
    return *this;
}

// An absent key gives nullptr, whereas a key holding null gives a pointer to a null value. The
// pointer leads into this object and must not outlive it.
const TValorJSON* TObjetoJSON::Valor(const QString& chave) const
{
    for (const Par& p : m_pares)
        if (p.first == chave)
            return &p.second;
    return nullptr;
}

QString TObjetoJSON::ToJSON() const
{
    QString r = QStringLiteral("{");
    bool primeiro = true;
    for (const Par& p : m_pares) {
        if (!primeiro)
            r += QLatin1Char(',');
        primeiro = false;
        r += TextoJSON(p.first) + QLatin1Char(':') + p.second.ToJSON();
    }
    return r + QLatin1Char('}');
}

// Returns a complete object or raises plat::Erro; a partly read one never reaches the caller.
TObjetoJSON TObjetoJSON::Parse(const QString& json)
{
    return Leitor(json).documento();
}
