// The occluder display: the occluders of an occluder list drawn as filled
// quads, each in a colour of its own.
#pragma once

#include <cstdint>

struct QoMaterial;
struct QoOccluderList;

// The display's state: four materials, [form][switch] with form 0 the
// screen-space and 1 the world-space form (made on first use: unlit, blended,
// both faces; switch 1 half see-through and in front of everything, switch 0
// opaque and depth-tested), and the colour generator, which carries on from
// one display to the next.
struct QoOccluderDisplayState {
    QoMaterial* materials[2][2];
    uint32_t colourSeed;
};
extern QoOccluderDisplayState QoOccluderDisplay;

// Draws the list's occluders with the material of the form and the switch (0
// or 1). A prepared list is drawn in clip space from the projected corners of
// its visible occluders front to back (entries of `order` that are -1, name
// no submitted occluder or have a corner behind the eye are skipped);
// otherwise every submitted occluder is drawn at its world corners. Each
// occluder drawn takes the generator's next colour, made opaque. A null list
// draws nothing.
void QoOccluderListDraw(const QoOccluderList* list, int32_t which);

// No materials, the generator at its start.
void QoOccluderDisplayResetForTests();
