#pragma once
// The closing screen belongs to the closing library, which builds on selling: the map opens it
// through this interface, and the program installs the screen.
class QWidget;

class IFechamentoVenda {
public:
    virtual ~IFechamentoVenda() = default;
    // Creates the closing screen of the sale with the owner, shows it modally and frees it; true when
    // the sale was closed. The screen may cancel its own creation (message, silent abort).
    virtual bool Abrir(QWidget* owner, int id_venda) = 0;
    // The counter screens' form of it: the sale's number shown, and the touch keyboard beside the fields.
    virtual bool AbrirBalcao(QWidget* owner, int id_venda, int nro_venda, bool modo_touch)
    {
        (void)nro_venda;
        (void)modo_touch;
        return Abrir(owner, id_venda);
    }
};

// The installed screen; null until the program installs one (paying then does nothing).
IFechamentoVenda* FechamentoVenda();
// Installs the screen; the caller keeps it alive. Returns the previous one.
IFechamentoVenda* DefinirFechamentoVenda(IFechamentoVenda* tela);
