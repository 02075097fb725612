// Sound sample sequences: a sound effect made of several samples plays the
// next member of its sequence each time, in order, back and forth, the first
// member's number 0, or a random member, so that repeated footsteps, hits and
// voice lines vary.
//
// One table holds every sequence; members of a sequence are listed together
// in the member list, from `start` for `count` entries. Each sample record of
// the sound interface names the sequence it belongs to.
#pragma once

#include <cstdint>

constexpr int32_t kSampleSequenceMax = 240;
constexpr int32_t kSampleSequenceMembersMax = 1200;

struct SampleSequenceTable;

// Picks the sample index to play for sequence s.
using SampleSequenceChooser = int32_t (*)(int32_t s, SampleSequenceTable* t);

struct SampleSequence {
    int16_t start;   // first index into the member list
    int16_t count;   // number of members
    int16_t cursor;  // member index last played
    int32_t step;    // +1 or -1 back and forth, else 0
    SampleSequenceChooser chooser;
};

struct SampleSequenceTable {
    SampleSequence sequences[kSampleSequenceMax];
    int32_t sequenceCount;
    int16_t members[kSampleSequenceMembersMax];
    int32_t memberCount;
};

// The sample to play for `sample`: the sample itself when it is in no
// sequence (its sequence number is above 239, read unsigned) or in a sequence
// that has no members; else the pick of its sequence's chooser.
int32_t SequenceResolveSample(SampleSequenceTable* t, int32_t sample);
// Adds a member to the sequence: the sample record names the sequence, the
// cursor moves onto the new member. Does nothing when the member list is full.
void SequenceAddSample(SampleSequenceTable* t, int32_t sequence, int32_t sample);
int32_t SequenceNextInOrder(int32_t s, SampleSequenceTable* t);
int32_t SequenceNextPingPong(int32_t s, SampleSequenceTable* t);
int32_t SequenceChooseZero(int32_t s, SampleSequenceTable* t);
int32_t SequenceChooseRandom(int32_t s, SampleSequenceTable* t);
void SequenceTableClear(SampleSequenceTable* t);

// The sound interface's side: its sequence table, the making of sequences
// while the audio configuration is read, and the choice of mode.

SampleSequenceTable* SoundSequenceTable();
// A new sequence holding `sample` as its first member, with the random
// chooser; returns its number, or -1 when either table is full or no sample
// records are loaded.
int32_t SoundSequenceCreate(int32_t sample);
// Mode 1: always 0; 2: in order; 3: back and forth; other: random. The step
// is set to 0 (1 for back and forth). Numbers above 239 are ignored.
void SoundSequenceSetMode(int32_t sequence, int32_t mode);
// The random chooser's generator state.
void SoundSequenceSeedRandom(uint32_t seed);
