#include "game/hud/HudSeams.h"

#include "davade/qocore/qoseams.h"

constinit GamePanel* Game_Panel = nullptr;
constinit int32_t Game_Paused = 0;
constinit int32_t Game_PauseCalls = 0;
constinit int32_t Game_UnpauseCalls = 0;
constinit OverlaySystem* ScreenTransitions_Table = nullptr;
constinit int32_t ScreenTransitions_Current = -1;

constinit int32_t Game_PauseLastPad = -1;

void Game_Pause(int32_t pad, int32_t) {
    Game_Paused = 1;
    Game_PauseLastPad = pad;
    ++Game_PauseCalls;
}

void Game_Unpause(int32_t, int32_t) {
    Game_Paused = 0;
    ++Game_UnpauseCalls;
}

void Players_Join(int32_t, int32_t) { QoSeamCall("Players_Join"); }

void Episodes_FillAreas(AreaData*, int32_t) { QoSeamCall("Episodes_FillAreas"); }

void ScreenTransitions_Init(OverlaySystem* table, uintptr_t*, uintptr_t) {
    ScreenTransitions_Table = table;
    ScreenTransitions_Current = -1;
    for (QoMaterial*& material : ScreenOverlay_Materials)
        material = nullptr;
    ScreenOverlay_LastRectColour = 0;
    SaveIcon_Scene = nullptr;
    SaveIcon_Slot = -1;
    Hud_Variant2 = 0;
}

namespace {
int32_t g_hudFadeMode = 0;
float g_hudFadeLevel = 0.0f;
float g_hudFadeRate = 0.0f;
}  // namespace

constinit FadeChooser Fade_PlainChooser = nullptr;
constinit FadeChooser Fade_PairChooser = nullptr;
constinit int32_t Fade_NoWipeMode = 0;
constinit int32_t Fade_HubWipe = 0;
constinit int32_t ScreenGrab_Running = 0;
constinit int32_t ScreenGrab_Pending = 0;
constinit uint8_t Hud_ShowPause = 0;
constinit uint32_t Hud_PauseMenuFlags = 0;
constinit int32_t HubGuide_State = 0;
constinit QoScene* Hud_OverlayScene = nullptr;

void Fade_Select(int32_t kind) { ScreenTransitions_Current = kind; }
void Fade_Begin(int32_t mode) { g_hudFadeMode = mode; }
void Fade_SetLevel(float level) {
    g_hudFadeLevel = level < 0.0f ? 0.0f : level > 1.0f ? 1.0f : level;
}
float Fade_GetLevel() { return ScreenTransitions_Current == -1 ? 0.0f : g_hudFadeLevel; }
int32_t Fade_GetMode() { return g_hudFadeMode; }
int32_t Fade_CurrentKind() { return ScreenTransitions_Current; }
void Fade_SetRate(float ratePerSecond) { g_hudFadeRate = ratePerSecond; }
float Fade_GetRate() { return g_hudFadeRate; }
void Fade_Clock(float) { QoSeamCall("Fade_Clock"); }
void Fade_OverlayStep() { QoSeamCall("Fade_OverlayStep"); }
int32_t Fade_ChoosePlain(LevelData* level) {
    return Fade_PlainChooser ? Fade_PlainChooser(level) : 0;
}
int32_t Fade_ChoosePair(LevelData* level) { return Fade_PairChooser ? Fade_PairChooser(level) : 2; }
void Fade_InstallChooser() { QoSeamCall("Fade_InstallChooser"); }

bool ScreenGrab_IsActive() { return ScreenGrab_Running != 0; }
void SetScreenGrabPending(int32_t on) { ScreenGrab_Pending = on; }

constinit QoMaterial* ScreenOverlay_Materials[kScreenOverlayMaterials] = {};
constinit uint32_t ScreenOverlay_LastRectColour = 0;
constinit QoScene* SaveIcon_Scene = nullptr;
constinit int32_t SaveIcon_Slot = -1;
constinit int32_t Hud_Variant2 = 0;

void ScreenOverlay_DrawRect(QoMaterial*, float, float, float, float, uint32_t colour) {
    QoSeamCall("ScreenOverlay_DrawRect");
    ScreenOverlay_LastRectColour = colour;
}

void ScreenTransitions_RegisterKind(const char*, int32_t) {
    QoSeamCall("ScreenTransitions_RegisterKind");
}

void IconScenes_Init(const char*, uintptr_t*, uintptr_t*) { QoSeamCall("IconScenes_Init"); }

void FootPrintManager_InitializePerm(uintptr_t*, uintptr_t*) {
    QoSeamCall("FootPrintManager::InitializePerm");
}

void PlayerAssign_Open(uint32_t, MemoryManager*, PlayerAssignBackdropFn) {
    QoSeamCall("PlayerAssign_Open");
}

#define HUDSEAMS_STEP(name, ...) \
    void name(__VA_ARGS__) { QoSeamCall(#name); }
HUDSEAMS_STEP(Hud_Footprints_Reset)
HUDSEAMS_STEP(Hud_Footprints_Refresh)
HUDSEAMS_STEP(Hud_Footprints_Unload)
HUDSEAMS_STEP(Hud_ResetCounters)
HUDSEAMS_STEP(Hud_QuickMenuStep, float)
HUDSEAMS_STEP(Hud_SetLayout, uint8_t)
HUDSEAMS_STEP(ScreenOverlay_SetLayout, uint8_t)
HUDSEAMS_STEP(Hud_EndHooks)
HUDSEAMS_STEP(Hud_Panels, WorldInfo*)
HUDSEAMS_STEP(HintBox_Update)
HUDSEAMS_STEP(TrackedPairs_Update)
HUDSEAMS_STEP(Hud_AttractHook)
HUDSEAMS_STEP(DoorWeb_Reset)
HUDSEAMS_STEP(ScreenOverlay_CreateMaterials)
HUDSEAMS_STEP(InitStillRender, uintptr_t*, uintptr_t*)
HUDSEAMS_STEP(ScreenTransitions_RunFrames, int32_t)
HUDSEAMS_STEP(RegisterStatusScreen_Game, uintptr_t*, uintptr_t*)
HUDSEAMS_STEP(SpecialBehaviours_Number)
HUDSEAMS_STEP(Hud_InstallCollectionChanged)
#undef HUDSEAMS_STEP

void HudSeamsResetForTests() {
    g_hudFadeMode = 0;
    g_hudFadeLevel = 0.0f;
    g_hudFadeRate = 0.0f;
    Fade_PlainChooser = Fade_PairChooser = nullptr;
    Fade_NoWipeMode = Fade_HubWipe = 0;
    ScreenGrab_Running = ScreenGrab_Pending = 0;
    Hud_ShowPause = 0;
    Hud_PauseMenuFlags = 0;
    HubGuide_State = 0;
    Hud_OverlayScene = nullptr;
    Game_Panel = nullptr;
    Game_Paused = 0;
    Game_PauseCalls = Game_UnpauseCalls = 0;
    Game_PauseLastPad = -1;
    ScreenTransitions_Table = nullptr;
    ScreenTransitions_Current = -1;
}

const char* Hud_StatusSceneName(const AreaData*) {
    QoSeamCall("Hud_StatusSceneName");
    return nullptr;
}
