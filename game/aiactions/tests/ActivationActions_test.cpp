// The activation, set and script-state actions on characters built in code:
// whole sets and single targets, the set-alive counters within the update,
// knock-out kinds, pending states by type and range, and revival under AI
// override control.
#include "game/aiactions/ActivationActions.h"

#include "dovidaz/ai/AIScript.h"
#include "game/ai/AIGameHooks.h"
#include "game/aiactions/tests/AIActionKit.h"
#include "game/characters/CharSight.h"
#include "game/characters/CharStun.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameFlags.h"
#include "game/gizmokinds/doors/DoorSystem.h"
#include "game/interactions/Tagging.h"

#include <string>
#include <vector>

namespace {

constexpr const char* kMemberScript = R"(
STATE Base
{
}
STATE Other
{
}
STATE Attack
{
}
STATE FreeWhipTied
{
}
)";

class ActivationActionsTest : public AIActionKit {
protected:
    void SetUp() override {
        AIActionKit::SetUp();
        ActivationActionsResetForTests();
        LastParty_Clear();
        playMode = 0;
        member = Compile("Member", kMemberScript);
        ASSERT_NE(member, nullptr);
    }
    void TearDown() override {
        ActivationActionsResetForTests();
        LastParty_Clear();
        playMode = 0;
        Tag_Settings.swapDisabled = 0;
        AIGame_LevelTypes = nullptr;
        AIActionKit::TearDown();
    }
    // Character i of the type in set `set`, on the member script in "Other".
    GameObject* Member(int32_t i, int32_t set, bool active, int32_t type = 0) {
        GameObject* c = Char(i, type, {}, active);
        c->setNumber = uint8_t(set);
        Start(c, member);
        AIScriptInst_EnterStateByName(Instance(c), "Other");
        return c;
    }
    static bool Active(const GameObject* c) { return (c->charFlags & kCharFlagActive) != 0; }

    AIScript* member = nullptr;
};

// A set number 1 to 32 reaches every member in use, inactive ones too; each
// raises its set's counter at once, so a condition later in the same update
// counts them.
TEST_F(ActivationActionsTest, ActivateWakesTheWholeSetAndCountsEachMember) {
    GameObject* asleep = Member(1, 2, false);
    GameObject* awake = Member(2, 2, true);
    GameObject* other = Member(3, 3, false);
    EXPECT_EQ(Call("Activate", {"set=2"}, nullptr), 1);
    EXPECT_TRUE(Active(asleep));
    EXPECT_TRUE(Active(awake));
    EXPECT_FALSE(Active(other));
    EXPECT_EQ(CharSight.setCounts[2], 2);
    EXPECT_EQ(CharSight.setCounts[3], 0);
    EXPECT_EQ(StateOf(asleep), "Base");
    EXPECT_EQ(StateOf(other), "Other");
    // A repeated call finishes at once without effect.
    EXPECT_EQ(Call("Activate", {"set=2"}, nullptr, 0), 1);
    EXPECT_EQ(CharSight.setCounts[2], 2);
}

// Without a set from 1 to 32 the action falls back to its single target.
TEST_F(ActivationActionsTest, ActivateWithoutAUsableSetActsOnItsTarget) {
    struct Case {
        std::vector<const char*> words;
        bool level;  // a level script: no own character
        bool ownActive;
        bool thiefActive;
    } cases[] = {
        {{}, false, true, false},
        {{}, true, false, false},
        {{"set=0"}, false, true, false},
        {{"set=33"}, false, true, false},
        {{"set=-1"}, false, true, false},
        {{"character=Thief"}, false, false, true},
        {{"character=Thief"}, true, false, true},
        {{"character=Nobody"}, false, false, false},
    };
    for (const Case& c : cases) {
        GameObject* own = Member(0, 5, false);
        GameObject* thief = Member(1, 0, false, 1);
        CharSight.setCounts[5] = 0;
        std::vector<std::string> text(c.words.begin(), c.words.end());
        const char* w0 = text.empty() ? nullptr : text[0].c_str();
        const int32_t result = w0 ? Call("Activate", {w0}, c.level ? nullptr : own)
                                  : Call("Activate", {}, c.level ? nullptr : own);
        const std::string label = w0 ? w0 : "(no words)";
        EXPECT_EQ(result, 1) << label;
        EXPECT_EQ(Active(own), c.ownActive) << label;
        EXPECT_EQ(Active(thief), c.thiefActive) << label;
        EXPECT_EQ(CharSight.setCounts[5], c.ownActive ? 1 : 0) << label;
    }
}

// A set's deactivation passes over members already out of play.
TEST_F(ActivationActionsTest, DeActivateSkipsMembersAlreadyOutOfPlay) {
    GameObject* awake = Member(1, 2, true);
    GameObject* asleep = Member(2, 2, false);
    GameObject* other = Member(3, 4, true);
    EXPECT_EQ(Call("DeActivate", {"set=2"}, nullptr), 1);
    EXPECT_FALSE(Active(awake));
    EXPECT_EQ(awake->inactive, 1);
    EXPECT_EQ(asleep->inactive, 0);
    EXPECT_TRUE(Active(other));
    EXPECT_EQ(Call("DeActivate", {"character=Guard"}, other), 1);  // the first Guard in use
    EXPECT_EQ(Call("DeActivate", {}, other), 1);
    EXPECT_FALSE(Active(other));
}

// Every word in turn: a number 1 to 32 is the set, "Reset" no set; the old
// set's counter is left for the next recount.
TEST_F(ActivationActionsTest, AddToSetReadsEveryWordInTurn) {
    struct Case {
        std::vector<const char*> words;
        int32_t set;
        int32_t raised;  // the new set's counter
    } cases[] = {
        {{"3"}, 3, 1},  {{"3", "Reset"}, 0, 0}, {{"Reset", "3"}, 3, 1},
        {{"40"}, 5, 0}, {{"0"}, 5, 0},          {{"RESET"}, 0, 0},
    };
    for (const Case& c : cases) {
        GameObject* own = Member(0, 5, true);
        for (int32_t& n : CharSight.setCounts)
            n = 0;
        if (c.words.size() == 1)
            EXPECT_EQ(Call("AddToSet", {c.words[0]}, own), 1);
        else
            EXPECT_EQ(Call("AddToSet", {c.words[0], c.words[1]}, own), 1);
        EXPECT_EQ(own->setNumber, c.set) << c.words[0];
        if (c.set != 5) {
            EXPECT_EQ(CharSight.setCounts[c.set], c.raised) << c.words[0];
        }
        EXPECT_EQ(CharSight.setCounts[5], 0) << c.words[0];
    }
    EXPECT_EQ(Call("AddToSet", {"3"}, nullptr), 1);  // a level script has no character
}

// "type=whip" ties the target; without an attacker the tie takes kind 255,
// with one the attacker's type's kind. Other kinds are written into the
// knock-out kind, and an unknown kind leaves 0.
TEST_F(ActivationActionsTest, SetDeActivatedTiesOrWritesItsKind) {
    data[1].whipTieKind = 7;
    struct Case {
        std::vector<const char*> words;
        int32_t ctxKind;
        int32_t tieKind;  // -1: not tied
    } cases[] = {
        {{"type=whip"}, kKnockOutTied, 255},
        {{"type=WHIP", "attacker=Thief"}, kKnockOutTied, 7},
        {{"type=mindtrick"}, 1, -1},
        {{"type=superdisable"}, 2, -1},
        {{"type=chain"}, 4, -1},
        {{"type=bogus"}, 0, -1},
        {{"time=2"}, 0, -1},
    };
    for (const Case& c : cases) {
        GameObject* own = Member(0, 0, true);
        Member(1, 0, true, 1);
        own->ctx.ctxKind = 9;
        own->actionKind = 99;
        if (c.words.size() == 1)
            EXPECT_EQ(Call("SetDeActivated", {c.words[0]}, own), 1);
        else
            EXPECT_EQ(Call("SetDeActivated", {c.words[0], c.words[1]}, own), 1);
        EXPECT_EQ(own->ctx.ctxKind, c.ctxKind) << c.words[0];
        EXPECT_EQ(own->actionKind, c.tieKind < 0 ? 99 : c.tieKind) << c.words[0];
    }
    // A name that finds nobody leaves the own character alone.
    GameObject* own = Member(0, 0, true);
    own->ctx.ctxKind = 9;
    EXPECT_EQ(Call("SetDeActivated", {"character=Nobody", "type=chain"}, own), 1);
    EXPECT_EQ(own->ctx.ctxKind, 9);
}

// A set's active members restart their base script in the state; a member
// whose script lacks it, an inactive member and a line without "state=" are
// left alone. On its own character the script jumps at once.
TEST_F(ActivationActionsTest, SetScriptStateRestartsBaseScripts) {
    GameObject* a = Member(1, 4, true);
    GameObject* b = Member(2, 4, false);
    GameObject* own = Member(3, 0, true);
    Instance(a)->refCount = 2;
    EXPECT_EQ(Call("SetScriptState", {"set=4"}, nullptr), 1);
    EXPECT_EQ(StateOf(a), "Other");
    EXPECT_EQ(Call("SetScriptState", {"set=4", "state=Attack"}, nullptr), 1);
    EXPECT_EQ(StateOf(a), "Attack");
    EXPECT_EQ(Instance(a)->refCount, 0);
    EXPECT_EQ(StateOf(b), "Other");
    EXPECT_EQ(Call("SetScriptState", {"state=Missing"}, own), 1);
    EXPECT_EQ(StateOf(own), "Other");
    EXPECT_EQ(Call("SetScriptState", {"state=attack"}, own), 1);
    EXPECT_EQ(StateOf(own), "Attack");
}

// Types reach their characters however far away without a range; a range
// alone reaches AI-placed characters near the script's character; without
// either only the own instance gets the pending state (none for a missing
// name).
TEST_F(ActivationActionsTest, SetStateAreaGivesPendingStatesByTypeAndRange) {
    static const AIGameTypeListEntry kLevelTypes[] = {{0, 0}, {1, 0}, {-1, 0}};
    AIGame_LevelTypes = kLevelTypes;
    GameObject* own = Member(0, 0, true);
    GameObject* nearGuard = Member(1, 0, true);
    GameObject* farThief = Member(2, 0, true, 1);
    GameObject* nearThief = Member(3, 0, true, 1);
    GameObject* unplaced = Member(4, 0, true, 1);
    nearGuard->pos = {1.0f, 0.0f, 0.0f};
    farThief->pos = {100.0f, 0.0f, 0.0f};
    nearThief->pos = {0.0f, 0.0f, 2.0f};
    for (GameObject* c : {nearGuard, farThief, nearThief})
        c->ai.placementIndex = 0;
    AIScriptState* attack = AIScript_FindState("Attack", member);
    auto pending = [&](GameObject* c) { return Instance(c)->nextState; };
    auto clear = [&] {
        for (GameObject* c : {own, nearGuard, farThief, nearThief, unplaced})
            Instance(c)->nextState = nullptr;
    };

    EXPECT_EQ(Call("SetStateArea", {"type=Thief", "State=Attack"}, own), 1);
    EXPECT_EQ(pending(farThief), attack);
    EXPECT_EQ(pending(nearThief), attack);
    EXPECT_EQ(pending(nearGuard), nullptr);
    EXPECT_EQ(pending(unplaced), nullptr);

    clear();
    EXPECT_EQ(Call("SetStateArea", {"range=1.5", "State=Attack"}, own), 1);
    EXPECT_EQ(pending(nearGuard), attack);
    EXPECT_EQ(pending(nearThief), nullptr);
    EXPECT_EQ(pending(farThief), nullptr);

    clear();
    EXPECT_EQ(Call("SetStateArea", {"type=Thief", "range=3", "State=Attack"}, own), 1);
    EXPECT_EQ(pending(nearThief), attack);
    EXPECT_EQ(pending(farThief), nullptr);

    clear();
    EXPECT_EQ(Call("SetStateArea", {"type=Nobody", "State=Attack"}, own), 1);
    EXPECT_EQ(pending(own), attack);
    Instance(own)->nextState = attack;
    EXPECT_EQ(Call("SetStateArea", {"State=Missing"}, own), 1);
    EXPECT_EQ(pending(own), nullptr);
}

// Under AI override control a dead character and its controller come back
// with full hit points; "FALSE" takes the control off again.
TEST_F(ActivationActionsTest, SetAIOverrideControlRevivesAndSwitchesTheBit) {
    data[0].shieldHitPoints = 3;
    GameObject* own = Member(0, 0, true);
    GameObject* rider = Member(1, 0, true);
    GameObject* thief = Member(2, 0, true, 1);
    own->rider = rider;
    for (GameObject* c : {own, rider}) {
        c->deadKind = 2;
        c->health = 0;
        c->maxHealth = 5;
        c->respawnTimers[0] = c->respawnTimers[1] = 4.0f;
    }
    EXPECT_EQ(Call("SetAIOverrideControl", {}, own), 1);
    for (GameObject* c : {own, rider}) {
        EXPECT_EQ(c->deadKind, 0);
        EXPECT_EQ(c->health, 5);
        EXPECT_EQ(c->shieldHits, 3);
        EXPECT_EQ(c->healthLevel, 4);
        EXPECT_EQ(c->respawnTimers[0] + c->respawnTimers[1], 0.0f);
    }
    EXPECT_NE(own->charFlags & 0x200u, 0u);
    EXPECT_EQ(Call("SetAIOverrideControl", {"false"}, own), 1);
    EXPECT_EQ(own->charFlags & 0x200u, 0u);
    EXPECT_EQ(Call("SetAIOverrideControl", {"xcharacter=Thief"}, own), 1);
    EXPECT_NE(thief->charFlags & 0x200u, 0u);
}

// A tied rider is freed by "ActivatePlayer character=rideobject".
TEST_F(ActivationActionsTest, ActivatePlayerFreesTheCharacterOrItsRider) {
    GameObject* own = Member(0, 0, true);
    GameObject* rider = Member(1, 0, true);
    own->rider = rider;
    for (GameObject* c : {own, rider})
        c->ctx.ctxKind = kKnockOutTied;
    EXPECT_EQ(Call("ActivatePlayer", {"character=rideobject"}, own), 1);
    EXPECT_EQ(StateOf(rider), "FreeWhipTied");
    EXPECT_EQ(StateOf(own), "Other");
    EXPECT_EQ(Call("ActivatePlayer", {}, own), 1);
    EXPECT_EQ(StateOf(own), "FreeWhipTied");
}

// The remembered party decides the slot; without one the "DebugChar="
// names do, in order. The switch that blocks swapping is off only for the
// call; nothing happens in level-play mode or for a type not listed.
TEST_F(ActivationActionsTest, LastPartyActivateJoinsTheRememberedParty) {
    GameObject* p1 = Member(0, 0, true, 2);
    MakePlayer(p1, 0);
    GameObject* own = Member(1, 0, false, 3);
    own->tagByte = kCharTagExcluded;
    Tag_Settings.swapDisabled = 1;

    playMode = 1;
    EXPECT_EQ(Call("LastPartyActivate", {"DebugChar=Buddy"}, own), 1);
    EXPECT_FALSE(Active(own));
    playMode = 0;
    EXPECT_EQ(Call("LastPartyActivate", {}, own), 1);  // no party, no names
    EXPECT_FALSE(Active(own));
    EXPECT_EQ(Call("LastPartyActivate", {"DebugChar=Guard"}, own), 1);  // not listed
    EXPECT_FALSE(Active(own));

    EXPECT_EQ(Call("LastPartyActivate", {"DebugChar=Buddy"}, own), 1);
    EXPECT_TRUE(Active(own));
    EXPECT_EQ(own->tagByte & kCharTagExcluded, 0);
    EXPECT_EQ(Tag_Settings.swapDisabled, 1);

    // A remembered party: the type's slot comes from it.
    GameObject* again = Member(2, 0, false, 3);
    LastParty.entries[0] = {3, 0};
    LastParty.count = 1;
    EXPECT_EQ(Call("LastPartyActivate", {}, again), 1);
    EXPECT_TRUE(Active(again));
    GameObject* stranger = Member(3, 0, false, 1);
    EXPECT_EQ(Call("LastPartyActivate", {"DebugChar=Thief"}, stranger), 1);
    EXPECT_FALSE(Active(stranger));
}

// A level script's lines run through the interpreter in one update: the set
// wakes, is counted and switches state before the next line reads it.
TEST_F(ActivationActionsTest, ALevelScriptWakesASetAndSendsItIntoAState) {
    GameObject* a = Member(1, 2, false);
    GameObject* b = Member(2, 2, false);
    AIScript* level = Compile("Level", R"(
STATE Base
{
    ACTIONS
    {
        Activate set=2
        SetScriptState set=2 state=Attack
        AddToSet 3
    }
}
)");
    ASSERT_NE(level, nullptr);
    Start(nullptr, level);
    AIScriptInst_Update(&sys, nullptr, nullptr, Instance(nullptr), kDt, 1);
    EXPECT_TRUE(Active(a) && Active(b));
    EXPECT_EQ(CharSight.setCounts[2], 2);
    EXPECT_EQ(StateOf(a), "Attack");
    EXPECT_EQ(StateOf(b), "Attack");
    EXPECT_EQ(CharSight.setCounts[3], 0);  // a level script has no character to add
}

}  // namespace
