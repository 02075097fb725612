// Texture-coordinate animation of materials: per layer a U and a V value,
// scrolling (wrapped to 0 .. 1), a sine or a cosine of the running time,
// written once a frame into the material's layer offsets (layerUvOffset).
//
// Only the members of material groups flagged animated are visited; a group
// is flagged when a member gets a scrolling, sine or cosine layer. The
// animation state is guarded by the texture lock (QoTextureLock).
#pragma once

#include <cstdint>

struct QoMaterial;
struct QoMtlUvAnim;

// Layer value types.
enum : uint8_t {
    kQoMtlUvFrozen = 1,
    kQoMtlUvScroll = 2,
    kQoMtlUvSine = 3,
    kQoMtlUvCosine = 4,
};

// Bit n stops the animation of the materials whose layer group is n.
extern uint32_t QoRndrFrozenGroupMask;
// The frame times added up since start, in seconds.
extern float QoMtlAnimTime;

// Gives the material's layer (0 to 3) the animation (null: none, the layer
// empty) and, when the layer is in use with a U or V type of 2 to 4, flags
// the material's group animated. False for another layer or a null
// material.
bool QoMtlSetUvAnim(QoMaterial* material, int32_t layer, const QoMtlUvAnim* anim);

// The frame's step (the system tick runs it with the frame time): the time
// advances by dt; then, under the texture lock, every member of an animated
// group whose layer group is not frozen and whose static bytes are both
// other than 1 has each layer in use whose U and V types both differ from 1
// given its values: type 2 offset + speed x dt less its floor; type 3
// amplitude x sin and type 4 amplitude x cos of speed x time turns (x 65536
// truncated to a 16-bit angle); any other type 0.
void QoMtlAnimUpdate(float dt);

// Time 0, nothing frozen.
void QoMtlAnimResetForTests();
