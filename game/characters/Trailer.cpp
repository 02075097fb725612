/*
 * Places a towed vehicle on its hitch each frame and turns it there, in place of a drive of its
 * own. Link_Couple joins two unlinked characters by pointing padSource of each at the other, and
 * Trailer_Follow then copies the body's ground state, places the trailer, steers it and zeroes its
 * velocity. Placement comes before steering because hanging by an own locator resets the facing
 * that steering starts from. Trailer_SnapToHitch works on the world and locator matrices only,
 * leaving the position and facings alone.
 */
#include "game/characters/Trailer.h"

#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qovec.h"
#include "game/characters/CharDeaths.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/TrailerSeams.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/gameflow.h"
#include "game/maths/controlyaw.h"
#include "game/maths/gamemaths.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr uint32_t kTrailerFightNoSteer = 1u << 14;  // the body's fight word
constexpr uint8_t kTrailerRiderLinkBits = 0x7;       // the link's riderByte bits
constexpr uint32_t kTrailerStatusMoved = 0x100000;   // statusFlags
constexpr uint32_t kTrailerStatusDriven = 0x10000;   // statusFlags
constexpr int32_t kTrailerMatrixHitch = 5;           // matrixMode: the matrix comes from the hitch
constexpr int32_t kTrailerHalfTurn = 0x8000;
// Of 65536 units to a full turn this is about 15 degrees.
constexpr int32_t kTrailerSteerSpan = 2730;  // the facing error that gives full steer
constexpr float kTrailerSteerTurn = 0.25f;   // turns a second at full steer
constexpr float kTrailerSteerRate = 3.0f;    // steer travel a second
constexpr int32_t kTrailerSeekRate = 0x6000;
constexpr float kTrailerFaceRate = 10.0f;

bool TrailerKeptLocator(int32_t locator) { return locator >= 0 && locator < kGameObjectLocators; }

bool TrailerYawHeld(const GameObject* ch) { return (ch->modeFlags & kModeFlagHeadingLocked) != 0; }

// A locked heading drops the request, so callers need no test of their own.
void TrailerSetYaw(GameObject* ch, int32_t yaw) {
    if (!TrailerYawHeld(ch))
        ch->targetHeading = uint16_t(yaw);
}

// The point where the trailer's own locator lands on the hitch h along the
// line from its position to h; out gets that line's unit direction. The
// locator's ground-plane offset from the position is measured afresh.
QoVec TrailerHangPoint(const GameObject* trailer, const QoVec& h, QoVec* dirOut) {
    const QoVec q = leap::LocatorPoint(trailer, trailer->linkLocator2);
    const QoVec o = {q.x - trailer->pos.x, 0.0f, q.z - trailer->pos.z};
    // Only the ground-plane length counts as reach, while the direction below is a full 3D one.
    // With the position at z 0, its locator at z 2 and the hitch at z 12, the direction is +z and
    // the result is z 10, which puts the locator at 12 once the trailer faces that way.
    const float reach = QoVecXZMag(&o);
    const QoVec line = {h.x - (trailer->pos.x - o.x), h.y - (trailer->pos.y - o.y),
                        h.z - (trailer->pos.z - o.z)};
    QoVec dir;
    QoVecNorm(&dir, &line);
    if (dirOut)
        *dirOut = dir;
    return {h.x - reach * dir.x, h.y - reach * dir.y, h.z - reach * dir.z};
}

// Step 5: the trailer is put on the hitch.
void TrailerPlace(GameObject* trailer, const GameObject* body) {
    const QoVec h = leap::LocatorPoint(body, trailer->linkLocator);
    // Hanging by the origin needs no line to the hitch: the trailer stands on the point, takes the
    // hitch's matrix and keeps its heading for the steering step. The caller has checked that the
    // body has linkLocator, which indexes the body's array here.
    if (!TrailerKeptLocator(trailer->linkLocator2)) {
        Char_SetPosition(trailer, &h);
        trailer->matrixMode = kTrailerMatrixHitch;
        trailer->overrideMtx = body->locators[trailer->linkLocator];
        QoMtxPreRotateY(&trailer->overrideMtx, trailer->heading2 + kTrailerHalfTurn);
        return;
    }
    QoVec dir;
    const QoVec at = TrailerHangPoint(trailer, h, &dir);
    Char_SetPosition(trailer, &at);
    // A trailer whose locator sits on the hitch already has no line to face
    // along: it keeps its facing.
    if (dir.x == 0.0f && dir.z == 0.0f)
        return;
    const uint16_t yaw = YawOfDirection(dir.x, dir.z);
    // Both facings jump to the line at once, with no easing, so the shown trailer points at the
    // hitch from the same frame. Steering then works from this yaw.
    trailer->heading2 = trailer->heading = yaw;
    TrailerSetYaw(trailer, yaw);
}

// Step 7: a player's trailer steers by its stick against the body's facing.
void TrailerSteerByStick(GameObject* trailer, const GameObject* body, const PadInput* pad) {
    const bool released = !pad || pad->stickMag == 0.0f;
    // The stick's yaw is taken relative to the body's asked-for facing. A released stick uses the
    // trailer's own heading, so the error is 0 and with it the turn, while steer runs back to 0.
    const int32_t s =
        released ? trailer->heading : uint16_t(trailer->stickHeading - body->targetHeading);
    const int32_t e = AngleDiff16(trailer->heading, s);
    const float d = std::clamp(float(e) / float(kTrailerSteerSpan), -1.0f, 1.0f);
    float r = kTrailerSteerTurn;
    if (std::abs(e) < kTrailerSteerSpan)
        r *= float(std::abs(e)) / float(kTrailerSteerSpan);
    // The error counts twice, in the steer wanted and in the rate. An error of 1365, half the
    // span, wants steer 0.5 at 0.125 turns a second, so the settled turn is 0.0625 turns a second
    // against 0.25 at full steer.
    trailer->steer = SeekValue(trailer->steer, d, kTrailerSteerRate * GameFrameTime);
    TrailerSetYaw(trailer,
                  trailer->targetHeading + QoFtoI(trailer->steer * r * 65536.0f * GameFrameTime));
}

// Step 7: an AI trailer of an aiming type turns toward its pad's aim point,
// as seen from the type's aim locator, by at most half the aim arc either
// way from its moving facing.
void TrailerSteerByAim(GameObject* trailer, const PadInput* pad, int32_t locator, uint16_t arc) {
    if (!pad || !pad->facePoint) {
        TrailerSetYaw(trailer, 0);
        return;
    }
    const QoVec from =
        TrailerKeptLocator(locator) ? leap::LocatorPoint(trailer, locator) : trailer->pos;
    const QoVec& p = *pad->facePoint;
    const int32_t want = YawOfDirection(p.x - from.x, p.z - from.z);
    const int32_t half = arc / 2;
    // With an arc of 0x2000 and a point 0x3000 away, the turn asked for is 0x1000. An arc of 0
    // asks for the present heading.
    const int32_t turn = std::clamp(AngleDiff16(trailer->heading, want), -half, half);
    TrailerSetYaw(trailer, trailer->heading + turn);
}

// The stick yaw is stored first because TrailerSteerByStick reads it. The first matching source
// sets the target; a trailer hanging by its origin, with no player and no aim, keeps the target it
// had.
void TrailerSteer(GameObject* trailer, const GameObject* body, const PadInput* pad) {
    trailer->stickHeading = uint16_t(ControlAngleToWorldYaw(trailer, pad));
    trailer->followFlags |= kCharFollowStickValid;
    int32_t aimLocator = -1;
    uint16_t aimArc = 0;
    if (trailer->charFlags & kCharFlagPlayerControlled)
        TrailerSteerByStick(trailer, body, pad);
    else if (CharType_AimInfo(trailer->type, &aimLocator, &aimArc))
        TrailerSteerByAim(trailer, pad, aimLocator, aimArc);
    else if (TrailerKeptLocator(trailer->linkLocator2))
        TrailerSetYaw(trailer, body->targetHeading);
    trailer->heading =
        uint16_t(AngleSeek16(trailer->heading, trailer->targetHeading, kTrailerSeekRate, nullptr));
    trailer->heading2 =
        uint16_t(AngleLerp16(trailer->heading2, trailer->heading, kTrailerFaceRate));
    // The target is pulled back to the heading actually reached, so an unfinished turn does not
    // pile up in the next frame, where the stick steering adds to targetHeading.
    TrailerSetYaw(trailer, trailer->heading);
}

}  // namespace

void Link_Clear(GameObject* character) {
    if (!character)
        return;
    character->linkRole = kLinkRoleNone;
    character->padSource = nullptr;
    character->linkLocator = character->linkLocator2 = -1;
    character->linkOffset = QoVec{0.0f, 0.0f, 0.0f};
    character->riderByte &= uint8_t(~kTrailerRiderLinkBits);
}

void Link_Couple(GameObject* body, GameObject* trailer, int32_t hitchLocator, int32_t ownLocator) {
    if (!body || !trailer || body == trailer || body->linkRole != kLinkRoleNone ||
        trailer->linkRole != kLinkRoleNone || !leap::HasLocator(body, hitchLocator))
        return;
    body->linkRole = kLinkRoleBody;
    body->padSource = trailer;
    body->linkLocator = -1;
    trailer->linkRole = kLinkRoleTrailer;
    trailer->padSource = body;
    trailer->linkLocator = hitchLocator;
    // The body's no-steer bit is copied once, at coupling; later changes of the fight word do not
    // reach the trailer.
    trailer->riderByte =
        uint8_t((trailer->riderByte & ~kRiderTrailerNoSteer) |
                ((body->fightWord & kTrailerFightNoSteer) ? kRiderTrailerNoSteer : 0));
    trailer->linkOffset = QoVec{0.0f, 0.0f, 0.0f};
    // Set before the test below, so a refused own locator leaves a valid coupling by the origin.
    // An argument of -1 also has bit 0x8000 set and so means none.
    trailer->linkLocator2 = -1;
    if ((ownLocator & kLinkNoOwnLocator) || !TrailerKeptLocator(ownLocator))
        return;
    trailer->linkLocator2 = ownLocator;
    const QoVec h = leap::LocatorPoint(body, hitchLocator);
    QoVecXZDistSqr(&trailer->centre, &h, &trailer->linkOffset);
}

void Link_Uncouple(GameObject* body, GameObject* trailer) {
    if (!body || !trailer || body->linkRole != kLinkRoleBody ||
        trailer->linkRole != kLinkRoleTrailer || body->padSource != trailer ||
        trailer->padSource != body)
        return;
    // Unlike Link_Clear, this leaves riderByte and linkOffset as they are.
    for (GameObject* ch : {body, trailer}) {
        ch->linkRole = kLinkRoleNone;
        ch->padSource = nullptr;
        ch->linkLocator = ch->linkLocator2 = -1;
    }
}

int32_t Trailer_Follow(GameObject* trailer) {
    if (!trailer || trailer->linkRole != kLinkRoleTrailer || !trailer->padSource ||
        !TrailerKeptLocator(trailer->linkLocator))
        return 0;
    GameObject* body = trailer->padSource;
    // 1. The pad.
    const PadInput* pad = (body->riderByte & kRiderUsesBodyPad) ? body->input : trailer->input;
    // 2, 3. The body's presence.
    if (!(body->charFlags & kCharFlagActive)) {
        // The deadKind test keeps the death from being started again on each frame the body stays
        // away. The frame still counts as taken.
        if (trailer->deadKind == 0)
            Char_Die(trailer, 4, nullptr, 0, 1, 0.0f, 0);
        return 1;
    }
    if (body->inactive)
        trailer->breakUp = kTrailerBreakUpBodyInactive;
    // 4. The body's ground.
    trailer->prevPos = trailer->pos;
    // The old position, centre and shown facing are saved before TrailerPlace overwrites them, so
    // they describe the frame's start.
    trailer->prevCentre = trailer->centre;
    trailer->onGround = body->onGround;
    trailer->prevOnGround = body->prevOnGround;
    trailer->prevHeading = trailer->heading2;
    trailer->groundY = trailer->prevGroundY = body->groundY;
    Char_FrameHooks(trailer);
    // 5, 6.
    if (leap::HasLocator(body, trailer->linkLocator))
        TrailerPlace(trailer, body);
    trailer->statusFlags &= ~kTrailerStatusMoved;
    // 7.
    if (!(trailer->riderByte & kRiderTrailerNoSteer))
        TrailerSteer(trailer, body, pad);
    // 8. It stands still for the movement passes.
    trailer->modeFlags = (trailer->modeFlags | kModeFlagLinkDriven) & ~uint32_t(kModeFlagNeutral);
    trailer->statusFlags &= ~kTrailerStatusDriven;
    trailer->groundBody = -1;
    // The hitch has already moved the trailer, so any velocity left here would move it a second
    // time in the movement passes.
    trailer->vel = trailer->prevVel = QoVec{0.0f, 0.0f, 0.0f};
    trailer->wantedVel = QoVec{0.0f, 0.0f, 0.0f};
    Char_PoseStep(trailer);
    Char_UpdateCentre(trailer);
    return 1;
}

void Trailer_SnapToHitch(GameObject* trailer, GameObject* body) {
    if (!trailer || !body || !leap::HasLocator(body, trailer->linkLocator))
        return;
    const QoVec h = leap::LocatorPoint(body, trailer->linkLocator);
    const QoVec to =
        TrailerKeptLocator(trailer->linkLocator2) ? TrailerHangPoint(trailer, h, nullptr) : h;
    float* t = trailer->world.m[3];
    // The shift must be worked out before the translation is overwritten, or it would come out as
    // 0 and the locators would stay behind. The locators are world matrices and do not follow the
    // world matrix by themselves.
    const QoVec delta = {to.x - t[0], to.y - t[1], to.z - t[2]};
    t[0] = to.x;
    t[1] = to.y;
    t[2] = to.z;
    for (QoMtx& m : trailer->locators)
        QoMtxAddTrans(&m, &delta);
}
