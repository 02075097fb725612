// The texture manager's lists and the texture device helpers that go with
// them.
//
// The manager (QoTexMgr, one record; the texture system fills it and owns
// its arrays) keeps the registered textures by slot with an in-use byte and
// a sort key per slot, the pending list of released textures (room for as
// many as there are slots), a list of textures to re-register, and the
// material slot records, which take texture slots in key order. Releasing a
// texture from game code only queues it (QoTexRelease); the draw-pass
// builder flushes the lists on the main thread before each pass
// (QoTexFlushPending).
//
// Every change to the lists is made under the texture lock (QoTextureLock)
// and every device call under the device lock (QoDeviceLock); nothing here
// holds both at once.
#pragma once

#include <cstdint>

struct QoTexture;

// A registered texture's registration record: its second word receives the
// texture's slot at each flush.
struct QoTexRegistration {
    void* entry;  // the texture system's
    int32_t slot;
};

// A material slot record (36 bytes): ordered by its first field, it takes
// the slot of the texture in the same place of the key order.
struct QoTexMtlSlot {
    int32_t key;
    uint16_t useCount;  // 0: the record takes no slot
    uint16_t slot;
    uint32_t words[7];  // the texture system's
};
static_assert(sizeof(QoTexMtlSlot) == 36);

struct QoTexManager {
    QoTexture** registered;  // by slot
    int32_t capacity;        // slots in registered, inUse, keys and pending
    uint8_t* inUse;
    uint32_t* keys;
    QoTexture** pending;
    int32_t pendingCount;
    QoTexture** reregister;
    int32_t reregisterCount;
    QoTexMtlSlot* mtlSlots;
    int32_t mtlSlotCount;
};
extern QoTexManager QoTexMgr;

constexpr int32_t kQoTexAssignPairs = 512;
constexpr int32_t kQoTexAssignRecords = 1024;

// Clears the texture's in-use flag, then QoTexQueueRelease.
void QoTexRelease(QoTexture* texture);
// Under the texture lock: a registered texture found in an in-use slot is
// appended to the pending list, unless it is there already; a full list
// refuses it (reported). Anything else changes nothing.
void QoTexQueueRelease(QoTexture* texture);
// Main thread. Nothing when the pending and re-register lists are empty.
// Else: the pending textures, in order, go through the texture system's
// release step (their slots freed and registrations cleared under the
// texture lock, then their device textures released under the device lock);
// then, under the texture lock, they leave the pending list (textures
// queued meanwhile stay for the next flush), every in-use slot's number is
// stored in its texture's registration, each re-register texture whose
// registration names an in-use slot is added to the material draw items
// (QoTexAddDrawItem), the re-register list is emptied and the slots are
// assigned (QoTexAssignSlots).
void QoTexFlushPending();
// Pairs {key, slot} of the in-use slots in slot order (the first 512), sorted
// by key ascending (equal keys by slot); the material slot records with a
// use count (the first 1024) heapsorted ascending by key (QoHeapSort); the
// k-th record takes the slot of the k-th pair. Records past the last pair
// keep their slot; what lies beyond either cap is left alone, reported once.
// The caller holds the texture lock.
void QoTexAssignSlots(QoTexManager* manager);

// The texture system's adding of a texture's material to the draw items:
// recorded (calls and the last texture).
struct QoTexDrawItemRecord {
    int32_t count;
    const QoTexture* last;
};
extern QoTexDrawItemRecord QoTexDrawItemLog;
void QoTexAddDrawItem(const QoTexture* texture);

// Textures made from a file image in memory (the record's source data and
// size). Nothing (false) without both. Under the device lock: the device
// texture it holds is released, one is made from the image and its level
// 0's size becomes the record's width and height. An image the device
// refuses leaves no device texture and the size unchanged (the result in
// the device layer's last-result word); false.
bool QoTexCreateFromImage(QoTexture* texture);
// Nothing without source data and size; else, under the device lock, the
// device texture is released and forgotten.
void QoTexReleaseImageTexture(QoTexture* texture);

// Under the device lock, the record's device texture (or none) set on the
// stage through the state cache (QoRndrSetTexture): stages 0 to 4 skip a
// texture they hold already, others always reach the device. The device
// result (kept as the last result).
int32_t QoRndrBindTexture(const QoTexture* texture, uint32_t stage);

// The manager emptied (no arrays), the draw-item log cleared, the one-time
// reports armed again.
void QoTexManagerResetForTests();
