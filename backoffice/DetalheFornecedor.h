#pragma once
// The supplier register, which the product and stock screens open without building on it: the
// program installs the register behind this interface.
class QWidget;

class IDetalheFornecedor {
public:
    virtual ~IDetalheFornecedor() = default;
    // Opens the register modally on the supplier (0: a new one) and frees it. Returns the record's
    // id_fornecedor after closing, 0 when nothing was saved.
    virtual int Abrir(QWidget* sender, int id_fornecedor) = 0;
};

// The installed register; null until the program installs one.
IDetalheFornecedor* DetalheFornecedor();
// Installs the register; the caller keeps it alive. Returns the previous one.
IDetalheFornecedor* DefinirDetalheFornecedor(IDetalheFornecedor* registro);
