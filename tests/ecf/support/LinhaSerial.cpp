// termios2 rather than <termios.h>, to read any speed the driver set (as the port layer sets it);
// the two headers cannot meet in one file.
#include "LinhaSerial.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace ecfteste {

LinhaSerial LerLinha(int fd)
{
    LinhaSerial l;
    termios2 t{};
    if (::ioctl(fd, TCGETS2, &t) != 0)
        return l;
    l.baud = int(t.c_ospeed);
    switch (t.c_cflag & CSIZE) {
    case CS5: l.bits = 5; break;
    case CS6: l.bits = 6; break;
    case CS7: l.bits = 7; break;
    default: l.bits = 8; break;
    }
    if (t.c_cflag & PARENB) {
        const bool impar = t.c_cflag & PARODD;
        if (t.c_cflag & CMSPAR)
            l.paridade = impar ? 'M' : 'S';
        else
            l.paridade = impar ? 'O' : 'E';
    }
    l.paradas = (t.c_cflag & CSTOPB) ? 2 : 1;
    l.rtsCts = t.c_cflag & CRTSCTS;
    l.xonXoff = t.c_iflag & IXON;
    return l;
}

}  // namespace ecfteste
