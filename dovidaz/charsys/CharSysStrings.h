// The two pack paths the character loaders consult, kept as pooled copies
// (CharSysStrDup, CharSysModule.h).
#pragma once

#include <cstdint>

// The pack paths the game's permanent-data load sets while it reads from
// archives: the animation projects' pack, and the character textures' pack
// around its loading of the character models.
inline constexpr char kCharSysAnimProjectPakPath[] = "chars\\ANIMPROJECTS.PAK";
inline constexpr char kCharSysTexturePakPath[] = "chars\\CHARACTERTEXTURES.PAK";

// Replace the animation-project / character-texture pack path with a pooled
// copy of path (null clears it); the copy they replace goes back to the pool.
// The result is the number of characters copied, 0 for null or no room.
int32_t CharSysSetAnimProjectPak(const char* path);
int32_t CharSysSetTexturePak(const char* path);
const char* CharSysGetAnimProjectPak();
const char* CharSysGetTexturePak();

// Forgets both pack paths without touching the pool (tests).
void CharSysStringsResetForTests();
