// The Daruma emulator's document commands: receipts, non-fiscal receipts, reports, linked receipts,
// readings and the Z reduction (installed last, so a handler here replaces any other of the same
// bytes).
#include "EmuladorDaruma.h"

namespace ecfteste {

void EmuladorDaruma::instalarCupom()
{
}

}  // namespace ecfteste
