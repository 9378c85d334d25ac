// The window with a body file, headless: legs chosen, a foot moved, the
// body shifted and tilted against `tavrin-ik --body F pose`, a walk against
// `tavrin-ik --body F gait` frame by frame on the test's clock, and every
// update of the walk on a pseudo-terminal holding every servo of the robot
// with the gait export's values, for a board and for each bus protocol.
#include <algorithm>
#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "app/robot_motion.h"
#include "app_fixture.h"
#include "fake_controller.h"
#include "robot/frames.h"
#include <cmath>
#include "tests/support/scratch_file.h"
#include "tests/support/tool_run.h"

namespace {

const std::string kBodies = std::string(TAVRIN_SOURCE_DIR) + "/bodies/";

// Vectors compared component by component, exactly.
std::array<float, 3> Xyz(const D3DXVECTOR3& v) { return {v.x, v.y, v.z}; }

int64_t robotNow = 0;
int64_t RobotClock() { return robotNow; }

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
    return parts;
}

// A gait's CSV: each row's degrees (every leg's three, in order) and servo
// values (the _us and _pos columns, in order).
struct CsvFrames {
    std::vector<std::vector<int>> degrees, values;
};

CsvFrames ReadCsv(const std::string& csv) {
    CsvFrames frames;
    const std::vector<std::string> lines = Split(csv, '\n');
    const std::vector<std::string> header = Split(lines.at(0), ',');
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> cells = Split(lines[i], ',');
        std::vector<int> degrees, values;
        for (size_t c = 1; c < header.size() && c < cells.size(); ++c) {
            const std::string& name = header[c];
            const bool value = name.size() > 4 && (name.compare(name.size() - 3, 3, "_us") == 0 ||
                                                   name.compare(name.size() - 4, 4, "_pos") == 0);
            (value ? values : degrees).push_back(std::stoi(cells[c]));
        }
        frames.degrees.push_back(degrees);
        frames.values.push_back(values);
    }
    return frames;
}

// Every leg's degrees as the window's robot holds them, in the CSV's order.
std::vector<int> RobotDegrees() {
    std::vector<int> degrees;
    for (const LegSolve& leg : app.robot->legs) degrees.insert(degrees.end(), leg.deg.begin(), leg.deg.end());
    return degrees;
}

// Each "deg":[a,b,c] of a pose line, in order, and its "margin".
std::vector<int> PoseDegrees(const std::string& json) {
    std::vector<int> degrees;
    for (size_t at = json.find("\"deg\":["); at != std::string::npos; at = json.find("\"deg\":[", at + 1)) {
        const size_t end = json.find(']', at);
        for (const std::string& d : Split(json.substr(at + 7, end - at - 7), ',')) degrees.push_back(std::stoi(d));
    }
    return degrees;
}

double PoseMarginOf(const std::string& json) {
    return std::stod(json.substr(json.find("\"margin\":") + 9));
}

class RobotWindow : public AppTest {
public:
    explicit RobotWindow(const std::string& body = "hexapod.toml", const std::string& more = " --no-controller") {
        robotNow = 1000;
        clock = RobotClock;
        commandLine = "--body " + kBodies + body + more;
    }

    // Keys tapped with a modifier held.
    void Chord(int modifier, int vk, int times = 1) {
        TavrinInjectKey(modifier, true);
        Press(vk, times);
        TavrinInjectKey(modifier, false);
        ASSERT_TRUE(Pump());
    }

    RobotState& robot() { return *app.robot; }
};

TEST_F(RobotWindow, KeysChooseTheLegInTheFrontView) {
    const struct {
        int key;
        bool shift;
        size_t chosen;
    } steps[] = {
        {'3', false, 2}, {VK_TAB, false, 3}, {VK_TAB, true, 2}, {'1', false, 0},
        {VK_TAB, true, 5},  // Shift+Tab from the first goes round to the last
        {'7', false, 5},    // a hexapod has no seventh leg
        {'4', false, 3},
    };
    for (const auto& step : steps) {
        if (step.shift) Chord(VK_SHIFT, step.key);
        else Press(step.key);
        ASSERT_EQ(step.chosen, robot().chosen) << "key " << step.key;
        const BodyLeg& leg = robot().body.legs[step.chosen];
        EXPECT_EQ(Xyz(ChosenTarget(robot())), Xyz(app.target));
        EXPECT_EQ(leg.leg.Reach(), app.leg->description.Reach());
        EXPECT_EQ(app.target.z, app.leg->workspaceDepth);
        EXPECT_EQ(0u, Title().find("Tavrin FrontView \x97 leg " + leg.name + " \x97 G walks tripod 52 a second"))
            << Title();
    }
}

// The chosen foot moves in its leg's frame and is planted there; the other
// feet stay where they stood.
TEST_F(RobotWindow, TheArrowsMoveOnlyTheChosenFoot) {
    Press('2');
    const std::vector<Vec3> before = robot().world;
    const D3DXVECTOR3 start = app.target;
    Press(VK_LEFT, 3);
    Press(VK_UP, 2);
    Press(VK_ADD, 4);
    EXPECT_EQ(Xyz(D3DXVECTOR3(start.x - 3, start.y - 2, start.z + 4)), Xyz(app.target));
    EXPECT_EQ(app.target.z, app.leg->workspaceDepth);
    for (size_t i = 0; i < before.size(); ++i) {
        if (i == 1) continue;
        EXPECT_EQ(before[i], robot().world[i]) << robot().body.legs[i].name;
    }
    // lm points along -Y... its foot up 2 in its frame is 2 higher in the world.
    EXPECT_NEAR(before[1][2] + 2, robot().world[1][2], 1e-9);
    const LegSolve& lm = robot().legs[1];
    EXPECT_EQ(JointDegrees(app.leg->solved), lm.deg);
}

// Shift+arrows, Shift+keypad, Ctrl+arrows and Ctrl+keypad pose the body as
// `tavrin-ik pose --shift 2,-1,3 --tilt 1,2,-1` does: every leg's degrees
// and the margin.
TEST_F(RobotWindow, ShiftingAndTiltingTheBodyIsThePoseCommands) {
    Chord(VK_SHIFT, VK_UP, 2);
    Chord(VK_SHIFT, VK_RIGHT);
    Chord(VK_SHIFT, VK_ADD, 3);
    Chord(VK_CONTROL, VK_RIGHT);
    Chord(VK_CONTROL, VK_UP, 2);
    Chord(VK_CONTROL, VK_SUBTRACT);
    const ToolRun pose = RunTool("--body '" + kBodies + "hexapod.toml' pose --shift 2,-1,3 --tilt 1,2,-1");
    ASSERT_EQ(0, pose.status) << pose.err;
    EXPECT_EQ(PoseDegrees(pose.out), RobotDegrees());
    ASSERT_TRUE(robot().margin);
    EXPECT_EQ(PoseMarginOf(pose.out), *robot().margin);
    EXPECT_EQ(Xyz(ChosenTarget(robot())), Xyz(app.target));
    // Home stands it at rest again.
    Press(VK_HOME);
    const ToolRun rest = RunTool("--body '" + kBodies + "hexapod.toml' pose");
    EXPECT_EQ(PoseDegrees(rest.out), RobotDegrees());
}

// A body lowered until a leg cannot reach: the title names it and says the
// pose is not sent.
TEST_F(RobotWindow, APoseOutOfReachIsNamed) {
    Chord(VK_SHIFT, VK_SUBTRACT, 200);
    EXPECT_NE(std::string::npos, Title().find("not sent: leg lf cannot reach its foot at")) << Title();
    Press(VK_HOME);
    EXPECT_EQ(std::string::npos, Title().find("not sent")) << Title();
}

// G walks the default gait: on the test's clock each frame is the gait
// command's, and a late turn of the loop skips to the newest frame.
TEST_F(RobotWindow, WalkingIsTheGaitCommandFrameByFrame) {
    const ToolRun gait = RunTool("--body '" + kBodies + "hexapod.toml' gait --cycles 2");
    ASSERT_EQ(0, gait.status) << gait.err;
    const CsvFrames expected = ReadCsv(gait.out);
    ASSERT_EQ(101u, expected.degrees.size());
    const int64_t start = robotNow;
    Press('G');
    ASSERT_TRUE(robot().walking);
    EXPECT_NE(std::string::npos, Title().find("walking tripod 52 a second, heading 0")) << Title();
    for (size_t k = 0; k < expected.degrees.size(); k += (k < 60 ? 1 : 7)) {
        robotNow = start + static_cast<int64_t>(20 * k);
        OnLoopTurn(app.hWnd);
        ASSERT_TRUE(Pump());
        ASSERT_EQ(expected.degrees[k], RobotDegrees()) << "frame " << k;
        EXPECT_EQ(Xyz(ChosenTarget(robot())), Xyz(app.target));
    }
    // G stops it where it stands: the standing feet stay planted.
    const std::vector<LegSolve> walked = robot().legs;
    const std::vector<bool> down = robot().down;
    Press('G');
    EXPECT_FALSE(robot().walking);
    robotNow += 500;
    OnLoopTurn(app.hWnd);
    for (size_t i = 0; i < walked.size(); ++i) {
        if (down[i]) {
            EXPECT_EQ(walked[i].deg, robot().legs[i].deg) << robot().body.legs[i].name;
        }
    }
}

// Steering turns each leg as it lifts: no standing foot slides faster
// than the stride carries it (52 units over half a period: 2.08 a frame of
// 20 ms), and once every leg has stepped the walk is the gait command's
// with the new heading.
TEST_F(RobotWindow, SteeringNeverSlidesAStandingFoot) {
    const int64_t start = robotNow;
    Press('G');
    std::vector<Vec3> before;
    std::vector<bool> downBefore;
    for (size_t k = 0; k <= 80; ++k) {
        if (k == 13) Press(VK_LEFT);
        robotNow = start + static_cast<int64_t>(20 * k);
        OnLoopTurn(app.hWnd);
        ASSERT_TRUE(Pump());
        for (size_t i = 0; k > 0 && i < robot().legs.size(); ++i) {
            if (!downBefore[i] || !robot().down[i]) continue;
            const Vec3& a = before[i];
            const Vec3& b = robot().legs[i].body;
            EXPECT_LE(std::hypot(b[0] - a[0], b[1] - a[1], b[2] - a[2]), 2.08 + 1e-9)
                << robot().body.legs[i].name << " at frame " << k;
        }
        before.clear();
        for (const LegSolve& leg : robot().legs) before.push_back(leg.body);
        downBefore = robot().down;
    }
    EXPECT_EQ(15, robot().walk.stride.heading);
    const ToolRun gait = RunTool("--body '" + kBodies + "hexapod.toml' gait --heading 15 --cycles 2");
    EXPECT_EQ(ReadCsv(gait.out).degrees[80], RobotDegrees());
}

// While it walks, the arrows steer and the leg's own keys act at once;
// stopped mid-stride, a lifted foot is put down below where it was.
TEST_F(RobotWindow, KeysDuringAWalkAndAStopMidStride) {
    const int64_t start = robotNow;
    Press('G');
    Press('A');
    EXPECT_TRUE(app.showAngles);
    EXPECT_TRUE(robot().walking);
    robotNow = start + 13 * 20;
    OnLoopTurn(app.hWnd);
    ASSERT_TRUE(Pump());
    const std::vector<bool> down = robot().down;
    ASSERT_NE(std::vector<bool>(down.size(), true), down) << "a tripod has three feet up mid-swing";
    Press('G');
    EXPECT_FALSE(robot().walking);
    EXPECT_TRUE(app.showAngles) << "the A pressed while walking acted then, not now";
    for (size_t i = 0; i < robot().world.size(); ++i) {
        EXPECT_EQ(StanceInBody(robot().body.legs[i])[2], robot().world[i][2]) << robot().body.legs[i].name;
        EXPECT_TRUE(robot().down[i]);
    }
    EXPECT_TRUE(robot().fault.empty()) << robot().fault;
    Press(VK_UP);
    EXPECT_TRUE(app.showAngles);
}

class RobotWindowWithOptions : public RobotWindow {
public:
    RobotWindowWithOptions()
        : RobotWindow("quadruped.toml", " --no-controller --gait creep --stride 40 --period 1200 --step 30") {}
};

TEST_F(RobotWindowWithOptions, WalkIsTheGaitCommandsWithTheSameOptions) {
    const ToolRun gait =
        RunTool("--body '" + kBodies + "quadruped.toml' gait --gait creep --stride 40 --period 1200 --step 30");
    const CsvFrames expected = ReadCsv(gait.out);
    const int64_t start = robotNow;
    Press('G');
    for (size_t k = 0; k < expected.degrees.size(); ++k) {
        robotNow = start + static_cast<int64_t>(30 * k);
        OnLoopTurn(app.hWnd);
        ASSERT_EQ(expected.degrees[k], RobotDegrees()) << "frame " << k;
    }
}

// One update of the whole robot a frame: what the fake on the terminal
// decoded, each update's servo values in the robot's order.
using Updates = std::vector<std::vector<int>>;

Updates BoardUpdates(FakeController& fake, Protocol protocol) {
    Updates updates;
    if (protocol == Protocol::Ssc32) {
        for (const Ssc32Move& move : fake.Moves()) {
            std::vector<int> values;
            for (const ServoValue& v : move.pulses) values.push_back(v.value);
            updates.push_back(values);
        }
        return updates;
    }
    // The Maestro's targets come one a channel: channel 0 opens an update.
    for (const MaestroTarget& t : fake.Targets()) {
        if (t.channel == 0) updates.emplace_back();
        if (!updates.empty()) updates.back().push_back(t.quarters / 4);
    }
    return updates;
}

// A bus's goals that came together, between reads: a Sync Write, or each
// LX-16A's move of one command.
Updates BusUpdates(FakeController& fake) {
    Updates updates;
    bool inRun = false;
    for (const BusRequest& r : fake.Requests()) {
        if (r.kind != BusRequest::Goal) {
            inRun = false;
            continue;
        }
        if (!inRun) updates.emplace_back();
        updates.back().push_back(r.value);
        inRun = true;
    }
    return updates;
}

struct WireCase {
    const char* name;
    const char* body;
    Protocol protocol;
    const char* protocolName;
    int servos;
    int baud;  // fast enough for a frame every 20 ms
};

void PrintTo(const WireCase& c, std::ostream* out) { *out << c.name; }

class RobotOnTheWire : public AppTest, public ::testing::WithParamInterface<WireCase> {
public:
    RobotOnTheWire() : fake(GetParam().protocol) {
        const WireCase& c = GetParam();
        robotNow = 1000;
        clock = RobotClock;
        std::string text = ReadFile(kBodies + c.body);
        const size_t baud = text.find("\nbaud = ");
        if (baud != std::string::npos) text.erase(baud, text.find('\n', baud + 1) - baud);
        const size_t at = text.find("protocol = \"");
        text.replace(at, text.find('\n', at) - at,
                     std::string("protocol = \"") + c.protocolName + "\"\nbaud = " + std::to_string(c.baud));
        bodyFile = ScratchFile(std::string("robot_wire_") + c.name, ".toml", text);
        for (int id = 1; IsBusProtocol(c.protocol) && id <= c.servos; ++id) {
            fake.AddServo(id, c.protocol == Protocol::Lx16a ? 500 : 2048);
        }
        commandLine = "--body " + bodyFile + " --port " + fake.Path();
    }

    std::string Kinds() {
        std::string kinds;
        if (!IsBusProtocol(GetParam().protocol)) return kinds;
        for (const BusRequest& r : fake.Requests()) kinds += " " + std::to_string(r.kind) + ":" + std::to_string(r.id);
        return kinds;
    }

    Updates Received() {
        return IsBusProtocol(GetParam().protocol) ? BusUpdates(fake) : BoardUpdates(fake, GetParam().protocol);
    }

    std::string bodyFile;
    FakeController fake;
};

// Every frame of a walk goes out as one update holding every servo of the
// robot, with the gait export's values for that frame.
TEST_P(RobotOnTheWire, EveryFrameOfAWalkIsOneUpdateOfEveryServo) {
    const ToolRun gait = RunTool("--body '" + bodyFile + "' gait");
    ASSERT_EQ(0, gait.status) << gait.err;
    const CsvFrames expected = ReadCsv(gait.out);
    ASSERT_TRUE(TurnUntil([&] { return Received().size() == 1; })) << Received().size();
    EXPECT_EQ(static_cast<size_t>(GetParam().servos), Received()[0].size());
    // The stance's update has had its time on the wire.
    robotNow += 100;
    const int64_t start = robotNow;
    Press('G');
    // A frame whose values are the frame's before sends nothing new.
    Updates sent;
    for (size_t k = 0; k < 40; ++k) {
        robotNow = start + static_cast<int64_t>(20 * k);
        if (k == 0 || expected.values[k] != expected.values[k - 1]) sent.push_back(expected.values[k]);
        // The clock runs on within the frame: a bus servo's read, due
        // after each pose, ends on its reply or its time.
        const int64_t frameEnd = robotNow + 19;
        ASSERT_TRUE(TurnUntil([&] {
            if (Received().size() == sent.size() + 1) return true;
            robotNow = std::min(robotNow + 1, frameEnd);
            return false;
        }))
            << "frame " << k << ": " << Received().size() << " updates; " << Title() << Kinds();
    }
    const Updates updates = Received();
    EXPECT_EQ(sent, Updates(updates.begin() + 1, updates.end()));
}

INSTANTIATE_TEST_SUITE_P(Protocols, RobotOnTheWire,
                         ::testing::Values(WireCase{"ssc32", "hexapod.toml", Protocol::Ssc32, "ssc32", 18, 115200},
                                           WireCase{"maestro", "hexapod.toml", Protocol::Maestro, "maestro", 18, 115200},
                                           WireCase{"sts", "quadruped.toml", Protocol::Sts, "sts", 12, 1000000},
                                           WireCase{"dynamixel2", "quadruped.toml", Protocol::Dynamixel2,
                                                    "dynamixel2", 12, 1000000},
                                           WireCase{"lx16a", "quadruped.toml", Protocol::Lx16a, "lx16a", 12, 115200}),
                         [](const ::testing::TestParamInfo<WireCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

class RobotRecordingWindow : public RobotWindow {
public:
    RobotRecordingWindow()
        : RobotWindow("hexapod.toml", " --no-controller --record " + RecordFile()) {}
    ~RobotRecordingWindow() override { std::remove(RecordFile().c_str()); }
    static std::string RecordFile() { return ::testing::TempDir() + "robot_recorded_" + std::to_string(getpid()) + ".csv"; }
};

// A motion of the body, a foot and a walk, recorded: the file holds every
// move with its time; played back and exported through tavrin-ik path, it
// gives the degrees the robot had at each of those times.
TEST_F(RobotRecordingWindow, AMotionRecordedIsPlayedAndExportedAsItWas) {
    Press('R');
    EXPECT_NE(std::string::npos, Title().find("recording")) << Title();
    std::vector<std::pair<int64_t, std::vector<int>>> seen{{0, RobotDegrees()}};
    const int64_t start = robotNow;
    auto note = [&] { seen.emplace_back(robotNow - start, RobotDegrees()); };
    robotNow += 100;
    Chord(VK_SHIFT, VK_ADD, 1);
    note();
    robotNow += 100;
    Press('5');
    Press(VK_DOWN);
    note();
    robotNow += 40;
    Press('G');
    note();
    for (int k = 1; k <= 5; ++k) {
        robotNow += 20;
        OnLoopTurn(app.hWnd);
        ASSERT_TRUE(Pump());
        note();
    }
    robotNow += 20;
    Press('G');
    robotNow += 40;
    Press('R');
    ASSERT_NE(std::string::npos, Title().find("saved " + RecordFile())) << Title();
    const std::vector<int> last = RobotDegrees();

    // Played back: at each noted time the robot stands as it did then.
    Press(VK_HOME);
    const int64_t playStart = robotNow;
    Press('P');
    for (const auto& [t, degrees] : seen) {
        robotNow = playStart + t;
        OnLoopTurn(app.hWnd);
        ASSERT_TRUE(Pump());
        EXPECT_EQ(degrees, RobotDegrees()) << "at " << t << " ms";
    }
    robotNow = playStart + 10000;
    OnLoopTurn(app.hWnd);
    EXPECT_FALSE(robot().playing);
    EXPECT_EQ(last, RobotDegrees());

    // Exported with a step of 20 ms, every noted time is a frame.
    const ToolRun csv = RunTool("--body '" + kBodies + "hexapod.toml' path '" + RecordFile() + "' --step 20");
    ASSERT_EQ(0, csv.status) << csv.err;
    const CsvFrames frames = ReadCsv(csv.out);
    for (const auto& [t, degrees] : seen) EXPECT_EQ(degrees, frames.degrees.at(t / 20)) << "at " << t << " ms";
}

TEST(RobotPathCommand, RefusesAPathOfAnotherBody) {
    const std::string quadrupedPath =
        ScratchFile("quadruped_path", ".csv", "t_ms,lf_x,lf_y,lf_z,rf_x,rf_y,rf_z,lr_x,lr_y,lr_z,rr_x,rr_y,rr_z\n"
                                              "0,55,200,0,55,200,0,55,200,0,55,200,0\n");
    const ToolRun r = RunTool("--body '" + kBodies + "hexapod.toml' path '" + quadrupedPath + "'");
    EXPECT_EQ(2, r.status);
    EXPECT_NE(std::string::npos, r.err.find(quadrupedPath + ":1: the header must be t_ms,lf_x,lf_y,lf_z,lm_x")) << r.err;
    const ToolRun ok = RunTool("--body '" + kBodies + "quadruped.toml' path '" + quadrupedPath + "' --format json");
    EXPECT_EQ(0, ok.status) << ok.err;
}

}  // namespace

namespace {

// A robot's command line: what is refused, with one line each, before any
// window opens.
TEST(RobotCommandLine, BadBodiesAndWalksAreOneLine) {
    const std::string hexapod = kBodies + "hexapod.toml", quadruped = kBodies + "quadruped.toml";
    const struct {
        std::string line, error;
    } cases[] = {
        {"--body " + hexapod + " --leg x.toml", "--leg and --body: one leg or one robot (see tavrin --help)"},
        {"--stride 40", "--stride walks a robot: it needs --body FILE (see tavrin --help)"},
        {"--body " + hexapod + " --gait", "--gait needs a value (see tavrin --help)"},
        {"--body " + hexapod + " --step 5 --step 6", "--step given twice (see tavrin --help)"},
        {"--body " + hexapod + " --period 0", "--period must be whole milliseconds from 1 to 3600000, not '0'"},
        {"--body " + quadruped + " --gait tripod",
         "tripod needs 3 legs a side (this robot has 2 left, 2 right): give its phases in the body file, "
         "[gait.tripod] phase = {LEG = 0.5, ...}"},
        {"--body " + kBodies + "missing.toml", kBodies + "missing.toml: cannot open the body file: No such file or directory"},
        {"--body " + quadruped + " --no-controller --play " + hexapod, hexapod + ":15: the header must be t_ms,lf_x,lf_y,lf_z,rf_x"},
    };
    for (const auto& c : cases) {
        TavrinResetForTests();
        ResetApplicationState();
        ::testing::internal::CaptureStderr();
        const StartupAction action = ApplyCommandLine(c.line.c_str());
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(StartupAction::Refuse, action) << c.line;
        EXPECT_EQ(0u, err.find("tavrin: " + c.error)) << c.line << "\n" << err;
        EXPECT_EQ(1, std::count(err.begin(), err.end(), '\n')) << err;
    }
    ResetApplicationState();
}

}  // namespace
