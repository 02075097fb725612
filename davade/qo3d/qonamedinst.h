// Special handles and the lookups of a scene's specials and named arrays by
// name.
//
// A special is a named placed instance of a scene (a door, a lever, a prop
// that game code moves); code finds it by name once and keeps the handle.
//
// Names are compared without regard to case (a-z and 0xE0-0xFF folded). The
// name matcher takes a pattern in which '*' stands for any run of characters
// (also none) and '?' for any one character; everything else matches itself
// without regard to case.
#pragma once

#include <cstdint>

struct QoScene;
struct QoSceneSpecialEntry;
struct QoSceneNamedArray;
struct QoVec;

// {scene, entry, instance}; all null means no special. A lookup by name over
// the scene's entries fills {scene, entry, null}; in a scene with an
// instance table it also names the entry's instance.
struct QoHSpecial {
    QoScene* scene;
    QoSceneSpecialEntry* entry;
    void* instance;
};

// Both name the same special: all three words equal (two null handles too).
inline bool QoSpecialSameHandle(const QoHSpecial* a, const QoHSpecial* b) {
    if (!a || !b)
        return a == b;
    return a->scene == b->scene && a->entry == b->entry && a->instance == b->instance;
}

// What the name matcher records of a match: where the first two '*' of the
// pattern matched in the name (offset and length; -1 and 0 for a star the
// pattern lacks) and the name's length. 20 bytes.
struct QoNameMatch {
    int32_t starOffset[2];
    int32_t starLength[2];
    int32_t length;
};
static_assert(sizeof(QoNameMatch) == 20);

// Passed in place of a match record when none is wanted.
inline QoNameMatch* const kQoNameMatchNone = reinterpret_cast<QoNameMatch*>(~uintptr_t(0));

// The name matcher: 0 when the pattern matches the whole name, else 1 (also
// for a null pattern or name). Fills the record on a match unless it is null
// or kQoNameMatchNone.
int32_t QoNameMatchPattern(const char* pattern, const char* name, QoNameMatch* record);

// Fills the handle with the first special of the scene whose name equals the
// given one and returns 1; clears it and returns 0 when the scene or the name
// is null or no entry matches.
int32_t QoSpecialFind(QoScene* scene, QoHSpecial* handle, const char* name);
// Writes a handle for each special whose name the matcher accepts, in entry
// order, at most n; with a match-record array, one record per handle. Returns
// the number written (0 for a null scene or pattern).
int32_t QoSpecialFindAll(QoScene* scene, QoHSpecial* handles, QoNameMatch* matches,
                         const char* pattern, int32_t n);

// The name of the handle's special: its entry's name, else its instance's;
// null for an empty handle.
const char* QoSpecialGetName(const QoHSpecial* handle);

// Distance from the instance's origin to the far side of its bounding
// sphere: radius + |centre|. 0 without an instance.
float QoSpecialGetReach(const QoHSpecial* handle);
// Writes the position into the translation row of the instance's matrix; in
// a scene that tracks moves (kQoSceneInfoTrackMoves) the instance is marked
// moved (flag 0x400) and its world bounds follow.
void QoSpecialSetPos(const QoHSpecial* handle, float x, float y, float z);
// In a scene that tracks moves: marks the instance moved and re-derives its
// world bounds (boundsMin, boundsMax: the box around its bounding sphere
// taken through its matrix). Otherwise nothing.
void QoSpecialUpdateBounds(const QoHSpecial* handle);

// The named arrays whose name contains the text (without regard to case), in
// table order, at most n. Returns the number written.
int32_t QoSceneArraysWithText(const QoScene* scene, const char* text, QoSceneNamedArray** entries,
                              int32_t n);
// The named arrays whose name the matcher accepts, in table order, at most n.
int32_t QoSceneArraysMatching(const QoScene* scene, const char* pattern,
                              QoSceneNamedArray** entries, int32_t n);
// The first named array after `previous` (from the first when null) whose
// name the matcher accepts; null when none does.
QoSceneNamedArray* QoSceneArrayNextMatch(const QoScene* scene, const char* pattern,
                                         const QoSceneNamedArray* previous);

// A scene camera is a named array of 12-byte keys (three floats each): its
// count is the camera's key count, and its first two keys are its position
// and its target. The first such array of that name (without regard to
// case, in table order); null for a null scene or name, or when the scene
// has none (an array of that name with other elements is no camera).
const QoSceneNamedArray* QoSceneFindCamera(const QoScene* scene, const char* name);
// Key i of a camera; false (out untouched) outside its keys.
bool QoSceneCameraKey(const QoSceneNamedArray* camera, int32_t i, QoVec* out);
