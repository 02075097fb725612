// The yard's fetch: the content tool writes the yard's AI file, scripts and
// item types (tools/content/data/yard.txt, yardai.txt, yarditems.txt). A
// guard Bramble on its own script by the last spawn place, where the ball
// "yard_ball" lies, goes into "Fetch" once: it lifts the ball, starts its
// throw at the player, Wren, and patrols on; the throw lets the ball go. The
// level is the script actions' test kit (game/aiactions/tests/AIActionKit.h)
// with the item test kit's item world. The crowd's two guards stand out of
// each other's push-back zones, so that the throw is not cut short.
#include "davade/qofile/qobinfile.h"
#include "dovidaz/Memory/tests/arena_pool.h"
#include "dovidaz/Serialise/BinFileSlots.h"
#include "dovidaz/ai/AIScript.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/RouteLookups.h"
#include "game/aiactions/tests/AIActionKit.h"
#include "game/characters/CharAIFrame.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/flow/tests/yardcontent_support.h"
#include "game/gizmokinds/magic/ForceZones.h"
#include "game/gizmos/WareDeeds.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/WareTote.h"
#include "game/gizmos/Wares.h"
#include "game/gizmos/tests/ware_spawn_fixture.h"
#include "game/gizmos/tests/warekit_support.h"
#include "tools/testsupport/qo_test_paths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Where yarditems.txt places the ball.
constexpr QoVec kFetchBallAt = {-9.6f, 0.2f, 17.6f};
constexpr int32_t kFetchUpdates = 30;
// Where Wren stands: within the guards' LoseRange (18) of the ball, beyond
// their SightRange (10), so that they fetch rather than go for her.
constexpr QoVec kFetchWrenAt = {-9.0f, 0.0f, 5.0f};

class YardFetchTest : public AIActionKit {
protected:
    void SetUp() override {
        AIActionKit::SetUp();
        savedFrame = GameFrameTime;
        GameFrameTime = kDt;
        savedListPool = CMListBase::GetDefaultNodePool();
        CMListBase::SetDefaultNodePool(&nav.pool);
        g_aiNavPool = &nav.pool;
        manager.emplace();

        ASSERT_TRUE(
            yardcontent_test::BuildFiles({"yard.txt", "yardai.txt", "yarditems.txt"}, &files));
        ASSERT_TRUE(yardcontent_test::ReadYardAI(&files, &sys, &heap, &records));
        sys.manager = &*manager;

        // The yard's item types, read as the level reads them.
        const std::vector<uint8_t>& typeText = files.files["levels/workshop/PlayerItemTypes.txt"];
        ASSERT_FALSE(typeText.empty());
        itemTypes =
            GizItemTypes_AttachTextForTests(std::string(typeText.begin(), typeText.end()).c_str());
        ASSERT_NE(itemTypes, nullptr);
        // Held at a locator the kit's characters have (the test has no
        // locator names).
        for (int32_t i = 0; i < itemTypes->count; ++i)
            itemTypes->types[i].holdLocator.locator = 0;
        world.aiSys = &sys;
        savedWorld = WorldInfo_Current;
        WorldInfo_Current = &world;
        spawns = std::make_unique<WareSpawnWorld>(&world, itemTypes);
    }
    void TearDown() override {
        for (int32_t i = 0; i < kChars; ++i)
            Char_DropAllItems(&chars[size_t(i)]);
        spawns.reset();
        WorldInfo_Current = savedWorld;
        WareKitResetForTests();
        sys.manager = nullptr;
        manager.reset();
        g_aiNavPool = nullptr;
        CMListBase::SetDefaultNodePool(savedListPool);
        GameFrameTime = savedFrame;
        AIActionKit::TearDown();
    }
    AIScript* Script(const char* name) {
        const std::vector<uint8_t>& text =
            files.files["levels/yard/ai/" + std::string(name) + ".scp"];
        EXPECT_FALSE(text.empty()) << name;
        return Compile(name, std::string(text.begin(), text.end()).c_str());
    }
    // One update of its script, its body written first as the AI frame
    // writes it.
    void Step(GameObject* c) {
        Char_WriteAIBody(c);
        AIScriptInst_Update(&sys, &c->ai.bodyRecord, &c->ai, &c->ai.script, kDt, 0);
    }
    GizItem* PlaceBall() {
        auto* item = new GizItem();
        item->kindIndex = 0;
        item->manager = spawns->manager;
        std::snprintf(item->name, sizeof item->name, "yard_ball");
        item->type = GizItemTypes_FindByName(&world, "ball");
        item->flagsB = kGizItemAvailable;
        item->home = item->current = kFetchBallAt;
        item->placement.SetPlaced(true);
        item->placement.SetLevelIndex(kGizItemAnyLevel);
        spawns->manager->gizmos.InsertAfter(item, spawns->manager->gizmos.Tail());
        return item;
    }

    content::Files files;
    std::vector<uint8_t> heap, records;
    TestArenaPool nav{"yard fetch navigation", 1 << 20};
    MemoryManager* savedListPool = nullptr;
    std::optional<AIManager> manager;
    float savedFrame = 0.0f;
    GizItemTypeList* itemTypes = nullptr;
    WorldInfo world{};
    WorldInfo* savedWorld = nullptr;
    std::unique_ptr<WareSpawnWorld> spawns;
};

TEST_F(YardFetchTest, AGuardByTheBallPicksItUpOnceAndThrowsItAtWren) {
    const AILOCATOR* spawn = AISys_GetLocatorPos(&sys, "yard_spawn_3");
    ASSERT_NE(spawn, nullptr);
    GizItem* ball = PlaceBall();
    ASSERT_NE(ball->type, nullptr);
    AIScript* guardScript = Script("bramble");
    ASSERT_NE(guardScript, nullptr);
    GameObject* wren = Char(1, 2, kFetchWrenAt);
    MakePlayer(wren, 0);
    Char_WriteAIBody(wren);
    sys.firstPlayer = &wren->ai.bodyRecord;
    GameObject* guard = Char(0, 0, spawn->position);
    guard->radius = 0.45f;
    guard->self = guard;
    Start(guard, guardScript);
    bool fetched = false, thrown = false;
    for (int32_t n = 0; n < kFetchUpdates && !thrown; ++n) {
        Step(guard);
        fetched = fetched || StateOf(guard) == "Fetch";
        thrown = Char_InItemState(guard) && guard->itemKind == kItemDeedThrow;
    }
    EXPECT_TRUE(fetched);
    ASSERT_TRUE(thrown);
    // The ball is in its hand, thrown at Wren.
    ASSERT_NE(guard->itemTarget, nullptr);
    EXPECT_EQ(static_cast<CarriedItem*>(guard->itemTarget)->item, ball);
    EXPECT_EQ(ball->holder, guard);
    EXPECT_EQ(guard->itemTargetChar, wren);
    // The throw runs in the item state and lets the ball go.
    for (int32_t n = 0; n < kFetchUpdates && Char_InItemState(guard); ++n)
        Char_ItemControl(guard, 0, 0, 0);
    EXPECT_FALSE(Char_InItemState(guard));
    EXPECT_FALSE(Char_IsCarrying(guard, ball));
    // Once: back on its patrol, it does not fetch again.
    for (int32_t n = 0; n < kFetchUpdates; ++n)
        Step(guard);
    EXPECT_NE(StateOf(guard), "Fetch");
}

// The crowd's second guard stands where the yard's "Crowd" line spaces it
// ("xspacing=") from the first, by the ball. Each puts up its push-back zone
// (the script's Base state) and neither stands in the other's, so no
// "ForcedBack" cuts the first guard's throw short: the ball is let go.
TEST_F(YardFetchTest, TheCrowdsGuardsStandOutOfEachOthersZonesSoTheThrowFinishes) {
    const std::vector<uint8_t>& yard = files.files["levels/yard/ai/yard.scp"];
    const std::string text(yard.begin(), yard.end());
    const size_t crowd = text.find("CreateCreatures");
    ASSERT_NE(crowd, std::string::npos);
    const size_t key = text.find("xspacing=", crowd);
    ASSERT_LT(key, text.find('\n', crowd)) << "the crowd's line spaces its guards";
    const float spacing = std::stof(text.substr(key + 9));
    const AILOCATOR* spawn = AISys_GetLocatorPos(&sys, "yard_spawn_3");
    ASSERT_NE(spawn, nullptr);
    GizItem* ball = PlaceBall();
    AIScript* guardScript = Script("bramble");
    ASSERT_NE(guardScript, nullptr);
    GameObject* wren = Char(2, 2, kFetchWrenAt);
    MakePlayer(wren, 0);
    Char_WriteAIBody(wren);
    sys.firstPlayer = &wren->ai.bodyRecord;
    const QoVec beside = {spawn->position.x + spacing, spawn->position.y, spawn->position.z};
    GameObject* guards[2] = {Char(0, 0, spawn->position), Char(1, 0, beside)};
    for (GameObject* g : guards) {
        g->radius = 0.45f;
        g->self = g;
        Start(g, guardScript);
    }
    bool forcedBack = false;
    auto frame = [&](bool script) {
        for (GameObject* g : guards) {
            if (script)
                Step(g);
            ForceZones_UpdateCharacter(g);
            forcedBack = forcedBack || g->ctx.contextId == CharContextId_ForcedBack;
        }
    };
    GameObject* thrower = guards[0];
    bool thrown = false;
    for (int32_t n = 0; n < kFetchUpdates && !thrown; ++n) {
        frame(true);
        thrown = Char_InItemState(thrower) && thrower->itemKind == kItemDeedThrow;
    }
    int32_t zones = 0;
    for (const ForceZone& z : ForceZones.zones)
        zones += z.active && (z.owner == guards[0] || z.owner == guards[1]);
    EXPECT_EQ(zones, 2) << "each guard's own zone";
    ASSERT_TRUE(thrown);
    for (int32_t n = 0; n < kFetchUpdates && Char_InItemState(thrower); ++n) {
        frame(false);
        Char_ItemControl(thrower, 0, 0, 0);
    }
    EXPECT_FALSE(forcedBack);
    EXPECT_FALSE(Char_InItemState(thrower));
    EXPECT_FALSE(Char_IsCarrying(thrower, ball)) << "the ball is let go";
}

}  // namespace
