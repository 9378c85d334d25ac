// The window's title: the program's name and every note of what is going on.
#include "app/title.h"

#include <vector>

#include "app/leg_output.h"
#include "app/robot_motion.h"

namespace {

// Until some target has solved no leg is drawn; the title says why.
std::string MissingLegNote(const AppState& state) {
    if (state.haveValidTarget || !state.leg) return {};
    if (state.leg->workspaceReady && state.leg->workspace.empty()) return "nothing is reachable at this depth";
    return "the start target is out of reach";
}

// What the servos' torque is: what they were last told, and a change
// asked for that the port has not taken yet.
std::string TorqueNote(const AppState& state) {
    if (!state.bus) return {};
    const bool told = state.bus->TorqueTold();
    if (state.teaching) {
        return told ? "torque off waits for the port: the servos still hold" : "torque off: move the leg by hand, T holds it";
    }
    return told ? "" : "torque still off: it goes on when the port is back";
}

}  // namespace

std::string WindowTitle(const AppState& state) {
    std::string title = "Tavrin FrontView";
    if (state.robot) title += kTitleDash + RobotTitle(*state.robot);
    const std::string controllerNote = ControllerTitle(state);
    const std::string teachNote = TorqueNote(state);
    for (const std::string& note :
         {MissingLegNote(state), controllerNote, teachNote, state.calibration.note, state.pathNote, state.keyNote}) {
        if (!note.empty()) title += kTitleDash + note;
    }
    return title;
}

void ShowTitle(HWND window, const AppState& state) {
    // Room for one character more than the title: a longer one differs.
    const std::string title = WindowTitle(state);
    std::string shown(title.size() + 2, '\0');
    int length = GetWindowTextA(window, &shown[0], static_cast<int>(shown.size()));
    if (length >= 0 && title == shown.substr(0, static_cast<size_t>(length))) return;
    SetWindowTextA(window, title.c_str());
}
