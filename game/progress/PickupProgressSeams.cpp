/*
 * Answers the pickups' questions from one shared record and tallies what they report back into the
 * same record. Resetting that record therefore clears the scripted answers and the call counts
 * together.
 */
#include "game/progress/PickupProgressSeams.h"

#include "davade/qocore/qoseams.h"
#include "davade/qocore/qostr.h"

constinit PickupProgressAnswers PickupProgress_Answers = {};

int32_t Mission_BlocksPickups() { return 0; }

void Curio_Collect(const QoVec*, const char* name, uint16_t) {
    QoSeamCall("Curio_Collect");
    ++PickupProgress_Answers.curioCalls;
    // Only the pointer is kept, so the name must stay alive for as long as the record is read.
    PickupProgress_Answers.curioName = name;
}

void ArcadeManager_CollectFlag(int32_t, GameObject*) {
    QoSeamCall("ArcadeManager_CollectFlag");
    ++PickupProgress_Answers.flagCalls;
}

int32_t Curio_GameCount() {
    return PickupProgress_Answers.curioGameCount > 0 ? PickupProgress_Answers.curioGameCount : 0;
}

uint8_t Pickups_AreaSlabsFound() { return PickupProgress_Answers.areaSlabs; }

int32_t Pickups_CurioFoundBefore(const char* name) {
    const PickupProgressAnswers& a = PickupProgress_Answers;
    // A null name or table ends the loop before its first pass, and null entries are skipped, so a
    // partly filled table can be searched.
    for (int32_t i = 0; name && a.foundCurios && i < a.foundCurioCount; ++i)
        if (a.foundCurios[i] && QoStrICmp(a.foundCurios[i], name) == 0)
            return 1;
    return 0;
}

void PickupProgressSeamsResetForTests() { PickupProgress_Answers = PickupProgressAnswers{}; }
