// Parachuting: the drop's phases, the landing points of the level's
// parachute splines, the release toward the point, the flight and its end,
// AI parachutists following another, and the control's velocities.
#include "game/characters/Parachute.h"

#include "davade/qomath/qoangle.h"
#include "davade/qomath/qovec.h"
#include "game/ai/CharAIRecord.h"
#include "game/aiactions/AIActionTable.h"
#include "game/characters/CharAnimTable.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharSight.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/characters/tests/charanim_fixture.h"
#include "game/hud/tests/levelsplines_support.h"
#include "game/levels/leveldata.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace parachute_test {
namespace {

// Spline type the tests' level uses for landing points. LandingPoints puts its decoy spline on
// type 4, one below, so a search that ignored the type would see the decoy's point too.
constexpr int32_t kChuteSplines = 5;
constexpr float kDt = 0.1f;
constexpr float kNear = 1e-4f;
// Bit of modeFlags that is set while the chute is still opening and cleared again in the opened
// phase.
constexpr uint32_t kCarried = 0x80;

// Answers -1 for every name, so no anim is found by name here; the fixture adds its anims by id
// instead.
int32_t ParachuteTest_idOfName(const char*) { return -1; }

// Drives the parachute code directly, without a game loop: a test places characters in slots,
// starts or forces a phase, and calls Parachute_Update or Parachute_Control with chosen inputs.
// The results are read back from the character's context, its velocities and the recorded sounds.
// The slots, the current world, the chute model and the frame time are globals, so SetUp and
// TearDown both reset them.
class ParachuteTest : public CharAnimFixture {
protected:
    ParachuteTest() : CharAnimFixture("parachute", ParachuteTest_idOfName) {}

    void SetUp() override {
        // A fatal failure inside the base SetUp only returns from that function. The wrapper stops
        // this one as well, before fixture is used below.
        ASSERT_NO_FATAL_FAILURE(CharAnimFixture::SetUp());
        AddEntry(kChuteAnimActivate, 30);    // 1 s at 30 a second
        AddEntry(kChuteAnimDeactivate, 15);  // 0.5 s
        AddEntry(kChuteAnimOpen, 10);
        // Built after the last AddEntry, so that the table covers all three anims and Length can
        // read their frames.
        fixture->def.BuildAnimTable();
        Parachute_ChuteModel = &model;
        // The phase timers are compared with these lengths. With a length of zero the waits would
        // be over at once and the timing checks would prove nothing.
        ASSERT_GT(Length(kChuteAnimActivate), 0.0f);
        ASSERT_GT(Length(kChuteAnimDeactivate), 0.0f);
        // Has to come before the lines below: it zeroes GameFrameTime, resets the context ids and
        // empties the slots, so anything set earlier would be lost.
        ResetAll();
        CharContextIds_SetAll();
        WorldInfo_Current = &world;
        GameFrameTime = kDt;
        ch = Character(0, {0.0f, 20.0f, 0.0f}, true);
    }
    void TearDown() override {
        ResetAll();
        // Cleared before the base TearDown, so that the global never points at a model the fixture
        // has already given up.
        Parachute_ChuteModel = nullptr;
        CharAnimFixture::TearDown();
    }
    static void ResetAll() {
        CharContextIdsResetForTests();
        CharInteractionsResetForTests();
        LevelSplinesResetForTests();
        Players_ClearSlots();
        GameFrameTime = 0.0f;
    }

    // Seconds an anim lasts, as frames over rate: 30 frames at 30 a second give 1 s, 15 frames
    // give 0.5 s.
    float Length(int32_t anim) {
        return CharModel_GetAnimFrames(&model, anim) / CharAnim_GetRate(&model, anim);
    }

    // Puts a new character in a slot from 0 to 5 and registers it there. A second call for the
    // same slot destroys the first object, so callers must take the returned pointer and drop the
    // old one. The slot's pad is not cleared and keeps its last press.
    GameObject* Character(int32_t slot, QoVec at, bool controlled) {
        chars[slot] = std::make_unique<GameObject>();
        GameObject* c = chars[slot].get();
        c->charFlags = kCharFlagInUse | kCharFlagActive |
                       (controlled ? uint32_t(kCharFlagPlayerControlled) : 0u);
        // With prevPos equal to pos the character has not moved since the last frame, which the
        // steering control treats as being stuck.
        c->pos = c->prevPos = at;
        c->radius = 0.5f;
        c->input = &pads[slot];
        PlayerCharacters[slot] = c;
        return c;
    }

    // One spline of landing points and one of another type.
    void LandingPoints(std::initializer_list<QoVec> list) {
        // Kept in a member because the spline is handed a pointer to the data, and the initializer
        // list is gone once this call returns.
        points.assign(list);
        Level_ParachuteSplineType = kChuteSplines;
        splineSupport.Clear(&world);
        splineSupport.Add(&world, kChuteSplines - 1, "other", 1, &otherPoint);
        splineSupport.Add(&world, kChuteSplines, "landing", int32_t(points.size()), points.data());
    }

    // Steering at phase 2 toward the given landing point (as found, raised).
    void Steering(QoVec landing) {
        // The phases are entered in their normal order, and the point is written last so that
        // nothing the phase changes leave in ctxPoints[0] can replace it.
        Parachute_Start(ch);
        Parachute_SetPhase(ch, kChutePhaseOpened);
        Parachute_SetPhase(ch, kChutePhaseSteering);
        ch->ctx.ctxPoints[0] = landing;
    }

    // Asks the context and not actionKind, because the phase value outlives the state: after a
    // landing it still reads kChutePhaseDone.
    bool Chuting(const GameObject* c) const {
        return c->ctx.contextId == CharContextId_Parachuting;
    }

    WorldInfo world{};
    // Owns the characters; PlayerCharacters holds only raw pointers to them, which TearDown clears
    // before these are destroyed.
    std::unique_ptr<GameObject> chars[6];
    PadInput pads[6] = {};
    std::vector<QoVec> points;
    QoVec otherPoint = {0.0f, 20.0f, 0.1f};  // nearer, but not a landing point
    LevelSplinesSupport splineSupport;
    GameObject* ch = nullptr;
};

// ---- Phases ----

TEST_F(ParachuteTest, TheScriptActionStartsTheDropOfItsCreaturesCharacter) {
    // The table ends with a row without a name. An unknown action would stop the walk there, and
    // the check of fn below covers that outcome.
    const AIScriptActionDef* row = AIGame_Actions.data();
    while (row->name && std::strcmp(row->name, "StartParachuting") != 0)
        ++row;
    ASSERT_NE(row->fn, nullptr);
    CharAIRecord record{};
    record.character = ch;
    // The starting case comes last because all cases share one character; once it is parachuting,
    // the two that expect no start would fail. The action returns 1 whether or not it starts the
    // drop.
    const struct {
        AICreature* creature;
        int32_t firstCall;
        bool starts;
    } cases[] = {{&record, 0, false}, {nullptr, 1, false}, {&record, 1, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(row->fn(nullptr, nullptr, c.creature, nullptr, 0, c.firstCall, kDt), 1);
        EXPECT_EQ(Chuting(ch), c.starts) << c.firstCall;
    }
    EXPECT_EQ(ch->actionKind, kChutePhaseFalling);
}

TEST_F(ParachuteTest, WithoutALandingSplineTheChuteNeverOpens) {
    Parachute_Start(ch);
    ASSERT_TRUE(Chuting(ch));
    EXPECT_EQ(ch->actionKind, kChutePhaseFalling);
    EXPECT_EQ(ch->ctx.ctxAnim, kAnimFall);
    EXPECT_EQ(ch->chuteAnim, kChuteAnimActivate);
    EXPECT_NEAR(ch->ctx.ctxTimer, Length(kChuteAnimActivate), kNear);
    EXPECT_TRUE(ch->charFlags & kCharFlagBusy);
    EXPECT_TRUE(ch->modeFlags & kCarried);
    EXPECT_EQ(ch->chuteBounce, 1);
    EXPECT_EQ(ch->ctx.ctxPoints[0].y, 20.0f);
    EXPECT_EQ(Sfx_PlayRecord.byId[kSfxChuteOpen], 1);

    // A spline type without splines of it is no better.
    GameSfx_SetEngineId(kSfxChuteLoop, 7);
    // Each type runs 30 frames of 0.1 s, so 3 s pass against an opening anim of 1 s: the timer is
    // long over and only the missing landing point keeps the phase at falling. Both rounds
    // together make the 60 loop sounds counted below.
    for (int32_t type : {-1, kChuteSplines}) {
        Level_ParachuteSplineType = type;
        for (int32_t f = 0; f < 30; ++f)
            Parachute_Update(ch, kDt);
        EXPECT_EQ(ch->actionKind, kChutePhaseFalling) << type;
        EXPECT_TRUE(Chuting(ch));
    }
    // The chute's loop sound plays on its handle every frame of the state.
    EXPECT_EQ(Sfx_PlayRecord.byId[kSfxChuteLoop], 60);
    EXPECT_EQ(GameSfx_Log.engineId, 7);
    EXPECT_EQ(GameSfx_Log.handle, &ch->chuteSound);
}

TEST_F(ParachuteTest, TheChuteOpensOverTheNearestLandingPointAndSteersToIt) {
    // (3, 0, 4) and (-3, 0, -4) are as near as each other: the first counts.
    LandingPoints({{10.0f, 0.0f, 0.0f}, {3.0f, 0.0f, 4.0f}, {-3.0f, 0.0f, -4.0f}});
    QoVec found;
    const QoVec origin = {0.0f, 0.0f, 0.0f};
    // From the origin the points are 10, 5 and 5 units away. The tie leaves the earlier one in
    // place, and the result is raised by 1.2 above the spline's own height of 0.
    ASSERT_TRUE(Parachute_FindLandingPoint(&origin, &found));
    EXPECT_EQ(found.x, 3.0f);
    EXPECT_FLOAT_EQ(found.y, 1.2f);
    EXPECT_EQ(found.z, 4.0f);

    Parachute_Start(ch);
    // Leaves 0.5 s of the opening anim's 1 s. The next step of 0.6 s takes the timer past zero,
    // and only then does the phase change.
    Parachute_Update(ch, 0.5f);
    EXPECT_EQ(ch->actionKind, kChutePhaseFalling);  // the chute is still opening
    Parachute_Update(ch, 0.6f);
    EXPECT_EQ(ch->actionKind, kChutePhaseOpened);
    EXPECT_FALSE(ch->charFlags & kCharFlagBusy);
    EXPECT_FALSE(ch->modeFlags & kCarried);
    EXPECT_EQ(ch->chuteAnim, kChuteAnimOpen);
    // The opened phase lasts a single update here; after it the raised landing point is stored in
    // ctxPoints[0] for the steering.
    Parachute_Update(ch, kDt);
    EXPECT_EQ(ch->actionKind, kChutePhaseSteering);
    EXPECT_EQ(ch->ctx.ctxPoints[0].x, 3.0f);
    EXPECT_FLOAT_EQ(ch->ctx.ctxPoints[0].y, 1.2f);
}

// From the test's viewpoint (1, 10, 0) is 10.87 up and 1 out, about 85 degrees, while (10, 3, 0)
// is 3.87 up and 10 out, about 21 degrees. A press at the shallow angle plays the fail sound and
// keeps steering. Without a press, or for an AI character, neither sound plays.
TEST_F(ParachuteTest, AReleaseFliesToThePointOnlyFromSteeplyAboveIt) {
    // The landing point (0, 1.2, 0): the test looks from (0, -0.8746, 0).
    const struct {
        const char* what;
        QoVec pos;
        bool controlled;
        uint32_t pressed;
        int32_t phase;
        int32_t landSounds, failSounds;
    } cases[] = {
        {"steeply above", {1.0f, 10.0f, 0.0f}, true, kPadInputFourth, kChutePhaseFlying, 1, 0},
        {"too far out", {10.0f, 3.0f, 0.0f}, true, kPadInputFourth, kChutePhaseSteering, 0, 1},
        {"no press", {1.0f, 10.0f, 0.0f}, true, 0, kChutePhaseSteering, 0, 0},
        {"an AI character", {1.0f, 10.0f, 0.0f}, false, kPadInputFourth, kChutePhaseSteering, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Needed in every round: the first case plays the landing sound once and the later ones
        // expect a count of 0.
        CharInteractionsResetForTests();
        ch = Character(0, c.pos, c.controlled);
        pads[0].pressed = c.pressed;
        Steering({0.0f, 1.2f, 0.0f});
        Parachute_Update(ch, kDt);
        EXPECT_EQ(ch->actionKind, c.phase);
        EXPECT_EQ(Sfx_PlayRecord.byId[kSfxChuteLand], c.landSounds);
        EXPECT_EQ(Sfx_PlayRecord.byId[kSfxChuteFail], c.failSounds);
        if (c.phase != kChutePhaseFlying)
            continue;
        EXPECT_EQ(ch->ctx.ctxPoints[0].y, 0.0f);  // the point lowered by 1.2
        EXPECT_EQ(ch->chuteAnim, kChuteAnimDeactivate);
        EXPECT_NEAR(ch->ctx.ctxTimer, Length(kChuteAnimDeactivate), kNear);
        EXPECT_EQ(ch->chuteBounce, 0);
        // The flight: half a unit toward the point, rising at 2, facing it.
        const QoVec& flight = ch->ctx.ctxPoints[1];
        // From (1, 10, 0) to the lowered point (0, 0, 0) the way is (-1, -10, 0), of length
        // sqrt(101). Half a unit along it gives x = -0.0498; its y would be -0.4975 but is
        // replaced by the rise of 2.
        EXPECT_NEAR(flight.x, -0.5f / std::sqrt(101.0f), kNear);
        EXPECT_EQ(flight.y, 2.0f);
        EXPECT_EQ(ch->actionStartYaw, uint16_t(QoATan2Ang(-1.0f, 0.0f)));
    }
}

TEST_F(ParachuteTest, AtTheLandingPointsHeightTheChuteLandsAndTheStateEnds) {
    // Same height as the character but 4 units to the side: reaching the height is enough to land,
    // however far off the point is.
    Steering({4.0f, 20.0f, 0.0f});
    Parachute_Update(ch, kDt);
    EXPECT_EQ(ch->actionKind, kChutePhaseLanding);
    EXPECT_EQ(ch->chuteAnim, kChuteAnimDeactivate);
    EXPECT_EQ(Sfx_PlayRecord.byId[kSfxChuteLand], 1);
    const float length = Length(kChuteAnimDeactivate);
    EXPECT_NEAR(ch->ctx.ctxTimer, length, kNear);
    // Leaves 0.05 s on the timer, so the state still holds; the next 0.1 s ends it.
    Parachute_Update(ch, length - 0.05f);
    EXPECT_TRUE(Chuting(ch));
    // Taken just before the ending update, to show that this last update no longer plays the loop.
    const int32_t loops = Sfx_PlayRecord.byId[kSfxChuteLoop];
    Parachute_Update(ch, kDt);
    EXPECT_FALSE(Chuting(ch));
    EXPECT_EQ(ch->actionKind, kChutePhaseDone);
    EXPECT_EQ(ch->chuteSound.serial, 0);
    EXPECT_EQ(ch->chuteTime, 0.0f);
    EXPECT_EQ(Sfx_PlayRecord.byId[kSfxChuteLoop], loops);  // no loop once it has ended
    // Out of the state the step does nothing.
    ch->actionKind = kChutePhaseFalling;
    Parachute_Update(ch, kDt);
    EXPECT_EQ(ch->actionKind, kChutePhaseFalling);
}

// With x = 0.9 and y = 0.5 the full distance is 1.03, yet the first case ends the flight, so
// nearness is measured flat. Being near counts only on the ground, while a height under 0.05 ends
// it in the air and at any distance.
TEST_F(ParachuteTest, AFlightEndsOnTheGroundNearThePointOrBelowIt) {
    // The point after the release's lowering: (0, 0, 0); twice the radius 1.
    const struct {
        const char* what;
        QoVec pos;
        uint8_t onGround;
        bool ends;
    } cases[] = {
        {"near, on the ground", {0.9f, 0.5f, 0.0f}, 1, true},
        {"near, in the air", {0.9f, 0.5f, 0.0f}, 0, false},
        {"far, on the ground", {1.1f, 0.5f, 0.0f}, 1, false},
        {"far, below the point + 0.05", {5.0f, 0.04f, 0.0f}, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ch = Character(0, c.pos, true);
        Steering({0.0f, 0.0f, 0.0f});
        Parachute_SetPhase(ch, kChutePhaseLanded);
        // Written again after the phase change, so each case is measured against the origin
        // whatever the change left here.
        ch->ctx.ctxPoints[0] = {0.0f, 0.0f, 0.0f};
        ch->onGround = c.onGround;
        Parachute_Update(ch, kDt);
        EXPECT_EQ(!Chuting(ch), c.ends);
    }
    // The flight's timer runs out into the landed phase with the landing anim.
    ch = Character(0, {0.0f, 9.0f, 0.0f}, true);
    Steering({0.0f, 0.0f, 0.0f});
    Parachute_SetPhase(ch, kChutePhaseFlying);
    // Cleared so that the landing anim found below can only have been set by the change to the
    // landed phase.
    ch->chuteAnim = 0;
    Parachute_Update(ch, 1.0f);
    EXPECT_EQ(ch->actionKind, kChutePhaseLanded);
    EXPECT_EQ(ch->chuteAnim, kChuteAnimDeactivate);
}

// ---- Control ----

TEST_F(ParachuteTest, AnAIParachutistFollowsTheFirstOtherParachutistOfTheSlots) {
    GameObject* ai = ch = Character(0, {0.0f, 10.0f, 0.0f}, false);
    GameObject* dead = Character(1, {0.0f, 10.0f, -8.0f}, true);
    GameObject* away = Character(2, {0.0f, 10.0f, 8.0f}, true);
    GameObject* leader = Character(3, {8.0f, 10.0f, 0.0f}, true);
    GameObject* second = Character(4, {-8.0f, 10.0f, 0.0f}, true);
    // All five are in the parachuting state, so only the dead mark and the missing active flag
    // rule two of them out. The leader and the second are equally far, on opposite sides: the sign
    // of x tells which one is followed, and any pull toward the other two would show in z.
    for (GameObject* c : {ai, dead, away, leader, second})
        Parachute_Start(c);
    dead->deadKind = 1;
    away->charFlags &= ~kCharFlagActive;
    EXPECT_EQ(Parachute_Control(ai, 0, &pads[0], 1.0f, nullptr), 3);
    EXPECT_GT(ai->wantedVel.x, 0.0f);  // toward the leader, at most 2
    EXPECT_LE(ai->wantedVel.x, 2.0f);
    EXPECT_NEAR(ai->wantedVel.z, 0.0f, kNear);
    EXPECT_EQ(ai->wantedVel.y, 0.0f);  // no glide sink: the phase rules are skipped

    // With no other parachutist it glides down.
    for (GameObject* c : {leader, second})
        c->ctx.contextId = kCharContextNone;
    // The dead and the inactive character are still in the state, and still neither is followed.
    Parachute_Control(ai, 0, &pads[0], 1.0f, nullptr);
    EXPECT_FLOAT_EQ(ai->wantedVel.y, -0.6f);
}

TEST_F(ParachuteTest, TheControlsVelocitiesByPhase) {
    const struct {
        const char* what;
        int32_t phase;
        QoVec vel;   // the wanted velocity before
        QoVec want;  // and after
        uint16_t heading;
    } cases[] = {
        // Full stick a quarter turn round: the velocity seeks (2, 0, 0) by 0.1
        // and the yaw turns 9 degrees.
        {"glide", kChutePhaseFalling, {0.0f, 0.0f, 0.0f}, {0.1f, -0.6f, 0.0f}, 1638},
        {"opened", kChutePhaseOpened, {0.0f, 0.0f, 0.0f}, {0.1f, -0.6f, 0.0f}, 1638},
        {"landing", kChutePhaseLanding, {0.5f, 0.0f, 0.0f}, {0.4f, -1.5f, 0.0f}, 0},
    };
    // 0x4000 is a quarter of the 65536 units in a turn, and 9 degrees are 1638 of them. The
    // landing phase ignores the stick: x falls from 0.5 by 0.1 to 0.4, the sink is 1.5 and the
    // heading stays.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Steering({0.0f, 0.0f, 0.0f});
        // Set directly and not through Parachute_SetPhase, so that only the control's rule for the
        // phase is tested and not the effects of entering it.
        ch->actionKind = uint8_t(c.phase);
        ch->heading = 0;
        ch->wantedVel = c.vel;
        EXPECT_EQ(Parachute_Control(ch, 0x4000, &pads[0], 1.5f, nullptr), 3);
        EXPECT_NEAR(ch->wantedVel.x, c.want.x, 1e-3f);
        EXPECT_NEAR(ch->wantedVel.y, c.want.y, kNear);
        EXPECT_NEAR(ch->wantedVel.z, c.want.z, 1e-3f);
        EXPECT_NEAR(ch->heading, c.heading, 2);
    }
    // Outside the state nothing is set, and still 3.
    ch->ctx.contextId = kCharContextNone;
    ch->wantedVel = {7.0f, 7.0f, 7.0f};
    EXPECT_EQ(Parachute_Control(ch, 0, &pads[0], 1.0f, nullptr), 3);
    EXPECT_EQ(ch->wantedVel.x, 7.0f);
    // Neither the missing character nor the missing pad may be read before the return.
    EXPECT_EQ(Parachute_Control(nullptr, 0, nullptr, 0.0f, nullptr), 3);
}

TEST_F(ParachuteTest, SteeringSinksTowardThePointAndRisesWhenStuck) {
    const struct {
        const char* what;
        QoVec landing;
        bool stuck;
        float wantY;
        bool pulled;  // the velocity moves toward the point
    } cases[] = {
        {"steeply above", {1.0f, 0.0f, 0.0f}, false, -0.6f, true},
        {"stuck", {1.0f, 0.0f, 0.0f}, true, 0.6f, true},
        {"level with it, far", {30.0f, 20.0f, 0.0f}, false, 0.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ch = Character(0, {0.0f, 20.0f, 0.0f}, true);
        // Half a unit higher in the last frame means the character is sinking. The stuck case
        // leaves prevPos equal to pos, which turns the sink of 0.6 into a rise of 0.6.
        if (!c.stuck)
            ch->prevPos = {0.0f, 20.5f, 0.0f};
        Steering(c.landing);
        ch->wantedVel = {};
        // The stick is at 0, so any movement along x comes from the pull toward the landing point
        // alone.
        Parachute_Control(ch, 0, &pads[0], 0.0f, nullptr);
        EXPECT_NEAR(ch->wantedVel.y, c.wantY, kNear);
        EXPECT_EQ(ch->wantedVel.x > 0.0f, c.pulled);
        // The limit of 2 holds for the flat speed; the sink or rise is not part of it.
        EXPECT_LE(std::sqrt(ch->wantedVel.x * ch->wantedVel.x + ch->wantedVel.z * ch->wantedVel.z),
                  2.0f);
    }
}

TEST_F(ParachuteTest, TheBodyLeansOnlyWhileTheVelocityRunsAgainstTheSteering) {
    // Facing +z; at rate 20 a tenth of a second eases all the way. A unit of
    // speed leans a radian.
    const struct {
        const char* what;
        QoVec steer, vel;
        uint16_t tilt, bank;
    } cases[] = {
        {"braking straight back", {0.0f, 0.0f, -1.0f}, {0.0f, -0.6f, 1.0f}, 10430, 0},
        {"sliding across", {-1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 0, 10430},
        {"with the steering", {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f}, 0, 0},
        {"no steering", {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ch->heading = 0;
        // Both angles start away from level, so the cases that expect 0 show that the body is
        // eased back upright. One radian is 65536 / (2 * pi), or 10430 units, and the fall of 0.6
        // in the first case adds nothing to it.
        ch->tiltAngle = ch->bankAngle = 500;
        ch->wantedVel = c.vel;
        Parachute_Lean(ch, &c.steer);
        EXPECT_NEAR(ch->tiltAngle, c.tilt, 1);
        EXPECT_NEAR(ch->bankAngle, c.bank, 1);
    }
}

TEST_F(ParachuteTest, TheFlightIsCappedAtFifteenAndTurnsToItsYaw) {
    Steering({0.0f, 0.0f, 0.0f});
    ch->actionKind = kChutePhaseFlying;
    ch->ctx.ctxPoints[1] = {40.0f, 0.0f, 0.0f};
    ch->actionStartYaw = 0x4000;
    ch->heading = 0;
    Parachute_Control(ch, 0, &pads[0], 0.0f, nullptr);
    // The stored flight vector is 40 long and is cut to 15. The heading covers 36 of the 90
    // degrees to its target, which is 6554 units.
    EXPECT_NEAR(QoVecMag(&ch->wantedVel), 15.0f, 1e-3f);
    EXPECT_NEAR(ch->heading, 6554, 2);  // 36 degrees in a tenth of a second

    // Near the point the flight stays level and keeps the yaw.
    ch->pos = {0.5f, 0.0f, 0.0f};
    ch->heading = 1234;
    // The point is the origin, half a unit away along x. Half a unit toward it gives -0.5, and
    // this close the rise of 2 and the new yaw are both left out.
    Parachute_StartFlight(ch);
    EXPECT_EQ(ch->ctx.ctxPoints[1].y, 0.0f);
    EXPECT_NEAR(ch->ctx.ctxPoints[1].x, -0.5f, kNear);
    EXPECT_EQ(ch->actionStartYaw, 1234);
}

}  // namespace
}  // namespace parachute_test
