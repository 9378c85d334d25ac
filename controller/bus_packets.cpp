// The bus protocols' packets, each asked of its protocol's dialect.
#include "controller/bus_packets.h"

#include "controller/bus_dialects.h"

// Each protocol-level function here looks up the dialect for its BusProtocol through DialectOf and
// passes the call on to it, so each protocol's bytes are made and read only in its dialect.
// DialectOf maps the three enum values to their dialects, and any other value falls back to the
// lx16a dialect.
const BusDialect& DialectOf(BusProtocol protocol) {
    switch (protocol) {
    case BusProtocol::Lx16a: return Lx16aDialect();
    case BusProtocol::Dynamixel2: return Dynamixel2Dialect();
    case BusProtocol::Sts: return StsDialect();
    }
    return Lx16aDialect();
}

std::string BusGoals(BusProtocol protocol, const std::vector<ServoGoal>& goals, int timeMs) {
    return DialectOf(protocol).Goals(goals, timeMs);
}

std::string BusPositionRead(BusProtocol protocol, int id) { return DialectOf(protocol).PositionRead(id); }

std::string BusTorqueAll(BusProtocol protocol, const std::vector<int>& ids, bool on) {
    return DialectOf(protocol).TorqueAll(ids, on);
}

std::string BusPing(BusProtocol protocol, int id) { return DialectOf(protocol).Ping(id); }

std::string ReplyFailure(BusProtocol protocol, const BusReply& reply) { return DialectOf(protocol).Failure(reply); }

bool ReplyPosition(BusProtocol protocol, const BusReply& reply, int& position) {
    const BusDialect& dialect = DialectOf(protocol);
    // The failure check comes first and short-circuits, so a status reporting an error yields
    // false and leaves position untouched.
    return dialect.Failure(reply).empty() && dialect.Position(reply, position);
}

bool ReplyAnswersPing(BusProtocol protocol, const BusReply& reply) { return DialectOf(protocol).AnswersPing(reply); }

int ReplyModel(BusProtocol protocol, const BusReply& reply) { return DialectOf(protocol).Model(reply); }
