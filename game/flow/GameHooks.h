// The hooks through which the engine, the framework and the lower game
// layers reach the game's rules, the id variables they name things by, and
// the game's one-time installation of both. Every hook is null until
// GameHooks_Install fills it; callers test for null.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;
struct LevelData;
struct WorldInfo;

// ---- Hook variables ------------------------------------------------------------
// Game sound effects.
extern int32_t (*SfxHook_Suppress)();
extern int32_t (*SfxHook_Busy)();
extern int32_t (*SfxHook_LevelState)(void** subRecord);
// Characters.
extern void (*CharHook_ControlScript)(GameObject* character, int32_t restart);
extern void (*CharHook_Release)(GameObject* character, int32_t endTakeOver);
extern int32_t (*CharHook_CycleVariant)(GameObject* character, int32_t backwards,
                                        int32_t withSound);
extern void (*CharHook_VariantChanged)(GameObject* character, int32_t oldType, int32_t newType);
extern void (*CharHook_AnimSound)(GameObject* character, const QoVec* point);
extern int32_t (*CharHook_AbilityDefault)(GameObject* character, const void** record);
extern int32_t (*CharHook_MoveAnim)(GameObject* character, int32_t animId);
extern int32_t (*CharHook_AbilityBit40)(GameObject* character);
extern int32_t (*CharHook_AbilityBit100)(GameObject* character);
extern int32_t (*CharHook_AbilityBit2)(GameObject* character);
extern void (*CharHook_GroundLimit)(GameObject* character);
extern int32_t (*CharHook_ModelId1)(GameObject* character);
extern int32_t (*CharHook_ModelId2)(GameObject* character);
extern int32_t (*CharHook_Zero1)(GameObject* character);
extern int32_t (*CharHook_Zero2)(GameObject* character);
extern int32_t (*CharHook_Zero3)(GameObject* character);
extern float (*CharHook_Alpha)(GameObject* character);
extern int32_t (*CharHook_AlphaVeto)(GameObject* character);
// Build-it gizmos: the fields of a build the hooks read and write.
struct BuildItGizmo {
    int32_t piecesPlaced;
    int32_t pieceCount;
    float stepTimes[2];
};
extern int32_t (*BuildHook_StepTime)(BuildItGizmo* build);
extern int32_t (*BuildHook_PieceHit)(void* piece);
extern int32_t (*BuildHook_CanAfford)(BuildItGizmo* build);
extern void (*BuildHook_Done)(BuildItGizmo* build);
extern int32_t (*BuildHook_PlaceInfo)(const QoVec* point, QoVec* position, uint16_t* yaw);
// Rendering, cut-scenes, hints, pickups, icons.
extern float (*RenderHook_Darken)(float value);
extern int32_t (*RenderHook_MenuQuery)();
extern void (*RenderHook_Front)();
extern int32_t (*CutHook_Configure)();
extern int32_t (*HintHook_Block)();
extern void (*HintHook_Text)();
extern int32_t (*PickupHook_Drift)(float* scale);
extern int32_t (*IconHook_Players)(int32_t* icons);
// Levels and the world map.
extern int32_t (*LevelHook_IsTitlesActive)();
extern LevelData* (*LevelHook_FrontEnd)();
extern const char* (*MapHook_BoxName)();
extern void (*PauseHook)();
extern LevelData* (*Hook_WorldResetValue)(WorldInfo* world, int32_t* value, int32_t* other);
extern void (*Hook_WorldResetGizmos)(WorldInfo* world);
// Completion counter.
extern void (*ProgressHook_AllPoints)();
extern void (*ProgressHook_AllSpecials)();
// Push states.
extern int32_t (*PushHook_Target)(GameObject* character, int32_t* first, int32_t* second);
extern int32_t (*PushHook_Kind)(GameObject* character);
extern int32_t (*PushHook_Extra)(GameObject* character);
// Effects and particles (the debris record is the particle layer's).
extern void* (*LightHook_Source)(int32_t effectKind);
extern void (*ParticleHook_Jitter)(void* debris);
// Kills, grapples, deaths, camera settings, contacts.
extern void (*KillHook_Detonation)(GameObject* character);
extern void (*GrappleHook_1)(GameObject* character);
extern void (*GrappleHook_2)(GameObject* character);
extern void (*DeathHook)(GameObject* character);
extern void (*CamHook_Settings)();
extern float (*AnimHook_Lerp)(float from, float to, float rate);
// Footsteps (set through FootStepHook_Set), super-carry, abilities.
using FootStepHookFn = void (*)(int32_t locator, GameObject* character, int32_t kind);
extern FootStepHookFn FootStepHook;
void FootStepHook_Set(FootStepHookFn hook);
extern int32_t (*SuperCarryHook_Allow)(GameObject* character);
extern int32_t (*AbilityHook_Allowed)(GameObject* character, int32_t ability);
// The two ability masks AbilityHook_Allowed tests (copied from the save data).
extern uint32_t AbilityHook_Masks[2];

// ---- Installation ---------------------------------------------------------------
// Run once by the permanent data load after the levels and areas are read:
// links levels and areas, registers the level keywords, writes the id
// variables and installs every hook above.
void GameHooks_Install();
// Registers the four detonation kinds with the projectile system.
void GameHooks_RegisterBlastKinds();
// The start-up settings run at the end of the save data's layout.
void GameStartup_Settings();
// The level builder's editor from the start-up arena with its categories.
void GameStartup_CreateBuilderEditor(uintptr_t* cursor, uintptr_t* end);

// ---- Rules the hooks run -----------------------------------------------------------
void Char_StartControlScript(GameObject* character, int32_t restart);
int32_t Char_CycleVariant(GameObject* character, int32_t backwards, int32_t withSound);
void Char_FootstepEffects(int32_t locator, GameObject* character, int32_t kind);
// Sets both step times of the build and answers the count m (see the .cpp).
int32_t BuildIt_StepTime(BuildItGizmo* build);
// The loading music's box name for the world map; null for none.
const char* WorldMap_BoxName();

void GameHooksResetForTests();
