#pragma once
// The import of a supplier's NF-e XML, which the stock movement opens without building on it: the
// program installs the screen behind this interface.
class QWidget;

class IImportacaoNotaEntrada {
public:
    virtual ~IImportacaoNotaEntrada() = default;
    // Opens the import modally for the user and frees it.
    virtual void Abrir(QWidget* sender, int id_usuario) = 0;
};

// The installed screen; null until the program installs one.
IImportacaoNotaEntrada* ImportacaoNotaEntrada();
// Installs the screen; the caller keeps it alive. Returns the previous one.
IImportacaoNotaEntrada* DefinirImportacaoNotaEntrada(IImportacaoNotaEntrada* tela);
