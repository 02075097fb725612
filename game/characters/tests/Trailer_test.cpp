// Towing between two vehicles built in code: coupling and its refusals,
// uncoupling, the trailer's frame (the body gone, hanging by its origin or
// by its own locator, the three ways of steering) and the draw-time snap of
// its skeleton onto the hitch.
#include "game/characters/Trailer.h"

#include "davade/qocore/qoseams.h"
#include "davade/qomath/qomtx.h"
#include "game/characters/CharDeaths.h"
#include "game/characters/CharModels.h"
#include "game/characters/TrailerSeams.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/characters/tests/charmodel_fixture.h"
#include "game/characters/tests/tickkit.h"
#include "game/flow/gameflow.h"
#include "game/maths/gamemaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// The fixture's full model lists locators 3 and 5 and no others, so 4 lies within the kept range
// yet is absent from the model. One refusal case depends on that gap.
constexpr int32_t kTrHitch = 3;  // the hitch locator on the body's model
constexpr int32_t kTrOwn = 5;    // the trailer's own hitch locator

// Overwrites the whole matrix, so any turn it held is lost. The position goes into row 3, where
// TrPoint reads it back.
void TrSetPoint(QoMtx* m, float x, float y, float z) {
    QoMtxSetIdentity(m);
    m->m[3][0] = x;
    m->m[3][1] = y;
    m->m[3][2] = z;
}

QoVec TrPoint(const QoMtx& m) { return {m.m[3][0], m.m[3][1], m.m[3][2]}; }

class TrailerTest : public ::testing::Test {
public:
    // Several tests call this again by hand between cases, with no TearDown in between, so it has
    // to put back what a case may change: the frame time, the pad, the characters and their links.
    // The three pointers are assigned anew here, so a copy taken before the call should not be
    // used after it.
    void SetUp() override {
        TrailerSeamsResetForTests();
        QoSeamsResetForTests();
        GameFrameTime = TickKit::kDt;
        pad = PadInput{};
        // Four slots are renewed although three characters are made here, because the uncoupling
        // test places a fourth one in slot 3.
        for (int32_t i = 0; i < 4; ++i)
            kit.Fresh(i);
        // The numbers after the slot are x and z: the body stands at the origin and the trailer
        // five units behind it, at z = -5.
        body = kit.Creature(0, 0.0f, 0.0f);
        trailer = kit.Creature(1, 0.0f, -5.0f);
        third = kit.Creature(2, 5.0f, 5.0f);
        // A cleared link means no role, no partner and both link locators at -1. Each character
        // also gets the model that has the hitch, so a case that wants a failed lookup must swap
        // in the bare model itself.
        for (GameObject* c : {body, trailer, third}) {
            Link_Clear(c);
            c->model = &model;
        }
        // The hitch sits one unit behind the body.
        TrSetPoint(&body->locators[kTrHitch], 0.0f, 0.0f, -1.0f);
        trailer->input = &pad;
    }
    // The frame time is a global that outlives the test, and one test raises it to a whole second,
    // so it is set back for whatever runs next.
    void TearDown() override {
        TrailerSeamsResetForTests();
        CharDeathsResetForTests();
        GameFrameTime = 1.0f / 60.0f;
    }

    TickKit kit;
    // The two models below hold pointers into these definitions, so the definitions must live as
    // long as the test object does. The bare one lists no locators, which makes a hitch lookup on
    // it fail.
    CharModelFixtureDef def{true, {kTrHitch, kTrOwn}};
    CharModelFixtureDef bare{true, {}};
    CharModel model = {0, 0, 0, &def.def};
    CharModel bareModel = {0, 0, 0, &bare.def};
    PadInput pad = {};
    GameObject* body = nullptr;
    GameObject* trailer = nullptr;
    GameObject* third = nullptr;
};

// Each case sets up one obstacle, tries to couple and expects the roles and partners of body and
// trailer to be just what they were before the attempt.
TEST_F(TrailerTest, CouplingIsRefusedForMissingLinkedOrUnknownPartners) {
    struct Case {
        const char* what;
        std::function<void(TrailerTest&)> set;
        // The partners are named by pointer to member, not by address, because SetUp and the
        // case's own step assign the fixture's pointers after the table is built. The value is
        // read at the moment of the call.
        GameObject* TrailerTest::*first;
        GameObject* TrailerTest::*second;
        int32_t hitch;
    };
    GameObject* TrailerTest::*const b = &TrailerTest::body;
    GameObject* TrailerTest::*const t = &TrailerTest::trailer;
    GameObject* TrailerTest::*const none = &TrailerTest::third;  // set to null below
    // Three rows first make a valid coupling with the third character, so the tested attempt meets
    // somebody who already has a role. The last three fail on the locator: 4 is not on the model,
    // 60 is past the 50 kept, and -1 names none.
    const Case cases[] = {
        {"no body", [](TrailerTest& f) { f.third = nullptr; }, none, t, kTrHitch},
        {"no trailer", [](TrailerTest& f) { f.third = nullptr; }, b, none, kTrHitch},
        {"the same character", [](TrailerTest&) {}, b, b, kTrHitch},
        {"the body tows already",
         [](TrailerTest& f) { Link_Couple(f.body, f.third, kTrHitch, -1); }, b, t, kTrHitch},
        {"the trailer is towed already",
         [](TrailerTest& f) { Link_Couple(f.third, f.trailer, kTrHitch, -1); }, b, t, kTrHitch},
        {"the trailer tows", [](TrailerTest& f) { Link_Couple(f.trailer, f.third, kTrHitch, -1); },
         b, t, kTrHitch},
        {"the body's model lacks the hitch", [](TrailerTest& f) { f.body->model = &f.bareModel; },
         b, t, kTrHitch},
        {"no such locator on the model", [](TrailerTest&) {}, b, t, 4},
        {"a locator beyond the kept 50", [](TrailerTest&) {}, b, t, 60},
        {"no locator", [](TrailerTest&) {}, b, t, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SetUp();
        k.set(*this);
        // Taken after the case's step and before the attempt. In "the body tows already" the
        // body's role is already that of a towing body and its partner is the third character, and
        // both must survive the refusal.
        const int32_t bodyRole = body->linkRole, trailerRole = trailer->linkRole;
        GameObject* const bodyPartner = body->padSource;
        GameObject* const trailerPartner = trailer->padSource;
        Link_Couple(this->*k.first, this->*k.second, k.hitch, -1);
        EXPECT_EQ(body->linkRole, bodyRole);
        EXPECT_EQ(trailer->linkRole, trailerRole);
        EXPECT_EQ(body->padSource, bodyPartner);
        EXPECT_EQ(trailer->padSource, trailerPartner);
    }
}

// The role and the partner are stored on both sides, but the locators live on the trailer alone:
// linkLocator is the hitch on the body's model and linkLocator2 the trailer's own, or -1 when it
// hangs by its origin.
TEST_F(TrailerTest, CouplingLinksBothWaysAndKeepsTheOwnLocatorsOffset) {
    struct Case {
        const char* what;
        int32_t own;
        uint32_t fightWord;
        int32_t locator2;
        QoVec offset;
        uint8_t riderByte;
    };
    // The trailer's centre (1, 0.5, -6) against the hitch (0, 0, -1).
    const Case cases[] = {
        {"hangs by its origin", -1, 0, -1, {0, 0, 0}, 0x8},
        {"bit 0x8000: no own locator", kTrOwn | 0x8000, 0, -1, {0, 0, 0}, 0x8},
        {"an own locator beyond the kept 50", 70, 0, -1, {0, 0, 0}, 0x8},
        {"hangs by its own locator", kTrOwn, 0, kTrOwn, {1, 0, -5}, 0x8},
        {"a body that does not let it steer", -1, 1u << 14, -1, {0, 0, 0}, 0x9},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SetUp();
        trailer->centre = {1.0f, 0.5f, -6.0f};
        // Bit 0x8 is set beforehand to show that coupling leaves it alone. With bit 14 in the
        // body's fightWord, coupling adds bit 0x1, which gives 0x8 | 0x1 = 0x9.
        trailer->riderByte = 0x8;
        body->fightWord = k.fightWord;
        Link_Couple(body, trailer, kTrHitch, k.own);
        EXPECT_EQ(body->linkRole, kLinkRoleBody);
        EXPECT_EQ(body->padSource, trailer);
        EXPECT_EQ(body->linkLocator, -1);
        EXPECT_EQ(trailer->linkRole, kLinkRoleTrailer);
        EXPECT_EQ(trailer->padSource, body);
        EXPECT_EQ(trailer->linkLocator, kTrHitch);
        EXPECT_EQ(trailer->linkLocator2, k.locator2);
        EXPECT_FLOAT_EQ(trailer->linkOffset.x, k.offset.x);
        EXPECT_FLOAT_EQ(trailer->linkOffset.y, k.offset.y);
        EXPECT_FLOAT_EQ(trailer->linkOffset.z, k.offset.z);
        EXPECT_EQ(trailer->riderByte, k.riderByte);
    }
}

// Uncoupling checks the roles by argument position and then that each is the other's partner. If
// either check fails, both couplings stay whole.
TEST_F(TrailerTest, UncouplingNeedsTheBodyFirstAndTheTwoLinkedToEachOther) {
    Link_Couple(body, trailer, kTrHitch, kTrOwn);
    Link_Uncouple(trailer, body);  // the roles swapped
    EXPECT_EQ(body->linkRole, kLinkRoleBody);
    EXPECT_EQ(trailer->linkRole, kLinkRoleTrailer);

    // A body and a trailer of two other couplings are not parted.
    GameObject* other = kit.Creature(3, 9.0f, 9.0f);
    // The fourth character is not covered by SetUp, so its link and model have to be prepared here
    // before it can be coupled.
    Link_Clear(other);
    other->model = &model;
    Link_Couple(third, other, kTrHitch, -1);
    // Both arguments have the right role here, a body and a trailer, so a check of roles alone
    // would let this through. The partner pointers are what tell the two couplings apart.
    Link_Uncouple(body, other);
    EXPECT_EQ(body->padSource, trailer);
    EXPECT_EQ(other->padSource, third);

    Link_Uncouple(body, trailer);
    for (GameObject* c : {body, trailer}) {
        EXPECT_EQ(c->linkRole, kLinkRoleNone);
        EXPECT_EQ(c->padSource, nullptr);
        EXPECT_EQ(c->linkLocator, -1);
        EXPECT_EQ(c->linkLocator2, -1);
    }
    // The return value says whether the call took over the character's frame. Zero leaves a
    // character without the trailer role to its ordinary update.
    EXPECT_EQ(Trailer_Follow(trailer), 0) << "no longer a trailer";
}

// Starting from 0xFF, the result 0xF8 shows that clearing removes the three lowest bits and keeps
// the upper five, which do not belong to the link.
TEST_F(TrailerTest, ClearingALinkKeepsTheOtherRiderBits) {
    Link_Couple(body, trailer, kTrHitch, kTrOwn);
    trailer->riderByte = 0xFF;
    Link_Clear(trailer);
    EXPECT_EQ(trailer->riderByte, 0xF8);
    EXPECT_EQ(trailer->linkRole, kLinkRoleNone);
    EXPECT_EQ(trailer->padSource, nullptr);
    EXPECT_EQ(trailer->linkLocator, -1);
    EXPECT_EQ(trailer->linkLocator2, -1);
    EXPECT_EQ(trailer->linkOffset.z, 0.0f);
}

// When the body is no longer active, following kills the trailer instead of placing it. The
// trailer starts at z = -5 and the hitch is at z = -1, so a placement would show in its position.
TEST_F(TrailerTest, ATrailerWhoseBodyLeftTheLevelDiesOnce) {
    Link_Couple(body, trailer, kTrHitch, -1);
    body->charFlags &= ~kCharFlagActive;
    const QoVec before = trailer->pos;
    EXPECT_EQ(Trailer_Follow(trailer), 1) << "it takes the frame all the same";
    EXPECT_NE(trailer->deadKind, 0);
    EXPECT_EQ(trailer->pos.z, before.z) << "and is not placed";
    EXPECT_EQ(QoSeamCalls("Char_FrameHooks"), 0);
    // The marker 7 stands in for the kind left by the first death. The trailer is followed again
    // while already dead, and the field must not be written a second time.
    trailer->deadKind = 7;  // a second death would overwrite this
    Trailer_Follow(trailer);
    EXPECT_EQ(trailer->deadKind, 7);
}

// Hanging by the origin puts the trailer's position straight on the hitch and gives it an override
// matrix. The values set beforehand are chosen to differ from the expected ones, so that a field
// that is not copied or cleared shows up.
TEST_F(TrailerTest, ATrailerHangingByItsOriginTakesTheHitchTurnedHalfway) {
    Link_Couple(body, trailer, kTrHitch, -1);
    body->fightWord = 0;
    body->onGround = 3;
    body->prevOnGround = 1;
    body->groundY = -0.5f;
    body->inactive = 1;
    trailer->heading2 = 0;
    trailer->modeFlags = kModeFlagNeutral;
    trailer->vel = {1.0f, 2.0f, 3.0f};
    trailer->wantedVel = {4.0f, 5.0f, 6.0f};
    trailer->groundBody = 6;
    // Steering is switched off so that the placement is tested alone and no stick or aim changes
    // the yaw.
    trailer->riderByte |= kRiderTrailerNoSteer;
    const QoVec before = trailer->pos;

    EXPECT_EQ(Trailer_Follow(trailer), 1);
    EXPECT_EQ(trailer->pos.x, 0.0f);
    EXPECT_EQ(trailer->pos.z, -1.0f);
    EXPECT_EQ(trailer->prevPos.z, before.z);
    // The drawn orientation comes from overrideMtx in this mode. Turning the identity by half a
    // turn about y negates the x and z axes and keeps y, hence -1, 1, -1 on the diagonal.
    EXPECT_EQ(trailer->matrixMode, 5);
    // The hitch's identity turned by half a turn about y, at the hitch.
    const QoMtx& m = trailer->overrideMtx;
    EXPECT_NEAR(m.m[0][0], -1.0f, 1e-5f);
    EXPECT_NEAR(m.m[1][1], 1.0f, 1e-5f);
    EXPECT_NEAR(m.m[2][2], -1.0f, 1e-5f);
    EXPECT_EQ(TrPoint(m).z, -1.0f);
    // The body's ground, and still for the movement passes.
    EXPECT_EQ(trailer->onGround, 3);
    EXPECT_EQ(trailer->prevOnGround, 1);
    EXPECT_EQ(trailer->groundY, -0.5f);
    EXPECT_EQ(trailer->prevGroundY, -0.5f);
    EXPECT_EQ(trailer->breakUp, kTrailerBreakUpBodyInactive);
    // The comparison is for the whole word, so the neutral bit set above must be gone as well as
    // the link-driven bit added.
    EXPECT_EQ(trailer->modeFlags, kModeFlagLinkDriven);
    EXPECT_EQ(trailer->vel.z, 0.0f);
    EXPECT_EQ(trailer->wantedVel.x, 0.0f);
    EXPECT_EQ(trailer->wantedVel.y, 0.0f);
    EXPECT_EQ(trailer->wantedVel.z, 0.0f);
    EXPECT_EQ(trailer->groundBody, -1);
    // Following runs the frame hooks and the pose step itself, once each, which the dead-body case
    // above skips.
    EXPECT_EQ(QoSeamCalls("Char_FrameHooks"), 1);
    EXPECT_EQ(QoSeamCalls("Char_PoseStep"), 1);
}

// The trailer is placed so that its own locator meets the hitch, and its yaw comes from the line
// between the two. All three yaw fields take that value unless the yaw is held.
TEST_F(TrailerTest, ATrailerHangingByItsOwnLocatorPutsItOnTheHitchAndFacesIt) {
    // Its own locator two units ahead of its position.
    TrSetPoint(&trailer->locators[kTrOwn], 0.0f, 0.0f, -3.0f);
    TrSetPoint(&body->locators[kTrHitch], 3.0f, 0.0f, 1.0f);
    Link_Couple(body, trailer, kTrHitch, kTrOwn);
    trailer->riderByte |= kRiderTrailerNoSteer;
    Trailer_Follow(trailer);
    // Along (3, 0, 8) from where the locator's reach started.
    const float n = std::sqrt(73.0f);
    EXPECT_NEAR(trailer->pos.x, 3.0f - 2.0f * 3.0f / n, 1e-5f);
    EXPECT_NEAR(trailer->pos.z, 1.0f - 2.0f * 8.0f / n, 1e-5f);
    // A full turn is 65536 units and yaw 0 points along +z, so x comes first in atan2. Here
    // atan2(3, 8) is 0.3588 radians, or 3742 units; the checks allow 1 for rounding.
    const int32_t yaw = int32_t(std::lround(std::atan2(3.0, 8.0) * 65536.0 / (2.0 * M_PI)));
    EXPECT_NEAR(trailer->heading, yaw, 1);
    EXPECT_EQ(trailer->heading2, trailer->heading);
    EXPECT_EQ(trailer->targetHeading, trailer->heading);

    // A held yaw is left alone.
    SetUp();
    TrSetPoint(&trailer->locators[kTrOwn], 0.0f, 0.0f, -3.0f);
    TrSetPoint(&body->locators[kTrHitch], 3.0f, 0.0f, 1.0f);
    Link_Couple(body, trailer, kTrHitch, kTrOwn);
    trailer->riderByte |= kRiderTrailerNoSteer;
    // The lock covers targetHeading, not heading: the trailer still turns to face the hitch while
    // the wanted yaw keeps 0x1234, which is 4660 and so differs from the 3742 it would get.
    trailer->modeFlags = kModeFlagHeadingLocked;
    trailer->targetHeading = 0x1234;
    Trailer_Follow(trailer);
    EXPECT_NEAR(trailer->heading, yaw, 1);
    EXPECT_EQ(trailer->targetHeading, 0x1234);
}

// Position, own locator and hitch coincide, so the line between them has no length and no
// direction. The old yaw, an eighth of a turn, must be kept and no division by zero may reach the
// position.
TEST_F(TrailerTest, ALocatorAlreadyOnTheHitchKeepsItsFacing) {
    TrSetPoint(&trailer->locators[kTrOwn], 0.0f, 0.0f, -1.0f);
    trailer->pos = {0.0f, 0.0f, -1.0f};
    Link_Couple(body, trailer, kTrHitch, kTrOwn);
    trailer->riderByte |= kRiderTrailerNoSteer;
    trailer->heading = trailer->heading2 = 0x2000;
    Trailer_Follow(trailer);
    EXPECT_EQ(trailer->pos.z, -1.0f);
    EXPECT_FALSE(std::isnan(trailer->pos.x));
    EXPECT_EQ(trailer->heading, 0x2000);
}

// The steer value moves towards the stick's side by at most 3 a second, and the trailer then turns
// by the new steer value at up to a quarter turn a second. The stick is measured relative to the
// body's targetHeading.
TEST_F(TrailerTest, APlayersTrailerSteersByItsStickAgainstTheBodysFacing) {
    struct Case {
        const char* what;
        float stickMag;
        uint16_t stickAngle;
        float steerBefore;
        uint32_t modeFlags;
        float steer;  // after one frame
        int32_t turned;
        uint16_t bodyYaw = 0;
        bool bodyPad = false;  // the stick is the body's pad (its riderByte 0x2)
    };
    const float step = 3.0f * TickKit::kDt;
    // At full steer s, a frame turns by s x 0.25 x 65536 x dt.
    const Case cases[] = {
        {"stick a quarter turn right", 1.0f, 0x4000, 0.0f, 0, step,
         QoFtoI(step * 0.25f * 65536.0f * TickKit::kDt)},
        {"stick a quarter turn left", 1.0f, 0xC000, 0.0f, 0, -step,
         QoFtoI(-step * 0.25f * 65536.0f * TickKit::kDt)},
        {"stick released: the wheel centres", 0.0f, 0x4000, 0.5f, 0, 0.5f - step, 0},
        {"yaw held", 1.0f, 0x4000, 0.0f, kModeFlagHeadingLocked, step, 0},
        {"the stick along the body's facing", 1.0f, 0x4000, 0.0f, 0, 0.0f, 0, 0x4000},
        {"the body's pad", 1.0f, 0x4000, 0.0f, 0, step,
         QoFtoI(step * 0.25f * 65536.0f * TickKit::kDt), 0, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SetUp();
        Link_Couple(body, trailer, kTrHitch, -1);
        body->targetHeading = k.bodyYaw;
        // The trailer's own pad is taken away, so the expected turn can come from the body's pad
        // alone. The flag that asks for this sits on the body, not on the trailer.
        if (k.bodyPad) {
            trailer->input = nullptr;
            body->input = &pad;
            body->riderByte |= kRiderUsesBodyPad;
        }
        // This flag selects steering by stick. Without it the trailer is steered as in the AI test
        // below.
        trailer->charFlags |= kCharFlagPlayerControlled;
        trailer->modeFlags = k.modeFlags;
        trailer->steer = k.steerBefore;
        pad.stickMag = k.stickMag;
        pad.stickAngle = k.stickAngle;
        Trailer_Follow(trailer);
        EXPECT_NEAR(trailer->steer, k.steer, 1e-5f);
        EXPECT_TRUE(trailer->followFlags & kCharFollowStickValid);
        // The signed difference from 0 lets a left turn compare as a negative number, where the
        // plain 16-bit yaw would have wrapped to just below 65536.
        EXPECT_EQ(AngleDiff16(0, trailer->heading), k.turned);
        EXPECT_EQ(trailer->targetHeading, trailer->heading);
    }
}

// Without the player flag the yaw comes from an aim, from the body or from nowhere. The start at
// 0x500 differs from each target, so "yaw 0" and "its yaw stays" cannot be mistaken for one
// another.
TEST_F(TrailerTest, AnAITrailerAimsWithinHalfItsArcOrFollowsTheBody) {
    struct Case {
        const char* what;
        bool aims;
        bool aimPoint;
        int32_t own;
        int32_t heading;  // from 0x500, after one frame of a whole second
    };
    // The aim point is due +x, a yaw of 0x4000. The arc of 0x2000 allows half of it to either
    // side, so the turn from 0x500 stops at 0x500 + 0x1000 = 0x1500. Taking the body's yaw has no
    // such limit: 0x3000 is reached in full.
    const Case cases[] = {
        {"aims at a point a quarter turn right, within 0x1000", true, true, -1, 0x1500},
        {"aims without an aim point: yaw 0", true, false, -1, 0},
        {"no aim, hanging by its own locator: the body's yaw", false, false, kTrOwn, 0x3000},
        {"no aim, hanging by its origin: its yaw stays", false, false, -1, 0x500},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SetUp();
        GameFrameTime = 1.0f;  // the seek and the ease reach their targets
        TrailerSeams_Record.aims = k.aims;
        TrailerSeams_Record.aimArc = 0x2000;
        // The point shares the trailer's z, so its bearing is exactly a quarter turn. The pad
        // keeps a pointer to this local, which is good until the end of the pass; the next SetUp
        // clears it.
        const QoVec aimAt = {100.0f, 0.0f, trailer->pos.z};
        pad.facePoint = k.aimPoint ? &aimAt : nullptr;
        TrSetPoint(&trailer->locators[kTrOwn], 0.0f, 0.0f, -5.0f);  // at its position
        body->targetHeading = 0x3000;
        Link_Couple(body, trailer, kTrHitch, k.own);
        trailer->heading = trailer->heading2 = trailer->targetHeading = 0x500;
        Trailer_Follow(trailer);
        EXPECT_EQ(trailer->heading, k.heading);
        EXPECT_EQ(trailer->heading2, k.heading);
        EXPECT_EQ(trailer->targetHeading, k.heading);
    }
}

// The snap works out one translation and adds it to the world matrix and to each kept locator, so
// the skeleton moves as a rigid whole.
TEST_F(TrailerTest, TheSnapMovesTheDrawnMatrixAndAll50LocatorsOntoTheHitch) {
    // Each locator gets its own x, so one that is skipped or moved twice would be noticed by its
    // index.
    for (int32_t i = 0; i < kGameObjectLocators; ++i)
        TrSetPoint(&trailer->locators[i], float(i), 1.0f, 2.0f);
    TrSetPoint(&trailer->world, 4.0f, 1.0f, 6.0f);
    Link_Couple(body, trailer, kTrHitch, -1);
    Trailer_SnapToHitch(trailer, body);
    EXPECT_EQ(TrPoint(trailer->world).x, 0.0f);
    EXPECT_EQ(TrPoint(trailer->world).y, 0.0f);
    EXPECT_EQ(TrPoint(trailer->world).z, -1.0f);
    // The shift is hitch minus world, (0, 0, -1) - (4, 1, 6) = (-4, -1, -7). Locator 5, for
    // example, goes from x = 5 to 1 and from z = 2 to -5.
    for (int32_t i = 0; i < kGameObjectLocators; ++i) {
        EXPECT_EQ(TrPoint(trailer->locators[i]).x, float(i) - 4.0f);
        EXPECT_EQ(TrPoint(trailer->locators[i]).z, 2.0f - 7.0f);
    }

    // Hanging by its own locator (two units ahead of its position): the
    // translation goes where that locator lands on the hitch.
    SetUp();
    trailer->pos = {0.0f, 0.0f, -5.0f};
    TrSetPoint(&trailer->world, 0.0f, 0.0f, -5.0f);
    TrSetPoint(&trailer->locators[kTrOwn], 0.0f, 0.0f, -3.0f);
    Link_Couple(body, trailer, kTrHitch, kTrOwn);
    Trailer_SnapToHitch(trailer, body);
    // The own locator at z = -3 needs +2 to reach the hitch at z = -1, and the same +2 takes the
    // world matrix from -5 to -3. The matrix itself therefore does not end on the hitch.
    EXPECT_EQ(TrPoint(trailer->world).z, -3.0f);
    EXPECT_EQ(TrPoint(trailer->locators[kTrOwn]).z, -1.0f) << "its own locator on the hitch";

    // A body model without the hitch leaves the skeleton alone.
    body->model = &bareModel;
    TrSetPoint(&trailer->world, 7.0f, 7.0f, 7.0f);
    Trailer_SnapToHitch(trailer, body);
    Trailer_SnapToHitch(trailer, nullptr);
    EXPECT_EQ(TrPoint(trailer->world).x, 7.0f);
}

}  // namespace
