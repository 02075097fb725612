// The three render locks of the lock table. Render code and background work
// that must not overlap with it take them by number.
#pragma once

#include <cstdint>

constexpr int32_t kQoRenderLockCount = 3;

// Enters (enter != 0) or leaves (enter == 0) render lock 0, 1 or 2; -1 takes
// all three in the order 0, 1, 2 (and leaves them in the reverse order). The
// locks are created on first use (lock index 1 stands in for one the lock
// table cannot make); other numbers do nothing.
void QoRenderLock(int32_t lock, int32_t enter);
// The renderer's name for the same three work locks.
inline void QoRndrWorkLock(int32_t lock, int32_t take) { QoRenderLock(lock, take); }
