/*
 * Places AI markers in a level and keeps their ties to one another consistent. A locator looks
 * downward for the graph node or moving object it stands on, and moving it can repeat that search.
 * Sets and locators list each other, so AddLocator and RemoveLocator edit both sides, and the
 * destructors undo what is left before the memory goes. Moving a set moves its members, which
 * search again, and the set's centre is then averaged from where they ended up. Three process-wide
 * switches steer how locators snap.
 */
#include "dovidaz/ai/Locators.h"

#include "davade/qocore/qostr.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Support/Misc/ShortString.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/NavPlaces.h"
#include "physics/collision/geom.h"
#include "physics/dynamics/pholmworld.h"

#include <cstring>

namespace {

// Read by the locator constructor, so a change affects locators made afterwards and leaves
// existing ones alone.
constinit bool g_locatorsSnapDefault = false;
// Needs the body-owner hook as well: without it a ray hit yields no owner and Relocate falls back
// to the graph search.
constinit bool g_locatorsSnapToRigids = false;
constinit AIBodyOwnerFn g_locatorsBodyOwner = nullptr;

// Length of the downward vector for both the physics ray and the graph search.
constexpr float kLocatorsDropLength = 100.0f;

}  // namespace

// ---------------------------------------------------------------------------
// Record helpers

int32_t AIYawFromDegrees(float degrees) { return QoAngFromUnits(degrees * 182.04445f); }

// The factor is 65536 / 2π, so a quarter turn of about 1.5708 comes out at about 16384.
int32_t AIYawFromRadians(float radians) { return QoAngFromUnits(radians * 10430.378f); }

// The factor is 360 / 65536, which a float holds exactly: yaw 16384 gives 90 degrees.
float AIYawToDegrees(int32_t yaw) { return float(yaw) * 0.0054931640625f; }

void AIYawMatrix(VuMtx* out, int32_t yaw, const QoVec& position) {
    QoMtxSetRotY(out, yaw);
    out->SetTranslation(position);
}

void AIRecordName_Set(char (&name)[kAIRecordNameSize], const char* text) {
    std::memset(name, 0, sizeof(name));  // the bytes after the text stay zero
    QoStrNCpy(name, text, kAIRecordNameSize);
}

// A record name may fill all 16 characters with no zero after them, so the length is bounded by
// the array and out has one byte more for the terminator.
void AIRecordName_Get(const char (&name)[kAIRecordNameSize], char (&out)[kAIRecordNameSize + 1]) {
    const size_t length = strnlen(name, kAIRecordNameSize);
    std::memcpy(out, name, length);
    out[length] = '\0';
}

// ---------------------------------------------------------------------------
// Switches

void AIConvexLocator_SetSnapDefault(bool on) { g_locatorsSnapDefault = on; }
bool AIConvexLocator_GetSnapDefault() { return g_locatorsSnapDefault; }
void AIConvexLocator_SetSnapToRigids(bool on) { g_locatorsSnapToRigids = on; }
bool AIConvexLocator_GetSnapToRigids() { return g_locatorsSnapToRigids; }
void AIConvexLocator_SetBodyOwnerHook(AIBodyOwnerFn fn) { g_locatorsBodyOwner = fn; }

void LocatorsResetForTests() {
    g_locatorsSnapDefault = false;
    g_locatorsSnapToRigids = false;
    g_locatorsBodyOwner = nullptr;
}

// ---------------------------------------------------------------------------
// Locators

AIConvexLocator::AIConvexLocator(const ObjectCreateArgs* args) : Placeable(args, 0), AILOCATOR() {
    if (g_locatorsSnapDefault)
        flags |= kSnap;
}

AIConvexLocator::~AIConvexLocator() {
    // Whatever deletes it (an editor delete, a replacement, a manager's end),
    // no respawn grid or creature record of any scene may go on naming it.
    // A manager being deleted frees its grid only after its locators.
    const AILOCATOR* record = this;
    // Starts at -1 because ForScene is asked for that slot too, besides the numbered scene slots.
    for (int32_t slot = -1; slot < kLevelEditorSceneSlots; ++slot) {
        AIManager* manager = AIManager::ForScene(slot);
        if (!manager)
            continue;
        if (AIRespawnGrid* rg = manager->respawnGrid)
            for (uint32_t i = 0; i < rg->grid.CellCount(); ++i)
                if (auto* cell = rg->grid.CellAt(int32_t(i)))
                    while (cell->RemoveValue(this)) {
                    }
        // The creatures point at the plain record base, hence the comparison with record rather
        // than with this.
        for (AIConvexCreature* c = manager->creatures.Head(); c; c = c->Next()) {
            if (c->locator == record)
                c->locator = nullptr;
            if (c->respawnLocator == record)
                c->respawnLocator = nullptr;
        }
    }
    // Passes false so that RemoveLocator leaves this locator's own set list alone: removing the
    // node being walked would break the step to l->next. The list is emptied in one go afterwards.
    for (auto* l = sets.Head(); l; l = CMList<AIConvexLocatorSet*>::NodeOf(l->next))
        l->value->RemoveLocator(this, false);
    sets.Clear();
}

void AIConvexLocator::GetMatrix(VuMtx* out) { AIYawMatrix(out, yaw, position); }

// Takes the translation alone; yaw keeps its value whatever rotation the matrix holds.
void AIConvexLocator::SetMatrix(const VuMtx* matrix) {
    SetPosition(*matrix->GetTranslation(), true);
    Relocate();
}

void AIConvexLocator::GetPosition(VuVec* out) {
    out->Set(position.x, position.y, position.z, 1.0f);
}

// With relocate false, graphNode and movingOwner still describe the old place until Relocate runs.
void AIConvexLocator::SetPosition(const VuVec& point, bool relocate) {
    position = {point.x, point.y, point.z};
    if (relocate)
        Relocate();
}

// Tries a moving object first, then the graph. For example, a locator at (3, 20, 5) over a node
// whose surface is at y = 4 keeps y = 20 without kSnap and merely records the node; with kSnap it
// drops to the projected point at y = 4.
void AIConvexLocator::Relocate() {
    // Copied before snapping changes position, so the graph search still starts from the height
    // the locator was given.
    VuVec entry;
    entry.Set(position.x, position.y, position.z, 1.0f);
    VuVec down;
    down.Set(0.0f, -kLocatorsDropLength, 0.0f, 0.0f);
    AIManager* manager = AIManager::ForScene(GetSceneIndex());

    if (flags & kSnap) {
        // Stays 0 when neither the ray nor the graph supplies a ground point.
        position.y = 0.0f;
        ConvexNodeOwner* standsOn = nullptr;
        PholmWorld* world = manager ? manager->GetPhysicsWorld() : nullptr;
        if (g_locatorsSnapToRigids && world) {
            PholmRayQuery query;
            query.Init(PholmVec{entry.x, 0.0f, entry.z, 1.0f},
                       PholmVec{0.0f, -kLocatorsDropLength, 0.0f, 0.0f});
            PholmRayHit hit = {};
            hit.distance = 1.0f;
            if (world->RayCast(query, &hit) && hit.body && g_locatorsBodyOwner)
                standsOn = g_locatorsBodyOwner(hit.body);
            if (standsOn) {
                position = {hit.point.x, hit.point.y, hit.point.z};
                // The manager needs no test here, since a non-null world can come only from it.
                graphNode = manager->GetDynamicNodeFor(standsOn);
            }
        }
        // Also drops an owner from an earlier call when the ray found none, which lets the graph
        // search below run again.
        movingOwner = standsOn;
    }

    if (!movingOwner) {
        graphNode = manager ? manager->FindNodeBelow(entry, down) : nullptr;
        VuVec projected = entry;
        // When the projection fails, the node found is kept but position and owner stay unchanged.
        if (graphNode && graphNode->ProjectOnto(&projected)) {
            if (flags & kSnap)
                position = {projected.x, projected.y, projected.z};
            // The kind is checked before the cast because only dynamic nodes carry an owner here;
            // a fixed node gives null, so the next call searches again.
            movingOwner = graphNode->kind == kConvexNodeDynamic
                              ? static_cast<ConvexDynamicNode*>(graphNode)->owner
                              : nullptr;
        }
    }

    if (flags & kKeepFixedNode)
        recordNode = graphNode;
}

// The position is the middle of the base, so height extends upward only. With the default radius
// 0.25 and height 0, a locator at (2, 1, 3) gives (1.75, 1, 2.75) to (2.25, 1, 3.25).
void AIConvexLocator::GetBounds(VuVec* min, VuVec* max) {
    const float r = GetBoundRadius();
    min->Set(position.x - r, position.y, position.z - r, 1.0f);
    max->Set(position.x + r, position.y + height, position.z + r, 1.0f);
}

// Looked up in the list on each call and not taken from saveIndex, so it shifts when locators
// before it are removed. The highest index returned is 65534, as 65535 means absent.
uint16_t AIConvexLocator::GetSaveIndex() {
    AIManager* manager = AIManager::ForScene(GetSceneIndex());
    const int32_t index = manager ? manager->locators.IndexOf(this) : -1;
    // A place that 16 bits cannot hold would name another locator.
    return index >= 0 && index < 0xFFFF ? uint16_t(index) : uint16_t(0xFFFF);
}

// ---------------------------------------------------------------------------
// Locator sets

AIConvexLocatorSet::AIConvexLocatorSet(const ObjectCreateArgs* args)
    : Placeable(args, 0), AILOCATORSET() {
    centre.Clear();
}

AIConvexLocatorSet::~AIConvexLocatorSet() {
    // No creature record of any scene may go on naming it.
    const AILOCATORSET* record = this;
    for (int32_t slot = -1; slot < kLevelEditorSceneSlots; ++slot)
        if (AIManager* manager = AIManager::ForScene(slot))
            for (AIConvexCreature* c = manager->creatures.Head(); c; c = c->Next())
                if (c->locatorSet == record)
                    c->locatorSet = nullptr;
    // A member that outlived the set would still list it.
    while (auto* l = secondMembers.Head())
        RemoveLocator(l->value.locator, true);
    // Normally finds nothing, because RemoveLocator already took each locator out of both lists.
    while (auto* l = members.Head())
        RemoveLocator(l->value, true);
    cursor = nullptr;
    secondCursor = nullptr;
}

void AIConvexLocatorSet::GetPosition(VuVec* out) { *out = centre; }

void AIConvexLocatorSet::SetPosition(float x, float y, float z) {
    if (secondMembers.GetCount() == 0) {
        centre.Set(x, y, z, 1.0f);
        return;
    }
    // Fixed before any member moves, so all shift equally. Members at x = 0 and 4 have centre 2;
    // moving the set to x = 10 adds 8, giving 8 and 12.
    const QoVec offset = {x - centre.x, y - centre.y, z - centre.z};
    for (auto* l = secondMembers.Head(); l; l = CMList<AILocatorSetEntry>::NodeOf(l->next)) {
        AIConvexLocator* member = l->value.locator;
        VuVec at;
        member->GetPosition(&at);
        at.Set(at.x + offset.x, at.y + offset.y, at.z + offset.z, at.w);
        member->SetPosition(at, true);
    }
    // Averaged anew because relocating members may snap to the ground, leaving the centre at
    // another height than the one asked for.
    UpdateCentre();
}

void AIConvexLocatorSet::AddLocator(AIConvexLocator* locator) {
    if (!locator)
        return;
    // Membership is judged from the locator's own list, so that list must stay in step with the
    // two member lists.
    for (auto* l = locator->sets.Head(); l; l = CMList<AIConvexLocatorSet*>::NodeOf(l->next))
        if (l->value == this)
            return;
    // All three nodes or none: a half-made membership could never be undone.
    auto* member = CMList<AIConvexLocator*>::NewNode(locator);
    auto* second = CMList<AILocatorSetEntry>::NewNode(AILocatorSetEntry{locator});
    auto* back = CMList<AIConvexLocatorSet*>::NewNode(this);
    if (!member || !second || !back) {
        if (member)
            CMList<AIConvexLocator*>::DeleteNode(member, 1);
        if (second)
            CMList<AILocatorSetEntry>::DeleteNode(second, 1);
        if (back)
            CMList<AIConvexLocatorSet*>::DeleteNode(back, 1);
        return;
    }
    // The two lists run in opposite orders. After adding A, B, C, members holds C, B, A and
    // secondMembers holds A, B, C.
    members.InsertBefore(member, nullptr);
    cursor = member;
    secondMembers.InsertAfter(second, nullptr);
    secondCursor = second;
    if (flags & kMarkMembers)
        locator->flags |= AIConvexLocator::kInMarkedSet;
    locator->sets.InsertBefore(back, nullptr);
    UpdateCentre();
}

void AIConvexLocatorSet::RemoveLocator(AIConvexLocator* locator, bool both) {
    // Worked out before any removal, while the nodes the cursors point at still exist.
    const bool cursorOnIt = (cursor && cursor->value == locator) ||
                            (secondCursor && secondCursor->value.locator == locator);
    for (auto* l = members.Head(); l;) {
        // Read ahead because Remove takes l out of the list; the walk then goes on, so duplicates
        // leave too.
        auto* next = CMList<AIConvexLocator*>::NodeOf(l->next);
        if (l->value == locator)
            members.Remove(l);
        l = next;
    }
    for (auto* l = secondMembers.Head(); l;) {
        auto* next = CMList<AILocatorSetEntry>::NodeOf(l->next);
        if (l->value.locator == locator)
            secondMembers.Remove(l);
        l = next;
    }
    if (both && locator) {
        auto& back = locator->sets;
        for (auto* l = back.Head(); l;) {
            auto* next = CMList<AIConvexLocatorSet*>::NodeOf(l->next);
            if (l->value == this)
                back.Remove(l);
            l = next;
        }
    }
    // If either cursor was on the locator both are reset, so neither points at a removed node.
    if (cursorOnIt) {
        cursor = members.Head();
        secondCursor = nullptr;
    }
    UpdateCentre();
}

// AIConvexLocator::SetPosition does not call this, so after a member moves by itself the centre is
// the older average until the next call.
int32_t AIConvexLocatorSet::UpdateCentre() {
    const int32_t count = secondMembers.GetCount();
    // An emptied set keeps its last centre, and so its place in the level.
    if (count == 0)
        return 0;
    QoVec sum = {0.0f, 0.0f, 0.0f};
    for (auto* l = secondMembers.Head(); l; l = CMList<AILocatorSetEntry>::NodeOf(l->next)) {
        VuVec at;
        l->value.locator->GetPosition(&at);
        sum = {sum.x + at.x, sum.y + at.y, sum.z + at.z};
    }
    const float inv = 1.0f / float(count);
    centre.Set(sum.x * inv, sum.y * inv, sum.z * inv, 1.0f);
    return count;
}

void AIConvexLocatorSet::GetBounds(VuVec* min, VuVec* max) {
    *min = centre;
    *max = centre;
    bool first = true;
    for (auto* l = secondMembers.Head(); l; l = CMList<AILocatorSetEntry>::NodeOf(l->next)) {
        VuVec lo, hi;
        l->value.locator->GetBounds(&lo, &hi);
        // The first member's box replaces the starting centre instead of merging with it, so an
        // outdated centre cannot widen the result.
        if (first) {
            *min = lo;
            *max = hi;
            first = false;
            continue;
        }
        min->Set(QoFMin(min->x, lo.x), QoFMin(min->y, lo.y), QoFMin(min->z, lo.z), 1.0f);
        max->Set(QoFMax(max->x, hi.x), QoFMax(max->y, hi.y), QoFMax(max->z, hi.z), 1.0f);
    }
}

// Counts along members, newest first, so the result is not an index for AILocatorSet::GetLocator,
// which counts in insertion order. With A, B, C added in turn, C is 0 here and 2 there.
int32_t AIConvexLocatorSet::MemberIndex(const AIConvexLocator* locator) const {
    int32_t i = 0;
    for (auto* l = members.Head(); l; l = CMList<AIConvexLocator*>::NodeOf(l->next), ++i)
        if (l->value == locator)
            return i;
    return -1;
}

AIConvexLocator* AILocatorSet::GetLocator(const AIConvexLocatorSet* set, int32_t n) {
    if (!set || n < 0)
        return nullptr;
    auto* l = set->secondMembers.Head();
    // Stops at the end of the list, so an n equal to or above the member count yields null.
    for (; l && n > 0; --n)
        l = CMList<AILocatorSetEntry>::NodeOf(l->next);
    return l ? l->value.locator : nullptr;
}

// ---------------------------------------------------------------------------
// Locator links

AIConvexLocatorLink::AIConvexLocatorLink(const ObjectCreateArgs* args,
                                         AIConvexLocator* destinationLocator,
                                         AIConvexLocator* rootLocator, float linkCost,
                                         void* linkOwner)
    : Placeable(args, 0),
      owner(linkOwner),
      cost(linkCost),
      root(rootLocator),
      destination(destinationLocator) {}

AIConvexLocatorLink::~AIConvexLocatorLink() {
    ShortString_Free(g_frameworkPool, edgeGroup);
    edgeGroup = nullptr;
}

// Writes x, y and z and leaves w to the caller. Locators at (0, 0, 0) and (4, 2, 6) give (2, 1,
// 3).
void AIConvexLocatorLink::GetPosition(VuVec* out) {
    if (!root || !destination)
        return;
    VuVec a, b;
    root->GetPosition(&a);
    destination->GetPosition(&b);
    out->x = (a.x + b.x) * 0.5f;
    out->y = (a.y + b.y) * 0.5f;
    out->z = (a.z + b.z) * 0.5f;
}

// Empty text is stored as null, the one form of "no group" that GetEdgeGroup has to test for.
void AIConvexLocatorLink::SetEdgeGroup(const char* text) {
    ShortString_Set(g_frameworkPool, &edgeGroup, text && *text ? text : nullptr);
}

const char* AIConvexLocatorLink::GetEdgeGroup() const {
    return edgeGroup ? ShortString_Text(edgeGroup) : "";
}

// ---------------------------------------------------------------------------
// Areas

AIConvexArea::AIConvexArea(const ObjectCreateArgs* args) : Placeable(args, 0), AIAREA() {
    // The AIAREA() initialiser has zeroed the record, so without this the box would have no
    // extent.
    size = {1.0f, 1.0f, 1.0f};
}

AIConvexArea::~AIConvexArea() = default;

void AIConvexArea::GetPosition(VuVec* out) { out->Set(position.x, position.y, position.z, 1.0f); }

// Areas hold no graph node, so unlike a locator's move nothing has to be searched again.
void AIConvexArea::SetPosition(float x, float y, float z) { position = {x, y, z}; }
