// Poo on a player character of a level built in code (frames of 1/30 s):
// the start of the squat, the single drop at half the squat, the part and
// coins the two extras give, and the part's landing. The character stands
// at (2, 0, 4) facing +z with a collision radius of 0.5; the level's poo
// special is entry 1 of its special table.
#include "game/characters/Poo.h"

#include "davade/qo3d/qoscene.h"
#include "davade/qomath/qovec.h"
#include "dovidaz/Effects/FlyingParts.h"
#include "game/characters/CharActionHandlers.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/characters/tests/ZapExtras.h"
#include "game/characters/tests/tickkit.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/pickups/CoinSpawn.h"
#include "game/maths/gamemaths.h"
#include "game/progress/CoinDropSeams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// Builds a level whose special table has one live entry, and a party character that may squat.
// Test bodies drive it with Press() and then Poo_Update() once per frame, reading results from the
// state context, the parts pool and the coin spawn record. The members are public because the case
// tables hold lambdas that change a fixture through a PooTest reference.
class PooTest : public ::testing::Test {
public:
    // Test bodies also call this between the cases of a table, with no TearDown() in between, so
    // it has to set back whatever a case may have changed. It leaves the character's state context
    // alone; the loops clear that themselves.
    void SetUp() override {
        Reset();
        GameFrameTime = TickKit::kDt;
        extras.Set("CHEAT_POO", true);
        extras.Set("CHEAT_POOMONEY", true);
        kit.data.flagWords[1] = 1u << 11;  // "can_poo"
        ch = kit.Party(0, 0, true);
        ch->input = &pad;
        ch->pos = {2.0f, 0.0f, 4.0f};
        ch->collisionRadius = 0.5f;
        ch->idleAnim = 9;
        specials[1].present = 1;
        specials[1].handle.instance = &instance;  // a live special
        instance.sphereRadius = 0.25f;
        world.specials = specials;
        // Two entries, so that index 1 is in range; entry 0 stays zeroed.
        world.specialCount = 2;
        WorldInfo_Current = &world;
        Poo_SpecialIndex = 1;
    }
    void TearDown() override {
        Reset();
        // The global points at a member of the fixture and must not outlive it.
        WorldInfo_Current = nullptr;
    }
    static void Reset() {
        PooResetForTests();
        FlyingPartsResetForTests();
        CoinDropSeamsResetForTests();
    }
    // A press lasting one frame. The update inside it is the frame that starts the squat, and it
    // leaves the timer at 0. Clearing the pad afterwards keeps later updates from seeing a second
    // press.
    void Press() {
        pad.pressed = pad.held = kCharSpecialButton;
        Poo_Update(ch);
        pad.pressed = pad.held = 0;
    }
    bool InPoo() const { return ch->ctx.contextId == CharContextId_Poo; }
    // With both extras on, a single drop raises the sum by 2, so callers compare it for change and
    // not for a step of 1.
    int32_t Drops() const { return Parts_Counts.made + CoinSpawn_Record.itemSpawns; }
    // The pool's first live part, null none.
    static FlyingPart* Part() {
        for (FlyingPart& p : FlyingParts_Pool)
            if (p.state & kFlyingPartLive)
                return &p;
        return nullptr;
    }

    TickKit kit;
    ZapExtras extras{"CHEAT_POO", "CHEAT_POOMONEY"};
    GameObject* ch = nullptr;
    PadInput pad{};
    WorldInfo world{};
    WorldSpecial specials[2] = {};
    QoSceneInstance instance{};
};

TEST_F(PooTest, APressStartsTheSquatOnlyForAPlayerOnTheGroundWhoseTypeCanPoo) {
    struct Case {
        const char* what;
        std::function<void(PooTest&)> setUp;
        bool starts;
    };
    // Either extra is enough to start. The special matters only to the part, so without it the
    // money extra still starts the squat and the poo extra alone does not.
    const Case cases[] = {
        {"all there", [](PooTest&) {}, true},
        {"only the money extra", [](PooTest& t) { t.extras.Set("CHEAT_POO", false); }, true},
        {"neither extra",
         [](PooTest& t) {
             t.extras.Set("CHEAT_POO", false);
             t.extras.Set("CHEAT_POOMONEY", false);
         },
         false},
        {"the poo special missing", [](PooTest& t) { t.specials[1].present = 0; }, false},
        {"the special missing, money only",
         [](PooTest& t) {
             t.specials[1].present = 0;
             t.extras.Set("CHEAT_POO", false);
         },
         true},
        {"a type that cannot", [](PooTest& t) { t.kit.data.flagWords[1] = 0; }, false},
        {"in the air", [](PooTest& t) { t.ch->onGround = 0; }, false},
        {"no player", [](PooTest& t) { t.ch->charFlags &= ~kCharFlagPlayerControlled; }, false},
        {"in another state", [](PooTest& t) { t.ch->ctx.contextId = int16_t(CharContextId_Turn); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        // The case before may have left the character squatting. The state is cleared ahead of the
        // case's own change, because one case puts the character into another state.
        ch->ctx.contextId = int16_t(kCharContextNone);
        c.setUp(*this);
        Press();
        EXPECT_EQ(InPoo(), c.starts);
        if (c.starts) {
            EXPECT_EQ(ch->ctx.ctxTimer, 0.0f);
            EXPECT_FLOAT_EQ(ch->ctx.ctxDuration, 0.6f);
            EXPECT_EQ(ch->ctx.ctxAnim, 9);
        }
    }
    // The last case left the character in the turn state; once that is cleared, the absent press
    // is the only thing that holds the squat back.
    ch->ctx.contextId = int16_t(kCharContextNone);
    Poo_Update(ch);
    EXPECT_FALSE(InPoo()) << "no press";
}

TEST_F(PooTest, TheDropComesOnceInTheFrameTheTimePassesHalfTheSquat) {
    Press();
    int32_t dropFrame = 0, frames = 0;
    // A squat of 0.6 s takes about 18 frames, so 40 only stops a squat that never ends.
    while (InPoo() && frames < 40) {
        const float before = ch->ctx.ctxTimer;
        const int32_t drops = Drops();
        Poo_Update(ch);
        ++frames;
        // Both extras are on here. If the part and the coins came in different frames, the second
        // one would fail the check below.
        if (Drops() != drops) {
            EXPECT_EQ(dropFrame, 0) << "a second drop";
            dropFrame = frames;
            EXPECT_LT(before, 0.3f);
            EXPECT_GE(ch->ctx.ctxTimer, 0.3f);
        }
    }
    EXPECT_GT(dropFrame, 0);
    EXPECT_EQ(Parts_Counts.made, 1);
    EXPECT_EQ(Parts_CountLive(), 1);
    EXPECT_EQ(CoinSpawn_Record.itemSpawns, 1);
    EXPECT_FALSE(InPoo());
    // Summing 1/30 s in floats may end the squat a frame to either side of 18, hence one frame of
    // tolerance.
    EXPECT_NEAR(float(frames) * TickKit::kDt, 0.6f, TickKit::kDt + 1e-4f);
}

TEST_F(PooTest, ThePartAndTheCoinsAreThrownTogetherFromBehindTheCharacter) {
    Press();
    while (InPoo() && Drops() == 0)
        Poo_Update(ch);
    FlyingPart* made = Part();
    ASSERT_NE(made, nullptr);
    const FlyingPart& part = *made;
    // The position less one collision radius along the facing: 4 - 0.5 = 3.5 in z.
    const QoVec behind = {2.0f, 0.0f, 3.5f};
    EXPECT_FLOAT_EQ(part.start.x, behind.x);
    EXPECT_FLOAT_EQ(part.start.z, behind.z);
    EXPECT_FLOAT_EQ(part.gravity, -6.0f);
    EXPECT_FLOAT_EQ(part.radius, 0.25f) << "the special's bounding sphere";
    EXPECT_EQ(part.flags, 912u);
    ASSERT_NE(part.model, nullptr);
    EXPECT_EQ(part.model->instance, &instance);
    EXPECT_EQ(part.instance, 1);
    EXPECT_EQ(part.callbacks.rest, &Poo_PartLanded);
    EXPECT_NE(part.callbacks.drawFilter, nullptr);
    const QoVec& v = part.velocity;
    // v = (r1 - 0.5 - sin 0, r2 - 0.5, r3 - 0.5 - cos 0): backward, roughly.
    EXPECT_LT(v.z, -0.5f);
    // With heading 0 the sine is 0, which leaves r1 - 0.5, between -0.5 and 0.5.
    EXPECT_LE(std::fabs(v.x), 0.5f);
    QoVec along;
    // The coins receive only the direction of the throw, at unit length, while the part keeps the
    // full velocity.
    QoVecNorm(&along, &v);
    EXPECT_NEAR(CoinSpawn_Record.itemUp.x, along.x, 1e-5f);
    EXPECT_NEAR(CoinSpawn_Record.itemUp.z, along.z, 1e-5f);
    EXPECT_FLOAT_EQ(CoinSpawn_Record.itemAt[0].z, behind.z);
    // The part sits at the drop point, turned (its axes stay unit length).
    EXPECT_FLOAT_EQ(part.matrix.m[3][0], behind.x);
    EXPECT_FLOAT_EQ(part.matrix.m[3][2], behind.z);
    for (int32_t row = 0; row < 3; ++row) {
        const QoVec axis = {part.matrix.m[row][0], part.matrix.m[row][1], part.matrix.m[row][2]};
        EXPECT_NEAR(QoVecMag(&axis), 1.0f, 1e-4f);
    }
}

TEST_F(PooTest, EachExtraGivesItsOwnDrop) {
    struct Case {
        bool poo, money;
        int32_t parts, coins;
    };
    for (const Case& c : {Case{true, false, 1, 0}, Case{false, true, 0, 1}}) {
        SCOPED_TRACE(testing::Message() << c.poo << c.money);
        SetUp();
        extras.Set("CHEAT_POO", c.poo);
        extras.Set("CHEAT_POOMONEY", c.money);
        ch->ctx.contextId = int16_t(kCharContextNone);
        Press();
        // 20 frames are 0.67 s, past the whole squat. Updates after its end do nothing without a
        // new press.
        for (int32_t i = 0; i < 20; ++i)
            Poo_Update(ch);
        EXPECT_EQ(Parts_CountLive(), c.parts);
        EXPECT_EQ(CoinSpawn_Record.itemSpawns, c.coins);
    }
}

TEST_F(PooTest, TheCoinsAreWorth1000100Or10AtOneFifthThreeFifthsAndTheRest) {
    // The drop draws four game randoms: the throw's three, then the coins'.
    const auto advanceUntilCoinDraw = [](float lo, float hi) {
        // The state has 16 bits and the recurrence visits all 65536 values, so this many steps
        // reach any band.
        for (int32_t guard = 0; guard < 0x10000; ++guard) {
            // Works on a copy of the state, so looking ahead uses up no draw. From state 0 the
            // four steps give 1, 9422, 28919 and 12748; the last is 0.1945 of 65535, in the 1000
            // coin band. The product stays below 2^31.
            int32_t s = Rand16Peek();
            for (int32_t i = 0; i < 4; ++i)
                s = (s * 9421 + 1) & 0xFFFF;
            const float r = float(s) / 65535.0f;
            if (r >= lo && r < hi)
                return;
            Rand16();
        }
    };
    struct Case {
        float lo, hi;
        int32_t coins;
    };
    extras.Set("CHEAT_POO", false);
    // The last band ends above 1 because a draw of 65535 gives exactly 1.
    for (const Case& c : {Case{0.0f, 0.2f, 1000}, Case{0.2f, 0.8f, 100}, Case{0.8f, 1.01f, 10}}) {
        SCOPED_TRACE(c.coins);
        // Any other draw between here and the drop would shift which number the coins get.
        advanceUntilCoinDraw(c.lo, c.hi);
        ch->ctx.contextId = int16_t(kCharContextNone);
        Press();
        while (InPoo())
            Poo_Update(ch);
        EXPECT_EQ(CoinSpawn_Record.itemAmount, c.coins);
    }
}

TEST_F(PooTest, TheDropPointIsBehindTheFacing) {
    // Headings are 16-bit angles, so 0x4000 is a quarter turn, and the drop moves from behind in z
    // to behind in x: 2 - 0.5 = 1.5.
    ch->heading2 = 0x4000;  // facing +x
    const QoVec p = Poo_DropPoint(ch);
    EXPECT_NEAR(p.x, 1.5f, 1e-5f);
    EXPECT_NEAR(p.z, 4.0f, 1e-5f);
    EXPECT_EQ(p.y, 0.0f);
}

TEST_F(PooTest, TheLandedPartTakesTheLandingLife) {
    FlyingPart part{};
    Poo_PartLanded(&part);
    EXPECT_FLOAT_EQ(part.life, 5.0f);
    Poo_PartLanded(nullptr);
}

}  // namespace
