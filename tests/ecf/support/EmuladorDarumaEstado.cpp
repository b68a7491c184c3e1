// The Daruma emulator's commands of state, counters and tables (installed after the built-in ones,
// so a handler here replaces one of the same bytes).
#include "EmuladorDaruma.h"

namespace ecfteste {

void EmuladorDaruma::instalarEstado()
{
}

}  // namespace ecfteste
