// The magic objects' frame: pushing, returning and holding, stacks,
// completion (break, coins, restart), sounds, sparkles, projectile hits
// and drawing.
#include "game/gizmokinds/GizmoMagic.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qonamedinst.h"
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qorand.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/Effects/ParticleRuntime.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharTickSeams.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/PushOut.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gameplay/Bolts.h"
#include "game/gizmokinds/BlowUp.h"
#include "game/gizmokinds/pickups/CoinSpawn.h"
#include "game/gizmos/GlowTargets.h"
#include "game/gizmos/LevelProp.h"
#include "game/interactions/GameSfx.h"
#include "game/interactions/Rumble.h"
#include "game/levels/PropGroups.h"
#include "game/maths/gamegeom.h"
#include "game/maths/gamemaths.h"
#include "game/maths/gamemtx.h"
#include "game/progress/Darts.h"

#include <cmath>

namespace {

// Target of the speed multiplier while a boosted character pushes; without a boost the target is
// 1, so a push plays at up to three times the set's own speed.
constexpr float kGizmoMagicFastSpeed = 3.0f;
constexpr float kGizmoMagicEaseRate = 5.0f;
constexpr uint32_t kGizmoMagicPartyBoost = 0x800000;
// Full width of the random shake in each axis while an object is held at its end, so the offset
// runs from -0.025 to 0.025.
constexpr float kGizmoMagicJitter = 0.05f;
constexpr float kGizmoMagicHitRumble = 0.1f;
constexpr float kGizmoMagicShooterRumble = 0.4f;
constexpr float kGizmoMagicShooterJudder = 0.2f;
constexpr float kGizmoMagicSparkleSize = 1.2f;

// The per-part data hangs on the animated part's extra pointer and may be missing, so callers test
// the result before reading body ids or flags.
GizmoMagicObjectData* GizmoMagicMotion_data(GameAnimObj* m) {
    return m ? static_cast<GizmoMagicObjectData*>(m->extra) : nullptr;
}

// The common filter of the target searches below: an object that is hidden, inactive or already
// destroyed can neither be aimed at nor hit.
bool GizmoMagicMotion_standing(const GizmoMagic* g) {
    return g && (g->flags & kGizmoVisible) && (g->flags & kGizmoActive) &&
           !(g->runFlags & kMagicRunDestroyed);
}

// The lift a stacked object rides on: its progress times the heights below.
float GizmoMagicMotion_lift(const GizmoMagic* g) {
    // An object outside a stack, or one not yet placed in it, gets no lift. With a liftHeight of
    // 2, a placed object halfway through its motion rides 1 unit up, so it climbs gradually
    // instead of jumping to its level.
    if (!g->stack || !(g->runFlags & kMagicRunPlaced))
        return 0.0f;
    return GameAnimSet_GetProgress(g->animSet) * g->stack->liftHeight;
}

// Callers pass the whole offset for the frame, stack lift included, rather than a change from the
// last frame. That is how the shake and the lift can share one offset without adding up over time.
void GizmoMagicMotion_offset(GizmoMagic* g, float x, float y, float z) {
    const QoVec o = {x, y, z};
    GameAnimSet_Offset(g->animSet, &o);
}

// Negative sample numbers are silent here. The value -1 has a second meaning for the process
// sample, where the caller picks a built-in sound before coming here.
void GizmoMagicMotion_playSample(int16_t sample, const QoVec* at) {
    if (sample >= 0 && g_soundInterface)
        g_soundInterface->PlaySampleNoHandle(sample, &at->x, 1.0f, 1.0f, 0, 0);
}

// Decides whether an object's own process sample is requested again on each frame of the motion or
// just when the motion or the hold begins.
bool GizmoMagicMotion_topBit(int16_t sample) {
    return sample >= 0 && g_soundInterface && g_soundInterface->GetSampleTopBit(sample);
}

// The context id is negative until the Magic state is registered, and then no character counts as
// being in it.
bool GizmoMagicMotion_inMagicState(const GameObject* ch) {
    return CharContextId_Magic >= 0 && leap::In(ch, CharContextId_Magic);
}

// The user of an object whose stack already moved this frame leaves the
// Magic state.
void GizmoMagicMotion_throwOut(GizmoMagic* g) {
    // The character is released only if it is still in the Magic state, since it may have gone
    // into another state that must not be cut short. The user pointer is cleared either way, so
    // the step that called this sees no pusher.
    GameObject* ch = g->user;
    if (GizmoMagicMotion_inMagicState(ch)) {
        Char_EnterContext(ch, -1, -1);
        Character_ClearInteractTarget(ch);
    }
    g->user = nullptr;
}

// The per-object frame (the steps of the manager's PostUpdate for one
// object).
void GizmoMagicMotion_step(GizmoMagic* g, WorldInfo* world, float dt) {
    // Both marks are rebuilt on each step. The early return further down therefore leaves a
    // hidden, finished or destroyed object out of view and not asking to be active.
    g->runFlags &= ~kMagicRunInView;
    g->flags &= uint16_t(~kGizmoWantsActive);
    // One stack takes one moving object at a time. PostUpdate clears the busy mark before the
    // steps, and a placed member that moves sets it, so an object later in the list that has not
    // been placed loses its user this frame. A member already placed keeps its user.
    if (g->user && g->stack && !(g->runFlags & kMagicRunPlaced) &&
        (g->stack->flags & kMagicStackBusy))
        GizmoMagicMotion_throwOut(g);
    GameObject* pusher = g->user;
    // The user lasts for one step. Whoever pushes must set it again before the next step, or the
    // object counts as released; lastPusher keeps the character for later readers.
    g->user = nullptr;
    g->lastPusher = pusher;
    g->runFlags = pusher ? g->runFlags | kMagicRunBeingUsed : g->runFlags & ~kMagicRunBeingUsed;
    GameAnimSet* set = g->animSet;
    // Taken before any play call of this step, so the sounds, the bounds and the stack check below
    // all work from the same answer.
    const bool hadStopped = set && (set->flags & kGameAnimSetJustFinished);
    // Puts a shaken object back onto its plain lift once the hold has ended. It comes before the
    // early return so that an object which has just been finished or hidden is not left displaced.
    if ((g->runFlags & kMagicRunJittered) && g->holdTimer == 0.0f) {
        GizmoMagicMotion_offset(g, 0.0f, GizmoMagicMotion_lift(g), 0.0f);
        g->runFlags &= ~kMagicRunJittered;
    }
    if (!(g->flags & kGizmoVisible) || !(g->flags & kGizmoActive) || !set ||
        (g->runFlags & (kMagicRunFinished | kMagicRunDestroyed)))
        return;
    // The attachment moves the object before the cull test, because PlaceOnAttachment recomputes
    // the centre and radius that the test reads.
    if (g->attachment && (g->attachment->flags & kGizmoAttachMade) && g->IsAttachmentActive() &&
        g->UpdateAttachmentPosition())
        g->PlaceOnAttachment();
    if (!QoCameraCullSphere(QoCameraCurrent, &g->centre, g->radius, nullptr))
        g->runFlags |= kMagicRunInView;
    const bool reversed = (g->runFlags & kMagicRunReversed) != 0;
    // An object with no stack and no return flag carries on alone once it is past noReturnTime.
    // With a value of 40, letting go at time 41 lets it run to its goal, while letting go at 39
    // sends it back. Values of 1 or less turn this off.
    const bool autoContinue = !pusher && g->noReturnTime > 1.0f &&
                              !(g->fileFlags & kMagicFileReturns) && !g->stack &&
                              GameAnimSet_GetTime(set) > g->noReturnTime && !GizmoMagic_IsAtGoal(g);
    g->EaseSpeedMultiplier(pusher, dt);
    bool pushed = false;
    bool arrived = false;
    if (pusher || autoContinue || (g->runFlags & kMagicRunForcedMove)) {
        // A new push allows the completion work to run again at the end. The coins have their own
        // flag, which this does not clear, so they are not paid a second time.
        g->runFlags &= ~kMagicRunCompletionDone;
        pushed = true;
        // A reversed object is one that reached its place in a stack, so pushing it plays the
        // motion back toward where it came from, with no hold and no return delay.
        if (reversed) {
            g->PlayBackward();
            g->returnTimer = g->holdTimer = 0.0f;
        } else {
            g->PlayForward();
            // Set again on each pushed frame, so the delay starts to count only after the push
            // ends.
            g->returnTimer = g->returnDelay;
            if (g->holdTime > 0.0f && !(g->runFlags & kMagicRunHeld) &&
                set->progressState == kGameAnimAtEnd) {
                // True on the first frame of the hold alone, because it is read before the timer
                // grows. It starts the object's own process sample once.
                arrived = g->holdTimer == 0.0f;
                g->holdTimer += dt;
                // With a holdTime of 1 and steps of 0.25, the fourth frame at the end completes
                // the hold. Zeroing the timer then stops the shake, and the held flag keeps the
                // hold from starting over while the push goes on.
                if (g->holdTimer >= g->holdTime) {
                    g->runFlags |= kMagicRunHeld;
                    g->holdTimer = 0.0f;
                }
            } else {
                g->holdTimer = 0.0f;
            }
            // Hiding waits for the hold, if there is one. The hidden flag also lets the completion
            // test below pass and tells Draw to show the replacement model.
            if ((g->fileFlags & kMagicFileHideAtGoal) && !(g->runFlags & kMagicRunHiddenAtGoal) &&
                GizmoMagic_IsAtGoal(g) && (g->holdTime == 0.0f || (g->runFlags & kMagicRunHeld))) {
                GameAnimSet_SetVisible(set, 0);
                g->runFlags |= kMagicRunHiddenAtGoal;
            }
        }
    } else {
        // Letting go drops a partial hold, so the next push has to hold for the full time again.
        g->holdTimer = 0.0f;
        if (!GizmoMagic_IsAtGoal(g)) {
            g->PlayTowardStart();
        } else if (!(g->runFlags & kMagicRunPlaced) &&
                   ((g->fileFlags & kMagicFileReturns) || g->returnTimer > 0.0f)) {
            // A delay above 0 is enough to bring an object back even without the return flag; with
            // the flag and no delay it turns back at once. With neither, it stays at the goal. A
            // placed stack member is left out and stays where it is until pushed.
            g->returnTimer = std::fmax(0.0f, g->returnTimer - dt);
            if (g->returnTimer <= 0.0f) {
                if ((g->fileFlags & kMagicFileHideAtGoal) &&
                    (g->runFlags & kMagicRunHiddenAtGoal)) {
                    // Shown again before the motion starts back, so the return can be seen.
                    GameAnimSet_SetVisible(set, 1);
                    g->runFlags &= ~kMagicRunHiddenAtGoal;
                }
                g->PlayTowardStart();
                g->runFlags &= ~kMagicRunHeld;
            }
        }
    }
    // The timer is above 0 only during an unfinished hold, so this shakes the object while the
    // character strains at the end of the motion.
    if (g->holdTimer > 0.0f) {
        const auto jitter = [] {
            return float(QoRand16()) * (1.0f / 65535.0f) * kGizmoMagicJitter -
                   kGizmoMagicJitter * 0.5f;
        };
        const float x = jitter(), y = jitter(), z = jitter();
        GizmoMagicMotion_offset(g, x, y + GizmoMagicMotion_lift(g), z);
        // Remembered so that the next step with no hold running can take the shake away again.
        g->runFlags |= kMagicRunJittered;
        if (g->processSample == -1)
            Sfx_Play(kGizmoMagicHoldSfx, &g->centre, -1);
        else if (arrived || GizmoMagicMotion_topBit(g->processSample))
            GizmoMagicMotion_playSample(g->processSample, &g->centre);
    }
    // Read after the play calls above, so a motion started in this step already counts as moving.
    const bool moving = (set->flags & (kGameAnimSetMoving | kGameAnimSetActive)) != 0;
    if (moving || hadStopped) {
        // The first moving frame claims the next free place in the stack, and later frames find
        // the placed flag set. If the stack is full, JoinStack fails and the object moves without
        // lift and without marking the stack busy.
        if ((g->stack && (g->runFlags & kMagicRunPlaced)) || g->JoinStack()) {
            g->stack->flags |= kMagicStackBusy;
            GizmoMagicMotion_offset(g, 0.0f, GizmoMagicMotion_lift(g), 0.0f);
        }
        g->RecomputeBounds();
        // A stop at the goal and a stop at the other end have their own sounds; a stop between the
        // two ends is silent.
        if (hadStopped) {
            const bool atGoal = GizmoMagic_IsAtGoal(g);
            if (atGoal)
                GizmoMagicMotion_playSample(g->completeSample, &g->centre);
            else if (set->progressState != kGameAnimBetween)
                GizmoMagicMotion_playSample(g->returnSample, &g->centre);
        } else if (moving && g->holdTimer == 0.0f && pushed) {
            if (g->processSample == -1)
                Sfx_Play(kGizmoMagicMoveSfx, &g->centre, -1);
            else if (set->progressState == kGameAnimAtStart ||
                     GizmoMagicMotion_topBit(g->processSample))
                GizmoMagicMotion_playSample(g->processSample, &g->centre);
        }
        // Moving parts with a body are handed to the push-out so that characters in their way are
        // moved aside. One flag exempts the whole object and another a single part.
        if (!(g->fileFlags & kMagicFileBodiesStay))
            for (GameAnimObj* m = set->head; m; m = m->next) {
                const GizmoMagicObjectData* d = GizmoMagicMotion_data(m);
                if (d && d->bodyId != -1 && !(d->objectFlags & kMagicObjectBodyStays) && m->special)
                    PushOut_AddSpecial(m->special->GetHandle(), d->bodyId);
            }
    }
    if (set->progressState == kGameAnimAtEnd) {
        // The placed object turns around only after the push has ended. Otherwise a character
        // still pushing would take it off the stack in the same go.
        if ((g->runFlags & kMagicRunPlaced) && GizmoMagic_IsComplete(g) && !pusher) {
            g->runFlags |= kMagicRunReversed;
        } else if ((g->holdTime <= 0.0f || (g->runFlags & kMagicRunHeld)) &&
                   (!(g->fileFlags & kMagicFileHideAtGoal) ||
                    (g->runFlags & kMagicRunHiddenAtGoal)) &&
                   (set->objectCount > 0 || g->holdTime > 0.0f ||
                    (g->fileFlags & kMagicFileHideAtGoal))) {
            // Completion is reached on each frame spent at the end, and this flag limits the work
            // to one pass per push.
            if (!(g->runFlags & kMagicRunCompletionDone)) {
                if (g->link && g->link->blowUp) {
                    g->BreakWithLink(world);
                    g->runFlags |= kMagicRunDestroyed;
                }
                if (g->legacyValue != -1) {
                    if (!(g->fileFlags & kMagicFileBreakEach) && g->link && g->link->blowUp)
                        BlowUps_BlowUpAt(world, g->link->blowUp, &g->centre);
                    GameAnimSet_SetVisible(set, 0);
                    g->runFlags |= kMagicRunDestroyed;
                }
                // Paid once for the object, even if it returns and is completed again.
                if (g->coinValue != 0 && !(g->runFlags & kMagicRunCoinsPaid)) {
                    g->PayCoins();
                    g->runFlags |= kMagicRunCoinsPaid;
                }
                g->runFlags |= kMagicRunCompletionDone;
            }
            if (g->fileFlags & kMagicFileRestart) {
                // The set is back at its start, so the rest of the step, which reasons about the
                // end of the motion, is skipped.
                GameAnimSet_SnapToStart(set);
                g->SetActive(1);
                return;
            }
        }
    }
    // At rest at its start again, the object gives its place back, and the next push plays forward
    // onto the stack.
    if (!moving && set->progressState == kGameAnimAtStart && (g->runFlags & kMagicRunPlaced)) {
        g->LeaveStack();
        g->runFlags &= ~kMagicRunReversed;
    }
    if (MagicStack* s = g->stack) {
        if (set->progressState == kGameAnimAtEnd) {
            // Judged on the frame a member comes to rest, when the number placed equals the number
            // of members.
            if (hadStopped && s->memberCount == s->placedCount) {
                s->flags |= kMagicStackComplete | kMagicStackInOrder;
                for (int32_t i = 0; i < s->memberCount && i < kGizmoMagicStackMembers; ++i) {
                    const GizmoMagic* member = s->members[i];
                    // Bit i of orderMask allows place i, and a mask of 0 allows any place. A mask
                    // of 5 allows places 0 and 2, so finding that member at place 1 tests 5
                    // against 2 and clears the in-order flag while the complete flag stays.
                    if (member && member->orderMask && !(member->orderMask & (1u << i))) {
                        s->flags &= uint16_t(~kMagicStackInOrder);
                        break;
                    }
                }
            }
        } else {
            // A member that is away from its end withdraws both results until the stack is
            // finished again.
            s->flags &= uint16_t(~(kMagicStackComplete | kMagicStackInOrder));
        }
    }
    // A push started by a hit has no user to keep it going, so this flag carries it from frame to
    // frame until the motion is complete.
    if (GizmoMagic_IsComplete(g))
        g->runFlags &= ~kMagicRunForcedMove;
    // Set before PostUpdate calls SyncActiveList. The searches for bolts and aim go through the
    // active list, so an object that reacts to hits must ask for its place there on each step.
    if (!(g->runFlags & kMagicRunDestroyed) &&
        (g->fileFlags & (kMagicFilePushedByHits | kMagicFileShatters)))
        g->flags |= kGizmoWantsActive;
    if ((g->runFlags & kMagicRunInView) && !GizmoMagic_IsComplete(g))
        g->Sparkle(dt);
    // Cleared after Sparkle has read it, so being targeted suppresses the sparkles for one step
    // and must be marked again for the next. The per-part bit below follows the same rule.
    g->runFlags &= ~kMagicRunTargeted;
    if (g->fileFlags & kMagicFileSparkleEach)
        for (GameAnimObj* m = set->head; m; m = m->next)
            if (GizmoMagicObjectData* d = GizmoMagicMotion_data(m))
                d->runWord &= uint16_t(~1u);
}

// One sparkle of radius r about the centre.
void GizmoMagicMotion_sparkleAt(int32_t type, const QoVec& centre, float r, float dt) {
    if (type < 0)
        return;
    // The divisor keeps the distance below half of r: for r = 2 it is 65536, so the largest random
    // value gives just under 1. An r of 0 puts the sparkle on the centre and avoids dividing by 0.
    float d = 0.0f;
    if (r > 0.0f)
        d = float(QoRand16()) / (65535.0f / (r * 0.5f) + 1.0f);
    QoMtx rz, ry, rot;
    QoMtxSetRotZ(&rz, QoRand16());
    QoMtxSetRotY(&ry, QoRand16());
    QoMtxMul(&rot, &rz, &ry);
    const QoVec out = {d, 0.0f, 0.0f};
    QoVec v;
    QoVecMtxRotate(&v, &out, &rot);
    const QoVec at = {centre.x + v.x, centre.y + v.y, centre.z + v.z};
    // The rate grows with r, so larger objects sparkle more; the product is cut to a whole number,
    // and less than 1 becomes 0.
    Particles_EmitRotated(type, reinterpret_cast<const VuVec*>(&at),
                          int32_t(float(GizmoMagic_SparkleRate) * r), dt, 0, 0, nullptr);
}

}  // namespace

// ---------------------------------------------------------------------------
// Playing

void GizmoMagic::PlayForward() {
    // With looping off, the set stops at its end, which the completion test relies on.
    GameAnimSet_SetLooping(animSet, 0);
    const float m = speedMultiplier;
    // For a positive multiplier just the set's own speed counts: multiplier 3 with forwardSpeed 2
    // plays at 6. PlayBackward mirrors this with a negative rate.
    GameAnimSet_Play(animSet, m * forwardSpeed * (m < 0.0f ? backwardSpeed : 1.0f), 0);
}

void GizmoMagic::PlayBackward() {
    GameAnimSet_SetLooping(animSet, 0);
    const float m = speedMultiplier;
    GameAnimSet_Play(animSet, -m * backwardSpeed * (m < 0.0f ? forwardSpeed : 1.0f), 0);
}

// Goal and start swap ends for a reversed object: its goal is the start of the motion and its
// start is the end. Callers that use these two need not know which way round the object is.
void GizmoMagic::PlayTowardGoal() {
    if (runFlags & kMagicRunReversed)
        PlayBackward();
    else
        PlayForward();
}

void GizmoMagic::PlayTowardStart() {
    if (runFlags & kMagicRunReversed)
        PlayForward();
    else
        PlayBackward();
}

void GizmoMagic::EaseSpeedMultiplier(const GameObject* pusher, float) {
    // With no pusher the target falls back to 1, so the boost eases away after the object is
    // released instead of ending abruptly.
    const bool fast =
        pusher && ((Party_AbilityMask() & kGizmoMagicPartyBoost) || pusher->powerUpTime > 0.0f);
    speedMultiplier =
        LerpFrameScaled(speedMultiplier, fast ? kGizmoMagicFastSpeed : 1.0f, kGizmoMagicEaseRate);
}

// ---------------------------------------------------------------------------
// Stacks

float GizmoMagic::GetHeight() const {
    // Takes the span from the lowest to the highest point of all parts, each counted as a sphere
    // of its reach. Parts at heights 1 and 2 with reaches 0.5 and 1 span 0.5 to 3, which gives
    // 2.5.
    float low = 0.0f, high = 0.0f;
    bool any = false;
    for (GameAnimObj* m = animSet ? animSet->head : nullptr; m; m = m->next) {
        if (!m->special)
            continue;
        const QoHSpecial* h = m->special->GetHandle();
        const float reach = h ? QoSpecialGetReach(h) : 0.0f;
        const float y = m->special->GetPosition().y;
        low = any ? std::fmin(low, y - reach) : y - reach;
        high = any ? std::fmax(high, y + reach) : y + reach;
        any = true;
    }
    return any ? high - low : 0.0f;
}

int32_t GizmoMagic::JoinStack() {
    if (runFlags & kMagicRunPlaced)
        return 1;
    MagicStack* s = stack;
    if (!s || s->placedCount >= kGizmoMagicStackMembers)
        return 0;
    // liftHeight is the summed height of the members below the top one. The first object adds
    // nothing, the second adds the height of the first, and so on, which is why the sum grows
    // before the new object is stored.
    if (s->placedCount > 0 && s->members[s->placedCount - 1])
        s->liftHeight += s->members[s->placedCount - 1]->GetHeight();
    s->members[s->placedCount++] = this;
    runFlags |= kMagicRunPlaced;
    return 1;
}

void GizmoMagic::LeaveStack() {
    MagicStack* s = stack;
    // Places are given back from the top down. An object with others above it is refused, since
    // removing it would leave a gap below them.
    if (!s || s->placedCount == 0 || s->members[s->placedCount - 1] != this)
        return;
    s->members[--s->placedCount] = nullptr;
    // The new top member no longer lies below anything, so its height comes off the sum. An empty
    // stack is set to exactly 0 below, so that differences between the measured heights cannot
    // build up.
    if (s->placedCount > 0 && s->members[s->placedCount - 1])
        s->liftHeight -= s->members[s->placedCount - 1]->GetHeight();
    if (s->placedCount == 0)
        s->liftHeight = 0.0f;
    runFlags &= ~kMagicRunPlaced;
    const QoVec zero = {};
    GameAnimSet_Offset(animSet, &zero);
}

// ---------------------------------------------------------------------------
// Completion and hits

void GizmoMagic::BreakWithLink(WorldInfo* world) {
    if (!link || !link->blowUp)
        return;
    // A shattering object breaks at each of its parts, any other once at its centre. Positions are
    // taken before the set is hidden; marking the object destroyed is left to the caller.
    if (fileFlags & kMagicFileShatters) {
        for (GameAnimObj* m = animSet ? animSet->head : nullptr; m; m = m->next)
            if (m->special) {
                const QoVec at = m->special->GetPosition();
                BlowUps_BlowUpAt(world, link->blowUp, &at);
            }
    } else {
        BlowUps_BlowUpAt(world, link->blowUp, &centre);
    }
    GameAnimSet_SetVisible(animSet, 0);
}

void GizmoMagic::PayCoins() {
    const int32_t heart = Pickups_RollHeartDrop();
    const QoVec at = {centre.x + coinOffset.x, centre.y + coinOffset.y, centre.z + coinOffset.z};
    QoMtx rx, ry, r;
    // The coins fly along the up vector, tilted by the pitch and then turned by the yaw. A pitch
    // of 0 sends them straight up whatever the yaw, and a pitch of 0x4000, a quarter turn, sends
    // them level.
    QoMtxSetRotX(&rx, uint16_t(coinPitch));
    QoMtxSetRotY(&ry, uint16_t(coinYaw));
    QoMtxMul(&r, &rx, &ry);
    const QoVec up = {0.0f, 1.0f, 0.0f};
    QoVec dir;
    QoVecMtxRotate(&dir, &up, &r);
    Pickups_SpawnCoins(coinValue, 0, heart, 0, 0, &at, &dir, 2.0f, -1, coinSpread, 2000000.0f, 0, 1,
                       0);
}

// Returns 1 if the object took the hit and 0 if it ignored it, which FindSweptTarget uses to make
// the bolt bounce. A player number of -1 means nobody gets the rumble.
int32_t GizmoMagic::OnHit(int32_t player) {
    if (!(flags & kGizmoVisible) || (runFlags & kMagicRunDestroyed))
        return 0;
    if (fileFlags & kMagicFilePushedByHits) {
        // Sets the flag alone; the next step plays the motion. When both hit flags are set, being
        // pushed wins over shattering.
        runFlags |= kMagicRunForcedMove;
    } else if (fileFlags & kMagicFileShatters) {
        // The set jumps to its end before the bounds are taken, so the centre and radius describe
        // the finished pose. The destroyed flag then ends later steps early and takes the object
        // out of the target searches.
        GameAnimSet_SnapToEnd(animSet);
        RecomputeBounds();
        GameAnimSet_SetVisible(animSet, 0);
        runFlags |= kMagicRunDestroyed;
    } else {
        return 0;
    }
    const GameObject* ch = player >= 0 ? Player_GetCharacter(player) : nullptr;
    if (ch && (ch->charFlags & kCharFlagPlayerControlled))
        Rumble_PadWeak(Char_RumblePad(ch), kGizmoMagicHitRumble);
    return 1;
}

void GizmoMagic::PlaceOnAttachment() {
    QoMtx m;
    QoVec at = position;
    if (!ApplyAttachment(&m, &at, 0))
        return;
    const QoVec from = position;
    position = at;
    // The instances are shifted from the old position to the new one, so the old one is kept until
    // after the move. The bounds must follow because culling, aiming and sounds use the centre.
    GameAnimSet_MoveInstances(animSet, &from, &at, 0);
    RecomputeBounds();
}

void GizmoMagic::Sparkle(float dt) {
    const int32_t type = GizmoMagic_SparkleTypes[(fileFlags & kMagicFileNeedsType) ? 1 : 0];
    if (type < 0 || !animSet)
        return;
    if (fileFlags & kMagicFileSparkleEach) {
        for (GameAnimObj* m = animSet->head; m; m = m->next) {
            const GizmoMagicObjectData* d = GizmoMagicMotion_data(m);
            // A part that is being targeted has bit 0 set and gives no sparkle, while the other
            // parts of the object carry on.
            if (!m->special || (d && (d->runWord & 1)))
                continue;
            const QoHSpecial* h = m->special->GetHandle();
            const float r =
                sparkleScale * kGizmoMagicSparkleSize * (h ? QoSpecialGetReach(h) : 0.0f);
            GizmoMagicMotion_sparkleAt(type, m->special->GetPosition(), r, dt);
        }
    } else if (!(runFlags & kMagicRunTargeted)) {
        GizmoMagicMotion_sparkleAt(type, centre, sparkleScale * kGizmoMagicSparkleSize * radius,
                                   dt);
    }
}

// ---------------------------------------------------------------------------
// The manager's frame

void GizmoMagicManager::PostUpdate(WorldInfo* world, float dt) {
    // Must come before the steps: each step both reads and sets the busy mark, and one left from
    // the last frame would throw out every new user.
    for (MagicStack& s : stacks)
        s.flags &= uint16_t(~kMagicStackBusy);
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next())
        if (GizmoMagic* m = GizmoMagic_From(g))
            GizmoMagicMotion_step(m, world, dt);
    SyncActiveList();
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoMagic* m = GizmoMagic_From(g);
        if (!m)
            continue;
        // The flag mirrors membership of the view list, so objects are added and removed once, on
        // a change. If AddTail fails, the flag stays clear and the next frame tries again.
        const bool inView = (m->runFlags & kMagicRunInView) != 0;
        const bool listed = (m->runFlags & kMagicRunInViewList) != 0;
        if (!inView && listed) {
            viewList.RemoveValue(m);
            m->runFlags &= ~kMagicRunInViewList;
        } else if (inView && !listed && viewList.AddTail(m)) {
            m->runFlags |= kMagicRunInViewList;
        }
    }
}

void GizmoMagicManager::Draw(WorldInfo*, float) {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoMagic* m = GizmoMagic_From(g);
        if (!m || !(m->flags & kGizmoVisible) || !(m->runFlags & kMagicRunInView) ||
            m->sceneZone != -1)
            continue;
        if (m->fileFlags & kMagicFileMirror)
            GameAnimSet_DrawMirrored(m->animSet, 2, m->mirrorHeight);
        // The set itself is hidden now, so the completion model is drawn at the matrix of its
        // first part. Its mirror plane is given relative to that part, by adding the part's own
        // height.
        if ((m->fileFlags & kMagicFileHideAtGoal) && (m->runFlags & kMagicRunHiddenAtGoal) &&
            m->completeSpecial.entry && m->animSet && m->animSet->head &&
            m->animSet->head->special) {
            const QoMtx* at = m->animSet->head->special->GetWorldMatrix();
            QoSpecialDraw(&m->completeSpecial, at, 0);
            QoMtx mirrored;
            if ((m->fileFlags & kMagicFileMirror) &&
                MtxMirrorAxis(at, 2, m->mirrorHeight + at->m[3][1], -1.0e9f, &mirrored))
                QoSpecialDraw(&m->completeSpecial, &mirrored, 0);
        }
    }
}

// Handles objects that have bodies, matching the body a bolt struck. FindSweptTarget takes those
// without bodies, so between them one object is not hit twice by the same bolt.
int GizmoMagicManager::OnObjectHit(WorldInfo*, void* hit, void*) {
    const Bolt* bolt = static_cast<const Bolt*>(hit);
    if (!bolt || bolt->hitObject == -1)
        return 0;
    for (auto* n = activeList.Head(); n; n = static_cast<decltype(n)>(n->next)) {
        GizmoMagic* m = GizmoMagic_From(n->value);
        if (!GizmoMagicMotion_standing(m) || !(m->runFlags & kMagicRunHasBodies))
            continue;
        for (GameAnimObj* o = m->animSet ? m->animSet->head : nullptr; o; o = o->next)
            if (o->special && ZuboSpecial_GetHitIndex(o->special) == bolt->hitObject) {
                // The hit counts as used up even if OnHit ignores it, and a bolt without an owner
                // is passed on as player -1.
                m->OnHit(bolt->owner ? bolt->owner->playerIndex : -1);
                return 1;
            }
    }
    return 0;
}

int GizmoMagicManager::FindRayTarget(WorldInfo*, GameObject* character, const QoVec* point,
                                     const QoVec* vector, float reach, float reachSqr,
                                     int32_t aimed, int32_t flat, int32_t boltType,
                                     BoltAimTarget** outTarget, float* outDistance) {
    if (!point || !vector)
        return 0;
    GizmoAimRay ray;
    GizmoAimRay_Init(&ray, point, vector, reach, reachSqr, aimed, flat, boltType);
    if (!ray.boltType)
        return 0;
    const void* current = character ? character->interaction : nullptr;
    GizmoMagic* best = nullptr;
    GizmoMagic* fallback = nullptr;
    float bestSq = 1e9f;
    for (auto* n = activeList.Head(); n; n = static_cast<decltype(n)>(n->next)) {
        GizmoMagic* m = GizmoMagic_From(n->value);
        if (!GizmoMagicMotion_standing(m))
            continue;
        const float d = GizmoAimRay_Test(&ray, &m->centre);
        if (d < 0.0f)
            continue;
        // What the character already interacts with is kept aside and wins only if nothing else
        // lies on the ray, so aiming again moves on to another object.
        if (m == current) {
            fallback = m;
            continue;
        }
        if (d < bestSq) {
            bestSq = d;
            best = m;
        }
    }
    GizmoMagic* winner = best ? best : fallback;
    if (!winner)
        return 0;
    winner->aim.position = winner->centre;
    winner->aim.vector = {};
    if (outTarget)
        *outTarget = &winner->aim;
    // The fallback reports a very large distance, so a caller that compares distances ranks it
    // behind any nearer target.
    if (outDistance)
        *outDistance = best ? bestSq : 1.0e9f;
    return 1;
}

int GizmoMagicManager::FindSweptTarget(WorldInfo*, GameObject* shooter, const QoVec* points,
                                       int pointCount, float radius, int32_t, int32_t, Bolt* bolt,
                                       int32_t, int32_t) {
    if (!points || pointCount <= 0)
        return 0;
    GizmoMagic* best = nullptr;
    float bestSq = 1e9f;
    for (auto* n = activeList.Head(); n; n = static_cast<decltype(n)>(n->next)) {
        GizmoMagic* m = GizmoMagic_From(n->value);
        if (!GizmoMagicMotion_standing(m) || (m->runFlags & kMagicRunHasBodies))
            continue;
        float d = 0.0f;
        if (SweptPointsMeetSphere(points, pointCount, radius, &m->centre, m->radius,
                                  shooter ? &shooter->pos : nullptr, &d) &&
            d < bestSq) {
            bestSq = d;
            best = m;
        }
    }
    if (!best)
        return 0;
    // Without a bolt, the last swept point stands in for the place of impact.
    const QoVec at = bolt ? bolt->position : points[pointCount - 1];
    if (!best->OnHit(shooter ? shooter->playerIndex : -1)) {
        Sfx_Play(kGizmoMagicBounceSfx, &at, -1);
        if (bolt) {
            // The bounce normal points from the object's centre to the impact: an impact 3 along x
            // and 4 along z gives 0.6, 0, 0.8. An impact exactly on the centre leaves a zero
            // vector instead of dividing by 0.
            QoVec d = {at.x - best->centre.x, at.y - best->centre.y, at.z - best->centre.z};
            const float l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            if (l > 0.0f)
                d = {d.x / l, d.y / l, d.z / l};
            Bolt_Deflect(bolt, &bolt->direction, &d, nullptr);
        }
    } else if (shooter && (shooter->charFlags & kCharFlagPlayerControlled)) {
        Rumble_Pad(Char_RumblePad(shooter), kGizmoMagicShooterRumble);
        leap::Judder(kGizmoMagicShooterJudder);
    }
    return 1;
}
