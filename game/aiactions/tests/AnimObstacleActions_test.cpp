// The scripted animation and obstacle actions over a small level: an
// obstacle and a special gizmo of a test gizmo set, each with an animation
// set of one animated level special (a clip of 120 frames).
#include "game/aiactions/AnimObstacleActions.h"

#include "davade/qo3d/qoscene.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "game/aiactions/tests/AIActionKit.h"
#include "game/characters/CharAnimTable.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/framework/GameHelpers.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/GizObstacle.h"
#include "game/gizmokinds/flow/GizmoSpecial.h"
#include "game/gizmos/LevelProp.h"
#include "game/gizmos/tests/PropClip.h"
#include "game/gizmos/tests/gizset_support.h"
#include "game/levels/PropGroups.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace {

// Runs script actions by name and checks what they do to animation sets, obstacle script flags and
// character contexts. The fixture builds its level in memory: Set places a special, gives it a
// clip and wraps it in an animation set of anims, which SetUp hangs on the gate or the crane.
// SetUp also points the globals for the pool, the world and the gizmo kinds at this level, and
// TearDown clears them again. The gizmo tests bring a set into a known condition, run an action
// line, then read back whether the set plays, the sign of its speed and the clip's time.
constexpr uint32_t kAnimObstaclePoolBytes = 256 * 1024;

// Keeps the level's parts as members because they point at one another: an entry points at its
// name and its placed instance, and the scene points at the entries. They have to stay at their
// addresses for the whole test.
class AnimObstacleActionsTest : public AIActionKit {
protected:
    // The order matters: the pool is ready before Game_Pool exposes it, and anims exists before
    // Set, which creates its sets in it.
    void SetUp() override {
        AIActionKit::SetUp();
        // Two entries are added below. A fifth would exceed the reserve, move the vector and leave
        // the specials with dangling pointers.
        entries.reserve(4);  // the specials keep pointers to their entries
        region = std::malloc(kAnimObstaclePoolBytes + 16);
        // CarveRegion gets the address of this copy, so region keeps the pointer from malloc that
        // TearDown must free.
        uintptr_t cursor = reinterpret_cast<uintptr_t>(region);
        ASSERT_TRUE(pool.CarveRegion(&cursor, nullptr, kAnimObstaclePoolBytes));
        pool.Init();
        Game_Pool = &pool;
        gizmos = std::make_unique<GizTestSet>(
            std::initializer_list<GizTestKind>{{"GizObstacle", "obs_"}, {"Special", "spc_"}},
            &world);
        // The ids are the positions in the list of kinds above, and the same numbers are passed to
        // Add below.
        GizKind_Obstacle = 0;
        GizKind_Special = 1;
        WorldInfo_Current = &world;
        anims = new GameAnimSys(&specials);
        gate = static_cast<GizmoObstacle*>(gizmos->Add(0, "Gate", new GizmoObstacle()));
        gate->animSet = Set("gate_door");
        crane = static_cast<GizmoSpecial*>(gizmos->Add(1, "Crane", new GizmoSpecial()));
        crane->animSet = Set("crane_arm");
    }
    // Takes the level down in reverse: the sets are detached from the gizmos, then anims, the
    // gizmos and the pool go, and the raw memory last. It also runs after a failed assertion in
    // SetUp, when gate and crane may still be null.
    void TearDown() override {
        // The system owns the sets.
        if (gate)
            gate->animSet = nullptr;
        if (crane)
            crane->animSet = nullptr;
        WorldInfo_Current = nullptr;
        delete anims;  // its lists use the gizmo set's node pool
        gizmos.reset();
        // The ids are globals that outlive the fixture, so they go back to -1 and no later test
        // sees this level's kinds.
        GizKind_Obstacle = GizKind_Special = -1;
        Game_Pool = nullptr;
        std::free(region);
        AIActionKit::TearDown();
    }
    // Makes a set with one object, the named special, placed at the identity matrix. Each call
    // adds one more special to the same scene.
    GameAnimSet* Set(const char* special) {
        // The string is stored first because the entry keeps its c_str(). A deque leaves earlier
        // elements in place when it grows at the end, so those pointers stay good.
        names.emplace_back(special);
        QoSceneInstance& placed = instances.emplace_back();
        QoMtxSetIdentity(&placed.matrix);
        placed.baseMatrix = placed.matrix;
        entries.push_back({nullptr, names.back().c_str(), &placed});
        // Refreshed on each call, after the push, so the scene's count includes the new entry
        // before the special is made from it by name.
        scene.instanceInfo = &info;
        scene.specials = entries.data();
        scene.specialCount = int32_t(entries.size());
        ZuboSpecial* s = Gizmos_MakeSpecialObject(&specials, &scene, special, nullptr, nullptr);
        // The special is handed a bare pointer to the clip's bytes, so the fixture holds them for
        // as long as the test runs.
        clips.push_back(PropClip_Make(120));
        const QoSceneTrack record = PropClip_Record();
        s->SetOwnAnimation(&record, clips.back().data());
        GameAnimSet* set = GameAnimSys_CreateSet(anims, 0);
        GameAnimSet_AddObject(set, s, nullptr, 1, 120, 1, 1);
        return set;
    }
    // Reads the clip time of the set's first object, so the set must not be empty. At rest the
    // time is 1 at the start and 120 at the end, not 0 and 119.
    static float Time(const GameAnimSet* set) {
        return set->head->special->GetAnimInstance()->time;
    }
    static bool Playing(const GameAnimSet* set) { return GameAnimSet_IsPlaying(set) != 0; }
    // Still at one end, out of the system's moving sets.
    static void Rest(GameAnimSet* set, bool atEnd) {
        // The snap comes last, so the time is exactly 1 or 120 wherever stopping and finishing
        // left the clip.
        GameAnimSet_Stop(set);
        GameAnimSet_Finish(set);
        if (atEnd)
            GameAnimSet_SnapToEnd(set);
        else
            GameAnimSet_SnapToStart(set);
    }

    void* region = nullptr;
    MemoryManager pool{"Game"};
    std::deque<std::string> names;
    std::deque<QoSceneInstance> instances;
    std::vector<QoSceneSpecialEntry> entries = std::vector<QoSceneSpecialEntry>(0);
    QoSceneInstanceInfo info = {0, nullptr, 0};
    QoScene scene = {};
    std::deque<std::vector<uint8_t>> clips;
    ZuboSpecialList specials;
    GameAnimSys* anims = nullptr;
    WorldInfo world{};
    std::unique_ptr<GizTestSet> gizmos;
    // Borrowed pointers to the gizmos added in SetUp; they are not deleted through these.
    GizmoObstacle* gate = nullptr;
    GizmoSpecial* crane = nullptr;
};

// Walks a table of word lists, each with the end the gate starts from, the motion expected after
// the call and the flags that must be left. "stayshut" alone plays backwards and "stayopen"
// forwards, each setting its own flag.
TEST_F(AnimObstacleActionsTest, PlayGizObstaclePlaysOrSnapsEitherWayAndSetsItsStayFlags) {
    enum Start { kAtStart, kAtEnd };
    enum After { kForward, kBackward, kStartSnapped, kEndSnapped };
    const struct {
        std::initializer_list<const char*> words;
        Start start;
        After after;
        uint8_t flags;
    } cases[] = {
        {{"name=Gate"}, kAtStart, kForward, 0},
        {{"name=gate", "SNAP"}, kAtStart, kEndSnapped, 0},
        {{"name=Gate", "backwards"}, kAtEnd, kBackward, 0},
        {{"name=Gate", "backwards", "SNAP"}, kAtEnd, kStartSnapped, 0},
        {{"name=Gate", "stayshut"}, kAtEnd, kBackward, kObstacleStayShut},
        {{"name=Gate", "stayopen"}, kAtStart, kForward, kObstacleStayOpen},
        {{"name=Gate", "RESET", "SNAP"}, kAtEnd, kEndSnapped, 0},  // to the start, then the end
        {{"name=Gate", "RESET"}, kAtEnd, kForward, 0},
        {{"my_gizmo", "SNAP"}, kAtStart, kEndSnapped, 0},
    };
    GameObject* c = Char(0, 0);
    // The "my_gizmo" case names no obstacle; it reaches the gate through this field of the
    // character.
    c->myGizmo = gate;
    for (const auto& k : cases) {
        SCOPED_TRACE(*k.words.begin() + std::string(" ") + *(k.words.end() - 1));
        // Both flags are set beforehand, so an expected 0 shows that the action clears what its
        // words do not ask for.
        gate->scriptFlags = kObstacleStayOpen | kObstacleStayShut;
        // Each case starts from rest, so the motion left by the one before it does not carry over.
        Rest(gate->animSet, k.start == kAtEnd);
        EXPECT_EQ(Run("PlayGizObstacle", k.words, c), 1);
        switch (k.after) {
            case kForward:
                EXPECT_TRUE(Playing(gate->animSet));
                // The sign of the speed gives the direction, positive towards frame 120 and
                // negative towards frame 1.
                EXPECT_GT(GameAnimSet_GetSpeed(gate->animSet), 0.0f);
                break;
            case kBackward:
                EXPECT_TRUE(Playing(gate->animSet));
                EXPECT_LT(GameAnimSet_GetSpeed(gate->animSet), 0.0f);
                break;
            case kStartSnapped:
                EXPECT_FALSE(Playing(gate->animSet));
                EXPECT_FLOAT_EQ(Time(gate->animSet), 1.0f);
                break;
            case kEndSnapped:
                EXPECT_FALSE(Playing(gate->animSet));
                EXPECT_FLOAT_EQ(Time(gate->animSet), 120.0f);
                break;
        }
        // Compares the whole byte, so a stray bit fails as well as a missing one.
        EXPECT_EQ(gate->scriptFlags, k.flags);
    }
    // "PlayObstacle" is the same action; a missing name or no words change nothing.
    Rest(gate->animSet, false);
    // The character still has the gate as its gizmo, so these two calls also show that neither a
    // missing name nor an empty line falls back to it. A wrong match with SNAP would move the time
    // from 1 to 120.
    EXPECT_EQ(Run("PlayObstacle", {"name=Missing", "SNAP"}, c), 1);
    EXPECT_EQ(Run("PlayObstacle", {}, c), 1);
    EXPECT_FLOAT_EQ(Time(gate->animSet), 1.0f);
    EXPECT_EQ(Run("PlayObstacle", {"name=Gate", "SNAP"}, c), 1);
    EXPECT_FLOAT_EQ(Time(gate->animSet), 120.0f);
}

// Starting from 0 or 0xFF shows that just the one bit changes. "CanTriggerObstacle" works the
// other way round from the other two: it clears its flag, and FALSE sets it. FALSE may stand
// before the name, but has to be the whole word, so "NOTFALSE" still switches on.
TEST_F(AnimObstacleActionsTest, TheObstacleSwitchesSetAndClearTheirFlags) {
    const struct {
        const char* action;
        std::initializer_list<const char*> words;
        uint8_t before;
        uint8_t after;
    } cases[] = {
        {"AlwaysTriggerObstacle", {"name=Gate"}, 0, kObstacleStayOpen},
        {"AlwaysTriggerObstacle", {"name=Gate", "FALSE"}, 0xFF, 0xFF & ~kObstacleStayOpen},
        {"CanTriggerObstacle", {"name=Gate"}, 0xFF, 0xFF & ~kObstacleStayShut},
        {"CanTriggerObstacle", {"name=Gate", "FALSE"}, 0, kObstacleStayShut},
        {"StopObstacleLooping", {"name=Gate"}, 0, kObstacleStopLooping},
        {"StopObstacleLooping", {"FALSE", "name=Gate"}, 0xFF, 0xFF & ~kObstacleStopLooping},
        {"AlwaysTriggerObstacle", {"name=Gate", "NOTFALSE"}, 0, kObstacleStayOpen},
        {"CanTriggerObstacle", {"name=Nothing", "FALSE"}, 0, 0},
        {"AlwaysTriggerObstacle", {}, 0, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.action);
        gate->scriptFlags = k.before;
        // Run without a character: the obstacle is found by its name alone.
        EXPECT_EQ(Run(k.action, k.words, nullptr), 1);
        EXPECT_EQ(gate->scriptFlags, k.after);
    }
}

TEST_F(AnimObstacleActionsTest, StopObstacleAndSetObstacleToEndActOnlyOnANamedObstacle) {
    GameAnimSet_Play(gate->animSet, 1.0f, 0);
    // Moves the clip on by one step of a sixtieth of a second before the system's update, so the
    // set is really in motion when the stop is tried.
    for (ZuboSpecial* s = specials.Head(); s; s = s->Next())
        s->UpdateAnim(1.0f / 60.0f);
    GameAnimSys_Update(anims);  // under way
    ASSERT_TRUE(Playing(gate->animSet));
    EXPECT_EQ(Run("StopObstacle", {}, nullptr), 1);
    EXPECT_TRUE(Playing(gate->animSet)) << "without words it does nothing";
    EXPECT_EQ(Run("StopObstacle", {"name=Gate"}, nullptr), 1);
    EXPECT_FALSE(Playing(gate->animSet));
    EXPECT_EQ(Run("SetObstacleToEnd", {"name=Elsewhere"}, nullptr), 1);
    // The stopped clip is still short of its end, so reaching 120 below can only come from the
    // call that names the gate.
    EXPECT_LT(Time(gate->animSet), 120.0f);
    EXPECT_EQ(Run("SetObstacleToEnd", {"name=Gate"}, nullptr), 1);
    EXPECT_FLOAT_EQ(Time(gate->animSet), 120.0f);
}

// "Restart" first jumps to the end that the play sets out from: frame 1 forwards, frame 120 with
// "backwards".
TEST_F(AnimObstacleActionsTest, PlayGizmoSpecialRestartReplaysFromTheStartAndSnapsEitherEnd) {
    GameAnimSet* set = crane->animSet;
    Rest(set, true);
    EXPECT_EQ(Run("PlayGizmoSpecial", {"name=Crane"}, nullptr), 1);
    EXPECT_FALSE(Playing(set)) << "at its end there is nothing to play forwards";
    EXPECT_EQ(Run("PlayGizmoSpecial", {"name=Crane", "Restart"}, nullptr), 1);
    EXPECT_TRUE(Playing(set));
    EXPECT_GT(GameAnimSet_GetSpeed(set), 0.0f);
    EXPECT_FLOAT_EQ(Time(set), 1.0f) << "from its start";

    // Rests at the start, where a backwards play would have no way to go, so the time of 120 below
    // has to come from "Restart".
    Rest(set, false);
    EXPECT_EQ(Run("PlayGizmoSpecial", {"name=Crane", "backwards", "Restart"}, nullptr), 1);
    EXPECT_LT(GameAnimSet_GetSpeed(set), 0.0f);
    EXPECT_FLOAT_EQ(Time(set), 120.0f) << "backwards from its end";

    // The backwards play is still running here, so SNAP has to stop it as well as place the clip.
    EXPECT_EQ(Run("PlayGizmoSpecial", {"name=Crane", "SNAP"}, nullptr), 1);
    EXPECT_FALSE(Playing(set));
    EXPECT_FLOAT_EQ(Time(set), 120.0f);
    EXPECT_EQ(Run("PlayGizmoSpecial", {"name=Crane", "backwards", "SNAP"}, nullptr), 1);
    EXPECT_FLOAT_EQ(Time(set), 1.0f);
}

// A result of 1 means the line is finished and 0 that it still waits. The steps build on one
// another: lines without an animation, then an endless one that is waited for, then its
// replacement by another state.
TEST_F(AnimObstacleActionsTest, ContextSetAnimationPutsTheCharacterInTheScriptedStateAndWaits) {
    // The id must be a real one: at -1 it would equal the "no context" value and the comparisons
    // below would prove nothing.
    ASSERT_GE(CharContextId_AIScriptAnimation, 0);
    const int32_t walk = CharAnim_FindIdByName("walk");
    ASSERT_GE(walk, 0);
    GameObject* c = Char(0, 0);
    c->ctx.contextId = -1;
    EXPECT_EQ(Run("ContextSetAnimation", {"wait_until_finished"}, c, 3), 1)
        << "no anim: nothing changes and nothing is waited for";
    EXPECT_EQ(c->ctx.contextId, -1);
    EXPECT_EQ(Run("ContextSetAnimation", {"infinite"}, c, 3), 1);
    EXPECT_EQ(c->ctx.contextId, -1);

    // "infinite" sets the timer to kContextAnimForever, so the wait is still open when Run
    // returns.
    EXPECT_EQ(Run("ContextSetAnimation", {"anim=walk", "infinite", "wait_until_finished"}, c, 5),
              0);
    EXPECT_EQ(c->ctx.contextId, CharContextId_AIScriptAnimation);
    EXPECT_EQ(c->ctx.ctxAnim, walk);
    EXPECT_EQ(c->anim.startAnim, walk) << "started at once without allow_blend";
    EXPECT_EQ(c->stateTimer, kContextAnimForever);
    // Another state replaces it: the wait ends.
    c->ctx.contextId = int16_t(CharContextId_GizSwitch);
    // The last argument of 0 marks a repeated call, which notices that the context is no longer
    // the scripted one and finishes.
    EXPECT_EQ(Call("ContextSetAnimation", {}, c, 0), 1);

    // A marker value, so that a start of the animation would show. "action=" is accepted in place
    // of "anim=" here.
    c->anim.startAnim = -1;
    EXPECT_EQ(Run("ContextSetAnimation", {"action=walk", "allow_blend"}, c), 1);
    EXPECT_EQ(c->ctx.contextId, CharContextId_AIScriptAnimation);
    EXPECT_EQ(c->anim.startAnim, -1) << "allow_blend leaves the player to blend into it";
}

// Without words the action releases its own character; with "allPlayers" it goes through the
// players instead, and its own character is passed over unless it is one.
TEST_F(AnimObstacleActionsTest, ResetContextReleasesTheTargetOrEveryLivePlayer) {
    ASSERT_GE(CharContextId_AIScriptAnimation, 0);
    GameObject* own = Char(0, 0);
    GameObject* p1 = Char(1, 2);
    GameObject* p2 = Char(2, 2);
    GameObject* gone = Char(3, 2);
    MakePlayer(p1, 0);
    MakePlayer(p2, 1);
    MakePlayer(gone, 2);
    // Set after MakePlayer, so this character still holds a player slot and is skipped for being
    // dead, not for being absent.
    gone->deadKind = 2;
    // All four start in the scripted state, so a context of -1 later can only come from the
    // action.
    for (GameObject* c : {own, p1, p2, gone})
        c->ctx.contextId = int16_t(CharContextId_AIScriptAnimation);
    EXPECT_EQ(Run("ResetContext", {}, own), 1);
    EXPECT_EQ(own->ctx.contextId, -1);
    EXPECT_EQ(p1->ctx.contextId, CharContextId_AIScriptAnimation);
    // Put back into the state, so the next call can show that it leaves this character alone.
    own->ctx.contextId = int16_t(CharContextId_AIScriptAnimation);
    EXPECT_EQ(Run("ResetContext", {"allPlayers"}, own), 1);
    EXPECT_EQ(p1->ctx.contextId, -1);
    EXPECT_EQ(p2->ctx.contextId, -1);
    EXPECT_EQ(gone->ctx.contextId, CharContextId_AIScriptAnimation) << "the dead are left";
    EXPECT_EQ(own->ctx.contextId, CharContextId_AIScriptAnimation) << "not a player";
}

}  // namespace
