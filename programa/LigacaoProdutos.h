#pragma once
// The product and catalogue registers wired into the program: the record forms behind the unit,
// category, ingredient, optional and promotion lists, and the product list and the NCM register of
// the ribbon.
#include <QString>

class QWidget;

namespace programa {

// " PRODUTOS": the product list.
void AbrirListaProdutos(QWidget* dono);
// "NCM": the NCM register.
void AbrirCadastroNcm(QWidget* dono);

// Installs the record forms behind the lists for as long as it lives.
class TLigacaoProdutos {
public:
    TLigacaoProdutos();
    ~TLigacaoProdutos();
    TLigacaoProdutos(const TLigacaoProdutos&) = delete;
    TLigacaoProdutos& operator=(const TLigacaoProdutos&) = delete;
};

}  // namespace programa
