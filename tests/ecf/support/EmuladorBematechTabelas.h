#pragma once
// The emulated Bematech printer's tables and documents past the receipt, added to an emulator through
// its handlers: the rates (command 26) and their programming (7), the partial totalizers (87, or 27
// on an old printer) from the state's rate totals, the programming of payment methods (71),
// managerial reports (82) and non-fiscal totalizers (40) into the state's tables, and the
// non-fiscal receipts, reports, linked receipts, readings, cut, needle impact and application
// identification taken as done (the test reads what came in the frames).
#include "EmuladorBematech.h"

namespace ecfteste {

void InstalarTabelasBematech(EmuladorBematech& emu);

}  // namespace ecfteste
