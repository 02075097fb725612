/*
 * Steps through a list of animations, one timed entry after another, and separately splits a
 * matrix into yaw, pitch and roll. AnimSequence_Set keeps a pointer to the caller's entries, which
 * must outlive the run; AnimSequence_Update starts and times them. Once the index reaches the
 * count, updates do nothing until a reset.
 */
#include "game/levels/AnimSeq.h"

#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoxform.h"
#include "game/characters/CharAnimPlayer.h"

#include <cmath>

void AnimSequence_Reset(AnimSequence* seq) {
    if (!seq)
        return;
    seq->index = 0;
    seq->timer = 0.0f;
    seq->state = 0;
}

void AnimSequence_Set(AnimSequence* seq, const AnimSequenceEntry* entries, int32_t count) {
    if (!seq)
        return;
    seq->entries = entries;
    seq->count = uint8_t(entries && count > 0 ? (count > 255 ? 255 : count) : 0);
    AnimSequence_Reset(seq);
}

static void AnimSeqStart(AnimSequence* seq, int32_t charType) {
    const AnimSequenceEntry& entry = seq->entries[seq->index];
    seq->timer = 0.0f;
    // The id is read through its pointer only now, so it may be filled in after AnimSequence_Set.
    if (!(entry.flags & kAnimSeqEntryNoTime) && entry.animId)
        seq->timer = CharAnim_GetDuration(charType, *entry.animId, -1.0f, -1.0f, 0);
    seq->state &= uint8_t(~kAnimSeqTiming);
}

void AnimSequence_Update(AnimSequence* seq, int32_t charType, float frameTime) {
    if (!seq || !seq->entries || seq->index < 0 || seq->index >= seq->count)
        return;
    if (seq->timer > 0.0f) {
        seq->timer -= frameTime;
        if (seq->timer <= 0.0f)
            seq->state |= kAnimSeqTiming;
    } else if (seq->state & kAnimSeqStarted) {
        seq->state |= kAnimSeqTiming;
    }
    if (!(seq->state & kAnimSeqStarted)) {
        seq->state |= kAnimSeqStarted;
        AnimSeqStart(seq, charType);
        return;
    }
    if (!(seq->state & kAnimSeqTiming))
        return;
    // A 0.25 s entry at 0.1 s frames ends on the third call after its start, at -0.05; the
    // overshoot is not carried into the next entry.
    ++seq->index;
    if (seq->index < seq->count)
        AnimSeqStart(seq, charType);
}

int32_t AnimSequence_Current(const AnimSequence* seq) {
    if (!seq || !seq->entries || seq->index < 0 || seq->index >= seq->count)
        return -1;
    const int32_t* id = seq->entries[seq->index].animId;
    return id ? *id : -1;
}

// 10430.378 is 65536 / (2 * pi), so a quarter turn gives about 16384.
static int32_t AnimSeqAngle(float y, float x) { return int32_t(std::atan2(y, x) * 10430.378f); }

void Mtx_ToAngles(QoMtx* m, int32_t* pitch, int32_t* yaw, int32_t* roll) {
    const QoVec forward = {0.0f, 0.0f, 1.0f};
    const QoVec side = {1.0f, 0.0f, 0.0f};
    QoVec v;
    QoVecMtxRotate(&v, &forward, m);
    const int32_t y = AnimSeqAngle(v.x, v.z);
    // Yaw must be undone before pitch is measured, and pitch before roll, or each angle would
    // still contain the earlier turns.
    QoMtxRotateY(m, -y);
    QoVecMtxRotate(&v, &forward, m);
    const int32_t p = AnimSeqAngle(-v.y, v.z);
    QoMtxRotateX(m, -p);
    QoVecMtxRotate(&v, &side, m);
    const int32_t r = AnimSeqAngle(v.y, v.x);
    if (pitch)
        *pitch = p;
    if (yaw)
        *yaw = y;
    if (roll)
        *roll = r;
}
