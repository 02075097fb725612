/*
 * Answers without doing the work: drawing only logs its name, finding reports none.
 */
#include "game/progress/CurioDrawSeams.h"

#include "davade/qocore/qoseams.h"

void CurioScene_Draw(GameObject*, const QoMtx*, const QoMtx*) { QoSeamCall("CurioScene_Draw"); }

int32_t Backpack_FindSpecial(const GameObject*) { return -1; }
