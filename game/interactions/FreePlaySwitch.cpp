/*
 * Swaps a character to the next or previous type in the level's model table. The entry point at
 * the bottom first runs the refusals, then settles a direction from its argument or the pad, then
 * walks the table for a type that passes the usability rules and fits the room. Optional hooks can
 * replace the search, react after the swap or change the builder rules; with none set, the
 * built-in behaviour applies. The hooks and rule switches are globals, while the repeat timer
 * lives in each character, so held buttons repeat independently.
 */
#include "game/interactions/FreePlaySwitch.h"

#include "game/characters/CharContexts.h"
#include "game/characters/CharCreate.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharTickSeams.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/CameraFocus.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GameFlags.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/CharAbilityGizmoSeams.h"
#include "game/gizmokinds/pickups/GizmoPickup.h"
#include "game/hud/HintSystem.h"
#include "game/interactions/GameSfx.h"
#include "game/interactions/StartPlaces.h"
#include "game/interactions/TakeOver.h"
#include "game/levels/CharLists.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/ScreenFade.h"
#include "game/levels/leveldata.h"
#include "game/levels/surfacetypes.h"
#include "game/progress/CollectionSeams.h"

// Non-zero narrows both ends of the switch: only freePlay permits it, and a candidate must also be
// in the special list.
int32_t FreePlay_StrictRule = 0;
// Borrowed, not copied: the array must outlive its use here and hold at least
// FreePlay_SpecialCount entries. Null matches no type.
const int16_t* FreePlay_SpecialList = nullptr;
int32_t FreePlay_SpecialCount = 0;
// A non-zero return means the hook has dealt with the switch: no type search, swap, sound or
// after-switch hook follows.
int32_t (*FreePlay_SwitchHook)(GameObject*, int32_t, int32_t) = nullptr;
void (*FreePlay_AfterSwitchHook)(GameObject*, int32_t, int32_t) = nullptr;
// Answers 0, 1 or 2 matter. 0 refuses characters whose type has builder abilities; 2 lifts the
// high-jump refusal but bars candidates with the builder-world bit.
int32_t (*FreePlay_BuilderAnswer)(GameObject*) = nullptr;
bool (*FreePlay_BuilderWorldTest)(GameObject*) = nullptr;

namespace {

constexpr int32_t kFreePlayHint = 5;  // "FREEPLAYTOGGLE"
constexpr int32_t kFreePlaySoundBack = 54;
constexpr int32_t kFreePlaySoundForward = 55;
constexpr int32_t kFreePlaySoundNoFit = 71;
constexpr float kFreePlayBlendTime = 1.0f;
constexpr uint32_t kFreePlayRowNoSwitch = 0x100u;
// Tested against the party's ability mask; the equal value below belongs to controlFlags, so the
// two are not interchangeable.
constexpr uint32_t kFreePlayPartyAbility = 0x200u;
constexpr uint32_t kFreePlayAiOwned = 0x200u;  // controlFlags: its AI steers it
// Type words: word 1 is the ability word, words 2 to 5 flagWords[0..3].
constexpr uint32_t kFreePlayExtraToggle = 0x80000000u;  // word 1 "extra_toggle"
constexpr uint32_t kFreePlayCanTakeOver = 0x40u;        // word 1 "can_take_over"
constexpr uint32_t kFreePlayHighJump = 0x400000u;       // word 1 "high_jump"
constexpr uint32_t kFreePlayW4Always = 0x10u;
constexpr uint32_t kFreePlayW4Bonus = 0x20u;
constexpr uint32_t kFreePlayW4Never = 0x20000000u;
constexpr uint32_t kFreePlayW5BuilderWorld = 0x400000u;
// The type list's kind flags.
constexpr uint32_t kFreePlayKindVehicle = 0x2000u;
constexpr uint32_t kFreePlayKindBonus = 0x4000000u;
constexpr int32_t kFreePlayLiquidKinds = 16;  // surface rows 0 to 16 may be liquid

// The word must be 1 to 5, since the others index flagWords directly: word 4 reads flagWords[2],
// word 5 reads flagWords[3].
uint32_t FreePlay_word(const GameObject* c, int32_t word) {
    const CharTypeData& d = leap::D(c);
    return word == 1 ? d.abilities : d.flagWords[word - 2];
}

const CharTypeData* FreePlay_data(int32_t type) {
    const CharTypeInfo* info = CharList_Get(type);
    return info ? CharType_Data(info) : nullptr;
}

// An unknown type reads as 0, so every flag test on it fails instead of touching null data.
uint32_t FreePlay_typeWord(int32_t type, int32_t word) {
    const CharTypeData* d = FreePlay_data(type);
    if (!d)
        return 0u;
    return word == 1 ? d->abilities : d->flagWords[word - 2];
}

bool FreePlay_areaHas(uint32_t flag) { return (Areas_CurrentFlags() & flag) != 0; }

bool FreePlay_inSpecialList(int32_t type) {
    for (int32_t i = 0; i < FreePlay_SpecialCount; ++i)
        if (FreePlay_SpecialList && FreePlay_SpecialList[i] == type)
            return true;
    return false;
}

// The callers treat a negative result as "not in the global character list".
int32_t FreePlay_collectionSlot(int32_t type) {
    return CharList_IndexOf(int16_t(type), CharList_Global, CharList_GlobalCount);
}

int32_t FreePlay_builderAnswer(GameObject* c) {
    return FreePlay_BuilderAnswer ? FreePlay_BuilderAnswer(c) : 1;
}

// The ten refusals; true when the switch may go on.
bool FreePlay_allowed(GameObject* c, int32_t builder) {
    if (FreePlay_areaHas(kAreaFlagHub) || Fade_GetLevel() != 0.0f)
        return false;
    const CharContextDef* row = CharContext_Row(c->ctx.contextId);
    if (row && (row->ctxFlags & kFreePlayRowNoSwitch))
        return false;
    if (Char_InTurnOrFloatStage2(c) || c->rider)
        return false;
    if (FreePlay_word(c, 4) & kFreePlayW4Never)
        return false;
    // Under the strict rule freePlay alone decides. Otherwise any one of freePlay, play mode 1 or
    // the current type's own always bit is enough.
    const bool on = FreePlay_StrictRule ? freePlay != 0
                                        : (freePlay || StartPlaces_AlternativePlayMode == 1 ||
                                           (FreePlay_word(c, 4) & kFreePlayW4Always));
    if (!on)
        return false;
    const CharTypeData& d = leap::D(c);
    if (d.builderAbilities && builder == 0)
        return false;
    if ((FreePlay_word(c, 5) & kFreePlayW5BuilderWorld) && FreePlay_BuilderWorldTest &&
        FreePlay_BuilderWorldTest(c))
        return false;
    const bool camHeld =
        GameCam_IsFocusOn() && leap::IsPlayer(c) && !(c->controlFlags & kFreePlayAiOwned);
    // The input pointer is tested before the comparison so that a character without a pad can't
    // match an empty focus owner. Refilling the timer means a button held through the block has to
    // wait the full first delay afterwards.
    if (camHeld || c->deadKind != 0 || (c->input && GameCam_GetFocusOwner() == c->input)) {
        c->switchTimer = kFreePlayFirstRepeat;
        return false;
    }
    // Only stages 0, 1 and 4 of the carry block the switch; in its other stages it may go on.
    if (leap::In(c, CharContextId_SuperCarry) &&
        (c->ctx.ctxStage == 0 || c->ctx.ctxStage == 1 || c->ctx.ctxStage == 4))
        return false;
    // A high-jump type may still switch during its first jump, but not once jumpCount has passed
    // 1.
    if (builder != 2 && (FreePlay_word(c, 1) & kFreePlayHighJump) &&
        leap::In(c, CharContextId_Jump) && c->ctx.jumpCount > 1)
        return false;
    return true;
}

// The direction this frame: -1, 1, or 0 for none.
int32_t FreePlay_direction(GameObject* c) {
    // A fresh press acts at once and leaves the timer alone. Holding one button then counts down
    // from the first delay, and each later step waits the shorter-cycle value kFreePlayRepeat.
    // Both buttons together cancel out, whether pressed or held.
    const PadInput* pad = c->input;
    if (!pad)
        return 0;
    const bool prevPressed = (pad->pressed & kFreePlayPrevButtons) != 0;
    const bool nextPressed = (pad->pressed & kFreePlayNextButtons) != 0;
    if (prevPressed != nextPressed)
        return prevPressed ? -1 : 1;
    // Characters that aren't players step on fresh presses only; holding never repeats for them.
    if (!leap::IsPlayer(c))
        return 0;
    const bool prevHeld = (pad->held & kFreePlayPrevButtons) != 0;
    const bool nextHeld = (pad->held & kFreePlayNextButtons) != 0;
    // Neither or both held refills the first delay, so the next hold starts from a full wait.
    if (prevHeld == nextHeld) {
        c->switchTimer = kFreePlayFirstRepeat;
        return 0;
    }
    c->switchTimer -= leap::FrameTime();
    if (c->switchTimer > 0.0f)
        return 0;
    c->switchTimer = kFreePlayRepeat;
    return prevHeld ? -1 : 1;
}

// Whether the character stands on a surface row that needs a hovering type.
bool FreePlay_onHoverSurface(const GameObject* c) {
    // The row limit is checked before the table is read, and a character in the air never counts
    // as standing on such a surface.
    const int32_t s = c->surfaceType;
    return c->onGround && s <= kFreePlayLiquidKinds &&
           (SurfaceTypeTable[s].flags & kSurfaceFlagKill);
}

// Rules 1 to 7 of a candidate type (the fit is tested apart).
bool FreePlay_usable(GameObject* c, int32_t type, uint8_t entryFlags, int32_t builder) {
    if (!(entryFlags & kCharModelStreamed))
        return false;
    const CharTypeData* d = FreePlay_data(type);
    const CharTypeInfo* info = CharList_Get(type);
    if (!d || !info)
        return false;
    const uint32_t w1 = d->abilities, w4 = FreePlay_typeWord(type, 4);
    const uint32_t kind = info->kindFlags;
    const bool vehicleArea = FreePlay_areaHas(kAreaFlagVehicle);
    const bool bonusArea = FreePlay_areaHas(kAreaFlagBonus);
    const bool extra = (w1 & kFreePlayExtraToggle) != 0;
    const bool partyAbility = (Party_AbilityMask() & kFreePlayPartyAbility) != 0;
    // Needs all four conditions at once; it then stands in for the collection slot in rule 2 and
    // for the vehicle kind in rule 5.
    const bool bonusAbility = vehicleArea && bonusArea && partyAbility && (w4 & kFreePlayW4Bonus);
    const int32_t slot = FreePlay_collectionSlot(type);
    // 2.
    if (slot < 0 && !extra && !(w4 & kFreePlayW4Always) && !bonusAbility)
        return false;
    // 3. (The builder's switched-off ability kinds are its own: none here.)
    if (StartPlaces_AlternativePlayMode == 1 && !d->builderAbilities)
        return false;
    // 4.
    if (builder == 2 && (FreePlay_typeWord(type, 5) & kFreePlayW5BuilderWorld))
        return false;
    // 5.
    if (vehicleArea) {
        // In a vehicle area a candidate has to qualify as a vehicle in one of these ways. Over a
        // killing surface it also needs a positive hover height, or the swap would put a
        // non-hovering type on it.
        const bool vehicleKind = (kind & kFreePlayKindVehicle) ||
                                 (bonusArea && (kind & kFreePlayKindBonus)) || extra ||
                                 bonusAbility;
        if (!vehicleKind)
            return false;
        if (FreePlay_onHoverSurface(c) && !(d->hoverHeight > 0.0f))
            return false;
    } else if ((kind & kFreePlayKindVehicle) || (w1 & kFreePlayCanTakeOver)) {
        return false;
    }
    // 6.
    const bool special = FreePlay_inSpecialList(type);
    if (FreePlay_StrictRule && freePlay && !special)
        return false;
    // 7.
    if (!(vehicleArea && bonusArea)) {
        // Extra-toggle types outside the special list are settled here by the party ability,
        // without asking whether the collection has them unlocked.
        if (extra && !special)
            return leap::IsPlayer(c) && partyAbility;
        if (!leap::IsPlayer(c) && slot < 0 && !(w4 & kFreePlayW4Always))
            return false;
        // The slot test comes first, so the unlock query never receives a negative slot.
        return (w4 & kFreePlayW4Always) ||
               (slot >= 0 && Collection_IsCharacterUnlocked(type, slot));
    }
    // Reached only when the area is both vehicle and bonus; unlocking isn't required there.
    return true;
}

// 8: the room between floor and ceiling, when both are known, must be
// taller than the type.
bool FreePlay_fits(const GameObject* c, int32_t type) {
    // With either height unknown there is nothing to measure, so the type is taken to fit.
    if (c->groundY == kGameObjectNoGround || c->ceilingHeight == kGameObjectNoGround)
        return true;
    const CharTypeInfo* info = CharList_Get(type);
    // The type's height is the difference of two default extents. The room must be strictly
    // taller: with the floor at 1.0 and the ceiling at 3.0, a type 1.5 high fits and one 2.0 high
    // does not.
    const float height = info ? info->defaults[3] - info->defaults[2] : 0.0f;
    return c->ceilingHeight - c->groundY > height;
}

// The next usable type of the list in the direction; -1 none.
int32_t FreePlay_next(GameObject* c, bool backwards, int32_t builder) {
    const WorldInfo* world = WorldInfo_Current;
    const CharModelTable* table = world ? world->charModels : nullptr;
    if (!table || !table->models || table->modelCount <= 0)
        return -1;
    const int32_t count = table->modelCount;
    int32_t own = -1;
    // The walk starts from the character's own entry, so a character whose type isn't in the table
    // can't switch.
    for (int32_t i = 0; i < count && own < 0; ++i)
        if (table->models[i].typeId == c->typeIndex)
            own = i;
    if (own < 0)
        return -1;
    int32_t at = own;
    for (int32_t step = 0; step < count + 1; ++step) {
        // Adding count before the modulo keeps the backward step from going negative: with 5
        // entries, index 0 steps back to (0 + 5 - 1) % 5 = 4. Coming round to the own entry means
        // no other type passed.
        at = backwards ? (at + count - 1) % count : (at + 1) % count;
        if (at == own)
            return -1;
        const CharModel& m = table->models[at];
        if (!FreePlay_usable(c, m.typeId, m.flags, builder))
            continue;
        if (!FreePlay_fits(c, m.typeId)) {
            // Sounds for each otherwise usable type that is too tall, then the search carries on,
            // so the sound may play even though a later type is found.
            Sfx_Play(kFreePlaySoundNoFit, &c->pos, -1);
            continue;
        }
        return m.typeId;
    }
    return -1;
}

}  // namespace

// A non-zero direction bypasses the pad and is reduced to its sign, so -3 becomes -1 and 5 becomes
// 1. The refusals still apply to such calls.
void Player_FreePlaySwitch(GameObject* c, int32_t direction, int32_t playSound) {
    if (!c)
        return;
    const int32_t builder = FreePlay_builderAnswer(c);
    if (!FreePlay_allowed(c, builder))
        return;
    const int32_t step = direction != 0 ? (direction < 1 ? -1 : 1) : FreePlay_direction(c);
    if (step == 0)
        return;
    const bool backwards = step < 0;
    const bool player = leap::IsPlayer(c);
    if (FreePlay_SwitchHook && FreePlay_SwitchHook(c, backwards, playSound)) {
        if (player)
            Hint_Show(kFreePlayHint);
        return;
    }
    const int32_t type = FreePlay_next(c, backwards, builder);
    if (type < 0)
        return;
    if (player) {
        Hint_Show(kFreePlayHint);
        // The blend starts from the current view before the swap replaces the character. Vehicle
        // areas skip it, as do players without a camera.
        if (!FreePlay_areaHas(kAreaFlagVehicle) && c->gameCamera)
            GameCam_BlendFromCurrent(c->gameCamera, kFreePlayBlendTime, 0.0f, 0);
    }
    // Read before the swap, because the after-switch hook is told which type was left.
    const int32_t old = c->typeIndex;
    if (!Char_SwapCharacterType(c, type, old))
        return;
    // The player records are refreshed before the hook runs; both are skipped when the swap fails,
    // as is the sound.
    Players_UpdateCurrent();
    if (FreePlay_AfterSwitchHook)
        FreePlay_AfterSwitchHook(c, old, backwards);
    if (playSound)
        Sfx_Play(backwards ? kFreePlaySoundBack : kFreePlaySoundForward, &c->pos, -1);
}

// Restores the hooks and rule switches only; freePlay, the play mode and the characters' repeat
// timers keep their values.
void FreePlaySwitchResetForTests() {
    FreePlay_StrictRule = 0;
    FreePlay_SpecialList = nullptr;
    FreePlay_SpecialCount = 0;
    FreePlay_SwitchHook = nullptr;
    FreePlay_AfterSwitchHook = nullptr;
    FreePlay_BuilderAnswer = nullptr;
    FreePlay_BuilderWorldTest = nullptr;
}
