// The scene render object: what the scene renderer draws a dynamic object
// with (its lights, its shader handles and the flags its shader selection
// reads), its factory, and the selection of its generated shader; and the
// release of the engine arrays a render record owns.
#pragma once

#include "davade/qocore/qoarray.h"
#include "davade/qomath/qotypes.h"
#include "davade/shaderBuilder/qoshaderattr.h"

#include <cstdint>

struct QoLight;
struct QoMaterial;
struct QoShaderObjectPC;

// Bits of the object's flag bytes.
enum : uint8_t {
    kQoSceneObjSkinned = 0x02,      // flags: drawn skinned
    kQoSceneObjFog = 0x10,          // flags: fogged
    kQoSceneObjLayered = 0x20,      // flags: set when its layer values are 1, 2 and 3 (level 6)
    kQoSceneObjNoSkin = 0x04,       // flags2: skinned without a skin record
    kQoSceneObjEnvRotation = 0x04,  // flags3: its shader reads the environment rotation
};

// The draw settings an object is set up with (QoSceneObject::SetDrawSettings):
// 532 bytes, zero but for what the draw defaults give.
struct QoDrawSettings {
    int32_t kind;        // 2 by default
    int32_t size;        // 4096 by default
    float scale;         // 1.0 by default
    int32_t indices[5];  // -1: none
    uint8_t enables[2];  // 1 by default
    uint8_t flags;       // four flag bits, 0x0F by default
    uint8_t spare;
    uint8_t reserved[496];
};
static_assert(sizeof(QoDrawSettings) == 532);

struct QoSceneObject {
    QoSceneObject();
    ~QoSceneObject();
    QoSceneObject(const QoSceneObject&) = delete;
    QoSceneObject& operator=(const QoSceneObject&) = delete;
    // Its arrays over the allocator, the light list with room for
    // kQoSceneObjectLights lights; false when that room cannot be had.
    bool Init(const QoAllocator* allocator);

    uint8_t lit = 0;
    uint8_t lightFlags = 0;  // bits 3-5 the light mode
    uint8_t flags = 0;
    uint8_t flags2 = 0;
    uint8_t flags3 = 0;
    uint8_t animBytes[2] = {};  // bit 5 of each: the shader-flag byte's top two bits
    uint8_t shaderFlags = 0;
    uint8_t cacheShader = 0;  // its second shader comes from the per-object cache
    uint8_t variant = 0;      // with the class: its entry of the cache
    uint8_t objectClass = 0;
    uint16_t shaderHandles[4] = {};  // generated shaders, 1 to 1000
    float layerValues[3] = {};
    int32_t optionFlags = 0;  // of its shader request; 0: 16
    const void* skin = nullptr;
    const QoMaterial* material = nullptr;
    QoShaderAttr attr;  // the attribute block of its shader requests
    // The arrays it owns.
    QoArray<QoLight*> lights;
    QoArray<QoMtx> matrices;
    // What its draws are given (QoObjectSetDrawDefaults,
    // davade/qo3d/qorndrpasshelpers.h): a colour scale and alpha, four render
    // flag bytes, the render byte and the draw settings.
    float colourScale[3] = {};
    float alpha = 0.0f;
    uint8_t renderFlags[4] = {};
    uint8_t renderByte = 0;
    QoDrawSettings drawSettings = {};
    // The object's set-up of its draw settings: it keeps a copy.
    void SetDrawSettings(const QoDrawSettings& settings) { drawSettings = settings; }
};
constexpr uint32_t kQoSceneObjectLights = 8;

// A scene render object in a block of the allocator at alignment 16; null
// (the block given back) when the block or the object's arrays cannot be
// had. Given back with QoSceneObjectDelete.
QoSceneObject* QoSceneObjectNew(const QoAllocator* allocator);
// Runs the destructor and gives the block back to the allocator.
void QoSceneObjectDelete(QoSceneObject* object, const QoAllocator* allocator);

// Record destructors: the engine arrays a render record owns released from
// its last member to its first.
template <class A, class B>
void QoArraysRelease(QoArray<A>& a, QoArray<B>& b) {
    b.Free();
    a.Free();
}
template <class A, class B, class C>
void QoArraysRelease(QoArray<A>& a, QoArray<B>& b, QoArray<C>& c) {
    c.Free();
    QoArraysRelease(a, b);
}
template <class A, class B, class C, class D>
void QoArraysRelease(QoArray<A>& a, QoArray<B>& b, QoArray<C>& c, QoArray<D>& d) {
    d.Free();
    QoArraysRelease(a, b, c);
}

// The per-object shader cache: 152 entries (19 x variant + class), each a
// shader handle or kQoShaderCacheEmpty; emptied when a reset is pending.
constexpr int32_t kQoObjectShaderCacheSize = 152;
constexpr int32_t kQoShaderCacheEmpty = 2147483647;
extern int32_t QoObjectShaderCache[kQoObjectShaderCacheSize];
extern uint8_t QoObjectShaderCacheResetPending;
extern uint8_t QoObjectShaderCaching;  // the switch of the cache
// Set by the selection at shader level 2 when the object is fogged, else 0.
extern int32_t QoRndrShaderFogWord;

// Prepares the object's render flags and takes its generated shaders from
// the shader manager: the light count makes it lit (light mode 1 when 0); a
// skinned object without a skin record is marked; the uses of the shaders
// it held are given back; the animation bytes set the shader-flag byte;
// layer values 1, 2, 3 at level 6 mark it layered; a skinned object without
// a skin record asks for a shader without option flags and gets it back.
// Otherwise its option flags (16 when 0; without 0x94 unless the device's
// post-effect word has 0x20) name its first shader (marked when the shader
// reads the environment rotation); the cache gives the second; the third and
// fourth are cleared and the result is null (also when no shader is made).
QoShaderObjectPC* QoRndrSelectShader(QoSceneObject* object);

void QoSceneObjectResetForTests();
