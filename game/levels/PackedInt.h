// Whole numbers packed into short zero-free byte strings: a lead byte, then
// the value's non-zero bytes lowest first. The lead byte 15 stands for 0;
// otherwise its low four bits say which of the bytes 0 to 3 follow and its
// high four bits how many.
#pragma once

#include <cstdint>

// Appends the packed value to the zero-terminated text in buffer (capacity
// bytes in all) and terminates it again. The bytes added; 0 (the buffer
// unchanged) when they do not fit, the buffer is null or holds no
// terminator within its capacity.
int32_t PackedInt_Write(char* buffer, int32_t capacity, uint32_t value);

// A read position in a packed text: it stops at the text's terminator and
// at its end, whichever comes first.
struct PackedIntReader {
    const uint8_t* cursor;
    const uint8_t* end;
};
// The next value; the reader moves past it. Value bytes are taken as the
// lead byte's count says, never past a terminator or the end, and fill the
// bytes its mask names, lowest first. 0 at the terminator or the end (the
// reader then stays).
uint32_t PackedInt_Read(PackedIntReader* reader);
