/*
 * Holds the gizmo kind lists of the game variants, registers the one that fits the running
 * variant, and sends aim and bolt queries through the registered kinds. Variant 2's list is
 * written out, and the other two are built from it on first use, so a change there reaches all
 * three. Both queries walk the registry by index and prefer a kind's manager in the set over its
 * registry callback. They differ in how they end: the aim query asks every kind and compares
 * distances, while the bolt query stops at the first hit. Registration has to come first, as both
 * answer 0 without a registry.
 */
#include "game/ai/GameGizTypes.h"

#include "game/characters/CharHits.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/gameobject.h"
#include "game/creatures/AttackFlags.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/gizmokinds/BlowUp.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/GizmoLocomote.h"
#include "game/gizmokinds/GizmoMagic.h"
#include "game/gizmokinds/SpellIts.h"
#include "game/gizmokinds/building/GizmoBuildIt.h"
#include "game/gizmokinds/doors/Doors.h"
#include "game/gizmokinds/flow/GizmoGroups.h"
#include "game/gizmokinds/flow/GizmoRandom.h"
#include "game/gizmokinds/flow/GizmoSocket.h"
#include "game/gizmokinds/flow/GizmoSpecial.h"
#include "game/gizmokinds/flow/GizmoTimer.h"
#include "game/gizmokinds/flow/ShadowEditor.h"
#include "game/gizmokinds/pickups/GizmoPickup.h"
#include "game/gizmokinds/pickups/PickupTypes.h"
#include "game/gizmokinds/transport/GizmoLift.h"
#include "game/gizmokinds/transport/GizmoPlatform.h"
#include "game/gizmokinds/transport/GizmoTeleport.h"
#include "game/gizmokinds/transport/GizmoTube.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/gizmomanager.h"
#include "game/progress/BoltAssist.h"
#include "game/progress/Darts.h"

namespace {

// Doubles as the starting best distance, so an answer has to be strictly nearer than this to win.
constexpr float kGameGizNoTarget = 1e9f;
constexpr float kGameGizBoltRumble = 0.6f;

}  // namespace

// The order matters beyond looks: it is the order in which kinds are asked, so it settles which
// kind takes a bolt and which wins an equal distance. A new row also needs kGameGizTypesCount
// raised, and the variant 3 count too unless the kind is named in the exclusion list below.
constinit const GizmoTypeEntry GameGizTypes_Variant2[kGameGizTypesCount + 1] = {
    {GizObstacle_Describe, nullptr},
    {GizmoBuildIt_Describe, nullptr},
    {GizDig_Describe, nullptr},
    {GizSwitch_Describe, nullptr},
    {GizmoPlatform_Describe, nullptr},
    {GizmoLadder_Describe, nullptr},
    {GizmoLift_Describe, nullptr},
    {GizmoPickup_Describe, nullptr},
    {GizmoLightBeam_Describe, nullptr},
    {GizPainting_Describe, nullptr},
    {GizmoCutscene_Describe, nullptr},
    {GizmoGrapple_Describe, nullptr},
    {GizmoLedge_Describe, nullptr},
    {GizSecurityDoor_Describe, nullptr},
    {GizmoMiniCut_Describe, nullptr},
    {GizmoTube_Describe, nullptr},
    {GizmoTurret_Describe, nullptr},
    {GizmoTimer_Describe, nullptr},
    {GizmoRandom_Describe, nullptr},
    {GizmoSpecial_Describe, nullptr},
    {Door_Describe, nullptr},
    {GizMessage_Describe, nullptr},
    {GizPushBlocks_Describe, "Pushblocks"},
    {GizPortal_Describe, nullptr},
    {GizPlug_Describe, nullptr},
    {GizHack_Describe, nullptr},
    {GizTechno_Describe, "Winch (Techno)"},
    {GizmoTeleport_Describe, "Small Access (Teleport)"},
    {GizComplex_Describe, nullptr},
    {GizmoGroup_Describe, nullptr},
    {GizBlowUp_Describe, nullptr},
    {GizItem_Describe, "GizItems"},
    {GizmoSocket_Describe, nullptr},
    {GizmoPuzzle_Describe, nullptr},
    {ShadowEditor_Describe, nullptr},
    {GizFlock_Describe, nullptr},
    {GizHint_Describe, nullptr},
    {nullptr, nullptr},
};

namespace {

// Variant 2's kinds that variant 3 has not.
constexpr GizmoDescribeFn kGameGizNotInVariant3[] = {GizPainting_Describe, GizmoCutscene_Describe,
                                                     GizItem_Describe, GizmoSocket_Describe,
                                                     GizmoPuzzle_Describe};

// Kinds are told apart by their describe function, not by a name, so an exclusion must name the
// very function used in variant 2's list.
bool GameGizInVariant3(GizmoDescribeFn describe) {
    for (GizmoDescribeFn gone : kGameGizNotInVariant3)
        if (gone == describe)
            return false;
    return true;
}

struct GameGizVariant3List {
    GizmoTypeEntry entries[kGameGizTypesVariant3Count + 1];
};

// Copies variant 2's rows in order, leaving out the excluded ones, then adds the locomote kind.
// With 37 rows and 5 exclusions, 32 are copied to slots 0 to 31, the locomote row takes slot 32
// and the null end takes slot 33.
GameGizVariant3List GameGizMakeVariant3() {
    GameGizVariant3List list{};
    int32_t n = 0;
    // The limit keeps one slot free for the locomote row. If variant 2 gained a kind and the
    // variant 3 count stayed as it is, the last kinds would be dropped without notice rather than
    // written past the array.
    for (int32_t i = 0; i < kGameGizTypesCount; ++i)
        if (n < kGameGizTypesVariant3Count - 1 &&
            GameGizInVariant3(GameGizTypes_Variant2[i].describe))
            list.entries[n++] = GameGizTypes_Variant2[i];
    list.entries[n++] = {GizmoLocomote_Describe, nullptr};
    list.entries[n] = {nullptr, nullptr};
    return list;
}

struct GameGizVariant1List {
    GizmoTypeEntry entries[kGameGizTypesVariant1Count + 1];
};

// Copies all of variant 2's rows and swaps two describe functions in place, so every shared kind
// keeps its index. The four added kinds fill slots 37 to 40 and the null end is slot 41.
GameGizVariant1List GameGizMakeVariant1() {
    GameGizVariant1List list{};
    for (int32_t i = 0; i < kGameGizTypesCount; ++i) {
        list.entries[i] = GameGizTypes_Variant2[i];
        // Variant 1's doors belong to door networks.
        if (list.entries[i].describe == Door_Describe)
            list.entries[i].describe = Door_DescribeNetworked;
        // Variant 1's ladders grow in when they are shown.
        if (list.entries[i].describe == GizmoLadder_Describe)
            list.entries[i].describe = GizmoLadder_DescribeGrowing;
    }
    list.entries[kGameGizTypesCount] = {HatMachine_Describe, "Wardrobe (HatMachine)"};
    list.entries[kGameGizTypesCount + 1] = {GizmoPullChain_Describe, nullptr};
    list.entries[kGameGizTypesCount + 2] = {GizmoMagic_Describe, nullptr};
    list.entries[kGameGizTypesCount + 3] = {SpellIt_Describe, nullptr};
    list.entries[kGameGizTypesVariant1Count] = {nullptr, nullptr};
    return list;
}

}  // namespace

// Built on the first call and kept for the whole run, so the returned pointer stays valid and
// later calls give the same list.
const GizmoTypeEntry* GameGizTypes_Variant1() {
    static const GameGizVariant1List list = GameGizMakeVariant1();
    return list.entries;
}

const GizmoTypeEntry* GameGizTypes_Variant3() {
    static const GameGizVariant3List list = GameGizMakeVariant3();
    return list.entries;
}

// GameVariant must be set before this runs, since the kind list, the pickup types and the balloons
// are all chosen from it here.
void RegisterGizmoTypes_GAME(uintptr_t* cursor, uintptr_t* end) {
    const GizmoTypeEntry* list = GameVariant == kGameVariantArcade ? GameGizTypes_Variant3()
                                 : GameVariant == kGameVariantFenn ? GameGizTypes_Variant1()
                                                                   : GameGizTypes_Variant2;
    GizmoTypes_Register(cursor, end, list, kGameGizTypesWord);
    // The pickup types of the variant come with its kinds.
    PickupTypes_Select(GameVariant);
    Pickups_RegisterBalloons(GameVariant);
}

int32_t Gizmos_FindRayTarget(GizmoSet* set, WorldInfo* world, GameObject* character,
                             const QoVec* point, const QoVec* vector, float reach, float reachSqr,
                             int32_t word0, int32_t word1, int32_t word2) {
    // The attack flag is read from the default hit flags, so a character without it keeps its
    // present aim target and no kind is asked.
    if (!GizmoTypes_Registry || !set || !character ||
        !(Attack_DefaultHitFlags(character) & kHitPlayerAttack))
        return 0;
    // Read once before the loop and used only for comparing addresses, so it is never followed.
    const void* current = character->aimTargetObject;
    BoltAimTarget* best = nullptr;
    BoltAimTarget* setAside = nullptr;
    float bestDistance = kGameGizNoTarget;
    for (int32_t kind = 0; kind < GizmoTypes_Count(); ++kind) {
        // Both answers start afresh for each kind, so a kind that reports a find without filling
        // them in can't pass on the previous kind's target.
        BoltAimTarget* target = nullptr;
        float distance = kGameGizNoTarget;
        int32_t found = 0;
        if (GizmoManager* manager = Gizmos_GetManager(set, kind))
            found = manager->FindRayTarget(world, character, point, vector, reach, reachSqr, word0,
                                           word1, word2, &target, &distance);
        else if (const GizmoTypeRecord* record = GizmoTypes_Get(kind);
                 record && record->callbacks.rayTarget)
            found = record->callbacks.rayTarget(world, character, point, vector, reach, reachSqr,
                                                word0, word1, word2, &target, &distance);
        // A find without a target is passed over, as there would be nothing to aim at.
        if (!found || !target)
            continue;
        // Holding the current target back makes a repeated query move on to another one whenever
        // there is one, even if the current target is nearer. With the current at 2 and another at
        // 5, the one at 5 wins.
        if (target == current) {
            setAside = target;
            continue;
        }
        // Strictly less, so at equal distances the earlier kind in the registry stays. An answer
        // that leaves the distance at its start value can't win.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = target;
        }
    }
    BoltAimTarget* winner = best ? best : setAside;
    if (!winner)
        return 0;
    // Reached with the old target too when no other was found, so the aim is set again and the
    // result is still 1.
    Char_SetAimTarget(character, winner);
    return 1;
}

// Unlike the aim query this compares no distances: if two kinds would both be hit, the one
// registered earlier takes the bolt.
int32_t Gizmos_BoltHit(GizmoSet* set, WorldInfo* world, Bolt* bolt, int32_t word0, int32_t word1,
                       float radius, int32_t word2) {
    if (!GizmoTypes_Registry || !set || !bolt || !(bolt->flags & kBoltFlagHitsGizmos))
        return 0;
    const bool single = (bolt->flags & kBoltFlagSinglePoint) != 0;
    const QoVec* points = single ? &bolt->points[1] : &bolt->points[0];
    const int32_t count = single ? 1 : 3;
    for (int32_t kind = 0; kind < GizmoTypes_Count(); ++kind) {
        int32_t hit = 0;
        if (GizmoManager* manager = Gizmos_GetManager(set, kind))
            hit = manager->FindSweptTarget(world, bolt->owner, points, count, radius, word0, word1,
                                           bolt, 1, word2);
        else if (const GizmoTypeRecord* record = GizmoTypes_Get(kind);
                 record && record->callbacks.sweptTarget)
            hit = record->callbacks.sweptTarget(world, bolt->owner, points, count, radius, word0,
                                                word1, bolt, 1, word2);
        // A kind without a hit lets the next be asked; past this point the bolt is used up and the
        // loop can't go on.
        if (!hit)
            continue;
        // The hit event and the rumble come before the explosion, while the bolt and its owner can
        // still be read as they were at the hit.
        Bolt_HitEventCallback(bolt);
        // A bolt may have no owner; then there is no pad to rumble, but the hit counts all the
        // same.
        if (bolt->owner)
            Rumble_Pad(Char_RumblePad(bolt->owner), kGameGizBoltRumble);
        Bolt_Explode(bolt, 1);
        return 1;
    }
    return 0;
}

void GameGizTypesResetForTests() {
    GizmoTypes_ResetForTests();
    GizDescribeResetForTests();
    GizKind_Magic = -1;
    SpellItsResetForTests();
}
