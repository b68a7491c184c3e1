/*
 * Turns dates, money and masked numbers into Brazilian text, and text back into dates. The date
 * functions share one process-wide pattern; the money functions hand over to Decimal, while
 * FormatarMascaraBrasil takes the mask apart and assembles digits, separators and sign itself.
 */
#include "Formatos.h"

#include <algorithm>

namespace plat {

namespace {
QString g_formato = QStringLiteral("dd/MM/yyyy HH:mm:ss");

bool EhMarcaDigito(QChar c) { return c == QLatin1Char('0') || c == QLatin1Char('#'); }

// Groups of three digits from the right, full stops between.
QString Agrupar(const QString& digitos)
{
    QString r;
    const qsizetype n = digitos.size();
    for (qsizetype i = 0; i < n; ++i) {
        // For "1234567", n - i is 6 at i = 1 and 3 at i = 4, which gives "1.234.567"; i > 0 keeps
        // "123456" from starting with a full stop.
        if (i > 0 && (n - i) % 3 == 0)
            r += QLatin1Char('.');
        r += digitos.at(i);
    }
    return r;
}
}  // namespace

QLocale LocaleBrasil()
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil);
}

void AplicarConvencoesBrasileiras()
{
    QLocale::setDefault(LocaleBrasil());
}

void DefinirFormatoDataHora(const QString& padrao)
{
    // No lock guards the pattern, so set it before other threads format or parse dates.
    g_formato = padrao;
}

QString FormatoDataHora()
{
    return g_formato;
}

QString DataHoraParaTexto(const QDateTime& dt)
{
    return dt.toString(g_formato);
}

QDateTime TextoParaDataHora(const QString& texto)
{
    const QString t = texto.trimmed();
    QDateTime dt = QDateTime::fromString(t, g_formato);
    if (dt.isValid())
        return dt;
    // The fallback pattern is whatever stands before the first space, "dd/MM/yyyy" at the start;
    // the time is then midnight.
    const QString soData = g_formato.section(QLatin1Char(' '), 0, 0);
    const QDate d = QDate::fromString(t, soData);
    return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
}

QString DinheiroTexto(const Decimal& valor)
{
    return valor.paraTextoBrasil(2);
}

QString DinheiroTextoSemMilhar(const Decimal& valor)
{
    return valor.paraTextoBrasil(2, false);
}

QString ReaisTexto(const Decimal& valor)
{
    // Rounded before the sign is tested, so -0.004 is already zero and does not get the "-R$ "
    // prefix.
    const Decimal r = valor.arredondado(2);
    return r.sinal() < 0 ? QStringLiteral("-R$ ") + (-r).paraTextoBrasil(2) : QStringLiteral("R$ ") + r.paraTextoBrasil(2);
}

QString ReaisTextoSemMilhar(const Decimal& valor)
{
    return QStringLiteral("R$ ") + valor.paraTextoBrasil(2, false);
}

QString FormatarMascaraBrasil(const plat::Decimal& valor, const QString& mascaraDada)
{
    const QString mascara = mascaraDada.isEmpty() ? QStringLiteral(",0.00") : mascaraDada;
    const qsizetype ponto = mascara.indexOf(QLatin1Char('.'));
    const QString inteira = ponto < 0 ? mascara : mascara.left(ponto);
    const QString fracao = ponto < 0 ? QString() : mascara.mid(ponto + 1);

    const bool milhares = inteira.contains(QLatin1Char(','));
    // The "0"s before the point set the least number of whole digits: "#,##0.00" asks for one, so
    // 0.25 gives "0,25", while "#.00" asks for none and gives ",25".
    const int minInteiros = int(inteira.count(QLatin1Char('0')));
    // Decimals up to the last "0" are always written, those of a "#" after it only when not zero.
    int maxCasas = 0, minCasas = 0;
    for (QChar c : fracao) {
        if (!EhMarcaDigito(c))
            continue;
        ++maxCasas;
        // For "0.0#" this ends with maxCasas 2 and minCasas 1: 3.10 is written "3,1" and 3.25
        // keeps both decimals.
        if (c == QLatin1Char('0'))
            minCasas = maxCasas;
    }
    maxCasas = std::min(maxCasas, plat::Decimal::EscalaMaxima);
    minCasas = std::min(minCasas, maxCasas);

    QString prefixo, sufixo;
    bool viuDigito = false;
    for (QChar c : inteira) {
        if (EhMarcaDigito(c))
            viuDigito = true;
        else if (c != QLatin1Char(','))
            (viuDigito ? sufixo : prefixo) += c;
    }
    for (QChar c : fracao)
        if (!EhMarcaDigito(c))
            sufixo += c;

    const plat::Decimal arredondado = valor.arredondado(maxCasas, plat::Decimal::Arredondamento::MeioParaCima);
    QString texto = arredondado.paraTexto();
    const bool negativo = texto.startsWith(QLatin1Char('-'));
    if (negativo)
        texto.remove(0, 1);
    const qsizetype sep = texto.indexOf(QLatin1Char('.'));
    QString digitosInteiros = sep < 0 ? texto : texto.left(sep);
    QString digitosFracao = sep < 0 ? QString() : texto.mid(sep + 1);
    while (digitosFracao.size() > minCasas && digitosFracao.endsWith(QLatin1Char('0')))
        digitosFracao.chop(1);
    // A whole part of "0" becomes empty here; the next loop puts back only as many zeros as the
    // mask demands.
    while (digitosInteiros.startsWith(QLatin1Char('0')))
        digitosInteiros.remove(0, 1);
    while (digitosInteiros.size() < minInteiros)
        digitosInteiros.prepend(QLatin1Char('0'));
    // Grouping comes after the padding so that added zeros are grouped too: 12 under "0,000"
    // becomes "0012", then "0.012".
    if (milhares)
        digitosInteiros = Agrupar(digitosInteiros);

    QString r = prefixo + digitosInteiros;
    if (!digitosFracao.isEmpty())
        r += QLatin1Char(',') + digitosFracao;
    r += sufixo;
    // A value that rounds to zero has no sign.
    if (negativo && !arredondado.ehZero())
        r.prepend(QLatin1Char('-'));
    return r;
}

}  // namespace plat
