// A material's render states on the device: blend and depth modes, the
// state a material applies (depth, alpha test, blend, cull), its colour-write
// masks and stencil, the per-draw fade, mirrored drawing, the environment
// rotation, the lightmap binding, the fog state, and the sampler states of a
// texture stage with the layer sampling constants.
//
// Every state goes through the device layer's caches (qod3dapi.h). Render
// thread (and the main thread under the device lock at start-up).
#pragma once

#include <cstdint>

struct QoMaterial;
struct QoFogRecord;
struct QoSamplerDesc;

// Blend modes 0 and 15 off, 1 alpha, 2 additive, 3 subtractive, 10 alpha with
// the alpha test (always applied; reference min(2 x reference, 255), at least
// 0), 17 maximum; others change nothing. In target state 4 (the back buffer)
// modes 2 and 3 take source factor zero and mode 3 adds. With caching on a
// mode already in force (QoD3DStateCache.blendMode) does nothing but for 10.
void QoRndrSetBlendMode(int32_t mode, int32_t reference);
// Depth modes 0 test and write, 1 test only, 2 write always passing, 3 off.
void QoRndrSetDepthMode(int32_t mode);
extern int32_t QoRndrDepthModeInForce;

// The renderer's pass state (5: colour writes off in a depth-only pass with
// a colour target) and the colour target bound in pass state 5.
extern int32_t QoRndrPassState;
extern uint8_t QoRndrPassStateColourTarget;
// The global alpha scale of the alpha test while colour writes are off.
extern float QoRndrAlphaScale;
// Lightmaps switched off.
extern uint8_t QoRndrLightmapsOff;

void QoMtlApplyState(const QoMaterial* material);
void QoMtlApplyTargetMasks(const QoMaterial* material);

struct QoMtlFadeRecord {
    float fade;
    float tint[4];  // r, g, b, alpha
};
// The fade of the draw that follows; updates the record's tint alpha.
void QoMtlApplyFade(QoMtlFadeRecord* record);
void QoMtlSetMirrored(bool mirrored);
void QoMtlApplyEnvRotation();
// The environment rotation of the material as three rows of four floats
// (the last column and the fourth row 0): the view's rotation, turned by the
// material's three angles (degrees) when any is non-zero.
void QoMtlEnvRotationRows(const QoMaterial* material, float rows[16]);
void QoMtlApplyLightmap();

// ---------------------------------------------------------------------------
// Fog

struct QoRndrFogState {
    uint32_t colour;  // ABGR as the device takes it, alpha dropped
    uint8_t colourInForce;
    uint8_t black;
    float start, end;
    float density;
    int32_t mode;
    float factor;  // the current fog factor scaling the record's colour
};
extern QoRndrFogState QoRndrFog;

void QoRndrSetFogColour(uint32_t colour);
void QoRndrFogBlack();
void QoRndrFogRestore();
void QoRndrSetFogDistances(float start, float end);
void QoRndrSetFogDensity(float density);
int32_t QoRndrFogSetEnable(int32_t on);
// colour ARGB; the mode's top byte is the fog mode; the density word's bits
// are the density.
void QoRndrSetFog(float start, float end, uint32_t colour, uint32_t mode, uint32_t density);
// Applies a fog record: below shader level 3 the device's fog enable and
// colour, at higher levels "fog_color" (zero for black) and "fog_params".
void QoRndrApplyFog(bool black, bool black2, const QoFogRecord* record);

// ---------------------------------------------------------------------------
// Sampler states

// The render settings' two anisotropy levels.
extern int32_t QoRndrAnisotropy[2];

void QoRndrSetSamplerAddress(uint32_t sampler, int32_t modeU, int32_t modeV);
void QoRndrSetSamplerFilter(uint32_t sampler, const QoMaterial* material);
void QoRndrSetSamplerAnisotropy(uint32_t sampler, int32_t textureKind, float bias);
uint32_t QoRndrMinFilterBest();
uint32_t QoRndrMagFilterBest();
// A bias clamped to 0 .. 15.96875, as the float bits a sampler state takes.
uint32_t QoLodBiasBits(float bias);
// The two values of pixel registers 200 and 201 for a motion mode.
void QoMtlLayerSamplingConstants(int32_t mode, const QoMaterial* material, float a[4], float b[4]);

void QoMtlStateResetForTests();
