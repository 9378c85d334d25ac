// What the tool knows of each protocol it speaks, in one table: ssc32 and
// maestro are PWM boards with channels and pulse widths in microseconds;
// lx16a, dynamixel2 and sts are serial bus servos with ids and their own
// position units, which also answer with where they stand.
#pragma once

#include <optional>
#include <vector>

#include "controller/bus_dialect.h"

enum class Protocol { Ssc32, Maestro, Lx16a, Dynamixel2, Sts };

// The lowest and highest value a servo may be sent: a pulse in
// microseconds (the Maestro's targets are 14 bits of quarter microseconds,
// of which 4 * 4095 is the last whole one), or a bus servo's position
// (lx16a 0..1000 over 240 degrees, the others 0..4095 over a turn).
struct ValueLimits {
    int min;
    int max;
};

struct ProtocolTraits {
    Protocol protocol;
    const char* name;                // as the leg file and the title name it
    std::optional<BusProtocol> bus;  // the packets of bus servos; a board has none
    int defaultBaud;                 // what the servos or the board come set to
    std::vector<int> baudRates;      // the rates it may be opened at, lowest first
    // The highest channel, or the highest id a servo may have (254 is every
    // bus protocol's broadcast; DYNAMIXEL also keeps 253, a byte of its
    // header).
    int maxAddress;
    ValueLimits values;
    // A bus servo's positions at 0 and 180 servo degrees when the leg file
    // gives none: 90 degrees at the middle of its range.
    ValueLimits defaultPositions;
    const char* addressKey;  // "channel" or "id", as the leg file calls it
    const char* valueKey;    // "pulse" or "position"
    const char* unit;        // the value's unit, in the window's Latin-1 font
    bool syncWrite;          // every servo's goal in one command
    bool syncRead;
    const char* moveCommand;
    const char* torqueCommand;  // none where the board only stops its pulses
};

// Every protocol, in the order the leg file's message lists them.
const std::vector<ProtocolTraits>& Protocols();
const ProtocolTraits& TraitsOf(Protocol protocol);
