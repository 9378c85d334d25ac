// The commands that put a pose on the servos: SSC-32 group moves, Maestro
// targets, bus servos' goals; and the boards' answers checked.
#include "controller/commands.h"

#include <algorithm>

namespace {

constexpr unsigned char kCompactSetTarget = 0x84;
constexpr unsigned char kCompactGetErrors = 0xA1;
constexpr unsigned char kPololuStart = 0xAA;
// Bits 0..8 of the two answer bytes; an answer with any higher bit set is rejected by
// ReadProbeAnswer.
constexpr int kMaestroErrorBits = 0x01FF;
// The Pololu protocol's command bytes are the compact ones with the top bit
// cleared.
constexpr unsigned char kPololuSetTarget = kCompactSetTarget & 0x7F;
constexpr unsigned char kPololuGetErrors = kCompactGetErrors & 0x7F;

void AppendByte(std::string& bytes, int value) {
    bytes += static_cast<char>(static_cast<unsigned char>(value));
}

}  // namespace

// Joints that Driven rejects are left out, so the list may be shorter than kJointCount; it keeps
// joint order.
std::vector<ServoValue> ChannelPulses(const LegDescription& leg, const LegPose& pose) {
    const std::array<int, kJointCount> angles = JointDegrees(pose);
    std::vector<ServoValue> pulses;
    for (int j = 0; j < kJointCount; ++j) {
        const std::optional<ServoSetting>& servo = leg.servos[j];
        if (!Driven(servo)) continue;
        pulses.push_back({*servo->address, ServoFor(*servo, angles[j]).value});
    }
    return pulses;
}

// For example, pulses {0, 1500} and {3, 1200} with moveMs 500 give "#0P1500#3P1200T500\r"; a
// moveMs of 0 or less leaves out the T.
std::string Ssc32GroupMove(const std::vector<ServoValue>& pulses, int moveMs) {
    std::string text;
    for (const ServoValue& pulse : pulses) {
        text += "#" + std::to_string(pulse.address) + "P" + std::to_string(pulse.value);
    }
    if (moveMs > 0) text += "T" + std::to_string(moveMs);
    return text + "\r";
}

std::string MaestroSetTargets(const std::vector<ServoValue>& pulses, std::optional<int> device) {
    std::string bytes;
    for (const ServoValue& pulse : pulses) {
        // The target travels as two 7-bit halves of quarter microseconds.
        const int quarters = 4 * pulse.value;
        // With a device number, the Pololu form (start byte, device, command with its top bit
        // cleared) names one board on a shared line; without one, the compact form is sent.
        if (device) {
            AppendByte(bytes, kPololuStart);
            AppendByte(bytes, *device);
            AppendByte(bytes, kPololuSetTarget);
        } else {
            AppendByte(bytes, kCompactSetTarget);
        }
        AppendByte(bytes, pulse.address);
        // For example, 1500 µs is 6000 quarters: the low byte is 6000 & 0x7F = 112 and the high
        // byte is 6000 >> 7 = 46.
        AppendByte(bytes, quarters & 0x7F);
        AppendByte(bytes, (quarters >> 7) & 0x7F);
    }
    return bytes;
}

// SSC-32 and Maestro take the pulses as they are. Every other protocol goes to the bus, where each
// address becomes a servo id and each value becomes its goal.
std::string ValuesCommand(const ControllerSettings& settings, const std::vector<ServoValue>& pulses) {
    if (settings.protocol == Protocol::Ssc32) return Ssc32GroupMove(pulses, settings.moveMs);
    if (settings.protocol == Protocol::Maestro) return MaestroSetTargets(pulses, settings.device);
    std::vector<ServoGoal> goals;
    for (const ServoValue& pulse : pulses) goals.push_back({pulse.address, pulse.value});
    return BusGoals(BusProtocolOf(settings.protocol), goals, settings.moveMs);
}

std::string CommandFor(const ControllerSettings& settings, const LegDescription& leg, const LegPose& pose) {
    return ValuesCommand(settings, ChannelPulses(leg, pose));
}

std::string ProbeCommand(const ControllerSettings& settings) {
    // Both probes are answered with a fixed length, which ProbeAnswerLength gives: one byte for
    // the SSC-32, two error bytes for the Maestro.
    if (settings.protocol == Protocol::Ssc32) return "Q\r";
    std::string bytes;
    if (settings.device) {
        AppendByte(bytes, kPololuStart);
        AppendByte(bytes, *settings.device);
        AppendByte(bytes, kPololuGetErrors);
    } else {
        AppendByte(bytes, kCompactGetErrors);
    }
    return bytes;
}

size_t ProbeAnswerLength(const ControllerSettings& settings) {
    return settings.protocol == Protocol::Ssc32 ? 1 : 2;
}

bool ReadProbeAnswer(const ControllerSettings& settings, const std::string& answer, int& errors, bool& moving) {
    errors = 0;
    moving = false;
    if (answer.size() != ProbeAnswerLength(settings)) return false;
    if (settings.protocol == Protocol::Ssc32) {
        // A '+' sets moving and a '.' leaves it false; any other byte makes the answer invalid.
        moving = answer[0] == '+';
        return answer[0] == '.' || answer[0] == '+';
    }
    // Error bits 0..7 first, then 8..15; the Maestro defines bits 0..8
    // (serial signal, overrun, buffer full, CRC, protocol, timeout and the
    // three script errors).
    const int bits = static_cast<unsigned char>(answer[0]) | static_cast<unsigned char>(answer[1]) << 8;
    // On rejection, errors stays 0 as set above.
    if (bits & ~kMaestroErrorBits) return false;
    errors = bits;
    return true;
}

// Takes away the line's echo. If received begins with sent, the rest is returned, so sent "Q\r"
// and received "Q\r." give ".". If received is the beginning of sent, the echo is still arriving
// and nothing is returned. Otherwise the line does not echo, and received comes back whole.
std::string ProbeReply(const std::string& sent, const std::string& received) {
    if (received.compare(0, sent.size(), sent) == 0) return received.substr(std::min(sent.size(), received.size()));
    if (sent.compare(0, received.size(), received) == 0) return "";
    return received;
}

// Each byte becomes two uppercase hex digits, separated by spaces, so the bytes 0x01 0xAB give "01
// AB".
std::string HexPairs(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (char c : bytes) {
        unsigned char u = static_cast<unsigned char>(c);
        if (!text.empty()) text += ' ';
        text += digits[u >> 4];
        text += digits[u & 0x0F];
    }
    return text;
}
