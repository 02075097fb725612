#include "game/flow/GameHooks.h"

#include "davade/qocore/qoseams.h"

#define GAMEHOOKS_VAR(ret, name, ...) ret (*name)(__VA_ARGS__) = nullptr;
GAMEHOOKS_VAR(int32_t, SfxHook_Suppress)
GAMEHOOKS_VAR(int32_t, SfxHook_Busy)
GAMEHOOKS_VAR(int32_t, SfxHook_LevelState, void**)
GAMEHOOKS_VAR(void, CharHook_ControlScript, GameObject*, int32_t)
GAMEHOOKS_VAR(void, CharHook_Release, GameObject*, int32_t)
GAMEHOOKS_VAR(int32_t, CharHook_CycleVariant, GameObject*, int32_t, int32_t)
GAMEHOOKS_VAR(void, CharHook_VariantChanged, GameObject*, int32_t, int32_t)
GAMEHOOKS_VAR(void, CharHook_AnimSound, GameObject*, const QoVec*)
GAMEHOOKS_VAR(int32_t, CharHook_AbilityDefault, GameObject*, const void**)
GAMEHOOKS_VAR(int32_t, CharHook_MoveAnim, GameObject*, int32_t)
GAMEHOOKS_VAR(int32_t, CharHook_AbilityBit40, GameObject*)
GAMEHOOKS_VAR(int32_t, CharHook_AbilityBit100, GameObject*)
GAMEHOOKS_VAR(int32_t, CharHook_AbilityBit2, GameObject*)
GAMEHOOKS_VAR(void, CharHook_GroundLimit, GameObject*)
GAMEHOOKS_VAR(int32_t, CharHook_ModelId1, GameObject*)
GAMEHOOKS_VAR(int32_t, CharHook_ModelId2, GameObject*)
GAMEHOOKS_VAR(int32_t, CharHook_Zero1, GameObject*)
GAMEHOOKS_VAR(int32_t, CharHook_Zero2, GameObject*)
GAMEHOOKS_VAR(int32_t, CharHook_Zero3, GameObject*)
GAMEHOOKS_VAR(float, CharHook_Alpha, GameObject*)
GAMEHOOKS_VAR(int32_t, CharHook_AlphaVeto, GameObject*)
GAMEHOOKS_VAR(int32_t, BuildHook_StepTime, BuildItGizmo*)
GAMEHOOKS_VAR(int32_t, BuildHook_PieceHit, void*)
GAMEHOOKS_VAR(int32_t, BuildHook_CanAfford, BuildItGizmo*)
GAMEHOOKS_VAR(void, BuildHook_Done, BuildItGizmo*)
GAMEHOOKS_VAR(int32_t, BuildHook_PlaceInfo, const QoVec*, QoVec*, uint16_t*)
GAMEHOOKS_VAR(float, RenderHook_Darken, float)
GAMEHOOKS_VAR(int32_t, RenderHook_MenuQuery)
GAMEHOOKS_VAR(void, RenderHook_Front)
GAMEHOOKS_VAR(int32_t, CutHook_Configure)
GAMEHOOKS_VAR(int32_t, HintHook_Block)
GAMEHOOKS_VAR(void, HintHook_Text)
GAMEHOOKS_VAR(int32_t, PickupHook_Drift, float*)
GAMEHOOKS_VAR(int32_t, IconHook_Players, int32_t*)
GAMEHOOKS_VAR(int32_t, LevelHook_IsTitlesActive)
GAMEHOOKS_VAR(LevelData*, LevelHook_FrontEnd)
GAMEHOOKS_VAR(const char*, MapHook_BoxName)
GAMEHOOKS_VAR(void, PauseHook)
GAMEHOOKS_VAR(LevelData*, Hook_WorldResetValue, WorldInfo*, int32_t*, int32_t*)
GAMEHOOKS_VAR(void, Hook_WorldResetGizmos, WorldInfo*)
GAMEHOOKS_VAR(void, ProgressHook_AllPoints)
GAMEHOOKS_VAR(void, ProgressHook_AllSpecials)
GAMEHOOKS_VAR(int32_t, PushHook_Target, GameObject*, int32_t*, int32_t*)
GAMEHOOKS_VAR(int32_t, PushHook_Kind, GameObject*)
GAMEHOOKS_VAR(int32_t, PushHook_Extra, GameObject*)
GAMEHOOKS_VAR(void*, LightHook_Source, int32_t)
GAMEHOOKS_VAR(void, ParticleHook_Jitter, void*)
GAMEHOOKS_VAR(void, KillHook_Detonation, GameObject*)
GAMEHOOKS_VAR(void, GrappleHook_1, GameObject*)
GAMEHOOKS_VAR(void, GrappleHook_2, GameObject*)
GAMEHOOKS_VAR(void, DeathHook, GameObject*)
GAMEHOOKS_VAR(void, CamHook_Settings)
GAMEHOOKS_VAR(float, AnimHook_Lerp, float, float, float)
GAMEHOOKS_VAR(int32_t, SuperCarryHook_Allow, GameObject*)
GAMEHOOKS_VAR(int32_t, AbilityHook_Allowed, GameObject*, int32_t)
#undef GAMEHOOKS_VAR
constinit FootStepHookFn FootStepHook = nullptr;
constinit uint32_t AbilityHook_Masks[2] = {};

void FootStepHook_Set(FootStepHookFn hook) { FootStepHook = hook; }

void GameHooks_Install() { QoSeamCall("GameHooks_Install"); }
void GameHooks_RegisterBlastKinds() {}
void GameStartup_Settings() {}
void GameStartup_CreateBuilderEditor(uintptr_t*, uintptr_t*) {}
void Char_StartControlScript(GameObject*, int32_t) {}
int32_t Char_CycleVariant(GameObject*, int32_t, int32_t) { return 0; }
void Char_FootstepEffects(int32_t, GameObject*, int32_t) {}
int32_t BuildIt_StepTime(BuildItGizmo*) { return 0; }
const char* WorldMap_BoxName() { return nullptr; }

void GameHooksResetForTests() {}
