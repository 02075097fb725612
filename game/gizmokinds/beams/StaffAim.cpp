// A character with a staff takes a staff spot, plants the staff in it and
// aims the spot's beam: the player with the stick, a script through the aim
// operations. The aiming lives in the character state "LightBeam"; its
// state block holds:
//   ctxPoints[0]        the spot's marker point
//   ctxTimer            the hold timer (counted down while waiting to enter)
//   ctxDuration         the speed value
//   ctxObject           the staff spot held
//   ctxBits2            the pending word
//   ctxTargetWords[0-2] the yaw offset, the base yaw and the tilt
//   ctxAnim             "staff_idle", "staff_left" or "staff_right"
//   ctxBits             the flag word (bit 6 cleared on taking a spot)
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "game/characters/CharAirborne.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharSupport.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/GameCamera.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/beams/LightBeam.h"
#include "game/gizmos/GlowTargets.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/WareTote.h"
#include "game/gizmos/Wares.h"
#include "game/maths/controlyaw.h"
#include "game/maths/gamemaths.h"

#include <strings.h>
#include <cmath>

namespace {

constexpr float kStaffAimSteerAfter = 0.7f;
constexpr float kStaffAimTurnRate = 1.5f;
// A quarter turn to either side of the base yaw, in angles where 0x10000 is a full circle.
constexpr int32_t kStaffAimClamp = 0x4000;
// About 3 degrees. Smaller differences keep the idle animation, so it does not flicker between
// left and right near the target.
constexpr int32_t kStaffAimAnimThreshold = 0x222;
constexpr float kStaffAimBlend = 0.75f;
constexpr float kStaffAimHeight = 0.2f;
constexpr float kStaffAimReach = 0.4f;
constexpr float kStaffAimStaffLift = 0.16f;
constexpr uint32_t kStaffAimSpecial = 0x20;
constexpr uint32_t kStaffAimJump = 0x40;
constexpr uint32_t kStaffAimFlagBit6 = 0x40;
constexpr uint8_t kStaffAimItemBusy = 0x04;
constexpr uint8_t kStaffAimItemHidden = 0x08;

// The id is checked first because a character in no state has a negative contextId, which could
// equal an id that is not set.
bool StaffAim_in(const GameObject* ch) {
    return CharContextId_LightBeam >= 0 && ch->ctx.contextId == CharContextId_LightBeam;
}

// Null both outside the state and when the held object is not a light beam, so this one test
// guards the operations below.
GizmoLightBeam* StaffAim_spot(const GameObject* ch) {
    return StaffAim_in(ch) ? GizmoLightBeam_From(ch->ctx.ctxObject) : nullptr;
}

// The reference points into the state block, so assigning to it stores the angle there. At 16 bits
// the angle wraps at a full turn. The next two helpers work alike.
uint16_t& StaffAim_yawOffset(GameObject* ch) {
    return *reinterpret_cast<uint16_t*>(&ch->ctx.ctxTargetWords[0]);
}
uint16_t& StaffAim_baseYaw(GameObject* ch) {
    return *reinterpret_cast<uint16_t*>(&ch->ctx.ctxTargetWords[1]);
}
uint16_t& StaffAim_tilt(GameObject* ch) {
    return *reinterpret_cast<uint16_t*>(&ch->ctx.ctxTargetWords[2]);
}

bool StaffAim_keepFacing(const GameObject* ch) {
    return (ch->modeFlags & kModeFlagHeadingLocked) != 0;
}

// Both headings are set together, so the character does not go on turning towards an older target.
void StaffAim_face(GameObject* ch, uint16_t yaw) {
    if (!StaffAim_keepFacing(ch))
        ch->heading = ch->targetHeading = yaw;
}

// (x, y, 1) turned about y by the yaw.
QoVec StaffAim_turn(float x, float y, uint16_t yaw) {
    // With x = 0, yaw 0 gives +z and yaw 0x4000 gives +x. The horizontal part then has length 1,
    // whatever y is.
    const float s = QoSinAng(yaw), c = QoCosAng(yaw);
    return {x * c + s, y, c - x * s};
}

void StaffAim_retraceSource(GizmoLightBeam* spot) {
    // The retrace flag goes to the segment's source if it has one, else to the spot itself.
    GizmoLightBeam* src = spot->segment.source ? spot->segment.source : spot;
    src->segment.SetRetrace(true);
}

bool StaffAim_cameraBlending() {
    // The duration test makes a camera with no blend set count as settled.
    return GameCam_Main.blendDuration > 0.0f &&
           GameCam_Main.blendElapsed < GameCam_Main.blendDuration;
}

void StaffAim_blendCamera() { GameCam_BlendFromCurrent(&GameCam_Main, kStaffAimBlend, 0.0f, 1); }

// The first carried item with the staff capability.
CarriedItem* StaffAim_findStaff(GameObject* ch) {
    for (CarriedItem* r = Char_FirstCarried(ch); r; r = r->next)
        if (r->item && r->item->type && (r->item->type->flags & kLightBeamCapability))
            return r;
    return nullptr;
}

// The player has moved behind the camera's near plane by more than its radius.
bool StaffAim_outOfView(const GameObject* ch) {
    const QoVec eye = GameCam_Main.blendedEye;
    const QoVec at = GameCam_Main.blendedTarget;
    QoVec f = {at.x - eye.x, at.y - eye.y, at.z - eye.z};
    const float l = std::sqrt(f.x * f.x + f.y * f.y + f.z * f.z);
    // Eye and target in one place give no view direction to divide by, so the character counts as
    // in view.
    if (!(l > 0.0f))
        return false;
    f = {f.x / l, f.y / l, f.z / l};
    // The signed distance along the view direction, negative behind the eye; being far off to the
    // side does not count. With a radius of 0.5, a character 0.4 behind is still in view and one
    // 0.6 behind is not.
    const float side =
        (ch->pos.x - eye.x) * f.x + (ch->pos.y - eye.y) * f.y + (ch->pos.z - eye.z) * f.z;
    return side < -ch->radius;
}

// Runs while the character does not hold a spot. It either enters the state on the button press,
// which needs a staff, or on behalf of a character already waiting for the state, which needs
// neither press nor staff.
void StaffAim_offer(GameObject* ch) {
    const bool waiting = Char_IsWaitingFor(ch, CharContextId_LightBeam);
    if (!leap::Has(ch, kLightBeamStaffIdleAnim) || !ch->onGround ||
        (CharContextId_AIScriptAnimation >= 0 &&
         ch->ctx.contextId == CharContextId_AIScriptAnimation) ||
        !(Char_InHoldingState(ch) || waiting) || !Char_IsNotBusy(ch, kLightBeamInteractionKind))
        return;
    const bool pressed = (leap::Pressed(ch) & kStaffAimSpecial) != 0;
    GizmoLightBeam* spot = LightBeams_FindFreeSpot(ch);
    // Counted down before the test for a spot, so that a wait with no spot in reach also runs out.
    // Clearing the pending word goes with giving up the wait.
    if (waiting) {
        ch->ctx.ctxTimer -= GameFrameTime;
        if (ch->ctx.ctxTimer <= 0.0f) {
            leap::Leave(ch);
            ch->ctx.ctxBits2 = 0;
            return;
        }
    }
    if (!spot)
        return;
    // Set as soon as a spot is in reach, before any press.
    Character_SetInteractTarget(ch, spot, kLightBeamInteractionKind);
    CarriedItem* staff = StaffAim_findStaff(ch);
    // Nothing suitable was found among the carried items, so one with the capability is asked for.
    if (!staff)
        staff = Char_EquipBestItem(ch, uint32_t(kLightBeamCapability), 0, 0, 0, 0, 1);
    if (staff)
        staff->flags |= kStaffAimItemBusy;
    if ((staff && pressed) || waiting)
        LightBeam_AttachCharacter(ch, spot);
}

// Turns the beam, not the body: the character keeps facing the base yaw while the offset follows
// the stick. Without stick input the offset stays as it was and the idle animation plays.
void StaffAim_steer(GameObject* ch, GizmoLightBeam* spot) {
    int16_t anim = kLightBeamStaffIdleAnim;
    uint16_t& offset = StaffAim_yawOffset(ch);
    const uint16_t base = StaffAim_baseYaw(ch);
    if (leap::IsPlayer(ch) && ch->input && ch->input->stickMag > 0.0f) {
        const int32_t target = ControlAngleToWorldYaw(ch, ch->input) & 0xFFFF;
        const int32_t current = (base + offset) & 0xFFFF;
        // The cast to 16 bits takes the short way round: current 0x1000 and target 0xF000 give
        // +0x2000, which selects the left animation.
        const int16_t diff = int16_t(current - target);
        if (diff > kStaffAimAnimThreshold || diff < -kStaffAimAnimThreshold)
            anim = diff > 0 ? kLightBeamStaffLeftAnim : kLightBeamStaffRightAnim;
        const int32_t turned = AngleLerp16(current, target, kStaffAimTurnRate);
        // Measured from the base yaw, again the short way: base 0xF000 and turned 0x1000 give
        // 0x2000. A result of 0x5000 would be clamped to 0x4000, and the idle animation shows that
        // the beam goes no further.
        int32_t rel = int16_t(turned - base);
        if (rel > kStaffAimClamp || rel < -kStaffAimClamp) {
            rel = rel > 0 ? kStaffAimClamp : -kStaffAimClamp;
            anim = kLightBeamStaffIdleAnim;
        }
        offset = uint16_t(rel);
        StaffAim_face(ch, base);
        StaffAim_retraceSource(spot);
        // The y part is 0, so a beam steered by the stick is level whatever tilt is stored.
        spot->beamDirection = StaffAim_turn(0.0f, 0.0f, uint16_t(base + offset));
    }
    // Set only on a change, since doing it on each update would keep restarting the loop.
    if (ch->ctx.ctxAnim != anim) {
        ch->ctx.ctxAnim = anim;
        CharAnimPlayer_SetAnim(&ch->anim, anim, true);
    }
}

void StaffAim_aim(GameObject* ch) {
    GizmoLightBeam* spot = StaffAim_spot(ch);
    const bool blending = StaffAim_cameraBlending();
    // Not tested during a blend, when the camera is still on its way and its view says little
    // about where the player stands.
    if (leap::IsPlayer(ch) && !blending && StaffAim_outOfView(ch)) {
        Char_CancelLightBeam(ch);
        return;
    }
    // During a blend or on a locked spot the character keeps its hold, but buttons, timer and
    // steering are all skipped.
    if (!spot || blending || (spot->options & kBeamLocked)) {
        if (leap::IsPlayer(ch) && !spot)
            Char_CancelLightBeam(ch);
        return;
    }
    CarriedItem* held = Char_GetHeldItem(ch);
    const uint32_t pressed = leap::Pressed(ch);
    // Either button lets go, and so does losing the staff capability while aiming.
    if ((pressed & (kStaffAimSpecial | kStaffAimJump)) ||
        !(Char_GetCapabilityMaskB(ch) & kLightBeamCapability)) {
        if (held)
            held->flags |= kStaffAimItemBusy;
        Char_CancelLightBeam(ch);
        return;
    }
    if (held) {
        held->flags |= kStaffAimItemBusy;
        if (!(ch->actionTargetFlags & 0x2))
            held->flags |= kStaffAimItemHidden;
    }
    // Starts at 0 on taking the spot and stands still during a camera blend, so the 0.7 wait
    // before steering comes on top of the blend. The cap at 1 also limits the pull in
    // LightBeamState_Control.
    ch->ctx.ctxTimer += GameFrameTime;
    if (ch->ctx.ctxTimer > 1.0f)
        ch->ctx.ctxTimer = 1.0f;
    if (ch->ctx.ctxTimer > kStaffAimSteerAfter)
        StaffAim_steer(ch, spot);
}

// The beam direction the script operations give: (0, cos tilt, 1) turned.
void StaffAim_scriptDir(GameObject* ch, GizmoLightBeam* spot, bool normalise) {
    // Tilt 0 gives y = 1, which is 45 degrees upwards; 0x4000 gives about 0, a level beam; 0x8000
    // gives -1, 45 degrees downwards.
    QoVec d = StaffAim_turn(0.0f, QoCosAng(StaffAim_tilt(ch)),
                            uint16_t(StaffAim_baseYaw(ch) + StaffAim_yawOffset(ch)));
    if (normalise) {
        const float l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        if (l > 0.0f)
            d = {d.x / l, d.y / l, d.z / l};
    }
    spot->beamDirection = d;
}

}  // namespace

// A character that takes a spot in this call starts aiming on the next one.
void Char_UpdateLightBeam(WorldInfo*, GameObject* ch) {
    if (!ch || CharContextId_LightBeam < 0)
        return;
    if (!StaffAim_in(ch))
        StaffAim_offer(ch);
    else
        StaffAim_aim(ch);
}

GizmoLightBeam* LightBeams_FindFreeSpot(GameObject* ch) {
    if (!ch || !(Char_GetCapabilityMask(ch) & kLightBeamCapability))
        return nullptr;
    GizmoLightBeamManager* m = GizmoLightBeam_GetManager(WorldInfo_Current);
    if (!m)
        return nullptr;
    GizmoLightBeam* best = nullptr;
    float bestSq = 1.0e9f;
    for (GizmoBase* g = m->gizmos.Head(); g; g = g->Next()) {
        // The cast is unchecked and relies on the manager's list holding nothing but light beams.
        auto* s = static_cast<GizmoLightBeam*>(g);
        if (s->Role() != kBeamRoleStaffSpot || !s->IsVisible() || !s->IsActive() || s->Lit())
            continue;
        // Despite its name, the field is used here as a point in the world, where the character is
        // to stand.
        const QoVec& marker = s->receiveNormal;
        // Height has its own tight limit, so a spot on a step above or below is not offered even
        // when the reach would allow it.
        if (std::fabs(marker.y - ch->pos.y) > kStaffAimHeight)
            continue;
        const QoVec d = {marker.x - ch->pos.x, marker.y - ch->pos.y, marker.z - ch->pos.z};
        const float sq = d.x * d.x + d.y * d.y + d.z * d.z;
        // The reach grows with the spot: a scale of 2 gives 0.8, compared as 0.64 with the squared
        // distance. Among the spots in reach the nearest wins.
        const float reach = kStaffAimReach * s->scale;
        if (sq < bestSq && sq < reach * reach) {
            best = s;
            bestSq = sq;
        }
    }
    return best;
}

void LightBeam_AttachCharacter(GameObject* ch, GizmoLightBeam* spot) {
    if (!ch || !spot || CharContextId_LightBeam < 0)
        return;
    // Read before entering the state and written back below, so the value outlasts whatever
    // entering does to the block. Zero or less becomes 1.
    const float speed = ch->ctx.ctxDuration;
    leap::Enter(ch, CharContextId_LightBeam);
    ch->ctx.ctxObject = spot;
    ch->ctx.ctxAnim = kLightBeamStaffIdleAnim;
    CharAnimPlayer_SetAnim(&ch->anim, kLightBeamStaffIdleAnim, true);
    ch->ctx.ctxTimer = 0.0f;
    ch->ctx.ctxPoints[0] = spot->receiveNormal;
    StaffAim_yawOffset(ch) = 0;
    StaffAim_tilt(ch) = 0;
    // The character faces opposite to the spot's angle: 0x2000 becomes 0xA000, and the sum wraps
    // at a full turn.
    StaffAim_baseYaw(ch) = uint16_t(spot->angleY + 0x8000);
    StaffAim_face(ch, StaffAim_baseYaw(ch));
    ch->ctx.ctxDuration = speed > 0.0f ? speed : 1.0f;
    ch->ctx.ctxBits &= ~kStaffAimFlagBit6;
    StaffAim_blendCamera();
    // The lit bit is off while the spot is placed and goes on afterwards; keep this order, with
    // the trace last, so that it works on the placed and lit spot.
    spot->options &= uint16_t(~kBeamLit);
    spot->PlaceStaffSpot();
    spot->options |= kBeamLit;
    spot->segment.SetRetrace(true);
    spot->segment.SetGrowth(kBeamGrowOff);
    if (WorldInfo_Current)
        if (GizmoLightBeamManager* m = GizmoLightBeam_GetManager(WorldInfo_Current))
            m->TraceBeam(WorldInfo_Current, spot);
}

int32_t Char_CancelLightBeam(GameObject* ch) {
    if (!ch || !StaffAim_in(ch))
        return 0;
    // The spot must be fetched before the state is left, because StaffAim_spot returns null
    // outside it.
    if (GizmoLightBeam* spot = StaffAim_spot(ch)) {
        spot->options &= uint16_t(~kBeamLit);
        spot->segment.SetRetrace(true);
    }
    leap::Leave(ch);
    ch->targetableByte &= uint8_t(~0x1);
    StaffAim_blendCamera();
    return 0;
}

void LightBeam_SetHeldDir(GameObject* ch, const QoVec* direction) {
    GizmoLightBeam* spot = ch ? StaffAim_spot(ch) : nullptr;
    if (!spot || !direction)
        return;
    // Kept as given: the trace normalises it.
    spot->beamDirection = *direction;
    // The body stands a quarter turn on from the beam: a direction along +x is about 0x4000 and
    // gives a heading of about 0x8000. The stored yaw offset and tilt are not changed, so a later
    // yaw or tilt operation starts from the older angles.
    StaffAim_face(ch,
                  uint16_t(0x4000 + int32_t(std::atan2(direction->x, direction->z) * 10430.378f)));
    StaffAim_retraceSource(spot);
}

void LightBeam_TurnHeld(GameObject* ch, uint16_t tilt, uint16_t yawOffset) {
    GizmoLightBeam* spot = ch ? StaffAim_spot(ch) : nullptr;
    if (!spot)
        return;
    // Both angles must be stored first, since StaffAim_scriptDir reads them back from the state
    // block.
    StaffAim_tilt(ch) = tilt;
    StaffAim_yawOffset(ch) = yawOffset;
    StaffAim_face(ch, uint16_t(StaffAim_baseYaw(ch) + yawOffset + 0x4000));
    StaffAim_scriptDir(ch, spot, true);
    StaffAim_retraceSource(spot);
}

void LightBeam_SetHeldYaw(GameObject* ch, uint16_t yawOffset) {
    GizmoLightBeam* spot = ch ? StaffAim_spot(ch) : nullptr;
    if (!spot)
        return;
    // The stored tilt still counts in the new direction. Unlike stick steering, the offset is not
    // clamped to a quarter turn.
    StaffAim_yawOffset(ch) = yawOffset;
    StaffAim_face(ch, uint16_t(StaffAim_baseYaw(ch) + yawOffset + 0x4000));
    StaffAim_scriptDir(ch, spot, false);
    StaffAim_retraceSource(spot);
}

void LightBeam_SetHeldTilt(GameObject* ch, uint16_t tilt) {
    GizmoLightBeam* spot = ch ? StaffAim_spot(ch) : nullptr;
    if (!spot)
        return;
    // Tilting does not turn the body, so the heading is left alone.
    StaffAim_tilt(ch) = tilt;
    StaffAim_scriptDir(ch, spot, false);
    StaffAim_retraceSource(spot);
}

void LightBeam_TurnHeldBy(GameObject* ch, int16_t yawDelta) {
    if (!ch || !StaffAim_spot(ch))
        return;
    // The sum wraps: an offset of 0x0100 turned by -0x0200 becomes 0xFF00, which is 0x0100 to the
    // other side.
    LightBeam_SetHeldYaw(ch, uint16_t(StaffAim_yawOffset(ch) + yawDelta));
}

void Char_PlaceStaffModel(GameObject* ch) {
    GizmoLightBeam* spot = ch ? StaffAim_spot(ch) : nullptr;
    if (!spot)
        return;
    CarriedItem* held = Char_GetHeldItem(ch);
    if (held && (ch->actionTargetFlags & 0x2))
        held->flags |= kStaffAimItemBusy;
    const GizItemType* type = held && held->item ? held->item->type : nullptr;
    // The capability alone is not enough here: the item type must carry this name, in upper or
    // lower case, for the model to be drawn at the spot.
    if (!type || strcasecmp(type->name, "Staff") != 0)
        return;
    const QoHSpecial* model = Item_GetHeldModel(held);
    if (!model)
        return;
    QoMtx m;
    QoMtxSetIdentity(&m);
    QoMtxRotateY(&m, uint16_t(StaffAim_baseYaw(ch) + StaffAim_yawOffset(ch) + 0x4000));
    // The position row is written after the rotation, so the marker point itself is not turned.
    m.m[3][0] = spot->receiveNormal.x;
    m.m[3][1] = spot->receiveNormal.y + kStaffAimStaffLift;
    m.m[3][2] = spot->receiveNormal.z;
    QoSpecialDrawAt(model, &m);
}

int32_t LightBeamState_Control(GameObject* ch, uint16_t, PadInput*, float, float*) {
    if (!ch || StaffAim_keepFacing(ch))
        return 1;
    // The pull grows from 5 to 15 as the timer goes from 0 to 1: at a distance of 0.2 the wanted
    // speed is 1 at first and 3 later. It shrinks with the distance, so the character settles on
    // the marker. Height is not touched.
    const float k = ch->ctx.ctxTimer * 10.0f + 5.0f;
    const QoVec& target = ch->ctx.ctxPoints[0];
    ch->wantedVel.x = (target.x - ch->pos.x) * k;
    ch->wantedVel.z = (target.z - ch->pos.z) * k;
    return 1;
}
