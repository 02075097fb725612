// What the graph builders keep of the edges a node loses while door cuts are
// rebuilt: one save record per deleted edge, so that the edges the new nodes
// get over the same borders take back their cost, flags, name, data and edge
// groups.
#pragma once

#include "davade/qocore/qolist.h"
#include "davade/qocore/qolisttemplate.h"
#include "dovidaz/Maths/vuvec.h"
#include "dovidaz/Memory/FrameworkMemory.h"

#include <cstdint>

class ConvexEdge;
class Game_ConvexEdgePtrList;
class MemoryManager;

extern MemoryManager* g_aiNavPool;

struct EdgeSaveRecord : CSListLink<EdgeSaveRecord> {
    FRAMEWORK_CLASS_ALLOCATION(EdgeSaveRecord, g_aiNavPool)
    // Frees the name and the group list.
    ~EdgeSaveRecord();

    float cost = 0.0f;
    uint32_t flags = 0;
    VuVec minPoint;
    VuVec maxPoint;
    uint32_t data = 0;
    char* name = nullptr;  // short string of the AI navigation pool
    CMList<Game_ConvexEdgePtrList*> groups;
};

class EdgeSaveList : public CSListHeader<EdgeSaveRecord> {
public:
    EdgeSaveList() = default;
    ~EdgeSaveList() { Clear(); }
    EdgeSaveList(const EdgeSaveList&) = delete;
    EdgeSaveList& operator=(const EdgeSaveList&) = delete;

    // A record of the edge (its groups found through the manager) at the
    // tail; false without memory.
    bool Save(const ConvexEdge* edge, class AIManager* manager);
    // Every record freed; head, tail and count 0.
    void Clear();
};
