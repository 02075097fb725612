/*
 * Finds characters by one pass over GameObjects per call, keeping the best match so far and
 * returning a pointer into that array. The three searches share one basic candidate test, then
 * apply their own filters before comparing squared distances. Only the aim search reads the shared
 * state: the targeting switch, the punch request it uses up on entry, and the hostility masks.
 * CharPick_LevelStart must run before a level fills its masks, since it clears them all.
 */
#include "game/characters/CharPick.h"

#include "davade/qomath/qoangle.h"
#include "davade/qomath/qovec.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharCreate.h"
#include "game/characters/CharKnockOut.h"
#include "game/characters/CharStun.h"
#include "game/characters/CharTypes.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/levels/GameConfig.h"
#include "game/progress/ArcadeManager.h"
#include "game/progress/GameplayLookups.h"

#include <cmath>
#include <cstring>

// Only Char_FindAimTarget tests this; the two nearest searches still answer while it is set.
constinit uint8_t Char_TargetingOff = 0;
constinit uint8_t Char_PunchSearch = 0;
// Entry r belongs to the searcher's slot and bit s to the candidate's: slot 2 may aim at slot 5
// when entry 2 holds 0x20.
constinit uint64_t Char_HostilityMasks[64] = {};

namespace {

// Aim cone and ranges without a bolt type.
constexpr float kCharPickNearRangeSqr = 6.25f;
// Ranges are compared with squared distances, so 6.25 stands for 2.5 units and 100 for 10.
constexpr float kCharPickMidRangeSqr = 100.0f;
constexpr uint16_t kCharPickMidAngle = 0x2000;
constexpr uint16_t kCharPickFarAngle = 0x1555;
// The nearest search's starting bound.
constexpr float kCharPickFarAway = 1.0e8f;

// The rules every search applies: in use, active, not inactive, and a
// context row without the no-search flag.
bool CharPick_isCandidate(const GameObject* c) {
    if (!GameObject_IsActive(c) || c->inactive)
        return false;
    return !(CharContext_Row(c->ctx.contextId)->ctxFlags & kCtxFlagNoSearch);
}

bool CharPick_inContext(const GameObject* c, int32_t id) {
    return Char_InContext(c->ctx.contextId, id);
}

}  // namespace

GameObject* Char_FindNearestInRange(const QoVec* point, float radius, const GameObject* skip) {
    if (!point || !GameObjects)
        return nullptr;
    GameObject* best = nullptr;
    // One bound is both the range limit and the best so far: radius 5 starts it at 25, and a hit
    // at 9 leaves only distances below 9 able to win. Radius 0 finds nobody.
    float bound = radius * radius;
    for (int32_t i = 0; i < NumGameObjects; ++i) {
        GameObject* c = &GameObjects[i];
        if (c == skip || !CharPick_isCandidate(c) || (c->status & kCharStatusNoTarget) ||
            !c->targetableBit)
            continue;
        const float d = QoVecXZDistSqr(point, &c->centre, nullptr);
        if (d < bound) {
            bound = d;
            best = c;
        }
    }
    return best;
}

GameObject* Char_FindNearest(const QoVec* point, const GameObject* skip, uint32_t typeFlagMask,
                             float radius, float extraGap, int32_t animId, int32_t typeId,
                             int32_t playerFilter, float* outDistSqr, int32_t horizontalOnly,
                             CharFindTest test) {
    if (!point || !GameObjects)
        return nullptr;
    GameObject* best = nullptr;
    // Even without a radius, a candidate 10000 units away or farther is never picked, as its
    // squared distance is not below this bound.
    float bestDist = kCharPickFarAway;
    for (int32_t i = 0; i < NumGameObjects; ++i) {
        GameObject* c = &GameObjects[i];
        if (!CharPick_isCandidate(c))
            continue;
        if (typeId != -1 && c->typeIndex != typeId)
            continue;
        const bool player = (c->charFlags & kCharFlagPlayerControlled) != 0;
        // Player numbers are tried first, so 99 and 100 have their special meaning only while
        // Players_Count does not exceed them. A value such as -1 fails all three tests and filters
        // nothing.
        if (playerFilter >= 0 && playerFilter < Players_Count) {
            if (c->playerIndex != playerFilter)
                continue;
        } else if (playerFilter == kCharFindAnyPlayer) {
            if (!player)
                continue;
        } else if (playerFilter == kCharFindNoPlayer) {
            if (player)
                continue;
        }
        if (c == skip || (c->status & kCharStatusNoTarget))
            continue;
        // Every bit of the mask is required: mask 0x6 turns away a type that has only 0x2.
        if (typeFlagMask && (CharType_KindFlags(c->type) & typeFlagMask) != typeFlagMask)
            continue;
        if (animId >= 0 && !(c->model && CharModel_HasAnim(c->model, animId)))
            continue;
        // The test runs before the distance checks, so it is also called for candidates that turn
        // out to be too far away.
        if (test && !test(c))
            continue;
        const float d = horizontalOnly ? QoVecXZDistSqr(point, &c->centre, nullptr)
                                       : QoVecDistSqr(point, &c->centre, nullptr);
        // A radius of 0 or less means no limit here, unlike in Char_FindNearestInRange.
        if (radius > 0.0f && !(d < radius * radius))
            continue;
        if (skip) {
            // Radii 1 and 0.5 with a gap of 0.5 give a reach of 2, so the squared distance must be
            // below 4. It is still measured from the point, not from skip's centre.
            const float reach = c->radius + skip->radius + extraGap;
            if (!(d < reach * reach))
                continue;
        }
        if (d < bestDist) {
            bestDist = d;
            best = c;
        }
    }
    if (best && outDistSqr)
        *outDistSqr = bestDist;
    return best;
}

GameObject* Char_FindAimTarget(GameObject* searcher, const QoVec* point, const QoVec* dir,
                               float boxHalf, float maxDistSqr, uint32_t typeFlagMask,
                               int32_t useDir, int32_t targetableOnly, int32_t boltType,
                               float minDistSqr, GameObject* single, int32_t noSideTest,
                               uint16_t nearAngle) {
    // The punch rules hold for this one search only.
    const bool punch = Char_PunchSearch != 0;
    // Cleared ahead of the early returns, so that a search refused at once still uses up the
    // request and the next search does not inherit it.
    Char_PunchSearch = 0;
    if (Char_TargetingOff || !searcher || !point || !GameObjects)
        return nullptr;

    // 1. The cone and its ranges.
    const BoltTypeRecord* bolt = boltType >= 0 ? BoltType_Get(boltType, nullptr) : nullptr;
    float nearRange = kCharPickNearRangeSqr, midRange = kCharPickMidRangeSqr;
    uint16_t angles[3] = {nearAngle, kCharPickMidAngle, kCharPickFarAngle};
    uint32_t boltFlags = 0;
    // A bolt type replaces all three angles, the caller's nearAngle included. If the lookup gives
    // null, the defaults above stay.
    if (bolt) {
        nearRange = bolt->nearRangeSqr;
        midRange = bolt->midRangeSqr;
        angles[0] = bolt->nearAngle;
        angles[1] = bolt->midAngle;
        angles[2] = bolt->farAngle;
        boltFlags = bolt->flags;
    }
    const bool flat = (boltFlags & kBoltTypeFlatAim) != 0;

    // 2. The direction.
    QoVec aim = {0.0f, 0.0f, 0.0f};
    if (useDir && dir) {
        aim = *dir;
        // Flattened before normalising: the cone test needs a unit vector, and dropping y
        // afterwards would shorten it and narrow the cone.
        if (flat)
            aim.y = 0.0f;
        QoVecNorm(&aim, &aim);
    }
    const ArcadeManager* arcade = g_arcadeManager.Get();
    // Mode 0 lifts the side test and also the hostility test of step 5, which depends on the same
    // flag.
    if (arcade && arcade->GetMode() == 0)
        noSideTest = 1;
    const bool playerSearch = (searcher->charFlags & kCharFlagPlayerControlled) != 0;
    // The slot is masked to 0 to 63 to stay inside the table. The mask only matters when a player
    // searches.
    const uint64_t hostile = Char_HostilityMasks[searcher->spawnSlot & 63];

    GameObject* best = nullptr;
    GameObject* current = nullptr;
    float bound = maxDistSqr;
    for (int32_t i = 0; i < NumGameObjects; ++i) {
        GameObject* c = &GameObjects[i];
        // The single character still has to pass every test below.
        if (single && c != single)
            continue;
        // 3. Who may be aimed at.
        if (c == searcher || !CharPick_isCandidate(c))
            continue;
        if (targetableOnly && !c->targetableByte)
            continue;
        if ((c->frameFlags & kCharFrameHidden) ||
            ((boltFlags & kBoltTypeNeedsTargetable) && !c->targetableBit))
            continue;
        if (CharPick_inContext(c, CharContextId_BeenTakenOver) ||
            CharPick_inContext(c, CharContextId_Eaten) ||
            CharPick_inContext(c, CharContextId_GetIn))
            continue;
        // A type mask replaces the side test altogether, and one shared bit is enough, where
        // Char_FindNearest wants them all. Without a mask, sides 0x1 and 0x1 exclude each other,
        // while 0x1 and 0x2, or no side at all, pass.
        if (typeFlagMask) {
            if (!(CharType_KindFlags(c->type) & typeFlagMask))
                continue;
        } else if (!noSideTest && (c->modeFlags & searcher->modeFlags & kModeFlagSideBits)) {
            continue;
        }
        if (Char_IsCarriedSpecially(c))
            continue;
        // 4. The punch rules.
        if (punch) {
            // A tied character is passed over only when the searcher lacks its own targetable bit.
            if (CharPick_inContext(c, CharContextId_Deactivated) &&
                (c->ctx.ctxKind == kKnockOutTied || c->ctx.ctxKind == kKnockOutTiedHeld) &&
                !searcher->targetableBit)
                continue;
            if (GameRules.punchAlwaysStun && (CharPick_inContext(c, CharContextId_Stunned) ||
                                              CharPick_inContext(c, CharContextId_TakeHit)))
                continue;
        }
        // 5. A player aims only at those its slot is hostile to.
        if (playerSearch && !noSideTest && !(c->frameFlags & kCharFrameAlwaysHostile) &&
            !(hostile & (uint64_t(1) << (c->spawnSlot & 63))))
            continue;
        // 6. Not its pair partner, nor one whose partner it is.
        const bool paired =
            searcher->partner == c && (searcher->pairMode == 1 || searcher->pairMode == 2);
        // The link is checked from both ends, each with the pairMode of the record that holds the
        // partner pointer.
        const bool pairedBack = c->partner == searcher && (c->pairMode == 1 || c->pairMode == 2);
        if (paired || pairedBack)
            continue;
        // 7. Inside the box.
        if (std::fabs(c->centre.x - point->x) > boxHalf ||
            std::fabs(c->centre.z - point->z) > boxHalf)
            continue;
        // 8. Distance and cone.
        QoVec offset = {c->centre.x - point->x, c->centre.y - point->y, c->centre.z - point->z};
        // Flat aim makes the distance horizontal too: an offset of (3, 4, 0) counts as 9 instead
        // of 25, against the ranges and both limits.
        if (flat)
            offset.y = 0.0f;
        const float d = offset.x * offset.x + offset.y * offset.y + offset.z * offset.z;
        // Both limits are exclusive. With minDistSqr 0 this also drops a candidate exactly at the
        // point, whose offset has no direction to normalise.
        if (!(d < bound) || !(d > minDistSqr))
            continue;
        QoVec toward;
        QoVecNorm(&toward, &offset);
        QoVec along = aim;
        // Without a direction the axis is the level heading to this candidate, so only elevation
        // is tested: offset (3, 4, 0) gives (1, 0, 0) against (0.6, 0.8, 0), a cosine of 0.6.
        if (!useDir || !dir) {
            const QoVec level = {offset.x, 0.0f, offset.z};
            QoVecNorm(&along, &level);
        }
        // The near angle needs useDir; without it close candidates get the mid angle. With the
        // default ranges and useDir set, 4 takes the near angle, 50 the mid and 100 already the
        // far one.
        const uint16_t angle =
            (d < nearRange && useDir) ? angles[0] : (d < midRange ? angles[1] : angles[2]);
        // A larger cosine means a smaller angle, so the candidate must lie strictly inside the
        // cone.
        if (!(QoCosAng(angle) < QoVecDot(&along, &toward)))
            continue;
        // 9. The current target only as a fall-back.
        if (c == searcher->currentTarget) {
            // The bound is left alone, so another character farther away than the current target
            // can still be chosen.
            current = c;
            continue;
        }
        best = c;
        bound = d;
    }
    return best ? best : current;
}

// With the masks at zero, a player's search under the side rules finds only characters flagged
// always hostile until bits are set again.
void CharPick_LevelStart() {
    Char_TargetingOff = 0;
    std::memset(Char_HostilityMasks, 0, sizeof Char_HostilityMasks);
}

// Also drops a punch request that no search has used up yet.
void CharPickResetForTests() {
    Char_TargetingOff = 0;
    Char_PunchSearch = 0;
    std::memset(Char_HostilityMasks, 0, sizeof Char_HostilityMasks);
}
