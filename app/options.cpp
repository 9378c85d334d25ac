// The window's command line: its options, read and refused with one line.
#include "app/options.h"

#include "robot/walk_options.h"
#include "text/number_text.h"
#include "text/quote.h"

// Windows' rules: 2n backslashes before a quote stand for n backslashes and
// the quote opens or closes a quoted part; 2n + 1 of them stand for n
// backslashes and a quote character; backslashes anywhere else are
// themselves.
std::vector<std::string> SplitCommandLine(const char* line) {
    std::vector<std::string> args;
    if (!line) return args;
    std::string current;
    bool inArg = false, quoted = false;
    for (const char* p = line; *p; ++p) {
        if (*p == '\\') {
            size_t backslashes = 0;
            while (p[backslashes] == '\\') ++backslashes;
            bool beforeQuote = p[backslashes] == '"';
            current.append(beforeQuote ? backslashes / 2 : backslashes, '\\');
            p += backslashes - 1;
            inArg = true;
            if (beforeQuote && backslashes % 2 == 1) {
                current += '"';
                ++p;
            }
        } else if (*p == '"') {
            quoted = !quoted;
            inArg = true;
        } else if ((*p == ' ' || *p == '\t') && !quoted) {
            if (inArg) args.push_back(current);
            current.clear();
            inArg = false;
        } else {
            current += *p;
            inArg = true;
        }
    }
    if (inArg) args.push_back(current);
    return args;
}

const char kUsage[] =
    "usage: tavrin [--leg FILE] [--angles] [--margin] [--scale N]\n"
    "              [--port PATH | --no-controller] [--record FILE] [--play FILE]\n"
    "       tavrin --body FILE [--gait G] [--stride S] [--lift H] [--period MS]\n"
    "              [--step MS] [--heading DEG] [--turn DEG] [--min-margin M]\n"
    "              [--angles] [--margin] [--scale N] [--port PATH | --no-controller]\n"
    "       tavrin --help\n"
    "\n"
    "Tavrin FrontView: drag the foot of a three-joint leg and see the joint angles\n"
    "that reach it, over the cloud of every point the foot can reach at this depth.\n"
    "\n"
    "--leg FILE  the leg to show, described in TOML (segment lengths, joint ranges,\n"
    "            servos; see legs/example.toml); without it the default leg:\n"
    "            upper 10, lower 15, every joint 0..180.\n"
    "--angles    start with the joint angles shown under the target.\n"
    "--margin    start with the cloud coloured by joint margin (as the M key).\n"
    "--scale N   show every pixel as N x N screen pixels (1 to 8; also TAVRIN_SCALE);\n"
    "            without it a high-DPI screen chooses. A factor that does not fit\n"
    "            the screen is lowered to the largest that does. The Windows build\n"
    "            leaves scaling to Windows' display settings.\n"
    "--port PATH     send the drawn pose to the servo controller on this port\n"
    "            instead of the leg file's [controller] port.\n"
    "--no-controller ignore the leg file's [controller] section.\n"
    "--record FILE   where R saves a recording (default: tavrin-path-YYYYMMDD-HHMMSS.csv\n"
    "            in the current folder).\n"
    "--play FILE     the foot path (CSV: t_ms,x,y,z) that P plays; with --body, a\n"
    "            body path (t_ms, then each leg's x, y, z in its own frame).\n"
    "--body FILE     a robot of legs (see bodies/hexapod.toml): the chosen leg from\n"
    "            the front and the whole robot from above, on the right.\n"
    "--gait ...      how G walks the robot, as tavrin-ik --body FILE gait takes it;\n"
    "            by default the first of tripod, trot and wave that fits, a quarter\n"
    "            of the shortest leg's reach a stride, an eighth lifted, 1000 ms a\n"
    "            period, a frame every 20 ms. --min-margin (or the body file's\n"
    "            min_margin) is the least margin a pose or frame is sent with.\n"
    "\n"
    "Keys: drag with the left button to move the foot; arrows move it by one unit;\n"
    "keypad + and - change the depth; A shows or hides the joint angles; M colours\n"
    "the cloud by joint margin; R starts and stops recording the foot's moves;\n"
    "P plays the last recording or the --play path (any key or button stops it);\n"
    "a recording that could not be saved is kept: R tries again, Backspace lets\n"
    "it go, and closing the window saves it. C calibrates the servos from the real\n"
    "leg (Tab, arrows, Enter, [ and ], S saves into the leg file; C or Escape leaves).\n"
    "With a leg file whose [controller] section names a servo controller, every\n"
    "pose drawn is sent to it; the title says where poses go. Bus servos (lx16a,\n"
    "dynamixel2, sts) also say where they stand: the real leg is drawn behind the\n"
    "drawn one (L hides or shows it) and the title counts the servos answering.\n"
    "T turns their torque off so that the leg can be moved by hand, the target\n"
    "following it (R records it); T again holds it where it stands. V shows or\n"
    "hides the leg from above, in the top left corner (shown by itself while\n"
    "the yaw is calibrated).\n"
    "\n"
    "With --body: 1 to 8 or Tab choose the leg in the front view; the arrows and a\n"
    "drag move its foot, the other feet stay planted. Shift+arrows shift the body\n"
    "(up: forward, left: to the left), Shift+keypad + and - raise and lower it;\n"
    "Ctrl+arrows tilt it (up: nose down, right: right side down), Ctrl+keypad +\n"
    "and - turn it left and right. G starts and stops walking; while it walks,\n"
    "left and right steer its heading by 15 degrees, each leg turning as it lifts.\n"
    "Home stands it at rest. Every\n"
    "pose goes to the robot's controller as one update of all its servos, unless\n"
    "a leg is out of reach or the margin is below the least allowed: the title\n"
    "says which. R and P record and play the robot's motion (a body path that\n"
    "tavrin-ik --body FILE path exports); T and L act on every bus servo of the\n"
    "robot; C calibrates the chosen leg, S saves into its tables of the body file.\n"
    "\n"
    "Exit status: 0 when the window was closed, 1 when no display could be opened,\n"
    "2 for a bad command line, leg, body or path file or controller port (one line on\n"
    "standard error, no window).\n";

namespace {

// One line naming what is wrong; the whole usage is a --help away.
bool Refuse(std::string& error, const std::string& what) {
    error = what + " (see tavrin --help)";
    return false;
}

}  // namespace

bool ParseOptions(const char* commandLine, AppOptions& options, std::string& error) {
    std::vector<std::string> args = SplitCommandLine(commandLine);
    bool haveLeg = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--angles") {
            options.showAngles = true;
        } else if (args[i] == "--help" || args[i] == "-h") {
            options.help = true;
        } else if (args[i] == "--leg") {
            if (i + 1 == args.size()) return Refuse(error, "--leg needs a FILE");
            if (haveLeg) return Refuse(error, "--leg given twice");
            haveLeg = true;
            options.legFile = args[++i];
        } else if (args[i] == "--margin") {
            options.margin = true;
        } else if (args[i] == "--no-controller") {
            options.noController = true;
        } else if (IsWalkOption(args[i])) {
            if (i + 1 == args.size()) return Refuse(error, args[i] + " needs a value");
            for (const auto& given : options.walk) {
                if (given.first == args[i]) return Refuse(error, args[i] + " given twice");
            }
            options.walk.emplace_back(args[i], args[i + 1]);
            ++i;
        } else if (args[i] == "--port" || args[i] == "--record" || args[i] == "--play" || args[i] == "--body") {
            static const struct { const char* name; const char* value; std::string AppOptions::*field; } kValued[] = {
                {"--port", "PATH", &AppOptions::port},
                {"--record", "FILE", &AppOptions::recordFile},
                {"--play", "FILE", &AppOptions::playFile},
                {"--body", "FILE", &AppOptions::bodyFile},
            };
            for (const auto& option : kValued) {
                if (args[i] != option.name) continue;
                if (i + 1 == args.size()) return Refuse(error, std::string(option.name) + " needs a " + option.value);
                if (!(options.*option.field).empty()) return Refuse(error, std::string(option.name) + " given twice");
                options.*option.field = args[++i];
                break;
            }
        } else if (args[i] == "--scale") {
            const std::string value = i + 1 < args.size() ? args[++i] : "";
            if (!ReadWholeNumber(value, 1, 8, options.scale)) {
                return Refuse(error, "--scale must be a whole number from 1 to 8, not " + Quote(value));
            }
        } else {
            return Refuse(error, "unknown argument " + Quote(args[i]));
        }
    }
    if (!options.bodyFile.empty() && haveLeg) return Refuse(error, "--leg and --body: one leg or one robot");
    if (!options.walk.empty() && options.bodyFile.empty()) {
        return Refuse(error, options.walk.front().first + " walks a robot: it needs --body FILE");
    }
    if (!options.port.empty() && options.noController) {
        return Refuse(error, "--port and --no-controller contradict each other");
    }
    return true;
}
