// The serial port as tavrin-ik's commands use it, waiting for it where
// the window never would.
#include "tools/ik_port.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "text/quote.h"
#include "tools/exit_status.h"

void Pause() {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

bool SendAll(SerialPort& port, const std::string& bytes, std::string& error) {
    size_t written = 0;
    while (written < bytes.size()) {
        long taken = port.Write(bytes.data() + written, bytes.size() - written, error);
        if (taken < 0) return false;
        written += static_cast<size_t>(taken);
        if (written < bytes.size()) Pause();
    }
    return port.Drain(error);
}

int PortFailed(const std::string& port, const std::string& error) {
    std::fprintf(stderr, "tavrin-ik: %s: %s\n", Printable(port, kShownPortLength).c_str(), error.c_str());
    return kNotDone;
}
