// The hack gizmos: the "gizhack" section of the level text, the sequence
// and mixer puzzles' decisions over the outputs they watch, re-arming and
// the progress record.
#include "game/gizmokinds/turrets/GizHack.h"

#include "davade/qo3d/qoview.h"
#include "dovidaz/Effects/DynamicLightEditor.h"
#include "dovidaz/Effects/tests/dynamic_light_scene.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/turrets/tests/turretkinds_support.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/KindSet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Fixture over a world whose kind list holds the hack gizmos alone. The pointers in sources reach
// into the current world, so a test that rebuilds the world has to empty the list before it calls
// Watcher again.
class GizHackTest : public ::testing::Test {
protected:
    void SetUp() override {
        static const GizmoTypeEntry kList[] = {{GizHack_Describe, nullptr}, {nullptr, nullptr}};
        ASSERT_TRUE(kinds.Make(kList));
        manager = GizHack_GetManager(&world);
        ASSERT_NE(manager, nullptr);
    }
    void TearDown() override { kinds.Clear(); }

    // Wraps the section in its tags and returns how many gizmos the loader made. The closing tag
    // is appended directly, so the last line of the section must bring its own newline. The length
    // is stored apart from the text and leaves out the terminating zero.
    int32_t Load(const std::string& section) {
        text = "<gizhack>\n" + section + "</gizhack>\n";
        world.levelTextLength = int32_t(text.size());
        return GizHacks_Load(&world, text.c_str());
    }
    GizHack* Find(const char* name) {
        return GizHack_From(Gizmos_FindByName(world.gizmos, GizKind_Hack, name));
    }
    // Three plain hack gizmos a, b and c whose output 0 the tests set, and
    // the watcher under test over them.
    GizHackWatcher* Watcher(const char* type, const std::string& keywords) {
        std::string s;
        // The sources carry no gizmo lines, so they have nothing to decide on and their outputs
        // change only through Set.
        for (const char* n : {"a", "b", "c"})
            s += std::string("gizhack_start\ntype sequence\nname ") + n + "\ngizhack_end\n";
        // The type line comes before the name because a name read before the type is lost.
        // Keywords go in as they are, so each one must end in a newline.
        s += std::string("gizhack_start\ntype ") + type +
             "\nname watcher\ngizmo a\ngizmo b\ngizmo c\n" + keywords + "gizhack_end\n";
        // Three sources and the watcher. This is an EXPECT because a fatal ASSERT cannot be used
        // in a function that returns a value.
        EXPECT_EQ(Load(s), 4);
        for (const char* n : {"a", "b", "c"})
            sources.push_back(Find(n));
        // The cast is unchecked, so type must name one of the watching puzzles. A failed lookup
        // stays null through the cast, which is why callers assert on the result.
        auto* w = static_cast<GizHackWatcher*>(Find("watcher"));
        manager->OnLevelStart(&world);
        return w;
    }
    // Changes one source and runs one update, so the watcher meets the changes one at a time and
    // in the order of the calls. Source 0 is a, 1 is b and 2 is c, as pushed by Watcher.
    void Set(int32_t source, bool on) {
        sources[size_t(source)]->outputBits = on ? 1u : 0u;
        // The sources watch nothing, so their update keeps the bit.
        manager->PostUpdate(&world, 0.1f);
    }

    TurretKindsWorld kinds;
    WorldInfo& world = kinds.world;
    GizHackManager* manager = nullptr;
    std::string text;
    std::vector<GizHack*> sources;
};

TEST_F(GizHackTest, TheSectionMakesConfiguredGizmos) {
    const std::string longName(40, 'n');
    EXPECT_EQ(Load("type mixer\n"  // before any block: skipped
                   "gizhack_start\nname first\ntype sequence\nname order\n"
                   "gizmo order\ngizmo nothing\ngizmo_output 3\nmatch_count 2\n"
                   "wrong_count 5\nbogus 1\ngizhack_end\n"
                   "gizhack_start\ntype lever\nname lost\ngizhack_end\n"  // no such type
                   "gizhack_start\ntype MIXER\nname " +
                   longName + "\ngizhack_end\n"),
              2);
    GizHack* order = Find("order");
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(Find("first"), nullptr) << "a name before the type names nothing";
    EXPECT_EQ(Find("lost"), nullptr);
    auto* seq = dynamic_cast<GizHack_SequencePuzzle*>(order);
    ASSERT_NE(seq, nullptr);
    EXPECT_EQ(seq->watchCount, 2);
    // A gizmo may watch itself. The name is already resolved when the load returns, as this test
    // never starts the level.
    EXPECT_EQ(seq->watched[0].gizmo, static_cast<GIZMO*>(order));
    EXPECT_EQ(seq->watched[1].gizmo, nullptr) << "an unknown name watches nothing";
    // The section asks for output 3 on this entry, but an entry without a gizmo keeps output 0.
    EXPECT_EQ(seq->watched[1].output, 0);
    EXPECT_EQ(seq->matchCount, 2);
    EXPECT_EQ(seq->wrongCount, 5);
    EXPECT_EQ(seq->GetOutputCount(), 2);
    EXPECT_STREQ(seq->GetOutputName(0), "Correct Order");
    EXPECT_STREQ(seq->GetOutputName(1), "Wrong Order");
    EXPECT_EQ(seq->GetOutputName(2), nullptr);

    // One character of the field is kept for the terminator, so the name that can be found is
    // kGizmoNameSize - 1 long.
    GizHack* mix = Find(longName.substr(0, kGizmoNameSize - 1).c_str());
    ASSERT_NE(mix, nullptr) << "a long name is cut to the field";
    // The section spells the type in capitals: type names match in either case.
    ASSERT_NE(dynamic_cast<GizHack_MixerPuzzle*>(mix), nullptr);
    EXPECT_STREQ(mix->GetOutputName(0), "Good Mix");
    EXPECT_STREQ(mix->GetOutputName(1), "Bad Mix");
    EXPECT_EQ(mix->GetOutput(5, 1), 0);

    // No section, no text: nothing.
    world.levelTextLength = 0;
    // The text still holds the whole section; the zero length alone makes the loader find nothing.
    EXPECT_EQ(GizHacks_Load(&world, text.c_str()), 0);
    EXPECT_EQ(GizHack_CreateByType(&world, "nothing"), nullptr);
}

TEST_F(GizHackTest, AWatchedListKeepsThirtyTwoEntries) {
    std::string s = "gizhack_start\ntype sequence\nname many\n";
    for (int32_t i = 0; i < 40; ++i)
        s += "gizmo many\n";
    ASSERT_EQ(Load(s + "gizhack_end\n"), 1);
    auto* w = static_cast<GizHackWatcher*>(Find("many"));
    EXPECT_EQ(w->watchCount, kGizHackWatchMax);
    manager->OnLevelStart(&world);
    // With no match_count line, the level start sets the count to the number of watched entries.
    EXPECT_EQ(w->matchCount, kGizHackWatchMax);
    manager->PostUpdate(&world, 0.1f);  // watching itself: every entry stays off
    EXPECT_EQ(w->seenMask, 0u);
}

// Turning the sources on (and off) in the given order; the outputs after
// each step.
TEST_F(GizHackTest, PuzzlesDecideOnTheOrderTheirOutputsComeOn) {
    struct Step {
        int32_t source;
        bool on;
        uint32_t outputs;  // bit 0 the first output, bit 1 the second
    };
    // A sequence over three sources decides at the third switch-on: b, a, c gives outputs 2, the
    // wrong order. Going a, off, a, b also makes three, so it is wrong though c never came on. For
    // the mixer with match_count 2 the first two entries are the right ones in either order, and c
    // spoils the mix; wrong_count 3 holds that verdict back from the second switch-on to the
    // third.
    struct Case {
        const char* what;
        const char* type;
        const char* keywords;
        std::vector<Step> steps;
    } cases[] = {
        {"in order", "sequence", "", {{0, true, 0}, {1, true, 0}, {2, true, 1}}},
        {"second first", "sequence", "", {{1, true, 0}, {0, true, 0}, {2, true, 2}}},
        {"off and on again counts again",
         "sequence",
         "",
         {{0, true, 0}, {0, false, 0}, {0, true, 0}, {1, true, 2}}},
        {"a set output stays on",
         "sequence",
         "",
         {{0, true, 0}, {1, true, 0}, {2, true, 1}, {2, false, 1}, {0, false, 1}}},
        {"the right two", "mixer", "match_count 2\n", {{1, true, 0}, {0, true, 1}}},
        {"a wrong one", "mixer", "match_count 2\n", {{2, true, 0}, {0, true, 2}}},
        {"a wrong one counted late",
         "mixer",
         "match_count 2\nwrong_count 3\n",
         {{2, true, 0}, {0, true, 0}, {1, true, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework calls SetUp once for the whole test, so each case rebuilds the world by
        // hand to start with no counts or outputs left over.
        TearDown();
        SetUp();
        // Watcher appends, so without this the indices 0 to 2 would still reach the gizmos of the
        // previous case.
        sources.clear();
        GizHackWatcher* w = Watcher(c.type, c.keywords);
        ASSERT_NE(w, nullptr);
        for (const Step& s : c.steps) {
            Set(s.source, s.on);
            EXPECT_EQ(uint32_t(w->GetOutput(0, 0)) | uint32_t(w->GetOutput(1, 0)) << 1, s.outputs)
                << "after source " << s.source << (s.on ? " on" : " off");
        }
    }
}

TEST_F(GizHackTest, ActivatingAgainReArmsAPuzzle) {
    GizHackWatcher* w = Watcher("sequence", "");
    ASSERT_NE(w, nullptr);
    for (int32_t i = 0; i < 3; ++i)
        Set(i, true);
    ASSERT_EQ(w->GetOutput(0, 0), 1);
    EXPECT_EQ(w->SetFinished(1, 0), 1);
    EXPECT_EQ(w->SetFinished(1, 1), 0) << "the test mode: an inactive gizmo is finished";
    manager->PostUpdate(&world, 0.1f);  // an inactive puzzle is not updated
    EXPECT_EQ(w->SetActive(1), 0);
    EXPECT_EQ(w->GetOutput(0, 0), 0);
    EXPECT_EQ(w->seenCount, 0);
    EXPECT_EQ(w->seenMask, 0u);
    // The sources are still on: they count again, in order.
    manager->PostUpdate(&world, 0.1f);
    // One update finds all three sources on and takes them in list order, so a single step is
    // enough to solve it.
    EXPECT_EQ(w->GetOutput(0, 0), 1);
}

TEST_F(GizHackTest, ProgressKeepsTheActiveBits) {
    GizHackWatcher* w = Watcher("sequence", "");
    ASSERT_NE(w, nullptr);
    auto* record = static_cast<GizmoProgress*>(manager->CreateProgress(&world));
    ASSERT_NE(record, nullptr);
    // Four gizmos fit in one item, so an item is not a single gizmo.
    EXPECT_EQ(record->itemCount, 1);
    w->SetActive(0);
    manager->StoreProgress(&world, record);
    // Set to the opposite of what was stored, so that only the restore can turn it off again.
    w->SetActive(1);
    manager->RestoreProgress(&world, record);
    EXPECT_FALSE(w->flags & kGizmoActive);
    EXPECT_TRUE(sources[0]->flags & kGizmoActive);
    EXPECT_TRUE(w->flags & kGizmoVisible);
    delete record;
}

}  // namespace

// The temporary point lights: made in the pool as first needed and used
// again after the owner's reset, each with the radius halved inside, the
// position and the colour's bytes; nothing out of view or in a full pool.
TEST(LevelLightsTest, PointLightsFillThePoolOnlyInView) {
    // Backing memory for the class registry, which is reset at the end of the test while this
    // buffer is still alive.
    std::vector<uint8_t> tables(0x20000, 0);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(tables.data());
    ASSERT_TRUE(g_edClassRegistry.Init(&cursor, cursor + tables.size(), kEdClassCapacity,
                                       kEdTypeCapacity, kEdAliasCapacity, kEdSpareCapacity,
                                       kEdLayerCapacity));
    DynamicLightTestScene scene(0);
    ASSERT_NE(QoDynamicLightEditor::Instance()->Register(), nullptr);
    // The culling record is global, so it is put back at the end for the tests that follow.
    const QoCullingRecord saved = QoCulling;
    std::memset(QoCulling.viewProj, 0, sizeof QoCulling.viewProj);
    for (int i = 0; i < 4; ++i)
        QoCulling.viewProj[i][i] = 1.0f;  // the view: the box -1..1
    QoCulling.nearZ = -1000.0f;
    QoCulling.farZ = 1000.0f;
    // With a zero normal and a distance of 1, each point scores 1 against this plane and none is
    // clipped.
    const float allPass[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    std::memcpy(QoCulling.clipPlaneWorld, allPass, sizeof allPass);
    LevelLightPool pool = {};
    pool.capacity = 2;
    const QoVec at = {0.2f, 0.1f, 0.3f};
    const QoVec away = {50.0f, 0.0f, 0.0f};
    EXPECT_EQ(LevelLights_AddPoint(&pool, &away, 0.5f, 0xFF336699u), 0) << "out of view";
    EXPECT_EQ(pool.created, 0);
    EXPECT_EQ(LevelLights_AddPoint(&pool, &at, 0.5f, 0xFF336699u), 1);
    ASSERT_EQ(pool.created, 1);
    ASSERT_NE(pool.lights[0], nullptr);
    const QoDynamicLight* light = pool.lights[0]->engineLight;
    ASSERT_NE(light, nullptr) << "an engine light the renderer gets";
    EXPECT_EQ(light->lightType, kQoLightPoint);
    EXPECT_EQ(light->shadowMethod, 2);
    EXPECT_FLOAT_EQ(light->innerRadius, 0.25f);
    EXPECT_FLOAT_EQ(light->range, 0.5f);
    EXPECT_FLOAT_EQ(light->position.z, 0.3f);
    // The colour is read as alpha, red, green, blue from the top byte down: 0x33 is 51, and 51 /
    // 255 gives a red of 0.2.
    EXPECT_FLOAT_EQ(light->diffuse[0], 0x33 / 255.0f);
    EXPECT_FLOAT_EQ(light->diffuse[1], 0x66 / 255.0f);
    EXPECT_FLOAT_EQ(light->diffuse[2], 0x99 / 255.0f);
    EXPECT_EQ(LevelLights_AddPoint(&pool, &at, 0.5f, 0u), 1);
    EXPECT_EQ(LevelLights_AddPoint(&pool, &at, 0.5f, 0u), 0) << "full";
    EXPECT_EQ(pool.created, 2);
    // The next frame uses the same lights again.
    pool.used = 0;
    // Only the used count went back to zero. The created count and the light pointers stay, so
    // slot 0 is written over with the new radius.
    EXPECT_EQ(LevelLights_AddPoint(&pool, &at, 1.0f, 0u), 1);
    EXPECT_EQ(pool.created, 2);
    EXPECT_EQ(pool.lights[0]->engineLight, light);
    EXPECT_FLOAT_EQ(light->range, 1.0f);
    // A capacity past the array is held to it; no pool, no light.
    pool.capacity = 1000;
    // The used count is still below the capacity of 1000, so only the bound of the array can
    // refuse this light.
    pool.used = kLevelLightPoolMax;
    EXPECT_EQ(LevelLights_AddPoint(&pool, &at, 0.5f, 0u), 0);
    EXPECT_EQ(LevelLights_AddPoint(nullptr, &at, 0.5f, 0u), 0);
    QoCulling = saved;
    DynamicLightEditorResetForTests();
    EdClassRegistryResetForTests();
}
