/*
 * Holds the level's one plug table and moves items in and out of its plugs. A caller searches the
 * table for a plug, then plugs in either an item, linked both ways between plug and item, or only
 * identity bits. Unplugging undoes both forms. The hint byte, the trail list and the particle
 * record are shared state that the test reset clears along with the table.
 */
#include "game/gizmos/GizmoPlugSeams.h"

#include "davade/qocore/qoseams.h"
#include "davade/qomath/qovec.h"
#include "game/gizmos/GizItemSeams.h"
#include "game/gizmos/WareGizmo.h"

constinit GizmoPlugManager GizmoPlugs_Level;
constinit PlugTrailList PlugTrail_Effects = {};
constinit ParticlesFireRecord Particles_FireRecord = {};

namespace {
uint8_t g_gizmoPlugHintsSuppressed = 0;
}  // namespace

void PlugHints_Suppress(uint8_t suppress) { g_gizmoPlugHintsSuppressed = suppress; }

uint8_t PlugHints_IsSuppressed() { return g_gizmoPlugHintsSuppressed; }

GizmoPlugManager* GizmoPlugs_GetManager(WorldInfo*) { return &GizmoPlugs_Level; }

namespace {

bool GizmoPlug_accepts(const GizmoPlug& plug, int32_t itemKind) {
    // A negative kind accepts any plug. The upper bound keeps the shift below the 32 bits of
    // kinds.
    if (itemKind < 0)
        return true;
    return itemKind < 32 && (plug.kinds & (1u << itemKind)) != 0;
}

}  // namespace

GizmoPlug* GizmoPlugManager::FindNearestPlug(GizmoPlugManager* manager, const QoVec* point,
                                             float* outDistSq, int32_t freeOnly, int32_t itemKind) {
    if (!manager || !point || !manager->plugs)
        return nullptr;
    GizmoPlug* best = nullptr;
    float bestSq = 0.0f;
    for (int32_t i = 0; i < manager->count; ++i) {
        GizmoPlug& plug = manager->plugs[i];
        if ((freeOnly && (plug.item || plug.pluggedMask)) || !GizmoPlug_accepts(plug, itemKind))
            continue;
        const float d = QoVecXZDistSqr(&plug.position, point, nullptr);
        // The strict comparison keeps the earlier plug on a tie.
        if (!best || d < bestSq) {
            best = &plug;
            bestSq = d;
        }
    }
    if (best && outDistSq)
        *outDistSq = bestSq;
    return best;
}

GizItem* GizmoPlug::Unplug() {
    GizItem* taken = item;
    // The back link is cleared too, or the item would still point at this plug.
    if (taken)
        taken->plug = nullptr;
    item = nullptr;
    pluggedMask = 0;
    return taken;
}

int32_t GizmoPlug::PlugIn(GizmoPlug* plug, uint16_t mask, GizItem* item, int32_t itemType) {
    if (!plug || plug->item || plug->pluggedMask || plug->refuse)
        return 0;
    // With an item, mask is ignored and itemType decides as the kind.
    if (item)
        return GizmoPlug_PlugIn(plug, 0, itemType, item, nullptr);
    if (!(plug->plugIds & mask))
        return 0;
    // Only the shared bits are kept: plugIds 0x6 with mask 0x3 gives 0x2.
    plug->pluggedMask = uint16_t(plug->plugIds & mask);
    return 1;
}

int32_t GizmoPlug_PlugIn(GizmoPlug* plug, int32_t, int32_t itemKind, GizItem* item, void*) {
    if (!plug || !item || plug->item || plug->refuse || !GizmoPlug_accepts(*plug, itemKind))
        return 0;
    plug->item = item;
    item->plug = plug;
    GizItem_Place(item, plug->matrix);
    return 1;
}

void Particles_FireAt(int32_t effect, const QoVec* point) {
    QoSeamCall("Particles_FireAt");
    // The count runs on past the history, which keeps only the first 16 calls.
    const int32_t i = Particles_FireRecord.calls++;
    if (i < kParticlesFireHistory) {
        Particles_FireRecord.effects[i] = effect;
        Particles_FireRecord.points[i] = point ? *point : QoVec{};
    }
}

void GizmoPlugSeamsResetForTests() {
    GizmoPlugs_Level = GizmoPlugManager{};
    PlugTrail_Effects = {};
    Particles_FireRecord = {};
    g_gizmoPlugHintsSuppressed = 0;
}
