// Small helpers the jump, big-jump and glide code share: type-data tests,
// anim lookups, entering contexts, the character's pad effects.
#pragma once

#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharAnimTable.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"

#include <cstdint>

namespace leap {

// Type-data bits the jumps read, by flag word.
enum : uint32_t {
    kAbilityDontMove = 1u << 7,           // "dontmove"
    kAbilityHighJump = 1u << 22,          // "high_jump"
    kAbilitySuperStrength = 1u << 23,     // "super_strength"
    kAbilityHazardProtection = 1u << 26,  // "hazard_protection"
    kAbilityCombatRoll = 1u << 30,        // "combat_roll"
    kF1NoJump = 1u << 13,                 // "no_jump"
    kF1LiftHover = 1u << 17,              // "lift_hover"
    kF1GlideAnytime = 1u << 18,           // "glide_anytime"
    kF1DoubleJumpHover = 1u << 25,        // "double_jump_hover"
    kF2HasWhip = 1u << 9,                 // "has_whip"
    kF2VehicleWord = 1u << 31,            // the "vehicle" item-system word
    kF3GlideIsBrolly = 1u << 24,          // "sfx_glide_is_brolly"
    kKindTeam = 0x4,                      // the team bit (the dark side)
    kKindBit8 = 0x8,                      // the kind bit 0x8 ("magic")
    kKindBit40 = 0x40,                    // the kind bit 0x40
    kKindVehicle = 1u << 13,              // "vehicle"
    kKindCannotBigJump = 1u << 21,        // "cannotbigjump"
};

inline const CharTypeData* Data(const GameObject* ch) { return CharType_Data(ch->type); }
// The type data, or a zeroed record for a character without any.
const CharTypeData& D(const GameObject* ch);
inline bool Ability(const GameObject* ch, uint32_t bit) {
    const CharTypeData* d = Data(ch);
    return d && (d->abilities & bit) != 0;
}
// Flag word n (1 to 5).
inline bool TypeFlag(const GameObject* ch, int32_t word, uint32_t bit) {
    const CharTypeData* d = Data(ch);
    return d && (d->flagWords[word - 1] & bit) != 0;
}
inline bool Kind(const GameObject* ch, uint32_t bit) {
    return ch->type && (ch->type->kindFlags & bit) != 0;
}
inline bool IsPlayer(const GameObject* ch) {
    return (ch->charFlags & kCharFlagPlayerControlled) != 0;
}
// The player's pad; -1 for a character no player controls (no rumble).
inline int32_t PlayerPad(const GameObject* ch) {
    return IsPlayer(ch) && ch->input ? ch->input->pad : -1;
}
inline bool In(const GameObject* ch, int32_t id) { return Char_InContext(ch->ctx.contextId, id); }
// The first flag word of the character's state row.
uint32_t RowFlags(const GameObject* ch);

// The anim id of a name (-1 none): the game's anim table, else the anim
// names the character system was given; remembered per name literal.
int32_t Anim(const char* name);
// Forgets the remembered ids (tests that change the anim names).
void ForgetAnimIds();
inline bool Has(const GameObject* ch, int32_t anim) {
    return anim >= 0 && ch->model && CharModel_HasAnim(ch->model, anim);
}
inline bool Has(const GameObject* ch, const char* name) { return Has(ch, Anim(name)); }
// The anim's length in seconds on the character's model; 0 when missing.
float AnimLength(const GameObject* ch, int32_t anim);
// Whether the anim player shows the anim now.
bool Playing(const GameObject* ch, int32_t anim);

// The flag word of the character's suit record; 0 without one.
uint32_t SuitFlags(const GameObject* ch);

// The character's default anims.
inline int32_t JumpAnim() { return kAnimJump; }
inline int32_t LandAnim() { return kAnimLand; }
inline int32_t LungeAnim() { return Anim("lunge"); }
inline int32_t LungeLandAnim() { return Anim("lungeland"); }

// Enters a context: the context record is cleared but for its flag words
// and the state block is reset; -1 leaves the context.
void Enter(GameObject* ch, int32_t id);
inline void Leave(GameObject* ch) { Enter(ch, -1); }

// The pad effects of a character: a rumble of its own pad and a judder of
// the main camera.
void Rumble(GameObject* ch, float strength);
void Judder(float amount);

float FrameTime();
bool StickPushed(const GameObject* ch);
uint32_t Held(const GameObject* ch);
uint32_t Pressed(const GameObject* ch);

// Whether the character's model has the locator and it is one of the
// kGameObjectLocators kept matrices (never for a locator from data that
// lies outside them).
inline bool HasLocator(const GameObject* ch, int32_t locator) {
    return locator >= 0 && locator < kGameObjectLocators && ch->model &&
           CharModel_HasLocator(ch->model, locator);
}
// The world position of a kept locator (its matrix's translation row).
inline QoVec LocatorPoint(const GameObject* ch, int32_t locator) {
    const QoMtx& m = ch->locators[locator];
    return {m.m[3][0], m.m[3][1], m.m[3][2]};
}

}  // namespace leap
