/*
 * Owns the pair of world records with their arenas and readies one of them for a level load.
 * WorldInfo_InitOnce must run first, since it carves both from the caller's region.
 * Levels_ChooseWorld then picks a record, Levels_PrepareWorld points it at its arena and builds
 * the level's paths, and Level_ReadConfigText uses that path to read the level's text. A separate
 * atomic flag carries the request to abort a load.
 */
#include "game/levels/LevelChange.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qomem.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofileload.h"
#include "game/characters/CharModels.h"
#include "game/flow/GameFlags.h"
#include "game/flow/WorldInfoLoad.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/MessageBoard.h"
#include "game/levels/AreaList.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/LevelStreaming.h"
#include "game/levels/leveldata.h"

#include <atomic>
#include <cstdio>
#include <new>

constinit WorldInfo* WorldInfo_Base = nullptr;
constinit WorldInfo* WorldInfo_Loading = nullptr;
constinit LevelArenaRegion Levels_WorldArenas[2] = {};

namespace {

constinit std::atomic<int32_t> g_levelsAbort{0};

// The size of each record's level arena.
constexpr uint64_t kLevelArenaBytes = 24u << 20;

}  // namespace

void Levels_SetAbort(int32_t on) {
    // This release store pairs with the acquire in Levels_IsLoadAborted: a thread that sees the
    // flag also sees what was written before it was set.
    g_levelsAbort.store(on, std::memory_order_release);
    CharModels_SetAbort(on);
}

bool Levels_IsLoadAborted() { return g_levelsAbort.load(std::memory_order_acquire) != 0; }

void WorldInfo_InitOnce(uintptr_t* cursor, uintptr_t end) {
    if (!cursor)
        return;
    // One reservation for both records keeps them adjacent, which Levels_ChooseWorld relies on
    // when it steps to WorldInfo_Base + 1.
    auto* block = static_cast<WorldInfo*>(
        QoArenaReserve(cursor, end, 2 * sizeof(WorldInfo), alignof(WorldInfo)));
    if (!block) {
        QO_WARNING("world info: no room for the two world records");
        return;
    }
    new (&block[0]) WorldInfo();
    new (&block[1]) WorldInfo();
    WorldInfo_Base = block;
    WorldInfo_Loading = block;

    // Each record's level arena, from the same region when it has room for
    // both; without them no level can be prepared (a warning says so).
    const uintptr_t afterRecords = *cursor;
    for (LevelArenaRegion& region : Levels_WorldArenas) {
        void* arena = QoArenaReserve(cursor, end, kLevelArenaBytes, 16);
        // Both arenas or none: if the second does not fit, the cursor goes back to just after the
        // records, which gives up the first arena too.
        if (!arena) {
            *cursor = afterRecords;
            Levels_WorldArenas[0] = Levels_WorldArenas[1] = LevelArenaRegion{};
            QO_WARNING("world info: no room for the level arenas; no level can be loaded");
            return;
        }
        region.start = reinterpret_cast<uintptr_t>(arena);
        region.end = region.start + kLevelArenaBytes;
    }
}

WorldInfo* Levels_ChooseWorld(int32_t requested) {
    if (!WorldInfo_Base)
        return nullptr;
    const LevelData* level = Levels_Get(requested);
    // The record of the level being played (started, not yet released) is
    // never loaded over: the first record gives way to the second then.
    WorldInfo* played = WorldInfo_Current && WorldInfo_Current->inUse ? WorldInfo_Current : nullptr;
    if (!Areas_MayUseTwoWorlds(currentAreaIndex) || (level && level == Levels_TitlesLevel))
        return played == WorldInfo_Base ? WorldInfo_Base + 1 : WorldInfo_Base;
    // The current record is avoided here even when it is not in use, unlike in the branch above.
    // If both pointers name the first record, the second is returned.
    WorldInfo* chosen = WorldInfo_Loading ? WorldInfo_Loading : WorldInfo_Base;
    if (chosen == WorldInfo_Current)
        chosen = chosen == WorldInfo_Base ? WorldInfo_Base + 1 : WorldInfo_Base;
    return chosen;
}

bool Levels_PrepareWorld(WorldInfo* world, int32_t requested) {
    if (!world || !WorldInfo_Base)
        return false;
    // The record's last level may have ended without a release (an aborted
    // load, a preloaded level never entered): its own messages go now, so
    // that the next level keyed to this record does not inherit them.
    ZUBOMessageSys::RemoveOf(Game_MessageSys, ZUBOMessage_KeyOf(world));
    LevelData* level = Levels_Get(requested);
    const LevelArenaRegion& region = Levels_WorldArenas[world == WorldInfo_Base ? 0 : 1];
    // The rewind lets the next load overwrite what the record's last level put in the arena, so
    // pointers into it must not be used from here on. It happens even when the level turns out to
    // be unknown.
    world->arenaCursor = region.start;
    world->arenaEnd = region.end;
    if (!level || region.end <= region.start)
        return false;
    const int dir =
        std::snprintf(world->levelDir, sizeof(world->levelDir), "levels\\%s", level->dir);
    const int path = std::snprintf(world->levelPath, sizeof(world->levelPath), "%s\\%s",
                                   world->levelDir, level->file);
    // snprintf returns the length it wanted without the terminator, so a result equal to the
    // buffer size already means a cut path. Both paths are then emptied so that no truncated one
    // is opened.
    if (dir < 0 || dir >= int(sizeof(world->levelDir)) || path < 0 ||
        path >= int(sizeof(world->levelPath))) {
        world->levelDir[0] = world->levelPath[0] = '\0';
        return false;
    }
    // Reached only when both paths fit, so a failed call leaves the earlier level and indices in
    // the record.
    world->level = level;
    world->levelIndex = requested;
    world->areaIndex = level->areaIndex;
    world->area = Areas_Get(level->areaIndex);
    world->SetLoaded(0);
    world->loading = 0;
    world->frameCounter = 0;
    return true;
}

int32_t Level_ReadConfigText(WorldInfo* world, char* buffer) {
    if (!world)
        return 0;
    // Zeroed first, so that every early return below leaves no length from an earlier level.
    world->levelTextLength = 0;
    if (!buffer)
        return 0;
    char name[160];
    const int n = std::snprintf(name, sizeof(name), "%s.txt", world->levelPath);
    if (n < 0 || n >= int(sizeof(name)))
        return 0;
    // The caller's buffer must hold kLevelTextBufferSize bytes, as that is the limit passed to the
    // read.
    const int32_t read = QoFileLoad(name, buffer, kLevelTextBufferSize);
    if (QoFileGetLastLoadStatus() == -1) {
        QO_WARNING("level text \"%s\" is longer than %d bytes: not read", name,
                   kLevelTextBufferSize);
        return 0;
    }
    world->levelTextLength = read > 0 ? read : 0;
    return world->levelTextLength;
}

void LevelChangeResetForTests() {
    // The current record is dropped only when it lies in this pair; one from elsewhere stays
    // current.
    if (WorldInfo_Base && WorldInfo_Current >= WorldInfo_Base &&
        WorldInfo_Current < WorldInfo_Base + 2)
        WorldInfo_Current = nullptr;
    WorldInfo_Base = WorldInfo_Loading = nullptr;
    Levels_WorldArenas[0] = Levels_WorldArenas[1] = LevelArenaRegion{};
    Levels_SetAbort(0);
}
