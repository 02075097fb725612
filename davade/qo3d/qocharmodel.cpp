/*
 * Builds a scene's character model from its description and then poses and draws it.
 * QoCharModelBuild checks the description, measures the model and fills it into one arena block;
 * the small query functions read that block and accept a scene without a model. A pose goes
 * through QoPoseAccumBegin, any number of QoAnimSampleJoints calls, QoPoseAccumFinish and
 * QoPoseAccumEnd, in that order. Drawing passes the resulting joint matrices to the skinned-model
 * draw, and QoModelMeshDrawQueued packs a single mesh draw into a render-buffer command for the
 * sink. Mirror, highlight, material remap and material tables are shared state that a command
 * picks up at the moment it is queued.
 */
#include "davade/qo3d/qocharmodel.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qoanimchannels.h"
#include "davade/qo3d/qoanimsample.h"
#include "davade/qo3d/qorenderbuffer.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qo3d/qoscenedesc.h"
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qo3d/qoview.h"
#include "davade/qocore/qoscratch.h"
#include "davade/qomath/qomtx.h"

#include <cstring>
#include <initializer_list>

constinit uint8_t QoRndrCharDrawSwitch = 1;
// -1 means no joint. QoDrawSkinnedModel puts it back to -1 after drawing, so a highlight has to be
// set again before the next draw.
constinit int32_t QoRndrJointHighlight = -1;
constinit uint8_t QoRndrDrawMirror = 0;
// Receives each finished command. When it is null, QoModelMeshDrawQueued refuses the draw before
// allocating anything.
constinit QoModelMeshCmdSink QoModelMeshQueueSink = QoRndrSubmitModelMesh;

namespace {

// Marks "no joint" in the byte-sized parent, matrix, remap and locator entries, which is why a
// skeleton can't have a joint numbered 255.
constexpr uint8_t kCharNone = 255;

int32_t s_reservedView = -1;
// The remap and material tables below are borrowed from the caller, not copied when set. They must
// stay alive until replaced or switched off; queued commands carry their own copies.
int32_t s_remapCount = 0;
const int32_t* s_remapTable = nullptr;
int32_t s_mtlTableCount = 0;
QoMaterial* const* s_flaggedMtls = nullptr;
QoMaterial* const* s_plainMtls = nullptr;

// A copy of count material pointers in the render buffer (null for none);
// false when the buffer refuses.
bool QoCharModel_copyMtlTable(QoMaterial* const* table, int32_t count, QoMaterial* const** out) {
    *out = nullptr;
    // A missing table counts as success with a null result, since one of the two material tables
    // may be absent.
    if (!table || count <= 0)
        return true;
    auto* copy = static_cast<QoMaterial**>(
        QoRenderBufferAlloc(uint32_t(sizeof(QoMaterial*)) * uint32_t(count), 16));
    if (!copy)
        return false;
    std::memcpy(copy, table, sizeof(QoMaterial*) * size_t(count));
    *out = copy;
    return true;
}

// The record's checks, in the order of its fields; the first failure names
// what was refused.
const char* CharModelRefusal(QoSceneDesc* d, const QoScene* first) {
    // CharModelFill indexes with these values without checking them again, so a new index field in
    // the description needs its check here.
    const uint32_t joints = d->charJoints.Count();
    if (d->charHeader.Count() > 1)
        return "more than one header";
    // 255 joints use the numbers 0 to 254, leaving 255 free as the marker for none.
    if (joints > 255)
        return "more joints than joint bytes can name";
    for (uint32_t j = 0; j < joints; ++j) {
        const uint8_t parent = d->charJoints[j].parent;
        // Parents come first, so a walk in index order meets a parent before its children, and a
        // cycle is impossible.
        if (parent != kCharNone && parent >= j)
            return "a parent not before its joint";
    }
    for (uint32_t i = 0; i < d->charJointToMatrix.Count(); ++i) {
        const uint8_t m = d->charJointToMatrix[i];
        if (m != kCharNone && m >= joints)
            return "a joint-to-matrix entry outside the palette";
    }
    for (uint32_t i = 0; i < d->charRemap.Count(); ++i) {
        const uint8_t m = d->charRemap[i];
        if (m != kCharNone && m >= joints)
            return "a remap entry outside the skeleton";
    }
    // Locator numbers of the scene index this table directly in QoSceneLocatorJoint, so the two
    // counts have to agree.
    if (d->charLocators.Count() != uint32_t(first->locatorCount))
        return "a locator count other than the scene's";
    for (uint32_t i = 0; i < d->charLocators.Count(); ++i) {
        const uint8_t j = d->charLocators[i].joint;
        if (j != kCharNone && j >= joints)
            return "a locator joint outside the skeleton";
    }
    // Without draw data the mesh count is 0 and any layer that names a mesh is refused, so the
    // fill does not reach through a null draw pointer.
    const uint32_t meshes = first->draw ? uint32_t(first->draw->meshCount) : 0;
    for (uint32_t i = 0; i < d->charLayers.Count(); ++i) {
        const QoSceneCharLayerDesc& l = d->charLayers[i];
        for (uint32_t m : {l.skinnedA, l.skinnedB})
            if (m != kQoSceneNone && m >= meshes)
                return "a layer mesh outside the scene's meshes";
    }
    // Sub-models are positions in the nextPart list. Bounding them by its length keeps the fill's
    // walk from running off the end.
    uint32_t parts = 0;
    for (const QoScene* p = first; p; p = p->nextPart)
        ++parts;
    for (uint32_t i = 0; i < d->charSubModels.Count(); ++i)
        if (d->charSubModels[i] >= parts)
            return "a sub-model outside the scene's parts";
    const uint32_t names = d->charJointNames.Count();
    if (names != 0 && names != joints)
        return "joint names other than one per joint";
    for (uint32_t j = 0; j < names; ++j)
        if (d->charJointNames[j] >= d->names.Count())
            return "a joint name outside the name table";
    // Slots are looked up through a material's description number, hence one per description
    // rather than one per material.
    const uint32_t slots = d->charMaterialSlots.Count();
    if (slots != 0 && slots != d->materialDescs.Count())
        return "material slots other than one per material description";
    return nullptr;
}

// Carves consecutive blocks (16-byte aligned) of one allocation: first a
// counting pass with a null base, then the real one.
struct CharModelCarve {
    uint8_t* base;
    size_t used = 0;
    template <class T>
    T* Take(size_t n) {
        // Rounds up to the next multiple of 16: after 20 used bytes the next block starts at 32.
        // An empty block still rounds but yields a null pointer.
        used = (used + 15) & ~size_t(15);
        T* p = base && n ? reinterpret_cast<T*>(base + used) : nullptr;
        used += sizeof(T) * n;
        return p;
    }
};

// Runs twice, first with a null out to measure and then to fill. The Take calls must stay ahead of
// the early return and depend on the same counts in both passes, or the block would be too small
// for what is written.
void CharModelFill(CharModelCarve& c, QoSceneDesc* d, QoScene* first, QoCharModel* out) {
    const uint32_t joints = d->charJoints.Count();
    const uint32_t layers = d->charLayers.Count();
    auto* skelJoints = c.Take<QoSkelJoint>(joints);
    auto* inverse = c.Take<QoMtx>(joints);
    auto* map = c.Take<uint8_t>(d->charJointToMatrix.Count());
    auto* remap = c.Take<uint8_t>(d->charRemap.Count());
    auto* locators = c.Take<QoCharLocatorJoint>(d->charLocators.Count());
    auto* model = c.Take<QoSkinnedModel>(1);
    auto* parts = c.Take<QoSkinnedModelPart>(layers);
    // Two slots a layer: layer 3 uses slots 6 and 7 for its first and second mesh. The slot of an
    // absent mesh stays zeroed and its part gets a null pointer.
    auto* meshes = c.Take<QoModelMesh>(layers * 2);
    auto* subModels = c.Take<QoScene*>(d->charSubModels.Count());
    auto* table = c.Take<uint8_t>(d->charVariantTable.Count());
    auto* names = c.Take<const char*>(d->charJointNames.Count());
    if (!out)
        return;
    *out = {};
    for (uint32_t j = 0; j < joints; ++j) {
        const QoSceneCharJointDesc& s = d->charJoints[j];
        skelJoints[j] = {s.bind, s.parent, s.flags, s.group, 0};
        inverse[j] = s.inverseBind;
    }
    for (uint32_t i = 0; i < d->charJointToMatrix.Count(); ++i)
        map[i] = d->charJointToMatrix[i];
    for (uint32_t i = 0; i < d->charRemap.Count(); ++i)
        remap[i] = d->charRemap[i];
    for (uint32_t i = 0; i < d->charLocators.Count(); ++i)
        locators[i] = {d->charLocators[i].joint, {}, d->charLocators[i].offset};
    for (uint32_t i = 0; i < layers; ++i) {
        const QoSceneCharLayerDesc& l = d->charLayers[i];
        QoModelMesh* pair[2] = {nullptr, nullptr};
        const uint32_t ids[2] = {l.skinnedA, l.skinnedB};
        for (int32_t k = 0; k < 2; ++k) {
            if (ids[k] == kQoSceneNone)
                continue;
            const QoSceneMesh& m = first->draw->meshes[ids[k]];
            // The record refers to the scene's own mesh and to the first part, so the model is
            // valid only while that scene's draw data stays in place.
            meshes[i * 2 + k] = {m.vertices, m.format, m.indices, &m, first};
            pair[k] = &meshes[i * 2 + k];
        }
        parts[i] = {0, nullptr, pair[0], nullptr, pair[1]};
    }
    uint32_t part = 0;
    for (uint32_t i = 0; i < d->charSubModels.Count(); ++i) {
        QoScene* p = first;
        // Position 0 is the first part itself and position 2 is two steps along the list.
        for (part = 0; part < d->charSubModels[i]; ++part)
            p = p->nextPart;
        subModels[i] = p;
    }
    if (table && d->charVariantTable.Count())
        std::memcpy(table, d->charVariantTable.GetAt(0), d->charVariantTable.Count());
    for (uint32_t j = 0; j < d->charJointNames.Count(); ++j) {
        const uint32_t at = d->charJointNames[j];
        // Offset 0 stands for a joint without a name. Other names point into the description's
        // name table, which must therefore outlive the model.
        names[j] = at ? &d->names[at] : nullptr;
    }
    // The slots go to the material records, which the scene's materials are
    // set from when it is prepared.
    for (int32_t i = 0;
         d->charMaterialSlots.Count() && first->materialRecords && i < first->materialCount; ++i) {
        // Materials that share a description get the same slot and flags. This writes into the
        // scene's records, so it must happen in the filling pass, before the scene is prepared.
        const QoSceneCharMtlSlotDesc& slot =
            d->charMaterialSlots[d->materials[uint32_t(i)].description];
        if (QoSceneMtlRecord* r = first->materialRecords[i]) {
            r->mappingSlot = slot.slot;
            r->mappingFlags = slot.flags;
        }
    }

    // The header is optional; without one the default values give the bounds, mirror flag and
    // variant word.
    const QoSceneCharHeaderDesc header =
        d->charHeader.Count() ? d->charHeader[0] : QoSceneCharHeaderDesc{};
    out->skeleton.jointCount = int32_t(joints);
    out->skeleton.joints = skelJoints;
    out->skeleton.remapCount = int32_t(d->charRemap.Count());
    out->skeleton.remap = remap;
    out->skeleton.boundsMin = header.boundsMin;
    out->skeleton.boundsMax = header.boundsMax;
    out->jointToMatrix = map;
    out->jointToMatrixCount = int32_t(d->charJointToMatrix.Count());
    out->locatorJoints = locators;
    out->locatorJointCount = int32_t(d->charLocators.Count());
    *model = {};
    model->jointCount = int32_t(joints);
    model->inverseBind = inverse;
    model->partCount = int32_t(layers);
    model->parts = parts;
    model->boxMin = header.boundsMin;
    model->boxMax = header.boundsMax;
    out->layers = model;
    out->layerCount = int32_t(layers);
    out->subModels = subModels;
    out->subModelCount = int32_t(d->charSubModels.Count());
    out->variantTableWord = int32_t(header.variantTableWord);
    out->variantTable = table;
    out->mirror = header.mirror;
    out->jointNames = names;
}

}  // namespace

// Null has two meanings that noRoom separates: false when the scene has no joints or its
// description was refused, true when the arena could not supply the block.
QoCharModel* QoCharModelBuild(QoSceneDesc* d, QoScene* first, const QoAllocator* allocator,
                              bool* noRoom) {
    if (noRoom)
        *noRoom = false;
    // A scene without joints is an ordinary case, so it returns without the warning a refused
    // description gets.
    if (!d || !first || !allocator || d->charJoints.Count() == 0)
        return nullptr;
    if (const char* why = CharModelRefusal(d, first)) {
        QO_WARNING("character model refused: %s; the scene has no skeleton", why);
        return nullptr;
    }
    CharModelCarve count{nullptr};
    count.Take<QoCharModel>(1);
    CharModelFill(count, d, first, nullptr);
    // A size beyond 32 bits is treated as no room, because the cast would cut it down and allocate
    // too little.
    auto* block = count.used <= UINT32_MAX
                      ? static_cast<uint8_t*>(QoMemArenaAlloc(allocator, uint32_t(count.used), 16))
                      : nullptr;
    if (!block) {
        if (noRoom)
            *noRoom = true;
        return nullptr;
    }
    std::memset(block, 0, count.used);
    CharModelCarve carve{block};
    // The model record must be taken first here, as in the measuring pass, so that the blocks
    // after it land at the measured offsets.
    auto* model = carve.Take<QoCharModel>(1);
    CharModelFill(carve, d, first, model);
    return model;
}

QoCharModel* QoSceneCharModel(const QoScene* scene) { return scene ? scene->charModel : nullptr; }

int32_t QoSceneJointCount(const QoScene* scene) {
    const QoCharModel* m = QoSceneCharModel(scene);
    return m ? m->skeleton.jointCount : 0;
}

int32_t QoSceneJointMatrixIndex(const QoScene* scene, int32_t joint) {
    const QoCharModel* m = QoSceneCharModel(scene);
    // The map's length is not tied to the joint count when the model is built, so both limits are
    // checked. 255 is returned for a bad joint and can also be a stored entry.
    if (!m || joint < 0 || joint >= m->jointToMatrixCount || joint >= m->skeleton.jointCount)
        return kCharNone;
    return m->jointToMatrix[joint];
}

const QoCharLocatorJoint* QoSceneLocatorJoint(const QoScene* scene, int32_t locator) {
    const QoCharModel* m = QoSceneCharModel(scene);
    if (!m || locator < 0 || locator >= m->locatorJointCount)
        return nullptr;
    return &m->locatorJoints[locator];
}

bool QoSceneHasVariantTable(const QoScene* scene) {
    const QoCharModel* m = QoSceneCharModel(scene);
    return m && m->variantTableWord >= 4 && m->variantTable;
}

// A variant out of range falls back to the scene that was passed in, so the result is null only
// for a null scene. The last argument is ignored.
QoScene* QoSceneSelectVariant(QoScene* scene, int32_t variant, int32_t) {
    const QoCharModel* m = QoSceneCharModel(scene);
    if (!m || variant < 0 || variant >= m->subModelCount)
        return scene;
    return m->subModels[variant];
}

void QoPoseAccumBegin(QoPoseAccum* acc) {
    if (!acc)
        return;
    if (!QoAnimPoseCreate(&acc->pose))
        return;
    // Rest values (no offset, no turn, unit scale) and no channels, so that
    // a first state that blends in rather than replaces starts from rest
    // and not from what the scratch held.
    for (int32_t j = 0; j < acc->pose.capacity; ++j) {
        float* v = acc->pose.values + j * kQoPoseJointFloats;
        for (int32_t k = 0; k < kQoPoseJointFloats; ++k)
            v[k] = 0.0f;
        // The rotation is four floats with the real part last, so 0, 0, 0, 1 is no turn.
        v[kQoPoseRot0 + 3] = 1.0f;
        v[kQoPoseScale0] = v[kQoPoseScale0 + 1] = v[kQoPoseScale0 + 2] = 1.0f;
    }
    const QoAnimPose* def = g_qoAnimDefaultPose;
    const int32_t joints = def ? def->jointCount : 0;
    // Clamped to what the pose can hold: 200 joints in the default pose with a capacity of 128
    // give 128. Without a default pose the count starts at 0.
    acc->pose.jointCount = joints < 0                    ? 0
                           : joints < acc->pose.capacity ? joints
                                                         : acc->pose.capacity;
}

void QoPoseAccumFinish(QoPoseAccum* acc, const QoScene* scene, QoMtx* out) {
    const QoCharModel* m = QoSceneCharModel(scene);
    if (!m || !out) {
        // No pose function is called on this path, so the pending options are cleared here and do
        // not carry over to a later pose.
        QoAnimPoseOptions = {};
        return;
    }
    // Nothing sampled (no joint has a channel) or no scratch: the bind pose.
    bool sampled = false;
    if (acc && acc->pose.values) {
        // The smaller count keeps the mask reads inside the pose's storage.
        const int32_t n =
            acc->pose.jointCount < acc->pose.capacity ? acc->pose.jointCount : acc->pose.capacity;
        for (int32_t j = 0; j < n && !sampled; ++j)
            sampled = acc->pose.masks[j] != 0;
    }
    if (!sampled) {
        QoSkelBuildPose(&m->skeleton, 0, nullptr, out);
        return;
    }
    QoAnimPoseToMtx(nullptr, &acc->pose, &m->skeleton, out, nullptr, nullptr);
}

// Gives the pose's storage back, so it has to follow QoPoseAccumFinish, which still reads the
// values and masks.
void QoPoseAccumEnd(QoPoseAccum* acc) {
    if (acc)
        QoAnimPoseRelease(&acc->pose);
}

int32_t QoAnimSampleJoints(QoPoseAccum* acc, const void* anim, float frame, int32_t replace,
                           float weight, int32_t, const QoScene* scene, QoAnimRootRecord* root) {
    const QoCharModel* m = QoSceneCharModel(scene);
    if (!acc || !m || !anim || !acc->pose.values)
        return 0;
    // The skeleton comes from the scene's model. The unnamed argument is ignored and 0 is passed
    // in its place.
    return QoAnimSampleJoints(&acc->pose, anim, frame, replace, weight, 0, &m->skeleton, root);
}

int32_t QoCharLocatorMatrix(const QoScene* scene, const QoCharLocatorJoint* entry,
                            const QoMtx* joints, QoMtx* out) {
    const QoCharModel* m = QoSceneCharModel(scene);
    if (!m || !entry || !out)
        return 0;
    // A locator without a joint is placed by its offset alone, so it works even when joints is
    // null.
    if (entry->joint == kCharNone) {
        *out = entry->offset;
        return 1;
    }
    if (!joints || entry->joint >= m->skeleton.jointCount)
        return 0;
    // The offset is applied first and the joint's matrix second, so the locator follows the joint.
    // On a 0 return out is left untouched.
    QoMtxMul(out, &entry->offset, &joints[entry->joint]);
    return 1;
}

int32_t QoDrawSkinnedModel(QoScene* scene, const QoMtx* world, int32_t layerCount,
                           const int16_t* layers, QoMtx* joints, const float* const* weights,
                           int32_t, const QoMtx* prevWorld, const QoMtx* prevJoints) {
    const QoCharModel* m = QoSceneCharModel(scene);
    if (!m || !m->layers || !world || !joints)
        return 0;
    if (layers && layerCount <= 0)
        return 0;
    // The weights as the draw's parameter list, entry by entry.
    constexpr int32_t kOnStack = 64;
    const void* onStack[kOnStack];
    const void** params = nullptr;
    // A null layer list makes a single entry whatever layerCount says, while a list with a count
    // of 0 or less was refused above.
    const int32_t entries = layers ? layerCount : 1;
    bool pushed = false;
    if (weights) {
        params = onStack;
        if (entries > kOnStack) {
            // Lists of up to 64 entries stay on the stack and 65 or more go to scratch. If scratch
            // refuses, params is null and the model is drawn without weights.
            params = static_cast<const void**>(QoScratchPush16(sizeof(void*) * size_t(entries)));
            pushed = params != nullptr;
        }
        // Copies the pointers, not the floats, so the weight arrays must outlive this call if the
        // draw keeps them.
        for (int32_t k = 0; params && k < entries; ++k)
            params[k] = weights[k];
    }
    // Saved and put back so that one model's mirror flag does not leak into the caller's later
    // draws.
    const uint8_t savedMirror = QoRndrDrawMirror;
    QoRndrDrawMirror = m->mirror;
    const int32_t result = QoSkinnedModelDraw(m->layers, world, entries, layers, joints, params, 0,
                                              prevWorld, prevJoints);
    QoRndrDrawMirror = savedMirror;
    QoRndrJointHighlight = -1;
    // Popped after the draw, which still reads the list, and only if the push succeeded, to keep
    // the scratch stack balanced.
    if (pushed)
        QoScratchPop();
    return result;
}

const float* const* QoAnimBlendJointPoses(int32_t layerCount, const int16_t* layers,
                                          const void* animA, float frameA, const void* animB,
                                          float frameB, float weightB) {
    if ((!animA && !animB) || layerCount <= 0)
        return nullptr;
    QoAnimChannelArray** arrays =
        QoAnimChannelsEvalBlend2(layerCount, layers, animA, frameA, animB, frameB, weightB);
    if (!arrays)
        return nullptr;
    const int32_t entries = layers ? layerCount : 1;
    // Kept in the render buffer when it can take them: the draw lists point
    // at them until the frame is replayed.
    auto** out = static_cast<const float**>(
        QoRenderBufferAlloc(uint32_t(sizeof(float*) * size_t(entries)), 16));
    if (out) {
        for (int32_t k = 0; k < entries; ++k) {
            out[k] = nullptr;
            const QoAnimChannelArray* a = arrays[k];
            // A null entry tells the draw that this layer has no weights.
            if (!a || a->count <= 0)
                continue;
            auto* copy =
                static_cast<float*>(QoRenderBufferAlloc(uint32_t(sizeof(float)) * a->count, 16));
            // One failed copy drops the whole result, so the caller gets either the full set or
            // none.
            if (!copy)
                return nullptr;
            std::memcpy(copy, a->values, sizeof(float) * size_t(a->count));
            out[k] = copy;
        }
        return out;
    }
    // No render buffer: the animation scratch, whose pointer slots now hold
    // the weights themselves.
    void* slots = arrays;
    auto** scratch = static_cast<const float**>(slots);
    for (int32_t k = 0; k < entries; ++k) {
        const QoAnimChannelArray* a = arrays[k];
        // The slots are rewritten in place: arrays[k] is read into a before the same slot is
        // overwritten. The result lives only as long as the animation scratch.
        scratch[k] = a ? a->values : nullptr;
    }
    return scratch;
}

// Copies the matrices, palettes, remap and material tables into the render buffer, but keeps mesh
// and params as pointers, which must stay valid until the command is consumed. A 0 return means
// nothing reached the sink, even if some memory was already taken.
int32_t QoModelMeshDrawQueued(const QoModelMesh* mesh, const QoMtx* matrix, int32_t kind,
                              const QoMtx* palette, const void* params, const QoMtx* prevMatrix,
                              const QoMtx* prevPalette) {
    if (!QoModelMeshQueueSink || !mesh || !matrix)
        return 0;
    // A palette whose length the submitting draw did not give cannot be
    // kept: refused rather than queued pointing at the caller's memory.
    const int32_t count = palette ? QoModelMeshPaletteCount : 0;
    if (palette && count <= 0)
        return 0;
    auto* cmd = static_cast<QoModelMeshCmd*>(QoRenderBufferAlloc(sizeof(QoModelMeshCmd), 16));
    if (!cmd)
        return 0;
    *cmd = {};
    cmd->mesh = mesh;
    cmd->matrix = *matrix;
    cmd->kind = kind;
    cmd->params = params;
    // Taken now because QoDrawSkinnedModel resets both values as soon as its draw returns, before
    // a stored command may be read.
    cmd->mirror = QoRndrDrawMirror;
    cmd->highlight = QoRndrJointHighlight;
    if (prevMatrix) {
        cmd->prevMatrix = *prevMatrix;
        cmd->hasPrevMatrix = 1;
    }
    auto copyPalette = [count](const QoMtx* source) -> const QoMtx* {
        auto* p = static_cast<QoMtx*>(QoRenderBufferAlloc(uint32_t(sizeof(QoMtx)) * count, 16));
        if (p)
            std::memcpy(p, source, sizeof(QoMtx) * size_t(count));
        return p;
    };
    if (count > 0) {
        cmd->paletteCount = count;
        cmd->palette = copyPalette(palette);
        if (!cmd->palette)
            return 0;
        if (prevPalette) {
            // The previous palette is read with the current palette's count, so it needs at least
            // as many matrices. Without a current palette it is ignored.
            cmd->prevPalette = copyPalette(prevPalette);
            if (!cmd->prevPalette)
                return 0;
        }
    }
    if (s_remapCount > 0) {
        auto* r = static_cast<int32_t*>(
            QoRenderBufferAlloc(uint32_t(sizeof(int32_t)) * uint32_t(s_remapCount), 16));
        if (!r)
            return 0;
        std::memcpy(r, s_remapTable, sizeof(int32_t) * size_t(s_remapCount));
        cmd->remap = r;
        cmd->remapCount = s_remapCount;
    }
    if (s_mtlTableCount > 0) {
        if (!QoCharModel_copyMtlTable(s_flaggedMtls, s_mtlTableCount, &cmd->flaggedMtls) ||
            !QoCharModel_copyMtlTable(s_plainMtls, s_mtlTableCount, &cmd->plainMtls))
            return 0;
        cmd->mtlTableCount = s_mtlTableCount;
    }
    // Called last, so the sink sees a complete command.
    QoModelMeshQueueSink(cmd);
    return 1;
}

int32_t QoRndrCurrentView() {
    // An index outside the views becomes 0, so the result can index a per-view table.
    return QoViewCurrentIndex >= 0 && QoViewCurrentIndex < kQoViews ? QoViewCurrentIndex : 0;
}
int32_t QoRndrGetReservedView() { return s_reservedView; }
void QoRndrSetReservedView(int32_t view) { s_reservedView = view; }

void QoRndrSetMtlRemap(int32_t count, const int32_t* table) {
    // Both parts must be given or the remap is off, so a positive count guarantees a table for the
    // copy in QoModelMeshDrawQueued.
    const bool on = count > 0 && table;
    s_remapCount = on ? count : 0;
    s_remapTable = on ? table : nullptr;
}
int32_t QoRndrGetMtlRemap(const int32_t** table) {
    if (table)
        *table = s_remapTable;
    return s_remapCount;
}

void QoRndrSetMtlTables(int32_t count, QoMaterial* const* flagged, QoMaterial* const* plain) {
    // Either table is enough. One count covers both, so when both are given they must be equally
    // long.
    const bool on = count > 0 && (flagged || plain);
    s_mtlTableCount = on ? count : 0;
    s_flaggedMtls = on ? flagged : nullptr;
    s_plainMtls = on ? plain : nullptr;
}

int32_t QoRndrGetMtlTables(QoMaterial* const** flagged, QoMaterial* const** plain) {
    if (flagged)
        *flagged = s_flaggedMtls;
    if (plain)
        *plain = s_plainMtls;
    return s_mtlTableCount;
}

void QoCharModelResetForTests() {
    QoRndrSetMtlTables(0, nullptr, nullptr);
    s_reservedView = -1;
    s_remapCount = 0;
    s_remapTable = nullptr;
    QoRndrCharDrawSwitch = 1;
    QoRndrJointHighlight = -1;
    QoRndrDrawMirror = 0;
    QoModelMeshQueueSink = QoRndrSubmitModelMesh;
}
