// The game's per-level code: the per-variant tables of levels with code of
// their own, the set-up of the special levels (status, credits, hub, titles)
// and the callbacks of the levels that need them (rocket sled, fire jets,
// hub music, boss-fight sounds).
#pragma once

#include <cstdint>

struct LevelData;
struct LevelCallbackRow;
struct WorldInfo;

// The records of the levels the tables name (null when the level is not in
// the level list), set by the table's registration.
extern LevelData* Levels_IdentLevel;
extern LevelData* Levels_QuorrelsHubA;
extern LevelData* Levels_MorvaneHubA;
extern LevelData* Levels_VarnesseHubA;
extern LevelData* Levels_OskinOpeningStory;
extern LevelData* Levels_BridgeStory;
extern LevelData* Levels_PellowStory;
extern LevelData* Levels_CraneTrainStory;
extern LevelData* Levels_JungleFightStory;
extern LevelData* Levels_AlienChamberStory;
extern LevelData* Levels_AlienChamberStoryB;  // "AlienChamberStory_b"
extern LevelData* Levels_TarnbyStory;
extern LevelData* Levels_DrossmoorStory;
extern LevelData* Levels_QuennaMorvaneStory;
extern LevelData* Levels_QuennaMorvaneFree;
extern LevelData* Levels_ControlRoomStory;
extern LevelData* Levels_DinerStory;
extern LevelData* Levels_QfrgIntro;
extern LevelData* Levels_QfrgOutro;
// The special levels found by the set-up (null when absent).
extern LevelData* Levels_StatusLevel;
extern LevelData* Levels_CreditsLevel;
extern LevelData* Levels_FrontEndLevel;
extern LevelData* Levels_ChapterIntroA;        // "chapter1_introa"
extern LevelData* Levels_DunmereStreetsIntro;  // "dunmerestreets_intro"

// The maker's ident level's name.
extern const char* const kLevelIdentName;

// The per-level callback tables of the three game variants.
extern const LevelCallbackRow LevelLogic_Variant1Table[];
extern const LevelCallbackRow LevelLogic_Variant2Table[];
extern const LevelCallbackRow LevelLogic_Variant3Table[];

// Run once after the level list is read: registers the current variant's
// table and installs the special levels' callbacks and flags.
void Levels_SetupSpecialLevels();

void LevelLogicResetForTests();
