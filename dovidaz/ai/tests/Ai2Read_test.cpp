// The level's AI data load: .ai2 files of every version the project's own
// writer makes, read back field by field into the record's own arrays and
// into an AI manager's objects; where the file is found (loose, in ai.pak,
// neither); the AI heap and its shrink; and outside input that must stop the
// reading cleanly.
#include "davade/pc/qoreport.h"
#include "davade/qo3d/qonamedinst.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qocore/qoseams.h"
#include "davade/qofile/qobinfile.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofiledevice.h"
#include "davade/qofile/qopakdir.h"
#include "davade/qofile/qopakwrite.h"
#include "davade/qofile/tests/qofile_fixture.h"
#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Serialise/BinFileSlots.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AIScript.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/NavEdHelpers.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/NavPlaces.h"
#include "dovidaz/ai/RouteLookups.h"
#include "dovidaz/ai/tests/ai2kit.h"
#include "dovidaz/ai/tests/edkit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using ai2kit::Bytes;

// The hooks the tests install: a type per name, defaults per type.
int32_t Ai2ReadTestType(const char* name) {
    if (std::strcmp(name, "Grunt") == 0)
        return 7;
    return int32_t(std::strlen(name));  // a cut name shows in its length
}
int32_t Ai2ReadTestItem(int32_t type, const char* name) {
    return type * 100 + int32_t(std::strlen(name));
}
float Ai2ReadTestView(int32_t type) { return 10.0f + float(type); }
float Ai2ReadTestHear(int32_t type) { return 20.0f + float(type); }
float Ai2ReadTestMaxHeight(int32_t type) { return 30.0f + float(type); }
float Ai2ReadTestMinHeight(int32_t type) { return 40.0f + float(type); }

struct Ai2ReadTestAfter {
    int32_t calls = 0;
    int32_t version = 0;
    int32_t word = 0;
    uintptr_t end = 0;
    int32_t take = 0;  // arena bytes the hook takes
};
Ai2ReadTestAfter g_ai2ReadTestAfter;

void Ai2ReadTestAfterHook(AISys*, int32_t version, QoScene*, uintptr_t* cursor, uintptr_t end) {
    Ai2ReadTestAfter& a = g_ai2ReadTestAfter;
    ++a.calls;
    a.version = version;
    a.word = BinFileReadInt();
    a.end = end;
    *cursor += uintptr_t(a.take);
}

std::string Ai2ReadTestName(const char (&name)[kAIRecordNameSize]) {
    return std::string(name, strnlen(name, kAIRecordNameSize));
}

// A whole file of every section, the fields that differ by version set to
// values that show whether they were read.
ai2kit::File Ai2ReadTestFile(int32_t version) {
    ai2kit::File f;
    f.version = version;
    f.graphs = {{"Main", {{0, 0, 0, 1}, {5, 1, 0, 1.5f}, {10, 2, 0, 2}}}, {"Side", {{1, 1, 1, 3}}}};
    f.areas = {{"Gate", {1, 2, 3}, {4, 5, 6}, 300, 9, 4}, {"Pond", {7, 8, 9}, {1, 1, 1}, -2, 1, 0}};
    f.locators = {
        {"Start", {1, 0, 1}, -5, 0, 3, 2, {0.5f, 0.25f}, 0x1234},
        {"Exit", {9, 0, 9}, 90, 1, 4, 0, {1.5f, 2.5f}, 77},
    };
    f.sets = {{"Pair", 0x102, {0, 1}}};
    ai2kit::Creature a;
    a.name = "Bob";
    a.script = "";
    a.type = "Grunt";
    a.item = "Club";
    a.position[0] = 3;
    a.position[1] = 4;
    a.position[2] = 5;
    a.yaw = -100;
    a.assignedSet = 6;
    a.count = 3;
    a.perRow = 2;
    a.validSlots = 0x55;
    a.rowSpacing = 1.25f;
    a.columnSpacing = 1.5f;
    a.flags = 0x80000001;
    a.graph = 0;
    a.byte = 8;
    a.node = 2;
    a.params[0] = 1;
    a.params[3] = 4;
    a.triggerArea = "pond";  // names match ignoring case
    a.locator = "EXIT";
    a.respawnLocator = "Start";
    a.locatorSet = "pair";
    a.activateDifficulty = 3;
    a.minRespawns = 1;
    a.maxRespawns = 4;
    a.activateType = 1;
    a.minRespawnTime = 2.5f;
    a.maxRespawnTime = 5.5f;
    a.staggerStart = 0.75f;
    a.activationArea = "Gate";
    a.senses[0] = 0;  // replaced by the hook's answer
    a.senses[1] = 3;
    a.senses[2] = 0.5f;
    a.senses[3] = 0;
    ai2kit::Creature b;
    b.name = "Ann";
    b.script = "Guard";
    b.type = "Imp";
    b.graph = 1;
    b.node = 0;
    b.triggerArea = "Nowhere";
    f.creatures = {a, b};
    for (int32_t i = 0; i < 32; ++i)
        f.creatureSets.push_back("Set_" + std::to_string(i));
    f.obstacles = {{{1, 2, 3}, 0.5f, 4, 1, 42, {0.75f, 0.8f}, 5, 6, "", {0, 0, 0}, 0},
                   {{2, 0, 2}, 1.0f, 3, -1, 0, {0, 0}, 0, 1, "Crate", {0.5f, 0, 0}, 99}};
    ai2kit::Out tail;
    tail.I32(0x5A5A);
    f.tail = tail.bytes;
    return f;
}

}  // namespace

// A scratch folder as the file system's root, an arena, every switch and
// hook of the load at its start value.
struct Ai2ReadTest : FileLayerTest {
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(FileLayerTest::SetUp());
        ResetGlobals();
        arena.assign(1 << 20, 0xCD);
        cursor = Base();
        end = cursor + arena.size();
    }
    void TearDown() override {
        ResetGlobals();
        QoSetWarningHook(nullptr);
        FileLayerTest::TearDown();
    }
    static void ResetGlobals() {
        AIPlugsResetForTests();
        AISysLoadResetForTests();
        AIScriptResetForTests();
        QoSeamsResetForTests();
        BinFileResetForTests();
        BinFileSourceResetForTests();
        g_ai2ReadTestAfter = {};
    }
    static void Quiet() {
        QoSetWarningHook([](const char*) {});
    }
    void SetHooks() {
        AIHost_SetTypeByName(Ai2ReadTestType);
        AIHost_SetDefaultViewDistance(Ai2ReadTestView);
        AIHost_SetDefaultHearDistance(Ai2ReadTestHear);
        AIHost_SetDefaultMaxViewHeight(Ai2ReadTestMaxHeight);
        AIHost_SetDefaultMinViewHeight(Ai2ReadTestMinHeight);
        AIHost_SetAfterAIDataLoad(Ai2ReadTestAfterHook);
        AISys_SetItemCallback(Ai2ReadTestItem);
    }

    uintptr_t Base() { return (reinterpret_cast<uintptr_t>(arena.data()) + 15) & ~uintptr_t(15); }
    void Put(const std::string& rel, const Bytes& bytes) {
        std::filesystem::create_directories(std::filesystem::path(root + rel).parent_path());
        std::ofstream(root + rel, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    void PutLoose(const ai2kit::File& f) { Put("levels/yard/ai/Yard.ai2", ai2kit::Write(f)); }
    // A level script list of one script, "watch", whose one state is named
    // state: the name shows where the script was read from.
    static Bytes ScriptText(const std::string& text) { return Bytes(text.begin(), text.end()); }
    void PutScripts(const std::string& dir = "levels/yard/ai/", const char* state = "Loose") {
        Put(dir + "script.txt", ScriptText("watch\n"));
        Put(dir + "watch.scp", ScriptText(std::string("STATE ") + state + "\n{\n}\n"));
    }
    // The first state of the level's first script, "<none>" without one.
    static std::string LevelScriptState(const AISys* sys) {
        const AIScript* script = sys ? sys->levelScripts.head : nullptr;
        if (!script || !script->states.head || !script->states.head->name)
            return "<none>";
        return script->states.head->name;
    }
    AISys* Load(int32_t heap = kAISysHeapBytes, ThingManager* things = nullptr,
                QoScene* scene = nullptr) {
        return AISysLoad(&cursor, &end, heap, scene, "yard", "Yard", "ai", things, 0);
    }

    std::vector<uint8_t> arena;
    uintptr_t cursor = 0;
    uintptr_t end = 0;
};

// Every version the writer makes, read back field by field: what each
// version holds is read, what it lacks takes its documented value.
TEST_F(Ai2ReadTest, EveryVersionReadsBackFieldByField) {
    PutScripts();
    for (int32_t v : {3, 7, 8, 11, 15, 21, 22, 23}) {
        SCOPED_TRACE(v);
        ResetGlobals();
        SetHooks();
        cursor = Base();
        end = cursor + arena.size();
        PutLoose(Ai2ReadTestFile(v));
        AISys* sys = Load();
        ASSERT_NE(sys, nullptr);
        EXPECT_EQ(sys->readFlag, 1);
        EXPECT_EQ(sys->manager, nullptr);

        // The graph table: the first graph current.
        ASSERT_NE(sys->graphData, nullptr);
        ASSERT_EQ(sys->graphData->count, 2);
        AIPath* main = sys->graphData->routes[0];
        AIPath* side = sys->graphData->routes[1];
        EXPECT_EQ(sys->graphData->current, main);
        EXPECT_STREQ(main->name, "Main");
        ASSERT_EQ(main->nodeCount, 3);
        EXPECT_EQ(main->nodes[1].position.x, 5.0f);
        EXPECT_EQ(main->nodes[2].radiusSq, 4.0f);
        // The path list names the same paths, each with its bounds.
        ASSERT_EQ(sys->paths.count, 2);
        ASSERT_NE(sys->paths.paths, nullptr);
        EXPECT_EQ(sys->paths.paths[0], main);
        EXPECT_EQ(sys->paths.paths[1], side);
        EXPECT_EQ(sys->paths.levelPath, main);
        EXPECT_FLOAT_EQ(main->boundsMax.x, 13.3f);
        EXPECT_FLOAT_EQ(side->boundsMin.x, -2.6f);

        // Areas from version 4; the area byte from version 20; every area
        // knows the record.
        if (v >= 4) {
            ASSERT_EQ(sys->areaCount, 2);
            const AIAREA& gate = sys->areas[0];
            EXPECT_EQ(Ai2ReadTestName(gate.fixedName), "Gate");
            EXPECT_EQ(gate.position.z, 3.0f);
            EXPECT_EQ(gate.size.x, 4.0f);
            EXPECT_EQ(gate.value, 300);
            EXPECT_EQ(sys->areas[1].value, uint16_t(-2));
            EXPECT_EQ(gate.typeFlags, v >= 20 ? 9 : 0);
            EXPECT_EQ(gate.firstByte, 0);
            EXPECT_EQ(gate.sys, sys);
        } else {
            EXPECT_EQ(sys->areaCount, 0);
            EXPECT_EQ(sys->areas, nullptr);
        }

        // Locators from version 6, the last word from 15.
        if (v >= 6) {
            ASSERT_EQ(sys->locatorCount, 2);
            const AILOCATOR& start = sys->locators[0];
            EXPECT_EQ(Ai2ReadTestName(start.fixedName), "Start");
            EXPECT_EQ(start.yaw, -5);
            EXPECT_EQ(start.recordGraph, main);
            EXPECT_EQ(start.recordNode, &main->nodes[2]);
            EXPECT_EQ(start.recordByte, 3);
            EXPECT_EQ(start.recordFloats[1], 0.25f);
            EXPECT_EQ(start.crc, v >= 15 ? 0x1234u : 0u);
            EXPECT_EQ(sys->locators[1].recordGraph, side);
            EXPECT_EQ(sys->locators[1].recordNode, &side->nodes[0]);
        } else {
            EXPECT_EQ(sys->locatorCount, 0);
        }
        // Sets from version 18 (own arrays: the names alone).
        EXPECT_EQ(sys->locatorSetCount, v >= 18 ? 1 : 0);
        if (v >= 18) {
            EXPECT_EQ(Ai2ReadTestName(sys->locatorSets[0].fixedName), "Pair");
        }

        // Creatures.
        ASSERT_EQ(sys->creatureCount, 2);
        const AICREATURE& bob = sys->creatures[0];
        const AICREATURE& ann = sys->creatures[1];
        EXPECT_EQ(Ai2ReadTestName(bob.fixedName), "Bob");
        EXPECT_EQ(Ai2ReadTestName(bob.scriptName), "default");
        EXPECT_EQ(Ai2ReadTestName(ann.scriptName), "Guard");
        EXPECT_EQ(bob.characterType, 7);
        EXPECT_EQ(ann.characterType, 3);
        EXPECT_EQ(bob.itemType, v >= 21 ? 704 : 0);
        EXPECT_EQ(ann.itemType, 0);  // no item name
        EXPECT_EQ(bob.position.y, 4.0f);
        EXPECT_EQ(bob.yaw, -100);
        EXPECT_EQ(bob.assignedSet, v >= 16 ? 6 : 0);
        EXPECT_EQ(bob.creatureCount, 3);
        EXPECT_EQ(bob.creaturesPerRow, 2);
        EXPECT_EQ(bob.validSlots, 0x55u);
        EXPECT_EQ(bob.rowSpacing, 1.25f);
        EXPECT_EQ(bob.columnSpacing, 1.5f);
        EXPECT_EQ(bob.flags, 0x80000001u);
        EXPECT_EQ(bob.recordGraph, main);
        EXPECT_EQ(bob.recordNode, &main->nodes[2]);
        EXPECT_EQ(bob.recordByte, 8);
        EXPECT_EQ(ann.recordNode, &side->nodes[0]);
        EXPECT_EQ(bob.scriptParams[3], v >= 3 ? 4.0f : 0.0f);
        EXPECT_EQ(bob.triggerArea, v >= 4 ? &sys->areas[1] : nullptr);
        EXPECT_EQ(ann.triggerArea, nullptr);  // no area of that name
        EXPECT_EQ(bob.locator, v >= 6 ? &sys->locators[1] : nullptr);
        EXPECT_EQ(bob.respawnLocator, v >= 17 ? &sys->locators[0] : nullptr);
        EXPECT_EQ(bob.locatorSet, v >= 23 ? &sys->locatorSets[0] : nullptr);
        if (v >= 8) {
            EXPECT_EQ(bob.activateDifficulty, 3);
            EXPECT_EQ(bob.minRespawns, 1);
            EXPECT_EQ(bob.maxRespawns, 4);
            EXPECT_EQ(bob.activateType, 1);
            EXPECT_EQ(bob.minRespawnTime, 2.5f);
            EXPECT_EQ(bob.maxRespawnTime, 5.5f);
            EXPECT_EQ(bob.activationArea, &sys->areas[0]);
        } else {
            EXPECT_EQ(bob.activateDifficulty, 1);
            EXPECT_EQ(bob.minRespawns, 0);
            EXPECT_EQ(bob.maxRespawns, 0);
            EXPECT_EQ(bob.activateType, 0);
            EXPECT_EQ(bob.minRespawnTime, 0.0f);
            EXPECT_EQ(bob.activationArea, nullptr);
        }
        EXPECT_EQ(bob.staggerStart, v >= 10 ? 0.75f : 0.0f);
        if (v >= 11) {
            // Stored zeros take the hook's answer; the rest stay as stored.
            EXPECT_EQ(bob.viewDistance, 17.0f);
            EXPECT_EQ(bob.hearingDistance, 3.0f);
            EXPECT_EQ(bob.minViewHeight, 0.5f);
            EXPECT_EQ(bob.maxViewHeight, 47.0f);
        } else {
            EXPECT_EQ(bob.viewDistance, 17.0f);
            EXPECT_EQ(bob.hearingDistance, 27.0f);
            EXPECT_EQ(bob.minViewHeight, 37.0f);
            EXPECT_EQ(bob.maxViewHeight, 47.0f);
        }

        // Creature set names: generated before version 22.
        for (int32_t i : {0, 31}) {
            ASSERT_NE(sys->creatureSets[i], nullptr);
            const std::string expected = (v >= 22 ? "Set_" : "CreatureSet") + std::to_string(i);
            EXPECT_EQ(sys->creatureSets[i], expected);
        }

        // Obstacles from version 13.
        if (v >= 13) {
            ASSERT_EQ(sys->obstacleCount, 2);
            const AIObstacle& o = sys->obstacles[0];
            EXPECT_EQ(o.position.z, 3.0f);
            EXPECT_EQ(o.radius, 0.5f);
            EXPECT_EQ(o.top, 4.0f);
            EXPECT_EQ(o.bottom, 1.0f);
            EXPECT_EQ(o.topOffset, 2.0f);
            EXPECT_EQ(o.bottomOffset, -1.0f);
            EXPECT_EQ(o.extra[0], v >= 15 ? 0.75f : 0.5f);
            EXPECT_EQ(o.extra[1], v >= 15 ? 0.8f : 0.5f);
            EXPECT_EQ(o.byte1, v >= 15 ? 5 : 0);
            EXPECT_EQ(o.byte2, 6);
            EXPECT_EQ(o.inUse, 1);
            const AIObstacle& named = sys->obstacles[1];
            EXPECT_EQ(named.found, 0);  // no scene to find it in
            EXPECT_EQ(named.object, nullptr);
            EXPECT_EQ(named.objectOffset.x, 0.5f);
            EXPECT_EQ(named.value1, v >= 15 ? 99u : 0u);
            EXPECT_EQ(named.inUse, 1);
        } else {
            EXPECT_EQ(sys->obstacleCount, 0);
        }

        // The game's own data from version 7, read from where the AI
        // sections end.
        EXPECT_EQ(g_ai2ReadTestAfter.calls, v >= 7 ? 1 : 0);
        if (v >= 7) {
            EXPECT_EQ(g_ai2ReadTestAfter.version, v);
            EXPECT_EQ(g_ai2ReadTestAfter.word, 0x5A5A);
            EXPECT_EQ(g_ai2ReadTestAfter.end, end);
        }
        EXPECT_EQ(LevelScriptState(sys), "Loose");
    }
}

// Without sense hooks, files before version 11 give every sense 1.0 and
// stored zeros stay 0; without the type hook the type stays as it was.
TEST_F(Ai2ReadTest, SensesAndTypesWithoutHooks) {
    for (int32_t v : {8, 11}) {
        SCOPED_TRACE(v);
        cursor = Base();
        PutLoose(Ai2ReadTestFile(v));
        AISys* sys = Load();
        ASSERT_NE(sys, nullptr);
        ASSERT_EQ(sys->creatureCount, 2);
        const AICREATURE& bob = sys->creatures[0];
        EXPECT_EQ(bob.characterType, 0);
        EXPECT_EQ(bob.viewDistance, v >= 11 ? 0.0f : 1.0f);
        EXPECT_EQ(bob.hearingDistance, v >= 11 ? 3.0f : 1.0f);
        EXPECT_EQ(bob.maxViewHeight, v >= 11 ? 0.0f : 1.0f);
    }
}

// The creature defaults the game sets apply to files before version 8.
TEST_F(Ai2ReadTest, OlderCreaturesTakeTheLibrarysDefaults) {
    AISys_SetCreatureDefaults({2, 3, 4, 1.5f, 2.5f});
    PutLoose(Ai2ReadTestFile(7));
    AISys* sys = Load();
    ASSERT_NE(sys, nullptr);
    ASSERT_EQ(sys->creatureCount, 2);
    const AICREATURE& bob = sys->creatures[0];
    EXPECT_EQ(bob.activateDifficulty, 2);
    EXPECT_EQ(bob.minRespawns, 3);
    EXPECT_EQ(bob.maxRespawns, 4);
    EXPECT_EQ(bob.minRespawnTime, 1.5f);
    EXPECT_EQ(bob.maxRespawnTime, 2.5f);
    EXPECT_EQ(bob.activateType, 0);
}

// Graph and node indices outside the table or the graph give null
// pointers; names filling their bytes and long type and item names are
// cut to 31 characters, the rest of the entry read in its place.
TEST_F(Ai2ReadTest, IndicesAndNamesOutsideWhatTheFormatCarries) {
    SetHooks();
    ai2kit::File f = Ai2ReadTestFile(23);
    f.locators[0].graph = 2;  // two graphs
    f.locators[1].node = 1;   // "Side" has one node
    f.creatures[0].node = 3;  // "Main" has three
    f.creatures[1].graph = 255;
    f.areas[0].name = "ABCDEFGHIJKLMNOP";  // 16 bytes, no terminator
    f.creatures[0].type = std::string(32, 'T');
    f.creatures[0].item = std::string(200, 'I');
    f.creatures[1].type = "Grunt";
    f.creatures[1].triggerArea = "abcdefghijklmnop";
    PutLoose(f);
    AISys* sys = Load();
    ASSERT_NE(sys, nullptr);
    ASSERT_EQ(sys->locatorCount, 2);
    EXPECT_EQ(sys->locators[0].recordGraph, nullptr);
    EXPECT_EQ(sys->locators[0].recordNode, nullptr);
    EXPECT_NE(sys->locators[1].recordGraph, nullptr);
    EXPECT_EQ(sys->locators[1].recordNode, nullptr);
    ASSERT_EQ(sys->creatureCount, 2);
    EXPECT_NE(sys->creatures[0].recordGraph, nullptr);
    EXPECT_EQ(sys->creatures[0].recordNode, nullptr);
    EXPECT_EQ(sys->creatures[1].recordGraph, nullptr);
    EXPECT_EQ(sys->creatures[0].characterType, 31);
    EXPECT_EQ(sys->creatures[0].itemType, 31 * 100 + 31);
    EXPECT_EQ(sys->creatures[1].characterType, 7);
    EXPECT_EQ(Ai2ReadTestName(sys->areas[0].fixedName), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(sys->creatures[1].triggerArea, &sys->areas[0]);
    EXPECT_EQ(sys->obstacleCount, 2);  // everything after still in place
    EXPECT_EQ(g_ai2ReadTestAfter.word, 0x5A5A);
}

// An obstacle's named scene object is looked up in the level's scene: the
// handle kept in the AI heap, the found byte set; a name the scene lacks
// leaves both clear.
TEST_F(Ai2ReadTest, ANamedObstacleFindsItsSceneObject) {
    ai2kit::File f = Ai2ReadTestFile(15);
    f.obstacles[0].object = "Barrel";
    PutLoose(f);
    QoSceneSpecialEntry entry{nullptr, "crate", nullptr};
    QoScene scene{};
    scene.specials = &entry;
    scene.specialCount = 1;
    AISys* sys = Load(kAISysHeapBytes, nullptr, &scene);
    ASSERT_NE(sys, nullptr);
    EXPECT_EQ(sys->scene, &scene);
    ASSERT_EQ(sys->obstacleCount, 2);
    EXPECT_EQ(sys->obstacles[0].found, 0);
    EXPECT_EQ(sys->obstacles[0].object, nullptr);
    EXPECT_EQ(sys->obstacles[0].hasObject, 0);
    const AIObstacle& crate = sys->obstacles[1];
    EXPECT_EQ(crate.found, 1);
    EXPECT_EQ(crate.hasObject, 1);
    ASSERT_NE(crate.object, nullptr);
    // Level obstacles are cylinders with nothing else of the record set.
    for (int32_t i = 0; i < 2; ++i) {
        const AIObstacle& o = sys->obstacles[i];
        EXPECT_EQ(o.shape, 0);
        EXPECT_EQ(o.halfX, 0.0f);
        EXPECT_EQ(o.halfZ, 0.0f);
        EXPECT_EQ(o.flags, 0);
        EXPECT_EQ(o.exclude, 0u);
        EXPECT_EQ(o.yaw, 0);
    }
    const auto* handle = static_cast<const QoHSpecial*>(crate.object);
    EXPECT_EQ(handle->scene, &scene);
    EXPECT_EQ(handle->entry, &entry);
    EXPECT_GE(static_cast<const uint8_t*>(crate.object), sys->heapBase);
    EXPECT_LT(static_cast<const uint8_t*>(crate.object), sys->heapCursor);
    EXPECT_EQ(crate.objectOffset.x, 0.5f);
    EXPECT_EQ(crate.value1, 99u);
}

// A set's member count counts by its low byte as a signed number: 0x180
// has no members, 0x105 five; the entries after it read in place.
TEST_F(Ai2ReadTest, SetMemberCountsUseTheirLowByte) {
    ai2kit::File f = Ai2ReadTestFile(23);
    f.sets = {{"None", 0x180, {}}, {"Five", 0x105, {0, 1, 0, 1, 0}}};
    f.creatures[0].locatorSet = "five";
    PutLoose(f);
    AISys* sys = Load();
    ASSERT_NE(sys, nullptr);
    ASSERT_EQ(sys->locatorSetCount, 2);
    EXPECT_EQ(Ai2ReadTestName(sys->locatorSets[1].fixedName), "Five");
    ASSERT_EQ(sys->creatureCount, 2);
    EXPECT_EQ(sys->creatures[0].locatorSet, &sys->locatorSets[1]);
    EXPECT_EQ(Ai2ReadTestName(sys->creatures[1].fixedName), "Ann");
}

// A graph section without graphs ends the reading after the areas.
TEST_F(Ai2ReadTest, NoGraphDataStopsAfterTheAreas) {
    SetHooks();
    PutScripts();
    ai2kit::File f = Ai2ReadTestFile(23);
    f.noGraphs = true;
    PutLoose(f);
    AISys* sys = Load();
    ASSERT_NE(sys, nullptr);
    EXPECT_EQ(sys->graphData, nullptr);
    EXPECT_EQ(sys->paths.count, 0);
    EXPECT_EQ(sys->areaCount, 2);
    EXPECT_EQ(sys->areas[1].sys, sys);
    EXPECT_EQ(sys->locatorCount, 0);
    EXPECT_EQ(sys->creatureCount, 0);
    EXPECT_EQ(sys->creatureSets[0], nullptr);
    EXPECT_EQ(g_ai2ReadTestAfter.calls, 0);
    EXPECT_EQ(LevelScriptState(sys), "Loose");
}

// Outside input that the format cannot hold stops the reading there: the
// record keeps what was read before, nothing is read out of bounds.
TEST_F(Ai2ReadTest, ImpossibleCountsAndLengthsStopTheReading) {
    Quiet();
    SetHooks();
    PutScripts();
    const Bytes good = ai2kit::Write(Ai2ReadTestFile(23));
    // Offsets of fields in the file above.
    const size_t areaCount = 4 + ai2kit::WriteRoutes(Ai2ReadTestFile(23)).size();
    const size_t locatorCount = areaCount + 4 + 2 * 44;
    const size_t setCount = locatorCount + 4 + 2 * 46;
    const size_t creatureCount = setCount + 4 + 16 + 4 + 2;
    struct Case {
        const char* what;
        size_t at;
        int32_t word;
        int32_t areas, locators, creatures;
    };
    const Case cases[] = {
        {"negative area count", areaCount, -1, 0, 0, 0},
        {"area count past the file", areaCount, 0x7FFFFFFF, 0, 0, 0},
        {"negative locator count", locatorCount, -3, 2, 0, 0},
        {"huge locator count", locatorCount, 1 << 28, 2, 0, 0},
        {"negative set count", setCount, INT32_MIN, 2, 2, 0},
        {"negative creature count", creatureCount, -2, 2, 2, 0},
        {"creature count past the file", creatureCount, 1000, 2, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetGlobals();
        SetHooks();
        Quiet();
        Bytes bytes = good;
        ASSERT_LE(c.at + 4, bytes.size());
        std::memcpy(&bytes[c.at], &c.word, 4);
        Put("levels/yard/ai/Yard.ai2", bytes);
        cursor = Base();
        AISys* sys = Load();
        ASSERT_NE(sys, nullptr);
        EXPECT_EQ(sys->areaCount, c.areas);
        EXPECT_EQ(sys->locatorCount, c.locators);
        EXPECT_EQ(sys->creatureCount, c.creatures);
        EXPECT_EQ(g_ai2ReadTestAfter.calls, 0);
        EXPECT_EQ(LevelScriptState(sys), "Loose");
    }

    // Creature set strings: a negative length, one longer than the file and
    // one longer than the heap are refused; a zero length gives "".
    ai2kit::File f = Ai2ReadTestFile(23);
    f.obstacles.clear();
    f.tail.clear();
    const Bytes sets = ai2kit::Write(f);
    // The sets start after the creatures: find the first length word, 6
    // ("Set_0" and its zero).
    size_t at = 0;
    for (size_t k = 0; k + 9 < sets.size(); ++k)
        if (std::memcmp(&sets[k], "\6\0\0\0Set_0", 9) == 0)
            at = k;
    ASSERT_NE(at, 0u);
    const struct {
        int32_t length;
        bool read;
    } lengths[] = {{-1, false}, {0x7FFFFFF0, false}, {kAISysHeapBytes + 1, false}, {0, true}};
    for (const auto& l : lengths) {
        SCOPED_TRACE(l.length);
        ResetGlobals();
        Quiet();
        Bytes bytes = sets;
        std::memcpy(&bytes[at], &l.length, 4);
        if (l.length == 0)
            bytes.erase(bytes.begin() + long(at) + 4, bytes.begin() + long(at) + 10);
        Put("levels/yard/ai/Yard.ai2", bytes);
        cursor = Base();
        AISys* sys = Load();
        ASSERT_NE(sys, nullptr);
        EXPECT_EQ(sys->creatureCount, 2);
        if (l.read) {
            ASSERT_NE(sys->creatureSets[0], nullptr);
            EXPECT_STREQ(sys->creatureSets[0], "");
            ASSERT_NE(sys->creatureSets[31], nullptr);
            EXPECT_STREQ(sys->creatureSets[31], "Set_31");
        } else {
            EXPECT_EQ(sys->creatureSets[0], nullptr);
            EXPECT_EQ(sys->creatureSets[1], nullptr);
        }
    }
}

// Every cut of a whole file reads without a fault, with a heap and with
// one too small for the graph table; only a file whose AI sections are
// whole reads through.
TEST_F(Ai2ReadTest, EveryTruncationReadsCleanly) {
    Quiet();
    SetHooks();
    const Bytes good = ai2kit::Write(Ai2ReadTestFile(23));
    const size_t sectionsEnd = good.size() - 4;  // the game's word follows
    for (int32_t heap : {kAISysHeapBytes, 64}) {
        for (size_t n = 0; n < good.size(); n += (n < 64 ? 1 : 7)) {
            AISys sys;
            std::vector<uint8_t> heapBytes(size_t(heap) + 16);
            sys.heapBase = sys.heapCursor = reinterpret_cast<uint8_t*>(
                (reinterpret_cast<uintptr_t>(heapBytes.data()) + 15) & ~uintptr_t(15));
            sys.heapEnd = sys.heapBase + heap;
            sys.readFlag = 1;
            std::vector<uint8_t> copy(good.begin(), good.begin() + long(n));
            copy.reserve(n + 1);  // an empty file has memory too
            BinFileSetMemory(copy.data(), int64_t(n));
            BinFileSetNextSource(kBinFileSourceMemory);
            ASSERT_EQ(BinFileOpen(nullptr, kBinFileRead), 1);
            const int32_t whole = AISys_ReadStream(&sys, &cursor, end);
            BinFileClose();
            EXPECT_EQ(whole, heap == 64 || n < sectionsEnd ? 0 : 1) << n;
            EXPECT_LE(sys.heapCursor, sys.heapEnd);
            for (int32_t i = 0; i < sys.creatureCount; ++i)
                EXPECT_NE(sys.creatures, nullptr);
        }
    }
}

// However short the heap runs, the graph reader leaves the stream after its
// section, so the areas that follow are read from their own bytes.
TEST_F(Ai2ReadTest, AFullHeapStillPassesOverTheGraphs) {
    Quiet();
    ai2kit::File f;
    f.graphs = {{"Main", {{0, 0, 0, 1}, {1, 2, 3, 4}}}, {"Side", {{1, 1, 1, 1}}}};
    ai2kit::Out o;
    o.bytes = ai2kit::WriteRoutes(f);
    o.I32(0x5A5A);
    std::vector<uint8_t> heap(8192);
    auto* base = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(heap.data()) + 15) &
                                            ~uintptr_t(15));
    AIRouteSet* table = nullptr;
    for (int32_t room = 0; room <= 4096 && !(table && table->routes[1]); room += 8) {
        SCOPED_TRACE(room);
        BinFileSetMemory(o.bytes.data(), int64_t(o.bytes.size()));
        BinFileSetNextSource(kBinFileSourceMemory);
        ASSERT_EQ(BinFileOpen(nullptr, kBinFileRead), 1);
        uint8_t* cursor = base;
        table = AIRoutes_Load(23, nullptr, &cursor, base + room);
        EXPECT_EQ(BinFileReadInt(), 0x5A5A);
        EXPECT_EQ(BinFileBytesPastEnd(), 0);
        BinFileClose();
    }
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->count, 2);
    ASSERT_NE(table->routes[0], nullptr);
    EXPECT_EQ(table->routes[0]->nodeCount, 2);
}

// Without a file the record comes back empty and the level scripts are
// still loaded from the level's AI folder, under the AI data root.
TEST_F(Ai2ReadTest, WithoutAFileTheRecordHasNoFileData) {
    AI_SetDataRoot("base\\");
    AISys* sys = Load();
    ASSERT_NE(sys, nullptr);
    EXPECT_EQ(sys->graphData, nullptr);
    EXPECT_EQ(sys->creatureCount, 0);
    EXPECT_EQ(sys->creatureSets[0], nullptr);
    EXPECT_EQ(LevelScriptState(sys), "<none>");
    // The level's scripts are read from "base\Levels\yard\ai".
    PutScripts("base/levels/yard/ai/", "UnderRoot");
    cursor = Base();
    sys = Load();
    ASSERT_NE(sys, nullptr);
    EXPECT_EQ(LevelScriptState(sys), "UnderRoot");
    // The file is looked for under the root.
    ai2kit::File f = Ai2ReadTestFile(23);
    Put("base/levels/yard/ai/Yard.ai2", ai2kit::Write(f));
    cursor = Base();
    sys = Load();
    ASSERT_NE(sys, nullptr);
    EXPECT_EQ(sys->creatureCount, 2);
}

// The level's routes are in place before its scripts compile: a condition
// naming a route node is prepared against the current route.
TEST_F(Ai2ReadTest, ScriptsCompileAfterTheRoutesAreSet) {
    static const AIPath* s_seen = nullptr;
    static int32_t s_calls = 0;
    s_seen = nullptr;
    s_calls = 0;
    static const AIScriptConditionDef kTable[] = {
        {"RouteSeen", nullptr,
         [](AISys* sys, const char*, AIScript*) {
             ++s_calls;
             s_seen = sys ? sys->paths.levelPath : nullptr;
             return AIScriptArg{};
         }},
        {nullptr, nullptr, nullptr},
    };
    AIScript_RegisterGameConditions(kTable);
    PutLoose(Ai2ReadTestFile(23));
    Put("levels/yard/ai/script.txt", ScriptText("watch\n"));
    Put("levels/yard/ai/watch.scp",
        ScriptText("STATE Watch\n{\n CONDITIONS\n {\n  IF RouteSeen Gate > 0\n }\n}\n"));
    AISys* sys = Load();
    ASSERT_NE(sys, nullptr);
    ASSERT_NE(sys->graphData, nullptr);
    EXPECT_EQ(s_calls, 1);
    EXPECT_EQ(s_seen, sys->graphData->routes[0]);
}

// The archive: read only with the pak switch on; its member first, the
// loose file when it lacks the member or is no whole archive; the image
// high in the arena without moving the cursor or the end, and the scripts
// and the game's own data kept below it.
TEST_F(Ai2ReadTest, TheArchiveIsReadOnlyWithThePakSwitch) {
    SetHooks();
    ai2kit::File loose = Ai2ReadTestFile(23);
    loose.creatures.resize(1);
    PutLoose(loose);
    const Bytes member = ai2kit::Write(Ai2ReadTestFile(23));  // two creatures
    // Every archive carries the level's scripts too, with another state.
    PutScripts();
    const QoPakWriteEntry list{"script.txt", ScriptText("watch\n"), 0};
    const QoPakWriteEntry script{"watch.scp", ScriptText("STATE Packed\n{\n}\n"), 0};
    const Bytes pak = QoPakWriteLoaded(kQoPakDirMagic, {{"Yard.ai2", member, 0}, list, script});
    const Bytes otherPak =
        QoPakWriteLoaded(kQoPakDirMagic, {{"Other.ai2", member, 0}, list, script});
    Bytes broken = pak;
    broken[8] = 0xFF;  // a total size past the bytes
    broken[9] = 0xFF;
    const struct {
        const char* what;
        bool usePak;
        const Bytes* archive;
        int32_t creatures;
        bool image;
    } cases[] = {
        {"switch off", false, &pak, 1, false},
        {"member read", true, &pak, 2, true},
        {"member missing", true, &otherPak, 1, true},
        {"broken archive", true, &broken, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResetGlobals();
        SetHooks();
        Quiet();
        AIScript_SetUsePak(c.usePak);
        Put("levels/yard/ai/ai.pak", *c.archive);
        cursor = Base();
        end = cursor + arena.size();
        const uintptr_t endBefore = end;
        AISys* sys = Load();
        ASSERT_NE(sys, nullptr);
        EXPECT_EQ(sys->creatureCount, c.creatures);
        EXPECT_EQ(end, endBefore);
        // The scripts follow the heap: from the archive when its image is
        // in use, and then below the image.
        const auto heapEnd = reinterpret_cast<uintptr_t>(sys->heapEnd);
        const auto script = reinterpret_cast<uintptr_t>(sys->levelScripts.head);
        EXPECT_EQ(script, (heapEnd + 15) & ~uintptr_t(15));
        EXPECT_GT(cursor, heapEnd);
        EXPECT_EQ(LevelScriptState(sys), c.image ? "Packed" : "Loose");
        if (c.image) {
            const uint64_t rounded = (c.archive->size() + 15) & ~size_t(15);
            const uintptr_t image = (endBefore - rounded - 16) & ~uintptr_t(15);
            EXPECT_LE(cursor, image);
            if (c.creatures == 2) {
                EXPECT_EQ(g_ai2ReadTestAfter.end, image);
            }
        }
    }
}

// The arena: no record without room for it; a heap that does not fit is
// null and the file's arrays with it; a negative request gives back what
// the load left unused, unless the arena was used after the heap.
TEST_F(Ai2ReadTest, TheArenaTheHeapAndItsShrink) {
    Quiet();
    SetHooks();
    PutLoose(Ai2ReadTestFile(23));
    PutScripts();
    const uintptr_t base = Base();

    uintptr_t small = base;
    uintptr_t smallEnd = base + sizeof(AISys);
    EXPECT_EQ(
        AISysLoad(&small, &smallEnd, kAISysHeapBytes, nullptr, "yard", "Yard", "ai", nullptr, 0),
        nullptr);
    EXPECT_EQ(small, base);
    EXPECT_EQ(AISysLoad(nullptr, &smallEnd, 16, nullptr, "yard", "Yard", "ai", nullptr, 0),
              nullptr);
    uintptr_t zero = 0;
    EXPECT_EQ(AISysLoad(&zero, &smallEnd, 16, nullptr, "yard", "Yard", "ai", nullptr, 0), nullptr);

    // No room for the heap.
    cursor = base;
    end = base + sizeof(AISys) + 64;
    AISys* sys = Load();
    ASSERT_NE(sys, nullptr);
    EXPECT_EQ(sys->heapBase, nullptr);
    EXPECT_EQ(sys->graphData, nullptr);
    EXPECT_EQ(sys->creatureCount, 0);
    EXPECT_EQ(LevelScriptState(sys), "<none>");  // no room for it either
    std::filesystem::remove(root + "levels/yard/ai/script.txt");

    // The shrink.
    ResetGlobals();
    SetHooks();
    cursor = base;
    end = base + arena.size();
    sys = Load(-kAISysHeapBytes);
    ASSERT_NE(sys, nullptr);
    ASSERT_NE(sys->heapBase, nullptr);
    EXPECT_EQ(sys->heapEnd, sys->heapCursor);
    EXPECT_EQ(sys->heapSize, int32_t(sys->heapCursor - sys->heapBase));
    EXPECT_GT(sys->heapSize, 0);
    EXPECT_LT(sys->heapSize, kAISysHeapBytes);
    EXPECT_EQ(cursor, reinterpret_cast<uintptr_t>(sys->heapCursor));
    EXPECT_EQ(sys->creatureCount, 2);
    // The level's scripts are compiled from the cursor given back.
    PutScripts();
    ResetGlobals();
    SetHooks();
    cursor = base;
    sys = Load(-kAISysHeapBytes);
    ASSERT_NE(sys, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(sys->levelScripts.head),
              (reinterpret_cast<uintptr_t>(sys->heapCursor) + 15) & ~uintptr_t(15));
    std::filesystem::remove(root + "levels/yard/ai/script.txt");

    // The game's data taken after the heap keeps the heap whole.
    ResetGlobals();
    SetHooks();
    g_ai2ReadTestAfter.take = 32;
    cursor = base;
    sys = Load(-kAISysHeapBytes);
    ASSERT_NE(sys, nullptr);
    EXPECT_EQ(sys->heapEnd, sys->heapBase + kAISysHeapBytes);
    EXPECT_EQ(sys->heapSize, kAISysHeapBytes);
    EXPECT_EQ(cursor, reinterpret_cast<uintptr_t>(sys->heapEnd) + 32);
}

// ---- Manager mode -----------------------------------------------------------

// Scene 0 of the level editor with an AI manager and every AI class
// registered, besides the file root and the arena.
struct Ai2ReadManagerTest : Ai2ReadTest {
    void SetUp() override {
        Ai2ReadTest::SetUp();
        pools.Take();
        ASSERT_TRUE(classes.Take());
        framework = std::make_unique<GameFramework>();
        scene = std::make_unique<NavScene>(0);
        g_levelEditor.currentSceneSlot = 0;
        ASSERT_TRUE(RegisterAIEditorClasses(&pools.nav.pool));
    }
    void TearDown() override {
        scene.reset();
        classes.Give();
        LocatorsResetForTests();
        framework.reset();
        FrameworkMemoryResetForTests();
        pools.Give();
        Ai2ReadTest::TearDown();
    }
    AIManager& Manager() { return scene->manager; }

    GraphPools pools;
    EdClassesKit classes;
    std::unique_ptr<GameFramework> framework;
    std::unique_ptr<NavScene> scene;
};

// An empty manager: its lists sized by the file, the values written into
// its objects, set members added, the creature's references pointing at
// the manager's objects; the manager and the record joined.
TEST_F(Ai2ReadManagerTest, AnEmptyManagerTakesTheFilesObjects) {
    SetHooks();
    ai2kit::File f = Ai2ReadTestFile(23);
    f.sets = {{"None", 0x180, {}}, {"Five", 0x105, {0, 1, 0, 1, 0}}, {"Pair", 0x2, {1, 0}}};
    PutLoose(f);
    AISys* sys = Load(kAISysHeapBytes, &scene->things);
    ASSERT_NE(sys, nullptr);
    AIManager& m = Manager();
    EXPECT_EQ(sys->manager, &m);
    EXPECT_EQ(m.aiSystem, sys);
    EXPECT_EQ(sys->readFlag, 0);
    ASSERT_EQ(m.areas.Count(), 2);
    ASSERT_EQ(m.locators.Count(), 2);
    ASSERT_EQ(m.locatorSets.Count(), 3);
    ASSERT_EQ(m.creatures.Count(), 2);
    EXPECT_EQ(sys->areaCount, 0);  // own arrays stay empty
    EXPECT_EQ(sys->creatures, nullptr);

    AIConvexArea* pond = m.GetAreaByIndex(1);
    EXPECT_EQ(Ai2ReadTestName(pond->fixedName), "Pond");
    EXPECT_EQ(pond->sys, sys);
    EXPECT_EQ(m.GetAreaByIndex(0)->typeFlags, 9);

    // The read flag is clear: the locators take their long names, lose the
    // snap flag and their yaw word is the last word.
    AIConvexLocator* start = m.GetLocatorByIndex(0);
    AIConvexLocator* exitLocator = m.GetLocatorByIndex(1);
    EXPECT_EQ(Ai2ReadTestName(start->fixedName), "Start");
    EXPECT_STREQ(start->GetLongName(), "Start");
    EXPECT_FALSE(start->TestFlag(AIConvexLocator::kSnap));
    EXPECT_EQ(start->yaw, 0x1234);
    EXPECT_EQ(start->crc, 0x1234u);
    EXPECT_EQ(start->position.x, 1.0f);

    EXPECT_EQ(m.GetLocatorSetByIndex(0)->MemberCount(), 0);
    EXPECT_EQ(m.GetLocatorSetByIndex(1)->MemberCount(), 2);  // 5 entries, two locators
    EXPECT_EQ(m.GetLocatorSetByIndex(2)->MemberCount(), 2);
    EXPECT_GE(m.GetLocatorSetByIndex(2)->MemberIndex(start), 0);

    AIConvexCreature* bob = m.GetCreatureByIndex(0);
    EXPECT_EQ(Ai2ReadTestName(bob->fixedName), "Bob");
    EXPECT_EQ(bob->characterType, 7);
    EXPECT_EQ(bob->triggerArea, static_cast<AIAREA*>(pond));
    EXPECT_EQ(bob->locator, static_cast<AILOCATOR*>(exitLocator));
    EXPECT_EQ(bob->respawnLocator, static_cast<AILOCATOR*>(start));
    EXPECT_EQ(bob->locatorSet, static_cast<AILOCATORSET*>(m.GetLocatorSetByIndex(2)));
    EXPECT_EQ(bob->activationArea, static_cast<AIAREA*>(m.GetAreaByIndex(0)));
    EXPECT_EQ(bob->position.z, 5.0f);
    EXPECT_EQ(sys->obstacleCount, 2);  // obstacles always in the heap
}

// A level whose editor scene is not made yet (the game reads its AI data
// before it loads its layer files): the scene slot names no manager, so
// the level's own manager could not make the file's objects; the record
// keeps them itself and steers without the manager.
TEST_F(Ai2ReadManagerTest, AManagerOfNoEditorSceneLeavesTheFilesObjectsToTheRecord) {
    SetHooks();
    PutLoose(Ai2ReadTestFile(23));
    AISys* sys = AISysLoad(&cursor, &end, kAISysHeapBytes, nullptr, "yard", "Yard", "ai",
                           &scene->things, -1);
    ASSERT_NE(sys, nullptr);
    EXPECT_EQ(sys->manager, nullptr);
    EXPECT_EQ(sys->readFlag, 1);
    EXPECT_EQ(Manager().areas.Count(), 0);
    EXPECT_EQ(sys->areaCount, 2);
    EXPECT_EQ(sys->creatureCount, 2);
    EXPECT_EQ(AISys_TriggerAreaCount(sys), 2);
}

// The same level once its editor scene is made (the game's main thread,
// after the layer files): the record gives the data to the scene's manager,
// read again from the file, and steers over the manager's graphs (route
// mode off); asked again, or for a manager that is not the scene's, it
// changes nothing.
TEST_F(Ai2ReadManagerTest, TheRecordGivesItsDataToTheManagerOnceItIsTheScenesManager) {
    SetHooks();
    PutLoose(Ai2ReadTestFile(23));
    AISys* sys = AISysLoad(&cursor, &end, kAISysHeapBytes, nullptr, "yard", "Yard", "ai",
                           &scene->things, -1);
    ASSERT_NE(sys, nullptr);
    ASSERT_EQ(sys->manager, nullptr);
    ASSERT_EQ(sys->areaCount, 2);
    AIManager other;
    EXPECT_EQ(AISys_ReadIntoSceneManager(sys, &other, 0, &cursor, &end, "yard", "Yard", "ai"), 0);
    EXPECT_EQ(AISys_ReadIntoSceneManager(sys, &Manager(), 5, &cursor, &end, "yard", "Yard", "ai"),
              0);
    EXPECT_EQ(sys->manager, nullptr);
    EXPECT_EQ(sys->areaCount, 2);

    ASSERT_EQ(AISys_ReadIntoSceneManager(sys, &Manager(), 0, &cursor, &end, "yard", "Yard", "ai"),
              1);
    AIManager& m = Manager();
    EXPECT_EQ(sys->manager, &m);
    EXPECT_EQ(m.aiSystem, sys);
    EXPECT_EQ(sys->sceneIndex, 0);
    EXPECT_EQ(sys->readFlag, 0);
    EXPECT_EQ(sys->pathMode, 0);
    EXPECT_EQ(m.areas.Count(), 2);
    EXPECT_EQ(m.locators.Count(), 2);
    EXPECT_EQ(m.creatures.Count(), 2);
    EXPECT_EQ(sys->areaCount, 0);  // the own arrays let go of
    EXPECT_EQ(sys->areas, nullptr);
    EXPECT_EQ(sys->creatureCount, 0);
    EXPECT_EQ(sys->creatures, nullptr);
    EXPECT_EQ(sys->locators, nullptr);
    EXPECT_EQ(AISys_TriggerAreaCount(sys), 2);
    for (AIConvexArea* a = m.areas.Head(); a; a = a->Next())
        EXPECT_EQ(a->sys, sys);
    EXPECT_EQ(sys->obstacleCount, 2);  // read once more, not added to
    EXPECT_EQ(AISys_ReadIntoSceneManager(sys, &m, 0, &cursor, &end, "yard", "Yard", "ai"), 0);
    EXPECT_EQ(m.areas.Count(), 2);
}

// A manager that already holds objects: with its game data flag clear the
// file is not read (the scripts still are); with it set the file is read
// and the lists take the file's counts.
TEST_F(Ai2ReadManagerTest, AManagerHoldingObjectsReadsOnlyWithItsGameDataFlag) {
    PutLoose(Ai2ReadTestFile(23));
    PutScripts();
    for (uint8_t flag : {0, 1}) {
        SCOPED_TRACE(int(flag));
        ResetGlobals();
        Manager().SetAreaCount(5);
        Manager().gameDataFlag = flag;
        cursor = Base();
        AISys* sys = Load(kAISysHeapBytes, &scene->things);
        ASSERT_NE(sys, nullptr);
        EXPECT_EQ(sys->readFlag, flag);
        EXPECT_EQ(Manager().areas.Count(), flag ? 2 : 5);
        EXPECT_EQ(Manager().creatures.Count(), flag ? 2 : 0);
        EXPECT_EQ(sys->graphData != nullptr, flag == 1);
        EXPECT_EQ(LevelScriptState(sys), "Loose");
        // Every area of the manager knows the record, read or not.
        for (AIConvexArea* a = Manager().areas.Head(); a; a = a->Next())
            EXPECT_EQ(a->sys, sys);
        if (flag) {
            // The read flag set: locators keep their snap flag and yaw.
            EXPECT_EQ(Manager().GetLocatorByIndex(0)->yaw, -5);
        }
    }
}
