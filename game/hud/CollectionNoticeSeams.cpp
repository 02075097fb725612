/*
 * Records collection notices without drawing them, and empties the display's two type queues. The
 * record keeps the latest arguments until the reset clears it.
 */
#include "game/hud/CollectionNoticeSeams.h"

#include "davade/qocore/qoseams.h"

constinit CollectionDisplay* Hud_CollectionDisplay = nullptr;
constinit CollectionNoticeRecord CollectionDisplay_NoticeRecord = {};

void CollectionDisplay_Notice(void* display, WorldInfo* world, int32_t id, const QoVec* position) {
    QoSeamCall("CollectionDisplay_Notice");
    CollectionNoticeRecord& r = CollectionDisplay_NoticeRecord;
    ++r.calls;
    r.display = display;
    r.world = world;
    r.id = id;
    // A null position is stored as zeros, so an earlier call's point does not linger.
    r.position = position ? *position : QoVec{};
}

void CollectionDisplay_ClearQueues(CollectionDisplay* display) {
    if (!display)
        return;
    for (int32_t q = 0; q < 2; ++q) {
        display->queueCounts[q] = 0;
        for (int16_t& type : display->queues[q])
            type = -1;
    }
}

void CollectionNoticeSeamsResetForTests() {
    Hud_CollectionDisplay = nullptr;
    CollectionDisplay_NoticeRecord = {};
}
