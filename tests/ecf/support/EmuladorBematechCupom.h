#pragma once
// The receipt of the emulated Bematech printer: opening, the three sale commands, the subtotal, the
// payments, the closing and the cancellation, the COO, the partial totalizers, the Z reduction with
// the data it leaves (the detail memory's 1242 digits and the old 616), and the drawer. Installed on
// an emulator through its handlers; the day's totals go into the emulator's state file.
//
// The open receipt refuses what a printer refuses: a sale outside a receipt, a rate not programmed,
// a payment before the subtotal, a closing not fully paid, and on the old printers the
// cancellation of a receipt without items.
namespace ecfteste {

class EmuladorBematech;

void InstalarCupomBematech(EmuladorBematech& emu);

}  // namespace ecfteste
