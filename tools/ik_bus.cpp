#include "tools/ik_bus.h"

#include <chrono>
#include <cstdio>
#include <functional>

#include "controller/serial_port.h"
#include "text/number_text.h"
#include "text/quote.h"
#include "tools/exit_status.h"
#include "tools/ik_port.h"

namespace {

// Long enough for a servo's reply behind a USB adapter's latency timer.
constexpr int kBusAnswerMs = 100;

// Sends request and waits for a reply from id that accepts() takes; false
// when none came in time. The echo of the request, if the adapter gives
// one, is passed over; so are replies that are not the one asked for.
bool Exchange(SerialPort& port, BusProtocol protocol, const std::string& request, int id,
              const std::function<bool(const BusReply&)>& accepts, BusReply& reply, std::string& error) {
    port.DiscardInput();
    if (!SendAll(port, request, error)) return false;
    BusReader reader(protocol);
    reader.Sent(request);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusAnswerMs);
    while (std::chrono::steady_clock::now() < end) {
        char buffer[64];
        const long got = port.Read(buffer, sizeof buffer, error);
        if (got < 0) return false;
        reader.Feed(std::string(buffer, static_cast<size_t>(got)));
        while (reader.Next(reply)) {
            if (reply.id == id && accepts(reply)) return true;
        }
        if (got == 0) Pause();
    }
    return false;
}

// Opens the settings' port, or says why not on standard error.
bool OpenPort(SerialPort& port, const ControllerSettings& settings) {
    std::string error;
    if (port.Open(settings.port, settings.baud, error)) return true;
    std::fprintf(stderr, "tavrin-ik: %s\n", error.c_str());
    return false;
}

}  // namespace

int BusRead(const LegSetup& setup, const ControllerSettings& settings) {
    SerialPort port;
    if (!OpenPort(port, settings)) return kUsageError;
    std::string error;
    const BusProtocol protocol = BusProtocolOf(settings.protocol);
    std::array<double, kJointCount> degrees{};
    int answered = 0;
    bool every = true;
    std::string line = "{";
    for (int j = 0; j < kJointCount; ++j) {
        const std::optional<ServoSetting>& servo = setup.leg.servos[j];
        line += std::string(j ? "," : "") + "\"" + JointName(static_cast<Joint>(j)) + "\":";
        BusReply reply;
        int position = 0;
        // A reply that says the read failed ends the wait as well, and
        // gives no position.
        const bool got = servo && servo->channel &&
                         Exchange(port, protocol, BusPositionRead(protocol, *servo->channel), *servo->channel,
                                  [&](const BusReply& r) {
                                      return ReplyPosition(protocol, r, position) ||
                                             !ReplyFailure(protocol, r).empty();
                                  },
                                  reply, error);
        if (!error.empty()) return PortFailed(settings.port, error);
        const std::string failure = got ? ReplyFailure(protocol, reply) : std::string();
        if (!failure.empty()) {
            std::fprintf(stderr, "tavrin-ik: the %s's servo (id %d) answered %s: no position\n",
                         JointName(static_cast<Joint>(j)), *servo->channel, failure.c_str());
        }
        if (!got || !failure.empty()) {
            every = false;
            line += "null";
            continue;
        }
        ++answered;
        const double servoDegrees = ServoDegreesAt(*servo, position);
        degrees[j] = JointAngleAt(*servo, servoDegrees);
        line += "{\"id\":" + std::to_string(*servo->channel) + ",\"position\":" + std::to_string(position) +
                ",\"servoDeg\":" + DoubleText(servoDegrees) + ",\"deg\":" + DoubleText(degrees[j]) + "}";
    }
    line += ",\"foot\":";
    if (every) {
        const D3DXVECTOR3 foot = PositionsAt(setup.leg, degrees).foot;
        line += "[" + FloatText(foot.x) + "," + FloatText(foot.y) + "," + FloatText(foot.z) + "]";
    } else {
        line += "null";
    }
    std::fputs((line + "}\n").c_str(), stdout);
    return answered > 0 ? 0 : kNotDone;
}

int BusProbe(const LegSetup& setup, const ControllerSettings& settings) {
    SerialPort port;
    if (!OpenPort(port, settings)) return kUsageError;
    std::string error;
    const BusProtocol protocol = BusProtocolOf(settings.protocol);
    std::string answering, silent;
    for (int j = 0; j < kJointCount; ++j) {
        const std::optional<ServoSetting>& servo = setup.leg.servos[j];
        if (!servo || !servo->channel) continue;
        const int id = *servo->channel;
        BusReply reply;
        const bool got = Exchange(port, protocol, BusPing(protocol, id), id,
                                  [&](const BusReply& r) { return ReplyAnswersPing(protocol, r); }, reply, error);
        if (!error.empty()) return PortFailed(settings.port, error);
        std::string entry = "{\"joint\":\"" + std::string(JointName(static_cast<Joint>(j))) + "\",\"id\":" +
                            std::to_string(id);
        const int model = got ? ReplyModel(protocol, reply) : -1;
        if (model >= 0) entry += ",\"model\":" + std::to_string(model);
        entry += "}";
        std::string& list = got ? answering : silent;
        list += (list.empty() ? "" : ",") + entry;
    }
    std::printf("{\"answered\":[%s],\"silent\":[%s]}\n", answering.c_str(), silent.c_str());
    return answering.empty() ? kNotDone : 0;
}
