// tavrin-ik send and probe against a fake controller on a pseudo-terminal:
// the bytes that arrive, the lines printed, and the exit statuses.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/scratch_file.h"
#include "tests/support/tool_run.h"

#include "fake_controller.h"
#include "tests/controller/test_moves.h"

namespace {

// A 40/65 leg with a servo on every joint, the hip's inverted and the
// knee's offset. At (30, 40, 10) it solves to yaw 72, hip 52, knee 51: yaw
// 500 + 2000 * 72 / 180 = 1300 us; hip 180 - 52 = 128 degrees, 1922 us;
// knee 51 - 10 = 41 degrees, 1000 + 1000 * 41 / 180 = 1228 us.
const char kLeg[] =
    "upper = 40\nlower = 65\n[yaw]\nmin = 30\nmax = 150\n[knee]\nmin = 20\n"
    "[servo.yaw]\nchannel = 0\n[servo.hip]\ninvert = true\nchannel = 1\n"
    "[servo.knee]\noffset = -10\npulse = [1000, 2000]\nchannel = 2\n";

std::string LegWith(const std::string& name, const std::string& controller) {
    return "'" + WriteLegFile(name, kLeg + std::string("[controller]\n") + controller) + "'";
}

std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (int v : values) bytes += static_cast<char>(v);
    return bytes;
}

TEST(TavrinIkSendTest, SendsThePoseAndPrintsTheSolveLineWithIt) {
    const struct {
        Protocol protocol;
        const char* controller;
        std::string bytes;
        const char* sent;  // as printed
    } rows[] = {
        {Protocol::Ssc32, "protocol = \"ssc32\"\n", "#0P1300#1P1922#2P1228T100\r", "\"#0P1300#1P1922#2P1228T100\\r\""},
        {Protocol::Ssc32, "protocol = \"ssc32\"\nmove_ms = 0\nbaud = 115200\n", "#0P1300#1P1922#2P1228\r",
         "\"#0P1300#1P1922#2P1228\\r\""},
        // 1300 us is 5200 quarters: 0x50 and 0x28; 1922 is 7688: 0x08, 0x3C;
        // 1228 is 4912: 0x30, 0x26.
        {Protocol::Maestro, "protocol = \"maestro\"\n",
         Bytes({0x84, 0x00, 0x50, 0x28, 0x84, 0x01, 0x08, 0x3C, 0x84, 0x02, 0x30, 0x26}),
         "\"84 00 50 28 84 01 08 3C 84 02 30 26\""},
        {Protocol::Maestro, "protocol = \"maestro\"\ndevice = 12\n",
         Bytes({0xAA, 0x0C, 0x04, 0x00, 0x50, 0x28, 0xAA, 0x0C, 0x04, 0x01, 0x08, 0x3C, 0xAA, 0x0C, 0x04, 0x02, 0x30,
                0x26}),
         "\"AA 0C 04 00 50 28 AA 0C 04 01 08 3C AA 0C 04 02 30 26\""},
    };
    for (const auto& row : rows) {
        FakeController fake(row.protocol);
        // The file's port does not exist: --port takes its place.
        const std::string leg = LegWith("send_leg", std::string(row.controller) + "port = \"/nonexistent/tty\"\n");
        ToolRun solve = RunTool("--leg " + leg + " solve 30 40 10");
        ToolRun send = RunTool("--leg " + leg + " --port '" + fake.Path() + "' send 30 40 10");
        EXPECT_EQ(0, send.status) << row.controller << send.err;
        EXPECT_EQ("", send.err);
        ASSERT_EQ(0u, solve.out.rfind("{\"target\":[30,40,10],\"outOfRange\":false", 0)) << solve.out;
        EXPECT_EQ(solve.out.substr(0, solve.out.size() - 2) + ",\"sent\":" + row.sent + "}\n", send.out);
        // send has waited until the bytes went out; the fake's thread may
        // still be reading them.
        fake.WaitFor([&] { return fake.Bytes().size() >= row.bytes.size(); }, 2000);
        EXPECT_EQ(HexPairs(row.bytes), HexPairs(fake.Bytes())) << row.controller;
        EXPECT_EQ(0, fake.Garbled());
    }
}

TEST(TavrinIkSendTest, AnOutOfRangeTargetIsPrintedAndNotSent) {
    FakeController fake(Protocol::Ssc32);
    const std::string leg = LegWith("far_leg", "protocol = \"ssc32\"\nport = \"" + fake.Path() + "\"\n");
    ToolRun solve = RunTool("--leg " + leg + " solve 1 40 50");
    ToolRun send = RunTool("--leg " + leg + " send 1 40 50");
    EXPECT_EQ(3, send.status);
    EXPECT_NE(std::string::npos, send.out.find("\"outOfRange\":true")) << send.out;
    EXPECT_EQ(solve.out, send.out);
    EXPECT_EQ("", send.err);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ("", fake.Bytes());
}

TEST(TavrinIkSendTest, MistakesAreOneLineAndExitTwo) {
    const std::string plain = "'" + WriteLegFile("plain_leg", kLeg) + "'";
    const std::string portless = LegWith("portless_leg", "protocol = \"ssc32\"\n");
    const std::string maestro = LegWith("maestro_leg", "protocol = \"maestro\"\nport = \"/nonexistent/tty\"\n");
    const struct {
        std::string args;
        std::string err;
    } rows[] = {
        {"send 1 2 3", "send needs a leg file with a [controller] section (--leg FILE)"},
        {"--leg " + plain + " send 30 40 10", "send needs a leg file with a [controller] section (--leg FILE)"},
        {"--leg " + plain + " probe", "probe needs a leg file with a [controller] section (--leg FILE)"},
        {"--leg " + portless + " send 30 40 10",
         "send no port to send to: give controller.port in the leg file or --port PATH"},
        {"--leg " + maestro + " send 30 40 10", "cannot open the port /nonexistent/tty: No such file or directory"},
        {"--leg " + maestro + " probe", "cannot open the port /nonexistent/tty: No such file or directory"},
        {"--leg " + maestro + " --port /dev/null send 30 40 10", "cannot open the port /dev/null: not a serial port"},
        {"--leg " + maestro + " --baud auto probe", "--baud auto is for ssc32: the Maestro finds the baud rate itself"},
        {"--leg " + maestro + " --baud 4800 probe",
         "--baud must be auto or one of 9600, 19200, 38400, 57600, 115200, not '4800'"},
        {"--leg " + maestro + " --baud 0 probe",
         "--baud must be auto or one of 9600, 19200, 38400, 57600, 115200, not '0'"},
        {"--leg " + maestro + " --baud auto send 1 2 3", "send needs a baud rate, not --baud auto"},
        {"--leg " + maestro + " send 1 2", "send needs X Y Z"},
        {"--leg " + maestro + " send 1 2 x", "not a finite number: 'x'"},
        {"--leg " + maestro + " probe now", "unexpected argument: 'now'"},
        // A port name with an escape and a line break is shown on one line.
        {"--leg " + maestro + " --port \"$(printf '/no/\\033[2J\\ntty')\" probe",
         "cannot open the port /no/?[2J?tty: No such file or directory"},
    };
    for (const auto& row : rows) {
        ToolRun r = RunTool(row.args);
        EXPECT_EQ(2, r.status) << row.args;
        EXPECT_EQ("", r.out) << row.args;
        EXPECT_EQ("tavrin-ik: " + row.err + "\n", r.err) << row.args;
    }
}

// jog sends that one servo's pulse and nothing else, in each protocol.
TEST(TavrinIkJogTest, SendsOneServoAndNothingElse) {
    const struct {
        Protocol protocol;
        const char* controller;
        const char* args;
        std::string bytes;
        const char* line;
    } rows[] = {
        {Protocol::Ssc32, "protocol = \"ssc32\"\n", "jog hip 1523", "#1P1523T100\r",
         "{\"joint\":\"hip\",\"us\":1523,\"sent\":\"#1P1523T100\\r\"}"},
        // 1523 us is 6092 quarters: 0x4C and 0x2F.
        {Protocol::Maestro, "protocol = \"maestro\"\n", "jog knee 1523", Bytes({0x84, 0x02, 0x4C, 0x2F}),
         "{\"joint\":\"knee\",\"us\":1523,\"sent\":\"84 02 4C 2F\"}"},
    };
    for (const auto& row : rows) {
        FakeController fake(row.protocol);
        const std::string leg = LegWith("jog_leg", std::string(row.controller) + "port = \"" + fake.Path() + "\"\n");
        ToolRun r = RunTool("--leg " + leg + " " + row.args);
        EXPECT_EQ(0, r.status) << r.err;
        EXPECT_EQ(std::string(row.line) + "\n", r.out);
        fake.WaitFor([&] { return fake.Bytes().size() >= row.bytes.size(); }, 2000);
        EXPECT_EQ(HexPairs(row.bytes), HexPairs(fake.Bytes())) << row.args;
    }
    const std::string leg = LegWith("jog_bad_leg", "protocol = \"ssc32\"\nport = \"/nonexistent/tty\"\n");
    const struct {
        const char* args;
        const char* err;
    } bad[] = {
        {"jog elbow 1500", "jog takes yaw, hip or knee, not 'elbow'"},
        {"jog hip 2600", "jog takes whole microseconds from 500 to 2500 for ssc32, not '2600'"},
        {"jog hip 15x0", "jog takes whole microseconds from 500 to 2500 for ssc32, not '15x0'"},
        {"jog hip", "jog needs JOINT US"},
    };
    for (const auto& b : bad) {
        ToolRun r = RunTool("--leg " + leg + " " + b.args);
        EXPECT_EQ(2, r.status) << b.args;
        EXPECT_EQ(std::string("tavrin-ik: ") + b.err + "\n", r.err) << b.args;
    }
}

TEST(TavrinIkProbeTest, AnsweredOrNot) {
    const struct {
        Protocol protocol;
        const char* controller;
        bool answering;
        int errors;
        const char* line;
        int status;
        const char* asked;  // what the controller was sent, as hex pairs
    } rows[] = {
        {Protocol::Ssc32, "protocol = \"ssc32\"\n", true, 0, "{\"answered\":true,\"errors\":0}", 0, "51 0D"},
        {Protocol::Ssc32, "protocol = \"ssc32\"\n", false, 0, "{\"answered\":false}", 1, "51 0D"},
        {Protocol::Maestro, "protocol = \"maestro\"\n", true, 0x0110, "{\"answered\":true,\"errors\":272}", 0, "A1"},
        {Protocol::Maestro, "protocol = \"maestro\"\ndevice = 12\n", true, 0, "{\"answered\":true,\"errors\":0}", 0,
         "AA 0C 21"},
        {Protocol::Maestro, "protocol = \"maestro\"\n", false, 0, "{\"answered\":false}", 1, "A1"},
    };
    for (const auto& row : rows) {
        FakeController fake(row.protocol);
        fake.Answer(row.answering, row.errors);
        const std::string leg = LegWith("probe_leg", std::string(row.controller) + "port = \"" + fake.Path() + "\"\n");
        ToolRun r = RunTool("--leg " + leg + " probe");
        EXPECT_EQ(row.status, r.status) << row.controller;
        EXPECT_EQ(std::string(row.line) + "\n", r.out) << row.controller;
        // No answer: one line of what to check.
        if (row.answering) {
            EXPECT_EQ("", r.err);
        } else {
            EXPECT_EQ(0u, r.err.find(std::string("tavrin-ik: no ") + ProtocolName(row.protocol) + " answered on " +
                                     fake.Path() + " at 9600 baud"))
                << r.err;
            EXPECT_NE(std::string::npos, r.err.find("powered")) << r.err;
            EXPECT_EQ(1, std::count(r.err.begin(), r.err.end(), '\n')) << r.err;
        }
        EXPECT_EQ(row.asked, HexPairs(fake.Bytes())) << row.controller;
    }
}

// On a line that echoes, the probe's own bytes come back first: they are
// no answer, and neither are bytes no controller sends.
TEST(TavrinIkProbeTest, AnEchoIsNoAnswer) {
    const struct {
        Protocol protocol;
        const char* controller;
        bool answering;
        const char* line;
    } rows[] = {
        {Protocol::Maestro, "protocol = \"maestro\"\ndevice = 12\n", true, "{\"answered\":true,\"errors\":0}"},
        {Protocol::Maestro, "protocol = \"maestro\"\ndevice = 12\n", false, "{\"answered\":false}"},
        {Protocol::Maestro, "protocol = \"maestro\"\n", false, "{\"answered\":false}"},
        {Protocol::Ssc32, "protocol = \"ssc32\"\n", true, "{\"answered\":true,\"errors\":0}"},
        {Protocol::Ssc32, "protocol = \"ssc32\"\n", false, "{\"answered\":false}"},
    };
    for (const auto& row : rows) {
        FakeController fake(row.protocol);
        fake.Echo(true);
        fake.Answer(row.answering);
        const std::string leg = LegWith("echo_leg", std::string(row.controller) + "port = \"" + fake.Path() + "\"\n");
        ToolRun r = RunTool("--leg " + leg + " probe");
        EXPECT_EQ(std::string(row.line) + "\n", r.out) << row.controller << row.answering;
    }
}

TEST(TavrinIkProbeTest, AutoBaudTriesEachRateAndSaysWhichAnswered) {
    FakeController fake(Protocol::Ssc32);
    fake.AnswerOnlyAt(38400);
    const std::string leg = LegWith("auto_leg", "protocol = \"ssc32\"\n");
    ToolRun r = RunTool("--leg " + leg + " --port '" + fake.Path() + "' --baud auto probe");
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ("{\"answered\":true,\"errors\":0,\"baud\":38400}\n", r.out);
    EXPECT_EQ(2, fake.Queries()) << "9600, then 38400";

    fake.AnswerOnlyAt(57600);  // not among the rates tried
    r = RunTool("--leg " + leg + " --port '" + fake.Path() + "' --baud auto probe");
    EXPECT_EQ(1, r.status);
    EXPECT_EQ("{\"answered\":false}\n", r.out);
    EXPECT_EQ(5, fake.Queries());

    // A rate of its own instead of the file's.
    fake.AnswerOnlyAt(57600);
    r = RunTool("--leg " + leg + " --port '" + fake.Path() + "' --baud 57600 probe");
    EXPECT_EQ(0, r.status);
    EXPECT_EQ("{\"answered\":true,\"errors\":0}\n", r.out);
}

}  // namespace

namespace {

// Wine maps COMn through its prefix's dosdevices/comn link to a device
// path: there, to a fake controller's pseudo-terminal.
class WindowsBuild {
public:
    // Empty when the Windows build or Wine is not there.
    std::string Skip() {
        const std::string exe = TAVRIN_WINDOWS_IK_PATH;
        if (access(exe.c_str(), R_OK) != 0) return "no Windows build at " + exe;
        prefix_ = exe.substr(0, exe.rfind('/')) + "/wine";
        wine_ = std::string("bash '") + TAVRIN_WINE_RUN + "' '" + prefix_ + "'";
        if (std::system((wine_ + " >/dev/null 2>&1").c_str()) != 0) return "Wine cannot run here";
        return "";
    }

    // A port of this process's own. The prefix is shared by the tests that
    // run at once, in every suite, so a number is claimed by a lock on its
    // own file, which goes with the process however it ends; a number made
    // from the process id alone can be another test's too, which then
    // remaps and hangs up this one's port.
    std::string Com() {
        if (port_ == 0) port_ = ClaimPort();
        return "COM" + std::to_string(port_);
    }

    // Points the port at path.
    bool MapPort(const std::string& path) {
        link_ = prefix_ + "/dosdevices/com" + Com().substr(3);
        unlink(link_.c_str());
        return symlink(path.c_str(), link_.c_str()) == 0;
    }

    ~WindowsBuild() {
        if (!link_.empty()) unlink(link_.c_str());
        if (claim_ >= 0) close(claim_);
    }

    // Standard output of the program under Wine, without carriage returns.
    // A port that the previous program's Wine process has not let go of
    // yet cannot be opened, and nothing is sent: that run is made again.
    std::string Run(const std::string& exe, const std::string& args) {
        const std::string errPath = ScratchPath("wine_stderr.txt");
        // A program that would wait for ever is ended, with no output.
        std::string command = "timeout -k 5 60 " + wine_ + " '" + exe + "' " + args + " 2>'" + errPath +
                              "' | tr -d '\\r'";
        std::string out;
        for (int attempt = 0; attempt < 3; ++attempt) {
            out.clear();
            if (FILE* pipe = popen(command.c_str(), "r")) {
                char buffer[4096];
                size_t n;
                while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
                pclose(pipe);
            }
            if (!out.empty() || ReadFile(errPath).find("cannot open the port") == std::string::npos) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        lastError_ = ReadFile(errPath);
        return out;
    }

    // What the last run wrote on standard error.
    const std::string& LastError() const { return lastError_; }

private:
    int ClaimPort() {
        const std::string dir = prefix_ + "/port-claims";
        mkdir(dir.c_str(), 0755);
        for (int port = 100; port < 250; ++port) {
            const std::string path = dir + "/com" + std::to_string(port);
            int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
            if (fd < 0) continue;
            if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
                claim_ = fd;
                return port;
            }
            close(fd);
        }
        ADD_FAILURE() << "no COM port left to claim in " << dir;
        return 250;
    }

    std::string prefix_;
    std::string wine_;
    std::string link_;
    std::string lastError_;
    int port_ = 0;
    int claim_ = -1;
};

// The same 40/65 leg on bus servos at ids 1, 2 and 3, each protocol's
// default positions (90 servo degrees at the middle of its range).
const char kBusLeg[] =
    "upper = 40\nlower = 65\n[knee]\nmin = 20\n[servo.yaw]\nid = 1\n[servo.hip]\ninvert = true\nid = 2\n"
    "[servo.knee]\noffset = -10\nid = 3\n";

std::string BusLegWith(Protocol protocol, const std::string& port) {
    return "'" + WriteLegFile(std::string("bus_leg_") + ProtocolName(protocol),
                              kBusLeg + std::string("[controller]\nprotocol = \"") + ProtocolName(protocol) +
                                  "\"\nport = \"" + port + "\"\n") +
           "'";
}

// jog and send with bus servos: the servo moves and gets its torque (an
// X-series DYNAMIXEL powers up without it), and nothing is sent while a
// servo answers: the fake's one wire garbles a packet sent during a reply.
TEST(TavrinIkBusTest, JogAndSendNeverTalkOverAServo) {
    for (Protocol protocol : {Protocol::Lx16a, Protocol::Dynamixel2, Protocol::Sts}) {
        SCOPED_TRACE(ProtocolName(protocol));
        FakeController fake(protocol);
        fake.Echo(protocol == Protocol::Lx16a);
        for (int id = 1; id <= 3; ++id) fake.AddServo(id, 500);
        const std::string leg = BusLegWith(protocol, fake.Path());
        ToolRun r = RunTool("--leg " + leg + " jog hip 600");
        EXPECT_EQ(0, r.status) << r.err;
        EXPECT_TRUE(fake.WaitFor([&] { return fake.Servo(2).goal == 600 && fake.Servo(2).torque; }, 2000));
        EXPECT_EQ(500, fake.Servo(1).goal) << "only the hip is jogged";
        r = RunTool("--leg " + leg + " send 30 40 10");
        EXPECT_EQ(0, r.status) << r.err;
        EXPECT_TRUE(fake.WaitFor([&] { return fake.Servo(1).goal != 500 && fake.Servo(1).torque; }, 2000));
        EXPECT_EQ(0, fake.Collisions());
        EXPECT_EQ(0, fake.BadPackets());
    }
}

struct BusReadRow {
    Protocol protocol;
    int yaw, hip, knee;  // where the servos stand
    const char* joints;  // what read prints of them
};

// lx16a: 125 + 750 * d / 180; the others 1024 + 2048 * d / 180. The hip is
// inverted (180 - servo degrees), the knee offset by -10.
const BusReadRow kBusReads[] = {
    {Protocol::Lx16a, 500, 375, 425,
     "{\"yaw\":{\"id\":1,\"position\":500,\"servoDeg\":90,\"deg\":90},"
     "\"hip\":{\"id\":2,\"position\":375,\"servoDeg\":60,\"deg\":120},"
     "\"knee\":{\"id\":3,\"position\":425,\"servoDeg\":72,\"deg\":82}"},
    {Protocol::Dynamixel2, 2048, 1536, 2560,
     "{\"yaw\":{\"id\":1,\"position\":2048,\"servoDeg\":90,\"deg\":90},"
     "\"hip\":{\"id\":2,\"position\":1536,\"servoDeg\":45,\"deg\":135},"
     "\"knee\":{\"id\":3,\"position\":2560,\"servoDeg\":135,\"deg\":145}"},
    {Protocol::Sts, 2048, 1536, 2560,
     "{\"yaw\":{\"id\":1,\"position\":2048,\"servoDeg\":90,\"deg\":90},"
     "\"hip\":{\"id\":2,\"position\":1536,\"servoDeg\":45,\"deg\":135},"
     "\"knee\":{\"id\":3,\"position\":2560,\"servoDeg\":135,\"deg\":145}"},
};

// read prints where each servo stands and where that puts the foot: solving
// for that foot gives the same joint angles back.
TEST(TavrinIkBusTest, ReadPrintsTheRealLegAndItsFoot) {
    for (const BusReadRow& row : kBusReads) {
        SCOPED_TRACE(ProtocolName(row.protocol));
        FakeController fake(row.protocol);
        fake.Echo(row.protocol == Protocol::Lx16a);
        fake.AddServo(1, row.yaw);
        fake.AddServo(2, row.hip);
        fake.AddServo(3, row.knee);
        const std::string leg = BusLegWith(row.protocol, fake.Path());
        ToolRun r = RunTool("--leg " + leg + " read");
        EXPECT_EQ(0, r.status) << r.err;
        ASSERT_EQ(0u, r.out.rfind(std::string(row.joints) + ",\"foot\":[", 0)) << r.out;
        const size_t open = r.out.find("\"foot\":[") + 8, close = r.out.find(']', open);
        std::string foot = r.out.substr(open, close - open);
        for (char& c : foot) c = c == ',' ? ' ' : c;
        ToolRun solve = RunTool("--leg " + leg + " solve " + foot);
        EXPECT_NE(std::string::npos, solve.out.find("\"outOfRange\":false")) << solve.out;
        const std::string degrees = row.protocol == Protocol::Lx16a ? "\"yawDeg\":90,\"hipDeg\":120,\"kneeDeg\":82"
                                                                    : "\"yawDeg\":90,\"hipDeg\":135,\"kneeDeg\":145";
        EXPECT_NE(std::string::npos, solve.out.find(degrees)) << solve.out;

        // A silent knee: its joint and the foot are null. None: exit 1.
        fake.Silence(3, true);
        r = RunTool("--leg " + leg + " read");
        EXPECT_EQ(0, r.status);
        EXPECT_NE(std::string::npos, r.out.find("\"knee\":null,\"foot\":null}\n")) << r.out;
        fake.Silence(1, true);
        fake.Silence(2, true);
        r = RunTool("--leg " + leg + " read");
        EXPECT_EQ(1, r.status);
        EXPECT_EQ("{\"yaw\":null,\"hip\":null,\"knee\":null,\"foot\":null}\n", r.out);
        EXPECT_EQ(0, fake.BadPackets());
    }
}

// A reply that says the read failed is no reading: null, the error named
// on standard error, status 1 when no joint is left.
TEST(TavrinIkBusTest, ReadGivesNoPositionForAReplyThatSaysItFailed) {
    for (Protocol protocol : {Protocol::Dynamixel2, Protocol::Sts}) {
        SCOPED_TRACE(ProtocolName(protocol));
        FakeController fake(protocol);
        for (int id = 1; id <= 3; ++id) fake.AddServo(id, 2048);
        const bool dynamixel = protocol == Protocol::Dynamixel2;
        const std::string failure = dynamixel ? "Result Fail (error 0x01)" : "sensor error (error 0x02)";
        fake.FailReads(2, dynamixel ? 0x01 : 0x02);
        const std::string leg = BusLegWith(protocol, fake.Path());
        ToolRun r = RunTool("--leg " + leg + " read");
        EXPECT_EQ(0, r.status) << r.err;
        EXPECT_NE(std::string::npos, r.out.find("\"hip\":null,")) << r.out;
        EXPECT_EQ(std::string::npos, r.out.find("3333")) << r.out;
        EXPECT_EQ("tavrin-ik: the hip's servo (id 2) answered " + failure + ": no position\n", r.err);
        for (int id : {1, 3}) fake.FailReads(id, dynamixel ? 0x01 : 0x02);
        r = RunTool("--leg " + leg + " read");
        EXPECT_EQ(1, r.status);
        EXPECT_EQ("{\"yaw\":null,\"hip\":null,\"knee\":null,\"foot\":null}\n", r.out);
        EXPECT_EQ(3, std::count(r.err.begin(), r.err.end(), '\n')) << r.err;
    }
}

TEST(TavrinIkBusTest, ProbeNamesWhoAnswersAndTheirModel) {
    struct Row {
        Protocol protocol;
        const char* expected;
    } rows[] = {
        {Protocol::Lx16a, "{\"answered\":[{\"joint\":\"yaw\",\"id\":1},{\"joint\":\"knee\",\"id\":3}],"
                          "\"silent\":[{\"joint\":\"hip\",\"id\":2}]}\n"},
        {Protocol::Dynamixel2, "{\"answered\":[{\"joint\":\"yaw\",\"id\":1,\"model\":1060},"
                               "{\"joint\":\"knee\",\"id\":3,\"model\":1060}],"
                               "\"silent\":[{\"joint\":\"hip\",\"id\":2}]}\n"},
        {Protocol::Sts, "{\"answered\":[{\"joint\":\"yaw\",\"id\":1},{\"joint\":\"knee\",\"id\":3}],"
                        "\"silent\":[{\"joint\":\"hip\",\"id\":2}]}\n"},
    };
    for (const Row& row : rows) {
        FakeController fake(row.protocol);
        fake.Echo(true);
        fake.AddServo(1, 500);
        fake.AddServo(3, 500);
        const std::string leg = BusLegWith(row.protocol, fake.Path());
        ToolRun r = RunTool("--leg " + leg + " probe");
        EXPECT_EQ(0, r.status) << r.err;
        EXPECT_EQ(row.expected, r.out);
        fake.Silence(1, true);
        fake.Silence(3, true);
        r = RunTool("--leg " + leg + " probe");
        EXPECT_EQ(1, r.status);
        EXPECT_EQ(0u, r.err.find("tavrin-ik: no servo answered on " + fake.Path())) << r.err;
        EXPECT_NE(std::string::npos, r.err.find("their ids are 1, 2, 3")) << r.err;
        EXPECT_NE(std::string::npos, r.err.find("half-duplex")) << r.err;
    }
}

// Servos at an id and rate nobody wrote down: --baud auto tries the leg's
// ids at every rate of the protocol, --scan every id at every rate (and
// says first how long that may take).
TEST(TavrinIkBusTest, AutoBaudAndScanFindServosWhereverTheyAre) {
    FakeController sts(Protocol::Sts);
    sts.AddServo(2, 2048);
    sts.AnswerOnlyAt(115200);
    const std::string stsLeg = BusLegWith(Protocol::Sts, sts.Path());
    ToolRun r = RunTool("--leg " + stsLeg + " --baud auto probe");
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ("{\"answered\":[{\"joint\":\"hip\",\"id\":2}],\"silent\":[{\"joint\":\"yaw\",\"id\":1},"
              "{\"joint\":\"knee\",\"id\":3}],\"baud\":115200}\n",
              r.out);
    EXPECT_EQ(0, sts.Collisions());

    // An lx16a (one rate) at id 200, which the leg does not name.
    FakeController lx16a(Protocol::Lx16a);
    lx16a.Echo(true);
    lx16a.AddServo(200, 500);
    const std::string leg = BusLegWith(Protocol::Lx16a, lx16a.Path());
    r = RunTool("--leg " + leg + " probe --scan");
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ("{\"found\":[{\"id\":200,\"baud\":115200}]}\n", r.out);
    EXPECT_EQ(0u, r.err.find("tavrin-ik: looking for lx16a servos at ids 0..253 at 1 baud rate: at most ")) << r.err;
    lx16a.Silence(200, true);
    r = RunTool("--leg " + leg + " probe --scan");
    EXPECT_EQ(1, r.status);
    EXPECT_EQ("{\"found\":[]}\n", r.out);
    EXPECT_NE(std::string::npos, r.err.find("no lx16a servo answered at any id or rate")) << r.err;
}

// The fake servos as the README starts them: with --run, the program gets a
// leg file on the fake's port and its exit status is the fake's; alone, the
// fake prints its port and answers until a signal ends it.
TEST(TavrinFakeServosTest, TryingWithoutALegInOneCommand) {
    const std::string fake = TAVRIN_FAKE_SERVOS_PATH;
    ToolRun r = RunShell("'" + fake + "' lx16a --run '" + TAVRIN_IK_PATH + "' read");
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ(0u, r.out.find("{\"yaw\":{\"id\":1,\"position\":500,\"servoDeg\":90,\"deg\":90},")) << r.out;
    r = RunShell("'" + fake + "' ssc32 --run '" + TAVRIN_IK_PATH + "' probe");
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ("{\"answered\":true,\"errors\":0}\n", r.out);
    r = RunShell("'" + fake + "' dynamixel2 --run '" + TAVRIN_IK_PATH + "' send 10 15 0");
    EXPECT_EQ(0, r.status) << r.err;
    r = RunShell("'" + fake + "' sts --run false");
    EXPECT_EQ(1, r.status) << "the program's status";

    // Alone: the port on the first line, usable until SIGTERM.
    const std::string portFile = ScratchPath("fake_port.txt"), legFile = ScratchPath("fake_leg.toml");
    r = RunShell("'" + fake + "' sts 7=2048 > '" + portFile + "' & pid=$!; for i in $(seq 100); do [ -s '" + portFile +
                 "' ] && break; sleep 0.05; done; printf '[servo.hip]\\nid = 7\\n[controller]\\nprotocol = \"sts\"\\n"
                 "port = \"%s\"\\n' \"$(head -n 1 '" + portFile + "')\" > '" + legFile + "'; '" +
                 std::string(TAVRIN_IK_PATH) + "' --leg '" + legFile + "' probe; kill $pid; wait $pid");
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ("{\"answered\":[{\"joint\":\"hip\",\"id\":7}],\"silent\":[]}\n", r.out) << r.err;

    r = RunShell("'" + fake + "' elbow");
    EXPECT_EQ(2, r.status);
    EXPECT_EQ(0u, r.err.find("tavrin-fake-servos: unknown protocol: elbow\n")) << r.err;
}

TEST(TavrinIkBusTest, MistakesAreOneLineAndExitTwo) {
    FakeController fake(Protocol::Sts);
    const std::string leg = BusLegWith(Protocol::Sts, fake.Path());
    const std::string ssc32 = LegWith("read_ssc32", "protocol = \"ssc32\"\nport = \"/nonexistent/tty\"\n");
    const struct {
        std::string args;
        const char* err;
    } rows[] = {
        {"--leg " + ssc32 + " read", "read needs bus servos (lx16a, dynamixel2, sts): ssc32 does not say where its "
                                     "servos stand"},
        {"--leg " + leg + " probe --scan now", "unexpected argument: 'now'"},
        {"--leg " + ssc32 + " probe --scan", "probe --scan is for bus servos (lx16a, dynamixel2, sts), not ssc32"},
        {"--leg " + leg + " --baud 9600 read",
         "--baud must be one of 38400, 57600, 76800, 115200, 128000, 250000, 500000, 1000000 for sts, not '9600'"},
        {"--leg " + leg + " jog hip 4096", "jog takes whole positions from 0 to 4095 for sts, not '4096'"},
        {"--leg " + leg + " read now", "unexpected argument: 'now'"},
    };
    for (const auto& row : rows) {
        ToolRun r = RunTool(row.args);
        EXPECT_EQ(2, r.status) << row.args;
        EXPECT_EQ(std::string("tavrin-ik: ") + row.err + "\n", r.err) << row.args;
    }
}

TEST(TavrinIkWindowsTest, TheWindowsBuildSendsAndProbesTheSame) {
    WindowsBuild windowsBuild;
    if (std::string why = windowsBuild.Skip(); !why.empty()) GTEST_SKIP() << why;
    for (Protocol protocol : {Protocol::Ssc32, Protocol::Maestro, Protocol::Lx16a, Protocol::Dynamixel2, Protocol::Sts}) {
        const bool bus = IsBusProtocol(protocol);
        const std::string controller = std::string("protocol = \"") + ProtocolName(protocol) + "\"\n";
        const std::string legText = std::string(bus ? kBusLeg : kLeg) + "[controller]\n" + controller;
        FakeController native(protocol);
        FakeController windows(protocol);
        for (FakeController* fake : {&native, &windows}) {
            if (!bus) continue;
            // The bus echoes like a half-duplex adapter; the knee is silent.
            fake->Echo(true);
            fake->AddServo(1, 500);
            fake->AddServo(2, 600);
        }
        ASSERT_TRUE(windowsBuild.MapPort(windows.Path()));
        const std::string nativeLeg =
            "'" + WriteLegFile("native_leg", legText + "port = \"" + native.Path() + "\"\n") + "'";
        const std::string windowsLeg = "Z:" + WriteLegFile("windows_leg", legText + "port = \"" + windowsBuild.Com() + "\"\n");
        std::vector<const char*> commands = {"send 30 40 10", "probe"};
        if (bus) commands.push_back("read");
        for (const char* command : commands) {
            ToolRun expected = RunTool("--leg " + nativeLeg + " " + command);
            EXPECT_NE("", expected.out) << expected.err;
            EXPECT_EQ(expected.out, windowsBuild.Run(TAVRIN_WINDOWS_IK_PATH, "--leg '" + windowsLeg + "' " + command))
                << ProtocolName(protocol) << " " << command << ": " << windowsBuild.LastError();
        }
        windows.WaitFor([&] { return windows.Bytes().size() >= native.Bytes().size(); }, 2000);
        EXPECT_EQ(HexPairs(native.Bytes()), HexPairs(windows.Bytes())) << ProtocolName(protocol);
    }
}

// What a slow line received from a link fed a pose a millisecond: whole
// commands, newer and newer, no more often than the line carries them, the
// last pose last.
void ExpectPacedMoves(FakeController& fake, int count, const std::string& who) {
    const int last = count - 1;
    fake.WaitFor([&] {
        std::vector<ReceivedCommand> got = fake.Commands();
        return !got.empty() && got.back().bytes + "\r" == TestMove(last);
    }, 2000);
    std::vector<ReceivedCommand> received = fake.Commands();
    ASSERT_FALSE(received.empty()) << who;
    EXPECT_EQ(TestMove(last), received.back().bytes + "\r") << who;
    EXPECT_EQ(0, fake.Garbled()) << who;
    int previous = -1;
    for (const ReceivedCommand& command : received) {
        int pose = 0;
        while (pose <= last && TestMove(pose) != command.bytes + "\r") ++pose;
        EXPECT_GT(pose, previous) << who << ": " << command.bytes;
        previous = pose;
    }
    const int64_t commandMs = 28;
    const int64_t span = received.back().ms - received.front().ms;
    EXPECT_LE(static_cast<int64_t>(received.size() - 1) * commandMs, span + commandMs) << who;
}

TEST(TavrinIkWindowsTest, TheLinkPacesTheSameNativelyAndOnWindows) {
    const int count = 300;
    {
        FakeController fake(Protocol::Ssc32, 9600);
        ToolRun run{-1, "", ""};
        FILE* pipe = popen((std::string("'") + LINK_DRIVE_PATH + "' '" + fake.Path() + "' 9600 " +
                            std::to_string(count)).c_str(), "r");
        ASSERT_NE(nullptr, pipe);
        char buffer[256];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
        EXPECT_EQ(0, pclose(pipe));
        EXPECT_EQ("idle\n", run.out);
        ExpectPacedMoves(fake, count, "native");
    }
    WindowsBuild windowsBuild;
    if (std::string why = windowsBuild.Skip(); !why.empty()) GTEST_SKIP() << why;
    if (access(TAVRIN_WINDOWS_LINK_DRIVE_PATH, R_OK) != 0) GTEST_SKIP() << "no " << TAVRIN_WINDOWS_LINK_DRIVE_PATH;
    FakeController fake(Protocol::Ssc32, 9600);
    ASSERT_TRUE(windowsBuild.MapPort(fake.Path()));
    EXPECT_EQ("idle\n", windowsBuild.Run(TAVRIN_WINDOWS_LINK_DRIVE_PATH,
                                         windowsBuild.Com() + " 9600 " + std::to_string(count)));
    ExpectPacedMoves(fake, count, "windows");
}

// The Windows build's port has a deadline on every read and write: a probe
// of a silent controller ends as fast as on Linux, and a line that hangs up
// in the middle of a motion is noticed, not waited on for ever. `timeout`
// ends a program that would wait with status 124 and no output.
TEST(TavrinIkWindowsTest, ASilentControllerAndAHangUpAreNoticedOnWindows) {
    WindowsBuild windowsBuild;
    if (std::string why = windowsBuild.Skip(); !why.empty()) GTEST_SKIP() << why;
    {
        FakeController silent(Protocol::Ssc32);
        silent.Answer(false);
        ASSERT_TRUE(windowsBuild.MapPort(silent.Path()));
        const std::string leg = "Z:" + WriteLegFile("silent_leg", kLeg + std::string("[controller]\nprotocol = "
                                                                                     "\"ssc32\"\nport = \"") +
                                                      windowsBuild.Com() + "\"\n");
        EXPECT_EQ("{\"answered\":false}\n",
                  windowsBuild.Run(TAVRIN_WINDOWS_IK_PATH, "--leg '" + leg + "' probe"));
    }
    if (access(TAVRIN_WINDOWS_LINK_DRIVE_PATH, R_OK) != 0) GTEST_SKIP() << "no " << TAVRIN_WINDOWS_LINK_DRIVE_PATH;
    // The cable is pulled while the link is busy, and again while it is
    // idle (noticed by its once-a-second look alone), and plugged back in:
    // the link notices, reopens the port once it is back, and the current
    // pose arrives.
    for (int count : {3000, 5}) {
        FakeController fake(Protocol::Ssc32, 9600);
        ASSERT_TRUE(windowsBuild.MapPort(fake.Path()));
        std::thread pull([&fake, count] {
            // Busy: some commands in. Idle: the last one in.
            fake.WaitFor([&fake, count] {
                std::vector<ReceivedCommand> got = fake.Commands();
                return got.size() >= 5 || (!got.empty() && got.back().bytes + "\r" == TestMove(count - 1));
            }, 60000);
            fake.HangUp();
            std::this_thread::sleep_for(std::chrono::milliseconds(2500));
            fake.ComeBack();
        });
        const std::string out = windowsBuild.Run(TAVRIN_WINDOWS_LINK_DRIVE_PATH,
                                                 windowsBuild.Com() + " 9600 " + std::to_string(count) +
                                                     " --through-loss");
        pull.join();
        EXPECT_EQ(0u, out.rfind("lost: ", 0)) << count << ": " << out;
        EXPECT_NE(std::string::npos, out.find("\nidle\n")) << count << ": " << out;
        EXPECT_TRUE(fake.WaitFor([&] {
            std::vector<ReceivedCommand> got = fake.Commands();
            return !got.empty() && got.back().bytes + "\r" == TestMove(count - 1);
        }, 2000)) << count;
    }
}



}  // namespace
