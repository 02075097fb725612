// The material set-up of the render thread: command 128 of the normal
// handler table (QoRndrCmdSetMaterial) chooses the shader program for the
// material and the pass, binds its textures with their sampler states,
// uploads its constants when they differ from the last upload, applies its
// fixed render states and decides whether the draws that follow are drawn.
//
// Also here: the per-material constants of a generated shader
// (QoShaderUploadMaterialConstants) with their override table, the motion
// constant, and the table of built-in shader pairs the set-up binds. A slot
// of the table that holds no pair draws nothing: binding it sets the skip
// flag. The table is filled by QoRndrCreateBuiltinShaders (qorndrbuiltin.h),
// slot n holding pair n; slot kQoBuiltinFallback is the uniform-colour pair.
#pragma once

#include <cstdint>

#include "davade/shaderBuilder/qoshaderconst.h"

namespace plat::gfx {
class VertexShader;
class PixelShader;
}  // namespace plat::gfx

struct QoMaterial;
struct QoShaderObjectPC;
struct QoTexture;

// ---------------------------------------------------------------------------
// Built-in shader pairs

constexpr int32_t kQoBuiltinShaderSlots = 64;

// Which pair serves which material path, by what the path binds and uploads
// and what the pair's programs read:
//   texture-layer view (motion modes 3-6)  #1: the pixel program reads c200,
//       the vertex program c200 and c201 (`texSize`, `LODParam`).
//   kind 176                               #2, #3 by feature bit 3.
//   plain built-in                         #4, #6, #7; #5, #8, #9 with feature
//       bit 3 (the first of each set without a feature, the second lit for
//       feature bit 2, the third lit with `layer2_sampler` for the extra map).
//   depth effect (kind 175)                #10, #11, #12; #13, #14, #15 with
//       feature bit 3: texture s0 and the depth source s1 (level 6 only; of the
//       first set none reads the extra map on s2).
//   screen texture (kind 151)              #16: s0 and s1.
//   video (kind 168)                       #17 with a render list, #18 without:
//       s0, and at level 6 s1 and s2.
//   depth shaders of a family, and the depth table's eight depth-pass
//       shaders: kQoBuiltinDepthSlots, #24, #26, #27, #28 untextured (no
//       sampler), #25, #29, #30, #31 textured (s0 and `uvOffset01`).
//   fallback and motion (modes 1, 2)       #38: `uniformColor`, c31 below
//       level 6 and c133 at level 6.
enum : int32_t {
    kQoBuiltinLayerView = 1,
    kQoBuiltinKind176 = 2,
    kQoBuiltinPlain = 4,
    kQoBuiltinScreenTexture = 16,
    kQoBuiltinVideo = 17,
    kQoBuiltinFallback = 38,
    kQoBuiltinMotion = 38,
};
// [feature bit 3][which of three]
inline constexpr int32_t kQoBuiltinPlainSlots[2][3] = {{4, 6, 7}, {5, 8, 9}};
inline constexpr int32_t kQoBuiltinDepthEffectSlots[2][3] = {{10, 11, 12}, {13, 14, 15}};
// [textured][which of four]
inline constexpr int32_t kQoBuiltinDepthSlots[2][4] = {{24, 26, 27, 28}, {25, 29, 30, 31}};

struct QoBuiltinShaderPair {
    plat::gfx::VertexShader* vertex;
    plat::gfx::PixelShader* pixel;
};
extern QoBuiltinShaderPair QoBuiltinShaders[kQoBuiltinShaderSlots];

// Empties the table and makes the built-in pairs, declarations and textures
// (QoRndrCreateBuiltinShaders); false, reported, when the fallback pair could
// not be made.
bool QoBuiltinShadersCreate();
// Empties the table, releases the built-in declarations and textures and
// the pair cache (whose shaders the table names).
void QoBuiltinShadersRelease();
// Binds a slot's pair; false (nothing bound) for an empty slot.
bool QoBuiltinShaderBind(int32_t slot);

// ---------------------------------------------------------------------------
// The set-up

// What the set-up last uploaded. A value is trusted only while no other step
// can have written its registers since: the per-material constants of a
// generated shader clear `extrasKnown`.
struct QoRndrMaterialState {
    uint8_t extrasKnown;     // bit 0: the first extra colour, bit 1: the second
    uint32_t lastStamps[2];  // of the two extra colours
    uint32_t lastParamStamp;
    float lastParam;
    int32_t lastAdditive;  // -1 before the first material
};
extern QoRndrMaterialState QoRndrMaterial;

// The renderer's motion mode (0 none; 1, 2 motion; 3 to 6 views of texture layers 0 to 3)
// and the two global motion-blur amounts.
extern int32_t QoRndrMotionMode;
extern float QoRndrMotionBlurAmounts[2];
// Set while a deferred light's shadow is rendered.
extern uint8_t QoRndrDeferredShadowPass;
// The renderer's global texture of stage 1 for kind 151.
extern QoTexture* QoRndrScreenTexture2;
// A constant block waiting to be uploaded as constant 72 (16 floats), or null.
extern const float* QoRndrPendingConstBlock;

void QoRndrCmdSetMaterial(QoMaterial* material);
// Binds the depth-effect source (the scene's depth texture) on stage 1.
void QoRndrBindDepthEffectSource();

// Fills every parameter of the generated shader object from the material;
// returns the last device result.
int32_t QoShaderUploadMaterialConstants(QoShaderObjectPC* object, const QoMaterial* material);
// The same under the other name of the operation.
int32_t QoShaderSetMaterialParams(QoShaderObjectPC* object, const QoMaterial* material);

// The engine switch of "SEMANTIC_ZUBO_PARAMS" (off): on, the constant is
// (1000, 1000, 0, 0), off (0, 0.5, 0.3, 1).
extern uint8_t QoRndrZuboParamsOn;
// The global textures the generated shaders' texture constants bind when
// set (null: none bound, counted as missing): the permutation texture and
// its gradient, the back-buffer copy, and the stencil and colour render
// targets.
struct QoRndrShaderTextureSet {
    QoTexture* perm;
    QoTexture* permGradient;
    QoTexture* backBufferCopy;
    QoTexture* stencilTarget;
    QoTexture* colourTarget;
};
extern QoRndrShaderTextureSet QoRndrShaderTextures;

// The override table: an entry whose flag is set replaces the value of its
// kind (as plain floats, a vector array or a matrix by the constant's class).
struct QoShaderOverride {
    int32_t set;
    float values[217];  // 868 bytes
};
extern QoShaderOverride QoShaderOverrides[kQoShaderConstCount];
// Materials without a texture for a texture parameter, per texture kind.
extern uint32_t QoShaderMissingTextures[kQoShaderConstCount];

// The one-register motion constant of a material.
void QoMotionConstant(int32_t mode, float amount, float out[4]);

void QoMtlSetupResetForTests();
