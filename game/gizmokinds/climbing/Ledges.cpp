/*
 * Lets characters catch, hang from, shuffle along and climb off ledges, and loads, links, places,
 * draws and saves those ledges. Ledge_UpdateCharacter runs either the catch or the hang step; both
 * ask GizmoLedge_FindNearest to snap a point onto a ledge, and Ledge_SetHangPosition keeps the
 * result in the character's context, in world space and relative to the ledge. Ledge_StateControl
 * then pulls the body to the stored point. A ledge's world box comes from its piece, yaw and
 * position, so Init has to run again after either of the last two changes. The piece table
 * g_ledgePieces is shared by the ledges, and RestoreProgress fills in its models before Draw can
 * show them.
 */
#include "game/gizmokinds/climbing/Ledges.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qonamedinst.h"
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qobinfile.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "game/builder/BuilderSeams.h"
#include "game/characters/CharAirborne.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharHits.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharLookAt.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/Climb.h"
#include "game/characters/ClimbSeams.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/CameraRecords.h"
#include "game/flow/GameCamera.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/climbing/ClimbEdges.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/KindSet.h"
#include "game/gizmos/LedgePieces.h"
#include "game/interactions/GameSfx.h"
#include "game/interactions/Rumble.h"
#include "game/maths/controlyaw.h"
#include "game/maths/gamemaths.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// A one-shot request to FindNearest to reject points far to the side of the camera view.
// Ledge_catch sets it for a player just before its search, and FindNearest clears it on entry,
// even when it then returns early. The shuffle in Ledge_hang does not set it, so moving along a
// ledge is not limited this way.
int32_t GizmoLedge_CameraSide = 0;

namespace {

constexpr float kLedgeNone = 1.0e9f;
constexpr float kLedgeFar = 100000.0f;
constexpr float kLedgeBoxGrow = 0.05f;
// The flag distance is a little larger than the clamp distance so that a player held at the clamp
// still counts as being at the end. With end B at x = 1.0 the player is held at 0.9, while the
// flag already starts just past 0.89.
constexpr float kLedgeEndFlag = 0.11f;
constexpr float kLedgeEndClamp = 0.1f;
constexpr float kLedgeShort = 0.2f;
// Speed per unit of distance to the body point: 0.05 away gives a speed of 1.0.
constexpr float kLedgeGain = 20.0f;
constexpr float kLedgeClimbRise = 0.2f;
constexpr float kLedgeShuffleTurn = 0.5f;  // sin 150 degrees
constexpr float kLedgeDefaultShuffle = 0.5f;
constexpr float kLedgeStuck = 0.75f;
constexpr float kLedgeHangInset = 0.008f;
constexpr float kLedgeCameraSide = 2.0f;
// Radians to the 16-bit angles used here, 65536 / (2 pi): a quarter turn, about 1.5708, becomes
// about 0x4000.
constexpr float kLedgeYawScale = 10430.378f;
// An eighth of a turn, 45 degrees, either way.
constexpr int32_t kLedgeAiFacing = 0x2000;
constexpr int32_t kLedgePlayers = 32;
// The AI use action (the AI's requested action kind of a use).
constexpr uint8_t kLedgeAIUseAction = 15;
constexpr int32_t kLedgeAIActing = 15;
// The type ability that asks for the hanging anims ("extra_toggle").
constexpr uint32_t kLedgeTypeNeedsAnims = 1u << 31;

// An unchecked cast, meant for gizmos taken from a ledge manager's own list. A pointer that may be
// another kind has to go through GizmoLedge_From, which tests the kind first.
GizmoLedge* Ledge_of(GizmoBase* g) { return static_cast<GizmoLedge*>(g); }

// A record of the hang for whoever checks the running game from outside
// (with the camera records): what the player did on which ledge, where.
void Ledge_record(const GameObject* ch, const char* what, const GizmoLedge* l) {
    if (!GameCam_RecordsOn() || !leap::IsPlayer(ch))
        return;
    char line[160];
    std::snprintf(line, sizeof line, "ledge %s: %s at %.3f %.3f %.3f\n", what, l ? l->name : "-",
                  double(ch->ctx.ctxPoints[0].x), double(ch->ctx.ctxPoints[0].y),
                  double(ch->ctx.ctxPoints[0].z));
    QoDebugPrint(line);
}

// Turns a vector about the up axis, so that yaw 0x4000 takes (0, 0, 1) to (1, 0, 0). Passing the
// negated yaw undoes the turn, which is how world points are brought into a ledge's own space.
QoVec Ledge_turn(const QoVec& v, uint16_t yaw) {
    const float s = QoSinAng(yaw);
    const float c = QoCosAng(yaw);
    return {v.x * c + v.z * s, v.y, v.z * c - v.x * s};
}

QoVec Ledge_add(const QoVec& a, const QoVec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
QoVec Ledge_sub(const QoVec& a, const QoVec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

bool Ledge_usable(const GizmoLedge* l) {
    return (l->flags & (kGizmoVisible | kGizmoActive)) == (kGizmoVisible | kGizmoActive);
}

// An index past the table falls back to piece 2, the same choice Ledge_refreshType makes for an
// unknown code, so the table is not read beyond its end.
const LedgePiece& Ledge_piece(const GizmoLedge* l) {
    return g_ledgePieces[l->typeIndex < kLedgePieceKinds ? l->typeIndex : 2];
}

// The piece of a type code; 2 for a code no piece carries.
int32_t Ledge_pieceOf(char code) {
    for (int32_t i = 0; i < kLedgePieceKinds; ++i)
        if (g_ledgePieces[i].labelInitial == code)
            return i;
    // The -1 marks an unknown code; the fallback to piece 2 is made by the caller,
    // Ledge_refreshType.
    return -1;
}

// The type code decides and the index follows from it. An unknown code is rewritten to '2' as
// well, so code and index agree afterwards and a later save writes the code actually in use.
void Ledge_refreshType(GizmoLedge* l) {
    const int32_t i = Ledge_pieceOf(l->typeCode);
    if (i < 0) {
        l->typeIndex = 2;
        l->typeCode = '2';
    } else {
        l->typeIndex = uint8_t(i);
    }
}

bool Ledge_inState(const GameObject* ch) {
    return CharContextId_Ledge >= 0 && leap::In(ch, CharContextId_Ledge);
}

bool Ledge_protected(const GameObject* ch) {
    return leap::Ability(ch, leap::kAbilityHazardProtection);
}

bool Ledge_isAI(const GameObject* ch) { return !leap::IsPlayer(ch); }

// The characters of the player table hanging on the ledge.
int32_t Ledge_countOn(const GizmoLedge* l) {
    int32_t n = 0;
    for (int32_t i = 0; i < kLedgePlayers; ++i) {
        const GameObject* ch = Player_GetCharacter(i);
        if (ch && Ledge_inState(ch) && ch->ctx.ctxObject == l)
            ++n;
    }
    return n;
}

// The characters hanging on the ledge or on the ledges reached from it
// through previous links, or failing that through next links. A ring of
// ledges stops where it started.
int32_t Ledge_countChain(GizmoLedge* start) {
    int32_t n = 0;
    for (GizmoLedge* l = start; l; l = l->prev) {
        n += Ledge_countOn(l);
        if (l->prev == start)
            break;
    }
    if (n > 0)
        return n;
    // The first walk has already counted the starting ledge, so this one begins at its next link.
    // From the middle of three ledges with one character on the last, the first walk finds 0 and
    // this one finds 1.
    for (GizmoLedge* l = start->next; l && l != start; l = l->next)
        n += Ledge_countOn(l);
    return n;
}

// The translation sits in the fourth row, so vectors multiply from the left. Update relies on that
// order when it multiplies the local matrix by the carrier's.
QoMtx Ledge_matrix(uint16_t yaw, const QoVec& at) {
    QoMtx m;
    Gizmo_MtxFromAngles(&m, 0, yaw, 0);
    m.m[3][0] = at.x;
    m.m[3][1] = at.y;
    m.m[3][2] = at.z;
    return m;
}

void Ledge_setOut(QoVec* point, uint16_t* angle, const QoVec& p, uint16_t a) {
    if (point)
        *point = p;
    if (angle)
        *angle = a;
}

// ---- The hang ----

void Ledge_playAnim(GameObject* ch, int32_t anim) {
    // The wanted anim is noted even if the character lacks it, and Ledge_hang tests that note
    // later. An anim that is already the start anim is not set again, so calling this every frame
    // does not restart it.
    ch->ctx.ctxAnim = int16_t(anim);
    if (leap::Has(ch, anim) && ch->anim.startAnim != anim)
        CharAnimPlayer_SetAnim(&ch->anim, anim);
}

void Ledge_letGo(GameObject* ch) {
    leap::Leave(ch);
    // The character is still within reach of the ledge it just left, so without this flag the next
    // Ledge_catch could grab it again at once. Ledge_catch drops the flag when a search finds no
    // ledge.
    ch->ledgeFlags |= kLedgeNoRegrab;
    ch->vel = QoVec{};
}

// Step 5 of the hang: the stick's share along the character's right, 0 while
// the grab anim runs (which ends on a push once its anim is done, or when
// its time runs out).
float Ledge_input(GameObject* ch, GizmoLedge* l) {
    const float s = ch->input ? ch->input->stickMag : 0.0f;
    float v = 0.0f;
    if (ch->ctx.ctxBits & kLedgeHangGrabAnim) {
        ch->ctx.ctxCountdown -= GameFrameTime;
        if ((s > 0.0f && Char_StateAnimDone(ch, nullptr) == 2) || ch->ctx.ctxCountdown <= 0.0f)
            ch->ctx.ctxBits &= ~kLedgeHangGrabAnim;
        else
            return 0.0f;
    }
    // Heading plus a quarter turn is the character's right, so a positive result means a push to
    // the right and a negative one to the left.
    if (s > 0.0f)
        v = YawDot(ControlAngleToWorldYaw(ch, ch->input), uint16_t(ch->heading + 0x4000));
    // Carries the heading along with a ledge that its carrier turned in this update. It matters
    // when the search that follows in Ledge_hang finds no ledge, because Ledge_SetHangPosition
    // otherwise sets the heading from the ledge found.
    if (v == 0.0f && !(ch->modeFlags & kModeFlagHeadingLocked))
        ch->heading = uint16_t(ch->heading + l->yawChange);
    return v;
}

// Picks the anim for the push and returns a signed speed, positive to the right. Pushes of
// kLedgeShuffleTurn or weaker count as standing still and return 0.
float Ledge_speed(GameObject* ch, float v) {
    // An anim without a forward speed shuffles at the default speed too.
    const auto forward = [ch](int32_t anim) {
        const float z = leap::Has(ch, anim) ? std::fabs(CharAnim_GetZSpeed(ch->model, anim)) : 0.0f;
        return z > 0.0f ? z : kLedgeDefaultShuffle;
    };
    if (v > kLedgeShuffleTurn) {
        // The end bits come from the previous search. At an end the idle anim plays but the speed
        // is still returned; the clamp in GizmoLedge_FindNearest is what holds the character in
        // place.
        Ledge_playAnim(ch, (ch->ctx.ctxBits & kLedgeHangEndA) ? kLedgeAnimIdle : kLedgeAnimRight);
        return forward(kLedgeAnimRight);
    }
    if (v < -kLedgeShuffleTurn) {
        Ledge_playAnim(ch, (ch->ctx.ctxBits & kLedgeHangEndB) ? kLedgeAnimIdle : kLedgeAnimLeft);
        return -forward(kLedgeAnimLeft);
    }
    // While the grab anim runs the push reads as 0, and idling here would cut that anim short.
    if (!(ch->ctx.ctxBits & kLedgeHangGrabAnim))
        Ledge_playAnim(ch, kLedgeAnimIdle);
    return 0.0f;
}

void Ledge_climbUp(GameObject* ch) {
    Ledge_record(ch, "climb up", GizmoLedge_From(ch->ctx.ctxObject));
    const float contactY = ch->ctx.ctxPoints[0].y;
    // The rise is measured from the soles, the bottom of the body box: the
    // jump's own reference height is the character's position, which may
    // stand above them (Wren's by half a metre), and a rise from there
    // leaves the feet under the ledge's top. The box is predicted a frame
    // ahead by the last frame's step, which on a hang that bobs up and down
    // swings it a quarter of a metre either way; the soles are where the
    // body stands now.
    const float feet = ch->boxMin.y - Char_BoxLeadY(ch);
    // The jump has to be forced first, because the lines after it replace the velocity it leaves:
    // sideways speed is removed and the upward speed is worked out anew. With no rise left to
    // cover, the jump's own upward speed stays.
    Char_ForceJump(ch, 0, -1);
    ch->controlFlags |= kControlClimbJumped;
    ch->vel.x = ch->vel.z = 0.0f;
    const float h = contactY + kLedgeClimbRise - feet;
    if (h > 0.0f) {
        const float g = leap::D(ch).gravity;
        // The launch speed that just reaches height h under gravity g is sqrt(-2gh). With gravity
        // -10 and a rise of 1.25, k is 25 and the speed 5. The test for k above 0 keeps the root
        // defined when gravity is not negative.
        const float k = h * g * -2.0f;
        ch->vel.y = k > 0.0f ? std::sqrt(k) : 0.0f;
    }
}

void Ledge_hang(WorldInfo* world, GameObject* ch) {
    auto* l = GizmoLedge_From(ch->ctx.ctxObject);
    if (!leap::IsPlayer(ch))
        Char_SetAIAction(ch, nullptr, kLedgeAIMode, 0, 1.0f);
    if (!l)
        return;
    if (!Ledge_usable(l)) {
        Ledge_letGo(ch);
        return;
    }
    const uint32_t pressed = leap::Pressed(ch);
    // Jump is tested before carry, so pressing both in one frame climbs up instead of dropping.
    if (pressed & kPadInputJump) {
        Ledge_climbUp(ch);
        return;
    }
    if (pressed & kPadInputCarry) {
        Ledge_letGo(ch);
        return;
    }
    if (leap::IsPlayer(ch) && (ch->onGround & 0x2)) {
        // A plain leave, unlike Ledge_letGo: the velocity is kept and the regrab block is not set.
        leap::Leave(ch);
        return;
    }
    // A player on a carried ledge that asks for it stays only while it
    // rides a body.
    if ((l->options & kLedgeLineOfSight) && QoSpecialExists(&l->carrier) && leap::IsPlayer(ch) &&
        !ch->ridingByte) {
        Ledge_letGo(ch);
        return;
    }
    const float v = Ledge_input(ch, l);
    const float speed = Ledge_speed(ch, v);
    // Step 8: follow the ledge.
    QoVec& contact = ch->ctx.ctxPoints[0];
    QoVec& body = ch->ctx.ctxPoints[1];
    // Rebuilds both points from the offsets stored relative to the ledge, using its present yaw
    // and position. A ledge that moved 0.1 since the last frame therefore takes the hang 0.1 along
    // before any shuffle is added.
    body = Ledge_add(Ledge_turn(ch->ctx.ledgeBodyOffset, l->angleY), l->position);
    contact = Ledge_add(Ledge_turn(ch->ctx.ledgeContactOffset, l->angleY), l->position);
    const float bodyHeight = ch->boxMax.y - ch->boxMin.y;
    // A shuffle runs along the character's right, and a negative speed makes it go left. At speed
    // 0.5 and a frame of 0.02 s the step is 0.01.
    const uint16_t u = speed != 0.0f ? uint16_t(ch->heading + 0x4000) : ch->heading;
    const float dt = GameFrameTime;
    const QoVec step = {QoSinAng(u) * dt * speed, 0.0f, QoCosAng(u) * dt * speed};
    QoVec bmin = {body.x - ch->radius + step.x, body.y - bodyHeight * 0.5f,
                  body.z - ch->radius + step.z};
    QoVec bmax = {body.x + ch->radius + step.x, body.y, body.z + ch->radius + step.z};
    QoVec candidate = Ledge_add(contact, step);
    // A copy is needed: contact refers into the context, and Ledge_SetHangPosition overwrites it
    // before the distance moved is measured below.
    const QoVec old = contact;
    uint16_t angle = 0;
    int32_t endB = 0, endA = 0;
    GizmoLedge* found =
        GizmoLedge_FindNearest(ch, world, &candidate, &bmin, &bmax, &angle, &endB, &endA, nullptr);
    // With no ledge at the new spot the character does not fall. It keeps its old ledge and the
    // points computed above, so the step is simply not taken.
    if (!found) {
        Ledge_playAnim(ch, kLedgeAnimIdle);
        return;
    }
    if ((found->options & kLedgeHot) && !Ledge_protected(ch)) {
        Ledge_letGo(ch);
        Char_TakeHit(nullptr, ch, 1, 0, 0, 1);
        return;
    }
    if (found != l)
        Ledge_record(ch, "shuffle onto", found);
    // The new ledge has to be stored before Ledge_SetHangPosition, which measures its offsets
    // against the ledge in ctxObject. In the other order they would be relative to the old ledge,
    // and the next frame would place the body wrongly.
    ch->ctx.ctxObject = found;
    Ledge_SetHangPosition(ch, &candidate, uint16_t(angle + 0x8000));
    ch->ctx.ctxBits = (ch->ctx.ctxBits & ~(kLedgeHangEndA | kLedgeHangEndB)) |
                      (endB ? uint32_t(kLedgeHangEndB) : 0u) |
                      (endA ? uint32_t(kLedgeHangEndA) : 0u);
    const float dx = candidate.x - old.x;
    const float dz = candidate.z - old.z;
    // Something held the character back if it covered less than three quarters of the step. At
    // speed 0.5 and a 0.02 s frame the step is 0.01, so moving under 0.0075 shows the idle anim.
    // Grab and snatch anims are left to finish.
    if (speed != 0.0f && std::sqrt(dx * dx + dz * dz) < std::fabs(speed) * dt * kLedgeStuck &&
        ch->ctx.ctxAnim != kLedgeAnimGrab && ch->ctx.ctxAnim != kLedgeAnimSnatch)
        Ledge_playAnim(ch, kLedgeAnimIdle);
}

// A catch may begin from no context, from climbing or gliding, or from a jump whose context timer
// has reached 0.1, so a jump that has just begun does not catch.
bool Ledge_mayStart(const GameObject* ch) {
    if (ch->ctx.contextId == kCharContextNone)
        return true;
    if (CharContextId_Climb >= 0 && leap::In(ch, CharContextId_Climb))
        return true;
    if (CharContextId_Glide >= 0 && leap::In(ch, CharContextId_Glide))
        return true;
    return CharContextId_Jump >= 0 && leap::In(ch, CharContextId_Jump) && ch->ctx.ctxTimer >= 0.1f;
}

void Ledge_catch(WorldInfo* world, GameObject* ch) {
    if (Builder_IsEditing(ch) || !leap::Has(ch, kLedgeAnimIdle))
        return;
    const bool player = leap::IsPlayer(ch);
    // A player has to be off the ground and not rising. This also lets the jump made by
    // Ledge_climbUp rise past the ledge it came from.
    if (player && (ch->onGround || ch->vel.y > 0.0f))
        return;
    if (!Ledge_mayStart(ch))
        return;
    if (!player && Char_CarryKind(ch) != kLedgeAIMode)
        return;
    // The search box reaches three radii to each side and from the top of the character down by
    // halfHeight. Height counts through this box alone, since FindNearest compares distances on
    // the ground plane. With a radius of 0.2 the box is 1.2 wide.
    const float r = 3.0f * ch->radius;
    const float top = ch->pos.y + ch->height * ch->scale;
    QoVec bmin = {ch->pos.x - r, top - ch->halfHeight, ch->pos.z - r};
    QoVec bmax = {ch->pos.x + r, top, ch->pos.z + r};
    QoVec point = {ch->pos.x, (bmin.y + bmax.y) * 0.5f, ch->pos.z};
    if (player)
        GizmoLedge_CameraSide = 1;
    uint16_t angle = 0;
    int32_t endB = 0, endA = 0;
    GizmoLedge* l =
        GizmoLedge_FindNearest(ch, world, &point, &bmin, &bmax, &angle, &endB, &endA, nullptr);
    if (!l) {
        // Being out of reach of every eligible ledge ends the regrab block. A player on the ground
        // or rising returns further up, so for them the flag lasts until a search made while
        // falling finds nothing.
        ch->ledgeFlags &= ~kLedgeNoRegrab;
        return;
    }
    if (ch->ledgeFlags & kLedgeNoRegrab)
        return;
    if (!player && !ch->aiLedge &&
        std::abs(AngleDiff16(uint16_t(ch->targetHeading + 0x8000), angle)) > kLedgeAiFacing)
        return;
    if (player && (l->options & kLedgeLineOfSight)) {
        // By now point is the contact on the ledge, rewritten by the search, so the ray runs from
        // the character's top to the place it would grab. A hit means something is in between.
        QoVec disp = Ledge_sub(point, ch->topPoint);
        if (WorldRayCast_Simple(&ch->topPoint, &disp, 0.0f, nullptr))
            return;
    }
    Ledge_Grab(ch, l, &point, angle);
    // Ledge_Grab clears the end bits, so they have to be added after it.
    ch->ctx.ctxBits |=
        (endB ? uint32_t(kLedgeHangEndB) : 0u) | (endA ? uint32_t(kLedgeHangEndA) : 0u);
    GameCam_BlendFromCurrent(nullptr, 0.4f, 0.0f, 1);
}

}  // namespace

// ---------------------------------------------------------------------------
// The ledge

bool GizmoLedge::Straight() const { return Ledge_piece(this).straight != 0; }

int GizmoLedge::GetOutputCount() { return 5; }

// Outputs 1 and 2 count this ledge alone, 3 and 4 its linked chain, in the order of the names in
// GetOutputName. A ledge that is hidden or inactive reports 0 for each of them, even for CanUse.
int GizmoLedge::GetOutput(int index, int) {
    if (index < 0 || index > 4 || !Ledge_usable(this) || CharContextId_Ledge < 0)
        return 0;
    switch (index) {
        case 0:
            return 1;
        case 1:
            return Ledge_countOn(this) >= 1 ? 1 : 0;
        case 2:
            return Ledge_countOn(this) >= 2 ? 1 : 0;
        case 3:
            return Ledge_countChain(this) >= 1 ? 1 : 0;
        default:
            return Ledge_countChain(this) >= 2 ? 1 : 0;
    }
}

const char* GizmoLedge::GetOutputName(int index) {
    static const char* const names[5] = {"CanUse", "Occupied", "MultiOccupied", "SetOccupied",
                                         "SetMultiOccupied"};
    return index >= 0 && index < 5 ? names[index] : nullptr;
}

// The AI links are switched together with the flag, so that AI routes agree with what the hang
// code accepts. A ledge without a ledge manager changes its flag alone.
int GizmoLedge::SetActive(int on) {
    if (auto* m = dynamic_cast<GizmoLedgeManager*>(manager))
        GizmoClimb_SetEdgesOpen(m->ai, this, on);
    flags = uint16_t(on ? flags | kGizmoActive : flags & ~kGizmoActive);
    return 1;
}

// Builds the world box by turning the piece's two ends, growing the result by 0.05 and moving it
// to the ledge. Ends at x 0 and 1 with yaw 0 and position x = 10 give x from 9.95 to 11.05. It
// also turns the ledge visible and active, so callers who want to keep those flags must save them.
void GizmoLedge::Init(WorldInfo*) {
    Ledge_refreshType(this);
    const LedgePiece& p = Ledge_piece(this);
    QoVec lo = {999.0f, 999.0f, 999.0f};
    QoVec hi = {-999.0f, -999.0f, -999.0f};
    for (const QoVec& e : p.ends) {
        const QoVec t = Ledge_turn(e, angleY);
        lo = {std::fmin(lo.x, t.x), std::fmin(lo.y, t.y), std::fmin(lo.z, t.z)};
        hi = {std::fmax(hi.x, t.x), std::fmax(hi.y, t.y), std::fmax(hi.z, t.z)};
    }
    const QoVec g = {kLedgeBoxGrow, kLedgeBoxGrow, kLedgeBoxGrow};
    boxMin = Ledge_add(Ledge_sub(lo, g), position);
    boxMax = Ledge_add(Ledge_add(hi, g), position);
    flags |= kGizmoVisible | kGizmoActive;
    yawChange = 0;
}

int GizmoLedge::LoadData(WorldInfo* world, int v) {
    // Before version 7 the name and position are read here, the name as a fixed field of 8 bytes.
    // From version 7 on this method reads neither.
    if (v < 7) {
        char raw[9] = {};
        BinFileRead(raw, 8);
        std::memset(name, 0, sizeof name);
        std::memcpy(name, raw, 8);
        BinFileReadVec(&position);
    }
    angleY = BinFileReadUShort();
    typeCode = char(BinFileReadByte());
    std::memset(prevName, 0, sizeof prevName);
    std::memset(nextName, 0, sizeof nextName);
    // An index of -1 tells PostLoad to look the neighbour up by name. Versions 2 to 5 store list
    // indices, version 6 fixed 8-byte names and version 7 on strings, while version 1 has no
    // links.
    prevIndex = nextIndex = -1;
    if (v >= 7) {
        if (GizRead_String(prevName) < 0 || GizRead_String(nextName) < 0)
            return 0;
    } else if (v == 6) {
        BinFileRead(prevName, 8);
        BinFileRead(nextName, 8);
    }
    if (v >= 2 && v <= 5) {
        prevIndex = BinFileReadShort();
        nextIndex = BinFileReadShort();
    }
    options = v >= 3 ? BinFileReadByte() : 0;
    QoSpecialClear(&carrier);
    if (v >= 4) {
        char carrierName[kGizNameField];
        if (GizRead_String(carrierName) < 0)
            return 0;
        if (carrierName[0]) {
            // The offset and yaw follow only a carrier name that is not empty. They are read
            // before the carrier is looked up, so the reading position stays right when the scene
            // has no such object and the ledge stays fixed.
            BinFileReadVec(&carrierOffset);
            carrierYaw = BinFileReadShort();
            if (!world || !world->levelScene ||
                !QoSpecialFind(world->levelScene, &carrier, carrierName))
                QoSpecialClear(&carrier);
        }
    }
    // These versions get a stop at both ends, whatever their options byte held.
    if (v < 5)
        options |= kLedgeStopA | kLedgeStopB;
    if (BinFileBytesPastEnd() > 0)
        return 0;
    Ledge_refreshType(this);
    // Versions up to 5 give 0 even when everything was read.
    return v > 5 ? 1 : 0;
}

int GizmoLedge::SaveData(GizSaveContext*) {
    GizWrite_UShort(angleY);
    GizWrite_UChar(uint8_t(typeCode));
    // The neighbours are written from the live links, not from the names that were loaded, so a
    // link PostLoad dropped is not saved again and a renamed neighbour is saved under its present
    // name.
    GizWrite_String(prev ? prev->name : "");
    GizWrite_String(next ? next->name : "");
    GizWrite_UChar(options);
    const bool carried = QoSpecialExists(&carrier) != 0;
    GizWrite_String(carried ? QoSpecialGetName(&carrier) : "");
    if (carried) {
        GizWrite_Vec3(&carrierOffset);
        GizWrite_Short(carrierYaw);
    }
    return 1;
}

// Lays out the chain again outward from this ledge, first along the previous links, then along the
// next ones. Each join moves the neighbour, and the following join starts from that moved ledge. A
// pair that cannot be joined stops its walk, and a ring stops before coming back to this ledge.
void GizmoLedge::UpdatePlacement() {
    if (!templateGizmo)
        return;
    for (GizmoLedge* l = this; l->prev && l->prev != this; l = l->prev)
        if (!GizmoLedge_JoinAtA(l, l->prev))
            break;
    for (GizmoLedge* l = this; l->next && l->next != this; l = l->next)
        if (!GizmoLedge_JoinAtB(l, l->next))
            break;
}

// ---------------------------------------------------------------------------
// The manager

void GizmoLedgeManager::Update(WorldInfo* world, float) {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoLedge* l = Ledge_of(g);
        if (!QoSpecialExists(&l->carrier))
            continue;
        const QoMtx* carrierMtx = QoSpecialGetMtx(&l->carrier);
        if (!carrierMtx)
            continue;
        QoMtx local = Ledge_matrix(uint16_t(l->carrierYaw), l->carrierOffset);
        QoMtx m;
        QoMtxMul(&m, &local, carrierMtx);
        const uint16_t old = l->angleY;
        l->position = {m.m[3][0], m.m[3][1], m.m[3][2]};
        // Only the yaw is taken from the carried matrix, by way of its z axis, so a carrier that
        // tilts still leaves the ledge level.
        l->angleY = uint16_t(int32_t(std::atan2(m.m[2][0], m.m[2][2]) * kLedgeYawScale));
        // Init turns both flags on, so they are saved and put back; otherwise a carried ledge that
        // was hidden or switched off would return on the next update.
        const uint16_t kept = l->flags & (kGizmoVisible | kGizmoActive);
        l->Init(world);
        l->flags = uint16_t((l->flags & ~(kGizmoVisible | kGizmoActive)) | kept);
        // This has to follow Init, which sets yawChange to 0.
        l->yawChange = int16_t(AngleDiff16(old, l->angleY));
    }
}

void GizmoLedgeManager::Draw(WorldInfo*, float) {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoLedge* l = Ledge_of(g);
        if (!(l->flags & kGizmoVisible) || (l->flags & kGizmoCutsceneHidden) ||
            (l->options & kLedgeHidden))
            continue;
        const LedgePiece& p = Ledge_piece(l);
        // A hot ledge uses the piece's other model. If the level lacks that one, the ledge is not
        // drawn, with no fallback to the normal model.
        const QoHSpecial* model = (l->options & kLedgeHot) ? &p.specialAlt : &p.special;
        if (!QoSpecialExists(model))
            continue;
        const QoMtx m = Ledge_matrix(l->angleY, l->position);
        QoSpecialDraw(model, &m, 0);
    }
}

int GizmoLedgeManager::DrawPreview(GizmoBase* gizmo, const QoVec* position, uint16_t angleX,
                                   uint16_t yaw, uint16_t angleZ, int32_t, uint32_t colour) {
    GizmoLedge* l = GizmoLedge_From(gizmo);
    if (!l || !position)
        return 0;
    const LedgePiece& p = Ledge_piece(l);
    const QoHSpecial* model = (l->options & kLedgeHot) ? &p.specialAlt : &p.special;
    if (!QoSpecialExists(model))
        return 0;
    QoMtx m;
    Gizmo_MtxFromAngles(&m, angleX, yaw, angleZ);
    m.m[3][0] = position->x;
    m.m[3][1] = position->y;
    m.m[3][2] = position->z;
    m.m[3][3] = 1.0f;
    // The top byte of the colour is the opacity: 0x80 gives 128 / 255, about 0.5.
    QoRndrDrawInstanceFaded(model, &m, float((colour >> 24) & 0xFF) / 255.0f);
    return 1;
}

void* GizmoLedgeManager::CreateProgress(WorldInfo*) {
    // Two arrays, for active and visible, with one entry per ledge. A level without ledges has no
    // record, and StoreProgress accepts that null.
    return gizmos.GetCount() > 0 ? GizmoProgress_CreateArrays(2, gizmos.GetCount()) : nullptr;
}

void GizmoLedgeManager::StoreProgress(WorldInfo* world, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    if (!record)
        return;
    GizmoLedge_ResetProgress(world, record);
    GizmoProgress_StoreActiveVisible(this, record);
}

void GizmoLedgeManager::RestoreProgress(WorldInfo* world, void* progress) {
    if (!world)
        return;
    // The piece table outlives a level, so its handles are cleared and looked up again in the
    // scene of this world. This comes before the saved flags are restored and happens without a
    // progress record too.
    for (LedgePiece& p : g_ledgePieces) {
        QoSpecialClear(&p.special);
        QoSpecialClear(&p.specialAlt);
        if (!world->levelScene || !p.name)
            continue;
        char hot[48];
        std::snprintf(hot, sizeof hot, "%s_hot", p.name);
        if (!QoSpecialFind(world->levelScene, &p.special, p.name))
            QoSpecialClear(&p.special);
        if (!QoSpecialFind(world->levelScene, &p.specialAlt, hot))
            QoSpecialClear(&p.specialAlt);
    }
    GizmoProgress_RestoreActiveVisible(this, world, static_cast<GizmoProgress*>(progress));
}

int GizmoLedgeManager::GetSectionVersion() { return kLedgeSectionVersion; }

namespace {

GizmoLedge* Ledge_atIndex(CSListHeader<GizmoBase>& list, int32_t index) {
    int32_t i = 0;
    for (GizmoBase* g = list.Head(); g; g = g->Next(), ++i)
        if (i == index)
            return Ledge_of(g);
    return nullptr;
}

GizmoLedge* Ledge_byName(CSListHeader<GizmoBase>& list, const char* name) {
    // Without this test an empty link name would match the first ledge that has no name.
    if (!name[0])
        return nullptr;
    for (GizmoBase* g = list.Head(); g; g = g->Next())
        if (QoStrICmp(g->name, name) == 0)
            return Ledge_of(g);
    return nullptr;
}

}  // namespace

// Turns the loaded indices or names into pointers and drops a ledge's link to itself. Other ledges
// still lack their links during this pass, so the check of both directions needs a second one.
void GizmoLedgeManager::PostLoad(WorldInfo*) {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoLedge* l = Ledge_of(g);
        Ledge_refreshType(l);
        l->prev = l->prevIndex != -1 ? Ledge_atIndex(gizmos, l->prevIndex)
                                     : Ledge_byName(gizmos, l->prevName);
        l->next = l->nextIndex != -1 ? Ledge_atIndex(gizmos, l->nextIndex)
                                     : Ledge_byName(gizmos, l->nextName);
        if (l->prev == l)
            l->prev = nullptr;
        if (l->next == l)
            l->next = nullptr;
    }
    // A link survives only if the neighbour points back. If A names B as next but B names C as
    // previous, A loses its next link. The walks along the chain depend on the two directions
    // agreeing.
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoLedge* l = Ledge_of(g);
        if (l->prev && l->prev->next != l)
            l->prev = nullptr;
        if (l->next && l->next->prev != l)
            l->next = nullptr;
    }
}

// Neighbours of the removed ledge lose their link to it; otherwise they would keep a pointer to a
// gizmo that has left the list.
void GizmoLedgeManager::OnGizmoRemoved(GizmoBase* gizmo) {
    if (!GizmoLedge_From(gizmo))
        return;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoLedge* l = Ledge_of(g);
        if (l->prev == gizmo)
            l->prev = nullptr;
        if (l->next == gizmo)
            l->next = nullptr;
    }
}

void GizmoLedgeManager::OnSceneReset(void* aiManager) {
    GizmoManager::OnSceneReset(aiManager);
    ai = static_cast<AIManager*>(aiManager);
    constexpr float kSide = 0.1524f;
    constexpr float kDrop = 0.05f;
    // Gives each suitable ledge a four-cornered AI area and keeps the node in aiNode. Ledges that
    // are skipped keep a null node, which OnSceneLinked takes as having nothing to link.
    for (GizmoBase* g = gizmos.Head(); g && ai; g = g->Next()) {
        GizmoLedge* l = Ledge_of(g);
        Ledge_refreshType(l);
        l->aiNode = nullptr;
        QoVec pts[4];
        const int32_t t = l->typeIndex;
        if (t == 5)
            continue;
        if (l->Straight()) {
            const QoVec a = GizmoLedge_WorldEnd(l, 0);
            const QoVec b = GizmoLedge_WorldEnd(l, 1);
            // The direction along the ledge is taken from end 1 alone, measured from the piece's
            // origin. For a ledge from x 0 to 1 at yaw 0, n is (0, 0, 0.1524) and the area covers
            // z from -0.1524 to 0.1524. A length of 0 is skipped before the division.
            const QoVec rb = Ledge_turn(Ledge_piece(l).ends[1], l->angleY);
            // rb x up, horizontal.
            QoVec n = {-rb.z, 0.0f, rb.x};
            const float len = std::sqrt(n.x * n.x + n.z * n.z);
            if (len <= 0.0f)
                continue;
            n = {n.x / len * kSide, 0.0f, n.z / len * kSide};
            pts[0] = Ledge_add(a, n);
            pts[1] = Ledge_add(b, n);
            pts[2] = Ledge_sub(b, n);
            pts[3] = Ledge_sub(a, n);
        } else {
            // A corner gets an area only when it joins two ledges: a square around its position,
            // turned with it.
            if (!l->prev || !l->next)
                continue;
            const QoVec c[4] = {
                {-kSide, 0, -kSide}, {kSide, 0, -kSide}, {kSide, 0, kSide}, {-kSide, 0, kSide}};
            for (int32_t i = 0; i < 4; ++i)
                pts[i] = Ledge_add(Ledge_turn(c[i], l->angleY), l->position);
        }
        for (QoVec& p : pts)
            p.y -= kDrop;
        l->aiNode = GizmoClimb_AddArea(ai, pts, 4, "LedgeyLedgington", l);
    }
}

void GizmoLedgeManager::OnSceneLinked(void* aiManager) {
    GizmoManager::OnSceneLinked(aiManager);
    ai = static_cast<AIManager*>(aiManager);
    int32_t ledges = 0, links = 0;
    // This needs the nodes made by OnSceneReset, so it has to run after it.
    for (GizmoBase* g = ai ? gizmos.Head() : nullptr; g; g = g->Next())
        if (GizmoLedge* l = Ledge_of(g); l->aiNode) {
            ++ledges;
            links += GizmoClimb_LinkLedge(ai, l, l->aiNode, [this](const void* owner) {
                return GizmoLedge_IsManaged(this,
                                            static_cast<GizmoBase*>(const_cast<void*>(owner)));
            });
        }
    if (ledges && GameCam_RecordsOn()) {
        char line[96];
        std::snprintf(line, sizeof line, "ledge ai links: %d ledges, %d links\n", int(ledges),
                      int(links));
        QoDebugPrint(line);
    }
}

GizmoBase* GizmoLedgeManager::CreateGizmo(WorldInfo*, const QoVec*, uint16_t) {
    return new GizmoLedge;
}

GizmoBase* GizmoLedgeManager::CloneGizmo(WorldInfo* world, GizmoBase* source, const QoVec* position,
                                         uint16_t, uint16_t yaw, uint16_t, void*) {
    GizmoLedge* from = GizmoLedge_From(source);
    if (!world || !from)
        return nullptr;
    // The clone keeps the link names and indices but not the live pointers. Links have to be
    // mutual, and the source's neighbours still point at the source.
    GizmoLedge* l = GizmoLedge_From(AddGizmo(world, position, yaw, 0));
    if (!l)
        return nullptr;
    l->boxMin = from->boxMin;
    l->boxMax = from->boxMax;
    l->carrier = from->carrier;
    l->carrierOffset = from->carrierOffset;
    l->typeCode = from->typeCode;
    l->typeIndex = from->typeIndex;
    l->options = from->options;
    l->prevIndex = from->prevIndex;
    l->nextIndex = from->nextIndex;
    l->carrierYaw = from->carrierYaw;
    l->yawChange = from->yawChange;
    std::memcpy(l->nextName, from->nextName, sizeof l->nextName);
    std::memcpy(l->prevName, from->prevName, sizeof l->prevName);
    return l;
}

// ---------------------------------------------------------------------------
// The kind

GizmoLedge* GizmoLedge_From(void* gizmo) {
    // Gives null for a null pointer, a gizmo without its class flag or another kind. That makes it
    // fit for a character's ctxObject, which other states may use for other objects.
    auto* header = static_cast<GIZMO*>(gizmo);
    if (!header || !header->classFlag || GizKind_Ledge < 0 ||
        header->kindIndex != uint8_t(GizKind_Ledge))
        return nullptr;
    return static_cast<GizmoLedge*>(static_cast<GizmoBase*>(header));
}

GizmoLedgeManager* GizmoLedge_GetManager(WorldInfo* world) {
    if (!world || !world->gizmos || GizKind_Ledge < 0)
        return nullptr;
    return dynamic_cast<GizmoLedgeManager*>(Gizmos_GetManager(world->gizmos, GizKind_Ledge));
}

GizmoBase* GizmoLedge_IsManaged(GizmoManager* manager, GizmoBase* gizmo) {
    if (!manager || !gizmo)
        return nullptr;
    // Compares addresses without looking into the gizmo, so it also works for a pointer whose kind
    // is not known.
    for (GizmoBase* g = manager->gizmos.Head(); g; g = g->Next())
        if (g == gizmo)
            return gizmo;
    return nullptr;
}

GizmoLedge* GizmoLedge_FindClosest(WorldInfo* world, const QoVec* point, GameObject* ch,
                                   float* distanceSqr) {
    GizmoLedgeManager* m = GizmoLedge_GetManager(world);
    GizmoLedge* best = nullptr;
    float bestSq = kLedgeNone;
    for (GizmoBase* g = m && point ? m->gizmos.Head() : nullptr; g; g = g->Next()) {
        GizmoLedge* l = Ledge_of(g);
        // Without a character the hidden, inactive and hot ledges take part as well. The distance
        // is measured to the ledge's position, not to the closest spot along it, and a tie keeps
        // the earlier ledge.
        if (ch && (!Ledge_usable(l) || ((l->options & kLedgeHot) && !Ledge_protected(ch))))
            continue;
        const QoVec d = Ledge_sub(l->position, *point);
        const float sq = d.x * d.x + d.y * d.y + d.z * d.z;
        if (sq < bestSq) {
            best = l;
            bestSq = sq;
        }
    }
    if (distanceSqr)
        *distanceSqr = bestSq;
    return best;
}

QoVec GizmoLedge_WorldEnd(const GizmoLedge* l, int32_t end) {
    return Ledge_add(Ledge_turn(Ledge_piece(l).ends[end ? 1 : 0], l->angleY), l->position);
}

// Moves n so that its end 0 lies on end 1 of l. After a straight ledge n takes the same yaw; after
// a corner the corner's turn is added, so yaw 0x2000 and a turn of 0x4000 give 0x6000. Two corners
// in a row are refused. The closing Init rebuilds n's box and also turns n visible and active.
int32_t GizmoLedge_JoinAtB(GizmoLedge* l, GizmoLedge* n) {
    if (!l || !n)
        return 0;
    const bool a = l->Straight();
    const bool b = n->Straight();
    if (!a && !b)
        return 0;
    const QoVec point = GizmoLedge_WorldEnd(l, 1);
    n->angleY = a ? l->angleY : uint16_t(l->angleY + Ledge_piece(l).angles[0]);
    n->position = Ledge_sub(point, Ledge_turn(Ledge_piece(n).ends[0], n->angleY));
    n->Init(Gizmo_GetWorld(n));
    return 1;
}

// The mirror of GizmoLedge_JoinAtB: end 1 of p is laid on end 0 of l. The turn to account for is
// now that of p, the ledge being moved, so the yaw depends on whether p is straight.
int32_t GizmoLedge_JoinAtA(GizmoLedge* l, GizmoLedge* p) {
    if (!l || !p)
        return 0;
    const bool a = l->Straight();
    const bool b = p->Straight();
    if (!a && !b)
        return 0;
    const QoVec point = GizmoLedge_WorldEnd(l, 0);
    p->angleY = b ? l->angleY : uint16_t(AngleDiff16(Ledge_piece(p).angles[0], l->angleY));
    // The yaw has to be set first, because the offset of the joined end is turned by it.
    p->position = Ledge_sub(point, Ledge_turn(Ledge_piece(p).ends[1], p->angleY));
    p->Init(Gizmo_GetWorld(p));
    return 1;
}

int32_t Ledge_IsBesideCamera(const QoVec* point, const GameObject* ch) {
    if (!point || !ch)
        return 0;
    const QoVec d = {point->x - ch->pos.x, 0.0f, point->z - ch->pos.z};
    // In the camera's frame x is the distance to the side; depth does not count. With a radius of
    // 0.25, a point more than 0.5 to either side is beside the camera.
    const QoVec t = Ledge_turn(d, uint16_t(-GameCam_Main.yaw));
    return std::fabs(t.x) > kLedgeCameraSide * ch->radius ? 1 : 0;
}

GizmoLedge* GizmoLedge_FindNearest(GameObject* ch, WorldInfo* world, QoVec* point,
                                   const QoVec* boxMin, const QoVec* boxMax, uint16_t* angleOut,
                                   int32_t* endB, int32_t* endA, GizmoLedge* forced) {
    // Searches for the best place to hold near the point, in each ledge's own space. Places within
    // a ledge's span and bare ends are ranked apart, and a span wins over an end however near the
    // end is. On success point becomes the contact on the ledge; with no result it stays as it
    // was.
    const bool cameraSide = GizmoLedge_CameraSide != 0;
    GizmoLedge_CameraSide = 0;
    if (endB)
        *endB = 0;
    if (endA)
        *endA = 0;
    GizmoLedgeManager* m = GizmoLedge_GetManager(world);
    if (!m || !point)
        return nullptr;
    float bestSeg = kLedgeFar, bestEnd = kLedgeFar;
    GizmoLedge* seg = nullptr;
    GizmoLedge* endLedge = nullptr;
    QoVec segPoint = {}, endPoint = {};
    uint16_t segAngle = 0, endAngle = 0;
    const bool player = ch && leap::IsPlayer(ch);
    const auto beside = [&](const QoVec& p) {
        return cameraSide && ch && Ledge_IsBesideCamera(&p, ch);
    };
    // A forced ledge, or the one an AI was sent to, is the only candidate. The forced one skips
    // the usability tests below, while the AI's own still has to pass them. The box test applies
    // to both.
    GizmoLedge* only = forced;
    if (!only && ch && !player && Char_CarryKind(ch) == kLedgeAIMode && ch->aiLedge)
        only = GizmoLedge_From(ch->aiLedge);
    GizmoBase* first = only ? only : m->gizmos.Head();
    for (GizmoBase* g = first; g; g = only ? nullptr : g->Next()) {
        GizmoLedge* l = Ledge_of(g);
        if (ch && !forced) {
            if (!Ledge_usable(l) || ((l->options & kLedgeNotPlayers) && player) ||
                ((l->options & kLedgeHot) && !Ledge_protected(ch)))
                continue;
        }
        // Boxes that merely touch still count as overlapping. Without both box corners this test
        // is left out.
        if (boxMin && boxMax &&
            (l->boxMax.x < boxMin->x || l->boxMin.x > boxMax->x || l->boxMax.y < boxMin->y ||
             l->boxMin.y > boxMax->y || l->boxMax.z < boxMin->z || l->boxMin.z > boxMax->z))
            continue;
        const LedgePiece& p = Ledge_piece(l);
        const QoVec A = p.ends[0];
        const QoVec B = p.ends[1];
        const QoVec raw = Ledge_turn({point->x - l->position.x, 0.0f, point->z - l->position.z},
                                     uint16_t(-l->angleY));
        QoVec local = raw;
        const auto endTest = [&](int32_t e) {
            const QoVec E = e ? B : A;
            const QoVec d = Ledge_sub(local, E);
            const float sq = d.x * d.x + d.z * d.z;
            const QoVec at = Ledge_add(Ledge_turn(E, l->angleY), l->position);
            // bestEnd holds squared distances and bestSeg plain ones. That works because the two
            // are not compared with each other.
            if (sq < bestEnd && !beside(at)) {
                bestEnd = sq;
                endLedge = l;
                endPoint = at;
                endAngle = uint16_t(l->angleY + (e && !p.straight ? p.angles[0] : 0));
            }
        };
        if (p.straight) {
            bool clamped = false;
            if (player) {
                // A stop applies to a free end only. Where a neighbour is linked the option is
                // ignored, so the player can shuffle across the joint. Characters who are not
                // players are not stopped at ends at all.
                const bool stopB = (l->options & kLedgeStopB) && !l->next;
                const bool stopA = (l->options & kLedgeStopA) && !l->prev;
                if (l->prev || l->next || B.x - A.x > kLedgeShort) {
                    if (stopB && B.x < local.x + kLedgeEndFlag && endB)
                        *endB = 1;
                    if (stopA && A.x > local.x - kLedgeEndFlag && endA)
                        *endA = 1;
                    if (stopB && B.x < local.x + kLedgeEndClamp) {
                        // The lower limit keeps the hold from sliding too close to end A on a
                        // short piece. On a linked piece from 0 to 0.15, end B alone would give
                        // 0.05, and the limit makes it 0.1.
                        local.x = std::fmax(B.x - kLedgeEndClamp, A.x + kLedgeEndClamp);
                        clamped = true;
                    } else if (stopA && A.x > local.x - kLedgeEndClamp) {
                        local.x = std::fmin(A.x + kLedgeEndClamp, B.x - kLedgeEndClamp);
                        clamped = true;
                    }
                } else if (l->options & (kLedgeStopA | kLedgeStopB)) {
                    // A lone piece no longer than 0.2 has no room between its clamps, so one stop
                    // option is enough to hold the player at its middle, with both ends flagged. A
                    // piece from 0 to 0.16 holds at 0.08.
                    local.x = (A.x + B.x) * 0.5f;
                    if (endA)
                        *endA = 1;
                    if (endB)
                        *endB = 1;
                    clamped = true;
                }
            }
            if (A.x <= local.x && local.x <= B.x) {
                const float d = std::sqrt(raw.x * raw.x + raw.z * raw.z);
                const QoVec at =
                    Ledge_add(Ledge_turn({local.x, 0.0f, 0.0f}, l->angleY), l->position);
                if (d < bestSeg && !beside(at)) {
                    bestSeg = d;
                    seg = l;
                    segPoint = at;
                    segAngle = l->angleY;
                }
            } else if (!clamped) {
                endTest(local.x < A.x ? 0 : 1);
            }
            continue;
        }
        // A corner.
        if (player && (l->prev == nullptr) != (l->next == nullptr))
            continue;
        // The centre of the corner's arc takes its x from end 0 and its z from end 1. The point's
        // bearing around that centre decides where on the arc it lands.
        const float px = A.x, pz = B.z;
        const uint16_t mAngle =
            uint16_t(int32_t(std::atan2(local.x - px, local.z - pz) * kLedgeYawScale));
        // More than 45 degrees away from the piece's angle the point lies off the arc, so the two
        // ends compete instead.
        if (std::abs(AngleDiff16(p.angles[0], mAngle)) > 0x2000) {
            endTest(0);
            endTest(1);
            continue;
        }
        const float radius = std::fabs(A.x);
        const QoVec arc = {px + QoSinAng(mAngle) * radius, 0.0f, pz + QoCosAng(mAngle) * radius};
        const QoVec d = Ledge_sub(arc, local);
        const float dist = std::sqrt(d.x * d.x + d.z * d.z);
        const QoVec at = Ledge_add(Ledge_turn(arc, l->angleY), l->position);
        if (dist < bestSeg && !beside(at)) {
            bestSeg = dist;
            seg = l;
            segPoint = at;
            // An angle above 0x8000 is a negative turn, as 0xC000 is -90 degrees. Such a corner
            // bends the other way, so the outward direction needs half a turn more.
            segAngle = uint16_t(mAngle + l->angleY + (p.angles[0] > 0x8000 ? 0x8000 : 0));
        }
    }
    GizmoLedge* result = seg ? seg : endLedge;
    if (result) {
        QoVec at = seg ? segPoint : endPoint;
        // The contact takes the ledge's own height, whatever the height of the point passed in.
        at.y = result->position.y;
        Ledge_setOut(point, angleOut, at, seg ? segAngle : endAngle);
    }
    return result;
}

// ---------------------------------------------------------------------------
// Hanging

int32_t Ledge_Grab(GameObject* ch, GizmoLedge* l, const QoVec* contact, uint16_t angle) {
    if (!ch || !l || !contact || CharContextId_Ledge < 0)
        return 0;
    // The old state and anim have to be read before leap::Enter puts the character into the ledge
    // state, since the choice of grab anim depends on them.
    const int32_t prevState = ch->ctx.contextId;
    const int32_t prevAnim = ch->ctx.ctxAnim;
    leap::Enter(ch, CharContextId_Ledge);
    ch->ctx.ctxObject = l;
    ch->ctx.ctxBits &= ~(kLedgeHangGrabAnim | kLedgeHangEndA | kLedgeHangEndB);
    int32_t anim = -1;
    float from = 0.0f;
    // A roll jump gets the full grab anim. Otherwise the snatch is preferred, then the grab anim
    // from its first key frame, provided that is frame 1 or later and some time remains. Failing
    // these, the hang starts in the idle anim with no countdown.
    if (leap::Has(ch, kLedgeAnimGrab)) {
        const float k = CharAnim_GetKeyFrame(ch->model, kLedgeAnimGrab, 0);
        if (prevState == CharContextId_Jump && prevAnim == kLedgeAnimRollJump)
            anim = kLedgeAnimGrab;
        else if (leap::Has(ch, kLedgeAnimSnatch))
            anim = kLedgeAnimSnatch;
        else if (k >= 1.0f &&
                 CharAnim_GetDuration(ch->typeIndex, kLedgeAnimGrab, k, 0.0f, 0) > 0.0f) {
            anim = kLedgeAnimGrab;
            from = k;
        }
    } else if (leap::Has(ch, kLedgeAnimSnatch)) {
        anim = kLedgeAnimSnatch;
    }
    if (anim >= 0) {
        Ledge_playAnim(ch, anim);
        // Set after Ledge_playAnim, which does not start an anim that is already the start anim.
        // The countdown covers only what remains from this frame on, and Ledge_input ends the grab
        // when it runs out.
        ch->anim.frame = from;
        ch->ctx.ctxCountdown = CharAnim_GetDuration(ch->typeIndex, anim, from, 0.0f, 0);
        ch->ctx.ctxBits |= kLedgeHangGrabAnim;
    } else {
        Ledge_playAnim(ch, kLedgeAnimIdle);
        ch->ctx.ctxBits &= ~kLedgeHangGrabAnim;
    }
    ch->vel = QoVec{};
    Ledge_SetHangPosition(ch, contact, uint16_t(angle + 0x8000));
    ch->targetHeading = ch->heading2 = ch->heading;
    if (QoPad* pad = Char_RumblePad(ch))
        Rumble_PadForTicks(pad, 2);
    Char_PlayGruntSfx(ch);
    Ledge_record(ch, "grab", l);
    return 0;
}

// Stores the contact and, one radius behind it against the heading, the body point. With heading 0
// and a radius of 0.25 the body lies 0.25 lower in z. A locked heading is kept, and the body is
// then placed by it and not by the heading passed in.
void Ledge_SetHangPosition(GameObject* ch, const QoVec* contact, uint16_t heading) {
    auto* l = GizmoLedge_From(ch ? ch->ctx.ctxObject : nullptr);
    if (!ch || !contact)
        return;
    if (!(ch->modeFlags & kModeFlagHeadingLocked))
        ch->heading = heading;
    const uint16_t h = ch->heading;
    ch->ctx.ctxPoints[0] = *contact;
    ch->ctx.ctxPoints[1] = {contact->x - QoSinAng(h) * ch->radius, contact->y,
                            contact->z - QoCosAng(h) * ch->radius};
    if (!l)
        return;
    // Both offsets are stored turned back by the ledge's yaw so that Ledge_hang can apply whatever
    // yaw the ledge has by then. Without a ledge they are left as they were.
    const uint16_t back = uint16_t(-l->angleY);
    QoVec body = Ledge_sub(ch->ctx.ctxPoints[1], l->position);
    body.y = 0.0f;
    ch->ctx.ledgeBodyOffset = Ledge_turn(body, back);
    ch->ctx.ledgeContactOffset = Ledge_turn(Ledge_sub(*contact, l->position), back);
}

void Ledge_UpdateCharacter(WorldInfo* world, GameObject* ch) {
    if (!ch || CharContextId_Ledge < 0)
        return;
    if (const CharTypeData* d = leap::Data(ch);
        d && (d->abilities & kLedgeTypeNeedsAnims) && !leap::Has(ch, kLedgeAnimIdle))
        return;
    // An AI whose action is no longer the ledge one drops off here. It then goes on to
    // Ledge_catch, which asks for the same action and so does not grab again.
    if (Ledge_inState(ch) && Ledge_isAI(ch) && Char_CarryKind(ch) != kLedgeAIMode)
        leap::Leave(ch);
    if (Ledge_inState(ch))
        Ledge_hang(world, ch);
    else
        Ledge_catch(world, ch);
}

int32_t Ledge_StateControl(GameObject* ch, uint16_t, PadInput*, float, float*) {
    if (!ch)
        return 3;
    const QoVec& body = ch->ctx.ctxPoints[1];
    ch->wantedVel = {(body.x - ch->topPoint.x) * kLedgeGain, (body.y - ch->topPoint.y) * kLedgeGain,
                     (body.z - ch->topPoint.z) * kLedgeGain};
    ch->vel = ch->wantedVel;
    return 3;
}

// The place of the feet while hanging: the body point lowered by the height of the body box and
// drawn back slightly against the target heading. With a null out it only tells whether the
// character hangs.
int32_t Ledge_GetHangPoint(const GameObject* ch, QoVec* out) {
    if (!ch || !Ledge_inState(ch))
        return 0;
    const float bodyHeight = ch->boxMax.y - ch->boxMin.y;
    const QoVec in = Ledge_turn({0.0f, 0.0f, -kLedgeHangInset}, ch->targetHeading);
    if (out)
        *out = {ch->ctx.ctxPoints[1].x + in.x, ch->ctx.ctxPoints[1].y - bodyHeight,
                ch->ctx.ctxPoints[1].z + in.z};
    return 1;
}

void Ledge_AbilitySearch(GameObject* ch) {
    if (!ch || !Ledge_inState(ch) || !ch->ctx.ctxObject)
        return;
    const float r = 3.0f * ch->radius;
    const float top = ch->pos.y + ch->height * ch->scale;
    const QoVec bmin = {ch->pos.x - r, top - ch->halfHeight, ch->pos.z - r};
    const QoVec bmax = {ch->pos.x + r, top, ch->pos.z + r};
    // The snapped point is thrown away; only the target heading is taken from the search, so the
    // hang itself does not move.
    QoVec point = {ch->pos.x, top, ch->pos.z};
    uint16_t angle = 0;
    if (GizmoLedge_FindNearest(ch, WorldInfo_Current, &point, &bmin, &bmax, &angle, nullptr,
                               nullptr, nullptr))
        ch->targetHeading = uint16_t(angle + 0x8000);
}

int32_t Char_IsActionHeld(const GameObject* ch) {
    if (!ch)
        return 0;
    if (leap::IsPlayer(ch))
        return (leap::Held(ch) & kPadInputCarry) ? 1 : 0;
    if (Char_CarryKind(ch) == kLedgeAIActing)
        return 1;
    return ch->aiActionKind == kLedgeAIUseAction ? 1 : 0;
}

// Differs from Char_IsActionHeld for an acting AI, which counts as pressing only while it is not
// waiting. An AI use action has no press edge and reads as pressed for as long as it lasts.
int32_t Char_IsActionPressed(const GameObject* ch) {
    if (!ch)
        return 0;
    if (leap::IsPlayer(ch))
        return (leap::Pressed(ch) & kPadInputCarry) ? 1 : 0;
    if (Char_CarryKind(ch) == kLedgeAIActing)
        return ch->aiWaiting ? 0 : 1;
    return ch->aiActionKind == kLedgeAIUseAction ? 1 : 0;
}

void GizmoLedge_ResetProgress(WorldInfo*, void* progress) {
    GizmoProgress_SetLeadingOnes(static_cast<GizmoProgress*>(progress), 2);
}

GizmoManager* GizmoLedgeManager_Create(WorldInfo* world) {
    if (GizKind_Ledge < 0 || GizKind_Ledge >= kGizTypeMaxKinds)
        return nullptr;
    return new GizmoLedgeManager(world, uint16_t(GizKind_Ledge));
}

void GizmoLedge_Describe(int32_t kind, GizmoTypeDesc* desc) {
    *desc = GizmoType_Defaults;
    desc->typeName = "Ledge";
    desc->prefix = "";
    desc->word = 0;
    desc->callbacks.createManager = GizmoLedgeManager_Create;
    desc->callbacks.progressDefaults = GizmoLedge_ResetProgress;
    desc->callbacks.flags = 0x81D0;
    // Until this holds a valid kind, GizmoLedge_From, GizmoLedge_GetManager and
    // GizmoLedgeManager_Create give null, so describing the kind has to come before any ledge is
    // used.
    GizKind_Ledge = kind;
}
