// The render-state presets the passes select by mode number (pass, cull and
// stencil; blend and depth are in davade/qo3d/qomtlstate.h), the shader
// constant uploads of the passes, the fog record, the scoped lock record and
// the performance-counter timer.
//
// Every preset sends the states of its row in the order cull, alpha test,
// alpha blend, depth, stencil, each through the device layer's render-state
// cache (qod3dapi.h): with caching on a preset costs only the calls for the
// states that differ; a state left unchanged by the row is not sent. A mode
// without a row does nothing.
//
// Render thread with the device lock held (the lock record also serves code
// on other threads that takes an engine lock for a scope).
#pragma once

#include <cstdint>

struct QoAllocator;
struct QoFogRecord;
struct QoMtx;

// Pass presets 0 to 4, used at the start of a full-screen pass:
//   mode  cull  alpha test  blend  depth test  depth write  depth function  stencil
//   0     none  off         off    off         -            -               off
//   1     none  off         off    on          on           always          -
//   2     none  off         off    on          off          less-or-equal   -
//   3     -     -           -      -           -            -               -
//   4     none  on          on     on          -            less-or-equal   -
void QoRndrSetPassMode(int32_t mode);
// Cull presets: 0 counter-clockwise faces, 1 clockwise faces, 2 none.
void QoRndrSetCullMode(int32_t mode);
// Stencil presets 0 to 7 (two-sided stencil off unless said):
//   0 stencil off;
//   1 function always, depth fail decrement, pass keep, 255/255/255, two-sided
//     with the back face's function always, depth fail increment, pass keep;
//   2 cull clockwise, depth test off, equal, keep/keep/keep, 1/255/255;
//   3 not-equal, fail keep, depth fail invert, pass keep, 0/0/0, two-sided
//     with the same for the back face;
//   4 cull clockwise, not-equal, keep/invert/keep, reference kept, 0/0;
//   5 cull counter-clockwise, as 4;
//   6 cull clockwise, depth test off, not-equal, keep/keep/replace, reference
//     kept, 0/0;
//   7 depth test off, equal, zero/keep/zero, reference kept, 255/255.
// (reference/read mask/write mask; fail/depth fail/pass.)
void QoRndrSetStencilMode(int32_t mode);

// ---------------------------------------------------------------------------
// Shader constants

// The world matrix (constant 18) and the previous world matrix (constant 138)
// as sixteen floats each.
void QoRndrSetWorldConstant(const float* matrix);
void QoRndrSetPrevWorldConstant(const float* matrix);
// The tint (constant 57, four floats); its first three values and its fourth
// are kept as the renderer's tint colour and tint alpha.
void QoRndrSetTintConstant(const float* tint);
extern float QoRndrTintColour[3];
extern float QoRndrTintAlpha;
// Vertex and pixel registers from `count` floats: (count + 3) / 4 registers
// from `reg` on, the last one filled up with zeros (nothing is read past the
// floats given). Nothing for a count of 0 or less.
void QoRndrSetVSConstants(uint32_t reg, const float* floats, int32_t count);
void QoRndrSetPSConstants(uint32_t reg, const float* floats, int32_t count);

// The fog record: a record equal to the one set last, or any record while
// the fog override is on, changes nothing; otherwise it is kept and the fog
// constants are built from it. The override (0 off) builds them again, black
// while it is on, when it changes.
void QoRndrSetFogRecord(const QoFogRecord* record);
void QoRndrSetFogOverride(int32_t value);

// ---------------------------------------------------------------------------
// Scoped lock record

// A lock of the engine lock table held for a scope. Index 0 names no lock:
// it is never entered or left.
struct QoScopedLock {
    uint8_t held;
    int32_t index;
    uint8_t flag;
};
// Stores the index and flag, enters the lock (index not 0) and marks the
// record held.
void QoScopedLockEnter(QoScopedLock* lock, int32_t index, uint8_t flag);
// Leaves the lock (index above 0) and clears the held byte.
void QoScopedLockLeave(QoScopedLock* lock);
// Enters the stored lock again.
void QoScopedLockReenter(QoScopedLock* lock);
// When held: leaves the lock (index above 0), clears the held byte and
// returns the index; else 0.
int32_t QoScopedLockReleaseIfHeld(QoScopedLock* lock);

// ---------------------------------------------------------------------------
// Timer

// The start reading (two words), the 64-bit accumulator it adds to or stores
// in, and the last result in milliseconds.
struct QoRndrTimer {
    uint32_t startLow;
    uint32_t startHigh;
    uint64_t* accumulator;
    float last;
};
void QoRndrTimerStart(QoRndrTimer* timer);
// The counts since the start (64-bit, the low words' borrow taken from the
// high words) added to the accumulator with `accumulate`, else stored in it;
// the accumulator as milliseconds becomes the last result and is returned.
// Without an accumulator the elapsed counts alone are converted.
float QoRndrTimerStop(QoRndrTimer* timer, int32_t accumulate);

// ---------------------------------------------------------------------------
// Pooled resource pairs

// Two resource slots, each a block and its two size words; the mode byte
// says which one is in use (the second when set).
struct QoPooledResourceSlot {
    void* resource;
    uint32_t sizes[2];
};
struct QoPooledResourcePair {
    uint8_t mode;
    QoPooledResourceSlot slots[2];
};
// The slot in use goes to the allocator's free callback when the allocator
// works through callbacks (an arena's block, or a null allocator, is only
// forgotten); the slot and its sizes are cleared.
void QoPooledResourcePairRelease(QoPooledResourcePair* pair, const QoAllocator* allocator);

void QoPostStateResetForTests();
