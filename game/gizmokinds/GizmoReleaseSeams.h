// What the character release asks of the gizmo kinds before they exist: each
// lets the character go from the gizmo of its kind and does nothing for a
// character that does not use one. Each call notes itself in the seam log
// (davade/qocore/qoseams.h). Also the reset of a character's counter record.
#pragma once

#include <cstdint>

struct CharCounterRecord;
struct GameObject;

// The build-it launch's and the light beam's release: the light beam's aiming
// ends (Char_CancelLightBeam); the build-it launch's part is only noted.
void Char_CancelShootTargetting(GameObject* ch);
// The spell-its' release is SpellIt_ReleaseCharacter (game/gizmokinds/SpellIts.h).
// The hatches' release is Teleport_ReleaseCharacter
// (game/gizmokinds/transport/GizmoTeleport.h).

// Both counters of the record back to 0 (nothing for null).
void CharCounterRecord_Reset(CharCounterRecord* record);
