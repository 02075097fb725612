/*
 * Delays the release of render objects by whole frames. Objects with callbacks are linked into one
 * of two lists that swap at each hand-over, while device objects wait in a slot table with a
 * countdown. QoFrameHandOver drives both: it drains the older list, flushes the shared buffers,
 * then runs the slot countdown. The slot table has its own lock; the lists take none.
 */
#include "davade/qo3d/qoframehandover.h"

#include "davade/pc/qoframetime.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qovtxbuffer.h"
#include "davade/qo3d/qowindmap.h"
#include "davade/qocore/qocritsect.h"
#include "platform/gfx/device.h"

constinit int32_t QoDeferredListCurrent = 0;
constinit QoDeferredReleaseSlot QoDeferredReleaseSlots[kQoDeferredReleaseSlots] = {};
constinit int32_t QoDeferredReleaseLock = 0;

namespace {

constinit QoDeferredObject* g_frameHandOverLists[2] = {};
constinit bool g_frameHandOverSlotsReady = false;

// Device objects are released under the device lock.
void FrameHandOverRelease(plat::gfx::Resource* object) {
    if (!object)
        return;
    QoCritSectEnter(QoDeviceLock);
    object->release();
    QoCritSectLeave(QoDeviceLock);
}

// Zeroed slots have state 0, which means pending, so they must be set to -1 before
// QoDeferredReleaseAdd can find a free one.
void FrameHandOverSlotsReady() {
    if (g_frameHandOverSlotsReady)
        return;
    for (QoDeferredReleaseSlot& s : QoDeferredReleaseSlots)
        s = QoDeferredReleaseSlot{-1, 0, {nullptr, nullptr}, 0};
    g_frameHandOverSlotsReady = true;
}

}  // namespace

void QoDeferredObjectAdd(QoDeferredObject* object) {
    if (!object)
        return;
    // The object becomes the new head, so a list is released newest first. It must not already be
    // in a list, as its single link is overwritten.
    QoDeferredObject*& head = g_frameHandOverLists[QoDeferredListCurrent & 1];
    object->next = head;
    head = object;
}

int32_t QoDeferredListCount(int32_t list) {
    int32_t n = 0;
    for (const QoDeferredObject* o = g_frameHandOverLists[list & 1]; o; o = o->next)
        ++n;
    return n;
}

void QoDeferredReleaseStartUp() {
    if (!QoDeferredReleaseLock)
        QoDeferredReleaseLock = QoCritSectCreate("QoDeferredRelease");
    g_frameHandOverSlotsReady = false;
    FrameHandOverSlotsReady();
}

int32_t QoDeferredReleaseAdd(plat::gfx::Resource* first, plat::gfx::Resource* second,
                             int32_t frames) {
    // A countdown above INT16_MAX would not fit the slot's field, so it gets the immediate release
    // below as well.
    if (frames >= 1 && frames <= INT16_MAX) {
        QoCritSectEnter(QoDeferredReleaseLock);
        FrameHandOverSlotsReady();
        for (int32_t i = 0; i < kQoDeferredReleaseSlots; ++i) {
            QoDeferredReleaseSlot& s = QoDeferredReleaseSlots[i];
            if (s.state != -1)
                continue;
            s = QoDeferredReleaseSlot{0, int16_t(frames), {first, second}, 0};
            QoCritSectLeave(QoDeferredReleaseLock);
            return i;
        }
        QoCritSectLeave(QoDeferredReleaseLock);
    }
    FrameHandOverRelease(first);
    FrameHandOverRelease(second);
    return -1;
}

void QoDeferredRelease() {
    QoCritSectEnter(QoDeferredReleaseLock);
    FrameHandOverSlotsReady();
    for (QoDeferredReleaseSlot& s : QoDeferredReleaseSlots) {
        if (s.state != 0)
            continue;
        // A countdown of 2 drops to 1 on the first pass and stays pending; the second pass brings
        // it to 0 and releases.
        if (--s.countdown > 0)
            continue;
        FrameHandOverRelease(s.objects[0]);
        FrameHandOverRelease(s.objects[1]);
        s = QoDeferredReleaseSlot{-1, 0, {nullptr, nullptr}, 0};
    }
    QoCritSectLeave(QoDeferredReleaseLock);
}

void QoFrameHandOver() {
    QoDeferredListCurrent ^= 1;
    QoDeferredObject* o = g_frameHandOverLists[QoDeferredListCurrent];
    // The list is detached before the walk, so an object added by a callback starts a new list and
    // waits two hand-overs.
    g_frameHandOverLists[QoDeferredListCurrent] = nullptr;
    while (o) {
        QoDeferredObject* next = o->next;
        const bool wanted = o->release ? o->release(o) : false;
        // destroy may free the record, so the callback and its argument are copied out first, as
        // next was.
        void (*completion)(void*) = o->completion;
        void* argument = o->argument;
        if (o->destroy)
            o->destroy(o);
        if (wanted && completion)
            completion(argument);
        o = next;
    }
    QoRndrSharedBuffersFlush();
    QoDeferredRelease();
    // The level's wind scrolls on by the frame's time before the next
    // frame's draws and samples.
    QoWindMapUpdate(QoWindMapActive, QoFrameTime);
}

void QoFrameHandOverResetForTests() {
    g_frameHandOverLists[0] = g_frameHandOverLists[1] = nullptr;
    QoDeferredListCurrent = 0;
    g_frameHandOverSlotsReady = false;
    FrameHandOverSlotsReady();
}
