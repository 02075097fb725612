// The container shapes, through which one body carries more than one shape
// or a shape under a local transform.
//
// CompoundGeom (kind 8) holds a fixed-capacity array of child shapes that
// share the compound's matrix; it answers every query by asking each child,
// in order. A child's user id is its index. The compound's category is the
// OR of its own and every child's category at the time the child was added.
//
// TransformGeom (kind 11) wraps one child under a local matrix: its world
// matrix, local x parent, is recomputed at every SetMatrix and is the matrix
// the child follows, so the child answers in world space as it is.
//
// Both own their children: deleting the container deletes them.
#pragma once

#include "physics/collision/geom.h"

#include <cstdint>

class CompoundGeom : public Geom {
public:
    // Kind 8, no children, an array of `capacity` child pointers from the
    // physics pool (none when the capacity is not positive or the pool has
    // no room: then the capacity is 0).
    explicit CompoundGeom(int capacity);
    // The common fields and an array of the source's capacity holding clones
    // of its children in order; children that cannot be cloned are left out
    // and the others renumbered from 0.
    CompoundGeom(const CompoundGeom& other);
    // Deletes every child and returns the array.
    ~CompoundGeom() override;

    // Stores the child at index count with that index as its user id and ORs
    // its category into the compound's. False, and nothing stored, for a
    // null child or a full compound.
    bool AddChild(Geom* child);
    // The child at the index, or null outside 0 .. count - 1.
    Geom* GetChildAt(int index) const;

    void SetBody(Entity* entity) override;
    void DebugDraw() override;
    Geom* Clone() const override;
    // Own flags OR bits; each child is given bits OR the compound's new flags.
    void AddFlags(uint8_t bits) override;
    void SetFlags(uint8_t bits) override;
    void ClearFlags(uint8_t bits) override;
    void SetAuxMask(uint16_t bits) override;
    // The children follow the same matrix.
    void SetMatrix(const QoMtx* m) override;
    bool SweepTest(const PholmRayQuery& query, PholmRayHit* hit) override;
    bool CastTest(const PholmRayQuery& query, PholmRayHit* hit) override;
    bool RayTest(const PholmRayQuery& query, PholmRayHit* hit) override;
    // The union of the children's boxes (an empty box without children).
    void GetBounds(PholmVec* min, PholmVec* max) const override;
    // The nearest child answer below limit + 0.001; kPholmFloatMax as soon as
    // one child does not answer.
    float ClosestPoint(const PholmVec& point, PholmVec* closest, float limit) const override;
    Geom* GetChild(int index) override { return GetChildAt(index); }
    void CollectAll(PholmGeomList* list, uint16_t mask) override;
    void CollectInBox(const PholmVec& min, const PholmVec& max, PholmGeomList* list,
                      uint16_t mask) override;
    // Every child index, whatever the box, while the list has room.
    void ListChildrenInBox(const PholmVec& min, const PholmVec& max, PholmIndexList* list,
                           uint16_t mask) override;
    // The children's volumes, spheres left out.
    float GetVolume() const override;
    // A solid box over the children's bounds (children with the zero-density
    // flag left out; nothing without any other) for the mass, which a
    // negative value asks to sum from the children's densities and volumes.
    void ComputeMass(float mass, PholmMassProps* out) const override;
    void AccumulateSubmerged(float waterHeight, PholmVec* weightedCentroid,
                             float* volume) const override;

    int16_t childCount;
    int16_t childCapacity;
    Geom** children;

private:
    void AllocateChildren(int capacity);
};

class TransformGeom : public Geom {
public:
    // Kind 11, the identity as local matrix, the child stored (null allowed);
    // the wrapper takes the child's material, user byte, category and
    // auxiliary mask as its own.
    explicit TransformGeom(Geom* child);
    // The common fields, both matrices and a clone of the child, which
    // follows the new wrapper's world matrix (no child when it cannot be
    // cloned: Clone then gives null).
    TransformGeom(const TransformGeom& other);
    // Deletes the child.
    ~TransformGeom() override;

    // The local matrix with its rotation orthonormalised (row 0 normalised,
    // row 2 = row 0 x row 1 normalised, row 1 = row 2 x row 0), the fourth
    // column (0, 0, 0, 1). The child moves at the next SetMatrix.
    void SetLocalMatrix(const QoMtx& m);

    void SetBody(Entity* entity) override;
    void DebugDraw() override;
    // Null when the child cannot be cloned.
    Geom* Clone() const override;
    void AddFlags(uint8_t bits) override;
    void SetFlags(uint8_t bits) override;
    void ClearFlags(uint8_t bits) override;
    void SetMaterial(int8_t index) override;
    void SetUserByte(uint8_t value) override;
    void SetCategory(uint16_t bits) override;
    void SetAuxMask(uint16_t bits) override;
    // World matrix = local x parent (null: the identity); the child follows
    // the world matrix.
    void SetMatrix(const QoMtx* parent) override;
    // The child's answers (nothing, or a point box at the wrapper's place,
    // without a child).
    bool SweepTest(const PholmRayQuery& query, PholmRayHit* hit) override;
    bool CastTest(const PholmRayQuery& query, PholmRayHit* hit) override;
    bool RayTest(const PholmRayQuery& query, PholmRayHit* hit) override;
    void GetBounds(PholmVec* min, PholmVec* max) const override;
    float ClosestPoint(const PholmVec& point, PholmVec* closest, float limit) const override;
    Geom* GetChild(int) override { return nullptr; }
    void CollectAll(PholmGeomList* list, uint16_t mask) override;
    void CollectInBox(const PholmVec& min, const PholmVec& max, PholmGeomList* list,
                      uint16_t mask) override;
    void ListChildrenInBox(const PholmVec&, const PholmVec&, PholmIndexList*, uint16_t) override {}
    float GetVolume() const override;
    // The child's mass record turned and moved by the local matrix, added to
    // the output record.
    void ComputeMass(float mass, PholmMassProps* out) const override;
    void AccumulateSubmerged(float waterHeight, PholmVec* weightedCentroid,
                             float* volume) const override;

    alignas(16) QoMtx localMatrix;
    alignas(16) QoMtx worldMatrix;
    Geom* child;
};
