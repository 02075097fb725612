/*
 * Answers the script actions with fixed or simple results and, apart from the race path's
 * progress, logs each request by name. The guide spawn and the landing start also keep their
 * latest arguments in globals; these pointers are not owned and stay until the next call or the
 * reset.
 */
#include "game/ai/TaskSeams.h"

#include "davade/qocore/qoseams.h"
#include "davade/qomath/qoxform.h"
#include "game/characters/gameobject.h"

constinit HubGuideIconWords HubGuide_Icon = {false, 0, 0, 0};
constinit GameObject* LandingSites_LastCharacter = nullptr;

GameTask* Tasks_FindByName(const char*) {
    QoSeamCall("Tasks_FindByName");
    return nullptr;
}

HubGuideSpawnWords HubGuide_LastSpawn{};

void HubGuide_Spawn(WorldInfo*, GameTask* task, const QoVec* position) {
    QoSeamCall("HubGuide_Spawn");
    ++HubGuide_LastSpawn.calls;
    HubGuide_LastSpawn.task = task;
    HubGuide_LastSpawn.hasPosition = position != nullptr;
    HubGuide_LastSpawn.position = position ? *position : QoVec{};
}

void LightBeam_SetDirection(GameObject*, const QoVec*) { QoSeamCall("LightBeam_SetDirection"); }

void LightBeams_MarkRefresh() { QoSeamCall("LightBeams_MarkRefresh"); }

int32_t LandingSites_Start(GameObject* character) {
    QoSeamCall("LandingSites_Start");
    LandingSites_LastCharacter = character;
    return 0;
}

void RacePath_PointAhead(const GameObject* character, float ahead, RacePathPoint* out) {
    QoSeamCall("RacePath_PointAhead");
    if (!out)
        return;
    *out = {};
    if (!character)
        return;
    // The point follows the heading, not a path, and keeps the character's height: at (1, 2, 3)
    // with heading 0, 10 ahead gives (1, 2, 13). A null character leaves the zeroed result.
    const QoVec forward = {0.0f, 0.0f, ahead};
    QoVec along;
    QoVecRotateY(&along, &forward, character->heading);
    out->point = {character->pos.x + along.x, character->pos.y, character->pos.z + along.z};
    out->yaw = character->heading;
}

float RacePath_Progress(const GameObject*) { return 0.0f; }

void TaskSeamsResetForTests() {
    HubGuide_Icon = {false, 0, 0, 0};
    LandingSites_LastCharacter = nullptr;
    HubGuide_LastSpawn = HubGuideSpawnWords{};
}
