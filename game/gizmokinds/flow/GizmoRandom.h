// The random gizmo kind ("GizRandom"): a random branch of the level's flow
// graph. Like timers, random gizmos exist only as members of flow boxes (the
// flow-box reader makes them with GizmoRandom_Create) and keep nothing in the
// .giz file or in the level's progress.
//
// Switching one on draws a number from 1 to 100 and selects the first output
// whose band of chances holds it (the bands share their ends); the selected
// output is on while the gizmo is active.
//
// Game thread only.
#pragma once

#include "game/gizmos/gizmomanager.h"

#include <cstdint>

struct GizmoTypeDesc;

constexpr int32_t kGizmoRandomOutputs = 8;

class GizmoRandom : public GizmoBase {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoRandom, g_frameworkPool)

    int GetOutputCount() override;
    // 1 while active when index is the selected output; force is not read.
    int GetOutput(int index, int force) override;
    // "Random Output" for every index.
    const char* GetOutputName(int index) override;
    // On: active, then a new draw (GizmoRandom_Pick); off: inactive, the
    // selection kept. 2 when the active bit changed, else 0.
    int SetActive(int on) override;

    int32_t outputCount = 0;  // 0 to kGizmoRandomOutputs
    int32_t chances[kGizmoRandomOutputs] = {};
    int32_t selected = -1;  // the output drawn at the last switch-on, -1 none
};

class GizmoRandomManager : public GizmoManager {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoRandomManager, g_frameworkPool)
    GizmoRandomManager(WorldInfo* world, uint16_t kind) : GizmoManager(world, kind) {}

    // No section body: nothing is read (1) or written (0).
    int LoadSection(WorldInfo* world, int fileVersion) override;
    int SaveSection(GizSaveContext* context, int fileVersion) override;
    GizmoBase* CreateGizmo(WorldInfo* world, const QoVec* position, uint16_t yaw) override;
    // Null without a world or a source; else a random gizmo with the
    // source's output count and chances.
    GizmoBase* CloneGizmo(WorldInfo* world, GizmoBase* source, const QoVec* position,
                          uint16_t angleX, uint16_t yaw, uint16_t angleZ, void* extra) override;
};

// "GizRandom", tag "rnd_"; the index is kept in GizKind_Random.
void GizmoRandom_Describe(int32_t kind, GizmoTypeDesc* desc);
GizmoManager* GizmoRandom_CreateManager(WorldInfo* world);

// A new random gizmo of the set's random manager with outputCount outputs
// (kept within 0 to kGizmoRandomOutputs) and their chances (the first
// outputCount of chances; null reads as 0), named as a timer is. Null
// without the kind's manager or room.
GizmoRandom* GizmoRandom_Create(GizmoSet* set, int32_t outputCount, const int32_t* chances,
                                const char* name);
// The draw for a Rand16 value r: 1 + the integer part of
// r x 1.5259021893143654e-05 x 100 (1 to 100).
int32_t GizmoRandom_Draw(int32_t r);
// The output whose band holds the draw (band i from the sum s of the chances
// before it to s + chance i, both ends included; the first match wins); -1
// when none does.
int32_t GizmoRandom_Pick(const int32_t* chances, int32_t count, int32_t draw);
