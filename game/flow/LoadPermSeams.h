// The steps of the boot-time permanent data load whose subsystems are not
// built yet, as the load calls them. Each body notes its call in the seam log
// (davade/qocore/qoseams.h) and carves nothing from the arena words it is
// given; the ones that answer give the values below, which tests may script.
#pragma once

#include <cstdint>

struct LevelData;
struct QoFParCommand;
struct QoAnimPose;
struct QoMaterial;
struct QoScene;

// ---- Texts and the GUI's boot-time hooks ------------------------------------
// A text id and the label the game code names it by.
struct GameTextLabel {
    int32_t id;
    const char* label;
};
// The labelled texts the game hands the text system at start-up: 63 rows
// ("ALL_CURIOS_BUILT" 193 ... "CREATOR_UNLOCKED" 255), then a row whose
// label is null.
constexpr int32_t kGameTextLabels = 63;
extern const GameTextLabel GameText_Labels[kGameTextLabels + 1];
void GameText_SetLabels(const GameTextLabel* table, int32_t count);
// The GUI's text-id callback and the input layer's press-test callback.
void GUI_InstallTextIdCallback();
void Input_InstallPressTestCallback();

// ---- Engine services --------------------------------------------------------
// The engine's noise table: the seam keeps the bytes given.
void Noise_SetTable(const uint8_t* bytes, int32_t count);
extern const uint8_t* Noise_Table;
extern int32_t Noise_TableSize;
// The lightning drawer's material.
void Lightning_CreateMaterial();
// The joint-offset hook the animation layer runs per posed model.
void CharJointOffsets_Apply(QoAnimPose* pose, const void* model);

// ---- Front end, loading icon, extras, interactive displays ------------------
void PlayerHud_Reset();
void Extras_SetTable(int32_t variant);
void Episodes_ConfigureList(const char* fileName, int32_t maximum, uintptr_t* cursor,
                            uintptr_t* end);
// Variant 2: the episode rewards and their grid; others clear the grid.
void EpisodeRewards_Build(int32_t variant);
void GameLoadingIcon_InitializePerm(uintptr_t* cursor, uintptr_t* end);
// Whether the loading icon shows (never yet).
bool GameLoadingIcon_Showing();
void InteractiveDisplays_InitializePerm(const char* fileName, uintptr_t* cursor, uintptr_t* end);
void Shop_BuildExtraModels();

// ---- Collections, curios, projectiles ---------------------------------------
// The filters a collection may take.
enum : int32_t {
    kCollectionFilterNone,
    kCollectionFilterShop,
    kCollectionFilterDriving,
    kCollectionFilterFloating,
    kCollectionFilterFlying,
};
// A collection made from the master collection list.
struct CollectionSpec {
    const char* name;
    uint32_t required;  // character-type flags an entry must have
    uint32_t excluded;  // and must not have
    int32_t rowLength;
    int32_t filter;
};
void Collection_CreateVariant1(uintptr_t* cursor, uintptr_t* end);
void Collection_SetFlagBits();
void Collection_CreateAreaCollections(uintptr_t* cursor, uintptr_t* end);

// ---- Gizmo types, level objects, doors, mixers -------------------------------
void LevelObjects_InitForGame(int32_t maxObjects, int32_t maxBytes, uintptr_t* cursor,
                              uintptr_t* end);

// ---- Characters ----------------------------------------------------------------
void CharScenes_Init(uintptr_t* cursor, uintptr_t* end);
void CharBits_Init(uintptr_t* cursor, uintptr_t* end);
void CharParts_SetFamilies();
void CharSys_FurtherSetup();
void Customiser_SetBalloonSounds();
void AnimIndexes_Configure(const char* fileName, uintptr_t* cursor, uintptr_t* end);
void CharTables_GiveAnimLayer();
void CharActions_Reset();
// Loads the character project of the variant ("chars\tavi2.apj" for variant
// 2) through the character system.
void CharProject_Load(const char* fileName);
extern const char* CharProject_LastName;
// What the last load of the character project gave (CharSys_LoadProject).
extern int32_t CharProject_Loaded;

// ---- Effects --------------------------------------------------------------------
void Debris_Init(uintptr_t* cursor, uintptr_t* end);
// Whether the scatter feature is on (it is): the permanent load carves its
// pools (edgraSetup, dovidaz/Effects/ScatterPlacements.h).
bool EffectGraph_Enabled();
void InitGameDebris(uintptr_t* cursor, uintptr_t* end);
void CharShadows_InitMaterial(uintptr_t* cursor, uintptr_t* end);
// The blob shadows' material, which the draw pass draws the sprite queue
// with (null: the 3-D default); main thread. Its set-up's stand-in makes a
// plain one on the first call.
QoMaterial* CharShadows_GetMaterial();
void Effects_ResetHelpers();

// ---- Levels and areas (the game configuration: game/levels/GameConfig.h) -------
// The level text archive the load handed to the players-and-residents passes
// last (null: none).
extern const void* Areas_LevelTextSeen;
void Areas_ConfigureAllCollections(uintptr_t* cursor, uintptr_t* end);

// ---- Game rules, save data, vehicles ------------------------------------------------
void GameHooks_InstallVariant3();
void GameVariant_Table(int32_t variant);
void CharGroups_BuildVariant1();
// The music track of a name: answers Music_TrackAnswer (-1 at start).
int32_t Music_TrackForName(const char* name);
extern int32_t Music_TrackAnswer;

// The save-icon scene loaded into the arena (null until scenes of it load).
QoScene* SaveIcon_LoadScene(const char* fileName, uintptr_t* cursor, uintptr_t* end);

void LoadPermSeamsResetForTests();
