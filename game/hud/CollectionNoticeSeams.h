// The HUD's collection display as the level code tells it before the HUD
// draws it: the display (null until the HUD makes one), its queues, and the
// notice that a collectable group with an id counted one more at a point.
// Recorded: the seam log notes "CollectionDisplay_Notice"; the calls and the
// last arguments are kept.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct WorldInfo;

// The display's record as the level scripts see it: its flags (bit 2: newly
// collected types are queued for showing) and the two queues of type
// indices it shows from.
constexpr int32_t kCollectionDisplayQueue = 16;
constexpr uint32_t kCollectionDisplayEnabled = 0x4;
struct CollectionDisplay {
    uint32_t flags;
    int16_t queues[2][kCollectionDisplayQueue];
    int32_t queueCounts[2];
};
extern CollectionDisplay* Hud_CollectionDisplay;
// Empties both queues; nothing for null.
void CollectionDisplay_ClearQueues(CollectionDisplay* display);

void CollectionDisplay_Notice(void* display, WorldInfo* world, int32_t id, const QoVec* position);

struct CollectionNoticeRecord {
    int32_t calls;
    void* display;
    WorldInfo* world;
    int32_t id;
    QoVec position;
};
extern CollectionNoticeRecord CollectionDisplay_NoticeRecord;

void CollectionNoticeSeamsResetForTests();
