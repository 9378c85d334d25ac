// Bus servos' bytes both ways, for each protocol: a solved pose to the
// packet that sends it, and a leg's three replies, behind the echoes of
// their requests, to the joint angles and the foot they give. Each is to
// stay well under 0.05 ms.
#include <benchmark/benchmark.h>

#include "controller/bus_packets.h"
#include "controller/commands.h"

namespace {

const Protocol kProtocols[] = {Protocol::Lx16a, Protocol::Dynamixel2, Protocol::Sts};

LegDescription BusLeg(Protocol protocol) {
    LegDescription leg;
    const ValueLimits positions = DefaultPositions(protocol);
    for (int j = 0; j < kJointCount; ++j) {
        leg.servos[j] = ServoSetting{j == kHipJoint, 0, positions.min, positions.max, j + 1};
    }
    return leg;
}

void BM_BusPoseToPacket(benchmark::State& state) {
    ControllerSettings settings;
    settings.protocol = kProtocols[state.range(0)];
    const LegDescription leg = BusLeg(settings.protocol);
    LegPose pose;
    pose.yawDeg = 90;
    pose.hipDeg = 120;
    int step = 0;
    for (auto _ : state) {
        pose.kneeDeg = 20 + step++ % 140;
        benchmark::DoNotOptimize(CommandFor(settings, leg, pose));
    }
    state.SetLabel(ProtocolName(settings.protocol));
}
BENCHMARK(BM_BusPoseToPacket)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// The replies as a servo of each protocol sends them, built by hand.
std::string Reply(BusProtocol protocol, int id, int position) {
    switch (protocol) {
    case BusProtocol::Lx16a: {
        std::string params = {static_cast<char>(position & 0xFF), static_cast<char>(position >> 8)};
        return Lx16aPacket(id, 28, params);
    }
    case BusProtocol::Dynamixel2: {
        std::string params = {0, static_cast<char>(position & 0xFF), static_cast<char>(position >> 8), 0, 0};
        return Dynamixel2Packet(id, 0x55, params);
    }
    case BusProtocol::Sts: {
        std::string params = {static_cast<char>(position & 0xFF), static_cast<char>(position >> 8)};
        return StsPacket(id, 0, params);
    }
    }
    return {};
}

void BM_BusRepliesToAngles(benchmark::State& state) {
    const Protocol protocol = kProtocols[state.range(0)];
    const BusProtocol bus = BusProtocolOf(protocol);
    const LegDescription leg = BusLeg(protocol);
    std::string wire;
    std::string requests[kJointCount];
    for (int j = 0; j < kJointCount; ++j) {
        requests[j] = BusPositionRead(bus, j + 1);
        wire += requests[j] + Reply(bus, j + 1, 500 + 10 * j);
    }
    BusReader reader(bus);
    for (auto _ : state) {
        std::array<double, kJointCount> degrees{};
        for (int j = 0; j < kJointCount; ++j) reader.Sent(requests[j]);
        reader.Feed(wire);
        BusReply reply;
        int j = 0;
        while (reader.Next(reply)) {
            int position = 0;
            if (j < kJointCount && ReplyPosition(bus, reply, position)) {
                const ServoSetting& servo = *leg.servos[j];
                degrees[j] = JointAngleAt(servo, ServoDegreesAt(servo, position));
                ++j;
            }
        }
        if (j != kJointCount) {
            state.SkipWithError("a reply was not read");
            break;
        }
        benchmark::DoNotOptimize(PositionsAt(leg, degrees).foot);
    }
    state.SetLabel(ProtocolName(protocol));
}
BENCHMARK(BM_BusRepliesToAngles)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace
