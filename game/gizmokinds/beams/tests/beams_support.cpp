/*
 * Stands up a small level world for tests and takes it down again. Make points the framework pool
 * globals and the list default at a private pool, builds the special list and animation system,
 * registers the gizmo kinds and ends in Remake, which puts a new gizmo set into the level arena.
 * Clear undoes this; Make runs it first and the destructor runs it too, so one object can be made
 * again.
 */
#include "game/gizmokinds/beams/tests/beams_support.h"

#include "davade/qocore/qolisttemplate.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "game/framework/GameHelpers.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/KindSet.h"
#include "game/gizmos/LevelProp.h"
#include "game/levels/PropGroups.h"

BeamsWorld::BeamsWorld() = default;

BeamsWorld::~BeamsWorld() { Clear(); }

bool BeamsWorld::Make(const GizmoTypeEntry* list) {
    Clear();
    poolBlock.assign(512 * 1024, 0);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(poolBlock.data());
    uintptr_t end = cursor + poolBlock.size();
    pool = std::make_unique<MemoryManager>("light beam tests");
    if (!pool->CarveRegion(&cursor, &end, uint32_t(poolBlock.size() - 16)))
        return false;
    pool->Init();
    g_frameworkPool = pool.get();
    Game_Pool = pool.get();
    CMListBase::SetDefaultNodePool(pool.get());
    specials = std::make_unique<ZuboSpecialList>();
    animSys = std::make_unique<GameAnimSys>(specials.get());
    GizmoTypes_ResetForTests();
    GizDescribeResetForTests();
    registryArena.assign(16 * 1024, 0);
    // Rounding up to 16 costs at most 15 bytes, so the 15 KB region stays inside the 16 KB buffer.
    uintptr_t r = (reinterpret_cast<uintptr_t>(registryArena.data()) + 15) & ~uintptr_t(15);
    uintptr_t rEnd = r + 15 * 1024;
    if (!GizmoTypes_Register(&r, &rEnd, list, 0))
        return false;
    levelArena.assign(64 * 1024 + 16, 0);
    return Remake();
}

bool BeamsWorld::Remake() {
    if (world.gizmos)
        Gizmos_DestroySet(world.gizmos);
    // The old set must be gone by now: the cursor returns to the start of levelArena, so the new
    // set reuses its memory.
    world = WorldInfo{};
    world.arenaCursor = (reinterpret_cast<uintptr_t>(levelArena.data()) + 15) & ~uintptr_t(15);
    world.arenaEnd = world.arenaCursor + 64 * 1024;
    world.level = &level;
    world.gameAnimSys = animSys.get();
    world.specialList = specials.get();
    world.gizmos = CreateGizmoSys(&world, &world.arenaCursor, &world.arenaEnd);
    WorldInfo_Current = &world;
    return world.gizmos != nullptr;
}

void BeamsWorld::Clear() {
    if (world.gizmos)
        Gizmos_DestroySet(world.gizmos);
    world.gizmos = nullptr;
    if (WorldInfo_Current == &world)
        WorldInfo_Current = nullptr;
    GizmoTypes_ResetForTests();
    GizDescribeResetForTests();
    // The animation system was given the special list, so it goes first; the pool goes last.
    animSys.reset();
    specials.reset();
    if (pool) {
        CMListBase::SetDefaultNodePool(nullptr);
        Game_Pool = nullptr;
        g_frameworkPool = nullptr;
        pool.reset();
    }
}
