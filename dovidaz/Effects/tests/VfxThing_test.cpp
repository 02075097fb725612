// The VFX player: when commands fire, how instances end, are held, kept
// alive, restarted and stopped, the render passes, and the placed VFX with
// the level events.
#include "dovidaz/Effects/VfxThing.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qofile/qofpar.h"
#include "davade/qofile/tests/qofile_fixture.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Effects/VfxLibrary.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/tests/arena_pool.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Each callback command records the instance time it fired at (through the
// thing the test runs) and its world position.
struct VfxThingTestFired {
    std::string name;
    float x;
};
// Both callbacks append here. SetUp and Fired() empty it, so a test sees only the commands that
// fired since the last of those.
std::vector<VfxThingTestFired> g_vfxFired;
// Row 3 of the matrix holds the translation, so m[3][0] is the world x the command fired at.
void VfxThingTest_a(const QoMtx* m) { g_vfxFired.push_back({"a", m->m[3][0]}); }
void VfxThingTest_b(const QoMtx* m) { g_vfxFired.push_back({"b", m->m[3][0]}); }
int32_t VfxThingTest_count() { return 2; }
// Hands over each function's address as an integer id. The count above limits valid indices to 0
// and 1, so every index other than 0 can mean b.
void VfxThingTest_get(int32_t i, const char** name, intptr_t* id) {
    *name = i == 0 ? "a" : "b";
    *id = reinterpret_cast<intptr_t>(i == 0 ? &VfxThingTest_a : &VfxThingTest_b);
}

QoMtx VfxThingTest_at(float x, float y = 0.0f, float z = 0.0f) {
    QoMtx m;
    QoMtxSetIdentity(&m);
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

constexpr float kStep = 1.0f / 30.0f;

struct VfxThingTest : FileLayerTest {
    // The framework pool has to point at the arena before Load makes the thing. The empty warning
    // hook keeps expected warnings, such as one about an unresolved name, from reaching the
    // default handler.
    void SetUp() override {
        FileLayerTest::SetUp();
        QoFParResetForTests();
        g_frameworkPool = &arena.pool;
        QoSetWarningHook([](const char*) {});
        g_vfxFired.clear();
    }
    // The thing goes first, while its manager and the pool still exist; it is null, and the delete
    // does nothing, if Load never ran. The leak check follows the resets, so whatever they give
    // back counts as returned, and comes before the framework memory itself is reset.
    void TearDown() override {
        delete thing;
        VfxThingResetForTests();
        VfxLibraryResetForTests();
        QoReportResetForTests();
        QoFParResetForTests();
        EXPECT_TRUE(arena.AllReturned());
        FrameworkMemoryResetForTests();
        FileLayerTest::TearDown();
    }
    // The two callback lookups are in place before the names are resolved, or "Callback a" would
    // have nothing to match. Definitions are numbered in text order: the first Begin block is 0,
    // the next 1. Call it once per test, since a second call would overwrite the pointer to the
    // first thing.
    void Load(const std::string& text) {
        Vfx_InitData(0);
        Vfx_SetLookup(kVfxLookupCallbackCount, reinterpret_cast<void*>(&VfxThingTest_count));
        Vfx_SetLookup(kVfxLookupCallbackGet, reinterpret_cast<void*>(&VfxThingTest_get));
        Vfx_ReadDataTextForTests(text.c_str(), 0);
        Vfx_ResolveNames();
        thing = new VfxThing(&level);
        level.AddThing(thing);
        thing->Init();
    }
    std::string Fired() {
        std::string out;
        for (const auto& f : g_vfxFired)
            out += f.name;
        g_vfxFired.clear();
        return out;
    }

    // Members are destroyed in reverse order, so declaring the arena first keeps its memory alive
    // until the manager is gone.
    TestArenaPool arena{"vfx thing", 1 << 22};
    ThingManager level{"level", kThingManagerLevel};
    VfxThing* thing = nullptr;
};

TEST_F(VfxThingTest, CommandsFireInTheStepWhoseWindowHoldsTheirStart) {
    // a at 0 fires inside Start; b at exactly 1/30 s in the first step; the
    // second a at exactly the end of the first step's window in the second.
    char text[200];
    // Nine significant digits identify a float exactly, so the times in the script can equal the
    // stepped times and the window edges are really tested.
    std::snprintf(text, sizeof text,
                  "Begin t\nCallback a 0\nWaitUntil %.9g\nCallback b 0\n"
                  "WaitUntil %.9g\nCallback a 0\nEnd\n",
                  double(kStep), double(kStep + kStep));
    Load(text);
    const QoMtx m = VfxThingTest_at(5.0f);
    const int32_t id = thing->Start(0, &m, -1, 0);
    EXPECT_EQ(id, 1);
    ASSERT_EQ(g_vfxFired.size(), 1u);
    EXPECT_FLOAT_EQ(g_vfxFired[0].x, 5.0f);
    EXPECT_EQ(Fired(), "a");
    thing->Step(kStep);
    EXPECT_EQ(Fired(), "b");
    thing->Step(kStep);
    EXPECT_EQ(Fired(), "a");
    EXPECT_TRUE(thing->IsActive(id));
    // Once the script has ended the instance is freed.
    for (int32_t i = 0; i < 5; ++i)
        thing->Step(kStep);
    EXPECT_EQ(thing->Find(id), nullptr);
    EXPECT_EQ(thing->LiveCount(), 0);
}

TEST_F(VfxThingTest, StartsFailWithoutADefinitionOrASlot) {
    Load("Begin t\nCallback a 0\nEnd\nBegin empty\nEnd\n");
    const QoMtx m = VfxThingTest_at(0.0f);
    EXPECT_EQ(thing->Start(1, &m, -1, 0), -1) << "no commands";
    EXPECT_EQ(thing->Start(7, &m, -1, 0), -1) << "out of range";
    EXPECT_EQ(thing->Start(-1, &m, -1, 0), -1);
    // Fills every slot. The ids run from 1 while the slots are counted from 0, hence i + 1.
    for (int32_t i = 0; i < kVfxInstanceSlots; ++i)
        ASSERT_EQ(thing->Start(0, &m, -1, 0), i + 1) << "serial ids from 1";
    EXPECT_EQ(thing->Start(0, &m, -1, 0), -1) << "the 129th";
    // Once disabled, even a start by a valid name fails. StopAllInstances answers -1 here, yet
    // none of the instances started above is live afterwards.
    thing->SetDisabled();
    EXPECT_EQ(thing->StartByName("t", &m), -1);
    EXPECT_EQ(thing->StopAllInstances(), -1);
    EXPECT_EQ(thing->LiveCount(), 0);
}

TEST_F(VfxThingTest, AHandleKeepsAnInstanceUntilItStopsBeingRefreshed) {
    // The script waits 5 s, which is 150 steps. The test takes only 12, so the instance can't be
    // freed because its script ended.
    Load("Begin t\nCallback a 0\nWait 5\nCallback b 0\nEnd\n");
    int32_t handle = -1;
    QoMtx m = VfxThingTest_at(1.0f);
    // With the handle at -1 the call starts an instance and writes its id to the handle. While
    // that instance lives, later calls return 1 and only refresh it.
    const int32_t id = thing->StartOrUpdate(&handle, 0, &m);
    ASSERT_EQ(handle, id);
    for (int32_t frame = 0; frame < 10; ++frame) {
        m.m[3][0] = float(frame);
        EXPECT_EQ(thing->StartOrUpdate(&handle, 0, &m), 1);
        thing->Step(kStep);
    }
    EXPECT_EQ(handle, id) << "kept alive";
    // Not refreshed any more: freed at the end of step that finds the count
    // at 2 (keep-alive 1).
    thing->Step(kStep);
    EXPECT_NE(thing->Find(id), nullptr);
    thing->Step(kStep);
    EXPECT_EQ(thing->Find(id), nullptr);
    // A handle to a freed instance isn't restarted by this call: it returns 0 and puts the handle
    // back to -1, the state from which the first call started one.
    EXPECT_EQ(thing->StartOrUpdate(&handle, 0, &m), 0);
    EXPECT_EQ(handle, -1);
}

TEST_F(VfxThingTest, AHeldInstanceWaitsInactiveOnceItsScriptEnds) {
    Load("Begin t\nCallback a 0\nEnd\n");
    const QoMtx m = VfxThingTest_at(0.0f);
    const int32_t id = thing->Start(0, &m, -1, 0);
    // Setting the matrix from outside is what makes the difference: an instance nobody holds is
    // freed once its script ends, as the first test shows, while this one stays findable but
    // inactive.
    ASSERT_EQ(thing->SetMatrix(id, &m), 1);  // held now, keep-alive 0
    for (int32_t i = 0; i < 10; ++i)
        thing->Step(kStep);
    ASSERT_NE(thing->Find(id), nullptr);
    EXPECT_FALSE(thing->IsActive(id));
    // Stop returns the instance it ended, and null when the id no longer names one.
    EXPECT_NE(thing->Stop(id), nullptr);
    EXPECT_EQ(thing->Find(id), nullptr);
    EXPECT_EQ(thing->Stop(id), nullptr);
}

TEST_F(VfxThingTest, ItsOwnNameMakesAnInstanceLoopFromTimeZero) {
    Load("Begin loop\nCallback a 0\nWaitUntil 0.1\nVFX loop 0\nEnd\n");
    const QoMtx m = VfxThingTest_at(0.0f);
    const int32_t id = thing->Start(0, &m, -1, 0);
    EXPECT_EQ(Fired(), "a");
    // Three steps of 1/30 s add up to 0.1 s, the time of the command that names its own
    // definition.
    for (int32_t i = 0; i < 3; ++i)
        thing->Step(kStep);  // reaches 0.1: restarts
    thing->Step(kStep);      // time 0 again: a fires
    EXPECT_EQ(Fired(), "a");
    EXPECT_EQ(thing->Find(id)->id, id) << "the same instance";
    // A count of 1 shows that the self-reference restarted the instance instead of starting a
    // child.
    EXPECT_EQ(thing->LiveCount(), 1);
}

TEST_F(VfxThingTest, StoppingAParentLeavesItsChildWhereItWas) {
    // The child starts at its command's offset under the parent, and plays
    // on at the same world place once the parent stops.
    Load(
        "Begin child\nCallback a 0\nWait 1\nCallback b 0\nEnd\n"
        "Begin parent\nMoveTo 2 0 0\nVFX child 0\nWait 5\nCallback b 0\nEnd\n");
    const QoMtx m = VfxThingTest_at(10.0f);
    // Definition 1 is the parent. Its child starts inside this same call, so its "a" is already
    // recorded: x is 10 from the matrix plus 2 from MoveTo.
    const int32_t parent = thing->Start(1, &m, -1, 0);
    ASSERT_EQ(g_vfxFired.size(), 1u);
    EXPECT_FLOAT_EQ(g_vfxFired[0].x, 12.0f) << "offset, then the parent's matrix";
    // Ids are serial, so the child started during the parent's Start has the next one.
    const int32_t child = parent + 1;
    ASSERT_NE(thing->Find(child), nullptr);
    EXPECT_EQ(thing->Find(child)->parent, parent);
    thing->Stop(parent);
    ASSERT_NE(thing->Find(child), nullptr);
    // The child is detached, so its own matrix must now include the parent's part. If only the
    // offset were left, x below would read 2 and not 12.
    EXPECT_EQ(thing->Find(child)->parent, -1);
    QoMtx at;
    ASSERT_TRUE(thing->GetMatrix(child, &at));
    EXPECT_FLOAT_EQ(at.m[3][0], 12.0f);
}

TEST_F(VfxThingTest, RenderPhasesDrawTheirPassesOfSpecials) {
    // A special whose parameters read as 0 draws in pass 0; the other in
    // pass 3.
    Load(
        "Begin s\nSpecial plain 9 0 0 1\n"
        "Special eased 9 0 0 1 1 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 3 0\nEnd\n");
    const QoMtx m = VfxThingTest_at(0.0f);
    ASSERT_GE(thing->Start(0, &m, -1, 0), 0);
    // Both specials are live throughout, so a count of 1 in phases 0 and 7 shows that each phase
    // draws just one of them.
    const struct {
        int32_t phase;
        int32_t draws;
    } cases[] = {{0, 1}, {9, 0}, {6, 0}, {7, 1}, {10, 0}, {1, 0}, {8, 0}};
    for (const auto& c : cases) {
        QoFadedDraws = {};
        thing->Render(c.phase, nullptr);
        EXPECT_EQ(QoFadedDraws.calls, c.draws) << c.phase;
    }
    QoFadedDraws = {};
    // Draws the pass directly, without going through a render phase.
    thing->DrawPass3();
    EXPECT_EQ(QoFadedDraws.calls, 1);
}

// The placed VFX and the level events, with the level's file on disk.
struct VfxPlacementTest : VfxThingTest {
    void SetUp() override {
        VfxThingTest::SetUp();
        mk("levels");
        mk("levels/one");
        // The block at x 50 stands outside Begin_inst and must not become a placement. "GLOW"
        // checks that names match whatever their case, and "missing" names no definition. The last
        // four Matrix numbers are the translation row, so a sits at z 10.
        put("levels/one/VFX_Placed.cfg",
            "; placed\nVFX glow\nMatrix 1 0 0 0 0 1 0 0 0 0 1 0 50 0 0 1\n"
            "Begin_inst a\nVFX GLOW\nMatrix 1 0 0 0 0 1 0 0 0 0 1 0 0 0 10 1\nEnd_inst\n"
            "Begin_inst b\nVFX missing\nEnd_inst\nEnd_inst\n");
        Load("Begin glow\nCallback a 0\nWait 0.5\nCallback b 0\nEnd\n");
    }
    // The mask has every channel bit set, so the payload, the manager's address, is what separates
    // one level's event from another's.
    int Send(int32_t id, ThingManager* manager, const char* folder = nullptr) {
        FrameworkLevelEventData d{};
        d.eventId = id;
        d.channelMask = 0xFFFFFFFFu;
        d.managerId = -1;
        d.payload = reinterpret_cast<uintptr_t>(manager);
        d.levelFolder = folder;
        return thing->OnLevelEvent(id, &d);
    }
    // Looks the group up by id on each call, so it never hands back a pointer kept from before the
    // group was freed.
    VfxPlacementGroup* Group() {
        return VfxPlacementGroup::FindById(&thing->buffer->groups, thing->placementGroupId);
    }
    // Puts the activation point at (0, 0, z).
    void CameraAt(float z) {
        QoMtxSetIdentity(&thing->buffer->camera);
        thing->buffer->camera.m[3][2] = z;
    }
};

TEST_F(VfxPlacementTest, LevelEventsReadStartStopAndFreeTheGroup) {
    ThingManager other{"other", kThingManagerLevel};
    // The folder's case and slashes differ from those on disk, and the file must still be found.
    EXPECT_EQ(Send(kFrameworkEventLevelLoaded, &other, "LEVELS\\ONE"), 1);
    EXPECT_EQ(thing->placementGroupId, -1) << "another manager's event";
    EXPECT_EQ(Send(kFrameworkEventLevelLoaded, &level, "LEVELS\\ONE"), 1);
    ASSERT_EQ(thing->placementGroupId, 0);
    VfxPlacementGroup* g = Group();
    ASSERT_NE(g, nullptr);
    // Lines outside a block and an unmatched End_inst add nothing.
    ASSERT_EQ(g->placements.GetCount(), 2);
    EXPECT_EQ(g->placements.Head()->def, 0);
    EXPECT_FLOAT_EQ(g->placements.Head()->matrix.m[3][2], 10.0f);
    // An unresolved name keeps its placement in the group, with definition -1.
    EXPECT_EQ(g->placements.Tail()->def, -1);

    EXPECT_EQ(Send(kFrameworkEventEnterLevel, &level), 1);
    EXPECT_EQ(g->active, 1);
    const int32_t playing = g->placements.Head()->instance;
    EXPECT_GE(playing, 0);
    EXPECT_EQ(g->placements.Tail()->instance, -1) << "an unresolved name never plays";
    EXPECT_EQ(Send(kFrameworkEventExitLevel, &level), 1);
    EXPECT_EQ(g->active, 0);
    EXPECT_EQ(thing->Find(playing), nullptr);
    EXPECT_EQ(Send(kFrameworkEventLevelFreed, &level), 1);
    EXPECT_EQ(thing->placementGroupId, -1);
    EXPECT_EQ(thing->buffer->groups.GetCount(), 0);
}

TEST_F(VfxPlacementTest, APlacementPlaysOnlyStrictlyWithinRange) {
    Send(kFrameworkEventLevelLoaded, &level, "LEVELS\\ONE");
    VfxPlacementGroup* g = Group();
    ASSERT_NE(g, nullptr);
    // Activated by hand, so that no event starts anything before the camera is placed.
    g->active = 1;
    VfxPlacement* p = g->placements.Head();
    const struct {
        float z;
        bool plays;
    } cases[] = {{10.0f, true}, {40.0f, false}, {-20.0f, false}, {-19.9f, true}};
    for (const auto& c : cases) {
        CameraAt(c.z);
        g->UpdateProximity(&thing->buffer->camera);
        EXPECT_EQ(p->instance >= 0, c.plays) << c.z;
    }
    // The counts cover only the last of the four passes: both placements were looked at and both
    // were in range, though one has no definition to play.
    EXPECT_EQ(g->visited, 2);
    EXPECT_EQ(g->inRange, 2);
    // Away and back: a new instance from time 0.
    const int32_t first = p->instance;
    // At z 100 the camera is 90 away, so the step stops the instance. Fired() below then drops old
    // entries, leaving only what the restart fires.
    CameraAt(100.0f);
    thing->Step(kStep);
    CameraAt(10.0f);
    Fired();
    thing->Step(kStep);
    EXPECT_NE(p->instance, first);
    EXPECT_EQ(Fired(), "a");
}

TEST_F(VfxPlacementTest, GroupIdsAreTheSmallestFreeAndASavedGroupReadsBack) {
    EXPECT_EQ(thing->NewPlacementGroup("LEVELS\\ONE\\VFX_Placed.cfg"), 0);
    // A file that can't be found still yields a group with an id of its own.
    EXPECT_EQ(thing->NewPlacementGroup("no\\such.cfg"), 1) << "an empty group";
    VfxPlacementGroup* zero = VfxPlacementGroup::FindById(&thing->buffer->groups, 0);
    ASSERT_NE(zero, nullptr);
    std::strcpy(zero->fileName, "saved.cfg");
    ASSERT_EQ(zero->Save(), 1);
    // rfind with position 0 can match only at the start, so this checks the beginning of the file
    // and leaves the rest open.
    EXPECT_EQ(slurp("saved.cfg")
                  .rfind("; VFX placement file\r\n; ----------------\r\n\r\n"
                         "BEGIN_INST\r\n\tVFX\tglow\r\n\tMatrix\t\t1.00 ",
                         0),
              0u);
    thing->FreePlacementGroup(zero);
    // Id 1 is still taken, so getting 0 shows that the gap is reused. From here on the old pointer
    // is dead and the group is looked up afresh.
    EXPECT_EQ(thing->NewPlacementGroup("saved.cfg"), 0);
    VfxPlacementGroup* back = VfxPlacementGroup::FindById(&thing->buffer->groups, 0);
    ASSERT_EQ(back->placements.GetCount(), 1) << "the unresolved placement is not written";
    EXPECT_EQ(back->placements.Head()->def, 0);
    EXPECT_FLOAT_EQ(back->placements.Head()->matrix.m[3][2], 10.0f);
    float d2 = 0.0f;
    const QoVec at = {0.0f, 0.0f, 7.0f};
    EXPECT_EQ(back->FindNearest(&at, &d2), back->placements.Head());
    // The distance comes back squared: from z 7 to z 10 is 3, giving 9.
    EXPECT_FLOAT_EQ(d2, 9.0f);
    VfxPlacementGroup* empty = VfxPlacementGroup::FindById(&thing->buffer->groups, 1);
    EXPECT_EQ(empty->FindNearest(&at, &d2), nullptr);
    // With no placement to find, the distance output is still written, with a large value.
    EXPECT_FLOAT_EQ(d2, 1e8f);
}

}  // namespace
