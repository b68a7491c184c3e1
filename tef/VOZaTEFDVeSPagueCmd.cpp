/*
 * Converts between a list of name="value" lines and the bytes of a frame. The setters all end in
 * AddParamString, which writes into Params, and FrameEnvio turns those lines into bytes. In the
 * other direction SetFrameEnvio cuts the bytes into escaped lines, and the getters find a line
 * through ValorBruto, strip its quotes and undo the escapes. The collection flag selects the field
 * names for the sequence and the return code, so set it before writing either of them.
 */
#include "VOZaTEFDVeSPagueCmd.h"

#include <TextoAnsi.h>

namespace {

int ValorHexVS(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Each end is handled on its own because GetParamStrings passes pieces with a quote on one side
// only: "A";"B" is split into "A and B", which become A and B.
QString SemAspasVS(QString v)
{
    if (v.startsWith(QLatin1Char('"')))
        v.remove(0, 1);
    if (v.endsWith(QLatin1Char('"')))
        v.chop(1);
    return v;
}

// The flag can only go from true to false here, so one flag can gather the result of several
// reads. A range outside the text gives 0 and clears it.
int NumeroVS(const QString& s, int pos, int tam, bool& ok)
{
    if (pos < 0 || pos + tam > s.size()) {
        ok = false;
        return 0;
    }
    bool bom = false;
    const int n = s.mid(pos, tam).toInt(&bom);
    ok = ok && bom;
    return n;
}

}  // namespace

void TVOZaTEFDVeSPagueCmd::Clear()
{
    Params.clear();
    m_sequencial = 0;
    m_isColeta = false;
}

QByteArray TVOZaTEFDVeSPagueCmd::Desescapar(const QByteArray& ATexto)
{
    QByteArray r;
    r.reserve(ATexto.size());
    const qsizetype n = ATexto.size();
    for (qsizetype i = 0; i < n; ++i) {
        // Both digits must exist, so a cut "\x4" at the end stays as it is. "\x41" gives 4 * 16 +
        // 1 = 65, the letter A; the 3 added below plus the loop step skip all four characters.
        if (ATexto[i] == '\\' && i + 3 < n && ATexto[i + 1] == 'x') {
            const int a = ValorHexVS(ATexto[i + 2]);
            const int b = ValorHexVS(ATexto[i + 3]);
            if (a >= 0 && b >= 0) {
                r.append(char(a * 16 + b));
                i += 3;
                continue;
            }
        }
        r.append(ATexto[i]);
    }
    return r;
}

QByteArray TVOZaTEFDVeSPagueCmd::Escapar(const QByteArray& ABytes)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray r;
    r.reserve(ABytes.size());
    for (char c : ABytes) {
        // A plain char may be signed, and a byte above 127 would then give a negative index into
        // the digit table. Byte 231 splits into 14 and 7 and is written as "\xE7".
        const auto b = static_cast<unsigned char>(c);
        if (b < 32 || b > 127) {
            r.append('\\');
            r.append('x');
            r.append(hex[b >> 4]);
            r.append(hex[b & 15]);
        } else {
            r.append(c);
        }
    }
    return r;
}

QString TVOZaTEFDVeSPagueCmd::TextoDoValor(const QString& AValor)
{
    // An escape stands for a Windows-1252 byte, not a Unicode code point, so it is resolved while
    // the text is in ANSI form. "\x80" is the euro sign there but a control character in Unicode.
    return plat::AnsiParaTexto(Desescapar(plat::TextoParaAnsi(AValor)));
}

QString TVOZaTEFDVeSPagueCmd::ValorParaTexto(const plat::Decimal& AValor)
{
    return AValor.paraTextoCurto();
}

plat::Decimal TVOZaTEFDVeSPagueCmd::TextoParaValor(const QString& ATexto)
{
    QString t = ATexto.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const plat::Decimal d = plat::Decimal::deTexto(t, &ok);
    // Unreadable text gives a default Decimal, which the caller can't tell from a value really
    // received.
    return ok ? d : plat::Decimal();
}

QDateTime TVOZaTEFDVeSPagueCmd::TextoParaDataHora(const QString& ATexto)
{
    const QString s = ATexto.trimmed();
    QDate data;
    bool ok = true;
    if (s.contains(QLatin1Char('-'))) {
        const int a = NumeroVS(s, 0, 4, ok), m = NumeroVS(s, 5, 2, ok), d = NumeroVS(s, 8, 2, ok);
        if (ok)
            data = QDate(a, m, d);
    } else if (s.contains(QLatin1Char('/'))) {
        const int d = NumeroVS(s, 0, 2, ok), m = NumeroVS(s, 3, 2, ok), a = NumeroVS(s, 6, 4, ok);
        if (ok)
            data = QDate(a, m, d);
    }
    QTime hora;
    const int p = s.indexOf(QLatin1Char(':'));
    // The other parts are found from the first colon, so a time reads the same with or without a
    // date before it. In "14:05:09.250" the colon is at 2, and the parts start at 0, 3, 6 and 9.
    // "14:05" has no seconds and is dropped; a valid date then gets midnight.
    if (p >= 0) {
        bool okh = true;
        const int h = NumeroVS(s, p - 2, 2, okh), mi = NumeroVS(s, p + 1, 2, okh), se = NumeroVS(s, p + 4, 2, okh);
        // The milliseconds have their own flag, so a time without them is still accepted.
        bool okz = true;
        const int z = NumeroVS(s, p + 7, 3, okz);
        if (okh)
            hora = QTime(h, mi, se, okz ? z : 0);
    }
    if (data.isValid())
        return QDateTime(data, hora.isValid() ? hora : QTime(0, 0));
    if (hora.isValid())
        return QDateTime(QDate(1899, 12, 30), hora);  // a time alone: the day zero of the dialect
    return QDateTime();
}

QString TVOZaTEFDVeSPagueCmd::DataHoraParaTexto(const QDateTime& AValor, QChar ATipo)
{
    const QChar t = ATipo.toUpper();
    if (t == QLatin1Char('D'))
        return AValor.date().toString(QStringLiteral("yyyy-MM-dd"));
    if (t == QLatin1Char('H') || t == QLatin1Char('T'))
        return AValor.time().toString(QStringLiteral("hh:mm:ss.zzz"));
    return AValor.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
}

void TVOZaTEFDVeSPagueCmd::AddParamString(const QString& AParam, const QString& AValor)
{
    const QString linha = AParam + QStringLiteral("=\"") + AValor + QLatin1Char('"');
    // The "=" belongs to the prefix, so setting "retorno" can't overwrite a longer name that
    // begins the same way. A repeated set replaces the line where it stands and keeps the order of
    // the frame.
    const QString prefixo = AParam + QLatin1Char('=');
    for (QString& l : Params) {
        if (l.startsWith(prefixo)) {
            l = linha;
            return;
        }
    }
    Params.append(linha);
}

void TVOZaTEFDVeSPagueCmd::AddParamInteger(const QString& AParam, long long AValor)
{
    AddParamString(AParam, QString::number(AValor));
}

void TVOZaTEFDVeSPagueCmd::AddParamDouble(const QString& AParam, const plat::Decimal& AValor)
{
    AddParamString(AParam, ValorParaTexto(AValor));
}

void TVOZaTEFDVeSPagueCmd::AddParamDateTime(const QString& AParam, const QDateTime& AValor, QChar ATipo)
{
    AddParamString(AParam, DataHoraParaTexto(AValor, ATipo));
}

void TVOZaTEFDVeSPagueCmd::AddParamStrings(const QString& AParam, const QStringList& AValores)
{
    // AddParamString adds the outer quotes, so A and B become "A";"B". An empty list is written as
    // "" and reads back as one empty item.
    AddParamString(AParam, AValores.join(QStringLiteral("\";\"")));
}

QString TVOZaTEFDVeSPagueCmd::ValorBruto(const QString& AParam) const
{
    for (const QString& l : Params) {
        // Just the first "=" separates name and value, so a value may contain more of them. If a
        // name is repeated, its first line wins.
        const qsizetype igual = l.indexOf(QLatin1Char('='));
        if (igual >= 0 && l.left(igual).trimmed() == AParam)
            return l.mid(igual + 1).trimmed();
    }
    return QString();
}

QString TVOZaTEFDVeSPagueCmd::GetParamString(const QString& AParam) const
{
    // The quotes go before the escapes are undone; in the other order, a value ending in an
    // escaped quote, "\x22", would lose it.
    return TextoDoValor(SemAspasVS(ValorBruto(AParam)));
}

long long TVOZaTEFDVeSPagueCmd::GetParamInteger(const QString& AParam) const
{
    bool ok = false;
    const long long n = GetParamString(AParam).trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

plat::Decimal TVOZaTEFDVeSPagueCmd::GetParamDouble(const QString& AParam) const
{
    return TextoParaValor(GetParamString(AParam));
}

QDateTime TVOZaTEFDVeSPagueCmd::GetParamDateTime(const QString& AParam) const
{
    return TextoParaDataHora(GetParamString(AParam));
}

QStringList TVOZaTEFDVeSPagueCmd::GetParamStrings(const QString& AParam) const
{
    QStringList itens;
    const QString bruto = ValorBruto(AParam);
    // Splitting an empty text would give one empty item, so an absent parameter returns here with
    // an empty list.
    if (bruto.isEmpty())
        return itens;
    for (const QString& item : bruto.split(QStringLiteral("\";\"")))
        itens.append(TextoDoValor(SemAspasVS(item)));
    return itens;
}

QString TVOZaTEFDVeSPagueCmd::NomeSequencial() const
{
    return m_isColeta ? QStringLiteral("automacao_coleta_sequencial") : QStringLiteral("sequencial");
}

QString TVOZaTEFDVeSPagueCmd::NomeRetorno() const
{
    return m_isColeta ? QStringLiteral("automacao_coleta_retorno") : QStringLiteral("retorno");
}

void TVOZaTEFDVeSPagueCmd::SetServico(const QString& AServico)
{
    // Read before Params is emptied: after an answer is parsed the stored number is 0 and the
    // sequence exists only as a line there. The flag is cleared afterwards, so the new number goes
    // out as "sequencial".
    const int proximo = Sequencial() + 1;
    Params.clear();
    m_isColeta = false;
    SetSequencial(proximo);
    SetRetorno(1);
    AddParamString(QStringLiteral("servico"), AServico);
}

int TVOZaTEFDVeSPagueCmd::Sequencial() const
{
    if (m_sequencial != 0)
        return m_sequencial;
    return int(GetParamInteger(NomeSequencial()));
}

void TVOZaTEFDVeSPagueCmd::SetSequencial(int AValor)
{
    m_sequencial = AValor;
    AddParamInteger(NomeSequencial(), AValor);
}

int TVOZaTEFDVeSPagueCmd::Retorno() const
{
    // An absent or non-numeric field also reads as 0.
    return int(GetParamInteger(NomeRetorno()));
}

void TVOZaTEFDVeSPagueCmd::SetRetorno(int AValor)
{
    AddParamInteger(NomeRetorno(), AValor);
}

QByteArray TVOZaTEFDVeSPagueCmd::FrameEnvio() const
{
    QByteArray r;
    for (const QString& l : Params) {
        r.append(Desescapar(plat::TextoParaAnsi(l)));
        r.append("\r\n");
    }
    return r;
}

void TVOZaTEFDVeSPagueCmd::SetFrameEnvio(const QByteArray& AFrame)
{
    Params.clear();
    m_sequencial = 0;
    // One pass: CR LF is a line feed; a line feed right after a closing quote ends the parameter,
    // except right after the opening '="' of a value; every other byte outside 32..127 is escaped.
    static const char hex[] = "0123456789ABCDEF";
    QByteArray linha;
    const qsizetype n = AFrame.size();
    for (qsizetype i = 0; i < n; ++i) {
        auto b = static_cast<unsigned char>(AFrame[i]);
        // Only the CR is skipped; the LF is judged in the next round. A CR without LF is kept as
        // "\x0D".
        if (b == '\r' && i + 1 < n && AFrame[i + 1] == '\n')
            continue;
        if (b == '\n') {
            const qsizetype t = linha.size();
            const bool aposAspas = t >= 1 && linha[t - 1] == '"';
            // With a=" before it, the line feed is the first character of the value and is kept as
            // "\x0A". With a="" the character before the last quote is another quote, so the
            // parameter ends.
            const bool aberturaValor = t >= 2 && linha[t - 2] == '=' && aposAspas;
            if (aposAspas && !aberturaValor) {
                Params.append(QString::fromLatin1(linha));
                linha.clear();
                continue;
            }
        }
        if (b < 32 || b > 127) {
            linha.append('\\');
            linha.append('x');
            linha.append(hex[b >> 4]);
            linha.append(hex[b & 15]);
        } else {
            linha.append(char(b));
        }
    }
    // The last parameter may come without a line break after it.
    if (!linha.isEmpty())
        Params.append(QString::fromLatin1(linha));
    m_isColeta = false;
    // Needs the complete Params. A collection number that is absent or 0 leaves the frame an
    // ordinary one, read through "sequencial" and "retorno".
    m_isColeta = GetParamInteger(QStringLiteral("automacao_coleta_sequencial")) > 0;
}
