// PholmRagDoll: the controller that gives an animated character a physical
// body. One rigid body per physical bone, joined by rag-doll and other
// joints, plus cloths that hang off the skeleton. Bodies are matched to the
// model's bones by name, so that the rag doll can place its bodies at an
// animation pose, drive kinematic bodies towards one, hand the physical
// pose back to the animation blended by a weight, and help a fallen
// character get up by gluing its joints at the angles of a get-up
// animation.
//
// Bone matrix arrays handed to the rag doll have kPholmRagDollBoneSlots
// entries: bone b at b, and slot 255 (the parent of a root bone) the
// identity.
#pragma once

#include "physics/dynamics/controller.h"

#include <cstdint>

class Cloth;
class GlueJoint;
class RigidBody;

constexpr int kPholmRagDollBoneSlots = 256;
constexpr uint8_t kPholmRagDollNoBone = 255;

// What the rag doll reads of a character model: per bone its name, its
// parent (255 for none) and its matrix relative to the parent in the bind
// pose. The character system fills it.
struct PholmRagDollModel {
    int32_t boneCount;  // at most 255
    const char* const* boneNames;
    const uint8_t* boneParents;
    const QoMtx* boneLocals;
};

// One bone's animation key: translation and rotation (a quaternion).
struct PholmAnimKey {
    PholmVec translation;
    PholmVec rotation;
};

// The animation sampler the get-up operations use: fills `keys` (one per
// bone of the model) with the animation's pose at `time`. The character
// system installs one that samples through the animation system; without
// one the keys stay at rest (identity).
using PholmAnimSampler = void (*)(const void* animation, float time, const PholmRagDollModel* model,
                                  PholmAnimKey* keys);
// Installs the sampler (null: none); returns the one before.
PholmAnimSampler PholmRagDoll_SetAnimSampler(PholmAnimSampler sampler);

// A growable array of matrices, each a block of the physics pool.
struct PholmMatrixArray {
    PholmPointerArray<QoMtx> items;
    // Appends a pool copy of m; false when the pool has no block.
    bool Append(const QoMtx& m);
    // Returns every matrix and the storage.
    void Free();
};

class PholmRagDoll : public Controller {
public:
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block, size_t size);

    PholmRagDoll() = default;
    // Out of its world first; then deletes its cloths, matrices, get-up
    // joints, bodies and joints.
    ~PholmRagDoll() override;

    // Shape category 0x8000 for every entity. A rigid body is also made a
    // rag-doll body (dynamics flags, shape flag 4, group 15, inertia
    // doubled) and appended to the bodies; a cloth is given group 15 and
    // appended to the cloths.
    void AddBody(Entity* entity) override;
    // Null outside the bodies (the index comes from data records).
    Entity* GetBody(int index) override;
    using Controller::GetBody;
    // Nothing while in a world. Ignores the pairs of joints whose bodies
    // do not collide, then adds the cloths, the joints and the bodies.
    void AddToWorld(PholmWorld* world) override;
    // Takes out every joint (get-up joints included), cloth and body that
    // AddToWorld and StartGetUp put in, and forgets the world.
    void RemoveFromWorld(PholmWorld* world) override;
    // The root bone's world matrix: bodyToBone[root] x the root body's.
    void GetMatrix(QoMtx* out) const override;
    void DebugText() override;
    int GetKind() const override { return kPholmControllerRagDoll; }
    void AddJoint(Joint* joint) override;
    const char* GetName() const override;

    // Binds the bodies to the model's bones by name (case-sensitive); false
    // when a body's name matches no bone (boneMap keeps the matches found)
    // or the model has more than 255 bones. `scratch` has 256 entries.
    bool BindToModel(const PholmRagDollModel* model, QoMtx* scratch);
    // Places every body at its bone under the root (null: identity).
    void SetPose(const QoMtx* bones, const QoMtx* root);
    // Gives every kinematic body the velocities that bring it to its bone
    // over 1/gain seconds; a body more than 2 units away is put there at
    // once, one more than 0.3 away moves at 0.3 x gain.
    void DrivePose(const QoMtx* bones, const QoMtx* root, float gain);
    // Every body kinematic or not, its velocities and accumulators zeroed.
    void SetKinematic(bool kinematic);
    void WakeAll();
    // The animated pose of the keys with each bone that has a non-kinematic
    // body pulled towards the body by the weight.
    void BlendPose(QoMtx* out, const PholmAnimKey* keys, const QoMtx* root, float weight);
    // Moves the keys towards the local pose of the matrices, by the weight
    // for bones with a non-kinematic body.
    void BlendKeys(PholmAnimKey* keys, const QoMtx* bones, const QoMtx* root, float weight);
    // The physical pose in the root's frame (null: identity).
    void GetBoneMatrices(QoMtx* out, const QoMtx* root);
    // The candidate get-up animation whose root bone faces most like the
    // rag doll's; 0 without candidates.
    int ChooseGetUp(const void* const* animations, int count, const QoMtx& root);
    // Glues every joint at the angles of the animation at the time; 0 for a
    // null animation, else 1.
    int StartGetUp(const void* animation, float time);
    // In a world: every get-up joint out of it and deleted.
    void RemoveGetUpJoints();
    // Walks the bones and their parents; shows nothing.
    void DebugBones(const QoMtx* bones, const QoMtx* root);
    // The bone of the body, or -1.
    int FindBoneOfBody(const Entity* body) const;
    // The first body named so (ignoring case), or null.
    Entity* FindBodyByName(const char* name) const;
    void GetBounds(PholmVec* min, PholmVec* max) const;
    void SetLinearVelocity(const PholmVec& v);
    bool AllAsleep() const;
    bool IsKinematic() const;

    void SetUserWord(int32_t w) { userWord = w; }
    int32_t GetUserWord() const { return userWord; }
    void SetSpareValue(float v) {
        if (v >= 0.0f)
            spareValue = v;
    }

    const PholmRagDollModel* model = nullptr;
    uint8_t rootBody = kPholmRagDollNoBone;
    alignas(16) QoMtx getUpRootOffset = {};
    PholmWorld* world = nullptr;
    int32_t userWord = 0;
    float spareValue = 0.01f;
    alignas(16) QoMtx poseRoot = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    PholmPointerArray<Entity> bodies;
    PholmPointerArray<Joint> joints;
    PholmMatrixArray boneToBody;
    PholmMatrixArray bodyToBone;
    PholmPointerArray<Joint> getUpJoints;
    uint8_t boneMap[kPholmRagDollBoneSlots] = {};
    int32_t boneMapCount = 0;
    PholmPointerArray<Entity> cloths;

private:
    // The body of a bone, null for none.
    RigidBody* BodyOfBone(int bone) const;
    // Bone b's world target: boneToBody x bones[b] x root.
    void Target(int bone, const QoMtx* bones, const QoMtx& root, QoMtx* out) const;
};
