// Playback of cutscene instances: the control operations and the per-frame
// step. Frames count from 1; the last playable frame is frame count - 1.
#include "dovidaz/charsys/CutsceneInst.h"

#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoquat.h"
#include "dovidaz/charsys/CutsceneEval.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Moves cutscene instances along their time, picks and blends their camera, and evaluates their
// tables at the resulting frame. A pass over the first list stamps and steps its instances; a step
// advances time, hands a crossing of either end to a helper that loops, holds, chains to a child
// or stops, and then evaluates the camera before the nodes and name tracks. Drawing evaluates
// again at the display frame the step left behind, so it relies on a step having run. Streamed
// instances also move between parts here, and a step does not evaluate data that a background load
// is overwriting. The jump, jump-done and camera-cut switches are global and are cleared as a pass
// begins.
constinit CutsceneHookTable Cutscene_Hooks = {};
constinit int32_t CutsceneInst_JumpValue = 0;
constinit int32_t CutsceneInst_JumpSwitch = 0;
constinit int32_t CutsceneInst_CameraCutSwitch = 0;
constinit int32_t CutsceneInst_JumpDoneSwitch = 0;
constinit int32_t CutsceneInst_PlayToLastSwitch = 0;
constinit int32_t CutsceneInst_EndEvalSwitch = 1;
constinit float CutsceneInst_StepCount = 0.0f;

namespace {

// Holds 0 until the first pass, then runs from 1 to 255 and wraps to 1, so it always fits the
// eight bits that a step copies into flagsA.
constinit int32_t g_cutscenePlayStamp = 0;

// Gives 0 without data, so the loops over slots do nothing.
int32_t CutscenePlay_slots(const CutsceneInst* inst) {
    return inst->data ? int32_t(inst->data->characterCount) : 0;
}

// The actor place hook for every slot at the frame.
void CutscenePlay_placeActors(CutsceneInst* inst, float frame) {
    if (!Cutscene_Hooks.actorPlace)
        return;
    for (int32_t slot = 0; slot < CutscenePlay_slots(inst); ++slot)
        Cutscene_Hooks.actorPlace(inst, inst->data, nullptr, slot, frame);
}

// Without data the count is 1, which puts an instance stopped at its end on frame 1.
float CutscenePlay_frames(const CutsceneInst* inst) {
    return inst->data ? CutsceneData_Header(inst->data)->frameCount : 1.0f;
}

// The frame the tables are evaluated at.
float CutscenePlay_evalFrame(const CutsceneInst* inst, float frame) {
    // Time runs the same way for reversed instances; the mirroring happens on lookup. With 100
    // frames, time 1 reads frame 99 and time 99 reads frame 1.
    return (inst->flagsA & kCutsceneReversed) ? CutscenePlay_frames(inst) - frame : frame;
}

void CutscenePlay_evaluate(CutsceneInst* inst, float frame) {
    if (!inst->data)
        return;
    CutsceneInst_UpdateNodes(inst, frame, 0);
    CutsceneInst_UpdateNameTracks(inst, frame);
}

// The camera state back at the start: the first switch key, the initial camera.
void CutscenePlay_resetCamera(CutsceneInst* inst) {
    // The cursors go back to 0 and are walked forward again by the next camera evaluation.
    // Clearing the marks keeps events of an earlier run from blending in the new one.
    inst->cameraSwitch = 0;
    inst->camera = inst->data ? inst->data->initialCamera : -1;
    inst->cameraEvent = 0;
    inst->targetKey = 0;
    inst->blendMarks = 0;
}

// The object the camera looks at this frame: the target track's entry of
// the target map; -1 none.
int32_t CutscenePlay_target(CutsceneInst* inst, const CutsceneData* d, float frame) {
    if ((d->version & 0xFF) <= 4 || !d->cameraTargetTrack || !d->sceneItems)
        return -1;
    // The track yields a byte that indexes sceneItems, and that entry in turn is the object's
    // index. Both are checked against their counts, so an index out of range means no target.
    uint8_t entry = 0;
    CutsceneTrack_Step(d, d->cameraTargetTrack, &inst->targetKey, frame, &entry);
    if (int32_t(entry) >= d->sceneItemCount)
        return -1;
    const uint16_t object = d->sceneItems[entry];
    return object < d->itemCount ? int32_t(object) : -1;
}

// Cameras past the marks' width are never blended.
constexpr int32_t kCutscenePlayMarkedCameras = 64;

// Moves the event cursor to the frame: events passed forward mark their
// camera for blending.
void CutscenePlay_passEvents(CutsceneInst* inst, const CutsceneData* d, float frame) {
    // The cursor is the number of events at or before the frame, which needs the events in
    // ascending order. With events at 10, 20 and 30, frame 25 leaves it at 2.
    const int32_t events = int32_t(d->cameraEventCount);
    int32_t& next = inst->cameraEvent;
    if (next < 0 || next > events)
        next = 0;
    while (next < events && CutsceneData_CameraEvent(d, uint32_t(next))->frame <= frame) {
        const int32_t camera = CutsceneData_CameraEvent(d, uint32_t(next++))->camera;
        // The marks are one 64-bit word, and a shift by 64 or more would be undefined.
        if (camera < kCutscenePlayMarkedCameras)
            inst->blendMarks |= uint64_t(1) << camera;
    }
    // Going back lowers the cursor but leaves the marks set; the blend then finds no passed event
    // for such a camera and does nothing.
    while (next > 0 && CutsceneData_CameraEvent(d, uint32_t(next - 1))->frame > frame)
        --next;
}

// A current camera marked by a passed event turns from the event's rotation
// to its own; the position stays its own.
void CutscenePlay_blend(CutsceneInst* inst, const CutsceneData* d, float frame, QoMtx* m) {
    const int32_t camera = inst->camera;
    if (camera < 0 || camera >= kCutscenePlayMarkedCameras ||
        !(inst->blendMarks & (uint64_t(1) << camera)))
        return;
    const CutsceneCameraEventRec* e = nullptr;
    // Searches back from the last passed event, so the latest one for this camera decides the
    // blend.
    for (int32_t i = inst->cameraEvent - 1; i >= 0 && !e; --i)
        if (CutsceneData_CameraEvent(d, uint32_t(i))->camera == camera)
            e = CutsceneData_CameraEvent(d, uint32_t(i));
    if (!e)
        return;
    // The size of blend is the length in frames and its sign the direction. For an event at frame
    // 100, frame 105 with blend 20 gives t = 0.25, a quarter of the way to the camera's own
    // rotation. With blend -20 the 0.25 becomes 0.75, and at frame 120 t is 0: the event's
    // rotation, with the mark cleared for later frames.
    const float b = e->blend;
    const float span = std::fabs(b);
    if (b < 0.0f && frame >= e->frame + span)
        inst->blendMarks &= ~(uint64_t(1) << camera);
    // A span of almost nothing counts as already run through, which also avoids dividing by zero.
    float t = span <= 0.01f ? 1.0f : (frame - e->frame) / span;
    if (b < 0.0f) {
        if (t >= 0.0f)
            t = 1.0f - t;  // turns back to the event's rotation
    } else if (t >= 1.0f) {
        t = 1.0f;  // the blend is done
        inst->blendMarks &= ~(uint64_t(1) << camera);
    }
    // Needed for a negative blend passed in one large step: 25 frames into a length of 20 gives 1
    // - 1.25 = -0.25.
    t = std::clamp(t, 0.0f, 1.0f);
    QoQuat own, from, q;
    QoMtxToQuat(m, &own);
    from.x = e->rotation[0];
    from.y = e->rotation[1];
    from.z = e->rotation[2];
    from.w = e->rotation[3];
    QoQuatSlerp(&q, &from, &own, t);
    QoMtx r;
    QoQuatToMtx(&q, &r);
    // Copies the three axis rows and leaves row 3, the position, alone.
    for (int32_t axis = 0; axis < 3; ++axis)
        for (int32_t k = 0; k < 3; ++k)
            m->m[axis][k] = r.m[axis][k];
}

// The copy by bytes allows a value at an offset that is not aligned for a float.
float CutscenePlay_readFloat(const uint8_t* record, uint32_t at) {
    float v;
    std::memcpy(&v, record + at, sizeof v);
    return v;
}

// A lens value that is positive and finite, else the fallback.
float CutscenePlay_lens(float v, float fallback) {
    return std::isfinite(v) && v > 0.0f ? v : fallback;
}

void CutscenePlay_normalise(float* axis) {
    const float len = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    // An axis of almost no length stays as it is, since dividing by it would give huge or invalid
    // values.
    if (len > 1e-12f)
        for (int32_t k = 0; k < 3; ++k)
            axis[k] /= len;
}

// Plays the instance from its start and adds the overflow.
void CutscenePlay_restart(CutsceneInst* inst, float overflow) {
    // Play sets time to 1, so the overflow has to be added after it: an end at 99 reached with
    // 99.4 restarts at 1.4. Play also clears kCutsceneStepping, so the next step sets that bit
    // again before time moves on.
    CutsceneInst_Play(inst);
    inst->time += overflow;
}

void CutscenePlay_startChild(CutsceneInst* inst, float overflow, int32_t noAdvance,
                             int32_t allowPart, float stepFactor) {
    CutsceneInst* child = inst->child;
    // Unlinked before it starts, so a link is used once and a chain of children that leads back to
    // its beginning comes to an end.
    inst->child = nullptr;
    if (!child || child == inst)
        return;
    CutscenePlay_restart(child, overflow);
    child->flagsA |= kCutsceneStepping;  // it goes on from here
    // The child is stepped within its parent's step. That step also stamps it, so the running pass
    // skips it if it comes later in the list.
    CutsceneInst_Step(child, noAdvance, allowPart, stepFactor);
}

// Past the start while playing backwards.
void CutscenePlay_pastStart(CutsceneInst* inst, int32_t noAdvance, int32_t allowPart,
                            float stepFactor) {
    const float overflow = 1.0f - inst->time;
    if (inst->flagsA & kCutscenePingPong) {
        if (inst->flagsA & kCutsceneLoop) {
            inst->rate = std::fabs(inst->rate);
            // Mirrors time at frame 1: 0.6 becomes 1.4, so the distance overrun is played
            // forwards. In ping-pong without looping, one repeat is used up per trip there and
            // back.
            inst->time = 2.0f - inst->time;
        } else if (CutsceneInst_Repeats(inst) > 0) {
            CutsceneInst_SetRepeats(inst, CutsceneInst_Repeats(inst) - 1);
            CutscenePlay_restart(inst, overflow);
        } else {
            // Rewind clears the running bit and evaluates frame 1 itself, because the step
            // evaluates only what is still running. It has to come before the child, whose step
            // may go on to further instances.
            CutsceneInst_Rewind(inst);
            CutscenePlay_startChild(inst, overflow, noAdvance, allowPart, stepFactor);
        }
    } else if (inst->flagsA & kCutsceneHoldAtStart) {
        inst->time = 1.0f;
    } else {
        CutsceneInst_Rewind(inst);
    }
}

// At or past the end frame.
void CutscenePlay_pastEnd(CutsceneInst* inst, float end, int32_t noAdvance, int32_t allowPart,
                          float stepFactor) {
    // The order of the cases below is their precedence: next part, ping-pong, hold, end callback,
    // repeats, child, loop, stop.
    const float frames = CutscenePlay_frames(inst);
    const float overflow = inst->time - end;
    if (CutsceneInst_IsStreamed(inst)) {
        if (inst->partIndex < inst->partLast) {
            // On to the next part once it is loaded; till then held.
            if (inst->flagsA & kCutsceneNextPartReady)
                CutsceneInst_TakeNextPart(inst, overflow);
            else
                inst->time = frames - 1.0f;
            return;
        }
        // At its last part a streamed instance stops here unless it holds its end, so without the
        // hold bit it does not reach ping-pong, callback, repeats, child or loop.
        if (!(inst->flagsB & kCutsceneHoldEnd)) {
            CutsceneInst_StopAtEnd(inst);
            inst->partTime = 0.0f;
            return;
        }
    }
    if (inst->flagsA & kCutscenePingPong) {
        // Mirrors time at the last playable frame: with 100 frames, 99.4 becomes 198 - 99.4 =
        // 98.6.
        inst->time = 2.0f * (frames - 1.0f) - inst->time;
        inst->rate = -std::fabs(inst->rate);
        return;
    }
    if (inst->flagsB & kCutsceneHoldEnd) {
        // A held instance stays running and so is still evaluated. At a custom end it is also
        // paused; otherwise time passes the end again with each advancing step and is set back
        // here.
        const bool custom = (inst->flagsB & kCutsceneCustomEnd) != 0;
        inst->time = custom ? inst->endFrame : frames - 1.0f;
        if (custom)
            inst->flagsA |= kCutscenePaused;
        inst->flagsA |= kCutsceneFinished;
        return;
    }
    if (CutsceneCallback callback = inst->endCallback) {
        // Cleared before the call, so it fires once and the callback may install another. Repeats
        // and child are read after the call, so changes it makes to them count, and the instance
        // has to outlive it.
        inst->endCallback = nullptr;
        callback(inst);
    }
    // Only a count above 0 repeats; a negative one falls through to the child and loop cases.
    if (CutsceneInst_Repeats(inst) > 0) {
        CutsceneInst_SetRepeats(inst, CutsceneInst_Repeats(inst) - 1);
        CutscenePlay_restart(inst, overflow);
    } else if (inst->child) {
        CutsceneInst_StopAtEnd(inst);
        CutscenePlay_startChild(inst, overflow, noAdvance, allowPart, stepFactor);
    } else if (inst->flagsA & kCutsceneLoop) {
        // An overflow longer than the whole cutscene is dropped: with 10 frames and an overflow of
        // 12, play starts again at exactly 1.
        CutscenePlay_restart(inst, overflow > frames ? 0.0f : overflow);
    } else {
        CutsceneInst_StopAtEnd(inst);
    }
}

}  // namespace

void CutsceneInst_SetRepeats(CutsceneInst* instance, int32_t count) {
    if (!instance)
        return;
    // Five bits keep -16 to 15; values outside wrap. Storing -1 sets 31, which reads back as 31 -
    // 32 = -1, while 16 reads back as -16.
    const uint32_t bits = (uint32_t(count) & 0x1Fu) << kCutsceneValueShift;
    instance->flagsA = (instance->flagsA & ~kCutsceneValueMask) | bits;
}

int32_t CutsceneInst_Repeats(const CutsceneInst* instance) {
    if (!instance)
        return 0;
    const int32_t v = int32_t((instance->flagsA & kCutsceneValueMask) >> kCutsceneValueShift);
    return v >= 16 ? v - 32 : v;  // signed five bits
}

void CutsceneInst_Play(CutsceneInst* instance) {
    if (!instance)
        return;
    // Starts over from frame 1, forwards. The paused bit is left alone, so a paused instance stays
    // paused until something else clears it.
    instance->time = instance->displayFrame = 1.0f;
    instance->evalFrame = -1.0f;
    instance->flagsB &= ~kCutsceneCameraCut;
    instance->flagsA &= ~(kCutsceneStepping | kCutsceneFinished);
    instance->flagsA |= kCutsceneRunning;
    instance->rate = std::fabs(instance->rate);
    // Has to precede the camera reset: it can switch data back to the first part, and the initial
    // camera is read from data.
    CutsceneInst_RewindParts(instance);
    CutscenePlay_resetCamera(instance);
}

void CutsceneInst_Reset(CutsceneInst* instance) {
    if (!instance)
        return;
    // Unlike Play this leaves the instance not running and drops its child, callback and hold
    // settings. With kCutsceneStepping cleared, an instance that starts on its own will do so
    // again at its next step.
    instance->flagsA &=
        ~(kCutsceneRunning | kCutscenePaused | kCutsceneStepping | kCutsceneFinished);
    instance->flagsB &= ~(kCutsceneHoldEnd | kCutsceneCameraCut | kCutsceneCustomEnd);
    instance->time = instance->displayFrame = 1.0f;
    instance->child = nullptr;
    instance->endCallback = nullptr;
    instance->evalFrame = -1.0f;
    instance->endFrame = -1.0f;
    instance->rate = std::fabs(instance->rate);
    // Done here as well because rewinding the parts returns early for an instance that is not
    // streamed.
    if (instance->source)
        instance->data = instance->source;
    CutsceneInst_RewindParts(instance);
    CutscenePlay_resetCamera(instance);
    if (Cutscene_Hooks.actorReset)
        Cutscene_Hooks.actorReset(instance);
}

void CutsceneInst_Stop(CutsceneInst* instance) {
    // Time and pose stay where they are. kCutsceneStepping stays set too, which keeps an instance
    // that starts on its own from starting again.
    if (instance)
        instance->flagsA &= ~(kCutsceneRunning | kCutscenePaused | kCutsceneFinished);
}

void CutsceneInst_StopAtEnd(CutsceneInst* instance) {
    if (!instance)
        return;
    // One frame past the last playable one: with 100 frames time becomes 100, not 99.
    instance->time = CutscenePlay_frames(instance);
    instance->flagsB &= ~(kCutsceneHoldEnd | kCutsceneCustomEnd);
    instance->endFrame = -1.0f;
    instance->flagsA &= ~kCutsceneRunning;
    instance->flagsA |= kCutsceneFinished;
    // With the switch at 0 the pose of the last evaluation stands. Otherwise the end pose must be
    // made here, since a step no longer evaluates an instance that is not running.
    if (!CutsceneInst_EndEvalSwitch)
        return;
    const float at = CutscenePlay_evalFrame(instance, instance->time);
    CutscenePlay_evaluate(instance, at);
    CutscenePlay_placeActors(instance, at);
}

void CutsceneInst_Rewind(CutsceneInst* instance) {
    if (!instance)
        return;
    // Goes to frame 1 without touching the camera cursors, the current part or the sign of the
    // rate; the next camera evaluation walks the cursors back.
    instance->time = instance->displayFrame = 1.0f;
    instance->flagsA &= ~(kCutsceneRunning | kCutsceneFinished);
    instance->flagsB &= ~(kCutsceneHoldEnd | kCutsceneCustomEnd);
    instance->endFrame = -1.0f;
    const float at = CutscenePlay_evalFrame(instance, 1.0f);
    CutscenePlay_evaluate(instance, at);
    CutscenePlay_placeActors(instance, at);
}

void CutsceneInst_SetToEnd(CutsceneInst* instance, int32_t hold) {
    if (!instance)
        return;
    instance->time = CutscenePlay_frames(instance);
    // With hold the instance runs on, so its next forward step passes the end and goes through the
    // end handling. Without it the running bit is left as it was.
    instance->flagsA |= kCutsceneFinished | kCutsceneStepping | (hold ? kCutsceneRunning : 0u);
    if (hold)
        instance->flagsB |= kCutsceneHoldEnd;
    else
        instance->flagsB &= ~kCutsceneHoldEnd;
    instance->endFrame = -1.0f;
    CutscenePlay_evaluate(instance, CutscenePlay_evalFrame(instance, instance->time));
}

void CutsceneInst_SetDirection(CutsceneInst* instance, int32_t forward) {
    if (!instance)
        return;
    // A running instance just turns round. One that is stopped but not finished can only start
    // forwards, and a finished one can only play back from its end.
    if (instance->flagsA & kCutsceneRunning) {
        instance->rate = forward ? std::fabs(instance->rate) : -std::fabs(instance->rate);
    } else if (!(instance->flagsA & kCutsceneFinished)) {
        if (forward)
            CutsceneInst_Play(instance);
    } else if (!forward) {
        CutsceneInst_Play(instance);
        // Must follow Play, which sets time to 1 and makes the rate positive.
        instance->time = CutscenePlay_frames(instance) - 1.0f;
        instance->rate = -std::fabs(instance->rate);
    }
}

void CutsceneInst_Freeze(CutsceneInst* instance) {
    if (!instance)
        return;
    // Reset comes first because it clears the hold-end bit set below.
    CutsceneInst_Reset(instance);
    instance->endFrame = -1.0f;
    instance->flagsA |= kCutsceneHoldAtStart;
    instance->flagsB |= kCutsceneHoldEnd;
}

void CutsceneInst_Step(CutsceneInst* instance, int32_t noAdvance, int32_t allowPart,
                       float stepFactor) {
    if (!instance)
        return;
    CutsceneInst* inst = instance;
    // Stamped before any early return, so an instance stepped during a pass is not stepped again
    // by it, even if disabled.
    inst->flagsA = (inst->flagsA & ~kCutsceneStampMask) |
                   (uint32_t(g_cutscenePlayStamp & 0xFF) << kCutsceneStampShift);
    inst->flagsB &= ~kCutsceneCameraCut;
    if ((inst->flagsA & kCutsceneDisabled) || !inst->data ||
        (CutsceneData_Header(inst->data)->dataFlags & kCutsceneDataFlag3))
        return;
    inst->stepFactor = stepFactor;
    // An armed trigger box of data marked for one: the player strictly inside.
    if ((inst->flagsB & kCutsceneTriggerArmed) &&
        (CutsceneData_Header(inst->data)->dataFlags & kCutsceneDataTriggerBox) &&
        Cutscene_Hooks.triggerBox) {
        const QoVec& p = Cutscene_CullPoint;
        if (p.x > inst->boxMin.x && p.x < inst->boxMax.x && p.y > inst->boxMin.y &&
            p.y < inst->boxMax.y && p.z > inst->boxMin.z && p.z < inst->boxMax.z)
            Cutscene_Hooks.triggerBox(inst);
    }
    const bool streamed = CutsceneInst_IsStreamed(inst);
    // Rewinding sets 10, which gives ten steps without advance: the step that finds 1 left clears
    // the bit but still does not advance. This runs ahead of the running test, so a stopped
    // instance counts down too.
    if (streamed && (inst->flagsA & kCutsceneCountdown)) {
        // The countdown runs: no advance.
        const uint32_t left = inst->flagsB & kCutsceneCountdownMask;
        inst->flagsB = (inst->flagsB & ~kCutsceneCountdownMask) | (left ? left - 1 : 0);
        if (left <= 1)
            inst->flagsA &= ~kCutsceneCountdown;
        noAdvance = 1;
    }
    if (!(inst->flagsA & kCutsceneRunning)) {
        if (!(inst->flagsA & kCutsceneStartsOnItsOwn) || (inst->flagsA & kCutsceneStepping))
            return;
        CutsceneInst_Play(inst);
    }
    // Asked before the visibility test, so a culled instance still gets its next part loaded.
    if (streamed)
        CutsceneInst_AskNextPart(inst);
    // The pre-step: steps enabled unless culled by distance or view.
    CutsceneInst_UpdateVisibility(inst);
    // A culled instance stands still: neither time nor previousTime moves until it is visible
    // again.
    if (!(inst->flagsA & kCutsceneVisible))
        return;
    const float frames = CutscenePlay_frames(inst);
    if (inst->flagsB & kCutsceneJumpToEndAsked) {
        inst->flagsB &= ~kCutsceneJumpToEndAsked;
        if (streamed && allowPart) {
            inst->flagsB |= kCutscenePartBackwards;  // the last part is loaded first
        } else {
            // Set one step short so that the advance below lands on the last playable frame: with
            // 100 frames and rate and step of 1, 98 becomes 99 and the end handling runs.
            inst->time = frames - 1.0f - stepFactor * inst->rate;
            if (streamed)
                CutsceneInst_PartWaitSwitch = 1;
            else
                CutsceneInst_JumpDoneSwitch = 1;
        }
    }
    if (!(inst->flagsA & kCutsceneStepping)) {
        inst->flagsA |= kCutsceneStepping;  // the first step does not advance
    } else if (!noAdvance && !(inst->flagsA & kCutscenePaused)) {
        inst->time += stepFactor * inst->rate;
        // StepPart takes back the advance just made, so the instance waits while the last part
        // loads: in part 0 one step before the last playable frame, in later parts where it stood.
        if (inst->flagsB & kCutscenePartBackwards)
            CutsceneInst_StepPart(inst, stepFactor);
        const bool custom = (inst->flagsB & (kCutsceneHoldEnd | kCutsceneCustomEnd)) ==
                            (kCutsceneHoldEnd | kCutsceneCustomEnd);
        // With 100 frames the end is normally 99; with the switch set it is 101, so frames 99 and
        // 100 are still played. A custom end needs both bits.
        const float end = custom                          ? inst->endFrame
                          : CutsceneInst_PlayToLastSwitch ? frames + 1.0f
                                                          : frames - 1.0f;
        if (inst->time < 1.0f)
            CutscenePlay_pastStart(inst, noAdvance, allowPart, stepFactor);
        else if (inst->time >= end)
            CutscenePlay_pastEnd(inst, end, noAdvance, allowPart, stepFactor);
    }
    // Turns the distance moved into steps: 2 frames at rate 2 are 1. A rate of 0 would divide by
    // zero.
    const float steps = inst->rate != 0.0f ? (inst->time - inst->previousTime) / inst->rate : 0.0f;
    // While a load writes into the buffer this data lies in, its tables may be half written, so
    // the last evaluated pose is kept.
    if ((inst->flagsA & kCutsceneRunning) && !CutsceneParts_Overwriting(inst->data)) {
        CutsceneInst_StepCount = steps;
        // Set before the camera is evaluated, which may replace it just ahead of a camera change.
        inst->displayFrame = inst->time;
        const float at = CutscenePlay_evalFrame(inst, inst->time);
        CutsceneInst_EvalCamera(inst, at);
        CutscenePlay_evaluate(inst, at);
    }
    inst->previousTime = inst->time;
}

void CutsceneInsts_StepAll(int32_t noAdvance, int32_t allowPart, float stepFactor) {
    g_cutscenePlayStamp = g_cutscenePlayStamp >= 255 ? 1 : g_cutscenePlayStamp + 1;
    CutsceneInst_CameraCutSwitch = 0;
    CutsceneInst_JumpSwitch = 0;
    CutsceneInst_JumpDoneSwitch = 0;
    const uint32_t stamp = uint32_t(g_cutscenePlayStamp) << kCutsceneStampShift;
    for (CutsceneInst* i = CutsceneInst_FirstOfList(0); i;) {
        // Read before the step, so the walk does not depend on this instance's link afterwards.
        CutsceneInst* next = i->next;
        // Skips an instance that this pass has already stepped as another's child. A pass without
        // advance also forbids the part jump.
        if ((i->flagsA & kCutsceneStampMask) != stamp)
            CutsceneInst_Step(i, noAdvance, noAdvance ? 0 : allowPart, stepFactor);
        i = next;
    }
}

int32_t CutsceneInsts_Stamp() { return g_cutscenePlayStamp; }

void CutsceneInst_JumpTo(CutsceneInst* instance, float frame, int32_t value) {
    if (!instance)
        return;
    CutsceneInst_JumpValue = value;
    // Play comes first because it sets time to 1. It also makes the next step one without advance,
    // so the requested frame itself is evaluated. For a streamed instance the frame counts within
    // the first part, and it is not checked against the range.
    CutsceneInst_Play(instance);
    instance->flagsA &= ~kCutscenePaused;
    instance->time = frame;
    CutsceneInst_JumpSwitch = 1;
}

void CutsceneInst_SetPlacement(CutsceneInst* instance, const QoMtx* matrix) {
    if (!instance || !matrix)
        return;
    // The matrix is copied, so the caller's need not outlive the call.
    instance->world = *matrix;
    instance->flagsA |= kCutsceneWorldCarried;
}

void CutsceneInst_Destroy(CutsceneInst* instance) {
    if (!instance)
        return;
    // A running instance is stopped first, which by default leaves its actors in the end pose. Its
    // end callback and child are not started.
    if (instance->flagsA & kCutsceneRunning)
        CutsceneInst_StopAtEnd(instance);
    CutsceneInst_Free(instance);
}

void CutsceneInsts_Reset() {
    CutsceneInst_ClearFirstList();
    CutsceneInst_ClearSecondList();
    CutsceneInst_SetCreationMatrix(nullptr);
}

void CutsceneInst_EvalForDraw(CutsceneInst* instance, int32_t flag) {
    if (!instance || !instance->data || (instance->flagsA & kCutsceneDisabled) ||
        (instance->flagsA & (kCutsceneRunning | kCutsceneVisible)) !=
            (kCutsceneRunning | kCutsceneVisible))
        return;
    // Uses displayFrame rather than time, so the draw shows the frame held back before a camera
    // change.
    const float at = CutscenePlay_evalFrame(instance, instance->displayFrame);
    CutscenePlay_evaluate(instance, at);
    if (Cutscene_Hooks.actorDraw)
        for (int32_t slot = 0; slot < CutscenePlay_slots(instance); ++slot)
            Cutscene_Hooks.actorDraw(slot, instance, at, flag);
    instance->evalFrame = at;
}

void CutsceneInst_Refresh(CutsceneInst* instance, int32_t) {
    if (!instance || !instance->data)
        return;
    // Evaluates again at the current time without moving it, whether or not the instance is
    // running or visible.
    const float at = CutscenePlay_evalFrame(instance, instance->time);
    CutsceneInst_EvalCamera(instance, at);
    CutscenePlay_evaluate(instance, at);
}

bool CutsceneInst_HasCamera(const CutsceneInst* instance) {
    return instance && instance->data && instance->data->cameraCount > 0 && instance->camera >= 0;
}

void CutsceneInst_EvalCamera(CutsceneInst* instance, float frame) {
    if (!instance)
        return;
    CutsceneEvalCamera& e = instance->evalCamera;
    // Filled with defaults first, so the early returns below leave a usable identity camera
    // instead of last frame's values.
    e = CutsceneEvalCamera{};
    QoMtxSetIdentity(&e.matrix);
    e.fitMode = 1;
    const CutsceneData* d = instance->data;
    e.aspect = d ? d->aspect : 16.0f / 9.0f;
    if (!d || d->cameraCount == 0)
        return;
    // The switch keys passed, either way.
    const int32_t before = instance->camera;
    const int32_t keys = int32_t(d->switchCount);
    int32_t& next = instance->cameraSwitch;
    // A cursor that does not fit this data starts over with the initial camera.
    if (next < 0 || next > keys) {
        next = 0;
        instance->camera = d->initialCamera;
    }
    // The cursor is the number of keys at or before the frame. With keys at 50 and 80, frame 80
    // takes the second key's camera, going back to 60 the first's, and back to 40 the initial one.
    while (next < keys && CutsceneData_CameraSwitch(d, uint32_t(next))->frame <= frame)
        instance->camera = CutsceneData_CameraSwitch(d, uint32_t(next++))->camera;
    while (next > 0 && CutsceneData_CameraSwitch(d, uint32_t(next - 1))->frame > frame) {
        --next;
        instance->camera =
            next ? CutsceneData_CameraSwitch(d, uint32_t(next - 1))->camera : d->initialCamera;
    }
    // Compared after the whole walk, so several keys passed at once count as one cut, and keys
    // that lead back to the same camera as none.
    if (instance->camera != before) {
        instance->flagsB |= kCutsceneCameraCut;
        CutsceneInst_CameraCutSwitch = 1;
    }
    if (next < keys) {
        const CutsceneCameraSwitchRec* k = CutsceneData_CameraSwitch(d, uint32_t(next));
        // Just before a change of camera the draw is held one frame ahead of the key: with a key
        // at 50, frame 49.4 is shown as 49, so nothing between the two shots is drawn. For a
        // reversed instance of 100 frames this is stored as 51, which the draw mirrors back to 49.
        if (k->frame - frame < 1.0f && k->camera != instance->camera) {
            float shown = k->frame - 1.0f;
            if (instance->flagsA & kCutsceneReversed)
                shown = CutscenePlay_frames(instance) - shown;
            instance->displayFrame = shown > 1.0f ? shown : 1.0f;
        }
    }
    // Target and events are followed before the camera is checked, so their cursors keep up even
    // while no valid camera is chosen.
    const int32_t target = CutscenePlay_target(instance, d, frame);
    CutscenePlay_passEvents(instance, d, frame);
    if (instance->camera < 0 || uint32_t(instance->camera) >= d->cameraCount)
        return;
    const uint8_t* r = CutsceneData_Camera(d, uint32_t(instance->camera));
    CutsceneNodeRec pose{};
    std::memcpy(&pose.rest, r, sizeof pose.rest);
    uint16_t channel;
    std::memcpy(&channel, r + kCutsceneCameraChannel, sizeof channel);
    // Without the animated bit pose.anim stays null and the record's rest values are all the
    // evaluation gets.
    if (r[kCutsceneCameraFlags] & kCutsceneCameraAnimated)
        pose.anim = CutsceneData_CameraAnim(d, channel);
    CutsceneNode_Evaluate(d, &pose, frame, &e.matrix, nullptr);
    e.focalLength = CutscenePlay_lens(CutscenePlay_readFloat(r, kCutsceneCameraFocal), 35.0f);
    // Data below version 10 has a single value here, used for both apertures.
    if (d->version >= 10) {
        e.aperture[0] =
            CutscenePlay_lens(CutscenePlay_readFloat(r, kCutsceneCameraAperture1), 1.0f);
        e.aperture[1] =
            CutscenePlay_lens(CutscenePlay_readFloat(r, kCutsceneCameraAperture2), 1.0f);
        e.fitMode = r[kCutsceneCameraFitMode];
    } else {
        e.aperture[0] = e.aperture[1] =
            CutscenePlay_lens(CutscenePlay_readFloat(r, kCutsceneCameraLens), 1.0f);
    }
    CutsceneInst_Carry(instance, &e.matrix);
    // Brings the axes back to length 1 after the carry, so no scale is left in them; the position
    // row is not changed.
    for (int32_t axis = 0; axis < 3; ++axis)
        CutscenePlay_normalise(e.matrix.m[axis]);
    // An animated target object gives the point looked at; without one the
    // focus is 0.
    const CutsceneItemRec* object = target >= 0 ? CutsceneData_Item(d, uint32_t(target)) : nullptr;
    // A target without animation is ignored, like none at all.
    if (object && object->anim) {
        CutsceneNodeRec at{};
        at.rest = object->base;
        at.anim = object->anim;
        QoMtx m;
        CutsceneNode_Evaluate(d, &at, frame, &m, nullptr);
        CutsceneInst_Carry(instance, &m);
        e.target = QoVec{m.m[3][0], m.m[3][1], m.m[3][2]};
        e.hasTarget = 1;
        e.focus = CutscenePlay_readFloat(r, kCutsceneCameraFocus);
    }
    // Comes last because it turns the carried, normalised matrix.
    CutscenePlay_blend(instance, d, frame, &e.matrix);
}

void CutsceneData_Bind(CutsceneData* data, QoScene* scene, QoScene* secondScene) {
    if (!data)
        return;
    // Also runs for each streamed part that is accepted, so the slot hook is called again with
    // that part's data.
    CutsceneInst_Bind(data, scene, secondScene);
    if (data->characterCount > 0 && Cutscene_Hooks.actorSlotsBind)
        Cutscene_Hooks.actorSlotsBind(data);
}

void CutsceneData_Free(CutsceneData* data) {
    // The release is left entirely to the hook; with none installed the data stays allocated.
    if (data && Cutscene_Hooks.dataFree)
        Cutscene_Hooks.dataFree(data);
}
