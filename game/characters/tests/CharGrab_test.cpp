// Creature grabs, bites, eats and releases, and stomps, on characters of a
// synthetic model.
#include "game/characters/CharGrab.h"

#include "game/characters/tests/meleeimpact_fixture.h"

namespace meleeimpact_test {
namespace {

// Plays a creature's hold on its victim from the grab through the bite to the swallow or release,
// then checks its stomps. A is the creature, V the victim and B a bystander. The hold lives in A's
// state: the context id, the target and the holding flag, which the grab, eat and release calls
// read and clear. Results are read from the victim, where lastAttacker shows a hit and deadKind a
// death, so tests reset these before each row. An update call stands for one frame.
class CharGrabTest : public MeleeImpactFixture {
protected:
    // The creature A grabs V with the "attack" anim (bite window: frames 3
    // to 6) and the anim player showing frame `frame` of it.
    void GrabAt(float frame) {
        // A busy creature starts no grab, so its state is cleared first. The frame is written
        // last, so the next update sees it whatever the grab did to the anim player.
        In(A(), kCharContextNone);
        Creature_GrabVictim(&A(), &V());
        A().anim.frame = frame;
    }
};

TEST_F(CharGrabTest, AGrabBitesOnlyWhenItsBoneReachesTheVictim) {
    Give({kAttackAnim});
    // The first number is the hit key frame, the other two the bite window. The "before the
    // window" row sits on frame 2, the hit frame, and must not bite, which shows that the window
    // decides here.
    SetKeyFrames(kAttackAnim, 2, 3, 6);
    const struct {
        const char* what;
        int8_t bone;
        float boneDistance;
        bool ghost;
        float frame;
        bool bites;
    } cases[] = {
        {"bone 0.6 away", 4, 0.6f, false, 4.0f, true},
        {"bone 0.8 away", 4, 0.8f, false, 4.0f, false},
        {"no grab bone", -1, 5.0f, false, 4.0f, true},
        {"a ghost victim", 4, 0.1f, true, 4.0f, false},
        {"before the window", 4, 0.1f, false, 2.0f, false},
        {"after the window", 4, 0.1f, false, 7.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Sfx_PlayRecord = {};
        // With a bone of -1 there is no reach to measure, so that row bites although its distance
        // is 5. With bone 4 the reach ends between 0.6 and 0.8.
        data[0].grabBone = c.bone;
        // The ghost row puts the bone only 0.1 away and inside the window, so the ability alone
        // must stop the bite.
        data[1].abilities = c.ghost ? kCharAbilityGhost : 0u;
        data[1].knockSpeed = 2.0f;
        // An earlier row's bite leaves an attacker and a speed behind, which would make a row
        // without a bite look like a hit.
        V().lastAttacker = nullptr;
        V().vel = {};
        // Row 3 of the locator matrix is its position. Offsetting x alone, with y and z equal to
        // the victim's centre, makes the distance exactly boneDistance.
        A().locators[4].m[3][0] = V().centre.x + c.boneDistance;
        A().locators[4].m[3][1] = V().centre.y;
        A().locators[4].m[3][2] = V().centre.z;
        GrabAt(c.frame);
        ASSERT_TRUE(InCtx(A(), CharContextId_Grab));
        Grab_Update(&A());
        EXPECT_EQ(V().lastAttacker != nullptr, c.bites);
        const int32_t bites = Sfx_PlayRecord.byId[kSfxCreatureBite];
        EXPECT_EQ(bites > 0, c.bites);
        // The bite leaves this bit in the creature's state, and the second update below, still at
        // the same frame in the window, must add no further bite sound.
        EXPECT_EQ(bool(A().ctx.ctxBits & kMeleeImpactStruck), c.bites);
        EXPECT_EQ(V().vel.z > 0.0f, c.bites);  // knocked away from the creature
        // One bite a grab.
        Grab_Update(&A());
        EXPECT_EQ(Sfx_PlayRecord.byId[kSfxCreatureBite], bites);
    }
}

TEST_F(CharGrabTest, AGrabStartsFromNoStateAndEndsWithItsLength) {
    // Without the "attack" anim the grab lasts 2 s and bites half way.
    A().controlFlags = kMeleeControlHolding;
    // A gizmo in use and the holding flag are both left over from before; a grab that starts must
    // drop them.
    A().actionGizmo = &B();
    In(A(), CharContextId_Block);
    Creature_GrabVictim(&A(), &V());
    EXPECT_TRUE(InCtx(A(), CharContextId_Block));  // busy: no grab
    In(A(), kCharContextNone);
    Creature_GrabVictim(&A(), &V());
    ASSERT_TRUE(InCtx(A(), CharContextId_Grab));
    EXPECT_EQ(A().ctx.ctxTarget, &V());
    EXPECT_EQ(A().controlFlags & kMeleeControlHolding, 0u);
    EXPECT_EQ(A().actionGizmo, nullptr);
    int32_t frames = 0;
    while (InCtx(A(), CharContextId_Grab) && frames < 100) {
        Grab_Update(&A());
        ++frames;
        // Half of 2 s is frame 30. Checking at 29 and 31 leaves one frame on either side for the
        // timer's rounding.
        if (frames == 29) {
            EXPECT_EQ(V().lastAttacker, nullptr);
        }
        if (frames == 31) {
            EXPECT_EQ(V().lastAttacker, &A());
        }
    }
    EXPECT_NEAR(frames, 60, 1);  // 2 s of 1/30 s frames
    // Without its anim or a partner the grab ends at once.
    Creature_GrabVictim(&A(), nullptr);
    Grab_Update(&A());
    EXPECT_EQ(A().ctx.contextId, kCharContextNone);
}

TEST_F(CharGrabTest, EatingSwallowsAtTheHitKeyFrameOrAtTheEnd) {
    Give({kEatAnim});
    // A hit key frame of 0 means the anim has none, so the swallow waits for the end of the anim.
    for (uint8_t hitFrame : {uint8_t(4), uint8_t(0)}) {
        SCOPED_TRACE(hitFrame);
        SetKeyFrames(kEatAnim, hitFrame, 0, 0);
        V().deadKind = 0;
        In(A(), kCharContextNone);
        A().ctx.ctxTarget = &V();
        // The target is set but the holding flag is not, so this first call must leave the
        // creature without a state.
        A().controlFlags = 0;
        Creature_EatVictim(&A());
        EXPECT_EQ(A().ctx.contextId, kCharContextNone);  // nothing held
        // Set again so that the second attempt differs from the first by the holding flag and
        // doesn't depend on what the refused call did to the target.
        A().ctx.ctxTarget = &V();
        A().controlFlags = kMeleeControlHolding;
        Creature_EatVictim(&A());
        ASSERT_TRUE(InCtx(A(), CharContextId_Eat));
        EXPECT_FLOAT_EQ(A().ctx.ctxTimer, kAnimLength);
        int32_t frames = 0;
        while (V().deadKind == 0 && frames < 20) {
            // No anim player runs here, so the frame is moved by hand. The first update sees frame
            // 1, and key frame 4 is therefore met on the fourth update.
            A().anim.frame = float(frames + 1);
            Eat_Update(&A());
            ++frames;
        }
        // The hit key frame, else the anim's end (9 frames, give or take the
        // timer's rounding).
        if (hitFrame) {
            EXPECT_EQ(frames, 4);
        } else {
            EXPECT_NEAR(frames, 9, 1);
        }
        EXPECT_EQ(V().deadKind, 2);
        EXPECT_EQ(A().controlFlags & kMeleeControlHolding, 0u);
        // Swallowing doesn't end the state. With the hit at frame 4 the creature goes on eating
        // until the timer runs out near frame 9, so the count carries on from the first loop.
        while (InCtx(A(), CharContextId_Eat) && frames < 20) {
            Eat_Update(&A());
            ++frames;
        }
        EXPECT_NEAR(frames, 9, 1);
    }
}

// Two separate decisions: the holding flag settles whether the victim dies, the state whether the
// creature is freed. A creature that holds while blocking therefore kills its victim and stays in
// its block. Target and flag are cleared in all three rows.
TEST_F(CharGrabTest, ReleasingKillsAHeldVictimAndEndsTheGrab) {
    const struct {
        const char* what;
        bool holding;
        // The state ids are variables, so a row keeps a pointer and the value is read when the row
        // runs.
        int32_t* state;
        bool dies;
        bool ends;
    } cases[] = {
        {"held in a grab", true, &CharContextId_Grab, true, true},
        {"not held, eaten", false, &CharContextId_Eaten, false, true},
        {"held while blocking", true, &CharContextId_Block, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        V().deadKind = 0;
        In(A(), *c.state);
        A().ctx.ctxTarget = &V();
        A().controlFlags = c.holding ? kMeleeControlHolding : 0u;
        Creature_ReleaseVictim(&A());
        EXPECT_EQ(V().deadKind, c.dies ? 2 : 0);
        EXPECT_EQ(A().ctx.ctxTarget, nullptr);
        EXPECT_EQ(A().ctx.contextId == kCharContextNone, c.ends);
        EXPECT_EQ(A().controlFlags & kMeleeControlHolding, 0u);
    }
}

TEST_F(CharGrabTest, AStompHitsWhoeverStandsCloseInFront) {
    const struct {
        const char* what;
        QoVec at;
        bool hit;
    } cases[] = {
        {"close in front", {0.0f, 0.0f, 0.6f}, true},
        {"close, to the front side", {0.4f, 0.0f, 0.3f}, true},
        {"close behind", {0.0f, 0.0f, -0.6f}, false},
        {"in front, too far", {0.0f, 0.0f, 0.75f}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        V().pos = c.at;
        V().lastAttacker = B().lastAttacker = A().lastAttacker = nullptr;
        Char_Stomp(&A(), 0x2000);
        EXPECT_EQ(V().lastAttacker != nullptr, c.hit);
        EXPECT_EQ(A().lastAttacker, nullptr);  // never itself
        EXPECT_EQ(B().lastAttacker, nullptr);
    }
}

// The reader hands out a pointer to this record, so it lives outside the tests and each row
// refills it.
StompTrigger g_trigger = {};
const StompTrigger* Trigger(const GameObject*, int32_t) { return &g_trigger; }

// With a window from 3 to 5, a stamp needs the previous frame at or before 3 and the current one
// after 3 and no later than 5. Going from 2 to 3 doesn't stamp yet, but the following step from 3
// to 4 does, so one pass through the window gives one stamp.
TEST_F(CharGrabTest, TheStompTriggerStampsAsTheFrameEntersItsWindow) {
    Give({kStompAnim});
    data[0].stompAnim = kStompAnim;
    CharAnimPlayer_SetAnim(&A().anim, kStompAnim);
    // Half a unit ahead is within stomp reach, so whether the victim is hit depends on the trigger
    // alone.
    V().pos = {0.0f, 0.0f, 0.5f};
    const struct {
        const char* what;
        bool reader;
        uint32_t flags;
        float previous;
        float current;
        bool stamps;
    } cases[] = {
        {"entering the window", true, kStompTriggerFlag, 3.0f, 4.0f, true},
        {"onto its end", true, kStompTriggerFlag, 2.5f, 5.0f, true},
        {"standing still in it", true, kStompTriggerFlag, 4.0f, 4.0f, false},
        {"already in it", true, kStompTriggerFlag, 4.0f, 4.5f, false},
        {"at its start", true, kStompTriggerFlag, 2.0f, 3.0f, false},
        {"past it", true, kStompTriggerFlag, 4.5f, 6.0f, false},
        {"not a stomp trigger", true, 0x1, 3.0f, 4.0f, false},
        {"no trigger reader", false, kStompTriggerFlag, 3.0f, 4.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The hook is global and may be null, which means no triggers. The last row sets it to
        // null, so the loop also leaves it cleared; keep that row last or reset the hook after the
        // loop.
        Stomp_TriggerReader = c.reader ? Trigger : nullptr;
        g_trigger = {c.flags, 3.0f, 5.0f};
        A().anim.previousFrame = c.previous;
        A().anim.frame = c.current;
        V().lastAttacker = nullptr;
        Char_StompOnTrigger(&A());
        EXPECT_EQ(V().lastAttacker != nullptr, c.stamps);
    }
}

}  // namespace
}  // namespace meleeimpact_test
