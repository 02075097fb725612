// Endless strips of scenery that scroll past the camera: each group lists
// scene specials laid end to end along one axis, moving with the group's
// velocity; an instance is dropped once it has passed a distance beyond the
// camera and the strip is refilled at its other end. Which object follows
// which may be picked at random from lists given per object. The "backdrop"
// section of the level text declares them; the record lives in the level
// buffer. Main thread only.
#pragma once

#include "davade/qo3d/qonamedinst.h"
#include "davade/qomath/qotypes.h"

#include <cstdint>

struct QoFPar;
struct WorldInfo;

constexpr int32_t kBackdropInstances = 32;
constexpr int32_t kBackdropGroups = 8;
constexpr int32_t kBackdropObjects = 12;
constexpr int32_t kBackdropLinks = 10;

// Direction modes: the axis and sign of group 0's velocity.
enum : int32_t {
    kBackdropPlusX = 0,
    kBackdropMinusX = 1,
    kBackdropPlusY = 2,
    kBackdropMinusY = 3,
    kBackdropPlusZ = 4,
    kBackdropMinusZ = 5,
};

struct BackdropObject {
    QoHSpecial special;  // empty when its name was not found
    BackdropObject* followedBy[kBackdropLinks];
    int32_t followedCount;
    BackdropObject* preceededBy[kBackdropLinks];
    int32_t preceededCount;
};

struct BackdropGroup;

struct BackdropInstance {
    BackdropInstance* next;
    BackdropObject* object;
    BackdropGroup* group;
    QoMtx matrix;
};

struct BackdropGroup {
    BackdropObject objects[kBackdropObjects];
    BackdropInstance* active;  // in spawn order: the last is the newest
    QoVec velocity;            // (-1, 0, 0) by default, units a second
    QoVec startPos;            // fixed axes of new instances; the fill edge on the travel axis
    QoVec size;                // an object's length on each axis without bounding boxes
    int32_t useBB;             // 1: lengths from each special's bounding box
    uint8_t objectCount;
    float deleteDist;
};

struct BackdropRecord {
    BackdropInstance pool[kBackdropInstances];
    BackdropGroup groups[kBackdropGroups];
    BackdropInstance* freeList;
    int32_t groupCount;
    int32_t mode;  // kBackdrop... direction mode
};

// Reads the "backdrop" section in two passes (objects and values, then the
// follow lists) into a record in the level buffer; world->backdrop stays null
// without a level scene, a section or room. A 13th "obj" of a group and a 9th
// block are ignored.
void Backdrop_Load(WorldInfo* world, const char* levelText);
// Whether a "backdrop_start" line applies: the rest of the reader's line is
// empty or holds the word "ZOD".
bool Backdrop_PlatformMatch(QoFPar* reader);
// Every instance back on the free list; every strip empty.
void Backdrop_Reset(BackdropRecord* b);
// Moves, drops and refills the strips around the game camera.
void Backdrop_Update(BackdropRecord* b);
// Adds an instance behind the group's newest one; null when the group has no
// object or no instance is free.
BackdropInstance* Backdrop_Spawn(BackdropRecord* b, BackdropGroup* g);
// Draws every live instance with its object's special at its matrix.
void Backdrop_Draw(BackdropRecord* b);
