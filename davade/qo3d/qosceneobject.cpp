/*
 * Creates and destroys scene render objects in allocator blocks and picks the generated shaders
 * each one is drawn with. The selection normalises the object's light and animation bytes first,
 * then requests shaders with the object's own attribute block and keeps their manager indices as
 * 16-bit handles. The second handle goes through a table shared by objects of the same variant and
 * class, so one request can serve many of them.
 */
#include "davade/qo3d/qosceneobject.h"

#include "davade/pc/qoinit.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qoshadermgr.h"

#include <new>

namespace {

// The handle's shader, null outside 1 to 1000 or without a manager.
QoShaderObjectPC* SceneObjShader(uint16_t handle) {
    if (handle == 0 || handle > 1000 || handle >= kQoShaderObjectCount || !QoShaderMgr)
        return nullptr;
    return &QoShaderMgr->objects[handle];
}

QoShaderObjectPC* SceneObjRequest(QoSceneObject* o, int32_t flags) {
    if (!QoShaderMgr)
        return nullptr;
    return QoShaderRequest(&o->attr, o->material, flags, 0, false, nullptr, nullptr);
}

// Whether the shader's bound constants include the environment rotation.
bool SceneObjReadsEnvRotation(const QoShaderObjectPC* shader) {
    constexpr int32_t kSceneObjEnvRotationId = 0x6B;
    for (const QoShaderConstSlot* c = shader->constantList; c; c = c->next)
        if (QoShaderDescId(c->descriptor) == kSceneObjEnvRotationId)
            return true;
    return false;
}

}  // namespace

constinit int32_t QoObjectShaderCache[kQoObjectShaderCacheSize] = {};
constinit uint8_t QoObjectShaderCacheResetPending = 1;
constinit uint8_t QoObjectShaderCaching = 1;
constinit int32_t QoRndrShaderFogWord = 0;

QoSceneObject::QoSceneObject() { QoShaderAttrInit(&attr); }

// The helper frees its last argument first, so the matrices go before the lights.
QoSceneObject::~QoSceneObject() { QoArraysRelease(lights, matrices); }

bool QoSceneObject::Init(const QoAllocator* allocator) {
    lights.allocator = allocator;
    matrices.allocator = allocator;
    // Only room is reserved and the count stays 0, so the light test in QoRndrSelectShader sees
    // just the lights added later.
    return lights.Resize(0, kQoSceneObjectLights);
}

QoSceneObject* QoSceneObjectNew(const QoAllocator* allocator) {
    if (!allocator)
        return nullptr;
    void* block = QoMemArenaAlloc(allocator, uint32_t(sizeof(QoSceneObject)), 16);
    if (!block)
        return nullptr;
    auto* object = new (block) QoSceneObject();
    if (!object->Init(allocator)) {
        // The object was placed in the block by hand, so its destructor must run by hand too, and
        // before the block holding its arrays' records goes back.
        object->~QoSceneObject();
        QoMemArenaFree(block, allocator);
        return nullptr;
    }
    return object;
}

void QoSceneObjectDelete(QoSceneObject* object, const QoAllocator* allocator) {
    if (!object)
        return;
    object->~QoSceneObject();
    if (allocator)
        QoMemArenaFree(object, allocator);
}

QoShaderObjectPC* QoRndrSelectShader(QoSceneObject* o) {
    if (!o)
        return nullptr;
    // 1, 2.
    if (o->lights.Count() > 0) {
        if (o->lit == 0)
            o->lit = 1;
        // Mask 0x38 covers bits 3 to 5, and the other bits survive: 0x83 has mode 0 and becomes
        // 0x8B, while a mode already set is left alone.
        if (((o->lightFlags >> 3) & 7) == 0)
            o->lightFlags = uint8_t((o->lightFlags & ~0x38) | (1 << 3));
    }
    const bool unskinned = (o->flags & kQoSceneObjSkinned) && !o->skin;
    if (unskinned)
        o->flags2 |= kQoSceneObjNoSkin;
    // 3.
    for (const uint16_t handle : o->shaderHandles)
        if (QoShaderObjectPC* s = SceneObjShader(handle))
            if (s->refCount > 0)
                --s->refCount;
    // 4, 5.
    if (o->animBytes[0] & 0x20)
        o->shaderFlags &= 0x3F;
    // This runs after the test of the first byte, so the second wins when both have bit 5: 0xC5
    // becomes 0x05, then 0x45. With neither bit the top two bits stay as they were.
    if (o->animBytes[1] & 0x20)
        o->shaderFlags = uint8_t((o->shaderFlags & 0x3F) | 0x40);
    if (QoShaderLevel > 5 && o->layerValues[0] == 1.0f && o->layerValues[1] == 2.0f &&
        o->layerValues[2] == 3.0f)
        o->flags |= kQoSceneObjLayered;
    // Rewritten on every selection, so the word describes the object selected last.
    QoRndrShaderFogWord = QoShaderLevel == 2 && (o->flags & kQoSceneObjFog) ? 1 : 0;
    // 6.
    if (unskinned) {
        QoShaderObjectPC* s = SceneObjRequest(o, 0);
        o->shaderHandles[0] = s ? uint16_t(s->index) : 0;
        return s;
    }
    // The default 16 is itself one of the bits in 0x94, so without the post-effect bit it drops to
    // 0. Likewise 0x25 becomes 0x21.
    int32_t options = o->optionFlags ? o->optionFlags : 16;
    if (!(QoDeviceRecord.postEffectWord & 0x20))
        options &= ~0x94;
    QoShaderObjectPC* s = SceneObjRequest(o, options);
    if (s && SceneObjReadsEnvRotation(s))
        o->flags3 |= kQoSceneObjEnvRotation;
    o->shaderHandles[0] = s ? uint16_t(s->index) : 0;
    o->shaderHandles[1] = 0;
    if (!s)
        return nullptr;
    // 7.
    if (QoObjectShaderCaching && o->cacheShader) {
        // The table starts as zeros, which do not equal the empty mark, so it must be filled
        // before the first lookup or each 0 would pass for a cached handle.
        if (QoObjectShaderCacheResetPending) {
            for (int32_t& e : QoObjectShaderCache)
                e = kQoShaderCacheEmpty;
            QoObjectShaderCacheResetPending = 0;
        }
        // Variant 7 with class 18 gives 151, the last entry. Variant 8 with class 0 gives 152 and
        // skips the cache, leaving the second handle 0. Both parts are unsigned bytes, so the
        // index cannot be negative.
        const int32_t at = 19 * int32_t(o->variant) + int32_t(o->objectClass);
        if (at < kQoObjectShaderCacheSize) {
            int32_t& entry = QoObjectShaderCache[at];
            // A failed request leaves the entry empty, so the next object that maps to it asks
            // again.
            if (entry == kQoShaderCacheEmpty)
                if (QoShaderObjectPC* cached = SceneObjRequest(o, 32))
                    entry = cached->index;
            if (entry != kQoShaderCacheEmpty)
                o->shaderHandles[1] = uint16_t(entry);
        }
    }
    // 8.
    o->shaderHandles[2] = o->shaderHandles[3] = 0;
    return nullptr;
}

void QoSceneObjectResetForTests() {
    for (int32_t& e : QoObjectShaderCache)
        e = kQoShaderCacheEmpty;
    QoObjectShaderCacheResetPending = 1;
    QoObjectShaderCaching = 1;
    QoRndrShaderFogWord = 0;
}
