// Drawing the robot from above.
#include "render/robot_top_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "render/top_view.h"
#include "robot/support.h"

namespace {

const COLORREF kBodyColour = 0x969696;
const COLORREF kFootColour = RGB(200, 200, 200);
const COLORREF kSelectedColour = RGB(255, 255, 255);
const COLORREF kJoggedColour = RGB(255, 170, 0);     // as the jogged leg in the front view
const COLORREF kReferenceColour = RGB(255, 255, 255);
const COLORREF kRealFootColour = RGB(0, 220, 255);  // the real leg's colour in the front view
const COLORREF kComColour = RGB(255, 170, 0);
const int kMarginPixels = 12;
const int kFootHalf = 3;

// World to view: X up, Y to the left, centred on the points' box.
struct ViewMap {
    double scale = 1, cx = 0, cy = 0;
    int ox = 0, oy = 0;
    POINT At(const Vec3& p) const {
        POINT q;
        q.x = ox - static_cast<LONG>(std::lround((p[1] - cy) * scale));
        q.y = oy - static_cast<LONG>(std::lround((p[0] - cx) * scale));
        return q;
    }
};

ViewMap Fit(const RECT& box, const RobotTopViewScene& s) {
    double lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
    const std::vector<const std::vector<Vec3>*> fitted =
        s.extent.empty() ? std::vector<const std::vector<Vec3>*>{&s.mounts, &s.feet}
                         : std::vector<const std::vector<Vec3>*>{&s.extent};
    for (const std::vector<Vec3>* points : fitted) {
        for (const Vec3& p : *points) {
            for (int k = 0; k < 2; ++k) {
                lo[k] = std::min(lo[k], p[k]);
                hi[k] = std::max(hi[k], p[k]);
            }
        }
    }
    ViewMap m;
    m.ox = static_cast<int>(box.left + box.right) / 2;
    m.oy = static_cast<int>(box.top + box.bottom) / 2;
    if (!(lo[0] <= hi[0])) return m;
    m.cx = (lo[0] + hi[0]) / 2;
    m.cy = (lo[1] + hi[1]) / 2;
    const double width = std::max(1, static_cast<int>(box.right - box.left) - 2 * kMarginPixels);
    const double height = std::max(1, static_cast<int>(box.bottom - box.top) - 2 * kMarginPixels - 16);
    m.scale = std::min(width / std::max(hi[1] - lo[1], 1e-9), height / std::max(hi[0] - lo[0], 1e-9));
    return m;
}

void Line(HDC dc, COLORREF colour, POINT a, POINT b) {
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ previous = SelectObject(dc, pen);
    MoveToEx(dc, a.x, a.y, nullptr);
    LineTo(dc, b.x, b.y);
    SelectObject(dc, previous);
    DeleteObject(pen);
}

// A small square at p: filled, or its outline alone.
void Mark(HDC dc, COLORREF colour, POINT p, bool filled) {
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HBRUSH brush = filled ? CreateSolidBrush(colour) : nullptr;
    HGDIOBJ previousPen = SelectObject(dc, pen);
    HGDIOBJ previousBrush = SelectObject(dc, filled ? static_cast<HGDIOBJ>(brush) : GetStockObject(HOLLOW_BRUSH));
    Rectangle(dc, p.x - kFootHalf, p.y - kFootHalf, p.x + kFootHalf + 1, p.y + kFootHalf + 1);
    SelectObject(dc, previousBrush);
    SelectObject(dc, previousPen);
    DeleteObject(pen);
    if (brush) DeleteObject(brush);
}

void Outline(HDC dc, COLORREF colour, const ViewMap& m, const std::vector<GroundPoint>& hull) {
    for (size_t i = 0; i < hull.size() && hull.size() > 1; ++i) {
        const GroundPoint& a = hull[i];
        const GroundPoint& b = hull[(i + 1) % hull.size()];
        Line(dc, colour, m.At(Vec3{a[0], a[1], 0}), m.At(Vec3{b[0], b[1], 0}));
    }
}

std::vector<GroundPoint> Ground(const std::vector<Vec3>& points, const std::vector<bool>* only) {
    std::vector<GroundPoint> ground;
    for (size_t i = 0; i < points.size(); ++i) {
        if (!only || (*only)[i]) ground.push_back({points[i][0], points[i][1]});
    }
    return ground;
}

}  // namespace

RobotTopViewScene RobotScene(const Body& body, const BodyPose& pose, const std::vector<Vec3>& feetInBody,
                             const std::vector<bool>& down) {
    RobotTopViewScene scene;
    std::vector<Vec3> standing;
    for (size_t i = 0; i < body.legs.size(); ++i) {
        scene.mounts.push_back(WorldFromBody(pose, body.legs[i].mount));
        scene.feet.push_back(WorldFromBody(pose, feetInBody[i]));
        if (down[i]) standing.push_back(scene.feet.back());
    }
    scene.down = down;
    scene.centreOfMass = WorldFromBody(pose, Vec3{body.com[0], body.com[1], 0});
    std::vector<GroundPoint> feet;
    for (const Vec3& p : standing) feet.push_back({p[0], p[1]});
    scene.margin = SupportMargin(feet, {scene.centreOfMass[0], scene.centreOfMass[1]});
    return scene;
}

void DrawRobotTopView(HDC dc, const RECT& box, const RobotTopViewScene& s) {
    DrawViewGround(dc, box);

    const ViewMap m = Fit(box, s);
    const bool kept = s.margin && *s.margin >= s.leastMargin;
    const COLORREF marginColour = kept ? kMarginKeptColour : kMarginLostColour;
    Outline(dc, kBodyColour, m, ConvexHull(Ground(s.mounts, nullptr)));
    Outline(dc, marginColour, m, ConvexHull(Ground(s.feet, &s.down)));
    for (size_t i = 0; i < s.realFeet.size() && i < s.mounts.size(); ++i) {
        if (!s.realFeet[i]) continue;
        Line(dc, kRealFootColour, m.At(s.mounts[i]), m.At(*s.realFeet[i]));
        Mark(dc, kRealFootColour, m.At(*s.realFeet[i]), false);
    }
    for (size_t i = 0; i < s.feet.size(); ++i) {
        const COLORREF colour = static_cast<int>(i) == s.selected ? kSelectedColour : kFootColour;
        Line(dc, colour, m.At(s.mounts[i]), m.At(s.feet[i]));
        Mark(dc, kBodyColour, m.At(s.mounts[i]), true);
        Mark(dc, colour, m.At(s.feet[i]), s.down[i]);
    }
    if (s.selected >= 0 && static_cast<size_t>(s.selected) < s.mounts.size()) {
        const POINT mount = m.At(s.mounts[s.selected]);
        if (s.joggedFoot) Line(dc, kJoggedColour, mount, m.At(*s.joggedFoot));
        if (s.referenceFoot) Line(dc, kReferenceColour, mount, m.At(*s.referenceFoot));
    }
    const POINT com = m.At(s.centreOfMass);
    Line(dc, kComColour, POINT{com.x - 4, com.y}, POINT{com.x + 5, com.y});
    Line(dc, kComColour, POINT{com.x, com.y - 4}, POINT{com.x, com.y + 5});
    char text[64];
    if (s.margin) std::snprintf(text, sizeof text, "margin %.1f", *s.margin);
    else std::snprintf(text, sizeof text, "margin none");
    const COLORREF previousText = SetTextColor(dc, marginColour);
    TextOutA(dc, static_cast<int>(box.left) + 4, static_cast<int>(box.bottom) - 16, text,
             static_cast<int>(std::strlen(text)));
    SetTextColor(dc, previousText);
}
