/*
 * Answers point queries and scatter requests by walking a swarm's linked list of groups. A query
 * stops at the first group that matches, while a scatter reaches every group, whether or not the
 * point lies in its box. Each scatter overwrites the group's record, so only the count carries
 * over from earlier ones.
 */
#include "game/creatures/swarmgroups.h"

namespace {

constexpr float kSwarmGroupsHeightMargin = 0.01f;

bool SwarmGroupsInBox(const SwarmGroup* g, const QoVec* p) {
    return g->minX <= p->x && p->x <= g->maxX && g->minZ <= p->z && p->z <= g->maxZ;
}

uint8_t SwarmGroupsStrengthByte(float strength) {
    const float scaled = strength * 100.0f;
    if (!(scaled > 0.0f))  // also for a value that is no number
        return 0;
    // The cap comes before the cast, since converting a float beyond the byte's range is
    // undefined. The cast drops the fraction: 0.5 gives 50, 3 gives 255.
    return scaled >= 255.0f ? uint8_t(255) : uint8_t(scaled);
}

}  // namespace

bool SwarmGroup_Contains(const SwarmGroup* group, const QoVec* point) {
    return group && point && SwarmGroupsInBox(group, point) &&
           (!group->areaTest || group->areaTest(group, point));
}

void SwarmGroup_Scatter(SwarmGroup* group, const QoVec* point, float radius, float heightOffset,
                        float strength) {
    if (!group || !point)
        return;
    SwarmGroupScatter& s = group->scatter;
    ++s.count;
    s.point = *point;
    s.radius = radius;
    // The size of a negative offset does not matter: with a base of 2, offset 1.5 gives 3.51, but
    // -1 and -4 both give 1.99.
    s.height = heightOffset >= 0.0f ? group->baseHeight + heightOffset + kSwarmGroupsHeightMargin
                                    : group->baseHeight - kSwarmGroupsHeightMargin;
    s.strength = SwarmGroupsStrengthByte(strength > 0.0f ? strength : group->defaultStrength);
}

bool CritterSwarm_Contains(const CritterSwarm* swarm, const QoVec* point) {
    if (!swarm || !point)
        return false;
    for (const SwarmGroup* g = swarm->groups; g; g = g->next)
        if (SwarmGroup_Contains(g, point))
            return true;
    return false;
}

bool CritterSwarm_BoxContains(const CritterSwarm* swarm, const QoVec* point) {
    if (!swarm || !point)
        return false;
    for (const SwarmGroup* g = swarm->groups; g; g = g->next)
        if (SwarmGroupsInBox(g, point))
            return true;
    return false;
}

void CritterSwarm_Scatter(CritterSwarm* swarm, const QoVec* point, float radius, float heightOffset,
                          float strength) {
    if (!swarm || !point)
        return;
    for (SwarmGroup* g = swarm->groups; g; g = g->next)
        SwarmGroup_Scatter(g, point, radius, heightOffset, strength);
}
