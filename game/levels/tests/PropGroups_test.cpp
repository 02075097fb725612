/*
 * Runs GoogleTest cases over the GameAnimSet and GameAnimSys functions: building sets of specials,
 * playing, stopping, snapping, copying and drawing them, and saving their states. The base fixture
 * builds a scene of four specials, installs one memory pool globally and makes the system; its
 * teardown undoes this in reverse. Tests move time by calling Frame, which advances the specials'
 * tracks and then updates the system, so the set states checked follow from the times just
 * reached. The test clip puts frame n at x = n - 1, so a position can be checked against a time. A
 * derived fixture adds a world and two level records for the saved states.
 */
#include "game/levels/PropGroups.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/LevelProp.h"
#include "game/gizmos/tests/PropClip.h"
#include "game/progress/LevelProgressRecords.h"
#include "physics/dynamics/rigidbody.h"

namespace {

// Has to hold what every test allocates, yet stay below what the failed-add test asks for. That
// test derives its request from this constant, twice 262144 bytes, so changing the size here keeps
// it failing as intended.
constexpr uint32_t kGroupsPoolBytes = 256 * 1024;

// A scene whose specials are the given names, each placing an instance.
struct SpecialScene {
    std::vector<std::string> names;
    // Each entry points at the text of its name and at its instance, so neither vector may change
    // size after the constructor. The scene points at the entries and at `info` in turn, so a
    // copied SpecialScene would keep pointing into the original.
    std::vector<QoSceneSpecialEntry> entries;
    std::vector<QoSceneInstance> instances;
    QoSceneInstanceInfo info = {0, nullptr, 0};
    QoScene scene = {};

    explicit SpecialScene(std::vector<std::string> n) : names(std::move(n)) {
        // Sized before the loop because the loop stores &instances[i]; growing the vector one
        // element at a time could move the earlier instances and leave their entries dangling.
        instances.resize(names.size());
        for (size_t i = 0; i < names.size(); ++i) {
            QoMtxSetIdentity(&instances[i].matrix);
            instances[i].baseMatrix = instances[i].matrix;
            entries.push_back({nullptr, names[i].c_str(), &instances[i]});
        }
        // Taken after the last push_back, since any push may move the entries' storage.
        scene.specials = entries.data();
        scene.specialCount = int32_t(entries.size());
        scene.instanceInfo = &info;
    }
};

struct PropGroupsTest : ::testing::Test {
    void* region = nullptr;
    MemoryManager pool{"Game"};
    // The order fixes the instance index: door is instances[0], which
    // MovingSetsMarkTheirInstancesDynamic reads directly.
    SpecialScene level{{"door", "lift", "gate", "bridge"}};
    std::deque<std::vector<uint8_t>> clips;  // before the specials that play them
    // Owned by the fixture: WithBody fills it and TearDown deletes what it holds.
    std::vector<RigidBody*> bodies;
    // Specials are bound to the address of a carrier, and a deque leaves its existing elements in
    // place when one is added at the end.
    std::deque<EntityObject> carriers;
    ZuboSpecialList specials;
    GameAnimSys* sys = nullptr;

    // A failed ASSERT here ends SetUp and skips the test body, but GoogleTest still calls
    // TearDown. `sys` is then null, which delete accepts, and `region` holds whatever malloc gave,
    // which free accepts.
    void SetUp() override {
        region = std::malloc(kGroupsPoolBytes + 16);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(region);
        ASSERT_TRUE(pool.CarveRegion(&cursor, nullptr, kGroupsPoolBytes));
        pool.Init();
        // The same pool serves as the game pool and as the source of list nodes. Both are in place
        // before the system is made and are cleared only after it has been deleted.
        Game_Pool = &pool;
        CMListBase::SetDefaultNodePool(&pool);
        sys = new GameAnimSys(&specials);
        ASSERT_NE(sys, nullptr);
    }
    void TearDown() override {
        // The system goes first, while the pool and the specials list it was given still exist;
        // the region the pool was carved from is freed last.
        delete sys;
        for (RigidBody* b : bodies)
            delete b;
        CMListBase::SetDefaultNodePool(nullptr);
        Game_Pool = nullptr;
        std::free(region);
    }

    // An animated special of the level scene with a clip of `clip` frames
    // that moves 1 along x per frame.
    ZuboSpecial* Animated(const char* name, float clip = 120.0f) {
        ZuboSpecial* s = Gizmos_MakeSpecialObject(&specials, &level.scene, name, nullptr, nullptr);
        // The deque keeps earlier clips where they are, and as members are destroyed in reverse
        // order of declaration, the clips outlive `specials`.
        clips.push_back(PropClip_Make(int32_t(clip)));
        const QoSceneTrack record = PropClip_Record();
        s->SetOwnAnimation(&record, clips.back().data());
        return s;
    }
    // The special's scene object becomes one carrying a body, frozen unless
    // awake.
    void WithBody(ZuboSpecial* s, bool awake) {
        auto* body = new RigidBody(new PholmDynamics, nullptr);
        if (!awake)
            body->stateFlags |= kPholmBodyKinematic;
        bodies.push_back(body);
        EntityObject& carrier = carriers.emplace_back();
        // The carrier gets the special's handle before Bind, so the special keeps naming the same
        // scene entry when its scene object changes.
        carrier.special = *s->GetHandle();
        carrier.entity = body;
        s->Bind(&carrier);
    }
    ZuboSpecial* Static(const char* name) {
        return Gizmos_MakeSpecialObject(&specials, &level.scene, name, nullptr, nullptr);
    }
    // The specials' own animations advance, then the system's update.
    void Frame(float frames = 1.0f) {
        // A frame is 1/60 of a second, so a track at rate -2 goes from 10 to 8 in one call. The
        // specials must advance first, because the system works out the set states from the times
        // they have reached; the other way round, each state would lag a frame behind.
        for (ZuboSpecial* s = specials.Head(); s; s = s->Next())
            s->UpdateAnim(frames / 60.0f);
        GameAnimSys_Update(sys);
    }
    bool InActive(GameAnimSet* set) { return sys->active.Contains(set); }
    bool InFinished(GameAnimSet* set) { return sys->finished.Contains(set); }
};

// Times are held to the clip's frames, which count from 1: asked for 0 to 500 on a clip of 120
// frames, the member gets 1 to 120, and the set's own range follows from it.
TEST_F(PropGroupsTest, AddingClampsTimesToTheClipAndRefusesWhatCannotBeAdded) {
    GameAnimSet* set = GameAnimSys_CreateSet(sys, 0);
    ASSERT_NE(set, nullptr);
    ZuboSpecial* door = Animated("door", 120.0f);
    GameAnimObj* m = GameAnimSet_AddObject(set, door, nullptr, 0.0f, 500.0f, 1, 1);
    ASSERT_NE(m, nullptr);
    EXPECT_FLOAT_EQ(m->start, 1.0f);
    EXPECT_FLOAT_EQ(m->end, 120.0f);
    EXPECT_EQ(set->animatedCount, 1);
    EXPECT_FLOAT_EQ(GameAnimSet_GetStartTime(set), 1.0f);
    EXPECT_FLOAT_EQ(GameAnimSet_GetEndTime(set), 120.0f);

    // A static special keeps times 0 and is not counted as animated.
    GameAnimObj* s = GameAnimSet_AddObject(set, Static("gate"), nullptr, 5.0f, 9.0f, 0, 1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(set->head, s);  // not at tail: at the head
    EXPECT_FLOAT_EQ(s->end, 0.0f);
    EXPECT_EQ(set->objectCount, 2);
    EXPECT_EQ(set->animatedCount, 1);

    // By handle through the system's specials; unknown handles add nothing.
    const QoHSpecial liftHandle = *Animated("lift")->GetHandle();
    EXPECT_NE(GameAnimSet_AddObject(set, nullptr, &liftHandle, 1, 2, 1, 1), nullptr);
    // Names the right scene but no special in it, so the search through the system's specials
    // finds nothing.
    const QoHSpecial unknown = {&level.scene, nullptr, nullptr};
    EXPECT_EQ(GameAnimSet_AddObject(set, nullptr, &unknown, 1, 2, 1, 1), nullptr);
    EXPECT_EQ(GameAnimSet_AddObject(set, nullptr, nullptr, 1, 2, 1, 1), nullptr);
    EXPECT_EQ(GameAnimSet_AddObject(nullptr, door, nullptr, 1, 2, 1, 1), nullptr);
    // Of the six adds so far door, gate and lift went in; the three refused ones must leave the
    // count alone.
    EXPECT_EQ(set->objectCount, 3);

    // A set holds at most 255 members.
    while (set->objectCount < kGameAnimSetMembersMax)
        ASSERT_NE(GameAnimSet_AddObject(set, door, nullptr, 1, 2, 1, 0), nullptr);
    EXPECT_EQ(GameAnimSet_AddObject(set, door, nullptr, 1, 2, 1, 0), nullptr);
    EXPECT_EQ(set->objectCount, 255);
}

// Such a clip has no frame to clamp to, so both times fall to 0 instead of forming a range like 1
// to 0 that would pass for a backward one. The member itself is still added.
TEST_F(PropGroupsTest, AClipShorterThanItsFirstFrameGivesNoRange) {
    GameAnimSet* set = GameAnimSys_CreateSet(sys, 0);
    for (const float clip : {0.5f, 0.0f}) {
        ZuboSpecial* door = Animated("door", clip);
        GameAnimObj* m = GameAnimSet_AddObject(set, door, nullptr, 0.25f, 3.0f, 1, 1);
        ASSERT_NE(m, nullptr) << clip;
        EXPECT_FLOAT_EQ(m->start, 0.0f) << clip;
        EXPECT_FLOAT_EQ(m->end, 0.0f) << clip;
    }
}

// CreateAndAddObject reuses a special that already exists under the name and makes one otherwise.
// When the add then fails it may delete only a special it made itself: door also belongs to set
// `a` and must stay, lift must go.
TEST_F(PropGroupsTest, AFailedAddKeepsTheSpecialAnotherSetShares) {
    GameAnimSet* a = GameAnimSys_CreateSet(sys, 0);
    GameAnimObj* door = GameAnimSet_CreateAndAddObject(a, &level.scene, "door", 1, 10, 1, nullptr,
                                                       nullptr, nullptr, 1);
    ASSERT_NE(door, nullptr);
    const int32_t listed = specials.Count();
    // The pool has no room for this set's extra blocks: every add fails.
    GameAnimSet* b = GameAnimSys_CreateSet(sys, int32_t(kGroupsPoolBytes) * 2);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(GameAnimSet_CreateAndAddObject(b, &level.scene, "door", 1, 10, 1, nullptr, nullptr,
                                             nullptr, 1),
              nullptr);
    EXPECT_EQ(specials.Count(), listed);
    EXPECT_EQ(specials.FindByName("door"), door->special);
    EXPECT_EQ(GameAnimSet_FindByName(a, "door"), door->special);
    // A special made for the failed add goes again.
    EXPECT_EQ(GameAnimSet_CreateAndAddObject(b, &level.scene, "lift", 1, 10, 1, nullptr, nullptr,
                                             nullptr, 1),
              nullptr);
    EXPECT_EQ(specials.Count(), listed);
    EXPECT_EQ(specials.FindByName("lift"), nullptr);
    EXPECT_EQ(b->objectCount, 0);
}

// Appending goes by the list's tail, so each deletion has to keep that right. Deleting lift, the
// last, moves the tail back to door, and gate follows door. Deleting both leaves head and tail
// null, and bridge then starts the list afresh.
TEST_F(PropGroupsTest, TheSpecialListAppendsAfterItsLastWhateverWasDeleted) {
    ZuboSpecial* door = Static("door");
    ZuboSpecial* lift = Static("lift");
    specials.Delete(lift);
    ZuboSpecial* gate = Static("gate");
    EXPECT_EQ(specials.Head(), door);
    EXPECT_EQ(door->Next(), gate);
    EXPECT_EQ(specials.specials.Tail(), gate);
    specials.Delete(door);
    specials.Delete(gate);
    EXPECT_EQ(specials.Head(), nullptr);
    EXPECT_EQ(specials.specials.Tail(), nullptr);
    ZuboSpecial* bridge = Static("bridge");
    ZuboSpecial* again = Static("door");
    EXPECT_EQ(specials.Head(), bridge);
    EXPECT_EQ(bridge->Next(), again);
    EXPECT_EQ(specials.specials.Tail(), again);
    EXPECT_EQ(specials.Count(), 2);
}

TEST_F(PropGroupsTest, ExtraBlocksAreZeroedAndFindByNameIgnoresCase) {
    // The second argument is the size of the extra block a member gets. With 3 asked for, the
    // checks below want a 16-byte aligned address whose first 8 bytes are zero.
    GameAnimSet* set = GameAnimSys_CreateSet(sys, 3);
    GameAnimObj* m = GameAnimSet_AddObject(set, Animated("door"), nullptr, 1, 10, 1, 1);
    ASSERT_NE(m->extra, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(m->extra) % 16, 0u);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(static_cast<uint8_t*>(m->extra)[i], 0);
    EXPECT_EQ(GameAnimSet_FindByName(set, "DOOR"), m->special);
    EXPECT_EQ(GameAnimSet_FindByName(set, "lift"), nullptr);
    // Deleting a set must also take it out of the system's `all` list, or later walks over that
    // list would meet freed memory.
    EXPECT_EQ(GameAnimSet_Delete(set), 1);
    EXPECT_EQ(sys->all.GetCount(), 0);
    EXPECT_EQ(GameAnimSet_Delete(nullptr), 0);
}

// A start above the end makes a member run backwards. Play's positive speed means towards the end,
// so it becomes rate -2 here and the time goes 10, 8, 6, 4. The state is told in terms of start
// and end, not of rising time, hence kGameAnimToEnd while the time falls.
TEST_F(PropGroupsTest, ABackwardMemberRunsDownAndTheSetReportsMovingTowardsItsEnd) {
    GameAnimSet* set = GameAnimSys_CreateSet(sys, 0);
    GameAnimObj* m = GameAnimSet_AddObject(set, Animated("door"), nullptr, 10.0f, 4.0f, 1, 1);
    GameAnimSet_SnapToStart(set);
    EXPECT_EQ(set->progressState, kGameAnimAtStart);
    ASSERT_EQ(GameAnimSet_Play(set, 2.0f, 1), 1);
    EXPECT_TRUE(InActive(set));
    QoSceneTrack* a = m->special->GetAnimInstance();
    EXPECT_FLOAT_EQ(a->rate, -2.0f);
    EXPECT_TRUE(a->flags & kQoTrackPlaying);
    Frame();
    EXPECT_FLOAT_EQ(a->time, 8.0f);
    EXPECT_EQ(set->progressState, kGameAnimToEnd);
    EXPECT_TRUE(set->flags & kGameAnimSetMoving);
    Frame();
    Frame();  // 4: at the end, stops
    EXPECT_FLOAT_EQ(a->time, 4.0f);
    EXPECT_FALSE(a->flags & kQoTrackPlaying);
    EXPECT_EQ(set->progressState, kGameAnimAtEnd);
    // The special's pose follows its time (frame 4: 3 along x).
    QoVec at;
    m->special->GetScenePosition(&at);
    EXPECT_FLOAT_EQ(at.x, 3.0f);
}

// The sign of the speed picks the end to run to, and a set already resting there is not started.
// Play returns 1 in these cases too, so its result does not tell whether anything moves;
// membership of `active` and the track's playing flag do.
TEST_F(PropGroupsTest, PlayDoesNothingTowardsTheEndItRestsAt) {
    struct Case {
        const char* what;
        int snapToEnd;
        float speed;
        bool animated;
        bool plays;
    };
    const Case cases[] = {
        {"at end, forwards", 1, 1.0f, true, false},  {"at start, backwards", 0, -1.0f, true, false},
        {"at start, forwards", 0, 1.0f, true, true}, {"at end, backwards", 1, -1.0f, true, true},
        {"nothing animated", 0, 1.0f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameAnimSet* set = GameAnimSys_CreateSet(sys, 0);
        ZuboSpecial* s = c.animated ? Animated("door") : Static("gate");
        GameAnimSet_AddObject(set, s, nullptr, 1.0f, 20.0f, 1, 1);
        c.snapToEnd ? GameAnimSet_SnapToEnd(set) : GameAnimSet_SnapToStart(set);
        EXPECT_EQ(GameAnimSet_Play(set, c.speed, 0), 1);
        EXPECT_EQ(InActive(set), c.plays);
        if (c.animated) {
            EXPECT_EQ((s->GetAnimInstance()->flags & kQoTrackPlaying) != 0, c.plays);
        }
        GameAnimSet_Delete(set);
    }
}

// The overshoot past one end is carried over to the other instead of being dropped, which keeps
// the pace even across the wrap.
TEST_F(PropGroupsTest, ALoopingMemberWrapsAndKeepsTheSetActive) {
    GameAnimSet* set = GameAnimSys_CreateSet(sys, 0);
    // The range starts after frame 1: below it the clip itself stops.
    GameAnimObj* m = GameAnimSet_AddObject(set, Animated("lift"), nullptr, 3.0f, 10.0f, 1, 1);
    GameAnimSet_SetLooping(set, 1);
    GameAnimSet_Play(set, 3.0f, 1);
    QoSceneTrack* a = m->special->GetAnimInstance();
    Frame();  // 6
    Frame();  // 9
    Frame();  // 12 -> 3 + 2
    EXPECT_FLOAT_EQ(a->time, 5.0f);
    EXPECT_TRUE(InActive(set));
    EXPECT_EQ(set->progressState, kGameAnimToEnd);
    // Looping backwards wraps past the start to the end side.
    GameAnimSet_SetSpeed(set, -3.0f);
    // The speed changed sign while the set was playing, so the state turns with it at this update
    // and no second Play is needed.
    Frame();  // 2 -> 10 - (3 - 2)
    EXPECT_FLOAT_EQ(a->time, 9.0f);
    EXPECT_EQ(set->progressState, kGameAnimToStart);
    // Members that all loop are never at rest.
    EXPECT_EQ(GameAnimSet_IsAtRest(set), 0);
}

// The finish shows for a single update. When the last track stops, the set moves from `active` to
// `finished` and carries kGameAnimSetJustFinished; the next update clears the flags and takes it
// out of `finished`, while the progress state stays. Code that waits for the flag has to look
// after each update.
TEST_F(PropGroupsTest, TheUpdateAfterAStopReportsJustFinishedOnce) {
    GameAnimSet* set = GameAnimSys_CreateSet(sys, 0);
    GameAnimSet_AddObject(set, Animated("door"), nullptr, 1.0f, 3.0f, 1, 1);
    GameAnimSet_Play(set, 1.0f, 1);
    Frame();  // 2, moving
    EXPECT_TRUE(set->flags & kGameAnimSetMoving);
    Frame();  // 3, stops at its end
    EXPECT_TRUE(set->flags & kGameAnimSetJustFinished);
    EXPECT_EQ(set->progressState, kGameAnimAtEnd);
    EXPECT_FALSE(InActive(set));
    EXPECT_TRUE(InFinished(set));
    Frame();
    EXPECT_FALSE(set->flags & (kGameAnimSetJustFinished | kGameAnimSetFinished));
    EXPECT_FALSE(InFinished(set));
    EXPECT_EQ(set->progressState, kGameAnimAtEnd);
}

TEST_F(PropGroupsTest, StopFinishesAMovingSetAndResetReturnsItToItsStart) {
    GameAnimSet* set = GameAnimSys_CreateSet(sys, 0);
    GameAnimObj* m = GameAnimSet_AddObject(set, Animated("door"), nullptr, 1.0f, 30.0f, 1, 1);
    GameAnimSet_Stop(set);  // at rest: nothing happens
    EXPECT_FALSE(InFinished(set));
    GameAnimSet_Play(set, 2.0f, 1);
    Frame();
    ASSERT_EQ(set->progressState, kGameAnimToEnd);
    EXPECT_EQ(GameAnimSet_Stop(set), 1);
    EXPECT_TRUE(InFinished(set));
    EXPECT_FALSE(InActive(set));
    EXPECT_FALSE(m->special->GetAnimInstance()->flags & kQoTrackPlaying);
    // One frame at rate 2 took the time from 1 to 3, and progress is measured over the member's
    // range: (3 - 1) / (30 - 1).
    EXPECT_FLOAT_EQ(GameAnimSet_GetProgress(set), 2.0f / 29.0f);

    // Given a value by hand so that Reset has something to clear; the speed of 2 left by Play goes
    // back to 1 in the same way.
    set->stopTime = 7.0f;
    EXPECT_EQ(GameAnimSet_Reset(set), 1);
    EXPECT_FLOAT_EQ(GameAnimSet_GetTime(set), 1.0f);
    EXPECT_FLOAT_EQ(GameAnimSet_GetSpeed(set), 1.0f);
    EXPECT_FLOAT_EQ(set->stopTime, 0.0f);
    EXPECT_EQ(set->progressState, kGameAnimAtStart);
    EXPECT_EQ(GameAnimSet_IsAtRest(set), 1);
}

// PlayTo picks the speed per member: the third argument for one that has to run towards its own
// end, the fourth for one that runs towards its start. The same target can therefore send two
// members off at different speeds, as the second half shows.
TEST_F(PropGroupsTest, PlayToStopsEveryMemberAtTheTargetInEitherDirection) {
    GameAnimSet* set = GameAnimSys_CreateSet(sys, 0);
    GameAnimObj* up = GameAnimSet_AddObject(set, Animated("door"), nullptr, 1.0f, 50.0f, 1, 1);
    GameAnimObj* down = GameAnimSet_AddObject(set, Animated("lift"), nullptr, 50.0f, 1.0f, 1, 1);
    QoSceneTrack* a = up->special->GetAnimInstance();
    QoSceneTrack* b = down->special->GetAnimInstance();
    up->special->SetAnimTime(10.0f);
    down->special->SetAnimTime(40.0f);
    // Both run towards their ends: at the speed towards the end.
    GameAnimSet_PlayTo(set, 20.0f, 3.0f, 2.0f);
    EXPECT_FLOAT_EQ(a->rate, 3.0f);   // runs up to 20
    EXPECT_FLOAT_EQ(b->rate, -3.0f);  // runs down to 20
    EXPECT_TRUE(InActive(set));
    Frame();  // 13 and 37: the member running down is not stopped at once
    EXPECT_FLOAT_EQ(b->time, 37.0f);
    EXPECT_TRUE(b->flags & kQoTrackPlaying);
    // With the frame above this makes 13. `up` needs 4 to get from 10 to 20 at rate 3 and is held
    // at 20 instead of reaching 22; `down` needs 7 to get from 40 to 20.
    for (int i = 0; i < 12; ++i)
        Frame();
    EXPECT_FLOAT_EQ(a->time, 20.0f);
    EXPECT_FLOAT_EQ(b->time, 20.0f);
    EXPECT_FALSE(a->flags & kQoTrackPlaying);
    EXPECT_FALSE(b->flags & kQoTrackPlaying);
    EXPECT_FALSE(InActive(set));
    // Both members rest at 20, which is neither end of a range between 1 and 50.
    EXPECT_EQ(set->progressState, kGameAnimBetween);

    // Down to 5: towards the start of one, the end of the other.
    GameAnimSet_PlayTo(set, 5.0f, 3.0f, 2.0f);
    EXPECT_FLOAT_EQ(a->rate, -2.0f);
    EXPECT_FLOAT_EQ(b->rate, -3.0f);
    // From 20 to 5 takes `up` 8 frames at rate 2 and `down` 5 at rate 3, so ten are enough.
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_FLOAT_EQ(a->time, 5.0f);
    EXPECT_FLOAT_EQ(b->time, 5.0f);
}

// A member with kGameAnimObjWhileShown counts for the progress only while it is visible. At time
// 10 of 1 to 30 the two give kGameAnimBetween; once hidden, no member is left to count and the
// state becomes kGameAnimAtEnd, as it does for a set without animated members.
TEST_F(PropGroupsTest, HiddenWhileShownMembersLeaveTheProgressRules) {
    GameAnimSet* set = GameAnimSys_CreateSet(sys, 0);
    for (const char* name : {"door", "lift"}) {
        GameAnimObj* m = GameAnimSet_AddObject(set, Animated(name), nullptr, 1, 30, 1, 1);
        m->flags = kGameAnimObjWhileShown;
        m->special->SetAnimTime(10.0f);
    }
    GameAnimSet_SetVisible(set, 1);
    // 2 means that all members are visible, 0 that none is.
    EXPECT_EQ(GameAnimSet_GetVisibleState(set), 2);
    GameAnimSet_UpdateProgress(set);
    EXPECT_EQ(set->progressState, kGameAnimBetween);
    GameAnimSet_SetVisible(set, 0);
    EXPECT_EQ(GameAnimSet_GetVisibleState(set), 0);
    GameAnimSet_UpdateProgress(set);
    EXPECT_EQ(set->progressState, kGameAnimAtEnd);
}

// The mark sits on the scene instance and lasts only while the set moves: it is there at frame 2
// and gone after the update in which the track stops at frame 3.
TEST_F(PropGroupsTest, MovingSetsMarkTheirInstancesDynamic) {
    GameAnimSet* set = GameAnimSys_CreateSet(sys, 0);
    GameAnimObj* m = GameAnimSet_AddObject(set, Animated("door"), nullptr, 1, 3, 1, 1);
    EXPECT_EQ(m->sceneFlag, 0);
    GameAnimSet_Play(set, 1.0f, 1);
    Frame();
    EXPECT_EQ(m->special->IsDynamic(), 1);
    EXPECT_TRUE(level.instances[0].flags & kZuboInstanceDynamic);
    Frame();  // stops
    EXPECT_EQ(m->special->IsDynamic(), 0);
}

// The snap time is shared, but each member clamps it to its own range, whichever way that runs.
// Time 0 puts `up` at its start 10 and `down` at its end 30; time 100 puts them at 20 and 40,
// again at opposite ends. No case brings both to the same end, so the state is kGameAnimBetween
// throughout.
TEST_F(PropGroupsTest, SnapsKeepEachMemberInItsOwnRange) {
    GameAnimSet* set = GameAnimSys_CreateSet(sys, 0);
    GameAnimObj* up = GameAnimSet_AddObject(set, Animated("door"), nullptr, 10, 20, 1, 1);
    GameAnimObj* down = GameAnimSet_AddObject(set, Animated("lift"), nullptr, 40, 30, 1, 1);
    struct Case {
        float t;
        float up;
        float down;
        int32_t state;
    };
    const Case cases[] = {
        {0.0f, 10.0f, 30.0f, kGameAnimBetween},  // before one, past the other
        {15.0f, 15.0f, 30.0f, kGameAnimBetween},
        {35.0f, 20.0f, 35.0f, kGameAnimBetween},
        {100.0f, 20.0f, 40.0f, kGameAnimBetween},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        GameAnimSet_SnapToTime(set, c.t);
        EXPECT_FLOAT_EQ(up->special->GetAnimInstance()->time, c.up);
        EXPECT_FLOAT_EQ(down->special->GetAnimInstance()->time, c.down);
        EXPECT_EQ(set->progressState, c.state);
    }
    // A fraction runs from each member's start to its end: 10 + 0.5 * 10 = 15 and 40 - 0.5 * 10 =
    // 35. Values outside 0 to 1 are clamped, so 2 lands on the end and -1 on the start.
    GameAnimSet_SnapToFraction(set, 0.5f);
    EXPECT_FLOAT_EQ(up->special->GetAnimInstance()->time, 15.0f);
    EXPECT_FLOAT_EQ(down->special->GetAnimInstance()->time, 35.0f);
    GameAnimSet_SnapToFraction(set, 2.0f);
    EXPECT_FLOAT_EQ(down->special->GetAnimInstance()->time, 30.0f);
    GameAnimObj_SnapToFraction(up, -1.0f);
    EXPECT_FLOAT_EQ(GameAnimObj_GetProgress(up), 0.0f);
    GameAnimSet_SnapToEnd(set);
    EXPECT_EQ(set->progressState, kGameAnimAtEnd);
    // Standing at the end does not count as at rest; the same call gives 1 after Reset has put a
    // set at its start.
    EXPECT_EQ(GameAnimSet_IsAtRest(set), 0);
}

// ScaleSpeed multiplies the scale the special already has, and a scale still at 0 counts as 1, or
// the first call would give 0 * 2 = 0. The speed read back includes the scale: 1.5 * 2 = 3.
// Scaling by 0.5 then brings the scale to 1, so Play's 2 reads back as 2.
TEST_F(PropGroupsTest, SpeedScaleOfZeroStandsForOne) {
    GameAnimSet* set = GameAnimSys_CreateSet(sys, 0);
    GameAnimObj* m = GameAnimSet_AddObject(set, Animated("door"), nullptr, 1, 30, 1, 1);
    GameAnimSet_ScaleSpeed(set, 2.0f);
    EXPECT_FLOAT_EQ(m->special->speedScale, 2.0f);
    GameAnimSet_SetSpeed(set, 1.5f);
    EXPECT_FLOAT_EQ(GameAnimSet_GetSpeed(set), 3.0f);
    GameAnimSet_ScaleSpeed(set, 0.5f);
    GameAnimSet_Play(set, 2.0f, 1);
    EXPECT_FLOAT_EQ(GameAnimSet_GetSpeed(set), 2.0f);
    EXPECT_EQ(GameAnimSet_IsPlaying(set), 1);
    EXPECT_EQ(GameAnimSet_IsAtRest(set), 0);
}

TEST_F(PropGroupsTest, CentreAndBoundsCountOnlyTheMembersAsked) {
    GameAnimSet* set = GameAnimSys_CreateSet(sys, 0);
    GameAnimSet_AddObject(set, Animated("door"), nullptr, 1, 11, 1, 1);  // x 0 .. 10
    ZuboSpecial* gate = Static("gate");
    gate->SetPosition(QoVec{4.0f, 2.0f, 0.0f});
    GameAnimObj* g = GameAnimSet_AddObject(set, gate, nullptr, 0, 0, 1, 1);
    QoVec c = {};
    // The third argument picks the pose: 2 takes animated members at their end, where door is at x
    // 10, and 1 at their start, where it is at 0. The next two let in animated and static members,
    // and the last is a mask of member flags to leave out.
    ASSERT_EQ(GameAnimSet_GetCentre(set, &c, 2, 1, 1, 0), 1);
    EXPECT_FLOAT_EQ(c.x, 7.0f);  // (10 + 4) / 2
    EXPECT_FLOAT_EQ(c.y, 1.0f);
    ASSERT_EQ(GameAnimSet_GetCentre(set, &c, 1, 1, 0, 0), 1);
    EXPECT_FLOAT_EQ(c.x, 0.0f);

    QoVec centre = {};
    float radius = 0.0f;
    float flat = 0.0f;
    ASSERT_EQ(GameAnimSet_GetBounds(set, &centre, &radius, &flat, 2, 1, 1, 0), 1);
    EXPECT_FLOAT_EQ(centre.x, 7.0f);
    // Seen from the centre (7, 1, 0), both members are 3 away along x and 1 along y. The flat
    // radius ignores height and gives 3; the full one is sqrt(9 + 1).
    EXPECT_FLOAT_EQ(flat, 3.0f);
    EXPECT_NEAR(radius, std::sqrt(10.0f), 1e-5f);

    // Every member skipped: 0 and the outputs untouched.
    g->flags = 0x0100;
    set->head->flags = 0x0100;
    QoVec untouched = {9.0f, 9.0f, 9.0f};
    float r = -1.0f;
    EXPECT_EQ(GameAnimSet_GetBounds(set, &untouched, &r, nullptr, 0, 1, 1, 0x0100), 0);
    EXPECT_FLOAT_EQ(untouched.x, 9.0f);
    EXPECT_FLOAT_EQ(r, -1.0f);
    EXPECT_EQ(GameAnimSet_GetCentre(set, &untouched, 0, 1, 1, 0x0100), 0);
    EXPECT_FLOAT_EQ(untouched.x, 9.0f);
}

TEST_F(PropGroupsTest, DrawTransformedMovesRotatesAndScalesEachDrawnMember) {
    GameAnimSet* set = GameAnimSys_CreateSet(sys, 0);
    ZuboSpecial* gate = Static("gate");
    gate->SetPosition(QoVec{3.0f, 0.0f, 0.0f});
    GameAnimSet_AddObject(set, gate, nullptr, 0, 0, 1, 1);
    GameAnimObj* hidden = GameAnimSet_AddObject(set, Static("bridge"), nullptr, 0, 0, 1, 1);
    // Keeps this member out of the draw, which is why two members give a single recorded call.
    hidden->flags = kGameAnimObjNoTransform;
    // The recorder is a global, so without this reset draws from an earlier test would be counted
    // as well.
    QoFadedDraws = {};
    const QoVec from = {1.0f, 0.0f, 0.0f};
    const QoVec to = {0.0f, 5.0f, 0.0f};
    // Angles are in 1/0x10000 of a turn, so 0x4000 is a quarter. The scale of 2 acts on the
    // member's axes but not on its offset from `from`: the translation stays 2 long, where a
    // scaled one would be 4. The checks use absolute values and so leave the sense of the turn
    // open.
    GameAnimSet_DrawTransformed(set, &from, &to, 0, 0x4000, 0, 2.0f, 0, 0.5f);
    EXPECT_EQ(QoFadedDraws.calls, 1);
    EXPECT_FLOAT_EQ(QoFadedDraws.fade, 0.5f);
    // (3 - 1, 0, 0) turned a quarter about Y, then lifted to y 5.
    EXPECT_NEAR(QoFadedDraws.matrix.m[3][0], 0.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(QoFadedDraws.matrix.m[3][2]), 2.0f, 1e-5f);
    EXPECT_FLOAT_EQ(QoFadedDraws.matrix.m[3][1], 5.0f);
    EXPECT_NEAR(std::fabs(QoFadedDraws.matrix.m[0][2]), 2.0f, 1e-5f);
    EXPECT_TRUE(QoSpecialSameHandle(&QoFadedDraws.handle, gate->GetHandle()));
}

// Moved without a push, a member shows its frame on the new place once its
// time is applied again, though the frame is the one it shows.
TEST_F(PropGroupsTest, ReapplyingTimesEvaluatesTheMembersAgain) {
    GameAnimSet* set = GameAnimSys_CreateSet(sys, 0);
    ZuboSpecial* door = Animated("door");
    ASSERT_NE(GameAnimSet_AddObject(set, door, nullptr, 1, 9, 1, 1), nullptr);
    door->SetAnimTime(4.0f);
    door->worldMatrix.m[3][0] = 50.0f;
    // Frame 4 lies 3 along x, so at the new place the member shows at 50 + 3 = 53.
    GameAnimSet_ReapplyTimes(set);
    EXPECT_FLOAT_EQ(door->GetAnimInstance()->mtx.m[3][0], 53.0f);
}

TEST_F(PropGroupsTest, RemovingAndCopyingLeaveRunTimeInstancesWithTheirSet) {
    GameAnimSet* source = GameAnimSys_CreateSet(sys, 4);
    GameAnimObj* m = GameAnimSet_AddObject(source, Animated("door"), nullptr, 2, 9, 1, 1);
    m->flags = 0x0030;
    static_cast<uint8_t*>(m->extra)[3] = 7;
    int32_t ownerTag = 0;
    m->special->ownerRecord = &ownerTag;
    const int32_t before = specials.Count();
    // Without a target set, Copy makes a new one in the given system. Each member gets a run-time
    // instance as its special, hence one more in the list, and takes over the range, flags, extra
    // bytes and owner record.
    GameAnimSet* copy = GameAnimSet_Copy(source, nullptr, sys);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(specials.Count(), before + 1);
    ASSERT_EQ(copy->objectCount, 1);
    GameAnimObj* c = copy->head;
    EXPECT_TRUE(c->special->IsRunTimeInstance());
    EXPECT_EQ(c->special->ownerRecord, &ownerTag);
    EXPECT_FLOAT_EQ(c->start, 2.0f);
    EXPECT_FLOAT_EQ(c->end, 9.0f);
    EXPECT_EQ(c->flags, 0x0030);
    EXPECT_EQ(static_cast<uint8_t*>(c->extra)[3], 7);
    // With neither a target set nor a system there is nowhere to put the copy.
    EXPECT_EQ(GameAnimSet_Copy(source, nullptr, nullptr), nullptr);
    // Into itself: each member once more.
    EXPECT_EQ(GameAnimSet_Copy(copy, copy, nullptr), copy);
    EXPECT_EQ(copy->objectCount, 2);
    GameAnimSet_RemoveObject(copy, copy->head->next);

    // Removing the copy's member deletes its run-time instance; removing the
    // source's keeps the level's special.
    GameAnimSet_RemoveBySpecial(copy, c->special->GetHandle());
    EXPECT_EQ(copy->objectCount, 0);  // the copy shares the handle: first match
    EXPECT_EQ(specials.Count(), before);
    GameAnimSet_RemoveAll(source);
    EXPECT_EQ(source->objectCount, 0);
    EXPECT_EQ(specials.Count(), before);
    // An emptied set must also drop the counts and times derived from its members, or the next add
    // would build on stale ones.
    EXPECT_EQ(source->animatedCount, 0);
    EXPECT_FLOAT_EQ(source->startTime, 0.0f);
}

// A copy shares its definition's scene handle and, with its own animation,
// goes to the front of the list at the level start; it is still not the
// scene special's own object, and only such copies go with their set.
TEST_F(PropGroupsTest, SetsFindTheSceneSpecialsOwnObjectAndDeleteOnlyCopies) {
    GameAnimSet* first = GameAnimSys_CreateSet(sys, 0);
    ZuboSpecial* door = Animated("door");
    GameAnimSet_AddObject(first, door, nullptr, 1, 10, 1, 1);
    GameAnimSet* copied = GameAnimSet_Copy(first, nullptr, sys);
    ASSERT_NE(copied, nullptr);
    // Brings the copy ahead of door in the list, so a search that stopped at the first matching
    // name or handle would now return the copy.
    specials.ResetAll(nullptr, 0);
    ASSERT_EQ(specials.Head(), copied->head->special);

    GameAnimSet* third = GameAnimSys_CreateSet(sys, 0);
    GameAnimObj* m = GameAnimSet_CreateAndAddObject(third, &level.scene, "door", 1, 10, 1, nullptr,
                                                    nullptr, nullptr, 1);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->special, door);
    EXPECT_EQ(GameAnimSet_AddObject(third, nullptr, door->GetHandle(), 1, 10, 1, 1)->special, door);
    // Deletes the copy's special along with the member. Had `third` picked that special, the Play
    // and Frame below would work on freed memory.
    GameAnimSet_RemoveObject(copied, copied->head);
    GameAnimSet_Play(third, 1.0f, 1);
    Frame();

    // A special bound to a stand-alone object placed in the level stays.
    ZuboSpecial* gate = Static("gate");
    // The flag sits on the scene object, yet gate is the level's own special. The flag alone must
    // therefore not decide that a special is deleted with its member.
    gate->sceneObject->sceneFlags |= kZuboSceneRunTime;
    const int32_t listed = specials.Count();
    GameAnimSet_RemoveObject(third, GameAnimSet_AddObject(third, gate, nullptr, 0, 0, 1, 1));
    EXPECT_EQ(specials.Count(), listed);
    EXPECT_EQ(specials.FindByName("gate"), gate);
}

// The half turn about `from` takes x from 2 to -2, and the move to `to` then adds 10 along z. The
// source set holds the level's own gate, which MoveInstances leaves at 2, while Offset does move
// it.
TEST_F(PropGroupsTest, MoveInstancesTurnsOnlyRunTimeInstances) {
    GameAnimSet* set = GameAnimSys_CreateSet(sys, 0);
    ZuboSpecial* gate = Static("gate");
    gate->SetPosition(QoVec{2.0f, 0.0f, 0.0f});
    GameAnimSet_AddObject(set, gate, nullptr, 0, 0, 1, 1);
    GameAnimSet* copy = GameAnimSet_Copy(set, nullptr, sys);
    const QoVec from = {0.0f, 0.0f, 0.0f};
    const QoVec to = {0.0f, 0.0f, 10.0f};
    GameAnimSet_MoveInstances(copy, &from, &to, 0x8000);  // half a turn
    EXPECT_NEAR(copy->head->special->GetPosition().x, -2.0f, 1e-5f);
    EXPECT_NEAR(copy->head->special->GetPosition().z, 10.0f, 1e-5f);
    GameAnimSet_MoveInstances(set, &from, &to, 0x8000);
    EXPECT_FLOAT_EQ(gate->GetPosition().x, 2.0f);
    const QoVec offset = {0.0f, 1.0f, 0.0f};
    GameAnimSet_Offset(set, &offset);
    EXPECT_FLOAT_EQ(gate->GetPosition().y, 1.0f);
}

TEST_F(PropGroupsTest, FlagsAndPhysicsReachEveryMember) {
    GameAnimSet* set = GameAnimSys_CreateSet(sys, 0);
    ZuboSpecial* door = Animated("door");
    ZuboSpecial* gate = Static("gate");
    WithBody(door, false);
    WithBody(gate, true);
    GameAnimSet_AddObject(set, door, nullptr, 1, 5, 1, 1);
    GameAnimSet_AddObject(set, gate, nullptr, 0, 0, 1, 1);
    GameAnimSet_SetShownFlag(set, 1);
    // 2 means that all members are shown and 1 that only some are; a null set gives 0.
    EXPECT_EQ(GameAnimSet_GetShownState(set), 2);
    gate->flags &= uint16_t(~kZuboSpecialEnabled);
    EXPECT_EQ(GameAnimSet_GetShownState(set), 1);
    EXPECT_EQ(GameAnimSet_GetShownState(nullptr), 0);
    GameAnimSet_MarkObjects(set);
    EXPECT_TRUE(door->flags & kZuboSpecialMatrixSaved);
    GameAnimSet_SetSceneFlag(set, 1);
    EXPECT_TRUE(gate->sceneObject->sceneFlags & kZuboSceneFlagged);
    GameAnimSet_SetObjectParam(set, 5);
    EXPECT_EQ(door->sceneObject->GetFlags(), 5u);
    GameAnimSet_SetMinAnimLevel(set, 3, 1);
    // The level is only ever raised by this call: asking for 2 after 3 leaves the layer at 3.
    GameAnimSet_SetMinAnimLevel(set, 2, 1);
    EXPECT_EQ(QoSpecialGetLayer(gate->GetHandle()), 3);
    // The door's body starts frozen and the gate's awake. Restoring has to give each body its own
    // earlier state back, so the states must be remembered per member when SetPhysics changes
    // them.
    GameAnimSet_SetPhysics(set, 1);
    EXPECT_EQ(door->IsBodyAwake(), 1);
    GameAnimSet_RestorePhysics(set);
    EXPECT_EQ(door->IsBodyAwake(), 0);
    EXPECT_EQ(gate->IsBodyAwake(), 1);
}

struct PropGroupsProgressTest : PropGroupsTest {
    LevelProgressRecord records[2] = {};
    WorldInfo world{};

    void SetUp() override {
        PropGroupsTest::SetUp();
        // Progress arrays come from the framework pool.
        g_frameworkPool = &pool;
        LevelProgress_Records = records;
        LevelProgress_RecordCount = 2;
        // Selects records[1], the last of the two.
        world.levelIndex = 1;
        world.gameAnimSys = sys;
    }
    void TearDown() override {
        // The items go while the framework pool that their arrays came from is still set; the base
        // TearDown releases the pool afterwards. Records without an item hold null, which delete
        // accepts.
        for (LevelProgressRecord& r : records)
            delete r.animSetProgress;
        LevelProgressRecordsResetForTests();
        g_frameworkPool = nullptr;
        PropGroupsTest::TearDown();
    }
};

// Bytes are matched to sets by creation order alone, so a level has to create its sets in the same
// order each time, or the states land on the wrong ones.
TEST_F(PropGroupsProgressTest, StatesSurviveAsOneBytePerSetInCreationOrder) {
    EXPECT_EQ(GameAnimSys_CreateProgress(&world), nullptr);  // no set yet
    GameAnimSet* a = GameAnimSet_Create(&world, 0);
    GameAnimSet* b = GameAnimSet_Create(&world, 0);
    GameAnimSet* c = GameAnimSet_Create(&world, 0);
    GameAnimSet_AddObject(b, Animated("door"), nullptr, 1, 10, 1, 1);
    GameAnimSet_AddObject(c, Animated("lift"), nullptr, 1, 10, 1, 1);
    GizmoProgressItem* item = GameAnimSys_CreateProgress(&world);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->entryCount, 3);
    EXPECT_EQ(records[1].animSetProgress, item);

    a->progressState = kGameAnimBetween;
    b->progressState = kGameAnimAtEnd;
    c->progressState = kGameAnimToEnd;
    GameAnimSys_SaveProgress(&world);
    // The saved byte is the state's own number, 4 for kGameAnimBetween, 2 for kGameAnimAtEnd and 1
    // for kGameAnimToEnd, so renumbering the states would change the meaning of saved data.
    EXPECT_EQ(item->GetByte(0), 4);
    EXPECT_EQ(item->GetByte(1), 2);
    EXPECT_EQ(item->GetByte(2), 1);
    // A second level load with as many sets keeps the saved bytes.
    EXPECT_EQ(GameAnimSys_CreateProgress(&world), item);
    EXPECT_EQ(item->GetByte(2), 1);

    // Restoring: 1 puts the set back into active, a byte no state has reads
    // as 0; the next update recomputes from the members' times.
    item->SetByte(0, 9);
    GameAnimSys_LoadProgress(&world);
    EXPECT_EQ(a->progressState, kGameAnimAtEnd);  // recomputed: no animated member
    EXPECT_TRUE(InActive(c));
    EXPECT_FALSE(InActive(b));
    EXPECT_EQ(c->progressState, kGameAnimToEnd);
    // Loading brings back the state but starts no track. The lift stands at 1 and is not playing,
    // so this update finds the set at its start and takes it out of `active`.
    Frame();
    EXPECT_FALSE(InActive(c));
    EXPECT_EQ(c->progressState, kGameAnimAtStart);

    GameAnimSys_ResetProgress(&world);
    EXPECT_EQ(item->GetByte(1), 0);
}

TEST_F(PropGroupsProgressTest, ZeroedOutsideByteReadsAsAtStart) {
    GameAnimSet* a = GameAnimSet_Create(&world, 0);
    // Resting between its ends: a byte read as a moving state would leave the
    // set in `active` with that state, one read as a resting state gets the
    // state of the member's time.
    ZuboSpecial* door = Animated("door");
    GameAnimSet_AddObject(a, door, nullptr, 1, 10, 1, 1);
    door->SetAnimTime(5.0f);
    GizmoProgressItem* item = GameAnimSys_CreateProgress(&world);
    ASSERT_NE(item, nullptr);
    // 5 is the first number past the states. 0x81 and 0x83 are negative as signed bytes, so a
    // signed check against the upper bound alone would let them through, and 0x81 without its top
    // bit is 1, the moving state kGameAnimToEnd.
    for (const uint8_t saved : {uint8_t(5), uint8_t(0xFF), uint8_t(0x81), uint8_t(0x83)}) {
        item->SetByte(0, saved);
        GameAnimSys_LoadProgress(&world);
        EXPECT_FALSE(InActive(a)) << int(saved);
        EXPECT_EQ(a->progressState, kGameAnimBetween) << int(saved);
    }
    // A valid moving byte does put it back (the table's other side).
    item->SetByte(0, uint8_t(kGameAnimToStart));
    GameAnimSys_LoadProgress(&world);
    EXPECT_TRUE(InActive(a));
    EXPECT_EQ(a->progressState, kGameAnimToStart);
    // Items: past the end reads 0 and writes nothing; one byte per set.
    EXPECT_EQ(item->byteCount, 1);
    item->SetByte(5, 3);
    EXPECT_EQ(item->GetByte(5), 0);
    GizmoProgressItem bits;
    ASSERT_NE(bits.Allocate(10), nullptr);
    // Bit 9 lies in the second byte, and setting it must leave its neighbour, bit 8, alone.
    bits.SetBit(9, 1);
    EXPECT_EQ(bits.GetBit(9), 1);
    EXPECT_EQ(bits.GetBit(8), 0);
    ASSERT_NE(bits.Allocate(65), nullptr);
    // 65 bits need a ninth byte for the last one: (65 + 7) / 8 = 9.
    EXPECT_EQ(bits.byteCount, 9);
    EXPECT_EQ(bits.Allocate(-1), nullptr);
    EXPECT_EQ(bits.entryCount, 0);
}

TEST_F(PropGroupsProgressTest, TheLevelRecordHandsOutTheSetsItem) {
    EXPECT_EQ(LevelProgress_GetItem(&world, 0), nullptr);  // not made yet
    GameAnimSet_Create(&world, 0);
    GizmoProgressItem* item = GameAnimSys_CreateProgress(&world);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(LevelProgress_GetItem(&world, 0), item);
    EXPECT_EQ(LevelProgress_GetItem(&world, 1), nullptr);
    EXPECT_EQ(LevelProgress_GetItem(nullptr, 0), nullptr);
    // There are two records, so index 2 is one past the last and has to be refused before the
    // array is read.
    world.levelIndex = 2;  // no record
    EXPECT_EQ(LevelProgress_GetItem(&world, 0), nullptr);
}

// A null set counts as at rest and as playing at once, so neither answer tells a caller whether
// the set exists. A set without members is at rest too, and drawing it reports 0.
TEST_F(PropGroupsTest, NullSetsAreHarmless) {
    EXPECT_EQ(GameAnimSys_CreateSet(nullptr, 0), nullptr);
    EXPECT_EQ(GameAnimSet_Create(nullptr, 0), nullptr);
    EXPECT_EQ(GameAnimSet_Play(nullptr, 1, 1), 0);
    EXPECT_EQ(GameAnimSet_IsAtRest(nullptr), 1);
    EXPECT_EQ(GameAnimSet_IsPlaying(nullptr), 1);
    EXPECT_FLOAT_EQ(GameAnimSet_GetProgress(nullptr), 0.0f);
    EXPECT_EQ(GameAnimSet_GetBounds(nullptr, nullptr, nullptr, nullptr, 0, 1, 1, 0), 0);
    EXPECT_EQ(GameAnimSet_DrawMirrored(nullptr, 2, 0.0f), 0);
    GameAnimSys_Update(nullptr);
    GameAnimSet* empty = GameAnimSys_CreateSet(sys, 0);
    EXPECT_EQ(GameAnimSet_IsAtRest(empty), 1);
    EXPECT_EQ(GameAnimSet_DrawMirrored(empty, 4, 0.0f), 0);
    const QoVec point = {};
    EXPECT_FLOAT_EQ(GameAnimSet_GetHeightAboveGround(empty, &point, nullptr), 0.0f);
}

}  // namespace
