#pragma once
// The MF-e validator's side of a card payment. A terminal whose SAT component drives an MF-e must
// announce every card payment to the validator before the sale is sent; the fiscal route owns that
// component and comes later in the order of building, so the closing screens reach it through this
// interface and the program installs the real one.
#include <Decimal.h>

#include <QList>
#include <functional>
#include <memory>

namespace fechamento {

class INotaFiscalPagamento {
public:
    virtual ~INotaFiscalPagamento() = default;
    // The SAT component's model is one that takes payment announcements (the stdcall library or the
    // MF-e Integrador).
    virtual bool UtilizaMFe() const = 0;
    // Announces one card payment of vTotalVenda for sale nNumeroVenda of company nFilial (vICMS is
    // handed the sale's total) and fills the last element of IdPagamentos with the payment's
    // identifier. False when the validator refuses it; may also throw.
    virtual bool EnviarPagamento(const plat::Decimal& vICMS, const plat::Decimal& vTotalVenda, int nFilial,
                                 int nNumeroVenda, QList<qint64>& IdPagamentos) = 0;
};

// Makes one component per announcement, as each announcement creates and frees its own.
using FabricaNotaFiscalPagamento = std::function<std::unique_ptr<INotaFiscalPagamento>()>;

// Installs the maker; an empty one means the terminal has nothing to announce to. Returns the previous.
FabricaNotaFiscalPagamento DefinirFabricaNotaFiscalPagamento(FabricaNotaFiscalPagamento fabrica);
// A new component, or null when none is installed.
std::unique_ptr<INotaFiscalPagamento> CriarNotaFiscalPagamento();

}  // namespace fechamento
