/*
 * Swaps a requested sample number for one picked from the sequence it belongs to. Creating a
 * sequence claims the next table entry and a place in one shared member array; adding samples
 * extends that run and notes the sequence number in the sample's record. Resolving reads the
 * number back and calls the sequence's chooser, which the mode selects.
 */
#include "game/audio/samplesequence.h"

#include "davade/qosound/qosound.h"

namespace {

constinit SampleSequenceTable g_table = {};
constinit uint32_t g_randomState = 0x12345678u;

int32_t lastMember(const SampleSequence& q) { return q.start + q.count - 1; }

// Keeps a cursor on a member of its own sequence.
int16_t clampCursor(const SampleSequence& q, int32_t cursor) {
    if (cursor < q.start)
        return q.start;
    if (cursor > lastMember(q))
        return int16_t(lastMember(q));
    return int16_t(cursor);
}

// The unsigned compare also rejects negative numbers. A count above 0 keeps the random chooser
// from dividing by zero.
bool validSequence(const SampleSequenceTable* t, int32_t s) {
    return t && uint32_t(s) < uint32_t(kSampleSequenceMax) && t->sequences[s].count > 0 &&
           t->sequences[s].start >= 0 && lastMember(t->sequences[s]) < kSampleSequenceMembersMax;
}

}  // namespace

// Gives the sample back unchanged when it has no record or no usable sequence.
int32_t SequenceResolveSample(SampleSequenceTable* t, int32_t sample) {
    const SoundSample* record = SoundSampleAt(sample);
    if (!record || !t)
        return sample;
    const int32_t s = record->sequence;
    if (uint32_t(s) > uint32_t(kSampleSequenceMax - 1) || s >= t->sequenceCount)
        return sample;
    if (!validSequence(t, s) || !t->sequences[s].chooser)
        return sample;
    return t->sequences[s].chooser(s, t);
}

// A sequence is one unbroken run of members, so add all its samples before creating the next one.
void SequenceAddSample(SampleSequenceTable* t, int32_t sequence, int32_t sample) {
    if (!t || t->memberCount >= kSampleSequenceMembersMax ||
        uint32_t(sequence) >= uint32_t(kSampleSequenceMax))
        return;
    if (SoundSample* record = SoundSampleAt(sample))
        record->sequence = int16_t(sequence);
    SampleSequence& q = t->sequences[sequence];
    q.cursor = int16_t(t->memberCount);
    t->members[t->memberCount] = int16_t(sample);
    t->memberCount += 1;
    q.count += 1;
}

int32_t SequenceNextInOrder(int32_t s, SampleSequenceTable* t) {
    if (!validSequence(t, s))
        return 0;
    SampleSequence& q = t->sequences[s];
    int32_t cursor = q.cursor + 1;
    if (cursor >= q.start + q.count)
        cursor = q.start;
    q.cursor = clampCursor(q, cursor);
    return t->members[q.cursor];
}

// The step turns round at either end before the move. With members 0 to 2, cursor 2 and step 1,
// the calls visit 1, 0, 1, 2.
int32_t SequenceNextPingPong(int32_t s, SampleSequenceTable* t) {
    if (!validSequence(t, s))
        return 0;
    SampleSequence& q = t->sequences[s];
    if (q.count == 1) {
        q.cursor = q.start;
        return t->members[q.cursor];
    }
    if (q.cursor >= lastMember(q) || q.cursor <= q.start)
        q.step = -q.step;
    q.cursor = clampCursor(q, q.cursor + q.step);
    return t->members[q.cursor];
}

int32_t SequenceChooseZero(int32_t, SampleSequenceTable*) { return 0; }

int32_t SequenceChooseRandom(int32_t s, SampleSequenceTable* t) {
    if (!validSequence(t, s))
        return 0;
    const SampleSequence& q = t->sequences[s];
    g_randomState = g_randomState * 1664525u + 1013904223u;
    // Uses the high bits, because the low bits of such a generator repeat after short periods.
    const uint32_t pick = (g_randomState >> 16) % uint32_t(q.count);
    return t->members[q.start + int32_t(pick)];
}

// Only the counts are reset; SoundSequenceCreate fills an entry afresh when it is used again.
void SequenceTableClear(SampleSequenceTable* t) {
    if (!t)
        return;
    t->sequenceCount = 0;
    t->memberCount = 0;
}

// ---------------------------------------------------------------------------

SampleSequenceTable* SoundSequenceTable() { return &g_table; }

void SoundSequenceSeedRandom(uint32_t seed) { g_randomState = seed; }

// Returns -1 with the table unchanged if there is no sample table or no room.
int32_t SoundSequenceCreate(int32_t sample) {
    SampleSequenceTable& t = g_table;
    if (!SoundSampleTablePresent() || t.sequenceCount >= kSampleSequenceMax ||
        t.memberCount >= kSampleSequenceMembersMax)
        return -1;
    const int32_t s = t.sequenceCount++;
    SampleSequence& q = t.sequences[s];
    q.start = int16_t(t.memberCount);
    q.cursor = q.start;
    q.count = 0;
    q.step = 0;
    q.chooser = SequenceChooseRandom;
    SequenceAddSample(&t, s, sample);
    return s;
}

// Call this after SoundSequenceCreate, which sets the random chooser.
void SoundSequenceSetMode(int32_t sequence, int32_t mode) {
    if (uint32_t(sequence) > uint32_t(kSampleSequenceMax - 1))
        return;
    SampleSequence& q = g_table.sequences[sequence];
    q.step = 0;
    switch (mode) {
        case 1:
            q.chooser = SequenceChooseZero;
            break;
        case 2:
            q.chooser = SequenceNextInOrder;
            break;
        case 3:
            q.chooser = SequenceNextPingPong;
            q.step = 1;
            break;
        default:
            q.chooser = SequenceChooseRandom;
            break;
    }
}
