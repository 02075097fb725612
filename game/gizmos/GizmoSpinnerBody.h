// The bodies of gizmo parts that turn or swing under game control: a
// spinner's base and arm, a lever's base. Each is made from the template body
// of its kind that the level's scenes hold under a fixed name, made
// kinematic (the game moves it, the simulation does not) and put into the
// level's physics world.
#pragma once

#include <cstdint>

class Entity;
struct QoMtx;

// Part kinds and their template bodies.
enum : int32_t {
    kGizmoSpinnerBase = 0,  // "Spinner_default_Base"
    kGizmoSpinnerArm = 1,   // "Spinner_default_Arm"
    kGizmoLeverBase = 9,    // "lever_base"
};

// The matrix is set to the identity first (whatever it held) and the body
// stands there. A new kinematic body from the first template of the kind's
// name in the level-editor scenes, made in the scene slot of the level's
// collision scene and added to the level's physics world; null (nothing
// made) for another kind, a level without a collision scene in a slot, or
// no such template.
Entity* Gizmo_CreateSpinnerBody(QoMtx* matrix, int32_t kind);
