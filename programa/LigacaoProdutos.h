#pragma once
// The product and catalogue registers wired into the program: the record forms behind the unit,
// category, ingredient, optional and promotion lists, the product list and the NCM register of the
// ribbon, and the stand-in of the stock-movement screen that the product and ingredient registers
// call until that screen comes (the supplier register behind them is the real one).
class QWidget;

namespace programa {

// " PRODUTOS": the product list.
void AbrirListaProdutos(QWidget* dono);
// "NCM": the NCM register.
void AbrirCadastroNcm(QWidget* dono);

// Installs the openers and the stand-in for as long as it lives (the stand-in only where no other
// module installed the real screen).
class TLigacaoProdutos {
public:
    TLigacaoProdutos();
    ~TLigacaoProdutos();
    TLigacaoProdutos(const TLigacaoProdutos&) = delete;
    TLigacaoProdutos& operator=(const TLigacaoProdutos&) = delete;

private:
    struct Provisorios;
    Provisorios* d;
};

}  // namespace programa
