#pragma once
// The settings of a serial line as its far end reads them back.

namespace ecfteste {

// The line as the driver left it (bits and parity as the pseudo-terminal forces them: 8, none).
struct LinhaSerial {
    int baud = 0;
    int bits = 0;
    char paridade = 'N';  // N O E M S
    int paradas = 1;      // 1 or 2
    bool rtsCts = false;
    bool xonXoff = false;
};
// The settings of the terminal behind `fd` (either end).
LinhaSerial LerLinha(int fd);

}  // namespace ecfteste
