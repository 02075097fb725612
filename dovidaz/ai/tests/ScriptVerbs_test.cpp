// The built-in AI script actions called directly: the table, the timed
// actions, the flag actions, facing, states and labels, the if-state, and
// the movement and route rows without a creature.
#include "davade/qocore/qoseams.h"
#include "davade/qocore/qostr.h"
#include "davade/qomath/qorand.h"
#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AIScript.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/MoveOrders.h"
#include "dovidaz/ai/tests/scriptkit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// The rows in order; `runtime`: a movement, route, sense or parameter row (MoveOrders.h).
struct VerbsName {
    const char* name;
    // Splits the rows between two tests: the false rows are called with a null creature but a real
    // instance, the true rows with every pointer null.
    bool runtime;
};
// The position in this list is the row number the built-in table must have, so inserting, removing
// or moving a built-in action means the same edit here. "Idle" is row 0 and "GotoLabel" row 60,
// the last. An entry too few would leave a null name at the end and fail the name comparison.
constexpr VerbsName kVerbsOrder[kAIScriptBuiltInActions] = {{"Idle", false},
                                                            {"SetState", false},
                                                            {"ResetTimer", false},
                                                            {"RetreatFromNearestOpponent", true},
                                                            {"RetreatFromOpponent", true},
                                                            {"MoveAwayFromPlayer", true},
                                                            {"MoveAwayFromPlayer2", true},
                                                            {"SetCircleDirection", false},
                                                            {"Circle", true},
                                                            {"CircleOpponent", true},
                                                            {"CirclePlayer", true},
                                                            {"FollowPlayer", true},
                                                            {"MoveAwayFromOpponent", true},
                                                            {"FollowOpponent", true},
                                                            {"FacePlayer", false},
                                                            {"FaceOpponent", false},
                                                            {"FaceLocator", true},
                                                            {"IgnoreWallSplines", false},
                                                            {"CheckWallSplines", false},
                                                            {"NoTerrain", false},
                                                            {"FlatTerrain", false},
                                                            {"ShadowTerrain", false},
                                                            {"DontUseShadowTerrain", false},
                                                            {"DontPush", false},
                                                            {"CanSeeBehind", false},
                                                            {"RequiresLOS", false},
                                                            {"SetFullPathSearch", false},
                                                            {"SetViewDistance", true},
                                                            {"SetMaxViewHeight", true},
                                                            {"SetMinViewHeight", true},
                                                            {"SetHearDistance", true},
                                                            {"SetMoveRadius", false},
                                                            {"GoToNode", true},
                                                            {"GoToNodeRandom", true},
                                                            {"GoToOrigin", true},
                                                            {"GoToLocator", true},
                                                            {"SetLocator", true},
                                                            {"SetRespawnLocator", true},
                                                            {"FollowPath", true},
                                                            {"MoveAwayFromNode", true},
                                                            {"BlockPath", true},
                                                            {"PathConnectionObstacle", true},
                                                            {"PathConnectionMaxLength", true},
                                                            {"NoLosCheck", false},
                                                            {"ResetToOrigin", true},
                                                            {"SetInterrupt", false},
                                                            {"ClearInterrupt", false},
                                                            {"SetIgnoreAntinodes", false},
                                                            {"NoShadows", false},
                                                            {"SetParam", true},
                                                            {"SetReturnToState", false},
                                                            {"ReturnToState", false},
                                                            {"NotifyStateChange", false},
                                                            {"If", false},
                                                            {"Else", false},
                                                            {"ElseIf", false},
                                                            {"AndIf", false},
                                                            {"OrIf", false},
                                                            {"EndIf", false},
                                                            {"Label", false},
                                                            {"GotoLabel", false}};

// What the test condition reports. Reset puts it back to false, so a test that needs it true sets
// it itself.
constinit bool g_verbsFlag = false;
// Ignores all its arguments and yields 1 or 0, so the script test "VerbsFlag == 1" holds exactly
// when g_verbsFlag is set.
float VerbsFlagTest(AISys*, AIScriptInst*, AICreature*, const char*, AIScriptArg) {
    return g_verbsFlag ? 1.0f : 0.0f;
}
const AIScriptConditionDef kVerbsConditions[] = {{"VerbsFlag", VerbsFlagTest, nullptr},
                                                 {nullptr, nullptr, nullptr}};

// Calls the action functions straight from the table, with no interpreter running, so the fixture
// does the interpreter's part: it clears the scratch fields, passes the words and says whether a
// call is the first. The tests act on one creature at the origin with an opponent, a nearest
// opponent, a player and a script of two states.
class ScriptVerbsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Runs before anything is built, so a table, hook or random sequence left by an earlier
        // test does not reach this one.
        Reset();
        AICreature_Init(&creature_);
        AICreature_Init(&opponent_);
        AICreature_Init(&nearest_);
        creature_.body = &body_;
        creature_.name = "Grunt";
        // The link goes both ways: actions start from the creature and reach the body, and the
        // body names its creature in return.
        body_.creature = &creature_;
        // SetMoveRadius without a value doubles this, which is where the 3.0 in its test comes
        // from.
        body_.radius = 1.5f;
        opponent_.body = &opponentBody_;
        nearest_.body = &nearestBody_;
        creature_.opponent = &opponent_;
        creature_.nearestOpponent = &nearest_;
        // Straight ahead of the creature along +z, which is direction 0. The height of 1 differs
        // from the creature's, so the offset test can see that the opponent's height is kept.
        opponentBody_.position.Set(0.0f, 1.0f, 10.0f, 1.0f);
        // On the -x side, well away from the chosen opponent's direction, so a test can tell which
        // of the two an action used.
        nearestBody_.position.Set(-4.0f, 0.0f, 0.0f, 1.0f);
        playerBody_.position.Set(3.0f, 0.0f, 3.0f, 1.0f);
        sys_.firstPlayer = &playerBody_;
        AddState(&walk_, "Walk");
        AddState(&run_, "Run");
        // The script's default for parameter 1. "SetParam param1 default" copies it into the
        // instance, whose own value is separate.
        script_.params[1].value = 6.0f;
        // Gives parameter 2 a name, so a script line can write "speed" in place of "param2".
        script_.params[2].name = const_cast<char*>("Speed");
        inst_ = &creature_.script;
        inst_->rootScript = &script_;
        inst_->script = &script_;
        // SetReturnToState without words records this state, and GotoLabel searches its action
        // list.
        inst_->state = &walk_;
    }
    // Repeats the reset because the tables and hooks outlive the fixture, and a test may have
    // registered a table that was a local of its body.
    void TearDown() override { Reset(); }

    static void Reset() {
        AIScriptResetForTests();
        AIPlugsResetForTests();
        QoSeamsResetForTests();
        QoRandResetForTests();
        g_verbsFlag = false;
    }

    void AddState(AIScriptState* state, const char* name) {
        state->name = const_cast<char*>(name);
        // The list takes the state by address, so the states are fixture members that live as long
        // as script_. They are found by name, and the order of the calls is the order in the list.
        AIScriptList_Append(&script_.states, state);
    }

    // What the interpreter clears before an action's first call.
    void ClearScratch() {
        // Only per-action scratch is cleared here. The if-state, goto index, state timer, next and
        // return states and the interrupt stay as they were, and several tests rely on that to
        // carry a value from one Begin to the next.
        inst_->scratchCounters[0] = inst_->scratchCounters[1] = 0;
        inst_->scratchIndex = 0;
        inst_->scratchLocator = nullptr;
        inst_->actionTimer = 0.0f;
        inst_->faceOffset = 0.0f;
        // With a face offset the creature's faceTarget points into this buffer, so the buffer and
        // the target are both cleared.
        std::memset(inst_->work, 0, sizeof inst_->work);
        inst_->scratchFloat = 0.0f;
        inst_->scratchWord = 0;
        creature_.goalRange = 0.0f;
        creature_.aiState = 0;
        creature_.currentNode = nullptr;
        creature_.faceTarget = nullptr;
    }

    // A null `creature` means creature_, so a call with no creature at all cannot go through here;
    // the tests that need one call the row's function directly.
    int32_t Call(const char* name, std::initializer_list<const char*> words, bool first,
                 float dt = 0.1f, AICreature* creature = nullptr) {
        // The actions take writable char pointers, so the words are copied into strings the
        // fixture owns. All the strings are in place before the first pointer is taken, since a
        // growing vector could move them and leave earlier pointers dangling.
        text_.assign(words.begin(), words.end());
        pointers_.clear();
        for (std::string& word : text_)
            pointers_.push_back(word.data());
        const AIScriptActionDef* row = ScriptKit_Row(g_AIScriptActions, name);
        EXPECT_NE(row, nullptr) << name;
        // The words stay valid until the next Call replaces text_. With no words the count is 0
        // and the pointer may be null.
        return row->fn(&sys_, inst_, creature ? creature : &creature_, pointers_.data(),
                       int32_t(pointers_.size()), first ? 1 : 0, dt);
    }
    // The first call after the scratch is cleared.
    int32_t Begin(const char* name, std::initializer_list<const char*> words, float dt = 0.1f) {
        ClearScratch();
        return Call(name, words, true, dt);
    }
    // Later calls until the action finishes: the number of calls, or -1 when
    // it has not finished after `limit`.
    int32_t CallsToFinish(const char* name, int32_t limit, float dt = 0.1f) {
        // The later calls carry no words, so an action can finish only by what its first call
        // stored in the instance. The Begin call is not part of the count.
        for (int32_t i = 1; i <= limit; ++i)
            if (Call(name, {}, false, dt))
                return i;
        return -1;
    }

    AISys sys_;
    AICreature creature_;
    AICreature opponent_;
    AICreature nearest_;
    AIBody body_{};
    AIBody opponentBody_{};
    AIBody nearestBody_{};
    AIBody playerBody_{};
    AIScript script_{};
    AIScriptState walk_{};
    AIScriptState run_{};
    // Not in the script after SetUp; the interrupt test adds it when it needs a state whose name
    // contains "id".
    AIScriptState hide_{};
    AIScriptInst* inst_ = nullptr;
    // Text of the last call's words; pointers_ points into these strings, so the two are always
    // refilled together.
    std::vector<std::string> text_;
    std::vector<char*> pointers_;
};

// ---------------------------------------------------------------------------
// The table

TEST_F(ScriptVerbsTest, TableHoldsTheRowsInOrderWithTheirWords) {
    for (int32_t i = 0; i < kAIScriptBuiltInActions; ++i) {
        const AIScriptActionDef& row = g_AIScriptActions[i];
        ASSERT_NE(row.name, nullptr) << i;
        EXPECT_STREQ(row.name, kVerbsOrder[i].name);
        EXPECT_NE(row.fn, nullptr) << row.name;
        // The upper 16 bits hold the row number and the lower 16 are zero: SetState, row 1, has
        // 0x10000 and GotoLabel, row 60, has 0x3C0000.
        EXPECT_EQ(row.word, uint32_t(i) << 16) << row.name;
    }
    // The table is one longer than the number of actions: a row with a null name ends it.
    EXPECT_EQ(g_AIScriptActions[kAIScriptBuiltInActions].name, nullptr);

    // Registering a game table numbers the rows with the same words, and the
    // game's row of the same name wins the lookup.
    AIScriptActionDef game[] = {{"Idle", ScriptKit_Row(g_AIScriptActions, "EndIf")->fn, 0xABu},
                                {nullptr, nullptr, 0}};
    AIScript_RegisterGameActions(game);
    for (int32_t i = 0; i < kAIScriptBuiltInActions; ++i)
        EXPECT_EQ(g_AIScriptActions[i].word, uint32_t(i) << 16) << g_AIScriptActions[i].name;
    // The game's row keeps its own 0xAB and gains 0x100, which tells it from a built-in row, whose
    // low half is 0.
    EXPECT_EQ(game[0].word, 0x1ABu);
    // The lookup ignores case and looks at the game's rows before the built-in ones. "gotolabel"
    // is not in the game table, so it falls through to the built-in row.
    EXPECT_EQ(AIScript_FindAction("idle"), &game[0]);
    EXPECT_EQ(AIScript_FindAction("gotolabel"), &g_AIScriptActions[60]);
}

// Without a creature every row the navigation library runs does nothing to
// bodies and finishes, except those that keep running by their own rule:
// SetState (always 0), ReturnToState (the row before it set a return state),
// Idle and the facing rows with no time (the facing rows face nothing and
// keep their timer).
TEST_F(ScriptVerbsTest, RowsWithoutACreatureFinishOrKeepTheirTimer) {
    // 255 means no goto is pending. With any other value the Label row would use its call to clear
    // the goto and return 0, where this loop expects 1.
    inst_->gotoIndex = 255;
    for (const VerbsName& name : kVerbsOrder) {
        if (name.runtime)
            continue;
        SCOPED_TRACE(name.name);
        ClearScratch();
        // A writable array, because the rows take char pointers. The word reads as "false" to the
        // flag rows, as an unknown name to SetState, and as no time to Idle and the facing rows.
        char word[] = "false";
        char* words[] = {word};
        const AIScriptActionDef* row = ScriptKit_Row(g_AIScriptActions, name.name);
        bool running = false;
        for (const char* runs : {"SetState", "ReturnToState", "Idle", "FacePlayer", "FaceOpponent"})
            running = running || std::strcmp(name.name, runs) == 0;
        // Rows run in table order on one instance, which matters for ReturnToState: it returns 0
        // only because SetReturnToState, two names earlier in the full list of steps, has just
        // stored a state that is still there.
        EXPECT_EQ(row->fn(&sys_, inst_, nullptr, words, 1, 1, 0.1f), running ? 0 : 1);
    }
    // The instance belongs to a creature that has a body, so an action that reached for the body
    // by way of the instance would show up here.
    EXPECT_EQ(body_.flags, 0u);
    EXPECT_EQ(body_.shadowFlags, 0u);
    for (const char* name : {"Idle", "FacePlayer", "FaceOpponent"}) {
        SCOPED_TRACE(name);
        ClearScratch();
        char word[] = "0.25";
        char* words[] = {word};
        const AIScriptActionDef* row = ScriptKit_Row(g_AIScriptActions, name);
        EXPECT_EQ(row->fn(&sys_, inst_, nullptr, nullptr, 0, 1, 0.1f), 0);
        // A step of 10 seconds ends nothing when no time was given: a timer of 0 means no limit,
        // not a limit already reached.
        EXPECT_EQ(row->fn(&sys_, inst_, nullptr, nullptr, 0, 0, 10.0f), 0);
        EXPECT_EQ(row->fn(&sys_, inst_, nullptr, words, 1, 1, 0.1f), 0);
        EXPECT_EQ(row->fn(&sys_, inst_, nullptr, nullptr, 0, 0, 0.1f), 0);
        // The first call counts as well: 0.25 goes to 0.15, then 0.05, then below zero, so the
        // second call after the first one finishes.
        EXPECT_EQ(row->fn(&sys_, inst_, nullptr, nullptr, 0, 0, 0.1f), 1);
    }
}

TEST_F(ScriptVerbsTest, KeyValueStartsOneCharacterAfterTheKey) {
    // The key is matched anywhere in the word and without regard to case, which is why
    // "my_frames=4" answers to "frames". A null result means the key is absent, while an empty
    // string means it is there with no value.
    EXPECT_STREQ(AIScript_WordValue("MinTime=2.5", "mintime"), "2.5");
    EXPECT_STREQ(AIScript_WordValue("my_frames=4", "frames"), "4");
    // A key that ends the word has an empty value, not the text after it.
    EXPECT_STREQ(AIScript_WordValue("frames", "frames"), "");
    EXPECT_EQ(AIScript_WordValue("maxtime=1", "mintime"), nullptr);
    EXPECT_EQ(AIScript_WordValue(nullptr, "mintime"), nullptr);
}

// ---------------------------------------------------------------------------
// Idle, ResetTimer

TEST_F(ScriptVerbsTest, IdleWithoutWordsNeverFinishes) {
    EXPECT_EQ(Begin("Idle", {}), 0);
    // With neither a frame count nor a time there is nothing to count down, so Idle holds its
    // place in the action list until something else changes the state.
    EXPECT_EQ(CallsToFinish("Idle", 500, 1.0f), -1);
    // Equal min and max times give no random time either.
    EXPECT_EQ(Begin("Idle", {"mintime=1", "maxtime=1"}), 0);
    // A random time is drawn only when the minimum is below the maximum. For 1 and 1 the timer
    // stays 0, which again means no limit.
    EXPECT_EQ(CallsToFinish("Idle", 100, 1.0f), -1);
}

TEST_F(ScriptVerbsTest, IdleCountsFramesAndTime) {
    // frames=3: the first call returns 0, the third call after it finishes.
    EXPECT_EQ(Begin("Idle", {"frames=3"}), 0);
    EXPECT_EQ(inst_->scratchCounters[0], 3);
    // The count goes 3, 2, 1, 0 over the later calls; the first call only stores it.
    EXPECT_EQ(CallsToFinish("Idle", 10), 3);
    // Frames are held to 255; negative frames count as none.
    EXPECT_EQ(Begin("Idle", {"frames=1000"}), 0);
    EXPECT_EQ(inst_->scratchCounters[0], 255);
    EXPECT_EQ(Begin("Idle", {"frames=-2"}), 0);
    EXPECT_EQ(inst_->scratchCounters[0], 0);
    // A count held to 0 is the same as no count, so the action runs on instead of finishing at
    // once.
    EXPECT_EQ(CallsToFinish("Idle", 100), -1);

    // A bare time counts down from the first call; the timer ends at 0.
    EXPECT_EQ(Begin("Idle", {"0.75"}, 0.25f), 0);
    // The first call already takes 0.25 off, leaving 0.5; the two later calls bring it to 0.25 and
    // then 0. Quarters are exact in binary, so the timer lands on 0 without rounding error.
    EXPECT_EQ(CallsToFinish("Idle", 10, 0.25f), 2);
    EXPECT_EQ(inst_->actionTimer, 0.0f);

    // mintime < maxtime: a random time between them; a bare time wins.
    EXPECT_EQ(Begin("Idle", {"mintime=1", "maxtime=2"}, 0.0f), 0);
    // The step of 0 in this call leaves the drawn time untouched, so the timer can be compared
    // with the limits directly.
    EXPECT_GE(inst_->actionTimer, 1.0f);
    EXPECT_LT(inst_->actionTimer, 2.0f);
    EXPECT_EQ(Begin("Idle", {"mintime=1", "maxtime=2", "5"}, 0.0f), 0);
    EXPECT_EQ(inst_->actionTimer, 5.0f);
}

TEST_F(ScriptVerbsTest, ResetTimerSetsTheStateTimer) {
    // Starts away from zero so that the reset shows.
    inst_->stateTimer = 9.0f;
    EXPECT_EQ(Begin("ResetTimer", {}), 1);
    EXPECT_EQ(inst_->stateTimer, 0.0f);
    EXPECT_EQ(Begin("ResetTimer", {"time=4"}), 1);
    EXPECT_EQ(inst_->stateTimer, 4.0f);
    // With min or max times: max × r2 + min × (1 − r1), "time" unused.
    QoRandResetForTests();
    // Draws the two numbers the action is about to draw, then resets the generator so it gives
    // them again. This holds only while the action draws exactly in this order.
    const float r1 = QoRandFloat();
    const float r2 = QoRandFloat();
    QoRandResetForTests();
    EXPECT_EQ(Begin("ResetTimer", {"time=4", "mintime=1", "maxtime=3"}), 1);
    // The first draw goes with the minimum and the second with the maximum. With both draws at 0.5
    // the result would be 1.5 + 0.5 = 2.
    EXPECT_FLOAT_EQ(inst_->stateTimer, 3.0f * r2 + 1.0f * (1.0f - r1));
}

// ---------------------------------------------------------------------------
// Flags

TEST_F(ScriptVerbsTest, SetCircleDirectionTakesEachWordInTurn) {
    EXPECT_EQ(Begin("SetCircleDirection", {"Clockwise"}), 1);
    EXPECT_TRUE(creature_.moveFlags & kAIMoveCircleSide);
    // The bit is still set from the call before; two reversals cancel out, so it ends as it began.
    // Case does not matter.
    EXPECT_EQ(Begin("SetCircleDirection", {"reverse", "REVERSE"}), 1);
    EXPECT_TRUE(creature_.moveFlags & kAIMoveCircleSide);
    // "AntiClockwise" clears the bit, the two reversals undo each other, and the unknown word is
    // passed over, so the bit ends clear.
    EXPECT_EQ(Begin("SetCircleDirection", {"AntiClockwise", "Reverse", "Reverse", "other"}), 1);
    EXPECT_FALSE(creature_.moveFlags & kAIMoveCircleSide);
    EXPECT_EQ(Begin("SetCircleDirection", {"Reverse"}), 1);
    EXPECT_TRUE(creature_.moveFlags & kAIMoveCircleSide);

    QoRandResetForTests();
    // A draw above one half stands for clockwise. The generator is reset after this draw so the
    // action sees the same number.
    const bool clockwise = QoRandFloat() > 0.5f;
    QoRandResetForTests();
    Begin("SetCircleDirection", {"Random"});
    EXPECT_EQ((creature_.moveFlags & kAIMoveCircleSide) != 0, clockwise);

    // Without a body nothing changes.
    creature_.body = nullptr;
    // The direction bit is set at this point, so a "Reverse" that got through would clear it and
    // be noticed.
    const uint32_t before = creature_.moveFlags;
    EXPECT_EQ(Begin("SetCircleDirection", {"Reverse"}), 1);
    EXPECT_EQ(creature_.moveFlags, before);
}

TEST_F(ScriptVerbsTest, FlagActionsSetTheirBitAndFalseUndoesIt) {
    struct Row {
        const char* name;
        // A pointer to member picks which word of the body the row works on, so one loop can cover
        // the body's flags, its shadow flags and the creature's AI flags.
        uint32_t AIBody::*bodyWord;  // null: the creature's AI flags
        uint32_t bit;
        // SetFullPathSearch is the one row here that works the other way round: the plain action
        // clears its bit and "false" sets it.
        bool sets;  // the bit the action sets (false: clears)
    };
    // The bits are written as numbers, not as the named constants, so renumbering a flag makes
    // this test fail.
    const Row rows[] = {
        {"IgnoreWallSplines", nullptr, 0x80u, true},
        {"RequiresLOS", nullptr, 0x20000u, true},
        {"NoTerrain", &AIBody::flags, 0x20u, true},
        {"NoLosCheck", &AIBody::flags, 0x800u, true},
        {"FlatTerrain", &AIBody::flags, 0x10u, true},
        {"ShadowTerrain", &AIBody::flags, 0x08u, true},
        {"DontUseShadowTerrain", &AIBody::flags, 0x80u, true},
        {"DontPush", &AIBody::flags, 0x02u, true},
        {"CanSeeBehind", &AIBody::flags, 0x1000u, true},
        {"SetFullPathSearch", &AIBody::flags, 0x100000u, false},
        {"NoShadows", &AIBody::shadowFlags, 0x2000u, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        uint32_t& word = row.bodyWord ? body_.*row.bodyWord : creature_.aiFlags;
        // Starts with all bits clear for a row that sets its bit, and all bits set for a row that
        // clears it, so both the expected change and any stray one can be seen.
        word = row.sets ? 0u : ~0u;
        EXPECT_EQ(Begin(row.name, {}), 1);
        EXPECT_EQ((word & row.bit) != 0, row.sets);
        EXPECT_EQ(word & ~row.bit, row.sets ? 0u : ~row.bit);  // no other bit moves
        EXPECT_EQ(Begin(row.name, {"FALSE"}), 1);
        EXPECT_EQ((word & row.bit) != 0, !row.sets);
        // Later calls do nothing.
        word ^= row.bit;
        EXPECT_EQ(Call(row.name, {}, false), 1);
        // The word now has the state the plain action leaves, so this is the later call that could
        // change it: acting on "false" would undo the bit.
        EXPECT_EQ(Call(row.name, {"false"}, false), 1);
        EXPECT_EQ((word & row.bit) != 0, row.sets);
    }
    // The body's options need a body.
    creature_.body = nullptr;
    // The rows that write to the body still finish when there is none, so a script line holding
    // them cannot stall the action list.
    EXPECT_EQ(Begin("NoTerrain", {}), 1);
    EXPECT_EQ(Begin("SetFullPathSearch", {"false"}), 1);
    EXPECT_EQ(Begin("NoShadows", {}), 1);
}

TEST_F(ScriptVerbsTest, CheckWallSplinesAlsoIgnoresThemWhenSet) {
    EXPECT_EQ(Begin("CheckWallSplines", {}), 1);
    // 0x180 covers two flags: 0x80 for ignoring wall splines and 0x100 for checking them. The
    // plain action sets both.
    EXPECT_EQ(creature_.aiFlags & 0x180u, 0x180u);
    creature_.aiFlags = 0;
    EXPECT_EQ(Begin("CheckWallSplines", {"false"}), 1);
    EXPECT_EQ(creature_.aiFlags & 0x180u, 0u);
    creature_.aiFlags = kAIFlagIgnoreWallSplines | kAIFlagCheckWallSplines;
    Begin("CheckWallSplines", {"false"});
    // "false" takes away only the check flag, 0x100. An ignore flag that was set stays set,
    // whichever action set it.
    EXPECT_EQ(creature_.aiFlags & 0x180u, 0x80u);
}

TEST_F(ScriptVerbsTest, SetMoveRadiusIsTwiceTheBodyRadiusOrTheValue) {
    EXPECT_EQ(Begin("SetMoveRadius", {}), 1);
    // Twice the body radius of 1.5.
    EXPECT_EQ(creature_.moveRadius, 3.0f);
    creature_.moveRadius = 0.0f;
    EXPECT_EQ(Begin("SetMoveRadius", {"Default"}), 1);
    EXPECT_EQ(creature_.moveRadius, 3.0f);
    EXPECT_EQ(Begin("SetMoveRadius", {"7"}), 1);
    EXPECT_EQ(creature_.moveRadius, 7.0f);
    creature_.body = nullptr;
    EXPECT_EQ(Begin("SetMoveRadius", {}), 1);
    // The default needs a body to measure. Without one the action finishes and the 7 from the call
    // before stays.
    EXPECT_EQ(creature_.moveRadius, 7.0f);
}

// The object the finder below returns. Reset does not touch it, so the test that sets it also
// clears it.
constinit GameObject* g_verbsCharacter = nullptr;
// Stands in for the game's character lookup: it knows "Hero" in any case and returns null for
// every other name.
GameObject* VerbsFindCharacter(AISys*, const char* name) {
    return QoStrICmp(name, "Hero") == 0 ? g_verbsCharacter : nullptr;
}

TEST_F(ScriptVerbsTest, SetIgnoreAntinodesOnTheCreatureOrANamedCharacter) {
    EXPECT_EQ(Begin("SetIgnoreAntinodes", {}), 1);
    EXPECT_TRUE(body_.flags & kAIBodyIgnoreAntinodes);
    EXPECT_EQ(Begin("SetIgnoreAntinodes", {"FALSE"}), 1);
    EXPECT_FALSE(body_.flags & kAIBodyIgnoreAntinodes);

    // A named character the game finds: its body, not the creature's.
    int heroRecord = 0;
    // The int only lends a distinct address. The object is matched as a pointer against a body's
    // `thing` and its contents mean nothing.
    g_verbsCharacter = reinterpret_cast<GameObject*>(&heroRecord);
    // Ties the player's body to the found object; this link is how the action gets from a
    // character's name to the body whose flag it sets.
    playerBody_.thing = g_verbsCharacter;
    AIHost_SetFindCharacter(VerbsFindCharacter);
    EXPECT_EQ(Begin("SetIgnoreAntinodes", {"character=Hero"}), 1);
    EXPECT_TRUE(playerBody_.flags & kAIBodyIgnoreAntinodes);
    EXPECT_FALSE(body_.flags & kAIBodyIgnoreAntinodes);
    // The two words may come in either order, and the name is compared without regard to case by
    // the finder.
    EXPECT_EQ(Begin("SetIgnoreAntinodes", {"false", "character=hero"}), 1);
    EXPECT_FALSE(playerBody_.flags & kAIBodyIgnoreAntinodes);
    // A character the game does not know: nothing changes.
    EXPECT_EQ(Begin("SetIgnoreAntinodes", {"character=Nobody"}), 1);
    // An unknown name does not fall back to the creature running the script, whose flag was clear
    // before the call and stays clear.
    EXPECT_FALSE(body_.flags & kAIBodyIgnoreAntinodes);
    // The address belonged to a local of this test and must not be kept past it.
    g_verbsCharacter = nullptr;
}

// ---------------------------------------------------------------------------
// Facing

TEST_F(ScriptVerbsTest, FacePlayerFacesTheFirstPlayerForEver) {
    EXPECT_EQ(Begin("FacePlayer", {}), 0);
    // The target is the address of the body's position, not a copy, so the creature keeps facing
    // the player as the player moves.
    EXPECT_EQ(creature_.faceTarget, &playerBody_.position);
    // Cleared by hand to show that the later calls set the target again and do not count on the
    // first one.
    creature_.faceTarget = nullptr;
    EXPECT_EQ(CallsToFinish("FacePlayer", 200, 1.0f), -1);
    EXPECT_EQ(creature_.faceTarget, &playerBody_.position);
    // No player: nothing to face, the action goes on.
    sys_.firstPlayer = nullptr;
    EXPECT_EQ(Begin("FacePlayer", {}), 0);
    EXPECT_EQ(creature_.faceTarget, nullptr);
    EXPECT_EQ(Begin("FacePlayer", {"0.75"}, 0.25f), 0);
    // The time runs down even with nothing to face: 0.75 is 0.5 after the first call, then 0.25,
    // then 0.
    EXPECT_EQ(CallsToFinish("FacePlayer", 10, 0.25f), 2);
}

TEST_F(ScriptVerbsTest, FaceOpponentFacesTheChosenOpponent) {
    EXPECT_EQ(Begin("FaceOpponent", {}), 0);
    EXPECT_EQ(creature_.faceTarget, &opponentBody_.position);
    EXPECT_EQ(Begin("FaceOpponent", {"nearest_opponent"}), 0);
    EXPECT_EQ(creature_.faceTarget, &nearestBody_.position);
    // An opponent without a body: nothing to face, no finish.
    nearest_.body = nullptr;
    // Begin has cleared the target, so null here means the action set none.
    EXPECT_EQ(Begin("FaceOpponent", {"nearest_opponent"}), 0);
    EXPECT_EQ(creature_.faceTarget, nullptr);
    EXPECT_EQ(CallsToFinish("FaceOpponent", 50, 1.0f), -1);
}

TEST_F(ScriptVerbsTest, FaceOpponentEndsWhenFacingWithin910Units) {
    // Creature at the origin, opponent straight ahead along +z (direction 0).
    struct Row {
        int32_t yaw;
        int32_t finished;
    };
    // A full turn is 65536 units, so 910 is about 5 degrees. The limit itself is outside: 909
    // finishes and 910 does not. Angles wrap, so 65536 - 909 and -909 are the same small turn to
    // the other side, and 32768 is facing directly away.
    const Row rows[] = {{0, 1},   {909, 1},  {65536 - 909, 1}, {-909, 1},
                        {910, 0}, {-910, 0}, {4000, 0},        {32768, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.yaw);
        body_.yaw = row.yaw;
        EXPECT_EQ(Begin("FaceOpponent", {"EndWhenFacing"}), row.finished);
    }
    // Not facing: it waits; turned to face the opponent it finishes.
    opponentBody_.position.Set(10.0f, 0.0f, 0.0f, 1.0f);
    body_.yaw = 0;
    EXPECT_EQ(Begin("FaceOpponent", {"endwhenfacing"}), 0);
    // This call has no words, so the request to end when facing must have been stored by the first
    // call.
    EXPECT_EQ(Call("FaceOpponent", {}, false), 0);
    // The opponent now stands along +x, a quarter turn or 16384 units. Being 500 off is within the
    // 910 limit.
    body_.yaw = 16384 + 500;
    EXPECT_EQ(Call("FaceOpponent", {}, false), 1);
    // The test is against the current opponent even when facing the nearest.
    body_.yaw = 16384;
    // The nearest opponent is along -x, directly behind this yaw, while the chosen opponent along
    // +x is straight ahead; finishing shows which one the angle was measured to.
    EXPECT_EQ(Begin("FaceOpponent", {"endwhenfacing", "nearest_opponent"}), 1);
    // Without "endwhenfacing" facing ends nothing.
    EXPECT_EQ(Begin("FaceOpponent", {}), 0);
    // With time left it still finishes as soon as it faces.
    body_.yaw = 0;
    EXPECT_EQ(Begin("FaceOpponent", {"endwhenfacing", "5"}), 0);
    body_.yaw = 16384;
    EXPECT_EQ(Call("FaceOpponent", {}, false), 1);
    // At most two steps of 0.1 have been taken from the 5 seconds, so it was the facing and not
    // the timer that ended the action.
    EXPECT_GT(inst_->actionTimer, 4.0f);
}

// Keeps the creature name the hook below was handed, so the test can check it. The test clears it
// itself, as Reset does not.
constinit const char* g_verbsWordCreature = nullptr;
// Returning true claims the word for the creature's kind, and the action then leaves it alone.
bool VerbsCharacterWord(const char* word, const char* creatureName) {
    g_verbsWordCreature = creatureName;
    return QoStrICmp(word, "endwhenfacing") == 0;
}

TEST_F(ScriptVerbsTest, FaceOpponentSkipsTheWordsTheCreaturesKindTakes) {
    AIHost_SetCharacterWord(VerbsCharacterWord);
    body_.yaw = 0;
    // The same call at the same yaw finishes at once without the hook. Here the word has been
    // claimed, so the action runs on as plain facing with no time limit.
    EXPECT_EQ(Begin("FaceOpponent", {"endwhenfacing"}), 0);
    EXPECT_STREQ(g_verbsWordCreature, "Grunt");
    g_verbsWordCreature = nullptr;
}

TEST_F(ScriptVerbsTest, FaceOpponentWithAnOffsetFacesAPointBesideIt) {
    body_.position.Set(0.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(Begin("FaceOpponent", {"faceoffset=2"}), 0);
    // The point beside the opponent is computed, so it needs storage that lasts: it is kept in the
    // instance's work buffer, and faceTarget points there.
    ASSERT_EQ(creature_.faceTarget, static_cast<void*>(inst_->work));
    float point[4];
    // Copied out as bytes because the buffer is not declared as floats.
    std::memcpy(point, inst_->work, sizeof point);
    // d = (0, 0, 10): the side vector (dz, 0, -dx) / |d| = (1, 0, 0).
    EXPECT_FLOAT_EQ(point[0], 2.0f);
    // The opponent's height is kept; only x and z take part in the offset. The point is (0, 1, 10)
    // plus 2 times (1, 0, 0), which is (2, 1, 10).
    EXPECT_FLOAT_EQ(point[1], 1.0f);
    EXPECT_FLOAT_EQ(point[2], 10.0f);
    // Standing on the opponent: its own position, no division by zero.
    body_.position.Set(0.0f, 5.0f, 10.0f, 1.0f);
    // The creature is 4 above the opponent, but the distance used is the flat one, which is 0 and
    // gives no side direction, so no offset is added.
    EXPECT_EQ(Begin("FaceOpponent", {"faceoffset=2"}), 0);
    std::memcpy(point, inst_->work, sizeof point);
    EXPECT_FLOAT_EQ(point[0], 0.0f);
    EXPECT_FLOAT_EQ(point[2], 10.0f);
}

// ---------------------------------------------------------------------------
// States and labels

TEST_F(ScriptVerbsTest, SetStateAsksForTheNamedStateAndKeepsBlockedMessagesOnRequest) {
    // SetState only records the wanted state and returns 0, so the action list stops at this line
    // until the switch is made. The state name is matched without regard to case.
    EXPECT_EQ(Begin("SetState", {"run", "keepblockedmessages"}), 0);
    EXPECT_EQ(inst_->nextState, &run_);
    EXPECT_TRUE(inst_->flags & kAIScriptInstKeepBlocked);
    EXPECT_EQ(Begin("SetState", {"Missing"}), 0);
    // An unknown name replaces the earlier request with null and does not leave the old one
    // pending. The keep flag is also decided anew by each first call, and here it is cleared.
    EXPECT_EQ(inst_->nextState, nullptr);
    EXPECT_FALSE(inst_->flags & kAIScriptInstKeepBlocked);
    // "KeepBlockedMessages" as the state name is the name.
    EXPECT_EQ(Begin("SetState", {"KeepBlockedMessages"}), 0);
    // Only words after the first are read as options, so a state could carry this name.
    EXPECT_FALSE(inst_->flags & kAIScriptInstKeepBlocked);
    // No words, or a later call: nothing, and it goes on running.
    inst_->nextState = &walk_;
    EXPECT_EQ(Begin("SetState", {}), 0);
    EXPECT_EQ(Call("SetState", {"Run"}, false), 0);
    EXPECT_EQ(inst_->nextState, &walk_);
}

TEST_F(ScriptVerbsTest, ReturnToStateGoesBackOnce) {
    EXPECT_EQ(Begin("SetReturnToState", {}), 1);
    // Without a word the state the instance is in now is the one to come back to.
    EXPECT_EQ(inst_->returnState, &walk_);
    EXPECT_EQ(Begin("SetReturnToState", {"State=RUN"}), 1);
    EXPECT_EQ(inst_->returnState, &run_);
    EXPECT_EQ(Begin("ReturnToState", {}), 0);
    // The stored state moves over to nextState and the store is emptied, so one SetReturnToState
    // serves one ReturnToState.
    EXPECT_EQ(inst_->nextState, &run_);
    EXPECT_EQ(inst_->returnState, nullptr);
    inst_->nextState = nullptr;
    // With nothing stored the action finishes instead of waiting, so the actions after it still
    // run.
    EXPECT_EQ(Begin("ReturnToState", {}), 1);
    EXPECT_EQ(inst_->nextState, nullptr);
}

TEST_F(ScriptVerbsTest, GotoLabelFindsTheFirstLabelOfThatName) {
    // 0 GotoLabel b; 1 Label a; 2 Idle b; 3 Label B; 4 Label b
    char a[] = "a";
    char b[] = "b";
    char bigB[] = "B";
    char* wordsA[] = {a};
    char* wordsB[] = {b};
    char* wordsBigB[] = {bigB};
    AIScriptAction actions[5] = {};
    // The goto index counts every action of the state from 0, not just the labels.
    actions[0] = {nullptr, nullptr, wordsB, 1, ScriptKit_Row(g_AIScriptActions, "GotoLabel")};
    actions[1] = {nullptr, nullptr, wordsA, 1, ScriptKit_Row(g_AIScriptActions, "Label")};
    // Carries the same word as the label but is not a Label row, so the search must look at the
    // row as well as the name.
    actions[2] = {nullptr, nullptr, wordsB, 1, ScriptKit_Row(g_AIScriptActions, "Idle")};
    // Matches "b" without regard to case and stands before the exact "b" at index 4, so the first
    // match wins over the closer spelling.
    actions[3] = {nullptr, nullptr, wordsBigB, 1, ScriptKit_Row(g_AIScriptActions, "Label")};
    actions[4] = {nullptr, nullptr, wordsB, 1, ScriptKit_Row(g_AIScriptActions, "Label")};
    // walk_ is the instance's current state, the one whose list GotoLabel searches.
    for (AIScriptAction& action : actions)
        AIScriptList_Append(&walk_.actions, &action);

    inst_->gotoIndex = 255;
    EXPECT_EQ(Begin("GotoLabel", {"b"}), 1);
    EXPECT_EQ(inst_->gotoIndex, 3);
    // A name no Label carries leaves the index as it was.
    inst_->gotoIndex = 255;
    EXPECT_EQ(Begin("GotoLabel", {"missing"}), 1);
    EXPECT_EQ(inst_->gotoIndex, 255);
    // A value other than 255 shows that a failed search leaves the index alone and does not reset
    // it to "none".
    inst_->gotoIndex = 1;
    EXPECT_EQ(Begin("GotoLabel", {"missing"}), 1);
    EXPECT_EQ(inst_->gotoIndex, 1);
    EXPECT_EQ(Begin("GotoLabel", {}), 1);
    EXPECT_EQ(inst_->gotoIndex, 1);

    // Label: a pending goto costs one call, which clears it.
    inst_->gotoIndex = 3;
    // Returning 0 here keeps the action list at the label for one more call; the next call finds
    // no pending goto and finishes.
    EXPECT_EQ(Begin("Label", {"B"}), 0);
    EXPECT_EQ(inst_->gotoIndex, 255);
    EXPECT_EQ(Call("Label", {"B"}, false), 1);
    EXPECT_EQ(Begin("Label", {"a"}), 1);
}

TEST_F(ScriptVerbsTest, CompiledActionLinesUseTheBuiltInRows) {
    ScriptKit_Reset();
    AIScript* script = ScriptKit_Compile("verbs", R"(
STATE Base
{
    ACTIONS
    {
        GotoLabel There
        Idle frames=3
        Label Here
        Label there
    }
}
)");
    ASSERT_NE(script, nullptr);
    AIScriptState* base = AIScript_FindState("Base", script);
    ASSERT_NE(base, nullptr);
    const char* names[] = {"GotoLabel", "Idle", "Label", "Label"};
    int32_t n = 0;
    for (const AIScriptAction* action = base->actions.head; action; action = action->next, ++n) {
        // Stops before names[n] would be read past its end if the compiler produced more actions
        // than the four written.
        ASSERT_LT(n, 4);
        ASSERT_NE(action->def, nullptr);
        EXPECT_STREQ(action->def->name, names[n]);
        // No game table is registered here, so the upper half of the word leads back to the very
        // row the compiler chose.
        EXPECT_EQ(action->def, &g_AIScriptActions[action->def->word >> 16]);
    }
    // Catches the opposite case, a list shorter than the four lines of the script.
    ASSERT_EQ(n, 4);
    // The goto search goes through the instance's state, so the instance must be moved from the
    // fixture's script to the compiled one first.
    inst_->script = script;
    inst_->state = base;
    inst_->gotoIndex = 255;
    const AIScriptAction* gotoLabel = base->actions.head;
    ClearScratch();
    // Called with the words the compiler stored, not through Call, so the compiled line itself is
    // what gets tested.
    EXPECT_EQ(
        gotoLabel->def->fn(&sys_, inst_, &creature_, gotoLabel->words, gotoLabel->count, 1, 0.1f),
        1);
    // "There" skips "Here" at index 2 and matches "there" at index 3, again without regard to
    // case.
    EXPECT_EQ(inst_->gotoIndex, 3);
}

// ---------------------------------------------------------------------------
// The if-state

TEST_F(ScriptVerbsTest, IfFamilyFollowsTheIfStateTable) {
    AIScript_RegisterGameConditions(kVerbsConditions);
    for (const bool flag : {false, true}) {
        g_verbsFlag = flag;
        char name[] = "VerbsFlag";
        char op[] = "==";
        char one[] = "1";
        char* words[] = {name, op, one};
        // Evaluates the same words directly, so a wrong table entry below can be told apart from a
        // condition that evaluates wrongly.
        const bool holds = AIScript_TestIf(&sys_, inst_, &creature_, words, 3);
        EXPECT_EQ(holds, flag);
        // A test that holds leaves the if-state at 0, one that fails leaves it at 1.
        const uint8_t test = holds ? 0 : 1;
        struct Row {
            const char* action;
            uint8_t after[4];  // the if-state after it, from 0, 1, 2 and 3
        };
        // ElseIf and Else coming from 0 give 2, because a branch has already held, and 2 then
        // lasts until EndIf or a new If. From 1 ElseIf tests and Else gives 0. AndIf tests only
        // from 0, where a failure can still change the result, and OrIf only from 1, where success
        // can. For example If failing gives 1, ElseIf holding gives 0, Else gives 2 and EndIf
        // gives 0.
        const Row rows[] = {
            {"If", {test, test, test, test}}, {"ElseIf", {2, test, 2, test}},
            {"AndIf", {test, 1, 2, 3}},       {"OrIf", {0, test, 2, 3}},
            {"Else", {2, 0, 2, 0}},           {"EndIf", {0, 0, 0, 0}},
        };
        for (const Row& row : rows) {
            for (uint8_t from = 0; from < 4; ++from) {
                SCOPED_TRACE(testing::Message()
                             << row.action << " from " << int(from) << " flag " << flag);
                // Begin does not clear the if-state, so the value set here is the one the action
                // starts from.
                inst_->ifState = from;
                // All six rows get the condition words; Else and EndIf give the same result for
                // both flag values, so they do not read them.
                EXPECT_EQ(Begin(row.action, {"VerbsFlag", "==", "1"}), 1);
                EXPECT_EQ(inst_->ifState, row.after[from]);
            }
        }
    }
}

TEST_F(ScriptVerbsTest, IfOnAnUnknownConditionFails) {
    inst_->ifState = 0;
    EXPECT_EQ(Begin("If", {"NoSuchCondition", "==", "1"}), 1);
    // An unknown condition counts as a failed test, so the branch is skipped and an Else after it
    // would run. An If without words is treated the same way.
    EXPECT_EQ(inst_->ifState, 1);
    inst_->ifState = 0;
    EXPECT_EQ(Begin("If", {}), 1);
    EXPECT_EQ(inst_->ifState, 1);
}

// ---------------------------------------------------------------------------
// The runtime's rows

TEST_F(ScriptVerbsTest, RuntimeRowsFinishWithoutCreatureOrInstance) {
    int32_t rows = 0;
    for (const VerbsName& row : kVerbsOrder) {
        if (!row.runtime)
            continue;
        SCOPED_TRACE(row.name);
        ++rows;
        // Each pointer is null, so these rows must check what they were given before using it, and
        // must report finished so that the action list moves on.
        EXPECT_EQ(ScriptKit_Row(g_AIScriptActions, row.name)
                      ->fn(nullptr, nullptr, nullptr, nullptr, 0, 1, 0.1f),
                  1);
    }
    // Keeps the loop from passing with rows left out: a movement row marked false in the list by
    // mistake changes this count.
    EXPECT_EQ(rows, 28);
}

TEST_F(ScriptVerbsTest, SetParamSetsAParameterOfTheInstance) {
    // Differs from the script's default of 6, so copying the default shows.
    inst_->params[1] = 1.0f;
    EXPECT_EQ(Begin("SetParam", {"PARAM1", "default"}), 1);
    EXPECT_EQ(inst_->params[1], 6.0f);
    // A name that is no parameter, or no value: nothing changes.
    EXPECT_EQ(Begin("SetParam", {"param4", "default"}), 1);
    EXPECT_EQ(Begin("SetParam", {"Strength", "default"}), 1);
    EXPECT_EQ(Begin("SetParam", {"param1"}), 1);
    EXPECT_EQ(inst_->params[1], 6.0f);
    // "inc=" and "dec=" work on the instance's present value: 6 + 2 is 8, and 8 - 3 is then 5. A
    // bare number replaces the value.
    EXPECT_EQ(Begin("SetParam", {"param1", "inc=2"}), 1);
    EXPECT_EQ(inst_->params[1], 8.0f);
    EXPECT_EQ(Begin("SetParam", {"param1", "dec=3"}), 1);
    EXPECT_EQ(inst_->params[1], 5.0f);
    // Found by the name SetUp gave parameter 2, without regard to case.
    EXPECT_EQ(Begin("SetParam", {"speed", "4"}), 1);
    EXPECT_EQ(inst_->params[2], 4.0f);
}

TEST_F(ScriptVerbsTest, InterruptRowsSetAndClearTheInstancesInterrupt) {
    // The state must exist for the "state=Hide" case below; otherwise a null result there could
    // just mean that the state was not found.
    AddState(&hide_, "Hide");
    EXPECT_EQ(Begin("SetInterrupt", {"priority=2", "state=Run", "id=5", "time=1.5"}), 1);
    EXPECT_EQ(inst_->interruptState, &run_);
    EXPECT_EQ(inst_->interruptPriority, 2);
    EXPECT_EQ(inst_->interruptId, 5);
    EXPECT_EQ(inst_->interruptTime, 1.5f);
    // Later calls of the step do nothing; a lower priority is refused; the
    // row still finishes.
    EXPECT_EQ(Call("SetInterrupt", {"priority=9", "state=Walk"}, false), 1);
    EXPECT_EQ(Begin("SetInterrupt", {"priority=1", "state=Walk"}), 1);
    // Still Run from the first request: the refused one did not replace any part of it.
    EXPECT_EQ(inst_->interruptState, &run_);
    // Clearing names the state exactly (case-sensitive) after "state=", on
    // the first call only.
    EXPECT_EQ(Begin("ClearInterrupt", {"state=run"}), 1);
    EXPECT_EQ(Begin("ClearInterrupt", {"Run"}), 1);
    EXPECT_EQ(Begin("ClearInterrupt", {}), 1);
    EXPECT_EQ(Call("ClearInterrupt", {"state=Run"}, false), 1);
    // None of the four attempts cleared it: wrong case, no "state=", no word at all, and a call
    // that was not the first.
    EXPECT_EQ(inst_->interruptState, &run_);
    EXPECT_EQ(Begin("ClearInterrupt", {"state=Run"}), 1);
    EXPECT_EQ(inst_->interruptState, nullptr);
    EXPECT_EQ(inst_->interruptPriority, 0);
    EXPECT_EQ(inst_->interruptId, 0);
    EXPECT_EQ(inst_->interruptTime, 0.0f);

    // Each word goes to the first key it holds: "priority", "id", "state",
    // "time". "state=Hide" holds "id" and names no state; a bare word names
    // none either; priority and id outside a byte are held to 0..255.
    struct Case {
        std::initializer_list<const char*> words;
        // Null means that no interrupt was set, in which case the priority and id stay 0 even when
        // the words gave a priority.
        const AIScriptState* state;
        int32_t priority, id;
    };
    // In the third case the keys match in any case and order. 1000 is held to 255 and -7 to 0.
    // Values are evaluated as expressions: "param1" reads the instance's parameter, set to 6
    // below, and "12/2" gives 6.
    const Case cases[] = {
        {{"state=Hide", "priority=4"}, nullptr, 0, 0},
        {{"Walk", "priority=4"}, nullptr, 0, 0},
        {{"TIME=2", "STATE=Walk", "Priority=7"}, &walk_, 7, 0},
        {{"priority=1000", "id=-7", "state=Walk"}, &walk_, 255, 0},
        {{"priority=3", "state=Nowhere"}, nullptr, 0, 0},
        {{"priority=param1", "id=12/2", "state=Run"}, &run_, 6, 6},
    };
    for (const Case& c : cases) {
        // A pending interrupt would refuse a lower priority, so without this the 255 of the fourth
        // case would block the 6 of the last. Clearing needs the exact name of the pending state;
        // with none pending an empty name is passed.
        AIScriptInst_ClearInterrupt(inst_,
                                    inst_->interruptState ? inst_->interruptState->name : "");
        inst_->params[1] = 6.0f;
        EXPECT_EQ(Begin("SetInterrupt", c.words), 1);
        EXPECT_EQ(inst_->interruptState, c.state) << *c.words.begin();
        EXPECT_EQ(inst_->interruptPriority, c.priority) << *c.words.begin();
        EXPECT_EQ(inst_->interruptId, c.id) << *c.words.begin();
    }
}

TEST_F(ScriptVerbsTest, NotifyStateChangeKeepsTheInstanceUntilFalse) {
    // Nothing is registered until a NotifyStateChange line runs.
    EXPECT_EQ(AIScript_StateChangeInstance(), nullptr);
    EXPECT_EQ(Begin("NotifyStateChange", {}), 1);
    EXPECT_EQ(AIScript_StateChangeInstance(), inst_);
    // "false" counts wherever it stands among the words, not just in first place.
    EXPECT_EQ(Begin("NotifyStateChange", {"now", "FALSE"}), 1);
    EXPECT_EQ(AIScript_StateChangeInstance(), nullptr);
    // This action also works on calls after the first, unlike the flag actions, so the word is
    // read each time.
    EXPECT_EQ(Call("NotifyStateChange", {"true"}, false), 1);
    EXPECT_EQ(AIScript_StateChangeInstance(), inst_);
}

TEST_F(ScriptVerbsTest, ASetInterruptLineLeadsTheInterpreterToItsStateInTime) {
    ScriptKit_Reset();
    // The Idle after SetInterrupt has no time, so it holds the action list in Base; only the
    // interrupt can lead to Flee.
    AIScript* script = ScriptKit_Compile("verbsinterrupt", R"(
STATE Base
{
    ACTIONS
    {
        SetInterrupt priority=3 state=Flee time=0.25
        Idle
    }
}
STATE Flee
{
}
)",
                                         &sys_);
    ASSERT_NE(script, nullptr);
    // Done after compiling and before the instance starts on the script.
    AIScript_LinkAll(&sys_);
    ASSERT_EQ(AIScriptInst_Start(&sys_, &creature_, inst_, nullptr, nullptr, nullptr, false, script,
                                 nullptr),
              1);
    // One interpreter step of 0.1 seconds. It returns 0 while the state stays the same and 1 on
    // the step that switches it.
    const auto update = [&] {
        return AIScriptInst_Update(&sys_, nullptr, &creature_, inst_, 0.1f, 1);
    };
    EXPECT_EQ(update(), 0);
    EXPECT_EQ(inst_->interruptPriority, 3);
    EXPECT_EQ(update(), 0);
    // The interrupt is pending but its time has not run out, so the state has not changed yet.
    EXPECT_STREQ(inst_->state->name, "Base");
    // The step that set the interrupt counts too: two steps make 0.2, short of 0.25, and the third
    // passes it.
    EXPECT_EQ(update(), 1);  // 0.25 s after it was set
    EXPECT_STREQ(inst_->state->name, "Flee");
    // Taking the interrupt also clears it, so one with a lower priority can be set afterwards.
    EXPECT_EQ(inst_->interruptPriority, 0);
}

}  // namespace
