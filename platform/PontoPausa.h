#pragma once
// Named moments inside the program's own transactions ("fechamento.gravacao", "juncao", ...) where a
// harness may hold the program still: the load run's terminals pause there so that their driver can
// kill them, or cut their connection, at exactly that moment. Nothing happens unless a handler was
// installed; an installed handler runs on the calling thread and may block.
namespace plat {

using TratadorPontoPausa = void (*)(const char* ponto);

// Installs the handler (nullptr removes it); returns the one it replaces.
TratadorPontoPausa DefinirTratadorPontoPausa(TratadorPontoPausa tratador);

// Calls the handler with the point's name, when one is installed.
void PontoPausa(const char* ponto);

}  // namespace plat
