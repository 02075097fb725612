// Strings kept in the character-system pool, and the two pack paths the
// character loaders consult.
#pragma once

#include <cstdint>

// A pooled copy of text (max(length + 1, 8) bytes); null for null text or
// when the pool has no room.
char* CharSysStrDup(const char* text);
// Returns a copy made by CharSysStrDup to the pool; nothing for null. The
// block size is computed from the text's length, so the copy must not have
// been shortened.
void CharSysStrFree(const char* text);

// Replace the animation-project / character-texture pack path with a pooled
// copy of path (null clears it); the copy they replace goes back to the pool.
// The result is the number of characters copied, 0 for null or no room.
int32_t CharSysSetAnimProjectPak(const char* path);
int32_t CharSysSetTexturePak(const char* path);
const char* CharSysGetAnimProjectPak();
const char* CharSysGetTexturePak();

// Forgets both pack paths without touching the pool (tests).
void CharSysStringsResetForTests();
