// The item interactions against an animation with key frames: the action
// point at the hit frame, a strike tried again on each later frame, and the
// put-away scale blend between the hit and end frames.
#include "game/characters/CharActionSeams.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharStateSeams.h"
#include "game/characters/DeedSeams.h"
#include "game/characters/gameobject.h"
#include "game/characters/tests/charanim_fixture.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/GlowTargets.h"
#include "game/gizmos/WareDeeds.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/WareTote.h"
#include "game/gizmos/Wares.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

// A named namespace: the test programs are built in unity batches.
namespace itemdeedkeys_test {

constexpr float kDt = 1.0f / 30.0f;
constexpr int16_t kPickUpAnim = 60;
// 30 frames at 30 a second without a blend-out: 29/30 s. Hit frame 5, end
// frame 15.
constexpr uint16_t kFrames = 30;
constexpr uint8_t kKeys[4] = {5, 15, 0, 0};

int32_t ItemDeedKeysTest_noName(const char*) { return -1; }

class ItemDeedKeysTest : public CharAnimFixture {
protected:
    ItemDeedKeysTest() : CharAnimFixture("item deed key tests", ItemDeedKeysTest_noName) {}

    void SetUp() override {
        CharAnimFixture::SetUp();
        for (int16_t id : {int16_t(kItemAnimStrike), kPickUpAnim, int16_t(kItemAnimThrow)})
            std::memcpy(Data(AddEntry(id, kFrames, 30.0f, 0.0f, 0.0f))->keyFrames, kKeys, 4);
        fixture->def.BuildAnimTable();
        MakeGlobalTable();
        ResetSeams();
        CharContextIds_SetAll();
        GameFrameTime = kDt;
        ch = std::make_unique<GameObject>();
        ch->ctx.contextId = -1;
        ch->model = &model;
        ch->typeIndex = 0;
        ch->height = 1.0f;
        ch->itemAnim = -1;
        type.flags = kGizItemFlagBash;
        type.holdLocator.scale = 1.0f;
        type.holdLocator.locator = 0;
        for (int16_t& s : type.sounds)
            s = -1;
        item.type = &type;
        item.flagsA = 0;
        item.flagsB = kGizItemAvailable;
        item.respawnTimer = 0.0f;
        record.item = &item;
        record.flags = kCarryInUse;
        record.effect = -1;
        Char_ResetCarry(ch.get());
    }
    void TearDown() override {
        ch.reset();
        victim.reset();
        ResetSeams();
        CharContextIdsResetForTests();
        GameFrameTime = 0.0f;
        CharAnimFixture::TearDown();
    }
    static void ResetSeams() {
        DeedSeamsResetForTests();
        WareDeedsResetForTests();
        GlowTargetsResetForTests();
        CharActionSeamsResetForTests();
        CharStateSeamsResetForTests();
    }
    // The interaction's animation plays from frame 1.
    void Play(int32_t anim) {
        ch->anim.currentAnim = int16_t(anim);
        ch->anim.frame = 1.0f;
    }
    // One frame of the item control (three calls), the animation one frame on.
    void Frame() {
        for (int32_t phase = 0; phase < 3; ++phase)
            Char_ItemControl(ch.get(), 0, 0, phase);
        ch->anim.frame += 1.0f;
    }
    bool InItemState() const { return Char_InItemState(ch.get()); }
    // Both in the level, so that a strike's hit lands on the victim and
    // names its attacker.
    void Present() {
        ch->charFlags = victim->charFlags = kCharFlagInUse | kCharFlagActive;
        victim->health = victim->maxHealth = 4;
    }

    std::unique_ptr<GameObject> ch;
    std::unique_ptr<GameObject> victim = std::make_unique<GameObject>();
    GizItemType type{};
    GizItem item;
    CarriedItem record{};
};

TEST_F(ItemDeedKeysTest, TheInteractionLastsItsAnimationAndActsAtTheHitFrame) {
    Char_EnterItemState(ch.get(), kItemDeedPickUp, &item, 0, kPickUpAnim);
    EXPECT_NEAR(ch->itemTimer, 29.0f / 30.0f, 1e-4f);
    Play(kPickUpAnim);
    for (int32_t f = 1; f < 5; ++f)
        Frame();
    EXPECT_EQ(ch->carriedHead, nullptr);
    Frame();  // frame 5: the hit frame
    ASSERT_NE(ch->carriedHead, nullptr);
    EXPECT_EQ(ch->carriedHead->item, &item);
    EXPECT_EQ(ch->itemTarget, nullptr);  // once: the target is cleared
    EXPECT_TRUE(InItemState());          // the state runs on to the timer's end
}

TEST_F(ItemDeedKeysTest, AStrikeOutOfReachIsTriedEachFrameUntilTheAnimationEnds) {
    DeedSeam_Record.reachAnswer = 0;
    Present();
    Char_EnterItemState(ch.get(), kItemDeedStrike, &record, 0, kItemAnimStrike);
    ch->itemTargetChar = victim.get();
    Play(kItemAnimStrike);
    int32_t frames = 0;
    while (InItemState() && frames < 60) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 29);
    // From the hit frame (5) to the end, once a frame.
    EXPECT_EQ(DeedSeam_Record.reachTests, 29 - 4);
    EXPECT_EQ(victim->lastAttacker, nullptr);  // never hit
}

TEST_F(ItemDeedKeysTest, TheFirstStrikeInReachHitsAndClearsTheTarget) {
    DeedSeam_Record.reachAnswer = 0;
    Present();
    Char_EnterItemState(ch.get(), kItemDeedStrike, &record, 0, kItemAnimStrike);
    ch->itemTargetChar = victim.get();
    Play(kItemAnimStrike);
    for (int32_t f = 1; f <= 7; ++f)
        Frame();
    EXPECT_EQ(DeedSeam_Record.reachTests, 3);  // frames 5, 6 and 7
    EXPECT_EQ(ch->itemTarget, &record);
    DeedSeam_Record.reachAnswer = 1;
    Frame();
    EXPECT_EQ(victim->lastAttacker, ch.get());  // hit by the striker
    EXPECT_EQ(ch->itemTarget, nullptr);
    EXPECT_EQ(ch->itemTargetChar, nullptr);
    victim->lastAttacker = nullptr;
    for (int32_t f = 0; f < 5; ++f)
        Frame();
    EXPECT_EQ(victim->lastAttacker, nullptr);  // once
    EXPECT_EQ(DeedSeam_Record.reachTests, 4);
}

TEST_F(ItemDeedKeysTest, APutAwayBlendsItsScaleBetweenTheHitAndEndFrames) {
    type.counts = 1;
    type.putAwayLocators[0].scale = 0.0f;
    record.scale = 1.0f;
    Char_EnterItemState(ch.get(), kItemDeedPutAway, &record, 0, kItemAnimThrow);
    ch->anim.currentAnim = -1;  // not playing yet: the scale stays at the hold scale
    Frame();
    EXPECT_FLOAT_EQ(record.scale, 1.0f);
    Play(kItemAnimThrow);
    const struct {
        float frame;
        float scale;
    } cases[] = {{3.0f, 1.0f}, {5.0f, 1.0f}, {10.0f, 0.5f}, {12.5f, 0.25f}};
    for (const auto& c : cases) {
        ch->anim.frame = c.frame;
        for (int32_t phase = 0; phase < 3; ++phase)
            Char_ItemControl(ch.get(), 0, 0, phase);
        EXPECT_NEAR(record.scale, c.scale, 1e-5f) << c.frame;
    }
    // The put-away acts at the end frame, not at the hit frame.
    EXPECT_EQ(ch->itemTarget, &record);
    ch->anim.frame = 15.0f;
    Char_ItemControl(ch.get(), 0, 0, 0);
    EXPECT_EQ(ch->itemTarget, nullptr);
}

}  // namespace itemdeedkeys_test
