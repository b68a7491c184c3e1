#include "VOZaECFTabelas.h"

#include "VOZaECFTipos.h"

namespace {
[[noreturn]] void tipoInvalido()
{
    throw EVOZaECFErro(QStringLiteral("Valores válidos para TVOZaECFAliquota.Tipo: \"T\" - ICMS ou \"S\" - ISS"));
}
}  // namespace

void TVOZaECFAliquota::SetTipo(QChar AValue)
{
    QChar t = AValue;
    if (t >= QLatin1Char('a') && t <= QLatin1Char('z'))
        t = t.toUpper();
    if (t == QLatin1Char(' '))
        t = QLatin1Char('T');
    if (t != QLatin1Char('T') && t != QLatin1Char('S'))
        tipoInvalido();
    m_tipo = t;
}

void TVOZaECFTotalizadorNaoTributado::SetTipo(QChar AValue)
{
    if (AValue != QLatin1Char('T') && AValue != QLatin1Char('S'))
        tipoInvalido();
    m_tipo = AValue;
}

void TVOZaECFConsumidor::Zera()
{
    m_documento.clear();
    m_nome.clear();
    m_endereco.clear();
    m_enviado = false;
}
