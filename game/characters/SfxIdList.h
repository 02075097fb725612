// Lists of engine sample ids (indices into the sound interface's sample
// table) that hold each id once, and the game's sound table that maps the
// game's own sound-effect ids (0 to 284) to engine samples.
#pragma once

#include <cstdint>

constexpr int32_t kSfxIdListCapacity = 1024;
constexpr int32_t kGameSfxCount = 285;  // game sound ids 0 to 284

// Room for 1024 ids and the closing -1 its owner writes after the last one.
// Only the first `count` ids are meaningful; clearing means count 0.
struct SfxIdList {
    int32_t count;
    int32_t ids[kSfxIdListCapacity + 1];
};

// Adds an engine sample id unless the list holds it. Returns its index in
// the list (the old one for an id already there); 0 when nothing was added
// because the list is null or full or the id is invalid (-1, any negative
// id, or one at or past the sample table's 1600 entries).
int32_t IdList_AddUnique(SfxIdList* list, int32_t sampleId);
// The same over a plain array of *count ids with room for capacity: adds
// the id unless it is there (or invalid, or the array full, or a pointer
// null); its index, 0 when nothing was added.
int32_t IdList_AddUnique(int32_t* ids, int32_t* count, int32_t capacity, int32_t sampleId);

// Maps a game sound id to its engine sample and appends that unless the id
// is negative, a pointer null, the list full, the id without a sample or its
// engine id already listed. The list form does the same on a SfxIdList.
void Sfx_AddUniqueEngineId(int32_t gameSfx, int32_t* ids, int32_t* count, int32_t capacity);
void Sfx_AddUniqueEngineId(SfxIdList* list, int32_t gameSfx);

// Looks the sample up by name in the live sound interface and adds its id;
// a name it does not know (or no interface) adds nothing.
void Sfx_AddUniqueByName(SfxIdList* list, const char* name);

// The game's sound table (game/interactions/GameSfx.h): the engine sample of
// a game sound id, -1 for none and for ids above 284.
int32_t Sfx_ToEngineId(uint32_t gameSfx);
// Sets one entry (-1 removes it); ids outside 0-284 are ignored.
void GameSfx_SetEngineId(int32_t gameSfx, int32_t sampleId);
