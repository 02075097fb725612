// Sample groups: a sound effect made of several samples plays the next member
// of its group each time, in order, back and forth, the first sample's number
// 0, or a random member, so that repeated footsteps, hits and voice lines
// vary.
//
// One table holds every group; members of a group are listed together in the
// member list, from `start` for `count` entries. Each sample record names the
// group it belongs to.
#pragma once

#include <cstdint>

constexpr int32_t kSampleSequenceMax = 240;
constexpr int32_t kSampleSequenceMembersMax = 1200;

// Pick modes, as the audio configuration names them after "seq".
enum : int32_t {
    kSamplePickNoRepeat = 0,
    kSamplePickSomeRepeat = 1,  // answers sample 0
    kSamplePickLinear = 2,
    kSamplePickPingPong = 3,
};

struct SampleSequenceTable;

// Picks the sample index to play for group s.
using SampleSequenceChooser = int32_t (*)(int32_t s, SampleSequenceTable* t);

struct SampleSequence {
    int16_t start;   // first index into the member list
    int16_t count;   // number of members
    int16_t cursor;  // the last pick
    int32_t step;    // +1 or -1 back and forth, else 0
    SampleSequenceChooser chooser;
};

struct SampleSequenceTable {
    SampleSequence sequences[kSampleSequenceMax];
    int32_t sequenceCount;
    int16_t members[kSampleSequenceMembersMax];
    int32_t memberCount;
};

// The sample to play for `sample`: the sample itself when it is in no group
// (its group number is above 239, read unsigned) or in a group that has no
// members; else the pick of its group's chooser.
int32_t SequenceResolveSample(SampleSequenceTable* t, int32_t sample);
// Adds a member to the group: the sample record names the group, the cursor
// moves onto the new member. Does nothing when the member list is full.
void SequenceAddSample(SampleSequenceTable* t, int32_t sequence, int32_t sample);
int32_t SequenceNextInOrder(int32_t s, SampleSequenceTable* t);
int32_t SequenceNextPingPong(int32_t s, SampleSequenceTable* t);
int32_t SequenceChooseZero(int32_t s, SampleSequenceTable* t);
// No repeat: n = the leading members whose pitch is set (at least 1); a draw
// of the group generator picks (value >> 16) mod n, stepping past the last
// pick.
int32_t SequenceChooseRandom(int32_t s, SampleSequenceTable* t);
void SequenceTableClear(SampleSequenceTable* t);

// A new group holding `sample` as its first member, with the random chooser;
// returns its number, or -1 when either list is full or no sample records
// are loaded.
int32_t SoundSequenceCreate(SampleSequenceTable* t, int32_t sample);
// Mode 1: always 0; 2: in order; 3: back and forth; other: random. The step
// is set to 0 (1 for back and forth). Numbers above 239 are ignored.
void SoundSequenceSetMode(SampleSequenceTable* t, int32_t sequence, int32_t mode);
// The random chooser's generator state (0x03837D64 at start).
void SoundSequenceSeedRandom(uint32_t seed);
constexpr uint32_t kSoundSequenceSeed = 0x03837D64u;
