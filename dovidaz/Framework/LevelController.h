// A level's controller object: an optional object a level registers to take
// part in the game's per-frame work through its virtual operations. The
// game camera hands it each frame's camera before the matrices are built;
// flying parts ask it before they hurt a character. Main thread only.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;  // the game's character record, opaque here
struct FlyingPart;

class LevelControllerObject {
public:
    virtual ~LevelControllerObject() = default;
    // The camera operation: may change the camera's angles (16-bit turns),
    // its eye and its render matrix.
    virtual void Camera(int32_t* pitch, int32_t* yaw, int32_t* roll, QoVec* eye,
                        QoMtx* renderMatrix) = 0;
    // Whether the level spares the character the hurting part's hit; none
    // is spared unless the level says so.
    virtual bool RefusesHit(GameObject* /*character*/, FlyingPart* /*part*/) { return false; }
};

// The current level's controller object; null while none is registered.
extern LevelControllerObject* Level_ControllerObject;

void LevelControllerResetForTests();
