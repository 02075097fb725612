/*
 * Runs the effects of drinks and bolts on a character, in one game variant. A recipe first gets a
 * kind with its start and end routines; the start routine stores the drink and its time on the
 * character, and MixEffect_Update counts the time down and runs the end routine. Bolts take
 * another path: BoltHit_React maps a bolt's kind to a reaction, which mostly goes through
 * DrinkEffects_react. Both paths can hide a character, which ReactionTimer_Update undoes on its
 * own timer. Types, states and effects come from DrinkEffect_Ids, which must be filled before
 * recipes get their kinds.
 */
#include "game/flow/DrinkEffects.h"

#include "davade/qocore/qostr.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qorand.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/GUI/MenuListModeSeams.h"
#include "dovidaz/Maths/vuvec.h"
#include "game/characters/CarryTestSeams.h"
#include "game/characters/CharChangeSeams.h"
#include "game/characters/CharDeaths.h"
#include "game/characters/CharSpawn.h"
#include "game/characters/CharStun.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameFlowHelpers.h"
#include "game/flow/GameHooks.h"
#include "game/flow/gameflow.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/gizmokinds/MixerRecords.h"
#include "game/gizmos/CarriedDropSeams.h"
#include "game/interactions/Transformation.h"
#include "game/levels/GameConfig.h"
#include "game/levels/MenuInput.h"
#include "game/maths/gamemaths.h"
#include "game/progress/BoltHitSeams.h"

#include <algorithm>
#include <cstdio>

constinit DrinkEffectIds DrinkEffect_Ids;

namespace {

bool DrinkEffects_on() { return GameVariant == kGameVariantFenn; }

bool DrinkEffects_named(const char* name, const char* wanted) {
    // A null on either side matches nothing, so a name left unset in the ids selects no recipe.
    return name && wanted && QoStrCmp(name, wanted) == 0;
}

// A one-shot effect at the character; nothing for effect -1 (or below).
void DrinkEffects_fire(int32_t effect, const GameObject* c) {
    if (effect < 0)
        return;
    const VuVec at(c->pos);
    Particles_StartEffect(nullptr, effect, &at);
}

// The two end puffs at the character.
void DrinkEffects_puffs(GameObject* c) {
    if (!c)
        return;
    for (int32_t effect : DrinkEffect_Ids.puffEffects)
        DrinkEffects_fire(effect, c);
}

// The time a start callback gives its effect.
float DrinkEffects_startTime(const Mixture* mixture) {
    const float t = MixEffect_Duration(mixture);
    // A duration of 0 or less is replaced by the default time, which keeps a mixture without a
    // time from starting already expired.
    return t > 0.0f ? t : kMixEffectDefaultTime;
}

// A timed transformation into the type, linked to the drink that runs (a
// character already of the second named type changes at once); the change
// effect plays where it starts. Nothing for a character the transformation
// refuses (outside player slots 0 and 1).
void DrinkEffects_timedChange(GameObject* c, int32_t type) {
    const int32_t second = DrinkEffect_Ids.secondType;
    // The drink is linked before the change begins and unlinked when the stage shows that none
    // started, so a refused character keeps no pointer to it.
    c->transformLink = c->effectSource;
    // The test for second >= 0 keeps an unnamed type of -1 from matching a type index of -1.
    Char_BeginTransformation(c, type, second >= 0 && c->typeIndex == second);
    if (Char_TransformStage(c) != kTransformChanging) {
        c->transformLink = nullptr;
        return;
    }
    DrinkEffects_fire(DrinkEffect_Ids.changeEffect, c);
}

void DrinkEffects_hide(GameObject* c) {
    // Flag, timer and kind belong together: ReactionTimer_Update clears the flag only when the
    // timer runs out with this kind still stored.
    c->actionFlags |= kCharActionHidden;
    c->reactionTimer = DrinkEffect_Ids.hiddenTime;
    c->reactionKind = kMixEffectHidden;
    DrinkEffects_puffs(c);
}

// Enters the state (nothing for a state the variant does not name).
void DrinkEffects_enterState(GameObject* c, int32_t state, float seconds, uint8_t mode) {
    if (!c || state < 0)
        return;
    c->ctx.contextId = state;
    c->stateTime = 0.0f;
    c->stateLength = seconds;
    c->stateMode = mode;
    // Restarted here so that StateTimer_Update measures from the moment the state is entered.
    c->floatCounter = 0.0f;
}

void DrinkEffects_resetState(GameObject* c) {
    if (!c)
        return;
    c->ctx.contextId = -1;
    c->stateTime = 0.0f;
    c->stateLength = 0.0f;
}

void DrinkEffects_knockDown(GameObject* c) {
    DrinkEffects_enterState(c, DrinkEffect_Ids.knockDownState, 0.0f, 0);
}

// The held state of reaction 36; the caster's state is reset.
void DrinkEffects_hold(GameObject* c, GameObject* caster) {
    DrinkEffects_enterState(c, DrinkEffect_Ids.heldState, kBoltHeldTime, kBoltHeldMode);
    DrinkEffects_resetState(caster);
}

// Spawns the caster's snake ahead of it, in place of its previous one.
void DrinkEffects_snake(GameObject* c, GameObject* caster) {
    if (!caster)
        return;
    // Without a creature type nothing spawns, yet the caster's state is still reset below.
    if (DrinkEffect_Ids.creatureType >= 0) {
        const QoVec at = {caster->pos.x + QoSinAng(caster->heading) * kBoltSnakeAhead,
                          caster->pos.y,
                          caster->pos.z + QoCosAng(caster->heading) * kBoltSnakeAhead};
        CharSpawnArgs args;
        args.type = DrinkEffect_Ids.creatureType;
        args.position = &at;
        args.script = "snake";
        if (GameObject* snake = Char_Spawn(args)) {
            // The previous snake dies only once the new one exists, so a failed spawn leaves it in
            // place. The comparison keeps a snake that came back at the same address from being
            // killed right after its spawn.
            if (caster->spawnedCreature && caster->spawnedCreature != snake)
                Char_Die(caster->spawnedCreature, 0, nullptr, 0, 0, 0.0f,
                         0);  // no death kind given
            caster->spawnedCreature = snake;
            // The owner is the character the reaction acts on, while the caster keeps the pointer
            // by which its next snake replaces this one.
            snake->creatureOwner = c;
        }
    }
    DrinkEffects_resetState(caster);
}

bool DrinkEffects_protected(const GameObject* c) {
    return (c->charFlags & kCharFlagProtected) != 0;
}

// A reaction without storing its kind; nothing for one that is not a reaction.
// (The reaction's length is not used: a transformation keeps its own time.)
void DrinkEffects_react(GameObject* c, GameObject* caster, int32_t reaction, float) {
    const DrinkEffectIds& ids = DrinkEffect_Ids;
    switch (reaction) {
        case 0:
        case 1:
            DrinkEffects_timedChange(c, reaction == 0 ? ids.firstType : ids.secondType);
            break;
        case 2:
            // Unlike reactions 0 and 1, this links no drink and plays no change effect.
            Char_BeginTransformation(c, ids.changeType, 0);
            break;
        case 3:
            DrinkEffects_hide(c);
            break;
        case 4:
            // BoltHit_React lets a character through with hit time left or with hitSwitch set, so
            // of those it sends here only one with hitSwitch and no hit time can float; the others
            // are knocked down.
            if (DrinkEffects_protected(c) || c->hitTime > 0.0f || (c->charFlags & kCharFlagNoFloat))
                DrinkEffects_knockDown(c);
            else
                DrinkEffects_enterState(c, ids.floatState, kBoltFloatTime, 0);
            break;
        case 5:
            if (Char_CarriedKind(c) == 3) {
                Char_DropCarried(c);
                Item_FlyOut(c, ids.carriedItem);
            } else {
                DrinkEffects_knockDown(c);
            }
            break;
        case 6:
            Char_Stun(c, caster, GameRules.stunTime, 0, kBoltStunHitKind, -1, 0.0f);
            break;
        case 33:
            if (caster && Char_PairingTest(caster, c)) {
                Char_PairUp(caster, c);
            } else {
                // Both states are reset first because the knock-down does nothing when its state
                // is unnamed; the two characters then still leave the state they were in.
                DrinkEffects_resetState(caster);
                DrinkEffects_resetState(c);
                DrinkEffects_knockDown(c);
            }
            break;
        case 34:
            if (caster) {
                Char_ReleaseAnimRecord(caster);
                caster->stateMode = kReleasedAnimByte;
            }
            break;
        case 35:
            DrinkEffects_snake(c, caster);
            break;
        case 36:
            DrinkEffects_hold(c, caster);
            break;
        default:
            break;
    }
}

// The sparks of one frame: a random count for the rate, each of a random
// type of the table, turned at random about the character.
void DrinkEffects_sparks(const GameObject* c) {
    const DrinkEffectIds& ids = DrinkEffect_Ids;
    // The count test also keeps the modulo below from dividing by zero.
    if (!ids.sparkEffects || ids.sparkCount <= 0)
        return;
    // At most a second's worth in one frame, however long the frame was.
    const float expected = kMixEffectSparkRate * std::clamp(GameFrameTime, 0.0f, 1.0f);
    int32_t count = int32_t(expected);
    // The fraction left over becomes the chance of one more spark, which keeps the average rate at
    // short frame times: an expected 2.25 gives 2 sparks, and 3 about one time in four.
    if (QoRandFloat() < expected - float(count))
        ++count;
    const VuVec at(c->pos);
    for (int32_t i = 0; i < count; ++i) {
        // The unsigned modulo keeps the index between 0 and sparkCount - 1.
        const int32_t type = ids.sparkEffects[(QoRand() >> 16) % uint32_t(ids.sparkCount)];
        Particles_EmitRotated(type, &at, -1, 0.0f, uint16_t(Rand16()), uint16_t(Rand16()), nullptr);
    }
}

}  // namespace

// ---- Recipes and durations ---------------------------------------------------------------

void MixEffect_AssignKind(MixRecipe* recipe) {
    if (!DrinkEffects_on() || !recipe)
        return;
    const DrinkEffectIds& ids = DrinkEffect_Ids;
    // Indexed by kind, in the same order as the kind names in the ids; kinds 0 and 2 share a start
    // routine.
    static constexpr MixEffectFn kStarts[4] = {MixEffect_StartChange, MixEffect_StartTimed,
                                               MixEffect_StartChange, MixEffect_StartHidden};
    for (int32_t kind = 0; kind < 4; ++kind) {
        if (DrinkEffects_named(recipe->name, ids.kindNames[kind])) {
            recipe->effectKind = kind;
            recipe->start = kStarts[kind];
            // With no end routine, MixEffect_Update simply drops the drink when its time is up.
            recipe->end = nullptr;
            return;
        }
    }
    // Reached only when no full name matched, so a recipe that fits both keeps its exact kind. The
    // check for an empty part matters because an empty text is found in any name.
    if (ids.choiceNamePart && *ids.choiceNamePart && QoStrIStr(recipe->name, ids.choiceNamePart)) {
        recipe->effectKind = kMixEffectChoice;
        recipe->start = MixEffect_StartChoice;
        recipe->end = MixEffect_EndChoice;
    }
}

float MixEffect_Duration(const Mixture* mixture) {
    if (!mixture)
        return 0.0f;
    // The mixture's own time wins whenever it is not 0, even a negative one, which the start
    // routines then replace with the default.
    if (mixture->time != 0.0f || !mixture->recipe)
        return mixture->time;
    return mixture->recipe->defaultTime;
}

// ---- Start and end callbacks -------------------------------------------------------------

void MixEffect_StartTimed(GameObject* c, Mixture* mixture) {
    if (!DrinkEffects_on() || !c)
        return;
    c->effectSource = mixture;
    c->effectTime = DrinkEffects_startTime(mixture);
    // This start routine changes no type itself: it saves the current ones and opens the list page
    // in mode 1. The time set above keeps counting, unlike in MixEffect_StartChoice.
    Players_SaveCurrentTypes();
    ApiMenu_PushPage(kMixEffectListPage, -1);
    ApiMenu_SetListMode(1);
}

void MixEffect_StartChange(GameObject* c, Mixture* mixture) {
    if (!DrinkEffects_on() || !c)
        return;
    // Must be stored before the change below, which copies it into the transformation's link.
    c->effectSource = mixture;
    c->effectTime = DrinkEffects_startTime(mixture);
    c->reactionKind = 0;
    DrinkEffects_timedChange(c, DrinkEffect_Ids.changeType);
}

void MixEffect_StartHidden(GameObject* c, Mixture* mixture) {
    if (!DrinkEffects_on() || !c)
        return;
    c->effectSource = mixture;
    c->effectTime = DrinkEffects_startTime(mixture);
    // The drink's time and the hiding's timer run separately: the character shows again when the
    // hidden time is over, whatever is left of the drink.
    DrinkEffects_hide(c);
}

void MixEffect_StartChoice(GameObject* c, Mixture* mixture) {
    if (!DrinkEffects_on() || !c)
        return;
    c->effectSource = mixture;
    c->effectTime = DrinkEffects_startTime(mixture);
    // A character that already carries a change is turned back instead of being offered a page;
    // the revert also clears the source and time stored just above.
    if (c->changeFlags & kCharChangeCarried) {
        MixEffect_Revert(c);
        return;
    }
    Players_SaveCurrentTypes();
    if (mixture && mixture->kindFlag == 1 && !Game_IsStoryMode()) {
        ApiMenu_SetListMode(0);
        ApiMenu_PushPage(kMixEffectChoicePage, -1);
    } else {
        ApiMenu_PushPage(kMixEffectListPage, -1);
        const MixRecipe* recipe = mixture ? mixture->recipe : nullptr;
        const char* const* names = DrinkEffect_Ids.listModeNames;
        // Mode 0 stands when there is no recipe or its name is not among the four.
        int32_t mode = 0;
        if (recipe) {
            if (DrinkEffects_named(recipe->name, names[0]) ||
                DrinkEffects_named(recipe->name, names[1]))
                mode = 1;
            else if (DrinkEffects_named(recipe->name, names[2]))
                mode = 2;
            else if (DrinkEffects_named(recipe->name, names[3]))
                mode = 3;
        }
        ApiMenu_SetListMode(mode);
    }
    // Replaces the time stored at the start, whichever page was opened. A mixture bound to a zone
    // can still end the effect, since MixEffect_Update sets the time to 0 outside it.
    c->effectTime = kMixEffectNoEnd;
}

void MixEffect_EndChoice(GameObject* c, Mixture* mixture) {
    if (!DrinkEffects_on() || !c)
        return;
    // A mixture with kindFlag 1 keeps its change; MixEffect_Update then clears only the source and
    // the time.
    if (!mixture || mixture->kindFlag != 1)
        MixEffect_Revert(c);
}

void MixEffect_Revert(GameObject* c) {
    if (!DrinkEffects_on() || !c)
        return;
    // A transformed character turns back in the two puffs.
    if (Char_TransformStage(c) != kTransformNone) {
        Char_RevertTransformation(c, 0);
        DrinkEffects_puffs(c);
    }
    c->changeFlags = 0;
    // When this runs as part of an end routine, the null tells MixEffect_Update that the drink is
    // already dropped.
    c->effectSource = nullptr;
    c->effectTime = 0.0f;
}

// ---- Per-frame timers --------------------------------------------------------------------

void MixEffect_Update(GameObject* c) {
    if (!DrinkEffects_on() || !c || !c->effectSource)
        return;
    // Held in a local because the end routine may clear the character's pointer while the mixture
    // is still needed for the comparison after it.
    Mixture* mixture = c->effectSource;
    c->effectTime -= GameFrameTime;
    if (mixture->options & kMixtureZoneBound) {
        const float dx = c->pos.x - mixture->zonePoint.x;
        const float dz = c->pos.z - mixture->zonePoint.z;
        const float r = mixture->zoneRadius;
        // Compares squares on the ground plane, so height does not count. Offsets of 3 and 4 give
        // 25, which is on the edge of a radius of 5 and counts as inside.
        if (dx * dx + dz * dz <= r * r) {
            // Renewed to the time it started with: a mixture without a time
            // of its own renews to the default rather than ending.
            if (mixture->options & kMixtureRenewsInside)
                c->effectTime = DrinkEffects_startTime(mixture);
        } else if (mixture->options & kMixtureEndsOutside) {
            // The test below sees this in the same call, so the effect ends on the frame the
            // character leaves.
            c->effectTime = 0.0f;
        }
    }
    if (c->effectTime <= 0.0f) {
        // The effect ends once: its end routine runs, then the character
        // drops it (the routine may already have).
        if (mixture->recipe && mixture->recipe->end)
            mixture->recipe->end(c, mixture);
        // A different pointer means the end routine dropped the drink or put another in its place,
        // and that one must not be cleared.
        if (c->effectSource == mixture) {
            c->effectSource = nullptr;
            c->effectTime = 0.0f;
        }
        return;
    }
    DrinkEffects_sparks(c);
}

void ReactionTimer_Update(GameObject* c) {
    if (!DrinkEffects_on() || !c || c->reactionKind == kReactionNone)
        return;
    if (c->reactionTimer > 0.0f)
        c->reactionTimer -= GameFrameTime;
    // Tested again after the countdown, so the reaction ends on the frame its time runs out. A
    // kind stored while the timer is at 0 is cleared on the next call.
    if (c->reactionTimer > 0.0f)
        return;
    c->reactionTimer = 0.0f;
    if (c->reactionKind == kMixEffectHidden) {
        c->actionFlags &= ~kCharActionHidden;
        DrinkEffects_puffs(c);
    }
    c->reactionKind = kReactionNone;
}

// ---- Bolts -------------------------------------------------------------------------------

void BoltHit_React(GameObject* c, BoltShot* bolt) {
    if (!DrinkEffects_on() || !c || !bolt)
        return;
    if (!(c->hitTime > 0.0f) && !c->hitSwitch)
        return;
    if (DrinkEffects_protected(c))
        return;
    if (const CharTypeData* data = CharType_Data(c->type);
        data && (data->flagWords[1] & kCharRecordBoltImmune))
        return;
    const int32_t* kinds = DrinkEffect_Ids.boltKinds;
    int32_t which = -1;
    // The test on the bolt's kind keeps a negative one from matching a negative entry in the
    // table; with duplicate entries the first wins.
    for (int32_t i = 0; i < 7 && bolt->kind >= 0; ++i) {
        if (kinds[i] == bolt->kind) {
            which = i;
            break;
        }
    }
    GameObject* caster = bolt->caster;
    switch (which) {
        case 0:
            // A bolt without a caster needs no permission. With one, the hook must be installed
            // and agree, or nothing happens; a random bit then picks reaction 0 or 1, the first or
            // the second named type.
            if (!caster ||
                (AbilityHook_Allowed && AbilityHook_Allowed(caster, DrinkEffect_Ids.boltAbility)))
                BoltHit_ApplyReaction(c, caster, int32_t((QoRand() >> 16) & 1), kBoltReactionTime);
            break;
        case 1:
            BoltHit_ApplyReaction(c, caster, 2, kBoltReactionTime);
            break;
        case 2:
            BoltHit_ApplyReaction(c, caster, 3, kBoltReactionTime);
            break;
        case 3:
            // Called directly, this and the cases below leave the stored reaction kind as it was,
            // while the cases above replace it.
            DrinkEffects_react(c, caster, 6, 0.0f);
            break;
        case 4:
            DrinkEffects_react(c, caster, 5, 0.0f);
            break;
        case 5:
            DrinkEffects_react(c, caster, 4, 0.0f);
            break;
        case 6:
            DrinkEffects_hold(c, caster);
            break;
        default:
            break;
    }
}

void BoltHit_ApplyReaction(GameObject* c, GameObject* caster, int32_t reaction, float seconds) {
    // The kind is kept as a byte, listed or not; one that does not fit is not kept.
    if (!DrinkEffects_on() || !c || reaction < 0 || reaction > 255)
        return;
    // Stored before the reaction runs, so hiding can put its own kind over it. The range check
    // above makes the cast exact; 256 would otherwise be kept as 0.
    c->reactionKind = uint8_t(reaction);
    DrinkEffects_react(c, caster, reaction, seconds);
}

// ---- Character logic helpers -------------------------------------------------------------

void StateTimer_DebugText(GameObject* c) {
    if (!DrinkEffects_on() || !c || DrinkEffect_Ids.floatState < 0 ||
        c->ctx.contextId != DrinkEffect_Ids.floatState)
        return;
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", double(c->stateLength));
    CharDebug_Text3D(&c->pos, text, 255, 135);
}

void StateTimer_Update(GameObject* c) {
    if (!DrinkEffects_on() || !c || DrinkEffect_Ids.floatState < 0 ||
        c->ctx.contextId != DrinkEffect_Ids.floatState)
        return;
    if (c->floatCounter < c->stateLength) {
        c->floatCounter += GameFrameTime;
        if (c->floatCounter > c->stateLength)
            c->floatCounter = c->stateLength;
    }
    // The counter stops at the length, so from then on the effect fires on every call for as long
    // as the character stays in the float state.
    if (c->floatCounter >= c->stateLength)
        DrinkEffects_fire(kStateTimerEffect, c);
}

int32_t AbilitySlot_ForAnim(const GameObject* c) {
    if (!DrinkEffects_on() || !c)
        return -1;
    const CharTypeData* data = CharType_Data(c->type);
    if (!data)
        return -1;
    for (const CharSpellSlot& pair : data->spells) {
        // A slot of 255 is passed over even when its spell matches, and the first remaining match
        // decides.
        if (pair.slot != 255 && pair.spell == c->stateMode)
            return pair.slot;
    }
    return -1;
}

void DrinkEffectsResetForTests() { DrinkEffect_Ids = DrinkEffectIds{}; }
