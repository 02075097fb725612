// Staff aiming (finding a spot, taking it, steering after 0.7 s with the
// clamp, leaving with the jump button, the script aim operations and the
// state's pull) and ride seats (registration, the prompt and the use
// radius, the phases with their shortest animations, creatures put on a
// seat, the character condition).
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/characters/tests/charanim_fixture.h"
#include "game/flow/GameCamera.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/CharCondSeams.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/beams/LightBeam.h"
#include "game/gizmokinds/beams/Rides.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/KindSet.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/WareTote.h"
#include "game/gizmos/Wares.h"
#include "game/hud/HudPromptSeams.h"
#include "game/levels/leveldata.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Plays characters through staff aiming and riding, one hand-made frame at a time. Step fills the
// shared pad, clears the frame's interaction target and runs the beam update before the ride
// update; the tests then read the character's context, the spot's beam or the ride table. Two
// characters are set up alike except that wren carries the staff, so the second can show that
// something is taken. The test world has no ground, so spots get their marker written by hand, and
// time advances only by GameFrameTime.
int32_t StaffRidesTest_noId(const char*) { return -1; }

constexpr float kStaffRidesDt = 0.1f;
// These ids only have to differ from each other and from -1, which marks a character in no
// context; SetUp hands them to the game's globals.
constexpr int32_t kStaffRidesBeamState = 129;
constexpr int32_t kStaffRidesRideState = 106;

class StaffRidesTest : public CharAnimFixture {
protected:
    StaffRidesTest() : CharAnimFixture("staff and ride tests", StaffRidesTest_noId) {}

    void SetUp() override {
        // A failed assertion in the base only returns from the base function. This wrapper makes
        // it stop here as well, before the entries are added.
        ASSERT_NO_FATAL_FAILURE(CharAnimFixture::SetUp());
        AddEntry(kLightBeamStaffIdleAnim, 30);
        AddEntry(kLightBeamStaffLeftAnim, 30);
        AddEntry(kLightBeamStaffRightAnim, 30);
        // The staff animations have to be entered before the table is built from them.
        fixture->def.BuildAnimTable();
        MakeGlobalTable();
        CharContextIdsResetForTests();
        CharContextId_LightBeam = kStaffRidesBeamState;
        CharContextId_RideObject = kStaffRidesRideState;
        GizmoTypes_ResetForTests();
        GizDescribeResetForTests();
        PlayerSlotsResetForTests();
        RidesResetForTests();
        HudPromptSeamsResetForTests();
        GameCam_Main = GameCamera{};
        static const GizmoTypeEntry kList[] = {{GizmoLightBeam_Describe, nullptr},
                                               {nullptr, nullptr}};
        registryArena.assign(16 * 1024, 0);
        // Rounding up to 16 costs at most 15 bytes, so 15 KB still fit into the 16 KB buffer. The
        // level arena below has 16 spare bytes for the same purpose.
        uintptr_t r = (reinterpret_cast<uintptr_t>(registryArena.data()) + 15) & ~uintptr_t(15);
        uintptr_t rEnd = r + 15 * 1024;
        ASSERT_NE(GizmoTypes_Register(&r, &rEnd, kList, 0), nullptr);
        levelArena.assign(32 * 1024 + 16, 0);
        world.arenaCursor = (reinterpret_cast<uintptr_t>(levelArena.data()) + 15) & ~uintptr_t(15);
        world.arenaEnd = world.arenaCursor + 32 * 1024;
        world.level = &level;
        world.gizmos = CreateGizmoSys(&world, &world.arenaCursor, &world.arenaEnd);
        ASSERT_NE(world.gizmos, nullptr);
        manager = GizmoLightBeam_GetManager(&world);
        ASSERT_NE(manager, nullptr);
        // Calls such as LightBeams_FindFreeSpot take a character and no world, so the world must
        // also be set as the current one.
        WorldInfo_Current = &world;
        GameFrameTime = kStaffRidesDt;
        data = CharTypeData{};
        type = CharTypeInfo{};
        type.gameData = &data;
        staffType = GizItemType{};
        std::strcpy(staffType.name, "staff");
        staffType.flags = kLightBeamCapability;
        staffItem = new GizItem;
        staffItem->type = &staffType;
        staffRecord = CarriedItem{};
        staffRecord.item = staffItem;
        // Both characters share one type, one model and one pad. Sharing the pad works because
        // Step rewrites it for whichever character it moves.
        for (GameObject* c : {&wren, &other}) {
            *c = GameObject{};
            c->charFlags = kCharFlagInUse | kCharFlagActive | kCharFlagPlayerControlled;
            c->ctx.contextId = -1;
            c->type = &type;
            c->typeIndex = 0;
            c->model = &model;
            c->radius = 0.3f;
            c->halfHeight = 0.5f;
            c->height = 1.0f;
            c->onGround = 1;
            c->playerIndex = 0;
            c->anim.currentAnim = -1;
            c->capabilityMask = kLightBeamCapability;
            c->capabilityMask2 = kLightBeamCapability;
            c->input = &pad;
        }
        // Only wren has an item in hand; the other one has just the capability bits, which are
        // enough to find a spot.
        wren.carriedHead = &staffRecord;
        wren.carryCurrent = &staffRecord;
    }
    // The gizmo set is destroyed while its kind is still registered, and the current world is
    // cleared because it is a member of this fixture. The base goes last, the reverse of SetUp.
    void TearDown() override {
        delete staffItem;
        Gizmos_DestroySet(world.gizmos);
        world.gizmos = nullptr;
        WorldInfo_Current = nullptr;
        GizmoTypes_ResetForTests();
        GizDescribeResetForTests();
        PlayerSlotsResetForTests();
        RidesResetForTests();
        HudPromptSeamsResetForTests();
        CharContextIdsResetForTests();
        CharContextsResetForTests();
        CharAnimFixture::TearDown();
    }

    // A staff spot at the point facing yaw 0x8000 (its aimer faces 0), its
    // marker on the ground at the point (the test world has no ground).
    GizmoLightBeam* Spot(QoVec at, float scale = 1.0f) {
        auto* s = GizmoLightBeam_From(manager->AddGizmo(&world, &at, 0x8000, 0));
        if (s) {
            s->options = kBeamRoleStaffSpot;
            s->scale = scale;
            s->Init(&world);
            // For a staff spot this field holds the marker's position on the ground, not a
            // direction. Init finds no ground here and would leave the no-ground height, so it is
            // written after Init.
            s->receiveNormal = at;
            s->beamStart = {at.x, at.y + 0.42f, at.z};
        }
        return s;
    }
    void Step(GameObject* c, uint32_t pressed, float stickMag = 0.0f, uint16_t stickAngle = 0) {
        pad.pressed = pressed;
        pad.stickMag = stickMag;
        pad.stickAngle = stickAngle;
        c->input = &pad;
        // The target holds for one frame only, so it is emptied before both updates as at the
        // start of a new frame.
        c->interactFrameTarget = nullptr;
        Char_UpdateLightBeam(&world, c);
        Rides_UpdateCharacter(&world, c);
    }
    bool Aiming(const GameObject* c) const { return c->ctx.contextId == kStaffRidesBeamState; }
    bool Riding(const GameObject* c) const { return c->ctx.contextId == kStaffRidesRideState; }

    WorldInfo world{};
    LevelData level{};
    GizmoLightBeamManager* manager = nullptr;
    std::vector<uint8_t> registryArena;
    std::vector<uint8_t> levelArena;
    CharTypeData data{};
    CharTypeInfo type{};
    GizItemType staffType{};
    GizItem* staffItem = nullptr;
    CarriedItem staffRecord{};
    PadInput pad{};
    GameObject wren{};
    GameObject other{};
};

TEST_F(StaffRidesTest, AFreeSpotIsNearUnlitAndWantsTheStaffCapability) {
    GizmoLightBeam* s = Spot({0.2f, 0.0f, 0.0f});
    EXPECT_EQ(LightBeams_FindFreeSpot(&wren), s);
    const struct {
        const char* what;
        QoVec at;
        float scale;
        // The limit across the ground lies between 0.3 and 0.5 and grows with the scale, as 0.5
        // passes at scale 2. The height has its own, tighter limit between 0.15 and 0.25.
        bool found;
    } cases[] = {
        {"0.3 away", {0.3f, 0.0f, 0.0f}, 1.0f, true},
        {"0.5 away", {0.5f, 0.0f, 0.0f}, 1.0f, false},
        {"0.5 away, scale 2", {0.5f, 0.0f, 0.0f}, 2.0f, true},
        {"0.25 higher", {0.0f, 0.25f, 0.0f}, 1.0f, false},
        {"0.15 higher", {0.0f, 0.15f, 0.0f}, 1.0f, true},
    };
    for (const auto& c : cases) {
        s->receiveNormal = c.at;
        s->scale = c.scale;
        EXPECT_EQ(LightBeams_FindFreeSpot(&wren) == s, c.found) << c.what;
    }
    s->receiveNormal = {0.1f, 0.0f, 0.0f};
    s->scale = 1.0f;
    s->options |= kBeamLit;
    EXPECT_EQ(LightBeams_FindFreeSpot(&other), nullptr) << "a lit spot is taken";
    s->options &= uint16_t(~kBeamLit);
    // Capability decides, not the item in hand: this character never carried a staff, and only
    // losing the bit rules it out here.
    other.capabilityMask = 0;
    EXPECT_EQ(LightBeams_FindFreeSpot(&other), nullptr) << "no staff";
    // The rest still fits wren, with the marker 0.1 away, so the missing ground alone makes the
    // search fail.
    s->receiveNormal.y = kLightBeamNoGround;
    EXPECT_EQ(LightBeams_FindFreeSpot(&wren), nullptr) << "a spot without ground";
}

TEST_F(StaffRidesTest, TakingASpotTracesAtOnceAndSteeringStartsAfterSevenTenths) {
    GizmoLightBeam* s = Spot({0.1f, 0.0f, 0.0f});
    Step(&wren, 0);
    EXPECT_FALSE(Aiming(&wren)) << "no press";
    Step(&wren, kPadInputCarry);
    ASSERT_TRUE(Aiming(&wren));
    EXPECT_TRUE(s->Lit());
    EXPECT_EQ(s->segment.HitKind(), kBeamHitNothing);
    EXPECT_FLOAT_EQ(s->segment.length, 20.0f) << "traced at once";
    // No PostUpdate runs in this test, so a cleared request means that taking the spot did the
    // trace itself.
    EXPECT_FALSE(s->segment.Retrace());
    // The spot's 0x8000 plus 0x8000 is 0x10000, which wraps to 0 in 16 bits.
    EXPECT_EQ(wren.heading, 0) << "faces the base yaw: the spot's yaw + 0x8000";
    EXPECT_EQ(wren.ctx.ctxAnim, kLightBeamStaffIdleAnim);
    EXPECT_EQ(LightBeams_FindFreeSpot(&other), nullptr) << "the second character cannot take it";

    // The stick 120 degrees off: nothing for 0.7 s, then the beam turns
    // only to 90 degrees and the clamped step plays "staff_idle".
    const uint16_t stick = uint16_t(0x5555);
    const QoVec before = s->beamDirection;
    // Six steps make 0.6 s, just short of the 0.7 s hold; the forty after it leave ample time to
    // reach the clamp.
    for (int32_t i = 0; i < 6; ++i)
        Step(&wren, 0, 1.0f, stick);
    EXPECT_EQ(s->beamDirection.x, before.x) << "still holding";
    for (int32_t i = 0; i < 40; ++i)
        Step(&wren, 0, 1.0f, stick);
    // The aim offset from the base yaw is kept as a 16-bit angle at the start of the context's
    // target words, hence the cast.
    const auto& w = *reinterpret_cast<const uint16_t*>(&wren.ctx.ctxTargetWords[0]);
    EXPECT_EQ(w, 0x4000) << "clamped at 90 degrees";
    // With base yaw 0 the beam starts along (0, 0, 1); a quarter turn takes it to (1, 0, 0).
    EXPECT_NEAR(s->beamDirection.x, 1.0f, 1e-5f);
    EXPECT_NEAR(s->beamDirection.z, 0.0f, 1e-5f);
    EXPECT_EQ(wren.ctx.ctxAnim, kLightBeamStaffIdleAnim);
    EXPECT_TRUE(s->segment.Retrace()) << "steering asks for a retrace";

    // The jump button ends it: the spot unlit and retraced.
    Step(&wren, kPadInputJump);
    EXPECT_FALSE(Aiming(&wren));
    EXPECT_FALSE(s->Lit());
    EXPECT_TRUE(s->segment.Retrace());
    s->receiveNormal = {0.1f, 0.0f, 0.0f};  // the test world has no ground to place it on
    EXPECT_EQ(LightBeams_FindFreeSpot(&other), s) << "usable again";
}

TEST_F(StaffRidesTest, AStickTurnUnderTheThresholdKeepsTheIdleAnim) {
    Spot({0.1f, 0.0f, 0.0f});
    Step(&wren, kPadInputCarry);
    ASSERT_TRUE(Aiming(&wren));
    // Puts the hold timer past 0.7 s, so the next step already steers.
    wren.ctx.ctxTimer = 1.0f;
    // 0x200 is 512, about 2.8 degrees, while the threshold of 546 is about 3 degrees. The 0x2000
    // below is 45 degrees and well over it.
    Step(&wren, 0, 1.0f, 0x0200);
    EXPECT_EQ(wren.ctx.ctxAnim, kLightBeamStaffIdleAnim) << "0x200 is under 546";
    Step(&wren, 0, 1.0f, 0x2000);
    EXPECT_NE(wren.ctx.ctxAnim, kLightBeamStaffIdleAnim) << "a wider turn shows the side anim";
}

TEST_F(StaffRidesTest, ScriptAimOperationsWorkWithoutAPlayer) {
    GizmoLightBeam* s = Spot({0.1f, 0.0f, 0.0f});
    // Nothing without a held spot.
    const QoVec d = {3.0f, 0.0f, 4.0f};
    // The character holds no spot yet, so these two calls must return without touching a beam.
    LightBeam_SetHeldDir(&other, &d);
    LightBeam_TurnHeld(&other, 0x4000, 0x1000);
    other.charFlags &= ~kCharFlagPlayerControlled;
    // Attaching needs no button press, which lets a script place a character that no player
    // controls.
    LightBeam_AttachCharacter(&other, s);
    ASSERT_TRUE(Aiming(&other));
    // Tilt 0x4000: a horizontal beam along (0, 0, 1) turned by base yaw +
    // offset (base 0 here).
    LightBeam_TurnHeld(&other, 0x4000, 0x4000);
    EXPECT_NEAR(s->beamDirection.x, 1.0f, 1e-4f);
    EXPECT_NEAR(s->beamDirection.y, 0.0f, 1e-4f);
    // Base 0, offset 0x4000 and the fixed quarter turn of 0x4000 add up to 0x8000.
    EXPECT_EQ(other.heading, 0x8000) << "base + offset + 0x4000";
    // The direction is kept as given; the trace normalises it.
    LightBeam_SetHeldDir(&other, &d);
    EXPECT_FLOAT_EQ(s->beamDirection.z, 4.0f);
    manager->TraceBeam(&world, s);
    // (3, 0, 4) has length 5, so z becomes 4 / 5 = 0.8 in the segment, while the gizmo keeps 4.
    EXPECT_NEAR(s->segment.direction.z, 0.8f, 1e-5f);
    // Tilt 0: (0, 1, 1) unnormalised through SetHeldTilt.
    LightBeam_SetHeldYaw(&other, 0);
    LightBeam_SetHeldTilt(&other, 0);
    EXPECT_NEAR(s->beamDirection.y, 1.0f, 1e-5f);
    EXPECT_NEAR(s->beamDirection.z, 1.0f, 1e-5f);
    // This one adds to the current offset: 0 plus 0x4000 turns the beam from +z to +x.
    LightBeam_TurnHeldBy(&other, 0x4000);
    EXPECT_NEAR(s->beamDirection.x, 1.0f, 1e-5f);
    // A non-player stays when nothing presses.
    Step(&other, 0);
    EXPECT_TRUE(Aiming(&other));
    // The result is 0 whether or not a hold was ended, so the context has to be looked at to tell.
    EXPECT_EQ(Char_CancelLightBeam(&other), 0);
    EXPECT_FALSE(Aiming(&other));
    EXPECT_EQ(Char_CancelLightBeam(&other), 0) << "nothing to end";
}

TEST_F(StaffRidesTest, TheStatePullsTheAimerOntoTheMarkerHarderAsTheHoldGrows) {
    GizmoLightBeam* s = Spot({1.0f, 0.0f, 2.0f});
    wren.pos = {0.9f, 0.0f, 1.9f};
    LightBeam_AttachCharacter(&wren, s);
    EXPECT_EQ(LightBeamState_Control(&wren, 0, &pad, 0.0f, nullptr), 1);
    // The marker is 0.1 away on both axes. The pull is that distance times 5 at the start of the
    // hold and times 15 once the timer reads 1 s.
    EXPECT_NEAR(wren.wantedVel.x, 0.1f * 5.0f, 1e-5f);
    wren.ctx.ctxTimer = 1.0f;
    LightBeamState_Control(&wren, 0, &pad, 0.0f, nullptr);
    EXPECT_NEAR(wren.wantedVel.z, 0.1f * 15.0f, 1e-5f);
    wren.modeFlags |= kModeFlagHeadingLocked;
    // Zeroed first, so that a velocity written despite the flag would be seen.
    wren.wantedVel = {};
    LightBeamState_Control(&wren, 0, &pad, 0.0f, nullptr);
    EXPECT_EQ(wren.wantedVel.x, 0.0f) << "keep-facing: untouched";
}

TEST_F(StaffRidesTest, AFifthRideIsIgnoredAndOwnersFindTheirSlots) {
    // Only the addresses matter: an owner is a key that the table compares and gives back.
    int owners[5] = {};
    const QoVec seat = {0.0f, 1.0f, 0.0f};
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(
            Rides_Register(&owners[i], nullptr, "", nullptr, nullptr, nullptr, &seat, 0, 1.0f, 0),
            nullptr);
    EXPECT_EQ(Rides_Register(&owners[4], nullptr, "", nullptr, nullptr, nullptr, &seat, 0, 1.0f, 0),
              nullptr);
    EXPECT_EQ(Rides_FindByOwner(&owners[4]), nullptr);
    EXPECT_EQ(Rides_FindByOwner(&owners[2]), &Rides_Table[2]);
    EXPECT_EQ(Rides_FindByOwner(nullptr), nullptr);
    EXPECT_FLOAT_EQ(Rides_Table[0].useRadiusSq, 1.0f);
    // Frees a slot in the middle, so the next registration has to find the gap and not just look
    // behind the last one.
    Rides_ReleaseOwner(&owners[1]);
    EXPECT_NE(Rides_Register(&owners[4], nullptr, "", nullptr, nullptr, nullptr, &seat, 0, 1.0f, 0),
              nullptr)
        << "a freed slot is taken again";
    Rides_Clear();
    EXPECT_EQ(Rides_FindByOwner(&owners[0]), nullptr);
}

TEST_F(StaffRidesTest, APlayerGetsOnRidesAndGetsOffThroughThePhases) {
    // 0.125 is exact in binary, so four frames make exactly 0.5 s and the frame counts below do
    // not depend on rounding.
    GameFrameTime = 0.125f;  // the half seconds in whole frames
    int owner = 0;
    const QoVec seat = {2.0f, 1.0f, 0.0f};
    RideSlot* slot =
        Rides_Register(&owner, nullptr, "", "geton", "ride", "getoff", &seat, 0, 1.0f, 0);
    ASSERT_NE(slot, nullptr);
    slot->playerFlag = 1;
    // Outside the radius: neither prompt nor ride.
    wren.pos = {0.0f, 0.0f, 0.0f};
    wren.carriedHead = nullptr;
    Step(&wren, kPadInputFourth);
    EXPECT_FALSE(Riding(&wren));
    EXPECT_EQ(Hud_ButtonAtRecord.calls, 0);
    EXPECT_EQ(Rides_CanUse(nullptr, &wren), 0);
    // Within it: the prompt, then the press gets it on.
    wren.pos = {2.0f, 0.5f, 0.5f};
    EXPECT_EQ(Rides_CanUse(nullptr, &wren), 1);
    Step(&wren, 0);
    EXPECT_EQ(Hud_ButtonAtRecord.calls, 1);
    EXPECT_STREQ(Hud_ButtonAtRecord.text, "[T]");
    EXPECT_FLOAT_EQ(Hud_ButtonAtRecord.scale, 0.75f);
    Step(&wren, kPadInputFourth);
    ASSERT_TRUE(Riding(&wren));
    EXPECT_EQ(slot->rider, &wren);
    EXPECT_TRUE(RideObject_IsOn(&wren));
    EXPECT_EQ(Rides_FindUsable(&other, 1), nullptr) << "taken";
    // No get-on animation: still half a second (phase 0, then 1 for 0.5 s).
    int32_t frames = 0;
    for (; frames < 20 && wren.ctx.ctxStage != kRidePhaseRiding; ++frames)
        Step(&wren, 0);
    // One frame for phase 0 and four of 0.125 s for phase 1. The bound of 20 ends the loop if
    // riding is never reached.
    EXPECT_EQ(frames, 5) << "phase 0, then 0.5 s of phase 1";
    // The loop stops on the frame that enters the riding phase; this is the first frame spent in
    // it.
    Step(&wren, 0);
    EXPECT_TRUE(wren.charFlags & kRideCharFlagRiding);
    EXPECT_NEAR(wren.pos.y, 0.5f, 1e-5f) << "the seat less half the height";
    // Riding speed: towards -1 without the stick at 2.5 a second.
    EXPECT_NEAR(Rides_Speed[0], -0.3125f, 1e-5f);
    // The use button gets it off; the timer runs once.
    Step(&wren, kPadInputFourth);
    EXPECT_EQ(wren.ctx.ctxStage, kRidePhaseGetOff);
    frames = 0;
    for (; frames < 20 && Riding(&wren); ++frames)
        Step(&wren, 0);
    EXPECT_EQ(frames, 4) << "the get-off's 0.5 s, counted once";
    EXPECT_FALSE(wren.charFlags & kRideCharFlagRiding);
    EXPECT_EQ(slot->rider, nullptr);
    EXPECT_FALSE(RideObject_IsOn(&wren));
}

TEST_F(StaffRidesTest, ACreatureIsPutStraightOnItsSeat) {
    int owner = 0;
    const QoVec seat = {0.0f, 2.0f, 3.0f};
    Rides_Register(&owner, nullptr, nullptr, nullptr, nullptr, nullptr, &seat, 0, 1.0f, 1);
    int stranger = 0;
    // An unknown owner has no slot, so the call leaves the character alone.
    Rides_PutCreature(&other, &stranger);
    EXPECT_FALSE(Riding(&other)) << "no slot of that owner";
    Rides_PutCreature(&other, &owner);
    EXPECT_TRUE(Riding(&other));
    // The get-on phases are skipped: it is riding and in place at once, without a Step in between.
    EXPECT_EQ(other.ctx.ctxStage, kRidePhaseRiding);
    EXPECT_NEAR(other.pos.z, 3.0f, 1e-5f);
    EXPECT_EQ(Rides_FindByRider(&other), &Rides_Table[0]);
    // Releasing the owner also ends the ride of whoever sits there, so no character stays in the
    // riding context on a freed slot.
    Rides_ReleaseOwner(&owner);
    EXPECT_FALSE(Riding(&other)) << "released";
    EXPECT_EQ(Rides_FindByRider(&other), nullptr);
}

}  // namespace
