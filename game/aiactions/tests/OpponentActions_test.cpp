// The opponent-choosing and shooting-tune actions and the nearest-character
// searches, on characters of the action kit's level.
#include "game/aiactions/OpponentActions.h"
#include "game/aiactions/tests/AIActionKit.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// SetUp() puts the acting character at the origin as character 0 of type 0 and starts a one-state
// script on it, so Call(), Run() and Instance(own) have a running script to work with. Tests add
// further characters around it, and distances from it can be read straight off their coordinates.
class OpponentActionsTest : public AIActionKit {
protected:
    void SetUp() override {
        AIActionKit::SetUp();
        own = Char(0, 0, {0.0f, 0.0f, 0.0f});
        Start(own, Compile("choose", "STATE Base { }"));
    }
    // ai.opponent refers to the AI record inside a character, not to the character, so it is cast
    // and followed back to its owner. Null means that no opponent is chosen.
    GameObject* Opponent() const {
        return own->ai.opponent ? static_cast<CharAIRecord*>(own->ai.opponent)->character : nullptr;
    }
    GameObject* own = nullptr;
};

TEST_F(OpponentActionsTest, TheLastWordThatChoosesWins) {
    GameObject* greeter = Char(3, 1, {2.0f, 0.0f, 0.0f});
    own->greeter = greeter;
    Char(4, 2, {3.0f, 0.0f, 0.0f});
    struct Case {
        std::initializer_list<const char*> words;
        GameObject* chosen;
    } cases[] = {
        {{"opponent=nobody_here", "opponent=greeter"}, greeter},
        {{"opponent=greeter", "opponent=nobody_here"}, nullptr},
        {{"opponent=greeter", "opponent=nearest"}, nullptr},
        {{"opponentType=Hero"}, &chars[4]},
        {{"opponentType=Nobody"}, nullptr},
        {{}, nullptr},
    };
    for (const Case& c : cases) {
        // Each case begins with a leftover opponent, so an expected null shows that the action
        // cleared it. In the third case "nearest" finds nobody and still overrides the greeter
        // found by the word before it.
        own->ai.opponent = &chars[7].ai;
        EXPECT_EQ(Call("SetOpponent", c.words, own), 1);
        EXPECT_EQ(Opponent(), c.chosen);
    }
    // "last_attacker", and "opponent=opponent" keeps what the AI has.
    own->lastAttacker = greeter;
    EXPECT_EQ(Call("SetOpponent", {"last_attacker"}, own), 1);
    EXPECT_EQ(Opponent(), greeter);
    EXPECT_EQ(Call("SetOpponent", {"opponent=opponent"}, own), 1);
    EXPECT_EQ(Opponent(), greeter);
}

TEST_F(OpponentActionsTest, MekkinRotatesOverTheRobotsGameWide) {
    for (int32_t i = 0; i < 2; ++i) {
        GameObject* robot = Char(5 + i, 3, {float(i), 0.0f, 0.0f});
        MakePlayer(robot, i);
    }
    // Both robots are of type 3, so one flag on the type makes candidates of the two.
    types[3].flags |= kCharTypeRobotKind;
    GameObject* seen[3] = {};
    // With two candidates the first call picks the second robot, the next one the first, and the
    // third call wraps round again.
    for (GameObject*& s : seen) {
        EXPECT_EQ(Call("SetOpponent", {"opponent=mekkin"}, own), 1);
        s = Opponent();
    }
    EXPECT_EQ(seen[0], &chars[6]);
    EXPECT_EQ(seen[1], &chars[5]);
    EXPECT_EQ(seen[2], &chars[6]);
    // The counter is global and would carry the rotation into whichever test runs next.
    OpponentActionsResetForTests();
    EXPECT_EQ(OpponentActions_MekkinCounter, 0);
}

TEST_F(OpponentActionsTest, TheNearestPlayerIsControlledAndTheFirstOfEqualsWins) {
    // a and b are both 3 m from the origin, so only their order decides between them; c is at 1 m.
    GameObject* a = Char(5, 2, {3.0f, 0.0f, 0.0f});
    GameObject* b = Char(6, 2, {-3.0f, 0.0f, 0.0f});
    GameObject* c = Char(7, 2, {1.0f, 0.0f, 0.0f});
    MakePlayer(a, 0);
    MakePlayer(b, 1);
    MakePlayer(c, 2);
    a->charFlags |= kCharFlagPlayerControlled;
    b->charFlags |= kCharFlagPlayerControlled;
    const QoVec origin{};
    EXPECT_EQ(Chars_NearestPlayer(&origin), a);  // c is nearer but not controlled
    EXPECT_EQ(Chars_NearestPlayer(nullptr), nullptr);
    // c is in the player table but has no controlled flag, so it counts as a non-player. At 1 m it
    // is inside the range of 1.5 and outside that of 0.5.
    EXPECT_EQ(Chars_NearestNonPlayer(own, 1.5f), c);
    EXPECT_EQ(Chars_NearestNonPlayer(own, 0.5f), nullptr);
    EXPECT_EQ(Call("SetOpponent", {"nearest_nonplayer=2"}, own), 1);
    EXPECT_EQ(Opponent(), c);
}

TEST_F(OpponentActionsTest, ShootAccuracyAndTheOnlyAttackSet) {
    // The word is an accuracy in percent, while the stored byte is the inaccuracy: 50 leaves half
    // of 255, 127.5, cut to 127. Values outside 0 to 100 are clamped, so 150 stores 0 and -5
    // stores 255.
    struct Case {
        const char* word;
        uint8_t stored;
    } cases[] = {{"50", 127}, {"100", 0}, {"0", 255}, {"150", 0}, {"-5", 255}};
    for (const Case& c : cases) {
        EXPECT_EQ(Call("SetShootAccuracy", {c.word}, own), 1);
        EXPECT_EQ(own->shotInaccuracy, c.stored) << c.word;
    }
    // The last case left 255, so the 0 here was written by the call without words.
    EXPECT_EQ(Call("SetShootAccuracy", {}, own), 1);
    EXPECT_EQ(own->shotInaccuracy, 0);

    EXPECT_EQ(Call("SetOnlyAttackSet", {"3"}, own), 1);
    EXPECT_EQ(own->onlyAttackSet, 3);
    EXPECT_EQ(Call("SetOnlyAttackSet", {"3", "all"}, own), 1);
    EXPECT_EQ(own->onlyAttackSet, 255);
    // A script parameter is a float and is truncated, not rounded: 7.9 gives set 7.
    Instance(own)->params[1] = 7.9f;
    EXPECT_EQ(Call("SetOnlyAttackSet", {"scriptparam=1"}, own), 1);
    EXPECT_EQ(own->onlyAttackSet, 7);

    own->greeter = &chars[3];
    EXPECT_EQ(Call("ClearGreeter", {}, own), 1);
    EXPECT_EQ(own->greeter, nullptr);
}

TEST_F(OpponentActionsTest, BurstShootFiresTwoQuickShotsThenWaits) {
    PadInput pad{};
    own->input = &pad;
    // At 0.05 s an update: shots at 0 and 0.1 s, the burst's 1.5 s wait,
    // then the next burst; it never finishes.
    const float dt = 0.05f;
    std::vector<int32_t> shots;
    for (int32_t n = 0; n < 50; ++n) {
        // Clearing the buttons before each update ties a press to the update that made it.
        pad.pressed = 0;
        EXPECT_EQ(Call("BurstShoot", {"MinBullets=2", "MaxBullets=2"}, own, n == 0 ? 1 : 0, dt), 0);
        if (pad.pressed & kPadInputAction)
            shots.push_back(n);
    }
    ASSERT_GE(shots.size(), 4u);
    EXPECT_EQ(shots[0], 0);
    EXPECT_EQ(shots[1] - shots[0], 3);   // 0.1 s counted down at 0.05 s, then fired
    EXPECT_GE(shots[2] - shots[1], 30);  // the 1.5 s between bursts
    EXPECT_EQ(shots[3] - shots[2], 3);
}

TEST_F(OpponentActionsTest, BurstShootInTheConeOnly) {
    PadInput pad{};
    own->input = &pad;
    GameObject* foe = Char(3, 1, {0.0f, 0.0f, 5.0f});  // straight ahead (heading 0: +z)
    own->ai.opponent = &foe->ai;
    EXPECT_EQ(Call("BurstShoot", {"TargetMustBeInCone"}, own), 0);
    EXPECT_NE(pad.pressed & kPadInputAction, 0u);
    pad.pressed = 0;
    // The foe is now along +x, 90 degrees off the heading, so no press may follow.
    foe->pos = {5.0f, 0.0f, 0.0f};  // at its side
    EXPECT_EQ(Call("BurstShoot", {"TargetMustBeInCone"}, own), 0);
    EXPECT_EQ(pad.pressed, 0u);
}

TEST_F(OpponentActionsTest, FaceClosestPlayerForAGivenTime) {
    PadInput pad{};
    own->input = &pad;
    GameObject* p = Char(3, 2, {4.0f, 0.0f, 0.0f});
    MakePlayer(p, 0);
    p->charFlags |= kCharFlagPlayerControlled;
    // 4 s at 0.125 s an update is 32 updates; 0.125 is exact in binary, so no rounding shifts the
    // count.
    EXPECT_EQ(Run("FaceClosestPlayer", {"4"}, own, 200, 0.125f), 32);
    EXPECT_EQ(pad.facePoint, &p->centre);
    EXPECT_EQ(Run("FaceClosestPlayer", {}, own, 200, 0.125f), 0);  // without words: for ever
}

TEST_F(OpponentActionsTest, GreetWithNobodyToGreetFinishesAtOnce) {
    EXPECT_EQ(Run("Greet", {}, own, 3), 1);
    EXPECT_EQ(Run("Greet", {"Opponent"}, own, 3), 1);
}

TEST_F(OpponentActionsTest, GoToGreeterWaitsForAGreeterAndEndsAfterArriving) {
    EXPECT_EQ(Run("GoToGreeter", {}, own, 20), 0);
    GameObject* g = Char(3, 1, {6.0f, 0.0f, 0.0f});
    own->greeter = g;
    EXPECT_EQ(Run("GoToGreeter", {"goalrange=1"}, own, 5), 0);  // far: walking there
    EXPECT_EQ(own->ai.moveFlags & 7u, 1u);
    EXPECT_FLOAT_EQ(own->ai.goalPoint.x, 6.0f);
    // 0.8 m short of the greeter, which is inside the goal range of 1.
    own->pos = {5.2f, 0.0f, 0.0f};
    // Arrived: it finishes on the update after.
    EXPECT_EQ(Run("GoToGreeter", {"goalrange=1"}, own, 5), 2);
}

}  // namespace
