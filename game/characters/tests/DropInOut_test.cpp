// The join queue, the join, and the short "DropIn" and "DropOut" states.
#include "game/characters/DropInOut.h"

#include "davade/qosound/qosoundrumble.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharOrient.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/tests/coopdrop_fixture.h"

#include <cmath>
#include <vector>

namespace {

class DropInOutTest : public CoopDropFixture {};

TEST_F(DropInOutTest, TheQueueHoldsFourControllersEachOnceInArrivalOrder) {
    // The fixture's four pads fill the queue. These two give the refused fifth controller and one
    // to follow a null.
    QoPad extra[2] = {};
    const struct {
        const char* what;
        std::vector<QoPad*> asks;
        std::vector<QoPad*> queued;
    } cases[] = {
        {"two in order", {&pads[2], &pads[1]}, {&pads[2], &pads[1]}},
        {"the same twice", {&pads[1], &pads[1]}, {&pads[1]}},
        {"a fifth is refused",
         {&pads[0], &pads[1], &pads[2], &pads[3], &extra[0]},
         {&pads[0], &pads[1], &pads[2], &pads[3]}},
        {"null is no controller", {nullptr, &extra[1]}, {&extra[1]}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the queue so that a case does not start with what an earlier one left.
        DropIn_ResetQueue();
        for (QoPad* p : c.asks)
            DropIn_Enqueue(p);
        ASSERT_EQ(DropIn_QueueCount(), int32_t(c.queued.size()));
        for (size_t i = 0; i < c.queued.size(); ++i) {
            EXPECT_EQ(DropIn_Dequeue(), c.queued[i]);
            EXPECT_EQ(DropIn_QueueCount(), int32_t(c.queued.size() - i - 1));
        }
        // Empty: null, and the count stays 0.
        EXPECT_EQ(DropIn_Dequeue(), nullptr);
        // A second dequeue on the empty queue shows that the count does not go below 0.
        EXPECT_EQ(DropIn_Dequeue(), nullptr);
        EXPECT_EQ(DropIn_QueueCount(), 0);
    }
}

TEST_F(DropInOutTest, ThePollFindsAFreePadWhoseStartWentDown) {
    // Member 0 is in play and member 1 has dropped out, so there is a place to fill while pad 0 is
    // taken.
    GameObject* one = Member(0, true);
    GameObject* two = Member(1, false);
    QoPad* found = nullptr;
    int32_t value = -1;
    // No pad's start is down, so the poll must report nothing.
    PressStart(-1);
    EXPECT_FALSE(Players_PollDropIn(&found, &value));
    PressStart(0);  // player 1 steers with pad 0
    EXPECT_FALSE(Players_PollDropIn(&found, &value));
    PressStart(1);
    ASSERT_TRUE(Players_PollDropIn(&found, &value));
    EXPECT_EQ(found, &pads[1]);
    // The value handed back is the index of the pad, and it goes into the request together with
    // the pad.
    EXPECT_EQ(value, 1);
    DropIn_Request(found, value);
    EXPECT_EQ(DropIn_QueueCount(), 1);
    EXPECT_EQ(DropIn_JoinPending, 1);
    // The start of pad 1 is still down here; being in the queue is what keeps it from being
    // reported twice.
    EXPECT_FALSE(Players_PollDropIn(&found, &value));  // already queued
    // A pad a dropped-out character keeps is not asked for again.
    DropIn_ResetQueue();
    // The queue was emptied just before, so only this kept controller can be the reason for the
    // refusal below.
    two->joinPad = &pads[1];
    EXPECT_FALSE(Players_PollDropIn(&found, &value));
    (void)one;
}

// A saved value of 0 counts as nothing saved, so the character's own 5 stays. A saved 3 replaces
// the 5 although it is lower, and 200 is cut to the maximum of 8.
TEST_F(DropInOutTest, AJoinGivesTheQueuedControllerAndThePlayersSavedHitPoints) {
    GameObject* one = Member(0, true);
    GameObject* ch = Member(3, false);
    uint8_t block[kDropInJoinBlockBytes];
    const struct {
        const char* what;
        uint8_t saved;
        uint8_t health;
    } cases[] = {
        {"nothing saved keeps its own", 0, 5},
        {"saved below the maximum", 3, 3},
        {"saved above the maximum is capped", 200, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The join changes all of these fields, so each case first puts the character back into
        // its dropped-out form.
        ch->charFlags &= ~kCharFlagPlayerControlled;
        ch->joinPad = nullptr;
        ch->health = 5;
        ch->playerIndex = -1;
        ch->statusFlags = 0x6000000u;
        // A non-zero pattern, so that the zeros found later in the first and last byte prove the
        // join cleared the block up to its end.
        std::fill(std::begin(block), std::end(block), uint8_t(0xAB));
        ch->joinBlock = block;
        Player_SavedHealth[1] = c.saved;
        Sfx_PlayRecord = {};
        // The counter runs on from case to case, so the check compares against its value before
        // the join.
        const int32_t stops = QoPadRumbleStops;
        DropIn_Request(&pads[2], 2);
        // No pad is passed, which makes the join take the one at the head of the queue.
        ASSERT_TRUE(DropIn_Join(ch, 1, nullptr));
        EXPECT_EQ(ch->joinPad, &pads[2]);
        EXPECT_EQ(DropIn_QueueCount(), 0);
        // The index follows the pad, 2, and not the player number 1 given to the join, which
        // selects the saved hit points.
        EXPECT_EQ(ch->playerIndex, 2);  // steered by the pad it joined with
        EXPECT_TRUE(ch->charFlags & kCharFlagPlayerControlled);
        EXPECT_EQ(ch->health, c.health);
        // The old status bits are gone: the join sets the whole word instead of adding a bit to
        // it.
        EXPECT_EQ(ch->statusFlags, 0x2000u);
        EXPECT_EQ(block[0], 0);
        EXPECT_EQ(block[kDropInJoinBlockBytes - 1], 0);
        EXPECT_EQ(Sfx_PlayRecord.byId[kSfxDropIn], 1);
        EXPECT_EQ(QoPadRumbleStops, stops + 1);
        EXPECT_EQ(DropIn_JoinPending, 0);
    }
    // A character that still holds its controller keeps it; the queue waits.
    ch->joinPad = &pads[3];
    DropIn_Enqueue(&pads[2]);
    DropIn_Join(ch, 1, nullptr);
    EXPECT_EQ(ch->joinPad, &pads[3]);
    EXPECT_EQ(DropIn_QueueCount(), 1);
    // Without a character the join fails even when a pad is passed directly.
    EXPECT_FALSE(DropIn_Join(nullptr, 1, &pads[2]));
    (void)one;
}

// A drop-out ends at another player: player 1 goes to player 2, and player 2 goes to player 1. A
// drop-in of an ordinary type does not move.
TEST_F(DropInOutTest, DropInAndDropOutLastHalfASecondThenTheCharacterFalls) {
    GameObject* one = Member(0, true);
    GameObject* two = Member(1, true);
    two->pos = {4.0f, 1.0f, 7.0f};
    const struct {
        const char* what;
        bool dropOut;
        bool vehicle;
        GameObject* ch;
        QoVec endsAt;
    } cases[] = {
        {"a drop-in stays where it is", false, false, one, {3.0f, 0.0f, 3.0f}},
        {"player 1 drops out to player 2", true, false, one, {4.0f, 1.0f, 7.0f}},
        {"another drops out to player 1", true, true, two, {0.0f, 0.0f, 10.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // When the second character drops out, the first is its destination and stands at (0, 0,
        // 10); otherwise the first is the one under test and starts at (3, 0, 3).
        one->pos = c.ch == one ? QoVec{3.0f, 0.0f, 3.0f} : QoVec{0.0f, 0.0f, 10.0f};
        kit.type.kindFlags = c.vehicle ? kCharTypeKindVehicle : 0u;
        // Standing still on the ground, so that the fall seen at the end can only come from the
        // state ending.
        c.ch->onGround = 1;
        c.ch->vel = {};
        if (c.dropOut)
            DropOut_Start(c.ch);
        else
            DropIn_Start(c.ch);
        const int32_t id = c.dropOut ? CharContextId_DropOut : CharContextId_DropIn;
        ASSERT_EQ(c.ch->ctx.contextId, id);
        EXPECT_EQ(c.ch->ctx.ctxDuration, kDropInOutTime);
        int32_t frames = 0;
        while (c.ch->ctx.contextId == id && frames < 100) {
            DropInOut_Update(c.ch);
            ++frames;
        }
        // One frame of slack, since the state can only end on a whole frame.
        EXPECT_NEAR(float(frames) * TickKit::kDt, kDropInOutTime, TickKit::kDt);
        EXPECT_EQ(c.ch->ctx.contextId, kCharContextNone);
        EXPECT_FLOAT_EQ(c.ch->pos.x, c.endsAt.x);
        EXPECT_FLOAT_EQ(c.ch->pos.y, c.endsAt.y);
        EXPECT_FLOAT_EQ(c.ch->pos.z, c.endsAt.z);
        // On foot the character leaves the ground and gets the fall speed; a vehicle stays
        // grounded with no vertical speed.
        EXPECT_EQ(c.ch->onGround, c.vehicle ? 1 : 0);
        EXPECT_FLOAT_EQ(c.ch->vel.y, c.vehicle ? 0.0f : -kDropInFallSpeed);
    }
    // Outside the two states nothing runs.
    one->ctx.ctxTimer = 0.0f;
    // The first character has left its state by now, so the update must not advance the timer.
    DropInOut_Update(one);
    EXPECT_EQ(one->ctx.ctxTimer, 0.0f);
}

TEST_F(DropInOutTest, ATypeThatWarpsOnDropInStartsAtTheOtherPlayer) {
    Member(0, true)->pos = {6.0f, 0.0f, 9.0f};
    GameObject* ch = Member(3, false);
    // This flag alone makes the difference to the drop-in above, which stayed where it was.
    kit.data.warpOnDropIn = 1;
    DropIn_Start(ch);
    EXPECT_FLOAT_EQ(ch->pos.x, 6.0f);
    EXPECT_FLOAT_EQ(ch->pos.z, 9.0f);
}

// The state's step (run by every action handler) and the level's matrix
// pass: a character dropping in grows from nothing as its timer runs (its
// drawn matrix takes the drop scale), and is drawn at its full size once the
// state ends.
TEST_F(DropInOutTest, ADroppingInCharacterIsDrawnGrowingFromNothing) {
    GameObject* ch = Member(0, true);
    // With the character's own scale at 1, the size measured below is the drop scale itself.
    ch->scale = 1.0f;
    DropIn_Start(ch);
    ASSERT_EQ(ch->ctx.contextId, CharContextId_DropIn);
    Chars_BuildMatrices();
    EXPECT_TRUE(ch->modeFlags & kCharModeNotDrawn);  // size 0 at the start
    float last = 0.0f;
    int32_t frames = 0;
    while (ch->ctx.contextId == CharContextId_DropIn && frames < 100) {
        DropInOut_Update(ch);
        Chars_BuildMatrices();
        ++frames;
        // The length of the matrix's first row is the drawn scale, whichever way the character
        // faces.
        const float size = std::sqrt(ch->world.m[0][0] * ch->world.m[0][0] +
                                     ch->world.m[0][1] * ch->world.m[0][1] +
                                     ch->world.m[0][2] * ch->world.m[0][2]);
        SCOPED_TRACE(frames);
        EXPECT_NEAR(size, Char_DropScale(ch), 1e-4f);
        EXPECT_GE(size, last);
        // The update that ends the state already gives the full size, so staying below 1 is
        // required only while the state lasts.
        if (ch->ctx.contextId == CharContextId_DropIn) {
            EXPECT_LT(size, 1.0f);
        }
        last = size;
    }
    // Keeps the test from passing on a state that ends at once without any growth.
    EXPECT_GT(frames, 2);
    EXPECT_EQ(ch->ctx.contextId, kCharContextNone);
    EXPECT_NEAR(last, 1.0f, 1e-4f);
    EXPECT_FALSE(ch->modeFlags & kCharModeNotDrawn);
}

TEST_F(DropInOutTest, TheDropScaleGrowsInDropInAndShrinksInDropOut) {
    GameObject* ch = Member(0, true);
    // The scale follows a quarter sine wave. A timer of 0.25 out of 0.5 is half way, sin(0.5 x pi
    // / 2), about 0.707, and not the 0.5 of a straight line.
    const float half = std::sin(3.14159265f / 4.0f);
    const struct {
        // The state ids are variables, so the table keeps their addresses and the loop reads the
        // values.
        int32_t* state;
        float timer, duration;
        float scale;
    } cases[] = {
        {&CharContextId_DropIn, 0.0f, 0.5f, 0.0f},  {&CharContextId_DropIn, 0.25f, 0.5f, half},
        {&CharContextId_DropIn, 0.5f, 0.5f, 1.0f},  {&CharContextId_DropOut, 0.0f, 0.5f, 1.0f},
        {&CharContextId_DropOut, 0.5f, 0.5f, 0.0f}, {&CharContextId_Jump, 0.25f, 0.5f, 1.0f},
        {&CharContextId_DropIn, 0.0f, 0.0f, 1.0f},  // no length: finished
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << *c.state << " t=" << c.timer);
        In(ch, *c.state);
        ch->ctx.ctxTimer = c.timer;
        ch->ctx.ctxDuration = c.duration;
        EXPECT_NEAR(Char_DropScale(ch), c.scale, 1e-4f);
    }
    ch->ctx.contextId = kCharContextNone;
    // Outside the two states, and for no character at all, the scale is 1, so a caller can
    // multiply by it without checking first.
    EXPECT_EQ(Char_DropScale(ch), 1.0f);
    EXPECT_EQ(Char_DropScale(nullptr), 1.0f);
}

}  // namespace
