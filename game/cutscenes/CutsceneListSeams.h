// The level's cut-scene list as the level streaming reads it: records in
// list order with their flag word, destination level and destination door,
// whether it plays and its current frame (the first playing one drives the
// level's lightning), made from the world's CutsceneList; and the test
// whether a cut-scene is pending (false until the playback exists). Tests
// may install a list of their own, which every world then answers with.
#pragma once

#include <cstdint>

struct WorldInfo;

struct LevelCutscene {
    uint32_t flags;
    int32_t destinationLevel;     // level index, -1 none
    const char* destinationDoor;  // null or empty: none
    uint8_t playing = 0;          // non-zero while it plays
    float frame = 0.0f;           // its current frame while it plays
};
// A cut-scene with this flag predicts nothing while the game words say so.
constexpr uint32_t kCutsceneFlagHoldsPrediction = 0x1000000;

// The first record of the world's list and the record after `record`; null
// at the end (and for a null world).
const LevelCutscene* CutsceneList_First(const WorldInfo* world);
const LevelCutscene* CutsceneList_Next(const WorldInfo* world, const LevelCutscene* record);
// Whether a cut-scene is pending (false until the cut-scenes exist).
bool Cutscene_IsPending();

// Tests: the list every world answers with (count records) and the
// pending answer.
void CutsceneListSetForTests(const LevelCutscene* records, int32_t count, bool pending);
void CutsceneListResetForTests();
