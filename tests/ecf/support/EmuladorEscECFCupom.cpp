// The emulated ESC/ECF printer's documents: receipts and their payment phase, linked receipts, reports,
// non-fiscal receipts, cash movements.
#include "EmuladorEscECF.h"

namespace ecfteste {

void EmuladorEscECF::instalarCupom() {}

}  // namespace ecfteste
