// Which special sound list belongs to the scene a placed object came from:
// the level's own scene has the world info's list, a set's scene the set
// record's list.
#pragma once

#include <cstdint>

struct SpecialSfxSlot;

// What a scene owner record's host is.
enum : uint8_t {
    kSceneHostWorld = 0,  // the world info (the level's own scene)
    kSceneHostSet = 1,    // a set record (ZuboSet)
};

// The record of one loaded scene: its host and what the host is. A scene
// object that can belong to a scene holds a pointer to its scene's record.
struct SceneSfxOwner {
    void* host;
    uint8_t hostKind;
};

// The special sound list of the scene whose owner record a scene object
// holds: null without a record, without a host, or for a host kind other
// than kSceneHostWorld and kSceneHostSet.
SpecialSfxSlot* SceneObject_GetSpecialSfxList(const SceneSfxOwner* sceneOwner);
