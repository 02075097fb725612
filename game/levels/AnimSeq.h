// A player for a fixed run of character animations, and the three angles
// of a matrix.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

// An entry of a run: the variable holding its animation id (null: none)
// and its flags.
struct AnimSequenceEntry {
    const int32_t* animId;
    uint8_t flags;
};
constexpr uint8_t kAnimSeqEntryNoTime = 0x1;  // the entry takes no time

// The run: its entries, the current index, the timer of the current entry
// and the state bits.
struct AnimSequence {
    const AnimSequenceEntry* entries;
    uint8_t count;
    int16_t index;
    float timer;
    uint8_t state;
};
enum : uint8_t {
    kAnimSeqTiming = 0x1,   // the current entry is finished
    kAnimSeqStarted = 0x2,  // the first entry has started
};

// Back to the first entry, not started, no time left.
void AnimSequence_Reset(AnimSequence* seq);
// A new run of `count` entries, reset.
void AnimSequence_Set(AnimSequence* seq, const AnimSequenceEntry* entries, int32_t count);
// One step: the timer runs down by the frame time; the first call starts the
// first entry; later calls move to the next entry once the current one has
// finished (a no-time entry, or one of no length, at the next call). An
// entry starts with the duration of its animation for the character type.
void AnimSequence_Update(AnimSequence* seq, int32_t charType, float frameTime);
// The current animation id; -1 when none or past the end.
int32_t AnimSequence_Current(const AnimSequence* seq);

// The 16-bit pitch, yaw and roll of the matrix's 3x3 part; the matrix is
// left turned back by yaw and pitch.
void Mtx_ToAngles(QoMtx* m, int32_t* pitch, int32_t* yaw, int32_t* roll);
