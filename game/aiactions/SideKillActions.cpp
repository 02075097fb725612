/*
 * Changes the side of characters, or kills them, as the words of a level script line ask. Both
 * actions read their words left to right into locals and touch no character until the words are
 * done, so a later word can replace what an earlier one chose. They then act on one character or
 * sweep the GameObjects array with a filter. Side changes all go through Char_ApplySide, which
 * keeps the mode flags, the AI link mask and the target fields in step. Deaths go through
 * SideKill_killOne with one shared KillOptions, except that of a taken-over object, which has its
 * own path.
 */
#include "game/aiactions/SideKillActions.h"

#include "davade/qocore/qostr.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/RouteLookups.h"
#include "game/ai/AICondChars.h"
#include "game/ai/AIGameHooks.h"
#include "game/ai/LevelScriptArgs.h"
#include "game/aiactions/AIActionArgs.h"
#include "game/characters/CharDeaths.h"
#include "game/characters/CharReset.h"
#include "game/characters/CharTypes.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/interactions/LinkTrav.h"
#include "game/interactions/TakeOver.h"
#include "game/levels/CharLists.h"

namespace {

// These three bits together hold the side. A goodie has none of them set, so there is no goodie
// bit to test, and a side change must clear all three before setting the new one.
constexpr uint32_t kSideKillBits = kModeFlagBaddie | kModeFlagNeutral | kModeFlagHittable;
// This bit and the next are tested against the kind flags of a character type, not against
// modeFlags, so they must not be mixed with the kModeFlag values.
constexpr uint32_t kSideKillTypeNeutral = 0x200;
constexpr uint32_t kSideKillTypeBaddie = 0x4;
constexpr uint32_t kSideKillHasTarget = 0x800;  // the creature's has-target bit
// Size of the fixed type array in AIAction_SetSide; further types on the same line are dropped.
constexpr int32_t kSideKillMaxTypes = 10;
// Death kinds: broken into debris, an ordinary scripted death, a taken-over
// object that never respawns.
constexpr int32_t kSideKillDeathDebris = 2;
constexpr int32_t kSideKillDeathNormal = 4;
constexpr int32_t kSideKillDeathTakenOver = 5;

bool SideKill_inUse(const GameObject* c) { return c && (c->charFlags & kCharFlagInUse); }

// In use, active and placed by the AI system.
bool SideKill_activeAI(const GameObject* c) {
    return AICond_InPlay(c) && (c->modeFlags & kModeFlagAISetMember);
}

// The index is not checked against the count, so callers keep it below SideKill_count(). That
// count is 0 when the array is null, which keeps the sweeps from ever using a null entry.
GameObject* SideKill_char(int32_t i) { return GameObjects ? &GameObjects[i] : nullptr; }
int32_t SideKill_count() { return GameObjects ? NumGameObjects : 0; }

// The distance stays squared, which saves a square root; compare it with a squared range.
float SideKill_distSq(const GameObject* a, const GameObject* b) {
    if (!a || !b)
        return 0.0f;
    const float dx = a->pos.x - b->pos.x, dy = a->pos.y - b->pos.y, dz = a->pos.z - b->pos.z;
    return dx * dx + dy * dy + dz * dz;
}

// The type the character's AI creature record gives; -1 none.
int32_t SideKill_recordType(const GameObject* c, AISys* sys) {
    // A placement index of 255 stands for no record, so it must be caught before the lookup.
    if (!(c->modeFlags & kModeFlagAISetMember) || c->ai.placementIndex == 255)
        return -1;
    const AICREATURE* record = AISys_GetCreatureByIndex(sys, c->ai.placementIndex);
    return record ? record->characterType : -1;
}

// What the character has taken over (the mount it rides as the rider);
// null none.
GameObject* SideKill_takenOver(const GameObject* c) {
    // The rider field is read from both ends: here from the character to its mount, and in
    // AIAction_Kill from the mount to its controller. Comparing it with lastMount tells the two
    // apart, so a character that is merely being ridden yields null.
    return c && c->rider && c->lastMount == c->rider ? c->rider : nullptr;
}

// Filled once from the script words and then applied unchanged to each victim. The defaults give
// an ordinary death with no respawn request; terrainParts matters only together with partsOn.
struct KillOptions {
    bool respawn = false;
    bool atOrigin = false;
    bool checkIfDead = false;
    bool debris = false;
    bool partsOn = false;
    bool terrainParts = true;
};

// A character counts as dead already while it is dying or while its respawn timer is still
// running. Without check_if_dead this returns false and such a character is killed again.
bool SideKill_skip(const GameObject* c, const KillOptions& o) {
    return o.checkIfDead && (c->dying || c->respawnTime > 0.0f);
}

void SideKill_breakIntoParts(GameObject* c, bool terrainParts) {
    Char_BreakApart(c, -1, -1, terrainParts ? 1 : 0, 0.0f, 0, 0, 0.0f);
}

void SideKill_killOne(GameObject* c, const KillOptions& o) {
    if (!c)
        return;
    // Both respawn requests are cleared first, so that one left from an earlier kill cannot leak
    // into this death. A respawn at the origin then sets both flags, a plain respawn just the
    // first.
    c->frameFlags &= ~(kCharFrameRespawnWanted | kCharFrameRespawnUncounted);
    if (o.respawn || o.atOrigin)
        c->frameFlags |= kCharFrameRespawnWanted;
    if (o.atOrigin)
        c->frameFlags |= kCharFrameRespawnUncounted;
    // The parts are broken off before Char_Die, while the character has not yet entered its death.
    if (o.partsOn)
        SideKill_breakIntoParts(c, o.terrainParts);
    Char_Die(c, o.debris ? kSideKillDeathDebris : kSideKillDeathNormal, nullptr, 0, 1, 0.0f, 0);
}

}  // namespace

// Works out the new side bits, swaps them into modeFlags without disturbing the other flags,
// rebuilds the link bits to match, and finally compares old and new sides to decide whether the
// target is kept.
void Char_ApplySide(GameObject* c, CharSide side, AISys* sys) {
    if (!c)
        return;
    // Must be read before modeFlags is overwritten, since the target test at the end needs the
    // former side.
    const uint32_t old = c->modeFlags;
    uint32_t bits = 0;
    switch (side) {
        case CharSide::Neutral:
            bits = kModeFlagNeutral;
            break;
        case CharSide::Baddie:
            bits = kModeFlagBaddie;
            break;
        case CharSide::GoodieBaddie:
            bits = kModeFlagHittable;
            break;
        case CharSide::Goodie:
            break;
        case CharSide::Default: {
            const int32_t type = SideKill_recordType(c, sys);
            if (type < 0)
                break;
            // The neutral kind is tested first, so a type that has both kind bits becomes neutral.
            const uint32_t kind = CharType_KindFlags(CharList_Get(type));
            bits = (kind & kSideKillTypeNeutral)  ? kModeFlagNeutral
                   : (kind & kSideKillTypeBaddie) ? kModeFlagBaddie
                                                  : 0u;
            break;
        }
    }
    c->modeFlags = (old & ~kSideKillBits) | bits;
    const uint32_t linkBits = LinkFlag.forGoodies | LinkFlag.forBaddies;
    uint32_t& mask = c->ai.capabilityFlags;
    // Both link bits are cleared before one is granted, so a former side's links do not remain. A
    // baddie gets the baddies' links and a neutral gets neither. A goodie gets the goodies' links,
    // and so does a goodiebaddie, whose hittable bit is not tested here.
    mask &= ~linkBits;
    if (bits & kModeFlagBaddie)
        mask |= LinkFlag.forBaddies;
    else if (!(bits & kModeFlagNeutral))
        mask |= LinkFlag.forGoodies;
    // A baddie made a baddie again shares a bit with its old side and keeps its target. A baddie
    // made neutral shares none and forgets it. A goodie has no side bits, so becoming a goodie
    // clears the target even if the character was one before.
    if ((old & c->modeFlags & kSideKillBits) == 0) {
        c->ai.aiFlags &= ~kSideKillHasTarget;
        c->currentTarget = nullptr;
        c->ai.target = nullptr;
        c->ai.opponent = nullptr;
    }
}

int32_t AIAction_SetSide(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                         int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    GameObject* own = AIActionArgs_Own(creature);
    // An own character that is not in use becomes null, which Char_ApplySide ignores.
    GameObject* target = SideKill_inUse(own) ? own : nullptr;
    CharSide side = CharSide::Neutral;
    int32_t types[kSideKillMaxTypes];
    int32_t typeCount = 0;
    float rangeSq = 0.0f;
    static constexpr struct {
        const char* word;
        CharSide side;
    } kSides[] = {{"neutral", CharSide::Neutral},
                  {"goodie", CharSide::Goodie},
                  {"goody", CharSide::Goodie},
                  {"baddie", CharSide::Baddie},
                  {"baddy", CharSide::Baddie},
                  {"goodiebaddie", CharSide::GoodieBaddie},
                  {"goodybaddy", CharSide::GoodieBaddie},
                  {"default", CharSide::Default}};
    // The last side word wins, and with no side word the side is neutral. A matched side word
    // skips the keyed tests below.
    for (int32_t i = 0; i < count; ++i) {
        const char* word = LevelScriptArgs_Word(words, i);
        bool sideWord = false;
        for (const auto& s : kSides)
            if (AIActionArgs_Is(word, s.word)) {
                side = s.side;
                sideWord = true;
                break;
            }
        if (sideWord)
            continue;
        if (const char* name = LevelScriptArgs_Value(word, "type")) {
            const int32_t type = CharList_FindByName(name);
            if (type >= 0 && typeCount < kSideKillMaxTypes)
                types[typeCount++] = type;
        } else if (const char* name = LevelScriptArgs_Value(word, "character=")) {
            target = AIActionArgs_Character(sys, name);
        } else if (const char* range = LevelScriptArgs_Value(word, "range=")) {
            const float r = AIActionArgs_Number(instance, creature, range);
            // Squared to match SideKill_distSq; a range of 5 is kept as 25.
            rangeSq = r * r;
        }
    }
    if (typeCount == 0 && rangeSq <= 0.0f) {
        Char_ApplySide(target, side, sys);
        return 1;
    }
    for (int32_t i = 0; i < SideKill_count(); ++i) {
        GameObject* c = SideKill_char(i);
        if (!SideKill_activeAI(c))
            continue;
        // The comparison is strict. With a range of 5, a character offset by (3, 4, 0) has a
        // squared distance of 25 and is left out.
        const bool inRange = SideKill_distSq(c, target) < rangeSq;
        bool pass = inRange;
        // With types given, the type must match, and the range counts only if one was given.
        // Without types the range alone decides; the early return above ensures that at least one
        // of the two is present.
        if (typeCount > 0) {
            bool typed = false;
            for (int32_t t = 0; t < typeCount; ++t)
                typed = typed || c->typeIndex == types[t];
            pass = typed && (rangeSq <= 0.0f || inRange);
        }
        if (pass)
            Char_ApplySide(c, side, sys);
    }
    return 1;
}

int32_t AIAction_Kill(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                      int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    GameObject* target = AIActionArgs_Own(creature);
    GameObject* takenOver = nullptr;
    GameObject* except = nullptr;
    bool allAI = false;
    int32_t set = 0;
    AIAREA* area = nullptr;
    KillOptions o;
    for (int32_t i = 0; i < count; ++i) {
        const char* word = LevelScriptArgs_Word(words, i);
        if (LevelScriptArgs_WordHas(word, "character")) {
            // 10 is the length of "character=", so the name starts right after it; the 14 further
            // down is the length of "all_ai_except=" in the same way.
            target = AIActionArgs_Character(sys, AIActionArgs_After(word, 10));
        } else if (LevelScriptArgs_WordHas(word, "opponent")) {
            if (GameObject* opponent = AICond_Opponent(creature))
                target = opponent;
        } else if (LevelScriptArgs_WordHas(word, "player2")) {
            if (sys && CurrentPlayerChar[1])
                target = CurrentPlayerChar[1];
        } else if (LevelScriptArgs_WordHas(word, "player1") ||
                   LevelScriptArgs_WordHas(word, "player")) {
            target = CurrentPlayerChar[0];
        } else if (LevelScriptArgs_WordHas(word, "lastTakeOverObject")) {
            // Uses the target as it stands at this word, so a word naming another character has to
            // come before this one. When nothing is taken over the whole action ends, whatever the
            // other words ask for.
            takenOver = SideKill_takenOver(target);
            if (!takenOver)
                return 1;
        } else if (AIActionArgs_Is(word, "respawn")) {
            o.respawn = true;
        } else if (AIActionArgs_Is(word, "respawn_at_origin")) {
            o.atOrigin = true;
        } else if (LevelScriptArgs_WordHas(word, "all_ai_except")) {
            allAI = true;
            except = AIActionArgs_Character(sys, AIActionArgs_After(word, 14));
        } else if (AIActionArgs_Is(word, "all_ai")) {
            allAI = true;
        } else if (AIActionArgs_Is(word, "check_if_dead")) {
            o.checkIfDead = true;
        } else if (AIActionArgs_Is(word, "debris")) {
            o.debris = true;
        } else if (AIActionArgs_Is(word, "parts_on")) {
            o.partsOn = true;
        } else if (AIActionArgs_Is(word, "dont_terrain_parts")) {
            o.terrainParts = false;
        } else if (const char* value = LevelScriptArgs_Value(word, "set=")) {
            set = AIActionArgs_Set(instance, creature, value);
        } else if (const char* name = LevelScriptArgs_Value(word, "area=")) {
            area = AISys_FindTriggerArea(sys, name);
        }
    }
    // If several kinds of victim were named, the first match in this order wins: all AI, the
    // taken-over object, the set, the area, then the single target. Set 0 counts as no set.
    if (allAI) {
        for (int32_t i = 0; i < SideKill_count(); ++i) {
            GameObject* c = SideKill_char(i);
            if (SideKill_activeAI(c) && c != except && !SideKill_skip(c, o))
                SideKill_killOne(c, o);
        }
    } else if (takenOver) {
        // The controller is released before the object dies, so it is no longer attached when the
        // death starts. Of the options, only the two about parts apply on this path, and the death
        // kind is fixed.
        if (GameObject* controller = takenOver->rider)
            Player_ReleaseTakeOver(controller, 0, nullptr);
        if (o.partsOn)
            SideKill_breakIntoParts(takenOver, o.terrainParts);
        Char_Die(takenOver, kSideKillDeathTakenOver, nullptr, 0, 1, 0.0f, 0);
    } else if (set) {
        for (int32_t i = 0; i < SideKill_count(); ++i) {
            GameObject* c = SideKill_char(i);
            if (AICond_InPlay(c) && c->setNumber == set && !SideKill_skip(c, o))
                SideKill_killOne(c, o);
        }
    } else if (area) {
        const int32_t index = AISys_GetTriggerAreaIndex(sys, area);
        // Trigger areas are held as bits of a 64-bit mask, so index 3 gives the bit 8. An index
        // outside 0 to 63 gives 0, which stops the loop at once and avoids an undefined shift.
        const uint64_t bit = index >= 0 && index < 64 ? uint64_t(1) << index : 0;
        for (int32_t i = 0; bit && i < SideKill_count(); ++i) {
            GameObject* c = SideKill_char(i);
            if (AICond_InPlay(c) && (c->ai.triggerAreaMask & bit) && !SideKill_skip(c, o))
                SideKill_killOne(c, o);
        }
    } else if (target && !SideKill_skip(target, o)) {
        SideKill_killOne(target, o);
    }
    return 1;
}
