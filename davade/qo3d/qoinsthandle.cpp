/*
 * Reads and changes the scene instance a handle points to, and looks up the scene tables tied to
 * it: materials, tracks, clips, frame sequences and level curves. Public calls resolve the handle
 * through a few private helpers that turn a missing handle, instance or table into null or -1, and
 * then act on that answer. Instance state lives in two places, the instance's own fields and the
 * scene's per-instance arrays, which are reached through its visibility index. Nothing here
 * allocates or frees, so pointers handed back refer to data that already exists. The layer enables
 * and draw switches are globals shared by all scenes.
 */
#include "davade/qo3d/qoinsthandle.h"

#include "davade/qo3d/qoscene.h"

#include "davade/anim/qoanim.h"
#include "davade/qo3d/qoanimsample.h"
#include "davade/qomath/qomtx.h"

#include <algorithm>
#include <cstring>

constinit QoFadedDrawRecord QoFadedDraws = {};
// The start values from here to the layer overrides are repeated in QoSpecialHandlesResetForTests;
// a change to one needs the same change in the other.
constinit int32_t QoRndrForcedVisibility = -1;
constinit QoMaterial* QoRndrMaterialOverride = nullptr;
constinit uint8_t QoRndrProbeLighting = 1;
constinit uint8_t QoRndrLightingSwitches[2] = {1, 1};
constinit uint8_t QoRndrCastingOn = 1;
constinit int32_t QoRndrMaterialFilterMode = 0;
constinit int32_t QoRndrRenderPass = 0;
constinit int32_t QoRndrForcedLevelCount = 0;
constinit QoMaterial* const* QoRndrLayerOverrides = nullptr;

namespace {

constinit uint8_t g_qoSceneLayerEnabled[kQoSceneLayers] = {};

// Only the instance word counts. A handle that carries just a scene and an entry, as
// QoSceneDefaultSpecial can produce, is treated as having no instance.
QoSceneInstance* QoSpecialHandle_instance(const QoHSpecial* handle) {
    return handle ? static_cast<QoSceneInstance*>(handle->instance) : nullptr;
}

// Both null and the all-ones pointer mean that no animation is set, so test through here before
// reading the record.
bool QoSpecialHandle_animSet(const QoSceneInstance* instance) {
    return instance->anim && reinterpret_cast<uintptr_t>(instance->anim) != ~uintptr_t(0);
}

// `bit` may hold several bits at once, as the visible pair does; they are set or cleared together.
void QoSpecialHandle_setFlag(const QoHSpecial* handle, uint32_t bit, int32_t on) {
    if (QoSceneInstance* instance = QoSpecialHandle_instance(handle))
        instance->flags = on ? (instance->flags | bit) : (instance->flags & ~bit);
}

// The instance's entry in the per-instance arrays of its scene's instance
// information, or -1.
int32_t QoSpecialHandle_infoIndex(const QoHSpecial* handle, const QoSceneInstanceInfo** info) {
    // The information pointer is written in every case and can be non-null together with a result
    // of -1. Callers therefore test the index before they use the arrays.
    const QoSceneInstance* instance = QoSpecialHandle_instance(handle);
    *info = instance && handle->scene ? handle->scene->instanceInfo : nullptr;
    if (!*info)
        return -1;
    const int32_t index = instance->visibilityIndex;
    return index >= 0 && index < (*info)->visibilityCount ? index : -1;
}

// The mesh part the instance's float list selects, or null.
const QoSceneMeshPart* QoSpecialHandle_part(const QoHSpecial* handle) {
    const QoSceneInstance* instance = QoSpecialHandle_instance(handle);
    if (!instance || !instance->meshParts)
        return nullptr;
    // The walk stops at the first zero entry: {0.5, 0.5, 0} selects part 2. Without a list part 0
    // is taken, and when every entry is non-zero there is no part. The list needs an entry for
    // each mesh part.
    int32_t part = 0;
    if (instance->partSelect)
        while (part < instance->meshPartCount && instance->partSelect[part] != 0.0f)
            ++part;
    return part < instance->meshPartCount ? &instance->meshParts[part] : nullptr;
}

const QoSceneTrack* QoSpecialHandle_track(const QoScene* scene, const QoSceneInstance* instance) {
    if (!scene || !instance || !scene->tracks || instance->trackIndex >= scene->trackCount)
        return nullptr;
    return &scene->tracks[instance->trackIndex];
}

// The frame-table entry of a track's flags, or null.
const QoSceneFrameSeq* QoSpecialHandle_frameSeq(const QoScene* scene, uint32_t flags) {
    // The table number sits in the top bits and counts from 1, with 0 meaning none: a stored 3
    // picks frameTable[2].
    const uint32_t entry = flags >> kQoTrackTableShift;
    if (entry == 0 || !scene->frameTable || entry > uint32_t(scene->frameTableCount))
        return nullptr;
    return &scene->frameTable[entry - 1];
}

const QoSceneCurveTable* QoSpecialHandle_curves(const QoScene* scene) {
    return scene ? static_cast<const QoSceneCurveTable*>(scene->curveTable) : nullptr;
}

const QoSceneCurveColumn* QoSpecialHandle_column(const QoScene* scene, int32_t row,
                                                 int32_t column) {
    const QoSceneCurve* entry = QoSceneCurveEntry(scene, row);
    if (!entry || !entry->columns || column < 0 || column >= entry->columnCount)
        return nullptr;
    const QoSceneCurveColumn* c = &entry->columns[column];
    // A column without keys is reported as missing, so callers may rely on keyCount - 1 being a
    // valid key.
    return c->keyCount > 0 && c->keys ? c : nullptr;
}

}  // namespace

int32_t QoSpecialExists(const QoHSpecial* handle) {
    return QoSpecialHandle_instance(handle) ? 1 : 0;
}

// Scene and entry words are not compared, and two empty handles are not the same.
int32_t QoSpecialIsSame(const QoHSpecial* a, const QoHSpecial* b) {
    return a && b && a->instance && a->instance == b->instance ? 1 : 0;
}

void QoSpecialClear(QoHSpecial* handle) {
    if (handle)
        *handle = QoHSpecial{};
}

QoSceneInstance* QoSpecialGetInstance(const QoHSpecial* handle) {
    return QoSpecialHandle_instance(handle);
}

// The pointer leads into the instance, so writing through it moves the instance. It ignores a set
// animation record, unlike Special_GetPosition.
float* QoSpecialGetPos(const QoHSpecial* handle) {
    QoSceneInstance* instance = QoSpecialHandle_instance(handle);
    return instance ? instance->matrix.m[3] : nullptr;
}

QoVec* QoSpecialGetPosition(const QoHSpecial* handle) {
    static_assert(sizeof(QoVec) <= 4 * sizeof(float));
    return reinterpret_cast<QoVec*>(QoSpecialGetPos(handle));
}

void QoSpecialSetDynamic(const QoHSpecial* handle, int32_t on) {
    QoSpecialHandle_setFlag(handle, kQoInstanceDynamic, on);
}

int32_t QoSpecialIsDynamic(const QoHSpecial* handle) {
    QoSceneInstance* instance = QoSpecialHandle_instance(handle);
    return instance && (instance->flags & kQoInstanceDynamic) ? 1 : 0;
}

const QoMtx* QoSpecialGetMtx(const QoHSpecial* handle) {
    QoSceneInstance* instance = QoSpecialHandle_instance(handle);
    if (!instance)
        return nullptr;
    // While an animation record is set, a matrix stored by QoSpecialSetMtx does not show up here;
    // QoSpecialGetPlacementMtx still returns it.
    return QoSpecialHandle_animSet(instance) ? instance->anim : &instance->matrix;
}

bool Special_GetPosition(const QoHSpecial* handle, QoVec* out) {
    const QoMtx* m = QoSpecialGetMtx(handle);
    if (!m || !out)
        return false;
    *out = {m->m[3][0], m->m[3][1], m->m[3][2]};
    return true;
}

const QoMtx* QoSpecialGetBaseMtx(const QoHSpecial* handle) {
    QoSceneInstance* instance = QoSpecialHandle_instance(handle);
    return instance ? &instance->baseMatrix : nullptr;
}

// The base matrix and the animation record are left alone.
void QoSpecialSetMtx(const QoHSpecial* handle, const QoMtx* matrix) {
    QoSceneInstance* instance = QoSpecialHandle_instance(handle);
    if (instance && matrix)
        instance->matrix = *matrix;
}

const QoMtx* QoSpecialGetAnim(const QoHSpecial* handle) {
    QoSceneInstance* instance = QoSpecialHandle_instance(handle);
    return instance && QoSpecialHandle_animSet(instance) ? instance->anim : nullptr;
}

int32_t QoSpecialHasAnim(const QoHSpecial* handle) { return QoSpecialGetAnim(handle) ? 1 : 0; }

void QoSpecialSetAnimFrame(const QoHSpecial* handle, int32_t frame) {
    if (QoSceneInstance* instance = QoSpecialHandle_instance(handle))
        instance->animFrame = frame;
}

// Either output may be null. Without an instance both keep what they held, so callers should
// preset them if the handle may be empty.
void QoSpecialGetBounds(const QoHSpecial* handle, QoVec* min, QoVec* max) {
    QoSceneInstance* instance = QoSpecialHandle_instance(handle);
    if (!instance)
        return;
    if (min)
        *min = instance->boundsMin;
    if (max)
        *max = instance->boundsMax;
}

// A null argument keeps that corner. The bounding sphere is stored separately and is not updated
// from the new box.
void QoSpecialSetBounds(const QoHSpecial* handle, const QoVec* min, const QoVec* max) {
    QoSceneInstance* instance = QoSpecialHandle_instance(handle);
    if (!instance)
        return;
    if (min)
        instance->boundsMin = *min;
    if (max)
        instance->boundsMax = *max;
}

void QoSpecialGetBoundSphere(const QoHSpecial* handle, QoVec* centre, float* radius) {
    QoSceneInstance* instance = QoSpecialHandle_instance(handle);
    if (!instance)
        return;
    if (centre)
        *centre = instance->sphereCentre;
    if (radius)
        *radius = instance->sphereRadius;
}

void* QoSpecialGetOwner(const QoHSpecial* handle) {
    QoSceneInstance* instance = QoSpecialHandle_instance(handle);
    return instance ? instance->owner : nullptr;
}

void QoSpecialSetOwner(const QoHSpecial* handle, void* owner) {
    if (QoSceneInstance* instance = QoSpecialHandle_instance(handle))
        instance->owner = owner;
}

int32_t QoSpecialIsVisible(const QoHSpecial* handle) {
    QoSceneInstance* instance = QoSpecialHandle_instance(handle);
    return instance && (instance->flags & kQoInstanceVisible) ? 1 : 0;
}

QoSceneInstance* QoSpecialSetVisible(const QoHSpecial* handle, int32_t on, int32_t bit14) {
    QoSceneInstance* instance = QoSpecialHandle_instance(handle);
    if (!instance)
        return nullptr;
    QoSpecialHandle_setFlag(handle, kQoInstanceVisiblePair, on);
    const QoSceneInstanceInfo* info = handle->scene ? handle->scene->instanceInfo : nullptr;
    const int32_t index = instance->visibilityIndex;
    // The byte is touched only when the scene flags that it keeps them, and only in bit 0. Bits
    // 0x20 and 0x40, which QoSceneSetAllInstanceBit5 and QoSpecialSetOverride set, must survive.
    if (info && (info->flags & kQoSceneInfoVisibilityBytes) && info->visibility && index >= 0 &&
        index < info->visibilityCount)
        info->visibility[index] =
            uint8_t(on ? (info->visibility[index] | 1u) : (info->visibility[index] & ~1u));
    QoSpecialHandle_setFlag(handle, kQoInstanceFlag14, bit14);
    return instance;
}

int32_t QoSpecialTestFlag15(const QoHSpecial* handle) {
    QoSceneInstance* instance = QoSpecialHandle_instance(handle);
    return instance && (instance->flags & kQoInstanceFlag15) ? 1 : 0;
}

void QoSpecialSetFlag2(const QoHSpecial* handle, int32_t on) {
    QoSpecialHandle_setFlag(handle, kQoInstanceFlag2, on);
}

void QoSpecialSetFlag7(const QoHSpecial* handle, int32_t on) {
    QoSpecialHandle_setFlag(handle, kQoInstanceFlag7, on);
}

int32_t QoSpecialGetIndex(const QoHSpecial* handle) {
    QoSceneInstance* instance = QoSpecialHandle_instance(handle);
    return instance ? instance->visibilityIndex : -1;
}

int32_t QoSpecialGetLayer(const QoHSpecial* handle) {
    QoSceneInstance* instance = QoSpecialHandle_instance(handle);
    return instance ? instance->layer : -1;
}

void QoSpecialSetLayer(const QoHSpecial* handle, int32_t layer) {
    // The cast wraps: 256 becomes 0 and -1 becomes 255. Values of 64 and up are stored but have no
    // enable byte, so QoSceneIsLayerVisible reads 0 for them.
    if (QoSceneInstance* instance = QoSpecialHandle_instance(handle))
        instance->layer = uint8_t(layer);
}

void QoSpecialNextInstance(QoHSpecial* handle) {
    QoSceneInstance* instance = QoSpecialHandle_instance(handle);
    if (!instance)
        return;
    const QoSceneDrawBlock* draw = handle->scene ? handle->scene->draw : nullptr;
    const ptrdiff_t at = draw && draw->instances ? instance - draw->instances : -1;
    // Only the instance word changes; scene and entry stay. With 3 instances, index 2 gives null,
    // which ends a loop on QoSpecialExists. A missing array gives -1 above, so `draw` is not read
    // in that case.
    handle->instance = at >= 0 && at + 1 < draw->instanceCount ? &draw->instances[at + 1] : nullptr;
}

void QoSceneSetLayerVisible(int32_t layer, int32_t on) {
    // Layers outside the table are ignored here and read as 0 by the getter, so a layer value from
    // an instance can be passed unchecked.
    if (layer >= 0 && layer < kQoSceneLayers)
        g_qoSceneLayerEnabled[layer] = on ? 1 : 0;
}

int32_t QoSceneIsLayerVisible(int32_t layer) {
    return layer >= 0 && layer < kQoSceneLayers ? g_qoSceneLayerEnabled[layer] : 0;
}

const QoSceneMeshPart* QoSpecialGetPart(const QoHSpecial* handle) {
    return QoSpecialHandle_part(handle);
}

void QoSpecialHandlesResetForTests() {
    std::memset(g_qoSceneLayerEnabled, 0, sizeof g_qoSceneLayerEnabled);
    QoFadedDraws = QoFadedDrawRecord{};
    QoRndrForcedVisibility = -1;
    QoRndrMaterialOverride = nullptr;
    QoRndrProbeLighting = 1;
    QoRndrLightingSwitches[0] = QoRndrLightingSwitches[1] = 1;
    QoRndrCastingOn = 1;
    QoRndrMaterialFilterMode = 0;
    QoRndrRenderPass = 0;
    QoRndrForcedLevelCount = 0;
    QoRndrLayerOverrides = nullptr;
}

// `k` counts within the selected part, while the result indexes the scene's material table. It is
// not checked against that table here; QoSpecialGetMtl does that.
int32_t QoSpecialMtlIndex(const QoHSpecial* handle, int32_t k) {
    const QoSceneMeshPart* part = QoSpecialHandle_part(handle);
    if (!part || !part->materials || k < 0 || k >= part->materialCount)
        return -1;
    return part->materials[k];
}

int32_t QoSpecialMtlCount(const QoHSpecial* handle) {
    const QoSceneMeshPart* part = QoSpecialHandle_part(handle);
    return part && part->materials ? part->materialCount : 0;
}

QoMaterial* QoSpecialGetMtl(const QoHSpecial* handle, int32_t k) {
    const int32_t index = QoSpecialMtlIndex(handle, k);
    const QoScene* scene = handle ? handle->scene : nullptr;
    if (index < 0 || !scene->materials || index >= scene->materialCount)
        return nullptr;
    return scene->materials[index];
}

int32_t QoSpecialSetOverride(const QoHSpecial* handle, float a, float b) {
    if (!QoSpecialHandle_instance(handle))
        return -1;
    const QoSceneInstanceInfo* info = nullptr;
    const int32_t index = QoSpecialHandle_infoIndex(handle, &info);
    // The flag bit and the pair are written only when the override array exists. The visibility
    // index is returned either way, so the result does not tell whether the pair was stored.
    if (index >= 0 && info->overrides) {
        if (info->visibility)
            info->visibility[index] = uint8_t(info->visibility[index] | 0x40);
        info->overrides[index * 2] = b;
        info->overrides[index * 2 + 1] = a;
    }
    return static_cast<const QoSceneInstance*>(handle->instance)->visibilityIndex;
}

void QoSpecialSetFloat(const QoHSpecial* handle, float value) {
    const QoSceneInstanceInfo* info = nullptr;
    const int32_t index = QoSpecialHandle_infoIndex(handle, &info);
    if (index >= 0 && info->floats)
        info->floats[index] = value;
}

float QoSpecialGetFloat(const QoHSpecial* handle) {
    const QoSceneInstanceInfo* info = nullptr;
    const int32_t index = QoSpecialHandle_infoIndex(handle, &info);
    return index >= 0 && info->floats ? info->floats[index] : 0.0f;
}

float QoSpecialGetAnimLength(const QoHSpecial* handle) {
    const QoScene* scene = handle ? handle->scene : nullptr;
    const QoSceneTrack* track = QoSpecialHandle_track(scene, QoSpecialHandle_instance(handle));
    // A track is found only with a scene, so `scene` needs no further test below this point.
    if (!track)
        return 0.0f;
    // The clip's own frame count wins; the frame sequence is asked only when the track has no
    // clip.
    if (const void* clip = QoSpecialGetAnimClip(handle))
        return QoAnimGetNumFrames(clip);
    const QoSceneFrameSeq* seq = QoSpecialHandle_frameSeq(scene, track->flags);
    return seq ? float(seq->frameCount) : 0.0f;
}

QoSceneTrack* QoSpecialGetAnimTrack(const QoHSpecial* handle) {
    // An instance may have a track index without a live animation record, and such a track is not
    // returned. Passing this test also means the handle is not null.
    if (!QoSpecialGetAnim(handle))
        return nullptr;
    return const_cast<QoSceneTrack*>(
        QoSpecialHandle_track(handle->scene, QoSpecialHandle_instance(handle)));
}

const void* QoSpecialGetAnimClip(const QoHSpecial* handle) {
    const QoScene* scene = handle ? handle->scene : nullptr;
    const QoSceneTrack* track = QoSpecialHandle_track(scene, QoSpecialHandle_instance(handle));
    // The track test comes first because it also proves that the scene is set. A null entry in the
    // animation table comes back as null, like a missing one.
    if (!track || !scene->anims || track->animIndex >= scene->animCount)
        return nullptr;
    return scene->anims[track->animIndex];
}

int32_t QoSpecialAnimEval(const void* clip, int32_t joint, float frame, QoMtx* out, float* alpha) {
    QoMtx m;
    float fade = 1.0f;
    int32_t done = 0;
    if (clip && joint >= 0)
        done = QoAnimJointSampleSimple(clip, joint, frame, &m, &fade) ? 1 : 0;
    // The local matrix is unset when no sample was taken, so identity and alpha 1 replace both
    // results before anything is copied out.
    if (!done) {
        QoMtxSetIdentity(&m);
        fade = 1.0f;
    }
    if (out)
        *out = m;
    if (alpha)
        *alpha = fade;
    return done;
}

const QoMtx* QoSpecialGetPlacementMtx(const QoHSpecial* handle) {
    const QoSceneInstance* instance = QoSpecialHandle_instance(handle);
    return instance ? &instance->matrix : nullptr;
}

int32_t QoSceneAnimEval(const QoScene* scene, int32_t anim, float frame, QoMtx* out) {
    if (!scene || !out || !scene->anims || anim < 0 || anim >= scene->animCount ||
        !scene->anims[anim])
        return 0;
    float fade = 1.0f;
    // Only joint 0 is sampled, and its alpha is dropped.
    QoAnimJointSampleSimple(scene->anims[anim], 0, frame, out, &fade);
    return 1;
}

int32_t QoSceneDefaultSpecial(QoScene* scene, QoHSpecial* handle) {
    if (!handle)
        return 0;
    *handle = QoHSpecial{};
    const QoSceneInstanceInfo* info = scene ? scene->instanceInfo : nullptr;
    // The entry wins over the instance when both are set. The handle it gives has no instance
    // word, so QoSpecialExists answers 0 for it although this returns 1.
    if (info && info->defaultEntry) {
        *handle = QoHSpecial{scene, info->defaultEntry, nullptr};
        return 1;
    }
    if (info && info->defaultInstance) {
        *handle = QoHSpecial{scene, nullptr, info->defaultInstance};
        return 1;
    }
    return 0;
}

int32_t QoSceneSpecialCount(const QoScene* scene) {
    if (!scene)
        return 0;
    // A special count of 0 is taken as not given and falls through to the instance count.
    if (scene->specialCount != 0)
        return scene->specialCount;
    return scene->instanceInfo ? scene->instanceInfo->instanceCount : 0;
}

void QoSceneSetAllInstanceBit5(QoScene* scene, int32_t on) {
    const QoSceneInstanceInfo* info = scene ? scene->instanceInfo : nullptr;
    if (!info || !info->visibility)
        return;
    // Other bits of each byte are kept, so the visible bit and the override bit are unaffected.
    for (int32_t i = 0; i < info->visibilityCount; ++i)
        info->visibility[i] =
            uint8_t(on ? (info->visibility[i] | 0x20) : (info->visibility[i] & ~0x20));
}

bool QoSceneHasJointRemap(const QoScene* scene) {
    return scene && scene->version >= 4 && scene->jointRemap;
}

QoSceneSpecialEntry* QoSceneFindLocator(const QoScene* scene, uint8_t number) {
    if (!scene || !scene->nameBytes || int32_t(number) >= scene->nameByteCount)
        return nullptr;
    const uint8_t entry = scene->nameBytes[number];
    // 255 marks an unused number, so the table can name entries 0 to 254 only.
    if (entry == 255 || !scene->specials || entry >= scene->specialCount)
        return nullptr;
    return &scene->specials[entry];
}

const char* QoSceneNameByByte(const QoScene* scene, int32_t n) {
    // The upper limit must be tested before the cast to a byte, otherwise 256 would look up number
    // 0.
    if (!scene || scene->version < 7 || n < 0 || n > 255)
        return nullptr;
    const QoSceneSpecialEntry* e = QoSceneFindLocator(scene, uint8_t(n));
    return e ? e->name : nullptr;
}

int32_t QoTrackFind(const QoSceneFrameSeq* track, int32_t* cache, uint8_t* value, float time) {
    if (!track || !cache || track->keyCount == 0 || !track->times || !track->values)
        return 0;
    const int32_t last = int32_t(track->keyCount) - 1;
    // The cached key is clamped first, so a stale or foreign cache cannot index outside the track.
    int32_t k = std::clamp(*cache, 0, last);
    const uint8_t before = track->values[k];
    // Key times must ascend. With times {0, 10, 20} and key 0 cached, time 12 stops at key 1. A
    // time before the first key ends at key 0.
    while (k < last && track->times[k + 1] <= time)
        ++k;
    while (k > 0 && time < track->times[k])
        --k;
    if (value)
        *value = track->values[k];
    *cache = k;
    // Values are compared, not keys: moving to another key that holds the same value returns 0.
    // The value is written on every successful call, moved or not.
    return track->values[k] != before ? 1 : 0;
}

int32_t QoTrackAdvance(const QoSceneFrameSeq* track, int32_t* cache, uint8_t* value, float time) {
    if (!track || !cache || track->keyCount == 0 || !track->times || !track->values)
        return 0;
    const int32_t last = int32_t(track->keyCount) - 1;
    const int32_t start = std::clamp(*cache, 0, last);
    int32_t k = start;
    // Each passed key overwrites the value, so the last one reached remains. When the key does not
    // move the value is left untouched, unlike in QoTrackFind.
    while (k < last && time >= track->times[k + 1]) {
        ++k;
        if (value)
            *value = track->values[k];
    }
    if (k == start) {
        // The step back compares with the previous key's time. With times {0, 10, 20} and key 2
        // cached, time 12 stays at key 2 and time 5 moves to key 1.
        while (k > 0 && time < track->times[k - 1]) {
            --k;
            if (value)
                *value = track->values[k];
        }
    }
    *cache = k;
    // Reports that the key moved, even if the new value equals the old one. The start is the
    // clamped key, so clamping alone does not count as a move.
    return k != start ? 1 : 0;
}

int32_t QoInstanceTrackStep(QoScene* scene, const QoHSpecial* handle, float time) {
    const QoSceneInstance* instance = QoSpecialHandle_instance(handle);
    // The track is looked up in the scene passed in, not in the handle's own scene, so the two
    // should belong together.
    if (!scene || !instance || !scene->tracks || instance->trackIndex >= scene->trackCount)
        return 0;
    QoSceneTrack& track = scene->tracks[instance->trackIndex];
    const QoSceneFrameSeq* seq = QoSpecialHandle_frameSeq(scene, track.flags);
    if (!seq)
        return 0;
    // The time is stored only after a frame sequence was found; a track without one keeps its old
    // time.
    track.time = time;
    // The cached key shares the flags word with the frame-table number, so it is masked out here
    // and written back below without disturbing the other bits.
    int32_t key = int32_t((track.flags & kQoTrackSeqMask) >> kQoTrackSeqShift);
    uint8_t value = 0;
    const int32_t changed = QoTrackFind(seq, &key, &value, time);
    // Keys beyond 255 are not cached; the next step walks to them again.
    track.flags =
        (track.flags & ~kQoTrackSeqMask) | (uint32_t(std::min(key, 255)) << kQoTrackSeqShift);
    return changed;
}

const QoSceneCurve* QoSceneCurveEntry(const QoScene* scene, int32_t n) {
    const QoSceneCurveTable* table = QoSpecialHandle_curves(scene);
    if (!table || !table->entries || n < 0 || n >= table->count)
        return nullptr;
    return &table->entries[n];
}

int32_t QoSceneCurveCount(const QoScene* scene) {
    const QoSceneCurveTable* table = QoSpecialHandle_curves(scene);
    return table && table->entries ? table->count : 0;
}

int32_t QoSceneCurveVersion(const QoScene* scene) {
    const QoSceneCurveTable* table = QoSpecialHandle_curves(scene);
    return table ? table->version : 0;
}

int32_t QoSceneCurveFind(const QoScene* scene, const QoHSpecial* handle) {
    const QoSceneInstance* instance = QoSpecialHandle_instance(handle);
    if (!instance)
        return -1;
    // QoSceneCurveCount answers 0 when the entry array is missing, so each n in this loop has an
    // entry and the result needs no null test. The first match wins.
    for (int32_t n = 0; n < QoSceneCurveCount(scene); ++n)
        if (QoSceneCurveEntry(scene, n)->instance == instance)
            return n;
    return -1;
}

uint32_t QoSceneCurveWord(const QoScene* scene, int32_t n) {
    const QoSceneCurve* entry = QoSceneCurveEntry(scene, n);
    return entry ? entry->word : 0;
}

int32_t QoSceneCurveKeyCount(const QoScene* scene, int32_t row, int32_t column) {
    const QoSceneCurveColumn* c = QoSpecialHandle_column(scene, row, column);
    return c ? c->keyCount : 0;
}

int32_t QoSceneCurveEval(const QoScene* scene, int32_t row, int32_t column, float time,
                         int32_t codes[2], float* value) {
    const QoSceneCurveColumn* c = QoSpecialHandle_column(scene, row, column);
    if (!c)
        return 0;
    // The table's version decides the key layout for the size, the codes and the level offset
    // below; all three must agree.
    const bool wide = QoSceneCurveVersion(scene) >= 2;
    const int32_t size = wide ? 6 : 4;
    auto code = [&](int32_t key, int32_t which) -> int32_t {
        const uint8_t* at = c->keys + key * size;
        if (wide) {
            uint16_t v;
            // Keys are plain bytes with no alignment promise, so the 16-bit code is copied out.
            std::memcpy(&v, at + which * 2, 2);
            return v;
        }
        return at[which];
    };
    // A level byte of 128 gives 0.5 and 255 gives 0.99609375, so a stored level never reaches 1.0.
    auto level = [&](int32_t key) { return float(c->keys[key * size + (wide ? 4 : 2)]) / 256.0f; };
    const float clamped = std::max(time, 0.0f);
    // Keys lie one time unit apart: time 2.25 gives key 2 and fraction 0.25. Comparing with the
    // last key before the cast keeps large times out of the integer conversion. Negative times
    // were raised to 0 above.
    int32_t k = clamped >= float(c->keyCount - 1) ? c->keyCount - 1 : int32_t(clamped);
    const float f = k == c->keyCount - 1 ? 0.0f : clamped - float(k);
    if (codes) {
        codes[0] = code(k, 0);
        codes[1] = code(k, 1);
    }
    if (value) {
        const float from = level(k);
        float to = from;
        // With levels 0.25 and 0.5 and f = 0.5 the result is 0.375 when the first codes match, and
        // 0.625 when they differ, since the target is then 1.0. At the last key the level is held.
        if (k + 1 < c->keyCount)
            to = code(k + 1, 0) == code(k, 0) ? level(k + 1) : 1.0f;
        *value = from + (to - from) * f;
    }
    return 1;
}

int32_t QoRndrForceVisibility(int32_t on, int32_t value) {
    const int32_t previous = QoRndrForcedVisibility;
    // Passing the returned setting back with `on` set restores it, including -1, which means
    // nothing is forced.
    QoRndrForcedVisibility = on ? value : -1;
    return previous;
}

void QoRndrSetMaterialOverride(QoMaterial* material) { QoRndrMaterialOverride = material; }

int32_t QoRndrSetProbeLighting(int32_t on) {
    const int32_t previous = QoRndrProbeLighting;
    // Any non-zero argument is stored as 1, so the value returned by a later call can be compared
    // with 1.
    QoRndrProbeLighting = on ? 1 : 0;
    return previous;
}

void QoRndrSetProbeLightingFrom(const uint8_t* on) {
    // The byte is copied as it is, without reducing it to 0 or 1. A null pointer keeps the current
    // switch.
    if (on)
        QoRndrProbeLighting = *on;
}
