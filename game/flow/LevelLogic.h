// The game's per-level code: the per-variant tables of levels with code of
// their own, the set-up of the special levels (status, credits, hub, titles)
// and the callbacks of the levels that need them (rocket sled, fire jets,
// hub music, boss-fight sounds).
#pragma once

#include "davade/qo3d/qonamedinst.h"
#include "davade/qomath/qotypes.h"

#include <cstdint>

struct LevelData;
struct LevelCallbackRow;
struct GIZMO;
class GizmoBase;
struct WorldInfo;
struct ZUBOMessage;

// The records of the levels the tables name (null when the level is not in
// the level list), set by the table's registration.
extern LevelData* Levels_IdentLevel;
extern LevelData* Levels_QuorrelsHubA;
extern LevelData* Levels_MorvaneHubA;
extern LevelData* Levels_VarnesseHubA;
extern LevelData* Levels_OskinOpeningStory;  // the statue fight
extern LevelData* Levels_Arena;              // the statue fight's small arena
extern LevelData* Levels_AntPit;             // the ant boss's pit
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
extern LevelData* Levels_VintaroStory;  // the tornado fight
extern LevelData* Levels_QfrgIntro;
extern LevelData* Levels_QfrgOutro;
// The special levels found by the set-up (null when absent); the hub and
// front-end levels are Levels_HubLevel and frontEndLevel.
extern LevelData* Levels_StatusLevel;
extern LevelData* Levels_CreditsLevel;
extern LevelData* Levels_ChapterIntroA;        // "chapter1_introa"
extern LevelData* Levels_DunmereStreetsIntro;  // "dunmerestreets_intro"

// The maker's ident level's name.
extern const char* const kLevelIdentName;

// The per-level callback table of a game variant (variant 2 whole; variant 1
// the ident row and its cart-ride level; variant 3 the ident row).
const LevelCallbackRow* LevelLogic_Table(int32_t variant);
// The hub level's name in game variant 1 (its data set names it; null: no
// hub level).
extern const char* LevelLogic_Variant1HubName;
// The cart-ride level's name in game variant 1 (its data set names it; null:
// none) and its record once the table is registered.
extern const char* LevelLogic_Variant1CartRideName;
extern LevelData* Levels_CartRideLevel;

// What the hub, diner and sled rows keep.
extern ZUBOMessage* LevelLogic_MusicTrackIndex;
extern ZUBOMessage* LevelLogic_CarSmash;
extern GIZMO* LevelLogic_Jukebox;

// The rocket sled: the flame special and its orientation, the fire and idle
// particle types and emitters, the three messages and whether it fires.
struct RocketSledState {
    QoHSpecial flame;
    int32_t fireType;
    int32_t idleType;
    int32_t fireEmitter;
    int32_t idleEmitter;
    QoMtx orientation;
    ZUBOMessage* flameOn;
    ZUBOMessage* whipSwitch;
    ZUBOMessage* complete;
    int32_t firing;
};
extern RocketSledState LevelLogic_Sled;
// Forgets every message kept above (the hub's, the diner's and the sled's):
// called where all messages are deleted, so that none is kept freed.
void LevelLogic_ForgetMessages();
void RocketSled_Init(WorldInfo* world);
void RocketSled_Reset(WorldInfo* world);
void RocketSled_Start(WorldInfo* world);
void RocketSled_Update2(WorldInfo* world);
void RocketSled_Leave(WorldInfo* world);

// The three fire jets: their gizmos, emitters, the effect and particle type
// and their damage volumes.
constexpr int32_t kFireJets = 3;
struct FireJetsState {
    GizmoBase* gizmos[kFireJets];
    int32_t emitters[kFireJets];
    int32_t effect;
    int32_t damageType;
    QoMtx volumes[kFireJets];
};
extern FireJetsState LevelLogic_Jets;
void FireJets_Reset(WorldInfo* world);
void FireJets_Start(WorldInfo* world);
void FireJets_Update2(WorldInfo* world);
void FireJets_Leave(WorldInfo* world);

// The level's effects manager applies a visual effect at a point, and the
// player characters' sound slots are cleared: noted until they exist.
void LevelEffects_Apply(WorldInfo* world, int32_t effect, const QoVec* at);
void Players_ClearSoundSlots();

// Run once after the level list is read: registers the current variant's
// table and installs the special levels' callbacks and flags.
void Levels_SetupSpecialLevels();

void LevelLogicResetForTests();
