/*
 * Makes, moves and frees the heap records that stand for items in flight. The caller owns a piece
 * from FlyingPiece_Create until it passes it to FlyingPiece_Free, and must not use it afterwards.
 */
#include "game/characters/ItemFlight.h"

#include "davade/qocore/qoseams.h"
#include "davade/qomath/qomtx.h"

#include <new>

FlyingPiece* FlyingPiece_Create(GameObject* character, const QoMtx* start, const QoVec* velocity,
                                GizItem* item, int32_t launchMode, const void*, float value) {
    QoSeamCall("FlyingPiece_Create");
    // The braces zero the fields not set below, so counter and stateFlags start at 0: a new piece
    // has not landed.
    auto* piece = new (std::nothrow) FlyingPiece{};
    if (!piece)
        return nullptr;
    piece->character = character;
    piece->item = item;
    if (start)
        piece->matrix = *start;
    else
        QoMtxSetIdentity(&piece->matrix);
    piece->velocity = velocity ? *velocity : QoVec{};
    piece->value = value;
    piece->launchMode = launchMode;
    return piece;
}

void FlyingPiece_Free(FlyingPiece* piece) {
    if (!piece)
        return;
    // Noted after the null test, so the log shows real frees only.
    QoSeamCall("FlyingPiece_Free");
    delete piece;
}

void FlyingPiece_SetMatrix(FlyingPiece* piece, const QoMtx* matrix) {
    if (piece && matrix)
        piece->matrix = *matrix;
}
