/*
 * Keeps the helper system pointer and two calls that log their name and answer null, so a caller
 * must cope with no entry.
 */
#include "game/interactions/LinkTravSeams.h"

#include "davade/qocore/qoseams.h"

void* AIPathCnxHelper_Level = nullptr;

AIPathCnxHelperEntry* AIPathCnxHelper_Add(void*, AIPathConnection*, int32_t, void*, int32_t) {
    QoSeamCall("AIPathCnxHelper_Add");
    return nullptr;
}

AIPathCnxHelperEntry* AIPathCnxHelper_Find(void*, GameObject*, AIPathConnection*, int32_t, int32_t,
                                           void*) {
    QoSeamCall("AIPathCnxHelper_Find");
    return nullptr;
}
