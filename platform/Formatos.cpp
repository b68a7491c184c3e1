#include "Formatos.h"

namespace plat {

namespace {
QString g_formato = QStringLiteral("dd/MM/yyyy HH:mm:ss");
}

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
    const Decimal r = valor.arredondado(2);
    return r.sinal() < 0 ? QStringLiteral("-R$ ") + (-r).paraTextoBrasil(2) : QStringLiteral("R$ ") + r.paraTextoBrasil(2);
}

QString ReaisTextoSemMilhar(const Decimal& valor)
{
    return QStringLiteral("R$ ") + valor.paraTextoBrasil(2, false);
}

}  // namespace plat
