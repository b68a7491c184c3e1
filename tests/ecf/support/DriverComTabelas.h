#pragma once
// A printer's driver as the tests of its documents hold it: its tables reachable, each made empty
// when first asked for, and a consumer named as the component names one after the opening (kept,
// not yet sent to the printer).
#include <VOZaECFClass.h>
#include <VOZaECFTabelas.h>

#include <memory>

namespace ecfteste {

template <class Driver>
class DriverComTabelas : public Driver {
public:
    using Driver::Driver;

    void consumidorNaoEnviado(const QString& doc, const QString& nome, const QString& endereco)
    {
        this->fpConsumidor->AtribuiConsumidor(doc, nome, endereco);
        this->fpConsumidor->SetEnviado(false);
    }
    TVOZaECFAliquotas& aliquotas() { return feito(this->fpAliquotas); }
    TVOZaECFComprovantesNaoFiscais& cnfs() { return feito(this->fpComprovantesNaoFiscais); }
    TVOZaECFRelatoriosGerenciais& relatorios() { return feito(this->fpRelatoriosGerenciais); }
    TVOZaECFFormasPagamento& formas() { return feito(this->fpFormasPagamentos); }

private:
    template <class T>
    static T& feito(std::unique_ptr<T>& tabela)
    {
        if (!tabela)
            tabela = std::make_unique<T>();
        return *tabela;
    }
};

}  // namespace ecfteste
