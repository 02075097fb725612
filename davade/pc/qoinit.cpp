/*
 * Starts the engine by running a fixed sequence of steps, each called through a table whose
 * entries can be replaced one by one. QoInitHardware first sets defaults, then reads the caller's
 * tag list into a local option record, though some tags write engine globals at once. Steps get a
 * small call record with the start-up block's cursor and end and up to four values taken from the
 * options, the settings or the device record. The order carries the dependencies: settings before
 * the window, the window before the device, the device lock around the renderer's start, and the
 * render thread after the lock is released. Two frames are run before the started flag is set.
 */
#include "davade/pc/qoinit.h"

#include "davade/pc/pcsettings.h"
#include "davade/pc/qoappnames.h"
#include "davade/pc/qocapture.h"
#include "davade/pc/qod3d.h"
#include "davade/pc/qoentry.h"
#include "davade/pc/qoframe.h"
#include "davade/pc/qoinput.h"
#include "davade/pc/qolanguage.h"
#include "davade/pc/qopad.h"
#include "davade/pc/qorenderthread.h"
#include "davade/pc/qowindow.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qofont.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qomtlsetup.h"
#include "davade/qo3d/qoocclusion.h"
#include "davade/qo3d/qopostfx.h"
#include "davade/qo3d/qoprim.h"
#include "davade/qo3d/qorenderbuffer.h"
#include "davade/qo3d/qorenderstate.h"
#include "davade/qo3d/qorndrviews.h"
#include "davade/qo3d/qosceneinit.h"
#include "davade/qo3d/qoshadermgr.h"
#include "davade/qo3d/qotexdecode.h"
#include "davade/qocore/qobgproc.h"
#include "davade/qocore/qocritsect.h"
#include "davade/qocore/qomem.h"
#include "davade/qocore/qomemaligned.h"
#include "davade/qocore/qothread.h"
#include "davade/qocore/qoutil.h"
#include "davade/qofile/qoext.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qoheap.h"
#include "davade/qofile/qotextload.h"
#include "davade/qosound/qosound.h"
#include "davade/qovideo/qofmv.h"
#include "platform/os.h"
#include "platform/ui_window.h"

#include <cstdlib>
#include <cstring>

// InitHighDetailPresets lowers this to 2 when high detail ends up off, so code reading it after
// the start-up sees the capped level.
constinit int32_t QoShaderLevel = 0;
// Derived after that cap, so after the start-up it is 1 exactly when high detail is off: with
// UseHires set the level is at least 6, without it at most 2.
constinit int32_t QoBelowShaderModel3 = 0;
// Stays 0 through all the steps, the two start-up frames included; it becomes 1 as the last act of
// QoInitHardware.
constinit int32_t QoHardwareStarted = 0;
// The start-up sets these to 1 before it reads the tags, and the clear-switch tag then turns
// single ones off, so 0 means switched off or not started yet.
constinit uint8_t QoEngineSwitches[kQoEngineSwitchCount] = {};
constinit int32_t QoEngineSwitchA = 0;
constinit int32_t QoEngineSwitchB = 0;
constinit int32_t QoEngineFlag = 0;
constinit int32_t QoEngineSwitchFramework = 0;
// Points either at the caller's own array or at a list made by InitTextFiles. The name strings are
// the caller's in both cases and are not copied here.
constinit const char* const* QoTextFileList = nullptr;
constinit int32_t QoTextFileCount = 0;

namespace {

// ---------------------------------------------------------------------------
// Default steps

intptr_t InitStepNothing(const QoInitCall*) { return 1; }

// Reads QoAppWindow at the time of the call, so it has to run after a window was created or
// adopted.
intptr_t InitStepInputInit(const QoInitCall*) { return QoInputInit(QoAppWindow, QoAppInstance); }

// The record's address travels back as an integer; InitPadRecords turns it into a pointer again or
// stores it in the caller's variable.
intptr_t InitStepPadCreate(const QoInitCall* call) {
    return reinterpret_cast<intptr_t>(QoPadCreate(int32_t(call->value[0])));
}

intptr_t InitStepFileSysPrepare(const QoInitCall*) {
    QoFileSysPrepare();
    return 1;
}

intptr_t InitStepD3DInit(const QoInitCall*) {
    QoD3DInit(&QoDeviceRecord);
    return 1;
}

intptr_t InitStepCheckShaderModel(const QoInitCall*) { return QoCheckShaderModel(); }

// Value 0 is the program instance, value 1 the show command and value 2 the icon. A zero result
// makes QoInitHardware end the process.
intptr_t InitStepCreateWindow(const QoInitCall* c) {
    return QoCreateAppWindow(reinterpret_cast<void*>(c->value[0]), int32_t(c->value[1]),
                             int32_t(c->value[2]));
}

intptr_t InitStepAdoptWindow(const QoInitCall* c) {
    return QoAdoptWindow(reinterpret_cast<plat::ui::Window*>(c->value[0]), int32_t(c->value[1]));
}

intptr_t InitStepStartDevice(const QoInitCall*) {
    QoD3DStartDevice(&QoDeviceRecord);
    return 1;
}

intptr_t InitStepFileInitEx(const QoInitCall* c) {
    return QoFileInitEx(c->cursor, c->end, int32_t(c->value[0]), int32_t(c->value[1]),
                        int32_t(c->value[2]));
}

intptr_t InitStepTimerInit(const QoInitCall*) {
    QoTimerInit();
    return 1;
}

// The settings record takes the key name, the registry switch (tag 91) and
// the settings-disabled switch (tag 94), and its path in the per-user folder.
intptr_t InitStepSettingsHandOver(const QoInitCall* c) {
    PCSettingsHandOver(reinterpret_cast<const char*>(c->value[0]), int32_t(c->value[1]),
                       int32_t(c->value[2]));
    return 1;
}

intptr_t InitStepSettingsLoad(const QoInitCall*) {
    g_pcSettings.Load();
    return 1;
}

intptr_t InitStepSettingsSave(const QoInitCall*) { return g_pcSettings.Save(); }

// The default has to be in place before the detection, which takes no argument of its own.
intptr_t InitStepDetectLanguage(const QoInitCall* c) {
    QoDetectLanguageSetDefault(reinterpret_cast<const char*>(c->value[0]));
    return QoDetectLanguageDefault();
}

intptr_t InitStepFileVariants(const QoInitCall*) {
    QoExtTableBuild(0);
    return 1;
}

intptr_t InitStepRenderStateSetup(const QoInitCall* c) {
    QoRenderStateSetup(int32_t(c->value[0]), int32_t(c->value[1]));
    return 1;
}

// This step and the leave step below form a pair. Replacing one of them alone would leave the lock
// held after the start-up, or release it without its enter.
intptr_t InitStepDeviceLockEnter(const QoInitCall*) { return QoCritSectEnter(QoDeviceLock); }

intptr_t InitStepDeviceLockLeave(const QoInitCall*) { return QoCritSectLeave(QoDeviceLock); }

// Takes its value from the global, which QoInitHardware works out from the settings just before it
// runs this step.
intptr_t InitStepSetBrightness(const QoInitCall*) {
    QoD3DSetBrightness(QoBrightness);
    return 1;
}

intptr_t InitStepHideCursor(const QoInitCall*) {
    plat::ui::setCursorVisible(false);
    return 1;
}

intptr_t InitStepDeviceCursor(const QoInitCall* c) {
    QoDeviceShowCursor(int32_t(c->value[0]));
    return 1;
}

intptr_t InitStepDefaultBufferSizes(const QoInitCall*) {
    QoSetDefaultBufferSizes();
    return 1;
}

// The material system, the built-in shader pairs, the default material and
// the debug pair; then the primitive layer, whose own step runs before the
// device and the materials exist: its vertex declarations and default
// materials, and the unit meshes in the device's buffers.
intptr_t InitStepMtlInit(const QoInitCall* c) {
    if (!QoMtlInitEx(int32_t(c->value[0])))
        return 0;
    // The built-in shaders are made on the device, so a start without one leaves them out and
    // still makes the materials.
    if (QoDevice && QoDevice->device)
        QoBuiltinShadersCreate();
    QoMtlCreateDefault();
    // Merely receives the two pointers; the step does not hand them on.
    QoMaterial* debug[2];
    QoMtlCreateDebugPair(debug);
    QoPrimInit();
    return 1;
}

intptr_t InitStepDefaultMaterial(const QoInitCall*) {
    QoRndrCreateDefaultMaterial();
    return 1;
}

intptr_t InitStepPostEffectInit(const QoInitCall* c) {
    QoPostEffectInit(int32_t(c->value[0]), c->cursor, c->end);
    return 1;
}

intptr_t InitStepStencilShadowsInit(const QoInitCall* c) {
    QoStencilShadowsInit(c->cursor, c->end);
    return 1;
}

intptr_t InitStepQFntInit(const QoInitCall* c) {
    QoQFntInit(c->cursor, c->end);
    return 1;
}

intptr_t InitStepTimeBarInit(const QoInitCall* c) {
    QoTimeBarInitEx(c->cursor, c->end);
    return 1;
}

intptr_t InitStepSoundInit(const QoInitCall* c) {
    QoSoundInitV(c->cursor, c->end, int32_t(c->value[0]), int32_t(c->value[1]));
    return 1;
}

// Value 0 is the address of the sample memory and value 1 its size, the third and fourth values of
// the sound tag.
intptr_t InitStepSoundSampleMemory(const QoInitCall* c) {
    QoSoundSetSampleMemory(reinterpret_cast<void*>(c->value[0]), uint32_t(c->value[1]));
    return 1;
}

intptr_t InitStepSoundUpdateStart(const QoInitCall* c) {
    QoSoundStartUpdate(int32_t(c->value[0]));
    return 1;
}

intptr_t InitStepScreenMode(const QoInitCall* c) {
    return QoPrimSetScreenMode(int32_t(c->value[0]));
}

intptr_t InitStepOcclusionInit(const QoInitCall* c) {
    QoOcclusionManagerInit(int32_t(c->value[0]), c->cursor, c->end);
    return 1;
}

intptr_t InitStepFmvInit(const QoInitCall* c) {
    QoFmvInitSystem(c->cursor, c->end);
    return 1;
}

intptr_t InitStepMovieGrabInit(const QoInitCall* c) {
    QoMovieGrabInit(c->cursor, c->end);
    return 1;
}

intptr_t InitStepBgProcInit(const QoInitCall* c) { return bgProcInit(c->cursor, c->end); }

// The localisation tables of the file list, into the start-up block.
intptr_t InitStepTextLoad(const QoInitCall* c) {
    // The cursor goes in by address so that the loader can move it, the end by value; without a
    // start-up block nothing is loaded and the step still returns 1.
    if (c->cursor && c->end)
        QoTextLoadFileList(reinterpret_cast<const char* const*>(c->value[0]), int32_t(c->value[1]),
                           c->cursor, *c->end);
    return 1;
}

// Of the renderer's start-up, the per-frame render buffer (two halves of the
// size asked for) and the engine limits.
intptr_t InitStepRndrInit(const QoInitCall* c) {
    // The size has already been raised to the minimum by QoInitHardware; a caller running this
    // step by another way must do that itself.
    QoRenderBufferInit(c->cursor, c->end, uint32_t(c->value[0]));
    QoRndrResetFrameLimits();
    return 1;
}

intptr_t InitStepRenderThreadStart(const QoInitCall*) { return QoRenderThreadStart(); }

// The texture records and the decode thread, carved from the start-up block.
intptr_t InitStepTexInit(const QoInitCall* c) {
    return QoTexPoolInit(int32_t(c->value[0]), c->cursor, 0, c->end);
}

intptr_t InitStepViewClear(const QoInitCall* c) {
    QoEngineViewSetClear(int32_t(c->value[0]), uint32_t(c->value[1]), uint32_t(c->value[2]), 0.0f);
    return 1;
}

// Opens the frame that InitStepFrameEnd closes, so the two steps must be replaced or run together
// to keep the open-frame count level.
intptr_t InitStepFrameBegin(const QoInitCall*) { return QoFrameBegin(); }

intptr_t InitStepViewRender(const QoInitCall*) {
    QoRndrDrawViews();
    return 1;
}

intptr_t InitStepFrameEnd(const QoInitCall*) {
    QoFrameEnd();
    return 1;
}

// The shader manager over the start-up arena (the step's two values, the
// original loader's sizes, are not needed: the uber-shader is the program's).
intptr_t InitStepShaderManager(const QoInitCall* call) {
    return QoShaderManagerStartUp(call->cursor, call->end) ? 1 : 0;
}

intptr_t InitStepMtlSetupSwitches(const QoInitCall*) {
    QoMtlSetupSwitchesInit();
    return 1;
}

// The name is what QoInitStepName returns. It belongs to the step's place in the table and stays
// the same when the function is replaced.
struct InitStepEntry {
    const char* name;
    QoInitStepFn fn;
};

// The modules behind the steps that do nothing (InitStepNothing) are not
// built yet: the animation module, the renderer's
// start-up beyond its render buffer, the pads and the movie grabber.
constexpr InitStepEntry kInitDefaultSteps[kQoInitStepCount] = {
    {"QoFileSysPrepare", InitStepFileSysPrepare},
    {"QoD3DInit", InitStepD3DInit},
    {"QoFileInitEx", InitStepFileInitEx},
    {"QoTimerInit", InitStepTimerInit},
    {"PCSettings hand-over", InitStepSettingsHandOver},
    {"PCSettings::Load", InitStepSettingsLoad},
    {"file-name variants", InitStepFileVariants},
    {"QoDetectLanguage", InitStepDetectLanguage},
    {"QoCheckShaderModel", InitStepCheckShaderModel},
    {"extra engine step", InitStepNothing},
    {"PCSettings::Save", InitStepSettingsSave},
    {"QoCreateAppWindow", InitStepCreateWindow},
    {"window adoption", InitStepAdoptWindow},
    {"QoPrimInit", InitStepNothing},  // the primitive layer starts with the materials
    {"QoEffectTexInitSystem", InitStepNothing},
    {"QoD3DStartDevice", InitStepStartDevice},
    {"QoRenderStateSetup", InitStepRenderStateSetup},
    {"device lock enter", InitStepDeviceLockEnter},
    {"QoD3DSetBrightness", InitStepSetBrightness},
    {"SetCursor", InitStepHideCursor},
    {"QoDeviceShowCursor", InitStepDeviceCursor},
    {"QoSetDefaultBufferSizes", InitStepDefaultBufferSizes},
    {"engine step", InitStepNothing},
    {"material-table sizing", InitStepNothing},
    {"Shader Manager", InitStepShaderManager},
    {"QoRenderMesh::ClassInit", InitStepNothing},
    {"qoapi.MaterialsAllocate", InitStepNothing},
    {"qoapi.CamerasAllocate", InitStepNothing},
    {"QoTexInitEx", InitStepTexInit},
    {"QoMtlInitEx", InitStepMtlInit},
    {"localisation load", InitStepTextLoad},
    {"QoRndrInitEx", InitStepRndrInit},
    {"default material", InitStepDefaultMaterial},
    {"QoPostEffectInit", InitStepPostEffectInit},
    {"QoStencilShadowsInit", InitStepStencilShadowsInit},
    {"QoQFntInit", InitStepQFntInit},
    {"QoTimeBarInitEx", InitStepTimeBarInit},
    {"QoAnimInit", InitStepNothing},
    {"QoSoundInitV", InitStepSoundInit},
    {"sound sample memory", InitStepSoundSampleMemory},
    {"sound update start", InitStepSoundUpdateStart},
    {"QoPrimSetScreenMode", InitStepScreenMode},
    {"QoInputInit", InitStepInputInit},
    {"pad record", InitStepPadCreate},
    {"QoOcclusionManagerInit", InitStepOcclusionInit},
    {"QoFmvInitSystem", InitStepFmvInit},
    {"shader-manager block free", InitStepNothing},
    {"device lock leave", InitStepDeviceLockLeave},
    {"QoRenderThreadStart", InitStepRenderThreadStart},
    {"QoMovieGrabInit", InitStepMovieGrabInit},
    {"bgProcInit", InitStepBgProcInit},
    {"view clear", InitStepViewClear},
    {"QoFrameBegin", InitStepFrameBegin},
    {"view render", InitStepViewRender},
    {"QoFrameEnd", InitStepFrameEnd},
    {"material set-up switches", InitStepMtlSetupSwitches},
};

// Does no range check: the table builder stays within the count and QoInitSetStep tests the index
// first.
constexpr QoInitStepFn InitDefaultFn(int32_t step) { return kInitDefaultSteps[step].fn; }

// Evaluated at compile time, which lets g_initSteps be constinit: the working table is filled
// before any dynamic initialiser runs, so steps can be replaced that early. The return type is
// auto because the table type is local to the function.
constexpr auto InitDefaultTable() {
    struct Table {
        QoInitStepFn fn[kQoInitStepCount];
    } table{};
    for (int32_t i = 0; i < kQoInitStepCount; ++i)
        table.fn[i] = InitDefaultFn(i);
    return table;
}

// The working copy that InitRun calls through. The constant table stays untouched, so a default
// can be put back at any time.
constinit auto g_initSteps = InitDefaultTable();
// The localisation file list the start-up made from the C heap (kept for the
// program's life; a test reset frees it).
constinit const char** g_initTextListMade = nullptr;

// ---------------------------------------------------------------------------
// Options

// Values taken by each tag below 100; words above 99 take none.
constexpr uint8_t kInitTagValues[100] = {
    0, 0, 0, 0, 1, 1, 1, 1, 1, 2,  // 0 .. 9
    4, 2, 0, 0, 1, 1, 1, 1, 0, 0,  // 10 .. 19
    3, 2, 1, 1, 1, 2, 1, 1, 1, 4,  // 20 .. 29
    0, 2, 1, 1, 2, 1, 2, 1, 1, 0,  // 30 .. 39
    0, 1, 1, 1, 1, 1, 0, 0, 1, 1,  // 40 .. 49
    1, 1, 1, 1, 1, 1, 1, 2, 1, 1,  // 50 .. 59
    1, 1, 1, 0, 0, 1, 0, 0, 1, 0,  // 60 .. 69
    0, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 70 .. 79
    1, 1, 1, 1, 1, 1, 1, 0, 1, 0,  // 80 .. 89
    1, 1, 1, 1, 1, 0, 1, 1, 1, 1,  // 90 .. 99
};

// The initial values are what the start-up uses when a tag is absent. Pointers are borrowed from
// the tag list, and some go on into engine globals, so strings such as the window title must
// outlive the start-up.
struct InitOptions {
    intptr_t fileOptions[3] = {0, 1, 0};
    intptr_t renderBuffer = 2097152;
    int32_t soundOn = 0;
    intptr_t sound[4] = {};
    intptr_t padSlots[4] = {};
    const char* textFile0 = nullptr;
    const char* textFile1 = nullptr;
    const char* const* textFiles = nullptr;
    int32_t textFileCount = 0;
    int32_t textures = 2048;
    int32_t soundArg = 3;
    int32_t materials = 1024;
    const char* title = nullptr;
    const char* folderTitle = QoWindowTitle;
    const char* registryKey = "OrbiskKey";
    const char* makerFolder = "Orbisk";
    const char* gameFolder = "GameTitle";
    // Separate from the folder name itself, which has a default and so cannot show whether the
    // caller gave one.
    bool makerGiven = false;
    bool gameGiven = false;
    const uint32_t* savedGameId = nullptr;
    int32_t folderBase = 1;
    void (*userCallback)() = nullptr;
    intptr_t extraStep = 0;
    intptr_t adoptWindow = 0;
    int32_t animations = 160;
    uint8_t bloom = 0, depthOfField = 0, exposure = 0, speedBlur = 0, processColour = 0;
    uint8_t ringEffect = 0, lensFilter = 0, motionBlur = 0;
    int32_t occlusion = 0;
    int32_t registrySwitchA = 0;
    int32_t registrySwitchB = 0;
    int32_t icon = 0;
    int32_t movieGrab = 0;
    int32_t renderSwitchA = 0;
    int32_t renderSwitchB = 0;
};

// Tests the value before narrowing it: a plain cast to a byte would turn 256 into 0, while this
// gives 1.
uint8_t InitSwitch(intptr_t value) { return value ? 1 : 0; }

// Stores one tag's values; tags without an effect are skipped.
void InitTakeTag(InitOptions& o, uintptr_t tag, const intptr_t* v) {
    // When a tag is given twice, the later one overwrites the earlier. The values start at v, and
    // a case may read no more of them than kInitTagValues lists for its tag.
    switch (tag) {
        case kQoHwTagFileOption0:
            o.fileOptions[0] = v[0];
            break;
        case kQoHwTagFileOption1:
            o.fileOptions[1] = v[0];
            break;
        case kQoHwTagFileOption2:
            o.fileOptions[2] = v[0];
            break;
        case kQoHwTagRenderBuffer:
            o.renderBuffer = v[0];
            break;
        case kQoHwTagSoundOn:
            o.soundOn = InitSwitch(v[0]);
            for (int i = 0; i < 4; ++i)
                o.sound[i] = v[i];
            break;
        case kQoHwTagPad0:
        case kQoHwTagPad1:
        case kQoHwTagPad2:
        case kQoHwTagPad3:
            // Relies on the four pad tags being consecutive numbers: kQoHwTagPad2 minus
            // kQoHwTagPad0 is 2, the index of the third slot.
            o.padSlots[tag - kQoHwTagPad0] = v[0];
            break;
        case kQoHwTagTextFile0:
            o.textFile0 = reinterpret_cast<const char*>(v[0]);
            break;
        case kQoHwTagTextFile1:
            o.textFile1 = reinterpret_cast<const char*>(v[0]);
            break;
        case kQoHwTagTextFiles:
            o.textFiles = reinterpret_cast<const char* const*>(v[0]);
            o.textFileCount = int32_t(v[1]);
            break;
        case kQoHwTagEngineWord:
            // Written straight to the global, so it already holds during the steps that follow the
            // option reading.
            QoEngineWord = v[0];
            break;
        case kQoHwTagTextures:
            o.textures = int32_t(v[0]);
            break;
        case kQoHwTagSoundOff:
            // Leaves the four sound values as they are and clears just the switch, so whichever of
            // the on and off tags comes last in the list decides.
            o.soundOn = 0;
            break;
        case kQoHwTagSoundArg:
            o.soundArg = int32_t(v[0]);
            break;
        case kQoHwTagMaterials:
            o.materials = int32_t(v[0]);
            break;
        case kQoHwTagTitle:
            o.title = reinterpret_cast<const char*>(v[0]);
            break;
        case kQoHwTagFolderTitle:
            // A null keeps the default title; the registry key below is stored as given, null
            // included.
            if (v[0])
                o.folderTitle = reinterpret_cast<const char*>(v[0]);
            break;
        case kQoHwTagRegistryKey:
            o.registryKey = reinterpret_cast<const char*>(v[0]);
            break;
        case kQoHwTagMakerFolder:
            o.makerFolder = reinterpret_cast<const char*>(v[0]);
            // A null name counts as not given, and QoInitHardware takes over the folder names only
            // when both the maker and the game folder were given.
            o.makerGiven = o.makerFolder != nullptr;
            break;
        case kQoHwTagGameFolder:
            o.gameFolder = reinterpret_cast<const char*>(v[0]);
            o.gameGiven = o.gameFolder != nullptr;
            break;
        case kQoHwTagSavedGameId:
            o.savedGameId = reinterpret_cast<const uint32_t*>(v[0]);
            break;
        case kQoHwTagFolderBase:
            o.folderBase = int32_t(v[0]);
            break;
        case kQoHwTagUserCallback:
            o.userCallback = reinterpret_cast<void (*)()>(v[0]);
            break;
        case kQoHwTagClearSwitch:
            // Outside input: an index of 10 or more would clear a word past the table.
            if (uintptr_t(v[0]) < uintptr_t(kQoEngineSwitchCount))
                QoEngineSwitches[v[0]] = 0;
            break;
        case kQoHwTagExtraStep:
            o.extraStep = v[0];
            break;
        case kQoHwTagAdoptWindow:
            o.adoptWindow = v[0];
            break;
        case kQoHwTagAnimations:
            o.animations = int32_t(v[0]);
            break;
        case kQoHwTagBloom:
            o.bloom = InitSwitch(v[0]);
            break;
        case kQoHwTagDepthOfField:
            o.depthOfField = InitSwitch(v[0]);
            break;
        case kQoHwTagExposure:
            o.exposure = InitSwitch(v[0]);
            break;
        case kQoHwTagDeferredFilter:
            // Here just the value 1 switches on; 2 counts as off, unlike the tags that go through
            // InitSwitch. The two registry switches follow the same rule.
            QoDeferredFilterOn = v[0] == 1 ? 1 : 0;
            break;
        case kQoHwTagSpeedBlur:
            o.speedBlur = InitSwitch(v[0]);
            break;
        case kQoHwTagProcessColour:
            o.processColour = InitSwitch(v[0]);
            break;
        case kQoHwTagRingEffect:
            o.ringEffect = InitSwitch(v[0]);
            break;
        case kQoHwTagLensFilter:
            o.lensFilter = InitSwitch(v[0]);
            break;
        case kQoHwTagEngineSwitchA:
            QoEngineSwitchA = InitSwitch(v[0]);
            break;
        case kQoHwTagEngineSwitchB:
            QoEngineSwitchB = InitSwitch(v[0]);
            break;
        case kQoHwTagOcclusion:
            o.occlusion = int32_t(v[0]);
            break;
        case kQoHwTagPadPorts:
            QoPadSetSlotCount(int32_t(v[0]));  // 1 to 4; others are refused
            break;
        case kQoHwTagRegistrySwitchA:
            o.registrySwitchA = v[0] == 1 ? 1 : 0;
            break;
        case kQoHwTagVariantBits:
            QoExtSetOptionBits(uint32_t(v[0]));
            break;
        case kQoHwTagIcon:
            // Keeps the low 16 bits, so 0x12345 becomes 0x2345.
            o.icon = int32_t(v[0] & 0xFFFF);
            break;
        case kQoHwTagRegistrySwitchB:
            o.registrySwitchB = v[0] == 1 ? 1 : 0;
            break;
        case kQoHwTagEngineFlag:
            // The presence of the tag is enough; its value is not looked at.
            QoEngineFlag = 1;
            break;
        case kQoHwTagMovieGrab:
            o.movieGrab = InitSwitch(v[0]);
            break;
        case kQoHwTagMotionBlur:
            o.motionBlur = InitSwitch(v[0]);
            break;
        case kQoHwTagRenderSwitchA:
            o.renderSwitchA = InitSwitch(v[0]);
            break;
        case kQoHwTagRenderSwitchB:
            o.renderSwitchB = InitSwitch(v[0]);
            break;
        default:
            // Nothing needs skipping for an unknown tag, since InitReadOptions has already stepped
            // over its values.
            break;
    }
}

// Walks a flat list of words, a tag followed by its values, up to the end tag; a list without that
// tag would be read past its end. A null list leaves the defaults standing.
void InitReadOptions(InitOptions& o, const intptr_t* options) {
    if (!options)
        return;
    for (const intptr_t* p = options;;) {
        // Read as unsigned, so a negative word becomes a huge number, lands above 99 and is passed
        // over without values.
        uintptr_t tag = uintptr_t(*p++);
        if (tag == kQoHwTagEnd)
            return;
        const intptr_t* values = p;
        // The count keeps the walk in step. In the list 25, names, 3, end, tag 25 takes two
        // values, so p moves over the names and the 3 onto the end tag; a count of 1 would make
        // the 3 be read as a tag.
        p += tag < 100 ? kInitTagValues[tag] : 0;
        InitTakeTag(o, tag, values);
    }
}

// ---------------------------------------------------------------------------
// Running steps

struct InitBlock {
    // Both point to the caller's own variables, so when a step moves the cursor the steps after it
    // start from the new place.
    uintptr_t* cursor;
    uintptr_t* end;
};

// Calls whatever function the table holds now, so a replaced step is used from the next run on.
// The call record lives on the stack for this one call, and a step must not keep its address.
intptr_t InitRun(int32_t step, const InitBlock& b, intptr_t v0 = 0, intptr_t v1 = 0,
                 intptr_t v2 = 0, intptr_t v3 = 0) {
    const QoInitCall call = {step, b.cursor, b.end, {v0, v1, v2, v3}};
    return g_initSteps.fn[step](&call);
}

// A begin needs its matching InitSectionEnd. The tree is given the cursor at both ends, and what a
// step carves in between lies in the difference.
void InitSectionBegin(const char* name, const InitBlock& b) {
    QoMemSectionBegin(&g_qoMemTree, name, b.cursor);
}

void InitSectionEnd(const InitBlock& b) { QoMemSectionEnd(&g_qoMemTree, b.cursor); }

// A step inside a memory-usage section named after it.
void InitSection(const char* name, int32_t step, const InitBlock& b, intptr_t v0 = 0,
                 intptr_t v1 = 0, intptr_t v2 = 0) {
    // The step's result is dropped here, so steps whose result matters, such as the window and pad
    // steps, are run through InitRun directly.
    InitSectionBegin(name, b);
    InitRun(step, b, v0, v1, v2);
    InitSectionEnd(b);
}

// ---------------------------------------------------------------------------
// Graphics-vendor presets

enum : int32_t { kInitVendorNone, kInitVendorNvidiaAti, kInitVendorIntel };

constexpr uint16_t kInitNvidiaDevices[] = {0x00F3, 0x014F, 0x0161, 0x0162,
                                           0x0163, 0x01DF, 0x0221, 0x07E1};
constexpr uint16_t kInitAtiDevices[] = {0x7142, 0x7146, 0x714D, 0x714E, 0x715E, 0x7162, 0x7166,
                                        0x716D, 0x716E, 0x717E, 0x7180, 0x7183, 0x7187, 0x718F,
                                        0x71A0, 0x71A3, 0x71A7, 0x71AF, 0x71C3, 0x71E3};
constexpr uint16_t kInitIntelDevices[] = {
    0x2582, 0x2592, 0x2772, 0x2776, 0x2782, 0x2792, 0x27A2, 0x27A6, 0x2972, 0x2973,
    0x2982, 0x2983, 0x2992, 0x2993, 0x29A2, 0x29A3, 0x2A02, 0x2A03, 0x2A12, 0x2A13,
    0x2A43, 0x2E02, 0x2E03, 0x2E12, 0x2E13, 0x2E22, 0x2E23, 0x2E32, 0x2E33};

// Compares the full 32-bit id with the 16-bit entries, so 0x100F3 does not match the listed
// 0x00F3. The array length is deduced, and a list can grow without another change.
template <size_t N>
bool InitListed(const uint16_t (&devices)[N], uint32_t device) {
    for (uint16_t listed : devices)
        if (listed == device)
            return true;
    return false;
}

// The lists belong to their vendor: device 0x7142 gives a preset with vendor 0x1002 but none with
// 0x10DE.
int32_t InitVendorPreset(uint32_t vendor, uint32_t device) {
    if ((vendor == 0x10DE && InitListed(kInitNvidiaDevices, device)) ||
        (vendor == 0x1002 && InitListed(kInitAtiDevices, device)))
        return kInitVendorNvidiaAti;
    if (vendor == 0x8086 && InitListed(kInitIntelDevices, device))
        return kInitVendorIntel;
    return kInitVendorNone;
}

// High detail off: the texture quality drops with it, and the settings file
// keeps the choice.
void InitHighDetailOff(const InitBlock& b, bool alsoUnavailable) {
    PCSettings& s = g_pcSettings;
    // Must come before UseHires is cleared below. It also means that a second call, with high
    // detail already off, leaves the texture quality alone.
    if (s.UseHires)
        s.TextureQuality = 0;
    if (alsoUnavailable)
        s.highDetailAvailable = 0;
    s.UseHires = 0;
    s.UseHiresPending = 0;
    InitRun(kQoInitSettingsSave, b);
}

void InitHighDetailPresets(const InitBlock& b) {
    PCSettings& s = g_pcSettings;
    QoRenderDevice& device = QoDeviceRecord;
    // Starts from a full-screen request and available high detail; the tests below can just take
    // high detail away. All this happens before the window and device steps, which come after
    // these requests are settled.
    device.requestedWindowed = 0;
    s.highDetailAvailable = 1;
    if (QoShaderLevel < 6)
        InitHighDetailOff(b, true);
    // The setting skips the vendor lists but not the shader-level test above. A listed Intel
    // device loses high detail while it stays available; a listed NVIDIA or ATI device loses the
    // availability too.
    if (!s.IgnoreVendorPresets) {
        int32_t preset = InitVendorPreset(device.vendorId, device.deviceId);
        if (preset != kInitVendorNone)
            InitHighDetailOff(b, preset == kInitVendorNvidiaAti);
    }
    // High detail and requested anti-aliasing exclude each other. Without high detail the level is
    // capped instead: 6 becomes 2, and QoBelowShaderModel3 then comes out as 1.
    if (s.UseHires)
        device.requestedAntiAlias = 0;
    else if (QoShaderLevel > 2)
        QoShaderLevel = 2;
    QoBelowShaderModel3 = QoShaderLevel < 6 ? 1 : 0;
}

// The localisation files: the names of tags 23 and 24 when either is given
// (a name of tag 24 alone goes to the second place, the first staying null),
// else the list of tag 25.
void InitTextFiles(const InitOptions& o) {
    // A pointer to an empty name counts as not given, the same as null.
    bool first = o.textFile0 && *o.textFile0;
    bool second = o.textFile1 && *o.textFile1;
    if (!first && !second) {
        // The caller's array is used in place, without a copy, so it must stay valid as long as
        // the global points to it. A null array forces the count to 0, whatever count came with
        // it.
        QoTextFileList = o.textFiles;
        QoTextFileCount = o.textFiles ? o.textFileCount : 0;
        return;
    }
    int32_t count = second ? 2 : 1;
    auto** list = static_cast<const char**>(QoMemAllocAligned(sizeof(char*) * size_t(count), 16));
    // A failed allocation leaves an empty list, so the localisation step is given no names and the
    // start-up goes on.
    if (!list) {
        QoTextFileList = nullptr;
        QoTextFileCount = 0;
        return;
    }
    // A block from the C heap (neither a stack arena, a linear buffer nor the
    // engine heap installed) is the one a test reset can give back.
    bool fromCHeap = !QoMemGetStackArena() && !QoMemGetLinearBuffer() && !QoMemGetHeap();
    g_initTextListMade = fromCHeap ? list : nullptr;
    list[0] = first ? o.textFile0 : nullptr;
    // With the first name alone the block has a single place, so the second must not be written.
    if (second)
        list[1] = o.textFile1;
    QoTextFileList = list;
    QoTextFileCount = count;
}

void InitPadRecords(const InitOptions& o, const InitBlock& b) {
    // Port 0 is asked for whatever the tags gave, since the engine keeps a pad pointer of its own
    // beside the caller's.
    QoPadEngine = reinterpret_cast<QoPad*>(InitRun(kQoInitPadCreate, b, 0));
    for (int32_t i = 0; i < 4; ++i) {
        // The slot value is the address of a pointer variable owned by the caller; zero means that
        // no record was asked for on this port.
        if (!o.padSlots[i])
            continue;
        intptr_t pad = InitRun(kQoInitPadCreate, b, i);
        // Copies the record's address as raw bytes into that variable, which must have room for a
        // whole pointer.
        std::memcpy(reinterpret_cast<void*>(o.padSlots[i]), &pad, sizeof pad);
    }
}

}  // namespace

// Returns 1 when it comes back at all: without a window the process ends instead. The block's
// cursor and end are passed through to the steps. The steps are not independent, as later ones
// read globals and settings that earlier ones filled, so a new step has to go in after what it
// reads and before what reads it.
int QoInitHardware(uintptr_t* cursor, uintptr_t* end, const intptr_t* options) {
    const InitBlock b = {cursor, end};
    PCSettings& settings = g_pcSettings;

    // Defaults, the engine switches, the file system's lock and slot table.
    InitOptions o;
    // The defaults of globals that tags write directly must be set before the list is read;
    // setting them later would wipe out the caller's choices.
    for (uint8_t& engineSwitch : QoEngineSwitches)
        engineSwitch = 1;
    QoEngineSwitchA = QoEngineSwitchB = 0;
    QoDeferredFilterOn = 0;
    QoPadPortCount = 2;
    QoExtSetOptionBits(0);
    InitRun(kQoInitFileSysPrepare, b);

    InitReadOptions(o, options);
    // One name without the other changes none of these globals. The title needs no test, because
    // folderTitle starts as the current window title and assigning it back changes nothing. This
    // precedes the settings hand-over, whose path depends on the folder names.
    if (o.makerGiven && o.gameGiven) {
        QoMakerFolder = o.makerFolder;
        QoGameFolder = o.gameFolder;
        QoWindowTitle = o.folderTitle;
        QoFolderBase = o.folderBase;
        QoFolderNamesSet = 1;
    }

    InitRun(kQoInitD3DInit, b);
    InitSection("QoFileInitEx", kQoInitFileInitEx, b, o.fileOptions[0], o.fileOptions[1],
                o.fileOptions[2]);
    InitRun(kQoInitTimerInit, b);
    // Opened and closed with nothing between, so the name enters the memory tree while the cursor
    // stays where it is.
    InitSectionBegin("QoFileStats::Init", b);
    InitSectionEnd(b);
    InitRun(kQoInitSettingsHandOver, b, reinterpret_cast<intptr_t>(o.registryKey),
            o.registrySwitchA, o.registrySwitchB);
    InitRun(kQoInitSettingsLoad, b);
    // The variants are registered without their bits, whatever tag 92 gave.
    InitRun(kQoInitFileVariants, b);

    // Set after the load, so the tags decide availability whatever the load left in these fields.
    settings.bloomAvailable = o.bloom;
    // Exposure control depends on bloom: with the exposure tag on and the bloom tag off this is 0.
    settings.exposureControlAvailable = o.bloom ? o.exposure : 0;
    settings.dofAvailable = o.depthOfField;
    settings.speedBlurAvailable = o.speedBlur;
    settings.motionBlurAvailable = o.motionBlur;
    settings.processColourAvailable = o.processColour;
    settings.ringEffectAvailable = o.ringEffect;
    settings.lensFilterAvailable = o.lensFilter;
    settings.keylessEffectAvailable = 0;

    InitRun(kQoInitDetectLanguage, b, reinterpret_cast<intptr_t>(o.registryKey));
    InitRun(kQoInitCheckShaderModel, b);
    // A window given by tag comes first, then one already in the device record; when both are null
    // a new window is created.
    intptr_t adopt =
        o.adoptWindow ? o.adoptWindow : reinterpret_cast<intptr_t>(QoDeviceRecord.window);
    // Copies the full size of QoSavedGameId, so the caller's array must be at least that long.
    if (o.savedGameId)
        std::memcpy(QoSavedGameId, o.savedGameId, sizeof QoSavedGameId);
    if (o.extraStep)
        InitRun(kQoInitExtraStep, b);
    // Comes after the folder names were taken, so the title tag wins over the folder title, and
    // before the window step.
    if (o.title)
        QoWindowTitle = o.title;
    if (o.userCallback)
        QoUserCallback = o.userCallback;
    // Needs the loaded settings and the shader-model step behind it, and must come before the
    // window and device steps because it changes the requests in the device record.
    InitHighDetailPresets(b);

    intptr_t window =
        adopt ? InitRun(kQoInitAdoptWindow, b, adopt, QoStartup.showCommand)
              : InitRun(kQoInitCreateWindow, b, reinterpret_cast<intptr_t>(QoStartup.instance),
                        QoStartup.showCommand, o.icon);
    if (!window)
        plat::os::exitProcess(1);

    InitSection("QoPrimInit", kQoInitPrimInit, b);
    InitSection("QoEffectTexInitSystem", kQoInitEffectTexInit, b);
    InitRun(kQoInitStartDevice, b);
    InitRun(kQoInitRenderStateSetup, b, o.renderSwitchA, o.renderSwitchB);

    // The device lock is held while the renderer, effects, shadows, fonts,
    // sound and video start.
    InitRun(kQoInitDeviceLockEnter, b);
    // A setting of 3 means that the class is worked out from the display size; another value is
    // taken as the class itself.
    QoAspectClassEffective = settings.AspectRatio == 3 ? QoAspectClass(QoDeviceRecord.displayWidth,
                                                                       QoDeviceRecord.displayHeight)
                                                       : settings.AspectRatio;
    // Turns the setting into a fraction, 7 into 0.7, and has to precede the brightness step, which
    // reads the global.
    QoBrightness = settings.Brightness / 10.0f;
    InitRun(kQoInitSetBrightness, b);
    InitRun(kQoInitHideCursor, b);
    if (QoDevice)
        InitRun(kQoInitDeviceCursor, b, 0);
    InitRun(kQoInitDefaultBufferSizes, b);
    InitRun(kQoInitEngineStep, b);
    InitRun(kQoInitMaterialTableSize, b, o.materials);
    InitSection("Shader Manager", kQoInitShaderManager, b, 212545, 1828052);
    // Fills the list and count that the localisation step further down gets as its values, so it
    // has to stay ahead of that step.
    InitTextFiles(o);
    InitSection("QoRenderMesh::ClassInit", kQoInitRenderMeshInit, b);
    InitSection("qoapi.MaterialsAllocate", kQoInitMaterialsAllocate, b);
    InitSection("qoapi.CamerasAllocate", kQoInitCamerasAllocate, b);
    InitSection("QoTexInitEx", kQoInitTexInit, b, o.textures);
    InitSection("QoMtlInitEx", kQoInitMtlInit, b, o.materials);
    // The timer step runs for the second time here, so a function put in its place must bear being
    // called twice.
    InitRun(kQoInitTimerInit, b);
    InitRun(kQoInitTextLoad, b, reinterpret_cast<intptr_t>(QoTextFileList), QoTextFileCount);
    // A request below kQoRenderBufferMin is raised to it; a larger one, like the default of
    // 2097152 when that exceeds the minimum, goes through unchanged.
    InitSection("QoRndrInitEx", kQoInitRndrInit, b,
                o.renderBuffer > kQoRenderBufferMin ? o.renderBuffer : kQoRenderBufferMin);
    // This step runs three times in one start-up, twice here and once before the lock is released,
    // and the plain engine step runs six times. Replacements for either must allow for repeats.
    InitRun(kQoInitDefaultMaterial, b);
    InitRun(kQoInitDefaultMaterial, b);
    InitSectionBegin("QoFntInit", b);
    InitSectionEnd(b);
    InitSection("QoPostEffectInit", kQoInitPostEffectInit, b, QoDeviceRecord.postEffectWord);
    InitSection("QoStencilShadowsInit", kQoInitStencilShadowsInit, b);
    InitRun(kQoInitEngineStep, b);
    InitSection("QoQFntInit", kQoInitQFntInit, b);
    InitSection("QoTimeBarInitEx", kQoInitTimeBarInit, b);
    InitSection("QoAnimInit", kQoInitAnimInit, b, o.animations);
    InitRun(kQoInitEngineStep, b);
    if (o.soundOn) {
        InitSection("QoSoundInitV", kQoInitSoundInit, b, o.soundArg, 2);
        // The sample memory is handed over only when sound is on and its address and size are both
        // non-zero; the second sound value is not tested.
        if (o.sound[0] && o.sound[2] && o.sound[3])
            InitRun(kQoInitSoundSampleMemory, b, o.sound[2], o.sound[3]);
    }
    // Runs with sound switched off as well, when the sound initialisation above was passed over.
    InitRun(kQoInitSoundUpdateStart, b, 1);
    InitRun(kQoInitScreenMode, b, 1);
    InitRun(kQoInitEngineStep, b);
    // The input devices need the window; the pad records read them.
    InitRun(kQoInitInputInit, b);
    InitPadRecords(o, b);
    InitSection("QoOcclusionManagerInit", kQoInitOcclusionInit, b, o.occlusion);
    InitSection("QoFmvInitSystem", kQoInitFmvInit, b);
    InitRun(kQoInitDefaultMaterial, b);
    InitRun(kQoInitShaderTempFree, b);
    // Balances the enter step above. Between the two there is no early return, and a new one would
    // have to release the lock first.
    InitRun(kQoInitDeviceLockLeave, b);

    // The render thread holds the device lock while it draws a frame, so it is started once the
    // lock is free; it must be running before the two frames below are handed over.
    InitRun(kQoInitRenderThreadStart, b);
    QoRndrStartUpPending = 0;
    if (o.movieGrab)
        InitSection("QoMovieGrabInit", kQoInitMovieGrabInit, b);
    InitSection("bgProcInit", kQoInitBgProcInit, b);
    InitRun(kQoInitEngineStep, b);
    InitRun(kQoInitEngineStep, b);
    // Runs two whole frames before returning, in the order clear, begin, draw, end. The render
    // thread gets work here for the first time, so what drawing needs has to be set up above this
    // loop.
    for (int frame = 0; frame < 2; ++frame) {
        InitRun(kQoInitViewClear, b, 0, 0xB00, intptr_t(0xFF000000u));
        InitRun(kQoInitFrameBegin, b);
        InitRun(kQoInitViewRender, b);
        InitRun(kQoInitFrameEnd, b);
    }
    InitRun(kQoInitMtlSetupSwitches, b);
    // Set last, so code that tests the flag during a step or a start-up frame still sees 0.
    QoHardwareStarted = 1;
    return 1;
}

// Returns the function that was in place, so a caller can put it back later. A null function
// restores the default; an index out of range changes nothing and returns null.
QoInitStepFn QoInitSetStep(int32_t step, QoInitStepFn fn) {
    if (step < 0 || step >= kQoInitStepCount)
        return nullptr;
    QoInitStepFn previous = g_initSteps.fn[step];
    g_initSteps.fn[step] = fn ? fn : InitDefaultFn(step);
    return previous;
}

// Gives the built-in name even for a replaced step, and an empty text for an index out of range,
// so the result can be printed without a null test.
const char* QoInitStepName(int32_t step) {
    return step >= 0 && step < kQoInitStepCount ? kInitDefaultSteps[step].name : "";
}

// Puts the default steps back, dropping replacements, and returns the engine switches to 0, their
// value before a start-up, not to the 1 that a start-up gives them.
void QoInitResetForTests() {
    g_initSteps = InitDefaultTable();
    QoShaderLevel = 0;
    QoBelowShaderModel3 = 0;
    QoHardwareStarted = 0;
    for (uint8_t& engineSwitch : QoEngineSwitches)
        engineSwitch = 0;
    QoEngineSwitchA = QoEngineSwitchB = QoEngineFlag = 0;
    QoEngineSwitchFramework = 0;
    // Null unless the list came from the C heap, and free accepts null; a list from another
    // allocator is just forgotten. The global list pointer is cleared below because it may still
    // name the freed block.
    std::free(g_initTextListMade);
    g_initTextListMade = nullptr;
    QoTextFileList = nullptr;
    QoTextFileCount = 0;
    QoInputResetForTests();
    QoPadResetForTests();
}
