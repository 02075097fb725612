// Cutscene actors: an actor slot's pose at a frame, and the head turn of an
// actor that looks at another.
#include "dovidaz/charsys/CutsceneInst.h"

#include "dovidaz/charsys/CutsceneEval.h"

#include <algorithm>
#include <cmath>

bool CutsceneActor_EvalPose(const CutsceneInst* instance, int32_t slot, float frame, QoMtx* out) {
    const CutsceneData* d = instance ? instance->data : nullptr;
    if (!d || !out || slot < 0 || uint32_t(slot) >= d->characterCount)
        return false;
    const CutsceneActorSlot* s = CutsceneData_Character(d, uint32_t(slot));
    if (s->slot >= d->nodeCount)
        return false;
    CutsceneNodeRec pose = *CutsceneData_Node(d, s->slot);
    // From version 4 an actor without an animation of its own takes its
    // object's.
    if (pose.anim == 0 && d->version >= 4)
        if (const CutsceneItemRec* object = CutsceneData_ActorLink(d, s))
            pose.anim = object->anim;
    CutsceneNode_Evaluate(d, &pose, frame, out, nullptr);
    CutsceneInst_Carry(instance, out);
    return true;
}

int32_t CutsceneActor_LookAt(CutsceneHeadTurn* turn, const QoMtx* actor, const QoVec* targetHead,
                             float look, float second, float stepFactor) {
    if (!turn || !actor)
        return 0;
    float yaw = 0.0f, pitch = 0.0f;
    if (look != 0.0f && targetHead) {
        // The direction to the target's head in the actor's own axes.
        const float w[3] = {targetHead->x - actor->m[3][0], targetHead->y - actor->m[3][1],
                            targetHead->z - actor->m[3][2]};
        float local[3];
        for (int32_t axis = 0; axis < 3; ++axis)
            local[axis] =
                w[0] * actor->m[axis][0] + w[1] * actor->m[axis][1] + w[2] * actor->m[axis][2];
        const float len =
            std::sqrt(local[0] * local[0] + local[1] * local[1] + local[2] * local[2]);
        if (len > 0.0f && std::isfinite(len) && local[2] / len > 0.1f) {
            yaw = 0.5f * local[0] / len;
            pitch = 0.5f * local[1] / len;
        }
    }
    yaw = std::clamp(yaw, -0.24f, 0.24f);
    const float pitchLimit = (std::cos(yaw) - 0.7f) * 0.18f / 0.3f;
    pitch = std::clamp(pitch, -pitchLimit, pitchLimit);
    // An eighth of the way per evaluation (back ahead without a target).
    turn->yaw += (yaw - turn->yaw) * 0.125f;
    turn->pitch += (-pitch - turn->pitch) * 0.125f;
    const int32_t minimum = turn->pitch < -0.15f ? 1 : 0;
    if (second != 0.0f)
        turn->stepped = std::min(3.0f, turn->stepped + 30.0f * stepFactor);
    else
        turn->stepped = std::max(0.0f, turn->stepped - 10.0f * stepFactor);
    return std::max(int32_t(std::lround(turn->stepped)), minimum);
}
