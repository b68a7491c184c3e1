#pragma once
// What the sale's rules ask of the shell's screens before or while they change a sale, without
// reaching a window: the main window's checks (the user's right to the map, an open cash register),
// which it installs while it lives, and the justification window of a cancellation, which the
// justification dialog installs when the program holds it.
#include <QString>

class IServicosMenuVenda {
public:
    virtual ~IServicosMenuVenda() = default;
    // Refuses (message, silent abort) when the flag is false.
    virtual void VerificaPermissaoAcesso(bool flag) = 0;
    // Refuses (message, silent abort) when the user has no cash register open.
    virtual void VerificaCaixaAberto() = 0;
};

// The services installed, nullptr when none (no main window).
IServicosMenuVenda* ServicosMenuVenda();
// Installs the services (nullptr removes them); returns the ones installed before.
IServicosMenuVenda* DefinirServicosMenuVenda(IServicosMenuVenda* servicos);

// The justification window: the text typed when confirmed, empty when cancelled.
using SolicitacaoJustificativa = QString (*)(const QString& Nome_Janela, const QString& Titulo,
                                             const QString& Corpo_Titulo);
// The window installed, nullptr when none.
SolicitacaoJustificativa PedidoJustificativa();
SolicitacaoJustificativa DefinirPedidoJustificativa(SolicitacaoJustificativa pedido);
