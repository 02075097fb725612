// The override texture of model draws: while one is set, a model shows it in
// place of its own first-layer textures.
//
// A model draw only records commands; the render thread sets its materials
// up a frame later, long after the override was cleared. So the override
// goes with the recorded draws: while it is set, each material an instance
// draw records (qoscenedraw.cpp) is replaced by a substitute, a copy of the
// material made for the frame being built whose first-layer texture is the
// override, and the draw goes into the substitute's list. The render thread
// sets up the substitute as it would any material; nothing it reads changes
// while it draws: a substitute recorded in a frame is not rewritten before
// the frame after next (the render thread replays a frame while the next one
// is built, as for released materials, qomtl.h).
//
// Main thread only.
#pragma once

#include <cstdint>

struct QoMaterial;
struct QoTexture;

// Substitutes kept at most; further materials of a frame draw as they are.
constexpr int32_t kQoTexOverrideSubstitutes = 32;

// The override for the model draws until it is cleared (null). A texture
// that is not in the texture table changes nothing (there is no handle a
// material could name it by).
void QoRndrSetOverrideTexture(const QoTexture* texture);
// The texture set, null when none.
const QoTexture* QoRndrOverrideTexture();

// What a draw records in place of the material: the material itself while
// no override is set (and for null), else the material's substitute for this
// frame (the same one for each draw of the material and texture in the
// frame), or the material itself when every substitute is taken. The
// substitute has the material's settings, its group and lighting, and the
// override's handle as its own texture (and as its first layer's and its
// override texture where the material has them).
QoMaterial* QoTexOverrideMaterial(QoMaterial* material);

// Substitutes made so far (for the tests and the debug display).
int32_t QoTexOverrideSubstituteCount();

// The substitutes forgotten and no override set: the material system is
// shut down, and the substitutes went with it.
void QoTexOverrideForget();
