// The projectile type table: one row per projectile type number with the
// two callbacks the projectile system runs for projectiles of that type (a
// hit and a per-frame update). Other systems replace a row's callbacks by
// type number; the vehicles do so for their pick-up icons.
#pragma once

#include <cstdint>

struct GameObject;
struct Projectile;

// The hit callback: (projectile, its kind, the character hit, extra).
using ProjectileHitFn = void (*)(Projectile* projectile, int32_t kind, GameObject* character,
                                 int32_t extra);
using ProjectileUpdateFn = void (*)(Projectile* projectile);

struct ProjectileTypeRow {
    int16_t type;
    ProjectileHitFn onHit;
    ProjectileUpdateFn onUpdate;
};

// The table and its row count.
extern ProjectileTypeRow* Projectile_TypeTable;
extern int32_t Projectile_TypeCount;

// The first row of that type number, or null.
ProjectileTypeRow* ProjectileTypes_Find(int16_t type);
// Sets both callbacks of the first row of the type; false, with nothing
// changed, when no row has it.
bool ProjectileTypes_SetCallbacks(int16_t type, ProjectileHitFn onHit, ProjectileUpdateFn onUpdate);

// The game's own table back in place, every callback cleared.
void ProjectileTypesResetForTests();
