/*
 * Packs a 32-bit value onto the end of a text as a lead byte and its non-zero bytes, and reads
 * such values back through a moving cursor.
 */
#include "game/levels/PackedInt.h"

// A non-zero value has a byte count of at least 1 in the high four bits, so its lead byte is 16 or
// more and cannot collide with this one.
constexpr uint8_t kPackedIntZero = 15;

int32_t PackedInt_Write(char* buffer, int32_t capacity, uint32_t value) {
    if (!buffer || capacity <= 0)
        return 0;
    int32_t length = 0;
    while (length < capacity && buffer[length])
        ++length;
    if (length >= capacity)
        return 0;
    uint8_t bytes[5];
    int32_t n = 1;
    if (value == 0) {
        bytes[0] = kPackedIntZero;
    } else {
        uint8_t mask = 0;
        for (int32_t i = 0; i < 4; ++i) {
            const uint8_t b = uint8_t(value >> (8 * i));
            if (b) {
                mask = uint8_t(mask | (1 << i));
                bytes[n++] = b;
            }
        }
        // The value 0x00010200 has bytes 1 and 2 set: mask 6, count 2, lead 0x26, then 0x02 and
        // 0x01.
        bytes[0] = uint8_t(((n - 1) << 4) | mask);
    }
    // The extra one is the new terminator.
    if (length + n + 1 > capacity)
        return 0;
    for (int32_t i = 0; i < n; ++i)
        buffer[length + i] = char(bytes[i]);
    buffer[length + n] = 0;
    return n;
}

uint32_t PackedInt_Read(PackedIntReader* reader) {
    if (!reader || !reader->cursor || reader->cursor >= reader->end || !*reader->cursor)
        return 0;
    const uint8_t lead = *reader->cursor++;
    if (lead == kPackedIntZero)
        return 0;
    const int32_t count = lead >> 4;
    uint32_t value = 0;
    int32_t bit = 0;
    for (int32_t taken = 0; taken < count; ++taken) {
        if (reader->cursor >= reader->end || !*reader->cursor)
            break;
        const uint8_t b = *reader->cursor++;
        while (bit < 4 && !(lead & (1 << bit)))
            ++bit;
        if (bit < 4)
            value |= uint32_t(b) << (8 * bit++);
    }
    return value;
}
