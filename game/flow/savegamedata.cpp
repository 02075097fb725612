#include "game/flow/savegamedata.h"

#include "davade/qocore/qoseams.h"

#include <cstring>

constinit SaveGameData* g_saveGameData = nullptr;
using SaveGameCompletionHook = int32_t (*)(SaveGameData*);
constinit SaveGameCompletionHook g_saveGameCompletionHook = nullptr;
constinit int32_t g_saveGameCompletionCalls = 0;
constinit int32_t g_gameRulesRefreshes = 0;
constinit int32_t g_levelBookkeepingCalls = 0;

int32_t SaveGameData::GetWord(int32_t at) const {
    int32_t value = 0;
    if (at >= 0 && at <= kSaveGameBufferSize - 4)
        std::memcpy(&value, bytes + at, 4);
    return value;
}

void SaveGameData::SetWord(int32_t at, int32_t value) {
    if (at >= 0 && at <= kSaveGameBufferSize - 4)
        std::memcpy(bytes + at, &value, 4);
}

void SaveGameData::SetLevelTeleportHash(int32_t levelIndex, int32_t hash) {
    if (levelIndex >= 0 && levelIndex < kSaveLevelRecords)
        SetWord(kSaveLevelRecordsAt + levelIndex * kSaveLevelRecordSize, hash);
}

int32_t SaveGameData::GetLevelTeleportHash(int32_t levelIndex) const {
    if (levelIndex < 0 || levelIndex >= kSaveLevelRecords)
        return 0;
    return GetWord(kSaveLevelRecordsAt + levelIndex * kSaveLevelRecordSize);
}

int32_t SaveGameData::CalcCompletion() {
    ++g_saveGameCompletionCalls;
    return g_saveGameCompletionHook ? g_saveGameCompletionHook(this) : 0;
}

void GameRules_Refresh() { ++g_gameRulesRefreshes; }

void Level_CompletionBookkeeping(WorldInfo*, int32_t) { ++g_levelBookkeepingCalls; }

void SaveGame_InitLayout() { QoSeamCall("SaveGame_InitLayout"); }

constinit SaveOptions* g_saveGameOptions = nullptr;
constinit int64_t g_saveGameCoins = 0;

void* SaveGame_OptionsRecord() { return g_saveGameOptions; }

void SaveGame_FillForAttract(int32_t) { QoSeamCall("SaveGame_FillForAttract"); }

void SaveGame_CalcCompletion() {
    QoSeamCall("SaveGame_CalcCompletion");
    if (g_saveGameData)
        g_saveGameData->CalcCompletion();
}

void SaveGame_LevelExitWrite() { QoSeamCall("SaveGame_LevelExitWrite"); }

void SaveGameDataResetForTests() {
    g_saveGameData = nullptr;
    g_saveGameCompletionHook = nullptr;
    g_saveGameCompletionCalls = 0;
    g_gameRulesRefreshes = 0;
    g_levelBookkeepingCalls = 0;
    g_saveGameOptions = nullptr;
    g_saveGameCoins = 0;
}
