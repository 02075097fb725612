// The plug gizmos as the carrying code uses them before the plug kind
// exists: a plug record, the level's plug table (tests fill it), the search
// for the nearest plug, plugging an item in and taking it out; beside them
// the game's list of plug-trail particle effects and the particle fire they
// go through (recorded).
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

class GizItem;
struct WorldInfo;

struct GizmoPlug {
    QoVec position;
    float radius;          // an item is put in from within it
    QoMtx matrix;          // the placement of a plugged item
    GizItem* item;         // the plugged item, null none
    uint32_t kinds;        // bit k: accepts items of kind k (kinds 0 to 31)
    uint8_t refuse;        // set: the plug-in is refused (a plug that is shut)
    uint16_t plugIds;      // bit n-1 for plug id n: the carried items it is aimed at with
    uint16_t pluggedMask;  // identity bits plugged without an item (0 none)

    // Removes the plugged item (its plug forgotten) and returns it;
    // null when the plug holds none. Clears pluggedMask.
    GizItem* Unplug();
    // Puts an item, or only identity bits (no item), into the plug: 1 when
    // the plug is free, not refusing, and (without an item) its plugIds
    // share a bit with the mask, which pluggedMask then takes; else 0.
    static int32_t PlugIn(GizmoPlug* plug, uint16_t mask, GizItem* item, int32_t itemType);
};

class GizmoPlugManager {
public:
    // The nearest plug to the point that accepts the item kind (-1: any
    // kind), only free ones when freeOnly is set; its squared distance on
    // the ground plane (a plug is reached from above) goes to outDistSq.
    // Null (outDistSq untouched) for none or a null manager or point.
    static GizmoPlug* FindNearestPlug(GizmoPlugManager* manager, const QoVec* point,
                                      float* outDistSq, int32_t freeOnly, int32_t itemKind);

    GizmoPlug* plugs = nullptr;
    int32_t count = 0;
};
extern GizmoPlugManager GizmoPlugs_Level;

// The plug hint suppression byte a boss fight sets (every frame it wants
// it): while set, the plug manager's pass fades out the hints of linked
// plugs, and clears it at the end of the pass.
void PlugHints_Suppress(uint8_t suppress);
uint8_t PlugHints_IsSuppressed();
// The plug manager of the world (the one table, whatever the world).
GizmoPlugManager* GizmoPlugs_GetManager(WorldInfo* world);

// Plugs the item into the plug: non-zero when the plug took it (free,
// accepting its kind, not refusing): the item is placed by the plug's
// matrix and records the plug (GizItem::plug). Null plug or item: 0.
int32_t GizmoPlug_PlugIn(GizmoPlug* plug, int32_t unused, int32_t itemKind, GizItem* item,
                         void* unusedToo);

// The game's plug-trail effects: particle effect ids fired along the way of
// an item into a plug.
constexpr int32_t kPlugTrailEffectsMax = 8;
struct PlugTrailList {
    int32_t effects[kPlugTrailEffectsMax];
    int32_t count;
};
extern PlugTrailList PlugTrail_Effects;

// Fires a particle effect at a point. Recorded: "Particles_FireAt", the
// calls and the first points.
void Particles_FireAt(int32_t effect, const QoVec* point);
constexpr int32_t kParticlesFireHistory = 16;
struct ParticlesFireRecord {
    int32_t calls;
    int32_t effects[kParticlesFireHistory];
    QoVec points[kParticlesFireHistory];
};
extern ParticlesFireRecord Particles_FireRecord;

void GizmoPlugSeamsResetForTests();
