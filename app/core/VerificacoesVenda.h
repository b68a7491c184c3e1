#pragma once
// What the sale's rules check or ask before they change a sale: the logged-in user's right and an
// open cash register (plain rules on the global state record, which the main window and every
// screen that opens a sale share), and the justification of a cancellation, which only a window can
// ask for: the program installs the shell's justification dialog (programa/Telas.cpp).
#include <QString>

// Refuses (message "Acesso negado para o usuário …!", silent abort) when the flag is false.
void VerificaPermissaoAcesso(bool flag);
// Refuses (message, silent abort) when the logged-in user has no cash register open.
void VerificaCaixaAberto();

// The justification window: the text typed when confirmed, empty when cancelled.
using SolicitacaoJustificativa = QString (*)(const QString& Nome_Janela, const QString& Titulo,
                                             const QString& Corpo_Titulo);
// The window installed, nullptr when none.
SolicitacaoJustificativa PedidoJustificativa();
// Installs the window (nullptr removes it); returns the one installed before.
SolicitacaoJustificativa DefinirPedidoJustificativa(SolicitacaoJustificativa pedido);
