/*
 * Holds the joint names of a boss's arms and head as constant rows and copies them into shared
 * lookup tables at start-up; before BossJoints_Init runs the tables are all zeros, with no names.
 */
#include "game/bosses/BossJoints.h"

constinit QoNameTableEntry g_bossLeftArmJoints[kBossArmJoints + 1] = {};
constinit QoNameTableEntry g_bossRightArmJoints[kBossArmJoints + 1] = {};
constinit QoNameTableEntry g_bossHeadJoints[kBossHeadJoints + 1] = {};

namespace {

// Both arm tables use the same numbers, so an index such as 5 means the hand on either side.
constexpr QoNameTableRow kBossJointsLeftArm[kBossArmJoints] = {
    {0, "LeftShoulder"},    {1, "LeftArm"},  {2, "LeftArmRoll"}, {3, "LeftForeArm"},
    {4, "LeftForeArmRoll"}, {5, "LeftHand"}, {6, "LeftWeapon"}};
constexpr QoNameTableRow kBossJointsRightArm[kBossArmJoints] = {
    {0, "RightShoulder"},    {1, "RightArm"},  {2, "RightArmRoll"}, {3, "RightForeArm"},
    {4, "RightForeArmRoll"}, {5, "RightHand"}, {6, "RightWeapon"}};
constexpr QoNameTableRow kBossJointsHead[kBossHeadJoints] = {{0, "Head"}, {1, "Neck"}};

}  // namespace

void BossJoints_Init() {
    QoNameTableFill(g_bossLeftArmJoints, kBossJointsLeftArm, kBossArmJoints, -1);
    QoNameTableFill(g_bossRightArmJoints, kBossJointsRightArm, kBossArmJoints, -1);
    QoNameTableFill(g_bossHeadJoints, kBossJointsHead, kBossHeadJoints, -1);
}
