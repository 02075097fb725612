/*
 * Logs and counts each request to start an aim, then returns the answer preset in the record.
 */
#include "game/characters/BoomerangAimSeams.h"

#include "davade/qocore/qoseams.h"

BoomerangAimSeamRecord BoomerangAim_SeamRecord;

int32_t Boomerang_StartAim(GameObject*) {
    QoSeamCall("Boomerang_StartAim");
    ++BoomerangAim_SeamRecord.aims;
    return BoomerangAim_SeamRecord.answer;
}

void BoomerangAimSeamsResetForTests() { BoomerangAim_SeamRecord = BoomerangAimSeamRecord{}; }
