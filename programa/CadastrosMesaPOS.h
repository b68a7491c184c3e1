#pragma once
// The ribbon's doors to the back office's tables register (" MESAS") and POS equipment register
// ("EQUIPAMENTO POS"): each form created on the main window, shown modally and released.
class TfrmMenu;

namespace programa {

void ExecutarDetalheMesa(TfrmMenu* menu);
void ExecutarCadastroPOS(TfrmMenu* menu);

}  // namespace programa
