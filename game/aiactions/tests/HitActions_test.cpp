// The hit, stun, push, attacker and attack-formation actions through the
// game's action table, on the kit's characters.
#include "game/aiactions/HitActions.h"

#include "dovidaz/ai/Locators.h"
#include "game/ai/AttackTurns.h"
#include "game/aiactions/GenericGoons.h"
#include "game/aiactions/tests/AIActionKit.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharHits.h"
#include "game/characters/CharRoster.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/gizmokinds/magic/ForceZones.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

namespace {

class HitActionsTest : public AIActionKit {
protected:
    void SetUp() override {
        AIActionKit::SetUp();
        ForceZonesResetForTests();
        AttackTurns_LevelReset();
    }
    void TearDown() override {
        ForceZonesResetForTests();
        AttackTurns_Settings = AttackTurnSettings{};
        GenericGoon_GunType = GenericGoon_PlainType = -1;
        Roster_Entries = nullptr;
        AIActionKit::TearDown();
    }
    // A character that a hit of 1 takes a hit point from.
    GameObject* Hurtable(int32_t i, QoVec at = {}, bool active = true) {
        GameObject* c = Char(i, 0, at, active);
        c->health = c->maxHealth = 5;
        return c;
    }
};

TEST_F(HitActionsTest, TakeDamageChoosesItsVictims) {
    // Without words the script's own character takes one hit point.
    GameObject* own = Hurtable(0);
    EXPECT_EQ(Run("TakeDamage", {}, own), 1);
    EXPECT_EQ(own->health, 4);
    // A level script without words hurts nobody.
    EXPECT_EQ(Run("TakeDamage", {}, nullptr), 1);

    // "set=" 3 with "damage=" 2: every character of set 3 in use; not the
    // script's own.
    own->health = 5;
    GameObject* a = Hurtable(1);
    GameObject* b = Hurtable(2);
    GameObject* other = Hurtable(3);
    a->setNumber = b->setNumber = 3;
    other->setNumber = 4;
    EXPECT_EQ(Run("TakeDamage", {"set=3", "damage=2"}, own), 1);
    EXPECT_EQ(a->health, 3);
    EXPECT_EQ(b->health, 3);
    EXPECT_EQ(other->health, 5);
    EXPECT_EQ(own->health, 5);
    // The set wins over the range: the first that applies.
    EXPECT_EQ(Run("TakeDamage", {"PlayersInRange=25", "set=4"}, own), 1);
    EXPECT_EQ(other->health, 4);
}

TEST_F(HitActionsTest, PlayersInRangeComparesTheSquaredDistance) {
    const struct {
        float x;
        bool hit;
    } cases[] = {{4.9f, true}, {5.1f, false}, {0.0f, true}};
    for (const auto& c : cases) {
        GameObject* own = Hurtable(0);
        GameObject* player = Hurtable(1, {c.x, 0.0f, 0.0f});
        player->charFlags |= kCharFlagPlayerControlled;
        MakePlayer(player, 0);
        // The hit marks the player hurt (a player's hit points are the
        // hit's own rules).
        EXPECT_EQ(Run("TakeDamage", {"PlayersInRange=25"}, own), 1);
        EXPECT_EQ((player->frameFlags & kHitsFrameHurt) != 0, c.hit) << c.x;
        EXPECT_EQ(own->health, 5) << "the script's own is no player";
        // A dead player, or one no player controls, is left alone.
        player->frameFlags = 0;
        player->deadKind = 1;
        Run("TakeDamage", {"PlayersInRange=25"}, own);
        EXPECT_EQ(player->frameFlags & kHitsFrameHurt, 0u);
        player->deadKind = 0;
        player->charFlags &= ~kCharFlagPlayerControlled;
        Run("TakeDamage", {"PlayersInRange=25"}, own);
        EXPECT_EQ(player->frameFlags & kHitsFrameHurt, 0u);
        player->frameFlags = 0;
        PlayerCharacters[0] = CurrentPlayerChar[0] = nullptr;
    }
}

TEST_F(HitActionsTest, ForceBackZones) {
    GameObject* own = Char(0, 0, {1.0f, 0.0f, 2.0f});
    // Without words: a zone round the script's own character, radius 1.5
    // widened by half again, type 0.
    EXPECT_EQ(Run("SetForceBack", {}, own), 1);
    const ForceZone& z = ForceZones.zones[0];
    ASSERT_TRUE(z.active);
    EXPECT_EQ(z.owner, own);
    EXPECT_FLOAT_EQ(z.radius, 2.25f);
    EXPECT_FLOAT_EQ(z.radiusSq, 2.25f * 2.25f);
    EXPECT_EQ(z.type, 0);
    // Its own zone again is the same slot, with the words' type and radius.
    EXPECT_EQ(Run("SetForceBack", {"type=Troll", "radius=2"}, own), 1);
    EXPECT_EQ(z.type, 6);
    EXPECT_FLOAT_EQ(z.radius, 3.0f);
    const struct {
        const char* word;
        int32_t type;
    } types[] = {{"type=CHOKE", 1},   {"type=MEKKIN", 2}, {"type=ComboOpponent", 3},
                 {"type=Prefect", 5}, {"type=Troll", 6},  {"type=Absolute", 7},
                 {"type=other", 0}};
    for (const auto& t : types) {
        Run("SetForceBack", {t.word}, own);
        EXPECT_EQ(z.type, t.type) << t.word;
    }
    // Another character's zone takes the next slot.
    GameObject* other = Char(1, 0);
    EXPECT_EQ(Run("SetForceBack", {"character=Guard"}, other), 1);
    int32_t up = 0;
    for (const ForceZone& zone : ForceZones.zones)
        up += zone.active ? 1 : 0;
    EXPECT_EQ(up, 1) << "\"character=Guard\" names the first Guard: the own zone again";
    EXPECT_EQ(Run("SetForceBack", {}, other), 1);
    int32_t others = 0;
    for (const ForceZone& zone : ForceZones.zones)
        others += zone.active && zone.owner == other ? 1 : 0;
    EXPECT_EQ(others, 1);
    EXPECT_TRUE(z.active && z.owner == own) << "the own zone stays";
    // "FALSE" takes every zone down; the words after it are not read.
    EXPECT_EQ(Run("SetForceBack", {"FALSE", "type=Troll"}, own), 1);
    EXPECT_TRUE(ForceZones_AllFree());
    // A name that finds nobody puts no zone up.
    EXPECT_EQ(Run("SetForceBack", {"character=nobody"}, own), 1);
    EXPECT_TRUE(ForceZones_AllFree());
}

TEST_F(HitActionsTest, AttackFormationSettersClamp) {
    const struct {
        const char* action;
        const char* word;
        int32_t maxAttackers, groupSize;
        float step, base;
    } cases[] = {
        {"SetAO_MaxAttackers", "max=9", 4, 32, 0.75f, 0.75f},
        {"SetAO_MaxAttackers", "max=-1", 0, 32, 0.75f, 0.75f},
        {"SetAO_MaxAttackers", "max=2.7", 2, 32, 0.75f, 0.75f},
        {"SetAO_AttackersPerRow", "num=-3", 1, 0, 0.75f, 0.75f},
        {"SetAO_AttackersPerRow", "num=5", 1, 5, 0.75f, 0.75f},
        {"SetAO_RowDist", "Dist=-1", 1, 32, 0.0f, 0.75f},
        {"SetAO_RowDist", "Dist=2.5", 1, 32, 2.5f, 0.75f},
        {"SetAO_InitRowDist", "Dist=1.25", 1, 32, 0.75f, 1.25f},
        {"SetAO_InitRowDist", "other=3", 1, 32, 0.75f, 0.75f},
    };
    for (const auto& c : cases) {
        AttackTurns_Settings = AttackTurnSettings{};
        EXPECT_EQ(Run(c.action, {c.word}, nullptr), 1);
        EXPECT_EQ(AttackTurns_Settings.maxAttackers, c.maxAttackers) << c.action << " " << c.word;
        EXPECT_EQ(AttackTurns_Settings.groupSize, c.groupSize) << c.action << " " << c.word;
        EXPECT_FLOAT_EQ(AttackTurns_Settings.delayStep, c.step) << c.action << " " << c.word;
        EXPECT_FLOAT_EQ(AttackTurns_Settings.delayBase, c.base) << c.action << " " << c.word;
    }
}

TEST_F(HitActionsTest, GenericGoonTypes) {
    RosterEntry roster[kTypes] = {};
    Roster_Entries = roster;
    Roster_Count = kTypes;
    EXPECT_EQ(Run("SetGenericGoon", {"type=Thief"}, nullptr), 1);
    EXPECT_EQ(GenericGoon_GunType, 1);
    EXPECT_EQ(GenericGoon_PlainType, -1);
    EXPECT_EQ(Run("SetGenericGoon", {"type=Hero", "no_gun"}, nullptr), 1);
    EXPECT_EQ(GenericGoon_PlainType, 2);
    EXPECT_EQ(GenericGoon_GunType, 1);
    // A name the roster lacks stores -1; no words store nothing.
    EXPECT_EQ(Run("SetGenericGoon", {"type=Nobody"}, nullptr), 1);
    EXPECT_EQ(GenericGoon_GunType, -1);
    GenericGoon_GunType = 3;
    EXPECT_EQ(Run("SetGenericGoon", {}, nullptr), 1);
    EXPECT_EQ(GenericGoon_GunType, 3);
}

TEST_F(HitActionsTest, LastAttackerAndDetonators) {
    GameObject* own = Char(0, 0);
    GameObject* wren = Char(1, 2);
    MakePlayer(wren, 0);
    GameObject* thief = Char(2, 1);
    EXPECT_EQ(Run("SetLastAttacker", {"attacker=player"}, own), 1);
    EXPECT_EQ(own->lastAttacker, wren);
    EXPECT_EQ(Run("SetLastAttacker", {"victim=Thief", "attacker=Hero"}, own), 1);
    EXPECT_EQ(thief->lastAttacker, wren);
    EXPECT_EQ(Run("SetLastAttacker", {"NULL"}, own), 1);
    EXPECT_EQ(own->lastAttacker, nullptr);
    // "attacker=opponent" without an opponent leaves the attacker unset.
    own->lastAttacker = thief;
    EXPECT_EQ(Run("SetLastAttacker", {"attacker=opponent"}, own), 1);
    EXPECT_EQ(own->lastAttacker, thief);

    const struct {
        std::initializer_list<const char*> words;
        uint8_t flags;
        GameObject* target;
    } throws[] = {
        {{}, 1, nullptr},
        {{"explode_on_impact"}, 3, nullptr},
        {{"explode_on_impact", "targettable=FALSE"}, 2, nullptr},
        {{"opponent=Thief"}, 1, thief},
        {{"opponent=last_attacker"}, 1, thief},
    };
    for (const auto& t : throws) {
        own->throwFlags = 0xff;
        EXPECT_EQ(Run("ThrowDetonator", t.words, own), 1);
        EXPECT_EQ(own->throwFlags, t.flags);
        EXPECT_EQ(own->ctx.ctxTarget, t.target);
        EXPECT_EQ(own->ctx.contextId, CharContextId_ThrowDetonator);
        EXPECT_FLOAT_EQ(own->ctx.ctxTimer, 1.0f) << "no throw anim: one second";
        EXPECT_EQ(own->ctx.ctxAnim, kHitThrowIn);
    }
}

TEST_F(HitActionsTest, ZapOpponentFinishesWithoutATarget) {
    GameObject* own = Char(0, 0);
    EXPECT_EQ(Run("ZapOpponent", {"target=nobody"}, own, 5), 1);
    // No zap anim and no free play: it finishes on its first call too.
    Char(1, 1);
    EXPECT_EQ(Run("ZapOpponent", {"target=Thief"}, own, 5), 1);
    EXPECT_NE(own->ctx.contextId, CharContextId_ElectricZap);
}

}  // namespace
