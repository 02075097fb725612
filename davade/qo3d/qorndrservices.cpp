/*
 * Pushes mesh draws and their shadow-pass copies into draw lists, keeps the streaming jobs the
 * renderer has to wait for, and answers visibility and lookup questions. A mesh draw syncs the
 * lighting, builds one world record and hands that same record to the shadow passes. Queued jobs
 * sit in a fixed table under one mutex, and the waiting happens after the mutex is released. Point
 * scattering and the box-tree walk test against the view or camera first, then write into buffers
 * handed in by the caller. A few globals act as switches, caches or one-shot requests between
 * calls.
 */
#include "davade/qo3d/qorndrservices.h"

#include "davade/anim/qoskeleton.h"
#include "davade/pc/qoreport.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qocharmodel.h"
#include "davade/qo3d/qodrawcmd.h"
#include "davade/qo3d/qodrawlist.h"
#include "davade/qo3d/qolight.h"
#include "davade/qo3d/qomesh.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qoprim.h"
#include "davade/qo3d/qorenderbuffer.h"
#include "davade/qo3d/qorenderlist.h"
#include "davade/qo3d/qorenderstate.h"
#include "davade/qo3d/qoskinnedmodel.h"
#include "davade/qo3d/qoview.h"
#include "davade/qocore/qostream.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qorand.h"
#include "davade/qomath/qovec.h"
#include "davade/qomath/qoxform.h"

#include <algorithm>
#include <cstring>
#include <mutex>

// ---------------------------------------------------------------------------
// Mesh draws

void QoRndrListBindingSync(QoRenderList* binding) {
    if (!binding)
        return;
    // A binding without a separate draw list uses the list embedded in it, so the sync has a
    // target either way.
    QoDrawList* list = binding->drawList ? binding->drawList : &binding->list;
    QoRndrListSyncLighting(binding, &binding->lighting, &QoRndrStateRec, list);
}

void QoRndrShadowCasterDraws(QoMaterial* material, QoWorldPrevRecord* world, QoRenderMesh* mesh,
                             const uint32_t* shadowPassMasks) {
    if (!material || !world || !mesh || (material->inputs.furtherFlags & 0x80))
        return;
    // Only depth modes 0 and 2 cast here; a material in another mode adds nothing to the shadow
    // passes.
    const int32_t depth = QoMtlDepthMode(material);
    if (depth != 0 && depth != 2)
        return;
    if (!QoLightSettings.shadowsEnabled || QoLightSettings.shadowMethod != 2)
        return;
    const int32_t v = QoViewCurrentIndex;
    QoView* view = QoViewCurrentRecord();
    // The index is checked besides the record because it also selects the per-view pass counts and
    // passes of each light below.
    if (!view || v < 0 || v >= kQoViews)
        return;
    const int32_t which = material->inputs.textured ? 1 : 0;
    const int32_t count = std::clamp(view->listCounts[0], 0, kQoViewListMax);
    for (int32_t i = 0; i < count; ++i) {
        // A light that is not a QoDynamicLight comes out of the cast as null and is skipped.
        auto* light = dynamic_cast<QoDynamicLight*>(static_cast<QoLight*>(view->lists[0][i]));
        if (!light || light->shadowKind == 0 || light->shadowKind == 3 || !light->castsShadows)
            continue;
        // The masks are indexed by the light's position in the view's list, skipped lights
        // included, so the array needs an entry for each listed light. Bit j admits pass j: a mask
        // of 5 lets passes 0 and 2 through. Without an array all passes are admitted.
        const uint32_t mask = shadowPassMasks ? shadowPassMasks[i] : ~0u;
        const int32_t passes = std::clamp(light->passCount[v], 0, kQoLightMaxPasses);
        for (int32_t j = 0; j < passes; ++j) {
            QoShadowView* pass = light->passes[v][j];
            if (!pass || !(mask & (1u << j)) || !pass->passSlots[which])
                continue;
            QoDrawList* list = pass->passSlots[which]->lists[0];
            // The draw goes in last, after the material and world entries it is to be drawn with.
            QoDrawListPush(list, kQoCmdMaterial, kQoCmdKindCall, material);
            QoDrawListPush(list, kQoCmdWorldPrev, kQoCmdKindCall, world);
            QoDrawListPush(list, kQoCmdDrawMeshFaded, kQoCmdKindCall, mesh);
        }
    }
}

void QoRndrDrawMeshShadowed(QoMaterial* material, const QoMtx* matrix, QoRenderMesh* mesh,
                            int32_t castsShadow, const uint32_t* shadowPassMasks) {
    if (!mesh || mesh->vertexCount <= 0)
        return;
    // A null material falls back to the default 3D one; the draw is dropped only when that is
    // missing too.
    if (!material)
        material = QoPrimGetDefaultMtl(&QoPrimDefaultMtl3D);
    if (!material)
        return;
    QoDrawList* list = QoMtlUseList(material, true);
    // The lighting sync comes before the world and draw entries, so that what it adds to the list
    // precedes this mesh.
    QoRndrListBindingSync(material->renderList);
    // An identity matrix is treated like a null one: the record is built without a matrix and
    // pushed under the identity command.
    const bool identity = !matrix || QoMtxIsIdentityRecord(matrix);
    QoRndrFrameBufBeginBlock(0);
    QoWorldPrevRecord* world =
        QoWorldRecordBuild(identity ? nullptr : matrix, material, mesh, 0, 0);
    // The block is closed before the record is checked, so a failed build does not leave it open.
    QoRndrFrameBufEndBlock();
    if (!world)
        return;
    // A missing list skips only the main draw; the shadow passes below have lists of their own and
    // still get the mesh.
    if (list) {
        QoDrawListPush(list, identity ? kQoCmdWorldIdentity : kQoCmdWorldPrev, kQoCmdKindCall,
                       world);
        QoDrawListPush(list, kQoCmdDrawMeshFaded, kQoCmdKindCall, mesh);
    }
    if (castsShadow)
        QoRndrShadowCasterDraws(material, world, mesh, shadowPassMasks);
}

// ---------------------------------------------------------------------------
// Shared resource references

void QoResRefRelease(QoResRef* handle) {
    if (!handle)
        return;
    QoResRecord* r = handle->resource;
    // The count never drops below zero here, and the record is marked free only on the step from 1
    // to 0; from 2 to 1 its state stays. Clearing the handle afterwards makes a second release
    // through it harmless to the count.
    if (r && r->refCount > 0) {
        if (--r->refCount == 0)
            r->state = kQoResStateFree;
    }
    handle->resource = nullptr;
}

// ---------------------------------------------------------------------------
// Jobs

bool QoJobIsNotDone(const QoStreamJob* job) {
    if (!job)
        return false;
    const int32_t state = job->state.load(std::memory_order_acquire);
    // Only waiting and running count as not done, so a job in any other state, like a null job,
    // answers false.
    return state == kQoStreamJobWaiting || state == kQoStreamJobRunning;
}

void QoJobWait(const QoStreamJob* job) {
    if (job)
        QoStreamWaitFinished(job);
}

constinit QoRndrJobOwnerRecord QoRndrJobOwner = {};

namespace {
// The frame builder queues while the render thread waits.
std::mutex g_rndrJobOwnerLock;

// Takes the queued jobs out of the owner (emptying it) into `out`.
int32_t RndrJobsTake(const QoStreamJob** out) {
    // The caller must hold g_rndrJobOwnerLock, and `out` must have room for kQoRndrJobSlots
    // pointers.
    QoRndrJobOwnerRecord& o = QoRndrJobOwner;
    const int32_t n = std::clamp(o.count, 0, kQoRndrJobSlots);
    for (int32_t i = 0; i < n; ++i) {
        out[i] = o.slots[i];
        o.slots[i] = nullptr;
    }
    o.count = 0;
    return n;
}

void RndrJobsWait(const QoStreamJob* const* jobs, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        QoJobWait(jobs[i]);
}
}  // namespace

// Queues a job for the next QoRndrWaitJobs. The table stores the bare pointer, so the job must
// stay alive until it has been waited for. When the table is full, this call itself waits for the
// jobs queued earlier.
void QoRndrQueueJob(const QoStreamJob* job) {
    if (!job)
        return;
    const QoStreamJob* full[kQoRndrJobSlots];
    int32_t n = 0;
    {
        std::lock_guard<std::mutex> hold(g_rndrJobOwnerLock);
        QoRndrJobOwnerRecord& o = QoRndrJobOwner;
        // Emptying a full table makes room at slot 0, so the new job is stored without waiting and
        // is not among those waited for below.
        if (o.count >= kQoRndrJobSlots)
            n = RndrJobsTake(full);
        o.slots[o.count++] = job;
    }
    // The wait runs outside the lock; held across it, the lock would block other threads from
    // queueing until the jobs had finished. With nothing taken, n is 0 and this does nothing.
    RndrJobsWait(full, n);
}

void QoRndrWaitJobs() {
    const QoStreamJob* jobs[kQoRndrJobSlots];
    int32_t n = 0;
    {
        std::lock_guard<std::mutex> hold(g_rndrJobOwnerLock);
        // Taking the jobs in one step fixes the set to wait for: a job queued after this point is
        // left to a later call.
        n = RndrJobsTake(jobs);
    }
    RndrJobsWait(jobs, n);
}

// ---------------------------------------------------------------------------
// Parameter blocks

namespace {
template <size_t N>
bool RndrServicesDiffer(const float (&a)[N], const float (&b)[N]) {
    // The values are compared as floats, not as bytes: 0.0 and -0.0 count as equal, while a NaN
    // differs even from itself and so reports a change each time.
    for (size_t i = 0; i < N; ++i)
        if (a[i] != b[i])
            return true;
    return false;
}
}  // namespace

// Tells whether the current block must be applied, and if so records it as applied. A partial call
// neither compares nor copies the second array and the two bytes, so a difference there stays
// pending until a full call finds it.
bool QoParamBlockChanged(QoParamBlockRecord* r, bool partial) {
    if (!r)
        return false;
    const bool forced = r->force != 0;
    // The force flag lasts for one call, partial or full, and makes that call return true even
    // when no value differs.
    r->force = 0;
    QoParamBlock& now = r->current;
    QoParamBlock& was = r->applied;
    bool changed = RndrServicesDiffer(now.first, was.first) || now.single != was.single;
    if (!partial)
        changed = changed || RndrServicesDiffer(now.second, was.second) ||
                  now.bytes[0] != was.bytes[0] || now.bytes[1] != was.bytes[1];
    if (!changed && !forced)
        return false;
    std::memcpy(was.first, now.first, sizeof was.first);
    was.single = now.single;
    if (!partial) {
        std::memcpy(was.second, now.second, sizeof was.second);
        was.bytes[0] = now.bytes[0];
        was.bytes[1] = now.bytes[1];
    }
    return true;
}

// ---------------------------------------------------------------------------
// Skeleton visibility

constinit int32_t QoSkelVisibleJoint = -1;

int32_t QoSkelIsVisible(const QoSkeleton* skeleton, const QoMtx* matrix, const QoMtx* joints) {
    if (!skeleton)
        return 0;
    const int32_t joint = QoSkelVisibleJoint;
    if (joint != -1) {
        // The request is used up before the joint is checked, so an index out of range or a null
        // joint array also spends it, and this call then tests the ordinary bounds. A null
        // skeleton returns earlier and leaves it pending.
        QoSkelVisibleJoint = -1;
        if (joints && joint >= 0 && joint < skeleton->jointCount) {
            // The box keeps the skeleton's size but is centred on the joint: bounds of -1 to 3 on
            // x give a half size of 2, so the test runs from -2 to 2 around the joint's position.
            const QoVec half = {(skeleton->boundsMax.x - skeleton->boundsMin.x) * 0.5f,
                                (skeleton->boundsMax.y - skeleton->boundsMin.y) * 0.5f,
                                (skeleton->boundsMax.z - skeleton->boundsMin.z) * 0.5f};
            const QoVec lo = {-half.x, -half.y, -half.z};
            // The translation goes into a copy, as the caller's matrix is const and must stay as
            // it was.
            QoMtx moved = matrix ? *matrix : QoMtxIdentityRecord;
            const QoVec at = {joints[joint].m[3][0], joints[joint].m[3][1], joints[joint].m[3][2]};
            QoMtxPreTranslate(&moved, &at);
            return QoViewIsBoxVisible(&lo, &half, &moved, 0.0f);
        }
    }
    return QoViewIsBoxVisible(&skeleton->boundsMin, &skeleton->boundsMax, matrix, 0.0f);
}

int32_t QoObjectBoxVisible(const QoCharModel* object, const QoMtx* matrix) {
    if (!object || !object->layers)
        return 0;
    return QoViewIsBoxVisible(&object->layers->boxMin, &object->layers->boxMax, matrix, 0.0f);
}

// ---------------------------------------------------------------------------
// Shading context, entry table and the empty hook

constinit QoRndrShadingContextRecord QoRndrShadingContext = {-1, nullptr};
constinit QoRndrEntryTable QoRndrEntries = {};

void QoRndrSetShadingContext(int32_t index) {
    // Setting the index already in place keeps the cached pointer; only a real change drops it,
    // since it belonged to the former index.
    if (index == QoRndrShadingContext.index)
        return;
    QoRndrShadingContext.cached = nullptr;
    QoRndrShadingContext.index = index;
}

// The index stays, so setting the same index afterwards does not bring the pointer back.
void QoRndrForgetShadingContext() { QoRndrShadingContext.cached = nullptr; }

QoRndrEntry* QoRndrFindEntry(int32_t key) {
    const QoRndrEntryTable& t = QoRndrEntries;
    if (t.count <= 0 || !t.entries)
        return nullptr;
    // The search is linear and the first match wins when a key occurs twice. The result points
    // into the table itself, so it is good only as long as that array is.
    for (int32_t i = 0; i < t.count; ++i)
        if (t.entries[i].key == key)
            return &t.entries[i];
    return nullptr;
}

void QoRndrHookNone() {}

// ---------------------------------------------------------------------------
// Points scattered over a model's surface

constinit int32_t QoModelScatterEnabled = 1;

// Picks a point evenly over the triangle with two random weights along the edges from a. Weights
// of 0.8 and 0.6 sum to 1.4 and lie beyond the edge b-c, so they become 0.2 and 0.4. Folding needs
// no second draw and keeps the spread even.
QoVec QoRandPointOnTri(const QoVec* a, const QoVec* b, const QoVec* c) {
    float u = QoRandFloat(), v = QoRandFloat();
    if (u + v > 1.0f) {  // fold the far half of the parallelogram back
        u = 1.0f - u;
        v = 1.0f - v;
    }
    return {a->x + u * (b->x - a->x) + v * (c->x - a->x),
            a->y + u * (b->y - a->y) + v * (c->y - a->y),
            a->z + u * (b->z - a->z) + v * (c->z - a->z)};
}

namespace {
// The length of the cross product is twice the triangle's area; the factor does no harm because
// only ratios of these values are used.
float RndrServicesTriArea2(const QoVec* a, const QoVec* b, const QoVec* c) {
    QoVec e1, e2, n;
    QoVecSub(&e1, b, a);
    QoVecSub(&e2, c, a);
    QoVecCross(&n, &e1, &e2);
    return QoVecMag(&n);
}
}  // namespace

QoVec QoRandPointOnQuad(const QoVec* a, const QoVec* b, const QoVec* c, const QoVec* d) {
    // Two triangles (a, b, c) and (a, c, d), chosen by their areas.
    const float first = RndrServicesTriArea2(a, b, c);
    const float total = first + RndrServicesTriArea2(a, c, d);
    // With values of 1 and 3 the total is 4: a draw of 0.2 gives 0.8 and picks the first triangle,
    // a draw of 0.5 gives 2 and picks the second. A quad without area skips the draw and takes the
    // first, which avoids choosing by a zero total.
    if (total > 0.0f && QoRandFloat() * total >= first)
        return QoRandPointOnTri(a, c, d);
    return QoRandPointOnTri(a, b, c);
}

namespace {
bool RndrServicesPrimTakesPart(const QoScatterPrim& p, uint32_t excludeMask) {
    // Flag bit 0 rules a primitive out whatever the mask; excludeMask adds further bits, any one
    // of which is enough.
    return (p.vertexCount == 3 || p.vertexCount == 4) && !(p.flags & 1u) &&
           !(p.flags & excludeMask);
}

// The parts of the list: up to partCount, ended early by a part without joint.
int32_t RndrServicesPartCount(const QoScatterModel* model) {
    int32_t n = 0;
    while (n < model->partCount && model->parts[n].joint != kQoScatterNoJoint)
        ++n;
    return n;
}
}  // namespace

int32_t QoModelScatterPoints(const QoScatterModel* model, const QoMtx* modelMatrix,
                             const QoMtx* joints, int32_t n, QoVec* out, uint32_t excludeMask) {
    // A result of 0 means switched off, no model or not visible. The later exits return 1 even
    // though they write no points, so 1 alone does not say that `out` was filled.
    if (!QoModelScatterEnabled || !model ||
        !QoViewIsBoxVisible(&model->boxMin, &model->boxMax, modelMatrix, 0.0f))
        return 0;
    if (!model->parts || model->partCount <= 0 || (model->flags & kQoScatterModelHidden) ||
        model->parts[0].joint == kQoScatterNoJoint || n <= 0 || !out || !joints)
        return 1;
    const int32_t parts = RndrServicesPartCount(model);
    int32_t count = 0;
    for (int32_t i = 0; i < parts; ++i) {
        const QoScatterPart& part = model->parts[i];
        // This pass only counts the primitives taking part; the table of shares cannot be dealt
        // out before their number is known.
        for (int32_t k = 0; part.prims && k < part.primCount; ++k)
            count += RndrServicesPrimTakesPart(part.prims[k], excludeMask);
    }
    if (count == 0)
        return 1;
    // Only the first 256 taking part have a slot in the table of counts.
    count = std::min(count, kQoScatterMaxPrims);
    uint16_t points[kQoScatterMaxPrims] = {};
    // Each of the n points is dealt to a primitive regardless of its area. The low eight bits of
    // the random number are dropped: 0x1234 gives 18, and with 5 primitives 18 modulo 5 picks
    // number 3.
    for (int32_t i = 0; i < n; ++i)
        ++points[(uint32_t(QoRand16()) / 256u) % uint32_t(count)];

    int32_t prim = 0;  // index among those taking part
    int32_t written = 0;
    for (int32_t i = 0; i < parts && prim < count; ++i) {
        const QoScatterPart& part = model->parts[i];
        bool haveMatrix = false;
        QoMtx partMatrix;
        for (int32_t k = 0; part.prims && k < part.primCount && prim < count; ++k) {
            const QoScatterPrim& p = part.prims[k];
            if (!RndrServicesPrimTakesPart(p, excludeMask))
                continue;
            // The index advances for a primitive without points too; it must follow the same test
            // and order as the counting pass, or shares would go to the wrong primitives.
            const int32_t share = points[prim++];
            if (share == 0)
                continue;
            // The matrix is built at the part's first primitive that has points and reused for the
            // rest, so a part without points costs no multiplication.
            if (!haveMatrix) {
                if (part.joint >= model->jointCount) {
                    QO_WARNING("QoModelScatterPoints: joint %d of %d", part.joint,
                               model->jointCount);
                    QoMtxAssign(&partMatrix, modelMatrix ? modelMatrix : &QoMtxIdentityRecord);
                } else if (modelMatrix) {
                    QoMtxMul(&partMatrix, &joints[part.joint], modelMatrix);
                } else {
                    partMatrix = joints[part.joint];
                }
                haveMatrix = true;
            }
            for (int32_t s = 0; s < share; ++s) {
                const QoVec local = p.vertexCount == 3
                                        ? QoRandPointOnTri(&p.v[0], &p.v[1], &p.v[2])
                                        : QoRandPointOnQuad(&p.v[0], &p.v[1], &p.v[2], &p.v[3]);
                // The output is filled from the back: with n of 5 the first point lands in out[4]
                // and the last in out[0]. The shares add up to n, so the whole array gets written.
                QoVecMtxTransform(&out[n - 1 - written], &local, &partMatrix);
                ++written;
            }
        }
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Instance visibility from a box tree

constinit int32_t QoInstTreeVisibilityEnabled = 1;

namespace {
void RndrServicesSetState(QoInstTreeOwner* owner, int32_t i, int32_t value, bool orIn) {
    if (i < 0 || i >= owner->instanceCount)
        return;
    // Each instance has two bits, four instances to a byte: instance 6 is in byte 1 at shift 4.
    // Without orIn the old bits are cleared first; with it the new value is merged into them.
    uint8_t& byte = owner->states[i >> 2];
    const int32_t shift = 2 * (i & 3);
    if (!orIn)
        byte = uint8_t(byte & ~(3u << shift));
    byte = uint8_t(byte | (uint32_t(value & 3) << shift));
}

void RndrServicesMarkRange(QoInstTreeOwner* owner, const QoInstTreeNode& node, int32_t value,
                           bool orIn) {
    const QoInstTree* t = owner->tree;
    if (node.firstInstance < 0 || node.instanceCount <= 0 || !t->leafInstances)
        return;
    // The sum is formed in 64 bits so that it cannot overflow, then cut to the leaf table: first
    // 10 and count 8 with a leafCount of 15 cover entries 10 to 14.
    const int64_t end =
        std::min<int64_t>(int64_t(node.firstInstance) + node.instanceCount, t->leafCount);
    for (int64_t k = node.firstInstance; k < end; ++k)
        RndrServicesSetState(owner, t->leafInstances[k], value, orIn);
}

// The walk of one root, with an explicit stack; a tree whose links loop is
// cut off after visiting as many nodes as it has.
void RndrServicesWalk(QoInstTreeOwner* owner, int32_t root, float farDistance) {
    const QoInstTree* t = owner->tree;
    // As the other box tests: a far distance of 0 keeps the camera's own.
    const float far = farDistance > 0.0f ? farDistance : QoCameraCurrent->farclip;
    int32_t stack[64];
    int32_t depth = 0;
    int32_t visits = 0;
    stack[depth++] = root;
    while (depth > 0) {
        const int32_t at = stack[--depth];
        // A missing child has a negative index and is dropped here, so both children can be pushed
        // unchecked.
        if (at < 0 || at >= t->nodeCount)
            continue;
        if (++visits > t->nodeCount) {
            QO_WARNING("QoInstTreeVisibility: the tree's links loop");
            return;
        }
        const QoInstTreeNode& node = t->nodes[at];
        float nearest = 0.0f;
        const int32_t test = QoCameraTestBox(QoCameraCurrent, &node.boxMin, &node.boxMax, &nearest,
                                             far, nullptr, kQoTestBoxNoGuard);
        // A rejected node writes nothing, and its subtree is not entered; the instances below keep
        // the state bits they had.
        if (test == 0)
            continue;
        const bool leaf = node.child[0] < 0 && node.child[1] < 0;
        // Result 1 on an inner node settles its whole range at once, replacing the old bits,
        // without visiting the children. A leaf instead merges its result, so an instance listed
        // in several leaves collects the bits of each.
        if (test == 1 && !leaf) {
            RndrServicesMarkRange(owner, node, 1, false);
            continue;
        }
        if (leaf) {
            RndrServicesMarkRange(owner, node, test, true);
            continue;
        }
        // Both children need a slot, so the room is checked before either is pushed. Giving up
        // ends the walk of this root only, and what it has marked so far stays.
        if (depth + 2 > int32_t(sizeof stack / sizeof stack[0])) {
            QO_WARNING("QoInstTreeVisibility: the tree is too deep");
            return;
        }
        stack[depth++] = node.child[1];  // the first child is walked first
        stack[depth++] = node.child[0];
    }
}
}  // namespace

void QoInstTreeVisibility(QoInstTreeOwner* owner, float distance) {
    if (!owner)
        return;
    const QoInstTree* t = owner->tree;
    if (!t || !QoInstTreeVisibilityEnabled || !owner->states || !t->nodes || !t->roots) {
        // With the switch off or a table missing, the states are not updated, and the cleared flag
        // marks them as not valid.
        owner->flags &= ~kQoInstStatesValid;
        return;
    }
    // A root's own distance, where the tree has such a table, takes the place of the argument.
    for (int32_t r = 0; r < t->rootCount; ++r)
        RndrServicesWalk(owner, t->roots[r], t->rootDistances ? t->rootDistances[r] : distance);
    owner->flags |= kQoInstStatesValid;
}

int32_t QoInstTreeState(const QoInstTreeOwner* owner, int32_t i) {
    // An instance out of range or an owner without states reads as 0. The valid flag is not looked
    // at here, so a caller that depends on it has to test it.
    if (!owner || !owner->states || i < 0 || i >= owner->instanceCount)
        return 0;
    // The inverse of the packing above: for instance 6, a byte 1 of 0x20 shifted right by 4 gives
    // state 2.
    return (owner->states[i >> 2] >> (2 * (i & 3))) & 3;
}

// Puts the switches, the joint request, the shading context and the entry table back to their
// starting values; the job table is not touched.
void QoRndrServicesResetForTests() {
    QoSkelVisibleJoint = -1;
    QoRndrShadingContext = {-1, nullptr};
    QoRndrEntries = {};
    QoModelScatterEnabled = 1;
    QoInstTreeVisibilityEnabled = 1;
}
