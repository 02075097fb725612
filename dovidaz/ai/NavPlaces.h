// The AI level objects that stand on the graph: creature placements with
// their formation slots, and doors (a footprint that cuts the graph).
//
// Both are editor placeables held in a list of their scene's AI manager and
// come from the AI navigation pool, 16-byte aligned. Angles are 16-bit
// units (65536 a turn).
#pragma once

#include "davade/qocore/qolist.h"
#include "davade/qocore/qolisttemplate.h"
#include "dovidaz/Editor/Placeable.h"
#include "dovidaz/Maths/vuvec.h"
#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/Locators.h"

#include <cstdint>

class AIManager;
class ConvexEdge;
class ConvexNode;
struct ObjectCreateArgs;

// ---------------------------------------------------------------------------
// Creatures

constexpr int32_t kAICreatureSlots = 32;

class alignas(16) AIConvexCreature : public Placeable,
                                     public AICREATURE,
                                     public CSListLink<AIConvexCreature> {
public:
    FRAMEWORK_CLASS_ALLOCATION(AIConvexCreature, g_aiNavPool)

    // The record 0 except: script "", count 1, 1 per row, spacings 0.4,
    // activate difficulty 1, view 6.0, hearing 4.0, view heights 0.5 and
    // −0.5, the further float 1.0, and the character type the host's answer
    // for kind 0 (255 without the hook).
    explicit AIConvexCreature(const ObjectCreateArgs* args = nullptr);
    ~AIConvexCreature() override;

    // Rotation about y by the yaw, translation the position.
    void GetMatrix(VuMtx* out) override;
    // SetPosition (translation row), then Relocate once more.
    void SetMatrix(const VuMtx* matrix) override;
    // The position, w = 1.
    void GetPosition(VuVec* out) override;
    using Placeable::SetPosition;
    // Writes the position and relocates (whatever the flag).
    virtual void SetPosition(const VuVec& point, bool relocate);

    // The node below the position (searched from 50 above, 100 down), the
    // position projected onto it (the raised point without one), then
    // every formation slot.
    void Relocate();
    // Slot 0 is the creature's own position; slot i >= 1 stands in row
    // i / n (n creatures per row) on side (i mod n + 1) / 2, left for odd
    // i, right for even, turned by the yaw. The slot's mask bit tells
    // whether a node lies below it. Nothing for n = 0 (slots above 0) or a
    // slot outside 0 to 31.
    void UpdateSlot(VuVec* out, int32_t slot);

    void SetYawDegrees(float degrees) { yaw = AIYawFromDegrees(degrees); }
    void SetYawRadians(float radians) { yaw = AIYawFromRadians(radians); }
    float GetYawDegrees() const { return AIYawToDegrees(yaw); }

    VuVec slots[kAICreatureSlots];
    ConvexNode* graphNode = nullptr;
    VuVec projected;
    uint32_t slotMask = 0;  // bit i: slot i stands over a node
    // A locator-set list place read before the scene had a set there (a
    // scene's creatures are read before its sets); the AI manager resolves
    // it when the level-editor load ends. -1: none.
    int32_t pendingSetIndex = -1;
};

// ---------------------------------------------------------------------------
// Doors

// A piece of a door's debug drawing: an outline with its colour and the
// half-bright colour drawn beside it.
class AIConvexDoorPiece : public CSListLink<AIConvexDoorPiece> {
public:
    FRAMEWORK_CLASS_ALLOCATION(AIConvexDoorPiece, g_aiNavPool)

    // Flag byte 1, the colour and its half-bright form.
    explicit AIConvexDoorPiece(uint32_t colourWord);
    ~AIConvexDoorPiece() = default;

    CMList<VuVec> points;
    uint8_t flag = 1;
    uint32_t colour = 0;
    uint32_t halfColour = 0;
};

// Each RGB channel (c + 255) / 2, alpha 0x80.
uint32_t AIConvexDoor_HalfBright(uint32_t argb);

class alignas(16) AIConvexDoor : public Placeable, public CSListLink<AIConvexDoor> {
public:
    FRAMEWORK_CLASS_ALLOCATION(AIConvexDoor, g_aiNavPool)

    enum : uint32_t { kCircular = 0x1 };
    enum : int32_t {
        kStyleBoxAndExtents = 0,
        kStyleBox = 1,
        kStyleLine = 2,
    };
    static constexpr uint32_t kDebugColour = 0xFFED9564;
    static constexpr int32_t kCirclePoints = 16;

    // Half-width 0.4, height 0.75, depth 0.15; the offsets and style made
    // from them.
    explicit AIConvexDoor(const ObjectCreateArgs* args = nullptr);
    // Frees the lists (the edges stay) and the name.
    ~AIConvexDoor() override;

    // The position (w = 1).
    void GetPosition(VuVec* out) override;
    // The position (w = 1), then the door rebuilt.
    void SetPosition(float x, float y, float z) override;

    // Style bits 0-1: 1 (box) when both extensions are below 2^-23 in
    // magnitude, 2 (line) when the depth is too; 0 (box with extensions)
    // otherwise.
    void UpdateStyle();
    // (−left extension, 0, 0) and (right extension, 0, 0), w = 0, turned by
    // the yaw.
    void UpdateOffsets();
    // The door's pieces from the graphs of its scene's manager (mode 1: each
    // piece's colour its class number); changes no graph object.
    void CutGraph(int32_t mode);
    // The same over the given manager's graphs (nothing without one).
    void CutGraph(AIManager* manager, int32_t mode);
    // Cuts, replaces the cut nodes by piece nodes (each appended to the
    // created list), links the pairs of the style and fills the door's two
    // edge groups in the manager.
    void BuildGraph(AIManager* manager, CMList<ConvexNode*>* created);
    // position + (∓half-width (− for the right post), height / 2, 0) turned
    // by the yaw.
    VuVec GetPostPosition(bool right) const;
    // The footprint at the top: 16 circle points for a circular door, else
    // the 4 corners (±half-width, height, ±depth) turned and moved. The
    // count written (out holds 16).
    int32_t GetOutline(VuVec* out) const;
    // The 4 corners (half-width, level, -depth), (half-width, level, depth),
    // (-half-width, level, depth), (-half-width, level, -depth) turned by the
    // yaw and moved by the position (w = 1), whatever the door's shape.
    void GetBoxOutline(float level, VuVec* out) const;
    // The same outline at the bottom and then at the top: 8 or 32 points
    // (out holds 32).
    int32_t GetOutlineBoth(VuVec* out) const;

    void SetLeftExtension(float value);
    void SetRightExtension(float value);
    void SetYaw(uint16_t value);
    // yaw = trunc(degrees × 182.04445) (16-bit).
    void SetAngle(float degrees);
    float GetAngle() const { return AIYawToDegrees(yaw); }
    // A framework string; null or "" clears it.
    void SetDoorName(const char* text);
    // "" without one.
    const char* GetDoorName() const;
    // A piece of the points with the colour at the tail of the debug list;
    // null when it cannot be had.
    AIConvexDoorPiece* AddDebugPiece(const VuVec* pointArray, int32_t count, uint32_t colourWord);
    void ClearDebugLines();
    // The cut and neighbour lists emptied, the point store freed, the
    // pieces deleted.
    void ClearWorkLists();
    // "Box & Extents", "Box" or "Line" for the style's bits 0-1.
    const char* GetStyleName() const;

    char* doorName = nullptr;  // short string of the framework pool
    VuVec position;
    VuVec size;  // half-width, height, depth, a fourth 0
    uint32_t flags = 0;
    uint16_t yaw = 0;
    float leftExtension = 0.0f;
    float rightExtension = 0.0f;
    int32_t style = kStyleBox;
    VuVec leftOffset;
    VuVec rightOffset;
    CMList<ConvexEdge*> sideEdges[2];
    // The pieces of the last cut: the rebuilt neighbours first, then the
    // classes 0 to 6 in order.
    CSListHeader<AIConvexDoorPiece> debugLines;
    CMList<ConvexEdge*> edges;
    // The work lists of a cut, emptied at the start of every cut and at the
    // end of BuildGraph: the nodes under the footprint, the untouched nodes
    // that border them and whose outlines gain points, and the points the
    // cut made (footprint points and crossings; owned, see DoorSplit.h).
    CMList<ConvexNode*> cutNodes;
    CMList<ConvexNode*> neighbourNodes;
    CMList<VuVec*> pointStore;

private:
    void Rebuild();
};
