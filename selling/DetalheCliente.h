#pragma once
// The customer register belongs to the back office, which the selling screens do not build on: they
// open it through this interface, and the program installs the register.
#include <QString>

class QWidget;

class IDetalheCliente {
public:
    virtual ~IDetalheCliente() = default;
    // Opens the register on a new customer (id 0) with the owner, modally, and frees it. Returns the
    // saved customer's cli_001, 0 when nothing was saved. The register may cancel its own creation
    // (message, silent abort).
    virtual int NovoCliente(QWidget* owner) = 0;
    // Opens the register on the customer (0: a new one, with the telephone and name filled in, as
    // given) and returns the saved customer's cli_001, 0 when nothing was saved. The stand-in and the
    // registers that know no prefill open a new customer plainly.
    virtual int Abrir(QWidget* owner, int id_cliente, const QString& telefone, const QString& nome)
    {
        (void)telefone;
        (void)nome;
        return id_cliente > 0 ? 0 : NovoCliente(owner);
    }
};

// The register until the back office comes: its entry check (b_acesso_clientes), then the notice
// that the module is not available.
class TDetalheClienteProvisorio : public IDetalheCliente {
public:
    int NovoCliente(QWidget* owner) override;
};

// The installed register; null until the program installs one (registering then does nothing).
IDetalheCliente* DetalheCliente();
// Installs the register; the caller keeps it alive. Returns the previous one.
IDetalheCliente* DefinirDetalheCliente(IDetalheCliente* registro);
