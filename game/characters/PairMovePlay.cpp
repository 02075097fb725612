/*
 * Runs a special move between two characters once it has begun: its timers, outcomes, aiming,
 * throw and frame-by-frame movement. The pair is joined through specialPartner, and the state id
 * of a character decides whether the attacker, aiming or victim update acts on it;
 * SpecialMove_InputHook calls the attacker update and then the victim update for the same
 * character. The motion functions turn the move's frame windows into velocities and headings, and
 * the victim steers by the position the attacker's update last stored in smPosCopy. A part ends by
 * chaining the next phase, by an outcome for the victim or by a throw. Entering a state brings a
 * fresh state block, so values needed afterwards are read before the change and new ones are
 * written after it.
 */
#include "game/characters/PairMovePlay.h"

#include "davade/qomath/qoangle.h"
#include "game/characters/CharActionHandlers.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharAnimUpdate.h"
#include "game/characters/CharChangeSeams.h"
#include "game/characters/CharCombatSeams.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharHelpers.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharMeleeImpact.h"
#include "game/characters/CharReset.h"
#include "game/characters/CharStrikeSeams.h"
#include "game/characters/CharStun.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/GameAnimData.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PairMoveChoice.h"
#include "game/characters/PairMoves.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/ObstaclePinSeams.h"
#include "game/gizmos/TargetGizmoSeams.h"
#include "game/hud/ControlDir.h"
#include "game/hud/GameMessages.h"
#include "game/hud/ScreenPointSeams.h"
#include "game/interactions/GameSfx.h"
#include "game/levels/GameConfig.h"
#include "game/levels/GamePause.h"
#include "game/maths/gamemaths.h"

#include <cmath>
#include <cstdio>

// Read at the moment of use, so a changed setting also affects moves already running. Timers that
// were filled from it earlier keep their old value.
SpecialMovePlaySettings SpecialMove_Play;

namespace {

// Animation frames run at 30 a second at speed 1.
constexpr float kAnimFramesPerSecond = 30.0f;
// The squared-distance and angle limits of the target search.
constexpr float kCursorBoxX = 0.1f;
constexpr float kCursorBoxY = 0.2f;
// Squared screen distance: 0.0225 is a radius of 0.15. Both this circle and the box above must be
// met, so sideways the box is the tighter limit and vertically the circle is.
constexpr float kCursorNearest = 0.0225f;
// Squared: 4 units or more away, height included, marks the target as far, which makes a throw go
// its fixed distance toward it.
constexpr float kTargetFar = 16.0f;
// Squared like kTargetReach below: the heading search takes targets between 0.74 and 3 units away,
// measured on the ground plane.
constexpr float kTargetNear = 0.5476f;
constexpr float kTargetReach = 9.0f;
constexpr int32_t kTargetHalfAngle = 5461;  // 30 degrees
// A plain height difference, not squared. It limits gizmos in the heading search; the cursor
// search does not test height.
constexpr float kGizmoTargetAbove = 1.5f;
// The team bits a target must not share with a non-neutral attacker.
constexpr uint64_t kTeamBits = 0x10001;
// The row flag of the dying states, which no search takes.
constexpr uint32_t kCtxFlagDying = 0x8000;
// Stun kinds and the hit flags of the stun at a move's end.
constexpr int32_t kStunKindForced = 29;
constexpr int32_t kStunKindPlain = 13;
constexpr uint32_t kStunHitFlags = 0x80000;
// The state sub-kind of a thrown victim.
constexpr int8_t kThrownSubKind = 2;
// The action-target search after a move: the strike's reach and angle, a
// character first, then destructibles.
constexpr float kPairMovePlaySearchRange = 2.0f;
constexpr float kPairMovePlaySearchAngle = 0.75f;
constexpr int32_t kPairMovePlaySearchFlags = 0x11;
// The key frames the attacker's update watches.
constexpr int32_t kKeySettle = 3;
constexpr int32_t kKeyBreakout = 0;
// An index into keyFrames of the game data, unlike kKeyBreakout, which is the key asked for its
// time.
constexpr int32_t kKeyBreakoutValue = 2;  // the game data's breakout frame

// Whether the character's action loops.
bool ActionLoops(const GameObject* ch, int32_t action) {
    return ch && CharAnim_IsLooping(ch->model, action);
}

const CharTypeData* TypeDataOf(const GameObject* ch) {
    return ch && ch->type ? static_cast<const CharTypeData*>(ch->type->gameData) : nullptr;
}

// Null means there is no move to play. The public functions test for it before they hand the
// character to the helpers that read the definition unchecked.
const SpecialMoveDef* PlayedMove(const GameObject* ch) {
    return ch ? SpecialMove_Get(ch->specialMove) : nullptr;
}

bool YawLocked(const GameObject* ch) { return (ch->modeFlags & kModeFlagHeadingLocked) != 0; }

// Writes the current and the wanted heading together, so no difference is left to turn through.
// The cast wraps values outside 16 bits: -1 becomes 65535 and 65536 becomes 0. Callers test
// YawLocked first.
void SetYaw(GameObject* ch, int yaw) {
    ch->heading = uint16_t(yaw);
    ch->heading2 = uint16_t(yaw);
    ch->targetHeading = uint16_t(yaw);
}

// A local (x, z) turned by a 16-bit yaw: local z is the facing.
void TurnByYaw(float x, float z, int yaw, float* outX, float* outZ) {
    // At yaw 0 the vector is unchanged; at a quarter turn (0x4000) local (0, 1) becomes (1, 0).
    // The facing is therefore (sin, cos), as the other heading sums here assume.
    const float s = QoSinAng(yaw), c = QoCosAng(yaw);
    *outX = x * c + z * s;
    *outZ = z * c - x * s;
}

// Animation frames that pass in this game frame: 1/60 second at speed factor 1 gives 0.5, at
// factor 2 it gives 1.
float FrameStep(const GameObject* ch) {
    return GameFrameTime * kAnimFramesPerSecond * SpecialMove_SpeedFactor(ch);
}

// A speed read from the game data, or 0 when it is no finite number.
float FiniteOr0(float value) { return std::isfinite(value) ? value : 0.0f; }

// Whether a frame mark lies within this frame's advance from t, as the
// shout and hurt sounds are timed.
bool FrameMarkInStep(float t, float step, float mark) { return t < mark && mark < t + step; }

bool PlayerControlled(const GameObject* ch) { return ch && Char_IsPlayers(ch); }

bool HasPlayerSlot(const GameObject* ch) { return Players_SlotOf(ch) >= 0; }

// The attacker's action now: its moving variant while it plays it.
int32_t AttackerActionNow(const GameObject* a, const SpecialMoveDef* def) {
    // The flag alone is not enough: a move without a moving variant has a negative action here and
    // keeps the ordinary one.
    if ((a->specialFlags & kSpecialStateMoving) && def->attackerMoveAction >= 0)
        return def->attackerMoveAction;
    return a->specialAction;
}

// The frame counter of the character's move action (its moving variant or
// the victim's move action when that plays instead); null when none plays.
float* MoveFrame(GameObject* ch, const SpecialMoveDef* def, bool attacker) {
    // The pointer leads to the animation player's own counter, so it has to be fetched again each
    // frame and tested for null. A null counter is an ordinary case, which the motion code handles
    // separately.
    const int32_t action = attacker ? AttackerActionNow(ch, def) : ch->specialAction;
    float* t = CharAnimPlayer_GetFramePtr(&ch->anim, action, 1, 0);
    if (!t && !attacker && def->victimMoveAction >= 0)
        t = CharAnimPlayer_GetFramePtr(&ch->anim, def->victimMoveAction, 1, 0);
    return t;
}

bool MovingWithStick(const GameObject* a, const SpecialMoveDef* def) {
    return def->attackerMoveAction >= 0 && a->input && a->input->stickMag > 0.0f;
}

// Step 4 of the attacker's motion: the moving variant follows its yaw.
bool MoveVariantMotion(GameObject* a, const SpecialMoveDef* def) {
    // The flag is set by the attacker's update, so the stick is read again here: it may have been
    // let go since then.
    if (!(a->specialFlags & kSpecialStateMoving) || !a->input || !(a->input->stickMag > 0.0f))
        return false;
    float speed = CharAnim_GetZSpeed(a->model, def->attackerMoveAction);
    // Written as a negated test so that a NaN speed also falls back to the type's walking speed.
    // Without type data the speed is 0, and the function still reports that it has set the motion.
    if (!(speed > 0.0f)) {
        const CharTypeData* data = TypeDataOf(a);
        speed = data ? data->walkSpeed : 0.0f;
    }
    speed = FiniteOr0(speed);
    a->vel.x = QoSinAng(a->heading) * speed;
    a->vel.z = QoCosAng(a->heading) * speed;
    // Velocity and wanted velocity are kept equal, as in the other motion branches, so that no
    // older wanted speed pulls against the move.
    a->wantedVel.x = a->vel.x;
    a->wantedVel.z = a->vel.z;
    return true;
}

void ClearNearObstacle(GameObject* v) {
    if (v)
        v->abilityFlags[0] &= ~kSpecialAbilityNearObstacle;
}

// The distance travelled through a translation window of the character's
// action by frame t: the window's duration up to t over the character's
// speed factor, times the speed. 0 before the window.
float WindowTravel(const GameObject* ch, int32_t action, float t, uint8_t start, uint8_t end,
                   float speed) {
    // Zero speed is tested rather than a positive one, because a negative speed is a valid move
    // backward or to the other side.
    if (speed == 0.0f || !(t > float(start)))
        return 0.0f;
    // Past the window the travel stays at its full value instead of dropping to 0. For a window
    // from 10 to 20, frame 15 counts 10 to 15 and frame 30 counts 10 to 20.
    const float to = t < float(end) ? t : float(end);
    const float factor = SpecialMove_SpeedFactor(ch);
    const float seconds = CharAnim_GetDuration(ch->typeIndex, action, float(start), to, 0);
    // A faster move spends less time in the window: 0.5 seconds at factor 2 and speed 4 gives 0.5
    // / 2 * 4 = 1 unit. A factor of 0 or less gives no travel instead of a division by zero.
    return factor > 0.0f ? FiniteOr0(seconds / factor * speed) : 0.0f;
}

void LeaveAndRestore(GameObject* a, float savedRecovery) {
    SpecialMove_LeaveState(a);
    if (a->abilityFlags[0] & kSpecialAbilityFindTarget) {
        CharActionTargets found;
        Char_FindActionTarget(a, kPairMovePlaySearchRange, kPairMovePlaySearchAngle, 1, 0, &found,
                              kPairMovePlaySearchFlags);
    }
    // Written last, so the caller's recovery time stands whatever leaving the state or the search
    // did to it.
    a->specialRecovery = savedRecovery;
}

// The "WAGGLING count:goal" text over a struggling victim; the text is kept
// per character so the message may hold on to it.
void ShowWaggleText(GameObject* v) {
    static char texts[kGameObjectCount][24];
    // An index outside the table shares slot 0 rather than writing past the array.
    const int32_t slot = v->index >= 0 && v->index < kGameObjectCount ? v->index : 0;
    std::snprintf(texts[slot], sizeof texts[slot], "WAGGLING %i:%i", int(v->waggleCount),
                  int(SpecialMove_Play.wagglesToBreak));
    GameMessageRequest request = GameMessageDefaultRequest;
    request.text = texts[slot];
    QoVec position = v->pos;
    position.y += v->height;
    request.position = &position;
    // The text turns from white to red as the meter fills: an empty meter gives 255 for green and
    // blue, a half-full one 127, a full one 0.
    const float fade = 255.0f - v->waggleMeter / SpecialMove_Play.waggleFull * 255.0f;
    // Clamped before the cast, since converting a float outside the byte's range is undefined. The
    // negated test also turns a NaN, as from 0 / 0 with a waggleFull of 0, into 0.
    const uint8_t gb = uint8_t(!(fade > 0.0f) ? 0.0f : (fade > 255.0f ? 255.0f : fade));
    request.red = 255;
    request.green = gb;
    request.blue = gb;
    // The cast relies on the caller having checked HasPlayerSlot; a slot of -1 would turn into
    // 255.
    request.player = uint8_t(Players_SlotOf(v));
    GameMessages_Add(&request);
}

// Step 2b: the victim's struggle. Returns whether it broke free.
bool UpdateWaggle(GameObject* a, GameObject* v, const SpecialMoveDef* def) {
    const SpecialMovePlaySettings& s = SpecialMove_Play;
    // The meter is brought into range before it is shown or compared, so the colour and the
    // threshold below work on a valid value.
    if (v->waggleMeter < 0.0f)
        v->waggleMeter = 0.0f;
    if (v->waggleMeter > s.waggleFull)
        v->waggleMeter = s.waggleFull;
    if (HasPlayerSlot(v))
        ShowWaggleText(v);
    const bool pressed = v->input && (v->input->pressed & s.struggleButton);
    // A press at a full meter does not count and lets the meter drain like a frame without a
    // press, so the struggle needs separate presses with some decay between them.
    if (pressed && v->waggleMeter < s.waggleFull) {
        // A press counts when the meter has not yet dropped under the threshold share. With full
        // 1.0 and threshold 0.5, a press at 0.7 counts, while one at 0.2 just refills the meter,
        // so the first press of a struggle starts the rhythm. The count stops at 255 instead of
        // going on.
        if (v->waggleMeter >= s.waggleFull * s.waggleThreshold && v->waggleCount < 255)
            ++v->waggleCount;
        v->waggleMeter = s.waggleFull;
    } else {
        v->waggleMeter -= s.waggleDecay * GameFrameTime;
        if (v->waggleMeter < 0.0f)
            v->waggleMeter = 0.0f;
    }
    // A goal of 0 or less frees the victim on the first update, without a press.
    if (int32_t(v->waggleCount) < s.wagglesToBreak)
        return false;
    // A move that would have thrown its victim at the end still throws it when the victim breaks
    // loose early.
    if (def->flags & kSpecialMoveThrowVictimAtEnd)
        SpecialMove_ThrowVictim(v, a);
    else
        SpecialMove_End(a, 0);
    // Tells the caller to take the attacker out of its state and stop for this frame, as the rest
    // of the update would work on a finished move.
    return true;
}

// Step 2f: the attacker's part is over. Chains the next phase when there is
// one (false); else ends a looping hold and returns true: the attacker is to
// leave its state.
bool EndAttackerPart(GameObject* a, GameObject* v, const SpecialMoveDef* def, bool looping) {
    // A negative phase means the move is not part of a chain. The victim must still be there,
    // since the next move needs both characters.
    if (def->phase >= 0 && v) {
        // The recorded request selects which button's moves may follow; without a request the
        // automatic ones are considered.
        const uint32_t buttons = a->smFollowUp == 1   ? kSpecialButtonAttack
                                 : a->smFollowUp == 2 ? kSpecialButtonSpecial
                                                      : kSpecialButtonAuto;
        const int32_t next = SpecialMove_Choose(a, v, buttons, def->phase + 1);
        // The attacker's model must have the next action before the move is started. If it does
        // not, or the start is refused, the part ends as if nothing followed.
        if (next >= 0 && CharModel_HasAnim(a->model, SpecialMove_AttackerAction(next)) &&
            SpecialMove_Start(a, v, next, 1)) {
            // Cleared once it has been used; otherwise the same press would also end and chain the
            // phase that has just begun.
            a->smFollowUp = 0;
            return false;
        }
    }
    // A looping action has no end of its own, so the hold on the victim is ended here. For a
    // one-shot action the victim's own timer leads to its outcome.
    if (looping)
        SpecialMove_End(a, 0);
    if (def->flags & kSpecialMoveFlashVictimAtAttackEnd) {
        Rumble_CharacterLight(a);
        if (PlayerControlled(v))
            Rumble_CharacterShort(v);
    }
    return true;
}

void UpdateKeyFrames(GameObject* a, int32_t action, float t) {
    // A time of 0 or less counts as no such key frame, for both keys.
    const float settle = CharAnim_GetKeyFrame(a->model, action, kKeySettle);
    if (settle > 0.0f && t >= settle)
        a->specialFlags |= kSpecialStateSettle;
    const float breakout = CharAnim_GetKeyFrame(a->model, action, kKeyBreakout);
    // The flag makes this happen once per pass, so smBreakoutValue is stored at the crossing and
    // not rewritten on later frames.
    if (breakout > 0.0f && t >= breakout && !(a->specialFlags & kSpecialStateBreakout)) {
        a->specialFlags |= kSpecialStateBreakout;
        const GAMEANIMDATA* data = CharAnim_GetGameData(a->model, action);
        a->smBreakoutValue = data ? int16_t(data->keyFrames[kKeyBreakoutValue]) : 0;
    }
}

void UpdateTurn(GameObject* a, const SpecialMoveDef* def, float t) {
    if (def->attackerRotDistY == 0)
        return;
    const float start = float(def->attackerRotYStart);
    // Until the window opens the heading is recorded each frame, so the turn starts from the last
    // heading before it, including turns made earlier in the move.
    if (!(t >= start)) {
        a->smTurnYaw = a->heading;
        return;
    }
    const float end = float(def->attackerRotYEnd);
    const float span = end - start;
    const float upTo = t < end ? t : end;
    // A window without length performs the whole turn at once instead of dividing by zero.
    const float part = span > 0.0f ? (upTo - start) / span : 1.0f;
    // The distance may be any 32-bit value: turned in 64 bits, then wrapped.
    const int64_t turn = int64_t(double(def->attackerRotDistY) * double(part));
    // Computed from the stored start and not from the current heading, so frame rate does not add
    // up errors. A distance of 16384 over frames 10 to 20 is half done at frame 15: 8192 is taken
    // off, and a start of 0 wraps to 57344.
    if (!YawLocked(a))
        SetYaw(a, int(uint16_t(int64_t(a->smTurnYaw) - turn)));
}

// The caller has made sure that the played move exists, so def is used unchecked; the victim may
// be null. Each early return comes after the attacker has left its state.
void AttackerInMove(GameObject* a, int32_t attack, int32_t special, float savedRecovery) {
    const SpecialMoveDef* def = PlayedMove(a);
    GameObject* v = a->specialPartner;
    const SpecialMovePlaySettings& s = SpecialMove_Play;
    const bool mash = (def->flags & kSpecialMoveMash) != 0;
    // a. Button mashing keeps the hold alive.
    if (mash) {
        // The button that counts is the one that started the move. When neither flag is set no
        // press counts, and the hold simply runs out.
        const bool pressed = (a->specialFlags & kSpecialStateBySpecial)  ? special != 0
                             : (a->specialFlags & kSpecialStateByAttack) ? attack != 0
                                                                         : false;
        if (a->input)
            Rumble_Pad(Char_RumblePad(a), s.mashRumble);
        if (pressed) {
            // The refill raises a low timer but does not cut a longer one short.
            if (a->stateTimer < s.mashRefill)
                a->stateTimer = s.mashRefill;
        } else {
            // For a mashing move this is the countdown, and it stands still on frames with a
            // press. Step c skips its own countdown for that reason.
            a->stateTimer -= GameFrameTime;
            if (a->stateTimer <= 0.0f) {
                SpecialMove_End(a, 0);
                LeaveAndRestore(a, savedRecovery);
                return;
            }
        }
    }
    // b. The victim's struggle.
    if ((def->flags & kSpecialMoveWaggleFree) && v && UpdateWaggle(a, v, def)) {
        LeaveAndRestore(a, savedRecovery);
        return;
    }
    // c. Follow-up requests, key frames and the hold.
    const int32_t action = AttackerActionNow(a, def);
    const float* frame = MoveFrame(a, def, true);
    const float t = frame ? *frame : 0.0f;
    // The hold goes on after the victim is gone if the victim's update has marked its part as
    // done; this lets the attacker finish the animation after a kill.
    if (v || (a->specialFlags & kSpecialStateVictimDone)) {
        const float factor = SpecialMove_SpeedFactor(a);
        // Turns the frame counter back into seconds: frame 45 at factor 1.5 is 45 / (30 * 1.5) = 1
        // second. That is the unit of minDuration.
        const float played = factor > 0.0f ? t / (kAnimFramesPerSecond * factor) : 0.0f;
        // The first press after the minimum time is kept and later ones are ignored until the
        // request is used. If both buttons are pressed, attack wins.
        if (!a->smFollowUp && played >= def->minDuration && (attack || special)) {
            a->smFollowUp = attack ? 1 : 2;
            Char_FollowUpAttack(a, a->smFollowUp);
        }
        if (frame)
            UpdateKeyFrames(a, action, t);
        if (!mash)
            a->stateTimer -= GameFrameTime;
    }
    // d. The turning window and the position copy.
    if (frame)
        UpdateTurn(a, def, t);
    // SpecialMove_VictimMotion places the victim from this copy, not from the live position, so
    // the copy has to be renewed each frame the attacker stays in the move.
    a->smPosCopy = a->pos;
    // e. The moving variant follows the stick.
    if (MovingWithStick(a, def))
        a->specialFlags |= kSpecialStateMoving;
    else
        a->specialFlags &= ~kSpecialStateMoving;
    // f. The end of the attacker's part.
    const bool looping = ActionLoops(a, a->specialAction);
    // A looping action ends when a follow-up is requested and a one-shot action when its timer
    // runs out. The ordinary action decides this, even while the moving variant plays.
    const bool over = looping ? a->smFollowUp != 0 : a->stateTimer <= 0.0f;
    // EndAttackerPart returns false when the next phase has started; the attacker is then already
    // in the new move and must not be taken out of it.
    if (over && EndAttackerPart(a, v, def, looping))
        LeaveAndRestore(a, savedRecovery);
}

// Step 4c of the victim's update; returns whether the victim's part stays
// open (it waits for a follow-up move).
void VictimOutcome(GameObject* v, GameObject* a, const SpecialMoveDef* def) {
    // The tests go by precedence: kill, stun, deactivate, throw, then no outcome. A move with
    // several of these flags gets the first one.
    const uint32_t flags = def->flags;
    const bool forceStun = GameRules.specialMovesForceStun != 0;
    const SpecialMovePlaySettings& s = SpecialMove_Play;
    // A kill frame counts as a kill even without the flag.
    if ((flags & kSpecialMoveKillVictimAtEnd) || def->killVictimFrame != kSpecialMoveNoFrame) {
        if (forceStun) {
            // Read before the state is left, because the stun is told which action the victim was
            // in.
            const int32_t action = v->specialAction;
            SpecialMove_LeaveState(v);
            Char_Stun(v, a, s.stunStrength, kStunHitFlags, kStunKindForced, action, 0);
        } else {
            SpecialMove_KillVictim(v, a);
        }
    } else if (flags & kSpecialMoveStunVictimAtEnd) {
        const int32_t action = v->specialAction;
        SpecialMove_LeaveState(v);
        if (forceStun)
            Char_Stun(v, a, s.stunStrength, kStunHitFlags, kStunKindForced, action, 0);
        else
            Char_Stun(v, a, s.stunStrength, kStunHitFlags, kStunKindPlain, -1, 0);
        // Cleared after the stun so that a push from it, or one left from before, does not carry
        // the victim away.
        v->pushVelocity = QoVec{0.0f, 0.0f, 0.0f};
    } else if (flags & kSpecialMoveDeactivateVictimAtEnd) {
        const SpecialMoveDef* attackerMove = PlayedMove(a);
        // Either side can ask for the tie: the attacker's own move by being whip-only, or the
        // victim's move by its tied-up flag.
        const bool tie = (attackerMove && (attackerMove->flags & kSpecialMoveWhipOnly)) ||
                         (flags & kSpecialMoveVictimTiedUp);
        const CharTypeData* data = TypeDataOf(a);
        // A character in a player slot gets the fixed 30 seconds; the setting applies to the
        // others.
        const float knockOut = HasPlayerSlot(v) ? kSpecialMoveKnockOutTime : s.knockOutTime;
        // The tie depends on the deactivation having worked; a victim that stayed active is not
        // tied.
        if (Char_Deactivate(v, knockOut, a) && tie)
            Char_WhipTie(v, data ? data->whipTexture : 0);
    } else if (flags & kSpecialMoveThrowVictimAtEnd) {
        SpecialMove_ThrowVictim(v, a);
    } else {
        // An automatic follow-up exists, so the victim stays in its state for the attacker to
        // chain into. The choice made here just answers whether one fits; EndAttackerPart chooses
        // again when it starts the move.
        if (def->phase >= 0 && SpecialMove_Choose(a, v, kSpecialButtonAuto, def->phase + 1) >= 0)
            return;
        // A permanent hold keeps the victim as long as its action loops; with a one-shot action
        // the victim is released.
        if (!((flags & kSpecialMovePermanentHold) && ActionLoops(v, v->specialAction)))
            SpecialMove_LeaveState(v);
        // Returns ahead of the common release below, which would undo the two cases where the
        // victim stays.
        return;
    }
    // The victim's part is over whatever the outcome did: it does not stay
    // in the state to meet its outcome again next frame.
    if (SpecialMove_InState(v, CharContextId_SpecialMoveVictim))
        SpecialMove_LeaveState(v);
}

void DisarmNow(GameObject* v, GameObject* a) {
    // Set ahead of the call, so the disarm timer and the check at the end of the part do not both
    // knock the item away.
    v->specialFlags |= kSpecialStateDisarmed;
    SpecialMove_Disarm(a, v, a->specialMove);
}

bool IsCandidateCharacter(const GameObject* a, const GameObject* c) {
    if (c == a || !GameObject_IsActive(c))
        return false;
    // An attacker with neither team bit may aim at both teams. Otherwise the candidate's two bits
    // must match exactly to be spared: for an attacker with 0x1, a candidate with 0x1 is refused
    // and one with 0x10001 is not.
    const uint64_t team = a->aiTeamMask & kTeamBits;
    if (team && (c->aiTeamMask & kTeamBits) == team)
        return false;
    const int32_t id = c->ctx.contextId;
    if (Char_InContext(id, CharContextId_BeenTakenOver) ||
        Char_InContext(id, CharContextId_Eaten) || Char_InContext(id, CharContextId_GetIn) ||
        Char_InContext(id, CharContextId_Puppet))
        return false;
    if (CharContext_Row(id)->ctxFlags & kCtxFlagDying)
        return false;
    // The victim in hand is what gets thrown, so it cannot also be the target.
    if (c == a->specialPartner && Char_InContext(id, CharContextId_SpecialMoveVictim))
        return false;
    // The move-target mark overrides the no-target mark.
    return !(c->abilityFlags[0] & kSpecialAbilityNoTarget) ||
           (c->abilityFlags[0] & kSpecialAbilityMoveTarget);
}

bool GizmoUsableBy(const GameObject* a, const TargetGizmo& g) {
    if (!g.active || !g.visible)
        return false;
    if (!g.abilityMask)
        return true;
    const CharTypeData* data = TypeDataOf(a);
    // One shared ability bit is enough. An attacker without type data can use just the gizmos that
    // ask for no ability.
    return data && (data->abilityMask & g.abilityMask);
}

// One candidate of the search against the best so far.
struct TargetSearch {
    GameObject* attacker;
    bool byCursor;
    // Squared screen distance or turn angle, depending on byCursor; one search uses a single kind
    // of score. It has no meaning until found holds a target.
    float best;
    SpecialMoveTarget found;

    void Offer(int32_t kind, void* target, uint32_t flags, const QoVec& p) {
        const QoVec& from = attacker->pos;
        const float dx = p.x - from.x, dy = p.y - from.y, dz = p.z - from.z;
        float score;
        if (byCursor) {
            float screen[2];
            // A point that has no place on the attacker's screen cannot be under the cursor.
            if (!Hud_ScreenPointOf(attacker, &p, screen))
                return;
            const float sx = screen[0] - attacker->smCursor[0];
            const float sy = screen[1] - attacker->smCursor[1];
            if (sx > kCursorBoxX || sx < -kCursorBoxX || sy > kCursorBoxY || sy < -kCursorBoxY)
                return;
            score = sx * sx + sy * sy;
            if (!(score < kCursorNearest))
                return;
        } else {
            if (kind == kSpecialTargetGizmo && dy > kGizmoTargetAbove)
                return;
            const float d2 = dx * dx + dz * dz;
            // The lower bound leaves out targets right at the attacker, where the direction to
            // them is hardly defined. Height plays no part here.
            if (!(d2 < kTargetReach && d2 > kTargetNear))
                return;
            if (!(dx * QoSinAng(attacker->heading) + dz * QoCosAng(attacker->heading) > 0.0f))
                return;
            const int turn = AngleDiff16(attacker->heading, QoATan2Ang(dx, dz));
            // The side does not matter, so a target 10 degrees to the left scores the same as one
            // 10 degrees to the right.
            const int angle = turn < 0 ? -turn : turn;
            if (angle >= kTargetHalfAngle)
                return;
            score = float(angle);
        }
        // The first accepted target is taken whatever best holds. On equal scores the earlier one
        // stays, and since characters are offered before gizmos, a character wins a tie.
        if (found.kind != kSpecialTargetNone && !(score < best))
            return;
        best = score;
        found.kind = kind;
        found.target = target;
        found.flags = flags;
        found.position = p;
        // Uses the full distance with height, so a character within 3 units on the ground can
        // still be far if it stands much higher or lower.
        found.far = dx * dx + dy * dy + dz * dz >= kTargetFar ? 1 : 0;
    }
};

void RememberTarget(GameObject* a, const SpecialMoveTarget& t) {
    a->ctx.rememberedTarget = t.target;
    a->ctx.rememberedKind = uint8_t(t.kind);
    a->smTargetPos = t.position;
    a->smTargetFlags = t.flags;
    a->smTargetFar = t.far;
    // Refilled whenever the search succeeds, so it measures the time since the target was last
    // found.
    a->smTargetLock = SpecialMove_Play.targetLock;
}

// smTargetPos keeps its old value; it has meaning only while rememberedKind names a target, which
// its readers check first.
void ForgetTarget(GameObject* a) {
    a->ctx.rememberedTarget = nullptr;
    a->ctx.rememberedKind = kSpecialTargetNone;
    a->smTargetFlags = 0;
    a->smTargetFar = 0;
    a->smTargetLock = 0.0f;
}

// An aiming attacker that stops without a follow-up move lets its victim go
// and forgets what it aimed at.
void StopAiming(GameObject* a) {
    GameObject* v = a->specialPartner;
    // The link is tested from both ends, so a victim that has meanwhile passed to another attacker
    // is not let go by this one.
    if (v && v->specialPartner == a && SpecialMove_InState(v, CharContextId_SpecialMoveVictim))
        SpecialMove_LeaveState(v);
    ForgetTarget(a);
    SpecialMove_LeaveState(a);
}

}  // namespace

// Returns 0 without a played move, leaving the velocity untouched; otherwise it has set the motion
// and returns kCharContextMoved. With a frame counter the windows rule, without one the obstacle
// pin or a full stop does.
int32_t SpecialMove_AttackerMotion(GameObject* a, uint16_t, PadInput*, float, float*) {
    const SpecialMoveDef* def = PlayedMove(a);
    if (!def)
        return 0;
    GameObject* v = a->specialPartner;
    const float* frame = MoveFrame(a, def, true);
    if (frame) {
        const float t = *frame;
        // 2. The attack shout at its delay.
        if (def->sfx != -1 && def->phase < 0 &&
            FrameMarkInStep(t, FrameStep(a), float(def->sfxDelay)))
            Char_PlayAttackSfx(a);
        // 3. The translation windows.
        const bool sideways = def->attackerSpeedX != 0.0f && float(def->attackerTransXStart) < t &&
                              t < float(def->attackerTransXEnd);
        // Both ends are exclusive, so a window with equal ends never opens.
        const bool forward = def->attackerSpeedZ != 0.0f && float(def->attackerTransZStart) < t &&
                             t < float(def->attackerTransZEnd);
        if (sideways || forward) {
            // The speed grows with the character's scale, so a character twice as large covers
            // twice the ground.
            const float lx = sideways ? FiniteOr0(def->attackerSpeedX * a->scale) : 0.0f;
            const float lz = forward ? FiniteOr0(def->attackerSpeedZ * a->scale) : 0.0f;
            // Sets both ground axes: if just one window is open, the other local axis counts as 0
            // and earlier motion on it ends.
            TurnByYaw(lx, lz, a->heading, &a->vel.x, &a->vel.z);
            a->wantedVel.x = a->vel.x;
            a->wantedVel.z = a->vel.z;
        }
        // 4. The moving variant; outside the windows and without it the
        // attacker stands (its vertical speed is kept).
        if (!MoveVariantMotion(a, def) && !sideways && !forward) {
            a->vel.x = a->vel.z = 0.0f;
            a->wantedVel.x = a->wantedVel.z = 0.0f;
        }
        return kCharContextMoved;
    }
    // 5. No frame counter.
    if (MoveVariantMotion(a, def))
        return kCharContextMoved;
    // Without a frame counter, a victim marked as near an obstacle makes the attacker move to the
    // obstacle's pin place instead of standing.
    if (v && (v->abilityFlags[0] & kSpecialAbilityNearObstacle)) {
        QoVec place;
        uint16_t yaw = 0;
        float approach = 0.0f;
        if (Obstacle_PinPlace(a->specialObstacle, &place, &yaw, &approach)) {
            // The gain rises with the approach value: 0 gives 5 and 1 gives 15. The velocity is
            // the remaining way times the gain, so the attacker slows down as it arrives.
            const float gain = approach * 10.0f + 5.0f;
            a->vel.x = (place.x - a->pos.x) * gain;
            a->vel.y = (place.y - a->pos.y) * gain;
            a->vel.z = (place.z - a->pos.z) * gain;
            a->wantedVel = a->vel;
            if (!YawLocked(a))
                SetYaw(a, yaw);
            return kCharContextMoved;
        }
        // There is no pin place to go to, so the mark is dropped and the next frame takes the
        // plain stop below.
        ClearNearObstacle(v);
        return kCharContextMoved;
    }
    // Unlike the stop inside the windows, this one also ends vertical speed and push.
    a->vel = QoVec{0.0f, 0.0f, 0.0f};
    a->wantedVel = a->vel;
    a->pushVelocity = a->vel;
    ClearNearObstacle(v);
    return kCharContextMoved;
}

// Works on the copied attacker position, so the victim keeps its place for a moment when the
// attacker no longer holds it. Its heading is the attacker's plus a half turn, so it faces back,
// plus victimRotYStart in degrees: 90 adds 16384.
int32_t SpecialMove_VictimMotion(GameObject* v, uint16_t, PadInput*, float, float*) {
    const SpecialMoveDef* def = PlayedMove(v);
    GameObject* a = v ? v->specialPartner : nullptr;
    if (!def || !a ||
        !(SpecialMove_InState(a, CharContextId_SpecialMoveAttacker) ||
          SpecialMove_InState(a, CharContextId_SpecialMoveTargeting)))
        return 0;
    // False when the attacker has moved on to another victim; the last saved position and yaw then
    // stay in use, so the victim is not dragged to the new scene.
    const bool held = a->specialPartner == v;
    // 1. The attacker's position and yaw.
    if (held) {
        v->smAttackerPos = a->smPosCopy;
        v->smYawCopy = a->heading;
    }
    // 2. The moving variant moves the place.
    if (a->specialFlags & kSpecialStateMoving)
        SpecialMove_VictimPlace(a->specialMove, a, &v->specialVictimPlace);
    const float* frame = MoveFrame(v, def, false);
    // Without a frame counter t is 0, so neither set of windows adds travel.
    const float t = frame ? *frame : 0.0f;
    // 3. The attacker's translation carried along.
    QoVec target = v->smAttackerPos;
    float tx, tz;
    TurnByYaw(WindowTravel(v, v->specialAction, t, def->attackerTransXStart, def->attackerTransXEnd,
                           def->attackerSpeedX),
              WindowTravel(v, v->specialAction, t, def->attackerTransZStart, def->attackerTransZEnd,
                           def->attackerSpeedZ),
              a->heading, &tx, &tz);
    // Subtracted because the copied position already contains what the attacker has moved in its
    // windows. This brings the base back to about where the attacker stood before them, timed on
    // the victim's own frame.
    target.x -= tx;
    target.z -= tz;
    // 4. The place beside the attacker and its height.
    target.x += v->specialVictimPlace.x;
    target.z += v->specialVictimPlace.z;
    // Height has three cases: with no ground under the attacker the victim keeps its own height, a
    // nonzero place height is added to the ground, and a zero one puts the victim on the ground
    // while it is held.
    const float ground = a->groundY;
    if (ground >= kGameObjectNoGround)
        target.y = v->pos.y;
    else if (v->specialVictimPlace.y != 0.0f)
        target.y = ground + v->specialVictimPlace.y;
    else
        target.y = held ? ground : v->pos.y;
    // 5. The victim's own translation and its hurt sound.
    TurnByYaw(WindowTravel(v, v->specialAction, t, def->victimTransXStart, def->victimTransXEnd,
                           def->victimSpeedX),
              WindowTravel(v, v->specialAction, t, def->victimTransZStart, def->victimTransZEnd,
                           def->victimSpeedZ),
              v->smYawCopy, &tx, &tz);
    target.x += tx;
    target.z += tz;
    if (frame && def->sfx != -1 && FrameMarkInStep(t, FrameStep(v), float(def->sfxDelay)))
        Char_PlayHurtSfx(v);
    // 6. Toward the target.
    const float gain = SpecialMove_Play.placementGain;
    // A velocity and not a jump in position: 0.2 units away at a gain of 10 gives 2 units a
    // second, and the speed fades as the gap closes.
    v->vel.x = (target.x - v->pos.x) * gain;
    v->vel.y = (target.y - v->pos.y) * gain;
    v->vel.z = (target.z - v->pos.z) * gain;
    v->wantedVel = v->vel;
    // 7. Facing the attacker.
    if (!YawLocked(v))
        SetYaw(v, int(a->heading) + (int(def->victimRotYStart) * 65536 / 360) + 0x8000);
    return kCharContextMoved;
}

void SpecialMove_UpdateAttacker(WorldInfo* world, GameObject* a, int32_t attack, int32_t special,
                                float savedRecovery) {
    if (!a)
        return;
    // Aiming is tested first, and both branches return, so the recovery time below does not run
    // down during a move.
    if (SpecialMove_InState(a, CharContextId_SpecialMoveTargeting) && PlayedMove(a)) {
        SpecialMove_UpdateTargeting(world, a);
        return;
    }
    if (SpecialMove_InState(a, CharContextId_SpecialMoveAttacker) && PlayedMove(a)) {
        AttackerInMove(a, attack, special, savedRecovery);
        return;
    }
    // Recovery runs down for characters under player control and stops at 0.
    if (PlayerControlled(a) && a->specialRecovery > 0.0f) {
        a->specialRecovery -= GameFrameTime;
        if (a->specialRecovery < 0.0f)
            a->specialRecovery = 0.0f;
    }
}

void SpecialMove_InputHook(GameObject* ch, uint32_t pressed, uint32_t) {
    if (!ch)
        return;
    // The current recovery is passed along as the saved one, so a move that ends in this call
    // leaves it as it was before the call.
    SpecialMove_UpdateAttacker(WorldInfo_Current, ch, (pressed & kCharActionButton) ? 1 : 0,
                               (pressed & kCharSpecialButton) ? 1 : 0, ch->specialRecovery);
    SpecialMove_UpdateVictim(ch);
}

void SpecialMove_UpdateVictim(GameObject* v) {
    if (!SpecialMove_InState(v, CharContextId_SpecialMoveVictim))
        return;
    GameObject* a = v->specialPartner;
    const SpecialMoveDef* def = PlayedMove(v);
    // Without a partner or a move the state could not end by itself, so the victim is released at
    // once.
    if (!a || !def) {
        SpecialMove_LeaveState(v);
        return;
    }
    // The hold of a targeting move has no timer: the attacker's aiming code releases the victim or
    // starts the follow-up.
    if (def->flags & kSpecialMoveTargeting)
        return;
    // 2. Timers: the part, the disarm and the throw.
    v->stateTimer -= GameFrameTime;
    // A timer of 0 or less means no timed disarm, so it acts once, on the frame it crosses 0. The
    // throw timer below works the same way.
    if (!(v->specialFlags & kSpecialStateDisarmed) && v->specialDisarmTimer > 0.0f) {
        v->specialDisarmTimer -= GameFrameTime;
        if (v->specialDisarmTimer <= 0.0f)
            DisarmNow(v, a);
    }
    if (v->specialThrowTimer > 0.0f) {
        v->specialThrowTimer -= GameFrameTime;
        if (v->specialThrowTimer <= 0.0f) {
            SpecialMove_ThrowVictim(v, a);
            // The throw has put the victim in another state, so the remaining steps no longer
            // apply to it.
            return;
        }
    }
    // 3. The doomed sound, once.
    const float* frame = MoveFrame(v, def, false);
    if (frame && !(v->specialFlags & kSpecialStateDoomedSfx) &&
        def->doomedSfx != kSpecialMoveNoFrame && *frame > float(def->doomedSfx)) {
        v->specialFlags |= kSpecialStateDoomedSfx;
        // The attack sound stands in when the doomed sound could not be played.
        if (!Char_PlayDoomedSfx(v))
            Char_PlayAttackSfx(v);
    }
    if (v->stateTimer > 0.0f)
        return;
    // 4. The victim's part is over.
    bool attackerLeaves = false;
    if (def->killVictimFrame == kSpecialMoveNoFrame) {
        // Worked out before the outcome, which may change states. An attacker in a looping action
        // would hold on to nothing once its victim is gone, so it leaves too unless the hold is
        // permanent.
        attackerLeaves = SpecialMove_InState(a, CharContextId_SpecialMoveAttacker) &&
                         ActionLoops(a, a->specialAction) &&
                         !(def->flags & kSpecialMovePermanentHold);
    } else {
        // Lets the attacker's update keep counting down after the kill has taken its victim away.
        a->specialFlags |= kSpecialStateVictimDone;
    }
    // Looked up separately because the two characters carry their own move index, and the disarm
    // frame is taken from the attacker's.
    const SpecialMoveDef* attackerMove = PlayedMove(a);
    if ((def->flags & kSpecialMoveDisarmVictimAtEnd) ||
        (attackerMove && attackerMove->disarmVictimFrame != kSpecialMoveNoFrame &&
         !(v->specialFlags & kSpecialStateDisarmed)))
        DisarmNow(v, a);
    VictimOutcome(v, a, def);
    // Comes after the outcome, which still reads the attacker's move and action.
    if (attackerLeaves)
        SpecialMove_LeaveState(a);
}

void SpecialMove_StartTargeting(GameObject* ch) {
    if (!ch)
        return;
    // First, because it gives a fresh state block; the aiming values set below have to land in the
    // new one.
    SpecialMove_EnterState(ch, CharContextId_SpecialMoveTargeting);
    ch->smTargetHold = 0.0f;
    ch->smTargeting = 0;
    ch->smCursorVel[0] = ch->smCursorVel[1] = 0.0f;
    float screen[2];
    // The cursor starts on the attacker's own screen point, or at 0, 0 when it has none.
    if (Hud_ScreenPointOf(ch, &ch->pos, screen)) {
        ch->smCursor[0] = screen[0];
        ch->smCursor[1] = screen[1];
    } else {
        ch->smCursor[0] = ch->smCursor[1] = 0.0f;
    }
    ControlDir_ClampAxes(ch->smCursor);
    ForgetTarget(ch);
}

void SpecialMove_UpdateTargeting(WorldInfo*, GameObject* a) {
    if (!a)
        return;
    // Aiming needs a player. If control is lost in the middle of it, the victim is let go rather
    // than held without end.
    if (!PlayerControlled(a)) {
        StopAiming(a);
        return;
    }
    // Nothing is counted while paused, so neither the hold nor the target lock runs out.
    if (Game_Paused)
        return;
    const SpecialMovePlaySettings& s = SpecialMove_Play;
    const bool held = a->input && (a->input->held & s.specialButton);
    const float hold = a->smTargetHold;
    // Once aiming has begun it lasts at least until targetingKeepEnd. With a start of 0.3 and a
    // keep end of 1.0, letting go at 0.5 aims on until 1.0, while letting go at 0.2 or at 1.2 goes
    // straight to the throw.
    if (held || (hold >= s.targetingStart && hold < s.targetingKeepEnd)) {
        a->smTargetHold += GameFrameTime;
        if (a->smTargetHold < s.targetingStart)
            return;
        a->smTargeting = 1;
        a->abilityFlags[0] |= kSpecialAbilityTargeting;
        Char_SteerCursor(a, a->smCursor, a->smCursorVel);
        SpecialMoveTarget found;
        if (SpecialMove_FindTarget(a, 1, &found)) {
            RememberTarget(a, found);
        } else if (a->ctx.rememberedKind != kSpecialTargetNone) {
            // A lost target is remembered for the lock time, so a short slip of the cursor does
            // not drop it.
            a->smTargetLock -= GameFrameTime;
            if (a->smTargetLock <= 0.0f)
                ForgetTarget(a);
        }
        ControlDir_ClampAxes(a->smCursor);
        Char_ShowMeterBubble(
            a, a->ctx.rememberedKind != kSpecialTargetNone ? &a->smTargetPos : nullptr);
        return;
    }
    // Released: throw at what was aimed at.
    if (hold < s.targetingStart) {
        // A short press has shown no cursor, so the target is sought by heading. If none is found,
        // the throw goes the way the attacker faces.
        SpecialMoveTarget found;
        if (SpecialMove_FindTarget(a, 0, &found))
            RememberTarget(a, found);
    } else {
        Char_ShowMeterBubblePulse(a);
    }
    a->smTargeting = 0;
    a->abilityFlags[0] &= ~kSpecialAbilityTargeting;
    GameObject* v = a->specialPartner;
    const SpecialMoveDef* def = PlayedMove(a);
    // Looks for the next phase with the attack button's bits, although it was the special button
    // that was held. Without a played move the phase asked for is 0, which picks moves without a
    // phase.
    const int32_t next =
        v ? SpecialMove_Choose(a, v, kSpecialButtonAttack, (def ? def->phase : -1) + 1) : -1;
    if (next >= 0 && SpecialMove_Start(a, v, next, 1))
        return;
    // Nothing to follow with: the hold ends as a plain release.
    SpecialMove_End(a, 0);
    // Releases the victim if it is still tied to this attacker, and clears the target so that a
    // later throw does not use it.
    StopAiming(a);
}

int32_t SpecialMove_FindTarget(GameObject* a, int32_t byCursor, SpecialMoveTarget* out) {
    // With a null attacker nothing is offered, and the result is the empty target.
    TargetSearch search{a, byCursor != 0, 0.0f, {}};
    if (a) {
        for (GameObject* c = GameObjects_NextActive(nullptr); c; c = GameObjects_NextActive(c))
            if (IsCandidateCharacter(a, c))
                search.Offer(kSpecialTargetCharacter, c, 0, c->pos);
        if (GizKind_ThrowTarget != -1 && TargetGizmos_List)
            for (int32_t i = 0; i < TargetGizmos_Count; ++i) {
                // Taken by reference, since the address is stored as the target: it points into
                // the list and holds as long as the list does.
                TargetGizmo& g = TargetGizmos_List[i];
                if (GizmoUsableBy(a, g))
                    search.Offer(kSpecialTargetGizmo, &g, g.flags, g.position);
            }
    }
    // Written even when nothing was found, so the caller's old contents do not survive.
    if (out)
        *out = search.found;
    return search.found.kind;
}

void SpecialMove_ThrowVictim(GameObject* v, GameObject* a) {
    // Entering the throw changes the state, so a second call for the same victim does nothing,
    // whichever timer or outcome it comes from.
    if (!v || !SpecialMove_InState(v, CharContextId_SpecialMoveVictim))
        return;
    // The thrower's move names the throw action; the victim's own move is used when there is no
    // thrower.
    const SpecialMoveDef* def = PlayedMove(a ? a : v);
    int32_t action = def ? def->victimThrowAction : -1;
    // Falls back when the move names no action or the victim's model lacks it. The default may be
    // negative too, in which case no animation is set.
    if (!CharModel_HasAnim(v->model, action))
        action = SpecialMove_Play.defaultThrowAction;
    // 1. Into the throw.
    SpecialMove_EnterState(v, CharContextId_DieTargeted);
    v->ctx.ctxAnim = int16_t(action);
    if (action >= 0)
        CharAnimPlayer_SetAnim(&v->anim, action);
    // 2. Who threw it and from where.
    v->smThrowSlot = int8_t(a ? Players_SlotOf(a) : -1);
    v->smThrowStart = v->pos;
    v->ctx.ctxStage = kThrownSubKind;
    // 3. Where it lands.
    const float distance = SpecialMove_Play.throwDistance;
    QoVec point = v->pos;
    const uint8_t kind = a ? a->ctx.rememberedKind : 0;
    if (kind == kSpecialTargetCharacter && a->ctx.rememberedTarget) {
        // Reads where the target character is now, not the stored position, so a target that moved
        // after the aiming is still aimed at.
        point = static_cast<const GameObject*>(a->ctx.rememberedTarget)->pos;
    } else if (kind == kSpecialTargetGizmo) {
        // Gizmos use the position stored when the target was found.
        point = a->smTargetPos;
    } else {
        const int yaw = a ? a->heading : v->heading;
        point.x += QoSinAng(yaw) * distance;
        point.z += QoCosAng(yaw) * distance;
    }
    // A far target gives just the direction, and the landing point is put at the throw distance.
    // With distance 5 and a target (6, 0, 8) away, the length is 10 and the point lies (3, 0, 4)
    // away.
    if (kind != kSpecialTargetNone && a->smTargetFar) {
        QoVec d = {point.x - v->pos.x, point.y - v->pos.y, point.z - v->pos.z};
        const float length = QoSqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        if (length > 0.0f) {
            point.x = v->pos.x + d.x / length * distance;
            point.y = v->pos.y + d.y / length * distance;
            point.z = v->pos.z + d.z / length * distance;
        }
    }
    v->smThrowPoint = point;
    // The target is used up: a later throw goes by the facing again.
    if (a)
        ForgetTarget(a);
    // 4. Off it goes.
    v->smThrown = 1;
    if (PlayerControlled(a))
        Rumble_CharacterMedium(a);
    Char_PlayDoomedSfx(v);
}

int32_t SpecialMove_ObstaclePlace(const void* obstacle, QoVec* outPosition, uint16_t* outYaw) {
    return Obstacle_PinPlace(obstacle, outPosition, outYaw, nullptr);
}

// Returns 1 and the height from the character up to its partner, for a victim whose move sets no
// height offset. A partner at 3 and a victim at 1 give 2; in the other cases the output is 0.
int32_t SpecialMove_VerticalOffset(const GameObject* ch, float* out) {
    if (out)
        *out = 0.0f;
    const SpecialMoveDef* def = PlayedMove(ch);
    const GameObject* p = ch ? ch->specialPartner : nullptr;
    if (!def || !p || def->victimOffsetY != 0.0f)
        return 0;
    const bool attacker = SpecialMove_InState(p, CharContextId_SpecialMoveAttacker) &&
                          SpecialMove_InState(ch, CharContextId_SpecialMoveVictim);
    // For an aiming partner the link back to this character is required; for an attacking one the
    // two states are enough.
    const bool aiming =
        SpecialMove_InState(p, CharContextId_SpecialMoveTargeting) && p->specialPartner == ch;
    if (!attacker && !aiming)
        return 0;
    if (out)
        *out = p->pos.y - ch->pos.y;
    return 1;
}

void SpecialMove_TargetingDefaults(float* outA, float* outB, float* outC) {
    if (outA)
        *outA = 0.3f;
    if (outB)
        *outB = 0.3f;
    if (outC)
        *outC = 1.25f;
}

void SpecialMovePlayResetForTests() { SpecialMove_Play = SpecialMovePlaySettings{}; }
