/*
 * Runs magic used by one character on another, and the catching of bolts. MagicPush_Update picks a
 * victim, puts both characters in paired states and joins them through magicLink on each side,
 * then every frame lifts, zaps or pushes until a time limit or the hold timer ends it. The
 * MagicPushed functions are the victim's side: they read the pusher's magicMode through that link
 * to choose movement, facing and collision. Char_EndMagic is the common way out; it throws a
 * levitated victim, whose flight ForcedBackGrab_Update then carries. MagicDeflect_Update does the
 * same for a caught bolt, which Char_EndMagic sends off.
 */
#include "game/gizmokinds/magic/MagicPush.h"

#include "game/gameplay/Bolts.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qolightning.h"
#include "game/builder/BuilderSeams.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharHelpers.h"
#include "game/characters/CharHits.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharLookAt.h"
#include "game/characters/CharMeleeImpact.h"
#include "game/characters/CharSight.h"
#include "game/characters/CharStun.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/flow/CameraRecords.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GamePowers.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/BlowUp.h"
#include "game/gizmos/GlowTargets.h"
#include "game/gizmos/gizmomanager.h"
#include "game/hud/GameMessages.h"
#include "game/interactions/GameSfx.h"
#include "game/interactions/MagicMover.h"
#include "game/interactions/Rumble.h"
#include "game/maths/gamemaths.h"
#include "game/progress/Darts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// The -1 entries stand until they are filled in. MagicPush_Update asks leap::Has before it plays
// one on a victim and falls back to kAnimFall.
constinit MagicPushAnims MagicPush_Anims = {-1, -1, -1};

namespace {

constexpr uint32_t kMagicPushKindMagic = 0x8;  // kind flags: "magic"
constexpr uint32_t kMagicPushKindUntargetable = 1u << 19;
constexpr uint32_t kMagicPushKindDontPush = 1u << 14;  // "dontpush"
constexpr uint32_t kMagicPushImmune = 1u << 21;        // flag word 1: "immune_to_magicpush"
constexpr uint32_t kMagicPushStaggers = 0x10;          // kind flags: staggered victims go down
constexpr uint32_t kMagicPushRowInterruptible = 0x4;
constexpr uint32_t kMagicPushKeepsTarget = 0x40000;  // of the character flags
// The hold timer starts at this 0.3 and, while the button is held, sinks no lower than
// kMagicPushHoldMin.
constexpr float kMagicPushStartHold = 0.3f;
constexpr float kMagicPushBlend = 0.5f;
constexpr float kMagicPushSpeed = 2.5f;
constexpr float kMagicPushThrowAway = 3.0f;
constexpr float kMagicPushReach = 1.25f;
constexpr float kMagicPushHoldMin = 0.2f;
constexpr float kMagicPushDeadZone = 0.25f;
constexpr float kMagicPushLiftCancel = 0.75f;
// 65536 units make a whole turn, so 182 units are about one degree and this limit is 910 units.
constexpr float kMagicPushDeg5 = 5.0f * 182.0f;  // 16-bit units
constexpr int32_t kMagicPushSfxStart = 228;
constexpr int32_t kMagicPushSfxKnockOut = 230;
constexpr int32_t kMagicPushSfxBolt = 231;
constexpr int32_t kMagicPushSfxAim = 130;
constexpr int32_t kMagicPushSfxAim2 = 131;
constexpr int32_t kMagicPushSfxAiming = 111;
constexpr uint32_t kMagicPushSpinLeft = 0x4;   // l1 of the virtual pad
constexpr uint32_t kMagicPushSpinRight = 0x8;  // r1
// The cosine of the widest angle allowed between the aim direction and a breakable, 45 degrees to
// either side.
constexpr float kMagicPushCos45 = 0.70710678f;
// Char_EndMagic works out the arc of an aimed throw with this figure, so the throw meets its aim
// only if the victim really falls at this rate.
constexpr float kMagicPushFlightGravity = 20.0f;  // a hurled character's fall, m/s^2
constexpr int32_t kMagicPushBoltKind = 47;        // GLOW_MAGIC_BOLT

// One mover and one frame for each game object slot, so several pushers can levitate at once. They
// are indexed by index & (kGameObjectCount - 1), which reaches every slot only while
// kGameObjectCount is a power of two.
MagicMover g_magicPushMovers[kGameObjectCount];
MagicMoverFrame g_magicPushFrames[kGameObjectCount];

float MagicPush_rand(float upTo) { return upTo * float(Rand16()) / 65536.0f; }

// The id >= 0 test keeps a state id that is still negative from matching a character whose
// contextId happens to be the same negative value.
bool MagicPush_in(const GameObject* c, int32_t id) {
    return id >= 0 && c && c->ctx.contextId == id;
}

void MagicPush_blend(float duration) { GameCam_BlendFromCurrent(nullptr, duration, 0.0f, 0); }

// A character without the named animation gets kAnimFall, so the result can go into ctxAnim
// without another check.
int32_t MagicPush_anim(const GameObject* c, const char* name) {
    const int32_t a = leap::Anim(name);
    return leap::Has(c, a) ? a : kAnimFall;
}

bool MagicPush_validTarget(const GameObject* c) {
    return GameObject_IsActive(c) && c->deadKind == 0 && !leap::Kind(c, kMagicPushKindUntargetable);
}

float MagicPush_horizontalSpeed(const GameObject* c) { return std::hypot(c->vel.x, c->vel.z); }

const char* MagicPush_name(const GameObject* c) {
    return c->type && c->type->fileName ? c->type->fileName : "?";
}

// A line for whoever checks the running game from outside (with the camera
// records): who lifts whom, where a hurled character flies from and how
// fast, and what it breaks.
void MagicPush_record(const char* what, const GameObject* a, const char* other, const QoVec& at) {
    // The text is built only while camera records are on. snprintf cuts a long line at the
    // buffer's size, so long names cannot overrun it.
    if (!GameCam_RecordsOn())
        return;
    char line[160];
    std::snprintf(line, sizeof line, "magic %s: %s %s at %.3f %.3f %.3f\n", what, MagicPush_name(a),
                  other, double(at.x), double(at.y), double(at.z));
    QoDebugPrint(line);
}

// Unlinks pusher and victim; a victim still pushed is set free.
void MagicPush_unlink(GameObject* p) {
    GameObject* v = p->magicLink;
    p->magicLink = nullptr;
    if (!v)
        return;
    // The victim may be linked to somebody else by now, so its link is cleared only when it still
    // points back here.
    if (v->magicLink == p)
        v->magicLink = nullptr;
    // Only a victim still in the MagicPushed state is taken out of it. One that was knocked out or
    // sent elsewhere in the meantime keeps its new state.
    v->magicPushed = 0;
    if (MagicPush_in(v, CharContextId_MagicPushed))
        leap::Leave(v);
}

// Turns a 16-bit angle into the signed turn from zero: 65000 becomes -536, so fabs of the result
// is the shortest way back to upright.
int16_t MagicPush_wrap16(int32_t a) { return int16_t(a); }

// Builds the upright plane in which the victim is moved. The flags are added with |=, so the frame
// must be freshly reset by the caller.
void MagicPush_frame(GameObject* p, GameObject* v, MagicMoverFrame* f) {
    float dx = v->pos.x - p->pos.x, dz = v->pos.z - p->pos.z;
    const float l = std::hypot(dx, dz);
    // With both characters on the same spot there is no direction to normalise, so +z stands in
    // and the division by zero is avoided.
    if (l > 0.0f) {
        dx /= l;
        dz /= l;
    } else {
        dx = 0.0f;
        dz = 1.0f;
    }
    // x sideways, y up, z toward the victim; the origin before the pusher,
    // where the victim was taken up.
    const float reach = std::fmin(std::fmax(l, 1.0f), 2.5f);
    // The rows are the x, y and z axes and the origin. For a victim 4 m off along +z, dx is 0 and
    // dz is 1, so x stays world x, and reach is clamped to 2.5, which puts the origin 2.5 m ahead
    // of the pusher and 0.7 m up.
    f->matrix = {{{dz, 0.0f, -dx, 0.0f},
                  {0.0f, 1.0f, 0.0f, 0.0f},
                  {dx, 0.0f, dz, 0.0f},
                  {p->pos.x + dx * reach, p->pos.y + 0.7f, p->pos.z + dz * reach, 1.0f}}};
    f->extentX = 0.9f;
    f->extentZ = 0.1f;
    f->extentY = 0.95f;
    f->marginX = 0.3f;
    f->marginZ = 0.0f;
    f->marginY = 0.5f;
    f->flags |= kMagicFrameSoftWalls | kMagicFrameClampGrown;
    f->plane = kMagicPlaneXY;
}

void MagicPush_stick(const GameObject* p, float* sx, float* sy) {
    *sx = p->input ? p->input->stickX : 0.0f;
    *sy = p->input ? p->input->stickY : 0.0f;
    if (std::fabs(*sx) < kMagicPushDeadZone)
        *sx = 0.0f;
    if (std::fabs(*sy) < kMagicPushDeadZone)
        *sy = 0.0f;
}

// Returns a reference, so that callers turn the chosen angle in place. Axis 1 is the pitch and
// every other value the yaw.
int32_t& MagicPush_spinAngle(GameObject* v) { return v->spinAxis == 1 ? v->spinPitch : v->spinYaw; }

// One frame of levitation; false when it ended the magic.
bool MagicPush_levitate(GameObject* p, GameObject* v, bool held, float dt) {
    MagicMover& m = g_magicPushMovers[p->index & (kGameObjectCount - 1)];
    MagicMoverFrame& f = g_magicPushFrames[p->index & (kGameObjectCount - 1)];
    float sx, sy;
    MagicPush_stick(p, &sx, &sy);
    // magicSubMode 0 is the first frame, which sets everything up. After that 1 means the button
    // has been down since the lift, 2 that it was released and the victim stays aloft, and 3 that
    // the victim now spins in pitch.
    if (p->magicSubMode == 0) {
        p->spinInput = 0.0f;
        p->liftClock = 0.0f;
        v->spinRate = 0.0f;
        v->spinAxis = 3;
        v->spinPitch = v->spinYaw = 0;
        v->magicLink = p;
        // The frame is one of the shared array and may hold the values of an earlier lift, so it
        // is cleared before MagicPush_frame adds its flags.
        f = MagicMoverFrame{};
        MagicPush_frame(p, v, &f);
        m.Reset();
        m.flags |= kMagicMoverNoWobble | kMagicMoverStillIsInput;
        const QoVec start = {v->pos.x, p->pos.y + 0.75f, v->pos.z};
        m.Begin(&start, &f);
        m.maxSpeed = 4.5f;
        m.inputSpeed = 0.35f;
        Char_TurnToFace(p, &v->pos);
        p->magicSubMode = 1;
    } else {
        m.Begin(nullptr, &f);
    }
    const bool up = !held;
    const float rate = std::fabs(v->spinRate);
    bool end = false;
    // Letting go within 0.75 s of the lift ends the magic whatever the submode.
    if (up && p->liftClock < kMagicPushLiftCancel)
        end = true;
    else if (p->magicSubMode == 1 && up) {
        // A first release while the victim spins faster than 6.5 or drifts faster than 0.45 ends
        // the magic, which throws it. A calmer release only moves on to submode 2, and the victim
        // stays up with the button free.
        if (rate > 6.5f || MagicPush_horizontalSpeed(v) > 0.45f)
            end = true;
        else
            p->magicSubMode = 2;
    } else if (p->magicSubMode == 3 && up && rate > 1.0f) {
        end = true;
    }
    QoVec norm;
    m.GetNormalisedPosition(&norm, &f);
    // With the button still in its first hold, pulling the stick down ends the magic only when the
    // victim is at the bottom of the frame and within 5 degrees of upright. After the release,
    // pulling down is enough by itself.
    if (p->magicSubMode == 1 && v->spinAxis == 3 && sy < -0.9f && norm.y < -0.9f &&
        std::fabs(float(MagicPush_wrap16(v->spinYaw))) < kMagicPushDeg5)
        end = true;
    if (p->magicSubMode > 1 && sy < -0.9f)
        end = true;
    if (end) {
        // Char_EndMagic has already parted the two and given the victim its flight. Going on would
        // overwrite that velocity, so the function must return here.
        Char_EndMagic(p);
        return false;
    }
    // The change from yaw to pitch waits until the yaw is within 5 degrees of upright, since the
    // yaw is no longer turned afterwards. The rate restarts at 0 because it belonged to the other
    // axis. Char_EndMagic throws at the aimed breakable only when the axis is 1.
    if (p->magicSubMode == 2 && v->spinAxis == 3 && rate < 10.0f &&
        std::fabs(float(MagicPush_wrap16(v->spinYaw))) < kMagicPushDeg5) {
        v->spinAxis = 1;
        v->spinRate = 0.0f;
        p->magicSubMode = 3;
    }
    QoPad* pad = Char_RumblePad(p);
    Rumble_Pad(pad, p->magicSubMode == 0 ? std::fmin(p->liftClock, 0.75f) * 0.5f
                                         : std::fabs(v->spinRate) / 30.0f * 0.5f);
    p->liftClock += dt;
    // The speed grows with the time aloft, so the lift starts gently: 2.5 after 0.75 s, and the
    // full 5.0 from 1.5 s on.
    m.farSpeed = 5.0f * std::fmin(1.0f, p->liftClock / 1.5f);
    m.nearSpeed = 0.3f;
    MagicMoverTarget target = {};
    target.point = &v->centre;
    m.Control(p, &target, &f, nullptr, 1.0f);
    m.Update(dt, &f);
    QoVec dir, vel;
    m.Follow(&target, &f, &dir, &vel, dt, nullptr);
    // Both velocities are set, and MagicPushed_Control copies x and z across again, so that the
    // victim's own movement does not pull it off the mover's path.
    v->vel = vel;
    v->wantedVel = vel;

    // Spin from the shoulder buttons, eased; the rate turns the chosen angle.
    const uint32_t buttons = leap::Held(p);
    const float want = (buttons & kMagicPushSpinRight)  ? 1.0f
                       : (buttons & kMagicPushSpinLeft) ? -1.0f
                                                        : 0.0f;
    // spinInput runs from 0 to 1 in 1/0.75, about 1.33 s, and back to 0 in 1 s. The fmin and fmax
    // stop it exactly at the wanted value, which the test against 0.0f below relies on.
    const float ease = want != 0.0f ? 0.75f : 1.0f;
    if (p->spinInput < want)
        p->spinInput = std::fmin(want, p->spinInput + ease * dt);
    else if (p->spinInput > want)
        p->spinInput = std::fmax(want, p->spinInput - ease * dt);
    int32_t& angle = MagicPush_spinAngle(v);
    // The correction: the turn (a share of a whole turn) back to upright.
    const float upright = -float(MagicPush_wrap16(angle)) / 65536.0f;
    // The pull back to upright is stronger while a spin is being asked for. At a quarter turn,
    // angle 16384, upright is -0.25, which adds -0.025 to the rate each frame without input and
    // -0.225 with it.
    const float correction = upright * (p->spinInput == 0.0f ? 0.1f : 0.9f);
    v->spinRate += 15.0f * p->spinInput * dt + correction;
    v->spinRate = std::fmax(-30.0f, std::fmin(30.0f, v->spinRate));
    // Below 20 the rate loses 3 percent a frame and dies away. From 20 upward it is not damped
    // here, and the clamp above keeps it within 30 either way.
    if (std::fabs(v->spinRate) < 20.0f)
        v->spinRate *= 0.97f;
    // The rate counts as degrees per frame: 10 turns the angle by 1820 units. The uint16_t cast
    // wraps below zero too, so 100 - 1820 becomes 63816.
    angle = int32_t(uint16_t(angle + int32_t(v->spinRate * 182.0f)));

    // Up and down win over sideways. As the dead zone has already made small values 0, any
    // sideways value left picks an animation, while a vertical one needs more than 0.4.
    const int32_t anim = sy > 0.4f    ? MagicPush_anim(v, "levitated_up")
                         : sy < -0.4f ? MagicPush_anim(v, "levitated_down")
                         : sx < 0.0f  ? MagicPush_anim(v, "levitated_left")
                         : sx > 0.0f  ? MagicPush_anim(v, "levitated_right")
                                      : MagicPush_anim(v, "levitated_idle");
    v->ctx.ctxAnim = int16_t(anim);

    // The aim: the breakable ahead along pusher to victim.
    QoVec along = {v->pos.x - p->pos.x, 0.0f, v->pos.z - p->pos.z};
    const float l = std::hypot(along.x, along.z);
    // When the two stand on one spot, along stays zero. Every dot product is then 0, below the 45
    // degree limit, and no breakable is found.
    if (l > 0.0f) {
        along.x /= l;
        along.z /= l;
    }
    MagicBlowUpAim aim = {};
    MagicPush_FindBlowUpTarget(WorldInfo_Current, p, 0, &aim, &along);
    // While levitating, magicHold serves as the aim's memory: a breakable that drops out of the
    // search stays aimed at for another second, so the aim does not flicker.
    p->magicHold -= dt;
    if (aim.found) {
        // The click and the sound come only when the aim moves to another breakable, not on each
        // frame it stays there.
        if (aim.gizmo != p->magicAim && leap::IsPlayer(p)) {
            Rumble_PadForTicks(pad, 1);
            Sfx_Play(p->playerIndex == 1 ? kMagicPushSfxAim2 : kMagicPushSfxAim, &p->pos, 0);
        }
        p->magicAim = aim.gizmo;
        p->magicAimPoint = aim.position;
        p->magicHold = 1.0f;
    } else if (p->magicHold <= 0.0f) {
        p->magicAim = nullptr;
    }
    if (p->magicAim) {
        GameMessages_AddText("[ ]", &p->magicAimPoint, 1.0f, &p->magicAimPoint, 1.0f, 255, 255, 255,
                             0, 0.5f);
        Char_ShowMeterBubble(p, &p->magicAimPoint);
        Sfx_Play(kMagicPushSfxAiming, &p->pos, 0);
    }
    return true;
}

// The end of a push: knocked out, or hit and thrown away.
void MagicPush_finish(GameObject* p, GameObject* v) {
    const bool knockOut = (p->magicMode & kMagicModeKnockOut) != 0;
    const bool lifted = (p->magicMode & (kMagicModeLift | kMagicModeLightning)) != 0;
    // A knock-out, or a victim whose kind has kMagicPushStaggers, goes down through
    // Char_Deactivate. The others take a hit instead.
    if (knockOut || leap::Kind(v, kMagicPushStaggers)) {
        // Only a knock-out that Char_Deactivate accepted marks the victim, with a stateTimer
        // between 0.2 and 0.5. The random part keeps several victims from acting in step.
        if (Char_Deactivate(v, knockOut ? 5.0f : 8.0f, nullptr) && knockOut) {
            v->magicVictimMode = kMagicVictimKnockedOut;
            v->stateTimer = 0.2f + MagicPush_rand(0.3f);
        }
        Rumble_PadWeak(Char_RumblePad(p), 0.1f);
        MagicPush_blend(kMagicPushBlend);
    } else {
        const float damage =
            (p->magicMode & kMagicModeLightning) && (v->charFlags & 0) ? 0.0f : 1.0f;
        const int32_t r = Char_TakeHit(p, v, damage, 0, 0, 1);
        // Only lifted or lightning victims are thrown, level and away from the pusher. A plain
        // push ends with the hit alone, and vel.y is left as it was.
        if (r != 2 && lifted) {
            v->hitReactTime = 0.2f;
            float dx = v->pos.x - p->pos.x, dz = v->pos.z - p->pos.z;
            const float l = std::hypot(dx, dz);
            if (l > 0.0f) {
                v->vel.x = dx / l * kMagicPushThrowAway;
                v->vel.z = dz / l * kMagicPushThrowAway;
            }
        }
    }
    // The parting comes last because the lines above still need the pair. Clearing the request bit
    // spends the order of a character that is not a player; left set, it would count as a held
    // button and permit another push.
    MagicPush_unlink(p);
    p->magicRequest &= ~kMagicRequestPush;
}

// A caught bolt turns back at its shooter (along the catcher's facing when a
// player fired it) at 4.0, its velocity eased by 3.0.
void MagicPush_holdBolt(Bolt* b, const GameObject* c, float dt) {
    const GameObject* shooter = b->owner;
    QoVec dir;
    // Without a shooter to turn back at, as with a player's own bolt, the catcher's heading is
    // used, where yaw 0 looks along +z.
    if (shooter && !leap::IsPlayer(shooter)) {
        dir = {shooter->centre.x - b->position.x, shooter->centre.y - b->position.y,
               shooter->centre.z - b->position.z};
    } else {
        const float yaw = float(c->heading) * (6.2831853f / 65536.0f);
        dir = {std::sin(yaw), 0.0f, std::cos(yaw)};
    }
    const float l = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
    if (l <= 0.0f)
        return;
    // The share of the speed difference closed in this frame: 0.1 at 30 frames a second. The cap
    // at 1 keeps a long frame from overshooting.
    const float k = std::fmin(1.0f, 3.0f * dt);
    b->velocity.x += (dir.x / l * 4.0f - b->velocity.x) * k;
    b->velocity.y += (dir.y / l * 4.0f - b->velocity.y) * k;
    b->velocity.z += (dir.z / l * 4.0f - b->velocity.z) * k;
    const float s = std::sqrt(b->velocity.x * b->velocity.x + b->velocity.y * b->velocity.y +
                              b->velocity.z * b->velocity.z);
    // direction stays the unit vector of the velocity, since Char_EndMagic sends the bolt off
    // along it. If the bolt stands still for a moment, the last direction is kept.
    if (s > 0.0f)
        b->direction = {b->velocity.x / s, b->velocity.y / s, b->velocity.z / s};
}

}  // namespace

void MagicPush_SetDefaultAnims() { MagicPush_Anims = {kAnimFall, kAnimFall, kAnimFall}; }

bool Magic_IsUser(const GameObject* c) {
    return c && leap::Kind(c, kMagicPushKindMagic) && !leap::TypeFlag(c, 1, kMagicTypeBlocked);
}

// Magic may start from no state at all, from a state whose row has the interruptible flag, or from
// the weapon in and out states even when their rows lack it.
bool Magic_IsInterruptible(const GameObject* c) {
    if (!c)
        return false;
    if (c->ctx.contextId == kCharContextNone)
        return true;
    return (leap::RowFlags(c) & kMagicPushRowInterruptible) ||
           MagicPush_in(c, CharContextId_WeaponIn) || MagicPush_in(c, CharContextId_WeaponOut);
}

bool MagicPush_Accepts(const GameObject* p, const GameObject* c, GameObject** out) {
    if (out)
        *out = nullptr;
    return p && c && c != p && !leap::Kind(c, kMagicPushKindDontPush) &&
           !leap::TypeFlag(c, 1, kMagicPushImmune);
}

// A partner is a valid third character, neither the victim itself nor the one who pushes it.
// MagicPushed_CanCollide builds on this.
bool MagicPush_IsPartner(const GameObject* victim, const GameObject* other) {
    return victim && other && other != victim && other != victim->magicLink &&
           MagicPush_validTarget(other);
}

// Finds the nearest character within 1.25 m in the half space ahead of the pusher. Kinds 1 and 2
// leave players out; MagicPush_Update passes 0, so there a player can be a victim.
GameObject* MagicPush_FindVictim(GameObject* p, int32_t kind, GameObject** out) {
    if (out)
        *out = nullptr;
    if (!p)
        return nullptr;
    // Characters in these states are passed over. An id that is still negative excludes nobody,
    // because MagicPush_in never matches it.
    const int32_t excluded[] = {CharContextId_Eaten,         CharContextId_GetIn,
                                CharContextId_BeenTakenOver, CharContextId_Deactivated,
                                CharContextId_Activate,      CharContextId_Teleport,
                                CharContextId_ZipUp,         CharContextId_ForcedBack,
                                CharContextId_Grapple,       CharContextId_GrappleBoomerang,
                                CharContextId_GrappleCatch};
    const float facingX = std::sin(float(p->heading) * (6.2831853f / 65536.0f));
    const float facingZ = std::cos(float(p->heading) * (6.2831853f / 65536.0f));
    GameObject* best = nullptr;
    float bestSq = kMagicPushReach * kMagicPushReach;
    for (GameObject* c = GameObjects_NextActive(nullptr); c; c = GameObjects_NextActive(c)) {
        if (c == p || !MagicPush_validTarget(c))
            continue;
        bool skip = false;
        for (int32_t id : excluded)
            skip = skip || MagicPush_in(c, id);
        if (skip || ((kind == 1 || kind == 2) && leap::IsPlayer(c)))
            continue;
        GameObject* second = nullptr;
        if (!MagicPush_Accepts(p, c, &second))
            continue;
        const float dx = c->pos.x - p->pos.x, dz = c->pos.z - p->pos.z;
        const float d = dx * dx + dz * dz + (c->pos.y - p->pos.y) * (c->pos.y - p->pos.y);
        // bestSq shrinks with every candidate taken, so the nearest wins and the first found keeps
        // a tie. A negative dot product means behind: with the pusher facing +z, a character at
        // (1, 0, -0.1) is near enough but is skipped.
        if (d >= bestSq || dx * facingX + dz * facingZ < 0.0f)
            continue;
        bestSq = d;
        best = c;
        if (out)
            *out = second;
    }
    return best;
}

// Chooses the standing breakable closest to the direction, not the nearest one. The direction must
// be level and of unit length, because the dot product is divided by the breakable's distance
// alone.
void MagicPush_FindBlowUpTarget(WorldInfo* world, GameObject* c, int32_t, MagicBlowUpAim* out,
                                const QoVec* direction) {
    if (!out)
        return;
    *out = MagicBlowUpAim{nullptr, {}, 0, -1};
    BlowUpManager* m = BlowUps_GetManager(world);
    if (!m || !c || !direction)
        return;
    float best = kMagicPushCos45;
    for (GizmoBase* g = m->gizmos.Head(); g; g = g->Next()) {
        BlowUp* b = BlowUp_OfManaged(g);
        if (!b || !b->IsStanding() || (b->Flags() & kBlowUpCannotThrowAt))
            continue;
        const float dx = b->position.x - c->pos.x, dz = b->position.z - c->pos.z;
        const float d = dx * dx + dz * dz + (b->position.y - c->pos.y) * (b->position.y - c->pos.y);
        const float l = std::hypot(dx, dz);
        // d is a squared distance, so the limit is 100 m. A breakable straight above or below has
        // no level direction and would divide by zero.
        if (d > 10000.0f || l <= 0.0f)
            continue;
        const float dot = (dx * direction->x + dz * direction->z) / l;
        // best starts at the 45 degree limit and rises with each find. For a direction along +z, a
        // breakable at (3, 0, 4) scores 0.8 and passes, while one at (4, 0, 3) scores 0.6 and does
        // not.
        if (dot < best)
            continue;
        best = dot;
        out->gizmo = b;
        out->position = b->position;
        out->found = 1;
        out->specialIndex = b->special ? 0 : -1;
    }
}

void Char_GetMagicHandPoints(const GameObject* c, QoVec out[2]) {
    if (!c)
        return;
    // Both points start at the character's position, so each is usable even without its locator.
    // The second hand is looked up only when the character is in no state or is pushing.
    out[0] = out[1] = c->pos;
    const CharTypeData& d = leap::D(c);
    if (leap::HasLocator(c, d.handLocators[0]))
        out[0] = leap::LocatorPoint(c, d.handLocators[0]);
    if (c->ctx.contextId == kCharContextNone || MagicPush_in(c, CharContextId_MagicPush)) {
        if (leap::HasLocator(c, d.handLocators[1]))
            out[1] = leap::LocatorPoint(c, d.handLocators[1]);
    }
}

void MagicPush_Lightning(GameObject* p, GameObject* v) {
    if (!p || !v)
        return;
    QoVec hands[2];
    Char_GetMagicHandPoints(p, hands);
    for (const QoVec& from : hands) {
        const float h = v->halfHeight * 2.0f;
        // The far end flickers between a quarter and three quarters of the victim's height: with
        // halfHeight 0.9 that is 0.45 to 1.35 above its feet.
        const QoVec to = {v->centre.x, v->pos.y + h * (0.25f + MagicPush_rand(0.5f)), v->centre.z};
        const QoVec delta = {to.x - from.x, to.y - from.y, to.z - from.z};
        QoLightningAdd(0, 0.1f, 0.1f, 0.02f, &from, &delta, 0xFF808040u, 0.1f, 0.01f);
        Sfx_Play(kMagicPushSfxBolt, &v->pos, 0);
    }
}

MagicMover* MagicPush_Mover(const GameObject* p) {
    return p ? &g_magicPushMovers[p->index & (kGameObjectCount - 1)] : nullptr;
}

// Run once a frame for a possible pusher. Outside the push state it looks for a victim and starts
// on pressed; inside it carries the push on and watches held.
void MagicPush_Update(GameObject* p, uint32_t pressed, uint32_t held) {
    if (!p || CharContextId_MagicPush < 0)
        return;
    const float dt = leap::FrameTime();
    if (!MagicPush_in(p, CharContextId_MagicPush)) {
        if (Builder_EditMode == 1 || !Char_MayUsePower(p, 1) || !Magic_IsUser(p))
            return;
        // Characters that are not players start only on a request, and they too need pressed
        // further down.
        if (!leap::IsPlayer(p) && !(p->magicRequest & kMagicRequestPush))
            return;
        if (!p->onGround || !Magic_IsInterruptible(p))
            return;
        // The target is refreshed before the button is looked at, so a victim in reach is already
        // the interact target when the press comes.
        if (Char_IsNotBusy(p, 5)) {
            GameObject* second = nullptr;
            if (GameObject* found = MagicPush_FindVictim(p, 0, &second))
                Character_SetInteractTarget(p, found, 5);
        }
        GameObject* v = p->interactionKind == 5 ? InteractTarget_GetCharacter(p) : nullptr;
        if (!v || !pressed)
            return;
        leap::Enter(p, CharContextId_MagicPush);
        p->ctx.ctxTarget = v;
        p->magicTime = 0.0f;
        p->magicHold = kMagicPushStartHold;
        p->magicSubMode = 0;
        p->magicAim = nullptr;
        p->magicLink = v;
        MagicPush_blend(kMagicPushBlend);
        // The type flags are tried in order: levitation, lightning, lift, and then the plain push.
        // Levitation returns early, and magicSubMode 0 makes MagicPush_levitate do its set-up on
        // the next call.
        if (leap::TypeFlag(p, 4, kMagicTypeLevitation)) {
            p->magicMode = kMagicModeLevitate;
            Char_EnterContext(v, CharContextId_MagicPushed, MagicPush_anim(v, "levitated_idle"));
            v->magicVictimMode = kMagicVictimLevitated;
            v->magicLink = p;
            v->magicPushed = 1;
            MagicPush_record("lift", p, MagicPush_name(v), v->pos);
            return;
        }
        int32_t anim;
        if (leap::TypeFlag(p, 4, kMagicTypeLightning)) {
            p->magicMode = kMagicModeLift | kMagicModeLightning;
            anim = MagicPush_Anims.lightning;
        } else if (leap::TypeFlag(p, 4, kMagicTypeLift)) {
            p->magicMode = kMagicModeLift;
            anim = leap::Has(v, MagicPush_Anims.lift) ? MagicPush_Anims.lift
                                                      : leap::Anim("deactivated");
        } else {
            p->magicMode = 0;
            anim = MagicPush_Anims.push;
        }
        if (!leap::Has(v, anim))
            anim = kAnimFall;
        Char_EnterContext(v, CharContextId_MagicPushed, anim);
        v->magicVictimMode = 0;
        v->magicLink = p;
        v->magicPushed = 1;
        Sfx_Play(kMagicPushSfxStart, &p->pos, 0);
        return;
    }

    Char_RaiseAlert(p, &p->pos, 0);
    // A standing request counts as a held button, so a character without a pad keeps pushing until
    // MagicPush_finish clears it.
    if (p->magicRequest & kMagicRequestPush)
        held = 1;
    GameObject* v = p->magicLink;
    const uint32_t mode = p->magicMode;
    // The victim is given up when it teleports, is no longer a valid target or has left
    // MagicPushed. Zap-only and knock-out modes do not need that last state. With v null the hold
    // timer below runs out and ends the push.
    if (v && (MagicPush_in(v, CharContextId_Teleport) || !MagicPush_validTarget(v) ||
              (!(mode & (kMagicModeZapOnly | kMagicModeKnockOut)) &&
               !MagicPush_in(v, CharContextId_MagicPushed)))) {
        MagicPush_unlink(p);
        Character_ClearInteractTarget(v);
        v = nullptr;
    }
    if (v) {
        Char_LookAtCharacter(p, v);
        Char_LookAtCharacter(v, p);
        Character_SetInteractTarget(p, v, 5);
    }
    // Levitation has its own rules for ending, so it returns before the push clock and the hold
    // timer.
    if (v && (mode & kMagicModeLevitate)) {
        MagicPush_levitate(p, v, held != 0, dt);
        return;
    }
    if (v && (mode & kMagicModeZapOnly)) {
        if (mode & kMagicModeLightning)
            MagicPush_Lightning(p, v);
    } else if (v) {
        Rumble_Pad(Char_RumblePad(v), MagicPush_rand(0.4f));
        if (mode & kMagicModeLightning)
            MagicPush_Lightning(p, v);
        const int32_t anim = v->ctx.ctxAnim;
        // The clock waits until the victim's animation is really playing, so that a slow start
        // does not cut the effect short. When the victim has no such animation or is not in
        // MagicPushed, there is nothing to wait for.
        if (!MagicPush_in(v, CharContextId_MagicPushed) || leap::Kind(v, 0x20) ||
            !leap::Has(v, anim) || leap::Playing(v, anim))
            p->magicTime += dt;
        Rumble_Pad(Char_RumblePad(p), MagicPush_rand(0.4f));
        const float duration = (mode & kMagicModeKnockOut)                       ? 0.4f
                               : (mode & (kMagicModeLift | kMagicModeLightning)) ? 2.5f
                                                                                 : 0.8f;
        if (p->magicTime >= duration) {
            MagicPush_finish(p, v);
            v = nullptr;
            // A hold of 0 fails the test just below, so Char_EndMagic still runs in this same
            // call.
            p->magicHold = 0.0f;
            if (leap::IsPlayer(p))
                leap::Judder(0.4f);
        }
    }
    // The hold timer.
    if (held && p->magicLink && p->magicHold >= kMagicPushHoldMin) {
        // Holding lets the timer sink from 0.3 to 0.2 and no further, which leaves 0.2 s to run
        // after the release. Once it is below 0.2, pressing again does not stop it.
        p->magicHold = std::fmax(kMagicPushHoldMin, p->magicHold - dt);
        return;
    }
    if (!(p->charFlags & kMagicPushKeepsTarget))
        p->magicHold -= dt;
    if (p->magicHold > 0.0f)
        return;
    // Read again because MagicPush_finish may have parted the pair above. The pointer and lifted
    // are taken before Char_EndMagic, which clears both magicLink and magicMode.
    v = p->magicLink;
    if (v && p->magicTime >= 0.4f && leap::Kind(p, kMagicPushStaggers) &&
        Char_Deactivate(v, 4.0f, nullptr))
        Rumble_Pad(Char_RumblePad(p), 0.5f);
    const bool lifted = (mode & (kMagicModeLift | kMagicModeLightning)) != 0;
    Char_EndMagic(p);
    if (v && lifted)
        v->hitReactTime = 0.2f;
}

// Sets the victim's wanted velocity from the pusher's mode: lifted ones stand still, levitated
// ones keep the mover's velocity, and plainly pushed ones slide away at 2.5, or toward the pusher
// when pulled.
int32_t MagicPushed_Control(GameObject* v, uint16_t, PadInput*, float, float* rates) {
    if (!v)
        return 1;
    GameObject* p = v->magicLink;
    if (!p) {
        v->wantedVel.x = v->wantedVel.z = 0.0f;
        return 1;
    }
    if (p->magicMode & (kMagicModeLift | kMagicModeLightning)) {
        v->wantedVel.x = v->wantedVel.z = 0.0f;
        return 3;
    }
    if (p->magicMode & kMagicModeLevitate) {
        // The mover's follow set the velocity: the victim keeps it.
        v->wantedVel.x = v->vel.x;
        v->wantedVel.z = v->vel.z;
        return 1;
    }
    const bool pulled = v->magicVictimMode == kMagicVictimPulled;
    float dx = v->pos.x - p->pos.x, dz = v->pos.z - p->pos.z;
    if (pulled) {
        dx = -dx;
        dz = -dz;
    }
    const float l = std::hypot(dx, dz);
    if (l > 0.0f) {
        v->wantedVel.x = dx / l * kMagicPushSpeed;
        v->wantedVel.z = dz / l * kMagicPushSpeed;
    }
    if (rates)
        rates[0] = rates[2] = 10.0f;
    return 1;
}

int32_t MagicPushed_Face(GameObject* v) {
    if (!v)
        return 0;
    const GameObject* p = v->magicLink;
    if (p && !(p->magicMode & (kMagicModeLift | kMagicModeLightning | kMagicModeLevitate)) &&
        (v->vel.x != 0.0f || v->vel.z != 0.0f)) {
        // 10430.378 is 65536 / 2 pi, radians to 16-bit units. A pushed victim backs away, so half
        // a turn is added to keep it facing the pusher: moving along +x gives about 16384 + 32768,
        // which looks along -x. A pulled one faces the way it moves.
        const float yaw = std::atan2(v->vel.x, v->vel.z) * 10430.378f;
        const int32_t motion =
            int32_t(yaw) + (v->magicVictimMode == kMagicVictimPulled ? 0 : 0x8000);
        v->heading = uint16_t(motion);
        return 1;
    }
    return Char_TurnToFace(v, nullptr);
}

void MagicPushed_Update(GameObject* v) {
    if (!v || !MagicPush_in(v, CharContextId_MagicPushed))
        return;
    v->magicTime += leap::FrameTime();
    GameObject* p = v->magicLink;
    const bool pushing = p && MagicPush_in(p, CharContextId_MagicPush);
    // While the pusher is still at it, the levitated victim's clock is held at 0. Should the
    // pusher leave its state without releasing the victim, the victim frees itself after one
    // second.
    if (v->magicVictimMode == kMagicVictimLevitated) {
        if (pushing)
            v->magicTime = 0.0f;
        else if (v->magicTime >= 1.0f) {
            v->magicLink = nullptr;
            leap::Leave(v);
        }
    }
}

bool MagicPushed_CanCollide(const GameObject* a, const GameObject* b) {
    // Only a plainly pushed victim counts, neither a levitated, a lifted nor a lightning one. The
    // test is made both ways round, so the order of a and b does not matter.
    auto pushedBy = [](const GameObject* v) {
        return v && v->magicPushed && v->magicVictimMode != kMagicVictimLevitated && v->magicLink &&
               !(v->magicLink->magicMode & (kMagicModeLift | kMagicModeLightning));
    };
    return (pushedBy(a) && MagicPush_IsPartner(a, b)) || (pushedBy(b) && MagicPush_IsPartner(b, a));
}

void ForcedBackGrab_Update(GameObject* v) {
    if (!v || !MagicPush_in(v, CharContextId_ForcedBackPhysicsGrab))
        return;
    const float dt = leap::FrameTime();
    int32_t zero = 0;
    // Without a spin axis the reference goes to a local zero, so the code below can write the
    // angle without touching the character.
    int32_t& angle = v->spinAxis == 1 ? v->spinPitch : v->spinAxis == 3 ? v->spinYaw : zero;
    QoVec& flight = v->magicFlight;
    const bool stop = std::hypot(flight.x, flight.z) < 0.2f &&
                      std::fabs(float(MagicPush_wrap16(angle))) < kMagicPushDeg5;
    // An unaimed throw loses its level speed once it falls faster than 1.6, the sooner the faster
    // it falls: at -2.6 and 30 frames a second a third goes each frame. An aimed throw is left
    // alone, because its arc was worked out for a constant level speed.
    if (v->vel.y < -1.6f && !v->magicAim) {
        const float k = std::fmin(1.0f, 10.0f * (std::fabs(v->vel.y) - 1.6f) * dt);
        flight.x -= flight.x * k;
        flight.z -= flight.z * k;
        const float back = std::fmin(1.0f, 9.0f * dt);
        angle = int32_t(float(MagicPush_wrap16(angle)) * (1.0f - back));
        v->ctx.ctxAnim = kAnimFall;
    } else {
        angle = int32_t(uint16_t(angle + int32_t(v->spinRate * 182.0f)));
    }
    // A hurled character strikes the breakable it meets on its way this
    // frame (points a quarter metre apart, so that a fast throw does not
    // pass through it).
    const float r = std::fmax(v->radius, 0.3f);
    QoVec points[8];
    const QoVec step = {flight.x * dt, v->vel.y * dt, flight.z * dt};
    const float travelled = std::sqrt(step.x * step.x + step.y * step.y + step.z * step.z);
    // A step of 1.0 m gives 1 + 4 = 5 points with 0.25 m between them. The array holds 8, so on
    // longer steps the points lie further apart.
    const int32_t n = std::min(8, 1 + int32_t(travelled / 0.25f));
    QoVec boxMin = v->centre, boxMax = v->centre;
    for (int32_t i = 0; i < n; ++i) {
        // The first point lies where the step began and the last at the present centre. A single
        // point is the centre itself.
        const float back = n > 1 ? float(n - 1 - i) / float(n - 1) : 0.0f;
        points[i] = {v->centre.x - step.x * back, v->centre.y - step.y * back,
                     v->centre.z - step.z * back};
        boxMin = {std::fmin(boxMin.x, points[i].x), std::fmin(boxMin.y, points[i].y),
                  std::fmin(boxMin.z, points[i].z)};
        boxMax = {std::fmax(boxMax.x, points[i].x), std::fmax(boxMax.y, points[i].y),
                  std::fmax(boxMax.z, points[i].z)};
    }
    boxMin = {boxMin.x - r, boxMin.y - r, boxMin.z - r};
    boxMax = {boxMax.x + r, boxMax.y + r, boxMax.z + r};
    // The level velocity is put back from magicFlight every frame, so nothing else can brake the
    // throw, while vel.y is left to the fall.
    v->vel.x = flight.x;
    v->vel.z = flight.z;
    v->wantedVel = v->vel;
    if (BlowUp* b = BlowUps_HitInVolume(v, points, n, r, &boxMin, &boxMax, nullptr, 1, nullptr))
        if (b->IsBlownUp()) {
            MagicPush_record("strike", v, b->name, b->position);
            // With the aim broken the throw has done its work; clearing it lets the slowing above
            // take hold from the next frame.
            v->magicAim = nullptr;
        }
    v->stateTimer -= dt;
    // The flight ends on landing, when stateTimer runs out, or when the victim is nearly still and
    // upright. The first 0.1 s is exempt from landing and stopping, because a victim may be thrown
    // while still on the ground.
    if ((v->onGround && v->vel.y <= 0.0f && v->magicTime > 0.1f) || v->stateTimer <= 0.0f ||
        (stop && v->magicTime > 0.1f)) {
        v->spinPitch = v->spinYaw = 0;
        v->magicAim = nullptr;
        leap::Leave(v);
    }
    v->magicTime += dt;
}

// The same pattern as MagicPush_Update, with a bolt for a victim and for players only: the nearest
// bolt becomes the interact target, and a press takes hold of it.
void MagicDeflect_Update(GameObject* c, uint32_t pressed, uint32_t held) {
    if (!c || CharContextId_MagicDeflect < 0)
        return;
    const float dt = leap::FrameTime();
    if (!MagicPush_in(c, CharContextId_MagicDeflect)) {
        if (!Magic_IsUser(c) || !c->onGround || !Magic_IsInterruptible(c) || !leap::IsPlayer(c))
            return;
        void* projectile = Bolt_FindNearest(-1, &c->pos, nullptr, 0, 0x1000);
        if (projectile)
            Character_SetInteractTarget(c, projectile, kMagicPushBoltKind);
        if (!projectile || !pressed)
            return;
        leap::Enter(c, CharContextId_MagicDeflect);
        c->magicTime = 0.0f;
        c->magicHold = kMagicPushStartHold;
        c->magicLink = nullptr;
        c->heldProjectile = projectile;
        c->heldThrowable = nullptr;
        MagicPush_blend(kMagicPushBlend);
        Sfx_Play(kMagicPushSfxStart, &c->pos, 0);
        return;
    }
    c->magicTime += dt;
    if (leap::IsPlayer(c))
        Rumble_Pad(Char_RumblePad(c), MagicPush_rand(0.6f));
    if (c->heldProjectile) {
        // The bolt is turned on every frame, also after the release, until Char_EndMagic lets it
        // go.
        MagicPush_holdBolt(static_cast<Bolt*>(c->heldProjectile), c, dt);
        Character_SetInteractTarget(c, c->heldProjectile, kMagicPushBoltKind);
    }
    // While the button is held, up to 1.5 s in all, the timer is set back to 0.2. The bolt
    // therefore goes off 0.2 s after the release or after that limit.
    if (held && (c->heldProjectile || c->heldThrowable) && c->magicTime < 1.5f) {
        c->magicHold = kMagicPushHoldMin;
        return;
    }
    c->magicHold -= dt;
    if (c->magicHold <= 0.0f)
        Char_EndMagic(c);
}

void Char_ClearMagicInteraction(GameObject* c) {
    if (!c)
        return;
    // A character with kMagicPushKeepsTarget keeps its interact target when the magic ends.
    if (!(c->charFlags & kMagicPushKeepsTarget))
        Character_ClearInteractTarget(c);
    leap::Leave(c);
    MagicPush_blend(kMagicPushBlend);
}

// Ends whichever magic state the character is in. Every path runs on into
// Char_ClearMagicInteraction, which leaves the current state, so a call for a character outside
// the magic states has that effect too.
void Char_EndMagic(GameObject* c) {
    if (!c)
        return;
    if (MagicPush_in(c, CharContextId_Magic) && leap::IsPlayer(c)) {
        MagicPush_blend(1.0f);
    } else if (MagicPush_in(c, CharContextId_MagicPush)) {
        GameObject* v = c->magicLink;
        // The victim is touched only when the link holds from both sides and it is still in
        // MagicPushed. Otherwise it may belong to someone else, and only the pusher's own fields
        // are cleared.
        if (v && v->magicLink == c && MagicPush_in(v, CharContextId_MagicPushed)) {
            if ((c->magicMode & kMagicModeLevitate) && CharContextId_ForcedBackPhysicsGrab >= 0) {
                Char_EnterContext(v, CharContextId_ForcedBackPhysicsGrab,
                                  MagicPush_anim(v, "levitated_thrown"));
                v->stateTimer = 2.5f;
                v->magicTime = 0.0f;
                if (leap::TypeFlag(v, 1, 0x2) && v->spinRate > 0.0f)
                    v->spinRate = -v->spinRate;
                QoVec dir;
                v->magicAim = nullptr;
                // The aim counts only for a victim spinning in pitch. In every other case it flies
                // level along the pusher's heading.
                if (v->spinAxis == 1 && c->magicAim) {
                    dir = {c->magicAimPoint.x - v->centre.x, c->magicAimPoint.y - v->centre.y,
                           c->magicAimPoint.z - v->centre.z};
                    v->magicAim = c->magicAim;
                } else {
                    const float yaw = float(c->heading) * (6.2831853f / 65536.0f);
                    dir = {std::sin(yaw), 0.0f, std::cos(yaw)};
                }
                const float l = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
                // Spin takes away from the throw: at rate 0 the speed is 30, at 10 it is 2 x (15 -
                // 5) = 20, and at the full 30 nothing is left.
                const float share = std::fabs(v->spinRate) / 30.0f * 15.0f;
                const float speed = 2.0f * std::fmax(0.0f, std::fmin(15.0f, 15.0f - share));
                if (v->magicAim && std::hypot(dir.x, dir.z) > 0.0f) {
                    // At the aim: that speed across, and the rise that
                    // brings it there under gravity (to the aim's middle).
                    const float across = std::hypot(dir.x, dir.z);
                    // At 10 m across, level with the aim and at speed 20, t is 0.5 and rise 0.5,
                    // so vel.y is 1 + 5 = 6. After 0.5 s that has climbed 3 and fallen 2.5, which
                    // is the rise wanted. The lower bound of 1 avoids a division by zero.
                    const float t = across / std::fmax(speed, 1.0f);
                    const float rise = dir.y + 0.5f;
                    v->vel = {dir.x / across * speed, rise / t + 0.5f * kMagicPushFlightGravity * t,
                              dir.z / across * speed};
                } else if (l > 0.0f) {
                    // Without an aim the throw adds to the velocity the victim already has, so a
                    // swing before the release carries over. The aimed case replaces it.
                    v->vel.x += dir.x / l * speed;
                    v->vel.y += dir.y / l * speed;
                    v->vel.z += dir.z / l * speed;
                }
                v->wantedVel = v->vel;
                // Only the level part is stored; ForcedBackGrab_Update restores it each frame and
                // takes the height from vel.y.
                v->magicFlight = {v->vel.x, 0.0f, v->vel.z};
                v->magicLink = nullptr;
                v->magicPushed = 0;
                char speedText[48];
                std::snprintf(speedText, sizeof speedText, "thrown at %.2f m/s", double(speed));
                MagicPush_record("throw", v, speedText, v->centre);
            } else {
                MagicPush_unlink(c);
            }
        }
        // Cleared only now, because the throw above still reads the pusher's mode and aim.
        c->magicLink = nullptr;
        c->magicMode = 0;
        c->magicAim = nullptr;
        c->magicSubMode = 0;
    } else if (MagicPush_in(c, CharContextId_MagicDeflect)) {
        // The held bolt goes on along the way it was turned as a deflected
        // bolt of no shooter, so that it can strike the one who fired it:
        // its reversed flight reflected about the flight is the flight.
        if (Bolt* held = static_cast<Bolt*>(c->heldProjectile)) {
            const QoVec back = {-held->direction.x, -held->direction.y, -held->direction.z};
            const Bolt* sent = Bolt_Deflect(held, &back, &held->direction, nullptr);
            // When the deflection yields a different bolt, the caught one is removed so that two
            // do not fly on. If the same bolt comes back, it must stay.
            if (sent && sent != held)
                Bolt_ClearActive(held);
        }
        c->heldProjectile = nullptr;
        c->heldThrowable = nullptr;
        leap::Leave(c);
    }
    Char_ClearMagicInteraction(c);
}

void MagicPushResetForTests() {
    MagicPush_Anims = {-1, -1, -1};
    for (MagicMover& m : g_magicPushMovers)
        m = MagicMover{};
    for (MagicMoverFrame& f : g_magicPushFrames)
        f = MagicMoverFrame{};
}
