/*
 * Builds the game's static objects from a fixed table of named steps and takes them down again
 * through registered exit actions. Each build helper constructs its object inside a static slot,
 * then registers a lambda that destroys that same slot. The table mixes these helpers with
 * start-up functions of other modules and with entries whose function is null. ZuboStaticInit_Run
 * hands the table to the shared runner and ZuboStaticInit_Exit runs what was registered, so moving
 * a step in the table also moves its place in the teardown.
 */
#include "game/framework/ZuboStaticInit.h"

#include "davade/qo3d/qoocclusionjob.h"
#include "davade/qofile/qogametextlabels.h"
#include "davade/qosound/qosoundrepeatmodes.h"
#include "davade/qovideo/qofmv.h"
#include "dovidaz/Effects/RtlEditor.h"
#include "dovidaz/Framework/FrameworkOptions.h"
#include "dovidaz/Framework/FrameworkStatics.h"
#include "dovidaz/GUI/GUIAsset.h"
#include "dovidaz/charsys/CharInst.h"
#include "game/bosses/BossJoints.h"
#include "game/characters/Customiser.h"
#include "game/gizmos/LedgePieces.h"
#include "game/hud/Transitions.h"
#include "game/progress/ArcadeManager.h"

// constinit makes the compiler reject a slot whose initialiser would have to run code, so the
// slots do not depend on the order in which source files are initialised. The object inside a slot
// exists from its Build call on, not from program start.
constinit QoStaticSlot<ZuboGameFramework> g_zuboFramework;
constinit QoStaticSlot<ZuboGameThing> g_zuboGameThing;
constinit QoStaticSlot<MemoryManager> g_customiserCharactersMemory;
constinit QoStaticSlot<MemoryManager> g_networkMemory;
constinit QoStaticSlot<MemoryManager> g_permBufferCharacterMemory;
constinit QoStaticSlot<MemoryManager> g_areaBufferCharacterMemory;
constinit QoStaticSlot<MemoryManager> g_levelMemory[kZuboLevelMemoryManagers];

namespace {

void ZuboStaticInitBuildCustomiserMemory() {
    g_customiserCharactersMemory.Build("Customiser Characters Memory Manager");
    // The lambda captures nothing and reaches the slot as a global, so it is still valid at exit,
    // long after this function has returned.
    QoStaticExitAdd("Customiser Characters Memory Manager",
                    [] { g_customiserCharactersMemory.Destroy(); });
}

// Its step stands before the framework's in the table, so the network memory is there when the
// framework is built and is destroyed after it.
void ZuboStaticInitBuildNetworkMemory() {
    g_networkMemory.Build("theNetworkMemory");
    QoStaticExitAdd("theNetworkMemory", [] { g_networkMemory.Destroy(); });
}

// Its step stands directly before the one for g_zuboGameThing. With exit in reverse, the framework
// is still alive when the thing leaves its listener list; swapping the two steps would break that.
void ZuboStaticInitBuildFramework() {
    g_zuboFramework.Build();
    QoStaticExitAdd("ZuboGameFramework", [] { g_zuboFramework.Destroy(); });
}

// Its destructor takes the listener part out of the framework's listener
// list first, then the thing part out of its manager.
void ZuboStaticInitBuildGameThing() {
    g_zuboGameThing.Build();
    QoStaticExitAdd("ZuboGameThing", [] { g_zuboGameThing.Destroy(); });
}

void ZuboStaticInitBuildPermBufferMemory() {
    g_permBufferCharacterMemory.Build("PermBuffer Character Memory Manager");
    QoStaticExitAdd("PermBuffer Character Memory Manager",
                    [] { g_permBufferCharacterMemory.Destroy(); });
}

// Built after the permanent-buffer manager, and so destroyed before it.
void ZuboStaticInitBuildAreaBufferMemory() {
    g_areaBufferCharacterMemory.Build("AreaBuffer Character Memory Manager");
    QoStaticExitAdd("AreaBuffer Character Memory Manager",
                    [] { g_areaBufferCharacterMemory.Destroy(); });
}

void ZuboStaticInitBuildLevelMemory() {
    for (QoStaticSlot<MemoryManager>& manager : g_levelMemory)
        manager.Build();
    // One action covers the whole array, because one step builds it.
    QoStaticExitAdd("level memory managers", [] {
        // Counts down to match the reverse order of the exit list: with two managers, i is 1, then
        // 0. The index has to be signed, since the loop ends when it reaches -1.
        for (int32_t i = kZuboLevelMemoryManagers - 1; i >= 0; --i)
            g_levelMemory[i].Destroy();
    });
}

}  // namespace

// Start-up values of the modules come first: their exit actions, if any, run
// last. Then the objects in their fixed order.
constinit const QoStaticInitStep kZuboStaticInitSteps[] = {
    {"boss joint tables", BossJoints_Init},
    {"sound repeat modes", QoSoundRepeatModesInit},
    {"ledge pieces", LedgePieces_Init},
    {"PendingVideoSettings", GuiPendingSettings_StaticInit},
    {"GWizMenuHelper", nullptr},
    {"WordHandle", nullptr},
    {"Customiser Characters Memory Manager", ZuboStaticInitBuildCustomiserMemory},
    {"ResourceEntryList 1", nullptr},
    {"ResourceEntryList 2", nullptr},
    {"theNetworkMemory", ZuboStaticInitBuildNetworkMemory},
    {"ResourceEntryList 3", nullptr},
    {"ZuboGameFramework", ZuboStaticInitBuildFramework},
    {"ZuboGameThing", ZuboStaticInitBuildGameThing},
    {"customiser pools", Customiser_BuildStaticPools},
    {"job_occlusion", QoOcclusionJobRegister},
    {"QoFmvBuffer", QoFmvBuffersInit},
    {"QoFmvStreamBink", QoFmvStreamsCreate},
    {"ZuboapiText built-in texts", ZuboapiText_SetBuiltInTexts},
    {"PermBuffer Character Memory Manager", ZuboStaticInitBuildPermBufferMemory},
    {"AreaBuffer Character Memory Manager", ZuboStaticInitBuildAreaBufferMemory},
    {"level memory managers", ZuboStaticInitBuildLevelMemory},
    {"ResourceEntryList array", nullptr},
    {"transitions", Transitions_Build},
    {"ArcadeManager", ArcadeManager_StaticInit},
    {"GizmoPickup", nullptr},
    {"AIConvexAreaHelper", nullptr},
    {"AIConvexCreatureHelper", nullptr},
    {"AIConvexLocatorHelper", nullptr},
    {"AIConvexLocatorLinkHelper", nullptr},
    {"AIConvexLocatorSetHelper", nullptr},
    {"AIConvexDoorHelper", nullptr},
    {"CustomConvexNodeHelper", nullptr},
    {"CustomConvexNodeVertexHelper", nullptr},
    {"GrouperHelper", nullptr},
    {"ConvexEdgeHelper", nullptr},
    {"ConvexLinkHelper", nullptr},
    {"ConvexDynamicLinkHelper", nullptr},
    {"ConvexGraphHelper", nullptr},
    {"ConvexNodeHelper", nullptr},
    {"NavMeshHelper", nullptr},
    {"SoundHelper", nullptr},
    {"CharAnimState", CharAnimState_StaticInit},
    {"CutSceneThing", nullptr},
    {"RigidObjectHelper", nullptr},
    {"WaterObjectHelper", nullptr},
    {"ControllerObjectHelper", nullptr},
    {"LevelEditor", nullptr},
    {"SceneObjectHelper", nullptr},
    {"SplineHelper", nullptr},
    {"KnotHelper", nullptr},
    {"ParticlesHelper", nullptr},
    {"PtlTypeHelper", nullptr},
    {"PartsHelper", nullptr},
    {"SceneNodeHelper", nullptr},
    {"ClassEditor", nullptr},
    {"KeyframeListHelper", nullptr},
    {"KeyframeSubListHelper", nullptr},
    {"KeyframeHelper", nullptr},
    {"KeyframeSubHelper", nullptr},
    {"KeyframeEventHelper", nullptr},
    {"GUISceneGSCList", GUI_BuildSceneList},
    {"TGUIAssetList<GUIBitmap>", GUI_BuildBitmapList},
    {"deleted GUI assets", GUI_BuildDeletedAssetList},
    {"TGUIAssetList<GameGUI::GUIFont>", GUI_BuildFontList},
    {"GlobalEffects", GlobalEffects_StaticInit},
    {"FogHelper", FogHelper_StaticInit},
    {"QoDynamicLightEditor", nullptr},
    {"FrameworkThing", FrameworkThing_StaticInit},
};
// Derived from the table, so a new step is counted without a second edit. It has to follow the
// definition: the header declares the array without a size, and sizeof needs the complete type.
constinit const int32_t kZuboStaticInitStepCount =
    int32_t(sizeof kZuboStaticInitSteps / sizeof kZuboStaticInitSteps[0]);

// ZuboMain calls this after its environment checks and before it installs the hooks and enters the
// platform loop.
bool ZuboStaticInit_Run() {
    return QoStaticInitRun(kZuboStaticInitSteps, kZuboStaticInitStepCount);
}

// Has to wait until the platform entry has returned. When ZuboMain stops early on a bad
// environment value, the list has not run and this is not called either.
void ZuboStaticInit_Exit() { QoStaticExitRun(); }
