// What the task, flying-off, light-beam and landing script actions ask of
// systems that do not exist yet: the hub guide's navigation icon, the
// current level's task records, the light beam a character holds and the
// level's landing sites. Each answers "none" (or only records the call in
// the seam log) until the real system replaces it.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;
struct WorldInfo;

// The hub guide's navigation icon: whether it shows, its mode (0 attract,
// 1 explain) and whether it blinks; `present` is false while the level has
// no hub guide.
struct HubGuideIconWords {
    bool present;
    int32_t show;
    int32_t mode;
    int32_t blink;
};
extern HubGuideIconWords HubGuide_Icon;

// A task of the current level; flags bit 0: completed.
struct GameTask {
    const char* name;
    uint32_t flags;
};
constexpr uint32_t kGameTaskCompleted = 0x1;
// The current level's task of that name: none yet (null).
GameTask* Tasks_FindByName(const char* name);

// Brings the hub guide out for the task (null none), at the position when
// one is given (null none). The level has no hub guide yet: the call and
// its words are recorded.
void HubGuide_Spawn(WorldInfo* world, GameTask* task, const QoVec* position);
struct HubGuideSpawnWords {
    int32_t calls;
    GameTask* task;
    bool hasPosition;
    QoVec position;
};
extern HubGuideSpawnWords HubGuide_LastSpawn;

// Points the beam of the light-beam gizmo the character holds along the
// direction; marks every light beam of the level for a refresh. Recorded
// only.
void LightBeam_SetDirection(GameObject* character, const QoVec* direction);
void LightBeams_MarkRefresh();

// Hands the character to the level's landing sites (the slot waiting for it
// starts its landing): the character and the call are recorded; 0 (no site
// took it).
int32_t LandingSites_Start(GameObject* character);
extern GameObject* LandingSites_LastCharacter;

// A place on the level's race path: the point, and the path's yaw there.
struct RacePathPoint {
    QoVec point;
    int32_t yaw;
};
// The point `ahead` units beyond the character's place on the level's race
// path, and how far along the path the character is. Without a race path
// (none is built yet): the point that far along its heading, and 0.
void RacePath_PointAhead(const GameObject* character, float ahead, RacePathPoint* out);
float RacePath_Progress(const GameObject* character);

void TaskSeamsResetForTests();
