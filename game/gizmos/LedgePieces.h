// The kinds of ledge piece a ledge gizmo is made of: straight pieces of 1, 2,
// 3, 4 and 8 steps of 0.0762, an end piece and an inner and an outer corner.
#pragma once

#include "davade/qo3d/qonamedinst.h"
#include "davade/qomath/qotypes.h"

#include <cstdint>

struct LedgePiece {
    const char* name;
    const char* label;
    int16_t unused;     // -1
    char labelInitial;  // the label's first character
    uint8_t straight;   // 1 straight pieces and the end piece, 0 corners
    QoVec ends[2];
    uint16_t angles[2];     // corner pieces only
    QoHSpecial special;     // set by the ledge code at run time
    QoHSpecial specialAlt;  // used by gizmos whose flag bit 0 is set
};

constexpr int32_t kLedgePieceKinds = 8;
// Indexed by the piece kind; kind 0 is complete in the image, the others are
// filled by LedgePieces_Init.
extern LedgePiece g_ledgePieces[kLedgePieceKinds];

// Start-up step: fills kinds 1 to 7; the 0.1524 of kinds 1, 3 and 4 is 20
// grid units, computed in double and stored as float.
void LedgePieces_Init();
