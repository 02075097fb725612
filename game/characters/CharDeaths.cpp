// Deaths, spawns and respawns: Char_Die's steps, the guarded kill, the break
// apart and the once-a-frame life step.
#include "game/characters/CharDeaths.h"
#include "dovidaz/ai/RouteMove.h"

#include "davade/qomath/qotypes.h"
#include "dovidaz/Effects/DeathEffectSeams.h"
#include "dovidaz/Effects/ParticleRuntime.h"
#include "dovidaz/Maths/vuvec.h"
#include "dovidaz/ai/AICreatureFrame.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/Locators.h"
#include "game/ai/AISets.h"
#include "game/builder/BuilderKillSeams.h"
#include "game/characters/CharAIFrame.h"
#include "game/characters/CharAbilityStandIns.h"
#include "game/characters/CharActivate.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharHits.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/CharReset.h"
#include "game/characters/CharSight.h"
#include "game/characters/CharStun.h"
#include "game/characters/CharTypeAssign.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/Cheats.h"
#include "game/characters/GameObjects.h"
#include "game/characters/MindControl.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/TypeSwap.h"
#include "game/characters/gameobject.h"
#include "game/creatures/AttackFlags.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GameHooks.h"
#include "game/flow/HitFlowSeams.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/HitGizmoSeams.h"
#include "game/gizmos/CarriedDropSeams.h"
#include "game/gizmos/GizFind.h"
#include "game/hud/HintSystem.h"
#include "game/hud/HudHitSeams.h"
#include "game/interactions/CharInteractHelpers.h"
#include "game/interactions/CombatSeams.h"
#include "game/interactions/DroppedHats.h"
#include "game/interactions/PushStates.h"
#include "game/interactions/TakeOverSeams.h"
#include "game/levels/GameCamExtras.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamemaths.h"
#include "game/progress/ArcadeManager.h"
#include "game/progress/ProgressSeams.h"
#include "game/vehicles/VehicleHitSeams.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// A carried collectable flies off for this many frames.
constexpr int32_t kDeathsCarryFrames = 30;

constexpr uint32_t kDeathsKindVehicle = kCharTypeKindVehicle;
constexpr uint32_t kDeathsKindRobot = 0x4000000;
constexpr uint32_t kDeathsKindNoBreak = 0x2000000;
constexpr uint32_t kDeathsAbilityCannon = 1u << 11;
constexpr uint32_t kDeathsF1CurrentLayers = 1u << 30;  // "die_usecurrentlayers"
constexpr uint32_t kDeathsStatusRespawned = 0x2000;
constexpr uint8_t kDeathsNoPlacement = 255;
// Group flag bits. With 0x4 set the lead passes to the last living member instead of the first;
// 0x2 lets a counting group run down its wait and spawn as one. A group spawn clears 0x8 and 0x4
// but keeps 0x2.
constexpr uint8_t kDeathsGroupLastLeads = 0x4;
constexpr uint8_t kDeathsGroupTogether = 0x2;
constexpr uint8_t kDeathsGroupCleared = 0x8 | 0x4;
// The values of ai.spawnState. Waiting becomes Spawned at once or through Counting, which runs
// spawnWait down. A death leads back to Counting or on to Finished. Held marks a creature inside a
// crate until DeathsCrates makes it Spawned.
constexpr uint8_t kSpawnWaiting = 0;
constexpr uint8_t kSpawnCounting = 1;
constexpr uint8_t kSpawnSpawned = 2;
constexpr uint8_t kSpawnHeld = 3;
constexpr uint8_t kSpawnFinished = 4;
constexpr float kDeathsPartyRespawn = 2.0f;
constexpr float kDeathsArcadeRespawn = 5.0f;
constexpr float kDeathsCreatureRespawn = 1.0f;
constexpr float kDeathsProtect = 2.5f;
constexpr int32_t kDeathsSfxBreak = 119;
constexpr int32_t kDeathsSfxCrate = 139;
constexpr int32_t kDeathsCrates = 8;

// A creature hidden in a crate and the time left until it opens; a null creature marks a free
// slot.
struct DeathsCrate {
    GameObject* creature;
    float time;
};
struct DeathsState {
    DeathsCrate crates[kDeathsCrates];
};
constinit DeathsState Deaths = {};

bool DeathsPlayer(const GameObject* c) { return c && (c->charFlags & kCharFlagPlayerControlled); }
bool DeathsHasSlot(const GameObject* c) { return c->playerIndex >= 0; }
bool DeathsAIDriven(const GameObject* c) { return (c->modeFlags & kModeFlagAISetMember) != 0; }
// A creature that comes back through its AI locator: both mode flags are needed, so a set member
// without the respawn flag is removed after death unless its frame flags ask for a respawn.
bool DeathsLocatorCreature(const GameObject* c) {
    return DeathsAIDriven(c) && (c->modeFlags & kModeFlagLocatorRespawn);
}
bool DeathsFixed(const GameObject* c) { return (c->modeFlags & kModeFlagHeadingLocked) != 0; }
uint32_t DeathsKind(const GameObject* c) { return CharType_KindFlags(c->type); }
float DeathsRandom() { return float(Rand16()) / 65535.0f; }
// Held to 1 to 10, so that (difficulty - 1) / 9 in the formulas below stays between 0 and 1.
float DeathsDifficulty() { return float(std::clamp<int32_t>(DifficultyValue, 1, 10)); }

AISys* DeathsAISys() { return WorldInfo_Current ? WorldInfo_Current->aiSys : nullptr; }
// The creature's spawn locator; null without one.
AICREATURE* DeathsLocator(const GameObject* c) {
    if (c->ai.placementIndex == kDeathsNoPlacement)
        return nullptr;
    return AISys_GetCreatureByIndex(DeathsAISys(), c->ai.placementIndex);
}
// Reads a stored byte as signed, so 255 becomes -1, the value that CharDeaths_AllowedSpawns takes
// as no limit.
int32_t DeathsSigned(uint8_t byte) { return int32_t(int8_t(byte)); }

// The spawns the creature's locator allows at the current difficulty.
int32_t DeathsAllowed(const GameObject* c, const AICREATURE* loc) {
    const int32_t minimum = loc ? DeathsSigned(loc->minRespawns) : 0;
    const int32_t maximum = loc ? DeathsSigned(loc->maxRespawns) : 0;
    // One more than the spawns so far, so the count test cannot stop a heading-locked character
    // from coming back.
    if (DeathsFixed(c))
        return int32_t(c->ai.spawnCount) + 1;
    return CharDeaths_AllowedSpawns(minimum, maximum, int32_t(DeathsDifficulty()),
                                    int32_t(c->ai.spawnCount));
}

// The character leaves its spawn group; a leader hands the lead on.
void DeathsLeaveGroup(GameObject* c) {
    CharSpawnGroup* g = c->spawnGroup;
    if (!g)
        return;
    // Members are known by the low six bits of their index. The bit goes before the search for a
    // new leader, which accepts only members still in the mask.
    g->memberMask &= ~(uint64_t(1) << (c->index & 63));
    if (g->leader != c)
        return;
    g->leader = nullptr;
    // The stored count can exceed the array, so the loop is capped at the array's size.
    const int32_t n = std::min<int32_t>(g->count, kCharSpawnGroupMembers);
    for (int32_t i = 0; i < n; ++i) {
        GameObject* m = g->members[i];
        if (m && m != c && m->deadKind == 0 && (g->memberMask >> (m->index & 63)) & 1) {
            g->leader = m;
            // Without the flag the first living member takes the lead and the search ends; with it
            // the loop runs on and each later living member overwrites the choice, leaving the
            // last one.
            if (!(g->flags & kDeathsGroupLastLeads))
                break;
        }
    }
}

// Breaks up the character and the one it has as pad source. Both layer arguments and the direction
// are -1, which selects the whole body and gives no sideways push from a direction.
void DeathsBreakPair(GameObject* c, int32_t partFlags, float lift) {
    Char_BreakApart(c, -1, -1, partFlags, lift, 0, -1, 0.0f);
    if (c->padSource)
        Char_BreakApart(c->padSource, -1, -1, partFlags, lift, 0, -1, 0.0f);
}

// Brings out the gizmo tied to this character's death. The pointer is cleared at the end, so a
// later death does not place it again.
void DeathsShowGizmo(GameObject* c) {
    if (!c->deathGizmo || !WorldInfo_Current)
        return;
    GizmoSet* set = WorldInfo_Current->gizmos;
    GIZMO* gizmo = static_cast<GIZMO*>(c->deathGizmo);
    Gizmo_Activate(set, gizmo, 1);
    Gizmo_SetVisibility(set, gizmo, 1);
    QoVec lo = {};
    QoVec hi = {};
    Gizmo_GetBounds(gizmo, &lo, &hi);
    // Raises the gizmo by its lower bound so that its underside rests at the last safe height:
    // with lo.y at -0.5 it is placed 0.5 higher.
    const QoVec at = {c->lastSafePos.x, c->lastSafePos.y - lo.y, c->lastSafePos.z};
    Gizmo_Place(gizmo, &at, 0, 0, 0, 0, 0, 0);
    c->deathGizmo = nullptr;
}

// Step 5: the death effects and sound.
void DeathsEffects(GameObject* c) {
    const char* names[4] = {};
    if (DeathsKind(c) & kDeathsKindRobot) {
        names[0] = "ROBOT_DEATH_1";
        names[1] = "ROBOT_DEATH_2";
        names[2] = "ROBOT_DEATH_3";
    } else if (leap::Ability(c, kDeathsAbilityCannon)) {
        names[0] = "CANNON_DEATH";
    }
    // A doomed character dies without the die sound. Char_Die leaves the Doomed context only after
    // this call, so the test still sees it.
    if (!leap::In(c, CharContextId_Doomed))
        Char_PlayDieSfx(c);
    if (DeathsPlayer(c))
        Rumble_CharacterMedium(c);
    const bool vehicle = DeathsKind(c) & kDeathsKindVehicle;
    // Taken before Char_Die halves a vehicle's velocity, so the effect moves at half the speed of
    // the moment of death, not a quarter.
    const QoVec half = {c->vel.x * 0.5f, c->vel.y * 0.5f, c->vel.z * 0.5f};
    for (const char* name : names)
        if (name)
            Effects_FireNamed(name, &c->centre, vehicle ? &half : nullptr);
}

// Step 11: a player-controlled character is moved to its respawn place.
void DeathsMovePlayer(GameObject* c) {
    const VuVec centre(c->centre);
    // One particle flies off for each collectable carried, then the count is emptied.
    for (int32_t i = c->carryCount; i > 0; --i)
        Particles_EmitRotatedTimed(Deaths_CarryParticleType, &centre, kDeathsCarryFrames, 0, 0);
    c->carryCount = 0;
    GameCam_BlendFromCurrent(&GameCam_Main, 1.0f, 0.0f, 0);
    // A heading-locked character stays where it died; only its carried items and the camera have
    // been dealt with.
    if (DeathsFixed(c))
        return;
    GameObject* mate = c->mate;
    // The mate's position is used only when the mate is unpartnered or partnered with this
    // character. A mate partnered with someone else is ignored and the start point is used.
    if (mate && (!mate->partner || mate->partner == c)) {
        Char_SetPosition(c, &mate->pos);
    } else {
        if (Arcade_On && ArcadeManager_HasModeFlag(0x20))
            if (ArcadeManager* arcade = g_arcadeManager.Get())
                arcade->OnHit(nullptr, c, 0);
        if (const QoVec* start = Char_GetStartPoint(c))
            Char_SetPosition(c, start);
    }
    // The centre, AI body and route are brought up to the new position in this order, so the AI
    // side does not go on from the place of death.
    Char_UpdateCentre(c);
    Char_WriteAIBody(c);
    AICreature_FollowRoute(AISys_Get(), c->ai.body, &c->ai, INT_MAX, true);
}

// Step 15: the sight state.
void DeathsClearSight(GameObject* c) {
    Char_ForgetSight(c);
    c->targetCharacter = nullptr;
    c->alertTime = 0.0f;
    if (c->linked) {
        // The link back is cut only if it still points here; the other character may have linked
        // to someone else since.
        if (c->linked->linked == c)
            c->linked->linked = nullptr;
        c->linked = nullptr;
    }
}

// Step 17: every other character drops its references to the dead one.
void DeathsDropReferences(GameObject* c) {
    for (GameObject* o = GameObjects_NextActive(nullptr); o; o = GameObjects_NextActive(o)) {
        if (o == c)
            continue;
        // Must come before ctxTarget is cleared below, because this test recognises the pusher by
        // that same pointer.
        if (leap::In(o, CharContextId_MagicPush) && o->ctx.ctxTarget == c)
            GizmoMagic_UpdateCharacter(o, 0);
        if (o->ctx.ctxTarget == c)
            o->ctx.ctxTarget = nullptr;
        if (o->followLink == c)
            o->followLink = nullptr;
    }
}

// Step 19: whether a character without a slot comes back, and how.
void DeathsRespawnDecision(GameObject* c, int32_t firstKind, bool builderMark) {
    // Reached from Char_Die only for characters without a slot that died with kind 4 or 5. Kind 5
    // is final: the character goes inactive and Finished, whatever its respawn flags say.
    if (firstKind == 5) {
        Char_SetActive(c, 0);
        c->ai.spawnState = kSpawnFinished;
        return;
    }
    bool atSpawnPlace = builderMark;
    if (!builderMark) {
        if (!DeathsLocatorCreature(c)) {
            if (!(c->frameFlags & kCharFrameRespawnWanted)) {
                Char_SetActive(c, 0);
                c->ai.spawnState = kSpawnFinished;
                return;
            }
        } else if (c->frameFlags & kCharFrameRespawnWanted) {
            // An uncounted respawn goes back to the locator; a counted one leaves this false and
            // the creature comes back where it died.
            atSpawnPlace = (c->frameFlags & kCharFrameRespawnUncounted) != 0;
        } else {
            const AICREATURE* loc = DeathsLocator(c);
            // spawnCount includes the first spawn. With 3 allowed, the creature may return after
            // its first and second deaths and is Finished after the third.
            if (int32_t(c->ai.spawnCount) >= DeathsAllowed(c, loc)) {
                Char_SetActive(c, 0);
                c->ai.spawnState = kSpawnFinished;
                return;
            }
            atSpawnPlace = true;
        }
    }
    c->respawnTime = kDeathsCreatureRespawn;
    // Still active and dead here, so DeathsLife runs respawnTime down and calls DeathsRespawn on
    // the spot. Past this line the creature goes inactive and DeathsWaiting counts spawnWait
    // instead.
    if (!atSpawnPlace)
        return;
    const AICREATURE* loc = DeathsLocator(c);
    Char_SetActive(c, 0);
    c->ai.spawnState = kSpawnCounting;
    if (!loc)
        c->spawnWait = 1.0f;
    else if (loc->minRespawnTime <= 0.0f || loc->maxRespawnTime <= 0.0f)
        c->spawnWait = 2.0f * DeathsRandom();
    else
        c->spawnWait = loc->maxRespawnTime;
}

// ---- The life step ----

void DeathsRemove(GameObject* c) {
    DeathsLeaveGroup(c);
    if (c->carried)
        Char_DropCarried(c);
    Char_RemoveFromLevel(c, 0);
}

// The dead character's time has run out: what comes next.
void DeathsAfterDeath(GameObject* c) {
    // Clears this character's bit in the sight masks of all records in use, inactive ones too, so
    // that nobody still counts it as seen. `bit` is the inverted mask, with only the dead
    // character's bit at zero.
    for (GameObject* o = GameObjects_NextInUse(nullptr); o; o = GameObjects_NextInUse(o)) {
        const uint64_t bit = ~(uint64_t(1) << (c->index & 63));
        o->sees &= bit;
        o->seenConfirmed &= bit;
    }
    // Characters outside the AI sets and those with a player slot only get a respawn delay here;
    // DeathsLife counts it down from the next step and then respawns them.
    if (!DeathsAIDriven(c) || DeathsHasSlot(c)) {
        c->respawnTime =
            ArcadeManager_HasModeFlag(0x100) ? kDeathsArcadeRespawn : kDeathsPartyRespawn;
        return;
    }
    if (!DeathsLocatorCreature(c)) {
        if (c->frameFlags & kCharFrameRespawnWanted)
            c->respawnTime = kDeathsCreatureRespawn;
        else
            DeathsRemove(c);
        return;
    }
    const AICREATURE* loc = DeathsLocator(c);
    // Three ways on: with no respawn wanted the spawn count decides, a counted wish respawns in
    // place after a short delay, and an uncounted wish skips the count test and goes back to the
    // locator.
    if (!(c->frameFlags & kCharFrameRespawnWanted)) {
        if (int32_t(c->ai.spawnCount) >= DeathsAllowed(c, loc)) {
            Char_SetActive(c, 0);
            c->ai.spawnState = kSpawnFinished;
            return;
        }
    } else if (!(c->frameFlags & kCharFrameRespawnUncounted)) {
        c->respawnTime = kDeathsCreatureRespawn;
        return;
    }
    Char_SetActive(c, 0);
    c->ai.spawnState = kSpawnCounting;
    // Blends the wait by difficulty: 1 gives f = 1 and the longest time, 10 gives f = 0 and the
    // shortest. With times of 2 and 11, difficulty 4 gives f = 2/3 and a wait of 8.
    const float f = 1.0f - (DeathsDifficulty() - 1.0f) / 9.0f;
    c->spawnWait = loc ? f * loc->maxRespawnTime + (1.0f - f) * loc->minRespawnTime : 0.0f;
}

// Step 2.2: a slot character of a builder level outside a valid position.
void DeathsBuilderPlace(GameObject* c) {
    const LevelData* level = WorldInfo_Current ? WorldInfo_Current->level : nullptr;
    // Does nothing outside builder levels, for characters without a slot, or where the position is
    // already valid.
    if (!level || !(level->flags2 & kLevelFlag2BuiltByBuilder) || !DeathsHasSlot(c) ||
        Builder_IsValidPosition(&c->pos))
        return;
    if (DeathsPlayer(c)) {
        Builder_RespawnPlayer(c);
    } else {
        GameObject* p1 = PlayerCharacters[0];
        if (p1 && p1 != c) {
            // Prefers player one's last safe position and falls back on its current one if that
            // fails the builder's test. Player one itself, or a level without one, takes the
            // height branch below.
            c->pos = Builder_IsValidPosition(&p1->lastSafePos) ? p1->lastSafePos : p1->pos;
        } else if (Builder_Height() != kBuilderNoHeight) {
            c->pos.y = Builder_Height() + 2.0f;
        }
    }
    // Previous and simulated positions are set to the new place too, so neither still holds the
    // old one.
    c->prevPos = c->pos;
    c->simPosition = c->pos;
}

// The type's start values again (the state bit and touch bit kept over a
// respawn stay as they are): alive, full hit points, shield and pieces, no
// state.
void DeathsRevive(GameObject* c) {
    c->deadKind = 0;
    c->deadTime = 0.0f;
    c->framesAlive = 0;
    c->health = c->maxHealth;
    // A type without data gets no shield hits; health comes from the record's own maxHealth and
    // does not depend on the type data.
    const CharTypeData* d = CharType_Data(c->type);
    c->shieldHits = d ? d->shieldHitPoints : 0;
    c->healthLevel = 4;
    Char_EnterContext(c, kCharContextNone, -1);
    c->statusFlags |= kDeathsStatusRespawned;
}

// Brings a dead character back. Slot characters go to their start point if they have one; others
// rise where they are. The order matters: place first, builder correction next, then the warp, and
// only then the revival.
void DeathsRespawn(GameObject* c) {
    if (DeathsHasSlot(c))
        if (const QoVec* start = Char_GetStartPoint(c))
            c->pos = *start;
    Char_UpdateCentre(c);
    c->vel = {0.0f, -0.1f, 0.0f};
    DeathsBuilderPlace(c);
    // A copy, so that the warp's target is not the very field of the character being moved.
    const QoVec at = c->pos;
    Char_Warp(c, &at);
    DeathsRevive(c);
    if (DeathsHasSlot(c)) {
        // Char_Kill refuses a protected character unless told to clear the protection, which
        // covers the first moments after a respawn.
        c->protectTime = kDeathsProtect;
        Effects_FireNamed("RESPAWN", &c->centre, nullptr);
        if (DeathsPlayer(c)) {
            Sfx_Play(Rand16() < 0x8000 ? 54 : 55, &c->centre, 0);
            Rumble_PadForTicks(Char_RumblePad(c), 1);
        }
    }
    Char_WriteAIBody(c);
    AICreature_FollowRoute(AISys_Get(), c->ai.body, &c->ai, INT_MAX, true);
    GameObject* mate = c->mate;
    // The mate is put back on only if it is free or already partnered with this character, and is
    // active, alive and not doomed.
    if (mate && (!mate->partner || mate->partner == c) && GameObject_IsActive(mate) &&
        mate->deadKind == 0 && !leap::In(mate, CharContextId_Doomed))
        Char_RemountMate(mate, c);
}

// A creature spawns at its locator (a dead one comes back to life); every
// spawn counts, the first one too.
void DeathsSpawn(GameObject* c) {
    // Without a locator the creature appears where its record stands.
    if (const AICREATURE* loc = DeathsLocator(c))
        Char_Warp(c, &loc->position);
    Char_SetActive(c, 1);
    c->ai.spawnState = kSpawnSpawned;
    if (c->deadKind != 0)
        DeathsRevive(c);
    ++c->ai.spawnCount;
}

// Whether player one stands in the locator's trigger area. False when the AI system, its areas,
// the trigger area or player one is absent.
bool DeathsPlayerOneInside(const AICREATURE* loc) {
    const AISys* sys = DeathsAISys();
    const GameObject* p1 = PlayerCharacters[0];
    if (!sys || !loc->triggerArea || !p1 || !sys->areas)
        return false;
    // The area's place in the system's array is its bit in the player's mask. The mask is tested
    // up to bit 63, so an area further on counts as not entered.
    const int64_t i = loc->triggerArea - sys->areas;
    return i >= 0 && i < sys->areaCount && i < 64 && ((p1->ai.triggerAreaMask >> i) & 1u);
}

// The creature's AI step, once: its body from where it stands, then its
// script and movement.
void DeathsRunAIOnce(GameObject* c) {
    AISys* sys = DeathsAISys();
    if (!sys)
        return;
    Char_WriteAIBody(c);
    AI_UpdateCreature(sys, c, &c->ai, c->onGround ? 1 : 0, GameFrameTime, 0, 1, 0);
}

// Step 3: a character in use that is not yet in the level.
void DeathsWaiting(GameObject* c, float dt) {
    // Heading-locked locator creatures run their AI even while inactive, except during a spawn
    // count.
    if (DeathsFixed(c) && DeathsLocatorCreature(c) && c->ai.spawnState != kSpawnCounting)
        DeathsRunAIOnce(c);
    AICREATURE* loc = DeathsLocator(c);
    if (!loc) {
        if (c->ai.spawnState == kSpawnCounting) {
            c->spawnWait -= dt;
            if (c->spawnWait <= 0.0f) {
                // Without a locator the character is only switched on: this path neither raises
                // spawnCount nor revives it.
                Char_SetActive(c, 1);
                c->ai.spawnState = kSpawnSpawned;
            }
        } else if (c->ai.spawnState != kSpawnHeld) {
            // Only a dead character is removed: one that has not come into
            // the level yet (an AI set member waiting for its set) stays.
            if (DeathsLocatorCreature(c))
                DeathsRunAIOnce(c);
            else if (c->deadKind != 0 && !(c->frameFlags & kCharFrameRespawnWanted))
                DeathsRemove(c);
        }
        return;
    }
    const int32_t difficulty = int32_t(DeathsDifficulty());
    CharSpawnGroup* g = c->spawnGroup;
    // Staggers a group's members by their place in it: with staggerStart 0.5, member 3 waits 1.5.
    // Single creatures, and locators without a stagger time, wait 0.
    const float groupWait = g && g->count >= 2 && loc->staggerStart > 0.0f
                                ? float(c->groupIndex) * loc->staggerStart
                                : 0.0f;
    if (c->ai.spawnState == kSpawnWaiting) {
        // Activation by area without an area could not trigger, so the locator itself is changed
        // to activate at once.
        if (loc->activateType == 1 && !loc->triggerArea)
            loc->activateType = 0;
        if (loc->activateType == 0 || (loc->activateType == 1 && DeathsPlayerOneInside(loc))) {
            // A creature meant for a higher difficulty is Finished without having spawned.
            if (loc->activateDifficulty > difficulty)
                c->ai.spawnState = kSpawnFinished;
            else if (groupWait > 0.0f && c->groupIndex != 0) {
                c->ai.spawnState = kSpawnCounting;
                c->spawnWait = groupWait;
            } else {
                DeathsSpawn(c);
            }
        } else if (loc->activateType == 2 && loc->activateDifficulty <= difficulty) {
            // For type 2 nothing here spawns the creature; its AI step runs while it is inactive,
            // as long as the difficulty allows it.
            DeathsRunAIOnce(c);
        }
        return;
    }
    // A grouped creature counts down only while its group has the together flag; one without a
    // group needs no flag.
    if (c->ai.spawnState != kSpawnCounting || (g && !(g->flags & kDeathsGroupTogether)))
        return;
    if (loc->activateType == 1 && loc->triggerArea && !DeathsPlayerOneInside(loc)) {
        // Player one has left the area, so the wait starts over in full instead of resuming where
        // it stopped.
        c->spawnWait = groupWait;
        return;
    }
    c->spawnWait -= dt;
    if (c->spawnWait > 0.0f)
        return;
    if (!g) {
        DeathsSpawn(c);
        return;
    }
    // The first member whose wait runs out spawns the whole group, itself included. All take its
    // locator and route first, because DeathsSpawn warps each to the locator its own record names.
    const int32_t n = std::min<int32_t>(g->count, kCharSpawnGroupMembers);
    for (int32_t i = 0; i < n; ++i) {
        GameObject* m = g->members[i];
        if (!m)
            continue;
        m->ai.placementIndex = c->ai.placementIndex;
        m->ai.routeIndex = c->ai.routeIndex;
        DeathsSpawn(m);
        if (!g->leader)
            g->leader = m;
    }
    // With 0x4 gone, a later loss of the leader hands the lead to the first living member.
    g->flags = uint8_t(g->flags & ~kDeathsGroupCleared);
}

void DeathsCrates(float dt) {
    for (DeathsCrate& crate : Deaths.crates) {
        GameObject* c = crate.creature;
        if (!c)
            continue;
        crate.time -= dt;
        if (crate.time > 0.0f)
            continue;
        // The slot is freed before the creature is shown, so it opens only once.
        crate.creature = nullptr;
        Effects_FireNamed("CRATE_POP", &c->centre, nullptr);
        Effects_FireNamed("CRATE_PART", &c->centre, nullptr);
        c->ai.spawnState = kSpawnSpawned;
        c->shown = 1;
        Sfx_Play(kDeathsSfxCrate, &c->centre, 0);
        GameCam_Judder(&GameCam_Main, 0.1f, 0, nullptr);
        Rumble_AllPlayers(1.0f, 0.0f, 2);
    }
}

// One life step. Inactive characters wait for their spawn. Dead ones first run out deadDuration,
// then DeathsAfterDeath chooses between a respawn delay, a locator wait and removal; a delay above
// zero counts down to DeathsRespawn.
void DeathsLife(GameObject* c, float dt) {
    if (!GameObject_IsActive(c)) {
        DeathsWaiting(c, dt);
        return;
    }
    if (c->deadKind != 0) {
        if (c->deathHook) {
            void (*hook)(GameObject*) = c->deathHook;
            // Cleared before the call, so the hook runs once per setting and may set another for
            // itself.
            c->deathHook = nullptr;
            hook(c);
        }
        if (c->respawnTime <= 0.0f) {
            c->deadTime += dt;
            // Strictly greater: a death with deadDuration 0 still needs a step with dt above zero
            // before it moves on.
            if (c->deadTime > c->deadDuration) {
                c->deadTime = c->deadDuration;
                DeathsAfterDeath(c);
            }
            return;
        }
    }
    if (c->respawnTime > 0.0f) {
        c->respawnTime -= dt;
        if (c->respawnTime <= 0.0f) {
            c->respawnTime = 0.0f;
            DeathsRespawn(c);
        }
        return;
    }
}

}  // namespace

// Spawns allowed in total, the first included, rising from minimum + 1 at difficulty 1 to maximum
// + 1 at 10. The division drops the fraction: minimum 0, maximum 3 and difficulty 5 give 12 / 9 =
// 1, so 2 spawns. A maximum of -1 stays one ahead of the count and sets no limit.
int32_t CharDeaths_AllowedSpawns(int32_t minimum, int32_t maximum, int32_t difficulty,
                                 int32_t spawnCount) {
    if (maximum == -1)
        return spawnCount + 1;
    return (maximum - minimum) * (difficulty - 1) / 9 + 1 + minimum;
}

// Kills unless the character is null, already dead or protected, and returns null in those cases;
// otherwise returns the character. Char_Die has neither the dead nor the protection test, so a
// caller that needs them must come through here.
GameObject* Char_Kill(GameObject* character, int32_t kind, GameObject* killer,
                      int32_t clearProtection, int32_t breakApart, int32_t breakFlag,
                      float breakLift) {
    if (!character || character->deadKind != 0)
        return nullptr;
    if (clearProtection)
        character->protectTime = 0.0f;
    else if (character->protectTime > 0.0f)
        return nullptr;
    if (Arcade_On && DeathsHasSlot(character) && character->playerIndex < 2) {
        // With the index limited to 0 and 1, this picks the other player. The hit is reported only
        // when that player exists and the slot really holds this character.
        GameObject* other = PlayerCharacters[1 - character->playerIndex];
        if (other && PlayerCharacters[character->playerIndex] == character)
            if (ArcadeManager* arcade = g_arcadeManager.Get())
                arcade->OnHit(other, character, DeathsFixed(other) ? 1 : 0);
    }
    if (DeathsPlayer(character))
        GameCam_JudderRandom(&GameCam_Main);
    Char_Die(character, kind, killer, breakApart, breakFlag, breakLift, 0);
    return character;
}

// Carries out a death without asking whether it is allowed. Kind 5 is treated as 4, and 4 becomes
// 2 with the partners killed as well; 3 also becomes 2, and kinds other than 2 to 5 end as 1.
// firstKind keeps the original, which later steps need to tell a partner's death from a direct
// one.
int32_t Char_Die(GameObject* c, int32_t kind, GameObject* killer, int32_t breakApart,
                 int32_t breakFlag, float breakLift, int32_t quiet) {
    if (!c)
        return 0;
    (void)killer;
    const int32_t firstKind = kind;
    // Comes before the velocity is cut below, because robot and vehicle pieces take their speed
    // from it.
    if (breakApart)
        DeathsBreakPair(c, breakFlag, breakLift);
    DeathsShowGizmo(c);
    if (kind == 5)
        kind = 4;
    if (DeathsPlayer(c))
        DeathCounters_Add();
    Grapple_Release(c);
    if (Char_HasTypeSwap(c))
        TypeSwap_End(c, 0);
    if ((c->takeOverFlags & kTakeOverControlled) || c->mindOther)
        Player_ReleaseTakeOver(c, 0, nullptr);
    if (kind != 4)
        DeathsEffects(c);
    Hat_Drop(c);
    // The builder's respawn mark: the builder does not take part yet.
    const bool builderMark = false;
    if (leap::In(c, CharContextId_Doomed))
        Char_EnterContext(c, kCharContextNone, -1);
    bool killPartner = false;
    if (kind == 4) {
        kind = 2;
        killPartner = true;
    }
    if (DeathsKind(c) & kDeathsKindVehicle) {
        c->vel = {c->vel.x * 0.5f, c->vel.y * 0.5f, c->vel.z * 0.5f};
        if ((c->objectFlags & kCharObjectBreakable) && !DeathsPlayer(c))
            Hint_Show(50);
    } else {
        c->vel.x = c->vel.z = 0.0f;
    }
    if (kind == 3)
        kind = 2;
    const bool asPartner = firstKind == 4 || firstKind == 5;
    if (!asPartner && !DeathsHasSlot(c) && !quiet)
        Creature_OnHurt(c, 3);
    if (c->heldItem)
        Char_DropCarried(c);
    c->deadKind = uint8_t(kind == 2 ? 2 : 1);
    // Takes the health the character still has, so it must run before health is set to 0. Deaths
    // of kind 4 and 5 cost no hearts.
    if (!asPartner)
        Char_LoseHearts(c, c->health);
    c->health = 0;
    Char_StopPushing(c);
    // Both partners are noted before the link is cut and the gizmos released. deadKind is already
    // set by now, so a partner that points back here finds this character dead and the recursion
    // ends.
    GameObject* partner = c->partner;
    GameObject* padPartner = c->padSource ? c->padSource->partner : nullptr;
    c->partner = nullptr;
    Char_ReleaseFromGizmos(c, 1);
    // A partner that is dead already is not killed again (a pair that
    // partners each other would otherwise kill back and forth).
    if (killPartner) {
        if (partner && partner != c && partner->deadKind == 0)
            Char_Die(partner, 4, nullptr, 0, 1, 0.0f, 0);
        if (padPartner && padPartner != c && padPartner != partner && padPartner->deadKind == 0)
            Char_Die(padPartner, 4, nullptr, 0, 1, 0.0f, 0);
    }
    Char_ResetState(c);
    c->controlFlags2 &= ~kCharControl2Frozen;
    if (DeathsPlayer(c))
        DeathsMovePlayer(c);
    c->deadTime = 0.0f;
    if (c->deadKind == 1)
        c->previousPosition = c->pos;
    // Kind 1 stays down for 0.5 before DeathsLife goes on; kind 2 has no such pause and also loses
    // its bank angle.
    c->deadDuration = c->deadKind == 2 ? 0.0f : 0.5f;
    if (c->deadDuration == 0.0f)
        c->bankAngle = 0;
    Char_EnterAIStateNow(c, "BeenKilled", GameFrameTime);
    DeathsLeaveGroup(c);
    DeathsClearSight(c);
    if (DeathHook)
        DeathHook(c);
    DeathsDropReferences(c);
    if (!DeathsHasSlot(c))
        Combat_ForgetCharacter(c);
    // Only deaths of kind 4 and 5 settle the respawn at once. Other characters without a slot are
    // decided in DeathsAfterDeath when their dead time is over.
    if (!DeathsHasSlot(c) && (asPartner || builderMark))
        DeathsRespawnDecision(c, firstKind, builderMark);
    if (!DeathsHasSlot(c) && c->carried)
        Char_DropCarried(c);
    return 1;
}

// Throws the body's pieces as debris. Inactive characters, ghosts and no-break types throw
// nothing, breakable objects are left to the vehicle code, and robots go as a single throw that
// ignores the layer and push arguments. The rest throw one piece per layer in the mask.
void Char_BreakApart(GameObject* c, int32_t onlyLayer, int32_t exceptLayer, int32_t partFlags,
                     float lift, int32_t useStartVelocity, int32_t direction, float speed) {
    if (!GameObject_IsActive(c) || (DeathsKind(c) & kDeathsKindNoBreak) ||
        leap::Ability(c, kCharAbilityGhost))
        return;
    if (c->objectFlags & kCharObjectBreakable) {
        Vehicles_OnBreakApart(c);
        Sfx_Play(kDeathsSfxBreak, &c->centre, 0);
        return;
    }
    Sfx_Play(kDeathsSfxBreak, &c->centre, 0);
    const CharTypeData* d = CharType_Data(c->type);
    const bool currentLayers = CharType_FlagWord(c->type, 0) & kDeathsF1CurrentLayers;
    // Changes the character's own visible layers to the dead set, unless its type is flagged to
    // keep the current ones.
    if (!currentLayers && d)
        c->layerMask = Char_GetLayerMask(d->layerMasks[kCharLayersDead], c);
    const uint32_t flags = partFlags ? 0x90u : 0x480u;
    const bool robot = DeathsKind(c) & kDeathsKindRobot;
    const bool vehicle = DeathsKind(c) & kDeathsKindVehicle;
    DebrisThrow piece = {};
    piece.character = c;
    piece.partFlags = flags;
    if (robot) {
        piece.layer = -1;
        piece.velocity = {c->vel.x * 0.75f, c->vel.y * 0.75f + 5.0f, c->vel.z * 0.75f};
        piece.scale[0] = piece.scale[1] = 0.2f;
        piece.gravity = -10.0f;
        piece.life[0] = 7.0f;
        piece.life[1] = 9.0f;
        Debris_Throw(&piece);
        return;
    }
    ThrownParts_Throw(c, onlyLayer, exceptLayer, partFlags, lift, useStartVelocity, direction,
                      speed);
    // onlyLayer wins over exceptLayer, and values outside 0 to 31 leave the mask whole. onlyLayer
    // 3 keeps just bit 8 of the mask, while exceptLayer 3 removes it.
    uint32_t mask = currentLayers ? c->layerMask : (d ? d->layerMasks[kCharLayersDead] : 0u);
    if (onlyLayer >= 0 && onlyLayer < 32)
        mask &= 1u << onlyLayer;
    else if (exceptLayer >= 0 && exceptLayer < 32)
        mask &= ~(1u << exceptLayer);
    QoVec push = {};
    if (vehicle)
        push = {c->vel.x * 0.75f, c->vel.y * 0.75f, c->vel.z * 0.75f};
    else if (useStartVelocity)
        push = {c->startVelocity.x * 0.75f, c->startVelocity.y * 0.75f, c->startVelocity.z * 0.75f};
    else if (direction >= 0) {
        // A full turn is 65536 units, and 65536 / 10430.378 is about 6.2832 radians. Direction
        // 16384 is a quarter turn and pushes along +x; 0 pushes along +z.
        const float radians = float(direction & 0xFFFF) / 10430.378f;
        push = {speed * std::sin(radians), 0.0f, speed * std::cos(radians)};
    }
    const float up = lift + (onlyLayer >= 0 ? 1.0f : 0.0f);
    piece.scale[0] = piece.scale[1] = 0.1f;
    piece.gravity = -5.0f;
    for (int32_t layer = 0; layer < 32; ++layer) {
        if (!(mask & (1u << layer)))
            continue;
        // A random upward unit direction: (0, 1, 0) turned about z, then x.
        const float az = DeathsRandom() * 6.2831853f;
        const float ax = DeathsRandom() * 6.2831853f;
        const QoVec dir = {-std::sin(az), std::cos(az) * std::cos(ax), std::cos(az) * std::sin(ax)};
        piece.layer = layer;
        // The absolute value turns downward directions up, so before the push each piece rises at
        // a speed between `up` and `up` + 1.
        piece.velocity = {dir.x + push.x, std::fabs(dir.y) + up + push.y, dir.z + push.z};
        Debris_Throw(&piece);
    }
    // A frozen character adds one more throw with layer -1, straight up and without the sideways
    // push.
    if (c->controlFlags2 & kCharControl2Frozen || leap::In(c, CharContextId_Frozen)) {
        piece.layer = -1;
        piece.velocity = {0.0f, up, 0.0f};
        Debris_Throw(&piece);
    }
}

// Crates are opened before the characters are stepped, so a creature released this frame is
// already marked Spawned when its own life step runs.
void Chars_UpdateLife() {
    const float dt = GameFrameTime;
    DeathsCrates(dt);
    for (GameObject* c = GameObjects_NextInUse(nullptr); c; c = GameObjects_NextInUse(c))
        DeathsLife(c, dt);
}

// Throws a crate as debris, hides the creature and marks it Held until the crate opens. A null
// character does nothing, and the result is 0 in all cases.
int32_t Creature_SpawnInCrate(GameObject* character, float height, float openTime) {
    if (!character)
        return 0;
    DebrisThrow crate = {};
    crate.character = character;
    crate.layer = -1;
    crate.velocity = {0.0f, height, 0.0f};
    crate.scale[0] = crate.scale[1] = 0.1f;
    crate.gravity = -2.0f;
    crate.partFlags = Attack_DefaultHitFlags(character);
    Debris_Throw(&crate);
    character->shown = 0;
    character->ai.spawnState = kSpawnHeld;
    for (DeathsCrate& slot : Deaths.crates) {
        // A creature that already has a slot can reuse it, which restarts its time. A negative
        // openTime becomes 0 and opens at the next crate step.
        if (!slot.creature || slot.creature == character) {
            slot = {character, openTime > 0.0f ? openTime : 0.0f};
            return 0;
        }
    }
    // Every crate slot is busy: the crate opens at once.
    DeathsCrate now = {character, 0.0f};
    // Slot 0 is borrowed: its crate moves into `now`, a step of zero time opens the new one
    // without ageing the others, and the old crate is then put back with its time unchanged.
    std::swap(Deaths.crates[0], now);
    DeathsCrates(0.0f);
    Deaths.crates[0] = now;
    return 0;
}

constinit int32_t Deaths_CarryParticleType = -1;

// Forgets all pending crates without opening them, so creatures still hidden in them stay hidden
// and Held.
void CharDeathsResetForTests() {
    Deaths = DeathsState{};
    Deaths_CarryParticleType = -1;
}
