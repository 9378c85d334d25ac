// The serial port as tavrin-ik's commands use it: unlike the window, a
// command may wait for the port.
#pragma once

#include <string>

#include "controller/serial_port.h"

// A millisecond's wait, for a port that has taken or given nothing yet.
void Pause();

// Hands the whole of bytes to the port and waits until it has gone out.
bool SendAll(SerialPort& port, const std::string& bytes, std::string& error);

// "tavrin-ik: PORT: error" on standard error, for a port that failed while
// in use; returns the exit status for it.
int PortFailed(const std::string& port, const std::string& error);
