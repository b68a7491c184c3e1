#pragma once
// The datasets a closing receipt reads that are held in memory: one edited row (the sale record) and
// the payment lines as the receipt prints them; and the add-on line of a receipt item.
#include "CupomNaoFiscal.h"
#include "ParcelasPagamento.h"

#include <Decimal.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace plat {
class Consulta;
}

// One row held in memory and edited there (the sale record of the receipt).
class TRegistroMemoria : public TConjuntoDados {
public:
    void carregar(const plat::Consulta& q);  // the query's current row, every field
    void carregar(const QStringList& campos, const QVariantList& valores);
    bool vazio() const { return m_campos.isEmpty(); }
    void definir(const QString& campo, const QVariant& valor);
    plat::Decimal decimal(const QString& campo) const;
    QString texto(const QString& campo) const;
    int inteiro(const QString& campo) const;

    void primeiro() override { m_fim = m_campos.isEmpty(); }
    void proximo() override { m_fim = true; }
    bool fim() const override { return m_fim; }
    QVariant valor(const QString& campo) const override;
    QStringList campos() const override { return m_campos; }

private:
    qsizetype indice(const QString& campo) const;
    QStringList m_campos;
    QVariantList m_valores;
    bool m_fim = true;
};

// The closing's own payment line: the engine prints what the closing screens hand it as it is.
using TParcelaPagamento = fechamento::TParcelaPagamento;

// The payment lines printed on the receipt.
class TParcelasPagamento : public TConjuntoDados {
public:
    QList<TParcelaPagamento> linhas;
    plat::Decimal total_pagamento() const;

    void primeiro() override { m_linha = 0; }
    void proximo() override;
    bool fim() const override { return m_linha >= linhas.size(); }
    QVariant valor(const QString& campo) const override;
    QStringList campos() const override;

private:
    qsizetype m_linha = 0;
};

namespace fechamento {

// The add-on line of a receipt item: "Opcional: " + name + " (Valor: 11,00)".
QString TextoOpcionalCupom(const QString& descricao, const plat::Decimal& valor);

}  // namespace fechamento
