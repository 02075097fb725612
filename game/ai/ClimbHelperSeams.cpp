/*
 * Serves climb data from two fixed tables with separate fill counts. Both readers cap the count at
 * the table size, so a count set too high can't run past the array. The level argument is tested
 * for null and otherwise unused. Results point into the tables themselves, so a refill or reset
 * changes what a caller still holds.
 */
#include "game/ai/ClimbHelperSeams.h"

constinit ClimbConnection ClimbConnections_Table[kClimbConnectionsMax] = {};
constinit int32_t ClimbConnections_Count = 0;
constinit ClimbHelperGizmo ClimbHelperGizmos_Table[kClimbHelperGizmosMax] = {};
constinit int32_t ClimbHelperGizmos_Count = 0;

int32_t Level_ClimbConnections(const WorldInfo* level, const ClimbConnection** out) {
    if (!level || !out)
        return 0;
    *out = ClimbConnections_Table;
    return ClimbConnections_Count < kClimbConnectionsMax ? ClimbConnections_Count
                                                         : kClimbConnectionsMax;
}

const ClimbHelperGizmo* ClimbHelperGizmo_FindNearest(const WorldInfo* level, const QoVec* point,
                                                     float radius) {
    if (!level || !point)
        return nullptr;
    const ClimbHelperGizmo* best = nullptr;
    float bestSq = radius * radius;
    for (int32_t i = 0; i < ClimbHelperGizmos_Count && i < kClimbHelperGizmosMax; ++i) {
        const QoVec& p = ClimbHelperGizmos_Table[i].pos;
        const float dx = p.x - point->x, dy = p.y - point->y, dz = p.z - point->z;
        const float sq = dx * dx + dy * dy + dz * dz;
        // Squared lengths are compared, and <= takes in the rim and lets a later gizmo win a tie:
        // with radius 5, an offset of (3, 4, 0) gives 25 <= 25 and counts.
        if (sq <= bestSq) {
            bestSq = sq;
            best = &ClimbHelperGizmos_Table[i];
        }
    }
    return best;
}

void ClimbHelperSeamsResetForTests() {
    for (ClimbConnection& c : ClimbConnections_Table)
        c = ClimbConnection{};
    for (ClimbHelperGizmo& g : ClimbHelperGizmos_Table)
        g = ClimbHelperGizmo{};
    ClimbConnections_Count = ClimbHelperGizmos_Count = 0;
}
