// The post-processing filters' records as far as their shader set-up needs
// them: the filter base with its shader-building operation, the seven
// filters that build their own shader pairs, and the SSAO prepared flag.
//
// CreateShaders builds a filter's pairs from the programs the engine carries
// (shaders/builtin/postfilter.manifest), chosen by the shader level, the
// depth-texture kind, the vendor and the settings switches. A pair that
// cannot be made is stored null; the passes skip what is null.
#pragma once

#include <cstdint>

struct QoShaderPair;

class QoPostFilterGen {
public:
    virtual ~QoPostFilterGen() = default;
    // Builds the filter's shader pairs, overwriting its shader fields.
    virtual void CreateShaders() {}
    // Empties the filter's per-frame data.
    virtual void ClearFrameData() {}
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

class QoDeferredFilter : public QoPostFilterGen {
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
    QoShaderPair* occlusion = nullptr;
    QoShaderPair* depthPrep = nullptr;
    QoShaderPair* normals = nullptr;
};

class QoEdgeAAFilter : public QoPostFilterGen {
public:
    void CreateShaders() override;
    QoShaderPair* shader = nullptr;
};

class QoLensFilter : public QoPostFilterGen {
public:
    void CreateShaders() override;
    QoShaderPair* shaders[2] = {};
};

// Set once the SSAO pass has prepared its depth; cleared when the SSAO
// filter builds its shaders the first time.
extern uint8_t QoSSAOPrepared;

void QoPostFilterResetForTests();
