#include "game/progress/LevelProgressRecords.h"

constinit LevelProgressRecord* LevelProgress_Records = nullptr;
constinit int32_t LevelProgress_RecordCount = 0;

LevelProgressRecord* LevelProgress_Get(int32_t levelIndex) {
    return LevelProgress_Records && levelIndex >= 0 && levelIndex < LevelProgress_RecordCount
               ? &LevelProgress_Records[levelIndex]
               : nullptr;
}

void LevelProgressRecordsResetForTests() {
    LevelProgress_Records = nullptr;
    LevelProgress_RecordCount = 0;
}
