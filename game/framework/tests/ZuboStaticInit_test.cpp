/*
 * Runs the static start-up list and its exits under a trace callback, and checks both the order of
 * events and the state they leave. The callback sorts names into g_built and g_exited, which the
 * tests then compare with expected orders. The objects under test are globals, so the fixture
 * resets the list and the job table before and after each test to keep one test's state out of the
 * next. Each test calls ZuboStaticInit_Run before it looks at an object. The exits run through
 * ZuboStaticInit_Exit in the body, in TearDown, or both.
 */
#include "game/framework/ZuboStaticInit.h"

#include "davade/qo3d/qoocclusionjob.h"
#include "davade/qocore/qojobtable.h"
#include "davade/qofile/qopak.h"
#include "davade/qovideo/qofmv.h"
#include "dovidaz/Effects/GlobalEffects.h"
#include "dovidaz/Framework/FrameworkOptions.h"
#include "dovidaz/Framework/FrameworkThings.h"
#include "dovidaz/Framework/ThingManager.h"
#include "game/characters/Customiser.h"
#include "game/hud/HudSeams.h"
#include "game/hud/Transitions.h"
#include "game/levels/FadeTable.h"
#include "game/progress/ArcadeManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Both lists outlive a single test, which is why SetUp empties them.
std::vector<std::string> g_built;
std::vector<std::string> g_exited;

// Trace callback: a nonzero built files the name under builds and zero under exits, so an object
// built and later released appears once in each list.
void Record(const char* name, int32_t built) { (built ? g_built : g_exited).push_back(name); }

class ZuboStaticInit : public ::testing::Test {
protected:
    void SetUp() override {
        QoStaticInitResetForTests();
        QoJobTableResetForTests();
        g_built.clear();
        g_exited.clear();
        // Set before the test body runs the list, so that the first build is already recorded.
        QoStaticInitSetTrace(Record);
    }
    void TearDown() override {
        // Runs the exits before the reset, while they are still registered. The exit test ends
        // with a second start-up, and this call is what unwinds it.
        QoStaticExitRun();
        QoStaticInitResetForTests();
        QoJobTableResetForTests();
        // The hash is a global of its own beside the job table, so it is put back to 0 separately.
        QoOcclusionJobHash = 0;
    }
    // A name whose exit never ran fails with that name in the message and returns g_exited.size(),
    // one past the last real index. EXPECT does not stop the test, so the caller still gets a
    // number to compare.
    static size_t ExitIndex(const char* name) {
        auto it = std::find(g_exited.begin(), g_exited.end(), name);
        EXPECT_NE(it, g_exited.end()) << name;
        return size_t(it - g_exited.begin());
    }
};

TEST_F(ZuboStaticInit, BuildsTheObjectsInOrderWithTheirStartValues) {
    ASSERT_TRUE(ZuboStaticInit_Run());
    EXPECT_FALSE(ZuboStaticInit_Run());  // a second run builds nothing

    // This is a relative order and not the whole list: g_built may hold further names, such as
    // PendingVideoSettings, which the filter below drops.
    const std::vector<std::string> objects = {"Customiser Characters Memory Manager",
                                              "theNetworkMemory",
                                              "ZuboGameFramework",
                                              "ZuboGameThing",
                                              "customiser pools",
                                              "job_occlusion",
                                              "QoFmvBuffer",
                                              "QoFmvStreamBink",
                                              "ZuboapiText built-in texts",
                                              "PermBuffer Character Memory Manager",
                                              "AreaBuffer Character Memory Manager",
                                              "level memory managers",
                                              "transitions",
                                              "ArcadeManager",
                                              "GlobalEffects",
                                              "FrameworkThing"};
    std::vector<std::string> seen;
    // The filter keeps duplicates, so an object built twice makes seen longer than objects and
    // fails the comparison, just as a swapped pair does.
    for (const std::string& name : g_built)
        if (std::find(objects.begin(), objects.end(), name) != objects.end())
            seen.push_back(name);
    EXPECT_EQ(seen, objects);

    // Framework object and game thing.
    ASSERT_TRUE(g_zuboFramework.IsBuilt());
    // The global pointer has to be the address of the object inside the slot, not of a second
    // framework.
    EXPECT_EQ(g_gameFramework, g_zuboFramework.Get());
    ASSERT_TRUE(g_zuboGameThing.IsBuilt());
    EXPECT_EQ(g_zuboGameThing.Get()->owner, nullptr);

    // Named managers, unnamed pair; none has a region or a place in the list.
    struct Named {
        QoStaticSlot<MemoryManager>* slot;
        const char* name;
    };
    const Named named[] = {{&g_customiserCharactersMemory, "Customiser Characters Memory Manager"},
                           {&g_networkMemory, "theNetworkMemory"},
                           {&g_permBufferCharacterMemory, "PermBuffer Character Memory Manager"},
                           {&g_areaBufferCharacterMemory, "AreaBuffer Character Memory Manager"},
                           {&g_levelMemory[0], nullptr},
                           {&g_levelMemory[1], nullptr}};
    for (const Named& n : named) {
        // Ends the test here if the slot is empty, before the manager is read through the pointer.
        ASSERT_TRUE(n.slot->IsBuilt());
        MemoryManager* m = n.slot->Get();
        if (n.name)
            EXPECT_STREQ(m->name, n.name);
        else
            EXPECT_EQ(m->name, nullptr);
        EXPECT_EQ(m->regionStart, 0u);
        // The list is shared by the managers, so a count of 0 shows that none of the six has
        // entered itself.
        EXPECT_EQ(MemoryManager::ManagerList().count, 0);
    }

    // The job table holds exactly the occlusion job; the stored hash is its.
    ASSERT_EQ(QoJobs.count, 1);
    EXPECT_EQ(QoJobs.entries[0].hash, QoPakHashName("job_occlusion"));
    EXPECT_EQ(QoJobs.entries[0].function, &job_occlusion);
    EXPECT_EQ(QoOcclusionJobHash, QoJobs.entries[0].hash);

    // Video: buffers cleared, two streams on the heap.
    for (int32_t i = 0; i < kQoFmvStreamSlots; ++i) {
        EXPECT_EQ(QoFmvBuffers[i].inUse, 0);
        ASSERT_NE(QoFmvStreams[i], nullptr);
        EXPECT_EQ(QoFmvStreams[i]->bink, nullptr);
    }

    // Things complete in the image.
    EXPECT_EQ(g_frameworkThing.updateMask, 1u);
    EXPECT_EQ(g_frameworkThing.renderMask, 0x80u);
    EXPECT_EQ(g_globalEffects.updateMask, 1u);
    EXPECT_EQ(g_globalEffects.renderMask, 0x601u);

    // The transitions answer kinds 0 to 6, in no overlay slot.
    for (int32_t kind = 0; kind < kFadeKinds; ++kind) {
        // The kind doubles as the lookup key: Transitions_Get(3) has to return an object whose
        // GetKind is 3.
        ASSERT_NE(Transitions_Get(kind), nullptr);
        EXPECT_EQ(Transitions_Get(kind)->GetKind(), kind);
        EXPECT_EQ(Transitions_Get(kind)->slot, -1);
    }
    // 7 is the first kind past the range and has to give null.
    EXPECT_EQ(Transitions_Get(7), nullptr);
    ASSERT_TRUE(g_arcadeManager.IsBuilt());
    EXPECT_EQ(g_arcadeManager.Get()->pickupRespawnTime, 0.0f);
    // The customiser's pools, built empty.
    ASSERT_NE(Customiser_MaterialsPool(), nullptr);
    ASSERT_NE(Customiser_AccessoriesPool(), nullptr);
    // Two separate states: the pool object exists, as the pointer shows, while its own IsBuilt is
    // still false.
    EXPECT_FALSE(Customiser_MaterialsPool()->IsBuilt());
    EXPECT_EQ(Customiser_AccessoriesPool()->PartCount(kCustomiserAccessoryHat), 0);

    // The options working copy, from the heap and cleared.
    ASSERT_NE(g_guiPendingSettings, nullptr);
    EXPECT_EQ(g_guiPendingSettings->aspectRatio, 0);
    EXPECT_EQ(g_guiPendingSettings->brightness, 0.0f);
}

TEST_F(ZuboStaticInit, ExitActionsRunInReverseAndReleaseEverything) {
    ASSERT_TRUE(ZuboStaticInit_Run());
    // A thing still held by a manager at exit leaves it; the game thing
    // leaves the framework's listeners while the framework still exists.
    ThingManager manager("test", 9);
    manager.AddThing(&g_frameworkThing);
    manager.AddThing(g_zuboGameThing.Get());
    g_zuboFramework.Get()->AddEventListener(g_zuboGameThing.Get());

    ZuboStaticInit_Exit();

    // Exits that ran C, B, A were registered A, B, C, so reading g_exited backwards recovers the
    // registration order.
    std::vector<std::string> registered;  // exits, in order of registration
    for (auto it = g_exited.rbegin(); it != g_exited.rend(); ++it)
        registered.push_back(*it);
    // A build with no exit never appears in g_exited, so such names are left out before the two
    // orders are compared.
    std::vector<std::string> builtWithExit;
    for (const std::string& name : g_built)
        if (std::find(g_exited.begin(), g_exited.end(), name) != g_exited.end())
            builtWithExit.push_back(name);
    EXPECT_EQ(registered, builtWithExit);

    // FrameworkThing is the last object built and so the first released; PendingVideoSettings,
    // released last, must be the earliest build that has an exit.
    EXPECT_EQ(g_exited.front(), "FrameworkThing");
    EXPECT_LT(ExitIndex("GlobalEffects"), ExitIndex("transitions"));
    EXPECT_LT(ExitIndex("ZuboGameThing"), ExitIndex("ZuboGameFramework"));
    EXPECT_EQ(g_exited.back(), "PendingVideoSettings");

    EXPECT_EQ(g_frameworkThing.owner, nullptr);
    // The manager held two things, so 0 needs both of them to have left it.
    EXPECT_EQ(manager.things.count, 0);
    EXPECT_FALSE(g_zuboFramework.IsBuilt());
    EXPECT_FALSE(g_zuboGameThing.IsBuilt());
    EXPECT_EQ(g_gameFramework, nullptr);
    EXPECT_FALSE(g_customiserCharactersMemory.IsBuilt());
    EXPECT_EQ(g_guiPendingSettings, nullptr);
    EXPECT_FALSE(g_levelMemory[1].IsBuilt());
    // After the exits the lookup has to answer null instead of pointing at a transition that is
    // gone.
    EXPECT_EQ(Transitions_Get(0), nullptr);
    EXPECT_FALSE(g_arcadeManager.IsBuilt());
    EXPECT_EQ(Customiser_MaterialsPool(), nullptr);
    EXPECT_EQ(Customiser_AccessoriesPool(), nullptr);
    for (QoFmvStreamBink* stream : QoFmvStreams)
        EXPECT_EQ(stream, nullptr);
    EXPECT_EQ(QoStaticExitCount(), 0);
    EXPECT_TRUE(ZuboStaticInit_Run());  // the list can run again after its exits
}

// The start-up registers each transition class once, by name, in the fade
// table and an overlay slot; at exit none of them is left in either or
// current.
TEST_F(ZuboStaticInit, TransitionsRegisterOnceAndLeaveEveryTableAtExit) {
    ASSERT_TRUE(ZuboStaticInit_Run());
    // The table is a global, so its contents are kept and put back at the end of the test.
    const FadeTable saved = Fade_Table;
    // Starting from an empty table means that what the checks find there was put in by this test.
    Fade_Table = {};
    Fade_Table.fades[4] = Transitions_Get(4);  // in the table already: still placed
    for (const char* name : {"Fade", "Fade", "SpinWipe", "Wobble", ""})
        ScreenTransitions_RegisterKind(name, -1);
    EXPECT_EQ(Fade_Table.fades[0], Transitions_Get(0));
    EXPECT_EQ(Fade_Table.fades[4], Transitions_Get(4));
    // No name registered above belongs to kind 1, so its entry stays null.
    EXPECT_EQ(Fade_Table.fades[1], nullptr);
    OverlaySystem* overlays = g_overlaySystem;
    ASSERT_NE(overlays, nullptr);
    // Counts matching slots instead of just finding one, so a result of 1 rules out both a missing
    // and a doubled placing.
    const auto held = [&](const FadeBase* fade) {
        return std::count(std::begin(overlays->slots), std::end(overlays->slots), fade);
    };
    EXPECT_EQ(held(Transitions_Get(0)), 1) << "registered once";
    EXPECT_EQ(held(Transitions_Get(4)), 1);
    // Puts a transition in use, so that the exits have a current one to clear and the null check
    // after them means something.
    ASSERT_EQ(Fade_Select(4), 1);
    ASSERT_NE(Fade_Begin(1), nullptr);

    ZuboStaticInit_Exit();
    EXPECT_EQ(Fade_GetCurrent(), nullptr);
    for (FadeBase* fade : Fade_Table.fades)
        EXPECT_EQ(fade, nullptr);
    Fade_Table = saved;
}

}  // namespace
