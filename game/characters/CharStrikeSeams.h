// What the item controls ask of the combat code before it exists (the strike
// sound is game/interactions/GameSfx.h): the start of an item combo and the release of a whip
// grab, beside the record of what an action-target search found (the search
// is Char_FindActionTarget, CharMeleeImpact.h). Each call notes itself in the
// seam log (davade/qocore/qoseams.h) and is recorded.
#pragma once

#include "game/interactions/GameSfx.h"

#include <cstdint>

struct BlowUp;
struct CarriedItem;
struct GameObject;
struct GizmoPlug;
class GizmoBase;

// What an action-target search found; each null for none.
struct CharActionTargets {
    GameObject* character;
    BlowUp* destructible;
    GizmoBase* gizmo;
    GizmoPlug* plug;
};

// Starts the combo of the record's item. Recorded: "Char_StartItemCombo".
void Char_StartItemCombo(GameObject* character, CarriedItem* record);
// Lets go of what the character's whip holds. Recorded: "Char_ReleaseWhipGrab".
void Char_ReleaseWhipGrab(GameObject* character);

struct CharStrikeRecord {
    int32_t combos = 0;
    CarriedItem* comboRecord = nullptr;
    int32_t whipReleases = 0;
};
extern CharStrikeRecord CharStrike_Record;

void CharStrikeSeamsResetForTests();
