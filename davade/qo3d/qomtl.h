// Materials: creation in the current creation group and the finalising step
// after their settings change.
//
// Creation and finalising are installed by the render device through a hook
// table; without one no material is made. Tests install recording hooks.
#pragma once

#include <cstdint>

struct QoTexture;

struct QoMaterial {
    // Flag bytes of the settings: the first holds the blend flags.
    uint8_t flagBytes[3];
    float colourScale;
    QoTexture* texture;
};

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
