#include "game/flow/LoadPermSeams.h"

#include "davade/qo3d/qomtl.h"
#include "davade/qocore/qoseams.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/charsys/CharSysProject.h"
#include "game/characters/GameAnimTriggers.h"
#include "game/gizmokinds/Hatchway.h"

constinit const uint8_t* Noise_Table = nullptr;
constinit int32_t Noise_TableSize = 0;
constinit const char* CharProject_LastName = nullptr;
constinit int32_t CharProject_Loaded = 0;
constinit int32_t Music_TrackAnswer = -1;
constinit const void* Areas_LevelTextSeen = nullptr;

namespace {
// The blob shadows' plain material and whether it was tried.
constinit QoMaterial* LoadPermSeams_shadowMaterial = nullptr;
constinit uint8_t LoadPermSeams_shadowTried = 0;
}  // namespace

void Noise_SetTable(const uint8_t* bytes, int32_t count) {
    QoSeamCall("Noise_SetTable");
    Noise_Table = bytes;
    Noise_TableSize = count;
}

// Runs for every posed model: not noted.
void CharJointOffsets_Apply(QoAnimPose*, const void*) {}

bool GameLoadingIcon_Showing() { return false; }

bool EffectGraph_Enabled() { return true; }

void CharProject_Load(const char* fileName) {
    QoSeamCall("CharProject_Load");
    CharProject_LastName = fileName;
    if (fileName)
        CharProject_Loaded = CharSys_LoadProject(fileName);
}

int32_t Music_TrackForName(const char*) {
    QoSeamCall("Music_TrackForName");
    return Music_TrackAnswer;
}

QoScene* SaveIcon_LoadScene(const char*, uintptr_t*, uintptr_t*) {
    QoSeamCall("SaveIcon_LoadScene");
    return nullptr;
}

// Until the blob shadows' own set-up makes their material, with its soft
// gradient texture, at the permanent load, a plain one is made at its first
// use, from the draw pass on the main thread where the material system lives
// (the permanent load runs on the background runner): the sprites' black
// faded by their alpha, blended, unlit, drawn from both sides without writing
// depth. Tried once: without room it stays null.
QoMaterial* CharShadows_GetMaterial() {
    if (LoadPermSeams_shadowMaterial || LoadPermSeams_shadowTried)
        return LoadPermSeams_shadowMaterial;
    LoadPermSeams_shadowTried = 1;
    QoMaterial* m = QoMtlCreate(0, kQoMtlCreateUnlit);
    if (!m)
        return nullptr;
    QoMtlSetCullMode(m, 2);
    QoMtlSetBlendMode(m, 1);
    QoMtlSetDepthMode(m, 1);
    QoShaderAttrSetFeature(&m->shaderAttr, kQoFeatUnlit, true);
    QoShaderAttrSetVertex(&m->shaderAttr, kQoVtxLayer0Colour, true);
    m->constValues.diffuseColor[0] = 0xFFFFFFFFu;
    LoadPermSeams_shadowMaterial = QoMtlUpdate(m);
    return LoadPermSeams_shadowMaterial;
}

#define LOADPERMSEAMS_STEP(name, label, ...) \
    void name(__VA_ARGS__) { QoSeamCall(label); }
#define LOADPERMSEAMS_ARENA_STEP(name, label) \
    LOADPERMSEAMS_STEP(name, label, uintptr_t*, uintptr_t*)
LOADPERMSEAMS_STEP(GameText_SetLabels, "GameText_SetLabels", const GameTextLabel*, int32_t)
LOADPERMSEAMS_STEP(GUI_InstallTextIdCallback, "GUI_InstallTextIdCallback")
LOADPERMSEAMS_STEP(Input_InstallPressTestCallback, "Input_InstallPressTestCallback")
LOADPERMSEAMS_STEP(Lightning_CreateMaterial, "Lightning_CreateMaterial")
LOADPERMSEAMS_STEP(PlayerHud_Reset, "PlayerHud_Reset")
LOADPERMSEAMS_STEP(Extras_SetTable, "Extras_SetTable", int32_t)
LOADPERMSEAMS_STEP(Episodes_ConfigureList, "Episodes_ConfigureList", const char*, int32_t,
                   uintptr_t*, uintptr_t*)
LOADPERMSEAMS_STEP(EpisodeRewards_Build, "EpisodeRewards_Build", int32_t)
LOADPERMSEAMS_ARENA_STEP(GameLoadingIcon_InitializePerm, "GameLoadingIcon::InitializePerm")
LOADPERMSEAMS_STEP(InteractiveDisplays_InitializePerm,
                   "theInteractiveDisplayManager.InitializePerm", const char*, uintptr_t*,
                   uintptr_t*)
LOADPERMSEAMS_STEP(Shop_BuildExtraModels, "Shop_BuildExtraModels")
LOADPERMSEAMS_ARENA_STEP(Collection_CreateVariant1, "Collection_CreateVariant1")
LOADPERMSEAMS_STEP(Collection_SetFlagBits, "Collection_SetFlagBits")
LOADPERMSEAMS_ARENA_STEP(Collection_CreateAreaCollections, "Collection_CreateAreaCollections")
LOADPERMSEAMS_STEP(LevelObjects_InitForGame, "LevelObjects_InitForGame", int32_t, int32_t,
                   uintptr_t*, uintptr_t*)
// The door types' file is read by the security-door kind when it exists; the
// default type is chosen from whatever table is loaded (none yet: -1).
LOADPERMSEAMS_ARENA_STEP(CharScenes_Init, "CharScenes_Init")
LOADPERMSEAMS_ARENA_STEP(CharBits_Init, "CharBits_Init")
LOADPERMSEAMS_STEP(CharParts_SetFamilies, "CharParts_SetFamilies")
LOADPERMSEAMS_STEP(CharSys_FurtherSetup, "CharSys_FurtherSetup")
LOADPERMSEAMS_STEP(Customiser_SetBalloonSounds, "Customiser_SetBalloonSounds")
LOADPERMSEAMS_STEP(AnimIndexes_Configure, "AnimIndexes_Configure", const char*, uintptr_t*,
                   uintptr_t*)

// Of the character tables the game gives the animation layer, the
// animation trigger types are registered here (once): the game's conditions
// class, the built-in types with it, then the game's own types.
void CharTables_GiveAnimLayer() {
    QoSeamCall("CharTables_GiveAnimLayer");
    GameAnimTriggers_RegisterTypes(&g_edClassRegistry);
}
LOADPERMSEAMS_STEP(CharActions_Reset, "CharActions_Reset")
LOADPERMSEAMS_ARENA_STEP(Debris_Init, "Debris_Init")
LOADPERMSEAMS_ARENA_STEP(InitGameDebris, "InitGameDebris")
LOADPERMSEAMS_ARENA_STEP(CharShadows_InitMaterial, "CharShadows_InitMaterial")
LOADPERMSEAMS_STEP(Effects_ResetHelpers, "Effects_ResetHelpers")
LOADPERMSEAMS_ARENA_STEP(Areas_ConfigureAllCollections, "Areas_ConfigureAllCollections")
LOADPERMSEAMS_STEP(GameHooks_InstallVariant3, "GameHooks_InstallVariant3")
LOADPERMSEAMS_STEP(GameVariant_Table, "GameVariant_Table", int32_t)
LOADPERMSEAMS_STEP(CharGroups_BuildVariant1, "CharGroups_BuildVariant1")
#undef LOADPERMSEAMS_ARENA_STEP
#undef LOADPERMSEAMS_STEP

void LoadPermSeamsResetForTests() {
    Noise_Table = nullptr;
    Noise_TableSize = 0;
    CharProject_LastName = nullptr;
    CharProject_Loaded = 0;
    Music_TrackAnswer = -1;
    Areas_LevelTextSeen = nullptr;
    LoadPermSeams_shadowMaterial = nullptr;  // the material system's own reset takes it back
    LoadPermSeams_shadowTried = 0;
}
