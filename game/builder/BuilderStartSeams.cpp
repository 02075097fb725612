/*
 * Logs the builder's level-start calls and answers the start-point query from globals a test can
 * set.
 */
#include "game/builder/BuilderStartSeams.h"

#include "davade/qocore/qoseams.h"

constinit BuilderStartPointRecord Builder_StartPoints = {};
constinit int32_t Builder_StartPointsFound = 0;
int32_t Builder_PickStartPoints(void*, WorldInfo*) {
    QoSeamCall("Builder_PickStartPoints");
    // The query does not write Builder_StartPoints, so a test that sets a non-zero answer must
    // fill the positions and headings too.
    return Builder_StartPointsFound;
}
void BuilderStartSeamsResetForTests() {
    Builder_StartPoints = {};
    Builder_StartPointsFound = 0;
}
void Builder_LevelStart() { QoSeamCall("Builder_LevelStart"); }
void Builder_LevelStart2() { QoSeamCall("Builder_LevelStart2"); }
void Builder_StartRule(WorldInfo*) { QoSeamCall("Builder_StartRule"); }
void BuilderManager_AdjustPlayers() { QoSeamCall("BuilderManager_AdjustPlayers"); }
