// The zapper, the zap beam, the electric hand, the "ZappedByFloor" control,
// the electric-hand model's draw and the points of a character, on
// characters built in code that share one model (type 0): "zap_em" of 31
// frames, "electriczap" of 46, the knock-out anim and locators 0 and 2.
// The zapper stands at the origin facing +z; frames are 1/30 s.
#include "game/characters/Zapper.h"

#include "davade/qo3d/qolightning.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qocore/qoseams.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Effects/CharEffectSeams.h"
#include "game/characters/BlastApplySeams.h"
#include "game/characters/CharAnimTable.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharKnockOut.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharOrient.h"
#include "game/characters/CharStun.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/characters/tests/RtlTestLights.h"
#include "game/characters/tests/ZapExtras.h"
#include "game/characters/tests/charanim_fixture.h"
#include "game/gizmokinds/pickups/CoinSpawn.h"
#include "game/gizmokinds/pickups/PickupCollect.h"
#include "game/hud/HintSystem.h"
#include "game/maths/gamemaths.h"
#include "game/maths/tests/drawrecorder.h"
#include "game/maths/tests/fakeworld.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The ids are indexes into the `names` table that SetUp fills, so each must stay below
// kCharAnimIdCount.
constexpr int16_t kZapEm = 700;
constexpr int16_t kElectricZap = 701;
// This id gets a name in SetUp but no entry in the model. The hand's victim therefore cannot play
// it and falls back to kAnimFall, which TheHandGrabsAVictimInFrontAndHoldsIt checks.
constexpr int16_t kZappedAnim = 702;
constexpr int32_t kZapChars = 3;
constexpr float kZapDt = 1.0f / 30.0f;

int32_t ZapperTest_idOfName(const char*) { return -1; }

// The three characters share one type, one data block and one model, so a write to `data` or
// `type` reaches all of them. A test that needs one different character copies `type`, changes the
// copy and points that character at it.
class ZapperTest : public CharAnimFixture {
protected:
    ZapperTest() : CharAnimFixture("zapper tests", ZapperTest_idOfName) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CharAnimFixture::SetUp());
        Reset();
        // The vector is a member because CharAnimNames_Set is given its raw pointer. It must keep
        // its storage until TearDown sets the names back to null.
        names.assign(kCharAnimIdCount, nullptr);
        names[kZapEm] = "zap_em";
        names[kElectricZap] = "electriczap";
        names[kZappedAnim] = "zapped";
        CharAnimNames_Set(names.data(), nullptr);
        leap::ForgetAnimIds();
        // An anim lasts from its first frame to its last, so 31 frames are 30 steps, which is 1.0
        // s at 30 frames a second. The target test expects exactly that as the zap's starting
        // timer.
        zapEm = AddEntry(kZapEm, 31);
        AddEntry(kElectricZap, 46);
        AddEntry(kAnimDeactivated, 10);
        fixture->def.BuildAnimTable();
        ASSERT_NO_FATAL_FAILURE(MakeGlobalTable());
        // The CharContextId_ values are filled in at run time and reset in TearDown, so they are
        // good only between the two. They are wider than the contextId field, hence the int16_t
        // casts where tests store them.
        CharContextIds_SetAll();
        GameFrameTime = kZapDt;
        world.level = &level;
        WorldInfo_Current = &world;
        // This word is what makes the characters zappers. The start test swaps it for 0 to get a
        // character that cannot zap.
        data.flagWords[1] = 1u << 13;  // "can_zap"
        data.flagWords[3] = 1u << 0;   // "can_electrocute"
        // Filling with 255 leaves every slot without a locator, so a test that needs a point sets
        // just the slots it wants and knows nothing else can supply one.
        std::memset(data.weaponLocators, 255, sizeof data.weaponLocators);
        std::memset(data.weaponShootLocators, 255, sizeof data.weaponShootLocators);
        std::memset(data.handLocators, 255, sizeof data.handLocators);
        for (int8_t& l : data.singleLocators)
            l = -1;
        type.gameData = &data;
        for (int32_t i = 0; i < kZapChars; ++i) {
            GameObject& c = chars[i];
            c = GameObject{};
            c.index = i;
            c.type = &type;
            c.typeIndex = 0;
            c.model = &model;
            c.charFlags = kCharFlagInUse | kCharFlagActive;
            c.onGround = 1;
            c.playerIndex = -1;
            // With -1 the character has no beam light, and Zapper_Update then lights nothing even
            // inside the beam's frames. Tests of the light give it an index first.
            c.beamLight = -1;
            c.ctx.contextId = kCharContextNone;
            QoMtxSetIdentity(&c.world);
        }
        // Only character 0 is controlled by a player. The others keep playerIndex -1, which is why
        // a victim of the electric hand dies by default instead of just being hit.
        Z().charFlags |= kCharFlagPlayerControlled;
        Z().playerIndex = 0;
        // Height 1 is also where Other() puts heads and centres, so distances in these tests lie
        // purely along the floor: a character placed at z 0.59 is 0.59 away.
        Z().topPoint = {0.0f, 1.0f, 0.0f};
        Z().centre = {0.0f, 1.0f, 0.0f};
        GameObjects = chars;
        NumGameObjects = kZapChars;
    }
    void TearDown() override {
        // The globals are emptied before the base class is torn down, because several of them
        // point into this fixture's members, which die with the test.
        Reset();
        CharContextIdsResetForTests();
        leap::ForgetAnimIds();
        CharAnimNames_Set(nullptr, nullptr);
        GameObjects = nullptr;
        NumGameObjects = 0;
        WorldInfo_Current = nullptr;  // the world is the fixture's
        GameFrameTime = 1.0f / 60.0f;
        CharAnimFixture::TearDown();
    }
    // Runs both before and after each test. The recorders count from zero inside a test, whatever
    // ran earlier in the same program, and nothing is left for the next one.
    static void Reset() {
        QoSeamsResetForTests();
        ZapperResetForTests();
        CharStunResetForTests();
        CharKnockOutResetForTests();
        CharEffectSeamsResetForTests();
        RtlTestLights_Reset();
        BlastApplySeamsResetForTests();
        CharInteractionsResetForTests();
        CoinSpawnResetForTests();
        PickupCollectResetForTests();
        HintSystemResetForTests();
        QoLightningResetForTests();
        GameDrawResetForTests();
        // The beam's flicker and its share of bolts depend on random draws, so the sequence is
        // reset along with the rest.
        GameRandom_Reset();
    }

    GameObject& Z() { return chars[0]; }
    // A character whose head (its top point) and centre stand at (x, 1, z).
    GameObject& Other(int32_t i, float x, float z) {
        GameObject& c = chars[i];
        c.pos = {x, 0.0f, z};
        c.topPoint = c.centre = {x, 1.0f, z};
        return c;
    }
    // For the zap anim, key 0 is the strike frame, with 0 meaning there is none, and keys 1 and 2
    // are the first and last frames of the beam.
    void Keys(CharAnimEntry* e, uint8_t k0, uint8_t k1, uint8_t k2) {
        Data(e)->keyFrames[0] = k0;
        Data(e)->keyFrames[1] = k1;
        Data(e)->keyFrames[2] = k2;
    }
    // The zapper in "Zap" with its anim shown at the frame.
    void Zapping(GameObject* target, float frame, float timer = 1.0f) {
        leap::Enter(&Z(), CharContextId_Zap);
        Z().ctx.ctxBits = 0;
        Z().ctx.ctxAnim = kZapEm;
        Z().ctx.ctxTimer = timer;
        Z().ctx.ctxTarget = target;
        Shows(Z(), kZapEm, frame);
    }
    // ctxAnim is the anim a state asks for, while this sets the one actually on show. The updates
    // look at the shown anim and its frame, so tests move time along by setting the frame by hand.
    static void Shows(GameObject& c, int16_t anim, float frame) {
        c.anim.currentAnim = anim;
        c.anim.blending = 0;
        c.anim.frame = frame;
    }
    bool In(const GameObject& c, int32_t id) const { return Char_InContext(c.ctx.contextId, id); }
    // The electric hand's hold of victim 1 begun by the zapper.
    void Grab(float z = 0.5f) {
        Other(1, 0.0f, z);
        ElectricHand_Update(&Z(), 0, 1);
        ASSERT_TRUE(In(Z(), CharContextId_ElectricZap));
        Shows(Z(), kElectricZap, 1.0f);
    }

    std::vector<const char*> names;
    CharAnimEntry* zapEm = nullptr;
    CharTypeInfo type = {};
    CharTypeData data = {};
    GameObject chars[kZapChars] = {};
    // The level's model table with the electric-hand model in its place.
    void GiveHandModel() {
        handInstance.trackIndex = 0xFFFF;
        handSpecials.assign(kElectricHandModel + 1, WorldSpecial{});
        handSpecials[kElectricHandModel] = {{&handScene, nullptr, &handInstance}, 1};
        world.specials = handSpecials.data();
        world.specialCount = kElectricHandModel + 1;
    }

    WorldInfo world{};
    LevelData level = {};
    QoScene handScene = {};
    QoSceneInstance handInstance = {};
    std::vector<WorldSpecial> handSpecials;
};

// ---- The zapper ----

TEST_F(ZapperTest, TheTargetIsTheNearestHeadWithinReachInFront) {
    struct Case {
        const char* what;
        float x, z;
        bool taken;
    };
    const Case cases[] = {
        {"0.59 in front", 0.0f, 0.59f, true},
        {"exactly 0.6 in front", 0.0f, 0.6f, false},
        {"straight to the side", 0.59f, 0.0f, false},
        {"behind", 0.0f, -0.3f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case left the zapper in a zap. Clearing the context lets the next press
        // start afresh and pick a target again.
        Z().ctx = GameObjectContext{};
        Z().ctx.contextId = kCharContextNone;
        Other(1, c.x, c.z);
        // Parked far out of reach, so that character 1 is the only possible target in these cases.
        Other(2, 50.0f, 50.0f);
        Zapper_Update(&Z(), 0, 1);
        ASSERT_TRUE(In(Z(), CharContextId_Zap));
        EXPECT_EQ(Z().ctx.ctxTarget, c.taken ? &chars[1] : nullptr);
        EXPECT_EQ(Z().ctx.ctxAnim, kZapEm);
        // The value is still the full 1.0 after the starting call, so that call does not count the
        // timer down.
        EXPECT_FLOAT_EQ(Z().ctx.ctxTimer, 1.0f) << "the anim's 30 frames";
    }
    Z().ctx = GameObjectContext{};
    Z().ctx.contextId = kCharContextNone;
    Other(1, 0.0f, 0.5f);
    // This one is about 0.32 away against 0.5 for character 1. It also comes later in the array,
    // so taking the first match would give the wrong answer.
    Other(2, 0.1f, 0.3f);
    Zapper_Update(&Z(), 0, 1);
    EXPECT_EQ(Z().ctx.ctxTarget, &chars[2]) << "the nearer of two";
}

TEST_F(ZapperTest, AZapStartsOnlyOnAPressOfAZapperOnTheGroundInAHoldingState) {
    struct Case {
        const char* what;
        uint32_t pressed;
        uint32_t flagWord2;
        uint8_t onGround;
        int32_t state;
        bool starts;
    };
    // The first row meets every condition and each later row breaks just one of them, so a failure
    // points at the condition named in its text.
    const Case cases[] = {
        {"all there", 1, 1u << 13, 1, kCharContextNone, true},
        {"no press", 0, 1u << 13, 1, kCharContextNone, false},
        {"not a zapper", 1, 0, 1, kCharContextNone, false},
        {"in the air", 1, 1u << 13, 0, kCharContextNone, false},
        {"not holding", 1, 1u << 13, 1, CharContextId_WallShuffle, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Z().ctx = GameObjectContext{};
        Z().ctx.contextId = int16_t(c.state);
        data.flagWords[1] = c.flagWord2;
        Z().onGround = c.onGround;
        Zapper_Update(&Z(), 0, c.pressed);
        EXPECT_EQ(Z().ctx.ctxAnim == kZapEm, c.starts);
    }
    // A zap under way whose anim is not shown does nothing.
    Z().ctx = GameObjectContext{};
    Z().ctx.contextId = int16_t(CharContextId_Zap);
    // The last case left the character a zapper standing on the ground, so the anim that is not on
    // show is what holds this update back.
    Z().anim.currentAnim = -1;
    Zapper_Update(&Z(), 0, 1);
    EXPECT_NE(Z().ctx.ctxAnim, kZapEm);
}

TEST_F(ZapperTest, TheStrikeComesAtKeyFrameZeroAndKnocksTheTargetOut) {
    Keys(zapEm, 10, 0, 0);
    GameObject& t = Other(1, 0.0f, 0.5f);
    // Frame 9 is just before key frame 10 and must do nothing, while frame 10 itself must strike:
    // the comparison includes the key frame.
    Zapping(&t, 9.0f);
    Zapper_Update(&Z(), 0, 0);
    EXPECT_FALSE(Z().ctx.ctxBits & kZapFlagStruck);
    EXPECT_EQ(Rumble_Record.weakCalls, 0);
    Shows(Z(), kZapEm, 10.0f);
    Zapper_Update(&Z(), 0, 0);
    EXPECT_TRUE(Z().ctx.ctxBits & kZapFlagStruck);
    EXPECT_TRUE(In(t, CharContextId_Deactivated)) << "knocked out";
    // Two calls mean that a target was knocked out as well. A miss gives just the zapper's own
    // call, as AMissFiresTheMissEffectAndBeamsIntoTheAir shows.
    EXPECT_EQ(Rumble_Record.weakCalls, 2) << "the zapper's rumble and the knock-out's";
    // Once only.
    Zapper_Update(&Z(), 0, 0);
    // The shown frame is still 10, so it is the struck bit that keeps the strike from happening
    // again on every update.
    EXPECT_EQ(Rumble_Record.weakCalls, 2);
}

TEST_F(ZapperTest, WithoutAHitKeyFrameTheZapCountsAsStruckSilently) {
    // Key 0 is 0, so there is no strike frame, and the struck bit is set on the first update.
    // Frame 5 lies inside the beam's range of 1 to 20, which shows that the beam does not depend
    // on a strike.
    Keys(zapEm, 0, 1, 20);
    Z().beamLight = 3;
    GameObject& t = Other(1, 0.0f, 0.5f);
    Zapping(&t, 5.0f);
    Zapper_Update(&Z(), 0, 0);
    EXPECT_TRUE(Z().ctx.ctxBits & kZapFlagStruck);
    EXPECT_EQ(Rumble_Record.weakCalls, 0);
    EXPECT_EQ(Sfx_PlayRecord.calls, 0) << "no strike sound";
    EXPECT_EQ(CharEffectSeams_Record.effects, 0) << "no hit effect";
    EXPECT_TRUE(RtlTestLights_On(3)) << "the beam still shows";
}

TEST_F(ZapperTest, TheBeamRunsBetweenKeyFramesOneAndTwo) {
    Keys(zapEm, 0, 12, 20);
    Z().beamLight = 3;
    GameObject& t = Other(1, 0.0f, 0.5f);
    // The frames sit on and just outside both ends of the range: 12 and 20 show the beam, 11 and
    // 21 do not, so both ends are included.
    for (float frame : {11.0f, 12.0f, 20.0f, 21.0f}) {
        SCOPED_TRACE(frame);
        RtlTestLights_Reset();
        // Entering the zap anew for each frame restores the timer and clears the bits, so no pass
        // depends on the one before.
        Zapping(&t, frame);
        Zapper_Update(&Z(), 0, 0);
        EXPECT_EQ(RtlTestLights_AnyOn(), frame >= 12.0f && frame <= 20.0f ? 1 : 0);
    }
    RtlTestLights_Reset();
    Z().beamLight = -1;
    Zapping(&t, 15.0f);
    Zapper_Update(&Z(), 0, 0);
    EXPECT_EQ(RtlTestLights_AnyOn(), 0) << "no beam light";
}

TEST_F(ZapperTest, AStrikeInTheBeamPlaysTheSoundAndTheHitEffectAtTheHead) {
    // The strike frame equals the beam's first frame, so a single update at frame 12 both strikes
    // and shows the beam.
    Keys(zapEm, 12, 12, 20);
    // A value different from the miss test's 6, so that the recorded type tells which of the two
    // effects was fired.
    ZapFx_Types.zapHit = 5;
    Z().beamLight = 3;
    GameObject& t = Other(1, 0.0f, 0.5f);
    Zapping(&t, 12.0f);
    Zapper_Update(&Z(), 0, 0);
    EXPECT_EQ(Sfx_PlayRecord.byId[kZapperStrikeSound], 1);
    EXPECT_EQ(CharEffectSeams_Record.lastType, 5);
    EXPECT_FLOAT_EQ(CharEffectSeams_Record.lastPos.z, 0.5f);
    ASSERT_EQ(QoLightningCount, 1) << "a short beam always shows its lightning";
    EXPECT_FLOAT_EQ(QoLightningQueue[0].end[2], 0.5f);
}

TEST_F(ZapperTest, AMissFiresTheMissEffectAndBeamsIntoTheAir) {
    Keys(zapEm, 12, 12, 20);
    ZapFx_Types.zapMiss = 6;
    Z().beamLight = 3;
    // A null target is how a zap that found nobody looks. The strike still happens at its frame,
    // with the miss effect in place of the hit effect.
    Zapping(nullptr, 12.0f);
    Zapper_Update(&Z(), 0, 0);
    EXPECT_EQ(CharEffectSeams_Record.lastType, 6);
    EXPECT_EQ(Rumble_Record.weakCalls, 1);
    EXPECT_EQ(Rumble_Record.weakPad, Player_RumblePad(0)) << "the zapper's pad";
    EXPECT_FLOAT_EQ(Rumble_Record.weakSeconds, 0.1f);
    ASSERT_EQ(QoLightningCount, 1);
    const QoLightningBolt& b = QoLightningQueue[0];
    // The end is checked to within 0.1 on each axis. Here z must lie between 0.188 and 0.388, so
    // the bolt always points forward from the zapper at the origin.
    EXPECT_NEAR(b.end[2], 0.288f, 0.1f) << "ahead of the zapper";
    EXPECT_NEAR(b.end[0], 0.0f, 0.1f);
    EXPECT_NEAR(b.end[1], 1.0f, 0.1f);
}

TEST_F(ZapperTest, TheJumpExtraMakesAKnockedOutRobotJumpAway) {
    ZapExtras extras{kZapperJumpExtra};
    extras.Set(kZapperJumpExtra, true);
    // The copy keeps the pointer to the shared data but has its own kindFlags, so the robot flag
    // does not spread to the other characters.
    CharTypeInfo robot = type;
    robot.kindFlags = 0x10;
    Keys(zapEm, 10, 0, 0);
    for (const bool isRobot : {true, false}) {
        SCOPED_TRACE(isRobot);
        // Each pass needs a character that is not yet knocked out, so the second uses another one.
        // Both stand on the same spot, which does no harm because Zapping names the target
        // directly.
        GameObject& t = Other(isRobot ? 1 : 2, 0.0f, 0.5f);
        t.type = isRobot ? &robot : &type;
        Zapping(&t, 10.0f);
        Zapper_Update(&Z(), 0, 0);
        ASSERT_TRUE(In(t, CharContextId_Deactivated));
        // The extra is on in both passes, yet only the robot gets kind 2: the jump needs the extra
        // and the robot flag together.
        EXPECT_EQ(t.ctx.ctxKind == 2, isRobot);
        if (isRobot) {
            // The robot's actionPhase may fall anywhere from 0.2 to 0.5, so the test checks the
            // range and not a value.
            EXPECT_GE(t.actionPhase, 0.2f);
            EXPECT_LE(t.actionPhase, 0.5f);
        }
    }
}

TEST_F(ZapperTest, TheSuperZapperTargetsARobotAZapWouldRefuseAndFlagsItsHit) {
    ZapExtras extras{kZapperSuperExtra};
    GameObject& t = Other(1, 0.0f, 0.5f);
    CharTypeInfo robot = type;
    robot.kindFlags = 0x10;
    t.type = &robot;
    t.ctx.contextId = int16_t(CharContextId_TakeHit);  // Char_CanBeZapped refuses it
    Zapper_Update(&Z(), 0, 1);
    EXPECT_EQ(Z().ctx.ctxTarget, nullptr) << "without the extra";
    extras.Set(kZapperSuperExtra, true);
    // The refused attempt still started a zap, with no target. It has to be cleared, or the next
    // press would find a zap under way and choose nobody.
    Z().ctx = GameObjectContext{};
    Z().ctx.contextId = kCharContextNone;
    Zapper_Update(&Z(), 0, 1);
    EXPECT_EQ(Z().ctx.ctxTarget, &t);
    Keys(zapEm, 10, 0, 0);
    // The target goes back to no state before the strike. The choice was made while it was taking
    // a hit; the flag is checked on an ordinary hit of the chosen robot.
    t.ctx.contextId = kCharContextNone;
    Shows(Z(), kZapEm, 10.0f);
    Zapper_Update(&Z(), 0, 0);
    EXPECT_EQ(Zapper_SuperZapFlag, 1);
}

TEST_F(ZapperTest, TheZapEndsWithItsTimer) {
    Keys(zapEm, 0, 0, 0);
    // At 1/30 s an update, 0.05 falls to about 0.017 after the first call, so the zap goes on, and
    // below zero after the second, which ends it.
    Zapping(nullptr, 5.0f, 0.05f);
    Zapper_Update(&Z(), 0, 0);
    EXPECT_TRUE(In(Z(), CharContextId_Zap));
    Zapper_Update(&Z(), 0, 0);
    EXPECT_EQ(Z().ctx.contextId, kCharContextNone);
}

// ---- The beam ----

TEST_F(ZapperTest, TheBeamLightFlickersGreenOrYellowAroundTheMiddle) {
    Z().beamLight = 4;
    const QoVec start = {0.0f, 1.0f, 0.0f}, end = {0.0f, 1.0f, 2.0f};
    for (uint32_t kind : {0u, 1u}) {
        for (int32_t i = 0; i < 4; ++i) {
            Z().takeOverKind = kind;
            // One step of the random generator worked out by hand from its current value. It must
            // be done before ZapBeam_Update, which draws the number itself. A result in the lower
            // half gives the bright colour, one in the upper half the dim one.
            const int32_t next = (Rand16Peek() * 9421 + 1) & 0xFFFF;
            const float c = next < 0x8000 ? 2.55f : 0.25f;
            QoLightningResetForTests();
            ZapBeam_Update(&world, &Z(), &start, &end, 2.0f);
            EXPECT_TRUE(RtlTestLights_On(4));
            EXPECT_FLOAT_EQ(RtlTestLight(4).hiColour[0], kind == 1 ? c : 0.0f);
            EXPECT_FLOAT_EQ(RtlTestLight(4).hiColour[1], c);
            EXPECT_FLOAT_EQ(RtlTestLight(4).hiColour[2], 0.0f);
            // The bolt's byte is a hundred times the light's value: 2.55 gives 255 and 0.25 gives
            // 25.
            const uint32_t byte = c > 1.0f ? 0xFFu : 25u;
            ASSERT_EQ(QoLightningCount, 1);
            // Red sits at bit 16 and green at bit 8 under a full top byte. A bright yellow bolt is
            // thus 0xFFFFFF00 and a dim green one 0xFF001900.
            EXPECT_EQ(QoLightningQueue[0].colour,
                      0xFF000000u | (kind == 1 ? byte << 16 : 0u) | byte << 8);
        }
    }
    // These numbers belong to the beam of length 2.0: the inner radius is 1.0 and the outer 1.5,
    // and the light stands 1.0 ahead of the zapper, halfway along.
    EXPECT_FLOAT_EQ(RtlTestLight(4).inner, 1.0f);
    EXPECT_FLOAT_EQ(RtlTestLight(4).outer, 1.5f);
    EXPECT_FLOAT_EQ(RtlTestLight(4).position[2], 1.0f) << "centre + half the beam";
    EXPECT_FLOAT_EQ(RtlTestLight(4).position[1], 1.0f);
}

// The bolt shows on every frame for short beams, on about a fifth of them at length 5 and on none
// from 6.25 on. The zapper has no beam light here, so ZapBeam_Update queues lightning without one.
TEST_F(ZapperTest, LongBeamsShowTheirLightningLessOften) {
    struct Case {
        float length;
        float least, most;  // the share of frames with a bolt
    };
    const Case cases[] = {
        {0.0f, 1.0f, 1.0f},  {2.49f, 1.0f, 1.0f}, {5.0f, 0.15f, 0.25f},
        {6.25f, 0.0f, 0.0f}, {9.0f, 0.0f, 0.0f},
    };
    // Enough frames for a steady share. At length 5 the bounds allow 300 to 500 bolts in 2000
    // frames, many times wider than the chance spread around 400.
    constexpr int32_t kFrames = 2000;
    const QoVec start = {0.0f, 0.0f, 0.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const QoVec end = {0.0f, 0.0f, c.length};
        int32_t bolts = 0;
        for (int32_t i = 0; i < kFrames; ++i) {
            // The queue is emptied every frame, so the count afterwards is that frame's bolts
            // alone and the sum can be divided by the number of frames.
            QoLightningResetForTests();
            ZapBeam_Update(&world, &Z(), &start, &end, c.length);
            bolts += QoLightningCount;
        }
        const float share = float(bolts) / float(kFrames);
        EXPECT_GE(share, c.least);
        EXPECT_LE(share, c.most);
    }
}

// ---- The electric hand ----

TEST_F(ZapperTest, TheHandGrabsAVictimInFrontAndHoldsIt) {
    Grab();
    GameObject& p = chars[1];
    EXPECT_EQ(Z().ctx.ctxTarget, &p);
    EXPECT_FLOAT_EQ(Z().ctx.ctxTimer, kElectricHandHoldTime);
    // The victim goes into the second row, which has no handler, and not into the row that runs
    // ZappedByFloor_Control. It is compared by number because CharContextId_ZappedByFloor names
    // the other row.
    EXPECT_EQ(p.ctx.contextId, kCharZappedByFloorSecondRow) << "the second row, by number";
    // The two characters point at each other through ctxTarget. Each side's update relies on this
    // link to notice that the hold has been broken.
    EXPECT_EQ(p.ctx.ctxTarget, &Z());
    EXPECT_EQ(p.ctx.ctxAnim, kAnimFall) << "its model has no \"zapped\"";
    EXPECT_EQ(p.zapCount, 1);
    EXPECT_EQ(Hint_ShowRecord.calls, 1);
    // The victim's own update leaves it held.
    ElectricHand_Update(&p, 0, 0);
    EXPECT_EQ(p.ctx.contextId, kCharZappedByFloorSecondRow);
}

TEST_F(ZapperTest, OnlyFitVictimsAreGrabbed) {
    struct Case {
        const char* what;
        void (*spoil)(GameObject& p);
        bool grabbed;
    };
    const Case cases[] = {
        {"fit", [](GameObject&) {}, true},
        {"dead", [](GameObject& p) { p.deadKind = 1; }, false},
        {"cannot die", [](GameObject& p) { p.statusFlags = kCharStatusCannotDie; }, false},
        {"protected for a while", [](GameObject& p) { p.protectTime = 1.0f; }, false},
        {"its feet above the attacker's centre", [](GameObject& p) { p.bottomPoint.y = 1.5f; },
         false},
        {"out of reach", [](GameObject& p) { p.centre.z = 0.61f; }, false},
        {"not present", [](GameObject& p) { p.charFlags = kCharFlagInUse; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A grab leaves both characters in the states of the hold, and every case spoils a
        // different field, so everything the cases touch is put back first.
        Z().ctx = GameObjectContext{};
        Z().ctx.contextId = kCharContextNone;
        chars[1].ctx = GameObjectContext{};
        chars[1].ctx.contextId = kCharContextNone;
        chars[1].deadKind = 0;
        chars[1].statusFlags = 0;
        chars[1].protectTime = 0.0f;
        chars[1].bottomPoint = {};
        chars[1].charFlags = kCharFlagInUse | kCharFlagActive;
        Other(1, 0.0f, 0.5f);
        // This must come after Other(), which rewrites the centre and would undo the case that
        // moves it out of reach.
        c.spoil(chars[1]);
        ElectricHand_Update(&Z(), 0, 1);
        EXPECT_EQ(In(Z(), CharContextId_ElectricZap), c.grabbed);
    }
    // A character no player controls never grabs.
    Z().ctx = GameObjectContext{};
    Z().ctx.contextId = kCharContextNone;
    Z().charFlags &= ~kCharFlagPlayerControlled;
    ElectricHand_Update(&Z(), 0, 1);
    EXPECT_FALSE(In(Z(), CharContextId_ElectricZap));
}

// With the super-zapper a player's hand also takes a character the zap test
// refuses, as long as it is not knocked out and has the knock-out anim.
TEST_F(ZapperTest, TheSuperZapperWidensTheHandsChoiceToKnockOutCapableCharacters) {
    ZapExtras extras{kZapperSuperExtra};
    CharTypeInfo fourAnims = type;  // the zap test refuses it: one knock-out anim only
    fourAnims.kindFlags = 0x20;
    struct Case {
        const char* what;
        bool super;
        void (*set)(GameObject& p, CharTypeInfo* four);
        bool grabbed;
    };
    const Case cases[] = {
        {"taking a hit, no extra", false,
         [](GameObject& p, CharTypeInfo*) { p.ctx.contextId = int16_t(CharContextId_TakeHit); },
         false},
        {"taking a hit", true,
         [](GameObject& p, CharTypeInfo*) { p.ctx.contextId = int16_t(CharContextId_TakeHit); },
         true},
        {"short of knock-out anims", true, [](GameObject& p, CharTypeInfo* four) { p.type = four; },
         true},
        {"short of knock-out anims and knocked out", true,
         [](GameObject& p, CharTypeInfo* four) {
             p.type = four;
             p.ctx.contextId = int16_t(CharContextId_Deactivated);
         },
         false},
        {"without the knock-out anim", true,
         [](GameObject& p, CharTypeInfo*) { p.model = nullptr; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The extra is switched for each case, so the first row shows the same character refused
        // without it that the second row shows taken with it.
        extras.Set(kZapperSuperExtra, c.super);
        Z().ctx = GameObjectContext{};
        Z().ctx.contextId = kCharContextNone;
        GameObject& p = Other(1, 0.0f, 0.5f);
        p.ctx = GameObjectContext{};
        p.ctx.contextId = kCharContextNone;
        // Model and type are restored for every case, because some cases replace the type and the
        // last one removes the model.
        p.model = &model;
        p.type = &type;
        c.set(p, &fourAnims);
        ElectricHand_Update(&Z(), 0, 1);
        EXPECT_EQ(In(Z(), CharContextId_ElectricZap), c.grabbed);
    }
}

TEST_F(ZapperTest, AfterTheHoldANonPlayerDiesAndLeavesCoinsByItsComboCount) {
    // An earlier count of 2, with the hand as the last ability used, carries on as a combo. The
    // new victim gets count 3, and its death is worth 300 coins.
    Z().zapCount = 2;
    Z().lastAbility = kZapLastAbilityHand;
    Grab();
    GameObject& p = chars[1];
    EXPECT_EQ(p.zapCount, 3);
    // The limit of 60 frames is 2 s of game time. Should the hold never end, the loop still stops
    // and the state check after it fails, instead of the test hanging.
    for (int32_t frame = 0; frame < 60 && In(Z(), CharContextId_ElectricZap); ++frame)
        ElectricHand_Update(&Z(), 0, 0);
    EXPECT_EQ(Z().ctx.contextId, kCharContextNone);
    EXPECT_NE(p.deadKind, 0) << "killed";
    EXPECT_EQ(CoinSpawn_Record.coinSpawns, 1);
    EXPECT_EQ(CoinSpawn_Record.coinAmount, 300);
    EXPECT_EQ(Sfx_PlayRecord.byId[kElectricHandEndSound], 1);
}

// A victim in one player's hand is not grabbed by a second: it dies and pays
// out once.
TEST_F(ZapperTest, AHeldVictimIsNotGrabbedAgain) {
    Grab();
    GameObject& p = chars[1];
    // The second player stands where the first does, 0.5 from the victim and so within reach. That
    // leaves the hold already in place as the reason for the refusal.
    GameObject& second = Other(2, 0.0f, 0.0f);
    second.charFlags |= kCharFlagPlayerControlled;
    second.playerIndex = 1;
    ElectricHand_Update(&second, 0, 1);
    EXPECT_FALSE(In(second, CharContextId_ElectricZap));
    EXPECT_EQ(p.ctx.ctxTarget, &Z());
    for (int32_t frame = 0; frame < 60 && In(Z(), CharContextId_ElectricZap); ++frame)
        ElectricHand_Update(&Z(), 0, 0);
    EXPECT_NE(p.deadKind, 0);
    EXPECT_EQ(CoinSpawn_Record.coinSpawns, 1);
    EXPECT_EQ(Sfx_PlayRecord.byId[kElectricHandEndSound], 1);
}

TEST_F(ZapperTest, APlayerVictimIsHitNotKilled) {
    // The index has to be set before the grab and is what marks the victim as a player. Its flags
    // stay those of a character that no player controls.
    chars[1].playerIndex = 1;
    Grab();
    GameObject& p = chars[1];
    for (int32_t frame = 0; frame < 60 && In(Z(), CharContextId_ElectricZap); ++frame)
        ElectricHand_Update(&Z(), 0, 0);
    EXPECT_EQ(Z().ctx.contextId, kCharContextNone);
    EXPECT_EQ(p.deadKind, 0);
    EXPECT_EQ(p.lastAttacker, &Z()) << "hit by the hand";
    EXPECT_EQ(CoinSpawn_Record.coinSpawns, 0);
    EXPECT_EQ(Sfx_PlayRecord.byId[kElectricHandEndSound], 1);
}

TEST_F(ZapperTest, TheFlashBlinksOnBothWhileTheModelIsThere) {
    GiveHandModel();
    Grab();
    GameObject& p = chars[1];
    int32_t on = 0, off = 0;
    for (int32_t frame = 0; frame < 40; ++frame) {
        ElectricHand_Update(&Z(), 0, 0);
        const bool flash = (Z().ctx.ctxBits & kZapFlagFlash) != 0;
        // The bits are compared after every update, so attacker and victim may not blink out of
        // step even for one frame.
        EXPECT_EQ(flash, (p.ctx.ctxBits & kZapFlagFlash) != 0);
        (flash ? on : off) += 1;
    }
    EXPECT_GT(on, 0);
    EXPECT_GT(off, 0);
}

TEST_F(ZapperTest, WhenTheVictimGetsAwayBothLeaveTheirStates) {
    Grab();
    GameObject& p = chars[1];
    // The hold is broken from the victim's side first and, after a second grab, from the
    // attacker's side. Whichever one remains must leave its state on its own next update.
    p.ctx.contextId = kCharContextNone;  // taken out of the hold by something else
    ElectricHand_Update(&Z(), 0, 0);
    EXPECT_EQ(Z().ctx.contextId, kCharContextNone) << "the attacker is not left stuck";
    Grab();
    Z().ctx.contextId = kCharContextNone;
    ElectricHand_Update(&p, 0, 0);
    EXPECT_EQ(p.ctx.contextId, kCharContextNone) << "nobody holds it";
}

TEST_F(ZapperTest, TheZappedByFloorControlPullsTheVictimToTheHoldPoint) {
    GameObject& a = Z();
    GameObject& v = Other(1, 1.0f, 1.0f);
    a.heading2 = 0;
    // Deliberately different from heading2. The hold point is turned by heading2, here 0, while
    // the victim's facing comes from targetHeading, so mixing up the two would show.
    a.targetHeading = 0x1000;
    v.ctx.ctxTarget = &a;
    EXPECT_EQ(ZappedByFloor_Control(&v, 0, nullptr, 0.0f, nullptr), 1);
    // The speed is ten times the way still to go to the hold point (0.075, 0.4) in front of the
    // attacker. From (1, 1) that is -9.25 in x and -6 in z, and it shrinks as the victim gets
    // nearer.
    EXPECT_FLOAT_EQ(v.vel.x, 10.0f * (0.075f - 1.0f));
    EXPECT_FLOAT_EQ(v.vel.z, 10.0f * (0.4f - 1.0f));
    EXPECT_FLOAT_EQ(v.wantedVel.x, v.vel.x);
    // Headings are 16 bits and wrap, so half a turn from 0x1000 gives 0x9000, the opposite
    // direction.
    EXPECT_EQ(v.targetHeading, uint16_t(0x1000 - 0x8000)) << "faces the attacker";
    v.modeFlags = kModeFlagHeadingLocked;
    v.targetHeading = 7;
    ZappedByFloor_Control(&v, 0, nullptr, 0.0f, nullptr);
    EXPECT_EQ(v.targetHeading, 7) << "its yaw is held";
    // With no attacker there is no point to be pulled to, so the control stops the victim; the
    // speeds from the earlier calls must not live on.
    v.ctx.ctxTarget = nullptr;
    ZappedByFloor_Control(&v, 0, nullptr, 0.0f, nullptr);
    EXPECT_EQ(v.vel.x, 0.0f);
    EXPECT_EQ(v.wantedVel.z, 0.0f);
    EXPECT_EQ(CharContext_Row(CharContextId_ZappedByFloor)->handler, ZappedByFloor_Control);
    EXPECT_EQ(CharContext_Row(kCharZappedByFloorSecondRow)->handler, nullptr);
}

TEST_F(ZapperTest, OnAReflectiveFloorTheHandModelIsDrawnTwice) {
    GiveHandModel();
    FakeWorld ground;
    DrawRecorder recorder;
    struct Case {
        int32_t surface;
        bool inState, flash;
        int32_t draws, reflections;
    };
    // Surface 2 reflects and surface 0 does not. The last two rows keep the reflective floor but
    // take away the flash or the state, and then nothing is drawn, not even the reflection.
    const Case cases[] = {
        {2, true, true, 2, 1},
        {0, true, true, 1, 0},
        {2, true, false, 0, 0},
        {2, false, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.surface);
        recorder.calls.clear();
        // One square of floor at height 0 around the character, so the mirrored height is just the
        // negated one.
        ground.floors = {{-10.0f, 10.0f, -10.0f, 10.0f, 0.0f, c.surface}};
        Z().ctx.contextId = int16_t(c.inState ? CharContextId_ElectricZap : kCharContextNone);
        Z().ctx.ctxBits = c.flash ? kZapFlagFlash : 0u;
        ElectricHand_DrawModel(&Z());
        EXPECT_EQ(recorder.Count(DrawRecorder::kSpecial), c.draws);
        EXPECT_EQ(recorder.Count(DrawRecorder::kBegin), c.reflections);
        EXPECT_EQ(recorder.Count(DrawRecorder::kEnd), c.reflections);
        if (c.draws == 2) {
            // Call 0 is the plain draw at the hold point, the same 0.075 and 0.4 that the control
            // pulls victims to. Call 1 begins the reflection and call 2 is the mirrored draw,
            // where height 1 becomes -1.
            const QoMtx& m = recorder.calls[0].matrix;
            EXPECT_FLOAT_EQ(m.m[3][0], 0.075f);
            EXPECT_FLOAT_EQ(m.m[3][1], 1.0f) << "at the centre's height";
            EXPECT_FLOAT_EQ(m.m[3][2], 0.4f);
            EXPECT_FLOAT_EQ(recorder.calls[2].matrix.m[3][1], -1.0f) << "mirrored in the floor";
        }
    }
}

// ---- Target test and points ----

TEST_F(ZapperTest, WhoCanBeZapped) {
    CharTypeInfo fourAnims = type;
    // This flag asks for four knock-out anims. The shared model has one, so the type is refused
    // although the same model passes with the plain type.
    fourAnims.kindFlags = 0x20;
    struct Case {
        const char* what;
        void (*set)(GameObject& c, CharTypeInfo* four);
        int32_t result;
    };
    const Case cases[] = {
        {"present and alive", [](GameObject&, CharTypeInfo*) {}, 1},
        {"not in play", [](GameObject& c, CharTypeInfo*) { c.charFlags = kCharFlagInUse; }, 0},
        {"dying", [](GameObject& c, CharTypeInfo*) { c.deadKind = 1; }, 0},
        {"without a model", [](GameObject& c, CharTypeInfo*) { c.model = nullptr; }, 0},
        {"taking a hit",
         [](GameObject& c, CharTypeInfo*) { c.ctx.contextId = int16_t(CharContextId_TakeHit); }, 0},
        {"eaten",
         [](GameObject& c, CharTypeInfo*) { c.ctx.contextId = int16_t(CharContextId_Eaten); }, 0},
        {"a type that needs four knock-out anims",
         [](GameObject& c, CharTypeInfo* four) { c.type = four; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject& t = chars[1];
        // The fields that the cases change are restored here, so each row differs from the first
        // in one thing only.
        t.charFlags = kCharFlagInUse | kCharFlagActive;
        t.deadKind = 0;
        t.model = &model;
        t.type = &type;
        t.ctx.contextId = kCharContextNone;
        c.set(t, &fourAnims);
        EXPECT_EQ(Char_CanBeZapped(&t), c.result);
    }
    EXPECT_EQ(Char_CanBeZapped(nullptr), 0);
}

TEST_F(ZapperTest, PointsComeFromTheLocatorsTheModelHas) {
    GameObject& c = Z();
    c.locatorsPosed = 1;
    for (int32_t i = 0; i < 3; ++i) {
        QoMtxSetIdentity(&c.locators[i]);
        // Each locator carries its own x, 10, 11 or 12, and the instance's origin gets 7 below, so
        // the x of a result tells where it came from.
        c.locators[i].m[3][0] = float(10 + i);
    }
    c.world.m[3][0] = 7.0f;
    // The first slot names a locator that the model lacks, so it must be passed over for the
    // second. Using it regardless would give 11 instead of 12.
    data.handLocators[0] = 1;  // not on the model
    data.handLocators[1] = 2;
    data.singleLocators[kCharLocHead] = 2;
    data.weaponShootLocators[0] = 0;
    QoVec p;
    Char_GetHandPoint(&c, &p);
    EXPECT_EQ(p.x, 12.0f) << "the second hand locator";
    Char_GetHeadLocatorPoint(&c, &p);
    EXPECT_EQ(p.x, 12.0f);
    Char_GetZapSourcePoint(&c, &p);
    EXPECT_EQ(p.x, 10.0f);
    Char_GetZapStartPoint(&c, &p);
    EXPECT_EQ(p.x, 10.0f);
    // Once the locators are not posed their matrices may not be used. The hand and the zap source
    // then fall back to the instance's origin, but the head and the zap start fall back to the top
    // point.
    c.locatorsPosed = 0;
    Char_GetHandPoint(&c, &p);
    EXPECT_EQ(p.x, 7.0f) << "the instance's origin";
    Char_GetZapSourcePoint(&c, &p);
    EXPECT_EQ(p.x, 7.0f);
    Char_GetHeadLocatorPoint(&c, &p);
    // The height tells the two fallbacks apart, as the instance's origin is at y 0 and the top
    // point at y 1.
    EXPECT_EQ(p.y, 1.0f) << "the top of the bounds";
    Char_GetZapStartPoint(&c, &p);
    EXPECT_EQ(p.y, 1.0f);
}

TEST_F(ZapperTest, HeadSparksAreTwoBurstsAtTheHead) {
    ZapFx_Types.headSparks[0] = 7;
    ZapFx_Types.headSparks[1] = 8;
    Char_HeadSparks(&Z());
    EXPECT_EQ(QoSeamCalls("Particles_EmitRotated"), 2);
}

}  // namespace
