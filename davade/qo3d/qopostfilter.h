// The post-processing filters' records as far as their shader set-up and
// their small operations need them: the filter base with its operations in
// slot order, the seven filters that build their own shader pairs, the main
// and the motion filter, the motion filter's factory and the SSAO prepared
// flag.
//
// CreateShaders builds a filter's pairs from the programs the engine carries
// (shaders/builtin/postfilter.manifest), chosen by the shader level, the
// depth-texture kind, the vendor and the settings switches. A pair that
// cannot be made is stored null; the passes skip what is null.
#pragma once

#include "davade/qocore/qomem.h"
#include "davade/qomath/qotypes.h"

#include <cstdint>

struct QoShaderObjectPC;
struct QoShaderPair;
struct QoTexture;

// The root of the filters. Its operations in slot order: the destructor
// (slot 0, Destroy), CreateShaders, ReleaseShaders, CreateTargets,
// ReleaseTargets, Reset, Render, Disable, ClearFrameData, IsActive; the root's
// own do nothing (IsActive answers false).
class QoPostFilterGen {
public:
    virtual ~QoPostFilterGen() = default;
    // Builds the filter's shader pairs, overwriting its shader fields.
    virtual void CreateShaders() {}
    virtual void ReleaseShaders() {}
    virtual void CreateTargets() {}
    virtual void ReleaseTargets() {}
    virtual void Reset() {}
    virtual void Render() {}
    virtual void Disable() {}
    // Empties the filter's per-frame data.
    virtual void ClearFrameData() {}
    virtual bool IsActive() { return false; }

    uint8_t enabled = 0;
};

// The deferred filter's pairs by the light record's case.
enum : int32_t {
    // Shadow masks.
    kQoDeferredMaskParallel0,
    kQoDeferredMaskParallel1,
    kQoDeferredMaskLispsm,
    kQoDeferredMaskCascade0,  // sub-kind 0 or 3
    kQoDeferredMaskCascade1,
    kQoDeferredMaskPointCube,
    kQoDeferredMaskPoint,  // any other shadow kind
    kQoDeferredMaskSpotFlag,
    kQoDeferredMaskSpotTexture,
    kQoDeferredMaskSpot,
    kQoDeferredMaskCount
};
enum : int32_t {
    // Shadowed lights: [case][0] with the shadow inputs, [case][1] with the
    // luminance texture in their place.
    kQoDeferredShadowParallel0,
    kQoDeferredShadowParallel1,
    kQoDeferredShadowLispsm,
    kQoDeferredShadowCascade0,  // sub-kind 0 or 3
    kQoDeferredShadowCascade1,
    kQoDeferredShadowPoint2,  // only the second pair
    kQoDeferredShadowPoint3,
    kQoDeferredShadowPoint4,
    kQoDeferredShadowSpotTexture,
    kQoDeferredShadowSpot,
    kQoDeferredShadowCount
};
enum : int32_t {
    // Lights without shadows, three pairs each.
    kQoDeferredLightParallel,
    kQoDeferredLightPoint,
    kQoDeferredLightSpotTexture,
    kQoDeferredLightSpot,
    kQoDeferredLightCount
};
constexpr int32_t kQoDeferredFrameLights = 64;

// The deferred filter's generated class: its reset (of the shadow slices
// and faces, which come with its shadow targets) is the filter's reset.
class QoDeferredFilterGen : public QoPostFilterGen {
public:
    void Reset() override {}
};

class QoDeferredFilter : public QoDeferredFilterGen {
public:
    void CreateShaders() override;
    void ClearFrameData() override;

    QoShaderPair* luminance = nullptr;
    QoShaderPair* vendor = nullptr;  // adapters of vendor 0x10DE only
    QoShaderPair* masks[kQoDeferredMaskCount] = {};
    QoShaderPair* shadowed[kQoDeferredShadowCount][2] = {};
    QoShaderPair* lights[kQoDeferredLightCount][3] = {};
    // The per-frame light list.
    const void* frameLights[kQoDeferredFrameLights] = {};
    int32_t frameLightCount = 0;
};

class QoMotionAccumFilter : public QoPostFilterGen {
public:
    void CreateShaders() override;
    QoShaderPair* shader = nullptr;
};

class QoSpeedBlurFilter : public QoPostFilterGen {
public:
    void CreateShaders() override;
    // It owns no target: these do nothing.
    void CreateTargets() override {}
    void ReleaseTargets() override {}
    void Reset() override {}
    QoShaderPair* shader = nullptr;
    uint32_t mode = 0;  // 128 with the shader model 2.0 pair, 0 with the 1.1 pair
};

class QoRingEffectFilter : public QoPostFilterGen {
public:
    void CreateShaders() override;
    QoShaderPair* shaders[3] = {};
};

class QoSSAOFilter : public QoPostFilterGen {
public:
    void CreateShaders() override;
    void ReleaseTargets() override {}
    void Reset() override {}
    QoShaderPair* occlusion = nullptr;
    QoShaderPair* depthPrep = nullptr;
    QoShaderPair* normals = nullptr;
};

class QoEdgeAAFilter : public QoPostFilterGen {
public:
    void CreateShaders() override;
    void CreateTargets() override {}
    void ReleaseTargets() override {}
    void Reset() override {}
    QoShaderPair* shader = nullptr;
};

class QoLensFilter : public QoPostFilterGen {
public:
    void CreateShaders() override;
    QoShaderPair* shaders[2] = {};
};

// The main filter's generated class: three operations of its own after the
// root's, then the luminance measurement and the two sampler set-ups.
class QoMainFilterGen : public QoPostFilterGen {
public:
    virtual void CreateExtraTargets() {}
    virtual void ReleaseTargetsAll() {}
    virtual void DestroyExtra() {}
    virtual void MeasureLuminance(QoTexture* source, uint32_t sampler) = 0;
    virtual bool ReadLuminance() = 0;
    virtual void SetSamplerClamp(uint32_t) {}
    virtual void SetSamplerWrap(uint32_t) {}
};

// The main filter (its composite pass and luminance measurement belong to
// the post-processing filters): what its small operations touch.
class QoMainFilter : public QoMainFilterGen {
public:
    // Raises the history-reset request.
    void Reset() override { historyReset = 1; }
    // The composite pass.
    void Render() override;
    void MeasureLuminance(QoTexture*, uint32_t) override {}
    bool ReadLuminance() override { return false; }
    // Address U, V and W clamped on the sampler and the first target texture
    // bound there; address U and V wrapped and the second texture (the
    // noise) bound there. Each state goes through the device-state cache
    // and forgets the sampler's descriptor record.
    void SetSamplerClamp(uint32_t sampler) override;
    void SetSamplerWrap(uint32_t sampler) override;

    uint8_t historyReset = 0;
    const QoTexture* targetTexture = nullptr;
    const QoTexture* noiseTexture = nullptr;
    uint32_t renders = 0;  // composite passes entered
};

// The motion filter: four shader-parameter handles, the pass's shader, the
// two matrices and three floats of the motion settings (the last the tap
// exponent).
struct QoPostParamHandle {
    int32_t index = -1;  // -1: none
    const void* table = nullptr;
};
class QoMotionFilter : public QoPostFilterGen {
public:
    QoPostParamHandle handles[4];
    QoShaderObjectPC* shader = nullptr;
    alignas(16) QoMtx first = {};
    QoMtx second = {};
    float shutterBase = 0.0f;
    float shutterLength = 0.0f;
    float tapExponent = 1.0f;
};

// A motion filter made in a block of the allocator at alignment 16 (given
// back with QoPostFilterDelete); null when the allocator has no room.
QoMotionFilter* QoMotionFilterNew(const QoAllocator* allocator);
// Runs the filter's destructor and gives its block back to the allocator.
void QoPostFilterDelete(QoPostFilterGen* filter, const QoAllocator* allocator);

// Set once the SSAO pass has prepared its depth; cleared when the SSAO
// filter builds its shaders the first time.
extern uint8_t QoSSAOPrepared;

void QoPostFilterResetForTests();
