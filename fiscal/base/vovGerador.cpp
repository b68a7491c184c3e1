/*
 * Builds a document's XML text piece by piece and, when LayoutArquivoTXT holds lines, a record
 * text beside it. Groups go through wGrupo, which keeps the path of open tags and the indentation
 * level, and fields go through the wCampo forms into Campo, which turns the value into text,
 * checks its size, raises alerts, fills the TXT record and hands the content to EscreverCampo. A
 * problem found in a value becomes a line of ListaDeAlertas and the writing goes on; an unreadable
 * date text throws instead. A group must be opened before its fields, since alerts quote the open
 * path and gtCampo looks up the id left by the latest wGrupo. gtAjustarRegistros finishes the TXT
 * after the last field, and SalvarArquivo writes either text to disk.
 */
#include "vovGerador.h"

#include "vovAuxiliar.h"

#include <Abortar.h>
#include <Decimal.h>

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Campo tells this alert from the size alerts by its address, not by its text, so it must stay a
// single object.
const QString kNenhumValor = QStringLiteral("Nenhum valor informado");
const QString kConteudoInvalido = QStringLiteral("Conteúdo inválido");

// The zero date of the layouts' models: a null date-time, or 30 December 1899.
bool DataZero(const QDate& d) { return !d.isValid() || d == QDate(1899, 12, 30); }

// The value as the alerts show it between brackets.
QString TextoDoValor(const QVariant& v)
{
    // Decimal is not one of QVariant's built-in types, so toString could not be relied on to show
    // it; its own text is used instead.
    if (v.metaType() == QMetaType::fromType<plat::Decimal>())
        return v.value<plat::Decimal>().paraTexto();
    return v.toString();
}

// Accepts whole values only, whatever type carries them: 3.0 gives 3, while 2.5 gives false
// instead of being cut to 2. On false the content of n is not to be used; Campo puts 0 in its
// place.
bool ParaInteiro(const QVariant& v, long long& n)
{
    if (v.metaType() == QMetaType::fromType<plat::Decimal>()) {
        const plat::Decimal d = v.value<plat::Decimal>();
        if (d != d.arredondado(0, plat::Decimal::Arredondamento::Truncar))
            return false;
        n = d.parteInteira();
        return true;
    }
    if (v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float) {
        const double d = v.toDouble();
        // Up to 9e15 a double still holds each integer exactly (the limit is 2^53, about
        // 9.007e15), and the cast below cannot overflow. Infinities and NaN are refused first,
        // because converting them to an integer is undefined.
        if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) > 9e15)
            return false;
        n = static_cast<long long>(d);
        return true;
    }
    bool ok = false;
    const QString texto = v.toString().trimmed();
    n = texto.toLongLong(&ok);
    // A boolean's text is "true" or "false", which toLongLong refuses, so it arrives here and
    // becomes 1 or 0.
    if (!ok && v.metaType().id() == QMetaType::Bool) {
        n = v.toBool() ? 1 : 0;
        ok = true;
    }
    return ok;
}

// Absent values give an invalid date-time, which the callers treat as an empty field. A date alone
// gets midnight and a time alone gets the zero date, so DataZero sees it as having no date. Other
// types are read through their ISO text, and a text neither reading accepts, the empty one
// included, throws out of the field being written.
QDateTime ParaDataHora(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QDateTime();
    switch (v.metaType().id()) {
    case QMetaType::QDateTime:
        return v.toDateTime();
    case QMetaType::QDate:
        return QDateTime(v.toDate(), QTime(0, 0));
    case QMetaType::QTime:
        return QDateTime(QDate(1899, 12, 30), v.toTime());
    default:
        break;
    }
    const QString texto = v.toString().trimmed();
    QDateTime dt = QDateTime::fromString(texto, Qt::ISODate);
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(texto, Qt::ISODate);
        if (d.isValid())
            dt = QDateTime(d, QTime(0, 0));
    }
    if (!dt.isValid())
        throw plat::Erro(QStringLiteral("'%1' não é uma data e hora válida").arg(texto));
    return dt;
}

// The result -1 is also a test: ValorCampo::Serve uses it to know which kinds take a decimal or a
// double directly. A new decimal kind needs its places here and its case in Campo.
int Casas(TvovTipoCampo t)
{
    switch (t) {
    case tcDe2: return 2;
    case tcDe3: return 3;
    case tcDe4: return 4;
    case tcDe6: return 6;
    case tcDe10: return 10;
    default: return -1;
    }
}

// A text already long enough is returned whole, not cut. The zeros go before a sign too: "-5" at
// width 4 becomes "00-5", which DigitosInteiro reproduces.
QString ZerosAEsquerda(const QString& texto, int tamanho)
{
    return texto.size() < tamanho ? QString(tamanho - texto.size(), QLatin1Char('0')) + texto : texto;
}

// The pieces appended with one growth of the text.
void Anexar(QString& xml, std::initializer_list<QStringView> pecas)
{
    // The total is summed first so that one resize makes room for all the pieces: "<", "ide" and
    // ">" grow the text by 5 at once. No piece may be a view of xml itself, since the resize can
    // move its buffer before the copying starts.
    qsizetype total = 0;
    for (const QStringView p : pecas)
        total += p.size();
    const qsizetype inicio = xml.size();
    xml.resize(inicio + total);
    QChar* q = xml.data() + inicio;
    for (const QStringView p : pecas) {
        std::memcpy(static_cast<void*>(q), p.data(), size_t(p.size()) * sizeof(QChar));
        q += p.size();
    }
}

// trimmed() without its call for the usual text, which has no white space at either end.
const QString& Aparado(const QString& s, QString& aparado)
{
    // The result refers either to s or to the caller's buffer, so both must outlive its use. One
    // buffer serves one text at a time; Campo keeps three for that reason.
    if (s.isEmpty() || (!s.front().isSpace() && !s.back().isSpace()))
        return s;
    aparado = s.trimmed();
    return aparado;
}

// A group tag with an attribute: "=" and a quote, with at most one blank between them.
bool TemAtribuicao(const QString& tag)
{
    // Each "=" is tried in turn, so one that is not followed by a quote does not end the search.
    // Both versao="4.00" and versao= "4.00" count, but two blanks before the quote do not.
    const qsizetype n = tag.size();
    for (qsizetype i = tag.indexOf(QLatin1Char('=')); i >= 0; i = tag.indexOf(QLatin1Char('='), i + 1)) {
        if (i + 1 < n && tag.at(i + 1) == QLatin1Char('"'))
            return true;
        if (i + 2 < n && tag.at(i + 1) == QLatin1Char(' ') && tag.at(i + 2) == QLatin1Char('"'))
            return true;
    }
    return false;
}

}  // namespace

// Tells whether the tag begins with an item of the "|"-separated list. This is a prefix match with
// letter case respected: the item "det" also covers "detPag". An empty list matches nothing.
bool TGerador::ListaDeTags::Contem(QStringView tag, const QString& lista)
{
    if (lista.isEmpty())
        return false;
    // The list is parsed again only when it changed; comparing it is one pass over shared data.
    const bool mesma = m_lida && lista.size() == m_lista.size() && (lista.constData() == m_lista.constData() || lista == m_lista);
    if (!mesma) {
        // The items are views into m_lista, so the copy is taken before the split and must not
        // change unless the items are made again. Sharing the caller's buffer also makes the next
        // comparison a pointer test for as long as the caller leaves its list alone.
        m_lista = lista;
        m_itens.clear();
        for (const QStringView item : QStringView(m_lista).split(u'|', Qt::SkipEmptyParts))
            m_itens.push_back(item);
        m_lida = true;
    }
    for (const QStringView item : m_itens) {
        // The items are not empty: their first character tells most of them apart.
        if (item.size() <= tag.size() && item.front() == tag.front()
            && std::memcmp(item.data(), tag.data(), size_t(item.size()) * sizeof(QChar)) == 0)
            return true;
    }
    return false;
}

namespace {

// ArquivoFormatoTXT keeps its records apart with CR, as the layout lines were appended.
QStringList LinhasTXT(const QString& texto) { return texto.split(QLatin1Char('\r')); }

}  // namespace

// The character after the name is part of the match, so that "emi" does not stop at "<emit>".
// Looking for "ide" followed by ">" in "<infNFe><ide>" gives 8; -1 means the name is not in the
// path in that form.
qsizetype TGerador::PosicaoNoNivel(QStringView nome, QChar depois) const
{
    // The first "<" + nome + depois of the path, found without building it.
    const QChar* const p = TagNivel.constData();
    const qsizetype n = TagNivel.size();
    const qsizetype k = nome.size();
    // The bound i + k + 1 < n keeps both the character read after the name and the compared name
    // inside the path.
    for (qsizetype i = TagNivel.indexOf(QLatin1Char('<')); i >= 0 && i + k + 1 < n; i = TagNivel.indexOf(QLatin1Char('<'), i + 1)) {
        if (p[i + 1 + k] == depois && std::memcmp(p + i + 1, nome.data(), size_t(k) * sizeof(QChar)) == 0)
            return i;
    }
    return -1;
}

QString TGerador::Recuo() const
{
    // A level below zero, left by more closings than openings, gives no indentation instead of a
    // negative length.
    return QString(std::max(0, Opcoes.TamanhoIdentacao * Opcoes.NivelIdentacao), QLatin1Char(' '));
}

// Opens a group, or closes it when TAG begins with "/". The path and the indentation level are
// kept up even under SomenteValidar, because the alerts of a validation-only run still show the
// path; only the XML and TXT texts are left alone.
void TGerador::wGrupo(const QString& TAG, const QString& ID, bool Identar)
{
    const bool escrever = !Opcoes.SomenteValidar;
    if (escrever) {
        // Comes before gtCampo because it sets IDNivel and appends the group's records, the place
        // where the attribute below is then written.
        gtNivel(ID);
        if (!LayoutArquivoTXT.isEmpty() && TemAtribuicao(TAG)) {
            // Only the first attribute reaches the TXT: infNFe versao="4.00" Id="X" gives the
            // field versao with the content 4.00. The positions are checked for order before the
            // cuts, so a tag with a missing blank or quote is passed over.
            const qsizetype branco = TAG.indexOf(QLatin1Char(' '));
            const qsizetype igual = TAG.indexOf(QLatin1Char('='));
            const qsizetype aspa1 = TAG.indexOf(QLatin1Char('"'));
            const qsizetype aspa2 = TAG.indexOf(QLatin1Char('"'), aspa1 + 1);
            if (branco >= 0 && igual > branco && aspa2 > aspa1)
                gtCampo(TAG.mid(branco + 1, igual - branco - 1), TAG.mid(aspa1 + 1, aspa2 - aspa1 - 1));
        }
    }

    const bool fechamento = TAG.startsWith(QLatin1Char('/'));
    if (!m_ignorarNivel.Contem(TAG, IgnorarTagNivel)) {
        if (!fechamento) {
            Anexar(TagNivel, {u"<", TAG, u">"});
        } else {
            const QStringView nome = QStringView(TAG).mid(1);
            // Closing a tag whose name begins with "det" cuts the path at the first "<det" and
            // drops everything after it, attributes included: <infNFe><det nItem="1"> goes back to
            // <infNFe>.
            if (nome.startsWith(QLatin1String("det"))) {
                const qsizetype i = TagNivel.indexOf(QStringView(u"<det"));
                if (i >= 0)
                    TagNivel.truncate(i);
            } else {
                // A plain tag takes its name plus the two brackets, 5 characters for <ide>. If it
                // is not found that way, it is sought with a blank after the name and removed up
                // to its ">", so </infNFe> also takes out <infNFe versao="4.00">. A name in
                // neither form leaves the path as it is.
                qsizetype i = PosicaoNoNivel(nome, QLatin1Char('>'));
                qsizetype tamanho = nome.size() + 2;
                if (i < 0) {
                    // A group opened with attributes stands in the path with them.
                    i = PosicaoNoNivel(nome, QLatin1Char(' '));
                    const qsizetype fim = i < 0 ? -1 : TagNivel.indexOf(QLatin1Char('>'), i);
                    tamanho = fim < 0 ? 0 : fim - i + 1;
                }
                if (i >= 0 && tamanho > 0)
                    TagNivel.remove(i, tamanho);
            }
        }
    }

    // A group of the ignore list stands at its parent's level with its content, opening and closing
    // alike, so the level comes back to where it was once the group is closed.
    const bool semRecuo = m_ignorarIdentacao.Contem(fechamento ? QStringView(TAG).mid(1) : QStringView(TAG), IgnorarTagIdentacao);
    // The level falls before a closing tag is written and rises after an opening one, so both
    // stand in the same column: a group opened at level 1 has its content at 2 and closes at 1.
    if (fechamento && Identar && !semRecuo)
        --Opcoes.NivelIdentacao;

    if (escrever) {
        if (Opcoes.IdentarXML)
            ArquivoFormatoXML += Recuo();
        Anexar(ArquivoFormatoXML, {u"<", TAG, Opcoes.IdentarXML ? QStringView(u">\r\n") : QStringView(u">")});
    }

    if (!fechamento && Identar && !semRecuo)
        ++Opcoes.NivelIdentacao;
}

// One field value in the form the caller had it, so that common types need no QVariant. At most
// one pointer is set, and with none set the value is inteiro. The pointers own nothing and are
// valid only during the call that made them.
struct TGerador::ValorCampo {
    const QVariant* variante = nullptr;
    const QString* texto = nullptr;
    const plat::Decimal* decimal = nullptr;
    const double* real = nullptr;
    long long inteiro = 0;

    // Whether the kind is one the typed form serves itself; any other goes through its QVariant.
    bool Serve(TvovTipoCampo tipo) const;
    // The QVariant a call of the QVariant form would have been given.
    QVariant Variante() const
    {
        if (texto)
            return QVariant(*texto);
        if (decimal)
            return QVariant::fromValue(*decimal);
        if (real)
            return QVariant(*real);
        // Only the int form of wCampo fills inteiro as a value of its own, so the narrowing loses
        // nothing.
        return QVariant(static_cast<int>(inteiro));
    }

    // As the alerts show it between brackets, which for the typed forms is what their QVariant shows.
    QString Texto() const
    {
        if (variante)
            return TextoDoValor(*variante);
        if (texto)
            return *texto;
        if (decimal)
            return decimal->paraTexto();
        if (real)
            return QVariant(*real).toString();
        return QString::number(inteiro);
    }
};

namespace {

// The kinds a plain text can serve without conversion. A text given for a number, date or boolean
// kind takes the QVariant way, where it is parsed.
bool TipoDeTexto(TvovTipoCampo t) { return t == tcStr || t == tcStrOrig || t == tcEsp || t == tcNumStr; }

}  // namespace

// Campo relies on this answer to read pointers without testing them: the date, time and boolean
// kinds are accepted from a QVariant alone, so variante is set there. Accepting another form here
// requires handling it in that kind's case.
bool TGerador::ValorCampo::Serve(TvovTipoCampo tipo) const
{
    if (variante)
        return true;
    if (texto)
        return TipoDeTexto(tipo);
    if (decimal || real)
        return Casas(tipo) >= 0;
    return tipo == tcInt;
}

namespace {

// The decimal's digits as paraTexto writes them, into `q` (room for 64), for a mantissa that fits 64
// bits; nullptr for a larger one.
char16_t* DigitosDecimal(const plat::Decimal& d, char16_t* q)
{
    const plat::Int128 m = d.mantissa();
    const bool negativo = m < 0;
    // The test is made in 128 bits, on both sides of zero, before the narrowing; a larger mantissa
    // makes the caller fall back on paraTexto.
    const plat::Int128 limite = plat::Int128(std::numeric_limits<unsigned long long>::max());
    if (m > limite || m < -limite)
        return nullptr;
    unsigned long long v = static_cast<unsigned long long>(negativo ? -m : m);
    const int escala = d.escala();
    // Digits come out last first: mantissa 105 with scale 2 is stored as 5, 0, 1 and written back
    // as 1.05. A mantissa of 5 is filled with zeros to 5, 0, 0 and gives 0.05. The buffer bounds
    // the scale at 47, well above the ten places Campo asks for.
    char16_t inverso[48];
    int n = 0;
    do {
        inverso[n++] = char16_t(u'0' + v % 10);
        v /= 10;
    } while (v != 0);
    // At least one digit before the point.
    while (n <= escala)
        inverso[n++] = u'0';
    if (negativo)
        *q++ = u'-';
    for (int i = n - 1; i >= 0; --i) {
        *q++ = inverso[i];
        if (i == escala && escala > 0)
            *q++ = u'.';
    }
    return q;
}

// The integer's digits, left-padded with zeros to `tamanho`, as QString::number and ZerosAEsquerda
// make them, into `q` (room for 24 + tamanho).
char16_t* DigitosInteiro(long long n, int tamanho, char16_t* q)
{
    char16_t inverso[24];
    int k = 0;
    // Subtracting in unsigned arithmetic gives the magnitude of the lowest long long too, whose
    // plain negation would overflow.
    unsigned long long v = n < 0 ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
    do {
        inverso[k++] = char16_t(u'0' + v % 10);
        v /= 10;
    } while (v != 0);
    // The sign counts in the width, so -5 at width 4 takes two zeros and becomes 00-5.
    const int total = k + (n < 0 ? 1 : 0);
    for (int i = total; i < tamanho; ++i)
        *q++ = u'0';
    if (n < 0)
        *q++ = u'-';
    while (k > 0)
        *q++ = inverso[--k];
    return q;
}

}  // namespace

// This form and the four after it only wrap the argument for Campo. Passing its address is enough,
// because Campo has finished with the value when it returns.
void TGerador::wCampo(TvovTipoCampo Tipo, const QString& ID, const QString& TAG, int min, int max, int ocorrencias,
                      const QVariant& valor, const QString& Descricao, bool ParseTextoXML, const QString& Atributo)
{
    Campo(Tipo, ID, TAG, min, max, ocorrencias, ValorCampo{.variante = &valor}, Descricao, ParseTextoXML, Atributo);
}

void TGerador::wCampo(TvovTipoCampo Tipo, const QString& ID, const QString& TAG, int min, int max, int ocorrencias,
                      const QString& valor, const QString& Descricao, bool ParseTextoXML, const QString& Atributo)
{
    Campo(Tipo, ID, TAG, min, max, ocorrencias, ValorCampo{.texto = &valor}, Descricao, ParseTextoXML, Atributo);
}

void TGerador::wCampo(TvovTipoCampo Tipo, const QString& ID, const QString& TAG, int min, int max, int ocorrencias,
                      int valor, const QString& Descricao, bool ParseTextoXML, const QString& Atributo)
{
    Campo(Tipo, ID, TAG, min, max, ocorrencias, ValorCampo{.inteiro = valor}, Descricao, ParseTextoXML, Atributo);
}

void TGerador::wCampo(TvovTipoCampo Tipo, const QString& ID, const QString& TAG, int min, int max, int ocorrencias,
                      const plat::Decimal& valor, const QString& Descricao, bool ParseTextoXML, const QString& Atributo)
{
    Campo(Tipo, ID, TAG, min, max, ocorrencias, ValorCampo{.decimal = &valor}, Descricao, ParseTextoXML, Atributo);
}

void TGerador::wCampo(TvovTipoCampo Tipo, const QString& ID, const QString& TAG, int min, int max, int ocorrencias,
                      double valor, const QString& Descricao, bool ParseTextoXML, const QString& Atributo)
{
    Campo(Tipo, ID, TAG, min, max, ocorrencias, ValorCampo{.real = &valor}, Descricao, ParseTextoXML, Atributo);
}

// Turns the value into content by kind and decides whether it counts as empty, then raises the
// size alerts, fills the TXT and writes the element, in that order. The content is a view of
// texto, of numero or of another local, so those must live until EscreverCampo returns.
void TGerador::Campo(TvovTipoCampo Tipo, const QString& ID, const QString& TAG, int min, int max, int ocorrencias,
                     const ValorCampo& valor, const QString& Descricao, bool ParseTextoXML, const QString& Atributo)
{
    // A kind the typed value cannot serve starts over with the QVariant it stands for. Serve
    // accepts a QVariant for each kind, so this happens once at most.
    if (!valor.Serve(Tipo)) {
        const QVariant variante = valor.Variante();
        Campo(Tipo, ID, TAG, min, max, ocorrencias, ValorCampo{.variante = &variante}, Descricao, ParseTextoXML, Atributo);
        return;
    }
    QString aparados[3];
    const QString& tag = Aparado(TAG, aparados[1]);
    // The id and the description are for the alerts alone.
    const auto id = [&]() -> const QString& { return Aparado(ID, aparados[0]); };
    int nMin = min;
    int nMax = max;
    // With 0 an empty value leaves the element out. Only the exact value 1 makes an empty value
    // raise an alert.
    const bool opcional = ocorrencias == 0;

    // Numbers are made in `numero`; other contents in `texto`. `filtrar` is false for the contents
    // the text filter hands back unchanged (digits, a sign and a point).
    QString texto;
    // An integer takes at most 64 padded places plus 24. A decimal has its digits from position
    // 32, with the first 32 places kept for zeros put in front.
    char16_t numero[96];
    QStringView conteudo;
    bool filtrar = ParseTextoXML;
    bool vazio = false;
    const auto invalido = [&] { wAlerta(id(), tag, Descricao, kConteudoInvalido + QStringLiteral(" [") + valor.Texto() + QLatin1Char(']')); };

    switch (Tipo) {
    case tcStr:
        // Emptiness is judged after trimming here, so a text of blanks is empty. The tcStrOrig
        // case keeps its blanks and counts the same text as a value.
        texto = valor.Texto();
        // Looked at through a const view: the text is the model's, shared, and must not be copied.
        if (!texto.isEmpty() && (std::as_const(texto).front().isSpace() || std::as_const(texto).back().isSpace()))
            texto = texto.trimmed();
        vazio = texto.isEmpty();
        conteudo = texto;
        break;
    case tcStrOrig:
        texto = valor.Texto();
        vazio = texto.isEmpty();
        conteudo = texto;
        break;
    case tcInt: {
        long long n = valor.inteiro;
        // A value that is no whole number is reported with its original text and goes on as 0.
        if (valor.variante && !ParaInteiro(*valor.variante, n)) {
            n = 0;
            invalido();
        }
        if (nMin <= 64) {
            conteudo = QStringView(numero, DigitosInteiro(n, nMin, numero) - numero);
            filtrar = false;
        } else {
            texto = ZerosAEsquerda(QString::number(n), nMin);
            conteudo = texto;
        }
        // Zero means "not given" only in an optional field. A required zero is written, padded to
        // the minimum: 000 for a minimum of 3.
        vazio = n == 0 && opcional;
        break;
    }
    case tcDe2:
    case tcDe3:
    case tcDe4:
    case tcDe6:
    case tcDe10: {
        const int casas = Casas(Tipo);
        // The limits count digits only, so the point gets a place of its own: a maximum of 15 with
        // two decimals lets through 13 integer digits, the point and 2 decimals. The point is not
        // counted when decimals may be suppressed.
        if (!Opcoes.SuprimirDecimais) {
            ++nMin;
            ++nMax;
        }
        plat::Decimal d;
        if (valor.decimal) {
            d = *valor.decimal;
        } else if (valor.real) {
            // Decimal::deVariant's reading of a double, without the QVariant and its text.
            char bruto[64];
            char16_t largo[64];
            // The shortest text that reads back as the same double is what gets rounded. So 1.005
            // at two places rounds up to 1.01, although the binary value lies slightly below
            // 1.005.
            const auto r = std::to_chars(bruto, bruto + sizeof bruto, *valor.real);
            bool ok = r.ec == std::errc();
            const qsizetype n = ok ? r.ptr - bruto : 0;
            for (qsizetype i = 0; i < n; ++i)
                largo[i] = char16_t(static_cast<unsigned char>(bruto[i]));
            d = ok ? plat::Decimal::deTexto(QStringView(largo, n), &ok) : plat::Decimal();
            if (!ok) {
                d = plat::Decimal();
                invalido();
            }
        } else {
            const QVariant& v = *valor.variante;
            // An absent value and a boolean are refused before the conversion; they are reported
            // and count as zero.
            bool ok = v.isValid() && !v.isNull() && v.metaType().id() != QMetaType::Bool;
            d = ok ? plat::Decimal::deVariant(v, &ok) : plat::Decimal();
            if (!ok) {
                d = plat::Decimal();
                invalido();
            }
        }
        const plat::Decimal inteiro = Opcoes.SuprimirDecimais ? d.arredondado(0, plat::Decimal::Arredondamento::Truncar) : plat::Decimal();
        char16_t* fim = nullptr;
        // Only a whole value loses its decimals: 10.00 is written as 10, but 10.50 keeps all the
        // places of its kind.
        if (Opcoes.SuprimirDecimais && d == inteiro) {
            texto = inteiro.paraTexto();
        } else {
            const plat::Decimal arredondado = d.escala() == casas ? d : d.arredondado(casas, plat::Decimal::Arredondamento::MeioParaCima);
            // The quick way needs the point as separator and a minimum that fits the 32 places
            // kept for zeros. Otherwise, or when the mantissa is too large, the text is made by
            // paraTexto and the separator is exchanged afterwards.
            if (Opcoes.DecimalChar == QLatin1Char('.') && nMin <= 32)
                fim = DigitosDecimal(arredondado, numero + 32);
            if (!fim) {
                texto = arredondado.paraTexto();
                if (Opcoes.DecimalChar != QLatin1Char('.'))
                    texto.replace(QLatin1Char('.'), Opcoes.DecimalChar);
            }
        }
        if (fim) {
            // Padded in front of the digits, which stand from numero + 32.
            char16_t* inicio = numero + 32;
            while (fim - inicio < nMin)
                *--inicio = u'0';
            conteudo = QStringView(inicio, fim - inicio);
            filtrar = false;
        } else {
            texto = ZerosAEsquerda(texto, nMin);
            conteudo = texto;
        }
        // The value is tested as it was before rounding: an optional 0.001 at two places is not
        // empty and is written as 0.00.
        vazio = d.ehZero() && opcional;
        break;
    }
    case tcDat:
    case tcDatHor:
    case tcDatCFe:
    case tcDatVcto:
    case tcDatHorCFe: {
        const QDateTime dt = ParaDataHora(*valor.variante);
        // A zero date is empty whether or not the field is required; ocorrencias then decides
        // between leaving it out and raising an alert.
        vazio = DataZero(dt.date());
        if (!vazio) {
            static const char* const formatos[] = {"yyyy-MM-dd", "yyyy-MM-dd'T'HH:mm:ss", "yyyyMMdd", "dd/MM/yyyy", "yyyyMMddHHmmss"};
            // The index follows the order of formatos, with tcDatHorCFe as the remaining case.
            // Entries of the two must be changed together.
            const int i = Tipo == tcDat ? 0 : Tipo == tcDatHor ? 1 : Tipo == tcDatCFe ? 2 : Tipo == tcDatVcto ? 3 : 4;
            texto = dt.toString(QString::fromLatin1(formatos[i]));
        }
        conteudo = texto;
        break;
    }
    case tcHor:
    case tcHorCFe: {
        const QDateTime dt = ParaDataHora(*valor.variante);
        const QTime t = dt.isValid() ? dt.time() : QTime(0, 0);
        // Midnight cannot be told from a time not given: 00:00:00 is left out of an optional field
        // and raises an alert in a required one that has a minimum.
        vazio = t.hour() == 0 && t.minute() == 0 && t.second() == 0;
        if (!vazio)
            texto = t.toString(Tipo == tcHor ? QStringLiteral("HH:mm:ss") : QStringLiteral("HHmmss"));
        conteudo = texto;
        break;
    }
    case tcEsp: {
        const QString bruto = valor.variante ? valor.variante->toString() : *valor.texto;
        texto = bruto.trimmed();
        vazio = bruto.isEmpty();
        // The alert does not stop the field: the text that failed the test is still written.
        if (!TextoNumerico(texto))
            wAlerta(id(), tag, Descricao, kConteudoInvalido);
        conteudo = texto;
        break;
    }
    // vazio stays false here, so an optional field is written with "false" instead of being left
    // out.
    case tcBoolStr:
        texto = valor.variante->toBool() ? QStringLiteral("true") : QStringLiteral("false");
        conteudo = texto;
        break;
    case tcNumStr:
        texto = valor.Texto().trimmed();
        vazio = texto.isEmpty();
        // Padded as text, so leading zeros survive and length is not bound to a number type: "7"
        // with a minimum of 3 gives 007. An empty text is not padded, or it would pass for a
        // number made of zeros.
        if (!vazio)
            texto = ZerosAEsquerda(texto, nMin);
        conteudo = texto;
        break;
    }

    const qsizetype tamanho = conteudo.size();
    const QString* alerta = nullptr;
    static const QString kMenor = QStringLiteral("Tamanho menor que o mínimo permitido");
    static const QString kMaior = QStringLiteral("Tamanho maior que o máximo permitido");
    // One alert at most comes out of the size checks, and the maximum, tested last, replaces the
    // others. A required empty field with a minimum of 0 raises none, which wCampoCNPJCPF has to
    // make up for.
    if (ocorrencias == 1 && vazio && nMin > 0)
        alerta = &kNenhumValor;
    else if (tamanho < nMin && tamanho > 0)
        alerta = &kMenor;
    if (tamanho > nMax)
        alerta = &kMaior;
    if (alerta) {
        if (alerta != &kNenhumValor && !vazio)
            wAlerta(id(), tag, Descricao, *alerta + QStringLiteral(" [") + valor.Texto() + QLatin1Char(']'));
        else
            wAlerta(id(), tag, Descricao, *alerta);
    }

    // Everything that can raise an alert lies above this point, so a validation-only run reports
    // the same alerts without touching either text.
    if (Opcoes.SomenteValidar)
        return;
    // Runs before an empty optional field is dropped from the XML: the TXT record still needs its
    // marker replaced, by nothing, to keep its columns in place.
    if (!LayoutArquivoTXT.isEmpty())
        gtCampo(tag, vazio ? QString() : conteudo.toString());

    if (opcional && vazio)
        return;
    EscreverCampo(tag, Aparado(Atributo, aparados[2]), conteudo, vazio, filtrar);
}

// Writes one element, short or full, at the end of the document. With filtrar false the content is
// copied as it is, so the caller must know that it needs no escaping.
void TGerador::EscreverCampo(QStringView tag, QStringView atributo, QStringView conteudo, bool vazio, bool filtrar)
{
    // Written straight into the document: a field is the writer's most frequent piece. The text is
    // made long enough for the element with every character of its content escaped, written in
    // place and cut back to what was written.
    QString& xml = ArquivoFormatoXML;
    if (Opcoes.IdentarXML)
        xml += Recuo();
    const qsizetype inicio = xml.size();
    // Exact but for a filtered content, which takes at most six characters for each of its own.
    const qsizetype marcas = atributo.isEmpty() ? 0 : atributo.size() + 1;
    // For the tag cUF with 35 unfiltered this is 6 + 5 + 2 = 13, the length of <cUF>35</cUF>. Six
    // is the length of the longest escape, &quot;. Writing a longer one would pass the end of the
    // reserved room.
    const qsizetype maximo = vazio && Opcoes.TagVaziaNoFormatoResumido
                                 ? tag.size() + marcas + 3
                                 : 2 * tag.size() + marcas + 5 + (vazio ? 0 : (filtrar ? 6 : 1) * conteudo.size());
    xml.resize(inicio + maximo);
    char16_t* const comeco = reinterpret_cast<char16_t*>(xml.data()) + inicio;
    char16_t* q = comeco;
    // q is captured by reference, so the pieces written after the buffer has been replaced go to
    // its new place.
    const auto pedaco = [&q](QStringView p) {
        std::memcpy(q, p.utf16(), size_t(p.size()) * sizeof(char16_t));
        q += p.size();
    };
    *q++ = u'<';
    pedaco(tag);
    if (!atributo.isEmpty()) {
        *q++ = u' ';
        pedaco(atributo);
    }
    if (vazio && Opcoes.TagVaziaNoFormatoResumido) {
        *q++ = u'/';
        *q++ = u'>';
    } else {
        *q++ = u'>';
        if (!vazio) {
            if (!filtrar) {
                pedaco(conteudo);
            } else if (char16_t* fim = EscreverTextoXMLLatin1(q, Opcoes.RetirarEspacos, conteudo, Opcoes.RetirarAcentos)) {
                q = fim;
            } else {
                // A null result from EscreverTextoXMLLatin1 leaves q where it was, so the general
                // filter's text starts at the content's first position.
                static const QString kSeparador = QStringLiteral(";");
                const QString tratado =
                    TratarTextoXML(Opcoes.RetirarEspacos, conteudo.toString(), Opcoes.RetirarAcentos, true, kSeparador);
                // The general filter's text is not bound to six characters for each of the
                // content's (an accent removed may leave two letters): the room is made again if
                // it must.
                const qsizetype escrito = q - comeco;
                // What is still to be written: the text, the closing tag's name and its three
                // marks. After this resize comeco may point to a released buffer, so only q is
                // used from here on.
                const qsizetype resto = tratado.size() + tag.size() + 3;
                if (escrito + resto > maximo) {
                    xml.resize(inicio + escrito + resto);
                    q = reinterpret_cast<char16_t*>(xml.data()) + inicio + escrito;
                }
                pedaco(tratado);
            }
        }
        *q++ = u'<';
        *q++ = u'/';
        pedaco(tag);
        *q++ = u'>';
    }
    // The length is taken from the buffer as it is now. Two filtered characters reserve 12 places
    // and usually fill 2, and the unused tail must not stay in the document.
    const qsizetype fim = q - reinterpret_cast<const char16_t*>(xml.constData());
    if (fim != xml.size())
        xml.truncate(fim);
    if (Opcoes.IdentarXML)
        xml += QLatin1String("\r\n");
}

// Chooses the element by the number of digits: 1 to 11 go as CPF under ID2, and more than 11, or
// none, as CNPJ under ID1. An invalid number is written all the same, with an alert.
void TGerador::wCampoCNPJCPF(const QString& ID1, const QString& ID2, const QString& CNPJCPF, bool obrigatorio,
                             bool PreencheZeros)
{
    QString numero = SoDigitos(CNPJCPF);
    const int ocorrencias = obrigatorio ? 1 : 0;
    if (numero.isEmpty() || numero.size() > 11) {
        // Padding only numbers that have digits: fourteen zeros would pass for a number given.
        if (PreencheZeros && !numero.isEmpty() && numero.size() != 14)
            numero = numero.size() > 14 ? numero.left(14) : numero.rightJustified(14, QLatin1Char('0'));
        wCampo(tcStr, ID1, QStringLiteral("CNPJ"), 0, 14, ocorrencias, numero);
        // The field was written with a minimum of 0, for which Campo does not report a missing
        // value, so that alert is raised here.
        if (numero.isEmpty() && obrigatorio)
            wAlerta(ID1, QStringLiteral("CNPJ"), QStringLiteral("CNPJ"), kNenhumValor);
        else if (!numero.isEmpty() && !CNPJEhValido(numero))
            wAlerta(ID1, QStringLiteral("CNPJ"), QStringLiteral("CNPJ"), kConteudoInvalido);
    } else {
        if (PreencheZeros && numero.size() != 11)
            numero = numero.rightJustified(11, QLatin1Char('0'));
        wCampo(tcStr, ID2, QStringLiteral("CPF"), 0, 11, ocorrencias, numero);
        if (!CPFEhValido(numero))
            wAlerta(ID2, QStringLiteral("CPF"), QStringLiteral("CPF"), kConteudoInvalido);
    }
    // Reached by numbers of irregular length, such as 9 digits without PreencheZeros. It comes in
    // addition to the alerts above and carries both ids.
    if (numero.size() != 0 && numero.size() != 11 && numero.size() != 14)
        wAlerta(ID1 + QLatin1Char('-') + ID2, QStringLiteral("CNPJ-CPF"), QStringLiteral("CNPJ/CPF"), kConteudoInvalido);
}

// For a country code other than 1058 the number given is ignored and an empty CNPJ element is
// written. That call uses a minimum of 0, so no alert comes of it, and one occurrence, so the
// element is not dropped.
void TGerador::wCampoCNPJ(const QString& ID, const QString& CNPJ, int cPais, bool obrigatorio)
{
    if (cPais != 1058) {
        wCampo(tcStr, ID, QStringLiteral("CNPJ"), 0, 0, 1, QString());
        return;
    }
    const QString numero = SoDigitos(CNPJ);
    wCampo(tcEsp, ID, QStringLiteral("CNPJ"), 14, 14, obrigatorio ? 1 : 0, numero, QStringLiteral("CNPJ(MF)"));
    // Checked apart from the size, which the call above has already reported, and whatever
    // obrigatorio says.
    if (!CNPJEhValido(numero))
        wAlerta(ID, QStringLiteral("CNPJ"), QStringLiteral("CNPJ(MF)"), kConteudoInvalido);
}

// Follows the same rules as wCampoCNPJ, with 11 digits in place of 14.
void TGerador::wCampoCPF(const QString& ID, const QString& CPF, int cPais, bool obrigatorio)
{
    if (cPais != 1058) {
        wCampo(tcStr, ID, QStringLiteral("CPF"), 0, 0, 1, QString());
        return;
    }
    const QString numero = SoDigitos(CPF);
    wCampo(tcEsp, ID, QStringLiteral("CPF"), 11, 11, obrigatorio ? 1 : 0, numero, QStringLiteral("CPF"));
    if (!CPFEhValido(numero))
        wAlerta(ID, QStringLiteral("CPF"), QStringLiteral("CPF"), kConteudoInvalido);
}

// Fills the placeholders of FormatoAlerta and appends the line; a blank message adds nothing. The
// path shown is the one open at the moment of the call, so a group's alerts must be raised before
// it is closed.
void TGerador::wAlerta(const QString& ID, const QString& TAG, const QString& Descricao, const QString& Alerta)
{
    if (Alerta.trimmed().isEmpty())
        return;
    QString linha = Opcoes.FormatoAlerta;
    // The replacements run one after another over the same line, so a placeholder that stands
    // inside an inserted text is itself replaced by a later step.
    linha.replace(QLatin1String("%TAGNIVEL%"), TagNivel);
    linha.replace(QLatin1String("%TAG%"), TAG);
    linha.replace(QLatin1String("%ID%"), ID);
    linha.replace(QLatin1String("%MSG%"), Alerta);
    linha.replace(QLatin1String("%DESCRICAO%"), Descricao.trimmed());
    ListaDeAlertas.append(linha);
}

// Appends the text as it is, without escaping, indentation or any change to the path or the TXT.
// The caller answers for its being well formed.
void TGerador::wTexto(const QString& Texto)
{
    if (!Opcoes.SomenteValidar)
        ArquivoFormatoXML += Texto;
}

void TGerador::wGrupoNFSe(const QString& TAG, const QString& ID, bool Identar)
{
    // The prefix goes after the slash: with the prefix "ns:" the tag "/Rps" becomes "/ns:Rps".
    // wGrupo sees the prefixed name, so the ignore lists must hold the prefix as well.
    if (TAG.startsWith(QLatin1Char('/')))
        wGrupo(QLatin1Char('/') + Prefixo + TAG.mid(1), ID, Identar);
    else
        wGrupo(Prefixo + TAG, ID, Identar);
}

void TGerador::wCampoNFSe(TvovTipoCampo Tipo, const QString& ID, const QString& TAG, int min, int max, int ocorrencias,
                          const QVariant& valor, const QString& Descricao, bool ParseTextoXML, const QString& Atributo)
{
    // Trimmed before the prefix is joined, because a leading blank would otherwise end up inside
    // the name, where Campo's trimming does not reach.
    wCampo(Tipo, ID, Prefixo + TAG.trimmed(), min, max, ocorrencias, valor, Descricao, ParseTextoXML, Atributo);
}

// Makes ID the current group and appends a fresh copy of its layout lines, with their markers, for
// gtCampo to fill. An empty ID, or a run without a layout, only changes IDNivel.
void TGerador::gtNivel(const QString& ID)
{
    // The layout ids are upper case already: shared as they are instead of converted.
    const bool maiusculo = std::none_of(ID.cbegin(), ID.cend(), [](QChar c) { return c.unicode() >= 0x80 || (c >= u'a' && c <= u'z'); });
    IDNivel = maiusculo ? ID : ID.toUpper();
    if (LayoutArquivoTXT.isEmpty() || ID.isEmpty())
        return;
    // The document writers empty the text before they start: the places kept are of another text.
    if (ArquivoFormatoTXT.size() != m_tamanhoTXT)
        m_gruposTXT.clear();
    const qsizetype inicio = ArquivoFormatoTXT.size();
    const QString marca = QLatin1Char('<') + ID + QLatin1Char('>');
    for (const QString& linha : LayoutArquivoTXT) {
        if (linha.contains(marca, Qt::CaseInsensitive))
            ArquivoFormatoTXT += linha + QLatin1Char('\r');
    }
    // The range covers exactly the lines just added, and it is recorded even if the layout had
    // none. Opening the same group again replaces the range, so earlier copies are no longer
    // changed.
    m_gruposTXT.insert(IDNivel, {inicio, ArquivoFormatoTXT.size()});
    m_tamanhoTXT = ArquivoFormatoTXT.size();
}

// Replaces the field's marker in the current group's records with its content: with cUF and 35,
// "|CUF¨" becomes "|35". Nothing happens when the text's length is not the one last recorded,
// since the kept positions would then be wrong.
void TGerador::gtCampo(const QString& Tag, const QString& ConteudoProcessado)
{
    if (LayoutArquivoTXT.isEmpty() || ArquivoFormatoTXT.size() != m_tamanhoTXT)
        return;
    // Only the lines the group's latest opening appended: a repeated group (the items) must not fill
    // an earlier occurrence's record with a later one's value, and the work stays linear.
    const auto grupo = m_gruposTXT.find(IDNivel);
    if (grupo == m_gruposTXT.end())
        return;
    const qsizetype inicio = grupo->first;
    const qsizetype fim = grupo->second;
    const QString nivel = QLatin1Char('<') + IDNivel + QLatin1Char('>');
    const QString marca = QLatin1Char('|') + Tag.trimmed() + QStringLiteral("¨");
    // The replacement looks for the tag in upper case, so layout markers must be written that way.
    // A marker once filled is gone, and a second value for the same tag in this copy changes
    // nothing.
    const QString alvo = QLatin1Char('|') + Tag.trimmed().toUpper() + QStringLiteral("¨");
    // The range ends in CR, so the last piece is empty; joining the pieces again puts that final
    // CR back.
    QStringList linhas = LinhasTXT(ArquivoFormatoTXT.mid(inicio, fim - inicio));
    bool mudou = false;
    for (QString& linha : linhas) {
        if (!linha.contains(nivel) || !linha.contains(marca, Qt::CaseInsensitive))
            continue;
        const qsizetype i = linha.indexOf(alvo);
        if (i >= 0) {
            linha.replace(i, alvo.size(), QLatin1Char('|') + ConteudoProcessado);
            mudou = true;
        }
    }
    if (!mudou)
        return;
    const QString novo = linhas.join(QLatin1Char('\r'));
    ArquivoFormatoTXT.replace(inicio, fim - inicio, novo);
    // For "|CUF¨" turned into "|35" this is -2. Groups starting at or after the old end move by
    // that much, while this group keeps its start and only its end moves. Missing either would
    // make later fields land in the wrong place.
    const qsizetype diferenca = novo.size() - (fim - inicio);
    // The groups opened after this one moved with the text.
    for (auto it = m_gruposTXT.begin(); it != m_gruposTXT.end(); ++it) {
        if (it->first >= fim) {
            it->first += diferenca;
            it->second += diferenca;
        }
    }
    grupo->second += diferenca;
    m_tamanhoTXT = ArquivoFormatoTXT.size();
}

// Turns the filled layout lines into the final records. It must run after the last field, because
// it removes the group ids and markers by which gtCampo finds its place.
void TGerador::gtAjustarRegistros(const QString& ID)
{
    if (LayoutArquivoTXT.isEmpty())
        return;
    // Matches a whole marker, from its bar to its "¨", without running over another bar. All the
    // layout's markers are collected once and then cleared from each record.
    static const QRegularExpression marcador(QStringLiteral("\\|[^|¨]*¨"));
    QStringList marcadores;
    for (const QString& linha : LayoutArquivoTXT) {
        for (auto it = marcador.globalMatch(linha); it.hasNext();)
            marcadores << it.next().captured(0);
    }
    marcadores.removeDuplicates();

    QStringList resultado;
    for (QString linha : LinhasTXT(ArquivoFormatoTXT)) {
        if (linha.isEmpty())
            continue;
        // A record none of whose fields was written is left out.
        if (linha.contains(QStringLiteral("¨")) && LayoutArquivoTXT.contains(linha))
            continue;
        const qsizetype id = linha.indexOf(QLatin1String("^ID^"));
        if (id >= 0)
            linha.replace(id, 4, ID);
        // A field not written keeps its bar, so the columns after it do not shift: "|1|B¨|3"
        // becomes "|1||3".
        for (const QString& m : marcadores)
            linha.replace(m, QStringLiteral("|"));
        // Cuts the group id in front of the record. A line without ">" gives -1 + 1 = 0 and stays
        // whole.
        linha = linha.mid(linha.indexOf(QLatin1Char('>')) + 1).trimmed();
        const qsizetype barra = linha.indexOf(QLatin1Char('|'));
        const QString registro = barra < 0 ? linha : linha.left(barra);
        // A record name of three or more characters that ends in a letter gets that letter in
        // lower case: N10H becomes N10h, while N02 stays. The name is the start of the line, so
        // its last index is valid in linha too.
        if (registro.size() >= 3 && registro != QLatin1String("NOTA FISCAL") && !registro.back().isDigit())
            linha[registro.size() - 1] = registro.back().toLower();
        resultado << linha;
    }
    ArquivoFormatoTXT = resultado.join(QStringLiteral("\r\n"));
}

// Writes the chosen text as UTF-8 with a line feed added; a format other than fgTXT gives the XML.
// The file is emptied on opening, so a false result may mean that the previous content is already
// lost.
bool TGerador::SalvarArquivo(const QString& CaminhoArquivo, TvovFormatoGravacao FormatoGravacao)
{
    QFile f(CaminhoArquivo);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QString texto = (FormatoGravacao == fgTXT ? ArquivoFormatoTXT : ArquivoFormatoXML) + QLatin1Char('\n');
    const QByteArray dados = texto.toUtf8();
    // A short write counts as failure, and the flush brings out errors that buffering would hide
    // until the file is closed.
    return f.write(dados) == dados.size() && f.flush();
}
