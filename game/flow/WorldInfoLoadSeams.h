// The steps of the level load that belong to subsystems not built yet: each
// body notes its call in the seam log (davade/qocore/qoseams.h), takes
// nothing from the level arena and gives null (or nothing). Tests read the
// few values recorded below.
#pragma once

#include <cstdint>

class BaseThing;
class ThingManager;
struct AreaData;
struct LevelData;
struct QoScene;
struct WorldInfo;

// Builder editor.
void BuilderEditor_PrepareWorld(WorldInfo* world);
// The builder editor's record for the world: null (none yet).
const uint8_t* BuilderEditor_SlotRecord(WorldInfo* world);
void BuilderEditor_ConfigurePieces(WorldInfo* world, int32_t archivePlaced);
void BuilderEditor_LevelSetup(WorldInfo* world);

// The packed level text serves the level's text files from now on.
void LevelText_UseArchive(const void* archive, int32_t size);

// Framework, physics and AI managers of the level.
void Framework_CreateLevelManagers(ThingManager* manager);
void Physics_InstallCollisionCallback(WorldInfo* world);
// The level physics world's gravity (kept in LevelPhysics_Gravity).
void LevelPhysics_SetGravity(WorldInfo* world, float gravity);
extern float LevelPhysics_Gravity;
void AIManager_SetOldAI(BaseThing* manager, int32_t on);
void RigidObjects_SetCreationTag(int32_t tag);

// Collections, characters, configuration.
void* ZuboSetCollection_LevelLoadZuboSets(WorldInfo* world, const char* file, int32_t archivePlaced,
                                          uintptr_t* cursor, uintptr_t* end);
// Whether the character type carries the character list's exclusion mark:
// no (none yet).
bool CharList_IsExcluded(int32_t type);
void Level_ParseConfig(WorldInfo* world, LevelData* level, char* buffer);
// The HUD's status-screen scene for the area: null (none yet; the level's
// own path is used).
const char* Hud_StatusSceneName(const AreaData* area);
void GUI_PointSceneRef(const char* file, QoScene* scene);
void Scene_ResetAnimatedInstances(QoScene* scene);

// Level files.
void LoadTerrainFile(WorldInfo* world);
void LoadGrassFile(WorldInfo* world);
void Credits_LoadImages(WorldInfo* world);
void Particles_Load(WorldInfo* world, const void* names, int32_t count, int32_t types);
void LoadPartFile(WorldInfo* world, const char* file);
void BoltTypes_LoadLayer(const char* file);
void BoltTypes_Finalise();
extern int32_t Game_ProjectileTypesSwitch;
void* GameAntinode_CreateSys(WorldInfo* world, uintptr_t* cursor, uintptr_t* end, int32_t count);
void* CreateGizmoSys(WorldInfo* world, uintptr_t* cursor, uintptr_t* end);
void* DynamicLights_ReserveBufferSpace(WorldInfo* world, int32_t slots, uintptr_t* cursor,
                                       uintptr_t* end);
void LoadEditorSplines(WorldInfo* world, const char* file, uintptr_t* cursor, uintptr_t* end);
// Whether the icon scene is held elsewhere: no (none yet).
bool Icons_HeldElsewhere();
void LevelResources_FillSlots(WorldInfo* world);
void Level_ReadSection(WorldInfo* world, const char* section, char* buffer);
void LoadGizmoSys(WorldInfo* world);
void GizmoHack_ReadSection(WorldInfo* world, char* buffer);
void Hub_LoadAndFixUpCurios(WorldInfo* world);
void Curio_Load(WorldInfo* world, int32_t record);
void CutScenes_LoadCommonObjectScenes(WorldInfo* world);
void* CutScenes_Load(WorldInfo* world, char* buffer, uintptr_t* cursor, uintptr_t* end);
void CharScenes_LevelLoad(WorldInfo* world);
void* CamSettings_Build(WorldInfo* world, QoScene* scene, uintptr_t* cursor, uintptr_t end);
void* StartSplines_Build(WorldInfo* world);
void CrackEffects_Prepare(WorldInfo* world);
void CharacterCurios_Load(WorldInfo* world);
const char* AttractScreen_Name();
const char* Titles_PicturePath();
void LevelEditor_SetOldAI(int32_t on);
void GWizMenu_LoadFrontend();
void* AISysLoad(WorldInfo* world, uintptr_t* cursor, uintptr_t* end);
void* AIPathCnxHelperSysCreate(uintptr_t* cursor, uintptr_t* end, int32_t count);
void* AITriggerSetSysCreate(uintptr_t* cursor, uintptr_t* end);
void* CreateClimbHelperSys(WorldInfo* world, uintptr_t* cursor, uintptr_t* end, int32_t count);
void AI_RegisterNamedObjects(WorldInfo* world);
void* LoadLights(WorldInfo* world, const char* baseName);
void GizmoSet_AfterLoad(WorldInfo* world);
void* LoadGizFlow(WorldInfo* world, const char* file);
void* LoadSpecialSfxFile_Paged(WorldInfo* world, uintptr_t* cursor, uintptr_t* end);
void CritterPit_Load(WorldInfo* world);
void Level_FinalAfterLoad(WorldInfo* world);
void ZuboProgressAllocateProgress(WorldInfo* world, int32_t a, int32_t b);
void BookEnds_LoadAssets(WorldInfo* world);

void WorldInfoLoadSeamsResetForTests();
