#pragma once
// The two value kinds every document model shares: the four-decimal currency of the layouts'
// money, quantities and rates, and the owning list of a model's repeated groups.
#include <Abortar.h>
#include <Decimal.h>

#include <QString>
#include <memory>
#include <vector>

// Money, quantities and rates of the document models: an exact decimal kept at four places, so a
// value set with more places (a quantity of 1.23456) is held as the models have always held it
// (1.2346, halves to even). Compares and adds as the decimal it is.
class TvovMoeda : public plat::Decimal {
public:
    static constexpr int Casas = 4;

    TvovMoeda() = default;
    TvovMoeda(const plat::Decimal& valor) : plat::Decimal(valor.arredondado(Casas)) {}
    TvovMoeda(int valor) : plat::Decimal(valor) {}
    TvovMoeda(long long valor) : plat::Decimal(valor) {}
};

// The error of an index outside a list, with the index asked for.
class EListError : public plat::Erro {
public:
    explicit EListError(qsizetype indice)
        : plat::Erro(QStringLiteral("Índice da lista fora dos limites (%1)").arg(indice))
    {
    }
};

// A list that owns its entries: replacing, deleting or clearing an entry frees it. Copying a list
// (or assigning one to another) fills it with new entries copied one by one, so two documents never
// share an entry. Entries are addressed from 0.
template <typename T>
class TvovColecao {
public:
    TvovColecao() = default;
    TvovColecao(const TvovColecao& origem) { Assign(origem); }
    TvovColecao& operator=(const TvovColecao& origem)
    {
        Assign(origem);
        return *this;
    }
    virtual ~TvovColecao() = default;

    // A new entry, appended.
    T* New()
    {
        m_itens.push_back(std::make_unique<T>());
        return m_itens.back().get();
    }
    T* Add() { return New(); }

    T* Items(qsizetype Index) const { return m_itens.at(Verificado(Index)).get(); }
    T& operator[](qsizetype Index) const { return *Items(Index); }
    // Frees the entry at Index and owns the new one there. A null entry is refused, since every
    // reader of a list takes its entries as present.
    void SetItems(qsizetype Index, std::unique_ptr<T> Item)
    {
        const std::size_t i = Verificado(Index);
        if (!Item)
            throw plat::Erro(QStringLiteral("Item nulo não pode ser incluído na lista"));
        m_itens[i] = std::move(Item);
    }

    qsizetype Count() const { return static_cast<qsizetype>(m_itens.size()); }
    void Clear() { m_itens.clear(); }
    void Delete(qsizetype Index) { m_itens.erase(m_itens.begin() + static_cast<std::ptrdiff_t>(Verificado(Index))); }

    // Emptied and refilled with copies of the source's entries, in its order.
    void Assign(const TvovColecao& origem)
    {
        if (this == &origem)
            return;
        std::vector<std::unique_ptr<T>> copia;
        copia.reserve(origem.m_itens.size());
        for (const auto& item : origem.m_itens) {
            auto novo = std::make_unique<T>();
            novo->Assign(*item);
            copia.push_back(std::move(novo));
        }
        m_itens = std::move(copia);
    }

private:
    std::size_t Verificado(qsizetype Index) const
    {
        if (Index < 0 || Index >= Count())
            throw EListError(Index);
        return static_cast<std::size_t>(Index);
    }

    std::vector<std::unique_ptr<T>> m_itens;
};
