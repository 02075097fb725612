// Blocking: the blocking test, the threat finders, the block-object query,
// the "Block" settle, hold and counter jump, the automatic AI guard, the
// flip jump start and the combo turn.
#include "game/characters/tests/charfight_fixture.h"

#include "dovidaz/Effects/FlyingParts.h"
#include "dovidaz/Effects/PartDefs.h"
#include "game/characters/CharContexts.h"

#include <gtest/gtest.h>

namespace charfight_test {
namespace {

// Blocker always fills slot 0 and Puncher slot 1, one unit ahead with slot 0 as its target, so
// tests can reach both again through F(0) and F(1). Calling a helper again sets its slot up anew,
// which is how table rows start from the same state.
class CharBlockTest : public CharFightFixture {
protected:
    // An AI blocker at the origin that can block punches with the guard
    // anim on its model, and a puncher in front aiming at it.
    GameObject& Blocker() {
        // The guard has to be on the model as well as named in blockAnims, and the jump anims are
        // needed by the tests that leave the block with a jump. The two other block anims are set
        // to -1 so that the guard hangs on the first entry alone.
        Give({kGuardAnim, kGuardAnim2, charleap_test::kComboJump, charleap_test::kFlip});
        GameObject& b = Place(0, 0.0f, 0.0f);
        b.blockKinds = kBlockPunches;
        b.blockAnims[0] = kGuardAnim;
        b.blockAnims[1] = b.blockAnims[2] = -1;
        return b;
    }
    GameObject& Puncher(bool player = false) {
        GameObject& p = player ? PlacePlayer(1, 0, 0.0f, 1.0f) : Place(1, 0.0f, 1.0f);
        p.ctx.contextId = int16_t(CharContextId_Punch);
        p.ctx.ctxTarget = &F(0);
        return p;
    }
    // A "Block" that has settled, its timer at the settle time.
    GameObject& SettledBlock() {
        GameObject& b = Blocker();
        b.ctx.contextId = int16_t(CharContextId_Block);
        b.blockSettled = 1;
        b.ctx.ctxTimer = kBlockSettleTime;
        return b;
    }
    // Runs n frames with the same input in each and the block ability off. A test that needs the
    // ability calls Char_UpdateBlock itself.
    void Frames(GameObject& c, int32_t n, int32_t pressed, int32_t held, int32_t jump = 0) {
        for (int32_t i = 0; i < n; ++i)
            Char_UpdateBlock(&c, pressed, held, jump, 0);
    }
};

TEST_F(CharBlockTest, BlockingComesFromTheStateRowASpecialMoveOrTheAlwaysBlockBit) {
    SpecialMoveDef moves[2] = {};
    moves[1].flags = kSpecialMoveVictimIgnoresAttacks;
    SpecialMoves_Table = moves;
    SpecialMoves_Count = 2;
    const int32_t block = CharContextId_Block;
    // Three separate routes lead to blocking. Row flag 0x4000000 is enough by itself, while
    // 0x8000000 counts only together with action bit 0x20000. A special move's victim blocks when
    // the move's own flags say so, here move 1 but not move 0. The control bit works with no state
    // at all.
    const struct {
        const char* what;
        int32_t state;
        uint32_t rowFlags;
        uint32_t actionBits;
        int8_t move;
        uint32_t control2;
        int32_t blocking;
    } cases[] = {
        {"no state", -1, 0, 0, -1, 0, 0},
        {"blocking row", block, 0x4000000, 0, -1, 0, 1},
        {"guard row without the action flag", block, 0x8000000, 0, -1, 0, 0},
        {"guard row with the action flag", block, 0x8000000, 0x20000, -1, 0, 1},
        {"victim of a blocking move", CharContextId_SpecialMoveVictim, 0, 0, 1, 0, 1},
        {"victim of another move", CharContextId_SpecialMoveVictim, 0, 0, 0, 0, 0},
        {"always blocks", -1, 0, 0, -1, kCharControl2AlwaysBlocks, 1},
    };
    CharContextDef* row = CharContext_Row(block);
    // The row belongs to the shared context table, so its flags are put back after the loop for
    // the tests that follow.
    const uint32_t savedFlags = row->ctxFlags;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject& ch = Place(0, 0.0f, 0.0f);
        row->ctxFlags = c.rowFlags;
        ch.ctx.contextId = int16_t(c.state);
        ch.ctx.ctxBits = c.actionBits;
        ch.specialMove = c.move;
        ch.controlFlags2 = c.control2;
        EXPECT_EQ(Char_IsBlocking(&ch), c.blocking);
    }
    row->ctxFlags = savedFlags;
}

TEST_F(CharBlockTest, APunchThreatNeedsABlockAnimAndHonoursThePlayerImmunity) {
    const struct {
        const char* what;
        bool anims;
        bool playerPuncher;
        float immune;
        bool found;
    } cases[] = {
        {"no block anim on the model", false, false, 0.0f, false},
        {"AI puncher", true, false, 0.0f, true},
        {"player puncher", true, true, 0.0f, true},
        {"player puncher, blocker immune", true, true, 2.0f, false},
        {"AI puncher, blocker immune", true, false, 2.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject& b = Blocker();
        if (!c.anims)
            b.blockAnims[0] = 900 - 1;  // not on the model
        // The immunity time hides punches from player characters only. An AI puncher is still
        // found with the same 2 seconds left.
        b.playerImmuneTime = c.immune;
        GameObject& p = Puncher(c.playerPuncher);
        EXPECT_EQ(Block_FindPunchThreat(&b), c.found ? &p : nullptr);
    }
}

TEST_F(CharBlockTest, EachFinderWantsItsOwnAttackAimedAtTheWatcher) {
    GameObject& b = Blocker();
    // All kinds are allowed, so a finder that returns null does so because of the attack's state,
    // weapon or target and not because the blocker cannot block it.
    b.blockKinds = kBlockAny;
    GameObject& a = Place(1, 0.0f, 1.0f);
    const struct {
        const char* what;
        int32_t state;
        uint8_t actionKind;
        uint32_t bits;
        uint32_t fightWord;
        GameObject* (*finder)(GameObject*);
        bool found;
    } cases[] = {
        {"whip", CharContextId_Whip, 0, 0, 0, Block_FindWhipThreat, true},
        {"whip seen by the punch finder", CharContextId_Whip, 0, 0, 0, Block_FindPunchThreat,
         false},
        {"armed combo", CharContextId_Combo, 0, 0, 0x80000000u, Block_FindComboThreat, true},
        {"armed combo whose blow is over", CharContextId_Combo, 0, 0x8, 0x80000000u,
         Block_FindComboThreat, false},
        {"unarmed combo", CharContextId_Combo, 0, 0, 0, Block_FindComboThreat, false},
        {"item of another kind", CharContextId_GizItem, 3, 0, 0, Block_FindItemThreat, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing the whole context drops the target and bits of the row before. The fight word
        // and action kind lie outside it and are written separately.
        a.ctx = GameObjectContext{};
        a.ctx.contextId = int16_t(c.state);
        a.ctx.ctxTarget = &b;
        a.ctx.ctxBits = c.bits;
        a.actionKind = c.actionKind;
        a.fightWord = c.fightWord;
        EXPECT_EQ(c.finder(&b), c.found ? &a : nullptr);
        // Slot 2 serves only as another address to aim at. Every finder must then give up the
        // attack it may have found just above.
        a.ctx.ctxTarget = &F(2);  // aimed elsewhere
        EXPECT_EQ(c.finder(&b), nullptr);
    }
}

TEST_F(CharBlockTest, OnlyTheCamelOfTheRideableTypesThrowsBlockablePunches) {
    GameObject& b = Blocker();
    GameObject& p = Puncher();
    // The flag goes on a copy, so the type shared by the other characters keeps its kind. The copy
    // still has the remaining fields of an ordinary puncher.
    CharTypeInfo rideable = types[0];
    rideable.kindFlags |= 0x40000000;
    p.type = &rideable;
    p.typeIndex = 7;
    EXPECT_EQ(Block_FindPunchThreat(&b), nullptr);
    // Nothing about the puncher changes between the two checks. Its type index 7 becomes the
    // camel's, and that alone lifts the exclusion of rideable types.
    CharTypeId_Camel = 7;
    EXPECT_EQ(Block_FindPunchThreat(&b), &p);
}

TEST_F(CharBlockTest, ASettledBlockEndsOrHoldsOnceItsTimeIsUp) {
    const struct {
        const char* what;
        int32_t held;
        bool bolt;
        int32_t ends;  // the state after 0.2 s and a frame
    } cases[] = {
        {"released", 0, false, -1},
        {"held, nothing incoming", 1, false, CharContextId_Hold},
        {"released, a bolt incoming", 0, true, -1},
        {"held, a bolt incoming", 1, true, CharContextId_Block},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DartsResetForTests();
        GameObject& b = SettledBlock();
        // A block object is looked for only with this flag set, so the bolt rows depend on it.
        b.followFlags = kCharFollowBlockWatch;
        GameObject& shooter = Place(2, 0.0f, 6.0f);
        if (c.bolt) {
            Bolt& bolt = Bolt_Pool[0];
            bolt = Bolt{};
            bolt.live = 1;
            bolt.owner = &shooter;
            // The bolt is 5 units away and closes at 10 a second, so it counts as incoming. It
            // keeps the block up only while the button is held; when released, the block ends as
            // if nothing were coming.
            bolt.position = {0.0f, 0.5f, 5.0f};
            bolt.velocity = {0.0f, 0.0f, -10.0f};
            bolt.speed = 10.0f;
            bolt.endTime = 2.0f;
        }
        // Five frames fall short of the settle time and two more run past it, so the state must
        // change between these two checks and not as soon as the button is up.
        Frames(b, 5, 0, c.held);
        EXPECT_TRUE(In(b, CharContextId_Block));
        EXPECT_EQ(b.blockObject, c.bolt ? &Bolt_Pool[0] : nullptr);
        Frames(b, 2, 0, c.held);
        EXPECT_EQ(b.ctx.contextId, c.ends);
    }
}

TEST_F(CharBlockTest, ASettledBlockIsRaisedAgainByItsThreats) {
    const struct {
        const char* what;
        bool player;
        bool comboThreat;  // else a punch threat
        int32_t pressed;
        bool raised;
    } cases[] = {
        {"AI, armed combo blow", false, true, 0, true},
        {"AI, punch", false, false, 0, false},
        {"player, punch, action pressed", true, false, 1, true},
        {"player, punch, no press", true, false, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject& b = SettledBlock();
        // Both kinds are allowed, so the AI row with a punch stays settled because of the kind of
        // threat and not for lack of the ability to block it. An AI raises again for an armed
        // combo blow, a player for a punch when action is pressed.
        b.blockKinds = kBlockPunches | kBlockComboWeapons;
        if (c.player) {
            b.charFlags |= kCharFlagPlayerControlled;
            b.followFlags = kCharFollowBlockWatch;
        }
        GameObject& a = Puncher();
        if (c.comboThreat) {
            a.ctx.contextId = int16_t(CharContextId_Combo);
            a.fightWord = 0x80000000u;
        }
        Frames(b, 1, c.pressed, 0);
        EXPECT_TRUE(In(b, CharContextId_Block));
        // Raising again does not leave the state: it clears blockSettled, so the block has to
        // settle once more.
        EXPECT_EQ(b.blockSettled, c.raised ? 0 : 1);
    }
}

TEST_F(CharBlockTest, AnUnsettledBlockWaitsForTheAwaitedStepThenSettles) {
    GameObject& b = Blocker();
    b.ctx.contextId = int16_t(CharContextId_Block);
    b.ctx.ctxTimer = 0.1f;
    GameObject& p = Puncher();
    p.ctx.ctxAnim = 40;
    b.blockAttacker = &p;
    // The awaited step equals the attacker's current anim, 40. While the two match the timer
    // stands still, at 0.1 even after ten frames.
    b.blockPartnerStep = 40;
    b.areaFlags = 0x1;  // a punch is awaited
    Frames(b, 10, 0, 0);
    EXPECT_EQ(b.blockPartnerStep, 40);
    EXPECT_FLOAT_EQ(b.ctx.ctxTimer, 0.1f);
    // A different anim means the awaited step has passed. That frame clears the step to 0 but does
    // not settle the block yet.
    p.ctx.ctxAnim = 41;  // the punch moved on
    Frames(b, 1, 0, 0);
    EXPECT_EQ(b.blockPartnerStep, 0);
    EXPECT_EQ(b.blockSettled, 0);
    // 0.05 is more than one frame and at most two, so the block settles on the second. The timer
    // is then loaded with the settle time, which is the state SettledBlock builds by hand.
    b.ctx.ctxTimer = 0.05f;
    Frames(b, 1, 0, 0);
    EXPECT_EQ(b.blockSettled, 0);
    Frames(b, 1, 0, 0);
    EXPECT_EQ(b.blockSettled, 1);
    EXPECT_FLOAT_EQ(b.ctx.ctxTimer, kBlockSettleTime);
}

TEST_F(CharBlockTest, AJumpFromABlockCountersWithAComboJump) {
    GameObject& b = SettledBlock();
    b.charFlags |= kCharFlagPlayerControlled;
    b.input = &pad;
    b.blockAttacker = &Puncher();
    // A jump press starts the counter only because blockAttacker is set. It leaves the ground at
    // the second jump's speed and must not carry 0x2000, the bit a flip jump sets.
    Frames(b, 1, 0, 0, 1);
    ASSERT_TRUE(In(b, CharContextId_Jump));
    EXPECT_EQ(b.ctx.ctxKind, 2);
    EXPECT_EQ(b.ctx.ctxAnim, charleap_test::kComboJump);
    EXPECT_FLOAT_EQ(b.vel.y, charleap_test::kJump2Speed);
    EXPECT_EQ(b.onGround, 0);
    EXPECT_NE(b.followFlags & kCharFollowFlipJumped, 0u);
    EXPECT_NE(b.ctx.ctxBits & 0x20000, 0u);  // a player's jump guards
    EXPECT_EQ(b.ctx.ctxBits & 0x2000, 0u);

    // Without an attacker the jump does nothing here.
    SettledBlock();
    Frames(F(0), 1, 0, 0, 1);
    EXPECT_TRUE(In(F(0), CharContextId_Block));
}

TEST_F(CharBlockTest, AFlipJumpGoesBackwardWithTheFlipAnim) {
    GameObject& c = Blocker();
    // These bits stand for leftovers of the state before. The check for exactly 0x2000 below
    // proves that the start clears them all, and that the guard bit 0x20000 is not added for an
    // AI.
    c.ctx.ctxBits = 0x1 | 0x8000 | 0x80000 | 0x10000;
    Char_StartFlipJump(&c, 1);
    ASSERT_TRUE(In(c, CharContextId_Jump));
    EXPECT_EQ(c.ctx.ctxAnim, charleap_test::kFlip);
    EXPECT_EQ(c.ctx.ctxBits, 0x2000u);  // an AI jump does not guard
}

TEST_F(CharBlockTest, AnAIBlockerRaisesItsGuardOnTheGroundAfterItsCooldown) {
    const struct {
        const char* what;
        float cooldown;
        uint8_t onGround;
        bool puncher;
        bool blocks;
    } cases[] = {
        {"threat on the ground", 0.0f, 1, true, true},
        {"no threat", 0.0f, 1, false, false},
        {"in the air", 0.0f, 0, true, false},
        {"cooling down", 0.5f, 1, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject& b = Blocker();
        b.blockCooldown = c.cooldown;
        b.onGround = c.onGround;
        if (c.puncher)
            Puncher();
        Frames(b, 1, 0, 0);
        EXPECT_EQ(In(b, CharContextId_Block), c.blocks);
        // The threat is recorded even when the character is in the air or cooling down, so those
        // two conditions hold back the guard and not the watch.
        EXPECT_EQ(b.threatPunch, c.puncher ? &F(1) : nullptr);  // the watch runs anyway
        // A running cooldown drops by one frame's time, and one already at zero stays there and
        // does not go negative.
        EXPECT_FLOAT_EQ(b.blockCooldown, c.cooldown > 0.0f ? c.cooldown - kDt : c.cooldown);
        // Takes the puncher out of use, since the next row may expect no threat and would
        // otherwise still find it in slot 1.
        F(1).charFlags = 0;
    }
}

TEST_F(CharBlockTest, APlayerRaisesItsGuardOnlyWithTheBlockAbilityAndAPress) {
    for (int32_t ability : {0, 1}) {
        SCOPED_TRACE(ability);
        GameObject& b = Blocker();
        b.charFlags |= kCharFlagPlayerControlled;
        b.playerIndex = 0;
        b.followFlags = kCharFollowBlockWatch;
        Puncher();
        // Without a press nothing happens even with the ability, so the change after the second
        // call is due to the press. The same threat stands in front in both calls.
        Char_UpdateBlock(&b, 0, 0, 0, ability);
        EXPECT_FALSE(In(b, CharContextId_Block));
        Char_UpdateBlock(&b, 1, 0, 0, ability);
        EXPECT_EQ(In(b, CharContextId_Block), ability == 1);
    }
}

TEST_F(CharBlockTest, TheBlockObjectIsTheNearestBoltComingAtTheCharacter) {
    GameObject& b = PlacePlayer(0, 0, 0.0f, 0.0f);
    GameObject& enemy = Place(1, 0.0f, 10.0f);
    GameObject& ally = PlacePlayer(2, 1, 3.0f, 3.0f);
    // A bolt's range is its speed times its end time, 10 x 2 = 20, so one at z 4 is within half of
    // it and one at z 11 is not. The wide bolt flies parallel to the character 3 units to the
    // side. The last two rows are on course but are ruled out by their owner: the character
    // itself, or another player.
    const struct {
        const char* what;
        GameObject* owner;
        QoVec position;
        QoVec velocity;
        bool found;
    } cases[] = {
        {"coming at it", &enemy, {0.0f, 0.5f, 4.0f}, {0.0f, 0.0f, -10.0f}, true},
        {"flying away", &enemy, {0.0f, 0.5f, 4.0f}, {0.0f, 0.0f, 10.0f}, false},
        {"passing wide", &enemy, {3.0f, 0.5f, 4.0f}, {0.0f, 0.0f, -10.0f}, false},
        {"beyond half its range", &enemy, {0.0f, 0.5f, 11.0f}, {0.0f, 0.0f, -10.0f}, false},
        {"its own", &b, {0.0f, 0.5f, 4.0f}, {0.0f, 0.0f, -10.0f}, false},
        {"a player's, at a player", &ally, {0.0f, 0.5f, 4.0f}, {0.0f, 0.0f, -10.0f}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DartsResetForTests();
        Bolt& bolt = Bolt_Pool[3];
        bolt.live = 1;
        bolt.owner = c.owner;
        bolt.position = c.position;
        bolt.velocity = c.velocity;
        bolt.speed = 10.0f;
        bolt.endTime = 2.0f;
        EXPECT_EQ(Char_FindBlockObject(&b), c.found ? &bolt : nullptr);
    }
}

TEST_F(CharBlockTest, AFlyingPartThreatensWithinReachUnlessItIsASpecialPartOfAnotherKind) {
    GameObject& b = Blocker();
    // Leaves one object kind, 0x20, for the special rows to match. An ordinary part is found
    // whatever its hit kind, here 0, while one with 0x20 in flagsC needs a hit kind the blocker
    // has.
    b.blockKinds = kBlockObjects & 0x20;
    const struct {
        const char* what;
        QoVec position;
        uint8_t flagsC;
        uint32_t hitKind;
        bool found;
    } cases[] = {
        {"near", {0.0f, 0.5f, 0.8f}, 0, 0, true},
        {"out of reach", {0.0f, 0.5f, 1.2f}, 0, 0, false},
        {"special, its kind blocked", {0.0f, 0.5f, 0.8f}, 0x20, 0x20, true},
        {"special, another kind", {0.0f, 0.5f, 0.8f}, 0x20, 0x40, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A part left from the row before would still be within reach and would be found in place
        // of the new one.
        FlyingPartsResetForTests();
        PartSpawnDescriptor q = Parts_DefaultDescriptor;
        q.position = &c.position;
        q.instance = kPartInstanceNull;
        FlyingPart* part = Parts_Spawn(&q, 0);
        ASSERT_NE(part, nullptr);
        part->flagsA = kPartHurts;
        part->flagsC = c.flagsC;
        part->hitKind = c.hitKind;
        EXPECT_EQ(Block_FindObjectThreat(&b), c.found ? part : nullptr);
    }
    FlyingPartsResetForTests();
}

TEST_F(CharBlockTest, AComboTurnTurnsHalfRoundOverItsDuration) {
    const struct {
        const char* what;
        uint8_t turnDir;
        uint32_t modeFlags;
        int32_t toHold;
    } cases[] = {
        {"positive turn, ends in no state", 1, 0, 0},
        {"negative turn, ends in Hold", 0, 0, 1},
        {"facing held", 1, kModeFlagHeadingLocked, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject& ch = Blocker();
        ch.ctx.contextId = int16_t(CharContextId_ComboRotate);
        ch.ctx.ctxDuration = 0.5f;
        ch.actionStartYaw = 0x1000;
        ch.actionTurnDir = c.turnDir;
        ch.modeFlags = c.modeFlags;
        ch.targetHeading = 0x1000;
        // Four frames of 0.125 s fill the 0.5 s turn, so each turns 0x8000 / 4 = 0x2000. After two
        // the heading is 0x1000 + 0x4000 = 0x5000, or, turning the other way, 0x1000 - 0x4000,
        // which wraps in 16 bits to 0xD000. Both directions meet at 0x9000.
        GameFrameTime = 0.125f;
        const uint16_t quarter = uint16_t(c.turnDir == 1 ? 0x5000 : 0xD000);
        const uint16_t half = 0x9000;  // 0x1000 plus or minus 0x8000
        ComboRotate_Update(&ch, c.toHold);
        ComboRotate_Update(&ch, c.toHold);
        EXPECT_EQ(ch.heading2, quarter);
        EXPECT_EQ(ch.heading, quarter);
        // The lock holds back only the target heading. The two headings checked above turn in
        // every row.
        EXPECT_EQ(ch.targetHeading, c.modeFlags ? 0x1000 : quarter);
        EXPECT_TRUE(In(ch, CharContextId_ComboRotate));
        ComboRotate_Update(&ch, c.toHold);
        ComboRotate_Update(&ch, c.toHold);
        EXPECT_EQ(ch.heading2, half);
        // The state ends in the same frame that completes the half turn, and toHold chooses
        // between Hold and no state.
        EXPECT_EQ(ch.ctx.contextId, c.toHold ? CharContextId_Hold : -1);
        ComboRotate_Update(&ch, c.toHold);  // outside the state: nothing
        EXPECT_EQ(ch.heading2, half);
    }
}

}  // namespace
}  // namespace charfight_test
