// Special handles and the lookup of a scene's specials by name.
//
// A special is a named placed instance of a scene (a door, a lever, a prop
// that game code moves); code finds it by name once and keeps the handle.
#pragma once

#include <cstdint>

struct QoScene;
struct QoSceneSpecialEntry;

// {scene, entry, instance}; all null means no special. A lookup by name over
// the scene's entries fills {scene, entry, null}.
struct QoHSpecial {
    QoScene* scene;
    QoSceneSpecialEntry* entry;
    void* instance;
};

// Fills the handle with the first special of the scene whose name equals the
// given one without regard to case (a-z and 0xE0-0xFF folded) and returns 1;
// clears it and returns 0 when the scene or the name is null or no entry
// matches.
int32_t QoSpecialFind(QoScene* scene, QoHSpecial* handle, const char* name);

// The name of the handle's special: its entry's name; null for an empty
// handle or an entry without one.
const char* QoSpecialGetName(const QoHSpecial* handle);
