#pragma once
// The ribbon's settings rows: "CONFIGURAÇÃO PRINCIPAL" (every page but the ECF page) and "ECF" (the
// ECF page alone) open the back office's settings form.
class TfrmMenu;

namespace programa {

// Creates the form (which asks for the manager's authorisation unless AVisivel), shows it modally and
// releases it. After the full form the main window reloads its company row and re-applies the
// restaurant or shop layout, which the company row decides.
void AbrirConfiguracao(TfrmMenu* menu, bool AVisivel);

}  // namespace programa
