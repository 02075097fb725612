// The yard's race: the content tool writes the yard's AI file and script
// (tools/content/data/yard.txt, yardai.txt); the ring's six locators, read
// from the AI file, make the level manager's set "yard_ring", and the line
// the script's "Race" state runs steers a runner round the pit. The runner
// walks at 3 m/s straight at the goal the line writes each update, held out
// of the pit as the graph's floors round it hold the AI's mover, for a few
// hundred updates: every goal lies on the course round the pit, never in
// it, the runner keeps near the ring, and it runs a whole lap.
// The level is the script actions' test kit (game/aiactions/tests/AIActionKit.h).
#include "davade/qofile/qobinfile.h"
#include "dovidaz/Memory/tests/arena_pool.h"
#include "dovidaz/Serialise/BinFileSlots.h"
#include "dovidaz/ai/AIScript.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/RouteLookups.h"
#include "game/aiactions/tests/AIActionKit.h"
#include "game/characters/gameobject.h"
#include "tools/content/Content.h"
#include "tools/testsupport/qo_test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

// The pit (yard.txt): x 3.5 to 8.5, z 2 to 6.
constexpr float kPitMinX = 3.5f, kPitMaxX = 8.5f, kPitMinZ = 2.0f, kPitMaxZ = 6.0f;
// How far from the line through the ring's locators the runner may stray.
constexpr float kRaceOffCourse = 1.5f;
constexpr float kRaceRunSpeed = 3.0f;
constexpr int32_t kRaceUpdates = 400;
constexpr int32_t kRingLocators = 6;

class YardRaceTest : public AIActionKit {
protected:
    void SetUp() override {
        AIActionKit::SetUp();
        savedListPool = CMListBase::GetDefaultNodePool();
        CMListBase::SetDefaultNodePool(&nav.pool);
        g_aiNavPool = &nav.pool;
        manager.emplace();
    }
    void TearDown() override {
        sys.manager = nullptr;
        manager.reset();
        g_aiNavPool = nullptr;
        CMListBase::SetDefaultNodePool(savedListPool);
        AIActionKit::TearDown();
    }

    TestArenaPool nav{"yard race navigation", 1 << 20};
    MemoryManager* savedListPool = nullptr;
    std::optional<AIManager> manager;
};

bool InPit(const QoVec& p) {
    return p.x > kPitMinX && p.x < kPitMaxX && p.z > kPitMinZ && p.z < kPitMaxZ;
}

// The distance in the XZ plane from the point to the segment a-b.
float ToSegment(const QoVec& p, const QoVec& a, const QoVec& b) {
    const float dx = b.x - a.x, dz = b.z - a.z;
    const float len = dx * dx + dz * dz;
    float t = len > 0.0f ? ((p.x - a.x) * dx + (p.z - a.z) * dz) / len : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    return std::hypot(p.x - (a.x + t * dx), p.z - (a.z + t * dz));
}

TEST_F(YardRaceTest, TheYardsRunnerKeepsToTheRingRoundThePitForALap) {
    std::vector<content::Block> blocks;
    content::Error error;
    for (const char* name : {"yard.txt", "yardai.txt"})
        ASSERT_TRUE(content::ParseFile(std::string(QO_SOURCE_ROOT) + "/tools/content/data/" + name,
                                       &blocks, &error))
            << error.Text();
    content::Files files;
    ASSERT_TRUE(content::BuildAll(blocks, &files, &error)) << error.Text();

    // The AI file read by the game's reader; its ring locators, in the order
    // of its set "yard_ring", make the level manager's set of that name.
    std::vector<uint8_t> ai2 = files.files["levels/yard/ai/Yard.ai2"];
    ASSERT_FALSE(ai2.empty());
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
        named = named || std::string(name) == "yard_ring";
    }
    EXPECT_TRUE(named);
    auto* ring = new AIConvexLocatorSet();
    AIRecordName_Set(ring->fixedName, "yard_ring");
    manager->locatorSets.InsertAfter(ring, manager->locatorSets.Tail());
    std::vector<QoVec> at;
    for (int32_t i = 0; i < kRingLocators; ++i) {
        const std::string name = "yard_ring_" + std::to_string(i);
        const AILOCATOR* read = AISys_GetLocatorPos(&sys, name.c_str());
        ASSERT_NE(read, nullptr) << name;
        auto* l = new AIConvexLocator();
        l->SetNames(name.c_str());
        l->position = read->position;
        l->yaw = read->yaw;
        manager->locators.InsertAfter(l, manager->locators.Tail());
        ring->AddLocator(l);
        at.push_back(read->position);
        // Round the pit, outside it.
        EXPECT_FALSE(InPit(read->position)) << name;
    }
    sys.manager = &*manager;

    // The yard's script: its "Race" state's line.
    const std::vector<uint8_t>& text = files.files["levels/yard/ai/yard.scp"];
    AIScript* yard = Compile("yard", std::string(text.begin(), text.end()).c_str());
    ASSERT_NE(yard, nullptr);
    const AIScriptState* race = yard->states.head;
    while (race && std::string(race->name) != "Race")
        race = race->next;
    ASSERT_NE(race, nullptr);
    const AIScriptAction* line = race->actions.head;
    while (line && line->def && std::string(line->def->name) != "FollowRaceLocSet")
        line = line->next;
    ASSERT_NE(line, nullptr);
    ASSERT_NE(line->def, nullptr);

    // The runner starts on the ring's west side, facing north.
    GameObject* runner = Char(0, 0, {2.5f, 0.0f, 4.0f});
    runner->radius = 0.45f;
    Start(runner, yard);
    AIScriptInst* inst = &runner->ai.script;
    std::vector<int32_t> passed;  // the current locator index, each time it changes
    float farthest = 0.0f;
    int32_t goalsInPit = 0;
    for (int32_t n = 0; n < kRaceUpdates; ++n) {
        ASSERT_EQ(line->def->fn(&sys, inst, &runner->ai, line->words, line->count, n == 0, kDt), 0)
            << "update " << n;
        if (passed.empty() || passed.back() != inst->scratchIndex)
            passed.push_back(inst->scratchIndex);
        const QoVec goal = runner->ai.goalPoint;
        if (InPit(goal))
            ++goalsInPit;
        const float dx = goal.x - runner->pos.x, dz = goal.z - runner->pos.z;
        const float d = std::hypot(dx, dz);
        const float step = std::min(d, kRaceRunSpeed * kDt);
        if (d > 0.0f) {
            // The floors round the pit hold it: a step into the pit slides
            // along its rim.
            QoVec next = {runner->pos.x + dx / d * step, 0.0f, runner->pos.z + dz / d * step};
            if (InPit(next)) {
                if (!InPit({next.x, 0.0f, runner->pos.z}))
                    next.z = runner->pos.z;
                else if (!InPit({runner->pos.x, 0.0f, next.z}))
                    next.x = runner->pos.x;
                else
                    next = runner->pos;
            }
            runner->pos.x = next.x;
            runner->pos.z = next.z;
            runner->heading = uint16_t(std::lround(std::atan2(dx, dz) * 32768.0 / M_PI));
        }
        runner->ai.position = VuVec(runner->pos);
        float off = 1e9f;
        for (int32_t i = 0; i < kRingLocators; ++i)
            off = std::min(
                off, ToSegment(runner->pos, at[size_t(i)], at[size_t((i + 1) % kRingLocators)]));
        farthest = std::max(farthest, off);
    }
    EXPECT_LE(farthest, kRaceOffCourse);
    EXPECT_EQ(goalsInPit, 0);
    // A whole lap: the current locator went once round the ring, in order.
    ASSERT_GE(passed.size(), size_t(kRingLocators + 1)) << "it never got round";
    for (size_t i = 1; i < passed.size(); ++i)
        EXPECT_EQ(passed[i], (passed[i - 1] + 1) % kRingLocators) << i;
}

}  // namespace
