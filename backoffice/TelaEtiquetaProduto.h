#pragma once
// The product label printing, which the product list opens without building on it: the program
// installs the screen behind this interface.
class QWidget;

class IEtiquetaProduto {
public:
    virtual ~IEtiquetaProduto() = default;
    // Opens the label printing modally and frees it.
    virtual void Abrir(QWidget* sender) = 0;
};

// The installed screen; null until the program installs one.
IEtiquetaProduto* EtiquetaProduto();
// Installs the screen; the caller keeps it alive. Returns the previous one.
IEtiquetaProduto* DefinirEtiquetaProduto(IEtiquetaProduto* tela);
