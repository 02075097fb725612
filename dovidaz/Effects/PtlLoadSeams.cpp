#include "dovidaz/Effects/PtlLoadSeams.h"

#include "davade/qocore/qoseams.h"

namespace {
constinit int32_t ParticleLibs_Next = 1;
}

int32_t Particles_LoadLibrary(const char*, QoScene*) {
    QoSeamCall("Particles_LoadLibrary");
    return ParticleLibs_Next++;
}
void* InitGameDebris(uintptr_t*, uintptr_t*, int32_t) {
    QoSeamCall("InitGameDebris");
    return nullptr;
}
void GameDebris_ReleaseBuffer() { QoSeamCall("GameDebris_ReleaseBuffer"); }
void GameDebris_Free(void*) { QoSeamCall("GameDebris_Free"); }
void Particles_FreeGlobalLibraries() { QoSeamCall("Particles_FreeGlobalLibraries"); }

void PtlLoadSeamsResetForTests() { ParticleLibs_Next = 1; }
