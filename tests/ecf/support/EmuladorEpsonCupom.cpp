// The emulated Epson printer's documents: the fiscal receipt, the non-fiscal receipt, the linked
// receipts and the managerial reports (EmuladorEpson.h). Installed after every other handler, so a
// handler here replaces a built-in one of the same code.
#include "EmuladorEpson.h"

namespace ecfteste {

void EmuladorEpson::instalarCupom()
{
}

}  // namespace ecfteste
