/*
 * Keeps AI level objects in step with the navigation graph when they are moved or reshaped. A
 * creature's setters write the position and run Relocate, which finds the node below, projects the
 * position onto it and then refreshes the formation slots and their mask bits. A door's position,
 * extension and yaw setters store the value and run Rebuild, which derives the turned offsets and
 * the style before the graph is cut. Outlines and post positions are worked out on request from
 * the door's current fields.
 */
#include "dovidaz/ai/NavPlaces.h"

#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Support/Misc/ShortString.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/NavKeeper.h"

namespace {

constexpr float kNavPlacesEpsilon = 1.0f / 8388608.0f;  // 2^-23
constexpr float kNavPlacesCreatureRise = 50.0f;
constexpr float kNavPlacesCreatureDrop = 100.0f;
constexpr float kNavPlacesSlotDrop = 10.0f;
constexpr int32_t kNavPlacesCircleStep = 4096;  // a sixteenth of a turn

// The vector turned about y by the 16-bit angle, w as given.
VuVec NavPlacesTurn(float x, float y, float z, int32_t yaw, float w) {
    const QoVec v = {x, y, z};
    QoVec turned;
    QoVecRotateY(&turned, &v, yaw);
    VuVec out;
    out.Set(turned.x, turned.y, turned.z, w);
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// Creatures

AIConvexCreature::AIConvexCreature(const ObjectCreateArgs* args)
    : Placeable(args, 0), AICREATURE() {
    creatureCount = 1;
    creaturesPerRow = 1;
    rowSpacing = 0.4f;
    columnSpacing = 0.4f;
    activateDifficulty = 1;
    viewDistance = 6.0f;
    hearingDistance = 4.0f;
    minViewHeight = 0.5f;
    maxViewHeight = -0.5f;
    furtherFloat = 1.0f;
    characterType = AIHost_KindType ? int16_t(AIHost_KindType(0)) : int16_t(255);
    for (VuVec& s : slots)
        s.Clear();
    projected.Clear();
}

AIConvexCreature::~AIConvexCreature() = default;

void AIConvexCreature::GetMatrix(VuMtx* out) { AIYawMatrix(out, yaw, position); }

void AIConvexCreature::SetMatrix(const VuMtx* matrix) {
    VuVec point;
    point.Set(matrix->m[3][0], matrix->m[3][1], matrix->m[3][2], 1.0f);
    SetPosition(point, true);
    Relocate();
}

void AIConvexCreature::GetPosition(VuVec* out) {
    out->Set(position.x, position.y, position.z, 1.0f);
}

void AIConvexCreature::SetPosition(const VuVec& point, bool) {
    position = {point.x, point.y, point.z};
    Relocate();
}

void AIConvexCreature::Relocate() {
    AIManager* manager = AIManager::ForScene(GetSceneIndex());
    VuVec point;
    point.Set(position.x, position.y + kNavPlacesCreatureRise, position.z, 1.0f);
    VuVec down;
    down.Set(0.0f, -kNavPlacesCreatureDrop, 0.0f, 0.0f);
    graphNode = manager ? manager->FindNodeBelow(point, down) : nullptr;
    if (graphNode)
        graphNode->ProjectOnto(&point);
    projected = point;
    // Slot 0 takes its mask bit from graphNode, so the slots must be refreshed after the node
    // search above.
    for (int32_t i = 0; i < kAICreatureSlots; ++i)
        UpdateSlot(&slots[i], i);
}

void AIConvexCreature::UpdateSlot(VuVec* out, int32_t slot) {
    if (slot < 0 || slot >= kAICreatureSlots)
        return;
    // The range check above keeps the shift below 32, so each slot has its own bit in the 32-bit
    // mask; more than 32 slots would need a wider one.
    const uint32_t bit = 1u << slot;
    if (slot == 0) {
        out->Set(position.x, position.y, position.z, 1.0f);
        slotMask = graphNode ? (slotMask | bit) : (slotMask & ~bit);
        return;
    }
    // Zero per row would divide by zero below; the slot's point and mask bit are then left as they
    // were.
    const int32_t perRow = creaturesPerRow;
    if (perRow == 0)
        return;
    // With 3 per row and spacings of 0.4, slot 5 gives row 1 and (2 + 1) / 2 = 1, negated as 5 is
    // odd: offset (-0.4, 0, -0.4) before the yaw. Slot 3 gives row 1 and side 0, straight behind
    // the creature.
    const int32_t row = slot / perRow;
    int32_t side = (slot % perRow + 1) / 2;
    if (slot & 1)
        side = -side;
    const VuVec offset =
        NavPlacesTurn(float(side) * rowSpacing, 0.0f, -columnSpacing * float(row), yaw, 0.0f);
    out->Set(position.x + offset.x, position.y + offset.y, position.z + offset.z, 1.0f);
    VuVec down;
    down.Set(0.0f, -kNavPlacesSlotDrop, 0.0f, 0.0f);
    AIManager* manager = AIManager::ForScene(GetSceneIndex());
    const bool over = manager && manager->FindNodeBelow(*out, down);
    slotMask = over ? (slotMask | bit) : (slotMask & ~bit);
}

// ---------------------------------------------------------------------------
// Doors

AIConvexDoorPiece::AIConvexDoorPiece(uint32_t colourWord)
    : colour(colourWord), halfColour(AIConvexDoor_HalfBright(colourWord)) {}

// Moves each colour channel halfway to white and drops the incoming alpha, as the loop ends before
// bit 24: 0xFFED9564 becomes 0x80F6CAB1.
uint32_t AIConvexDoor_HalfBright(uint32_t argb) {
    uint32_t out = 0x80000000u;
    for (int32_t shift = 0; shift < 24; shift += 8)
        out |= ((((argb >> shift) & 0xFFu) + 255u) / 2u) << shift;
    return out;
}

AIConvexDoor::AIConvexDoor(const ObjectCreateArgs* args) : Placeable(args, 0) {
    position.SetOrigin();
    size.Set(0.4f, 0.75f, 0.15f, 0.0f);
    leftOffset.Clear();
    rightOffset.Clear();
    // Called directly rather than through Rebuild, so constructing a door cuts no graph. With zero
    // extensions and depth 0.15 the style comes out as box.
    UpdateOffsets();
    UpdateStyle();
}

AIConvexDoor::~AIConvexDoor() {
    ClearWorkLists();
    ShortString_Free(g_frameworkPool, doorName);
    doorName = nullptr;
}

void AIConvexDoor::GetPosition(VuVec* out) { out->Set(position.x, position.y, position.z, 1.0f); }

void AIConvexDoor::SetPosition(float x, float y, float z) {
    position.Set(x, y, z, 1.0f);
    Rebuild();
}

// Extensions take precedence over depth: a door with depth 0 and a left extension of 0.5 gets
// style 0, not line. Bits above the lowest two survive.
void AIConvexDoor::UpdateStyle() {
    style &= ~3;
    if (QoFabs(leftExtension) < kNavPlacesEpsilon && QoFabs(rightExtension) < kNavPlacesEpsilon)
        style |= QoFabs(size.z) < kNavPlacesEpsilon ? kStyleLine : kStyleBox;
    // else box with extensions: 0
}

void AIConvexDoor::UpdateOffsets() {
    leftOffset = NavPlacesTurn(-leftExtension, 0.0f, 0.0f, yaw, 0.0f);
    rightOffset = NavPlacesTurn(rightExtension, 0.0f, 0.0f, yaw, 0.0f);
}

// With the default size at the origin and yaw 0, the right post is (-0.4, 0.375, 0) and the left
// one (0.4, 0.375, 0).
VuVec AIConvexDoor::GetPostPosition(bool right) const {
    const VuVec offset = NavPlacesTurn(right ? -size.x : size.x, size.y * 0.5f, 0.0f, yaw, 0.0f);
    VuVec out;
    out.Set(position.x + offset.x, position.y + offset.y, position.z + offset.z, 1.0f);
    return out;
}

namespace {

// The outline at `level` above the position: the circle's 16 points or the
// four corners.
int32_t NavPlacesDoorRing(const AIConvexDoor& door, float level, VuVec* out) {
    const float hw = door.size.x;
    const VuVec& p = door.position;
    if (door.flags & AIConvexDoor::kCircular) {
        for (int32_t k = 0; k < AIConvexDoor::kCirclePoints; ++k) {
            // Point 0 lies on +z and point 4, at angle 16384, on +x. The half-width serves as
            // radius; depth and yaw have no effect.
            const int32_t angle = k * kNavPlacesCircleStep;
            out[k].Set(p.x + QoSinAng(angle) * hw, p.y + level, p.z + QoCosAng(angle) * hw, 1.0f);
        }
        return AIConvexDoor::kCirclePoints;
    }
    door.GetBoxOutline(level, out);
    return 4;
}

}  // namespace

void AIConvexDoor::GetBoxOutline(float level, VuVec* out) const {
    const float hw = size.x;
    const float d = size.z;
    // Consecutive corners share a side, so the points walk round the perimeter; swapping two
    // neighbours would make the outline cross itself.
    const float corners[4][2] = {{hw, -d}, {hw, d}, {-hw, d}, {-hw, -d}};
    for (int32_t k = 0; k < 4; ++k) {
        const VuVec c = NavPlacesTurn(corners[k][0], level, corners[k][1], yaw, 0.0f);
        out[k].Set(position.x + c.x, position.y + c.y, position.z + c.z, 1.0f);
    }
}

int32_t AIConvexDoor::GetOutline(VuVec* out) const { return NavPlacesDoorRing(*this, size.y, out); }

// Each top point follows its bottom twin by n places: for a box, out[1] and out[5] are the same
// corner.
int32_t AIConvexDoor::GetOutlineBoth(VuVec* out) const {
    const int32_t n = NavPlacesDoorRing(*this, 0.0f, out);
    return n + NavPlacesDoorRing(*this, size.y, out + n);
}

void AIConvexDoor::SetLeftExtension(float value) {
    leftExtension = value;
    Rebuild();
}

void AIConvexDoor::SetRightExtension(float value) {
    rightExtension = value;
    Rebuild();
}

void AIConvexDoor::SetYaw(uint16_t value) {
    yaw = value;
    Rebuild();
}

void AIConvexDoor::SetAngle(float degrees) { SetYaw(uint16_t(AIYawFromDegrees(degrees))); }

void AIConvexDoor::SetDoorName(const char* text) {
    ShortString_Set(g_frameworkPool, &doorName, text && *text ? text : nullptr);
}

const char* AIConvexDoor::GetDoorName() const { return doorName ? ShortString_Text(doorName) : ""; }

AIConvexDoorPiece* AIConvexDoor::AddDebugPiece(const VuVec* pointArray, int32_t count,
                                               uint32_t colourWord) {
    if (count < 0 || (count > 0 && !pointArray))
        return nullptr;
    AIConvexDoorPiece* piece = new AIConvexDoorPiece(colourWord);
    if (!piece)
        return nullptr;
    for (int32_t i = 0; i < count; ++i)
        if (!piece->points.AddTail(pointArray[i])) {
            delete piece;
            return nullptr;
        }
    // Listing comes last, so a failed append above can delete the piece while no list refers to
    // it. From here on the list owns it and ClearDebugLines deletes it.
    debugLines.InsertAfter(piece, nullptr);
    return piece;
}

void AIConvexDoor::ClearDebugLines() { debugLines.DeleteAll(); }

const char* AIConvexDoor::GetStyleName() const {
    switch (style & 3) {
        case kStyleBoxAndExtents:
            return "Box & Extents";
        case kStyleBox:
            return "Box";
        default:
            return "Line";
    }
}

// Offsets and style go first so they match the new fields when CutGraph runs. Size and flags have
// no setter that comes here, so a direct write to them leaves style and cut unchanged until the
// next rebuild.
void AIConvexDoor::Rebuild() {
    UpdateOffsets();
    UpdateStyle();
    CutGraph(0);
}
