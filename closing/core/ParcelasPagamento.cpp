/*
 * Holds the payment lines in one list and serves that list both as a Qt table model and as the
 * source of the closing's sums. The methods that change what the grid shows also signal it, so an
 * attached view follows by itself; the readers add up or copy the lines as they stand. Row numbers
 * are positions in the list: remover shifts the later ones down, so an index from localizar holds
 * only until the next removal or limpar.
 */
#include "ParcelasPagamento.h"

#include "CupomNaoFiscal.h"

namespace fechamento {

TParcelasPagamento::TParcelasPagamento(QObject* parent) : QAbstractTableModel(parent) {}

void TParcelasPagamento::adicionar(const TParcelaPagamento& p)
{
    // The new row's number is the size before the append: with two lines it is row 2, first and
    // last alike.
    beginInsertRows(QModelIndex(), quantidade(), quantidade());
    m_linhas.append(p);
    endInsertRows();
}

void TParcelasPagamento::somar(int i, const plat::Decimal& valor)
{
    // Precondition: i is an existing line, such as one localizar found (not its -1).
    m_linhas[i].valor += valor;
    emit dataChanged(index(i, ColunaValor), index(i, ColunaValor));
}

void TParcelasPagamento::remover(int i)
{
    beginRemoveRows(QModelIndex(), i, i);
    m_linhas.removeAt(i);
    endRemoveRows();
}

void TParcelasPagamento::limpar()
{
    beginResetModel();
    m_linhas.clear();
    endResetModel();
}

int TParcelasPagamento::localizar(const std::function<bool(const TParcelaPagamento&)>& teste) const
{
    for (int i = 0; i < quantidade(); ++i)
        if (teste(m_linhas.at(i)))
            return i;
    return -1;
}

plat::Decimal TParcelasPagamento::total_pagamento() const
{
    plat::Decimal total;
    for (const TParcelaPagamento& p : m_linhas)
        total += p.valor;
    return total;
}

plat::Decimal TParcelasPagamento::total_antecipado() const
{
    // Part of total_pagamento, not an amount beside it.
    plat::Decimal total;
    for (const TParcelaPagamento& p : m_linhas)
        if (p.antecipado)
            total += p.valor;
    return total;
}

std::unique_ptr<TConjuntoMemoria> TParcelasPagamento::conjunto() const
{
    auto c = std::make_unique<TConjuntoMemoria>(
        QStringList{QStringLiteral("id_formapgto"), QStringLiteral("desc_formapag"), QStringLiteral("valor"),
                    QStringLiteral("nro_autorizacao"), QStringLiteral("dinheiro"), QStringLiteral("antecipado"),
                    QStringLiteral("fiado"), QStringLiteral("id_conta")});
    // The values go by position, so they must keep the order of the names above.
    for (const TParcelaPagamento& p : m_linhas)
        c->adicionar({p.id_formapgto, p.desc_formapag, QVariant::fromValue(p.valor), p.nro_autorizacao, p.dinheiro,
                      p.antecipado, p.fiado, p.id_conta});
    return c;
}

int TParcelasPagamento::rowCount(const QModelIndex& parent) const
{
    // A flat table: a cell has no children, so a valid parent gives 0 rows.
    return parent.isValid() ? 0 : quantidade();
}

int TParcelasPagamento::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant TParcelasPagamento::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= quantidade())
        return {};
    const TParcelaPagamento& p = m_linhas.at(index.row());
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case ColunaExcluir:
            return QStringLiteral("X");
        case ColunaForma:
            return p.desc_formapag;
        case ColunaValor:
            return p.valor.paraTextoBrasil(2);
        default:
            return {};
        }
    }
    if (role == Qt::TextAlignmentRole && index.column() == ColunaValor)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::TextAlignmentRole && index.column() == ColunaExcluir)
        return int(Qt::AlignCenter);
    return {};
}

QVariant TParcelasPagamento::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case ColunaForma:
        return QStringLiteral("Forma de pagamento");
    case ColunaValor:
        return QStringLiteral("Valor");
    default:
        return QString();
    }
}

}  // namespace fechamento

namespace fechamento {

void TParcelasPagamento::definirAntecipado(int i, int id_venda_pag_antecipado)
{
    // No dataChanged here: none of the three columns shows this key.
    m_linhas[i].id_venda_pag_antecipado = id_venda_pag_antecipado;
}

}  // namespace fechamento
