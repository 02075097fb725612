// Small services of the scene renderer: releasing shared resource references,
// waiting for jobs, skeleton visibility, scattering points over a model's
// surface and marking instance visibility from a box tree.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct QoCharModel;
struct QoSkeleton;
struct QoStreamJob;
struct QoMaterial;
struct QoRenderMesh;
struct QoRenderList;
struct QoWorldPrevRecord;

// ---------------------------------------------------------------------------
// Mesh draws

// Draws a prepared mesh with the material (null: the default 3-D material)
// into the material's render list: the matrix (null or the identity record:
// command 178 with two identities, else 140 with its copy) then 179. When it
// casts shadows, its material writes depth and does not opt out, it is also
// drawn into the caster list of each shadow pass of the current view's
// lights that cast with method 2, pass j of light slot i when bit j of
// shadowPassMasks[i] is set (null masks: every pass). Nothing for a mesh
// without vertices.
void QoRndrDrawMeshShadowed(QoMaterial* material, const QoMtx* matrix, QoRenderMesh* mesh,
                            int32_t castsShadow, const uint32_t* shadowPassMasks);
// The caster part of the above on its own: the drawn mesh with its world
// record into the allowed shadow passes, when the material writes depth and
// does not opt out (the 3-D prim batches end through it too).
void QoRndrShadowCasterDraws(QoMaterial* material, QoWorldPrevRecord* world, QoRenderMesh* mesh,
                             const uint32_t* shadowPassMasks);
// Brings the binding's lighting state up to date in its draw list.
void QoRndrListBindingSync(QoRenderList* binding);

// ---------------------------------------------------------------------------
// Shared resource references

constexpr int32_t kQoResStateFree = 2;

struct QoResRecord {
    int32_t refCount;
    int32_t state;  // kQoResStateFree once the last reference went
};

struct QoResRef {
    QoResRecord* resource;
};

// Drops the handle's reference: a count above 0 loses one, and the resource
// whose count was 1 becomes free. The handle is cleared in every case.
void QoResRefRelease(QoResRef* handle);

// ---------------------------------------------------------------------------
// Jobs

// Jobs of the stream manager (davade/qocore/qostream.h) waited for on the
// render side.

// True while the job is waiting or running; a null job, one never
// submitted, finished or back in the pool is done.
bool QoJobIsNotDone(const QoStreamJob* job);
// Waits until the job is done, at most 1 ms at a time on the stream
// manager's completion semaphore, counting each step in its wait cycles; a
// null job returns at once.
void QoJobWait(const QoStreamJob* job);

// The renderer's job owner: the jobs the frame being built queued, which the
// render thread sees done before it draws.
constexpr int32_t kQoRndrJobSlots = 512;
struct QoRndrJobOwnerRecord {
    const QoStreamJob* slots[kQoRndrJobSlots];
    int32_t count;
};
extern QoRndrJobOwnerRecord QoRndrJobOwner;
// Queues the job (null: nothing). With every slot taken, the jobs queued so
// far are taken out and waited for, so that none is forgotten. Any thread.
void QoRndrQueueJob(const QoStreamJob* job);
// Takes every queued job out of the owner and waits until each is done
// (polled every millisecond, QoJobWait). Jobs queued meanwhile wait for the
// next call.
void QoRndrWaitJobs();

// ---------------------------------------------------------------------------
// Parameter blocks

// The parameters a pass builds constants from, with the block as last applied.
struct QoParamBlock {
    float first[7];
    float second[4];
    float single;
    uint8_t bytes[2];
};
struct QoParamBlockRecord {
    uint8_t force;  // rebuild once whatever the block holds
    QoParamBlock current;
    QoParamBlock applied;
};
// Reads and clears the force byte and compares the block with its applied
// copy: the seven floats and the single float, and unless `partial` also the
// four floats and the two bytes. When anything compared differs or the force
// byte was set, the compared part is copied into the applied copy and the
// answer is true.
bool QoParamBlockChanged(QoParamBlockRecord* record, bool partial);

// ---------------------------------------------------------------------------
// Shading context, entry table and the empty hook

// The device layer's shading context: the index last selected (-1: none, so
// that the next selection always takes effect) and the pointer cached for it.
struct QoRndrShadingContextRecord {
    int32_t index;
    const void* cached;
};
extern QoRndrShadingContextRecord QoRndrShadingContext;
// A different index clears the cached pointer and becomes current; the same
// index changes nothing.
void QoRndrSetShadingContext(int32_t index);
// Clears the cached pointer only.
void QoRndrForgetShadingContext();

// The renderer's entry table: entries keyed by their first word.
struct QoRndrEntry {
    int32_t key;
    void* data;
};
struct QoRndrEntryTable {
    int32_t count;
    QoRndrEntry* entries;
};
extern QoRndrEntryTable QoRndrEntries;
// The first entry of the table with the key; null for none (or no entries).
QoRndrEntry* QoRndrFindEntry(int32_t key);

// The render hook that does nothing (run before render phase 9).
void QoRndrHookNone();

// ---------------------------------------------------------------------------
// Skeleton visibility

// One-shot request: the next QoSkelIsVisible tests a box of the skeleton's
// size centred on this joint instead of the skeleton's own box; -1 for none.
extern int32_t QoSkelVisibleJoint;

// Nonzero when the skeleton's box (or the requested joint's box) through the
// matrix may be seen in the current view.
int32_t QoSkelIsVisible(const QoSkeleton* skeleton, const QoMtx* matrix, const QoMtx* joints);

// Nonzero when the box of the object's model (its first skinned model's
// corners) through the matrix may be seen in the current view; 0 for an
// object without a model.
int32_t QoObjectBoxVisible(const QoCharModel* object, const QoMtx* matrix);

// ---------------------------------------------------------------------------
// Points scattered over a model's surface

// A triangle (vertexCount 3) or a quad (4, in loop order). It takes part in a
// scatter when its flags have neither bit 0 nor a bit of the caller's mask.
struct QoScatterPrim {
    QoVec v[4];
    uint8_t vertexCount;
    uint32_t flags;
};

// A part's primitives are bound to one joint; a part whose joint is
// kQoScatterNoJoint ends the list.
constexpr uint8_t kQoScatterNoJoint = 255;
struct QoScatterPart {
    uint8_t joint;
    int32_t primCount;
    const QoScatterPrim* prims;
};

constexpr uint32_t kQoScatterModelHidden = 0x1;
// At most this many primitives receive points; further ones get none.
constexpr int32_t kQoScatterMaxPrims = 256;

struct QoScatterModel {
    QoVec boxMin, boxMax;  // in the model's space
    uint32_t flags;        // kQoScatterModelHidden
    int32_t jointCount;    // of the joint matrices the parts index
    int32_t partCount;
    const QoScatterPart* parts;
};

// Off: QoModelScatterPoints produces nothing (on at start).
extern int32_t QoModelScatterEnabled;

// Writes n random points on the model's surface (through the joint and model
// matrices) from out[n - 1] backwards. 0 when the switch is off or the model
// cannot be seen; 1 otherwise, also when nothing could be written (no parts,
// hidden, or no primitive taking part).
int32_t QoModelScatterPoints(const QoScatterModel* model, const QoMtx* modelMatrix,
                             const QoMtx* joints, int32_t n, QoVec* out, uint32_t excludeMask);

// A uniform random point on the triangle or the quad (engine generator).
QoVec QoRandPointOnTri(const QoVec* a, const QoVec* b, const QoVec* c);
QoVec QoRandPointOnQuad(const QoVec* a, const QoVec* b, const QoVec* c, const QoVec* d);

// ---------------------------------------------------------------------------
// Instance visibility from a box tree

struct QoInstTreeNode {
    QoVec boxMin, boxMax;
    int32_t child[2];       // -1 for a leaf
    int32_t instanceCount;  // leaf positions under the node
    int32_t firstInstance;  // the first of them
};

struct QoInstTree {
    const QoInstTreeNode* nodes;
    int32_t nodeCount;
    const int32_t* roots;
    const float* rootDistances;  // far distance of each root's test
    int32_t rootCount;
    const int32_t* leafInstances;  // leaf position -> instance number
    int32_t leafCount;
};

constexpr uint32_t kQoInstStatesValid = 0x8;

// The instances' 2-bit states: instance i in bits 2(i mod 4) of byte i / 4
// (0 hidden, 1 wholly inside, 2 crossing).
struct QoInstTreeOwner {
    const QoInstTree* tree;
    uint8_t* states;
    int32_t instanceCount;
    uint32_t flags;  // kQoInstStatesValid
};

// Off: QoInstTreeVisibility only clears the states-valid flag (on at start).
extern int32_t QoInstTreeVisibilityEnabled;

// Marks the owner's instance states from its tree against the current view
// (the states are expected cleared by the caller) and sets the states-valid
// flag; without a tree, or with the switch off, clears the flag.
void QoInstTreeVisibility(QoInstTreeOwner* owner, float distance);
// The 2-bit state of instance i (0 outside the array).
int32_t QoInstTreeState(const QoInstTreeOwner* owner, int32_t i);

void QoRndrServicesResetForTests();
