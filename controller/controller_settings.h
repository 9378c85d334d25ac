// Where the leg's servo controller is and how it is spoken to, as the leg
// file's [controller] section gives it, and the limits of each protocol.
// ssc32 and maestro are PWM boards with channels and pulse widths; lx16a,
// dynamixel2 and sts are serial bus servos with ids and their own position
// units, which also answer with where they stand.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "controller/bus_packets.h"

enum class Protocol { Ssc32, Maestro, Lx16a, Dynamixel2, Sts };

struct ControllerSettings {
    Protocol protocol = Protocol::Ssc32;
    std::string port;             // a device path, or COMn on Windows
    int baud = 9600;
    int moveMs = 100;             // ssc32: the T of each group move; 0 sends none;
                                  // lx16a: each move's time
    std::optional<int> device;    // maestro: the Pololu protocol's device number
};

// "ssc32", "maestro", "lx16a", "dynamixel2" or "sts", as the leg file and
// the window's title name them.
const char* ProtocolName(Protocol protocol);

// The protocol a leg file names, or false for a name that is none.
bool ProtocolNamed(const std::string& name, Protocol& protocol);
// Every name, quoted and separated for a message: "\"ssc32\", ... or \"sts\"".
std::string ProtocolNames();

bool IsBusProtocol(Protocol protocol);
// The packets' protocol of a bus protocol.
BusProtocol BusProtocolOf(Protocol protocol);

// The baud rates a port may be opened at for the protocol, lowest first:
// the PWM boards' jumpers, and the rates each bus servo maker lists.
const std::vector<int>& BaudRatesOf(Protocol protocol);
bool IsBaudRate(Protocol protocol, int baud);
// "9600, 19200, ..." for a message.
std::string BaudRateList(Protocol protocol);
// The rate the servos or board come set to.
int DefaultBaud(Protocol protocol);

constexpr int kMaxMoveMs = 65535;
constexpr int kMaxLx16aMoveMs = 30000;
constexpr int kMaxMaestroDevice = 127;

// The highest channel number (the SSC-32 has 32, the largest Maestro 24),
// or for bus servos the highest id a servo may have (254 is every
// protocol's broadcast; DYNAMIXEL also keeps 253, a byte of its header).
int MaxChannel(Protocol protocol);

// What the controller takes for a servo: the SSC-32's documented pulses of
// 500..2500 us; the Maestro's targets, 14 bits of quarter microseconds, of
// which 4 * 4095 is the last whole microsecond; a bus servo's positions in
// its own units (lx16a 0..1000 over 240 degrees, the others 0..4095 over a
// turn).
struct PulseLimits {
    int min;
    int max;
};
PulseLimits PulseLimitsOf(Protocol protocol);

// A bus servo's positions at 0 and 180 servo degrees when the leg file
// gives none: 90 degrees at the middle of its range.
PulseLimits DefaultPositions(Protocol protocol);

// "channel" or "id", and "pulse" or "position", as the leg file calls them.
const char* AddressKey(Protocol protocol);
const char* UnitsKey(Protocol protocol);
