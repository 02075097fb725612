// The movement and facing actions on a level of characters built in code:
// the movement goals and face targets they write, when they finish, and
// what they do without a target. The AI system holds the locators "Loc",
// "Loc_1", "Loc_Guard" and "ring".
#include "game/aiactions/MoveActions.h"

#include "game/aiactions/tests/AIActionKit.h"

#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/Locators.h"
#include "game/aiactions/AIActionTable.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

class MoveActionsTest : public AIActionKit {
protected:
    void SetUp() override {
        AIActionKit::SetUp();
        Locator("Loc", {10, 0, 0}, 0x4000);
        Locator("Loc_1", {0, 0, 10});
        Locator("Loc_Guard", {-10, 0, 0});
        Locator("ring", {0, 0, -10});
        sys.locators = locators.data();
        sys.locatorCount = int32_t(locators.size());
        walker = Char(0, 0, {0, 0, 0});
        walker->self = walker;
        walker->radius = 0.5f;
        player = Char(1, 2, {0, 0, 20});
        player->self = player;
        MakePlayer(player, 0);
    }
    void Locator(const char* name, QoVec at, int32_t yaw = 0) {
        AILOCATOR l{};
        AIRecordName_Set(l.fixedName, name);
        l.position = at;
        l.yaw = yaw;
        locators.push_back(l);
    }
    // Places the character (and its creature) at the point.
    static void Put(GameObject* c, QoVec at) {
        c->pos = c->centre = at;
        c->ai.position = VuVec(at);
    }
    // Runs the action as the runtime does, the scratch and the movement
    // request cleared first.
    int32_t Fresh(const char* action, std::initializer_list<const char*> words, GameObject* c,
                  int32_t updates = 1) {
        AIScriptInst* inst = Instance(c);
        inst->scratchCounters[0] = inst->scratchCounters[1] = 0;
        inst->scratchIndex = inst->scratchWord = 0;
        inst->actionTimer = inst->faceOffset = inst->scratchFloat = 0.0f;
        inst->scratchLocator = nullptr;
        for (uint32_t& w : inst->work)
            w = 0;
        if (c) {
            c->ai.goalRange = 0.0f;
            c->ai.faceTarget = nullptr;
            c->ai.moveFlags &= ~kAIMoveModeMask;
        }
        return Run(action, words, c, updates);
    }
    static QoVec Goal(const GameObject* c) { return c->ai.goalPoint; }
    static const float* Face(const GameObject* c) {
        return static_cast<const float*>(c->ai.faceTarget);
    }

    std::vector<AILOCATOR> locators;
    GameObject* walker = nullptr;
    GameObject* player = nullptr;
};

TEST_F(MoveActionsTest, TheRowsRunTheActions) {
    struct Case {
        const char* name;
        AIActionFn fn;
    } cases[] = {
        {"MoveForward", AIAction_MoveForward},
        {"FaceDirection", AIAction_FaceDirection},
        {"TurnToFaceOpponent", AIAction_TurnToFaceOpponent},
        {"FaceGizmo", AIAction_FaceGizmo},
        {"GoToGizmo", AIAction_GoToGizmo},
        {"StorePos", AIAction_StorePos},
        {"GoToStoredPos", AIAction_GoToStoredPos},
        {"MoveAwayFromNearestVehicle", AIAction_MoveAwayFromNearestVehicle},
        {"gotolocator", AIAction_GoToLocator},
        {"CircleLocator", AIAction_CircleLocator},
        {"FollowCharacter", AIAction_FollowCharacter},
        {"FOLLOWPLAYER", AIAction_FollowPlayer},
        {"WalkBackwards", AIAction_WalkBackwards},
        {"ReleaseLocator", AIAction_ReleaseLocator},
    };
    for (const Case& c : cases) {
        const AIScriptActionDef* row = AIScript_FindAction(c.name);
        ASSERT_NE(row, nullptr) << c.name;
        EXPECT_EQ(row->fn, c.fn) << c.name;
    }
}

TEST_F(MoveActionsTest, DegreesBecomeSixteenBitAngles) {
    struct Case {
        float degrees;
        int32_t angle;
    } cases[] = {// A negative number is taken as its low 16 bits: -90 as 65446.
                 {90, 16384}, {90.9f, 16384}, {0, 0}, {360, 0}, {-90, 52065}, {450, 16384}};
    for (const Case& c : cases)
        EXPECT_EQ(MoveActions_Degrees(c.degrees), c.angle) << c.degrees;
    EXPECT_EQ(MoveActions_Degrees(std::nanf("")), 0);
}

TEST_F(MoveActionsTest, FaceDirectionTurnsToAnAbsoluteYaw) {
    struct Case {
        std::vector<const char*> words;
        uint16_t heading;  // the character's yaw
        int32_t finishes;  // the call that finishes, 0 none within 5
    } cases[] = {
        {{"plus=90"}, 16384, 1},           // from 0, not from its yaw
        {{"plus=90"}, 16200, 0},           // 184 units off
        {{"plus=90"}, 16566, 1},           // 182 units off, within a degree
        {{"roty=0"}, 65400, 1},            // -136 units: within a degree
        {{"roty=180", "time=0.1"}, 0, 3},  // the time ends it, whatever the facing
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(&k - cases);
        walker->heading = k.heading;
        std::vector<std::string> text(k.words.begin(), k.words.end());
        int32_t got = 0;
        Instance(walker)->actionTimer = 0.0f;
        for (int32_t n = 1; n <= 5 && !got; ++n) {
            std::vector<char*> argv;
            for (std::string& w : text)
                argv.push_back(w.data());
            if (AIAction_FaceDirection(&sys, Instance(walker), &walker->ai, argv.data(),
                                       int32_t(argv.size()), n == 1, kDt))
                got = n;
        }
        EXPECT_EQ(got, k.finishes);
        // The face target: one unit along the heading.
        ASSERT_NE(Face(walker), nullptr);
    }
    walker->heading = 0;
    Fresh("FaceDirection", {"plus=90"}, walker);
    EXPECT_NEAR(Face(walker)[0], 1.0f, 1e-3f);
    EXPECT_NEAR(Face(walker)[2], 0.0f, 1e-3f);
}

TEST_F(MoveActionsTest, MoveForwardWalksItsHeadingAndRecordsItsTurn) {
    walker->heading = 0;
    EXPECT_EQ(Fresh("MoveForward", {}, walker, 3), 0);  // never finishes
    EXPECT_NEAR(Goal(walker).z, 10.0f, 1e-3f);
    EXPECT_EQ(walker->ai.moveFlags & kAIMoveModeMask, 7u);
    EXPECT_FLOAT_EQ(walker->ai.goalRange, 0.01f);
    Fresh("MoveForward", {"roty=90", "turn=90"}, walker);
    EXPECT_NEAR(Goal(walker).z, -10.0f, 1e-3f);
    // A random direction: the turn is added or taken away, and recorded.
    int32_t seen[2] = {};
    for (int32_t seed = 1; seed < 40; ++seed) {
        Seed(seed);
        Fresh("MoveForward", {"turn=90", "rand_turn_dir"}, walker);
        ASSERT_TRUE(AIActions_LastTurnDirection == 1 || AIActions_LastTurnDirection == -1);
        ++seen[AIActions_LastTurnDirection > 0];
        EXPECT_NEAR(Goal(walker).x, 10.0f * float(AIActions_LastTurnDirection), 1e-3f);
    }
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
    // Without a player 1 it waits without a goal.
    CurrentPlayerChar[0] = nullptr;
    walker->ai.moveFlags &= ~kAIMoveModeMask;
    EXPECT_EQ(Fresh("MoveForward", {}, walker), 0);
    EXPECT_EQ(walker->ai.moveFlags & kAIMoveModeMask, 0u);
}

TEST_F(MoveActionsTest, TurnToFaceOpponentHasATimeLimit) {
    GameObject* rival = Char(2, 1, {0, 0, -10});
    walker->ai.opponent = &rival->ai;
    rival->ai.body = &rival->ai.bodyRecord;
    rival->ai.bodyRecord.position = VuVec(rival->pos);
    walker->heading = 0;                                         // facing away
    EXPECT_EQ(Fresh("TurnToFaceOpponent", {}, walker, 40), 30);  // 0 becomes 1 s
    EXPECT_NEAR(Fresh("TurnToFaceOpponent", {"0.5"}, walker, 40), 15, 1);
    walker->heading = 0x8000 + 1000;  // within about 18 degrees
    EXPECT_EQ(Fresh("TurnToFaceOpponent", {"speed=2"}, walker), 1);
    walker->ai.opponent = nullptr;  // no target: it waits
    EXPECT_EQ(Fresh("TurnToFaceOpponent", {}, walker, 60), 0);
}

TEST_F(MoveActionsTest, GoToLocatorNamesArrivesAndWaits) {
    struct Case {
        std::vector<const char*> words;
        int8_t slot;
        float x, z;
    } cases[] = {
        {{"name", "Loc"}, -1, 10, 0},
        {{"indexed", "name", "Loc"}, 1, 0, 10},
        {{"personal", "name", "Loc"}, -1, -10, 0},
        {{"name", "Loc", "indexed"}, 1, 10, 0},  // the choice counts for later names only
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(&k - cases);
        walker->playerIndex = k.slot;
        Put(walker, {0, 0, 0});
        std::vector<std::string> text(k.words.begin(), k.words.end());
        std::vector<char*> argv;
        for (std::string& w : text)
            argv.push_back(w.data());
        Instance(walker)->scratchWord = 0;
        EXPECT_EQ(AIAction_GoToLocator(&sys, Instance(walker), &walker->ai, argv.data(),
                                       int32_t(argv.size()), 1, kDt),
                  0);
        EXPECT_FLOAT_EQ(Goal(walker).x, k.x);
        EXPECT_FLOAT_EQ(Goal(walker).z, k.z);
    }
    walker->playerIndex = -1;
    // Arrived on the first later call; the 0.01 s wait ends on the next.
    Put(walker, {10, 0, 0.5f});
    EXPECT_EQ(Fresh("GoToLocator", {"name", "Loc", "goalrange=0.5"}, walker, 5), 3);
    // Arrived, it faces the point one unit ahead of the locator.
    ASSERT_NE(Face(walker), nullptr);
    // Out of range it keeps going; XZ only with "xz_rangecheck".
    Put(walker, {10, 5, 0});
    EXPECT_EQ(Fresh("GoToLocator", {"name", "Loc"}, walker, 5), 0);
    EXPECT_EQ(Fresh("GoToLocator", {"name", "Loc", "xz_rangecheck"}, walker, 5), 3);
    // A wait of 0.1 s after arrival.
    EXPECT_EQ(Fresh("GoToLocator", {"name", "Loc", "xz_rangecheck", "waittime=0.1"}, walker, 9), 5);
    // "teleport" last: the character's own locator; without one it finishes.
    walker->ai.script.locator = &locators[3];
    Put(walker, {0, 0, 0});
    EXPECT_EQ(Fresh("GoToLocator", {"teleport"}, walker), 1);
    EXPECT_FLOAT_EQ(walker->pos.z, -10.0f);
    walker->ai.script.locator = nullptr;
    EXPECT_EQ(Fresh("GoToLocator", {"name", "nowhere"}, walker), 1);
    EXPECT_EQ(Fresh("GoToLocator", {}, walker), 1);
    // "must_reach_destination": unreachable, the game moves it there.
    Put(walker, {0, 0, 0});
    walker->ai.aiFlags |= kAIFlagPathBlocked;
    AIHost_ForceMoveTo = [](GameObject*, const QoVec*) { return true; };
    EXPECT_EQ(Fresh("GoToLocator", {"name", "Loc"}, walker, 5), 0);
    EXPECT_EQ(Fresh("GoToLocator", {"name", "Loc", "must_reach_destination"}, walker, 5), 2);
}

TEST_F(MoveActionsTest, CircleLocatorReverseTwiceRestoresItsDirection) {
    walker->ai.moveFlags = kAIMoveCircleSide;
    EXPECT_EQ(Fresh("CircleLocator", {"name=Loc", "reverse", "reverse", "3"}, walker, 4), 0);
    EXPECT_NE(walker->ai.moveFlags & kAIMoveCircleSide, 0u);
    EXPECT_EQ(walker->ai.moveFlags & kAIMoveModeMask, 3u);
    EXPECT_FLOAT_EQ(walker->ai.goalRadius, 3.0f);
    Fresh("CircleLocator", {"name=Loc", "reverse"}, walker);
    EXPECT_EQ(walker->ai.moveFlags & kAIMoveCircleSide, 0u);
    // The name after "teleport=", read within the word.
    Fresh("CircleLocator", {"teleport=ring"}, walker);
    EXPECT_FLOAT_EQ(Goal(walker).z, -10.0f);
    EXPECT_EQ(Fresh("CircleLocator", {"teleport"}, walker), 1);  // no name, no locator
}

TEST_F(MoveActionsTest, FollowPlayerFollowsTheNearerPlayerAtTheFollowDistance) {
    GameObject* second = Char(2, 3, {0, 0, -5});
    MakePlayer(second, 1);
    EXPECT_EQ(Fresh("FollowPlayer", {"nearest", "2"}, walker, 3), 0);
    EXPECT_FLOAT_EQ(Goal(walker).z, -5.0f);  // player 2 is nearer
    EXPECT_FLOAT_EQ(walker->ai.goalRange, 2.0f);
    EXPECT_EQ(Fresh("FollowPlayer", {"ignore_radius"}, walker), 0);
    EXPECT_FLOAT_EQ(Goal(walker).z, 20.0f);  // player 1 without "nearest"
    EXPECT_FLOAT_EQ(walker->ai.goalRadius, 0.0f);
    EXPECT_EQ(Fresh("FollowPlayer", {"can_go_off_path"}, walker), 0);
    EXPECT_EQ(walker->ai.moveFlags & kAIMoveModeMask, 7u);
    // Without player 1 it waits.
    CurrentPlayerChar[0] = nullptr;
    EXPECT_EQ(Fresh("FollowPlayer", {}, walker, 3), 0);
}

TEST_F(MoveActionsTest, StoredPositionsAndTheWayBack) {
    Put(walker, {3, 0, 4});
    EXPECT_EQ(Fresh("StorePos", {}, walker), 1);
    EXPECT_FLOAT_EQ(walker->storedPos.x, 3.0f);
    // "origin" for a character nobody placed stores nothing.
    Put(walker, {7, 0, 7});
    EXPECT_EQ(Fresh("StorePos", {"origin"}, walker), 1);
    EXPECT_FLOAT_EQ(walker->storedPos.x, 3.0f);
    EXPECT_EQ(Fresh("GoToStoredPos", {}, walker, 5), 0);
    EXPECT_FLOAT_EQ(Goal(walker).x, 3.0f);
    Put(walker, {3.1f, 0, 4});
    EXPECT_EQ(Fresh("GoToStoredPos", {}, walker, 5), 2);
}

TEST_F(MoveActionsTest, WithoutTargetsTheyWaitOrFinish) {
    // No vehicle: it never finishes and sets no goal.
    EXPECT_EQ(Fresh("MoveAwayFromNearestVehicle", {"face"}, walker, 10), 0);
    EXPECT_EQ(walker->ai.moveFlags & kAIMoveModeMask, 0u);
    // A level script (no creature) finishes the one-call actions at once.
    EXPECT_EQ(Fresh("FaceDirection", {"plus=90"}, nullptr), 1);
    EXPECT_EQ(Fresh("GoToLocator", {"name", "Loc"}, nullptr), 1);
    EXPECT_EQ(Fresh("GoToGizmo", {"teleport", "nothing"}, walker), 1);
    EXPECT_EQ(Fresh("FaceGizmo", {"name=nothing"}, walker, 4), 0);  // no gizmo: it waits
    // "ReleaseLocator" forgets the named character's locator.
    player->ai.script.locator = &locators[0];
    walker->ai.script.locator = &locators[1];
    EXPECT_EQ(Fresh("ReleaseLocator", {"character=Hero"}, walker), 1);
    EXPECT_EQ(player->ai.script.locator, nullptr);
    EXPECT_EQ(walker->ai.script.locator, &locators[1]);
}

}  // namespace
