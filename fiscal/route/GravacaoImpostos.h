#pragma once
// A fiscal document's write-back of the sale's lines' taxes and of its payments' forms: one
// statement for every line and one for every payment, whatever their number, each kept prepared on
// the session. A line or payment named twice keeps its later values, as one update after the other
// left it.
#include <QVariant>
#include <QVariantList>
#include <memory>

namespace plat {
class Conexao;
class Consulta;
}  // namespace plat

struct TImpostosLinha {
    QVariant nItem, orm, cst, cso, icmsPerc, icmsValor, pisCst, pisPerc, pisValor, cofCst, cofPerc, cofValor, cfop, redBc,
        redBcSt;
};

class TImpostosLinhas {
public:
    void Acrescentar(const TImpostosLinha& l);
    bool Vazia() const { return m_linhas.isEmpty(); }
    // The update of every line of sale `venda` of company `empresa`.
    std::unique_ptr<plat::Consulta> Atualizacao(plat::Conexao* conexao, const QVariant& venda, const QVariant& empresa) const;

private:
    QList<TImpostosLinha> m_linhas;
};

class TFormasPagamento {
public:
    void Acrescentar(int forma, int nPagto);
    bool Vazia() const { return m_nPagto.isEmpty(); }
    // The update of every payment line of closing `encerramento` of company `empresa`.
    std::unique_ptr<plat::Consulta> Atualizacao(plat::Conexao* conexao, const QVariant& encerramento,
                                                const QVariant& empresa) const;

private:
    QVariantList m_forma, m_nPagto;
};
