// The debug displays' colours: a palette of 64 opaque engine colour words
// (red in the low byte), entry k & 63 for any k, and the material that the
// overlays draw their panels and boxes with.
#pragma once

#include <cstdint>

struct QoMaterial;

constexpr int32_t kQoDebugPaletteSize = 64;

// Sixteen hues at four brightness levels (full, 80%, 60%, 45%), block by
// block, the hues of neighbouring entries seven apart so that neighbours
// differ.
extern const uint32_t* const QoDebugPalette;  // kQoDebugPaletteSize entries
inline uint32_t QoDebugPaletteColour(int32_t k) { return QoDebugPalette[k & 63]; }

// A material of the debug displays, in the current creation group: no
// texture, unlit, drawn in the vertex colour (a white diffuse), alpha blended
// (blend mode 1) at the alpha, with the depth mode, both faces drawn. Null when
// the material system cannot make one.
QoMaterial* QoDebugMaterialCreate(float alpha, int32_t depthMode);
// The overlays' material: QoDebugMaterialCreate(1, 3) (no depth test), made on
// first use. Null when it cannot be made (the prims then take their default
// material).
QoMaterial* QoDebugOverlayMaterial();

// Forgets the overlay material (the material system's reset frees it).
void QoDebugPaletteResetForTests();
