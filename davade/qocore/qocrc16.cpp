/*
 * Computes the table at compile time, so start-up code in other files can already use it.
 */
#include "davade/qocore/qocrc16.h"

namespace {

constexpr std::array<uint16_t, 256> QoCrc16Make() {
    std::array<uint16_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t crc = i << 8;
        for (int32_t bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
        // The cast drops bits shifted past 15: entry 1 ends as 0x11021 and is stored as 0x1021.
        table[i] = uint16_t(crc);
    }
    return table;
}

}  // namespace

constinit const std::array<uint16_t, 256> QoCrc16Table = QoCrc16Make();
