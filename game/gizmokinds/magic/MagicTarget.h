// Choosing the magic object a character aims at, and the ring marker that
// shows a character's interaction target.
//
// FindMagicTarget looks at the level's magic objects (none while no magic
// kind is registered) and leaves the nearest usable one in front of the
// character in magicObjectCandidate (with its level object, for objects
// that offer their level objects one by one, in magicNodeCandidate). Player
// characters 1 and 2 keep a check buffer (GizmoMagic_TargetBuffer): one
// visibility bit and one frame stamp per slot; each frame only the slot
// with the oldest stamp is checked again, so at most one physics ray is
// cast per player character per frame. Characters without a buffer take
// the nearest candidate without a line-of-sight test. Game thread only.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;
struct WorldInfo;

// The target kinds the magic code hands to Character_SetInteractTarget.
enum : int32_t {
    kMagicTargetObject = 0,
    kMagicTargetNode = 1,
    kMagicTargetCharacter = 2,
    kMagicTargetThrowable = 3,
    kMagicTargetPushed = 5,
    kMagicTargetPiece = 6,
    kMagicTargetProjectile = 47,
};

// Slots of the check buffer.
constexpr int32_t kMagicTargetSlots = 384;

void FindMagicTarget(WorldInfo* world, GameObject* character);
// This frame's interaction offer from the candidates: the level object
// (kind 1), else the object (kind 0), else the projectile (kind 47).
void PickMagicCandidate(GameObject* character);

// Places the marker (aimPoint, aimRadius) on the shown interaction target
// while the marker is shown (torpedoLockTimer above 0); factor scales the
// radius of a level-object target. The stamp is kept in aimMarkerStamp.
void InteractMarker_Update(GameObject* character, int16_t stamp, float factor = 1.0f);
// Draws the marker ring (model index 0 or 1 of the target markers; -1
// nothing) between the camera and the point, scaled so that it keeps its
// apparent size, turning about the view axis.
void InteractMarker_Draw(const QoVec* point, float radius, int32_t model, float colour,
                         GameObject* character);

// The marker draws asked for (for tests and the frame dump): how many, the
// last one's point, radius, model and colour, and where its ring went (its
// centre, scale and turn, 0 to 1 of a turn; 0 for a model outside the
// table, also kept while the model is not loaded).
struct InteractMarkerRecord {
    int32_t rings;
    QoVec point;
    float radius;
    int32_t model;
    float colour;
    QoVec at;
    float scale;
    float turn;
};
extern InteractMarkerRecord InteractMarker_Last;
void MagicTargetResetForTests();
