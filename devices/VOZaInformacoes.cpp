/*
 * Keeps named text values in an owning list and converts each stored text to and from numbers,
 * dates, times and raw bytes. Text is the only state of a value, so each typed read parses it
 * again and each typed write replaces it whole. Lookups by name go through one case-insensitive
 * search, which AddField also uses to decide between updating a value and appending one. Saving
 * and loading pass through that text too, as name=text lines in Windows-1252, and loading rebuilds
 * the list with AddField.
 */
#include "VOZaInformacoes.h"

#include <Abortar.h>

#include <QFile>
#include <QSaveFile>
#include <cctype>
#include <cstdlib>
#include <stdexcept>

namespace {
// Drops separators before the fixed positions are cut, so "25/12/2024" reads the same as
// "25122024". Only ASCII digits pass; digits of other scripts are dropped.
QString soDigitos(const QString& s)
{
    QString r;
    for (const QChar c : s)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            r += c;
    return r;
}

// A piece of the digits as a number; -1 when missing.
int parte(const QString& digitos, int inicio, int tamanho)
{
    // Past the end mid gives a short or empty piece, and the size test turns that into -1 instead
    // of reading "5" as a whole two-digit field.
    const QString p = digitos.mid(inicio, tamanho);
    if (p.size() != tamanho)
        return -1;
    return p.toInt();
}

// A date of pieces that must all be there (a missing year is no year before Christ).
QDate data(int ano, int mes, int dia)
{
    if (ano < 1 || mes < 1 || dia < 1)
        return {};
    const QDate r(ano, mes, dia);
    return r.isValid() ? r : QDate();
}

// Qt has no conversion for 128-bit integers, so the digits are peeled off from the right. The sign
// is handled digit by digit with abs, because negating the lowest value would overflow.
QString inteiro128(plat::Int128 v)
{
    const bool negativo = v < 0;
    QString r;
    do {
        const int d = int(v % 10);
        r.prepend(QLatin1Char(char('0' + std::abs(d))));
        v /= 10;
    } while (v != 0);
    // At least three digits are kept before the sign goes on: 5 becomes "005" and -5 becomes
    // "-005".
    if (r.size() < 3)
        r = QString(3 - r.size(), QLatin1Char('0')) + r;
    return negativo ? QLatin1Char('-') + r : r;
}

// Windows-1252: 0x80..0x9F differ from Latin-1; the five unused bytes keep their own code.
constexpr char16_t Cp1252Alto[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString deCp1252(const QByteArray& b)
{
    QString r;
    r.reserve(b.size());
    for (const char c : b) {
        const auto u = static_cast<unsigned char>(c);
        // Outside 0x80..0x9F the byte value is the Unicode code itself, as in Latin-1; inside that
        // range the table decides.
        r += (u >= 0x80 && u <= 0x9F) ? QChar(Cp1252Alto[u - 0x80]) : QChar(u);
    }
    return r;
}

// The reverse of deCp1252. Codes shared with Latin-1 pass straight through and the others are
// searched in the table, where the index gives the byte: U+20AC is entry 0, so it becomes 0x80. A
// character the code page lacks becomes "?".
QByteArray paraCp1252(const QString& s)
{
    QByteArray r;
    r.reserve(s.size());
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            r += char(u);
            continue;
        }
        char b = '?';
        for (int i = 0; i < 32; ++i)
            if (Cp1252Alto[i] == u) {
                b = char(0x80 + i);
                break;
            }
        r += b;
    }
    return r;
}
}  // namespace

// --- one value -------------------------------------------------------------------------------------

void TVOZaInformacao::SetFloatDecimalDigits(int AValue)
{
    m_floatDecimalDigits = std::abs(AValue);
}

int TVOZaInformacao::AsInteger() const
{
    bool ok = false;
    // The whole trimmed text must be a decimal number within int; "12a", an empty text or an
    // overflow all give 0.
    const int v = m_valor.trimmed().toInt(&ok, 10);
    return ok ? v : 0;
}

void TVOZaInformacao::SetAsInteger(int AValue)
{
    m_valor = AValue == 0 ? QString() : QString::number(AValue);
}

plat::Decimal TVOZaInformacao::AsFloat() const
{
    // Separators are removed, not interpreted: "1.234,56" becomes 123456, and the configured
    // number of decimals then places the point, giving 1234.56 with 2. A text with fewer decimals
    // shifts too: "1,5" reads as 0.15.
    QString t = m_valor.trimmed();
    t.remove(QLatin1Char(','));
    t.remove(QLatin1Char('.'));
    bool ok = false;
    const plat::Decimal v = plat::Decimal::deTexto(t, &ok);
    if (!ok)
        return plat::Decimal();
    return plat::Decimal::deMantissa(v.mantissa(), v.escala() + m_floatDecimalDigits);
}

void TVOZaInformacao::SetAsFloat(const plat::Decimal& AValue)
{
    if (AValue.ehZero()) {
        m_valor.clear();
        return;
    }
    // Rounding stops at the largest scale Decimal supports; the loop below adds the remaining
    // places as zeros. With 2 decimals 1.5 has the mantissa 150 and is stored as "150", which
    // AsFloat reads back as 1.50.
    const int casas = qMin(m_floatDecimalDigits, plat::Decimal::EscalaMaxima);
    const plat::Decimal r = AValue.arredondado(casas, plat::Decimal::Arredondamento::MeioParaCima);
    plat::Int128 m = r.mantissa();
    for (int i = casas; i < m_floatDecimalDigits; ++i)
        m *= 10;
    m_valor = inteiro128(m);
}

QDate TVOZaInformacao::AsDate() const
{
    const QString d = soDigitos(m_valor.trimmed());
    // "25122024" gives year 2024 from position 4, month 12 from position 2 and day 25 from
    // position 0. A text cut short yields -1 for a piece and so an invalid date.
    return data(parte(d, 4, 4), parte(d, 2, 2), parte(d, 0, 2));
}

void TVOZaInformacao::SetAsDate(const QDate& AValue)
{
    m_valor = AValue.isValid() ? AValue.toString(QStringLiteral("ddMMyyyy")) : QString();
}

QTime TVOZaInformacao::AsTime() const
{
    const QString d = soDigitos(m_valor.trimmed());
    // All three pieces are needed: "123045" is 12:30:45, while "1230" leaves the seconds at -1 and
    // the time invalid.
    const QTime r(parte(d, 0, 2), parte(d, 2, 2), parte(d, 4, 2));
    return r.isValid() ? r : QTime();
}

void TVOZaInformacao::SetAsTime(const QTime& AValue)
{
    m_valor = AValue.isValid() && AValue != QTime(0, 0) ? AValue.toString(QStringLiteral("hhmmss")) : QString();
}

QDateTime TVOZaInformacao::AsTimeStamp() const
{
    const QString d = soDigitos(m_valor.trimmed());
    // The text carries no year, so the current one is supplied at each read. 29 February therefore
    // reads as invalid outside a leap year.
    const QDate dia = data(QDate::currentDate().year(), parte(d, 2, 2), parte(d, 0, 2));
    if (!dia.isValid())
        return {};
    // Missing time pieces count as zero here, unlike in AsTime: "0103" is midnight on 1 March. A
    // piece that is present but out of range, such as hour 25, still makes the whole result
    // invalid.
    const QTime hora(qMax(0, parte(d, 4, 2)), qMax(0, parte(d, 6, 2)), qMax(0, parte(d, 8, 2)));
    if (!hora.isValid())
        return {};
    return QDateTime(dia, hora);
}

void TVOZaInformacao::SetAsTimeStamp(const QDateTime& AValue)
{
    m_valor = AValue.isValid() ? AValue.toString(QStringLiteral("ddMMhhmmss")) : QString();
}

QDateTime TVOZaInformacao::AsTimeStampSQL() const
{
    const QString d = soDigitos(m_valor.trimmed());
    // Year first, so the positions differ from AsTimeStamp: "20240301143005" is 1 March 2024,
    // 14:30:05. The date is required and the time pieces default to zero.
    const QDate dia = data(parte(d, 0, 4), parte(d, 4, 2), parte(d, 6, 2));
    if (!dia.isValid())
        return {};
    const QTime hora(qMax(0, parte(d, 8, 2)), qMax(0, parte(d, 10, 2)), qMax(0, parte(d, 12, 2)));
    if (!hora.isValid())
        return {};
    return QDateTime(dia, hora);
}

void TVOZaInformacao::SetAsTimeStampSQL(const QDateTime& AValue)
{
    m_valor = AValue.isValid() ? AValue.toString(QStringLiteral("yyyyMMddhhmmss")) : QString();
}

QByteArray TVOZaInformacao::AsBinary() const
{
    auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    const QByteArray t = m_valor.toLatin1();
    QByteArray r;
    r.reserve(t.size());
    for (qsizetype i = 0; i < t.size(); ++i) {
        // An escape needs the backslash, a lowercase x and two hex digits; anything less is copied
        // as it stands. After a match i advances by 3 and the loop adds the fourth step.
        if (t[i] == '\\' && i + 3 < t.size() && t[i + 1] == 'x' && hex(t[i + 2]) && hex(t[i + 3])) {
            r += char(t.mid(i + 2, 2).toInt(nullptr, 16));
            i += 3;
        } else {
            r += t[i];
        }
    }
    return r;
}

void TVOZaInformacao::SetAsBinary(const QByteArray& AValue)
{
    QString r;
    for (const char c : AValue) {
        const auto b = static_cast<unsigned char>(c);
        // Two digits are always written, because AsBinary reads exactly two: byte 5 becomes "\x05"
        // and byte 27 "\x1B". toUpper acts on the digits alone and leaves the x lowercase, as
        // AsBinary expects.
        if (b < 32 || b > 127)
            r += QStringLiteral("\\x") + QString::number(b, 16).rightJustified(2, QLatin1Char('0')).toUpper();
        else
            r += QLatin1Char(c);
    }
    m_valor = r;
}

// --- the list --------------------------------------------------------------------------------------

TVOZaInformacao* TVOZaInformacoes::New()
{
    m_itens.push_back(std::make_unique<TVOZaInformacao>());
    // The list keeps ownership. The pointer survives growth of the vector, since only the smart
    // pointers move, but not the removal or replacement of the value.
    return m_itens.back().get();
}

int TVOZaInformacoes::Add(std::unique_ptr<TVOZaInformacao> AValue)
{
    // A null pointer is stored like any other value; the name search and SaveToFile step over it.
    m_itens.push_back(std::move(AValue));
    return Count() - 1;
}

void TVOZaInformacoes::Insert(int AIndex, std::unique_ptr<TVOZaInformacao> AValue)
{
    // An index equal to Count is accepted here and appends; the other index checks stop at Count -
    // 1.
    if (AIndex < 0 || AIndex > Count())
        throw plat::Erro(QStringLiteral("Índice fora da lista (%1)").arg(AIndex));
    m_itens.insert(m_itens.begin() + AIndex, std::move(AValue));
}

TVOZaInformacao* TVOZaInformacoes::Items(int AIndex) const
{
    if (AIndex < 0 || AIndex >= Count())
        throw plat::Erro(QStringLiteral("Índice fora da lista (%1)").arg(AIndex));
    return m_itens[size_t(AIndex)].get();
}

void TVOZaInformacoes::SetItems(int AIndex, std::unique_ptr<TVOZaInformacao> AValue)
{
    if (AIndex < 0 || AIndex >= Count())
        throw plat::Erro(QStringLiteral("Índice fora da lista (%1)").arg(AIndex));
    m_itens[size_t(AIndex)] = std::move(AValue);
}

void TVOZaInformacoes::Delete(int AIndex)
{
    if (AIndex < 0 || AIndex >= Count())
        throw plat::Erro(QStringLiteral("Índice fora da lista (%1)").arg(AIndex));
    m_itens.erase(m_itens.begin() + AIndex);
}

void TVOZaInformacoes::Clear()
{
    m_itens.clear();
}

TVOZaInformacao* TVOZaInformacoes::FindFieldByName(const QString& AName) const
{
    for (const auto& i : m_itens)
        if (i && i->Nome.compare(AName, Qt::CaseInsensitive) == 0)
            return i.get();
    return nullptr;
}

TVOZaInformacao* TVOZaInformacoes::FieldByName(const QString& AName) const
{
    TVOZaInformacao* r = FindFieldByName(AName);
    if (!r)
        throw plat::Erro(QStringLiteral("Campo \"%1\" não encontrado.").arg(AName));
    return r;
}

TVOZaInformacao* TVOZaInformacoes::AddField(const QString& AName, const QString& AValue)
{
    // An existing value keeps its place and the spelling of its name; only its text changes.
    TVOZaInformacao* r = FindFieldByName(AName);
    if (!r) {
        m_itens.push_back(std::make_unique<TVOZaInformacao>(AName));
        r = m_itens.back().get();
    }
    r->SetAsString(AValue);
    return r;
}

void TVOZaInformacoes::SaveToFile(const QString& AFileName) const
{
    // Two parallel lists, one of names seen and one of finished lines. A=1, b=2, a=3 gives "a=3"
    // then "b=2": the later line, with its own spelling, replaces the earlier one in place.
    QStringList nomes;
    QStringList linhas;
    for (const auto& i : m_itens) {
        if (!i || i->AsString().isEmpty())
            continue;
        const QString linha = i->Nome + QLatin1Char('=') + i->AsString();
        qsizetype onde = -1;
        for (qsizetype k = 0; k < nomes.size(); ++k)
            if (nomes[k].compare(i->Nome, Qt::CaseInsensitive) == 0) {
                onde = k;
                break;
            }
        if (onde >= 0) {
            linhas[onde] = linha;
        } else {
            nomes.append(i->Nome);
            linhas.append(linha);
        }
    }
    QByteArray conteudo;
    for (const QString& l : linhas)
        conteudo += paraCp1252(l) + "\r\n";

    // QSaveFile writes to a temporary file and replaces the target only at commit, so a failure at
    // any of the three steps leaves an existing file untouched.
    QSaveFile f(AFileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(conteudo) != conteudo.size() || !f.commit())
        throw plat::Erro(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(AFileName, f.errorString()));
}

void TVOZaInformacoes::LoadFromFile(const QString& AFileName)
{
    // Clearing comes before opening, so a file that cannot be opened leaves the list empty.
    Clear();
    QFile f(AFileName);
    if (!f.open(QIODevice::ReadOnly))
        throw plat::Erro(QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2").arg(AFileName, f.errorString()));
    const QString texto = deCp1252(f.readAll());
    QStringList linhas = texto.split(QLatin1Char('\n'));
    for (QString l : linhas) {
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
        if (l.isEmpty())
            continue;
        // The first "=" separates name and text, so "a=b=c" is the name a with the text "b=c". A
        // line without one becomes a name with an empty text.
        const qsizetype igual = l.indexOf(QLatin1Char('='));
        if (igual < 0)
            AddField(l, QString());
        else
            AddField(l.left(igual), l.mid(igual + 1));
    }
}
