// tavrin-fake-servos: a servo board or a bus of servos that is not there,
// on a pseudo-terminal, to try the window and tavrin-ik without a leg.
//   tavrin-fake-servos PROTOCOL [--echo] [ID=POSITION ...] [--sag ID=UNITS ...]
//                      [--run PROGRAM [ARG ...]]
// Without --run it prints the port to put in a leg file's [controller] and
// answers like the real ones until a signal ends it. With --run it writes a
// leg file for the default leg with a servo on every joint and this port,
// runs PROGRAM --leg FILE ARG..., and ends with the program's exit status.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fake_controller.h"

namespace {

const char kUsage[] =
    "usage: tavrin-fake-servos ssc32|maestro|lx16a|dynamixel2|sts [--echo] [ID=POSITION ...]\n"
    "                          [--sag ID=UNITS ...] [--run PROGRAM [ARG ...]]\n";

bool Pair(const char* text, int& a, int& b) {
    char rest = 0;
    return std::sscanf(text, "%d=%d%c", &a, &b, &rest) == 2;
}

int Refuse(const std::string& what) {
    std::fprintf(stderr, "tavrin-fake-servos: %s\n%s", what.c_str(), kUsage);
    return 2;
}

// The leg file that drives the fake: the default leg, one servo a joint.
std::string LegText(Protocol protocol, const std::string& port) {
    const char* address = IsBusProtocol(protocol) ? "id" : "channel";
    const int first = IsBusProtocol(protocol) ? 1 : 0;
    std::string text = "# Written by tavrin-fake-servos: the default leg on servos that are not there.\n";
    const char* joints[] = {"yaw", "hip", "knee"};
    for (int j = 0; j < 3; ++j) {
        text += std::string("[servo.") + joints[j] + "]\n" + address + " = " + std::to_string(first + j) + "\n";
    }
    return text + "[controller]\nprotocol = \"" + ProtocolName(protocol) + "\"\nport = \"" + port + "\"\n";
}

volatile pid_t runningChild = 0;

// A signal that ends the fake ends the program it runs first, so that the
// program never goes on talking to a port that is gone.
void PassOn(int signalNumber) {
    if (runningChild > 0) kill(runningChild, signalNumber);
}

// Runs program --leg legFile args..., and returns its exit status.
int RunWithLeg(const std::vector<char*>& command, const std::string& legFile) {
    std::vector<char*> argv = {command[0], const_cast<char*>("--leg"), const_cast<char*>(legFile.c_str())};
    argv.insert(argv.end(), command.begin() + 1, command.end());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        std::fprintf(stderr, "tavrin-fake-servos: cannot start %s: %s\n", command[0], std::strerror(errno));
        return 1;
    }
    if (child == 0) {
        execvp(argv[0], argv.data());
        std::fprintf(stderr, "tavrin-fake-servos: cannot run %s: %s\n", argv[0], std::strerror(errno));
        _exit(127);
    }
    // Ctrl+C reaches the program too, which ends; its status is ours.
    runningChild = child;
    signal(SIGINT, SIG_IGN);
    signal(SIGTERM, PassOn);
    signal(SIGHUP, PassOn);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

// Until a signal ends it: the fake answers on its own threads.
void Serve() {
    sigset_t wanted;
    sigemptyset(&wanted);
    sigaddset(&wanted, SIGINT);
    sigaddset(&wanted, SIGTERM);
    sigaddset(&wanted, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &wanted, nullptr);
    int got = 0;
    sigwait(&wanted, &got);
}

// The servos, --echo and --sag of the command line, up to --run and the
// program it runs (into `run`). Non-zero: the exit status of a refusal.
int TakeArguments(FakeController& fake, Protocol protocol, int argc, char** argv, std::vector<char*>& run) {
    const bool bus = IsBusProtocol(protocol);
    bool servosGiven = false;
    for (int i = 2; i < argc; ++i) {
        int id = 0, value = 0;
        if (std::strcmp(argv[i], "--run") == 0) {
            if (i + 1 >= argc) return Refuse("--run needs a PROGRAM");
            run.assign(argv + i + 1, argv + argc);
            break;
        }
        if (!bus) return Refuse(std::string(argv[i]) + ": only bus servos take ids, positions and echoes");
        if (std::strcmp(argv[i], "--echo") == 0) {
            fake.Echo(true);
        } else if (std::strcmp(argv[i], "--sag") == 0 && i + 1 < argc && Pair(argv[i + 1], id, value)) {
            fake.Sag(id, value);
            fake.MoveByHand(id, fake.Servo(id).goal - value);
            ++i;
        } else if (Pair(argv[i], id, value) && id >= 0 && id <= MaxChannel(protocol)) {
            fake.AddServo(id, value);
            servosGiven = true;
        } else {
            return Refuse(std::string("not ID=POSITION with an id 0..") + std::to_string(MaxChannel(protocol)) +
                          ": " + argv[i]);
        }
    }
    // The default leg's servos, standing at 90 degrees.
    if (bus && !servosGiven) {
        const int middle = protocol == Protocol::Lx16a ? 500 : 2048;
        for (int id = 1; id <= 3; ++id) fake.AddServo(id, middle);
    }
    return 0;
}

// The leg file the program run is handed. Non-zero: the exit status of a
// failure.
int WriteLegFile(const std::string& legFile, Protocol protocol, const std::string& port) {
    std::FILE* f = std::fopen(legFile.c_str(), "w");
    if (!f) {
        std::fprintf(stderr, "tavrin-fake-servos: cannot write %s: %s\n", legFile.c_str(), std::strerror(errno));
        return 1;
    }
    const std::string text = LegText(protocol, port);
    const bool written = std::fputs(text.c_str(), f) >= 0;
    if (std::fclose(f) != 0 || !written) return Refuse("cannot write " + legFile);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Protocol protocol;
    if (argc < 2 || !ProtocolNamed(argv[1], protocol)) {
        return Refuse(argc < 2 ? "which controller to be?" : std::string("unknown protocol: ") + argv[1]);
    }
    // Blocked before the fake's threads start, so that they inherit it and
    // a signal reaches Serve's wait.
    sigset_t ending;
    sigemptyset(&ending);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&ending, s);
    const bool serving = [&] {
        for (int i = 2; i < argc; ++i) {
            if (std::strcmp(argv[i], "--run") == 0) return false;
        }
        return true;
    }();
    if (serving) pthread_sigmask(SIG_BLOCK, &ending, nullptr);

    FakeController fake(protocol);
    if (fake.Path().empty()) {
        std::fprintf(stderr, "tavrin-fake-servos: cannot make a pseudo-terminal\n");
        return 1;
    }
    std::vector<char*> run;
    if (const int refused = TakeArguments(fake, protocol, argc, argv, run)) return refused;
    if (run.empty()) {
        std::printf("%s\n", fake.Path().c_str());
        std::fflush(stdout);
        std::fprintf(stderr,
                     "tavrin-fake-servos: a %s on %s; in a leg file:\n%s"
                     "(Ctrl+C ends it)\n",
                     ProtocolName(protocol), fake.Path().c_str(), LegText(protocol, fake.Path()).c_str());
        Serve();
        return 0;
    }
    const std::string legFile = fake.Path() + ".toml";
    if (const int refused = WriteLegFile(legFile, protocol, fake.Path())) return refused;
    const int status = RunWithLeg(run, legFile);
    std::remove(legFile.c_str());
    return status;
}
