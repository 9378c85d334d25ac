// The bytes every bus protocol's packets are made of: little-endian words
// and the inverted-sum checksum that the lx16a and the sts share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

inline char Byte(int value) { return static_cast<char>(value & 0xFF); }
inline uint8_t At(const std::string& bytes, size_t i) { return static_cast<uint8_t>(bytes[i]); }

inline std::string Word16(int value) { return {Byte(value), Byte(value >> 8)}; }
inline std::string Word32(int value) {
    const uint32_t v = static_cast<uint32_t>(value);
    return {Byte(static_cast<int>(v)), Byte(static_cast<int>(v >> 8)), Byte(static_cast<int>(v >> 16)),
            Byte(static_cast<int>(v >> 24))};
}

// ~(sum) of bytes [from, to), low byte.
inline uint8_t InvertedSum(const std::string& bytes, size_t from, size_t to) {
    unsigned sum = 0;
    for (size_t i = from; i < to; ++i) sum += At(bytes, i);
    return static_cast<uint8_t>(~sum & 0xFF);
}

// "0x01": an error byte as the makers' manuals write it.
inline std::string HexByte(int value) {
    const char digits[] = "0123456789ABCDEF";
    return std::string("0x") + digits[(value >> 4) & 15] + digits[value & 15];
}

// Instructions that DYNAMIXEL 2.0 and the sts number alike.
constexpr int kPingInstruction = 0x01;
constexpr int kReadInstruction = 0x02;
constexpr int kWriteInstruction = 0x03;
constexpr int kSyncWriteInstruction = 0x83;
