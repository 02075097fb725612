/*
 * Script actions that switch characters on and off, tie or free them, move them between sets and
 * change their script states. Each action reads its words, picks either a whole set or one
 * character, and hands the work to the character functions or the small helpers at the top. Single
 * activations, set activations and the return of a party member all pass through one shared
 * routine, so placement, start position and script reset are handled in one place. Except for the
 * override control action, which also works on later calls, the actions do their work on the first
 * call and do nothing after it. They return 1 on every path, including when no target is found.
 */
#include "game/aiactions/ActivationActions.h"

#include "davade/qocore/qostr.h"
#include "dovidaz/ai/AICritter.h"
#include "game/ai/AICondChars.h"
#include "game/ai/AIGameHooks.h"
#include "game/aiactions/AIActionArgs.h"
#include "game/characters/CharActivate.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/CharSight.h"
#include "game/characters/CharStun.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameFlags.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/doors/DoorSystem.h"
#include "game/interactions/Tagging.h"

// While set, this takes the place of the switch to the "Base" state at the end of
// AIActions_ActivateOne. Characters that have a placement index never reach it.
void (*AIActions_ActivateHook)(GameObject* character) = nullptr;

namespace {

// charFlags: the character is under AI override control (the condition
// "AIOverrideControl" reads the same bit).
constexpr uint32_t kActivationAIOverride = 0x200;
// healthLevel of a character brought back to life.
constexpr uint8_t kActivationRevivedHealth = 4;
// The most types "SetStateArea" and names "LastPartyActivate" collect.
constexpr int32_t kActivationAreaTypes = 10;
// Equal to kActivationPartySlots, so the index of a collected name is always within the range
// accepted for a party slot.
constexpr int32_t kActivationDebugChars = 32;
// The party slots a remembered member may hold.
constexpr int32_t kActivationPartySlots = 32;

// Accepts null, so callers can test a pointer and its flag in one step.
bool ActivationInUse(const GameObject* c) { return c && (c->charFlags & kCharFlagInUse); }

// Time since the level's frame counter began, so 90 frames at a rate of 30 give 3 seconds. Without
// a world or a positive rate the result is 0, which avoids a division by zero and reads as a level
// that has just started.
float ActivationLevelSeconds() {
    const WorldInfo* world = WorldInfo_Current;
    return world && GameFrameRate > 0.0f ? float(world->frameCounter) / GameFrameRate : 0.0f;
}

// Falls back to kind 0 when the character is null or its type has no data.
int32_t ActivationWhipTieKind(const GameObject* c) {
    const CharTypeData* data = c ? CharType_Data(c->type) : nullptr;
    return data ? data->whipTieKind : 0;
}

// Every character in use whose set number is `set` (active only, when asked).
template <typename Fn>
void ActivationEachInSet(int32_t set, bool activeOnly, Fn&& fn) {
    // Walks the whole object array by index, so the callback may change a character's active state
    // or script without upsetting the loop. Callers pass a nonzero set, since 0 is the number a
    // character holds after "Reset".
    for (int32_t i = 0; GameObjects && i < NumGameObjects; ++i) {
        GameObject* c = &GameObjects[i];
        if (ActivationInUse(c) && c->setNumber == set && (!activeOnly || AICond_InPlay(c)))
            fn(c);
    }
}

// Restarts the character's base script in the named state; nothing when
// it has none of that name.
void ActivationRestartIn(AISys* sys, GameObject* c, const char* state) {
    AIScriptInst* inst = &c->ai.script;
    AIScript* base = inst->rootScript;
    // The state is looked up in the root script, not in the script the instance may be running
    // now. The lookup comes before any write, so an unknown name leaves the running script
    // untouched.
    AIScriptState* found = base ? AIScript_FindState(state, base) : nullptr;
    if (!found)
        return;
    inst->refCount = 0;
    AIScriptInst_Start(sys, &c->ai, inst, nullptr, nullptr, nullptr, false, base, found);
}

}  // namespace

// Wakes one character by one of two routes. A placement index other than 255 sends it through its
// set's own activation and ends there; otherwise it is made active, perhaps moved to its start
// point, and its script is reset. The flag single is true when one character was addressed, not a
// whole set.
void AIActions_ActivateOne(AISys* sys, GameObject* c, bool single) {
    if (!c)
        return;
    if (c->ai.placementIndex != 255) {
        Char_ActivateFromSet(c, sys);
        return;
    }
    Char_SetActive(c, 1);
    // Only a player's character that was addressed singly, and is in play once made active, goes
    // back to its start point, and only in the level's first seconds. Later activations leave it
    // where it stands.
    if (single && AICond_InPlay(c) && c->playerIndex >= 0 &&
        ActivationLevelSeconds() < kActivationEarlySeconds)
        if (const QoVec* start = Char_GetStartPoint(c)) {
            // Copied first, so the position passed on does not alias the stored start point while
            // the character is being moved.
            const QoVec at = *start;
            Char_SetPosition(c, &at);
        }
    if (AIActions_ActivateHook)
        AIActions_ActivateHook(c);
    else
        AIScriptInst_SetState(sys, &c->ai, &c->ai.script, "Base");
}

int32_t AIAction_Activate(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                          int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    const int32_t set = AIActionArgs_FindSet(instance, creature, words, count);
    if (set) {
        // Inactive members must be included here, as they are the ones to wake; the deactivating
        // action asks for active ones only. The alive count is raised once for each character, so
        // a set with no members raises nothing.
        ActivationEachInSet(set, false, [&](GameObject* c) {
            AIActions_ActivateOne(sys, c, false);
            AISetAliveCounts_Raise(set);
        });
        return 1;
    }
    GameObject* target = AIActionArgs_Target(sys, creature, words, count);
    if (!target)
        return 1;
    AIActions_ActivateOne(sys, target, true);
    AISetAliveCounts_Raise(target->setNumber);
    return 1;
}

int32_t AIAction_DeActivate(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                            int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    if (const int32_t set = AIActionArgs_FindSet(instance, creature, words, count)) {
        ActivationEachInSet(set, true, [](GameObject* c) { Char_SendInactive(c); });
        return 1;
    }
    if (GameObject* target = AIActionArgs_Target(sys, creature, words, count))
        Char_SendInactive(target);
    return 1;
}

// Brings the script's own character back if it belonged to the last party, then tags the player in
// its slot over to it. With no party remembered, the "DebugChar=" words stand in for one, and a
// character found in neither is left alone.
int32_t AIAction_LastPartyActivate(AISys* sys, AIScriptInst*, AICreature* creature, char** words,
                                   int32_t count, int32_t firstCall, float) {
    GameObject* own = AIActionArgs_Own(creature);
    if (!firstCall || !own || playMode != 0)
        return 1;
    int32_t named[kActivationDebugChars];
    int32_t namedCount = 0;
    for (int32_t i = 0; words && i < count; ++i) {
        const char* name = nullptr;
        static const char* const kKeys[] = {"DebugChar="};
        if (AIActionArgs_Key(words[i], kKeys, 1, &name) < 0 || namedCount >= kActivationDebugChars)
            continue;
        const int32_t type = AIGame_FindTypeId(name);
        // Unknown names take no slot, so later names move up. If the first of three names is
        // unknown, the second becomes slot 0 and the third slot 1.
        if (type >= 0)
            named[namedCount++] = type;
    }
    int32_t slot = -1;
    if (LastParty.count <= 0) {
        if (namedCount == 0)
            return 1;
        // The first name matching the character's type wins, so a type named twice gets the lower
        // slot.
        for (int32_t i = 0; i < namedCount && slot < 0; ++i)
            if (named[i] == own->typeIndex)
                slot = i;
        if (slot < 0)
            return 1;
    } else {
        int32_t remembered = -1;
        if (!LastParty_Find(own->typeIndex, &remembered))
            return 1;
        slot = remembered;
    }
    // Cleared before the tag below, so the character is no longer marked as excluded when the swap
    // is requested.
    own->tagByte &= uint8_t(~kCharTagExcluded);
    AIActions_ActivateOne(sys, own, true);
    // An empty slot, or one that already holds this character, needs no swap; the character is
    // still activated.
    if (slot >= 0 && slot < kActivationPartySlots && PlayerCharacters[slot] &&
        PlayerCharacters[slot] != own) {
        // The switch that blocks swapping is off for this call alone.
        const int32_t blocked = Tag_Settings.swapDisabled;
        // The old value is saved and put back, not simply set, so a block that was already in
        // force stays in force after the call.
        Tag_Settings.swapDisabled = 0;
        Player_TagNextCharacter(PlayerCharacters[slot], own);
        Tag_Settings.swapDisabled = blocked;
    }
    return 1;
}

int32_t AIAction_WhipTie(AISys* sys, AIScriptInst*, AICreature* creature, char** words,
                         int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    GameObject* target = AIActionArgs_Target(sys, creature, words, count);
    if (!target)
        return 1;
    Char_Deactivate(target, kActivationWhipTieTime, nullptr);
    // The tie kind comes from the target's own type here, while AIAction_SetDeActivated takes it
    // from the attacker's type.
    Char_WhipTie(target, ActivationWhipTieKind(target));
    return 1;
}

int32_t AIAction_ActivatePlayer(AISys*, AIScriptInst*, AICreature* creature, char** words,
                                int32_t count, int32_t firstCall, float) {
    GameObject* target = AIActionArgs_Own(creature);
    if (!firstCall || !target)
        return 1;
    for (int32_t i = 0; words && i < count; ++i)
        if (words[i] && QoStrIStr(words[i], "character=rideobject"))
            target = target->rider;
    // The ride object's rider may be null, in which case nobody is untied.
    if (target)
        Char_WhipUntie(target);
    return 1;
}

int32_t AIAction_DeActivatePlayer(AISys*, AIScriptInst*, AICreature* creature, char**, int32_t,
                                  int32_t firstCall, float) {
    if (GameObject* own = AIActionArgs_Own(creature); own && firstCall)
        Char_Deactivate(own, kKnockOutForGood, nullptr);
    return 1;
}

// Knocks a character out with an optional time, attacker and manner. Without words it is the
// script's own character, for good, with no attacker and kind 0.
int32_t AIAction_SetDeActivated(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                char** words, int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    static const char* const kKeys[] = {"character=", "time=", "attacker=", "type="};
    static const char* const kKinds[] = {"mindtrick", "superdisable", "whip", "chain"};
    GameObject* target = AIActionArgs_Own(creature);
    GameObject* attacker = nullptr;
    float time = kKnockOutForGood;
    int32_t kind = 0;
    for (int32_t i = 0; words && i < count; ++i) {
        const char* value = nullptr;
        switch (AIActionArgs_Key(words[i], kKeys, 4, &value)) {
            case 0:
                target = AIActionArgs_Character(sys, value);
                break;
            case 1:
                time = AIActionArgs_Number(instance, creature, value);
                break;
            case 2:
                attacker = AIActionArgs_Character(sys, value);
                break;
            case 3:
                // The kind is the position in kKinds plus one, so "whip" gives 3 and "chain" gives
                // 4. An unknown name gives 0, and a later "type=" word replaces an earlier one.
                kind = 0;
                for (int32_t k = 0; k < 4; ++k)
                    if (AIActionArgs_Is(value, kKinds[k]))
                        kind = k + 1;
                break;
            default:
                break;
        }
    }
    if (!target)
        return 1;
    Char_Deactivate(target, time, attacker);
    // The tied kind goes through the whip tie, with a fixed tie kind when there is no attacker;
    // the others are only written to the context. Both follow Char_Deactivate, so they apply to a
    // character already knocked out.
    if (kind == kKnockOutTied)
        Char_WhipTie(target, attacker ? ActivationWhipTieKind(attacker) : kActivationNoAttackerTie);
    else
        target->ctx.ctxKind = int8_t(kind);
    return 1;
}

int32_t AIAction_AddToSet(AISys*, AIScriptInst* instance, AICreature* creature, char** words,
                          int32_t count, int32_t firstCall, float) {
    GameObject* own = AIActionArgs_Own(creature);
    if (!firstCall || !own)
        return 1;
    // Words act in order and the last one decides. "Reset" followed by a set leaves the character
    // in that set, while the reverse order leaves it in set 0.
    for (int32_t i = 0; words && i < count; ++i) {
        if (AIActionArgs_Is(words[i], "Reset")) {
            own->setNumber = 0;
            continue;
        }
        const int32_t set = AIActionArgs_Set(instance, creature, words[i]);
        if (set) {
            own->setNumber = uint8_t(set);
            AISetAliveCounts_Raise(set);
        }
    }
    return 1;
}

// Restarts scripts at once through ActivationRestartIn, whereas AIAction_SetStateArea only leaves
// a pending state. A set takes precedence over a single character, and only its active members are
// restarted.
int32_t AIAction_SetScriptState(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                char** words, int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    const char* state = AIActionArgs_Find(words, count, "state=");
    if (!state)
        return 1;
    if (const int32_t set = AIActionArgs_FindSet(instance, creature, words, count)) {
        ActivationEachInSet(set, true, [&](GameObject* c) { ActivationRestartIn(sys, c, state); });
        return 1;
    }
    if (GameObject* target = AIActionArgs_Target(sys, creature, words, count))
        ActivationRestartIn(sys, target, state);
    return 1;
}

// Sends characters to a named state, chosen by type, by distance or by both. With neither given,
// the state is set on the calling script itself.
int32_t AIAction_SetStateArea(AISys*, AIScriptInst* instance, AICreature* creature, char** words,
                              int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    static const char* const kKeys[] = {"range=", "type", "State="};
    float range = 0.0f;
    bool ranged = false;
    int32_t types[kActivationAreaTypes];
    int32_t typeCount = 0;
    const char* state = nullptr;
    for (int32_t i = 0; words && i < count; ++i) {
        const char* value = nullptr;
        switch (AIActionArgs_Key(words[i], kKeys, 3, &value)) {
            case 0: {
                const float r = AIActionArgs_Number(instance, creature, value);
                // Kept squared so the distance test needs no square root.
                range = r * r;
                ranged = true;
                break;
            }
            case 1: {
                // The type's name starts one character after "type" (its "=").
                const uint32_t slot = AIGame_FindLevelType(value);
                // Slot 255 means the level has no such type; it becomes -1 and is dropped, as are
                // types beyond the tenth.
                const int32_t type = slot == 255 ? -1 : AIGame_LevelTypeId(int32_t(slot));
                if (type >= 0 && typeCount < kActivationAreaTypes)
                    types[typeCount++] = type;
                break;
            }
            case 2:
                state = value;
                break;
            default:
                break;
        }
    }
    // Without a state name this also clears any pending state of the calling script, even if types
    // or a range were given.
    if ((typeCount == 0 && !ranged) || !state) {
        if (instance)
            instance->nextState = state ? AIScript_FindState(state, instance->script) : nullptr;
        return 1;
    }
    const GameObject* own = AIActionArgs_Own(creature);
    // Without an own character, distances are measured from the world origin.
    const QoVec centre = own ? own->pos : QoVec{};
    for (int32_t i = 0; GameObjects && i < NumGameObjects; ++i) {
        GameObject* c = &GameObjects[i];
        if (!AICond_InPlay(c) || c->ai.placementIndex == 255)
            continue;
        const float dx = c->pos.x - centre.x, dy = c->pos.y - centre.y, dz = c->pos.z - centre.z;
        // The edge is excluded: with "range=5" the limit is 25, and a character 3 and 4 units away
        // on two axes also gives 25 and is not reached.
        const bool near = dx * dx + dy * dy + dz * dz < range;
        bool reached = false;
        if (typeCount > 0) {
            // Given types, a character must match one of them, and the range narrows the choice
            // only if it was stated.
            for (int32_t t = 0; t < typeCount && !reached; ++t)
                reached = c->typeIndex == types[t] && (!ranged || near);
        } else {
            reached = near;
        }
        if (reached)
            if (AIScriptState* pending = AIScript_FindState(state, c->ai.script.script))
                c->ai.script.nextState = pending;
    }
    return 1;
}

int32_t AIAction_SetAIOverrideControl(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                      char** words, int32_t count, int32_t firstCall, float) {
    if (!instance)
        return 1;
    if (firstCall) {
        GameObject* target = AIActionArgs_Own(creature);
        for (int32_t i = 0; words && i < count; ++i)
            if (const char* at = words[i] ? QoStrIStr(words[i], "character") : nullptr)
                target = AIActionArgs_Character(sys, AIActionArgs_After(at, 10));
        // Remembered on the instance because the words naming the character are read on the first
        // call only; later calls work on this same pointer.
        instance->scratchLocator = target;
    }
    GameObject* target = static_cast<GameObject*>(instance->scratchLocator);
    if (!target)
        return 1;
    // Control is switched on unless one of the words is "FALSE", and this is read again on every
    // call.
    bool on = true;
    for (int32_t i = 0; words && i < count; ++i)
        if (AIActionArgs_Is(words[i], "FALSE"))
            on = false;
    if (on) {
        // Both the character and its rider have their respawn timers cleared and are revived if
        // dead, but only the character itself gets the flag. Switching off removes the flag and
        // undoes none of the rest.
        for (GameObject* c : {target, target->rider}) {
            if (!c)
                continue;
            c->respawnTimers[0] = c->respawnTimers[1] = 0.0f;
            // Health and shield are refilled only for the dead, so repeated calls do not heal a
            // living character.
            if (c->deadKind) {
                c->deadKind = 0;
                c->health = c->maxHealth;
                const CharTypeData* data = CharType_Data(c->type);
                c->shieldHits = data ? data->shieldHitPoints : 0;
                c->healthLevel = kActivationRevivedHealth;
            }
        }
        target->charFlags |= kActivationAIOverride;
    } else {
        target->charFlags &= ~kActivationAIOverride;
    }
    return 1;
}

void ActivationActionsResetForTests() { AIActions_ActivateHook = nullptr; }
