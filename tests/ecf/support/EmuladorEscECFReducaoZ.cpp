// The emulated ESC/ECF printer's Z registers.
#include "EmuladorEscECF.h"

namespace ecfteste {

void EmuladorEscECF::instalarReducaoZ() {}

}  // namespace ecfteste
