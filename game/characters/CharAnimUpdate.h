// A character's per-frame anim update and its idle anims: the main anim
// player advances at a rate that follows the character's speed and context,
// and a standing character cycles through random idle anims of its model.
#pragma once

#include <cstdint>

struct CharModel;
struct GameObject;

// Advances the main anim player by one frame; returns the anim id shown (the
// blend target while blending), -1 without a model.
int32_t Char_UpdateAnim(GameObject* ch);
// The after-move step of the character frame: the anim update above, which
// lets the type's anim handler choose the anim (unless the character's
// heading is locked) before the anim player advances.
void Char_AfterMoveStep(GameObject* ch);
// Starts animId as the idle anim; returns mode ("throw_wait", "grapplewait"
// and "tightropewait" are returned at once, nothing changed).
int32_t Char_SetIdleAnim(GameObject* ch, int32_t mode, int32_t animId);
// Draws a random idle of the model for kind (25: the weapon idles) and starts
// it; falls back to kind itself when the model has none.
void Char_PickIdleAnim(GameObject* ch, int32_t kind);
// The idle cycle of a standing character, once per frame.
void Char_UpdateIdleAnim(GameObject* ch);
// Lists into out (room for 900 ids) the model's idle anims for kind: those
// whose game data has the idle flag, and the set flag when kind equals
// setKind (clear otherwise). Returns and writes (outCount, may be null) the
// count.
int32_t CharAnims_ListOfKind(int16_t* out, int32_t* outCount, int32_t kind, int32_t setKind,
                             const CharModel* model);
// True when the model plays the anim as a loop.
bool CharAnim_IsLooping(const CharModel* model, int32_t anim);

// The game's rates the anim update applies: the punch rate ("Punch" with
// moveFlags4 bit 19), the reverse rate of "ride33" played backwards and the
// magnet-move factor.
struct CharAnimRates {
    float punchRate = 1.0f;
    float reverseRate = 1.0f;
    float magnetMoveFactor = 2.0f;
};
extern CharAnimRates CharAnim_Rates;

// Game anim data flag bits the idle choice reads.
enum : uint32_t {
    kGameAnimIdle = 0x10,
    kGameAnimWeaponSet = 0x200000,
};
