// Lists of graph edges that game objects block and unblock as a whole.
//
// ConvexEdgePtrList is a pooled list of edge pointers (nodes from the edge
// pointer list's node pool); it does not own its edges. An edge group
// (Game_ConvexEdgePtrList) adds a list link in its AI manager's edge-group
// list, a name and a word (1 for an AutoEdgeGroup). An AutoEdgeGroup gives
// its links their jump capability flags again on every update, by its rules:
// 0x01 jump, 0x02 double jump, 0x04 high jump, 0x08 flat link within twice
// its radius.
//
// Edge groups come from the AI navigation pool; with no pool a
// new-expression yields null.
#pragma once

#include "davade/qocore/qolist.h"
#include "davade/qocore/qolisttemplate.h"
#include "dovidaz/Maths/vuvec.h"
#include "dovidaz/Memory/FrameworkMemory.h"

#include <cstdint>

class ConvexEdge;
class ConvexLink;
class ConvexNode;
class MemoryManager;

extern MemoryManager* g_aiNavPool;

class ConvexEdgePtrList : public CMList<ConvexEdge*> {
public:
    // ORs the mask into, or clears it from, every listed edge's flags.
    void SetEdgeFlags(uint32_t mask);
    void ClearEdgeFlags(uint32_t mask);
    // Every listed edge's data word; ClearData writes 0.
    void SetData(uint32_t value);
    void ClearData();
    // Unlinks and frees the list nodes whose edge's flags share a bit with
    // the mask / whose data word is non-zero / whose data word is 0.
    void RemoveEdgesWithFlags(uint32_t mask);
    void RemoveEdgesWithData();
    void RemoveEdgesWithoutData();
    bool HasEdge(const ConvexEdge* edge) const;
};

// Frees every node of the list and empties it (the edges stay); a null list
// does nothing.
void EdgeList_Clear(ConvexEdgePtrList* list);

class Game_ConvexEdgePtrList : public ConvexEdgePtrList, public CSListLink<Game_ConvexEdgePtrList> {
public:
    FRAMEWORK_CLASS_ALLOCATION(Game_ConvexEdgePtrList, g_aiNavPool)

    // Empty, unlisted, no name, word 0.
    Game_ConvexEdgePtrList() = default;
    // Frees the list nodes and the name.
    virtual ~Game_ConvexEdgePtrList();
    Game_ConvexEdgePtrList(const Game_ConvexEdgePtrList&) = delete;
    Game_ConvexEdgePtrList& operator=(const Game_ConvexEdgePtrList&) = delete;

    // Run by the AI manager's update: nothing here.
    virtual void Update() {}

    // A short string of the AI pool; null clears it.
    void SetName(const char* text);
    // The name, null without one.
    const char* GetName() const;
    // At the tail; false when no list node can be had.
    bool AddEdge(ConvexEdge* edge);
    bool IsAuto() const { return word == 1; }

    char* name = nullptr;  // short string of the AI navigation pool
    int32_t word = 0;
};

enum : uint8_t {
    kAutoEdgeJump = 0x01,
    kAutoEdgeDoubleJump = 0x02,
    kAutoEdgeHighJump = 0x04,
    kAutoEdgeFlat = 0x08,
};

class AutoEdgeGroup : public Game_ConvexEdgePtrList {
public:
    FRAMEWORK_CLASS_ALLOCATION(AutoEdgeGroup, g_aiNavPool)

    // Word 1, radius 0.0, no rules.
    AutoEdgeGroup() { word = 1; }

    // With a non-empty list and rules: EvaluateJump on every listed link
    // (kind 1), in list order.
    void Update() override;
    // The link's jump capability flags anew by the rules.
    void EvaluateJump(ConvexLink* link);
    // Whether a listed edge leads into the node.
    bool HoldsEdgeInto(const ConvexNode* node) const;

    float radius = 0.0f;
    uint8_t rules = 0;
};

// Whether a jump from P reaches Q: with d the horizontal distance and dy the
// rise, d <= b and dy < a, or dy < a - (d - b)².
bool CanJumpTo(const VuVec& from, const VuVec& to, float height, float flatDistance);
