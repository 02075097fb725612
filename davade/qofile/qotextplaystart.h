// The text layer's play-start values: a value that a reset returns to 0,
// three marks that stand at -1 while none is set, and the 36-word records,
// one per player slot. The start screens reset them as a play begins, the
// values alone (the short form) or the records too. Main thread only.
#pragma once

#include <cstdint>

constexpr int32_t kTextPlayStartMarks = 3;
constexpr int32_t kTextPlayStartRecords = 4;
constexpr int32_t kTextPlayStartRecordWords = 36;

struct TextPlayStart {
    int32_t value;
    int32_t marks[kTextPlayStartMarks];
    int32_t records[kTextPlayStartRecords][kTextPlayStartRecordWords];
};
extern TextPlayStart Text_PlayStart;

// Non-zero shortForm: the value becomes 0 and the three marks -1. Zero:
// the same, and every word of the records is cleared.
void Text_ResetPlayStart(int32_t shortForm);

// Back to the start values (those of a long reset).
void TextPlayStartResetForTests();
