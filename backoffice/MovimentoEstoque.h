#pragma once
// The stock-movement screen, which the product and ingredient registers open on one product without
// building on it: the program installs the screen behind this interface.
#include <QString>

class QWidget;

class IMovimentoEstoque {
public:
    virtual ~IMovimentoEstoque() = default;
    // Opens the screen modally on the product (mat_001) in the mode "M" (a product) or "C" (an
    // ingredient), and frees it.
    virtual void Abrir(QWidget* sender, int id, const QString& modo) = 0;
};

// The installed screen; null until the program installs one.
IMovimentoEstoque* MovimentoEstoque();
// Installs the screen; the caller keeps it alive. Returns the previous one.
IMovimentoEstoque* DefinirMovimentoEstoque(IMovimentoEstoque* tela);
