/*
 * Logs the two per-frame character steps by name and answers the aim query from one shared record,
 * the same for each non-null type.
 */
#include "game/characters/TrailerSeams.h"

#include "davade/qocore/qoseams.h"

constinit TrailerSeamsRecord TrailerSeams_Record;

void Char_FrameHooks(GameObject*) { QoSeamCall("Char_FrameHooks"); }

void Char_PoseStep(GameObject*) { QoSeamCall("Char_PoseStep"); }

bool CharType_AimInfo(const CharTypeInfo* type, int32_t* locator, uint16_t* arc) {
    if (!type || !TrailerSeams_Record.aims)
        return false;
    // Either output may be null and is then skipped.
    if (locator)
        *locator = TrailerSeams_Record.aimLocator;
    if (arc)
        *arc = TrailerSeams_Record.aimArc;
    return true;
}

void TrailerSeamsResetForTests() { TrailerSeams_Record = TrailerSeamsRecord{}; }
