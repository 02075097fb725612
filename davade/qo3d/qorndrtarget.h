// Temporary render targets of the screen's size, taken for one pass and given
// back, in a small registry of slots whose device objects the device reset
// releases. Until the renderer's target pool exists every target is a plain
// A8R8G8B8 colour texture of the current screen size.
#pragma once

#include <cstdint>

namespace plat::gfx {
class Surface;
}  // namespace plat::gfx

struct QoTexture;

constexpr int32_t kQoRndrTargetSlots = 8;

// A render target: its texture record, the surface drawn into (level 0) and
// its size; `slot` is its place in the registry.
struct QoRenderTarget {
    QoTexture* texture;
    plat::gfx::Surface* surface;
    int32_t width;
    int32_t height;
    int32_t slot;
};

// A free slot with a new screen-size colour target, made under the device
// lock; null without a device or a screen size, with every slot taken, or
// when the device refuses the texture.
QoRenderTarget* QoRndrTargetAcquire();
// Releases the target's device objects and frees its slot; null, or a record
// that is not a slot's, does nothing.
void QoRndrTargetRelease(QoRenderTarget* target);
// The same for a slot's texture record; any other record does nothing.
void QoRndrTargetFree(QoTexture* texture);
// Releases every target in the registry (before a device reset).
void QoRndrTargetReleaseAll();
// Clears every target in use to colour 0.
void QoRndrTargetClearAll();
// The slots in use.
int32_t QoRndrTargetsInUse();

void QoRndrTargetResetForTests();
