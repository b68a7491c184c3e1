/*
 * Provides two in-memory data sets that are read through the TConjuntoDados cursor: primeiro, then
 * valor and proximo until fim. TRegistroMemoria keeps one row as two parallel lists of names and
 * values, while TParcelasPagamento walks its payment lines by index and maps field names to struct
 * members. Both ignore case in field names and throw plat::Erro for an unknown one.
 */
#include "ConjuntosCupom.h"

#include <Abortar.h>
#include <Sql.h>

using plat::Decimal;

namespace {

QVariant comoVariant(const Decimal& d)
{
    return QVariant::fromValue(d);
}

}  // namespace

// ---- Datasets in memory -------------------------------------------------------------------------

void TRegistroMemoria::carregar(const plat::Consulta& q)
{
    m_campos.clear();
    m_valores.clear();
    for (int i = 0; i < q.campos(); ++i) {
        m_campos.append(q.nomeCampo(i));
        m_valores.append(q.valor(i));
    }
    // Loading also puts the cursor on the row; a row without fields counts as no row, so fim() is
    // true at once.
    m_fim = m_campos.isEmpty();
}

void TRegistroMemoria::carregar(const QStringList& campos, const QVariantList& valores)
{
    // Both lists must have the same length, because a position found in the names is used directly
    // in the values.
    m_campos = campos;
    m_valores = valores;
    m_fim = m_campos.isEmpty();
}

qsizetype TRegistroMemoria::indice(const QString& campo) const
{
    for (qsizetype i = 0; i < m_campos.size(); ++i)
        if (m_campos.at(i).compare(campo, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Only an existing field can be changed; an unknown name throws and does not add a field.
void TRegistroMemoria::definir(const QString& campo, const QVariant& v)
{
    const qsizetype i = indice(campo);
    if (i < 0)
        throw plat::Erro(QStringLiteral("Campo \"%1\" não encontrado.").arg(campo));
    m_valores[i] = v;
}

// The cursor is not consulted, so the row can still be read after proximo() has ended it.
QVariant TRegistroMemoria::valor(const QString& campo) const
{
    const qsizetype i = indice(campo);
    if (i < 0)
        throw plat::Erro(QStringLiteral("Campo \"%1\" não encontrado.").arg(campo));
    return m_valores.at(i);
}

Decimal TRegistroMemoria::decimal(const QString& campo) const
{
    return plat::VariantDecimal(valor(campo));
}

QString TRegistroMemoria::texto(const QString& campo) const
{
    return plat::VariantTexto(valor(campo));
}

int TRegistroMemoria::inteiro(const QString& campo) const
{
    return plat::VariantInteiro(valor(campo));
}

// Sums every line without touching the cursor, so it can be called in the middle of a walk.
Decimal TParcelasPagamento::total_pagamento() const
{
    Decimal t;
    for (const auto& p : linhas)
        t += p.valor;
    return t;
}

void TParcelasPagamento::proximo()
{
    if (!fim())
        ++m_linha;
}

// Keep this list in step with the names tested in valor(), which relies on it once the cursor is
// past the end.
QStringList TParcelasPagamento::campos() const
{
    return {QStringLiteral("id_formapgto"), QStringLiteral("desc_formapag"), QStringLiteral("valor"),
            QStringLiteral("nro_autorizacao"), QStringLiteral("dinheiro"), QStringLiteral("antecipado"),
            QStringLiteral("fiado")};
}

QVariant TParcelasPagamento::valor(const QString& campo) const
{
    // Past the end a known field gives a null value, but an unknown one still throws, so a
    // misspelt name shows up even with no payment lines.
    if (fim()) {
        if (!campos().contains(campo, Qt::CaseInsensitive))
            throw plat::Erro(QStringLiteral("Campo \"%1\" não encontrado.").arg(campo));
        return QVariant();
    }
    const TParcelaPagamento& p = linhas.at(m_linha);
    const QString c = campo.toLower();
    if (c == QLatin1String("id_formapgto"))
        return p.id_formapgto;
    if (c == QLatin1String("desc_formapag"))
        return p.desc_formapag;
    if (c == QLatin1String("valor"))
        return comoVariant(p.valor);
    if (c == QLatin1String("nro_autorizacao"))
        return p.nro_autorizacao;
    if (c == QLatin1String("dinheiro"))
        return p.dinheiro;
    if (c == QLatin1String("antecipado"))
        return p.antecipado;
    if (c == QLatin1String("fiado"))
        return p.fiado;
    throw plat::Erro(QStringLiteral("Campo \"%1\" não encontrado.").arg(campo));
}

namespace fechamento {

QString TextoOpcionalCupom(const QString& descricao, const Decimal& valor)
{
    // Two decimals with a decimal comma and no grouping, whatever the server's locale.
    return QStringLiteral("Opcional: ") + descricao + QStringLiteral(" (Valor: ") + valor.paraTextoBrasil(2, false)
           + QStringLiteral(")");
}

}  // namespace fechamento
