// A robot on bus servos that answer, on a pseudo-terminal: its real feet
// read back and drawn from above, the whole robot taught by hand with the
// torque off and held where the hand left it, and a leg's calibration
// written into that leg's tables of the body file.
#include <cmath>
#include <sstream>
#include <string>

#include "app/real_leg.h"
#include "app/robot_motion.h"
#include "app_fixture.h"
#include "fake_controller.h"
#include "robot/body_file.h"
#include "robot/frames.h"
#include "tests/support/scratch_file.h"

namespace {

const COLORREF kRealFootColour = RGB(0, 220, 255);
const RECT kRobotView = {710, 10, 1030, 330};

struct BusRobot {
    const char* name;
    const char* body;
    Protocol protocol;
    const char* protocolName;
    int servos;
    int standing;  // where the fake servos stand at first
};

void PrintTo(const BusRobot& r, std::ostream* out) { *out << r.name; }

// The example body on this bus: channels become ids (channel + 1), a
// board's pulse widths and baud rate give way to the protocol's own.
std::string BodyOnBus(const BusRobot& r) {
    std::istringstream text(ReadFile(std::string(TAVRIN_SOURCE_DIR) + "/bodies/" + r.body));
    std::string out;
    for (std::string line; std::getline(text, line);) {
        if (line.rfind("baud = ", 0) == 0 || line == "pulse = [500, 2500]") continue;
        if (line.rfind("protocol = ", 0) == 0) {
            out += std::string("protocol = \"") + r.protocolName + "\"\n";
        } else if (line.rfind("channel = ", 0) == 0) {
            out += "id = " + std::to_string(std::stoi(line.substr(10)) + 1) + "\n";
        } else {
            out += line + "\n";
        }
    }
    return out;
}

class RobotOnBus : public AppTest, public ::testing::WithParamInterface<BusRobot> {
public:
    RobotOnBus() : fake(GetParam().protocol) {
        bodyText = BodyOnBus(GetParam());
        bodyFile = ScratchFile(std::string("robot_bus_") + GetParam().name, ".toml", bodyText);
        for (int id = 1; id <= GetParam().servos; ++id) fake.AddServo(id, GetParam().standing);
        commandLine = "--body " + bodyFile + " --port " + fake.Path();
    }

    RobotState& robot() { return *app.robot; }
    int Id(size_t leg, Joint joint) { return *robot().body.legs[leg].leg.servos[joint]->address; }
    // The joint's angle where its servo stands.
    double RealDegrees(size_t leg, Joint joint) {
        const ServoSetting& servo = *robot().body.legs[leg].leg.servos[joint];
        return JointAngleAt(servo, ServoDegreesAt(servo, fake.Servo(Id(leg, joint)).present));
    }
    bool Answering() {
        return Title().find(std::to_string(GetParam().servos) + " of " + std::to_string(GetParam().servos) +
                            " servos answering") != std::string::npos;
    }
    int RealFootPixels() {
        int count = 0;
        for (int y = kRobotView.top; y < kRobotView.bottom; ++y) {
            for (int x = kRobotView.left; x < kRobotView.right; ++x) count += Front(x, y) == kRealFootColour;
        }
        return count;
    }

    std::string bodyText, bodyFile;
    FakeController fake;
};

TEST_P(RobotOnBus, EveryServoIsReadBackAndTheRobotIsTaughtByHand) {
    ASSERT_TRUE(TurnUntil([&] { return Answering(); }, 8000)) << Title();
    ASSERT_EQ(static_cast<size_t>(GetParam().servos), robot().body.legs.size() * kJointCount);
    // Standing where they were sent, the real feet are where the whole
    // degrees put them (the body at rest: its frame is the world's).
    ASSERT_TRUE(TurnUntil([&] {
        const std::vector<std::optional<Vec3>> real = RealRobotFeet(app);
        if (real.size() != robot().legs.size()) return false;
        for (size_t i = 0; i < real.size(); ++i) {
            const Vec3 solved = BodyFromLeg(robot().body.legs[i], robot().legs[i].foot);
            if (!real[i]) return false;
            for (int k = 0; k < 3; ++k) {
                if (std::fabs((*real[i])[k] - solved[k]) > 0.5) return false;
            }
        }
        return true;
    }, 8000));

    // A hip pushed by hand: the real foot of that leg moves away.
    const size_t pushed = 1;
    fake.MoveByHand(Id(pushed, kHipJoint), fake.Servo(Id(pushed, kHipJoint)).present + 150);
    ASSERT_TRUE(TurnUntil([&] {
        const std::vector<std::optional<Vec3>> real = RealRobotFeet(app);
        if (real.size() <= pushed || !real[pushed]) return false;
        const Vec3 solved = BodyFromLeg(robot().body.legs[pushed], robot().legs[pushed].foot);
        return std::hypot((*real[pushed])[0] - solved[0], (*real[pushed])[1] - solved[1], (*real[pushed])[2] - solved[2]) > 10;
    }, 8000));
    ASSERT_TRUE(TurnUntil([&] { return RealFootPixels() > 0; }));

    // T lets every servo of the robot go.
    Press('T');
    ASSERT_TRUE(app.teaching);
    ASSERT_TRUE(TurnUntil([&] {
        for (int id = 1; id <= GetParam().servos; ++id) {
            if (fake.Servo(id).torque) return false;
        }
        return true;
    }, 8000));
    // The robot follows the hand: the pushed hip, and a knee of another leg.
    const size_t other = robot().body.legs.size() - 1;
    fake.MoveByHand(Id(other, kKneeJoint), fake.Servo(Id(other, kKneeJoint)).present - 120);
    ASSERT_TRUE(TurnUntil([&] {
        return std::abs(robot().legs[other].deg[kKneeJoint] - RealDegrees(other, kKneeJoint)) <= 1 &&
               std::abs(robot().legs[pushed].deg[kHipJoint] - RealDegrees(pushed, kHipJoint)) <= 1;
    }, 8000)) << robot().legs[other].deg[kKneeJoint] << " for " << RealDegrees(other, kKneeJoint);

    // The hand holds the robot: a walk or a playback waits for T.
    Press('G');
    Press('P');
    EXPECT_FALSE(robot().walking);
    EXPECT_FALSE(robot().playing);
    EXPECT_NE(std::string::npos, Title().find("the torque is off: T holds the robot first")) << Title();

    // T again holds every servo where it stands.
    Press('T');
    ASSERT_FALSE(app.teaching);
    ASSERT_TRUE(TurnUntil([&] {
        for (int id = 1; id <= GetParam().servos; ++id) {
            const FakeServo s = fake.Servo(id);
            if (!s.torque || s.goal != s.present) return false;
        }
        return true;
    }, 8000));
}

// C on the second leg calibrates its hip; S writes the fit into that leg's
// own table of the body file, every other byte as it was, the old file
// kept as .bak.
TEST_P(RobotOnBus, ALegsCalibrationIsWrittenIntoItsTablesOfTheBodyFile) {
    ASSERT_TRUE(TurnUntil([&] { return Answering(); }, 8000)) << Title();
    Press('2');
    const std::string leg = robot().body.legs[1].name;
    Press('C');
    ASSERT_TRUE(app.calibration.active) << Title();
    while (app.calibration.joint != kHipJoint) Press(VK_TAB);
    Press(VK_RETURN);
    Press(VK_UP, 20);
    Press(VK_RETURN);
    ASSERT_TRUE(app.calibration.fitted) << Title();
    const ServoSetting fitted = *app.calibration.fitted;
    Press(VK_RETURN);
    Press('S');
    EXPECT_NE(std::string::npos, Title().find("calibration of the hip saved to " + bodyFile)) << Title();

    Body saved;
    std::string error;
    ASSERT_TRUE(ReadBodyFile(bodyFile, saved, error)) << error;
    EXPECT_EQ(fitted.valueAtZero, saved.legs[1].leg.servos[kHipJoint]->valueAtZero);
    EXPECT_EQ(fitted.valueAtFull, saved.legs[1].leg.servos[kHipJoint]->valueAtFull);
    EXPECT_EQ(std::optional<int>(Id(1, kHipJoint)), saved.legs[1].leg.servos[kHipJoint]->address);
    for (size_t i = 0; i < saved.legs.size(); ++i) {
        if (i == 1) continue;
        EXPECT_EQ(robot().body.legs[i].leg.servos[kHipJoint]->valueAtZero, saved.legs[i].leg.servos[kHipJoint]->valueAtZero)
            << saved.legs[i].name << " is not calibrated";
    }
    EXPECT_EQ(bodyText, ReadFile(bodyFile + ".bak"));
    // What changed stands in the leg's own hip table, and nothing else did.
    const std::string now = ReadFile(bodyFile);
    const std::string table = "[leg." + leg + ".servo.hip]";
    const size_t at = now.find(table);
    ASSERT_NE(std::string::npos, at) << now;
    const size_t end = now.find("\n[", at + 1);
    const std::string before = bodyText.substr(0, bodyText.find(table));
    EXPECT_EQ(before, now.substr(0, at));
    EXPECT_EQ(bodyText.substr(bodyText.find("\n[", bodyText.find(table) + 1)), now.substr(end));
    EXPECT_EQ(saved.legs[1].leg.servos[kHipJoint]->valueAtZero, app.leg->description.servos[kHipJoint]->valueAtZero)
        << "the window drives with the new numbers";
}

INSTANTIATE_TEST_SUITE_P(Robots, RobotOnBus,
                         ::testing::Values(BusRobot{"quadruped_sts", "quadruped.toml", Protocol::Sts, "sts", 12, 2048},
                                           BusRobot{"hexapod_lx16a", "hexapod.toml", Protocol::Lx16a, "lx16a", 18, 500}),
                         [](const ::testing::TestParamInfo<BusRobot>& info) { return std::string(info.param.name); });

}  // namespace
