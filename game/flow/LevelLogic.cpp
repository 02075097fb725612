#include "game/flow/LevelLogic.h"

#include "davade/qocore/qoseams.h"
#include "game/levels/LevelCallbacks.h"

constinit LevelData* Levels_IdentLevel = nullptr;
constinit LevelData* Levels_QuorrelsHubA = nullptr;
constinit LevelData* Levels_MorvaneHubA = nullptr;
constinit LevelData* Levels_VarnesseHubA = nullptr;
constinit LevelData* Levels_OskinOpeningStory = nullptr;
constinit LevelData* Levels_BridgeStory = nullptr;
constinit LevelData* Levels_PellowStory = nullptr;
constinit LevelData* Levels_CraneTrainStory = nullptr;
constinit LevelData* Levels_JungleFightStory = nullptr;
constinit LevelData* Levels_AlienChamberStory = nullptr;
constinit LevelData* Levels_AlienChamberStoryB = nullptr;
constinit LevelData* Levels_TarnbyStory = nullptr;
constinit LevelData* Levels_DrossmoorStory = nullptr;
constinit LevelData* Levels_QuennaMorvaneStory = nullptr;
constinit LevelData* Levels_QuennaMorvaneFree = nullptr;
constinit LevelData* Levels_ControlRoomStory = nullptr;
constinit LevelData* Levels_DinerStory = nullptr;
constinit LevelData* Levels_QfrgIntro = nullptr;
constinit LevelData* Levels_QfrgOutro = nullptr;
constinit LevelData* Levels_StatusLevel = nullptr;
constinit LevelData* Levels_CreditsLevel = nullptr;
constinit LevelData* Levels_FrontEndLevel = nullptr;
constinit LevelData* Levels_ChapterIntroA = nullptr;
constinit LevelData* Levels_DunmereStreetsIntro = nullptr;

constinit const char* const kLevelIdentName = "ident";

constinit const LevelCallbackRow LevelLogic_Variant1Table[] = {{nullptr, nullptr, {}}};
constinit const LevelCallbackRow LevelLogic_Variant2Table[] = {{nullptr, nullptr, {}}};
constinit const LevelCallbackRow LevelLogic_Variant3Table[] = {{nullptr, nullptr, {}}};

void Levels_SetupSpecialLevels() { QoSeamCall("Levels_SetupSpecialLevels"); }

void LevelLogicResetForTests() {}
