#include "game/flow/savegamedata.h"

#include "davade/qocore/qoseams.h"

#include <cstring>

constinit SaveGameData* g_saveGameData = nullptr;
using SaveGameCompletionHook = int32_t (*)(SaveGameData*);
constinit SaveGameCompletionHook g_saveGameCompletionHook = nullptr;
constinit int32_t g_saveGameCompletionCalls = 0;
constinit int32_t g_gameRulesRefreshes = 0;
constinit int32_t g_levelBookkeepingCalls = 0;
constinit SaveCompletionRules g_saveCompletionRules = {};
using SaveGameVoidHook = void (*)();
constinit SaveGameVoidHook g_saveGameStartupSettings = nullptr;
constinit SaveGameVoidHook Completion_AllPointsHook = nullptr;
constinit SaveGameVoidHook Completion_AllSpecialsHook = nullptr;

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

SaveLevelRecord* SaveGameData::Level(int32_t index) {
    if (index < 0 || index >= kSaveLevelRecords)
        return nullptr;
    return reinterpret_cast<SaveLevelRecord*>(bytes + kSaveLevelRecordsAt) + index;
}

const SaveLevelRecord* SaveGameData::Level(int32_t index) const {
    return const_cast<SaveGameData*>(this)->Level(index);
}

SaveAreaRecord* SaveGameData::Area(int32_t index) {
    if (index < 0 || index >= kSaveAreaRecords)
        return nullptr;
    return reinterpret_cast<SaveAreaRecord*>(bytes + kSaveAreaRecordsAt) + index;
}

const SaveAreaRecord* SaveGameData::Area(int32_t index) const {
    return const_cast<SaveGameData*>(this)->Area(index);
}

SaveChallengeRecord* SaveGameData::Challenge(int32_t index) {
    if (index < 0 || index >= kSaveChallengeRecords)
        return nullptr;
    return reinterpret_cast<SaveChallengeRecord*>(bytes + kSaveChallengeRecordsAt) + index;
}

uint16_t SaveGameData::CompletionPoints() const {
    uint16_t points;
    std::memcpy(&points, bytes + kSaveCompletionPointsAt, 2);
    return points;
}

void SaveGameData::SetCompletionPoints(uint16_t points) {
    std::memcpy(bytes + kSaveCompletionPointsAt, &points, 2);
}

bool SaveGameData::HasPiece(int32_t n) const {
    return n >= 0 && n < kSavePieces && (bytes[kSavePieceSetAt + n / 8] >> (n % 8)) & 1u;
}

void SaveGameData::SetPiece(int32_t n, bool owned) {
    if (n < 0 || n >= kSavePieces)
        return;
    uint8_t& b = bytes[kSavePieceSetAt + n / 8];
    b = owned ? uint8_t(b | (1u << (n % 8))) : uint8_t(b & ~(1u << (n % 8)));
}

void SaveGameData::SetLevelTeleportHash(int32_t levelIndex, int32_t hash) {
    if (SaveLevelRecord* r = Level(levelIndex))
        r->teleportHash = hash;
}

int32_t SaveGameData::GetLevelTeleportHash(int32_t levelIndex) const {
    const SaveLevelRecord* r = Level(levelIndex);
    return r ? r->teleportHash : 0;
}

void SaveGameData::InitCompletionWeights(SaveGameData*) {}
int32_t SaveGameData::SumCompletion(bool) { return 0; }
int32_t SaveGameData::BonusCompletion(bool) { return 0; }

int32_t SaveGameData::CalcCompletion() {
    ++g_saveGameCompletionCalls;
    if (g_saveGameCompletionHook)
        g_saveGameCompletionHook(this);
    return CompletionPoints();
}

bool SaveGameData::IsLevelOpen(int32_t) const { return false; }
bool SaveGameData::IsCategoryUnlocked(int32_t) const { return false; }
bool SaveGameData::IsCharGroupComplete(int32_t) const { return false; }
bool SaveGameData::AnyAreaStoryDone(int32_t) const { return false; }
void SaveGameData::MarkStoryComplete() {}
int32_t SaveGameData::Validate() { return 0; }

void GameRules_Refresh() { ++g_gameRulesRefreshes; }

void Level_CompletionBookkeeping(WorldInfo*, int32_t) { ++g_levelBookkeepingCalls; }

void SaveGame_InitLayout() { QoSeamCall("SaveGame_InitLayout"); }
void SaveGame_SetOptionDefaults(SaveOptions*, int32_t) {}

constinit SaveOptions* g_saveGameOptions = nullptr;
constinit int64_t g_saveGameCoins = 0;

void* SaveGame_OptionsRecord() { return g_saveGameOptions; }

int32_t SaveGame_GetCompletionPoints() {
    return g_saveGameData ? g_saveGameData->CompletionPoints() : 0;
}
void SaveGame_Clear(int32_t) {}
int32_t SaveGame_CalcCompletion() {
    QoSeamCall("SaveGame_CalcCompletion");
    return g_saveGameData ? g_saveGameData->CalcCompletion() : 0;
}
bool SaveGame_IsCharGroupComplete(int32_t) { return false; }
bool SaveGame_IsCategoryUnlocked(int32_t) { return false; }
bool SaveGame_IsLevelOpen(int32_t) { return false; }
bool SaveGame_AnyAreaStoryDone(int32_t) { return false; }
void SaveGame_FillForAttract(int32_t) { QoSeamCall("SaveGame_FillForAttract"); }
void SaveGame_AwardPendingExtras() {}
void SaveGame_ResetCurrentExtras() {}
int32_t SaveGame_DrawIndicator() { return 0; }
void SaveGame_LevelExitWrite() { QoSeamCall("SaveGame_LevelExitWrite"); }
void SaveGameData_InitCompletionWeights() { QoSeamCall("SaveGameData::InitCompletionWeights"); }
int32_t SaveGame_TakeUpLoaded() { return 0; }

void Completion_AddPoints(int32_t) {}
void Completion_AddSpecial() {}
bool Completion_PointsComplete() { return false; }
bool Completion_SpecialsComplete() { return false; }

void SaveGameDataResetForTests() {
    g_saveGameData = nullptr;
    g_saveGameCompletionHook = nullptr;
    g_saveGameCompletionCalls = 0;
    g_gameRulesRefreshes = 0;
    g_levelBookkeepingCalls = 0;
    g_saveGameOptions = nullptr;
    g_saveGameCoins = 0;
    g_saveCompletionRules = {};
    g_saveGameStartupSettings = nullptr;
    Completion_AllPointsHook = nullptr;
    Completion_AllSpecialsHook = nullptr;
}
