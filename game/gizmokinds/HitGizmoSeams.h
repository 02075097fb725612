// What hits and deaths ask of the gizmo kinds before they exist: the magic
// push's character step and pair test and letting go of a grapple rope (the
// heart drop roll is the pickups' own,
// game/gizmokinds/pickups/CoinSpawn.h). Each call notes itself in the seam log
// (davade/qocore/qoseams.h) and is counted in HitGizmoSeams_Record; answers come from the record,
// which tests may script.
#pragma once

#include "game/gizmokinds/pickups/CoinSpawn.h"

#include <cstdint>

struct GameObject;

// Per-frame (mode 1) or ending (mode 0) handling of the character's magic
// pushes. Recorded.
void GizmoMagic_UpdateCharacter(GameObject* character, int32_t mode);
// The character lets go of its grapple rope. Recorded.
void Grapple_Release(GameObject* character);

struct HitGizmoSeamsRecord {
    int32_t magicUpdates = 0;
    int32_t magicMode = -1;
    int32_t grappleReleases = 0;
    GameObject* last = nullptr;  // the character of the last call
};
extern HitGizmoSeamsRecord HitGizmoSeams_Record;

void HitGizmoSeamsResetForTests();
