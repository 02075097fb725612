#include "game/flow/MoveAnimDefaults.h"

namespace {
// The game's anim table ids of the ground moves.
enum : int16_t { kAnimWalk = 0, kAnimIdle = 1, kAnimRun = 3, kAnimTiptoe = 4 };

// In slot order: dance, idle, tiptoe, walk, run, the turn pair, the extras.
constexpr GameMoveAnimIds kMoveAnimIdDefaults = {
    .slots = {-1, kAnimIdle, kAnimTiptoe, kAnimWalk, kAnimRun, -1, -1, -1, -1, -1, -1},
    .carryIdle = -1,
    .carryMove = -1,
    .driveIdle = -1,
    .driveMove = -1,
    .mountIdle = -1,
    .mountMove = -1,
    .carriedIdle = -1,
};
}  // namespace

constinit GameMoveAnimIds GameAnim_Move = kMoveAnimIdDefaults;

void MoveAnimDefaultsResetForTests() { GameAnim_Move = kMoveAnimIdDefaults; }
