// The window's messages: each frame drawn, the keys and the pointer, and
// the one place the target moves.
#include <algorithm>
#include <array>
#include <cstring>

#include "app/app_state.h"
#include "app/calibration.h"
#include "app/leg_output.h"
#include "app/motion.h"
#include "app/real_leg.h"
#include "app/robot_motion.h"
#include "app/robot_recording.h"
#include "app/title.h"
#include "kinematics/truncate.h"
#include "parallel/worker_pool.h"
#include "render/margin_drawing.h"
#include "render/pixel_axis.h"
#include "render/robot_top_view.h"
#include "render/top_view.h"

namespace {

const float kKeyStep = 1.0f;
const int kReadoutRightInset = 44;
const int kReadoutRows[3] = {70, 90, 110};
const int kAngleRows[3] = {130, 150, 170};
const int kAngleKey = 'A';
const int kMarginKey = 'M';
const int kRecordKey = 'R';
const int kPlayKey = 'P';
const int kDiscardKey = VK_BACK;
const int kCalibrateKey = 'C';
const int kRealLegKey = 'L';
const int kTopViewKey = 'V';
const int kTorqueKey = 'T';
const int kGaitKey = 'G';
// The robot's moves a key: a unit of shift, a degree of tilt or turn, and
// fifteen degrees of a walk's heading.
const double kBodyStep = 1.0;
const double kTiltStep = 1.0;
const double kSteerStep = 15.0;
// The robot from above, right of the leg's 700 pixels, and its legs' keys
// under it.
const RECT kRobotViewBox = {710, 10, 1030, 330};
const int kLegKeysTop = 340;
const int kLegKeysRow = 18;
// A playing path moves the target at most once a frame of a 60 Hz screen.
const int64_t kPlaybackFrameMs = 16;

// The cloud of the leg's current list into the workspace buffer: plain, or
// in margin mode each point in the colour of its joint margin.
void PlotCloud() {
    if (app.marginMode) {
        app.leg->DrawMarginWorkspace();
    } else {
        app.leg->DrawWorkspace();
    }
}

// The buffers take the screen's pixel format: the window's handle is not
// stored yet while it is being created.
void OnCreate(HWND window, WPARAM wParam, LPARAM lParam) {
    Leg* leg = app.leg = new Leg;
    leg->description = app.legDescription;
    leg->SetOrigin(app.origin);
    leg->SetScale(app.scale);
    HDC screen = GetDC(nullptr);
    app.buffers = new FrameBuffers(screen, app.robot ? kRobotBufferWidth : 700);
    ReleaseDC(nullptr, screen);
    leg->SetFrontDC(app.buffers->frontDC);
    leg->SetWorkspaceDC(app.buffers->workspaceDC);
    // The leg's own target is still (0, 0, 0): the first slice is depth 0.
    leg->ComputeWorkspace();
    PlotCloud();
    PostMessageA(window, WM_REDRAW, wParam, lParam);
}

// One number of the readout, whole, at the outer window's width less 44;
// where that would put it past the frame's right edge (a wide window, a long
// number), it ends at that edge instead. Returns where it starts.
int DrawReadoutNumber(int outerWidth, int y, int value, const char* unit = "") {
    std::string text = FormatInt(value) + unit;
    int count = static_cast<int>(text.size());
    SIZE extent = {0, 0};
    HDC front = app.buffers->frontDC;
    GetTextExtentPoint32A(front, text.c_str(), count, &extent);
    int x = std::min<int>(outerWidth - kReadoutRightInset, app.buffers->bufferWidth - extent.cx);
    TextOutA(front, x, y, text.c_str(), count);
    return x;
}

// The joint's name, in the readout's font, ending a space before its
// number, so that the three angle rows can be told apart.
void DrawAngleLabel(int numberX, int y, Joint joint) {
    const char* name = app.leg->description.NameOf(joint);
    const int count = static_cast<int>(std::strlen(name));
    HDC front = app.buffers->frontDC;
    SIZE extent = {0, 0}, space = {0, 0};
    GetTextExtentPoint32A(front, name, count, &extent);
    GetTextExtentPoint32A(front, " ", 1, &space);
    TextOutA(front, numberX - space.cx - extent.cx, y, name, count);
}

// The requested target and, when asked for, the joint angles of the pose
// that is drawn.
void DrawReadout(HWND window) {
    RECT rcWind;
    GetWindowRect(window, &rcWind);
    POINT ptDiff;
    // A robot's window keeps the numbers in the leg's part of it.
    ptDiff.x = app.robot ? 700 : rcWind.right - rcWind.left;
    ptDiff.y = rcWind.bottom - rcWind.top;
    const float components[3] = {app.target.x, app.target.y, app.target.z};
    for (int i = 0; i < 3; ++i) DrawReadoutNumber(ptDiff.x, kReadoutRows[i], TruncateToInt(components[i]));
    const bool calibrating = app.calibration.active;
    if ((!app.showAngles && !calibrating) || !app.haveValidTarget) return;
    std::array<int, kJointCount> angles = JointDegrees(app.leg->solved);
    // While calibrating, the selected joint's row is its servo's pulse, in
    // microseconds or the bus servo's own position units.
    if (calibrating) angles[app.calibration.joint] = app.calibration.value;
    const std::string unit = calibrating ? UnitAfterValue(app.controller->protocol) : std::string();
    for (int i = 0; i < kJointCount; ++i) {
        const bool pulse = calibrating && i == app.calibration.joint;
        const int x = DrawReadoutNumber(ptDiff.x, kAngleRows[i], angles[i], pulse ? unit.c_str() : "");
        DrawAngleLabel(x, kAngleRows[i], static_cast<Joint>(i));
    }
}

// While calibrating, the leg is drawn with the selected joint at the angle
// the real joint is to be matched to, the others as solved.
void ShowReferencePose(Leg* leg) {
    std::array<int, kJointCount> degrees = JointDegrees(leg->solved);
    degrees[app.calibration.joint] = ReferenceAngle(app);
    const JointPositions at = PositionsAt(leg->description, degrees);
    leg->PlaceJoints(at);
    leg->BuildJoints();
}

// While calibrating, the leg with the selected joint where the jogged
// pulse puts it: under the fit so far, or the file's numbers before one.
void DrawJoggedLeg(Leg* leg) {
    const Calibration& c = app.calibration;
    const std::optional<ServoSetting>& fileServo = leg->description.servos[c.joint];
    if (!fileServo) return;
    const ServoSetting servo = c.fitted ? *c.fitted : *fileServo;
    std::array<double, kJointCount> degrees{};
    const std::array<int, kJointCount> drawn = JointDegrees(leg->solved);
    for (int j = 0; j < kJointCount; ++j) degrees[j] = drawn[j];
    degrees[c.joint] = JointAngleAt(servo, ServoDegreesAt(servo, c.value));
    const JointPositions at = PositionsAt(leg->description, degrees);
    leg->DrawJoggedLeg(at);
}

// The leg from above, in its corner: while the yaw is calibrated (the
// front view cannot show which way it turns), and whenever V asks.
void DrawLegFromAbove(Leg* leg) {
    const Calibration& c = app.calibration;
    // A roll turns the leg within the front view's plane: that view shows it.
    const bool yawCalibrated = c.active && c.joint == kYawJoint && leg->description.first == FirstJoint::kYaw;
    if (!app.showTopView && !yawCalibrated) return;
    TopViewPoses poses;
    const std::array<int, kJointCount> drawn = JointDegrees(leg->solved);
    for (int j = 0; j < kJointCount; ++j) poses.drawn[j] = drawn[j];
    if (c.active) {
        poses.drawn[c.joint] = ReferenceAngle(app);
        const std::optional<ServoSetting>& fileServo = leg->description.servos[c.joint];
        if (fileServo) {
            const ServoSetting servo = c.fitted ? *c.fitted : *fileServo;
            poses.jogged = poses.drawn;
            (*poses.jogged)[c.joint] = JointAngleAt(servo, ServoDegreesAt(servo, c.value));
        }
        if (yawCalibrated) poses.referenceYaw = ReferenceAngle(app);
    }
    DrawTopView(app.buffers->frontDC, TopViewBox(app.buffers->bufferWidth, app.buffers->bufferHeight),
                leg->description, poses);
}

// While the chosen leg's yaw is calibrated, its foot from above at the
// reference yaw and where the jogged servo turns it: the front view shows
// the same picture for a yaw and its mirror image about 90 degrees.
void AddYawReference(const RobotState& robot, RobotTopViewScene& scene) {
    const Calibration& c = app.calibration;
    const BodyLeg& leg = robot.body.legs[robot.chosen];
    if (!c.active || c.joint != kYawJoint || leg.leg.first != FirstJoint::kYaw || !app.haveValidTarget) return;
    const std::array<int, kJointCount> drawn = JointDegrees(app.leg->solved);
    std::array<double, kJointCount> degrees{};
    for (int j = 0; j < kJointCount; ++j) degrees[j] = drawn[j];
    auto footInWorld = [&](double yaw) {
        degrees[kYawJoint] = yaw;
        return WorldFromBody(robot.pose, BodyFromLeg(leg, ForwardKinematics(leg.leg, degrees).foot));
    };
    scene.referenceFoot = footInWorld(ReferenceAngle(app));
    const std::optional<ServoSetting>& fileServo = app.leg->description.servos[kYawJoint];
    if (!fileServo) return;
    const ServoSetting servo = c.fitted ? *c.fitted : *fileServo;
    scene.joggedFoot = footInWorld(JointAngleAt(servo, ServoDegreesAt(servo, c.value)));
}

// The robot from above beside the leg, and under it the key of each leg,
// the chosen one marked.
void DrawRobotBeside(const RobotState& robot) {
    std::vector<Vec3> feet;
    for (const LegSolve& leg : robot.legs) feet.push_back(leg.body);
    RobotTopViewScene scene = RobotScene(robot.body, robot.pose, feet, robot.down);
    scene.selected = static_cast<int>(robot.chosen);
    scene.leastMargin = robot.walk.minMargin ? *robot.walk.minMargin : 0.0;
    if (app.showRealLeg) scene.realFeet = RealRobotFeet(app);
    AddYawReference(robot, scene);
    // A steady frame: the mounts and stance points at rest, with a
    // quarter of each leg's reach around them for its steps.
    for (const BodyLeg& leg : robot.body.legs) {
        const double r = leg.leg.Reach() / 4;
        for (const Vec3& p : {leg.mount, StanceInBody(leg)}) {
            for (const Vec3& corner : {Vec3{r, r, 0}, Vec3{-r, -r, 0}}) {
                scene.extent.push_back({p[0] + corner[0], p[1] + corner[1], 0});
            }
        }
    }
    HDC front = app.buffers->frontDC;
    DrawRobotTopView(front, kRobotViewBox, scene);
    for (size_t i = 0; i < robot.body.legs.size() && i < 8; ++i) {
        const std::string text = std::string(i == robot.chosen ? "> " : "  ") + FormatInt(static_cast<int>(i) + 1) +
                                 " " + robot.body.legs[i].name;
        TextOutA(front, kRobotViewBox.left, kLegKeysTop + kLegKeysRow * static_cast<int>(i), text.c_str(),
                 static_cast<int>(text.size()));
    }
}

// After each frame's solve, the one place that hands the drawn pose on to
// everything that follows it: the controller and the title. While
// calibrating only the selected servo is commanded, by the calibration.
void HandOnDrawnPose(HWND window) {
    if (!app.calibration.active) SendDrawnPose(app);
    ShowTitle(window, app);
}

// One complete frame: background and cloud, then the leg for the target or,
// when that is out of reach, for the last target that solved. Until some
// target has solved (a leg whose start target is out of its reach) there is
// no pose to draw.
void OnRedraw(HWND window) {
    Leg* leg = app.leg;
    app.buffers->ClearFrontBuffer();
    app.buffers->CopyWorkspaceToFront();
    leg->SetTarget(app.target);
    leg->Solve();
    if (!leg->outOfRange) {
        app.lastValidTarget = leg->target;
        app.haveValidTarget = true;
    } else if (app.haveValidTarget) {
        leg->SetTarget(app.lastValidTarget);
        leg->Solve();
    }
    leg->BuildJoints();
    if (app.calibration.active && app.haveValidTarget) ShowReferencePose(leg);
    leg->DrawAxes();
    DrawRealLegBehind(app);
    if (app.calibration.active && app.haveValidTarget) DrawJoggedLeg(leg);
    if (app.haveValidTarget) leg->DrawLeg();
    if (app.haveValidTarget) DrawLegFromAbove(leg);
    DrawReadout(window);
    if (app.marginMode) DrawMarginLegend(app.buffers->frontDC, app.buffers->bufferHeight);
    if (app.robot) DrawRobotBeside(*app.robot);
    HandOnDrawnPose(window);
}

// The leg sweeps the depth of the target it is handed, once its list is
// marked stale.
void RebuildDepthSlice() {
    Leg* leg = app.leg;
    // The clear, the sweep and the plot run on every core: the other
    // threads are woken first, and the window's thread clears on its own
    // what they are not awake for yet.
    SharedPool().Prime();
    app.buffers->ClearWorkspaceBuffer();
    leg->workspaceReady = false;
    leg->SetTarget(app.target);
    leg->ComputeWorkspace();
    PlotCloud();
}

// The target shown: set and recorded when a recording runs, a new depth
// sweeps its slice, and the frame is redrawn. False when it stays.
bool ShowTarget(HWND window, const TargetMove& move) {
    const D3DXVECTOR3& to = move.to;
    const bool newDepth = to.z != app.target.z;
    if (to.x == app.target.x && to.y == app.target.y && !newDepth) return false;
    app.target = to;
    RecordTargetAt(app, move.atMs);
    if (newDepth) RebuildDepthSlice();
    PostMessageA(window, WM_REDRAW, 0, 0);
    return true;
}

// Every move of the target comes here, whoever makes it (the keys, a drag,
// a playing path, the real leg moved by hand). A robot's chosen foot is
// planted where it goes, unless the robot walks: the walk moves the feet.
bool MoveTarget(HWND window, const TargetMove& move) {
    if (!app.robot) return ShowTarget(window, move);
    RobotState& robot = *app.robot;
    if (robot.walking) return false;
    // The target is the foot's point rounded to float: planting the foot
    // again where it already is would move it by that rounding.
    const D3DXVECTOR3 at = ChosenTarget(robot);
    if (move.to.x == at.x && move.to.y == at.y && move.to.z == at.z) return false;
    PlaceChosenFoot(robot, move.to);
    RecordRobot(app);
    return ShowTarget(window, {ChosenTarget(robot), move.atMs});
}

// The robot moved as a whole: the chosen leg's target follows, and the
// view from above is drawn again even where that target stays.
void RobotMoved(HWND window) {
    RecordRobot(app);
    if (!ShowTarget(window, {ChosenTarget(*app.robot), app.Now()})) PostMessageA(window, WM_REDRAW, 0, 0);
}

// The leg of that index into the front view, at its own scale, its cloud
// swept for it.
void ChooseLeg(size_t index) {
    RobotState& robot = *app.robot;
    if (index >= robot.body.legs.size() || index == robot.chosen) return;
    robot.chosen = index;
    UseLeg(robot.body.legs[index].leg);
    app.target = app.lastValidTarget = ChosenTarget(robot);
    app.leg->description = app.legDescription;
    app.leg->SetScale(app.scale);
    RebuildDepthSlice();
}

// M: the same slice plotted again, the other way.
void ToggleMarginMode() {
    app.marginMode = !app.marginMode;
    SharedPool().Prime();
    app.buffers->ClearWorkspaceBuffer();
    PlotCloud();
}

// Exactly 1: pressed since the previous query and no longer down.
bool WasTapped(int key) {
    return GetAsyncKeyState(key) == 1;
}

// Forgets every tap not yet taken, so that the key that ended a playback
// does nothing more, and a key pressed before calibrating (an Enter, an S)
// does not act in it.
void ForgetTaps() {
    for (int key : {VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT, VK_SUBTRACT, VK_ADD, kAngleKey, kMarginKey, kRecordKey,
                    kPlayKey, kDiscardKey, kRealLegKey, kTorqueKey, kTopViewKey, kGaitKey, VK_HOME, VK_TAB}) {
        WasTapped(key);
    }
    for (int key : CalibrationKeys()) WasTapped(key);
    for (int key = '1'; key <= '8'; ++key) WasTapped(key);
}

bool Held(int key) {
    return GetAsyncKeyState(key) < 0;
}

// The arrows and the keypad's + and - as steps along three axes: arrows up
// and left, + give +1.
Vec3 ArrowSteps() {
    Vec3 steps{0, 0, 0};
    if (WasTapped(VK_UP)) steps[0] += 1;
    if (WasTapped(VK_DOWN)) steps[0] -= 1;
    if (WasTapped(VK_LEFT)) steps[1] += 1;
    if (WasTapped(VK_RIGHT)) steps[1] -= 1;
    if (WasTapped(VK_ADD)) steps[2] += 1;
    if (WasTapped(VK_SUBTRACT)) steps[2] -= 1;
    return steps;
}

// The keys of a robot: which leg, the body's moves, the walk, its motion.
// Each takes only its own keys (while walking or with Shift or Ctrl held,
// the arrows and the keypad), and the leg's keys after it take the rest.
// True when the robot has been drawn again.
bool RobotKeys(HWND window) {
    RobotState& robot = *app.robot;
    bool taken = false;
    for (int k = 0; k < 8; ++k) {
        if (WasTapped('1' + k)) {
            ChooseLeg(static_cast<size_t>(k));
            taken = true;
        }
    }
    if (WasTapped(VK_TAB)) {
        const size_t n = robot.body.legs.size();
        ChooseLeg(Held(VK_SHIFT) ? (robot.chosen + n - 1) % n : (robot.chosen + 1) % n);
        taken = true;
    }
    if (WasTapped(kRecordKey)) {
        ToggleRobotRecording(app);
        taken = true;
    }
    if (WasTapped(kDiscardKey)) {
        DiscardRobotRecording(app);
        taken = true;
    }
    const bool play = WasTapped(kPlayKey), home = WasTapped(VK_HOME), gait = WasTapped(kGaitKey);
    if (app.teaching && (play || home || gait)) {
        // The hand holds the robot: T first.
        app.keyNote = "the torque is off: T holds the robot first";
        taken = true;
    } else if (play) {
        if (app.dragging) ReleaseCapture();
        app.dragging = false;
        StartRobotPlayback(app);
        taken = true;
    } else if (home) {
        StandNeutral(robot);
        taken = true;
    } else if (gait) {
        if (robot.walking) StopWalking(robot);
        else StartWalking(robot, app.Now());
        taken = true;
    } else if (robot.walking || Held(VK_SHIFT) || Held(VK_CONTROL)) {
        const Vec3 steps = ArrowSteps();
        taken = taken || steps != Vec3{0, 0, 0};
        if (robot.walking) {
            // Left and right steer; up, down and the keypad leave the walk be.
            if (steps[1] != 0) SteerWalk(robot, steps[1] * kSteerStep);
        } else if (Held(VK_SHIFT)) {
            // Forward, left and up.
            ShiftBody(robot, {steps[0] * kBodyStep, steps[1] * kBodyStep, steps[2] * kBodyStep});
        } else {
            // The front down (pitch), the right side down (roll), a turn to
            // the left (yaw).
            TiltBody(robot, {-steps[1] * kTiltStep, steps[0] * kTiltStep, steps[2] * kTiltStep});
        }
    }
    if (taken) RobotMoved(window);
    return taken;
}

void OnKeyUp(HWND window, WPARAM wParam, LPARAM lParam) {
    // A hint answers the key before; the next key has its own.
    app.keyNote.clear();
    if (app.player.Playing() || (app.robot && app.robot->playing)) {
        StopPlayback(app);
        if (app.robot) StopRobotPlayback(app);
        ForgetTaps();
        PostMessageA(window, WM_REDRAW, wParam, lParam);
        return;
    }
    if (app.calibration.active) {
        for (int key : CalibrationKeys()) {
            if (WasTapped(key)) CalibrationKey(app, key);
        }
        ForgetTaps();
        if (app.calibration.cloudStale) {
            app.calibration.cloudStale = false;
            RebuildDepthSlice();
        }
        PostMessageA(window, WM_REDRAW, wParam, lParam);
        return;
    }
    const bool robotDrawn = app.robot && RobotKeys(window);
    if (WasTapped(kCalibrateKey)) {
        if (CanCalibrate(app)) {
            if (app.robot) StopWalking(*app.robot);
            StartCalibration(app);
        } else {
            app.keyNote = app.teaching  ? "C calibrates with the torque on: T first"
                          : app.robot ? "C calibrates a leg whose servos the body file's [controller] drives"
                                      : "C calibrates with a leg file whose [controller] drives a joint with a channel";
        }
        ForgetTaps();
        PostMessageA(window, WM_REDRAW, wParam, lParam);
        return;
    }
    D3DXVECTOR3 target = app.target;
    if (WasTapped(VK_UP)) target.y = target.y - kKeyStep;
    if (WasTapped(VK_DOWN)) target.y = target.y + kKeyStep;
    if (WasTapped(VK_LEFT)) target.x = target.x - kKeyStep;
    if (WasTapped(VK_RIGHT)) target.x = target.x + kKeyStep;
    if (WasTapped(VK_SUBTRACT)) target.z = target.z - kKeyStep;
    if (WasTapped(VK_ADD)) target.z = target.z + kKeyStep;
    const bool moved = MoveTarget(window, {target, app.Now()});
    if (WasTapped(kAngleKey)) app.showAngles = !app.showAngles;
    if (WasTapped(kMarginKey)) ToggleMarginMode();
    if (WasTapped(kRecordKey)) ToggleRecording(app);
    if (WasTapped(kDiscardKey)) DiscardRecording(app);
    if (WasTapped(kRealLegKey)) ToggleRealLeg(app);
    if (WasTapped(kTopViewKey)) app.showTopView = !app.showTopView;
    if (WasTapped(kTorqueKey)) ToggleTorque(app);
    if (WasTapped(kPlayKey)) {
        // A drag would go on moving the target under the playback.
        if (app.dragging) ReleaseCapture();
        app.dragging = false;
        StartPlayback(app);
    }
    if (!moved && !robotDrawn) PostMessageA(window, WM_REDRAW, wParam, lParam);
}

// The pointer maps back to model units: (position - origin) / scale.
void OnMouseMove(HWND window, WPARAM wParam, LPARAM lParam) {
    if (!app.dragging) return;
    D3DXVECTOR3 target = app.target;
    target.x = PixelAxis{app.scale.x, app.origin.x}.Model(GET_X_LPARAM(lParam));
    target.y = PixelAxis{app.scale.y, app.origin.y}.Model(GET_Y_LPARAM(lParam));
    if (!MoveTarget(window, {target, app.Now()})) PostMessageA(window, WM_REDRAW, wParam, lParam);
}

}  // namespace

void OnLoopTurn(HWND window) {
    if (PollController(app)) ShowTitle(window, app);
    if (app.robot && AdvanceWalk(*app.robot, app.Now())) RobotMoved(window);
    if (app.robot && AdvanceRobotPlayback(app)) RobotMoved(window);
    const RealLegStep real = FollowRealLeg(app);
    if (real.robotMoved) RobotMoved(window);
    bool moved = real.robotMoved || (real.move && MoveTarget(window, *real.move));
    const PlaybackStep step = AdvancePlayback(app);
    if (step.move && MoveTarget(window, *step.move)) moved = true;
    if (!moved && (real.redraw || step.ended)) PostMessageA(window, WM_REDRAW, 0, 0);
}

int64_t NextLoopDeadlineMs(const AppState& state) {
    int64_t due = -1;
    auto take = [&due](int64_t t) {
        if (t >= 0 && (due < 0 || t < due)) due = t;
    };
    take(ControllerDeadlineMs(state));
    take(state.player.NextChangeMs(state.Now(), kPlaybackFrameMs));
    if (state.robot) take(NextWalkFrameMs(*state.robot));
    if (state.robot) take(NextRobotPlaybackMs(state));
    return due;
}

LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        OnCreate(window, wParam, lParam);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(window, &ps);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_KEYUP:
        OnKeyUp(window, wParam, lParam);
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(window, wParam, lParam);
        return 0;
    case WM_LBUTTONDOWN:
        StopPlayback(app);
        if (app.robot) StopRobotPlayback(app);
        SetCapture(window);
        app.dragging = true;
        return 0;
    case WM_LBUTTONUP:
        ReleaseCapture();
        app.dragging = false;
        return 0;
    case WM_RBUTTONDOWN:
        StopPlayback(app);
        if (app.robot) StopRobotPlayback(app);
        return 0;
    case WM_CAPTURECHANGED:
        // The capture went elsewhere (the window lost the focus, another
        // window took it): the drag cannot see its release any more.
        app.dragging = false;
        return 0;
    case WM_RBUTTONUP:
        ReleaseCapture();
        app.dragging = false;
        UpdateWindow(window);
        return 0;
    case WM_REDRAW:
        OnRedraw(window);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}
