// A fake servo board on a pseudo-terminal for the window tests run under
// Wine: prints the port's path, then, when a signal ends it, every group
// move it took, one line of channel=value pairs each.
//   wire_log ssc32|maestro
#include <csignal>
#include <cstdio>
#include <string>

#include <pthread.h>

#include "fake_controller.h"

int main(int argc, char** argv) {
    Protocol protocol;
    if (argc != 2 || !ProtocolNamed(argv[1], protocol) || IsBusProtocol(protocol)) {
        std::fprintf(stderr, "usage: wire_log ssc32|maestro\n");
        return 2;
    }
    sigset_t ending;
    sigemptyset(&ending);
    for (int s : {SIGINT, SIGTERM}) sigaddset(&ending, s);
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);
    FakeController fake(protocol);
    std::printf("%s\n", fake.Path().c_str());
    std::fflush(stdout);
    int got = 0;
    sigwait(&ending, &got);
    if (protocol == Protocol::Ssc32) {
        for (const Ssc32Move& move : fake.Moves()) {
            std::string line;
            for (const ServoValue& v : move.pulses) {
                line += (line.empty() ? "" : " ") + std::to_string(v.address) + "=" + std::to_string(v.value);
            }
            std::printf("%s\n", line.c_str());
        }
    } else {
        // The Maestro's targets one a channel: channel 0 opens an update.
        std::string line;
        for (const MaestroTarget& t : fake.Targets()) {
            if (t.channel == 0 && !line.empty()) {
                std::printf("%s\n", line.c_str());
                line.clear();
            }
            line += (line.empty() ? "" : " ") + std::to_string(t.channel) + "=" + std::to_string(t.quarters / 4);
        }
        if (!line.empty()) std::printf("%s\n", line.c_str());
    }
    return 0;
}
