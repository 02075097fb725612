// The character's side of the grapple gizmos: latching on, the rope and the
// hook, climbing, swinging, sharing a rope and letting go.
#include "davade/pc/qoreport.h"
#include "dovidaz/charsys/CharAnimSet.h"
#include "game/characters/CharAirborne.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharLookAt.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/CharTickSeams.h"
#include "game/characters/PickupCharSeams.h"
#include "game/characters/WhipTether.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/CameraRecords.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GameHooks.h"
#include "game/flow/gameflow.h"
#include "game/frontend/ExtrasSeams.h"
#include "game/gizmokinds/GizmoGrapple.h"
#include "game/interactions/GameSfx.h"
#include "game/interactions/Rumble.h"
#include "game/maths/controlyaw.h"
#include "game/maths/gamemaths.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr float kGrapplesTwoPi = 6.28318530718f;
// Turn rate of a climber around the rope: 0x5555 of 65536 is a third of a turn per second.
constexpr int32_t kGrapplesSwingTurn = 0x5555;
// The swing's amplitude is counted in whole degrees, so a swing reaches at most 60 degrees before
// the grapple's swingFactor scales it.
constexpr uint8_t kGrapplesMaxSwing = 60;
// The three gains turn a distance into a velocity toward the target. A gap of 0.1 gives 2 with the
// hold gain and 0.5 with the rope gain, so a hand hold is stiff and a rope follows softly.
constexpr float kGrapplesGainThrow = 7.0f;
constexpr float kGrapplesGainHold = 20.0f;
constexpr float kGrapplesGainRope = 5.0f;
// These bits belong to several different words, and some values repeat: 0x200 is both the pull-up
// bit of grappleFlags and an ability bit, and 0x400000 is used in grappleFlags and in the movement
// flags. Test each one against its own word.
constexpr uint32_t kGrapplesSideFacing = 0x40;
constexpr uint32_t kGrapplesPullUp = 0x200;
constexpr uint32_t kGrapplesSideYaw = 0x200000;
constexpr uint32_t kGrapplesJustLatched = 0x400000;
constexpr uint32_t kGrapplesSwingUp = 0x800000;
constexpr uint32_t kGrapplesGrunted = 0x2000000;
constexpr uint32_t kGrapplesKeepsFacing = 0x40000;
constexpr uint32_t kGrapplesAtBottom = 0x20000;        // of the character flags
constexpr uint32_t kGrapplesNoLatch = 0x40000000;      // until no grapple is in reach
constexpr uint32_t kGrapplesNoShortAlone = 0x4000000;  // of the character flags
constexpr uint32_t kGrapplesShortAbility = 0x200;
constexpr uint32_t kGrapplesJumpedOff = 0x400000;  // of the first movement flag word
constexpr uint32_t kGrapplesDoubleClimb = 0x4;     // of the party's abilities
constexpr uint32_t kGrapplesActionButton = kPadInputCarry;
// The three modes are kept in ctxStage: climbing or swinging on the rope, hanging from the hook by
// hand, and the grab clip that leads from the first to the second.
constexpr uint8_t kGrapplesModeRope = 0;
constexpr uint8_t kGrapplesModeHold = 1;
constexpr uint8_t kGrapplesModeGrab = 2;
constexpr uint8_t kGrapplesAIUse = 1;
constexpr int32_t kGrapplesSfxLatch = 95;
constexpr int32_t kGrapplesSfxUp = 96;
constexpr int32_t kGrapplesSfxDown = 97;
constexpr int32_t kGrapplesSfxSwing = 98;
constexpr int32_t kGrapplesSfxLetGo = 99;
constexpr int32_t kGrapplesSfxSlide = 161;
constexpr float kGrapplesThrowReach = 0.3f;  // the rope shows this long before the throw ends
constexpr int32_t kGrapplesRopeDrawPoints = 11;
constexpr int32_t kGrapplesWhipStyle = 5;
constexpr int32_t kGrapplesSnakeExtra = 55;
constexpr uint32_t kGrapplesHangButton = 0x80;
constexpr float kGrapplesHangHold = 0.25f;
constexpr uint32_t kGrapplesSwingMirrored = 0x10000000;

// A record of the player's latch and letting go for whoever checks the
// running game from outside (with the camera records).
void Grapples_record(const GameObject* c, const char* what, const GizmoGrapple* g) {
    // Silent unless the camera records are on, and for characters that no player controls.
    if (!GameCam_RecordsOn() || !(c->charFlags & kCharFlagPlayerControlled))
        return;
    char line[160];
    std::snprintf(line, sizeof line, "grapple %s: %s at %.3f %.3f %.3f\n", what, g ? g->name : "-",
                  double(c->pos.x), double(c->pos.y), double(c->pos.z));
    QoDebugPrint(line);
}

GizmoGrapple* Grapples_of(const GameObject* c) {
    return GizmoGrapple_From(c ? c->ctx.ctxObject : nullptr);
}

// An unregistered state has a negative id and matches nobody, even a character whose own context
// id is -1.
bool Grapples_in(const GameObject* c, int32_t id) { return id >= 0 && c->ctx.contextId == id; }

bool Grapples_inAny(const GameObject* c) {
    return Grapples_in(c, CharContextId_Grapple) ||
           Grapples_in(c, CharContextId_GrappleBoomerang) ||
           Grapples_in(c, CharContextId_GrappleCatch);
}

// Some characters keep their facing on the grapple; both this file's turns and the spin while
// climbing respect that.
bool Grapples_keeps(const GameObject* c) { return (c->charFlags & kGrapplesKeepsFacing) != 0; }

void Grapples_face(GameObject* c, int32_t yaw) {
    if (!Grapples_keeps(c)) {
        // Both headings are written, so the character turns at once and does not drift back to an
        // older target heading.
        c->heading = uint16_t(yaw);
        c->targetHeading = uint16_t(yaw);
    }
}

// Tells whether a character may use a short grapple without a partner. The ability grants it and a
// character flag can take it away again.
bool Grapples_shortAlone(const GameObject* c) {
    return leap::Ability(c, kGrapplesShortAbility) && !(c->charFlags & kGrapplesNoShortAlone);
}

uint16_t Grapples_headingTo(const QoVec& from, const QoVec& to) {
    // 10430.378 is 65536 divided by two pi. The heading is 0 along +z and 0x4000 along +x; the
    // mask folds negative angles, so -x becomes 0xC000.
    return uint16_t(std::lround(std::atan2(to.x - from.x, to.z - from.z) * 10430.378) & 0xFFFF);
}

const GameCamera* Grapples_camera(const GameObject* c) {
    return c->gameCamera ? c->gameCamera : &GameCam_Main;
}

void Grapples_blend() { GameCam_BlendFromCurrent(&GameCam_Main, 0.5f, 0.0f, 1); }

float Grapples_stickMag(const GameObject* c) { return c->input ? c->input->stickMag : 0.0f; }

// The swing clip's frame follows the swing phase: 45 degrees ahead in the
// direction of travel, half a turn on for a sideways facing across the
// hook and for a mirrored swing, run backwards while swinging down.
void Grapples_swingFrame(GameObject* c) {
    const auto& x = c->ctx;
    int32_t a = x.grappleSwingPhase + 0x8000;
    if ((x.grappleFlags & kGrapplesSideFacing) && (x.grappleFlags & kGrapplesSideYaw))
        a += 0x8000;
    if (x.grappleFlags & kGrapplesSwingMirrored)
        a += 0x8000;
    const bool up = (x.grappleFlags & kGrapplesSwingUp) != 0;
    // Both directions pass the bottom on the same frame. At phase 0x8000 swinging up, t is 0x2000
    // of 65536, or 0.125; swinging down it is 0.875, which is turned round to 0.125. Over a span
    // of 40 that is frame 6, as frames count from 1.
    float t = float((a + (up ? 0x2000 : -0x2000)) & 0xFFFF) / 65536.0f;
    if (!up)
        t = 1.0f - t;
    const CharAnimEntry* entry = c->model ? CharModel_GetAnimEntry(c->model, x.ctxAnim) : nullptr;
    const float span = entry ? entry->GetLength() : 0.0f;
    if (span > 0.0f)
        c->anim.frame = span * t + 1.0f;
}

void Grapples_leave(GameObject* c) {
    // The grapple is found through the character's context, so its timer is cleared before the
    // state is left. Clearing it allows a rope to be latched again at once; callers that do not
    // want this set the no-latch flag as well.
    if (GizmoGrapple* g = Grapples_of(c))
        g->attachedTimer = 0.0f;
    leap::Leave(c);
}

bool Grapples_throwing(const GameObject* c) {
    // The throw is recognised by its clip, so changing ctxAnim is what ends it. A missing clip
    // gives a negative number and must not match a character without a clip.
    const int32_t gunout = leap::Anim("grapple_gunout");
    return gunout >= 0 && c->ctx.ctxAnim == gunout;
}

void Grapples_setAnim(GameObject* c, const char* name) {
    c->ctx.ctxAnim = int16_t(leap::Anim(name));
}

// The swing starts toward the side pushed.
void Grapples_startSwing(GameObject* c, bool left) {
    if (left)
        c->ctx.grappleFlags |= kGrapplesSwingUp;
    else
        c->ctx.grappleFlags &= ~kGrapplesSwingUp;
}

// The latch search of a character in no grapple state (or in the whip's).
void Grapples_search(GameObject* c) {
    const bool player = leap::IsPlayer(c);
    if (!player && c->aiActionKind != kGrapplesAIUse)
        return;
    const bool inJump = Grapples_in(c, CharContextId_Jump);
    const bool gliding = Grapples_in(c, CharContextId_Glide) &&
                         leap::Playing(c, leap::Anim("glide")) && !c->ctx.ctxObject;
    // A character with the no-latch flag goes on to the search in any state, not to latch but so
    // that the flag can be cleared once no grapple is in reach.
    if (!(Char_InHoldingState(c) || (c->charFlags & kGrapplesNoLatch) || inJump || gliding))
        return;
    GizmoGrapple* g = GizmoGrapple_FindForCharacter(&c->pos, c, 0.0f, nullptr, 0, 0, 0);
    // A computer-controlled character sent to a certain grapple does not take another one that
    // happens to be nearer.
    const bool otherTarget =
        !player && c->aiActionTarget && static_cast<void*>(c->aiActionTarget) != g;
    // A plain hook holds one character, while a rope may already have a user.
    if (!g || otherTarget ||
        (!g->IsRope() && GizmoGrapple_CountUsers(nullptr, g, c, nullptr) > 0)) {
        // Nothing usable is in reach any more, so the character may latch again the next time it
        // gets near a grapple.
        c->charFlags &= ~kGrapplesNoLatch;
        return;
    }
    if (c->charFlags & kGrapplesNoLatch)
        return;
    bool latch = false;
    if (g->IsRope()) {
        // A rope catches without a button: being in the air or pushing the stick is enough. A
        // running attachedTimer, set by jumping off, keeps it from catching the jumper again at
        // once. A character that does not latch just looks at the hook.
        if (g->attachedTimer <= 0.0f && (leap::StickPushed(c) || !c->onGround))
            latch = true;
        else
            Char_SetLookTarget(c, &g->hookPoint, 6, 2.0f, 1.0f, 2.0f);
    } else if (leap::Held(c) & kGrapplesActionButton) {
        latch = true;
    } else {
        Char_SetLookTarget(c, &g->hookPoint, 6, 2.0f, 1.0f, 2.0f);
    }
    // Short grapples need a fresh press of the button, so neither touching one nor keeping the
    // button held is enough.
    if (latch && g->IsShort() && !(leap::Pressed(c) & kGrapplesActionButton))
        latch = false;
    if (latch)
        GizmoGrapple_Start(c, g);
}

// The users of the rope: U1 above, U2 below (null when alone).
void Grapples_users(const GizmoGrapple* g, GameObject** upper, GameObject** lower) {
    GameObject* u[2] = {};
    GizmoGrapple_CountUsers(u, g, nullptr, nullptr);
    *upper = u[0];
    *lower = u[1];
}

float Grapples_height(const GameObject* c) { return c->boxMax.y - c->boxMin.y; }

// One frame on the rope (mode 0).
void Grapples_rope(GameObject* c, GizmoGrapple* g, uint16_t h, float dt) {
    auto& x = c->ctx;
    const bool player = leap::IsPlayer(c);
    const float before = x.grappleRopePos;
    // Runs down after the drop from a hand hold; until it is over, the stick does not turn the
    // character.
    if (x.grappleTurnDelay > 0.0f)
        x.grappleTurnDelay -= dt;
    const bool throwing = Grapples_throwing(c);
    // During the throw the same timer counts down in the climbing branch below, so it must not
    // grow here.
    if (!throwing)
        x.grappleTimer += dt;

    if (leap::Pressed(c) & kPadInputJump) {
        // Blocks the rope for a while, so that the jump that leaves it is not caught by it again.
        if (g->IsRope())
            g->attachedTimer = 1.0f;
        GizmoGrapple_LetGo(c);
        Grapples_blend();
        return;
    }
    if (g->IsRope() && (leap::Pressed(c) & kGrapplesActionButton)) {
        Grapples_leave(c);
        // Leaving clears the rope's timer, so this flag is what lets the character fall past the
        // rope it has just dropped.
        c->charFlags |= kGrapplesNoLatch;
        Grapples_blend();
        return;
    }
    // The grapple may be switched off while in use, and one carried by a holder also drops its
    // user when the holder or the ground is gone.
    if (!g->On() || (g->held && (!g->holder || !g->HasGround()))) {
        Grapples_leave(c);
        Grapples_blend();
        return;
    }
    if (!throwing) {
        // On a plain hook the button starts or stops an automatic pull upwards while the stick is
        // at rest. Pushing the stick cancels it, and on a rope it is cleared throughout.
        if (!g->IsRope() && !leap::StickPushed(c)) {
            if (leap::Pressed(c) & kGrapplesActionButton) {
                x.grappleFlags ^= kGrapplesPullUp;
                if (x.grappleFlags & kGrapplesPullUp)
                    Grapples_face(c, g->angleY + 0x8000);
            }
        } else {
            x.grappleFlags &= ~kGrapplesPullUp;
        }
    }
    // The game's hang hooks, once the hang button has been held a while.
    if (c->input && (c->input->held & kGrapplesHangButton) && c->holdTime >= kGrapplesHangHold &&
        GrappleHook_1 && GrappleHook_2 && GrappleHook_1(c))
        GrappleHook_2(c);

    // Input: the character's own stick, else a rope partner's.
    GameObject* upper = nullptr;
    GameObject* lower = nullptr;
    Grapples_users(g, &upper, &lower);
    GameObject* other = upper == c ? lower : upper;
    float m = Grapples_stickMag(c);
    uint16_t stick = GizmoGrapple_StickHeading(c, h);
    bool borrowed = false;
    // The partner's stick is used when the character's own is at rest, so both take part in the
    // same swing.
    if (m == 0.0f && other && Grapples_stickMag(other) > 0.0f) {
        m = Grapples_stickMag(other);
        stick = GizmoGrapple_StickHeading(other, h);
        borrowed = true;
    }
    bool up = false, down = false, left = false, right = false;
    // Climb requests that do not come from the stick arrive in ropeClimb and count even when the
    // stick is at rest.
    if ((m > 0.0f || c->ropeClimb) && Grapples_in(c, CharContextId_Grapple) && !throwing) {
        GizmoGrapple_ReadStick(stick, c, m, h, &up, &down, &left, &right);
        if (!g->IsRope() && x.grappleTurnDelay <= 0.0f) {
            if (up)
                Grapples_face(c, g->angleY + 0x8000);
            else if (down)
                Grapples_face(c, g->angleY);
        }
        // A borrowed stick may swing a player but not move him along the rope; each player climbs
        // for himself.
        if (player && borrowed)
            up = down = false;
    }
    const bool sideways = left || right;
    // The idle clip is the default for the frame; climbing, grabbing and swinging below replace
    // it.
    if (!throwing)
        Grapples_setAnim(c, "grapple_idle");

    // Sharing the rope.
    bool sink = false, rise = false;
    if (g->IsRope()) {
        if (g->grappleFlags & kGrappleSlide) {
            const float limit = GizmoGrapple_MaxRopeLength(g, c);
            // On a sliding rope each character drifts to its rest place by itself. With a limit of
            // 5 and two characters 1 unit tall, the lower rests at 4 and the upper at 2.95. The
            // margin of 0.05 on each side keeps them from trembling around it.
            float rest = limit - Grapples_height(c);
            if (lower && c == upper)
                rest = limit - (Grapples_height(lower) + 0.05f + Grapples_height(c));
            if (!(lower && rest == 0.0f)) {
                sink = x.grappleRopePos < rest - 0.05f;
                rise = x.grappleRopePos > rest + 0.05f;
            }
        } else if (upper && lower &&
                   lower->ctx.grappleRopePos < upper->ctx.grappleRopePos + Grapples_height(upper)) {
            // Two characters whose bodies overlap move apart, normally the lower one down and the
            // upper one up. With the upper at 1, 1.2 tall, and the lower at 2, the overlap lasts
            // until there are 1.2 between them. On a short grapple the upper one sinks instead if
            // it could hang there alone.
            const bool mixed =
                g->IsShort() && (!Grapples_shortAlone(upper) || !Grapples_shortAlone(lower));
            GameObject* sinker = lower;
            if (mixed)
                sinker = Grapples_shortAlone(upper) ? upper : lower;
            sink = c == sinker;
            rise = !sink;
        }
    }

    // Set when the character moves along a rope in this frame, which keeps the swing clip from
    // replacing the climbing clip.
    bool climbed = false;
    float up1 = 1.0f, down1 = 0.75f;
    GizmoGrapple_ClimbSpeeds(c, &up1, &down1);
    // Being moved apart wins over the stick: a sinking character cannot climb, and a rising one
    // comes here even if its stick says down.
    if ((x.grappleFlags & kGrapplesPullUp) || (up && !sink) || throwing || rise) {
        if (x.grappleRopePos > 0.0f) {
            float speed = up1;
            if (throwing) {
                // The character does not climb until the throw's timer has run out. On that same
                // frame the climbing clip replaces the throw, so the throw is over for the next
                // frame.
                speed = 0.0f;
                x.grappleTimer -= dt;
                if (x.grappleTimer <= 0.0f) {
                    Grapples_face(c, g->angleY + 0x8000);
                    Grapples_setAnim(c, "grapple_up");
                    speed = up1;
                }
            } else {
                if (leap::Has(c, "grapple_up"))
                    Grapples_setAnim(c, "grapple_up");
                if (!g->IsRope())
                    Grapples_face(c, g->angleY + 0x8000);
            }
            // Position is the length of rope between hook and character, so climbing reduces it
            // and 0 is the top.
            x.grappleRopePos = std::fmax(0.0f, x.grappleRopePos - speed * dt);
            if (g->IsRope() && speed > 0.0f) {
                // Circles the rope while climbing: at 30 frames per second this adds 728 units, or
                // 4 degrees, a frame.
                if (!Grapples_keeps(c))
                    c->heading = uint16_t(c->heading + int32_t(float(kGrapplesSwingTurn) * dt));
                climbed = true;
            }
            // One grunt per climb. The flag stays set until UpdateCharacter sees the timer run out
            // with the stick released.
            if (player && !(x.grappleFlags & kGrapplesGrunted) && x.grappleGrunt <= 0.0f &&
                leap::Playing(c, leap::Anim("grapple_up"))) {
                Char_PlayGruntSfx(c);
                x.grappleGrunt = 1.0f;
                x.grappleFlags |= kGrapplesGrunted;
            }
        }
        // Reaching a plain hook.
        const float above = x.ctxPoints[0].y - c->topPoint.y;
        // With no rope left, the hand hold begins once the top of the character is less than 0.125
        // below the hold point, so the last bit is not a visible jump. Ropes and grapples carried
        // by a holder have no hand hold.
        if (x.grappleRopePos == 0.0f && !g->held && !g->IsRope() && above > 0.0f &&
            above < 0.125f) {
            if (leap::Has(c, "grapple_grab")) {
                Grapples_setAnim(c, "grapple_grab");
                x.ctxStage = int8_t(kGrapplesModeGrab);
                // In grab mode this field holds the time left of the grab clip. In rope mode the
                // same field counts how long the character has pushed against the bottom, so it
                // must be set on each change of mode.
                x.grappleBottom = leap::AnimLength(c, leap::Anim("grapple_grab"));
            } else {
                Grapples_setAnim(c, leap::Has(c, "grapple_hang") ? "grapple_hang" : "ledge_idle");
                x.ctxStage = int8_t(kGrapplesModeHold);
                Grapples_face(c, g->angleY + 0x8000);
                // A leftover delay from an earlier drop would otherwise carry over into the hold.
                x.grappleTurnDelay = 0.0f;
                CharAnimPlayer_SetAnim(&c->anim, -1);
                c->heading2 = c->heading;
            }
        } else {
            x.grappleBottom = 0.0f;
        }
    } else if (down || sink) {
        if (leap::Has(c, "grapple_down"))
            Grapples_setAnim(c, "grapple_down");
        const float limit = GizmoGrapple_MaxRopeLength(g, c);
        if (x.grappleRopePos >= limit) {
            // Lets other code see that the end of the rope is reached. UpdateCharacter clears it
            // at the start of each call, so it holds for one frame.
            c->charFlags |= kGrapplesAtBottom;
            Grapples_setAnim(c, "grapple_idle");
            // A player who keeps climbing down at the end for half a second drops off. Short
            // grapples, characters pressed down by a partner and computer-controlled characters
            // stay on.
            if (!g->IsShort() && !sink) {
                x.grappleBottom += dt;
                if (x.grappleBottom >= 0.5f && player) {
                    Grapples_leave(c);
                    // Without this flag the falling player could be caught by the same rope at
                    // once.
                    c->charFlags |= kGrapplesNoLatch;
                    return;
                }
            }
        } else {
            if (player)
                Sfx_Play(kGrapplesSfxSlide, &c->pos, 0);
            x.grappleRopePos += down1 * dt;
            // The step may overshoot the end, so the length is cut back to the limit and counts as
            // the bottom in the same frame.
            if (x.grappleRopePos > limit) {
                c->charFlags |= kGrapplesAtBottom;
                x.grappleRopePos = limit;
            }
            x.grappleBottom = 0.0f;
            if (!g->IsRope()) {
                Grapples_face(c, g->angleY);
            } else {
                if (!Grapples_keeps(c))
                    c->heading = uint16_t(c->heading + int32_t(float(kGrapplesSwingTurn) * dt));
                climbed = true;
            }
        }
    } else if (!leap::StickPushed(c) && !g->IsRope() && x.grappleRopePos < 0.1f) {
        // An idle character pulled up tight under a plain hook sinks slowly to a little slack, up
        // to 0.1, and comes to rest there.
        x.grappleRopePos = std::fmin(0.1f, x.grappleRopePos + 0.75f * dt);
    }

    // Swinging.
    float r = x.grappleRopePos;
    // The upper of two uses the lower one's length, so both swing with the same period and stay on
    // one line.
    if (c == upper && lower)
        r = lower->ctx.grappleRopePos;
    // A full swing takes r + 1 seconds: at a length of 1 the phase goes round in 2. Adding 1 keeps
    // the step finite at the very top.
    const int32_t step = int32_t(dt * 65536.0f / (r + 1.0f));
    const int32_t oldPhase = x.grappleSwingPhase;
    const bool rising = (x.grappleFlags & kGrapplesSwingUp) != 0;
    const int32_t newPhase = (oldPhase + (rising ? step : -step)) & 0xFFFF;
    x.grappleSwingPhase = uint16_t(newPhase);
    // A swing starts from rest with a push to the side: 10 degrees, an eighth of the cycle in,
    // moving toward the side pushed. The heading is fixed here, before the amplitude makes the
    // swing visible.
    if (m > 0.0f && x.grappleSwing == 0 && sideways) {
        GizmoGrapple_SetSwingHeading(c, m);
        Sfx_Play(kGrapplesSfxSwing, &c->pos, 0);
        x.grappleFlags &= ~kGrapplesSideFacing;
        x.grappleSwing = 10;
        x.grappleSwingPhase = 0x2000;
        Grapples_startSwing(c, left);
    } else {
        // The bottom of the swing is at phases 0x8000 and 0 (a wrap).
        const bool crossed = rising
                                 ? (oldPhase < 0x8000 && newPhase >= 0x8000) || newPhase < oldPhase
                                 : (oldPhase >= 0x8000 && newPhase < 0x8000) || newPhase > oldPhase;
        // The amplitude changes only at the bottom, where the rope hangs straight, so the change
        // does not show as a jump. Going up, 0x7F00 to 0x8100 counts as a crossing, and so does
        // the wrap from 0xFF00 to 0x0100.
        if (crossed) {
            // A stick at rest takes 10 degrees off, a push to the side adds 10, and a push up or
            // down takes 20 off. The sum is kept in a signed number so that it can go below 0
            // before it is clamped and stored in a byte.
            int32_t count = x.grappleSwing;
            if (m == 0.0f)
                count -= 10;
            else
                count += sideways ? 10 : -20;
            count = count < 0 ? 0 : (count > kGrapplesMaxSwing ? kGrapplesMaxSwing : count);
            x.grappleSwing = uint8_t(count);
            if (count)
                Sfx_Play(kGrapplesSfxSwing, &c->pos, 0);
        }
    }
    // The swing clip needs a rope that swings noticeably, enough length and a character that is
    // not climbing; otherwise the idle or climbing clip stays.
    if (g->IsRope() && g->swingFactor >= 0.25f && x.grappleSwing && x.grappleRopePos > 0.4f &&
        leap::StickPushed(c) && sideways && !climbed && leap::Has(c, "grapple_swing")) {
        Grapples_setAnim(c, "grapple_swing");
        Grapples_swingFrame(c);
    }

    // Climbing sounds.
    if (x.grappleRopePos < before)
        Sfx_Play(kGrapplesSfxUp, &c->topPoint, 0);
    else if (x.grappleRopePos > before)
        Sfx_Play(kGrapplesSfxDown, &c->topPoint, 0);
    // The latch ends when the chosen clip is really playing. Until then DrawCharacterRope holds
    // back the rope of a plain hook.
    if (leap::Playing(c, x.ctxAnim))
        x.grappleFlags &= ~kGrapplesJustLatched;
}

}  // namespace

constinit int32_t GrappleRope_Draws = 0;

void GizmoGrapple_SetSwingHeading(GameObject* c, float m) {
    GizmoGrapple* g = Grapples_of(c);
    if (!c || !g)
        return;
    // The swing plane lies a quarter turn to either side of the grapple's facing, and the side
    // nearer to the starting heading is taken. With angleY at 0, a heading of 0x3000 gives 0x4000
    // and a heading of 0xA000 gives 0xC000.
    uint16_t start = c->heading;
    // A character that is moving without a push on the stick swings the way it travels instead of
    // the way it faces.
    if (!(m > 0.0f || (c->vel.x == 0.0f && c->vel.z == 0.0f)))
        start = Grapples_headingTo({0.0f, 0.0f, 0.0f}, c->vel);
    const uint16_t plus = uint16_t(g->angleY + 0x4000);
    const int32_t d = AngleDiff16(start, plus);
    c->ctx.grappleSwingHeading =
        (d <= 0x4000 && d >= -0x4000) ? plus : uint16_t(g->angleY - 0x4000);
}

uint16_t GizmoGrapple_StickHeading(const GameObject* c, uint16_t h) {
    if (!c || !c->input)
        return 0;
    const uint16_t a = c->input->stickAngle;
    const GizmoGrapple* g = Grapples_of(c);
    if (!g || !(g->grappleFlags & kGrappleSlide))
        return a;
    // On a sliding rope the stick is turned by a quarter, one way or the other depending on the
    // side the camera sees it from.
    return AngleDiff16(g->angleY, h) >= 0 ? uint16_t(a + 0x4000) : uint16_t(a - 0x4000);
}

void GizmoGrapple_ReadStick(uint16_t stick, GameObject* c, float m, uint16_t h, bool* up,
                            bool* down, bool* left, bool* right) {
    *up = *down = *left = *right = false;
    GizmoGrapple* g = Grapples_of(c);
    if (!c || !g)
        return;
    const bool slide = (g->grappleFlags & kGrappleSlide) != 0;
    // Requested climbing takes precedence over the stick. Bit 1 climbs and bit 2 goes down, and on
    // a sliding rope, where characters cannot climb, neither has an effect.
    if (c->ropeClimb & 1) {
        *up = !slide;
        return;
    }
    if (c->ropeClimb & 2) {
        *down = !slide;
        return;
    }
    // Read as signed, angles up to 0x2000 either way mean up, from 0x6000 on they mean down, and
    // the quarters between are the two sides. The 32-bit type leaves room for the size of -0x8000,
    // which counts as down.
    const int32_t a = int16_t(stick);
    const int32_t size = a < 0 ? -a : a;
    if (size <= 0x2000) {
        *up = !slide;
    } else if (size >= 0x6000) {
        *down = !slide;
    } else if (g->IsRope() && g->swingFactor != 0.0f) {
        const bool isLeft = a <= 0;
        (isLeft ? *left : *right) = true;
        if (m > 0.0f && !Grapples_keeps(c)) {
            if (isLeft) {
                // The character faces along the swing, and is turned half round if that would put
                // its facing on the wrong side of the camera's heading. Through all four cases the
                // side-yaw flag says the same thing: the facing is angleY plus a quarter turn. The
                // swing clip depends on that.
                Grapples_face(c, g->angleY + 0x4000);
                c->ctx.grappleFlags |= kGrapplesSideYaw;
                if (AngleDiff16(h, c->heading) > 0) {
                    Grapples_face(c, c->heading + 0x8000);
                    c->ctx.grappleFlags &= ~kGrapplesSideYaw;
                }
            } else {
                Grapples_face(c, g->angleY - 0x4000);
                c->ctx.grappleFlags &= ~kGrapplesSideYaw;
                if (AngleDiff16(h, c->heading) < 0) {
                    Grapples_face(c, c->heading + 0x8000);
                    c->ctx.grappleFlags |= kGrapplesSideYaw;
                }
            }
            c->ctx.grappleFlags |= kGrapplesSideFacing;
        }
    }
}

void GizmoGrapple_Start(GameObject* c, GizmoGrapple* g) {
    if (!c || !g || CharContextId_Grapple < 0)
        return;
    const GameCamera* cam = Grapples_camera(c);
    // The direction from the camera to the grapple, which decides what left and right mean for the
    // stick and the swing.
    const uint16_t h = Grapples_headingTo(cam->eye, g->position);
    // A character latching by its boomerang keeps that state; the others enter the grapple state
    // first.
    if (!Grapples_in(c, CharContextId_GrappleBoomerang))
        leap::Enter(c, CharContextId_Grapple);
    auto& x = c->ctx;
    // The helpers below find the grapple through this pointer, so it must be set before the swing
    // heading is chosen or the stick is read.
    x.ctxObject = g;
    const int32_t gunout = leap::Anim("grapple_gunout");
    // The throw is played from the ground by characters that have the clip, and its length becomes
    // the time before climbing starts. In the air the character hangs at once.
    if (c->onGround && leap::Has(c, gunout)) {
        x.ctxAnim = int16_t(gunout);
        x.grappleTimer = leap::AnimLength(c, gunout);
    } else {
        Grapples_setAnim(c, "grapple_idle");
        x.grappleTimer = 0.3f;
    }
    x.grappleBottom = 0.0f;
    float pos = std::fabs(g->hangPoint.y - c->topPoint.y);
    if (g->IsRope() && g->IsShort()) {
        const float dx = g->hangPoint.x - c->topPoint.x, dy = g->hangPoint.y - c->topPoint.y,
                    dz = g->hangPoint.z - c->topPoint.z;
        // A short rope is often caught from the side, so its length is the mean of the height and
        // the straight distance: 3 across and 4 up gives 4.5.
        pos = 0.5f * (pos + std::sqrt(dx * dx + dy * dy + dz * dz));
    }
    x.grappleRopePos = pos;
    x.grappleFlags |= kGrapplesJustLatched;
    x.ctxStage = int8_t(kGrapplesModeRope);
    if (g->IsRope()) {
        x.grappleFlags &= ~kGrapplesPullUp;
    } else {
        // On a plain hook the character is pulled up without any input; on a rope it waits for the
        // stick.
        x.grappleFlags |= kGrapplesPullUp;
        if (!Grapples_throwing(c))
            Grapples_face(c, g->angleY + 0x8000);
    }
    Grapples_blend();
    int32_t side = 0;  // -1 left, 1 right
    float speed = 0.0f;
    const float run = leap::D(c).runSpeed;
    // Catching a short rope from beside it starts a swing without the stick. The side comes from
    // where the character stands as seen from the camera, and it counts as a push at running
    // speed.
    if (g->IsRope() && g->IsShort() && (g->hookPoint.x != c->pos.x || g->hookPoint.z != c->pos.z)) {
        side = AngleDiff16(Grapples_headingTo(cam->eye, c->pos), h) >= 0 ? -1 : 1;
        speed = run;
    }
    GizmoGrapple_SetSwingHeading(c, speed);
    // Lets out one frame's worth of rope and keeps the result within the longest length the
    // character may use.
    x.grappleRopePos =
        std::fmin(x.grappleRopePos + 0.75f * GameFrameTime, GizmoGrapple_MaxRopeLength(g, c));
    x.grappleFlags &= ~kGrapplesSideFacing;
    x.grappleSwingPhase = 0x2000;
    x.grappleSwing = 0;
    if (leap::IsPlayer(c) && (leap::StickPushed(c) || side)) {
        const uint16_t angle =
            side > 0 ? 0x4000 : (side < 0 ? 0xC000 : GizmoGrapple_StickHeading(c, h));
        const float m = side ? run : Grapples_stickMag(c);
        // ReadStick clears all four before anything else, so they need no values here.
        bool up, down, left, right;
        GizmoGrapple_ReadStick(angle, c, m, h, &up, &down, &left, &right);
        // A push at full running speed starts with 30 degrees and half of that with 15. A
        // character without a run speed gets no swing, which also avoids dividing by 0.
        int32_t count = (left || right) && run > 0.0f ? int32_t(m / run * 30.0f) : 0;
        if (count) {
            Sfx_Play(kGrapplesSfxSwing, &c->pos, 0);
            x.grappleSwing = uint8_t(count > kGrapplesMaxSwing ? kGrapplesMaxSwing : count);
            Grapples_startSwing(c, left);
        }
    }
    Grapples_record(c, "latch", g);
    Sfx_Play(kGrapplesSfxLatch, &c->topPoint, 0);
    Char_PlayGruntSfx(c);
    Rumble_PadForTicks(Char_RumblePad(c), 2);
    x.grappleGrunt = 1.0f;
    // The latch has just played a grunt, so the climb that follows must not add another.
    x.grappleFlags |= kGrapplesGrunted;
    x.grappleTurnDelay = 0.0f;
}

void GizmoGrapple_UpdateCharacter(GameObject* c) {
    if (!c)
        return;
    c->charFlags &= ~kGrapplesAtBottom;
    // The grapple states are registered together with the others; until all three ids are known
    // there is nothing to update.
    if (CharContextId_Grapple < 0 || CharContextId_GrappleBoomerang < 0 ||
        CharContextId_GrappleCatch < 0)
        return;
    const float dt = GameFrameTime;
    // The state's object is a grapple only in the grapple states (others
    // keep what they act on there: a hat, a whip's target).
    GizmoGrapple* g = Grapples_inAny(c) ? Grapples_of(c) : nullptr;
    if (Grapples_inAny(c)) {
        // The grapple may have been turned off or replaced since the last frame, so the state is
        // left before anything below uses it.
        if (!g || !(g->flags & kGizmoActive)) {
            Grapples_leave(c);
            return;
        }
        // A character that cannot use a short grapple alone falls off as soon as its partner is
        // gone.
        if (g->IsShort() && !Grapples_shortAlone(c)) {
            GameObject* u[2] = {};
            if (GizmoGrapple_CountUsers(u, g, nullptr, nullptr) < 2) {
                Grapples_leave(c);
                return;
            }
        }
    }
    // Characters in the boomerang or catch state come this way too, so just the plain grapple
    // state runs the modes below.
    if (!Grapples_in(c, CharContextId_Grapple)) {
        Grapples_search(c);
        return;
    }
    auto& x = c->ctx;
    if (leap::IsPlayer(c)) {
        Char_SetAIAction(c, nullptr, kGrapplesAIUse, 2, 0.0f);
    } else if (c->aiActionKind != kGrapplesAIUse ||
               (c->aiActionTarget && static_cast<void*>(c->aiActionTarget) != g)) {
        Grapples_leave(c);
        return;
    }
    // Both the timer and a released stick are needed, so holding the stick gives one grunt and not
    // a row of them.
    if (x.grappleFlags & kGrapplesGrunted) {
        x.grappleGrunt -= dt;
        if (x.grappleGrunt <= 0.0f && !leap::StickPushed(c))
            x.grappleFlags &= ~kGrapplesGrunted;
    }
    const uint16_t h = Grapples_headingTo(Grapples_camera(c)->eye, g->position);
    QoVec hold = GizmoGrapple_TurnOffset(kGizmoGrappleHookOffset,
                                         float(g->angleX) * (kGrapplesTwoPi / 65536.0f), 0.0f);
    // The body's radius is added after the tilt and before the turn, so the character keeps its
    // distance from the hook however the hook is tilted.
    hold.z += c->radius;
    const QoVec turned =
        GizmoGrapple_TurnOffset(hold, 0.0f, float(g->angleY) * (kGrapplesTwoPi / 65536.0f));
    x.ctxPoints[0] = {g->position.x + turned.x, g->position.y + turned.y, g->position.z + turned.z};

    if (x.ctxStage == kGrapplesModeHold) {
        if (leap::Pressed(c) & kPadInputJump) {
            GizmoGrapple_LetGo(c);
            return;
        }
        if (g->IsRope())
            return;
        const uint16_t a = c->input ? c->input->stickAngle : 0;
        // The stick counts as down within 45 degrees of 0x8000. The button and a climb-down
        // request do the same.
        if ((leap::StickPushed(c) && a > 0x6000 && a < 0xA000) ||
            (leap::Pressed(c) & kGrapplesActionButton) || (c->ropeClimb & 2)) {
            x.ctxStage = int8_t(kGrapplesModeRope);
            Grapples_setAnim(c, "grapple_idle");
            x.grappleBottom = 0.0f;
            // The pull-up flag must go, or the character would climb straight back to the hook it
            // is letting go of.
            x.grappleFlags &= ~(kGrapplesSideFacing | kGrapplesPullUp);
            x.grappleRopePos = 0.1f;
            x.grappleSwingPhase = 0x2000;
            x.grappleSwing = 0;
            CharAnimPlayer_SetAnim(&c->anim, -1);
            // Keeps the facing still for 0.3 seconds, so the push that left the hold does not turn
            // the character as well.
            x.grappleTurnDelay = 0.3f;
        }
        return;
    }
    if (x.ctxStage == kGrapplesModeGrab) {
        x.grappleBottom -= dt;
        // Set each frame of the grab, so the character ends it facing the hook.
        Grapples_face(c, g->angleY + 0x8000);
        c->heading2 = c->heading;
        if (x.grappleBottom > 0.0f)
            return;
        const char* hang = leap::Has(c, "grapple_hang") ? "grapple_hang"
                           : leap::Has(c, "ledge_idle") ? "ledge_idle"
                                                        : nullptr;
        // A character with neither hanging clip stays in grab mode, where StateControl still holds
        // it at the hook.
        if (!hang)
            return;
        Grapples_setAnim(c, hang);
        x.ctxStage = int8_t(kGrapplesModeHold);
        Grapples_face(c, g->angleY + 0x8000);
        x.grappleTurnDelay = 0.0f;
        CharAnimPlayer_SetAnim(&c->anim, -1);
        return;
    }
    Grapples_rope(c, g, h, dt);
}

int32_t GizmoGrapple_StateControl(GameObject* c, uint16_t, PadInput*, float, float*) {
    GizmoGrapple* g = Grapples_of(c);
    if (!c || !g)
        return 3;
    auto& x = c->ctx;
    if (Grapples_throwing(c)) {
        // During the throw the character is drawn along the ground to a place below the hook; its
        // height and current velocity are left alone.
        c->wantedVel.x = (g->hookPoint.x - c->pos.x) * kGrapplesGainThrow;
        c->wantedVel.z = (g->hookPoint.z - c->pos.z) * kGrapplesGainThrow;
        return 1;
    }
    if ((Grapples_in(c, CharContextId_Grapple) && x.ctxStage == kGrapplesModeHold) ||
        x.ctxStage == kGrapplesModeGrab) {
        // The hold point is reached by closing the gap to the top of the character. The velocity
        // is written directly as well, so no easing lets the hands lag behind the hook.
        c->wantedVel = {(x.ctxPoints[0].x - c->topPoint.x) * kGrapplesGainHold,
                        (x.ctxPoints[0].y - c->topPoint.y) * kGrapplesGainHold,
                        (x.ctxPoints[0].z - c->topPoint.z) * kGrapplesGainHold};
        c->vel = c->wantedVel;
        return 3;
    }
    QoVec target;
    GizmoGrapple_SwingPoint(c, &target);
    c->wantedVel = {(target.x - c->topPoint.x) * kGrapplesGainRope,
                    (target.y - c->topPoint.y) * kGrapplesGainRope,
                    (target.z - c->topPoint.z) * kGrapplesGainRope};
    // A rope at rest still sways a little: random noise of up to 0.05 each way plus a slow circle
    // that grows with the length, 0.15 at a length of 2.
    if (g->IsRope() && x.grappleSwing == 0) {
        const float phase = float(x.grappleSwingPhase) * (kGrapplesTwoPi / 65536.0f);
        c->wantedVel.x += (float(Rand16()) / 65535.0f - 0.5f) * 0.1f +
                          std::sin(phase) * 0.075f * x.grappleRopePos;
        c->wantedVel.z += (float(Rand16()) / 65535.0f - 0.5f) * 0.1f +
                          std::cos(phase) * 0.075f * x.grappleRopePos;
    }
    c->vel = c->wantedVel;
    return 3;
}

void GizmoGrapple_SwingPoint(const GameObject* c, QoVec* out) {
    const GizmoGrapple* g = Grapples_of(c);
    if (!c || !out || !g)
        return;
    const auto& x = c->ctx;
    GameObject* upper = nullptr;
    GameObject* lower = nullptr;
    Grapples_users(g, &upper, &lower);
    // The lower of two hangs on the line from the hook through the upper one, at its own distance,
    // so the rope looks straight through both. If the upper is exactly at the hook there is no
    // line, and the zero vector leaves the lower at the hang point.
    if (lower == c && upper) {
        QoVec d = {upper->topPoint.x - g->hookPoint.x, upper->topPoint.y - g->hookPoint.y,
                   upper->topPoint.z - g->hookPoint.z};
        const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        if (len > 0.0f)
            d = {d.x / len, d.y / len, d.z / len};
        *out = {g->hangPoint.x + d.x * x.grappleRopePos, g->hangPoint.y + d.y * x.grappleRopePos,
                g->hangPoint.z + d.z * x.grappleRopePos};
        return;
    }
    // The angle follows the sine of the phase. At phase 0x4000 with a swing of 60 and a
    // swingFactor of 0.5 it is 30 degrees, so a length of 2 puts the character 1 to the side and
    // about 1.73 down.
    const float swing = std::sin(float(x.grappleSwingPhase) * (kGrapplesTwoPi / 65536.0f)) *
                        float(x.grappleSwing) * (kGrapplesTwoPi / 360.0f) * g->swingFactor;
    const QoVec v =
        GizmoGrapple_TurnOffset({0.0f, -x.grappleRopePos, 0.0f}, swing,
                                float(x.grappleSwingHeading) * (kGrapplesTwoPi / 65536.0f));
    *out = {g->hangPoint.x + v.x, g->hangPoint.y + v.y, g->hangPoint.z + v.z};
}

void GizmoGrapple_LetGo(GameObject* c) {
    GizmoGrapple* g = Grapples_of(c);
    if (!c)
        return;
    // The jump changes the character's state, so the grapple and a copy of the context are taken
    // first; the mode at the moment of letting go is needed below.
    const GameObjectContext kept = c->ctx;
    Grapples_record(c, "let go", g);
    Char_ForceJump(c, 0, -1);
    c->moveFlags1 |= kGrapplesJumpedOff;
    Sfx_Play(kGrapplesSfxLetGo, &c->pos, 0);
    if (!g)
        return;
    if (!g->held && kept.ctxStage == kGrapplesModeHold) {
        // Jumping from a hand hold must lift the character's centre 0.1 above the grapple. The
        // speed for a rise h is the root of -2 times gravity times h: 0.5 under a gravity of -16
        // gives 4. A stronger jump is kept.
        const float h = g->position.y + 0.1f - c->centre.y;
        if (h > 0.0f) {
            const float lift = std::sqrt(h * leap::D(c).gravity * -2.0f);
            c->vel.y = std::fmax(c->vel.y, lift);
        }
    } else if (leap::IsPlayer(c) && g->IsRope() && g->swingFactor > 0.0f) {
        const float dt = GameFrameTime > 0.0f ? GameFrameTime : 1.0f / 30.0f;
        // The velocity is measured from the real movement of the last frame, since the one set on
        // the rope is a pull toward the swing point. It is then cut to running speed: 6 and 8 with
        // a run speed of 4 become 2.4 and 3.2.
        float vx = (c->pos.x - c->prevPos.x) / dt, vz = (c->pos.z - c->prevPos.z) / dt;
        const float run = leap::D(c).runSpeed;
        const float speed = std::sqrt(vx * vx + vz * vz);
        if (run > 0.0f && speed > run) {
            vx *= run / speed;
            vz *= run / speed;
        }
        if (leap::StickPushed(c)) {
            const float yaw =
                float(ControlAngleToWorldYaw(c, c->input)) * (kGrapplesTwoPi / 65536.0f);
            const float m = Grapples_stickMag(c);
            // With the stick pushed, the jump takes half of its speed from the swing and half from
            // the stick.
            vx = 0.5f * (vx + std::sin(yaw) * m * run);
            vz = 0.5f * (vz + std::cos(yaw) * m * run);
        }
        c->vel.x = vx;
        c->vel.z = vz;
        // Its air control: the easing toward the stick's velocity, which
        // comes back over a second.
        c->accelScale = std::fmax(0.0f, 1.0f - g->swingFactor);
    }
}

void GizmoGrapple_ClimbSpeeds(const GameObject* c, float* up, float* down) {
    if (!c)
        return;
    const int32_t upAnim = leap::Anim("grapple_up");
    const int32_t downAnim = leap::Anim("grapple_down");
    float u = 1.0f, d = 0.75f;
    if (upAnim >= 0 && c->ctx.ctxAnim == upAnim) {
        // A clip's own speed counts while that clip is chosen, but not below 0.5; a clip without a
        // speed falls back to the defaults of 1 up and 0.75 down.
        const float s = CharAnim_GetZSpeed(c->model, upAnim);
        u = s > 0.0f ? std::fmax(s, 0.5f) : 1.0f;
    }
    if (downAnim >= 0 && c->ctx.ctxAnim == downAnim) {
        const float s = CharAnim_GetZSpeed(c->model, downAnim);
        d = s > 0.0f ? std::fmax(s, 0.5f) : 0.75f;
    }
    if (leap::IsPlayer(c) && (Party_AbilityMask() & kGrapplesDoubleClimb)) {
        // Doubled after the floor has been applied, so a slow clip at 0.5 climbs at 1 for a player
        // whose party has the ability.
        u *= 2.0f;
        d *= 2.0f;
    }
    if (up)
        *up = u;
    if (down)
        *down = d;
}

int32_t GizmoGrapple_OnRope(const GameObject* c) {
    if (!c || !Grapples_inAny(c))
        return 0;
    // True for a character hanging by its hands, or one that has pushed against the bottom of the
    // rope for half a second. Ordinary climbing and swinging give 0.
    if (c->ctx.ctxStage == kGrapplesModeHold)
        return 1;
    return c->ctx.ctxStage == kGrapplesModeRope && c->ctx.grappleBottom >= 0.5f ? 1 : 0;
}

int32_t GizmoGrapple_HangPoint(const GameObject* c, QoVec* out) {
    const GizmoGrapple* g = c && Grapples_inAny(c) ? Grapples_of(c) : nullptr;
    if (!g)
        return 0;
    // Measured straight down from the hook by the rope's length, without the swing, so it stays
    // steady while the character moves to and fro.
    if (out)
        *out = {g->hookPoint.x, g->hookPoint.y - c->ctx.grappleRopePos, g->hookPoint.z};
    return 1;
}

void GizmoGrapple_GripPosition(const GameObject* c, QoVec* out) {
    if (!c || !out)
        return;
    if (Grapples_in(c, CharContextId_Grapple) && c->ctx.ctxStage == kGrapplesModeHold)
        *out = {c->ctx.ctxPoints[0].x, c->ctx.ctxPoints[0].y - Grapples_height(c),
                c->ctx.ctxPoints[0].z};
    else
        *out = c->pos;
}

void GizmoGrapple_DrawCharacterRope(GameObject* c, GameObject* second) {
    GizmoGrapple* g = c && Grapples_inAny(c) ? Grapples_of(c) : nullptr;
    if (!g)
        return;
    const auto& x = c->ctx;
    // Avoids drawing a rope from hands that are still in the pose of the previous clip.
    if (!g->IsRope() && (x.grappleFlags & kGrapplesJustLatched) && leap::Has(c, x.ctxAnim))
        return;
    // Hands that hold the hook itself need no rope between them.
    if (Grapples_in(c, CharContextId_Grapple) &&
        (x.ctxStage == kGrapplesModeHold || x.ctxStage == kGrapplesModeGrab))
        return;
    const int32_t gunout = leap::Anim("grapple_gunout");
    const bool throwing = gunout >= 0 && x.ctxAnim == gunout;
    // The earlier part of the throw shows no rope; the timer counts down, so a large value means
    // the throw has just begun.
    if (throwing && x.grappleTimer > kGrapplesThrowReach)
        return;
    float hands[6];
    const bool both = GizmoGrapple_GetHandPoints(hands, g, c) == 2;
    const QoVec first = {hands[0], hands[1], hands[2]};
    // With two hands the rope starts midway between them, and the second hand is added as a point
    // of its own later.
    const QoVec hand = both ? QoVec{(hands[0] + hands[3]) * 0.5f, (hands[1] + hands[4]) * 0.5f,
                                    (hands[2] + hands[5]) * 0.5f}
                            : first;
    const QoVec d = {g->hookPoint.x - hand.x, g->hookPoint.y - hand.y, g->hookPoint.z - hand.z};
    QoVec points[kGrapplesRopeDrawPoints];
    int32_t n = 0;
    points[n++] = hand;
    if (throwing) {
        // The last moments of the throw: the rope reaches out to the hook.
        const float t = std::clamp(1.0f - x.grappleTimer / kGrapplesThrowReach, 0.0f, 1.0f);
        // The end of the rope travels to the hook as the timer runs out: at 0.15 left it is
        // halfway, and at 0 it is there.
        points[n++] = {hand.x + d.x * t, hand.y + d.y * t, hand.z + d.z * t};
    } else {
        for (int32_t i = 1; i <= 5; ++i) {
            // Five equal parts from the hand to the hook, so the ribbon has points to bend at and
            // the last one lies on the hook.
            const float t = 0.2f * float(i);
            points[n++] = {hand.x + d.x * t, hand.y + d.y * t, hand.z + d.z * t};
        }
        if (both)
            points[n++] = {hands[3], hands[4], hands[5]};
        float others[6];
        if (second && n < kGrapplesRopeDrawPoints) {
            const int32_t k = GizmoGrapple_GetHandPoints(others, g, second);
            // The array holds 11 points. Six are used up to the hook, one by a second hand and up
            // to two by the partner, so the bounds matter for the grapple's own rope points that
            // come last.
            for (int32_t i = 0; i < k && n < kGrapplesRopeDrawPoints; ++i)
                points[n++] = {others[3 * i], others[3 * i + 1], others[3 * i + 2]};
        }
        if (!g->IsRope())
            for (int32_t i = 0; i < kGrappleRopePoints && n < kGrapplesRopeDrawPoints; ++i)
                points[n++] = g->rope[i].position;
    }
    int32_t style = g->ropeStyle;
    uint32_t colour = 0xFFFFFFFFu;
    // A short grapple is drawn as the character's own whip, with that character's style and a
    // colour taken at the hand.
    if (g->IsShort()) {
        style = Whip_RibbonStyle(c);
        colour = Whip_LightColour(c, &hand);
    } else if (style == kGrapplesWhipStyle && Extras_IsOn(kGrapplesSnakeExtra)) {
        style = kGrapplesWhipStyle + 1;
    }
    ++GrappleRope_Draws;
    // The length passed is the full distance from hand to hook, even while a thrown rope has not
    // reached it yet.
    Whip_DrawRibbon(points, n, colour, style, std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z));
}
