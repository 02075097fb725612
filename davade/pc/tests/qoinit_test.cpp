/*
 * Checks the hardware start-up, QoInitHardware, which takes a list of option tags and runs a long
 * series of replaceable steps. The fixture puts one recording function in place of every step; it
 * logs the step's name, open memory section and values, and answers as the test has arranged. A
 * test starts the hardware with some options, then compares the log and the globals the start-up
 * leaves behind. Later tests pass null for some steps to run the start-up's own window, device,
 * material or settings code. Nearly everything here is global, so each start is set up from a
 * reset state.
 */
#include "davade/pc/qoinit.h"

#include "davade/pc/pcsettings.h"
#include "davade/pc/qoappnames.h"
#include "davade/pc/qod3d.h"
#include "davade/pc/qoentry.h"
#include "davade/pc/qolanguage.h"
#include "davade/pc/qopad.h"
#include "davade/pc/qowindow.h"
#include "davade/pc/tests/pc_scratch.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qomtlsetup.h"
#include "davade/qo3d/qoprim.h"
#include "davade/qo3d/qoprimmesh.h"
#include "davade/qo3d/qopostfx.h"
#include "davade/qo3d/qorenderstate.h"
#include "davade/qocore/qomem.h"
#include "davade/qocore/qosettingswords.h"
#include "davade/qofile/qoext.h"
#include "platform/ui_window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// One step as the recording table saw it: its name, the innermost memory
// section open at the time and its values.
struct InitRecord {
    std::string name;
    std::string section;
    // Pointers are kept as plain numbers; a text is read through its pointer only after the
    // start-up has returned, so it must still be alive then.
    intptr_t value[4];
};

// In call order, with one record for each run of a step, so a repeated step appears several times.
std::vector<InitRecord> g_initRecords;
// The adapter identity and shader level the recorder reports. Tests change them after SetUp, which
// restores the defaults.
uint32_t g_initVendor = 0;
uint32_t g_initDevice = 0;
int32_t g_initShaderLevel = 6;
// The answer of both window steps; 0 means no window and ends the process.
intptr_t g_initWindowResult = 1;
QoPad g_initPads[4];

// Stands behind every step table entry. Most steps just succeed with 1; the ones below also write
// the globals or return the pointer that later parts of the start-up read.
intptr_t RecordInitStep(const QoInitCall* call) {
    std::string section;
    // Climbs from the current node to the nearest one whose size is still -1, which marks a
    // section that has been opened but not closed. If there is none, the section name stays empty.
    for (QoMemTreeNode* n = g_qoMemTree.current; n; n = n->parent)
        if (n->size == -1) {
            section = n->name;
            break;
        }
    g_initRecords.push_back({QoInitStepName(call->step),
                             section,
                             {call->value[0], call->value[1], call->value[2], call->value[3]}});
    switch (call->step) {
        case kQoInitD3DInit:  // the adapter the test pretends to have
            // Set during the step, not before the start, because this is the point at which the
            // start-up learns which adapter it has.
            QoDeviceRecord.vendorId = g_initVendor;
            QoDeviceRecord.deviceId = g_initDevice;
            QoDeviceRecord.displayWidth = 1920;
            QoDeviceRecord.displayHeight = 1080;
            return 1;
        case kQoInitCheckShaderModel:
            QoShaderLevel = g_initShaderLevel;
            return 1;
        case kQoInitCreateWindow:
        case kQoInitAdoptWindow:
            return g_initWindowResult;
        case kQoInitPadCreate:
            // The first value is the pad's index, so it must lie within the four records of
            // g_initPads.
            return reinterpret_cast<intptr_t>(&g_initPads[call->value[0]]);
        default:
            return 1;
    }
}

// Runs before and after each start. Its address also serves one option case as the user callback,
// where it is compared with the stored pointer.
void ResetInitState() {
    QoInitResetForTests();
    QoMemResetForTests();
    PCSettingsResetForTests();
    QoAppNamesResetForTests();
    QoDeviceResetForTests();
    QoRenderStateResetForTests();
    QoPostFxResetForTests();
    QoExtSetOptionBits(0);
}

struct InitHardwareTest : ::testing::Test {
    // Backs the memory sections and the stack arena of a start. 16 KB is enough because the large
    // allocations sit in steps that are only recorded.
    alignas(16) uint8_t block[16384] = {};
    uintptr_t cursor = 0, end = 0, base = 0, size = 0;

    void SetUp() override {
        ResetInitState();
        // Covers the whole table, so a test that wants a real step has to put it back afterwards
        // with a null entry.
        for (int32_t step = 0; step < kQoInitStepCount; ++step)
            QoInitSetStep(step, RecordInitStep);
        g_initRecords.clear();
        g_initVendor = g_initDevice = 0;
        g_initShaderLevel = 6;
        g_initWindowResult = 1;
        // Base and cursor both begin at the start of the block. The tree, the arena and
        // QoInitHardware are given the addresses of the same cursor and end, so they work on one
        // range.
        base = cursor = reinterpret_cast<uintptr_t>(block);
        end = cursor + sizeof block;
        size = sizeof block;
        QoMemSectionInit(&g_qoMemTree, &cursor, &end, &base, &size);
        // The section names in the records and in the first test's list come from this tree, so it
        // has to be on.
        g_qoMemTree.enabled = 1;
        QoMemSetStackArena(&cursor, &end);
    }
    void TearDown() override { ResetInitState(); }

    // Taken by value so that the end tag can be added here; test lists leave it out. The list is
    // gone once the call returns, but the texts and arrays its values point to are not.
    int Start(std::vector<intptr_t> options) {
        options.push_back(kQoHwTagEnd);
        return QoInitHardware(&cursor, &end, options.data());
    }
    // Turns the log into comparable lines, such as "QoPrimInit @QoPrimInit" for a step run inside
    // a section and "QoTimerInit" for one run outside any.
    std::vector<std::string> Steps() const {
        std::vector<std::string> out;
        for (const InitRecord& r : g_initRecords)
            out.push_back(r.section.empty() ? r.name : r.name + " @" + r.section);
        return out;
    }
    // Gives the first record of that name, or null if the step did not run. The pointer goes into
    // g_initRecords and is valid only until the next start changes it.
    static const InitRecord* Find(const std::string& name) {
        for (const InitRecord& r : g_initRecords)
            if (r.name == name)
                return &r;
        return nullptr;
    }
    static int Count(const std::string& name) {
        int n = 0;
        for (const InitRecord& r : g_initRecords)
            n += r.name == name;
        return n;
    }
};

// Options are a flat list of integers, so a string travels as its address.
intptr_t Text(const char* text) { return reinterpret_cast<intptr_t>(text); }

// With no options at all, this pins the complete order of steps, the section around each one and
// the values they fall back to.
TEST_F(InitHardwareTest, DefaultsRunEveryStepInOrderInItsSection) {
    EXPECT_EQ(Start({}), 1);
    // Position matters as much as presence: the window comes before the device, most of the set-up
    // lies between device lock enter and leave, and two whole frames are run near the end. Names
    // that repeat are steps run more than once.
    const std::vector<std::string> expected = {
        "QoFileSysPrepare",
        "QoD3DInit",
        "QoFileInitEx @QoFileInitEx",
        "QoTimerInit",
        "PCSettings hand-over",
        "PCSettings::Load",
        "file-name variants",
        "QoDetectLanguage",
        "QoCheckShaderModel",
        "QoCreateAppWindow",
        "QoPrimInit @QoPrimInit",
        "QoEffectTexInitSystem @QoEffectTexInitSystem",
        "QoD3DStartDevice",
        "QoRenderStateSetup",
        "device lock enter",
        "QoD3DSetBrightness",
        "SetCursor",
        "QoSetDefaultBufferSizes",
        "engine step",
        "material-table sizing",
        "Shader Manager @Shader Manager",
        "QoRenderMesh::ClassInit @QoRenderMesh::ClassInit",
        "qoapi.MaterialsAllocate @qoapi.MaterialsAllocate",
        "qoapi.CamerasAllocate @qoapi.CamerasAllocate",
        "QoTexInitEx @QoTexInitEx",
        "QoMtlInitEx @QoMtlInitEx",
        "QoTimerInit",
        "localisation load",
        "QoRndrInitEx @QoRndrInitEx",
        "default material",
        "default material",
        "QoPostEffectInit @QoPostEffectInit",
        "QoStencilShadowsInit @QoStencilShadowsInit",
        "engine step",
        "QoQFntInit @QoQFntInit",
        "QoTimeBarInitEx @QoTimeBarInitEx",
        "QoAnimInit @QoAnimInit",
        "engine step",
        "sound update start",
        "QoPrimSetScreenMode",
        "engine step",
        "QoInputInit",
        "pad record",
        "QoOcclusionManagerInit @QoOcclusionManagerInit",
        "QoFmvInitSystem @QoFmvInitSystem",
        "default material",
        "shader-manager block free",
        "device lock leave",
        "QoRenderThreadStart",
        "bgProcInit @bgProcInit",
        "engine step",
        "engine step",
        "view clear",
        "QoFrameBegin",
        "view render",
        "QoFrameEnd",
        "view clear",
        "QoFrameBegin",
        "view render",
        "QoFrameEnd",
        "material set-up switches",
    };
    EXPECT_EQ(Steps(), expected);

    std::vector<std::string> sections;
    for (QoMemTreeNode* n = g_qoMemTree.root; n; n = n->nextSibling) {
        sections.push_back(n->name);
        // A size of -1 would mean that the start-up left the section open.
        EXPECT_NE(n->size, -1);
        // No section may be nested in another; all of them lie side by side at the root.
        EXPECT_EQ(n->firstChild, nullptr);
    }
    // "QoFileStats::Init" and "QoFntInit" have no line in the step list above: their sections are
    // opened by start-up code that is not a recorded step.
    EXPECT_EQ(sections, (std::vector<std::string>{"QoFileInitEx",
                                                  "QoFileStats::Init",
                                                  "QoPrimInit",
                                                  "QoEffectTexInitSystem",
                                                  "Shader Manager",
                                                  "QoRenderMesh::ClassInit",
                                                  "qoapi.MaterialsAllocate",
                                                  "qoapi.CamerasAllocate",
                                                  "QoTexInitEx",
                                                  "QoMtlInitEx",
                                                  "QoRndrInitEx",
                                                  "QoFntInit",
                                                  "QoPostEffectInit",
                                                  "QoStencilShadowsInit",
                                                  "QoQFntInit",
                                                  "QoTimeBarInitEx",
                                                  "QoAnimInit",
                                                  "QoOcclusionManagerInit",
                                                  "QoFmvInitSystem",
                                                  "bgProcInit"}));

    // The default values the steps were given.
    auto values = [](const char* name) {
        // A step that did not run gives an empty vector, which fails the comparison with four
        // expected values.
        const InitRecord* r = Find(name);
        return r ? std::vector<intptr_t>(r->value, r->value + 4) : std::vector<intptr_t>{};
    };
    EXPECT_EQ(values("QoFileInitEx"), (std::vector<intptr_t>{0, 1, 0, 0}));
    // The hand-over of the settings and the language detection must be given the same registry
    // key.
    EXPECT_STREQ(reinterpret_cast<const char*>(Find("PCSettings hand-over")->value[0]),
                 "OrbiskKey");
    EXPECT_STREQ(reinterpret_cast<const char*>(Find("QoDetectLanguage")->value[0]), "OrbiskKey");
    EXPECT_EQ(values("QoCreateAppWindow"),
              (std::vector<intptr_t>{reinterpret_cast<intptr_t>(QoStartup.instance),
                                     QoStartup.showCommand, 0, 0}));
    // 4 MB, which is the least the start-up accepts as well as the default; the option cases below
    // show both sides of it.
    EXPECT_EQ(values("QoRndrInitEx")[0], 4194304);
    EXPECT_EQ(values("QoTexInitEx")[0], 2048);
    // One material count feeds two steps, the material system here and the table sizing in the
    // next line.
    EXPECT_EQ(values("QoMtlInitEx")[0], 1024);
    EXPECT_EQ(values("material-table sizing")[0], 1024);
    EXPECT_EQ(values("QoAnimInit")[0], 160);
    EXPECT_EQ(values("Shader Manager"), (std::vector<intptr_t>{212545, 1828052, 0, 0}));
    // The step runs twice; this looks at the first of the two.
    EXPECT_EQ(values("view clear"), (std::vector<intptr_t>{0, 0xB00, 0xFF000000, 0}));
    EXPECT_EQ(values("localisation load"), (std::vector<intptr_t>{0, 0, 0, 0}));

    EXPECT_STREQ(QoWindowTitle, "TitleNotSet");
    EXPECT_STREQ(QoMakerFolder, "Orbisk");
    EXPECT_STREQ(QoGameFolder, "GameTitle");
    EXPECT_EQ(QoFolderBase, 1);
    // The folder names above are therefore defaults and not names given by the options.
    EXPECT_EQ(QoFolderNamesSet, 0);
    for (uint8_t s : QoEngineSwitches)
        EXPECT_EQ(s, 1);
    // Two ports are set, yet the step list has a single pad record: the engine's own pad at index
    // 0.
    EXPECT_EQ(QoPadPortCount, 2);
    EXPECT_EQ(QoPadEngine, &g_initPads[0]);
    EXPECT_EQ(QoRndrStartUpPending, 0);
    EXPECT_EQ(QoHardwareStarted, 1);
}

// Each case is one option list and a check that runs after a full start with it.
TEST_F(InitHardwareTest, OptionsReachTheirStepsAndValues) {
    // Static, so that the checks can use these arrays without capturing them and their addresses
    // stay good for as long as the start-up keeps them.
    static const char* const kFiles[3] = {"x.txt", "y.txt", "z.txt"};
    static const uint32_t kSaveId[4] = {1, 2, 3, 4};
    // The pad tags hand over addresses of these slots, and the start-up stores its pad pointers
    // through them.
    static intptr_t padSlots[4];
    static uint8_t samples[64];
    struct Case {
        const char* what;
        std::vector<intptr_t> options;
        std::function<void()> check;
    };
    // A tag is followed by as many values as it takes, which can be none, one or several, so a
    // wrong length for one tag would shift everything after it.
    const std::vector<Case> cases = {
        {"render buffer below 4 MB",
         {kQoHwTagRenderBuffer, 3145728},
         [] { EXPECT_EQ(Find("QoRndrInitEx")->value[0], 4194304); }},
        {"render buffer above 4 MB",
         {kQoHwTagRenderBuffer, 8388608},
         [] { EXPECT_EQ(Find("QoRndrInitEx")->value[0], 8388608); }},
        {"tag 49 alone leaves the title",
         {kQoHwTagFolderTitle, Text("Mine")},
         [] {
             // A folder title has no effect by itself; it counts once the maker and game folders
             // come with it, as in the next two cases.
             EXPECT_STREQ(QoWindowTitle, "TitleNotSet");
             EXPECT_EQ(QoFolderNamesSet, 0);
         }},
        {"tag 48 always replaces it",
         {kQoHwTagTitle, Text("Shown"), kQoHwTagFolderTitle, Text("Mine"), kQoHwTagMakerFolder,
          Text("Maker"), kQoHwTagGameFolder, Text("Game")},
         [] { EXPECT_STREQ(QoWindowTitle, "Shown"); }},
        {"folder names with 51 and 52",
         {kQoHwTagFolderTitle, Text("Mine"), kQoHwTagMakerFolder, Text("Maker"), kQoHwTagGameFolder,
          Text("Game"), kQoHwTagFolderBase, 0},
         [] {
             // With no tag 48 in the list, the folder title becomes the window title too. In the
             // case before, the title of tag 48 won over it.
             EXPECT_STREQ(QoWindowTitle, "Mine");
             EXPECT_STREQ(QoMakerFolder, "Maker");
             EXPECT_STREQ(QoGameFolder, "Game");
             EXPECT_EQ(QoFolderBase, 0);
             EXPECT_EQ(QoFolderNamesSet, 1);
         }},
        {"exposure without bloom",
         {kQoHwTagExposure, 1, kQoHwTagDepthOfField, 1},
         [] {
             // Exposure control is offered only together with bloom, so bloom missing from the
             // list turns it off. Depth of field depends on neither.
             EXPECT_EQ(g_pcSettings.exposureControlAvailable, 0);
             EXPECT_EQ(g_pcSettings.bloomAvailable, 0);
             EXPECT_EQ(g_pcSettings.dofAvailable, 1);
         }},
        {"exposure with bloom",
         {kQoHwTagExposure, 5, kQoHwTagBloom, 1},
         [] { EXPECT_EQ(g_pcSettings.exposureControlAvailable, 1); }},
        {"ignored tags and their values",
         {72, 5, 35, 7, 1, kQoHwTagTextures, 77, 120, kQoHwTagMaterials, 99},
         [] {
             // 77 and 99 arrive only if exactly the values belonging to the ignored tags are
             // skipped. Tag 120 takes none: the materials tag right after it is still recognised.
             EXPECT_EQ(Find("QoTexInitEx")->value[0], 77);
             EXPECT_EQ(Find("QoMtlInitEx")->value[0], 99);
         }},
        {"the last tag wins",
         {kQoHwTagTextures, 10, kQoHwTagTextures, 20},
         [] { EXPECT_EQ(Find("QoTexInitEx")->value[0], 20); }},
        {"tag 95 takes no value",
         {kQoHwTagEngineFlag, kQoHwTagAnimations, 9},
         [] {
             // If the flag did take a value, it would swallow the animations tag and the 9 would
             // not reach QoAnimInit.
             EXPECT_EQ(QoEngineFlag, 1);
             EXPECT_EQ(Find("QoAnimInit")->value[0], 9);
         }},
        {"switch index 3 cleared",
         {kQoHwTagClearSwitch, 3},
         [] {
             // The value is an index into the switches, and clearing one leaves its neighbours at
             // 1.
             for (int i = 0; i < kQoEngineSwitchCount; ++i)
                 EXPECT_EQ(QoEngineSwitches[i], i == 3 ? 0 : 1);
         }},
        {"switch index 10 and -1 change nothing",
         {kQoHwTagClearSwitch, 10, kQoHwTagClearSwitch, -1},
         [] {
             // An index past either end of the table must be dropped, not written.
             for (uint8_t s : QoEngineSwitches)
                 EXPECT_EQ(s, 1);
         }},
        {"sound with sample memory",
         {kQoHwTagSoundOn, 1, 0, reinterpret_cast<intptr_t>(samples), 64, kQoHwTagSoundArg, 5},
         [] {
             // The step is missing from the default list and runs only when sound is asked for.
             // The assertion leaves the check before a null record is read.
             const InitRecord* sound = Find("QoSoundInitV");
             ASSERT_NE(sound, nullptr);
             EXPECT_EQ(sound->section, "QoSoundInitV");
             EXPECT_EQ(sound->value[0], 5);
             EXPECT_EQ(sound->value[1], 2);
             ASSERT_NE(Find("sound sample memory"), nullptr);
             // The third and fourth values of the sound tag are the address and size of the sample
             // memory, and they get a step of their own.
             EXPECT_EQ(Find("sound sample memory")->value[0], reinterpret_cast<intptr_t>(samples));
             EXPECT_EQ(Find("sound sample memory")->value[1], 64);
         }},
        {"sound switched off again",
         {kQoHwTagSoundOn, 1, 0, 0, 0, kQoHwTagSoundOff, 1, 2, 3, 4},
         [] { EXPECT_EQ(Find("QoSoundInitV"), nullptr); }},
        {"pad records for the given slots",
         {kQoHwTagPad0, reinterpret_cast<intptr_t>(&padSlots[0]), kQoHwTagPad2,
          reinterpret_cast<intptr_t>(&padSlots[2])},
         [] {
             // Two given slots make three records, because the start-up makes one for the engine
             // in any case. Slot 1 was not given and keeps its 0.
             EXPECT_EQ(Count("pad record"), 3);
             EXPECT_EQ(padSlots[0], reinterpret_cast<intptr_t>(&g_initPads[0]));
             EXPECT_EQ(padSlots[1], 0);
             EXPECT_EQ(padSlots[2], reinterpret_cast<intptr_t>(&g_initPads[2]));
         }},
        {"text files of tags 23 and 24",
         {kQoHwTagTextFile0, Text("a.txt"), kQoHwTagTextFile1, Text("b.txt"), kQoHwTagTextFiles,
          reinterpret_cast<intptr_t>(kFiles), 3},
         [] {
             // Single names go before the list: the three files of tag 25 are passed over and the
             // count stays at 2.
             ASSERT_EQ(QoTextFileCount, 2);
             EXPECT_STREQ(QoTextFileList[0], "a.txt");
             EXPECT_STREQ(QoTextFileList[1], "b.txt");
             EXPECT_EQ(Find("localisation load")->value[1], 2);
         }},
        {"a text file of tag 24 alone goes second",
         {kQoHwTagTextFile1, Text("b.txt")},
         [] {
             // The position is fixed by the tag, so the first entry stays null and still counts.
             ASSERT_EQ(QoTextFileCount, 2);
             EXPECT_EQ(QoTextFileList[0], nullptr);
             EXPECT_STREQ(QoTextFileList[1], "b.txt");
         }},
        {"empty names take the list of tag 25",
         {kQoHwTagTextFile0, Text(""), kQoHwTagTextFiles, reinterpret_cast<intptr_t>(kFiles), 3},
         [] {
             // This compares addresses: the caller's array is used directly and not copied, so it
             // has to outlive the start-up.
             EXPECT_EQ(QoTextFileList, kFiles);
             EXPECT_EQ(QoTextFileCount, 3);
         }},
        {"a window to adopt",
         {kQoHwTagAdoptWindow, 0x1234, kQoHwTagIcon, 0x12345},
         [] {
             // Adoption takes the place of creation, so just one of the two window steps runs.
             EXPECT_EQ(Find("QoCreateAppWindow"), nullptr);
             EXPECT_EQ(Find("window adoption")->value[0], 0x1234);
         }},
        {"the icon id's low 16 bits",
         {kQoHwTagIcon, 0x12345},
         [] { EXPECT_EQ(Find("QoCreateAppWindow")->value[2], 0x2345); }},
        {"movie grabber and extra step",
         {kQoHwTagMovieGrab, 1, kQoHwTagExtraStep, 1},
         [] {
             // Neither step is in the default list; each needs its own tag.
             EXPECT_EQ(Find("QoMovieGrabInit")->section, "QoMovieGrabInit");
             ASSERT_NE(Find("extra engine step"), nullptr);
         }},
        {"variant bits are stored, the variants registered without them",
         {kQoHwTagVariantBits, 5},
         [] {
             // The 5 can be read back from the option bits, but the step that registers the
             // variants is still handed 0.
             EXPECT_EQ(QoExtGetOptionBits(), 5u);
             EXPECT_EQ(Find("file-name variants")->value[0], 0);
         }},
        {"saved-game id, callback, registry switches, deferred filter",
         {kQoHwTagSavedGameId, reinterpret_cast<intptr_t>(kSaveId), kQoHwTagUserCallback,
          reinterpret_cast<intptr_t>(&ResetInitState), kQoHwTagRegistrySwitchA, 1,
          kQoHwTagRegistrySwitchB, 2, kQoHwTagDeferredFilter, 1, kQoHwTagRegistryKey, Text("Key"),
          kQoHwTagPadPorts, 4, kQoHwTagRenderSwitchB, 7},
         [] {
             // 16 bytes are the four 32-bit words of the id, compared by content because the id is
             // stored apart from the caller's array.
             EXPECT_EQ(std::memcmp(QoSavedGameId, kSaveId, 16), 0);
             EXPECT_EQ(QoUserCallback, &ResetInitState);
             const InitRecord* handOver = Find("PCSettings hand-over");
             EXPECT_STREQ(reinterpret_cast<const char*>(handOver->value[0]), "Key");
             EXPECT_EQ(handOver->value[1], 1);
             EXPECT_EQ(handOver->value[2], 0);  // only a value of 1 turns it on
             EXPECT_EQ(QoDeferredFilterOn, 1);
             EXPECT_EQ(QoPadPortCount, 4);
             // The 7 given for this switch arrives as 1, unlike registry switch B above, where a 2
             // counts as off.
             EXPECT_EQ(Find("QoRenderStateSetup")->value[1], 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture is set up once per test, not per case, so it is rebuilt by hand. Otherwise
        // the log and the globals of the previous case would still be there.
        TearDown();
        SetUp();
        // Static, so neither TearDown nor SetUp clears it.
        padSlots[0] = padSlots[1] = padSlots[2] = padSlots[3] = 0;
        ASSERT_EQ(Start(c.options), 1);
        c.check();
    }
}

// Certain adapters, or too low a shader level, make the start-up lower the detail settings and
// save them; the ignore switch leaves a listed adapter alone.
TEST_F(InitHardwareTest, VendorPresetsTurnHighDetailOff) {
    struct Case {
        const char* what;
        uint32_t vendor, device;
        int32_t shaderLevel;
        uint8_t ignorePresets;
        // Expected afterwards.
        uint8_t useHires, highDetailAvailable;
        // saves counts the runs of the save step: 1 when the settings were lowered, 0 when nothing
        // changed.
        int32_t textureQuality, saves, shaderLevelAfter, antiAlias;
    };
    // The first row traced: device 0x7146 at level 6 drops to level 2, high detail and texture
    // quality go to 0, one save follows and the requested anti-aliasing of 3 stays. With presets
    // ignored the level stays 6, the settings keep their 1 and the anti-aliasing request becomes
    // 0. The last row has an unlisted device, but level 5 alone leads to the same result as a
    // preset.
    const Case cases[] = {
        {"ATI 0x7146", 0x1002, 0x7146, 6, 0, 0, 0, 0, 1, 2, 3},
        {"ATI 0x7146, presets ignored", 0x1002, 0x7146, 6, 1, 1, 1, 1, 0, 6, 0},
        {"NVIDIA 0x0161", 0x10DE, 0x0161, 6, 0, 0, 0, 0, 1, 2, 3},
        {"Intel 0x2A02 keeps high detail available", 0x8086, 0x2A02, 6, 0, 0, 1, 0, 1, 2, 3},
        {"unlisted adapter", 0x1002, 0x9999, 6, 0, 1, 1, 1, 0, 6, 0},
        {"no shader model 3", 0x1002, 0x9999, 5, 0, 0, 0, 0, 1, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        // Must follow SetUp, which sets the adapter back to zero and the level to 6.
        g_initVendor = c.vendor;
        g_initDevice = c.device;
        g_initShaderLevel = c.shaderLevel;
        // Started at 1 so that lowering them can be seen.
        g_pcSettings.UseHires = g_pcSettings.UseHiresPending = 1;
        g_pcSettings.TextureQuality = 1;
        g_pcSettings.IgnoreVendorPresets = c.ignorePresets;
        QoDeviceRecord.requestedAntiAlias = 3;
        QoDeviceRecord.requestedWindowed = 1;
        ASSERT_EQ(Start({}), 1);
        EXPECT_EQ(g_pcSettings.UseHires, c.useHires);
        EXPECT_EQ(g_pcSettings.UseHiresPending, c.useHires);
        EXPECT_EQ(g_pcSettings.highDetailAvailable, c.highDetailAvailable);
        EXPECT_EQ(g_pcSettings.TextureQuality, c.textureQuality);
        EXPECT_EQ(Count("PCSettings::Save"), c.saves);
        EXPECT_EQ(QoShaderLevel, c.shaderLevelAfter);
        // Level 6 is the boundary: 6 gives 0, and 2 gives 1.
        EXPECT_EQ(QoBelowShaderModel3, c.shaderLevelAfter < 6 ? 1 : 0);
        EXPECT_EQ(QoDeviceRecord.requestedAntiAlias, c.antiAlias);
        // Was set to 1 above and ends at 0 in each row, with or without a preset.
        EXPECT_EQ(QoDeviceRecord.requestedWindowed, 0);
    }
}

TEST_F(InitHardwareTest, AspectAndBrightnessComeFromTheSettings) {
    // The size comes from the recorded adapter step during the start. 1920 / 1080 is 16:9, which
    // gives class 1.
    g_pcSettings.AspectRatio = 3;  // the display's own: 1920 x 1080
    g_pcSettings.Brightness = 15.0f;
    ASSERT_EQ(Start({}), 1);
    EXPECT_EQ(QoAspectClassEffective, 1);
    // The setting is ten times the value used: 15.0 becomes 1.5.
    EXPECT_FLOAT_EQ(QoBrightness, 1.5f);
    // The reset clears the settings as well, so the second aspect ratio can be set only after it.
    TearDown();
    SetUp();
    g_pcSettings.AspectRatio = 2;
    ASSERT_EQ(Start({}), 1);
    // A setting of 2 is taken as it stands, whatever the display's shape.
    EXPECT_EQ(QoAspectClassEffective, 2);
}

// What the real window, device and material steps made given back, and a
// headless window system.
void InitResetDisplay() {
    // Goes backwards through what depends on what: primitives use the materials and the device,
    // and the device was made for the window.
    QoPrimSlotsResetForTests();
    QoMtlResetForTests();
    QoMtlSetupResetForTests();
    QoDeviceResetForTests();
    QoD3DResetForTests();
    QoWindowResetForTests();
    plat::ui::resetWindowingForTests("headless");
}

// The start-up's own adapter, shader, window and device steps: a window is
// created (or the one of tag 62 adopted) before the device is made for it.
TEST_F(InitHardwareTest, TheWindowAndDeviceStepsMakeTheGameWindowAndItsDevice) {
    // Null puts the start-up's own code back for these steps; all others are still just recorded.
    for (int32_t step : {kQoInitD3DInit, kQoInitCheckShaderModel, kQoInitCreateWindow,
                         kQoInitAdoptWindow, kQoInitStartDevice})
        QoInitSetStep(step, nullptr);
    auto resetDisplay = InitResetDisplay;
    resetDisplay();
    // The settings load step is still a recorded one and fills in nothing, so the start runs on
    // the constructor's values.
    g_pcSettings = PCSettings();
    ASSERT_EQ(Start({kQoHwTagIcon, 5}), 1);
    ASSERT_NE(QoAppWindow, nullptr);
    EXPECT_EQ(QoGetWindowClass()->icon, 5u);
    EXPECT_EQ(QoShaderLevel, 6);
    ASSERT_EQ(QoDevice, &QoDeviceRecord);
    // The device must present into the window made earlier in the same start.
    EXPECT_EQ(QoDeviceRecord.presentation.deviceWindow, QoAppWindow);

    // Has to come before the host window is created, because it resets the window system.
    resetDisplay();
    ASSERT_TRUE(plat::ui::registerClass("Host", QoWndProc, 0));
    plat::ui::Window* host =
        plat::ui::createWindow("Host", "host", plat::ui::kWsOverlappedWindow, 0, 0, 320, 200);
    ASSERT_NE(host, nullptr);
    ASSERT_EQ(Start({kQoHwTagAdoptWindow, reinterpret_cast<intptr_t>(host)}), 1);
    // The given window is used as it is, and the device is tied to it just as to one of the
    // start-up's own.
    EXPECT_EQ(QoAppWindow, host);
    EXPECT_EQ(QoGetWindowClass()->className, nullptr);  // no class of its own
    EXPECT_EQ(QoDeviceRecord.presentation.deviceWindow, host);
    resetDisplay();
}

// The unit meshes and the primitives' declarations need the device and their
// default materials the material system: both exist once the materials start.
TEST_F(InitHardwareTest, ThePrimitivesStartOnceTheDeviceAndTheMaterialsExist) {
    // Adds the real material start to the steps of the test before. The QoPrimInit step itself is
    // still recorded and makes nothing, so the meshes checked below are made elsewhere in the
    // start-up.
    for (int32_t step : {kQoInitD3DInit, kQoInitCheckShaderModel, kQoInitCreateWindow,
                         kQoInitAdoptWindow, kQoInitStartDevice, kQoInitMtlInit})
        QoInitSetStep(step, nullptr);
    auto resetDisplay = InitResetDisplay;
    resetDisplay();
    g_pcSettings = PCSettings();
    ASSERT_EQ(Start({}), 1);
    ASSERT_NE(QoDevice, nullptr);
    // The record alone is not enough: the meshes need the device inside it.
    ASSERT_NE(QoDevice->device, nullptr);
    EXPECT_NE(QoPrimSphereMesh, nullptr);
    EXPECT_NE(QoPrimConeMesh, nullptr);
    for (int32_t i = 0; i < kQoPrimBoxMeshes; ++i)
        EXPECT_NE(QoPrimBoxMeshes[i], nullptr) << i;
    for (int32_t i = 0; i < kQoPrimPairs; ++i)
        EXPECT_NE(QoPrimPairFirst[i], nullptr) << i;
    // The default materials are the material system's own.
    ASSERT_NE(QoPrimDefaultMtl3D.material, nullptr);
    EXPECT_NE(QoPrimDefaultMtl3D.material->renderList, nullptr);
    resetDisplay();
}

using InitHardwareDeathTest = InitHardwareTest;

// The start-up does not return an error without a window but exits, so it has to run in a child
// process.
TEST_F(InitHardwareDeathTest, NoWindowEndsTheProcessWithCodeOne) {
    // In this style the child runs the test again from its beginning, so it goes through SetUp and
    // sets the window result itself.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    g_initWindowResult = 0;
    EXPECT_EXIT(Start({}), ::testing::ExitedWithCode(1), "");
}

// Global because the folder source is a plain function without a context argument.
std::string g_initSettingsFolder;

void InitTestSettingsFolder(char* out, int32_t capacity) {
    // Cuts off a path that is too long for the buffer and still ends it with a zero.
    std::snprintf(out, size_t(capacity), "%s", g_initSettingsFolder.c_str());
}

// The start-up's own settings and language steps, over a settings file in the
// user folder and the registry: tag 91 turns the registry on, tag 94 the
// settings off.
TEST_F(InitHardwareTest, SettingsAndLanguageStepsReadTheFileAndTheRegistry) {
    PcScratch scratch;
    scratch.Locale("C");
    plat::ui::resetWindowingForTests("headless");
    g_initSettingsFolder = scratch.path();
    // The 4 differs from the built-in volume of 8, so the volume shows whether the file was read.
    const std::string file = "FileVersion 3\nMusicVolume 4\n";
    scratch.Put("pcconfig.txt", file);
    PcScratch::PutValue(plat::reg::Root::CurrentUser, "InitKey", "Hires", 1);
    // 0x0410 is the Windows language id for Italian (Italy).
    PcScratch::PutValue(plat::reg::Root::LocalMachine, "InitKey", "LanguageVal", 0x0410);
    for (int32_t step : {kQoInitSettingsHandOver, kQoInitSettingsLoad, kQoInitDetectLanguage,
                         kQoInitSettingsSave})
        QoInitSetStep(step, nullptr);

    g_pcSettings = PCSettings();
    PCSettingsSetFolderSource(InitTestSettingsFolder);
    // Registry switch B alone: the settings are off, so the volume stays at 8 and the file is
    // neither read nor rewritten. The language still comes from the registry.
    Start({kQoHwTagRegistryKey, Text("InitKey"), kQoHwTagRegistrySwitchB, 1});
    EXPECT_EQ(g_pcSettings.settingsDisabled, 1);
    EXPECT_EQ(g_pcSettings.MusicVolume, 8);
    EXPECT_EQ(scratch.Read("pcconfig.txt"), file);
    EXPECT_EQ(QoGetLanguage(), ITALIAN);

    // Without shader model 3 high detail goes, and the file and "Hires" say so.
    g_initShaderLevel = 2;
    // Fresh values again, so the 4 checked below can come only from the file.
    g_pcSettings = PCSettings();
    PCSettingsSetFolderSource(InitTestSettingsFolder);
    // Level 2 is below 6, so this start turns high detail off and saves, which rewrites the file
    // and the registry value.
    Start({kQoHwTagRegistryKey, Text("InitKey"), kQoHwTagRegistrySwitchA, 1});
    EXPECT_EQ(g_pcSettings.settingsDisabled, 0);
    EXPECT_EQ(g_pcSettings.MusicVolume, 4);
    EXPECT_EQ(g_pcSettings.UseHires, 0);
    // The writer pads the name with spaces and ends the line with CR LF, although the file it read
    // had single spaces and plain line feeds.
    EXPECT_NE(scratch.Read("pcconfig.txt").find("UseHiresPending             0\r\n"),
              std::string::npos);
    // The value was put in as 1, so a 0 shows that the start-up wrote it back.
    EXPECT_EQ(PcScratch::GetValue(plat::reg::Root::CurrentUser, "InitKey", "Hires"), 0);

    plat::ui::resetWindowingForTests("headless");
    // Not part of ResetInitState, so the test that ran the real settings code does it here.
    QoSettingsWordsResetForTests();
}

}  // namespace
