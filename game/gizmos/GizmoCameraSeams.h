// What the camera asks of the gizmos before they exist: the point of the
// gizmo a character interacts with when that gizmo takes the camera, whether
// the gizmo a character stands on asks for the see-through outline (its flag
// 0x10), and whether a body belongs to what a pushing character pushes (the
// pushed obstacle, spinner or gizmo). The answers are the record's (tests
// script them): none at start.
#pragma once

#include "davade/qomath/qotypes.h"

class Entity;
struct GameObject;

struct GizmoCameraRecord {
    const GameObject* interacting = nullptr;  // the character whose gizmo takes the camera
    QoVec point = {};                         // that gizmo's position
    const GameObject* standing = nullptr;     // the character on a flag-0x10 gizmo
    const GameObject* pusher = nullptr;       // the character pushing pushedBody
    const Entity* pushedBody = nullptr;       // a body of what it pushes
};
extern GizmoCameraRecord Gizmo_CameraRecord;

// The position of the character's interaction gizmo when the gizmo accepts
// the camera; false (point untouched) otherwise.
bool Gizmo_InteractionCameraPoint(const GameObject* character, QoVec* point);
// Whether the character stands on a gizmo whose flag 0x10 asks for the
// see-through outline.
bool Gizmo_StandingAsksSeeThrough(const GameObject* character);
// Whether the body is part of what the character pushes.
bool Gizmo_IsPushedBody(const GameObject* character, const Entity* body);

void GizmoCameraSeamsResetForTests();
