// The window with bus servos on a real pseudo-terminal, headless and on the
// real clock: the real leg drawn behind the commanded one as the servos
// report it, L, the title's count, and a motion taught by hand with the
// torque off, recorded and played back.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

#include "app/leg_output.h"
#include "app/real_leg.h"
#include "app/title.h"
#include "app_fixture.h"
#include "controller/commands.h"
#include "fake_controller.h"
#include "kinematics/truncate.h"
#include "legfile/leg_file.h"
#include "render/pixel_axis.h"
#include "tests/support/scratch_file.h"

namespace {

const COLORREF kRealLegColour = RGB(0, 220, 255);



// lx16a servos at ids 1, 2 and 3 with the maker's positions: 125 + 750 *
// degrees / 180, so 500 is 90 degrees and every 25 units are 6 degrees.
const char kBusLeg[] =
    "[servo.yaw]\nid = 1\n[servo.hip]\nid = 2\n[servo.knee]\nid = 3\n"
    "[controller]\nprotocol = \"lx16a\"\nport = \"%s\"\n";

int Units(double degrees) { return static_cast<int>(125 + 750 * degrees / 180 + 0.5); }

// Where the knee and foot of the default leg are with its servos at these
// positions, worked out from the units here, not by the window.
JointPositions JointsAt(int yaw, int hip, int knee) {
    auto degrees = [](int units) { return (units - 125) * 180.0 / 750; };
    return PositionsAt(LegDescription{}, std::array<double, kJointCount>{degrees(yaw), degrees(hip), degrees(knee)});
}
D3DXVECTOR3 FootAt(int yaw, int hip, int knee) { return JointsAt(yaw, hip, knee).foot; }

int RealLegPixels(HDC dc, int width, int height) {
    int count = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) count += GetPixel(dc, x, y) == kRealLegColour;
    }
    return count;
}

class BusWindow : public AppTest {
public:
    BusWindow() : fake(Protocol::Lx16a) {
        fake.Echo(true);
        for (int id = 1; id <= 3; ++id) fake.AddServo(id, 500);
        char text[512];
        std::snprintf(text, sizeof text, kBusLeg, fake.Path().c_str());
        commandLine = "--leg " + WriteLegFile("bus_window_leg", text);
    }

    int Pixels() const { return RealLegPixels(app.buffers->frontDC, app.buffers->bufferWidth, app.buffers->bufferHeight); }

    // The knee's pixel: a line ends short of its last point.
    bool KneePixelIsRealLeg(const D3DXVECTOR3& knee) const {
        const D3DXVECTOR3 at = FramePoint(knee, app.scale, app.origin);
        return Front(TruncateToInt(at.x), TruncateToInt(at.y)) == kRealLegColour;
    }

    FakeController fake;
};

TEST_F(BusWindow, TheRealLegIsDrawnBehindAndFollowsTheServos) {
    const std::string prefix = "Tavrin FrontView \x97 lx16a on " + fake.Path();
    ASSERT_TRUE(TurnUntil([&] { return Title() == prefix + ", 3 of 3 servos answering"; })) << Title();
    // Standing where it was sent, the real leg hides behind the drawn one.
    ASSERT_TRUE(TurnUntil([&] { return fake.Servo(2).goal == Units(app.leg->solved.hipDeg); }));
    const uint64_t standing = FrontHash();

    // The hip sags 50 units (12 degrees) under its load: the real leg shows.
    fake.Sag(2, 50);
    fake.MoveByHand(2, fake.Servo(2).goal - 50);
    const D3DXVECTOR3 sagging = JointsAt(fake.Servo(1).present, fake.Servo(2).present, fake.Servo(3).present).knee;
    ASSERT_TRUE(TurnUntil([&] { return KneePixelIsRealLeg(sagging); })) << "no real leg at its knee";
    EXPECT_NE(standing, FrontHash());

    // L hides it and shows it again.
    TapKey('L');
    ASSERT_TRUE(Pump());
    EXPECT_EQ(0, Pixels());
    TapKey('L');
    ASSERT_TRUE(Pump());
    EXPECT_GT(Pixels(), 0);

    // A silent knee is named; with none answering the window is as without.
    fake.Silence(3, true);
    ASSERT_TRUE(TurnUntil([&] { return Title() == prefix + ", 2 of 3 servos answering, knee silent"; })) << Title();
    for (int id = 1; id <= 2; ++id) fake.Silence(id, true);
    ASSERT_TRUE(TurnUntil([&] {
        return Title() == prefix + ", 0 of 3 servos answering: check their power, ids and baud rate (tavrin-ik probe --scan)";
    })) << Title();
    ASSERT_TRUE(TurnUntil([&] { return Pixels() == 0; }));

    // T with none answering says so instead of letting go; the next key
    // takes the hint away.
    TapKey('T');
    ASSERT_TRUE(Pump());
    EXPECT_FALSE(app.teaching);
    EXPECT_NE(std::string::npos, Title().find("T: no servo answers, so none can be moved by hand")) << Title();
    TapKey(VK_LEFT);
    ASSERT_TRUE(Pump());
    EXPECT_EQ(std::string::npos, Title().find("T: no servo answers")) << Title();
}

TEST_F(BusWindow, AMotionTaughtByHandIsFollowedRecordedAndPlayedBack) {
    ASSERT_TRUE(TurnUntil([&] { return Title().find("3 of 3 servos answering") != std::string::npos; }));
    TapKey('T');
    ASSERT_TRUE(Pump());
    ASSERT_TRUE(TurnUntil([&] { return !fake.Servo(1).torque && !fake.Servo(2).torque && !fake.Servo(3).torque; }));
    EXPECT_NE(std::string::npos, Title().find("torque off")) << Title();
    TapKey('R');
    ASSERT_TRUE(Pump());

    // The hand bends the knee and turns the yaw; the target follows, the
    // cloud goes to the new depth, and nothing is sent to move the servos.
    const size_t goalsBefore = fake.Requests().size();
    const int moves[][3] = {{500, 500, 450}, {525, 500, 400}, {550, 475, 400}};
    for (const auto& m : moves) {
        for (int id = 1; id <= 3; ++id) fake.MoveByHand(id, m[id - 1]);
        const D3DXVECTOR3 foot = FootAt(m[0], m[1], m[2]);
        ASSERT_TRUE(TurnUntil([&] { return app.target.x == foot.x && app.target.y == foot.y && app.target.z == foot.z; }))
            << "the target did not follow to " << foot.x << ", " << foot.y << ", " << foot.z;
        EXPECT_EQ(foot.z, app.leg->target.z);
    }
    const std::vector<BusRequest> taught = fake.Requests();
    for (size_t i = goalsBefore; i < taught.size(); ++i) {
        EXPECT_NE(BusRequest::Goal, taught[i].kind) << "a goal went out with the torque off";
    }
    TapKey('R');
    ASSERT_TRUE(Pump());
    EXPECT_NE(std::string::npos, Title().find("saved")) << Title();

    // T again: the servos hold where the hand left them, goal before torque.
    TapKey('T');
    ASSERT_TRUE(Pump());
    ASSERT_TRUE(TurnUntil([&] { return fake.Servo(1).torque && fake.Servo(3).torque; }));
    EXPECT_EQ(550, fake.Servo(1).goal);
    EXPECT_EQ(475, fake.Servo(2).goal);
    EXPECT_EQ(400, fake.Servo(3).goal);

    // Played back, the taught motion drives the servos again, ending at
    // the last pose taught (whole degrees, as the solver gives them).
    fake.MoveByHand(1, 500);
    TapKey('P');
    ASSERT_TRUE(Pump());
    ASSERT_TRUE(TurnUntil([&] { return !app.player.Playing(); }));
    // The turn that ended the playback has posted the redraw that solves
    // its last target; the pose is read once that has been handled.
    ASSERT_TRUE(Pump());
    // One move with time a servo, ten bytes each, the position at 5 and 6.
    const std::string last = CommandFor(*app.controller, app.leg->description, app.leg->solved);
    ASSERT_EQ(30u, last.size());
    auto sent = [&](int servo) {
        return static_cast<unsigned char>(last[10 * servo + 5]) + 256 * static_cast<unsigned char>(last[10 * servo + 6]);
    };
    ASSERT_TRUE(TurnUntil([&] {
        return fake.Servo(1).goal == sent(0) && fake.Servo(2).goal == sent(1) && fake.Servo(3).goal == sent(2);
    })) << "the servos did not reach the last pose drawn";
    // Within a degree (4.2 units) and its rounding of the pose taught.
    EXPECT_NEAR(550, fake.Servo(1).goal, 5);
    EXPECT_NEAR(475, fake.Servo(2).goal, 5);
    EXPECT_NEAR(400, fake.Servo(3).goal, 5);

    // Leaving with the torque off leaves it off, and standard error says so.
    TapKey('T');
    ASSERT_TRUE(Pump());
    ASSERT_TRUE(TurnUntil([&] { return !fake.Servo(1).torque; }));
    ::testing::internal::CaptureStderr();
    CloseController(app);
    EXPECT_EQ("tavrin: the servos' torque is still off: the leg holds nothing until it is turned on\n",
              ::testing::internal::GetCapturedStderr());
}

// A motion taught by hand is recorded one row per whole reading of the
// leg, timed at that reading: never a row for each servo's reply, which
// would mix one joint's new angle with the others' old ones.
TEST_F(BusWindow, ATaughtMotionIsRecordedOneWholeReadingARow) {
    ASSERT_TRUE(TurnUntil([&] { return Title().find("3 of 3 servos answering") != std::string::npos; }));
    TapKey('T');
    ASSERT_TRUE(Pump());
    ASSERT_TRUE(TurnUntil([&] { return app.bus->TorqueTold() == false; }));
    TapKey('R');
    ASSERT_TRUE(Pump());
    // The hand moves every joint at once, a little every few milliseconds,
    // for longer than several whole readings.
    const int64_t end = NowMs() + 700;
    for (int step = 1; NowMs() < end; ++step) {
        for (int id = 1; id <= 3; ++id) fake.MoveByHand(id, 500 - step % 60);
        TurnUntil([] { return false; }, 4);
    }
    TapKey('R');
    ASSERT_TRUE(Pump());
    const std::vector<PathRow>& rows = app.recorder.Rows();
    ASSERT_GE(rows.size(), 3u);
    // Whole readings are at most ten a second: rows a reading apart (the
    // first row is the start, the last the stop).
    for (size_t i = 2; i + 1 < rows.size(); ++i) {
        EXPECT_GE(rows[i].tMs - rows[i - 1].tMs, 50) << "rows " << i - 1 << " and " << i;
    }
    EXPECT_EQ(0, fake.Collisions());
}

// Garbage far faster than the line's rate never holds the window: a key
// pressed at any turn of the loop is answered within a tenth of a second,
// on the test's own clock; once the flood ends the servos are read again.
TEST_F(BusWindow, AFloodOfGarbageNeverHoldsTheKeysBack) {
    ASSERT_TRUE(TurnUntil([&] { return Title().find("3 of 3 servos answering") != std::string::npos; }));
    fake.Flood(true);
    using Clock = std::chrono::steady_clock;
    Clock::duration slowest{};
    for (int press = 0; press < 30; ++press) {
        // Let the flood fill the terminal between presses.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const D3DXVECTOR3 before = app.target;
        const Clock::time_point start = Clock::now();
        OnLoopTurn(app.hWnd);
        TapKey(press % 2 ? VK_LEFT : VK_RIGHT);
        ASSERT_TRUE(Pump());
        slowest = std::max(slowest, Clock::now() - start);
        EXPECT_NE(before.x, app.target.x) << "the key was not answered";
    }
    fake.Flood(false);
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(slowest).count(), 100);
    EXPECT_TRUE(TurnUntil([&] { return Title().find("3 of 3 servos answering") != std::string::npos; })) << Title();
}

// The title and the exit say what the servos were last told: T pressed
// while the port is gone changes nothing on the leg, and says so; once the
// port is back the servos get it.
TEST_F(BusWindow, TheTorqueShownIsWhatTheServosWereLastTold) {
    ASSERT_TRUE(TurnUntil([&] { return Title().find("3 of 3 servos answering") != std::string::npos; }));
    auto torque = [&] { return fake.Servo(1).torque && fake.Servo(2).torque && fake.Servo(3).torque; };
    auto noTorque = [&] { return !fake.Servo(1).torque && !fake.Servo(2).torque && !fake.Servo(3).torque; };

    // Off while the port is gone: the servos still hold, and the title says so.
    fake.HangUp();
    ASSERT_TRUE(TurnUntil([&] { return app.bus->Lost(); }));
    TapKey('T');
    ASSERT_TRUE(Pump());
    EXPECT_NE(std::string::npos, Title().find("torque off waits for the port: the servos still hold")) << Title();
    EXPECT_EQ(std::string::npos, Title().find("move the leg by hand")) << Title();
    fake.ComeBack();
    ASSERT_TRUE(TurnUntil(noTorque));
    ASSERT_TRUE(TurnUntil([&] { return Title().find("torque off: move the leg by hand") != std::string::npos; }))
        << Title();

    // On while the port is gone: still off until the port is back.
    fake.HangUp();
    ASSERT_TRUE(TurnUntil([&] { return app.bus->Lost(); }));
    TapKey('T');
    ASSERT_TRUE(Pump());
    EXPECT_NE(std::string::npos, Title().find("torque still off: it goes on when the port is back")) << Title();
    fake.ComeBack();
    ASSERT_TRUE(TurnUntil(torque));
    ASSERT_TRUE(TurnUntil([&] { return Title().find("torque") == std::string::npos; })) << Title();

    // And when it never comes back, the exit says the torque is still off.
    ASSERT_TRUE(TurnUntil([&] { return Title().find("3 of 3 servos answering") != std::string::npos; }));
    TapKey('T');
    ASSERT_TRUE(Pump());
    ASSERT_TRUE(TurnUntil(noTorque));
    fake.HangUp();
    ASSERT_TRUE(TurnUntil([&] { return app.bus->Lost(); }));
    TapKey('T');
    ASSERT_TRUE(Pump());
    ::testing::internal::CaptureStderr();
    CloseController(app);
    EXPECT_EQ("tavrin: the servos' torque is still off: the leg holds nothing until it is turned on\n",
              ::testing::internal::GetCapturedStderr());
}

// C with bus servos: the arrows jog the selected servo's position by 1 and
// 10 units, each jog that servo's single move alone, and S writes the fit
// as position.
TEST_F(BusWindow, CalibratingABusServoJogsItsPositionAndWritesPosition) {
    ASSERT_TRUE(TurnUntil([&] { return Title().find("3 of 3 servos answering") != std::string::npos; }));
    const std::string legFile = app.legFile;
    auto HipGoals = [&] {
        int count = 0;
        for (const BusRequest& r : fake.Requests()) count += r.kind == BusRequest::Goal && r.id == 2;
        return count;
    };
    const int hipGoalsBeforeC = HipGoals();
    Press('C');
    ASSERT_TRUE(app.calibration.active);
    EXPECT_NE(std::string::npos, Title().find("calibrating yaw: position 500, match the drawing, Enter marks 45\xb0"))
        << Title();
    Press(VK_TAB);
    // The hip's jog starts where the drawn pose has it; the yaw's jog, if
    // it went at all, went before it.
    ASSERT_TRUE(TurnUntil([&] { return HipGoals() > hipGoalsBeforeC; }));
    const size_t before = fake.Requests().size();
    Press(VK_LEFT, 3);
    EXPECT_EQ(497, app.calibration.value);
    Press(VK_RIGHT, 3);
    Press(VK_DOWN, 19);
    EXPECT_EQ(310, app.calibration.value);
    ASSERT_TRUE(TurnUntil([&] { return fake.Servo(2).goal == 310; }));
    const std::vector<BusRequest> requests = fake.Requests();
    for (size_t i = before; i < requests.size(); ++i) {
        const BusRequest& r = requests[i];
        if (r.kind == BusRequest::Goal) {
            EXPECT_EQ(2, r.id) << "only the hip is sent";
        }
    }
    Press(VK_RETURN);  // 45 degrees at 310
    Press(VK_UP, 38);
    Press(VK_RETURN);  // 135 degrees at 690: 380 units over 90 degrees
    ASSERT_TRUE(app.calibration.fitted) << Title();
    EXPECT_EQ(120, app.calibration.fitted->valueAtZero);
    EXPECT_EQ(880, app.calibration.fitted->valueAtFull);
    Press(VK_RETURN);
    Press('S');
    EXPECT_NE(std::string::npos, Title().find("calibration of the hip saved to " + legFile)) << Title();
    LegSetup saved;
    std::string error;
    ASSERT_TRUE(ReadLegFile(legFile, saved, error)) << error;
    EXPECT_EQ(120, saved.leg.servos[kHipJoint]->valueAtZero);
    EXPECT_EQ(880, saved.leg.servos[kHipJoint]->valueAtFull);
    EXPECT_EQ(std::optional<int>(2), saved.leg.servos[kHipJoint]->address);
    Press('C');
    EXPECT_FALSE(app.calibration.active);
}

}  // namespace
