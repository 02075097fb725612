/*
 * Brings settings, saved-game store and character tests into place at start-up and answers a few
 * small shared queries. Game_StartupSettings is the main path: it fills the options record from
 * the PC settings first, because the audio volumes are then derived from that record and not from
 * the settings. The collision words are separate state: they stay 0 until Game_ResetCollisionMasks
 * runs, and that call reads Game_TitleRegionType, so a new region type shows in the words only
 * after another reset.
 */
#include "game/hud/GameStartupSettings.h"

#include "davade/pc/pcsettings.h"
#include "davade/pc/qoenginehandle.h"
#include "davade/pc/qoinputbind.h"
#include "davade/pc/qopcoptions.h"
#include "davade/pc/qoreport.h"
#include "dovidaz/Framework/GameFramework.h"
#include "game/characters/CarryTestSeams.h"
#include "game/flow/LoadPerm.h"
#include "game/flow/gameflow.h"
#include "game/flow/savegamedata.h"
#include "game/interactions/CharHookSlots.h"
#include "game/interactions/GameMusic.h"
#include "game/interactions/TakeOver.h"
#include "platform/ui.h"

#include <cmath>
#include <cstdio>

namespace {

// Only the last word depends on the region: its 32 is replaced by kGameCollisionTitleMask when the
// region type is not 0.
constexpr uint32_t kGameCollisionMaskStart[kGameCollisionMasks] = {64,    128,   32, 16,
                                                                   0x840, 0x120, 32};
constexpr uint32_t kGameCollisionTitleMask = 64;
constexpr int32_t kGameCollisionAnswer = 32;
constexpr int32_t kGameVolumeMax = 10;
constexpr float kGameBrightnessMax = 20.0f;

// The range is applied before the value is narrowed: -1 gives 0 and 14 gives 10, whereas narrowing
// first would turn -1 into 255.
uint8_t GameStartupSettingsVolume(int32_t v) {
    return uint8_t(v < 0 ? 0 : v > kGameVolumeMax ? kGameVolumeMax : v);
}

}  // namespace

// Both rows use the same binding index, so binding 0 is 0x1E in the first and 0xCB in the second.
// An index without a default has -1 in both rows; a new key must keep its place in each.
constinit const int32_t Game_DefaultKeys[2][kGameDefaultKeyCount] = {
    {0x1E, 0x20, 0x11, 0x1F, -1, -1, -1,   -1, -1, -1, 0x1D, 0x39, 0x25,
     0x24, 0x16, 0x23, -1,   -1, -1, 0x1C, -1, -1, -1, -1,   -1},
    {0xCB, 0xCD, 0xC8, 0xD0, -1, -1, -1,   -1, -1, -1, 0x9D, 0x52, 0x51,
     0x50, 0x4C, 0x4F, -1,   -1, -1, 0x9C, -1, -1, -1, -1,   -1},
};
// 19 buttons and the closing 255, which counts towards kGameRebindableCount.
constinit const uint8_t Game_RebindableButtons[kGameRebindableCount] = {
    0, 1, 2, 3, 12, 13, 14, 15, 16, 18, 23, 4, 5, 6, 7, 8, 10, 11, 9, 255};

constinit int32_t Game_EngineHandles[kGameEngineHandles] = {};
constinit int32_t Game_SaveStoreResult = 0;

// Answers exactly 0 or 1 whatever non-zero value the riding test gives; without a character it
// answers 0 and does not call the test.
int32_t Game_RidingTest(GameObject* character) {
    return character && Char_IsRiding(character) ? 1 : 0;
}

int32_t Game_CarryTest(GameObject* character) { return character ? Char_CarryTest(character) : 0; }

constinit uint32_t Game_CollisionMasks[kGameCollisionMasks] = {};
constinit int32_t Game_TitleRegionType = 0;

void Game_CopyPCSettings(SaveOptions* options) {
    if (!options)
        return;
    const PCSettings& pc = g_pcSettings;
    options->sfxVolume = GameStartupSettingsVolume(pc.SFXVolume);
    options->musicVolume = GameStartupSettingsVolume(pc.MusicVolume);
    options->masterVolume = GameStartupSettingsVolume(pc.MasterVolume);
    options->musicOn = pc.MusicEnabled ? 1 : 0;
    const float b = pc.Brightness;
    // The finite test comes first because a NaN fails both comparisons and would otherwise reach
    // the record. An infinite value also becomes 0, not the maximum, while a finite 25 becomes 20.
    options->brightness = !std::isfinite(b) || b < 0.0f ? 0.0f
                          : b > kGameBrightnessMax      ? kGameBrightnessMax
                                                        : b;
}

void Game_StartupSettings() {
    // 1. The default keyboard bindings.
    QoInputSetDefaultKeys(Game_DefaultKeys[0], 0, Game_DefaultKeys[1], 0, Game_RebindableButtons);
    // 2. The engine handles.
    int32_t made = 0;
    for (int32_t& handle : Game_EngineHandles) {
        // A handle that already exists is kept, so a second run creates only those still 0. The
        // count covers kept and new handles alike.
        if (!handle)
            handle = QoEngineHandleCreate(0);
        made += handle ? 1 : 0;
    }
    // 3. The options record from the PC settings.
    auto* options = static_cast<SaveOptions*>(SaveGame_OptionsRecord());
    // Needs no test here, as the copy itself ignores a null record; the volume calls below do need
    // one.
    Game_CopyPCSettings(options);
    if (options) {
        const AudioSettings audio = Options_AudioSettings(options);
        Options_ApplyAudioVolumes(&audio);
        Options_ApplyMusicVolume(&audio);
    }
    // 4. The saved-game store, with the save layer's own sizes and title.
    uint32_t sizes[3] = {uint32_t(kSaveGameBufferSize), uint32_t(kSaveGameBufferSize), 51200};
    const char* icon = "null.ico";
    const char* title = "ZUBO Velmora Prall 2";
    int32_t count = 4;
    if (g_gameFramework) {
        const FrameworkDefaults& d = g_gameFramework->defaults;
        sizes[0] = d.saveBufferSize;
        sizes[1] = d.saveServiceSizes[0];
        sizes[2] = d.saveServiceSizes[1];
        icon = d.iconFile;
        title = d.title;
        count = d.countWord16;
    }
    // Comes before the log line, which reads Game_SaveStoreResult to tell whether the store was
    // set up.
    SaveStore_Init(&Game_PermRegion.cursor, Game_PermRegion.end, sizes[0], sizes[1], sizes[2], icon,
                   &Game_SaveStoreResult, title, count);
    // 5. The character tests.
    CharHook_RidingTest = Game_RidingTest;
    CharHook_CarryTest = Game_CarryTest;
    char line[128];
    std::snprintf(line, sizeof line,
                  "start-up settings: %d engine handles, save store %s, character tests set\n",
                  int(made), Game_SaveStoreResult ? "set up" : "not set up");
    QoDebugPrint(line);
}

int32_t Game_ResetCollisionMasks() {
    for (int32_t i = 0; i < kGameCollisionMasks; ++i)
        Game_CollisionMasks[i] = kGameCollisionMaskStart[i];
    // Must follow the loop, which would otherwise write 32 back over the title value. With region
    // type 0 the last word stays 32, with any other it becomes 64; the answer is the same in both
    // cases.
    if (Game_TitleRegionType != 0)
        Game_CollisionMasks[kGameCollisionMasks - 1] = kGameCollisionTitleMask;
    return kGameCollisionAnswer;
}

WorldInfo* World_GetCurrent() { return WorldInfo_Current; }

void App_RequestClose() { plat::ui::postCloseRequest(); }

const char* PCOptions_GetText(int32_t index) {
    // A bad index leaves before the table is filled or read. A null entry also becomes "" below,
    // so callers never get null.
    if (index < 0 || index >= kQoPCOptionsTextCount)
        return "";
    if (!g_qoPCOptionsTextFilled)
        QoPCOptionsTextSelect();
    const char* text = g_qoPCOptionsText[index];
    return text ? text : "";
}

void GameHook_Empty() {}
void GameHook_EmptyUpdate() {}
void GameHook_EmptyWorld(WorldInfo*) {}
void GameHook_EmptyThing() {}

void GameStartupSettingsResetForTests() {
    // The words return to 0, their state before Game_ResetCollisionMasks, not to the start values.
    for (uint32_t& m : Game_CollisionMasks)
        m = 0;
    Game_TitleRegionType = 0;
    for (int32_t& h : Game_EngineHandles)
        h = 0;
    Game_SaveStoreResult = 0;
}
