#pragma once
// What the settings form's ECF test panel uses of the fiscal printer, over the program's fiscal-printer
// component (owned): the activation with the screen's settings, the state, the reductions and the
// PAF-ECF menu's readings, whose files are signed with the terminal's PAF key.
#include <VOZaECFServicos.h>

#include <memory>

namespace programa {

// The component with the terminal's excluded ports (the printer search leaves them alone) and the
// terminal's PAF key for the files it signs.
std::unique_ptr<IVOZaECFServicos> NovoServicosECF();

}  // namespace programa
