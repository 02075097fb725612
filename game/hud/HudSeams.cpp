/*
 * Answers many of the game's HUD requests by logging the call's name and returning. Some also keep
 * state: the transition table, the two fade choosers, the last overlay colour and the last
 * footprint. Fade_ChoosePlain and Fade_ChoosePair go through the installed choosers and fall back
 * to fixed kinds without them. ScreenTransitions_RegisterKind reaches further and enters a
 * transition in Fade_Table.
 */
#include "game/hud/HudSeams.h"

#include "davade/qocore/qoseams.h"
#include "dovidaz/Framework/FrameworkThings.h"
#include "game/builder/FadeNames.h"
#include "game/hud/Transitions.h"
#include "game/levels/FadeTable.h"

constinit OverlaySystem* ScreenTransitions_Table = nullptr;

void Players_Join(int32_t, int32_t) { QoSeamCall("Players_Join"); }

void Episodes_FillAreas(AreaData*, int32_t) { QoSeamCall("Episodes_FillAreas"); }

void ScreenTransitions_Init(OverlaySystem* table, uintptr_t*, uintptr_t) {
    ScreenTransitions_Table = table;
    Fade_SetCurrent(nullptr);
    // The slots are only set to null and nothing is released, so materials stored before this call
    // are forgotten here.
    for (QoMaterial*& material : ScreenOverlay_Materials)
        material = nullptr;
    ScreenOverlay_LastRectColour = 0;
    SaveIcon_Scene = nullptr;
    SaveIcon_Slot = -1;
    Hud_Variant2 = 0;
}

constinit FadeChooser Fade_PlainChooser = nullptr;
constinit FadeChooser Fade_PairChooser = nullptr;
constinit int32_t Fade_NoWipeMode = 0;
constinit int32_t Fade_HubWipe = 0;
constinit uint8_t Hud_ShowPause = 0;
constinit uint32_t Hud_PauseMenuFlags = 0;
constinit int32_t HubGuide_State = 0;
constinit QoScene* Hud_OverlayScene = nullptr;

void Fade_Clock(float) { QoSeamCall("Fade_Clock"); }
void Fade_OverlayStep() { QoSeamCall("Fade_OverlayStep"); }
int32_t Fade_ChoosePlain(LevelData* level) {
    return Fade_PlainChooser ? Fade_PlainChooser(level) : 0;
}
// The fallback is 2 here but 0 in Fade_ChoosePlain. The level is handed on as it came, null
// included.
int32_t Fade_ChoosePair(LevelData* level) { return Fade_PairChooser ? Fade_PairChooser(level) : 2; }
void Fade_InstallChooser() {
    // Choosers already installed stay.
    if (!Fade_PlainChooser)
        Fade_PlainChooser = [](LevelData*) { return Fade_GetInGameKind(); };
    // Each hook is tested on its own, so a chooser set for one stays while the other still gets
    // its default. The lambda ignores the level and asks for the kind on each call, so a changed
    // kind is picked up without installing again.
    if (!Fade_PairChooser)
        Fade_PairChooser = [](LevelData*) { return Fade_GetAreaChangeKind(); };
}

constinit QoMaterial* ScreenOverlay_Materials[kScreenOverlayMaterials] = {};
constinit uint32_t ScreenOverlay_LastRectColour = 0;
constinit QoScene* SaveIcon_Scene = nullptr;
constinit int32_t SaveIcon_Slot = -1;
constinit int32_t Hud_Variant2 = 0;

void ScreenOverlay_DrawRect(QoMaterial*, float, float, float, float, uint32_t colour) {
    QoSeamCall("ScreenOverlay_DrawRect");
    ScreenOverlay_LastRectColour = colour;
}

void ScreenTransitions_RegisterKind(const char* kind, int32_t priority) {
    QoSeamCall("ScreenTransitions_RegisterKind");
    // The name becomes a kind and the kind a transition object. When Transitions_Get gives null,
    // the call is only logged and Fade_Table stays as it was.
    if (FadeBase* fade = Transitions_Get(Transitions_KindByName(kind)))
        Fade_Register(&Fade_Table, fade, priority);
}

void IconScenes_Init(const char*, uintptr_t*, uintptr_t*) { QoSeamCall("IconScenes_Init"); }

void FootPrintManager_InitializePerm(uintptr_t*, uintptr_t*) {
    // The logged name is spelled with "::", unlike the function's own name, so a search of the log
    // needs this spelling.
    QoSeamCall("FootPrintManager::InitializePerm");
}

// Defines a function that only logs its own name: #name makes the string, and the other arguments
// become unnamed parameters. HUDSEAMS_STEP(Hud_QuickMenuStep, float) gives a void
// Hud_QuickMenuStep(float) that logs "Hud_QuickMenuStep", so renaming a step renames its log entry
// too.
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
HUDSEAMS_STEP(TrackedPairs_Update)
HUDSEAMS_STEP(Hud_AttractHook)
HUDSEAMS_STEP(DoorWeb_Reset)
HUDSEAMS_STEP(ScreenOverlay_CreateMaterials)
HUDSEAMS_STEP(RegisterStatusScreen_Game, uintptr_t*, uintptr_t*)
HUDSEAMS_STEP(SpecialBehaviours_Number)
HUDSEAMS_STEP(Hud_InstallCollectionChanged)
#undef HUDSEAMS_STEP

constinit GameObject* Footprints_LastCharacter = nullptr;
constinit float Footprints_LastSize = 0.0f;

void Footprints_Leave(GameObject* character, float size) {
    QoSeamCall("Footprints_Leave");
    // Only the pointer is kept, so it is no use for reading once the character is gone.
    Footprints_LastCharacter = character;
    Footprints_LastSize = size;
}

// The overlay materials, the last rectangle colour, the save icon and Hud_Variant2 are not set
// here; ScreenTransitions_Init puts those back.
void HudSeamsResetForTests() {
    Fade_PlainChooser = Fade_PairChooser = nullptr;
    Fade_NoWipeMode = Fade_HubWipe = 0;
    SetScreenGrabPending(0);
    Hud_ShowPause = 0;
    Hud_PauseMenuFlags = 0;
    HubGuide_State = 0;
    Hud_OverlayScene = nullptr;
    Game_Panel = nullptr;
    PanelResetForTests();
    ScreenTransitions_Table = nullptr;
    Footprints_LastCharacter = nullptr;
    Footprints_LastSize = 0.0f;
    ScreenFadeResetForTests();
}

const char* Hud_StatusSceneName(const AreaData*) {
    QoSeamCall("Hud_StatusSceneName");
    return nullptr;
}
