/*
 * Picks which sample of a group plays next. A group is a run of entries in one shared member list,
 * built by SoundSequenceCreate and then SequenceAddSample, and SoundSequenceSetMode swaps its
 * chooser. At play time SequenceResolveSample reads the group number from the sample record and
 * calls that chooser, which may move the group's cursor. The records must be registered with
 * SoundSampleTableSet before a group can be created.
 */
#include "dovidaz/Sound/SampleSequence.h"

#include "davade/qomath/qorand.h"
#include "dovidaz/Sound/SoundSample.h"

namespace {

constinit uint32_t g_sampleSequenceRandom = kSoundSequenceSeed;

int32_t SampleSequenceLast(const SampleSequence& q) { return q.start + q.count - 1; }

// Keeps a cursor on a member of its own sequence.
int16_t SampleSequenceClamp(const SampleSequence& q, int32_t cursor) {
    if (cursor < q.start)
        return q.start;
    if (cursor > SampleSequenceLast(q))
        return int16_t(SampleSequenceLast(q));
    return int16_t(cursor);
}

bool SampleSequenceValid(const SampleSequenceTable* t, int32_t s) {
    // The unsigned compare also rejects negative numbers. The choosers index the member list
    // without further checks, so the whole run has to lie inside it.
    return t && uint32_t(s) < uint32_t(kSampleSequenceMax) && t->sequences[s].count > 0 &&
           t->sequences[s].start >= 0 &&
           SampleSequenceLast(t->sequences[s]) < kSampleSequenceMembersMax;
}

}  // namespace

int32_t SequenceResolveSample(SampleSequenceTable* t, int32_t sample) {
    const SoundSample* record = SoundSampleAt(sample);
    if (!record || !t)
        return sample;
    const int32_t s = record->group;
    // After SequenceTableClear the count is 0, so group numbers still held by the records resolve
    // to the sample itself.
    if (uint32_t(s) > uint32_t(kSampleSequenceMax - 1) || s >= t->sequenceCount)
        return sample;
    if (!SampleSequenceValid(t, s) || !t->sequences[s].chooser)
        return sample;
    return t->sequences[s].chooser(s, t);
}

// Members are appended to the shared list, so a group must get all of its members before the next
// one is created. Otherwise the new entry lands behind the later group, outside this group's run.
void SequenceAddSample(SampleSequenceTable* t, int32_t sequence, int32_t sample) {
    if (!t || t->memberCount >= kSampleSequenceMembersMax ||
        uint32_t(sequence) >= uint32_t(kSampleSequenceMax))
        return;
    if (SoundSample* record = SoundSampleAt(sample))
        record->group = int16_t(sequence);
    SampleSequence& q = t->sequences[sequence];
    q.cursor = int16_t(t->memberCount);
    t->members[t->memberCount] = int16_t(sample);
    t->memberCount += 1;
    q.count += 1;
}

int32_t SequenceNextInOrder(int32_t s, SampleSequenceTable* t) {
    if (!SampleSequenceValid(t, s))
        return 0;
    SampleSequence& q = t->sequences[s];
    // Adding leaves the cursor on the last member, so the first pick wraps: for entries 10 to 12
    // it goes from 12 to 13 and back to 10.
    int32_t cursor = q.cursor + 1;
    if (cursor >= q.start + q.count)
        cursor = q.start;
    q.cursor = SampleSequenceClamp(q, cursor);
    return t->members[q.cursor];
}

int32_t SequenceNextPingPong(int32_t s, SampleSequenceTable* t) {
    if (!SampleSequenceValid(t, s))
        return 0;
    SampleSequence& q = t->sequences[s];
    if (q.count == 1) {
        q.cursor = q.start;
        return t->members[q.cursor];
    }
    // The step turns round before the move. Starting on the last of entries 10 to 12 with step 1,
    // the picks are 11, 10, 11, 12.
    if (q.cursor >= SampleSequenceLast(q) || q.cursor <= q.start)
        q.step = -q.step;
    q.cursor = SampleSequenceClamp(q, q.cursor + q.step);
    return t->members[q.cursor];
}

int32_t SequenceChooseZero(int32_t, SampleSequenceTable*) { return 0; }

int32_t SequenceChooseRandom(int32_t s, SampleSequenceTable* t) {
    if (!SampleSequenceValid(t, s))
        return 0;
    SampleSequence& q = t->sequences[s];
    int32_t n = 0;
    while (n < q.count) {
        const SoundSample* member = SoundSampleAt(t->members[q.start + n]);
        if (!member || member->pitch == 0)
            break;
        ++n;
    }
    // Also keeps the modulo below from dividing by zero.
    if (n == 0)
        n = 1;
    int32_t c = int32_t((QoRandSeeded(&g_sampleSequenceRandom) >> 16) % uint32_t(n));
    // A repeat moves on one place and wraps: with n at 3 and a last pick of 2, drawing 2 gives 3
    // and then 0. The cursor here is an offset from start, not a list index.
    if (c == q.cursor && ++c >= n)
        c = 0;
    q.cursor = int16_t(c);
    return t->members[q.start + c];
}

void SequenceTableClear(SampleSequenceTable* t) {
    if (!t)
        return;
    t->sequenceCount = 0;
    t->memberCount = 0;
}

// ---------------------------------------------------------------------------

void SoundSequenceSeedRandom(uint32_t seed) { g_sampleSequenceRandom = seed; }

int32_t SoundSequenceCreate(SampleSequenceTable* t, int32_t sample) {
    // With room in the member list checked first, SequenceAddSample below cannot refuse and leave
    // the group empty.
    if (!t || !SoundSampleTablePresent() || t->sequenceCount >= kSampleSequenceMax ||
        t->memberCount >= kSampleSequenceMembersMax)
        return -1;
    const int32_t s = t->sequenceCount++;
    SampleSequence& q = t->sequences[s];
    q.start = int16_t(t->memberCount);
    q.cursor = q.start;
    q.count = 0;
    q.step = 0;
    q.chooser = SequenceChooseRandom;
    SequenceAddSample(t, s, sample);
    return s;
}

void SoundSequenceSetMode(SampleSequenceTable* t, int32_t sequence, int32_t mode) {
    if (!t || uint32_t(sequence) > uint32_t(kSampleSequenceMax - 1))
        return;
    SampleSequence& q = t->sequences[sequence];
    q.step = 0;
    switch (mode) {
        case kSamplePickSomeRepeat:
            q.chooser = SequenceChooseZero;
            break;
        case kSamplePickLinear:
            q.chooser = SequenceNextInOrder;
            break;
        case kSamplePickPingPong:
            q.chooser = SequenceNextPingPong;
            q.step = 1;
            break;
        default:
            q.chooser = SequenceChooseRandom;
            break;
    }
}

// ---------------------------------------------------------------------------
// The sample records

namespace {

constinit SoundSample* g_sampleSequenceSamples = nullptr;
constinit int32_t g_sampleSequenceSampleCount = 0;

}  // namespace

void SoundSampleTableSet(SoundSample* samples, int32_t count) {
    // Only the pointer is kept, so the array must outlive its use here. A null array or a count
    // below 1 clears the table.
    g_sampleSequenceSamples = samples && count > 0 ? samples : nullptr;
    g_sampleSequenceSampleCount = g_sampleSequenceSamples ? count : 0;
}

int32_t SoundSampleTablePresent() { return g_sampleSequenceSamples ? 1 : 0; }

SoundSample* SoundSampleAt(int32_t index) {
    if (!g_sampleSequenceSamples || index < 0 || index >= g_sampleSequenceSampleCount)
        return nullptr;
    return &g_sampleSequenceSamples[index];
}
