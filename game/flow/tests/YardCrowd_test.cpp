// The yard's crowd: the content tool writes the yard's AI file and script
// (tools/content/data/yard.txt, yardai.txt); the AI file is read into the
// level's AI manager, and the first line of the script's "Crowd" state, run
// as the yard's script runs it, puts two Brambles on their own script into
// set 2 at the spawn locators by the north wall. The level is the script
// actions' test kit (game/aiactions/tests/AIActionKit.h) with every type's
// model loaded.
#include "davade/qofile/qobinfile.h"
#include "dovidaz/Memory/tests/arena_pool.h"
#include "dovidaz/Serialise/BinFileSlots.h"
#include "dovidaz/ai/AIScript.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/RouteLookups.h"
#include "game/ai/AIGameHooks.h"
#include "game/aiactions/tests/AIActionKit.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/CharSpawn.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/levels/leveldata.h"
#include "tools/content/Content.h"
#include "tools/testsupport/qo_test_paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr AIGameTypeListEntry kYardCrowdTypes[] = {{0, 0}, {-1, 0}};

class YardCrowdTest : public AIActionKit {
protected:
    void SetUp() override {
        AIActionKit::SetUp();
        types[0].fileName = "Bramble";
        for (int32_t i = 0; i < kTypes; ++i) {
            models[i] = {int16_t(i), kCharModelLoaded, 0, nullptr};
            slotOfType[i] = int16_t(i);
        }
        table.typeCount = table.modelCapacity = table.modelCount = kTypes;
        table.models = models;
        table.slotOfType = slotOfType;
        level.area = &area;
        world.level = &level;
        world.charModels = &table;
        world.aiSys = &sys;
        WorldInfo_Current = &world;
        AIGame_LevelTypes = kYardCrowdTypes;
        savedListPool = CMListBase::GetDefaultNodePool();
        CMListBase::SetDefaultNodePool(&nav.pool);
        g_aiNavPool = &nav.pool;
        manager.emplace();
        Seed(3);
    }
    void TearDown() override {
        for (int32_t i = 0; i < kChars; ++i)
            Char_DestroyBody(&chars[size_t(i)]);
        sys.manager = nullptr;
        manager.reset();
        g_aiNavPool = nullptr;
        CMListBase::SetDefaultNodePool(savedListPool);
        WorldInfo_Current = nullptr;
        CharSpawnResetForTests();
        AIActionKit::TearDown();
    }
    std::vector<GameObject*> Made(int32_t from) {
        std::vector<GameObject*> out;
        for (int32_t i = from; i < kChars; ++i)
            if (GameObject_IsInUse(&chars[size_t(i)]))
                out.push_back(&chars[size_t(i)]);
        return out;
    }

    CharModel models[kTypes] = {};
    int16_t slotOfType[kTypes] = {};
    CharModelTable table = {};
    AreaData area = {};
    LevelData level = {};
    WorldInfo world = {};
    TestArenaPool nav{"yard crowd navigation", 1 << 20};
    MemoryManager* savedListPool = nullptr;
    std::optional<AIManager> manager;
};

// The yard's own data: the content tool writes its AI file and script
// (tools/content/data/yard.txt, yardai.txt); the AI file is read into the
// level's manager, and the "Crowd" state's first line, run as the yard's
// script runs it, puts two Brambles on their own script into set 2 at one of
// the four spawn locators by the north wall.
TEST_F(YardCrowdTest, TheYardsCrowdPutsTwoGuardsAtItsSpawnLocators) {
    std::vector<content::Block> blocks;
    content::Error error;
    for (const char* name : {"yard.txt", "yardai.txt"})
        ASSERT_TRUE(content::ParseFile(std::string(QO_SOURCE_ROOT) + "/tools/content/data/" + name,
                                       &blocks, &error))
            << error.Text();
    content::Files files;
    ASSERT_TRUE(content::BuildAll(blocks, &files, &error)) << error.Text();
    ASSERT_EQ(files.files.count("levels/yard/ai/Yard.ai2"), 1u);
    ASSERT_EQ(files.files.count("levels/yard/ai/yard.scp"), 1u);

    // The AI file read by the game's reader; its spawn locators, in the
    // order of its set "yard_spawns", make the level manager's set of that
    // name (the manager's objects come from the level's editor scene, which
    // this level has not).
    std::vector<uint8_t> ai2 = files.files["levels/yard/ai/Yard.ai2"];
    std::vector<uint8_t> heap(size_t(kAISysHeapBytes) + 16);
    std::vector<uint8_t> records(64 * 1024);
    sys.heapBase = sys.heapCursor = reinterpret_cast<uint8_t*>(
        (reinterpret_cast<uintptr_t>(heap.data()) + 15) & ~uintptr_t(15));
    sys.heapEnd = sys.heapBase + kAISysHeapBytes;
    sys.readFlag = 1;
    uintptr_t cursor = reinterpret_cast<uintptr_t>(records.data());
    BinFileSetMemory(ai2.data(), int64_t(ai2.size()));
    BinFileSetNextSource(kBinFileSourceMemory);
    ASSERT_EQ(BinFileOpen(nullptr, kBinFileRead), 1);
    AISys_ReadStream(&sys, &cursor, cursor + records.size());
    BinFileClose();
    bool named = false;
    for (int32_t i = 0; i < sys.locatorSetCount; ++i) {
        char name[kAIRecordNameSize + 1];
        AIRecordName_Get(sys.locatorSets[i].fixedName, name);
        named = named || std::string(name) == "yard_spawns";
    }
    EXPECT_TRUE(named);
    auto* spawns = new AIConvexLocatorSet();
    AIRecordName_Set(spawns->fixedName, "yard_spawns");
    manager->locatorSets.InsertAfter(spawns, manager->locatorSets.Tail());
    for (int32_t i = 0; i < 4; ++i) {
        const std::string name = "yard_spawn_" + std::to_string(i);
        const AILOCATOR* read = AISys_GetLocatorPos(&sys, name.c_str());
        ASSERT_NE(read, nullptr) << name;
        auto* l = new AIConvexLocator();
        l->SetNames(name.c_str());
        l->position = read->position;
        l->yaw = read->yaw;
        manager->locators.InsertAfter(l, manager->locators.Tail());
        spawns->AddLocator(l);
    }
    sys.manager = &*manager;

    // The yard's script, its "Crowd" state's first line.
    const std::vector<uint8_t>& text = files.files["levels/yard/ai/yard.scp"];
    AIScript* yard = Compile("yard", std::string(text.begin(), text.end()).c_str());
    ASSERT_NE(yard, nullptr);
    const AIScriptState* crowd = yard->states.head;
    while (crowd && std::string(crowd->name) != "Crowd")
        crowd = crowd->next;
    ASSERT_NE(crowd, nullptr);
    const AIScriptAction* line = crowd->actions.head;
    ASSERT_NE(line, nullptr);
    ASSERT_NE(line->def, nullptr);
    EXPECT_STREQ(line->def->name, "CreateCreatures");
    // The Brambles' own script (levels/yard/ai/bramble.scp).
    const std::vector<uint8_t>& brambleText = files.files["levels/yard/ai/bramble.scp"];
    ASSERT_FALSE(brambleText.empty());
    ASSERT_NE(Compile("bramble", std::string(brambleText.begin(), brambleText.end()).c_str()),
              nullptr);
    GameObject* walker = Char(0, 0, {-3.0f, 0.0f, -4.0f});
    Start(walker, yard);
    EXPECT_EQ(
        line->def->fn(&sys, &walker->ai.script, &walker->ai, line->words, line->count, 1, kDt), 1);

    std::vector<GameObject*> made = Made(1);
    ASSERT_EQ(made.size(), 2u);
    for (GameObject* c : made) {
        EXPECT_EQ(c->typeIndex, 0);
        EXPECT_EQ(c->setNumber, 2);
        ASSERT_NE(c->ai.script.script, nullptr);
        EXPECT_STREQ(c->ai.script.script->name, "bramble");
        const AILOCATOR* at = c->ai.script.locator;
        ASSERT_NE(at, nullptr);
        EXPECT_GE(spawns->MemberIndex(static_cast<const AIConvexLocator*>(at)), 0);
        EXPECT_FLOAT_EQ(at->position.z, 18.5f);
        // In the crowd's row ("xspacing=3") from the locator.
        EXPECT_LT(std::hypot(c->pos.x - at->position.x, c->pos.z - at->position.z), 3.01f);
    }
    // Beyond each other's push-back zone (1.5 x the 1.5 m of "SetForceBack").
    EXPECT_GT(std::hypot(made[0]->pos.x - made[1]->pos.x, made[0]->pos.z - made[1]->pos.z), 2.25f);
}

}  // namespace
