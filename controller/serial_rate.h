// Setting a POSIX serial port to a rate that has no termios constant.
#pragma once

// Sets the open terminal fd to baud both ways; false where the system
// cannot (errno says why).
bool SetCustomBaud(int fd, int baud);
