#include "game/flow/WorldInfoLoadSeams.h"

#include "davade/qocore/qoseams.h"

constinit float LevelPhysics_Gravity = -9.8f;
constinit int32_t Game_ProjectileTypesSwitch = 0;

#define WORLDLOAD_SEAM(name, ...) \
    void name(__VA_ARGS__) { QoSeamCall(#name); }
#define WORLDLOAD_SEAM_NULL(type, name, ...) \
    type name(__VA_ARGS__) {                 \
        QoSeamCall(#name);                   \
        return {};                           \
    }

WORLDLOAD_SEAM(BuilderEditor_PrepareWorld, WorldInfo*)
WORLDLOAD_SEAM_NULL(const uint8_t*, BuilderEditor_SlotRecord, WorldInfo*)
WORLDLOAD_SEAM(BuilderEditor_ConfigurePieces, WorldInfo*, int32_t)
WORLDLOAD_SEAM(BuilderEditor_LevelSetup, WorldInfo*)
WORLDLOAD_SEAM(LevelText_UseArchive, const void*, int32_t)
WORLDLOAD_SEAM(Framework_CreateLevelManagers, ThingManager*)
WORLDLOAD_SEAM(Physics_InstallCollisionCallback, WorldInfo*)
void LevelPhysics_SetGravity(WorldInfo*, float gravity) {
    QoSeamCall("LevelPhysics_SetGravity");
    LevelPhysics_Gravity = gravity;
}
WORLDLOAD_SEAM(AIManager_SetOldAI, BaseThing*, int32_t)
WORLDLOAD_SEAM(RigidObjects_SetCreationTag, int32_t)
WORLDLOAD_SEAM_NULL(void*, ZuboSetCollection_LevelLoadZuboSets, WorldInfo*, const char*, int32_t,
                    uintptr_t*, uintptr_t*)
bool CharList_IsExcluded(int32_t) { return false; }
WORLDLOAD_SEAM(Level_ParseConfig, WorldInfo*, LevelData*, char*)
WORLDLOAD_SEAM_NULL(const char*, Hud_StatusSceneName, const AreaData*)
WORLDLOAD_SEAM(GUI_PointSceneRef, const char*, QoScene*)
WORLDLOAD_SEAM(Scene_ResetAnimatedInstances, QoScene*)
WORLDLOAD_SEAM(LoadTerrainFile, WorldInfo*)
WORLDLOAD_SEAM(LoadGrassFile, WorldInfo*)
WORLDLOAD_SEAM(Credits_LoadImages, WorldInfo*)
WORLDLOAD_SEAM(Particles_Load, WorldInfo*, const void*, int32_t, int32_t)
WORLDLOAD_SEAM(LoadPartFile, WorldInfo*, const char*)
WORLDLOAD_SEAM(BoltTypes_LoadLayer, const char*)
WORLDLOAD_SEAM(BoltTypes_Finalise)
WORLDLOAD_SEAM_NULL(void*, GameAntinode_CreateSys, WorldInfo*, uintptr_t*, uintptr_t*, int32_t)
WORLDLOAD_SEAM_NULL(void*, CreateGizmoSys, WorldInfo*, uintptr_t*, uintptr_t*)
WORLDLOAD_SEAM_NULL(void*, DynamicLights_ReserveBufferSpace, WorldInfo*, int32_t, uintptr_t*,
                    uintptr_t*)
WORLDLOAD_SEAM(LoadEditorSplines, WorldInfo*, const char*, uintptr_t*, uintptr_t*)
bool Icons_HeldElsewhere() { return false; }
WORLDLOAD_SEAM(LevelResources_FillSlots, WorldInfo*)
void Level_ReadSection(WorldInfo*, const char* section, char*) { QoSeamCall(section); }
WORLDLOAD_SEAM(LoadGizmoSys, WorldInfo*)
WORLDLOAD_SEAM(GizmoHack_ReadSection, WorldInfo*, char*)
WORLDLOAD_SEAM(Hub_LoadAndFixUpCurios, WorldInfo*)
WORLDLOAD_SEAM(Curio_Load, WorldInfo*, int32_t)
WORLDLOAD_SEAM(CutScenes_LoadCommonObjectScenes, WorldInfo*)
WORLDLOAD_SEAM_NULL(void*, CutScenes_Load, WorldInfo*, char*, uintptr_t*, uintptr_t*)
WORLDLOAD_SEAM(CharScenes_LevelLoad, WorldInfo*)
WORLDLOAD_SEAM_NULL(void*, CamSettings_Build, WorldInfo*, QoScene*, uintptr_t*, uintptr_t)
WORLDLOAD_SEAM_NULL(void*, StartSplines_Build, WorldInfo*)
WORLDLOAD_SEAM(CrackEffects_Prepare, WorldInfo*)
WORLDLOAD_SEAM(CharacterCurios_Load, WorldInfo*)
WORLDLOAD_SEAM_NULL(const char*, AttractScreen_Name)
WORLDLOAD_SEAM_NULL(const char*, Titles_PicturePath)
WORLDLOAD_SEAM(LevelEditor_SetOldAI, int32_t)
WORLDLOAD_SEAM(GWizMenu_LoadFrontend)
WORLDLOAD_SEAM_NULL(void*, AISysLoad, WorldInfo*, uintptr_t*, uintptr_t*)
WORLDLOAD_SEAM_NULL(void*, AIPathCnxHelperSysCreate, uintptr_t*, uintptr_t*, int32_t)
WORLDLOAD_SEAM_NULL(void*, AITriggerSetSysCreate, uintptr_t*, uintptr_t*)
WORLDLOAD_SEAM_NULL(void*, CreateClimbHelperSys, WorldInfo*, uintptr_t*, uintptr_t*, int32_t)
WORLDLOAD_SEAM(AI_RegisterNamedObjects, WorldInfo*)
WORLDLOAD_SEAM_NULL(void*, LoadLights, WorldInfo*, const char*)
WORLDLOAD_SEAM(GizmoSet_AfterLoad, WorldInfo*)
WORLDLOAD_SEAM_NULL(void*, LoadGizFlow, WorldInfo*, const char*)
WORLDLOAD_SEAM_NULL(void*, LoadSpecialSfxFile_Paged, WorldInfo*, uintptr_t*, uintptr_t*)
WORLDLOAD_SEAM(CritterPit_Load, WorldInfo*)
WORLDLOAD_SEAM(Level_FinalAfterLoad, WorldInfo*)
WORLDLOAD_SEAM(ZuboProgressAllocateProgress, WorldInfo*, int32_t, int32_t)
WORLDLOAD_SEAM(BookEnds_LoadAssets, WorldInfo*)
#undef WORLDLOAD_SEAM
#undef WORLDLOAD_SEAM_NULL

void WorldInfoLoadSeamsResetForTests() {
    LevelPhysics_Gravity = -9.8f;
    Game_ProjectileTypesSwitch = 0;
}
