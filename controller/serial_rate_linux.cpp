// A baud rate that termios has no constant for (Feetech's 76800, 128000 and
// 250000, DYNAMIXEL's 4500000), set through Linux's termios2 and BOTHER.
// The kernel's termbits header and glibc's termios.h both define struct
// termios, so this file includes only the first.
#include "controller/serial_rate.h"

#if defined(__linux__)
#include <asm/termbits.h>
#include <sys/ioctl.h>

bool SetCustomBaud(int fd, int baud) {
    struct termios2 tio;
    if (ioctl(fd, TCGETS2, &tio) != 0) return false;
    tio.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    tio.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    tio.c_ispeed = static_cast<speed_t>(baud);
    tio.c_ospeed = static_cast<speed_t>(baud);
    return ioctl(fd, TCSETS2, &tio) == 0;
}
#else
#include <cerrno>

bool SetCustomBaud(int, int) {
    errno = EINVAL;
    return false;
}
#endif
