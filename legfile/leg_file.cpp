// Reading a leg file: every key checked, every mistake one line with file
// and line.
#include "legfile/leg_file.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <iterator>
#include <map>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <toml++/toml.h>

#include "legfile/leg_table.h"
#include "text/input_file.h"
#include "text/quote.h"

namespace {

constexpr int kMaxLength = 1000;
constexpr int kMaxPulse = 100000;  // microseconds: five servo periods
constexpr int kMaxPosition = 4095; // the widest bus servo's position units

// The longest key a message quotes.
constexpr size_t kShownKeyLength = 60;

std::string KindOf(const toml::node& node) {
    switch (node.type()) {
    case toml::node_type::integer: return "a whole number";
    case toml::node_type::floating_point: return "a fraction";
    case toml::node_type::string: return "a string";
    case toml::node_type::boolean: return "true or false";
    case toml::node_type::array: return "an array";
    case toml::node_type::table: return "a table";
    default: return "a date or time";
    }
}

int LineOf(const toml::node& node) {
    return static_cast<int>(node.source().begin.line);
}

// A string from the file for a message, in quotes: one line, cut short.
std::string QuotedValue(const std::string& text) {
    return "\"" + Printable(text, 40) + "\"";
}

}  // namespace

// Reads the leg keys of one layer of tables over what the layers before it
// read; one reader a leg.
class LegLayerReader {
public:
    LegLayerReader(LegSetup& setup, const TomlSource& source, const LegTableRules& rules)
        : setup_(setup), leg_(setup.leg), source_(source), rules_(rules) {}

    // One layer of keys over what the layers before it read: a table's key
    // overrides a value, a servo's key that servo's value, one by one.
    std::optional<TableRefusal> Read(const toml::table& root) {
        for (int j = 0; j < kJointCount; ++j) {
            if (address_[j].line) inheritedAddress_[j] = address_[j];
            if (units_[j].line) inheritedUnits_[j] = units_[j];
            if (servoLines_[j]) inheritedServoLines_[j] = servoLines_[j];
            address_[j] = units_[j] = KeyLine{};
            servoLines_[j] = 0;
        }
        // The first joint names a table: it is read before the tables,
        // which the parser may hand over first.
        if (const toml::node* first = root.get("first")) First(*first);
        if (refusal_) return refusal_;
        for (const auto& [key, node] : root) {
            const std::string name(key.str());
            if (name == "upper") Length(node, name, leg_.upper);
            else if (name == "lower") Length(node, name, leg_.lower);
            else if (name == "coxa") WholeNumber(node, name, 0, kMaxLength, leg_.coxa);
            else if (name == "first" || rules_.otherKeys.count(name)) continue;
            else if (Joint j; JointNamed(name, leg_.first, j)) {
                if (j == kYawJoint) NoteFirstJointTable(node, "[" + name + "]");
                Range(node, name, leg_.ranges[j]);
            }
            else if (IsOtherFirstJoint(name)) Refuse(node, OtherFirstJoint("[" + name + "]"));
            else if (name == "servo") Servos(node);
            else if (name == "mass") Masses(node);
            else if (name == "controller") Controller(node);
            else Refuse(node, "unknown key '" + Shown(key) + "'");
            if (refusal_) return refusal_;
        }
        return refusal_;
    }

    // Once every layer is read: the checks of the leg as a whole.
    std::optional<TableRefusal> Finish() {
        if (!refusal_ && firstJointTable_.line && leg_.NameOf(kYawJoint) != firstJointTable_.name) {
            Refuse(firstJointTable_.line, OtherFirstJoint(firstJointTable_.table));
        }
        for (int j = 0; j < kJointCount && !refusal_; ++j) CheckServoSpan(static_cast<Joint>(j));
        if (!refusal_) CheckChannels();
        return refusal_;
    }

private:
    // A table of the first joint, named as the leg's first joint was when
    // it was read: a later layer's `first` must not rename it.
    void NoteFirstJointTable(const toml::node& node, const std::string& table) {
        firstJointTable_ = FirstJointTable{LineOf(node), leg_.NameOf(kYawJoint), table};
    }

    void First(const toml::node& node) {
        const auto* name = node.as_string();
        if (name && name->get() == "yaw") leg_.first = FirstJoint::kYaw;
        else if (name && name->get() == "roll") leg_.first = FirstJoint::kRoll;
        else Refuse(node, "first must be \"yaw\" or \"roll\", not " + (name ? QuotedValue(name->get()) : KindOf(node)));
    }

    // "yaw" in a roll leg, "roll" in a yaw leg.
    bool IsOtherFirstJoint(const std::string& name) const {
        const FirstJoint other = leg_.first == FirstJoint::kYaw ? FirstJoint::kRoll : FirstJoint::kYaw;
        return name == JointName(kYawJoint, other);
    }

    std::string OtherFirstJoint(const std::string& table) const {
        const FirstJoint other = leg_.first == FirstJoint::kYaw ? FirstJoint::kRoll : FirstJoint::kYaw;
        return table + " is for a leg whose first joint is " + JointName(kYawJoint, other) + ": this leg's is " +
               leg_.NameOf(kYawJoint) + (leg_.first == FirstJoint::kRoll ? " (first = \"roll\")" : " (say first = \"roll\")");
    }

    void Refuse(const toml::node& node, const std::string& what) {
        Refuse(LineOf(node), what);
    }

    void Refuse(int line, const std::string& what) {
        if (!refusal_) refusal_ = TableRefusal{line, what};
    }

    // A whole number within [low, high], or a refusal that says so.
    void WholeNumber(const toml::node& node, const std::string& name, long long low, long long high, int& out) {
        const auto* value = node.as_integer();
        if (!value || value->get() < low || value->get() > high) {
            std::string shown = value ? std::to_string(value->get()) : KindOf(node);
            Refuse(node, name + " must be a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
                             ", not " + shown);
            return;
        }
        out = static_cast<int>(value->get());
    }

    const toml::table* Table(const toml::node& node, const std::string& name) {
        const toml::table* table = node.as_table();
        if (!table) Refuse(node, name + " must be a table, such as [" + name + "]");
        return table;
    }

    void Length(const toml::node& node, const std::string& name, int& out) {
        WholeNumber(node, name, 1, kMaxLength, out);
    }

    void Range(const toml::node& node, const std::string& name, JointRange& range) {
        const toml::table* table = Table(node, name);
        if (!table) return;
        for (const auto& [key, value] : *table) {
            const std::string field(key.str());
            if (field == "min") WholeNumber(value, name + ".min", 0, 180, range.min);
            else if (field == "max") WholeNumber(value, name + ".max", 0, 180, range.max);
            else Refuse(value, "unknown key '" + name + "." + Shown(key) + "'");
            if (refusal_) return;
        }
        if (range.min > range.max) {
            Refuse(node, name + ".min (" + std::to_string(range.min) + ") is above " + name + ".max (" +
                             std::to_string(range.max) + ")");
        }
    }

    void Servos(const toml::node& node) {
        const toml::table* table = Table(node, "servo");
        if (!table) return;
        for (const auto& [key, value] : *table) {
            const std::string name = "servo." + std::string(key.str());
            Joint j;
            if (IsOtherFirstJoint(std::string(key.str()))) {
                Refuse(value, OtherFirstJoint("[" + name + "]"));
                return;
            }
            if (!JointNamed(std::string(key.str()), leg_.first, j)) {
                Refuse(value, "unknown key 'servo." + Shown(key) + "'");
                return;
            }
            servoLines_[j] = LineOf(value);
            if (j == kYawJoint) NoteFirstJointTable(value, "[" + name + "]");
            ServoSetting servo = leg_.servos[j] ? *leg_.servos[j] : ServoSetting{};
            Servo(value, name, servo);
            if (refusal_) return;
            // A servo's ratings alone describe no servo to drive.
            if (leg_.servos[j] || HasServoKeys(value)) leg_.servos[j] = servo;
        }
    }

    static bool HasServoKeys(const toml::node& node) {
        const toml::table* table = node.as_table();
        if (!table) return false;
        for (const auto& [key, value] : *table) {
            if (key.str() != "effort" && key.str() != "velocity") return true;
        }
        return table->empty();
    }

    void Servo(const toml::node& node, const std::string& name, ServoSetting& servo) {
        const toml::table* table = Table(node, name);
        if (!table) return;
        const Joint j = JointOf(name);
        for (const auto& [key, value] : *table) {
            const std::string field(key.str());
            const std::string full = name + "." + field;
            if (field == "invert") {
                const auto* flag = value.as_boolean();
                if (flag) servo.invert = flag->get();
                else Refuse(value, full + " must be true or false");
            } else if (field == "offset") {
                WholeNumber(value, full, -180, 180, servo.offset);
            } else if (field == "pulse" || field == "position") {
                if (units_[j].line) {
                    Refuse(value, full + " and " + name + "." + units_[j].key + " say the same twice: give one");
                } else {
                    Units(value, full, field == "pulse", servo);
                    units_[j] = {LineOf(value), field};
                }
            } else if (field == "effort" || field == "velocity") {
                // N·m and rad/s: far beyond any servo a leg file describes.
                const double amount = Positive(value, full, 1000);
                if (!refusal_) (field == "effort" ? leg_.efforts : leg_.velocities)[j] = amount;
            } else if (field == "channel" || field == "id") {
                // The widest range of any controller; the one named in
                // [controller] narrows it once the whole file is read.
                if (address_[j].line) {
                    Refuse(value, full + " and " + name + "." + address_[j].key + " say the same twice: give one");
                } else {
                    int number = 0;
                    WholeNumber(value, full, 0, field == "id" ? MaxChannel(Protocol::Lx16a) : MaxChannel(Protocol::Ssc32),
                                number);
                    servo.address = number;
                    address_[j] = {LineOf(value), field};
                }
            } else {
                Refuse(value, "unknown key '" + name + "." + Shown(key) + "'");
            }
            if (refusal_) return;
        }
    }

    // A pulse width pair in microseconds, or a bus servo's position pair in
    // its own units, at 0 and 180 servo degrees.
    void Units(const toml::node& node, const std::string& name, bool pulse, ServoSetting& servo) {
        const int most = pulse ? kMaxPulse : kMaxPosition;
        const std::string what = pulse ? name + " must be two whole numbers of microseconds from 0 to " +
                                             std::to_string(most) + ", such as [500, 2500]"
                                       : name + " must be two whole numbers of the servo's position units from 0 to " +
                                             std::to_string(most) + ", such as [1024, 3072]";
        const toml::array* pair = node.as_array();
        if (!pair || pair->size() != 2 || !(*pair)[0].as_integer() || !(*pair)[1].as_integer()) {
            Refuse(node, what);
            return;
        }
        long long p0 = (*pair)[0].as_integer()->get(), p1 = (*pair)[1].as_integer()->get();
        if (p0 < 0 || p0 > most || p1 < 0 || p1 > most) {
            Refuse(node, what);
            return;
        }
        if (p0 == p1) {
            Refuse(node, name + " [" + std::to_string(p0) + ", " + std::to_string(p1) + "] has no width: every angle would be the same " +
                             (pulse ? "pulse" : "position"));
            return;
        }
        servo.valueAtZero = static_cast<int>(p0);
        servo.valueAtFull = static_cast<int>(p1);
    }

    Joint JointOf(const std::string& servoName) const {
        Joint j = kYawJoint;
        JointNamed(servoName.substr(servoName.find('.') + 1), leg_.first, j);
        return j;
    }

    // A number above 0 and at most limit, whole or not.
    double Positive(const toml::node& node, const std::string& name, double limit) {
        const double value = node.is_integer()         ? static_cast<double>(node.as_integer()->get())
                             : node.is_floating_point() ? node.as_floating_point()->get()
                                                        : NAN;
        if (!(value > 0 && value <= limit)) {
            Refuse(node, name + " must be a number above 0 and at most " + std::to_string(static_cast<int>(limit)));
        }
        return value;
    }

    void Masses(const toml::node& node) {
        const toml::table* table = Table(node, "mass");
        if (!table) return;
        const char* const segments[3] = {"coxa", "upper", "lower"};
        for (const auto& [key, value] : *table) {
            const std::string field(key.str());
            const auto* at = std::find(std::begin(segments), std::end(segments), field);
            if (at == std::end(segments)) return Refuse(value, "unknown key 'mass." + Shown(key) + "'");
            const double kg = Positive(value, "mass." + field, 1000);
            if (refusal_) return;
            leg_.masses[at - std::begin(segments)] = kg;
        }
    }

    void Controller(const toml::node& node) {
        const toml::table* table = Table(node, "controller");
        if (!table) return;
        controllerLine_ = LineOf(node);
        ControllerSettings settings;
        const toml::node* protocol = nullptr;
        const toml::node* moveMs = nullptr;
        const toml::node* device = nullptr;
        // The rates and the longest move depend on the protocol, which the
        // keys' order may put after them: it is looked at first (a bad one
        // is refused below).
        Protocol named = Protocol::Ssc32;
        if (const toml::node* name = table->get("protocol"); name && name->as_string()) {
            ProtocolNamed(name->as_string()->get(), named);
        }
        settings.baud = DefaultBaud(named);
        for (const auto& [key, value] : *table) {
            const std::string field(key.str());
            const std::string full = "controller." + field;
            if (field == "protocol") {
                protocol = &value;
                const auto* name = value.as_string();
                if (!name || !ProtocolNamed(name->get(), settings.protocol)) {
                    Refuse(value, full + " must be " + ProtocolNames() + ", not " +
                                      (name ? QuotedValue(name->get()) : KindOf(value)));
                }
            } else if (field == "port") {
                const auto* port = value.as_string();
                if (port && !port->get().empty()) settings.port = port->get();
                else Refuse(value, full + " must be the port's name in quotes, such as \"/dev/ttyUSB0\" or \"COM3\"");
            } else if (field == "baud") {
                Baud(value, full, named, settings.baud);
            } else if (field == "move_ms") {
                moveMs = &value;
                WholeNumber(value, full, 0, named == Protocol::Lx16a ? kMaxLx16aMoveMs : kMaxMoveMs, settings.moveMs);
            } else if (field == "device") {
                device = &value;
                int number = 0;
                WholeNumber(value, full, 0, kMaxMaestroDevice, number);
                settings.device = number;
            } else {
                Refuse(value, "unknown key 'controller." + Shown(key) + "'");
            }
            if (refusal_) return;
        }
        if (!protocol) return Refuse(node, "controller.protocol is missing: " + ProtocolNames());
        const char* name = ProtocolName(settings.protocol);
        if (device && settings.protocol != Protocol::Maestro) {
            return Refuse(*device, std::string("controller.device is for maestro only, not ") + name);
        }
        if (moveMs && settings.protocol != Protocol::Ssc32 && settings.protocol != Protocol::Lx16a) {
            return Refuse(*moveMs, std::string("controller.move_ms is for ssc32 and lx16a only, not ") + name);
        }
        setup_.controller = settings;
    }

    void Baud(const toml::node& node, const std::string& name, Protocol protocol, int& baud) {
        const auto* value = node.as_integer();
        if (value && value->get() >= 0 && value->get() <= BaudRatesOf(protocol).back() &&
            IsBaudRate(protocol, static_cast<int>(value->get()))) {
            baud = static_cast<int>(value->get());
            return;
        }
        const std::string rates = BaudRateList(protocol);
        const std::string list = rates.find(',') == std::string::npos ? " must be " + rates : " must be one of " + rates;
        Refuse(node, name + list + (IsBusProtocol(protocol) ? std::string(" for ") + ProtocolName(protocol) : "") +
                         ", not " + (value ? std::to_string(value->get()) : KindOf(node)));
    }

    // Each servo is addressed and measured as the controller's protocol
    // does it (channel and pulse for a board, id and position for a bus
    // servo, which take their maker's defaults when the file gives none);
    // an address the controller has, used once; units over the joint's
    // range that the controller takes; and a controller with at least one
    // servo to drive.
    void CheckChannels() {
        const std::optional<ControllerSettings>& controller = setup_.controller;
        bool anyChannel = false;
        for (int j = 0; j < kJointCount; ++j) {
            std::optional<ServoSetting>& servo = leg_.servos[j];
            if (!servo) continue;
            const std::string name = leg_.NameOf(static_cast<Joint>(j));
            if (controller) {
                CheckKeys(static_cast<Joint>(j), controller->protocol, *servo);
                if (refusal_) return;
            }
            if (!servo->address) continue;
            anyChannel = true;
            const int channel = *servo->address;
            const std::string key = AddressOf(j).key;
            for (int k = 0; k < j; ++k) {
                if (leg_.servos[k] && leg_.servos[k]->address == channel) {
                    return Refuse(AddressOf(j).line, "servo." + name + "." + key + " " + std::to_string(channel) +
                                                        " is servo." + leg_.NameOf(static_cast<Joint>(k)) + "'s " + key +
                                                        " already");
                }
            }
            if (!controller) continue;
            const char* protocol = ProtocolName(controller->protocol);
            if (channel > MaxChannel(controller->protocol)) {
                return Refuse(AddressOf(j).line, "servo." + name + "." + key + " must be a whole number from 0 to " +
                                                    std::to_string(MaxChannel(controller->protocol)) + " for " +
                                                    protocol + ", not " + std::to_string(channel));
            }
            // ServoFor is monotonic in the angle: the range's ends give
            // the extreme pulses.
            const JointRange& range = leg_.ranges[j];
            int a = ServoFor(*servo, range.min).value;
            int b = ServoFor(*servo, range.max).value;
            const ValueLimits limits = ValueLimitsOf(controller->protocol);
            if (std::min(a, b) < limits.min || std::max(a, b) > limits.max) {
                const bool bus = IsBusProtocol(controller->protocol);
                return Refuse(ServoLineOf(j), "servo." + name + (bus ? " positions " : " pulses ") +
                                                  std::to_string(std::min(a, b)) + ".." + std::to_string(std::max(a, b)) +
                                                  (bus ? " over " : " us over ") + name + " angles " +
                                                  std::to_string(range.min) + ".." + std::to_string(range.max) +
                                                  " are beyond " + protocol + "'s " + std::to_string(limits.min) +
                                                  ".." + std::to_string(limits.max));
            }
        }
        if (controller && !anyChannel && rules_.controllerNeedsServos) {
            Refuse(controllerLine_, std::string("[controller] has nothing to drive: no [servo.JOINT] has ") +
                                        (IsBusProtocol(controller->protocol) ? "an id" : "a channel"));
        }
    }

    // A board's servo has a channel and a pulse, a bus servo an id and a
    // position; a bus servo without one takes its maker's positions.
    void CheckKeys(Joint j, Protocol protocol, ServoSetting& servo) {
        const std::string name = "servo." + std::string(leg_.NameOf(j));
        const bool bus = IsBusProtocol(protocol);
        const char* kind = bus ? "ssc32 and maestro" : "bus servos (lx16a, dynamixel2, sts)";
        const std::string advice = std::string(", not ") + ProtocolName(protocol) + ": give " + name + "." +
                                   AddressKey(protocol) + " and " + name + "." + UnitsKey(protocol);
        if (AddressOf(j).line && AddressOf(j).key != AddressKey(protocol)) {
            return Refuse(AddressOf(j).line, name + "." + AddressOf(j).key + " is for " + kind + advice);
        }
        if (UnitsOf(j).line && UnitsOf(j).key != UnitsKey(protocol)) {
            return Refuse(UnitsOf(j).line, name + "." + UnitsOf(j).key + " is for " + kind + advice);
        }
        if (bus && !UnitsOf(j).line) {
            const ValueLimits positions = DefaultPositions(protocol);
            servo.valueAtZero = positions.min;
            servo.valueAtFull = positions.max;
        }
    }

    // Every angle the joint may take must give the servo 0..180 degrees.
    void CheckServoSpan(Joint j) {
        if (!leg_.servos[j]) return;
        JointRange span = ServoSpan(*leg_.servos[j], leg_.ranges[j]);
        if (span.min >= 0 && span.max <= 180) return;
        const JointRange& range = leg_.ranges[j];
        const std::string name = leg_.NameOf(j);
        refusal_ = TableRefusal{ServoLineOf(j), "servo." + name + " offset " + std::to_string(leg_.servos[j]->offset) +
                                               " takes " + name + " angles " + std::to_string(range.min) + ".." +
                                               std::to_string(range.max) + " to servo degrees " +
                                               std::to_string(span.min) + ".." + std::to_string(span.max) +
                                               ", beyond 0..180"};
    }

    // A key as the file writes it (quotes and all), or the key the parser
    // read where the file does not say.
    std::string Shown(const toml::key& key) const {
        std::string written = source_.Span(key.source());
        return Printable(written.empty() ? std::string_view(key.str()) : std::string_view(written), kShownKeyLength);
    }

    LegSetup& setup_;
    LegDescription& leg_;
    const TomlSource& source_;
    std::optional<TableRefusal> refusal_;
    const LegTableRules& rules_;
    struct FirstJointTable {
        int line = 0;
        std::string name;   // "yaw" or "roll", as read
        std::string table;  // "[yaw]", "[servo.yaw]", ...
    };
    FirstJointTable firstJointTable_;
    int servoLines_[kJointCount] = {};
    // Where a servo's channel or id, and its pulse or position, were given,
    // and under which key; line 0 where not.
    struct KeyLine {
        int line = 0;
        std::string key;
    };
    KeyLine address_[kJointCount];
    KeyLine units_[kJointCount];
    // What the layers before this one gave, where this one gives nothing.
    KeyLine inheritedAddress_[kJointCount];
    KeyLine inheritedUnits_[kJointCount];
    int inheritedServoLines_[kJointCount] = {};
    const KeyLine& AddressOf(int j) const { return address_[j].line ? address_[j] : inheritedAddress_[j]; }
    const KeyLine& UnitsOf(int j) const { return units_[j].line ? units_[j] : inheritedUnits_[j]; }
    int ServoLineOf(int j) const { return servoLines_[j] ? servoLines_[j] : inheritedServoLines_[j]; }
    int controllerLine_ = 0;
};

namespace {

// The parser's description of a syntax error, kept to one printable line:
// it may quote what it found, a line break or a control character included.
// Where it quotes a character that it got as '?', the file's own character
// is shown instead.
std::string OneLine(std::string_view description, const TomlSource& source, const toml::source_position& at) {
    std::string text(description);
    auto original = source.replaced.find({static_cast<int>(at.line), static_cast<int>(at.column)});
    size_t quoted = text.find("'?'");
    if (original != source.replaced.end() && quoted != std::string::npos) {
        text.replace(quoted + 1, 1, original->second);
    }
    return Printable(text, 160);
}

// The length of the UTF-8 sequence at text[i], or 0 when it is not one
// (a stray byte, an overlong form, a surrogate, beyond U+10FFFF).
size_t Utf8Length(const std::string& text, size_t i) {
    auto byte = [&](size_t k) { return k < text.size() ? static_cast<unsigned char>(text[k]) : 0u; };
    unsigned b0 = byte(i);
    size_t length = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC2 ? 2 : 0;
    if (length == 0 || b0 > 0xF4) return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    }
    unsigned b1 = byte(i + 1);
    if (b0 == 0xE0 && b1 < 0xA0) return 0;   // overlong
    if (b0 == 0xED && b1 >= 0xA0) return 0;  // a surrogate
    if (b0 == 0xF0 && b1 < 0x90) return 0;   // overlong
    if (b0 == 0xF4 && b1 >= 0x90) return 0;  // beyond U+10FFFF
    return length;
}

// The text as the TOML parser gets it: valid UTF-8 with each non-ASCII
// character turned into '?', and without a leading byte-order mark. A leg
// file has no use for them outside comments, where '?' reads the same, and
// the parser's own test of non-ASCII blanks is unsound for some characters
// (U+FC06..U+FEFE reach a point its code marks unreachable). A misplaced
// character is still refused, as an unexpected '?'.
std::optional<TableRefusal> ToAscii(const std::string& text, std::string& ascii, TomlSource& source) {
    size_t i = text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
    int line = 1, column = 1;
    ascii.clear();
    ascii.reserve(text.size());
    source.lines.assign(1, std::string());
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ascii += static_cast<char>(c);
            ++i;
            if (c == '\n') {
                ++line;
                column = 1;
                source.lines.emplace_back();
            } else {
                source.lines.back() += static_cast<char>(c);
                ++column;
            }
            continue;
        }
        size_t length = Utf8Length(text, i);
        if (length == 0) return TableRefusal{line, "not valid UTF-8 text"};
        ascii += '?';
        source.replaced[{line, column}] = text.substr(i, length);
        source.lines.back() += text.substr(i, length);
        ++column;
        i += length;
    }
    return std::nullopt;
}

}  // namespace

std::string Located(const std::string& path, int line, const std::string& what) {
    return path + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + what;
}

std::string TomlSource::Span(const toml::source_region& region) const {
    const int line = static_cast<int>(region.begin.line);
    if (line < 1 || line > static_cast<int>(lines.size()) || region.end.line != region.begin.line) return {};
    const std::string& text = lines[line - 1];
    // Columns count characters: walk the line's UTF-8 sequences.
    size_t begin = std::string::npos, end = text.size();
    int column = 1;
    for (size_t i = 0; i <= text.size(); ++column) {
        if (column == static_cast<int>(region.begin.column)) begin = i;
        if (column == static_cast<int>(region.end.column)) {
            end = i;
            break;
        }
        if (i == text.size()) break;
        unsigned char c = static_cast<unsigned char>(text[i]);
        i += c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    }
    if (begin == std::string::npos || begin > end) return {};
    return text.substr(begin, end - begin);
}

bool ParseTomlText(const std::string& text, const std::string& path, toml::table& root, TomlSource& source,
                   std::string& error) {
    std::string ascii;
    if (std::optional<TableRefusal> refusal = ToAscii(text, ascii, source)) {
        error = Located(path, refusal->line, refusal->what);
        return false;
    }
    try {
        root = toml::parse(ascii, path);
    } catch (const toml::parse_error& e) {
        error = Located(path, static_cast<int>(e.source().begin.line),
                        "not valid TOML: " + OneLine(e.description(), source, e.source().begin));
        return false;
    }
    return true;
}

LegTableReader::LegTableReader(LegSetup& setup, const TomlSource& source, const LegTableRules& rules)
    : reader_(std::make_unique<LegLayerReader>(setup, source, rules)) {}

LegTableReader::~LegTableReader() = default;

std::optional<TableRefusal> LegTableReader::Read(const toml::table& layer) { return reader_->Read(layer); }

std::optional<TableRefusal> LegTableReader::Finish() { return reader_->Finish(); }

bool ParseLegText(const std::string& text, const std::string& path, LegSetup& setup, std::string& error) {
    toml::table root;
    TomlSource source;
    if (!ParseTomlText(text, path, root, source, error)) return false;
    LegSetup read;
    const LegTableRules rules;
    LegTableReader reader(read, source, rules);
    std::optional<TableRefusal> refusal = reader.Read(root);
    if (!refusal) refusal = reader.Finish();
    if (refusal) {
        error = Located(path, refusal->line, refusal->what);
        return false;
    }
    setup = read;
    return true;
}

bool ParseLegText(const std::string& text, const std::string& path, LegDescription& leg, std::string& error) {
    LegSetup setup;
    if (!ParseLegText(text, path, setup, error)) return false;
    leg = setup.leg;
    return true;
}

bool ReadLegFile(const std::string& path, LegDescription& leg, std::string& error) {
    LegSetup setup;
    if (!ReadLegFile(path, setup, error)) return false;
    leg = setup.leg;
    return true;
}

bool ReadLegFileText(const std::string& path, std::string& text, std::string& error, const char* what) {
    const std::string kind = what;
    if (RefuseSpecialFile(path, what, error)) return false;
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) {
        error = path + ": cannot open the " + kind + ": " + std::strerror(errno);
        return false;
    }
    text.clear();
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        text.append(buffer, got);
        if (text.size() > static_cast<size_t>(kMaxLegFileBytes)) {
            error = path + ": too large for a " + kind + " (over " + std::to_string(kMaxLegFileBytes) + " bytes)";
            return false;
        }
    }
    if (std::ferror(file.get())) {
        error = path + ": cannot read the " + kind + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool ReadLegFile(const std::string& path, LegSetup& setup, std::string& error) {
    std::string text;
    return ReadLegFileText(path, text, error) && ParseLegText(text, path, setup, error);
}
