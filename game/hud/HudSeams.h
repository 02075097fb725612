// What the game asks of the HUD before its panels exist: the player-join
// operation, the game's hold on the framework's screen-transition table, and
// the status screen's scene that the level load asks for. (The pause and the current transition
// are game/levels/GamePause.h and ScreenFade.h, included here for the HUD's
// readers.)
#pragma once

#include "davade/qo3d/qonamedinst.h"
#include "dovidaz/Framework/BaseThing.h"
#include "game/hud/Panel.h"
#include "game/hud/SmallHelpers.h"
#include "game/hud/Transitions.h"
#include "game/levels/GamePause.h"
#include "game/levels/ScreenFade.h"

#include <cstdint>

class OverlaySystem;
struct LevelData;
struct WorldInfo;

// (The HUD thing, GamePanel, is game/hud/Panel.h.)

// A player joins with a pad and a value: noted in the seam log.
void Players_Join(int32_t pad, int32_t value);

// The framework's screen-transition table as the game holds it.
extern OverlaySystem* ScreenTransitions_Table;
// Takes the table and selects no transition; the region [*cursor, end) is
// the table's memory (nothing is taken from it yet).
void ScreenTransitions_Init(OverlaySystem* table, uintptr_t* cursor, uintptr_t end);

// ---- The running screen transition ------------------------------------------
// (The current transition's operations are in game/levels/ScreenFade.h; mode
// 1 fades in, 2 fades out.) The clock step and the overlay step are noted in
// the seam log.
void Fade_Clock(float timeStep);
void Fade_OverlayStep();
// The game's transition choosers (hooks of the transition layer): each takes
// a level (or none) and answers a kind. Until they are installed the plain
// chooser answers 0 and the pair chooser 2; Fade_InstallChooser installs
// the configured kinds where none is installed: the in-game kind for the
// plain chooser and the area-change kind for the pair chooser.
using FadeChooser = int32_t (*)(LevelData* level);
extern FadeChooser Fade_PlainChooser;
extern FadeChooser Fade_PairChooser;
int32_t Fade_ChoosePlain(LevelData* level);
int32_t Fade_ChoosePair(LevelData* level);
void Fade_InstallChooser();
// Wipe switches of the level transitions.
extern int32_t Fade_NoWipeMode;
extern int32_t Fade_HubWipe;

// (The screen grab's request, SetScreenGrabPending and IsScreenGrabPending,
// is game/hud/Transitions.h.)

// ---- HUD steps ------------------------------------------------------------------
// The HUD's show-pause byte and the pause-menu flags; the status level's hub
// guide state (11: the guide lets the pause page open).
extern uint8_t Hud_ShowPause;
extern uint32_t Hud_PauseMenuFlags;
extern int32_t HubGuide_State;
// The screen-overlay scene (null: none).
struct QoScene;
extern QoScene* Hud_OverlayScene;
void Hud_Footprints_Reset();
void Hud_Footprints_Refresh();
void Hud_Footprints_Unload();
// A character leaves footprints of the size: noted in the seam log, the last
// character and size kept.
struct GameObject;
void Footprints_Leave(GameObject* character, float size);
extern GameObject* Footprints_LastCharacter;
extern float Footprints_LastSize;
void Hud_ResetCounters();
void Hud_QuickMenuStep(float timeStep);
void Hud_SetLayout(uint8_t widescreen);
void ScreenOverlay_SetLayout(uint8_t widescreen);
void Hud_EndHooks();
void Hud_Panels(WorldInfo* world);
void TrackedPairs_Update();
void Hud_AttractHook();
void DoorWeb_Reset();
// The episode list: fills each area's episode and position-in-episode bytes.
// Not read yet: the areas keep -1 (noted in the seam log).
struct AreaData;
void Episodes_FillAreas(AreaData* areas, int32_t count);

// The status screen's scene for the area (its hero, villain and bonus
// flags): null until the HUD's screens exist (the level's own scene is
// used). Noted in the seam log.
const char* Hud_StatusSceneName(const AreaData* area);

// ---- The boot-time parts of the HUD and the screen overlays ----------------
// The four screen-overlay materials (null until they can be made).
struct QoMaterial;
class MemoryManager;
struct QoScene;
constexpr int32_t kScreenOverlayMaterials = 4;
extern QoMaterial* ScreenOverlay_Materials[kScreenOverlayMaterials];
void ScreenOverlay_CreateMaterials();
// One rectangle of the 2-D screen in the overlay material and colour
// (0xAARRGGBB); the seam keeps the last colour.
void ScreenOverlay_DrawRect(QoMaterial* material, float x0, float y0, float x1, float y1,
                            uint32_t colour);
extern uint32_t ScreenOverlay_LastRectColour;
// A screen transition class ("Fade" ... "BlackCrossFade") registered in
// Fade_Table and placed in the framework's overlay system (slot -1: the first
// free one) once the transitions are built; one already placed keeps its
// slot.
void ScreenTransitions_RegisterKind(const char* kind, int32_t priority);
// The status screen, the icon scenes of the folder, the footprint manager.
void RegisterStatusScreen_Game(uintptr_t* cursor, uintptr_t* end);
void IconScenes_Init(const char* folder, uintptr_t* cursor, uintptr_t* end);
void FootPrintManager_InitializePerm(uintptr_t* cursor, uintptr_t* end);
// Numbers the special AI behaviours of the selection and resets it.
void SpecialBehaviours_Number();
// The save icon's scene and its level editor slot (-1 none).
extern QoScene* SaveIcon_Scene;
extern int32_t SaveIcon_Slot;
// Set in variant 2: the HUD's and the per-level look-ups' variant switch.
extern int32_t Hud_Variant2;
// The collection-changed callback installed.
void Hud_InstallCollectionChanged();
// (The HUD's random drift, RandomDrift_Reset, is game/hud/SmallHelpers.h.)

void HudSeamsResetForTests();
