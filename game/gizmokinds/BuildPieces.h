// The usable-items arrays of the gizmo kinds: one item per piece a build
// assembles (a build-it's slabs, a carryable item, an obstacle, a dig spot,
// a ladder's pieces), each a level object with its loose (start) and built
// (end) pose and the pose it is drawn at when the array does not drive the
// objects. Kinds fill them through GizmoBase::UpdateBuildItArray; the
// build-it kind and the level builder's preview read them.
//
// Arrays and items come from the framework pool and go back to it with
// their exact size. Main thread only.
#pragma once

#include "davade/qomath/qotypes.h"
#include "dovidaz/Memory/FrameworkMemory.h"

#include <cstdint>

class GameAnimObj;
class GizmoBase;
class ZuboSpecial;

// The translation of a pose (row 3).
inline QoVec GizBuildIt_Translation(const QoMtx& m) {
    return QoVec{m.m[3][0], m.m[3][1], m.m[3][2]};
}

// One piece.
class GizBuildItItem {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizBuildItItem, g_frameworkPool)

    // No object or node, identity poses, still.
    GizBuildItItem();
    virtual ~GizBuildItItem() = default;
    GizBuildItItem(const GizBuildItItem&) = delete;
    GizBuildItItem& operator=(const GizBuildItItem&) = delete;

    ZuboSpecial* object = nullptr;  // the piece's level object; null none
    GameAnimObj* node = nullptr;    // its node of the owner's animation set; null none
    QoMtx startPose;                // loose, in the pile
    QoMtx endPose;                  // built
    QoMtx currentPose;              // drawn when the array does not drive the objects
    float wobbleTimer = 0.0f;       // seconds; 0 still
    uint8_t wobbleAxis = 0;         // 0 to 5
};

// GizBuildItArray::flags.
enum : uint16_t {
    // The pieces are the level objects themselves, moved through
    // ZuboSpecial::SetWorldMatrix; clear: the owner draws each piece at its
    // current pose.
    kGizBuildItObjectDriven = 0x1,
};

class GizBuildItArray {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizBuildItArray, g_frameworkPool)

    // An array of n constructed items (room for at least two pointers);
    // null for n below 1 or above kGizBuildItMax, or without memory. The
    // caller sets the flags and the owner.
    static GizBuildItArray* Create(int32_t n);
    // Deletes every item and the pointer array.
    virtual ~GizBuildItArray();
    GizBuildItArray(const GizBuildItArray&) = delete;
    GizBuildItArray& operator=(const GizBuildItArray&) = delete;

    static constexpr int32_t kGizBuildItMax = 255;

    GizBuildItItem* Item(int32_t i) const { return i >= 0 && i < count ? items[i] : nullptr; }
    bool ObjectDriven() const { return (flags & kGizBuildItObjectDriven) != 0; }

    int16_t count = 0;
    uint16_t flags = 0;  // kGizBuildIt*
    GizBuildItItem** items = nullptr;
    GizmoBase* owner = nullptr;  // the gizmo that filled it

private:
    GizBuildItArray() = default;
    int32_t capacity = 0;  // pointers allocated
};
