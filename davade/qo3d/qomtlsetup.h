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
enum : int32_t {
    kQoBuiltinScreenTexture = 1,  // kind 151
    kQoBuiltinKind176 = 2,        // 2 and 3 by feature bit 3
    kQoBuiltinDepthEffect = 4,    // 4 to 6, and 7 to 9 with feature bit 3
    kQoBuiltinPlain = 10,         // 10 to 12, and 13 to 15 with feature bit 3
    kQoBuiltinDepthFamily = 16,   // 16 to 19 textured (special, families 1-3, family 4, default)
    kQoBuiltinDepthFamilyUntextured = 20,  // 20 to 23
    kQoBuiltinVideo = 24,                  // 24 with a render list, 25 without
    kQoBuiltinMotion = 26,
    kQoBuiltinVelocity = 27,
    kQoBuiltinDepthPass = 28,  // 28 to 35: the eight depth-pass shaders of the depth table
    kQoBuiltinFallback = 38,
};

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

struct QoRndrMaterialState {
    uint8_t lastColour[16];  // the colour last uploaded, compared bytewise
    uint8_t lastColourKnown;
    uint32_t lastStamps[2];  // of the two extra colours
    uint32_t lastParamStamp;
    float lastParam;
    int32_t lastAdditive;  // -1 before the first material
};
extern QoRndrMaterialState QoRndrMaterial;

// The renderer's motion mode (0 none; 1, 2 motion; 3 to 6 velocity layers)
// and the two global motion-blur amounts.
extern int32_t QoRndrMotionMode;
extern float QoRndrMotionBlurAmounts[2];
// Set while a deferred light's shadow is rendered.
extern uint8_t QoRndrDeferredShadowPass;
// The depth-effects feature flag (on by default; the settings' SoftParticles
// is the soft-particle switch).
extern uint8_t QoRndrDepthEffects;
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
