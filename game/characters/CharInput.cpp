/*
 * Turns a pad, or an AI's steering target, into a speed and direction in the character's PadInput
 * record, then runs the control routine for that character; a second route moves path followers
 * without reading a stick. Both routes start with the same bookkeeping step, which saves last
 * frame's values before anything changes them, and finish a full run by refreshing the animation
 * state and the centre. In the record stickMag ends up as a speed in units per second, except for
 * an AI character with a forced move, whose magnitude stays 0 to 1. The screen push is a separate
 * pass that writes forcedMove. CharInput_Rules holds the shared tuning values.
 */
#include "game/characters/CharInput.h"

#include "davade/pc/qopad.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qovec.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharControlSeams.h"
#include "game/characters/CharFrameReset.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/Cheats.h"
#include "game/characters/DragBomb.h"
#include "game/characters/PairMoveChoice.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/Trailer.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/cutscenes/CutsceneSeams.h"
#include "game/flow/GameCamClip.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GameFlags.h"
#include "game/flow/gameflow.h"
#include "game/framework/CharViewSeams.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/frontend/FrontEndInputSeams.h"
#include "game/interactions/Water.h"
#include "game/levels/GameConfig.h"
#include "game/levels/TrackRide.h"
#include "game/maths/controlyaw.h"
#include "game/maths/gamemaths.h"
#include "game/maths/gamepath.h"
#include "game/maths/gameprobe.h"

// Constant-initialised, so the member defaults are in place before any run-time start-up code
// executes and cannot overwrite a value set early.
constinit CharInputRules CharInput_Rules = {};
// Indexed directly by playerIndex, so only players 0 and 1 may reach it; the caller checks this.
constinit CharInputMemory CharInput_PlayerMemory[2] = {};

namespace {

// Bits of the character's flag words the reader uses.
constexpr uint32_t kStateFlag1InputClear = 0x1000000;
constexpr uint32_t kCharFlagAiDriven = 0x200;      // a player's character the AI steers
constexpr uint32_t kCharFlagInputRead = 0x20000;   // its input was read this frame
constexpr uint32_t kCharFlagVelocityOwn = 0x4;     // cleared while the heading is locked
constexpr uint32_t kMoveFlag1NoRun = 0x80000000u;  // moveFlags1: may not run
constexpr uint32_t kMoveFlag2NoStick = 0x400;      // moveFlags2: the AI's stick is held at 0
constexpr uint32_t kMoveFlag2Run = 0x10000;        // moveFlags2: runs this frame
constexpr uint32_t kMoveFlag2Reverse = 0x100000;   // moveFlags2: the anim plays backwards
constexpr uint32_t kMoveFlag2KeepOnScreen = 1u << 24;
constexpr uint32_t kMoveFlag3FollowGround = 0x40000;  // a path mover keeps to the ground
constexpr uint32_t kMoveFlag4SkipRead = 0x1;          // the stick is not read this frame
constexpr uint32_t kMoveFlag4NoScreenPush = 0x4;
constexpr uint32_t kMoveFlag4DeactivatedMoves = 0x40;  // the AI's stick works while deactivated
constexpr uint32_t kMoveFlag5WalkOnly = 0x800;         // moveFlags5: a full stick walks
constexpr uint32_t kCtxFlag2AiReference = 0x8000;  // the AI's stick starts at its reference point
constexpr uint32_t kCtxFlag2NoLift = 0x100;
// Type data bits.
constexpr uint32_t kTypeKindSlowWhenHurt = 1u << 5;   // kind flags
constexpr uint32_t kTypeFlag2RailRider = 0x20000000;  // flag word 2
constexpr uint32_t kTypeAbilityNoTiptoe = 1u << 3;    // ability word ("no_tiptoe")
constexpr uint32_t kTypeAbilityNoControl = 1u << 7;   // ability word ("dontmove")
constexpr uint32_t kTypeKindVehicleControl = 0x2000;  // kind flags ("vehicle")

// A stick axis is a byte from 0 to 255 with its middle between two values: 127 gives -0.5 and 128
// gives 0.5. No byte reads as exactly 0, so a resting stick becomes 0 only through the dead zone.
constexpr float kStickHalfRange = 127.5f;
constexpr float kStickScale = 0.007843138f;  // 1 / 127.5
// Compared with ==, so code that clears an override must store exactly this value.
constexpr float kSpeedOverrideNone = 1e9f;
constexpr float kLiftSpeed = 1.5f;  // units per second
constexpr float kPathGroundRange = 10.0f;
constexpr float kPathGroundRate = 5.0f;
constexpr float kLeanRate = 5.0f;

bool CharInput_in(const GameObject* ch, int32_t variable) {
    return Char_InContext(ch->ctx.contextId, variable);
}

// A context without a table row counts as having no flags, so callers need no null check.
uint32_t CharInput_rowFlags2(const GameObject* ch) {
    const CharContextDef* row = CharContext_Row(ch->ctx.contextId);
    return row ? row->ctxFlags2 : 0u;
}

// The walk speed the override gives, or the type's run speed for none.
float CharInput_overrideSpeed(const GameObject* ch, const CharTypeData* data) {
    // An override replaces the run speed and the walk speed alike; while one is set, both helpers
    // return the same number.
    if (ch->walkSpeedOverride == kSpeedOverrideNone)
        return data ? data->runSpeed : 0.0f;
    return ch->walkSpeedOverride;
}

// The walk speed: the override, or the type's walk speed for none.
float CharInput_walkSpeed(const GameObject* ch, const CharTypeData* data) {
    if (ch->walkSpeedOverride == kSpeedOverrideNone)
        return data ? data->walkSpeed : 0.0f;
    return ch->walkSpeedOverride;
}

// The AI stick's magnitude (0 to 1) as a speed: below half the tiptoe speed
// none unless the AI takes slow steps, then the AI's cap (1 walk, 2 tiptoe).
float CharInput_aiSpeed(const GameObject* ch, float magnitude, const CharTypeData* data) {
    // With run speed 4, walk 2 and tiptoe 1, a magnitude of 0.1 gives 0.4, which is under 0.5 and
    // becomes 0; a magnitude of 0.75 gives 3, which cap 1 lowers to 2 and cap 2 to 1.
    float speed = magnitude * CharInput_overrideSpeed(ch, data);
    const float tiptoe = data ? data->tiptoeSpeed : 0.0f;
    const float walk = CharInput_walkSpeed(ch, data);
    if (speed < 0.5f * tiptoe && !ch->ai.slowSteps)
        speed = 0.0f;
    if (ch->ai.speedCap == 1 && speed > walk)
        speed = walk;
    else if (ch->ai.speedCap == 2 && speed > tiptoe)
        speed = tiptoe;
    return speed;
}

// Step 1 of the read, shared with the path movement: the previous values,
// the step timer and the "Doomed" timer.
void CharInput_beginFrame(GameObject* ch) {
    ch->stateFlags1 &= ~kStateFlag1InputClear;
    // The stick still holds the previous read here, so the changed bit tells whether that read
    // differed from the one before it. The comparison has to come before prevMag is overwritten.
    if (PadInput* in = ch->input) {
        if (in->stickMag != in->prevMag)
            in->flags |= kPadInputMagChanged;
        else
            in->flags &= uint8_t(~kPadInputMagChanged);
        in->prevAngle = in->stickAngle;
        in->prevMag = in->stickMag;
    }
    // These copies must be taken before any movement: the path lean, for one, is worked out from
    // prevHeading against the new heading.
    ch->prevPos = ch->pos;
    ch->prevCentre = ch->centre;
    ch->prevGroundY = ch->groundY;
    ch->prevOnGround = ch->onGround;
    ch->moveFlags2 &= ~kMoveFlag2Reverse;
    ch->prevHeading = ch->heading;
    ch->stepTimer = ch->firstFrame ? 0.0f : ch->stepTimer + GameFrameTime;
    // Counted here rather than in the control, so the timer also runs for inactive characters and
    // on frames that skip the stick read.
    if (CharInput_in(ch, CharContextId_Doomed))
        ch->ctx.ctxTimer += GameFrameTime;
}

// Steps 6.2 and 6.3: the AI's virtual stick as a magnitude and direction,
// then as a speed.
void CharInput_aiStick(GameObject* ch, PadInput* in, const CharTypeData* data) {
    const float walkDistance = CharInput_Rules.aiWalkDistance;
    // With a walk distance of 2, a target 0.5 away gives 0.25 and one 3 away gives 1. The
    // zero-distance test comes first, so an arrived character stops even when the walk distance is
    // 0, where any other distance gives a full stick and the division is avoided.
    auto toMagnitude = [walkDistance](float distance) {
        if (distance <= 0.0f)
            return 0.0f;
        if (walkDistance <= 0.0f)
            return 1.0f;
        return distance / walkDistance < 1.0f ? distance / walkDistance : 1.0f;
    };
    // This hold also drops the buttons but leaves the angle alone. With stickMode 1 neither branch
    // runs, and the magnitude already in the record is scaled to a speed below; it has to be a new
    // 0 to 1 value each frame, because what this function leaves behind is already a speed.
    if (ch->moveFlags2 & kMoveFlag2NoStick) {
        in->stickMag = 0.0f;
        in->held = in->pressed = 0;
    } else if (ch->ai.stickMode != 1) {
        if (CharInput_in(ch, CharContextId_Deactivated) &&
            !(ch->moveFlags4 & kMoveFlag4DeactivatedMoves)) {
            in->stickMag = 0.0f;
        } else if (CharInput_in(ch, CharContextId_Climb) && ch->ctx.ctxStage == 5 &&
                   ch->ctx.ctxObject) {
            // The climb measures the full distance, height included, and uses angle 0, straight up
            // on the stick. The ordinary case below ignores height.
            const QoVec* point = &ch->ctx.ctxPoints[0];
            in->stickMag = toMagnitude(QoVecDistOnly(&ch->pos, point));
            in->stickAngle = 0;
        } else {
            const QoVec* from =
                (CharInput_rowFlags2(ch) & kCtxFlag2AiReference) ? &ch->ai.refPoint : &ch->pos;
            const float dx = ch->ai.steerTarget.x - from->x;
            const float dz = ch->ai.steerTarget.z - from->z;
            // Only the horizontal distance counts, so a target directly overhead gives no stick.
            in->stickMag = toMagnitude(QoSqrt(dx * dx + dz * dz));
            // The direction is stored relative to the view, as a player's stick is, so code that
            // adds the control yaw can treat both kinds of stick alike.
            in->stickAngle =
                AngleToView(YawOfDirection(dx, dz), uint16_t(GameCam_ControlYaw() & 0xFFFF));
        }
        in->source = kPadInputSourceDigital;
    }

    // A forced move keeps the magnitude as a plain 0 to 1 value: no speed scaling, no caps and no
    // run bit.
    const bool forced = ch->forcedMove.x != 0.0f || ch->forcedMove.z != 0.0f;
    if (!forced)
        in->stickMag = CharInput_aiSpeed(ch, in->stickMag, data);
    // Moving time counts the stick left after the cut and the caps: an AI
    // creeping slower than the cut is standing.
    ch->moveTime = in->stickMag > 0.0f ? ch->moveTime + GameFrameTime : 0.0f;
    if (!forced) {
        const float speed = in->stickMag;
        const bool mayRun = !ch->ai.scripted && !(ch->moveFlags1 & kMoveFlag1NoRun);
        // With the default delay of 0.5 an AI must have been moving for half a second before it
        // runs. The other way in, sprintStart, needs a positive sprintLimit, since the step timer
        // starts at 0 and counts up.
        const bool longEnough = ch->moveTime >= CharInput_Rules.runDelay;
        const bool sprintStart =
            ch->stepTimer < CharInput_Rules.sprintLimit && !ch->firstFrame && !ch->aiHeld;
        // The small tolerance lets a speed that equals the walk speed pass despite float rounding.
        // Under a speed override the walk speed is the override itself, so only a practically full
        // stick qualifies.
        if (mayRun && speed > 0.0f && speed >= CharInput_walkSpeed(ch, data) - 0.001f &&
            (longEnough || sprintStart))
            ch->moveFlags2 |= kMoveFlag2Run;
    }
    // Points into the character, so it follows later changes of the target. Char_StickPointsBack
    // returns 0 without such a point.
    in->facePoint = &ch->ai.steerTarget;
}

// The controller record of a player's character: the game's pad of its
// player number.
const QoPad* CharInput_device(const GameObject* ch) {
    // playerIndex is checked against both ends before it indexes the pads; the entry itself may be
    // null, which the reader accepts.
    if (Game_Pads && ch->playerIndex >= 0 && ch->playerIndex < kFrameworkPadSlots)
        return Game_Pads[ch->playerIndex];
    return nullptr;
}

// Step 7.2: the stick vector in stick units (x right, z up) and its source.
uint8_t CharInput_readPad(const QoPad* pad, float* x, float* z) {
    *x = *z = 0.0f;
    // No pad is reported as no source, unlike a resting stick, which still reports analog. The
    // caller skips the player memory for the former.
    if (!pad)
        return kPadInputSourceNone;
    const uint32_t held = pad->state.buttons;
    // A held direction button overrides the analog stick completely. Opposite buttons do not
    // cancel: left beats right and up beats down. A diagonal sets both axes in full, so its scaled
    // length is about 1.41.
    if (held & (kQoPadLeft | kQoPadRight | kQoPadUp | kQoPadDown)) {
        if (held & kQoPadLeft)
            *x = -kStickHalfRange;
        else if (held & kQoPadRight)
            *x = kStickHalfRange;
        if (held & kQoPadUp)
            *z = kStickHalfRange;
        else if (held & kQoPadDown)
            *z = -kStickHalfRange;
        return kPadInputSourceDigital;
    }
    const float sx = float(pad->state.sticks[0]) - kStickHalfRange;
    // The vertical axis is negated so that up is positive: byte 0 gives 127.5.
    const float sz = -(float(pad->state.sticks[1]) - kStickHalfRange);
    // The dead zone is round: offsets of 30.5 and 29.5 give 1800.5 and read as rest. Values
    // outside it are not rescaled, so the shortest accepted vector has length 42.5 / 127.5, about
    // 0.33, already above the 0.2 cut of Char_StickSpeed.
    if (sx * sx + sz * sz < kCharInputDeadZoneSq)
        return kPadInputSourceAnalog;
    *x = sx;
    *z = sz;
    return kPadInputSourceAnalog;
}

}  // namespace

float Char_StickSpeed(const GameObject* ch, float m) {
    const CharTypeData* data = ch ? CharType_Data(ch->type) : nullptr;
    if (m < 0.2f || !data)
        return 0.0f;
    // The hurt test comes before the tiptoe step, so a slowed character walks even at a stick
    // length of 0.3, where others would tiptoe.
    const uint8_t health = ch->playerIndex >= 0 ? ch->healthLevel : ch->health;
    if ((CharType_KindFlags(ch->type) & kTypeKindSlowWhenHurt) && health < 3)
        return data->walkSpeed;
    if (m < 0.5f && !(data->abilities & kTypeAbilityNoTiptoe))
        return data->tiptoeSpeed;
    if (m < 0.8f || (ch->moveFlags5 & kMoveFlag5WalkOnly))
        return data->walkSpeed;
    return data->runSpeed;
}

namespace {

// Step 7.4: the per-player memory.
void CharInput_remember(int32_t player, uint8_t source, float speed, uint16_t dir) {
    // A digital input that stays the same is ignored until the hold timer runs out, so prevSpeed
    // and prevDir keep the pair from before the press for that long. Then the pair shifts anyway,
    // the previous one becomes equal to the current, and the timer restarts. A changed digital
    // input is stored at once, and an analog stick shifts the pair every frame.
    CharInputMemory& m = CharInput_PlayerMemory[player];
    if (m.holdTimer > 0.0f)
        m.holdTimer -= GameFrameTime;
    if (source == kPadInputSourceDigital && m.holdTimer > 0.0f && speed == m.speed && dir == m.dir)
        return;
    m.prevSpeed = m.speed;
    m.prevDir = m.dir;
    m.speed = speed;
    m.dir = dir;
    if (source == kPadInputSourceDigital)
        m.holdTimer = CharInput_Rules.holdTime;
}

// Step 7: a player's stick.
void CharInput_playerStick(GameObject* ch, PadInput* in) {
    float x = 0.0f, z = 0.0f;
    uint8_t source = kPadInputSourceNone;
    // While the game is frozen or a page withholds the stick, nothing is read: the speed becomes
    // 0, the source stays none and the player memory, its timer included, stands still.
    const bool frozen = g_gameFlow.fading || g_gameFlow.freezeWord;
    const int32_t page = ApiMenu_CurrentPageId();
    if (!frozen && (page < 0 || FrontEnd_PageTakesStick(page)) && in != FrontEnd_MenuInput)
        source = CharInput_readPad(CharInput_device(ch), &x, &z);
    x *= kStickScale;
    z *= kStickScale;
    const uint16_t dir = YawOfDirection(x, z);
    const float speed = Char_StickSpeed(ch, QoSqrt(x * x + z * z));
    const bool firstTwo = ch->playerIndex == 0 || ch->playerIndex == 1;
    if (firstTwo && source != kPadInputSourceNone)
        CharInput_remember(ch->playerIndex, source, speed, dir);
    in->stickMag = speed;
    in->stickX = x;
    in->stickY = z;
    // A released stick keeps its last angle, because a zero vector has no direction worth storing.
    if (speed > 0.0f)
        in->stickAngle = dir;
    in->source = source;
}

// Step 9: the control, after the taken-over, eaten and puppet checks.
void CharInput_control(GameObject* ch, const CharTypeData* data) {
    // The stick route uses mode 2 and the path route mode 0, so a character that switches between
    // them gets the right mode on its next update.
    ch->matrixMode = 2;
    // Runs before the no-control test, so types that may not be controlled still get their
    // behaviour step.
    Char_BehaviourPreStep(ch);
    if (data && (data->abilities & kTypeAbilityNoControl))
        return;
    if (leap::TypeFlag(ch, 1, kCharTypeF1DragBomb)) {
        DragBomb_Control(ch);
        return;
    }
    // The first of these to return true owns the frame: the ones after it are not called, and
    // neither are the water update or the normal control.
    if (Char_SpecialControl(ch) || Minecart_Update(ch) || Trailer_Follow(ch))
        return;
    Water_Update(ch);
    if (CharType_KindFlags(ch->type) & kTypeKindVehicleControl)
        Char_VehicleControl(ch);
    else
        Char_ControlRoutine(ch);
}

// Step 10: the debug lift.
void CharInput_debugLift(GameObject* ch) {
    // The switch is off by default, and the lift also needs a player-controlled, active character
    // with jump held and no menu page open.
    if (!CharInput_Rules.debugLift || ApiMenu_CurrentPageId() >= 0 ||
        !(ch->charFlags & kCharFlagPlayerControlled) || ch->inactive ||
        CharInput_in(ch, CharContextId_Doomed) || (CharInput_rowFlags2(ch) & kCtxFlag2NoLift) ||
        !ch->input || !(ch->input->held & kPadInputJump))
        return;
    // In "Techno" the controlled partner rises instead of the technician who holds the button.
    GameObject* lifted = ch;
    if (CharInput_in(ch, CharContextId_Techno) && ch->ctx.ctxTarget)
        lifted = ch->ctx.ctxTarget;
    QoVec p = lifted->pos;
    // At a frame time of 0.02 seconds this is 0.03 units per frame. Clearing the vertical speed
    // below keeps a fall from building up between lifted frames.
    p.y += kLiftSpeed * GameFrameTime;
    Char_SetPosition(lifted, &p);
    lifted->vel.y = 0.0f;
    lifted->onGround = 0;
    if (CharInput_in(lifted, CharContextId_Slide))
        lifted->ctx.contextId = kCharContextNone;
}

// The character a technician player carries in "Techno" is steered by that
// player: the carrier, or null.
const GameObject* CharInput_technoCarrier(const GameObject* ch) {
    for (const GameObject* p : PlayerCharacters)
        if (p && p != ch && (p->charFlags & kCharFlagPlayerControlled) &&
            CharInput_in(p, CharContextId_Techno) && p->ctx.ctxTarget == ch)
            return p;
    return nullptr;
}

bool CharInput_keepOnScreenContext(const GameObject* ch) {
    // The table holds the addresses of the ids because they are variables; the values are read at
    // the moment of each test.
    const int32_t* const excluded[] = {
        &CharContextId_Teleport,     &CharContextId_BigJump, &CharContextId_Grapple,
        &CharContextId_ZipUp,        &CharContextId_Techno,  &CharContextId_GrappleBoomerang,
        &CharContextId_GrappleCatch,
    };
    for (const int32_t* id : excluded)
        if (CharInput_in(ch, *id))
            return false;
    return true;
}

}  // namespace

// The bookkeeping runs whatever happens next. The early returns below skip the closing steps too,
// so prevVel and the input-read flag are not updated on those frames.
void Char_ReadInput(GameObject* ch) {
    if (!ch)
        return;
    const CharTypeData* data = CharType_Data(ch->type);
    PadInput* in = ch->input;
    // 1. and 2.
    CharInput_beginFrame(ch);
    // 3. to 8.
    if (!(ch->moveFlags4 & kMoveFlag4SkipRead)) {
        // This test sits inside the skip-read condition, so a character that skips the read goes
        // on to its control even when inactive. An inactive rail rider still gets its minecart
        // update before the return.
        if (ch->inactive) {
            if (data && (data->flagWords[1] & kTypeFlag2RailRider))
                Minecart_Update(ch);
            return;
        }
        // SDL controllers have no tilt sensor and no pad-side value: the tilt
        // flag stays clear and the value 0.
        if (in) {
            in->flags &= uint8_t(~kPadInputTilted);
            in->padSide = 0.0f;
        }
        // Cleared on every read because the AI stick only ever sets the bit; without this, one
        // running frame would last.
        ch->moveFlags2 &= ~kMoveFlag2Run;
        // A player's character that the AI steers takes the AI branch even though it is still
        // marked as player-controlled.
        const bool player =
            (ch->charFlags & kCharFlagPlayerControlled) && !(ch->charFlags & kCharFlagAiDriven);
        if (in) {
            if (player) {
                CharInput_playerStick(ch, in);
                // The open page gets its own copy of the stick, then the character's is zeroed, so
                // moving through a menu does not also move the character.
                if (FrontEnd_PageTakesStick(ApiMenu_CurrentPageId())) {
                    FrontEnd_PageStick = {in->stickMag, in->stickX, in->stickY, in->stickAngle};
                    in->stickMag = in->stickX = in->stickY = 0.0f;
                }
            } else {
                CharInput_aiStick(ch, in, data);
            }
            // The last values survive a released stick, giving later code the most recent real
            // input.
            if (in->stickMag != 0.0f) {
                in->lastMag = in->stickMag;
                in->lastAngle = in->stickAngle;
            }
        }
        // Called after the stick is final, and also for a character without an input record.
        if (FrontEnd_GuiInputHook)
            FrontEnd_GuiInputHook(ch);
    }
    // 9. and 10.
    if (CharInput_in(ch, CharContextId_BeenTakenOver) || CharInput_in(ch, CharContextId_Eaten))
        return;
    if (CharInput_in(ch, CharContextId_Puppet) && ch->ctx.ctxByte3 == 0) {
        Puppet_Tick(ch);
        return;
    }
    CharInput_control(ch, data);
    // The lift comes after the control so that its position, zero vertical speed and airborne
    // state are what the steps below see.
    CharInput_debugLift(ch);
    // 11.
    ch->prevVel = ch->vel;
    ch->charFlags |= kCharFlagInputRead;
    // With a locked heading the wanted velocity is simply the actual one, so no leftover wish
    // remains to steer towards.
    if (ch->modeFlags & kModeFlagHeadingLocked) {
        ch->charFlags &= ~kCharFlagVelocityOwn;
        ch->wantedVel = ch->vel;
    }
    Char_RefreshAnimState(ch);
    Char_UpdateCentre(ch);
}

// Advances the follower, eases the character towards the resulting point and derives velocity and
// lean from the motion. Without a walk speed override the step uses the type's run speed.
void Char_MoveAlongPath(GameObject* ch) {
    if (!ch)
        return;
    // 1.
    CharInput_beginFrame(ch);
    // Tested after the bookkeeping, so the previous values stay current even for a character
    // without a path.
    PathFollower* f = ch->pathFollower;
    if (!f || !f->path)
        return;
    const CharTypeData* data = CharType_Data(ch->type);
    const float dt = GameFrameTime;
    // 2.
    const float step = CharInput_overrideSpeed(ch, data) * dt;
    PathFollowerAdvance(f, step);
    QoVec point{};
    uint16_t yaw = 0, pitch = 0;
    PathEvalAtFraction(f->path, f->fraction, &point, &yaw, &pitch, f->looping);
    // A negative override moves the follower backwards. The character must then face the other
    // way: yaw 0x2000 becomes 0xA000, half a turn, and the slope changes sign.
    if (step < 0.0f) {
        yaw = uint16_t(yaw + 0x8000);
        pitch = uint16_t(-pitch);
    }
    // 3.
    const float turnRate = CharInput_Rules.turnRate;
    // A locked heading keeps its old target, and the two headings below continue to ease towards
    // that.
    if (!(ch->modeFlags & kModeFlagHeadingLocked))
        ch->targetHeading = yaw;
    ch->heading2 = uint16_t(AngleLerp16(ch->heading2, ch->targetHeading, turnRate));
    ch->heading = uint16_t(AngleLerp16(ch->heading, ch->targetHeading, turnRate));
    ch->pitch = uint16_t(AngleLerp16(ch->pitch, uint16_t(-pitch), turnRate));
    // 4. The side slide runs across the path: x of the offset, in the
    // path's frame.
    ch->sideSlideSpeed =
        LerpFrameScaled(ch->sideSlideSpeed, -ch->sideSlide.x, CharInput_Rules.slideRate);
    // The speed above eases towards minus the offset: an offset of 2 asks for -2 units per second,
    // so the character is drawn back to the path and the pull fades as the offset shrinks.
    ch->sideSlide.x += ch->sideSlideSpeed * dt;
    if (ch->sideSlide.x != 0.0f || ch->sideSlide.y != 0.0f || ch->sideSlide.z != 0.0f) {
        QoVec offset{};
        // Pitch has to be applied before heading, or the offset would tilt about the world's x
        // axis instead of the character's own.
        QoVecRotateX(&offset, &ch->sideSlide, ch->pitch);
        QoVecRotateY(&offset, &offset, ch->heading);
        QoVecAdd(&point, &point, &offset);
    }
    // 5.
    if (ch->moveFlags3 & kMoveFlag3FollowGround) {
        const float ground = ProbeGroundHeight(ch, &point, kPathGroundRange, -1);
        // Without ground in range the path's own height stands. Otherwise the height eases from
        // the current position to the ground plus the character's height.
        if (ground != kGameObjectNoGround)
            point.y = LerpFrameScaled(ch->pos.y, ground + ch->height, kPathGroundRate);
    }
    // 6.
    if (ch->fallTime > 0.0f && !CharInput_in(ch, CharContextId_Loop) &&
        !CharInput_in(ch, CharContextId_BarrelRoll) && !CharInput_in(ch, CharContextId_Roll) &&
        !CharInput_in(ch, CharContextId_PickUpDetonator)) {
        ch->fallTime -= dt;
        if (ch->fallTime < 0.0f)
            ch->fallTime = 0.0f;
    }
    // 7.
    const QoVec before = ch->pos;
    QoVec next{};
    VecLerpFrameScaled(&next, &ch->pos, &point, CharInput_Rules.pathRate);
    Char_Warp(ch, &next);
    // Velocity comes from the distance really covered, after the ease and the warp: 0.1 units in
    // 0.02 seconds gives 5 units per second. A zero frame time gives zero velocity instead of a
    // division by zero.
    if (dt > 0.0f) {
        QoVecSub(&ch->vel, &ch->pos, &before);
        QoVecScale(&ch->vel, &ch->vel, 1.0f / dt);
    } else {
        ch->vel = QoVec{};
    }
    ch->matrixMode = 0;
    // 8.
    if (data && data->banking > 0.0f && !CharInput_in(ch, CharContextId_LandCombatRoll) &&
        !CharInput_in(ch, CharContextId_Loop) && !CharInput_in(ch, CharContextId_BarrelRoll)) {
        // Dividing by the frame time makes the lean depend on the turn rate, not on the frame
        // length.
        const float turn = float(AngleDiff16(ch->prevHeading, ch->heading));
        float lean = (dt > 0.0f ? turn * data->banking / dt : 0.0f) +
                     ch->sideSlideSpeed * CharInput_Rules.leanScale;
        // The tilt is a 16-bit value, so the lean is clamped before the cast. A heading difference
        // of 16384 with banking 0.1 over 0.02 seconds gives 81920, which becomes 32767 and does
        // not wrap.
        lean = lean > 32767.0f ? 32767.0f : (lean < -32767.0f ? -32767.0f : lean);
        ch->tilt[0] = int16_t(QoFtoI(LerpFrameScaled(ch->tilt[0], lean, kLeanRate)));
    }
    // 9.
    Char_RefreshAnimState(ch);
    Char_UpdateCentre(ch);
}

void Char_KeepOnScreen(GameObject* ch) {
    if (!ch)
        return;
    // 1.
    ch->pushedTime = 0.0f;
    if (CharViews_SplitSetActive || g_gameFlow.freezeWord ||
        (ch->moveFlags4 & kMoveFlag4NoScreenPush) || GameCam_Main.mode == 2)
        return;
    // 2.
    int32_t present = 0;
    // Counts filled slots only; whether those characters are active is not considered.
    for (const GameObject* p : PlayerCharacters)
        present += p ? 1 : 0;
    // A carried character has no stick of its own here, so its carrier supplies the stick and the
    // partner lookup. A character with neither is not pushed.
    const GameObject* owner =
        (ch->charFlags & kCharFlagPlayerControlled) ? ch : CharInput_technoCarrier(ch);
    if (!owner || present < 2 || !(ch->charFlags & kCharFlagActive) ||
        CharInput_in(ch, CharContextId_Doomed) || !(ch->moveFlags2 & kMoveFlag2KeepOnScreen) ||
        !CharInput_keepOnScreenContext(ch) || Cutscene_Running || ApiMenu_CurrentPageId() >= 0)
        return;
    // 3.
    const bool vehicleLevel = Cheats_VehicleArea != 0;
    // Outside vehicle levels the push needs a partner who is not doomed; in vehicle levels two
    // filled slots are enough.
    const GameObject* other = Players_GetPartner(owner);
    if (!vehicleLevel && (!other || CharInput_in(other, CharContextId_Doomed)))
        return;
    // 4.
    const CharTypeData* data = CharType_Data(ch->type);
    const float push = data ? (vehicleLevel ? data->walkSpeed : data->runSpeed) : 0.0f;
    const ScreenBox& box = GameCam_ScreenBox;
    // The view's signed turn from yaw 0. Under the sides-only rule the far and top edges still
    // count once both players are present and the view has turned more than 0x2000, an eighth of a
    // circle.
    const int32_t yawOff = AngleDiff16(0, box.viewYaw);
    const bool farAndTop = vehicleLevel || !GameRules.keepOnScreenSidesOnly ||
                           (Players_BothPresent() && (yawOff > 0x2000 || yawOff < -0x2000));
    // The world direction of the owner's stick, when it is held.
    const PadInput* in = owner->input;
    const bool stickHeld = in && in->stickMag > 0.0f;
    QoVec stick{};
    if (stickHeld) {
        const int32_t yaw = ControlAngleToWorldYaw(owner, in);
        stick = QoVec{QoSinAng(yaw), 0.0f, QoCosAng(yaw)};
    }
    QoVec v = ch->vel;
    bool pushed = false;
    // The planes are handled in turn on the same velocity, so in a corner the second edge works on
    // what the first one left.
    for (int32_t i = 0; i < kScreenPlaneCount; ++i) {
        if (!(box.valid & (1u << i)))
            continue;
        if ((i == kScreenPlaneFar || i == kScreenPlaneTop) && !farAndTop)
            continue;
        const ScreenPlane& plane = box.planes[i];
        const bool side = i == kScreenPlaneLeft || i == kScreenPlaneRight;
        // The side edges take the character's radius into account; the others test the centre
        // alone.
        if (!ScreenPlane_IsBeyond(&plane, &ch->centre, side ? ch->radius : 0.0f))
            continue;
        Velocity_ClipToPlane(&plane.normal, &v, &v, kVelocityClipNone);
        QoVec add{};
        QoVecScale(&add, &plane.normal, push);
        QoVecAdd(&v, &v, &add);
        // The plane normals point back into the picture, so a negative product means the player is
        // steering outwards. With normal (1, 0, 0) and stick (-1, 0, 0) it is -1, and that side
        // alone does not trigger the push.
        if (!(side && stickHeld && QoVecDot(&stick, &plane.normal) < 0.0f))
            pushed = true;
    }
    // 5.
    if (GameCam_Main.mode != CAM_NONE && pushed) {
        // Only the horizontal part is forced, which leaves jumps and falls alone. The running
        // special move is aborted along with it.
        ch->forcedMove.x = v.x;
        ch->forcedMove.z = v.z;
        ch->pushedTime += GameFrameTime;
        SpecialMove_Abort(ch);
    }
}

int32_t Char_StickPointsBack(const GameObject* ch) {
    const PadInput* in = ch ? ch->input : nullptr;
    if (!in || !in->facePoint || in->stickMag == 0.0f)
        return 0;
    // The 16-bit cast wraps the difference to the shorter way round: yaw 0xF000 plus stick 0x2000
    // minus heading 0x1000 gives 0, not a full circle. A difference of exactly 0x4000 does not
    // count as pointing back.
    const int16_t diff =
        int16_t(uint16_t(uint32_t(GameCam_ControlYaw()) + in->stickAngle - ch->heading));
    return diff < -0x4000 || diff > 0x4000 ? 1 : 0;
}

int32_t Char_TypeFlag17(const GameObject* ch) {
    const CharTypeData* data = ch ? CharType_Data(ch->type) : nullptr;
    return data && (data->flagWords[0] & kCharTypeLiftHover) ? 1 : 0;
}

// Restores the declared defaults rather than zeros, so the run delay returns to 0.5, while both
// players' memories become all zero.
void CharInput_ResetForTests() {
    CharInput_Rules = CharInputRules{};
    for (CharInputMemory& m : CharInput_PlayerMemory)
        m = CharInputMemory{};
}
