// The engine's hardware start-up, run once on the main thread.
//
// QoInitHardware reads the caller's option list, creates the Direct3D object,
// starts the file system, loads the PC settings, detects the language and the
// shader model, applies the graphics-vendor presets, creates or adopts the
// window, then starts every engine module in a fixed order, most of them in a
// named section of the memory-usage report (g_qoMemTree, opened at the
// caller's cursor), and ends with two warm-up frames. Modules carve their
// permanent data from the caller's block between the cursor and the end.
//
// Every module operation it runs goes through one step table indexed by
// QoInitStep: the module's own operation where it exists, a step that does
// nothing where the module is not built yet. Tests install recording steps.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------------------
// Option list: pointer-sized words, a tag and its values, then the next tag,
// ended by kQoHwTagEnd. A tag may come more than once; the last one wins.
// Tags not named here are accepted and skipped with their values; words above
// 99 take no value.

enum : intptr_t {
    kQoHwTagEnd = 0,
    kQoHwTagFileOption0 = 4,  // the three option words of QoFileInitEx
    kQoHwTagFileOption1 = 6,
    kQoHwTagFileOption2 = 7,
    kQoHwTagRenderBuffer = 8,  // per-frame render buffer bytes (at least 4 MB used)
    kQoHwTagSoundOn = 10,      // switch, ignored, sample area address, its size
    kQoHwTagPad0 = 14,         // address of a word receiving pad record 0 (15 .. 17: 1 .. 3)
    kQoHwTagPad1 = 15,
    kQoHwTagPad2 = 16,
    kQoHwTagPad3 = 17,
    kQoHwTagTextFile0 = 23,  // localisation table file names
    kQoHwTagTextFile1 = 24,
    kQoHwTagTextFiles = 25,  // array of names and its count
    kQoHwTagEngineWord = 26,
    kQoHwTagTextures = 27,
    kQoHwTagSoundOff = 29,  // four ignored values
    kQoHwTagSoundArg = 37,
    kQoHwTagMaterials = 38,
    kQoHwTagTitle = 48,        // replaces the title after the settings load
    kQoHwTagFolderTitle = 49,  // title, only with tags 51 and 52
    kQoHwTagRegistryKey = 50,
    kQoHwTagMakerFolder = 51,
    kQoHwTagGameFolder = 52,
    kQoHwTagSavedGameId = 53,  // address of four words
    kQoHwTagFolderBase = 54,   // 1 documents, 0 application data; with 51 and 52
    kQoHwTagUserCallback = 55,
    kQoHwTagClearSwitch = 58,  // index below 10 of an engine switch to clear
    kQoHwTagExtraStep = 60,
    kQoHwTagAdoptWindow = 62,
    kQoHwTagAnimations = 71,
    kQoHwTagBloom = 73,
    kQoHwTagDepthOfField = 74,
    kQoHwTagExposure = 75,  // only with bloom
    kQoHwTagDeferredFilter = 78,
    kQoHwTagSpeedBlur = 80,
    kQoHwTagProcessColour = 81,
    kQoHwTagRingEffect = 82,
    kQoHwTagLensFilter = 83,
    kQoHwTagEngineSwitchA = 84,
    kQoHwTagEngineSwitchB = 85,
    kQoHwTagOcclusion = 86,
    kQoHwTagPadPorts = 90,
    kQoHwTagRegistrySwitchA = 91,  // 1: the PC settings use the registry ("Hires")
    kQoHwTagVariantBits = 92,
    kQoHwTagIcon = 93,
    kQoHwTagRegistrySwitchB = 94,  // 1: the PC settings are neither read nor written
    kQoHwTagEngineFlag = 95,       // no value
    kQoHwTagMovieGrab = 96,
    kQoHwTagMotionBlur = 97,
    kQoHwTagRenderSwitchA = 98,
    kQoHwTagRenderSwitchB = 99,
};

// `cursor` and `end` are the addresses of the caller's allocation cursor and
// block end; `options` the option list (null: none). Returns 1. Ends the
// process with exit code 1 when the window can be neither created nor
// adopted.
int QoInitHardware(uintptr_t* cursor, uintptr_t* end, const intptr_t* options);

// ---------------------------------------------------------------------------
// Engine values the start-up sets

constexpr int32_t kQoEngineSwitchCount = 10;
constexpr int32_t kQoRenderBufferMin = 4194304;

extern int32_t QoShaderLevel;                           // 0 none; 1 .. 6 (6: shader model 3)
extern int32_t QoBelowShaderModel3;                     // QoShaderLevel < 6
extern int32_t QoHardwareStarted;                       // set as the start-up's last step
extern uint8_t QoEngineSwitches[kQoEngineSwitchCount];  // all set, tag 58 clears one
extern int32_t QoEngineSwitchA;                         // tags 84 and 85
extern int32_t QoEngineSwitchB;
extern int32_t QoEngineFlag;             // tag 95
extern int32_t QoEngineSwitchFramework;  // set by the framework's start-up
// The localisation table files the start-up loads (step 31 of the list).
extern const char* const* QoTextFileList;
extern int32_t QoTextFileCount;

// ---------------------------------------------------------------------------
// Step table

enum QoInitStep : int32_t {
    kQoInitFileSysPrepare,
    kQoInitD3DInit,
    kQoInitFileInitEx,  // values: the three file options
    kQoInitTimerInit,
    kQoInitSettingsHandOver,  // values: registry key name, tag 91 switch, tag 94 switch
    kQoInitSettingsLoad,
    kQoInitFileVariants,
    kQoInitDetectLanguage,  // value: registry key name
    kQoInitCheckShaderModel,
    kQoInitExtraStep,
    kQoInitSettingsSave,
    kQoInitCreateWindow,  // values: instance, show command, icon id; non-zero on success
    kQoInitAdoptWindow,   // values: window, show command; non-zero on success
    kQoInitPrimInit,
    kQoInitEffectTexInit,
    kQoInitStartDevice,
    kQoInitRenderStateSetup,  // values: tag 98 switch, tag 99 switch
    kQoInitDeviceLockEnter,
    kQoInitSetBrightness,  // reads QoBrightness
    kQoInitHideCursor,
    kQoInitDeviceCursor,  // value: 0 (hide)
    kQoInitDefaultBufferSizes,
    kQoInitEngineStep,
    kQoInitMaterialTableSize,  // value: material count
    kQoInitShaderManager,      // values: source length, object size
    kQoInitRenderMeshInit,
    kQoInitMaterialsAllocate,
    kQoInitCamerasAllocate,
    kQoInitTexInit,   // value: texture count
    kQoInitMtlInit,   // value: material count
    kQoInitTextLoad,  // values: file list, count
    kQoInitRndrInit,  // value: render buffer size
    kQoInitDefaultMaterial,
    kQoInitPostEffectInit,  // value: post-effect option word
    kQoInitStencilShadowsInit,
    kQoInitQFntInit,
    kQoInitTimeBarInit,
    kQoInitAnimInit,           // value: animation count
    kQoInitSoundInit,          // values: tag 37 value, 2
    kQoInitSoundSampleMemory,  // values: area, size
    kQoInitSoundUpdateStart,   // value: 1
    kQoInitScreenMode,         // value: 1
    kQoInitInputInit,          // the input devices, once the window exists
    kQoInitPadCreate,          // value: pad number; returns the record or 0
    kQoInitOcclusionInit,      // value: tag 86 value
    kQoInitFmvInit,
    kQoInitShaderTempFree,
    kQoInitDeviceLockLeave,
    kQoInitRenderThreadStart,
    kQoInitMovieGrabInit,
    kQoInitBgProcInit,
    kQoInitViewClear,  // values: view, clear flags, colour (depth 0.0)
    kQoInitFrameBegin,
    kQoInitViewRender,
    kQoInitFrameEnd,
    kQoInitMtlSetupSwitches,
    kQoInitStepCount
};

struct QoInitCall {
    int32_t step;
    uintptr_t* cursor;
    uintptr_t* end;
    intptr_t value[4];
};

using QoInitStepFn = intptr_t (*)(const QoInitCall* call);

// Installs a step; null puts back its default. Returns the step it replaced.
QoInitStepFn QoInitSetStep(int32_t step, QoInitStepFn fn);
// The step's name, as in "QoFileInitEx"; "" outside the table.
const char* QoInitStepName(int32_t step);

// The default steps and the engine values back to their start values.
void QoInitResetForTests();
