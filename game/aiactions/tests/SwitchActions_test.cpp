// The switch family: one table of cases per word shape, run through the
// game's action table as a script line would be; the table's rows against
// the action table; and the special rows (targets, inverted rows, groups by
// type, never-finishing lines).
#include "game/aiactions/SwitchActions.h"
#include "game/aiactions/tests/AIActionKit.h"
#include "game/characters/CharRoster.h"
#include "game/characters/gameobject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>

namespace {

struct SwitchCase {
    const char* action;
    std::initializer_list<const char*> words;
    bool before;  // the bit before the line
    bool after;   // the bit the line leaves
};

class SwitchActionsTest : public AIActionKit {
public:
    // The row of the action (its field and bit).
    static const SwitchRow& Row(const char* action) {
        const int32_t i = SwitchActions_Index(action);
        EXPECT_GE(i, 0) << action;
        return kSwitchRows[i < 0 ? 0 : i];
    }
    bool Bit(const GameObject* c, const char* action) {
        const SwitchRow& r = Row(action);
        return Switch_Get(c, r.field, r.bit);
    }
    void Put(GameObject* c, const char* action, bool on) {
        const SwitchRow& r = Row(action);
        Switch_Put(c, r.field, r.bit, on);
    }
    // Each case on a fresh character of the script: its bit before the
    // line, the line finishing in one call, the bit after.
    void RunCases(std::initializer_list<SwitchCase> cases) {
        for (const SwitchCase& c : cases) {
            std::string label = c.action;
            for (const char* w : c.words)
                label += std::string(" ") + w;
            chars[0] = GameObject{};
            GameObject* own = Char(0, 0);
            own->self = own;
            Put(own, c.action, c.before);
            EXPECT_EQ(Run(c.action, c.words, own), 1) << label;
            EXPECT_EQ(Bit(own, c.action), c.after) << label;
        }
    }
};

// Every row of the family is a row of the action table, and runs the
// family's routine through it.
TEST_F(SwitchActionsTest, EveryRowIsAnActionOfTheTable) {
    for (int32_t i = 0; i < kSwitchRowCount; ++i) {
        const AIScriptActionDef* def = AIScript_FindAction(kSwitchRows[i].action);
        ASSERT_NE(def, nullptr) << kSwitchRows[i].action;
        EXPECT_STREQ(def->name, kSwitchRows[i].action);
        GameObject* own = Char(0, 0);
        own->self = own;
        Seed(1);
        Call(kSwitchRows[i].action, {}, own);
        EXPECT_EQ(Seam(kSwitchRows[i].action), 0) << kSwitchRows[i].action << " is a stand-in";
    }
    // Two names, one action.
    EXPECT_EQ(AIScript_FindAction("CanHitForceObjects")->fn,
              AIScript_FindAction("CanHitMagicObjects")->fn);
}

TEST_F(SwitchActionsTest, SetThenFalseClearsOnAWholeFalseWord) {
    RunCases({
        {"DontAttack", {}, false, true},
        {"DontAttack", {"FALSE", "FALSE"}, false, false},
        {"DontAttack", {"false"}, true, false},
        {"DontAttack", {"FALSEHOOD"}, false, true},  // a word that only begins with it
        {"CanCauseDamage", {"other", "words"}, false, true},
        {"SetBoss", {"x", "False"}, true, false},
        // Inverted: no word gives gravity back, "FALSE" takes it away.
        {"ApplyGravity", {}, true, false},
        {"ApplyGravity", {"FALSE"}, false, true},
        {"SetDontTargetPlayer", {"false"}, true, false},
        {"CanPullLevers", {"character=Thief"}, false, true},  // no key: its own bit
    });
}

TEST_F(SwitchActionsTest, OnUnlessFalseRetargetsByItsKey) {
    GameObject* other = Char(1, 1);
    for (const char* action :
         {"CanAttack", "SetNoStun", "ImmuneToKillTerrain", "SetTakeNoDamage"}) {
        GameObject* own = Char(0, 0);
        Put(own, action, false);
        Put(other, action, false);
        EXPECT_EQ(Run(action, {"character=Thief"}, own), 1) << action;
        EXPECT_TRUE(Bit(other, action)) << action;
        EXPECT_FALSE(Bit(own, action)) << action;
        // A name that finds nobody changes nothing, though the script has a
        // character; a key behind other letters still counts.
        EXPECT_EQ(Run(action, {"character=Nobody"}, own), 1) << action;
        EXPECT_FALSE(Bit(own, action)) << action;
        EXPECT_EQ(Run(action, {"xcharacter=Thief", "FALSE"}, own), 1) << action;
        EXPECT_FALSE(Bit(other, action)) << action;
    }
    RunCases({
        {"NotWithParty", {}, false, true},
        {"NotWithParty", {"FALSE"}, true, false},
        {"DontSetStoppedFlag", {"a", "FALSE", "b"}, true, false},
        // "FALSE" anywhere in a word counts for this row.
        {"CheckBasicAbilities", {"NOTFALSE"}, true, false},
        {"CanAttack", {"NOTFALSE"}, false, true},
    });
    // The name ten characters after the key's start.
    GameObject* own = Char(0, 0);
    EXPECT_EQ(Run("SetDontMove", {"character=Thief"}, own), 1);
    EXPECT_TRUE(Bit(other, "SetDontMove"));
    EXPECT_FALSE(Bit(own, "SetDontMove"));
    EXPECT_EQ(Run("SetDontMove", {"character"}, own), 1);  // nothing after the key: nobody
    EXPECT_FALSE(Bit(own, "SetDontMove"));
    // "myself" keeps the script's own character.
    EXPECT_EQ(Run("SetUseOneAtOnce", {"character=myself"}, own), 1);
    EXPECT_TRUE(Bit(own, "SetUseOneAtOnce"));
}

TEST_F(SwitchActionsTest, TrueFalseLastWinsFromTheDefault) {
    RunCases({
        {"SetTrackable", {}, true, false},
        {"SetTrackable", {"TRUE", "FALSE"}, false, false},
        {"SetTrackable", {"FALSE", "true"}, false, true},
        {"VLockToPosition", {}, false, true},
        {"CanOpenDoors", {"FALSE", "TRUE"}, false, true},
        {"CanOpenDoors", {"FALSE"}, true, false},
        // Inverted: "TRUE" clears, "FALSE" or no word sets.
        {"UseTimeBasedUpdate", {}, false, true},
        {"UseTimeBasedUpdate", {"TRUE"}, true, false},
        {"UseTimeBasedUpdate", {"FALSE"}, false, true},
    });
    GameObject* own = Char(0, 0);
    GameObject* other = Char(1, 1);
    EXPECT_EQ(Run("SetVehicleArmour", {"TRUE", "character=Thief"}, own), 1);
    EXPECT_TRUE(Bit(other, "SetVehicleArmour"));
    EXPECT_FALSE(Bit(own, "SetVehicleArmour"));
}

TEST_F(SwitchActionsTest, OnOffWordByWordOrLastWins) {
    RunCases({
        {"CanBeMagicPushed", {}, true, true},  // no word leaves the bit
        {"CanBeMagicPushed", {"On"}, false, true},
        {"CanBeMagicPushed", {"on", "OFF"}, true, false},
        {"CanBeDisarmed", {}, true, false},  // last wins from 0
        {"CanBeDisarmed", {"Off", "On"}, false, true},
        {"CantBeTransfigured", {"On", "Off"}, true, false},
    });
    // "name=" names the target only for a script without a character.
    GameObject* own = Char(0, 0);
    GameObject* other = Char(1, 1);
    EXPECT_EQ(Run("CanBeDisarmed", {"name=Thief", "On"}, own), 1);
    EXPECT_TRUE(Bit(own, "CanBeDisarmed"));
    EXPECT_FALSE(Bit(other, "CanBeDisarmed"));
    EXPECT_EQ(Run("CanBeDisarmed", {"name=Thief", "On"}, nullptr), 1);
    EXPECT_TRUE(Bit(other, "CanBeDisarmed"));
}

TEST_F(SwitchActionsTest, TrueOrFalseAndTheOtherOwnShapes) {
    RunCases({
        {"SetCanBeMindControlled", {}, false, true},
        {"SetCanBeMindControlled", {"isfalse"}, true, false},
        {"SetCanBeMindControlled", {"false", "TRUE"}, false, true},
        {"SetNoCharacterCollision", {"xFALSEx"}, true, false},
        {"SetAlwaysBurnGlow", {}, false, true},
        {"CanCollideWithObjects", {}, true, false},
        {"CanCollideWithObjects", {"FALSE", "TRUE"}, false, true},
        {"PlayerItemIgnoreLOS", {"notFALSEatall"}, true, false},
    });
    GameObject* own = Char(0, 0);
    EXPECT_EQ(Run("SetCanBeBlackSleeped", {"maxtime=2.5"}, own), 1);
    EXPECT_TRUE(own->takeOverFlags & 0x4);
    EXPECT_FLOAT_EQ(own->mindTimeLimit, 2.5f);
    EXPECT_EQ(Run("PlayerItemIgnoreLOS", {}, own), 1);
    EXPECT_EQ(own->behaviourC & 0x30000000u, 0x30000000u);
    EXPECT_EQ(Run("SetNoScriptChangeOnTag", {}, own), 1);
    EXPECT_EQ(own->noScriptChangeOnTag, 1u);
    // A level script has no character of its own: nothing, and done.
    EXPECT_EQ(Run("SetNoScriptChangeOnTag", {"FALSE"}, nullptr), 1);
    EXPECT_EQ(own->noScriptChangeOnTag, 1u);
}

TEST_F(SwitchActionsTest, TheBitsLandInTheNamedFields) {
    GameObject* own = Char(0, 0);
    own->self = own;
    const struct {
        const char* action;
        const uint32_t* word;
        uint32_t bit;
    } rows[] = {
        {"SetBoss", &own->statusFlags, 1u << 1},
        {"CollideDamage", &own->touchFlags, 1u << 15},
        {"PreventKill", &own->touchFlags, 1u << 14},
        {"CanOpenDoors", &own->behaviourG, 1u << 0},
        {"SetTakeNoDamage", &own->charFlags, 1u << 21},
        {"TurnInvisible", &own->behaviourE, 1u << 10},
        {"CatchUpForbidden", &own->behaviourA, 1u << 31},
        {"IgnorePhobia", &own->behaviourD, 1u << 12},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(Run(r.action, {}, own), 1);
        EXPECT_TRUE(*r.word & r.bit) << r.action;
    }
    EXPECT_EQ(Run("SetTrackable", {"TRUE"}, own), 1);
    EXPECT_EQ(own->vehicleSwitches, 1u << 5);
}

TEST_F(SwitchActionsTest, TurnInvisibleKeepsItsMode) {
    const struct {
        std::initializer_list<const char*> words;
        bool invisible;
        float mode;
    } cases[] = {
        {{}, true, 1.0f},
        {{"DONT_RENDER"}, true, 2.0f},
        {{"DONT_RENDER", "FALSE"}, false, 0.0f},
        {{"FALSE", "DONT_RENDER"}, false, 0.0f},
    };
    for (const auto& c : cases) {
        GameObject* own = Char(0, 0);
        own->invisibleMode = 0.5f;
        EXPECT_EQ(Run("TurnInvisible", c.words, own), 1);
        EXPECT_EQ(Bit(own, "TurnInvisible"), c.invisible);
        EXPECT_EQ(own->invisibleMode, c.mode);
    }
}

TEST_F(SwitchActionsTest, SpecialRows) {
    GameObject* own = Char(0, 0);
    // Without its self pointer "SetShootOpponents" does nothing.
    EXPECT_EQ(Run("SetShootOpponents", {}, own), 1);
    EXPECT_FALSE(Bit(own, "SetShootOpponents"));
    own->self = own;
    EXPECT_EQ(Run("SetShootOpponents", {}, own), 1);
    EXPECT_TRUE(Bit(own, "SetShootOpponents"));
    // "ExplodeOnImpact" applies its words once and never finishes.
    EXPECT_EQ(Run("ExplodeOnImpact", {"On"}, own, 5), 0);
    EXPECT_TRUE(Bit(own, "ExplodeOnImpact"));
    Put(own, "ExplodeOnImpact", false);
    EXPECT_EQ(Call("ExplodeOnImpact", {"On"}, own, 0), 0);
    EXPECT_FALSE(Bit(own, "ExplodeOnImpact"));
    EXPECT_EQ(Run("ExplodeOnImpact", {"On"}, nullptr), 1);
    // A repeated call finishes at once without effect.
    Put(own, "DontAttack", false);
    EXPECT_EQ(Call("DontAttack", {}, own, 0), 1);
    EXPECT_FALSE(Bit(own, "DontAttack"));
}

TEST_F(SwitchActionsTest, IgnorePhobiaByRosterType) {
    RosterEntry roster[kTypes] = {};
    Roster_Entries = roster;
    Roster_Count = kTypes;
    GameObject* own = Char(0, 0);
    GameObject* thief = Char(1, 1);
    GameObject* thief2 = Char(2, 1);
    GameObject* idle = Char(3, 1, {}, false);
    EXPECT_EQ(Run("IgnorePhobia", {"type=Thief"}, own), 1);
    EXPECT_TRUE(Bit(thief, "IgnorePhobia"));
    EXPECT_TRUE(Bit(thief2, "IgnorePhobia"));
    EXPECT_FALSE(Bit(idle, "IgnorePhobia"));
    EXPECT_FALSE(Bit(own, "IgnorePhobia"));
    // A type the roster does not know: the single target.
    Roster_Count = 0;
    EXPECT_EQ(Run("IgnorePhobia", {"type=Thief", "FALSE"}, own), 1);
    EXPECT_TRUE(Bit(thief, "IgnorePhobia"));
    Roster_Entries = nullptr;
}

}  // namespace
