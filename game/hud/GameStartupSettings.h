// The game's start-up step run right after the hardware start-up (default
// keyboard bindings, engine handles, the options record from the PC
// settings, the saved-game store, the character tests), and small
// pieces several subsystems share: the collision-mask words, the current
// world, the window-close request, the built-in options texts, the empty
// hooks and the word handle. Main thread only.
#pragma once

#include <cstdint>

struct GameObject;
struct SaveOptions;
struct WorldInfo;

// ---- Default keyboard bindings ----------------------------------------------------
// Key codes (the input layer's scan codes) per binding index 0 to 24, -1 for
// none: one table per keyboard half.
constexpr int32_t kGameDefaultKeyCount = 25;
extern const int32_t Game_DefaultKeys[2][kGameDefaultKeyCount];
// The rebindable game buttons in display order, ended by 255.
constexpr int32_t kGameRebindableCount = 20;
extern const uint8_t Game_RebindableButtons[kGameRebindableCount];

// ---- Start-up ---------------------------------------------------------------------------
// In order: the default key tables go to the input layer; four engine
// handles are made (Game_EngineHandles); the PC settings go into the options
// record (SaveGame_OptionsRecord), each value held to its range (volumes 0
// to 10, brightness 0 to 20), then its audio volumes are applied; the
// saved-game store is set up (SaveStore_Init) with the framework's save
// sizes, icon and title (the layout's when there is no framework), so that
// saved files stay readable; the riding and carry tests go into the
// character interactions' slots. Each step is noted on the log.
void Game_StartupSettings();
constexpr int32_t kGameEngineHandles = 4;
extern int32_t Game_EngineHandles[kGameEngineHandles];
// The store's result word.
extern int32_t Game_SaveStoreResult;
// The tests the slots get: riding (Char_IsRiding) and carrying (Char_CarryTest).
int32_t Game_RidingTest(GameObject* character);
int32_t Game_CarryTest(GameObject* character);
// The PC settings' volumes, music switch and brightness into the record,
// held to their ranges.
void Game_CopyPCSettings(SaveOptions* options);

// ---- Collision masks ------------------------------------------------------------------
// The seven game-wide mask words the per-character update combines with
// each character's collision filter words.
constexpr int32_t kGameCollisionMasks = 7;
extern uint32_t Game_CollisionMasks[kGameCollisionMasks];
// Non-zero on the title screen's region kind: the last word becomes 64.
extern int32_t Game_TitleRegionType;
// Sets the words to 64, 128, 32, 16, 0x840, 0x120 and 32 (64 on the title
// region) and answers 32.
int32_t Game_ResetCollisionMasks();

// ---- Small shared pieces ----------------------------------------------------------------
// The current world info record (null before a level).
WorldInfo* World_GetCurrent();
// Posts the close message to the main window: the program ends through
// its normal shut-down.
void App_RequestClose();
// The built-in PC options text of the index (0 to 39; "" outside), the
// table filled for the current language first when it is not.
const char* PCOptions_GetText(int32_t index);
// Hooks that do nothing: two of the game update, one of a menu screen (with
// the world info) and one of the game thing.
void GameHook_Empty();
void GameHook_EmptyUpdate();
void GameHook_EmptyWorld(WorldInfo* world);
void GameHook_EmptyThing();

// One word, 0 when made; several gizmo and character records hold one.
struct WordHandle {
    WordHandle() : word(0) {}
    ~WordHandle() = default;
    uint32_t word;
};

void GameStartupSettingsResetForTests();
