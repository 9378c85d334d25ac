#include "controller/controller_settings.h"

namespace {

constexpr Protocol kProtocols[] = {Protocol::Ssc32, Protocol::Maestro, Protocol::Lx16a, Protocol::Dynamixel2,
                                   Protocol::Sts};

}  // namespace

const char* ProtocolName(Protocol protocol) {
    switch (protocol) {
    case Protocol::Ssc32: return "ssc32";
    case Protocol::Maestro: return "maestro";
    case Protocol::Lx16a: return "lx16a";
    case Protocol::Dynamixel2: return "dynamixel2";
    case Protocol::Sts: return "sts";
    }
    return "?";
}

bool ProtocolNamed(const std::string& name, Protocol& protocol) {
    for (Protocol p : kProtocols) {
        if (name == ProtocolName(p)) {
            protocol = p;
            return true;
        }
    }
    return false;
}

std::string ProtocolNames() {
    std::string names;
    const size_t count = std::size(kProtocols);
    for (size_t i = 0; i < count; ++i) {
        if (i > 0) names += i + 1 == count ? " or " : ", ";
        names += std::string("\"") + ProtocolName(kProtocols[i]) + "\"";
    }
    return names;
}

bool IsBusProtocol(Protocol protocol) { return protocol != Protocol::Ssc32 && protocol != Protocol::Maestro; }

BusProtocol BusProtocolOf(Protocol protocol) {
    if (protocol == Protocol::Dynamixel2) return BusProtocol::Dynamixel2;
    if (protocol == Protocol::Sts) return BusProtocol::Sts;
    return BusProtocol::Lx16a;
}

const std::vector<int>& BaudRatesOf(Protocol protocol) {
    static const std::vector<int> boards{9600, 19200, 38400, 57600, 115200};
    // Hiwonder's protocol sheet names one rate.
    static const std::vector<int> lx16a{115200};
    // The X series' Baud Rate (8) values 0..7.
    static const std::vector<int> dynamixel2{9600, 57600, 115200, 1000000, 2000000, 3000000, 4000000, 4500000};
    // The STS memory table's baud codes 7..0.
    static const std::vector<int> sts{38400, 57600, 76800, 115200, 128000, 250000, 500000, 1000000};
    switch (protocol) {
    case Protocol::Lx16a: return lx16a;
    case Protocol::Dynamixel2: return dynamixel2;
    case Protocol::Sts: return sts;
    default: return boards;
    }
}

bool IsBaudRate(Protocol protocol, int baud) {
    for (int rate : BaudRatesOf(protocol)) {
        if (baud == rate) return true;
    }
    return false;
}

std::string BaudRateList(Protocol protocol) {
    std::string rates;
    for (int rate : BaudRatesOf(protocol)) rates += (rates.empty() ? "" : ", ") + std::to_string(rate);
    return rates;
}

int DefaultBaud(Protocol protocol) {
    switch (protocol) {
    case Protocol::Lx16a: return 115200;
    case Protocol::Dynamixel2: return 57600;
    case Protocol::Sts: return 1000000;
    default: return 9600;
    }
}

int MaxChannel(Protocol protocol) {
    switch (protocol) {
    case Protocol::Ssc32: return 31;
    case Protocol::Maestro: return 23;
    case Protocol::Dynamixel2: return 252;
    default: return 253;
    }
}

PulseLimits PulseLimitsOf(Protocol protocol) {
    switch (protocol) {
    case Protocol::Ssc32: return {500, 2500};
    case Protocol::Lx16a: return {0, 1000};
    default: return {0, 4095};
    }
}

// 180 degrees are 750 of the lx16a's 1000 units over 240, and 2048 of the
// 4096 over 360 of the others.
PulseLimits DefaultPositions(Protocol protocol) {
    switch (protocol) {
    case Protocol::Lx16a: return {125, 875};
    case Protocol::Dynamixel2:
    case Protocol::Sts: return {1024, 3072};
    default: return {500, 2500};
    }
}

const char* AddressKey(Protocol protocol) { return IsBusProtocol(protocol) ? "id" : "channel"; }

const char* UnitsKey(Protocol protocol) { return IsBusProtocol(protocol) ? "position" : "pulse"; }
