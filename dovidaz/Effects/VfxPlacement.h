// Placed VFX: a level's VFX definitions at matrices, read from the level's
// placement file into a placement group of its VfxThing. A placement plays
// while the activation point (in front of the camera) is strictly within the
// thing's range of it, and is stopped once outside.
//
// The placement file, read through the keyword-file reader:
//   Begin_inst <word>
//     VFX <definition name>
//     Matrix <16 floats>
//   End_inst
#pragma once

#include "davade/qocore/qolist.h"
#include "davade/qomath/qotypes.h"
#include "dovidaz/Memory/FrameworkMemory.h"

#include <cstdint>

class VfxThing;

constexpr int32_t kVfxPlacementNameSize = 256;

struct VfxPlacement : public CSListLink<VfxPlacement> {
    FRAMEWORK_CLASS_ALLOCATION(VfxPlacement, g_frameworkPool)

    // Starts the definition when not playing (held, no parent).
    void Start(VfxThing* thing);

    QoMtx matrix;
    int32_t def = -1;       // -1 when the name did not resolve
    int32_t instance = -1;  // -1 when not playing
};

// Frees every placement of a list and empties it.
struct NodeList96 {
    static void Clear(CSListHeader<VfxPlacement>* list);
};

class VfxPlacementGroup : public CSListLink<VfxPlacementGroup> {
public:
    FRAMEWORK_CLASS_ALLOCATION(VfxPlacementGroup, g_frameworkPool)

    // Reads the file into the group: 0 when it does not open, else 1.
    int32_t Load();
    // Writes the group to its file: 0 without a library or when the file
    // does not open, else 1.
    int32_t Save() const;
    // Starts the placements in range of the camera point, stops the others;
    // only while active.
    void UpdateProximity(const QoMtx* camera);
    // Every placement stopped and started anew.
    void RestartAll();
    void Activate();
    // Stops every placement (the active flag kept); Deactivate also clears it.
    void StopAll();
    void Deactivate();
    // The placement nearest the point and its squared distance; null and
    // 1e8 when there are none.
    VfxPlacement* FindNearest(const QoVec* point, float* distance2);
    static VfxPlacementGroup* FindById(CSListHeader<VfxPlacementGroup>* list, int32_t id);

    int32_t id = -1;
    int32_t active = 0;
    char fileName[kVfxPlacementNameSize] = {};
    CSListHeader<VfxPlacement> placements;
    VfxThing* owner = nullptr;
    int32_t visited = 0;  // in the last proximity pass
    int32_t inRange = 0;
};
