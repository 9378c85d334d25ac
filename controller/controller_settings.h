// Where the leg's servo controller is and how it is spoken to, as the leg
// file's [controller] section gives it, and the protocols' facts as the
// rest of the tool asks for them (all read off protocol_traits.h).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "controller/bus_packets.h"
#include "controller/protocol_traits.h"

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
// The packets' protocol of a bus protocol. A PWM board has none: asking
// for one is a fault of the caller, and throws.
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

// What the controller takes for a servo.
ValueLimits ValueLimitsOf(Protocol protocol);

// The positions at 0 and 180 servo degrees when the leg file gives none.
ValueLimits DefaultPositions(Protocol protocol);

// "channel" or "id", and "pulse" or "position", as the leg file calls them.
const char* AddressKey(Protocol protocol);
const char* UnitsKey(Protocol protocol);
// " \xb5s" or " units": a value's unit after its number, in the window.
std::string UnitAfterValue(Protocol protocol);
