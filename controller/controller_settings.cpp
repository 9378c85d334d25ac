// The protocols' facts as the rest of the tool asks for them, read off
// their table.
#include "controller/controller_settings.h"

// Each function looks the protocol up with TraitsOf and hands back one field of its traits, or
// walks the Protocols() list to match a name, build a list of names, or test and list baud rates.
// No function keeps state, so they may be called in any order.
const char* ProtocolName(Protocol protocol) { return TraitsOf(protocol).name; }

// The first entry whose name matches exactly wins, and protocol is left untouched when none does.
bool ProtocolNamed(const std::string& name, Protocol& protocol) {
    for (const ProtocolTraits& traits : Protocols()) {
        if (name == traits.name) {
            protocol = traits.protocol;
            return true;
        }
    }
    return false;
}

std::string ProtocolNames() {
    std::string names;
    const size_t count = Protocols().size();
    for (size_t i = 0; i < count; ++i) {
        // For three names, i=1 adds ", " and i=2 (i+1 == count) adds " or ", giving "a", "b" or
        // "c"; a single name gets no separator.
        if (i > 0) names += i + 1 == count ? " or " : ", ";
        names += std::string("\"") + Protocols()[i].name + "\"";
    }
    return names;
}

bool IsBusProtocol(Protocol protocol) { return TraitsOf(protocol).bus.has_value(); }

// For a protocol whose traits hold no bus, value() throws std::bad_optional_access, so test
// IsBusProtocol first.
BusProtocol BusProtocolOf(Protocol protocol) { return TraitsOf(protocol).bus.value(); }

const std::vector<int>& BaudRatesOf(Protocol protocol) { return TraitsOf(protocol).baudRates; }

bool IsBaudRate(Protocol protocol, int baud) {
    for (int rate : BaudRatesOf(protocol)) {
        if (baud == rate) return true;
    }
    return false;
}

std::string BaudRateList(Protocol protocol) {
    std::string rates;
    // The comma goes in only once rates holds a number, so there is none in front; an empty list
    // gives an empty string.
    for (int rate : BaudRatesOf(protocol)) rates += (rates.empty() ? "" : ", ") + std::to_string(rate);
    return rates;
}

int DefaultBaud(Protocol protocol) { return TraitsOf(protocol).defaultBaud; }

int MaxChannel(Protocol protocol) { return TraitsOf(protocol).maxAddress; }

ValueLimits ValueLimitsOf(Protocol protocol) { return TraitsOf(protocol).values; }

ValueLimits DefaultPositions(Protocol protocol) { return TraitsOf(protocol).defaultPositions; }

const char* AddressKey(Protocol protocol) { return TraitsOf(protocol).addressKey; }

const char* UnitsKey(Protocol protocol) { return TraitsOf(protocol).valueKey; }

std::string UnitAfterValue(Protocol protocol) { return std::string(" ") + TraitsOf(protocol).unit; }
