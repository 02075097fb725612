// The shader-attribute block of a material: which generated shader it is drawn
// with. The block's feature bits (eight bytes, bits 0 to 63) and vertex bits
// (four bytes, bits 0 to 31), its texture ids and uv-set selectors decide the
// defines under which the uber-shader is expanded (qoshaderbuilder.h); the
// material owns the block (davade/qo3d/qomtl.h).
//
// Bit n of the feature bits is bit n % 8 of feature byte n / 8; the same for
// the vertex bits. The names below say what the generator makes of a bit.
//
// The predicates the generator consumes but does not define itself, and the
// bits they test (they depend on the block alone):
//
//   predicate                 holds when
//   anisotropic               feature bit 17
//   anisotropic flip          feature bit 23
//   Phong                     feature bit 3 (Phong specular)
//   BRDF                      feature bit 30 (the lacquered-surface BRDF)
//   diffuse environment       feature bit 19
//   Fresnel needed            feature bit 2
//   second specular needed    feature bit 20 (second reflectivity map)
//   layer n alpha (n = 1..3)  vertex bit 8 + n (the layer's vertex alpha)
#pragma once

#include <cstdint>

// Pass flags of a shader request.
enum : int32_t {
    SHADER_PASS_SHADOW = 0x01,
    SHADER_PASS_DUAL_PARABOLOID = 0x02,
    SHADER_PASS_SHADOWMAP = 0x04,
    SHADER_PASS_CUBE = 0x08,
    SHADER_PASS_DEFERRED = 0x10,
    SHADER_PASS_MOTION_BLUR = 0x20,
    SHADER_PASS_LOW_COST = 0x40,
    SHADER_PASS_FORWARD_LIGHTS = 0x80,
};

// Feature bits.
enum : int32_t {
    kQoFeatNormalMap = 0,
    kQoFeatParallaxMap = 1,
    kQoFeatFresnel = 2,
    kQoFeatPhong = 3,
    kQoFeatSpecular = 4,
    kQoFeatCubeEnvMap = 5,
    kQoFeatLayer1 = 6,  // 7, 8: layers 2 and 3
    kQoFeatWater = 9,
    kQoFeatRefraction = 10,
    kQoFeatDoubleRangeNormal1 = 11,
    kQoFeatUnlit = 12,
    kQoFeatVtfDisplacement = 13,
    kQoFeatVtfNormalMap = 14,
    kQoFeatShineMap = 15,
    kQoFeatGlow = 16,
    kQoFeatAnisotropic = 17,
    kQoFeatCarPaint = 18,
    kQoFeatDiffuseEnv = 19,
    kQoFeatReflectivity2 = 20,
    kQoFeatDapple = 21,
    kQoFeatPlantWind = 22,
    kQoFeatAnisotropicFlip = 23,
    kQoFeatLightmapped = 26,
    kQoFeatFractalDetail = 28,
    kQoFeatGlass = 29,
    kQoFeatZubo = 30,
    kQoFeatWaterType = 31,
    kQoFeatPlant2 = 32,
    kQoFeatDoubleRangeNormal2 = 33,
    kQoFeatSmoothLightmap = 34,
    kQoFeatDiffuseEnvSpecular = 35,
    kQoFeatDiffuseEnvFresnel = 36,
    kQoFeatIndependentSpecular = 37,
    kQoFeatAmbientModulation = 38,
    kQoFeatFractalBump = 39,
    kQoFeatNoShadowReceive = 40,
    kQoFeatFresnelEdgeAlpha = 41,
    kQoFeatFresnelCentreAlpha = 42,
    kQoFeatSwizzledNormals = 43,
    kQoFeatFresnelFinAlpha = 44,
    kQoFeatVertexLitLightmap = 48,
    kQoFeatFlippedParallax = 49,
    kQoFeatLightmapUv1 = 50,  // 50 and 51: the lightmap's uv source
    kQoFeatLightmapUv2 = 51,
    kQoFeatHdrAlphaDiffuse = 54,
    kQoFeatHdrAlphaEnvMap = 55,
    kQoFeatSkinWeights1 = 56,  // 56 and 57: the skinning weight count code
    kQoFeatSkinWeights2 = 57,
    kQoFeatSelfShadowNormal = 59,
    kQoFeatPlanarFog = 60,
    kQoFeatSkinLighting = 61,
    kQoFeatEmissive = 62,
};

// Vertex bits.
enum : int32_t {
    kQoVtxNormalData0 = 2,  // 2 or 3: the deferred normal target gets real data
    kQoVtxNormalData1 = 3,
    kQoVtxLayer0Colour = 8,
    kQoVtxLayer1Alpha = 9,  // 10, 11: layers 2 and 3
    kQoVtxSkinned0 = 16,    // 16 or 17: skinned
    kQoVtxSkinned1 = 17,
    kQoVtxRaw = 18,
    kQoVtxGroups = 19,
    kQoVtxBlendShape = 22,
    kQoVtxWaterAmplitude = 24,
    kQoVtxPlant = 25,
    kQoVtxFastBlend = 28,
};

constexpr int32_t kQoShaderLayers = 4;
constexpr uint8_t kQoCombineNone = 255;

struct QoShaderAttr {
    uint32_t version;                       // 2 from QoShaderAttrInit; 0 and 1 are older layouts
    int32_t layerTexture[kQoShaderLayers];  // diffuse texture ids, 0 none
    int32_t reflectivityTexture;            // the second reflectivity map
    int32_t surfaceTexture;                 // the normal or parallax map
    // Combine modes of layers 1 to 3: 0 disable, 1 over, 2 add, 3 subtract,
    // 4 multiply, 255 none.
    uint8_t layerCombine[3];
    int32_t specularTexture;
    float fresnelFactor;
    // uv-set numbers 1 to 7 (n means source uv set n - 1).
    uint8_t lightmapUvSet;
    uint8_t surfaceUvSet;
    uint8_t specularUvSet;
    uint8_t layer1UvSet;
    uint8_t layer2UvSet;
    uint8_t layer3UvSet;
    uint8_t vertexFetchUvSet;
    uint8_t vertexBytes[4];
    uint8_t shadowLayerAlpha;  // layer 0's alpha matters in shadow passes
    uint8_t featureBytes[8];
    int32_t texAnimFrames;  // both positive: layer 0 is animated by a map
    int32_t texAnimCurves;
    uint8_t forwardDirectional;
    uint8_t forwardPoint;
    uint8_t forwardExtra;  // enters the key only
    float layerAmount[kQoShaderLayers];
};

inline bool QoShaderAttrFeature(const QoShaderAttr* a, int32_t bit) {
    return bit >= 0 && bit < 64 && ((a->featureBytes[bit >> 3] >> (bit & 7)) & 1);
}
inline bool QoShaderAttrVertex(const QoShaderAttr* a, int32_t bit) {
    return bit >= 0 && bit < 32 && ((a->vertexBytes[bit >> 3] >> (bit & 7)) & 1);
}
void QoShaderAttrSetFeature(QoShaderAttr* a, int32_t bit, bool on);
void QoShaderAttrSetVertex(QoShaderAttr* a, int32_t bit, bool on);
inline bool QoShaderAttrSkinned(const QoShaderAttr* a) {
    return QoShaderAttrVertex(a, kQoVtxSkinned0) || QoShaderAttrVertex(a, kQoVtxSkinned1);
}

// Clears the block, then version 2, both forward bytes 1, the further byte 0.
void QoShaderAttrInit(QoShaderAttr* a);
// The layer's amount clamped to [0, 1]; a layer above 3 (or below 0) changes
// nothing.
void QoShaderAttrSetLayerAmount(QoShaderAttr* a, int32_t layer, float value);

// The predicates of the table above.
enum QoShaderPredicate : int32_t {
    kQoPredAnisotropic,
    kQoPredAnisotropicFlip,
    kQoPredPhong,
    kQoPredBrdf,
    kQoPredDiffuseEnv,
    kQoPredFresnel,
    kQoPredSecondSpecular,
    kQoPredLayer1Alpha,  // 2 and 3 follow
    kQoPredLayer2Alpha,
    kQoPredLayer3Alpha,
    kQoPredCount
};
bool QoShaderAttrPredicate(const QoShaderAttr* a, int32_t predicate);
