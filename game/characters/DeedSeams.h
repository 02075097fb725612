// What the item interactions ask of the character actions and the game
// before those exist: the melee reach test, the character values the strike
// and the approach read (attack and guard bits, approach value), and the
// game's hooks around a strike, a smash, a destructible hit by an item and a deposit. The calls
// note themselves in the seam log and are recorded; answers come from the
// record, which tests may script. Each hook may be null (nothing happens).
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

class GizItem;
struct BlowUp;
struct GameObject;

// Whether the target stands within the reach of the character's melee
// strike: the record's answer (1 at start); 0 for a null character or target.
// Recorded: "Char_InMeleeReach".
int32_t Char_InMeleeReach(const GameObject* character, const GameObject* target, float reach);
// The attack bits a character's item strike carries and the guard bits a
// character blocks with (the record's words, 0 at start).
uint32_t Char_GetAttackBits(const GameObject* character);
uint32_t Char_GetGuardBits(const GameObject* character);
// How eagerly the character walks up to its item target (0 at start).
float Char_GetApproachValue(const GameObject* character);

// Whether a character whose definition has a whip of its own may still take
// whip items: its whip permission (GameObject::whipPermission); 0 for none.
int32_t Char_MayTakeWhipItems(const GameObject* character);

struct DeedSeamRecord {
    int32_t reachAnswer = 1;
    uint32_t attackBits = 0;
    uint32_t guardBits = 0;
    float approachValue = 0.0f;
    int32_t reachTests = 0;
    float reach = 0.0f;
};
extern DeedSeamRecord DeedSeam_Record;

// The game's hooks of the item interactions.
struct ItemDeedHooks {
    // A strike with the item landed on the target.
    void (*strike)(GizItem* item, GameObject* target, GameObject* character);
    // A smash item struck at the position.
    void (*smash)(GizItem* item, const QoVec* position, GameObject* character);
    // BlowUp_AcceptsItem asks about the destructible and the item.
    void (*destructibleItem)(BlowUp* destructible, GizItem* item, uint32_t flags);
    // Whether a receiving gizmo is closed (non-zero: no deposit).
    int32_t (*receiverClosed)(void* receiver);
    // The receiving gizmo takes the item.
    void (*deposit)(void* receiver, GizItem* item, GameObject* character);
};
extern ItemDeedHooks ItemDeed_Hooks;

void DeedSeamsResetForTests();
