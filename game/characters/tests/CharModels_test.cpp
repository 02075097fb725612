// The character model tables: carving the global table, loading requested
// types by tier with their marks, the budget and the two ways to abort, the
// order animation sets stream in, the texture pack held for a load, and the
// small look-ups of models, animation names and id lists.
#include "game/characters/CharModels.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qoseams.h"
#include "davade/qofile/qofile.h"
#include "dovidaz/Editor/ClassEditor.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Resource/ResourceLoader.h"
#include "dovidaz/charsys/CharSysMemory.h"
#include "dovidaz/charsys/CharSysStrings.h"
#include "game/characters/CharTypeAssign.h"
#include "game/characters/CharTypes.h"
#include "game/characters/tests/charmodel_fixture.h"
#include "game/flow/gameflow.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <memory>
#include <vector>

namespace {

// What the load observer saw, and what it does.
struct CharModelsTest_Seen {
    std::vector<CharDef*> defs;
    std::vector<int64_t> setLocators;
    uintptr_t* cursor = nullptr;
    uintptr_t bytesPerLoad = 0;  // taken from the cursor by each definition load
    uint8_t* abortByte = nullptr;
    void (*during)() = nullptr;  // run at each definition load
    std::vector<std::unique_ptr<CharModelFixtureDef>>* fixtures = nullptr;
};
CharModelsTest_Seen g_seen;

// Six types: 0 to 3 with a scene (locators 0 and 2 on type 0), 4 with a
// definition without a scene, 5 without a definition; a global table of 80
// slots and a level table of 8 made beside it.
struct CharModelsTest : ::testing::Test {
    static constexpr int32_t kTypes = 6;
    std::vector<unsigned char> arena = std::vector<unsigned char>(0x10000);
    std::vector<unsigned char> classTables = std::vector<unsigned char>(0x20000);
    uintptr_t cursor = 0;
    uintptr_t end = 0;
    std::vector<std::unique_ptr<CharModelFixtureDef>> defs;
    CharTypeInfo types[kTypes] = {};
    CharModelTable* global = nullptr;
    CharModelTable level = {};
    CharModel levelModels[8] = {};
    int16_t levelSlots[kTypes];
    WorldInfo* savedWorld = nullptr;

    void SetUp() override {
        CharModelsResetForTests();
        savedWorld = WorldInfo_Current;
        // Sets are held as objects of their class.
        uintptr_t t = reinterpret_cast<uintptr_t>(classTables.data());
        ASSERT_TRUE(g_classEditor.Init(&t, t + classTables.size(), 0));
        ASSERT_NE(
            g_edClassRegistry.RegisterClass("Character Anim Set", nullptr, 0, nullptr, nullptr),
            nullptr);
        g_seen = {};
        g_seen.fixtures = &defs;
        cursor = reinterpret_cast<uintptr_t>(arena.data()) + 1;
        end = reinterpret_cast<uintptr_t>(arena.data()) + arena.size();
        for (int32_t i = 0; i < kTypes; ++i) {
            types[i].typeId = int16_t(i);
            if (i < 5) {
                defs.push_back(std::make_unique<CharModelFixtureDef>(
                    i != 4,
                    i == 0 ? std::initializer_list<int>{0, 2} : std::initializer_list<int>{}));
                types[i].definition = &defs.back()->def;
            }
            levelSlots[i] = -1;
        }
        global = APICharacterSysInit(&cursor, end, kTypes, kCharModelSlots, kCharAnimIdCount, types,
                                     nullptr);
        ASSERT_NE(global, nullptr);
        level.typeCount = kTypes;
        level.modelCapacity = 8;
        level.animIdCount = kCharAnimIdCount;
        level.models = levelModels;
        level.slotOfType = levelSlots;
        level.types = types;
        CharModelsSetLoadObserverForTests([](CharDef* def, CharAnimSet* set) {
            if (set)
                g_seen.setLocators.push_back(set->pakLocator);
            if (!def)
                return;
            g_seen.defs.push_back(def);
            for (auto& f : *g_seen.fixtures)
                if (&f->def == def)
                    f->Attach();  // the model a definition load brings
            if (g_seen.cursor)
                *g_seen.cursor += g_seen.bytesPerLoad;
            if (g_seen.during)
                g_seen.during();
        });
    }
    void TearDown() override {
        // A test that points the current world at its own stack record
        // leaves it here even when an assertion ends the test early.
        WorldInfo_Current = savedWorld;
        CharModelsResetForTests();
        EdClassRegistryResetForTests();
        QoFileSetPackedNames(0);
        g_seen = {};
    }

    int32_t Load(CharModelTable* table, std::vector<CharModelRequest> requests, int32_t tier,
                 int32_t budget = 1 << 20, int32_t streaming = 0, int32_t extra = 0,
                 uint32_t groupMask = 0, const uint8_t* abortByte = nullptr) {
        requests.push_back({-1, 0, 0});
        return APILoadCharacterModels(table, requests.data(), tier, &cursor, budget, streaming,
                                      extra, groupMask, abortByte);
    }
    CharDef* Def(int32_t type) { return &defs[size_t(type)]->def; }
    // The types of the table's models, in slot order.
    static std::vector<int32_t> Models(const CharModelTable& t) {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < t.modelCount; ++i)
            ids.push_back(t.models[i].typeId);
        return ids;
    }
    static std::vector<int32_t> Marks(const CharModelTable& t) {
        return {t.permanentMark, t.areaMark, t.levelMark, t.endMark};
    }
};

TEST_F(CharModelsTest, TheGlobalTableIsCarvedClearedAndChecked) {
    EXPECT_EQ(reinterpret_cast<uintptr_t>(global) % 16, 0u);
    EXPECT_EQ(CharModels_GetGlobal(), global);
    EXPECT_EQ(global->typeCount, kTypes);
    EXPECT_EQ(global->modelCapacity, kCharModelSlots);
    EXPECT_EQ(global->animIdCount, kCharAnimIdCount);
    EXPECT_EQ(global->modelCount, 0);
    EXPECT_EQ(global->types, types);
    EXPECT_EQ(Marks(*global), (std::vector<int32_t>{0, 0, 0, 0}));
    EXPECT_GT(reinterpret_cast<uintptr_t>(global->models), reinterpret_cast<uintptr_t>(global));
    for (int32_t i = 0; i < kCharModelSlots; ++i)
        ASSERT_EQ(global->models[i].definition, nullptr);
    for (int32_t i = 0; i < kTypes; ++i)
        EXPECT_EQ(global->slotOfType[i], -1);
    EXPECT_EQ(cursor, reinterpret_cast<uintptr_t>(global->slotOfType + kTypes));

    // Too little room or negative counts: null, the cursor and the global
    // table as they were.
    const uintptr_t before = cursor;
    EXPECT_EQ(
        APICharacterSysInit(&cursor, cursor + 100, kTypes, kCharModelSlots, 900, types, nullptr),
        nullptr);
    EXPECT_EQ(APICharacterSysInit(&cursor, end, -1, kCharModelSlots, 900, types, nullptr), nullptr);
    EXPECT_EQ(cursor, before);
    EXPECT_EQ(CharModels_GetGlobal(), global);
}

TEST_F(CharModelsTest, RequestsLoadTheirDefinitionsIntoSlots) {
    const uint8_t groupA = 0x01, groupB = 0x02;
    EXPECT_EQ(Load(nullptr, {{1, 0, groupA}, {4, 0, 0}, {5, 0, 0}, {2, 0, groupB}, {0, 1, 0}}, 0,
                   1 << 20, 0, 1, groupB),
              1);
    // Type 2's groups meet the mask; 4 has no scene; 5 no definition.
    EXPECT_EQ(Models(*global), (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(g_seen.defs, (std::vector<CharDef*>{Def(1), Def(4), Def(0)}));
    EXPECT_EQ(Def(1)->useCount, 1);
    EXPECT_EQ(Def(0)->useCount, 1);
    EXPECT_EQ(Def(2)->useCount, 0);
    EXPECT_EQ(Def(4)->useCount, 0) << "no slot keeps it, so its use is given back";
    EXPECT_EQ(global->slotOfType[1], 0);
    EXPECT_EQ(global->slotOfType[0], 1);
    const CharModel* m = CharModels_Get(nullptr, 0);
    ASSERT_EQ(m, &global->models[1]);
    EXPECT_EQ(m->definition, Def(0));
    EXPECT_EQ(m->flags, kCharModelLoaded | kCharModelExtra);  // not streaming: no bit 1
    EXPECT_EQ(types[0].kindFlags, uint32_t(kCharTypeLoadedPermanent));
    EXPECT_EQ(types[2].kindFlags, 0u);
    EXPECT_EQ(types[4].kindFlags, 0u);
    EXPECT_EQ(Marks(*global), (std::vector<int32_t>{2, 2, 2, 2}));

    // Look-ups: out of range, -1 and types without a model give null.
    for (const int32_t id : {-1, 2, 4, 5, kTypes, 1000})
        EXPECT_EQ(CharModels_Get(global, id), nullptr) << id;
    EXPECT_EQ(CharModels_Get(&level, 0), nullptr);

    // A type already in the table is not loaded again; a reused slot keeps
    // only its high flag bits.
    global->models[2].flags = 0xF5;
    EXPECT_EQ(Load(nullptr, {{0, 0, 0}, {3, 0, 0}}, 3), 1);
    EXPECT_EQ(Def(0)->useCount, 1);
    EXPECT_EQ(Models(*global), (std::vector<int32_t>{1, 0, 3}));
    EXPECT_EQ(global->models[2].flags, 0xF0 | kCharModelLoaded);
    EXPECT_EQ(types[3].kindFlags, 0u) << "only tier 0 marks the type";

    // A tier outside 0 to 3 loads nothing.
    EXPECT_EQ(Load(nullptr, {{2, 0, 0}}, 4), 0);
    EXPECT_EQ(Def(2)->useCount, 0);
}

TEST_F(CharModelsTest, TiersSetTheirMarksAndUnloadDownToThem) {
    Load(nullptr, {{0, 0, 0}}, 0);
    EXPECT_EQ(Marks(*global), (std::vector<int32_t>{1, 1, 1, 1}));
    Load(nullptr, {{1, 0, 0}}, 1);
    EXPECT_EQ(Marks(*global), (std::vector<int32_t>{1, 2, 2, 2}));
    Load(nullptr, {{2, 0, 0}}, 2);
    EXPECT_EQ(Marks(*global), (std::vector<int32_t>{1, 2, 3, 3}));
    Load(nullptr, {{3, 0, 0}}, 3);
    EXPECT_EQ(Marks(*global), (std::vector<int32_t>{1, 2, 3, 4}));

    // Tier 3 keeps the permanent, area and level models.
    CharModels_Unload(nullptr, 3);
    EXPECT_EQ(Models(*global), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(Def(3)->useCount, 0);
    EXPECT_EQ(global->slotOfType[3], -1);
    EXPECT_EQ(Marks(*global), (std::vector<int32_t>{1, 2, 3, 3}));
    CharModels_Unload(nullptr, 2);
    EXPECT_EQ(Models(*global), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(Marks(*global), (std::vector<int32_t>{1, 2, 2, 2}));
    CharModels_Unload(nullptr, 1);
    EXPECT_EQ(Models(*global), (std::vector<int32_t>{0}));
    EXPECT_EQ(Marks(*global), (std::vector<int32_t>{1, 1, 1, 1}));
    CharModels_Unload(nullptr, 7);  // no such tier
    EXPECT_EQ(global->modelCount, 1);
    CharModels_Unload(nullptr, 0);
    EXPECT_EQ(global->modelCount, 0);
    EXPECT_EQ(Marks(*global), (std::vector<int32_t>{0, 0, 0, 0}));
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Def(i)->useCount, 0) << i;
        EXPECT_EQ(CharModels_Get(nullptr, i), nullptr) << i;
    }
}

TEST_F(CharModelsTest, ATypeOfTheGlobalTableIsNotAddedToALevelTable) {
    Load(nullptr, {{0, 0, 0}}, 0);
    EXPECT_EQ(Load(&level, {{0, 0, 0}, {1, 0, 0}}, 2), 1);
    EXPECT_EQ(Models(level), (std::vector<int32_t>{1}));
    EXPECT_EQ(Def(0)->useCount, 1);
    EXPECT_EQ(CharModels_Get(&level, 0), nullptr);
    EXPECT_EQ(CharModels_Get(&level, 1), &levelModels[0]);
    EXPECT_EQ(Marks(level), (std::vector<int32_t>{0, 0, 1, 1}));
    EXPECT_EQ(types[1].kindFlags, 0u);
    CharModels_Unload(&level, 2);
    EXPECT_EQ(level.modelCount, 0);
    EXPECT_EQ(global->modelCount, 1);
}

TEST_F(CharModelsTest, ABudgetExceededOrAnAbortStopsWithTheCursorBack) {
    const uintptr_t start = cursor;
    g_seen.cursor = &cursor;
    g_seen.bytesPerLoad = 100;
    EXPECT_EQ(Load(nullptr, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, 0, 250), 0);
    EXPECT_EQ(Models(*global), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(cursor, start + 200);
    EXPECT_EQ(Def(2)->useCount, 0) << "the load over the budget is released";
    EXPECT_EQ(Def(3)->useCount, 0);
    EXPECT_EQ(g_seen.defs.size(), 3u);
    EXPECT_EQ(Marks(*global), (std::vector<int32_t>{2, 2, 2, 2}));

    // Exactly the budget is within it.
    CharModels_Unload(nullptr, 0);
    cursor = start;
    EXPECT_EQ(Load(nullptr, {{0, 0, 0}, {1, 0, 0}}, 0, 200), 1);
    EXPECT_EQ(cursor, start + 200);

    // The abort flag: the definition just loaded goes again.
    CharModels_Unload(nullptr, 0);
    cursor = start;
    CharModels_SetAbort(1);
    EXPECT_EQ(Load(nullptr, {{0, 0, 0}, {1, 0, 0}}, 0), 0);
    EXPECT_EQ(global->modelCount, 0);
    EXPECT_EQ(Def(0)->useCount, 0);
    EXPECT_EQ(cursor, start);
    CharModels_SetAbort(0);

    // The abort byte set during a load ends the loop after that request,
    // which keeps its model.
    uint8_t abortByte = 0;
    g_seen.abortByte = &abortByte;
    g_seen.bytesPerLoad = 0;
    g_seen.during = [] { *g_seen.abortByte = 1; };
    EXPECT_EQ(Load(nullptr, {{2, 0, 0}, {3, 0, 0}}, 0, 1 << 20, 0, 0, 0, &abortByte), 1);
    EXPECT_EQ(Models(*global), (std::vector<int32_t>{2}));
    EXPECT_EQ(Def(3)->useCount, 0);
}

TEST_F(CharModelsTest, AFullTableStopsTheLoad) {
    level.modelCapacity = 1;
    EXPECT_EQ(Load(&level, {{0, 0, 0}, {4, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 2), 0);
    EXPECT_EQ(Models(level), (std::vector<int32_t>{0}));
    EXPECT_EQ(Def(1)->useCount, 0);
    EXPECT_EQ(g_seen.defs.size(), 3u);
}

TEST_F(CharModelsTest, StreamedSetsLoadOnceEachInArchiveOrder) {
    // Type 0 refers to sets at 30 and 10, type 1 to one at 20 and to type
    // 0's set at 10, type 2 (not streaming) to one at 5, type 3 to one
    // already in use at 1; type 4 (no scene) to one at 15.
    CharAnimSet* s30 = defs[0]->AddSet(30);
    CharAnimSet* s10 = defs[0]->AddSet(10);
    defs[1]->AddSet(20);
    defs[1]->AddSetOf(*defs[0], 1);
    defs[2]->AddSet(5);
    defs[3]->AddSet(1)->useCount = 1;
    defs[4]->AddSet(15);
    const std::vector<CharModelRequest> requests = {
        {0, 1, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}, {4, 1, 0}};

    // Not from archives: no set is loaded ahead.
    EXPECT_EQ(Load(&level, requests, 2, 1 << 20, 1), 1);
    EXPECT_TRUE(g_seen.setLocators.empty());
    EXPECT_EQ(level.models[0].flags, kCharModelLoaded | kCharModelStreamed);
    EXPECT_EQ(level.models[2].flags, kCharModelLoaded) << "type 2 asked for no streaming";
    CharModels_Unload(&level, 0);

    QoFileSetPackedNames(1);
    EXPECT_EQ(Load(&level, requests, 2, 1 << 20, 1), 1);
    EXPECT_EQ(g_seen.setLocators, (std::vector<int64_t>{10, 15, 20, 30}));
    CharModels_Unload(&level, 0);

    // Without the streaming flag, or for a type already in the global
    // table, nothing streams.
    g_seen.setLocators.clear();
    Load(nullptr, {{0, 0, 0}}, 0);
    EXPECT_EQ(Load(&level, requests, 2, 1 << 20, 0), 1);
    EXPECT_TRUE(g_seen.setLocators.empty());
    CharModels_Unload(&level, 0);
    EXPECT_EQ(Load(&level, requests, 2, 1 << 20, 1), 1);
    EXPECT_EQ(g_seen.setLocators, (std::vector<int64_t>{10, 15, 20}));
    (void)s30;
    (void)s10;
}

TEST_F(CharModelsTest, LocatorsAreTheSceneOnes) {
    Load(nullptr, {{0, 0, 0}, {1, 0, 0}}, 0);
    const CharModel* m = CharModels_Get(nullptr, 0);
    ASSERT_NE(m, nullptr);
    const struct {
        int32_t locator;
        bool has;
    } cases[] = {{0, true}, {1, false}, {2, true}, {3, false}, {-1, false}, {256, false}};
    for (const auto& c : cases)
        EXPECT_EQ(CharModel_HasLocator(m, c.locator), c.has) << c.locator;
    EXPECT_FALSE(CharModel_HasLocator(CharModels_Get(nullptr, 1), 0)) << "a scene without locators";
    EXPECT_FALSE(CharModel_HasLocator(nullptr, 0));
    const CharModel noDefinition = {0, kCharModelLoaded, 0, nullptr};
    EXPECT_FALSE(CharModel_HasLocator(&noDefinition, 0));
    const CharModel noScene = {4, kCharModelLoaded, 0, Def(4)};
    EXPECT_FALSE(CharModel_HasLocator(&noScene, 0));
}

TEST_F(CharModelsTest, AnimationNamesAndIdLists) {
    static const char* const names[kCharAnimIdCount] = {"idle", nullptr, "walk"};
    static int32_t values[kCharAnimIdCount] = {7, 8, 9};
    EXPECT_STREQ(CharAnimNames_GetName(0), "?") << "no table";
    EXPECT_EQ(CharAnimNames_GetValue(0), 0);
    CharAnimNames_Set(names, values);
    const struct {
        int32_t id;
        const char* name;
        int32_t value;
    } cases[] = {{0, "idle", 7},
                 {1, "?", 8},
                 {2, "walk", 9},
                 {-1, "?", 0},
                 {kCharAnimIdCount, "?", 0},
                 {kCharAnimIdCount - 1, "?", 0}};
    for (const auto& c : cases) {
        EXPECT_STREQ(CharAnimNames_GetName(c.id), c.name) << c.id;
        EXPECT_EQ(CharAnimNames_GetValue(c.id), c.value) << c.id;
    }

    const CharIdPair list[] = {{4, 100}, {2, 200}, {4, 300}, {-1, 0}};
    int32_t at = 99;
    EXPECT_EQ(CharIdList_Find(list, 4, &at), 1);
    EXPECT_EQ(at, 0);
    EXPECT_EQ(CharIdList_Find(list, 2, &at), 1);
    EXPECT_EQ(at, 1);
    for (const int32_t id : {3, -1}) {
        EXPECT_EQ(CharIdList_Find(list, id, &at), 0);
        EXPECT_EQ(at, -1);
    }
    EXPECT_EQ(CharIdList_Find(nullptr, 4, &at), 0);
    EXPECT_EQ(at, -1);
}

// The character texture pack, when one is named, is held in the first
// loaded definition's cache from before that load until the call ends.
struct CharModelsPakTest : CharModelsTest {
    static constexpr uint32_t kRegion = 0x20000;
    std::unique_ptr<uint8_t[]> block{new uint8_t[kRegion]};
    MemoryManager pool{"models"};
    static inline int32_t heldDuringLoad = -1;

    void SetUp() override {
        CharModelsTest::SetUp();
        QoSetWarningHook([](const char*) {});
        uintptr_t c = reinterpret_cast<uintptr_t>(block.get());
        uintptr_t e = c + kRegion;
        ASSERT_TRUE(pool.CarveRegion(&c, &e, kRegion - 16));
        pool.Init();
        g_frameworkPool = &pool;
        g_charSysMemoryManager = &pool;
        ASSERT_TRUE(g_resourceLoader.Init(&pool, 8));
        for (auto& d : defs)
            d->def.cache = g_resourceLoader.rootCache;
        heldDuringLoad = -1;
    }
    void TearDown() override {
        CharSysStringsResetForTests();
        g_charSysMemoryManager = nullptr;
        ResourceLoaderResetForTests();
        FrameworkMemoryResetForTests();
        QoSetWarningHook(nullptr);
        QoReportResetForTests();
        CharModelsTest::TearDown();
    }
    static int32_t PaksHeld() {
        int32_t refs = 0;
        for (ResourceEntry* e = g_resourceLoader.rootCache->lists[kResourcePakFile].Head(); e;
             e = e->Next())
            refs += e->refCount;
        return refs;
    }
};

TEST_F(CharModelsPakTest, TheTexturePackIsHeldForTheCall) {
    g_seen.during = [] {
        if (CharModelsPakTest::heldDuringLoad < 0)
            CharModelsPakTest::heldDuringLoad = PaksHeld();
    };
    EXPECT_EQ(Load(nullptr, {{0, 0, 0}, {1, 0, 0}}, 0), 1);
    EXPECT_EQ(heldDuringLoad, 0) << "no pack named";

    ASSERT_GT(CharSysSetTexturePak("chars\\CHARACTERTEXTURES.PAK"), 0);
    heldDuringLoad = -1;
    EXPECT_EQ(Load(nullptr, {{2, 0, 0}, {3, 0, 0}}, 3), 1);
    EXPECT_EQ(heldDuringLoad, 1);
    EXPECT_EQ(PaksHeld(), 0) << "let go of when the call ends";
}

// The pending model load runs on the job thread while frames query the
// level's table: the model is found whole or not at all.
std::atomic<int32_t> g_charModelsTestStage{0};

TEST_F(CharModelsTest, APendingModelLoadsOnAnotherThreadAndIsSeenOnlyWhole) {
    WorldInfo world;
    world.charModels = &level;
    world.arenaCursor = cursor;
    world.arenaEnd = end;
    WorldInfo_Current = &world;
    QoSeamsResetForTests();
    g_charModelsTestStage.store(0);
    // The definition is loaded; hold the load there until a frame has asked.
    g_seen.during = [] {
        g_charModelsTestStage.store(1);
        while (g_charModelsTestStage.load() != 2)
            std::this_thread::yield();
    };
    CharModels_SetPending(2);
    const uintptr_t reserved = world.arenaCursor;  // the load's budget
    std::atomic<bool> done{false};
    std::thread job([&done] {
        CharModels_LoadPending();
        done.store(true);
    });
    while (g_charModelsTestStage.load() != 1)
        std::this_thread::yield();
    EXPECT_EQ(CharModels_Get(&level, 2), nullptr);
    g_charModelsTestStage.store(2);
    int32_t seenWhole = 0;
    while (!done.load()) {
        if (const CharModel* m = CharModels_Get(&level, 2)) {
            EXPECT_EQ(m->typeId, 2);
            EXPECT_EQ(m->definition, Def(2));
            EXPECT_TRUE(m->flags & kCharModelLoaded);
            ++seenWhole;
        }
    }
    job.join();
    const CharModel* m = CharModels_Get(&level, 2);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->definition, Def(2));
    EXPECT_EQ(m->flags & (kCharModelLoaded | kCharModelExtra), kCharModelLoaded | kCharModelExtra);
    EXPECT_EQ(CharModels_GetPending(), -1);
    EXPECT_EQ(QoSeamCalls("CharModels_RegisterLoaded"), 1);
    // Nothing was carved behind the budget: what the model left of it goes
    // back to the arena, the model's own bytes stay.
    EXPECT_GT(reserved, cursor);
    CharModels_WaitForPending();
    EXPECT_LT(world.arenaCursor, reserved);
    EXPECT_GT(world.arenaCursor, cursor);

    // Nothing pending, a type already loaded, ids outside the types: nothing
    // more loads and the pending id is cleared.
    g_seen.during = nullptr;
    for (int32_t id : {-1, 2, 5, 500, 100000}) {
        CharModels_SetPending(id);
        CharModels_LoadPending();
        EXPECT_EQ(level.modelCount, 1) << id;
        EXPECT_EQ(CharModels_GetPending(), -1) << id;
    }
    // Without a level table nothing loads either.
    WorldInfo_Current = nullptr;
    CharModels_SetPending(3);
    CharModels_LoadPending();
    EXPECT_EQ(CharModels_GetPending(), -1);
    EXPECT_EQ(level.modelCount, 1);
    QoSeamsResetForTests();
}

// The main thread allocates from the level arena while the pending load
// runs; a refused load must not write the cursor back over that allocation.
TEST_F(CharModelsTest, APendingLoadLeavesTheLevelArenaCursorToTheMainThread) {
    static WorldInfo world;
    world = WorldInfo{};
    world.charModels = &level;
    world.arenaCursor = cursor;
    world.arenaEnd = end;
    WorldInfo_Current = &world;
    g_seen.during = [] {
        world.arenaCursor += 64;  // the main thread's allocation
        CharModels_SetAbort(1);   // and the load is refused
    };
    CharModels_SetPending(2);
    // The load's budget is reserved from the arena, a quarter of its room.
    const uintptr_t reserved = world.arenaCursor;
    const uintptr_t budget = ((end - cursor) / 4) & ~uintptr_t(15);
    EXPECT_GE(reserved - cursor, budget);
    EXPECT_LT(reserved - cursor, budget + 16);  // its start aligned to 16
    CharModels_LoadPending();
    EXPECT_EQ(world.arenaCursor, reserved + 64);
    // Something was carved behind the budget: nothing of it is given back.
    CharModels_WaitForPending();
    EXPECT_EQ(world.arenaCursor, reserved + 64);
    EXPECT_EQ(CharModels_Get(&level, 2), nullptr);
    EXPECT_EQ(CharModels_GetPending(), -1);
}

}  // namespace
