/*
 * Shares out the right to attack each player character among the characters that have it as their
 * opponent. AIGame_AssignAttackTurns rebuilds the lists and the attackTurn bytes, and the turn,
 * delay and distance queries only read them, so their answers are as old as the last pass. List
 * order decides both who gets a turn and how long or how far off the others wait.
 */
#include "game/ai/AttackTurns.h"

#include "davade/qomath/qovec.h"
#include "game/characters/CharSight.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/maths/gamegeom.h"

AttackTurnEntry AttackTurns_Lists[kAttackTurnSlots][kAttackTurnListed + 1] = {};
AttackTurnSettings AttackTurns_Settings;

namespace {

constexpr float kAttackTurnEnd = 1e9f;
// Applied to a squared distance: a former holder at 100 counts as 75, so a rival at 80 does not
// displace it but one at 70 does. This steadies turns between attackers at similar range.
constexpr float kAttackTurnKeepFactor = 0.75f;
constexpr int32_t kAttackTurnHolders = 4;  // former holders remembered per slot
constexpr float kAttackTurnNoSlotDelay = 0.75f;
constexpr float kAttackTurnWayMargin = 0.125f;

bool IsMember(const GameObject* c) {
    return GameObject_IsActive(c) && (c->scheduleFlags & kCharScheduleAttackQueue) &&
           Char_Opponent(c);
}

float CentreDistSq(const GameObject* a, const GameObject* b) {
    return QoVecDistSqrOnly(&a->centre, &b->centre);
}

}  // namespace

void AIGame_AssignAttackTurns() {
    GameObject* holders[kAttackTurnSlots][kAttackTurnHolders] = {};
    int32_t holderCount[kAttackTurnSlots] = {};
    int32_t listed[kAttackTurnSlots] = {};

    for (int32_t i = 0; GameObjects && i < NumGameObjects; ++i) {
        GameObject* c = &GameObjects[i];
        if (!IsMember(c))
            continue;
        // The old turn is noted before the reset, under the slot it was held for, so a character
        // that has since changed opponent gets no advantage in its new list.
        const uint8_t held = c->attackTurn;
        if (held < kAttackTurnSlots && holderCount[held] < kAttackTurnHolders)
            holders[held][holderCount[held]++] = c;
        c->attackTurn = kAttackTurnNone;
        GameObject* opponent = Char_Opponent(c);
        const int32_t slot = Players_SlotOf(opponent);
        // Once 16 are listed, later objects are left out even when nearer, and go without a turn.
        if (slot < 0 || listed[slot] >= kAttackTurnListed)
            continue;
        AttackTurns_Lists[slot][listed[slot]++] = {c, CentreDistSq(c, opponent)};
    }
    // Entries past the terminator may be left from an earlier pass, so readers must stop at the
    // first null attacker.
    for (int32_t s = 0; s < kAttackTurnSlots; ++s)
        AttackTurns_Lists[s][listed[s]] = {nullptr, kAttackTurnEnd};

    for (int32_t s = 0; s < kAttackTurnSlots; ++s) {
        if (!PlayerCharacters[s])
            continue;
        AttackTurnEntry* list = AttackTurns_Lists[s];
        const int32_t n = listed[s];
        // Former holders count nearer (once each), then the list is sorted
        // by distance, equal distances keeping their order.
        for (int32_t e = 0; e < n; ++e)
            for (int32_t h = 0; h < holderCount[s]; ++h)
                if (list[e].attacker == holders[s][h])
                    list[e].distance *= kAttackTurnKeepFactor;
        for (int32_t e = 1; e < n; ++e)
            for (int32_t k = e; k > 0 && list[k].distance < list[k - 1].distance; --k) {
                const AttackTurnEntry t = list[k];
                list[k] = list[k - 1];
                list[k - 1] = t;
            }
        for (int32_t e = 0; e < AttackTurns_Settings.maxAttackers && list[e].attacker; ++e)
            list[e].attacker->attackTurn = uint8_t(s);
    }
}

int32_t AIGame_IsMyTurnToAttack(const GameObject* character, const GameObject* target) {
    if (!character)
        return 0;
    if (!(character->scheduleFlags & kCharScheduleAttackQueue))
        return 1;
    if (target && Players_SlotOf(target) < 0)
        return 1;
    const uint8_t slot = character->attackTurn;
    return slot < kAttackTurnSlots && PlayerCharacters[slot] == target ? 1 : 0;
}

float AIGame_AttackDelay(const GameObject* character) {
    const int32_t slot = character ? Players_SlotOf(Char_Opponent(character)) : -1;
    if (slot < 0 || slot >= kAttackTurnSlots)
        return kAttackTurnNoSlotDelay;
    const AttackTurnSettings& set = AttackTurns_Settings;
    int32_t waiting = 0;
    int32_t groups = 0;
    for (const AttackTurnEntry& e : AttackTurns_Lists[slot]) {
        if (!e.attacker)
            break;
        if (e.attacker == character)
            return set.delayBase + set.delayStep * float(groups);
        // Turn holders do not count, as the && skips the increment for them. With groupSize 2 and
        // the default times, the third waiting entry has one full group ahead and gets 0.75 + 0.75
        // = 1.5 seconds. A groupSize of 0 acts like 1.
        if (e.attacker->attackTurn == kAttackTurnNone && ++waiting >= set.groupSize) {
            ++groups;
            waiting = 0;
        }
    }
    return set.delayBase;
}

void AIGame_SetMaxAttackers(int32_t n) {
    // The upper limit equals kAttackTurnHolders; raising it alone would leave some former holders
    // without their distance advantage.
    AttackTurns_Settings.maxAttackers = n < 0 ? 0 : n > 4 ? 4 : n;
}

void AIGame_SetAttackGroupSize(int32_t n) { AttackTurns_Settings.groupSize = n < 0 ? 0 : n; }

void AIGame_SetAttackDelayStep(float secs) {
    // The comparison is written so that a NaN also becomes 0.
    AttackTurns_Settings.delayStep = secs > 0.0f ? secs : 0.0f;
}

void AIGame_SetAttackDelayBase(float secs) {
    AttackTurns_Settings.delayBase = secs > 0.0f ? secs : 0.0f;
}

void AttackTurns_LevelReset() {
    AIGame_SetMaxAttackers(1);
    for (auto& list : AttackTurns_Lists)
        for (AttackTurnEntry& e : list)
            e = {nullptr, kAttackTurnEnd};
}

int32_t AIGame_IsPartyInWay(const GameObject* attacker, const GameObject* target) {
    if (!attacker || !target || (attacker->modeFlags & (kModeFlagBaddie | kModeFlagNeutral)))
        return 0;
    const float targetSq = CentreDistSq(attacker, target);
    // Coinciding centres would make the scale below divide by zero.
    if (!(targetSq > 0.0f))
        return 0;  // no line to the target
    QoVec u;
    QoVecSub(&u, &target->centre, &attacker->centre);
    QoVecScale(&u, &u, 1.0f / QoVecMag(&u));
    // The ray is given no end, so the distance test has to drop characters level with or beyond
    // the target before the hit test.
    for (const GameObject* p : PlayerCharacters) {
        if (!GameObject_IsActive(p) || p == attacker || p == target ||
            !(CentreDistSq(attacker, p) < targetSq))
            continue;
        // The margin is added before squaring, since the test is passed the squared radius.
        const float r = p->collisionRadius + kAttackTurnWayMargin;
        if (RaySphere_Test(&attacker->centre, &u, &p->centre, r * r, nullptr))
            return 1;
    }
    return 0;
}

float Char_AttackQueueDistance(const GameObject* character) {
    const int32_t slot = character ? Players_SlotOf(Char_Opponent(character)) : -1;
    if (slot < 0 || slot >= kAttackTurnSlots)
        return kAttackQueueBase;
    int32_t ahead = 0;
    for (const AttackTurnEntry& e : AttackTurns_Lists[slot]) {
        if (!e.attacker || e.attacker == character)
            break;
        if (e.attacker->attackTurn == kAttackTurnNone)
            ++ahead;
    }
    // Turn holders add nothing: with one holder and two waiting entries ahead, this gives 2.5 + 2
    // * 1.0 = 4.5.
    return kAttackQueueBase + kAttackQueueStep * float(ahead);
}
