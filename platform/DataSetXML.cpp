/*
 * Keeps a table of typed columns and rows in memory and reads and writes it as an XML data packet.
 * definirCampos sets the columns and empties the rows, so it comes before adicionarLinha and
 * definirValor. Values stored or searched for pass through converter, which brings them to the
 * column's type. For the file, codificar turns a cell into text and decodificar reads that text
 * back. A load fills a separate table and takes it over only once the whole packet is accepted.
 */
#include "DataSetXML.h"

#include "Abortar.h"
#include "EscapeXML.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <climits>
#include <cmath>
#include <memory>

namespace plat {

namespace {

using TipoCampo = TDataSetXML::TipoCampo;

// These names go into fieldtype and must agree with the table in tipoPorNome, or a saved packet
// would not load again.
const char* nomeTipo(TipoCampo tipo)
{
    switch (tipo) {
    case TipoCampo::Texto: return "string";
    case TipoCampo::Real: return "r8";
    case TipoCampo::Logico: return "boolean";
    case TipoCampo::DataHora: return "dateTime";
    case TipoCampo::Inteiro: return "i4";
    }
    return "string";
}

// The comparison is case-sensitive. An unknown name returns false and leaves tipo as it was, so
// the caller must not use it then.
bool tipoPorNome(const QString& nome, TipoCampo& tipo)
{
    static const struct { const char* nome; TipoCampo tipo; } tipos[] = {
        {"string", TipoCampo::Texto},     {"r8", TipoCampo::Real},   {"boolean", TipoCampo::Logico},
        {"dateTime", TipoCampo::DataHora}, {"i4", TipoCampo::Inteiro},
    };
    for (const auto& t : tipos) {
        if (nome == QLatin1String(t.nome)) {
            tipo = t.tipo;
            return true;
        }
    }
    return false;
}

// Column names become attribute names of every ROW, so they must be plain XML names.
bool nomeValido(const QString& nome)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.-]*$"));
    return re.match(nome).hasMatch();
}

bool nulo(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

// Drops what XML 1.0 cannot carry at all, not even as a character reference; otherwise one stray
// control character pasted into a setting would make the whole file unreadable.
QString semCaracteresInvalidos(const QString& s)
{
    QString r;
    r.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s.at(i).unicode();
        // A high surrogate is kept only with its low half right after it, and both are copied at
        // once. A half on its own is dropped, as it stands for no character.
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 < s.size() && QChar::isLowSurrogate(s.at(i + 1).unicode())) {
                r += s.at(i);
                r += s.at(i + 1);
                ++i;
            }
            continue;
        }
        if (QChar::isLowSurrogate(c))
            continue;
        // Tab, line feed and carriage return are the only characters below 0x20 that XML 1.0
        // allows.
        if (c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D)
            continue;
        if (c == 0xFFFE || c == 0xFFFF)
            continue;
        r += s.at(i);
    }
    return r;
}

// The first "largura" characters (code points, so a surrogate pair is never split).
QString cortar(const QString& s, int largura)
{
    // Counts a surrogate pair as one. A letter, a pair and another letter with largura 2 give the
    // letter and the pair, which is three UTF-16 units. Text no longer than largura leaves by the
    // last return, whole.
    int contados = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (contados == largura)
            return s.left(i);
        if (s.at(i).isHighSurrogate() && i + 1 < s.size())
            ++i;
        ++contados;
    }
    return s;
}

// Literal line breaks and tabs inside an attribute are turned into blanks by every reader; as
// character references they survive.
QString escaparAtributo(const QString& s)
{
    return EscaparXML(s, EscapeXML::AspasEQuebras);
}

QVariant decodificar(TipoCampo tipo, const QString& texto, bool& ok)
{
    ok = true;
    switch (tipo) {
    case TipoCampo::Texto:
        return texto;
    case TipoCampo::Real: {
        const double d = texto.toDouble(&ok);
        ok = ok && std::isfinite(d);
        return d;
    }
    case TipoCampo::Logico:
        if (texto.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
            return true;
        if (texto.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
            return false;
        ok = false;
        return {};
    case TipoCampo::DataHora: {
        // The time may be missing as a whole, which gives midnight. Its last five digits are
        // seconds and milliseconds run together: "14:05:09250" has 9250, so 9250 / 1000 = 9 s and
        // 9250 % 1000 = 250 ms.
        static const QRegularExpression re(
            QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})(?:T(\\d{2}):(\\d{2}):(\\d{5}))?$"));
        const auto m = re.match(texto);
        if (!m.hasMatch()) {
            ok = false;
            return {};
        }
        const QDate data(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        QTime hora(0, 0);
        if (m.hasCaptured(4)) {
            const int ms = m.captured(6).toInt();
            hora = QTime(m.captured(4).toInt(), m.captured(5).toInt(), ms / 1000, ms % 1000);
        }
        // The pattern checks digits only, so month 13 or hour 25 gets this far and is refused
        // here.
        ok = data.isValid() && hora.isValid();
        return ok ? QVariant(QDateTime(data, hora)) : QVariant();
    }
    case TipoCampo::Inteiro:
        return texto.toInt(&ok, 10);
    }
    ok = false;
    return {};
}

// This deleter and the next let unique_ptr release libxml2 objects by the library's own functions,
// also when carregarDados throws halfway.
struct LiberaDoc {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
struct LiberaCtxt {
    void operator()(xmlParserCtxt* c) const { xmlFreeParserCtxt(c); }
};

// Takes over a string allocated by libxml2 and frees it, so the caller must not use the pointer
// again. A null pointer, as for a missing attribute, gives an empty text.
QString textoXml(xmlChar* s)
{
    if (!s)
        return QString();
    const QString r = QString::fromUtf8(reinterpret_cast<const char*>(s));
    xmlFree(s);
    return r;
}

bool nomeElemento(const xmlNode* n, const char* nome)
{
    return n && n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, BAD_CAST nome) == 0;
}

// Looks at direct children only and returns the first match. A null pai gives null, so calls can
// be nested without a test in between.
const xmlNode* filho(const xmlNode* pai, const char* nome)
{
    for (const xmlNode* n = pai ? pai->children : nullptr; n; n = n->next) {
        if (nomeElemento(n, nome))
            return n;
    }
    return nullptr;
}

}  // namespace

// Checks the whole list before changing anything: a throw leaves the old columns and rows as they
// were.
void TDataSetXML::definirCampos(const QList<TCampo>& campos)
{
    for (qsizetype i = 0; i < campos.size(); ++i) {
        const TCampo& c = campos.at(i);
        if (!nomeValido(c.nome))
            throw Erro(QStringLiteral("Nome de campo inválido: \"%1\".").arg(c.nome));
        // A repeated name would put the same attribute twice in a ROW, which is not well-formed
        // XML. Names differing only in case count as different, as in indiceCampo.
        for (qsizetype j = 0; j < i; ++j) {
            if (campos.at(j).nome == c.nome)
                throw Erro(QStringLiteral("Campo repetido: \"%1\".").arg(c.nome));
        }
        if (c.tipo == TipoCampo::Texto && c.largura < 1)
            throw Erro(QStringLiteral("O campo \"%1\" precisa de um tamanho.").arg(c.nome));
    }
    m_campos = campos;
    for (TCampo& c : m_campos) {
        if (c.tipo != TipoCampo::Texto)
            c.largura = 0;
    }
    // A row holds one cell per column in column order, so rows made for the old columns cannot be
    // kept.
    m_linhas.clear();
}

int TDataSetXML::indiceCampo(const QString& nome) const
{
    for (qsizetype i = 0; i < m_campos.size(); ++i) {
        if (m_campos.at(i).nome == nome)
            return int(i);
    }
    return -1;
}

void TDataSetXML::verificarLinha(int linha) const
{
    if (linha < 0 || linha >= m_linhas.size())
        throw Erro(QStringLiteral("Linha %1 inexistente.").arg(linha));
}

void TDataSetXML::verificarCampo(int campo) const
{
    if (campo < 0 || campo >= m_campos.size())
        throw Erro(QStringLiteral("Campo %1 inexistente.").arg(campo));
}

QVariant TDataSetXML::valor(int linha, int campo) const
{
    verificarLinha(linha);
    verificarCampo(campo);
    return m_linhas.at(linha).at(campo);
}

QVariant TDataSetXML::valor(int linha, const QString& campo) const
{
    const int i = indiceCampo(campo);
    if (i < 0)
        throw Erro(QStringLiteral("Campo \"%1\" não encontrado.").arg(campo));
    return valor(linha, i);
}

// Brings a value to the form its column stores: QString, double, bool, QDateTime or int, with null
// kept as an invalid QVariant. Throws Erro for what the type cannot hold. The field index is not
// checked here, so callers pass one already verified.
QVariant TDataSetXML::converter(int campo, const QVariant& v, bool cortarTexto) const
{
    const TCampo& c = m_campos.at(campo);
    if (nulo(v))
        return {};
    const auto falha = [&]() {
        return Erro(QStringLiteral("Valor \"%1\" inválido para o campo \"%2\".")
                        .arg(v.toString(), c.nome));
    };
    const bool ehTexto = v.metaType().id() == QMetaType::QString;
    switch (c.tipo) {
    case TipoCampo::Texto: {
        if (!v.canConvert<QString>())
            throw falha();
        // Cleaning comes before cutting, so dropped characters do not use up the column's width.
        const QString s = semCaracteresInvalidos(v.toString());
        return cortarTexto ? cortar(s, c.largura) : s;
    }
    case TipoCampo::Real: {
        bool ok = false;
        // Text is read with a decimal point whatever the system's locale: " 1.5 " is accepted,
        // "1,5" is refused.
        const double d = ehTexto ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
        if (!ok || !std::isfinite(d))
            throw falha();
        return d;
    }
    case TipoCampo::Logico:
        if (ehTexto) {
            bool ok = false;
            // Text follows the rule of the file: TRUE or FALSE in either case. "1" or "TRUE" with
            // a blank after it is refused, as nothing is trimmed here.
            const QVariant b = decodificar(TipoCampo::Logico, v.toString(), ok);
            if (!ok)
                throw falha();
            return b;
        }
        if (!v.canConvert<bool>())
            throw falha();
        return v.toBool();
    case TipoCampo::DataHora: {
        QDateTime dt;
        if (v.metaType().id() == QMetaType::QDate)
            dt = v.toDate().startOfDay();
        else if (v.canConvert<QDateTime>())
            dt = v.toDateTime();
        else
            throw falha();
        if (!dt.isValid())
            return {};  // the null date-time is stored as null
        // The file's format has no time zone, so the value is brought to local time, the one
        // decodificar assumes when reading.
        dt = dt.toLocalTime();
        // The file gives the year exactly four digits; a year outside this range could be written
        // but not read back.
        if (dt.date().year() < 1 || dt.date().year() > 9999)
            throw falha();
        return dt;
    }
    case TipoCampo::Inteiro: {
        bool ok = false;
        qlonglong n = 0;
        if (ehTexto) {
            n = v.toString().trimmed().toLongLong(&ok, 10);
        } else if (v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float) {
            const double d = v.toDouble();
            // Only whole numbers pass: 3.0 becomes 3, and 3.5 is refused rather than rounded. The
            // bound of 4e18 stays below the limit of qlonglong, so the cast on the next line
            // cannot overflow.
            ok = std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 4e18;
            n = ok ? qlonglong(d) : 0;
        } else {
            n = v.toLongLong(&ok);
        }
        // The range is tested in 64 bits before narrowing: 2147483648 is refused instead of
        // wrapping to a negative int.
        if (!ok || n < INT_MIN || n > INT_MAX)
            throw falha();
        return int(n);
    }
    }
    throw falha();
}

void TDataSetXML::definirValor(int linha, int campo, const QVariant& v)
{
    verificarLinha(linha);
    verificarCampo(campo);
    // When converter throws, nothing is assigned and the cell keeps its earlier value.
    m_linhas[linha][campo] = converter(campo, v, true);
}

void TDataSetXML::definirValor(int linha, const QString& campo, const QVariant& v)
{
    const int i = indiceCampo(campo);
    if (i < 0)
        throw Erro(QStringLiteral("Campo \"%1\" não encontrado.").arg(campo));
    definirValor(linha, i, v);
}

int TDataSetXML::adicionarLinha()
{
    // The new row has one null cell per column, so the columns must be defined by then.
    m_linhas.append(QList<QVariant>(m_campos.size()));
    return int(m_linhas.size() - 1);
}

void TDataSetXML::excluirLinha(int linha)
{
    verificarLinha(linha);
    // The rows after this one move up by one, so an index kept from before may now point to
    // another row or past the end.
    m_linhas.removeAt(linha);
}

// Returns the first row whose cell equals the value, or -1. An unknown column throws instead,
// since that is a mistake of the caller and not a failed search.
int TDataSetXML::localizar(const QString& campo, const QVariant& v) const
{
    const int i = indiceCampo(campo);
    if (i < 0)
        throw Erro(QStringLiteral("Campo \"%1\" não encontrado.").arg(campo));
    QVariant procurado;
    try {
        // The text is not cut here: in a column of width 3, a search for "abcd" would otherwise
        // become "abc" and find a row holding that.
        procurado = converter(i, v, false);
    } catch (const Erro&) {
        return -1;  // a value the column cannot hold is in no row
    }
    for (qsizetype l = 0; l < m_linhas.size(); ++l) {
        const QVariant& atual = m_linhas.at(l).at(i);
        // A null is matched only by a null cell, so a search for null finds the first row where
        // the column has no value.
        if (nulo(procurado) ? nulo(atual) : (!nulo(atual) && atual == procurado))
            return int(l);
    }
    return -1;
}

// The counterpart of decodificar: what is written here has to be accepted there. A null gives an
// empty text, but dadosXML leaves null cells out before calling this.
QString TDataSetXML::codificar(TipoCampo tipo, const QVariant& v)
{
    if (nulo(v))
        return QString();
    switch (tipo) {
    case TipoCampo::Texto:
        return v.toString();
    case TipoCampo::Real:
        // Writes the fewest digits that read back as the same double, so 0.1 is written as "0.1"
        // and saving repeatedly does not drift.
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case TipoCampo::Logico:
        return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case TipoCampo::DataHora: {
        const QDateTime dt = v.toDateTime();
        const QDate d = dt.date();
        const QTime t = dt.time();
        // Seconds and milliseconds share the last five digits: 9 s and 250 ms give 9 * 1000 + 250
        // = 9250, written "09250". The zeros in front are needed, as decodificar expects fixed
        // widths.
        return QString::asprintf("%04d%02d%02dT%02d:%02d:%05d", d.year(), d.month(), d.day(), t.hour(),
                                 t.minute(), t.second() * 1000 + t.msec());
    }
    case TipoCampo::Inteiro:
        return QString::number(v.toInt());
    }
    return QString();
}

bool TDataSetXML::carregar(const QString& caminho)
{
    // A missing file is reported by false and leaves the table untouched, while a file that exists
    // but cannot be read throws.
    if (!QFileInfo::exists(caminho))
        return false;
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw Erro(QStringLiteral("Não foi possível ler o arquivo \"%1\": %2").arg(caminho, f.errorString()));
    const QByteArray dados = f.readAll();
    // readAll returns what it got even when a read fails, so the error state has to be asked for;
    // otherwise a truncated file would go to the parser.
    if (f.error() != QFileDevice::NoError)
        throw Erro(QStringLiteral("Não foi possível ler o arquivo \"%1\": %2").arg(caminho, f.errorString()));
    carregarDados(dados, caminho);
    return true;
}

// Checks the packet from outside in: size, syntax, DOCTYPE, columns, then rows. Each refusal is an
// Erro that names origem, or "(memória)" when there is none.
void TDataSetXML::carregarDados(const QByteArray& dados, const QString& origem)
{
    const QString nomeOrigem = origem.isEmpty() ? QStringLiteral("(memória)") : origem;
    const auto invalido = [&](const QString& motivo) {
        return Erro(QStringLiteral("O arquivo \"%1\" não é um pacote de dados XML válido: %2")
                        .arg(nomeOrigem, motivo));
    };
    // libxml2 takes the length as an int, so a larger size would not survive the cast below.
    if (dados.size() > INT_MAX)
        throw invalido(QStringLiteral("arquivo grande demais."));

    xmlInitParser();
    std::unique_ptr<xmlParserCtxt, LiberaCtxt> ctxt(xmlNewParserCtxt());
    if (!ctxt)
        throw invalido(QStringLiteral("sem memória para o analisador XML."));
    // No network, no entity substitution, no external DTD: the file is data, never a fetch.
    const int opcoes = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    // Without the recover option, a document that is not well-formed gives null rather than a
    // partial tree.
    std::unique_ptr<xmlDoc, LiberaDoc> doc(
        xmlCtxtReadMemory(ctxt.get(), dados.constData(), int(dados.size()), nullptr, nullptr, opcoes));
    if (!doc) {
        const xmlError* e = xmlCtxtGetLastError(ctxt.get());
        QString motivo = e && e->message ? QString::fromUtf8(e->message).trimmed()
                                         : QStringLiteral("erro de sintaxe");
        if (e && e->line > 0)
            motivo += QStringLiteral(" (linha %1)").arg(e->line);
        throw invalido(motivo);
    }
    // A data packet never declares a DTD; refusing one keeps entity definitions out altogether.
    if (doc->intSubset || doc->extSubset)
        throw invalido(QStringLiteral("declaração DOCTYPE não é aceita."));

    const xmlNode* raiz = xmlDocGetRootElement(doc.get());
    if (!nomeElemento(raiz, "DATAPACKET"))
        throw invalido(QStringLiteral("elemento DATAPACKET ausente."));
    const xmlNode* fields = filho(filho(raiz, "METADATA"), "FIELDS");
    if (!fields)
        throw invalido(QStringLiteral("elemento METADATA/FIELDS ausente."));

    QList<TCampo> campos;
    for (const xmlNode* n = fields->children; n; n = n->next) {
        if (!nomeElemento(n, "FIELD"))
            continue;
        xmlNode* no = const_cast<xmlNode*>(n);
        TCampo c;
        c.nome = textoXml(xmlGetNoNsProp(no, BAD_CAST "attrname"));
        const QString tipo = textoXml(xmlGetNoNsProp(no, BAD_CAST "fieldtype"));
        // A missing fieldtype reads as empty text, which matches no type and is refused here.
        if (!tipoPorNome(tipo, c.tipo))
            throw invalido(QStringLiteral("tipo \"%1\" do campo \"%2\" não suportado.").arg(tipo, c.nome));
        if (c.tipo == TipoCampo::Texto) {
            bool ok = false;
            // A missing WIDTH is an empty text and fails the conversion, so a text column never
            // gets a width by default.
            c.largura = textoXml(xmlGetNoNsProp(no, BAD_CAST "WIDTH")).toInt(&ok);
            if (!ok || c.largura < 1)
                throw invalido(QStringLiteral("campo \"%1\" sem tamanho válido.").arg(c.nome));
        }
        campos.append(c);
    }

    // Filled apart from this object: a throw at a later row leaves the current columns and rows
    // intact.
    TDataSetXML tabela;
    // definirCampos knows only the column at fault; its message is wrapped so that the user also
    // sees which file it came from.
    try {
        tabela.definirCampos(campos);
    } catch (const Erro& e) {
        throw invalido(e.mensagem());
    }

    // Counts ROW elements from 1 for the error message, while linha is the index from 0.
    int numeroLinha = 0;
    // A packet without ROWDATA is accepted and gives a table with columns and no rows.
    for (const xmlNode* n = filho(raiz, "ROWDATA") ? filho(raiz, "ROWDATA")->children : nullptr; n;
         n = n->next) {
        if (!nomeElemento(n, "ROW"))
            continue;
        ++numeroLinha;
        const int linha = tabela.adicionarLinha();
        // Goes by the attributes present, so a column with none keeps the null from
        // adicionarLinha. This mirrors dadosXML, which writes no attribute for a null.
        for (const xmlAttr* a = n->properties; a; a = a->next) {
            const int campo = tabela.indiceCampo(QString::fromUtf8(reinterpret_cast<const char*>(a->name)));
            if (campo < 0)
                continue;  // attributes of no column (such as a row state) carry nothing for us
            const QString texto = textoXml(xmlNodeListGetString(doc.get(), a->children, 1));
            bool ok = false;
            // An attribute that is present but empty is not a null: number, logical and date
            // columns refuse it.
            const QVariant v = decodificar(tabela.m_campos.at(campo).tipo, texto, ok);
            if (!ok) {
                throw invalido(QStringLiteral("valor \"%1\" inválido no campo \"%2\" da linha %3.")
                                   .arg(texto, tabela.m_campos.at(campo).nome)
                                   .arg(numeroLinha));
            }
            // A text longer than the declared WIDTH is cut here rather than refused.
            tabela.m_linhas[linha][campo] = tabela.converter(campo, v, true);
        }
    }
    *this = std::move(tabela);
}

QByteArray TDataSetXML::dadosXML() const
{
    QString s;
    s += QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");
    s += QLatin1String("<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>");
    for (const TCampo& c : m_campos) {
        s += QLatin1String("<FIELD attrname=\"") + escaparAtributo(c.nome) + QLatin1String("\" fieldtype=\"")
            + QLatin1String(nomeTipo(c.tipo)) + QLatin1Char('"');
        if (c.tipo == TipoCampo::Texto)
            s += QStringLiteral(" WIDTH=\"%1\"").arg(c.largura);
        s += QLatin1String("/>");
    }
    s += QLatin1String("</FIELDS><PARAMS/></METADATA><ROWDATA>\n");
    for (const QList<QVariant>& linha : m_linhas) {
        s += QLatin1String("<ROW");
        for (qsizetype i = 0; i < m_campos.size(); ++i) {
            // A null is stored by leaving its attribute out, which keeps it apart from a zero or
            // FALSE.
            if (nulo(linha.at(i)))
                continue;
            s += QLatin1Char(' ') + m_campos.at(i).nome + QLatin1String("=\"")
                + escaparAtributo(codificar(m_campos.at(i).tipo, linha.at(i))) + QLatin1Char('"');
        }
        s += QLatin1String("/>\n");
    }
    s += QLatin1String("</ROWDATA></DATAPACKET>\n");
    return s.toUtf8();
}

// QSaveFile writes to a temporary file and puts it in place at commit, so a failure before that
// leaves the old file as it was.
void TDataSetXML::salvar(const QString& caminho) const
{
    const QByteArray dados = dadosXML();
    QSaveFile f(caminho);
    const auto falha = [&]() {
        return Erro(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(caminho, f.errorString()));
    };
    if (!f.open(QIODevice::WriteOnly))
        throw falha();
    // These files hold a terminal's settings and its protected database password: nobody else on
    // the machine reads them, whatever the mode of the file they replace.
    if (!f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        // The error is built before cancelWriting, so its text still describes the step that
        // failed.
        const Erro e = falha();
        f.cancelWriting();
        throw e;
    }
    // A short write counts as a failure too, or a truncated packet could replace a good one.
    if (f.write(dados) != dados.size()) {
        const Erro e = falha();
        f.cancelWriting();
        throw e;
    }
    // The new content takes the file's name only here, so a commit that fails has to be reported
    // like a failed write.
    if (!f.commit())
        throw falha();
}

}  // namespace plat
