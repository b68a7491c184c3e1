#pragma once
// The product and catalogue registers wired into the program: the record forms behind the unit,
// category, ingredient, optional and promotion lists, the product list and the NCM register of the
// ribbon, the stock-movement screen that the product and ingredient registers call, and the stand-ins
// of the label printing and of the supplier NF-e import until those come.
#include <QString>

class QWidget;

namespace programa {

// " PRODUTOS": the product list.
void AbrirListaProdutos(QWidget* dono);
// "MOVIMENTAÇÃO DE ESTOQUE" and the registers' "Mov. Estoque": the stock movement, free (id 0) or on
// one product ("M") or ingredient ("C").
void AbrirMovimentoEstoque(QWidget* dono, int id, const QString& tipo);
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
