// Scene records: what the framework's frame advances and what level start-up
// resets.
//
// A scene carries per-instance animation records, each with the value its
// playback starts from and the value it plays at now, and a table of special
// entries (named placed instances), each of which may link to a record that
// walks a list from its first element.
#pragma once

#include <cstdint>

struct QoSceneAnimRecord {
    float start;     // where playback starts
    float playback;  // where playback is now
};

struct QoSceneSpecialLink {
    void* first;    // the first element of the linked list
    void* current;  // the element reached so far
};

struct QoSceneSpecialEntry {
    QoSceneSpecialLink* link;  // null when the entry links nothing
    const char* name;          // the special's name; null for none
};

struct QoSceneInstanceInfo;  // qoinsthandle.h
struct QoTexAnimSet;         // qotexanimset.h

struct QoScene {
    QoSceneAnimRecord* anims;
    int32_t animCount;
    uint32_t staticFlags;  // non-zero: the scene's specials are static
    QoSceneSpecialEntry* specials;
    int32_t specialCount;
    float animationTime;  // seconds the scene's animations have advanced
    // Per-instance arrays; null for none.
    QoSceneInstanceInfo* instanceInfo = nullptr;
    // Texture animations: the scene's set (null for none) and its own rate
    // (0: the default rate).
    QoTexAnimSet* texAnimSet = nullptr;
    float texAnimRate = 0.0f;
};

// Advances the scene's animations by `time` seconds; a null scene does nothing.
void QoSceneUpdateAnims(QoScene* scene, float time);
