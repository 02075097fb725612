// The speed, range, scale and spline actions on a level of characters built
// in code: Guard (0) tiptoes at 1, walks at 2 and runs at 3; Thief (1) runs
// at 7. The level scene holds the splines "rail_a", "rail_b" and "loop".
#include "game/aiactions/MoveTuneActions.h"

#include "game/aiactions/tests/AIActionKit.h"

#include "davade/qocore/qoseams.h"
#include "game/aiactions/AIActionTable.h"
#include "game/characters/CharReset.h"
#include "game/characters/CharResetSeams.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/hud/LevelPaths.h"
#include "game/maths/gamepath.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// Marks an override as unset. The code stores it unchanged, so the tests compare it exactly with
// EXPECT_EQ rather than within a tolerance.
constexpr float kTuneNone = kCharNoValue;
// Indices into data, passed as the second argument of Char; the first is the character's own slot.
constexpr int32_t kTuneGuard = 0, kTuneThief = 1;

// Four Guards in slots 0 to 3 start every test active and without overrides; tests that need a
// Thief place one in a higher slot.
class MoveTuneTest : public AIActionKit {
protected:
    // The path table is reset before AddPath, which appends at LevelPaths_Count. The paths are
    // registered under the same scene that world.levelScene names, so a search of the current
    // level's scene can find them.
    void SetUp() override {
        AIActionKit::SetUp();
        LevelPathsResetForTests();
        data[kTuneGuard].tiptoeSpeed = 1.0f;
        data[kTuneGuard].walkSpeed = 2.0f;
        data[kTuneGuard].runSpeed = 3.0f;
        data[kTuneThief].runSpeed = 7.0f;
        world.levelScene = Scene();
        WorldInfo_Current = &world;
        savedFrameTime = GameFrameTime;
        GameFrameTime = kDt;
        savedReach = CharAction_DefaultReach;
        AddPath("rail_a");
        AddPath("rail_b");
        AddPath("loop");
        for (int32_t i = 0; i < 4; ++i)
            Fresh(i);
    }
    // WorldInfo_Current points at a member of this fixture, so it has to be cleared before the
    // fixture is destroyed. The frame time and default reach are globals too and would otherwise
    // carry over into later tests.
    void TearDown() override {
        WorldInfo_Current = nullptr;
        GameFrameTime = savedFrameTime;
        CharAction_DefaultReach = savedReach;
        LevelPathsResetForTests();
        AIActionKit::TearDown();
    }
    // The address of sceneTag serves as the scene's identity. Only an int32_t lies behind it, so
    // the pointer may be compared but must not be read as a QoScene.
    QoScene* Scene() { return reinterpret_cast<QoScene*>(&sceneTag); }
    // The 3 is the length of points and has to change with that array.
    void AddPath(const char* name) {
        LevelPaths_Table[LevelPaths_Count++] = {Scene(), name, 3, points};
    }
    // Guard i, in play, with no override set.
    GameObject* Fresh(int32_t i) {
        // Replacing the whole record drops the flags, velocity and follower of an earlier case.
        // The storage stays the same, so a pointer from C(i) remains valid, but it sees the new
        // state.
        chars[size_t(i)] = GameObject{};
        GameObject* c = Char(i, kTuneGuard);
        c->runSpeedOverride = c->walkSpeedOverride = c->scaleOverride = kTuneNone;
        c->scale = 1.0f;
        return c;
    }
    // Unlike Fresh, this leaves the character as it is, so changes from earlier steps of a test
    // remain.
    GameObject* C(int32_t i) { return &chars[size_t(i)]; }
    // The first candidate's follower: character i follows the named spline.
    void Follow(int32_t i, const char* name) {
        GameObject* c = C(i);
        PathFollowerInit(&c->splineFollower,
                         LevelPath_Points(Level_FindSplineByName(Scene(), name)), 0.0f, 0);
        // A character follows a spline when pathFollower points at its own splineFollower, the
        // same link that SetSpline makes.
        c->pathFollower = &c->splineFollower;
    }
    // Runs the action as the kit's Run does, with the words of a table row.
    int32_t RunWords(const char* action, const std::vector<const char*>& words, GameObject* own,
                     int32_t updates = 1) {
        // Returns the number of the update that finished the action, 0 if none did within the
        // limit, or -1 if there is no such row or it has no function.
        const AIScriptActionDef* row = AIScript_FindAction(action);
        if (!row || !row->fn)
            return -1;
        // The actions take writable char pointers, so the literals are copied first. argv points
        // into these strings, which must not be resized or moved until the calls are done.
        std::vector<std::string> text(words.begin(), words.end());
        std::vector<char*> argv;
        for (std::string& w : text)
            argv.push_back(w.data());
        // The closing null is not counted: the calls pass text.size(), not argv.size().
        argv.push_back(nullptr);
        for (int32_t n = 1; n <= updates; ++n)
            if (row->fn(&sys, Instance(own), own ? &own->ai : nullptr, argv.data(),
                        int32_t(text.size()), n == 1 ? 1 : 0, kDt) != 0)
                return n;
        return 0;
    }
    // With no spline selected this gives a name that matches none of the three paths, so callers
    // need no null check.
    std::string Selected() { return LevelPaths_Selected ? LevelPaths_Selected->name : ""; }

    WorldInfo world{};
    int32_t sceneTag = 0;
    QoVec points[3] = {{0, 0, 0}, {0, 0, 10}, {10, 0, 10}};
    float savedFrameTime = 0.0f;
    float savedReach = 0.0f;
};

TEST_F(MoveTuneTest, TheRowsRunTheActions) {
    struct Case {
        const char* name;
        AIActionFn fn;
    } cases[] = {
        {"SetCurrentSpeed", AIAction_SetCurrentSpeed},
        {"setrunspeed", AIAction_SetRunSpeed},
        {"SetWalkSpeed", AIAction_SetWalkSpeed},
        {"SetMaxYRotSeek", AIAction_SetMaxYRotSeek},
        {"UseCurrentSpeed", AIAction_UseCurrentSpeed},
        {"SetMaxMovementRange", AIAction_SetMaxMovementRange},
        {"SetDefaultMovementRange", AIAction_SetDefaultMovementRange},
        {"SetGravityHeight", AIAction_SetGravityHeight},
        {"SetScaleOverride", AIAction_SetScaleOverride},
        {"SetSpline", AIAction_SetSpline},
        {"SelectRandomSpline", AIAction_SelectRandomSpline},
    };
    // The table spells "setrunspeed" in lower case while other tests call "SetRunSpeed"; both have
    // to find the action, as the lookup ignores case.
    for (const Case& c : cases) {
        const AIScriptActionDef* row = AIScript_FindAction(c.name);
        ASSERT_NE(row, nullptr) << c.name;
        EXPECT_EQ(row->fn, c.fn) << c.name;
    }
}

// The override each word list leaves on the Guard (run speed 3), from the
// override it had.
TEST_F(MoveTuneTest, SetRunSpeedWords) {
    // In the rows with min, 0.1 x 3 gives 0.3, which min=1 raises to 1. With min=6 above max=5
    // neither bound applies and 0.3 stays. An empty word list clears the override, just as "clear"
    // does.
    struct Case {
        std::vector<const char*> words;
        float before;
        float after;
    } cases[] = {
        {{"multiply=2", "max=5"}, kTuneNone, 5.0f},    // 2 x 3 capped at 5
        {{"multiply=2"}, 4.0f, 8.0f},                  // times the override when set
        {{"multiply=-2", "max=5"}, kTuneNone, -5.0f},  // capped by size, the sign kept
        {{"multiply=0.1", "min=1", "max=5"}, kTuneNone, 1.0f},
        {{"multiply=0.1", "min=6", "max=5"}, kTuneNone, 0.3f},  // a minimum above the maximum
        {{"multiply=2", "max=default"}, kTuneNone, 3.0f},
        {{"multiply=2", "max=-5"}, kTuneNone, 5.0f},  // bounds are taken by size
        {{"clear"}, 4.0f, kTuneNone},
        {{"default"}, kTuneNone, 3.0f},
        {{"6.5"}, kTuneNone, 6.5f},
        {{"6.5", "clear"}, 4.0f, kTuneNone},  // the last word counts
        {{}, 4.0f, kTuneNone},
        {{"player_run_speed"}, kTuneNone, 7.0f},
    };
    // The source of the 7 that "player_run_speed" expects: player 1 is a Thief, while the
    // character being changed is a Guard who runs at 3.
    GameObject* player = Char(8, kTuneThief);
    MakePlayer(player, 0);
    for (const Case& c : cases) {
        // A new Guard for each case, because "multiply" works on an override that is already set
        // and would pick up the previous result.
        GameObject* g = Fresh(0);
        g->runSpeedOverride = c.before;
        EXPECT_EQ(RunWords("SetRunSpeed", c.words, g), 1);
        EXPECT_NEAR(g->runSpeedOverride, c.after, 1e-4f) << c.words.size() << " words";
    }
}

TEST_F(MoveTuneTest, SetRunSpeedRetargetsByName) {
    GameObject* g = C(0);
    GameObject* t = Char(5, kTuneThief);
    // Slot 5 is outside the four that SetUp passes through Fresh, so its override is marked unset
    // by hand. "default" then has to give the Thief's own 7, not the 3 of the Guard running the
    // script.
    t->runSpeedOverride = kTuneNone;
    EXPECT_EQ(Run("SetRunSpeed", {"character=Thief", "default"}, g), 1);
    EXPECT_FLOAT_EQ(t->runSpeedOverride, 7.0f);
    EXPECT_EQ(g->runSpeedOverride, kTuneNone);
    // A name that finds nobody: nothing changes.
    EXPECT_EQ(Run("SetRunSpeed", {"character=Nobody", "4"}, g), 1);
    EXPECT_EQ(g->runSpeedOverride, kTuneNone);
}

TEST_F(MoveTuneTest, SeekOnAnUnsetOverrideFinishesAtOnce) {
    GameObject* g = C(0);
    // With no override there is no value to seek from: the action finishes on the first of the 100
    // updates allowed, and the 6 is not stored.
    EXPECT_EQ(Run("SetRunSpeed", {"6", "seek=2"}, g, 100), 1);
    EXPECT_EQ(g->runSpeedOverride, kTuneNone);
}

TEST_F(MoveTuneTest, SeekMovesTheOverrideUpdateByUpdate) {
    GameObject* g = C(0);
    g->runSpeedOverride = 3.0f;
    // Call makes a single update, so the override can be checked between steps; its last argument
    // is 1 on the first call and 0 afterwards. The end expected is 2 x 3 = 6, double the starting
    // override, although the override itself climbs on the way.
    int32_t first = Call("SetRunSpeed", {"multiply=2", "seek=4"}, g, 1);
    EXPECT_EQ(first, 0);
    float last = g->runSpeedOverride;
    EXPECT_GT(last, 3.0f);
    int32_t updates = 1;
    // Each unfinished update must rise and stay below 6, which rules out both a stall and an
    // overshoot. The limit of 500 keeps a seek that never finishes from hanging the test.
    while (Call("SetRunSpeed", {"multiply=2", "seek=4"}, g, 0) == 0 && updates < 500) {
        EXPECT_GT(g->runSpeedOverride, last);
        EXPECT_LT(g->runSpeedOverride, 6.0f);
        last = g->runSpeedOverride;
        ++updates;
    }
    EXPECT_LT(updates, 500);
    EXPECT_GT(updates, 5);
    EXPECT_EQ(g->runSpeedOverride, 6.0f);  // set to the target once within 0.01
}

TEST_F(MoveTuneTest, SetCurrentSpeedTurnsTheSpeedByTheHeading) {
    // The run marker goes with the word RUN, not with the speed: 4.5 is faster than the Guard's 3
    // and leaves it 0. RUNNING is not taken as RUN and gives a speed of 0.
    struct Case {
        const char* word;
        float speed;
        uint8_t runMarker;
    } cases[] = {
        {"speed=TIPTOE", 1.0f, 0}, {"speed=walk", 2.0f, 0},    {"speed=RUN", 3.0f, 1},
        {"4.5", 4.5f, 0},          {"speed=RUNNING", 0.0f, 0},
    };
    for (const Case& c : cases) {
        GameObject* g = Fresh(0);
        g->heading = 0x4000;
        EXPECT_EQ(Run("SetCurrentSpeed", {c.word}, g), 1);
        const float size = std::sqrt(g->vel.x * g->vel.x + g->vel.z * g->vel.z);
        EXPECT_NEAR(size, c.speed, 1e-4f) << c.word;
        EXPECT_NEAR(g->vel.z, 0.0f, 1e-4f) << c.word;  // a quarter turn from +z
        EXPECT_EQ(g->vel.y, 0.0f);
        EXPECT_EQ(g->runMarker, c.runMarker) << c.word;
    }
}

TEST_F(MoveTuneTest, WalkSpeedAndTurnCap) {
    GameObject* g = C(0);
    Run("SetWalkSpeed", {"1.5", "9"}, g);
    EXPECT_FLOAT_EQ(g->walkSpeedOverride, 1.5f);  // the first word only
    // Here "default" removes the override, whereas in SetRunSpeed it writes the character's own
    // speed into it.
    Run("SetWalkSpeed", {"default"}, g);
    EXPECT_EQ(g->walkSpeedOverride, kTuneNone);

    // A negative cap becomes 0. The first word decides, so "50", "clear" gives 50; in SetRunSpeed
    // the last word would win.
    struct Case {
        std::vector<const char*> words;
        float cap;
    } caps[] = {
        {{"200"}, 200.0f}, {{"-3"}, 0.0f}, {{"clear"}, kTuneNone}, {{"50", "clear"}, 50.0f}};
    for (const Case& c : caps) {
        // None of the cases expects 1, so a cap the action failed to write shows up.
        g->turnRateCap = 1.0f;
        RunWords("SetMaxYRotSeek", c.words, g);
        EXPECT_EQ(g->turnRateCap, c.cap) << c.words[0];
    }
}

TEST_F(MoveTuneTest, UseCurrentSpeedSetsTheRouteSpeedBits) {
    GameObject* g = C(0);
    Run("UseCurrentSpeed", {"multiplier=2.5"}, g);
    EXPECT_TRUE(g->behaviourC & kCharBehaveRouteSpeed);
    EXPECT_TRUE(g->behaviourA & kCharBehaveRouteSpeedTaken);
    EXPECT_FLOAT_EQ(g->speedMultiplier, 2.5f);
    EXPECT_EQ(Seam("Char_SnapToRouteSpeed"), 0);
    // Without a multiplier word the multiplier goes back to 1 instead of keeping the 2.5 from the
    // call before. The seam's count shows that only "snaptospeed" asks for the snap.
    Run("UseCurrentSpeed", {"snaptospeed"}, g);
    EXPECT_FLOAT_EQ(g->speedMultiplier, 1.0f);
    EXPECT_EQ(Seam("Char_SnapToRouteSpeed"), 1);
    Run("UseCurrentSpeed", {"FALSE"}, g);
    EXPECT_FALSE(g->behaviourC & kCharBehaveRouteSpeed);
}

// The range and its two bits on the script's own character.
TEST_F(MoveTuneTest, SetMaxMovementRangeWords) {
    // The two bits exclude each other: a range above 0 leaves exactly one of them set, and a range
    // of 0 leaves neither.
    constexpr uint32_t kOrigin = kCharAIFlagReach, kLocator = kCharAIFlagReachLocator;
    CharAction_DefaultReach = 12.0f;
    struct Case {
        std::vector<const char*> words;
        float range;
        uint32_t bits;
    } cases[] = {
        {{"8"}, 8.0f, kOrigin},        {{"8", "Locator"}, 8.0f, kLocator},
        {{"Default"}, 12.0f, kOrigin}, {{"0"}, 0.0f, 0},  // 0 clears both bits
        {{"0", "Locator"}, 0.0f, 0},   {{}, 0.0f, 0},
    };
    for (const Case& c : cases) {
        GameObject* g = C(0);
        // Both bits start set, so a case passes only if the action clears the one it does not
        // want.
        g->ai.flags = kOrigin | kLocator;
        RunWords("SetMaxMovementRange", c.words, g);
        EXPECT_FLOAT_EQ(g->ai.reachDistance, c.range);
        EXPECT_EQ(g->ai.flags & (kOrigin | kLocator), c.bits);
    }
}

TEST_F(MoveTuneTest, AllNonPartyReachesOnlyAIPlacedCharacters) {
    GameObject* placed = C(1);
    // The flag is what "All_Non_Party" looks for. Starting with the locator bit shows that it is
    // replaced, even though the call also says "Locator": in this order the character still ends
    // with kCharAIFlagReach alone.
    placed->modeFlags |= kModeFlagAISetMember;
    placed->ai.flags = kCharAIFlagReachLocator;
    GameObject* party = C(2);
    Run("SetMaxMovementRange", {"6", "All_Non_Party", "Locator"}, nullptr);
    EXPECT_FLOAT_EQ(placed->ai.reachDistance, 6.0f);
    EXPECT_EQ(placed->ai.flags & (kCharAIFlagReach | kCharAIFlagReachLocator), kCharAIFlagReach);
    EXPECT_EQ(party->ai.reachDistance, 0.0f);
    EXPECT_EQ(party->ai.flags, 0u);

    Run("SetDefaultMovementRange", {"3", "9"}, nullptr);
    EXPECT_FLOAT_EQ(CharAction_DefaultReach, 9.0f);  // the last one stays
}

TEST_F(MoveTuneTest, SetGravityHeight) {
    GameObject* g = C(0);
    // Set beforehand to show that giving a gravity height also turns gravity back on.
    g->statusFlags = kCharBehaveNoGravity;
    Run("SetGravityHeight", {"2.5"}, g);
    EXPECT_FLOAT_EQ(g->gravityHeight, 2.5f);
    EXPECT_EQ(g->statusFlags, 0u);
    Run("SetGravityHeight", {"2.5", "reset"}, g);
    EXPECT_EQ(g->gravityHeight, kTuneNone);
    for (int32_t n = 0; n < 20; ++n) {
        Run("SetGravityHeight", {"min=4", "max=6"}, g);
        EXPECT_GE(g->gravityHeight, 4.0f);
        EXPECT_LE(g->gravityHeight, 6.0f);
    }
    // The result of 1 lies below min=4, so a lone bound does not clamp the number either.
    Run("SetGravityHeight", {"min=4", "1"}, g);  // one bound alone is no range
    EXPECT_FLOAT_EQ(g->gravityHeight, 1.0f);
}

TEST_F(MoveTuneTest, ScaleGrowsLinearlyAndFinishesWhenTheTimeRunsOut) {
    GameObject* g = C(0);
    const float dt = 0.25f;
    const float expected[] = {1.25f, 1.5f, 1.75f, 2.0f};
    // With no override the growth starts from the scale of 1 and covers 1 in 1 s, so 0.25 an
    // update. The first call already takes a step, and the fourth both reaches 2 and finishes.
    for (int32_t n = 0; n < 4; ++n) {
        const int32_t result = Call("SetScaleOverride", {"2", "time=1"}, g, n == 0 ? 1 : 0, dt);
        EXPECT_EQ(result, n == 3 ? 1 : 0) << n;
        EXPECT_NEAR(g->scaleOverride, expected[n], 1e-5f) << n;
    }
    // A frame time that does not divide the time: the last update takes
    // only what is left.
    g->scaleOverride = 1.0f;
    // Going from 1 to 0.5 in 1 s, the updates of 0.3 s give 0.85, 0.7 and 0.55. The fourth has 0.1
    // s left and ends at 0.5; a full step would have gone on to 0.4.
    EXPECT_EQ(Run("SetScaleOverride", {"0.5", "time=1"}, g, 10, 0.3f), 4);
    EXPECT_NEAR(g->scaleOverride, 0.5f, 1e-5f);
}

TEST_F(MoveTuneTest, ScaleWithoutTime) {
    GameObject* g = C(0);
    EXPECT_EQ(Run("SetScaleOverride", {"1.5"}, g), 1);
    EXPECT_FLOAT_EQ(g->scaleOverride, 1.5f);
    // "reset" ignores the time: the override is dropped on the first call, with no gradual return.
    EXPECT_EQ(Run("SetScaleOverride", {"reset", "time=2"}, g), 1);
    EXPECT_EQ(g->scaleOverride, kTuneNone);
    Run("SetScaleOverride", {"min=2", "max=3"}, g);
    EXPECT_GE(g->scaleOverride, 2.0f);
    EXPECT_LE(g->scaleOverride, 3.0f);
}

TEST_F(MoveTuneTest, SetSplineStartsAndClearsTheFollower) {
    GameObject* g = C(0);
    // The upper-case name has to find "loop", so spline names are matched without regard to case.
    Run("SetSpline", {"spline=LOOP", "looping"}, g);
    ASSERT_EQ(g->pathFollower, &g->splineFollower);
    EXPECT_EQ(g->splineFollower.path, LevelPath_Points(Level_FindSplineByName(Scene(), "loop")));
    EXPECT_EQ(g->splineFollower.looping, 1);
    // An unknown name does not leave the old spline running: both the link and the follower's path
    // are cleared.
    Run("SetSpline", {"spline=nowhere"}, g);
    EXPECT_EQ(g->pathFollower, nullptr);
    EXPECT_EQ(g->splineFollower.path, nullptr);
}

TEST_F(MoveTuneTest, SelectRandomSplineChoosesAmongTheCandidates) {
    // "splines=" takes the start of a name, so "rail_" allows two candidates and must never yield
    // "loop", whatever the seed.
    for (int32_t seed = 1; seed < 40; ++seed) {
        Seed(seed);
        Run("SelectRandomSpline", {"splines=rail_"}, nullptr);
        EXPECT_TRUE(Selected() == "rail_a" || Selected() == "rail_b") << Selected();
    }
    Run("SelectRandomSpline", {"spline=loop"}, nullptr);
    EXPECT_EQ(Selected(), "loop");
    Run("SelectRandomSpline", {"spline=nowhere"}, nullptr);
    EXPECT_EQ(Selected(), "");  // cleared first
}

TEST_F(MoveTuneTest, UnusedKeepsTheSplinesNobodyFollows) {
    Follow(0, "rail_a");
    // With rail_a taken by character 0, one candidate is left, so each seed must give the same
    // answer.
    for (int32_t seed = 1; seed < 20; ++seed) {
        Seed(seed);
        Run("SelectRandomSpline", {"splines=rail_", "unused"}, nullptr);
        EXPECT_EQ(Selected(), "rail_b");
    }
    // A follower who is out of play does not count.
    Follow(1, "rail_b");
    // The character keeps its follower on rail_b and loses only the active flag, which is enough
    // to free the spline.
    C(1)->charFlags &= ~kCharFlagActive;
    Run("SelectRandomSpline", {"splines=rail_", "unused"}, nullptr);
    EXPECT_EQ(Selected(), "rail_b");
    // Every candidate in use: nothing is selected.
    Follow(2, "rail_b");
    // Character 2 is active, so both rails are now taken. "loop" is free but does not match
    // "rail_", and the earlier choice of rail_b must not remain.
    Run("SelectRandomSpline", {"splines=rail_", "unused"}, nullptr);
    EXPECT_EQ(Selected(), "");
}

}  // namespace
