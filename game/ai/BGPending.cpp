/*
 * Answers the arcade AI's questions of place and membership: who is inside an area, which safe
 * position, free switch or enemy is nearest, and whether a member has arrived. The team queries
 * search the g_teams pair, whose entries are null until BGPendingSetTeamsForTests sets them.
 * Switch claims take the time as an argument and lapse only when next asked about.
 */
#include "game/ai/BGPending.h"

#include "davade/qofile/qotimer.h"
#include "davade/qomath/qovec.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/RouteLookups.h"
#include "game/characters/gameobject.h"
#include "game/gizmos/GizFind.h"

constinit MemoryManager* ArcadeAI_Pool = nullptr;

namespace {
Team* g_teams[2] = {nullptr, nullptr};
}  // namespace

float ArcadeAI_Now() {
    uint64_t ticks = 0;
    QoTimerGetTicks(&ticks);
    return QoTimerTicksToSeconds(ticks);
}

bool ArcadeAI_InArea(const GameObject* character, const AIAREA* area) {
    if (!character || !area)
        return false;
    // The mask holds one bit per trigger area, by its index within its system. The range check
    // keeps the shift defined, and an index outside 0..63 counts as not inside.
    const int32_t i = AISys_GetTriggerAreaIndex(area->sys, area);
    return i >= 0 && i < 64 && ((character->ai.triggerAreaMask >> i) & 1u) != 0;
}

QoVec SafePosition::Position() const { return locator ? locator->position : QoVec{}; }

SafePosition* AvoidArea::NearestSafePosition(const QoVec& point) const {
    SafePosition* best = nullptr;
    float bestSq = 0.0f;
    for (SafePosition* s = safePositions.Head(); s; s = s->Next()) {
        const QoVec at = s->Position();
        const float d = QoVecDistSqrOnly(&point, &at);
        // The first entry is taken at any distance, so null means an empty list; on a tie the
        // earlier entry stays.
        if (!best || d < bestSq) {
            best = s;
            bestSq = d;
        }
    }
    return best;
}

bool TriggerSwitch::Position(QoVec* out) const {
    const QoVec* at = gizmo ? Gizmo_GetPosition(gizmo) : nullptr;
    if (!at)
        return false;
    *out = *at;
    return true;
}

void TriggerSwitch::Claim(GameObject* by, float now, float hold) {
    claimant = by;
    claimTime = now;
    holdTime = hold;
}

// Not const, because a lapsed claim is cleared here. A claim made at 10 seconds with a hold of 5
// still stands at 15 and falls just after.
bool TriggerSwitch::StillClaimed(float now) {
    if (claimant && now - claimTime > holdTime)
        claimant = nullptr;
    return claimant != nullptr;
}

void TriggerSwitch::Release(float hold) {
    claimant = nullptr;
    holdTime = hold;
}

TriggerSwitch* TriggerArea::NearestFreeSwitch(const QoVec& point, float maxDistanceSq, float now) {
    TriggerSwitch* best = nullptr;
    float bestSq = maxDistanceSq;
    for (TriggerSwitch* s = switches.Head(); s; s = s->Next()) {
        QoVec at;
        if (s->StillClaimed(now) || !s->Position(&at))
            continue;
        const float d = QoVecDistSqrOnly(&point, &at);
        // Strict, so a switch exactly at the distance limit is not chosen.
        if (d < bestSq) {
            best = s;
            bestSq = d;
        }
    }
    return best;
}

int32_t Team::CountInArea(const AIAREA* area) const {
    int32_t n = 0;
    for (TeamMember* m = members.Head(); m; m = m->Next())
        if (ArcadeAI_InArea(m->character, area))
            ++n;
    return n;
}

int32_t Team::CountOthersInArea(const AIAREA* area) const {
    int32_t n = 0;
    for (Team* t : g_teams)
        if (t && t != this)
            n += t->CountInArea(area);
    return n;
}

AITeamMember* Team::NearestEnemy(const QoVec& point, float* distanceSq) const {
    AITeamMember* best = nullptr;
    float bestSq = 0.0f;
    for (Team* t : g_teams) {
        if (!t || t == this)
            continue;
        for (TeamMember* m = t->members.Head(); m; m = m->Next()) {
            if (!m->character)
                continue;
            const float d = QoVecDistSqrOnly(&point, &m->character->pos);
            if (!best || d < bestSq) {
                // The cast is unchecked: a member with a character in these teams has to be an
                // AITeamMember.
                best = static_cast<AITeamMember*>(m);
                bestSq = d;
            }
        }
    }
    if (distanceSq)
        *distanceSq = bestSq;
    return best;
}

float AITeamMember::GotoDistanceSq() const {
    if (!gotoLocator || !character)
        return 0.0f;
    return QoVecDistSqrOnly(&character->pos, &gotoLocator->position);
}

bool AITeamMember::Arrived() const {
    if (gotoArea)
        return ArcadeAI_InArea(character, gotoArea);
    // The locator is tested first because GotoDistanceSq returns 0 without one, which would read
    // as arrived.
    return gotoLocator && GotoDistanceSq() <= 1.0f;
}

Team* ArcadeAI_GetTeam(int32_t index) {
    return index == 0 || index == 1 ? g_teams[index] : nullptr;
}

AITeamMember* ArcadeAI_FindMember(const GameObject* character) {
    // Without this, null would match a member that has no character.
    if (!character)
        return nullptr;
    for (Team* t : g_teams)
        if (t)
            for (TeamMember* m = t->members.Head(); m; m = m->Next())
                if (m->character == character)
                    return static_cast<AITeamMember*>(m);
    return nullptr;
}

void BGPendingSetTeamsForTests(Team* first, Team* second) {
    // Only the pointers are stored and nothing here deletes the teams, so they must stay alive
    // while the queries can reach them.
    g_teams[0] = first;
    g_teams[1] = second;
}
