// The render side of the frame end's hand-over: objects whose release waits
// one frame (two lists used alternately), the upload of the frame's shared
// vertex and index data, and the 256 device-object slots whose release
// counts down over frames.
//
// Objects deferred while frame N is built are released at the hand-over of
// frame N + 1, once the render thread has finished drawing frame N.
#pragma once

#include <cstdint>

namespace plat::gfx {
class Resource;
}  // namespace plat::gfx

// An object whose release is deferred. `release` runs its release step and
// answers whether the completion callback is wanted; `destroy` frees the
// record (it may be null when the record is not freed); the callback runs
// after both with its argument. The list link belongs to the lists.
struct QoDeferredObject {
    bool (*release)(QoDeferredObject* object);
    void (*destroy)(QoDeferredObject* object);
    void (*completion)(void* argument);
    void* argument;
    QoDeferredObject* next;
};

// The list objects are deferred into this frame (0 or 1).
extern int32_t QoDeferredListCurrent;
// Adds the object to the current list; null does nothing.
void QoDeferredObjectAdd(QoDeferredObject* object);
// Objects waiting in a list.
int32_t QoDeferredListCount(int32_t list);

// The deferred-release slots: state 0 pending, -1 free; a pending slot's
// countdown falls by one per frame and at 0 both objects are released.
constexpr int32_t kQoDeferredReleaseSlots = 256;
struct QoDeferredReleaseSlot {
    int16_t state;
    int16_t countdown;
    plat::gfx::Resource* objects[2];
    uint32_t word;
};
extern QoDeferredReleaseSlot QoDeferredReleaseSlots[kQoDeferredReleaseSlots];
// Lock-table index of the slots' lock (0: none until QoDeferredReleaseStartUp).
extern int32_t QoDeferredReleaseLock;
// Makes the slots' lock (once) and marks every slot free.
void QoDeferredReleaseStartUp();
// Under the lock: the first free slot made pending with the objects (either
// may be null) and the countdown; its index, or -1 when every slot is taken
// (the objects are then released at once) or the countdown is below 1
// (released at once too).
int32_t QoDeferredReleaseAdd(plat::gfx::Resource* first, plat::gfx::Resource* second,
                             int32_t frames);
// Under the lock: each pending slot's countdown lowered; one reaching 0
// releases both objects and becomes free.
void QoDeferredRelease();

// The engine's hand-over step of the frame end: the current deferred list
// switched and the list filled in the frame before released, the frame's
// shared buffers uploaded (QoRndrSharedBuffersFlush), then QoDeferredRelease;
// last the active wind map advanced by the frame time (QoWindMapUpdate).
void QoFrameHandOver();

// Both lists emptied without releasing, every slot free (objects not
// released), current list 0.
void QoFrameHandOverResetForTests();
