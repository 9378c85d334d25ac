// Calibrating a servo in the window: jogging it, marking where the real joint
// stands, fitting the servo's numbers and saving them into the leg file.
#include "app/calibration.h"

#include <algorithm>

#include "app/leg_output.h"
#include "app/robot_motion.h"
#include "controller/commands.h"
#include "legfile/leg_file.h"
#include "legfile/leg_file_edit.h"
#include "robot/body_file.h"

namespace {

const int kFineStep = 1;     // Left, Right
const int kCoarseStep = 10;  // Up, Down
const int kWindowLockWaitMs = 250;

const std::optional<ServoSetting>& ServoOf(const AppState& state, Joint joint) {
    return state.leg->description.servos[joint];
}

bool Channelled(const AppState& state, Joint joint) {
    const auto& servo = ServoOf(state, joint);
    return Driven(servo);
}

JointRange RangeOf(const AppState& state) {
    const Calibration& c = state.calibration;
    return c.range ? *c.range : state.leg->description.ranges[c.joint];
}

// What the controller takes, and tighter once the stops are marked.
ValueLimits Limits(const AppState& state) {
    ValueLimits limits = ValueLimitsOf(state.controller->protocol);
    const Calibration& c = state.calibration;
    if (c.smallStop && c.largeStop) {
        limits.min = std::max(limits.min, std::min(*c.smallStop, *c.largeStop));
        limits.max = std::min(limits.max, std::max(*c.smallStop, *c.largeStop));
    }
    return limits;
}

bool Bus(const AppState& state) { return IsBusProtocol(state.controller->protocol); }

// Where S writes: the leg file, or for a robot its body file, in the
// chosen leg's own tables ([leg.NAME.servo.JOINT]).
const std::string& SavedFile(const AppState& state) {
    return state.robot ? state.robot->bodyFile : state.legFile;
}

std::string TablePrefix(const AppState& state) {
    return state.robot ? "leg." + state.robot->body.legs[state.robot->chosen].name + "." : std::string();
}

// The leg as the file says it now.
bool ReadSavedLeg(const AppState& state, LegDescription& leg, std::string& error) {
    if (!state.robot) {
        LegSetup setup;
        if (!ReadLegFile(state.legFile, setup, error)) return false;
        leg = setup.leg;
        return true;
    }
    Body body;
    if (!ReadBodyFile(state.robot->bodyFile, body, error)) return false;
    const std::string& name = state.robot->body.legs[state.robot->chosen].name;
    const BodyLeg* saved = body.Leg(name);
    if (!saved) {
        error = state.robot->bodyFile + ": the leg " + name + " is gone from the file";
        return false;
    }
    leg = saved->leg;
    return true;
}

// The selected servo alone, paced like every pose.
void SendPulse(AppState& state) {
    Calibration& c = state.calibration;
    const ValueLimits limits = Limits(state);
    c.value = std::clamp(c.value, limits.min, limits.max);
    // For bus servos: the lx16a's move of one servo, for the others a Sync
    // Write to that one servo, which no servo answers (a Write's status
    // reply would meet the next read on the wire).
    std::string command = ValuesCommand(*state.controller, {{*ServoOf(state, c.joint)->address, c.value}});
    state.lastCommand = command;
    SubmitCommand(state, std::move(command));
}

std::string Degrees(int angle) { return std::to_string(angle) + "\xb0"; }

std::string Units(const AppState& state) { return UnitAfterValue(state.controller->protocol); }

// "[550, 2350] us", the fit's numbers at 0 and 180 servo degrees.
std::string FitText(const AppState& state, const ServoSetting& fit) {
    return "[" + std::to_string(fit.valueAtZero) + ", " + std::to_string(fit.valueAtFull) + "]" + Units(state) +
           (fit.invert ? " inverted" : "");
}

std::string RangeText(const JointRange& range) { return std::to_string(range.min) + ".." + std::to_string(range.max); }

// What the stops marked so far say.
std::string StopsText(const AppState& state) {
    const Calibration& c = state.calibration;
    if (c.smallStop && c.largeStop && c.range) return ", stops marked: range " + RangeText(*c.range);
    if (c.smallStop) return ", stop at the smallest angle marked at " + std::to_string(*c.smallStop) + Units(state);
    if (c.largeStop) return ", stop at the largest angle marked at " + std::to_string(*c.largeStop) + Units(state);
    return {};
}

void Prompt(AppState& state) {
    Calibration& c = state.calibration;
    const std::string head = std::string("calibrating ") + state.leg->description.NameOf(c.joint) + ": " +
                             (Bus(state) ? "position " + std::to_string(c.value) : std::to_string(c.value) + " \xb5s");
    // Fits accepted for other joints wait for S whichever joint is selected.
    const std::string saves = c.unsaved ? ", S saves the accepted" : "";
    const std::string narrowed =
        c.narrowed && c.range ? ", range narrowed to " + RangeText(*c.range) + " (what the controller takes)" : "";
    if (c.fitted && !c.accepted) {
        c.note = head + ", fitted " + FitText(state, *c.fitted) + narrowed + ": Enter accepts, Backspace redoes" + saves;
    } else if (c.accepted) {
        c.note = head + ", " + FitText(state, *c.fitted) + " accepted" + narrowed + StopsText(state) +
                 ", [ and ] mark the stops, S saves";
    } else {
        c.note = head + ", match the drawing, Enter marks " + Degrees(ReferenceAngle(state)) + saves;
    }
}

// The pulse the drawn pose gives the joint now, where the jog starts.
int PulseOfDrawnPose(const AppState& state, Joint joint) {
    return ServoFor(*ServoOf(state, joint), JointDegrees(state.leg->solved)[joint]).value;
}

void Select(AppState& state, Joint joint) {
    Calibration& c = state.calibration;
    c.joint = joint;
    c.marks.clear();
    c.fitted.reset();
    c.accepted = false;
    c.smallStop.reset();
    c.largeStop.reset();
    c.range.reset();
    c.narrowed = false;
    c.value = PulseOfDrawnPose(state, joint);
    SendPulse(state);
    Prompt(state);
}

void NextJoint(AppState& state) {
    for (int step = 1; step <= kJointCount; ++step) {
        const Joint next = static_cast<Joint>((state.calibration.joint + step) % kJointCount);
        if (Channelled(state, next)) {
            Select(state, next);
            return;
        }
    }
}

void Mark(AppState& state) {
    Calibration& c = state.calibration;
    if (c.fitted && !c.accepted) {
        // Accepted: the window now sends with the fitted numbers.
        c.accepted = true;
        c.unsaved = true;
        c.acceptedFits[c.joint] = AcceptedFit{*c.fitted, c.range};
        state.leg->description.servos[c.joint] = *c.fitted;
        state.legDescription.servos[c.joint] = *c.fitted;
        Prompt(state);
        return;
    }
    if (c.fitted) return;
    c.marks.push_back({ReferenceAngle(state), c.value});
    if (c.marks.size() < 2) {
        Prompt(state);
        return;
    }
    ServoSetting fitted = *ServoOf(state, c.joint);
    const FitUnits& units = FitUnitsOf(state.controller->protocol);
    std::string error;
    // A fit the controller can send over part of the range only is taken,
    // the range narrowed to that part.
    JointRange range = RangeOf(state);
    if (!FitServo(c.marks[0], c.marks[1], fitted, error, units) ||
        !RangeTheControllerTakes(fitted, ValueLimitsOf(state.controller->protocol), range, error, units)) {
        c.marks.clear();
        c.note = std::string("calibrating ") + state.leg->description.NameOf(c.joint) + ": " + error + "; mark again";
        return;
    }
    c.fitted = fitted;
    const JointRange before = RangeOf(state);
    c.narrowed = range.min != before.min || range.max != before.max;
    if (c.narrowed) c.range = range;
    // The middle of the range with the new numbers, to see it match.
    c.value = ServoFor(fitted, (range.min + range.max) / 2).value;
    SendPulse(state);
    Prompt(state);
}

void Redo(AppState& state) {
    Calibration& c = state.calibration;
    if (!c.fitted || c.accepted) return;
    c.fitted.reset();
    c.marks.clear();
    c.range.reset();
    c.narrowed = false;
    Prompt(state);
}

void MarkStop(AppState& state, bool small) {
    Calibration& c = state.calibration;
    if (!c.accepted) return;
    (small ? c.smallStop : c.largeStop) = c.value;
    if (c.smallStop && c.largeStop) {
        JointRange range;
        std::string error;
        if (!RangeInsideStops(*c.fitted, *c.smallStop, *c.largeStop, range, error)) {
            (small ? c.smallStop : c.largeStop).reset();
            c.note = std::string("calibrating ") + state.leg->description.NameOf(c.joint) + ": " + error;
            return;
        }
        c.range = range;
        c.narrowed = false;
        c.acceptedFits[c.joint]->range = range;
        c.unsaved = true;
    }
    Prompt(state);
}

// Every accepted fit of the session, whichever joint is selected now, in
// one write of the file.
void Save(AppState& state) {
    Calibration& c = state.calibration;
    if (!c.unsaved) return;
    LegSetup saved;
    std::string error;
    if (!ReadSavedLeg(state, saved.leg, error)) {
        c.note = "calibration not saved: " + error;
        return;
    }
    const char* unitsKey = UnitsKey(state.controller->protocol);
    std::vector<LegFileChange> changes;
    std::string joints;
    for (int j = 0; j < kJointCount; ++j) {
        const std::optional<AcceptedFit>& fit = c.acceptedFits[j];
        if (!fit) continue;
        const JointRange* range = fit->range ? &*fit->range : nullptr;
        for (LegFileChange& change : CalibrationChanges(saved.leg, static_cast<Joint>(j), fit->fitted, range, unitsKey)) {
            change.table = TablePrefix(state) + change.table;
            changes.push_back(std::move(change));
        }
        joints += std::string(joints.empty() ? "" : " and ") + saved.leg.NameOf(static_cast<Joint>(j));
    }
    // Never long: another program's write takes milliseconds, and the
    // window must not stop for one that holds the file.
    const std::string& file = SavedFile(state);
    EditedTextCheck readsBack;
    if (state.robot) {
        readsBack = [](const std::string& text, std::string& why) {
            Body body;
            return ParseBodyText(text, "the edited body file", body, why);
        };
    }
    if (!WriteLegFileChanges(file, changes, error, kWindowLockWaitMs, readsBack,
                             state.robot ? "body file" : "leg file")) {
        // The marks and the fits stay: S tries again.
        c.note = "calibration not saved: " + error;
        return;
    }
    // The window takes the file's new numbers: the cloud follows new limits.
    if (ReadSavedLeg(state, saved.leg, error)) {
        state.legDescription = saved.leg;
        state.leg->description = saved.leg;
        if (state.robot) {
            state.robot->body.legs[state.robot->chosen].leg = saved.leg;
            SolveRobot(*state.robot);
        }
        c.fileServos = saved.leg.servos;
        c.cloudStale = true;
    }
    c.acceptedFits = {};
    c.unsaved = false;
    c.saved = "calibration of the " + joints + " saved to " + file;
    c.note = c.saved + ": Tab calibrates the next joint, C or Escape leaves";
}

// What leaving now would lose, for the question asked once before it does:
// accepted fits not saved, a fit not accepted, or a mark not yet fitted.
std::string WhatLeavingLoses(const Calibration& c) {
    if (c.unsaved) return "unsaved calibration: S saves, Escape again discards";
    if (c.fitted && !c.accepted) return "the fit is not accepted: Enter accepts, Escape again discards it";
    if (!c.fitted && !c.marks.empty()) {
        return "the mark is not fitted yet: Enter marks the second angle, Escape again discards it";
    }
    return {};
}

void Leave(AppState& state) {
    Calibration& c = state.calibration;
    const std::string loses = WhatLeavingLoses(c);
    if (!loses.empty() && !c.leaving) {
        c.leaving = true;
        c.note = loses;
        return;
    }
    // What was saved stays in the title; what was not, goes, and the
    // servos are driven with the file's numbers again.
    const std::string saved = c.unsaved ? std::string() : c.saved;
    for (int j = 0; j < kJointCount; ++j) {
        state.leg->description.servos[j] = c.fileServos[j];
        state.legDescription.servos[j] = c.fileServos[j];
    }
    state.calibration = Calibration();
    state.calibration.note = saved;
    // The servos go back to the drawn pose.
    state.lastCommand.clear();
}

}  // namespace

bool CanCalibrate(const AppState& state) {
    if ((!state.link && !state.bus) || !state.controller || !state.leg || state.teaching) return false;
    for (int j = 0; j < kJointCount; ++j) {
        if (Channelled(state, static_cast<Joint>(j))) return true;
    }
    return false;
}

void StartCalibration(AppState& state) {
    if (!CanCalibrate(state)) return;
    state.calibration = Calibration();
    state.calibration.active = true;
    state.calibration.fileServos = state.leg->description.servos;
    state.calibration.joint = static_cast<Joint>(kJointCount - 1);
    NextJoint(state);
}

int ReferenceAngle(const AppState& state) {
    const JointRange range = state.leg->description.ranges[state.calibration.joint];
    const int span = range.max - range.min;
    switch (state.calibration.marks.size()) {
    case 0: return range.min + span / 4;
    case 1: return range.min + 3 * span / 4;
    default: return range.min + span / 2;
    }
}

const std::vector<int>& CalibrationKeys() {
    static const std::vector<int> keys = {'C', VK_ESCAPE, VK_TAB, VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN,
                                          VK_RETURN, VK_BACK, VK_OEM_4, VK_OEM_6, 'S'};
    return keys;
}

void CalibrationKey(AppState& state, int vk) {
    Calibration& c = state.calibration;
    if (vk != 'C' && vk != VK_ESCAPE) c.leaving = false;
    switch (vk) {
    case 'C': case VK_ESCAPE: Leave(state); return;
    case VK_TAB: NextJoint(state); return;
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: {
        const int step = vk == VK_LEFT || vk == VK_RIGHT ? kFineStep : kCoarseStep;
        c.value += vk == VK_RIGHT || vk == VK_UP ? step : -step;
        SendPulse(state);
        Prompt(state);
        return;
    }
    case VK_RETURN: Mark(state); return;
    case VK_BACK: Redo(state); return;
    case VK_OEM_4: MarkStop(state, true); return;
    case VK_OEM_6: MarkStop(state, false); return;
    case 'S': Save(state); return;
    default: return;
    }
}
