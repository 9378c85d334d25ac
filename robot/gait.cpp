// The named gaits' phases and the feet's paths.
//
// Default phases: a leg is on the left when its mount's Y > 0, on the right
// when Y < 0; on each side legs rank from the front (largest X), r = 0, 1,
// ...; s = 0 on the left, 1 on the right.
//   tripod (3 a side): φ = ((r + s) mod 2) / 2        trot (2 a side): the same
//   ripple (3 a side): φ = ((2 - r) / 3 + s / 2) mod 1
//   wave (at most 6 legs): right side rear to front, then the left: φ = k / n
//   creep (2 a side): left rear, left front, right rear, right front: φ = k / 4
#include "robot/gait.h"

#include "robot/frames.h"
#include "text/quote.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Sides {
    std::vector<int> left, right;  // leg indices, front first
    bool centred = false;          // some leg has mount Y = 0
};

Sides SidesOf(const Body& body) {
    Sides sides;
    for (int i = 0; i < static_cast<int>(body.legs.size()); ++i) {
        const double y = body.legs[i].mount[1];
        if (y > 0) sides.left.push_back(i);
        else if (y < 0) sides.right.push_back(i);
        else sides.centred = true;
    }
    auto front = [&](int a, int b) { return body.legs[a].mount[0] > body.legs[b].mount[0]; };
    std::stable_sort(sides.left.begin(), sides.left.end(), front);
    std::stable_sort(sides.right.begin(), sides.right.end(), front);
    return sides;
}

double Duty(const std::string& name) {
    if (name == "tripod" || name == "trot") return 0.5;
    if (name == "ripple") return 2.0 / 3.0;
    if (name == "wave") return 5.0 / 6.0;
    if (name == "creep") return 0.75;
    return 0;
}

bool DefaultPhases(const Body& body, const std::string& name, std::vector<double>& phase, std::string& error) {
    const Sides sides = SidesOf(body);
    const size_t n = body.legs.size();
    const size_t perSide = name == "tripod" || name == "ripple" ? 3 : name == "wave" ? 0 : 2;
    const std::string have = " (this robot has " + std::to_string(sides.left.size()) + " left, " +
                             std::to_string(sides.right.size()) + " right" +
                             (sides.centred ? ", and a leg on the centre line)" : ")");
    const std::string advice = ": give its phases in the body file, [gait." + name + "] phase = {LEG = 0.5, ...}";
    if (perSide > 0 && (sides.left.size() != perSide || sides.right.size() != perSide || sides.centred)) {
        error = name + " needs " + std::to_string(perSide) + " legs a side" + have + advice;
        return false;
    }
    if (name == "wave" && (n > 6 || sides.centred)) {
        error = "wave lifts one leg at a time for a sixth of the period: at most 6 legs, none on the centre line" +
                have + advice;
        return false;
    }
    phase.assign(n, 0);
    if (name == "tripod" || name == "trot" || name == "ripple") {
        for (int s = 0; s < 2; ++s) {
            const std::vector<int>& side = s == 0 ? sides.left : sides.right;
            for (int r = 0; r < static_cast<int>(side.size()); ++r) {
                phase[side[r]] = name == "ripple" ? std::fmod((2 - r) / 3.0 + s / 2.0, 1.0) : ((r + s) % 2) / 2.0;
            }
        }
        return true;
    }
    std::vector<int> order;
    if (name == "wave") {
        order.assign(sides.right.rbegin(), sides.right.rend());
        order.insert(order.end(), sides.left.rbegin(), sides.left.rend());
    } else {  // creep
        order = {sides.left[1], sides.left[0], sides.right[1], sides.right[0]};
    }
    for (size_t k = 0; k < order.size(); ++k) phase[order[k]] = static_cast<double>(k) / order.size();
    return true;
}

}  // namespace

bool PlanGait(const Body& body, const std::string& name, GaitPlan& plan, std::string& error) {
    plan.name = name;
    auto own = body.gaits.find(name);
    const double duty = Duty(name);
    if (duty == 0 && own == body.gaits.end()) {
        error = "no gait is called " + Quote(name) + ": tripod, ripple, wave, trot, creep, or a [gait.NAME] of the body file";
        return false;
    }
    plan.duty = duty != 0 ? duty : own->second.duty;
    if (own != body.gaits.end()) {
        plan.phase.clear();
        for (const BodyLeg& leg : body.legs) plan.phase.push_back(own->second.phase.at(leg.name));
        return true;
    }
    return DefaultPhases(body, name, plan.phase, error);
}

namespace {

// Where a standing foot is u ms from the middle of its stance, in the
// body's frame. The body walks at v = S / (duty × period) along e and turns
// at w = T / (duty × period); over u it moves by D(u) = (v / w)(sin(wu) e +
// (1 - cos wu) e⊥) (v·u·e without a turn) and turns by wu, so a foot planted
// at the stance point P at the middle is at Rz(-wu)(P - D(u)).
Vec3 Standing(const Vec3& stance, const Stride& stride, double duty, double u) {
    const double stanceMs = duty * stride.periodMs;
    const double v = stride.length / stanceMs;
    const double w = stride.turn * kPi / 180 / stanceMs;
    const double h = stride.heading * kPi / 180;
    const double ex = std::cos(h), ey = std::sin(h);
    double dx = v * u * ex, dy = v * u * ey;
    if (w != 0) {
        const double along = v / w * std::sin(w * u), across = v / w * (1 - std::cos(w * u));
        dx = along * ex - across * ey;
        dy = along * ey + across * ex;
    }
    const double px = stance[0] - dx, py = stance[1] - dy;
    const double c = std::cos(-w * u), s = std::sin(-w * u);
    return {c * px - s * py, s * px + c * py, stance[2]};
}

}  // namespace

GaitFoot FootAt(const BodyLeg& leg, double phase, double duty, const Stride& stride, double tMs) {
    return SteeredFootAt(leg, phase, duty, stride, stride.heading, tMs);
}

GaitFoot SteeredFootAt(const BodyLeg& leg, double phase, double duty, const Stride& stride, double swingFromHeading,
                       double tMs) {
    double p = std::fmod(tMs / stride.periodMs - phase, 1.0);
    if (p < 0) p += 1.0;
    const double swing = 1.0 - duty;
    const double stanceMs = duty * stride.periodMs;
    const Vec3 stance = StanceInBody(leg);
    GaitFoot foot;
    if (p >= swing) {
        const double q = (p - swing) / duty;
        foot.body = Standing(stance, stride, duty, (q - 0.5) * stanceMs);
        return foot;
    }
    // From where the last stance ended to where the next begins.
    const double s = p / swing;
    const double back = (1 - std::cos(kPi * s)) / 2;
    Stride before = stride;
    before.heading = swingFromHeading;
    const Vec3 from = Standing(stance, before, duty, stanceMs / 2);
    const Vec3 to = Standing(stance, stride, duty, -stanceMs / 2);
    foot.body = {from[0] + (to[0] - from[0]) * back, from[1] + (to[1] - from[1]) * back,
                 stance[2] + stride.lift * std::sin(kPi * s)};
    foot.down = false;
    return foot;
}

uint64_t GaitClock::Frames() const {
    // The steps that start before the end, and the end.
    const int64_t end = periodMs * cycles;
    return static_cast<uint64_t>((end + stepMs - 1) / stepMs) + 1;
}

int64_t GaitClock::At(uint64_t frame) const {
    return frame + 1 == Frames() ? periodMs * cycles : static_cast<int64_t>(frame) * stepMs;
}

int64_t GaitClock::Interval(uint64_t frame) const {
    return frame == 0 ? stepMs : At(frame) - At(frame - 1);
}
