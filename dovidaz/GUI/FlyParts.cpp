/*
 * Records each spawn request and, when a scripted part is set, starts that part from it, all in
 * globals that the reset clears.
 */
#include "dovidaz/GUI/FlyParts.h"

#include "davade/qocore/qoseams.h"

constinit FlyPartRequest Parts_DefaultRequest = {};
constinit FlyPart* Parts_ScriptedPart = nullptr;
constinit FlyPartSpawnRecord Parts_FlySpawnRecord = {};

FlyPart* Parts_Spawn(const FlyPartRequest* request, int32_t slot) {
    if (!request)
        return nullptr;
    QoSeamCall("Parts_Spawn");
    ++Parts_FlySpawnRecord.calls;
    Parts_FlySpawnRecord.slot = slot;
    Parts_FlySpawnRecord.last = *request;
    FlyPart* part = Parts_ScriptedPart;
    if (!part)
        return nullptr;
    // The part's flags, yaw and draw scale are not touched and keep what the script gave them.
    part->request = *request;
    part->life = request->life;
    part->matrix = {};
    // An identity matrix with the position in its last row.
    part->matrix.m[0][0] = part->matrix.m[1][1] = part->matrix.m[2][2] = part->matrix.m[3][3] =
        1.0f;
    part->matrix.m[3][0] = request->position.x;
    part->matrix.m[3][1] = request->position.y;
    part->matrix.m[3][2] = request->position.z;
    return part;
}

void FlyPartsResetForTests() {
    Parts_DefaultRequest = {};
    Parts_ScriptedPart = nullptr;
    Parts_FlySpawnRecord = {};
}
