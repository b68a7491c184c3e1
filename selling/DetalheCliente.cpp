#include "DetalheCliente.h"

#include "ModuloProvisorio.h"

namespace {
IDetalheCliente* g_registro = nullptr;
}

// No value is returned: the method relies on RecusarModuloIndisponivel not coming back.
int TDetalheClienteProvisorio::NovoCliente(QWidget*)
{
    VerificarDireitoUsuario(QStringLiteral("b_acesso_clientes"));
    RecusarModuloIndisponivel();
}

IDetalheCliente* DetalheCliente()
{
    return g_registro;
}

IDetalheCliente* DefinirDetalheCliente(IDetalheCliente* registro)
{
    IDetalheCliente* anterior = g_registro;
    g_registro = registro;
    return anterior;
}
