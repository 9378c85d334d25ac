// The robot seen from above, world X up the view and Y to the left, as a
// builder looks down on it from behind: the body's outline through its
// mounts, each mount, each foot (standing feet filled, lifted feet hollow),
// the support polygon of the standing feet, the centre of mass, and the
// margin as a number, green when it keeps the limit and red when not.
#pragma once

#include <optional>
#include <vector>

#include "platform/win32.h"
#include "robot/frames.h"

struct RobotTopViewScene {
    std::vector<Vec3> mounts;  // world points of the legs' roots
    std::vector<Vec3> feet;    // world points of the feet
    std::vector<bool> down;    // each foot standing
    Vec3 centreOfMass{0, 0, 0};
    std::optional<double> margin;
    double leastMargin = 0;    // below it, or with no margin, the margin is red
    int selected = -1;         // the chosen leg, drawn brighter
    // Where bus servos say each foot really is (world), drawn behind the
    // commanded feet; none for a leg that did not answer.
    std::vector<std::optional<Vec3>> realFeet;
    // While the chosen leg's yaw is calibrated: where its foot goes with
    // the yaw at the reference angle, and where the jogged servo puts it
    // (world), each drawn as a line from its mount, so that a yaw servo
    // turning the wrong way shows at once.
    std::optional<Vec3> referenceFoot;
    std::optional<Vec3> joggedFoot;
    // When given, the view fits these points rather than the mounts and
    // feet, so that its scale stays put while the robot moves.
    std::vector<Vec3> extent;
};

// What the scene of a body gives with these feet (body frame) under a pose.
RobotTopViewScene RobotScene(const Body& body, const BodyPose& pose, const std::vector<Vec3>& feetInBody,
                             const std::vector<bool>& down);

constexpr COLORREF kMarginKeptColour = RGB(60, 200, 90);
constexpr COLORREF kMarginLostColour = RGB(230, 60, 50);

// Draws the scene into box of dc, scaled to fit every mount and foot.
void DrawRobotTopView(HDC dc, const RECT& box, const RobotTopViewScene& scene);
