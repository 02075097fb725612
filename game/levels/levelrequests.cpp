/*
 * Keeps the newest level-change request and one counter word in globals, where other code can read
 * them; nothing here acts on a request.
 */
#include "game/levels/levelrequests.h"

#include "dovidaz/Serialise/EdStream.h"

constinit LevelChangeRecord g_levelChangeRecord = {};
constinit int32_t g_superCounterValue = 0;

void Levels_RequestChange(LevelData* level, int32_t entryValue, int32_t entryDoor, int32_t flag) {
    g_levelChangeRecord.calls++;
    g_levelChangeRecord.level = level;
    g_levelChangeRecord.entryValue = entryValue;
    g_levelChangeRecord.entryDoor = entryDoor;
    g_levelChangeRecord.flag = flag;
}

void SuperCounter_Serialise(EdStream* stream) {
    // Without a stream the counter keeps its value, so a null stream is a valid call.
    if (stream)
        stream->Transfer(&g_superCounterValue, 4, 1);
}

PholmWorld* WorldInfo_PhysicsWorld(WorldInfo*) { return nullptr; }

void LevelRequestsResetForTests() {
    g_levelChangeRecord = LevelChangeRecord{};
    g_superCounterValue = 0;
}
