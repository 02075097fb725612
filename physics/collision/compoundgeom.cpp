/*
 * Forwards each shape operation to owned child shapes and merges what they answer. State set on a
 * container (body, flags, masks, matrix) is pushed down to the children at the time of the call,
 * so a child added afterwards misses it until the next such call. Children hold a pointer to a
 * matrix and no copy: the compound passes on the pointer it was given, while the transform passes
 * the address of its own product. Ray, sweep and cast queries share one hit record, whose distance
 * serves as the limit that successive children try to lower. Containers can nest, since they reach
 * children through the common shape interface.
 */
#include "physics/collision/compoundgeom.h"

#include "physics/collision/geomlist.h"
#include "physics/collision/pholmsettings.h"
#include "physics/pholmpool.h"

namespace {

// A child answer must be nearer than the limit by more than this.
constexpr float kCompoundgeomClosestSlack = 0.001f;

// Allocation and release must both come through here with the same capacity, or the array would go
// back to a different pool class. With 8-byte pointers, capacity 4 asks for the class of 32 bytes.
inline uint32_t compoundgeomArrayClass(int capacity) {
    return PholmPoolClassOf(size_t(capacity) * sizeof(Geom*));
}

}  // namespace

// ---- CompoundGeom ----------------------------------------------------------------

CompoundGeom::CompoundGeom(int capacity)
    : Geom(kPholmGeomCompound), childCount(0), childCapacity(0), children(nullptr) {
    AllocateChildren(capacity);
}

CompoundGeom::CompoundGeom(const CompoundGeom& other)
    : Geom(other), childCount(0), childCapacity(0), children(nullptr) {
    AllocateChildren(other.childCapacity);
    // Going through AddChild renumbers the clones: if the second of three cannot be cloned, the
    // third gets user id 1. When the array could not be allocated the capacity is 0 and the loop
    // clones nothing.
    for (int i = 0; i < other.childCount && childCount < childCapacity; ++i) {
        Geom* copy = other.children[i] ? other.children[i]->Clone() : nullptr;
        if (copy)
            AddChild(copy);
    }
}

CompoundGeom::~CompoundGeom() {
    for (int i = 0; i < childCount; ++i)
        delete children[i];
    if (children)
        PholmPool_Free(children, compoundgeomArrayClass(childCapacity));
}

void CompoundGeom::AllocateChildren(int capacity) {
    // The capacity is kept in 16 bits, so a larger request is refused here; the cast below would
    // otherwise record a wrong size.
    if (capacity <= 0 || capacity > INT16_MAX)
        return;
    children = static_cast<Geom**>(PholmPool_Alloc(compoundgeomArrayClass(capacity)));
    // Set after the allocation succeeds, so a null array goes with capacity 0 and AddChild refuses
    // every child.
    if (children)
        childCapacity = int16_t(capacity);
}

// On success the compound owns the child and will delete it; on false the caller still owns it.
// The child's body and matrix are left as they are, so SetBody and SetMatrix have to follow before
// it shares the compound's.
bool CompoundGeom::AddChild(Geom* child) {
    if (!child || childCount >= childCapacity)
        return false;
    children[childCount] = child;
    child->userId = childCount;
    ++childCount;
    Geom::SetCategory(uint16_t(category | child->category));
    return true;
}

Geom* CompoundGeom::GetChildAt(int index) const {
    return index >= 0 && index < childCount ? children[index] : nullptr;
}

void CompoundGeom::SetBody(Entity* entity) {
    body = entity;
    for (int i = 0; i < childCount; ++i)
        children[i]->SetBody(entity);
}

void CompoundGeom::DebugDraw() {
    for (int i = 0; i < childCount; ++i)
        children[i]->DebugDraw();
}

Geom* CompoundGeom::Clone() const { return new CompoundGeom(*this); }

void CompoundGeom::AddFlags(uint8_t bits) {
    flags = uint8_t(flags | bits);
    // The children are overwritten, not merged: with compound flags 0x01 and bits 0x04, each child
    // ends at 0x05 whatever it held before.
    for (int i = 0; i < childCount; ++i)
        children[i]->SetFlags(uint8_t(bits | flags));
}

void CompoundGeom::SetFlags(uint8_t bits) {
    flags = bits;
    for (int i = 0; i < childCount; ++i)
        children[i]->SetFlags(bits);
}

void CompoundGeom::ClearFlags(uint8_t bits) {
    flags = uint8_t(flags & ~bits);
    for (int i = 0; i < childCount; ++i)
        children[i]->ClearFlags(bits);
}

void CompoundGeom::SetAuxMask(uint16_t bits) {
    auxMask = bits;
    for (int i = 0; i < childCount; ++i)
        children[i]->SetAuxMask(bits);
}

void CompoundGeom::SetMatrix(const QoMtx* m) {
    matrix = m;
    for (int i = 0; i < childCount; ++i)
        children[i]->SetMatrix(m);
}

bool CompoundGeom::SweepTest(const PholmRayQuery& query, PholmRayHit* hit) {
    // The caller must fill in the distance beforehand, as it is the limit to beat. From 10,
    // children that lower it to 6 and then 4 give true; a hit that leaves it at 10 gives false.
    const float entry = hit->distance;
    for (int i = 0; i < childCount; ++i)
        children[i]->SweepTest(query, hit);
    return hit->distance < entry;
}

bool CompoundGeom::CastTest(const PholmRayQuery& query, PholmRayHit* hit) {
    const float entry = hit->distance;
    for (int i = 0; i < childCount; ++i)
        children[i]->CastTest(query, hit);
    return hit->distance < entry;
}

bool CompoundGeom::RayTest(const PholmRayQuery& query, PholmRayHit* hit) {
    const float entry = hit->distance;
    for (int i = 0; i < childCount; ++i)
        children[i]->RayTest(query, hit);
    return hit->distance < entry;
}

void CompoundGeom::GetBounds(PholmVec* min, PholmVec* max) const {
    *min = {kPholmFloatMax, kPholmFloatMax, kPholmFloatMax, 1.0f};
    *max = {-kPholmFloatMax, -kPholmFloatMax, -kPholmFloatMax, 1.0f};
    // The box starts inverted, so the first child's box replaces it whole. Without children it
    // stays inverted, with min above max.
    for (int i = 0; i < childCount; ++i)
        children[i]->AddToBounds(min, max);
    min->w = 1.0f;
    max->w = 1.0f;
}

float CompoundGeom::ClosestPoint(const PholmVec& point, PholmVec* closest, float limit) const {
    float best = limit + kCompoundgeomClosestSlack;
    for (int i = 0; i < childCount; ++i) {
        PholmVec at;
        const float d = children[i]->ClosestPoint(point, &at, best);
        // An earlier child may already have written the closest point, so the caller must check
        // the result before reading it. A transform without a child answers this way and so ends
        // the search for the whole compound.
        if (d == kPholmFloatMax)
            return kPholmFloatMax;
        if (d < best) {
            best = d;
            *closest = at;
        }
    }
    return best;
}

void CompoundGeom::CollectAll(PholmGeomList* list, uint16_t mask) {
    for (int i = 0; i < childCount; ++i)
        children[i]->CollectAll(list, mask);
}

void CompoundGeom::CollectInBox(const PholmVec& min, const PholmVec& max, PholmGeomList* list,
                                uint16_t mask) {
    for (int i = 0; i < childCount; ++i)
        children[i]->CollectInBox(min, max, list, mask);
}

void CompoundGeom::ListChildrenInBox(const PholmVec&, const PholmVec&, PholmIndexList* list,
                                     uint16_t) {
    for (int i = 0; i < childCount && list->Append(i); ++i) {
    }
}

float CompoundGeom::GetVolume() const {
    float v = 0.0f;
    // The test sees the direct child's kind, so a sphere inside a transform still counts through
    // its wrapper.
    for (int i = 0; i < childCount; ++i)
        if (children[i]->kind != kPholmGeomSphere)
            v += children[i]->GetVolume();
    return v;
}

void CompoundGeom::ComputeMass(float mass, PholmMassProps* out) const {
    if (mass < 0.0f) {
        mass = 0.0f;
        // This sum includes the zero-density children that the box below passes over.
        for (int i = 0; i < childCount; ++i)
            mass += children[i]->GetDensity() * children[i]->GetVolume();
    }
    PholmVec lo = {kPholmFloatMax, kPholmFloatMax, kPholmFloatMax, 1.0f};
    PholmVec hi = {-kPholmFloatMax, -kPholmFloatMax, -kPholmFloatMax, 1.0f};
    bool any = false;
    for (int i = 0; i < childCount; ++i) {
        if (children[i]->flags & kPholmGeomZeroDensity)
            continue;
        children[i]->AddToBounds(&lo, &hi);
        any = true;
    }
    if (!any)
        return;
    // Bounds from -1 to 3 in x give a half extent of 2 and a centre at 1.
    out->SetSolidBox(mass, (hi.x - lo.x) * 0.5f, (hi.y - lo.y) * 0.5f, (hi.z - lo.z) * 0.5f);
    out->MoveTo({(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f, 1.0f});
}

void CompoundGeom::AccumulateSubmerged(float waterHeight, PholmVec* weightedCentroid,
                                       float* volume) const {
    for (int i = 0; i < childCount; ++i)
        children[i]->AccumulateSubmerged(waterHeight, weightedCentroid, volume);
}

// ---- TransformGeom ---------------------------------------------------------------

TransformGeom::TransformGeom(Geom* wrapped)
    : Geom(kPholmGeomTransform),
      localMatrix(g_pholmSettings.identity),
      worldMatrix(g_pholmSettings.identity),
      child(wrapped) {
    // The child's matrix is not touched here; it follows the wrapper from the first SetMatrix on.
    if (!child)
        return;
    SetMaterial(child->material);
    SetUserByte(child->userByte);
    SetCategory(child->category);
    SetAuxMask(child->auxMask);
}

TransformGeom::TransformGeom(const TransformGeom& other)
    : Geom(other),
      localMatrix(other.localMatrix),
      worldMatrix(other.worldMatrix),
      child(other.child ? other.child->Clone() : nullptr) {
    // The clone must be tied to this wrapper's matrix; one left on the source's would move with
    // the source and dangle once that is deleted.
    if (child)
        child->SetMatrix(&worldMatrix);
}

TransformGeom::~TransformGeom() { delete child; }

void TransformGeom::SetLocalMatrix(const QoMtx& m) {
    localMatrix = m;
    PholmMtxOrthonormalise(&localMatrix);
    localMatrix.m[3][3] = 1.0f;
}

void TransformGeom::SetBody(Entity* entity) {
    body = entity;
    if (child)
        child->SetBody(entity);
}

void TransformGeom::DebugDraw() {
    if (child)
        child->DebugDraw();
}

Geom* TransformGeom::Clone() const {
    auto* copy = new TransformGeom(*this);
    // A source without a child still clones; a wrapper that lost its child is discarded, where a
    // compound merely leaves the child out.
    if (copy && child && !copy->child) {
        delete copy;
        return nullptr;
    }
    return copy;
}

void TransformGeom::AddFlags(uint8_t bits) {
    flags = uint8_t(flags | bits);
    if (child)
        child->SetFlags(uint8_t(bits | flags));
}

void TransformGeom::SetFlags(uint8_t bits) {
    flags = bits;
    if (child)
        child->SetFlags(bits);
}

void TransformGeom::ClearFlags(uint8_t bits) {
    flags = uint8_t(flags & ~bits);
    if (child)
        child->ClearFlags(bits);
}

void TransformGeom::SetMaterial(int8_t index) {
    material = index;
    if (child)
        child->SetMaterial(index);
}

void TransformGeom::SetUserByte(uint8_t value) {
    userByte = value;
    if (child)
        child->SetUserByte(value);
}

void TransformGeom::SetCategory(uint16_t bits) {
    category = bits;
    if (child)
        child->SetCategory(bits);
}

void TransformGeom::SetAuxMask(uint16_t bits) {
    auxMask = bits;
    if (child)
        child->SetAuxMask(bits);
}

void TransformGeom::SetMatrix(const QoMtx* parent) {
    matrix = parent ? parent : &g_pholmSettings.identity;
    // The product must be ready before the child is told, because a nested transform reads it at
    // once to build its own. Without rotations, a local offset (1, 0, 0) under a parent at (0, 5,
    // 0) gives (1, 5, 0). A parent matrix changed in place has no effect here until SetMatrix is
    // called again.
    PholmMtxMul(&worldMatrix, &localMatrix, matrix);
    if (child)
        child->SetMatrix(&worldMatrix);
}

bool TransformGeom::SweepTest(const PholmRayQuery& query, PholmRayHit* hit) {
    return child && child->SweepTest(query, hit);
}

bool TransformGeom::CastTest(const PholmRayQuery& query, PholmRayHit* hit) {
    return child && child->CastTest(query, hit);
}

bool TransformGeom::RayTest(const PholmRayQuery& query, PholmRayHit* hit) {
    return child && child->RayTest(query, hit);
}

void TransformGeom::GetBounds(PholmVec* min, PholmVec* max) const {
    if (child) {
        child->GetBounds(min, max);
        return;
    }
    const float* t = worldMatrix.m[3];
    *min = {t[0], t[1], t[2], 1.0f};
    *max = *min;
}

float TransformGeom::ClosestPoint(const PholmVec& point, PholmVec* closest, float limit) const {
    return child ? child->ClosestPoint(point, closest, limit) : kPholmFloatMax;
}

void TransformGeom::CollectAll(PholmGeomList* list, uint16_t mask) {
    if (child)
        child->CollectAll(list, mask);
}

void TransformGeom::CollectInBox(const PholmVec& min, const PholmVec& max, PholmGeomList* list,
                                 uint16_t mask) {
    if (child)
        child->CollectInBox(min, max, list, mask);
}

float TransformGeom::GetVolume() const { return child ? child->GetVolume() : 0.0f; }

void TransformGeom::ComputeMass(float mass, PholmMassProps* out) const {
    if (!child)
        return;
    PholmMassProps scratch;
    // Zeroed first, so that a child that writes nothing, such as an empty compound, adds an empty
    // record.
    scratch.mass = 0.0f;
    scratch.inertia = {};
    scratch.centre = {0.0f, 0.0f, 0.0f, 1.0f};
    child->ComputeMass(mass, &scratch);
    // Turn first, then move: with a half turn about z and an offset of 5 in x, a centre at x = 1
    // goes to -1 and then 4. The other order would give -6.
    scratch.Rotate(localMatrix);
    scratch.Translate({localMatrix.m[3][0], localMatrix.m[3][1], localMatrix.m[3][2], 0.0f});
    out->Add(&scratch);
}

void TransformGeom::AccumulateSubmerged(float waterHeight, PholmVec* weightedCentroid,
                                        float* volume) const {
    // The totals are passed straight through, so the caller must initialise them.
    if (child)
        child->AccumulateSubmerged(waterHeight, weightedCentroid, volume);
}
