/*
 * Turns the loose text of INI interchanges into typed values and loads the INI itself. The
 * functions share no state and differ in how they answer bad input: the number reader falls back
 * on the caller's default, while the date reader and the INI loader throw. The loader gets one
 * string that may be content or a file name and decides between them by its characters alone.
 */
#include "vovRotinasIni.h"

#include <VOZaDFeException.h>
#include <vovAuxiliar.h>

#include <Abortar.h>

#include <QFileInfo>

plat::Decimal TextoParaNumero(const QString& texto, const plat::Decimal& padrao)
{
    QString t = texto.trimmed();
    if (t.isEmpty())
        return padrao;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const plat::Decimal d = plat::Decimal::deTexto(t, &ok);
    return ok ? d : padrao;
}

QDateTime TextoParaDataHora(const QString& texto)
{
    QString t = texto.trimmed();
    if (t.isEmpty() || t == QLatin1String("0"))
        return QDateTime();
    // The offset first: its sign is no date separator.
    int fuso = 0;
    // An offset counts only after a time, hence the search for ":" in what precedes it:
    // "01/02/2024 10:30:00-04:00" loses its last six characters and leaves "01/02/2024 10:30:00".
    const bool comFuso =
        t.size() > 6 && FusoDeTexto(QStringView(t).right(6), fuso) && t.left(t.size() - 6).contains(QLatin1Char(':'));
    if (comFuso)
        t = t.left(t.size() - 6).trimmed();
    t.replace(QLatin1Char('-'), QLatin1Char('/'));
    // A pattern must match the whole text, so they are tried in turn: "5/3/2024 10:30" fails the
    // first for want of seconds and is read by the second.
    static const char* const padroes[] = {"d/M/yyyy H:m:s", "d/M/yyyy H:m", "d/M/yyyy", "d/M/yy H:m:s", "d/M/yy"};
    for (const char* p : padroes) {
        const QString padrao = QString::fromLatin1(p);
        if (padrao.contains(QLatin1Char('H'))) {
            const QDateTime dt = QDateTime::fromString(t, padrao);
            // The clock reading stays as written and only gains the offset; nothing is converted.
            if (dt.isValid())
                return comFuso ? QDateTime(dt.date(), dt.time(), Qt::OffsetFromUTC, fuso) : dt;
        } else {
            const QDate d = QDate::fromString(t, padrao);
            if (d.isValid())
                return QDateTime(d, QTime(0, 0));
        }
    }
    throw plat::Erro(QStringLiteral("'%1' não é uma data e hora válida").arg(texto));
}
void CarregarIniDeArquivoOuTexto(const QString& texto, TMemIniFile& ini)
{
    if (texto.contains(QLatin1Char('[')) && texto.contains(QLatin1Char(']')) && texto.contains(QLatin1Char('='))) {
        QString t;
        t.reserve(texto.size());
        const auto hexa = [](QChar c) {
            return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'));
        };
        for (qsizetype i = 0; i < texto.size(); ++i) {
            // The bound keeps both digits inside the text. "\x41" gives "A"; an incomplete escape
            // is copied as it stands.
            if (texto.at(i) == QLatin1Char('\\') && i + 3 < texto.size() && texto.at(i + 1) == QLatin1Char('x') &&
                hexa(texto.at(i + 2)) && hexa(texto.at(i + 3))) {
                t += QChar(char16_t(texto.mid(i + 2, 2).toUShort(nullptr, 16)));
                i += 3;
            } else {
                t += texto.at(i);
            }
        }
        ini.SetTexto(t);
        return;
    }
    const bool valido = !texto.isEmpty() && !(texto.contains(QLatin1Char('<')) && texto.contains(QLatin1Char('>'))) &&
                        texto.size() < 255;
    if (!valido)
        throw EVOZaDFeException(QStringLiteral("String INI informada não é válida."));
    // A folder, a device or a pipe is no INI file (a pipe would hold the reading up).
    if (!QFileInfo(texto).isFile() || !ini.CarregarArquivo(texto))
        throw EVOZaDFeException(QStringLiteral("Arquivo: %1 não encontrado.").arg(texto));
}
