// Materials: creation in the current creation group and the finalising step
// after their settings change.
//
// Creation and finalising are installed by the render device through a hook
// table; without one no material is made. Tests install recording hooks.
#pragma once

#include <cstdint>

#include "davade/shaderBuilder/qoshaderattr.h"

struct QoTexture;

// A stand-in of the material record: the fields its users read so far.
struct QoMaterial {
    // Flag bytes of the settings: the first is the blend byte (bits 0-3 the
    // blend mode, 0 opaque).
    uint8_t flagBytes[3];
    float colourScale;
    QoTexture* texture;

    // What the shader builder reads.
    uint8_t opacityBits;      // three bits; 1 means fully opaque
    uint8_t deferredClass;    // two bits; 0 and 2 allow deferred and depth output
    uint8_t noMrtBlend;       // no blending into the extra render targets
    uint8_t alphaTested;      // the alpha-test flag
    int32_t overrideTexture;  // may stand in for layer 0's texture
    int32_t motionBlurSamples;
    uint8_t previousPosition;   // the previous world position is computed
    uint8_t use2dW;             // 2-D w in the vertex program
    uint8_t perspectiveDivide;  // perspective divide in the vertex program
    uint8_t forcePs20;          // pixel programs of level 2 compile for ps_2_0
    // What the shader manager's simplification reads below level 6: the
    // environment maps the material has (0 or less drops the cube map) and
    // its lightmap textures (any drops it unless the lightmap is smooth).
    int32_t envMapCount;
    int32_t lightmapCount;
    int32_t passFlags;  // the SHADER_PASS_ flags it asks for; 0: deferred
    uint8_t status;     // bit 0 survives QoMtlReset
    QoShaderAttr shaderAttr;
};

// Zeroes every field but status bit 0 and gives the block its defaults
// (QoShaderAttrInit).
void QoMtlReset(QoMaterial* material);
// The pass flags of a material's request: its own, SHADER_PASS_DEFERRED when
// it stores none, without 0x80, 0x10 and 0x04 unless the render set-up's
// switch allows them (QoShaderSetup.passOptions).
int32_t QoMtlShaderPassFlags(const QoMaterial* material);

struct QoMtlHooks {
    QoMaterial* (*createDefault)(int32_t kind);
    QoMaterial* (*update)(QoMaterial* material);
};

// A new material of the kind in the current creation group, or null.
QoMaterial* QoMtlCreateDefault(int32_t kind);
// Finalises a material after its settings changed (sort layer, lighting,
// shader); the material, or null when it cannot be finalised.
QoMaterial* QoMtlUpdate(QoMaterial* material);

// Installs the hook table (copied); null removes it.
void QoMtlSetHooks(const QoMtlHooks* hooks);
