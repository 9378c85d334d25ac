// A bus of fake servos on a pseudo-terminal, to try the window and
// tavrin-ik without a real leg (and to take the README's pictures):
//   fake_bus PROTOCOL [--echo] [ID=POSITION ...] [--sag ID=UNITS ...]
// prints the port's path, then answers like the servos until standard
// input closes or a signal ends it.
#include <cstdio>
#include <cstring>
#include <string>

#include "fake_controller.h"

namespace {

bool Pair(const char* text, int& a, int& b) { return std::sscanf(text, "%d=%d", &a, &b) == 2; }

}  // namespace

int main(int argc, char** argv) {
    Protocol protocol;
    if (argc < 2 || !ProtocolNamed(argv[1], protocol) || !IsBusProtocol(protocol)) {
        std::fprintf(stderr, "usage: fake_bus lx16a|dynamixel2|sts [--echo] [ID=POSITION ...] [--sag ID=UNITS ...]\n");
        return 2;
    }
    FakeController bus(protocol);
    if (bus.Path().empty()) {
        std::fprintf(stderr, "fake_bus: no pseudo-terminal\n");
        return 1;
    }
    for (int i = 2; i < argc; ++i) {
        int id = 0, value = 0;
        if (std::strcmp(argv[i], "--echo") == 0) {
            bus.Echo(true);
        } else if (std::strcmp(argv[i], "--sag") == 0 && i + 1 < argc && Pair(argv[i + 1], id, value)) {
            bus.Sag(id, value);
            bus.MoveByHand(id, bus.Servo(id).goal - value);
            ++i;
        } else if (Pair(argv[i], id, value)) {
            bus.AddServo(id, value);
        } else {
            std::fprintf(stderr, "fake_bus: not ID=POSITION: %s\n", argv[i]);
            return 2;
        }
    }
    std::printf("%s\n", bus.Path().c_str());
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return 0;
}
