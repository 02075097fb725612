// Dropped hats: the hat coming off (locators, lost hats, the switch), the
// flying part, the pick-up pass (reach, facing, the button, who may take it),
// the "PickingUpHat" state taking the hat, and the bounce off a character.
#include "game/interactions/DroppedHats.h"

#include "davade/qo3d/qoscene.h"
#include "dovidaz/Effects/FlyingParts.h"
#include "game/characters/CharAnimTable.h"
#include "game/characters/CharHits.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharStun.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/tests/abilitymoves_fixture.h"
#include "game/flow/gameflow.h"
#include "game/hud/GameMessages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace abilitymoves_test {
namespace {

// The PickingUpHat state plays this anim when the character's set has it. A test that never calls
// Give with it gets the idle fallback instead.
constexpr int16_t kPickupHatAnim = 843;

// One player character in slot 0, at the origin, facing +z and wearing `hat`. The tests work on
// globals (the part pool, the player slots, the message table), so TearDown has to undo what they
// leave there.
class DroppedHatsTest : public AbilityMovesFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(AbilityMovesFixture::SetUp());
        leap::ForgetAnimIds();
        hat.hatSpecial.instance = &instance;  // a live special
        data.singleLocators[kCharLocHat] = kLocatorOnModel;
        data.hatLayer = -1;
        ch.hat = &hat;
        ch.radius = 0.3f;
        ch.heading = 0;  // facing +z
        ch.onGround = 1;
        ch.charFlags |= kCharFlagPlayerControlled;
        ch.playerIndex = 0;
        ch.pos = {0.0f, 0.0f, 0.0f};
        // The translation sits in row 3. Its three values differ, so a swapped axis would show in
        // the position check.
        QoMtx& m = ch.locators[kLocatorOnModel];
        m = {};
        m.m[0][0] = m.m[1][1] = m.m[2][2] = m.m[3][3] = 1.0f;
        m.m[3][0] = 1.0f;
        m.m[3][1] = 2.0f;
        m.m[3][2] = 3.0f;
        Players_ClearSlots();
        PlayerCharacters[0] = &ch;
        // The vector owns the storage and the global only points into it, so the resize comes
        // before data() is taken.
        messages.resize(kGameMessageSlots);
        GameMessages_Table = messages.data();
        GameMessages_ClearAll();
    }
    void TearDown() override {
        Players_ClearSlots();
        // Cleared while the table is still set; the pointer is nulled next because `messages` dies
        // with the fixture.
        GameMessages_ClearAll();
        GameMessages_Table = nullptr;
        FlyingPartsResetForTests();
        DroppedHatsResetForTests();
        leap::ForgetAnimIds();
        AbilityMovesFixture::TearDown();
    }
    // Returns pointers into the global pool in slot order, not copies, so a later kill or spawn
    // changes what they show.
    static std::vector<FlyingPart*> LiveParts() {
        std::vector<FlyingPart*> live;
        for (FlyingPart& p : FlyingParts_Pool)
            if (p.state & kFlyingPartLive)
                live.push_back(&p);
        return live;
    }
    // Counts active slots without looking at their text, so an expected 1 means exactly one
    // message of whatever kind.
    static int32_t Prompts() {
        int32_t n = 0;
        for (int32_t i = 0; i < kGameMessageSlots; ++i)
            n += GameMessages_Table[i].active ? 1 : 0;
        return n;
    }
    // A hat lying still at the point.
    FlyingPart* LyingHat(QoVec at) {
        // Hat_Spawn takes the record from ch.hat and returns null without one, so ch must wear a
        // hat at the call. The rest bit is set by hand to skip the flight. ch.hat is cleared
        // afterwards, so that finding it set later proves a pick-up.
        FlyingPart* part = Hat_Spawn(&at, nullptr, &ch);
        EXPECT_NE(part, nullptr);
        if (part)
            part->state |= kFlyingPartAtRest;
        ch.hat = nullptr;
        return part;
    }

    // Hats are told apart by the address of this record: a part's user points at it, and a pick-up
    // puts the same pointer back in ch.hat.
    CharTypeData hat = {};
    QoSceneInstance instance = {};
    std::vector<GameMessage> messages;
};

// Hat_Drop answers 1 and bares the head in each row; the locators only decide whether a part
// appears. A locator that is named but not on the model counts like one that is not named.
TEST_F(DroppedHatsTest, TheHatFliesOffFromTheHatLocatorElseTheHelmetOne) {
    const struct {
        const char* name;
        int8_t hatLocator, helmetLocator;
        bool flies;
    } cases[] = {
        {"the hat locator", kLocatorOnModel, -1, true},
        {"the model lacks the hat locator: the helmet one", kLocatorOffModel, kLocatorOnModel,
         true},
        {"neither on the model: the hat is lost", kLocatorOffModel, kLocatorOffModel, false},
        {"neither named: the hat is lost", -1, -1, false},
    };
    for (const auto& c : cases) {
        // The previous row's part would otherwise still be live and spoil the size check.
        FlyingPartsResetForTests();
        data.singleLocators[kCharLocHat] = c.hatLocator;
        data.singleLocators[kCharLocHelmet] = c.helmetLocator;
        ch.hat = &hat;
        EXPECT_EQ(Hat_Drop(&ch), 1) << c.name;
        EXPECT_EQ(ch.hat, nullptr) << c.name;
        const std::vector<FlyingPart*> live = LiveParts();
        ASSERT_EQ(live.size(), c.flies ? 1u : 0u) << c.name;
        if (!c.flies)
            continue;
        const FlyingPart* part = live[0];
        const QoVec at = Parts_Position(part);
        EXPECT_EQ(at.x, 1.0f);
        EXPECT_EQ(at.y, 2.0f);
        EXPECT_EQ(at.z, 3.0f);
        EXPECT_EQ(part->user, &hat);
        EXPECT_EQ(part->owner, &ch);
        EXPECT_EQ(part->radius, kHatPartSize);
        EXPECT_EQ(part->gravity, kHatPartGravity);
        EXPECT_EQ(part->flags, kHatPartFlags);
        EXPECT_EQ(part->kind, kHatPartKind);
        EXPECT_EQ(part->callbacks.perFrame, Hat_Update);
        EXPECT_EQ(part->callbacks.drawFilter, Hat_Draw);
        EXPECT_EQ(part->modelHandle.instance, &instance);
        // A unit direction with its y from the upward turn.
        const QoVec& v = part->velocity;
        EXPECT_NEAR(v.x * v.x + v.y * v.y + v.z * v.z, 1.0f, 1e-4f);
        // The part's user is `hat`, so it shows that record and not `data`, which is the
        // character's own.
        EXPECT_TRUE(Hat_PartShows(part, &hat));
        EXPECT_FALSE(Hat_PartShows(part, &data));
    }
}

TEST_F(DroppedHatsTest, NothingComesOffWithoutAHatOrWhileHatsStayOn) {
    Hats_DropEnabled = 0;
    EXPECT_EQ(Hat_Drop(&ch), 0);
    EXPECT_EQ(ch.hat, &hat);
    // Switched on again first, or the refusals below could be put down to the switch and not to
    // the lack of a hat or character.
    Hats_DropEnabled = 1;
    ch.hat = nullptr;
    EXPECT_EQ(Hat_Drop(&ch), 0);
    EXPECT_EQ(Hat_Drop(nullptr), 0);
    EXPECT_TRUE(LiveParts().empty());
    const QoVec at = {0.0f, 0.0f, 0.0f};
    EXPECT_EQ(Hat_Spawn(&at, nullptr, &ch), nullptr);  // no hat
    // With the hat back on, a null position or a null character is the only reason left for a null
    // result.
    ch.hat = &hat;
    EXPECT_EQ(Hat_Spawn(nullptr, nullptr, &ch), nullptr);
    EXPECT_EQ(Hat_Spawn(&at, nullptr, nullptr), nullptr);
    // Longer than 1 on purpose: a normalised copy would give a y of 1, not 3.
    const QoVec up = {0.0f, 3.0f, 0.0f};
    FlyingPart* part = Hat_Spawn(&at, &up, &ch);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->velocity.y, 3.0f);  // a direction given is taken as it is
}

TEST_F(DroppedHatsTest, AStunnedCharacterLosesItsHat) {
    // The set gets the anim that Char_Stun is told to play. Nothing here calls Hat_Drop, so the
    // hat has to come off within the stun itself.
    Give({kAnimTakeHit});
    ch.playerIndex = -1;
    ch.charFlags &= ~kCharFlagPlayerControlled;
    ASSERT_NE(Char_Stun(&ch, nullptr, 1.0f, 0, 0, kAnimTakeHit, 0.0f), kStunRefused);
    EXPECT_EQ(ch.hat, nullptr);
    EXPECT_EQ(LiveParts().size(), 1u);
}

// With a reach of 0.6, a hat at 0.4 is inside and one at 0.61 just outside. Facing and the button
// choose between pick-up and prompt: a press with the hat behind still gives only the prompt. A
// hat out of reach or still flying gives neither.
TEST_F(DroppedHatsTest, OnlyAHatLyingStillInReachAndInFrontIsPickedUpWithTheButton) {
    const struct {
        const char* name;
        QoVec at;
        bool rests, pressed;
        bool picks, prompt;
    } cases[] = {
        {"in front, pressed", {0.0f, 0.0f, 0.4f}, true, true, true, false},
        {"in front, not pressed: the prompt", {0.0f, 0.0f, 0.4f}, true, false, false, true},
        {"behind, pressed: the prompt", {0.0f, 0.0f, -0.4f}, true, true, false, true},
        // 0.3 + 0.1 + 0.2 is the reach.
        {"out of reach", {0.0f, 0.0f, 0.61f}, true, true, false, false},
        {"still flying", {0.0f, 0.0f, 0.4f}, false, true, false, false},
    };
    for (const auto& c : cases) {
        FlyingPartsResetForTests();
        GameMessages_ClearAll();
        // Leaves the state that the first row entered, or In() would still be true for the rows
        // that must not pick up. The hat goes back on because LyingHat needs one.
        leap::Leave(&ch);
        ch.hat = &hat;
        FlyingPart* part = LyingHat(c.at);
        ASSERT_NE(part, nullptr) << c.name;
        // The position is that of the first row, so the rest bit alone makes the difference.
        if (!c.rests)
            part->state &= ~kFlyingPartAtRest;
        pad.pressed = c.pressed ? kHatPickUpButton : 0u;
        Hat_Update(part);
        EXPECT_EQ(In(CharContextId_PickingUpHat), c.picks) << c.name;
        EXPECT_EQ(Prompts(), c.prompt ? 1 : 0) << c.name;
        if (c.picks) {
            EXPECT_EQ(ch.ctx.ctxObject, part) << c.name;
        }
    }
}

TEST_F(DroppedHatsTest, AHatBelowTheKillHeightGetsNoPrompt) {
    FlyingPart* part = LyingHat({0.0f, -5000.0f, 0.2f});
    ASSERT_NE(part, nullptr);
    // The character goes down to the same height, so the hat 0.2 in front is within reach and
    // distance cannot be what holds the prompt back.
    ch.pos.y = -5000.0f;
    Hat_Update(part);
    EXPECT_EQ(part->value[0], 0);
    EXPECT_EQ(Prompts(), 0);
}

// There is no Give call for the pick-up anim here, so the state falls back to the idle anim and a
// fixed time.
TEST_F(DroppedHatsTest, WithoutAPickUpAnimTheIdleHalfSecondEndsWithTheHatTaken) {
    FlyingPart* part = LyingHat({0.0f, 0.0f, 0.3f});
    ASSERT_NE(part, nullptr);
    pad.pressed = kHatPickUpButton;
    Hat_Update(part);
    ASSERT_TRUE(In(CharContextId_PickingUpHat));
    EXPECT_EQ(ch.ctx.ctxAnim, kAnimIdle);
    EXPECT_FLOAT_EQ(ch.ctx.ctxDuration, kHatPickupFallbackTime);
    int32_t frames = 0;
    // The cap is twice the expected 15 frames: a state that never ends fails the count below and
    // does not hang the test.
    while (In(CharContextId_PickingUpHat) && frames < 30) {
        EXPECT_EQ(ch.hat, nullptr);
        PickingUpHat_Update(&ch, 0, &pad, 0.0f, nullptr);
        // Checked only while the state goes on, since the last update takes the hat and kills the
        // part.
        if (In(CharContextId_PickingUpHat)) {
            EXPECT_EQ(part->life, kHatHeldPartLife);  // kept alive meanwhile
        }
        ++frames;
    }
    EXPECT_NEAR(frames, 15, 1);  // 0.5 s at 30 frames a second
    EXPECT_EQ(ch.hat, &hat);
    EXPECT_TRUE(LiveParts().empty());
    // A killed part's slot stays in the pool, so the reason can still be read.
    EXPECT_EQ(part->killReason, kHatTakenKillReason);
}

TEST_F(DroppedHatsTest, ThePickUpAnimTakesTheHatAtItsHitFrameAndMarksItsEnd) {
    Give({kPickupHatAnim}, 30);  // 1 s
    SetHitFrame(kPickupHatAnim, 10);
    // Writes the second key frame straight into the entry with this action id. At frame 20 the
    // state sets its end bit, ten frames after it takes the hat.
    for (CharAnimEntry* e = set->entries.Head(); e; e = e->Next())
        if (e->actionId == kPickupHatAnim)
            Data(e)->keyFrames[1] = 20;
    FlyingPart* part = LyingHat({0.0f, 0.0f, 0.3f});
    ASSERT_NE(part, nullptr);
    pad.pressed = kHatPickUpButton;
    Hat_Update(part);
    ASSERT_TRUE(In(CharContextId_PickingUpHat));
    ASSERT_EQ(ch.ctx.ctxAnim, kPickupHatAnim);
    EXPECT_EQ(ch.anim.currentAnim, kPickupHatAnim) << "she plays it";
    EXPECT_FLOAT_EQ(ch.ctx.ctxDuration, 1.0f);
    // One frame short of the hit frame, which pins the taking to frame 10 and no earlier.
    Shows(kPickupHatAnim, 9.0f);
    PickingUpHat_Update(&ch, 0, &pad, 0.0f, nullptr);
    EXPECT_EQ(ch.hat, nullptr);
    Shows(kPickupHatAnim, 10.0f);
    PickingUpHat_Update(&ch, 0, &pad, 0.0f, nullptr);
    EXPECT_EQ(ch.hat, &hat);
    EXPECT_FALSE(part->state & kFlyingPartLive);
    EXPECT_EQ(ch.ctx.ctxBits & kHatPickupEndReached, 0u);
    Shows(kPickupHatAnim, 20.0f);
    PickingUpHat_Update(&ch, 0, &pad, 0.0f, nullptr);
    EXPECT_NE(ch.ctx.ctxBits & kHatPickupEndReached, 0u);
    // The key frame only sets the bit; the state itself goes on.
    EXPECT_TRUE(In(CharContextId_PickingUpHat));
}

TEST_F(DroppedHatsTest, PickingUpAHatWhileWearingOneSendsTheOldOneFlying) {
    FlyingPart* lying = LyingHat({0.0f, 0.0f, 0.3f});
    ASSERT_NE(lying, nullptr);
    // Shares the instance with `hat`, so only the record's address tells the two apart.
    CharTypeData worn = {};
    worn.hatSpecial.instance = &instance;
    ch.hat = &worn;
    pad.pressed = kHatPickUpButton;
    Hat_Update(lying);
    ASSERT_TRUE(In(CharContextId_PickingUpHat));
    // The worn hat goes as soon as the state is entered, while the lying one is not yet taken,
    // hence two live parts.
    EXPECT_EQ(ch.hat, nullptr);
    const std::vector<FlyingPart*> live = LiveParts();
    ASSERT_EQ(live.size(), 2u);
    EXPECT_TRUE(live[0]->user == &worn || live[1]->user == &worn);
}

TEST_F(DroppedHatsTest, OnlyTheCharacterThatAcceptsPicksTheHatUp) {
    // The copy has the first character's place, heading and input pointer. It needs a pad of its
    // own, or one press would count for both.
    GameObject second = ch;
    PadInput secondPad = {};
    second.input = &secondPad;
    second.playerIndex = 1;
    PlayerCharacters[1] = &second;
    FlyingPart* part = LyingHat({0.0f, 0.0f, 0.3f});
    ASSERT_NE(part, nullptr);
    // The first presses; the second, as close and facing it, does not.
    pad.pressed = kHatPickUpButton;
    Hat_Update(part);
    EXPECT_TRUE(In(CharContextId_PickingUpHat));
    EXPECT_FALSE(Char_InContext(second.ctx.contextId, CharContextId_PickingUpHat));
    // Nor may it take the hat while the first is picking it up.
    secondPad.pressed = kHatPickUpButton;
    pad.pressed = 0;
    Hat_Update(part);
    EXPECT_FALSE(Char_InContext(second.ctx.contextId, CharContextId_PickingUpHat));
    // A hat that is being picked up is not offered to the other player either.
    EXPECT_EQ(Prompts(), 0);
}

TEST_F(DroppedHatsTest, APartKilledAndReusedMeanwhileIsNotTaken) {
    const struct {
        const char* name;
        bool reuse;  // a new part of another kind takes the slot
    } cases[] = {{"killed", false}, {"killed and reused", true}};
    for (const auto& c : cases) {
        FlyingPartsResetForTests();
        leap::Leave(&ch);
        ch.hat = &hat;
        FlyingPart* part = LyingHat({0.0f, 0.0f, 0.3f});
        ASSERT_NE(part, nullptr) << c.name;
        pad.pressed = kHatPickUpButton;
        Hat_Update(part);
        ASSERT_TRUE(In(CharContextId_PickingUpHat)) << c.name;
        // The state holds only a pointer to the slot, so it has to notice by itself that the slot
        // no longer holds its hat.
        Parts_Kill(part, 0);
        if (c.reuse) {
            const QoVec at = {5.0f, 0.0f, 0.0f};
            // Built from the default descriptor, not by Hat_Spawn. The descriptor keeps the
            // address of `at`, which must therefore live through the spawns below.
            PartSpawnDescriptor q = Parts_DefaultDescriptor;
            q.position = &at;
            q.model = &hat.hatSpecial;
            q.user = &hat;  // even showing the same record, it is no hat part
            // The pool hands the slot out again once the others are taken.
            FlyingPart* other = nullptr;
            for (int32_t i = 0; i < kFlyingPartSlots && other != part; ++i)
                other = Parts_Spawn(&q, 0);
            ASSERT_EQ(other, part) << c.name;
        }
        // Twenty updates cover the 15 of the fallback, so the state must have run out by then,
        // without a hat and with ctxObject cleared.
        for (int32_t i = 0; i < 20 && In(CharContextId_PickingUpHat); ++i)
            PickingUpHat_Update(&ch, 0, &pad, 0.0f, nullptr);
        EXPECT_FALSE(In(CharContextId_PickingUpHat)) << c.name;
        EXPECT_EQ(ch.hat, nullptr) << c.name;
        EXPECT_EQ(ch.ctx.ctxObject, nullptr) << c.name;
        if (c.reuse) {
            EXPECT_TRUE(part->state & kFlyingPartLive) << c.name;  // left alone
        }
    }
}

TEST_F(DroppedHatsTest, AHatBouncingOffACharacterTumblesBackAndRises) {
    FlyingPart* part = LyingHat({0.0f, 1.0f, 0.0f});
    ASSERT_NE(part, nullptr);
    // The fall of 2 becomes a rise of 2, and the 4 along +z shrinks to 1. A turn of 135 to 225
    // degrees then puts z between -1 and about -0.707, which the -0.70 bound allows for.
    part->velocity = {0.0f, -2.0f, 4.0f};
    // A dummy mover, so that finding null afterwards proves Hat_Bounce cleared it.
    part->callbacks.move = [](FlyingPart*, float) {};
    Hat_Bounce(part);
    EXPECT_NE(part->flags & kPartRandomSpin, 0u);
    EXPECT_EQ(part->callbacks.move, nullptr);
    EXPECT_EQ(part->velocity.y, 2.0f);
    // Turned 135 to 225 degrees, a quarter of 4 long: heading back.
    const float x = part->velocity.x, z = part->velocity.z;
    EXPECT_NEAR(std::sqrt(x * x + z * z), 1.0f, 1e-3f);
    EXPECT_LE(z, -0.70f);
}

// The game's own frame paths: a hit knocks a creature's hat off, the pool's
// frame update runs the hat's callback (a player presses the button by it)
// and the character control runs the PickingUpHat row until the hat is hers.
TEST_F(DroppedHatsTest, AHatKnockedOffByAHitIsPickedUpThroughTheFramePaths) {
    // A copy of the player made into a creature: no player flag, no slot and no pad. It wears the
    // hat while `ch` goes bare-headed.
    GameObject creature = ch;
    creature.charFlags &= ~kCharFlagPlayerControlled;
    creature.playerIndex = -1;
    creature.input = nullptr;
    creature.health = 10;
    creature.hat = &hat;
    ch.hat = nullptr;
    ASSERT_NE(Char_TakeHit(nullptr, &creature, 1.0f, 0, 0, 0), 0);
    EXPECT_EQ(creature.hat, nullptr);
    const std::vector<FlyingPart*> live = LiveParts();
    ASSERT_EQ(live.size(), 1u);
    FlyingPart* part = live[0];
    // Where it came to lie, before her.
    part->matrix.m[3][0] = 0.0f;
    part->matrix.m[3][1] = 0.0f;
    part->matrix.m[3][2] = 0.3f;
    part->velocity = {0.0f, 0.0f, 0.0f};
    part->state |= kFlyingPartAtRest;
    pad.pressed = kHatPickUpButton;
    Parts_Update(kDt);
    ASSERT_TRUE(In(CharContextId_PickingUpHat));
    pad.pressed = 0;
    int32_t frames = 0;
    // Each frame updates the parts first and then the character's state, so the held part has to
    // survive the pool's own update until the hat is taken.
    while (In(CharContextId_PickingUpHat) && frames < 30) {
        Parts_Update(kDt);
        CharContext_Dispatch(&ch, nullptr, 0, &pad, 0.0f, nullptr);
        ++frames;
    }
    EXPECT_FALSE(In(CharContextId_PickingUpHat));
    EXPECT_EQ(ch.hat, &hat);
    EXPECT_TRUE(LiveParts().empty());
}

}  // namespace
}  // namespace abilitymoves_test
