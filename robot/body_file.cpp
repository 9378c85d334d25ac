// Reading a body file: the leg keys shared at the top, each [leg.NAME] over
// them, the robot's own keys, every mistake one line with file and line.
#include "robot/body_file.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>

#include "legfile/leg_table.h"
#include "text/quote.h"

namespace {

constexpr int kMinLegs = 2;
constexpr int kMaxLegs = 8;
constexpr double kMaxCoordinate = 100000;  // model units: far beyond any robot

const char* const kGaitNames[] = {"tripod", "ripple", "wave", "trot", "creep"};

int LineOf(const toml::node& node) { return static_cast<int>(node.source().begin.line); }

bool IsName(const std::string& name) {
    if (name.empty() || name.size() > 32) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

class BodyReader {
public:
    BodyReader(const toml::table& root, const TomlSource& source, Body& body)
        : root_(root), source_(source), body_(body) {}

    std::optional<TableRefusal> Read() {
        for (const char* key : {"mount", "heading", "mirror", "stance"}) {
            if (const toml::node* node = root_.get(key)) {
                return TableRefusal{LineOf(*node), std::string(key) + " belongs in a leg's table, [leg.NAME]"};
            }
        }
        if (const toml::node* com = root_.get("com")) {
            std::array<double, 3> xy{};
            if (!Numbers(*com, "com", 2, xy)) return refusal_;
            body_.com = {xy[0], xy[1]};
        }
        if (const toml::node* mass = root_.get("body_mass")) {
            const double kg = mass->is_integer()         ? static_cast<double>(mass->as_integer()->get())
                              : mass->is_floating_point() ? mass->as_floating_point()->get()
                                                          : NAN;
            if (!(kg > 0 && kg <= 10000)) {
                return TableRefusal{LineOf(*mass), "body_mass must be the body's kilograms, above 0 and at most 10000"};
            }
            body_.mass = kg;
        }
        if (const toml::node* least = root_.get("min_margin")) {
            const double m = least->is_integer()         ? static_cast<double>(least->as_integer()->get())
                             : least->is_floating_point() ? least->as_floating_point()->get()
                                                          : NAN;
            if (!(std::fabs(m) <= 1e6)) {
                return TableRefusal{LineOf(*least), "min_margin must be a distance in model units"};
            }
            body_.minMargin = m;
        }
        if (!ReadLegs()) return refusal_;
        if (!CheckAddresses()) return refusal_;
        if (const toml::node* gaits = root_.get("gait")) ReadGaits(*gaits);
        return refusal_;
    }

private:
    bool Refuse(int line, const std::string& what) {
        if (!refusal_) refusal_ = TableRefusal{line, what};
        return false;
    }

    // count numbers (whole or not, finite, within the model's room).
    bool Numbers(const toml::node& node, const std::string& name, size_t count, std::array<double, 3>& out) {
        const char* shape = count == 2 ? " must be two numbers, such as [0, 0]" : " must be three numbers, such as [60, 40, 0]";
        const toml::array* values = node.as_array();
        if (!values || values->size() != count) return Refuse(LineOf(node), name + shape);
        for (size_t i = 0; i < count; ++i) {
            const toml::node& v = *values->get(i);
            const double value = v.is_integer()         ? static_cast<double>(v.as_integer()->get())
                                 : v.is_floating_point() ? v.as_floating_point()->get()
                                                         : NAN;
            if (!(std::fabs(value) <= kMaxCoordinate)) {
                return Refuse(LineOf(node), name + shape + ", each within " + std::to_string(int(kMaxCoordinate)));
            }
            out[i] = value;
        }
        return true;
    }

    bool ReadLegs() {
        const toml::node* legs = root_.get("leg");
        if (!legs) return Refuse(0, "no legs: give each one a table, [leg.NAME] with mount and stance");
        const toml::table* table = legs->as_table();
        if (!table) return Refuse(LineOf(*legs), "leg must be tables, such as [leg.front1]");
        // The legs in the order the file gives them.
        std::vector<std::pair<int, std::string>> order;
        for (const auto& [key, node] : *table) order.emplace_back(LineOf(node), std::string(key.str()));
        std::sort(order.begin(), order.end());
        if (order.size() < kMinLegs || order.size() > kMaxLegs) {
            return Refuse(order.empty() ? LineOf(*legs) : order.back().first,
                          "a robot has 2 to 8 legs, not " + std::to_string(order.size()));
        }
        std::set<std::string> folded;
        for (const auto& [line, name] : order) {
            if (!IsName(name)) {
                return Refuse(line, "leg." + Quote(name) + ": a leg's name is letters and digits, such as front1");
            }
            // The C header names each servo in capitals.
            std::string upper = name;
            for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (!folded.insert(upper).second) {
                return Refuse(line, "leg." + name + ": another leg has this name in other capitals");
            }
            if (!ReadLeg(name, *table->get(name))) return false;
        }
        return true;
    }

    bool ReadLeg(const std::string& name, const toml::node& node) {
        const std::string prefix = "leg." + name;
        const toml::table* table = node.as_table();
        if (!table) return Refuse(LineOf(node), prefix + " must be a table, such as [" + prefix + "]");
        if (const toml::node* controller = table->get("controller")) {
            return Refuse(LineOf(*controller), "one [controller] drives the robot: give it at the top, not in [" +
                                                   prefix + "]");
        }
        for (const char* key : {"com", "body_mass", "min_margin", "gait", "leg"}) {
            if (const toml::node* n = table->get(key)) {
                return Refuse(LineOf(*n), std::string(key) + " is the robot's: give it at the top, not in [" + prefix + "]");
            }
        }
        BodyLeg leg;
        leg.name = name;
        LegSetup setup;
        LegTableRules rules;
        rules.otherKeys = {"leg", "gait", "com", "body_mass", "min_margin", "mount", "heading", "mirror", "stance"};
        rules.controllerNeedsServos = false;
        LegTableReader reader(setup, source_, rules);
        // The shared keys, then the leg's own over them.
        for (const toml::table* layer : {&root_, table}) {
            if (std::optional<TableRefusal> refusal = reader.Read(*layer)) {
                return Refuse(refusal->line, refusal->what);
            }
        }
        if (std::optional<TableRefusal> refusal = reader.Finish()) return Refuse(refusal->line, refusal->what);
        leg.leg = setup.leg;
        body_.controller = setup.controller;
        const toml::node* mount = table->get("mount");
        const toml::node* stance = table->get("stance");
        if (!mount) return Refuse(LineOf(node), prefix + ".mount is missing: where the leg's root is, [X, Y, Z]");
        if (!stance) return Refuse(LineOf(node), prefix + ".stance is missing: the foot's neutral point, [x, y, z]");
        if (!Numbers(*mount, prefix + ".mount", 3, leg.mount) || !Numbers(*stance, prefix + ".stance", 3, leg.stance)) {
            return false;
        }
        if (const toml::node* heading = table->get("heading")) {
            const double value = heading->is_integer()         ? static_cast<double>(heading->as_integer()->get())
                                 : heading->is_floating_point() ? heading->as_floating_point()->get()
                                                                : NAN;
            if (!(std::fabs(value) <= 360)) {
                return Refuse(LineOf(*heading), prefix + ".heading must be degrees from -360 to 360");
            }
            leg.heading = value;
        }
        if (const toml::node* mirror = table->get("mirror")) {
            if (!mirror->is_boolean()) return Refuse(LineOf(*mirror), prefix + ".mirror must be true or false");
            leg.mirror = mirror->as_boolean()->get();
        }
        body_.legs.push_back(leg);
        return true;
    }

    // The line of a servo's channel or id: the leg's own, else the shared.
    int AddressLine(const std::string& legName, const char* joint) const {
        for (const toml::node* base : {root_["leg"][legName]["servo"][joint].node(), root_["servo"][joint].node()}) {
            if (!base || !base->as_table()) continue;
            for (const char* key : {"channel", "id"}) {
                if (const toml::node* n = base->as_table()->get(key)) return LineOf(*n);
            }
        }
        return 0;
    }

    // Each channel or id once in the whole robot, and something to drive.
    bool CheckAddresses() {
        std::map<int, std::string> used;
        bool any = false;
        for (const BodyLeg& leg : body_.legs) {
            for (int j = 0; j < kJointCount; ++j) {
                const std::optional<ServoSetting>& servo = leg.leg.servos[j];
                if (!Driven(servo)) continue;
                any = true;
                const std::string who = "leg." + leg.name + ".servo." + leg.leg.NameOf(static_cast<Joint>(j));
                const auto [at, added] = used.emplace(*servo->address, who);
                if (!added) {
                    const bool bus = body_.controller && IsBusProtocol(body_.controller->protocol);
                    return Refuse(AddressLine(leg.name, leg.leg.NameOf(static_cast<Joint>(j))),
                                  who + (bus ? ": id " : ": channel ") + std::to_string(*servo->address) +
                                      " is " + at->second + "'s already");
                }
            }
        }
        if (body_.controller && !any) {
            return Refuse(LineOf(*root_.get("controller")),
                          "[controller] has nothing to drive: no leg's servo has a channel or id");
        }
        return true;
    }

    void ReadGaits(const toml::node& node) {
        const toml::table* gaits = node.as_table();
        if (!gaits) {
            Refuse(LineOf(node), "gait must be tables, such as [gait.tripod]");
            return;
        }
        for (const auto& [key, value] : *gaits) {
            if (!ReadGait(std::string(key.str()), value)) return;
        }
    }

    bool ReadGait(const std::string& name, const toml::node& node) {
        const std::string prefix = "gait." + name;
        const toml::table* table = node.as_table();
        if (!IsName(name)) return Refuse(LineOf(node), "gait." + Quote(name) + ": a gait's name is letters and digits");
        if (!table) return Refuse(LineOf(node), prefix + " must be a table, such as [" + prefix + "]");
        const bool named = std::find(std::begin(kGaitNames), std::end(kGaitNames), name) != std::end(kGaitNames);
        GaitSpec gait;
        for (const auto& [key, value] : *table) {
            const std::string field(key.str());
            if (field == "duty") {
                if (named) return Refuse(LineOf(value), prefix + ".duty is the gait's own; name a gait of yours to change it");
                const double duty = value.is_floating_point() ? value.as_floating_point()->get() : NAN;
                if (!(duty > 0 && duty < 1)) {
                    return Refuse(LineOf(value), prefix + ".duty must be a fraction above 0 and below 1, such as 0.75");
                }
                gait.duty = duty;
            } else if (field == "phase") {
                if (!ReadPhases(prefix, value, gait)) return false;
            } else {
                return Refuse(LineOf(value), "unknown key '" + prefix + "." + Printable(field, 40) + "'");
            }
        }
        if (!named && gait.duty == 0) return Refuse(LineOf(node), prefix + ".duty is missing: the share of the period a foot is down");
        if (gait.phase.size() != body_.legs.size()) {
            for (const BodyLeg& leg : body_.legs) {
                if (!gait.phase.count(leg.name)) {
                    return Refuse(LineOf(node), prefix + ".phase has no phase for leg " + leg.name);
                }
            }
        }
        body_.gaits[name] = gait;
        return true;
    }

    bool ReadPhases(const std::string& prefix, const toml::node& node, GaitSpec& gait) {
        const toml::table* phases = node.as_table();
        if (!phases) return Refuse(LineOf(node), prefix + ".phase must be a table of legs, such as {front1 = 0.5}");
        for (const auto& [key, value] : *phases) {
            const std::string leg(key.str());
            if (!body_.Leg(leg)) return Refuse(LineOf(value), prefix + ".phase: no leg is called " + Quote(leg));
            const double phase = value.is_integer()         ? static_cast<double>(value.as_integer()->get())
                                 : value.is_floating_point() ? value.as_floating_point()->get()
                                                             : NAN;
            if (!(phase >= 0 && phase < 1)) {
                return Refuse(LineOf(value), prefix + ".phase." + leg + " must be a fraction from 0 to below 1");
            }
            gait.phase[leg] = phase;
        }
        return true;
    }

    const toml::table& root_;
    const TomlSource& source_;
    Body& body_;
    std::optional<TableRefusal> refusal_;
};

}  // namespace

bool ParseBodyText(const std::string& text, const std::string& path, Body& body, std::string& error) {
    toml::table root;
    TomlSource source;
    if (!ParseTomlText(text, path, root, source, error)) return false;
    Body read;
    if (std::optional<TableRefusal> refusal = BodyReader(root, source, read).Read()) {
        error = Located(path, refusal->line, refusal->what);
        return false;
    }
    body = read;
    return true;
}

bool ReadBodyFile(const std::string& path, Body& body, std::string& error) {
    std::string text;
    return ReadLegFileText(path, text, error, "body file") && ParseBodyText(text, path, body, error);
}
