// The characters' support steps: beam emitters on locators, riding a body,
// the wait for a partner, the co-op camera's spring and helpers, and the
// dynamic-light kind.
#include "game/characters/CharSupport.h"

#include "davade/qomath/qoangle.h"
#include "dovidaz/Effects/BeamEffectSeams.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/gameflow.h"
#include "physics/dynamics/entity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace charsupport_test {
namespace {

// Absolute tolerance for each component, so one expected to be 0 may come out as a tiny remainder.
constexpr float kNear = 1e-4f;

// The clock, the frame time, the context ids and the beam record are globals, so they are reset
// both before and after each test. A test that needs a time or the ids sets them itself, and no
// test depends on what ran before it.
class CharSupportTest : public ::testing::Test {
protected:
    void SetUp() override {
        BeamEffectSeamsResetForTests();
        CharContextIdsResetForTests();
        GameTime = 0.0f;
        GameFrameTime = 0.0f;
        ch = std::make_unique<GameObject>();
        // Locator 0 is a real locator, so a zeroed slot counts as filled. Clearing marks the slots
        // as empty, and a test then fills just those it wants.
        Char_ClearBeams(ch.get());
    }
    void TearDown() override {
        CharContextIdsResetForTests();
        BeamEffectSeamsResetForTests();
        GameTime = 0.0f;
        GameFrameTime = 0.0f;
    }
    std::unique_ptr<GameObject> ch;
};

void ExpectVec(const QoVec& v, float x, float y, float z) {
    EXPECT_NEAR(v.x, x, kNear);
    EXPECT_NEAR(v.y, y, kNear);
    EXPECT_NEAR(v.z, z, kNear);
}

// ---- Beam emitters ----

TEST_F(CharSupportTest, ABlinkingBeamsPhaseDependsOnTheCharacterAndTheLocator) {
    // On 0.5 s, off 0.5 s: on while fmod(time + (locator + 2) x index x
    // 0.666, 1) < 0.5.
    const struct {
        float time;
        int8_t locator;
        // Scales the phase offset. At index 0 the offset is 0 and the locator makes no difference;
        // with locator 1 and index 2 it is 3 x 2 x 0.666 = 3.996.
        int32_t index;
        bool deactivated;
        bool on;
    } cases[] = {
        {0.2f, 0, 0, false, true},   // 0.2
        {0.7f, 0, 0, false, false},  // 0.7
        {0.2f, 0, 1, false, false},  // 0.2 + 1.332: 0.532
        {0.2f, 1, 1, false, true},   // 0.2 + 1.998: 0.198
        {0.2f, 0, 2, false, false},  // 0.2 + 2.664: 0.864
        {0.2f, 1, 2, false, true},   // 0.2 + 3.996: 0.196
        {0.2f, 0, 0, true, false},   // deactivated: off whatever the phase
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.time << " " << int(c.locator) << " " << c.index);
        CharBeamSlot slot = {};
        slot.locator = c.locator;
        slot.onTime = 0.5f;
        slot.offTime = 0.5f;
        GameTime = c.time;
        Beam_UpdateSlot(&slot, nullptr, c.index, &ch->pos, 0, nullptr, c.deactivated);
        // Fatal on failure, because the next line reads through the effect.
        ASSERT_NE(slot.effect, nullptr);
        EXPECT_EQ(Beam_Effect(&slot)->on, c.on);
        BeamEffect_Release(Beam_Effect(&slot));
    }
    // Without on and off times the beam is always on.
    CharBeamSlot steady = {};
    // With both times 0 the period is 0, and fmod by 0 gives NaN, which compares below nothing.
    // The blink formula alone would leave this beam off, so zero times need their own case.
    GameTime = 0.7f;
    Beam_UpdateSlot(&steady, nullptr, 5, &ch->pos, 0, nullptr, false);
    EXPECT_TRUE(Beam_Effect(&steady)->on);
}

TEST_F(CharSupportTest, ABeamPointsAlongTheYawOrAtItsAimPointAndSpins) {
    const QoVec at = {1.0f, 2.0f, 3.0f};
    // Five units along z from the start, so the unit direction is (0, 0, 1). The row that uses it
    // has a yaw pointing along x, which shows that the aim point wins.
    const QoVec aim = {1.0f, 2.0f, 8.0f};
    const struct {
        const char* what;
        // Angles are 16-bit with 0x10000 to the turn: 0x4000 is a quarter, and sums wrap round by
        // themselves.
        uint16_t yaw;
        uint16_t pitch;
        const QoVec* aim;
        // In angle units per second. The spin is added before the direction is worked out, so the
        // first update already points the beam a quarter round.
        float spinRate;
        QoVec dir;
        uint16_t spinAfter;
    } cases[] = {
        {"straight ahead", 0, 0, nullptr, 0.0f, {0.0f, 0.0f, 1.0f}, 0},
        {"turned a quarter by the yaw", 0x4000, 0, nullptr, 0.0f, {1.0f, 0.0f, 0.0f}, 0},
        {"pitched a quarter", 0, 0x4000, nullptr, 0.0f, {0.0f, -1.0f, 0.0f}, 0},
        {"at the aim point whatever the yaw", 0x4000, 0, &aim, 0.0f, {0.0f, 0.0f, 1.0f}, 0},
        // 0x8000 a second for half a second: a quarter turn.
        {"spun a quarter", 0, 0, nullptr, 32768.0f, {1.0f, 0.0f, 0.0f}, 0x4000},
    };
    GameFrameTime = 0.5f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CharBeamSlot slot = {};
        // The slot holds the kind as a float, while the effect gets it as the integer 4.
        slot.kind = 4.0f;
        slot.pitch = c.pitch;
        slot.aimPoint = c.aim;
        slot.spinRate = c.spinRate;
        slot.colour[0] = 0.25f;
        slot.colour[2] = 0.75f;
        slot.params[1] = 2.5f;
        // No model: the locator is missing, the beam starts at the position.
        Beam_UpdateSlot(&slot, nullptr, 0, &at, c.yaw, ch->locators, false);
        ASSERT_NE(slot.effect, nullptr);
        const BeamEffect& e = *Beam_Effect(&slot);
        EXPECT_EQ(e.drawMode, 2);
        EXPECT_EQ(e.kind, 4);
        // The slot is given no lengths, so 10 and 20 come from the update.
        EXPECT_EQ(e.minLength, 10.0f);
        EXPECT_EQ(e.maxLength, 20.0f);
        ExpectVec(e.start, 1.0f, 2.0f, 3.0f);
        ExpectVec(e.direction, c.dir.x, c.dir.y, c.dir.z);
        EXPECT_EQ(e.colours[0], 0.25f);
        EXPECT_EQ(e.colours[2], 0.75f);
        EXPECT_EQ(e.params[1], 2.5f);
        EXPECT_EQ(slot.spinAngle, c.spinAfter);
        // An aim point lasts for one update. To keep a beam aimed, its owner sets the pointer
        // again before each update; otherwise the beam goes back to the yaw and pitch.
        EXPECT_EQ(slot.aimPoint, nullptr);  // cleared after every update
        BeamEffect_Release(Beam_Effect(&slot));
    }
}

TEST_F(CharSupportTest, AFailedEffectLeavesTheSlotEmptyAndTheAimPointAlone) {
    BeamEffect_Record.refuse = true;
    const QoVec aim = {0.0f, 0.0f, 5.0f};
    CharBeamSlot slot = {};
    slot.aimPoint = &aim;
    Beam_UpdateSlot(&slot, nullptr, 0, &ch->pos, 0, nullptr, false);
    EXPECT_EQ(slot.effect, nullptr);
    // The aim point is cleared only when an effect was there to use it, so the request survives
    // for the next try.
    EXPECT_EQ(slot.aimPoint, &aim);
    // Once creation succeeds the one effect is kept from frame to frame.
    BeamEffect_Record.refuse = false;
    Beam_UpdateSlot(&slot, nullptr, 0, &ch->pos, 0, nullptr, false);
    Beam_UpdateSlot(&slot, nullptr, 0, &ch->pos, 0, nullptr, false);
    // The refused attempt is not counted, and the second successful call reuses the effect held in
    // the slot.
    EXPECT_EQ(BeamEffect_Record.created, 1);
    EXPECT_EQ(Beam_Effect(&slot)->updates, 2);
}

TEST_F(CharSupportTest, AttachmentsRunTheFilledSlotsAndAResetReleasesThem) {
    CharContextIds_SetAll();
    // Slots 1 and 4 leave gaps on purpose: a loop that stopped at the first empty slot would miss
    // both.
    ch->beams[1].locator = 3;
    ch->beams[4].locator = 0;
    ch->heading2 = 0x4000;  // the shown facing turns the beams
    Char_UpdateAttachments(ch.get());
    EXPECT_EQ(BeamEffect_Record.created, 2);
    for (int32_t i : {0, 2, 3})
        EXPECT_EQ(ch->beams[i].effect, nullptr) << i;
    ASSERT_NE(ch->beams[1].effect, nullptr);
    EXPECT_TRUE(Beam_Effect(&ch->beams[1])->on);
    ExpectVec(Beam_Effect(&ch->beams[1])->direction, 1.0f, 0.0f, 0.0f);

    // "Deactivated" switches them off.
    ch->ctx.contextId = int16_t(CharContextId_Deactivated);
    Char_UpdateAttachments(ch.get());
    EXPECT_FALSE(Beam_Effect(&ch->beams[1])->on);
    EXPECT_FALSE(Beam_Effect(&ch->beams[4])->on);

    Char_ReleaseBeams(ch.get());
    // The effects must be given back and the slot pointers cleared too, or a later update would
    // use a released effect.
    EXPECT_EQ(BeamEffect_Record.live, 0);
    for (const CharBeamSlot& slot : ch->beams)
        EXPECT_EQ(slot.effect, nullptr);
    Char_UpdateAttachments(nullptr);
    Char_ReleaseBeams(nullptr);
}

// ---- Riding a body ----

// A body that carries its rider half a unit above its own origin.
struct RideTestPlatform : Entity {
    // The body may change the matrix in place before it answers. Row 3 holds the translation, so a
    // body at height 1.0 puts its rider at 1.5.
    bool AcceptRider(QoMtx* m) override {
        m->m[3][1] += 0.5f;
        return true;
    }
};

TEST_F(CharSupportTest, ARiderTakesTheBodysMatrixOnlyWhenTheBodyAcceptsIt) {
    RideTestPlatform platform;
    platform.matrix.m[3][0] = 4.0f;
    platform.matrix.m[3][1] = 1.0f;
    Entity plain;
    // Away from the origin, so a position taken from a refusing body would show.
    plain.matrix.m[3][0] = 9.0f;
    const struct {
        const char* what;
        Entity* body;
        bool riding;
        QoVec pos;
    } cases[] = {
        {"no body", nullptr, false, {0.0f, 0.0f, 0.0f}},
        {"a body that refuses", &plain, false, {0.0f, 0.0f, 0.0f}},
        {"a rideable body", &platform, true, {4.0f, 1.5f, 0.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ch->pos = {0.0f, 0.0f, 0.0f};
        // The extra bit 0x1 shows that a refusal clears the riding bit and leaves its neighbours
        // alone.
        ch->charFlags = kCharFlagRidingBody | 0x1;
        ch->groundEntity = c.body;
        Char_RideBody(ch.get());
        EXPECT_EQ((ch->charFlags & kCharFlagRidingBody) != 0, c.riding);
        EXPECT_EQ(ch->charFlags & 0x1, 0x1u);
        ExpectVec(ch->pos, c.pos.x, c.pos.y, c.pos.z);
    }
    // Read after the loop, so the accepting body has to stay the last row.
    EXPECT_EQ(ch->rideMatrix.m[3][1], 1.5f);
}

// ---- Waiting for a partner ----

TEST_F(CharSupportTest, WaitingIsTheNetWaitStateWithTheParameter) {
    // Before the table's ids are known "NetWait" is no state.
    ch->ctx.contextId = 96;
    for (int32_t p : {-1, 0, 7, 131})
        EXPECT_FALSE(Char_IsWaitingFor(ch.get(), p)) << p;
    CharContextIds_SetAll();
    // An id that was still unset would make the checks below meaningless.
    ASSERT_NE(CharContextId_NetWait, -1);
    ch->ctx.contextId = int16_t(CharContextId_NetWait);
    // The wait's parameter is kept in this field; both it and the state must match.
    ch->ctx.ctxAnim = 7;
    EXPECT_TRUE(Char_IsWaitingFor(ch.get(), 7));
    EXPECT_FALSE(Char_IsWaitingFor(ch.get(), 8));
    // The parameter is still 7, so the state alone turns the answer to false.
    ch->ctx.contextId = int16_t(CharContextId_Jump);
    EXPECT_FALSE(Char_IsWaitingFor(ch.get(), 7));
    EXPECT_FALSE(Char_IsWaitingFor(nullptr, 7));
}

// ---- Co-op camera ----

TEST_F(CharSupportTest, AngleFoldFloatFoldsByWholeTurns) {
    // The result lies in [-32768, 32768): the upper end folds to the lower one, and -40000 gains
    // one turn of 65536 to give 25536.
    const struct {
        float in, out;
    } cases[] = {
        {98304.0f, -32768.0f}, {-40000.0f, 25536.0f},  {0.0f, 0.0f},     {32767.0f, 32767.0f},
        {32768.0f, -32768.0f}, {-32768.0f, -32768.0f}, {65536.0f, 0.0f}, {-98304.5f, 32767.5f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(QoAngleFoldFloat(c.in), c.out) << c.in;
    EXPECT_EQ(QoAngleFoldFloat(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    // Near 1e30 neighbouring floats are far more than 65536 apart, so taking off one turn at a
    // time would change nothing and never end.
    const float huge = QoAngleFoldFloat(1e30f);  // ends, in range
    EXPECT_GE(huge, -32768.0f);
    EXPECT_LT(huge, 32768.0f);
}

TEST_F(CharSupportTest, FloatSeekClampedMovesByTheShareWithinTheStep) {
    const struct {
        float v, target, k, maxStep, out;
    } cases[] = {
        {0.0f, 10.0f, 0.1f, 5.0f, 1.0f},    // the share
        {0.0f, 10.0f, 0.9f, 5.0f, 5.0f},    // limited
        {0.0f, -10.0f, 0.9f, 5.0f, -5.0f},  // limited the other way
        {3.0f, 3.0f, 1.0f, 5.0f, 3.0f},
    };
    for (const auto& c : cases) {
        float v = c.v;
        Float_SeekClamped(&v, c.target, c.k, c.maxStep);
        EXPECT_FLOAT_EQ(v, c.out) << c.target << " " << c.k;
    }
    Float_SeekClamped(nullptr, 1.0f, 1.0f, 1.0f);
}

TEST_F(CharSupportTest, AResetRequestSwingsTheCameraRoundBehindTheCharacter) {
    GameFrameTime = 0.1f;
    PadInput pad = {};
    ch->input = &pad;
    CoopCamRecord cam = {};
    cam.yaw = 1000.0f;
    cam.zoom = 1024.0f;
    cam.zoomFactor = 0.5f;
    cam.yawFactor = 0.5f;
    cam.maxSwing = 5000.0f;
    cam.cooldown = 1.0f;

    // No request, no blend: only the cool-down runs.
    CoopCam_SpringYaw(&cam, ch.get());
    EXPECT_FLOAT_EQ(cam.cooldown, 0.9f);
    EXPECT_EQ(cam.yaw, 1000.0f);
    EXPECT_EQ(cam.zoom, 1024.0f);

    pad.pressed = kPadCameraReset;
    CoopCam_SpringYaw(&cam, ch.get());
    // Half a turn on from the yaw: 1000 + 32768. The goal itself is not folded; the gap to it is.
    EXPECT_FLOAT_EQ(cam.goalYaw, 33768.0f);
    EXPECT_FLOAT_EQ(cam.followTime, 1.2f);
    EXPECT_FLOAT_EQ(cam.blend, 0.9f);
    EXPECT_FLOAT_EQ(cam.zoom, 1536.0f);
    // The gap of half a turn folds to -32768, halves and is held to the swing.
    EXPECT_FLOAT_EQ(cam.yawOffset, -5000.0f);
    // The offset is a step per thirtieth of a second, so 0.1 s counts as three steps: 1000 - 15000
    // = -14000, left unfolded.
    EXPECT_FLOAT_EQ(cam.yaw, 1000.0f - 0.1f * 30.0f * 5000.0f);

    // The blend runs out and the spring stops.
    pad.pressed = 0;
    // The pad no longer asks for a reset, so none of these calls brings a new request.
    for (int32_t f = 0; f < 12; ++f)
        CoopCam_SpringYaw(&cam, ch.get());
    EXPECT_LE(cam.blend, 0.0f);
    const float yaw = cam.yaw;
    CoopCam_SpringYaw(&cam, ch.get());
    EXPECT_EQ(cam.yaw, yaw);
    CoopCam_SpringYaw(nullptr, ch.get());
}

// At namespace scope because the hook is a plain function pointer, and a lambda converts to one
// only if it captures nothing.
int g_blendHookCalls = 0;

TEST_F(CharSupportTest, TheManagerRunsTheBlendHookWhileTheBlendLastsAndTellsTheOwnCamera) {
    g_blendHookCalls = 0;
    CoopCamRecord cam = {};
    cam.blendHook = [](CoopCamRecord*) { ++g_blendHookCalls; };
    // Only the positive blend calls the hook; 0 and a negative time both count as finished.
    for (float blend : {0.0f, -1.0f, 0.5f})
        cam.blendTime = blend, NetCameraMgr_Update(&cam);
    EXPECT_EQ(g_blendHookCalls, 1);
    cam.blendHook = nullptr;
    NetCameraMgr_Update(&cam);
    NetCameraMgr_Update(nullptr);

    EXPECT_EQ(Char_HasOwnCamera(&cam), 0);
    cam.ownCamera = 1;
    EXPECT_EQ(Char_HasOwnCamera(&cam), 1);
    EXPECT_EQ(Char_HasOwnCamera(nullptr), 0);
}

// ---- Dynamic lights ----

TEST_F(CharSupportTest, ALightsKindSetsItsDrawMode) {
    // Kind 0 draws with mode 1 and kinds 1 and 2 with mode 2; other values, negative ones
    // included, fall to mode 7.
    const struct { int32_t kind, drawMode; } cases[] = {{0, 1}, {1, 2}, {2, 2}, {3, 7}, {-1, 7}};
    for (const auto& c : cases) {
        DynLightParams params = {9, 7};
        DynLight_SetKind(&params, c.kind);
        // The kind is stored as given, even when it has no draw mode of its own.
        EXPECT_EQ(params.kind, c.kind);
        EXPECT_EQ(params.drawMode, c.drawMode) << c.kind;
    }
    DynLight_SetKind(nullptr, 0);
}

}  // namespace
}  // namespace charsupport_test
