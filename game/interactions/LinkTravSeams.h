// What the link traversal asks of the AI connection helpers before they
// exist: adding an entry that ties a route link and a direction (255 both)
// to a kind and a gizmo, and finding the entry of a character's route link.
// The level's helper system is AIPathCnxHelper_Level (null: none). Add
// answers null and Find answers null; both note their calls in the seam log.
#pragma once

#include <cstdint>

struct AIPathConnection;
struct GameObject;

struct AIPathCnxHelperEntry {
    AIPathConnection* link;
    void* objects[2];
    uint8_t direction;
    int16_t kind;
    uint8_t facing;  // a ledge entry: 1 when the ledge faces against the link's heading
};

extern void* AIPathCnxHelper_Level;
AIPathCnxHelperEntry* AIPathCnxHelper_Add(void* system, AIPathConnection* link, int32_t direction,
                                          void* object, int32_t kind);
AIPathCnxHelperEntry* AIPathCnxHelper_Find(void* system, GameObject* character,
                                           AIPathConnection* link, int32_t direction, int32_t kind,
                                           void* filter);
