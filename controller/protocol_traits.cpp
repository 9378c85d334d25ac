// The table of the protocols the tool speaks.
#include "controller/protocol_traits.h"

const std::vector<ProtocolTraits>& Protocols() {
    // The boards' jumpers; Hiwonder's protocol sheet names one rate; the X
    // series' Baud Rate (8) values 0..7; the STS memory table's baud codes
    // 7..0. 180 degrees are 750 of the lx16a's 1000 units over 240, and
    // 2048 of the 4096 over 360 of the others.
    static const std::vector<ProtocolTraits> table{
        {Protocol::Ssc32, "ssc32", std::nullopt, 9600, {9600, 19200, 38400, 57600, 115200}, 31, {500, 2500},
         {500, 2500}, "channel", "pulse", "\xb5s", true, false, "#N P.. T.. group move", nullptr},
        {Protocol::Maestro, "maestro", std::nullopt, 9600, {9600, 19200, 38400, 57600, 115200}, 23, {0, 4095},
         {500, 2500}, "channel", "pulse", "\xb5s", false, false, "Set Target (0x84) a channel", nullptr},
        {Protocol::Lx16a, "lx16a", BusProtocol::Lx16a, 115200, {115200}, 253, {0, 1000}, {125, 875}, "id",
         "position", "units", false, false, "SERVO_MOVE_TIME_WRITE (1)", "SERVO_LOAD_OR_UNLOAD_WRITE (31)"},
        {Protocol::Dynamixel2, "dynamixel2", BusProtocol::Dynamixel2, 57600,
         {9600, 57600, 115200, 1000000, 2000000, 3000000, 4000000, 4500000}, 252, {0, 4095}, {1024, 3072}, "id",
         "position", "units", true, true, "Sync Write of Goal Position (116)", "Sync Write of Torque Enable (64)"},
        {Protocol::Sts, "sts", BusProtocol::Sts, 1000000, {38400, 57600, 76800, 115200, 128000, 250000, 500000, 1000000},
         253, {0, 4095}, {1024, 3072}, "id", "position", "units", true, true, "Sync Write of the goal block (42)",
         "Sync Write of torque enable (40)"},
    };
    return table;
}

const ProtocolTraits& TraitsOf(Protocol protocol) {
    for (const ProtocolTraits& traits : Protocols()) {
        if (traits.protocol == protocol) return traits;
    }
    return Protocols().front();
}
