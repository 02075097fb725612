// The game's framework object and its top-level thing.
//
// ZuboGameFramework is the one framework object (a static object built before
// the entry point): its constructor writes the game's files, sizes and names
// into the framework's defaults; Init reads the game's command-line words and
// fixes the game variant; InitOnce, on the first frame after booting, builds
// the game's permanent objects; and it answers the framework's questions on
// languages, players, pausing and scene animation.
#pragma once

#include "dovidaz/Framework/BaseThing.h"
#include "dovidaz/Framework/FrameworkEvents.h"
#include "dovidaz/Framework/GameFramework.h"
#include "game/flow/GameCamState.h"
#include "game/framework/ZuboGameThing.h"

#include <cstdint>

class MemoryManager;
class ZuboIrradianceModifier;
struct EffectHookEntry;
struct QoCamera;
struct QoPad;

// ---------------------------------------------------------------------------
// Game variant and start-up switches

// The game variant: 2 is this game; 1 and 3 select the data of the two
// sibling games that share the program.
enum : int32_t {
    kGameVariantFenn = 1,
    kGameVariantTavi2 = 2,
    kGameVariantArcade = 3,
};
extern int32_t GameVariant;  // 2 at start
// "FENN" gives 1, "KROLINARCADE" 3 (either in any letter case); any other
// word, "tavi2" among them, and null give 2.
int32_t Game_VariantFromWord(const char* word);

// The packed-data switches: character texts from "chars\charstxt.fpk", the
// file layer's packed names, AI scripts from "scripts\ai.pak" first.
enum : uint8_t {
    kPackedCharText = 0x1,
    kPackedNames = 0x2,
    kPackedAIScripts = 0x4,
};
extern uint8_t Game_PackedData;  // 0 at start; Init sets all three

// With it on (the start value) level loads run through the background runner.
extern uint8_t Game_BackgroundLoading;

// The per-variant memory sizes: eight words, of which Init hands words 1, 2,
// 3 and 7 (index 0, 1, 2 and 6) to the framework's memory defaults.
constexpr int32_t kZuboMemoryWords = 8;
extern const uint32_t kZuboMemorySizesVariant2[kZuboMemoryWords];
extern const uint32_t kZuboMemorySizesOther[kZuboMemoryWords];

// The character system's material-slot names.
constexpr int32_t kZuboMaterialSlots = 16;
extern const char* const kZuboMaterialSlotNames[kZuboMaterialSlots];

// The game's named effect hooks ("BossQuenna_ArmPitLava").
constexpr int32_t kZuboEffectHookCount = 1;
extern const EffectHookEntry kZuboEffectHooks[kZuboEffectHookCount];
// The particle type the lava effect's start looked up ("Quenna_Breath_03"),
// -1 until then or when there is none.
extern int32_t Game_LavaParticleType;

// ---------------------------------------------------------------------------
// What the start-up publishes to the game

// The framework's four pad records as the game's pad array, and the active
// pad (-1 none).
extern QoPad** Game_Pads;
extern int32_t Game_ActivePad;
// Makes the pad records the game's pad array and clears the active pad.
void GameSetPadArray(QoPad** pads);
// The framework's engine camera record; null until the start-up publishes it.
extern QoCamera* Game_EngineCamera;
// The nominal frame time (1 / the display's refresh rate) and whether the
// display runs at 25 or 50 Hz.
extern float GameNominalFrameTime;
extern uint8_t Game_50Hz;

// ---------------------------------------------------------------------------

class ZuboGameFramework : public GameFramework {
public:
    // The framework's defaults, then the game's; the game camera state is
    // published as Game_CoopCamState and the memory-size record zeroed.
    ZuboGameFramework();
    // The irradiance modifier goes back to the pool it came from (it is no
    // longer the engine's); then the co-op camera state and the base go.
    ~ZuboGameFramework() override;

    // The framework's switches, then the game's words: "noskipfrontend"
    // (taken out), the game variant ("FENN", "TAVI2", "KROLINARCADE" in any
    // case), a word holding "PATH" (option 4 becomes 0); the packed-data
    // switches, the character-system settings and the memory sizes. 0.
    int Init() override;
    // The game's permanent objects, on the first frame after boot (the order
    // is told in ZuboGameFramework.cpp).
    void InitOnce() override;
    // After the last frame, before the engine lets the graphics device go:
    // what the game holds on the device (the HUD portraits' targets).
    void Shutdown() override;
    // The language list of the game variant, with a language choice wanted.
    void SetupLanguage() override;
    // The framework's frame, then the input script's boot frame; while the
    // language page shows, player 0 is given the boot player's pads first.
    bool Frame() override;
    // The level editor's scene in the slot, when it belongs to a world that
    // has a scene: the world's flow clock, flow boxes and super counters (for
    // its own scene, unless the builder forbids), the scene's animations, and
    // the world's resource lists, specials and animation sets (its own scene).
    void AnimateScene(int32_t sceneSlot, float time) override;
    // Players 0 to 31 with a character record (flagged: whose record has the
    // player-controlled flag 0x100); false for any other index.
    bool IsPlayerFlagged(int32_t player) override;
    bool IsPlayerPresent(int32_t player) override;
    // False while an area loads behind the loading screen or a cutscene runs,
    // on the hub level unless bit 1 of the game's flag word allows it, and
    // while the no-pause menu page is on top of the menu page stack.
    bool IsPauseAllowed() override;
    // The irradiance modifier's stored terms refreshed from the level and the
    // render camera (ZuboIrradiance_Update); nothing without a modifier.
    void UpdateIrradiance();

    uint32_t memorySizes[kZuboMemoryWords] = {};
    ZuboIrradianceModifier* irradiance = nullptr;
    MemoryManager* irradiancePool = nullptr;  // the pool it came from
    uint8_t noSkipFrontEnd = 0;
    // The game's data path, handed to the file layer by Init (empty).
    char dataPath[256] = {};
};

// The platform-dependent part of InitOnce: the display's refresh rate (60 Hz
// when the display gives none) into the frame times, the save layout, the
// engine camera, the HUD thing, variant 1's overlay, and the text and front
// end languages.
void InitOnceAllPlatformsAfterQoInitHardware(ZuboGameFramework* framework);

// The variant, switches and published values back to their start values.
void ZuboGameFrameworkResetForTests();
