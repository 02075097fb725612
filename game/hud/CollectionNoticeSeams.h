// The HUD's collection display as the level code tells it before the HUD
// draws it: the display (null until the HUD makes one) and the notice that a
// collectable group with an id counted one more at a point. Recorded: the
// seam log notes "CollectionDisplay_Notice"; the calls and the last
// arguments are kept.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct WorldInfo;

extern void* Hud_CollectionDisplay;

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
