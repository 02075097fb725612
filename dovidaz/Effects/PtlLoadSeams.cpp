/*
 * Each debris hook records its own name through QoSeamCall; InitGameDebris then returns null, its
 * arguments unread.
 */
#include "dovidaz/Effects/PtlLoadSeams.h"

#include "davade/qocore/qoseams.h"

void* InitGameDebris(uintptr_t*, uintptr_t*, int32_t) {
    QoSeamCall("InitGameDebris");
    return nullptr;
}
void GameDebris_ReleaseBuffer() { QoSeamCall("GameDebris_ReleaseBuffer"); }
void GameDebris_Free(void*) { QoSeamCall("GameDebris_Free"); }

void PtlLoadSeamsResetForTests() {}
