#include "game/flow/MoveAnimDefaults.h"

namespace {
constexpr GameMoveAnimIds kMoveAnimIdDefaults = {
    {-1, 0, 3, 1, 2, -1, -1, -1, -1, -1, -1}, -1, -1, -1, -1, -1, -1, -1,
};
}  // namespace

constinit GameMoveAnimIds GameAnim_Move = kMoveAnimIdDefaults;

void MoveAnimDefaultsResetForTests() { GameAnim_Move = kMoveAnimIdDefaults; }
