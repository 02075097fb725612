/*
 * Answers the camera's questions by comparing pointers with one shared record. A null argument or
 * an empty record gives false, and the point is written only when the character matches.
 */
#include "game/gizmos/GizmoCameraSeams.h"

constinit GizmoCameraRecord Gizmo_CameraRecord = {};

bool Gizmo_InteractionCameraPoint(const GameObject* c, QoVec* point) {
    if (!c || !point || Gizmo_CameraRecord.interacting != c)
        return false;
    *point = Gizmo_CameraRecord.point;
    return true;
}

bool Gizmo_StandingAsksSeeThrough(const GameObject* c) {
    return c && Gizmo_CameraRecord.standing == c;
}

bool Gizmo_IsPushedBody(const GameObject* c, const Entity* body) {
    const GizmoCameraRecord& r = Gizmo_CameraRecord;
    return c && body && r.pusher == c && r.pushedBody == body;
}

void GizmoCameraSeamsResetForTests() { Gizmo_CameraRecord = GizmoCameraRecord{}; }
