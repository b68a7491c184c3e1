// The emulated ESC/ECF printer's registers of the state, the counters, the totals and the tables.
#include "EmuladorEscECF.h"

namespace ecfteste {

void EmuladorEscECF::instalarEstado() {}

}  // namespace ecfteste
