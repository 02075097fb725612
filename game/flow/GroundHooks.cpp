/*
 * Gives the hooks null and the other words their start values at compile time, so start-up code
 * elsewhere can read them in any order. The reset writes the same values again by hand, so a new
 * word has to be added in both places.
 */
#include "game/flow/GroundHooks.h"

namespace {
constexpr float kGroundProbeRangeDefault = 1000.0f;
constexpr int32_t kFallAnimDefault = 5;
}  // namespace

int32_t (*GroundHook)(GameObject*) = nullptr;
void (*ProbeHook)(GameObject*) = nullptr;
int32_t (*CutsceneHook_ForbidsSlide)() = nullptr;
constinit float Game_GroundProbeRange = kGroundProbeRangeDefault;
constinit int32_t Game_HoverSwitch = 0;
constinit int32_t Game_NoSlideMode = 0;
constinit int32_t GameAnim_Slide = -1;
constinit int32_t GameAnim_Fall = kFallAnimDefault;
constinit int32_t GameState_NoSlide = -1;

void GroundHooksResetForTests() {
    GroundHook = nullptr;
    ProbeHook = nullptr;
    CutsceneHook_ForbidsSlide = nullptr;
    Game_GroundProbeRange = kGroundProbeRangeDefault;
    Game_HoverSwitch = 0;
    Game_NoSlideMode = 0;
    GameAnim_Slide = -1;
    GameAnim_Fall = kFallAnimDefault;
    GameState_NoSlide = -1;
}
