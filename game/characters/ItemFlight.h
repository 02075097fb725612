// The flying piece that carries an item while it flies after a throw or a
// drop, as the item code uses it before the throwing code exists: the piece
// keeps the item's value, a counter word and state flags, and follows the
// matrices it is given. Pieces are plain heap records; creating and freeing
// them is recorded ("FlyingPiece_Create", "FlyingPiece_Free").
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;
class GizItem;

// FlyingPiece::stateFlags.
constexpr uint32_t kFlyingPieceLanded = 0x2;  // come to rest: the item may be taken again

struct FlyingPiece {
    GameObject* character;  // who launched it; null none
    GizItem* item;
    QoMtx matrix;
    QoVec velocity;
    float value;    // the item's value (its life) while it flies
    float counter;  // seconds in flight
    uint32_t stateFlags;
    int32_t launchMode;
};

// A new piece at the start matrix with the velocity (null: zero); null
// without memory.
FlyingPiece* FlyingPiece_Create(GameObject* character, const QoMtx* start, const QoVec* velocity,
                                GizItem* item, int32_t launchMode, const void* aim, float value);
// Frees the piece; nothing for null.
void FlyingPiece_Free(FlyingPiece* piece);
// The piece follows the matrix; nothing for null.
void FlyingPiece_SetMatrix(FlyingPiece* piece, const QoMtx* matrix);
