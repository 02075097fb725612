// The engine lock table: 48 recursive locks named by a lock index 1..48. Index
// 0 names no lock: entering and leaving it does nothing, so a record whose lock
// index is 0 runs the same code unlocked. A thread that holds a lock may enter
// it again and must leave it as often as it entered.
#pragma once

#include <cstdint>

constexpr int32_t kQoCritSectCount = 48;

// Takes a free lock of the table and returns its index; 0 (no lock, reported
// as a warning) when all 48 are taken. The name is kept with the lock.
int32_t QoCritSectCreate(const char* name = nullptr);
// Destroys the lock and frees its entry.
void QoCritSectDestroy(int32_t index);
// Returns 1 when a lock was entered, 0 for index 0. The tag is ignored. An
// index that names no created lock (never created, destroyed, or outside the
// table) is treated like index 0; the first use of each such index is
// reported with one warning (one for all indices outside the table).
int32_t QoCritSectEnter(int32_t index, int32_t tag = 0);
// Leaves the lock; an index of 0 or less, or one that names no created lock,
// does nothing. Returns the index.
int32_t QoCritSectLeave(int32_t index);
