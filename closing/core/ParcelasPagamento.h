#pragma once
// The payment lines of a closing, kept in memory until the closing writes them: the list the closing
// screens fill through their payment-form buttons and hand to the closing and to the receipt.
#include <Decimal.h>

#include <QAbstractTableModel>
#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class TConjuntoMemoria;

// One instalment of an on-account sale as the instalment dialog hands it to the closing (the
// balance row is no receivable).
struct TParcelaFiado {
    QString documento;  // "Saldo do cliente", or the document, a hyphen and the instalment number
    QDate vencimento;
    plat::Decimal valor;
    bool parcela_saldo_cliente = false;
};

namespace fechamento {

struct TParcelaPagamento {
    int id_formapgto = 0;
    QString desc_formapag;
    plat::Decimal valor;
    QString nro_autorizacao;
    bool dinheiro = false;
    bool antecipado = false;  // taken before the closing: it cannot be deleted here
    bool fiado = false;       // on account: becomes receivables at the closing
    int id_conta = 0;         // the form's account, for on-account lines
    int id_venda_pag_antecipado = 0;  // the advance row an advance line stands for
};

// The grid shows a delete button, "Forma de pagamento" and "Valor".
class TParcelasPagamento : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TParcelasPagamento(QObject* parent = nullptr);

    enum Coluna { ColunaExcluir = 0, ColunaForma = 1, ColunaValor = 2 };

    int quantidade() const { return int(m_linhas.size()); }
    const TParcelaPagamento& linha(int i) const { return m_linhas.at(i); }
    const QList<TParcelaPagamento>& linhas() const { return m_linhas; }

    void adicionar(const TParcelaPagamento& p);
    void somar(int i, const plat::Decimal& valor);
    void remover(int i);
    void definirAntecipado(int i, int id_venda_pag_antecipado);
    void limpar();
    // The first line that passes the test; -1 when none.
    int localizar(const std::function<bool(const TParcelaPagamento&)>& teste) const;

    // The aggregate total_pagamento.
    plat::Decimal total_pagamento() const;
    plat::Decimal total_antecipado() const;

    // The lines as the receipt reads them (id_formapgto, desc_formapag, valor, nro_autorizacao,
    // dinheiro, antecipado, fiado, id_conta).
    std::unique_ptr<TConjuntoMemoria> conjunto() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<TParcelaPagamento> m_linhas;
};

}  // namespace fechamento
