// The framework's start-up and boot steps.
//
// GameFramework::StartUp and the boot sequence run every step through one
// table indexed by FrameworkStep: the module's own operation where it exists,
// the least of it where the module is not built yet (a class registration, a
// call of the GUI's least services), nothing where it belongs wholly to a
// later module. Tests install recording steps.
//
// Start-up steps run on the main thread in the order below, some inside a
// memory-usage section: "Framework Memory Manager 1" (the framework pool),
// "QoInitHardware", "GameFrameWork" with "ResourceLoader" inside it,
// "LevelEditor", "PholmSDK", "theSceneObjectHelper", "GameGUI", "CharSys" and
// "AnimationManager". Boot steps run on the background runner; those marked
// (main) are the boot sequence's requests, run by the main thread between
// frames (GameFramework::ServeBootRequests).
#pragma once

#include <cstdint>

class GameFramework;
class GUIDrawObject;

enum FrameworkStep : int32_t {
    // Start-up.
    kFwStepTimeFactors,     // FrameworkSetTimeFactors for 1/30 s (the smoothing factors' module)
    kFwStepStartUpBlock,    // takes the start-up block; 0 when it cannot
    kFwStepSampleRegion,    // values: size, name; carves "sfx_samples"
    kFwStepFrameworkPool,   // the framework pool and the memory-usage report's words; 0 on failure
    kFwStepSelfListener,    // the framework joins its own listener list
    kFwStepInitHardware,    // value: the option list
    kFwStepLock,            // the framework's lock, the engine switch, the pads made active
    kFwStepCameras,         // four view cameras
    kFwStepViewSet,         // the views, the default render command list, camera 0 current
    kFwStepResourceLoader,  // value: entries
    kFwStepSoundInterface,
    kFwStepLevelEditor,  // value: option; the class editor (the editor class registry), the
                         // rest of the level editor's start (its module) and its classes
    kFwStepPhysics,      // the physics library's start (its module) and its classes
    kFwStepSceneObjectClass,
    kFwStepGUI,      // the GUI thing
    kFwStepCharSys,  // the character system's start (its module) and its classes
    kFwStepLightingHelpers,
    kFwStepAIClasses,
    kFwStepKeyframeClasses,
    kFwStepAnimationManager,
    kFwStepParticleClasses,
    kFwStepLoadSaveThing,
    kFwStepThingManagers,
    kFwStepSceneNodeClass,
    kFwStepEngineView,     // engine view 0 prepared for the engine's view renderer
    kFwStepSetupLanguage,  // GameFramework::SetupLanguage
    kFwStepLanguageCheck,  // value: 21-entry presence table; non-zero: no choice needed
    kFwStepApplyLanguage,  // value: the language
    kFwStepBootRunner,     // hands the boot sequence to the background runner
    // Boot.
    kFwStepLanguageSelect,  // (main) values: language list, mode 2; non-zero: page opened
    kFwStepBootPagesLoad,   // (main) value: the boot GUI file; the page collection or 0
    kFwStepBootPageStart,   // (main) value: the page collection; starts its first page
    kFwStepTextLoad,        // value: the text table file; the rows kept
    kFwStepTextFixUp,       // (main) GameGUIThing::FixUpStringTableText
    kFwStepGUIStart,        // (main) the framework GUI
    kFwStepScreenMode,      // (main) value: the mode; QoPrimSetScreenMode
    kFwStepMenuReset,       // (main) ApiMenu_Reset
    kFwStepMenuPush,        // (main) values: page, start row; ApiMenu_PushPage
    kFwStepMenuDepth,       // (main) the menu page stack's depth
    kFwStepBootProject,     // the level editor's boot project (the lighting module)
    kFwStepEffectsStartUp,  // Effects_InitOnce
    kFwStepAudioConfig,     // SoundInterface::LoadAudioConfig
    kFwStepPopupInit,       // (main) the popup message record
    // Other boot work.
    kFwStepMainCall,  // (main) values: a FrameworkMainCallFn and its two arguments; its result
    kFwStepCount
};

struct FrameworkStepCall {
    int32_t step;
    GameFramework* framework;
    intptr_t value[4];
};

using FrameworkStepFn = intptr_t (*)(const FrameworkStepCall* call);

// Installs a step; null puts back its default. Returns the step it replaced
// (null outside the table).
FrameworkStepFn FrameworkSetStep(int32_t step, FrameworkStepFn fn);
// The step's name, as in "QoInitHardware"; "" outside the table.
const char* FrameworkStepName(int32_t step);
// Runs a step of the table.
intptr_t FrameworkRunStep(int32_t step, GameFramework* framework, intptr_t v0 = 0, intptr_t v1 = 0,
                          intptr_t v2 = 0, intptr_t v3 = 0);

// A call the main thread runs for work on the background runner.
using FrameworkMainCallFn = intptr_t (*)(intptr_t a, intptr_t b);

// Asks the main thread to run a step between frames (a boot request) and
// waits for its answer; 0 when the framework is told to stop first. Only for
// the background runner: the main thread would wait for itself.
intptr_t FrameworkBootAsk(GameFramework& framework, int32_t step, intptr_t v0 = 0, intptr_t v1 = 0,
                          intptr_t v2 = 0);

// The boot sequence, run on the background runner while frames run: the
// boot state from 0 to 7 through the language page (when wanted), the boot
// pages, the framework text, the framework GUI, the boot menu (page 1020,
// polled every 100 ms with the booting flag set until the menu stack is
// empty and the front end is not busy), the boot project, the effects
// start-up (when the defaults ask for it), the audio configuration (state 6
// only with a sound interface) and the popup record. Its GUI and menu calls
// are requests the main thread serves between frames; it ends early when its
// framework asks it to stop (the framework's destruction). Returns the popup
// page's "PopupText" object, null when there is none or the boot stopped.
GUIDrawObject* FrameworkBootSequence();

// The default steps back.
void FrameworkStepsResetForTests();
