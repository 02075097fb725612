/*
 * Holds the table of ledge piece shapes, indexed by kind. Kind 0 is constant data, kind 1 gets its
 * ends at start-up and the later kinds are built whole, so LedgePieces_Init has to run before they
 * are read.
 */
#include "game/gizmos/LedgePieces.h"

#include "game/builder/BuilderGrid.h"

constinit LedgePiece g_ledgePieces[kLedgePieceKinds] = {
    {"ledge_5", "8", -1, '8', 1, {{-0.3048f, 0.0f, 0.0f}, {0.3048f, 0.0f, 0.0f}}, {0, 0}, {}, {}},
    {"ledge_1", "4", -1, '4', 1, {}, {0, 0}, {}, {}},
};

namespace {

LedgePiece LedgePiecesMake(const char* name, const char* label, uint8_t straight, QoVec first,
                           QoVec second, uint16_t angle0, uint16_t angle1) {
    return LedgePiece{name, label, -1, label[0], straight, {first, second}, {angle0, angle1},
                      {},   {}};
}

}  // namespace

void LedgePieces_Init() {
    const float d = float(20.0 * double(kBuilderGridUnit));
    // A straight piece is centred on its origin, so each end lies at half the length: 4 steps of
    // 0.0762 make 0.3048, hence 0.1524 either way.
    g_ledgePieces[1].ends[0] = QoVec{-d, 0.0f, 0.0f};
    g_ledgePieces[1].ends[1] = QoVec{d, 0.0f, 0.0f};
    g_ledgePieces[2] = LedgePiecesMake("ledge_2", "2", 1, {-0.0762f, 0, 0}, {0.0762f, 0, 0}, 0, 0);
    // Corners run from the x axis to the z axis.
    g_ledgePieces[3] =
        LedgePiecesMake("ledge_3", "inner", 0, {-d, 0, 0}, {0, 0, -d}, 0x4000, 0x2000);
    g_ledgePieces[4] =
        LedgePiecesMake("ledge_4", "outer", 0, {-d, 0, 0}, {0, 0, d}, 0xC000, 0x6000);
    g_ledgePieces[5] =
        LedgePiecesMake("ledge_6", "end", 1, {-0.03048f, 0, 0}, {0.03048f, 0, 0}, 0, 0);
    g_ledgePieces[6] = LedgePiecesMake("ledge_7", "3", 1, {-0.1143f, 0, 0}, {0.1143f, 0, 0}, 0, 0);
    g_ledgePieces[7] = LedgePiecesMake("ledge_8", "1", 1, {-0.0381f, 0, 0}, {0.0381f, 0, 0}, 0, 0);
}
