// What the level-script actions ask of the level services before they
// exist: super counters, the rail-ride system's special and jump flag per
// player, the scene's texture-coordinate animations, named animation
// instances and the visibility of level-editor objects. Each call notes
// itself in the seam log and is recorded with its arguments.
#pragma once

#include "davade/qo3d/qonamedinst.h"
#include "davade/qomath/qotypes.h"

#include <cstdint>

struct QoScene;
struct WorldInfo;

// Counts one item of the super counters of the character type in the level
// at the position.
void SuperCounter_Count(WorldInfo* world, int32_t charType, int32_t level, const QoVec* position);
// The rail-ride system's special for the player (null: none) and its jump
// flag.
void RailRide_SetSpecial(WorldInfo* world, int32_t player, const QoHSpecial* special);
void RailRide_SetJump(WorldInfo* world, int32_t player, int32_t jump);

// The texture-coordinate animation controls: (scene, animation id, -1).
enum : int32_t { kTexAnimStart, kTexAnimStop, kTexAnimPause, kTexAnimResume };
void TexAnim_Control(QoScene* scene, int32_t op, int32_t animation, int32_t word);
// Starts or stops the animation instance of that name.
void AnimInstance_SetPlaying(const char* name, int32_t on);
// Sets the animation time of the special's instance.
void Special_SetAnimTime(const QoHSpecial* special, float time);
// Shows or hides a level-editor object (its visibility slot).
void EdObject_SetVisible(void* object, int32_t on);

struct LBLevelRecord {
    int32_t counted = 0;
    int32_t countType = -1;
    int32_t countLevel = -1;
    QoVec countAt = {};
    int32_t railPlayer = -1;
    int32_t railSpecialGiven = -1;  // 1 a special, 0 none
    int32_t railJump = -1;
    float specialTime = -1.0f;
    int32_t texOp = -1;
    int32_t texAnim = -1;
    char animName[64] = {};
    int32_t animOn = -1;
    void* edObject = nullptr;
    int32_t edVisible = -1;
};
extern LBLevelRecord LBLevel_Record;

void LBLevelSeamsResetForTests();
