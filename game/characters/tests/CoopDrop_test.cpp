// Keeping the co-op party together: slots refilled, stragglers carried to
// the leader, waiting players placed, players held at the view's edge
// dropped out and brought back.
#include "game/characters/CoopDrop.h"

#include "davade/qocore/qoseams.h"
#include "dovidaz/Framework/FadeBase.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "game/builder/BuilderCameraSeams.h"
#include "game/characters/tests/coopdrop_fixture.h"
#include "game/gizmokinds/DoorPageSeams.h"
#include "game/levels/ScreenFade.h"
#include "game/levels/leveldata.h"
#include "game/progress/ArcadeManager.h"
#include "game/progress/ProgressSeams.h"

namespace {

// Test base for the drop-in and drop-out rules. The tests build a party with Member, put Party_*
// and CoopDropSeams_* globals into a known state, call one entry point and then read back flags,
// pads, timer and table slots. The last two arguments of Member are a view position in which the
// edges lie at -1 and 1.
class CoopDropTest : public CoopDropFixture {
protected:
    // An AI party member of slot `slot` off screen, far to the side.
    GameObject* Straggler(int32_t slot) {
        // View x 1.5 lies past the edge at 1, so the member is out of view by position as well as
        // by its onScreen flag.
        GameObject* c = Member(slot, false, 1.5f, 0.0f);
        c->onScreen = 0;
        // The world position is set far from the leader so that a carry shows up plainly in pos;
        // tests compare against x 40 and z -30.
        c->pos = c->centre = {40.0f, 0.0f, -30.0f};
        c->collisionHeight = 1.0f;
        return c;
    }
};

// Slots 2 to 5 each fail for one different reason (excluded tag, not placeable, dropping out,
// inactive), so the search has to pass over all four and stop at slot 6.
TEST_F(CoopDropTest, AnEmptyPlayerSlotIsTaggedToTheFirstFreePresentMember) {
    Member(0, true);
    GameObject* gone = Member(1, false);
    // An inactive character makes its player slot count as empty even though the table still
    // points at it; that is why it can be swapped away instead of lost.
    gone->charFlags &= ~kCharFlagActive;
    Member(2, false)->tagByte = kCharTagExcluded;
    Member(3, false)->statusFlags = kCharStatusNotPlaceable;
    In(Member(4, false), CharContextId_DropOut);
    Member(5, false)->charFlags &= ~kCharFlagActive;
    GameObject* free = Member(6, false);
    // Slot 7 is just as eligible as slot 6, so the result also shows that the lowest free slot
    // wins.
    Member(7, false);
    Party_FillPlayerSlots();
    // The two change places in the player table.
    EXPECT_EQ(PlayerCharacters[1], free);
    EXPECT_EQ(PlayerCharacters[6], gone);
}

// Each case starts from a straggler that would be carried and changes one condition, so a refusal
// can only come from that condition.
TEST_F(CoopDropTest, AStragglerIsCarriedToTheLeaderOnlyWhenThatPointIsInView) {
    GameObject* leader = Member(0, true);
    leader->heading = 0x1234;
    GameObject* ch = Straggler(3);
    const struct {
        const char* what;
        void (*set)(GameObject* ch, GameObject* leader);
        bool moves;
        // Nonzero only where the leader stands on its own safe point; there the carried member is
        // set slightly apart from the leader. With the leader elsewhere it lands exactly on the
        // point, here z 10.
        float nudge = 0.0f;  // added to the safe point's z
    } cases[] = {
        {"off screen, leader on its safe point", [](GameObject*, GameObject*) {}, true,
         kLeaderSafeNudge},
        {"off screen, leader away from its safe point",
         [](GameObject*, GameObject* l) {
             l->lastSafePos = {0.5f, 0.0f, 10.0f};
         },
         true},
        {"co-op off", [](GameObject*, GameObject*) { Coop_State.coop = 0; }, false},
        {"paired", [](GameObject* c, GameObject* l) { c->partner = l; }, false},
        {"doomed", [](GameObject* c, GameObject*) { In(c, CharContextId_Doomed); }, false},
        {"on screen", [](GameObject* c, GameObject*) { c->onScreen = 1; }, false},
        {"never tagged", [](GameObject* c, GameObject*) { c->tagByte = kCharTagExcluded; }, false},
        {"safe point behind the camera",
         [](GameObject*, GameObject* l) {
             // The straggler itself is still eligible here; the refusal comes from the destination
             // being out of view.
             l->lastSafePos = {0.0f, 0.0f, -10.0f};
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Everything a case or a successful carry can alter is put back first. Without this, the
        // "co-op off" case would make all later ones refuse for the wrong reason.
        Coop_State.coop = 1;
        ch->partner = nullptr;
        ch->ctx.contextId = kCharContextNone;
        ch->onScreen = 0;
        ch->tagByte = 0;
        ch->pos = {40.0f, 0.0f, -30.0f};
        // Velocity, speed factor and first-frame flag start at values a reset must change,
        // otherwise the checks after a carry would pass even if nothing was reset.
        ch->vel = {1.0f, 2.0f, 3.0f};
        ch->speedFactor = 0.5f;
        ch->firstFrame = 0;
        // This equality is what brings in the nudge; a case that wants none moves lastSafePos
        // afterwards, so it must come before c.set.
        leader->lastSafePos = leader->pos;
        CharEffectSeams_Record = {};
        QoSeamsResetForTests();
        c.set(ch, leader);
        EXPECT_EQ(Party_TeleportToLeader(ch), c.moves ? 1 : 0);
        // A refusal must leave the member untouched: same place, same speed factor and no effect
        // played.
        if (!c.moves) {
            EXPECT_FLOAT_EQ(ch->pos.x, 40.0f);
            EXPECT_EQ(ch->speedFactor, 0.5f);
            EXPECT_EQ(CharEffectSeams_Record.effects, 0);
            continue;
        }
        // At the leader's safe point (0.01 along z when the leader stands on
        // it), at rest, facing its way.
        EXPECT_FLOAT_EQ(ch->pos.x, leader->lastSafePos.x);
        EXPECT_FLOAT_EQ(ch->pos.z, leader->lastSafePos.z + c.nudge);
        EXPECT_EQ(ch->vel.x, 0.0f);
        EXPECT_EQ(ch->vel.z, 0.0f);
        EXPECT_EQ(ch->heading, 0x1234);
        EXPECT_EQ(ch->targetHeading, 0x1234);
        // Reset as at a respawn: its speed factor back to 1, a first frame
        // again, its safe point where it now stands.
        EXPECT_EQ(ch->speedFactor, 1.0f);
        EXPECT_EQ(ch->firstFrame, 1);
        EXPECT_FLOAT_EQ(ch->lastSafePos.z, leader->lastSafePos.z + c.nudge);
        EXPECT_EQ(CharEffectSeams_Record.effects, 1);
    }
}

// The third argument of Player_DropOut decides between quiet and loud. Quiet leaves joinPad set so
// the player can return with it; loud releases the pad and plays the leaving sound.
TEST_F(CoopDropTest, ADropOutLeavesTheCharacterToItsAIAndKeepsItsHitPoints) {
    Member(0, true);
    GameObject* ch = Member(1, true);
    const struct {
        const char* what;
        int32_t keep;
        uint8_t deadKind;
        bool doomed;
        // Expected saved hit points: 5 is what the character has left, 8 is its maximum. A
        // character that is out of play or doomed is saved with the maximum rather than its
        // current value.
        uint8_t saved;
    } cases[] = {
        {"loud: the pad goes back", 0, 0, false, 5},
        {"quiet: the pad stays", 1, 0, false, 5},
        {"out of play keeps the maximum", 1, 1, false, 8},
        {"doomed keeps the maximum", 1, 0, true, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case ended with this character dropped out and perhaps without a pad, so
        // control and pad are given back before the next drop.
        ch->charFlags |= kCharFlagPlayerControlled;
        ch->joinPad = &pads[1];
        ch->deadKind = c.deadKind;
        ch->ctx.contextId = int16_t(c.doomed ? CharContextId_Doomed : kCharContextNone);
        Sfx_PlayRecord = {};
        CoopDropSeams_Record = {};
        // Starting from zero shows that the drop itself arms the straggler delay.
        Party_StragglerTimer = 0.0f;
        Player_DropOut(1, 0, c.keep, 1);
        EXPECT_FALSE(ch->charFlags & kCharFlagPlayerControlled);
        EXPECT_EQ(CoopDropSeams_Record.afterDrop, ch);
        EXPECT_EQ(CoopCam_LastDropped, ch);
        EXPECT_EQ(Party_StragglerTimer, kStragglerDelay);
        EXPECT_EQ(Player_SavedHealth[1], c.saved);
        EXPECT_EQ(ch->joinPad, c.keep ? &pads[1] : nullptr);
        EXPECT_EQ(CoopDropSeams_Record.released, c.keep ? nullptr : &pads[1]);
        EXPECT_EQ(Sfx_PlayRecord.byId[kSfxPlayerLeaves], c.keep ? 0 : 1);
    }
    Sfx_PlayRecord = {};
    // A slot without a character must be a no-op, checked here by the absence of any sound.
    Player_DropOut(9, 0, 0, 0);  // no character in the slot
    EXPECT_EQ(Sfx_PlayRecord.calls, 0);
}

TEST_F(CoopDropTest, AWaitingPlayerDropsInOnlyAtAStandingCharacterInsideTheInnerView) {
    const struct {
        const char* what;
        float x, y;
        bool standing;
        bool joins;
        bool flagged;
    } cases[] = {
        {"inside", 0.84f, -0.84f, true, true, false},
        {"x at 0.85 is outside", 0.85f, 0.0f, true, false, true},
        {"y at -0.85 is outside", 0.0f, -0.85f, true, false, true},
        // Flagged, then cleared as a player slot's character seen in view.
        {"inside but in the air", 0.0f, 0.0f, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A refused player stays queued, so without this reset the next case would start with a
        // waiting player left over from the last one.
        DropIn_ResetQueue();
        Party_StragglerTimer = 0.0f;
        Member(0, true);
        GameObject* p = Member(1, false, c.x, c.y);
        p->onGround = c.standing ? 1 : 0;
        PressStart(1);
        EXPECT_EQ(Party_UpdateDropInOut(), 0);
        EXPECT_EQ(bool(p->charFlags & kCharFlagPlayerControlled), c.joins);
        EXPECT_EQ(p->joinPad, c.joins ? &pads[1] : nullptr);
        // Only a successful join takes the player off the queue; after a refusal it keeps waiting
        // and is tried again on later frames.
        EXPECT_EQ(DropIn_QueueCount(), c.joins ? 0 : 1);
        EXPECT_EQ(bool(p->statusFlags & kCharStatusStraggler), c.flagged);
    }
}

// A view depth below 1 is before the far limit. At 0.5 the failed carry falls back to dropping the
// player in on the spot; at 1.5 it does not, and the character stays a straggler.
TEST_F(CoopDropTest, AStragglerBeforeTheFarLimitForcesTheFrameWhenItCannotBeCarried) {
    for (const float depth : {0.5f, 1.5f}) {
        SCOPED_TRACE(depth);
        GameObject* leader = Member(0, true);
        leader->lastSafePos = {0.0f, 0.0f, -10.0f};  // out of view
        GameObject* p = Straggler(1);
        p->screenPos.z = depth;
        p->statusFlags = kCharStatusStraggler;
        p->joinPad = &pads[1];
        // Less than one frame's worth of time, so the timer expires during the single update
        // below.
        Party_StragglerTimer = 0.01f;
        CharEffectSeams_Record = {};
        Party_UpdateDropInOut();
        EXPECT_EQ(CharEffectSeams_Record.effects, 0);  // not carried
        EXPECT_TRUE(p->statusFlags & kCharStatusStraggler);
        // Forced, its player drops in where it is.
        EXPECT_EQ(bool(p->charFlags & kCharFlagPlayerControlled), depth < 1.0f);
        EXPECT_EQ(Party_StragglerTimer, 0.0f);
    }
}

// One expiry carries one member: both stragglers qualify, yet the one in the lower slot moves and
// the other stays at z -30.
TEST_F(CoopDropTest, WhenTheTimerRunsOutTheFirstMemberThatCanBeIsCarried) {
    Member(0, true);
    GameObject* first = Straggler(2);
    GameObject* second = Straggler(3);
    Party_StragglerTimer = 0.05f;
    Coop_State.hold = 1;  // held play stops the timer
    Party_UpdateDropInOut();
    EXPECT_FLOAT_EQ(Party_StragglerTimer, 0.05f);
    Coop_State.hold = 0;
    Party_UpdateDropInOut();
    // Exactly one frame time must have been taken off. The difference is compared with zero, where
    // a float comparison leaves almost no slack.
    EXPECT_FLOAT_EQ(Party_StragglerTimer - 0.05f + TickKit::kDt, 0.0f);
    Party_UpdateDropInOut();
    // The leader stands on its safe point at z 10, so the nudge is added.
    EXPECT_FLOAT_EQ(first->pos.z, 10.0f + kLeaderSafeNudge);
    EXPECT_FLOAT_EQ(second->pos.z, -30.0f);
    // The members have no player: none of them becomes player-controlled.
    EXPECT_FALSE(first->charFlags & kCharFlagPlayerControlled);
    EXPECT_FALSE(second->charFlags & kCharFlagPlayerControlled);
}

// Two separate rules drop a player: being pushed at the edge for 2 seconds, or being off screen
// with view x beyond 1. The cases with 1.9 seconds stay under the first limit, so only the second
// can decide them.
TEST_F(CoopDropTest, APlayerHeldAtTheViewEdgeDropsOutQuietly) {
    const struct {
        const char* what;
        float held;
        uint8_t onScreen;
        float x;
        // The context ids are variables, so the case holds an address and the value is read when
        // the case runs; null means no context.
        int32_t* state;
        bool otherPlayer;
        bool dropsOut;
    } cases[] = {
        {"held 2 s", 2.0f, 1, 0.95f, nullptr, true, true},
        {"off screen at x = 1 exactly", 1.9f, 0, 1.0f, nullptr, true, false},
        {"off screen beyond x = 1", 1.9f, 0, 1.01f, nullptr, true, true},
        {"on screen beyond x = 1", 1.9f, 1, 1.5f, nullptr, true, false},
        {"doomed", 2.0f, 1, 0.95f, &CharContextId_Doomed, true, false},
        {"techno", 2.0f, 1, 0.95f, &CharContextId_Techno, true, false},
        {"big jump", 2.0f, 1, 0.95f, &CharContextId_BigJump, true, false},
        {"the last player in control", 2.0f, 1, 0.95f, nullptr, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The last case empties slot 0 and earlier ones leave players dropped out, so the table is
        // rebuilt for every case.
        PlayerSlotsResetForTests();
        PlayerList_Init();
        Party_StragglerTimer = 0.0f;
        Sfx_PlayRecord = {};
        GameObject* one = Member(0, true);
        GameObject* two = Member(1, true, c.x, 0.0f);
        // Both the control flag and the table entry go, leaving the second player as the only one
        // in control; that player is never dropped, even after 2 seconds at the edge.
        if (!c.otherPlayer) {
            one->charFlags &= ~kCharFlagPlayerControlled;
            PlayerCharacters[0] = nullptr;
        }
        two->joinPad = &pads[1];
        two->onScreen = c.onScreen;
        two->pushedTime = c.held;
        two->ctx.contextId = int16_t(c.state ? *c.state : kCharContextNone);
        Party_UpdateDropInOut();
        EXPECT_EQ(!(two->charFlags & kCharFlagPlayerControlled), c.dropsOut);
        EXPECT_EQ(Party_StragglerTimer, c.dropsOut ? kStragglerDelay : 0.0f);
        // A drop at the edge is the quiet kind: the pad stays with the character and no leaving
        // sound plays, which is what lets the player be brought back later.
        EXPECT_EQ(two->joinPad, &pads[1]);
        EXPECT_EQ(Sfx_PlayRecord.byId[kSfxPlayerLeaves], 0);
    }
}

// The player qualifies for a drop throughout, so each case must hold it back by itself. The final
// update, with every condition undone, shows that the setup really would drop it.
TEST_F(CoopDropTest, TheDropOutRuleWaitsOutTransitionsAndSharedViewsAndHeldPlay) {
    const struct {
        const char* what;
        void (*set)();
        void (*undo)();
    } cases[] = {
        {"player views", [] { GameCam.viewMode = kGameViewModeSplit; },
         [] { GameCam.viewMode = kGameViewModeNone; }},
        {"a cutscene starting", [] { Cutscene_Starting = 1; }, [] { Cutscene_Starting = 0; }},
        {"the level is over", [] { Coop_State.outcome = 1; }, [] { Coop_State.outcome = 0; }},
        {"held play", [] { Coop_State.hold = 1; }, [] { Coop_State.hold = 0; }},
        {"a special event", [] { Coop_State.specialEvent = 3; },
         [] { Coop_State.specialEvent = -1; }},
        {"a screen transition",
         [] {
             ScreenFadeResetForTests();
             Fade_Select(0);
         },
         [] { Fade_SetCurrent(nullptr); }},
        {"a cutscene playing", [] { Cutscene_Running = 1; }, [] { Cutscene_Running = 0; }},
        {"an interaction page on top",
         [] {
             // The page id is listed as blocking and blank pages are registered before the push,
             // so that page 7 exists and counts as an interaction page when it lands on top.
             Pages_HitBlockingIds[0] = 7;
             ApiMenuRegisterBlankPagesForTests(kApiMenuGameMax);
             ApiMenu_PushPage(7, 0);
         },
         [] {
             ApiMenuResetForTests();
             DoorPageSeamsResetForTests();
         }},
    };
    Member(0, true);
    GameObject* two = Member(1, true, 0.95f, 0.0f);
    two->pushedTime = 2.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.set();
        Party_UpdateDropInOut();
        c.undo();
        EXPECT_TRUE(two->charFlags & kCharFlagPlayerControlled);
    }
    Party_UpdateDropInOut();
    EXPECT_FALSE(two->charFlags & kCharFlagPlayerControlled);
}

// The counterpart of the edge rules: off screen at exactly x 1 still counts as near and is taken
// back, whereas dropping out needs x beyond 1. A hold of 2 seconds also prevents the return, so
// the player does not flip in and out.
TEST_F(CoopDropTest, AStragglingPlayerNearTheViewIsTakenBackOnTheNextFrame) {
    const struct {
        const char* what;
        uint8_t onScreen;
        float x;
        float held;
        bool back;
    } cases[] = {
        {"on screen at the edge", 1, 0.95f, 1.0f, true},
        {"off screen within the view", 0, 1.0f, 1.0f, true},
        {"held at the edge 2 s", 1, 0.95f, 2.0f, false},
        {"off screen beyond the view", 0, 1.5f, 1.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Party_StragglerTimer = 0.0f;
        Member(0, true);
        GameObject* two = Member(1, false, c.x, 0.0f);
        two->onScreen = c.onScreen;
        two->pushedTime = c.held;
        // A pad on a character that is not player-controlled marks a player who dropped out
        // quietly and may come back.
        two->joinPad = &pads[1];
        two->statusFlags = kCharStatusStraggler;
        Party_UpdateDropInOut();
        // A tiny positive value rather than zero, because zero means the timer is idle. The next
        // frame takes it below zero, which counts as running out and forces the frame.
        EXPECT_FLOAT_EQ(Party_StragglerTimer, c.back ? 0.000001f : 0.0f);
        // The timer runs out: the frame is forced and the player drops back
        // in at its character.
        Party_UpdateDropInOut();
        EXPECT_EQ(bool(two->charFlags & kCharFlagPlayerControlled), c.back);
    }
}

TEST_F(CoopDropTest, ADroppedOutPlayerComesBackWithItsOwnPadOnceBackInView) {
    Member(0, true);
    GameObject* two = Member(1, true, 0.95f, 0.0f);
    GameObject* member = Member(2, false, 0.1f, 0.1f);
    member->tagByte = kCharTagExcluded;
    two->joinPad = &pads[1];
    two->pushedTime = 2.0f;
    Party_UpdateDropInOut();
    // Asserted, not just expected, since the later steps mean nothing unless the player has really
    // dropped out.
    ASSERT_FALSE(two->charFlags & kCharFlagPlayerControlled);
    // Still at the edge: a member in view is offered the player (the tag
    // does not take: it is never tagged), and the character is flagged as a
    // straggler.
    Party_UpdateDropInOut();
    EXPECT_EQ(PlayerCharacters[1], two);
    EXPECT_EQ(PlayerCharacters[2], member);
    EXPECT_TRUE(two->statusFlags & kCharStatusStraggler);
    EXPECT_FALSE(member->charFlags & kCharFlagPlayerControlled);
    // Back inside the view: the same player drops in at it.
    two->screenPos.x = 0.5f;
    // The hold time is cleared along with the move, as it would otherwise still read 2 seconds and
    // meet the edge rule.
    two->pushedTime = 0.0f;
    Party_UpdateDropInOut();
    EXPECT_TRUE(two->charFlags & kCharFlagPlayerControlled);
    EXPECT_EQ(two->joinPad, &pads[1]);
    // The delay armed by the drop-out is cancelled by the return.
    EXPECT_EQ(Party_StragglerTimer, 0.0f);
    // Seen inside the view as a player, every straggler flag goes.
    Party_UpdateDropInOut();
    EXPECT_FALSE(two->statusFlags & kCharStatusStraggler);
    EXPECT_TRUE(two->charFlags & kCharFlagPlayerControlled);
}

// Same setup as the test above but with a member that can be tagged, so the player changes
// character instead of waiting for the old one. The pad must move with the player; left on both,
// it would belong to two characters.
TEST_F(CoopDropTest, ADroppedOutPlayerIsHandedToAMemberInViewWithItsPad) {
    Member(0, true);
    GameObject* two = Member(1, true, 0.95f, 0.0f);
    GameObject* member = Member(2, false, 0.1f, 0.1f);
    two->joinPad = &pads[1];
    two->pushedTime = 2.0f;
    Party_UpdateDropInOut();
    ASSERT_FALSE(two->charFlags & kCharFlagPlayerControlled);
    // Still at the edge: the member in view takes the player's slot and the
    // player's controller.
    Party_UpdateDropInOut();
    EXPECT_EQ(PlayerCharacters[1], member);
    EXPECT_EQ(PlayerCharacters[2], two);
    EXPECT_EQ(member->joinPad, &pads[1]);
    EXPECT_EQ(two->joinPad, nullptr);
    EXPECT_FALSE(member->statusFlags & kCharStatusStraggler);
}

}  // namespace

namespace {

// Repeats the party setup with the area flagged for builder play and the builder camera active,
// where dropping in and out runs through timed contexts instead of an instant change.
class CoopDropBuilderTest : public CoopDropTest {
protected:
    void SetUp() override {
        // The base setup prepares the kit that the next lines adjust, so it runs first.
        CoopDropTest::SetUp();
        kit.area.flags |= kAreaFlagBuilder;
        Builder_CameraRecord.mode = 1;
    }
};

TEST_F(CoopDropBuilderTest, InBuilderPlayPlayersShrinkOutAndGrowBackIn) {
    Member(0, true);
    GameObject* two = Member(1, true);
    two->joinPad = &pads[1];
    Player_DropOut(1, 0, 1, 0);
    EXPECT_EQ(CoopDropSeams_Record.controlReset, two);
    EXPECT_EQ(two->ctx.contextId, CharContextId_DropOut);
    EXPECT_EQ(two->ctx.ctxDuration, kDropInOutTime);
    // Still shrinking, it is not placed: the pass goes on without flagging it.
    Party_StragglerTimer = 1.0f;
    // Off screen, a waiting player's character would normally be flagged as a straggler; the
    // DropOut context is what prevents it here.
    two->onScreen = 0;
    Party_UpdateDropInOut();
    EXPECT_FALSE(two->charFlags & kCharFlagPlayerControlled);
    EXPECT_FALSE(two->statusFlags & kCharStatusStraggler);
    // Once out of "DropOut" the player takes it at once, wherever it is, and
    // it grows back in.
    two->ctx.contextId = kCharContextNone;
    Party_UpdateDropInOut();
    EXPECT_TRUE(two->charFlags & kCharFlagPlayerControlled);
    EXPECT_EQ(two->ctx.contextId, CharContextId_DropIn);
    EXPECT_EQ(two->joinPad, &pads[1]);
    // A join of a character still shrinking out leaves it in "DropOut".
    In(two, CharContextId_DropOut);
    DropIn_Join(two, 1, nullptr);
    EXPECT_EQ(two->ctx.contextId, CharContextId_DropOut);
}

}  // namespace

namespace {

// The member is off screen and in the air, so the ordinary placement rules refuse it. The run with
// flags 0 confirms that, and the run with 0x80 shows the bit alone overrides them.
TEST_F(CoopDropTest, AnArcadeModeWithBit0x80PlacesAWaitingPlayerAtOnce) {
    g_arcadeManager.Build();
    g_arcadeManager.Get()->mode = 1;
    Arcade_On = 1;
    for (const uint32_t flags : {0x0u, 0x80u}) {
        SCOPED_TRACE(flags);
        // The flags are looked up by mode, so the entry written must match the mode 1 set above.
        g_arcadeManager.Get()->modeFlags[1] = flags;
        Member(0, true);
        GameObject* p = Straggler(1);
        p->onGround = 0;
        // The run with flags 0 leaves its player waiting; the queue is emptied so the second run
        // holds just one entry.
        DropIn_ResetQueue();
        DropIn_Enqueue(&pads[1]);
        Party_UpdateDropInOut();
        EXPECT_EQ(bool(p->charFlags & kCharFlagPlayerControlled), flags != 0);
    }
    // Arcade state is global and would otherwise carry over into whichever test runs next.
    Arcade_On = 0;
    g_arcadeManager.Destroy();
}

}  // namespace
