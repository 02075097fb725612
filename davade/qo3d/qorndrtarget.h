// Temporary render targets of the screen's size, taken for one pass and given
// back: each is a record of the render-target pool (qotexpool.h) with its
// level-0 surface, kept in a registry slot of the same number.
#pragma once

#include <cstdint>

namespace plat::gfx {
class Surface;
}  // namespace plat::gfx

struct QoTexture;

constexpr int32_t kQoRndrTargetSlots = 64;  // one per pool record

// A render target: its texture record, the surface drawn into (level 0) and
// its size; `slot` is its place in the registry.
struct QoRenderTarget {
    QoTexture* texture;
    plat::gfx::Surface* surface;
    int32_t width;
    int32_t height;
    int32_t slot;
};

// A pool record made a screen-size A8R8G8B8 colour target; null without a
// device or a screen size, with the pool full, or when the device refuses
// the texture.
QoRenderTarget* QoRndrTargetAcquire();
// Releases the target's surface, frees its pool record and clears its
// registry slot; returns the slot's number. Null, or a record that is not a
// held slot's, does nothing and returns -1.
int32_t QoRndrTargetRelease(QoRenderTarget* target);
// Every temporary target released (before a device reset).
void QoRndrTargetReleaseAcquired();
// The pool calls this as it frees (wholeSlot) or releases a record: the
// registry slot of the same number releases its surface and, when the whole
// slot goes, forgets the target.
void QoRndrTargetDropSurface(int32_t slot, bool wholeSlot);
// Clears every 2-D colour target of the pool to colour 0.
void QoRndrTargetClearAll();
// The temporary targets held.
int32_t QoRndrTargetsInUse();

// Every temporary target and pool record released and free.
void QoRndrTargetResetForTests();
