/*
 * Each per-level call notes its name in the seam log; the platform scan distance and the texture
 * budget are also kept in one shared record, which the reset function returns to its defaults.
 */
#include "dovidaz/Framework/FrameworkLevelSeams.h"

#include "davade/qocore/qoseams.h"

constinit FrameworkLevelSeamsRecord FrameworkLevelSeams_Record = {};
void WorldQuery_SetPlatformScan(float distance) {
    QoSeamCall("WorldQuery_SetPlatformScan");
    FrameworkLevelSeams_Record.platformScan = distance;
}
void WorldQuery_Update() { QoSeamCall("WorldQuery_Update"); }
void Jobs_Flush() { QoSeamCall("Jobs_Flush"); }
void CoopCamera_LevelStart() { QoSeamCall("CoopCamera_LevelStart"); }
void Textures_SetBudget(int32_t width, int32_t height) {
    QoSeamCall("Textures_SetBudget");
    FrameworkLevelSeams_Record.textureBudget[0] = width;
    FrameworkLevelSeams_Record.textureBudget[1] = height;
}
void FrameworkLevelSeamsResetForTests() {
    FrameworkLevelSeams_Record = FrameworkLevelSeamsRecord{};
}
