// The CRC-16 table of the polynomial 0x1021, most significant bit first.
// Users start a check value at 0xFFFF and take each byte b as
// value = table[(value >> 8) ^ b] ^ (value << 8), kept to 16 bits.
#pragma once

#include <array>
#include <cstdint>

extern const std::array<uint16_t, 256> QoCrc16Table;
