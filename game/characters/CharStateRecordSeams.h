// The per-state records of the character states as the camera and the
// facing test read them, before the states that own them exist. Each state
// row has its own query hook, null until the state installs one (tests
// script them): a null hook, or one that answers false, means the state has
// no record right now.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;

// What a state's record tells; each state fills the fields it has and leaves
// the rest zero.
struct CharStateRecord {
    QoVec point = {};             // the state's point (target, gizmo point, grapple point ...)
    float weight = 0.0f;          // the state's pull weight, 0 none
    int32_t phase = 0;            // the state's phase (techno, whip, float)
    int32_t kind = 0;             // the state's kind (whip kind; a push override)
    uint32_t flags = 0;           // the state's flag word (deflect active bit 0, push flags,
                                  // special move asks for the camera bit 0)
    GameObject* other = nullptr;  // the character the state acts on (pushed, victim)
    uint16_t yaw = 0;             // the state's yaw (light beam)
    uint8_t sideways = 0;         // the state aims sideways (light beam)
    float time = 0.0f;            // the state's time: the turn's played fraction, the phase time
};

using CharStateRecordQuery = bool (*)(const GameObject* character, CharStateRecord* out);

// One hook per state row.
constexpr int32_t kCharStateRecordRows = 160;
extern CharStateRecordQuery CharState_RecordQueries[kCharStateRecordRows];

// The record of the character's current state: false (out zeroed) for a
// state outside the rows, without a hook or whose hook answers false.
bool CharState_Record(const GameObject* character, CharStateRecord* out);

void CharStateRecordSeamsResetForTests();
