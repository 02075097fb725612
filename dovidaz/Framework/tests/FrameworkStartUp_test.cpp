/*
 * Drives a game framework's start-up and boot through a table of replaceable steps, and checks
 * which steps run, in what order, with which values and on which thread. A test swaps table
 * entries for a function that logs the call and answers in its place, or for one that logs and
 * then runs the saved default, so a chosen part of the start-up is real and the rest is a record.
 * The two fixtures share one global log, one optional answer function and the saved defaults. The
 * second adds a boot thread whose requests the test serves, frame by frame, on its own thread.
 */
#include "dovidaz/Framework/FrameworkStartUp.h"
#include "dovidaz/Effects/DynamicLightEditor.h"
#include "dovidaz/Effects/RtlEditor.h"
#include "dovidaz/Keyframe/AnimationManager.h"
#include "dovidaz/Keyframe/KeyframeHelpers.h"
#include "dovidaz/charsys/CharInst.h"
#include "dovidaz/charsys/CharSysModule.h"
#include "physics/dynamics/ragdoll.h"

#include "davade/pc/qolanguage.h"
#include "davade/pc/qoreport.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qorndrviews.h"
#include "davade/qocore/qoseams.h"
#include "davade/qocore/qotexttable.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofiledevice.h"
#include "davade/qofile/qogametext.h"
#include "davade/qofile/qopath.h"
#include "davade/qofile/qotimer.h"
#include "davade/qosound/qosound.h"
#include "davade/qosound/qosoundstreams.h"
#include "dovidaz/Editor/EditorHelpers.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Editor/Placeable.h"
#include "dovidaz/Effects/EffectSeams.h"
#include "dovidaz/Effects/Particles.h"
#include "dovidaz/Effects/PostEffects.h"
#include "dovidaz/Effects/VfxLibrary.h"
#include "dovidaz/Framework/FrameworkPopups.h"
#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/Framework/tests/FrameworkFixture.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/GUI/GUIAsset.h"
#include "dovidaz/GUI/GUIFont.h"
#include "dovidaz/GUI/GameGUIThing.h"
#include "dovidaz/GUI/tests/gui_fixture.h"
#include "dovidaz/Serialise/EdClassInterface.h"
#include "dovidaz/Serialise/EdStream.h"
#include "dovidaz/Serialise/tests/led_bytes.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "dovidaz/ai/AIPaths.h"
#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/LinkKinds.h"
#include "dovidaz/ai/NavEdHelpers.h"
#include "dovidaz/ai/NavEdPlaces.h"
#include "physics/pholmpool.h"

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>
#include "tools/testsupport/qo_test_paths.h"

namespace {

using namespace framework_test;
using Names = std::vector<std::string>;

// A step as the recording table saw it: its name, the memory sections open
// then (outermost first) and its values.
struct StepRecord {
    std::string name;
    std::string sections;
    // Raw words, with pointers stored as integers. Casting one back is good only while the object
    // it points to still exists.
    intptr_t value[4];
    bool mainThread;
};

// Grows in call order until it is cleared. SetUp clears it per test, but Fresh does not, so a test
// that looks at a second start-up must clear it in between.
std::vector<StepRecord> g_steps;
// Indexed by step number. SetUp fills it, and RecordAndRun calls through it, so no step may be set
// to RecordAndRun before that.
FrameworkStepFn g_defaults[kFwStepCount];
// The thread that ran SetUp, which is also the one that runs the test body. RecordStep compares
// against it to tell main-thread steps from those of the boot thread.
uint32_t g_mainThread = 0;
// Optional reply for recorded steps; while it is empty RecordStep answers 1. RecordAndRun calls it
// too but drops the reply, so there it serves purely as an observer.
std::function<intptr_t(const FrameworkStepCall*)> g_answer;

// Walks from the current node up through the parents and puts each name in front of what it has so
// far, which gives outermost first. With ResourceLoader current inside GameFrameWork, the path
// goes from "ResourceLoader" to "GameFrameWork/ResourceLoader". Nodes whose size is not -1 are
// passed over, but the walk goes on through them. No current node gives an empty string.
std::string OpenSections() {
    std::string path;
    for (QoMemTreeNode* n = g_qoMemTree.current; n; n = n->parent)
        if (n->size == -1)
            path = path.empty() ? std::string(n->name) : std::string(n->name) + "/" + path;
    return path;
}

// Logs the call before asking for an answer, so a step that is answered with 0 still shows in the
// log. The open sections are read here, at the moment of the call, since they may be closed again
// by the time the test looks.
intptr_t RecordStep(const FrameworkStepCall* c) {
    g_steps.push_back({FrameworkStepName(c->step),
                       OpenSections(),
                       {c->value[0], c->value[1], c->value[2], c->value[3]},
                       plat::os::currentThreadId() == g_mainThread});
    return g_answer ? g_answer(c) : 1;
}

// Records the step and runs its default.
intptr_t RecordAndRun(const FrameworkStepCall* c) {
    // The recorded answer is ignored: what the start-up sees is the result of the real default,
    // and the entry is logged ahead of the default's own effects.
    RecordStep(c);
    return g_defaults[c->step](c);
}

// Fixture for the start-up proper. It begins with the default step table and an empty log. Tests
// usually call Fresh, then RecordAll, then put RecordAndRun back on the few steps they want to be
// real.
class StartUp : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        g_steps.clear();
        g_answer = nullptr;
        g_mainThread = plat::os::currentThreadId();
        // Setting a step to null hands back the function kept here as its default. The loop covers
        // the whole table, so a test also starts without replacements left by an earlier one.
        for (int32_t step = 0; step < kFwStepCount; ++step)
            g_defaults[step] = FrameworkSetStep(step, nullptr);
    }
    // The answer function goes first, because it may hold a pointer to this fixture or use a
    // test's statics. The sound, data folder and language settings are global and would otherwise
    // carry over into the next test. The base class's teardown comes last.
    void TearDown() override {
        g_answer = nullptr;
        QoSoundStreamsResetForTests();
        QoSoundSetOff(0);
        QoHostSetDataFolder("");
        QoLanguageResetForTests();
        StaticInit_EditorHelpers();  // the helpers forget the freed class records
        FrameworkTest::TearDown();
    }

    // A framework of its own start-up (no pool carved yet).
    void Fresh() {
        // The framework is destroyed while the memory it was using still exists, and that memory
        // is freed afterwards; the other order would let the destructor touch freed storage.
        framework.reset();
        std::free(reinterpret_cast<void*>(arena.base));
        // Drops the freed address, so that a second Fresh in the same test does not free the same
        // block again.
        arena = FrameworkArena{};
        framework = std::make_unique<TestFramework>();
    }
    // Turns the whole start-up into a dry run: every step is logged and none does its work. It
    // overwrites the full table, so steps that should be real have to be set after this call.
    static void RecordAll() {
        for (int32_t step = 0; step < kFwStepCount; ++step)
            FrameworkSetStep(step, RecordStep);
    }
    // Joins a step and its sections into one string, as in "PholmInit @PholmSDK", so order and
    // nesting are checked by a single list compare. A step run outside any section keeps its bare
    // name.
    static Names StepNames() {
        Names out;
        for (const StepRecord& r : g_steps)
            out.push_back(r.sections.empty() ? r.name : r.name + " @" + r.sections);
        return out;
    }
    // Gives the first record of that name, or null if the step did not run. The pointer goes into
    // g_steps, so it is stale after the next recorded step or clear.
    static const StepRecord* Find(const std::string& name) {
        for (const StepRecord& r : g_steps)
            if (r.name == name)
                return &r;
        return nullptr;
    }
};

TEST_F(StartUp, TheDefaultsAreTheFrameworksOwn) {
    const FrameworkDefaults& d = framework->defaults;
    // The four names share one default text.
    for (const char* text : {d.projectName, d.title, d.registryKeyName, d.gameFolder})
        EXPECT_STREQ(text, "VyFramework");
    EXPECT_STREQ(d.makerName, "Lunderby");
    EXPECT_STREQ(d.textTableFile, "stuff\\text\\text.csv");
    EXPECT_STREQ(d.bootGuiFile, "gui\\boot.gix");
    EXPECT_STREQ(d.dataFile, "GAME.DAT");
    EXPECT_STREQ(d.soundDataFile, "");
    EXPECT_STREQ(d.audioConfigFile, "\\audio\\audio.cfg");
    EXPECT_STREQ(d.musicConfigFile, "\\audio\\music.cfg");
    EXPECT_EQ(d.dataPath, nullptr);
    EXPECT_EQ(d.language, -1);
    // These are byte counts: the block is 128 MiB and the sound sample pool 40 MiB. The pool
    // layout test further down adds them to addresses directly.
    EXPECT_EQ(d.startUpBlockSize, 0x8000000u);
    EXPECT_EQ(d.frameworkPoolSize, 0xa00000u);
    EXPECT_EQ(d.soundSamplePoolSize, 0x2800000u);
    EXPECT_EQ(d.largePoolSize, 0x3200000u);
    EXPECT_EQ(d.resourceLoaderEntries, 8000);
    EXPECT_EQ(d.soundValue, 1600);
    EXPECT_EQ(d.padCount, 2);
    EXPECT_EQ(d.spareWords[1], -1);
    EXPECT_EQ(d.counts[0], 5);
    EXPECT_EQ(d.counts[1], 3);
    EXPECT_EQ(d.miscValue, 2);
    EXPECT_EQ(d.miscWords[0], 0x100000);
    // The length is passed explicitly because the literal contains zero bytes, at which a string
    // compare would stop.
    EXPECT_EQ(std::memcmp(d.optionBytes, "\0\1\0\0\0\1", 6), 0);
    EXPECT_EQ(std::memcmp(d.postEffectAvailable, "\1\1\1\1\1\0\1\0\1\1", 10), 0);
    EXPECT_FLOAT_EQ(d.floats[2], 1.2f);
    // Gathers the switches so that one compare covers them, matched by position. Physics, GUI,
    // sound, AI, the character system and the second spare default to on; the first spare, boot
    // project load and the three capture and blur switches default to off.
    const uint8_t switches[11] = {
        d.physicsOn,    d.spareSwitch0,  d.guiOn,        d.soundOn,
        d.aiOn,         d.spareSwitch1,  d.charSysOn,    d.bootProjectLoad,
        d.movieGrabber, d.secondCapture, d.motionBlurLED};
    EXPECT_EQ(std::memcmp(switches, "\1\0\1\1\1\1\1\0\0\0\0", 11), 0);
}

TEST_F(StartUp, SwitchesFillTheDefaults) {
    // One command line and its outcome. The first word stands in the program's place and stays in
    // the list. The second word labels failures, so a case needs at least two words.
    struct Case {
        std::vector<const char*> words;
        // The arguments still present after Init, which shows what a switch consumes. The words
        // netjoin, netstart and neteditor are taken out, along with their address if one follows,
        // while the language, path, dat and sound words are acted on but left in.
        Names left;
        std::function<void(const FrameworkDefaults&)> check;
        // What Init must return. In this table it is 1 for the command line with JAPANESE and 0
        // for the others.
        int result;
    };
    const Case cases[] = {
        // JAPANESE is tested last and wins.
        {{"zubo", "JAPANESE", "english"},
         {"zubo", "JAPANESE", "english"},
         [](const FrameworkDefaults& d) { EXPECT_EQ(d.language, 0); },
         1},
        {{"zubo", "French"},
         {"zubo", "French"},
         [](const FrameworkDefaults& d) { EXPECT_EQ(d.language, 5); },
         0},
        {{"zubo", "netjoin", "host.example", "hub"},
         {"zubo", "hub"},
         [](const FrameworkDefaults& d) {
             // The address is the one word after netjoin. "hub" comes after it and survives, so
             // exactly two words are consumed.
             EXPECT_STREQ(d.networkAddress.CStr(), "host.example");
             EXPECT_EQ(d.netClient, 1);
             EXPECT_EQ(d.netHost, 0);
             EXPECT_EQ(d.netJoined, 1);
             // Joining a host also skips the front end, although the skipfrontend word was not
             // given.
             EXPECT_EQ(d.skipFrontEnd, 1);
         },
         0},
        // An address keeps 15 characters.
        {{"zubo", "netstart", "0123456789abcdefghij"},
         {"zubo"},
         [](const FrameworkDefaults& d) {
             // The twenty characters are cut to the first fifteen, "0123456789" plus "abcde",
             // leaving room for nothing more in the text.
             EXPECT_STREQ(d.networkAddress.CStr(), "0123456789abcde");
             EXPECT_EQ(d.netHost, 1);
         },
         0},
        {{"zubo", "path", "levels", "x"},
         {"zubo", "path", "levels", "x"},
         [](const FrameworkDefaults& d) {
             // The field keeps the word as it was typed, while the host data folder must contain
             // it in upper case; strstr is case-sensitive, so "levels" would not pass there.
             EXPECT_STREQ(d.dataPath, "levels");
             char folder[64];
             QoHostDataPath(folder, sizeof folder);
             EXPECT_NE(std::strstr(folder, "LEVELS"), nullptr) << folder;
         },
         0},
        // A switch missing its value takes none.
        {{"zubo", "neteditor"},
         {"zubo"},
         [](const FrameworkDefaults& d) {
             EXPECT_EQ(d.netEditor, 1);
             EXPECT_STREQ(d.networkAddress.CStr(), "");
         },
         0},
        {{"zubo", "dat"},
         {"zubo", "dat"},
         [](const FrameworkDefaults& d) { EXPECT_STREQ(d.dataFile, "GAME.DAT"); },
         0},
        {{"zubo", "DFS", "b.dat", "dat", "a.dat", "sfxdat", "s.dat"},
         {"zubo", "DFS", "b.dat", "dat", "a.dat", "sfxdat", "s.dat"},
         [](const FrameworkDefaults& d) {
             // DFS and dat both name the data file. With "DFS b.dat" ahead of "dat a.dat", b.dat
             // is the one kept; sfxdat fills its own field.
             EXPECT_STREQ(d.dataFile, "b.dat");
             EXPECT_STREQ(d.soundDataFile, "s.dat");
         },
         0},
        {{"zubo", "velliora", "motionblurled", "LAN", "netstats", "netstatsrep", "nethost"},
         {"zubo", "nethost"},
         [](const FrameworkDefaults& d) {
             EXPECT_EQ(d.movieGrabber, 1);
             EXPECT_EQ(d.secondCapture, 1);
             EXPECT_EQ(d.motionBlurLED, 1);
             EXPECT_EQ(d.lan, 1);
             // nethost sets the same flag as netstart but takes no address and, unlike the words
             // before it, stays in the argument list.
             EXPECT_EQ(d.netHost, 1);
         },
         0},
        {{"zubo", "rendersfxNOFS", "nosound", "audiolog", "log.txt", "memtrack", "skipfrontend"},
         {"zubo", "rendersfxNOFS", "nosound", "audiolog", "log.txt", "memtrack", "skipfrontend"},
         [](const FrameworkDefaults& d) {
             // The longer word must set its own switch and must not be taken for plain sound
             // rendering as well, so both fields are checked.
             EXPECT_EQ(QoSoundSwitches.renderNoFileSystem, 1);
             EXPECT_EQ(QoSoundSwitches.render, 0);
             EXPECT_STREQ(QoSoundSwitches.audioLog, "log.txt");
             EXPECT_EQ(QoSoundIsOff(), 1);
             EXPECT_EQ(d.memTrack, 1);
             EXPECT_EQ(d.skipFrontEnd, 1);
         },
         0},
    };
    for (const Case& c : cases) {
        // The cases share one framework, so its settings go back to the defaults first. The sound
        // switches and the sound-off flag live outside those settings and need their own resets,
        // or "nosound" in one case would leak into the next.
        framework->SetDefaults();
        QoSoundStreamsResetForTests();
        QoSoundSetOff(0);
        SetArgs(c.words);
        EXPECT_EQ(framework->Init(), c.result) << c.words[1];
        EXPECT_EQ(Args(), c.left) << c.words[1];
        c.check(framework->defaults);
    }
}

// The start-up's steps in order, with the memory sections they run in, and
// the option list the engine's start-up is given.
TEST_F(StartUp, StepsRunInOrderInTheirSectionsWithTheEnginesOptions) {
    Fresh();
    RecordAll();
    // Static because the frame state still holds its address when TearDown destroys the framework,
    // after the test body's locals are gone.
    alignas(16) static uint8_t block[4096];
    static std::vector<intptr_t> s_options;
    // A static vector keeps its content if the test is repeated in one process, so it is emptied
    // on entry.
    s_options.clear();
    g_answer = [this](const FrameworkStepCall* c) -> intptr_t {
        FrameworkFrameState& s = framework->frameState;
        if (c->step == kFwStepStartUpBlock) {
            // Only the cursor and end are set. The base stays as it was, so this static array is
            // not recorded as a block to be freed.
            s.cursor = reinterpret_cast<uintptr_t>(block);  // not the framework's to free
            s.end = s.cursor + sizeof block;
        } else if (c->step == kFwStepInitHardware) {
            const auto* p = reinterpret_cast<const intptr_t*>(c->value[0]);
            // The list is a run of tag words with their values, ended by a zero where a tag is
            // due. Tag 10 carries four values and so moves on by 5; the others carry one and move
            // on by 2. A zero value does not end the list, since just the tag positions are
            // tested: "4, 0" is copied whole and the walk goes on at 23. The words are copied
            // during the call, so the check does not depend on how long the engine's list lives.
            for (; *p; p += *p == 10 ? 5 : 2)
                s_options.insert(s_options.end(), p, p + (*p == 10 ? 5 : 2));
        }
        return 1;
    };
    // Set before StartUp, because the section names recorded by the steps and the section total
    // below are both read from this tree.
    g_qoMemTree.enabled = 1;
    framework->defaults.movieGrabber = 1;
    ASSERT_EQ(framework->StartUp(), 1);

    const Names expected = {
        "FrameworkSetTimeFactors",
        "start-up block",
        "sfx_samples",
        "framework pool @Framework Memory Manager 1",
        "framework listener",
        "QoInitHardware @QoInitHardware",
        "framework lock",
        "view cameras",
        "views and render command list",
        "ResourceLoader::Init @GameFrameWork/ResourceLoader",
        "CreateSoundInterface",
        "LevelEditor::Init @LevelEditor",
        "PholmInit @PholmSDK",
        "SceneObject class @theSceneObjectHelper",
        "GameGUIThing @GameGUI",
        "CharSysInit @CharSys",
        "lighting helpers",
        "AI classes",
        "keyframe classes",
        "AnimationManager @AnimationManager",
        "particle classes",
        "LoadSaveThing",
        "thing managers",
        "SceneNode class",
        "engine view 0",
        "SetupLanguage",
        "boot runner",
    };
    EXPECT_EQ(StepNames(), expected);
    EXPECT_EQ(framework->started, 1);
    // The step receives the pool size from the defaults and, as its second word, the region's
    // name.
    EXPECT_EQ(Find("sfx_samples")->value[0], 0x2800000);
    EXPECT_STREQ(reinterpret_cast<const char*>(Find("sfx_samples")->value[1]), "sfx_samples");
    EXPECT_EQ(Find("ResourceLoader::Init")->value[0], 8000);

    int32_t sections = 0;
    int32_t ignored = 0;
    // Counting from the root gives nine for the ten section names in the list above, because
    // ResourceLoader lies below GameFrameWork. The other two outputs go to one throwaway variable.
    QoMemSectionSum(g_qoMemTree.root, &ignored, &sections, 0, &ignored);
    EXPECT_EQ(sections, 9) << "the ten sections, ResourceLoader inside GameFrameWork";

    const FrameworkDefaults& d = framework->defaults;
    // Options that are texts or pads are compared by address. The engine must be given pointers
    // into this framework's own settings and frame state, not copies of them.
    auto ptr = [](const void* p) { return reinterpret_cast<intptr_t>(p); };
    const FrameworkFrameState& s = framework->frameState;
    // Read this as tag and value pairs down to tag 10. That entry is five words long (10, 0, 1600,
    // 0, 0x2800000), so the columns shift by one after it, and the last pairs are 96 with 1 and 79
    // with 1. The words 1600 and 0x2800000 are the defaults' soundValue and soundSamplePoolSize.
    // The closing zero is not copied.
    const std::vector<intptr_t> options = {
        4,         0,
        23,        ptr(d.dataFile),
        8,         0x300000,
        35,        3,
        14,        ptr(&s.pads[0]),
        15,        ptr(&s.pads[1]),
        16,        ptr(&s.pads[2]),
        17,        ptr(&s.pads[3]),
        48,        ptr(d.title),
        50,        ptr(d.registryKeyName),
        51,        ptr(d.makerName),
        52,        ptr(d.gameFolder),
        56,        1,
        62,        0,
        54,        1,
        93,        0,
        71,        200,
        98,        0,
        99,        0,
        73,        1,
        74,        1,
        75,        1,
        77,        1,
        78,        1,
        84,        1,
        82,        0,
        81,        1,
        80,        0,
        83,        1,
        97,        1,
        72,        2,
        10,        0,
        1600,      0,
        0x2800000, 96,
        1,         79,
        1,
    };
    EXPECT_EQ(s_options, options);
}

TEST_F(StartUp, ModulesSwitchedOffAreLeftOut) {
    Fresh();
    RecordAll();
    FrameworkDefaults& d = framework->defaults;
    d.physicsOn = d.guiOn = d.soundOn = d.aiOn = d.charSysOn = 0;
    // Not every step has an on switch: a count of zero leaves out the resource loader, and a size
    // of zero leaves out the sample region.
    d.resourceLoaderEntries = 0;
    d.soundSamplePoolSize = 0;
    ASSERT_EQ(framework->StartUp(), 1);
    for (const char* gone : {"sfx_samples", "ResourceLoader::Init", "CreateSoundInterface",
                             "PholmInit", "GameGUIThing", "CharSysInit", "AI classes"})
        EXPECT_EQ(Find(gone), nullptr) << gone;
    // The full start-up runs 27 steps; taking away the seven named above leaves 20. The number has
    // to move whenever a step is added to the start-up.
    EXPECT_EQ(g_steps.size(), 20u);

    // Without the start-up block there is no start-up.
    Fresh();
    // Fresh replaces the framework but not the log, so the first run's steps would otherwise head
    // the list compared below.
    g_steps.clear();
    // Answers 1 to every step except the start-up block, which gets 0. StartUp must then return 0
    // without reaching a third step.
    g_answer = [](const FrameworkStepCall* c) { return intptr_t(c->step != kFwStepStartUpBlock); };
    EXPECT_EQ(framework->StartUp(), 0);
    EXPECT_EQ(StepNames(), (Names{"FrameworkSetTimeFactors", "start-up block"}));
}

// The AI interfaces and pool as they were, however the test ends.
struct StartUpAIRestore {
    ~StartUpAIRestore() {
        // These resets run on an early return from a failed ASSERT as well, since they sit in a
        // local's destructor.
        NavEdHelpersResetForTests();
        NavEdPlacesResetForTests();
        LinkKindsResetForTests();
        g_aiNavPool = pool;
    }
    // Read at construction, so the object must be declared before the test points g_aiNavPool
    // elsewhere.
    MemoryManager* pool = g_aiNavPool;
};

// The AI classes step registers the AI editor classes in their fixed order,
// then "AIProperties"; their objects come from this framework's pool, not
// from one an earlier framework left set.
TEST_F(StartUp, TheAIClassesRegisterInTheirOrder) {
    Fresh();
    RecordAll();
    // The AI classes need real memory and a real class registry, so the steps that provide the
    // block, the pools and the level editor run their defaults. The rest stay recorded.
    for (int32_t step : {kFwStepStartUpBlock, kFwStepSampleRegion, kFwStepFrameworkPool,
                         kFwStepLevelEditor, kFwStepAIClasses})
        FrameworkSetStep(step, RecordAndRun);
    StartUpAIRestore restore;
    MemoryManager stale("left behind");
    // A leftover pointer from an earlier run. The step has to replace it even though it is not
    // null.
    g_aiNavPool = &stale;
    ASSERT_EQ(framework->StartUp(), 1);
    EXPECT_EQ(g_aiNavPool, &framework->pool);
    // The level editor has put its own classes in the registry already, so the list is read from
    // the first AI class to the end. That makes the check strict: a class registered in between,
    // or after "AIProperties", fails it.
    const int32_t first = g_edClassRegistry.FindClassIndex("AI Locator");
    // A missing class gives a negative index, which must not go into the loop below.
    ASSERT_GE(first, 0);
    Names order;
    for (int32_t i = first; i < g_edClassRegistry.classCount; ++i)
        order.push_back(g_edClassRegistry.ClassAt(i)->name);
    EXPECT_EQ(order, (Names{"AI Locator", "ConvexEdge", "ConvexLink", "ConvexDynamicLink",
                            "ConvexNode", "ConvexGraph", "Grouper", "CustomConvexNodeVertex",
                            "CustomConvexNode", "AI Area", "AI Creature", "AI Link", "Locator Set",
                            "AI Door", "NavMesh", "AIProperties"}));
    EXPECT_EQ(g_edClassRegistry.FindClass("ConvexGraph")->classInterface,
              ConvexGraphHelper::Instance());
    // "AIProperties" is a plain record of properties, so no helper serves it.
    EXPECT_EQ(g_edClassRegistry.FindClass("AIProperties")->classInterface, nullptr);
    // The AI thread starts beside them and stops when the framework goes.
    EXPECT_TRUE(AIThread_Running());
    // The quit request comes before the framework is destroyed, and the thread is checked after
    // the destruction, which is the point by which it must have stopped.
    framework->RequestQuit();
    framework.reset();
    EXPECT_FALSE(AIThread_Running());
}

// The sound samples' region comes first in the start-up block; the
// framework pool starts at the 4-aligned cursor after it; the classes of the
// framework's modules are registered.
TEST_F(StartUp, TheFrameworkPoolFollowsTheSoundSampleRegion) {
    Fresh();
    RecordAll();
    for (int32_t step :
         {kFwStepStartUpBlock, kFwStepSampleRegion, kFwStepFrameworkPool, kFwStepLevelEditor,
          kFwStepPhysics, kFwStepSceneObjectClass, kFwStepLightingHelpers, kFwStepKeyframeClasses,
          kFwStepAnimationManager, kFwStepSceneNodeClass, kFwStepCharSys})
        FrameworkSetStep(step, RecordAndRun);
    // The physics library starts with the framework's callbacks in place of
    // whatever large-block hooks it had.
    static int s_foreignLargeBlocks = 0;
    s_foreignLargeBlocks = 0;
    // Installed ahead of the start-up so that the physics step has something to replace. The
    // allocating hook also returns null, so if it were still in place the allocation below would
    // fail as well as count. The counter is static because hooks without captures can't reach a
    // local.
    PholmPool_SetLargeBlockHooks(
        [](uint32_t) -> void* {
            ++s_foreignLargeBlocks;
            return nullptr;
        },
        [](void*, uint32_t) { ++s_foreignLargeBlocks; });
    ASSERT_EQ(framework->StartUp(), 1);
    void* large = PholmPool_Alloc(256);
    EXPECT_NE(large, nullptr);
    PholmPool_Free(large, 256);
    EXPECT_EQ(s_foreignLargeBlocks, 0);
    // The hooks belong to the physics library and outlast this test, so they are cleared here.
    PholmPool_SetLargeBlockHooks(nullptr, nullptr);
    const FrameworkFrameState& s = framework->frameState;
    ASSERT_EQ(s.end - s.base, 0x8000000u);
    // Rounds the base up to a multiple of 16: a base of 0x1008 gives 0x1017 with the low four bits
    // dropped, which is 0x1010. A base that is already aligned is unchanged.
    ASSERT_EQ(reinterpret_cast<uintptr_t>(framework->soundSampleRegion),
              (s.base + 15) & ~uintptr_t(15));
    const uintptr_t after = reinterpret_cast<uintptr_t>(framework->soundSampleRegion) + 0x2800000;
    // Rounds up to a multiple of 4. The region starts on a multiple of 16 and 0x2800000 is one
    // too, so here the rounding adds nothing: 0x1010 leads to 0x2801010 for both values.
    EXPECT_EQ(framework->pool.regionStart, (after + 3) & ~uintptr_t(3));
    EXPECT_EQ(g_frameworkPool, &framework->pool);
    EXPECT_EQ(framework->memoryManager, &framework->pool);
    // The memory tree refers to the frame state's own base and size words and does not hold
    // copies, so those words must stay where they are while the tree uses them.
    EXPECT_EQ(g_qoMemTree.baseWord, &s.base);
    EXPECT_EQ(*g_qoMemTree.sizeWord, 0x8000000u);

    // The class editor set up the registry in the start-up block before the
    // level editor's classes registered.
    EXPECT_TRUE(g_edClassRegistry.TablesIn(s.base, s.end));
    // "Placeable" holds index 0, so it was the first class to register.
    EXPECT_EQ(g_edClassRegistry.ClassAt(0), g_edClassRegistry.FindClass("Placeable"));
    for (const char* name : {"Placeable",
                             "KnotParams",
                             "Knot",
                             "Spline",
                             "SoundObject",
                             "Rigid",
                             "Water",
                             "Controller",
                             "Light",
                             "Fog",
                             "DeferredLight",
                             "PostEffect",
                             "KeyframeSub",
                             "Keyframe",
                             "Animation Keyframe List Params",
                             "KeyframeList",
                             "Animation SubKeyframe List Params",
                             "KeyframeSubList",
                             "KeyframeEvent",
                             "SceneObject",
                             "SceneNode"})
        EXPECT_NE(g_edClassRegistry.FindClass(name), nullptr) << name;
    EXPECT_EQ(g_edClassRegistry.FindClass("SplinePlace"), nullptr);  // a knot property only
    // The character system took the framework pool and registered its
    // classes with their helpers; rag dolls sample animations through it.
    EXPECT_EQ(CharSys_GetDataPool(), &framework->pool);
    // Setting the sampler returns the one it replaces. The same call therefore checks what the
    // start-up installed and clears it.
    EXPECT_EQ(PholmRagDoll_SetAnimSampler(nullptr), &CharSys_RagDollAnimSampler);
    for (const char* name : {"CharSys Project", "Character Anim Set", "Character Definition"}) {
        const EdClassInfo* c = g_edClassRegistry.FindClass(name);
        ASSERT_NE(c, nullptr) << name;
        EXPECT_NE(c->classInterface, nullptr) << name;
        EXPECT_STREQ(c->categoryPath, "Animation Editor") << name;
    }
    // The classes are served by their helpers.
    const std::pair<const char*, EdClassInterface*> served[] = {
        {"SceneObject", &g_sceneObjectHelper},
        {"SceneNode", &g_sceneNodeHelper},
        {"Spline", &g_splineHelper},
        {"Knot", &g_knotHelper},
        {"KeyframeSub", &g_keyframeSubHelper},
        {"Keyframe", &g_keyframeHelper},
        {"KeyframeList", &g_keyframeListHelper},
        {"KeyframeSubList", &g_keyframeSubListHelper},
        {"KeyframeEvent", &g_keyframeEventHelper}};
    for (const auto& [name, helper] : served)
        EXPECT_EQ(g_edClassRegistry.FindClass(name)->classInterface, helper) << name;
    // The placed-object classes joined the level editor's placeable
    // interfaces, in the order they registered.
    ASSERT_NE(g_levelEditor.placeables, nullptr);
    // The eight entries follow the order of the steps: SoundObject from the level editor, three
    // from physics, the scene object, two from the lighting helpers, then the scene node. Moving a
    // step shifts the entries after it, and so the indexes below.
    const EdClassInterfaceList& placeables = *g_levelEditor.placeables;
    ASSERT_EQ(placeables.count, 8);
    EXPECT_EQ(placeables.interfaces[0], g_edClassRegistry.FindClass("SoundObject")->classInterface);
    EXPECT_EQ(placeables.interfaces[1], &g_rigidObjectHelper);
    EXPECT_EQ(placeables.interfaces[2], &g_waterObjectHelper);
    EXPECT_EQ(placeables.interfaces[3], &g_controllerObjectHelper);
    EXPECT_EQ(placeables.interfaces[4], &g_sceneObjectHelper);
    EXPECT_EQ(placeables.interfaces[5], RTLHelper::Instance());
    EXPECT_EQ(placeables.interfaces[6], QoDynamicLightEditor::Instance());
    EXPECT_EQ(placeables.interfaces[7], &g_sceneNodeHelper);
    // The physics classes are served by their helpers; the old name finds
    // "Rigid".
    EXPECT_EQ(g_edClassRegistry.FindClass("Rigid")->classInterface, &g_rigidObjectHelper);
    EXPECT_EQ(g_edClassRegistry.FindClass("Controller")->classInterface, &g_controllerObjectHelper);
    EXPECT_STREQ(g_edClassRegistry.ResolveAlias("EdRigidBody"), "Rigid");
    EXPECT_NE(g_edClassRegistry.FindClass("RigidParams"), nullptr);
    // The animation's lists and events are its child lists.
    EdClassInfo* animation = g_edClassRegistry.FindClass("Animation");
    ASSERT_NE(animation, nullptr);
    ASSERT_NE(animation->FindComponentByName("Keyframe Lists"), nullptr);
    EXPECT_EQ(animation->FindComponentByName("Keyframe Lists")->componentClass,
              g_edClassRegistry.FindClass("KeyframeList"));
    ASSERT_NE(animation->FindComponentByName("Keyframe Events"), nullptr);
    EXPECT_NE(g_edClassRegistry.FindClass("rigid"), nullptr);  // without regard to case
    // The animation manager is made, kept and serves the "Animation" class.
    ASSERT_NE(framework->animationManager, nullptr);
    // The manager is compared here through its BaseThing base and further down through
    // EdClassInterface. The casts matter, because one object can have a different address for each
    // of its bases.
    EXPECT_EQ(framework->animationManager, static_cast<BaseThing*>(g_animationManager));
    ASSERT_NE(g_edClassRegistry.FindClass("Animation"), nullptr);
    EXPECT_NE(g_edClassRegistry.FindClass("Animation Params"), nullptr);
    EXPECT_EQ(g_edClassRegistry.FindClass("Animation")->classInterface,
              static_cast<EdClassInterface*>(g_animationManager));
    ASSERT_NE(framework->rtlHelper, nullptr);
    EXPECT_EQ(framework->rtlHelper->kind, 6);
    EXPECT_EQ(framework->postEffectHelper->kind, 5);
    EXPECT_EQ(framework->postEffectHelper->listPosition, -1);
    // "Light" and "Fog" are served by their class interfaces, in the
    // lighting layer.
    EXPECT_EQ(framework->rtlHelper, RTLHelper::Instance());
    ASSERT_NE(g_edClassRegistry.FindClass("Light"), nullptr);
    EXPECT_EQ(g_edClassRegistry.FindClass("Light")->classInterface,
              static_cast<EdClassInterface*>(RTLHelper::Instance()));
    ASSERT_NE(g_edClassRegistry.FindClass("Fog"), nullptr);
    EXPECT_EQ(g_edClassRegistry.FindClass("Fog")->classInterface,
              static_cast<EdClassInterface*>(FogHelper::Instance()));
    // The quit request itself drops the helper and sets the flag; both are checked while the
    // framework object is still alive.
    framework->RequestQuit();
    EXPECT_EQ(framework->rtlHelper, nullptr);
    EXPECT_EQ(framework->quit.load(), 1);
}

// The GUI gives the engine's texts their fonts, and the particles draw in
// the engine's views, once their start-up steps have run.
TEST_F(StartUp, TheGuiAndParticleStepsGiveTheEngineItsHooks) {
    // Cleared first, so that the font hook found after the step can have come from that step
    // alone.
    QoTextSetFontHooks(nullptr);
    ASSERT_NE(FrameworkRunStep(kFwStepGUI, framework.get()), 0);
    EXPECT_EQ(QoTextGetFontHooks().fontLoad, GuiFontLoad);
    // The font list has to exist before the test can add a font to it.
    GUI_BuildAssetLists();
    bool created = false;
    auto* font = static_cast<GameGUI::GUIFont*>(g_guiFonts->FindOrCreate("FONT", "", &created));
    ASSERT_TRUE(created);
    // The font is given its name by hand, since nothing is loaded from disk here.
    font->name.SetCStr("FONT");
    QoSetLanguage(ENGLISH);
    EXPECT_TRUE(g_zuboapiText.LoadGuiFont());
    EXPECT_EQ(g_zuboapiText.GetFont(), font);
    // Loading took exactly one use of the font. A second use would keep the count above what one
    // release can undo.
    EXPECT_EQ(font->useCount, 1);
    delete g_gameGUIThing;
    EXPECT_EQ(g_guiFonts->Head(), nullptr);  // the GUI's assets went with it
    // The text object was using a font that has just gone with the GUI, and the hooks point at the
    // GUI's functions, so both are reset before anything else draws text.
    ZuboapiTextResetForTests();
    QoTextSetFontHooks(nullptr);

    // Clears the draw counter and the views, so the count below starts from nothing.
    ParticlesDrawResetForTests();
    QoEngineViewResetForTests();
    FrameworkRunStep(kFwStepParticleClasses, framework.get());
    // One view is active, so one drawing pass over the views must call the particles once.
    QoEngineViews[0].active = 1;
    QoRndrDrawViews();
    EXPECT_EQ(g_particlesDraw.drawViews, 1);
    QoEngineViewResetForTests();
    ParticlesDrawResetForTests();
}

// A layer file of stream version 15 (object records in "Object" chunks,
// child lists in "Component" chunks) holding a spline of two knots, an
// animation of the spline's height and matrix with an event, and an object
// of "SplinePlace", a class the start-up does not register.
std::string StartUpLayerFile() {
    using namespace led_bytes;
    // Type codes as they are written into the class descriptions below.
    constexpr int32_t kInt = 2, kFloat = 4, kString = 5, kVec3 = 8, kChar = 0;
    // The count is passed by hand and must equal the number of descriptors joined in the string,
    // because nothing here counts them. "Spline" joins four and passes 4.
    auto type = [](const std::string& descriptors, int32_t n) {
        return Chunk("Types", I32(n) + descriptors);
    };
    // Names the class of a params block by its position in the file's class list, not by its name.
    auto params = [](int32_t index) { return Chunk("Params", I32(index)); };
    // Child lists also refer to their classes by position. The count comes from the list itself,
    // so here it can't disagree with the entries.
    auto components = [](std::initializer_list<std::pair<const char*, int32_t>> list) {
        std::string body = I32(int32_t(list.size()));
        for (const auto& [name, index] : list)
            body += Chunk("Component", Str(name) + I32(index));
        return Chunk("Components", body);
    };
    auto describe = [](const char* name, const std::string& body) {
        return Chunk("Class", Str(name) + body);
    };
    // Position in this array is what params and components refer to, counting from 0. "Knot" is at
    // 2 and takes its params from 1, "KnotParams"; "Animation" is at 4 and points to 3 for its
    // params, 6 for "KeyframeList" and 8 for "KeyframeEvent". Adding a class anywhere but at the
    // end means renumbering these. "SplinePlace" is last, at 12, and no other class refers to it.
    const std::string classes[] = {
        describe("Spline",
                 type(Descriptor(kFloat, "Height", 0, 0, 0) + Descriptor(kFloat, "Step", 0, 0, 0) +
                          Descriptor(kInt, "Drop", 0, 0, 0) + Descriptor(kInt, "Closed", 0, 0, 0),
                      4) +
                     components({{"Knots", 2}})),
        describe(
            "KnotParams",
            type(Descriptor(kVec3, "Pos", 0, 0, 0) + Descriptor(kVec3, "In", 16, 0, 0) +
                     Descriptor(kVec3, "Out", 32, 0, 0) + Descriptor(kInt, "SplinePlace", 48, 0, 0),
                 4)),
        describe("Knot", type("", 0) + params(1)),
        describe("Animation Params", type(Descriptor(kString, "Object name", 0, 128, 0) +
                                              Descriptor(kString, "Class name", 128, 128, 0),
                                          2)),
        describe("Animation",
                 type(Descriptor(kString, "Name", 0, 250, 0) + Descriptor(kFloat, "FPS", 0, 0, 0) +
                          Descriptor(kInt, "Play Mode", 0, 0, 0) +
                          Descriptor(kFloat, "EndFrame", 0, 0, 0) +
                          Descriptor(kString, "Group Name", 0, 250, 0),
                      5) +
                     params(3) + components({{"Keyframe Lists", 6}, {"Keyframe Events", 8}})),
        describe(
            "Animation Keyframe List Params",
            type(Descriptor(kInt, "Type", 0, 0, 0) + Descriptor(kString, "EdRef name", 4, 128, 0),
                 2)),
        describe("KeyframeList",
                 type(Descriptor(kInt, "Type", 0, 0, 0) + Descriptor(kInt, "Absolute", 0, 0, 0) +
                          Descriptor(kChar, "LedFile", 0, 0, 0),
                      3) +
                     params(5) + components({{"Keyframes", 7}, {"Keyframe List", 10}})),
        describe("Keyframe", type(Descriptor(kFloat, "Frame", 0, 0, 0) +
                                      Descriptor(kFloat, "FrameValue", 0, 0, 0) +
                                      Descriptor(kInt, "TransitionType", 0, 0, 0),
                                  3)),
        describe("KeyframeEvent",
                 type(Descriptor(kFloat, "Frame", 0, 0, 0) + Descriptor(kInt, "Type", 0, 0, 0), 2)),
        describe(
            "Animation SubKeyframe List Params",
            type(Descriptor(kInt, "Type", 0, 0, 0) + Descriptor(kString, "EdRef name", 4, 128, 0),
                 2)),
        describe("KeyframeSubList", type(Descriptor(kInt, "Type", 0, 0, 0), 1) + params(9) +
                                        components({{"Keyframes", 11}})),
        describe("KeyframeSub", type(Descriptor(kFloat, "Frame", 0, 0, 0) +
                                         Descriptor(kFloat, "FrameValue", 0, 0, 0),
                                     2)),
        describe("SplinePlace", type(Descriptor(kInt, "Place", 0, 0, 0), 1)),
    };
    std::string classList = I32(int32_t(std::size(classes)));
    for (const std::string& c : classes)
        classList += c;

    // Records of version 15: the attribute word and platform byte, the
    // params (an object body) when the class has them, then the body with
    // the child lists.
    auto record = [](const std::string& paramValues, const std::string& values,
                     const std::string& children) {
        // An empty params string leaves the whole Params chunk out, so it must be passed for
        // exactly those classes described without params. The values carry no names and have to
        // follow the order of the class's descriptors.
        return Chunk("Object",
                     I32(0) + U8(0) +
                         (paramValues.empty() ? std::string()
                                              : Chunk("Params", Chunk("Object", paramValues))) +
                         Chunk("Object", values + children));
    };
    // Writes the class name and count even when there are no records. Empty child lists depend on
    // that, because a parent's lists follow the order of its described components.
    auto list = [](const char* className, std::initializer_list<std::string> records) {
        std::string body = Str(className) + I32(int32_t(records.size()));
        for (const std::string& r : records)
            body += r;
        return Chunk("ObjectList", body);
    };
    auto child = [](const std::string& objectList) { return Chunk("Component", objectList); };
    auto vec3 = [](float x, float y, float z) { return F32(x) + F32(y) + F32(z); };

    // Two knots, each with pos, in, out and a place number. The loading test reads the second one
    // back: pos starts with 11, out starts with 12 and place is 1.
    const std::string knots =
        list("Knot", {record(vec3(1, 2, 3) + vec3(0, 2, 3) + vec3(2, 2, 3) + I32(0), "", ""),
                      record(vec3(11, 2, 3) + vec3(10, 2, 3) + vec3(12, 2, 3) + I32(1), "", "")});
    const std::string spline =
        list("Spline", {record("", F32(2.0f) + F32(0.0f) + I32(0) + I32(0), child(knots))});
    // The keyframe at frame 10 is written ahead of the one at frame 0 on purpose, to show that
    // loading sorts them by time. The second component, the sub-lists, is empty but still present.
    const std::string height =
        record(I32(kKeyframeKindFloat) + Str("Height"), I32(kKeyframeKindFloat) + I32(0) + U8(3),
               child(list("Keyframe", {record("", F32(10) + F32(5) + I32(0), ""),
                                       record("", F32(0) + F32(1) + I32(0), "")})) +
                   child(list("KeyframeSubList", {})));
    // The reverse of the height list: it has no keyframes of its own but one sub-list, for the X
    // translation, with a key at frame 4 of value 7.
    const std::string matrix = record(
        I32(kKeyframeKindMatrix) + Str("Mtx"), I32(kKeyframeKindMatrix) + I32(1) + U8(3),
        child(list("Keyframe", {})) +
            child(
                list("KeyframeSubList",
                     {record(I32(kKeyframeKindTranslateX) + Str("*"), I32(kKeyframeKindTranslateX),
                             child(list("KeyframeSub", {record("", F32(4) + F32(7), "")})))})));
    // The params name the target object "Track1" and its class "Spline". The values after them are
    // the name, 15 frames a second, looping, an end at frame 20 and the group name, in the order
    // of the "Animation" descriptors.
    const std::string animation =
        list("Animation",
             {record(Str("Track1") + Str("Spline"),
                     Str("Rise") + F32(15.0f) + I32(kKeyframePlayLoop) + F32(20.0f) + Str("Lifts"),
                     child(list("KeyframeList", {height, matrix})) +
                         child(list("KeyframeEvent", {record("", F32(12) + I32(3), "")})))});
    const std::string place = list("SplinePlace", {record("", I32(5), "")});
    // The 3 is the number of object lists that follow: spline, animation and place.
    return File(15, ClassEditorSection(Chunk("ClassList", classList) + I32(3) + spline + animation +
                                       place));
}

// The warning hook is a bare function with no room for a context pointer, so the lines it catches
// are kept in a static. It persists between tests and must be cleared before use.
std::vector<std::string>& StartUpWarnings() {
    static std::vector<std::string> warnings;
    return warnings;
}
// Copies the line into a string, so the text passed in need not outlive the call.
void StartUpCaptureWarning(const char* line) { StartUpWarnings().emplace_back(line); }

// A refused AI class is reported; the start-up goes on.
TEST_F(StartUp, ARefusedAIClassDoesNotStopTheStartUp) {
    Fresh();
    RecordAll();
    for (int32_t step :
         {kFwStepStartUpBlock, kFwStepSampleRegion, kFwStepFrameworkPool, kFwStepLevelEditor})
        FrameworkSetStep(step, RecordAndRun);
    // The limit is set when the step begins, because the number of classes registered before it is
    // known only then. With 20 classes present the capacity becomes 23, so three of the sixteen AI
    // classes fit and the fourth is refused. "NavMesh", the fifteenth, can't get in.
    FrameworkSetStep(kFwStepAIClasses, [](const FrameworkStepCall* c) {
        g_edClassRegistry.classCapacity = g_edClassRegistry.classCount + 3;  // room for three
        return RecordAndRun(c);
    });
    StartUpAIRestore restore;
    StartUpWarnings().clear();
    QoSetWarningHook(StartUpCaptureWarning);
    // The result is kept and checked afterwards, so the global hook is off again before the first
    // expectation.
    const int32_t started = framework->StartUp();
    QoSetWarningHook(nullptr);
    EXPECT_EQ(started, 1);
    EXPECT_NE(Find("AI classes"), nullptr);
    EXPECT_EQ(g_edClassRegistry.FindClass("NavMesh"), nullptr);
    bool warned = false;
    for (const std::string& w : StartUpWarnings())
        warned |= w.find("AI editor classes") != std::string::npos;
    EXPECT_TRUE(warned);
    framework->RequestQuit();
}

// The start-up registers the spline and keyframe classes with their helpers,
// so a layer file's splines and animations load; a class it no longer
// registers is read as any unknown class: a stub with the stub flag, else
// skipped and said so.
TEST_F(StartUp, ALayerFileLoadsItsSplineAndVersion15Animation) {
    // Each setting gets a start-up of its own. Loading with stubs adds a "SplinePlace" class to
    // the registry, and that would spoil the run that expects none.
    for (int32_t stubs : {1, 0}) {
        SCOPED_TRACE(stubs);
        Fresh();
        RecordAll();
        for (int32_t step : {kFwStepStartUpBlock, kFwStepFrameworkPool, kFwStepLevelEditor,
                             kFwStepSceneObjectClass, kFwStepKeyframeClasses,
                             kFwStepAnimationManager, kFwStepSceneNodeClass})
            FrameworkSetStep(step, RecordAndRun);
        ASSERT_EQ(framework->StartUp(), 1);
        StartUpWarnings().clear();
        QoSetWarningHook(StartUpCaptureWarning);

        std::string file = StartUpLayerFile();
        // The layer points into the string's buffer and does not own it, so the string has to
        // live, unchanged, until LoadFile returns.
        LevelLayerFile layer = {0, int32_t(file.size()), reinterpret_cast<uint8_t*>(file.data())};
        LevelLayerFileList files{0, "levels\\forest.gsc", 1, &layer};
        // Starts at -1, so a value of 0 or more afterwards shows that the load assigned a slot.
        int32_t slot = -1;
        g_levelEditor.LoadFile(files, nullptr, nullptr, stubs ? kEdStreamFlagMakeStubs : 0, &slot);
        QoSetWarningHook(nullptr);
        EXPECT_GE(slot, 0);

        // The spline and its knots.
        ASSERT_EQ(g_splineHelper.splines.GetCount(), 1);
        SplineObject* spline = g_splineHelper.splines.Head();
        EXPECT_EQ(spline->height, 2.0f);
        ASSERT_EQ(spline->knots.GetCount(), 2);
        const SplineKnot* second = spline->knots.Tail();
        EXPECT_EQ(second->pos[0], 11.0f);
        EXPECT_EQ(second->out[0], 12.0f);
        EXPECT_EQ(second->place, 1);
        // Loading must also link the knot back to the spline that holds it.
        EXPECT_EQ(second->spline, spline);

        // The animation, its lists in order, their keyframes and its event.
        AnimationManager* manager = g_animationManager;
        ASSERT_EQ(manager->instances.GetCount(), 1);
        AnimationObject* object = manager->instances.Head();
        KeyframeListHeader* header = object->animation;
        ASSERT_NE(header, nullptr);
        EdClassInfo* splineClass = g_edClassRegistry.FindClass("Spline");
        EXPECT_EQ(header->classInfo, splineClass);
        EXPECT_STREQ(header->name, "Rise");
        EXPECT_STREQ(header->GroupName(), "Lifts");
        EXPECT_EQ(header->playMode, kKeyframePlayLoop);
        EXPECT_EQ(header->length, 20.0f);
        EXPECT_EQ(object->fpsOverride, 15.0f);
        EXPECT_STREQ(object->objectName, "Track1");  // no spline of that name: unbound
        ASSERT_EQ(header->GetCount(), 2);
        KeyframeList* height = header->Head();
        EXPECT_EQ(height->kind, kKeyframeKindFloat);
        // The list is bound to the property record of the registered class, found by the name in
        // the file. Comparing the pointers shows that it was looked up and not built anew.
        EXPECT_EQ(height->property, splineClass->FindRef("Height", 1));
        EXPECT_EQ(height->absolute, 0);
        ASSERT_EQ(height->keyframes.GetCount(), 2);
        EXPECT_EQ(height->keyframes.Head()->time, 0.0f);  // in time order
        EXPECT_EQ(height->keyframes.Head()->value, 1.0f);
        EXPECT_EQ(height->keyframes.Tail()->value, 5.0f);
        KeyframeList* matrix = height->Next();
        EXPECT_EQ(matrix->kind, kKeyframeKindMatrix);
        EXPECT_EQ(matrix->isSubParent, 1);
        ASSERT_NE(matrix->property, nullptr);
        EXPECT_EQ(matrix->property, splineClass->FindRef("Mtx", 1));  // the placeable's
        // The cast relies on isSubParent being 1, as checked just above; a plain keyframe list has
        // no components.
        KeyframeListHeader* parts = static_cast<KeyframeListSubParent*>(matrix)->components;
        ASSERT_EQ(parts->GetCount(), 1);
        EXPECT_EQ(parts->Head()->kind, kKeyframeKindTranslateX);
        EXPECT_EQ(parts->Head()->parent, matrix);
        ASSERT_EQ(parts->Head()->keyframes.GetCount(), 1);
        EXPECT_EQ(parts->Head()->keyframes.Head()->time, 4.0f);
        EXPECT_EQ(parts->Head()->keyframes.Head()->value, 7.0f);
        ASSERT_EQ(header->events.GetCount(), 1);
        EXPECT_EQ(header->events.Head()->a, 12.0f);
        EXPECT_EQ(header->events.Head()->c, 3);

        // "SplinePlace" is no class of the start-up's: a stub holds its
        // object, or the object is skipped with a warning.
        EdClassInfo* place = g_edClassRegistry.FindClass("SplinePlace");
        bool warned = false;
        for (const std::string& w : StartUpWarnings())
            warned |= w.find("1 objects of class \"SplinePlace\" are skipped") != std::string::npos;
        if (stubs) {
            ASSERT_NE(place, nullptr);
            EXPECT_EQ(place->classInterface->CountObjects(nullptr), 1);
            EXPECT_FALSE(warned);
        } else {
            EXPECT_EQ(place, nullptr);
            EXPECT_TRUE(warned);
        }
        // The helpers keep pointers to class records in the start-up block, and the next pass
        // frees that block in Fresh. On an early exit TearDown makes the same call.
        StaticInit_EditorHelpers();
    }
}

// The game's language list: no choice is asked for when the language the
// engine runs in is one of them; a language word of the command line is
// applied.
TEST_F(StartUp, TheLanguagePageIsWantedOnlyWhenTheLanguageIsNotAvailable) {
    static const int32_t kList[] = {2, 4, 5, 99, 21};
    struct Case {
        int32_t engineLanguage;
        uint8_t wanted;
    };
    // Language 4 is in the list, so the wanted flag is cleared. 6 is not, and neither is -1, so
    // for both the flag stays at 1.
    for (const Case& c : {Case{4, 0}, Case{6, 1}, Case{-1, 1}}) {
        Fresh();
        RecordAll();
        // Must come after RecordAll, which would turn this step back into a mere record.
        FrameworkSetStep(kFwStepLanguageCheck, RecordAndRun);
        QoSetLanguage(c.engineLanguage);
        framework->defaults.languageList = kList;
        framework->defaults.languageChoiceWanted = 1;
        framework->defaults.language = 7;
        ASSERT_EQ(framework->StartUp(), 1);
        EXPECT_EQ(framework->defaults.languageChoiceWanted, c.wanted) << c.engineLanguage;
        const auto* table = reinterpret_cast<const uint8_t*>(Find("language check")->value[0]);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(Find("QoSetLanguage")->value[0], 7);
        // Find returns the first match, so without this the later cases would check the first
        // case's records.
        g_steps.clear();
    }
}

// ---------------------------------------------------------------------------
// The boot sequence

class Boot : public StartUp {
protected:
    // The base class's setup comes first, because it saves the step defaults that RecordAndRun
    // needs and makes the framework whose pool the GUI is given.
    void SetUp() override {
        StartUp::SetUp();
        QoFileResetForTests();
        QoFileInitEx(nullptr, nullptr, 0, 0, 0);
        // Points the host device at the test fixtures, so the boot reads its texts and audio
        // configuration from there. The slash is added because file names are appended to this
        // root.
        std::snprintf(g_qoHostDevice.root, sizeof g_qoHostDevice.root, "%s/", QO_TEST_FIXTURES);
        QoTextResetForTests();
        s_polls.store(0);
        // Stands in for the framework's waits. A wait of 100 ms counts as one poll of the boot,
        // and every wait is cut to 1 ms so that the tests stay quick. Having no captures, it can
        // reach the counter only because that is static.
        QoFrameSetSleeper([](uint32_t ms) {
            if (ms == 100)
                s_polls.fetch_add(1);
            plat::os::sleepMs(1);
        });
        // Depends on the boot's steps standing last in the step list, from the language selection
        // on. Those are logged and run, while the start-up steps before them keep their defaults.
        for (int32_t step = kFwStepLanguageSelect; step < kFwStepCount; ++step)
            FrameworkSetStep(step, RecordAndRun);
        (new GameGUIThing)->Init(&framework->pool);
        framework->CreateSoundInterface();
    }
    void TearDown() override {
        // An ASSERT that fails before a test's own join leaves the thread running. It is joined
        // before the GUI, the files and the framework that it uses are taken down; destroying a
        // joinable std::thread would also end the program.
        if (booter.joinable())
            booter.join();
        delete g_gameGUIThing;
        QoFrameSetSleeper(nullptr);
        QoTextResetForTests();
        QoFileResetForTests();
        StartUp::TearDown();
    }

    void StartBoot() {
        // Set before the thread starts, because the boot sequence takes no argument and has to
        // find its framework through this global.
        g_gameFramework = framework.get();
        // Cleared so that an earlier boot's result can't be taken for this one's. The new result
        // is sure to be there only once the thread has been joined.
        bootResult.store(nullptr);
        booter = std::thread([this] { bootResult.store(FrameworkBootSequence()); });
    }
    // A whole boot served to its end; the boot states the steps saw.
    std::vector<int32_t> BootThrough() {
        // Static so that the lambda can reach it without a capture; it is emptied at the start of
        // each call. A state is noted as its step is entered, before the default runs.
        static std::vector<int32_t> s_seen;
        s_seen.clear();
        g_answer = [](const FrameworkStepCall*) {
            s_seen.push_back(g_frameworkBootState.load());
            return intptr_t(1);
        };
        g_steps.clear();
        // The last boot left the state at its end, where Serve would return at once. Putting it
        // back lets one test boot several times.
        g_frameworkBootState.store(kFrameworkBootNotStarted);
        StartBoot();
        EXPECT_TRUE(Serve(Booted));
        booter.join();
        g_answer = nullptr;
        return s_seen;
    }
    // Frames on the main thread: the boot's requests are served until the
    // condition holds (or a generous bound of frames has passed).
    template <class Until>
    bool Serve(Until until) {
        // Each pass sleeps at least 1 ms, so giving up takes 20 seconds or more. A timeout returns
        // false and leaves the boot thread running.
        for (int frame = 0; frame < 20000; ++frame) {
            framework->ServeBootRequests();
            // The frame's menu layer: the open page drawn, then updated.
            if (menuFrames) {
                ApiMenu_Draw(0);
                ApiMenu_Update(0, 0, 0, 0, 0.0333f, 0x40, 0x20, 0x800, 0x100);
            }
            if (until())
                return true;
            plat::os::sleepMs(1);
        }
        return false;
    }
    static bool Booted() { return g_frameworkBootState.load() >= kFrameworkBootFinished; }

    // Atomic, because the boot thread adds to it from its waits while the main thread reads it.
    static inline std::atomic<int> s_polls{0};
    // Off means that requests are still served but open menu pages are not drawn or updated, so a
    // page that closes itself stays open. Tests use this to hold the boot at its menu.
    bool menuFrames = true;
    std::thread booter;
    // Written by the boot thread as its last act.
    std::atomic<GUIDrawObject*> bootResult{nullptr};
};

// States 0 to 7 with no language page, no boot pages and no menu page known:
// every GUI and menu call runs on the main thread, the text load and the
// audio configuration on the boot thread; the framework's labels are looked
// up in the framework text (" " when missing).
TEST_F(Boot, TheBootSequenceWalksToSevenThroughItsSteps) {
    static std::vector<int32_t> s_states;
    s_states.clear();
    g_answer = [](const FrameworkStepCall*) {
        s_states.push_back(g_frameworkBootState.load());
        return intptr_t(1);
    };
    StartBoot();
    ASSERT_TRUE(Serve(Booted));
    booter.join();

    const Names expected = {"LoadPageCollections", "TextTablePoolLoader", "FixUpStringTableText",
                            "framework GUI start", "QoPrimSetScreenMode", "ApiMenu_Reset",
                            "ApiMenu_PushPage",    "menu stack depth",    "LoadAudioConfig",
                            "PopupMessage_Init"};
    EXPECT_EQ(StepNames(), expected);
    // Lines up with the ten steps above: the two page and text loads and the text fix-up at 0, the
    // GUI start at 3, the screen mode and three menu steps at 4, the audio configuration at 5 and
    // the popup at 6. State 7 comes after the last step, so no step sees it.
    EXPECT_EQ(s_states, (std::vector<int32_t>{0, 0, 0, 3, 4, 4, 4, 4, 5, 6}));
    for (const StepRecord& r : g_steps)
        EXPECT_EQ(r.mainThread, r.name != "TextTablePoolLoader" && r.name != "LoadAudioConfig")
            << r.name;
    EXPECT_STREQ(reinterpret_cast<const char*>(Find("LoadPageCollections")->value[0]),
                 "gui\\boot.gix");
    const StepRecord* push = Find("ApiMenu_PushPage");
    EXPECT_EQ(push->value[0], 1020);
    EXPECT_EQ(push->value[1], 0);  // the start row
    EXPECT_EQ(Find("QoPrimSetScreenMode")->value[0], 3);

    EXPECT_EQ(g_frameworkBootState.load(), kFrameworkBootFinished);
    EXPECT_EQ(framework->frameState.booting.load(), 0);
    EXPECT_EQ(s_polls.load(), 0) << "no language page, no menu page: no waits";
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(framework->frameworkTexts[55])), u"Pegs");
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(framework->frameworkTexts[37])),
              u"Network error");
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(framework->frameworkTexts[0])), u" ");
    EXPECT_NE(g_gameGUIThing->callbacks.Find("OnGUIEventSystemPage"), nullptr)
        << "the framework GUI registered its callbacks";
    EXPECT_EQ(framework->soundInterface->audioConfigLoaded, 1);
    EXPECT_EQ(g_popupMessage.pool, g_frameworkPool);
    FrameworkPopupsResetForTests();

    // The frame after boot runs InitOnce and leaves 8.
    framework->Frame();
    EXPECT_EQ(framework->initOnceCalls, 1);
    EXPECT_EQ(g_frameworkBootState.load(), kFrameworkBootFirstFrameDone);
}

// The language page holds the boot until the language-chosen event; the boot
// menu holds it, with the booting flag set, until its page stack is empty;
// both poll every 100 ms.
TEST_F(Boot, TheLanguagePageAndTheBootMenuHoldTheBoot) {
    framework->defaults.languageChoiceWanted = 1;
    // Answers 1 to the language selection alone. The other boot steps run their defaults, which
    // ignore this answer.
    g_answer = [](const FrameworkStepCall* c) {
        return intptr_t(c->step == kFwStepLanguageSelect);
    };
    // Recorded without running, so no real page is needed: the 1 it answers tells the boot that
    // the page is up.
    FrameworkSetStep(kFwStepLanguageSelect, RecordStep);
    menuFrames = false;
    StartBoot();

    // Waiting for a second poll shows that the boot is going round its wait loop, not just passing
    // through it once.
    ASSERT_TRUE(Serve([] { return s_polls.load() >= 2; }));
    EXPECT_EQ(g_frameworkBootState.load(), kFrameworkBootLanguagePage);
    FrameworkEventData data = {0, 0xFFFFFFFFu, -1, 0};
    framework->OnEvent(kFrameworkEventLanguageChosen, &data);

    ASSERT_TRUE(Serve([this] { return framework->frameState.booting.load() != 0; }));
    // The language wait has already added to the counter, so the menu wait is measured from here.
    const int polls = s_polls.load();
    ASSERT_TRUE(Serve([polls] { return s_polls.load() >= polls + 2; }));
    EXPECT_EQ(ApiMenu_GetStackDepth(), 1);
    EXPECT_EQ(ApiMenu_CurrentPageId(), kFrameworkBootMenuPage);
    EXPECT_EQ(g_frameworkBootState.load(), kFrameworkBootGUIStarted);
    // The storage check closes on its first update once the page is drawn.
    menuFrames = true;
    ASSERT_TRUE(Serve(Booted));
    EXPECT_EQ(ApiMenu_GetStackDepth(), 0);
    EXPECT_EQ(framework->frameState.booting.load(), 0);
    EXPECT_EQ(Find("FrameworkShowLanguageSelect")->value[1], 2);

    // A late language event does not take the state back.
    framework->OnEvent(kFrameworkEventLanguageChosen, &data);
    EXPECT_EQ(g_frameworkBootState.load(), kFrameworkBootFinished);
}

// The effects start-up runs when its first option byte is set and its
// second clear, once however often the boot runs; without a sound interface
// no audio configuration is loaded and the state goes from 5 to 7.
TEST_F(Boot, EffectsStartOnTheirOptionBytesAndNoSoundKeepsStateFive) {
    QoSeamsResetForTests();
    EffectSeamsResetForTests();
    const struct {
        uint8_t on, held;
        bool sound, effects;
        // The steps' states in order. The effects step adds a second 5. In the last case there is
        // no audio configuration step, so the two 5s are the effects and the popup, and 6 is not
        // seen.
        std::vector<int32_t> seen;
    } cases[] = {
        {0, 0, true, false, {0, 0, 0, 3, 4, 4, 4, 4, 5, 6}},
        {1, 1, true, false, {0, 0, 0, 3, 4, 4, 4, 4, 5, 6}},
        {0, 1, true, false, {0, 0, 0, 3, 4, 4, 4, 4, 5, 6}},
        {1, 0, true, true, {0, 0, 0, 3, 4, 4, 4, 4, 5, 5, 6}},
        {1, 0, false, true, {0, 0, 0, 3, 4, 4, 4, 4, 5, 5}},
    };
    for (const auto& c : cases) {
        framework->defaults.effectsStartUp = c.on;
        framework->defaults.effectsStartUpHeld = c.held;
        if (!c.sound) {
            // Nothing makes the sound interface again, so the case without sound has to be the
            // last one.
            delete framework->soundInterface;
            framework->soundInterface = nullptr;
        }
        std::vector<int32_t> seen = BootThrough();
        EXPECT_EQ(seen, c.seen) << int(c.on) << int(c.held) << c.sound;
        EXPECT_EQ(Find("Effects_InitOnce") != nullptr, c.effects) << int(c.on) << int(c.held);
        EXPECT_EQ(Find("LoadAudioConfig") != nullptr, c.sound);
        EXPECT_EQ(g_frameworkBootState.load(), kFrameworkBootFinished);
    }
    // The start-up loaded the VFX library, once.
    EXPECT_NE(g_vfxLibrary, nullptr);
    EXPECT_EQ(Vfx_LoadData(), 0) << "loaded once";
    VfxLibraryResetForTests();
    EffectSeamsResetForTests();
    FrameworkPopupsResetForTests();
}

// The boot hands back the popup page's text object; without the page both
// popup handles stay null and the boot still ends at 7.
TEST_F(Boot, TheBootReturnsThePopupTextObject) {
    // The first boot has no popup page to find, so the result and both handles stay null. The
    // second, with the page present, must return its text object.
    BootThrough();
    EXPECT_EQ(bootResult.load(), nullptr);
    EXPECT_EQ(g_popupMessage.page, nullptr);
    EXPECT_EQ(g_popupMessage.text, nullptr);
    EXPECT_EQ(g_frameworkBootState.load(), kFrameworkBootFinished);

    GUIResetForTests();
    GUIPage* page = gui_test::AddPage(gui_test::AddCollection(), "PopupMessage");
    // The text sits inside a box, not directly on the page, so the boot has to search below the
    // first level.
    GUIDrawObject* text = gui_test::Add(gui_test::Add(page, "Box"), "PopupText");
    BootThrough();
    EXPECT_EQ(bootResult.load(), text);
    EXPECT_EQ(g_popupMessage.page, page);
    FrameworkPopupsResetForTests();
    GUIResetForTests();
}

// The boot menu is done only when its page stack is empty and the front end
// is not busy; either holds the state at 4, polled every 100 ms.
TEST_F(Boot, TheFrontEndsBusyWordHoldsTheBootMenu) {
    // Set before the boot starts. No menu page is known in this test, so the stack is empty and
    // this word alone holds the boot.
    FrontEndBusy.store(1);
    StartBoot();
    ASSERT_TRUE(Serve([] { return s_polls.load() >= 2; }));
    EXPECT_EQ(ApiMenu_GetStackDepth(), 0);
    EXPECT_EQ(g_frameworkBootState.load(), kFrameworkBootGUIStarted);
    EXPECT_EQ(framework->frameState.booting.load(), 1);
    FrontEndBusy.store(0);
    ASSERT_TRUE(Serve(Booted));
    EXPECT_EQ(framework->frameState.booting.load(), 0);
}

// A framework that goes while its boot waits stops the boot first.
TEST_F(Boot, TheFrameworkStopsItsBootBeforeItGoes) {
    menuFrames = false;
    StartBoot();
    // Makes sure that the boot is inside a wait when the framework is taken away, which is the
    // case under test.
    ASSERT_TRUE(Serve([] { return s_polls.load() >= 1; }));
    delete g_gameGUIThing;
    // Destroying the framework must release the waiting thread; if it did not, the join below
    // would not return.
    framework.reset();
    booter.join();
    // The boot was cut short at its menu, so the state stays there and no result was handed back.
    EXPECT_EQ(g_frameworkBootState.load(), kFrameworkBootGUIStarted);
    EXPECT_EQ(bootResult.load(), nullptr);
}

}  // namespace
