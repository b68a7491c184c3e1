#pragma once
// The advance payments of an open sale belong to the closing screens, which build on selling: the
// table screens open them through this interface, and the program installs the list.
class QWidget;

class IPagamentoAntecipado {
public:
    virtual ~IPagamentoAntecipado() = default;
    // Creates the list of the sale's advance payments with the owner, shows it modally and frees it.
    // It has no result: the caller reads its sale again afterwards. The list may cancel its own
    // creation (message, silent abort).
    virtual void Abrir(QWidget* owner, int id_venda, bool modo_touch) = 0;
};

// The list until the closing screens bring it: the notice that the module is not available.
class TPagamentoAntecipadoProvisorio : public IPagamentoAntecipado {
public:
    void Abrir(QWidget* owner, int id_venda, bool modo_touch) override;
};

// The installed list; null until the program installs one (opening it then does nothing).
IPagamentoAntecipado* PagamentoAntecipado();
// Installs the list; the caller keeps it alive. Returns the previous one.
IPagamentoAntecipado* DefinirPagamentoAntecipado(IPagamentoAntecipado* lista);
