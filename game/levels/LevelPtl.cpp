#include "game/levels/LevelPtl.h"

#include "davade/qofile/qofile.h"
#include "dovidaz/Effects/EffectSeams.h"
#include "dovidaz/Effects/ParticleTypes.h"
#include "dovidaz/Effects/PtlLoadSeams.h"
#include "game/flow/gameflow.h"

#include <cstdio>

void Particles_Load(WorldInfo* world) {
    if (!world)
        return;
    world->particleSlot = -1;
    char file[sizeof world->levelPath + 8];
    const int32_t n = std::snprintf(file, sizeof file, "%s.ptl", world->levelPath);
    if (n > 0 && n < int32_t(sizeof file) && QoFileExists(file))
        world->particleSlot = Particles_LoadLibrary(file, world->levelScene);
    world->debrisSet = InitGameDebris(&world->arenaCursor, &world->arenaEnd, world->particleSlot);
}

void Particles_Unload(WorldInfo* world) {
    if (!world)
        return;
    if (world->particleSlot != -1)
        Particles_UnloadLibrary(world->particleSlot);
    world->particleSlot = -1;
    GameDebris_ReleaseBuffer();
}

void Particles_Free(WorldInfo* world) {
    if (!world)
        return;
    GameDebris_Free(world->debrisSet);
    world->debrisSet = nullptr;
    if (world->particleSlot != -1)
        Particles_UnloadLibrary(world->particleSlot);
    world->particleSlot = -1;
    Particles_FreeGlobalLibraries();
}

void Particles_SetTypeEnabled(const char* name, int32_t on) {
    if (ParticleType* type = Particles_GetType(Particles_FindType(name)))
        type->state = on ? 2 : 0;
}

void LevelPtlResetForTests() { PtlLoadSeamsResetForTests(); }
