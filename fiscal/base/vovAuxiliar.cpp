/*
 * Gathers the free functions that fiscal documents lean on: cleaning text for XML and reading it
 * back, turning bytes into text, checking codes and access keys, and finding the UTC offset of a
 * state. The text functions try a quick pass first and fall back to a slower general way with the
 * same result. The key functions strip everything but digits and then read fixed positions. Two
 * objects are shared by the whole process, the time-zone settings and the table of countries, and
 * a change to either shows in the next call that reads it.
 */
#include "vovAuxiliar.h"

#include "vovConversao.h"

#include <Abortar.h>
#include <TextoAnsi.h>
#include <VOZaValidador.h>

#include <QFile>
#include <QHash>
#include <QStringDecoder>
#include <QStringTokenizer>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// A substring of digits as a number, 0 when absent or not numeric. Positions are 1-based.
long long NumeroEm(const QString& digitos, int posicao, int tamanho)
{
    // A position past the end gives an empty part, which does not convert, so a key that is too
    // short yields 0 instead of an error.
    const QString parte = digitos.mid(posicao - 1, tamanho);
    bool ok = false;
    const long long n = parte.toLongLong(&ok);
    return ok ? n : 0;
}

QString Duas(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

QString OffsetComoTexto(int segundos)
{
    const QChar sinal = segundos < 0 ? QLatin1Char('-') : QLatin1Char('+');
    // The sign is taken before the division, so the remainder stays positive: -12600 seconds are
    // 210 minutes, written "-03:30". Zero is written "+00:00".
    const int minutos = std::abs(segundos) / 60;
    return sinal + Duas(minutos / 60) + QLatin1Char(':') + Duas(minutos % 60);
}

const QHash<QString, QChar>& EntidadesNomeadas()
{
    // Built once, on first use. Names are matched with their case, since "aacute" and "Aacute" are
    // different letters.
    static const QHash<QString, QChar> tabela = [] {
        QHash<QString, QChar> t;
        const struct {
            const char* nome;
            char16_t letra;
        } pares[] = {
            {"amp", u'&'},     {"lt", u'<'},      {"gt", u'>'},      {"quot", u'"'},    {"apos", u'\''},
            {"aacute", u'á'},  {"Aacute", u'Á'},  {"agrave", u'à'},  {"Agrave", u'À'},  {"acirc", u'â'},
            {"Acirc", u'Â'},   {"atilde", u'ã'},  {"Atilde", u'Ã'},  {"auml", u'ä'},    {"Auml", u'Ä'},
            {"eacute", u'é'},  {"Eacute", u'É'},  {"egrave", u'è'},  {"Egrave", u'È'},  {"ecirc", u'ê'},
            {"Ecirc", u'Ê'},   {"iacute", u'í'},  {"Iacute", u'Í'},  {"icirc", u'î'},   {"Icirc", u'Î'},
            {"oacute", u'ó'},  {"Oacute", u'Ó'},  {"ograve", u'ò'},  {"Ograve", u'Ò'},  {"ocirc", u'ô'},
            {"Ocirc", u'Ô'},   {"otilde", u'õ'},  {"Otilde", u'Õ'},  {"uacute", u'ú'},  {"Uacute", u'Ú'},
            {"ugrave", u'ù'},  {"Ugrave", u'Ù'},  {"ucirc", u'û'},   {"Ucirc", u'Û'},   {"uuml", u'ü'},
            {"Uuml", u'Ü'},    {"ccedil", u'ç'},  {"Ccedil", u'Ç'},
        };
        for (const auto& p : pares)
            t.insert(QString::fromLatin1(p.nome), QChar(p.letra));
        return t;
    }();
    return tabela;
}

// The character of a reference "&#..." (without "&#" and ";"), or nothing when it does not convert.
bool CaractereDaReferencia(const QString& corpo, QString& saida)
{
    bool ok = false;
    uint codigo = 0;
    if (corpo.startsWith(QLatin1Char('x')) || corpo.startsWith(QLatin1Char('X')))
        codigo = corpo.mid(1).toUInt(&ok, 16);
    else
        codigo = corpo.toUInt(&ok, 10);
    // Zero, values past the last Unicode character and the surrogate halves stand for no
    // character. The caller then leaves the reference in the text as it was written.
    if (!ok || codigo == 0 || codigo > 0x10FFFF || (codigo >= 0xD800 && codigo <= 0xDFFF))
        return false;
    const char32_t c = codigo;
    // Going through UCS-4 turns a code above U+FFFF into its two UTF-16 units.
    saida = QString::fromUcs4(&c, 1);
    return true;
}

const QStringList& EstadosComVerao()
{
    static const QStringList ufs = QStringLiteral("MT,MS,GO,MG,ES,RJ,SP,PR,SC,RS,DF").split(QLatin1Char(','));
    return ufs;
}

}  // namespace

QString CodigoUFToUF(int codigo)
{
    if (!ValidarCodigoUF(codigo))
        return QString();
    // These two codes pass ValidarCodigoUF without being asked of the IBGE table, so they are
    // answered here, before the lookup.
    if (codigo == 90 || codigo == 91)
        return QStringLiteral("DF");
    return CodigoIBGEToSiglaUF(codigo);
}

int UFToCodigoUF(const QString& uf)
{
    const int codigo = SiglaUFToCodigoIBGE(uf);
    // A negative answer of the lookup becomes 0, so callers have a single value for an unknown
    // state.
    return codigo < 0 ? 0 : codigo;
}

bool ValidarUF(const QString& uf) { return uf == QLatin1String("EX") || SiglaUFToCodigoIBGE(uf) > 0; }

bool ValidarCodigoUF(int codigo) { return codigo == 90 || codigo == 91 || !CodigoIBGEToSiglaUF(codigo).isEmpty(); }

QString IntToStrComZeros(long long valor, int tamanho)
{
    // The right end is what stays: 12 in four places gives "0012", and 12345 gives "2345". A width
    // of zero or less gives an empty text.
    const QString texto = QString(std::max(tamanho, 0), QLatin1Char('0')) + QString::number(valor);
    return texto.right(std::max(tamanho, 0));
}

QString DataHoraToXML(const QDateTime& dataHora)
{
    // Only the local date and time are written. The offset is a separate text, such as the one
    // from ObterFusoHorarioUF.
    return dataHora.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
}

QString AjustarNumeroEndereco(bool ajustar, const QString& nro)
{
    QString r = nro.trimmed();
    // Only a number made of digits alone is filled up, "7" becoming "007". "12A" and an empty text
    // are left alone.
    if (ajustar && TextoNumerico(r) && r.size() < 3)
        r = QString(3 - r.size(), QLatin1Char('0')) + r;
    return r;
}

QString RemoverAcentos(const QString& texto)
{
    // The canonical decomposition splits "ç" into "c" and a cedilla mark, and the loop drops the
    // mark. A letter that does not decompose, such as "ß", goes through unchanged.
    const QString decomposto = texto.normalized(QString::NormalizationForm_D);
    QString r;
    r.reserve(decomposto.size());
    for (const QChar c : decomposto) {
        if (c.category() != QChar::Mark_NonSpacing)
            r.append(c);
    }
    return r;
}

namespace {

// What RemoverAcentos makes of each character up to U+00FF, for the one-pass form below: -1 where
// that character sends the text the long way (the C0 and C1 controls, every kind of line break and
// white space but the plain blank, and a character whose form without accents is not one printable
// character up to U+00FF). Within that range a character decomposes on its own and no decomposition
// holds a non-mark beside the base letter, so a text of them loses its accents character by character.
struct TabelaLatin1 {
    char16_t semAcento[256];
    char16_t comAcento[256];
    TabelaLatin1()
    {
        for (int c = 0; c < 256; ++c) {
            const QChar ch{char16_t(c)};
            // U+007F and the no-break space U+00A0 fall outside both ranges, so they are refused
            // along with the controls.
            const bool simples = c == ' ' || (c > 0x20 && c < 0x7F) || (c > 0xA0 && !ch.isSpace());
            comAcento[c] = simples ? char16_t(c) : char16_t(0xFFFF);
            const QString sem = RemoverAcentos(QString(ch));
            const char16_t s = sem.size() == 1 ? sem.at(0).unicode() : char16_t(0xFFFF);
            // The last condition lets a blank come only from a blank, so the handling of blanks
            // sees the same ones in the input and in the output. 0xFFFF can mark a refusal because
            // accepted values end at U+00FF.
            const bool ok = simples && s <= 0xFF && (s == ' ' || (s > 0x20 && s < 0x7F) || (s > 0xA0 && !QChar(s).isSpace()))
                            && (s == ' ') == (c == ' ');
            semAcento[c] = ok ? s : char16_t(0xFFFF);
        }
    }
};

const TabelaLatin1& Tabela()
{
    // A local static is built on the first call, and the language makes that safe between threads.
    static const TabelaLatin1 tabela;
    return tabela;
}

// TratarTextoXML in one pass for a text of the characters above, with the same result: accents off,
// the five characters escaped, runs of blanks made one, blanks trimmed at both ends. False (and
// nothing written) for any other text.
bool TratarTextoLatin1(bool retirarEspacos, const QString& texto, bool retirarAcentos, QString& saida)
{
    const char16_t* mapa = retirarAcentos ? Tabela().semAcento : Tabela().comAcento;
    const char16_t* const p = reinterpret_cast<const char16_t*>(texto.constData());
    const qsizetype n = texto.size();
    // Most texts come out as they went in: checked first, and then not copied.
    bool igual = n == 0 || (p[0] != u' ' && p[n - 1] != u' ');
    // The loop runs to the end even after igual turns false: a later character may still be
    // refused, and that must be known before anything is written to saida.
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        if (c > 0xFF || mapa[c] == 0xFFFF)
            return false;
        if (igual && (mapa[c] != c || plat::EntidadeXML(c, plat::EscapeXML::Cinco)
                      || (retirarEspacos && c == u' ' && i > 0 && p[i - 1] == u' ')))
            igual = false;
    }
    if (igual) {
        // Assigning a QString shares its data, so an unchanged text costs no allocation.
        saida = texto;
        return true;
    }
    // Each character may grow into an escape as long as "&quot;", hence six places for each one.
    // The truncation below cuts off what was not used.
    QString r(n * 6, Qt::Uninitialized);
    char16_t* const inicio = reinterpret_cast<char16_t*>(r.data());
    // The writer returns a null pointer for a refused character. The loop above has already tested
    // each one against the same map, so the subtraction has a real end pointer.
    r.truncate(EscreverTextoXMLLatin1(inicio, retirarEspacos, texto, retirarAcentos) - inicio);
    saida = std::move(r);
    return true;
}

}  // namespace

// Writes the cleaned text at destino and returns the position after its last character, without a
// terminator. The caller provides the room, up to six places for each character. On a null return,
// part of the text may already have been written and must be ignored.
char16_t* EscreverTextoXMLLatin1(char16_t* destino, bool retirarEspacos, QStringView texto, bool retirarAcentos)
{
    const char16_t* mapa = retirarAcentos ? Tabela().semAcento : Tabela().comAcento;
    const char16_t* const p = texto.utf16();
    const qsizetype n = texto.size();
    char16_t* q = destino;
    const auto escrever = [&q](const char16_t* s) {
        while (*s)
            *q++ = *s++;
    };
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        if (c > 0xFF)
            return nullptr;
        const char16_t m = mapa[c];
        if (m == 0xFFFF)
            return nullptr;
        // Runs of blanks are one (when asked); blanks at either end go.
        if (m == u' ' && (q == destino || (retirarEspacos && q[-1] == u' ')))
            continue;
        if (const char16_t* e = plat::EntidadeXML(m, plat::EscapeXML::Cinco))
            escrever(e);
        else
            *q++ = m;
    }
    // With runs joined, " A  & B " has by now become "A &amp; B " and loses its last blank here.
    while (q > destino && q[-1] == u' ')
        --q;
    return q;
}

QString TratarTextoXML(bool retirarEspacos, const QString& texto, bool retirarAcentos, bool quebraDeLinha,
                       const QString& separador)
{
    // The usual text (names, codes, numbers) is done in one pass; line breaks and anything beyond
    // U+00FF take the general way below.
    QString rapido;
    // The line-break arguments need not be passed on: a text with a line break is refused by the
    // quick pass.
    if (TratarTextoLatin1(retirarEspacos, texto, retirarAcentos, rapido))
        return rapido;
    // Accents go first, so that a letter beyond U+00FF with a plain base is saved: "ā" becomes "a"
    // and not "?".
    QString r = retirarAcentos ? RemoverAcentos(texto) : texto;
    // The layouts' schemas take characters up to U+00FF only: the dash, the euro sign and the curly
    // quotes of the ANSI code page would get a document refused, so they become "?" like the rest.
    for (QChar& c : r) {
        // The loop sees UTF-16 units, so a character outside the basic plane becomes two question
        // marks.
        if (c.unicode() > 0xFF)
            c = QLatin1Char('?');
    }
    r = EscaparXML(r);
    if (retirarEspacos) {
        // One replacement only halves a run, so it is repeated: four blanks become two, then one.
        while (r.contains(QLatin1String("  ")))
            r.replace(QLatin1String("  "), QLatin1String(" "));
    }
    if (quebraDeLinha && !r.trimmed().isEmpty()) {
        // The pair is replaced before the single "\r", or one Windows line break would give two
        // separators. With "|" as separator, "a\r\nb\rc" becomes "a|b|c". The separator goes in
        // after the escaping, so markup in it is kept as given.
        r.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        r.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        if (separador != QLatin1String("\n"))
            r.replace(QLatin1Char('\n'), separador);
    }
    return r.trimmed();
}

QString DecodificarTextoXML(const QString& texto)
{
    // A CDATA section is literal text: its first pair of markers is taken off, nothing is decoded
    // and the ends are not trimmed. A missing end marker leaves the rest as it is.
    if (texto.contains(u'<') && texto.contains(QLatin1String("<![CDATA["))) {
        QString r = texto;
        r.remove(r.indexOf(QLatin1String("<![CDATA[")), 9);
        const qsizetype fim = r.indexOf(QLatin1String("]]>"));
        if (fim >= 0)
            r.remove(fim, 3);
        return r;
    }
    // Without an "&" every character stays as it is.
    if (!texto.contains(u'&'))
        return texto.trimmed();
    QString r;
    r.reserve(texto.size());
    qsizetype i = 0;
    // One pass from left to right, in which decoded characters are not read again: "&amp;lt;"
    // gives "&lt;" and not "<".
    while (i < texto.size()) {
        const QChar c = texto.at(i);
        const qsizetype fim = c == QLatin1Char('&') ? texto.indexOf(QLatin1Char(';'), i + 1) : -1;
        // Entities are short; a lone "&" far from any ";" is plain text.
        if (fim > i + 1 && fim - i <= 12) {
            const QString corpo = texto.mid(i + 1, fim - i - 1);
            QString caractere;
            if (corpo.startsWith(QLatin1Char('#'))) {
                if (CaractereDaReferencia(corpo.mid(1), caractere)) {
                    r += caractere;
                    i = fim + 1;
                    continue;
                }
            } else {
                const auto& nomeadas = EntidadesNomeadas();
                const auto it = nomeadas.constFind(corpo);
                if (it != nomeadas.constEnd()) {
                    r += it.value();
                    i = fim + 1;
                    continue;
                }
            }
        }
        // Unknown names and references that do not convert also end here: the "&" is copied and
        // what follows is read as ordinary text.
        r += c;
        ++i;
    }
    // The trim comes after the decoding, so blanks written as references at either end go too.
    return r.trimmed();
}

QString DecodificarUTF8(const QByteArray& bytes)
{
    QString r;
    r.reserve(bytes.size());
    const char* const d = bytes.constData();
    qsizetype i = 0;
    const qsizetype n = bytes.size();
    auto dec = QStringDecoder(QStringDecoder::Utf8);
    while (i < n) {
        // A run of ASCII is the same characters: it goes in at once, found eight bytes at a time.
        qsizetype ascii = i;
        for (quint64 oito = 0; ascii + 8 <= n; ascii += 8) {
            // The copy avoids reading a number from an unaligned address. A high bit set in one of
            // the eight bytes means that a byte is not ASCII, and the loop below finds the exact
            // one.
            std::memcpy(&oito, d + ascii, 8);
            if (oito & 0x8080808080808080ULL)
                break;
        }
        while (ascii < n && quint8(d[ascii]) < 0x80)
            ++ascii;
        if (ascii > i) {
            r.append(QLatin1StringView(d + i, ascii - i));
            i = ascii;
            continue;
        }
        const quint8 b = quint8(d[i]);
        // The first byte tells how many more belong to the character. A stray continuation byte,
        // or one from 0xF8 up, gets -1 and stands for itself.
        const int extra = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
        // A character cut off by the end of the bytes is refused here, so the loop below stays
        // inside the array.
        bool ok = extra > 0 && i + extra < n;
        for (int k = 1; ok && k <= extra; ++k)
            ok = (quint8(d[i + k]) & 0xC0) == 0x80;
        if (ok) {
            // The decoder is reused, and without the reset an earlier failure would still be
            // reported. It refuses what the bit tests let through, such as the overlong form C0
            // 80.
            dec.resetState();
            const QString c = dec.decode(QByteArrayView(d + i, extra + 1));
            if (!dec.hasError() && !c.contains(QChar::ReplacementCharacter)) {
                r += c;
                i += extra + 1;
                continue;
            }
        }
        // Not a character of UTF-8: the byte stands for itself.
        r += QChar(b);
        ++i;
    }
    return r;
}

namespace {

// The encoding the declaration at the start of the bytes names, in lower case; empty when there is
// no declaration or it names none.
QByteArray CodificacaoDeclarada(const QByteArray& bytes)
{
    const auto branco = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    qsizetype i = 0;
    while (i < bytes.size() && branco(bytes.at(i)))
        ++i;
    // "<?xml" and a blank: "<?xml-stylesheet" is another instruction.
    if (bytes.mid(i, 5) != "<?xml" || i + 5 >= bytes.size() || !branco(bytes.at(i + 5)))
        return {};
    // The search below stays inside the declaration, so the word "encoding" in the document itself
    // does not count.
    const qsizetype fim = bytes.indexOf("?>", i);
    if (fim < 0)
        return {};
    const QByteArray declaracao = bytes.mid(i, fim - i);
    qsizetype p = declaracao.indexOf("encoding");
    if (p < 0)
        return {};
    // Steps over the eight letters of "encoding".
    p += 8;
    while (p < declaracao.size() && branco(declaracao.at(p)))
        ++p;
    if (p >= declaracao.size() || declaracao.at(p) != '=')
        return {};
    ++p;
    while (p < declaracao.size() && branco(declaracao.at(p)))
        ++p;
    if (p >= declaracao.size() || (declaracao.at(p) != '"' && declaracao.at(p) != '\''))
        return {};
    // The value ends at the same kind of quote that opened it. encoding='ISO-8859-1' gives
    // "iso-8859-1", and a quote that never closes gives an empty answer.
    const qsizetype aspa = declaracao.indexOf(declaracao.at(p), p + 1);
    return aspa < 0 ? QByteArray() : declaracao.mid(p + 1, aspa - p - 1).trimmed().toLower();
}

}  // namespace

QString TextoDoDocumentoXML(const QByteArray& bytes)
{
    // A byte-order mark is the strongest evidence and wins over the declaration, which is read
    // only when there is no mark.
    if (const auto marca = QStringConverter::encodingForData(bytes)) {
        auto decodificador = QStringDecoder(*marca);
        QString texto = decodificador.decode(bytes);
        // The UTF-8 mark takes three bytes. They are skipped before the rest is read again with
        // tolerance for stray bytes.
        if (decodificador.hasError() && *marca == QStringConverter::Utf8)
            texto = DecodificarUTF8(bytes.mid(3));
        if (texto.startsWith(QChar(0xFEFF)))
            texto.remove(0, 1);
        return texto;
    }
    const QByteArray declarada = CodificacaoDeclarada(bytes);
    // A declared encoding other than UTF-8 is read with the ANSI code page, whatever its name.
    if (!declarada.isEmpty() && declarada != "utf-8" && declarada != "utf8")
        return plat::AnsiParaTexto(bytes);
    // Whole, the strict decoding is the fast one; only a text it refuses is read byte by byte.
    auto utf8 = QStringDecoder(QStringDecoder::Utf8);
    const QString texto = utf8.decode(bytes);
    if (!utf8.hasError())
        return texto;
    // Declared UTF-8, a stray byte is a slip in a UTF-8 text; undeclared, a Windows-1252 text with
    // accents is almost never valid UTF-8.
    return declarada.isEmpty() ? plat::AnsiParaTexto(bytes) : DecodificarUTF8(bytes);
}

QVariant EscolherVariant(bool condicao, const QVariant& seVerdadeiro, const QVariant& seFalso)
{
    return condicao ? seVerdadeiro : seFalso;
}

// Only the digits 0 to 9 count: a sign, a blank or a decimal separator makes the answer false, and
// so does an empty text.
bool TextoNumerico(const QString& texto) { return !texto.isEmpty() && SoDigitos(texto).size() == texto.size(); }

bool TagNaLista(QStringView tag, QStringView lista)
{
    // An item matches when the tag begins with it, so "det" in the list also accepts "detPag".
    // Empty items are skipped because every tag begins with an empty text.
    for (const QStringView item : QStringTokenizer(lista, u'|', Qt::SkipEmptyParts)) {
        if (tag.startsWith(item))
            return true;
    }
    return false;
}

int PosAPartirDe(const QString& sub, const QString& texto, int inicio)
{
    // Positions are 1-based here and 0-based in Qt. A start below 1 counts as 1, and 0 means not
    // found.
    const qsizetype i = texto.indexOf(sub, std::max(inicio, 1) - 1);
    return i < 0 ? 0 : int(i + 1);
}

bool CalcularDigitoChave(const QString& corpo, int& digito)
{
    if (corpo.size() != 43 || !TextoNumerico(corpo))
        return false;
    // Read from the right, the weights go from 2 to 9 and start again. A body of 42 zeros and a
    // final 1 adds up to 2, which leaves remainder 2 and digit 9. Remainders 0 and 1 give digit 0,
    // as 11 and 10 would not fit in one place.
    static const char pesos[] = "4329876543298765432987654329876543298765432";
    int soma = 0;
    for (int i = 0; i < 43; ++i)
        soma += (corpo.at(i).unicode() - '0') * (pesos[i] - '0');
    const int resto = soma % 11;
    digito = resto <= 1 ? 0 : 11 - resto;
    return true;
}

QString SoDigitos(const QString& texto)
{
    const auto digito = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    // A text of digits only (the usual codes and numbers) is handed back shared.
    if (texto.isEmpty())
        return QString();
    const auto primeiro = std::find_if_not(texto.cbegin(), texto.cend(), digito);
    if (primeiro == texto.cend())
        return texto;
    // The result cannot be longer than the input, so the buffer is allocated once, left unfilled,
    // and cut at the end. "12.345-6" gives "123456".
    QString r(texto.size(), Qt::Uninitialized);
    QChar* q = std::copy(texto.cbegin(), primeiro, r.data());
    for (auto it = primeiro; it != texto.cend(); ++it) {
        if (digito(*it))
            *q++ = *it;
    }
    if (q == r.constData())
        return QString();
    r.truncate(q - r.constData());
    return r;
}

// The validators answer with an error message, so an empty one means that the document is valid.
// The five functions below follow the same rule.
bool CNPJEhValido(const QString& documento) { return ValidarCNPJ(documento).isEmpty(); }
bool CPFEhValido(const QString& documento) { return ValidarCPF(documento).isEmpty(); }
bool CNPJouCPFEhValido(const QString& documento) { return ValidarCNPJouCPF(documento).isEmpty(); }
bool GTINEhValido(const QString& documento) { return ValidarGTIN(documento).isEmpty(); }
bool PrefixoGTINEhValido(const QString& documento) { return ValidarPrefixoGTIN(documento).isEmpty(); }
bool IEEhValida(const QString& IE, const QString& UF) { return ValidarIE(IE, UF).isEmpty(); }

bool ValidarChaveAcesso(const QString& chave)
{
    // Separators and a prefix such as "NFe" vanish here, so a key may come with them as long as
    // exactly 44 digits remain.
    const QString d = SoDigitos(chave);
    if (d.size() != 44)
        return false;
    int digito = 0;
    if (!CalcularDigitoChave(d.left(43), digito) || digito != d.at(43).unicode() - '0')
        return false;
    // Positions 1 and 2 hold the state and 3 to 6 the year and month: "2513" is refused because
    // there is no month 13.
    if (!ValidarCodigoUF(int(NumeroEm(d, 1, 2))) || !ValidarAAMM(d.mid(2, 4)))
        return false;
    const int serie = int(NumeroEm(d, 23, 3));
    // In these series the issuer is identified by a CPF. Its eleven digits fill the right end of
    // the fourteen-place field, so reading starts three places later than for a CNPJ.
    if (serie >= 920 && serie <= 969)
        return CPFEhValido(d.mid(9, 11));
    return CNPJEhValido(d.mid(6, 14));
}

QString ExtrairModeloChave(const QString& chave)
{
    // The model is given only for a valid key. The extractors below do not validate, and read
    // whatever digits stand at their positions.
    return ValidarChaveAcesso(chave) ? SoDigitos(chave).mid(20, 2) : QString();
}

bool ValidarAAMM(const QString& aamm)
{
    if (aamm.size() != 4 || !TextoNumerico(aamm))
        return false;
    const int mes = aamm.mid(2, 2).toInt();
    return mes >= 1 && mes <= 12;
}

int ExtrairCodigoUFChave(const QString& chave) { return int(NumeroEm(SoDigitos(chave), 1, 2)); }

// The whole fourteen-place field is returned, so a CPF comes with the three places that precede
// it.
QString ExtrairCNPJCPFChave(const QString& chave) { return SoDigitos(chave).mid(6, 14); }

int ExtrairSerieChave(const QString& chave)
{
    const QString d = SoDigitos(chave);
    // Model 59 lays the key out differently: nine digits follow the model, where the others have a
    // series of three.
    return int(d.mid(20, 2) == QLatin1String("59") ? NumeroEm(d, 23, 9) : NumeroEm(d, 23, 3));
}

int ExtrairCodigoNumericoChave(const QString& chave)
{
    const QString d = SoDigitos(chave);
    // Both layouts end at position 43, just before the check digit: six digits from 38, or eight
    // from 36.
    return int(d.mid(20, 2) == QLatin1String("59") ? NumeroEm(d, 38, 6) : NumeroEm(d, 36, 8));
}

int ExtrairTipoEmissaoChave(const QString& chave)
{
    const QString d = SoDigitos(chave);
    // The model 59 layout has no emission type to read, so 0 is returned.
    return d.mid(20, 2) == QLatin1String("59") ? 0 : int(NumeroEm(d, 35, 1));
}

int ExtrairDigitoChave(const QString& chave)
{
    const QString d = SoDigitos(chave);
    // The last digit present is taken, whatever the length of the key. An empty key gives 0.
    return int(NumeroEm(d, int(d.size()), 1));
}

bool ValidarCodigoNumerico(int codigo, int numero)
{
    // Besides a code equal to the document number, the refused values are repeated digits and
    // plain sequences. As integers, eight zeros are 0 and 01234567 is 1234567.
    static constexpr int recusados[] = {
        0,        11111111, 22222222, 33333333, 44444444, 55555555, 66666666, 77777777, 88888888, 99999999,
        12345678, 23456789, 34567890, 45678901, 56789012, 67890123, 78901234, 89012345, 90123456, 1234567,
    };
    if (codigo == numero)
        return false;
    return std::find(std::begin(recusados), std::end(recusados), codigo) == std::end(recusados);
}

namespace {
QString& TabelaPaisesBACEN()
{
    // Starts as a copy of the program's table on first use, and DefinirTabelaPaisesBACEN then
    // replaces that copy. If reading the table throws, the static stays unbuilt and the next call
    // tries again.
    static QString tabela = TabelaPaisesBACENDoPrograma();
    return tabela;
}
}  // namespace

QString TabelaPaisesBACENDoPrograma()
{
    static const QString tabela = [] {
        // Resources linked in from a static library have to be registered by hand. The macro does
        // not work inside a namespace, which is why this function stands outside the unnamed one.
        Q_INIT_RESOURCE(paises_bacen);
        QFile f(QStringLiteral(":/fiscal/paises_bacen.csv"));
        if (!f.open(QIODevice::ReadOnly))
            throw plat::Erro(QStringLiteral("A tabela de países do programa não pôde ser lida."));
        // Each code has a bar on both sides, as in "|0132|1058|", so a search for "|1058|" cannot
        // match across two neighbours.
        QString t = QStringLiteral("|");
        const QList<QByteArray> linhas = f.readAll().split('\n');
        // "codigo;nome" after the header line.
        for (qsizetype i = 1; i < linhas.size(); ++i) {
            bool ok = false;
            const int codigo = linhas.at(i).left(linhas.at(i).indexOf(';')).trimmed().toInt(&ok);
            // A line that does not begin with a number is skipped, such as the empty one after the
            // last line break.
            if (ok)
                t += IntToStrComZeros(codigo, 4) + QLatin1Char('|');
        }
        return t;
    }();
    return tabela;
}

void DefinirTabelaPaisesBACEN(const QString& tabela)
{
    // The text replaces the whole table and must keep its form, four-digit codes between bars, or
    // the search in ValidarCodigoPaisBACEN will not find them.
    TabelaPaisesBACEN() = tabela;
}

int ValidarCodigoPaisBACEN(int codigo)
{
    // Gives 1 for a code found in the table, 0 for one that is missing but has a correct check
    // digit, and -1 for the rest.
    const QString texto = IntToStrComZeros(codigo, 4);
    if (TabelaPaisesBACEN().contains(QLatin1Char('|') + texto + QLatin1Char('|')))
        return 1;
    // The arithmetic below needs four plain digits, which a negative or longer number would not
    // give.
    if (codigo < 0 || codigo > 9999)
        return -1;
    // For 1058 the sum is 1*4 + 0*3 + 5*2 = 14, the remainder is 3 and the expected digit is 8,
    // which matches.
    const int soma = (texto.at(0).unicode() - '0') * 4 + (texto.at(1).unicode() - '0') * 3 + (texto.at(2).unicode() - '0') * 2;
    const int resto = soma % 11;
    const int esperado = resto <= 1 ? 0 : 11 - resto;
    return texto.at(3).unicode() - '0' == esperado ? 0 : -1;
}

bool ValidarCodigoMunicipio(int codigo)
{
    if (codigo == 9999999)
        return true;
    // Codes accepted although their last digit does not follow the calculation. For 2201919 the
    // sum is 19, which would ask for a 1.
    static constexpr int semDigito[] = {2201919, 2202251, 2201988, 2611533, 3117836, 3152131, 4305871, 5203939, 5203962};
    const QString texto = QString::number(codigo);
    const QString seis = texto.left(6);
    bool naListaPorPrefixo = false;
    for (const int e : semDigito) {
        if (QString::number(e).startsWith(seis))
            naListaPorPrefixo = true;
    }
    // When the first six digits are those of an exception, only the listed code is valid: 2201919
    // passes and 2201911 does not, although its digit fits the calculation.
    if (naListaPorPrefixo)
        return std::find(std::begin(semDigito), std::end(semDigito), codigo) != std::end(semDigito);
    if (texto.size() != 7 || !ValidarCodigoUF(texto.left(2).toInt()) || texto.mid(2, 4) == QLatin1String("0000"))
        return false;
    int soma = 0;
    for (int i = 0; i < 6; ++i) {
        // Weights alternate between 1 and 2, and a product of two digits counts as the sum of
        // them. For 3550308 that is 3+1+5+0+3+0 = 12, remainder 2, digit 8.
        const int produto = (texto.at(i).unicode() - '0') * (i % 2 == 0 ? 1 : 2);
        soma += produto / 10 + produto % 10;
    }
    const int resto = soma % 10;
    const int digito = resto == 0 ? 0 : 10 - resto;
    return texto.at(6).unicode() - '0' == digito;
}

bool ValidarCodigoListaServico(int codigo)
{
    static constexpr struct {
        int de, ate;
    } faixas[] = {
        {101, 108},   {201, 201},   {302, 305},   {401, 423},   {501, 509},   {601, 605},   {701, 713},
        {716, 722},   {801, 802},   {901, 903},   {1001, 1010}, {1101, 1104}, {1201, 1217}, {1302, 1305},
        {1401, 1413}, {1501, 1518}, {1601, 1601}, {1701, 1706}, {1708, 1724}, {1801, 1801}, {1901, 1901},
        {2001, 2003}, {2101, 2101}, {2201, 2201}, {2301, 2301}, {2401, 2401}, {2501, 2504}, {2601, 2601},
        {2701, 2701}, {2801, 2801}, {2901, 2901}, {3001, 3001}, {3101, 3101}, {3201, 3201}, {3301, 3301},
        {3401, 3401}, {3501, 3501}, {3601, 3601}, {3701, 3701}, {3801, 3801}, {3901, 3901}, {4001, 4001},
    };
    // Both ends of a range are included and the gaps are refused: 714 and 715 lie between 713 and
    // 716.
    return std::any_of(std::begin(faixas), std::end(faixas), [&](const auto& f) { return codigo >= f.de && codigo <= f.ate; });
}

bool ValidarInscricaoSUFRAMA(const QString& inscricao)
{
    const QString d = SoDigitos(inscricao);
    if (d.size() < 9)
        return false;
    int soma = 0;
    for (int i = 0; i < 9; ++i)
        soma += (d.at(i).unicode() - '0') * (9 - i);
    int esperado = 11 - soma % 11;
    if (esperado >= 10)
        esperado = 0;
    return d.at(8).unicode() - '0' == esperado;
}

bool ValidarModeloNFReferenciada(int modelo, double versao)
{
    // Model 2 is accepted only from version 4.0 on.
    return versao >= 4.0 ? (modelo == 1 || modelo == 2) : modelo == 1;
}

QString ObterFusoHorarioUF(const QString& uf, const QDateTime& dataHora)
{
    // A moment read with its own offset (a document of another state, or of a summer) keeps it:
    // written with another, it would be another moment.
    if (dataHora.isValid() && dataHora.timeSpec() != Qt::LocalTime)
        return OffsetComoTexto(dataHora.offsetFromUtc());
    // Only tzVOV goes on to the rules by state below. The other two modes answer the same for
    // every state.
    const TTimeZoneConf& conf = TimeZoneConfGlobal();
    switch (conf.ModoDeteccao()) {
    case tzSistema:
        return FusoHorarioSistema();
    case tzManual:
        return conf.TimeZoneStr();
    case tzVOV:
        break;
    }
    QString estado = uf;
    // No state, or one of the two codes that CodigoUFToUF also maps to DF, follows the time of DF.
    if (estado.isEmpty() || estado == QLatin1String("90") || estado == QLatin1String("91"))
        estado = QStringLiteral("DF");
    // The answer is false for a state outside EstadosComVerao, so of the states at four hours only
    // MT and MS ever move to "-03:00".
    const bool verao = EhHorarioDeVerao(estado, dataHora);
    static const QStringList menosQuatro = QStringLiteral("AM,RR,RO,MT,MS").split(QLatin1Char(','));
    if (menosQuatro.contains(estado))
        return verao ? QStringLiteral("-03:00") : QStringLiteral("-04:00");
    if (estado == QLatin1String("AC"))
        return QStringLiteral("-05:00");
    if (SiglaUFToCodigoIBGE(estado) > 0)
        return verao ? QStringLiteral("-02:00") : QStringLiteral("-03:00");
    return QStringLiteral("-03:00");
}

// This is the computer's offset at the moment of the call, not at the date of a document.
QString FusoHorarioSistema() { return OffsetComoTexto(QDateTime::currentDateTime().offsetFromUtc()); }

bool FusoDeTexto(QStringView texto, int& segundos)
{
    const auto digito = [&texto](int i) { return texto.at(i) >= u'0' && texto.at(i) <= u'9' ? texto.at(i).unicode() - u'0' : -1; };
    // The length is tested first, so the accesses by index here and in digito stay inside the
    // text.
    if (texto.size() != 6 || (texto.at(0) != u'+' && texto.at(0) != u'-') || texto.at(3) != u':')
        return false;
    const int h1 = digito(1), h2 = digito(2), m1 = digito(4), m2 = digito(5);
    if (h1 < 0 || h2 < 0 || m1 < 0 || m2 < 0)
        return false;
    const int horas = h1 * 10 + h2;
    const int minutos = m1 * 10 + m2;
    // The limit is 14:00 in either direction: "+14:00" passes and "+14:01" does not.
    if (horas > 14 || minutos > 59 || (horas == 14 && minutos > 0))
        return false;
    // "-03:30" gives -(10800 + 1800) = -12600 seconds. On a refusal segundos keeps its earlier
    // value.
    segundos = (horas * 3600 + minutos * 60) * (texto.at(0) == u'-' ? -1 : 1);
    return true;
}

bool EhHorarioDeVerao(const QString& uf, const QDateTime& dataHora)
{
    if (!EstadosComVerao().contains(uf) || !dataHora.isValid())
        return false;
    const QDate dia = dataHora.date();
    // A season is named after the year in which it ends: October 2017 and January 2018 both belong
    // to 2018, whose start is looked up in 2017.
    const int anoDaTemporada = dia.year() + (dia.month() >= 10 ? 1 : 0);
    // Dates compared as written, without zones; a null date is the zero date, before every other.
    const auto chave = [](const QDate& d, const QTime& t) {
        // With fixed widths, the order of the texts is the order of the moments. An absent date
        // gives an empty text, so a season without an end never contains a moment.
        return d.isValid() ? QDateTime(d, t).toString(QStringLiteral("yyyyMMddHHmmsszzz")) : QString();
    };
    const QString agora = chave(dia, dataHora.time());
    const QString inicio = chave(DataInicioVerao(anoDaTemporada - 1), QTime(0, 0));
    const QString fim = chave(DataFimVerao(anoDaTemporada), QTime(0, 0));
    // Both ends count, and the end is midnight at the start of the final Sunday.
    return agora >= inicio && agora <= fim;
}

QDate DataInicioVerao(int ano)
{
    if (ano < 2018)
        return TerceiroDomingoDoMes(ano, 10);
    if (ano == 2018)
        return PrimeiroDomingoDoMes(ano, 11);
    return QDate();
}

QDate DataFimVerao(int ano)
{
    if (ano >= 2020)
        return QDate();
    const QDate terceiro = TerceiroDomingoDoMes(ano, 2);
    // When the third Sunday is the one before Carnival Tuesday, the end moves on a week. In 2015
    // Carnival was on 17 February, so the end went from the 15th to the 22nd.
    return terceiro == DataCarnaval(ano).addDays(-2) ? terceiro.addDays(7) : terceiro;
}

QDate PrimeiroDomingoDoMes(int ano, int mes)
{
    // Seven days in a row hold exactly one Sunday, so the null date is left for a year or month
    // that does not exist.
    for (int dia = 1; dia <= 7; ++dia) {
        const QDate d(ano, mes, dia);
        if (d.dayOfWeek() == Qt::Sunday)
            return d;
    }
    return QDate();
}

QDate TerceiroDomingoDoMes(int ano, int mes) { return PrimeiroDomingoDoMes(ano, mes).addDays(14); }

// Carnival Tuesday comes 47 days before Easter: 1 April 2018 gives 13 February.
QDate DataCarnaval(int ano) { return DataPascoa(ano).addDays(-47); }

QDate DataPascoa(int ano)
{
    const int a = (19 * (ano % 19) + 24) % 30;
    const int b = (2 * (ano % 4) + 4 * (ano % 7) + 6 * a + 5) % 7;
    // a + b counts the days after 22 March, and from ten on the date is in April. For 2018, a is
    // 10 and b is 0, which gives 1 April.
    return a + b < 10 ? QDate(ano, 3, 22 + a + b) : QDate(ano, 4, a + b - 9);
}

void TTimeZoneConf::Assign(const TTimeZoneConf& origem)
{
    // The fields are copied directly, because the setters would clear the text, or replace it,
    // according to the mode in force.
    m_modo = origem.m_modo;
    m_timeZoneStr = origem.m_timeZoneStr;
}

void TTimeZoneConf::SetModoDeteccao(TTimeZoneModoDeteccao modo)
{
    if (modo == m_modo)
        return;
    m_modo = modo;
    // Keeps the rule that an offset text exists only in manual mode. Entering that mode without
    // one starts from the system's offset.
    if (m_modo != tzManual)
        m_timeZoneStr.clear();
    else if (m_timeZoneStr.isEmpty())
        m_timeZoneStr = FusoHorarioSistema();
}

void TTimeZoneConf::SetTimeZoneStr(const QString& valor)
{
    if (valor == m_timeZoneStr)
        return;
    // Outside manual mode the text is discarded without an error, so the mode has to be set before
    // the offset.
    if (m_modo != tzManual) {
        m_timeZoneStr.clear();
        return;
    }
    if (valor.trimmed().isEmpty()) {
        m_timeZoneStr = FusoHorarioSistema();
        return;
    }
    // The checks below throw before the assignment at the end, so a refused text leaves the
    // earlier offset in place.
    if (valor.size() != 6)
        throw plat::Erro(QStringLiteral("Tamanho de TimeZone deve ser 6. Ex: -03:00"));
    if (valor.at(0) != QLatin1Char('+') && valor.at(0) != QLatin1Char('-'))
        throw plat::Erro(QStringLiteral("Primeiro caractere deve ser \"+,-\". Ex: -03:00"));
    if (valor.at(3) != QLatin1Char(':'))
        throw plat::Erro(QStringLiteral("Quarto caractere deve ser \":\". Ex: -03:00"));
    bool ok = false;
    int hora = valor.mid(1, 2).toInt(&ok);
    if (!ok)
        hora = -99;
    if (hora < -11 || hora > 14)
        throw plat::Erro(QStringLiteral("Hora deve estar entre -11 a +14. Ex: -03:00"));
    int minuto = valor.mid(4, 2).toInt(&ok);
    if (!ok)
        minuto = -1;
    if (minuto < 0 || minuto > 59)
        throw plat::Erro(QStringLiteral("Minuto deve estar entre 0 a 59. Ex: -03:00"));
    m_timeZoneStr = valor;
}

TTimeZoneConf& TimeZoneConfGlobal()
{
    // One object for the whole process, returned by reference: what a caller sets here decides the
    // later answers of ObterFusoHorarioUF.
    static TTimeZoneConf conf;
    return conf;
}
