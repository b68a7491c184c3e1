#pragma once
// What the settings form's ECF test panel uses of the fiscal printer, over the program's fiscal-printer
// component (owned). The PAF files of the fiscal menu are not written by this version.
#include <VOZaECFServicos.h>

#include <memory>

namespace programa {

// The component with the terminal's excluded ports (the printer search leaves them alone).
std::unique_ptr<IVOZaECFServicos> NovoServicosECF();

}  // namespace programa
